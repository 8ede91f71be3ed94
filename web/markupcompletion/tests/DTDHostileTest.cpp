// Hostile DTDs: each gets a reported error (or the one raised refusal), ends,
// and reads nothing outside its buffers (the asan build checks that).
#include "markupcompletion/DTDParser.h"

#include "DTDFixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Feeds the DTD reader broken, oversized and exploding input and checks that loading comes to an
// end with the right complaint. Both tests build their texts in memory, load them through loadText
// and look at what LoadedDTD collected. The first looks for one message fragment per case; the
// second also measures how much was expanded and whether the element b is still known afterwards.
// A reader that loops shows up as a test that does not finish.
TEST(DTDHostile, EveryCaseIsReportedAndEnds)
{
    SchemaFolder folder;
    QByteArray binary;
    // The fixed seed gives the same 40000 bytes on each run, so a failure can be repeated.
    QRandomGenerator random(94);
    for (int i = 0; i < 40000; ++i) binary += char(random.bounded(256));
    folder.write(QStringLiteral("binary.ent"), binary);
    QByteArray longLiteral = "<!ENTITY % big \"";
    // 320 lines of 64 bytes make 20480 bytes. The breaks matter: without them the line limit,
    // which has its own case below, could answer first.
    for (int i = 0; i < 20 * 1024 / 64; ++i) longLiteral += QByteArray(63, 'x') + '\n';
    longLiteral += "\">\n<!ELEMENT (%big;) - - EMPTY>\n";
    QByteArray nestedSections;
    for (int i = 0; i < 100; ++i) nestedSections += "<![INCLUDE[\n";

    struct Case {
        const char* what;
        QByteArray text;
        const char* expected; // a reported error containing this, or the raised message
    };
    // Some fragments are chosen for more than the wording. binary.ent: shows that an error carries
    // the included file's name, #128 is the byte 80 hex and #0 the NUL. That NUL is added as a
    // char because a C string would end at it.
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
        {"invalid UTF-8", "<!ELEMENT \xc3\x28 - - EMPTY>\n<!ELEMENT \xff\xfe\x80 - - EMPTY>\n",
         "Invalid character in input stream #128"},
        {"NUL bytes", QByteArray("<!ELEMENT b") + '\0' + " - - EMPTY>\n<!ENTITY % e \"a" + '\0' + "b\">\n",
         "Invalid character in input stream #0"},
        {"<! at the very end", "<!ELEMENT b - - EMPTY>\n<!", "Expected <!ELEMENT, <!ATTLIST, <!ENTITY, -"},
        {"groups nested deeply", "<!ELEMENT b - - " + QByteArray(5000, '(') + ">\n", "Groups nested too deeply"},
        {"sections nested deeply", nestedSections, "Marked sections nested too deeply"},
    };
    for (const Case& c : cases) {
        auto d = loadText(folder, c.text);
        // A case may end in the raised refusal or in reported errors, so both are searched as one
        // text.
        const QString all = d->raised + QLatin1Char('\n') + d->errors.join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(QLatin1String(c.expected))) << c.what << ":\n" << all.left(2000).toStdString();
    }
}

// Entities and included files that name the one before them ten times over:
// each load ends with the refusal reported once, the expansions within the
// budget and what was read bounded by it (the table under a budget of its
// own, the first case under the default one as well).
TEST(DTDHostile, ExpansionBombsEndWithinTheBudget)
{
    SchemaFolder folder;
    // Builds entities 0 to 18. Number 0 is First and each later one names its predecessor ten
    // times with Sep between, so 18 stands for 10^18 copies of First. Each step nests just one
    // deeper, which leaves the total size as the thing to be stopped.
    const auto chain = [](const char* Name, const QByteArray& First, const QByteArray& Sep) {
        QByteArray t = "<!ENTITY % " + QByteArray(Name) + "0 \"" + First + "\">\n";
        for (int i = 1; i < 19; ++i) {
            t += "<!ENTITY % " + QByteArray(Name) + QByteArray::number(i) + " \"";
            for (int k = 0; k < 10; ++k) t += (k ? Sep : QByteArray()) + '%' + Name + QByteArray::number(i - 1) + ';';
            t += "\">\n";
        }
        return t;
    };
    // Included files: level i includes level i - 1 ten times.
    folder.write(QStringLiteral("inc0.ent"), "<!ELEMENT leaf - - EMPTY>\n");
    // The same growth through files: inc18.ent would read inc0.ent 10^18 times. The ten reads at
    // one level follow each other, so none of them is a file including itself.
    for (int i = 1; i < 19; ++i) {
        QByteArray t = "<!ENTITY % l" + QByteArray::number(i - 1) + " PUBLIC \"-//X//L//EN\" \"inc"
                       + QByteArray::number(i - 1) + ".ent\">\n";
        for (int k = 0; k < 10; ++k) t += "%l" + QByteArray::number(i - 1) + ";\n";
        folder.write(QStringLiteral("inc%1.ent").arg(i), t);
    }
    struct Case {
        const char* what;
        QByteArray text;
        // Stated for each case, the default included, because the checks below compare against it;
        // loadDTD would take 0 as the default but leave no number here.
        qint64 budget;
    };
    const qint64 small = 256 * 1024;
    const QByteArray contentBomb = chain("e", "a", "|") + "<!ELEMENT b - - (%e18;)>\n";
    // Each text declares b, which the last checks need. In the case without separators First
    // brings its own bar, so a|a|a| runs on and the final a in the declaration completes the
    // group.
    const QList<Case> cases = {
        {"names in a content model", contentBomb, small},
        {"names in a content model, default budget", contentBomb, TDTDScanner::ExpansionBudget},
        {"names in a content model, no separators", chain("e", "a|", "") + "<!ELEMENT b - - (%e18;a)>\n", small},
        {"declarations", chain("d", "<!ELEMENT x - - EMPTY>", "\n") + "%d18;\n<!ELEMENT b - - EMPTY>\n", small},
        {"attribute lists", chain("t", "a CDATA #IMPLIED", " ") + "<!ELEMENT b - - EMPTY>\n<!ATTLIST b %t18;>\n",
         small},
        {"included files", "<!ENTITY % top PUBLIC \"-//X//T//EN\" \"inc18.ent\">\n%top;\n<!ELEMENT b - - EMPTY>\n",
         small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = loadText(folder, c.text, kmHTML, QStringLiteral("main.dtd"), c.budget);
        EXPECT_EQ(d->raised, QString());
        // One report for the whole load, although many more references are met once the budget is
        // spent.
        EXPECT_EQ(d->errors.filter(QStringLiteral("Parameterized entity too long: the expansions exceed")).size(), 1)
            << d->errors.join('\n').left(2000).toStdString();
        EXPECT_LE(d->parser->Expanded(), c.budget);
        // More than half the budget must be used, 131072 of the small one, or the load stopped for
        // some other reason than its size.
        EXPECT_GT(d->parser->Expanded(), c.budget / 2);
        // Text cut off in mid-declaration may cause a few follow-up errors but not a flood of
        // them.
        EXPECT_LT(d->errors.size(), 100);
        // What the reader kept is bounded by the budget too, and the
        // declaration after the bomb is read.
        ASSERT_NE(d->element("b"), nullptr);
        EXPECT_LE(d->content("b").size(), c.budget);
        EXPECT_LE(d->element("b")->Attributes().size(), c.budget);
    }
}
