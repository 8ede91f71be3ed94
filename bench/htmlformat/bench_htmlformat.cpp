// The page designer's writer and formatter over a 5 MB page (run by hand;
// see bench/README.md): the Python documentation's pages joined, built once
// into the designer's tree, then written by THTMLWriter and formatted by
// THTMLFormatter.  In the same run libxml2 formats the same bytes, read
// once into its tree, with htmlDocDumpMemoryFormat.  Prints min / median of
// the rounds, the output sizes and our ratio to libxml2 against the goal
// (within 2 times libxml2).
//
//     bench_htmlformat [python-doc-folder] [rounds]
//     bench_htmlformat memory [python-doc-folder] [MB]
//
// "memory" builds a page of MB megabytes (50 unless given: the pages joined
// over and over) once into the designer's tree with the load road's
// settings (marker encoding, formatting kept) and writes it: the peak
// resident growth against the page's size.  Goal: at most 4 times the page
// on top of a small page's build.
//
// With KX_BENCH_DUMP set to a folder, the last round's outputs are written
// there (writer.html, formatter.html) to compare builds byte for byte.
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"

#include "BenchPages.h"
#include "NodeBlocks.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <vector>

using kx::bench::Figure;

namespace {

double peakResident()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024;
}

// The designer's node blocks held once the page is built (each 64 KB),
// and the nodes of the built tree (elements, close tags, attributes,
// markers, texts).
long gBlocksBuilt = 0;
qsizetype gNodesBuilt = 0;

qsizetype countNodes(const IPtr<IDOMNode>& Root)
{
    qsizetype count = 0;
    std::vector<IDOMNode*> pending{Root.get()};
    while (!pending.empty()) {
        IDOMNode* n = pending.back();
        pending.pop_back();
        ++count;
        for (TDOMNodeList* list : {n->Get_Children(), n->Get_Attributes()})
            if (list)
                for (const IPtr<IDOMNode>& c : std::as_const(*list))
                    if (c) pending.push_back(c.get());
    }
    return count;
}

qsizetype buildAndWrite(TMLSymbolManager& Manager, const QByteArray& Page)
{
    TMLDOMBuilder builder;
    builder.SetMLSymbolManager(&Manager);
    builder.SetPreserveFormatting(true);
    builder.SetDOMEncoding(deEncode);
    QBuffer source;
    source.setData(Page);
    source.open(QIODevice::ReadOnly);
    builder.BuildDOM(&source, QStringLiteral("page.html"));
    gBlocksBuilt = kx::designer::nodeBlocksHeld();
    gNodesBuilt = countNodes(builder.DOM().Root());
    THTMLWriter w(&builder.DOM());
    return w.GetOutput().size();
}

int memoryRow(const QString& Folder, qsizetype Megabytes)
{
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));
    const QByteArray page = kx::bench::joinedPage(Folder, Megabytes * 1024 * 1024);
    if (page.isEmpty()) {
        std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(Folder));
        return 1;
    }
    TMLSymbolManager manager;
    buildAndWrite(manager, page.left(64 * 1024)); // the fixed cost: schemas, tables
    const double before = peakResident();
    const qsizetype written = buildAndWrite(manager, page);
    const double grown = std::max(0.0, peakResident() - before);
    const double ratio = grown / double(page.size());
    std::printf("  builder and writer  %.1f MB page, %.1f MB written, %.1f MB peak growth, %.2f x\n",
                page.size() / 1048576.0, written / 1048576.0, grown / 1048576.0, ratio);
    const double blocks = double(gBlocksBuilt) * 64 * 1024;
    std::printf("  the built tree's node blocks %.1f MB, %.2f x the page (the nodes alone): %lld nodes, %.1f bytes "
                "a node, %.1f bytes of page a node\n",
                blocks / 1048576.0, blocks / double(page.size()), qlonglong(gNodesBuilt),
                blocks / double(std::max<qsizetype>(1, gNodesBuilt)),
                double(page.size()) / double(std::max<qsizetype>(1, gNodesBuilt)));
    std::printf("goal peak growth <= 4 x the page: %s\n", ratio <= 4.0 ? "met" : "NOT met");
    return ratio <= 4.0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0)
        return memoryRow(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/doc/python3.11/html"),
                         argc > 3 ? std::max(1, atoi(argv[3])) : 50);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    // The schema folder: the build's, below a root folder of our own.
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));

    const QByteArray page = kx::bench::joinedPage(folder, 5 * 1024 * 1024);
    if (page.isEmpty()) {
        std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(folder));
        return 1;
    }
    TMLSymbolManager manager;
    TMLDOMBuilder builder;
    builder.SetMLSymbolManager(&manager);
    QBuffer source;
    source.setData(page);
    source.open(QIODevice::ReadOnly);
    builder.BuildDOM(&source, QStringLiteral("page.html"));

    qsizetype written = 0, formatted = 0;
    QByteArray writerOut, formatterOut;
    const Figure writer = kx::bench::time(rounds, [&] {
        THTMLWriter w(&builder.DOM());
        writerOut = w.GetOutput();
        written = writerOut.size();
    });
    const Figure formatter = kx::bench::time(rounds, [&] {
        THTMLFormatter f(&builder.DOM());
        formatterOut = f.GetOutput();
        formatted = formatterOut.size();
    });
    if (const QByteArray dump = qgetenv("KX_BENCH_DUMP"); !dump.isEmpty()) {
        const auto save = [&](const char* Name, const QByteArray& Bytes) {
            QFile f(QString::fromLocal8Bit(dump) + u'/' + QLatin1StringView(Name));
            if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        };
        save("writer.html", writerOut);
        save("formatter.html", formatterOut);
    }

    htmlDocPtr doc = htmlReadMemory(page.constData(), int(page.size()), "page.html", "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
    int dumped = 0;
    const Figure peer = kx::bench::time(rounds, [&] {
        xmlChar* mem = nullptr;
        htmlDocDumpMemoryFormat(doc, &mem, &dumped, 1);
        xmlFree(mem);
    });
    xmlFreeDoc(doc);

    std::printf("page %.1f MB, %d rounds (min / median ms)\n", page.size() / 1048576.0, rounds);
    std::printf("  THTMLWriter      %8.1f / %8.1f  (%lld bytes)\n", writer.min, writer.median, qlonglong(written));
    std::printf("  THTMLFormatter   %8.1f / %8.1f  (%lld bytes)\n", formatter.min, formatter.median,
                qlonglong(formatted));
    std::printf("  libxml2 format   %8.1f / %8.1f  (%d bytes)\n", peer.min, peer.median, dumped);
    const double w = writer.median / peer.median, f = formatter.median / peer.median;
    const bool met = w <= 2.0 && f <= 2.0;
    std::printf("  writer / libxml2 %.2f, formatter / libxml2 %.2f: goal (within 2 x) %s\n", w, f,
                met ? "met" : "not met");
    return met ? 0 : 2;
}
