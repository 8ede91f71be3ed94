// A plug-in built from the expression-driven items, loaded through the
// package loader, lists the tables and columns of a real SQLite file; a
// refresh after another process (sqlite3) changed the file restores
// expansion, selection and focus.
#include "NodeFakes.h"

#include "dbviewhost/DataExplorerIDEImpl.h"
#include "dbviewhost/TreeViewState.h"

#include "hostcore/PackageLoader.h"
#include "hostdesign/RegistrationHandles.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using nodetest::FakeFrame;

namespace {

// Runs SQL on the file through the sqlite3 program.
void sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    // The SQL travels as one argument without a shell, so its spaces, brackets and semicolons need
    // no quoting.
    p.start(QStringLiteral("sqlite3"), {file, sql});
    // A failed ASSERT returns from this helper only: the failure is recorded and the calling test
    // runs on.
    ASSERT_TRUE(p.waitForFinished(30000)) << "sqlite3 did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Walks the direct children in tree order and gives node names rather than display texts.
QStringList childNames(TBaseVirtualTree* tree, PVirtualNode parent)
{
    QStringList out;
    for (PVirtualNode c = tree->GetFirstChild(parent); c; c = tree->GetNextSibling(c))
        out << TDataNodeHelper::GetNodeName(tree, c);
    return out;
}

// What the explorer window does for a node's Refresh command: save the
// state, run the refresh expressions, rebuild the children, restore.
void refresh(FakeFrame* frame, PVirtualNode node)
{
    TBaseVirtualTree* tree = frame->GetTree();
    // Captures the state on construction, so it must come before the children are deleted.
    TTreeViewState state(frame);
    // Stays usable through the rebuild because only the node's children are deleted, not the node.
    TNodeData* d = TDataNodeHelper::GetNodeData(tree, node);
    {
        TScopeList stack;
        // Works on a copy of the node's scopes. The rebuild below starts from a second fresh copy,
        // so nothing the refresh leaves on this stack reaches it.
        stack.AddRange(d->Scopes);
        TDataNodeHelper::RefreshChildNodes(tree, node, &stack, d->Item->GetItemsArray(), false);
    }
    // Without this the new children would be added beside the old ones.
    tree->DeleteChildren(node);
    TScopeList stack;
    stack.AddRange(d->Scopes);
    TDataNodeHelper::AddChildNodes(tree, node, &stack, d->Item->GetItemsArray(), false);
    // Runs last because the old node pointers are gone and the saved state has to be matched to
    // the new nodes.
    state.RestoreSelection();
    state.RestoreTop();
}

} // namespace

TEST(SqlitePlugin, ListsTablesAndColumnsAndARefreshRestoresTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("explorer.db"));
    sqlite3(db, QStringLiteral("create table EMPLOYEE(ID integer, NAME text); create table DEPT(ID integer);"));
    // No call below passes the path, so the environment carries it to the plug-in and must be set
    // before the load.
    qputenv("KX_EXPLORER_SQLITE_DB", db.toLocal8Bit());

    DataExplorerImpl::initialization();
    IPtr<TDataExplorerIDEService> service(new TDataExplorerIDEService);
    // The service has to be published before the plug-in loads, since loading alone is expected to
    // register a root with it.
    auto extension = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service.get())));
    {
        // The block ends the loader's life before the extension is withdrawn and the module
        // finalised.
        kx::PackageLoader loader;
        QString error;
        ASSERT_TRUE(
            loader.loadPackage(qEnvironmentVariable("KX_PACKAGE_DIR") + QStringLiteral("/dbviewservices.so"), &error))
            << error.toStdString();
        const kx::PackageHandle plugin = loader.loadPackage(
            qEnvironmentVariable("KX_EXPLORER_FIXTURES") + QStringLiteral("/dbviewfxsqlite.so"), &error);
        ASSERT_TRUE(plugin) << error.toStdString();
        ASSERT_EQ(service->GetRootNodes().size(), 1);

        IPtr<FakeFrame> frame(new FakeFrame);
        RegisterTreeFrame(frame.get());
        TBaseVirtualTree* tree = frame->GetTree();
        PVirtualNode root = tree->GetFirst();
        ASSERT_TRUE(root);
        EXPECT_EQ(TDataNodeHelper::GetNodeText(tree, root), QStringLiteral("SQLite"));
        EXPECT_TRUE(tree->Expanded(root)) << "a frame opened later shows the root expanded";
        PVirtualNode tables = TDataNodeHelper::FindChildNodeName(tree, root, QStringLiteral("Tables"), false);
        ASSERT_TRUE(tables);
        tree->SetExpanded(tables, true);
        // The tables come in name order, not creation order: EMPLOYEE was created first but DEPT
        // is listed first.
        EXPECT_EQ(childNames(tree, tables), QStringList({"DEPT", "EMPLOYEE"}));
        PVirtualNode employee = TDataNodeHelper::FindChildNodeName(tree, tables, QStringLiteral("EMPLOYEE"), false);
        tree->SetExpanded(employee, true);
        // Columns keep their order in the table.
        EXPECT_EQ(childNames(tree, employee), QStringList({"ID", "NAME"}));
        PVirtualNode name = TDataNodeHelper::FindChildNodeName(tree, employee, QStringLiteral("NAME"), false);
        // Puts focus and selection on a node two levels below the one refreshed next, so both have
        // to survive the loss of their node.
        TDataNodeHelper::GotoNode(tree, name, true);

        // Another process adds and drops tables.
        sqlite3(db,
                QStringLiteral(
                    "create table AUDIT(AT text); drop table DEPT; alter table EMPLOYEE add column SALARY integer;"));
        refresh(frame.get(), tables);
        EXPECT_EQ(childNames(tree, tables), QStringList({"AUDIT", "EMPLOYEE"}));
        // The rebuild deleted the old nodes, so the earlier employee and name pointers must not be
        // used; the table is looked up again.
        employee = TDataNodeHelper::FindChildNodeName(tree, tables, QStringLiteral("EMPLOYEE"), false);
        ASSERT_TRUE(employee);
        EXPECT_TRUE(tree->Expanded(employee)) << "expansion restored";
        EXPECT_EQ(childNames(tree, employee), QStringList({"ID", "NAME", "SALARY"})) << "the tables were listed anew";
        PVirtualNode focused = tree->FocusedNode();
        ASSERT_TRUE(focused);
        // Compared by path, because the focused node is a new one standing at the same place.
        EXPECT_EQ(TDataNodeHelper::GetNodePathStr(tree, focused), QStringLiteral("SQLite.Tables.EMPLOYEE.NAME"));
        EXPECT_TRUE(tree->Selected(focused));

        // The columns' own refresh sees a new column.
        sqlite3(db, QStringLiteral("alter table EMPLOYEE add column BONUS integer;"));
        refresh(frame.get(), employee);
        // The employee pointer is still good here, as this refresh replaces only the nodes below
        // it.
        EXPECT_EQ(childNames(tree, employee), QStringList({"ID", "NAME", "SALARY", "BONUS"}));
        EXPECT_EQ(TDataNodeHelper::GetNodePathStr(tree, tree->FocusedNode()),
                  QStringLiteral("SQLite.Tables.EMPLOYEE.NAME"));

        // The plug-in goes: its root goes from the frame.
        ASSERT_TRUE(loader.unloadPackage(plugin, &error)) << error.toStdString();
        // The plug-in's root was the only one, so the tree is left with no nodes at all.
        EXPECT_EQ(tree->TotalCount(), 0);
        EXPECT_TRUE(service->GetRootNodes().isEmpty());
        // Done inside the block, while the frame is still owned.
        UnregisterTreeFrame(frame.get());
    }
    extension.reset();
    DataExplorerImpl::finalization();
}
