// The fixture of the platforms' device runs relayed through the stand-in
// agent: a private runtime folder, the agent's device launcher (a script
// that notes the application's pid beside itself and becomes the
// application), the agent, a profile manager registered with the host, and
// the clean-up of the debugged process, the application, the projects and
// the agent.
#pragma once

#include "EngineTestSupport.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

class RelayFixture : public ::testing::Test {
protected:
    static inline const QString kRelayPassword = QStringLiteral("relay-Pa55");

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        runtime_ = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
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
        for (auto it = extensions_.crbegin(); it != extensions_.crend(); ++it) RemoveOTAExtension(*it);
        if (extension_ >= 0) RemoveOTAExtension(extension_);
        agent_.reset();
        PumpFor(100);
        runtime_.reset();
    }

    // Writes the device launcher Name into the test's folder: it notes the
    // application's pid, runs SkipOptions (a shell line passing over its
    // own options; none when empty) and becomes the application.
    void writeLauncher(const QString& Name, const char* SkipOptions = "")
    {
        launcher_ = dir_.filePath(Name);
        QFile script(launcher_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo $$ > \"$(dirname \"$0\")/app.pid\"\n");
        script.write(SkipOptions);
        script.write("exec \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Starts the agent with Config and the relay password, and registers a
    // profile manager with the host (the agent's time-outs a minute).
    void startAgent(QJsonObject Config)
    {
        Config.insert(QStringLiteral("password"), kRelayPassword);
        agent_ = std::make_unique<StandInAgentProcess>(Config);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        manager_ =
            IPtr<RemoteProfileManager::TRemoteProfileManager>(new RemoteProfileManager::TRemoteProfileManager(nullptr));
        extension_ = AddOTAExtension(IPtr<RemoteProfileManager::IRemoteProfileManager>(manager_.get()));
    }

    // The profile Name of Platform on the agent.
    void addProfile(const QString& Name, const QString& Platform)
    {
        manager_->AddProfile(Name, Platform, QStringLiteral("127.0.0.1"), agent_->port(),
                             {RACipher::Encrypt(kRelayPassword), true, true}, dir_.path(), {}, false);
    }

    // A further service registered with the host for the test.
    template <class I>
    void addExtension(const IPtr<I>& Extension)
    {
        extensions_.append(AddOTAExtension(Extension));
    }

    // The application's pid as the launcher noted it.
    void readAppPid()
    {
        QFile pidFile(dir_.filePath(QStringLiteral("app.pid")));
        ASSERT_TRUE(PumpUntil([&] { return pidFile.exists() && pidFile.size() > 0; }));
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        app_ = pidFile.readAll().trimmed().toLongLong();
        ASSERT_GT(app_, 1);
    }

    QTemporaryDir dir_;
    std::unique_ptr<TScopedEnv> runtime_;
    QString launcher_;
    std::unique_ptr<StandInAgentProcess> agent_;
    IPtr<RemoteProfileManager::TRemoteProfileManager> manager_;
    int extension_ = -1;
    QList<int> extensions_;
    TProcess* process_ = nullptr;
    qint64 app_ = 0;
};
