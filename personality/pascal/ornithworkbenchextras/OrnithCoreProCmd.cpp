// The Pascal personality's editor and view commands: Complete Class at
// Cursor in the editor's actions and the main menu, the Browser and Browse
// Symbol commands, and the commands that focus an edit window's Code
// Explorer; the registration of the Pascal updaters class.
#include "ornithworkbenchextras/OrnithProCmd.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/ToolsAPI.h"

#include <QPointer>

namespace OrnithCoreProCmd {

namespace {
// Besides the module's own clearing in DataModuleDestroy, the QPointer turns null when the
// application, which owns the module, destroys it.
QPointer<TPasProSkuCommands> gCommands;
kx::RegistrationHandle gStartup;
kx::RegistrationHandle gUpdaters;

TAction* newAction(TPasProSkuCommands* Owner, const char* Name, const char* Category, const char* Caption,
                   const char* Hint, int HelpContext, int Image)
{
    auto* a = new TAction(Owner);
    a->SetName(QString::fromLatin1(Name));
    a->SetCategory(QString::fromLatin1(Category));
    a->SetCaption(QString::fromLatin1(Caption));
    a->SetHint(QString::fromLatin1(Hint));
    a->SetHelpContext(HelpContext);
    a->SetImageIndex(Image);
    Owner->ActionList1->AddAction(a);
    return a;
}

// The caption is set after the action, so a given caption has the last word. The calls below pass
// one or the other: "-" or a plain text without an action, or an action alone.
TMenuItem* newItem(TPasProSkuCommands* Owner, const char* Name, TAction* Action, const char* Caption = nullptr)
{
    auto* m = new TMenuItem(Owner);
    m->SetName(QString::fromLatin1(Name));
    if (Action) m->SetAction(Action);
    if (Caption) m->SetCaption(QString::fromLatin1(Caption));
    Owner->PopupMenu1->Items()->Add(m);
    return m;
}

// The window whose current view is the top edit view.
TEditWindow* topEditWindow()
{
    // The views are compared by identity. Null is returned both when there is no top view and when
    // no window has it as its current view.
    const IPtr<TEditView> top = TopEditView();
    if (!top) return nullptr;
    for (TEditWindow* w : EditWindowList())
        if (w->CurrentView() == top) return w;
    return nullptr;
}
} // namespace

TPasProSkuCommands* Commands() { return gCommands.data(); }

TPasProSkuCommands::TPasProSkuCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("PasProSkuCommands"));
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    // Three blank icons hold the places 0 to 2, which are the image indexes the actions below are
    // given: 0 for the browser, 1 for the symbol search and 2 for the explorer actions. Adding an
    // action with a new image means adding a place here.
    for (int i = 0; i < 3; ++i) ImageList1->Add(QIcon());
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));

    ecCompleteClass = newAction(this, "ecCompleteClass", "", "Com&plete Class at Cursor", "", 5770, -1);
    ecCompleteClass->OnExecute = [this](TComponent* s) { ecCompleteClassExecute(s); };
    ecCompleteClass->OnUpdate = [this](TComponent* s) { ecCompleteClassUpdate(s); };
    ViewBrowserCommand = newAction(this, "ViewBrowserCommand", "View", "&Browser", "View Browser", 1082, 0);
    ViewBrowserCommand->OnExecute = [this](TComponent* s) { ViewBrowserCommandExecute(s); };
    ViewBrowserCommand->OnUpdate = [this](TComponent* s) { ViewBrowserCommandUpdate(s); };
    SearchSymbolCommand =
        newAction(this, "SearchSymbolCommand", "Search", "Browse S&ymbol...", "Browse symbol", 1058, 1);
    SearchSymbolCommand->OnExecute = [this](TComponent* s) { SearchSymbolCommandExecute(s); };
    // The symbol search shares the browser's update handler, so both commands are enabled under
    // the same conditions.
    SearchSymbolCommand->OnUpdate = [this](TComponent* s) { ViewBrowserCommandUpdate(s); };
    ecViewExplorer = newAction(this, "ecViewExplorer", "", "View E&xplorer", "", 0, 2);
    ecViewExplorer->OnExecute = [this](TComponent* s) { ecViewExplorerExecute(s); };
    ViewCodeExplorerCommand =
        newAction(this, "ViewCodeExplorerCommand", "View", "Code E&xplorer", "View Code Explorer", 1073, 2);
    ViewCodeExplorerCommand->OnExecute = [this](TComponent* s) { ViewCodeExplorerCommandExecute(s); };
    ViewCodeExplorerCommand->OnUpdate = [this](TComponent* s) { ViewCodeExplorerCommandUpdate(s); };
    DebugViewExplorer = newAction(this, "DebugViewExplorer", "View.DebugViewExplorer", "View E&xplorer", "", 0, 2);

    EditSeparator = newItem(this, "EditSeparator", nullptr, "-");
    ViewBrowserItem = newItem(this, "ViewBrowserItem", ViewBrowserCommand);
    BrowseSymbol1 = newItem(this, "BrowseSymbol1", SearchSymbolCommand);
    SearchSeparator = newItem(this, "SearchSeparator", nullptr, "-");
    SearchSymbolItem = newItem(this, "SearchSymbolItem", SearchSymbolCommand);
    CodeExplorer = newItem(this, "CodeExplorer", ViewCodeExplorerCommand);
    ViewEditorSeparator = newItem(this, "ViewEditorSeparator", nullptr, "-");
    ViewEditorItem = newItem(this, "ViewEditorItem", nullptr, "Editor");
    ViewCompleteClassItem = newItem(this, "ViewCompleteClassItem", ecCompleteClass);
}

TPasProSkuCommands::~TPasProSkuCommands()
{
    // The global pointer is cleared first, so Commands() no longer hands out a module that is
    // being taken apart.
    DataModuleDestroy();
    // The action lent to the editor goes with the module.
    if (ecCompleteClass && ecCompleteClass->ActionList() != ActionList1) ecCompleteClass->SetActionList(nullptr);
}

// The window is found through the list the action stands in, not through the focus: only a
// TEditorActionList carries a TagWindow. A sender that is no action, or one still in the module's
// own ActionList1, gives null, and the callers then do nothing or disable the action.
TEditWindow* TPasProSkuCommands::windowOf(TComponent* Sender)
{
    auto* action = dynamic_cast<TAction*>(Sender);
    auto* list = action ? dynamic_cast<TEditorActionList*>(action->ActionList()) : nullptr;
    return list ? list->TagWindow.data() : nullptr;
}

// Nothing is completed here; the command is only posted to the editor control of the sender's
// window. Without a window or an editor the call has no effect.
void TPasProSkuCommands::ecCompleteClassExecute(TComponent* Sender)
{
    if (TEditWindow* w = windowOf(Sender))
        if (TCustomEditControl* editor = w->Editor()) editor->PostWindowMsg(ecCompleteClassCommand);
}

void TPasProSkuCommands::ecCompleteClassUpdate(TComponent* Sender)
{
    TEditWindow* w = windowOf(Sender);
    if (auto* a = dynamic_cast<TAction*>(Sender)) a->SetEnabled(w && w->Editor());
}

void TPasProSkuCommands::ViewBrowserCommandExecute(TComponent*) {}

void TPasProSkuCommands::SearchSymbolCommandExecute(TComponent*) {}

// Enabled only with an active project and no process under the debugger. The module services are
// asked for on each update, and without them the action is disabled.
void TPasProSkuCommands::ViewBrowserCommandUpdate(TComponent* Sender)
{
    auto* a = dynamic_cast<TAction*>(Sender);
    if (!a) return;
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    a->SetEnabled(ms && ms->GetActiveProject() && DebugMgr().GetProcessCount() == 0);
}

// The explorer is looked up by its form name among the dock forms of the top edit window. If there
// is no such window or form, nothing is focused and nothing is created.
void TPasProSkuCommands::ViewCodeExplorerCommandExecute(TComponent*)
{
    TEditWindow* w = topEditWindow();
    TDockableForm* form = w ? w->FindDockForm(sCodeExplorerFormName) : nullptr;
    if (form) FocusWindow(form);
}

void TPasProSkuCommands::ViewCodeExplorerCommandUpdate(TComponent* Sender)
{
    if (auto* a = dynamic_cast<TAction*>(Sender)) a->SetEnabled(!EditWindowList().isEmpty());
}

void TPasProSkuCommands::ecViewExplorerExecute(TComponent* Sender)
{
    TEditWindow* w = windowOf(Sender);
    TDockableForm* form = w ? w->FindDockForm(sCodeExplorerFormName) : nullptr;
    if (form) FocusWindow(form);
}

// The comparison keeps a module that is not the current one from clearing the pointer to the one
// that is.
void TPasProSkuCommands::DataModuleDestroy()
{
    if (gCommands == this) gCommands = nullptr;
}

// Builds the module once and merges it into the IDE; a second call returns at once while a module
// exists. Either all steps succeed or the module is deleted again and the exception goes on to the
// caller.
void ProductStartup()
{
    if (gCommands) return;
    gCommands = new TPasProSkuCommands(Application());
    TPasProSkuCommands* m = gCommands.data();
    try {
        auto nta = Supports<INTAServices>(KestrixIDEServices());
        if (!nta) throw Exception(QStringLiteral("The IDE's native services are not available"));
        m->ImageOffset = nta->AddImages(m->ImageList1);
        // This lends the action to the editor's action lists. From then on windowOf can find a
        // window for it, and the destructor has to take it back out.
        EditorActionLists()->AddAction(m->ecCompleteClass);
        // Places for the Complete Class item, in order of preference. The loop stops at the first
        // one the menu has, so the item is inserted once: if the second and fourth exist, the
        // second is used.
        const char* anchors[] = {"ViewParameterHintItem", "mnuFormatSource", "miSurroundRoot", "miEditorFindRoot"};
        bool placed = false;
        for (const char* anchor : anchors) {
            if (!nta->FindMenuItem(QString::fromLatin1(anchor))) continue;
            nta->AddActionMenu(QString::fromLatin1(anchor), nullptr, m->ViewCompleteClassItem, false, false);
            placed = true;
            break;
        }
        if (!placed) {
            // None of the anchors exists, so the item goes to the "Editor" item. If the menu has
            // none yet, the module's own is added first, next to the history item or else the edit
            // window separator. The constructor named it ViewEditorItem, the name the next call
            // looks for.
            if (!nta->FindMenuItem(QStringLiteral("ViewEditorItem"))) {
                if (nta->FindMenuItem(QStringLiteral("HistoryMenuItem")))
                    nta->AddActionMenu(QStringLiteral("HistoryMenuItem"), nullptr, m->ViewEditorItem, true, false);
                else
                    nta->AddActionMenu(QStringLiteral("EditWindowSeparator"), nullptr, m->ViewEditorItem, false, false);
            }
            nta->AddActionMenu(QStringLiteral("ViewEditorItem"), nullptr, m->ViewCompleteClassItem, true, true);
        }
        nta->UpdateMenuAccelerators(nta->GetMainMenu());
    } catch (...) {
        // The destructor detaches the lent action and clears the global pointer, so a later
        // startup can begin afresh.
        delete m;
        gCommands = nullptr;
        throw;
    }
}

// Startup waits for the main form event because it needs the main menu to insert into. The handler
// is added only once, however often this is called.
void IDERegister()
{
    gUpdaters = OrnithProUpdaters::RegisterProPascalUpdaters();
    if (!gStartup) gStartup = kx::addHandler(MainFormCreated(), [] { ProductStartup(); });
}

void finalization()
{
    // The registrations are dropped before the module is deleted, so the startup handler is gone
    // by the time gCommands is null again. Deleting a null pointer is allowed if startup never
    // ran.
    gStartup.reset();
    gUpdaters.reset();
    delete gCommands.data();
    gCommands = nullptr;
}

} // namespace OrnithCoreProCmd
