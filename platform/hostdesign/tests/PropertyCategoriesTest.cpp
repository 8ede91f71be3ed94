// The localizable property category: the built-in names, entries limited to
// a class and its descendants in the class registry, and entries that
// design packages add and take away.
#include "hostdesign/PropertyCategories.h"

#include "loom/Controls.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyCategoriesTest, TheLocalizableCategoryHoldsTextsFontsAndBounds)
{
    RegisterStandardControls();
    struct Case {
        const char* cls;
        const char* prop;
        bool in;
    };
    const Case cases[] = {
        {"TButton", "Caption", true}, {"TEdit", "text", true},     {"TForm", "ClientWidth", true},
        {"TLabel", "Hint", true},     {"TMemo", "Lines", true},    {"TButton", "TabOrder", false},
        {"TButton", "Name", false},   {"TFont", "Name", true},     {"TFont", "Style", true},
        {"TButton", "Color", false},  {"TNoSuchClass", "Caption", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPropertyInCategory(sLocalizableCategoryName, QString::fromLatin1(c.cls),
                                       QString::fromLatin1(c.prop)),
                  c.in)
            << c.cls << "." << c.prop;
    EXPECT_FALSE(IsPropertyInCategory(QStringLiteral("Visual"), QStringLiteral("TButton"), QStringLiteral("Caption")));
}

TEST(PropertyCategoriesTest, AnEntryForAClassCountsForItsDescendantsUntilItIsRemoved)
{
    RegisterStandardControls();
    // TForm descends from the registry's form class.
    const int cookie =
        RegisterPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TCustomForm"), QStringLiteral("Position"));
    EXPECT_TRUE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TForm"), QStringLiteral("Position")));
    EXPECT_FALSE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TButton"), QStringLiteral("Position")));
    UnregisterPropertyInCategory(cookie);
    EXPECT_FALSE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TForm"), QStringLiteral("Position")));
}

} // namespace
