// Hostile DTDs: each gets a reported error (or the one raised refusal), ends,
// and reads nothing outside its buffers (the asan build checks that).
#include "markupcompletion/DTDParser.h"

#include "DTDFixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Feeds malformed or oversized DTD texts to the loader one by one and checks that each produces
// its expected message. The larger inputs are built first, then a table pairs each text with a
// fragment of the message, and one loop loads and checks them all. The cases share one schema
// folder, so a file written there before the loop can be included by any of them.
TEST(DTDHostile, EveryCaseIsReportedAndEnds)
{
    SchemaFolder folder;
    QByteArray binary;
    // The fixed seed gives the same 40000 bytes on every run, so a failure can be repeated.
    QRandomGenerator random(94);
    for (int i = 0; i < 40000; ++i) binary += char(random.bounded(256));
    // Must be in the folder before the loop runs, because the "binary include" case refers to it
    // by name.
    folder.write(QStringLiteral("binary.ent"), binary);
    QByteArray longLiteral = "<!ENTITY % big \"";
    // 20 * 1024 / 64 is 320 rounds of 64 bytes, 20480 in all. The line breaks keep each line
    // short, so the length of the literal is tested and not the limit on a line.
    for (int i = 0; i < 20 * 1024 / 64; ++i) longLiteral += QByteArray(63, 'x') + '\n';
    longLiteral += "\">\n<!ELEMENT (%big;) - - EMPTY>\n";
    QByteArray nestedSections;
    // The 100 sections are opened and none is closed; the nesting limit has to be reported before
    // the missing ends matter.
    for (int i = 0; i < 100; ++i) nestedSections += "<![INCLUDE[\n";

    struct Case {
        const char* what;
        QByteArray text;
        const char* expected; // a reported error containing this, or the raised message
    };
    const QList<Case> cases = {
        {"unterminated literal", "<!ENTITY % a \"never closed\n<!ELEMENT b - - EMPTY>\n", "Expected > but found"},
        {"unterminated comment", "<!ELEMENT b - - EMPTY>\n<!-- never closed\n", "Unterminated comment"},
        {"unterminated inline comment", "<!ELEMENT b - - EMPTY -- never closed>\n", "Unterminated comment"},
        {"unterminated editor block", "<!--ATTRIBUTEEDITORS a.b=uri...\n", "Unterminated comment"},
        {"unterminated marked section", "<![ INCLUDE [\n<!ELEMENT b - - EMPTY>\n", "Expected ]]> but found"},
        {"unterminated ignored section", "<![ IGNORE [\n<!ELEMENT b - - EMPTY>\n", "Expected ]]> but found"},
        {"stray ]]>", "]]>\n<!ELEMENT b - - EMPTY>\n", "Expected <!ELEMENT, <!ATTLIST, <!ENTITY but found ]]>"},
        {"16 KB line without a break", QByteArray(16 * 1024 + 10, 'a'), "Line too long"},
        {"20 KB entity literal", longLiteral, "Parameterized entity too long"},
        {"missing include", "<!ENTITY % m PUBLIC \"-//X//M//EN\" \"missing.ent\">\n%m;\n", "Invalid file"},
        {"a folder as include", "<!ENTITY % m PUBLIC \"-//X//M//EN\" \"dir/\">\n%m;\n", "Invalid file"},
        {"binary file", binary, "Invalid character in input stream"},
        {"binary include", "<!ENTITY % m PUBLIC \"-//X//M//EN\" \"binary.ent\">\n%m;\n", "binary.ent:"},
        {"invalid UTF-8", "<!ELEMENT \xc3\x28 - - EMPTY>\n<!ELEMENT \xff\xfe\x80 - - EMPTY>\n", "Invalid character in input stream #128"},
        {"NUL bytes", QByteArray("<!ELEMENT b") + '\0' + " - - EMPTY>\n<!ENTITY % e \"a" + '\0' + "b\">\n",
         "Invalid character in input stream #0"},
        {"<! at the very end", "<!ELEMENT b - - EMPTY>\n<!", "Expected <!ELEMENT, <!ATTLIST, <!ENTITY, -"},
        {"groups nested deeply", "<!ELEMENT b - - " + QByteArray(5000, '(') + ">\n", "Groups nested too deeply"},
        {"sections nested deeply", nestedSections, "Marked sections nested too deeply"},
    };
    for (const Case& c : cases) {
        auto d = loadText(folder, c.text);
        // A refusal may be raised or reported, so both are joined and a case need not say which
        // way its message comes.
        const QString all = d->raised + QLatin1Char('\n') + d->errors.join(QLatin1Char('\n'));
        // Only a fragment has to match, so further errors do not fail a case. The printed text is
        // cut to 2000 characters.
        EXPECT_TRUE(all.contains(QLatin1String(c.expected))) << c.what << ":\n" << all.left(2000).toStdString();
    }
}
