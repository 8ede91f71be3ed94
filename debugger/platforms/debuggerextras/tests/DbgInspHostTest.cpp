// The Debug Inspector with the host around it: the visualizer menus over
// the host's external viewers, docking with the top inspector through the
// host's dock forms, and the debugger options' stay-on-top option with the
// rebuild that follows a change of options.
#include "InspectorFixture.h"

#include "debuggerextras/DbgInsp.h"
#include "hostdebugkernel/Dbkdebugopts.h"
#include "hostdebugkernel/ExternalViewers.h"
#include "hostdesign/EditWindows.h"

#include "kxtest/QtPrinters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>

#include <functional>

using namespace inspfixture;

namespace {

class InspectorInHost : public StoppedDebuggee {
protected:
    void SetUp() override
    {
        StoppedDebuggee::SetUp();
        kx::clearExternalViewerRequests();
    }
    void TearDown() override
    {
        for (TDebugInspector* w : TDebugInspector::Inspectors()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        for (std::int32_t c : viewers) DebugMgr().UnregisterExternalViewer(c);
        kx::closeAllEditWindows();
        kx::clearExternalViewerRequests();
        FGlobalDbkDebuggerOptions.InspectorStayOnTop = false;
        StoppedDebuggee::TearDown();
    }
    TDebugInspector* Open(const char* Expression, int Members = 3)
    {
        Kernel->Expressions[Expression] = Record(Expression, Members);
        return Inspect(QLatin1String(Expression), nullptr, {}, false);
    }
    // Runs the event loop until Done holds (at most five seconds).
    static bool RunUntil(const std::function<bool()>& Done)
    {
        QElapsedTimer t;
        t.start();
        while (!Done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Done();
    }
    QList<std::int32_t> viewers;
};

QStringList Captions(QMenu* Menu)
{
    QStringList c;
    for (QAction* a : Menu->actions()) c << a->text();
    return c;
}

TEST_F(InspectorInHost, VisualizerMenusListTheViewersOfTheRowsTypeAndOpenTheChosenOne)
{
    viewers << DebugMgr().RegisterExternalViewer({QStringLiteral("TRecord")}, QStringLiteral("Record Viewer"))
            << DebugMgr().RegisterExternalViewer({QStringLiteral("TRecord")}, QStringLiteral("Tree Viewer"))
            << DebugMgr().RegisterExternalViewer({QStringLiteral("int")}, QStringLiteral("Hex Viewer"));
    auto s = Record("rec", 0);
    s->Original = "rec";
    s->Members[0].push_back(Member("next", "TRecord", "(...)", 0x2, Record("rec.next", 1)));
    s->Members[0].push_back(Member("count", "int", "7", 0x2, Record("rec.count", 0)));
    s->Members[0].push_back(Member("name", "string", "'x'", 0x2, Record("rec.name", 0)));
    Kernel->Expressions["rec"] = s;
    QPointer<TDebugInspector> w = Inspect(QStringLiteral("rec"), nullptr, {}, false);
    ASSERT_TRUE(w);
    w->show();
    TInspListBox* list = w->ActivePropList();

    // The local menu's submenu, filled as it opens, for a row with two viewers.
    list->SetItemIndex(0);
    QMenu* sub = w->LocalPopupMenu()->findChild<QMenu*>(QStringLiteral("VisualizersMenu"));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->menuAction()->isVisible());
    emit sub->aboutToShow();
    ASSERT_EQ(Captions(sub), (QStringList{"Record Viewer", "Tree Viewer"}));
    EXPECT_NE(w->ExpressionInspector(), nullptr) << "the kernel inspector is wrapped for the viewers";
    sub->actions().at(1)->trigger();
    auto requests = kx::externalViewerRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Viewer, QStringLiteral("Tree Viewer"));
    EXPECT_EQ(requests[0].Data.Expression, QStringLiteral("rec.next"));
    EXPECT_EQ(requests[0].Data.TypeName, QStringLiteral("TRecord"));
    EXPECT_EQ(requests[0].Data.Value, QStringLiteral("(...)"));
    EXPECT_EQ(requests[0].Data.Index, 0);
    // Offered at the name column's edge just below the row.
    EXPECT_EQ(requests[0].SuggestedPos,
              list->viewport()->mapToGlobal(QPoint(list->NameColumnWidth(), list->RowHeight())));

    // A glyph click with one viewer opens it at once; with two, the popup
    // offers them; a type without viewers has no menu.
    list->SetItemIndex(1);
    w->RunCommand(TDebugInspector::cmVisualizers);
    requests = kx::externalViewerRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].Viewer, QStringLiteral("Hex Viewer"));
    EXPECT_EQ(requests[1].Data.Expression, QStringLiteral("rec.count"));
    EXPECT_FALSE(w->VisualizerPopupMenu()->isVisible());
    list->SetItemIndex(0);
    w->RunCommand(TDebugInspector::cmVisualizers);
    EXPECT_EQ(kx::externalViewerRequests().size(), 2);
    EXPECT_TRUE(w->VisualizerPopupMenu()->isVisible());
    EXPECT_EQ(Captions(w->VisualizerPopupMenu()), (QStringList{"Record Viewer", "Tree Viewer"}));
    w->VisualizerPopupMenu()->close();
    list->SetItemIndex(2);
    sub = w->LocalPopupMenu()->findChild<QMenu*>(QStringLiteral("VisualizersMenu"));
    EXPECT_FALSE(w->CommandState(TDebugInspector::cmVisualizers).Visible);
    EXPECT_FALSE(sub->menuAction()->isVisible());
}

TEST_F(InspectorInHost, NewInspectorsDockWithTheDockedTopInspector)
{
    QPointer<TDebugInspector> a = Open("a");
    QPointer<TDebugInspector> b = Open("b");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(IsDocked(b)) << "beside a floating top inspector a new one floats";
    EXPECT_TRUE(b->isWindow());

    // The top inspector docked alone in a dock form: the next one docks onto
    // it, and both become pages of one tabbed host in its place.
    TEditWindow* window = kx::newEditWindow();
    TDockableForm* form = window->AddDockForm(QStringLiteral("InspectorDock"));
    DockInto(a, form);
    EXPECT_TRUE(IsDocked(a));
    EXPECT_EQ(TabDockHostOf(a), nullptr);
    EXPECT_TRUE(form->Visible());
    TDebugInspector::SetTopInspector(a);
    QPointer<TDebugInspector> c = Open("c");
    ASSERT_TRUE(c);
    TTabDockHost* host = TabDockHostOf(c);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(TabDockHostOf(a), host);
    EXPECT_EQ(host->count(), 2);
    EXPECT_EQ(host->currentWidget(), c.data());
    EXPECT_TRUE(IsDocked(c));

    // A docked top inspector in a tabbed host: the new one joins that host.
    TDebugInspector::SetTopInspector(c);
    QPointer<TDebugInspector> d = Open("d");
    ASSERT_TRUE(d);
    EXPECT_EQ(TabDockHostOf(d), host);
    EXPECT_EQ(host->count(), 3);
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(host->count(), 2);
    a->Activate();
    EXPECT_EQ(host->currentWidget(), a.data());

    // The floating one on top again: new windows float.
    TDebugInspector::SetTopInspector(b);
    QPointer<TDebugInspector> e = Open("e");
    ASSERT_TRUE(e);
    EXPECT_FALSE(IsDocked(e));

    // Undocked, a window floats again; the host keeps the other page.
    Undock(c);
    EXPECT_FALSE(IsDocked(c));
    EXPECT_TRUE(c->isWindow());
    EXPECT_EQ(host->count(), 1);
}

TEST_F(InspectorInHost, StayOnTopFollowsTheOptionsAndTheListIsRebuiltOnceTheEvaluatorIsFree)
{
    QPointer<TDebugInspector> floating = Open("f", 4);
    QPointer<TDebugInspector> docked = Open("g", 4);
    ASSERT_TRUE(floating && docked);
    floating->show();
    TEditWindow* window = kx::newEditWindow();
    DockInto(docked, window->AddDockForm(QStringLiteral("InspectorDock")));
    EXPECT_FALSE(floating->StayOnTop());
    EXPECT_FALSE(floating->windowFlags() & Qt::WindowStaysOnTopHint);

    // The evaluator is busy when the options change: the style applies at
    // once, the lists are read again only once it is free.
    Debugger.LockEvaluator();
    Log->MemberIndexes.clear();
    FGlobalDbkDebuggerOptions.InspectorStayOnTop = true;
    FGlobalDbkDebuggerOptions.Changed();
    EXPECT_TRUE(floating->StayOnTop());
    EXPECT_TRUE(floating->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(floating->isVisible()) << "a shown window stays shown";
    EXPECT_TRUE(docked->StayOnTop());
    EXPECT_FALSE(docked->isWindow()) << "a docked window stays docked";
    QCoreApplication::processEvents();
    EXPECT_TRUE(Log->MemberIndexes.isEmpty());
    Debugger.UnlockEvaluator();
    EXPECT_TRUE(RunUntil([&] { return Log->MemberIndexes.size() >= 8; }))
        << "both lists are read again: " << Log->MemberIndexes.size();

    // Back to normal; a window opened now takes the option as it stands.
    FGlobalDbkDebuggerOptions.InspectorStayOnTop = false;
    FGlobalDbkDebuggerOptions.Changed();
    EXPECT_FALSE(floating->windowFlags() & Qt::WindowStaysOnTopHint);
    FGlobalDbkDebuggerOptions.InspectorStayOnTop = true;
    TDebugInspector::SetTopInspector(floating);
    QPointer<TDebugInspector> later = Open("h");
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->windowFlags() & Qt::WindowStaysOnTopHint);
    // Undocked, the docked one floats on top.
    Undock(docked);
    FGlobalDbkDebuggerOptions.Changed();
    EXPECT_TRUE(docked->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace
