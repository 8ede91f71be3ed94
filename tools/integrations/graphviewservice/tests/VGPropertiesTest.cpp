// The property names, link directions and enumeration texts between the
// drawing control and the graph models.
#include "graphviewservice/VGProperties.h"

#include <gtest/gtest.h>

// "Coords" and the bare "C" both give "Coordinates", while "name" and " Name" give "Unknown": the
// match is case-sensitive and nothing is trimmed.
TEST(VGProperties, NamesMapByTheirFirstCharacter)
{
    const struct {
        const char* control;
        const char* model;
    } cases[] = {
        {"Name", "Name"},
        {"N", "Name"},
        {"DisplayName", "DisplayName"},
        {"Kind", "Kind"},
        {"LinkDir", "LinkDir"},
        {"Coords", "Coordinates"},
        {"Coordinates", "Coordinates"},
        {"C", "Coordinates"},
        {"Metadata", "Metadata"},
        {"name", "Unknown"},
        {"coords", "Unknown"},
        {"", "Unknown"},
        {"Xyz", "Unknown"},
        {" Name", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(LBPropertyName(c.control), c.model) << c.control;
}

// The two functions go together. DestToSource is passed on as SourceToDest, and LBSwapsLinkEnds
// answers true for that same text, so the arrow keeps its meaning once the ends are exchanged.
TEST(VGProperties, LinkDirectionsAsTheControlSeesThem)
{
    EXPECT_EQ(LBPropertyValue("LinkDir", "DestToSource"), "SourceToDest");
    EXPECT_EQ(LBPropertyValue("LinkDir", "SourceToDest"), "SourceToDest");
    EXPECT_EQ(LBPropertyValue("LinkDir", "Bidirectional"), "Bidirectional");
    EXPECT_EQ(LBPropertyValue("Name", "DestToSource"), "DestToSource") << "only the direction is turned";
    EXPECT_TRUE(LBSwapsLinkEnds("DestToSource"));
    EXPECT_FALSE(LBSwapsLinkEnds("SourceToDest"));
    EXPECT_FALSE(LBSwapsLinkEnds("desttosource"));
}

TEST(VGProperties, EnumerationTexts)
{
    const char* dirs[] = {"", "DestToSource", "SourceToDest", "Bidirectional", ""};
    const char* kinds[] = {"", "Node", "Subnode", "Link", ""};
    // Values 1 to 3 have texts; 0 and 4 test the borders on either side, and both must give an
    // empty text.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(VGDirToLBDir(i), dirs[i]) << i;
        EXPECT_EQ(VGElementKindToLBPropertyValue(i), kinds[i]) << i;
    }
    EXPECT_EQ(VGDirToLBDir(-1), "");
}
