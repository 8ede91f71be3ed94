// The package's command module and start-up: the Debug view commands, the
// run commands, the module-load breakpoint and Inspect commands, their
// places in the main menu, the Debug tool bar and the editor action list,
// the view fields registered with the host, and the host hooks.
#include "workbenchextras/CoreProCmd.h"

#include "workbenchextras/BaseModulesView.h"
#include "workbenchextras/ClassExplorerModel.h"
#include "workbenchextras/DbgLog.h"
#include "workbenchextras/LocalVars.h"
#include "workbenchextras/ModViewAdd.h"
#include "workbenchextras/ModulesModel.h"
#include "workbenchextras/ModulesViewEditView.h"
#include "workbenchextras/ThrdStat.h"

#include "hostcore/HostEvents.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/ToolsAPIDebug.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolBars.h"
#include "hostdesign/ToolsAPI.h"

namespace CoreProCmd {

namespace {
// Guarded pointer: it turns null by itself if the application, which owns the module, destroys it
// first. ProductStartup uses it as the test for having run already.
QPointer<TCoreProCommands> gCoreCommands;
kx::RegistrationHandle gCoreStartup;
// The Modules view among the debugger manager's self-closing views, when
// the start-up added it (taken out again at finalization: the entry's text
// belongs to this package).
kx::RegistrationHandle gAutoClose;
// Stays -1 until the constructor has added the images to the host's list.
int gModulesTabImage = -1;

// Creates the view on first use and again after it has been destroyed, since the guarded pointer
// is null by then. An existing view is just brought to the front.
template <class W>
void showView(QPointer<W>& View)
{
    if (!View) View = new W();
    View->show();
    View->raise();
    View->activateWindow();
}
} // namespace

TCoreProCommands* Commands() { return gCoreCommands.data(); }
int ModulesTabImageIndex() { return gModulesTabImage; }

TCoreProCommands::TCoreProCommands(TComponent* Owner) : TComponent(Owner)
{
    // The order matters: the actions come first because the menu items are bound to them, and the
    // image list must be filled before it is handed to the host.
    SetName(QStringLiteral("CoreProCommands"));
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    // Nine empty icons reserve the indexes 0 to 8 that the actions below use, so the image numbers
    // stay valid when the list is added to another one.
    for (int i = 0; i < 9; ++i) ImageList1->Add(QIcon());
    // Creates an action owned by this module and puts it in ActionList1. The handlers are attached
    // separately, as not every command has an update handler.
    auto action = [this](const char* Name, const char* Category, const char* Caption, const char* Hint, int Image,
                         int Help) {
        auto* a = new TAction(this);
        a->SetName(QString::fromLatin1(Name));
        a->SetCategory(QString::fromLatin1(Category));
        a->SetCaption(QString::fromLatin1(Caption));
        a->SetHint(QString::fromLatin1(Hint));
        a->SetImageIndex(Image);
        a->SetHelpContext(Help);
        ActionList1->AddAction(a);
        return a;
    };
    DebugEventLogCommand = action("DebugEventLogCommand", "Debug", "&Events", "View Event Log", 0, 1099);
    DebugEventLogCommand->OnExecute = [this](TComponent*) { DebugEventLogCommandExecute(); };
    DebugThreadsCommand = action("DebugThreadsCommand", "Debug", "&Threads", "View Threads", 3, 1093);
    DebugThreadsCommand->OnExecute = [this](TComponent*) { DebugThreadsCommandExecute(); };
    DebugLocalVariablesCommand =
        action("DebugLocalVariablesCommand", "Debug", "&Local Variables", "View Local Variables", 5, 1123);
    DebugLocalVariablesCommand->OnExecute = [this](TComponent*) { DebugLocalVariablesCommandExecute(); };
    LoadProcessCommand = action("LoadProcessCommand", "Run", "&Load Process...", "Load Process", 1, 8001);
    LoadProcessCommand->OnExecute = [this](TComponent*) { LoadProcessCommandExecute(); };
    LoadProcessCommand->OnUpdate = [this](TComponent*) { LoadProcessCommandUpdate(); };
    AttachToProcessCommand =
        action("AttachToProcessCommand", "Run", "Attach to Pr&ocess...", "Attach to Process", 2, 1116);
    AttachToProcessCommand->OnExecute = [this](TComponent*) { RunAttachCommandExecute(); };
    // This handler works on the Sender it is given, whereas the Load Process one addresses its own
    // command directly.
    AttachToProcessCommand->OnUpdate = [this](TComponent* Sender) { RunAttachCommandUpdate(Sender); };
    RunUntilReturnCommand = action("RunUntilReturnCommand", "Run", "Run &Until Return", "Run Until Return", 4, 1117);
    RunUntilReturnCommand->OnExecute = [this](TComponent*) { RunUntilReturnCommandExecute(); };
    RunUntilReturnCommand->OnUpdate = [this](TComponent*) { RunUntilReturnCommandUpdate(); };
    DebugModulesCommand = action("DebugModulesCommand", "Debug", "&Modules", "View Modules", 6, 1095);
    DebugModulesCommand->OnExecute = [this](TComponent*) { DebugModulesCommandExecute(); };
    RunAddModuleLoadBreakpointCommand = action("RunAddModuleLoadBreakpointCommand", "Run", "&Module Load Breakpoint...",
                                               "Add Module Load Breakpoint", 7, 1119);
    RunAddModuleLoadBreakpointCommand->OnExecute = [this](TComponent*) { RunAddModuleLoadBreakpointCommandExecute(); };
    RunAddModuleLoadBreakpointCommand->OnUpdate = [this](TComponent*) { RunAddModuleLoadBreakpointCommandUpdate(); };
    RunInspectCommand = action("RunInspectCommand", "Run", "&Inspect...", "Inspect", 8, 1124);
    RunInspectCommand->OnExecute = [this](TComponent*) { RunInspectCommandExecute(); };
    // Shares the update handler with the editor's Inspect commands but has its own execute
    // handler, because it opens the dialog instead of acting on the text at the cursor.
    RunInspectCommand->OnUpdate = [this](TComponent* Sender) { DebugInspectCommandUpdate(Sender); };
    // The editor's Inspect commands (the start-up moves them into the
    // editor action list).
    DebugInspectCommand = action("DebugInspectCommand", "Debug.DebugInspectCommand", "&Inspect...", "", 8, 1124);
    DebugDebugInspectCommand = action("DebugDebugInspectCommand", "Debug", "&Inspect...", "", 8, 1124);
    // Both editor commands share their handlers, which find the command concerned through Sender.
    for (TAction* a : {DebugInspectCommand, DebugDebugInspectCommand}) {
        a->OnExecute = [this](TComponent* Sender) { DebugInspectCommandExecute(Sender); };
        a->OnUpdate = [this](TComponent* Sender) { DebugInspectCommandUpdate(Sender); };
    }

    // A holding place for the items: PlaceMenuItems later hands them to the host's menus one by
    // one. The names set here matter, as later insertions refer to them.
    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    // With an action the Caption argument is ignored and the item takes its text from the action,
    // which is why those calls pass an empty string. Submenu heads have no action and need the
    // caption.
    auto item = [this](const char* Name, const QString& Caption, TAction* Action, TMenuItem* Parent) {
        auto* i = new TMenuItem(this);
        i->SetName(QString::fromLatin1(Name));
        if (Action) i->SetAction(Action);
        else i->SetCaption(Caption);
        Parent->Add(i);
        return i;
    };
    TMenuItem* top = PopupMenu1->Items();
    ViewToolWindowsItem = item("ViewToolWindowsItem", QStringLiteral("&Tool Windows"), nullptr, top);
    ViewDebugItem = item("ViewDebugItem", QStringLiteral("&Debug Windows"), nullptr, top);
    ViewDebugItem->SetHelpContext(1074);
    ViewEventLogItem = item("ViewEventLogItem", QString(), DebugEventLogCommand, ViewDebugItem);
    ViewThreadsItem = item("ViewThreadsItem", QString(), DebugThreadsCommand, ViewDebugItem);
    ViewLocalVariablesItem = item("ViewLocalVariablesItem", QString(), DebugLocalVariablesCommand, ViewDebugItem);
    ViewModulesItem = item("ViewModulesItem", QString(), DebugModulesCommand, ViewDebugItem);
    LoadProcessItem = item("LoadProcessItem", QString(), LoadProcessCommand, top);
    AttachtoProcessItem = item("AttachtoProcessItem", QString(), AttachToProcessCommand, top);
    RunUntilReturnItem = item("RunUntilReturnItem", QString(), RunUntilReturnCommand, top);
    RunInspectItem = item("RunInspectItem", QString(), RunInspectCommand, top);
    RunAddBreakItem = item("RunAddBreakItem", QStringLiteral("Add &Breakpoint"), nullptr, top);
    RunAddBreakItem->SetHelpContext(1135);
    RunAddModuleLoadBreakpointItem =
        item("RunAddModuleLoadBreakpointItem", QString(), RunAddModuleLoadBreakpointCommand, RunAddBreakItem);

    // The Modules tab's image: the images' start in the host's list plus
    // the Modules command's image.
    if (const IPtr<INTAServices> services = Supports<INTAServices>(KestrixIDEServices()))
        gModulesTabImage = services->AddImages(ImageList1) + DebugModulesCommand->ImageIndex();
    // The Modules edit view reads its image from this static field, so it is set here, before
    // ProductStartup registers that view. Without the host's services the value is still -1. As an
    // example of the sum above, a start of 40 plus the Modules image 6 gives 46.
    ModulesViewEditView::TModulesEditView::ImageIndex = gModulesTabImage;
    // The host finds (and clears) the views through these fields.
    ViewFields << kx::addFieldAddress(QStringLiteral("DebugLogView"), &DebugLogView)
               << kx::addFieldAddress(QStringLiteral("LocalVarsWindow"), &LocalVarsWindow)
               << kx::addFieldAddress(QStringLiteral("ThreadStatus"), &ThreadStatus)
               << kx::addFieldAddress(QStringLiteral("ModulesView"), &ModulesView);
}

// The hooks go first, since they capture this object and must not be called while it is being
// taken apart. The tool button is deleted explicitly because it sits on the host's bar and is
// bound to an action of this module. The field registrations are released before the views they
// point at; deleting a view that was not created, or is already gone, does nothing.
TCoreProCommands::~TCoreProCommands()
{
    WithdrawHooks();
    delete RunUntilReturnButton.data();
    ViewFields.reset();
    ModulesViewKind.reset();
    delete DebugLogView.data();
    delete LocalVarsWindow.data();
    delete ThreadStatus.data();
}

void TCoreProCommands::DebugEventLogCommandExecute() { showView(DebugLogView); }
void TCoreProCommands::DebugThreadsCommandExecute() { showView(ThreadStatus); }
void TCoreProCommands::DebugLocalVariablesCommandExecute() { showView(LocalVarsWindow); }
// Does not go through showView: the Modules view is opened by its own unit, which also registers
// it as an edit view.
void TCoreProCommands::DebugModulesCommandExecute() { ModulesViewEditView::ShowModulesView(); }

// Creates the window even when no focus is wanted, so that the frame number has somewhere to go; a
// new window then stays hidden until it is shown. The frame is set last, after any showing.
void TCoreProCommands::CallStackViewLocals(int AFrameNum, bool DoFocus)
{
    if (!LocalVarsWindow) LocalVarsWindow = new LocalVars::TLocalVarsWindow();
    if (DoFocus) showView(LocalVarsWindow);
    LocalVarsWindow->SetFrameNum(AFrameNum);
}

// Both handlers are registered under this object as the key, and WithdrawHooks uses the same key
// to take them out. An event added here needs its counterpart there, or the handler would outlive
// the object.
void TCoreProCommands::SetHooks()
{
    OnCallStackViewLocals.Set(
        this, [this](QObject*, std::int32_t AFrameNum, bool DoFocus) { CallStackViewLocals(AFrameNum, DoFocus); });
    DebugMgr().OnCanInspect.Set(this, [this](QObject*, bool& CanInspect) { CanInspectQuery(CanInspect); });
}

void TCoreProCommands::WithdrawHooks()
{
    OnCallStackViewLocals.Withdraw(this);
    DebugMgr().OnCanInspect.Withdraw(this);
}

void TCoreProCommands::LoadProcessCommandUpdate() { LoadProcessCommand->SetEnabled(DebugMgr().IsLoadProcessEnabled()); }

void TCoreProCommands::LoadProcessCommandExecute() { DebugMgr().LoadProcess(); }

// Anything other than an action as Sender is ignored.
void TCoreProCommands::RunAttachCommandUpdate(TComponent* Sender)
{
    if (auto* a = dynamic_cast<TAction*>(Sender)) a->SetEnabled(DebugMgr().IsAttachToProcessEnabled());
}

void TCoreProCommands::RunAttachCommandExecute() { DebugMgr().AttachToProcess(); }

// The command's ordinal selects one bit in two masks: ordinal n tests the bit worth 2 to the power
// n. The supported mask decides whether the command is shown, the enabled mask whether it can be
// used, so it can be visible but greyed.
void TCoreProCommands::RunUntilReturnCommandUpdate()
{
    constexpr std::uint32_t bit = 1u << pdcRunUntilReturn;
    RunUntilReturnCommand->SetVisible((DebugMgr().GetSupportedDebugCommands() & bit) != 0);
    RunUntilReturnCommand->SetEnabled((DebugMgr().GetEnabledDebugCommands() & bit) != 0);
}

void TCoreProCommands::RunUntilReturnCommandExecute() { DebugMgr().StepOut(); }

void TCoreProCommands::RunAddModuleLoadBreakpointCommandUpdate()
{
    // Offered while a debugger takes module-load breakpoints; usable with a
    // current debugger or while a process exists.
    bool offered = false;
    // Null entries are skipped, and once one debugger has said yes the others are no longer asked.
    for (TDebugger* d : DebugMgr().Debuggers()) offered = offered || (d && d->SupportsModuleLoadBreakpoints());
    const bool processes = DebugMgr().GetProcessCount() > 0;
    RunAddModuleLoadBreakpointCommand->SetVisible(offered);
    // With a debugger that takes such breakpoints, a current debugger is enough even when no
    // process runs. Without one the command is hidden, and its enabled state just follows whether
    // a process exists.
    RunAddModuleLoadBreakpointCommand->SetEnabled(offered ? (DebugMgr().CurrentDebugger() || processes) : processes);
}

// The form lives on the stack for the length of the dialog. Cancelling leaves the breakpoints as
// they are; otherwise the entered name goes through ModFileName before the manager gets it.
void TCoreProCommands::RunAddModuleLoadBreakpointCommandExecute()
{
    ModViewAdd::TAddModuleForm form(nullptr, false);
    form.setWindowTitle(QStringLiteral("Add Module Load Breakpoint"));
    if (form.Execute()) DebugMgr().AddModuleLoadBreakpoint(BaseModulesView::ModFileName(form.ModuleName()));
}

// Serves all three Inspect commands. CanInspect is asked only when inspecting is supported at all;
// otherwise the command is hidden and disabled together.
void TCoreProCommands::DebugInspectCommandUpdate(TComponent* Sender)
{
    auto* a = dynamic_cast<TAction*>(Sender);
    if (!a) return;
    const bool supported = DebugMgr().InspectingSupported();
    a->SetVisible(supported);
    a->SetEnabled(supported && DebugMgr().CanInspect());
}

// Tests CanInspect again, because the state may have changed since the command was last updated.
void TCoreProCommands::RunInspectCommandExecute()
{
    // The Inspect dialog asks for the expression.
    if (DebugMgr().CanInspect()) DebugMgr().DoInspect(QString(), QString(), -1);
}

// Reaches the editor through the action's own list, so it takes effect only once the action
// belongs to an editor action list. In ActionList1, a plain list, the cast gives null and nothing
// happens. Each missing link in the chain ends the same way.
void TCoreProCommands::DebugInspectCommandExecute(TComponent* Sender)
{
    auto* a = dynamic_cast<TAction*>(Sender);
    auto* list = a ? dynamic_cast<TEditorActionList*>(a->ActionList()) : nullptr;
    if (TCustomEditControl* editor = list ? list->TagEditor() : nullptr) editor->DoCommandExecute(sInspectAtCursor);
}

// Must run once per module: each run adds the images again and shifts the image indexes further.
// Without an editor action list the two commands stay in ActionList1.
void TCoreProCommands::PlaceEditorActions()
{
    TEditorActionList* list = EditorActionLists();
    if (!list) return;
    // The offset is where this module's images begin in the editor's list. If it is 20, the
    // Inspect image 8 becomes 28.
    const int offset = list->AddImages(ImageList1);
    const std::pair<TAction*, const char*> moves[] = {{DebugInspectCommand, kDebugInspectAnchor},
                                                      {DebugDebugInspectCommand, kDebugDebugInspectAnchor}};
    for (const auto& [a, anchor] : moves) {
        const TAction* at = list->FindAction(QString::fromLatin1(anchor));
        // The action goes in at its anchor's index, or -1 is passed when the anchor is not found.
        // The index is looked up afresh for each action, since the previous insertion may have
        // shifted the positions.
        list->InsertAction(a, at ? at->Index() : -1);
        a->SetImageIndex(a->ImageIndex() + offset);
    }
}

// Looks for the button by the name of its action but passes the button's own name as the anchor,
// as the two can differ. Without the bar or a step-over button no button is added, and
// RunUntilReturnButton stays null.
void TCoreProCommands::PlaceToolButton()
{
    TToolBar* bar = kx::HostToolBar(QStringLiteral("DebugToolBar"));
    if (!bar) return;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        const TToolButton* b = bar->Buttons(i);
        if (!b->Action() || b->Action()->Name() != QLatin1String("RunStepOverCommand")) continue;
        RunUntilReturnButton = AddToolButton(QStringLiteral("DebugToolBar"), QStringLiteral("RunUntilReturnButton"),
                                             RunUntilReturnCommand, false, b->Name());
        return;
    }
}

// Each insertion names an item that must already be in the menu, and several of those are placed
// by the lines just before. The order of the calls is therefore part of the result and cannot be
// changed freely.
void TCoreProCommands::PlaceMenuItems(INTAServices& Services)
{
    auto has = [&Services](const char* Name) { return Services.FindMenuItem(QString::fromLatin1(Name)) != nullptr; };
    // The submenus are added only where the host lacks them. Tool Windows has to come first,
    // because Debug Windows is placed relative to it.
    if (!has("ViewDebugItem")) {
        if (!has("ViewToolWindowsItem"))
            Services.AddActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr, ViewToolWindowsItem, false);
        Services.AddActionMenu(QStringLiteral("ViewToolWindowsItem"), nullptr, ViewDebugItem, false);
    }
    // Local Variables goes by the Watches item if there is one, otherwise by the Debug Windows
    // submenu. It starts the chain below, where Threads refers to it, Event Log to Threads and
    // Modules to Event Log.
    if (has("ViewWatchesItem"))
        Services.AddActionMenu(QStringLiteral("ViewWatchesItem"), DebugLocalVariablesCommand, ViewLocalVariablesItem);
    else
        Services.AddActionMenu(QStringLiteral("ViewDebugItem"), DebugLocalVariablesCommand, ViewLocalVariablesItem,
                               true, true);
    Services.AddActionMenu(QStringLiteral("ViewLocalVariablesItem"), DebugThreadsCommand, ViewThreadsItem);
    Services.AddActionMenu(QStringLiteral("ViewThreadsItem"), DebugEventLogCommand, ViewEventLogItem);
    Services.AddActionMenu(QStringLiteral("ViewEventLogItem"), DebugModulesCommand, ViewModulesItem);
    if (has("RunGotoCursorItem"))
        Services.AddActionMenu(QStringLiteral("RunGotoCursorItem"), RunUntilReturnCommand, RunUntilReturnItem);
    // Attach refers to the Load Process item, so both depend on the Parameters item being there.
    if (has("RunParametersItem")) {
        Services.AddActionMenu(QStringLiteral("RunParametersItem"), LoadProcessCommand, LoadProcessItem);
        Services.AddActionMenu(QStringLiteral("LoadProcessItem"), AttachToProcessCommand, AttachtoProcessItem);
    }
    if (has("RunInspectSeparator"))
        Services.AddActionMenu(QStringLiteral("RunInspectSeparator"), RunInspectCommand, RunInspectItem);
    if (!has("RunAddBreakItem"))
        Services.AddActionMenu(QStringLiteral("RunInspectSeparator"), nullptr, RunAddBreakItem);
    bool placed = false;
    // The first name found wins, in this order of preference: with address and source breakpoint
    // items but no data one, the command goes by the address item. If none exists, it goes by the
    // Add Breakpoint submenu itself.
    for (const char* after : {"RunAddDataBreakpointItem", "RunAddAddressBreakpointItem", "RunAddSourceBreakpointItem"})
        if (!placed && has(after)) {
            Services.AddActionMenu(QString::fromLatin1(after), RunAddModuleLoadBreakpointCommand,
                                   RunAddModuleLoadBreakpointItem);
            placed = true;
        }
    if (!placed)
        Services.AddActionMenu(QStringLiteral("RunAddBreakItem"), RunAddModuleLoadBreakpointCommand,
                               RunAddModuleLoadBreakpointItem, true, true);
}

// Returns at once if the module exists, so the menus and lists are not filled twice. The module is
// stored and hooked before anything is placed, and the Modules view is registered last, after the
// constructor has set its image index.
void ProductStartup()
{
    if (gCoreCommands) return;
    ClassExplorerModel::InitializeProjectNotifier();
    // The name is compared without regard to case. The removal handle is made only when this code
    // added the entry, so an entry put there by someone else is left in place.
    if (!DebugMgr().AutoCloseDebugViews.contains(QStringLiteral("Modules View"), Qt::CaseInsensitive)) {
        DebugMgr().AutoCloseDebugViews << QStringLiteral("Modules View");
        gAutoClose =
            kx::RegistrationHandle([] { DebugMgr().AutoCloseDebugViews.removeAll(QStringLiteral("Modules View")); });
    }
    auto* c = new TCoreProCommands(Application());
    gCoreCommands = c;
    c->SetHooks();
    try {
        if (const IPtr<INTAServices> services = Supports<INTAServices>(KestrixIDEServices())) {
            c->PlaceMenuItems(*services);
            c->PlaceEditorActions();
            c->PlaceToolButton();
            // Runs after the items are in, so that the accelerators take them into account.
            services->UpdateMenuAccelerators(services->GetMainMenu());
        }
        c->ModulesViewKind = ModulesViewEditView::RegisterModulesEditView();
    } catch (...) {
        // Deleting the module runs its destructor, which withdraws the hooks and releases the
        // registrations made so far. The exception then goes on to the caller, and a later
        // start-up can try again because the pointer is null.
        delete c;
        gCoreCommands = nullptr;
        throw;
    }
}

// Defers the start-up to the main form's creation event, as it places things in the host's menus
// and tool bars. A repeated call does not add a second handler.
void IDERegister()
{
    if (!gCoreStartup) gCoreStartup = kx::addHandler(MainFormCreated(), [] { ProductStartup(); });
}

// The start-up handler goes first, so that no new module can be created during the teardown. The
// delete does nothing if the application has already destroyed the module.
void finalization()
{
    gCoreStartup.reset();
    delete gCoreCommands.data();
    gCoreCommands = nullptr;
    gAutoClose.reset();
}

} // namespace CoreProCmd
