// The expression inspector over scripted kernel inspectors: flag
// translations, lazy rows, ancestor groups, sub-inspectors, value replacers,
// deferred and busy answers, refresh and clean-up.
#include "InspectorFixture.h"

#include "debuggerextras/DbkInspector.h"
#include "hostdebugkernel/Dbkhelper.h"

#include "kxtest/QtPrinters.h"

using namespace inspfixture;

namespace {

// Inspected counts finished creations and Refreshed finished refreshes, so a test can tell which
// of the two a pump pass delivered, and how often. Tests keep the object in an IPtr and give the
// inspector the raw pointer.
class TCountingNotifier : public TInterfacedObject, public IOTAInspectorNotifier {
public:
    KX_INTERFACES(IOTAInspectorNotifier)
    void InspectComplete(IOTAExpressionInspector*) override { ++Inspected; }
    void RefreshComplete(IOTAExpressionInspector*) override { ++Refreshed; }
    int Inspected = 0;
    int Refreshed = 0;
};

// The constructor writes its outcome into Result, so tests check r before they use the returned
// object; a failed creation still returns an inspector, which then holds the error text.
IPtr<TDebuggerExpressionInspector> Inspect(const char* Expression, TOTAEvaluateResult& Result, bool Group = true,
                                           bool UseVisualizer = true)
{
    // The first true asks for sub-inspectors to be fetched ahead with each row. The false and -1
    // select an expression without a frame; the locals tests pass true and a frame number there
    // instead.
    return IPtr<TDebuggerExpressionInspector>(new TDebuggerExpressionInspector(
        QString::fromUtf8(Expression), Result, true, Group, QString(), 0, false, -1, UseVisualizer));
}

using ExprInspectorModel = StoppedDebuggee;

} // namespace

// Pure bit arithmetic, so no debuggee is needed. Each bit is tried alone first, because a swapped
// pair could go unnoticed in a combined word.
TEST(ExprInspectorFlags, TranslateBitByBit)
{
    // Status: published 0..4 from kernel bits 3, 1, 4, 2, 5.
    const std::pair<std::uint32_t, std::uint32_t> status[] = {
        {1u << 3, 1u}, {1u << 1, 2u}, {1u << 4, 4u}, {1u << 2, 8u}, {1u << 5, 16u}, {1u << 0, 0u}, {1u << 6, 0u}};
    // Kernel bits 0 and 6 are in the table with an expected 0: bits without a published
    // counterpart are dropped, not passed through.
    for (const auto& [k, p] : status) EXPECT_EQ(StatusFlagsFromKernel(k), p) << k;
    // Display: published 0..5 and kernel bits 0, 7, 6, 1, 2, 3, both ways; kernel bit 4 has no counterpart.
    const int kernelBit[] = {0, 7, 6, 1, 2, 3};
    // For i = 2 the published word is 4 and the kernel word 1 << 6 = 0x40, and the same pair must
    // hold in the other direction.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(DisplayFlagsToKernel(1u << i), 1u << kernelBit[i]) << i;
        EXPECT_EQ(DisplayFlagsFromKernel(1u << kernelBit[i]), 1u << i) << i;
    }
    EXPECT_EQ(DisplayFlagsFromKernel(0x10u), 0u);
    // 0x2B has published bits 0, 1, 3 and 5, which become kernel bits 0, 7, 1 and 3, that is 0x8B;
    // converting back must give 0x2B again.
    EXPECT_EQ(DisplayFlagsFromKernel(DisplayFlagsToKernel(0x2Bu)), 0x2Bu);
    // Member flags: published 0 = row bit 1, 1 = expandable sub-inspector, 2 = row bit 0, 3 = row bit 11.
    EXPECT_EQ(MemberFlagsFromRow(0x2u, false), 1u);
    EXPECT_EQ(MemberFlagsFromRow(0x0u, true), 2u);
    EXPECT_EQ(MemberFlagsFromRow(0x1u, false), 4u);
    EXPECT_EQ(MemberFlagsFromRow(0x800u, false), 8u);
    // Row bits 11, 1 and 0 give 8 + 1 + 4, and the expandable sub-inspector adds 2, which makes
    // 15. Expandability is passed in separately because it is not taken from the row word.
    EXPECT_EQ(MemberFlagsFromRow(0x803u, true), 15u);
}

// The row count is known without reading a member. The first getter for a row fetches the whole
// row, and later getters for it are served from the cache.
TEST_F(ExprInspectorModel, ReadsRowsLazilyAndOnce)
{
    auto s = Record("rec", 5);
    s->Value = "(...)";
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberCount(imtData), 5);
    EXPECT_EQ(Log->GetMemberCalls, 0);
    EXPECT_EQ(insp->GetMemberName(imtData, 3), QStringLiteral("m3"));
    EXPECT_EQ(insp->GetMemberValue(imtData, 3), QStringLiteral("30"));
    EXPECT_EQ(insp->GetMemberType(imtData, 3), QStringLiteral("int"));
    // Name, value and type of row 3 were asked for above, yet the kernel saw a single request, and
    // none for rows 0 to 2.
    EXPECT_EQ(Log->MemberIndexes, QList<std::int32_t>{3});
    EXPECT_TRUE(insp->GetCanExpand());
    EXPECT_EQ(insp->GetTitleLine(), QStringLiteral("rec"));
    EXPECT_EQ(insp->GetTypeName(), QStringLiteral("TRecord"));
    EXPECT_EQ(insp->GetValue(), QStringLiteral("(...)"));
    // The script holds the address as the text "0x1000"; the inspector hands it out as a number.
    EXPECT_EQ(insp->GetAddress(), 0x1000u);
    EXPECT_EQ(insp->GetMemberName(imtData, 5), QString()); // beyond the rows: nothing asked
    EXPECT_EQ(Log->MemberIndexes, QList<std::int32_t>{3});
    // Creation evaluated the expression a single time, at a value-initialized code position, since
    // no position was given. The size is asserted first because the next line indexes the list.
    ASSERT_EQ(Kernel->Positions.size(), 1);
    EXPECT_EQ(Kernel->Positions[0], DbkCodePos_t{});
}

// Each way a creation can fail is mapped to its result code: a kernel error, an unusable kind or
// an unknown name gives erError, while a busy process gives erBusy.
TEST_F(ExprInspectorModel, SetUpAnswersErrorsBusyAndAbort)
{
    auto failing = Record("bad", 0);
    failing->Rc = 1;
    failing->ErrText = "no symbol";
    Kernel->Expressions["bad"] = failing;
    auto none = Record("none", 0);
    // Record leaves the return code alone, so the error for this script comes from its kind and
    // not from a failing call.
    none->Kind = 3;
    Kernel->Expressions["none"] = none;
    Kernel->Expressions["ok"] = Record("ok", 0);

    TOTAEvaluateResult r = erOK;
    auto bad = Inspect("bad", r);
    EXPECT_EQ(r, erError);
    EXPECT_EQ(bad->GetErrorMessage(), QStringLiteral("no symbol"));
    // The kernel inspector of a failed creation is deleted at once, while the host object bad is
    // still alive to report the message.
    EXPECT_EQ(Log->DelInspCalls, 1);
    Inspect("none", r);
    EXPECT_EQ(r, erError);
    Inspect("unknown", r);
    EXPECT_EQ(r, erError);

    Proc->Busy = true;
    Inspect("ok", r);
    EXPECT_EQ(r, erBusy);
    Proc->Busy = false;
    // The flag is static and would outlast this test, so it is cleared again below before the last
    // creation, and once more by the fixture's TearDown.
    TDebugKernel::FAbortDBKSession = true;
    Inspect("ok", r);
    EXPECT_EQ(r, erError);
    TDebugKernel::FAbortDBKSession = false;
    // The same expression that was refused twice is now accepted, so neither the busy nor the
    // aborted attempt left anything behind.
    auto ok = Inspect("ok", r);
    EXPECT_EQ(r, erOK);
    // The request to expand is made before the members are counted; with a count of 0 it has no
    // effect.
    ok->SetExpanded(true);
    EXPECT_EQ(ok->GetMemberCount(imtData), 0);
    EXPECT_FALSE(ok->GetExpanded()); // no members
    EXPECT_FALSE(ok->GetCanExpand());
}

// A refusal must not be stored as the row's content, or the row would stay empty after the kernel
// is free again.
TEST_F(ExprInspectorModel, BusyAndAbortCacheNothing)
{
    Kernel->Expressions["rec"] = Record("rec", 2);
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    // The count is taken while the kernel still answers, so the refusals below concern the row
    // itself.
    insp->GetMemberCount(imtData);
    Proc->Busy = true;
    IPtr<IOTAExpressionInspector> sub;
    insp->SubInspectMember(imtData, 0, sub, r);
    EXPECT_EQ(r, erBusy);
    Proc->Busy = false;
    TDebugKernel::FAbortDBKSession = true;
    insp->SubInspectMember(imtData, 0, sub, r);
    EXPECT_EQ(r, erError);
    // Both attempts were turned down before any member request reached the kernel; the abort flag
    // gives erError where a busy process gave erBusy.
    EXPECT_EQ(Log->GetMemberCalls, 0);
    TDebugKernel::FAbortDBKSession = false;
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QStringLiteral("m0"));
}

namespace {
// One parameter set of the row mapping test. KernelIndexes must have exactly Rows entries, because
// the test indexes it by row. A base lists its name, then its first kernel index and its member
// count, each for data, methods and properties in that order.
struct GroupCase {
    const char* Name;
    std::vector<TScriptBase> Bases;
    // Includes the inherited members, so the object's own count is Total minus the sum of the
    // bases' counts.
    int Total;                      // kernel members
    int Limit;                      // inspector range limit
    // One row per ancestor that contributes data members, followed by the own members after the
    // limit is applied.
    int Rows;                       // rows shown
    std::vector<int> KernelIndexes; // per row; -1 for a group row
};
} // namespace

class ExprInspectorGroups : public StoppedDebuggee, public ::testing::WithParamInterface<GroupCase> {};

// Every row is compared with its expected kernel index, then read, so that the mapping is also
// proved by the name the kernel returns for that index.
TEST_P(ExprInspectorGroups, MapRowsToKernelIndexes)
{
    const GroupCase& c = GetParam();
    // Has to be set before the inspector is created; TearDown puts the global option back to 100
    // for the tests that follow.
    FGlobalDbkDebuggerOptions.InspectorRangeLimit = c.Limit;
    auto s = Record("obj", c.Total);
    s->Bases = c.Bases;
    Kernel->Expressions["obj"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("obj", r);
    ASSERT_EQ(r, erOK);
    // Asserted, not just expected: the loop below would read past KernelIndexes if the counts
    // differed.
    ASSERT_EQ(insp->GetMemberCount(imtData), c.Rows);
    for (int row = 0; row < c.Rows; ++row) {
        const int k = c.KernelIndexes[static_cast<std::size_t>(row)];
        EXPECT_EQ(insp->KernelIndexOfRow(imtData, row), k) << row;
        const QString name = insp->GetMemberName(imtData, row);
        // A group row bears the ancestor's name. Record names its members m0, m1 and so on, so a
        // leading m would mean that a member was shown in place of the group.
        if (k < 0) {
            EXPECT_FALSE(name.startsWith(QLatin1Char('m'))) << row;
            IPtr<IOTAExpressionInspector> view;
            // The inspector prefetches, so a group row answers with a view of that ancestor. The
            // view shares the row's name as its title and belongs to no frame.
            insp->SubInspectMember(imtData, row, view, r);
            ASSERT_TRUE(view) << row;
            EXPECT_EQ(view->GetTitleLine(), name);
            EXPECT_EQ(view->GetFrameNumber(), -1);
            EXPECT_EQ(view->Refresh(false), erOK);
        } else if (k < c.Total) {
            // Rows mapped at or above Total exist only in the NegativeOwn case; for them just the
            // index is checked, as the kernel has no such member to name.
            EXPECT_EQ(name, QStringLiteral("m%1").arg(k)) << row;
        }
    }
    EXPECT_EQ(Log->OutOfRange, 0);
}

// InheritedFirst has 2 groups, 2 + 1 = 3 inherited and 5 - 3 = 2 own members, so row 2 maps to 2 -
// 2 + 3 = 3. RangeLimit has 11 - 1 = 10 own members, cut to 4, plus one group: 5 rows. NegativeOwn
// computes 3 - 6 = -3, takes the limit 2 instead, and its row 1 maps to 1 - 1 + 6 = 6.
INSTANTIATE_TEST_SUITE_P(Cases, ExprInspectorGroups,
                         ::testing::Values(
                             // No ancestor contributes data members: rows map one to one.
                             GroupCase{
                                 "NoContributors", {{"TMethodsOnly", {0, 0, 0}, {0, 3, 0}}}, 4, 100, 4, {0, 1, 2, 3}},
                             // Inherited members listed first: own row k maps to k - Groups + Inherited.
                             GroupCase{"InheritedFirst",
                                       {{"TBase", {0, 0, 0}, {2, 0, 0}}, {"TMiddle", {2, 0, 0}, {1, 0, 0}}},
                                       5,
                                       100,
                                       4,
                                       {-1, -1, 3, 4}},
                             // Own members first: the ancestors' members follow them.
                             GroupCase{"OwnFirst", {{"TBase", {3, 0, 0}, {2, 0, 0}}}, 5, 100, 4, {-1, 0, 1, 2}},
                             // Own members above the range limit are cut to it.
                             GroupCase{"RangeLimit", {{"TBase", {0, 0, 0}, {1, 0, 0}}}, 11, 4, 5, {-1, 1, 2, 3, 4}},
                             // More inherited than the kernel's count (negative own): the limit,
                             // and rows beyond the kernel's members are never asked for.
                             GroupCase{"NegativeOwn", {{"TBase", {0, 0, 0}, {6, 0, 0}}}, 3, 2, 3, {-1, 6, 7}}),
                         [](const auto& i) { return std::string(i.param.Name); });

// With prefetching, reading a row whose bit 1 is set also creates its sub-inspector, and the
// outcome changes the row's published flags.
TEST_F(ExprInspectorModel, PrefetchesSubInspectorsAndDropsFailingOnes)
{
    auto inner = Record("rec.inner", 2);
    inner->Original = "rec.inner";
    auto failing = Record("rec.broken", 0);
    failing->Rc = 1;
    auto s = Record("rec", 0);
    s->Members[0].push_back(Member("inner", "TInner", "(...)", 0x2, inner));
    // 0x3 marks the row as inspectable and changeable. Its sub-inspector fails to set up, so the
    // inspectable flag is taken away and only 4 is left.
    s->Members[0].push_back(Member("broken", "TInner", "(...)", 0x3, failing));
    s->Members[0].push_back(Member("empty", "TInner", "(...)", 0x2, Record("rec.empty", 0)));
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberFlags(imtData, 0), 1u | 2u); // inspectable, expandable
    // The full expression of a row comes from its sub-inspector, which is why the row with the
    // failing one has an empty string.
    EXPECT_EQ(insp->GetMemberFullExpression(imtData, 0), QStringLiteral("rec.inner"));
    EXPECT_EQ(insp->GetMemberFlags(imtData, 1), 4u); // changeable only: no longer inspectable
    EXPECT_EQ(insp->GetMemberFullExpression(imtData, 1), QString());
    EXPECT_EQ(insp->GetMemberFlags(imtData, 2), 1u); // a sub-inspector without members cannot expand
    IPtr<IOTAExpressionInspector> sub;
    insp->SubInspectMember(imtData, 0, sub, r);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->GetMemberValue(imtData, 1), QStringLiteral("10"));
    // Three rows made three requests, the failing one included. The explicit SubInspectMember
    // above was served from the prefetched object.
    EXPECT_EQ(Log->SubInspCalls, 3); // once per inspectable row, never again
}

// A replacer registered for a type name gets the member's full expression, type and raw value, and
// its return value is shown instead.
TEST_F(ExprInspectorModel, ValueReplacersApplyOnlyWithVisualizers)
{
    // The registration goes to the global debugger manager and not to the inspector, so it must be
    // removed at the end or later tests would see replaced TDate values.
    const std::int32_t cookie = DebugMgr().RegisterValueReplacer(
        {{QStringLiteral("TDate")},
         [](const QString& e, const QString& t, const QString& v) { return QStringLiteral("%1|%2|%3").arg(e, t, v); }});
    auto date = Record("rec.day", 1);
    date->Original = "rec.day";
    auto s = Record("rec", 0);
    // The row is inspectable so that it has a sub-inspector, from which the replacer gets the
    // expression rec.day.
    s->Members[0].push_back(Member("day", "TDate", "45000", 0x2, date));
    Kernel->Expressions["rec"] = s;
    for (const bool on : {true, false}) {
        TOTAEvaluateResult r = erError;
        auto insp = Inspect("rec", r, true, on);
        ASSERT_EQ(r, erOK);
        EXPECT_EQ(insp->GetMemberValue(imtData, 0),
                  on ? QStringLiteral("rec.day|TDate|45000") : QStringLiteral("45000"));
        // Turning visualizers off on a live inspector brings the raw text back, even for a row
        // that was already shown replaced.
        insp->SetUseVisualizer(false);
        EXPECT_EQ(insp->GetMemberValue(imtData, 0), QStringLiteral("45000"));
    }
    DebugMgr().UnregisterValueReplacer(cookie);
}

// A deferred creation keeps the evaluator locked from the constructor until the completion arrives
// through ProcessEvents, and only then are rows readable.
TEST_F(ExprInspectorModel, DeferredCreationCompletesThroughThePump)
{
    auto s = Record("slow", 2);
    s->Create = TScriptAnswer::Deferred;
    s->DeferPumps = 1;
    Kernel->Expressions["slow"] = s;
    TOTAEvaluateResult r = erOK;
    auto insp = Inspect("slow", r);
    ASSERT_EQ(r, erDeferred);
    IPtr<TCountingNotifier> n(new TCountingNotifier);
    // Adding the notifier after construction is early enough, because the completion cannot arrive
    // before events are pumped.
    EXPECT_EQ(insp->AddNotifier(n.get()), 0);
    EXPECT_TRUE(Debugger.EvaluatorLocked());
    EXPECT_TRUE(Process->EvaluatorBusy());
    // Nothing cached while the evaluator is busy.
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QString());
    // DeferPumps is 1, so this first pass lets the completion wait and the second pass delivers
    // it.
    TDebugKernel::ProcessEvents();
    EXPECT_EQ(n->Inspected, 0);
    TDebugKernel::ProcessEvents();
    EXPECT_EQ(n->Inspected, 1);
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    // Row 0 answered with an empty name while the evaluator was busy; that it reads properly now
    // shows that the empty answer was not kept.
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QStringLiteral("m0"));
}

TEST_F(ExprInspectorModel, DeferredCreationTwiceNeverAndAfterTheSessionLeavesTheEvaluatorUnlocked)
{
    // Never has to come last: it leaves the evaluator locked, and that lock is what EndSession
    // below must release.
    for (const TScriptAnswer how : {TScriptAnswer::Twice, TScriptAnswer::Never}) {
        auto s = Record("slow", 1);
        s->Create = how;
        Kernel->Expressions["slow"] = s;
        TOTAEvaluateResult r = erOK;
        auto insp = Inspect("slow", r);
        ASSERT_EQ(r, erDeferred);
        IPtr<TCountingNotifier> n(new TCountingNotifier);
        insp->AddNotifier(n.get());
        // Three passes leave room for the second completion to arrive, and it must not notify
        // again: the count stays at 1 for Twice and 0 for Never.
        for (int i = 0; i < 3; ++i) TDebugKernel::ProcessEvents();
        EXPECT_EQ(n->Inspected, how == TScriptAnswer::Twice ? 1 : 0);
        EXPECT_EQ(Debugger.EvaluatorLocked(), how == TScriptAnswer::Never);
    }
    // The never-completed request ends with the debug session.
    EndSession();
    EXPECT_FALSE(Debugger.EvaluatorLocked());
}

// A getter that meets a deferred answer pumps events itself until the answer is there, so callers
// get the value from a plain call. No ProcessEvents call is needed before the first check.
TEST_F(ExprInspectorModel, DeferredMembersAreAwaited)
{
    auto s = Record("rec", 3);
    // Only m1 completes with an error; rows 0 and 2 show that its failure does not spread to its
    // neighbours.
    s->Members[0][1].Error = 7;
    s->MemberAnswer = TScriptAnswer::Deferred;
    s->DeferPumps = 1;
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberValue(imtData, 2), QStringLiteral("20"));
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    // A completion that carries an error leaves the row unread.
    EXPECT_EQ(insp->GetMemberName(imtData, 1), QString());
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    // The script is shared with the kernel thread, so changing it here affects the next request.
    // Row 0 has not been read yet and therefore makes one.
    s->MemberAnswer = TScriptAnswer::Twice;
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QStringLiteral("m0"));
    TDebugKernel::ProcessEvents(); // the second completion finds nobody waiting
    EXPECT_FALSE(Debugger.EvaluatorLocked());
}

// The getter waits in its own event loop, so the only way out is something delivered by that loop.
// Ending the session from a completion handler has to release the wait.
TEST_F(ExprInspectorModel, AMemberThatNeverCompletesEndsWithTheSession)
{
    auto s = Record("rec", 1);
    s->MemberAnswer = TScriptAnswer::Never;
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    // An unrelated completion, two pump passes later, ends the debug session.
    TDbkApiCompletion end;
    end.ApiNum = 99;
    // A fresh request number keeps this completion from being taken for the awaited member answer.
    end.RequestNum = TDebugKernel::NewRequestNum();
    TDebugKernel::PostCompletion(end, 2);
    // The handler captures end by reference and runs inside the GetMemberName call below. It is
    // removed before the test returns, as it would otherwise refer to a dead local.
    const int cookie = DbkApiEvent().Add([&](const TDbkApiCompletion& c) {
        if (c.RequestNum == end.RequestNum) EndSession();
    });
    // Must return an empty name instead of waiting forever, and must leave no lock behind.
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QString());
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    DbkApiEvent().Remove(cookie);
}

// Counts that contradict the script and failing member reads must end in plain errors, with no
// index outside the script's members.
TEST_F(ExprInspectorModel, BadKernelAnswersStayInsideTheMembers)
{
    auto s = Record("rec", 3);
    s->FailEveryMember = true;
    // A negative count is shown as 0 rows, while a count larger than the script's members is
    // reported as given: 9 properties, none of which is read here.
    s->CountOverride[1] = -4;
    s->CountOverride[2] = 9;
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r, false);
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberCount(imtMethod), 0);
    ASSERT_EQ(insp->GetMemberCount(imtProperty), 9);
    for (int i = 0; i < 3; ++i) {
        IPtr<IOTAExpressionInspector> sub;
        insp->SubInspectMember(imtData, i, sub, r);
        // The kernel's failure is passed on as erError for every row, and the name stays empty
        // without blocking the evaluator.
        EXPECT_EQ(r, erError);
        EXPECT_EQ(insp->GetMemberName(imtData, i), QString());
    }
    EXPECT_EQ(Log->OutOfRange, 0);
    EXPECT_FALSE(Debugger.EvaluatorLocked());
}

// A refresh drops the cached rows only when the thread still uses the evaluator the inspector was
// created with; otherwise it fails and the old rows remain.
TEST_F(ExprInspectorModel, RefreshRereadsRowsOrKeepsThemAfterAnEvaluatorSwitch)
{
    auto inner = Record("rec.inner", 1);
    auto s = Record("rec", 1);
    s->Members[0].push_back(Member("inner", "TInner", "(...)", 0x2, inner));
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberValue(imtData, 0), QStringLiteral("0"));
    // Reading this row also creates its sub-inspector, which is what makes the refresh count below
    // come to 2.
    EXPECT_EQ(insp->GetMemberFlags(imtData, 1), 3u); // the row with a sub-inspector
    s->Members[0][0].Value = "41";
    // The value in the script is already 41 at this point, so the 0 read below proves that the row
    // came from the cache.
    Thread->EvaluatorType = 2;
    EXPECT_EQ(insp->Refresh(true), erError);
    EXPECT_EQ(insp->GetMemberValue(imtData, 0), QStringLiteral("0")); // the old rows stay
    Thread->EvaluatorType = 1;
    EXPECT_EQ(insp->Refresh(true), erOK);
    EXPECT_EQ(insp->GetMemberValue(imtData, 0), QStringLiteral("41"));
    // The refused refresh is not part of this count: it never reached the kernel.
    EXPECT_EQ(Log->RefreshCalls, 2); // the inspector and its sub-inspector

    s->Refresh = TScriptAnswer::Deferred;
    IPtr<TCountingNotifier> n(new TCountingNotifier);
    insp->AddNotifier(n.get());
    // Changed before the refresh starts, but readable only once the deferred completion has
    // released the evaluator and dropped the rows.
    s->Members[0][0].Value = "42";
    EXPECT_EQ(insp->Refresh(false), erDeferred);
    EXPECT_TRUE(Debugger.EvaluatorLocked());
    TDebugKernel::ProcessEvents();
    EXPECT_EQ(n->Refreshed, 1);
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    EXPECT_EQ(insp->GetMemberValue(imtData, 0), QStringLiteral("42"));

    s->Refresh = TScriptAnswer::Now;
    // Kernel status bit 5 becomes published flag 16. The kernel's call itself succeeds here, so
    // the error comes from the status alone.
    s->Flags = 1u << 5; // bad
    EXPECT_EQ(insp->Refresh(false), erError);
}

// The kernel has no plain read of its display word in use here: the inspector sets 0 to obtain the
// old word, then writes that word back.
TEST_F(ExprInspectorModel, DisplayFlagsAreReadOnceAndSentConverted)
{
    auto s = Record("rec", 1);
    s->DisplayWord = 0x81; // inherited, qualified names
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    // 0x81 has kernel bits 0 and 7, which are published bits 0 and 1, hence 0x3.
    EXPECT_EQ(insp->GetDisplayFlags(), 0x3u);
    EXPECT_EQ(s->DisplayWord, 0x81u); // put back
    EXPECT_EQ(insp->GetDisplayFlags(), 0x3u);
    // Two calls to the getter left a single pair of writes, so the second one was answered from
    // the stored flags.
    EXPECT_EQ(Log->DisplayWords, (QList<std::uint32_t>{0u, 0x81u}));
    insp->SetDisplayFlags(0x3u); // unchanged: nothing sent
    insp->SetDisplayFlags(0x4u); // sort by name
    // Published 0x4 is bit 2, which maps to kernel bit 6, that is 0x40.
    EXPECT_EQ(Log->DisplayWords.last(), 0x40u);
}

// For locals the inspector belongs to a frame: changing the frame replaces the kernel inspector,
// and the old one is deleted while its thread is alive.
TEST_F(ExprInspectorModel, LocalsFollowTheirFrameAndCleanUpDeletesWhileAlive)
{
    Kernel->Locals[0] = Record("locals0", 2, "a");
    Kernel->Locals[2] = Record("locals2", 1, "b");
    TOTAEvaluateResult r = erError;
    // With the locals argument true, the frame number 0 chooses what is inspected and the
    // expression text plays no part.
    IPtr<TDebuggerExpressionInspector> insp(
        new TDebuggerExpressionInspector(QStringLiteral("ignored"), r, true, true, QString(), 0, true, 0, true));
    ASSERT_EQ(r, erOK);
    EXPECT_EQ(insp->GetMemberName(imtData, 1), QStringLiteral("a1"));
    insp->SetFrameNumber(2);
    EXPECT_EQ(Log->DelInspCalls, 1);
    EXPECT_EQ(insp->GetFrameNumber(), 2);
    EXPECT_EQ(insp->GetMemberName(imtData, 0), QStringLiteral("b0"));
    // The thread's end deletes the kernel inspector of frame 2, the second deletion, and clears
    // the thread so that later calls cannot reach it.
    insp->ThreadDestroyed(Thread);
    EXPECT_EQ(Log->DelInspCalls, 2);
    EXPECT_EQ(insp->GetThread(), nullptr);

    // A session that ended first: the inspector is dropped, never deleted.
    Kernel->Expressions["rec"] = Record("rec", 1);
    auto other = Inspect("rec", r);
    ASSERT_EQ(r, erOK);
    EndSession();
    other = nullptr;
    // Still 2: after the session has ended, releasing the host object makes no call into the
    // kernel.
    EXPECT_EQ(Log->DelInspCalls, 2);
}

// The returned number is the entry used for removal. Removing one entry must not shift the others,
// since their owners still hold the old numbers.
TEST_F(ExprInspectorModel, NotifiersTakeTheFirstFreeEntry)
{
    auto s = Record("rec", 1);
    Kernel->Expressions["rec"] = s;
    TOTAEvaluateResult r = erError;
    auto insp = Inspect("rec", r);
    IPtr<TCountingNotifier> a(new TCountingNotifier), b(new TCountingNotifier);
    EXPECT_EQ(insp->AddNotifier(a.get()), 0);
    EXPECT_EQ(insp->AddNotifier(b.get()), 1);
    insp->RemoveNotifier(0);
    // The freed entry 0 is reused, and b now stands in entries 0 and 1. The same notifier twice is
    // allowed and is called once per entry, which gives the 2 below.
    EXPECT_EQ(insp->AddNotifier(b.get()), 0);
    s->Refresh = TScriptAnswer::Deferred;
    ASSERT_EQ(insp->Refresh(false), erDeferred);
    TDebugKernel::ProcessEvents();
    EXPECT_EQ(a->Refreshed, 0);
    EXPECT_EQ(b->Refreshed, 2);
}

// Without prefetching, reading names and flags creates no sub-inspector; the first
// SubInspectMember for a row does.
TEST_F(ExprInspectorModel, SubInspectorsOnDemandWithoutPrefetchAndAncestorViewRows)
{
    auto inner = Record("obj.inner", 2);
    inner->Original = "obj.inner";
    auto s = Record("obj", 0);
    // Inherited members first: TBase contributes kernel members 0 and 1.
    s->Members[0].push_back(Member("baseA", "int", "1"));
    s->Members[0].push_back(Member("baseB", "TInner", "(...)", 0x2, inner));
    s->Members[0].push_back(Member("own", "int", "3"));
    TScriptBase base;
    base.Name = "TBase";
    base.Count[0] = 2;
    s->Bases.push_back(base);
    Kernel->Expressions["obj"] = s;
    TOTAEvaluateResult r = erError;
    IPtr<TDebuggerExpressionInspector> insp(
        new TDebuggerExpressionInspector(QStringLiteral("obj"), r, false, true, QString(), 0, false, -1, true));
    ASSERT_EQ(r, erOK);
    ASSERT_EQ(insp->GetMemberCount(imtData), 2); // the TBase group and "own"
    EXPECT_EQ(insp->GetMemberName(imtData, 1), QStringLiteral("own"));
    EXPECT_EQ(Log->SubInspCalls, 0);
    // Without prefetching the group row has no view and member rows get
    // their sub-inspector only when asked.
    IPtr<IOTAExpressionInspector> group;
    insp->SubInspectMember(imtData, 0, group, r);
    // Success with an empty result is possible here, so a caller has to test the returned pointer
    // as well as the result code.
    EXPECT_EQ(r, erOK);
    EXPECT_FALSE(group);

    // The view is built by hand over the kernel inspector made last. It covers kernel members 0 up
    // to but not including 2, so its row 1 is baseB.
    IPtr<IOTAExpressionInspector> view(new TAncestorView(QStringLiteral("TBase"), Kernel->Created.last().get(), imtData,
                                                         0, 2, false, TThreadRef(Thread), true));
    // Built for data members, the view still answers 2 when asked for properties: its count does
    // not depend on the member type passed in.
    EXPECT_EQ(view->GetMemberCount(imtProperty), 2);
    EXPECT_TRUE(view->GetCanExpand());
    EXPECT_EQ(view->GetMemberName(imtData, 0), QStringLiteral("baseA"));
    // Just the inspectable flag. Expandable would need the sub-inspector, which does not exist
    // yet.
    EXPECT_EQ(view->GetMemberFlags(imtData, 1), 1u);
    EXPECT_EQ(Log->SubInspCalls, 0);
    IPtr<IOTAExpressionInspector> sub;
    view->SubInspectMember(imtData, 1, sub, r);
    ASSERT_TRUE(sub);
    EXPECT_EQ(Log->SubInspCalls, 1);
    EXPECT_EQ(sub->GetFullExpression(), QStringLiteral("obj.inner"));
    EXPECT_EQ(view->GetMemberFullExpression(imtData, 1), QStringLiteral("obj.inner"));
    // Kernel member 2 exists and is called own, but it lies outside the view's range, so the name
    // stays empty.
    EXPECT_EQ(view->GetMemberName(imtData, 2), QString()); // outside the view
    EXPECT_EQ(view->Refresh(true), erOK);
    EXPECT_EQ(view->GetAddress(), 0u);
    EXPECT_EQ(view->AddNotifier(nullptr), -1);
    EXPECT_EQ(Log->OutOfRange, 0);
}

// Ancestor ranges, property flags, method values and method addresses need the details interface.
// Without it the inspector must still list names and types, and fall back to neutral values for
// the rest.
TEST_F(ExprInspectorModel, ExtraValuesComeFromTheDetailsInterfaceWhenTheKernelInspectorAnswersIt)
{
    // TBase contributes the first data member; a property with flags, a
    // method with a value and an address.
    const auto script = [](bool withoutDetails) {
        auto s = Record("obj", 2);
        s->WithoutDetails = withoutDetails;
        TScriptBase base;
        base.Name = "TBase";
        base.Count[0] = 1;
        s->Bases.push_back(base);
        s->Members[2].push_back(Member("Prop", "int", "7", 0x1));
        TScriptMember m = Member("Run", "procedure", "@Run");
        m.Address = MakeDbkAddr(0x4010, dbkAddrForm64);
        s->Members[1].push_back(m);
        return s;
    };
    struct Case {
        const char* name;
        bool withoutDetails;
        int dataRows; // a group row for TBase only with its ranges
        TExpressionInspectorMemberFlags propertyFlags;
        const char* methodValue;
        std::uint64_t methodAddress;
    };
    // Both cases have 2 data rows, for different reasons: a TBase group plus m1 with details, m0
    // plus m1 without. The count alone cannot tell them apart, so the kernel index of row 0 is
    // checked too.
    const Case cases[] = {
        {"with details", false, 2, 4u, "@Run", 0x4010},
        {"IDbkInspect alone", true, 2, 0u, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for every case replaces the previous one under the same expression, so no
        // case sees the other's settings.
        Kernel->Expressions["obj"] = script(c.withoutDetails);
        TOTAEvaluateResult r = erError;
        auto insp = Inspect("obj", r);
        ASSERT_EQ(r, erOK);
        ASSERT_EQ(insp->GetMemberCount(imtData), c.dataRows);
        if (c.withoutDetails) {
            // No ranges: the ancestor contributes nothing, rows map one to one.
            EXPECT_EQ(insp->KernelIndexOfRow(imtData, 0), 0);
            EXPECT_EQ(insp->GetMemberName(imtData, 0), QStringLiteral("m0"));
        } else {
            EXPECT_EQ(insp->KernelIndexOfRow(imtData, 0), -1);
            EXPECT_EQ(insp->GetMemberName(imtData, 1), QStringLiteral("m1"));
        }
        ASSERT_EQ(insp->GetMemberCount(imtProperty), 1);
        EXPECT_EQ(insp->GetMemberName(imtProperty, 0), QStringLiteral("Prop"));
        EXPECT_EQ(insp->GetMemberValue(imtProperty, 0), QStringLiteral("7"));
        EXPECT_EQ(insp->GetMemberFlags(imtProperty, 0), c.propertyFlags);
        ASSERT_EQ(insp->GetMemberCount(imtMethod), 1);
        EXPECT_EQ(insp->GetMemberName(imtMethod, 0), QStringLiteral("Run"));
        EXPECT_EQ(insp->GetMemberType(imtMethod, 0), QStringLiteral("procedure"));
        EXPECT_EQ(insp->GetMemberValue(imtMethod, 0), QString::fromUtf8(c.methodValue));
        EXPECT_EQ(insp->GetMemberAddress(imtMethod, 0), c.methodAddress);
        EXPECT_EQ(Log->OutOfRange, 0);
    }
}
