// The explorer's node model over the virtual tree, built from real
// expression-driven items over fake plug-in objects: building children
// from static and collection items, node values, finding nodes, and the
// tree-view state across a rebuild.
#include "NodeFakes.h"

#include "dbviewhost/ExplorerNodesHelper.h"
#include "dbviewhost/TreeViewState.h"
#include "dbviewservices/StructureViewServices.h"

#include "bindwise/Expression.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using nodetest::FakeNode;

namespace {

// Objects > Driver* > "Tables" > Obj* > Field*: a driver plug-in's shape.
struct ExplorerTree {
    // Declared first and so destroyed last: the root item's scope and the tree's nodes hold
    // pointers into these fakes.
    FakeNode objects{QStringLiteral("objects")};
    IPtr<TExprRootItem> root;
    IPtr<TExprStaticNodeItem> driver, tables, table, field;
    IPtr<TExprNodeCollectionItem> drivers, tableList, fieldList;
    TBaseVirtualTree tree;

    ExplorerTree()
    {
        // Names and display names are expressions, so a fixed text needs quotes of its own inside
        // the string. The last argument binds Objects to the fake that the drivers' enumerator
        // starts from.
        root =
            IPtr<TExprRootItem>(new TExprRootItem(QStringLiteral("Objects"), QStringLiteral("\"Main\""),
                                                  QStringLiteral("\"Main\""), {{QStringLiteral("Objects"), &objects}}));
        root->SetImageIndex(2);
        // The first argument is the name each enumerated element is bound to, the second the
        // expression giving the list; the items below it can then say Driver.Name.
        drivers = root->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetChildren()"));
        drivers->SetRefreshValue(TDEValueRec(QStringLiteral("Objects.DiscardChildren()")));
        driver = drivers->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"),
                                        QStringLiteral("Driver.Name"));
        tables = driver->AddStaticItem(QString(), QStringLiteral("\"Tables\""), QStringLiteral("\"Tables\""));
        // Ties the Tables node to the driver's Shown flag, so a test hides it by setting Shown to
        // false before the driver is expanded.
        tables->SetEnabledValue(TDEValueRec(QStringLiteral("Driver.Shown")));
        tableList = tables->AddCollectionItem(QStringLiteral("Obj"), QStringLiteral("Driver.GetChildren()"));
        table = tableList->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
        fieldList = table->AddCollectionItem(QStringLiteral("Field"), QStringLiteral("Obj.GetChildren()"));
        field = fieldList->AddStaticItem(QStringLiteral("Field"), QStringLiteral("Field.Name"),
                                         QStringLiteral("Field.Name"));
        // The expanding handler of an explorer window: the node's scopes on
        // a fresh stack, then the children of its item.
        tree.OnExpanding = [this](PVirtualNode n, bool&) {
            TNodeData* d = TDataNodeHelper::GetNodeData(&tree, n);
            TScopeList stack;
            stack.AddRange(d->Scopes);
            TDataNodeHelper::AddChildNodes(&tree, n, &stack, d->Item->GetItemsArray(), false);
        };
        tree.OnGetText = [this](PVirtualNode n) { return TDataNodeHelper::GetNodeText(&tree, n); };
    }
    PVirtualNode addRoot() { return TDataNodeHelper::AddNode(&tree, nullptr, nullptr, root->AsItem()); }
    // Walks down by name, expanding each node before looking below it, so the call itself builds
    // the levels it needs. The last node is left as it is, and the first name not found gives
    // null.
    PVirtualNode at(const QString& path)
    {
        PVirtualNode n = nullptr;
        for (const QString& name : path.split(QLatin1Char('.'))) {
            if (n) tree.SetExpanded(n, true);
            n = TDataNodeHelper::FindChildNodeName(&tree, n, name, false);
            if (!n) return nullptr;
        }
        return n;
    }
    QStringList texts(PVirtualNode parent)
    {
        QStringList out;
        for (PVirtualNode c = tree.GetFirstChild(parent); c; c = tree.GetNextSibling(c))
            out << TDataNodeHelper::GetNodeText(&tree, c);
        return out;
    }
};

} // namespace

TEST(NodeModel, CollectionsGiveOneNodePerElementAndFreeTheirLists)
{
    ExplorerTree e;
    for (const char* d : {"Sqlite", "Firebird", "MySQL"}) e.objects.add(QString::fromLatin1(d));
    PVirtualNode main = e.addRoot();
    ASSERT_TRUE(main);
    // The node reports children before any exists, since only expanding it makes the handler build
    // them.
    EXPECT_TRUE(e.tree.HasChildren(main));
    EXPECT_FALSE(e.tree.Expanded(main)) << "a root is added collapsed";
    EXPECT_EQ(TDataNodeHelper::GetNodeText(&e.tree, main), QStringLiteral("Main"));
    e.tree.SetExpanded(main, true);
    EXPECT_EQ(e.texts(main), QStringList({"Sqlite", "Firebird", "MySQL"}));
    EXPECT_EQ(nodetest::gListsAlive, 0) << "the enumerated list is freed";
    PVirtualNode firebird = e.at(QStringLiteral("Main.Firebird"));
    ASSERT_TRUE(firebird);
    TNodeData* d = TDataNodeHelper::GetNodeData(&e.tree, firebird);
    ASSERT_TRUE(qobject_cast<FakeNode*>(d->GetIdentity()));
    EXPECT_EQ(qobject_cast<FakeNode*>(d->GetIdentity())->Name, QStringLiteral("Firebird"));
    EXPECT_EQ(d->GetName(), QStringLiteral("Firebird"));
    EXPECT_EQ(d->GetImageIndex(), 2) << "the root's fixed image, inherited";
    EXPECT_EQ(qobject_cast<FakeNode*>(d->GetInspectObj())->Name, QStringLiteral("Firebird"));
    bool driverBound = false;
    for (const TScope& s : d->Scopes) driverBound |= s.Name == QLatin1String("Driver");
    EXPECT_TRUE(driverBound) << "the element is bound at its node";

    // A collection without children enumerates (and frees) but adds nothing.
    IPtr<TExprRootItem> bare(new TExprRootItem(QString(), QStringLiteral("\"Bare\""), QStringLiteral("\"Bare\""),
                                               {{QStringLiteral("Objects"), &e.objects}}));
    bare->AddCollectionItem(QStringLiteral("X"), QStringLiteral("Objects.GetChildren()"));
    PVirtualNode bareNode = TDataNodeHelper::AddNode(&e.tree, nullptr, nullptr, bare->AsItem());
    e.tree.SetExpanded(bareNode, true);
    EXPECT_EQ(e.tree.ChildCount(bareNode), 0);
    EXPECT_EQ(nodetest::gListsAlive, 0);

    // Refreshing runs the refresh expression only.
    TScopeList stack;
    // The refresh expression names Objects, so the stack must carry the root node's scopes before
    // the call.
    stack.AddRange(TDataNodeHelper::GetNodeData(&e.tree, main)->Scopes);
    TDataNodeHelper::RefreshChildNodes(&e.tree, main, &stack, e.root->GetItemsArray(), false);
    // One call to DiscardChildren() for the collection, not one per driver, and the three nodes
    // built earlier are still there.
    EXPECT_EQ(e.objects.refreshes, 1);
    EXPECT_EQ(e.tree.ChildCount(main), 3);
}

TEST(NodeModel, TheEnabledTestPathsAndFinding)
{
    ExplorerTree e;
    FakeNode* sqlite = e.objects.add(QStringLiteral("Sqlite"));
    FakeNode* hidden = e.objects.add(QStringLiteral("Hidden"));
    hidden->Shown = false;
    FakeNode* employee = sqlite->add(QStringLiteral("EMPLOYEE"));
    employee->add(QStringLiteral("NAME"));
    employee->add(QStringLiteral("SALARY"));
    sqlite->add(QStringLiteral("DEPT"));
    e.addRoot();

    PVirtualNode salary = e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE.SALARY"));
    ASSERT_TRUE(salary);
    EXPECT_EQ(TDataNodeHelper::GetNodePathStr(&e.tree, salary), QStringLiteral("Main.Sqlite.Tables.EMPLOYEE.SALARY"));
    PVirtualNode hiddenNode = e.at(QStringLiteral("Main.Hidden"));
    // at() leaves the node it returns unexpanded, so the handler has to be set off here for the
    // count to mean anything.
    e.tree.SetExpanded(hiddenNode, true);
    EXPECT_EQ(e.tree.ChildCount(hiddenNode), 0) << "a Boolean false enabled result gives no node";

    EXPECT_EQ(TDataNodeHelper::FindIdentityNode(&e.tree, employee),
              e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE")));
    EXPECT_EQ(TDataNodeHelper::FindIdentityNode(&e.tree, &e.objects), e.tree.GetFirst());
    // The field item made both NAME and SALARY; the first in tree order is returned. The start
    // node counts too, as the root item's lookup shows.
    EXPECT_EQ(TDataNodeHelper::FindItemNode(&e.tree, e.tree.GetFirst(), e.field->AsItem()),
              e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE.NAME")));
    EXPECT_EQ(TDataNodeHelper::FindItemNode(&e.tree, e.tree.GetFirst(), e.root->AsItem()), e.tree.GetFirst());
    PVirtualNode tablesNode = e.at(QStringLiteral("Main.Sqlite.Tables"));
    EXPECT_EQ(TDataNodeHelper::FindChildNodeName(&e.tree, tablesNode, QStringLiteral("SALARY"), false), nullptr);
    EXPECT_EQ(TDataNodeHelper::FindChildNodeName(&e.tree, tablesNode, QStringLiteral("SALARY"), true), salary);

    // The walk goes on past a deep subtree's last node.
    EXPECT_EQ(TDataNodeHelper::GetNodeName(&e.tree, TDataNodeHelper::GetNextNode(salary)), QStringLiteral("DEPT"));
    // DEPT is the last node below Sqlite, so the walk climbs over Tables and Sqlite to the next
    // driver. From SALARY it climbed one level, to EMPLOYEE's sibling.
    EXPECT_EQ(TDataNodeHelper::GetNodeName(
                  &e.tree, TDataNodeHelper::GetNextNode(e.at(QStringLiteral("Main.Sqlite.Tables.DEPT")))),
              QStringLiteral("Hidden"));

    // The pattern is a regular expression matched without regard to case: ^sal finds SALARY. With
    // the last argument true it finds nothing, and a malformed pattern raises EConvertError
    // instead of returning null.
    EXPECT_EQ(TDataNodeHelper::FindVisibleNode(&e.tree, QStringLiteral("^sal"), false), salary);
    EXPECT_EQ(TDataNodeHelper::FindVisibleNode(&e.tree, QStringLiteral("^sal"), true), nullptr);
    EXPECT_THROW(TDataNodeHelper::FindVisibleNode(&e.tree, QStringLiteral("(["), false), EConvertError);
    // Hides SALARY under a collapsed parent but keeps its node, so the salary pointer is still
    // good and GotoVisibleNode has an ancestor to open.
    e.tree.SetExpanded(e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE")), false);
    EXPECT_TRUE(TDataNodeHelper::GotoVisibleNode(&e.tree, QStringLiteral("SALARY"), true));
    EXPECT_EQ(e.tree.FocusedNode(), salary);
    EXPECT_TRUE(e.tree.Selected(salary));
    EXPECT_TRUE(e.tree.FullyVisible(salary)) << "going to a node expands its ancestors";

    // The table item made EMPLOYEE and DEPT; one call removes one node. SALARY goes with its
    // parent, so the salary pointer must not be used after this.
    TDataNodeHelper::RemoveNode(&e.tree, e.table->AsItem());
    EXPECT_EQ(e.texts(tablesNode), QStringList{QStringLiteral("DEPT")}) << "the first node of the item goes";
}

TEST(NodeModel, NodeValuesFollowTheRulesForOddResults)
{
    FakeNode obj(QStringLiteral("obj"));
    obj.Number = 9;
    // Name and display name both evaluate to the number 9, not to a string: the display name then
    // falls back to a fixed text and the name to an empty one.
    IPtr<TExprRootItem> root(new TExprRootItem(QStringLiteral("Obj"), QStringLiteral("Obj.Number"),
                                               QStringLiteral("Obj.Number"), {{QStringLiteral("Obj"), &obj}}));
    // An image expression giving a string, which cannot serve as an index, so the item's fixed
    // index counts: -1 until one is set, then 4.
    root->SetImageIndexValue(TDEValueRec(QStringLiteral("Obj.Name")));
    TBaseVirtualTree tree;
    PVirtualNode n = TDataNodeHelper::AddNode(&tree, nullptr, nullptr, root->AsItem());
    TNodeData* d = TDataNodeHelper::GetNodeData(&tree, n);
    EXPECT_EQ(d->GetText(), QStringLiteral("(undefined item)")) << "a number as display name";
    EXPECT_EQ(d->GetName(), QString()) << "a number as name";
    EXPECT_EQ(d->GetImageIndex(), -1) << "a string as image: the fixed index";
    root->SetImageIndex(4);
    EXPECT_EQ(d->GetImageIndex(), 4);
    // Once the expression gives a number it wins over the fixed index: 9, not 4. The same d
    // answers differently because the values are worked out from the item at each call.
    root->SetImageIndexValue(TDEValueRec(QStringLiteral("Obj.Number")));
    EXPECT_EQ(d->GetImageIndex(), 9);
    EXPECT_FALSE(d->GetCanDrop());
    EXPECT_FALSE(d->GetComponentStream(CF_COMPONENTS, nullptr));

    TNodeData none;
    EXPECT_EQ(none.GetText(), QStringLiteral("Root"));
    IPtr<TExprItem> plain(new TExprItem);
    TNodeData plainData{plain->AsItem(), {}};
    EXPECT_EQ(plainData.GetText(), QString());
    EXPECT_EQ(plainData.GetImageIndex(), -1);
}

TEST(NodeModel, BuildingFailuresReachTheCallerAndLeaveNothingBehind)
{
    ExplorerTree e;
    FakeNode* sqlite = e.objects.add(QStringLiteral("Sqlite"));
    sqlite->add(QStringLiteral("EMPLOYEE"));
    const struct {
        const char* enumerator;
        const char* displayName;
        const char* error;
    } cases[] = {
        {"Driver.Name", "Obj.Name", "EInvalidCast"},              // an enumerator value that is no object
        {"Driver.GetChildren()", "Obj.Nothing", "EBindingError"}, // a failing child after the list was made
        {"Driver.GetChildren(", "Obj.Name", "EBindingError"},     // a syntax error
    };
    for (const auto& c : cases) {
        e.tableList->SetEnumeratorValue(TDEValueRec(QString::fromLatin1(c.enumerator)));
        e.table->SetDisplayNameValue(TDEValueRec(QString::fromLatin1(c.displayName)));
        // The failing expression also goes into the enabled test, since that one runs while nodes
        // are built; a display name is asked for when the text is read.
        e.table->SetEnabledValue(TDEValueRec(QString::fromLatin1(c.displayName) == QLatin1String("Obj.Nothing")
                                                 ? QStringLiteral("Obj.Nothing")
                                                 : QString()));
        e.tree.Clear();
        e.addRoot();
        // Stops with Tables still collapsed: the failing call is then made directly below, on a
        // stack the test can look at afterwards.
        PVirtualNode tablesNode = e.at(QStringLiteral("Main.Sqlite.Tables"));
        ASSERT_TRUE(tablesNode);
        TNodeData* d = TDataNodeHelper::GetNodeData(&e.tree, tablesNode);
        TScopeList stack;
        stack.AddRange(d->Scopes);
        try {
            TDataNodeHelper::AddChildNodes(&e.tree, tablesNode, &stack, d->Item->GetItemsArray(), false);
            ADD_FAILURE() << c.enumerator << ": no error";
        } catch (const Exception& x) {
            EXPECT_EQ(x.ClassName(), QString::fromLatin1(c.error)) << x.Message().toStdString();
            // Looks for the enumerator's first ten characters, so Driver.Name as Driver.Nam. In
            // the second case the enumerator works and the message names Obj.Nothing instead.
            EXPECT_TRUE(x.Message().contains(QString::fromLatin1(c.enumerator).left(10))
                        || x.Message().contains(QStringLiteral("Obj.Nothing")))
                << "names the expression: " << x.Message().toStdString();
        }
        // The caller's stack must come back as it was even after an exception, or a later use
        // would find Obj bound to a stale element.
        EXPECT_FALSE(stack.Contains(QStringLiteral("Obj"))) << c.enumerator << ": the scope name is unbound";
        EXPECT_EQ(nodetest::gListsAlive, 0) << c.enumerator << ": the list is freed";
    }

    // An enumerator scope name already on the stack.
    e.tableList->SetEnumeratorValue(TDEValueRec(QStringLiteral("Driver.GetChildren()")));
    // The drivers collection already bound Driver higher up, so the tables' own elements now ask
    // for a name that is taken.
    e.tableList->SetEnumeratorScopeName(QStringLiteral("Driver"));
    e.tree.Clear();
    e.addRoot();
    PVirtualNode tablesNode = e.at(QStringLiteral("Main.Sqlite.Tables"));
    TScopeList stack;
    stack.AddRange(TDataNodeHelper::GetNodeData(&e.tree, tablesNode)->Scopes);
    EXPECT_THROW(TDataNodeHelper::AddChildNodes(&e.tree, tablesNode, &stack, e.tables->GetItemsArray(), false),
                 EListError);
    EXPECT_EQ(nodetest::gListsAlive, 0);
    EXPECT_TRUE(stack.Contains(QStringLiteral("Driver"))) << "the first binding stays";
}

TEST(NodePaths, PushPopAndMerging)
{
    TNodePath p;
    EXPECT_EQ(p.Pop(), QString());
    EXPECT_EQ(p.ToStr(), QString());
    // Paths are filled from the leaf up: the last name pushed is the top of the stack and comes
    // first in the text.
    p.Push(QStringLiteral("C"));
    p.Push(QStringLiteral("B"));
    p.Push(QStringLiteral("A"));
    EXPECT_EQ(p.ToStr(), QStringLiteral("A.B.C"));
    EXPECT_EQ(p.Peek(), QStringLiteral("A"));
    TNodePath q = p.Clone();
    EXPECT_EQ(q.Pop(), QStringLiteral("A"));
    EXPECT_EQ(p.ToStr(), QStringLiteral("A.B.C"));

    TNodePath withGap;
    // Read from the top this is A, B, an empty name, D. The merge stops at the empty name, so D
    // never enters the tree and B keeps C as its one child.
    for (const char* n : {"D", "", "B", "A"}) withGap.Push(QString::fromLatin1(n));
    TNodePathTree tree;
    // The paths go in by address and the elements keep that pointer, so p and withGap have to
    // outlive the tree.
    tree.MergePath(&p);
    tree.MergePath(&withGap);
    ASSERT_TRUE(tree.Root());
    EXPECT_EQ(tree.Root()->Name(), QStringLiteral("A"));
    const TNodePathTreeItem* b = tree.Root()->FindChild(QStringLiteral("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->NodePath(), &p) << "an element remembers the path whose merge made it";
    EXPECT_EQ(b->ChildItems().size(), 1u) << "an empty name ends the path";
}

TEST(TreeViewState, ARefreshRestoresExpansionSelectionFocusAndTop)
{
    ExplorerTree e;
    FakeNode* sqlite = e.objects.add(QStringLiteral("Sqlite"));
    FakeNode* other = e.objects.add(QStringLiteral("Other"));
    FakeNode* employee = sqlite->add(QStringLiteral("EMPLOYEE"));
    employee->add(QStringLiteral("NAME"));
    sqlite->add(QStringLiteral("DEPT"));
    other->add(QStringLiteral("T"));
    e.addRoot();
    // Besides returning the node, this leaves Main, Sqlite, Tables and EMPLOYEE expanded, which is
    // part of the state to be saved.
    PVirtualNode name = e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE.NAME"));
    e.at(QStringLiteral("Main.Other.Tables.T"));
    e.tree.SetExpanded(e.at(QStringLiteral("Main.Other.Tables")), true);
    e.tree.SetSelected(name, true);
    e.tree.SetFocusedNode(name);
    e.tree.SetTopNode(e.at(QStringLiteral("Main.Sqlite")));

    // Must be made while the old nodes exist: it saves the state that the rebuild below wipes out.
    TTreeViewState state(&e.tree);
    // Another process drops DEPT and adds JOBS; the tables node is rebuilt.
    sqlite->remove(QStringLiteral("DEPT"));
    sqlite->add(QStringLiteral("JOBS"));
    PVirtualNode main = e.tree.GetFirst();
    // Deletes the root with the whole tree under it, so name and the other node pointers taken so
    // far are dead from here on.
    e.tree.DeleteNode(main);
    main = e.addRoot();
    // Only the collapsed root exists now; the restoring calls must expand it again, which runs the
    // handler and reads the fakes anew.
    EXPECT_EQ(e.tree.TotalCount(), 1);
    state.RestoreSelection();
    state.RestoreTop();
    // Searches with FindChildNodeName instead of at(), which would expand the nodes itself and so
    // hide a missing restore.
    PVirtualNode tables = TDataNodeHelper::FindChildNodeName(
        &e.tree, TDataNodeHelper::FindChildNodeName(&e.tree, main, QStringLiteral("Sqlite"), false),
        QStringLiteral("Tables"), false);
    ASSERT_TRUE(tables) << "expanded again level by level";
    QStringList shown;
    for (PVirtualNode c = e.tree.GetFirstChild(tables); c; c = e.tree.GetNextSibling(c))
        shown << TDataNodeHelper::GetNodeName(&e.tree, c);
    // The children come from the new enumeration, not from the saved state: JOBS appears though it
    // was added after the saving, and DEPT stays away.
    EXPECT_EQ(shown, QStringList({"EMPLOYEE", "JOBS"}));
    PVirtualNode restored = e.tree.FocusedNode();
    ASSERT_TRUE(restored);
    EXPECT_EQ(TDataNodeHelper::GetNodePathStr(&e.tree, restored), QStringLiteral("Main.Sqlite.Tables.EMPLOYEE.NAME"));
    EXPECT_TRUE(e.tree.Selected(restored));
    EXPECT_TRUE(e.tree.Expanded(e.tree.NodeParent(restored)));
    EXPECT_EQ(TDataNodeHelper::GetNodePathStr(&e.tree, e.tree.TopNode()), QStringLiteral("Main.Sqlite"));
    // Expanded paths under the same top-level node are all restored; the
    // anchor decides which top-level node counts.
    PVirtualNode otherTables = TDataNodeHelper::FindChildNodeName(
        &e.tree, TDataNodeHelper::FindChildNodeName(&e.tree, main, QStringLiteral("Other"), false),
        QStringLiteral("Tables"), false);
    ASSERT_TRUE(otherTables);
    EXPECT_TRUE(e.tree.Expanded(otherTables));
}

TEST(TreeViewState, NothingIsRestoredWithoutAnAnchorOrWhenItsRootIsGone)
{
    ExplorerTree e;
    e.objects.add(QStringLiteral("Sqlite"))->add(QStringLiteral("EMPLOYEE"));
    {
        // With no nodes there is nothing to anchor the saved state to; both restoring calls must
        // cope and do nothing.
        TBaseVirtualTree empty;
        TTreeViewState state(&empty);
        state.RestoreSelection();
        state.RestoreTop();
        EXPECT_EQ(empty.TotalCount(), 0);
    }
    e.addRoot();
    PVirtualNode employee = e.at(QStringLiteral("Main.Sqlite.Tables.EMPLOYEE"));
    e.tree.SetFocusedNode(employee);
    TTreeViewState state(&e.tree);
    e.tree.Clear();
    // A root of another name: the saved root's name is on no top-level node.
    IPtr<TExprRootItem> other(
        new TExprRootItem(QString(), QStringLiteral("\"Other\""), QStringLiteral("\"Other\""), {}));
    // Sqlite also occurs in the saved path, but under Main: a matching name lower down must not be
    // enough to restore anything.
    other->AddStaticItem(QString(), QStringLiteral("\"Sqlite\""), QStringLiteral("\"Sqlite\""));
    PVirtualNode otherNode = TDataNodeHelper::AddNode(&e.tree, nullptr, nullptr, other->AsItem());
    state.RestoreSelection();
    state.RestoreTop();
    // Had restoring gone ahead, the root would be expanded and Sqlite built as a second node; the
    // count of one rules that out.
    EXPECT_FALSE(e.tree.Expanded(otherNode));
    EXPECT_EQ(e.tree.FocusedNode(), nullptr);
    EXPECT_EQ(e.tree.TotalCount(), 1);
}
