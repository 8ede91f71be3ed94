// The markup parser over a 5 MB page, from offset 0 to its end (run by hand;
// see bench/README.md): the Python documentation's pages joined, and a
// generated page (nested tables and lists, attributes, comments, scripts,
// non-ASCII text).  In the same run libxml2 reads the same bytes with
// htmlReadMemory (a tree) and with its HTML SAX (callbacks only).  Prints
// MB/s and the time to a caret 1 MB in (the text up to the caret, as
// completion reads it), min / median of the rounds, and our ratio to each
// peer against the goal (within 2 times libxml2).
//
//     bench_markupparse [python-doc-folder] [rounds]
#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLSymbolManager.h"

#include "BenchPages.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>

#include <cstdio>

namespace {

using kx::bench::Figure;

// Counts what the parser reports, as a completion callback would see it.
class Counter : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    long events = 0;
    void OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>&, TTagType, int, int, bool&) override { ++events; }
    void InvalidateElements() override {}
};

QByteArray generatedPage(qsizetype Size)
{
    QByteArray page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head><title>generated</title>"
        "<style>td { color: red }</style></head>\n<body>\n";
    for (int n = 0; page.size() < Size; ++n) {
        page += "<!-- section " + QByteArray::number(n) + " -->\n<div class=\"section\" id=\"s" + QByteArray::number(n)
                + "\"><h2>Section " + QByteArray::number(n)
                + "</h2>\n<table border=1 cellpadding=\"2\" width='100%'>\n";
        for (int r = 0; r < 8; ++r) {
            page += "<tr valign=top>";
            for (int c = 0; c < 4; ++c)
                page += "<td align=\"left\"><a href=\"page" + QByteArray::number(c) + ".html#r" + QByteArray::number(r)
                        + "\">Zelle \xc3\xa4\xc3\xb6\xc3\xbc " + QByteArray::number(r * 4 + c)
                        + "</a>&nbsp;&amp;<br></td>";
            page += "</tr>\n";
        }
        page += "</table>\n<ul><li>one<li>two <b>bold <i>both</i></b><li><input type=checkbox checked name=c"
                + QByteArray::number(n)
                + "></ul>\n<p>Text with a <span style=\"font-weight: bold\">span</span> and "
                  "<script type=\"text/javascript\">var x = \"</div>\" + 1 < 2;</script> script.\n</div>\n";
    }
    return page + "</body></html>\n";
}

// The caret (line, 1-based column of a stream) at a byte offset.
TOTAEditPos caretAt(const QByteArray& Page, qsizetype Offset)
{
    const qsizetype lineStart = Page.lastIndexOf('\n', Offset - 1) + 1;
    return TOTAEditPos{int(Offset - lineStart + 1), int(Page.left(Offset).count('\n')) + 1};
}

struct Run {
    Figure whole, caret;
    long events;
};

Run ours(TMLSymbolManager& M, const QByteArray& Page, int Rounds)
{
    IPtr<Counter> counter(new Counter);
    M.Parser()->AddCallback(counter.get());
    auto parse = [&](const QByteArray& Text, TOTAEditPos Caret) {
        QBuffer b;
        b.setData(Text);
        b.open(QIODevice::ReadOnly);
        M.Parser()->Parse(Caret, IPtr<IMLBufferProducer>(new TMLBufferProducer(&b, 0, QStringLiteral("page.html"))),
                          nullptr);
    };
    Run r{};
    r.whole = kx::bench::time(Rounds, [&] {
        counter->events = 0;
        parse(Page, TMLParser::WholeText);
    });
    r.events = counter->events;
    const qsizetype at = Page.lastIndexOf('<', 1024 * 1024);
    const QByteArray upTo = Page.left(at);
    const TOTAEditPos caret = caretAt(Page, at);
    r.caret = kx::bench::time(Rounds, [&] { parse(upTo, caret); });
    M.Parser()->RemoveCallback(counter.get());
    return r;
}

Figure libxmlTree(const QByteArray& Page, int Rounds)
{
    return kx::bench::time(Rounds, [&] {
        htmlDocPtr doc =
            htmlReadMemory(Page.constData(), int(Page.size()), "page.html", "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
        xmlFreeDoc(doc);
    });
}

Figure libxmlSax(const QByteArray& Page, int Rounds, long& Events)
{
    htmlSAXHandler sax{};
    sax.startElement = [](void* ctx, const xmlChar*, const xmlChar**) { ++*static_cast<long*>(ctx); };
    sax.endElement = [](void* ctx, const xmlChar*) { ++*static_cast<long*>(ctx); };
    sax.characters = [](void* ctx, const xmlChar*, int) { ++*static_cast<long*>(ctx); };
    sax.comment = [](void* ctx, const xmlChar*) { ++*static_cast<long*>(ctx); };
    return kx::bench::time(Rounds, [&] {
        Events = 0;
        // The reader htmlReadMemory uses, with callbacks instead of a tree
        // (the push parser gives up on a page of joined documents).
        htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(Page.constData(), int(Page.size()));
        *ctxt->sax = sax;
        ctxt->userData = &Events;
        htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
        htmlParseDocument(ctxt);
        htmlFreeParserCtxt(ctxt);
    });
}

double mbPerSecond(const QByteArray& Page, double Ms) { return Page.size() / 1048576.0 / (Ms / 1000.0); }

} // namespace

int main(int argc, char** argv)
{
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    // The schema folder: the build's, below a root folder of our own.
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));

    const struct {
        const char* name;
        QByteArray page;
    } pages[] = {{"python docs joined", kx::bench::joinedPage(folder, 5 * 1024 * 1024)},
                 {"generated", generatedPage(5 * 1024 * 1024)}};
    bool met = true;
    for (const auto& p : pages) {
        if (p.page.isEmpty()) {
            std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(folder));
            return 1;
        }
        TMLSymbolManager m;
        const Run r = ours(m, p.page, rounds);
        long saxEvents = 0;
        const Figure tree = libxmlTree(p.page, rounds);
        const Figure sax = libxmlSax(p.page, rounds, saxEvents);
        std::printf("%s: %.2f MB, %d rounds (schema %s)\n", p.name, p.page.size() / 1048576.0, rounds,
                    qPrintable(QFileInfo(m.GetSchemaFile()).fileName()));
        std::printf("  %-34s %9s %9s %9s\n", "", "min ms", "median ms", "MB/s");
        std::printf("  %-34s %9.1f %9.1f %9.1f  (%ld reports)\n", "markup parser, offset 0 to the end", r.whole.min,
                    r.whole.median, mbPerSecond(p.page, r.whole.median), r.events);
        std::printf("  %-34s %9.1f %9.1f\n", "markup parser, to a caret 1 MB in", r.caret.min, r.caret.median);
        std::printf("  %-34s %9.1f %9.1f %9.1f\n", "libxml2 htmlReadMemory (tree)", tree.min, tree.median,
                    mbPerSecond(p.page, tree.median));
        std::printf("  %-34s %9.1f %9.1f %9.1f  (%ld callbacks)\n", "libxml2 HTML SAX", sax.min, sax.median,
                    mbPerSecond(p.page, sax.median), saxEvents);
        const double toTree = r.whole.median / tree.median, toSax = r.whole.median / sax.median;
        std::printf("  ours / libxml2 tree %.2f, ours / libxml2 SAX %.2f  goal <= 2.00 (SAX): %s\n", toTree, toSax,
                    toSax <= 2.0 ? "met" : "NOT met");
        met = met && toSax <= 2.0;
    }
    MLSymbolManager::finalization();
    return met ? 0 : 2;
}
