// The symbol browser's object-tree node (see BrTypes.h).
#include "ornithworkbenchextras/BrTypes.h"

namespace BrTypes {

TObjTreeNode::TObjTreeNode() : FDescendants(std::make_unique<QList<TObjTreeNode*>>()) {}

// Leaving the parent comes first, so the parent's list and the previous sibling's link stop naming
// this node before its children go.
TObjTreeNode::~TObjTreeNode()
{
    Leave();
    Clear();
}

void TObjTreeNode::Clear()
{
    if (!FDescendants) return;
    // Each child is taken off the list and loses its parent pointer before the delete, so its
    // destructor's Leave returns early and does not search the list being emptied.
    while (!FDescendants->isEmpty()) {
        TObjTreeNode* child = FDescendants->takeLast();
        child->FParent = nullptr; // already off the list
        delete child;
    }
}

void TObjTreeNode::ExpandAll()
{
    // Iterative, so a deep tree needs no deep stack.
    QList<TObjTreeNode*> work{this};
    while (!work.isEmpty()) {
        TObjTreeNode* n = work.takeLast();
        // Expand runs before FDescendants is read, so children it adds are visited too.
        n->Expand();
        if (n->FDescendants) work.append(*n->FDescendants);
    }
}

TObjTreeNode* TObjTreeNode::GetDescendant(int Index) const
{
    if (!FDescendants || Index < 0 || Index >= FDescendants->size()) return nullptr;
    return FDescendants->at(Index);
}

void TObjTreeNode::Leave()
{
    if (!FParent || !FParent->FDescendants) {
        FParent = nullptr;
        return;
    }
    QList<TObjTreeNode*>& siblings = *FParent->FDescendants;
    const qsizetype at = siblings.indexOf(this);
    // The previous sibling is linked past this node: with A, B, C, removing B makes A point at C.
    if (at > 0 && siblings[at - 1]->FNextSibling == this) siblings[at - 1]->FNextSibling = FNextSibling;
    if (at >= 0) siblings.removeAt(at);
    FParent = nullptr;
    FNextSibling = nullptr;
}

void TObjTreeNode::SetParent(TObjTreeNode* Value)
{
    // A node can't go under itself or its own descendant; such a call changes nothing.
    for (TObjTreeNode* p = Value; p; p = p->FParent)
        if (p == this) return;
    Leave();
    FParent = Value;
    if (!FParent) return;
    FLevel = FParent->FLevel + 1;
    if (!FParent->FDescendants) FParent->FDescendants = std::make_unique<QList<TObjTreeNode*>>();
    QList<TObjTreeNode*>& siblings = *FParent->FDescendants;
    if (!siblings.isEmpty()) siblings.last()->FNextSibling = this;
    siblings.append(this);
}

} // namespace BrTypes
