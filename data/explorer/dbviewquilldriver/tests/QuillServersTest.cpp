// The plug-in's node lists against real servers: MariaDB's schemas and
// quoting, and the RezaVeza test server's methods and, through
// "ServerConnection", its database's tables.
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivIntImpl.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "dbservers/DbServers.h"
#include "QuillTestSupport.h"
#include "kxtest/QtPrinters.h"
#include "rezavezaserver/RezaVezaServerProcess.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace VEVizerivServices;
using namespace VeVizerivIntImpl;
using namespace VeVizerivObjects;
using quilltest::countOf;
using quilltest::namesOf;


void writeServerConnection(const QString& file, const QString& name, const QString& driver, const QStringList& params)
{
    TRegistryFile f(file);
    if (QFile::exists(file))
        f.Load();
    TRegistrySection& s = f.Ensure(name);
    s.SetValue("DriverName", driver);
    for (const QString& p : params)
        s.SetValue(p.section('=', 0, 0), p.section('=', 1));
    f.Save();
}

class QuillMariaDbTest : public dbservers::ServerSuite<QuillMariaDbTest, dbservers::MariaDbServer> {
public:
    static void Prepare(dbservers::MariaDbServer& server)
    {
        server.sql("CREATE DATABASE shop;\nCREATE DATABASE `back office`;\n"
                   "CREATE TABLE shop.Orders (Id INTEGER PRIMARY KEY, Customer VARCHAR(20));\n"
                   "CREATE TABLE shop.`My Table` (Id INTEGER);\n"
                   "CREATE TABLE `back office`.`order` (Id INTEGER);\n"
                   "CREATE PROCEDURE shop.ListOrders() SELECT Id FROM shop.Orders;\n");
    }

protected:
    void SetUp() override
    {
        ServerSuite::SetUp();
        if (IsSkipped())
            return;
        file_ = dir_.filePath("connections.vvreg");
        writeServerConnection(file_, "Shop", "MySQL",
                        {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()), "Database=shop",
                         "User_Name=" + server_->user(), "Password=" + server_->password()});
        qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file_));
        ReleaseConnectionAdmin();
    }

    QTemporaryDir dir_;
    QString file_;
};

TEST_F(QuillMariaDbTest, SchemasQualifyTheNamesAndTheProviderQuotes)
{
    TVEVizerivServices::RegisterDriver("MySQL", "MariaDB");
    TDriverObject driver("MySQL", "MariaDB");
    EXPECT_EQ(namesOf(driver.GetConnectionNodes()), QStringList({"Shop"}));
    TConnectionObject* shop = driver.GetConnectionObject("shop");
    ASSERT_NE(shop, nullptr);
    const QStringList tables = namesOf(shop->GetTableNodes());
    EXPECT_TRUE(tables.contains("shop.`My Table`"));
    EXPECT_TRUE(tables.contains("shop.Orders"));
    EXPECT_TRUE(tables.contains("back office.`order`"));
    EXPECT_TRUE(namesOf(shop->GetProcedureNodes()).contains("shop.ListOrders"));
    TTableObject* orders = shop->GetTableObject("Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(namesOf(orders->GetFieldNodes()), QStringList({"Id", "Customer"}));
    EXPECT_EQ(namesOf(orders->GetIndexNodes()), QStringList({"PRIMARY"}));

    // A wrong password: code 21, and the list keeps what was built so far
    // (nothing), until it is discarded.
    writeServerConnection(file_, "Shop", "MySQL", {"Password=wrong"});
    ReleaseConnectionAdmin();
    TDriverObject again("MySQL", "MariaDB");
    namesOf(again.GetConnectionNodes());
    TConnectionObject* bad = again.GetConnectionObject("Shop");
    ConnectionManager()->FindConnection("Shop")->Close();
    try {
        namesOf(bad->GetViewNodes());
        FAIL() << "listed";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_FALSE(e.Message().contains("wrong"));
    }
    EXPECT_EQ(namesOf(bad->GetViewNodes()), QStringList());
    TVEVizerivServices::UnregisterDriver("MySQL");
}

TEST(QuillRezaVezaTest, MethodsAndTheServersTablesThroughServerConnection)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("server.db");
    QFile(db).open(QIODevice::WriteOnly);
    {
        TSQLConnection c;
        c.SetDriverName("Sqlite");
        c.LoginPrompt = false;
        c.Params.Add("Database=" + db);
        c.ExecuteDirect("CREATE TABLE \"My Table\" (Id INTEGER)");
        c.ExecuteDirect("CREATE TABLE Orders (Id INTEGER)");
    }
    RezaVezaServerProcess server(db);
    const QString file = dir.filePath("connections.vvreg");
    const QStringList common = {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server.port()),
                                "DSAuthenticationUser=" + server.user(), "DSAuthenticationPassword=" + server.password()};
    writeServerConnection(file, "Methods", "RezaVeza", common);
    writeServerConnection(file, "Remote Db", "RezaVeza", QStringList(common) << "ServerConnection=TServerMethods.GetConnection");
    qputenv("KPX_VEVIZERIV_CONNECTIONS", QFile::encodeName(file));
    ReleaseConnectionAdmin();

    TVEVizerivServices::RegisterDriver("RezaVeza", "RezaVeza");
    TDriverObject driver("RezaVeza", "RezaVeza");
    EXPECT_EQ(namesOf(driver.GetConnectionNodes()), QStringList({"Methods", "Remote Db"}));
    const QStringList methods = namesOf(driver.GetConnectionObject("Methods")->GetServerMethodNodes());
    EXPECT_TRUE(methods.contains("TServerMethods.EchoString"));
    EXPECT_TRUE(methods.contains("TServerMethods.GetConnection"));
    EXPECT_EQ(namesOf(driver.GetConnectionObject("Remote Db")->GetTableNodes()), QStringList({"\"My Table\"", "Orders"}));
    TVEVizerivServices::UnregisterDriver("RezaVeza");
}

} // namespace
