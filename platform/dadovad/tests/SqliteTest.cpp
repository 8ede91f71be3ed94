/*
 * Runs the data-access classes against a real SQLite file and checks their answers against those
 * of a separate SQLite shell working on the same file. The set-up writes the fixture through the
 * shell and registers the definition that the shared connection uses; that connection opens when
 * something first needs it. From then on the file is where the two sides meet: tables made by the
 * shell are read through the connection, and changes made through the connection are read back by
 * the shell. The last test puts the same metadata questions through ODBC and compares the answers
 * with the direct connection's, apart from one extra index the driver reports.
 */
#include "DadoVADSupport.h"

#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The fixture in a SQLite file, under the definition "Lite".
class DVSqliteTest : public dvtest::DefinitionsTest {
protected:
    void SetUp() override
    {
        DefinitionsTest::SetUp();
        file_ = path("fixture.sqlite");
        // join puts separators only between statements, so the last one gets its own: A and B
        // become "A;\nB;\n".
        kxtest::RunSqliteShell(file_, (dvtest::fixtureStatements().join(";\n") + ";\n").toUtf8());
        DVManager().AddConnectionDef("Lite", "SQLite", {{"Database", file_}}, false);
        c_.SetConnectionDefName("Lite");
        c_.LoginPrompt = false;
    }
    // The first column of the client's rows.
    QStringList client(const QByteArray& sql)
    {
        // Skipping empty parts drops the piece after the final newline, so a query without rows
        // gives an empty list. A row whose value is empty would vanish too.
        return kxtest::RunSqliteShell(file_, sql).split('\n', Qt::SkipEmptyParts);
    }
    // The listing functions quote a name where needed; this gives the bare name, so "\"My Table\""
    // can be compared with what sqlite_master holds.
    QStringList decoded(const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names) out << c_.DecodeObjectName(n).Object;
        return out;
    }
    // Opens and closes the data set itself, so a caller may change its properties between two
    // calls and each call runs with the current ones. Next fetches as it walks, so the whole
    // result is covered.
    QStringList columnOf(TDVDataSet& d, const char* field)
    {
        QStringList out;
        d.Open();
        for (d.First(); !d.Eof(); d.Next()) out << d.FieldByName(field)->AsString();
        d.Close();
        return out;
    }

    QString file_;
    TDVConnection c_;
};

} // namespace

TEST_F(DVSqliteTest, ListsEqualTheClients)
{
    int connects = 0;
    // Nothing opens the connection explicitly: the first listing must do it, and exactly once.
    c_.AfterConnect = [&connects](TComponent*) { ++connects; };
    const QStringList tables = c_.GetTableNames({}, {}, {}, tkTable, osMy | osOther);
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(tables, QStringList({"Customers", "\"My Table\"", "Orders"}));
    EXPECT_EQ(
        decoded(tables),
        client("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    EXPECT_EQ(c_.GetTableNames({}, {}, {}, tkView, osMy), QStringList({"BigOrders"}));
    // The pattern ignores case and covers both kinds at once: "ord" is found in the view BigOrders
    // and the table Orders, but not in Customers.
    EXPECT_EQ(c_.GetTableNames({}, {}, "%ord%", tkTable | tkView, osMy), QStringList({"BigOrders", "Orders"}));
    // The table name goes in quoted, while the field names come back bare, even the reserved word
    // Select.
    EXPECT_EQ(c_.GetFieldNames({}, {}, "\"My Table\""), QStringList({"Id", "Select"}));
    EXPECT_EQ(c_.GetFieldNames({}, {}, "Orders"), client("SELECT name FROM pragma_table_info('Orders');"));
    EXPECT_EQ(c_.GetKeyFieldNames({}, {}, "Orders"), QStringList({"Id"}));
    EXPECT_TRUE(c_.GetGeneratorNames({}, {}, {}, osMy | osOther).isEmpty());
    EXPECT_TRUE(c_.GetStoredProcNames({}, {}, {}, {}, osMy | osOther).isEmpty());
    EXPECT_FALSE(c_.GetConnectionMetadataIntf().GeneratorSupported);
    EXPECT_EQ(c_.GetConnectionMetadataIntf().NameParts, unsigned(npSchema | npObject));

    // Indexes as ".indexes" gives them; their fields; the keys.
    TDVMetaInfoQuery q;
    q.Connection = &c_;
    q.MetaInfoKind = TDVMetaInfoKind::mkIndexes;
    q.ObjectName = "Orders";
    EXPECT_EQ(columnOf(q, "INDEX_NAME"), client(".indexes Orders\n"));
    q.Open();
    EXPECT_EQ(q.FieldNames(), QStringList({"RECNO", "CATALOG_NAME", "SCHEMA_NAME", "TABLE_NAME", "INDEX_NAME",
                                           "PKEY_NAME", "INDEX_TYPE"}));
    q.Close();
    q.MetaInfoKind = TDVMetaInfoKind::mkIndexFields;
    // An index name is looked up within a table: BaseObjectName gives the table and ObjectName the
    // index.
    q.BaseObjectName = "Orders";
    q.ObjectName = "IX_Orders_Total";
    EXPECT_EQ(columnOf(q, "COLUMN_NAME"), QStringList({"Total", "Id"}));
    EXPECT_EQ(columnOf(q, "COLUMN_POSITION"), QStringList({"1", "2"}));
    q.MetaInfoKind = TDVMetaInfoKind::mkForeignKeys;
    q.ObjectName = "Orders";
    // The key's name is built from the table and a number counted from 0.
    EXPECT_EQ(columnOf(q, "FKEY_NAME"), QStringList({"FK_Orders_0"}));
    EXPECT_EQ(columnOf(q, "PKEY_TABLE_NAME"), QStringList({"Customers"}));
    q.MetaInfoKind = TDVMetaInfoKind::mkForeignKeyFields;
    // BaseObjectName is still "Orders" from the index fields above, and says which table this key
    // belongs to.
    q.ObjectName = "FK_Orders_0";
    EXPECT_EQ(columnOf(q, "COLUMN_NAME"), QStringList({"Customer"}));
    EXPECT_EQ(columnOf(q, "PKEY_COLUMN_NAME"), QStringList({"Id"}));
    q.MetaInfoKind = TDVMetaInfoKind::mkPrimaryKey;
    q.ObjectName = "Customers";
    EXPECT_EQ(columnOf(q, "CONSTRAINT_NAME"), QStringList({"PK_Customers"}));
    q.ObjectName = "\"My Table\"";
    // A table without a primary key gives no rows, not an error.
    EXPECT_EQ(columnOf(q, "CONSTRAINT_NAME"), QStringList());
    q.MetaInfoKind = TDVMetaInfoKind::mkNone;
    EXPECT_THROW(q.Open(), EDVException);
    EXPECT_FALSE(q.Active());
}

TEST_F(DVSqliteTest, QueriesParametersAndOddValues)
{
    TDVQuery q;
    q.Connection = &c_;
    q.SQL = "SELECT Id, Total FROM Orders WHERE Total > ? ORDER BY Id";
    // The marker has no name, so the parameter is created by hand. With 100 as the bound, order 2
    // (total 20) drops out and only order 1 is left.
    q.Params.CreateParam(ftInteger, "Limit", ptInput)->SetAsInteger(100);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Id")->AsInteger(), 1);
    q.Close();

    // A very large blob and text that is not UTF-8 come back whole.
    c_.ExecSQL("CREATE TABLE Odd (B BLOB, T TEXT)");
    // The text is the letter A, the byte FF, which no UTF-8 text contains, and the letter B.
    c_.ExecSQL("INSERT INTO Odd VALUES (zeroblob(16 * 1024 * 1024), CAST(X'41FF42' AS TEXT))");
    TDVQuery odd;
    odd.Connection = &c_;
    odd.SQL = "SELECT B, T FROM Odd";
    odd.Params.Clear();
    odd.Open();
    // The blob is all zero bytes, so a value cut at the first zero would have size 0 here.
    EXPECT_EQ(odd.FieldByName("B")->AsString().size(), 16 * 1024 * 1024);
    // Only the start is checked; how the odd byte is decoded is left open.
    EXPECT_TRUE(odd.FieldByName("T")->AsString().startsWith("A"));

    // The connection goes while a data set is open: its rows stay.
    c_.Close();
    EXPECT_TRUE(odd.Active());
    EXPECT_EQ(odd.RecordCount(), 1);
    odd.Close();

    TDVQuery bad;
    bad.Connection = &c_;
    bad.SQL = "SELECT * FROM Nowhere";
    EXPECT_THROW(bad.Open(), EDVException);
    EXPECT_FALSE(bad.Active());
    TDVQuery none;
    // A query with neither connection nor SQL raises the same exception type as a failing
    // statement.
    EXPECT_THROW(none.Open(), EDVException);
}

TEST_F(DVSqliteTest, TransactionsAsAnotherProcessSeesThem)
{
    // Reads through the shell, so it sees only what was committed to the file. value(0) gives an
    // empty string when there is no row, which fails the comparison instead of reading outside the
    // list.
    const auto total = [this] { return client("SELECT Total FROM Orders WHERE Id = 2;").value(0); };
    {
        TDVTransaction t(&c_);
        t.StartTransaction();
        c_.ExecSQL("UPDATE Orders SET Total = 99 WHERE Id = 2");
        t.Rollback();
    }
    EXPECT_EQ(total(), "20");
    {
        TDVTransaction t(&c_);
        t.StartTransaction();
        // A second start is refused, not nested, and leaves the running transaction intact: the
        // update after it still commits.
        EXPECT_THROW(c_.StartTransaction(), EDVException);
        c_.ExecSQL("UPDATE Orders SET Total = 77 WHERE Id = 2");
        t.Commit();
    }
    EXPECT_EQ(total(), "77");
    {
        // One still open when it goes is rolled back.
        TDVTransaction t(&c_);
        t.StartTransaction();
        c_.ExecSQL("UPDATE Orders SET Total = 55 WHERE Id = 2");
    }
    EXPECT_FALSE(c_.InTransaction());
    EXPECT_EQ(total(), "77");
    EXPECT_THROW(c_.Commit(), EDVException);
    // Closing the connection rolls back too.
    c_.StartTransaction();
    c_.ExecSQL("UPDATE Orders SET Total = 33 WHERE Id = 2");
    int disconnects = 0;
    // Set only now, so that just the Close below is counted.
    c_.AfterDisconnect = [&disconnects](TComponent*) { ++disconnects; };
    c_.Close();
    EXPECT_EQ(disconnects, 1);
    // The uncommitted 33 is gone and the 77 committed earlier remains.
    EXPECT_EQ(total(), "77");
}

TEST_F(DVSqliteTest, AClientDataSetFetchesOnlyWhatIsAskedFor)
{
    // The recursive query starts at 1 and adds one while n is below 1000, so the table holds 1 to
    // 1000.
    kxtest::RunSqliteShell(file_, "CREATE TABLE Many (N INTEGER);\n"
                                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                  "INSERT INTO Many SELECT n FROM c;\n");
    TClientDataSet cds;
    cds.SetProvider(std::make_unique<TDVQueryProvider>(&c_, "SELECT N FROM Many ORDER BY N"));
    cds.PacketRecords = 50;
    cds.Open();
    // RecordCount counts the rows held so far, not those of the whole result.
    EXPECT_EQ(cds.RecordCount(), 50);
    EXPECT_EQ(cds.FieldNames(), QStringList({"N"}));
    // Moving to the end has to fetch the other 950 rows, packet by packet.
    cds.Last();
    EXPECT_EQ(cds.RecordCount(), 1000);
    EXPECT_EQ(cds.Fields(0)->AsInteger(), 1000);
    cds.Close();

    TClientDataSet bad;
    bad.SetProvider(std::make_unique<TDVQueryProvider>(&c_, "SELECT * FROM Nowhere"));
    // The provider's statement runs when the data set opens, so the error surfaces here and not in
    // SetProvider.
    EXPECT_THROW(bad.Open(), EDVException);
    EXPECT_FALSE(bad.Active());
}

TEST_F(DVSqliteTest, AQueryFetchesOnDemandAndKeepsItsRowsWhenTheConnectionGoes)
{
    kxtest::RunSqliteShell(file_, "CREATE TABLE Many (N INTEGER);\n"
                                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                  "INSERT INTO Many SELECT n FROM c;\n");
    TDVQuery q;
    q.Connection = &c_;
    q.SQL = "SELECT N FROM Many ORDER BY N";
    q.RowsetSize = 100;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 100);
    EXPECT_TRUE(q.CanFetchMore());
    // From row 1, 150 steps lead to row 151. Passing row 100 fetches the second rowset, which
    // makes 200 rows; the third is not needed yet.
    for (int i = 0; i < 150; ++i) q.Next();
    EXPECT_EQ(q.RecordCount(), 200);
    EXPECT_EQ(q.Fields(0)->AsInteger(), 151);

    // The connection goes with rows still to fetch: what was fetched stays,
    // the rest fails cleanly or ends.
    c_.Close();
    try {
        q.Last();
    } catch (const EDVException&) {
    }
    EXPECT_GE(q.RecordCount(), 200);
    // Rows count from 0 here, so row 199 holds the value 200, the last one fetched before the
    // close.
    EXPECT_EQ(q.ValueAt(199, 0).toInteger(), 200);
    q.Close();

    // -1 fetches everything at open. The connection was closed above, so this Open also has to
    // connect again.
    q.RowsetSize = -1;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_FALSE(q.CanFetchMore());
}

TEST_F(DVSqliteTest, OdbcListsIndexesAndKeysAsTheEngineDoes)
{
    const QString driver = qEnvironmentVariable("KX_SQLITE_ODBC_DRIVER");
    if (driver.isEmpty() || !QFileInfo::exists(driver))
        GTEST_SKIP() << "ODBC: the SQLite ODBC driver (libsqliteodbc) is not installed";
    QFile inst(path("odbcinst.ini"));
    ASSERT_TRUE(inst.open(QIODevice::WriteOnly));
    // The driver stays loaded until the process ends (its allocations are
    // then still inside a module the leak check can name).
    inst.write("[SQLite3 Test]\nDriver=" + QFile::encodeName(driver) + "\nDontDLClose=1\n");
    // Closing writes the buffered text to disk, where the ODBC driver manager will read it.
    inst.close();
    QFile dsn(path("odbc.ini"));
    ASSERT_TRUE(dsn.open(QIODevice::WriteOnly));
    dsn.write("[DvFixture]\nDriver=SQLite3 Test\nDatabase=" + QFile::encodeName(file_) + "\n");
    dsn.close();
    // ODBCSYSINI names the directory holding odbcinst.ini, ODBCINI the data source file itself.
    // Both must be set before the first ODBC connection.
    qputenv("ODBCSYSINI", QFile::encodeName(path("")));
    qputenv("ODBCINI", QFile::encodeName(path("odbc.ini")));
    // The composite primary key makes SQLite create the index sqlite_autoindex_Lines_1, and the
    // two foreign keys allow lookups by key number.
    kxtest::RunSqliteShell(file_, "CREATE UNIQUE INDEX UX_Customers_Name ON Customers (Name);\n"
                                  "CREATE TABLE Lines (OrderId INTEGER, Line INTEGER, Customer INTEGER, "
                                  "PRIMARY KEY (OrderId, Line), FOREIGN KEY (OrderId) REFERENCES Orders (Id), "
                                  "FOREIGN KEY (Customer) REFERENCES Customers (Id));\n");
    // Database names the data source section here, not a file; that section leads to the driver
    // and the fixture's path.
    DVManager().AddConnectionDef("Odbc", "ODBC", {{"Database", "DvFixture"}}, false);
    TDVConnection odbc;
    odbc.SetConnectionDefName("Odbc");
    odbc.LoginPrompt = false;
    using K = TDVMetaInfoKind;
    const struct {
        // base is the owning table where object is an index or a key, and empty where object is
        // itself the table.
        K kind;
        const char* base;
        const char* object;
        const char* field;
    } cases[] = {
        {K::mkIndexes, "", "Orders", "INDEX_NAME"},
        {K::mkIndexes, "", "Customers", "INDEX_NAME"},
        {K::mkIndexes, "", "Customers", "INDEX_TYPE"},
        {K::mkIndexFields, "Orders", "IX_Orders_Total", "COLUMN_NAME"},
        {K::mkIndexFields, "Orders", "IX_Orders_Total", "COLUMN_POSITION"},
        {K::mkIndexFields, "Lines", "sqlite_autoindex_Lines_1", "COLUMN_NAME"},
        {K::mkPrimaryKeyFields, "", "Lines", "COLUMN_NAME"},
        {K::mkForeignKeys, "", "Orders", "FKEY_NAME"},
        {K::mkForeignKeys, "", "Lines", "PKEY_TABLE_NAME"},
        {K::mkForeignKeyFields, "Lines", "FK_Lines_0", "COLUMN_NAME"},
        {K::mkForeignKeyFields, "Lines", "FK_Lines_1", "COLUMN_NAME"},
        {K::mkForeignKeyFields, "Lines", "FK_Lines_1", "PKEY_COLUMN_NAME"},
    };
    for (const auto& c : cases) {
        const QStringList engine = dvtest::metaRows(c_, c.kind, c.base, c.object, c.field);
        QStringList viaOdbc = dvtest::metaRows(odbc, c.kind, c.base, c.object, c.field);
        // The ODBC driver reports an INTEGER PRIMARY KEY (the row id, which
        // has no index in SQLite) as the unique index "sqlite_autoindex_0",
        // which is then the primary one.
        if (c.kind == K::mkIndexes && c.field == std::string_view("INDEX_NAME")) {
            // removeAll returns how many it removed: the extra index must be there exactly once,
            // and without it the lists must match.
            EXPECT_EQ(viaOdbc.removeAll("sqlite_autoindex_0"), 1) << c.object;
        } else if (c.kind == K::mkIndexes) {
            // Only types come back here, so the extra index can't be found by name; its row is the
            // last one and has to be taken off before comparing.
            EXPECT_EQ(viaOdbc.takeLast(), "2");
        }
        EXPECT_EQ(viaOdbc, engine) << c.object << " " << c.field;
    }
    // What the engine's own client lists.
    QStringList indexes = dvtest::metaRows(odbc, K::mkIndexes, "", "Customers", "INDEX_NAME");
    indexes.removeAll("sqlite_autoindex_0");
    EXPECT_EQ(indexes, client(".indexes Customers\n"));
    EXPECT_EQ(dvtest::metaRows(odbc, K::mkForeignKeys, "", "Lines", "PKEY_TABLE_NAME"),
              client("SELECT DISTINCT \"table\" FROM pragma_foreign_key_list('Lines') ORDER BY id;"));
}
