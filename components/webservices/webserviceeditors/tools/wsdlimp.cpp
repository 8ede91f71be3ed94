// A command-line front end of the importer for tests and benchmarks: runs
// ImportWSDL on a location and prints the model, or with -write writes the
// Pascal unit and the C++ header and source into a folder instead.
//
//   wsdlimp [-schema] [-quiet] [-soap11|-soap12] [-nounwrap] [-proxy host:port]
//           [-user name] [-timeout ms] [-write folder] location
//
// The password is read from the environment variable WSDLIMP_PASSWORD, never
// from the command line.
#include "webserviceeditors/SchemaImport.h"
#include "webserviceeditors/WSDLCppWriter.h"
#include "webserviceeditors/WSDLImpWriter.h"
#include "webserviceeditors/WSDLImporter.h"
#include "webserviceeditors/WSDLPasWriter.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <future>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

void writeFeedback(const QString& format, const QStringList& args)
{
    QString text = format;
    for (const QString& a : args) text.replace(text.indexOf(QLatin1String("%s")), 2, a);
    std::fputs(text.toUtf8().constData(), stderr);
}

// The Pascal unit "<name>.pas", the C++ header "<name>.h" and source
// "<name>.cpp" in `folder`.  Each text goes to its file as it is written,
// and is finished (flushed to disk and put in place) on a thread of its own
// while the next one is written; each is reported in order once saved, and
// the first failure is raised.
void writeUnits(const IPtr<IWSDLImporter>& importer, const QString& folder)
{
    const QDir dir(folder);
    struct Save {
        QString fileName;
        std::future<void> done;
    };
    std::vector<Save> saves;
    const auto saveApart = [&](TWSDLWriter& writer, const QString& fileName) {
        auto text = std::make_shared<TWSDLWriter::TText>(writer.TakeText());
        saves.push_back({fileName, std::async(std::launch::async, [text, fileName] { text->SaveTo(fileName); })});
    };
    // Each text goes to its file as it is written.
    const auto write = [&](TWSDLWriter& writer, const QString& fileName, auto&& text) {
        writer.SaveWhileWriting(fileName);
        text();
        saveApart(writer, fileName);
    };
    {
        TWSDLPasWriter pas(importer, importer->GetOutFile());
        write(pas, dir.filePath(pas.OutFile() + pas.SourceExt()), [&] { pas.WriteIntf(); });
    }
    TWSDLCppWriter cpp(importer, importer->GetOutFile());
    write(cpp, dir.filePath(cpp.OutFile() + cpp.IntfExt()), [&] { cpp.WriteIntf(); });
    write(cpp, dir.filePath(cpp.OutFile() + cpp.SourceExt()), [&] { cpp.WriteSource(); });
    for (Save& save : saves) {
        save.done.get();
        cpp.ReportWritten(save.fileName);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // One run builds one model and writes texts of several megabytes, one
    // after the other: memory given back stays in the heap for the next text
    // instead of going back to the system and being faulted in again page
    // by page (a good part of the writing time).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    TImporterFlags flags;
    QString proxy, user, location, writeFolder;
    int timeout = 30000;
    WSDLImpWriter::initialization();
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("-schema")) flags << ImporterFlag::ifImportXMLSchema;
        else if (a == QLatin1String("-quiet")) Global_WSDLGenFlags << WSDLGenFlags::wfQuietMode;
        else if (a == QLatin1String("-soap11")) Global_WSDLGenFlags << WSDLGenFlags::wfForceSOAP11;
        else if (a == QLatin1String("-soap12")) Global_WSDLGenFlags << WSDLGenFlags::wfForceSOAP12;
        else if (a == QLatin1String("-nounwrap")) Global_WSDLGenFlags >> WSDLGenFlags::wfUnwindLiteralParameters;
        else if (a == QLatin1String("-proxy")) proxy = next();
        else if (a == QLatin1String("-user")) user = next();
        else if (a == QLatin1String("-timeout")) timeout = next().toInt();
        else if (a == QLatin1String("-write")) writeFolder = next();
        else location = a;
    }
    if (location.isEmpty()) {
        std::fputs("usage: wsdlimp [-schema] [-quiet] [-soap11|-soap12] [-nounwrap] [-proxy host:port] [-user name] "
                   "[-timeout ms] [-write folder] location\n",
                   stderr);
        return 2;
    }
    try {
        IPtr<IWSDLImporter> importer =
            ImportWSDL(location, nullptr, writeFeedback, flags, WSDLImpWriter::GetOutFileName(location), proxy, user,
                       qEnvironmentVariable("WSDLIMP_PASSWORD"), timeout, nullptr);
        if (writeFolder.isEmpty()) {
            // In pieces, so that the text of a large model is never held whole.
            WriteWSDLImport(importer, [](QString* piece) {
                const QByteArray bytes = piece->toUtf8();
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
                piece->resize(0);
            });
        } else {
            writeUnits(importer, writeFolder);
        }
        CleanupTypes(importer->GetWSDLTypes());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 1;
    }
    WSDLImpWriter::finalization();
    return 0;
}
