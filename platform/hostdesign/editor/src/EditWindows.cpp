// The host's editor windows, their dock forms, the editor services'
// notifiers, the editor's action list and the Structure view.
#include "hostdesign/EditWindows.h"

#include "loom/Menus.h"

#include <QHash>
#include <QLayout>
#include <QMap>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// State shared by the window functions below. Windows stand in order of opening. Notifiers are
// keyed by numbers taken from lastIndex, which only grows and which resetEditWindows leaves alone,
// so a handle kept across a reset cannot remove a later notifier that got the same number.
struct EditWindowState {
    QList<TEditWindow*> windows;
    QMap<int, IPtr<INTAEditServicesNotifier>> notifiers;
    int lastIndex = 0;
    bool batch = false;
};

// Lives as long as the process: a package's handle may undo into it at exit.
EditWindowState& ews()
{
    static auto* s = new EditWindowState;
    return *s;
}

// Runs Call on a copy of the notifiers (one may remove itself).
template <class F>
void eachEditNotifier(F Call)
{
    // values() lists them by rising key, so in order of registration. One added during the round
    // is first called in the next round, and one removed during it is still called in this one.
    const auto list = ews().notifiers.values();
    for (const auto& n : list) Call(n);
}

// What notifiers and packages hold for a window. FWindow does not own the window: the window's
// destructor sets it to null, so a holder that outlives the window gets null from GetForm and
// false from the hook query.
class TNTAEditWindowImpl : public TInterfacedObject, public INTAEditWindow {
public:
    KX_INTERFACES(INTAEditWindow)
    explicit TNTAEditWindowImpl(TEditWindow* Window) : FWindow(Window) {}
    TEditWindow* GetForm() override { return FWindow; }
    bool GetIsViewLineHookActive() override { return FWindow && FWindow->ViewLineHookActive; }
    TEditWindow* FWindow;
};

// The state behind the Structure view. Its fields are public because the kx functions further down
// play the user's and the host's part by setting them directly.
class TStructureViewImpl : public TInterfacedObject, public IOTAStructureView, public IOTAStructureView110 {
public:
    KX_INTERFACES(IOTAStructureView, IOTAStructureView110)
    int AddNotifier(const IPtr<IOTAStructureNotifier>& Notifier) override
    {
        notifiers.insert(++last, Notifier);
        return last;
    }
    void RemoveNotifier(int Index) override { notifiers.remove(Index); }
    IPtr<IOTAStructureContext> GetStructureContext() override { return context; }
    QString GetStructureType() override { return type; }
    void SetStructureContext(const IPtr<IOTAStructureContext>& Context) override
    {
        // Stored before the call, since StructureChanged passes the stored context on to the
        // notifiers.
        context = Context;
        StructureChanged(false);
    }
    void StructureChanged(bool Flag) override
    {
        ++changed;
        // A copy, so a notifier may remove itself or others while the loop runs.
        const auto list = notifiers.values();
        for (const auto& n : list) n->StructureChanged(context, Flag);
    }
    int AddImages(TImageList* Images) override
    {
        // Answers where the new images begin: with none so far, a list of 3 gets 0 and the next
        // list gets 3. A null list adds nothing and gets the current count.
        const int first = imageCount;
        imageCount += Images ? Images->Count() : 0;
        return first;
    }
    bool IsVisible() override { return visible; }
    void BeginUpdate() override { ++updates; }
    void EndUpdate() override
    {
        // Stops at zero, so a surplus EndUpdate does not swallow the BeginUpdate that follows it.
        if (updates > 0) --updates;
    }
    void ClearSelection() override { selection.clear(); }
    int GetSelectedCount() override { return int(selection.size()); }
    IPtr<IOTAStructureNode> GetFirstSelected() override { return selection.value(0); }
    void SelectNode(const IPtr<IOTAStructureNode>& Node) override
    {
        if (Node && !selection.contains(Node)) selection.append(Node);
    }
    int AddBitmap(const QImage&) override { return imageCount + bitmaps++; }
    bool GetBusy() override { return busy; }
    IPtr<IOTAStructureNode> GetNextSelected(const IPtr<IOTAStructureNode>& Node) override
    {
        // Together with GetFirstSelected this walks the selection: value() past the end gives a
        // null node, which ends the walk after the last one. A node that is not selected also
        // gives null.
        const qsizetype i = selection.indexOf(Node);
        return i < 0 ? IPtr<IOTAStructureNode>() : selection.value(i + 1);
    }

    QMap<int, IPtr<IOTAStructureNotifier>> notifiers;
    // In the order the nodes were selected, without nulls or duplicates, as nodes enter only
    // through SelectNode.
    QList<IPtr<IOTAStructureNode>> selection;
    int updates = 0;
    int bitmaps = 0;
    bool busy = false;
    int last = 0;
    IPtr<IOTAStructureContext> context;
    QString type = QStringLiteral("SourceCode.StructureType");
    int changed = 0;
    int imageCount = 0;
    bool visible = false;
};

// A reset swaps the whole view for a new one. The available flag only decides whether
// StructureView() hands the view out; the view keeps its state meanwhile.
struct StructureState {
    IPtr<TStructureViewImpl> view{new TStructureViewImpl};
    bool available = true;
    int imageOffset = -1;
};

StructureState& sts()
{
    static StructureState s;
    return s;
}

} // namespace

const QString sInspectAtCursor = QStringLiteral("InspectAtCursor");

void TCustomEditControl::DoCommandExecute(const QString& Command)
{
    // Recorded before the event goes out, so a handler already finds the command in the list.
    ExecutedCommands.append(Command);
    CommandExecuted.Send(Command);
}

TCustomEditControl* TEditorActionList::TagEditor() const { return TagWindow ? TagWindow->Editor() : nullptr; }

TImageList* TEditorActionList::Images()
{
    // Made on first use and owned by this action list, which is passed as its owner.
    if (!FImages) {
        FImages = new TImageList(this);
        FImages->SetName(QStringLiteral("EditorActionImages"));
    }
    return FImages;
}

// The parameter hides the method of the same name, so the method has to be reached through this.
int TEditorActionList::AddImages(const TImageList* Images) { return this->Images()->AddImages(Images); }

void TEditorActionList::InsertAction(TAction* Action, int Index)
{
    if (!Action) return;
    // An action already in this list is taken out first, so Index counts only the others: moving A
    // to 1 in A B C works on B C and gives B A C.
    if (Action->ActionList() == this) Action->SetActionList(nullptr);
    // The list only appends: the actions from Index on are taken out and
    // appended again after the new one.
    QList<TAction*> after;
    // Collected before any is removed, since a removal shifts the positions behind it. Inserting X
    // at 1 into A B C collects B and C, and the list ends as A X B C.
    for (int i = std::max(Index, 0); i < ActionCount(); ++i) after << Actions(i);
    // An index outside the list means append. For -1 the loop above started at 0 and collected the
    // whole list, so that is dropped and nothing moves.
    if (Index < 0 || Index >= ActionCount()) after.clear();
    for (TAction* a : after) a->SetActionList(nullptr);
    Action->SetActionList(this);
    for (TAction* a : after) a->SetActionList(this);
}

// The window owns the form as its component, while the form owns its widget through FWidget. The
// widget starts hidden, and showing it goes through SetVisible so that the notifiers hear of it.
TDockableForm::TDockableForm(TEditWindow* Window, const QString& Name)
    : TComponent(Window), FWindow(Window), FWidget(std::make_unique<QWidget>())
{
    SetName(Name);
    FWidget->setObjectName(Name);
    FWidget->hide();
}

TDockableForm::~TDockableForm() = default;

void TDockableForm::SetCaption(const QString& Caption)
{
    FCaption = Caption;
    FWidget->setWindowTitle(Caption);
}

void TDockableForm::SetVisible(bool Visible)
{
    // Only a real change goes on, so showing a visible form again, as BringToFront may do, sends
    // no second notification.
    if (Visible == FVisible) return;
    FVisible = Visible;
    FWidget->setVisible(Visible);
    if (!Visible) FFocused = false;
    if (FWindow) {
        // Notifiers run first and the form's own callback after them, both with FVisible and the
        // widget already changed.
        const IPtr<INTAEditWindow> w = FWindow->NTAEditWindow();
        eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->DockFormVisibleChanged(w, this); });
    }
    if (OnVisibleChanged) OnVisibleChanged();
}

void TDockableForm::BringToFront()
{
    SetVisible(true);
    FWidget->raise();
    FFocused = true;
}

// ---- custom editor event handlers ----

namespace {
// The handlers of each window, held as QPointers, so an entry whose handler is gone reads as null
// instead of dangling.
QHash<const TEditWindow*, QList<QPointer<TEditEventHandler>>>& customHandlers()
{
    static auto* h = new QHash<const TEditWindow*, QList<QPointer<TEditEventHandler>>>;
    return *h;
}
} // namespace

TEditEventHandler::TEditEventHandler(TEditWindow* Window) : TComponent(Window), FWindow(Window) {}

TEditEventHandler::~TEditEventHandler()
{
    // Takes the handler off its window's list, so no entry for it stays behind.
    if (FWindow) FWindow->RemoveCustomEditEventHandler(this);
}

void TEditEventHandler::HideEditor()
{
    if (EditControl && EditControl->Widget) EditControl->Widget->hide();
}

void TEditWindow::AddCustomEditEventHandler(TEditEventHandler* Handler)
{
    auto& list = customHandlers()[this];
    if (Handler && !list.contains(Handler)) list.append(Handler);
}

void TEditWindow::RemoveCustomEditEventHandler(TEditEventHandler* Handler)
{
    // Looks the window up with find, as operator[] would add an empty entry. This matters when a
    // handler goes after the window's destructor has already dropped the window's list.
    auto it = customHandlers().find(this);
    if (it == customHandlers().end()) return;
    it->removeAll(Handler);
    if (it->isEmpty()) customHandlers().erase(it);
}

QList<TEditEventHandler*> TEditWindow::CustomEditEventHandlers() const
{
    QList<TEditEventHandler*> result;
    for (const QPointer<TEditEventHandler>& h : customHandlers().value(this))
        if (h) result.append(h.data());
    return result;
}

void TEditWindow::HideEditors()
{
    // Loops over the list returned by value, so a handler that unregisters while hiding does not
    // disturb the loop.
    for (TEditEventHandler* h : CustomEditEventHandlers()) h->HideEditor();
}

TEditWindow::TEditWindow(TComponent* Owner)
    : TComponent(Owner), FEditor(new TCustomEditControl(this)), FActions(new TActionList(this))
{
    // Numbered by the windows open at this moment. newEditWindow adds the window to the list only
    // after construction, so the first one is EditWindow_0.
    SetName(QStringLiteral("EditWindow_%1").arg(ews().windows.size()));
    for (const char* name : {"DockableCmd", "ViewEditorCmd", "StayOnTopCmd"}) {
        auto* a = new TAction(this);
        a->SetName(QString::fromLatin1(name));
        FActions->AddAction(a);
    }
    FNTA = IPtr<INTAEditWindow>(new TNTAEditWindowImpl(this));
}

TEditWindow::~TEditWindow()
{
    // Whoever still holds the interface must see null from now on, not a pointer to a destroyed
    // window.
    if (auto* impl = dynamic_cast<TNTAEditWindowImpl*>(FNTA.get())) impl->FWindow = nullptr;
    // The callbacks are cut here so that a visibility change during the teardown does not call
    // back into their owner.
    for (TDockableForm* f : FDockForms) f->OnVisibleChanged = {};
    customHandlers().remove(this);
}

IPtr<INTAEditWindow> TEditWindow::NTAEditWindow() { return FNTA; }

void TEditWindow::SetCurrentView(const IPtr<TEditView>& View)
{
    // Set before the notifiers run, so one that asks the window for its current view gets the new
    // one.
    FView = View;
    const IPtr<IOTAEditView> v(View.get());
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->EditorViewActivated(FNTA, v); });
}

void TEditWindow::ViewModified()
{
    const IPtr<IOTAEditView> v(FView.get());
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->EditorViewModified(FNTA, v); });
}

TDockableForm* TEditWindow::FindDockForm(const QString& Name) const
{
    for (TDockableForm* f : FDockForms)
        if (f->Name().compare(Name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TDockableForm* TEditWindow::AddDockForm(const QString& Name)
{
    // Names are compared without regard to case, so asking for "Watch" and then "WATCH" gives the
    // same form. A form is made only when none matches.
    if (TDockableForm* f = FindDockForm(Name)) return f;
    auto* f = new TDockableForm(this, Name);
    FDockForms.append(f);
    return f;
}

void TEditWindow::UpdateDockForm(const QString& Name, QWidget*, const QString& Caption)
{
    if (TDockableForm* f = FindDockForm(Name)) f->SetCaption(Caption);
}

int AddEditServicesNotifier(const IPtr<INTAEditServicesNotifier>& Notifier)
{
    // A null notifier gets -1, which cannot clash with a real index: the counter is raised before
    // use, so those start at 1.
    if (!Notifier) return -1;
    ews().notifiers.insert(++ews().lastIndex, Notifier);
    return ews().lastIndex;
}

void RemoveEditServicesNotifier(int Index) { ews().notifiers.remove(Index); }

namespace kx {
RegistrationHandle addEditServicesNotifier(const IPtr<INTAEditServicesNotifier>& Notifier)
{
    const int index = AddEditServicesNotifier(Notifier);
    if (index < 0) return {};
    // The handle keeps only the index and takes the notifier out by it. If it has been removed
    // already, nothing happens.
    return RegistrationHandle([index] { RemoveEditServicesNotifier(index); });
}
} // namespace kx

QList<TEditWindow*> EditWindowList() { return ews().windows; }

// The editor's events are made when this library loads, before any package,
// so they go after the packages' handles, which may take a handler away
// from a destructor at exit or unload.
namespace {
kx::TGuardedEvent<TEditWindow*> gEditorSwitchViews(QStringLiteral("editor switch views"));
kx::TGuardedEvent<> gEditorControlSetFocus(QStringLiteral("EvEditorControlSetFocus"));
kx::TGuardedEvent<> gEditorControlKillFocus(QStringLiteral("EvEditorControlKillFocus"));
kx::TGuardedEvent<int> gEditorViewsChanged(QStringLiteral("evEditorViewsChangedEvent"));
} // namespace

kx::TGuardedEvent<TEditWindow*>& efEditorSwitchViewsEvent() { return gEditorSwitchViews; }

void SwitchEditorViews(TEditWindow* Window) { efEditorSwitchViewsEvent().Send(Window); }

kx::TGuardedEvent<>& EvEditorControlSetFocus() { return gEditorControlSetFocus; }

kx::TGuardedEvent<>& EvEditorControlKillFocus() { return gEditorControlKillFocus; }

kx::TGuardedEvent<int>& evEditorViewsChangedEvent() { return gEditorViewsChanged; }

QString EditWindowStructureType(int ViewIndex)
{
    Q_UNUSED(ViewIndex);
    // Without an open window the type is empty, whatever the Structure view holds. It is also
    // empty while the view is unavailable.
    if (EditWindowList().isEmpty()) return {};
    const IPtr<IOTAStructureView> view = StructureView();
    return view ? view->GetStructureType() : QString();
}

bool IsInBatchOpenClose() { return ews().batch; }

IPtr<TEditView> TopEditView()
{
    for (TEditWindow* w : ews().windows)
        if (w->CurrentView()) return w->CurrentView();
    return {};
}

void FocusWindow(TDockableForm* Form)
{
    if (Form) Form->BringToFront();
}

TEditorActionList* EditorActionLists()
{
    // The application owns the list and the QPointer only watches it: should the list be
    // destroyed, the next call makes a new one.
    static QPointer<TEditorActionList> list;
    if (!list) {
        list = new TEditorActionList(Application());
        list->SetName(QStringLiteral("EditorActionList"));
    }
    return list.data();
}

IPtr<IOTAStructureView> StructureView()
{
    return sts().available ? IPtr<IOTAStructureView>(sts().view.get()) : IPtr<IOTAStructureView>();
}

// Given out as a reference so that callers can set it. It is -1 at the start and after a reset.
int& StructureNodeImageOffset() { return sts().imageOffset; }

namespace kx {

// Acts as a user's selection: the old one is replaced, then the context is told the first node.
// For null, A, A, B the selection becomes A, B and the context gets A; for an empty list it gets
// null.
void userSelectStructureNodes(const QList<IPtr<IOTAStructureNode>>& Nodes)
{
    TStructureViewImpl& view = *sts().view;
    view.selection.clear();
    for (const auto& n : Nodes) view.SelectNode(n);
    if (view.context) view.context->NodeSelected(view.selection.value(0));
}

void setStructureViewBusy(bool Busy) { sts().view->busy = Busy; }
int structureBitmapCount() { return sts().view->bitmaps; }
int structureUpdateDepth() { return sts().view->updates; }

TEditWindow* newEditWindow()
{
    auto* w = new TEditWindow(Application());
    // The window is listed and made the action list's TagWindow before the notifiers run, so they
    // can already find it. They get operation 0 here and 1 in closeEditWindow.
    ews().windows.append(w);
    EditorActionLists()->TagWindow = w;
    const IPtr<INTAEditWindow> nta = w->NTAEditWindow();
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->WindowNotification(nta, 0); });
    return w;
}

void closeEditWindow(TEditWindow* Window)
{
    // The pointer is only compared with the list, so closing a window that is already closed does
    // nothing.
    if (!Window || !ews().windows.contains(Window)) return;
    // The notifiers run while the window is still listed and alive. The window is deleted last,
    // after TagWindow has moved to the newest remaining window or to null.
    const IPtr<INTAEditWindow> nta = Window->NTAEditWindow();
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->WindowNotification(nta, 1); });
    ews().windows.removeAll(Window);
    if (EditorActionLists()->TagWindow == Window)
        EditorActionLists()->TagWindow = ews().windows.isEmpty() ? nullptr : ews().windows.last();
    delete Window;
}

void closeAllEditWindows()
{
    while (!ews().windows.isEmpty()) closeEditWindow(ews().windows.last());
}

bool sendWindowCommand(TEditWindow* Window, int Command, int Param)
{
    if (!Window) return false;
    bool handled = false;
    const IPtr<INTAEditWindow> nta = Window->NTAEditWindow();
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) {
        // The first notifier that sets handled takes the command; the rest are skipped.
        if (!handled) n->WindowCommand(nta, Command, Param, handled);
    });
    return handled;
}

void notifyDockFormUpdated(TEditWindow* Window, TDockableForm* Form)
{
    if (!Window) return;
    const IPtr<INTAEditWindow> nta = Window->NTAEditWindow();
    eachEditNotifier([&](const IPtr<INTAEditServicesNotifier>& n) { n->DockFormUpdated(nta, Form); });
}

void setBatchOpenClose(bool Value) { ews().batch = Value; }
int editServicesNotifierCount() { return int(ews().notifiers.size()); }

void setStructureViewAvailable(bool Available) { sts().available = Available; }
void setStructureViewVisible(bool Visible)
{
    sts().view->visible = Visible;
    const auto list = sts().view->notifiers.values();
    for (const auto& n : list) n->VisibleChanged(Visible);
}
void setStructureType(const QString& Type) { sts().view->type = Type; }
int structureChangedCount() { return sts().view->changed; }
int structureNotifierCount() { return int(sts().view->notifiers.size()); }

void resetEditWindows()
{
    // The windows close while the notifiers are still registered, so these hear of each closing.
    // Clearing the notifiers first would lose those calls.
    closeAllEditWindows();
    ews().notifiers.clear();
    ews().batch = false;
    sts().view = IPtr<TStructureViewImpl>(new TStructureViewImpl);
    sts().available = true;
    sts().imageOffset = -1;
    if (EditorActionLists()) EditorActionLists()->TagWindow = nullptr;
}

} // namespace kx

// ---- docking ---------------------------------------------------------------------------

namespace {

// The client areas of dock forms carry this property: windows inside one
// are docked.
const char kDockSite[] = "kxDockSite";

// Takes the window out of its parent's layout only. It keeps its parent and visibility, which
// Undock changes afterwards.
void removeFromLayout(QWidget* Window)
{
    if (QWidget* parent = Window->parentWidget())
        if (QLayout* layout = parent->layout()) layout->removeWidget(Window);
}

} // namespace

TTabDockHost::TTabDockHost(QWidget* Parent) : QTabWidget(Parent) { setObjectName(QStringLiteral("TabDockHost")); }

TTabDockHost* TabDockHostOf(const QWidget* Window)
{
    // A page sits in the tab widget's stack.
    for (QWidget* p = Window ? Window->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* host = dynamic_cast<TTabDockHost*>(p)) return host;
        // The search ends at the dock site, so a tab host that lies further out, around the dock
        // form itself, is not taken for the window's own.
        if (p->property(kDockSite).toBool()) return nullptr;
    }
    return nullptr;
}

bool IsDocked(const QWidget* Window)
{
    // A top-level window is not docked. The search starts at the parent, so being a dock site does
    // not by itself make a widget docked.
    if (!Window || Window->isWindow()) return false;
    for (QWidget* p = Window->parentWidget(); p; p = p->parentWidget())
        if (p->property(kDockSite).toBool()) return true;
    return false;
}

void DockInto(QWidget* Window, TDockableForm* Form)
{
    if (!Window || !Form) return;
    // Leaves its former place first; otherwise a tab host it came from could stay behind empty.
    Undock(Window);
    QWidget* site = Form->Widget();
    site->setProperty(kDockSite, true);
    if (!site->layout()) {
        auto* layout = new QVBoxLayout(site);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // addWidget makes the site the window's parent. The form is shown only after that, so the
    // notifiers and the callback find the window already inside.
    site->layout()->addWidget(Window);
    Window->show();
    Form->SetVisible(true);
}

bool DockOnto(QWidget* Window, QWidget* Target)
{
    if (!Window || Window == Target || !IsDocked(Target)) return false;
    // Done before the host is looked up. If both windows share a host, it keeps Target's page and
    // is found again, and Window goes back in as the last tab.
    Undock(Window);
    TTabDockHost* host = TabDockHostOf(Target);
    if (!host) {
        // Not null: IsDocked(Target) found a dock site among its parents.
        QWidget* parent = Target->parentWidget();
        host = new TTabDockHost(parent);
        // The new host takes Target's place in the layout. replaceWidget hands back the old layout
        // item, which then belongs to the caller, hence the delete.
        if (QLayout* layout = parent->layout()) delete layout->replaceWidget(Target, host);
        host->addTab(Target, Target->windowTitle());
        host->show();
        Target->show();
    }
    host->addTab(Window, Window->windowTitle());
    Window->show();
    host->setCurrentWidget(Window);
    return true;
}

void Undock(QWidget* Window)
{
    // Makes the call harmless for a window that is not docked, so DockInto and DockOnto call it
    // without asking.
    if (!IsDocked(Window)) return;
    if (TTabDockHost* host = TabDockHostOf(Window)) {
        host->removeTab(host->indexOf(Window));
        // A host with one page left stays as it is; only an empty one goes. deleteLater puts the
        // deletion off to the event loop, as the host may still be handling an event.
        if (host->count() == 0) {
            removeFromLayout(host);
            host->hide();
            host->deleteLater();
        }
    } else {
        removeFromLayout(Window);
    }
    Window->hide();
    // Swaps the window type bits for Qt::Window and keeps the other flags, which makes it a
    // top-level window again. It stays hidden until the caller shows it.
    Window->setParent(nullptr, (Window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}
