// The engine's windows and commands: the Model View's context-menu
// hand-over, the dockable views by id, the Class Explorer's buttons, the
// commands' updates, the menu placement and the diagram images.
#include "ModelBridgeFixture.h"

#include "modelbridge/TessalyViews.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDERegistry.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>

namespace {

class ViewsTest : public ModelBridgeTest {};

TEST_F(ViewsTest, TheModelViewHandsTheContextMenuToTheEnginesWindowOnly)
{
    ShowModelView();
    TModelView* view = ModelView();
    ASSERT_TRUE(view);
    QWidget* engineWindow = view->NetHost()->NetHandle();
    ASSERT_TRUE(engineWindow);
    // The hand-over takes screen coordinates, so the point inside the engine's window is mapped
    // before it is passed.
    const QPoint at = engineWindow->mapToGlobal(QPoint(2, 3));
    view->ContextMenuHandOver(engineWindow, at);
    EXPECT_EQ(Engine->ModelViewContextMenus(), 1);
    // A widget outside the engine's window gets nothing.
    view->ContextMenuHandOver(view->LoadingLabel, at);
    view->ContextMenuHandOver(nullptr, at);
    EXPECT_EQ(Engine->ModelViewContextMenus(), 1);
    EXPECT_FALSE(view->InPopup());
    // The popup menu's one hidden item, Alt+F10: the local menu of the
    // focused widget when it is the engine's window.
    ASSERT_TRUE(view->PopupMenu);
    ASSERT_EQ(view->PopupMenu->actions().size(), 1);
    ASSERT_EQ(view->PopupMenu->actions().first(), view->LocalMenuItem);
    EXPECT_EQ(view->LocalMenuItem->text(), QStringLiteral("Local Menu"));
    EXPECT_FALSE(view->LocalMenuItem->isVisible());
    EXPECT_EQ(view->LocalMenuItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F10));
    QShortcut* key = nullptr;
    // The view keeps its own QShortcut beside the hidden menu item, so it is looked for by key
    // among the view's children.
    for (QShortcut* s : view->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::ALT | Qt::Key_F10)) key = s;
    ASSERT_TRUE(key) << "the view listens for the local menu key";
    EXPECT_EQ(key->context(), Qt::WidgetWithChildrenShortcut);
    view->LoadingLabel->setFocusPolicy(Qt::StrongFocus);
    view->LoadingLabel->setFocus();
    // Emitting the signal runs the handler directly, without depending on how the platform
    // delivers key events to a test window.
    emit key->activated();
    EXPECT_EQ(Engine->ModelViewContextMenus(), 1) << "the label is not the engine's";
    engineWindow->setFocus();
    emit key->activated();
    EXPECT_EQ(Engine->ModelViewContextMenus(), 2);
    EXPECT_FALSE(view->InPopup());
    // Undo and redo go to the engine's edit target with the argument 1.
    view->Deactivated(); // whatever the focus did so far
    // Clearing comes after the Deactivated above, so the activation counts at the end cover only
    // the calls made below.
    Engine->ClearCalls();
    EXPECT_TRUE(view->EditAction(0));
    EXPECT_TRUE(view->EditAction(1));
    // Only 0 and 1 are taken, as undo and redo; 2 is refused and leaves no undo or redo call in
    // the engine's record.
    EXPECT_FALSE(view->EditAction(2));
    EXPECT_EQ(Engine->Calls().filter(QRegularExpression(QStringLiteral("^Model(Undo|Redo)"))),
              (QStringList{"ModelUndo 1", "ModelRedo 1"}));
    EXPECT_EQ(view->GetEditState(), 1u);
    // Activation tells the engine once.
    view->Activated();
    view->Activated();
    EXPECT_TRUE(ModelViewActive());
    int active = 0;
    Engine->Host()->IsModelViewActive(active);
    // A true answer is -1 and not 1, so a caller has to test for nonzero.
    EXPECT_EQ(active, -1);
    view->Deactivated();
    EXPECT_EQ(count(QStringLiteral("ModelViewActivated")), 1);
    EXPECT_EQ(count(QStringLiteral("ModelViewDeactivated")), 1);
}

TEST_F(ViewsTest, TheDockableViewsAreFoundByIdAndAnUnknownIdShowsNothing)
{
    // The window passed is a real one, so only the unknown id can keep a view from being made.
    Engine->Host()->ShowDockable(Engine->UsagesWindow(), QStringLiteral("Usages of Order"),
                                 QStringLiteral("no-such-view"));
    for (const QString& id : {sMetricsViewId, sQAViewId, sRefactoringsViewId, sUsagesViewId})
        EXPECT_FALSE(TessalyDockableForm(id));
    // The engine's Search For Usages shows its window in the usages view.
    kx::UpdateActions();
    TAction* usages = TessalyCommands()->actnTslSearchForUsages;
    EXPECT_TRUE(usages->Visible());
    EXPECT_TRUE(usages->Enabled());
    EXPECT_TRUE(usages->Execute());
    EXPECT_EQ(count(QStringLiteral("RunAction $search_for_usages.id")), 1);
    TDockableToolbarForm* form = TessalyDockableForm(sUsagesViewId);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Search for Usages"));
    EXPECT_EQ(form->DeskSection(), QStringLiteral("UsagesView"));
    // The engine's own widget has been moved under the form, which is how the form shows it.
    EXPECT_TRUE(form->Widget()->isAncestorOf(Engine->UsagesWindow()));
    Engine->Host()->CloseDockable(sUsagesViewId);
    // Closing only hides the form: the pointer taken before the call is still used here.
    EXPECT_FALSE(form->Visible());
    // Activating a view that does not exist yet creates it, with the caption that belongs to its
    // id.
    Engine->Host()->ActivateDockable(sQAViewId);
    ASSERT_TRUE(TessalyDockableForm(sQAViewId));
    EXPECT_EQ(TessalyDockableForm(sQAViewId)->Caption(), QStringLiteral("Audits"));
}

TEST_F(ViewsTest, TheClassExplorerSelectsTheFirstProjectOfAnEmptyList)
{
    // The project list has to be empty before the browser is shown, because showing it fills the
    // buttons and makes the first selection.
    Engine->SetProjects({});
    ShowClassBrowser();
    ASSERT_TRUE(ClassBrowser());
    EXPECT_FALSE(ClassBrowser()->ToolBar->isHidden());
    // With no projects the selection is still 0, and the engine is told so exactly once.
    EXPECT_EQ(ClassBrowser()->SelectedProject(), 0);
    EXPECT_EQ(count(QStringLiteral("SelectProject 0")), 1);
    ASSERT_TRUE(ClassBrowser()->ViewTypeButton->menu());
    EXPECT_EQ(ClassBrowser()->ViewTypeButton->menu()->actions().size(), 2);
    EXPECT_EQ(ClassBrowser()->ViewTypeButton->text(), QStringLiteral("Packages"));
    // Projects come; the refill keeps the chosen one by its name.
    Engine->SetProjects({"Orders", "Billing"});
    UpdateClassBrowser();
    // Triggering the menu's action takes the same path as a user's click; index 1 is Billing.
    ClassBrowser()->ProjectButton->menu()->actions().at(1)->trigger();
    EXPECT_EQ(ClassBrowser()->ProjectButton->text(), QStringLiteral("Billing"));
    Engine->SetProjects({"Archive", "Billing"});
    Engine->Host()->ForceUpdateClassBrowser();
    EXPECT_EQ(ClassBrowser()->SelectedProject(), 1);
    EXPECT_EQ(ClassBrowser()->ProjectButton->text(), QStringLiteral("Billing"));
    ClassBrowser()->ViewTypeButton->menu()->actions().at(1)->trigger();
    EXPECT_EQ(ClassBrowser()->ViewTypeButton->text(), QStringLiteral("Diagrams"));
}

TEST_F(ViewsTest, WithoutAClassBrowserServiceTheExplorerHasNoToolbar)
{
    // The offer is withdrawn before the first showing, since that is when the browser decides on
    // its toolbar.
    Engine->SetClassBrowserOffered(false);
    ShowClassBrowser();
    ASSERT_TRUE(ClassBrowser());
    EXPECT_TRUE(ClassBrowser()->ToolBar->isHidden());
    EXPECT_FALSE(IsClassBrowserVisibleG());
}

TEST_F(ViewsTest, CommandsFollowTheEngineAndLeaveTheirStateWhenAskingFails)
{
    TTessalyCommands* c = TessalyCommands();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->actnFormatSource->ShortCut(), ShortCut(Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(ModelActions()->actFormatSource->ShortCut(), c->actnFormatSource->ShortCut());
    kx::UpdateActions();
    EXPECT_TRUE(c->actnFormatSource->Visible());
    EXPECT_TRUE(c->actnSynchModelView->Visible());
    EXPECT_FALSE(c->actnExploreClass->Visible()) << "no Class Explorer showing";
    // The engine fails while asked: the action stays as it was.
    c->actnSynchModelView->SetVisible(false);
    Engine->FailNext(QStringLiteral("CanSynchronize"));
    c->actnSynchModelView->Update();
    EXPECT_FALSE(c->actnSynchModelView->Visible());
    c->actnSynchModelView->Update();
    EXPECT_TRUE(c->actnSynchModelView->Visible());
    EXPECT_TRUE(c->actnSynchModelView->Execute());
    EXPECT_EQ(count(QStringLiteral("SynchronizeModelView")), 1);
    // The editor's action lists.
    QStringList lists;
    // Each list is noted as category and name, such as "Format:TessalyActions", so both are
    // checked in one comparison.
    for (const auto& l : kx::editorActionLists()) lists << l.category + QLatin1Char(':') + l.list->Name();
    EXPECT_TRUE(lists.contains(QStringLiteral("Refactor:TessalyActions2")));
    EXPECT_TRUE(lists.contains(QStringLiteral("Format:TessalyActions")));
}

TEST_F(ViewsTest, TheMenuEntriesAndTheDiagramImages)
{
    TModelActions* a = ModelActions();
    ASSERT_TRUE(a);
    TMenuItem* tools = kx::HostMainMenu()->FindItem(QStringLiteral("ViewToolWindowsItem"));
    ASSERT_TRUE(tools);
    ASSERT_TRUE(tools->Parent());
    EXPECT_EQ(tools->Parent()->Name(), QStringLiteral("ViewsMenu"));
    // Position is checked through neighbours: the item right after the tool windows submenu must
    // be the desktops menu.
    EXPECT_EQ(tools->Parent()->Items(tools->MenuIndex() + 1)->Name(), QStringLiteral("ViewDesktopsMenu"));
    EXPECT_EQ(tools->Items(0), a->mnuViewModelView);
    EXPECT_EQ(tools->Items(1), a->mnuViewClassBrowser);
    // No editor submenu of the host's: one of our own after the history item.
    TMenuItem* editor = kx::HostMainMenu()->FindItem(QStringLiteral("ViewEditorItem"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Items(0), a->mnuFormatSource);
    TMenuItem* welcome = kx::HostMainMenu()->FindItem(QStringLiteral("ViewWelcomePageItem"));
    ASSERT_TRUE(welcome);
    // Counting back from the welcome page fixes the order as audit result, metric result, welcome
    // page.
    EXPECT_EQ(welcome->Parent()->Items(welcome->MenuIndex() - 2), a->mnuAuditResult);
    EXPECT_EQ(welcome->Parent()->Items(welcome->MenuIndex() - 1), a->mnuMetricResult);
    // The default images per extension.
    ASSERT_GE(a->DiagramImageBase, 0);
    EXPECT_EQ(DefaultImageIndex(QStringLiteral(".qzaPackage")), -1);
    // The images were added as one block, so an extension's image is the base plus its place in
    // the block. With a base of 40, ".qzvact" has image 40 and ".qzvuse" 55, whatever the letters'
    // case; an extension outside the block answers -1.
    EXPECT_EQ(DefaultImageIndex(QStringLiteral(".qzvact")), a->DiagramImageBase);
    EXPECT_EQ(DefaultImageIndex(QStringLiteral(".QZVUSE")), a->DiagramImageBase + 15);
    EXPECT_EQ(DefaultImageIndex(QStringLiteral(".qzvEcoStateDiagram")), a->DiagramImageBase + 17);
    // The Model View entry shows the view.
    a->actViewModelView->Execute();
    EXPECT_TRUE(ModelView());
}

TEST_F(ViewsTest, TheAboutBoxEntryIsAddedOnlyWhenAsked)
{
    EXPECT_TRUE(kx::aboutBoxEntries().isEmpty()) << "nothing in the IDE adds it";
    const int index = AddTessalyAboutBoxEntry();
    ASSERT_GE(index, 0);
    ASSERT_EQ(kx::aboutBoxEntries().size(), 1);
    EXPECT_EQ(kx::aboutBoxEntries().first().title, QStringLiteral("UML Modeling for Brightwork"));
    // A repeated call returns the first index and adds nothing, so one removal is enough to empty
    // the list.
    EXPECT_EQ(AddTessalyAboutBoxEntry(), index) << "once";
    RemoveTessalyAboutBoxEntry();
    EXPECT_TRUE(kx::aboutBoxEntries().isEmpty());
}

} // namespace
