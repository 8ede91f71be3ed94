// The node of the symbol browser's object tree: a compiler symbol with its
// child nodes (owned), its level, its parent and its next sibling.
#pragma once

#include "ornithworkbenchextras/Export.h"

#include "ornithhostcore/PascalSymbols.h"

#include <QList>

#include <memory>

namespace BrTypes {

class ORNITHWORKBENCHEXTRAS_EXPORT TObjTreeNode {
public:
    // No symbol, expanded, no children, level 0, no parent, no next sibling.
    TObjTreeNode();
    // Frees the children; a node that still has a parent leaves it first.
    ~TObjTreeNode();
    TObjTreeNode(const TObjTreeNode&) = delete;
    TObjTreeNode& operator=(const TObjTreeNode&) = delete;

    // Frees the children, the last one first.
    void Clear();
    void Expand() { FExpanded = true; }
    void Collapse() { FExpanded = false; }
    // Expands the node and every node below it.
    void ExpandAll();

    // The child at Index; null out of range.
    TObjTreeNode* GetDescendant(int Index) const;
    int DescendantsSize() const { return FDescendants ? int(FDescendants->size()) : 0; }
    bool Expanded() const { return FExpanded; }
    PSymbol Symbol() const { return FSymbol; }
    void SetSymbol(PSymbol Value) { FSymbol = Value; }
    int Level() const { return FLevel; }
    TObjTreeNode* Parent() const { return FParent; }
    // Leaves the current parent (its previous sibling then links to the
    // node's next sibling) and, with a new parent, becomes its last child
    // one level below it, linked from the child before.  The node itself
    // or a node below it cannot become its parent (nothing changes).
    void SetParent(TObjTreeNode* Value);
    TObjTreeNode* NextSibling() const { return FNextSibling; }
    void SetNextSibling(TObjTreeNode* Value) { FNextSibling = Value; }

private:
    void Leave();

    PSymbol FSymbol = nullptr;
    bool FExpanded = true;
    std::unique_ptr<QList<TObjTreeNode*>> FDescendants;
    int FLevel = 0;
    TObjTreeNode* FParent = nullptr;
    TObjTreeNode* FNextSibling = nullptr;
};

} // namespace BrTypes
