// The Threads view: which processes and threads get rows, their texts,
// rows reused or rebuilt, the wait-chain column, the local menu's rules,
// make current, freeze and thaw, naming, subscriptions and column widths.
#include "workbenchextras/ThrdStat.h"

#include "LogFixture.h"

#include "kxtest/QtPrinters.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTreeWidget>

using ThrdStat::TThreadStatus;

namespace {

// A thread whose wait-chain answer is set by the test. The info is copied out in both cases and
// the return value alone says whether the thread reports a chain.
class TWaitThread : public TNativeThread {
public:
    using TNativeThread::TNativeThread;
    // Off by default, so a view starts without the wait-chain column until a test turns this on.
    bool reports = false;
    TThreadWaitChainInfo info;

protected:
    bool DoGetWaitChainInfoEx(TThreadWaitChainInfo& Info) override
    {
        Info = info;
        return reports;
    }
};

// A process with the command sets its test gives it; records the commands run.
class TCommandProcess : public TNativeProcess {
public:
    using TNativeProcess::TNativeProcess;
    // Bit sets indexed by command number, such as 1u << pdcReset. Supported decides whether a menu
    // item is visible and enabled whether it can be used, so a command can be shown but greyed.
    std::uint32_t supported = 0, enabled = 0;
    QStringList ran;

protected:
    TThreadClass DoGetThreadClass() override
    {
        // The fixture's thread() casts to TWaitThread without a check and depends on this factory
        // making that type.
        return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new TWaitThread(id, p); };
    }
    std::uint32_t DoGetSupportedDebugCommands() override { return supported; }
    std::uint32_t DoGetEnabledDebugCommands() override { return enabled; }
    void DoPause() override { ran << QStringLiteral("pause"); }
    void DoReset() override { ran << QStringLiteral("reset"); }
    void DoDetach() override { ran << QStringLiteral("detach"); }
};

class TThreadsDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Threads Test Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TCommandProcess(d); };
    }
};

class ThrdStatTest : public wbxtest::LogFixture {
protected:
    void TearDown() override
    {
        wbxtest::LogFixture::TearDown();
        DebugMgr().UnregisterDebugger(&threads);
    }
    // Builds a process with its threads in the order of tids, which is also the order of their
    // rows. The threads are announced through the kernel's notification, as for a real debuggee,
    // after the id and state are set.
    TProcess* process(std::int64_t pid, std::int32_t state, std::initializer_list<std::uint32_t> tids)
    {
        TProcess* p = threads.NewProcess();
        p->ExeName = QStringLiteral("/opt/app/bin/demo%1").arg(pid);
        p->ProcessId = pid;
        p->SetState(state);
        for (std::uint32_t t : tids) DebuggerKernel()->ntfyNewThread(p, t);
        return p;
    }
    // Looks the thread up by id at each call, so tests need not keep pointers to threads that may
    // go away.
    static TWaitThread* thread(TProcess* p, std::uint32_t id) { return static_cast<TWaitThread*>(p->FindThread(id)); }
    TThreadsDebugger threads;
};

// The captions in row order, process and thread rows together, each process followed by its
// threads.
QStringList captions(const TThreadStatus& v)
{
    QStringList out;
    for (const auto& i : v.Items()) out << i.CapStr;
    return out;
}

} // namespace

TEST_F(ThrdStatTest, OnlyStartedLiveProcessesAndTheirThreadsGetRows)
{
    // The default caption is the file name of the executable and the id, so /opt/app/bin/demo10
    // with id 10 reads demo10 (10). A DisplayName, as on process 40, replaces the whole text, id
    // included.
    process(10, psStopped, {11, 12});
    process(20, psNotStarted, {21});
    process(30, psTerminated, {31});
    TProcess* named = process(40, psRunning, {41});
    named->DisplayName = QStringLiteral("Named Process");
    TThreadStatus view;
    view.DoUpdate();
    EXPECT_EQ(captions(view), (QStringList{"demo10 (10)", "11", "12", "Named Process", "41"}));
    // Threads are top-level items here, not children of their process: 2 process rows and 3 thread
    // rows make 5. Row numbers in the other tests can therefore index the tree directly.
    EXPECT_EQ(view.ThreadView()->topLevelItemCount(), 5);
    EXPECT_EQ(view.ThreadView()->topLevelItem(0)->text(0), QStringLiteral("demo10 (10)"));
}

TEST_F(ThrdStatTest, ThreadTextsFollowNameStateAndSource)
{
    TProcess* p = process(10, psRunning, {1, 2, 3, 4});
    thread(p, 1)->ThreadName = QStringLiteral("worker");
    thread(p, 1)->SourceFile = QStringLiteral("main.c");
    thread(p, 1)->SourceLine = 42;
    // Set so that the test can prove it is left out: a runnable thread shows no status even when
    // it has a text.
    thread(p, 1)->StatusText = QStringLiteral("was here");
    thread(p, 2)->SetState(0);
    // Allows freezing before Freeze is called; the frozen state is what separates this thread from
    // thread 1 in the same running process.
    thread(p, 2)->CanFreeze = true;
    thread(p, 2)->Freeze();
    thread(p, 2)->SourceFile = QStringLiteral("util.c");
    thread(p, 3)->SetState(4);
    // The thread's own text is shown for state 4, whereas the blocked thread, in state 2, gets the
    // view's word.
    thread(p, 3)->OwnStateText = QStringLiteral("Suspended by the system");
    // This thread has no source file, so the location falls back to this text.
    thread(p, 3)->LocationText = QStringLiteral("0x401000");
    thread(p, 4)->SetState(2);
    // A caption supplied by the thread replaces the usual name and id, so no (4) follows it.
    thread(p, 4)->CaptionText = QStringLiteral("Main thread");
    TThreadStatus view;
    view.DoUpdate();
    const auto& rows = view.Items();
    ASSERT_EQ(rows.size(), 5);
    // A stopped, unfrozen thread of a running process is runnable, without status.
    EXPECT_EQ(rows[1].CapStr, QStringLiteral("worker (1)"));
    EXPECT_EQ(rows[1].State, QStringLiteral("Runnable"));
    EXPECT_TRUE(rows[1].Status.isEmpty());
    EXPECT_EQ(rows[1].Location, QStringLiteral("main.c(42)"));
    // A frozen one stays stopped; line 0 shows the file alone.
    EXPECT_EQ(rows[2].State, QStringLiteral("Stopped"));
    EXPECT_EQ(rows[2].Location, QStringLiteral("util.c"));
    EXPECT_EQ(rows[3].State, QStringLiteral("Suspended by the system"));
    EXPECT_EQ(rows[3].Location, QStringLiteral("0x401000"));
    EXPECT_EQ(rows[4].CapStr, QStringLiteral("Main thread"));
    EXPECT_EQ(rows[4].State, QStringLiteral("Blocked"));
}

TEST_F(ThrdStatTest, RowsAreReusedUntilACountChanges)
{
    TProcess* p = process(10, psStopped, {1, 2});
    TThreadStatus view;
    view.DoUpdate();
    // Rebuilds counts how often the row list was made anew; the first fill is 1.
    EXPECT_EQ(view.Rebuilds(), 1);
    thread(p, 2)->ThreadName = QStringLiteral("renamed");
    view.DoUpdate();
    // A rename changes no counts, so the same rows are refilled. Both the item and the tree must
    // show the new text, since updating one without the other would leave the screen stale.
    EXPECT_EQ(view.Rebuilds(), 1);
    EXPECT_EQ(view.Items()[2].CapStr, QStringLiteral("renamed (2)"));
    EXPECT_EQ(view.ThreadView()->topLevelItem(2)->text(0), QStringLiteral("renamed (2)"));
    DebuggerKernel()->ntfyNewThread(p, 3);
    view.DoUpdate();
    // A third thread changes the number of rows from 3 to 4, which forces the second rebuild.
    EXPECT_EQ(view.Rebuilds(), 2);
    EXPECT_EQ(view.Items().size(), 4);
    DebuggerKernel()->ntfyProcGone(p);
    view.DoUpdate();
    EXPECT_TRUE(view.Items().isEmpty());
}

TEST_F(ThrdStatTest, WaitChainColumnComesOnceAndIsRemembered)
{
    TProcess* p = process(10, psStopped, {1, 2});
    DebugMgr().SetCurrentProcess(p);
    TThreadStatus view;
    view.DoUpdate();
    // Four columns while no thread reports a wait chain.
    EXPECT_EQ(view.ColumnCount(), 4);
    thread(p, 1)->reports = true;
    thread(p, 2)->reports = true;
    // Thread 1 reports too but with an empty info, so its cell must stay blank; thread 2 has a
    // text to show.
    thread(p, 2)->info = {true, false, QStringLiteral("waits on 1")};
    view.DoUpdate();
    // The second update checks that the column is not added again: the count must be 5, not 6.
    view.DoUpdate();
    EXPECT_EQ(view.ColumnCount(), 5);
    EXPECT_TRUE(view.Items()[1].WaitChain.isEmpty());
    EXPECT_EQ(view.Items()[2].WaitChain, QStringLiteral("waits on 1"));
    // The waiting thread also gets an image of its own, though its process is the current one.
    EXPECT_EQ(view.Items()[2].ImageIndex, 4);
    EXPECT_EQ(view.ThreadView()->topLevelItem(2)->text(4), QStringLiteral("waits on 1"));

    QTemporaryDir dir;
    const QString desk = dir.filePath(QStringLiteral("default.dst"));
    // An unusual width, so that finding it in the next view proves it came from the file.
    view.ThreadView()->setColumnWidth(4, 321);
    view.SaveWindowState(desk);
    TThreadStatus next;
    // A new view does not take the column from the old one; it appears once the saved state is
    // loaded, before any thread has reported a chain. It has to exist by then for its width to be
    // applied.
    EXPECT_EQ(next.ColumnCount(), 4);
    next.LoadWindowState(desk);
    EXPECT_EQ(next.ColumnCount(), 5);
    EXPECT_EQ(next.ThreadView()->columnWidth(4), 321);
}

TEST_F(ThrdStatTest, MenuRulesFollowTheFocusedRow)
{
    TProcess* a = process(10, psStopped, {1, 2});
    TProcess* b = process(20, psStopped, {3});
    thread(a, 1)->CanFreeze = true;
    thread(a, 2)->CanFreeze = true;
    thread(a, 2)->SetState(1);
    // Making thread 1 current also makes its process current, which the checks on rows 0 and 1
    // depend on. The rows are 0 for a, 1 and 2 for its threads, 3 for b and 4 for its thread.
    DebugMgr().SetCurrentThread(thread(a, 1));
    TThreadStatus view;
    view.DoUpdate();
    auto enabled = [&](const char* name) { return view.Action(name)->isEnabled(); };

    // No row is focused, so commands that need a thread or process must all be off.
    view.SetFocusedRow(-1);
    view.ItemMenuPopup();
    for (const char* n : {"ViewSource", "EditSource", "MakeCurrent", "FreezeItem", "ThawItem", "NameThreadItem"})
        EXPECT_FALSE(enabled(n)) << n;

    view.SetFocusedRow(0); // process a: already current
    view.ItemMenuPopup();
    EXPECT_FALSE(enabled("MakeCurrent"));
    EXPECT_FALSE(enabled("NameThreadItem"));
    view.SetFocusedRow(3); // process b
    view.ItemMenuPopup();
    EXPECT_TRUE(enabled("MakeCurrent"));

    view.SetFocusedRow(1); // thread 1: current thread
    view.ItemMenuPopup();
    EXPECT_FALSE(enabled("MakeCurrent"));
    EXPECT_TRUE(enabled("FreezeItem"));
    EXPECT_FALSE(enabled("ThawItem"));
    // Thread 2 can be frozen and is not, so there is something for this command to do. With
    // nothing frozen yet, thawing everything is off.
    EXPECT_TRUE(enabled("FreezeAllOtherThreadsItem"));
    EXPECT_FALSE(enabled("ThawAllThreadsItem"));
    EXPECT_TRUE(enabled("NameThreadItem"));

    view.SetFocusedRow(2); // thread 2: running
    view.ItemMenuPopup();
    // A running thread has no settled place in the source to show and cannot be made current.
    EXPECT_FALSE(enabled("ViewSource"));
    EXPECT_FALSE(enabled("MakeCurrent"));

    view.SetFocusedRow(1);
    // Freezes the threads of the focused thread's process except the focused one, so thread 2 is
    // frozen and thread 1 is not. After that the two menu items swap: nothing is left to freeze
    // and there is something to thaw.
    view.FreezeAllOtherThreadsItemClick();
    EXPECT_TRUE(thread(a, 2)->Frozen());
    EXPECT_FALSE(thread(a, 1)->Frozen());
    view.SetFocusedRow(1);
    view.ItemMenuPopup();
    EXPECT_FALSE(enabled("FreezeAllOtherThreadsItem"));
    EXPECT_TRUE(enabled("ThawAllThreadsItem"));
    view.ThawAllThreadsItemClick();
    EXPECT_FALSE(thread(a, 2)->Frozen());

    // A thread that goes while its menu is open: the menu and commands leave it alone.
    view.SetFocusedRow(4); // thread 3 of b
    // The thread goes without a DoUpdate, so its row is still there and focused while the thread
    // is not. The view must notice this and not use the old thread.
    DebuggerKernel()->ntfyThreadGone(b, 3);
    view.ItemMenuPopup();
    EXPECT_FALSE(enabled("NameThreadItem"));
    view.FreezeItemClick();
    view.NameThreadItemClick();
    // Had the naming command gone ahead, it would have opened a dialog and left a record here.
    EXPECT_EQ(kx::DialogScript::asked().size(), 0);
}

TEST_F(ThrdStatTest, MakeCurrentAndNameThread)
{
    TProcess* a = process(10, psStopped, {1});
    TProcess* b = process(20, psStopped, {2, 3});
    DebugMgr().SetCurrentThread(thread(a, 1));
    TThreadStatus view;
    view.FormShow();       // follows the current process and thread from here on
    view.SetFocusedRow(4); // thread 3 of b
    view.MakeCurrentClick();
    // Picking a thread of another process switches the current process as well as that process's
    // current thread.
    EXPECT_EQ(DebugMgr().CurrentProcess(), b);
    EXPECT_EQ(b->CurrentThread(), thread(b, 3));
    // No DoUpdate is called: the shown view has followed the change by itself. Image 1 marks the
    // current thread, 2 the current process, and 0 is no image.
    EXPECT_EQ(view.Items()[4].ImageIndex, 1);
    EXPECT_EQ(view.Items()[2].ImageIndex, 2);
    // The rows draw their images: none for a plain thread.
    EXPECT_FALSE(view.ThreadView()->topLevelItem(4)->icon(0).isNull());
    EXPECT_FALSE(view.ThreadView()->topLevelItem(2)->icon(0).isNull());
    EXPECT_TRUE(view.ThreadView()->topLevelItem(3)->icon(0).isNull());
    // The former current thread loses its image.
    EXPECT_EQ(view.Items()[1].ImageIndex, 0);
    EXPECT_TRUE(view.ThreadView()->topLevelItem(1)->icon(0).isNull());

    view.SetFocusedRow(3);
    // The answer must be queued before the click, which opens the dialog and reads it. The row
    // then shows io (2) without a separate update.
    kx::DialogScript::pushText(QStringLiteral("io"));
    view.NameThreadItemClick();
    EXPECT_EQ(thread(b, 2)->ThreadName, QStringLiteral("io"));
    EXPECT_EQ(view.Items()[3].CapStr, QStringLiteral("io (2)"));
}

TEST_F(ThrdStatTest, ShownViewsFollowStateEventsAndHiddenOnesDoNot)
{
    // Other subscribers may already be on this event, so the test compares with this starting
    // count instead of with fixed numbers.
    const int running = DebugMgr().GetProcessEvent(psRunning).Count();
    TProcess* p = process(10, psStopped, {1});
    {
        TThreadStatus view;
        view.FormShow();
        EXPECT_TRUE(view.Subscribed());
        EXPECT_EQ(DebugMgr().GetProcessEvent(psRunning).Count(), running + 1);
        thread(p, 1)->SetState(0);
        DebugMgr().SetProcessState(p, psRunning);
        // The thread's own state is still 0, stopped; it is the running process that turns the
        // text to Runnable.
        EXPECT_EQ(view.Items()[1].State, QStringLiteral("Runnable"));
        view.FormHide();
        EXPECT_EQ(DebugMgr().GetProcessEvent(psRunning).Count(), running);
        DebugMgr().SetProcessState(p, psStopped);
        // The process has stopped, but the hidden view has dropped its subscription and keeps the
        // old text.
        EXPECT_EQ(view.Items()[1].State, QStringLiteral("Runnable"));
        // Showing the view again must refresh it at once, since the events missed while hidden are
        // not sent again.
        view.FormShow();
        EXPECT_EQ(view.Items()[1].State, QStringLiteral("Stopped"));
    }
    // The view was destroyed while shown, without FormHide, so its destructor has to give the
    // subscription back; a handler left behind would call into a dead view.
    EXPECT_EQ(DebugMgr().GetProcessEvent(psRunning).Count(), running);
    // The process-destroyed subscription lives as long as the view.
    TThreadStatus view;
    view.DoUpdate();
    DebuggerKernel()->ntfyProcGone(p);
    // This view was never shown, yet it drops the row of the destroyed process at once. Two rows
    // become one, and the next update clears the rest.
    EXPECT_EQ(view.Items().size(), 1); // its thread row stays until the next update
    view.DoUpdate();
    EXPECT_TRUE(view.Items().isEmpty());
}

TEST_F(ThrdStatTest, ProcessCommandsFollowTheDebuggersSetsAndMakeTheProcessCurrent)
{
    auto* first = static_cast<TCommandProcess*>(process(10, psStopped, {11}));
    auto* second = static_cast<TCommandProcess*>(process(20, psStopped, {21}));
    DebugMgr().SetCurrentProcess(first);
    // Pause supported but not enabled, terminate supported and enabled, detach not supported.
    second->supported = (1u << pdcPause) | (1u << pdcReset);
    second->enabled = 1u << pdcReset;
    TThreadStatus view;
    view.DoUpdate();
    view.SetFocusedRow(2); // the second process
    view.ItemMenuPopup();
    EXPECT_TRUE(view.Action("PauseItem")->isVisible());
    EXPECT_FALSE(view.Action("PauseItem")->isEnabled());
    EXPECT_TRUE(view.Action("TerminateItem")->isVisible());
    EXPECT_TRUE(view.Action("TerminateItem")->isEnabled());
    EXPECT_FALSE(view.Action("DetachItem")->isVisible());
    // The command checks the enabled set itself, so calling it directly does not get round the
    // greyed menu item.
    view.ProcessCommandClick(pdcPause); // not enabled: nothing runs
    view.ProcessCommandClick(pdcReset);
    // The command acts on the focused process, which becomes current on the way, and the process
    // that was current before receives nothing.
    EXPECT_EQ(DebugMgr().CurrentProcess(), second);
    EXPECT_EQ(second->ran, QStringList{"reset"});
    EXPECT_TRUE(first->ran.isEmpty());
    // A thread row offers no process commands.
    view.SetFocusedRow(3);
    view.ItemMenuPopup();
    EXPECT_FALSE(view.Action("TerminateItem")->isVisible());
    EXPECT_FALSE(view.Action("TerminateItem")->isEnabled());
}

TEST_F(ThrdStatTest, ViewAndGoToSourceOpenTheFileOrTheDisassembly)
{
    TProcess* p = process(10, psStopped, {11, 12});
    // Thread 11 has a source position and thread 12 has none, which is what sends one to the
    // editor and the other to the disassembly.
    thread(p, 11)->SourceFile = QStringLiteral("main.c");
    thread(p, 11)->SourceLine = 7;
    QList<std::tuple<QString, int, int>> shown;
    QList<std::pair<std::uint32_t, bool>> disassembly;
    // Both handlers append to local lists by reference and are removed before the lists are
    // compared, so none outlives the test.
    const int a = DebugMgr().ShowInEditorRequested.Add([&](QString f, std::int32_t l, std::int32_t m) {
        shown.append({f, l, m});
    });
    const int b = DebugMgr().ShowDisassemblyRequested.Add([&](Debug::TThread* t, bool v) {
        disassembly.append({t->ThreadId(), v});
    });
    TThreadStatus view;
    view.DoUpdate();
    view.SetFocusedRow(1);
    view.EditViewSource(true);
    view.EditViewSource(false);
    view.SetFocusedRow(2);
    view.EditViewSource(true);
    view.SetFocusedRow(0); // a process row: nothing
    view.EditViewSource(false);
    DebugMgr().ShowInEditorRequested.Remove(a);
    DebugMgr().ShowDisassemblyRequested.Remove(b);
    // The flag changes the mode passed to the editor, 269 for true and 261 for false, while file
    // and line stay the same. The process row adds nothing to either list.
    EXPECT_EQ(shown, (QList<std::tuple<QString, int, int>>{{"main.c", 7, 269}, {"main.c", 7, 261}}));
    // Without a source file the request carries the thread and passes the flag on as it was given.
    EXPECT_EQ(disassembly, (QList<std::pair<std::uint32_t, bool>>{{12u, true}}));
}
