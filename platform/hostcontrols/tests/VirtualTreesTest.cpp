// The host's virtual tree: nodes and their data blocks, loading children on
// expansion, pre-order and visible walks, selection, focus and top node,
// and the item model a Qt view shows.
#include "hostcontrols/VirtualTrees.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QTreeView>

namespace {

// Each data block holds a copy of the fixture's token, so the token's use count less one is the
// number of blocks not yet freed.
struct Row {
    QString name;
    std::shared_ptr<int> alive; // counts the data blocks still held
};

struct TreeTest : ::testing::Test {
    TBaseVirtualTree tree;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    int loads = 0;

    // A null parent adds a top-level node. The data block is filled after AddChild returns, so the
    // node exists for a moment without its name.
    PVirtualNode add(PVirtualNode parent, const QString& name)
    {
        PVirtualNode n = tree.AddChild(parent);
        *tree.GetNodeData<Row>(n) = Row{name, token};
        return n;
    }
    // Gives "-" for no node, so it can be called with the result of a failed lookup.
    QString name(PVirtualNode n) { return n ? tree.GetNodeData<Row>(n)->name : QStringLiteral("-"); }
    // Both walks start at the first node and end at null; the visible one steps over hidden nodes
    // and over children of collapsed ones.
    QStringList walk(bool visibleOnly)
    {
        QStringList out;
        for (PVirtualNode n = visibleOnly ? tree.GetFirstVisible() : tree.GetFirst(); n;
             n = visibleOnly ? tree.GetNextVisible(n) : tree.GetNext(n))
            out << name(n);
        return out;
    }
    void SetUp() override
    {
        tree.OnGetText = [this](PVirtualNode n) { return name(n); };
        // A lazy node "L" loads two children the first time it expands.
        tree.OnExpanding = [this](PVirtualNode n, bool&) {
            // Counts each request, not only those for "L", so nodes that load nothing add to the
            // total too.
            ++loads;
            if (name(n) == QLatin1String("L")) {
                add(n, QStringLiteral("L1"));
                add(n, QStringLiteral("L2"));
            }
        };
    }
};

} // namespace

TEST_F(TreeTest, PreOrderWalksEveryNodeAndVisibleWalksOnlyExpandedOnes)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    PVirtualNode b = add(a, QStringLiteral("B"));
    // The inner call returns C, which becomes the parent of D. The tree is A with B and E, B with
    // C, C with D, and F with G.
    add(add(b, QStringLiteral("C")), QStringLiteral("D"));
    add(a, QStringLiteral("E"));
    PVirtualNode f = add(nullptr, QStringLiteral("F"));
    add(f, QStringLiteral("G"));
    EXPECT_EQ(walk(false), QStringList({"A", "B", "C", "D", "E", "F", "G"}));
    EXPECT_EQ(tree.TotalCount(), 7);
    EXPECT_EQ(walk(true), QStringList({"A", "F"})) << "nothing expanded";
    tree.SetExpanded(a, true);
    tree.SetExpanded(b, true);
    // C is shown but was never expanded, so D is missing; G is missing because F is collapsed.
    EXPECT_EQ(walk(true), QStringList({"A", "B", "C", "E", "F"}));
    // B stays expanded, but hiding it takes C out of the walk as well.
    tree.SetVisible(b, false);
    EXPECT_EQ(walk(true), QStringList({"A", "E", "F"}));
    EXPECT_FALSE(tree.FullyVisible(b));
    EXPECT_FALSE(tree.FullyVisible(tree.GetFirstChild(b))) << "under a hidden node";
    // A top-level node reports no parent; the root above it is not handed out.
    EXPECT_EQ(tree.NodeParent(a), nullptr);
    EXPECT_EQ(tree.NodeParent(b), a);
    EXPECT_EQ(tree.GetNextSibling(a), f);
    // G is the last node of all, so the walk ends. Asking for the node after null gives null too
    // and does not start again from the top.
    EXPECT_EQ(tree.GetNext(tree.GetLastChild(f)), nullptr);
    EXPECT_EQ(tree.GetNext(nullptr), nullptr);
}

TEST_F(TreeTest, ExpandingLoadsChildrenOnceAndANodeWithoutThemStaysCollapsed)
{
    PVirtualNode lazy = add(nullptr, QStringLiteral("L"));
    PVirtualNode empty = add(nullptr, QStringLiteral("N"));
    // The mark only announces children: ChildCount stays 0 until an expansion has loaded them.
    tree.SetHasChildren(lazy, true);
    tree.SetHasChildren(empty, true);
    EXPECT_EQ(tree.ChildCount(lazy), 0);
    tree.SetExpanded(lazy, true);
    EXPECT_TRUE(tree.Expanded(lazy));
    EXPECT_EQ(tree.ChildCount(lazy), 2);
    // Collapses and expands again. The children are there by now, so OnExpanding is not asked a
    // second time.
    tree.ToggleNode(lazy);
    tree.ToggleNode(lazy);
    EXPECT_TRUE(tree.Expanded(lazy));
    EXPECT_EQ(loads, 1) << "children load once";
    // The handler adds nothing for "N", which still counts as a load, the second.
    tree.SetExpanded(empty, true);
    EXPECT_FALSE(tree.Expanded(empty));
    EXPECT_FALSE(tree.HasChildren(empty)) << "no children: the mark goes";

    // A handler may refuse: the node stays collapsed and asks again next time.
    PVirtualNode refused = add(nullptr, QStringLiteral("R"));
    tree.SetHasChildren(refused, true);
    // Replaces the fixture's handler but counts on in the same variable: one for L, one for N and
    // two for R.
    tree.OnExpanding = [&](PVirtualNode, bool& allowed) {
        allowed = false;
        ++loads;
    };
    tree.SetExpanded(refused, true);
    tree.SetExpanded(refused, true);
    EXPECT_FALSE(tree.Expanded(refused));
    EXPECT_EQ(loads, 4) << "L, N and R twice";
}

TEST_F(TreeTest, DeletingFreesTheSubtreesDataDeepestFirstAndForgetsFocusAndTop)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    PVirtualNode b = add(a, QStringLiteral("B"));
    add(b, QStringLiteral("C"));
    PVirtualNode d = add(nullptr, QStringLiteral("D"));
    QStringList freed;
    // The handler reads the node's name, so it has to run while the data block still exists.
    tree.OnFreeNode = [&](PVirtualNode n) { freed << name(n); };
    // Four data blocks and the fixture's own token.
    EXPECT_EQ(token.use_count(), 5);
    // Focus, top and selection are all put on B, while A is deleted: the tree has to forget them
    // for any node in the subtree, not just for the one it is told to delete.
    tree.SetFocusedNode(b);
    tree.SetTopNode(b);
    tree.SetSelected(b, true);
    EXPECT_EQ(tree.GetFirstSelected(), b);
    tree.DeleteNode(a);
    EXPECT_EQ(freed, QStringList({"C", "B", "A"}));
    // The blocks of A, B and C are gone, which leaves D's and the fixture's token.
    EXPECT_EQ(token.use_count(), 2) << "data blocks released";
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    EXPECT_EQ(tree.TopNode(), d) << "the first visible node";
    EXPECT_EQ(tree.GetFirstSelected(), nullptr);
    EXPECT_EQ(tree.GetFirst(), d);
    // D was the second top-level node, with index 1.
    EXPECT_EQ(d->Index, 0) << "siblings renumbered";
    // Also leaves no node for the fixture's tree to free later, when the local list that
    // OnFreeNode captures is gone.
    tree.Clear();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(tree.TotalCount(), 0);
    EXPECT_EQ(tree.TopNode(), nullptr);
}

TEST_F(TreeTest, TopAndScrollingExpandTheAncestors)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    PVirtualNode b = add(a, QStringLiteral("B"));
    PVirtualNode c = add(b, QStringLiteral("C"));
    EXPECT_FALSE(tree.ScrollIntoView(nullptr, true));
    // C lies under two collapsed nodes, and both have to open before it can be shown.
    EXPECT_TRUE(tree.ScrollIntoView(c, true));
    EXPECT_TRUE(tree.Expanded(a) && tree.Expanded(b));
    // Only A is collapsed again, so SetTopNode has to open the ancestor itself.
    tree.SetExpanded(a, false);
    tree.SetTopNode(c);
    EXPECT_EQ(tree.TopNode(), c);
    EXPECT_TRUE(tree.Expanded(a));
}

TEST_F(TreeTest, AViewShowsTheSameNodesAndItsExpansionLoadsChildren)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    add(a, QStringLiteral("B"));
    PVirtualNode lazy = add(nullptr, QStringLiteral("L"));
    tree.SetHasChildren(lazy, true);
    // A local of the test, so the view is destroyed before the fixture's tree, which is its model.
    QTreeView view;
    view.setModel(&tree);
    EXPECT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("A"));
    EXPECT_EQ(tree.rowCount(tree.index(0, 0)), 1);
    // Goes down from A to its child and back up; the parent has to compare equal to the index it
    // started from.
    EXPECT_EQ(tree.parent(tree.index(0, 0, tree.index(0, 0))), tree.index(0, 0));
    // The model says there are children while it has no rows for them yet, so a view can offer to
    // expand the node.
    EXPECT_TRUE(tree.hasChildren(tree.IndexOf(lazy)));
    EXPECT_EQ(tree.rowCount(tree.IndexOf(lazy)), 0);
    view.show();
    // Expanding in the view, without SetExpanded, has to reach OnExpanding as well.
    view.expand(tree.IndexOf(lazy));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(tree.rowCount(tree.IndexOf(lazy)), 2);
    EXPECT_EQ(tree.index(1, 0, tree.IndexOf(lazy)).data().toString(), QStringLiteral("L2"));
    tree.DeleteNode(a);
    // With A gone, L moves from row 1 to row 0; an index past the last row is invalid.
    EXPECT_EQ(tree.rowCount(), 1);
    EXPECT_EQ(tree.index(0, 0).data().toString(), QStringLiteral("L"));
    EXPECT_FALSE(tree.index(5, 0).isValid());
}

TEST_F(TreeTest, TheImageHookGivesTheFirstColumnsPictureAndANullIconNone)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    add(nullptr, QStringLiteral("B"));
    EXPECT_FALSE(tree.IndexOf(a).data(Qt::DecorationRole).isValid()); // no hook
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // For B the hook gives a null icon, which the model has to turn into an invalid variant and
    // not into an empty picture.
    tree.OnGetImage = [&](PVirtualNode n) { return name(n) == QStringLiteral("A") ? QIcon(red) : QIcon(); };
    const QVariant image = tree.IndexOf(a).data(Qt::DecorationRole);
    ASSERT_TRUE(image.canConvert<QIcon>());
    // Samples a pixel in the middle of the 16 by 16 picture.
    EXPECT_EQ(image.value<QIcon>().pixmap(16, 16).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    EXPECT_FALSE(tree.index(1, 0).data(Qt::DecorationRole).isValid());
    // Row 0 is A, which does have a picture, so the check on column 1 fails if the hook is asked
    // for any column.
    tree.Header = QStringList{QStringLiteral("Name"), QStringLiteral("Kind")};
    EXPECT_FALSE(tree.index(0, 1).data(Qt::DecorationRole).isValid()); // only the first column
}

TEST_F(TreeTest, InsertingPlacesTheNodeByItsAttachMode)
{
    PVirtualNode a = add(nullptr, QStringLiteral("A"));
    PVirtualNode b = add(nullptr, QStringLiteral("B"));
    add(a, QStringLiteral("A1"));
    // Attached before the inserts, so each of them changes a model that a view is already showing.
    QTreeView view;
    view.setModel(&tree);
    struct Case {
        PVirtualNode at;
        TVTNodeAttachMode mode;
        const char* name;
    };
    // From A, B the top level becomes A, beforeB, B and then A, afterA, beforeB, B. Under A the
    // new nodes go on either side of A1. With a null node the two child modes work on the root,
    // which gives the first and last places of the top level.
    for (const Case& c : {Case{b, amInsertBefore, "beforeB"}, Case{a, amInsertAfter, "afterA"},
                          Case{a, amAddChildFirst, "firstOfA"}, Case{a, amAddChildLast, "lastOfA"},
                          Case{nullptr, amAddChildFirst, "firstTop"}, Case{nullptr, amAddChildLast, "lastTop"}}) {
        PVirtualNode n = tree.InsertNode(c.at, c.mode);
        ASSERT_TRUE(n) << c.name;
        *tree.GetNodeData<Row>(n) = Row{QString::fromLatin1(c.name), token};
    }
    tree.SetExpanded(a, true);
    EXPECT_EQ(walk(false),
              (QStringList{"firstTop", "A", "firstOfA", "A1", "lastOfA", "afterA", "beforeB", "B", "lastTop"}));
    // Indexes follow the places, so the view finds each node where it is.
    for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
        EXPECT_EQ(TBaseVirtualTree::NodeOf(tree.IndexOf(n)), n);
    // Before B at the top level stand firstTop, A, afterA and beforeB; the children of A do not
    // count.
    EXPECT_EQ(tree.IndexOf(b).row(), 4);
    EXPECT_EQ(tree.InsertNode(a, amNoWhere), nullptr);
    EXPECT_EQ(tree.InsertNode(nullptr, amInsertAfter), nullptr) << "the root has no siblings";
    // Three nodes at the start and six inserted; the two refused inserts added nothing.
    EXPECT_EQ(tree.TotalCount(), 9);
}
