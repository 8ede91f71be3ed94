// The Run menu's own commands over the debugger manager: Run (the current
// process goes on), Program Reset (it ends), and the session's source
// breakpoints (Run > Add Breakpoint > Source Breakpoint...), which Run sets
// in the current process before it goes on.
#pragma once

#include "hostdebugkernel/Export.h"

#include <QList>
#include <QString>

#include <cstdint>

class TDbkBreakpoint;
class TProcess;

namespace kx {

// Run > Run: the session's source breakpoints are set in the current
// process, then it runs; false when there is no started process.
HOSTDEBUGKERNEL_EXPORT bool RunCurrentProcess();
// Run > Program Reset: the current process ends through its debugger;
// false when it offers no reset now.
HOSTDEBUGKERNEL_EXPORT bool ResetCurrentProcess();
// Adds a source breakpoint to the session (set in processes by Run); an
// empty file name or a line below 1 is refused.
HOSTDEBUGKERNEL_EXPORT bool AddSourceBreakpoint(const QString& FileName, std::int32_t Line);
// The host breakpoints set in that process.
HOSTDEBUGKERNEL_EXPORT QList<TDbkBreakpoint*> SourceBreakpointsOf(const TProcess* Process);
// The session's breakpoints go (before the debugger packages unload).
HOSTDEBUGKERNEL_EXPORT void ClearSourceBreakpoints();
// Binds RunRunItem, RunResetItem and RunAddSourceBreakpointItem of the
// host's main menu; Source Breakpoint... asks for the file and the line.
HOSTDEBUGKERNEL_EXPORT void InstallRunMenuCommands();

} // namespace kx
