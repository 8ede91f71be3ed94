// Notes files and TMX repositories read in one scan give what reading them
// through the document gives: the same header, items, records, orders and
// document, for files with the shapes the scan must follow (CDATA, comments,
// nested elements, xml:space, several file elements, repeated languages).
// TMX files cut into pieces give what they give in one piece.
#include "PolyxRepositoryScan.h"

#include "translationkernel/PolyxNewRepositoryEngine.h"
#include "translationkernel/PolyxNotes.h"

#include "rtl/Exceptions.h"
#include "rtl/XmlScan.h"

#include <kxtest/QtPrinters.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace scanreadtest {

class ScanNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
    // Reads one custom property, so every field group is handed over.
    void ReadCustomProp(const Node& group, const IPtr<IPolyxNotesItem>& item) override
    {
        item->SetResName(item->GetResName() + QLatin1Char('|') + ReadProp(group, QStringLiteral("Extra"), QStringLiteral("-")));
    }
};

// One whose hook is the base's: the scan keeps no field groups for it.
class PlainNotesFile : public TPolyxCustomNotesFile {
public:
    QString GetExts() const override { return QStringLiteral(".txt"); }
    QString GetType() override { return QStringLiteral("plaintext"); }
};

QString number(double x) { return QString::number(x, 'g', 17); }

// Everything a read gives, as lines.
template <class NotesFile>
QStringList readNotes(const QString& file, bool scan)
{
    kx::xml::setScanEnabled(scan);
    QStringList out;
    IPtr<NotesFile> notes(new NotesFile);
    try {
        notes->Open(file);
        const auto st = notes->GetStats();
        out << st->GetVersion() << number(st->GetSelfDateTime()) << QString::number(st->GetTranslated())
            << QString::number(st->GetOrigLCID()) << QString::number(st->GetXlatLCID()) << st->GetOrigFileName();
        const auto items = notes->GetItems();
        // Items and history entries without a stored time are stamped
        // when they are made.
        const TDateTime now = notes->CreateNotesItem()->GetCreated();
        for (int i = 0; i < items->GetCount(); ++i) {
            const auto it = items->GetI(i);
            out << it->GetID() << it->GetResName() << it->GetOrigText() << it->GetXlatText() << it->GetComment()
                << QString::number(static_cast<int>(it->GetStatus()))
                << (std::abs(it->GetCreated() - now) < 1 ? QStringLiteral("now") : number(it->GetCreated()));
            for (int k = 0; k < it->GetPrevCount(); ++k)
                out << it->GetPrevOrigText(k) << it->GetPrevXlatText(k) << it->GetPrevTagName(k)
                    << (std::abs(it->GetPrevModified(k) - now) < 1 ? QStringLiteral("now") : number(it->GetPrevModified(k)));
        }
        out << QString::fromUtf8(notes->GetDocument().save());
    } catch (const Exception& e) {
        out << QStringLiteral("error: ") + e.Message();
    }
    kx::xml::setScanEnabled(true);
    return out;
}

QStringList readRepository(const QString& file, bool scan)
{
    kx::xml::setScanEnabled(scan);
    QStringList out;
    IPtr<TPolyxRepository> r(new TPolyxRepository);
    try {
        r->Load(file);
        out << r->Author();
        QStringList langs;
        for (int li = 0; li < r->GetLangCount(); ++li) langs << r->GetLangs()->GetLang(li);
        out << langs.join(QLatin1Char(','));
        for (int li = 0; li < r->GetLangCount(); ++li) {
            const auto index = r->GetIndex(li);
            for (int i = 0; i < index->GetCount(); ++i) {
                const auto rec = index->GetR(i);
                out << rec->GetContext();
                for (const QString& lang : langs) out << rec->Get(lang) << rec->GetComment(lang);
            }
        }
        out << QString::fromUtf8(r->GetDocument().save());
    } catch (const Exception& e) {
        out << QStringLiteral("error: ") + e.Message();
    }
    kx::xml::setScanEnabled(true);
    return out;
}

const QByteArray kHeader =
    "<header><prop-group name=\"PolyxHeaderProp\"><prop prop-type=\"Version\">9.0</prop>"
    "<prop prop-type=\"SelfDateTime\">45000.5</prop><prop prop-type=\"Translated\">1</prop></prop-group></header>";

QByteArray xliff(const QByteArray& body, const QByteArray& more = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\"><file original=\"a.rc\" "
           "source-language=\"en-US\" target-language=\"de-DE\">" + kHeader + "<body>" + body + "</body></file>" +
           more + "</xliff>";
}

class ScanRead : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString name = dir_.filePath(QStringLiteral("f%1.xml").arg(++n_));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return name;
    }
    QTemporaryDir dir_;
    int n_ = 0;
};

TEST_F(ScanRead, NotesFilesGiveTheSameEitherWay)
{
    const QByteArray unit =
        "<trans-unit id=\"a\" resname=\"r &amp; s\"><source>one &amp; <g>x</g>two<!--c--> three\n4</source>"
        "<target><![CDATA[cdata]]>t</target><note>n1</note><note>n2</note>"
        "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">45000.25</prop>"
        "<prop prop-type=\"Status\">2</prop><prop prop-type=\"Extra\">e</prop></prop-group>"
        "<alt-trans><source>old1</source><target>alt1</target><prop-group name=\"PolyxFieldProp\">"
        "<prop prop-type=\"TagName\">v1</prop><prop prop-type=\"Modified\">45000.125</prop></prop-group></alt-trans>"
        "<alt-trans><target>alt2</target></alt-trans></trans-unit>";
    const QByteArray cases[] = {
        xliff(unit),
        xliff(unit + "<trans-unit id=\"b\"><source xml:space=\"preserve\"> </source><target> </target></trans-unit>"),
        xliff("<trans-unit id=\"c\"><source>s</source></trans-unit>",
              "<file original=\"b\" source-language=\"en-US\" target-language=\"fr-FR\">" + kHeader +
                  "<body><trans-unit id=\"d\"><source>d</source></trans-unit></body></file>"),
        xliff("<trans-unit id=\"nosource\"><target>t</target></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>s</source></trans-unit>").replace("en-US", "xx-XX"),
        xliff("<trans-unit id=\"x\"><source>&unknown;</source></trans-unit>"),
        xliff("<trans-unit id=\"x\"><source>cut"),
        // Units with none, two and one alt-trans entries in a row.
        xliff("<trans-unit id=\"u0\"><source>s0</source></trans-unit>" + unit +
              "<trans-unit id=\"u2\"><source>s2</source><alt-trans><source>p2</source></alt-trans></trans-unit>"),
    };
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.toStdString();
        EXPECT_EQ(readNotes<PlainNotesFile>(file, true), readNotes<PlainNotesFile>(file, false)) << c.toStdString();
    }
}

// The numbers of the field groups, read from the scanned bytes, give what
// (and fail as) the texts give through the document.
TEST_F(ScanRead, FieldNumbersGiveTheSameEitherWay)
{
    struct Case {
        const char *created, *status, *tag, *modified;
    };
    const Case cases[] = {
        {"45000.25", "2", "v1", "45000.125"},  {"-0.5", "+3", "12", "00.5"},   {"7", "007", "1.5", "3"},
        {"1.", "1", "t", "1."},                {".5", "1", "t", "-.5"},       {"1e5", "1", "t", "2E-3"},
        {"45000.25", "-1", "t", "0"},          {"45000.25", "8", "t", "0"},   {"45000.25", "2.5", "t", "0"},
        {"45000.25", "1234567890", "t", "0"}, {"", "1", "", ""},              {"1", "", "t", "1"},
        {"1-2", "1", "t", "1"},                {"1", "--1", "t", "+-1"},       {"12345678901234567890123", "1", "t", "1"},
    };
    for (const Case& c : cases) {
        const QByteArray unit = QByteArray("<trans-unit id=\"a\"><source>s</source>"
                                           "<prop-group name=\"PolyxFieldProp\"><prop prop-type=\"Created\">") +
                                c.created + "</prop><prop prop-type=\"Status\">" + c.status +
                                "</prop></prop-group><alt-trans><source>o</source><prop-group name=\"PolyxFieldProp\">"
                                "<prop prop-type=\"TagName\">" + c.tag + "</prop><prop prop-type=\"Modified\">" +
                                c.modified + "</prop></prop-group></alt-trans></trans-unit>";
        const QString file = write(xliff(unit));
        const QStringList scanned = readNotes<PlainNotesFile>(file, true);
        EXPECT_EQ(scanned, readNotes<PlainNotesFile>(file, false)) << c.created << " " << c.status << " " << c.modified;
        EXPECT_EQ(readNotes<ScanNotesFile>(file, true), readNotes<ScanNotesFile>(file, false)) << c.created;
    }
}

TEST_F(ScanRead, RepositoriesGiveTheSameEitherWay)
{
    const QByteArray tmxHead = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header creationtool=\"t &amp; u\"/><body>";
    const QByteArray cases[] = {
        tmxHead +
            "<tu tuid=\"1\"><tuv xml:lang=\"en-US\"><seg>b<!--c--> two\r\nlines</seg><note>n</note></tuv>"
            "<tuv xml:lang=\"de-DE\"><seg>B</seg></tuv><tuv xml:lang=\"de-DE\"><seg>again</seg></tuv></tu>"
            "<tu><tuv xml:lang=\"EN-us\"><seg>a<bpt i=\"1\">x</bpt>c</seg></tuv><tuv xml:lang=\"fr-FR\"><seg><![CDATA[z]]></seg>"
            "</tuv></tu><tu><tuv><seg>no language</seg></tuv><tuv xml:lang=\"en-US\"/></tu>"
            "<tu tuid=\"\"><tuv xml:lang=\"en-US\" xml:space=\"preserve\"><seg> </seg></tuv></tu></body></tmx>",
        "<?xml version=\"1.0\"?><tmx version=\"1.4\"><body><tu><tuv xml:lang=\"en-US\"><seg>no header</seg></tuv></tu>"
        "</body></tmx>",
        "<?xml version=\"1.0\"?><tmx version=\"1.4\"><header/></tmx>",
        "<?xml version=\"1.0\"?><other/>",
        tmxHead + "<tu><tuv xml:lang=\"en-US\"><seg>cut",
    };
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        EXPECT_EQ(readRepository(file, true), readRepository(file, false)) << c.toStdString();
    }
}

// ---- TMX files in pieces ----------------------------------------------------------

// The events of a scan, to be handed to the handlers of pieces cut where
// the scanner would cut.
struct Event {
    enum Kind { Start, End, Text, Other } kind = Start;
    bool prefixed = false;
    std::string prefix, name, text;
    std::vector<std::string> attributes; // prefix (or "\x01" for none), name, value, ...
    int depth = 0; // open elements before a start tag
    int parent = -1; // the start event of the element holding it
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
QStringList describe(polyxrepositoryscan::TmxScan scan)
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

QStringList describe(std::vector<std::unique_ptr<polyxrepositoryscan::TmxHandler>> pieces)
{
    return describe(polyxrepositoryscan::MergePieces(std::move(pieces)));
}

const QByteArray kTmxHead = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header creationtool=\"t &amp; u\"/><body>";

QByteArray tmxUnit(int i, const QByteArray& lang1 = "en-US", const QByteArray& lang2 = "de-DE")
{
    const QByteArray n = QByteArray::number(i);
    return "<tu tuid=\"" + n + "\"><tuv xml:lang=\"" + lang1 + "\"><seg>text " + QByteArray::number(i % 7) +
           "</seg><note>n" + n + "</note></tuv><tuv xml:lang=\"" + lang2 + "\"><seg>T" + n + "</seg></tuv></tu>";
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
        kTmxHead + "<tu tuid=\"none\"><tuv><seg>no language</seg></tuv></tu>" + many +
            "<tu><tuv xml:lang=\"it-IT\"><seg>a<bpt i=\"1\">x</bpt>c<!--c--></seg><note>1</note><note>2</note>"
            "<seg>second</seg></tuv><tuv xml:lang=\"it-IT\"><seg><![CDATA[again]]></seg></tuv></tu></body></tmx>",
        // xml:space on the body: the white space between units is text.
        "<?xml version=\"1.0\"?><tmx><header/><body xml:space=\"preserve\">\n  " + tmxUnit(1) + "\n  " + tmxUnit(2) +
            " \n " + tmxUnit(3) + "<tu><tuv xml:lang=\"en-US\"><seg> </seg></tuv></tu>\n</body></tmx>",
        // Units right below the root, a header between them, a body after.
        "<?xml version=\"1.0\"?><tmx>" + tmxUnit(1) + tmxUnit(2) + "<header creationtool=\"late\"/>" + tmxUnit(3) +
            "<body>" + tmxUnit(4) + tmxUnit(5) + "</body>" + tmxUnit(6) + "</tmx>",
        // The first tu inside the header (skipped), the units in the body.
        "<?xml version=\"1.0\"?><tmx><header creationtool=\"h\"><tu/><tu>" + tmxUnit(9) + "</tu><tu/></header><body>" +
            tmxUnit(1) + tmxUnit(2) + "</body></tmx>",
        // The first tu inside a skipped element of the body.
        kTmxHead + "<x><tu/><tu/></x>" + tmxUnit(1) + "<y>" + tmxUnit(2) + "</y>" + tmxUnit(3) + "</body></tmx>",
        // tu elements inside units (no cuts there), a second body, a
        // header after the body.
        "<?xml version=\"1.0\"?><tmx><body>" + tmxUnit(1) +
            "<tu tuid=\"outer\"><tu tuid=\"inner\"/><tuv xml:lang=\"en-US\"><seg>o<tu>in seg</tu></seg></tuv>" +
            tmxUnit(5) +
            "</tu>" + tmxUnit(2) + "</body><body>" + tmxUnit(3) + "</body><header creationtool=\"after\"/></tmx>",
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
        std::vector<std::unique_ptr<polyxrepositoryscan::TmxHandler>> one;
        one.push_back(std::make_unique<polyxrepositoryscan::TmxHandler>());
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
                polyxrepositoryscan::TmxPieces handlers;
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
                const std::string what = doc.toStdString() + " step " + std::to_string(step) + " restart " +
                                         std::to_string(restart);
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
TEST_F(ScanRead, RepositoriesInPiecesGiveTheSameAsInOne)
{
    std::vector<QByteArray> cases = tmxShapes();
    QByteArray big;
    for (int i = 0; i < 3000; ++i) big += tmxUnit(i, "en-US", i % 3 ? "de-DE" : "fr-FR");
    cases.push_back(kTmxHead + big + "</body></tmx>");
    // Bad input in a late piece: not well-formed, an entity, cut short.
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>x</tuv></tu></body></tmx>");
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>&unknown;</seg></tuv></tu></body></tmx>");
    cases.push_back(kTmxHead + big + "<tu><tuv xml:lang=\"en-US\"><seg>cut");
    for (const QByteArray& c : cases) {
        const QString file = write(c);
        const QStringList inOne = readRepository(file, true);
        EXPECT_EQ(inOne, readRepository(file, false)) << c.left(300).toStdString();
        for (const qsizetype minPiece : {1, 100, 5000}) {
            PolyxRepositorySetScanPieces(minPiece);
            const QStringList inPieces = readRepository(file, true);
            const int pieces = PolyxRepositoryScanPieceCount();
            PolyxRepositorySetScanPieces(0);
            EXPECT_EQ(inPieces, inOne) << minPiece << " " << c.left(300).toStdString();
            if (c.size() > 100000 && c.endsWith("</tmx>") && !c.contains("&unknown;") && !c.contains("x</tuv>")) {
                EXPECT_GT(pieces, 1) << minPiece;
            }
        }
    }
}

} // namespace scanreadtest
