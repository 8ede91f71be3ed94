// The Linux 64-bit debugger end to end on Debian's gdb (with our vendor
// extension, found as "gdb" on a private PATH): the process object starts
// the debuggee through the engine, the first stop waits for Started, host
// a language exception reported by the program's hook stops, host
// breakpoints stop, the context shows registers set by inline assembly
// and every general register as gdb itself reads it, and a SIGSEGV stops
// as the exception list says.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModel.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/TargetTables.h"

#include "kxtest/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class LinuxLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(home_.Enter());
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
    }
    void TearDown() override
    {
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
    int line(const QString& File, const char* Marker) const
    {
        return tooltruths::MarkerLine(source(File), QLatin1String(Marker));
    }
    // Starts the debuggee; the first stop is held until Started.
    void start(const QString& Program)
    {
        ASSERT_TRUE(process->CreateProcess(0, Program, QString(), QString(), {}, home_.path(), 9));
        ASSERT_TRUE(process->GDBProcess());
        // The host binds the process to its kernel at once.
        ASSERT_TRUE(process->GetDbkProc());
        ASSERT_TRUE(PumpUntil([&] { return process->HeldStopThreadId() != -1; }));
        EXPECT_EQ(DebugMgr().CurrentThread() && DebugMgr().CurrentThread()->Process() == process, false);
        ASSERT_TRUE(process->GetDbkProc());
        process->SetExceptOption();
        const int stops = stops_;
        process->Started();
        EXPECT_EQ(stops_, stops + 1);
        EXPECT_EQ(DebugMgr().CurrentProcess(), process);
    }
    bool waitStops(int N)
    {
        return PumpUntil([&] { return stops_ >= N || !DebugMgr().Processes().contains(process); }) && stops_ >= N;
    }

    TLiveGdbHome home_;
    TLinux64Debugger debugger;
    TLinux64Process* process = nullptr;
    int stops_ = 0;
    int handler_ = DebugMgr().ThreadStateChanged.Add([this](Debug::TThread* t, std::int32_t e) {
        if (e == tnStopped && t->Process() == process) {
            ++stops_;
            if (qEnvironmentVariableIsSet("KX_TRACE_STOPS"))
                fprintf(stderr, "stop %d thread %u at %llx line %d\n", stops_, t->ThreadId(),
                        (unsigned long long)GetFlatAddr(t->GetCurAddr()), t->GetCodePos().Line);
        }
    });
    ~LinuxLive() override { DebugMgr().ThreadStateChanged.Remove(handler_); }
};

} // namespace

TEST_F(LinuxLive, StartsStopsAtAHostBreakpointAndShowsTheContext)
{
    start(Debuggee(QStringLiteral("inspect")));
    IPtr<IDbkProc> proc = process->GetDbkProc();
    TDbkBreakpoint bp(process);
    bp.FileName = source(QStringLiteral("inspect.c"));
    bp.Line = line(QStringLiteral("inspect.c"), "REGS_LINE");
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    int before = stops_;
    proc->run();
    // First the program's language-exception hook (kind 3 always stops).
    ASSERT_TRUE(waitStops(before + 1));
    auto* raised = dynamic_cast<TLinuxThread*>(DebugMgr().CurrentThread());
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetExceptionName(), QStringLiteral("EMyError"));
    EXPECT_FALSE(raised->OsException);
    EXPECT_EQ(bp.HitCount(), 0);
    before = stops_;
    proc->run();
    ASSERT_TRUE(waitStops(before + 1));
    EXPECT_EQ(bp.HitCount(), 1);
    Debug::TThread* t = DebugMgr().CurrentThread();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCodePos().Line, bp.Line);

    // The registers that inline assembly set before the call, in the host layout.
    TThreadContext c;
    ASSERT_TRUE(t->GetContext(c));
    ASSERT_EQ(c.Registers.size(), ctx64::kSize);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::R8 + 4 * 8), 0x1122334455667788ull); // r12
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::R8 + 5 * 8), 0x0123456789abcdefull); // r13
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rip), GetFlatAddr(t->GetCurAddr()));
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::SegCs), 0x33u);
    // Every general register as gdb itself reads it at this stop.
    const IPtr<IGDBThread> g = process->GDBProcess()->GetThread(std::int32_t(t->ThreadId()));
    const struct {
        const char* name;
        int offset;
    } general[] = {{"rax", ctx64::Rax},     {"rbx", ctx64::Rbx},     {"rcx", ctx64::Rcx},     {"rdx", ctx64::Rdx},
                   {"rsi", ctx64::Rsi},     {"rdi", ctx64::Rdi},     {"rbp", ctx64::Rbp},     {"rsp", ctx64::Rsp},
                   {"r8", ctx64::R8},       {"r9", ctx64::R8 + 8},   {"r10", ctx64::R8 + 16}, {"r11", ctx64::R8 + 24},
                   {"r12", ctx64::R8 + 32}, {"r13", ctx64::R8 + 40}, {"r14", ctx64::R8 + 48}, {"r15", ctx64::R8 + 56},
                   {"rip", ctx64::Rip},     {"eflags", -1}};
    for (const auto& r : general) {
        QString value, type;
        bool canModify = false;
        // The flags register has a 32-bit flags type.
        const QString cast = r.offset < 0 ? QStringLiteral("(unsigned int)") : QStringLiteral("(unsigned long)");
        ASSERT_EQ(g->Evaluate(cast + QLatin1Char('$') + QLatin1String(r.name), 1, value, canModify, type), ercOk)
            << r.name << ": " << qPrintable(value);
        bool ok = false;
        const std::uint64_t gdbValue = value.trimmed().toULongLong(&ok, 0);
        ASSERT_TRUE(ok) << r.name << ": " << qPrintable(value);
        if (r.offset < 0) {
            EXPECT_EQ(ctx64::Get<std::uint32_t>(c.Registers, ctx64::EFlags), std::uint32_t(gdbValue)) << r.name;
        } else {
            EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, r.offset), gdbValue) << r.name;
        }
    }
    // The C library was logged when it loaded, and the host knows it.
    bool logged = false;
    for (const TDebugLogEntry& e : DebugMgr().Log())
        logged = logged || (e.Kind == 14 && e.Text.startsWith(QLatin1String("Module Load: libc.so")));
    EXPECT_TRUE(logged);
    EXPECT_FALSE(process->LinkUnits().isEmpty());

    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    w = nullptr;
    proc->run();
    ASSERT_TRUE(PumpUntil([&] { return !DebugMgr().Processes().contains(process); }));
}

TEST_F(LinuxLive, ASegmentationFaultStopsAsAnOsException)
{
    start(Debuggee(QStringLiteral("crash")));
    const int before = stops_;
    process->GetDbkProc()->run();
    ASSERT_TRUE(waitStops(before + 1));
    auto* t = dynamic_cast<TLinuxThread*>(DebugMgr().CurrentThread());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->OsException);
    EXPECT_EQ(t->GetExceptionName(), QStringLiteral("11"));
    EXPECT_EQ(t->GetCodePos().Line, line(QStringLiteral("crash.c"), "CRASH_LINE"));
}

TEST_F(LinuxLive, ACxxThrowStopsWithItsDemangledType)
{
    // A C++ project: the session reports the run-time library's throws.
    IPtr<TConfigurableProject> project(new TConfigurableProject(QStringLiteral("Game"), true));
    project->SetPersonality(sCorvanePersonality);
    kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(project.get())));
    start(Debuggee(QStringLiteral("throwcatch")));
    const int before = stops_;
    process->GetDbkProc()->run();
    ASSERT_TRUE(waitStops(before + 1));
    auto* t = dynamic_cast<TLinuxThread*>(DebugMgr().CurrentThread());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetExceptionName(), QStringLiteral("std::runtime_error"));
    EXPECT_FALSE(t->OsException);
    EXPECT_NE(t->SavedException().EObject, 0u);
    EXPECT_EQ(t->GetExceptionMessage(),
              QStringLiteral("Exception Object Address: 0x%1").arg(t->SavedException().EObject, 0, 16));
    kx::closeAllProjects();
}

TEST_F(LinuxLive, PascalExceptionsNameThreadsShowMessagesAndSignalsFollowTheList)
{
    start(Debuggee(QStringLiteral("pascalexc")));
    int before = stops_;
    process->GetDbkProc()->run();
    // The naming exception did not stop; the next one did, with its message.
    ASSERT_TRUE(waitStops(before + 1));
    auto* t = dynamic_cast<TLinuxThread*>(DebugMgr().CurrentThread());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetExceptionName(), QStringLiteral("EChild"));
    EXPECT_EQ(t->ThreadName, QStringLiteral("Worker"));
    EXPECT_TRUE(t->IsPascalException(t->SavedException().EObject));
    EXPECT_EQ(t->GetExceptionMessage(), QStringLiteral("Something went wrong"));
    // SIGCHLD passes to the program; SIGSEGV stops.
    before = stops_;
    process->GetDbkProc()->run();
    ASSERT_TRUE(waitStops(before + 1));
    t = dynamic_cast<TLinuxThread*>(DebugMgr().CurrentThread());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->OsException);
    EXPECT_EQ(t->GetExceptionName(), QStringLiteral("11"));
    EXPECT_EQ(t->GetCodePos().Line, line(QStringLiteral("pascalexc.c"), "SEGV_LINE"));
}

TEST_F(LinuxLive, SetNextStatementMovesTheProgramCounter)
{
    start(Debuggee(QStringLiteral("inspect")));
    const QString file = source(QStringLiteral("inspect.c"));
    const int after = line(QStringLiteral("inspect.c"), "AFTER_LINE");
    TDebugger& host = debugger;
    EXPECT_TRUE(host.CanSetNextStatement(file, after));
    QString error;
    EXPECT_TRUE(host.SetNextStatement(file, after, error));
    Debug::TThread* t = DebugMgr().CurrentThread();
    ASSERT_NE(t, nullptr);
    // The program counter now holds the line's address (read from the registers).
    const QList<std::uint64_t> codes =
        tooltruths::LineAddresses(Debuggee(QStringLiteral("inspect")), QStringLiteral("inspect.c"), after);
    TThreadContext c;
    ASSERT_TRUE(t->GetContext(c));
    const std::uint64_t rip = ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rip);
    EXPECT_TRUE(codes.contains(rip)) << std::hex << rip;
    EXPECT_EQ(rip, debugger.FNextLocation.Address);
    // The thread stands on the new statement: its line is the one asked for,
    // not the line it stopped at.
    EXPECT_EQ(debugger.FNextLocation.Line, after);
    EXPECT_EQ(t->GetCodePos().Line, after);
    EXPECT_EQ(GetFlatAddr(t->GetCurAddr()), rip);
}
