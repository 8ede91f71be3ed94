// A language's resource module from end to end, with the real programs: the
// generated library source, its script compiled by rscq in the project's
// directory, and the library linked by the host's Win32 compiler stand-in.
#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

#include "translationwin/PolyxW32PascalGenerator.h"

#include "hostcore/ResourceLibraryCompiler.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStrs.h"

#include "rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Directives as the form and script translators write them.
class TW32BuildType : public TPolyxFileTypeStub {
public:
    TW32BuildType(QString name, QString ext) : TPolyxFileTypeStub(std::move(name), {std::move(ext)}) {}
    // Fixed directive texts suffice here, because the test adds exactly one script, Res.rc, and
    // one form, Unit1.ofm with Form1. The object argument is ignored, as the files are added
    // without one.
    QString FormatItem(const QString& text, void*) override
    {
        if (FName == QLatin1String("RCFileType")) return QStringLiteral("{$R 'Res.res' '%1'}\r\n").arg(text);
        return QStringLiteral("{$R '%1' 'Form1:TForm1'}\r\n").arg(text);
    }
};

// Needs KX_BUILD_DIR in the environment to find rscq, and wrestool on the search path to list the
// finished library.
TEST(PolyxW32ModuleBuild, GeneratedSourceCompiledScriptLinkedLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool savedInIDE = InIDE;
    TPolyxFileTypes* savedTypes = PolyxFileTypes;
    TPolyxFileTypes types;
    types.Add(IPtr<IPolyxFileType>(new TW32BuildType(QStringLiteral("OFMFileType"), QStringLiteral(".ofm"))));
    types.Add(IPtr<IPolyxFileType>(new TW32BuildType(QStringLiteral("RCFileType"), QStringLiteral(".rc"))));
    // Points the global at a local list, so the old pointer has to be put back before types goes
    // out of scope.
    PolyxFileTypes = &types;
    InIDE = true;

    const QString app = dir.path() + QStringLiteral("/app");
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/DEU")));
    // An ASSERT inside the lambda returns from the lambda only; the test records the failure and
    // carries on.
    auto write = [](const QString& f, const QByteArray& b) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(b);
    };
    // String 101 lands in string block 101 / 16 + 1 = 7, which is the resource name looked for in
    // the final listing.
    write(app + QStringLiteral("/DEU/Res.rc"), "STRINGTABLE\r\nBEGIN\r\n  101, \"Hallo Welt\"\r\nEND\r\n");
    write(app + QStringLiteral("/DEU/Unit1.ofm"), "object Form1: TForm1\r\n  Caption = 'Hallo'\r\nend\r\n");
    TProj proj;
    proj.FName = app + QStringLiteral("/Project1.kpxproj");
    TLang lang;
    lang.FPath = app + QStringLiteral("/DEU");
    lang.FExt = QStringLiteral("DEU");
    TStringList files;
    files.Add(app + QStringLiteral("/DEU/Res.rc"));
    files.Add(app + QStringLiteral("/DEU/Unit1.ofm"));
    const QString source = CreatePascalDLL(proj, lang, files, false, false);
    InIDE = savedInIDE;
    PolyxFileTypes = savedTypes;

    // RSCQ's command line, started in the resource project's directory.
    QProcess rscq;
    // The include switch -I.. is relative, so it means the app folder only when rscq starts in
    // DEU.
    rscq.setWorkingDirectory(app + QStringLiteral("/DEU"));
    // Merging the channels lets the failure message below show error output together with normal
    // output.
    rscq.setProcessChannelMode(QProcess::MergedChannels);
    rscq.start(QString::fromLocal8Bit(qgetenv("KX_BUILD_DIR")) + QStringLiteral("/bin/packages/rscq"),
               {app + QStringLiteral("/DEU/Res.rc"), QStringLiteral("-I..")});
    ASSERT_TRUE(rscq.waitForFinished(60000));
    ASSERT_EQ(rscq.exitCode(), 0) << rscq.readAll().toStdString();

    QStringList messages;
    // The -E".." switch places the library one level above DEU, which is why the listing reads
    // app/Project1.DEU.
    ASSERT_TRUE(kx::compileResourceLibrary(source, QStringLiteral(R"( -E"..")"), true, &messages))
        << messages.join(QLatin1Char('\n')).toStdString();
    QProcess list;
    list.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), app + QStringLiteral("/Project1.DEU")});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString l = QString::fromLocal8Bit(list.readAllStandardOutput());
    // Type 6 is a string table and type 10 is raw data, where the form is stored under its
    // upper-case class name. The blank after the name stops 7 from also matching 70.
    EXPECT_TRUE(l.contains(QStringLiteral("--type=6 --name=7 "))) << l.toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("--type=10 --name='TFORM1' "))) << l.toStdString();
}

} // namespace
