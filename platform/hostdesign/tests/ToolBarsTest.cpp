// The host's tool bars (the Debug tool bar's run buttons, buttons added
// after a reference button and let go of when freed) and the editor action
// list (actions put at an index, images appended, the editor control of the
// window in front running named commands).
#include "hostdesign/ToolBars.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Menus.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QStringList tbButtonNames(const TToolBar* Bar)
{
    QStringList names;
    for (int i = 0; i < Bar->ButtonCount(); ++i) names << Bar->Buttons(i)->Name();
    return names;
}

QStringList tbActionNames(const TActionList* List)
{
    QStringList names;
    for (int i = 0; i < List->ActionCount(); ++i) names << List->Actions(i)->Name();
    return names;
}

TAction* tbAction(const char* Name, TComponent* Owner)
{
    auto* a = new TAction(Owner);
    a->SetName(QString::fromLatin1(Name));
    return a;
}

} // namespace

TEST(ToolBarsTest, ButtonsGoAfterTheirReferenceAndLeaveWhenFreed)
{
    kx::resetToolBars();
    TToolBar* bar = kx::HostToolBar(QStringLiteral("debugtoolbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(kx::HostToolBar(QStringLiteral("NoSuchBar")), nullptr);
    EXPECT_EQ(bar->FindButton(QStringLiteral("RunStepOverButton"))->Action()->Name(),
              QStringLiteral("RunStepOverCommand"));
    TComponent owner;
    TAction* a = tbAction("MineCommand", &owner);
    TToolButton* b = AddToolButton(QStringLiteral("DebugToolBar"), QStringLiteral("MineButton"), a, false,
                                   QStringLiteral("RunTraceIntoButton"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tbButtonNames(bar), (QStringList{QStringLiteral("RunRunButton"), QStringLiteral("RunPauseButton"),
                                               QStringLiteral("RunTraceIntoButton"), QStringLiteral("MineButton"),
                                               QStringLiteral("RunStepOverButton")}));
    // Without a reference (or an unknown one) at the end; no bar, no button.
    TToolButton* end =
        AddToolButton(QStringLiteral("DebugToolBar"), QStringLiteral("EndButton"), a, true, QStringLiteral("Unknown"));
    EXPECT_EQ(end->Index(), bar->ButtonCount() - 1);
    EXPECT_EQ(AddToolButton(QStringLiteral("NoSuchBar"), QStringLiteral("X"), a), nullptr);
    delete b;
    delete end;
    EXPECT_EQ(bar->ButtonCount(), 4);
    // A button whose action is freed keeps no dangling action.
    TToolButton* c = AddToolButton(QStringLiteral("DebugToolBar"), QStringLiteral("C"), tbAction("Gone", nullptr));
    delete c->Action();
    EXPECT_EQ(c->Action(), nullptr);
    delete c;
}

TEST(ToolBarsTest, EditorActionListPlacesActionsAndRunsEditorCommands)
{
    kx::resetEditWindows();
    TEditorActionList list;
    TComponent owner;
    for (const char* n : {"A", "B", "C"}) list.AddAction(tbAction(n, &owner));
    list.InsertAction(tbAction("AtOne", &owner), 1);
    list.InsertAction(tbAction("AtEnd", &owner), 99);
    TAction* first = tbAction("First", &owner);
    list.InsertAction(first, 0);
    EXPECT_EQ(tbActionNames(&list), (QStringList{QStringLiteral("First"), QStringLiteral("A"), QStringLiteral("AtOne"),
                                                 QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("AtEnd")}));
    list.InsertAction(first, 3); // moved within the list
    EXPECT_EQ(first->Index(), 3);
    EXPECT_EQ(list.ActionCount(), 6);

    TImageList images;
    images.Add(QIcon());
    images.Add(QIcon());
    EXPECT_EQ(list.AddImages(&images), 0);
    EXPECT_EQ(list.AddImages(&images), 2);

    // The editor control of the window in front runs the named command.
    EXPECT_EQ(EditorActionLists()->TagEditor(), nullptr);
    TEditWindow* w = kx::newEditWindow();
    ASSERT_EQ(EditorActionLists()->TagEditor(), w->Editor());
    QStringList told;
    w->Editor()->CommandExecuted.Add([&](const QString& c) { told << c; });
    EditorActionLists()->TagEditor()->DoCommandExecute(sInspectAtCursor);
    EXPECT_EQ(w->Editor()->ExecutedCommands, QStringList{QStringLiteral("InspectAtCursor")});
    EXPECT_EQ(told, QStringList{QStringLiteral("InspectAtCursor")});
    kx::resetEditWindows();
}

TEST(EditWindowEvents, SwitchingViewsTellsEveryHandlerTheWindowEvenWhenOneRaises)
{
    TEditWindow* w = kx::newEditWindow();
    QList<TEditWindow*> told;
    kx::RegistrationList handlers;
    handlers << kx::addHandler(efEditorSwitchViewsEvent(), [](TEditWindow*) { throw Exception("no designer"); })
             << kx::addHandler(efEditorSwitchViewsEvent(), [&](TEditWindow* window) { told << window; });
    SwitchEditorViews(w);
    EXPECT_EQ(told, QList<TEditWindow*>{w});
    handlers.reset();
    SwitchEditorViews(w);
    EXPECT_EQ(told.size(), 1);
    kx::resetEditWindows();
}
