// The modeling engine's windows in the IDE: the Model View, the Class
// Explorer and the four dockable engine views (metrics, audits,
// refactorings, usages).  Each is a dockable tool window of the host's
// desktop that hosts the engine's window in a TDotNetWinControl; one of
// each at most, made on first use, freed at the unregistration.  Without
// the engine every routine here shows an empty window or does nothing.
#pragma once

#include "modelbridge/Export.h"

#include "hostdotnet/ManagedAddIns.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class TDockableToolbarForm;
class QLabel;
class QToolButton;
class QAction;
class QMenu;
class TImageList;

// ---- Model View --------------------------------------------------------------------------------

class MODELBRIDGE_EXPORT TModelView : public TDotNetForm {
public:
    explicit TModelView(QWidget* Parent = nullptr);
    ~TModelView() override;
    // The hosting control takes the engine's model view window (once).
    void TakeEngineWindow();
    // The view came to the front, or another window did.
    void Activated();
    void Deactivated();
    bool IsActive() const { return FActive; }
    // The host's edit actions 0 and 1 (undo, redo) go to the engine's edit
    // target with the argument 1; others answer false.
    bool EditAction(int Action);
    unsigned GetEditState();
    // The popup menu's hand-over: the widget under the cursor gets a
    // context-menu event at the global position when it is the hosting
    // control's window or inside it.  Not re-entered while one runs.
    void ContextMenuHandOver(QWidget* Under, const QPoint& GlobalPos);
    void Popup(); // under the mouse cursor
    // The local menu key (Alt+F10): the hand-over to the widget of the view
    // that has the focus, at its centre.
    void LocalMenu();
    bool InPopup() const { return FInPopup; }
    QLabel* LoadingLabel = nullptr;
    // The view's popup menu: a single hidden item "Local Menu" whose
    // shortcut Alt+F10 (within the view) runs LocalMenu.
    QMenu* PopupMenu = nullptr;
    QAction* LocalMenuItem = nullptr;

private:
    bool FInPopup = false;
    bool FActive = false;
};

MODELBRIDGE_EXPORT void ShowModelView();
// The Model View while it exists (null before its first use).
MODELBRIDGE_EXPORT TModelView* ModelView();
MODELBRIDGE_EXPORT TDockableToolbarForm* ModelViewForm();
// The view exists and is active.
MODELBRIDGE_EXPORT bool ModelViewActive();
MODELBRIDGE_EXPORT bool ModelViewShowing();
MODELBRIDGE_EXPORT void RegisterModelView();
MODELBRIDGE_EXPORT void UnregisterModelView();

// ---- Class Explorer ----------------------------------------------------------------------------

class MODELBRIDGE_EXPORT TClassBrowser : public TDotNetForm {
public:
    explicit TClassBrowser(QWidget* Parent = nullptr);
    ~TClassBrowser() override;
    // Refills the project button (and re-selects the view type).
    void FillProjects();
    void Shown();
    void Hidden();
    QWidget* ToolBar = nullptr;
    QToolButton* ViewTypeButton = nullptr;
    QToolButton* ProjectButton = nullptr;
    int SelectedProject() const { return FSelectedProject; }

private:
    void fillImages();
    void fillViewTypes();
    void selectViewType(int Index);
    void selectProject(int Index);
    TImageList* FToolbarImages;
    TImageList* FDropDownImages;
    int FSelectedProject = 0;
};

MODELBRIDGE_EXPORT void ShowClassBrowser();
MODELBRIDGE_EXPORT void UpdateClassBrowser();
MODELBRIDGE_EXPORT TClassBrowser* ClassBrowser();
// The explorer exists, the engine offers its class browser service and the
// explorer is showing.
MODELBRIDGE_EXPORT bool IsClassBrowserVisibleG();
MODELBRIDGE_EXPORT void RegisterTessalyClassBrowser();
MODELBRIDGE_EXPORT void UnregisterTessalyClassBrowser();

// ---- the dockable engine views -----------------------------------------------------------------

// The view of that id hosts the window, takes the caption, is shown and
// gets the focus.  An id that names no view does nothing.
MODELBRIDGE_EXPORT void ShowTessalyDockable(QWidget* Window, const QString& Caption, const QString& ViewId);
MODELBRIDGE_EXPORT void ActivateTessalyDockable(const QString& ViewId);
MODELBRIDGE_EXPORT void CloseTessalyDockable(const QString& ViewId);
// The form of the view of that id while it exists; null for an unknown id.
MODELBRIDGE_EXPORT TDockableToolbarForm* TessalyDockableForm(const QString& ViewId);
MODELBRIDGE_EXPORT void RegisterTessalyDesktopViews();
MODELBRIDGE_EXPORT void UnregisterTessalyDesktopViews();

inline const QString sMetricsViewId = QStringLiteral("4479e8e5-b9ac-473f-919d-0a02ce2aa0b5");
inline const QString sQAViewId = QStringLiteral("0f59a805-9bfe-4875-9e95-94b4b588b427");
inline const QString sRefactoringsViewId = QStringLiteral("b84899e8-c3da-4c19-8e40-6746a2c56fa4");
inline const QString sUsagesViewId = QStringLiteral("7650209c-a6fc-4c29-8725-e08c1101b589");
