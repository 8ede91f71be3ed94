/*
 * Shows the explorer's nodes in a Qt view and lets the user browse, refresh, drag and run commands
 * on them. VirtualStringTree1 holds the nodes with their expansion and selection, and TreeView
 * displays them. What the user does in the view is carried to the tree by signal handlers; what
 * code changes in the tree is pushed to the view by SyncView, with FSyncing keeping the handlers
 * from answering. FSelectedNode is the node that the buttons, F5 and dragging work on, so it must
 * be cleared before that node is deleted. Child nodes are built when their parent is expanded.
 */
#include "dbviewhost/ExplorerTree.h"

#include "dbviewhost/ExplorerImages.h"
#include "dbviewhost/TreeViewState.h"
#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/IDETheme.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <QBuffer>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace ExplorerTree {

namespace {

IPtr<IOTADataExplorerService> service() { return Supports<IOTADataExplorerService>(KestrixIDEServices()); }

QList<IPtr<IOTADataExplorerComponentStream>> streamsOf(const IPtr<IOTADataExplorerItem>& AItem)
{
    // Items of other kinds, and null, simply have no streams.
    if (const auto node = Supports<IOTADataExplorerStaticNodeItem>(AItem)) return node->GetComponentStreamsArray();
    return {};
}

// A tree view that drags what its frame hands out.
class TExplorerView : public QTreeView {
public:
    explicit TExplorerView(TExplorerTreeFrame* AFrame) : QTreeView(AFrame), FFrame(AFrame) {}

protected:
    void startDrag(Qt::DropActions) override
    {
        // The drag takes ownership of the mime data, and Qt deletes the drag object once the
        // operation is over.
        auto* drag = new QDrag(this);
        drag->setMimeData(FFrame->CreateDataObject());
        drag->exec(Qt::CopyAction);
    }

private:
    TExplorerTreeFrame* FFrame;
};

} // namespace

// ---- TDataObject ----

TDataObject::TDataObject(const TNodeData& ANodeData) : FNodeData(ANodeData) {}

TDataObject::~TDataObject() = default;

QList<quint16> TDataObject::StreamFormats() const
{
    QList<quint16> formats;
    // Several streams may share a format; it is listed once, and GetData then delivers their
    // content together.
    for (const auto& s : streamsOf(FNodeData.Item))
        if (!formats.contains(s->GetFormat())) formats << s->GetFormat();
    return formats;
}

qint32 TDataObject::QueryGetData(const TFormatEtc& AFormat) const
{
    // The tests run in this order and the first that fails decides the answer. The medium is
    // tested as a bit, so a request that allows several media passes if memory is among them;
    // aspect and index must match exactly.
    if (!StreamFormats().contains(AFormat.cfFormat)) return DV_E_FORMATETC;
    if (!(AFormat.tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (AFormat.dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (AFormat.lindex != 0) return DV_E_LINDEX;
    return S_OK;
}

qint32 TDataObject::GetData(const TFormatEtc& AFormat, TStgMedium& AMedium) const
{
    const qint32 answer = QueryGetData(AFormat);
    if (answer != S_OK) return answer;
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    // The content is produced on request, not when the drag starts. It is written in full to a
    // memory buffer before the medium gets the bytes.
    FNodeData.GetComponentStream(AFormat.cfFormat, &stream);
    AMedium.tymed = TYMED_HGLOBAL;
    AMedium.hGlobal = stream.data();
    return S_OK;
}

QStringList TDataObject::formats() const
{
    QStringList names;
    for (quint16 f : StreamFormats()) names << kx::clipboardFormatName(f);
    return names + QMimeData::formats();
}

QVariant TDataObject::retrieveData(const QString& mimeType, QMetaType type) const
{
    for (quint16 f : StreamFormats()) {
        if (kx::clipboardFormatName(f) != mimeType) continue;
        TFormatEtc request;
        request.cfFormat = f;
        // Set explicitly because QueryGetData refuses any index other than 0.
        request.lindex = 0;
        TStgMedium medium;
        if (GetData(request, medium) == S_OK) return medium.hGlobal;
    }
    // Reached when no stream format has this name or the request was refused; the standard mime
    // data then answers.
    return QMimeData::retrieveData(mimeType, type);
}

// ---- TTreeMenuItem ----

TTreeMenuItem::TTreeMenuItem(QObject* AOwner, const IPtr<IOTADataExplorerCommand>& ACommand,
                             const IPtr<IOTADataExplorerItem>& AItem, const TScopeArray& AScopes)
    : QAction(AOwner), FCommand(ACommand), FItem(AItem), FScopes(AScopes)
{
    // The menu closes itself on the click; the command then runs, its
    // error shown in the error dialog.
    connect(this, &QAction::triggered, this, [this] {
        // The error is caught here because it must not leave a slot and pass through Qt's event
        // handling.
        try {
            FCommand->Execute(FItem, FScopes);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
    });
}

// Takes the same route as a real click, including the error dialog.
void TTreeMenuItem::Click() { trigger(); }

// ---- TExplorerTreeFrame ----

namespace {
// Rows at least as high as the frame's default node height.
class TNodeHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A lower limit, not a fixed height: at 0 the delegate's own size stands, and with 20 a row
    // that needs 24 still gets 24.
    int Height = 0;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), Height));
        return size;
    }
};
} // namespace

TExplorerTreeFrame::TExplorerTreeFrame(QWidget* AOwner) : QWidget(AOwner)
{
    resize(250, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelBookmarks = new QWidget(this);
    PanelBookmarks->setObjectName(QStringLiteral("PanelBookmarks"));
    PanelBookmarks->setFixedHeight(22);
    auto* buttons = new QHBoxLayout(PanelBookmarks);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const auto button = [this, buttons](const char* name, const char* hint, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(PanelBookmarks);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(23, 20);
        b->setToolTip(QString::fromLatin1(hint));
        b->setIcon(style()->standardIcon(glyph));
        b->setAutoRaise(true);
        buttons->addWidget(b);
        // All shortcut buttons share one handler, which tells them apart by the sender passed in.
        connect(b, &QToolButton::clicked, this, [this, b] {
            try {
                ButtonShortcutClick(b);
            } catch (const Exception& e) {
                showError(e.Message());
            }
        });
        return b;
    };
    ButtonParentPrev = button("ButtonParentPrev", "Go to parent node", QStyle::SP_ArrowUp);
    ButtonPrev = button("ButtonPrev", "Go to previous node", QStyle::SP_ArrowBack);
    ButtonNext = button("ButtonNext", "Go to next node", QStyle::SP_ArrowForward);
    ButtonParentNext = button("ButtonParentNext", "Go to parent's next sibling", QStyle::SP_ArrowDown);
    ButtonRefresh = button("ButtonRefresh", "Refresh", QStyle::SP_BrowserReload);
    buttons->addStretch();
    layout->addWidget(PanelBookmarks);

    VirtualStringTree1 = new TBaseVirtualTree(this);
    TreeView = new TExplorerView(this);
    TreeView->setObjectName(QStringLiteral("VirtualStringTree1"));
    TreeView->setFrameShape(QFrame::NoFrame);
    TreeView->setHeaderHidden(true);
    TreeView->setModel(VirtualStringTree1);
    TreeView->setDragEnabled(true);
    TreeView->setDragDropMode(QAbstractItemView::DragOnly);
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView->installEventFilter(this);
    layout->addWidget(TreeView, 1);
    PopupMenu1 = new QMenu(this);

    TBaseVirtualTree* tree = VirtualStringTree1;
    // The answer decides whether the node may open; TreeExpanding builds missing children on the
    // way.
    tree->OnExpanding = [this](PVirtualNode n, bool& allowed) { allowed = TreeExpanding(n); };
    tree->OnGetText = [tree](PVirtualNode n) { return TDataNodeHelper::GetNodeText(tree, n); };
    tree->OnGetHint = [tree](PVirtualNode n) { return TDataNodeHelper::GetNodePathStr(tree, n); };
    tree->OnGetImage = [tree](PVirtualNode n) {
        TNodeData* d = TDataNodeHelper::GetNodeData(tree, n);
        return d && d->Item ? DataExplorerImages()->Image(d->GetImageIndex()) : QIcon();
    };
    // Carries the user's expanding over to the tree. While SyncView sets the same state in the
    // view, the signal is ignored, as it would only echo what came from the tree.
    connect(TreeView, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (!FSyncing) VirtualStringTree1->SetExpanded(TBaseVirtualTree::NodeOf(i), true);
    });
    connect(TreeView, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (!FSyncing) VirtualStringTree1->SetExpanded(TBaseVirtualTree::NodeOf(i), false);
    });
    // Must come after setModel, which gives the view a new selection model; a connection to the
    // earlier one would not report anything.
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (FSyncing) return;
        PVirtualNode n = TBaseVirtualTree::NodeOf(i);
        VirtualStringTree1->ClearSelection();
        VirtualStringTree1->SetSelected(n, true);
        VirtualStringTree1->SetFocusedNode(n);
        TreeChange(n);
    });
    connect(TreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PVirtualNode n = TBaseVirtualTree::NodeOf(TreeView->indexAt(at));
        // TreeGetPopupMenu refuses a node that is not selected, so the node under the mouse is
        // selected first.
        if (n) SelectNode(n);
        clearMenu();
        try {
            if (TreeGetPopupMenu(n)) PopupMenu1->popup(TreeView->viewport()->mapToGlobal(at));
        } catch (const Exception& e) {
            showError(e.Message());
        }
    });

    // SetDefaultNodeHeight casts the view's delegate to this class without a check, so a
    // replacement must be of this type or derived from it.
    TreeView->setItemDelegate(new TNodeHeightDelegate(TreeView));

    RegisterTreeFrame(this);
    SyncView();
    ApplyTheme();
    FThemeChanged = kx::addIdeThemeChanged([this] { ApplyTheme(); });
}

void TExplorerTreeFrame::SetDefaultNodeHeight(int AHeight)
{
    FDefaultNodeHeight = AHeight;
    static_cast<TNodeHeightDelegate*>(TreeView->itemDelegate())->Height = AHeight;
    // The view keeps the row heights it has measured; a new layout makes it ask the delegate
    // again.
    TreeView->doItemsLayout();
}

void TExplorerTreeFrame::ApplyTheme()
{
    QPalette palette = TreeView->palette();
    palette.setColor(QPalette::Base, ColorToQColor(kx::ideThemeColor(clThemeWindow)));
    TreeView->setPalette(palette);
}

TExplorerTreeFrame::~TExplorerTreeFrame()
{
    // The theme callback captures this frame, so it is dropped before anything else is taken down.
    FThemeChanged.reset();
    UnregisterTreeFrame(this);
    // Cleared ahead of the nodes, so it never points to a deleted one.
    FSelectedNode = nullptr;
    VirtualStringTree1->Clear();
}

void TExplorerTreeFrame::showError(const QString& AMessage) { MessageDlg(AMessage, mtError, mbOK); }

void TExplorerTreeFrame::SyncView()
{
    // The tree is the master here: expansion and selection go from it to the view, and the
    // handlers stay quiet meanwhile. The flag ends as false whatever it was before, so callers
    // that set it themselves can leave the clearing to this method. They must call TreeChange on
    // their own, as the current-row handler does not run.
    FSyncing = true;
    TBaseVirtualTree* tree = VirtualStringTree1;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        TreeView->setExpanded(tree->IndexOf(n), tree->Expanded(n));
    PVirtualNode selected = tree->GetFirstSelected();
    if (selected) TreeView->setCurrentIndex(tree->IndexOf(selected));
    else TreeView->selectionModel()->clearSelection();
    FSyncing = false;
}

bool TExplorerTreeFrame::TreeExpanding(PVirtualNode ANode)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    TNodeData* data = TDataNodeHelper::GetNodeData(tree, ANode);
    // Children that exist are kept, so they are built just on the first expansion or after
    // RefreshChildNodes has removed them.
    if (!data || !data->Item || tree->ChildCount(ANode) > 0) return true;
    try {
        TScopeList stack;
        // Starts from the scopes stored in the node, which already include those of its parents at
        // the time it was made.
        stack.AddRange(data->Scopes);
        TDataNodeHelper::AddChildNodes(tree, ANode, &stack, data->Item->GetItemsArray(), false);
    } catch (const Exception& e) {
        showError(e.Message());
        // The node stays closed if its children could not be built.
        return false;
    }
    return true;
}

PVirtualNode TExplorerTreeFrame::FindNode(QObject* AIdentity, const IPtr<IOTADataExplorerItem>& AItem)
{
    if (!AIdentity) return nullptr;
    TBaseVirtualTree* tree = VirtualStringTree1;
    PVirtualNode node = TDataNodeHelper::FindIdentityNode(tree, AIdentity);
    // Several nodes may share an identity, and the item tells them apart. The search goes on from
    // the first node with that identity, through its subtree and its later siblings, and gives
    // null if the item is not found there.
    if (node && AItem && !TDataNodeHelper::SameItem(TDataNodeHelper::GetNodeItem(tree, node), AItem))
        node = TDataNodeHelper::FindItemNode(tree, node, AItem);
    return node;
}

void TExplorerTreeFrame::RefreshChildNodes(PVirtualNode ANode, bool ARecurse)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    // Made before any child is deleted, since the selection and the top row are to be put back
    // from it at the end.
    TTreeViewState state(static_cast<ITreeFrame*>(this));
    const IPtr<IOTADataExplorerItem> item = TDataNodeHelper::GetNodeItem(tree, ANode);
    if (!item || Supports<IOTADataExplorerRootItem>(item)) return;
    // True just when the selected node lies beneath ANode and is about to be deleted. If ANode
    // itself is selected, it survives and stays selected, so the answer is false.
    const bool selectedBelow = [&] {
        for (PVirtualNode p = FSelectedNode; p; p = tree->NodeParent(p))
            if (p == ANode) return p != FSelectedNode;
        return false;
    }();
    if (selectedBelow) FSelectedNode = nullptr;
    // The view follows the tree once the state is back, not while the
    // children go (its current row would move up meanwhile).
    FSyncing = true;
    // Leaves the node closed, empty and marked as expandable; the next expansion then builds the
    // children anew through TreeExpanding.
    tree->DeleteChildren(ANode);
    tree->SetExpanded(ANode, false);
    tree->SetHasChildren(ANode, true);
    // The destructor syncs the view on every way out. If the refresh below raises, FSyncing would
    // otherwise stay set and the view would stop passing on the user's actions.
    struct Resync {
        TExplorerTreeFrame* f;
        ~Resync() { f->SyncView(); }
    } resync{this};
    if (tree->ChildCount(ANode) == 0) {
        TScopeList stack;
        stack.AddRange(TDataNodeHelper::GetNodeData(tree, ANode)->Scopes);
        // Makes no nodes: it has the collections below this item evaluate their refresh values, so
        // the next expansion lists current data.
        TDataNodeHelper::RefreshChildNodes(tree, ANode, &stack, item->GetItemsArray(), ARecurse);
    }
    state.RestoreSelection();
    state.RestoreTop();
    // Restoring the selection works on the tree, not through TreeChange, so the frame's own
    // pointer is brought in line here.
    if (PVirtualNode selected = tree->GetFirstSelected()) FSelectedNode = selected;
}

void TExplorerTreeFrame::RefreshNode(QObject* AIdentity, const IPtr<IOTADataExplorerItem>& AItem, bool AChildren)
{
    PVirtualNode node = FindNode(AIdentity, AItem);
    if (!node) return;
    VirtualStringTree1->InvalidateNode(node);
    if (AChildren) RefreshChildNodes(node, true);
}

void TExplorerTreeFrame::DeleteNode(QObject* AIdentity)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    PVirtualNode node = AIdentity ? TDataNodeHelper::FindIdentityNode(tree, AIdentity) : nullptr;
    if (!node) return;
    PVirtualNode next = nullptr;
    const bool wasSelected = tree->Selected(node);
    // The successor has to be chosen while the node still exists: next sibling, else previous
    // sibling, else parent. Among T1, T2 and T3, deleting T2 selects T3, deleting T3 selects T2,
    // and deleting an only child selects its parent. Top-level nodes have no parent node, so their
    // siblings are read from the invisible root.
    if (wasSelected) {
        next = tree->GetNextSibling(node);
        if (!next && node->Index > 0)
            next = tree->NodeParent(node) ? tree->NodeParent(node)->Children[size_t(node->Index - 1)].get()
                                          : tree->RootNode()->Children[size_t(node->Index - 1)].get();
        if (!next) next = tree->NodeParent(node);
    }
    // Covers both the node itself and a selected node anywhere beneath it, since the whole subtree
    // is deleted.
    for (PVirtualNode p = FSelectedNode; p; p = tree->NodeParent(p))
        if (p == node) FSelectedNode = nullptr;
    // Removing rows can move the view's current row; the flag keeps that from running TreeChange
    // in the middle of the deletion.
    FSyncing = true;
    tree->DeleteNode(node);
    FSyncing = false;
    if (wasSelected && next) SelectNode(next);
    else SyncView();
}

void TExplorerTreeFrame::SelectNewChildNode(QObject* AParentIdentity, const IPtr<IOTADataExplorerItem>& AItem,
                                            const QString& AName)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    PVirtualNode parent = FindNode(AParentIdentity, AItem);
    if (!parent) return;
    // The order matters: the refresh removes the old children, expanding builds them again with
    // the new one among them, and only then can it be found by name.
    RefreshChildNodes(parent, false);
    tree->SetExpanded(parent, true);
    PVirtualNode child = TDataNodeHelper::FindChildNodeName(tree, parent, AName, false);
    if (child) {
        tree->ClearSelection();
        tree->SetSelected(child, true);
        // The focus moves to the new child if some node had it already; otherwise the child is
        // just scrolled into view.
        if (tree->FocusedNode()) tree->SetFocusedNode(child);
        else tree->ScrollIntoView(child, false);
    }
    SyncView();
    // SyncView keeps the selection handler quiet, so the change is reported here.
    if (child) TreeChange(child);
}

void TExplorerTreeFrame::RefreshChildNode(QObject* AParentIdentity, const IPtr<IOTADataExplorerItem>& AItem,
                                          const QString& AName, bool AChildren)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    PVirtualNode parent = FindNode(AParentIdentity, AItem);
    if (!parent) return;
    // Looks deeper than the direct children, unlike SelectNewChildNode, and takes the first node
    // with that name.
    PVirtualNode node = TDataNodeHelper::FindChildNodeName(tree, parent, AName, true);
    if (!node) return;
    tree->InvalidateNode(node);
    if (AChildren) RefreshChildNodes(node, true);
}

void TExplorerTreeFrame::TreeChange(PVirtualNode ANode)
{
    // The menu is emptied even if the node is the same, as its entries were made for an earlier
    // request.
    clearMenu();
    if (ANode == FSelectedNode) return;
    FSelectedNode = ANode;
    TNodeData* data = TDataNodeHelper::GetNodeData(VirtualStringTree1, ANode);
    if (!data || !data->Item) return;
    // The object is passed on even when it is null, so a node with nothing to inspect is reported
    // too.
    if (const auto s = service()) s->ObjInspectorSelect(data->GetInspectObj());
}

// The entries are owned by the menu, so QMenu deletes them on clearing.
void TExplorerTreeFrame::clearMenu() { PopupMenu1->clear(); }

void TExplorerTreeFrame::FillPopUpMenu(PVirtualNode ANode, QMenu* AMenuItem)
{
    if (!AMenuItem) return;
    TNodeData* data = TDataNodeHelper::GetNodeData(VirtualStringTree1, ANode);
    if (!data || !data->Item) return;
    for (const IPtr<IOTADataExplorerCommand>& command : data->Item->GetCommandsArray()) {
        auto* entry = new TTreeMenuItem(AMenuItem, command, data->Item, data->Scopes);
        // Has to run before the three reads below, which take the command's state for this item
        // and these scopes.
        command->Update(data->Item, data->Scopes);
        entry->setVisible(command->GetVisible());
        entry->setEnabled(command->GetEnabled());
        entry->setText(command->GetCaption());
        AMenuItem->addAction(entry);
    }
}

bool TExplorerTreeFrame::TreeGetPopupMenu(PVirtualNode ANode)
{
    clearMenu();
    // A click on empty space gives a null node and no menu.
    if (!ANode || !VirtualStringTree1->Selected(ANode)) return false;
    TNodeData* data = TDataNodeHelper::GetNodeData(VirtualStringTree1, ANode);
    if (!data || !data->Item || data->Item->GetCommandsArray().isEmpty()) return false;
    FillPopUpMenu(ANode, PopupMenu1);
    return true;
}

void TExplorerTreeFrame::SelectNode(PVirtualNode ANode)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    if (!ANode) return;
    tree->ClearSelection();
    tree->SetSelected(ANode, true);
    tree->SetFocusedNode(ANode);
    // The view is brought in line before TreeChange reports the node; a null node has already
    // returned above and leaves the selection alone.
    SyncView();
    TreeChange(ANode);
}

void TExplorerTreeFrame::gotoNode(PVirtualNode ANode)
{
    if (!ANode) return;
    TDataNodeHelper::GotoNode(VirtualStringTree1, ANode, true);
    SyncView();
    // Comes after SyncView, because the view can scroll to a row only once the parents are
    // expanded there as well.
    TreeView->scrollTo(VirtualStringTree1->IndexOf(ANode), QAbstractItemView::PositionAtCenter);
    TreeChange(ANode);
}

void TExplorerTreeFrame::ButtonShortcutClick(QObject* Sender)
{
    TBaseVirtualTree* tree = VirtualStringTree1;
    PVirtualNode node = FSelectedNode;
    if (!node) return;
    PVirtualNode parent = tree->NodeParent(node);
    const auto previousSibling = [tree](PVirtualNode n) -> PVirtualNode {
        if (n->Index == 0) return nullptr;
        PVirtualNode p = tree->NodeParent(n);
        // Top-level nodes have no parent node, so their siblings are found under the invisible
        // root.
        return (p ? p : tree->RootNode())->Children[size_t(n->Index - 1)].get();
    };
    if (Sender == ButtonParentPrev) {
        gotoNode(parent);
    } else if (Sender == ButtonPrev) {
        PVirtualNode prev = previousSibling(node);
        // The first child goes to its parent; a first node at top level has neither, and gotoNode
        // ignores null.
        gotoNode(prev ? prev : parent);
    } else if (Sender == ButtonNext) {
        PVirtualNode next = tree->GetNextSibling(node);
        // The last sibling is opened and its first child taken instead. If it has no children
        // either, the selection stays where it is.
        if (!next) {
            tree->SetExpanded(node, true);
            next = tree->GetFirstChild(node);
        }
        gotoNode(next);
    } else if (Sender == ButtonParentNext) {
        if (parent) gotoNode(tree->GetNextSibling(parent));
    } else if (Sender == ButtonRefresh) {
        tree->InvalidateNode(node);
        // Refreshes the selected node directly, so it works for nodes without an identity too.
        RefreshChildNodes(node, true);
    }
}

void TExplorerTreeFrame::RefreshKey()
{
    TNodeData* data = TDataNodeHelper::GetNodeData(VirtualStringTree1, FSelectedNode);
    // Goes through FindNode by identity and item, so a node whose identity is null is not
    // refreshed by the key.
    if (FSelectedNode && data && data->Item) RefreshNode(data->GetIdentity(), data->Item, true);
}

QMimeData* TExplorerTreeFrame::CreateDataObject()
{
    TNodeData* data = TDataNodeHelper::GetNodeData(VirtualStringTree1, FSelectedNode);
    // The result is never null: a node with no component streams gives empty mime data, and the
    // drag takes ownership either way.
    if (FSelectedNode && data && data->Item && data->GetCanDrop()) return new TDataObject(*data);
    return new QMimeData;
}

bool TExplorerTreeFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        try {
            RefreshKey();
        } catch (const Exception& e) {
            showError(e.Message());
        }
        // F5 is used up here even after an error, so the view does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ExplorerTree
