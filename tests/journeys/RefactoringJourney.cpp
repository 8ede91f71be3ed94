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
#include "restructurer/FindReferencesFrm.h"
#include "restructurer/RefactoringFrm.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/KeyBindings.h"
#include "hostdesign/LineBuffers.h"
#include "hostdesign/ToolsAPI.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

namespace journeys {
namespace {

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
    TFindReferencesForm* finds = FindReferencesForm();
    ASSERT_TRUE(finds);
    QMainWindow* main = kx::hostMainWindow();
    ASSERT_TRUE(main);
    auto* findsDock = main->findChild<QDockWidget*>("FindReferencsForm");
    ASSERT_TRUE(findsDock);
    EXPECT_TRUE(findsDock->isVisible());
    EXPECT_EQ(findsDock, finds->DockWidget());
    TBaseVirtualTree* tree = finds->RefactoringTree();
    const PVirtualNode fileNode = tree->GetFirstChild(tree->GetFirstChild(nullptr));
    QStringList shown;
    for (PVirtualNode n = tree->GetFirstChild(fileNode); n; n = tree->GetNextSibling(n)) shown << finds->NodeText(n);
    EXPECT_EQ(shown, (QStringList{"3: var Count: Integer;", "7: Count := Count + 1; // Count up", "7: Count := Count + 1; // Count up"}));

    // Lines added above; the result opens on its moved line.
    buffer->Replace(0, 0, "{ Counter: counts }\n");
    finds->SelectNode(tree->GetFirstChild(fileNode));
    finds->OpenResult();
    ASSERT_FALSE(kx::shownEditorPlaces().isEmpty());
    EXPECT_EQ(kx::shownEditorPlaces().last(), file + ":4:5");
    EXPECT_EQ(buffer->GetTopView()->GetCursorPos(), (TOTAEditPos{5, 4}));

    // Refactor > Rename: a pending rename, applied and undone.
    engine->SetRenameTo("Total");
    ASSERT_TRUE(host.click("mnuMMRename"));
    TRefactoringForm* refactorings = RefactoringForm();
    ASSERT_TRUE(refactorings && refactorings->Visible());
    EXPECT_EQ(main->findChild<QDockWidget*>("RefactoringForm"), refactorings->DockWidget());
    EXPECT_TRUE(refactorings->DockWidget()->isVisible());
    const QString before = buffer->Text();
    host.idle();
    ASSERT_TRUE(refactorings->actnRefactor->Enabled());
    refactorings->actnRefactor->Execute();
    EXPECT_TRUE(buffer->Text().contains("  Total := Total + 1; // Count up"));
    host.idle();
    refactorings->actnUndo->Execute();
    EXPECT_EQ(buffer->Text(), before);

    // View > Tool Windows: the windows come back after being closed.
    findsDock->close();
    ASSERT_TRUE(host.click("mnuViewFindReferences"));
    EXPECT_TRUE(findsDock->isVisible());
    kx::closeAllModules();
}

} // namespace
} // namespace journeys
