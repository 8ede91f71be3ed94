// The state of an explorer tree across a rebuild of part of it: the
// expanded, selected, focused and top nodes are saved by their paths of
// names and found again, level by level, after the children were rebuilt.
//
//     TTreeViewState state(frame);      // saves at once
//     ...delete and rebuild children...
//     state.RestoreSelection();
//     state.RestoreTop();
#pragma once

#include "dbviewhost/DataExplorerImpl.h"
#include "dbviewhost/ExplorerNodesHelper.h"
#include "dbviewhost/Export.h"

#include <QHash>

#include <memory>
#include <vector>

// One element of a merged path tree.
class DBVIEWHOST_EXPORT TNodePathTreeItem {
public:
    TNodePathTreeItem(const QString& Name, const TNodePath* Path) : FName(Name), FNodePath(Path) {}
    TNodePathTreeItem* AddChild(const QString& Name, const TNodePath* Path);
    TNodePathTreeItem* FindChild(const QString& Name) const;
    bool HasChildren() const { return !FChildren.empty(); }
    const QString& Name() const { return FName; }
    const TNodePath* NodePath() const { return FNodePath; }
    const std::vector<std::unique_ptr<TNodePathTreeItem>>& ChildItems() const { return FChildren; }

private:
    QString FName;
    const TNodePath* FNodePath; // of the saved entry whose merge made this element
    std::vector<std::unique_ptr<TNodePathTreeItem>> FChildren;
};

class DBVIEWHOST_EXPORT TNodePathTree {
public:
    // The first merge makes the root element; an empty name ends a path.
    void MergePath(const TNodePath* Path);
    TNodePathTreeItem* Root() const { return FRoot.get(); }

private:
    std::unique_ptr<TNodePathTreeItem> FRoot;
};

class DBVIEWHOST_EXPORT TItemState {
public:
    PVirtualNode Node = nullptr;
    bool Selected = false;
    bool Expanded = false;
    TNodePath NodePath;
    IPtr<IOTADataExplorerItem> Item;
};

class DBVIEWHOST_EXPORT TTreeViewState {
public:
    explicit TTreeViewState(ITreeFrame* Frame);
    explicit TTreeViewState(TBaseVirtualTree* Tree);
    // Expands what was expanded and selects what was selected, in saving
    // order, then focuses the focused node.
    void RestoreSelection();
    // Makes the saved top node the top node again.
    void RestoreTop();
    TBaseVirtualTree* TreeFiles() const { return FTreeFiles; }

private:
    void save();
    TItemState* saveNode(PVirtualNode Node);
    void findNodes();
    void findBelow(PVirtualNode Node, const TNodePathTreeItem* Element);

    std::vector<std::unique_ptr<TItemState>> FItems;
    QHash<PVirtualNode, TItemState*> FNodeDictionary;
    QHash<const TNodePath*, PVirtualNode> FPathDictionary;
    bool FHaveNodes = false;
    TBaseVirtualTree* FTreeFiles;
    TItemState* FFirstVisible = nullptr;
    TItemState* FFocused = nullptr;
};
