// Run control and breakpoints of a live session, over gdb and our LLDB
// front end: run to main, steps, pause and resume, the pause around a
// change on a target that is not asynchronous, terminate (a detach is a
// case of the session suite); source, address and watch breakpoints
// checked against the line table; the engine's exception owners on a
// run-time hook and on C++ throw/catch.
#include "EngineDebugSupport.h"

using namespace enginedebug;
using namespace tooltruths;

namespace {

class EngineRun : public DebugFixture {};

TEST_P(EngineRun, RunsToMainAndStepsALine)
{
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    FSession->RunToEntryPoint();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_TRUE(Impl()->CanSetRunToMainBreakpoint());
    const std::uint64_t mainAddress = SymbolAddress(Debuggee(QStringLiteral("inspect")), QStringLiteral("main"));
    TGDBLocation at = FSession->GetSuspendedLocation();
    EXPECT_TRUE(at.Source.endsWith(QLatin1String("inspect.c"))) << at.Source.toStdString();
    // Past main's prologue, inside main.
    EXPECT_GT(at.Address, mainAddress);
    EXPECT_LT(at.Address, mainAddress + 0x200);
    const int first = at.Line;
    EXPECT_GT(first, 0);

    IPtr<IGDBThread> t = Current();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetStopReason(), tsrAtBreakpoint);
    t->StepOver();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    EXPECT_GT(FSession->GetSuspendedLocation().Line, first);
    EXPECT_EQ(Count("resumed"), 1);
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineRun, TheRunToMainSearchGoesOnToWinMain)
{
    Create(Debuggee(QStringLiteral("nomain")), QString());
    ASSERT_TRUE(FSession);
    EXPECT_FALSE(Impl()->CanSetRunToMainBreakpoint());
    ASSERT_TRUE(FSession->SetRunToMainBreakpoint());
    EXPECT_TRUE(Impl()->CanSetRunToMainBreakpoint());
    FSession->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(FSession->GetSuspendedLocation().Line, Line(QStringLiteral("nomain.c"), "WINMAIN_LINE"));
    EXPECT_EQ(Current()->GetStopReason(), tsrAtBreakpoint);
    // The temporary breakpoint is gone: the program runs to its end.
    FSession->Resume();
    ASSERT_TRUE(WaitExited()) << Calls().toStdString();
    EXPECT_EQ(FListener->First(QStringLiteral("exited")), QStringLiteral("exited 3 "));
}

TEST_P(EngineRun, ATimeOutEndsTheRunToMainSearch)
{
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(FRuntime.filePath(QStringLiteral("logs"))));
    // "WinMain" would be found: only the time-out on "main" ends the search.
    Create(Debuggee(QStringLiteral("nomain")), QString());
    ASSERT_TRUE(FSession);
    Impl()->SetSyncRequestTimeout(2000);
    const qint64 front = Impl()->Kernel()->FrontEndPid();
    ASSERT_EQ(::kill(pid_t(front), SIGSTOP), 0);
    EXPECT_FALSE(FSession->SetRunToMainBreakpoint());
    EXPECT_FALSE(Impl()->CanSetRunToMainBreakpoint());
    ::kill(pid_t(front), SIGCONT);
    ASSERT_TRUE(PumpUntil([&] { return Count("fatal") > 0; })) << Calls().toStdString();
    QFile log(Impl()->Kernel()->LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("-break-insert"), 1) << text.constData();
    EXPECT_FALSE(text.contains("WinMain"));
    PumpFor(300);
    EXPECT_EQ(Count("fatal"), 1);
}

TEST_P(EngineRun, PausesAndResumesARunningTarget)
{
    Create(Debuggee(QStringLiteral("loop")), QString());
    ASSERT_TRUE(FSession);
    FSession->Run();
    const std::int32_t pid = FSession->GetPid();
    ASSERT_GT(pid, 1);
    FSession->Pause();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(FSession->GetSuspendedThreadId() > 0, true);
    FSession->Resume();
    ASSERT_TRUE(PumpUntil([&] { return Count("resumed") >= 1; })) << Calls().toStdString();

    // A breakpoint set while it runs: the engine pauses it, inserts, lets it
    // go on; neither that pause nor that resume reaches the listener.
    IPtr<TRecordingOwner> owner(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(QStringLiteral("loop.c"), Line(QStringLiteral("loop.c"), "++ticks"),
                                     IPtr<IGDBBreakpointListener>(owner.get()));
    ASSERT_EQ(owner->Verifications.size(), 1);
    EXPECT_TRUE(owner->Verifications[0].Valid);
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    EXPECT_EQ(owner->Hits.size(), 1) << Calls().toStdString();
    EXPECT_EQ(Count("resumed"), 1);
    EXPECT_EQ(FSession->GetSuspendedLocation().Line, Line(QStringLiteral("loop.c"), "++ticks"));

    // Terminate on a stopped target ends it once: with code 0, or (LLDB)
    // with the front end's exit record of the killed debuggee if that came
    // first.
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
    if (!LLDB()) {
        EXPECT_EQ(FListener->First(QStringLiteral("exited")), QStringLiteral("exited 0 "));
    }
    PumpFor(200);
    EXPECT_EQ(Count("exited"), 1);
    EXPECT_TRUE(WaitGone(pid));
}

TEST_P(EngineRun, ABreakpointSetWhileTheTargetRunsHearsItsFirstHit)
{
    // The program passes the line without pause: on a target that takes
    // the insert while it runs, the hit follows the insert's reply at once.
    Create(Debuggee(QStringLiteral("loop")), QStringLiteral("spin"));
    ASSERT_TRUE(FSession);
    FSession->Run();
    ASSERT_GT(FSession->GetPid(), 1);
    PumpFor(1000);
    const int spinLine = Line(QStringLiteral("loop.c"), "SPIN_LINE");
    IPtr<TRecordingOwner> owner(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(QStringLiteral("loop.c"), spinLine, IPtr<IGDBBreakpointListener>(owner.get()));
    ASSERT_EQ(owner->Verifications.size(), 1);
    EXPECT_TRUE(owner->Verifications[0].Valid);
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(owner->Hits.size(), 1) << Calls().toStdString();
    EXPECT_EQ(Current()->GetStopReason(), tsrAtBreakpoint);
    EXPECT_EQ(FSession->GetSuspendedLocation().Line, spinLine);
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineRun, ATargetThatDoesNotStopWhenPausedIsNotChanged)
{
    Create(Debuggee(QStringLiteral("loop")), QString());
    ASSERT_TRUE(FSession);
    if (Impl()->IsAsyncTarget()) {
        FSession->Terminate();
        GTEST_SKIP() << "an asynchronous target takes changes while it runs";
    }
    Impl()->SetSyncRequestTimeout(2000);
    FSession->Run();
    ASSERT_GT(FSession->GetPid(), 1);
    // The front end stands still: the interrupt stops the debuggee, but no
    // stop is reported.
    const qint64 front = Impl()->Kernel()->FrontEndPid();
    ASSERT_EQ(::kill(pid_t(front), SIGSTOP), 0);
    IPtr<TRecordingOwner> owner(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(QStringLiteral("loop.c"), Line(QStringLiteral("loop.c"), "++ticks"),
                                     IPtr<IGDBBreakpointListener>(owner.get()));
    EXPECT_TRUE(owner->Verifications.isEmpty());
    ::kill(pid_t(front), SIGCONT);
    // The late stop still arrives; the session goes on and ends normally.
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(Count("fatal"), 0);
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

// (A detach, over every kernel, is a case of the session suite.)
TEST_P(EngineRun, TerminatesARunningTarget)
{
    Create(Debuggee(QStringLiteral("loop")), QString());
    ASSERT_TRUE(FSession);
    FSession->Run();
    const std::int32_t pid = FSession->GetPid();
    ASSERT_GT(pid, 1);
    ASSERT_TRUE(WaitAsleepInLoop(pid));
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
    EXPECT_TRUE(WaitGone(pid));
    EXPECT_EQ(Count("exited"), 1);
}

TEST_P(EngineRun, SourceAndAddressBreakpointsMatchTheLineTable)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    const QString file = QStringLiteral("inspect.c");
    Create(program, QString());
    ASSERT_TRUE(FSession);
    const int regsLine = Line(file, "REGS_LINE");
    const QList<std::uint64_t> regs = LineAddresses(program, file, regsLine);
    ASSERT_FALSE(regs.isEmpty());

    IPtr<TRecordingOwner> source(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(file, regsLine, IPtr<IGDBBreakpointListener>(source.get()));
    ASSERT_EQ(source->Verifications.size(), 1);
    EXPECT_TRUE(source->Verifications[0].Valid);
    EXPECT_EQ(source->Verifications[0].Location.Line, regsLine);
    EXPECT_TRUE(regs.contains(source->Verifications[0].Location.Address));

    // A line inlined at two places: the LLDB dialect lists both addresses,
    // and the engine inserts one breakpoint for each.
    const int inlineLine = Line(file, "INLINE_LINE");
    const QList<std::uint64_t> inlined = LineAddresses(program, file, inlineLine);
    IPtr<TRecordingOwner> twice(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(file, inlineLine, IPtr<IGDBBreakpointListener>(twice.get()));
    if (LLDB()) {
        ASSERT_EQ(twice->Verifications.size(), 2);
        EXPECT_NE(twice->Verifications[0].Number, twice->Verifications[1].Number);
        for (const auto& v : twice->Verifications) {
            EXPECT_TRUE(v.Valid);
            EXPECT_TRUE(inlined.contains(v.Location.Address)) << std::hex << v.Location.Address;
        }
    } else {
        ASSERT_EQ(twice->Verifications.size(), 1);
        EXPECT_TRUE(twice->Verifications[0].Valid);
    }

    // An address breakpoint at the deep recursion's bottom; disabled, it is
    // passed; a line without code is not valid; -1 is ignored.
    const std::uint64_t deep = LineAddresses(program, file, Line(file, "DEEP_LINE")).value(0);
    ASSERT_NE(deep, 0u);
    IPtr<TRecordingOwner> address(new TRecordingOwner);
    FSession->CreateAddressBreakpoint(deep, IPtr<IGDBBreakpointListener>(address.get()));
    ASSERT_EQ(address->Verifications.size(), 1);
    EXPECT_TRUE(address->Verifications[0].Valid);
    FSession->DisableBreakpoint(address->Verifications[0].Number);
    FSession->DeleteBreakpoint(-1);

    FSession->Run();
    // The inlined line comes first (twice), then set_regs' callee.
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(twice->Hits.size(), 1);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    EXPECT_EQ(twice->Hits.size(), 2);
    FSession->DeleteBreakpoint(source->Verifications[0].Number);
    FSession->Resume();
    ASSERT_TRUE(WaitExited()) << Calls().toStdString();
    EXPECT_EQ(source->Hits.size(), 0);
    EXPECT_EQ(address->Hits.size(), 0);
}

TEST_P(EngineRun, AWatchStopsWhereTheGlobalChanges)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    Create(program, QString());
    ASSERT_TRUE(FSession);
    // This machine's kernel gives the debugger no hardware watchpoints:
    // the front end watches in software.
    QString token;
    Impl()->ProcessAsyncRequest(
        Impl()->Command().CreateGDBSetCommand(token, QStringLiteral("can-use-hw-watchpoints"), QStringLiteral("0")));
    FSession->RunToEntryPoint();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<TRecordingOwner> watch(new TRecordingOwner);
    FSession->CreateWatchBreakpoint(SymbolAddress(program, QStringLiteral("watched")), false, true,
                                    IPtr<IGDBBreakpointListener>(watch.get()));
    ASSERT_EQ(watch->Verifications.size(), 1);
    ASSERT_TRUE(watch->Verifications[0].Valid);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    // Stopped in regs_spot, the only writer.
    const std::uint64_t spot = SymbolAddress(program, QStringLiteral("regs_spot"));
    EXPECT_GE(FSession->GetSuspendedLocation().Address, spot);
    EXPECT_LT(FSession->GetSuspendedLocation().Address, spot + 0x40);

    // A watch on unmapped memory is refused, without a hang.
    IPtr<TRecordingOwner> bad(new TRecordingOwner);
    FSession->CreateWatchBreakpoint(0x10, false, true, IPtr<IGDBBreakpointListener>(bad.get()));
    ASSERT_EQ(bad->Verifications.size(), 1);
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineRun, ALanguageHookReportsItsExceptionWithNamesCappedAt4KB)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    Create(program, QString(), glCPP);
    ASSERT_TRUE(FSession);
    FSession->SetOsException(QStringLiteral("SIGUSR1"), false, true);
    FSession->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    ASSERT_EQ(FListener->Exceptions.size(), 1);
    const TGDBException first = FListener->Exceptions[0];
    EXPECT_EQ(first.Kind, 3);
    EXPECT_EQ(first.Name, QStringLiteral("EMyError"));
    EXPECT_EQ(first.EObject, SymbolAddress(program, QStringLiteral("origin")));
    EXPECT_EQ(first.Location.Address, SymbolAddress(program, QStringLiteral("pattern")));
    EXPECT_EQ(Current()->GetStopReason(), tsrExceptRaised);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    ASSERT_EQ(FListener->Exceptions.size(), 2);
    EXPECT_EQ(FListener->Exceptions[1].Kind, 4);
    EXPECT_EQ(FListener->Exceptions[1].Name, QString(TGDBProcess::MaxTargetStringBytes, QLatin1Char('x')));
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

INSTANTIATE_TEST_SUITE_P(Fronts, EngineRun, ::testing::ValuesIn(kFronts), FrontName);

// gdb on Linux: the C++ throw and catch routines of the run-time library.
class EngineCxx : public DebugFixture {};

TEST_P(EngineCxx, ThrowAndCatchAreReportedWithTheTypeAndTheCatchLine)
{
    Create(Debuggee(QStringLiteral("throwcatch")), QString(), glCPP);
    ASSERT_TRUE(FSession);
    FSession->SetOsException(QStringLiteral("SIGUSR1"), false, true);
    FSession->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    ASSERT_EQ(FListener->Exceptions.size(), 1);
    EXPECT_EQ(FListener->Exceptions[0].Kind, 16);
    EXPECT_EQ(FListener->Exceptions[0].Name, QStringLiteral("St13runtime_error"));
    EXPECT_NE(FListener->Exceptions[0].EObject, 0u);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    ASSERT_EQ(FListener->Exceptions.size(), 2);
    EXPECT_EQ(FListener->Exceptions[1].Kind, 1);
    // The caller of the catch routine: main, at the handler.
    const int catchLine = Line(QStringLiteral("throwcatch.cpp"), "CATCH_LINE");
    EXPECT_GE(FListener->Exceptions[1].Location.Line, catchLine - 2);
    EXPECT_LE(FListener->Exceptions[1].Location.Line, catchLine);
    FSession->Resume();
    ASSERT_TRUE(WaitExited()) << Calls().toStdString();
    EXPECT_EQ(FListener->First(QStringLiteral("exited")), QStringLiteral("exited 0 "));
}

TEST_P(EngineCxx, AThrowOutsideTheSystemLibraryResumesSilently)
{
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(FRuntime.filePath(QStringLiteral("logs"))));
    Create(Debuggee(QStringLiteral("ownthrow")), QString(), glCPP);
    ASSERT_TRUE(FSession);
    FSession->SetOsException(QStringLiteral("SIGUSR1"), false, true);
    FSession->Run();
    ASSERT_TRUE(WaitExited()) << Calls().toStdString();
    EXPECT_TRUE(FListener->Exceptions.isEmpty());
    EXPECT_EQ(Count("paused"), 0) << Calls().toStdString();
    EXPECT_EQ(FListener->First(QStringLiteral("exited")), QStringLiteral("exited 2 "));
    // The throw hook was hit at the program's own routine, both times.
    QFile log(Impl()->Kernel()->LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("*stopped,reason=\"breakpoint-hit\""), 2) << text.constData();
    EXPECT_TRUE(text.contains("func=\"__cxa_throw\""));
}

INSTANTIATE_TEST_SUITE_P(Fronts, EngineCxx, ::testing::Values(kFronts[0]), FrontName);

} // namespace
