// The Debug Inspector window offscreen over scripted kernel inspectors:
// rows read only when in view, failing rows, updates after a second stop,
// getter properties, the local menu's rules and commands, the history, and
// the dialogs through the dialog service.
#include "InspectorFixture.h"

#include "debuggerextras/DbgInsp.h"
#include "hostdesign/EditorWidget.h"
#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTextCursor>

#include <memory>

using namespace inspfixture;

namespace {

// Each test scripts kernel inspectors under expression names in Kernel->Expressions, opens a
// window on one with Inspect, then drives it through its list, its commands or real Qt events. It
// checks both what the window shows and what Log says the kernel was asked. The list of open
// inspectors and the dialog script outlive a single test, so the fixture empties both around every
// run. Answers to dialogs have to be queued before the command that asks. Windows are held in a
// QPointer because a closed window is deleted, and the pointer then reads as null.
class InspectorWindow : public StoppedDebuggee {
protected:
    void SetUp() override
    {
        StoppedDebuggee::SetUp();
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // The windows go before the base TearDown, while the debuggee they were opened on still
        // exists. DeferredDelete events are sent by hand because processEvents alone does not
        // deliver them outside a running event loop.
        for (TDebugInspector* w : TDebugInspector::Inspectors()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        kx::DialogScript::clear();
        StoppedDebuggee::TearDown();
    }
    QList<std::int32_t> Range(int From, int Count)
    {
        // Builds the exact index sequence expected in Log->MemberIndexes, so Range(40, 3) is 40,
        // 41, 42. Comparing it checks order and repeats as well as which rows were read.
        QList<std::int32_t> r;
        for (int i = From; i < From + Count; ++i) r << i;
        return r;
    }
    QString RowName(TDebugInspector* W, int Row)
    {
        TInspRowPtr r = W->ActivePropList()->Row(Row);
        // A missing row and a placeholder both come back as an empty name, so a test that must
        // tell them apart checks RowCount as well.
        return r ? r->RowName() : QString();
    }
    QString RowValue(TDebugInspector* W, int Row)
    {
        TInspRowPtr r = W->ActivePropList()->Row(Row);
        return r ? r->RowValue() : QString();
    }
    QStringList Messages()
    {
        // Collects dialog texts in the order they were asked. Input prompts are recorded along
        // with error boxes, so a test that also answers prompts looks for its message with
        // contains instead of comparing the whole list.
        QStringList m;
        for (const auto& d : kx::DialogScript::asked()) m << d.text;
        return m;
    }
};

} // namespace

TEST(DebugInspectorWords, DisplayWordAndTypeCastFormats)
{
    // The word starts from 14 (bits 1 to 3) and the first argument adds bit 0. With all four flags
    // set the result is 15 + 16 + 64 + 128 = 223.
    EXPECT_EQ(KernelDisplayWord(false, false, false, false), 14u);
    EXPECT_EQ(KernelDisplayWord(true, false, false, false), 15u);
    EXPECT_EQ(KernelDisplayWord(true, true, true, true), 15u | 0x10u | 0x40u | 0x80u);
    // Indexed by evaluator type. Types 0, 8 and 9 give a call-like cast, TOther(rec); types 1, 7
    // and 10 give (TOther)(rec); types 2 to 6 have no format and must yield an empty string.
    const QString formats[] = {"%s(%s)", "(%s)(%s)", "", "", "", "", "", "(%s)(%s)", "%s(%s)", "%s(%s)", "(%s)(%s)"};
    for (int t = 0; t <= 10; ++t) EXPECT_EQ(TypeCastFormat(t), formats[t]) << t;
}

TEST_F(InspectorWindow, ReadsOnlyTheRowsInView)
{
    Kernel->Expressions["arr"] = Record("arr", 100);
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("arr"), nullptr, {}, false);
    ASSERT_TRUE(w);
    TInspListBox* list = w->ActivePropList();
    const int visible = list->VisibleRowCount();
    // Fewer than 60 visible rows keeps the later expectation inside the list: rows 40 to 40 +
    // visible - 1 must all be below 100.
    ASSERT_LT(visible, 60);
    ASSERT_EQ(list->RowCount(), 100);
    EXPECT_EQ(Log->MemberIndexes, Range(0, visible)); // no selection: from row 0
    EXPECT_EQ(RowName(w, visible - 1), QStringLiteral("m%1").arg(visible - 1));
    EXPECT_EQ(RowName(w, visible), QString()); // a placeholder

    // Scrolled to row 40 with a selection: the list is rebuilt from its top row.
    list->SetItemIndex(0);
    // Cleared after the selection is made, so that only the reads caused by scrolling are
    // compared.
    Log->MemberIndexes.clear();
    list->SetTopRow(40);
    EXPECT_EQ(Log->MemberIndexes, Range(40, visible)); // the placeholders that came into view
    Log->MemberIndexes.clear();
    // Rebuild drops rows read earlier as well. Rows 0 to visible - 1 turn back into placeholders
    // and only the window from row 40 is read, which is why exactly 100 - visible empty names
    // remain below.
    list->Rebuild();
    EXPECT_EQ(Log->MemberIndexes, Range(40, visible));
    int placeholders = 0;
    for (int i = 0; i < list->RowCount(); ++i) placeholders += RowName(w, i).isEmpty() ? 1 : 0;
    EXPECT_EQ(placeholders, 100 - visible);
    EXPECT_EQ(Log->OutOfRange, 0);
    EXPECT_EQ(w->InstanceLabelText(), QStringLiteral("arr: TRecord 0x1000"));
}

TEST_F(InspectorWindow, ARowThatCannotBeReadEndsTheList)
{
    auto s = Record("rec", 3);
    s->CountOverride[0] = 10; // the kernel claims more members than it can read
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ActivePropList()->RowCount(), 3);
    // Index 3 is tried once and fails, which cuts the list from the claimed ten rows to three.
    // Indexes 4 to 9 must not be asked for after that.
    EXPECT_EQ(Log->MemberIndexes, (QList<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(RowName(w, 2), QStringLiteral("m2"));
}

TEST_F(InspectorWindow, FollowsTheDebuggeeAndRereadsVisibleRowsAfterTheNextStop)
{
    auto s = Record("rec", 4);
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(RowValue(w, 1), QStringLiteral("10"));
    // The state is changed before the notification goes out, so a window reacting to ntfyThread
    // already finds the process running.
    Process->SetState(psRunning);
    DebuggerKernel()->ntfyThread(Thread, tnRunning);
    EXPECT_TRUE(w->Locked());
    EXPECT_TRUE(w->LockedBecauseRunning());
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1String("(Disabled)"))) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->CommandState(TDebugInspector::cmNewExpression).Enabled);

    // Only the script changes here. The row keeps showing 10 until the next stop makes the window
    // read it again.
    s->Members[0][1].Value = "11";
    Process->SetState(psBreakpoint);
    DebuggerKernel()->ntfyThread(Thread, tnStopped);
    // Pumping events lets any update posted by the stop run before the rows are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->Locked());
    EXPECT_EQ(RowValue(w, 1), QStringLiteral("11"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Debug Inspector"));
    EXPECT_TRUE(w->CommandState(TDebugInspector::cmNewExpression).Enabled);

    // The session ends: the window closes.
    EndSession();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST_F(InspectorWindow, GetterPropertiesShowAQueryButton)
{
    // Index 0 of Members holds the data members and index 2 the properties, so this object has no
    // data rows and two property rows.
    auto s = Record("obj", 0);
    s->Members[2].push_back(Member("Count", "Integer", "3"));
    // Flag 0x800 makes the row offer a query button with an empty value, although the script
    // already holds 'lazy'. The value must not appear until the button is pressed.
    s->Members[2].push_back(Member("Text", "string", "'lazy'", 0x800));
    Kernel->Expressions["obj"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("obj"), nullptr, {}, false);
    ASSERT_TRUE(w);
    // Data and Properties without Methods: the second tab is the properties list.
    EXPECT_TRUE(w->GetTabVisible(imtProperty));
    EXPECT_FALSE(w->GetTabVisible(imtMethod));
    EXPECT_EQ(w->Category(), imtProperty);
    TInspListBox* list = w->ActivePropList();
    ASSERT_EQ(list->RowCount(), 2);
    TInspRowPtr getter = list->Row(1);
    EXPECT_TRUE(getter->RowHasQuery());
    EXPECT_EQ(getter->RowValue(), QString());
    ASSERT_TRUE(list->OnQuery);
    // Calls the list's handler directly with the row index, as a press of the button on row 1
    // would.
    list->OnQuery(1); // pressed: the getter is evaluated
    EXPECT_EQ(list->Row(1)->RowValue(), QStringLiteral("'lazy'"));
    EXPECT_TRUE(list->Row(1)->RowQueryDown());
    // Bit 0x10 is one of the optional display bits. If it stayed set after the press, the one-off
    // evaluation would have changed the display setting of the whole inspector.
    EXPECT_EQ(s->DisplayWord & 0x10u, 0u); // the window's own setting is back
    // A re-read that no longer carries the flag removes the button.
    s->Members[2][1].Flags = 0;
    // The reread takes two steps: the row is marked dirty, then PropListUpdateDirtyData reads the
    // marked rows and picks up the cleared flag.
    list->SetDirty(1, true);
    w->PropListUpdateDirtyData();
    EXPECT_FALSE(list->Row(1)->RowHasQuery());
}

namespace {
// One line of the rule table: the inputs of a case and the expected command states. KernelFlags go
// to the inspector, RowFlags to its single member and EvalType to the thread. The order of Enabled
// has to match the commands array in the test body, because the two are compared by index.
struct RuleCase {
    const char* Name;
    std::int32_t State;
    std::uint32_t KernelFlags;
    std::uint32_t RowFlags;
    std::int32_t EvalType;
    // Range, Change, Inherited, Sort, Inspect, NewExpression, TypeCast, Bind
    bool Enabled[8];
    bool Visible[3]; // Range, Sort, Bind
};
} // namespace

class DebugInspectorRules : public InspectorWindow, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(DebugInspectorRules, EnableAndShowPerProcessState)
{
    const RuleCase& c = GetParam();
    auto s = Record("rec", 0);
    s->Flags = c.KernelFlags;
    // The member carries an inspector of its own, but Inspect also depends on row flag 0x2: the
    // EvaluatorSeven case keeps the child, drops the flag and expects Inspect to be off.
    s->Members[0].push_back(Member("m0", "int", "1", c.RowFlags, Record("rec.m0", 1)));
    Kernel->Expressions["rec"] = s;
    Thread->EvaluatorType = c.EvalType;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    // The window is opened and the row selected while the debuggee is still stopped, since several
    // commands act on the selected row.
    w->ActivePropList()->SetItemIndex(0);
    // No ntfyThread follows, unlike in the test of running and stopping above, so the command
    // rules are checked against the process state itself.
    Process->SetState(c.State);
    const TDebugInspector::TCommand commands[8] = {TDebugInspector::cmRange,         TDebugInspector::cmChange,
                                                   TDebugInspector::cmShowInherited, TDebugInspector::cmSortBy,
                                                   TDebugInspector::cmInspect,       TDebugInspector::cmNewExpression,
                                                   TDebugInspector::cmTypeCast,      TDebugInspector::cmBind};
    // The index is printed on failure; it counts along the order given in RuleCase, so 4 means
    // Inspect.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(w->CommandState(commands[i]).Enabled, c.Enabled[i]) << i;
    EXPECT_EQ(w->CommandState(TDebugInspector::cmRange).Visible, c.Visible[0]);
    EXPECT_EQ(w->CommandState(TDebugInspector::cmSortBy).Visible, c.Visible[1]);
    EXPECT_EQ(w->CommandState(TDebugInspector::cmBind).Visible, c.Visible[2]);
    EXPECT_FALSE(w->CommandState(TDebugInspector::cmDynamicProperties).Visible);
}

// Enabled and visible are separate answers: in the running cases all eight commands are off while
// Range and Sort By still show. Kernel flags 0x0A are 0x2 for a settable range plus 0x8; Blank has
// neither, so its Range and Change go off too. The closing lambda turns Name into the test's
// suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DebugInspectorRules,
                         ::testing::Values(
                             // Stopped (3, 4, 5, 7) with a changeable, rangeable value and an inspectable row.
                             RuleCase{"Breakpoint", psBreakpoint, 0x0A, 0x2, 1, {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 0}},
                             RuleCase{"Stopped", psStopped, 0x0A, 0x2, 1, {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 0}},
                             RuleCase{"Paused", psPaused, 0x0A, 0x2, 1, {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 0}},
                             RuleCase{"Exception", psException, 0x0A, 0x2, 1, {1, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 0}},
                             // Running (1, 2): only a changeable row's Change is left (it needs no kernel flag).
                             RuleCase{"Running", psRunning, 0x0A, 0x2, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}},
                             RuleCase{"Stepping", psStepping, 0x0A, 0x3, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0}},
                             // Blank value (kernel bit 2): display options, inspect and type cast are off.
                             RuleCase{"Blank", psBreakpoint, 0x04, 0x2, 1, {0, 0, 0, 0, 0, 1, 0, 0}, {1, 1, 0}},
                             // Evaluator 0: no Range, no Sort By; 7: Bind to Object.
                             RuleCase{"EvaluatorZero", psBreakpoint, 0x0A, 0x2, 0, {0, 1, 1, 0, 1, 1, 1, 0}, {0, 0, 0}},
                             RuleCase{
                                 "EvaluatorSeven", psBreakpoint, 0x0A, 0x0, 7, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1}}),
                         [](const auto& i) { return std::string(i.param.Name); });

TEST_F(InspectorWindow, HistoryHoldsAHundredAndMovesRepeatsToTheFront)
{
    Kernel->Expressions["rec"] = Record("rec", 1);
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    // 105 entries go into a history of 100, newest first. The oldest fall off the end, so expr0 to
    // expr4 are gone and expr5 is last.
    for (int i = 0; i < 105; ++i) w->UpdateInstanceList(QStringLiteral("expr%1").arg(i));
    ASSERT_EQ(w->History().size(), 100);
    EXPECT_EQ(w->History().first(), QStringLiteral("expr104"));
    EXPECT_EQ(w->History().last(), QStringLiteral("expr5"));
    // The match ignores case and the stored spelling wins: expr50 moves to the front, nothing is
    // added and the size stays at 100.
    w->UpdateInstanceList(QStringLiteral("EXPR50"));
    EXPECT_EQ(w->History().size(), 100);
    EXPECT_EQ(w->History().first(), QStringLiteral("expr50"));
    // An empty expression is ignored and must not become the first entry.
    w->UpdateInstanceList(QString());
    EXPECT_EQ(w->History().first(), QStringLiteral("expr50"));
}

TEST_F(InspectorWindow, InspectErrorsAreShownAndTheFailedPositionIsRetried)
{
    auto bad = Record("bad", 0);
    // This inspector is created but reports a failure, whereas "unknown" has no script and yields
    // no inspector. The two paths give different messages.
    bad->Rc = 1;
    bad->ErrText = "no symbol";
    Kernel->Expressions["bad"] = bad;
    EXPECT_EQ(Inspect(QStringLiteral("unknown"), nullptr, {}, false), nullptr);
    EXPECT_EQ(Inspect(QStringLiteral("bad"), nullptr, DbkCodePos_t{3, 40, 0}, false), nullptr);
    // The retry for "bad" fails as well, yet only one message is shown for its two attempts.
    EXPECT_EQ(Messages(), (QStringList{"Not enough memory to inspect", "Error inspecting 'bad': no symbol"}));
    // The second attempt at an empty code position.
    ASSERT_EQ(Kernel->Positions.size(), 3);
    EXPECT_EQ(Kernel->Positions[1], (DbkCodePos_t{3, 40, 0}));
    EXPECT_EQ(Kernel->Positions[2], DbkCodePos_t{});
    // A failed Inspect must not leave a half-built window in the list.
    EXPECT_TRUE(TDebugInspector::Inspectors().isEmpty());
}

TEST_F(InspectorWindow, DescendKeepsTheRowOfTheSameTypeAndRecordsTheHistory)
{
    auto inner = Record("rec.next", 3);
    inner->Original = "rec.next";
    auto s = Record("rec", 2);
    s->Original = "rec";
    // The outer record's rows are m0, m1 and next, so next is row 2. The inner record also has
    // three rows and the same type, so row 2 exists there and can stay selected.
    s->Members[0].push_back(Member("next", "TRecord", "(...)", 0x2, inner));
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    w->ActivePropList()->SetItemIndex(2);
    ASSERT_TRUE(w->CommandState(TDebugInspector::cmDescend).Enabled);
    w->RunCommand(TDebugInspector::cmDescend);
    // Descend reuses the window: there is still one inspector, now labelled with the member's
    // expression.
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 1);
    EXPECT_EQ(w->InstanceLabelText(), QStringLiteral("rec.next: TRecord 0x1000"));
    EXPECT_EQ(w->PropList(imtData)->ItemIndex(), 2);
    // The history takes the expression being left, not the one being entered.
    EXPECT_EQ(w->History(), QStringList{"rec"});
    EXPECT_EQ(RowName(w, 1), QStringLiteral("m1"));
}

TEST_F(InspectorWindow, SubInspectorsNearTheRightEdgeOpenToTheLeft)
{
    auto s = Record("rec", 0);
    s->Members[0].push_back(Member("next", "TOther", "(...)", 0x2, Record("rec.next", 1)));
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Puts the window's right edge 10 pixels from the screen's, leaving no room for another window
    // beside it.
    w->move(screen.width() - w->frameGeometry().width() - 10, 20);
    w->ActivePropList()->SetItemIndex(0);
    TDebugInspector* sub = w->InspectMember(true);
    ASSERT_NE(sub, nullptr);
    EXPECT_NE(sub, w.data());
    // The new window opens 269 pixels left of its parent's left edge, but never at a negative
    // position. With a screen 800 wide and a frame of 343, the parent is at 447 and the new window
    // at 178.
    EXPECT_EQ(sub->pos().x(), std::max(w->frameGeometry().left() - 269, 0));
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 2);
}

TEST_F(InspectorWindow, ChangeWritesTheValueAndRereadsIt)
{
    auto s = Record("rec", 2);
    // Row flag 0x1 together with kernel flag 0x8 below prepares row 1 for Change.
    s->Members[0][1].Flags = 0x1;
    s->Flags = 0x8;
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    w->ActivePropList()->SetItemIndex(1);
    // The answer is queued first because the prompt is opened and answered inside RunCommand.
    kx::DialogScript::pushText(QStringLiteral("99"));
    w->RunCommand(TDebugInspector::cmChange);
    QCoreApplication::processEvents();
    EXPECT_EQ(Log->Changes, QList<QByteArray>{"99"});
    EXPECT_EQ(RowValue(w, 1), QStringLiteral("99"));

    // The same command with a refusing kernel. The failure has to reach the user as a message.
    s->Change = TScriptAnswer::Fail;
    kx::DialogScript::pushText(QStringLiteral("100"));
    w->RunCommand(TDebugInspector::cmChange);
    EXPECT_TRUE(Messages().contains(QStringLiteral("Cannot change value:  Invalid expression entered")));

    // Here the kernel answers later. The value must still arrive, and both the debugger's
    // evaluator and the window must be unlocked afterwards, or every later command would stay
    // blocked.
    s->Change = TScriptAnswer::Deferred;
    kx::DialogScript::pushText(QStringLiteral("101"));
    w->RunCommand(TDebugInspector::cmChange);
    QCoreApplication::processEvents();
    EXPECT_EQ(RowValue(w, 1), QStringLiteral("101"));
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    EXPECT_FALSE(w->Locked());
}

TEST_F(InspectorWindow, ARangeAlreadyInForceSendsNothing)
{
    auto s = Record("arr", 5);
    s->Flags = 0x2 | 0x10; // range settable, range in force
    Kernel->Expressions["arr"] = s;
    // Evaluator type 1 makes Range available; the rule table expects it hidden for types 0 and 7.
    Thread->EvaluatorType = 1;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("arr"), nullptr, {}, false);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->CommandState(TDebugInspector::cmRange).Enabled);
    kx::DialogScript::push(mrOk); // the values as they are
    w->RunCommand(TDebugInspector::cmRange);
    // OK was pressed with nothing changed, so the chosen range equals the one in force and no
    // request is sent.
    EXPECT_TRUE(Log->Ranges.isEmpty());
    kx::DialogAnswer answer;
    // The callback edits the real form before it is accepted. It finds the field by its object
    // name, so renaming CountEdit would leave it with a null pointer.
    answer.onForm = [](QWidget* form) { form->findChild<QSpinBox*>(QStringLiteral("CountEdit"))->setValue(3); };
    kx::DialogScript::push(answer);
    w->RunCommand(TDebugInspector::cmRange);
    ASSERT_EQ(Log->Ranges.size(), 1);
    // The pair is the first index and the count: rows 0, 1 and 2.
    EXPECT_EQ(Log->Ranges[0], qMakePair(0, 3));
}

TEST_F(InspectorWindow, DeferredAnswersAreAwaitedAndUnlock)
{
    auto s = Record("slow", 3);
    s->Create = TScriptAnswer::Deferred;
    s->MemberAnswer = TScriptAnswer::Deferred;
    // Creation and member reads both answer late. No events are pumped by the test after Inspect,
    // so Inspect itself has to wait for the answers before it returns, and the row check below
    // relies on that.
    s->DeferPumps = 1;
    Kernel->Expressions["slow"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("slow"), nullptr, {}, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(RowValue(w, 2), QStringLiteral("20"));
    // Each wait takes a lock, and one that was not released would show here.
    EXPECT_FALSE(Debugger.EvaluatorLocked());
    EXPECT_FALSE(w->Locked());
}

TEST_F(InspectorWindow, DisplayOptionsAreSentAndTheSameOrderDoesNothing)
{
    auto s = Record("rec", 2);
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(s->DisplayWord, 15u);
    // Opening the window may refresh already, so later counts are compared with this baseline.
    const int refreshes = Log->RefreshCalls;
    w->RunCommand(TDebugInspector::cmSortBy, 0); // already in declaration order
    EXPECT_EQ(Log->RefreshCalls, refreshes);
    w->RunCommand(TDebugInspector::cmSortBy, 1);
    // Sorting by name adds 0x40 to the starting word, 15 + 64 = 79.
    EXPECT_EQ(s->DisplayWord, 15u | 0x40u);
    EXPECT_TRUE(w->AlphaSorted());
    w->RunCommand(TDebugInspector::cmShowInherited);
    // Switching inherited members off clears bit 0 only and keeps the sort bit, 14 + 64 = 78.
    EXPECT_EQ(s->DisplayWord, 14u | 0x40u);
    EXPECT_FALSE(w->ShowInherited());
    // One refresh for each real change, and none for the repeated order.
    EXPECT_EQ(Log->RefreshCalls, refreshes + 2);
}

TEST_F(InspectorWindow, RendersOffscreen)
{
    Kernel->Expressions["rec"] = Record("rec", 6);
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    const QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grabbed image is measured in device pixels, so the window's logical size is scaled by
    // the ratio before comparing.
    EXPECT_EQ(shot.size(), w->size() * shot.devicePixelRatio());
    // Rows, header and tab drawn: more than one colour in the list's area.
    const QRect list = w->ActivePropList()->geometry();
    QSet<QRgb> colours;
    // Every third pixel both ways is enough: an undrawn list would give a single colour.
    for (int y = list.top(); y < list.bottom(); y += 3)
        for (int x = list.left(); x < list.right(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 1);
    // The first data set fitted the new window to its six rows.
    EXPECT_TRUE(w->PageSized());
    // Six rows, at least three, plus one to spare: at most 7 visible.
    EXPECT_LE(w->ActivePropList()->VisibleRowCount(), std::max(6, 3) + 1);
}

TEST_F(InspectorWindow, KeysReadARowBeforeSelectingIt)
{
    Kernel->Expressions["arr"] = Record("arr", 200);
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("arr"), nullptr, {}, false);
    ASSERT_TRUE(w);
    TInspListBox* list = w->ActivePropList();
    const int visible = list->VisibleRowCount();
    list->SetItemIndex(0);
    // Sends the key straight to the list, so the test does not depend on which widget has the
    // focus.
    const auto key = [&](int Key) {
        QKeyEvent e(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(list, &e);
    };
    key(Qt::Key_PageDown);
    EXPECT_EQ(list->ItemIndex(), visible - 1);
    key(Qt::Key_PageDown);
    // A page moves by visible - 1 rows. With 20 visible rows the selection goes from 0 to 19 and
    // then to 38.
    EXPECT_EQ(list->ItemIndex(), 2 * (visible - 1));
    // The target lay outside the rows first read, so its name shows that it was read on the way to
    // being selected.
    EXPECT_EQ(RowName(w, 2 * (visible - 1)), QStringLiteral("m%1").arg(2 * (visible - 1)));
    key(Qt::Key_Up);
    EXPECT_EQ(list->ItemIndex(), 2 * (visible - 1) - 1);
    // A row that cannot be read is not selected.
    Kernel->Expressions["arr"]->FailEveryMember = true;
    list->SetItemIndex(199);
    // Reads fail from here on, so the selection is asked for instead of being assumed to be 199.
    const int at = list->ItemIndex();
    // An empty row takes the place above the selection, which forces Up to read it. The read
    // fails, so the selection must stay put.
    list->SetRow(at - 1, std::make_shared<TInspectProperty>());
    key(Qt::Key_Up);
    EXPECT_EQ(list->ItemIndex(), at);
    // Copy: the selected row's name and value.
    Kernel->Expressions["arr"]->FailEveryMember = false;
    list->SetItemIndex(3);
    EXPECT_EQ(w->CopyText(), QStringLiteral("m3 30"));
}

TEST_F(InspectorWindow, WatchEvaluateTypeCastAndBind)
{
    auto next = Record("rec.next", 1);
    next->Original = "rec.next";
    auto s = Record("rec", 0);
    s->Original = "rec";
    s->Members[0].push_back(Member("next", "TRecord", "(...)", 0x2, next));
    Kernel->Expressions["rec"] = s;
    // The key must equal what the cast builds: format 7 is "(%s)(%s)", filled with TOther and rec.
    // With any other spelling the cast would find no inspector.
    Kernel->Expressions["(TOther)(rec)"] = Record("(TOther)(rec)", 2);
    Thread->EvaluatorType = 7;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    w->ActivePropList()->SetItemIndex(0);
    QStringList evaluated;
    // The handler writes to a local list by reference, so it is removed again before that list
    // goes out of scope.
    const int cookie = DebugMgr().EvaluateModifyRequested.Add([&](const QString& E) { evaluated << E; });
    w->RunCommand(TDebugInspector::cmWatch);
    w->RunCommand(TDebugInspector::cmEvaluate);
    DebugMgr().EvaluateModifyRequested.Remove(cookie);
    // Watch and Evaluate take the selected member's expression, rec.next, and not the window's
    // own, rec.
    EXPECT_EQ(DebugMgr().Watches().last(), QStringLiteral("rec.next"));
    EXPECT_EQ(evaluated, QStringList{"rec.next"});

    w->RunCommand(TDebugInspector::cmBind);
    EXPECT_TRUE(w->Bound());
    EXPECT_TRUE(w->InstanceLabelText().endsWith(QLatin1String("(Bound)")));
    // Once bound, the command is off although the evaluator type still offers it.
    EXPECT_FALSE(w->CommandState(TDebugInspector::cmBind).Enabled);

    kx::DialogScript::pushText(QStringLiteral("TOther"));
    w->RunCommand(TDebugInspector::cmTypeCast);
    EXPECT_TRUE(w->InstanceLabelText().startsWith(QLatin1String("(TOther)(rec)")))
        << w->InstanceLabelText().toStdString();
    // The cast applies to the window's expression even with a member selected. It counts as a new
    // inspection: rec goes into the history and the binding is dropped.
    EXPECT_EQ(w->History().first(), QStringLiteral("rec"));
    EXPECT_FALSE(w->Bound());
}

TEST_F(InspectorWindow, EditorTextDroppedOnTheDataListOrTheHeaderIsInspectedHere)
{
    Kernel->Expressions["rec"] = Record("rec", 1);
    Kernel->Expressions["other"] = Record("other", 2);
    Kernel->Expressions["third"] = Record("third", 3);
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    // Events are sent to the viewport because that is the widget that receives drags over a scroll
    // area.
    QWidget* dataList = w->PropList(imtData)->viewport();
    auto* header = w->findChild<QLineEdit*>(QStringLiteral("InstanceLabel"));
    ASSERT_TRUE(header);

    // A word selected in the host's editor widget is what a drag of it carries.
    IPtr<TEditBuffer> buffer(new TEditBuffer(QStringLiteral("/src/u.pas"), QStringLiteral("x := other + third;")));
    TEditorWidget editor{IPtr<TEditView>(buffer->View(0))};
    // Selects the word in the editor and returns the drag data, which the caller then owns. In "x
    // := other + third;" the word other starts at 5, so the selection runs from 5 to 10.
    auto dragOf = [&](const QString& Word) {
        QTextCursor c(editor.document());
        const int at = int(editor.toPlainText().indexOf(Word));
        c.setPosition(at);
        c.setPosition(at + int(Word.size()), QTextCursor::KeepAnchor);
        editor.setTextCursor(c);
        return std::unique_ptr<QMimeData>(editor.DragData());
    };
    // Follows Qt's own order: a target that refuses the enter event never gets the drop. The
    // result is true only if both were accepted.
    auto drop = [](QWidget* Target, const QMimeData* Data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Target, &dropped);
        return dropped.isAccepted();
    };

    const auto other = dragOf(QStringLiteral("other"));
    ASSERT_TRUE(other && other->hasFormat(QLatin1String(kEditorTextMimeType)));
    EXPECT_EQ(other->text(), QStringLiteral("other"));
    EXPECT_TRUE(drop(dataList, other.get()));
    EXPECT_TRUE(w->InstanceLabelText().startsWith(QLatin1String("other"))) << w->InstanceLabelText().toStdString();
    EXPECT_EQ(w->History(), QStringList{"rec"}) << "the expression left is recorded";
    EXPECT_EQ(TDebugInspector::Inspectors().size(), 1) << "inspected in this window";

    const auto third = dragOf(QStringLiteral("third"));
    EXPECT_TRUE(drop(header, third.get()));
    EXPECT_TRUE(w->InstanceLabelText().startsWith(QLatin1String("third")));
    // Newest first: the second drop leaves other, which goes in front of rec.
    EXPECT_EQ(w->History(), (QStringList{"other", "rec"}));

    // Plain text from elsewhere is refused, as is a drop on another list.
    QMimeData plain;
    plain.setText(QStringLiteral("rec"));
    EXPECT_FALSE(drop(dataList, &plain));
    EXPECT_FALSE(drop(header, &plain));
    // The data was accepted by the data list earlier, so this refusal comes from the target and
    // not from the content.
    EXPECT_FALSE(drop(w->PropList(imtMethod)->viewport(), other.get()));
    EXPECT_TRUE(w->InstanceLabelText().startsWith(QLatin1String("third")));
    QTextCursor none = editor.textCursor();
    // textCursor returns a copy, so the cleared selection has to be set back on the editor to take
    // effect.
    none.clearSelection();
    editor.setTextCursor(none);
    EXPECT_FALSE(std::unique_ptr<QMimeData>(editor.DragData())) << "nothing selected, nothing to drag";
}
