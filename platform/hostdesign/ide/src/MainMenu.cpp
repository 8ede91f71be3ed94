/*
 * Builds the host's standard main menu from a constant table and hands out the host's menu, action
 * list and image list. Each of the three is created on the first request with the application as
 * owner and then shared by later callers. The guarded pointers turn null when their object is
 * destroyed, so the next request creates a new one. resetMainMenu replaces the menu alone, with or
 * without the standard items.
 */
#include "hostdesign/MainMenu.h"

#include "hostdesign/OptionsDialog.h"

#include <QPointer>

namespace kx {

namespace {

// One row of the menu table. Rows are in display order and a row belongs to the nearest row above
// it that is one level higher, so moving a row can change its parent as well as its place.
struct Entry {
    const char* name;
    const char* caption;
    int depth; // 0: top menu, 1: its item, 2: sub-item
};

// clang-format off
constexpr Entry kStandardMenus[] = {
    {"FileMenu", "&File", 0},
    {"FileNewItem", "&New", 1}, {"FileOpenItem", "&Open...", 1}, {"FileSaveItem", "&Save", 1},
    {"FileSaveAsItem", "Save &As...", 1}, {"FileSaveAllItem", "Sa&ve All", 1}, {"FileCloseItem", "&Close", 1},
    {"FileCloseAllItem", "C&lose All", 1}, {"FileSeparator", "-", 1}, {"FileExitItem", "E&xit", 1},
    {"EditMenu", "&Edit", 0},
    {"EditUndoItem", "&Undo", 1}, {"EditRedoItem", "&Redo", 1}, {"EditSeparator", "-", 1},
    {"EditCutItem", "Cu&t", 1}, {"EditCopyItem", "&Copy", 1}, {"EditPasteItem", "&Paste", 1},
    {"EditDeleteItem", "&Delete", 1}, {"EditSelectAllItem", "Select &All", 1},
    {"SearchMenu", "&Search", 0},
    {"SearchFindItem", "&Find...", 1}, {"SearchReplaceItem", "&Replace...", 1},
    {"SearchIncrementalItem", "&Incremental Search", 1}, {"SearchGotoItem", "&Go to Line Number...", 1},
    {"ViewsMenu", "&View", 0},
    {"ViewPrjMgrItem", "Pro&jects", 1}, {"ViewObjInspItem", "&Object Inspector", 1},
    {"ViewStructureItem", "&Structure", 1}, {"ViewToolPaletteItem", "Tool &Palette", 1},
    {"ViewMessagesItem", "&Messages", 1},
    {"ViewDebugItem", "&Debug Windows", 1},
    {"ViewBreakpointsItem", "&Breakpoints", 2}, {"ViewCallStackItem", "&Call Stack", 2},
    {"ViewWatchesItem", "&Watches", 2}, {"ViewCPUItem", "&CPU Windows", 2},
    {"HistoryMenuItem", "&History", 1}, {"EditWindowSeparator", "-", 1},
    {"ViewDesktopsMenu", "Deskto&ps", 1}, {"ViewWelcomePageItem", "W&elcome Page", 1},
    {"ProjectMenu", "&Project", 0},
    {"ProjectAddItem", "&Add to Project...", 1}, {"ProjectRemoveItem", "&Remove from Project...", 1},
    {"ProjectViewResourcesItem", "Resources and &Images...", 1}, {"ProjectSeparator1", "-", 1},
    {"ProjectCompileItem", "&Compile", 1}, {"ProjectBuildItem", "&Build", 1},
    {"ProjectDependenciesItem", "&Dependencies...", 1}, {"ProjectSeparator2", "-", 1},
    {"ProjectOptionsItem", "&Options...", 1},
    {"RunMenu", "&Run", 0},
    {"RunRunItem", "&Run", 1}, {"RunParametersItem", "&Parameters...", 1}, {"RunParametersSeparator", "-", 1},
    {"RunStepOverItem", "&Step Over", 1}, {"RunTraceIntoItem", "&Trace Into", 1},
    {"RunGotoCursorItem", "Run to &Cursor", 1}, {"RunResetItem", "Program R&eset", 1},
    {"RunInspectSeparator", "-", 1},
    {"RunAddBreakItem", "Add &Breakpoint", 1},
    {"RunAddSourceBreakpointItem", "&Source Breakpoint...", 2},
    {"RunAddAddressBreakpointItem", "&Address Breakpoint...", 2},
    {"ComponentMenu", "&Component", 0},
    {"ComponentInstallItem", "&Install Packages...", 1},
    {"ToolsMenu", "&Tools", 0},
    {"ToolsOptionsItem", "&Options...", 1}, {"ToolsGalleryItem", "&Repository", 1},
    {"ParcelryMenu", "&Parcelry Package Manager...", 1},
    {"ToolsSeparator", "-", 1}, {"ToolsConfigureItem", "Configure &Tools...", 1},
    {"CustomToolsItem", "-", 1}, // the configured tools follow it
    {"HelpMenu", "&Help", 0},
    {"HelpContentsItem", "&Contents", 1}, {"HelpAboutItem", "&About...", 1},
};
// clang-format on

QPointer<TMainMenu> gMenu;
// resetMainMenu leaves the actions and images alone, so they survive a change of menu.
QPointer<TActionList> gActions;
QPointer<TImageList> gImages;

} // namespace

void fillStandardMainMenu(TMainMenu* menu)
{
    // The items get the same owner as the menu; a menu without an owner owns them itself.
    TComponent* owner = menu->Owner() ? menu->Owner() : menu;
    // Holds the current parent for each depth. FileMenu at depth 0 goes into the menu's root and
    // becomes parents[1], so FileNewItem at depth 1 lands under it.
    TMenuItem* parents[3] = {menu->Items(), nullptr, nullptr};
    for (const Entry& e : kStandardMenus) {
        auto* item = new TMenuItem(owner);
        item->SetName(QString::fromLatin1(e.name));
        item->SetCaption(QString::fromUtf8(e.caption));
        // The first row must have depth 0, because the deeper slots are still null then.
        parents[e.depth]->Add(item);
        // Depth 2 is the last level, and the check keeps the write inside the array. A new top
        // menu doesn't clear parents[2], so a depth 2 row must come after a depth 1 row of its own
        // menu.
        if (e.depth < 2) parents[e.depth + 1] = item;
        // Tools > Options opens the environment options at their first page.
        if (item->Name() == QLatin1String("ToolsOptionsItem"))
            item->OnClick = [](TComponent*) { EditEnvironmentOptions(DefaultEnvironmentOptionsDialog, QString()); };
    }
}

TMainMenu* HostMainMenu()
{
    // Only a missing menu is filled here. One that resetMainMenu left without standard items is
    // returned as it is.
    if (!gMenu) {
        gMenu = new TMainMenu(Application());
        gMenu->SetName(QStringLiteral("MainMenu1"));
        fillStandardMainMenu(gMenu);
    }
    return gMenu;
}

TActionList* HostActionList()
{
    if (!gActions) {
        gActions = new TActionList(Application());
        gActions->SetName(QStringLiteral("HostActionList"));
        // The host's own actions: the Component menu's category holder.
        auto* compDummy = new TAction(gActions);
        compDummy->SetName(QStringLiteral("actnCompDummy"));
        compDummy->SetCategory(QStringLiteral("Component"));
        gActions->AddAction(compDummy);
    }
    return gActions;
}

TImageList* HostImageList()
{
    if (!gImages) {
        // The list starts empty; nothing here adds images to it.
        gImages = new TImageList(Application());
        gImages->SetName(QStringLiteral("HostImages"));
    }
    return gImages;
}

void resetMainMenu(bool withStandardItems)
{
    // Deleting a null pointer does nothing, so this also works before the first HostMainMenu call.
    // Pointers to the old menu or kept from earlier calls are invalid from here on.
    delete gMenu.data();
    gMenu = new TMainMenu(Application());
    gMenu->SetName(QStringLiteral("MainMenu1"));
    if (withStandardItems) fillStandardMainMenu(gMenu);
}

} // namespace kx
