// The light element tree's scanner against QXmlStreamReader: every document
// read both ways gives the same tree or the same error, the scanner reads
// the ordinary documents and leaves to the reader what it is not sure of.
#include "rtl/XmlTree.h"
#include "rtl/XmlTreeCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace check = kx::xtree::check;
using kx::xtree::Tree;

namespace {

struct Reading {
    std::unique_ptr<Tree> tree;
    QString error;
    bool tooDeep = false;
    bool scanned = false;
};

Reading readBy(const QByteArray& text, bool namespaces, bool readerOnly, int maxDepth = 256)
{
    Reading r;
    r.tooDeep = true;
    r.tree = check::parse(text, maxDepth, &r.error, &r.tooDeep, namespaces, readerOnly, &r.scanned);
    return r;
}

// Reads `text` both ways and compares; answers whether the scanner read it.
bool sameBothWays(const QByteArray& text, bool namespaces, int maxDepth = 256)
{
    const Reading usual = readBy(text, namespaces, false, maxDepth);
    const Reading reader = readBy(text, namespaces, true, maxDepth);
    EXPECT_FALSE(reader.scanned);
    EXPECT_EQ(bool(usual.tree), bool(reader.tree)) << reader.error.toStdString();
    EXPECT_EQ(usual.tooDeep, reader.tooDeep);
    if (usual.tree && reader.tree) {
        EXPECT_EQ(check::describe(*usual.tree).join(QLatin1Char('\n')).toStdString(),
                  check::describe(*reader.tree).join(QLatin1Char('\n')).toStdString());
    } else {
        EXPECT_FALSE(usual.scanned);
        EXPECT_EQ(usual.error.toStdString(), reader.error.toStdString());
    }
    return usual.scanned;
}

struct Case {
    const char* text;
    bool scannedWithNamespaces;
    bool scannedWithout;
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sameBothWays(c.text, true), c.scannedWithNamespaces) << "with namespace processing";
        EXPECT_EQ(sameBothWays(c.text, false), c.scannedWithout) << "without namespace processing";
    }
}

TEST(XmlTreeScan, ReadsOrdinaryDocumentsAsTheReaderDoes)
{
    runCases({
        {"<a/>", true, true},
        {"<?xml version='1.0' encoding='UTF-8'?>\n<a>\n  <b x=\"1\" y='2'>t</b>\n</a>\n", true, true},
        {"<?xml version=\"1.0\"?><a/>", true, true},
        {"<?xml  version = '1.0'  encoding=\"utf-8\" standalone='yes' ?>\n<a/>", true, true},
        // comments and instructions split text and stand around the element
        {"<!-- before --><?pi data?>\n<a>x<!--c-->y<?p q?>z<?r?></a>\n<!-- after --><?after x?>\n", true, true},
        // references in values and text; a piece holding one is never dropped
        {"<a v='&lt;&amp;&#65;&quot;&#x263A;&apos;&gt;'>&#x263A;&gt;<b>&apos;</b> &#32; <c/>&#10;x&#13;</a>", true,
         true},
        {"<a b='&#9;&#10;&#x1F600;' c=\"it's\" d='say \"x\"'/>", true, true},
        // columns count UTF-16 units: two-, three- and four-byte characters
        {"<a>\xc3\xa9<b/>\xf0\x9f\x98\x80<c x='\xe2\x82\xac'/>\n\xe2\x82\xac<d/><!--\xf0\x9f\x98\x80--><e/></a>", true,
         true},
        // the edges of what XML allows: U+FDD0, U+FFFD, U+10FFFF, U+E000
        {"<a x='\xef\xb7\x90\xef\xbf\xbd'>\xf4\x8f\xbf\xbf\xee\x80\x80&#xFFFD;&#x10FFFF;&#xE000;&#0000065;</a>", true,
         true},
        // CDATA pieces are kept even when empty or white space
        {"<a>  <![CDATA[]]> <![CDATA[ x<y&z ]]>z </a>", true, true},
        // white space only is dropped, also when written by a reference or
        // beyond ASCII; white space inside tags
        {"<a><b>&#10;</b><c>&#160;<i/>\xc2\xa0\xe3\x80\x80</c></a>", true, true},
        {"<a>\t\n</a>", true, true},
        {"<a  x = \"1\"\n\ty='2'\n/>", true, true},
        {"<a><b></b ><c\n/>\n<d\n>\n\n  <e>\xc3\xa9\n</e></d></a>", true, true},
        {"<a>x]y]]z] ]</a>", true, true},
        // namespaces: the default one, prefixes, "xml", undeclaring
        {"<a xmlns='urn:x' xmlns:p='urn:p' p:q='1' r='2'><p:b/><c xmlns='urn:y' s=''/><d xmlns=''><e/></d></a>", true,
         true},
        {"<a xml:lang='en' xmlns:p='urn:p'><p:b p:x='1' x='2'><p:c xmlns:p='urn:q' p:x='3'/></p:b><p:d/></a>", true,
         true},
        {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>"
         "<xs:element name='e' type='xs:string'/><xs:element name='f' type='xs:string'/></xs:schema>",
         true, true},
        // "xmlns" as a plain name of an element, or the local part of a name
        {"<xmlns><a:xmlns xmlns:a='urn:a' a:xmlns='1' xmlnsx='2'/></xmlns>", true, true},
        // without namespace processing a prefix needs no declaration
        {"<p:a xmlns:p='urn:p' q:x='1'/>", false, true},
        {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", false, true},
    });
}

TEST(XmlTreeScan, LeavesToTheReaderWhatItIsNotSureOf)
{
    runCases({
        {"\xEF\xBB\xBF<a/>", false, false},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>", false, false},
        {"<?xml version='1.0' encoding='utf8'?><a/>", false, false},
        {"<?xml version='1.1'?><a/>", false, false},
        {"<!DOCTYPE a><a/>", false, false},
        {"<!DOCTYPE a [<!ENTITY e 'E'>]><a>&e;</a>", false, false},
        {"<a>&e;</a>", false, false},
        {"<\xc3\xa9/>", false, false},
        {"<a>\xff</a>", false, false},
        {"<a>\xc3</a>", false, false},
        {"<a>\xed\xa0\x80</a>", false, false},
        {"<a>\x01</a>", false, false},
        {"<a>\xef\xbf\xbe</a>", false, false},
        {"<a>&#1;</a>", false, false},
        {"<a>&#X41;</a>", false, false},
        {"<a>\r\n</a>", false, false},
        {"<a x='1\t2'/>", false, false},
        {"<a x='1\n2'/>", false, false},
        {"<a x='<'/>", false, false},
        {"<a x='1' x='2'/>", false, false},
        {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", false, true},
        {"<a xmlns:p='u' xmlns:p='v'/>", false, false},
        {"<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", false, true},
        {"<a xmlns:p=''/>", false, true},
        {"<xml:a/>", false, true},
        {"<p:a/>", false, true},
        {"<a:b:c/>", false, false},
        {"<a>x]]>y</a>", false, false},
        {"<a><!-- a -- b --></a>", false, false},
        {"<a><!-- a ---></a>", false, false},
        {" <?xml version='1.0'?><a/>", false, false},
        {"<a><?xml x?></a>", false, false},
        {"<a><?XmL x?></a>", false, false},
        {"<a/><b/>", false, false},
        {"<a/>x", false, false},
        {"<a/>&amp;", false, false},
        {"", false, false},
        {"<a>", false, false},
        {"<a><b></a>", false, false},
        {"<a><!DOCTYPE a></a>", false, false},
        {"<a>x<!DOCTYPE a [<!ENTITY e 'E'>]>y</a>", false, false},
        {"<a x='1'y='2'/>", false, false},
    });
}

TEST(XmlTreeScan, LeavesNestingBeyondTheLimitToTheReader)
{
    const QByteArray deep = QByteArray("<a>").repeated(11) + QByteArray("</a>").repeated(11);
    for (const bool namespaces : {true, false}) {
        EXPECT_FALSE(sameBothWays(deep, namespaces, 10));
        EXPECT_TRUE(readBy(deep, namespaces, false, 10).tooDeep);
        EXPECT_TRUE(sameBothWays(deep, namespaces, 11));
    }
}

// The documents the web-service import benchmark reads: the generated WSDL
// with its schemas, and DocBook's schema wrapped in a WSDL.
TEST(XmlTreeScan, ReadsTheBenchmarkDocuments)
{
    const QString script = QStringLiteral(KX_RTL_TEST_DIR "/../../../bench/wsdlimport/genwsdl.py");
    const QDir docbook(QStringLiteral("/usr/share/xml/docbook/schema/xsd/5.0"));
    // The install script puts DocBook's schema there (docbook5-xml).
    ASSERT_TRUE(docbook.exists(QStringLiteral("docbook.xsd"))) << "DocBook's schema (docbook5-xml) is missing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess generate;
    generate.start(QStringLiteral("python3"), {script, folder.path()});
    ASSERT_TRUE(generate.waitForFinished(120000));
    ASSERT_EQ(generate.exitCode(), 0) << generate.readAllStandardError().toStdString();
    QStringList files;
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) files.append(folder.filePath(name));
    for (const QString& name : docbook.entryList({QStringLiteral("*.xsd")}, QDir::Files))
        files.append(docbook.filePath(name));
    ASSERT_GE(files.size(), 14);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(sameBothWays(text, true));
    }
}

} // namespace
