// The Linux 64-bit debugger with a launcher, relayed through the stand-in
// agent: the console program runs under the launcher on the agent as a
// prepared command, the debug session takes its id, and the debuggee stops
// at a host breakpoint.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "GDBProcess.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/TargetTables.h"
#include "remoteagentclient/RACipher.h"
#include "standinagent/StandInAgentProcess.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace RemoteProfileManager;

namespace {
const QString kRelayPassword = QStringLiteral("relay-Pa55");
} // namespace

TEST(LinuxRelay, ALauncherRunsTheConsoleOnTheAgentAndTheSessionTakesItsCommand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    // The agent's own folder with its console program.
    QFile console(dir.filePath(QStringLiteral("outriderconsole")));
    ASSERT_TRUE(console.open(QIODevice::WriteOnly));
    console.write("#!/bin/sh\nexec \"$@\"\n");
    console.close();
    console.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QJsonObject config{{"password", kRelayPassword},
                       {"gdb", EnvPath("KX_VENDOR_GDB")},
                       {"environment", QJsonObject{{"Outrider", dir.path()}}}};
    StandInAgentProcess agent(config);
    AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
    AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting, 60000);
    IPtr<TRemoteProfileManager> manager(new TRemoteProfileManager(nullptr));
    manager->AddProfile(QStringLiteral("box"), QStringLiteral("Linux64"), QStringLiteral("127.0.0.1"), agent.port(),
                        {RACipher::Encrypt(kRelayPassword), true, true}, dir.path(), {}, false);
    const int extension = AddOTAExtension(IPtr<IRemoteProfileManager>(manager.get()));
    kx::openProject(kx::newProject(dir.filePath(QStringLiteral("Game.oproj")), QStringLiteral("Linux64")));

    TLinux64Debugger debugger;
    FGlobalDbkDebuggerOptions.AddDefaultExceptions(
        debugger.GetOsExceptionType(), debugger.GetOsExceptionTypeDisplayName(), PosixExceptionList(true, true), true);
    int stops = 0;
    auto* process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
    ASSERT_NE(process, nullptr);
    const int handler = DebugMgr().ThreadStateChanged.Add([&](Debug::TThread* t, std::int32_t e) {
        if (e == tnStopped && t->Process() == process) ++stops;
    });
    process->RemoteProfileName = QStringLiteral("box");
    // "env" stands for the terminal launcher: it exists on the agent's host.
    ASSERT_TRUE(process->CreateProcess(0, Debuggee(QStringLiteral("inspect")), QStringLiteral("env"), QString(), {},
                                       dir.path(), 9));
    ASSERT_TRUE(process->GetDbkProc());
    // The agent started the debugger for the prepared command: the program
    // has the console's terminal (bit 17 of the kernel's word).
    auto* session = dynamic_cast<TGDBProcess*>(process->GDBProcess());
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->SupportOutriderConsole());
    ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
    process->SetExceptOption();
    process->Started();
    EXPECT_EQ(stops, 1);

    TDbkBreakpoint bp(process);
    bp.FileName = QStringLiteral("inspect.c");
    bp.Line = tooltruths::MarkerLine(EnvPath("KX_DEBUGGEE_SOURCES") + QStringLiteral("/inspect.c"),
                                     QStringLiteral("REGS_LINE"));
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(process->GetDbkProc()->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    // The language-exception hook stops first, then the breakpoint.
    for (int i = 0; i < 2 && bp.HitCount() == 0; ++i) {
        const int before = stops;
        process->GetDbkProc()->run();
        ASSERT_TRUE(PumpUntil([&] { return stops > before; }));
    }
    EXPECT_EQ(bp.HitCount(), 1);
    ASSERT_NE(DebugMgr().CurrentThread(), nullptr);
    EXPECT_EQ(DebugMgr().CurrentThread()->GetCodePos().Line, bp.Line);

    w = nullptr;
    process->GetDbkProc()->terminate(0);
    PumpUntil([&] { return !DebugMgr().Processes().contains(process); });
    if (DebugMgr().Processes().contains(process)) DebuggerKernel()->ntfyProcGone(process);
    DebugMgr().ReleaseGoneProcesses();
    DebugMgr().ThreadStateChanged.Remove(handler);
    kx::closeAllProjects();
    RemoveOTAExtension(extension);
    PumpFor(100);
}
