// The Run menu's commands over the debugger manager: the debugger of a
// platform, a program started under it that gets the session's
// breakpoints and runs at its first stop, and the stepping commands that
// need a stopped process.
#include "hostdebugkernel/RunMenu.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/Adrbpadd.h"
#include "hostdebugkernel/DbkBreakpoints.h"
#include "hostdebugkernel/DbkStubs.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Stands in for a real native process, so no program is launched. CreateProcess just moves to the
// state a test has chosen, and the kernel object handed out by DoGetDbkProc writes the calls it
// gets to a log the tests compare.
class TStartProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Static because the debugger's process class makes the object inside StartUnderDebugger,
    // where a test cannot reach it. A test therefore sets this before it starts the program.
    static inline std::int32_t StateAfterStart = psNotStarted;
    // Shared by the TProc objects, since DoGetDbkProc makes a new one on each call and a log kept
    // in the object would be lost with it.
    static inline QStringList KernelLog;
    bool CreateProcess(std::uint32_t, const QString&, const QString&, const QString&, const QStringList&,
                       const QString&, std::int32_t) override
    {
        // The state changes before the call returns, so with psStopped the starting code already
        // finds a stopped process when CreateProcess comes back.
        SetState(StateAfterStart);
        return true;
    }
    class TProc : public TDbkProcStub {
    public:
        DbkResult run() override
        {
            KernelLog << QStringLiteral("run");
            return DBK_OK;
        }
        // Reports success but leaves the breakpoint reference as the caller passed it; what the
        // tests look at is the log entry.
        DbkResult newSrcBkPt(IInterface*, DbkBool, IPtr<IDbkSrcBkPt>&) override
        {
            KernelLog << QStringLiteral("breakpoint");
            return DBK_OK;
        }
        DbkResult newAddrBkPt(IInterface*, const DbkProcAddr_t& Address, std::int32_t Length, std::int32_t Type,
                              IPtr<IDbkAddrBkPt>&) override
        {
            // The address is logged in base 16, in lower case and without a prefix, while length
            // and kind are decimal: 0x7FFF12345678 with length 0 and kind 2 gives "address
            // 7fff12345678 length 0 kind 2".
            KernelLog << QStringLiteral("address %1 length %2 kind %3")
                             .arg(GetFlatAddr(Address), 0, 16)
                             .arg(Length)
                             .arg(Type);
            return DBK_OK;
        }
        // A 64-bit process.
        DbkResult procType(std::uint8_t& Type, std::int32_t& HowCreated, std::int32_t& DebugAs) override
        {
            Type = 7;
            HowCreated = DebugAs = 0;
            return DBK_OK;
        }
    };
    IPtr<IDbkProc> DoGetDbkProc() override { return IPtr<IDbkProc>(new TProc); }
};

// Reports exactly the name and platform it was built with, so a test controls which of the two can
// match. Programs started under it become TStartProcess objects.
class TPlatformDebugger : public TNativeDebugger {
public:
    TPlatformDebugger(QString Name, QString Platform) : name_(std::move(Name)), platform_(std::move(Platform)) {}

protected:
    QString DoGetDebuggerName() override { return name_; }
    QString DoGetPlatformName() override { return platform_; }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TStartProcess(d); };
    }

private:
    QString name_, platform_;
};

// Registers two debuggers with the global manager and undoes that after each test. Manager,
// breakpoint list and the statics of TStartProcess outlive a single test, so whatever is left
// behind would show up in the next one.
class RunMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TStartProcess::KernelLog.clear();
        TStartProcess::StateAfterStart = psNotStarted;
        // The manager is given the addresses of fixture members, so they have to be unregistered
        // in TearDown, before the fixture is destroyed.
        DebugMgr().RegisterDebugger(&linux64);
        DebugMgr().RegisterDebugger(&byName);
    }
    void TearDown() override
    {
        // Processes go before their debuggers: a process points back to its debugger, here a
        // fixture member, and must not stay in the manager once that member is gone.
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
        // Source breakpoints belong to the session, not to a process. One left over would add
        // "breakpoint" to the log of AProgramStoppedAtOnceRunsAtOnce, which expects "run" alone.
        kx::ClearSourceBreakpoints();
        DebugMgr().UnregisterDebugger(&linux64);
        DebugMgr().UnregisterDebugger(&byName);
    }
    // The name does not contain "Linux64", so a match can come from the platform alone.
    TPlatformDebugger linux64{QStringLiteral("SomeVendorDebugger"), QStringLiteral("Linux64")};
    // Has no platform, so "Win64" can be found in its name alone.
    TPlatformDebugger byName{QStringLiteral("VendorWin64Debugger"), QString()};
};

TEST_F(RunMenuTest, TheDebuggerOfAPlatformIsFoundByItsPlatformElseByItsName)
{
    // The lower-case spelling shows that the platform is compared without regard to case.
    EXPECT_EQ(kx::DebuggerForPlatform(QStringLiteral("linux64")), &linux64);
    EXPECT_EQ(kx::DebuggerForPlatform(QStringLiteral("Win64")), &byName);
    EXPECT_EQ(kx::DebuggerForPlatform(QStringLiteral("Android64")), nullptr);
    // byName reports an empty platform as well, so a plain comparison would wrongly pair it with
    // an empty request.
    EXPECT_EQ(kx::DebuggerForPlatform(QString()), nullptr);
    QString error;
    // A failed start returns null and puts the reason into the error string.
    EXPECT_EQ(kx::StartUnderDebugger(QStringLiteral("Android64"), QStringLiteral("/bin/true"), {}, {}, &error),
              nullptr);
    EXPECT_EQ(error, QStringLiteral("No debugger is installed for the platform Android64"));
}

TEST_F(RunMenuTest, AStartedProgramGetsTheBreakpointsAndRunsAtItsFirstStop)
{
    // Added before any process exists; the session keeps it until a program is started.
    ASSERT_TRUE(kx::AddSourceBreakpoint(QStringLiteral("/w/Project1.opr"), 10));
    EXPECT_EQ(kx::SessionSourceBreakpoints(),
              (QList<QPair<QString, std::int32_t>>{{QStringLiteral("/w/Project1.opr"), 10}}));
    TProcess* p =
        kx::StartUnderDebugger(QStringLiteral("Linux64"), QStringLiteral("/w/Project1"), {}, QStringLiteral("/w"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Debugger(), &linux64);
    // Not started yet: nothing is asked of the kernel before the first stop.
    QCoreApplication::processEvents();
    // Events were processed first, so work queued by the start would already be in the log.
    EXPECT_EQ(TStartProcess::KernelLog, QStringList());
    DebugMgr().SetProcessState(p, psStopped);
    QCoreApplication::processEvents();
    EXPECT_EQ(TStartProcess::KernelLog, (QStringList{QStringLiteral("breakpoint"), QStringLiteral("run")}));
    // A later stop runs nothing of itself.
    DebugMgr().SetProcessState(p, psStopped);
    QCoreApplication::processEvents();
    // The two entries are those of the first stop; another automatic run would make three.
    EXPECT_EQ(TStartProcess::KernelLog.size(), 2);
}

TEST_F(RunMenuTest, AProgramStoppedAtOnceRunsAtOnce)
{
    TStartProcess::StateAfterStart = psStopped;
    ASSERT_TRUE(
        kx::StartUnderDebugger(QStringLiteral("Linux64"), QStringLiteral("/w/Project1"), {}, QStringLiteral("/w")));
    // No events are processed here, so the run was issued before StartUnderDebugger returned. The
    // session has no breakpoints, hence the single entry.
    EXPECT_EQ(TStartProcess::KernelLog, QStringList{QStringLiteral("run")});
}

TEST_F(RunMenuTest, SteppingNeedsAStoppedProcess)
{
    // With no process at all, the stepping commands return false instead of failing on a missing
    // one.
    EXPECT_FALSE(kx::StepCurrentThread(true));
    EXPECT_FALSE(kx::StepCurrentThread(false));
    EXPECT_FALSE(kx::RunCurrentProcessTo(QStringLiteral("/w/Project1.opr"), 10));
    TProcess* p =
        kx::StartUnderDebugger(QStringLiteral("Linux64"), QStringLiteral("/w/Project1"), {}, QStringLiteral("/w"));
    ASSERT_TRUE(p);
    // Running (not stopped): still nothing to step.
    DebugMgr().SetProcessState(p, psRunning);
    EXPECT_FALSE(kx::StepCurrentThread(true));
    EXPECT_FALSE(kx::RunCurrentProcessTo(QStringLiteral("/w/Project1.opr"), 10));
}

TEST_F(RunMenuTest, AnAddressBreakpointGoesIntoTheStoppedProgramOnly)
{
    QString error;
    // Nothing has been started yet, so the call returns null and explains itself in the error
    // string.
    EXPECT_EQ(kx::AddAddressBreakpoint(0x401000, 0, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Address breakpoints are set in a program stopped in the debugger."));
    TStartProcess::StateAfterStart = psStopped;
    TProcess* p =
        kx::StartUnderDebugger(QStringLiteral("Linux64"), QStringLiteral("/w/Project1"), {}, QStringLiteral("/w"));
    ASSERT_TRUE(p);
    // Drops the "run" logged by the start, so that the comparison below sees the breakpoint's
    // entry alone.
    TStartProcess::KernelLog.clear();
    // The address needs more than 32 bits, so a cut anywhere on the way to the kernel would change
    // the logged text. The second argument, 3, comes back as PassCount.
    TDbkBreakpoint* b = kx::AddAddressBreakpoint(0x7FFF12345678u, 3, &error);
    ASSERT_TRUE(b);
    EXPECT_EQ(TStartProcess::KernelLog, QStringList{QStringLiteral("address 7fff12345678 length 0 kind 2")});
    EXPECT_EQ(b->PassCount, 3);
    const QList<TDbkAddrBreakpoint*> set = kx::AddressBreakpointsOf(p);
    ASSERT_EQ(set.size(), 1);
    // The cast brings both pointers to the same base type, to check that the list holds the very
    // object that was returned.
    EXPECT_EQ(static_cast<TDbkBreakpoint*>(set.first()), b);
    EXPECT_EQ(GetFlatAddr(set.first()->Address), 0x7FFF12345678u);
}

// The address dialog reads plain numbers, hexadecimal with "$" or "0x";
// an address beyond 32 bits keeps its upper half.
TEST(AddressDialogTest, PlainAddressesAreReadWhole)
{
    // "$401000" and "4198400" are the same address in two notations. "$FFFFFFFF" is the largest
    // 32-bit value and would come out different if it were sign-extended. A symbol name and an
    // empty text are refused.
    const struct {
        const char* text;
        bool ok;
        std::uint64_t flat;
    } cases[] = {{"$401000", true, 0x401000}, {"0x7FFF12345678", true, 0x7FFF12345678u},
                 {"4198400", true, 4198400},  {"$FFFFFFFF", true, 0xFFFFFFFFu},
                 {"main", false, 0},          {"", false, 0}};
    // One dialog serves all the cases, so a result must depend on the current text and not on the
    // case before it.
    TAddAdrBP dialog;
    for (const auto& c : cases) {
        dialog.AddressEdit->setEditText(QString::fromLatin1(c.text));
        DbkProcAddr_t address;
        int size = -1;
        EXPECT_EQ(dialog.CheckAddress(address, size), c.ok) << c.text;
        if (c.ok) {
            // Compared for accepted texts alone; after a refusal the test expects nothing of the
            // address.
            EXPECT_EQ(GetFlatAddr(address), c.flat) << c.text;
        }
    }
}

} // namespace
