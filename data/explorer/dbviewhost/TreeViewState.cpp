// The explorer tree's state across a rebuild (see TreeViewState.h).
#include "dbviewhost/TreeViewState.h"

// Records which tree nodes are expanded, selected, focused or at the top, and finds them again by
// name once the tree has been rebuilt. Construction saves the state; the first restore call merges
// the saved paths into one name tree and walks it beside the live tree. Both restore calls share
// that single lookup, so they must come after the rebuild.
TNodePathTreeItem* TNodePathTreeItem::AddChild(const QString& Name, const TNodePath* Path)
{
    FChildren.push_back(std::make_unique<TNodePathTreeItem>(Name, Path));
    return FChildren.back().get();
}

TNodePathTreeItem* TNodePathTreeItem::FindChild(const QString& Name) const
{
    for (const auto& c : FChildren)
        if (c->Name() == Name) return c.get();
    return nullptr;
}

void TNodePathTree::MergePath(const TNodePath* Path)
{
    const QStringList& names = Path->Names();
    if (names.isEmpty() || names.first().isEmpty()) return;
    if (!FRoot) FRoot = std::make_unique<TNodePathTreeItem>(names.first(), Path);
    TNodePathTreeItem* element = FRoot.get();
    // With A, B, C merged first, A, B, D reuses A and B and adds just D. Reused elements keep the
    // path that made them.
    for (qsizetype i = 1; i < names.size() && !names[i].isEmpty(); ++i) {
        TNodePathTreeItem* child = element->FindChild(names[i]);
        element = child ? child : element->AddChild(names[i], Path);
    }
}

TTreeViewState::TTreeViewState(ITreeFrame* Frame) : FTreeFiles(Frame ? Frame->GetTree() : nullptr) { save(); }
TTreeViewState::TTreeViewState(TBaseVirtualTree* Tree) : FTreeFiles(Tree) { save(); }

TItemState* TTreeViewState::saveNode(PVirtualNode Node)
{
    // A node that is both top and focused can arrive here twice; the dictionary gives both roles
    // the same entry.
    if (TItemState* s = FNodeDictionary.value(Node)) return s;
    auto state = std::make_unique<TItemState>();
    state->Selected = FTreeFiles->Selected(Node);
    state->Expanded = FTreeFiles->Expanded(Node);
    state->Item = TDataNodeHelper::GetNodeItem(FTreeFiles, Node);
    TDataNodeHelper::GetNodePath(FTreeFiles, Node, state->NodePath);
    TItemState* s = state.get();
    // The list owns each entry through a pointer, so the entry and its path keep their addresses
    // as the list grows.
    FItems.push_back(std::move(state));
    FNodeDictionary.insert(Node, s);
    return s;
}

void TTreeViewState::save()
{
    if (!FTreeFiles) return;
    const PVirtualNode top = FTreeFiles->TopNode();
    const PVirtualNode focused = FTreeFiles->FocusedNode();
    for (PVirtualNode n = FTreeFiles->GetFirst(); n; n = TDataNodeHelper::GetNextNode(n)) {
        TItemState* s = nullptr;
        // An expanded node under a collapsed parent is skipped unless it is selected.
        if ((FTreeFiles->Expanded(n) && FTreeFiles->FullyVisible(n)) || FTreeFiles->Selected(n)) s = saveNode(n);
        if (n == top) FFirstVisible = s ? s : saveNode(n);
        if (n == focused) FFocused = s ? s : saveNode(n);
    }
}

void TTreeViewState::findBelow(PVirtualNode Node, const TNodePathTreeItem* Element)
{
    if (!Element->HasChildren()) return;
    // Children are loaded on expansion, so this must precede the search among them. It also opens
    // the ancestors of saved nodes.
    FTreeFiles->SetExpanded(Node, true);
    for (const auto& child : Element->ChildItems()) {
        PVirtualNode found = nullptr;
        for (PVirtualNode c = FTreeFiles->GetFirstChild(Node); c && !found; c = FTreeFiles->GetNextSibling(c))
            if (TDataNodeHelper::GetNodeName(FTreeFiles, c) == child->Name()) found = c;
        if (!found) continue;
        // The key is the address of a saved path, not its text; findNodes looks entries up by the
        // same address.
        if (!FPathDictionary.contains(child->NodePath())) FPathDictionary.insert(child->NodePath(), found);
        findBelow(found, child.get());
    }
}

void TTreeViewState::findNodes()
{
    if (FHaveNodes || !FTreeFiles) return;
    FHaveNodes = true;
    // The name tree has one root, so only entries sharing the anchor's outermost name are merged.
    const TItemState* anchor = FFocused ? FFocused : FFirstVisible;
    if (!anchor) return;
    TNodePathTree paths;
    for (const auto& s : FItems)
        if (s->NodePath.Peek() == anchor->NodePath.Peek()) paths.MergePath(&s->NodePath);
    const TNodePathTreeItem* root = paths.Root();
    if (!root) return;
    PVirtualNode top = FTreeFiles->GetFirst();
    while (top && TDataNodeHelper::GetNodeName(FTreeFiles, top) != root->Name()) top = FTreeFiles->GetNextSibling(top);
    // No top-level node bears the name any more: nothing is restored.
    if (!top) return;
    findBelow(top, root);
    for (const auto& s : FItems)
        if (!s->Node)
            if (const auto it = FPathDictionary.constFind(&s->NodePath); it != FPathDictionary.constEnd())
                s->Node = *it;
}

void TTreeViewState::RestoreSelection()
{
    findNodes();
    for (const auto& s : FItems) {
        if (!s->Node) continue;
        // Flags are only ever switched on; nodes without a saved entry keep their current state.
        if (s->Expanded) FTreeFiles->SetExpanded(s->Node, true);
        if (s->Selected) FTreeFiles->SetSelected(s->Node, true);
    }
    if (FFocused && FFocused->Node) FTreeFiles->SetFocusedNode(FFocused->Node);
}

void TTreeViewState::RestoreTop()
{
    findNodes();
    // If the saved top node was not found, the scroll position stays as it is.
    if (FFirstVisible && FFirstVisible->Node) FTreeFiles->SetTopNode(FFirstVisible->Node);
}
