// Editor sub-views: views of a module that the code editor shows beside
// its code view, one view tab each.  A package registers a sub-view by
// index (RegisterEditorSubView); the host asks each registered sub-view
// whether it handles a module (its context: the module's interface) and
// makes the sub-view's frame, a TViewFrame, once per edit window.  The
// host's base TCustomEditorFrameView turns the sub-view calls into the
// frame's events (display, hide, view closed, edit actions and states,
// search, align and size codes, designer commands).
//
//     int index = RegisterEditorSubView(IPtr<INTACustomEditorSubView>(new TMyView));
//     kx::TEditorViewTabs tabs(buffer);     // "Code" and a tab per sub-view
//     tabs.ShowView(1);                     // the sub-view's Display
//     UnregisterEditorSubView(index);
#pragma once

#include "hostdesign/EditHandler.h"
#include "hostdesign/EditWindows.h"
#include "loom/Controls.h"
#include "loom/StatusBar.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>

class TDocumentModule;
class TViewFrame;

// The host's edit actions and edit states (TEditAction and TEditStateBit,
// hostdesign/EditHandler.h): an action is its ordinal, the states a set of
// its bits.
using TEditStates = unsigned;
// The search states.
enum TSearchState { ssCanFind = 1, ssCanReplace = 2, ssCanSearchAgain = 4, ssCanIncremental = 8 };
using TSearchStates = unsigned;
// The states a designer command reports (align and size codes).
enum TAffectState : int { asEnabled = 1, asChecked = 2 };

struct INTACustomEditorSubView : IInterface {
    KX_INTERFACE(INTACustomEditorSubView, IInterface, "{B4AB2B27-5BA7-4C31-9E8A-6D1E40A7C2E5}");
    virtual bool GetCanCloneView() = 0;
    // The tab's caption.
    virtual QString GetCaption() = 0;
    // Tabs are ordered by priority, highest first; the code view stands at 0.
    virtual int GetPriority() = 0;
    virtual QString GetViewIdentifier() = 0;
    virtual bool Handles(const IPtr<IInterface>& Context) = 0;
    // Makes the frame, owned by the edit window.
    virtual TViewFrame* CreateFrame(TEditWindow* Window) = 0;
    virtual void Display(const IPtr<IInterface>& Context, TViewFrame* ViewObject) = 0;
    virtual bool EditAction(const IPtr<IInterface>& Context, int Action, TViewFrame* ViewObject) = 0;
    virtual TEditStates GetEditState(const IPtr<IInterface>& Context, TViewFrame* ViewObject) = 0;
    virtual void Hide(const IPtr<IInterface>& Context, TViewFrame* ViewObject) = 0;
    virtual void ViewClosed(const IPtr<IInterface>& Context, TViewFrame* ViewObject) = 0;
};

// A sub-view's frame in an edit window: its events are set by the frame's
// form; each does nothing (or answers false, 0) while unset.
class HOSTDESIGN_EXPORT TViewFrame : public TWinControl {
public:
    explicit TViewFrame(TComponent* Owner);
    ~TViewFrame() override;
    // The edit window among the owners; null when none.
    TEditWindow* EditWindow() const;
    bool Displayed() const { return FDisplayed; }

    std::function<void()> OnInitialDisplay;
    std::function<void(const IPtr<IInterface>& Context, TViewFrame* ViewObject)> OnDisplay;
    std::function<void(const IPtr<IInterface>& Context, TViewFrame* ViewObject)> OnHide;
    std::function<void(const IPtr<IInterface>& Context, TViewFrame* ViewObject)> OnViewClosed;
    std::function<bool(const IPtr<IInterface>& Context, int Action)> OnEditAction;
    std::function<void(const IPtr<IInterface>& Context, TEditStates& States)> OnEditValidCommands;
    std::function<void(TSearchStates& States)> OnSearchValidCommands;
    std::function<void()> OnSearchFind;
    std::function<void()> OnSearchReplace;
    std::function<void()> OnSearchAgain;
    std::function<void()> OnSearchIncremental;
    std::function<bool(const QString& Command)> OnCommandEnabled;
    std::function<bool(const QString& Command)> OnCommandChecked;
    std::function<bool(const QString& Command)> OnCommandVisible;
    std::function<void(const QString& Command)> OnDesignerCommand;
    std::function<void(int Affect)> OnAlign;
    std::function<int(int Affect)> OnAlignAffectState;
    std::function<void(int Affect)> OnSize;
    std::function<int(int Affect)> OnSizeAffectState;
    std::function<bool()> OnGetActive;
    std::function<QString()> OnDesignerType;

    // What the host calls (each raises its event).
    void Display(const IPtr<IInterface>& Context);
    void Hide(const IPtr<IInterface>& Context);
    void ViewClosed(const IPtr<IInterface>& Context);
    bool EditAction(const IPtr<IInterface>& Context, int Action);
    TEditStates EditState(const IPtr<IInterface>& Context);
    TSearchStates SearchState();
    void SearchFind();
    void SearchReplace();
    void SearchAgain();
    void SearchIncremental();
    bool CommandEnabled(const QString& Command);
    bool CommandChecked(const QString& Command);
    bool CommandVisible(const QString& Command);
    void DesignerCommand(const QString& Command);
    void Align(int Affect);
    int AlignAffectState(int Affect);
    void Size(int Affect);
    int SizeAffectState(int Affect);
    bool Active();
    QString DesignerType();

private:
    bool FDisplayed = false;
    bool FInitialDisplayDone = false;
};

// The host's base of sub-views that show a frame: the sub-view calls raise
// the frame's events.
class HOSTDESIGN_EXPORT TCustomEditorFrameView : public TInterfacedObject, public INTACustomEditorSubView {
public:
    KX_INTERFACES(INTACustomEditorSubView)
    void Display(const IPtr<IInterface>& Context, TViewFrame* ViewObject) override;
    bool EditAction(const IPtr<IInterface>& Context, int Action, TViewFrame* ViewObject) override;
    TEditStates GetEditState(const IPtr<IInterface>& Context, TViewFrame* ViewObject) override;
    void Hide(const IPtr<IInterface>& Context, TViewFrame* ViewObject) override;
    void ViewClosed(const IPtr<IInterface>& Context, TViewFrame* ViewObject) override;
};

HOSTDESIGN_EXPORT int RegisterEditorSubView(const IPtr<INTACustomEditorSubView>& View);
HOSTDESIGN_EXPORT void UnregisterEditorSubView(int Index);

// The host's editor window parts the sub-views' frames use.
// The edit window's status component ("Status"): a status bar whose panel
// 1 shows the modified mark.
class HOSTDESIGN_EXPORT TEditorStatus : public TStatusBar {
public:
    explicit TEditorStatus(TEditWindow* Window);
    void SetModified(bool Modified);
    bool ModifiedShown() const;
};
// A dock panel at a side of a sub-view's frame, with its tab set and
// splitter; it holds docked windows as pages of its tab set.
class HOSTDESIGN_EXPORT TEditorDockPanel : public TWinControl {
public:
    enum TSide { dpTop, dpBottom, dpLeft, dpRight };
    TEditorDockPanel(TComponent* Owner, TSide Side);
    TSide Side() const { return FSide; }
    QTabWidget* TabSet() const { return FTabs; }
    int DockClientCount() const { return FTabs->count(); }
    // The tab set is 23 pixels across with a tab, collapsed to 0 without.
    int TabSetExtent() const;
    void Dock(QWidget* Client, const QString& Caption);
    void Undock(QWidget* Client);

private:
    TSide FSide;
    QTabWidget* FTabs;
};

namespace kx {
// What the host's Edit menu items run (the one routine for all of them):
// the edit handler of the window that has the keyboard focus takes the
// action when there is one, else the editor area's current view
// (EditActionOnCurrentView).  Answers whether the action was taken.
HOSTDESIGN_EXPORT bool EditMenuAction(int Action);
// The edit handler of the window that holds the keyboard focus: the
// innermost tool window (TDockableToolbarForm) or edit window dock form
// (TDockableForm) round the focused widget whose object answers
// IEditHandler; null when no such window has the focus.  Use it at once:
// a window's handler lives as long as the window.
HOSTDESIGN_EXPORT IPtr<IEditHandler> focusedEditHandler();
// The edit actions on an edit view: undo, redo, cut, copy, paste (one
// undo step, over the selection), delete and select all; cut, paste,
// delete, undo and redo change nothing in a read-only buffer.  Answers
// whether the action is one of these.
HOSTDESIGN_EXPORT bool editViewAction(TEditView* View, int Action);
// The view's edit state: select all and copy (with a selection) always,
// undo, redo, cut, paste and delete while its buffer takes edits and has
// a step to take, a selection or, for paste, text on the clipboard.
HOSTDESIGN_EXPORT TEditStates editViewState(TEditView* View);
// The registered sub-views by index (holes for removed ones are skipped).
HOSTDESIGN_EXPORT QList<IPtr<INTACustomEditorSubView>> editorSubViews();
// The status component of an edit window (made with the window's first
// sub-view frame).
HOSTDESIGN_EXPORT TEditorStatus* editWindowStatus(TEditWindow* Window);

// Gives the module's page of the editor area (the page the main window made
// for its buffer) its view tabs when a registered sub-view handles the
// module; answers the page's view tabs, null when it has none.  The host
// does it when it shows a module (kx::showModule).
class TEditorViewTabs;
HOSTDESIGN_EXPORT TEditorViewTabs* showModuleViews(TDocumentModule* Module);
// The view tabs of the edit window's page in the editor area; null when its
// page has none (a page that is only a code view) or the window has no page.
HOSTDESIGN_EXPORT TEditorViewTabs* editWindowViewTabs(TEditWindow* Window);
// Shows the module's page in the view its handlers name
// (IModuleDefaultEditView, hostdesign/InternalModules.h): a sub-view's
// identifier brings that view tab forward, the module's file name the code
// view; an empty or unknown name leaves the page as it is.  Answers whether
// a view was chosen.
HOSTDESIGN_EXPORT bool showEditorDefaultView(TDocumentModule* Module);
// The host's Edit menu on the editor area's current page: the sub-view of
// its current tab takes the edit action (an ordinal of TEditAction), the
// code view (a page's code tab, or a page that is only a code view) runs
// it on its edit view (kx::editViewAction); false when no page is current.
HOSTDESIGN_EXPORT bool EditActionOnCurrentView(int Action);
// The host's toggle between the form and code views of the editor area's
// current page: from the code view to the first designer view, from a
// designer view to the code view; false when the page has no designer
// view or no page is current.
HOSTDESIGN_EXPORT bool ViewToggleForm();

// An edit buffer's page of the editor area with view tabs: the code view
// (tab 0, the editor widget) and one tab for each registered sub-view that
// handles the buffer's module, by priority.  Switching tabs hides the
// sub-view left and displays the one chosen; closing the page tells each
// sub-view displayed since the page opened that its view closed.
class HOSTDESIGN_EXPORT TEditorViewTabs : public QTabWidget {
public:
    explicit TEditorViewTabs(const IPtr<TEditBuffer>& Buffer, QWidget* Parent = nullptr);
    ~TEditorViewTabs() override;
    TEditWindow* Window() const { return FWindow; }
    IPtr<IInterface> Context() const { return FContext; }
    QWidget* CodeView() const { return widget(0); }
    // The sub-view of a tab (null for the code view) and its frame.
    IPtr<INTACustomEditorSubView> SubView(int Tab) const;
    TViewFrame* Frame(int Tab) const;
    int TabOf(const QString& ViewIdentifier) const;
    void ShowView(int Tab);
    // Tells the sub-views displayed since the page opened that their views
    // close (once).
    void CloseViews();

private:
    void switched(int Tab);
    struct Entry {
        IPtr<INTACustomEditorSubView> view;
        QPointer<TViewFrame> frame;
        bool shown = false;
    };
    IPtr<TEditBuffer> FBuffer;
    int FChangedCookie = -1; // the buffer's change event: the window's view modified
    IPtr<IInterface> FContext;
    TEditWindow* FWindow;
    QList<Entry> FEntries; // by tab; entry 0 is the code view
    int FCurrent = 0;
    bool FClosed = false;
};
} // namespace kx
