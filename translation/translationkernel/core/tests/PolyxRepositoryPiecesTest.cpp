// TMX files cut into pieces before their units and read side by side give
// what they give in one piece: the handlers of the pieces, fed the events of
// every way of cutting (and of starting a piece afresh), find what one
// handler finds, and the repository reads files cut by the scanner itself
// as it reads them whole or through the document, bad input included.
#include "PolyxRepositoryScan.h"

#include "RepositoryLines.h"
#include "translationkernel/PolyxNewRepositoryEngine.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <kxtest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace polyxrepositoryscan;

namespace repositorypiecestest {

// The events of a scan, to be handed to the handlers of pieces cut where
// the scanner would cut.
struct Event {
    enum Kind { Start, End, Text, Other } kind = Start;
    bool prefixed = false;
    std::string prefix, name, text;
    std::vector<std::string> attributes; // prefix (or "\x01" for none), name, value, ...
    int depth = 0;                       // open elements before a start tag
    int parent = -1;                     // the start event of the element holding it
};

class Recorder : public kx::xml::ScanHandler {
public:
    std::vector<Event> events;
    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override
    {
        Event e;
        e.prefixed = prefix != nullptr;
        if (prefix) e.prefix = prefix;
        e.name = name;
        for (int i = 0; i < count; ++i) {
            e.attributes.push_back(attributes[i].prefix ? attributes[i].prefix : "\x01");
            e.attributes.push_back(attributes[i].name);
            e.attributes.emplace_back(attributes[i].value, static_cast<std::size_t>(attributes[i].size));
        }
        e.depth = static_cast<int>(open_.size());
        e.parent = open_.empty() ? -1 : open_.back();
        open_.push_back(static_cast<int>(events.size()));
        events.push_back(std::move(e));
    }
    void endElement() override
    {
        open_.pop_back();
        events.push_back(make(Event::End));
    }
    void text(const char* s, int size) override
    {
        Event e = make(Event::Text);
        e.text.assign(s, static_cast<std::size_t>(size));
        events.push_back(std::move(e));
    }
    void otherNode() override { events.push_back(make(Event::Other)); }

private:
    static Event make(Event::Kind kind)
    {
        Event e;
        e.kind = kind;
        return e;
    }
    std::vector<int> open_;
};

void replay(const std::vector<Event>& events, std::size_t from, std::size_t to, kx::xml::ScanHandler& h)
{
    for (std::size_t i = from; i < to && !h.failed(); ++i) {
        const Event& e = events[i];
        switch (e.kind) {
        case Event::Start: {
            std::vector<kx::xml::ScanHandler::Attribute> attributes;
            for (std::size_t a = 0; a + 2 < e.attributes.size(); a += 3)
                attributes.push_back({e.attributes[a] == "\x01" ? nullptr : e.attributes[a].c_str(),
                                      e.attributes[a + 1].c_str(), e.attributes[a + 2].data(),
                                      static_cast<int>(e.attributes[a + 2].size())});
            h.startElement(e.prefixed ? e.prefix.c_str() : nullptr, e.name.c_str(), attributes.data(),
                           static_cast<int>(attributes.size()));
            break;
        }
        case Event::End: h.endElement(); break;
        case Event::Text: h.text(e.text.data(), static_cast<int>(e.text.size())); break;
        case Event::Other: h.otherNode(); break;
        }
    }
}

// Where a scan cut before "tu" would cut: before each start tag named tu
// that is a child of the element holding the first one.
std::vector<std::size_t> cutsOf(const std::vector<Event>& events)
{
    std::vector<std::size_t> cuts;
    int parent = -2;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.kind != Event::Start || e.prefixed || e.name != "tu") continue;
        if (parent == -2) parent = e.parent;
        if (e.parent == parent && parent >= 0) cuts.push_back(i);
    }
    return cuts;
}

// Everything the scan of a TMX file found, as lines.
QStringList describe(TmxScan scan)
{
    QStringList out{scan.RootIsTmx ? QStringLiteral("tmx") : QStringLiteral("other"), scan.Author,
                    scan.Author.isNull() ? QStringLiteral("null") : QStringLiteral("set"), scan.Langs.join(u',')};
    for (const auto& r : scan.Records) {
        out << QStringLiteral("tu ") + r->Context;
        for (const QString& lang : scan.Langs)
            if (const auto* t = r->find(lang)) out << lang + u'=' + t->Seg + u'|' + t->Note;
    }
    return out;
}

QStringList describe(std::vector<std::unique_ptr<TmxHandler>> pieces)
{
    return describe(MergePieces(std::move(pieces)));
}

const QByteArray kTmxHead = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header creationtool=\"t &amp; u\"/><body>";

QByteArray tmxUnit(int i, const QByteArray& lang1 = "en-US", const QByteArray& lang2 = "de-DE")
{
    const QByteArray n = QByteArray::number(i);
    return "<tu tuid=\"" + n + "\"><tuv xml:lang=\"" + lang1 + "\"><seg>text " + QByteArray::number(i % 7)
           + "</seg><note>n" + n + "</note></tuv><tuv xml:lang=\"" + lang2 + "\"><seg>T" + n + "</seg></tuv></tu>";
}

// Files of the shapes the cuts must follow.
std::vector<QByteArray> tmxShapes()
{
    QByteArray many;
    for (int i = 0; i < 40; ++i) {
        // Spellings in other letter cases, the first of them in an early
        // unit or a late one.
        const QByteArray second = i == 12 ? "FR-fr" : i == 30 ? "fr-FR" : i == 33 ? "de-de" : "de-DE";
        many += tmxUnit(i, i == 25 ? "EN-us" : "en-US", second);
    }
    return {
        kTmxHead + tmxUnit(1) + "</body></tmx>",
        kTmxHead + many + "</body></tmx>",
        // Several tuv of a language, alt spellings, a unit without languages
        // first, a tuv without a language, comments and CDATA.
        kTmxHead + "<tu tuid=\"none\"><tuv><seg>no language</seg></tuv></tu>" + many
            + "<tu><tuv xml:lang=\"it-IT\"><seg>a<bpt i=\"1\">x</bpt>c<!--c--></seg><note>1</note><note>2</note>"
              "<seg>second</seg></tuv><tuv xml:lang=\"it-IT\"><seg><![CDATA[again]]></seg></tuv></tu></body></tmx>",
        // xml:space on the body: the white space between units is text.
        "<?xml version=\"1.0\"?><tmx><header/><body xml:space=\"preserve\">\n  " + tmxUnit(1) + "\n  " + tmxUnit(2)
            + " \n " + tmxUnit(3) + "<tu><tuv xml:lang=\"en-US\"><seg> </seg></tuv></tu>\n</body></tmx>",
        // Units right below the root, a header between them, a body after.
        "<?xml version=\"1.0\"?><tmx>" + tmxUnit(1) + tmxUnit(2) + "<header creationtool=\"late\"/>" + tmxUnit(3)
            + "<body>" + tmxUnit(4) + tmxUnit(5) + "</body>" + tmxUnit(6) + "</tmx>",
        // The first tu inside the header (skipped), the units in the body.
        "<?xml version=\"1.0\"?><tmx><header creationtool=\"h\"><tu/><tu>" + tmxUnit(9) + "</tu><tu/></header><body>"
            + tmxUnit(1) + tmxUnit(2) + "</body></tmx>",
        // The first tu inside a skipped element of the body.
        kTmxHead + "<x><tu/><tu/></x>" + tmxUnit(1) + "<y>" + tmxUnit(2) + "</y>" + tmxUnit(3) + "</body></tmx>",
        // tu elements inside units (no cuts there), a second body, a
        // header after the body.
        "<?xml version=\"1.0\"?><tmx><body>" + tmxUnit(1)
            + "<tu tuid=\"outer\"><tu tuid=\"inner\"/><tuv xml:lang=\"en-US\"><seg>o<tu>in seg</tu></seg></tuv>"
            + tmxUnit(5) + "</tu>" + tmxUnit(2) + "</body><body>" + tmxUnit(3)
            + "</body><header creationtool=\"after\"/></tmx>",
        // Text and other elements between the units.
        kTmxHead + "stray" + tmxUnit(1) + "<!--c-->more<z/>" + tmxUnit(2) + "<?pi x?>" + tmxUnit(3) + "</body></tmx>",
        kTmxHead + "</body></tmx>",
        "<?xml version=\"1.0\"?><other>" + tmxUnit(1) + tmxUnit(2) + "</other>",
    };
}

// Every way of cutting a file (cuts at every unit, every other, and so on),
// each also with a piece started afresh: the same findings as one piece.
TEST(TmxPieces, CutsAndRestartsGiveWhatOnePieceGives)
{
    for (const QByteArray& doc : tmxShapes()) {
        Recorder rec;
        if (kx::xml::scanPlain(doc, rec) != kx::xml::PlainScan::Done) {
            rec = Recorder();
            ASSERT_TRUE(kx::xml::scan(doc, rec)) << doc.toStdString();
        }
        const std::vector<Event>& ev = rec.events;
        std::vector<std::unique_ptr<TmxHandler>> one;
        one.push_back(std::make_unique<TmxHandler>());
        replay(ev, 0, ev.size(), *one.front());
        const QStringList expected = describe(std::move(one));
        const std::vector<std::size_t> all = cutsOf(ev);
        // Units right below the root element.
        const bool belowRoot = !all.empty() && ev[all.front()].depth == 1;
        for (std::size_t step = 1; step <= std::max<std::size_t>(all.size(), 1); ++step) {
            std::vector<std::size_t> cuts{0};
            for (std::size_t i = 0; i < all.size(); i += step) cuts.push_back(all[i]);
            if (cuts.size() > 1 && cuts[1] == 0) cuts.erase(cuts.begin() + 1);
            cuts.push_back(ev.size());
            const int pieces = static_cast<int>(cuts.size()) - 1;
            // restart: none, or piece k started afresh after its handler had
            // seen half of its events, then the rest scanned by it in one.
            for (int restart = -1; restart < pieces; ++restart) {
                TmxPieces handlers;
                replay(ev, 0, cuts[1], handlers.piece(0));
                std::vector<kx::xml::ScanHandler*> later;
                for (int k = 1; k < pieces; ++k) later.push_back(&handlers.piece(k));
                // The later pieces in reverse: none depends on another.
                for (int k = pieces - 1; k >= 1; --k)
                    replay(ev, cuts[static_cast<std::size_t>(k)], cuts[static_cast<std::size_t>(k) + 1],
                           *later[static_cast<std::size_t>(k) - 1]);
                int count = pieces;
                if (restart >= 0) {
                    const std::size_t at = cuts[static_cast<std::size_t>(restart)];
                    kx::xml::ScanHandler& again = handlers.piece(restart);
                    if (restart == 0) {
                        replay(ev, 0, ev.size(), again);
                    } else {
                        replay(ev, at, ev.size(), again);
                    }
                    count = restart + 1;
                }
                auto taken = handlers.take(count);
                const std::string what =
                    doc.toStdString() + " step " + std::to_string(step) + " restart " + std::to_string(restart);
                if (belowRoot && count > 1) {
                    // Units right below the root: read again in one piece.
                    EXPECT_TRUE(taken.empty()) << what;
                    continue;
                }
                ASSERT_EQ(taken.size(), static_cast<std::size_t>(count)) << what;
                EXPECT_EQ(describe(std::move(taken)), expected) << what;
            }
        }
    }
}

// Through the repository with the scanner's own cuts: a file cut before
// every unit (and into larger pieces) reads as it does in one piece and
// through the document, messages of bad input included.
TEST(TmxPieces, RepositoriesInPiecesGiveTheSameAsInOne)
{
    std::vector<QByteArray> cases = tmxShapes();
    QByteArray big;
    for (int i = 0; i < 3000; ++i) big += tmxUnit(i, "en-US", i % 3 ? "de-DE" : "fr-FR");
    cases.push_back(kTmxHead + big + "</body></tmx>");
    // Bad input in a late piece: not well-formed, an entity, cut short.
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>x</tuv></tu></body></tmx>");
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>&unknown;</seg></tuv></tu></body></tmx>");
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>cut");
    QTemporaryDir dir;
    int n = 0;
    for (const QByteArray& c : cases) {
        const QString file = dir.filePath(QStringLiteral("f%1.tmx").arg(++n));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c);
        }
        const QStringList inOne = ReadRepositoryLines(file, true, -1);
        EXPECT_EQ(inOne, ReadRepositoryLines(file, false)) << c.left(300).toStdString();
        for (const qsizetype minPiece : {1, 100, 5000}) {
            const QStringList inPieces = ReadRepositoryLines(file, true, minPiece);
            const int pieces = PolyxRepositoryScanPieceCount();
            EXPECT_EQ(inPieces, inOne) << minPiece << " " << c.left(300).toStdString();
            if (c.size() > 100000 && c.endsWith("</tmx>") && !c.contains("&unknown;") && !c.contains("x</tuv>")) {
                EXPECT_GT(pieces, 1) << minPiece;
            }
        }
    }
}

// A file large enough to be read in blocks side by side and cut by the
// size rule alone: every unit, in order, with its texts.
TEST(TmxPieces, LargeFileReadsWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.tmx"));
    const int units = 70000;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTmxHead);
        for (int i = 0; i < units; ++i) f.write(tmxUnit(i) + "\n");
        f.write("</body></tmx>");
        ASSERT_GT(f.size(), qint64(8) << 20);
    }
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    r->Load(file);
    // The size rule cuts only where more than one thread can take pieces.
    if (QThread::idealThreadCount() >= 2) {
        EXPECT_GT(PolyxRepositoryScanPieceCount(), 1);
    } else {
        EXPECT_EQ(PolyxRepositoryScanPieceCount(), 1);
    }
    ASSERT_EQ(r->GetRecCount(), units);
    // The master index in the order of the English texts ("text 0" to
    // "text 6"), a later unit before an earlier one of the same text.
    const QString en = QStringLiteral("en-US");
    QStringList seen;
    for (int i = 0; i < units; ++i) {
        const auto rec = r->GetRecord(i);
        const int id = rec->GetContext().toInt();
        EXPECT_EQ(rec->Get(en), QStringLiteral("text %1").arg(id % 7)) << i;
        EXPECT_EQ(rec->Get(QStringLiteral("de-DE")), QStringLiteral("T%1").arg(id)) << i;
        if (i == 0 || i == units - 1) seen << rec->GetContext();
    }
    EXPECT_EQ(seen, (QStringList{QString::number((units - 1) / 7 * 7), QStringLiteral("6")}));
}

} // namespace repositorypiecestest
