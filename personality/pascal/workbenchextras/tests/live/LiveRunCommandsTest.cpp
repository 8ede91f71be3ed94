// The workbench's run commands over a real session of the Linux 64-bit
// debugger on Debian's gdb (with our vendor extension): Load Process starts
// a C program through the host's dialog, Attach to Process is not offered
// (the Linux debugger attaches only to what it starts), and Run Until
// Return takes the stopped thread out of its function back to the caller;
// the call stack's "locals of this frame" hook opens the Local Variables
// window on the caller's frame.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "debuggerextras/DbkDebugProCmd.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/LoadProcessDlg.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/TargetTables.h"
#include "loom/Dialogs.h"
#include "workbenchextras/CoreProCmd.h"
#include "workbenchextras/LocalVars.h"

#include "kxtest/QtPrinters.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace {

class LiveRunCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(home_.Enter());
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        DebugMgr().RegisterDebugger(&debugger);
        stops_ = DebugMgr().GetProcessEvent(psStopped).Add([this](TProcess*) { ++stopCount; });
        // The locals service answers through the inspection hooks.
        OnCreateLocalsInspector = [this](IPtr<IOTAExpressionInspector>& I, std::int32_t Frame) {
            return inspectors_.CreateLocalsInspector(I, Frame);
        };
    }
    void TearDown() override
    {
        DebugMgr().GetProcessEvent(psStopped).Remove(stops_);
        OnCreateLocalsInspector = nullptr;
        for (TProcess* p : DebugMgr().Processes()) {
            if (IPtr<IDbkProc> k = p->GetDbkProc()) k->terminate(0);
            PumpUntil([&] { return !DebugMgr().Processes().contains(p); });
            if (DebugMgr().Processes().contains(p)) DebuggerKernel()->ntfyProcGone(p);
        }
        DebugMgr().ReleaseGoneProcesses();
        DebugMgr().UnregisterDebugger(&debugger);
        kx::DialogScript::clear();
        PumpFor(100);
        home_.Leave();
    }
    QString source(const QString& Name) const { return EnvPath("KX_DEBUGGEE_SOURCES") + QLatin1Char('/') + Name; }

    TLiveGdbHome home_;
    TLinux64Debugger debugger;
    int stopCount = 0;
    int stops_ = -1;
    TDebugProCommands inspectors_{nullptr};
};

} // namespace

TEST_F(LiveRunCommands, LoadProcessStartsTheProgramAndRunUntilReturnGoesBackToTheCaller)
{
    CoreProCmd::TCoreProCommands c;
    c.LoadProcessCommand->Update();
    c.AttachToProcessCommand->Update();
    c.RunUntilReturnCommand->Update();
    EXPECT_TRUE(c.LoadProcessCommand->Enabled());
    EXPECT_FALSE(c.AttachToProcessCommand->Enabled());
    EXPECT_TRUE(c.RunUntilReturnCommand->Visible());
    EXPECT_FALSE(c.RunUntilReturnCommand->Enabled());

    // Load Process: the program and its folder, then Load.
    const QString program = Debuggee(QStringLiteral("fpu"));
    const QString folder = home_.path();
    kx::DialogScript::push(kx::DialogAnswer{mrCancel,
                                            {},
                                            {},
                                            {},
                                            [&](QWidget* f) {
                                                auto* dlg = static_cast<TLoadProcessDlg*>(f);
                                                EXPECT_EQ(dlg->Debugger(), &debugger);
                                                dlg->ProgramEdit->setEditText(program);
                                                dlg->WorkDirEdit->setEditText(folder);
                                            },
                                            {QStringLiteral("LoadButton")},
                                            {}});
    c.LoadProcessCommand->Execute();
    ASSERT_EQ(DebugMgr().GetProcessCount(), 1);
    auto* process = dynamic_cast<TLinux64Process*>(DebugMgr().Processes().first());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->IsStarted());
    EXPECT_GT(process->ProcessId, 1);
    ASSERT_TRUE(PumpUntil([&] { return IsStoppedState(process->State()); }));
    EXPECT_EQ(process->ExeName, program);

    // To a line inside stack_of_eight (called from main).
    TDbkBreakpoint bp(process);
    bp.FileName = source(QStringLiteral("fpu.c"));
    bp.Line = tooltruths::MarkerLine(bp.FileName, QStringLiteral("BACK_LINE"));
    IPtr<IDbkSrcBkPt> w;
    IPtr<IDbkProc> proc = process->GetDbkProc();
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    proc->run();
    ASSERT_TRUE(PumpUntil([&] { return bp.HitCount() > 0 && IsStoppedState(process->State()); }));
    Debug::TThread* t = DebugMgr().CurrentThread();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SourceLine, bp.Line);
    const IPtr<IGDBThread> g = process->GDBProcess()->GetThread(static_cast<std::int32_t>(t->ThreadId()));
    ASSERT_TRUE(g);
    const std::int32_t depth = g->GetCallCount();
    ASSERT_GE(depth, 2);

    // The call stack's hook: the locals of frame 2 (main's) in the Local
    // Variables window, which the hook made and brought to the front.
    c.SetHooks();
    ASSERT_TRUE(OnCallStackViewLocals);
    OnCallStackViewLocals(nullptr, 2, true);
    ASSERT_TRUE(c.LocalVarsWindow);
    LocalVars::TLocalVarsWindow* locals = c.LocalVarsWindow.data();
    EXPECT_TRUE(locals->isVisible());
    ASSERT_TRUE(
        PumpUntil([&] { return !locals->DeferredInsp() && locals->LocalsTreeView()->topLevelItemCount() > 0; }));
    QStringList names;
    for (int i = 0; i < locals->LocalsTreeView()->topLevelItemCount(); ++i)
        names << locals->LocalsTreeView()->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("top"))) << qPrintable(names.join(','));
    EXPECT_TRUE(locals->Context()->currentText().contains(QLatin1String("main")))
        << qPrintable(locals->Context()->currentText());
    locals->hide();

    // Run Until Return: offered and possible now; back in main at the call.
    c.RunUntilReturnCommand->Update();
    EXPECT_TRUE(c.RunUntilReturnCommand->Visible());
    ASSERT_TRUE(c.RunUntilReturnCommand->Enabled());
    const int before = stopCount;
    c.RunUntilReturnCommand->Execute();
    ASSERT_TRUE(PumpUntil([&] { return stopCount > before && IsStoppedState(process->State()); }));
    Debug::TThread* back = DebugMgr().CurrentThread();
    ASSERT_NE(back, nullptr);
    const int call = tooltruths::MarkerLine(bp.FileName, QStringLiteral("stack_of_eight();"));
    EXPECT_TRUE(back->SourceLine == call || back->SourceLine == call + 1) << back->SourceLine << " " << call;
    EXPECT_EQ(process->GDBProcess()->GetThread(static_cast<std::int32_t>(back->ThreadId()))->GetCallCount(), depth - 1);
    EXPECT_EQ(bp.HitCount(), 1);
}
