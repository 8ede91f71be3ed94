// The Local Variables view over the current debugger's locals service.
#include "workbenchextras/LocalVars.h"

#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace LocalVars {

// NodeText returns this for both columns while FDeferredInsp is set, whatever the row holds.
const QString sEvaluating = QStringLiteral("<evaluating...>");
// The single entry of the context box when there is no stopped process with a current thread to
// show.
const QString sProcessNotAccessible = QStringLiteral("<Process not accessible>");

// Bits of a member's flags the view reads.
static constexpr TExpressionInspectorMemberFlags kMemberInspectable = 1u << 0;
// The flags are tested bit by bit: a value of 3 means inspectable and with members, while 2 means
// a row that can be expanded but that CanInspectNode refuses below the top level.
static constexpr TExpressionInspectorMemberFlags kMemberHasMembers = 1u << 1;
// Holds the id given by addRow, under which FNodeIds finds the row again. Queued messages carry
// this id, since an item pointer could dangle by the time they run.
static constexpr int kNodeIdRole = Qt::UserRole + 1;
// The row's shown visualizer image plus one (0: none shown yet).
static constexpr int kImageRole = Qt::UserRole + 2;

// The window's inspector notifier: a counted object of its own, so the
// inspector may keep it longer than the window lives.
class TLocalsNotifier final : public TInterfacedObject, public IOTAInspectorNotifier {
public:
    KX_INTERFACES(IOTAInspectorNotifier)
    explicit TLocalsNotifier(TLocalVarsWindow* Window) : window_(Window) {}
    void InspectComplete(IOTAExpressionInspector* Inspector) override
    {
        // The pointer is null once the window has called Forget, so a late completion ends here
        // without effect.
        if (window_) window_->InspectComplete(Inspector);
    }
    void RefreshComplete(IOTAExpressionInspector* Inspector) override
    {
        if (window_) window_->RefreshComplete(Inspector);
    }
    // Cuts the link back to the window. The window's destructor calls it because an inspector may
    // still hold a reference to this object.
    void Forget() { window_ = nullptr; }

private:
    TLocalVarsWindow* window_;
};

namespace {

// Adds the handler and returns a closure that removes it again by its cookie. The closure holds
// the event by reference, so the event must outlive it.
template <class Event, class Handler>
std::function<void()> subscribeLocals(Event& event, Handler handler)
{
    const int cookie = event.Add(handler);
    return [&event, cookie] { event.Remove(cookie); };
}

// Gives false when there is no current process as well, so callers need no null check of their
// own.
bool currentProcessStopped()
{
    TProcess* p = DebugMgr().CurrentProcess();
    return p && IsStoppedState(p->State());
}

} // namespace

// Builds the context box, the tree and the menus and wires their signals. Debugger events are left
// to FormShow, so a window that was never shown does not react to them.
TLocalVarsWindow::TLocalVarsWindow(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("LocalVarsWindow"));
    setWindowTitle(QStringLiteral("Local Variables"));
    // The raw pointer serves AddNotifier and Forget; FNotifierRef holds the counted reference that
    // keeps the object alive for as long as the window needs it.
    FNotifier = new TLocalsNotifier(this);
    FNotifierRef = IPtr<IOTAInspectorNotifier>(FNotifier);

    FContext = new QComboBox(this);
    FContext->setObjectName(QStringLiteral("cbContext"));
    FContext->installEventFilter(this);
    // The activated signal fires for a choice by the user and not for setCurrentIndex, so
    // UpdateInspector can rewrite the box without causing a frame change.
    connect(FContext, &QComboBox::activated, this, [this](int i) { cbContextChange(i); });

    FTree = new QTreeWidget(this);
    FTree->setObjectName(QStringLiteral("LocalsTreeView"));
    FTree->setAccessibleName(QStringLiteral("Local Variables Tree"));
    FTree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    FTree->setColumnWidth(0, 109);
    FTree->setColumnWidth(1, 302);
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->setDragEnabled(false); // drags start by hand with the full expression
    FTree->viewport()->installEventFilter(this);
    // Child rows are made when a row is first expanded. The inspector is told of the new state
    // except while FFilling is set, because then the view is itself applying a stored state.
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
        initChildren(i);
        if (FFilling) return;
        if (TNode* n = node(i)) (n->Inspector ? n->Inspector : FInspector)->SetExpanded(true);
    });
    connect(FTree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
        if (FFilling) return;
        if (TNode* n = node(i)) (n->Inspector ? n->Inspector : FInspector)->SetExpanded(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FContext);
    layout->addWidget(FTree);

    FPopup = new QMenu(this);
    // The name becomes the object name by which Action finds the entry later, so it must match the
    // strings used in LocalsPopupMenuPopup and the click handlers.
    auto add = [this](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = FPopup->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [f] { f(); });
        return a;
    };
    add("lvInspect", "&Inspect", [this] { InspectClick(); });
    add("lvWatch", "&Watch", [this] { WatchClick(); });
    add("lvEvaluateModify", "&Evaluate/Modify", [this] { EvaluateModifyClick(); });
    // The parent is the window and not FPopup, so a findChild on FPopup does not reach this menu's
    // action; Action treats its name as a special case.
    FVisualizerPopup = new QMenu(QStringLiteral("Visualizers"), this);
    FPopup->addMenu(FVisualizerPopup)->setObjectName(QStringLiteral("lvVisualizers"));
    FImageVisualizerPopup = new QMenu(this);
    FImageVisualizerPopup->setObjectName(QStringLiteral("VisualizerPopupMenu"));
    FPopup->addSeparator();
    add("lvCopyName", "Copy Name", [this] { CopyNameClick(); });
    add("lvCopyValue", "Copy Value", [this] { CopyValueClick(); });
    add("AltInspect", "AltInspect", [this] { InspectClick(); })->setVisible(false);
    connect(FPopup, &QMenu::aboutToShow, this, [this] { LocalsPopupMenuPopup(); });
    connect(FTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FPopup->popup(FTree->viewport()->mapToGlobal(p)); });
}

// FormHide drops the subscriptions, the rows and the notifier registration while the child widgets
// still exist. After that the notifier is cut off, in case an inspector keeps it.
TLocalVarsWindow::~TLocalVarsWindow()
{
    FormHide();
    FNotifier->Forget();
}

void TLocalVarsWindow::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FormShow();
}

// Hiding gives up the inspector and all subscriptions, so a hidden window costs the debugger
// nothing; showEvent builds everything anew.
void TLocalVarsWindow::hideEvent(QHideEvent* Event)
{
    FormHide();
    QWidget::hideEvent(Event);
}

// Returns null when there is no current row. The text is the full expression, not the shown name,
// and the caller takes ownership of the result.
QMimeData* TLocalVarsWindow::DragData() const
{
    if (!focused()) return nullptr;
    auto* mime = new QMimeData;
    mime->setText(GetFullExpression(nullptr));
    return mime;
}

// Watches the tree's viewport for clicks on visualizer images and for hand-made drags, and the
// context box for the moment it is about to be used. Apart from the move that starts a drag,
// events go on to their widget.
bool TLocalVarsWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FTree->viewport()) {
        if (Event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(Event);
            if (e->button() == Qt::LeftButton) {
                const QPoint pos = e->position().toPoint();
                FDragStart = pos;
                QTreeWidgetItem* item = FTree->itemAt(pos);
                if (item && OverVisualizerImage(item, pos)) VisualizerImageClick(item, pos.x());
            }
        } else if (Event->type() == QEvent::MouseMove) {
            auto* e = static_cast<QMouseEvent*>(Event);
            // The distance is the sum of both axes: with a start distance of 10, a move by 6
            // across and 5 down gives 11 and starts the drag.
            if ((e->buttons() & Qt::LeftButton) && !FDragStart.isNull()
                && (e->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
                // Clearing the start point keeps further moves of the same press from starting a
                // second drag.
                FDragStart = QPoint();
                if (QMimeData* mime = DragData()) {
                    auto* drag = new QDrag(this);
                    drag->setMimeData(mime);
                    drag->exec(Qt::CopyAction);
                }
                return true;
            }
        }
    }
    // The filter runs before the box handles the event, so the full call list is in place by the
    // time the popup opens.
    if (Watched == FContext && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::MouseButtonPress))
        cbContextDropDown();
    return QWidget::eventFilter(Watched, Event);
}

// Subscribes to the debugger and fills the view. The cookies double as the "already shown" mark,
// so a repeated show does not subscribe twice.
void TLocalVarsWindow::FormShow()
{
    if (!FShowCookies.isEmpty()) return;
    TDebuggerMgr& mgr = DebugMgr();
    // These events keep the inspector and ask it to refresh, which lets expanded rows survive a
    // step.
    for (std::int32_t state : {psStopped, psRunning, psException})
        FShowCookies << subscribeLocals(mgr.GetProcessEvent(state), [this](TProcess*) { UpdateInspector(false, -1); });
    // A memory change also just refreshes. The handlers that pass true discard the inspector
    // first, since after a change of debugger, process, thread or visualizer list the old rows and
    // their cached counts no longer apply.
    FShowCookies << subscribeLocals(mgr.ProcessMemoryChanged, [this](bool) { UpdateInspector(false, -1); })
                 << subscribeLocals(mgr.CurrentDebuggerChanged, [this] { UpdateInspector(true, -1); })
                 << subscribeLocals(mgr.CurrentThreadChanged, [this](Debug::TThread*) { UpdateInspector(true, -1); })
                 << subscribeLocals(mgr.ThreadDestroyed,
                                    [this](TProcess* p, std::uint32_t id) {
                                        // Both the process and the thread id must match before the
                                        // inspector is let go; the end of another thread leaves
                                        // the view alone.
                                        if (FInspector && FInspector->GetThread()
                                            && FInspector->GetThread()->Process() == p
                                            && FInspector->GetThread()->ThreadId() == id)
                                            releaseInspector();
                                    })
                 << subscribeLocals(mgr.CurrentProcessChanged, [this](TProcess*) { UpdateInspector(true, -1); })
                 << subscribeLocals(mgr.GetProcessEvent(psTerminated), [this](TProcess*) { UpdateInspector(true, -1); })
                 << subscribeLocals(mgr.VisualizerListChanged, [this] { UpdateInspector(true, -1); });
    // Events that came while the window was hidden were not seen, so the current state is read
    // once here.
    UpdateInspector(false, -1);
    if (FTree->selectedItems().isEmpty() && FTree->topLevelItemCount() > 0)
        FTree->setCurrentItem(FTree->topLevelItem(0));
}

// Unsubscribes first, so no event can refill the view during the teardown. The rows go before the
// inspector, which leaves nothing to walk if releaseInspector has to repaint. A second call finds
// everything empty and does no harm.
void TLocalVarsWindow::FormHide()
{
    for (auto& remove : FShowCookies) remove();
    FShowCookies.clear();
    clearTree();
    releaseInspector();
}

// --- rows -----------------------------------------------------------------------

TLocalVarsWindow::TNode* TLocalVarsWindow::node(QTreeWidgetItem* Item) const
{
    // The const_cast lets callers fill the cached name and visualizer count. The pointer leads
    // into FNodes, so do not keep it across calls that add or remove rows; initNode and
    // initChildren stop using theirs before child rows are added.
    auto it = FNodes.find(Item);
    return it == FNodes.end() ? nullptr : const_cast<TNode*>(&it.value());
}

// A row's Index counts within its parent's inspector, so names, values and types are asked there:
// from FInspector for a top-level row, else from the parent row's own inspector. The result is
// null when that row has none.
IOTAExpressionInspector* TLocalVarsWindow::parentInspector(QTreeWidgetItem* Item) const
{
    if (!Item) return nullptr;
    QTreeWidgetItem* parent = Item->parent();
    if (!parent) return FInspector.get();
    TNode* n = node(parent);
    return n ? n->Inspector.get() : nullptr;
}

// Both maps must know the item before initNode runs, since initNode looks it up and may recurse
// into addRow for children that the inspector reports as expanded.
QTreeWidgetItem* TLocalVarsWindow::addRow(QTreeWidgetItem* Parent, int Index)
{
    auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(FTree);
    const std::uint64_t id = FNextNodeId++;
    item->setData(0, kNodeIdRole, QVariant::fromValue<qulonglong>(id));
    FNodeIds.insert(id, item);
    TNode n;
    n.Index = Index;
    FNodes.insert(item, n);
    initNode(item);
    return item;
}

// Asks the parent inspector for the member's own inspector and decides whether the row can be
// expanded. It runs for new rows and again for a row that was busy, so it resets the cached name
// and count first.
void TLocalVarsWindow::initNode(QTreeWidgetItem* Item)
{
    TNode* n = node(Item);
    IOTAExpressionInspector* parent = parentInspector(Item);
    if (!n || !parent) return;
    IPtr<IOTAExpressionInspector> own;
    TOTAEvaluateResult state = erOK;
    parent->SubInspectMember(imtData, n->Index, own, state);
    n->Inspector = own;
    // A count of -1 means not asked yet; ImageIndex fetches it on first use.
    n->VisualizerCount = -1;
    n->Name.clear();
    Item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (state == erError) {
        // nothing to add
    } else if (state == erBusy) {
        // The inspector cannot answer now, so the row is set up again from the message queue
        // instead of waiting here.
        postReEvaluate(rrResetNode, Item);
    } else if (parent->GetMemberCount(imtData) > 0 && (parent->GetMemberFlags(imtData, n->Index) & kMemberHasMembers)) {
        // Shows the expand mark though no child rows exist yet; they are made when the row is
        // opened.
        Item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        if (own && own->GetExpanded()) {
            // The former value is restored, not false, because fills nest: an inner row that
            // finishes must not end the outer one's fill.
            const bool was = FFilling;
            FFilling = true;
            initChildren(Item);
            Item->setExpanded(true);
            FFilling = was;
        }
    }
    repaintItem(Item);
}

// Does nothing for a row that already has children, so the expansion handler, initNode and
// loadTreeState can all call it without creating duplicates.
void TLocalVarsWindow::initChildren(QTreeWidgetItem* Item)
{
    TNode* n = node(Item);
    if (!n || Item->childCount() > 0 || !n->Inspector) return;
    const int count = n->Inspector->GetMemberCount(imtData);
    for (int i = 0; i < count; ++i) addRow(Item, i);
}

// Removes the map entries of a row and everything below it, children first. The items themselves
// stay and must still be deleted by the caller.
void TLocalVarsWindow::forgetRows(QTreeWidgetItem* Item)
{
    for (int c = 0; c < Item->childCount(); ++c) forgetRows(Item->child(c));
    FNodeIds.remove(Item->data(0, kNodeIdRole).toULongLong());
    FNodes.remove(Item);
}

void TLocalVarsWindow::clearTree()
{
    FNodes.clear(); // releases the rows' inspectors
    FNodeIds.clear();
    FTree->clear();
}

// Unregisters the notifier, ends a pending evaluation and lets FInspector go. Rows hold references
// of their own, which clearTree releases.
void TLocalVarsWindow::releaseInspector()
{
    if (FNotifiedInspector) {
        // The index came from AddNotifier on this very inspector, so it is used on
        // FNotifiedInspector and then reset to -1.
        FNotifiedInspector->RemoveNotifier(FNotifierIndex);
        FNotifiedInspector = nullptr;
        FNotifierIndex = -1;
    }
    if (FDeferredInsp) setDeferred(false);
    FInspector = nullptr;
}

QString TLocalVarsWindow::NodeText(QTreeWidgetItem* Item, int Column)
{
    if (FDeferredInsp) return sEvaluating;
    TNode* n = node(Item);
    IOTAExpressionInspector* parent = parentInspector(Item);
    if (!n) return {};
    if (Column == 0) {
        // Names are read while the process is stopped and cached; while it runs, the last known
        // name stays on show.
        if (parent && currentProcessStopped()) n->Name = parent->GetMemberName(imtData, n->Index);
        return n->Name;
    }
    return parent ? parent->GetMemberValue(imtData, n->Index) : QString();
}

// Texts and icon are compared before they are set, so a repaint of unchanged rows does not send
// change signals through the tree.
void TLocalVarsWindow::repaintItem(QTreeWidgetItem* Item)
{
    const QString name = NodeText(Item, 0);
    const QString value = NodeText(Item, 1);
    if (Item->text(0) != name) Item->setText(0, name);
    if (Item->text(1) != value) Item->setText(1, value);
    QFont f = Item->font(0);
    // Bold marks a row that can be opened but has no value of its own, such as a pure group.
    f.setBold(Item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator && value.isEmpty());
    Item->setFont(0, f);
    // The visualizer image: one viewer or several.
    const int image = FDeferredInsp ? -1 : ImageIndex(Item);
    // The stored number is the image plus one, so a new row without data reads as 0 - 1 = -1,
    // meaning no image; a single viewer, image 1, is stored as 2.
    if (image != Item->data(1, kImageRole).toInt() - 1) {
        Item->setData(1, kImageRole, image + 1);
        Item->setIcon(1, image < 0 ? QIcon()
                                   : style()->standardIcon(image == 1 ? QStyle::SP_FileDialogInfoView
                                                                      : QStyle::SP_FileDialogDetailedView));
    }
}

void TLocalVarsWindow::repaintTree()
{
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
        repaintItem(i);
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    for (int r = 0; r < FTree->topLevelItemCount(); ++r) walk(FTree->topLevelItem(r));
    FTree->viewport()->update();
}

void TLocalVarsWindow::SetExpanded(QTreeWidgetItem* Item, bool Expanded)
{
    if (Item) Item->setExpanded(Expanded);
}

// Builds the path from the outermost row down to the item. The cached name is preferred because
// during a deferred evaluation the shown text of every row is the same placeholder.
QStringList TLocalVarsWindow::NamePath(QTreeWidgetItem* Item) const
{
    QStringList path;
    for (QTreeWidgetItem* i = Item; i; i = i->parent()) {
        TNode* n = node(i);
        path.prepend(n && !n->Name.isEmpty() ? n->Name : i->text(0));
    }
    return path;
}

// Follows the path one level at a time and takes the first sibling with the wanted text, so of two
// rows with equal names the upper one is found. An empty path or a missing step gives null.
QTreeWidgetItem* TLocalVarsWindow::FindRow(const QStringList& NamePath) const
{
    QTreeWidgetItem* found = nullptr;
    for (const QString& name : NamePath) {
        const int count = found ? found->childCount() : FTree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* c = found ? found->child(i) : FTree->topLevelItem(i);
            if (c->text(0) == name) next = c;
        }
        if (!next) return nullptr;
        found = next;
    }
    return found;
}

// --- the inspector --------------------------------------------------------------

void TLocalVarsWindow::setDeferred(bool On)
{
    // Must be set before repaintTree, because NodeText reads it to choose between the placeholder
    // and the real text.
    FDeferredInsp = On;
    FTree->setEnabled(!On);
    FContext->setEnabled(!On);
    repaintTree();
}

void TLocalVarsWindow::updateCaption()
{
    QString caption = QStringLiteral("Local Variables");
    if (Debug::TThread* t = DebugMgr().CurrentThread())
        caption = QStringLiteral("%1 - Thread %2").arg(caption).arg(t->ThreadId());
    setWindowTitle(caption);
}

// Brings the inspector and the rows in line with the debugger. Reset forces a new inspector; Frame
// is a call number counted from 1, or -1 for none given. Depending on the outcome, the rows are
// rebuilt now, after a completion callback, or by a queued retry.
void TLocalVarsWindow::UpdateInspector(bool Reset, std::int32_t Frame)
{
    TDebuggerMgr& mgr = DebugMgr();
    TProcess* process = mgr.CurrentProcess();
    Debug::TThread* thread = process ? process->CurrentThread() : nullptr;
    // An inspector belongs to one thread, so a change of thread discards it even without Reset.
    if (FInspector && (Reset || FInspector->GetThread() != thread)) {
        clearTree();
        releaseInspector();
    }
    FDebugger = currentProcessStopped() ? mgr.GetLocalVariables() : IPtr<IOTADebuggerLocalVariables>();
    if (FDebugger && thread) {
        // Without a given frame the thread's selected one is used. With SelectedFrame 3, Frame
        // becomes 3 and an existing inspector is moved to it; a refresh happens if both are -1.
        if (Frame == -1 && thread->SelectedFrame != -1) Frame = thread->SelectedFrame;
        const bool refresh = FInspector && Frame == -1;
        TOTAEvaluateResult r = erError;
        if (!FInspector) {
            r = FDebugger->CreateLocalsInspector(FInspector, Frame == -1 ? 1 : Frame);
        } else if (refresh) {
            // The state is saved before the rows go. An empty tree is skipped so that it does not
            // overwrite what was stored when the process began to run.
            if (FTree->topLevelItemCount() > 0) storeTreeState();
            r = FInspector->Refresh(false);
        } else {
            FInspector->SetFrameNumber(Frame);
            // SetFrameNumber gives no result here, so success is judged by reading the number
            // back.
            r = FInspector->GetFrameNumber() == Frame ? erOK : erError;
        }
        switch (r) {
        case erOK:
            clearTree();
            if (FInspector) {
                const int count = FInspector->GetMemberCount(imtData);
                for (int i = 0; i < count; ++i) addRow(nullptr, i);
                FShownFrame = FInspector->GetFrameNumber();
            }
            // Expansion is restored from the queue, after this update has finished.
            if (refresh) postReEvaluate(rrRestoreState);
            break;
        case erError:
            FShownFrame = FInspector ? FInspector->GetFrameNumber() : 0;
            releaseInspector();
            clearTree();
            // FInspector is gone by the time this runs, so the retry creates a new one with
            // refresh false; a second erError therefore does not queue another attempt.
            if (refresh) postReEvaluate(rrFailedRefresh);
            break;
        case erDeferred:
            if (FInspector) {
                // The index and the inspector are kept together, because the registration must
                // later be removed from exactly this object.
                FNotifierIndex = FInspector->AddNotifier(FNotifier);
                FNotifiedInspector = FInspector;
            }
            // The view stays disabled with placeholder texts until InspectComplete or
            // RefreshComplete arrives, so the box and the caption are not updated on this path.
            setDeferred(true);
            LocalsPopupMenuPopup();
            return;
        case erBusy:
        default:
            // A busy evaluator invalidates the whole attempt: everything is dropped and tried
            // again from the message queue.
            releaseInspector();
            clearTree();
            postReEvaluate(rrRetry);
            FShownFrame = 1;
            break;
        }
        // After a choice in the box the flag is false, which leaves the full call list in place
        // for this one update and then arms the rewrite again.
        if (!FUpdateFrame) {
            FUpdateFrame = true;
        } else if (FShownFrame > 0 && thread->GetCallCount() >= FShownFrame) {
            // The box is cut down to the shown frame. A single entry is also what tells
            // cbContextDropDown to fetch the whole list when next used.
            FContext->clear();
            FContext->addItem(thread->GetCallHeader(FShownFrame).trimmed());
            FContext->setCurrentIndex(0);
        }
        repaintTree();
        updateCaption();
        return;
    }
    // With no stopped process, an inspector on frame 1 is kept so that the next stop can refresh
    // it; one on any other frame is released.
    if (FInspector && FInspector->GetFrameNumber() != 1) releaseInspector();
    // Saves the open rows before they vanish, for the refresh at the next stop to restore.
    if (FInspector && FTree->topLevelItemCount() > 0) storeTreeState();
    clearTree();
    FContext->clear();
    FContext->addItem(sProcessNotAccessible);
    FContext->setCurrentIndex(0);
    updateCaption();
}

void TLocalVarsWindow::SetFrameNum(std::int32_t Frame)
{
    if (!FInspector || FInspector->GetFrameNumber() != Frame) UpdateInspector(false, Frame);
}

// Called through the notifier when a deferred creation is done. It unregisters, enables the view
// again and queues the filling of rows, so that the tree is not rebuilt inside the inspector's
// callback.
void TLocalVarsWindow::InspectComplete(IOTAExpressionInspector*)
{
    if (FNotifiedInspector) FNotifiedInspector->RemoveNotifier(FNotifierIndex);
    FNotifiedInspector = nullptr;
    FNotifierIndex = -1;
    setDeferred(false);
    LocalsPopupMenuPopup();
    if (isVisible()) postReEvaluate(rrInspectComplete);
}

// The counterpart for a deferred refresh; its reason also makes CMReEvaluate restore the expanded
// rows.
void TLocalVarsWindow::RefreshComplete(IOTAExpressionInspector*)
{
    if (FNotifiedInspector) FNotifiedInspector->RemoveNotifier(FNotifierIndex);
    FNotifiedInspector = nullptr;
    FNotifierIndex = -1;
    setDeferred(false);
    LocalsPopupMenuPopup();
    if (isVisible()) postReEvaluate(rrRefreshComplete);
}

// Queues a call to CMReEvaluate. Going through the event loop also keeps a busy or failing
// evaluation from recursing into itself. The id 0 stands for no row.
void TLocalVarsWindow::postReEvaluate(int Reason, QTreeWidgetItem* Item)
{
    const std::uint64_t id = Item ? Item->data(0, kNodeIdRole).toULongLong() : 0;
    QPointer<TLocalVarsWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, Reason, id] {
            if (self) self->CMReEvaluate(Reason, id);
        },
        Qt::QueuedConnection);
}

void TLocalVarsWindow::CMReEvaluate(int Reason, std::uint64_t NodeId)
{
    switch (Reason) {
    case rrRetry:
    case rrFailedRefresh: UpdateInspector(false, -1); break;
    case rrResetNode:
        // The row may be gone by now: it is looked up by its id.
        if (QTreeWidgetItem* item = FNodeIds.value(NodeId)) {
            // takeChildren hands over ownership, so each old child has to be removed from the maps
            // and deleted here before initNode sets the row up again.
            for (QTreeWidgetItem* child : item->takeChildren()) {
                forgetRows(child);
                delete child;
            }
            initNode(item);
        }
        break;
    case rrInspectComplete:
        // The deferred inspector is ready: its members become the rows.
        if (FInspector && FTree->topLevelItemCount() == 0) {
            const int count = FInspector->GetMemberCount(imtData);
            for (int i = 0; i < count; ++i) addRow(nullptr, i);
            FShownFrame = FInspector->GetFrameNumber();
        }
        break;
    case rrRefreshComplete:
    case rrRestoreState:
        if (FInspector && FTree->topLevelItemCount() == 0) {
            const int count = FInspector->GetMemberCount(imtData);
            for (int i = 0; i < count; ++i) addRow(nullptr, i);
        }
        loadTreeState();
        break;
    default: break;
    }
    repaintTree();
}

// Rows are remembered by name path, as the items themselves are deleted on an update. The topmost
// visible row is stored too, for the scroll position.
void TLocalVarsWindow::storeTreeState()
{
    FTreeState.clear();
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
        if (i->isExpanded()) FTreeState << NamePath(i);
        for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    for (int r = 0; r < FTree->topLevelItemCount(); ++r) walk(FTree->topLevelItem(r));
    QTreeWidgetItem* top = FTree->itemAt(0, 0);
    FTreeStateTopNode = top ? NamePath(top) : QStringList();
}

void TLocalVarsWindow::loadTreeState()
{
    FFilling = true;
    for (const QStringList& path : FTreeState) {
        // Opens the path from the outside in: for A, B it opens A first and then B. initChildren
        // creates the rows that the next depth looks for, and a name that no longer exists ends
        // the path there.
        for (int depth = 1; depth <= path.size(); ++depth) {
            QTreeWidgetItem* row = FindRow(path.mid(0, depth));
            if (!row) break;
            initChildren(row);
            row->setExpanded(true);
        }
    }
    FFilling = false;
    if (QTreeWidgetItem* top = FindRow(FTreeStateTopNode)) FTree->scrollToItem(top, QAbstractItemView::PositionAtTop);
}

// --- commands -------------------------------------------------------------------

QTreeWidgetItem* TLocalVarsWindow::focused() const { return FTree->currentItem(); }

bool TLocalVarsWindow::single() const { return FTree->selectedItems().size() == 1; }

// A null item stands for the current row. Top-level rows need just an inspector of their own; rows
// below must also carry the inspectable flag in their parent.
bool TLocalVarsWindow::CanInspectNode(QTreeWidgetItem* Item) const
{
    if (!Item) Item = focused();
    TDebuggerMgr& mgr = DebugMgr();
    if (!mgr.InspectingSupported() || !mgr.CanInspect() || !Item) return false;
    TNode* n = node(Item);
    if (!n || !n->Inspector) return false;
    if (Item->parent()) {
        IOTAExpressionInspector* parent = parentInspector(Item);
        if (!parent || !(parent->GetMemberFlags(imtData, n->Index) & kMemberInspectable)) return false;
    }
    return true;
}

// A row without an inspector of its own gets the expression of FInspector; with neither, the
// result is empty.
QString TLocalVarsWindow::GetFullExpression(QTreeWidgetItem* Item) const
{
    if (!Item) Item = focused();
    TNode* n = Item ? node(Item) : nullptr;
    IOTAExpressionInspector* insp = n && n->Inspector ? n->Inspector.get() : FInspector.get();
    return insp ? insp->GetFullExpression() : QString();
}

// Gives 1 for exactly one viewer, 0 for several and -1 for none; a member in error counts as none.
// The count is cached in the node until initNode resets it.
int TLocalVarsWindow::ImageIndex(QTreeWidgetItem* Item)
{
    TNode* n = node(Item);
    IOTAExpressionInspector* parent = parentInspector(Item);
    if (!n || !parent) return -1;
    if (n->VisualizerCount < 0) {
        const bool unavailable = parent->GetMemberError(imtData, n->Index);
        n->VisualizerCount =
            unavailable ? 0
                        : DebugMgr().GetExternalViewerVisualizerForTypeCount(parent->GetMemberType(imtData, n->Index));
    }
    if (n->VisualizerCount == 1) return 1;
    return n->VisualizerCount > 1 ? 0 : -1;
}

int TLocalVarsWindow::PopulateVisualizers(QTreeWidgetItem* Item, QMenu* Menu)
{
    Menu->clear();
    if (!Item || ImageIndex(Item) < 0) return 0;
    const QRect row = FTree->visualItemRect(Item);
    const QPoint at(FTree->header()->sectionViewportPosition(1), row.bottom());
    return PopulateMenuWithExternalViewers(Menu, VisualizerData(Item), FTree->viewport()->mapToGlobal(at));
}

// Parent is stored as a counted reference, so the inspector stays alive for as long as the data
// does. A row without a node or parent inspector yields default data.
TVisualizerData TLocalVarsWindow::VisualizerData(QTreeWidgetItem* Item) const
{
    TVisualizerData d;
    TNode* n = Item ? node(Item) : nullptr;
    IOTAExpressionInspector* parent = Item ? parentInspector(Item) : nullptr;
    if (!n || !parent) return d;
    d.Expression = GetFullExpression(Item);
    d.Value = parent->GetMemberValue(imtData, n->Index);
    d.TypeName = parent->GetMemberType(imtData, n->Index);
    d.Index = n->Index;
    d.Parent = IPtr<IOTAExpressionInspector>(parent);
    return d;
}

bool TLocalVarsWindow::OverVisualizerImage(QTreeWidgetItem* Item, const QPoint& Pos) const
{
    if (!Item || Item->icon(1).isNull()) return false;
    const QRect row = FTree->visualItemRect(Item);
    const int left = FTree->header()->sectionViewportPosition(1);
    QSize icon = FTree->iconSize();
    // An unset icon size means the view uses the style's small icon, so the hit test measures with
    // the same size.
    if (!icon.isValid()) {
        const int side = FTree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, FTree);
        icon = QSize(side, side);
    }
    // The image sits at the cell's left behind the item's margin.
    const int margin = FTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FTree) + 1;
    // The hit area is the icon plus a margin on both sides: with a 16 pixel icon and a margin of 3
    // it covers 22 pixels from the column's left edge.
    return row.contains(Pos) && Pos.x() >= left && Pos.x() < left + icon.width() + 2 * margin;
}

void TLocalVarsWindow::VisualizerImageClick(QTreeWidgetItem* Item, int X)
{
    TNode* n = Item ? node(Item) : nullptr;
    IOTAExpressionInspector* parent = Item ? parentInspector(Item) : nullptr;
    if (!n || !parent || parent->GetMemberError(imtData, n->Index)) return;
    const QPoint at = FTree->viewport()->mapToGlobal(QPoint(X, FTree->visualItemRect(Item).bottom()));
    const int count = PopulateMenuWithExternalViewers(FImageVisualizerPopup, VisualizerData(Item), at);
    // A single viewer starts at once; a menu appears when there is a choice to make.
    if (count == 1) FImageVisualizerPopup->actions().constFirst()->trigger();
    else if (count > 1) FImageVisualizerPopup->popup(at);
}

QAction* TLocalVarsWindow::Action(const char* Name) const
{
    if (QByteArray(Name) == "lvVisualizers") return FVisualizerPopup->menuAction();
    return FPopup->findChild<QAction*>(QString::fromLatin1(Name));
}

// Works out afresh what the current row allows. It runs before the menu opens, when an evaluation
// starts or ends, and at the start of the inspect, watch and evaluate commands.
void TLocalVarsWindow::LocalsPopupMenuPopup()
{
    QTreeWidgetItem* item = focused();
    const bool one = single() && item;
    const bool inspectable = one && CanInspectNode(item);
    const bool frame1 = FInspector && FInspector->GetFrameNumber() == 1;
    Action("lvInspect")->setVisible(DebugMgr().InspectingSupported());
    Action("lvInspect")->setEnabled(inspectable);
    Action("AltInspect")->setEnabled(inspectable);
    // Watches and evaluation are offered for frame 1 alone, although inspecting works in other
    // frames too.
    Action("lvWatch")->setEnabled(inspectable && frame1);
    Action("lvEvaluateModify")->setEnabled(inspectable && frame1);
    Action("lvCopyName")->setEnabled(one && !item->text(0).isEmpty());
    Action("lvCopyValue")->setEnabled(one && !item->text(1).isEmpty());
    const bool visualizers = inspectable && PopulateVisualizers(item, FVisualizerPopup) > 0;
    FVisualizerPopup->menuAction()->setVisible(visualizers);
}

// The states are renewed first, because the command may be triggered without the menu having just
// been opened.
void TLocalVarsWindow::InspectClick()
{
    LocalsPopupMenuPopup();
    if (!Action("lvInspect")->isEnabled()) return;
    TNode* n = node(focused());
    if (n && n->Inspector && OnInspectInspector) OnInspectInspector(DebugMgr().CurrentDebugger(), n->Inspector.get());
}

void TLocalVarsWindow::WatchClick()
{
    LocalsPopupMenuPopup();
    if (Action("lvWatch")->isEnabled()) DebugMgr().AddWatch(GetFullExpression(nullptr));
}

void TLocalVarsWindow::EvaluateModifyClick()
{
    LocalsPopupMenuPopup();
    if (Action("lvEvaluateModify")->isEnabled()) DebugMgr().EvaluateModify(GetFullExpression(nullptr));
}

void TLocalVarsWindow::CopyNameClick()
{
    if (QTreeWidgetItem* i = focused()) QGuiApplication::clipboard()->setText(i->text(0));
}

void TLocalVarsWindow::CopyValueClick()
{
    if (QTreeWidgetItem* i = focused()) QGuiApplication::clipboard()->setText(i->text(1));
}

void TLocalVarsWindow::cbContextDropDown()
{
    // More than one entry means the full list is already there and must not be replaced while the
    // user picks from it.
    if (FContext->count() > 1) return;
    TProcess* p = DebugMgr().CurrentProcess();
    Debug::TThread* t = p ? p->CurrentThread() : nullptr;
    FContext->clear();
    if (t && IsStoppedState(p->State())) {
        const int count = t->GetCallCount();
        for (int i = 1; i <= count; ++i) FContext->addItem(t->GetCallHeader(i).trimmed());
        // Frames count from 1 and box entries from 0, so frame 3 selects entry 2.
        FContext->setCurrentIndex(FInspector ? FInspector->GetFrameNumber() - 1 : 0);
    } else {
        FContext->addItem(sProcessNotAccessible);
        FContext->setCurrentIndex(0);
    }
}

void TLocalVarsWindow::cbContextChange(int Index)
{
    if (Index < 0) return;
    // Has to be cleared before SetFrameNum, which may run UpdateInspector straight away; otherwise
    // the list would shrink to the chosen entry.
    FUpdateFrame = false;
    SetFrameNum(Index + 1);
}

bool TLocalVarsWindow::EditAction(TEditAction Action)
{
    switch (Action) {
    case eaCopy: {
        QStringList lines;
        // One line per selected row, name and value separated by a tab, so two rows copy as "a",
        // tab, "1", line break, "b", tab, "2".
        for (QTreeWidgetItem* i : FTree->selectedItems()) lines << i->text(0) + QLatin1Char('\t') + i->text(1);
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
        return true;
    }
    case eaSelectAll: FTree->selectAll(); return true;
    default: return false;
    }
}

TEditState TLocalVarsWindow::GetEditState() const
{
    TEditState s = 0;
    if (FTree->topLevelItemCount() > 0) s |= esCanSelectAll;
    if (!FTree->selectedItems().isEmpty()) s |= esCanCopy;
    return s;
}

namespace {
kx::RegistrationHandle gView;
} // namespace

void initialization()
{
    // The handle keeps the form registered until finalization resets it.
    gView = kx::addDesktopForm(QStringLiteral("TLocalVarsWindow"), TLocalVarsWindow::DesktopSection,
                               QStringLiteral("LocalVarsWindow"));
}

void finalization() { gView.reset(); }

} // namespace LocalVars
