// An Android run through a named profile, relayed through the stand-in
// agent: the remote agent has no Android launcher to hand out, so the run
// names none; the agent's own Android launcher starts the application
// (waiting for its debugger) and prepares an attach to it under its pid,
// and the session starts on that prepared command attached to the
// application; ending the session ends the application.
#include "EngineTestSupport.h"
#include "RecordingProfiles.h"

#include "androiddebugview/AndroidDebugger.h"
#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/TargetTables.h"
#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

using namespace RemoteProfileManager;

namespace {

const QString kRelayPassword = QStringLiteral("relay-Pa55");



class AndroidRelay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        runtime_ = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
        // The agent's Android launcher: notes the application's pid beside
        // itself and becomes the application.
        launcher_ = dir_.filePath(QStringLiteral("droidlaunch"));
        QFile script(launcher_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo $$ > \"$(dirname \"$0\")/app.pid\"\n"
                     "exec \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QJsonObject config{{"password", kRelayPassword},
                           {"gdb", EnvPath("KX_VENDOR_GDB")},
                           // An agent that serves the Android profile.
                           {"platform", QStringLiteral("Android")},
                           {"androidLauncher", launcher_}};
        agent_ = std::make_unique<StandInAgentProcess>(config);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        manager_ = IPtr<TRemoteProfileManager>(new TRemoteProfileManager(nullptr));
        extension_ = AddOTAExtension(IPtr<IRemoteProfileManager>(manager_.get()));
    }
    void TearDown() override
    {
        if (process_ && DebugMgr().Processes().contains(process_)) {
            if (IPtr<IDbkProc> p = process_->GetDbkProc()) p->terminate(0);
            PumpUntil([&] { return !DebugMgr().Processes().contains(process_); });
        }
        if (process_ && DebugMgr().Processes().contains(process_)) DebuggerKernel()->ntfyProcGone(process_);
        DebugMgr().ReleaseGoneProcesses();
        if (app_ > 1) ::kill(pid_t(app_), SIGKILL);
        kx::closeAllProjects();
        RemoveOTAExtension(extension_);
        agent_.reset();
        PumpFor(100);
        runtime_.reset();
    }

    QTemporaryDir dir_;
    std::unique_ptr<TScopedEnv> runtime_;
    TAndroidDebugger debugger_;
    QString launcher_;
    std::unique_ptr<StandInAgentProcess> agent_;
    IPtr<TRemoteProfileManager> manager_;
    int extension_ = -1;
    TProcess* process_ = nullptr;
    qint64 app_ = 0;
};

TEST_F(AndroidRelay, ANamedProfileRunsThroughTheAgentsLauncherAndTheSessionTakesItsPreparedAttach)
{
    manager_->AddProfile(QStringLiteral("droid"), QStringLiteral("Android"), QStringLiteral("127.0.0.1"),
                         agent_->port(), {RACipher::Encrypt(kRelayPassword), true, true}, dir_.path(), {}, false);
    const IPtr<IOTAProject> project = kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), QStringLiteral("Android"));
    TRecordedDeviceInfo::AddTo(project, QString(), QString(), QStringLiteral("com.example.droid"));
    kx::openProject(project);
    FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger_.GetOsExceptionType(),
                                                   debugger_.GetOsExceptionTypeDisplayName(),
                                                   PosixExceptionList(true, false), true);
    auto* process = dynamic_cast<TAndroidProcess*>(debugger_.NewProcess());
    ASSERT_NE(process, nullptr);
    process_ = process;
    process->RemoteProfileName = QStringLiteral("droid");
    ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("exitcode")), QString(), QStringLiteral("wait"), {},
                                       dir_.path(), 7));
    ASSERT_NE(process->GDBProcess(), nullptr);
    ASSERT_TRUE(process->GetDbkProc());

    // The run named no launcher and the application's package.
    const QList<QJsonObject> runs = agent_->calls(QStringLiteral("Run"));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]["in"].toObject()["Launcher"].toString(), QString());
    EXPECT_EQ(runs[0]["in"].toObject()["UserName"].toString(), QStringLiteral("com.example.droid"));
    QFile pidFile(dir_.filePath(QStringLiteral("app.pid")));
    ASSERT_TRUE(PumpUntil([&] { return pidFile.exists() && pidFile.size() > 0; }));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    app_ = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(app_, 1);
    // The session took the prepared attach (the agent's id is the
    // application's pid) and has the application.
    EXPECT_TRUE(PumpUntil([&] { return ProcessTraced(app_); }));
    EXPECT_EQ(process->GDBProcess()->GetPid(), app_);

    process->GetDbkProc()->terminate(0);
    EXPECT_TRUE(PumpUntil([&] { return !ProcessAlive(app_); }));
}

} // namespace
