// The host's virtual tree (unit VirtualTrees): a headless tree of nodes
// that a Qt view shows as an item model.  Nodes are made empty and carry a
// data block of the caller's type; a node marked as having children loads
// them when it is first expanded (the OnExpanding event); the top, focused
// and selected nodes are the tree's own state, reachable without a view.
//
//     TBaseVirtualTree tree;
//     tree.OnExpanding = [&](PVirtualNode n, bool& allowed) { loadChildren(n); };
//     tree.OnGetText = [&](PVirtualNode n) { return tree.GetNodeData<Row>(n)->name; };
//     PVirtualNode n = tree.AddChild(nullptr);          // a top-level node
//     tree.GetNodeData<Row>(n)->name = "Tables";
//     tree.SetHasChildren(n, true);
//     tree.SetExpanded(n, true);                        // OnExpanding loads the children
//     QTreeView view; view.setModel(&tree);             // a view shows the same nodes
//
// Nodes are owned by the tree; a deleted node's data block is destroyed
// with it (after OnFreeNode), however it is deleted.
#pragma once

#include "rtl/Export.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class TBaseVirtualTree;

// Where InsertNode puts a new node, relative to the node it is given.
enum TVTNodeAttachMode { amNoWhere, amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast };

struct HOSTCONTROLS_EXPORT TVirtualNode {
    TVirtualNode* Parent = nullptr; // the tree's invisible root for a top-level node
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    int Index = 0; // among its parent's children
    bool HasChildren = false;
    bool ChildrenLoaded = false; // expanded once (or children added)
    bool Expanded = false;
    bool Selected = false;
    bool Visible = true;
    std::any Data;
};
using PVirtualNode = TVirtualNode*;

class HOSTCONTROLS_EXPORT TBaseVirtualTree : public QAbstractItemModel {
public:
    explicit TBaseVirtualTree(QObject* parent = nullptr);
    ~TBaseVirtualTree() override;

    // ---- nodes ----
    // A new last child of Parent (nullptr: a top-level node).
    PVirtualNode AddChild(PVirtualNode Parent);
    // A new node before or after Node, or as its first or last child
    // (Node nullptr: the tree's root, so the children are top-level
    // nodes); null for amNoWhere, and for a sibling of the root.
    PVirtualNode InsertNode(PVirtualNode Node, TVTNodeAttachMode Mode);
    // Deletes the node with its subtree, deepest first.
    void DeleteNode(PVirtualNode Node);
    void DeleteChildren(PVirtualNode Node);
    void Clear();
    // The node's data block, made (value-initialised) on first use.
    template <class T>
    T* GetNodeData(PVirtualNode Node)
    {
        if (!Node) return nullptr;
        if (!Node->Data.has_value()) Node->Data.emplace<T>();
        return std::any_cast<T>(&Node->Data);
    }

    // ---- structure ----
    PVirtualNode RootNode() const { return root_.get(); }
    // Null for a top-level node.
    PVirtualNode NodeParent(PVirtualNode Node) const;
    PVirtualNode GetFirst() const;
    PVirtualNode GetFirstChild(PVirtualNode Node) const;
    PVirtualNode GetNextSibling(PVirtualNode Node) const;
    PVirtualNode GetLastChild(PVirtualNode Node) const;
    int ChildCount(PVirtualNode Node) const;
    int TotalCount() const;
    // Pre-order over the nodes that exist: first child, next sibling, or
    // the next sibling of the nearest ancestor that has one.
    PVirtualNode GetNext(PVirtualNode Node) const;
    // Pre-order over the nodes whose ancestors are all expanded and visible.
    PVirtualNode GetFirstVisible() const;
    PVirtualNode GetNextVisible(PVirtualNode Node) const;
    // True when every ancestor is expanded and every one, and the node, visible.
    bool FullyVisible(PVirtualNode Node) const;

    // ---- state ----
    bool HasChildren(PVirtualNode Node) const { return Node && Node->HasChildren; }
    void SetHasChildren(PVirtualNode Node, bool Value);
    bool Expanded(PVirtualNode Node) const { return Node && Node->Expanded; }
    // Expanding a node whose children were not loaded yet sends OnExpanding
    // first; a node that then has no children stays collapsed.
    void SetExpanded(PVirtualNode Node, bool Value);
    void ToggleNode(PVirtualNode Node);
    bool IsVisible(PVirtualNode Node) const { return Node && Node->Visible; }
    void SetVisible(PVirtualNode Node, bool Value)
    {
        if (Node) Node->Visible = Value;
    }
    bool Selected(PVirtualNode Node) const { return Node && Node->Selected; }
    void SetSelected(PVirtualNode Node, bool Value);
    void ClearSelection();
    PVirtualNode GetFirstSelected() const;
    PVirtualNode FocusedNode() const { return focused_; }
    void SetFocusedNode(PVirtualNode Node) { focused_ = Node; }
    // The node shown first (nullptr when the tree is empty).
    PVirtualNode TopNode() const;
    void SetTopNode(PVirtualNode Node);
    // Expands the node's ancestors and makes it (centred) the top node's
    // neighbourhood; false for nullptr.
    bool ScrollIntoView(PVirtualNode Node, bool Center);

    // ---- events ----
    std::function<void(PVirtualNode, bool& Allowed)> OnExpanding;
    std::function<void(PVirtualNode)> OnFreeNode;
    std::function<QString(PVirtualNode)> OnGetText;
    // Columns: the header's titles (none: one column without a header).
    // OnGetCellText, when set, gives the text of every column (the hint
    // role asks OnGetHint).
    QStringList Header;
    std::function<QString(PVirtualNode, int Column)> OnGetCellText;
    std::function<QString(PVirtualNode)> OnGetHint;
    // The node's image in the first column (a null icon: none).
    std::function<QIcon(PVirtualNode)> OnGetImage;
    // Tells views that the node's texts changed (a repaint).
    void InvalidateNode(PVirtualNode Node);

    // ---- the item model a view shows ----
    QModelIndex IndexOf(PVirtualNode Node) const;
    static PVirtualNode NodeOf(const QModelIndex& Index);
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    PVirtualNode real(PVirtualNode Node) const { return Node ? Node : root_.get(); }
    PVirtualNode insertAt(PVirtualNode Parent, int Row);
    void freeSubtree(TVirtualNode* Node);
    // Sends OnExpanding once for a node marked as having children; false
    // when the handler refused.
    bool loadChildren(PVirtualNode Node);
    std::unique_ptr<TVirtualNode> root_;
    PVirtualNode focused_ = nullptr;
    PVirtualNode top_ = nullptr;
    int count_ = 0;
};

class QWidget;

namespace kx {
// Runs OnEnter when Return or Enter is pressed in a tree's view (the key
// goes no further); the filter goes with the view.
HOSTCONTROLS_EXPORT void onEnterKey(QWidget* View, std::function<void()> OnEnter);
} // namespace kx
