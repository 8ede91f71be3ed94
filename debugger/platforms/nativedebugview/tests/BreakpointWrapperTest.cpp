// Breakpoint wrappers: creation through the process wrapper, verification
// and hits reported by the engine, enabling, disabling and deleting every
// engine breakpoint of one host breakpoint, and foreign objects refused.
#include "FakeSession.h"
#include "GdbDbkBreakpoints.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The host process of a test: its kernel process is the wrapper under test.
class TBkptTestProcess : public TNativeProcess {
public:
    // The process keeps its own reference to the wrapper, so DoGetDbkProc hands out the same
    // object for as long as the process lives.
    TBkptTestProcess(TDebugger* d, IPtr<IDbkProc> proc) : TNativeProcess(d), proc_(std::move(proc)) {}

protected:
    IPtr<IDbkProc> DoGetDbkProc() override { return proc_; }

private:
    IPtr<IDbkProc> proc_;
};

class TBkptTestDebugger : public TNativeDebugger {
public:
    // Must be set before NewProcess is called: the process class below reads it at the moment it
    // creates a process, so a later change does not reach processes that already exist.
    IPtr<IDbkProc> Proc;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Breakpoint Test"); }
    TProcessClass DoGetProcessClass() override
    {
        return [this](TDebugger* d) -> TProcess* { return new TBkptTestProcess(d, Proc); };
    }
};

// Puts a real process wrapper between a host process and a fake engine session. The session
// records engine requests as text in Calls and keeps the listeners it was given; the tests play
// the engine's part by calling those listeners.
class TBkptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        debugger.Proc = proc;
        host = debugger.NewProcess();
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override
    {
        // The process is reported gone and then released here, while the fixture's debugger,
        // wrapper and session still exist. They are destroyed after TearDown returns.
        DebuggerKernel()->ntfyProcGone(host);
        DebugMgr().ReleaseGoneProcesses();
    }
    // value gives a null pointer for an index that is not present, which is why the first test
    // asserts the listener before using it.
    IPtr<IGDBBreakpointListener> listener(int i) { return session->Listeners.value(i); }

    IPtr<TFakeSession> session{new TFakeSession};
    // Declared after session because its initialiser uses it. The values are process id 1, process
    // type 11, debug-as 9, how-created 1, address form 3 and thread type 9. Form 3 is also what
    // the tests pass to MakeDbkAddr.
    IPtr<IDbkProc> proc{new TDbkProcWrapper(IPtr<IGDBProcess>(session.get()), 1, 11, 9, 1, 3, 9)};
    TBkptTestDebugger debugger;
    // Not owned through this pointer: the debugger creates the process and TearDown has it
    // released.
    TProcess* host = nullptr;
};

const TGDBLocation kAt{12, QStringLiteral("main.c"), 0x401136};

// A breakpoint of another kernel: it answers IImplementation, but with an
// object that is no wrapper of ours.
class TForeignBkPt final : public TInterfacedObject, public TDbkObject, public IImplementation, public IDbkBkPt {
public:
    KX_INTERFACES(IImplementation, IDbkBkPt)
    TDbkObject* GetInstance() override { return this; }
    DbkResult getFlags(std::uint32_t&) override { return DBK_OK; }
    DbkResult setOpt(std::int32_t, std::int32_t) override { return DBK_OK; }
    DbkResult setEnable(DbkBool) override { return DBK_OK; }
    DbkResult isVerified(DbkBool&) override { return DBK_OK; }
    DbkResult isInvalid(DbkBool&) override { return DBK_OK; }
    DbkResult setCondition(const char*) override { return DBK_OK; }
    DbkResult conditionResult(std::int32_t&) override { return DBK_OK; }
};

} // namespace

TEST_F(TBkptTest, SourceBreakpointVerifiesStopsAndGoesWithEveryNumber)
{
    TDbkBreakpoint bp(host);
    bp.FileName = QStringLiteral("/home/u/src/main.c");
    bp.Line = 12;
    IPtr<IDbkSrcBkPt> w;
    ASSERT_EQ(proc->newSrcBkPt(bp.Callbacks().get(), 0, w), DBK_OK);
    ASSERT_TRUE(w);
    EXPECT_EQ(session->Calls, (QStringList{"Source main.c:12"}));
    IPtr<IGDBBreakpointListener> l = listener(0);
    ASSERT_TRUE(l);

    // A hit before verification never stops.
    bool stop = false;
    TGDBLocation loc = kAt;
    // loc goes in as kAt and must come back as DummyLocation, which shows that the listener
    // overwrites it even when it does not stop.
    l->BreakpointHits(stop, 1, loc);
    EXPECT_FALSE(stop);
    EXPECT_EQ(loc, DummyLocation);
    DbkBool verified = 0, invalid = 0;
    w->isVerified(verified);
    EXPECT_EQ(verified, 0);

    // The line resolves to two engine breakpoints.
    l->BreakpointVerified(true, 5, kAt);
    l->BreakpointVerified(true, 6, kAt);
    w->isVerified(verified);
    w->isInvalid(invalid);
    EXPECT_EQ(verified, -1);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(bp.ChangeCount(), 0); // the repeated validity tells the host nothing

    // loc still holds DummyLocation from the first hit, so finding kAt afterwards proves that the
    // verified location was filled in.
    l->BreakpointHits(stop, 1, loc);
    EXPECT_TRUE(stop);
    EXPECT_EQ(loc, kAt);

    session->Calls.clear();
    w->setEnable(0);
    w->setEnable(0); // already off: nothing more
    w->setEnable(-1);
    EXPECT_EQ(session->Calls, (QStringList{"Disable 5", "Disable 6", "Enable 5", "Enable 6"}));

    // Number 6 becomes invalid but stays on the wrapper's list, so the deletion below still covers
    // both 5 and 6.
    l->BreakpointVerified(false, 6, kAt);
    EXPECT_EQ(bp.ChangeCount(), 1);
    w->isInvalid(invalid);
    EXPECT_EQ(invalid, -1);

    session->Calls.clear();
    EXPECT_EQ(proc->delBkPt(w.get()), DBK_OK);
    EXPECT_EQ(session->Calls, (QStringList{"Delete 5", "Delete 6"}));
    // Deleted: the wrapper lists no numbers, so nothing is deleted twice on release.
    session->Calls.clear();
    w = nullptr;
    session->Listeners.clear();
    EXPECT_TRUE(session->Calls.isEmpty());
}

TEST_F(TBkptTest, ANumberVerifiedWhileDisabledIsDisabledToo)
{
    TDbkBreakpoint bp(host);
    bp.FileName = QStringLiteral("main.c");
    bp.Line = 3;
    IPtr<IDbkSrcBkPt> w;
    proc->newSrcBkPt(bp.Callbacks().get(), 0, w);
    listener(0)->BreakpointVerified(true, 8, kAt);
    w->setEnable(0);
    // Drops the Disable 8 caused by setEnable, so that what follows can come just from the second
    // verification.
    session->Calls.clear();
    listener(0)->BreakpointVerified(true, 9, kAt);
    EXPECT_EQ(session->Calls, (QStringList{"Disable 9"}));
    // Released by the host while still listing numbers: all of them go.
    session->Calls.clear();
    // Releases the session's listeners as well as w, so that no reference is left; the deletes are
    // then sent without a delBkPt call, in the order the numbers were verified.
    session->Listeners.clear();
    w = nullptr;
    EXPECT_EQ(session->Calls, (QStringList{"Delete 8", "Delete 9"}));
}

TEST_F(TBkptTest, WatchesCoverTheLengthInFourByteSteps)
{
    struct Case {
        std::int32_t length;
        std::int32_t type;
        QStringList calls;
    };
    // Length 10 needs offsets 0, 4 and 8, the last step reaching past the end. Type 0 differs from
    // type 1 in the first flag of the watch. Length 0 yields no request, and type 2 yields a
    // single address breakpoint although its length is 8.
    const Case cases[] = {
        {10, 1, {"Watch 601000 true true", "Watch 601004 true true", "Watch 601008 true true"}},
        {4, 0, {"Watch 601000 false true"}},
        {0, 1, {}},
        {8, 2, {"Address 601000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        session->Calls.clear();
        session->Listeners.clear();
        TDbkAddrBreakpoint bp(host);
        IPtr<IDbkAddrBkPt> w;
        EXPECT_EQ(proc->newAddrBkPt(bp.Callbacks().get(), MakeDbkAddr(0x601000, 3), c.length, c.type, w), DBK_OK);
        EXPECT_TRUE(w);
        EXPECT_EQ(session->Calls, c.calls);
        // Gives each engine breakpoint its own number, 20, 21 and 22 for the ten-byte case, so
        // that the deletes can be matched one by one.
        for (int i = 0; i < session->Listeners.size(); ++i) listener(i)->BreakpointVerified(true, 20 + i, kAt);
        session->Calls.clear();
        proc->delBkPt(w.get());
        QStringList deleted;
        for (int i = 0; i < c.calls.size(); ++i) deleted << QStringLiteral("Delete %1").arg(20 + i);
        EXPECT_EQ(session->Calls, deleted);
        session->Listeners.clear();
    }
}

TEST_F(TBkptTest, ExceptionBreakpoints)
{
    TExceptBreakpoint bp(host);
    IPtr<IDbkAddrBkPt> w;
    ASSERT_EQ(proc->newAddrBkPt(bp.Callbacks().get(), MakeDbkAddr(0x401200, 3), 1, 2, w), DBK_OK);
    DbkBool verified = 0, invalid = 0;
    w->isVerified(verified);
    w->isInvalid(invalid);
    // An exception breakpoint counts as verified and invalid at once before the engine has
    // reported anything.
    EXPECT_EQ(verified, -1);
    EXPECT_EQ(invalid, -1);
    listener(0)->BreakpointVerified(false, 30, kAt); // invalid: not kept
    listener(0)->BreakpointVerified(true, 31, kAt);
    bool stop = false;
    TGDBLocation loc;
    listener(0)->BreakpointHits(stop, 1, loc);
    EXPECT_TRUE(stop);
    EXPECT_EQ(loc, kAt);
    // Set on the host breakpoint directly, without setEnable on the wrapper: the listener has to
    // look at the host's flag when the hit arrives.
    bp.Enabled = false;
    stop = false;
    listener(0)->BreakpointHits(stop, 1, loc);
    EXPECT_FALSE(stop);
    session->Calls.clear();
    proc->delBkPt(w.get());
    proc->delBkPt(w.get());
    // The first delete uses up number 31; the second finds no number left and passes -1 to the
    // engine.
    EXPECT_EQ(session->Calls, (QStringList{"Delete 31", "Delete -1"}));
}

TEST_F(TBkptTest, ForeignAndNullObjectsAreRefused)
{
    const DbkResult bad = DbkErrorCode(dbkErrBadArgument);
    IPtr<IDbkSrcBkPt> s;
    EXPECT_EQ(proc->newSrcBkPt(nullptr, 0, s), bad);
    EXPECT_FALSE(s);
    // An interface that is not a host breakpoint's callbacks.
    IPtr<IDbkEvaluator> foreign;
    proc->getEvaluator(0, foreign);
    EXPECT_EQ(proc->newSrcBkPt(foreign.get(), 0, s), bad);
    IPtr<IDbkAddrBkPt> a;
    TDbkAddrBreakpoint bp(host);
    EXPECT_EQ(proc->newAddrBkPt(bp.Callbacks().get(), DbkProcAddr_t{{3, 0, 0, 9}}, 4, 1, a), bad); // > 64 bits
    EXPECT_FALSE(a);
    EXPECT_EQ(proc->newAddrBkPt(proc.get(), MakeDbkAddr(1, 3), 4, 1, a), bad); // the process is no breakpoint
    // A host breakpoint already destroyed: its callbacks answer nothing.
    IPtr<IImplementation> stale;
    {
        // The inner scope destroys the breakpoint while stale keeps its callbacks object alive,
        // which gives a valid interface with no breakpoint behind it.
        TDbkBreakpoint gone(host);
        stale = gone.Callbacks();
    }
    EXPECT_EQ(proc->newSrcBkPt(stale.get(), 0, s), bad);
    EXPECT_EQ(proc->delBkPt(nullptr), bad);
    IPtr<TForeignBkPt> other(new TForeignBkPt);
    EXPECT_EQ(proc->delBkPt(other.get()), bad);
    // None of the refused calls may have reached the engine: arguments are checked before anything
    // is requested.
    EXPECT_TRUE(session->Calls.isEmpty());
}
