// The package's command module: the Debug view commands (Event Log,
// Threads, Local Variables, Modules), the run commands (Load Process,
// Attach to Process, Run Until Return), the module-load breakpoint and
// Inspect commands, their places in the host's main menu, tool bar and
// editor action list, the view fields the host finds the views by, the
// host hooks it answers, and the start-up that builds it all once the main
// form exists.
#pragma once

#include "hostcore/RegistrationList.h"
#include "workbenchextras/Export.h"

#include "loom/Actions.h"
#include "loom/Component.h"
#include "loom/Menus.h"

#include <QPointer>

namespace DbgLog {
class TDebugLogView;
}
namespace LocalVars {
class TLocalVarsWindow;
}
namespace ThrdStat {
class TThreadStatus;
}
namespace BaseModulesView {
class TModulesView;
}
struct INTAServices;
class TToolButton;

namespace CoreProCmd {

class WORKBENCHEXTRAS_EXPORT TCoreProCommands : public TComponent {
public:
    explicit TCoreProCommands(TComponent* Owner = nullptr);
    ~TCoreProCommands() override;

    // The views, null until first shown (the host clears them through the
    // registered field addresses).
    QPointer<DbgLog::TDebugLogView> DebugLogView;
    QPointer<LocalVars::TLocalVarsWindow> LocalVarsWindow;
    QPointer<ThrdStat::TThreadStatus> ThreadStatus;
    QPointer<BaseModulesView::TModulesView> ModulesView;
    kx::RegistrationList ViewFields;        // the host finds the views through the fields above
    kx::RegistrationHandle ModulesViewKind; // the Modules editor view's kind

    TActionList* ActionList1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TAction *DebugEventLogCommand = nullptr, *DebugThreadsCommand = nullptr, *DebugLocalVariablesCommand = nullptr,
            *LoadProcessCommand = nullptr, *AttachToProcessCommand = nullptr, *RunUntilReturnCommand = nullptr,
            *DebugModulesCommand = nullptr, *RunAddModuleLoadBreakpointCommand = nullptr, *RunInspectCommand = nullptr,
            *DebugInspectCommand = nullptr, *DebugDebugInspectCommand = nullptr;
    TMenuItem *ViewToolWindowsItem = nullptr, *ViewDebugItem = nullptr, *ViewEventLogItem = nullptr,
              *ViewThreadsItem = nullptr, *ViewLocalVariablesItem = nullptr, *ViewModulesItem = nullptr,
              *LoadProcessItem = nullptr, *AttachtoProcessItem = nullptr, *RunUntilReturnItem = nullptr,
              *RunInspectItem = nullptr, *RunAddBreakItem = nullptr, *RunAddModuleLoadBreakpointItem = nullptr;
    // The Run Until Return button the start-up puts on the Debug tool bar
    // (null when the bar has no Step Over button).
    QPointer<TToolButton> RunUntilReturnButton;

    void DebugEventLogCommandExecute();
    void DebugThreadsCommandExecute();
    void DebugLocalVariablesCommandExecute();
    void DebugModulesCommandExecute();
    void RunAddModuleLoadBreakpointCommandUpdate();
    void RunAddModuleLoadBreakpointCommandExecute();
    void LoadProcessCommandUpdate();
    void LoadProcessCommandExecute();
    void RunAttachCommandUpdate(TComponent* Sender);
    void RunAttachCommandExecute();
    void RunUntilReturnCommandUpdate();
    void RunUntilReturnCommandExecute();
    void RunInspectCommandExecute();
    // The editor's Inspect: the editor control that the action list holding
    // the sender serves inspects at its caret.
    void DebugInspectCommandExecute(TComponent* Sender);
    // Visible while inspecting is offered, enabled while it is possible.
    void DebugInspectCommandUpdate(TComponent* Sender);
    // The call stack's "locals of this frame": the Local Variables window
    // made when needed, brought to the front only with DoFocus.
    void CallStackViewLocals(int AFrameNum, bool DoFocus);
    void CanInspectQuery(bool& CanInspect) { CanInspect = true; }

    // Places the menu items by the host's anchors (the start-up does).
    void PlaceMenuItems(INTAServices& Services);
    // Moves the editor's Inspect actions into the editor action list (with
    // their images) and adds the Run Until Return button after the Debug
    // tool bar's Step Over button (the start-up does).
    void PlaceEditorActions();
    void PlaceToolButton();
    // The host's call-stack hook and the debugger manager's can-inspect
    // query point here while the module lives (the start-up sets them, the
    // destructor withdraws them).
    void SetHooks();
    void WithdrawHooks();
};

// The command module made by the start-up (null before and after).
WORKBENCHEXTRAS_EXPORT TCoreProCommands* Commands();
// The start-up (run once, when the main form exists): the class-model
// hooks, the "Modules View" auto-close entry, the module and its menu
// items; an exception frees the half-built module and propagates.
WORKBENCHEXTRAS_EXPORT void ProductStartup();
// The Modules tab image index (computed when the module is made).
WORKBENCHEXTRAS_EXPORT int ModulesTabImageIndex();
// Where the editor's Inspect actions go in the editor action list: at the
// index of these actions when the list has them, else at its end.
inline constexpr const char* kDebugInspectAnchor = "DebugEvaluateCommand";
inline constexpr const char* kDebugDebugInspectAnchor = "DebugAddWatchCommand";

WORKBENCHEXTRAS_EXPORT void IDERegister();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace CoreProCmd
