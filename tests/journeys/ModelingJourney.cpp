// Journey: modeling.  In the host with every package loaded (the modeling
// engine comes as the assembly the modeling bridge creates its interop
// from), the user opens a diagram file: it shows as an editor page with its
// one "Diagram" tab hosting the engine's window, and an edit there marks
// it modified; View > Tool Windows > Model View docks the engine's model
// view in the main window; Tools > Options lists the engine's pages and OK
// makes the engine apply them; the host's formatter service formats C++
// with clang-format; a design project opens through the host's handlers.
// The page shows the diagram's "Diagram" tab, its status panel and, while
// modified, the overlay on its tab; a page the user closes is listed as a
// closed diagram and reopens from there; the desktop reopens the diagrams
// and their pages.  File > New's "UML 2.0 Design Project" makes a design
// project through the host's project creation and the personality's
// traits, whose compiler builds it at once.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "modelbridge/TessalyDocModule.h" // ITessalyDocModule, an interface
#include "modelengine/ModelEngineTest.h"

#include "hostdesign/CodeFormatterAPI.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/ModuleForms.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/PascalSymbolCompiler.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace journeys {
namespace {

// Clicks the close button of the editor area's page with that caption, as a
// person does; false when there is no such page or button.
bool clickPageClose(QTabWidget* area, const QString& caption)
{
    for (int i = 0; i < area->count(); ++i) {
        if (area->tabText(i) != caption) continue;
        QWidget* button = area->tabBar()->tabButton(i, QTabBar::RightSide);
        if (!button) button = area->tabBar()->tabButton(i, QTabBar::LeftSide);
        auto* close = qobject_cast<QAbstractButton*>(button);
        if (!close) return false;
        close->click();
        return true;
    }
    return false;
}

TEST(Journey, ADiagramInAnEditorPageAndTheModelViewDocked)
{
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const auto engine = Supports<IModelEngineTest>(KestrixIDEServices());
    ASSERT_TRUE(engine) << "the modeling bridge creates the engine";

    // A diagram opened as the host opens files.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Orders.qzvClassDiagram20"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "<diagram name=\"Orders\" kind=\"class\"><element name=\"Order\"/><element name=\"Customer\"/></diagram>");
    }
    const auto module = Supports<ITessalyDocModule>(kx::openFileWithHandlers(file, true));
    ASSERT_TRUE(module) << "the modeling bridge's handler opened it";
    host.idle();
    ASSERT_EQ(kx::shownEditorViews().size(), 1);
    QTabWidget* area = kx::editorArea();
    EXPECT_EQ(area->tabText(area->currentIndex()), file) << "the page shows the diagram's file";
    auto* diagramWindow = area->currentWidget()->findChild<QListWidget*>(QStringLiteral("DiagramWindow"));
    ASSERT_TRUE(diagramWindow) << "the page hosts the engine's diagram window";
    EXPECT_EQ(diagramWindow->count(), 2);
    // Select all and delete, as the Edit menu does: the diagram is modified.
    EXPECT_TRUE(module->EditAction(6));
    EXPECT_TRUE(module->EditAction(5));
    EXPECT_EQ(diagramWindow->count(), 0);
    EXPECT_TRUE(module->GetIsModified());
    EXPECT_FALSE(module->EditAction(8)) << "no edit action beyond 7";
    // The page: the view's one tab, its status panel, the modified overlay.
    const auto* viewTabs = area->currentWidget()->findChild<QTabBar*>(QStringLiteral("ViewTabs"));
    ASSERT_TRUE(viewTabs);
    EXPECT_FALSE(viewTabs->isHidden());
    ASSERT_EQ(viewTabs->count(), 1);
    EXPECT_EQ(viewTabs->tabText(0), QStringLiteral("Diagram"));
    const auto* statusBar = area->currentWidget()->findChild<QStatusBar*>(QStringLiteral("EditorStatusBar"));
    ASSERT_TRUE(statusBar);
    const QList<QLabel*> panels = statusBar->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.first()->maximumWidth(), 350);
    EXPECT_EQ(panels.first()->text(), QString());
    EXPECT_EQ(kx::editorViewOverlayImage(kx::shownEditorViews().first()), 15);

    // View > Tool Windows > Model View.
    ASSERT_TRUE(host.click(QStringLiteral("mnuViewModelView")));
    host.idle();
    QMainWindow* main = kx::hostMainWindow();
    ASSERT_TRUE(main);
    auto* dock = main->findChild<QDockWidget*>(QStringLiteral("ModelViewTool"));
    ASSERT_TRUE(dock) << "the Model View is a tool window of the main window";
    EXPECT_TRUE(dock->isVisible());
    EXPECT_NE(main->dockWidgetArea(dock), Qt::NoDockWidgetArea);
    ASSERT_TRUE(engine->ModelViewWindow());
    EXPECT_TRUE(dock->isAncestorOf(engine->ModelViewWindow())) << "it hosts the engine's window";

    // Tools > Options: the engine's pages, OK applies them.
    engine->ClearCalls();
    QStringList paths;
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState& s) {
        paths = s.pagePaths;
        s.ShowPage(QStringLiteral("Language.Formatter.C++"));
        return mrOk;
    });
    ASSERT_TRUE(host.click(QStringLiteral("ToolsOptionsItem")));
    kx::setOptionsDialogRunner(nullptr);
    EXPECT_TRUE(paths.contains(QStringLiteral("Language.Formatter.Ornith")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Modeling.General")));
    EXPECT_TRUE(engine->Calls().contains(QStringLiteral("ApplyOptions")));

    // The host's formatter service, over clang-format.
    if (!QStandardPaths::findExecutable(QStringLiteral("clang-format")).isEmpty()) {
        const auto formatter = Supports<IOTACodeFormatterServices>(KestrixIDEServices());
        ASSERT_TRUE(formatter);
        EXPECT_EQ(formatter->FormatCode(QStringLiteral("int  f( ){return 1;}"), cflCpp),
                  QStringLiteral("int f() { return 1; }"));
    }

    // A second diagram as a project's file: the project manager's node of it
    // refuses renaming and removing and opens it as a second page.
    const QString second = dir.filePath(QStringLiteral("Billing.qzvuse"));
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<diagram name=\"Billing\" kind=\"usecase\"><element name=\"Pay\"/></diagram>");
    }
    const IPtr<IItemContainerCreator> creator = FindItemContainerCreator(second);
    ASSERT_TRUE(creator) << "the modeling bridge places diagram files";
    EXPECT_EQ(creator->GetContainerId(), QStringLiteral("TessalyDiagram"));
    const IPtr<IModelContainer> node = creator->CreateContainer(second, QString(), {}, {}, {});
    auto* fileNode = dynamic_cast<TStdFileContainer*>(node.get());
    ASSERT_TRUE(fileNode);
    EXPECT_EQ(fileNode->GetCaption(), QStringLiteral("Billing.qzvuse"));
    EXPECT_TRUE(fileNode->HandleCommand(QStringLiteral("RemoveItem")));
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(fileNode->HandleCommand(QStringLiteral("Open")));
    host.idle();
    EXPECT_EQ(kx::shownEditorViews().size(), 2);
    EXPECT_EQ(area->tabText(area->currentIndex()), second);

    // A design project opens through the host's handlers.
    const QString project = dir.filePath(QStringLiteral("Model.tslproj"));
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\"/>");
    }
    const auto opened = Supports<IOTAProject>(kx::openFileWithHandlers(project, true));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetProjectName(), QStringLiteral("Model"));

    // File > New > Modeling > UML 2.0 Design Project: made by the host's
    // project creation through the personality's traits.
    // The project is named after the first free "Project<n>" in the
    // start-up folder.
    qputenv("KPX_STARTUP_DIR", dir.path().toUtf8());
    const bool made =
        newItemWithFileMenu(host, QStringLiteral("Kestrix.Design.New"), QStringLiteral("NewDesignProject20"));
    qunsetenv("KPX_STARTUP_DIR");
    ASSERT_TRUE(made);
    const QString design = dir.filePath(QStringLiteral("Project1.tslproj"));
    ASSERT_TRUE(QFileInfo::exists(design)) << "the design project is saved as it is made";
    const auto designDocument = MSBuildLoadProjectDocument(design);
    EXPECT_EQ(designDocument.Root().GetProperty(QStringLiteral("ModelSupport")), QStringLiteral("Required"));
    EXPECT_EQ(PersonalityTrait<IActivePersonalityIconTrait>(QStringLiteral("Design.Personality"))->GetDisplayName(),
              QStringLiteral("Design"));
    const auto compilerTrait = PersonalityTrait<ICompilerTrait>(QStringLiteral("Design.Personality"));
    ASSERT_TRUE(compilerTrait);
    const auto designCompiler = Supports<ICompiler>(compilerTrait->GetCompiler(QStringLiteral("Win32")));
    ASSERT_TRUE(designCompiler);
    EXPECT_TRUE(designCompiler->Compile(kx::openFileWithHandlers(design, false), 0)) << "builds nothing and succeeds";

    // The desktop keeps the two diagrams and their pages.
    const QString desktop = dir.filePath(QStringLiteral("Model.dsk"));
    EXPECT_EQ(kx::saveDesktopModules(desktop), 2);
    EXPECT_EQ(kx::saveEditorViewStates(desktop), 2);

    // The user closes the modified diagram's page: its edit is saved, and it
    // is listed as a closed diagram.
    ASSERT_TRUE(clickPageClose(area, file));
    host.idle();
    EXPECT_EQ(kx::shownEditorViews().size(), 1);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().count("<element "), 0) << "nothing lost";
    }
    ASSERT_FALSE(kx::closedFiles().isEmpty());
    EXPECT_EQ(kx::closedFiles().first().FileName, file);
    EXPECT_EQ(kx::closedFiles().first().TypeName, QStringLiteral("TTessalyDocModule"));
    // Reopened from the list: its page again, not modified.
    ASSERT_TRUE(kx::reopenClosedFile(file));
    host.idle();
    EXPECT_EQ(kx::shownEditorViews().size(), 2);
    EXPECT_EQ(area->tabText(area->currentIndex()), file);
    EXPECT_EQ(kx::editorViewOverlayImage(kx::shownEditorViews().last()), -1);

    // Both pages closed; the desktop brings the diagrams and pages back.
    ASSERT_TRUE(clickPageClose(area, file));
    ASSERT_TRUE(clickPageClose(area, second));
    host.idle();
    EXPECT_TRUE(kx::shownEditorViews().isEmpty());
    EXPECT_EQ(kx::closedFiles().size(), 2);
    EXPECT_EQ(kx::loadDesktopModules(desktop), 2);
    EXPECT_EQ(kx::loadEditorViewStates(desktop), 2);
    host.idle();
    QStringList captions;
    for (int i = 0; i < area->count(); ++i) captions << area->tabText(i);
    EXPECT_EQ(captions, (QStringList{file, second}));
    EXPECT_TRUE(kx::closedFiles().isEmpty());
}

} // namespace
} // namespace journeys
