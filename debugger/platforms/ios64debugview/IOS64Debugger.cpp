// The 64-bit iOS device debugger and its registration for "iOSDevice64".
#include "ios64debugview/IOS64Debugger.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"

#include <memory>

QString TIOS64Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelIOS64DeviceDebugger"); }
QString TIOS64Debugger::DoGetDisplayableDebuggerName() { return sBuiltinIOS64Debugger; }
QString TIOS64Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqios64"); }
QString TIOS64Debugger::DoGetDefaultLauncher() { return QStringLiteral("lldb.exe"); }
TProcessClass TIOS64Debugger::DoGetProcessClass()
{
    // The factory fixes the process class, and with it the LLDB option and the thread class used
    // for this debugger's sessions.
    return [](TDebugger* d) -> TProcess* { return new TIOS64Process(d); };
}
QString TIOS64Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("64-bit iOS Exceptions and Signals");
}
QString TIOS64Debugger::DoGetOsExceptionType() { return QStringLiteral("iOS64Exceptions"); }

TThreadClass TIOS64Process::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TIOS64Thread(Id, P); };
}

// Each offset is twice the 32-bit one (-76, -68 and 8), which keeps the same slot numbers with
// 8-byte slots: -19, -17 and 2. Change both constructors together if a slot moves.
TIOS64Thread::TIOS64Thread(std::uint32_t ThreadId, TProcess* Process) : TIOSThread(ThreadId, Process, true)
{
    ClassNameOffset = -152;
    ParentOffset = -136;
    MessageOffset = 16;
}

namespace IOS64Debug {

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    if (gStartup) return;
    // With the second flag false the exception list has 31 entries, one fewer than for 32-bit
    // devices.
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("iOSDevice64")}, [] { return std::make_unique<TIOS64Debugger>(); },
        PosixExceptionList(true, false), true);
}

// Safe to repeat: resetting an empty pointer does nothing, and a later IDERegister can then
// register anew.
void finalization() { gStartup.reset(); }

TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace IOS64Debug
