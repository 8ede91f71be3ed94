// Load time of a large notes file.  Modes (run.sh runs each in a process
// of its own, so that every load starts with a cold heap as a real load
// does):
//   bench_xmlload gen FILE UNITS   writes a notes file of UNITS translation units
//   bench_xmlload ours FILE        loads it through the translation XML layer (libxml2)
//   bench_xmlload qt FILE          loads it with the Qt document model
// The load modes print the milliseconds of the load.
#include "translationkernel/PolyxXMLUtils.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "gen") == 0) {
        const int units = argc > 3 ? atoi(argv[3]) : 120000;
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
        return 0;
    }
    QElapsedTimer t;
    t.start();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    if (std::strcmp(argv[1], "ours") == 0) {
        Document d = CreateNewDocument();
        if (!LoadFromStream(d, f)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(ParseError()));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
    } else {
        QDomDocument d;
        if (!d.setContent(f.readAll())) return 1;
        std::printf("%lld\n", static_cast<long long>(t.elapsed()));
    }
    return 0;
}
