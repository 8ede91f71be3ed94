// Journey: the visualization graph.  In the host with every package loaded
// the user installs a package that supplies a graph, opens a unit's form
// with File > Open in its designer, and opens the graph view: the drawing
// control, loaded through the host's managed add-in loader, draws the
// form's components in a window docked in the host's main window;
// selecting a component in the designer selects its node in the view.
#include "JourneyHost.h"
#include "JourneySteps.h"

#include "graphcontrol/GraphControlTest.h"
#include "graphviewservice/VisualizationTLB.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdesign/VisualizationServicesAPI.h"
#include "loom/Component.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWidget>

#include <utility>

namespace journeys {
namespace {

TEST(Journey, TheGraphViewDrawsADesignedFormAndFollowsTheDesignersSelection)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString formFile = work.filePath(QStringLiteral("Main.ofm"));
    for (const auto& [file, text] :
         {std::pair{work.filePath(QStringLiteral("Main.pas")),
                    "unit Main;\n\ninterface\n\nimplementation\n\n{$R *.ofm}\n\nend.\n"},
          std::pair{formFile, "object MainForm: TMainForm\n  object OkButton: TButton\n  end\n"
                              "  object CustomersTable: TDataSource\n  end\n  object NameEdit: TEdit\n  end\nend\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    JourneyHost host;
    ASSERT_EQ(host.errors(), QStringList());
    host.app().showMainWindow();
    const auto service = VisualizationService();
    ASSERT_TRUE(service);

    // A package that supplies graphs, installed by the user.
    QString error;
    const kx::PackageHandle fixture = kx::LoadPackage(qEnvironmentVariable("KX_GRAPH_FIXTURE"), &error);
    ASSERT_NE(fixture, 0u) << error.toStdString();
    EXPECT_EQ(service->GetGraphIds(), QStringList{"Fixture.ComponentGraph"});

    // The unit's form, opened with File > Open in its designer.
    const IPtr<IRoot> root = openFormWithFileMenu(host, formFile);
    ASSERT_TRUE(root);
    TComponent* form = root->GetRootComponent();
    EXPECT_EQ(form->Name(), QStringLiteral("MainForm"));
    const IPtr<IDesigner> designer = Supports<IDesigner>(root);
    ASSERT_TRUE(designer);

    // The graph view, opened through the service; the control comes through the add-in loader.
    service->FocusDrawing();
    host.idle();
    const auto control = Supports<ILBDrawing>(KestrixIDEServices());
    const auto drawn = Supports<ILBDrawingTest>(control);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->DrawnNodes(), (QStringList{"OkButton", "CustomersTable", "NameEdit"}));
    QWidget* window = nullptr;
    control->GetWindow(window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The view is a tool window docked in the main window.
    QMainWindow* main = kx::hostMainWindow();
    ASSERT_TRUE(main);
    auto* dock = main->findChild<QDockWidget*>(QStringLiteral("GraphDrawingModel"));
    ASSERT_TRUE(dock);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_FALSE(dock->isFloating());
    EXPECT_TRUE(dock->isAncestorOf(window)) << "the control draws inside the docked view";
    EXPECT_EQ(main->dockWidgetArea(dock), Qt::RightDockWidgetArea);

    // Selecting in the designer selects in the view, and the node is drawn selected.
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    selection->Add(form->FindComponent("CustomersTable"));
    designer->SetSelections(selection);
    EXPECT_EQ(drawn->Selection(), QList<int>{2});
    EXPECT_EQ(drawn->DrawnNodeColours().value(1), 0xFF3366CCu);

    // The user closes it with File > Close All; the package goes with the host.
    ASSERT_TRUE(host.click(QStringLiteral("FileCloseAllItem")));
    EXPECT_TRUE(kx::designedForms().isEmpty());
    EXPECT_FALSE(root->GetRootComponent());
}

} // namespace
} // namespace journeys
