// The iOS family and the 32-bit iOS device debugger, with its registration
// for "iOSDevice32".
#include "ios32debugview/IOSDebugger.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdesign/DeviceServicesIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"
#include "nativedebugengine/GDBProcessManager.h"

#include <memory>

// --- the family -----------------------------------------------------------------

std::uint32_t TIOSDebugger::DoGetSupportedRunParametersCommands()
{
    // ChangeCommandSet takes the inherited bit set, the bit numbers to clear and, optionally,
    // those to set. Clearing bit 3 leaves 0x07, which the tests of both device debuggers expect.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedRunParametersCommands(), {3});
}
std::uint32_t TIOSDebugger::DoGetSupportedLoadProcessCommands()
{
    // Clears bits 0 to 4 and 13 (mask 0x201F), then sets bit 9, which the inherited set lacks:
    // 0x3DFF becomes 0x1DE0, then 0x1FE0.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedLoadProcessCommands(), {0, 1, 2, 3, 4, 13}, {9});
}
std::uint32_t TIOSDebugger::DoGetSupportedAttachCommands()
{
    // Clearing bits 0 to 3 empties the set; the result is 0.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedAttachCommands(), {0, 1, 2, 3});
}
QString TIOSDebugger::DoGetAddModuleFilter() { return QStringLiteral("iOS Modules (*.dylib)|*.dylib"); }

// The choice rests on DebugAs alone: 6 selects ARM32 and every other value falls to ARM64, so the
// 64-bit debugger's 8 needs no case of its own.
void TIOSProcess::EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const
{
    Cpu = DebugAs == 6 ? gcARM32 : gcARM64;
    Platform = DebugAs == 6 ? QStringLiteral("iOSDevice32") : QStringLiteral("iOSDevice64");
}

IPtr<IGDBProcess> TIOSProcess::StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                            const QStringList& Environment, const QString& WorkDir,
                                            TGDBLanguage Language, TGDBCPU Cpu, const QString& Platform)
{
    // A local launcher creates the process directly. Without one the agent runs the application
    // first and the session then attaches to the id that Run fills in.
    if (!Launcher.isEmpty())
        return TGDBProcessManager::CreateProcess(Listener(), ExeName, Params, WorkDir, RemoteProfileName, Platform,
                                                 Language, Cpu, Launcher);
    int remoteId = 0;
    const IPtr<IOTAProject> project = ActiveHostProject();
    auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const OTAProfile profile = project && services ? services->GetProfile(RemoteProfileName) : nullptr;
    if (profile) {
        // The space is added even when the option is empty. With a launcher "ioslaunch", a 64-bit
        // process sends "ioslaunch -a arm64 -n" and a 32-bit one "ioslaunch ". The true asks for
        // the debug launcher.
        const QString launcher = services->GetIOSLauncher(profile, GetProjectDeviceFamily(project), true, nullptr)
                                 + QLatin1Char(' ') + GetLLDBOption();
        QString error;
        // A failed run throws with the text Run left in error, before AttachProcess is reached, so
        // no session is made.
        if (!services->Run(profile, ExeName, QString(), Params, launcher, WorkDir, Environment, GetIOSBundleId(project),
                           error, remoteId, nullptr))
            throw EDbkError(error);
    }
    return TGDBProcessManager::AttachProcess(Listener(), remoteId, RemoteProfileName, Platform, Language, Cpu);
}

void TIOSProcess::Started()
{
    // Only a restarted start differs from the inherited one: it posts a message and does not
    // replay a stop held from before the restart.
    if (!FRestart.load()) {
        TLinuxProcess::Started();
        return;
    }
    FStarted = true;
    if (!Debugger()) return;
    // PendingRun is used up here, and PendingRunSecond counts only while it is set: 9 for a second
    // pending run, 8 for a first, 10 when none is pending.
    if (PendingRun) {
        PendingRun = false;
        Debugger()->PostDebugMessage(PendingRunSecond ? 9 : 8, this);
    } else {
        Debugger()->PostDebugMessage(10, this);
    }
}

// --- 32-bit devices ---------------------------------------------------------------

QString TIOS32Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelIOS32DeviceDebugger"); }
QString TIOS32Debugger::DoGetDisplayableDebuggerName() { return sBuiltinIOS32Debugger; }
QString TIOS32Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqios32"); }
QString TIOS32Debugger::DoGetDefaultLauncher() { return QStringLiteral("gdb.exe"); }
TProcessClass TIOS32Debugger::DoGetProcessClass()
{
    return [](TDebugger* d) -> TProcess* { return new TIOS32Process(d); };
}
QString TIOS32Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("32-bit iOS Exceptions and Signals");
}
QString TIOS32Debugger::DoGetOsExceptionType() { return QStringLiteral("iOS32Exceptions"); }

TThreadClass TIOS32Process::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TIOS32Thread(Id, P); };
}

// The offsets are assigned after the base constructor, so they replace whatever it set. In 4-byte
// steps they are -19, -17 and 2; TIOS64Thread has the same steps of 8 bytes.
TIOS32Thread::TIOS32Thread(std::uint32_t ThreadId, TProcess* Process) : TIOSThread(ThreadId, Process, false)
{
    ClassNameOffset = -76;
    ParentOffset = -68;
    MessageOffset = 8;
}

namespace IOS32Debug {

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    // A repeated call keeps the first registration.
    if (gStartup) return;
    // The debugger is passed as a factory, so TProductStartup decides when to build it. With both
    // flags true the exception list has 32 entries and ends in EXC_BAD_ACCESS.
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("iOSDevice32")}, [] { return std::make_unique<TIOS32Debugger>(); },
        PosixExceptionList(true, true), true);
}

void finalization() { gStartup.reset(); }

// Null before IDERegister and again after finalization, so callers must check the result.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace IOS32Debug
