// The libxml2 document model: loading without outside access, blank text
// dropped, tree changes without merging, and the byte-exact writer.
#include "rtl/XmlDom.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using kx::xml::Document;
using kx::xml::Node;

TEST(XmlDom, LoadDropsBlankTextAndKeepsTheRest)
{
    Document d = Document::create();
    ASSERT_TRUE(d.load("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r a=\"1\">\n  <x> t </x>\n  <y/>\n"
                       "  <p xml:space=\"preserve\"> <q/> </p><![CDATA[ ]]></r>"));
    Node r = d.documentElement();
    ASSERT_EQ(r.nodeName(), QStringLiteral("r"));
    // The elements x, y and p and the CDATA section; the line breaks and indents between them are
    // gone. A CDATA section stays even if it holds only a blank.
    EXPECT_EQ(r.childCount(), 4);
    EXPECT_EQ(r.firstChild().firstChild().nodeValue(), QStringLiteral(" t "));
    // Under xml:space="preserve" the blanks on both sides of q count as nodes: blank, q, blank.
    EXPECT_EQ(r.firstChild().nextSibling().nextSibling().childCount(), 3); // preserved blanks
    EXPECT_EQ(r.lastChild().type(), kx::xml::NodeType::CData);
    EXPECT_EQ(r.attribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(r.attribute(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(XmlDom, MalformedGivesMessageWithLineAndColumn)
{
    Document d = Document::create();
    QString error;
    // The wrong end tag stands on the second line. After a failed load the document has no root
    // element, and empty input is an error as well.
    EXPECT_FALSE(d.load("<a>\n<b></a>", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("(line 2, column"))) << error.toStdString();
    EXPECT_TRUE(d.documentElement().isNull());
    EXPECT_FALSE(d.load("", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlDom, NoEntityDeclarationsNoOutsideFiles)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TOPSECRET");
    f.close();
    // An external entity, nested internal entities and a parameter entity. The declaration itself
    // is refused, whatever it would expand to: the second case would give only 8 times 10
    // characters.
    const QByteArray cases[] = {
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret.toUtf8() + "\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secret.toUtf8() + "\">%p;]><r/>",
    };
    for (const QByteArray& c : cases) {
        Document d = Document::create();
        QString error;
        EXPECT_FALSE(d.load(c, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Entity declarations are not allowed"))) << error.toStdString();
        EXPECT_FALSE(d.save().contains("TOPSECRET"));
    }
    // An entity that only an external DTD could declare is refused too.
    Document u = Document::create();
    QString uerror;
    // The DTD is not read, so the reference cannot be resolved, and the load fails instead of
    // keeping it in the tree.
    EXPECT_FALSE(u.load("<!DOCTYPE r SYSTEM \"r.dtd\"><r>a &undeclared; b</r>", &uerror));
    EXPECT_TRUE(uerror.startsWith(QStringLiteral("Entity 'undeclared' not defined"))) << uerror.toStdString();
    // A document without content is written as no bytes at all, not even a line end.
    EXPECT_EQ(u.save(), QByteArray());
    // An external DTD named in the doctype is not loaded; the document is.
    Document d = Document::create();
    EXPECT_TRUE(d.load("<!DOCTYPE tmx SYSTEM \"file://" + secret.toUtf8() + "\"><tmx/>"));
    // The doctype is not written back, and the output ends with a CR LF.
    EXPECT_EQ(d.save(), QByteArray("<tmx/>\r\n"));
}

TEST(XmlDom, TreeChangesWithoutTextMerging)
{
    Document d = Document::create();
    ASSERT_TRUE(d.load("<r/>"));
    Node r = d.documentElement();
    Node t1 = r.appendChild(d.createTextNode(QStringLiteral("a")));
    // Plain libxml2 joins neighbouring text nodes when one is added and frees the added one, which
    // would leave t2 pointing at freed memory. Here both stay separate nodes.
    Node t2 = r.appendChild(d.createTextNode(QStringLiteral("\r\n")));
    EXPECT_EQ(r.childCount(), 2);
    Node e = r.insertBefore(d.createElement(QStringLiteral("e")), t2);
    EXPECT_EQ(t1.nextSibling(), e);
    e.setAttribute(QStringLiteral("k"), QStringLiteral("<&\"\r\n>"));
    // In an attribute value CR and LF must be written as character references, since a parser
    // would turn the raw characters into spaces. In text they are written as they are.
    EXPECT_EQ(d.save(), QByteArray("<r>a<e k=\"&lt;&amp;&quot;&#13;&#10;&gt;\"/>\r\n</r>\r\n"));
    // Removed and cloned nodes live with the document.
    Node removed = r.removeChild(t1);
    Node copy = e.cloneNode(true);
    EXPECT_EQ(r.childCount(), 2);
    r.appendChild(removed);
    EXPECT_EQ(r.lastChild(), removed);
    // r is the parent of e, so this would close a loop in the tree.
    EXPECT_THROW(e.appendChild(r), kx::xml::EXmlDomError);
    Document other = Document::create();
    // A node belongs to the document that made it. cloneInto makes a copy owned by the other
    // document, and that copy can be inserted there.
    EXPECT_THROW(other.asNode().appendChild(copy), kx::xml::EXmlDomError);
    Node imported = copy.cloneInto(other, true);
    other.asNode().appendChild(imported);
    EXPECT_EQ(other.save(), QByteArray("<e k=\"&lt;&amp;&quot;&#13;&#10;&gt;\"/>\r\n"));
}

TEST(XmlDom, NodeCreatedInsertedAndRemovedIsFreedOnce)
{
    // Created (outside the tree), inserted, taken out, inserted and taken
    // out again: the document frees it once (the sanitizer build checks).
    Document d = Document::create();
    ASSERT_TRUE(d.load("<r/>"));
    Node r = d.documentElement();
    Node e = r.appendChild(d.createElement(QStringLiteral("e")));
    e.appendChild(d.createTextNode(QStringLiteral("x")));
    r.removeChild(e);
    r.appendChild(e);
    // e ends up outside the tree with its text child, so freeing the tree alone would not reach
    // it.
    r.removeChild(e);
    EXPECT_EQ(r.childCount(), 0);
    EXPECT_EQ(d.save(), QByteArray("<r/>\r\n"));
    // Loading again replaces the whole content; r and e belong to the old tree and are not used
    // from here on.
    ASSERT_TRUE(d.load("<s/>"));
    EXPECT_EQ(d.save(), QByteArray("<s/>\r\n"));
}

TEST(XmlDom, WritesWhatItReadsWithNamespaces)
{
    // The text is already in the writer's own form, with CR LF line ends, double quotes and >
    // escaped, so loading and saving must give the same bytes.
    const QByteArray text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<x:a xmlns:x=\"urn:x\" xml:lang=\"de\" x:b=\"1\"><c>t&amp;&lt;&gt;</c><!--n--><?pi d?></x:a>\r\n";
    Document d = Document::create();
    ASSERT_TRUE(d.load(text));
    EXPECT_EQ(d.save(), text);
    Node a = d.documentElement();
    EXPECT_EQ(a.nodeName(), QStringLiteral("x:a"));
    EXPECT_EQ(a.attribute(QStringLiteral("xml:lang")), QStringLiteral("de"));
    // An existing attribute is found by its prefixed name and changed in place, so it stays ahead
    // of x:b; a new one goes to the end.
    a.setAttribute(QStringLiteral("xml:lang"), QStringLiteral("fr"));
    a.setAttribute(QStringLiteral("x:new"), QStringLiteral("2"));
    EXPECT_TRUE(d.save().contains("xml:lang=\"fr\" x:b=\"1\" x:new=\"2\""));
}

} // namespace
