// The Android debugger, its process and thread, and its registration for
// "Android".
#include "androiddebugview/AndroidDebugger.h"

#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdesign/DeviceServicesIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"
#include "nativedebugengine/GDBProcessManager.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {
// The profile of the local agent, used when the run names none.
const QString kLocalAgentProfile = QStringLiteral("@pqh_@@bjfeb_@@@bkxjmen_zjzc");
} // namespace

QString TAndroidDebugger::DoGetDebuggerName() { return QStringLiteral("VantrelAndroidDebugger"); }
QString TAndroidDebugger::DoGetDisplayableDebuggerName() { return sBuiltinAndroidDebugger; }
QString TAndroidDebugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqandroid"); }
// Takes command 3 out of the Linux set, which leaves 0x07, commands 0 to 2.
std::uint32_t TAndroidDebugger::DoGetSupportedRunParametersCommands()
{
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedRunParametersCommands(), {3});
}
std::uint32_t TAndroidDebugger::DoGetSupportedLoadProcessCommands()
{
    // Each number is a bit position to drop: 5 to 10 make 0x7E0 and 13 makes 0x2000, together
    // 0x27E0.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedLoadProcessCommands(), {5, 6, 7, 8, 9, 10, 13});
}
std::uint32_t TAndroidDebugger::DoGetSupportedAttachCommands()
{
    // Dropping commands 0 to 3 leaves an empty mask, so no attach command is offered.
    return ChangeCommandSet(TLinuxDebugger::DoGetSupportedAttachCommands(), {0, 1, 2, 3});
}
QString TAndroidDebugger::DoGetDefaultLauncher() { return QStringLiteral("gdb.exe"); }
TProcessClass TAndroidDebugger::DoGetProcessClass()
{
    return [](TDebugger* d) -> TProcess* { return new TAndroidProcess(d); };
}
QString TAndroidDebugger::DoGetAddModuleFilter() { return QStringLiteral("Android Modules (*.so)|*.so"); }
QString TAndroidDebugger::DoGetOsExceptionTypeDisplayName() { return QStringLiteral("Android Exceptions and Signals"); }
QString TAndroidDebugger::DoGetOsExceptionType() { return QStringLiteral("AndroidExceptions"); }

TThreadClass TAndroidProcess::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TAndroidThread(Id, P); };
}

// Sets both outputs whatever the debug-as value is. The values must agree with the ones
// StartSession passes when it attaches, and with the ARM base class of TAndroidThread.
void TAndroidProcess::EngineTarget(std::int32_t, TGDBCPU& Cpu, QString& Platform) const
{
    Cpu = gcARM32;
    Platform = QStringLiteral("Android");
}

QString TAndroidProcess::FrontEndPath()
{
    // The kernel recognises the front end by its file name, which stays
    // "androidgdb.exe" here too.
    const QString kpx = qEnvironmentVariable("KPX");
    // An empty KPX counts as unset. "/opt/kpx" and "/opt/kpx/" both give
    // "/opt/kpx/bin/androidgdb.exe".
    if (!kpx.isEmpty()) {
        QString dir = kpx;
        if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\'))) dir += QLatin1Char('/');
        return dir + QStringLiteral("bin/androidgdb.exe");
    }
    // applicationDirPath needs an application object, so without one the current directory stands
    // in.
    const QString here = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return here + QStringLiteral("/androidgdb.exe");
}

// Picks one of three starts: under the given launcher, by attaching through the named remote
// profile, or by attaching locally with a command file. For both attaches the application is run
// first, because Run supplies the id to attach to.
IPtr<IGDBProcess> TAndroidProcess::StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                                const QStringList& Environment, const QString& WorkDir,
                                                TGDBLanguage Language, TGDBCPU Cpu, const QString& Platform)
{
    if (!Launcher.isEmpty())
        return TGDBProcessManager::CreateProcess(Listener(), ExeName, Params, WorkDir, RemoteProfileName, Platform,
                                                 Language, Cpu, Launcher);
    // These keep 0 and an empty string when no project, service or profile is found. Nothing is
    // run then, and the attach below receives them as they are.
    int remoteId = 0;
    QString commandFile;
    const IPtr<IOTAProject> project = ActiveHostProject();
    auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const OTAProfile profile =
        project && services ? services->GetProfile(RemoteProfileName.isEmpty() ? kLocalAgentProfile : RemoteProfileName)
                            : nullptr;
    // A non-null profile implies that project and services were both set, so the block uses them
    // without further tests.
    if (profile) {
        const QString launcher = services->GetAndroidLauncher(profile, GetProjectDeviceFamily(project), true, nullptr);
        QString error;
        // Fills in the id and the command file on success. A failure throws here with the run's
        // own text, before any session exists.
        if (!services->Run(profile, ExeName, QString(), Params, launcher, WorkDir, Environment,
                           GetAndroidPackageName(project), error, remoteId, commandFile, nullptr))
            throw EDbkError(error);
    }
    // The test is on the name the run gave, not on the profile found, so a run through the default
    // local profile still takes the local attach.
    if (!RemoteProfileName.isEmpty())
        return TGDBProcessManager::AttachProcess(Listener(), remoteId, RemoteProfileName, QStringLiteral("Android"),
                                                 Language, gcARM32);
    return TGDBProcessManager::AttachProcess(Listener(), commandFile, remoteId, QStringLiteral("Android"), Language,
                                             gcARM32, FrontEndPath());
}

// The offsets are base class members, so they are assigned in the body, after the base constructor
// has run.
TAndroidThread::TAndroidThread(std::uint32_t ThreadId, TProcess* Process) : TLinuxArmThread(ThreadId, Process, false)
{
    ClassNameOffset = -76;
    ParentOffset = -68;
    MessageOffset = 8;
}

namespace AndroidDebug {

namespace {
// Owns the registration; a null pointer means not registered.
std::unique_ptr<TProductStartup> gStartup;
} // namespace

void IDERegister()
{
    // A repeated call keeps the existing registration and its debugger.
    if (gStartup) return;
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("Android")}, [] { return std::make_unique<TAndroidDebugger>(); },
        PosixExceptionList(true, false), true);
}

// Drops the registration, after which Instance returns null and IDERegister can register afresh.
void finalization() { gStartup.reset(); }

TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace AndroidDebug
