// The graph view: the control taken through the add-in loader, showing and
// hiding, the buttons, shortcut buttons, layers (names, renames, removal,
// eyes, the edit layer), the layer list's height, and idle time.
#include "VGFixture.h"

#include "graphviewservice/VisualizationConsts.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/MainWindow.h"
#include "hostdotnet/ManagedAddIns.h"
#include "loom/Menus.h"
#include "rtl/IniFiles.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QToolButton>

using namespace vgtest;

namespace {

// Drives the graph view through the registered service and graph commands, with a model double
// behind it and a test face on the drawing control. The helper registers handler "A" and focuses
// the drawing, then leaves the handler, its model and both faces of the control in the fixture for
// the test body. The tests act through the view, the service or the model, and read back the
// view's state, the arguments the model recorded and what the control drew. Replaced widgets are
// only scheduled for freeing, so some tests run the idle handlers before they look again. The
// glyph test needs no view and stands outside the fixture.
class VGView : public GraphHost {
protected:
    // The view shown over handler "A", whose model knows the layers given.
    TGraphDrawingView* showView(const QStringList& Layers = {})
    {
        H = handlerWithGraph("A");
        // A plain pointer into the module behind H, so it is usable only while that module keeps
        // its model.
        M = moduleOf(H)->M.get();
        // The layers go in before the handler is registered and the drawing focused, so they are
        // there when the view first builds its rows.
        M->LayerNameList = Layers;
        Service->RegisterGraphHandler(H);
        GraphCommands()->FocusDrawing();
        TGraphDrawingView* view = GraphCommands()->GraphDrawing();
        // Asked for after FocusDrawing, because showing the view is what loads the control's
        // library; before that there may be no drawing to find.
        Control = Supports<ILBDrawing>(KestrixIDEServices());
        ControlTest = Supports<ILBDrawingTest>(Control);
        return view;
    }
    IPtr<THandler> H;
    TModel* M = nullptr;
};

TEST_F(VGView, ShowingTakesTheControlThroughTheLoaderAndShowsTheGraph)
{
    TGraphDrawingView* view = showView();
    ASSERT_TRUE(view && view->isVisible());
    EXPECT_EQ(ManagedAddInLoader()->LoadedLibraries().size(), 1);
    EXPECT_EQ(Service->Drawing(), Control);
    EXPECT_TRUE(Service->GetActive());
    EXPECT_EQ(ControlTest->DrawnNodes(), (QStringList{"Button1", "Table1"}));
    // The order within the pair counts: {2, 3} would not match.
    EXPECT_EQ(ControlTest->DrawnLinks(), (QList<QPair<int, int>>{{3, 2}}));
    EXPECT_EQ(view->NetHost()->NetHandle()->objectName(), "GraphControlView");
    EXPECT_EQ(view->windowTitle(), "A");

    // The fixed buttons reach the control.
    ControlTest->ClearCalls();
    for (QToolButton* b : {view->SpeedButtonZoomIn, view->SpeedButtonZoomOut, view->SpeedButtonFit,
                           view->SpeedButtonRestore, view->SpeedButtonRearrange})
        b->click();
    // The whole list is compared, so this proves one call for each click, in click order, with
    // nothing between. ClearCalls has dropped what showing the view had recorded.
    EXPECT_EQ(ControlTest->Calls(), (QStringList{"ZoomIn", "ZoomOut", "FitInWindow", "ActualSize", "Rearrange"}));

    // Hiding makes the service inactive and empties the control.
    view->hide();
    EXPECT_FALSE(Service->GetActive());
    EXPECT_TRUE(ControlTest->DrawnNodes().isEmpty());
    view->show();
    EXPECT_TRUE(Service->GetActive());
    // The graph is drawn again from the handler that is still registered; no new registration or
    // FocusDrawing is needed.
    EXPECT_EQ(ControlTest->DrawnNodes(), (QStringList{"Button1", "Table1"}));
}

TEST_F(VGView, AMissingControlLibraryIsReportedNamingTheFile)
{
    Service->RegisterGraphHandler(handlerWithGraph("A"));
    // Has to be set before FocusDrawing, which is when the library is looked up.
    qputenv("KPX_BIN_DIR", QByteArray("/nonexistent-bin"));
    kx::DialogScript::clear();
    GraphCommands()->FocusDrawing();
    // Unset before the first ASSERT, since a failing ASSERT leaves the test at once and the
    // variable would stay set for the tests that follow in this process.
    qunsetenv("KPX_BIN_DIR");
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(dialogs().first().contains("/nonexistent-bin/Vantrel.Studio.Visualization.so"))
        << dialogs().first().toStdString();
    // After the failed load the service is left without a drawing.
    EXPECT_FALSE(Service->Drawing());
}

TEST_F(VGView, ShortcutButtonsStayWhileTheCaptionsMatch)
{
    TGraphDrawingView* view = showView();
    // The test holds the items by their own class so that it can read Executed; the view gets
    // second references to the same objects.
    auto s1 = IPtr<TShortcut>(new TShortcut("Add")), s2 = IPtr<TShortcut>(new TShortcut("Remove"));
    view->SetShortcuts({IPtr<IVGShortcutItem>(s1.get()), IPtr<IVGShortcutItem>(s2.get())});
    const QList<QToolButton*> first = view->ShortcutButtons();
    ASSERT_EQ(first.size(), 2);
    auto t1 = IPtr<TShortcut>(new TShortcut("Add")), t2 = IPtr<TShortcut>(new TShortcut("Remove"));
    view->SetShortcuts({IPtr<IVGShortcutItem>(t1.get()), IPtr<IVGShortcutItem>(t2.get())});
    // Compares pointers: equal captions in equal order keep the very same button widgets and
    // change only the items behind them.
    EXPECT_EQ(view->ShortcutButtons(), first);
    first[1]->click();
    EXPECT_EQ(t2->Executed, 1); // the new item behind the kept button
    EXPECT_EQ(s2->Executed, 0);
    view->SetShortcuts({IPtr<IVGShortcutItem>(new TShortcut("Other")), IPtr<IVGShortcutItem>(new TShortcut(""))});
    EXPECT_EQ(view->ShortcutButtons().size(), 1); // an item without caption gets no button
    // These are the old "Add" and "Remove" buttons. They have left ShortcutButtons already but
    // exist until the idle handlers run.
    EXPECT_EQ(view->ScheduledForFreeing(), 2);
    kx::runIdleHandlers();
    EXPECT_EQ(view->ScheduledForFreeing(), 0);
}

TEST_F(VGView, TheLayerListFollowsTheModelAndTheEyes)
{
    M = nullptr;
    // Built by hand and not with showView, because StoredActive too must be set before the handler
    // is registered.
    H = handlerWithGraph("A");
    moduleOf(H)->M->LayerNameList = {"Data", "Events", "data"};
    // Stored names are trimmed, empty ones dropped and repeats in another case merged, so these
    // three entries come out as the single active layer "Events".
    moduleOf(H)->M->StoredActive = {" Events ", "", "events"};
    Service->RegisterGraphHandler(H);
    GraphCommands()->FocusDrawing();
    TGraphDrawingView* view = GraphCommands()->GraphDrawing();
    M = moduleOf(H)->M.get();
    EXPECT_EQ(view->LayerRows(), (QStringList{"Data", "Events"})); // "data" is "Data" again
    EXPECT_EQ(view->GetActiveLayers(), QStringList{"Events"});
    // The tidied list is also handed back to the model, not just kept in the view.
    EXPECT_EQ(M->args("SetActiveLayers").last(), "Events");
    EXPECT_EQ(view->LabelLayers->text(), "- Events");
    EXPECT_TRUE(view->EyeOpen("Events"));
    EXPECT_FALSE(view->EyeOpen("Data"));
    // The default row's eye is open only while no layer is active, as the checks after the next
    // toggles show.
    EXPECT_FALSE(view->EyeOpen(""));

    view->ToggleVisibilityClick("Data");
    // "Data" comes first although it was activated last, so the list does not follow the order of
    // activation.
    EXPECT_EQ(view->GetActiveLayers(), (QStringList{"Data", "Events"}));
    // Opening an eye also makes that layer the edit layer and highlights its row.
    EXPECT_EQ(view->GetEditLayer(), "Data");
    EXPECT_TRUE(view->RowHighlighted("Data"));
    view->ToggleVisibilityClick(""); // the default row's eye hides every layer
    EXPECT_TRUE(view->GetActiveLayers().isEmpty());
    EXPECT_EQ(view->LabelLayers->text(), "- Default Layer");
    EXPECT_TRUE(view->EyeOpen(""));

    // Clicking the highlighted row again takes the highlight and the edit layer away.
    view->LayerNameSelected("Data");
    // The highlight dates from the eye click on "Data" and outlived the closing of all layers, so
    // a single click on the row is enough to take it away.
    EXPECT_FALSE(view->RowHighlighted("Data"));
    EXPECT_EQ(view->GetEditLayer(), "");
    view->LayerNameSelected("Events");
    EXPECT_EQ(M->EditLayerName, "Events");
    EXPECT_TRUE(view->RowHighlighted("Events"));
}

TEST_F(VGView, NewLayersCountUpPastTakenNames)
{
    TGraphDrawingView* view = showView({"Base", "NewLayer2"});
    // The selected elements are the ones a new layer takes in: 1 and 3 here, while 2 stays out.
    M->Selected = {1, 3};
    view->AddLayerClick();
    // "NewLayer1" is free, yet the name chosen is "NewLayer3": the gap below the taken "NewLayer2"
    // is not filled.
    EXPECT_EQ(view->LayerRows(), (QStringList{"Base", "NewLayer2", "NewLayer3"}));
    EXPECT_TRUE(view->SpeedButtonLayers->isChecked());
    EXPECT_EQ(M->args("AddLayerName"), QStringList{"NewLayer3"});
    EXPECT_TRUE(M->Elements[1]->D.layers.contains("NewLayer3"));
    EXPECT_TRUE(M->Elements[3]->D.layers.contains("NewLayer3"));
    EXPECT_FALSE(M->Elements[2]->D.layers.contains("NewLayer3"));
    EXPECT_TRUE(view->LayerActive("NewLayer3"));
    EXPECT_EQ(view->GetNewLayer(), "NewLayer4");
    // Selecting the row selects its elements in the model.
    view->LayerNameSelected("Base");
    // Clicking "Base" first moves the highlight off the new layer. A click on a row already
    // highlighted would take the highlight away and select nothing.
    view->LayerNameSelected("NewLayer3");
    EXPECT_EQ(M->args("SelectElements").last(), "1,3");
}

TEST_F(VGView, ARenameToAKnownNameInAnyCaseIsRefused)
{
    TGraphDrawingView* view = showView({"Data", "Events"});
    // Gives the rename an element to update, so that the test covers more than the list of names.
    M->Elements[2]->D.layers = {"Data"};
    kx::DialogScript::clear();
    view->LayerNameRename("Data");
    ASSERT_TRUE(view->RenameEdit());
    EXPECT_EQ(view->RenameEdit()->text(), "Data");
    // Differs from the existing "Events" only in case, which is enough for the refusal.
    view->RenameEditEnter("EVENTS");
    EXPECT_EQ(dialogs(), QStringList{"Layer name EVENTS already exists"});
    ASSERT_TRUE(view->RenameEdit()); // stays open with the old name
    EXPECT_EQ(view->RenameEdit()->text(), "Data");
    view->RenameEditEnter("Tables");
    EXPECT_FALSE(view->RenameEdit());
    // The renamed row keeps its place in the view.
    EXPECT_EQ(view->LayerRows(), (QStringList{"Tables", "Events"}));
    EXPECT_EQ(M->Elements[2]->D.layers, QStringList{"Tables"});
    // The model's list has another order than the rows: the old name is taken out and the new one
    // stands at the end.
    EXPECT_EQ(M->LayerNameList, (QStringList{"Events", "Tables"}));
    view->LayerNameRename(""); // the default row is not renamed
    EXPECT_FALSE(view->RenameEdit());
}

TEST_F(VGView, RemovingALayerTakesItFromTheElementsAndMarksTheDesignerModified)
{
    TGraphDrawingView* view = showView({"Data", "Events"});
    // Held here by its own class so that IsModified can be read; the module gets a reference to
    // the same designer.
    IPtr<TRootDesigner> designer(new TRootDesigner(nullptr));
    moduleOf(H)->DesignerRef = IPtr<IDesigner>(designer.get());
    M->Elements[1]->D.layers = {"Data", "Events"};
    // Makes "Data" both active and the edit layer, so its removal has to clear both states.
    view->ActivateLayer("Data");
    ASSERT_EQ(view->GetEditLayer(), "Data");
    view->RemoveLayerClick("Data");
    EXPECT_EQ(view->LayerRows(), QStringList{"Events"});
    EXPECT_EQ(M->Elements[1]->D.layers, QStringList{"Events"});
    EXPECT_EQ(M->args("DeleteLayerName"), QStringList{"Data"});
    EXPECT_TRUE(designer->IsModified());
    // "Events" was never activated, so removing the only active layer leaves none.
    EXPECT_TRUE(view->GetActiveLayers().isEmpty());
    EXPECT_EQ(view->GetEditLayer(), ""); // the default row took it
    EXPECT_TRUE(view->RowHighlighted(""));
    // The removed row is scheduled, not deleted on the spot. The exact number of widgets is left
    // open.
    EXPECT_GE(view->ScheduledForFreeing(), 1);
}

TEST_F(VGView, TheLayerListIs284PixelsFor14RowsAndScrollsFrom15)
{
    QStringList layers;
    for (int i = 1; i <= 13; ++i) layers << QStringLiteral("L%1").arg(i);
    TGraphDrawingView* view = showView(layers);
    EXPECT_EQ(view->LayerListHeight(), 284); // 13 layers and the default row
    EXPECT_FALSE(view->LayerListScrolls());
    // Activating a name the list does not know adds a row for it; with the default row "L14" is
    // the fifteenth.
    view->ActivateLayer("L14");
    // The fifteenth row adds only 16 pixels (300 less 284), where the first fourteen took about 20
    // each; from here the list scrolls.
    EXPECT_EQ(view->LayerListHeight(), 300);
    EXPECT_TRUE(view->LayerListScrolls());
}

TEST_F(VGView, IdleTimeFreesRowsAndTheTitleBarFollowsTheActiveModel)
{
    TGraphDrawingView* view = showView({"Data"});
    // Clears whatever showing the view had scheduled, so that the count below belongs to
    // UpdateLayers alone.
    kx::runIdleHandlers();
    EXPECT_TRUE(view->PanelTitle->isVisibleTo(view));
    view->UpdateLayers(); // the old row goes at idle time
    // One row, "Data", was replaced; the default row is not counted among the old ones.
    EXPECT_EQ(view->ScheduledForFreeing(), 1);
    Service->UnregisterGraphHandler(H);
    kx::runIdleHandlers();
    EXPECT_EQ(view->ScheduledForFreeing(), 0);
    EXPECT_FALSE(view->PanelTitle->isVisibleTo(view));
    // Without a model the layer buttons change only the view.
    view->ActivateLayer("Loose");
    EXPECT_EQ(view->GetActiveLayers(), QStringList{"Loose"});
    EXPECT_EQ(view->LabelLayers->text(), "- Loose");
}

TEST_F(VGView, TheServicesDrawingReachesTheViewsLayers)
{
    TGraphDrawingView* view = showView({"Data"});
    // The service hands out an interface whose calls act on the same view, so changes made through
    // one are read through the other.
    const IPtr<IVGDrawing> drawing = Service->GetDrawingControl();
    drawing->ActivateLayer("Data");
    EXPECT_EQ(drawing->GetActiveLayers(), QStringList{"Data"});
    EXPECT_EQ(drawing->GetEditLayer(), "Data");
    drawing->DeactivateLayer("Data");
    EXPECT_TRUE(view->GetActiveLayers().isEmpty());
    // No "NewLayer" name is taken here, so the numbering starts at 1 although the layer "Data"
    // exists.
    EXPECT_EQ(drawing->AddNewLayer(), "NewLayer1");
    drawing->SetActiveDesigner("Form1");
    EXPECT_EQ(drawing->GetActiveDesigner(), "Form1");
    EXPECT_EQ(view->LabelGraphs->text(), "Form1");
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    EXPECT_EQ(drawing->AddImage(glyph), 0);
    // AddImage returns the index of the added image. Equal pictures are not merged, so the same
    // glyph gets a second index.
    EXPECT_EQ(drawing->AddImage(glyph), 1);
}

TEST_F(VGView, TheViewDocksInTheMainWindowAsADesktopFormThatStaysOnTop)
{
    // The main window has to exist before the view is shown, since the view's form docks in it.
    std::unique_ptr<QMainWindow> window(kx::CreateHostMainWindow());
    window->show();
    TGraphDrawingView* view = showView();
    TDockableToolbarForm* form = GraphCommands()->DrawingForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DeskSection(), "GraphDrawingModel");
    EXPECT_EQ(form->HelpContext, 16212);
    EXPECT_TRUE(form->StayOnTop());
    ASSERT_TRUE(form->DockWidget());
    // The desktop section's name is also the dock widget's object name, by which it is found here.
    EXPECT_EQ(window->findChild<QDockWidget*>("GraphDrawingModel"), form->DockWidget());
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(form->DockWidget()->windowTitle(), "A");

    // The window's caption follows the active graph.
    GraphCommands()->SetActiveGraph("Entities");
    EXPECT_EQ(form->DockWidget()->windowTitle(), "Entities");
    GraphCommands()->SetActiveGraph("");
    // An empty graph name falls back to the fixed caption instead of leaving the title blank.
    EXPECT_EQ(form->DockWidget()->windowTitle(), "Visualization Graph");

    // Floating, it stays on top.
    form->DockWidget()->setFloating(true);
    EXPECT_TRUE(form->DockWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->DockWidget()->setFloating(false);

    // The desktop keeps it in its section; closing the window hides the view.
    TMemIniFile desktop;
    kx::saveDesktop(desktop, false);
    // Saved while the window is open, so that loading this desktop after the close below has to
    // bring it back.
    EXPECT_TRUE(desktop.ReadBool("GraphDrawingModel", "Visible", false));
    form->DockWidget()->close();
    EXPECT_FALSE(Service->GetActive());
    kx::loadDesktop(desktop);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(Service->GetActive());

    // Focusing again brings the same window back.
    form->SetVisible(false);
    GraphCommands()->FocusDrawing();
    EXPECT_EQ(GraphCommands()->DrawingForm(), form);
    EXPECT_EQ(GraphCommands()->GraphDrawing(), view);
    EXPECT_TRUE(form->Visible());
    // From here on form and view point to destroyed objects and must not be used.
    VisualizationModule::finalization(); // the window goes with the commands module
    EXPECT_TRUE(kx::dockableToolbarForms().isEmpty());
    // Sets the commands module up again, so that the fixture's teardown and later tests find it.
    VisualizationModule::initialization();
}

TEST_F(VGView, ActivatingTheViewMakesAction1ItsActionWhoseCaptionItShows)
{
    TGraphDrawingView* view = showView();
    EXPECT_EQ(view->Action(), nullptr);
    QWidget* top = view->window();
    // No user activates a window in a test run, so it is done by hand; activation is what gives
    // the view its action.
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(view->isActiveWindow());
    EXPECT_EQ(view->Action(), ProductStartup()->GetUpdateAction());
    // The startup's update action and Action1 are one object, so a caption set on either shows in
    // both.
    EXPECT_EQ(view->Action(), GraphCommands()->Action1);
    EXPECT_EQ(view->windowTitle(), "A");
    GraphCommands()->Action1->SetCaption("Caption of the action");
    EXPECT_EQ(view->windowTitle(), "Caption of the action");
    EXPECT_EQ(GraphCommands()->DrawingForm()->Caption(), "Caption of the action");
    view->SetAction(nullptr);
    GraphCommands()->Action1->SetCaption("Later");
    EXPECT_EQ(view->windowTitle(), "Caption of the action") << "without the action the caption stays";
}

TEST(VGGlyphs, ImagesBecomeSixteenPixelGlyphsWithWhiteTransparent)
{
    TImageList list;
    QImage framed(16, 16, QImage::Format_RGB32); // a red square on white
    framed.fill(Qt::white);
    // The painter is a temporary: painting has ended by the end of this statement, before the
    // image is converted.
    QPainter(&framed).fillRect(4, 4, 8, 8, Qt::red);
    list.Add(QIcon(QPixmap::fromImage(framed)));
    QImage large(32, 32, QImage::Format_RGB32); // scaled down to the glyph
    large.fill(Qt::blue);
    list.Add(QIcon(QPixmap::fromImage(large)));

    const QImage red = ImageListGlyph(&list, 0);
    ASSERT_EQ(red.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(red.pixel(0, 0)), 0) << "white is transparent";
    // Pixel 8 lies inside the square, which covers 4 to 11 both ways; the corner checked above
    // lies outside it.
    EXPECT_EQ(red.pixel(8, 8), qRgb(255, 0, 0));
    const QImage blue = ImageListGlyph(&list, 1);
    ASSERT_EQ(blue.size(), QSize(16, 16));
    // The last pixel is blue too, so the scaled image fills the glyph up to its edge.
    EXPECT_EQ(blue.pixel(15, 15), qRgb(0, 0, 255));

    struct Case {
        const TImageList* list;
        int index;
    };
    // The list holds indexes 0 and 1, so 2 is the first beyond its end. Negative indexes and a
    // null list must give a blank glyph as well.
    for (const Case c : {Case{&list, 2}, Case{&list, -1}, Case{&list, -5}, Case{nullptr, 0}}) {
        const QImage blank = ImageListGlyph(c.list, c.index);
        ASSERT_EQ(blank.size(), QSize(16, 16)) << c.index;
        bool anyOpaque = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) anyOpaque |= qAlpha(blank.pixel(x, y)) != 0;
        EXPECT_FALSE(anyOpaque) << "index " << c.index << " gives a blank glyph";
    }

    // The view's own list: visible eye, remove, add, hidden eye, each drawn.
    TImageList own;
    FillGraphViewImages(&own);
    ASSERT_EQ(own.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const QImage g = ImageListGlyph(&own, i);
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) opaque += qAlpha(g.pixel(x, y)) != 0;
        // More than 0 and fewer than 256 opaque pixels: something is drawn, and some background
        // stays transparent.
        EXPECT_GT(opaque, 0) << i;
        EXPECT_LT(opaque, 16 * 16) << i;
    }
    EXPECT_NE(ImageListGlyph(&own, 0), ImageListGlyph(&own, 3)) << "the eyes differ";
}

TEST_F(VGView, ShortcutButtonsShowTheCommandModulesImages)
{
    TGraphDrawingView* view = showView();
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The index returned, 0, is the one the "Pictured" item below refers to.
    ASSERT_EQ(Service->GetDrawingControl()->AddImage(green), 0);
    view->SetShortcuts({IPtr<IVGShortcutItem>(new TShortcut("Pictured", 0)),
                        IPtr<IVGShortcutItem>(new TShortcut("Plain", -1)),
                        IPtr<IVGShortcutItem>(new TShortcut("Beyond", 7))});
    const QList<QToolButton*> buttons = view->ShortcutButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip(), "Pictured");
    EXPECT_EQ(buttons[0]->icon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_TRUE(buttons[1]->icon().isNull()) << "no image, no glyph";
    // Index 7 with one image in the list gives an icon that exists but is fully transparent,
    // unlike -1, which sets no icon.
    ASSERT_FALSE(buttons[2]->icon().isNull());
    EXPECT_EQ(qAlpha(buttons[2]->icon().pixmap(16, 16).toImage().pixel(8, 8)), 0)
        << "an image beyond the list is blank";
}

} // namespace
