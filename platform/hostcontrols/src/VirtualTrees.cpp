// The host's virtual tree (see VirtualTrees.h).
#include "hostcontrols/VirtualTrees.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

// Calls back on Return or on the keypad's Enter and keeps that key press from the watched widget.
// The callback is called unchecked, so it must not be empty.
class TEnterFilter : public QObject {
public:
    TEnterFilter(QObject* Parent, std::function<void()> OnEnter) : QObject(Parent), FOnEnter(std::move(OnEnter)) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FOnEnter();
                return true;
            }
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOnEnter;
};

} // namespace

void kx::onEnterKey(QWidget* View, std::function<void()> OnEnter)
{
    // The view is the filter's parent and deletes it. A second call on the same view installs
    // another filter, which gets the key first and keeps it from the earlier one.
    if (View) View->installEventFilter(new TEnterFilter(View, std::move(OnEnter)));
}

// The root is never shown. It is the Parent of the top-level nodes, while callers see null in its
// place. It counts as expanded and loaded, so OnExpanding is not asked about it.
TBaseVirtualTree::TBaseVirtualTree(QObject* parent) : QAbstractItemModel(parent), root_(new TVirtualNode)
{
    root_->Expanded = true;
    root_->ChildrenLoaded = true;
}

// OnFreeNode is still called from here, so whatever its handler uses must outlive the tree.
TBaseVirtualTree::~TBaseVirtualTree()
{
    // Children are freed (and told) before the model goes.
    while (!root_->Children.empty()) {
        TVirtualNode* n = root_->Children.back().get();
        freeSubtree(n);
        root_->Children.pop_back();
    }
}

PVirtualNode TBaseVirtualTree::AddChild(PVirtualNode Parent)
{
    return insertAt(Parent, int(real(Parent)->Children.size()));
}

// For the two child modes Node is the parent, and null means the top level. For before and after
// it is the sibling: with Index 2 the new node gets row 2 or row 3. The root has no siblings, so
// null gives nullptr there.
PVirtualNode TBaseVirtualTree::InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode)
{
    TVirtualNode* n = real(Node);
    switch (Mode) {
    case amAddChildFirst: return insertAt(Node, 0);
    case amAddChildLast: return insertAt(Node, int(n->Children.size()));
    case amInsertBefore:
    case amInsertAfter:
        if (n == root_.get()) return nullptr;
        return insertAt(NodeParent(n), n->Index + (Mode == amInsertAfter ? 1 : 0));
    case amNoWhere: break;
    }
    return nullptr;
}

// Creates the node and keeps the model in step. The vector may move its pointers, but the nodes
// stay where they are, so the returned pointer is good until the node is freed.
PVirtualNode TBaseVirtualTree::insertAt(PVirtualNode Parent, int Row)
{
    TVirtualNode* p = real(Parent);
    // Views must be told before the children change, and endInsertRows may come only when Index
    // and the flags are right again.
    beginInsertRows(IndexOf(Parent), Row, Row);
    auto node = std::make_unique<TVirtualNode>();
    node->Parent = p;
    PVirtualNode result = node.get();
    p->Children.insert(p->Children.begin() + Row, std::move(node));
    // Index must equal the position among the siblings: inserting at row 1 of 3 children moves the
    // old 1 and 2 to 2 and 3.
    for (size_t i = size_t(Row); i < p->Children.size(); ++i) p->Children[i]->Index = int(i);
    p->HasChildren = true;
    // A node that was given children counts as loaded, so expanding it does not call OnExpanding.
    p->ChildrenLoaded = true;
    ++count_;
    endInsertRows();
    return result;
}

// Clears out a node but leaves it in its parent's Children; the caller removes it there and
// handles the model's row signals.
void TBaseVirtualTree::freeSubtree(TVirtualNode* Node)
{
    // Deepest first: the children, then the node.
    while (!Node->Children.empty()) {
        freeSubtree(Node->Children.back().get());
        Node->Children.pop_back();
    }
    // Both pointers would otherwise outlive the node.
    if (focused_ == Node) focused_ = nullptr;
    if (top_ == Node) top_ = nullptr;
    // Called while Data is still there, so the handler can release what it refers to. The model is
    // in the middle of a removal, so the handler must not add or delete nodes.
    if (OnFreeNode) OnFreeNode(Node);
    Node->Data.reset();
    --count_;
}

void TBaseVirtualTree::DeleteNode(PVirtualNode Node)
{
    if (!Node || Node == root_.get()) return;
    // Parent and row are kept because the erase below destroys Node.
    TVirtualNode* p = Node->Parent;
    const int row = Node->Index;
    beginRemoveRows(IndexOf(NodeParent(Node)), row, row);
    freeSubtree(Node);
    p->Children.erase(p->Children.begin() + row);
    for (size_t i = size_t(row); i < p->Children.size(); ++i) p->Children[i]->Index = int(i);
    endRemoveRows();
}

void TBaseVirtualTree::DeleteChildren(PVirtualNode Node)
{
    TVirtualNode* p = real(Node);
    // Without children the last row would be -1, which is not a range beginRemoveRows accepts.
    if (p->Children.empty()) return;
    beginRemoveRows(IndexOf(Node), 0, int(p->Children.size()) - 1);
    while (!p->Children.empty()) {
        freeSubtree(p->Children.back().get());
        p->Children.pop_back();
    }
    endRemoveRows();
}

void TBaseVirtualTree::Clear()
{
    // One reset replaces the row signals, so views drop their indexes and read the tree anew.
    beginResetModel();
    while (!root_->Children.empty()) {
        freeSubtree(root_->Children.back().get());
        root_->Children.pop_back();
    }
    endResetModel();
}

// Null for a top-level node, so the root does not reach callers.
PVirtualNode TBaseVirtualTree::NodeParent(PVirtualNode Node) const
{
    return !Node || Node->Parent == root_.get() ? nullptr : Node->Parent;
}

PVirtualNode TBaseVirtualTree::GetFirst() const { return GetFirstChild(nullptr); }

PVirtualNode TBaseVirtualTree::GetFirstChild(PVirtualNode Node) const
{
    const TVirtualNode* p = real(Node);
    return p->Children.empty() ? nullptr : p->Children.front().get();
}

PVirtualNode TBaseVirtualTree::GetLastChild(PVirtualNode Node) const
{
    const TVirtualNode* p = real(Node);
    return p->Children.empty() ? nullptr : p->Children.back().get();
}

PVirtualNode TBaseVirtualTree::GetNextSibling(PVirtualNode Node) const
{
    if (!Node || !Node->Parent) return nullptr;
    const auto& siblings = Node->Parent->Children;
    return size_t(Node->Index) + 1 < siblings.size() ? siblings[size_t(Node->Index) + 1].get() : nullptr;
}

int TBaseVirtualTree::ChildCount(PVirtualNode Node) const { return int(real(Node)->Children.size()); }
int TBaseVirtualTree::TotalCount() const { return count_; }

// Next node in tree order: first child, else next sibling, else the next sibling of the nearest
// ancestor that has one. Collapsed and hidden nodes are included; null marks the end.
PVirtualNode TBaseVirtualTree::GetNext(PVirtualNode Node) const
{
    if (!Node) return nullptr;
    if (!Node->Children.empty()) return Node->Children.front().get();
    for (PVirtualNode n = Node; n && n != root_.get(); n = n->Parent)
        if (PVirtualNode s = GetNextSibling(n)) return s;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::GetFirstVisible() const
{
    // Looking at the top level is enough, since a hidden node hides its whole branch.
    PVirtualNode n = GetFirst();
    while (n && !n->Visible) n = GetNextSibling(n);
    return n;
}

PVirtualNode TBaseVirtualTree::GetNextVisible(PVirtualNode Node) const
{
    if (!Node) return nullptr;
    // A collapsed node's children are skipped, and the search goes on with its siblings and then
    // those of its ancestors.
    if (Node->Expanded)
        for (const auto& c : Node->Children)
            if (c->Visible) return c.get();
    for (PVirtualNode n = Node; n && n != root_.get(); n = n->Parent)
        for (PVirtualNode s = GetNextSibling(n); s; s = GetNextSibling(s))
            if (s->Visible) return s;
    return nullptr;
}

// Means that no collapsed or hidden ancestor covers the node; the scroll position plays no part.
bool TBaseVirtualTree::FullyVisible(PVirtualNode Node) const
{
    if (!Node || !Node->Visible) return false;
    for (PVirtualNode p = NodeParent(Node); p; p = NodeParent(p))
        if (!p->Expanded || !p->Visible) return false;
    return true;
}

void TBaseVirtualTree::SetHasChildren(PVirtualNode Node, bool Value)
{
    if (!Node) return;
    Node->HasChildren = Value;
    // Makes the next expansion ask OnExpanding for the children.
    if (Value && Node->Children.empty()) Node->ChildrenLoaded = false;
    const QModelIndex i = IndexOf(Node);
    emit dataChanged(i, i);
}

// Gets a node's children on demand through OnExpanding, and returns false only if the handler
// refuses. The handler must not delete Node, which is used again afterwards.
bool TBaseVirtualTree::loadChildren(PVirtualNode Node)
{
    if (Node->ChildrenLoaded || !Node->HasChildren) return true;
    // Set before the call, so that expanding the same node from within the handler does not ask
    // again. A refusal takes it back, and the next attempt asks once more.
    Node->ChildrenLoaded = true;
    bool allowed = true;
    if (OnExpanding) OnExpanding(Node, allowed);
    if (!allowed) {
        Node->ChildrenLoaded = false;
        return false;
    }
    if (Node->Children.empty()) {
        // The handler added nothing, so the node no longer claims to have children.
        Node->HasChildren = false;
        const QModelIndex i = IndexOf(Node);
        emit dataChanged(i, i);
    }
    return true;
}

void TBaseVirtualTree::SetExpanded(PVirtualNode Node, bool Value)
{
    if (!Node || Node == root_.get()) return;
    if (!Value) {
        Node->Expanded = false;
        return;
    }
    if (Node->Expanded || !loadChildren(Node)) return;
    // A node that turned out to have no children stays collapsed.
    Node->Expanded = !Node->Children.empty();
}

void TBaseVirtualTree::ToggleNode(PVirtualNode Node)
{
    if (Node) SetExpanded(Node, !Node->Expanded);
}

void TBaseVirtualTree::SetSelected(PVirtualNode Node, bool Value)
{
    if (Node && Node != root_.get()) Node->Selected = Value;
}

void TBaseVirtualTree::ClearSelection()
{
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n)) n->Selected = false;
}

PVirtualNode TBaseVirtualTree::GetFirstSelected() const
{
    for (PVirtualNode n = GetFirst(); n; n = GetNext(n))
        if (n->Selected) return n;
    return nullptr;
}

PVirtualNode TBaseVirtualTree::TopNode() const { return top_ ? top_ : GetFirstVisible(); }

void TBaseVirtualTree::SetTopNode(PVirtualNode Node)
{
    // The ancestors are opened so that the node can be seen at the top.
    if (Node && Node != root_.get()) {
        for (PVirtualNode p = NodeParent(Node); p; p = NodeParent(p)) SetExpanded(p, true);
        top_ = Node;
    }
}

// Opens the ancestors, then reports whether the node can be seen; false if it or an ancestor is
// hidden.
bool TBaseVirtualTree::ScrollIntoView(PVirtualNode Node, bool)
{
    if (!Node || Node == root_.get()) return false;
    for (PVirtualNode p = NodeParent(Node); p; p = NodeParent(p)) SetExpanded(p, true);
    return FullyVisible(Node);
}

// ---- the item model ----

QModelIndex TBaseVirtualTree::IndexOf(PVirtualNode Node) const
{
    // Qt uses the invalid index for the invisible root.
    if (!Node || Node == root_.get()) return {};
    // The index carries the node's address for NodeOf to read back, so it must not be used after
    // the node is freed.
    return createIndex(Node->Index, 0, Node);
}

PVirtualNode TBaseVirtualTree::NodeOf(const QModelIndex& Index)
{
    return Index.isValid() ? static_cast<PVirtualNode>(Index.internalPointer()) : nullptr;
}

QModelIndex TBaseVirtualTree::index(int row, int column, const QModelIndex& parent) const
{
    const TVirtualNode* p = real(NodeOf(parent));
    if (column < 0 || column >= columnCount() || row < 0 || size_t(row) >= p->Children.size()) return {};
    return createIndex(row, column, p->Children[size_t(row)].get());
}

QModelIndex TBaseVirtualTree::parent(const QModelIndex& child) const { return IndexOf(NodeParent(NodeOf(child))); }

int TBaseVirtualTree::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    return int(real(NodeOf(parent))->Children.size());
}

// At least one column, so that a tree without a Header still shows its text.
int TBaseVirtualTree::columnCount(const QModelIndex&) const { return qMax(1, int(Header.size())); }

QVariant TBaseVirtualTree::data(const QModelIndex& index, int role) const
{
    PVirtualNode n = NodeOf(index);
    if (!n) return {};
    if (role == Qt::ToolTipRole) return OnGetHint ? QVariant(OnGetHint(n)) : QVariant();
    if (role == Qt::DecorationRole) {
        if (index.column() != 0 || !OnGetImage) return {};
        const QIcon image = OnGetImage(n);
        return image.isNull() ? QVariant() : QVariant(image);
    }
    if (role != Qt::DisplayRole) return {};
    // Takes precedence over OnGetText for every column; OnGetText serves column 0 alone.
    if (OnGetCellText) return OnGetCellText(n, index.column());
    if (index.column() != 0 || !OnGetText) return {};
    return OnGetText(n);
}

QVariant TBaseVirtualTree::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= Header.size()) return {};
    return Header.at(section);
}

void TBaseVirtualTree::InvalidateNode(PVirtualNode Node)
{
    if (!Node || Node == root_.get()) return;
    emit dataChanged(createIndex(Node->Index, 0, Node), createIndex(Node->Index, columnCount() - 1, Node));
}

// The flag lets a view offer to expand a node whose children are not loaded yet.
bool TBaseVirtualTree::hasChildren(const QModelIndex& parent) const
{
    const TVirtualNode* p = real(NodeOf(parent));
    return p->HasChildren || !p->Children.empty();
}

bool TBaseVirtualTree::canFetchMore(const QModelIndex& parent) const
{
    PVirtualNode n = NodeOf(parent);
    return n && n->HasChildren && !n->ChildrenLoaded;
}

void TBaseVirtualTree::fetchMore(const QModelIndex& parent)
{
    // A view calls this when it opens a node, which leads to the same OnExpanding call as
    // SetExpanded. After a refusal canFetchMore stays true, so the view can try again.
    if (PVirtualNode n = NodeOf(parent)) loadChildren(n);
}
