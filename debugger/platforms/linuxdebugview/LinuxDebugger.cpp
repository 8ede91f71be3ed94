// The Linux 64-bit debugger, the family's set-next-statement, and the
// package's registration with the host when the main form exists.
#include "linuxdebugview/LinuxDebugger.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/LinuxDebug.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include <memory>

// --- TLinuxDebugger -----------------------------------------------------------

IGDBProcess* TLinuxDebugger::currentSession()
{
    // The debugger manager has one current process, which may belong to another debugger; the
    // owner test keeps this family from acting on a foreign session.
    TProcess* p = DebugMgr().CurrentProcess();
    if (!p || p->Debugger() != this) return nullptr;
    IPtr<IImplementation> impl = Supports<IImplementation>(p->GetDbkProc());
    auto* w = impl ? dynamic_cast<TDbkProcWrapper*>(impl->GetInstance()) : nullptr;
    return w ? w->GDBProcess() : nullptr;
}

// False without a session or a matching location. On success FNextLocation holds the address that
// DoSetNextStatement will use.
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
    // Asking first and then setting the same line costs one search, since the stored location is
    // reused. A different line or file name triggers a new one.
    if (Line != FNextLocation.Line || file != FNextLocation.Source) s->FindSourceLocation(file, Line, FNextLocation);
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
    // The class is passed as a factory, so the host can create a process without knowing its type;
    // the caller receives the raw pointer.
    return [](TDebugger* d) -> TProcess* { return new TLinux64Process(d); };
}
QString TLinux64Debugger::DoGetAddModuleFilter() { return QStringLiteral("Linux Modules (*.so)|*.so"); }
QString TLinux64Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("64-bit Linux Exceptions and Signals");
}
QString TLinux64Debugger::DoGetOsExceptionType() { return QStringLiteral("Linux64Exceptions"); }

// --- registration -------------------------------------------------------------

TProductStartup::TProductStartup(QStringList PlatformIds, TMakeDebugger Make, QList<TExceptionRange> Exceptions,
                                 bool Flag)
    : platformIds_(std::move(PlatformIds)), make_(std::move(Make)), exceptions_(std::move(Exceptions)), flag_(Flag)
{
    // The callback captures this, so handler_ has to be released before the members it uses are
    // destroyed.
    handler_ = kx::addHandler(MainFormCreated(), [this] { mainFormCreated(); });
}

TProductStartup::~TProductStartup()
{
    // Teardown runs against the order of setup: the event handler first, then the registration,
    // whose callback still uses the debugger pointer, and the debugger itself last.
    handler_.reset();
    registered_.reset();
    debugger_.reset();
}

void TProductStartup::mainFormCreated()
{
    // Makes the event harmless when it comes again: one startup object creates at most one
    // debugger.
    if (debugger_) return;
    auto ps = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (!ps) return;
    bool known = false;
    // One known platform out of the list is enough, and once known is true the remaining ids are
    // no longer asked for. An empty list registers nothing.
    for (const QString& id : platformIds_) known = known || ps->IsPlatformKnown(id);
    if (!known) return;
    debugger_ = make_();
    // A factory may return null; then no exceptions are added and nothing is registered.
    if (!debugger_) return;
    // The type name and display name come from the new debugger, so this step follows its
    // creation; it comes before registration so that the defaults exist when the host gets the
    // debugger.
    FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger_->GetOsExceptionType(),
                                                   debugger_->GetOsExceptionTypeDisplayName(), exceptions_, flag_);
    DebuggerManagerServices().RegisterDebugger(debugger_.get());
    // Set only after RegisterDebugger, so the early returns above leave no unregister call behind.
    // The callback holds a raw pointer, which is why the destructor resets registered_ before
    // debugger_.
    registered_ = kx::RegistrationHandle([d = debugger_.get()] { DebuggerManagerServices().UnregisterDebugger(d); });
}

namespace LinuxDebug {

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    if (gStartup) return;
    // The shared startup class gets its Linux 64-bit parts here: the platform id to look for, the
    // factory and the exception list. The work itself waits for the main form event.
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("Linux64")}, [] { return std::make_unique<TLinux64Debugger>(); },
        PosixExceptionList(true, true), true);
}

void finalization() { gStartup.reset(); }

// Callers must expect null, as the startup object can exist for some time before its debugger
// does.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace LinuxDebug
