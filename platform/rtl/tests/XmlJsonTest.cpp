/*
 * Checks the XML and JSON helpers in kx: parsing with readable errors, looking up and adding child
 * elements, and saving and loading files. Parsing fills a document passed by pointer and returns
 * whether it worked; the error text is an optional further argument. Files named by entities or by
 * a DTD must not get into a parsed document, which is tested with marker text in a temporary
 * directory. The save test builds a document, writes it and reads it back, comparing values and
 * not bytes.
 */
#include "rtl/Json.h"
#include "rtl/Xml.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Has to return void because ASSERT_TRUE leaves through a plain return; a failed open is recorded,
// but the calling test goes on. The file is closed when f goes out of scope, so the bytes are
// written before the parser could look at them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(Xml, ExternalEntitiesAndExternalDtdAreNeverLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    writeFile(secret, "TOPSECRET");
    const QString dtd = dir.filePath(QStringLiteral("evil.dtd"));
    // The entity's text also contains TOPSECRET, so one search finds a leak from either file.
    writeFile(dtd, "<!ENTITY leak \"TOPSECRET-FROM-DTD\">\n<!ENTITY % p SYSTEM \"file://" + secret.toUtf8() + "\">");
    const QByteArray url = "file://" + secret.toUtf8();

    // The file is reached by URL, by plain path, through an external DTD and through a parameter
    // entity.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]>\n<r>&x;</r>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret.toUtf8() + "\">]>\n<r a=\"v\">&x;</r>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"file://" + dtd.toUtf8() + "\">\n<r>&leak;</r>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY % e SYSTEM \"" + url + "\"> %e;]>\n<r>x</r>",
    };
    for (const QByteArray& xml : documents) {
        SCOPED_TRACE(xml.toStdString());
        QDomDocument doc;
        QString error;
        const bool parsed = kx::xmlParse(xml, &doc, &error);
        // Either refused, or parsed with the reference left unexpanded.
        if (parsed) {
            // The written form would also show the text in an attribute or the doctype, while
            // text() covers the element content.
            EXPECT_FALSE(doc.toString().contains(QStringLiteral("TOPSECRET")));
            EXPECT_FALSE(doc.documentElement().text().contains(QStringLiteral("TOPSECRET")));
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(Xml, InternalEntitiesStillWork)
{
    QDomDocument doc;
    ASSERT_TRUE(kx::xmlParse("<!DOCTYPE r [<!ENTITY who \"world\">]><r>hello &who; &amp; &#65;</r>", &doc));
    // Three kinds of reference become plain text: the declared entity, the predefined &amp; and
    // the character number 65, which is A.
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("hello world & A"));
}

TEST(Xml, MalformedDocumentReportsWhere)
{
    QDomDocument doc;
    QString error;
    EXPECT_FALSE(kx::xmlParse("<r>\n<a></b>\n</r>", &doc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line 2"))) << error.toStdString();
}

TEST(Xml, DomHelpersAndAtomicSave)
{
    QDomDocument doc;
    ASSERT_TRUE(kx::xmlParse(
        "<Project xmlns=\"urn:p\" xmlns:q=\"urn:q\"><Name>demo</Name><q:Item id=\"7\"/><Empty/></Project>", &doc));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(kx::childText(root, QStringLiteral("Name")), QStringLiteral("demo"));
    EXPECT_EQ(kx::childText(root, QStringLiteral("Missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // The default stands in only for a missing element; one that is present but empty gives an
    // empty string.
    EXPECT_EQ(kx::childText(root, QStringLiteral("Empty"), QStringLiteral("dflt")), QString());
    // A child can be found by its local name as well as by its prefixed name, as the check with
    // q:Item below shows.
    const QDomElement item = kx::childElement(root, QStringLiteral("Item"));
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item.attribute(QStringLiteral("id"), QStringLiteral("0")), QStringLiteral("7"));
    EXPECT_EQ(item.attribute(QStringLiteral("missing"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_FALSE(kx::childElement(root, QStringLiteral("q:Item")).isNull());
    EXPECT_TRUE(kx::childElement(root, QStringLiteral("Nothing")).isNull());

    QDomDocument out;
    // Appended first, because an XML declaration must come before everything else in the file.
    out.appendChild(
        out.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    // The parent may be the document itself, which makes the new element the root; the element
    // returned is then the parent for the next ones.
    QDomElement top = kx::addChildWithText(out, QStringLiteral("Settings"), QString());
    // The ampersand and angle brackets need escaping on the way out and must come back as the same
    // characters.
    kx::addChildWithText(top, QStringLiteral("Path"), QStringLiteral("C:\\a & <b>"));
    kx::addChildWithText(top, QStringLiteral("Blank"), QString());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    QString error;
    ASSERT_TRUE(kx::xmlSaveToFile(out, path, 2, &error)) << error.toStdString();
    QDomDocument back;
    ASSERT_TRUE(kx::xmlLoadFromFile(path, &back, &error)) << error.toStdString();
    EXPECT_EQ(kx::childText(back.documentElement(), QStringLiteral("Path")), QStringLiteral("C:\\a & <b>"));
    // An element with empty text is still written, so it can be told apart from a missing one.
    EXPECT_FALSE(kx::childElement(back.documentElement(), QStringLiteral("Blank")).isNull());
    // Saving does not create missing directories; it fails and returns false.
    EXPECT_FALSE(kx::xmlSaveToFile(out, dir.filePath(QStringLiteral("no/dir/x.xml")), 2, &error));
    EXPECT_FALSE(kx::xmlLoadFromFile(dir.filePath(QStringLiteral("missing.xml")), &back, &error));
}

TEST(Json, ParseWithReadableError)
{
    QJsonDocument doc;
    ASSERT_TRUE(kx::jsonParse("{\"a\": 1}", &doc));
    EXPECT_EQ(doc.object().value(QStringLiteral("a")).toInt(), 1);
    QString error;
    EXPECT_FALSE(kx::jsonParse("{\n  \"a\": 1,\n  oops\n}", &doc, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
}

} // namespace
