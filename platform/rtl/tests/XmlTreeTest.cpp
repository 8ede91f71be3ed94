// The light element tree: the same names, attributes, text and positions as
// Qt's document model gives for the same text, the namespace declarations it
// keeps, changes after loading, and the documents it refuses.
#include "rtl/XmlTree.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using kx::xtree::Element;
using kx::xtree::Tree;

namespace {

// Checks Tree::parse and the Element handles it yields by running short documents and comparing
// the results with QDomDocument or with literal expectations. parseOk is the usual way in: it
// records a failed parse with its message but does not end the test, and hands back what parse
// returned, null included. compareWithDom then descends through both models in step. The other
// tests change a loaded tree, write a subtree and parse it again, or call Tree::parse directly to
// look at the error text and the depth flag.
std::unique_ptr<Tree> parseOk(const QByteArray& text, int maxDepth = 256, bool namespaces = true)
{
    QString error;
    auto tree = Tree::parse(text, maxDepth, &error, nullptr, namespaces);
    EXPECT_TRUE(tree) << error.toStdString();
    return tree;
}

// Walks both trees side by side and compares what the schema model reads.
void compareWithDom(const Element& mine, const QDomElement& dom, const QString& path, bool namespaces)
{
    SCOPED_TRACE(path.toStdString());
    // ASSERT leaves only this call, not the callers above it, so the loop below has to stop by
    // itself after a mismatch.
    ASSERT_EQ(mine.isNull(), dom.isNull());
    if (mine.isNull()) return;
    EXPECT_EQ(mine.tagName(), dom.tagName());
    EXPECT_EQ(mine.nodeName(), dom.nodeName());
    // Without namespace processing Qt's model has no local names.
    if (namespaces) {
        EXPECT_EQ(mine.localName(), dom.localName());
    }
    EXPECT_EQ(mine.prefix(), dom.prefix());
    EXPECT_EQ(mine.namespaceURI(), dom.namespaceURI());
    EXPECT_EQ(mine.text(), dom.text());
    EXPECT_EQ(mine.lineNumber(), dom.lineNumber());
    EXPECT_EQ(mine.columnNumber(), dom.columnNumber());
    const QDomNamedNodeMap attrs = dom.attributes();
    // Equal counts, together with finding each DOM attribute in the loop, show that both sides
    // hold the same set, so an extra attribute cannot slip by.
    EXPECT_EQ(mine.attributes().size(), attrs.count());
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        // Without namespace processing localName() is empty in Qt's model, so the full name, such
        // as "xmlns:p", takes its place.
        const QString local = namespaces ? a.localName() : a.name();
        // Asked apart from the value because an absent attribute and an empty one, such as s='',
        // would both read as an empty string.
        EXPECT_TRUE(mine.hasAttributeNS(a.namespaceURI(), local)) << a.name().toStdString();
        EXPECT_EQ(mine.attributeNS(a.namespaceURI(), local), a.value());
        // A lookup by plain name. For p:q the name asked for is "q", which is not the attribute's
        // full name, and both models must still answer alike.
        EXPECT_EQ(mine.attribute(local), dom.attribute(local));
    }
    Element c = mine.firstChildElement();
    QDomElement d = dom.firstChildElement();
    // Runs while either side has a child left. With two children here and three in the DOM, the
    // third round passes a null element and the null check of the nested call reports it.
    for (int i = 0; !c.isNull() || !d.isNull(); ++i, c = c.nextSiblingElement(), d = d.nextSiblingElement()) {
        compareWithDom(c, d, path + QLatin1Char('/') + QString::number(i), namespaces);
        // One side has run out and the nested call has already reported it; the parent check below
        // needs a real element.
        if (c.isNull() || d.isNull()) break;
        EXPECT_EQ(c.parentElement(), mine);
    }
}

TEST(XmlTree, AnswersAsTheQtDocumentModelDoes)
{
    // Neighbouring literals without a comma between them join into one document, so these are six
    // documents, each read in both modes.
    const char* const documents[] = {
        // names, prefixes, the default namespace and a prefixed attribute
        "<a xmlns='urn:x' xmlns:p='urn:p' p:q='1' r='2'><p:b/><c xmlns='urn:y' s=''/></a>",
        // text pieces: merged around an expanded entity, CDATA kept, text of
        // only white space dropped, comments and instructions left out
        "<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'EE'>]>"
        "<a>  <b>x &e; <![CDATA[ ]]> <c>y</c>  z</b>\n <!-- c --> <?pi x?> </a>",
        // text that is white space only, written by a reference or beyond
        // ASCII, is dropped as well; white space in CDATA is kept
        "<a><b>&#10;</b><c>&#160;<i/>&#x2003;\xc2\xa0</c><d>\xc2\xa0</d><e>&#32;x</e><f><![CDATA[ ]]></f></a>",
        // character references and the predefined entities in text and values
        "<a v='&lt;&amp;&#65;&quot;'>&#x263A;&gt;<b>&apos;</b></a>",
        // positions over several lines, with a byte-order mark and CR LF
        "\xEF\xBB\xBF<a>\r\n  <b\r\n   x='1'>t</b>\r\n  <c/>\r\n</a>",
        // a deeper tree of schema-like elements
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>"
        "<xs:complexType name='T'><xs:sequence><xs:element name='e' type='xs:string'/>"
        "<xs:choice><xs:element ref='x'/><xs:any/></xs:choice></xs:sequence>"
        "<xs:attribute name='a'/></xs:complexType>"
        "<xs:annotation><xs:documentation>one <b>two</b> three</xs:documentation></xs:annotation></xs:schema>",
    };
    for (const bool namespaces : {true, false})
        for (const char* text : documents) {
            // The reader below works on the same bytes as the tree, which keeps line and column
            // numbers comparable.
            const QByteArray data(text);
            SCOPED_TRACE(text);
            SCOPED_TRACE(namespaces ? "with namespace processing" : "without namespace processing");
            auto tree = parseOk(data, 256, namespaces);
            ASSERT_TRUE(tree);
            QXmlStreamReader reader(data);
            // The reader and setContent each take the setting, and both must match the mode the
            // tree was parsed in, or names and declarations would differ for that reason alone.
            reader.setNamespaceProcessing(namespaces);
            QDomDocument dom;
            ASSERT_TRUE(dom.setContent(&reader, namespaces));
            compareWithDom(tree->documentElement(), dom.documentElement(), QStringLiteral("root"), namespaces);
        }
}

TEST(XmlTree, WithoutNamespaceProcessingDeclarationsAreAttributes)
{
    auto tree = parseOk("<?xml version='1.0' encoding='UTF-8'?><p:a xmlns:p='urn:p' x='1'/>", 256, false);
    const Element a = tree->documentElement();
    EXPECT_EQ(a.nodeName(), "p:a");
    // In this mode the declaration stays under its full written name and is not listed as a
    // namespace declaration as well.
    EXPECT_EQ(a.attribute(QStringLiteral("xmlns:p")), "urn:p");
    EXPECT_TRUE(a.namespaceDeclarations().isEmpty());
    EXPECT_EQ(tree->documentEncoding(), "UTF-8");
    EXPECT_EQ(tree->documentVersion(), "1.0");
    // Without an XML declaration the encoding is reported as empty, not as an assumed default.
    EXPECT_TRUE(parseOk("<a/>")->documentEncoding().isEmpty());
}

TEST(XmlTree, WritesASubtreeThatReadsBackTheSame)
{
    // The prefix w is declared on the root, outside the subtree that gets written, while s is
    // declared on the subtree's own top element.
    const QByteArray text =
        "<w:d xmlns:w='urn:w'><w:t><s:schema xmlns:s='urn:s' a='&lt;&quot;&amp;&#10;'>"
        "one<s:e/>two &amp; &lt;three&gt;<![CDATA[ <raw> ]]><s:f x='y'>t\tu</s:f>\n</s:schema></w:t></w:d>";
    auto tree = parseOk(text);
    const Element schema = tree->documentElement().firstChildElement().firstChildElement();
    // The pairs passed in become additional attributes of the written top element. The quote in
    // the second value checks that these are escaped too.
    const QByteArray written = schema.toXml({{"xmlns:w", "urn:w"}, {"extra", "v\"1"}});
    SCOPED_TRACE(written.toStdString());
    auto again = parseOk(written);
    ASSERT_TRUE(again);
    const Element copy = again->documentElement();
    EXPECT_EQ(copy.nodeName(), "s:schema");
    EXPECT_EQ(copy.namespaceURI(), "urn:s");
    // A raw line break in an attribute value is normalized to a space when parsed, so getting "\n"
    // back shows that it was written as a character reference.
    EXPECT_EQ(copy.attribute(QStringLiteral("a")), "<\"&\n");
    EXPECT_EQ(copy.attribute(QStringLiteral("extra")), "v\"1");
    EXPECT_EQ(copy.text(), schema.text());
    // The pieces are "one", "two & <three>", the CDATA text " <raw> " with its own spaces, and
    // "t\tu" from the child. The line break before the end tag is white space only and is dropped.
    EXPECT_EQ(copy.text(), "onetwo & <three> <raw> t\tu");
    // A CDATA section of white space alone is kept, and written back as one.
    auto blank = parseOk("<a><![CDATA[ \t]]><b/></a>");
    EXPECT_EQ(blank->documentElement().toXml(), "<a><![CDATA[ \t]]><b/></a>");
    // Written as plain text, the blank and the tab would be dropped on reading and this would be
    // empty.
    EXPECT_EQ(parseOk(blank->documentElement().toXml())->documentElement().text(), " \t");
    EXPECT_EQ(copy.firstChildElement().nextSiblingElement().attribute(QStringLiteral("x")), "y");
    // The declaration added from outside binds where the subtree needs it.
    EXPECT_EQ(copy.namespaceDeclarations(), (QList<QPair<QString, QString>>{{"s", "urn:s"}, {"w", "urn:w"}}));
    // An element without content is written empty; a deep one without recursion.
    EXPECT_EQ(copy.firstChildElement().toXml(), "<s:e/>");
    const QByteArray deep = QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000);
    // The limit has to be raised above the 5000 levels, since parseOk allows 256 by default.
    auto deepTree = parseOk(deep, 6000);
    // The innermost element has no content and becomes <a/>, which leaves 4999 start and end tags
    // around it.
    EXPECT_EQ(deepTree->documentElement().toXml(),
              QByteArray("<a>").repeated(4999) + "<a/>" + QByteArray("</a>").repeated(4999));
}

TEST(XmlTree, KeepsTheNamespaceDeclarationsOfEachElement)
{
    auto tree = parseOk("<a xmlns='urn:d' xmlns:p='urn:p'><b/><c xmlns:q='urn:q'/></a>");
    const Element a = tree->documentElement();
    // The default namespace is listed under an empty prefix, and the list keeps document order.
    const QList<QPair<QString, QString>> declared{{"", "urn:d"}, {"p", "urn:p"}};
    EXPECT_EQ(a.namespaceDeclarations(), declared);
    // Only declarations written on the element itself count; b is in the scope of both of its
    // parent's and still lists none.
    EXPECT_TRUE(a.firstChildElement().namespaceDeclarations().isEmpty());
    const Element c = a.firstChildElement().nextSiblingElement();
    EXPECT_EQ(c.namespaceDeclarations(), (QList<QPair<QString, QString>>{{"q", "urn:q"}}));
    // Declarations are no attributes.
    EXPECT_TRUE(a.attributes().isEmpty());
    EXPECT_FALSE(a.hasAttribute(QStringLiteral("xmlns")));
    // The element is a const handle; the change goes into the tree behind it.
    c.addNamespaceDeclaration(QStringLiteral("tns"), QStringLiteral("urn:t"));
    EXPECT_EQ(c.namespaceDeclarations().size(), 2);
    a.firstChildElement().addNamespaceDeclaration(QStringLiteral("r"), QStringLiteral("urn:r"));
    // Read through a newly fetched handle, which shows that the declaration is kept by the tree
    // and not by the handle that added it. This element had no declarations before.
    EXPECT_EQ(a.firstChildElement().namespaceDeclarations(), (QList<QPair<QString, QString>>{{"r", "urn:r"}}));
}

TEST(XmlTree, SetsAttributesAfterLoading)
{
    auto tree = parseOk("<r><a x='1' y='2'/><b z='3'/></r>");
    const Element a = tree->documentElement().firstChildElement();
    // Fetched before a gains an attribute, so the check further down also shows that an existing
    // handle keeps reading its own attributes.
    const Element b = a.nextSiblingElement();
    a.setAttribute(QStringLiteral("x"), QStringLiteral("changed"));
    EXPECT_EQ(a.attribute(QStringLiteral("x")), "changed");
    a.setAttribute(QStringLiteral("n"), QStringLiteral("new"));
    // Setting an existing name replaces the value in its place, and a new name goes to the end, so
    // x stays ahead of y.
    EXPECT_EQ(a.attributes(), (QList<QPair<QString, QString>>{{"x", "changed"}, {"y", "2"}, {"n", "new"}}));
    // The neighbour's attributes are untouched.
    EXPECT_EQ(b.attributes(), (QList<QPair<QString, QString>>{{"z", "3"}}));
    EXPECT_EQ(a.attribute(QStringLiteral("missing"), QStringLiteral("default")), "default");
    EXPECT_FALSE(a.hasAttribute(QStringLiteral("missing")));
}

TEST(XmlTree, NullElementsAnswerEmpty)
{
    const Element none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.tagName().isEmpty());
    EXPECT_TRUE(none.text().isEmpty());
    EXPECT_EQ(none.attribute(QStringLiteral("x"), QStringLiteral("d")), "d");
    EXPECT_TRUE(none.firstChildElement().isNull());
    EXPECT_TRUE(none.parentElement().isNull());
    none.setAttribute(QStringLiteral("x"), QStringLiteral("y")); // does nothing
    auto tree = parseOk("<only/>");
    // The root's parent is a null element; there is no document node above it to step to.
    EXPECT_TRUE(tree->documentElement().parentElement().isNull());
    EXPECT_TRUE(tree->documentElement().nextSiblingElement().isNull());
    EXPECT_EQ(tree->elementCount(), 1);
}

TEST(XmlTree, RefusesWhatIsNotWellFormed)
{
    // The message is a fragment to look for in the error, not its whole text.
    struct Case {
        const char* text;
        const char* message;
    };
    // In the mismatch case the ten characters of <a><b></a> have been read when the error is
    // found, hence column 10.
    const Case cases[] = {
        {"", "Premature end of document."},
        {"<a><b></a>", "Opening and ending tag mismatch. (line 1, column 10)"},
        {"<a>&undefined;</a>", "Entity 'undefined' not declared."},
        {"<p:a/>", "Namespace prefix 'p' not declared"},
        {"<a/><b/>", "Extra content at end of document."},
        {"just text", "Start tag expected."},
        // Qt's reader takes a document type declaration inside an element.
        {"<a>x<!DOCTYPE a [<!ENTITY e 'E'>]>y</a>", "Unexpected token"},
        {"<a/><!DOCTYPE a>", "Unexpected token"},
        // ... and a second one before the element.
        {"<!DOCTYPE a><!DOCTYPE a [<!ENTITY e 'E'>]><a>&e;</a>", "Multiple DTD sections are not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        // Starts as true so that the check below proves parse cleared it: malformed input must not
        // be taken for nesting that is too deep.
        bool tooDeep = true;
        EXPECT_FALSE(Tree::parse(c.text, 256, &error, &tooDeep));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_FALSE(tooDeep);
    }
}

TEST(XmlTree, RefusesNestingBeyondTheLimit)
{
    const QByteArray deep = QByteArray("<a>").repeated(11) + QByteArray("</a>").repeated(11);
    QString error;
    bool tooDeep = false;
    // Eleven nested elements against a limit of ten: one level too many is enough to refuse the
    // document.
    EXPECT_FALSE(Tree::parse(deep, 10, &error, &tooDeep));
    EXPECT_TRUE(tooDeep);
    EXPECT_TRUE(error.contains(QLatin1String("deeper than 10 levels"))) << error.toStdString();
    // The limit is inclusive, so eleven levels fit in eleven. The flag is still true from the
    // refused parse, and the check after this shows that a successful one resets it.
    auto fits = Tree::parse(deep, 11, &error, &tooDeep);
    ASSERT_TRUE(fits);
    EXPECT_FALSE(tooDeep);
    EXPECT_EQ(fits->elementCount(), 11);
}

TEST(XmlTree, NeverLoadsAnExternalEntity)
{
    // The declaration and the reference are accepted and parsing succeeds; what must not happen is
    // that the file's content ends up in the text.
    auto tree = parseOk("<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>[&x;]</a>");
    ASSERT_TRUE(tree);
    // A password file has an entry starting with "root:", so finding that here would mean the file
    // was read. What stands between the brackets instead is left open.
    EXPECT_FALSE(tree->documentElement().text().contains(QLatin1String("root:")));
}

} // namespace
