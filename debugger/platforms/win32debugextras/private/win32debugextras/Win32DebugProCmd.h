// The package's command module: the View FPU command (also the CPU view's
// hook) and the Run command that adds a data breakpoint, with their menu
// items moved into the IDE's main menu once the main form exists.
#pragma once

#include "win32debugextras/Export.h"

#include "hostcore/Registrations.h"
#include "loom/Menus.h"

#include <QPointer>

struct INTAServices;

namespace FpuView {
class TFPUWindow;
}

class WIN32DEBUGEXTRAS_EXPORT TWin32DebugProCommands : public TComponent {
public:
    explicit TWin32DebugProCommands(TComponent* Owner = nullptr);
    ~TWin32DebugProCommands() override;

    // The FPU view, made on first use.
    QPointer<FpuView::TFPUWindow> FPUWindow;
    kx::RegistrationHandle FPUWindowField; // the host finds the view through FPUWindow

    TActionList* ActionList1 = nullptr;
    TAction* RunAddDataBreakpointCommand = nullptr;
    TAction* DebugFPUCommand = nullptr;
    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* ViewToolWindowsItem = nullptr;
    TMenuItem* ViewDebugItem = nullptr;
    TMenuItem* ViewFPUItem = nullptr;
    TMenuItem* RunAddBreakItem = nullptr;
    TMenuItem* RunAddDataBreakpointItem = nullptr;

    void DebugFPUCommandExecute();
    void DebugFPUCommandUpdate();
    void RunAddDataBreakpointCommandExecute();
    void RunAddDataBreakpointCommandUpdate();
};

class WIN32DEBUGEXTRAS_EXPORT TWin32ProductStartup {
public:
    TWin32ProductStartup();
    ~TWin32ProductStartup();
    TWin32ProductStartup(const TWin32ProductStartup&) = delete;
    TWin32ProductStartup& operator=(const TWin32ProductStartup&) = delete;

    // Sets the host's hooks, makes the module and places its menu items.
    void ProductStartup();
    TWin32DebugProCommands* DebugProCommands() const { return FDebugProCommands; }

private:
    void dropModule();
    // Places the module's menu items by the names of the main menu's own.
    static void placeMenuItems(INTAServices& services, TWin32DebugProCommands& cmds);
    TWin32DebugProCommands* FDebugProCommands = nullptr;
    kx::RegistrationHandle FHandler;
    QMetaObject::Connection FFreeNotification;
};

namespace Win32DebugProCmd {
void IDERegister();
void finalization();
TWin32ProductStartup* Startup();
} // namespace Win32DebugProCmd
