// The iOS device start modes relayed through the stand-in agent: with no
// launcher the agent's iOS debug launcher runs the application, which waits
// for its debugger, the agent prepares an attach to it, and the session
// starts on that prepared command attached to the application (gdb for
// 32-bit devices, our LLDB front for 64-bit ones); the run to the entry
// point stops it in its main, and a pause then stops it on the host.
#include "GDBProcess.h"
#include "RelayFixture.h"

#include "ios32debugview/IOSDebugger.h"
#include "ios64debugview/IOS64Debugger.h"
#include "linuxdebugview/TargetTables.h"

#include "hostdesign/ProjectAPI.h"
#include "kxtest/QtPrinters.h"

#include <functional>

namespace {

class IOSRelay : public RelayFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RelayFixture::SetUp());
        // The device launcher passes over its own options first.
        ASSERT_NO_FATAL_FAILURE(
            writeLauncher(QStringLiteral("ioslaunch"),
                          "while [ $# -gt 0 ]; do case \"$1\" in -a) shift 2;; -*) shift;; *) break;; esac; done\n"));
        startAgent({{"gdb", EnvPath("KX_VENDOR_GDB")},
                    {"lldb", EnvPath("KX_LLDB_FRONT")},
                    // A Mac agent: the device profiles connect to one.
                    {"platform", QStringLiteral("OSX64")},
                    {"iosLaunchers", QJsonObject{{"", QJsonObject{{"debug", launcher_},
                                                                  {"run", launcher_ + QStringLiteral(" -r")}}}}}});
    }

    // Starts the application on the device of Platform with Debugger (kept
    // until the fixture goes, after its processes), and checks the session,
    // the attach, a pause and the end.
    void startAndPause(std::unique_ptr<TDebugger> Debugger, const QString& Platform, std::int32_t DebugAs)
    {
        debugger_ = std::move(Debugger);
        TDebugger& debugger = *debugger_;
        addProfile(QStringLiteral("mac"), Platform);
        kx::openProject(kx::newProject(dir_.filePath(QStringLiteral("App.oproj")), Platform));
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        auto* process = dynamic_cast<TIOSProcess*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
        process_ = process;
        process->RemoteProfileName = QStringLiteral("mac");
        ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("exitcode")), QString(), QStringLiteral("wait"),
                                           {}, dir_.path(), DebugAs));
        ASSERT_NE(process->GDBProcess(), nullptr);
        ASSERT_TRUE(process->GetDbkProc());
        // The agent's debug launcher with the process's LLDB option ran it.
        const QList<QJsonObject> asked = agent_->calls(QStringLiteral("GetIOSLauncher"));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0]["in"].toObject()["Debug"].toBool());
        const QList<QJsonObject> runs = agent_->calls(QStringLiteral("Run"));
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0]["in"].toObject()["Launcher"].toString(),
                  launcher_ + QLatin1Char(' ') + process->GetLLDBOption());
        // The launcher ran the application; the debugger has it.
        ASSERT_NO_FATAL_FAILURE(readAppPid());
        EXPECT_TRUE(PumpUntil([&] { return ProcessTraced(app_); }));
        // The session learnt the application's pid from the front end, not
        // the agent's id of the prepared command.
        EXPECT_EQ(process->GDBProcess()->GetPid(), app_);
        auto* session = dynamic_cast<TGDBProcess*>(process->GDBProcess());
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(session->SupportOutriderConsole());
        // The debug launcher left the application waiting at its first
        // instruction; the run to the entry point stops it in its main.
        EXPECT_TRUE(PumpUntil([&] {
            return session->GetSuspendedLocation().Source.endsWith(QLatin1String("exitcode.c"));
        })) << session->GetSuspendedLocation().Source.toStdString();
        EXPECT_GT(session->GetSuspendedLocation().Line, 0);

        int stops = 0;
        const int handler = DebugMgr().ThreadStateChanged.Add([&](Debug::TThread* t, std::int32_t e) {
            if (e == tnStopped && t->Process() == process) ++stops;
        });
        process->SetExceptOption();
        process->Started();
        ASSERT_EQ(process->GetDbkProc()->run(), DBK_OK);
        PumpFor(500);
        const int before = stops;
        ASSERT_EQ(process->GetDbkProc()->stop(), DBK_OK);
        EXPECT_TRUE(PumpUntil([&] { return stops > before; }));
        DebugMgr().ThreadStateChanged.Remove(handler);
        // Run continued the launched application; it was not started again.
        EXPECT_TRUE(ProcessAlive(app_));
        EXPECT_TRUE(ProcessTraced(app_));

        process->GetDbkProc()->terminate(0);
        EXPECT_TRUE(PumpUntil([&] { return !ProcessAlive(app_); }));
    }

    std::unique_ptr<TDebugger> debugger_;
};

TEST_F(IOSRelay, A32BitDeviceAttachesGdbToTheLaunchedApplication)
{
    startAndPause(std::make_unique<TIOS32Debugger>(), QStringLiteral("iOSDevice32"), 6);
}

TEST_F(IOSRelay, A64BitDeviceAttachesTheLLDBFrontToTheLaunchedApplication)
{
    startAndPause(std::make_unique<TIOS64Debugger>(), QStringLiteral("iOSDevice64"), 8);
}

} // namespace
