// The XML helpers: loading, the two indentation schemes byte for byte, the
// node helpers, and xmllint reading what they write.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxXMLUtils.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Returns the bytes of the re-indenting writer, which takes the XML declaration and the root
// element from the header and the content from the document.
QByteArray formatted(const Document& doc, const QString& header)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    SaveFormattedDocument(doc, b, header);
    return b.data();
}

// Returns the bytes of the document as it stands, with no indentation added.
QByteArray plain(const Document& doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    SaveToStream(doc, b);
    return b.data();
}

const QString kHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><xliff version=\"1.0\"/>");

TEST(PolyxXML, ReindentingWriterIsByteExact)
{
    Document d = CreateNewDocument();
    // Loading replaces what the document held, so one document serves the whole test.
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<r><a>x</a><b/></r>")));
    EXPECT_EQ(formatted(d, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>")),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<r>\r\n  <a>x</a>\r\n  <b/>\r\n</r>\r\n"));
    // Nested elements, mixed content, attributes and an empty root.
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<r><file a=\"1\"><body><t id=\"k\"><s>one</s><c><![CDATA[<x>]]></c>"
                                                 "</t>text<e/></body></file></r>")));
    // The root r is replaced by the header's xliff element, and each level adds two spaces. An
    // element that holds only text or CDATA stays on one line, while in mixed content the loose
    // text gets a line of its own at the depth of its sibling elements.
    EXPECT_EQ(formatted(d, kHeader),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\">\r\n"
                         "  <file a=\"1\">\r\n"
                         "    <body>\r\n"
                         "      <t id=\"k\">\r\n"
                         "        <s>one</s>\r\n"
                         "        <c><![CDATA[<x>]]></c>\r\n"
                         "      </t>\r\n"
                         "      text\r\n"
                         "      <e/>\r\n"
                         "    </body>\r\n"
                         "  </file>\r\n"
                         "</xliff>\r\n"));
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<r/>")));
    // A root without children is closed in its own tag and not split over two lines.
    EXPECT_EQ(formatted(d, kHeader),
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<xliff version=\"1.0\"/>\r\n"));
    // The source document is unchanged.
    EXPECT_EQ(plain(d), QByteArray("<r/>\r\n"));
}

// Here the white space goes into the document as real nodes while it is built, so the plain writer
// shows it. The first child follows <root> directly, with two spaces but no line break before it.
TEST(PolyxXML, IndentingWhileBuildingIsByteExact)
{
    Document d = CreateNewDocument();
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><root/>")));
    Node root = d.documentElement();
    Node a = CreateNewElement(root, QStringLiteral("a"), true);
    Node b = CreateNewElement(a, QStringLiteral("b"), true);
    Node t1 = CreateNewTextElement(b, QStringLiteral("t"), true);
    SetTextToNode(t1, QStringLiteral("one"));
    Node t2 = CreateNewTextElement(b, QStringLiteral("t"), true);
    SetTextToNode(t2, QStringLiteral("two"));
    // With the flag off no white space is added, so this element stands right before the closing
    // root tag.
    CreateNewElement(root, QStringLiteral("plain"), false);
    EXPECT_EQ(plain(d), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                   "<root>  <a>\r\n"
                                   "    <b>\r\n"
                                   "      <t>one</t>\r\n"
                                   "      <t>two</t>\r\n"
                                   "    </b>\r\n"
                                   "  </a>\r\n"
                                   "<plain/></root>\r\n"));
}

TEST(PolyxXML, NodeHelpers)
{
    Document d = CreateNewDocument();
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<r><TU/><x><tu/></x><tu k=\"\" v=\"1\">a<i/>b\nc</tu></r>")));
    Node r = d.documentElement();
    // Only direct children with exactly this name count: TU differs in case and the first tu is
    // nested inside x, so the third child is found.
    Node tu = FindChildElement(r, QStringLiteral("tu"));
    ASSERT_FALSE(tu.isNull());
    EXPECT_EQ(tu.attribute(QStringLiteral("v")), QStringLiteral("1")); // the direct child, not the nested one
    EXPECT_TRUE(FindChildElement(r, QStringLiteral("Tu")).isNull());
    // A missing attribute and an empty one give the same result, so GetAttribute cannot tell them
    // apart.
    EXPECT_EQ(GetAttribute(tu, QStringLiteral("missing")), GetAttribute(tu, QStringLiteral("k")));
    // The text on both sides of the i element is joined, and the single line feed comes back as a
    // carriage return and line feed.
    EXPECT_EQ(GetTextFromNode(tu), QStringLiteral("ab\r\nc"));
    Node e;
    EXPECT_TRUE(IsElement(tu, QStringLiteral("tu"), e));
    EXPECT_EQ(e, tu);
    EXPECT_FALSE(IsElement(tu.firstChild(), QStringLiteral("tu"), e));
    // A failed test also clears the output node, so the earlier match does not linger in e.
    EXPECT_TRUE(e.isNull());
    SetTextToNode(tu, QStringLiteral("new\r\ntext"));
    // Setting the text replaces all former children, the i element included, with a single text
    // node.
    EXPECT_EQ(tu.childCount(), 1);
    EXPECT_EQ(GetTextFromNode(tu), QStringLiteral("new\r\ntext"));
    // The helpers also take a text node itself, not only the element around it.
    SetTextToNode(tu.firstChild(), QStringLiteral("direct"));
    EXPECT_EQ(GetTextFromNode(tu.firstChild()), QStringLiteral("direct"));
}

TEST(PolyxXML, LoadFailuresAreResultsNotExceptions)
{
    Document d = CreateNewDocument();
    EXPECT_FALSE(LoadFromString(d, QStringLiteral("<a><b></a>")));
    // ParseError keeps the message of the last failed load, so it must be read before the next
    // one.
    EXPECT_TRUE(ParseError().contains(QStringLiteral("line 1"))) << ParseError().toStdString();
    QBuffer b;
    // The document is well-formed, but it declares an external entity, so the load is refused with
    // a message of its own.
    b.setData("<!DOCTYPE a [<!ENTITY x SYSTEM \"/etc/passwd\">]><a>&x;</a>");
    b.open(QIODevice::ReadOnly);
    EXPECT_FALSE(LoadFromStream(d, b));
    EXPECT_TRUE(ParseError().startsWith(QStringLiteral("Entity declarations are not allowed")));
    QBuffer ok;
    ok.setData("<a>\n  <b> </b>\n</a>");
    ok.open(QIODevice::ReadOnly);
    EXPECT_TRUE(LoadFromStream(d, ok));
    EXPECT_EQ(d.documentElement().childCount(), 1); // blank text dropped
    // The blank between the b tags is dropped too, so b has no children at all.
    EXPECT_EQ(d.documentElement().firstChild().childCount(), 0);
}

TEST(PolyxXML, XmllintAcceptsWhatIsWritten)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The tool is an outside program that may be absent, in which case the test is skipped and
    // does not fail.
    if (xmllint.isEmpty()) GTEST_SKIP() << "xmllint is not installed";
    Document d = CreateNewDocument();
    ASSERT_TRUE(LoadFromString(d, QStringLiteral("<r/>")));
    Node root = d.documentElement();
    for (int i = 0; i < 20; ++i) {
        // The remainders by 2 and by 3 give every mix of indented and plain elements: 0 has both
        // indented, 1 neither, 2 only the unit and 3 only its source.
        Node u = CreateNewElement(root, QStringLiteral("unit"), i % 2 == 0);
        // An XML parser turns raw line breaks and tabs in an attribute into spaces, so these must
        // be written as character references to survive. The quotation mark and the angle bracket
        // need escaping as well.
        u.setAttribute(QStringLiteral("id"), QStringLiteral("a\"<&>\r\n\t%1").arg(i));
        Node s = CreateNewTextElement(u, QStringLiteral("source"), i % 3 == 0);
        // The sequence "]]>" may not stand unescaped in ordinary text, so its bracket has to be
        // escaped on writing.
        SetTextToNode(s, QStringLiteral("x < y & z > \"q\" \u00E4\u4E00\r\nline ]]> end"));
    }
    root.appendChild(d.createCDATASection(QStringLiteral("c<d>")));
    root.appendChild(d.createComment(QStringLiteral(" note ")));
    QTemporaryDir dir;
    // Both writers must pass the same checks, as the re-indenting one could damage texts that the
    // plain one keeps.
    for (const QByteArray& bytes : {plain(d), formatted(d, kHeader)}) {
        const QString name = dir.filePath(QStringLiteral("out.xml"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QProcess p;
        // The tool only checks the file: it prints no document and fetches nothing from the
        // network.
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), name});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // And it reads back to the same text.
        Document back = CreateNewDocument();
        ASSERT_TRUE(back.load(bytes));
        Node firstSource = FindChildElement(FindChildElement(back.documentElement(), QStringLiteral("unit")),
                                            QStringLiteral("source"));
        EXPECT_EQ(GetTextFromNode(firstSource), QStringLiteral("x < y & z > \"q\" \u00E4\u4E00\r\nline ]]> end"));
        // This is the unit made with i = 0, hence the zero at the end of the id.
        EXPECT_EQ(FindChildElement(back.documentElement(), QStringLiteral("unit")).attribute(QStringLiteral("id")),
                  QStringLiteral("a\"<&>\r\n\t0"));
    }
}

// The check of written bytes names the first character XML cannot carry,
// wherever it stands in a long text, and passes tab, the line breaks and
// the other characters led by 0xEF.
TEST(PolyxXML, LineBreaksAndTheFirstOfTwoCharacters)
{
    // Places inside and beyond the first eight characters, at the end, and
    // characters that share a byte with the ones looked for.
    const struct {
        QString text;
        qsizetype either;
        QString crlf;
    } cases[] = {
        {QString(), -1, QString()},
        {QStringLiteral("plain text of some length"), -1, QStringLiteral("plain text of some length")},
        {QStringLiteral("a\nb"), 1, QStringLiteral("a\r\nb")},
        {QStringLiteral("0123456789\r"), 10, QStringLiteral("0123456789\r\n")},
        {QStringLiteral("0123456789abcdef\r\nx"), 16, QStringLiteral("0123456789abcdef\r\nx")},
        {QStringLiteral("01234567\n\r"), 8, QStringLiteral("01234567\r\n\r\n")},
        {QStringLiteral("\u010a\u0d0d\u0a00\u0d00 long enough text"), -1,
         QStringLiteral("\u010a\u0d0d\u0a00\u0d00 long enough text")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndexOfEither(c.text, u'\n', u'\r'), c.either) << c.text.size();
        EXPECT_EQ(LineBreaksToCRLF(c.text), c.crlf) << c.text.size();
    }
    // The match is the very last character, at index 15, so the search must not stop short of the
    // end.
    EXPECT_EQ(IndexOfEither(QStringView(u"abcdefghijklmnop"), u'p', u'z'), 15);
    // The view holds "defg". The letters a and h exist only in the text around it, so a search
    // that left the view would report a match.
    EXPECT_EQ(IndexOfEither(QStringView(u"abcdefghijklmnop").mid(3, 4), u'a', u'h'), -1);
}

TEST(PolyxXML, CheckXmlCharactersNamesTheFirstFault)
{
    // A run of 37 bytes puts the character under test well inside the text, at an index that is
    // not a multiple of eight.
    const QByteArray run = QByteArray(37, 'x');
    // U+FFFD and U+FF0C begin with the byte EF and pass, while U+FFFE and U+FFFF differ from the
    // first only in the last byte and fail. A sequence cut off after EF BF is accepted. Where two
    // faults occur, the first is named: FFFE and not the later 0002. The zero byte is added as a
    // QByteArray because a string literal would end at it.
    const struct {
        QByteArray bytes;
        QString fault; // empty: accepted
    } cases[] = {
        {run + "\t\r\n" + run + "\xEF\xBF\xBD\xEF\xBC\x8C" + run, QString()},
        {run + "\x01" + run, QStringLiteral("0001")},
        {run.left(16) + "\x1F", QStringLiteral("001F")},
        {"\x0B", QStringLiteral("000B")},
        {run + "\xEF\xBF\xBE" + run + "\x02", QStringLiteral("FFFE")},
        {run + run + "\xEF\xBF\xBF", QStringLiteral("FFFF")},
        {run + "\xEF\xBF", QString()},
        {run + "\x7F\xC2\x85" + run + QByteArray(1, '\0'), QStringLiteral("0000")},
    };
    for (const auto& c : cases) {
        QString message;
        try {
            CheckXmlCharacters(c.bytes);
        } catch (const Exception& e) {
            message = e.Message();
        }
        // An empty message means that nothing was thrown.
        if (c.fault.isEmpty()) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        } else {
            EXPECT_EQ(message, QStringLiteral("A text holds a character that XML cannot carry ($%1)").arg(c.fault));
        }
    }
}

} // namespace
