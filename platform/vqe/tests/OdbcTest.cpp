/*
 * Checks the engine's ODBC path against SQLite through data sources written for the test, and
 * against PostgreSQL and MariaDB servers. What the engine lists and writes is compared with what
 * each database's own command-line client reports. For the servers, Prepare() fills the one server
 * a suite shares, and SetUp() gives each test a data source and a session alias with the login.
 * hostileTables() makes the SQL for tables with awkward names, hostileRound() edits them through
 * an alias, and the calling test reads the result with the client. hostileRound() expects the rows
 * as first inserted and leaves them changed, so it can run once per prepared server.
 */
#include "VqeTestSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include "dbservers/DbServers.h"
#include "kxtest/HostileSqlNames.h"

using vqetest::EngineTest;

namespace {

// Lets two listings be compared whatever order each side uses. The names themselves must still
// agree in case.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

// Keeps the backend's order, so callers check the column order as well as the names.
QStringList columnNames(TVqeBackend* b, const QString& table)
{
    QStringList names;
    for (const TVqeColumn& c : b->Columns(table)) names << c.Name;
    return names;
}

// The statements that make KEEP (one row) and a table of each hostile name
// (ID, then its hostile column; one row), with names in `open`/`close`
// quotes, the closing one doubled inside.
QString hostileTables(QChar open, QChar close)
{
    // With double quotes a"b becomes "a""b"; with backticks a double quote inside the name stays
    // single. The replacement works on a copy of the name.
    const auto q = [open, close](const QString& name) {
        return open + QString(name).replace(close, QString(2, close)) + close;
    };
    const QString id = q(QStringLiteral("ID"));
    // The arguments are filled in by one call, so a percent sign and digit inside a name is not
    // taken for a further placeholder.
    QString sql = QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40));\n"
                                 "INSERT INTO %1 VALUES (1, 'keep');\n")
                      .arg(q(QStringLiteral("KEEP")), id, q(QStringLiteral("V")));
    for (const kxtest::HostileSqlName& h : kxtest::hostileSqlNames())
        sql += QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, %3 VARCHAR(40));\n"
                              "INSERT INTO %1 VALUES (1, 'one');\n")
                   .arg(q(h.table), id, q(h.column));
    // A table keyed by text: its rows are found again by a non-Latin key.
    sql += QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(40) NOT NULL PRIMARY KEY, %3 VARCHAR(40));\n"
                          "INSERT INTO %1 VALUES ('ключ «1»', 'x');\n")
               .arg(q(QStringLiteral("By Name")), q(QStringLiteral("NAME")), q(QStringLiteral("NOTE")));
    return sql;
}

// Each hostile table of the alias's database opened by its exact name as
// the engine lists it, edited, added to and deleted from: afterwards it
// holds exactly what was written, non-Latin text included.
void hostileRound(const QString& alias)
{
    // Stays open through the whole round for the listing and the column checks, while each table
    // connects by the alias name.
    TDatabase db;
    db.SetDatabaseName(alias);
    db.Open();
    const QStringList listed = db.GetTableNames();
    // Holds both kinds of quote and non-Latin letters: 20 characters, 31 bytes in UTF-8. The
    // server tests compare that byte count.
    const QString text = QStringLiteral("значение «ё» 'q' \"w\"");
    for (const kxtest::HostileSqlName& h : kxtest::hostileSqlNames()) {
        // Adds the table's name to any failure reported in this pass of the loop.
        SCOPED_TRACE(h.table.toStdString());
        EXPECT_TRUE(listed.contains(h.table)) << listed.join(u',').toStdString();
        EXPECT_EQ(columnNames(db.Handle(), h.table), (QStringList{QStringLiteral("ID"), h.column}));
        TTable table;
        table.SetDatabaseName(alias);
        table.SetTableName(h.table);
        table.Open();
        // An ASSERT returns from this function alone; the calling test goes on to its own checks
        // with the client.
        ASSERT_NE(table.FindField(h.column), nullptr);
        const int column = table.FieldByName(h.column)->Index();
        EXPECT_EQ(table.FieldByName(h.column)->AsString(), QStringLiteral("one"));
        table.Edit();
        table.SetFieldValue(column, text);
        table.Post();
        // Each new row stores its own key as text, so a row that ended up under the wrong key
        // would show.
        for (const qint64 id : {2LL, 3LL}) {
            table.Insert();
            table.SetFieldValue(table.FieldByName(QStringLiteral("ID"))->Index(), id);
            table.SetFieldValue(column, QString::number(id));
            table.Post();
        }
        // The cursor is on the row posted last, 3, which leaves 1 and 2.
        table.Delete();
        // Closed and opened again so that the rows compared below are fetched anew.
        table.Close();
        table.Open();
        QStringList rows;
        for (table.First(); !table.Eof(); table.Next())
            rows << table.FieldByName(QStringLiteral("ID"))->AsString() + u':'
                        + table.FieldByName(h.column)->AsString();
        rows.sort();
        EXPECT_EQ(rows, (QStringList{QStringLiteral("1:") + text, QStringLiteral("2:2")}));
        table.Close();
    }
    // A row found again by its text key, edited and deleted.
    TTable byName;
    byName.SetDatabaseName(alias);
    byName.SetTableName(QStringLiteral("By Name"));
    byName.Open();
    ASSERT_EQ(byName.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ключ «1»"));
    byName.Edit();
    // The key is text here, so the update has to find its row by a Cyrillic value.
    byName.SetFieldValue(byName.FieldByName(QStringLiteral("NOTE"))->Index(), text);
    byName.Post();
    byName.Insert();
    // NOTE is left unset, which reads back as an empty string after the colon and as NULL in the
    // servers' clients.
    byName.SetFieldValue(byName.FieldByName(QStringLiteral("NAME"))->Index(), QStringLiteral("ключ «2»"));
    byName.Post();
    byName.Close();
    byName.Open();
    QStringList rows;
    for (byName.First(); !byName.Eof(); byName.Next())
        rows << byName.FieldByName(QStringLiteral("NAME"))->AsString() + u':'
                    + byName.FieldByName(QStringLiteral("NOTE"))->AsString();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("ключ «1»:") + text, QStringLiteral("ключ «2»:")}));
    // The loop left the cursor at the end, so it is moved back first. The row deleted is expected
    // to be «1»: the callers find just «2» afterwards.
    byName.First();
    byName.Delete();
    byName.Close();
}

// Virtual aliases: unixODBC's data sources, with a test-local
// odbcinst.ini and odbc.ini.
class OdbcTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The variable decides, not a search for the library; unset and empty are treated alike.
        if (qgetenv("KX_SQLITE_ODBC_DRIVER").isEmpty()) GTEST_SKIP() << "libsqliteodbc is not installed";
        // The same file is read later by the sqlite3 tool, which gives the tests a view that does
        // not pass through ODBC.
        dbFile = makeDb("odbc.sqlite", "CREATE TABLE part (id INTEGER PRIMARY KEY, label VARCHAR(20));\n"
                                       "CREATE TABLE bin (no INTEGER);\n"
                                       "INSERT INTO part VALUES (1, 'bolt'), (2, 'nut');\n");
        addDataSource(QStringLiteral("Parts"), "Driver=SQLite3\nDatabase=" + dbFile.toUtf8() + "\n");
        // This source is listed like any other; its failure is expected when it is opened.
        addDataSource(QStringLiteral("Broken"), "Driver=Missing\nDatabase=x\n");
    }
    QString dbFile;
};

TEST_F(OdbcTest, DataSourcesAreVirtualAliasesOfTheirDriver)
{
    TSession& s = Session();
    // Limits the listing to virtual aliases, so both names must come from the data sources.
    s.SetConfigMode(cfmVirtual);
    const QStringList names = s.GetAliasNames();
    EXPECT_TRUE(names.contains(QStringLiteral("Parts")) && names.contains(QStringLiteral("Broken")))
        << names.join(u',').toStdString();
    EXPECT_EQ(s.GetAliasDriverName(QStringLiteral("Parts")), QStringLiteral("SQLite3"));
    EXPECT_TRUE(s.GetAliasParams(QStringLiteral("Parts")).contains(QStringLiteral("ODBC DSN=Parts")));
    // The driver's INIT names the ODBC driver; its parameters have help.
    EXPECT_TRUE(
        s.GetConfigParams(QStringLiteral("\\DRIVERS\\SQLite3\\INIT")).contains(QStringLiteral("ODBC DRIVER=SQLite3")));
    EXPECT_FALSE(s.CfgGetHelp(QStringLiteral("\\DRIVERS\\SQLite3\\DB OPEN"), QStringLiteral("ODBC DSN")).isEmpty());
    // A virtual alias cannot be deleted through the persistent mode.
    s.SetConfigMode(cfmPersistent);
    EXPECT_THROW(s.DeleteAlias(QStringLiteral("Parts")), EDBEngineError);
    // A session alias of the same name comes first.
    s.SetConfigMode(cfmSession);
    s.AddAlias(QStringLiteral("Parts"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + dbFile});
    // With both aliases visible, the driver name tells which was chosen: SQLITE is the session
    // alias, SQLite3 the data source.
    s.SetConfigMode(cmAll);
    EXPECT_EQ(s.GetAliasDriverName(QStringLiteral("Parts")), QStringLiteral("SQLITE"));
}

TEST_F(OdbcTest, QueriesAndCatalogThroughTheDriver)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Parts"));
    db.Open();
    EXPECT_EQ(db.DriverName(), QStringLiteral("SQLite3"));
    // The tool prints table names in padded columns. simplified() reduces each run of blanks and
    // line ends to one space, so the split gives one name per piece; this works because neither
    // name has a space.
    EXPECT_EQ(sorted(db.GetTableNames()),
              sorted(vqetest::sqlite3(dbFile, ".tables\n").simplified().split(QLatin1Char(' '))));
    EXPECT_EQ(columnNames(db.Handle(), QStringLiteral("part")),
              (QStringList{QStringLiteral("id"), QStringLiteral("label")}));
    // value(0) yields an empty index when the list is empty, so a missing index fails the
    // comparison and does not read out of range.
    EXPECT_EQ(db.Handle()->Indexes(QStringLiteral("part")).value(0).Columns, QStringList{QStringLiteral("id")});
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Parts"));
    q.SetSQL(QStringLiteral("SELECT label FROM part ORDER BY id"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("bolt"));
    q.Close();
    db.StartTransaction();
    db.Execute(QStringLiteral("DELETE FROM part"));
    db.Rollback();
    // Both rows are still there for a separate process, so the delete was undone in the file and
    // not just in this connection.
    EXPECT_EQ(vqetest::sqlite3(dbFile, "SELECT count(*) FROM part;"), QStringLiteral("2\n"));
}

TEST_F(OdbcTest, MissingDriverLibraryFailsWithAnEngineError)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Broken"));
    try {
        db.Open();
        FAIL() << "opened";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::CannotOpen);
        // Alias and data source share this name, and the message has to tell the user which one
        // failed.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Broken"))) << e.Message().toStdString();
    }
}

TEST_F(OdbcTest, ADataSourceNameCannotAddAttributesToTheConnection)
{
    TSession& s = Session();
    s.SetConfigMode(cfmSession);
    // Each name has a character with a meaning in connection strings or ini files: a semicolon
    // ends an attribute, an equals sign splits key from value, braces quote and brackets mark a
    // section. Passed on, the first would add a DRIVER attribute. Even "Parts;" must be refused,
    // though Parts exists.
    for (const char* dsn : {"Parts;DRIVER=Missing", "Parts;", "Parts=x", "{Parts}", "Parts]", "[Parts"}) {
        s.AddAlias(QStringLiteral("Odd"), QStringLiteral("SQLite3"),
                   {QStringLiteral("ODBC DSN=") + QLatin1String(dsn)});
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Odd"));
        try {
            db.Open();
            // Records the failure without leaving the test, so the alias is still deleted and the
            // remaining names are tried.
            ADD_FAILURE() << dsn << " opened";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), VqeErr::CannotOpen) << dsn;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("is not a valid ODBC data source name")))
                << e.Message().toStdString();
        }
        // Frees the name "Odd" for the next pass.
        s.DeleteAlias(QStringLiteral("Odd"));
    }
    s.SetConfigMode(cmAll);
}

// The servers' data sources: what the explorer lists equals what the
// servers' own clients list.  One server per suite; each case has a fresh
// session with a session alias over the server's data source.
template <class Suite, class Server>
class ServerOdbcTest : public dbservers::ServerSuite<Suite, Server> {
protected:
    using dbservers::ServerSuite<Suite, Server>::server_;
    // Writes the data source `dsn` (its driver and host lines, then the
    // server's port and the database) and adds the alias with the server's
    // login.
    void useDataSource(const QString& dsn, const QByteArray& driverLines, const QByteArray& database,
                       const QString& alias, const QString& driver)
    {
        // Runs before the other steps because they write a data source and use the session that
        // this prepares.
        env.SetUpFor();
        // For PostgreSQL this gives the Driver and Servername lines, then Port and Database. The
        // login is not among them and goes into the alias.
        vqetest::EngineTest::addDataSource(dsn, driverLines + "\nPort=" + QByteArray::number(server_->port())
                                                    + "\nDatabase=" + database + "\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(alias, driver,
                           {QStringLiteral("ODBC DSN=") + dsn, QStringLiteral("USER NAME=") + server_->user(),
                            QStringLiteral("PASSWORD=") + server_->password()});
    }
    // Each test adds the same alias name again, so the session must not outlast the test.
    void TearDown() override { ResetSession(); }

    // The suite already has ServerSuite as its base, so the engine's fixture is held as a member.
    // Google Test declares TestBody() pure virtual, hence the empty one, and SetUpFor() makes the
    // protected SetUp() callable from outside.
    struct Env : vqetest::EngineTest {
        void TestBody() override {}
        void SetUpFor() { SetUp(); }
    } env;
};

class PostgresOdbcTest : public ServerOdbcTest<PostgresOdbcTest, dbservers::PostgresServer> {
public:
    static void Prepare(dbservers::PostgresServer& server)
    {
        psql(server, "CREATE TABLE stock (id integer PRIMARY KEY, item varchar(30) NOT NULL, qty integer DEFAULT 0);"
                     "CREATE TABLE shelf (code char(4), stock_id integer REFERENCES stock(id));"
                     "INSERT INTO stock VALUES (1, 'pen', 3), (2, 'ink', 5);");
        // These names are created in quotes and keep their capitals, whereas PostgreSQL folds
        // unquoted names to lower case. That is why the tests write "KEEP" and "ID" in quotes when
        // they ask psql.
        psql(server, hostileTables(u'"', u'"').toUtf8());
    }
    static QString psql(dbservers::PostgresServer& server, const QByteArray& script)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // psql takes the password from here and does not stop to prompt. The variable is set for
        // the child process alone.
        env.insert(QStringLiteral("PGPASSWORD"), server.password());
        p.setProcessEnvironment(env);
        // -At prints bare rows with no heading or alignment. ON_ERROR_STOP makes psql end with a
        // nonzero code at the first failed statement, which the exit code check below relies on.
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-h"), server.host(), QStringLiteral("-p"), QString::number(server.port()),
                 QStringLiteral("-U"), server.user(), QStringLiteral("-d"), QStringLiteral("postgres"),
                 QStringLiteral("-At"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")});
        p.write(script);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

protected:
    void SetUp() override
    {
        ServerSuite::SetUp();
        // Without a server there is nothing to describe, and useDataSource() reads server_.
        if (serverDown()) return;
        // The alias is named differently from the data source, so the tests open the one that
        // carries the login and not the virtual alias "Pg".
        useDataSource(QStringLiteral("Pg"), "Driver=PostgreSQL\nServername=127.0.0.1", "postgres",
                      QStringLiteral("PgLogin"), QStringLiteral("PostgreSQL"));
    }
};

TEST_F(PostgresOdbcTest, ListsWhatPsqlListsAndRunsQueries)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("PgLogin"));
    db.Open();
    // The hostile tables are in this list too. Skipping empty parts drops the piece after the last
    // line end.
    const QStringList tables = psql(*server_, "SELECT tablename FROM pg_tables WHERE schemaname = 'public';")
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(sorted(db.GetTableNames()), sorted(tables));
    // Ordered by position and compared unsorted, so the engine must report columns in table order.
    const QStringList columns =
        psql(*server_,
             "SELECT column_name FROM information_schema.columns WHERE table_name = 'stock' ORDER BY ordinal_position;")
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(columnNames(db.Handle(), QStringLiteral("stock")), columns);
    EXPECT_EQ(db.Handle()->Indexes(QStringLiteral("stock")).value(0).Columns, QStringList{QStringLiteral("id")});
    TQuery q;
    q.SetDatabaseName(QStringLiteral("PgLogin"));
    q.SetSQL(QStringLiteral("SELECT item, qty FROM stock ORDER BY id"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("pen"));
    EXPECT_EQ(q.Fields(1)->AsInteger(), 3);
}

// Hostile names through the data source: each table is opened, edited,
// added to and deleted from by its exact name; KEEP is as it was.
TEST_F(PostgresOdbcTest, HostileNamesReachExactlyTheirTables)
{
    hostileRound(QStringLiteral("PgLogin"));
    EXPECT_EQ(psql(*server_, "SELECT \"ID\" || ':' || \"V\" FROM \"KEEP\";"), QStringLiteral("1:keep\n"));
    // The round deleted «1» and never gave «2» a note; the dash shows a NULL, which an empty
    // string would not produce.
    EXPECT_EQ(psql(*server_, "SELECT \"NAME\" || ':' || COALESCE(\"NOTE\", '-') FROM \"By Name\";"),
              QStringLiteral("ключ «2»:-\n"));
    // 31 bytes for 20 characters, which shows that the server received UTF-8.
    EXPECT_EQ(psql(*server_, "SELECT octet_length(\"имя\") FROM \"имя таблицы\" WHERE \"ID\" = 1;").trimmed(),
              QString::number(QStringLiteral("значение «ё» 'q' \"w\"").toUtf8().size()));
}

TEST_F(PostgresOdbcTest, RefusedPasswordIsAnEngineErrorWithoutThePassword)
{
    // Changes the alias in this test's session, not the server's password, so other tests can
    // still log in.
    Session().ModifyAlias(QStringLiteral("PgLogin"), {QStringLiteral("PASSWORD=not-the-password")});
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("PgLogin"));
    try {
        db.Open();
        FAIL() << "opened";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), VqeErr::CannotOpen);
        EXPECT_FALSE(e.Message().contains(QStringLiteral("not-the-password")));
    }
}

class MariaDbOdbcTest : public ServerOdbcTest<MariaDbOdbcTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        // The Cyrillic names and values need a Unicode character set, which is given to the
        // database so that its tables inherit it.
        server.sql(
            QStringLiteral("CREATE DATABASE kx CHARACTER SET utf8mb4; USE kx;"
                           "CREATE TABLE stock (id INT PRIMARY KEY, item VARCHAR(30) NOT NULL, qty INT DEFAULT 0);"
                           "CREATE TABLE shelf (code CHAR(4), stock_id INT, KEY shelf_stock (stock_id));"
                           "INSERT INTO stock VALUES (1, 'pen', 3), (2, 'ink', 5);"));
        // USE is repeated so that this call does not depend on the database chosen in the one
        // before. MariaDB quotes names with backticks.
        server.sql(QStringLiteral("USE kx;\n") + hostileTables(u'`', u'`'));
    }
    static QString client(dbservers::MariaDbServer& server, const QString& sql)
    {
        QProcess p;
        // --no-defaults has to be the first option for the client to accept it. -N and -B give
        // rows without headings, with tabs between columns. This connects by socket as root,
        // whereas the engine goes through the host, port and login.
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server.socket(),
                 QStringLiteral("--user=root"), QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("kx")});
        p.write(sql.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

protected:
    void SetUp() override
    {
        ServerSuite::SetUp();
        if (serverDown()) return;
        useDataSource(QStringLiteral("Maria"), "Driver=MariaDB\nServer=127.0.0.1", "kx", QStringLiteral("MariaLogin"),
                      QStringLiteral("MariaDB"));
    }
};

TEST_F(MariaDbOdbcTest, ListsWhatTheClientListsAndRunsQueries)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("MariaLogin"));
    db.Open();
    EXPECT_EQ(sorted(db.GetTableNames()),
              sorted(client(*server_, QStringLiteral("SHOW TABLES;")).split(QLatin1Char('\n'), Qt::SkipEmptyParts)));
    const QStringList columns =
        client(*server_, QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = 'kx' "
                                        "AND table_name = 'stock' ORDER BY ordinal_position;"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(columnNames(db.Handle(), QStringLiteral("stock")), columns);
    TQuery q;
    q.SetDatabaseName(QStringLiteral("MariaLogin"));
    q.SetSQL(QStringLiteral("SELECT item FROM stock ORDER BY id"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    // The alias is changed while the connection is open; the following Close() and Open() make the
    // engine log in again, now with the wrong password.
    Session().ModifyAlias(QStringLiteral("MariaLogin"), {QStringLiteral("PASSWORD=wrong")});
    db.Close();
    EXPECT_THROW(db.Open(), EDBEngineError);
}

TEST_F(MariaDbOdbcTest, HostileNamesReachExactlyTheirTables)
{
    hostileRound(QStringLiteral("MariaLogin"));
    EXPECT_EQ(client(*server_, QStringLiteral("SELECT CONCAT(ID, ':', V) FROM KEEP;")), QStringLiteral("1:keep\n"));
    // Hexadecimal keeps the comparison free of the client's character set; toUpper() matches the
    // capitals that HEX prints. The 1 after the tab says that NOTE is NULL.
    EXPECT_EQ(client(*server_, QStringLiteral("SELECT HEX(NAME), NOTE IS NULL FROM `By Name`;")),
              QString::fromLatin1(QStringLiteral("ключ «2»").toUtf8().toHex().toUpper()) + QStringLiteral("\t1\n"));
    EXPECT_EQ(client(*server_, QStringLiteral("SELECT OCTET_LENGTH(`имя`) FROM `имя таблицы` WHERE ID = 1;")).trimmed(),
              QString::number(QStringLiteral("значение «ё» 'q' \"w\"").toUtf8().size()));
}

} // namespace
