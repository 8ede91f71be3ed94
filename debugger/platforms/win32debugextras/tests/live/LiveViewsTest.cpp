// The debugger views over real sessions of the Linux 64-bit debugger on
// Debian's gdb (with our vendor extension): the Event Log of a run, the
// Threads view of a pthread program against /proc/<pid>/task, the Local
// Variables of real stops, and the FPU view of registers set by inline
// assembly, compared with what gdb itself reads, with changes read back
// fresh from the debuggee.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "debuggerextras/DbkDebugProCmd.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/TargetTables.h"
#include "win32debugextras/FpuView.h"
#include "workbenchextras/DbgLog.h"
#include "workbenchextras/LocalVars.h"
#include "workbenchextras/ThrdStat.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

class LiveViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(home_.Enter());
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        DebugMgr().ClearLog();
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
        // The locals service answers through the inspection hooks.
        OnCreateLocalsInspector = [this](IPtr<IOTAExpressionInspector>& I, std::int32_t Frame) {
            return commands_.CreateLocalsInspector(I, Frame);
        };
    }
    void TearDown() override
    {
        OnCreateLocalsInspector = nullptr;
        if (DebugMgr().Processes().contains(process)) {
            if (IPtr<IDbkProc> p = process->GetDbkProc()) p->terminate(0);
            PumpUntil([&] { return !DebugMgr().Processes().contains(process); });
        }
        if (DebugMgr().Processes().contains(process)) DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
        PumpFor(100);
        home_.Leave();
    }
    QString source(const QString& Name) const { return EnvPath("KX_DEBUGGEE_SOURCES") + QLatin1Char('/') + Name; }
    void start(const QString& Program)
    {
        ASSERT_TRUE(process->CreateProcess(0, Program, QString(), QString(), {}, home_.path(), 9));
        ASSERT_TRUE(process->GetDbkProc());
        ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
        process->SetExceptOption();
        process->Started();
    }
    // Runs to a host source breakpoint at the marked line of File.
    void runTo(const QString& File, const char* Marker)
    {
        bp_ = std::make_unique<TDbkBreakpoint>(process);
        bp_->FileName = source(File);
        bp_->Line = tooltruths::MarkerLine(source(File), QLatin1String(Marker));
        IPtr<IDbkProc> proc = process->GetDbkProc();
        ASSERT_EQ(proc->newSrcBkPt(bp_->Callbacks().get(), 0, w_), DBK_OK);
        proc->run();
        ASSERT_TRUE(PumpUntil([&] { return bp_->HitCount() > 0 && IsStoppedState(process->State()); }));
    }
    // What gdb itself reads of an expression in the current thread.
    QString gdb(const QString& Expression)
    {
        const IPtr<IGDBThread> g =
            process->GDBProcess()->GetThread(std::int32_t(DebugMgr().CurrentThread()->ThreadId()));
        QString value, type;
        bool canModify = false;
        EXPECT_EQ(g->Evaluate(Expression, 1, value, canModify, type), ercOk) << qPrintable(Expression);
        return value.trimmed();
    }

    TLiveGdbHome home_;
    TLinux64Debugger debugger;
    TLinux64Process* process = nullptr;
    TDebugProCommands commands_{nullptr};
    std::unique_ptr<TDbkBreakpoint> bp_;
    IPtr<IDbkSrcBkPt> w_;
};

} // namespace

TEST_F(LiveViews, EventLogThreadsAndLocalsOfAPthreadProgram)
{
    DbgLog::TDebugLogView log;
    log.LogListChanged();
    start(Debuggee(QStringLiteral("threads")));
    runTo(QStringLiteral("threads.c"), "SPOT_LINE");

    // The Event Log shows the run's module loads as rows.
    bool moduleRow = false;
    for (int i = 0; i < log.EventCount(); ++i)
        moduleRow |= log.GetEvent(i).startsWith(QLatin1String("Module Load: libc.so"));
    EXPECT_TRUE(moduleRow);
    EXPECT_EQ(log.EventCount(), DebugMgr().Log().size());

    // Threads: the process row, then one row per thread, named with the
    // kernel's thread ids of /proc/<pid>/task.
    ThrdStat::TThreadStatus threads;
    threads.FormShow();
    ASSERT_GT(process->ProcessId, 0);
    const QStringList tasks =
        QDir(QStringLiteral("/proc/%1/task").arg(process->ProcessId)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_GE(tasks.size(), 2);
    const auto& rows = threads.Items();
    ASSERT_EQ(rows.size(), 1 + process->Threads().size());
    EXPECT_TRUE(rows[0].IsProcess);
    EXPECT_EQ(rows[0].CapStr, QStringLiteral("debuggee_threads (%1)").arg(process->ProcessId));
    QStringList shown;
    static const QRegularExpression lwp(QStringLiteral("LWP (\\d+)"));
    for (int i = 1; i < rows.size(); ++i) {
        const QRegularExpressionMatch m = lwp.match(rows[i].CapStr);
        if (m.hasMatch()) shown << m.captured(1);
    }
    shown.sort();
    QStringList expected = tasks;
    expected.sort();
    EXPECT_EQ(shown, expected);
    // The stopped thread is the current one and shows its source line.
    int current = -1;
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].ImageIndex == 1) current = i;
    ASSERT_GT(current, 0);
    EXPECT_TRUE(rows[current].Location.endsWith(QStringLiteral("threads.c(%1)").arg(bp_->Line)))
        << qPrintable(rows[current].Location);

    // Local Variables of the stop: spot's locals, then main's frame by the combo.
    LocalVars::TLocalVarsWindow locals;
    locals.FormShow();
    ASSERT_TRUE(PumpUntil([&] { return !locals.DeferredInsp() && locals.LocalsTreeView()->topLevelItemCount() > 0; }));
    QStringList names;
    for (int i = 0; i < locals.LocalsTreeView()->topLevelItemCount(); ++i)
        names << locals.LocalsTreeView()->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("local"))) << qPrintable(names.join(','));
    EXPECT_TRUE(locals.Context()->currentText().contains(QLatin1String("spot")))
        << qPrintable(locals.Context()->currentText());
    locals.cbContextDropDown();
    EXPECT_GE(locals.Context()->count(), 3);
    locals.FormHide();

    // The process row's commands: pause only while running; terminate ends it.
    threads.SetFocusedRow(0);
    threads.ItemMenuPopup();
    EXPECT_TRUE(threads.Action("PauseItem")->isVisible());
    EXPECT_FALSE(threads.Action("PauseItem")->isEnabled());
    EXPECT_TRUE(threads.Action("TerminateItem")->isEnabled());
    EXPECT_TRUE(threads.Action("DetachItem")->isEnabled());
    threads.ProcessCommandClick(pdcReset);
    EXPECT_TRUE(PumpUntil([&] { return !DebugMgr().Processes().contains(process); }));
    // Its row goes at once (the thread rows at the next update).
    for (const auto& row : threads.Items()) EXPECT_FALSE(row.IsProcess);
    threads.FormHide();
}

TEST_F(LiveViews, FpuViewMatchesGdbAndWritesBack)
{
    start(Debuggee(QStringLiteral("fpu")));
    runTo(QStringLiteral("fpu.c"), "FPU_LINE");
    FpuView::TFPUWindow fpu;
    fpu.FormShow();
    ASSERT_FALSE(fpu.Disabled());
    EXPECT_TRUE(fpu.Layout().X64);
    // Two values loaded: TOP 6, control, status and tag words as gdb reads them.
    const TFPURegs& regs = *fpu.DbkFPURegisters;
    EXPECT_EQ(regs.Top(), 6);
    EXPECT_EQ(regs.Top(), gdb(QStringLiteral("($fstat >> 11) & 7")).toInt());
    EXPECT_EQ(fpu.DbkFPUControlFlags->FlagWord, gdb(QStringLiteral("$fctrl")).toUInt());
    EXPECT_EQ(fpu.DbkFPUStatusFlags->FlagWord, gdb(QStringLiteral("$fstat")).toUInt());
    EXPECT_EQ(regs.Tag(0), 0);
    EXPECT_EQ(regs.Tag(1), 0);
    EXPECT_EQ(regs.Tag(2), 3);
    EXPECT_EQ(gdb(QStringLiteral("$ftag")).toUInt(), 0x0FFFu);
    // XMM0 as the inline assembly set it, element by element as gdb reads it.
    const TXMMRegs& xmm = *fpu.DbkXMMRegisters;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = 0;
        std::memcpy(&v, xmm.Block.Regs[0] + 4 * i, 4);
        EXPECT_EQ(v, 0x11111111u * (i + 1)) << i;
        EXPECT_EQ(v, gdb(QStringLiteral("$xmm0.v4_int32[%1]").arg(i)).toLongLong() & 0xFFFFFFFFll) << i;
    }
    EXPECT_EQ(xmm.Block.MxCsr, gdb(QStringLiteral("(unsigned int)$mxcsr")).toUInt());
    // ST(0) and ST(1) with all their 80 bits: -2.25 and 1.5 as loaded.
    EXPECT_EQ(ExtendedToLongDouble(regs.RegisterBytes(0)), -2.25L);
    EXPECT_EQ(ExtendedToLongDouble(regs.RegisterBytes(1)), 1.5L);

    if (!GdbWritesExtendedState()) {
        fpu.FormHide();
        GTEST_SKIP() << "this machine's gdb cannot write the extended register state on this kernel";
    }
    // Changes of the words are read back fresh from the debuggee.
    const std::uint32_t ctrl = gdb(QStringLiteral("$fctrl")).toUInt();
    fpu.ToggleFlag(FpuView::fpControlFlags, 7); // rounding control counts up
    EXPECT_EQ(gdb(QStringLiteral("$fctrl")).toUInt(), TFPUFlags::Toggled(ctrl, FPUControlFlagDescriptors[7]));
    EXPECT_EQ(fpu.DbkFPUControlFlags->FlagWord, gdb(QStringLiteral("$fctrl")).toUInt());
    ASSERT_TRUE(fpu.ChangeRegisterTo(FpuView::frControl, QStringLiteral("$27F")));
    EXPECT_EQ(gdb(QStringLiteral("$fctrl")).toUInt(), 0x27Fu);
    // A register changed in the view reaches the debuggee whole.
    ASSERT_TRUE(fpu.ChangeRegisterTo(FpuView::frST0, QStringLiteral("3.25")));
    EXPECT_EQ(gdb(QStringLiteral("$st0")), QStringLiteral("3.25"));
    EXPECT_EQ(ExtendedToLongDouble(fpu.DbkFPURegisters->RegisterBytes(0)), 3.25L);
    fpu.EmptyRegister(1); // ST(1) is physical register 7
    EXPECT_EQ(fpu.DbkFPURegisters->Tag(1), 3);
    EXPECT_EQ(gdb(QStringLiteral("$ftag")).toUInt(), 0xCFFFu);
    fpu.FormHide();
}
