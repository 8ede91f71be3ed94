// The plug-in's node lists against real servers: MariaDB's schemas and
// quoting, and the RezaVeza test server's methods and, through
// "ServerConnection", its database's tables.
#include "dbviewquilldriver/MethodsFrameForm.h"
#include "dbviewquilldriver/ModifyConnectionForm.h"
#include "dbviewquilldriver/TableCreator.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "QuillTestSupport.h"
#include "dbservers/DbServers.h"
#include "kxtest/HostileSqlNames.h"
#include "kxtest/Ports.h"
#include "kxtest/QtPrinters.h"
#include "rezavezaserver/RezaVezaServerProcess.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

using namespace VEVizerivServices;
using namespace VeVizerivIntImpl;
using namespace VeVizerivObjects;
using quilltest::countOf;
using quilltest::namesOf;

// Adds or updates one named connection in a registry file. Sections already in the file are loaded
// first and saved back with it, so several connections can be written by calling this once for
// each. A key that is not in params is not touched here, which lets a test change the password
// alone.
void writeServerConnection(const QString& file, const QString& name, const QString& driver, const QStringList& params)
{
    TRegistryFile f(file);
    // The first call for a path finds no file and starts with an empty registry; loading on later
    // calls is what keeps the earlier sections from being overwritten by Save.
    if (QFile::exists(file)) f.Load();
    TRegistrySection& s = f.Ensure(name);
    s.SetValue("DriverName", driver);
    // Splits at the first equals sign only: the key is the text before it, and the value is all
    // the rest. "ServerConnection=TServerMethods.GetConnection" gives the key ServerConnection,
    // and a password such as "a=b" would arrive whole.
    for (const QString& p : params) s.SetValue(p.section('=', 0, 0), p.section('=', 1));
    f.Save();
}

// Runs the plug-in against a MariaDB server that the tests of this class share, since server_ is
// used from a static function. Tests that drop something therefore take objects that no other test
// here looks for: the procedures Gone and Odd Name, and the tables of the database hostile.
class QuillMariaDbTest : public dbservers::ServerSuite<QuillMariaDbTest, dbservers::MariaDbServer> {
public:
    // Fills the server with what the tests expect by name. Counts has one parameter of each
    // direction, and Orders stays empty, so a run must bring back 0 for orders and twice the given
    // value for total. Changing a name or a type here means changing the expected lists in the
    // tests too.
    static void Prepare(dbservers::MariaDbServer& server)
    {
        // The names cover the quoting cases: a blank in a schema, in a table and in a procedure,
        // and a table called order, which is a reserved word.
        server.sql("CREATE DATABASE shop;\nCREATE DATABASE `back office`;\n"
                   "CREATE TABLE shop.Orders (Id INTEGER PRIMARY KEY, Customer VARCHAR(20));\n"
                   "CREATE TABLE shop.`My Table` (Id INTEGER);\n"
                   "CREATE TABLE `back office`.`order` (Id INTEGER);\n"
                   "CREATE PROCEDURE shop.ListOrders() SELECT Id FROM shop.Orders;\n"
                   "CREATE PROCEDURE shop.Counts(IN prefix VARCHAR(10), OUT orders INT, INOUT total DECIMAL(8,2))\n"
                   "  SET orders = (SELECT COUNT(*) FROM shop.Orders), total = total * 2;\n"
                   "CREATE PROCEDURE shop.Gone() SELECT 1;\n"
                   "CREATE PROCEDURE shop.`Odd Name` () SELECT 1;\n");
        // A UTF-8 database of hostile names: KEEP and a table of each.
        const auto q = [](const QString& name) {
            // Backticks inside a name are doubled before the name is wrapped, so a`b becomes
            // `a``b` and cannot end the identifier early.
            return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
        };
        // KEEP and its single row are the witness: they must still be there after the hostile
        // tables have been dropped.
        QString hostile = QStringLiteral("CREATE DATABASE hostile CHARACTER SET utf8mb4;\nUSE hostile;\n"
                                         "CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(40));\n"
                                         "INSERT INTO KEEP VALUES (1, 'keep');\n");
        // Both names go into one call of arg with two values, which replaces the markers in a
        // single pass. With two chained calls, a table name that itself contains %2 would be
        // changed by the second one.
        for (const kxtest::HostileSqlName& h : kxtest::hostileSqlNames())
            hostile += QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, %2 VARCHAR(40));\n"
                                      "INSERT INTO %1 VALUES (1, 'one');\n")
                           .arg(q(h.table), q(h.column));
        server.sql(hostile);
    }
    // What the server's own client reads, a row a line, values by tabs.
    static QString client(const QString& sql)
    {
        // Goes round the plug-in and its SQL layer, so a check does not rest on the code it is
        // checking.
        QProcess p;
        // The option that ignores option files has to be the first one. The character set is fixed
        // to UTF-8 to match the encoding used for writing the SQL and reading the answer; -N
        // leaves out the column names and -B separates values by tabs.
        p.start(QStringLiteral("mariadb"),
                {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + server_->socket(),
                 QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"),
                 QStringLiteral("-B"), QStringLiteral("hostile")});
        p.write(sql.toUtf8());
        // The client reads statements until its input ends, so without closing the channel it
        // would go on waiting.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Takes off the final line end, so that splitting the result at line ends yields no empty
        // last entry: "KEEP\n" is returned as "KEEP".
        if (out.endsWith(u'\n')) out.chop(1);
        return out;
    }

protected:
    // Gives each test its own registry file with the connection "Shop", so a test may rewrite the
    // connection without disturbing the next one.
    void SetUp() override
    {
        ServerSuite::SetUp();
        // The lines below need the server's port and login, so nothing is set up when it is down.
        if (serverDown()) return;
        file_ = dir_.filePath("connections.vvreg");
        writeServerConnection(file_, "Shop", "MySQL",
                              {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()), "Database=shop",
                               "User_Name=" + server_->user(), "Password=" + server_->password()});
        // The variable must name the new file before the connection admin is released; otherwise
        // the next use of the admin could still read the connections of an earlier test.
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file_));
        ReleaseConnectionAdmin();
    }

    // Removes itself, and the registry file in it, when the test object is destroyed.
    QTemporaryDir dir_;
    QString file_;
};

// Follows the nodes from driver to connection to tables, fields and indexes, and then breaks the
// login to see how a failed list behaves.
TEST_F(QuillMariaDbTest, SchemasQualifyTheNamesAndTheProviderQuotes)
{
    TVEVizerivServices::RegisterDriver("MySQL", "MariaDB");
    TDriverObject driver("MySQL", "MariaDB");
    EXPECT_EQ(namesOf(driver.GetConnectionNodes()), QStringList({"Shop"}));
    // Asked for in lower case although the section is called "Shop": the lookup of a connection
    // ignores case.
    TConnectionObject* shop = driver.GetConnectionObject("shop");
    ASSERT_NE(shop, nullptr);
    const QStringList tables = namesOf(shop->GetTableNodes());
    // Only the table part is quoted, and only where it has to be: the blank in My Table needs
    // backticks and Orders does not. In the third name the schema "back office" stays bare in
    // spite of its blank.
    EXPECT_TRUE(tables.contains("shop.`My Table`"));
    EXPECT_TRUE(tables.contains("shop.Orders"));
    EXPECT_TRUE(tables.contains("back office.`order`"));
    EXPECT_TRUE(namesOf(shop->GetProcedureNodes()).contains("shop.ListOrders"));
    // The bare table name is enough here, although the list shows it as shop.Orders.
    TTableObject* orders = shop->GetTableObject("Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(namesOf(orders->GetFieldNodes()), QStringList({"Id", "Customer"}));
    EXPECT_EQ(namesOf(orders->GetIndexNodes()), QStringList({"PRIMARY"}));

    // A wrong password: code 21, and the list keeps what was built so far
    // (nothing), until it is discarded.
    writeServerConnection(file_, "Shop", "MySQL", {"Password=wrong"});
    // The admin has to be released after the file is rewritten so that the new password is read; a
    // new driver object then builds its nodes from it.
    ReleaseConnectionAdmin();
    TDriverObject again("MySQL", "MariaDB");
    // Called for its effect: it builds the connection nodes, and the names it returns are not
    // needed.
    namesOf(again.GetConnectionNodes());
    TConnectionObject* bad = again.GetConnectionObject("Shop");
    // A connection that is still open would list the views without logging in again, so it is
    // closed to make the wrong password count.
    ConnectionManager()->FindConnection("Shop")->Close();
    try {
        namesOf(bad->GetViewNodes());
        // Reached only if the list came back without an error. FAIL leaves the test function by a
        // return, so the handler below does not catch it.
        FAIL() << "listed";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        // The error text may be shown to a user, so the password must not appear in it.
        EXPECT_FALSE(e.Message().contains("wrong"));
    }
    // The same call that threw a moment ago now returns an empty list instead of trying the login
    // again.
    EXPECT_EQ(namesOf(bad->GetViewNodes()), QStringList());
    TVEVizerivServices::UnregisterDriver("MySQL");
}

// Hostile names through the plug-in's nodes and commands on MariaDB: each
// table is listed by its quoted name, its columns and key load into the
// table model, and a drop of the node's table drops that table and no
// other.
TEST_F(QuillMariaDbTest, HostileNamesReachExactlyTheirTables)
{
    // Adds a second section beside "Shop" in the same file, with the same login but the database
    // hostile.
    writeServerConnection(file_, "Hostile", "MySQL",
                          {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()), "Database=hostile",
                           "User_Name=" + server_->user(), "Password=" + server_->password()});
    ReleaseConnectionAdmin();
    quilltest::RegisteredDriver driver("MySQL", "MariaDB");
    TConnectionObject* conn = driver.node.GetConnectionObject("Hostile");
    ASSERT_NE(conn, nullptr);
    const QStringList tables = namesOf(conn->GetTableNodes());
    // Used without a connection, just to work out how the MySQL dialect writes each name.
    TVEVizerivMetaDataProvider quoting(TVEVizerivDialect::MySQL);
    for (const kxtest::HostileSqlName& h : kxtest::hostileSqlNames()) {
        SCOPED_TRACE(h.table.toStdString());
        // A name that needs no quotes stays as it is, so the expected entry is either hostile.name
        // or hostile.`name`.
        const QString listed = quoting.QuoteIdentifierIfNeeded(h.table);
        EXPECT_TRUE(tables.contains(QStringLiteral("hostile.") + listed)) << tables.join(u',').toStdString();
        // The node is looked up by the listed form, quotes included, but its fields below come
        // back as plain names.
        TTableObject* table = conn->GetTableObject(listed);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(namesOf(table->GetFieldNodes()), (QStringList{"ID", h.column}));
        const IPtr<ITableInfo> info = TVEVizerivServices::GetTableAdmin(conn)->GetTableInfo(table);
        // Joins each column with its key flag, so one comparison checks the names, their order and
        // that ID alone is the primary key.
        QStringList columns;
        for (const IPtr<IColumnInfo>& c : info->GetColumns())
            columns << c->GetColumnName() + (c->GetIsPrimaryKey() ? QStringLiteral(" key") : QString());
        EXPECT_EQ(columns, (QStringList{"ID key", h.column}));

        // Read anew in every round, because the earlier rounds have already removed their tables.
        const QString before = client(QStringLiteral("SHOW TABLES;"));
        // As the tree's Drop command drops the node's table.
        TVEVizerivServices::GetTableAdmin(conn)->RemoveTable(table->SchemaName(), table->TableName());
        // The expected list is the one from before the drop less this one name. Comparing whole
        // lists catches a drop that hit nothing as well as one that hit a different table.
        QStringList expected = before.split(u'\n');
        expected.removeOne(h.table);
        EXPECT_EQ(client(QStringLiteral("SHOW TABLES;")).split(u'\n'), expected);
    }
    // Every hostile table has had its turn, so KEEP must be the only one left, with its row
    // unchanged.
    EXPECT_EQ(client(QStringLiteral("SHOW TABLES;")), QStringLiteral("KEEP"));
    EXPECT_EQ(client(QStringLiteral("SELECT ID, V FROM KEEP;")), QStringLiteral("1\tkeep"));
}

// Uses two connections to one server: "Methods" shows what the server offers to call, and "Remote
// Db" reaches the tables of the database behind it.
TEST(QuillRezaVezaTest, MethodsAndTheServersTablesThroughServerConnection)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("server.db");
    // Makes an empty file, which SQLite accepts as a database without tables. The temporary QFile
    // closes it again at the end of the statement.
    QFile(db).open(QIODevice::WriteOnly);
    {
        // Lives in a block of its own so that this connection is destroyed before the server
        // process starts on the same file.
        TSQLConnection c;
        c.SetDriverName("Sqlite");
        c.LoginPrompt = false;
        c.Params.Add("Database=" + db);
        c.ExecuteDirect("CREATE TABLE \"My Table\" (Id INTEGER)");
        c.ExecuteDirect("CREATE TABLE Orders (Id INTEGER)");
    }
    RezaVezaServerProcess server(db);
    const QString file = dir.filePath("connections.vvreg");
    // The settings that both connections share. The second one differs only by its added
    // ServerConnection entry, so the different results come from that entry.
    const QStringList common = {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server.port()),
                                "DSAuthenticationUser=" + server.user(),
                                "DSAuthenticationPassword=" + server.password()};
    writeServerConnection(file, "Methods", "RezaVeza", common);
    writeServerConnection(file, "Remote Db", "RezaVeza",
                          QStringList(common) << "ServerConnection=TServerMethods.GetConnection");
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file));
    ReleaseConnectionAdmin();

    TVEVizerivServices::RegisterDriver("RezaVeza", "RezaVeza");
    TDriverObject driver("RezaVeza", "RezaVeza");
    EXPECT_EQ(namesOf(driver.GetConnectionNodes()), QStringList({"Methods", "Remote Db"}));
    const QStringList methods = namesOf(driver.GetConnectionObject("Methods")->GetServerMethodNodes());
    EXPECT_TRUE(methods.contains("TServerMethods.EchoString"));
    EXPECT_TRUE(methods.contains("TServerMethods.GetConnection"));
    // The names are quoted with double quotes, as the SQLite database needs, and not with
    // MariaDB's backticks. They carry no schema.
    EXPECT_EQ(namesOf(driver.GetConnectionObject("Remote Db")->GetTableNodes()),
              QStringList({"\"My Table\"", "Orders"}));
    TVEVizerivServices::UnregisterDriver("RezaVeza");
}

// The stored-procedure admin over MariaDB: the parameter records, the
// parameter objects, a run that brings the outputs back, and a drop.
TEST_F(QuillMariaDbTest, StoredProcedureAdminDescribesRunsAndDrops)
{
    quilltest::RegisteredDriver driver("MySQL", "MariaDB");
    TConnectionObject* shop = driver.node.GetConnectionObject("Shop");
    ASSERT_NE(shop, nullptr);
    // Built directly from connection, name and schema; the procedure list of the connection does
    // not have to be loaded for it.
    TProcedureObject counts(shop, "Counts", "shop");
    EXPECT_EQ(namesOf(counts.GetParameterNodes()), QStringList({"prefix", "orders", "total"}));

    IPtr<IMethodAdmin> admin = TVEVizerivServices::GetRudMethodAdmin(shop);
    EXPECT_TRUE(admin->GetTypes().contains("varchar"));
    // Type names are compared exactly, so "int" has an index and "INT" gives -1. In the other
    // direction, an unknown index gives an empty name.
    EXPECT_EQ(admin->GetTypeIndex("int"), 6);
    EXPECT_EQ(admin->GetTypeIndex("INT"), -1);
    EXPECT_EQ(admin->GetTypeName(6), "int");
    EXPECT_EQ(admin->GetTypeName(999), "");

    // Besides returning the records, this call comes before the GetParamObj calls below, which
    // pass no procedure name and so depend on the admin knowing which one is meant.
    const TParamInfoArray infos = admin->GetParamInfoArray(&counts);
    ASSERT_EQ(infos.size(), 3);
    // For a string the precision is its length, 10 for VARCHAR(10). For DECIMAL(8,2), precision
    // and scale are the declared 8 and 2, and the plain INT reports 10 digits.
    const struct {
        const char* name;
        const char* type;
        const char* direction;
        int precision;
        int scale;
    } expected[] = {{"prefix", "ftString", "ptInput", 10, 0},
                    {"orders", "ftInteger", "ptOutput", 10, 0},
                    {"total", "ftFMTBcd", "ptInputOutput", 8, 2}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(infos[i].MethodName, "shop.Counts");
        EXPECT_EQ(infos[i].ParamName, expected[i].name);
        EXPECT_EQ(infos[i].ParamIndex, i);
        EXPECT_EQ(infos[i].TypeName, expected[i].type);
        EXPECT_EQ(infos[i].Direction, expected[i].direction);
        EXPECT_EQ(infos[i].Precision, expected[i].precision);
        EXPECT_EQ(infos[i].Scale, expected[i].scale);
        EXPECT_TRUE(infos[i].IsNullable);
    }

    TParamInfo whole;
    // An index of -1 together with an empty name asks for the whole collection instead of one
    // parameter, which is why the result has a Count.
    whole.ParamIndex = -1;
    QObject* all = admin->GetParamObj({}, {}, whole);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->property("Count").toInt(), 3);
    TParamInfo byIndex;
    // Indexes count from 0, so with three parameters 3 is just past the end. That gives null,
    // whereas an unknown name, tried further down, throws.
    byIndex.ParamIndex = 3;
    EXPECT_EQ(admin->GetParamObj({}, {}, byIndex), nullptr);
    byIndex.ParamIndex = 2;
    QObject* total = admin->GetParamObj({}, {}, byIndex);
    ASSERT_NE(total, nullptr);
    TParamInfo byName;
    // Written with a capital on purpose: the procedure declares prefix, and the lookup by name
    // ignores case.
    byName.ParamName = "Prefix";
    QObject* prefix = admin->GetParamObj({}, {}, byName);
    ASSERT_NE(prefix, nullptr);
    byName.ParamName = "nothing";
    EXPECT_THROW(admin->GetParamObj({}, {}, byName), EDatabaseError);

    // Values go in through the parameter objects, as the method frame sets them.
    prefix->setProperty("AsString", "x");
    total->setProperty("AsFloat", 10.5);
    // With no records passed, the run has to take its inputs from the parameter objects set above.
    TParamInfoArray none;
    admin->ExecuteMethod("shop", "Counts", none);
    TParamInfo orders;
    orders.ParamName = "orders";
    // Orders has no rows, so the count is 0. The in-out total went in as 10.5 and comes back
    // doubled, as 21.0, in the object fetched before the run.
    EXPECT_EQ(admin->GetParamObj({}, {}, orders)->property("AsInteger").toInt(), 0);
    EXPECT_DOUBLE_EQ(total->property("AsFloat").toDouble(), 21.0);

    // Dropping: "drop procedure shop.Gone".
    admin->RemoveMethod("shop", "Gone");
    // The node keeps the list it has built, so it must be discarded before the drop can show.
    shop->DiscardProcedureNodes();
    const QStringList procedures = namesOf(shop->GetProcedureNodes());
    EXPECT_FALSE(procedures.contains("shop.Gone"));
    EXPECT_TRUE(procedures.contains("shop.Counts"));
    // Names are quoted where the dialect needs it: a blank is part of the
    // name, and text after a semicolon is no second statement.
    EXPECT_TRUE(procedures.contains("shop.`Odd Name`"));
    admin->RemoveMethod("shop", "Odd Name");
    // The whole text is taken as one procedure name. No such procedure exists, so the drop fails,
    // and Counts is still listed afterwards.
    EXPECT_THROW(admin->RemoveMethod("shop", "Nothing; DROP PROCEDURE shop.Counts"), TVEVizerivError);
    shop->DiscardProcedureNodes();
    EXPECT_EQ(namesOf(shop->GetProcedureNodes()).filter("Odd").size(), 0);
    EXPECT_TRUE(namesOf(shop->GetProcedureNodes()).contains("shop.Counts"));
}

// The RezaVeza test server on an empty database, a connection "Methods" to
// it in the registry files, and the driver registered.
struct MethodsServer {
    // The server is started in the initializer list and needs the database file by then, so
    // database() runs while only dir is complete. The driver follows in the body, once the
    // registry file is written and the admin released.
    MethodsServer() : server(database())
    {
        const QString file = dir.filePath("connections.vvreg");
        writeServerConnection(file, "Methods", "RezaVeza",
                              {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server.port()),
                               "DSAuthenticationUser=" + server.user(),
                               "DSAuthenticationPassword=" + server.password()});
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file));
        ReleaseConnectionAdmin();
        driver = std::make_unique<quilltest::RegisteredDriver>("RezaVeza", "RezaVeza");
    }
    // Called before the constructor body, so it may use dir but neither server nor driver.
    QString database()
    {
        const QString db = dir.filePath("server.db");
        QFile(db).open(QIODevice::WriteOnly);
        return db;
    }
    TConnectionObject* methods() { return driver->node.GetConnectionObject("Methods"); }

    // The order of these members matters. The directory is built first because the server's file
    // lies in it, and it is destroyed last, after the driver and the server have gone.
    QTemporaryDir dir;
    RezaVezaServerProcess server;
    std::unique_ptr<quilltest::RegisteredDriver> driver;
};

// The server-method admin: the method's own description, typed values and
// the outputs of a call.
TEST(QuillRezaVezaTest, ServerMethodAdminDescribesAndRuns)
{
    MethodsServer home;
    TConnectionObject* methods = home.methods();
    ASSERT_NE(methods, nullptr);
    // Server methods have no schema, hence the empty last argument. The function's return value is
    // listed as a fourth parameter called Result.
    TServerMethodObject directions(methods, "TServerMethods.Directions", "");
    EXPECT_EQ(namesOf(directions.GetParameterNodes()), QStringList({"A", "B", "Text", "Result"}));

    IPtr<IMethodAdmin> admin = TVEVizerivServices::GetDSMethodAdmin(methods);
    // No "ServerConnection": no provider, no types.
    EXPECT_EQ(dynamic_cast<TableCreator::TMethodDataAdmin*>(admin.get())->MetaDataProvider(), nullptr);
    EXPECT_EQ(admin->GetTypes(), QStringList());
    TParamInfoArray infos = admin->GetParamInfoArray(&directions);
    ASSERT_EQ(infos.size(), 4);
    EXPECT_EQ(infos[0].TypeName, "ftInteger");
    EXPECT_EQ(infos[1].Direction, "ptInputOutput");
    EXPECT_EQ(infos[2].Direction, "ptOutput");
    EXPECT_EQ(infos[2].TypeName, "ftWideString");
    EXPECT_EQ(infos[3].Direction, "ptResult");
    EXPECT_EQ(infos[3].TypeName, "ftLargeint");

    infos[0].ParamIndex = 0;
    // The record picks the parameter and the property sets its value: A goes in as 3 and B as 4.
    admin->GetParamObj({}, {}, infos[0])->setProperty("AsInteger", 3);
    admin->GetParamObj({}, {}, infos[1])->setProperty("AsInteger", 4);
    // A record by index only, and one naming no parameter, are fine.
    TParamInfoArray records = infos;
    // Leaves B to be found by its index, while the other records still carry their names.
    records[1].ParamName.clear();
    TParamInfo stray;
    stray.ParamName = "Nowhere";
    records << stray;
    admin->ExecuteMethod({}, "TServerMethods.Directions", records);
    // B is in-out, so its object now holds 7 in place of the 4 that was sent. The other two values
    // exist only after the call.
    EXPECT_EQ(admin->GetParamObj({}, {}, infos[1])->property("AsInteger").toInt(), 7);
    EXPECT_EQ(admin->GetParamObj({}, {}, infos[2])->property("AsString").toString(), "A=3");
    EXPECT_EQ(admin->GetParamObj({}, {}, infos[3])->property("AsLargeInt").toLongLong(), 21);
}

// The method frame on a MariaDB procedure: values typed through the
// accessors, the run, the first output selected and one row of all values.
TEST_F(QuillMariaDbTest, MethodFrameRunsAProcedure)
{
    quilltest::RegisteredDriver driver("MySQL", "MariaDB");
    TConnectionObject* shop = driver.node.GetConnectionObject("Shop");
    ASSERT_NE(shop, nullptr);
    TProcedureObject counts(shop, "Counts", "shop");
    MethodsFrameForm::TMethodsFrame frame;
    // Fills the list box with a line for each parameter and leaves the first one selected, so the
    // text typed next belongs to prefix.
    frame.InitMethod(shop, &counts, TVEVizerivServices::GetRudMethodAdmin(shop));
    ASSERT_EQ(frame.ListBox1->count(), 3);
    EXPECT_EQ(frame.ListBox1->item(2)->text(), "total (ptInputOutput)");

    frame.Edit1->setText("x");
    // The handlers are called by hand in the order in which a user's typing and leaving the box
    // would raise them.
    frame.Edit1Change();
    frame.Edit1Exit();
    frame.ListBox1->setCurrentRow(2);
    frame.ListBox1Click();
    // The accessor decides how the typed text is converted, so it is chosen before the text is
    // entered.
    frame.ComboBox1->setCurrentIndex(frame.ComboBox1->findText("AsFloat"));
    frame.ComboBox1Change();
    frame.Edit1->setText("10.5");
    frame.Edit1Change();
    // The box was not left after "10.5" was typed, so the run itself has to store the pending text
    // first.
    frame.ButtonExecuteClick();

    // The run moves the selection from total to the first parameter that carries an output, and
    // the edit box shows its value.
    EXPECT_EQ(frame.ListBox1->currentItem()->text(), "orders (ptOutput)");
    EXPECT_EQ(frame.Edit1->text(), "0");
    ASSERT_EQ(frame.ClientDataSet1.FieldCount(), 3);
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("prefix")->AsString(), "x");
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("orders")->AsString(), "0");
    // Compared as a number, so the count of decimals in the text does not matter.
    EXPECT_DOUBLE_EQ(StrToFloat(frame.ClientDataSet1.FieldByName("total")->AsString()), 21.0);
}

// The method frame on the RezaVeza server's methods: an in-out value
// after the run, and a conversion error that leaves the value stored.
TEST(QuillRezaVezaTest, MethodFrameRunsServerMethods)
{
    MethodsServer home;
    TConnectionObject* methods = home.methods();
    ASSERT_NE(methods, nullptr);
    TServerMethodObject directions(methods, "TServerMethods.Directions", "");
    MethodsFrameForm::TMethodsFrame frame;
    frame.InitMethod(methods, &directions, TVEVizerivServices::GetDSMethodAdmin(methods));
    ASSERT_EQ(frame.ListBox1->count(), 4);

    // Selects the row first, because accessor and text apply to the selected parameter, and leaves
    // the box at the end so that the value is stored before the next row is chosen.
    const auto typeInto = [&](int row, const QString& accessor, const QString& text) {
        frame.ListBox1->setCurrentRow(row);
        frame.ListBox1Click();
        frame.ComboBox1->setCurrentIndex(frame.ComboBox1->findText(accessor));
        frame.ComboBox1Change();
        frame.Edit1->setText(text);
        frame.Edit1Change();
        frame.Edit1Exit();
    };
    typeInto(0, "AsInteger", "3");
    typeInto(1, "AsInteger", "4");
    frame.ButtonExecuteClick();
    // An in-out parameter counts as an output, so row 1, B, is selected ahead of Text and Result.
    EXPECT_EQ(frame.ListBox1->currentRow(), 1);
    EXPECT_EQ(frame.Edit1->text(), "7");
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("Text")->AsString(), "A=3");
    EXPECT_EQ(frame.ClientDataSet1.FieldByName("Result")->AsString(), "21");

    frame.ListBox1->setCurrentRow(0);
    frame.ListBox1Click();
    frame.Edit1->setText("three");
    frame.Edit1Change();
    // Typing "three" raises nothing yet; the conversion to an integer happens when the run stores
    // the text. Selecting the row again then shows the last good value, 3.
    EXPECT_THROW(frame.ButtonExecuteClick(), EConvertError);
    frame.ListBox1Click();
    EXPECT_EQ(frame.Edit1->text(), "3");

    TServerMethodObject json(methods, "TServerMethods.GetJson", "");
    // The same frame is set up again for another method, so nothing of Directions may remain in
    // its list or grid.
    frame.InitMethod(methods, &json, TVEVizerivServices::GetDSMethodAdmin(methods));
    frame.Edit1->setText("k");
    frame.Edit1Change();
    frame.ButtonExecuteClick();
    // The JSON result alone, in a single cell named after it; a second run
    // refills it.
    for (const char* key : {"k", "second"}) {
        // The run before this left Result selected, so the input row has to be chosen again before
        // typing.
        frame.ListBox1->setCurrentRow(0);
        frame.ListBox1Click();
        frame.Edit1->setText(key);
        frame.Edit1Change();
        frame.ButtonExecuteClick();
        EXPECT_EQ(frame.ListBox1->currentItem()->text(), "Result (ptResult)");
        // One field and one record in both rounds: the second run replaces the first result and
        // does not add to it.
        ASSERT_EQ(frame.ClientDataSet1.FieldCount(), 1);
        EXPECT_EQ(frame.ClientDataSet1.RecordCount(), 1);
        EXPECT_EQ(frame.ClientDataSet1.FieldByName("Result")->AsString(),
                  QStringLiteral(R"({"key":"%1","values":[1,2,3]})").arg(key));
    }

    // A data-set result: its rows in the grid.
    TServerMethodObject orders(methods, "TServerMethods.GetOrders", "");
    frame.InitMethod(methods, &orders, TVEVizerivServices::GetDSMethodAdmin(methods));
    typeInto(0, "AsInteger", "100");
    frame.ButtonExecuteClick();
    EXPECT_EQ(frame.ListBox1->currentItem()->text(), "Result (ptResult)");
    ASSERT_TRUE(frame.ClientDataSet1.Active());
    EXPECT_EQ(frame.ClientDataSet1.FieldNames(), QStringList({"Id", "Customer", "Total"}));
    QStringList customers;
    // Reads the rows by moving the frame's own data set, in the order in which the server returned
    // them. The second name also checks that a letter outside ASCII survives the trip.
    for (frame.ClientDataSet1.First(); !frame.ClientDataSet1.Eof(); frame.ClientDataSet1.Next())
        customers << frame.ClientDataSet1.FieldByName("Customer")->AsString();
    EXPECT_EQ(customers, QStringList({"Ann", QStringLiteral("Zoë")}));
}

} // namespace

namespace {

using ModifyConnectionForm::TLoadServerConnectionsListThread;

QStringList itemsOf(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

// Runs the main thread's events until the worker has ended and freed
// itself (the bound only ends a hang).
void waitForWorker(TThread* worker)
{
    // Becomes null when the thread object is deleted, so the loop can watch a worker that frees
    // itself without touching freed memory. A null worker ends the wait at once.
    const QPointer<TThread> alive(worker);
    const QDeadlineTimer bound(60000);
    while (alive && !bound.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    // One more round after the worker has gone, for events it posted to this thread shortly before
    // its end.
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
}

// A loopback listener that accepts connections and never answers.
struct SilentServer {
    // Without a port number the system picks a free one. The check is an EXPECT because the ASSERT
    // macros return from the function, which a constructor does not allow.
    SilentServer() { EXPECT_TRUE(listener.listen(QHostAddress::LocalHost)); }
    QTcpServer listener;
};

} // namespace

// The server-connection box: the methods handing out a connection, each
// with its parameter names quoted; the typed text (no method of the server)
// neither keeps the list from loading nor changes; the same properties do
// not load again.
TEST(QuillRezaVezaTest, ServerConnectionListFromTheServersMethods)
{
    MethodsServer home;
    ASSERT_NE(home.methods(), nullptr);
    ModifyConnectionForm::TModifyForm form;
    form.ShowProperties(home.methods());
    form.ComboBoxServerConnection->setEditText("typed");
    // Taken after the text was typed, so the later comparison shows that loading the list changes
    // no property.
    const QString before = form.Properties().Text();
    form.GenerateServerConnectionsList();
    waitForWorker(form.ListThread());
    EXPECT_EQ(
        itemsOf(*form.ComboBoxServerConnection),
        QStringList({"TServerMethods.GetConnection()", R"(TServerMethods.GetNamedConnection("Name","ReadOnly"))"}));
    // Filling an editable box can replace its text with the first entry, so the typed text is
    // checked after the load.
    EXPECT_EQ(form.ComboBoxServerConnection->currentText(), "typed");
    EXPECT_EQ(form.Properties().Text(), before);
    form.GenerateServerConnectionsList();
    // The list for these properties is already there, so no worker is started and both entries
    // stay.
    EXPECT_EQ(form.ListThread(), nullptr);
    EXPECT_EQ(form.ComboBoxServerConnection->count(), 2);
    // A listed entry serves as the server connection.
    TSQLConnection viaList;
    viaList.SetDriverName("RezaVeza");
    viaList.LoginPrompt = false;
    viaList.Params.AddStrings(form.Properties());
    // Set after the form's properties are copied, so it replaces any server connection that came
    // along with them.
    viaList.Params.SetValue("ServerConnection", form.ComboBoxServerConnection->itemText(0));
    viaList.Open();
    // The dialect is that of the database behind the server, which shows that the listed text was
    // accepted as a server connection.
    EXPECT_EQ(viaList.MetaData().Dialect, TVEVizerivDialect::Sqlite);
}

// A server that never answers: the dialog's wait ends, nothing is listed,
// the worker ends at the connect time-out and the next drop-down loads
// again.  A stopped server: the same, at once.
TEST(QuillRezaVezaTest, ServerConnectionListFromServersThatFail)
{
    SilentServer silent;
    kxtest::RefusingPort refusing;
    for (const quint16 port : {silent.listener.serverPort(), quint16(refusing.port())}) {
        // The short connect time-out ends the silent case well before the bound in waitForWorker
        // is reached.
        const QStringList props = {"DriverName=RezaVeza", "HostName=127.0.0.1", QStringLiteral("Port=%1").arg(port),
                                   "ConnectTimeout=300"};
        QComboBox combo;
        combo.setEditable(true);
        // Marks the list as asked for. The failed worker must clear this key again; if it stayed,
        // the next drop-down would take the list as loaded and not try again.
        TLoadServerConnectionsListThread::SetListKey(props.join('\n'));
        waitForWorker(new TLoadServerConnectionsListThread(props, &combo));
        EXPECT_EQ(combo.count(), 0) << port;
        EXPECT_EQ(TLoadServerConnectionsListThread::ListKey(), "") << port;
    }
}

// Entries for a box that has gone, or for a list asked for again since,
// are dropped.
TEST(QuillRezaVezaTest, ServerConnectionListEntriesForAGoneOrStaleList)
{
    MethodsServer home;
    const QStringList props = {
        "DriverName=RezaVeza", "HostName=127.0.0.1", QStringLiteral("Port=%1").arg(home.server.port()),
        "DSAuthenticationUser=" + home.server.user(), "DSAuthenticationPassword=" + home.server.password()};
    auto* gone = new QComboBox;
    TLoadServerConnectionsListThread::SetListKey("first");
    auto* worker = new TLoadServerConnectionsListThread(props, gone);
    // Deleted before this thread runs its events again, so whatever the worker delivers through
    // them finds no box.
    delete gone;
    waitForWorker(worker);

    QComboBox stale;
    worker = new TLoadServerConnectionsListThread(props, &stale);
    // The worker was made under the earlier key. Changing the key before any events run turns its
    // answer into one for an outdated list, although the box still exists.
    TLoadServerConnectionsListThread::SetListKey("second");
    waitForWorker(worker);
    EXPECT_EQ(stale.count(), 0);

    QComboBox current;
    // The counterpart to the two cases above: the same properties under an unchanged key do fill
    // the box. Success also leaves the key in place, unlike a failure.
    waitForWorker(new TLoadServerConnectionsListThread(props, &current));
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(TLoadServerConnectionsListThread::ListKey(), "second");
}
