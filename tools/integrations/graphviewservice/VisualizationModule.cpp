// The graph view's commands module and the start-up object (see VisualizationModule.h).
#include "graphviewservice/VisualizationModule.h"

#include "graphviewservice/VisualizationConsts.h"
#include "graphviewservice/VisualizationForm.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DesktopForms.h"
#include "hostdesign/RegistrationHandles.h"

#include <QLayout>

namespace {

// Ties the graph window to the life of the host. Initialization makes the start-up object, which
// makes the commands module once the main form exists. The module builds the window and its view
// on the first FocusDrawing and builds them again if the view has gone. The graph caption is kept
// in the module, so it can be set before a view exists and is handed over when one is made.
constexpr int kViewHelpContext = 16212;

TProductStartup* gStartup = nullptr;
kx::RegistrationList gModuleRegistrations;

} // namespace

TModelCommandsModule::TModelCommandsModule(TComponent* Owner)
    : TComponent(Owner), GraphActions(new TActionList(this)), GraphImages(new TImageList(this)),
      actViewBindGraph(new TAction(this)), Action1(new TAction(this)), GraphMenuItems(new TPopupMenu(this)),
      mnuViewBindGraph(new TMenuItem(this)), ImageList1(new TImageList(this))
{
    actViewBindGraph->SetName(QStringLiteral("actViewBindGraph"));
    actViewBindGraph->SetCategory(QStringLiteral("View"));
    actViewBindGraph->SetHelpContext(kViewHelpContext);
    actViewBindGraph->SetImageIndex(0);
    actViewBindGraph->OnExecute = [this](TComponent*) { FocusDrawing(); };
    GraphActions->AddAction(actViewBindGraph);
    Action1->SetName(QStringLiteral("Action1"));
    Action1->OnUpdate = [](TComponent*) {};
    GraphActions->AddAction(Action1);
    mnuViewBindGraph->SetName(QStringLiteral("mnuViewBindGraph"));
    mnuViewBindGraph->SetCaption(QStringLiteral("Visual Designer"));
    mnuViewBindGraph->SetHelpContext(kViewHelpContext);
    GraphMenuItems->Items()->Add(mnuViewBindGraph);
    // Replaces the menu caption set above with the default graph caption; no view exists yet, so
    // only the action and the menu item change.
    SetActiveGraph(sVisualizationGraphCaption);
    FFieldAddress = kx::addFieldAddress(QStringLiteral("GraphDrawingModel"), &FGraphDrawing);
}

TModelCommandsModule::~TModelCommandsModule()
{
    FFieldAddress.reset();
    // The window goes before the view because its widget is the view's parent; the next delete
    // then matters only for a view that outlived its window.
    delete FDrawingForm.data(); // the view with it
    delete FViewGuard.data();   // a view whose window went first
    FGraphDrawing = nullptr;
}

void TModelCommandsModule::FocusDrawing()
{
    // FGraphDrawing is a plain pointer that keeps its old value when the view is destroyed
    // elsewhere; the guard shows that, and clearing the pointer makes the block below build a new
    // view.
    if (!FViewGuard) FGraphDrawing = nullptr;
    if (!FGraphDrawing) {
        delete FDrawingForm.data(); // a window whose view went
        TDockableToolbarForm* form = new TDockableToolbarForm(nullptr, QStringLiteral("GraphDrawingModel"));
        FDrawingForm = form;
        form->HelpContext = kViewHelpContext;
        form->SetStayOnTop(true);
        FGraphDrawing = new TGraphDrawingView(form->Widget());
        FViewGuard = FGraphDrawing;
        form->Widget()->layout()->addWidget(FGraphDrawing);
        // With the form as context object, the connection ends when the form is destroyed, so the
        // lambda cannot run on a dead form.
        QObject::connect(FGraphDrawing, &QWidget::windowTitleChanged, form,
                         [form](const QString& Title) { form->SetCaption(Title); });
        FGraphDrawing->SetDesignerCaption(FGraphCaption);
        // The signal comes only when the title changes, so the current title is copied once by
        // hand.
        form->SetCaption(FGraphDrawing->windowTitle());
    }
    FocusWindow(FDrawingForm.data());
    FGraphDrawing->setFocus();
}

void TModelCommandsModule::SetActiveGraph(const QString& Text)
{
    FGraphCaption = Text.isEmpty() ? sVisualizationGraphCaption : Text;
    Action1->SetCaption(FGraphCaption);
    mnuViewBindGraph->SetCaption(FGraphCaption);
    // Tests the guard, not FGraphDrawing, which may still point at a destroyed view.
    if (FViewGuard) FGraphDrawing->SetDesignerCaption(FGraphCaption);
}

int TModelCommandsModule::AddImage(const QImage& Bitmap) { return ImageList1->AddMasked(Bitmap, qRgb(255, 255, 255)); }

TProductStartup::~TProductStartup() = default; // the commands module is owned

void TProductStartup::MainFormCreated()
{
    // Both the event handler and initialization can call this, so a second call must keep the
    // existing module.
    if (!FCommands) FCommands = new TModelCommandsModule(this);
}

TProductStartup* ProductStartup() { return gStartup; }

TModelCommandsModule* GraphCommands() { return gStartup ? gStartup->Commands() : nullptr; }

namespace VisualizationModule {

void initialization()
{
    gStartup = new TProductStartup;
    gModuleRegistrations << kx::addHandler(MainFormCreated(), [] {
        if (gStartup) gStartup->MainFormCreated();
    });
    // Covers a package loaded after the main form was made, when waiting for the event alone could
    // leave the module unmade.
    if (kx::mainFormWasCreated()) gStartup->MainFormCreated();
}

void finalization()
{
    gModuleRegistrations.reset();
    // The exchange clears gStartup before the destructor runs, so GraphCommands answers null
    // during the teardown.
    delete std::exchange(gStartup, nullptr);
}

} // namespace VisualizationModule
