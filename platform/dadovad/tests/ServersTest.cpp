// The "MySQL" and "PG" drivers and "FB" in its remote form against private
// servers of the launcher, each started once for its suite; lists equal
// what the servers' own clients (mariadb, psql, isql-fb) show.  When a
// server cannot start, only its cases skip.
#include "DadoVADSupport.h"

#include "dbservers/DbServers.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The rows of a client run: lines, tab-separated columns.
QStringList clientRows(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    // Without an environment of its own, the client inherits that of the test process.
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.start(QStandardPaths::findExecutable(program), args);
    // A client that asks for input meets the end of it at once, instead of waiting until the 60
    // seconds are over.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Reports a failed client with its own error text. Otherwise its empty output could pass for
    // an empty list.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A row without a tab is returned whole, so this also serves clients that print a single column.
QStringList firstColumn(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows) out << r.section('\t', 0, 0);
    return out;
}

// Runs the fixture's statements, then `more`, through a definition of
// `driver` with `params` that is gone afterwards.
void makeFixture(const char* driver, const TDVParams& params, const QStringList& more = {})
{
    DVManager().AddConnectionDef("Setup", driver, params, false);
    {
        // The inner block ends the connection before the definition it was opened through is
        // deleted.
        TDVConnection c;
        c.SetConnectionDefName("Setup");
        for (const QString& sql : dvtest::fixtureStatements() + more) c.ExecSQL(sql);
    }
    DVManager().DeleteConnectionDef("Setup");
}

// Shares one server and its data among the cases of a suite, while the folder, the definitions and
// c_ are new for each case. A case that commits a change has to undo it, because the others read
// the same rows.
template <class Suite, class Server>
class DVServerSuite : public dbservers::ServerSuite<Suite, Server> {
protected:
    using Base = dbservers::ServerSuite<Suite, Server>;
    void SetUp() override
    {
        Base::SetUp();
        // Base::SetUp returns here even after it has skipped the case, so the rest must be left
        // out explicitly when there is no server.
        if (Base::serverDown()) return;
        ASSERT_TRUE(dir_.isValid());
        DVManager().SetConnectionDefFileName(dir_.filePath("definitions.dvdef"));
        DVManager().Load();
    }
    // Clears the manager, which lives on between cases, so that the next case can add "Server"
    // again.
    void TearDown() override { DVManager().GetConnectionDefs().Clear(); }
    // Called by the case itself, since the driver and database differ from suite to suite. Nothing
    // is opened here; c_ connects at its first use.
    void define(const char* driver, const QString& database)
    {
        DVManager().AddConnectionDef("Server", driver,
                                     {{"Server", "127.0.0.1"},
                                      {"Port", QString::number(Base::server_->port())},
                                      {"Database", database},
                                      {"User_Name", Base::server_->user()},
                                      {"Password", Base::server_->password()}},
                                     false);
        c_.SetConnectionDefName("Server");
    }
    QStringList decoded(const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names) {
            const TDVParsedName p = c_.DecodeObjectName(n);
            // MySQL names carry a catalog and PG names a schema, so in these lists the sum of the
            // two is whichever is set. A table of the current database stays bare, while one
            // elsewhere becomes "other.Notes".
            out << (p.Schema.isEmpty() && p.Catalog.isEmpty() ? p.Object : (p.Catalog + p.Schema) + '.' + p.Object);
        }
        return sorted(out);
    }
    QStringList rowsOf(TDVMetaInfoKind kind, const QString& base, const QString& object, const char* field)
    {
        return dvtest::metaRows(c_, kind, base, object, field);
    }

    QTemporaryDir dir_;
    TDVConnection c_;
};

// Compares the "MySQL" driver with the mariadb client. The second database, other, holds one
// table, so that listing with and without osOther gives different results.
class DVMariaDbTest : public DVServerSuite<DVMariaDbTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        // MariaDB by default reads double quotes as string quotes, so the fixture's quoted names
        // get backticks. join puts separators only between statements, hence the extra semicolon
        // after the last. The procedure's body is a single statement, so the client needs no
        // change of delimiter.
        server.sql("CREATE DATABASE kxfixture CHARACTER SET utf8mb4;\n"
                   "CREATE DATABASE other;\n"
                   "USE kxfixture;\n"
                   + dvtest::fixtureStatements().join(";\n").replace('"', '`')
                   + ";\n"
                     "CREATE TABLE other.Notes (Id INTEGER);\n"
                     "CREATE PROCEDURE GetOrders(IN minTotal DECIMAL(10,2), OUT n INT) "
                     "SELECT COUNT(*) INTO n FROM Orders WHERE Total > minTotal;\n");
    }

protected:
    QStringList mariadb(const QString& sql)
    {
        // --no-defaults has to be the first option and keeps the machine's option files out.
        // --batch separates columns by tabs and --skip-column-names drops the heading, so each
        // line is one data row as clientRows expects.
        return clientRows("mariadb", {"--no-defaults", "--socket=" + server_->socket(), "--user=root", "--batch",
                                      "--skip-column-names", "-e", sql});
    }
};

// Compares the "PG" driver with psql. PostgreSQL folds unquoted names to lower case, so the
// fixture's tables appear as orders and customers, while "My Table" keeps its letters.
class DVPostgresTest : public DVServerSuite<DVPostgresTest, dbservers::PostgresServer> {
public:
    static void Prepare(dbservers::PostgresServer& server)
    {
        // The fixture goes in through the driver itself. The extra statements run after it because
        // PostgreSQL checks the body of an SQL function when it is created, and big_orders reads
        // orders.
        makeFixture("PG",
                    {{"Server", "127.0.0.1"},
                     {"Port", QString::number(server.port())},
                     {"Database", "postgres"},
                     {"User_Name", server.user()},
                     {"Password", server.password()}},
                    {"CREATE SCHEMA other", "CREATE TABLE other.notes (id INTEGER)", "CREATE SEQUENCE seq_orders",
                     "CREATE FUNCTION big_orders(min_total INTEGER) RETURNS SETOF INTEGER AS "
                     "'SELECT id FROM orders WHERE total > min_total' LANGUAGE sql"});
    }

protected:
    QStringList psql(const QString& command)
    {
        // Starts from the system environment because a set environment replaces the inherited one
        // completely; the client would otherwise lose PATH and the rest. The password goes in
        // PGPASSWORD, so psql does not ask for it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", server_->password());
        // -A and -t print bare rows without alignment or headings, and -F sets the tab that
        // section() splits on.
        return clientRows("psql",
                          {"-h", "127.0.0.1", "-p", QString::number(server_->port()), "-U", server_->user(), "-d",
                           "postgres", "-At", "-F", "\t", "-c", command},
                          env);
    }
};

} // namespace

TEST_F(DVMariaDbTest, ListsEqualWhatTheClientShows)
{
    define("MySQL", "kxfixture");
    const QStringList tables = c_.GetTableNames({}, {}, {}, tkTable, osMy | osOther);
    EXPECT_TRUE(tables.contains("`My Table`"));
    EXPECT_TRUE(tables.contains("other.Notes"));
    // The client is asked about kxfixture alone, so the table in the other database is added by
    // hand.
    QStringList expected = firstColumn(mariadb("SHOW FULL TABLES FROM kxfixture WHERE Table_type = 'BASE TABLE'"));
    expected << "other.Notes";
    EXPECT_EQ(decoded(tables), sorted(expected));
    // With osMy alone the list must equal the client's as it is, without other.Notes.
    EXPECT_EQ(decoded(c_.GetTableNames({}, {}, {}, tkTable, osMy)),
              sorted(firstColumn(mariadb("SHOW FULL TABLES FROM kxfixture WHERE Table_type = 'BASE TABLE'"))));
    EXPECT_EQ(decoded(c_.GetTableNames({}, {}, {}, tkView, osMy | osOther)),
              sorted(firstColumn(mariadb("SHOW FULL TABLES FROM kxfixture WHERE Table_type = 'VIEW'"))));
    EXPECT_EQ(c_.GetFieldNames({}, {}, "`My Table`"), firstColumn(mariadb("SHOW COLUMNS FROM kxfixture.`My Table`")));
    EXPECT_EQ(c_.GetStoredProcNames({}, {}, {}, {}, osMy), QStringList({"GetOrders"}));
    EXPECT_FALSE(c_.GetConnectionMetadataIntf().GeneratorSupported);
    EXPECT_TRUE(c_.GetCatalogNames().contains("other"));

    // SHOW INDEX: table, non-unique, key name, position, column.
    QStringList keys;
    // SHOW INDEX prints one row for each indexed column, so IX_Orders_Total appears twice. Each
    // key name is taken once, from the third column.
    for (const QString& r : mariadb("SHOW INDEX FROM kxfixture.Orders"))
        if (!keys.contains(r.section('\t', 2, 2))) keys << r.section('\t', 2, 2);
    EXPECT_EQ(sorted(rowsOf(TDVMetaInfoKind::mkIndexes, {}, "Orders", "INDEX_NAME")), sorted(keys));
    // Not sorted, since the order of the columns is part of what is checked.
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkIndexFields, "Orders", "IX_Orders_Total", "COLUMN_NAME"),
              QStringList({"Total", "Id"}));
    EXPECT_EQ(c_.GetKeyFieldNames({}, {}, "Orders"), QStringList({"Id"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeys, {}, "Orders", "FKEY_NAME"), QStringList({"FK_Orders_Customers"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeyFields, "Orders", "FK_Orders_Customers", "COLUMN_NAME"),
              QStringList({"Customer"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkProcArgs, {}, "GetOrders", "PARAM_NAME"), QStringList({"minTotal", "n"}));
    // In the order of the names above: the IN argument minTotal gives 1 and the OUT argument n
    // gives 3.
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkProcArgs, {}, "GetOrders", "PARAM_TYPE"), QStringList({"1", "3"}));
}

TEST_F(DVMariaDbTest, AWrongPasswordIsRefusedWithoutShowingIt)
{
    DVManager().AddConnectionDef("Wrong", "MySQL",
                                 {{"Server", "127.0.0.1"},
                                  {"Port", QString::number(server_->port())},
                                  {"User_Name", server_->user()},
                                  {"Password", "not-the-one"}},
                                 false);
    // A connection of its own, so c_ stays unused. The message must name the definition, to tell
    // which login failed, but not the password.
    TDVConnection c;
    c.SetConnectionDefName("Wrong");
    try {
        c.Open();
        FAIL();
    } catch (const EDVException& e) {
        EXPECT_FALSE(e.Message().contains("not-the-one")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("Wrong")) << e.Message().toStdString();
    }
}

TEST_F(DVPostgresTest, ListsEqualWhatTheClientShows)
{
    define("PG", "postgres");
    const QStringList tables = c_.GetTableNames({}, {}, {}, tkTable, osMy | osOther);
    EXPECT_TRUE(tables.contains("\"My Table\""));
    EXPECT_TRUE(tables.contains("other.notes"));
    QStringList expected;
    // The pattern *.* also brings in the system schemas, which the loop leaves out. Tables in
    // public go in without a schema, as decoded() gives them: public and orders become "orders",
    // other and notes become "other.notes".
    for (const QString& r : psql("\\dt *.*")) {
        const QString schema = r.section('\t', 0, 0);
        if (!schema.startsWith("pg_") && schema != "information_schema")
            expected << (schema == "public" ? r.section('\t', 1, 1) : schema + '.' + r.section('\t', 1, 1));
    }
    EXPECT_EQ(decoded(tables), sorted(expected));
    // The first column of \dv is the schema, so psql only tells here whether there is any view.
    // The name itself is compared with the fixed bigorders.
    EXPECT_EQ(decoded(c_.GetTableNames({}, {}, {}, tkView, osMy)),
              firstColumn(psql("\\dv")).isEmpty() ? QStringList() : QStringList({"bigorders"}));
    EXPECT_EQ(c_.GetGeneratorNames({}, {}, {}, osMy | osOther), QStringList({"seq_orders"}));
    EXPECT_EQ(c_.GetStoredProcNames({}, {}, {}, {}, osMy), QStringList({"big_orders"}));
    EXPECT_TRUE(c_.GetConnectionMetadataIntf().GeneratorSupported);
    EXPECT_TRUE(c_.GetSchemaNames({}).contains("other"));
    EXPECT_EQ(c_.GetFieldNames({}, {}, "\"My Table\""), QStringList({"id", "Select"}));

    // \di: schema, name, type, owner, table.
    QStringList indexes;
    // \di covers the indexes of every table in view, so only rows whose fifth column is orders are
    // taken. The name is in the second.
    for (const QString& r : psql("\\di"))
        if (r.section('\t', 4, 4) == "orders") indexes << r.section('\t', 1, 1);
    EXPECT_EQ(sorted(rowsOf(TDVMetaInfoKind::mkIndexes, {}, "orders", "INDEX_NAME")), sorted(indexes));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkIndexFields, "orders", "ix_orders_total", "COLUMN_NAME"),
              QStringList({"total", "id"}));
    EXPECT_EQ(c_.GetKeyFieldNames({}, {}, "orders"), QStringList({"id"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkPrimaryKey, {}, "orders", "CONSTRAINT_NAME"), QStringList({"pk_orders"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeys, {}, "orders", "FKEY_NAME"), QStringList({"fk_orders_customers"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeyFields, "orders", "fk_orders_customers", "PKEY_COLUMN_NAME"),
              QStringList({"id"}));
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkProcArgs, {}, "big_orders", "PARAM_NAME"), QStringList({"min_total"}));
    // A full name is accepted as the object. other.notes has no foreign keys, which must give an
    // empty list and not an error.
    EXPECT_EQ(rowsOf(TDVMetaInfoKind::mkForeignKeys, {}, "other.notes", "FKEY_NAME"), QStringList());
    EXPECT_EQ(c_.GetFieldNames({}, {}, "other.notes"), QStringList({"id"}));
}

TEST_F(DVPostgresTest, TransactionsAsAnotherProcessSeesThem)
{
    define("PG", "postgres");
    // Each call runs psql, a separate process with its own connection, so it sees only what c_ has
    // committed. If the query gives no row, value(0) is an empty string and the comparison fails.
    const auto total = [this] { return psql("SELECT total FROM orders WHERE id = 2").value(0); };
    c_.StartTransaction();
    c_.ExecSQL("UPDATE orders SET total = 99 WHERE id = 2");
    // The update to 99 is still open on c_, so the other process must go on seeing 20.00.
    EXPECT_EQ(total(), "20.00");
    c_.Rollback();
    EXPECT_EQ(total(), "20.00");
    c_.StartTransaction();
    c_.ExecSQL("UPDATE orders SET total = 21 WHERE id = 2");
    c_.Commit();
    EXPECT_EQ(total(), "21.00");
    // Outside an explicit transaction this takes effect by itself. It restores the total for the
    // other case, which works on the same database.
    c_.ExecSQL("UPDATE orders SET total = 20 WHERE id = 2");
}

namespace {

// "FB" in its remote form "host/port:file" against the launcher's private
// Firebird server.
class DVFirebirdServerTest : public DVServerSuite<DVFirebirdServerTest, dbservers::FirebirdServer> {
public:
    static void Prepare(dbservers::FirebirdServer& server)
    {
        // The database has to exist before makeFixture can connect to it by its remote name.
        server.createDatabase("fixture.fdb");
        makeFixture(
            "FB",
            {{"Database", server.remoteName("fixture.fdb")}, {"User_Name", "SYSDBA"}, {"Password", server.password()}});
    }

protected:
    // A persistent definition of the remote form without a password.
    void defineRemote()
    {
        // Marked persistent so that saving writes it to the definitions file, where the login case
        // looks for traces of the password.
        DVManager().AddConnectionDef("Remote", "FB",
                                     {{"Database", server_->remoteName("fixture.fdb")}, {"User_Name", "SYSDBA"}}, true);
        c_.SetConnectionDefName("Remote");
    }
    // The login dialog answered with `password` (OK) or cancelled.
    static void answerLogin(const QString& password, bool ok = true)
    {
        // Only queues an answer; the dialog itself comes up later, when a connection opens. The
        // password is therefore captured by value, as this call has returned by then.
        kx::DialogAnswer a;
        a.result = ok ? mrOk : mrCancel;
        // The form is filled in before the button is pressed. On a cancel the field is set too,
        // but the answer is not accepted.
        a.onForm = [password](QWidget* form) { form->findChild<QLineEdit*>("Password")->setText(password); };
        a.press = {ok ? "OKButton" : "Cancel"};
        kx::DialogScript::push(a);
    }
    // Tables as isql-fb shows them over the same remote form.
    QStringList isqlTables()
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable("isql-fb"),
                {"-q", "-user", "SYSDBA", "-password", server_->password(), server_->remoteName("fixture.fdb")});
        // RDB$SYSTEM_FLAG = 0 leaves out the engine's own tables and the null view code leaves out
        // views. TRIM is needed because Firebird pads these names with blanks.
        p.write("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                "AND RDB$VIEW_BLR IS NULL ORDER BY 1;\nQUIT;\n");
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QStringList names;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QString name = line.trimmed();
            // The query's output starts with a heading named after TRIM and a ruler of equals
            // signs, and neither is a table.
            if (!name.isEmpty() && !name.startsWith("TRIM") && !name.startsWith("===")) names << name;
        }
        return names;
    }
};

} // namespace

TEST_F(DVFirebirdServerTest, TheRemoteFormLogsInWithoutStoringThePassword)
{
    defineRemote();
    // The script is shared by the whole program, so answers and records left from other cases are
    // dropped first.
    kx::DialogScript::clear();

    // Cancelled: no connection.
    answerLogin({}, false);
    // A cancelled dialog gives EAbort, unlike the EDVException of a refused login below.
    EXPECT_THROW(c_.Open(), EAbort);
    EXPECT_FALSE(c_.Connected());

    // A wrong password is refused without showing it.
    answerLogin("not-the-one");
    try {
        c_.Open();
        FAIL() << "opened";
    } catch (const EDVException& e) {
        EXPECT_FALSE(e.Message().contains("not-the-one")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("Remote")) << e.Message().toStdString();
    }

    // The right one: the lists are the server's.
    answerLogin(server_->password());
    // There is no Open here: asking for the table names opens the connection, which uses up the
    // queued answer.
    QStringList tables;
    for (const QString& t : c_.GetTableNames({}, {}, {}, tkTable, osMy)) tables << c_.DecodeObjectName(t).Object;
    tables.sort();
    EXPECT_EQ(tables, isqlTables());
    // The sort goes by character code, so "My Table" falls between CUSTOMERS and ORDERS. The fixed
    // list also guards against both sides being wrong in the same way, such as both empty.
    EXPECT_EQ(tables, QStringList({"CUSTOMERS", "My Table", "ORDERS"}));
    EXPECT_EQ(dvtest::metaRows(c_, TDVMetaInfoKind::mkPrimaryKeyFields, {}, "ORDERS", "COLUMN_NAME"),
              QStringList({"ID"}));
    // Closed so that the next Open has to log in again.
    c_.Close();

    // The login event answers instead of the dialog.
    int asked = 0;
    // The user name arrives already filled in from the definition, and the handler supplies the
    // password through its reference argument. No dialog answer is queued at this point, and the
    // count shows that the handler was called exactly once.
    c_.OnLogin = [&](TDVConnection* sender, QString& user, QString& password) {
        EXPECT_EQ(sender, &c_);
        EXPECT_EQ(user, "SYSDBA");
        password = server_->password();
        ++asked;
    };
    c_.Open();
    EXPECT_EQ(asked, 1);
    c_.Close();

    // Nothing of the password is kept: not in the definition, the file or
    // what the dialogs recorded.
    TDVConnectionDef* def = DVManager().GetConnectionDefs().FindConnectionDef("Remote");
    EXPECT_TRUE(def->AsString("Password").isEmpty());
    // Saved on purpose, so that the file read next holds the definition as it stands after the
    // successful logins.
    EXPECT_TRUE(DVManager().SaveConnectionDefFile());
    QFile file(dir_.filePath("definitions.dvdef"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Shows that the definition really was written. Without this, an empty file would also pass
    // the two checks that follow.
    EXPECT_TRUE(stored.contains("[Remote]"));
    EXPECT_FALSE(stored.contains(server_->password().toUtf8()));
    EXPECT_FALSE(stored.contains("Password"));
    // Looks at both what each dialog showed and what was answered, over all the dialogs since the
    // clear above.
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        EXPECT_FALSE(r.text.contains(server_->password()) || r.answerText.contains(server_->password()));
    kx::DialogScript::clear();
}

// Stops the suite's one server and does not start it again, so it has to stay the last case of the
// suite. GoogleTest runs cases in the order they are defined unless told to shuffle them.
TEST_F(DVFirebirdServerTest, ZServerGoneMidListingFailsClearly)
{
    defineRemote();
    c_.LoginPrompt = false;
    // The password is put into the definition held in memory, which together with LoginPrompt =
    // false lets the connection open without a dialog.
    DVManager().GetConnectionDefs().FindConnectionDef("Remote")->SetAsString("Password", server_->password());
    // The listing must work first, with the three tables CUSTOMERS, My Table and ORDERS. The error
    // after stop() then comes from the lost server and not from a failed login.
    ASSERT_EQ(c_.GetTableNames({}, {}, {}, tkTable, osMy).size(), 3);
    server_->stop();
    EXPECT_THROW(c_.GetFieldNames({}, {}, "ORDERS"), EDVException);
}
