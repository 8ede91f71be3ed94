// The package's command module and start-up: the View FPU and Add Data
// Breakpoint commands, their states, and their places in the main menu.
#include "win32debugextras/Win32DebugProCmd.h"

#include "win32debugextras/DataBPAdd.h"
#include "win32debugextras/FpuView.h"

#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Basecpuframe.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/DebugMgrExt.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include <memory>

// Builds both actions and a private popup menu that only holds the menu items until placeMenuItems
// hands them to the host's main menu. Nothing shows in the main menu from this constructor alone.
TWin32DebugProCommands::TWin32DebugProCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("Win32DebugProCommands"));
    ActionList1 = new TActionList(this);
    ActionList1->SetName(QStringLiteral("ActionList1"));
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ImageList1->Add(QIcon()); // 0: FPU
    ImageList1->Add(QIcon()); // 1: data breakpoint

    RunAddDataBreakpointCommand = new TAction(this);
    RunAddDataBreakpointCommand->SetName(QStringLiteral("RunAddDataBreakpointCommand"));
    RunAddDataBreakpointCommand->SetCategory(QStringLiteral("Run"));
    RunAddDataBreakpointCommand->SetCaption(QStringLiteral("&Data Breakpoint..."));
    RunAddDataBreakpointCommand->SetHint(QStringLiteral("Add Data Breakpoint"));
    RunAddDataBreakpointCommand->SetHelpContext(1121);
    // Index 1 is the second image added to ImageList1 above, and the FPU action's 0 is the first,
    // so the order of those Add calls must not change.
    RunAddDataBreakpointCommand->SetImageIndex(1);
    RunAddDataBreakpointCommand->OnExecute = [this](TComponent*) { RunAddDataBreakpointCommandExecute(); };
    RunAddDataBreakpointCommand->OnUpdate = [this](TComponent*) { RunAddDataBreakpointCommandUpdate(); };
    ActionList1->AddAction(RunAddDataBreakpointCommand);

    DebugFPUCommand = new TAction(this);
    DebugFPUCommand->SetName(QStringLiteral("DebugFPUCommand"));
    DebugFPUCommand->SetCategory(QStringLiteral("Debug"));
    DebugFPUCommand->SetCaption(QStringLiteral("&FPU"));
    DebugFPUCommand->SetHint(QStringLiteral("View FPU"));
    DebugFPUCommand->SetHelpContext(1070);
    DebugFPUCommand->SetImageIndex(0);
    DebugFPUCommand->OnExecute = [this](TComponent*) { DebugFPUCommandExecute(); };
    DebugFPUCommand->OnUpdate = [this](TComponent*) { DebugFPUCommandUpdate(); };
    ActionList1->AddAction(DebugFPUCommand);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, TAction* action, TMenuItem* parent) {
        auto* i = new TMenuItem(this);
        i->SetName(QString::fromLatin1(name));
        // With an action the item takes its text from it and the caption argument is ignored,
        // which is why such calls pass an empty QString.
        if (action) i->SetAction(action);
        else i->SetCaption(caption);
        parent->Add(i);
        return i;
    };
    ViewToolWindowsItem = item("ViewToolWindowsItem", QStringLiteral("&Tool Windows"), nullptr, PopupMenu1->Items());
    ViewDebugItem = item("ViewDebugItem", QStringLiteral("&Debug Windows"), nullptr, PopupMenu1->Items());
    ViewDebugItem->SetHelpContext(1074);
    ViewFPUItem = item("ViewFPUItem", QString(), DebugFPUCommand, ViewDebugItem);
    RunAddBreakItem = item("RunAddBreakItem", QStringLiteral("Add &Breakpoint"), nullptr, PopupMenu1->Items());
    RunAddDataBreakpointItem =
        item("RunAddDataBreakpointItem", QString(), RunAddDataBreakpointCommand, RunAddBreakItem);

    // The host finds (and clears) the view through this field.
    FPUWindowField = kx::addFieldAddress(QStringLiteral("FPUWindow"), &FPUWindow);
}

// The field registration goes first, so that the host can't reach the window through it while the
// window is being deleted.
TWin32DebugProCommands::~TWin32DebugProCommands()
{
    FPUWindowField.reset();
    delete FPUWindow.data();
}

namespace {

// The current debug-kernel debugger and its process (null without one).
TProcess* currentDbkProcess()
{
    TProcess* p = DebugMgr().CurrentProcess();
    return p && p->Debugger() ? p : nullptr;
}

} // namespace

// Visibility needs only a current process; enabling also needs a process that is neither running
// nor stepping and whose type is not 8 or 9. A stopped process of type 7 gives an enabled command,
// one of type 8 a visible but disabled one. Without a process the type falls back to 0, which
// passes the type tests, so the null check on p is what disables the command.
void TWin32DebugProCommands::DebugFPUCommandUpdate()
{
    TProcess* p = currentDbkProcess();
    DebugFPUCommand->SetVisible(p != nullptr);
    const std::uint8_t type = p ? p->GetProcType() : 0;
    DebugFPUCommand->SetEnabled(p && type != 8 && type != 9 && p->State() != psRunning && p->State() != psStepping);
}

// Creates the view on first use, or again after the field was cleared; otherwise it brings the
// existing window forward. Also called through the OnCPUViewFPU hook, which bypasses the action's
// enabled state.
void TWin32DebugProCommands::DebugFPUCommandExecute()
{
    if (!FPUWindow) FPUWindow = new FpuView::TFPUWindow();
    FPUWindow->show();
    FPUWindow->raise();
    FPUWindow->activateWindow();
}

void TWin32DebugProCommands::RunAddDataBreakpointCommandUpdate()
{
    TProcess* p = currentDbkProcess();
    RunAddDataBreakpointCommand->SetVisible(p != nullptr);
    RunAddDataBreakpointCommand->SetEnabled(p != nullptr);
}

void TWin32DebugProCommands::RunAddDataBreakpointCommandExecute() { DataBPAdd::AddDataBreakpoint(); }

// --- start-up -------------------------------------------------------------------

TWin32ProductStartup::TWin32ProductStartup()
{
    // Only subscribes here; the module is built once the main form exists, since its menu is what
    // the items are placed in.
    FHandler = kx::addHandler(MainFormCreated(), [this] { ProductStartup(); });
}

TWin32ProductStartup::~TWin32ProductStartup()
{
    // Unsubscribing first keeps a late event from building the module again after dropModule, and
    // from calling into a destroyed object.
    FHandler.reset();
    dropModule();
}

// Undoes the hooks and the module; it can run repeatedly, and both the destructor and a failed
// start-up use it.
void TWin32ProductStartup::dropModule()
{
    // The destroyed handler captures this object, so it must be cut off before the module is
    // deleted and before this object goes.
    QObject::disconnect(FFreeNotification);
    // The hooks hold code of this package: they go even when the commands
    // module already went with the application, or the host library would
    // later destroy them after this package is unloaded.
    OnCPUViewFPU = nullptr;
    DataBPAddDlgClass = nullptr;
    DataBPModifyDlgClass = nullptr;
    if (!FDebugProCommands) return;
    delete FDebugProCommands;
    FDebugProCommands = nullptr;
}

void TWin32ProductStartup::ProductStartup()
{
    // A second event while the module lives does nothing, so items and hooks are not set up twice.
    if (FDebugProCommands) return;
    DataBPAddDlgClass = [](QWidget* Parent) -> TAddAdrBP* { return new DataBPAdd::TAddDataBP(Parent); };
    DataBPModifyDlgClass = [](QWidget* Parent) -> TAddAdrBP* { return new DataBPAdd::TModifyDataBP(Parent); };
    // The application owns the module and may delete it before this object does; the destroyed
    // handler below covers that case.
    auto* c = new TWin32DebugProCommands(Application());
    FDebugProCommands = c;
    OnCPUViewFPU = [c] { c->DebugFPUCommandExecute(); };
    // Clears the pointer, so dropModule can't delete the module twice, and the hook, whose
    // captured c would dangle.
    FFreeNotification = QObject::connect(c, &QObject::destroyed, [this] {
        FDebugProCommands = nullptr;
        OnCPUViewFPU = nullptr;
    });
    try {
        // Without these services the menu steps are skipped, but the hooks and the module stay in
        // place.
        const IPtr<INTAServices> services = Supports<INTAServices>(KestrixIDEServices());
        if (services) placeMenuItems(*services, *c);
        // The breakpoint views offer the data-breakpoint command beside the host's.
        if (const IPtr<IDebuggerMgrServicesExt> ext = DebuggerManagerServicesExt())
            ext->RegisterAddBreakpointAction(c->RunAddDataBreakpointCommand);
        if (services) services->UpdateMenuAccelerators(services->GetMainMenu());
    } catch (...) {
        // Leaves FDebugProCommands null, so that a later event can try the start-up again.
        dropModule();
        throw;
    }
}

// Places each item relative to host items looked up by name. Containers come before their
// contents, because the later calls name them as the reference item.
void TWin32ProductStartup::placeMenuItems(INTAServices& services, TWin32DebugProCommands& cmds)
{
    TWin32DebugProCommands* c = &cmds;
    services.AddImages(c->ImageList1);
    auto has = [&](const char* name) { return services.FindMenuItem(QString::fromLatin1(name)) != nullptr; };
    if (!has("ViewDebugItem")) {
        if (!has("ViewToolWindowsItem"))
            services.AddActionMenu(QStringLiteral("ViewDesktopsMenu"), nullptr, c->ViewToolWindowsItem, false);
        services.AddActionMenu(QStringLiteral("ViewToolWindowsItem"), nullptr, c->ViewDebugItem, false);
    }
    // The first name found wins: with no ViewCPUItem but a ViewModulesItem, the FPU item goes
    // after the latter and ViewWatchesItem is passed over. With none of the three, it goes inside
    // ViewDebugItem.
    bool placed = false;
    for (const char* after : {"ViewCPUItem", "ViewModulesItem", "ViewWatchesItem"})
        if (!placed && has(after)) {
            services.AddActionMenu(QString::fromLatin1(after), c->DebugFPUCommand, c->ViewFPUItem, true);
            placed = true;
        }
    if (!placed)
        services.AddActionMenu(QStringLiteral("ViewDebugItem"), c->DebugFPUCommand, c->ViewFPUItem, true, true);
    // The module's own submenu is used only when the host has none of that name; the fallback at
    // the end relies on one being there.
    if (!has("RunAddBreakItem"))
        services.AddActionMenu(QStringLiteral("RunInspectSeparator"), nullptr, c->RunAddBreakItem, true);
    placed = false;
    for (const char* after : {"RunAddAddressBreakpointItem", "RunAddSourceBreakpointItem"})
        if (!placed && has(after)) {
            services.AddActionMenu(QString::fromLatin1(after), c->RunAddDataBreakpointCommand,
                                   c->RunAddDataBreakpointItem, true);
            placed = true;
        }
    if (!placed)
        services.AddActionMenu(QStringLiteral("RunAddBreakItem"), c->RunAddDataBreakpointCommand,
                               c->RunAddDataBreakpointItem, true, true);
}

namespace Win32DebugProCmd {

namespace {
std::unique_ptr<TWin32ProductStartup> gWin32Startup;
} // namespace

// Repeated calls keep the existing start-up object and its subscription.
void IDERegister()
{
    if (!gWin32Startup) gWin32Startup = std::make_unique<TWin32ProductStartup>();
}

// Destroys the start-up object, and with it the subscription, hooks and module; without one it
// does nothing.
void finalization() { gWin32Startup.reset(); }

// Null before IDERegister and after finalization; the caller does not own the result.
TWin32ProductStartup* Startup() { return gWin32Startup.get(); }

} // namespace Win32DebugProCmd
