// The host's dockable tool windows that are not bound to an edit window
// (the host's TDockableToolbarForm): each is a dock widget of the host's
// main window (kx::CreateHostMainWindow) named by its desktop section, and
// keeps its state in that section of a desktop file.
//
//     auto* form = new TMyView(Application());            // a TDockableToolbarForm
//     kx::saveDesktop(desktop, false);                    // every form's section
//     kx::loadDesktop(desktop);                           // restored
//
// Everything runs on the main thread.
#pragma once

#include "loom/Actions.h"
#include "loom/Component.h"
#include "rtl/Export.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QString>

class QMainWindow;
class QWidget;
class TMemIniFile;

class HOSTDESIGN_EXPORT TDockableToolbarForm : public TComponent {
public:
    TDockableToolbarForm(TComponent* Owner, const QString& DeskSection);
    ~TDockableToolbarForm() override;
    // The form's client area.
    QWidget* Widget() const { return FWidget.data(); }
    QString DeskSection() const { return FDeskSection; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    int HelpContext = 0;
    bool Visible() const;
    void SetVisible(bool Visible);
    // Shows the form, raises it and gives it the focus.
    void BringToFront();
    // The line height the form's trees and lists use (pixels).
    int LineHeight() const;
    // The dock widget that shows the form in the main window; null while
    // no main window exists.
    QDockWidget* DockWidget() const { return FDock.data(); }
    // Puts the form into a main window as a dock widget (the host does
    // this for every form when it makes its main window, and for a form
    // made later).
    void DockIntoMainWindow(QMainWindow* Window);
    // Takes the client area out of the main window's dock widget, hidden:
    // a form that docks elsewhere (a view frame's dock panel) or floats.
    void UndockFromMainWindow();
    // The stay-on-top style: while the form floats (or, without a main
    // window, is a window of its own) it stays above the other windows.
    bool StayOnTop() const { return FStayOnTop; }
    void SetStayOnTop(bool On);
    // Whether the form may dock into the main window; one that may not
    // floats.
    bool Dockable() const { return FDockable; }
    void SetDockable(bool On);
    // The host's window commands that forms put on their popup menus:
    // "Stay on &Top" and "&Dockable" toggle the styles above and are
    // checked while they are on.
    TAction* StayOnTopCmd() const { return FStayOnTopCmd; }
    TAction* DockableCmd() const { return FDockableCmd; }
    // The window state in the form's section of a desktop file: "Visible",
    // "Width" and "Height"; forms add their own keys.
    virtual void SaveWindowState(TMemIniFile& Desktop, bool IsProject);
    virtual void LoadWindowState(TMemIniFile& Desktop);

private:
    void applyStayOnTop();
    void applyDockable();

    QString FDeskSection;
    QString FCaption;
    QPointer<QWidget> FWidget;
    QPointer<QDockWidget> FDock;
    bool FStayOnTop = false;
    bool FDockable = true;
    TAction* FStayOnTopCmd = nullptr;
    TAction* FDockableCmd = nullptr;
};

// Brings a tool window to the front (the host's FocusWindow).
HOSTDESIGN_EXPORT void FocusWindow(TDockableToolbarForm* Form);
// Shows a tool window where the desktop keeps it, raised, without taking
// the focus (the host's ShowDockableForm).
HOSTDESIGN_EXPORT void ShowDockableForm(TDockableToolbarForm* Form);

namespace kx {
// The tool windows that exist, in the order made.
HOSTDESIGN_EXPORT QList<TDockableToolbarForm*> dockableToolbarForms();
// The main window the forms dock into (the last one CreateHostMainWindow
// made while it lives); null without one.
HOSTDESIGN_EXPORT QMainWindow* hostMainWindow();
HOSTDESIGN_EXPORT void setHostMainWindow(QMainWindow* Window);
// Every tool window's state into, or from, its section of a desktop file.
HOSTDESIGN_EXPORT void saveDesktop(TMemIniFile& Desktop, bool IsProject);
HOSTDESIGN_EXPORT void loadDesktop(TMemIniFile& Desktop);
} // namespace kx
