// The Local Variables view: rows from the frame's inspector, the frame
// combo, "evaluating" while deferred, the expansion kept over a run, the
// menu rules by frame, drag data, and subscriptions only while shown.
#include "workbenchextras/LocalVars.h"

#include "FakeInspector.h"
#include "LogFixture.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>

#include <memory>

using LocalVars::TLocalVarsWindow;
using wbxtest::TFakeInspector;
using wbxtest::TFakeMember;

namespace {

// Runs the view against a small debugger whose process makes threads with a fixed three-entry call
// stack, while global hooks supply fake inspectors in place of evaluated locals. A test opens the
// view with show(), changes the process state, frame, viewer list or hook result, and then checks
// rows, combo, menu actions and recorded requests. Process, hooks and counters live in the fixture
// and serve both view and test, so they must be ready before show() and outlast the view. Work
// that the view puts off to the event loop shows up after pump().
class TStackThread : public TNativeThread {
public:
    using TNativeThread::TNativeThread;
    // The leading blanks matter: the tests expect the combo to show "main(argc=1)" and "start()"
    // without them.
    QStringList headers{QStringLiteral("  main(argc=1)"), QStringLiteral("  start()"), QStringLiteral("  _init")};

protected:
    std::int32_t InternalGetCallCount() override { return headers.size(); }
    // Frames count from 1, the innermost.
    QString InternalGetCallHeader(std::int32_t Frame) override { return headers.value(Frame - 1); }
};

class TLocalsDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Locals Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* {
            // This process type exists to name TStackThread as its thread class; that is how
            // thread 7 of the fixture comes by the fixed call stack.
            struct P : TNativeProcess {
                using TNativeProcess::TNativeProcess;
                TThreadClass DoGetThreadClass() override
                {
                    return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new TStackThread(id, p); };
                }
            };
            return new P(d);
        };
    }
};

// The locals of each frame: frame 1 has a record with two fields.
QList<TFakeMember> framesLocals(std::int32_t Frame)
{
    // Frames 2 and 3 give the single row argc, so a change of frame can be told from the row names
    // alone.
    if (Frame != 1) return {TFakeMember{QStringLiteral("argc"), QStringLiteral("1"), QStringLiteral("Integer")}};
    // The empty value is what makes this row bold in the view. Flags 3 still contain the
    // inspectable bit 1.
    TFakeMember rec{QStringLiteral("rec"), QString(), QStringLiteral("TRec"), 3};
    // x cannot be inspected on its own.
    rec.Members = {TFakeMember{QStringLiteral("x"), QStringLiteral("10"), QStringLiteral("Integer"), 0},
                   TFakeMember{QStringLiteral("y"), QStringLiteral("20"), QStringLiteral("Integer")}};
    return {TFakeMember{QStringLiteral("i"), QStringLiteral("42"), QStringLiteral("Integer")}, rec};
}

class LocalVarsTest : public wbxtest::LogFixture {
protected:
    void SetUp() override
    {
        wbxtest::LogFixture::SetUp();
        process = locals.NewProcess();
        // The thread has to be announced before FindThread(7) can return it below.
        DebuggerKernel()->ntfyNewThread(process, 7);
        DebugMgr().SetCurrentProcess(process);
        DebugMgr().SetCurrentThread(process->FindThread(7));
        // The stop comes last, when the process and its thread are already the current ones.
        DebugMgr().SetProcessState(process, psStopped);
        // The hook hands over an inspector whatever createResult says, so a test can pair a busy
        // or deferred answer with a real object.
        OnCreateLocalsInspector = [this](IPtr<IOTAExpressionInspector>& I, std::int32_t Frame) {
            ++creations;
            auto* f = new TFakeInspector(framesLocals(Frame), QString(), process->FindThread(7), Frame);
            // With this source the same inspector can be moved to another frame or refreshed and
            // still show the right locals.
            f->source = framesLocals;
            I = IPtr<IOTAExpressionInspector>(f);
            last = f;
            return createResult;
        };
        OnInspectInspector = [this](TDebugger*, IOTAExpressionInspector* I) { inspected = I->GetFullExpression(); };
    }
    void TearDown() override
    {
        // The view goes first, while the hooks, the process and the debugger it may still use are
        // there. The hooks capture this fixture and must be cleared before it ends.
        view.reset();
        OnCreateLocalsInspector = nullptr;
        OnInspectInspector = nullptr;
        wbxtest::LogFixture::TearDown();
        // The debugger is a member of the fixture, so the manager has to let go of it before the
        // fixture is destroyed.
        DebugMgr().UnregisterDebugger(&locals);
    }
    TLocalVarsWindow& show()
    {
        view = std::make_unique<TLocalVarsWindow>();
        // This runs the view's own show handling directly. Tests that need the widget on screen
        // call show() on it as well.
        view->FormShow();
        return *view;
    }
    // Delivers what is waiting in the event queue, such as rebuilt rows or a retry the view has
    // posted to itself.
    static void pump() { QCoreApplication::processEvents(); }
    QStringList rootNames() const
    {
        QStringList out;
        for (int i = 0; i < view->LocalsTreeView()->topLevelItemCount(); ++i)
            out << view->LocalsTreeView()->topLevelItem(i)->text(0);
        return out;
    }

    TLocalsDebugger locals;
    TProcess* process = nullptr;
    TOTAEvaluateResult createResult = erOK;
    // Does not own the inspector; it may be used only as long as the view still holds the object.
    TFakeInspector* last = nullptr;
    // Counts calls of the hook, including those answered with busy or deferred.
    int creations = 0;
    QString inspected;
    std::unique_ptr<TLocalVarsWindow> view;
};

} // namespace

TEST_F(LocalVarsTest, StoppedProcessShowsTheFramesLocalsAndItsHeader)
{
    TLocalVarsWindow& v = show();
    EXPECT_EQ(rootNames(), (QStringList{"i", "rec"}));
    QTreeWidgetItem* i = v.LocalsTreeView()->topLevelItem(0);
    QTreeWidgetItem* rec = v.LocalsTreeView()->topLevelItem(1);
    EXPECT_EQ(i->text(1), QStringLiteral("42"));
    // Children come when the row is expanded; a record row without value is bold.
    EXPECT_EQ(rec->childCount(), 0);
    EXPECT_TRUE(rec->font(0).bold());
    EXPECT_FALSE(i->font(0).bold());
    v.SetExpanded(rec, true);
    ASSERT_EQ(rec->childCount(), 2);
    EXPECT_EQ(rec->child(1)->text(1), QStringLiteral("20"));
    // The row x comes from the inspector for rec, which puts its own expression and a dot before
    // the member name.
    EXPECT_EQ(v.GetFullExpression(rec->child(0)), QStringLiteral("rec.x"));
    EXPECT_EQ(v.Context()->count(), 1);
    EXPECT_EQ(v.Context()->currentText(), QStringLiteral("main(argc=1)"));
    EXPECT_EQ(v.ShownFrame(), 1);
}

TEST_F(LocalVarsTest, RunningProcessShowsNoRowsAndTheNotAccessibleText)
{
    // Set before the view opens, so the view meets a running process from the start.
    DebugMgr().SetProcessState(process, psRunning);
    TLocalVarsWindow& v = show();
    EXPECT_EQ(v.LocalsTreeView()->topLevelItemCount(), 0);
    EXPECT_EQ(v.Context()->count(), 1);
    EXPECT_EQ(v.Context()->currentText(), LocalVars::sProcessNotAccessible);
    // No inspector was even asked for, which is stronger than finding no rows.
    EXPECT_EQ(creations, 0);
    // The drop-down offers nothing else while running.
    v.cbContextDropDown();
    EXPECT_EQ(v.Context()->count(), 1);
}

TEST_F(LocalVarsTest, DeferredInspectorDisablesTreeAndComboUntilItsNotice)
{
    // The inspector arrives at once but its answer is still due, so the view must register a
    // notifier and wait.
    createResult = erDeferred;
    TLocalVarsWindow& v = show();
    EXPECT_TRUE(v.DeferredInsp());
    EXPECT_FALSE(v.LocalsTreeView()->isEnabled());
    EXPECT_FALSE(v.Context()->isEnabled());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->liveNotifiers(), 1);
    v.show();
    last->completeInspect();
    EXPECT_FALSE(v.DeferredInsp());
    EXPECT_TRUE(v.LocalsTreeView()->isEnabled());
    EXPECT_TRUE(v.Context()->isEnabled());
    EXPECT_EQ(last->liveNotifiers(), 0); // the notifier is removed again
    // Tree and combo are enabled within the notice itself; the rows are looked at after the event
    // loop has run.
    pump();
    EXPECT_EQ(rootNames(), (QStringList{"i", "rec"}));
}

TEST_F(LocalVarsTest, EvaluatingTextShowsInEveryCellWhileDeferred)
{
    TLocalVarsWindow& v = show();
    ASSERT_EQ(v.LocalsTreeView()->topLevelItemCount(), 2);
    // The rows exist before the answer turns deferred, so there are cells left to carry the
    // evaluating text.
    last->refreshResult = erDeferred;
    // The process is already stopped; sending the same state again counts as a new stop and makes
    // the view refresh.
    DebugMgr().SetProcessState(process, psStopped); // a refresh that answers later
    ASSERT_TRUE(v.DeferredInsp());
    QTreeWidgetItem* row = v.LocalsTreeView()->topLevelItem(0);
    EXPECT_EQ(v.NodeText(row, 0), LocalVars::sEvaluating);
    EXPECT_EQ(v.NodeText(row, 1), LocalVars::sEvaluating);
}

TEST_F(LocalVarsTest, ExpandedRowsComeBackAtTheNextStopAfterRunning)
{
    TLocalVarsWindow& v = show();
    v.SetExpanded(v.LocalsTreeView()->topLevelItem(1), true);
    // Kept to compare identity after the run, which tells a reused inspector from a new one with
    // equal content.
    TFakeInspector* first = last;
    DebugMgr().SetProcessState(process, psRunning);
    EXPECT_EQ(v.LocalsTreeView()->topLevelItemCount(), 0);
    EXPECT_EQ(v.Inspector(), first); // frame 1's inspector is kept over the run
    DebugMgr().SetProcessState(process, psStopped);
    EXPECT_EQ(first->refreshes, 1);
    pump();
    // The run removed the old items, so the record has to be found again by its path of names, not
    // by an earlier pointer.
    QTreeWidgetItem* rec = v.FindRow({QStringLiteral("rec")});
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->isExpanded());
    EXPECT_EQ(rec->childCount(), 2);
    // One creation and one refresh together show that the second stop reused the inspector.
    EXPECT_EQ(creations, 1);
}

TEST_F(LocalVarsTest, ChoosingAFrameKeepsTheComboListAndMovesTheInspector)
{
    TLocalVarsWindow& v = show();
    // Opening the list fills in the whole stack; until then the combo holds just the shown frame.
    v.cbContextDropDown();
    ASSERT_EQ(v.Context()->count(), 3);
    EXPECT_EQ(v.Context()->itemText(1), QStringLiteral("start()"));
    v.Context()->setCurrentIndex(1);
    // Combo entries count from 0 and frames from 1, so index 1 means frame 2.
    v.cbContextChange(1);
    EXPECT_EQ(v.Context()->count(), 3);
    EXPECT_EQ(v.ShownFrame(), 2);
    EXPECT_EQ(rootNames(), QStringList{"argc"});
    // The next update takes the combo over again.
    v.SetFrameNum(1);
    EXPECT_EQ(v.Context()->count(), 1);
    EXPECT_EQ(rootNames(), (QStringList{"i", "rec"}));
}

TEST_F(LocalVarsTest, WatchAndEvaluateOnlyInFrameOneInspectWhereInspectable)
{
    TLocalVarsWindow& v = show();
    QTreeWidget* tree = v.LocalsTreeView();
    tree->setCurrentItem(tree->topLevelItem(0));
    // The handler works out the actions for the current row and frame, so it has to run again
    // after either changes.
    v.LocalsPopupMenuPopup();
    EXPECT_TRUE(v.Action("lvInspect")->isVisible());
    EXPECT_TRUE(v.Action("lvInspect")->isEnabled());
    EXPECT_TRUE(v.Action("lvWatch")->isEnabled());
    EXPECT_TRUE(v.Action("lvEvaluateModify")->isEnabled());
    EXPECT_TRUE(v.Action("lvCopyValue")->isEnabled());
    v.WatchClick();
    // A new watch goes to the end of the list, so the last entry is the one to check.
    EXPECT_EQ(DebugMgr().Watches().value(DebugMgr().Watches().size() - 1), QStringLiteral("i"));
    v.InspectClick();
    EXPECT_EQ(inspected, QStringLiteral("i"));

    v.SetFrameNum(2);
    tree->setCurrentItem(tree->topLevelItem(0));
    v.LocalsPopupMenuPopup();
    // Inspecting stays possible in an outer frame, while watch and evaluate do not.
    EXPECT_TRUE(v.Action("lvInspect")->isEnabled());
    EXPECT_FALSE(v.Action("lvWatch")->isEnabled());
    EXPECT_FALSE(v.Action("lvEvaluateModify")->isEnabled());
    const qsizetype watches = DebugMgr().Watches().size();
    v.WatchClick(); // disabled: nothing
    EXPECT_EQ(DebugMgr().Watches().size(), watches);

    // A child whose parent says it cannot be inspected.
    v.SetFrameNum(1);
    QTreeWidgetItem* rec = tree->topLevelItem(1);
    v.SetExpanded(rec, true);
    tree->setCurrentItem(rec->child(0));
    // With a null argument the answer is about the current row: x has flags 0, while y has the
    // default 1.
    EXPECT_FALSE(v.CanInspectNode(nullptr));
    tree->setCurrentItem(rec->child(1));
    EXPECT_TRUE(v.CanInspectNode(nullptr));
    // Running: nothing can be inspected.
    DebugMgr().SetProcessState(process, psRunning);
    EXPECT_FALSE(DebugMgr().CanInspect());
}

TEST_F(LocalVarsTest, VisualizerImageByViewerCount)
{
    const std::int32_t a = DebugMgr().RegisterExternalViewer({QStringLiteral("Integer")}, QStringLiteral("Hex"));
    TLocalVarsWindow& v = show();
    QTreeWidget* tree = v.LocalsTreeView();
    // Image 1 stands for exactly one matching viewer, 0 for several and -1 for none. One viewer
    // handles Integer, so i gets 1 and rec gets -1.
    EXPECT_EQ(v.ImageIndex(tree->topLevelItem(0)), 1);
    EXPECT_EQ(v.ImageIndex(tree->topLevelItem(1)), -1);
    // The lower-case type name still matches i's Integer, which brings that row from one viewer to
    // two.
    const std::int32_t b = DebugMgr().RegisterExternalViewer({QStringLiteral("integer")}, QStringLiteral("Bits"));
    // The viewer list changed: the rows are made anew and counted again.
    EXPECT_EQ(v.ImageIndex(tree->topLevelItem(0)), 0);
    tree->setCurrentItem(tree->topLevelItem(0));
    v.LocalsPopupMenuPopup();
    EXPECT_TRUE(v.Action("lvVisualizers")->isVisible());
    // Viewers are registered with the manager, not the view, and would otherwise change the counts
    // of later tests.
    DebugMgr().UnregisterExternalViewer(a);
    DebugMgr().UnregisterExternalViewer(b);
}

namespace {

// A left button press at a point of the tree's viewport.
void pressAt(QTreeWidget* Tree, const QPoint& Pos)
{
    // Item views take mouse events on their viewport, so the position is relative to it. sendEvent
    // delivers directly, and the click has been handled when this function returns.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(Pos), QPointF(Tree->viewport()->mapToGlobal(Pos)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Tree->viewport(), &press);
}

} // namespace

TEST_F(LocalVarsTest, AVisualizerEntryOpensTheHostsViewerOnTheRowsValue)
{
    // The host's request list is shared, and the counts below start from zero.
    kx::clearExternalViewerRequests();
    const std::int32_t hex = DebugMgr().RegisterExternalViewer({QStringLiteral("Integer")}, QStringLiteral("Hex"));
    TLocalVarsWindow& v = show();
    v.resize(420, 300);
    // Section positions and item rectangles are needed below, so the widget gets a fixed size, is
    // shown and has its events processed first.
    v.show();
    pump();
    QTreeWidget* tree = v.LocalsTreeView();
    // Looks the row up by number each time, because registering a viewer makes the rows anew and
    // leaves old item pointers dangling.
    auto rowOf = [&](int r) { return tree->topLevelItem(r); };
    auto imagePoint = [&](int r) {
        // Three pixels into the value column and at half the row's height, which lies on the
        // image.
        return QPoint(tree->header()->sectionViewportPosition(1) + 3, tree->visualItemRect(rowOf(r)).center().y());
    };
    ASSERT_FALSE(rowOf(0)->icon(1).isNull());
    EXPECT_TRUE(rowOf(1)->icon(1).isNull()); // a record without a viewer
    EXPECT_TRUE(v.OverVisualizerImage(rowOf(0), imagePoint(0)));

    // One viewer: a click on the image opens it at once on the row's value.
    pressAt(tree, imagePoint(0));
    QList<TExternalViewerRequest> asked = kx::externalViewerRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Viewer, QStringLiteral("Hex"));
    EXPECT_EQ(asked[0].Data.Expression, v.GetFullExpression(rowOf(0)));
    EXPECT_EQ(asked[0].Data.Value, QStringLiteral("42"));
    EXPECT_EQ(asked[0].Data.TypeName, QStringLiteral("Integer"));
    EXPECT_EQ(asked[0].Data.Index, 0);
    // The viewer is to open below the row: x is that of the click, y is the bottom edge of the
    // row.
    EXPECT_EQ(asked[0].SuggestedPos,
              tree->viewport()->mapToGlobal(QPoint(imagePoint(0).x(), tree->visualItemRect(rowOf(0)).bottom())));
    // A click on the value text beside the image opens nothing.
    pressAt(tree, imagePoint(0) + QPoint(120, 0));
    EXPECT_EQ(kx::externalViewerRequests().size(), 1);

    // Several viewers: the click offers them; the chosen one opens.
    const std::int32_t bits = DebugMgr().RegisterExternalViewer({QStringLiteral("integer")}, QStringLiteral("Bits"));
    // Lets the remade rows settle before their rectangles are used for the next click.
    pump();
    ASSERT_FALSE(rowOf(0)->icon(1).isNull());
    pressAt(tree, imagePoint(0));
    // With two viewers the click itself requests nothing; a request follows from the chosen entry.
    EXPECT_EQ(kx::externalViewerRequests().size(), 1);
    QMenu* offered = v.VisualizerPopupMenu();
    ASSERT_EQ(offered->actions().size(), 2);
    EXPECT_TRUE(offered->isVisible());
    // Entries follow the order of registration, so index 1 is Bits and index 0 is Hex.
    offered->actions().at(1)->trigger();
    // Triggering an action from code does not close its menu, so it is hidden by hand.
    offered->hide();
    asked = kx::externalViewerRequests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].Viewer, QStringLiteral("Bits"));
    EXPECT_EQ(asked[1].Data.Value, QStringLiteral("42"));

    // The local menu's Visualizers entries open the viewer at the value cell.
    tree->setCurrentItem(rowOf(0));
    v.LocalsPopupMenuPopup();
    QMenu* sub = v.Action("lvVisualizers")->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 2);
    sub->actions().at(0)->trigger();
    asked = kx::externalViewerRequests();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].Viewer, QStringLiteral("Hex"));
    // There is no click position here, so x is the left edge of the value column, without the
    // three pixels used above.
    EXPECT_EQ(asked[2].SuggestedPos, tree->viewport()->mapToGlobal(QPoint(tree->header()->sectionViewportPosition(1),
                                                                          tree->visualItemRect(rowOf(0)).bottom())));

    DebugMgr().UnregisterExternalViewer(hex);
    DebugMgr().UnregisterExternalViewer(bits);
    kx::clearExternalViewerRequests();
}

TEST_F(LocalVarsTest, DragCarriesTheFocusedRowsFullExpression)
{
    TLocalVarsWindow& v = show();
    QTreeWidget* tree = v.LocalsTreeView();
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0)); // the first row is selected when shown
    tree->setCurrentItem(nullptr);
    // The caller owns what DragData returns, hence the unique_ptr even where null is expected.
    EXPECT_EQ(std::unique_ptr<QMimeData>(v.DragData()), nullptr);
    QTreeWidgetItem* rec = tree->topLevelItem(1);
    v.SetExpanded(rec, true);
    tree->setCurrentItem(rec->child(1));
    std::unique_ptr<QMimeData> mime(v.DragData());
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("rec.y"));
}

TEST_F(LocalVarsTest, HiddenViewHasNoSubscriptionsNoInspectorAndNoRows)
{
    TLocalVarsWindow& v = show();
    ASSERT_TRUE(v.Subscribed());
    v.FormHide();
    EXPECT_FALSE(v.Subscribed());
    EXPECT_EQ(v.Inspector(), nullptr);
    EXPECT_EQ(v.LocalsTreeView()->topLevelItemCount(), 0);
    const int before = creations;
    // A repeated stop does reach a shown view, so an unchanged count shows that the hidden one no
    // longer listens.
    DebugMgr().SetProcessState(process, psStopped);
    EXPECT_EQ(creations, before);
}

TEST_F(LocalVarsTest, BusyEvaluatorRetriesOnTheNextTurn)
{
    createResult = erBusy;
    TLocalVarsWindow& v = show();
    EXPECT_EQ(v.LocalsTreeView()->topLevelItemCount(), 0);
    // The hook did hand over an inspector, but after a busy answer the view must not keep it.
    EXPECT_EQ(v.Inspector(), nullptr);
    // Has to change before the events run, or the retry would meet a busy evaluator again.
    createResult = erOK;
    pump();
    // One creation was answered busy and one came from the retry.
    EXPECT_EQ(creations, 2);
    EXPECT_EQ(rootNames(), (QStringList{"i", "rec"}));
}

TEST_F(LocalVarsTest, DestroyedThreadReleasesItsInspector)
{
    TLocalVarsWindow& v = show();
    ASSERT_NE(v.Inspector(), nullptr);
    // Only the event is sent; thread 7 itself still exists, so the release must come from the
    // view's handler.
    DebugMgr().ThreadDestroyed.Send(process, 7);
    EXPECT_EQ(v.Inspector(), nullptr);
}

TEST_F(LocalVarsTest, ARowStillEvaluatingIsMadeAgainOnceReady)
{
    TLocalVarsWindow& v = show();
    QTreeWidget* tree = v.LocalsTreeView();
    QTreeWidgetItem* rec = tree->topLevelItem(1);
    v.SetExpanded(rec, true);
    ASSERT_EQ(rec->childCount(), 2);
    // Rows are named by a number stored in the item, so a late message can be matched without
    // touching an item that may be gone.
    const auto id = [](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole + 1).toULongLong(); };
    // Read before the reset, since the child item does not survive it.
    const std::uint64_t child = id(rec->child(0));
    // The row is made again: its old children go, a late message for one of
    // them finds nothing.
    v.CMReEvaluate(LocalVars::rrResetNode, id(rec));
    EXPECT_EQ(rec->childCount(), 0);
    v.CMReEvaluate(LocalVars::rrResetNode, child);
    // The children are loaded by an expansion, so the row is folded and opened again to fetch
    // them.
    v.SetExpanded(rec, false);
    v.SetExpanded(rec, true);
    ASSERT_EQ(rec->childCount(), 2);
    EXPECT_EQ(rec->child(0)->text(0), QStringLiteral("x"));
}
