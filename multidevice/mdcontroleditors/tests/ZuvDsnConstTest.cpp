// The package's shared texts as the editors format them, and the names of
// the list-view appearance-object kinds.
#include "mdcontroleditors/ZuvDsnConst.h"

#include "rtl/Format.h"

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

using namespace ZuvDsnConst;

// Checks the shared texts by formatting or comparing them against the exact words expected, so a
// changed placeholder, spelling or line break fails here. Tables of cases drive the tests after
// the first, and the last one also covers the two lookups that turn an appearance kind into a
// class name and a name pattern.
TEST(ZuvDsnConst, AnUnnamedTabPrintsItsTextBeforeItsNumber)
{
    // The number is the first argument and the word the second, yet the word is printed first: the
    // text has to pick its arguments by index, and callers must keep this order.
    EXPECT_EQ(Format(SUnnamedTab, {3, "TabItem"}), QStringLiteral("Unnamed TabItem 3"));
}

TEST(ZuvDsnConst, FormattedTextsReadAsTheEditorsShowThem)
{
    struct Case {
        const QString& format;
        std::vector<TVarRec> args;
        QString text;
    };
    const Case cases[] = {
        {SMultiViewMode, {"Drawer"}, QStringLiteral("Mode (Drawer)")},
        {SNewLastItem, {"TabItem"}, QStringLiteral("Add TabItem")},
        {SDeleteItem, {"TabItem2"}, QStringLiteral("Delete TabItem2")},
        {SPrototypeText, {"Item", "Button"}, QStringLiteral("Item Button")},
        {SUnableToFindComponent, {"Form2"}, QStringLiteral("Unable to locate form/component, 'Form2'")},
        {SNoSource, {"ImageList1"}, QStringLiteral("There is no source \"ImageList1\"")},
        {SAvailableScales,
         {"IL", "1, 2", "2", "1"},
         QStringLiteral("The source \"IL\" contains bitmaps with scales: 1, 2\r\nThe bitmap is shown for scale 2\r\n"
                        "The coordinates are given for the scale 1")},
    };
    // On failure the unformatted text is printed, which tells which row of the table failed.
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.args), c.text) << c.format.toStdString();
}

TEST(ZuvDsnConst, PalettePagesAndMenuTextsKeepTheirSpelling)
{
    // Some identifiers differ from their text, as with SMultiViewlDropDown and "Popover", so the
    // table pins the text and not the name.
    const std::pair<const QString&, const char*> texts[] = {
        {SShapes3D, "3D Shapes"},
        {SGridsColumns, "Grids"},
        {SService, "Services"},
        {SMultiViewlDropDown, "Popover"},
        {SMultiViewPanel, "Docked Panel"},
        {SPrevTab, "Previous Tab"},
        {SUnnamed, "<Unnamed>"},
        {SMediaLibraryCategory, "Media Library"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(id, QString::fromUtf8(text));
}

TEST(ZuvDsnConst, EachAppearanceKindHasItsClassAndNamePattern)
{
    const std::tuple<TAppearanceObject, const char*, const char*> kinds[] = {
        {TAppearanceObject::Text, "TTextObjectAppearance", "Text2"},
        {TAppearanceObject::Image, "TImageObjectAppearance", "Image2"},
        {TAppearanceObject::Accessory, "TAccessoryObjectAppearance", "Accessory2"},
        {TAppearanceObject::TextButton, "TTextButtonObjectAppearance", "TextButton2"},
        {TAppearanceObject::GlyphButton, "TGlyphButtonObjectAppearance", "GlyphButton2"},
    };
    for (const auto& [kind, cls, name] : kinds) {
        EXPECT_EQ(AppearanceClassOf(kind), QString::fromUtf8(cls));
        // The pattern takes one number: 2 turns the pattern of the Text kind into "Text2".
        EXPECT_EQ(Format(AppearanceFormatOf(kind), {2}), QString::fromUtf8(name));
    }
}

} // namespace
