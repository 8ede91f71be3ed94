// Markup completion over large pages (run by hand; see bench/README.md),
// through the host's completion loop on an editor buffer:
//
//   - completion asked for at the end of a 5 MB page (the Python
//     documentation's pages joined, else a generated page): the parse up to
//     the caret and the list filled, against libxml2's htmlReadMemory
//     reading the text up to the caret in the same run;
//   - on generated documents of 1,000 and 10,000 elements under loose.dtd:
//     "<" typed at the end until the first screen of entries (against
//     libxml2 reading the same text), each further filter character typed
//     (no parse: the same for both sizes), and accepting the entry.
//
//     bench_markupcompletion [python-doc-folder] [rounds]
#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLSymbolManager.h"

#include "BenchPages.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>

#include <cstdio>

namespace {

using kx::bench::Figure;

const QByteArray kDoctype =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n";

// A document of Elements elements: sections of a table and a list.
QByteArray generated(int Elements)
{
    QByteArray page = kDoctype + "<html><head><title>generated</title></head>\n<body>\n";
    int made = 3;
    for (int n = 0; made < Elements; ++n) {
        page += "<div class=\"s\" id=\"s" + QByteArray::number(n) + "\"><table border=1>\n";
        made += 2;
        for (int r = 0; r < 4 && made < Elements; ++r) {
            page += "<tr><td align=\"left\"><a href=\"p.html#" + QByteArray::number(r)
                    + "\">cell &amp; more</a></td>"
                      "<td><b>bold</b> <i>it</i></td></tr>\n";
            made += 6;
        }
        page += "</table><ul><li>one</li><li>two</li></ul></div>\n";
        made += 3;
    }
    return page + "<p>\n";
}

Figure libxmlRead(const QByteArray& Text, int Rounds)
{
    return kx::bench::time(Rounds, [&] {
        htmlDocPtr doc =
            htmlReadMemory(Text.constData(), int(Text.size()), "page.html", "UTF-8",
                           HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
        xmlFreeDoc(doc);
    });
}

struct Session {
    IPtr<TEditBuffer> buffer;
    TEditView* view = nullptr;
    void open(const QByteArray& Text)
    {
        if (buffer) kx::closeEditor(buffer);
        buffer = kx::openEditor(QStringLiteral("/bench/page.html"), QString::fromUtf8(Text));
        view = buffer->View(0);
        reset(Text);
    }
    void reset(const QByteArray& Text)
    {
        kx::hintwiseCancel();
        if (buffer->Text().size() != Text.size()) buffer->SetText(QString::fromUtf8(Text));
        kx::setCaretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(view)), buffer->Text().size());
    }
};

QStringList firstScreen() { return kx::hintwiseEntries().mid(0, 12); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));
    const int index = kx::GlobalKibitzManager().Add(MarkupLanguageManager());
    bool met = true;
    Session s;

    // Completion at the end of a 5 MB page.
    QByteArray big = kx::bench::joinedPage(folder, 5 * 1024 * 1024);
    const char* bigName = "python docs joined";
    if (big.isEmpty()) {
        big = generated(120000);
        bigName = "generated";
    }
    s.open(big);
    int entries = 0;
    const Figure invoke = kx::bench::time(rounds, [&] {
        s.reset(big);
        kx::hintwiseRequest(s.view);
        entries = int(kx::hintwiseEntries().size());
    });
    const Figure libxmlBig = libxmlRead(big, rounds);
    std::printf("%s: %.2f MB, %d rounds, %d entries listed\n", bigName, big.size() / 1048576.0, rounds, entries);
    std::printf("  %-46s %9s %9s\n", "", "min ms", "median ms");
    std::printf("  %-46s %9.1f %9.1f\n", "completion at the end (parse + list)", invoke.min, invoke.median);
    std::printf("  %-46s %9.1f %9.1f\n", "libxml2 htmlReadMemory of the same text", libxmlBig.min, libxmlBig.median);
    const double ratio = invoke.median / libxmlBig.median;
    std::printf("  ours / libxml2 %.2f  goal <= 2.00: %s\n", ratio, ratio <= 2.0 ? "met" : "NOT met");
    met = met && ratio <= 2.0;

    // Trigger, filter characters and accepting on generated documents.
    for (const int elements : {1000, 10000}) {
        const QByteArray page = generated(elements);
        s.open(page);
        const Figure trigger = kx::bench::time(rounds, [&] {
            s.reset(page);
            kx::hintwiseKey(s.view, QLatin1Char('<'));
            firstScreen();
        });
        std::vector<double> perChar, acceptMsAll;
        kx::bench::time(rounds, [&] {
            s.reset(page);
            kx::hintwiseKey(s.view, QLatin1Char('<'));
            QElapsedTimer t;
            t.start();
            for (const char c : {'t', 'a', 'b'}) {
                kx::hintwiseKey(s.view, QLatin1Char(c));
                firstScreen();
            }
            perChar.push_back(t.nsecsElapsed() / 3e6);
        });
        kx::bench::time(rounds, [&] {
            s.reset(page);
            for (const char c : {'<', 't', 'a', 'b'}) kx::hintwiseKey(s.view, QLatin1Char(c));
            QElapsedTimer t;
            t.start();
            kx::hintwiseKey(s.view, QChar(13));
            acceptMsAll.push_back(t.nsecsElapsed() / 1e6);
        });
        std::sort(perChar.begin(), perChar.end());
        std::sort(acceptMsAll.begin(), acceptMsAll.end());
        const double charMs = perChar[perChar.size() / 2], acceptMs = acceptMsAll[acceptMsAll.size() / 2];
        const Figure libxml = libxmlRead(page, rounds);
        std::printf("generated, %d elements (%.2f MB)\n", elements, page.size() / 1048576.0);
        std::printf("  %-46s %9.2f ms\n", "\"<\" to the first screen of entries", trigger.median);
        std::printf("  %-46s %9.2f ms\n", "libxml2 htmlReadMemory of the same text", libxml.median);
        std::printf("  %-46s %9.3f ms\n", "each further filter character", charMs);
        std::printf("  %-46s %9.3f ms\n", "accepting the entry", acceptMs);
        const double r = trigger.median / libxml.median;
        std::printf("  trigger / libxml2 %.2f  goal <= 2.00: %s\n", r, r <= 2.0 ? "met" : "NOT met");
        met = met && r <= 2.0;
    }
    kx::hintwiseCancel();
    if (s.buffer) kx::closeEditor(s.buffer);
    kx::GlobalKibitzManager().Remove(index);
    HTMLCodCmplt::finalization();
    MLSymbolManager::finalization();
    return met ? 0 : 2;
}
