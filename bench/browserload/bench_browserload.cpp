// A 5 MB page made of the Python documentation's pages joined, loaded and
// written by the browser control (legacy form, and HTML5 beside it), by
// libxml2 (htmlReadMemory, htmlDocDumpMemory) and parsed by the HTML5 tree
// builder alone.  Prints min / median of the rounds and our ratio to
// libxml2 against the goal (within 2 times).
#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLWriter.h"

#include "BenchPages.h"

#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <cstdio>

using kx::bench::Figure;
using kx::bench::time;

// Times four workloads over one page held in memory: our control in its legacy and HTML5 forms,
// then libxml2, then gumbo. Each workload is a lambda handed to time(), and the libxml2 and gumbo
// ones free their tree inside it, so teardown counts in those figures. Only the legacy and libxml2
// medians enter the verdict, which is printed and does not change the exit status.
int main(int argc, char** argv)
{
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    // atoi gives 0 for text that is not a number, so "abc" or "0" runs one round; with no argument
    // there are 7.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    const QByteArray page = kx::bench::joinedPage(folder, 5 * 1024 * 1024);
    if (page.isEmpty()) {
        std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(folder));
        return 1;
    }
    std::printf("page: %.2f MB from %s, %d rounds\n", page.size() / 1048576.0, qPrintable(folder), rounds);
    qsizetype outSize = 0;
    auto ours = [&](THTMLDialect dialect) {
        return time(rounds, [&] {
            auto doc = THTMLDocument::create();
            // A failed load ends the program, so it cannot pass for a quick round.
            if (kx::web::Failed(doc->loadFromBytes(page))) std::abort();
            outSize = THTMLWriter::write(doc.get(), dialect, true).toUtf8().size();
        });
    };
    const Figure legacy = ours(hdLegacy);
    // Copied now because the HTML5 run writes its own size into outSize.
    const qsizetype legacySize = outSize;
    const Figure html5 = ours(hdHTML5);
    int xmlSize = 0;
    const Figure xml = time(rounds, [&] {
        htmlDocPtr doc =
            htmlReadMemory(page.constData(), int(page.size()), "page.html", "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
        // The dump allocates this buffer and the caller owns it, hence xmlFree in every round.
        xmlChar* out = nullptr;
        htmlDocDumpMemory(doc, &out, &xmlSize);
        xmlFree(out);
        xmlFreeDoc(doc);
    });
    const Figure gumbo = time(rounds, [&] {
        // Gumbo's tree points into the page's bytes, so page must outlive out.
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), std::size_t(page.size()));
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    });
    std::printf("%-44s %9s %9s\n", "", "min ms", "median ms");
    std::printf("%-44s %9.1f %9.1f  (%.2f MB out)\n", "browser control: load + legacy form", legacy.min, legacy.median,
                legacySize / 1048576.0);
    std::printf("%-44s %9.1f %9.1f  (%.2f MB out)\n", "browser control: load + HTML5 form", html5.min, html5.median,
                outSize / 1048576.0);
    std::printf("%-44s %9.1f %9.1f  (%.2f MB out)\n", "libxml2: htmlReadMemory + htmlDocDumpMemory", xml.min,
                xml.median, xmlSize / 1048576.0);
    std::printf("%-44s %9.1f %9.1f\n", "gumbo alone: parse (no writer)", gumbo.min, gumbo.median);
    // For example, 90 ms against 50 ms gives 1.80, which is met.
    const double ratio = legacy.median / xml.median;
    std::printf("ours / libxml2 (medians): %.2f  goal <= 2.00: %s\n", ratio, ratio <= 2.0 ? "met" : "NOT met");
    return 0;
}
