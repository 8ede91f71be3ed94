// The host's editor windows and what packages hang on them: each window
// has its editor control (component "Editor"), its current edit view,
// dockable forms at its side found by name, and the window commands
// "DockableCmd", "ViewEditorCmd" and "StayOnTopCmd".  The editor services
// tell notifiers about windows, views and dock forms; the Structure view
// shows one structure context; the editor's action list carries the edit
// window in front as its tag.  Everything runs on the main thread.
//
//     TEditWindow* w = kx::newEditWindow();          // WindowNotification(w, 0)
//     w->SetCurrentView(buffer->View(0));             // EditorViewActivated
//     bool handled = kx::sendWindowCommand(w, 59, 0); // WindowCommand
//     kx::closeEditWindow(w);                         // WindowNotification(w, 1)
#pragma once

#include "hostcore/HostEvents.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/GraphModel.h"
#include "loom/Actions.h"
#include "loom/Component.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>

#include <functional>
#include <memory>

class QWidget;
class TEditWindow;
class TImageList;

// What a designer's own edit control (the tag editor's) answers: it is not
// a code editor.
struct IDesignerEditControl : IInterface {
    KX_INTERFACE(IDesignerEditControl, IInterface, "{A84F2C61-7D39-4E0B-95C3-1E6B0D8F2A47}");
    virtual bool GetIsCodeEditor() = 0;
};

// An editor control: an edit window's, or one a widget shows.  Every
// control is in the host's list of edit controls while it lives.
class HOSTDESIGN_EXPORT TCustomEditControl : public TComponent {
public:
    explicit TCustomEditControl(TComponent* Owner);
    ~TCustomEditControl() override;
    // The view the control shows: its edit window's current view; null
    // when it shows none.
    virtual IPtr<IOTAEditView> EditView();
    // A designer's own control answers the designer interface.
    virtual IPtr<IDesignerEditControl> DesignerEditControl() { return {}; }
    // The widget showing the control (null: not shown).
    QPointer<QWidget> Widget;
    bool Enabled = true;
    // Whether text may be put into the control: it is enabled and shows a
    // view whose buffer is not read-only.
    bool CanInsert();
    // Inserts the lines at the view's caret as one edit, joined by the
    // buffer's line break; the caret goes after them.  Nothing without a
    // view or when the control cannot take text.
    void InsertTemplate(const QStringList& Lines);
    // Gives the control the focus (its widget's too) and sends
    // EvEditorControlSetFocus.
    void SetFocus();
    bool Focused() const;
    // The control lost the focus: no control has it, and
    // EvEditorControlKillFocus is sent (nothing when it had not).
    void KillFocus();
    // Its widget got the keyboard focus (a person clicked or tabbed into
    // it): the control is the focused one, and EvEditorControlSetFocus is
    // sent when it was not.
    void FocusEntered();
    // The line and column (1-based) under a screen point, within the view's
    // lines; the caret's position when the control has no widget.
    TOTAEditPos PosAtScreenPoint(const QPoint& Screen);
    // Set while a palette item is dragged over the control.
    bool PaletteDragTarget = false;
    // Queues an editor command for the control (the host's PostWindowMsg).
    void PostWindowMsg(int Command) { PostedCommands.append(Command); }
    QList<int> PostedCommands;
    // Runs a named editor command (sInspectAtCursor, ...) on the control:
    // kept in ExecutedCommands and told to CommandExecuted.
    void DoCommandExecute(const QString& Command);
    QStringList ExecutedCommands;
    TMulticastEvent<QString> CommandExecuted;
    // Sent when the caret moves to another line (the line, 1-based).
    TMulticastEvent<int> ViewLineChanged;
};

// A form docked at an edit window's side (or floating when undocked).
class HOSTDESIGN_EXPORT TDockableForm : public TComponent {
public:
    TDockableForm(TEditWindow* Window, const QString& Name);
    ~TDockableForm() override;
    TEditWindow* EditWindow() const { return FWindow; }
    // The form's client area; a frame put on it fills it.
    QWidget* Widget() const { return FWidget.get(); }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Caption);
    bool Visible() const { return FVisible; }
    // Tells the window's notifiers and the form's visibility callback.
    void SetVisible(bool Visible);
    bool Docked = true;
    // Closing hides the form.
    void Close() { SetVisible(false); }
    // Shows the form, raises it and gives it the focus.
    void BringToFront();
    bool Focused() const { return FFocused; }
    // Run when the form's visibility changes (after the notifiers).
    std::function<void()> OnVisibleChanged;

private:
    TEditWindow* FWindow;
    std::unique_ptr<QWidget> FWidget;
    QString FCaption;
    bool FVisible = false;
    bool FFocused = false;
};

// A handler of an edit window's editor events that a package adds for an
// edit control of its own; the base hides its control's widget when the
// host asks the editors of the window to hide.
class HOSTDESIGN_EXPORT TEditEventHandler : public TComponent {
public:
    explicit TEditEventHandler(TEditWindow* Window);
    // Leaves its window's handlers.
    ~TEditEventHandler() override;
    TEditWindow* EditWindow() const { return FWindow; }
    TCustomEditControl* EditControl = nullptr;
    virtual void HideEditor();

private:
    QPointer<TEditWindow> FWindow;
};

// The native interface of an edit window.
struct INTAEditWindow : IInterface {
    KX_INTERFACE(INTAEditWindow, IInterface, "{8CC6430B-E721-4A6B-B4A2-21BE2FC5B3E8}");
    virtual TEditWindow* GetForm() = 0;
    virtual bool GetIsViewLineHookActive() = 0;
};

class HOSTDESIGN_EXPORT TEditWindow : public TComponent {
public:
    explicit TEditWindow(TComponent* Owner = nullptr);
    ~TEditWindow() override;
    TCustomEditControl* Editor() const { return FEditor; }
    // The window's view (null when it shows none); setting it tells the
    // notifiers (EditorViewActivated).
    IPtr<TEditView> CurrentView() const { return FView; }
    void SetCurrentView(const IPtr<TEditView>& View);
    // The view's source changed (EditorViewModified).
    void ViewModified();
    // The dock form of that name (case-insensitive); null when none.
    TDockableForm* FindDockForm(const QString& Name) const;
    TDockableForm* AddDockForm(const QString& Name);
    // The host's update of a dock form for a frame: its caption.
    void UpdateDockForm(const QString& Name, QWidget* Frame, const QString& Caption);
    // The window's commands, by name.
    TActionList* WindowActions() const { return FActions; }
    IPtr<INTAEditWindow> NTAEditWindow();
    bool ViewLineHookActive = true;
    // The custom editor event handlers of packages, in the order added
    // (a handler is added once).
    void AddCustomEditEventHandler(TEditEventHandler* Handler);
    void RemoveCustomEditEventHandler(TEditEventHandler* Handler);
    QList<TEditEventHandler*> CustomEditEventHandlers() const;
    // The host asks the window's editors to hide: each custom handler's
    // HideEditor.
    void HideEditors();

private:
    TCustomEditControl* FEditor;
    TActionList* FActions;
    IPtr<TEditView> FView;
    QList<TDockableForm*> FDockForms;
    IPtr<INTAEditWindow> FNTA;
};

// The editor services' notifier of windows, views and dock forms.
struct INTAEditServicesNotifier : IOTANotifier {
    KX_INTERFACE(INTAEditServicesNotifier, IOTANotifier, "{F954AA40-23E7-412C-BD59-CC3428DE2939}");
    virtual void WindowShow(const IPtr<INTAEditWindow>& Window, bool Show, bool LoadedFromDesktop) = 0;
    // Operation 0: the window was inserted; 1: it is being removed.
    virtual void WindowNotification(const IPtr<INTAEditWindow>& Window, int Operation) = 0;
    virtual void WindowActivated(const IPtr<INTAEditWindow>& Window) = 0;
    virtual void WindowCommand(const IPtr<INTAEditWindow>& Window, int Command, int Param, bool& Handled) = 0;
    virtual void EditorViewActivated(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>& View) = 0;
    virtual void EditorViewModified(const IPtr<INTAEditWindow>& Window, const IPtr<IOTAEditView>& View) = 0;
    virtual void DockFormVisibleChanged(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) = 0;
    virtual void DockFormUpdated(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) = 0;
    virtual void DockFormRefresh(const IPtr<INTAEditWindow>& Window, TDockableForm* Form) = 0;
};

HOSTDESIGN_EXPORT int AddEditServicesNotifier(const IPtr<INTAEditServicesNotifier>& Notifier);
HOSTDESIGN_EXPORT void RemoveEditServicesNotifier(int Index);
namespace kx {
// AddEditServicesNotifier, held by a handle (indices are never reused);
// empty for a null notifier.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle
addEditServicesNotifier(const IPtr<INTAEditServicesNotifier>& Notifier);
} // namespace kx

// The edit windows, oldest first.
HOSTDESIGN_EXPORT QList<TEditWindow*> EditWindowList();
namespace kx {
// The edit controls, oldest first, and the one that has the focus (null
// when none has).
HOSTDESIGN_EXPORT QList<TCustomEditControl*> EditControlList();
HOSTDESIGN_EXPORT TCustomEditControl* FocusedEditControl();
// The edit control an edit window's status bar ("Status") serves: the one
// it was lent to, else its window's editor control (null for a status bar
// of no window).  Lending it to null gives it back to the window's editor.
HOSTDESIGN_EXPORT TCustomEditControl* statusBarControl(TComponent* Status);
HOSTDESIGN_EXPORT void setStatusBarControl(TComponent* Status, TCustomEditControl* Control);
} // namespace kx
// True while the host opens or closes several edit windows at once.
HOSTDESIGN_EXPORT bool IsInBatchOpenClose();
// The top edit view: the current view of the first edit window showing one.
HOSTDESIGN_EXPORT IPtr<TEditView> TopEditView();
// Brings a dock form's window to the front (the host's FocusWindow).
HOSTDESIGN_EXPORT void FocusWindow(TDockableForm* Form);

// The editor's switch-views event: an edit window switched between the
// code and a designer view (its argument is the window).  Handlers that
// raise are reported and the others still run.
//
//     gRegistrations << kx::addHandler(efEditorSwitchViewsEvent(), [](TEditWindow* w) { SwitchViews(w); });
HOSTDESIGN_EXPORT kx::TGuardedEvent<TEditWindow*>& efEditorSwitchViewsEvent();
// The host's switch of the window's views: sends the event.
HOSTDESIGN_EXPORT void SwitchEditorViews(TEditWindow* Window);

// The editor control gained or lost the focus (EvEditorControlSetFocus,
// EvEditorControlKillFocus), and an edit window changed the view it shows
// (evEditorViewsChangedEvent; the argument is the view's index in the
// window's views).  The host sends them; handlers that raise are reported.
HOSTDESIGN_EXPORT kx::TGuardedEvent<>& EvEditorControlSetFocus();
HOSTDESIGN_EXPORT kx::TGuardedEvent<>& EvEditorControlKillFocus();
HOSTDESIGN_EXPORT kx::TGuardedEvent<int>& evEditorViewsChangedEvent();
// The structure type of the first edit window for a view index: the
// Structure view's type ("SourceCode.StructureType" while source code is
// shown); empty without an edit window.
HOSTDESIGN_EXPORT QString EditWindowStructureType(int ViewIndex);

// ---- docking ---------------------------------------------------------------------------
// The host's docking of dockable windows.  A window docks into a dock form
// (it then fills the form's client area) or onto a window that is docked
// already: both then share a tabbed dock host, one page each, in the place
// of the window docked onto; a window docked onto a page of a tabbed host
// becomes one more page of that host.  A window that is not docked floats,
// a top-level window of its own.
class HOSTDESIGN_EXPORT TTabDockHost : public QTabWidget {
public:
    explicit TTabDockHost(QWidget* Parent = nullptr);
};

// Docks the window into the dock form and shows the form.
HOSTDESIGN_EXPORT void DockInto(QWidget* Window, TDockableForm* Form);
// Docks the window onto Target (into Target's tabbed host, or a new one in
// Target's place) and makes it the host's current page.  False, and nothing
// changes, when Target is not docked or is the window itself.
HOSTDESIGN_EXPORT bool DockOnto(QWidget* Window, QWidget* Target);
// Takes a docked window out of its place: it floats again, hidden, with
// the window flags it had (besides being a window).  A tabbed host left
// without pages goes.  Nothing for a window that is not docked.
HOSTDESIGN_EXPORT void Undock(QWidget* Window);
HOSTDESIGN_EXPORT bool IsDocked(const QWidget* Window);
// The tabbed host the window is a page of; null when none.
HOSTDESIGN_EXPORT TTabDockHost* TabDockHostOf(const QWidget* Window);

// The editor command that inspects the expression at the caret.
HOSTDESIGN_EXPORT extern const QString sInspectAtCursor;

// The editor's action list: the host sets its tag to the edit window in front.
class HOSTDESIGN_EXPORT TEditorActionList : public TActionList {
public:
    using TActionList::TActionList;
    QPointer<TEditWindow> TagWindow;
    // The editor control of the window in front (null without one).
    TCustomEditControl* TagEditor() const;
    // Appends the images to the editor actions' images; answers the offset
    // of the first.
    int AddImages(const TImageList* Images);
    TImageList* Images();
    // Moves the action into the list at Index (the actions from there on
    // move one down); an index out of range appends it.
    void InsertAction(TAction* Action, int Index);

private:
    TImageList* FImages = nullptr; // owned by the list
};
HOSTDESIGN_EXPORT TEditorActionList* EditorActionLists();

// ---- the Structure view ---------------------------------------------------------------

struct IOTAStructureNotifier : IOTANotifier {
    KX_INTERFACE(IOTAStructureNotifier, IOTANotifier, "{F158EF17-342C-46AA-BA06-5DCD544354BF}");
    virtual void StructureChanged(const IPtr<IOTAStructureContext>& Context, bool Flag) = 0;
    virtual void NodeEdited(const IPtr<IInterface>& Node) = 0;
    virtual void NodeFocused(const IPtr<IInterface>& Node) = 0;
    virtual void NodeSelected(const IPtr<IInterface>& Node) = 0;
    virtual void DefaultNodeAction(const IPtr<IInterface>& Node) = 0;
    virtual void VisibleChanged(bool Visible) = 0;
};

struct IOTAStructureView : IInterface {
    KX_INTERFACE(IOTAStructureView, IInterface, "{A37053F0-8E22-47A2-8E99-1CFFFC392BEF}");
    virtual int AddNotifier(const IPtr<IOTAStructureNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    virtual IPtr<IOTAStructureContext> GetStructureContext() = 0;
    // "SourceCode.StructureType" when source code is shown; empty otherwise.
    virtual QString GetStructureType() = 0;
    virtual void SetStructureContext(const IPtr<IOTAStructureContext>& Context) = 0;
    // Tells the notifiers (with the flag) that the shown structure changed.
    virtual void StructureChanged(bool Flag) = 0;
    // Appends the images; answers the index of the first.
    virtual int AddImages(TImageList* Images) = 0;
    virtual bool IsVisible() = 0;
    // An update bracket: the view reads the context again when the
    // outermost bracket closes.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The view's node selection: cleared, counted, its first node, one node
    // added (null: nothing).  Only the person's choice tells the context.
    virtual void ClearSelection() = 0;
    virtual int GetSelectedCount() = 0;
    virtual IPtr<IOTAStructureNode> GetFirstSelected() = 0;
    virtual void SelectNode(const IPtr<IOTAStructureNode>& Node) = 0;
    // Appends one picture to the view's images; answers its index.
    virtual int AddBitmap(const QImage& Bitmap) = 0;
};

// The view's later interface: whether it is busy (rebuilding its tree, so
// its selection is not the person's), and its selection node by node.
struct IOTAStructureView110 : IInterface {
    KX_INTERFACE(IOTAStructureView110, IInterface, "{72C311FE-4C8A-44AD-9F1F-9A846FE617F2}");
    virtual bool GetBusy() = 0;
    virtual int GetSelectedCount() = 0;
    virtual IPtr<IOTAStructureNode> GetFirstSelected() = 0;
    // The node after Node in the selection; null after the last.
    virtual IPtr<IOTAStructureNode> GetNextSelected(const IPtr<IOTAStructureNode>& Node) = 0;
};

// The Structure view; null while a test has hidden it.
HOSTDESIGN_EXPORT IPtr<IOTAStructureView> StructureView();
// The image offset of structure nodes the host keeps (-1 until set).
HOSTDESIGN_EXPORT int& StructureNodeImageOffset();

namespace kx {
// A new edit window (WindowNotification 0); closing tells the notifiers
// (WindowNotification 1) and frees it.
HOSTDESIGN_EXPORT TEditWindow* newEditWindow();
HOSTDESIGN_EXPORT void closeEditWindow(TEditWindow* Window);
HOSTDESIGN_EXPORT void closeAllEditWindows();
// A window command through the notifiers; whether one handled it.
HOSTDESIGN_EXPORT bool sendWindowCommand(TEditWindow* Window, int Command, int Param);
HOSTDESIGN_EXPORT void setBatchOpenClose(bool Value);
// The host updated a dock form (the notifiers' DockFormUpdated).
HOSTDESIGN_EXPORT void notifyDockFormUpdated(TEditWindow* Window, TDockableForm* Form);
HOSTDESIGN_EXPORT int editServicesNotifierCount();
// The Structure view's state: hidden (StructureView() answers null),
// visible, and the structure type it reports.
HOSTDESIGN_EXPORT void setStructureViewAvailable(bool Available);
HOSTDESIGN_EXPORT void setStructureViewVisible(bool Visible);
HOSTDESIGN_EXPORT void setStructureType(const QString& Type);
// How many StructureChanged calls the view was told of.
HOSTDESIGN_EXPORT int structureChangedCount();
// A person selects nodes in the view (empty: none): the view's selection
// becomes them and the context hears NodeSelected with the first (null
// for none).
HOSTDESIGN_EXPORT void userSelectStructureNodes(const QList<IPtr<IOTAStructureNode>>& Nodes);
HOSTDESIGN_EXPORT void setStructureViewBusy(bool Busy);
// How many pictures AddBitmap took; the view's open update brackets.
HOSTDESIGN_EXPORT int structureBitmapCount();
HOSTDESIGN_EXPORT int structureUpdateDepth();
HOSTDESIGN_EXPORT int structureNotifierCount();
// Everything back to a fresh host (tests).
HOSTDESIGN_EXPORT void resetEditWindows();
} // namespace kx
