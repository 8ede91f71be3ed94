// The 32-bit iOS-simulator start through the stand-in agent: the agent's
// simulator launcher for the project's simulator device really runs the
// application, and the host's kernel (a recording stand-in: no real host
// kernel runs here) is asked to attach to the pid the run answered; a
// failed run raises the agent's text and attaches nothing.
#include "EngineTestSupport.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/DeviceServices.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "mac32debugview/MacOSXDebug.h"
#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace RemoteProfileManager;

namespace {

// Used twice in start(): in plain form in the agent's configuration and encrypted in the profile.
// The two must stay the same.
const QString kRelayPassword = QStringLiteral("relay-Pa55");

// Maps a device family to a device name by a prefix: "iPad" becomes "sim-iPad", the key under
// which start() files the launcher in the agent's configuration.
class TSimDevices : public TInterfacedObject, public IOTASimulatorDeviceServices {
public:
    KX_INTERFACES(IOTASimulatorDeviceServices)
    QString GetSimulatorDevice(const QString& DeviceFamily) override { return QStringLiteral("sim-") + DeviceFamily; }
};

// Answers for the project's device. The family picks the simulator, and the bundle id comes back
// as the UserName of the agent's Run call.
class TSimProjectInfo : public TInterfacedObject, public IOTAProjectDeviceInfo {
public:
    KX_INTERFACES(IOTAProjectDeviceInfo)
    QString GetDeviceFamily() override { return QStringLiteral("iPad"); }
    QString GetIOSBundleId() override { return QStringLiteral("com.example.sim32"); }
    QString GetAndroidPackageName() override { return QString(); }
};

class Mac32Simulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // XDG_RUNTIME_DIR points into the temporary directory before the agent starts. TearDown
        // undoes this last, when the agent is gone.
        runtime_ = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
        launcher_ = dir_.filePath(QStringLiteral("simlaunch"));
        QFile script(launcher_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The exec replaces the shell by the application under the same pid, so the pid that Run
        // answers ends up as the application's own. "$@" passes each argument on unchanged, even
        // one with spaces.
        script.write("#!/bin/sh\nexec \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Undoes start() and also copes with a start that stopped halfway: the process goes first,
    // then the application, the project, the extensions and the agent.
    void TearDown() override
    {
        if (process_) {
            DebuggerKernel()->ntfyProcGone(process_);
            DebugMgr().ReleaseGoneProcesses();
        }
        // The guard matters because kill treats 0 and negative pids as process groups, and 1 is
        // the init process. The value stays 0 when no application was started.
        if (app_ > 1) ::kill(pid_t(app_), SIGKILL);
        kx::closeAllProjects();
        // An index of -1 means that the extension was never added, for example because an earlier
        // assertion failed.
        if (simulators_ >= 0) RemoveOTAExtension(simulators_);
        if (extension_ >= 0) RemoveOTAExtension(extension_);
        agent_.reset();
        // Lets the events left over from the agent's end run before the environment is put back.
        PumpFor(100);
        runtime_.reset();
    }

    // The agent (with the simulator launcher for "sim-iPad" when given), the
    // profile, the simulator service and an "iOSSimulator" project.
    void start(const QString& Launcher)
    {
        QJsonObject config{{"password", kRelayPassword}, {"platform", QStringLiteral("OSX64")}};
        // With no launcher given, the agent's configuration has no "iosLaunchers" entry at all.
        if (!Launcher.isEmpty())
            config.insert(QStringLiteral("iosLaunchers"), QJsonObject{{"sim-iPad", QJsonObject{{"run", Launcher}}}});
        agent_ = std::make_unique<StandInAgentProcess>(config);
        // The timeouts are written before the profile manager and its profile exist, so whatever
        // connects later finds them set.
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        manager_ = IPtr<TRemoteProfileManager>(new TRemoteProfileManager(nullptr));
        extension_ = AddOTAExtension(IPtr<IRemoteProfileManager>(manager_.get()));
        manager_->AddProfile(QStringLiteral("mac"), QStringLiteral("OSX32"), QStringLiteral("127.0.0.1"),
                             agent_->port(), {RACipher::Encrypt(kRelayPassword), true, true}, dir_.path(), {}, false);
        IPtr<TSimDevices> sims(new TSimDevices);
        simulators_ = AddOTAExtension(IPtr<IOTASimulatorDeviceServices>(sims.get()));
        const IPtr<IOTAProject> project =
            kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), QStringLiteral("iOSSimulator"));
        IPtr<TSimProjectInfo> info(new TSimProjectInfo);
        // Hangs the device answers on the project as a module handler, which is how the debugger's
        // start gets at the family and the bundle id.
        Supports<IOTADocumentModule>(project)->AddModuleHandler(
            IPtr<IInterface>(static_cast<IOTAProjectDeviceInfo*>(info.get())));
        kx::openProject(project);
        process_ = dynamic_cast<TMacOSX32Process*>(debugger_.NewProcess());
        ASSERT_NE(process_, nullptr);
        // The profile is found by this name, so it must match the one given to AddProfile above.
        process_->RemoteProfileName = QStringLiteral("mac");
        // The kernel object is shared by the tests in this program, so calls recorded earlier are
        // dropped and the counts cover this start alone.
        DebuggerKernel()->AttachCalls.clear();
    }

    // Declared first and therefore destroyed last, after the members that work with paths inside
    // it.
    QTemporaryDir dir_;
    std::unique_ptr<TScopedEnv> runtime_;
    QString launcher_;
    std::unique_ptr<StandInAgentProcess> agent_;
    IPtr<TRemoteProfileManager> manager_;
    int extension_ = -1;
    int simulators_ = -1;
    TMacOSX32Debugger debugger_;
    // A plain pointer: the process is released through the kernel and the debug manager in
    // TearDown, not deleted here.
    TMacOSX32Process* process_ = nullptr;
    qint64 app_ = 0;
};

TEST_F(Mac32Simulator, TheAgentRunsTheAppAndTheHostKernelAttachesToItsPid)
{
    start(launcher_);
    // The 7 and the 3 are passed through and must come back as HostValue and DebugAs of the
    // recorded attach call.
    ASSERT_TRUE(process_->CreateProcess(7, Debuggee(QStringLiteral("exitcode")), QString(), QStringLiteral("wait"), {},
                                        dir_.path(), 3));
    const QList<QJsonObject> asked = agent_->calls(QStringLiteral("GetIOSLauncher"));
    ASSERT_EQ(asked.size(), 1);
    // The family "iPad" went through the device service first, hence "sim-iPad". Debug is false
    // because the launcher asked for is the one that runs the application.
    EXPECT_EQ(asked[0]["in"].toObject(), (QJsonObject{{"DeviceFamily", "sim-iPad"}, {"Debug", false}}));
    const QList<QJsonObject> runs = agent_->calls(QStringLiteral("Run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]["in"].toObject()["UserName"].toString(), QStringLiteral("com.example.sim32"));
    ASSERT_EQ(DebuggerKernel()->AttachCalls.size(), 1);
    const TDebuggerKernel::TAttachCall call = DebuggerKernel()->AttachCalls.first();
    EXPECT_EQ(call.ClientOps, process_);
    EXPECT_EQ(call.HostValue, 7u);
    EXPECT_EQ(call.DebugAs, 3);
    EXPECT_EQ(call.Text, QString());
    // The pid answered is that of the application the launcher runs.
    app_ = call.RemotePid;
    ASSERT_GT(app_, 1);
    // Polls, because the pid belongs to the launcher's shell until its exec has happened, and
    // until then the link names the shell.
    EXPECT_TRUE(PumpUntil([&] {
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(app_)) == Debuggee(QStringLiteral("exitcode"));
    }));
    EXPECT_TRUE(process_->IsIOSSimulator());
    // Threads of a simulator process read exception messages at offset 8.
    auto* thread = dynamic_cast<TMacOSX32Thread*>(DebuggerKernel()->ntfyNewThread(process_, 1));
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->MessageOffset, 8);
}

TEST_F(Mac32Simulator, AFailedRunRaisesTheAgentsTextAndAttachesNothing)
{
    // The agent's launcher for the device is missing.
    start(dir_.filePath(QStringLiteral("no-such-launcher")));
    // FAIL is reached only if CreateProcess returns normally. An exception of another type is not
    // caught here and fails the test too.
    try {
        process_->CreateProcess(7, Debuggee(QStringLiteral("exitcode")), QString(), QString(), {}, dir_.path(), 3);
        FAIL() << "no error";
    } catch (const EDbkError& e) {
        // The message is the agent's own text, path included, and not a general one made up by the
        // debugger.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Launcher does not exist: %1").arg(dir_.filePath(QStringLiteral("no-such-launcher"))));
    }
    EXPECT_TRUE(DebuggerKernel()->AttachCalls.isEmpty());
    // The process must not be left marked as a simulator one when its start failed.
    EXPECT_FALSE(process_->IsIOSSimulator());
}

} // namespace
