// The extension interface of the debugger manager services: packages hand it
// the actions that add a kind of breakpoint of their own (a data breakpoint,
// say), which the breakpoint views offer beside the host's.
#pragma once

#include "hostdebugkernel/Export.h"

#include "loom/Actions.h"
#include "rtl/Interfaces.h"

#include <QList>

struct IDebuggerMgrServicesExt : IInterface {
    KX_INTERFACE(IDebuggerMgrServicesExt, IInterface, "{47BAE4F3-8359-4735-A675-58202F92411B}");
    // Adds an action that adds a breakpoint; one registered before stays
    // where it is.  A registered action that is freed drops out by itself.
    virtual void RegisterAddBreakpointAction(TAction* Action) = 0;
    // The registered actions still alive, in the order registered.
    virtual QList<TAction*> GetAddBreakpointActions() = 0;

protected:
    ~IDebuggerMgrServicesExt() = default;
};

// The debugger manager services as that interface.
HOSTDEBUGKERNEL_EXPORT IPtr<IDebuggerMgrServicesExt> DebuggerManagerServicesExt();
