// The Linux 64-bit debugger, the family's set-next-statement, and the
// package's registration with the host when the main form exists.
#include "linuxdebugview/LinuxDebugger.h"

#include "linuxdebugview/LinuxDebug.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/TargetTables.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include <memory>

// --- TLinuxDebugger -----------------------------------------------------------

IGDBProcess* TLinuxDebugger::currentSession()
{
    // A session is found only through the manager's current process, and only if that process
    // belongs to this debugger. A missing process, wrapper or session gives null, which both
    // callers test before use.
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || p->Debugger() != this) return nullptr;
    IPtr<IImplementation> impl = Supports<IImplementation>(p->GetDbkProc());
    auto* w = impl ? dynamic_cast<TDbkProcWrapper*>(impl->GetInstance()) : nullptr;
    return w ? w->GDBProcess() : nullptr;
}

// The search writes its result into FNextLocation, so the answer given here also prepares the jump
// that DoSetNextStatement makes for the same file and line.
bool TLinuxDebugger::DoCanSetNextStatement(const QString& FileName, std::int32_t Line)
{
    IGDBProcess* s = currentSession();
    return s && s->FindSourceLocation(FileNameOnly(FileName), Line, FNextLocation);
}

bool TLinuxDebugger::DoSetNextStatement(const QString& FileName, std::int32_t Line, QString&)
{
    IGDBProcess* s = currentSession();
    if (!s) return false;
    const QString file = FileNameOnly(FileName);
    // FNextLocation still holds the last search, so the lookup is repeated only when the line or
    // the bare file name differs. Both sides are compared without directories, as the search
    // itself is made with FileNameOnly.
    if (Line != FNextLocation.Line || file != FNextLocation.Source)
        s->FindSourceLocation(file, Line, FNextLocation);
    return s->SetNewEip(FNextLocation.Address);
}

// --- TLinux64Debugger ---------------------------------------------------------

QString TLinux64Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelLinux64Debugger"); }
QString TLinux64Debugger::DoGetDisplayableDebuggerName() { return sBuiltinLinux64Debugger; }
QString TLinux64Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqlinux64"); }
std::uint32_t TLinux64Debugger::DoGetSupportedRunParametersCommands()
{
    return TLinuxDebugger::DoGetSupportedRunParametersCommands();
}
std::uint32_t TLinux64Debugger::DoGetSupportedLoadProcessCommands()
{
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedLoadProcessCommands(), {0, 1, 2, 3, 4, 13}, {9});
}
std::uint32_t TLinux64Debugger::DoGetSupportedAttachCommands()
{
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedAttachCommands(), {0, 1, 2, 3});
}
QString TLinux64Debugger::DoGetDefaultLauncher() { return QStringLiteral("/usr/bin/xterm -e \"%debuggee%\""); }
TProcessClass TLinux64Debugger::DoGetProcessClass()
{
    // Each call makes a new process bound to the given debugger and hands the raw pointer to the
    // caller; nothing here keeps it.
    return [](TDebugger* d) -> TProcess* { return new TLinux64Process(d); };
}
QString TLinux64Debugger::DoGetAddModuleFilter() { return QStringLiteral("Linux Modules (*.so)|*.so"); }
QString TLinux64Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("64-bit Linux Exceptions and Signals");
}
QString TLinux64Debugger::DoGetOsExceptionType() { return QStringLiteral("Linux64Exceptions"); }

// --- registration -------------------------------------------------------------

namespace LinuxDebug {

// Registers the debugger once the main form exists and the host knows the
// platform; unregisters and frees it when the package goes.
class TProductStartup {
public:
    // Construction only subscribes. The debugger is made later, in mainFormCreated, because the
    // platform services are asked at that point. The handler captures this, so it must be removed
    // before the object dies.
    TProductStartup()
    {
        handler_ = MainFormCreated().Add([this] { mainFormCreated(); });
    }
    // The order matters: first the handler goes, so no event can create a debugger during
    // teardown, then the host drops its raw pointer, and only then is the object freed.
    ~TProductStartup()
    {
        MainFormCreated().Remove(handler_);
        if (debugger_) {
            DebuggerManagerServices().UnregisterDebugger(debugger_.get());
            debugger_.reset();
        }
    }
    TDebugger* Debugger() const { return debugger_.get(); }

private:
    void mainFormCreated()
    {
        // A repeated event finds the debugger already made and leaves it, so it is registered
        // once.
        if (debugger_) return;
        auto ps = Supports<IOTAPlatformServices>(KestrixIDEServices());
        // If the platform is unknown, debugger_ stays null, the destructor has nothing to
        // unregister, and a later event would try again.
        if (!ps || !ps->IsPlatformKnown(QStringLiteral("Linux64"))) return;
        debugger_ = std::make_unique<TLinux64Debugger>();
        // The exception list is filed under the debugger's own type name, so the object must exist
        // first; the list is in place before the host receives the debugger.
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger_->GetOsExceptionType(),
                                                       debugger_->GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        DebuggerManagerServices().RegisterDebugger(debugger_.get());
    }

    std::unique_ptr<TLinux64Debugger> debugger_;
    int handler_ = -1;
};

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    // A second call keeps the first startup object, since another one would subscribe and register
    // again.
    if (!gStartup) gStartup = std::make_unique<TProductStartup>();
}

void finalization() { gStartup.reset(); }

// Null before IDERegister, until the main form event has made the debugger, and after
// finalization.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace LinuxDebug
