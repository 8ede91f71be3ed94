// The style-sheet parser over real style sheets (run by hand; see
// bench/README.md): bootstrap.css, and a 1 MB sheet joined from it and the
// Sphinx style sheets of the Python documentation, each parsed to its end
// from a stream in the producer's fills.  In the same run Debian's
// node-css-tree parses the same text, timed inside its script (without
// node's start-up).  Goal: within 2 times css-tree.
//
//     bench_cssparse [rounds]
//     bench_cssparse memory [MB]
//
// "memory" parses a generated sheet of MB megabytes (50 unless given) once
// and prints the parser's peak resident growth against the sheet's size.
// Goal: at most 4 times the sheet on top of the parser's fixed cost.
#include "markupcompletion/CSSParser.h"

#include "BenchPages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {
using kx::bench::Figure;

QByteArray readFile(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Figure ours(const QByteArray& Text, int Rounds, int& Nodes)
{
    TStyleSheetParser parser;
    return kx::bench::time(Rounds, [&] {
        QByteArray copy = Text;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        parser.SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer, 0, QStringLiteral("b.css"))),
                                 INT_MAX);
        parser.Parse();
        Nodes = parser.NodeCount();
    });
}

// css-tree's parse of the file, Rounds times inside one node run.
Figure cssTree(const QString& File, int Rounds)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral("/usr/share/nodejs"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("node"),
            {QStringLiteral(KX_CSS_COUNT_SCRIPT), File, QStringLiteral("time"), QString::number(Rounds)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "node-css-tree failed: %s\n", p.readAllStandardError().constData());
        return {0, 0};
    }
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toDouble(), parts.value(1).toDouble()};
}
// The process's peak resident size so far, in bytes.
double peakResident()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024;
}

// A generated sheet of about Size bytes: rules of every kind the parser
// reads, each with its own selectors and values.
QByteArray generatedSheet(qsizetype Size)
{
    QByteArray sheet;
    sheet.reserve(Size + 512);
    sheet += "@charset \"utf-8\";\n@import url(\"base.css\") screen;\n";
    for (int i = 0; sheet.size() < Size; ++i) {
        const QByteArray n = QByteArray::number(i);
        sheet += "div.c" + n + " > p#i" + n + ":hover, ul li a[href=\"x" + n + "\"] {\n  color: #"
                 + QByteArray::number(i % 4096, 16) + ";\n  margin: " + n
                 + "px 2em 0 auto;\n  font: italic bold 12px/30px Georgia, serif;\n"
                   "  background: url(i"
                 + n + ".png) no-repeat right top;\n}\n";
        if (i % 50 == 0)
            sheet += "@media print {\n  .p" + n + " { display: none !important }\n}\n/* a comment " + n + " */\n";
    }
    return sheet;
}

int memoryRow(qsizetype Megabytes)
{
    const QByteArray sheet = generatedSheet(Megabytes * 1024 * 1024);
    QByteArray copy = sheet;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    int nodes = 0;
    std::size_t room = 0, nodeRoom = 0, listRoom = 0, textRoom = 0;
    {
        // The parser's fixed cost: a parse of a small sheet first.
        TStyleSheetParser warm;
        QByteArray small = generatedSheet(4096);
        QBuffer b(&small);
        b.open(QIODevice::ReadOnly);
        warm.SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, QStringLiteral("s.css"))), INT_MAX);
        warm.Parse();
    }
    const double before = peakResident();
    {
        TStyleSheetParser parser;
        parser.SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(&buffer, 0, QStringLiteral("b.css"))),
                                 INT_MAX);
        parser.Parse();
        nodes = parser.NodeCount();
        room = parser.NodeRoomHeld();
        nodeRoom = parser.NodeStore().NodeBytes();
        listRoom = parser.NodeStore().ListBytes();
        textRoom = parser.NodeStore().TextBytes();
    }
    const double grown = std::max(0.0, peakResident() - before);
    const double ratio = grown / double(sheet.size());
    const auto share = [&](const char* Name, std::size_t Bytes) {
        std::printf("  %-28s %9.1f MB %-8s (%.2f x the sheet; %.2f bytes a node)\n", "", Bytes / 1048576.0, Name,
                    double(Bytes) / double(sheet.size()), double(Bytes) / std::max(1, nodes));
    };
    std::printf("  %-28s %9.1f MB sheet %9.1f MB peak growth %7.2f x  (%d nodes; %.1f MB in the parser's store)\n",
                "generated sheet", sheet.size() / 1048576.0, grown / 1048576.0, ratio, nodes, room / 1048576.0);
    share("nodes", nodeRoom);
    share("lists", listRoom);
    share("texts", textRoom);
    std::printf("goal peak growth <= 4 x the sheet: %s\n", ratio <= 4.0 ? "met" : "NOT met");
    return ratio <= 4.0 ? 0 : 2;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0) return memoryRow(argc > 2 ? std::max(1, atoi(argv[2])) : 50);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QByteArray bootstrap = readFile(QStringLiteral("/usr/share/javascript/bootstrap4/css/bootstrap.css"));
    if (bootstrap.isEmpty()) {
        std::fprintf(stderr, "bootstrap.css is missing (libjs-bootstrap4, scripts/install-deps.sh)\n");
        return 2;
    }
    QByteArray joined;
    const QDir sphinx(QStringLiteral("/usr/share/doc/python3.11/html/_static"));
    QList<QByteArray> parts{bootstrap};
    for (const QString& name : sphinx.entryList({QStringLiteral("*.css")}, QDir::Files, QDir::Name))
        parts << readFile(sphinx.filePath(name));
    while (joined.size() < 1024 * 1024)
        for (const QByteArray& p : parts) joined += p + "\n";
    QTemporaryDir dir;
    bool met = true;
    std::printf("  %-28s %9s %9s %9s %9s %7s\n", "", "ours min", "median", "tree min", "median", "ratio");
    for (const auto& [name, text] : {std::pair{"bootstrap.css", bootstrap}, std::pair{"1 MB joined", joined}}) {
        const QString file = dir.filePath(QStringLiteral("sheet.css"));
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        int nodes = 0;
        const Figure a = ours(text, rounds, nodes);
        const Figure b = cssTree(file, rounds);
        const double ratio = b.median > 0 ? a.median / b.median : 0;
        met = met && b.median > 0 && ratio <= 2.0;
        std::printf("  %-28s %9.2f %9.2f %9.2f %9.2f %7.2f  (%.2f MB, %d nodes)\n", name, a.min, a.median, b.min,
                    b.median, ratio, text.size() / 1048576.0, nodes);
    }
    std::printf("goal ours <= 2 x css-tree: %s\n", met ? "met" : "NOT met");
    return 0;
}
