// The page designer's two roads through its frame (run by hand; see
// bench/README.md), for a 1 MB and a 5 MB page of the Python
// documentation's pages joined, in an edit buffer: the load road (parse
// and encode with the shared parser, the UTF-16 stream, the control's
// parse) and the write-back (the control's markup with the caret marker,
// decoded, formatted, and the buffer replaced in one write).  In the same
// run libxml2 parses the same bytes and serializes its tree, in a process
// of its own: each round takes libxml2's turn and then the two roads, so
// that both sides meet the machine alike and neither works in the other's
// heap.  Prints
// min / median of the rounds and each road's ratio to libxml2 against the
// goal (within 3 times libxml2), and each road's minor page faults (pages
// of fresh memory touched) in its first round and the median round.
// The control's own parse is counted apart: each round also times the
// control's document parsing the marked-up text the load road hands it
// (the same call the load road makes), the designer's own share of the
// load road is the road less that parse (round by round), and the
// control's parse is set against gumbo alone on that text (goals: the
// designer's share of each road within 3 times libxml2, the control's
// parse within 1.3 times gumbo).
//
//     bench_designroads [python-doc-folder] [rounds]
//     bench_designroads memory [python-doc-folder] [MB]
//
// "memory" takes a page of MB megabytes (50 unless given: the pages joined
// over and over), already in its edit buffer, through the load road and the
// write-back once: the peak resident growth (the control's tree included)
// against the page's size.  Goal: at most 8 times the page on top of a
// small page's roads (the fixed cost: schemas, tables).  Exit status 2 when
// it is not met.  Beside it, the floor the control's parser sets: the bytes
// its tree asks for, on the marked-up text and on the page unmarked.
//
// With KX_BENCH_DUMP set to a folder, each page's control markup after a
// load (browser-1mb.html, browser-5mb.html) and its buffer after the
// write-back (written-1mb.html, written-5mb.html) are written there,
// to compare builds byte for byte, with the text the load road hands the
// control (control-1mb.html, control-5mb.html) to time its parse apart.
#include "webpagedesigner/HTMLBaseFrame.h"

#include "hostdesign/EditorAPI.h"
#include "webbrowser/HTMLDom.h"
#include "webbrowser/WebBrowserEx.h"

#include "BenchPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using kx::bench::Figure;

namespace {

// The module's side as the frame asks it: the buffer's reader, writer and
// source editor.
class BufferContext : public TInterfacedObject, public IHtmUpdater {
public:
    KX_INTERFACES(IHtmUpdater)
    explicit BufferContext(const IPtr<TEditBuffer>& Buffer) : buffer(Buffer) {}
    IPtr<IOTAEditReader> CreateReader() override { return buffer->CreateReader(); }
    IPtr<IOTAEditWriter> CreateWriter() override { return buffer->CreateUndoableWriter(); }
    IPtr<IOTASourceEditor> GetSourceEditor() override { return IPtr<IOTASourceEditor>(new TSourceEditor(buffer)); }
    bool GetReadOnly() override { return false; }
    IPtr<TEditBuffer> buffer;
};

void waitLoaded(THTMLBaseFrameWindow& Frame)
{
    while (Frame.Loading() || Frame.GetWebBrowserEx1()->ReadyState() != READYSTATE_COMPLETE)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The process's minor page faults so far: each is a page of fresh memory
// touched, a cost a wall time on a busy machine hides.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

long medianOf(std::vector<long> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// libxml2's side runs in a process of its own, a round at the parent's
// word, so that its rounds take turns with the roads' on the machine
// without sharing their heap: a heap the roads have just churned would slow
// libxml2 by the roads' doing.  A round frees the tree of the one before
// (as a parse following a parse does), parses the page and serializes it;
// the two times go back.
class Yardstick {
public:
    // Started before anything else, so that the process begins with a
    // heap of its own making.
    explicit Yardstick(const std::vector<QByteArray>& Pages)
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(down[1]);
            close(up[0]);
            serve(Pages, down[0], up[1]);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        to_ = down[1];
        from_ = up[0];
    }
    ~Yardstick()
    {
        if (child_ <= 0) return;
        close(to_);
        close(from_);
        waitpid(child_, nullptr, 0);
    }
    bool ok() const { return child_ > 0; }
    // The browser control's HTML parser (gumbo, as the control sets it up
    // but with its own allocator) alone over Markup, Rounds times in this
    // process: the part of the load road no work on our side can make
    // faster.
    bool gumboRounds(const QByteArray& Markup, int Rounds, Figure& Ms)
    {
        const char go = kGumbo;
        const qint64 head[2] = {Markup.size(), Rounds};
        if (write(to_, &go, 1) != 1 || !writeAll(to_, head, sizeof head)
            || !writeAll(to_, Markup.constData(), std::size_t(Markup.size())))
            return false;
        double reply[2];
        if (!readAll(from_, reply, sizeof reply)) return false;
        Ms = {reply[0], reply[1]};
        return true;
    }
    // One round on page Index: the parse's and the serialization's
    // milliseconds.
    bool round(int Index, double& ParseMs, double& SerializeMs, int& Dumped)
    {
        const char go = char(Index);
        double reply[3];
        if (write(to_, &go, 1) != 1 || !readAll(from_, reply, sizeof reply)) return false;
        ParseMs = reply[0];
        SerializeMs = reply[1];
        Dumped = int(reply[2]);
        return true;
    }

private:
    static constexpr char kGumbo = 'g';
    static bool writeAll(int Fd, const void* From, std::size_t Bytes)
    {
        const auto* at = static_cast<const char*>(From);
        while (Bytes > 0) {
            const ssize_t n = write(Fd, at, Bytes);
            if (n <= 0) return false;
            at += n;
            Bytes -= std::size_t(n);
        }
        return true;
    }
    static void serveGumbo(int In, int Out)
    {
        qint64 head[2] = {};
        if (!readAll(In, head, sizeof head) || head[0] < 0 || head[1] < 1) return;
        QByteArray markup(qsizetype(head[0]), Qt::Uninitialized);
        if (!readAll(In, markup.data(), std::size_t(markup.size()))) return;
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        std::vector<double> ms;
        for (qint64 i = 0; i < head[1]; ++i) {
            QElapsedTimer t;
            t.start();
            GumboOutput* out = gumbo_parse_with_options(&options, markup.constData(), std::size_t(markup.size()));
            ms.push_back(t.nsecsElapsed() / 1e6);
            gumbo_destroy_output(&options, out);
        }
        std::sort(ms.begin(), ms.end());
        const double reply[2] = {ms.front(), ms[ms.size() / 2]};
        (void)writeAll(Out, reply, sizeof reply);
    }
    static bool readAll(int Fd, void* Into, std::size_t Bytes)
    {
        auto* at = static_cast<char*>(Into);
        while (Bytes > 0) {
            const ssize_t n = read(Fd, at, Bytes);
            if (n <= 0) return false;
            at += n;
            Bytes -= std::size_t(n);
        }
        return true;
    }
    static void serve(const std::vector<QByteArray>& Pages, int In, int Out)
    {
        htmlDocPtr doc = nullptr;
        char go = 0;
        while (read(In, &go, 1) == 1) {
            if (go == kGumbo) {
                serveGumbo(In, Out);
                continue;
            }
            if (std::size_t(go) >= Pages.size()) break;
            const QByteArray& page = Pages[std::size_t(go)];
            QElapsedTimer t;
            t.start();
            if (doc) xmlFreeDoc(doc);
            doc = htmlReadMemory(page.constData(), int(page.size()), "page.html", "UTF-8",
                                 HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
            double reply[3];
            reply[0] = t.nsecsElapsed() / 1e6;
            t.restart();
            xmlChar* mem = nullptr;
            int dumped = 0;
            htmlDocDumpMemoryFormat(doc, &mem, &dumped, 0);
            xmlFree(mem);
            reply[1] = t.nsecsElapsed() / 1e6;
            reply[2] = dumped;
            if (write(Out, reply, sizeof reply) != ssize_t(sizeof reply)) break;
        }
        if (doc) xmlFreeDoc(doc);
    }
    pid_t child_ = -1;
    int to_ = -1, from_ = -1;
};

Figure figureOf(std::vector<double> Ms)
{
    std::sort(Ms.begin(), Ms.end());
    return {Ms.front(), Ms[Ms.size() / 2]};
}

bool run(const QByteArray& page, int Index, Yardstick& yardstick, int Rounds)
{
    const qsizetype Size = page.size();
    const IPtr<TEditBuffer> buffer = kx::openEditor(QStringLiteral("/bench/page.html"), QString::fromUtf8(page));
    const IPtr<IInterface> context(static_cast<IHtmUpdater*>(new BufferContext(buffer)));
    THTMLEditorFrame frame;
    waitLoaded(frame);
    std::vector<long> loadFaults, writeBackFaults, controlFaults;
    std::vector<double> parseMs, serializeMs, loadMs, controlMs;
    int dumped = 0;
    // What the load road hands the control (the page with the designer's
    // formatting markers), for the control's parse and gumbo alone.
    bool fragment = false, valid = false;
    const QString controlText =
        frame.PrepareHTML(IPtr<IOTASourceEditor>(new TSourceEditor(buffer)), fragment, valid, 0, nullptr);
    const QByteArray controlInput = controlText.toUtf8();
    THTMLDocument::Ptr controlDoc;
    // A round: the load road, the write-back of what the control then holds,
    // and libxml2's parse and serialization in its own process meanwhile
    // waited for.
    const std::vector<Figure> figures =
        kx::bench::timeInTurn(Rounds,
                              {[&] {
                                   const long before = minorFaults();
                                   QElapsedTimer t;
                                   t.start();
                                   frame.LoadHTMLIntoDesigner(context, 0);
                                   waitLoaded(frame);
                                   loadMs.push_back(t.nsecsElapsed() / 1e6);
                                   loadFaults.push_back(minorFaults() - before);
                               },
                               [&] {
                                   const long before = minorFaults();
                                   frame.LoadHTMLIntoCodeEditor(context, true, 0);
                                   writeBackFaults.push_back(minorFaults() - before);
                               },
                               // The control's parse of the marked-up text, as
                               // the load road has the control make it.
                               [&] {
                                   controlDoc = THTMLDocument::create();
                                   const long before = minorFaults();
                                   QElapsedTimer t;
                                   t.start();
                                   (void)controlDoc->loadHTML(controlText);
                                   controlMs.push_back(t.nsecsElapsed() / 1e6);
                                   controlFaults.push_back(minorFaults() - before);
                               }},
                              // Each round loads the page as it was; libxml2 takes its turn.
                              [&] {
                                  controlDoc.reset();
                                  buffer->SetText(QString::fromUtf8(page));
                                  double p = 0, z = 0;
                                  if (yardstick.round(Index, p, z, dumped)) {
                                      parseMs.push_back(p);
                                      serializeMs.push_back(z);
                                  }
                              });
    if (parseMs.size() != std::size_t(Rounds)) return false;
    const Figure &load = figures[0], &writeBack = figures[1];
    const Figure parse = figureOf(parseMs), serialize = figureOf(serializeMs);
    buffer->SetText(QString::fromUtf8(page));
    frame.LoadHTMLIntoDesigner(context, 0);
    waitLoaded(frame);
    const QByteArray browserMarkup = frame.GetBrowserHTML(false).toUtf8();
    Figure gumbo{};
    const bool haveGumbo = yardstick.gumboRounds(controlInput, Rounds, gumbo);
    frame.LoadHTMLIntoCodeEditor(context, true, 0);
    const QByteArray writtenBytes = buffer->Utf8();
    const qsizetype written = writtenBytes.size();
    if (const QByteArray dump = qgetenv("KX_BENCH_DUMP"); !dump.isEmpty()) {
        const QString suffix = QStringLiteral("-%1mb.html").arg(qRound(double(Size) / (1024 * 1024)));
        const auto save = [&](const QString& Name, const QByteArray& Bytes) {
            QFile f(QString::fromLocal8Bit(dump) + u'/' + Name + suffix);
            if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        };
        save(QStringLiteral("browser"), browserMarkup);
        save(QStringLiteral("written"), writtenBytes);
        save(QStringLiteral("control"), controlInput);
    }
    kx::closeEditor(buffer);

    const double peer = parse.median + serialize.median;
    const double l = load.median / peer, w = writeBack.median / peer;
    // The designer's own share of the load road, round by round.
    std::vector<double> ownMs;
    for (std::size_t i = 0; i < loadMs.size() && i < controlMs.size(); ++i)
        ownMs.push_back(std::max(0.0, loadMs[i] - controlMs[i]));
    const Figure own = figureOf(ownMs), control = figures[2];
    const double o = own.median / peer;
    const double c = haveGumbo && gumbo.median > 0 ? control.median / gumbo.median : 0;
    std::printf("page %.1f MB, %d rounds (min / median ms)\n", page.size() / 1048576.0, Rounds);
    std::printf("  load road         %8.1f / %8.1f  (minor faults: first round %ld, median %ld)\n", load.min,
                load.median, loadFaults.front(), medianOf(loadFaults));
    std::printf("  write-back        %8.1f / %8.1f  (%lld bytes; minor faults: first round %ld, median %ld)\n",
                writeBack.min, writeBack.median, qlonglong(written), writeBackFaults.front(),
                medianOf(writeBackFaults));
    std::printf("  libxml2 parse     %8.1f / %8.1f\n", parse.min, parse.median);
    std::printf("  libxml2 serialize %8.1f / %8.1f  (%d bytes)\n", serialize.min, serialize.median, dumped);
    if (haveGumbo)
        std::printf(
            "  control's parser  %8.1f / %8.1f  (gumbo alone on the %lld bytes the load road hands the control: "
            "%.2f x libxml2)\n",
            gumbo.min, gumbo.median, qlonglong(controlInput.size()), gumbo.median / peer);
    std::printf("  control's parse   %8.1f / %8.1f  (the control's document on that text; minor faults: median %ld)\n",
                control.min, control.median, medianOf(controlFaults));
    std::printf("  designer's load   %8.1f / %8.1f  (the load road less the control's parse)\n", own.min, own.median);
    std::printf("  whole roads: load / libxml2 %.2f, write-back / libxml2 %.2f\n", l, w);
    const bool met = o <= 3.0 && w <= 3.0 && haveGumbo && c <= 1.3;
    std::printf("  designer's load / libxml2 %.2f, write-back / libxml2 %.2f (goal within 3 x); control's parse / "
                "gumbo %.2f (goal within 1.3 x): %s\n",
                o, w, c, met ? "met" : "not met");
    return met;
}

double peakResident()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) * 1024;
}

// The bytes gumbo asks for and still holds when its parse of Markup ends
// (its tree), counted without any heap's own overhead: what the control's
// parser needs at the least, whatever allocator it is given.
double gumboTreeBytes(const QByteArray& Markup)
{
    struct Count {
        std::size_t live = 0;
    } count;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.userdata = &count;
    options.allocator = [](void* User, std::size_t Size) -> void* {
        auto* block = static_cast<std::size_t*>(std::malloc(Size + 16));
        if (!block) std::abort();
        block[0] = Size;
        static_cast<Count*>(User)->live += Size;
        return block + 2;
    };
    options.deallocator = [](void* User, void* Block) {
        if (!Block) return;
        auto* head = static_cast<std::size_t*>(Block) - 2;
        static_cast<Count*>(User)->live -= head[0];
        std::free(head);
    };
    GumboOutput* out = gumbo_parse_with_options(&options, Markup.constData(), std::size_t(Markup.size()));
    const double live = double(count.live);
    gumbo_destroy_output(&options, out);
    return live;
}

// Both roads once over Page, in an edit buffer of its own.
qsizetype bothRoads(THTMLEditorFrame& Frame, const QByteArray& Page, double* Before)
{
    const IPtr<TEditBuffer> buffer = kx::openEditor(QStringLiteral("/bench/page.html"), QString::fromUtf8(Page));
    const IPtr<IInterface> context(static_cast<IHtmUpdater*>(new BufferContext(buffer)));
    if (Before) *Before = peakResident();
    Frame.LoadHTMLIntoDesigner(context, 0);
    waitLoaded(Frame);
    Frame.LoadHTMLIntoCodeEditor(context, true, 0);
    const qsizetype written = buffer->Utf8().size();
    kx::closeEditor(buffer);
    return written;
}

int memoryRow(const QString& Folder, qsizetype Megabytes, int argc, char** argv)
{
    const QByteArray page = kx::bench::joinedPage(Folder, Megabytes * 1024 * 1024);
    if (page.isEmpty()) {
        std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(Folder));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));
    THTMLEditorFrame frame;
    waitLoaded(frame);
    bothRoads(frame, page.left(64 * 1024), nullptr); // the fixed cost: schemas, tables
    double before = 0;
    const qsizetype written = bothRoads(frame, page, &before);
    const double grown = std::max(0.0, peakResident() - before);
    const double ratio = grown / double(page.size());
    std::printf("  load road and write-back  %.1f MB page, %.1f MB written, %.1f MB peak growth, %.2f x\n",
                page.size() / 1048576.0, written / 1048576.0, grown / 1048576.0, ratio);
    // The floor the control's parser sets: its tree alone, on the text the
    // load road hands the control and on the page as it stands.
    {
        const IPtr<TEditBuffer> buffer = kx::openEditor(QStringLiteral("/bench/page.html"), QString::fromUtf8(page));
        bool fragment = false, valid = false;
        const QByteArray marked =
            frame.PrepareHTML(IPtr<IOTASourceEditor>(new TSourceEditor(buffer)), fragment, valid, 0, nullptr).toUtf8();
        kx::closeEditor(buffer);
        const double onMarked = gumboTreeBytes(marked), onPage = gumboTreeBytes(page);
        std::printf(
            "  the control's parser's tree alone (bytes asked for, no heap overhead): %.1f MB, %.2f x the page, "
            "on the %.1f MB the load road hands the control; %.2f x on the page unmarked\n",
            onMarked / 1048576.0, onMarked / double(page.size()), marked.size() / 1048576.0,
            onPage / double(page.size()));
    }
    std::printf("goal peak growth <= 8 x the page: %s\n", ratio <= 8.0 ? "met" : "NOT met");
    return ratio <= 8.0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "memory") == 0)
        return memoryRow(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/doc/python3.11/html"),
                         argc > 3 ? std::max(1, atoi(argv[3])) : 50, argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/doc/python3.11/html");
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const std::vector<QByteArray> pages{kx::bench::joinedPage(folder, 1024 * 1024),
                                        kx::bench::joinedPage(folder, 5 * 1024 * 1024)};
    if (pages.front().isEmpty()) {
        std::fprintf(stderr, "no pages under %s (python3.11-doc)\n", qPrintable(folder));
        return 1;
    }
    Yardstick yardstick(pages);
    if (!yardstick.ok()) {
        std::fprintf(stderr, "cannot start libxml2's process\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    kx::bench::useSchemasBelow(root, QStringLiteral(KX_SCHEMAS_DIR));
    bool met = true;
    for (int i = 0; i < int(pages.size()); ++i) met = run(pages[std::size_t(i)], i, yardstick, rounds) && met;
    return met ? 0 : 2;
}
