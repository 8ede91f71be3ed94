// The package's command module: the Debug view commands (Event Log,
// Threads, Local Variables, Modules), the module-load breakpoint and
// Inspect commands, their places in the host's main menu, the view fields
// the host finds the views by, and the start-up that builds it all once
// the main form exists.
#pragma once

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

    TActionList* ActionList1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TAction *DebugEventLogCommand = nullptr, *DebugThreadsCommand = nullptr, *DebugLocalVariablesCommand = nullptr,
            *DebugModulesCommand = nullptr, *RunAddModuleLoadBreakpointCommand = nullptr,
            *RunInspectCommand = nullptr;
    TMenuItem *ViewToolWindowsItem = nullptr, *ViewDebugItem = nullptr, *ViewEventLogItem = nullptr,
              *ViewThreadsItem = nullptr, *ViewLocalVariablesItem = nullptr, *ViewModulesItem = nullptr,
              *RunInspectItem = nullptr, *RunAddBreakItem = nullptr, *RunAddModuleLoadBreakpointItem = nullptr;

    void DebugEventLogCommandExecute();
    void DebugThreadsCommandExecute();
    void DebugLocalVariablesCommandExecute();
    void DebugModulesCommandExecute();
    void RunAddModuleLoadBreakpointCommandUpdate();
    void RunAddModuleLoadBreakpointCommandExecute();
    void RunInspectCommandExecute();
    void DebugInspectCommandUpdate();
    // The call stack's "locals of this frame": the Local Variables window
    // made when needed, brought to the front only with DoFocus.
    void CallStackViewLocals(int AFrameNum, bool DoFocus);
    void CanInspectQuery(bool& CanInspect) { CanInspect = true; }

    // Places the menu items by the host's anchors (the start-up does).
    void PlaceMenuItems(INTAServices& Services);
};

// The command module made by the start-up (null before and after).
WORKBENCHEXTRAS_EXPORT TCoreProCommands* Commands();
// The start-up (run once, when the main form exists): the class-model
// hooks, the "Modules View" auto-close entry, the module and its menu
// items; an exception frees the half-built module and propagates.
WORKBENCHEXTRAS_EXPORT void ProductStartup();
// The Modules tab image index (computed when the module is made).
WORKBENCHEXTRAS_EXPORT int ModulesTabImageIndex();

WORKBENCHEXTRAS_EXPORT void IDERegister();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace CoreProCmd
