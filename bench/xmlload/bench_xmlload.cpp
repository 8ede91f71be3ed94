// Writes a notes file of N translation units (XLIFF as the notes files
// have it), then times, best of three: the translation tools' load
// (libxml2 document model), the Qt document model, and `xmllint --stream
// --noout` on the same file.  Prints the times and the ratio to xmllint.
#include "translationkernel/PolyxXMLUtils.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestOf3(const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int units = argc > 1 ? atoi(argv[1]) : 120000;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.xlf"));
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\">\r\n  <file original=\"a.ofm\" "
                "source-language=\"en-US\" target-language=\"de-DE\" datatype=\"plaintext\">\r\n    <body>\r\n");
        for (int i = 0; i < units; ++i)
            f.write(QStringLiteral("      <trans-unit id=\"Form1.Label%1.Caption\" resname=\"Form1\">\r\n"
                                   "        <source>Hello world number %1 &amp; more \u00E4</source>\r\n"
                                   "        <target>Hallo Welt Nummer %1</target>\r\n"
                                   "        <prop-group name=\"PolyxFieldProp\">\r\n"
                                   "          <prop prop-type=\"Created\">45000.5</prop>\r\n"
                                   "          <prop prop-type=\"Status\">1</prop>\r\n"
                                   "        </prop-group>\r\n      </trans-unit>\r\n")
                        .arg(i)
                        .toUtf8());
        f.write("    </body>\r\n  </file>\r\n</xliff>\r\n");
    }
    const double ours = bestOf3([&] {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        Document d = CreateNewDocument();
        if (!LoadFromStream(d, f)) std::fprintf(stderr, "load failed: %s\n", qPrintable(ParseError()));
    });
    const double qt = bestOf3([&] {
        QFile f(name);
        f.open(QIODevice::ReadOnly);
        QDomDocument d;
        d.setContent(f.readAll());
    });
    const double lint = bestOf3([&] {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), name});
        p.waitForFinished(-1);
    });
    std::printf("file: %lld bytes, %d units\n", static_cast<long long>(QFile(name).size()), units);
    std::printf("translation XML layer (libxml2): %8.1f ms  %.2f x xmllint\n", ours, ours / lint);
    std::printf("Qt document model:               %8.1f ms  %.2f x xmllint\n", qt, qt / lint);
    std::printf("xmllint --stream --noout:        %8.1f ms\n", lint);
    return 0;
}
