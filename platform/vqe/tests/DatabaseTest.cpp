/*
 * Exercises the engine through TDatabase, TQuery, TTable and the session, against a small SQLite
 * file built anew for each test. The fixture makes the file and registers it under the alias
 * "Demo", and the tests open it by that alias. Results are checked through the datasets, or by
 * handing the file's path to vqetest::sqlite3, which does not use the engine's connection and so
 * shows what really reached the file. Two tests add a backend under a driver name of their own
 * choice and take it out again at the end, because such registrations outlive a session.
 */
#include "VqeTestSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <sqlite3.h>

using vqetest::EngineTest;

namespace {

class DatabaseTest : public EngineTest {
protected:
    // The mode stays cfmSession after this, so aliases that a test adds to the same session are
    // added in that mode too.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The expected values of the tests hang on this data: the balances 10.5 and 0 decide which
        // rows pass a filter, NOT NULL and the unique index on name provoke the constraint errors,
        // and the view shows up among the table names.
        dbFile =
            makeDb("demo.sqlite",
                   "CREATE TABLE customer (id INTEGER PRIMARY KEY, name VARCHAR(30) NOT NULL, balance REAL DEFAULT 0,"
                   " note TEXT, photo BLOB, born DATE);\n"
                   "CREATE UNIQUE INDEX customer_name ON customer (name DESC);\n"
                   "INSERT INTO customer (id, name, balance) VALUES (1, 'Ann', 10.5), (2, 'Bob', 0);\n"
                   "CREATE VIEW rich AS SELECT * FROM customer WHERE balance > 1;\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Demo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dbFile});
    }
    QString dbFile;
};

// Returns one field's text for each row, in the order the dataset gives them, so a query needs an
// ORDER BY for a stable list. It moves the cursor and leaves it at the end.
QStringList column(TDataSet& ds, const QString& field)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next()) values << ds.FieldByName(field)->AsString();
    return values;
}

TEST_F(DatabaseTest, QueryGivesRowsWithDeclaredTypes)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Demo"));
    q.SetSQL(QStringLiteral("SELECT id, name, balance, born FROM customer ORDER BY id"));
    q.Open();
    EXPECT_EQ(column(q, QStringLiteral("name")), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("id"))->DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->DataType(), ftString);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name"))->Size(), 30);
    EXPECT_EQ(q.FieldByName(QStringLiteral("balance"))->DataType(), ftFloat);
    // Both rows hold NULL in born, so the date type can come only from the column's declaration,
    // not from a value.
    EXPECT_EQ(q.FieldByName(QStringLiteral("born"))->DataType(), ftDate);
    // The temporary database lives while the query is open.
    ASSERT_NE(Session().FindDatabase(QStringLiteral("Demo")), nullptr);
    // This query was the only user of the database, so closing it also removes the temporary
    // database from the session.
    q.Close();
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("Demo")), nullptr);
}

TEST_F(DatabaseTest, StatementWithoutRowsOpensAsNoResultSetAndExecutes)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Demo"));
    q.SetSQL(QStringLiteral("UPDATE customer SET balance = balance + 1"));
    // Open runs the statement, then finds no rows.
    EXPECT_THROW(q.Open(), ENoResultSet);
    EXPECT_FALSE(q.Active());
    q.ExecSQL();
    // Counts the rows of the last run alone: two customers, not the four updates of both runs
    // together.
    EXPECT_EQ(q.RowsAffected(), 2);
    // Shows that Open and ExecSQL each ran the update exactly once: 10.5 + 1 + 1 is 12.5 and 0 + 1
    // + 1 is 2.0.
    EXPECT_EQ(vqetest::sqlite3(dbFile, "SELECT balance FROM customer ORDER BY id;"), QStringLiteral("12.5\n2.0\n"));
}

TEST_F(DatabaseTest, EngineErrorsCarryTheExtendedCodeAsNative)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Demo"));
    db.Open();
    struct Case {
        const char* sql;
        int native;
    };
    // The first three cases share the primary result code SQLITE_CONSTRAINT, so only the extended
    // code tells them apart. They leave out the name, reuse id 1 and reuse the name Ann, in that
    // order.
    const Case cases[] = {
        {"INSERT INTO customer (id) VALUES (9)", SQLITE_CONSTRAINT_NOTNULL},
        {"INSERT INTO customer (id, name) VALUES (1, 'x')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO customer (id, name) VALUES (3, 'Ann')", SQLITE_CONSTRAINT_UNIQUE},
        {"SELEC 1", SQLITE_ERROR},
        {"SELECT * FROM nosuch", SQLITE_ERROR},
    };
    for (const Case& c : cases) {
        try {
            db.Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const EDBEngineError& e) {
            // The native code sits in the second entry, so the count is asserted before Errors(1)
            // is read.
            ASSERT_EQ(e.ErrorCount(), 2) << c.sql;
            EXPECT_EQ(e.ErrorCode(), VqeErr::SqlError);
            EXPECT_EQ(e.Errors(1).NativeError, c.native) << c.sql << ": " << e.Message().toStdString();
        }
    }
    // A prepare-only check runs nothing.
    db.Handle()->Prepare(QStringLiteral("DELETE FROM customer"));
    // Preparing still resolves the names in the statement, so a missing table is reported although
    // nothing runs. The count of 2 below covers both the prepared DELETE and the refused inserts.
    EXPECT_THROW(db.Handle()->Prepare(QStringLiteral("DELETE FROM nosuch")), EDBEngineError);
    EXPECT_EQ(vqetest::sqlite3(dbFile, "SELECT count(*) FROM customer;"), QStringLiteral("2\n"));
}

TEST_F(DatabaseTest, TransactionsCommitRollBackAndCloseRollsBack)
{
    // Each pass deletes every customer twice, undone once by Rollback and once by Close, and
    // commits a single insert in between. The rows left at the end are therefore the two original
    // ones and one for each isolation level.
    for (TTransIsolation iso :
         {TTransIsolation::tiDirtyRead, TTransIsolation::tiReadCommitted, TTransIsolation::tiRepeatableRead}) {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Demo"));
        db.SetTransIsolation(iso);
        db.Open();
        db.StartTransaction();
        EXPECT_TRUE(db.InTransaction());
        // The refused second start must leave the first transaction running, since the Rollback
        // below still has to undo the DELETE.
        EXPECT_THROW(db.StartTransaction(), EDBEngineError);
        db.Execute(QStringLiteral("DELETE FROM customer"));
        db.Rollback();
        EXPECT_FALSE(db.InTransaction());
        db.StartTransaction();
        // Both places of %1 take the same number, so the levels insert 10 'T10', 11 'T11' and 12
        // 'T12'. The names must differ as well as the ids because of the unique index on name.
        db.Execute(QStringLiteral("INSERT INTO customer (id, name) VALUES (%1, 'T%1')").arg(10 + int(iso)));
        db.Commit();
        db.StartTransaction();
        db.Execute(QStringLiteral("DELETE FROM customer"));
        // Closes with the transaction still open. The DELETE must be undone here, or the next pass
        // and the final check would find the table empty.
        db.Close();
    }
    EXPECT_EQ(vqetest::sqlite3(dbFile, "SELECT id FROM customer ORDER BY id;"), QStringLiteral("1\n2\n10\n11\n12\n"));
}

TEST_F(DatabaseTest, TablesColumnsIndexesAndTableOpen)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Demo"));
    db.SetKeepConnection(true);
    db.Open();
    // Views are listed along with the tables, which is why rich appears.
    EXPECT_EQ(db.GetTableNames(), (QStringList{QStringLiteral("customer"), QStringLiteral("rich")}));
    const QList<TVqeColumn> cols = db.Handle()->Columns(QStringLiteral("customer"));
    ASSERT_EQ(cols.size(), 6);
    EXPECT_TRUE(cols[1].Required);
    EXPECT_EQ(cols[2].Default, QStringLiteral("0"));
    const QList<TVqeIndex> indexes = db.Handle()->Indexes(QStringLiteral("customer"));
    // An INTEGER PRIMARY KEY is the rowid itself in SQLite and has no index of its own, so
    // customer_name is the only one.
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].Columns, QStringList{QStringLiteral("name")});
    EXPECT_EQ(indexes[0].Descending, QList<bool>{true});
    TTable t;
    t.SetDatabaseName(QStringLiteral("Demo"));
    t.SetTableName(QStringLiteral("customer"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.GetStringProp(curTableType), QStringLiteral("TABLE"));
    // Cursor properties read and set back.
    EXPECT_EQ(t.GetIntProp(curXltMode), 1);
    t.SetIntProp(curXltMode, 0);
    EXPECT_EQ(t.GetIntProp(curXltMode), 0);
}

TEST_F(DatabaseTest, LargeBlobsRoundTrip)
{
    // The byte 0xA5 repeated is not valid UTF-8, so decoding the blob as text on the way would
    // change it. Read as Latin-1, each byte becomes one character, and toLatin1 below gives the
    // same 8,388,608 bytes back.
    const QByteArray big(8 * 1024 * 1024, '\xA5');
    writeFile("photo.bin", big);
    // readfile() belongs to the sqlite3 command-line shell and not to the SQLite library, so this
    // insert cannot go through the engine's own connection.
    vqetest::sqlite3(dbFile, "INSERT INTO customer (id, name, photo) VALUES (5, 'Pic', readfile('"
                                 + path("photo.bin").toUtf8() + "'));");
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Demo"));
    q.SetSQL(QStringLiteral("SELECT photo FROM customer WHERE id = 5"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->DataType(), ftBlob);
    EXPECT_EQ(q.Fields(0)->AsString().toLatin1(), big);
}

TEST_F(DatabaseTest, MissingFileAndUnknownAliasFailToOpen)
{
    Session().AddAlias(QStringLiteral("Gone"), QStringLiteral("SQLITE"),
                       {QStringLiteral("DATABASE NAME=") + path("gone.sqlite")});
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Gone"));
    EXPECT_THROW(db.Open(), EDBEngineError);
    // SQLite's plain open call creates a missing file, so a mistyped path would otherwise leave an
    // empty database behind.
    EXPECT_FALSE(QFile::exists(path("gone.sqlite")));
    // SQLite does not look at a file's header until it first reads the file. The open has to make
    // it read, or this junk would fail only at the first statement.
    writeFile("junk.sqlite", QByteArray(4096, 'x'));
    // The same TDatabase is used again after its failed open and has to pick up the alias's new
    // path.
    Session().ModifyAlias(QStringLiteral("Gone"), {QStringLiteral("DATABASE NAME=") + path("junk.sqlite")});
    EXPECT_THROW(db.Open(), EDBEngineError);
    TDatabase unknown;
    unknown.SetDatabaseName(QStringLiteral("NoSuchAlias"));
    try {
        unknown.Open();
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::Unknown);
    }
}

TEST_F(DatabaseTest, DriversWithoutAnEngineNameTheirClient)
{
    const QList<QPair<QString, QString>> drivers = {
        {QStringLiteral("ORACLE"), QStringLiteral("OCI")},    {QStringLiteral("MSSQL"), QStringLiteral("SQL Server")},
        {QStringLiteral("SYBASE"), QStringLiteral("Sybase")}, {QStringLiteral("INFORMIX"), QStringLiteral("Informix")},
        {QStringLiteral("DB2"), QStringLiteral("db2cli")},    {QStringLiteral("MSACCESS"), QStringLiteral("Access")},
    };
    // Adding an alias for such a driver succeeds; the failure comes at Open, and its message has
    // to name the client given beside the driver.
    for (const auto& [driver, client] : drivers) {
        Session().AddAlias(QStringLiteral("A_") + driver, driver, {});
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("A_") + driver);
        try {
            db.Open();
            ADD_FAILURE() << driver.toStdString();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), VqeErr::NoClient);
            EXPECT_TRUE(e.Message().contains(client)) << e.Message().toStdString();
        }
    }
}

TEST_F(DatabaseTest, AnAccessAliasCanBeBackedBySqlite)
{
    // The driver name is bound to a function that makes a backend, so an MSACCESS alias opens the
    // SQLite file like any other.
    RegisterVQEBackend(QStringLiteral("MSACCESS"), [] { return CreateSqliteBackend(); });
    Session().AddAlias(QStringLiteral("Acc"), QStringLiteral("MSACCESS"), {QStringLiteral("DATABASE NAME=") + dbFile});
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Acc"));
    q.SetSQL(QStringLiteral("SELECT count(*) AS n FROM customer"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n"))->AsInteger(), 2);
    q.Close();
    // Left registered, the backend would make the MSACCESS case of the test above open instead of
    // failing with NoClient, depending on the order in which the tests run.
    UnregisterVQEBackend(QStringLiteral("MSACCESS"));
}

TEST_F(DatabaseTest, PasswordRequestsRetryWithTheSessionsPassword)
{
    // A backend that wants the password "open sesame".
    class Locked : public TVqeBackend {
    public:
        explicit Locked(std::unique_ptr<TVqeBackend> inner) : inner_(std::move(inner)) {}
        void Open(const QMap<QString, QString>& p) override
        {
            // The check comes before the inner backend is touched, so a refused attempt leaves no
            // file open and can simply be repeated with another password.
            if (p.value(QStringLiteral("PASSWORD")) != u"open sesame")
                throw EDBEngineError(VqeErr::PasswordRequired, QStringLiteral("A password is needed"));
            inner_->Open(p);
        }
        // From here on the calls are passed to the inner backend. Those not listed, such as
        // ForeignKeys and OpenTableWhere, are not passed on and end in the base class.
        TVqeResult Execute(const QString& s) override { return inner_->Execute(s); }
        void Prepare(const QString& s) override { inner_->Prepare(s); }
        void StartTransaction(TTransIsolation i) override { inner_->StartTransaction(i); }
        void Commit() override { inner_->Commit(); }
        void Rollback() override { inner_->Rollback(); }
        bool InTransaction() const override { return inner_->InTransaction(); }
        QList<TVqeTableInfo> Tables(bool s) override { return inner_->Tables(s); }
        QList<TVqeColumn> Columns(const QString& t) override { return inner_->Columns(t); }
        QList<TVqeIndex> Indexes(const QString& t) override { return inner_->Indexes(t); }
        TVqeResult OpenTable(const QString& t) override { return inner_->OpenTable(t); }

    private:
        std::unique_ptr<TVqeBackend> inner_;
    };
    RegisterVQEBackend(QStringLiteral("LOCKED"), [] { return std::make_unique<Locked>(CreateSqliteBackend()); });
    // Gives the LOCKED driver a section with its open parameter. The file has to be in place
    // before ResetSession, so that the new session can read it.
    writeFile("vqe.cfg", "[DRIVERS\\LOCKED\\DB OPEN]\nDATABASE NAME=\n");
    ResetSession();
    Session().AddAlias(QStringLiteral("L"), QStringLiteral("LOCKED"), {QStringLiteral("DATABASE NAME=") + dbFile});
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("L"));
    // With no OnPassword handler set, the backend's own error reaches the caller unchanged.
    try {
        db.Open();
        ADD_FAILURE() << "opened without a password";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::PasswordRequired);
    }
    int asked = 0;
    // The handler fills in the password and returns true to have the open tried again. One
    // question is enough: the first attempt fails, the handler is asked, and the second attempt
    // succeeds.
    Session().OnPassword = [&](QString& pw) {
        ++asked;
        pw = QStringLiteral("open sesame");
        return true;
    };
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(asked, 1);
    db.Close();
    db.Open(); // the session keeps it
    EXPECT_EQ(asked, 1);
    UnregisterVQEBackend(QStringLiteral("LOCKED"));
}

TEST_F(DatabaseTest, NotificationsOfOpenAndClose)
{
    QStringList events;
    Session().SetOnDBNotify([&](TDBEvent e, void* p) {
        // The pointer is cast to a TDatabase only for these two events; nothing is assumed about
        // what it holds for others.
        if (e == TDBEvent::dbOpen || e == TDBEvent::dbClose)
            events << (e == TDBEvent::dbOpen ? QStringLiteral("open ") : QStringLiteral("close "))
                          + static_cast<TDatabase*>(p)->DatabaseName();
    });
    TDatabase* db = Session().OpenDatabase(QStringLiteral("Demo"));
    EXPECT_TRUE(db->Temporary());
    // A second open gives the same object and counts one more user. The first CloseDatabase
    // therefore leaves it in the session and the second removes it, after which db must not be
    // used. The events show one open and one close for the two pairs of calls.
    EXPECT_EQ(Session().OpenDatabase(QStringLiteral("Demo")), db);
    Session().CloseDatabase(db);
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("Demo")), db);
    Session().CloseDatabase(db);
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("Demo")), nullptr);
    EXPECT_EQ(events, (QStringList{QStringLiteral("open Demo"), QStringLiteral("close Demo")}));
}

} // namespace

namespace {

// Takes the column by position, because the second query of the test gives the name column another
// name.
QStringList names(TQuery& q) { return column(q, q.Fields(1)->FieldName()); }

TEST_F(DatabaseTest, AQuerysFilterKeepsTheRowsItReadThatHoldWithoutRunningItAgain)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Demo"));
    // A statement that cannot run twice: a second run would break the key.
    q.SetSQL(
        QStringLiteral("INSERT INTO customer (id, name, balance) VALUES (3, 'Cy', 4) RETURNING id, name, balance"));
    q.SetFilter(QStringLiteral("balance > 1"));
    q.SetFiltered(true);
    q.Open();
    EXPECT_EQ(names(q), QStringList{QStringLiteral("Cy")});
    q.Close();
    q.SetFiltered(false);
    // The column is called x"; y, with a quote and a semicolon in its name. The filter is
    // evaluated over the result's column names, so these must be quoted correctly wherever they
    // are put into SQL.
    q.SetSQL(QStringLiteral("SELECT id, name AS \"x\"\"; y\", balance FROM customer ORDER BY id"));
    q.Open();
    EXPECT_EQ(names(q), (QStringList{"Ann", "Bob", "Cy"}));
    const struct {
        const char* filter;
        bool on;
        QStringList rows;
    } cases[] = {
        {"\"x\"\"; y\" LIKE 'B%'", true, {"Bob"}},
        {"balance > 1 AND id <> 1", true, {"Cy"}},
        {"balance > 1 AND id <> 1", false, {"Ann", "Bob", "Cy"}},
        {"   ", true, {"Ann", "Bob", "Cy"}},
        {"\"x\"\"; y\" <> 'a;--('", true, {"Ann", "Bob", "Cy"}},
        {"balance >= 10", true, {"Ann"}},
    };
    // The query stays open throughout, and each filter applies to all rows read, not to those the
    // last one left. After the first case only Bob shows, yet the second finds Cy, whose balance
    // is 4. A blank filter keeps everything, and the characters ;--( are harmless inside a string
    // literal. The last filter, balance >= 10, stays in force for the checks below.
    for (const auto& c : cases) {
        q.SetFilter(QString::fromLatin1(c.filter));
        q.SetFiltered(c.on);
        EXPECT_TRUE(q.Active()) << c.filter;
        EXPECT_EQ(names(q), c.rows) << c.filter;
    }
    // Refused conditions change nothing, and nothing of them runs.
    for (const char* bad : {"nosuch = 1", "1); DELETE FROM customer; --", "id = 1 -- x", "(1", "1) OR (1"}) {
        // The query is open and filtered, so the condition is tested as soon as it is set. "1) OR
        // (1" would become valid if it were merely put between parentheses, and "-- x" would
        // comment out a closing one, so each condition has to be complete by itself.
        EXPECT_THROW(q.SetFilter(QString::fromLatin1(bad)), EDatabaseError) << bad;
        EXPECT_EQ(q.Filter(), QStringLiteral("balance >= 10")) << bad;
        EXPECT_EQ(names(q), QStringList{QStringLiteral("Ann")}) << bad;
    }
    // Three rows are the two original ones and Cy, inserted once by the RETURNING statement.
    EXPECT_EQ(vqetest::sqlite3(dbFile, "SELECT count(*) FROM customer;"), QStringLiteral("3\n"));
    // Opened again, the statement runs again and the filter holds.
    q.Close();
    vqetest::sqlite3(dbFile, "UPDATE customer SET balance = 20 WHERE id = 2;");
    q.Open();
    // Bob's balance was raised to 20 while the query was closed. Seeing him here proves that the
    // rows were read afresh and that balance >= 10 outlived the close.
    EXPECT_EQ(names(q), (QStringList{"Ann", "Bob"}));
}

} // namespace
