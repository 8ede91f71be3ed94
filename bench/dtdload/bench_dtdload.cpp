// Loading DTDs (run by hand; see bench/README.md): loose.dtd with its entity
// sets, the three XHTML 1.0 DTDs, and the SVG 1.1 and MathML 2.0 DTDs with
// their modules, each through the DTD reader, and the XML ones also through
// libxml2's xmlParseDTD in the same run (reading only from the same folder).
// Prints the median of the rounds per DTD and per reader, and the ratio.
//
//     bench_dtdload [rounds]
#include "Median.h"
#include "markupcompletion/DTDParser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Gathers DTDs and their entity files from several folders into one flat temporary folder, then
// times how long each DTD takes to load. Both readers get the same path there, and the entity
// loader sends libxml2's nested references back to the same folder. The folder, environment
// variable and loader must be in place before the first round, because every later step relies on
// them. Medians per DTD are summed for the closing lines.
QString gFolder;

// Keeps only what follows the last slash, so a module asked for as iso8879/isobox.ent opens as
// isobox.ent in gFolder, whatever path or host the DTD named.
xmlParserInputPtr folderLoader(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    return xmlNewInputFromFile(ctxt,
                               (gFolder + QString::fromUtf8(url).section(QLatin1Char('/'), -1)).toUtf8().constData());
}

// To must end in a slash, as names are appended directly. QFile::link does not overwrite, so when
// two folders hold the same name the one linked first stays.
void linkAll(const QString& From, const QString& To)
{
    for (const QFileInfo& f : QDir(From).entryInfoList(QDir::Files))
        QFile::link(f.absoluteFilePath(), To + f.fileName());
}

using kx::bench::median;

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;
    QTemporaryDir root;
    gFolder = root.path() + QStringLiteral("/schemas/");
    QDir().mkpath(gFolder);
    linkAll(QStringLiteral(KX_SCHEMAS_DIR), gFolder);
    const QString w3c = QStringLiteral(KX_W3C_DTD_DIR "/");
    for (const char* f : {"REC-SVG11-20110816", "XX-MathML2-20031104", "XX-MathML2-20031104/iso9573-13",
                          "XX-MathML2-20031104/iso8879", "XX-MathML2-20031104/mathml"})
        linkAll(w3c + f, gFolder);
    qputenv("KPX_ROOT_DIR", root.path().toUtf8());
    xmlSetExternalEntityLoader(folderLoader);

    struct Dtd {
        const char* file;
        TKibitzMode mode;
        bool xml;
    };
    double oursTotal = 0, libxmlTotal = 0, oursXml = 0;
    std::printf("%-26s %12s %12s %8s\n", "DTD (median ms)", "DTD reader", "libxml2", "ratio");
    for (const Dtd& d : {Dtd{"loose.dtd", kmHTML, false}, Dtd{"xhtml1-strict.dtd", kmXML, true},
                         Dtd{"xhtml1-transitional.dtd", kmXML, true}, Dtd{"xhtml1-frameset.dtd", kmXML, true},
                         Dtd{"svg11.dtd", kmXML, true}, Dtd{"mathml2.dtd", kmXML, true}}) {
        const QString path = gFolder + QLatin1String(d.file);
        std::vector<double> ours, theirs;
        for (int r = 0; r < rounds; ++r) {
            // The parser's block closes before the clock is read, so its construction and
            // destruction count in the reader's time.
            QElapsedTimer t;
            t.start();
            {
                TDTDParser p;
                p.SetKibitzMode(d.mode);
                p.LoadFromFile(path);
            }
            ours.push_back(t.nsecsElapsed() / 1e6);
            // For loose.dtd theirs stays empty, and no median is taken of it below.
            if (!d.xml) continue;
            t.restart();
            xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(path.toUtf8().constData()));
            theirs.push_back(t.nsecsElapsed() / 1e6);
            if (!dtd) {
                std::fprintf(stderr, "libxml2 could not read %s\n", d.file);
                return 1;
            }
            xmlFreeDtd(dtd);
        }
        const double o = median(ours);
        // oursTotal includes loose.dtd; oursXml leaves it out, so the final ratio divides sums
        // over the same five DTDs.
        oursTotal += o;
        if (d.xml) {
            const double l = median(theirs);
            libxmlTotal += l;
            oursXml += o;
            std::printf("%-26s %12.2f %12.2f %8.2f\n", d.file, o, l, o / l);
        } else {
            std::printf("%-26s %12.2f %12s %8s\n", d.file, o, "-", "-");
        }
    }
    std::printf("%-26s %12.2f %12.2f %8.2f   (goal: ratio within 2)\n", "XML DTDs together", oursXml, libxmlTotal,
                oursXml / libxmlTotal);
    std::printf("%-26s %12.2f\n", "all, DTD reader", oursTotal);
    return 0;
}
