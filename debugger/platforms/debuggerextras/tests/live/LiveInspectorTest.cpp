// The expression inspector over a real engine session (Debian's gdb with
// our vendor extension) through the debug-kernel wrappers: a structure, the
// locals of a frame with an array and a pointer, and a refresh after the
// debuggee stopped again.
#include "EngineDebugSupport.h"

#include "debuggerextras/DbgInsp.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DebugMgr.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include "LiveHostDebugger.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using namespace enginedebug;

using livehost::TLiveDebugger;

// The base fixture runs the engine session; this class adds the link from the stopped engine
// thread to the host side, where inspectors look for the current thread.
class LiveInspector : public DebugFixture {
protected:
    // Binds the stopped engine thread to a host thread that becomes current.
    Debug::TThread* BindCurrentThread(TProcess* Host, IDbkProc* Proc)
    {
        // The engine must be paused when this is called, because the id is that of the suspended
        // thread. The same id names the thread on both sides.
        const auto id = static_cast<std::uint32_t>(FSession->GetSuspendedThreadId());
        Debug::TThread* t = DebuggerKernel()->ntfyNewThread(Host, id);
        if (!t) return nullptr;
        IPtr<IDbkThread> kt;
        Proc->getThread(id, kt);
        // The kernel thread is attached before the host thread becomes current, as an inspector
        // created on the current thread evaluates through it.
        t->DbkThread = kt;
        Host->SetState(psBreakpoint);
        DebugMgr().SetCurrentThread(t);
        return t;
    }
};

// Reads every data row, so each one is fetched from the engine; the list keeps the row order.
QStringList Names(IOTAExpressionInspector* I)
{
    QStringList n;
    for (std::int32_t i = 0; i < I->GetMemberCount(imtData); ++i) n << I->GetMemberName(imtData, i);
    return n;
}

} // namespace

// The test makes two stops. At the first it inspects a structure, a pointer and the locals; at the
// second it checks that an old inspector, a new one and an open window agree with the changed
// program.
TEST_P(LiveInspector, StructLocalsArrayPointerAndRefresh)
{
    IPtr<IGDBProcess> s = Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Inspector Test"), 3};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);

    TDbkBreakpoint bp(host);
    bp.FileName = Source(QStringLiteral("inspect.c"));
    // The line is looked up by a marker in the source, so editing the debuggee does not break the
    // test.
    bp.Line = Line(QStringLiteral("inspect.c"), "EVAL_LINE");
    IPtr<IDbkSrcBkPt> w;
    // The breakpoint has to be accepted before Run, or the program could pass the line without
    // stopping.
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    s->Run();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    Debug::TThread* thread = BindCurrentThread(host, proc.get());
    ASSERT_NE(thread, nullptr);

    // The global structure with its nested members.
    TOTAEvaluateResult r = erError;
    IPtr<TDebuggerExpressionInspector> origin(
        new TDebuggerExpressionInspector(QStringLiteral("origin"), r, true, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK) << origin->GetErrorMessage().toStdString();
    EXPECT_EQ(Names(origin.get()), (QStringList{"x", "y", "name", "weight"}));
    EXPECT_EQ(origin->GetMemberValue(imtData, 0), QStringLiteral("7"));
    EXPECT_EQ(origin->GetMemberValue(imtData, 1), QStringLiteral("8"));
    EXPECT_EQ(origin->GetMemberValue(imtData, 3), QStringLiteral("0.25"));
    // The nested character array: its own inspector with one row per element.
    IPtr<IOTAExpressionInspector> name;
    // Row 2 is the name member. Its sub-inspector is a full inspector of its own, with its own
    // count and rows.
    origin->SubInspectMember(imtData, 2, name, r);
    ASSERT_EQ(r, erOK);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetMemberCount(imtData), 8);
    // Only the quoted character is looked for, because gdb prints a char as its number followed by
    // the character.
    EXPECT_TRUE(name->GetMemberValue(imtData, 0).contains(QLatin1String("'o'")))
        << name->GetMemberValue(imtData, 0).toStdString();
    EXPECT_TRUE(origin->GetMemberFullExpression(imtData, 2).contains(QLatin1String("name")))
        << origin->GetMemberFullExpression(imtData, 2).toStdString();
    name = nullptr;
    EXPECT_EQ(origin->GetMemberType(imtData, 0), QStringLiteral("int"));
    EXPECT_TRUE(origin->GetCanExpand());
    EXPECT_EQ(origin->GetTypeName(), QStringLiteral("struct point"));

    // The pointer parameter leads to the same structure.
    IPtr<TDebuggerExpressionInspector> p(
        new TDebuggerExpressionInspector(QStringLiteral("*p"), r, true, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK) << p->GetErrorMessage().toStdString();
    EXPECT_EQ(p->GetMemberValue(imtData, 0), QStringLiteral("7"));

    // The locals of the frame: the array's sub-inspector shows its elements.
    IPtr<TDebuggerExpressionInspector> locals(
        new TDebuggerExpressionInspector(QString(), r, true, true, QString(), 0, true, 0, true));
    ASSERT_EQ(r, erOK) << locals->GetErrorMessage().toStdString();
    const QStringList names = Names(locals.get());
    // The order of the locals is not assumed. indexOf gives -1 for a missing name, which must stop
    // the test before the index is used as a row.
    const auto at = names.indexOf(QStringLiteral("values"));
    ASSERT_GE(at, 0) << names.join(QLatin1Char(',')).toStdString();
    // Bit 0 is the inspectable flag; without it there would be no sub-inspector to ask for.
    EXPECT_TRUE(locals->GetMemberFlags(imtData, static_cast<std::int32_t>(at)) & 1u);
    IPtr<IOTAExpressionInspector> values;
    locals->SubInspectMember(imtData, static_cast<std::int32_t>(at), values, r);
    ASSERT_EQ(r, erOK);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->GetMemberCount(imtData), 5);
    EXPECT_EQ(values->GetMemberValue(imtData, 2), QStringLiteral("3"));
    // All evaluations so far have completed, and none may have left the evaluator locked before
    // the program runs on.
    EXPECT_FALSE(debugger.EvaluatorLocked());

    // The debuggee runs on and stops again where the global changed: a
    // refresh reads the new value.
    IPtr<TDebuggerExpressionInspector> counter(
        new TDebuggerExpressionInspector(QStringLiteral("counter"), r, true, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(counter->GetValue(), QStringLiteral("5"));
    // A Debug Inspector window on the same global.
    QPointer<TDebugInspector> window = Inspect(QStringLiteral("counter"), nullptr, {}, false);
    ASSERT_TRUE(window);
    ASSERT_GE(window->ActivePropList()->RowCount(), 1);
    EXPECT_EQ(window->ActivePropList()->Row(0)->RowValue(), QStringLiteral("5"));
    // Removed so that the next stop can come from the second breakpoint and not from this line
    // again.
    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    w = nullptr;
    TDbkBreakpoint after(host);
    after.FileName = Source(QStringLiteral("inspect.c"));
    // One line below the marker, so the marked line itself has been executed when the program
    // stops.
    after.Line = Line(QStringLiteral("inspect.c"), "AFTER_LINE") + 1;
    IPtr<IDbkSrcBkPt> aw;
    ASSERT_EQ(proc->newSrcBkPt(after.Callbacks().get(), 0, aw), DBK_OK);
    // The host side is told first and the engine resumed afterwards. That leaves a moment in which
    // the window's lock can be checked without racing against the next stop.
    host->SetState(psRunning);
    DebuggerKernel()->ntfyThread(thread, tnRunning);
    EXPECT_TRUE(window->LockedBecauseRunning());
    proc->run();
    // The argument is the total number of pauses since the start, so the second stop is 2.
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    host->SetState(psBreakpoint);
    DebuggerKernel()->ntfyThread(thread, tnStopped);
    // Delivers the queued events that follow the stop notification, after which the window must be
    // unlocked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->Locked());
    // An inspector created at the first stop stays usable at the second. The structure itself did
    // not change, so x is still 7.
    EXPECT_EQ(origin->Refresh(true), erOK);
    EXPECT_EQ(origin->GetMemberValue(imtData, 0), QStringLiteral("7"));
    IPtr<TDebuggerExpressionInspector> again(
        new TDebuggerExpressionInspector(QStringLiteral("counter"), r, true, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK);
    // Only a difference from the first value 5 is required; the exact new value is left to the
    // debuggee.
    EXPECT_NE(again->GetValue(), QStringLiteral("5"));
    // The window followed the second stop.
    EXPECT_EQ(window->ActivePropList()->Row(0)->RowValue(), again->GetValue());
    window->close();
    // Runs a pending deferred deletion now, since this test never returns to an event loop that
    // would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The inspectors are released first, while the engine session can still delete their kernel
    // side. The breakpoint, the engine process and the host process follow in that order.
    origin = nullptr;
    p = nullptr;
    values = nullptr;
    locals = nullptr;
    counter = nullptr;
    again = nullptr;
    EXPECT_EQ(proc->delBkPt(aw.get()), DBK_OK);
    aw = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

// The same path for a Pascal program: a record with an integer and a short string, stopped at a
// marked line.
TEST_P(LiveInspector, PascalRecordOfAProgramBuiltWithFpc)
{
    const QString program = Debuggee(QStringLiteral("hello"));
    // The program exists only where the Pascal compiler was available, so its absence skips the
    // test instead of failing it.
    if (!QFile::exists(program)) GTEST_SKIP() << "fpc is not installed: no Pascal debuggee";
    IPtr<IGDBProcess> s = Create(program, QString(), glPascal);
    ASSERT_TRUE(s);
    IPtr<IDbkProc> proc(new TDbkProcWrapper(s, 1, 11, 9, 1, 3, 9));
    TLiveDebugger debugger{QStringLiteral("Live Inspector Test"), 3};
    debugger.Proc = proc;
    TProcess* host = debugger.NewProcess();
    ASSERT_NE(host, nullptr);
    TDbkBreakpoint bp(host);
    bp.FileName = Source(QStringLiteral("hello.pas"));
    bp.Line = Line(QStringLiteral("hello.pas"), "BUMP_LINE");
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    s->Run();
    int pauses = 1;
    ASSERT_TRUE(WaitPaused(pauses)) << Calls().toStdString();
    // The front end may stop at the program's start on the way.
    while (s->GetSuspendedLocation().Line != bp.Line && pauses < 3) {
        s->Resume();
        ASSERT_TRUE(WaitPaused(++pauses)) << Calls().toStdString();
    }
    ASSERT_EQ(s->GetSuspendedLocation().Line, bp.Line);
    ASSERT_NE(BindCurrentThread(host, proc.get()), nullptr);

    TOTAEvaluateResult r = erError;
    // The name is given in capitals and the member names are compared without regard to case,
    // because Pascal identifiers are case-insensitive.
    IPtr<TDebuggerExpressionInspector> item(
        new TDebuggerExpressionInspector(QStringLiteral("ITEM"), r, true, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK) << item->GetErrorMessage().toStdString();
    const QStringList names = Names(item.get());
    // Asserted because the next lines index both entries of the list.
    ASSERT_EQ(names.size(), 2) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(names[0].compare(QLatin1String("count"), Qt::CaseInsensitive), 0) << names[0].toStdString();
    EXPECT_EQ(names[1].compare(QLatin1String("name"), Qt::CaseInsensitive), 0) << names[1].toStdString();
    EXPECT_EQ(item->GetMemberValue(imtData, 0), QStringLiteral("1"));
    // The short string is a record of its own (length and characters): one
    // level down.  (gdb names neither part of it to the engine.)
    IPtr<IOTAExpressionInspector> name;
    item->SubInspectMember(imtData, 1, name, r);
    ASSERT_EQ(r, erOK);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetTypeName().compare(QLatin1String("shortstring"), Qt::CaseInsensitive), 0)
        << name->GetTypeName().toStdString();
    EXPECT_EQ(name->GetMemberCount(imtData), 2);
    name = nullptr;

    // Same order as in the test above: inspector, breakpoint, engine process, host process.
    item = nullptr;
    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    w = nullptr;
    proc->terminate(0);
    DebuggerKernel()->ntfyProcGone(host);
    DebugMgr().ReleaseGoneProcesses();
}

// Only the first entry of kFronts is used, so each test here runs once.
INSTANTIATE_TEST_SUITE_P(Fronts, LiveInspector, ::testing::Values(kFronts[0]), FrontName);
