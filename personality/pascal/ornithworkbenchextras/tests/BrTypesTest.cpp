// The object-tree node: sibling links as children are appended and moved,
// levels, ExpandAll over a collapsed subtree, Clear and the child lookups.
#include "ornithworkbenchextras/BrTypes.h"

#include <gtest/gtest.h>

using BrTypes::TObjTreeNode;

namespace {

TEST(ObjTreeNode, StartsEmptyExpandedAtLevelZero)
{
    // A node on its own must already be usable: no symbol, no parent, no siblings, no children,
    // yet expanded.
    TObjTreeNode n;
    EXPECT_EQ(n.Symbol(), nullptr);
    EXPECT_TRUE(n.Expanded());
    EXPECT_EQ(n.DescendantsSize(), 0);
    EXPECT_EQ(n.Level(), 0);
    EXPECT_EQ(n.Parent(), nullptr);
    EXPECT_EQ(n.NextSibling(), nullptr);
    // An index with no child behind it gives null, so a caller may probe without asking for the
    // size first.
    EXPECT_EQ(n.GetDescendant(0), nullptr);
    TSymbol s;
    // The symbol is a local declared after the node, so it is destroyed first. The node may hold
    // the pointer but must not own it or use it in its destructor.
    n.SetSymbol(&s);
    EXPECT_EQ(n.Symbol(), &s);
}

TEST(ObjTreeNode, AppendedChildrenAreLinkedInOrder)
{
    TObjTreeNode root;
    auto* a = new TObjTreeNode;
    auto* b = new TObjTreeNode;
    auto* c = new TObjTreeNode;
    // SetParent appends, so the loop order a, b, c becomes both the index order 0, 1, 2 and the
    // order of the sibling chain.
    for (TObjTreeNode* n : {a, b, c}) n->SetParent(&root);
    ASSERT_EQ(root.DescendantsSize(), 3);
    EXPECT_EQ(root.GetDescendant(0), a);
    EXPECT_EQ(root.GetDescendant(2), c);
    // One past the last child and a negative index both give null.
    EXPECT_EQ(root.GetDescendant(3), nullptr);
    EXPECT_EQ(root.GetDescendant(-1), nullptr);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(b->NextSibling(), c);
    EXPECT_EQ(c->NextSibling(), nullptr);
    EXPECT_EQ(b->Parent(), &root);
    EXPECT_EQ(b->Level(), 1);
    auto* grand = new TObjTreeNode;
    grand->SetParent(b);
    // Level counts the steps up to the root: root is 0, b is 1, grand is 2.
    EXPECT_EQ(grand->Level(), 2);
}

TEST(ObjTreeNode, MovingAChildRelinksBothParents)
{
    TObjTreeNode left, right;
    auto* a = new TObjTreeNode;
    auto* b = new TObjTreeNode;
    auto* c = new TObjTreeNode;
    for (TObjTreeNode* n : {a, b, c}) n->SetParent(&left);
    auto* d = new TObjTreeNode;
    d->SetParent(&right);
    // b already has a parent, so this must take it out of left as well as append it to right. Left
    // goes from a, b, c to a, c and right from d to d, b. Hence a must skip to c, and b must lose
    // its old link to c because it is now last.
    b->SetParent(&right);
    EXPECT_EQ(left.DescendantsSize(), 2);
    EXPECT_EQ(a->NextSibling(), c);
    EXPECT_EQ(right.DescendantsSize(), 2);
    EXPECT_EQ(d->NextSibling(), b);
    EXPECT_EQ(b->NextSibling(), nullptr);
    // A node cannot go below itself.
    auto* e = new TObjTreeNode;
    e->SetParent(b);
    // e is a child of b, so accepting this would close a cycle and cut both off from the root. The
    // call is ignored and b stays under right.
    b->SetParent(e);
    EXPECT_EQ(b->Parent(), &right);
    b->SetParent(b);
    EXPECT_EQ(b->Parent(), &right);
    // A freed child leaves its parent's list.
    delete c;
    // With c deleted, a is the last child. A link left over from before would point to freed
    // memory.
    EXPECT_EQ(left.DescendantsSize(), 1);
    EXPECT_EQ(a->NextSibling(), nullptr);
}

TEST(ObjTreeNode, ExpandAllReachesEveryNodeAndClearFreesChildren)
{
    TObjTreeNode root;
    QList<TObjTreeNode*> all;
    TObjTreeNode* parent = &root;
    // Each round hangs n and a leaf below the current parent, then goes down into n. Four rounds
    // give eight nodes, two on each of levels 1 to 4.
    for (int i = 0; i < 4; ++i) {
        auto* n = new TObjTreeNode;
        n->SetParent(parent);
        auto* leaf = new TObjTreeNode;
        leaf->SetParent(parent);
        all << n << leaf;
        parent = n;
    }
    root.Collapse();
    // Every node is collapsed, so ExpandAll must go through collapsed nodes to reach the deeper
    // ones.
    for (TObjTreeNode* n : all) n->Collapse();
    root.ExpandAll();
    EXPECT_TRUE(root.Expanded());
    for (TObjTreeNode* n : all) EXPECT_TRUE(n->Expanded()) << n->Level();
    all.first()->Collapse();
    // This frees everything from level 2 down. Of the pointers in all, only the first two, the
    // children of root, may still be used, and only until root.Clear().
    all.first()->Clear();
    EXPECT_EQ(all.first()->DescendantsSize(), 0);
    root.Clear();
    EXPECT_EQ(root.DescendantsSize(), 0);
}

} // namespace
