// Journey: refactoring.  In the host with every package loaded (the
// refactoring engine comes as the add-in the refactoring package
// registers), the user opens a unit, stands on an identifier and presses
// the Find References key: the Find References window, docked in the main
// window, lists the lines; after lines are added above, opening a result
// goes to its moved line.  Refactor > Rename adds a pending rename to the
// Refactorings window, docked beside it; Apply renames in the editor and
// Undo takes it back.
#include "JourneyHost.h"

#include "refactorengine/RefactorEngineTest.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/KeyBindings.h"
#include "hostdesign/LineBuffers.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>

namespace journeys {
namespace {

TDockableToolbarForm* toolWindow(const QString& Section)
{
    for (TDockableToolbarForm* f : kx::dockableToolbarForms())
        if (f->DeskSection() == Section) return f;
    return nullptr;
}

QTreeView* treeOf(TDockableToolbarForm* Form) { return Form->Widget()->findChild<QTreeView*>("refactoringTree"); }

QStringList childTexts(QAbstractItemModel* Model, const QModelIndex& Parent)
{
    QStringList r;
    for (int i = 0; i < Model->rowCount(Parent); ++i) r << Model->index(i, 0, Parent).data().toString();
    return r;
}

// Runs a window's tool-bar command, as a click does.
void runCommand(TDockableToolbarForm* Form, const QString& Name)
{
    for (QAction* a : Form->Widget()->findChild<QToolBar*>("tlbrMain")->actions())
        if (a->objectName() == Name) a->trigger();
}

TEST(Journey, FindReferencesAndARenameShowInTheDockedRefactoringWindows)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const auto engine = Supports<IRefactorEngineTest>(KestrixIDEServices());
    ASSERT_TRUE(engine) << "the refactoring package registers the engine";

    // A unit opened in the editor, the caret on "Count".
    QTemporaryDir dir;
    const QString file = dir.filePath("Counter.pas");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("unit Counter;\ninterface\nvar Count: Integer;\nimplementation\n"
            "procedure Bump;\nbegin\n  Count := Count + 1; // Count up\nend;\nend.\n");
    f.close();
    const auto buffer = kx::showModule(file)->Buffer();
    buffer->GetTopView()->SetCursorPos(TOTAEditPos{6, 3});

    // The Find References key.
    host.idle();
    ASSERT_TRUE(kx::dispatchKey(TextToShortCut("Ctrl+Shift+Return")));
    TDockableToolbarForm* finds = toolWindow("FindReferencsForm");
    ASSERT_TRUE(finds);
    QMainWindow* main = kx::hostMainWindow();
    ASSERT_TRUE(main);
    auto* findsDock = main->findChild<QDockWidget*>("FindReferencsForm");
    ASSERT_TRUE(findsDock);
    EXPECT_TRUE(findsDock->isVisible());
    EXPECT_EQ(findsDock, finds->DockWidget());
    QTreeView* tree = treeOf(finds);
    ASSERT_TRUE(tree);
    QAbstractItemModel* model = tree->model();
    ASSERT_EQ(model->rowCount(), 1);
    const QModelIndex search = model->index(0, 0);
    EXPECT_EQ(search.data().toString(), "Search for 'Count'");
    const QModelIndex fileNode = model->index(0, 0, search);
    EXPECT_EQ(fileNode.data().toString(), file);
    EXPECT_EQ(childTexts(model, fileNode), (QStringList{"3: var Count: Integer;", "7: Count := Count + 1; // Count up",
                                                        "7: Count := Count + 1; // Count up"}));

    // Lines added above; Enter on the first result opens its moved line.
    buffer->Replace(0, 0, "{ Counter: counts }\n");
    tree->setCurrentIndex(model->index(0, 0, fileNode));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &enter);
    ASSERT_FALSE(kx::shownEditorPlaces().isEmpty());
    EXPECT_EQ(kx::shownEditorPlaces().last(), file + ":4:5");
    EXPECT_EQ(buffer->GetTopView()->GetCursorPos(), (TOTAEditPos{5, 4}));

    // Refactor > Rename: a pending rename, applied and undone.
    engine->SetRenameTo("Total");
    ASSERT_TRUE(host.click("mnuMMRename"));
    TDockableToolbarForm* refactorings = toolWindow("RefactoringForm");
    ASSERT_TRUE(refactorings && refactorings->Visible());
    EXPECT_EQ(main->findChild<QDockWidget*>("RefactoringForm"), refactorings->DockWidget());
    EXPECT_TRUE(refactorings->DockWidget()->isVisible());
    QAbstractItemModel* changes = treeOf(refactorings)->model();
    ASSERT_EQ(changes->rowCount(), 1);
    EXPECT_EQ(changes->index(0, 0).data().toString(), "Rename 'Count' to 'Total'");
    EXPECT_EQ(changes->rowCount(changes->index(0, 0)), 3);
    const QString before = buffer->Text();
    host.idle();
    runCommand(refactorings, "actnRefactor");
    EXPECT_TRUE(buffer->Text().contains("  Total := Total + 1; // Count up"));
    host.idle();
    runCommand(refactorings, "actnUndo");
    EXPECT_EQ(buffer->Text(), before);

    // A right click on the search opens the window's popup; its Remove takes
    // the search away.  The rows show the nodes' images.
    EXPECT_TRUE(search.data(Qt::DecorationRole).canConvert<QIcon>());
    tree->scrollTo(search);
    emit tree->customContextMenuRequested(tree->visualRect(search).center());
    auto* popup = tree->findChild<QMenu*>("PopupMenu1");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    QAction* remove = nullptr;
    QStringList captions;
    for (QAction* a : popup->actions()) {
        captions << a->text();
        if (a->text() == "Remove") remove = a;
    }
    EXPECT_TRUE(captions.contains("Stay on &Top") && captions.contains("&Dockable"))
        << captions.join('|').toStdString();
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->trigger();
    popup->close();
    EXPECT_EQ(model->rowCount(), 0);

    // View > Tool Windows: the windows come back after being closed.
    findsDock->close();
    ASSERT_TRUE(host.click("mnuViewFindReferences"));
    EXPECT_TRUE(findsDock->isVisible());
    kx::closeAllModules();
}

} // namespace
} // namespace journeys
