// The web colour table: names, values and the conversions both ways.
#include "loom/WebColors.h"

#include <QSet>

#include <gtest/gtest.h>

// Walks the whole colour table and checks that each entry survives the conversions in both
// directions, then tries single texts and values at the edges. Going from a value back to one name
// works only if no two entries share a colour, which the two sets prove by their sizes.
TEST(WebColors, TableHoldsDistinctNamedColours)
{
    QSet<QString> names;
    QSet<TColor> values;
    for (int i = 0; i < WebNamedColorsCount; ++i) {
        const TWebColorEntry& e = WebNamedColor(i);
        EXPECT_TRUE(e.Name.startsWith("clWeb")) << e.Name.toStdString();
        // Lower case makes two names that differ only in case count as one, as the lookup ignores
        // case too.
        names.insert(e.Name.toLower());
        values.insert(e.Value);
        // Every colour's name leads back to it, and its text to its value.
        EXPECT_EQ(WebColorToName(e.Value), e.Name);
        EXPECT_EQ(WebColorStrToColor(e.Name), e.Value);
        EXPECT_EQ(WebColorStrToColor(ColorToWebColorStr(e.Value)), e.Value);
    }
    EXPECT_EQ(names.size(), WebNamedColorsCount);
    EXPECT_EQ(values.size(), WebNamedColorsCount) << "no two names share a colour";
}

TEST(WebColors, Conversions)
{
    const struct {
        const char* text;
        TColor color;
    } cases[] = {
        {"#FF0000", RGBColor(255, 0, 0)},
        {"00ff80", RGBColor(0, 255, 128)},
        {"clWebRed", RGBColor(255, 0, 0)},
        {"aliceblue", RGBColor(240, 248, 255)},
        {" Navy ", RGBColor(0, 0, 128)},
        {"CLWEBTEAL", RGBColor(0, 128, 128)},
        {"cyan", clBlack},
        {"#12345", clBlack},
        {"", clBlack},
    };
    // Case, outer spaces, "#" and the "clWeb" prefix do not matter. "00ff80" gives 0, 255, 128
    // because hex 80 is 128; five digits, an unknown name and an empty text all give clBlack.
    for (const auto& c : cases) EXPECT_EQ(WebColorStrToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    // Each part takes two digits: 1 becomes "01" and 171 becomes "AB".
    EXPECT_EQ(ColorToWebColorStr(RGBColor(1, 171, 255)), QStringLiteral("#01ABFF"));
    EXPECT_EQ(WebColorToName(RGBColor(1, 2, 3)), QString());
    EXPECT_EQ(WebColorToName(RGBColor(0, 255, 255)), QStringLiteral("clWebAqua"));
    EXPECT_EQ(WebNamedColor(0).Name, QStringLiteral("clWebAliceBlue"));
    EXPECT_EQ(WebNamedColor(WebNamedColorsCount - 1).Name, QStringLiteral("clWebYellowGreen"));
}
