// The backends against private servers of the launcher: MariaDB and
// Firebird's remote form, and the launcher's PostgreSQL.  Each server is
// started once for its suite; when it cannot start, only its cases skip.
#include "VvFixtures.h"

#include "dbservers/DbServers.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/MetaDataTable.h"
#include "vevizeriv/SqlExpr.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

namespace {

using vvtest::connection;

// The class passes itself to ServerSuite, whose server_ the tests use. Prepare is static and
// public, so it can run without a test object and fill the server before the tests read from it.
class MySQLTest : public dbservers::ServerSuite<MySQLTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        // The procedures have a single statement as their body, so the semicolon that ends it also
        // ends the CREATE and the script needs no other delimiter. OrderStats sets both of its
        // outputs in one SET for that reason. The totals 150 and 20 are chosen around the limits
        // used below: a minimum of 10 matches both orders, a minimum of 100 just the first.
        server.sql(
            "CREATE DATABASE kxfixture CHARACTER SET utf8mb4;\n"
            "CREATE DATABASE `other schema`;\n"
            "USE kxfixture;\n"
            "CREATE TABLE Orders (Id INTEGER NOT NULL PRIMARY KEY, Customer VARCHAR(40), Total NUMERIC(10,2));\n"
            "CREATE TABLE Customers (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40));\n"
            "CREATE TABLE `My Table` (Id INTEGER, `Select` VARCHAR(10));\n"
            "CREATE TABLE `Größe` (Id INTEGER);\n"
            "CREATE INDEX IX_Orders_Customer ON Orders (Customer);\n"
            "CREATE VIEW BigOrders AS SELECT Id, Total FROM Orders WHERE Total > 100;\n"
            "INSERT INTO Orders VALUES (1, 'Ann', 150), (2, 'Bob', 20);\n"
            "CREATE PROCEDURE GetOrders(IN minTotal DECIMAL(10,2)) SELECT Id FROM Orders WHERE Total > minTotal;\n"
            "CREATE PROCEDURE OrderStats(IN minTotal DECIMAL(10,2), OUT bigCount INT, INOUT label VARCHAR(40))\n"
            "  SET bigCount = (SELECT COUNT(*) FROM Orders WHERE Total > minTotal), label = CONCAT(label, '!');\n");
    }

protected:
    // The database is part of the settings, so the tests can name tables and procedures without a
    // schema. The connection is not opened yet; the first call that needs the server does that, or
    // an explicit Open.
    static std::unique_ptr<TSQLConnection> open(const QString& password)
    {
        return connection("MySQL", {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()),
                                    "Database=kxfixture", "User_Name=" + server_->user(), "Password=" + password});
    }
};

// Runs a catalog query; each row's values joined by "|", rows by "\n".
QString catalogRows(TSQLConnection& c, const QString& sql)
{
    std::unique_ptr<TDataSet> rows;
    c.Execute(sql, nullptr, &rows);
    QStringList out;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QStringList values;
        // Trimming takes off the blanks that fixed-length CHAR columns are padded with, so that
        // both servers can be compared with the same expected text.
        for (int i = 0; i < rows->FieldCount(); ++i) values << rows->Fields(i)->AsString().trimmed();
        out << values.join(u'|');
    }
    return out.join(u'\n');
}

// The DDL round of both servers: a table with a primary key and an index,
// then renamed, retyped, made NOT NULL, a column added and one dropped.
void ddlRound(TSQLConnection& c, const std::function<QString(const QString&)>& columns)
{
    // The provider turns the descriptions below into DDL on this connection. The columns callback
    // reads the result from the server's own catalog, independent of the provider, and returns one
    // line for a column: name, whether it is in the primary key, whether it takes NULL.
    TVEVizerivMetaDataProvider p(&c);
    p.Open();
    TVEVizerivMetaDataTable t;
    t.TableName = "DDL Table";
    const struct {
        const char* name;
        const char* type;
        qint32 code;
        int precision;
        bool nullable;
    } specs[] = {{"Id", "INTEGER", vdtInt32, 0, false},
                 {"Name", "VARCHAR", vdtAnsiString, 20, true},
                 {"Old", "INTEGER", vdtInt32, 0, true}};
    for (const auto& s : specs) {
        TVEVizerivMetaDataColumn* col = t.AddColumn();
        col->ColumnName = s.name;
        col->TypeName = s.type;
        col->DataType = s.code;
        col->Precision = s.precision;
        col->Nullable = s.nullable;
    }
    // The key gets no name here, so the server or the provider chooses one. That is why its name
    // is later read back from GetIndexes instead of being assumed.
    TVEVizerivMetaDataIndex pk;
    pk.TableName = t.TableName;
    pk.Primary = pk.Unique = true;
    pk.Columns = {"Id"};
    p.CreateTable(t, pk);
    TVEVizerivMetaDataIndex ix;
    ix.TableName = t.TableName;
    ix.IndexName = "IX Name";
    ix.Columns = {"Name"};
    p.CreateIndex(ix);
    // AlterTable further down receives nothing but t, so t itself has to know the state it is
    // altered from. AcceptChanges takes the table just created as that state; without it the edits
    // could not be told from the first definition.
    t.AcceptChanges();
    EXPECT_EQ(columns("DDL Table"), "Id|1|0\nName|0|1\nOld|0|1");
    // The metadata commands read the same back.
    const QString quotedName = p.QuoteIdentifier("DDL Table");
    auto read = c.ExecuteMetaData("GetColumns " + quotedName);
    QStringList described;
    for (read->First(); !read->Eof(); read->Next())
        described << read->FieldByName("ColumnName")->AsString() + u' '
                         + read->FieldByName("TypeName")->AsString().toUpper() + u' '
                         + read->FieldByName("Precision")->AsString() + u' '
                         + read->FieldByName("IsNullable")->AsString();
    // An ASSERT, because the next lines index into the list and would read past its end if a
    // column were missing.
    ASSERT_EQ(described.size(), 3) << described.join(", ").toStdString();
    // Name and nullability are checked but not what stands between them, as servers may report an
    // integer's type and precision differently. The VARCHAR line is compared in full, since its
    // length of 20 was given above.
    EXPECT_TRUE(described[0].startsWith("Id ") && described[0].endsWith(" False")) << described[0].toStdString();
    EXPECT_EQ(described[1], "Name VARCHAR 20 True");
    // "Old INT" fits both INT and INTEGER, the two spellings a server may use for the type.
    EXPECT_TRUE(described[2].startsWith("Old INT")) << described[2].toStdString();
    auto indexes = c.ExecuteMetaData("GetIndexes " + quotedName);
    QStringList primary, other;
    for (indexes->First(); !indexes->Eof(); indexes->Next())
        (indexes->FieldByName("IsPrimary")->AsBoolean() ? primary : other)
            << indexes->FieldByName("IndexName")->AsString();
    ASSERT_EQ(primary.size(), 1);
    // A containment check, so that further indexes a server makes on its own do not fail the
    // round.
    EXPECT_TRUE(other.contains("IX Name")) << other.join(", ").toStdString();
    auto keyColumns = c.ExecuteMetaData("GetIndexColumns " + quotedName + u' ' + p.QuoteIdentifier(primary[0]));
    ASSERT_EQ(keyColumns->RecordCount(), 1);
    EXPECT_EQ(keyColumns->FieldByName("ColumnName")->AsString(), "Id");

    // The column at index 1 is edited in place, so the change has to arrive as a rename with a new
    // length and NOT NULL, not as a dropped and a new column. Index 2 is "Old", which is removed
    // before the new column takes its place at the end.
    t.Column(1)->ColumnName = "Label";
    t.Column(1)->Precision = 30;
    t.Column(1)->Nullable = false;
    t.RemoveColumn(t.Column(2));
    TVEVizerivMetaDataColumn* added = t.AddColumn();
    // A reserved word as a column name: the ALTER statement fails unless it is quoted. Nullable is
    // not set, and the expected "Select|0|1" shows that a new column takes NULL by default.
    added->ColumnName = "Select";
    added->TypeName = "INTEGER";
    added->DataType = vdtInt32;
    p.AlterTable(t);
    EXPECT_EQ(columns("DDL Table"), "Id|1|0\nLabel|0|0\nSelect|0|1");
    // The table has to go again, since other tests of both suites compare the table list or its
    // size with exact values.
    p.DropTable({}, "DDL Table");
}

TEST_F(MySQLTest, SchemasTablesProceduresAndQuotingFromInformationSchema)
{
    auto c = open(server_->password());
    EXPECT_TRUE(c->MetaData().SupportsSchemas);
    const QStringList schemas = c->GetSchemaNames();
    EXPECT_TRUE(schemas.contains("kxfixture"));
    EXPECT_TRUE(schemas.contains("other schema"));
    c->TableScope = tsTable;
    EXPECT_EQ(c->GetTableNames(), QStringList({"Customers", QStringLiteral("Größe"), "My Table", "Orders"}));
    // Leaving the schema out means the database the connection was opened with.
    EXPECT_EQ(c->GetTableNames("kxfixture"), c->GetTableNames());
    EXPECT_EQ(c->GetTableNames("other schema"), QStringList());
    c->TableScope = tsView;
    EXPECT_EQ(c->GetTableNames(), QStringList({"BigOrders"}));
    EXPECT_EQ(c->GetFieldNames("My Table"), QStringList({"Id", "Select"}));
    // PRIMARY is the name MySQL and MariaDB give the index of a primary key, so it is listed
    // although the script names no such index.
    EXPECT_EQ(c->GetIndexNames("Orders"), QStringList({"IX_Orders_Customer", "PRIMARY"}));
    EXPECT_EQ(c->GetProcedureNames(), QStringList({"GetOrders", "OrderStats"}));

    TVEVizerivMetaDataProvider provider(c.get());
    provider.Open();
    // Quotes are added for a space in the name and for a reserved word; a plain name comes back as
    // it is.
    EXPECT_EQ(provider.QuoteIdentifierIfNeeded("My Table"), "`My Table`");
    EXPECT_EQ(provider.QuoteIdentifierIfNeeded("Select"), "`Select`");
    EXPECT_EQ(provider.QuoteIdentifierIfNeeded("Orders"), "Orders");

    // The quoted names work in statements.
    TSQLDataSet table;
    table.SQLConnection = c.get();
    // With ctTable the command text is a bare table name, not SQL, so the component has to build
    // the SELECT and quote the name itself.
    table.CommandType = TSQLCommandType::ctTable;
    table.CommandText = QStringLiteral("Größe");
    table.Open();
    EXPECT_EQ(table.FieldNames(), QStringList({"Id"}));

    TSQLStoredProc proc;
    proc.SQLConnection = c.get();
    proc.SetStoredProcName("GetOrders");
    proc.Params.CreateParam(ftFloat, "minTotal", ptInput)->SetAsFloat(100);
    proc.Open();
    EXPECT_EQ(proc.RecordCount(), 1);
    EXPECT_EQ(proc.Fields(0)->AsInteger(), 1);
}

// The parameters as information_schema describes them; output and in/out
// values come back after the call, also after a call that gave rows.
TEST_F(MySQLTest, StoredProcedureParametersAndOutputValues)
{
    auto c = open(server_->password());
    TSQLStoredProc proc;
    proc.SQLConnection = c.get();
    proc.SetStoredProcName("OrderStats");
    // The names, directions and types come from the server here; the test creates no parameter of
    // its own.
    proc.FetchParams();
    ASSERT_EQ(proc.Params.Count(), 3);
    // Precision and scale follow the declarations: DECIMAL(10,2) gives 10 and 2, and for
    // VARCHAR(40) the precision is the length 40. INT declares none and is still reported with 10
    // digits.
    const struct {
        const char* name;
        TParamType type;
        TFieldType dataType;
        int precision;
        int scale;
    } expected[] = {{"minTotal", ptInput, ftFMTBcd, 10, 2},
                    {"bigCount", ptOutput, ftInteger, 10, 0},
                    {"label", ptInputOutput, ftString, 40, 0}};
    for (int i = 0; i < 3; ++i) {
        const TParam& p = *proc.Params[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(p.Name(), expected[i].name);
        EXPECT_EQ(p.ParamType, expected[i].type);
        EXPECT_EQ(p.DataType, expected[i].dataType);
        EXPECT_EQ(p.Precision, expected[i].precision);
        EXPECT_EQ(p.NumericScale, expected[i].scale);
        EXPECT_TRUE(p.IsNull());
    }
    proc.Params.ParamByName("minTotal")->SetAsFloat(10);
    // The apostrophe would end a string literal early if the value were pasted into the CALL
    // unescaped.
    proc.Params.ParamByName("label")->SetAsString("it's");
    proc.ExecSQL();
    EXPECT_EQ(proc.Params.ParamByName("bigCount")->AsInteger(), 2);
    EXPECT_EQ(proc.Params.ParamByName("label")->AsString(), "it's!");
    // The label is left alone between the calls. The first one returned "it's!" into the same
    // parameter, so the second sends that text in and gets "it's!!" back.
    proc.Params.ParamByName("minTotal")->SetAsFloat(100);
    proc.ExecSQL();
    EXPECT_EQ(proc.Params.ParamByName("bigCount")->AsInteger(), 1);
    EXPECT_EQ(proc.Params.ParamByName("label")->AsString(), "it's!!");

    // A procedure with rows and only inputs; the connection still serves.
    TSQLStoredProc rows;
    rows.SQLConnection = c.get();
    rows.SetStoredProcName("GetOrders");
    rows.FetchParams();
    ASSERT_EQ(rows.Params.Count(), 1);
    rows.Params[0]->SetAsFloat(10);
    rows.Open();
    EXPECT_EQ(rows.RecordCount(), 2);
    // The rows of the other procedure are still open here. A MySQL connection refuses a new
    // command while results of the last one are unread, so this call succeeds only if Open has
    // taken them all. The minimum is still 100 from above, hence a count of 1.
    proc.ExecSQL();
    EXPECT_EQ(proc.Params.ParamByName("bigCount")->AsInteger(), 1);

    // No such procedure: no parameters.
    TSQLStoredProc missing;
    missing.SQLConnection = c.get();
    missing.SetStoredProcName("Nowhere");
    // An unknown name is no error for FetchParams; the list just stays empty.
    missing.FetchParams();
    EXPECT_EQ(missing.Params.Count(), 0);
}

TEST_F(MySQLTest, WrongPasswordIsCode21WithoutThePassword)
{
    auto c = open("not-the-password");
    try {
        c->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_FALSE(e.Message().contains("not-the-password"));
        // Neither the password that was tried nor the real one may appear in the message.
        EXPECT_FALSE(e.Message().contains(server_->password()));
    }
}

// Last in the suite: the server goes while a connection is open.  The
// next listing fails at once with code 21; nothing waits.
TEST_F(MySQLTest, DdlRunsAsInformationSchemaShows)
{
    auto c = open(server_->password());
    // The comparisons in the SELECT yield 1 or 0, which gives the flags in the form ddlRound
    // expects. Ordering by position makes the lines follow the table's column order.
    ddlRound(*c, [&](const QString& table) {
        // Name, in the primary key, nullable.
        return catalogRows(*c, QStringLiteral("SELECT column_name, column_key = 'PRI', is_nullable = 'YES' "
                                              "FROM information_schema.columns WHERE table_schema = 'kxfixture' "
                                              "AND table_name = '%1' ORDER BY ordinal_position")
                                   .arg(table));
    });
    EXPECT_EQ(catalogRows(*c, "SELECT COUNT(*) FROM information_schema.tables WHERE table_name = 'DDL Table'"), "0");
}

TEST_F(MySQLTest, ZServerGoneMidListingFailsWithCode21)
{
    auto c = open(server_->password());
    c->TableScope = tsTable;
    // Proves that the connection is open and the listing works before the server is stopped, so
    // the failure below can come only from the stop.
    ASSERT_EQ(c->GetTableNames().size(), 4);
    // This stops the server the suite shares, so a test that ran after this one would find none.
    // GoogleTest runs a suite's tests in the order they are defined unless told to shuffle.
    server_->stop();
    QElapsedTimer timer;
    timer.start();
    try {
        c->GetFieldNames("Orders");
        FAIL() << "listed";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21) << e.Message().toStdString();
    }
    // A generous upper bound: it catches a call that hangs on the dead connection without
    // depending on the machine's speed.
    EXPECT_LT(timer.elapsed(), 60000);
}

class FirebirdServerTest : public dbservers::ServerSuite<FirebirdServerTest, dbservers::FirebirdServer> {
public:
    static void Prepare(dbservers::FirebirdServer& server)
    {
        server.createDatabase("fixture.fdb");
        // The database is reached by its remote name, through the server, and filled with the
        // driver under test. The statements are run one by one, as ExecuteDirect gets a single
        // statement per call.
        auto c = connection("Firebird", {"Database=" + server.remoteName("fixture.fdb"), "User_Name=SYSDBA",
                                         "Password=" + server.password()});
        for (const QString& sql : vvtest::fixtureStatements()) c->ExecuteDirect(sql);
    }
};

TEST_F(FirebirdServerTest, RemoteFormListsAndAWrongPasswordIsRefused)
{
    // Both driver names must open the same database and give the same list. Firebird stores
    // unquoted names in upper case, while a quoted one such as "My Table" keeps its case.
    for (const QString driver : {"Firebird", "Quillite"}) {
        auto c = connection(driver, {"Database=" + server_->remoteName("fixture.fdb"), "User_Name=SYSDBA",
                                     "Password=" + server_->password()});
        c->TableScope = tsTable;
        EXPECT_EQ(c->GetTableNames(), QStringList({"CUSTOMERS", "My Table", "ORDERS"}));
    }
    auto wrong = connection(
        "Firebird", {"Database=" + server_->remoteName("fixture.fdb"), "User_Name=SYSDBA", "Password=wrong-one"});
    try {
        wrong->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_FALSE(e.Message().contains("wrong-one"));
    }
}

TEST_F(FirebirdServerTest, DdlRunsAsTheRdbTablesShow)
{
    auto c = connection("Firebird", {"Database=" + server_->remoteName("fixture.fdb"), "User_Name=SYSDBA",
                                     "Password=" + server_->password()});
    ddlRound(*c, [&](const QString& table) {
        // A primary key's columns are found through its index: the constraint names the index,
        // whose segments name the fields, so the count is 1 for a key column and 0 otherwise.
        // RDB$NULL_FLAG is 1 for NOT NULL and may be NULL for other columns, hence the COALESCE.
        // TRIM removes the padding of the system tables' CHAR names.
        return catalogRows(
            *c,
            QStringLiteral("SELECT TRIM(f.RDB$FIELD_NAME), "
                           "(SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS rc JOIN RDB$INDEX_SEGMENTS s "
                           "ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME WHERE rc.RDB$RELATION_NAME = f.RDB$RELATION_NAME "
                           "AND rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND s.RDB$FIELD_NAME = f.RDB$FIELD_NAME), "
                           "CASE WHEN COALESCE(f.RDB$NULL_FLAG, 0) = 1 THEN 0 ELSE 1 END "
                           "FROM RDB$RELATION_FIELDS f WHERE f.RDB$RELATION_NAME = '%1' ORDER BY f.RDB$FIELD_POSITION")
                .arg(table));
    });
}

TEST_F(FirebirdServerTest, ZServerGoneMidListingFailsWithCode21)
{
    auto c = connection("Firebird", {"Database=" + server_->remoteName("fixture.fdb"), "User_Name=SYSDBA",
                                     "Password=" + server_->password()});
    c->TableScope = tsTable;
    ASSERT_EQ(c->GetTableNames().size(), 3);
    // As in the MySQL suite, the shared server is gone after this, so the test has to stay the
    // last one.
    server_->stop();
    try {
        c->GetFieldNames("ORDERS");
        FAIL() << "listed";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21) << e.Message().toStdString();
    }
}

// The launcher's PostgreSQL takes its user and refuses a wrong password.
TEST(PostgresServerTest, StartsAsThePostgresAccountAndChecksPasswords)
{
    dbservers::PostgresServer server;
    KX_REQUIRE_SERVER(server);
    // The first pass uses the server's password and must open, the second a wrong one and must
    // fail. The flag becomes part of the connection name, so the passes do not share a registered
    // connection.
    for (const auto& [password, ok] : {std::pair{server.password(), true}, std::pair{QStringLiteral("wrong"), false}}) {
        const QString name = QStringLiteral("pg-%1").arg(ok);
        {
            // The inner block ends the life of the handle before removeDatabase is called; Qt
            // warns about a connection that is removed while a QSqlDatabase still refers to it.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
            db.setHostName(server.host());
            db.setPort(server.port());
            db.setDatabaseName("postgres");
            db.setUserName(server.user());
            db.setPassword(password);
            EXPECT_EQ(db.open(), ok) << db.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace
