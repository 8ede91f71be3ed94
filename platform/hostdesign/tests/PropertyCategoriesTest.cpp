// The localizable property category: the built-in names, entries limited to
// a class and its descendants in the class registry, and entries that
// design packages add and take away.
#include "hostdesign/PropertyCategories.h"

#include "hostdesign/DesignRegistry.h"

#include "loom/Controls.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyCategoriesTest, TheLocalizableCategoryHoldsTextsFontsAndBounds)
{
    // The class registry has to know the standard controls, since entries limited to a class are
    // matched through it.
    RegisterStandardControls();
    struct Case {
        const char* cls;
        const char* prop;
        bool in;
    };
    // The lower-case "text" still matches, so case is ignored. "Name" counts for TFont but not for
    // TButton, so that entry is tied to a class. Caption counts even for a class the registry does
    // not know, because its entry names no class.
    const Case cases[] = {
        {"TButton", "Caption", true}, {"TEdit", "text", true},           {"TForm", "ClientWidth", true},
        {"TLabel", "Hint", true},     {"TMemo", "Lines", true},          {"TButton", "TabOrder", false},
        {"TButton", "Name", false},   {"TFont", "Name", true},           {"TFont", "Style", true},
        {"TButton", "Color", false},  {"TNoSuchClass", "Caption", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            IsPropertyInCategory(sLocalizableCategoryName, QString::fromLatin1(c.cls), QString::fromLatin1(c.prop)),
            c.in)
            << c.cls << "." << c.prop;
    // An entry counts for its own category only: the Caption that is localizable for TButton is
    // not found under another category name.
    EXPECT_FALSE(IsPropertyInCategory(QStringLiteral("Visual"), QStringLiteral("TButton"), QStringLiteral("Caption")));
}

TEST(PropertyCategoriesTest, AnEntryForAClassCountsForItsDescendantsUntilItIsRemoved)
{
    RegisterStandardControls();
    // TForm descends from the registry's form class.
    const int cookie =
        RegisterPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TCustomForm"), QStringLiteral("Position"));
    // The entry names TCustomForm but the question names TForm: the match goes through the
    // ancestors of the class asked about. TButton has no TCustomForm above it and stays out.
    EXPECT_TRUE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TForm"), QStringLiteral("Position")));
    EXPECT_FALSE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TButton"), QStringLiteral("Position")));
    // The cookie is what identifies the entry for removal. Without this call the entry would stay
    // for the tests that follow in the same process.
    UnregisterPropertyInCategory(cookie);
    EXPECT_FALSE(IsPropertyInCategory(sLocalizableCategoryName, QStringLiteral("TForm"), QStringLiteral("Position")));
}

} // namespace

namespace {

TEST(PropertyCategoriesTest, WildcardsAndTypeEntriesFileThePropertiesTheyNameUntilTheHandleGoes)
{
    RegisterStandardControls();
    {
        // A star stands for any run of characters, an empty one included. "On*Drop" takes
        // OnDragDrop with "Drag" in the star and OnDrop with nothing in it; OnDropped fails on the
        // "ped" left over. "Drag*" is tied to the start of the name, so AutoDrag fails.
        kx::RegistrationHandle names = kx::addPropertiesInCategory(sDragNDropCategoryName, {"Drag*", "On*Drop"});
        // This form limits the filters to a class and its descendants, so HelpFile counts for
        // TForm and not for TButton.
        kx::RegistrationHandle forForms =
            kx::addPropertiesInCategory(sLocalizableCategoryName, QStringLiteral("TCustomForm"), {"HelpFile"});
        // A type entry goes by the property's type and not by its name, so it can match only when
        // the caller passes the type.
        kx::RegistrationHandle type = kx::addPropertyTypeInCategory(sLinkageCategoryName, QStringLiteral("TComponent"));
        struct Case {
            const QString& category;
            const char* cls;
            const char* prop;
            const char* type;
            bool in;
        };
        const Case cases[] = {
            {sDragNDropCategoryName, "TButton", "DragMode", "", true},
            {sDragNDropCategoryName, "TButton", "dragcursor", "", true}, // ignoring case
            {sDragNDropCategoryName, "TButton", "OnDragDrop", "", true}, // "On" anything "Drop"
            {sDragNDropCategoryName, "TButton", "OnDrop", "", true},
            {sDragNDropCategoryName, "TButton", "OnDropped", "", false}, // the whole name must match
            {sDragNDropCategoryName, "TButton", "AutoDrag", "", false},
            {sLocalizableCategoryName, "TForm", "HelpFile", "", true}, // a descendant of the class
            {sLocalizableCategoryName, "TButton", "HelpFile", "", false},
            {sLinkageCategoryName, "TButton", "PopupMenu", "TComponent", true},
            {sLinkageCategoryName, "TButton", "PopupMenu", "", false}, // no type asked
            {sLinkageCategoryName, "TButton", "Caption", "string", false},
        };
        // The message streams the class and property, since all rows share this one expectation
        // and a failure would not say otherwise which row it was.
        for (const Case& c : cases)
            EXPECT_EQ(IsPropertyInCategory(c.category, QString::fromLatin1(c.cls), QString::fromLatin1(c.prop),
                                           QString::fromLatin1(c.type)),
                      c.in)
                << c.cls << "." << c.prop;
        // Each filter gets a record of its own, so the first call, with two filters, gives two.
        // The records follow the order of adding, and the name shows the kind of entry: filter
        // alone, class and filter, or type. The exact comparison also shows that the built-in
        // entries are not recorded here.
        QStringList recorded;
        for (const kx::Registration& r : kx::registrations())
            if (r.kind == QStringLiteral("property category")) recorded << r.name;
        EXPECT_EQ(recorded, (QStringList{"Drag, Drop and Docking: Drag*", "Drag, Drop and Docking: On*Drop",
                                         "Localizable: TCustomForm.HelpFile", "Linkage: type TComponent"}));
    }
    // The three handles went out of scope with the block above, and their entries went with them.
    // No call removes them by hand, so a caller must hold a handle for as long as its entries
    // should count.
    EXPECT_FALSE(IsPropertyInCategory(sDragNDropCategoryName, QStringLiteral("TButton"), QStringLiteral("DragMode")));
    EXPECT_FALSE(IsPropertyInCategory(sLinkageCategoryName, QStringLiteral("TButton"), QStringLiteral("PopupMenu"),
                                      QStringLiteral("TComponent")));
    // The records are dropped together with the entries, so none of this kind may be left.
    for (const kx::Registration& r : kx::registrations()) EXPECT_NE(r.kind, QStringLiteral("property category"));
}

TEST(PropertyCategoriesTest, AnEmptyCategoryOrFilterIsRefusedBeforeAnythingIsAdded)
{
    EXPECT_THROW((void)kx::addPropertiesInCategory(QString(), {"Left"}), EDesignRegistrationError);
    // "Left" is valid and comes before the empty filter. The last check finds it absent, so the
    // list is checked as a whole before the first entry goes in. That matters because a call that
    // throws returns no handle with which to take back a half-added list.
    EXPECT_THROW((void)kx::addPropertiesInCategory(sVisualCategoryName, {"Left", ""}), EDesignRegistrationError);
    EXPECT_THROW((void)kx::addPropertyTypeInCategory(sVisualCategoryName, QString()), EDesignRegistrationError);
    EXPECT_FALSE(IsPropertyInCategory(sVisualCategoryName, QStringLiteral("TButton"), QStringLiteral("Left")));
}

} // namespace
