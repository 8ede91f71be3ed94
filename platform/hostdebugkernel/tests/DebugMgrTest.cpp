// The debugger manager with the kernel's notifications: registration,
// processes and threads, current process and thread, the event log, posted
// messages, and the host breakpoints a kernel reaches through callbacks.
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/DbkBreakpoints.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Puts a small debugger, process and thread subclass behind the shared manager and checks what
// listeners and lookups see as events arrive. The debugger's class function makes the process and
// the process's makes the threads, so NewProcess followed by ntfyNewThread yields the types
// defined here. Tests report events to DebuggerKernel() and read the outcome from DebugMgr().
// Releasing a gone process and delivering a posted message happen later, in the event loop, or for
// processes at a call to ReleaseGoneProcesses. The manager outlives each test, so listeners are
// removed at a test's end and TearDown empties the rest.
class TTestThread : public TNativeThread {
public:
    TTestThread(std::uint32_t id, TProcess* p) : TNativeThread(id, p) { ClassNameOffset = -44; }
};

class TTestProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Lets a test tell a process that was only reported gone from one already released.
    int released = 0;
    void ReleaseCallback() override
    {
        ++released;
        TNativeProcess::ReleaseCallback();
    }

protected:
    // The cast to TTestThread and the -44 check in the thread test depend on threads being made
    // through this function.
    TThreadClass DoGetThreadClass() override
    {
        return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new TTestThread(id, p); };
    }
};

class TTestDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TTestProcess(d); };
    }
};

class DebugMgrTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The order matters: processes are first reported gone, then the gone ones are freed, and
        // the debugger is unregistered while the fixture member it points to still exists.
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        DebugMgr().ClearLog();
        DebugMgr().UnregisterDebugger(&debugger);
    }
    TTestDebugger debugger;
};

} // namespace

TEST_F(DebugMgrTest, DebuggersRegisterOnceAndUnregister)
{
    TDebuggerMgr& services = DebuggerManagerServices();
    const std::int32_t i = services.RegisterDebugger(&debugger);
    // Registering the same debugger again answers the index it already has, and null answers -1.
    // The lookup below ignores case: "test debugger" finds "Test Debugger".
    EXPECT_EQ(services.RegisterDebugger(&debugger), i);
    EXPECT_EQ(services.FindDebugger(QStringLiteral("test debugger")), &debugger);
    EXPECT_EQ(services.RegisterDebugger(nullptr), -1);
    services.UnregisterDebugger(&debugger);
    EXPECT_EQ(services.FindDebugger(QStringLiteral("Test Debugger")), nullptr);
}

TEST_F(DebugMgrTest, ThreadsComeAndGoThroughTheKernel)
{
    TDebuggerMgr& mgr = DebugMgr();
    QList<std::int32_t> states;
    // The listeners capture local lists by reference, so they must be removed before the test
    // returns.
    const int c1 = mgr.ThreadStateChanged.Add([&](Debug::TThread*, std::int32_t e) { states << e; });
    QList<std::uint32_t> destroyed;
    const int c2 = mgr.ThreadDestroyed.Add([&](TProcess*, std::uint32_t id) { destroyed << id; });

    TProcess* p = debugger.NewProcess();
    ASSERT_NE(p, nullptr);
    // A new process becomes the current one without a further call.
    EXPECT_EQ(mgr.CurrentProcess(), p);
    Debug::TThread* t1 = DebuggerKernel()->ntfyNewThread(p, 101);
    Debug::TThread* t2 = DebuggerKernel()->ntfyNewThread(p, 102);
    ASSERT_NE(dynamic_cast<TTestThread*>(t1), nullptr);
    EXPECT_EQ(static_cast<TNativeThread*>(t1)->ClassNameOffset, -44);
    EXPECT_EQ(DebuggerKernel()->ntfyNewThread(p, 101), t1); // a known id answers its thread
    EXPECT_EQ(p->Threads().size(), 2u);

    DebuggerKernel()->ntfyThread(t2, tnCreated);
    // A stop does two things: it makes the thread current and puts its process in a stopped state.
    DebuggerKernel()->ntfyThread(t2, tnStopped);
    EXPECT_EQ(mgr.CurrentThread(), t2);
    EXPECT_TRUE(IsStoppedState(p->State()));
    DebuggerKernel()->ntfyThread(t2, tnRunning);
    EXPECT_EQ(p->State(), psRunning);
    // The listener was in place before the threads were made, yet the list holds just the three
    // ntfyThread codes: ntfyNewThread raises no state change of its own.
    EXPECT_EQ(states, (QList<std::int32_t>{tnCreated, tnStopped, tnRunning}));

    // Thread 102 is the current thread, so its end leaves no current thread; 101 lives on but is
    // not chosen in its place.
    DebuggerKernel()->ntfyThreadGone(p, 102);
    DebuggerKernel()->ntfyThreadGone(p, 999); // unknown: nothing
    EXPECT_EQ(destroyed, (QList<std::uint32_t>{102}));
    EXPECT_EQ(mgr.CurrentThread(), nullptr);
    EXPECT_EQ(p->FindThread(102), nullptr);
    EXPECT_EQ(p->FindThread(101), t1);

    TEvaluatorClntOps* ev = DebuggerKernel()->ntfyEvaluatorDelta(p, 16, -1);
    ASSERT_NE(ev, nullptr);
    EXPECT_EQ(ev->Type, 16);
    EXPECT_EQ(ev->Index, -1);
    mgr.ThreadStateChanged.Remove(c1);
    mgr.ThreadDestroyed.Remove(c2);
}

TEST_F(DebugMgrTest, AGoneProcessIsFreedLaterAndNeverReachedAgain)
{
    TDebuggerMgr& mgr = DebugMgr();
    auto* p = static_cast<TTestProcess*>(debugger.NewProcess());
    // Taken while the process is alive, because after the release p may no longer be dereferenced
    // and the serial is what can still be looked up.
    const std::uint64_t serial = p->Serial();
    TDbkBreakpoint bp(p);
    EXPECT_EQ(bp.Process(), p);
    int destroyedEvents = 0;
    // Adds 1 only when the event names this process, so the count also checks the argument.
    const int c = mgr.ProcessDestroyed.Add([&](TProcess* gone) { destroyedEvents += gone == p; });

    DebuggerKernel()->ntfyProcGone(p);
    // Still alive for the caller that reported it; no longer listed.
    EXPECT_EQ(p->released, 0);
    EXPECT_EQ(p->State(), psTerminated);
    EXPECT_FALSE(mgr.Processes().contains(p));
    EXPECT_EQ(mgr.CurrentProcess(), nullptr);
    EXPECT_EQ(destroyedEvents, 1);
    DebuggerKernel()->ntfyProcObjectDeleted(nullptr);

    // The event loop frees the process here. The breakpoint outlives it and must then answer null,
    // not the old pointer.
    QCoreApplication::processEvents();
    EXPECT_EQ(mgr.FindProcess(serial), nullptr);
    EXPECT_EQ(bp.Process(), nullptr);
    mgr.ProcessDestroyed.Remove(c);
}

TEST_F(DebugMgrTest, LogAndPostedMessages)
{
    TDebuggerMgr& mgr = DebugMgr();
    TProcess* p = debugger.NewProcess();
    QList<std::int32_t> added;
    const int c1 = mgr.LogAdded.Add([&](std::int32_t i) { added << i; });
    debugger.AddLogStr(QStringLiteral("Module Load: a.out"), 14, p);
    // An entry logged without a process carries serial 0.
    mgr.AddLogStr(QStringLiteral("comment"), 0);
    ASSERT_EQ(mgr.Log().size(), 2);
    EXPECT_EQ(mgr.Log()[0].Text, QStringLiteral("Module Load: a.out"));
    EXPECT_EQ(mgr.Log()[0].Kind, 14);
    EXPECT_EQ(mgr.Log()[0].ProcessSerial, p->Serial());
    EXPECT_EQ(mgr.Log()[1].ProcessSerial, 0u);
    // The event passes the index of the new entry, here 0 and then 1.
    EXPECT_EQ(added, (QList<std::int32_t>{0, 1}));
    int cleared = 0;
    const int c2 = mgr.LogCleared.Add([&] { ++cleared; });
    mgr.ClearLog();
    EXPECT_TRUE(mgr.Log().isEmpty());
    EXPECT_EQ(cleared, 1);

    QList<std::pair<std::int32_t, TProcess*>> messages;
    const int c3 = mgr.DebugMessage.Add([&](std::int32_t m, TProcess* q) { messages.append({m, q}); });
    debugger.PostDebugMessage(7, p);
    EXPECT_TRUE(messages.isEmpty()); // delivered from the event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, 7);
    EXPECT_EQ(messages[0].second, p);

    // A message for a process that is gone and freed meanwhile names none.
    debugger.PostDebugMessage(8, p);
    DebuggerKernel()->ntfyProcGone(p);
    // Frees the process at once, so it is dead before the loop delivers message 8. The message
    // still arrives, with a null process.
    mgr.ReleaseGoneProcesses();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].first, 8);
    EXPECT_EQ(messages[1].second, nullptr);
    mgr.LogAdded.Remove(c1);
    mgr.LogCleared.Remove(c2);
    mgr.DebugMessage.Remove(c3);
}

TEST_F(DebugMgrTest, BreakpointsAnswerThroughTheirCallbacks)
{
    TProcess* p = debugger.NewProcess();
    // Declared outside the block so that the callbacks outlive the breakpoint they belong to.
    IPtr<IImplementation> cb;
    {
        TDbkAddrBreakpoint bp(p);
        cb = bp.Callbacks();
        // Goes by way of the bare interface pointer, then asks for the instance; a cast to another
        // breakpoint type gives null.
        IPtr<IImplementation> asked = Supports<IImplementation>(static_cast<IInterface*>(cb.get()));
        ASSERT_TRUE(asked);
        EXPECT_EQ(dynamic_cast<TDbkAddrBreakpoint*>(asked->GetInstance()), &bp);
        EXPECT_EQ(dynamic_cast<TExceptBreakpoint*>(asked->GetInstance()), nullptr);

        // With a pass count of 3 the first two hits answer 0 and the third answers 1, which is the
        // break.
        bp.PassCount = 3;
        EXPECT_EQ(bp.DoHandleWhenOccurs(1, nullptr), 0);
        EXPECT_EQ(bp.DoHandleWhenOccurs(1, nullptr), 0);
        EXPECT_EQ(bp.DoHandleWhenOccurs(1, nullptr), 1);
        bp.Enabled = false;
        EXPECT_EQ(bp.DoHandleWhenOccurs(1, nullptr), 0);
        bp.Changed();
        // Setting PassCount and Enabled above added nothing to the count; the one explicit
        // Changed() did.
        EXPECT_EQ(bp.ChangeCount(), 1);
    }
    // The breakpoint is gone; a kernel still holding its callbacks gets null.
    EXPECT_EQ(cb->GetInstance(), nullptr);

    TExceptBreakpoint ex(p);
    // An enabled exception breakpoint with nothing else set breaks even on null arguments;
    // disabling it is enough to turn the answer to 0.
    EXPECT_EQ(ex.whenOccurs(nullptr, nullptr), 1);
    ex.Enabled = false;
    EXPECT_EQ(ex.whenOccurs(nullptr, nullptr), 0);
}
