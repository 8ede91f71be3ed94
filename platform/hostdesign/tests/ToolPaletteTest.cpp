// The tool palette: nested groups, items, notifiers and the update bracket,
// named states and the active context, and items credited to packages.
#include "hostdesign/ToolPalette.h"

#include "hostcore/Registrations.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <memory>

namespace {

// Writes down what the palette tells its notifiers, in order of arrival. Adds and removals are
// logged as group/item identifiers, so a test can compare whole sequences; the save events are
// ignored.
class TPaletteLog : public TInterfacedObject, public IOTAPaletteNotifier {
public:
    KX_INTERFACES(IOTAPaletteNotifier)
    QStringList events;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override { events << "Destroyed"; }
    void Modified() override { events << "Modified"; }
    void ItemAdded(const IPtr<IOTAPaletteGroup>& g, const IPtr<IOTABasePaletteItem>& i) override
    {
        events << "Added " + g->GetIDString() + "/" + i->GetIDString();
    }
    void ItemRemoved(const IPtr<IOTAPaletteGroup>& g, const IPtr<IOTABasePaletteItem>& i) override
    {
        events << "Removed " + g->GetIDString() + "/" + i->GetIDString();
    }
};

class ToolPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = IPtr<TPaletteLog>(new TPaletteLog);
        // The index is the handle for taking the notifier off again in TearDown.
        index = palette->AddNotifier(log);
    }
    void TearDown() override
    {
        // The notifier goes first, so the cleanup is not logged. Groups and states must be cleared
        // because the palette service is shared by all the tests.
        palette->RemoveNotifier(index);
        palette->GetBaseGroup()->Clear();
        for (const QString& s : palette->GetPaletteStates()) palette->RemovePaletteState(s);
    }
    IPtr<IOTAPaletteServices> palette = kx::PaletteServices();
    IPtr<TPaletteLog> log;
    int index = -1;
};

TEST_F(ToolPalette, GroupsNestAndItemsAreFoundByIdentifierAndName)
{
    IPtr<IOTAPaletteGroup> base = palette->GetBaseGroup();
    IPtr<IOTAPaletteGroup> html = base->AddGroup("HTML Elements", "HtmlGroup");
    IPtr<IOTAPaletteGroup> forms = html->AddGroup("Forms", "FormsGroup");
    // A known identifier returns the existing group and sends no event, as the log below shows
    // with its single entry for HtmlGroup.
    EXPECT_EQ(base->AddGroup("Other name", "HtmlGroup"), html); // the identifier names the group
    // The answer is the position in the group: FormsGroup already holds 0, since groups and items
    // share one list. That is also why GetCount gives 2.
    EXPECT_EQ(html->AddItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem("Label1", "Label", "A label"))), 1);
    forms->AddItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem("Button1", "Button")));
    EXPECT_EQ(html->GetCount(), 2);
    // The name is matched without regard to case, and the search reaches groups inside other
    // groups.
    EXPECT_EQ(base->FindItemGroup("forms"), forms);
    EXPECT_EQ(base->FindItemGroupByIDString("FormsGroup"), forms);
    // The flag decides whether nested groups are searched; Button1 lies two levels below the base.
    EXPECT_FALSE(base->FindItem("Button1", false));
    ASSERT_TRUE(base->FindItem("Button1", true));
    EXPECT_EQ(base->FindItem("Label1", true)->GetHintText(), QStringLiteral("A label"));
    EXPECT_EQ(log->events,
              (QStringList{"Added BaseGroup/HtmlGroup", "Modified", "Added HtmlGroup/FormsGroup", "Modified",
                           "Added HtmlGroup/Label1", "Modified", "Added FormsGroup/Button1", "Modified"}));
    log->events.clear();
    // The contents leave before their group, with events for each step. Label1, at position 1,
    // goes before FormsGroup, at position 0, and Button1 goes before the group that holds it.
    EXPECT_TRUE(base->RemoveItem("HtmlGroup")); // the group goes with what it holds
    EXPECT_FALSE(base->RemoveItem("HtmlGroup"));
    EXPECT_FALSE(base->FindItem("Button1", true));
    EXPECT_EQ(log->events,
              (QStringList{"Removed HtmlGroup/Label1", "Modified", "Removed FormsGroup/Button1", "Modified",
                           "Removed HtmlGroup/FormsGroup", "Modified", "Removed BaseGroup/HtmlGroup", "Modified"}));
}

TEST_F(ToolPalette, TheUpdateBracketSendsOneModifiedWhenTheOutermostCloses)
{
    // Brackets nest by count: two opens need two closes, so the first EndUpdate leaves the palette
    // updating.
    palette->BeginUpdate();
    palette->BeginUpdate();
    palette->GetBaseGroup()->AddItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem("A", "A")));
    // A state change counts as a modification too and is folded into the same single Modified.
    palette->SetPaletteState("Busy", true);
    palette->EndUpdate();
    EXPECT_TRUE(palette->IsUpdating());
    // ItemAdded is sent at once even inside the bracket; just Modified waits for the outermost
    // close.
    EXPECT_EQ(log->events, QStringList{"Added BaseGroup/A"});
    palette->EndUpdate();
    EXPECT_FALSE(palette->IsUpdating());
    EXPECT_EQ(log->events, (QStringList{"Added BaseGroup/A", "Modified"}));
    palette->EndUpdate(); // an unmatched close does nothing
    palette->BeginUpdate();
    palette->EndUpdate(); // nothing changed: no Modified
    EXPECT_EQ(log->events.size(), 2);
}

TEST_F(ToolPalette, NamedStatesMakeTheActiveContext)
{
    palette->SetPaletteState("CodeEditorActive", true);
    // A state set to false is still recorded: it stays out of the active context but keeps its
    // place, so it comes before HTMLDesignerActive once it is turned on.
    palette->SetPaletteState("HTMLEditorActive", false);
    palette->SetPaletteState("HTMLDesignerActive", true);
    EXPECT_EQ(palette->GetActiveContext(), (QStringList{"CodeEditorActive", "HTMLDesignerActive"}));
    EXPECT_TRUE(palette->GetPaletteState("htmldesigneractive"));
    EXPECT_FALSE(palette->GetPaletteState("HTMLEditorActive"));
    // An unknown name reads as false, the same as a state that is off.
    EXPECT_FALSE(palette->GetPaletteState("Unknown"));
    // Names ignore case, so this changes the existing entry, which keeps its first spelling.
    palette->SetPaletteState("htmleditoractive", true);
    palette->RemovePaletteState("CodeEditorActive");
    palette->RemovePaletteState("CodeEditorActive");
    EXPECT_EQ(palette->GetPaletteStates(), (QStringList{"HTMLEditorActive", "HTMLDesignerActive"}));
    EXPECT_EQ(palette->GetActiveContext(), (QStringList{"HTMLEditorActive", "HTMLDesignerActive"}));
    // Three first settings, one of them to false, then one change and one removal make five.
    EXPECT_EQ(log->events.count("Modified"), 5); // each change, not the repeated removal
}

TEST_F(ToolPalette, ItemsAndNotifiersOfAPackageAreCreditedAndTakenAway)
{
    IPtr<TPaletteLog> packageLog(new TPaletteLog);
    {
        // What is registered while the scope lives is credited to this package: the group, the
        // item and the notifier, three in all.
        kx::PackageScope scope("dclpalette");
        palette->GetBaseGroup()
            ->AddGroup("Snippets", "SnippetsGroup")
            ->AddItem(IPtr<IOTABasePaletteItem>(new TBasePaletteItem("S1", "S1")));
        palette->AddNotifier(packageLog);
    }
    QStringList kinds;
    for (const kx::Registration& r : kx::registrationsOf("dclpalette")) kinds << r.kind + " " + r.name;
    EXPECT_EQ(kinds.size(), 3);
    EXPECT_TRUE(kinds.contains("palette item BaseGroup.SnippetsGroup"));
    EXPECT_TRUE(kinds.contains("palette item SnippetsGroup.S1"));
    // All three are reported as removed, although S1 lies inside SnippetsGroup and could have gone
    // with it.
    EXPECT_EQ(kx::removeRegistrationsOf("dclpalette").size(), 3);
    EXPECT_FALSE(palette->GetBaseGroup()->FindItem("S1", true));
    EXPECT_FALSE(palette->GetBaseGroup()->FindItemGroupByIDString("SnippetsGroup"));
    EXPECT_TRUE(kx::registrationsOf("dclpalette").isEmpty());
    // The notifier is gone: it hears nothing more.
    packageLog->events.clear();
    // The test's own pointer keeps packageLog alive, so an empty log means that the palette let go
    // of it.
    palette->SetPaletteState("After", true);
    EXPECT_TRUE(packageLog->events.isEmpty());
}

} // namespace

TEST_F(ToolPalette, DragDataGivesBackTheDraggedItem)
{
    IPtr<IOTAPaletteGroup> group = palette->GetBaseGroup()->AddGroup("Standard", "StandardGroup");
    IPtr<IOTABasePaletteItem> item(new TBasePaletteItem("TButton", "Button"));
    group->AddItem(item);
    // The caller owns the returned data.
    std::unique_ptr<QMimeData> own(kx::NewPaletteDragData(item));
    EXPECT_EQ(kx::PaletteDragItem(own.get()), item);

    // Data of the same type from elsewhere names the item by its identifier.
    QMimeData copied;
    // Just the bytes are copied, so the item has to be looked up in the palette; this works
    // because it was added to a group above.
    copied.setData(kx::PaletteItemMimeType, own->data(kx::PaletteItemMimeType));
    EXPECT_EQ(kx::PaletteDragItem(&copied), item);

    QMimeData text, unknown;
    text.setText("TButton");
    // The type is right but no item has this identifier. Like text without the type, or no data at
    // all, it gives no item.
    unknown.setData(kx::PaletteItemMimeType, "NoSuchItem");
    EXPECT_FALSE(kx::PaletteDragItem(&text));
    EXPECT_FALSE(kx::PaletteDragItem(&unknown));
    EXPECT_FALSE(kx::PaletteDragItem(nullptr));
    EXPECT_EQ(kx::NewPaletteDragData(IPtr<IOTABasePaletteItem>()), nullptr);
}

TEST_F(ToolPalette, TheSelectedToolGoesWhenItsItemLeavesThePalette)
{
    IPtr<IOTAPaletteGroup> group = palette->GetBaseGroup()->AddGroup("Standard", "StandardGroup");
    IPtr<IOTABasePaletteItem> item(new TBasePaletteItem("TLabel", "Label"));
    group->AddItem(item);
    EXPECT_FALSE(kx::PaletteSelectedTool());
    kx::SetPaletteSelectedTool(item);
    EXPECT_EQ(kx::PaletteSelectedTool(), item);
    // The test still holds the item, so the selection is cleared because the item left the
    // palette, not because the object died.
    group->RemoveItem("TLabel");
    EXPECT_FALSE(kx::PaletteSelectedTool());
}
