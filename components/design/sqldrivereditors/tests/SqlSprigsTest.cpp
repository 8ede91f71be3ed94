// The SQL components' structure-view nodes: where they sit, their captions
// and problem markers, and connection nodes dropped on data sets and
// monitors.
#include "sqldrivereditors/SqlSprigs.h"
#include "sqldrivereditors/SqlReg.h"

#include "hostdesign/DesignRegistry.h"
#include "kxtest/QtPrinters.h"
#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

#include <gtest/gtest.h>

namespace {

// Builds one component of each kind under a common root, with some left incomplete on purpose: the
// second connection has no driver or connection name, and the query has neither connection nor
// SQL. Those gaps produce the expected problem markers. No test here opens a database.
class SqlSprigsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hook = kx::installDesignRegistry();
        SqlReg::Register();
        root.SetName(QStringLiteral("DataModule1"));
        connection = make<TSQLConnection>("SQLConnection1");
        connection->SetDriverName(QStringLiteral("Sqlite"));
        connection->SetConnectionName(QStringLiteral("ShopDB"));
        other = make<TSQLConnection>("SQLConnection2");
        dataSet = make<TSQLDataSet>("SQLDataSet1");
        dataSet->SQLConnection = connection;
        dataSet->CommandText = QStringLiteral("select 1");
        query = make<TSQLQuery>("SQLQuery1");
        table = make<TSQLTable>("SQLTable1");
        table->SQLConnection = connection;
        table->SetTableName(QStringLiteral("ORDERS"));
        proc = make<TSQLStoredProc>("SQLStoredProc1");
        proc->SQLConnection = other;
        monitor = make<TSQLMonitor>("SQLMonitor1");
        monitor->SetSQLConnection(connection);
    }
    void TearDown() override
    {
        // The nodes refer to the components and their classes, so the tree goes before the
        // registrations are withdrawn and before root deletes the components.
        tree.reset();
        SqlReg::finalization();
        hook.reset();
    }
    // The component is owned by root, so the returned pointer must not be deleted. The name has to
    // be unique within root.
    template <class T>
    T* make(const char* name)
    {
        auto* c = new T(&root);
        c->SetName(QString::fromLatin1(name));
        return c;
    }
    // Not called by SetUp, so a test can change the components before the tree is made. A second
    // call replaces the tree and leaves old node pointers dangling.
    void figure() { tree = CreateRootSprig(&root); }
    TSprig* node(TComponent* c) { return tree->Find(c); }

    kx::RegistrationHandle hook;
    TComponent root;
    TSQLConnection* connection = nullptr;
    TSQLConnection* other = nullptr;
    TSQLDataSet* dataSet = nullptr;
    TSQLQuery* query = nullptr;
    TSQLTable* table = nullptr;
    TSQLStoredProc* proc = nullptr;
    TSQLMonitor* monitor = nullptr;
    // Declared after root and therefore destroyed before it, even if TearDown did not run to its
    // end.
    std::unique_ptr<TRootSprig> tree;
};

} // namespace

TEST_F(SqlSprigsTest, DataSetsAndMonitorsSitUnderTheirConnectionsNode)
{
    figure();
    // One line per component. A caption shows the useful part first, such as the table name, with
    // the component name in brackets; without such a part, the component name stands alone.
    struct Case {
        TComponent* item;
        TSprigClass sprigClass;
        TComponent* parent; // null: the root
        QString caption;
        bool problem;
    } cases[] = {
        {connection, &TSQLConnectionSprig::Class, nullptr, "Sqlite (SQLConnection1)", false},
        {other, &TSQLConnectionSprig::Class, nullptr, "SQLConnection2", true},
        {dataSet, &TSqlDataSetSprig::Class, connection, "Query (SQLDataSet1)", false},
        {query, &TSQLQuerySprig::Class, nullptr, "Query (SQLQuery1)", true},
        {table, &TSQLTableSprig::Class, connection, "ORDERS (SQLTable1)", false},
        {proc, &TSQLStoredProcSprig::Class, other, "SQLStoredProc1", true},
        {monitor, &TSQLMonitorSprig::Class, connection, "SQLMonitor (SQLMonitor1)", false},
    };
    for (const Case& c : cases) {
        TSprig* n = node(c.item);
        ASSERT_TRUE(n) << c.item->Name().toStdString();
        EXPECT_EQ(n->SprigClass(), c.sprigClass) << c.item->Name().toStdString();
        EXPECT_EQ(n->Parent(), c.parent ? node(c.parent) : tree.get()) << c.item->Name().toStdString();
        EXPECT_EQ(n->Caption(), c.caption);
        // The stored procedure has a connection but no procedure name, which is enough for a
        // problem marker.
        EXPECT_EQ(dynamic_cast<IDBSprig*>(n)->ItemProblem(), c.problem) << c.item->Name().toStdString();
    }
    // The node is known by the connection name; the component name SQLConnection1 appears in its
    // caption.
    EXPECT_EQ(dynamic_cast<IDBSprig*>(node(connection))->SprigName(), "ShopDB");
    EXPECT_EQ(dynamic_cast<IDBSprig*>(node(dataSet))->UniqueName(), "SQLDataSet1");

    // The command type names the data set's node; a table without a name
    // and a query with SQL change their marker.
    dataSet->CommandType = TSQLCommandType::ctStoredProc;
    // Captions and markers are worked out when asked for, so these changes show without building
    // the tree again.
    EXPECT_EQ(node(dataSet)->Caption(), "StoredProc (SQLDataSet1)");
    table->SetTableName(QString());
    EXPECT_TRUE(dynamic_cast<IDBSprig*>(node(table))->ItemProblem());
    query->SQLConnection = connection;
    query->SetSQL(QStringLiteral("select * from ORDERS"));
    EXPECT_FALSE(dynamic_cast<IDBSprig*>(node(query))->ItemProblem());
    // The result counts the nodes that moved. Assigning the connection alone leaves the query at
    // the root until this call.
    EXPECT_EQ(PlaceSprigs(*tree), 1); // the query moves under its connection
    EXPECT_EQ(node(query)->Parent(), node(connection));
}

TEST_F(SqlSprigsTest, ANamedConnectionNodeDroppedOnADataSetOrMonitorGivesItThatConnection)
{
    figure();
    TSprig* named = node(connection);
    TSprig* unnamed = node(other);
    // Stands outside the tree, as a node for a connection known by name only, with no component
    // behind it.
    TSQLImpliedConnectionSprig implied(QStringLiteral("Remote"));
    for (TSprig* target : {node(query), node(monitor)}) {
        EXPECT_TRUE(target->DragOver(named));
        EXPECT_TRUE(target->DragOver(&implied));
        EXPECT_FALSE(target->DragOver(unnamed)); // no connection name
        EXPECT_FALSE(target->DragOver(node(table)));
    }
    EXPECT_TRUE(node(query)->DragDrop(named));
    EXPECT_EQ(query->SQLConnection, connection);
    // DragDrop reports whether something changed, so repeating the same drop gives false.
    EXPECT_FALSE(node(query)->DragDrop(named)); // the same connection: nothing changed
    // With a name the second connection becomes acceptable; a moment ago it was refused for having
    // none.
    other->SetConnectionName(QStringLiteral("Archive"));
    EXPECT_TRUE(node(monitor)->DragDrop(unnamed));
    EXPECT_EQ(monitor->SQLConnection(), other);
    EXPECT_FALSE(node(monitor)->DragDrop(&implied)); // no component to assign: the host's default

    // The palette check goes by class: data sets and monitors may be created under a connection,
    // another connection may not.
    EXPECT_TRUE(named->PaletteOver(&TSQLTableSprig::Class, nullptr));
    EXPECT_TRUE(named->PaletteOver(&TSQLMonitorSprig::Class, nullptr));
    EXPECT_FALSE(named->PaletteOver(&TSQLConnectionSprig::Class, nullptr));
}

TEST_F(SqlSprigsTest, DataSetsOfAConnectionOnAnotherModuleSitUnderOneNodeOfItsConnectionName)
{
    // A local, so its connections are destroyed at the end of this test, before the fixture's
    // root. That is why the tree and root's components are taken down explicitly at the end.
    TComponent elsewhere; // another data module
    auto outside = [&](const char* name, const char* connectionName) {
        auto* c = new TSQLConnection(&elsewhere);
        c->SetName(QString::fromLatin1(name));
        c->SetDriverName(QStringLiteral("Sqlite"));
        c->SetConnectionName(QString::fromLatin1(connectionName));
        return c;
    };
    TSQLConnection* archive = outside("Archive1", "Archive");
    TSQLConnection* archiveAgain = outside("Archive2", "Archive");
    TSQLConnection* unnamed = outside("Unnamed1", "");
    query->SQLConnection = archive;
    proc->SQLConnection = archiveAgain;
    monitor->SetSQLConnection(unnamed);
    figure();
    TSprig* archiveNode = node(query)->Parent();
    ASSERT_NE(dynamic_cast<TSQLImpliedConnectionSprig*>(archiveNode), nullptr);
    EXPECT_EQ(archiveNode->Parent(), tree.get());
    EXPECT_EQ(archiveNode->Caption(), "Archive (Implied Sql Connection)");
    // Archive1 and Archive2 are two components, yet their data sets share a node because both
    // carry the connection name Archive.
    EXPECT_EQ(node(proc)->Parent(), archiveNode) << "one node for each connection name";
    auto* unnamedNode = dynamic_cast<TSQLImpliedConnectionSprig*>(node(monitor)->Parent());
    ASSERT_NE(unnamedNode, nullptr);
    EXPECT_NE(unnamedNode, archiveNode);
    EXPECT_TRUE(unnamedNode->ItemProblem());
    // With an empty connection name nothing follows the dot, and this nameless node is marked as a
    // problem.
    EXPECT_EQ(unnamedNode->UniqueName(), "<ImpliedConnection>.");
    // The data sets of this module's own connection stay under its node.
    EXPECT_EQ(node(dataSet)->Parent(), node(connection));
    // Figured again, the tree makes the same nodes once.
    tree->Refresh();
    int implied = 0;
    for (int i = 0; i < tree->Count(); ++i)
        implied += dynamic_cast<TSQLImpliedConnectionSprig*>(tree->Items(i)) != nullptr;
    // One node for Archive and one for the empty name; a refresh that added nodes without reusing
    // them would count four.
    EXPECT_EQ(implied, 2);
    EXPECT_EQ(PlaceSprigs(*tree), 0);
    tree.reset();
    // Deletes the data sets and the monitor while the connections they refer to in the other
    // module still exist.
    root.DestroyComponents();
}

TEST_F(SqlSprigsTest, AnImpliedConnectionIsNamedByItsConnectionName)
{
    TSQLImpliedConnectionSprig implied(QStringLiteral("ShopDB"));
    EXPECT_EQ(implied.UniqueName(), "<ImpliedConnection>.ShopDB");
    EXPECT_EQ(implied.Caption(), "ShopDB (Implied Sql Connection)");
    EXPECT_FALSE(implied.ItemProblem());
    EXPECT_EQ(QString::fromUtf8(implied.ItemClass->ClassName), "TSQLConnection");
    // Braces are needed: with parentheses around QString() this would declare a function.
    TSQLImpliedConnectionSprig empty{QString()};
    EXPECT_TRUE(empty.ItemProblem());
    EXPECT_EQ(empty.Caption(), "Implied Sql Connection");
}
