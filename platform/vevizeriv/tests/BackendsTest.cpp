/*
 * Runs the SQL connection classes against real SQLite and embedded Firebird databases, and against
 * SQLite again through ODBC. The SQLite tests each build a fresh database in a temporary folder,
 * while the Firebird tests share one database made once for the suite. On these the tests check
 * name lists, queries, transactions, stored procedures, failed opens and the login prompt;
 * identifier quoting is checked without a database. Tests whose driver or tools are not installed
 * skip themselves. Environment variables set here last for the whole process, so a test that
 * depends on one sets it first.
 */
#include "VvFixtures.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/Firebird.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using vvtest::connection;

// The order matters: the lists are compared whole, so a table added to the fixture must be added
// here in its sorted place.
const QStringList kTables = {"Customers", "My Table", "Orders"};

// GoogleTest makes a new object for each test, so every test gets its own folder and file, and
// rows written by one are not seen by the next.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("fixture.db");
        vvtest::makeSqliteFixture(db_);
    }
    // Hands back a connection that is set up but not yet connected; the first call that needs the
    // database connects it.
    std::unique_ptr<TSQLConnection> open() { return connection("Sqlite", {"Database=" + db_}); }

    QTemporaryDir dir_;
    QString db_;
};

TEST_F(SqliteTest, ListsTablesViewsFieldsAndIndexesFromTheSchemaTable)
{
    auto c = open();
    int connects = 0;
    int disconnects = 0;
    // The handlers are attached after open() returns, so a count of 1 at the end shows both that
    // open() had not connected and that all the list calls shared one connection.
    c->AfterConnect = [&](TComponent*) { ++connects; };
    c->AfterDisconnect = [&](TComponent*) { ++disconnects; };
    c->TableScope = tsTable;
    EXPECT_EQ(c->GetTableNames(), kTables);
    c->TableScope = tsView;
    EXPECT_EQ(c->GetTableNames(), QStringList({"BigOrders"}));
    c->TableScope = tsTable | tsView;
    // Both scopes together give the three tables and the one view.
    EXPECT_EQ(c->GetTableNames().size(), 4);
    EXPECT_TRUE(c->GetTableNames({}, true).contains("sqlite_schema") || c->GetTableNames({}, true).size() == 4);
    EXPECT_EQ(c->GetFieldNames("My Table"), QStringList({"Id", "Select"}));
    EXPECT_EQ(c->GetFieldNames("Orders"), QStringList({"Id", "Customer", "Total"}));
    EXPECT_EQ(c->GetIndexNames("Orders"), QStringList({"IX_Orders_Customer"}));
    // An unknown table gives an empty list, not an exception.
    EXPECT_EQ(c->GetFieldNames("Missing"), QStringList());
    EXPECT_EQ(c->GetSchemaNames(), QStringList());
    EXPECT_EQ(c->GetProcedureNames(), QStringList());
    EXPECT_FALSE(c->MetaData().SupportsSchemas);
    // Closed by hand so that the disconnect can be counted. The counters are declared after c and
    // are destroyed before it, so the event has to fire while they still exist.
    c->Close();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(SqliteTest, QueriesWithParametersTablesAndTransactions)
{
    auto c = open();
    TSQLQuery q;
    q.SQLConnection = c.get();
    q.SetSQL("SELECT Id, Customer FROM Orders WHERE Total > ? ORDER BY Id");
    // The SQL has only a "?", so the parameter is matched by its position; MinTotal is just a
    // label.
    q.Params.CreateParam(ftFloat, "MinTotal", ptInput)->SetAsFloat(10);
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next()) rows << q.FieldByName("Customer")->AsString();
    EXPECT_EQ(rows, QStringList({"Ann", "Bob"}));
    q.Close();

    TSQLDataSet table;
    table.SQLConnection = c.get();
    table.CommandType = TSQLCommandType::ctTable;
    // The bare name has a blank in it, so the data set must quote it when it builds the SELECT.
    // Below, the same name comes already quoted and must not be quoted a second time.
    table.CommandText = "My Table";
    table.Open();
    EXPECT_EQ(table.FieldNames(), QStringList({"Id", "Select"}));
    EXPECT_TRUE(table.IsEmpty());
    table.Close();
    // The name as the node lists give it, already quoted.
    table.CommandText = "\"My Table\"";
    table.Open();
    EXPECT_EQ(table.FieldNames(), QStringList({"Id", "Select"}));

    {
        // The insert is undone, so the count after the block must be 0. That also relies on the
        // fixture leaving Customers empty.
        TVEVizerivTransaction t(c.get());
        c->ExecuteDirect("INSERT INTO Customers (Id, Name) VALUES (1, 'Zoë')");
        t.Rollback();
    }
    std::unique_ptr<TDataSet> result;
    c->Execute("SELECT COUNT(*) FROM Customers", nullptr, &result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Fields(0)->AsInteger(), 0);
    {
        TVEVizerivTransaction t(c.get());
        TParams params;
        params.CreateParam(ftString, "Name", ptInput)->SetAsString(QStringLiteral("Zoë"));
        // Execute returns the number of rows affected, here the one inserted.
        EXPECT_EQ(c->Execute("INSERT INTO Customers (Id, Name) VALUES (2, ?)", &params), 1);
        t.Commit();
        // A transaction that has ended can't be ended again; the second Commit throws instead of
        // passing silently.
        EXPECT_THROW(t.Commit(), TVEVizerivError);
    }
    // The same result pointer is handed in again and receives the new data set. Row 1 was rolled
    // back, so the first row read is the committed row 2, with its non-ASCII letter intact.
    c->Execute("SELECT Name FROM Customers", nullptr, &result);
    EXPECT_EQ(result->Fields(0)->AsString(), QStringLiteral("Zoë"));

    try {
        c->ExecuteDirect("SELEC nonsense");
        FAIL() << "ran";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), TVEVizerivErrorCodes::Failed);
    }
}

// Every failure to connect is code 21 with a clear message; no password in it.
TEST_F(SqliteTest, FailedOpensAreCode21)
{
    struct Case {
        QString driver;
        QStringList params;
        QString message;
    };
    // The lower-case "sqlite" shows that driver names are matched by exact case. Only the first
    // case carries a password, which the loop then looks for in the message.
    const Case cases[] = {
        {"Sqlite",
         {"Database=" + dir_.filePath("missing.db"), "Password=hush"},
         "The database file \"" + dir_.filePath("missing.db") + "\" does not exist"},
        {"DB2", {}, "The DB2 driver is not available on this system"},
        {"Informix", {}, "The Informix driver is not available on this system"},
        {"MSSQL", {}, "The MSSQL driver is not available on this system"},
        {"Oracle", {}, "The Oracle driver is not available on this system"},
        {"ASA", {}, "The ASA driver is not available on this system"},
        {"ASE", {}, "The ASE driver is not available on this system"},
        {"Paradise", {}, "Unknown driver \"Paradise\""},
        {"sqlite", {}, "Unknown driver \"sqlite\""},
        {"", {}, "The connection names no driver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver.toStdString());
        // This stands outside the try block, so a bad driver name or an absent file must not fail
        // until Open.
        auto conn = connection(c.driver, c.params);
        try {
            conn->Open();
            FAIL() << "opened";
        } catch (const TVEVizerivError& e) {
            EXPECT_EQ(e.ErrorCode(), 21);
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_FALSE(e.Message().contains("hush"));
        }
        EXPECT_FALSE(conn->Connected());
    }
}

// Parameters come from the connections file; the login prompt goes through
// the dialog service with a masked password that no record keeps.
TEST_F(SqliteTest, ParamsFromTheRegistryAndTheLoginPrompt)
{
    // The file sits in the test's own temporary folder, so no connections file of the user is read
    // or changed.
    const QString file = dir_.filePath("connections.vvreg");
    TRegistryFile reg(file);
    TRegistrySection& s = reg.Ensure("Local Notes");
    s.SetValue("DriverName", "Sqlite");
    s.SetValue("Database", db_);
    s.SetValue("User_Name", "ann");
    reg.Save();
    // The file is saved before the variable points to it, and both come before the connection is
    // given its name, which is all it gets: driver, database and user must come from the file.
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file));

    TSQLConnection c;
    c.SetConnectionName("Local Notes");
    // Drops answers and records left by earlier tests; the count of one prompt below depends on
    // it.
    kx::DialogScript::clear();
    kx::DialogAnswer answer;
    answer.result = mrOk;
    // Runs on the login form while it is up. The user name must already be filled in from the
    // file, and the fields are found by their object names, so renaming them in the form breaks
    // this test.
    answer.onForm = [](QWidget* form) {
        EXPECT_EQ(form->findChild<QLineEdit*>("UserName")->text(), "ann");
        auto* password = form->findChild<QLineEdit*>("Password");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText("pa55word");
    };
    // The answer has to be queued before Open, because Open itself brings up the prompt.
    kx::DialogScript::push(answer);
    c.Open();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.DriverName(), "Sqlite");
    EXPECT_TRUE(c.ParamsLoaded);
    EXPECT_EQ(c.Params.Values("Password"), "pa55word");
    // An assertion, not an expectation, because the lines below index the first record.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, "Database Login");
    EXPECT_FALSE(kx::DialogScript::asked()[0].answerText.contains("pa55word"));
    c.Close();

    // Cancelled: nothing connects.
    kx::DialogScript::push(mrCancel);
    // Opening again prompts again, even though Params got a password the first time. Cancelling
    // raises EAbort and leaves the connection closed.
    EXPECT_THROW(c.Open(), EAbort);
    EXPECT_FALSE(c.Connected());

    TSQLConnection missing;
    missing.SetConnectionName("Nowhere");
    try {
        missing.Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        // The message must name the connections file that was searched, so that a user can tell
        // where the entry is lacking.
        EXPECT_TRUE(e.Message().contains(file)) << e.Message().toStdString();
    }
}

TEST(QuotingTest, NamesAreQuotedByEachDialectsRules)
{
    using D = TVEVizerivDialect;
    struct Case {
        D dialect;
        QString name;
        QString expected;
    };
    // A name stays bare only if the dialect would read it back unchanged. Reserved words, blanks,
    // a leading digit, non-ASCII letters and the empty name get quotes, and a quote inside is
    // doubled: back`tick becomes `back``tick`. Firebird folds plain names to upper case, so ORDERS
    // stays bare while Orders is quoted.
    const Case cases[] = {
        {D::Sqlite, "Orders", "Orders"},
        {D::Sqlite, "My Table", "\"My Table\""},
        {D::Sqlite, "select", "\"select\""},
        {D::Sqlite, "Say \"hi\"", "\"Say \"\"hi\"\"\""},
        {D::Sqlite, QStringLiteral("Größe"), QStringLiteral("\"Größe\"")},
        {D::Sqlite, "_tmp1", "_tmp1"},
        {D::Sqlite, "1st", "\"1st\""},
        {D::Sqlite, "", "\"\""},
        {D::Odbc, "My Table", "\"My Table\""},
        {D::MySQL, "My Table", "`My Table`"},
        {D::MySQL, "order", "`order`"},
        {D::MySQL, "back`tick", "`back``tick`"},
        {D::MySQL, "orders", "orders"},
        {D::Firebird, "ORDERS", "ORDERS"},
        {D::Firebird, "Orders", "\"Orders\""},
        {D::Firebird, "My Table", "\"My Table\""},
        {D::Firebird, "USER", "\"USER\""},
        {D::Firebird, "RDB$RELATIONS", "RDB$RELATIONS"},
        {D::Firebird, "_X", "\"_X\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QuoteIdentifierIfNeeded(c.dialect, c.name), c.expected);
    }
    // True only when the whole text is one non-empty quoted name in the dialect's own quotes.
    // "a"b" has a lone quote inside, "a"."b" is two names, and double quotes do not count for
    // MySQL.
    const struct {
        D dialect;
        QString name;
        bool quoted;
    } alreadyQuoted[] = {
        {D::Sqlite, "\"My Table\"", true}, {D::Sqlite, "\"Say \"\"hi\"\"\"", true},
        {D::Sqlite, "\"a\"b\"", false},    {D::Sqlite, "\"\"", false},
        {D::Sqlite, "\"open", false},      {D::Sqlite, "Orders", false},
        {D::Sqlite, "\"a\".\"b\"", false}, {D::MySQL, "`My Table`", true},
        {D::MySQL, "\"My Table\"", false}, {D::MySQL, "`a``b`", true},
        {D::Firebird, "\"Orders\"", true}, {D::Sqlite, "\"x\"\"", false},
    };
    for (const auto& c : alreadyQuoted)
        EXPECT_EQ(IsQuotedIdentifier(c.dialect, c.name), c.quoted) << c.name.toStdString();
    // A provider can be made without a connection, but asking it to quote a name then throws.
    TVEVizerivMetaDataProvider closed(nullptr);
    EXPECT_THROW(closed.QuoteIdentifier("x"), TVEVizerivError);
}

// The ODBC driver over the same SQLite file, through a driver and data
// source file of the test's own, gives the same lists.
TEST_F(SqliteTest, OdbcGivesTheSameListsThroughItsCatalogCalls)
{
    // The variable holds the path of the driver library; when it is unset or the file does not
    // exist, the test is skipped, not failed.
    const QString driver = qEnvironmentVariable("KX_SQLITE_ODBC_DRIVER");
    if (driver.isEmpty() || !QFileInfo::exists(driver))
        GTEST_SKIP() << "ODBC: the SQLite ODBC driver (libsqliteodbc) is not installed";
    vvtest::addOdbcDataSource(QStringLiteral("VvFixture"),
                              "Driver=SQLite3 Test\nDatabase=" + QFile::encodeName(db_) + "\n");

    // For ODBC, Database is the name of the data source, which in turn points at the same file
    // that open() uses.
    auto odbc = connection("Odbc", {"Database=VvFixture"});
    auto sqlite = open();
    // Tables and views are compared separately, so a view reported as a table shows up as a
    // difference.
    for (TTableScopes scope : {TTableScopes(tsTable), TTableScopes(tsView)}) {
        odbc->TableScope = sqlite->TableScope = scope;
        EXPECT_EQ(odbc->GetTableNames(), sqlite->GetTableNames());
    }
    for (const QString& t : kTables) {
        EXPECT_EQ(odbc->GetFieldNames(t), sqlite->GetFieldNames(t)) << t.toStdString();
        // The ODBC driver reports an INTEGER PRIMARY KEY (the row id, which
        // has no index in SQLite) as the index "sqlite_autoindex_0".
        QStringList odbcIndexes = odbc->GetIndexNames(t);
        odbcIndexes.removeAll("sqlite_autoindex_0");
        EXPECT_EQ(odbcIndexes, sqlite->GetIndexNames(t)) << t.toStdString();
    }
    EXPECT_EQ(odbc->MetaData().Dialect, TVEVizerivDialect::Odbc);

    // An unknown data source fails with the same code as the other drivers' failed opens.
    auto wrong = connection("Odbc", {"Database=NoSuchSource"});
    try {
        wrong->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
    }
}

TEST(FirebirdEnvironmentTest, PrivateFolderOnlyWhereTheVariablesAreUnset)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("FIREBIRD_LOCK");
    // The path need not exist; it is a marker that must come through unchanged. This value stays
    // set after the test, which is why the Firebird suite sets both variables itself.
    qputenv("FIREBIRD_TMP", "/kept/as/it/was");
    const QString dir = PrepareFirebirdEnvironment();
    // Only the start of the path is fixed, so the rest of the folder's name may vary. The mask
    // used on its permissions leaves out 0x0700, the bits Qt reports for the current user, and
    // keeps owner, group and others; the result must be 0x7000.
    EXPECT_TRUE(dir.startsWith(runtime.path() + "/kpx-firebird-")) << dir.toStdString();
    // Owner, group and other bits: rwx------.
    EXPECT_EQ(QFileInfo(dir).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_TMP"), "/kept/as/it/was");
}

// One embedded Firebird database for the suite, in its own folder, with
// FIREBIRD_LOCK and FIREBIRD_TMP pointing there; nothing is started.
class FirebirdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        // Comes before the first Firebird connection, so that the engine's lock and temporary
        // files go into the suite's folder.
        setEnvironment();
        if (QStandardPaths::findExecutable("isql-fb").isEmpty()) {
            // Only the reason is stored here; SetUp then skips each test with it.
            skip_ = "Firebird: isql-fb (firebird3.0-utils) is not installed";
            return;
        }
        try {
            // Only this connection asks for the file to be created. It is released at the end of
            // the try block, before the tests open the file with connections of their own.
            auto c = connection("Firebird", {"Database=" + file(), "CreateDatabase=True"});
            for (const QString& sql : vvtest::fixtureStatements()) c->ExecuteDirect(sql);
        } catch (const TVEVizerivError& e) {
            skip_ = "Firebird: the embedded engine cannot make the fixture: " + e.Message();
        }
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        // Repeated before each test, since other tests in the process may have changed the
        // variables.
        setEnvironment();
        if (!skip_.isEmpty()) GTEST_SKIP() << skip_.toStdString();
    }
    static void setEnvironment()
    {
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder_->path()));
        qputenv("FIREBIRD_TMP", QFile::encodeName(folder_->path()));
    }
    static QString file() { return folder_->filePath("fixture.fdb"); }

    // Static because the suite functions have no test object; TearDownTestSuite deletes the
    // folder, and the database with it.
    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString skip_;
};

// The same tables through the three names of the engine: no schemas,
// upper-case names as isql-fb lists them.
TEST_F(FirebirdTest, ListsFromTheSystemTablesUnderEachName)
{
    // The three driver names must give the same lists and the same dialect on one file.
    for (const QString driver : {"Firebird", "Quillite", "Mosspack"}) {
        SCOPED_TRACE(driver.toStdString());
        auto c = connection(driver, {"Database=" + file(), "User_Name=SYSDBA"});
        c->TableScope = tsTable;
        // The names created without quotes come back in upper case; "My Table" was quoted and
        // keeps its case.
        EXPECT_EQ(c->GetTableNames(), QStringList({"CUSTOMERS", "My Table", "ORDERS"}));
        c->TableScope = tsView;
        EXPECT_EQ(c->GetTableNames(), QStringList({"BIGORDERS"}));
        EXPECT_EQ(c->GetFieldNames("ORDERS"), QStringList({"ID", "CUSTOMER", "TOTAL"}));
        EXPECT_EQ(c->GetFieldNames("My Table"), QStringList({"ID", "Select"}));
        // Only presence is checked here, so further indexes on the table do no harm.
        EXPECT_TRUE(c->GetIndexNames("ORDERS").contains("IX_ORDERS_CUSTOMER"));
        EXPECT_EQ(c->GetSchemaNames(), QStringList());
        EXPECT_EQ(c->MetaData().Dialect, TVEVizerivDialect::Firebird);
        TVEVizerivMetaDataProvider provider(c.get());
        provider.Open();
        EXPECT_EQ(provider.QuoteIdentifierIfNeeded("My Table"), "\"My Table\"");
        EXPECT_EQ(provider.QuoteIdentifierIfNeeded("ORDERS"), "ORDERS");
    }
}

TEST_F(FirebirdTest, QueriesAndAMissingFile)
{
    auto c = connection("Quillite", {"Database=" + file()});
    std::unique_ptr<TDataSet> rows;
    c->Execute("SELECT CUSTOMER FROM ORDERS WHERE TOTAL > 100", nullptr, &rows);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Fields(0)->AsString(), "Ann");

    // Without CreateDatabase an absent file is an error and is not created. The wording of the
    // message is left open; it just must not be empty.
    auto missing = connection("Firebird", {"Database=" + folder_->filePath("none.fdb")});
    try {
        missing->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_FALSE(e.Message().isEmpty());
    }
}

// A procedure's inputs and outputs from RDB$PROCEDURE_PARAMETERS; the
// outputs come back from EXECUTE PROCEDURE, the rows from a SELECT.
TEST_F(FirebirdTest, StoredProcedureParametersAndOutputValues)
{
    auto c = connection("Firebird", {"Database=" + file()});
    // The colons belong to the procedure's body and must reach the engine as written, not be taken
    // for parameters. SUSPEND is what lets the procedure also be read with a SELECT. It stays in
    // the suite's shared database, and CREATE OR ALTER allows the test to run again.
    c->ExecuteDirect("CREATE OR ALTER PROCEDURE ORDER_STATS (MIN_TOTAL NUMERIC(10,2)) "
                     "RETURNS (BIG_COUNT INTEGER, LABEL VARCHAR(40)) AS BEGIN "
                     "SELECT COUNT(*) FROM ORDERS WHERE TOTAL > :MIN_TOTAL INTO :BIG_COUNT; "
                     "LABEL = 'n=' || BIG_COUNT; SUSPEND; END");
    EXPECT_EQ(c->GetProcedureNames(), QStringList({"ORDER_STATS"}));
    TSQLStoredProc proc;
    proc.SQLConnection = c.get();
    proc.SetStoredProcName("ORDER_STATS");
    proc.FetchParams();
    // One input and two outputs, with the input first; the indexes below rely on that order.
    ASSERT_EQ(proc.Params.Count(), 3);
    EXPECT_EQ(proc.Params[0]->Name(), "MIN_TOTAL");
    EXPECT_EQ(proc.Params[0]->ParamType, ptInput);
    // Above 9 digits a numeric is stored as a 64-bit integer.
    EXPECT_EQ(proc.Params[0]->DataType, ftFMTBcd);
    EXPECT_EQ(proc.Params[0]->Precision, 10);
    EXPECT_EQ(proc.Params[0]->NumericScale, 2);
    EXPECT_EQ(proc.Params[1]->Name(), "BIG_COUNT");
    EXPECT_EQ(proc.Params[1]->ParamType, ptOutput);
    EXPECT_EQ(proc.Params[1]->DataType, ftInteger);
    EXPECT_EQ(proc.Params[2]->Name(), "LABEL");
    EXPECT_EQ(proc.Params[2]->DataType, ftString);
    EXPECT_EQ(proc.Params[2]->Precision, 40);
    proc.Params[0]->SetAsFloat(10);
    // Two orders are above 10, so BIG_COUNT is 2 and LABEL is "n=2", both written back into
    // Params.
    proc.ExecSQL();
    EXPECT_EQ(proc.Params[1]->AsInteger(), 2);
    EXPECT_EQ(proc.Params[2]->AsString(), "n=2");
    proc.Params[0]->SetAsFloat(100);
    // Open reads the procedure as rows: one SUSPEND gives one row, and only one order is above
    // 100.
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 1);
    EXPECT_EQ(proc.FieldByName("BIG_COUNT")->AsInteger(), 1);

    // Run as a statement of its own it gives its one row, and ends.
    std::unique_ptr<TDataSet> rows;
    c->Execute("EXECUTE PROCEDURE ORDER_STATS 10", nullptr, &rows);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("LABEL")->AsString(), "n=2");
}

} // namespace
