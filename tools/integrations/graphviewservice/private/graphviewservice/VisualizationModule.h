// The graph view's commands module and the package's start-up object
// (unit VisualizationModule).
//
// The start-up object is made at the unit's initialization; when the
// host's main form exists it makes the commands module, which keeps the
// graph caption, the actions that open the view, the image list the graph
// handlers fill (IVGDrawing::AddImage) and the view itself, made on demand
// (FocusDrawing) and registered with the desktop under "GraphDrawingModel".
// The view is the client of a dockable tool window of that desktop section
// (hostdesign/DesktopForms.h), docked in the host's main window, with the
// stay-on-top style while it floats; the window's caption follows the
// view's.  Nothing here puts the actions into the IDE's menus.
#pragma once

#include "graphviewservice/Export.h"

#include "hostcore/Registrations.h"
#include "hostdesign/DesktopForms.h"
#include "loom/Actions.h"
#include "loom/Component.h"
#include "loom/Menus.h"

#include <QImage>
#include <QPointer>

class TGraphDrawingView;

class GRAPHVIEWSERVICE_EXPORT TModelCommandsModule : public TComponent {
public:
    explicit TModelCommandsModule(TComponent* Owner = nullptr);
    ~TModelCommandsModule() override;

    // Makes the view when there is none (docked in the host's main window
    // when there is one), brings its window to the front (FocusWindow) and
    // gives the view the focus.
    void FocusDrawing();
    QString GetActiveGraph() const { return FGraphCaption; }
    // The caption, or "Visualization Graph" for an empty text, on the
    // actions, the menu item and the view.
    void SetActiveGraph(const QString& Text);
    int AddImage(const QImage& Bitmap);
    // The view; null until made.
    TGraphDrawingView* GraphDrawing() const { return FGraphDrawing; }
    // The tool window that shows the view; null until made.
    TDockableToolbarForm* DrawingForm() const { return FDrawingForm.data(); }

    TActionList* GraphActions;
    TImageList* GraphImages;
    TAction* actViewBindGraph;
    TAction* Action1;
    TPopupMenu* GraphMenuItems;
    TMenuItem* mnuViewBindGraph;
    TImageList* ImageList1;

private:
    QString FGraphCaption;
    TGraphDrawingView* FGraphDrawing = nullptr; // registered with the desktop
    QPointer<TDockableToolbarForm> FDrawingForm;
    QPointer<TGraphDrawingView> FViewGuard;
    kx::RegistrationHandle FFieldAddress;
};

class GRAPHVIEWSERVICE_EXPORT TProductStartup : public TComponent {
public:
    explicit TProductStartup(TComponent* Owner = nullptr) : TComponent(Owner) {}
    ~TProductStartup() override;
    // Makes the commands module (once).
    void MainFormCreated();
    TModelCommandsModule* Commands() const { return FCommands; }
    TAction* GetUpdateAction() const { return FCommands ? FCommands->Action1 : nullptr; }

private:
    TModelCommandsModule* FCommands = nullptr; // owned
};

// The start-up object; null outside the unit's life.
GRAPHVIEWSERVICE_EXPORT TProductStartup* ProductStartup();
// The commands module when both it and the start-up object exist.
GRAPHVIEWSERVICE_EXPORT TModelCommandsModule* GraphCommands();

namespace VisualizationModule {
GRAPHVIEWSERVICE_EXPORT void initialization();
GRAPHVIEWSERVICE_EXPORT void finalization();
} // namespace VisualizationModule
