// The page designer's writer and formatter over a 5 MB page (run by hand;
// see bench/README.md): the Python documentation's pages joined, built once
// into the designer's tree, then written by THTMLWriter and formatted by
// THTMLFormatter.  In the same run libxml2 formats the same bytes, read
// once into its tree, with htmlDocDumpMemoryFormat.  Prints min / median of
// the rounds, the output sizes and our ratio to libxml2 against the goal
// (within 2 times libxml2).
//
//     bench_htmlformat [python-doc-folder] [rounds]
//
// With KX_BENCH_DUMP set to a folder, the last round's outputs are written
// there (writer.html, formatter.html) to compare builds byte for byte.
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"

#include "BenchPages.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstdio>

using kx::bench::Figure;

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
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
    std::printf("  THTMLFormatter   %8.1f / %8.1f  (%lld bytes)\n", formatter.min, formatter.median, qlonglong(formatted));
    std::printf("  libxml2 format   %8.1f / %8.1f  (%d bytes)\n", peer.min, peer.median, dumped);
    const double w = writer.median / peer.median, f = formatter.median / peer.median;
    const bool met = w <= 2.0 && f <= 2.0;
    std::printf("  writer / libxml2 %.2f, formatter / libxml2 %.2f: goal (within 2 x) %s\n", w, f, met ? "met" : "not met");
    return met ? 0 : 2;
}
