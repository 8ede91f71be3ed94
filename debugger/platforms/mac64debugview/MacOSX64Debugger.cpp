// The 64-bit macOS debugger, its process and thread, and its registration
// for "OSX64" or "iOSSimulator64".
#include "mac64debugview/MacOSX64Debugger.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdesign/DeviceServicesIntf.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"
#include "nativedebugengine/GDBProcessManager.h"

#include <memory>

QString TMacOSX64Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelOSX64Debugger"); }
QString TMacOSX64Debugger::DoGetDisplayableDebuggerName() { return sBuiltinOSX64Debugger; }
QString TMacOSX64Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqmacos64"); }
std::uint32_t TMacOSX64Debugger::DoGetSupportedLoadProcessCommands()
{
    // The first list is removed from the Linux set and the second added: 0x3DFF loses bits 0 to 4
    // and 13, gains bit 9 and becomes 0x1FE0.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedLoadProcessCommands(), {0, 1, 2, 3, 4, 13}, {9});
}
std::uint32_t TMacOSX64Debugger::DoGetSupportedAttachCommands()
{
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedAttachCommands(), {0, 1, 2, 3});
}
QString TMacOSX64Debugger::DoGetDefaultLauncher() { return QStringLiteral("/usr/X11/bin/xterm -e \"%debuggee%\""); }
TProcessClass TMacOSX64Debugger::DoGetProcessClass()
{
    return [](TDebugger* d) -> TProcess* { return new TMacOSX64Process(d); };
}
QString TMacOSX64Debugger::DoGetAddModuleFilter() { return QStringLiteral("macOS Modules (*.dylib)|*.dylib"); }
QString TMacOSX64Debugger::DoGetOsExceptionTypeDisplayName()
{
    return QStringLiteral("64-bit macOS Mach Exceptions and Signals");
}
// Key under which the exception ranges are kept in the global options, so a changed text would no
// longer find the stored list.
QString TMacOSX64Debugger::DoGetOsExceptionType() { return QStringLiteral("macOS64MachExceptions"); }

TThreadClass TMacOSX64Process::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TMacOSX64Thread(Id, P); };
}

void TMacOSX64Process::EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const
{
    // Only 10 selects the 64-bit target. Any other value, such as 4, gives gcIA32 and "OSX32".
    Cpu = DebugAs == 10 ? gcAMD64 : gcIA32;
    Platform = DebugAs == 10 ? QStringLiteral("OSX64") : QStringLiteral("OSX32");
}

// Chooses between two starts. Without a project, profile services or a matching profile, or on
// another platform, the Linux start runs unchanged. For "iOSSimulator64" the agent runs the
// application first and the session attaches to the id it answers.
IPtr<IGDBProcess> TMacOSX64Process::StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                                 const QStringList& Environment, const QString& WorkDir,
                                                 TGDBLanguage Language, TGDBCPU Cpu, const QString& Platform)
{
    const IPtr<IOTAProject> project = ActiveHostProject();
    auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    // Stays null if the project or the services are missing. The test below relies on this: a
    // non-null profile implies both pointers are set.
    const OTAProfile profile = project && services ? services->GetProfile(RemoteProfileName) : nullptr;
    if (!profile || project->GetCurrentPlatform() != QLatin1String("iOSSimulator64"))
        return TLinuxProcess::StartSession(ExeName, Launcher, Params, Environment, WorkDir, Language, Cpu, Platform);
    // The simulator: the agent's launcher runs the application, the session
    // then takes the prepared command.
    QString device = QStringLiteral("1");
    // Without a device service the name stays "1".
    if (auto sim = Supports<IOTASimulatorDeviceServices>(KestrixIDEServices()))
        device = sim->GetSimulatorDevice(GetProjectDeviceFamily(project));
    const QString launcher = services->GetIOSLauncher(profile, device, false, nullptr);
    QString error;
    int remoteId = 0;
    // Run reports through its out parameters: remoteId on success, error on failure. The throw
    // comes before any session exists, so a failed run attaches nothing.
    if (!services->Run(profile, ExeName, QString(), Params, launcher, WorkDir, Environment, GetIOSBundleId(project),
                       error, remoteId, nullptr))
        throw EDbkError(error);
    // The target is fixed here, and the Cpu and Platform passed in are used only on the Linux
    // path.
    return TGDBProcessManager::AttachProcess(Listener(), remoteId, RemoteProfileName, QStringLiteral("OSX64"), Language,
                                             gcAMD64);
}

TMacOSX64Thread::TMacOSX64Thread(std::uint32_t ThreadId, TProcess* Process) : TLinux64Thread(ThreadId, Process)
{
    // Set in the body, after the base constructor, because an inherited member cannot be named in
    // the initializer list.
    MessageOffset = 8;
}

namespace Mac64Debug {

namespace {
// Sole owner of the registration. Null means not registered, or already finalized.
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    // A repeated call changes nothing, so the debugger is not registered twice.
    if (gStartup) return;
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("OSX64"), QStringLiteral("iOSSimulator64")},
        [] { return std::make_unique<TMacOSX64Debugger>(); }, PosixExceptionList(false, false), false);
}

// Ends the registration and takes the debugger out of the debug manager. A pointer from Instance()
// must not be used afterwards.
void finalization() { gStartup.reset(); }

// Can be null even after IDERegister: no debugger exists until the main form is created with one
// of the two platforms known.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace Mac64Debug
