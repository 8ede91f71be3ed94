// An Android run through a named profile, relayed through the stand-in
// agent: the remote agent has no Android launcher to hand out, so the run
// names none; the agent's own Android launcher starts the application
// (waiting for its debugger) and prepares an attach to it under its pid,
// and the session starts on that prepared command attached to the
// application; ending the session ends the application.
#include "RecordingProfiles.h"
#include "RelayFixture.h"

#include "androiddebugview/AndroidDebugger.h"
#include "linuxdebugview/TargetTables.h"

#include "hostdesign/ProjectAPI.h"
#include "kxtest/QtPrinters.h"

namespace {

class AndroidRelay : public RelayFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RelayFixture::SetUp());
        // The agent's Android launcher.
        ASSERT_NO_FATAL_FAILURE(writeLauncher(QStringLiteral("droidlaunch")));
        startAgent({{"gdb", EnvPath("KX_VENDOR_GDB")},
                    // An agent that serves the Android profile.
                    {"platform", QStringLiteral("Android")},
                    {"androidLauncher", launcher_}});
    }

    TAndroidDebugger debugger_;
};

TEST_F(AndroidRelay, ANamedProfileRunsThroughTheAgentsLauncherAndTheSessionTakesItsPreparedAttach)
{
    addProfile(QStringLiteral("droid"), QStringLiteral("Android"));
    const IPtr<IOTAProject> project =
        kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), QStringLiteral("Android"));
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
    ASSERT_NO_FATAL_FAILURE(readAppPid());
    // The session took the prepared attach (the agent's id is the
    // application's pid) and has the application.
    EXPECT_TRUE(PumpUntil([&] { return ProcessTraced(app_); }));
    EXPECT_EQ(process->GDBProcess()->GetPid(), app_);

    process->GetDbkProc()->terminate(0);
    EXPECT_TRUE(PumpUntil([&] { return !ProcessAlive(app_); }));
}

} // namespace
