// Journey: the visualization graph.  In the host with every package loaded
// the user installs a package that supplies a graph, opens a unit whose
// form is in the designer, and opens the graph view: the drawing control,
// loaded through the host's managed add-in loader, draws the form's
// components in a window docked in the host's main window; selecting a
// component in the designer selects its node in the view.
#include "JourneyHost.h"

#include "graphcontrol/GraphControlTest.h"
#include "graphviewservice/VisualizationTLB.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/SourceModules.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdesign/VisualizationServicesAPI.h"
#include "loom/Component.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QWidget>

namespace journeys {
namespace {

TEST(Journey, TheGraphViewDrawsADesignedFormAndFollowsTheDesignersSelection)
{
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

    // A unit with its form open in the designer.
    auto* form = new TComponent;
    form->SetName("MainForm");
    for (const char* name : {"OkButton", "CustomersTable", "NameEdit"}) (new TComponent(form))->SetName(name);
    IPtr<IDesigner> designer(new TRootDesigner(form));
    const auto module = kx::openSourceModule("/work/app/Main.pas", "/work/app/Main.ofm", designer);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(designer, false); });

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
    NotifyDesignNotifications([&](IDesignNotification& n) { n.SelectionChanged(designer, selection); });
    EXPECT_EQ(drawn->Selection(), QList<int>{2});
    EXPECT_EQ(drawn->DrawnNodeColours().value(1), 0xFF3366CCu);

    // The user closes the unit; the package goes with the host.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(designer, false); });
    module->Close();
    designer = nullptr;
    delete form;
}

} // namespace
} // namespace journeys
