// The Run menu's own commands over the debugger manager: Run (the current
// process goes on), Program Reset (it ends), and the session's source
// breakpoints (Run > Add Breakpoint > Source Breakpoint...), which Run sets
// in the current process before it goes on.
#pragma once

#include "hostdebugkernel/Export.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

class TDbkAddrBreakpoint;
class TDbkBreakpoint;
class TDebugger;
class TProcess;

namespace kx {

// Run > Run: the session's source breakpoints are set in the current
// process, then it runs; false when there is no started process.
HOSTDEBUGKERNEL_EXPORT bool RunCurrentProcess();
// The debugger of a platform among those that make processes: the one
// whose platform name is that platform, else one whose name holds it
// (compared without regard to case); null when none.
HOSTDEBUGKERNEL_EXPORT TDebugger* DebuggerForPlatform(const QString& Platform);
// Starts the program under the platform's debugger; at its first stop the
// session's source breakpoints are set in it and it runs on.  Null with
// the reason in Error when there is no debugger or it could not start.
HOSTDEBUGKERNEL_EXPORT TProcess* StartUnderDebugger(const QString& Platform, const QString& ExeName,
                                                    const QString& Params, const QString& WorkDir,
                                                    QString* Error = nullptr);
// Run > Step Over and Trace Into: the current thread of the current
// process, stopped, runs one source statement (over calls, or into them);
// false when there is no stopped thread.
HOSTDEBUGKERNEL_EXPORT bool StepCurrentThread(bool Over);
// Run > Run to Cursor: the current process runs until it reaches the line
// (a breakpoint that goes at the next stop); false when there is no stopped
// process or the line cannot take a breakpoint.
HOSTDEBUGKERNEL_EXPORT bool RunCurrentProcessTo(const QString& FileName, std::int32_t Line);
// The session's source breakpoints as set with AddSourceBreakpoint.
HOSTDEBUGKERNEL_EXPORT QList<QPair<QString, std::int32_t>> SessionSourceBreakpoints();
// Run > Program Reset: the current process ends through its debugger;
// false when it offers no reset now.
HOSTDEBUGKERNEL_EXPORT bool ResetCurrentProcess();
// Adds a source breakpoint to the session (set in processes by Run); an
// empty file name or a line below 1 is refused.
HOSTDEBUGKERNEL_EXPORT bool AddSourceBreakpoint(const QString& FileName, std::int32_t Line);
// The host breakpoints set in that process.
HOSTDEBUGKERNEL_EXPORT QList<TDbkBreakpoint*> SourceBreakpointsOf(const TProcess* Process);
// Run > Add Breakpoint > Address Breakpoint...: a breakpoint at a code
// address of the current process, which must be stopped (its kernel then
// stops it there at every PassCount-th pass).  Null with the reason in
// Error otherwise.
HOSTDEBUGKERNEL_EXPORT TDbkBreakpoint* AddAddressBreakpoint(std::uint64_t Address, std::int32_t PassCount = 0,
                                                            QString* Error = nullptr);
// The address breakpoints set in that process.
HOSTDEBUGKERNEL_EXPORT QList<TDbkAddrBreakpoint*> AddressBreakpointsOf(const TProcess* Process);
// The session's breakpoints go (before the debugger packages unload).
HOSTDEBUGKERNEL_EXPORT void ClearSourceBreakpoints();
// Binds RunRunItem, RunResetItem, RunAddSourceBreakpointItem and
// RunAddAddressBreakpointItem of the host's main menu; Source
// Breakpoint... asks for the file and the line, Address Breakpoint...
// shows the address-breakpoint dialog.
HOSTDEBUGKERNEL_EXPORT void InstallRunMenuCommands();

} // namespace kx
