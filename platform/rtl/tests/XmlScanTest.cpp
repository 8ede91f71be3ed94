// The scan against the document model: what it reports is what a load
// keeps, and what it leaves the load refuses or takes its own way.
#include "rtl/XmlScan.h"

#include <memory>
#include <vector>

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using kx::xml::Document;
using kx::xml::Node;
using kx::xml::NodeType;

// Events as one line each: "<name a=v>", "/", "t:text", "o".
class Recorder : public kx::xml::ScanHandler {
public:
    QStringList events;
    void startElement(const char* prefix, const char* name, const Attribute* attributes, int count) override
    {
        QString e = QLatin1Char('<') + (prefix ? QString::fromUtf8(prefix) + QLatin1Char(':') : QString())
                    + QString::fromUtf8(name);
        for (int i = 0; i < count; ++i)
            e += QLatin1Char('|')
                 + (attributes[i].prefix ? QString::fromUtf8(attributes[i].prefix) + QLatin1Char(':') : QString())
                 + QString::fromUtf8(attributes[i].name) + QLatin1Char('=')
                 + QString::fromUtf8(attributes[i].value, attributes[i].size);
        events << e + QLatin1Char('>');
    }
    void endElement() override { events << QStringLiteral("/"); }
    void text(const char* s, int size) override { events << QStringLiteral("t:") + QString::fromUtf8(s, size); }
    void otherNode() override { events << QStringLiteral("o"); }
};

// The same events from the loaded tree; attributes are read by the names
// the scan reported.
void walk(const Node& n, const QStringList& scanned, int& at, QStringList& out)
{
    for (Node c = n.firstChild(); c; c = c.nextSibling()) {
        switch (c.type()) {
        case NodeType::Element: {
            QString e = QLatin1Char('<') + c.nodeName();
            // The scan's line for this element names the attributes.
            const QString line = at < scanned.size() ? scanned[at] : QString();
            const QStringList parts = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
            for (qsizetype i = 1; i < parts.size(); ++i) {
                const QString name = parts[i].left(parts[i].indexOf(QLatin1Char('=')));
                e += QLatin1Char('|') + name + QLatin1Char('=') + c.attribute(name);
            }
            out << e + QLatin1Char('>');
            ++at;
            walk(c, scanned, at, out);
            out << QStringLiteral("/");
            ++at;
            break;
        }
        case NodeType::Text:
            out << QStringLiteral("t:") + c.nodeValue();
            ++at;
            break;
        default:
            out << QStringLiteral("o");
            ++at;
            break;
        }
    }
}

TEST(XmlScan, ReportsWhatTheDocumentKeeps)
{
    const QByteArray cases[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\">\n  <x> t </x>\n  <y/>\n"
        "  <p xml:space=\"preserve\"> <q/> </p><![CDATA[ ]]></r>",
        "<r><a v=\"x &amp; y &lt; z &#38; &#x41;\">one &amp; two&#13;&#10;three</a>a<!--c-->b <?pi d?> </r>",
        "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" \"http://example.invalid/xliff.dtd\">\r\n"
        "<xliff version=\"1.0\"><file xml:lang=\"de\">\r\n<u id=\"\"/>\r\n</file></xliff>",
        "<x:r xmlns:x=\"urn:x\" xmlns=\"urn:d\"><x:a x:b=\"1\" c=\"2\"/><p xml:space=\"preserve\"><q "
        "xml:space=\"default\"> </q> "
        "</p></x:r>",
        "\xEF\xBB\xBF<r>\xC3\xA4\r\nb\rc</r>",
        "<!DOCTYPE r [<!-- only a comment -->]><r>t</r>",
    };
    for (const QByteArray& c : cases) {
        Recorder scanned;
        ASSERT_TRUE(kx::xml::scan(c, scanned)) << c.toStdString();
        Document d = Document::create();
        ASSERT_TRUE(d.load(c)) << c.toStdString();
        QStringList loaded;
        int at = 0;
        walk(d.asNode(), scanned.events, at, loaded);
        EXPECT_EQ(scanned.events, loaded) << c.toStdString();
    }
}

TEST(XmlScan, LeavesWhatTheDocumentRefusesOrHandlesAlone)
{
    const QByteArray cases[] = {
        "<a>\n<b></a>",
        "",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r>&undeclared;</r>",
        "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r a=\"&undeclared;\"/>",
        "<!DOCTYPE r [<!ATTLIST r a CDATA \"d\">]><r/>",
    };
    for (const QByteArray& c : cases) {
        Recorder scanned;
        EXPECT_FALSE(kx::xml::scan(c, scanned)) << c.toStdString();
    }
}

TEST(XmlScan, AFailedHandlerEndsTheScan)
{
    class Failing : public Recorder {
    public:
        bool failed() const override { return events.size() >= 2; }
    } h;
    EXPECT_FALSE(kx::xml::scan("<r><a/><b/><c/></r>", h));
    EXPECT_EQ(h.events.size(), 2);
}

TEST(XmlScan, FragmentBuildsTheNodesItKept)
{
    class Keeper : public kx::xml::ScanHandler {
    public:
        kx::xml::Fragment f;
        int depth = 0;
        void startElement(const char* prefix, const char* name, const Attribute* a, int n) override
        {
            if (depth++ >= 1) f.startElement(prefix, name, a, n);
        }
        void endElement() override
        {
            if (--depth >= 1) f.endElement();
        }
        void text(const char* s, int size) override
        {
            if (depth >= 2) f.text(s, size);
        }
    } h;
    ASSERT_TRUE(kx::xml::scan("<r><g name=\"a &amp; b\"><p t=\"1\">x\ny</p><p t=\"2\"/></g></r>", h));
    Document d = Document::create();
    const Node g = h.f.build(d);
    ASSERT_FALSE(g.isNull());
    EXPECT_EQ(g.toXml(), QByteArray("<g name=\"a &amp; b\"><p t=\"1\">x\ny</p><p t=\"2\"/></g>"));
    EXPECT_TRUE(g.parentNode().isNull());
    EXPECT_TRUE(kx::xml::Fragment().build(d).isNull());
}

} // namespace

namespace {

// The hand-written scanner reports what the scan over libxml2 reports, or
// leaves the document to it.
TEST(XmlScanPlain, TakesPlainDocumentsWithTheScansEvents)
{
    const QByteArray taken[] = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\">\n  <x> t </x>\n  <y/>\n"
        "  <p xml:space=\"preserve\"> <q/> </p></r>\n",
        "<r><a v=\"x &amp; y &lt; z &#38; &#x41;\" w='&quot;&apos;&gt;'>one &amp; two&#13;&#10;three</a>a b ]] ] </r>",
        "<!DOCTYPE xliff PUBLIC \"-//XLIFF//DTD XLIFF//EN\" \"http://example.invalid/xliff.dtd\">\r\n"
        "<xliff version=\"1.0\"><file xml:lang=\"de\">\r\n<u id=\"\"/>\r\n</file></xliff>",
        "\xEF\xBB\xBF<r>\xC3\xA4\r\nb\rc\xE2\x82\xAC\xF0\x9F\x98\x80&#x1F600;</r>",
        "<?xml version='1.0' standalone='yes' ?><!DOCTYPE r SYSTEM 'r.dtd'><r><p xml:space=\"preserve\">"
        "<q xml:space=\"default\"> </q> </p><s a=\"\" b = \"2\" >x</s ></r> \n",
        // Runs longer than a block of sixteen bytes, with what needs a look
        // at every place in them; indentation before start and end tags.
        "<r>\r\n  <a>0123456789abcdefghij\tklmnopqrstuvwxyz \xC3\xA4\xE2\x82\xAC 0123456789abcdef] ]] x]]y</a>\r\n"
        "  <b>0123456789abcdef&amp;0123456789abcdef\r\n0123456789abcdef\n0123456789abcdef&#x41;</b>\r\n"
        "  <c>   \r\n   text after blanks that runs past a block\r\n   </c>\r\n"
        "  <p xml:space=\"preserve\">\r\n    <q>  </q>\r\n  </p>\t\n</r>\r\n",
    };
    for (const QByteArray& c : taken) {
        Recorder plain, scanned;
        ASSERT_EQ(kx::xml::scanPlain(c, plain), kx::xml::PlainScan::Done) << c.toStdString();
        ASSERT_TRUE(kx::xml::scan(c, scanned)) << c.toStdString();
        EXPECT_EQ(plain.events, scanned.events) << c.toStdString();
    }
}

TEST(XmlScanPlain, LeavesAnythingElse)
{
    const QByteArray left[] = {
        // not well-formed
        "<a>\n<b></a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"1\" b=\"2\"/>",
        "<a>]]></a>",
        "<a>\x01</a>",
        "<a>\xC3</a>",
        "<a>0123456789abcdef0123]]>456789abcdef</a>",
        "<a>0123456789abcdef01234\x01</a>",
        "<a>0123456789abcdef01234\xC3(0123456789abcdef</a>",
        "<a>\r\n  <!-- c -->\r\n</a>",
        "<a>\r\n  <\r\n</a>",
        "<a>\r\n  ",
        "<a>\xED\xA0\x80</a>",
        "<a>\xEF\xBF\xBE</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&bogus;</a>",
        "<a b=\"<\"/>",
        "<a/><b/>",
        "<a>",
        "<a/>x",
        "<a/",
        "",
        // what libxml2 handles on its own
        "<a><!-- c --></a>",
        "<a><![CDATA[x]]></a>",
        "<a><?pi x?></a>",
        "<?pi x?><a/>",
        "<!-- c --><a/>",
        "<x:a xmlns:x=\"urn:x\"/>",
        "<a xmlns=\"urn:x\"/>",
        "<a x:b=\"1\"/>",
        "<a xml:base=\"x\"/>",
        "<a b=\"x\ny\"/>",
        "<a b=\"x\ty\"/>",
        "<a xml:space=\"other\"/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
        "<?xml version=\"1.1\"?><a/>",
        " <?xml version=\"1.0\"?><a/>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<!DOCTYPE r [<!-- only a comment -->]><r>t</r>",
        "\xFF\xFE<\0a\0/\0>\0",
        QByteArray("<!DOCTYPE r PUBLIC \"a\0b\" \"c\"><r/>", 33),
    };
    for (const QByteArray& c : left) {
        Recorder plain;
        EXPECT_EQ(kx::xml::scanPlain(c, plain), kx::xml::PlainScan::Unusual) << c.toStdString();
    }
}

TEST(XmlScanPlain, AFailedHandlerEndsTheScan)
{
    class Failing : public Recorder {
    public:
        bool failed() const override { return events.size() >= 2; }
    } h;
    EXPECT_EQ(kx::xml::scanPlain("<r><a/><b/><c/></r>", h), kx::xml::PlainScan::Failed);
    EXPECT_EQ(h.events.size(), 2);
}

TEST(XmlScanPlain, OffWithTheScan)
{
    Recorder h;
    kx::xml::setScanEnabled(false);
    EXPECT_EQ(kx::xml::scanPlain("<r/>", h), kx::xml::PlainScan::Unusual);
    kx::xml::setScanEnabled(true);
    EXPECT_EQ(kx::xml::scanPlain("<r/>", h), kx::xml::PlainScan::Done);
    EXPECT_TRUE(h.events.size() == 2);
}

// Handlers of a scan in pieces: each piece's events, and how often each
// piece was asked for.
class PieceRecorders : public kx::xml::PieceHandlers {
public:
    std::vector<std::unique_ptr<Recorder>> pieces;
    std::vector<int> asked;
    // Piece 0's handler fails after this many events (0: never).
    int failAfter = 0;
    kx::xml::ScanHandler& piece(int index) override
    {
        const auto i = static_cast<std::size_t>(index);
        if (pieces.size() <= i) {
            pieces.resize(i + 1);
            asked.resize(i + 1);
        }
        // Asked again: that piece and the later ones start afresh.
        for (std::size_t j = i; j < pieces.size(); ++j) pieces[j].reset();
        pieces[i] = std::make_unique<Recorder>();
        ++asked[i];
        return *pieces[i];
    }
    QStringList events(int count) const
    {
        QStringList all;
        for (int i = 0; i < count; ++i)
            if (pieces[static_cast<std::size_t>(i)]) all += pieces[static_cast<std::size_t>(i)]->events;
        return all;
    }
};

// Scanned in pieces, a document gives the events and the result of one
// scan, cut wherever the cut name stands and at every distance.
TEST(XmlScanPieces, GiveTheEventsOfOneScan)
{
    const struct {
        const char* doc;
        const char* cut;
        // The pieces when cut at every unit.
        int pieces;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<r><h/>\n<b>\n  <u a=\"1\">x</u>\n  <u a=\"2\"><s>y &amp; z</s></u>\n  <u/>\n"
         "  <u>\xC3\xA4</u>\n</b>\n<t/></r>\n",
         "u", 5},
        // Text between the units and preserved white space.
        {"<r><b xml:space=\"preserve\"> <u> </u>t<u>\r\n</u> <u/>  </b></r>", "u", 4},
        // The units nested at one place: cut before the outer ones only.
        {"<r><b><u><u>in</u></u><u/><u><v><u/></v></u></b></r>", "u", 2},
        // Units under two parents: the rest goes in one piece.
        {"<r><b><u/><u/></b><b><u/><u/></b></r>", "u", 2},
        // The first unit is the root: no cut.
        {"<u><u/><u/></u>", "u", 1},
        {"<r><b><u/><u/></b><u/></r>", "u", 2},
        // Names that only begin like the cut.
        {"<r><unit/><u/><u-2/><u\t/><u\n></u><us/></r>", "u", 4},
        // Not plain, or not well-formed, in a later piece.
        {"<r><u/><u/><u><!-- c --></u><u/></r>", "u", 5},
        {"<r><u/><u/><u>\x01</u><u/></r>", "u", 5},
        {"<r><u/><u/><u></v></u><u/></r>", "u", 5},
        {"<r><u/><u/><u/><u/>", "u", 5},
        {"<r><u/><u/><u/><u/></r><u/>", "u", 2},
        {"<r><u/><u/></x>", "u", 3},
    };
    for (const auto& c : cases) {
        const QByteArray doc(c.doc);
        Recorder one;
        const kx::xml::PlainScan expected = kx::xml::scanPlain(doc, one);
        for (const qsizetype minPiece : {1, 2, 5, 9, 1000}) {
            PieceRecorders h;
            int pieces = 0;
            const kx::xml::PlainScan got = kx::xml::scanPlainPieces(doc, c.cut, minPiece, h, &pieces);
            EXPECT_EQ(got, expected) << c.doc << " " << minPiece;
            if (expected == kx::xml::PlainScan::Done) {
                EXPECT_EQ(h.events(pieces), one.events) << c.doc << " " << minPiece;
            }
            if (minPiece == 1) {
                EXPECT_EQ(pieces, c.pieces) << c.doc;
            } else if (minPiece == 1000) {
                EXPECT_EQ(pieces, 1) << c.doc;
            }
        }
    }
}

// A failing handler ends the scan as in one scan; where the cuts did not
// fit, the piece after the head is asked for afresh.
TEST(XmlScanPieces, FailuresAndRestarts)
{
    class Failing : public PieceRecorders {
    public:
        kx::xml::ScanHandler& piece(int index) override
        {
            if (index != 2) return PieceRecorders::piece(index);
            class Fails : public Recorder {
            public:
                bool failed() const override { return !events.isEmpty(); }
            };
            pieces.resize(3);
            pieces[2] = std::make_unique<Fails>();
            return *pieces[2];
        }
    } failing;
    int pieces = 0;
    EXPECT_EQ(kx::xml::scanPlainPieces("<r><u/><u/><u/></r>", "u", 1, failing, &pieces), kx::xml::PlainScan::Failed);

    PieceRecorders h;
    const QByteArray twoParents = "<r><b><u/><u/></b><b><u/><u/></b></r>";
    EXPECT_EQ(kx::xml::scanPlainPieces(twoParents, "u", 1, h, &pieces), kx::xml::PlainScan::Done);
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(h.asked[1], 2);
    Recorder one;
    kx::xml::scanPlain(twoParents, one);
    EXPECT_EQ(h.events(pieces), one.events);
}

// A large document is really cut, and its pieces are read on several
// threads.
TEST(XmlScanPieces, CutsALargeDocument)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header/><body>\n";
    for (int i = 0; i < 20000; ++i)
        doc += "<tu tuid=\"" + QByteArray::number(i) + "\"><tuv xml:lang=\"en\"><seg>text " + QByteArray::number(i)
               + " &amp; more</seg></tuv></tu>\n";
    doc += "</body></tmx>\n";
    Recorder one;
    ASSERT_EQ(kx::xml::scanPlain(doc, one), kx::xml::PlainScan::Done);
    PieceRecorders h;
    int pieces = 0;
    ASSERT_EQ(kx::xml::scanPlainPieces(doc, "tu", doc.size() / 8, h, &pieces), kx::xml::PlainScan::Done);
    EXPECT_GE(pieces, 8);
    EXPECT_LE(pieces, 9);
    EXPECT_EQ(h.events(pieces), one.events);
}

} // namespace
