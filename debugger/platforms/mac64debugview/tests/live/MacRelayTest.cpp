// The 64-bit macOS debugger's start modes.  Relayed through the stand-in
// agent, with our LLDB front standing in for the Mac's debugger: a remote
// start under a launcher (the console as a prepared command, the front end
// runs the program), and the iOS-simulator start (the agent's simulator
// launcher runs the application, the session attaches to it under the pid
// Run answered).  Without a launcher the local front end runs the program.
// Each stops on the host, is paused and ends.
#include "RelayFixture.h"
#include "ToolTruths.h"

#include "GDBProcess.h"

#include "hostdesign/DeviceServices.h"
#include "linuxdebugview/TargetTables.h"
#include "mac64debugview/MacOSX64Debugger.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

qint64 ParentOf(qint64 Pid)
{
    QFile s(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!s.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = s.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Whether Pid descends from Ancestor (within a few generations).
bool StartedBy(qint64 Pid, qint64 Ancestor)
{
    for (int i = 0; i < 6 && Pid > 1; ++i) {
        Pid = ParentOf(Pid);
        if (Pid == Ancestor) return true;
    }
    return false;
}

void WriteScript(const QString& Path, const QByteArray& Text)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The host's simulator-device service: one simulator per device family.
class TSimulatorDevices : public TInterfacedObject, public IOTASimulatorDeviceServices {
public:
    KX_INTERFACES(IOTASimulatorDeviceServices)
    QString GetSimulatorDevice(const QString& DeviceFamily) override
    {
        Asked << DeviceFamily;
        return QStringLiteral("sim-") + DeviceFamily;
    }
    QStringList Asked;
};

// What the project answers about its device.
class TDeviceInfo : public TInterfacedObject, public IOTAProjectDeviceInfo {
public:
    KX_INTERFACES(IOTAProjectDeviceInfo)
    QString GetDeviceFamily() override { return QStringLiteral("iPhone"); }
    QString GetIOSBundleId() override { return QStringLiteral("com.example.relay"); }
    QString GetAndroidPackageName() override { return QString(); }
};

class MacRelay : public RelayFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RelayFixture::SetUp());
        // The agent's console program, and its simulator launcher.
        WriteScript(dir_.filePath(QStringLiteral("outriderconsole")), "#!/bin/sh\nexec \"$@\"\n");
        ASSERT_NO_FATAL_FAILURE(writeLauncher(QStringLiteral("simlaunch")));
        startAgent({{"lldb", EnvPath("KX_LLDB_FRONT")},
                    {"platform", QStringLiteral("OSX64")},
                    {"environment", QJsonObject{{"Outrider", dir_.path()}}},
                    {"iosLaunchers", QJsonObject{{"sim-iPhone", QJsonObject{{"run", launcher_}}}}}});
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger_.GetOsExceptionType(),
                                                       debugger_.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(false, false), false);
    }

    // A project of Platform with the profile "mac", and a process of it.
    TMacOSX64Process* newProcess(const QString& Platform)
    {
        addProfile(QStringLiteral("mac"), QStringLiteral("OSX64"));
        const IPtr<IOTAProject> project = kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), Platform);
        IPtr<TDeviceInfo> info(new TDeviceInfo);
        Supports<IOTADocumentModule>(project)->AddModuleHandler(
            IPtr<IInterface>(static_cast<IOTAProjectDeviceInfo*>(info.get())));
        kx::openProject(project);
        auto* process = dynamic_cast<TMacOSX64Process*>(debugger_.NewProcess());
        process_ = process;
        if (process) process->RemoteProfileName = QStringLiteral("mac");
        return process;
    }

    // With HeldAtMain, the session ran the program to its entry point and
    // that first stop reaches the host at Started (an application the
    // agent's launcher already runs has passed it).  Then run, a pause that
    // stops it on the host, and the end of the program.
    void runPauseAndEnd(TMacOSX64Process* Process, bool HeldAtMain)
    {
        if (HeldAtMain) {
            ASSERT_TRUE(PumpUntil([&] { return Process->HeldStopThreadId() != -1; }));
        }
        int stops = 0;
        const int handler = DebugMgr().ThreadStateChanged.Add([&](Debug::TThread* t, std::int32_t e) {
            if (e == tnStopped && t->Process() == Process) ++stops;
        });
        Process->SetExceptOption();
        Process->Started();
        if (HeldAtMain) {
            EXPECT_EQ(stops, 1);
            ASSERT_NE(DebugMgr().CurrentThread(), nullptr);
            EXPECT_EQ(DebugMgr().CurrentThread()->GetCodePos().Line,
                      tooltruths::MarkerLine(EnvPath("KX_DEBUGGEE_SOURCES") + QStringLiteral("/exitcode.c"),
                                             QStringLiteral("strcmp(argv[1], \"wait\")")));
        }
        ASSERT_EQ(Process->GetDbkProc()->run(), DBK_OK);
        PumpFor(500);
        const int before = stops;
        ASSERT_EQ(Process->GetDbkProc()->stop(), DBK_OK);
        EXPECT_TRUE(PumpUntil([&] { return stops > before; }));
        DebugMgr().ThreadStateChanged.Remove(handler);
        EXPECT_TRUE(ProcessAlive(app_));
        Process->GetDbkProc()->terminate(0);
        EXPECT_TRUE(PumpUntil([&] { return !ProcessAlive(app_); }));
    }

    TMacOSX64Debugger debugger_;
};

TEST_F(MacRelay, ALauncherRunsTheConsoleAndTheLLDBFrontRunsTheProgram)
{
    TMacOSX64Process* process = newProcess(QStringLiteral("OSX64"));
    ASSERT_NE(process, nullptr);
    // "env" stands for the terminal launcher: it exists on the agent's host.
    ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("exitcode")), QStringLiteral("env"),
                                       QStringLiteral("wait"), {}, dir_.path(), 10));
    ASSERT_TRUE(process->GetDbkProc());
    // The console ran under the launcher as a prepared command.
    const QList<QJsonObject> runs = agent_->calls(QStringLiteral("Run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]["in"].toObject()["Launcher"].toString(), QStringLiteral("env"));
    const QJsonObject in = runs[0]["in"].toObject();
    EXPECT_TRUE((in["Dir"].toString() + in["Name"].toString()).endsWith(QStringLiteral("outriderconsole")))
        << qPrintable(QJsonDocument(in).toJson());
    auto* session = dynamic_cast<TGDBProcess*>(process->GDBProcess());
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->IsLLDB());
    app_ = process->GDBProcess()->GetPid();
    ASSERT_GT(app_, 1);
    EXPECT_TRUE(ProcessTraced(app_));
    runPauseAndEnd(process, true);
}

TEST_F(MacRelay, WithoutALauncherTheLocalFrontEndRunsTheProgram)
{
    // The local front end is "gdb.exe" by its Linux name: our vendor gdb.
    ASSERT_TRUE(QFile::link(EnvPath("KX_VENDOR_GDB"), dir_.filePath(QStringLiteral("gdb"))));
    TScopedEnv path("PATH", QFile::encodeName(dir_.path()) + ':' + qgetenv("PATH"));
    TMacOSX64Process* process = newProcess(QStringLiteral("OSX64"));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("exitcode")), QString(), QStringLiteral("wait"), {},
                                       dir_.path(), 10));
    ASSERT_TRUE(process->GetDbkProc());
    EXPECT_TRUE(agent_->calls(QStringLiteral("Run")).isEmpty());
    app_ = process->GDBProcess()->GetPid();
    ASSERT_GT(app_, 1);
    // The program's debugger was started by this process, not the agent.
    EXPECT_TRUE(StartedBy(app_, QCoreApplication::applicationPid()));
    EXPECT_TRUE(ProcessTraced(app_));
    runPauseAndEnd(process, true);
}

TEST_F(MacRelay, TheSimulatorLauncherRunsTheAppAndTheSessionAttachesToIt)
{
    IPtr<TSimulatorDevices> simulators(new TSimulatorDevices);
    addExtension(IPtr<IOTASimulatorDeviceServices>(simulators.get()));
    TMacOSX64Process* process = newProcess(QStringLiteral("iOSSimulator64"));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("exitcode")), QString(), QStringLiteral("wait"), {},
                                       dir_.path(), 10));
    ASSERT_TRUE(process->GetDbkProc());
    // The simulator of the project's device family, its run launcher.
    EXPECT_EQ(simulators->Asked, QStringList{QStringLiteral("iPhone")});
    const QList<QJsonObject> asked = agent_->calls(QStringLiteral("GetIOSLauncher"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0]["in"].toObject(), (QJsonObject{{"DeviceFamily", "sim-iPhone"}, {"Debug", false}}));
    const QList<QJsonObject> runs = agent_->calls(QStringLiteral("Run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]["in"].toObject()["Launcher"].toString(), launcher_);
    EXPECT_EQ(runs[0]["in"].toObject()["UserName"].toString(), QStringLiteral("com.example.relay"));
    // The launcher ran the application; the session attached to it.
    ASSERT_NO_FATAL_FAILURE(readAppPid());
    EXPECT_EQ(process->GDBProcess()->GetPid(), app_);
    EXPECT_TRUE(PumpUntil([&] { return ProcessTraced(app_); }));
    runPauseAndEnd(process, false);
}

} // namespace
