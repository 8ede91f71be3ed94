// Editor sub-views, their frames and the view tabs of an edit buffer's page.
#include "hostdesign/EditorSubViews.h"

#include "hostdesign/InternalModules.h"

#include "hostdesign/DesktopForms.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/EditorWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMap>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Puts registered sub-views on tabs beside the code view of an edit buffer and routes edit
// commands to whichever view should answer. Registration fills a process-wide list;
// showModuleViews replaces a buffer's plain page with a TEditorViewTabs when some registered view
// handles the module. Tab changes then run through switched(), which hides the old view and
// displays the new one, and TCustomEditorFrameView passes these calls on to the frame's event
// handlers. Menu actions go first to the focused window's edit handler, then to the current
// sub-view or the code view.
struct SubViewRegistry {
    QMap<int, IPtr<INTACustomEditorSubView>> views;
    // Incremented before use, so the first index is 1. It does not go down on removal, so an old
    // index cannot hit a later registration.
    int last = 0;
};

// Lives as long as the process: a package may unregister at exit.
SubViewRegistry& subViewRegistry()
{
    static auto* r = new SubViewRegistry;
    return *r;
}

} // namespace

// ---- TViewFrame ----

TViewFrame::TViewFrame(TComponent* Owner) : TWinControl(Owner, new QWidget) {}

TViewFrame::~TViewFrame() = default;

// Answers the nearest edit window up the owner chain, or null when no owner is one.
TEditWindow* TViewFrame::EditWindow() const
{
    for (TComponent* c = Owner(); c; c = c->Owner())
        if (auto* w = dynamic_cast<TEditWindow*>(c)) return w;
    return nullptr;
}

void TViewFrame::Display(const IPtr<IInterface>& Context)
{
    // The flag is set before the handler runs, so a handler that calls Display again does not
    // start itself twice. It is also set when no handler is assigned, so one assigned after the
    // first Display is not called.
    if (!std::exchange(FInitialDisplayDone, true) && OnInitialDisplay) OnInitialDisplay();
    FDisplayed = true;
    if (OnDisplay) OnDisplay(Context, this);
}

void TViewFrame::Hide(const IPtr<IInterface>& Context)
{
    FDisplayed = false;
    if (OnHide) OnHide(Context, this);
}

void TViewFrame::ViewClosed(const IPtr<IInterface>& Context)
{
    FDisplayed = false;
    if (OnViewClosed) OnViewClosed(Context, this);
}

bool TViewFrame::EditAction(const IPtr<IInterface>& Context, int Action)
{
    return OnEditAction && OnEditAction(Context, Action);
}

TEditStates TViewFrame::EditState(const IPtr<IInterface>& Context)
{
    TEditStates states = 0;
    // The handler fills the set through the reference; without a handler the answer stays 0, no
    // command enabled.
    if (OnEditValidCommands) OnEditValidCommands(Context, states);
    return states;
}

TSearchStates TViewFrame::SearchState()
{
    TSearchStates states = 0;
    if (OnSearchValidCommands) OnSearchValidCommands(states);
    return states;
}

void TViewFrame::SearchFind()
{
    if (OnSearchFind) OnSearchFind();
}

void TViewFrame::SearchReplace()
{
    if (OnSearchReplace) OnSearchReplace();
}

void TViewFrame::SearchAgain()
{
    if (OnSearchAgain) OnSearchAgain();
}

void TViewFrame::SearchIncremental()
{
    if (OnSearchIncremental) OnSearchIncremental();
}

bool TViewFrame::CommandEnabled(const QString& Command) { return OnCommandEnabled && OnCommandEnabled(Command); }
bool TViewFrame::CommandChecked(const QString& Command) { return OnCommandChecked && OnCommandChecked(Command); }
bool TViewFrame::CommandVisible(const QString& Command) { return OnCommandVisible && OnCommandVisible(Command); }

void TViewFrame::DesignerCommand(const QString& Command)
{
    if (OnDesignerCommand) OnDesignerCommand(Command);
}

void TViewFrame::Align(int Affect)
{
    if (OnAlign) OnAlign(Affect);
}

int TViewFrame::AlignAffectState(int Affect) { return OnAlignAffectState ? OnAlignAffectState(Affect) : 0; }

void TViewFrame::Size(int Affect)
{
    if (OnSize) OnSize(Affect);
}

int TViewFrame::SizeAffectState(int Affect) { return OnSizeAffectState ? OnSizeAffectState(Affect) : 0; }
bool TViewFrame::Active() { return OnGetActive && OnGetActive(); }
QString TViewFrame::DesignerType() { return OnDesignerType ? OnDesignerType() : QString(); }

// ---- TCustomEditorFrameView ----

void TCustomEditorFrameView::Display(const IPtr<IInterface>& Context, TViewFrame* ViewObject)
{
    if (ViewObject) ViewObject->Display(Context);
}

// A null frame counts as an action not handled; the other calls of this class ignore a null frame
// in the same way.
bool TCustomEditorFrameView::EditAction(const IPtr<IInterface>& Context, int Action, TViewFrame* ViewObject)
{
    return ViewObject && ViewObject->EditAction(Context, Action);
}

TEditStates TCustomEditorFrameView::GetEditState(const IPtr<IInterface>& Context, TViewFrame* ViewObject)
{
    return ViewObject ? ViewObject->EditState(Context) : 0;
}

void TCustomEditorFrameView::Hide(const IPtr<IInterface>& Context, TViewFrame* ViewObject)
{
    if (ViewObject) ViewObject->Hide(Context);
}

void TCustomEditorFrameView::ViewClosed(const IPtr<IInterface>& Context, TViewFrame* ViewObject)
{
    if (ViewObject) ViewObject->ViewClosed(Context);
}

int RegisterEditorSubView(const IPtr<INTACustomEditorSubView>& View)
{
    if (!View) return -1;
    subViewRegistry().views.insert(++subViewRegistry().last, View);
    return subViewRegistry().last;
}

// An unknown index is ignored. Pages already built keep their tab for the view; pages built later
// no longer offer it.
void UnregisterEditorSubView(int Index) { subViewRegistry().views.remove(Index); }

// ---- the edit window's parts ----

TEditorStatus::TEditorStatus(TEditWindow* Window) : TStatusBar(Window)
{
    // editWindowStatus finds the bar by this name; under another name it would add a new bar on
    // each call.
    SetName(QStringLiteral("Status"));
    AddPanel(QString(), 100); // caret position
    AddPanel(QString(), 80);  // modified mark
    AddPanel(QString(), 80);  // insert mode
}

// Panel 1 is the second one added in the constructor. Its text is also the state that
// ModifiedShown reads back.
void TEditorStatus::SetModified(bool Modified) { SetPanelText(1, Modified ? QStringLiteral("Modified") : QString()); }
bool TEditorStatus::ModifiedShown() const { return !Panel(1).Text.isEmpty(); }

TEditorDockPanel::TEditorDockPanel(TComponent* Owner, TSide Side)
    : TWinControl(Owner, new QWidget), FSide(Side), FTabs(new QTabWidget(Widget()))
{
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTabs);
    FTabs->setTabPosition(Side == dpLeft ? QTabWidget::West : Side == dpRight ? QTabWidget::East : QTabWidget::South);
    // Hidden until the first Dock, and again once Undock has taken the last tab.
    Widget()->hide();
}

int TEditorDockPanel::TabSetExtent() const { return FTabs->count() > 0 ? 23 : 0; }

void TEditorDockPanel::Dock(QWidget* Client, const QString& Caption)
{
    // A client that is already docked keeps its place and its first caption.
    if (!Client || FTabs->indexOf(Client) >= 0) return;
    FTabs->addTab(Client, Caption);
    Widget()->show();
}

void TEditorDockPanel::Undock(QWidget* Client)
{
    const int i = FTabs->indexOf(Client);
    if (i < 0) return;
    FTabs->removeTab(i);
    // removeTab does not delete the widget or detach it from the tab widget's inner stack. Without
    // this the client would still be destroyed along with the panel.
    Client->setParent(nullptr);
    if (FTabs->count() == 0) Widget()->hide();
}

namespace kx {

QList<IPtr<INTACustomEditorSubView>> editorSubViews() { return subViewRegistry().views.values(); }

TEditorStatus* editWindowStatus(TEditWindow* Window)
{
    if (!Window) return nullptr;
    if (auto* s = dynamic_cast<TEditorStatus*>(Window->FindComponent(QStringLiteral("Status")))) return s;
    return new TEditorStatus(Window);
}

TEditorViewTabs* editWindowViewTabs(TEditWindow* Window)
{
    if (!Window) return nullptr;
    QTabWidget* area = editorArea();
    for (int i = 0; i < area->count(); ++i)
        if (auto* tabs = dynamic_cast<TEditorViewTabs*>(area->widget(i)); tabs && tabs->Window() == Window) return tabs;
    return nullptr;
}

// Returns the buffer's tabbed page, building it on first need. Null means no module, no buffer, no
// open page for the buffer, or no registered view that handles the module; in the last case the
// plain page stays as it was.
TEditorViewTabs* showModuleViews(TDocumentModule* Module)
{
    if (!Module || !Module->Buffer()) return nullptr;
    QTabWidget* area = editorArea();
    for (int i = 0; i < area->count(); ++i) {
        QWidget* page = area->widget(i);
        if (page->property("kxEditBuffer").value<void*>() != Module->Buffer().get()) continue;
        // A page that is already tabbed is returned as it is and is not brought to the front.
        if (auto* tabs = dynamic_cast<TEditorViewTabs*>(page)) return tabs;
        const IPtr<IInterface> context(Module);
        bool handled = false;
        for (const IPtr<INTACustomEditorSubView>& v : editorSubViews()) handled = handled || v->Handles(context);
        if (!handled) return nullptr;
        auto* tabs = new TEditorViewTabs(Module->Buffer());
        // Later searches recognise the page by this property; without the copy the next call would
        // not find this buffer.
        tabs->setProperty("kxEditBuffer", page->property("kxEditBuffer"));
        const QString caption = area->tabText(i);
        // The new page goes in at the old one's place: with the plain page at 2, the tabs take 2
        // and the old page moves to 3, where deleting it also removes its tab. The caption is read
        // beforehand, while index i still means the old page.
        area->insertTab(i, tabs, caption);
        delete page;
        area->setCurrentIndex(i);
        return tabs;
    }
    return nullptr;
}

// The first module handler that gives a non-empty view name decides. A false answer can still
// leave the page converted to tabs, since showModuleViews runs before the name is looked up.
bool showEditorDefaultView(TDocumentModule* Module)
{
    if (!Module) return false;
    QString name;
    for (const IPtr<IInterface>& handler : Module->ModuleHandlers())
        if (const auto v = Supports<IModuleDefaultEditView>(handler)) {
            v->GetDefaultEditViewName(name);
            if (!name.isEmpty()) break;
        }
    if (name.isEmpty()) return false;
    TEditorViewTabs* tabs = showModuleViews(Module);
    if (!tabs) return false;
    // The module's own file name stands for the code tab, 0; another name must match a sub-view's
    // identifier, or TabOf gives -1 and nothing is switched.
    const int tab = name == Module->FileName() ? 0 : tabs->TabOf(name);
    if (tab < 0) return false;
    tabs->ShowView(tab);
    return true;
}

bool EditActionOnCurrentView(int Action)
{
    QWidget* page = editorArea()->currentWidget();
    if (auto* tabs = dynamic_cast<TEditorViewTabs*>(page)) {
        const int tab = tabs->currentIndex();
        // Tab 0 has an empty entry, so it falls through to the code view. A sub-view's answer is
        // final: false from it does not send the action to the code behind it.
        if (const IPtr<INTACustomEditorSubView> view = tabs->SubView(tab))
            return view->EditAction(tabs->Context(), Action, tabs->Frame(tab));
        page = tabs->CodeView();
    }
    auto* code = dynamic_cast<TEditorWidget*>(page);
    if (!code || !code->View()) return false;
    const bool done = editViewAction(code->View().get(), Action);
    code->Refresh();
    return done;
}

// Maps the host's forms by their widgets, then climbs from the focused widget to its ancestors. A
// form without IEditHandler is passed over and the climb goes on; the result is empty when nothing
// has the focus or no ancestor qualifies.
IPtr<IEditHandler> focusedEditHandler()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return {};
    // The host's windows by their client areas.
    QHash<const QWidget*, TComponent*> windows;
    for (TDockableToolbarForm* f : dockableToolbarForms())
        if (f->Widget()) windows.insert(f->Widget(), f);
    for (TEditWindow* w : EditWindowList())
        for (TComponent* c : w->ComponentList())
            if (auto* f = dynamic_cast<TDockableForm*>(c); f && f->Widget()) windows.insert(f->Widget(), f);
    // The innermost first: a window docked into another one's client area
    // answers before it.
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (TComponent* form = windows.value(w))
            if (IPtr<IEditHandler> handler = Supports<IEditHandler>(dynamic_cast<IInterface*>(form))) return handler;
    return {};
}

bool EditMenuAction(int Action)
{
    // The focused handler's answer is final, even false, so a command meant for a tool window does
    // not change the text in the editor area.
    if (const IPtr<IEditHandler> handler = focusedEditHandler()) return handler->EditAction(Action);
    return EditActionOnCurrentView(Action);
}

// True means the action is known here, not that the text changed: eaUndo on a read-only buffer
// does nothing and returns true. False is left for a missing view or buffer and for unknown
// actions.
bool editViewAction(TEditView* View, int Action)
{
    TEditBuffer* buffer = View ? View->Buffer() : nullptr;
    if (!buffer) return false;
    const bool writable = !buffer->GetIsReadOnly();
    const IPtr<IOTAEditBlock> block = View->GetBlock();
    const bool selected = block && block->GetIsValid();
    switch (Action) {
    case eaUndo:
        if (writable) buffer->Undo();
        return true;
    case eaRedo:
        if (writable) buffer->Redo();
        return true;
    case eaCut:
    // Cut shares this path. The text reaches the clipboard before the block is deleted, and on a
    // read-only buffer a cut acts as a copy.
    case eaCopy:
        if (selected) QApplication::clipboard()->setText(block->GetText());
        if (Action == eaCut && selected && writable) DeleteBlock(View->Kernel());
        return true;
    case eaPaste:
        if (writable) {
            // The selection and the text that replaces it are one step.
            buffer->BeginUndoGroup();
            // The group has to be closed on an exception too, or later edits would join the undo
            // step left open.
            try {
                if (selected) DeleteBlock(View->Kernel());
                View->TypeText(QApplication::clipboard()->text());
            } catch (...) {
                buffer->EndUndoGroup();
                throw;
            }
            buffer->EndUndoGroup();
        }
        return true;
    case eaDelete:
        if (selected && writable) DeleteBlock(View->Kernel());
        return true;
    case eaSelectAll: View->Select(TOTAEditPos{1, 1}, View->OffsetToEditPos(buffer->Text().size())); return true;
    default: return false;
    }
}

// Uses the same selection and read-only conditions as editViewAction. A read-only buffer with a
// selection gives just esCanSelectAll and esCanCopy, whatever the clipboard or the undo list
// holds.
TEditStates editViewState(TEditView* View)
{
    TEditBuffer* buffer = View ? View->Buffer() : nullptr;
    if (!buffer) return 0;
    TEditStates states = esCanSelectAll;
    const IPtr<IOTAEditBlock> block = View->GetBlock();
    const bool selected = block && block->GetIsValid();
    if (selected) states |= esCanCopy;
    if (buffer->GetIsReadOnly()) return states;
    if (selected) states |= esCanCut | esCanDelete;
    if (!QApplication::clipboard()->text().isEmpty()) states |= esCanPaste;
    if (buffer->CanUndo()) states |= esCanUndo;
    if (buffer->CanRedo()) states |= esCanRedo;
    return states;
}

bool ViewToggleForm()
{
    auto* tabs = dynamic_cast<TEditorViewTabs*>(editorArea()->currentWidget());
    if (!tabs || tabs->count() < 2) return false;
    // From the code it goes to tab 1, from any other tab back to 0; with three tabs, tab 2 leads
    // to the code and is not reached from here.
    tabs->ShowView(tabs->currentIndex() == 0 ? 1 : 0);
    return true;
}

TEditorViewTabs::TEditorViewTabs(const IPtr<TEditBuffer>& Buffer, QWidget* Parent)
    : QTabWidget(Parent), FBuffer(Buffer), FWindow(newEditWindow())
{
    setObjectName(QStringLiteral("EditorViewTabs"));
    setTabPosition(QTabWidget::South);
    // When no module has the buffer's file name, FContext stays empty and the page gets the code
    // tab alone.
    if (const IPtr<TDocumentModule> module = findModule(Buffer->GetFileName()))
        FContext = IPtr<IInterface>(module.get());
    auto* code = new TEditorWidget(IPtr<TEditView>(Buffer->View(0)));
    addTab(code, QStringLiteral("Code"));
    // FEntries runs parallel to the tabs, so the code tab needs an entry too, one without view or
    // frame.
    FEntries.append(Entry{});
    FWindow->SetCurrentView(IPtr<TEditView>(Buffer->View(0)));
    editWindowStatus(FWindow);
    QList<IPtr<INTACustomEditorSubView>> views;
    if (FContext)
        for (const IPtr<INTACustomEditorSubView>& v : editorSubViews())
            if (v->Handles(FContext)) views << v;
    // Higher priority comes first and equal ones keep their registration order: A, B and C with 5,
    // 10 and 5 become B, A, C. Sorting must precede the loop below, which fixes the tab indexes.
    std::stable_sort(views.begin(), views.end(),
                     [](const auto& a, const auto& b) { return a->GetPriority() > b->GetPriority(); });
    for (const IPtr<INTACustomEditorSubView>& v : views) {
        TViewFrame* frame = v->CreateFrame(FWindow);
        // A view that makes no frame still gets a blank tab, which keeps tab and entry indexes
        // equal.
        addTab(frame ? frame->Widget() : new QWidget, v->GetCaption());
        FEntries.append(Entry{v, frame, false});
    }
    // Connected after the tabs are added, so the current-tab change caused by the first addTab
    // does not reach switched().
    connect(this, &QTabWidget::currentChanged, this, [this](int Tab) { switched(Tab); });
    // A change of the text tells the window's editor listeners that its
    // view was modified (the explorers parse again).
    FChangedCookie = FBuffer->Changed.Add([this](int) {
        if (!FClosed) FWindow->ViewModified();
    });
    // The page coming to the front of the editor area makes its buffer the
    // top one (what the current module and the top view answer) and
    // switches the views the editor's listeners follow, as a tab of its own
    // does.
    connect(editorArea(), &QTabWidget::currentChanged, this, [this](int) {
        // The area's signal reaches each tabbed page, so a page acts just when it is itself the
        // one in front.
        if (FClosed || editorArea()->currentWidget() != this) return;
        bringEditorToFront(FBuffer);
        SwitchEditorViews(FWindow);
    });
}

TEditorViewTabs::~TEditorViewTabs()
{
    // The subscribed lambda captures this object, and the buffer may live on after it.
    FBuffer->Changed.Remove(FChangedCookie);
    // Must come before the widgets are detached, so the views hear ViewClosed with their frames
    // still in place. It also sets FClosed, which keeps the tab removals below from reaching
    // switched().
    CloseViews();
    // The frames' widgets belong to the tabs; the frames go with the window.
    for (int i = count() - 1; i >= 1; --i) {
        QWidget* w = widget(i);
        removeTab(i);
        if (w) w->setParent(nullptr);
    }
    closeEditWindow(FWindow);
}

// The code tab and an index out of range both give an empty view, so callers test the result
// instead of the index.
IPtr<INTACustomEditorSubView> TEditorViewTabs::SubView(int Tab) const { return FEntries.value(Tab).view; }
TViewFrame* TEditorViewTabs::Frame(int Tab) const { return FEntries.value(Tab).frame; }

int TEditorViewTabs::TabOf(const QString& ViewIdentifier) const
{
    // Starts at 1 because entry 0 has no view to ask. When two views share an identifier, the one
    // with the higher priority is found.
    for (int i = 1; i < FEntries.size(); ++i)
        if (FEntries[i].view->GetViewIdentifier() == ViewIdentifier) return i;
    return -1;
}

// The work is done by switched() through currentChanged, so asking for the tab already in front
// does not display it again.
void TEditorViewTabs::ShowView(int Tab) { setCurrentIndex(Tab); }

// From 0 to 2 there is no view to hide, and view 2 is displayed; from 2 back to 0 view 2 is hidden
// and nothing is displayed, as the code tab has no view.
void TEditorViewTabs::switched(int Tab)
{
    if (Tab == FCurrent || FClosed) return;
    const Entry left = FEntries.value(FCurrent);
    if (left.view) left.view->Hide(FContext, left.frame);
    // Set before Display, so a view that asks for its own tab again from there meets the check at
    // the top and returns.
    FCurrent = Tab;
    // CloseViews reads this mark, so it goes into the stored entry; the copy used for the call is
    // taken afterwards.
    if (Tab > 0 && Tab < FEntries.size()) FEntries[Tab].shown = true;
    const Entry shown = FEntries.value(Tab);
    if (shown.view) shown.view->Display(FContext, shown.frame);
    SwitchEditorViews(FWindow);
}

void TEditorViewTabs::CloseViews()
{
    // Closes once, whether called early or from the destructor. The flag is set before the views
    // are told, so tab changes and text changes made by their handlers are ignored.
    if (std::exchange(FClosed, true)) return;
    // A view whose tab was not opened is not told ViewClosed, since it had no Display either.
    for (const Entry& e : FEntries)
        if (e.view && e.frame && e.shown) e.view->ViewClosed(FContext, e.frame);
}

} // namespace kx
