// The RezaVeza driver against the test server: server methods, parameters
// of every direction, data-set and JSON results, the authentication check
// and the server's database through "ServerConnection".
#include "VvFixtures.h"

#include "rezavezaserver/RezaVezaServerProcess.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using vvtest::connection;

// One server process and one SQLite file serve the whole suite, so a test has to leave both as it
// found them. What differs between tests is the connection that open() builds.
class RezaVezaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new QTemporaryDir();
        vvtest::makeSqliteFixture(folder_->filePath("server.db"));
        server_ = new RezaVezaServerProcess(folder_->filePath("server.db"));
    }
    static void TearDownTestSuite()
    {
        // The server goes first because its database lies in the folder, which QTemporaryDir
        // removes when it is deleted.
        delete server_;
        delete folder_;
    }
    // Builds a connection from the port and user the server reports. The password is a parameter
    // so that a wrong one can be tried with otherwise equal settings. An empty serverConnection
    // leaves that setting out, which keeps the connection on the server methods instead of the
    // server's database.
    static std::unique_ptr<TSQLConnection> open(const QString& password, const QString& serverConnection = {})
    {
        QStringList params = {"HostName=127.0.0.1", QStringLiteral("Port=%1").arg(server_->port()),
                              "DSAuthenticationUser=" + server_->user(), "DSAuthenticationPassword=" + password};
        if (!serverConnection.isEmpty()) params << "ServerConnection=" + serverConnection;
        return connection("RezaVeza", params);
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline RezaVezaServerProcess* server_ = nullptr;
};

TEST_F(RezaVezaTest, ListsServerMethodsAndTheirParameterRows)
{
    auto c = open(server_->password());
    EXPECT_EQ(c->GetServerMethodNames(),
              QStringList({"TServerMethods.Directions", "TServerMethods.EchoString", "TServerMethods.GetConnection",
                           "TServerMethods.GetJson", "TServerMethods.GetNamedConnection", "TServerMethods.GetOrders"}));
    EXPECT_EQ(c->MetaData().Dialect, TVEVizerivDialect::RezaVeza);
    // Without "ServerConnection" there are no tables to list, and the answer is an empty list
    // rather than an error.
    c->TableScope = tsTable;
    EXPECT_EQ(c->GetTableNames(), QStringList());

    // DSAdmin.GetServerMethodParameters is called like the application's own methods but gives
    // rows, one for a parameter, with the method's name repeated in MethodAlias. The loop picks
    // out the rows of two methods.
    TSqlServerMethod rows;
    rows.SQLConnection = c.get();
    rows.SetServerMethodName("DSAdmin.GetServerMethodParameters");
    rows.Open();
    EXPECT_EQ(rows.FieldNames(),
              QStringList({"MethodAlias", "Name", "ParameterDirection", "DBXType", "ParameterTypeName"}));
    // Directions by number: 1 in, 2 out, 3 in/out, 4 the result.
    QStringList directions;
    QString connectionType;
    for (; !rows.Eof(); rows.Next()) {
        if (rows.FieldByName("MethodAlias")->AsString() == "TServerMethods.Directions")
            directions << rows.FieldByName("Name")->AsString() + u':'
                              + QString::number(rows.FieldByName("ParameterDirection")->AsInteger());
        if (rows.FieldByName("MethodAlias")->AsString() == "TServerMethods.GetConnection")
            connectionType = rows.FieldByName("ParameterTypeName")->AsString();
    }
    EXPECT_EQ(directions, QStringList({"A:1", "B:3", "Text:2", "Result:4"}));
    EXPECT_EQ(connectionType, "TVEVizerivConnection");
}

TEST_F(RezaVezaTest, ParametersOfEachDirectionAndEachKindOfResult)
{
    auto c = open(server_->password());
    TSqlServerMethod m;
    m.SQLConnection = c.get();
    m.SetServerMethodName("TServerMethods.Directions");
    // Just the two parameters that carry a value in are made by hand. Text and Result are looked
    // up after the call without having been created here, so ExecuteMethod adds what the server
    // returns. B goes in as 1 and must come back as 7 in the same parameter.
    m.Params.CreateParam(ftInteger, "A", ptInput)->SetAsInteger(6);
    m.Params.CreateParam(ftInteger, "B", ptInputOutput)->SetAsInteger(1);
    m.ExecuteMethod();
    EXPECT_EQ(m.Params.ParamByName("B")->AsInteger(), 7);
    EXPECT_EQ(m.Params.ParamByName("Text")->AsString(), "A=6");
    EXPECT_EQ(m.Params.ParamByName("Result")->AsLargeInt(), 42);
    EXPECT_EQ(m.Params.ParamByName("Result")->ParamType, ptResult);

    TSqlServerMethod echo;
    echo.SQLConnection = c.get();
    echo.SetServerMethodName("TServerMethods.EchoString");
    // Umlauts, a space and double quotes must survive the way to the server and back unchanged.
    echo.Params.CreateParam(ftString, "Value", ptInput)->SetAsString(QStringLiteral("Grüße \"quoted\""));
    echo.ExecuteMethod();
    EXPECT_EQ(echo.Params.ParamByName("Result")->AsString(), QStringLiteral("Grüße \"quoted\""));

    TSqlServerMethod orders;
    orders.SQLConnection = c.get();
    orders.SetServerMethodName("TServerMethods.GetOrders");
    orders.Params.CreateParam(ftInteger, "MinTotal", ptInput)->SetAsInteger(100);
    // Open runs the method for its rows, which are then read like those of a query. A minimum of
    // 100 leaves two customers; the minimum of 10 further down lets a third row in.
    orders.Open();
    QStringList names;
    for (; !orders.Eof(); orders.Next()) names << orders.FieldByName("Customer")->AsString();
    EXPECT_EQ(names, QStringList({"Ann", QStringLiteral("Zoë")}));
    // Run without asking for rows, the data set is the result's value.
    orders.Close();
    orders.Params.ParamByName("MinTotal")->SetAsInteger(10);
    orders.ExecuteMethod();
    TParam* set = orders.Params.ParamByName("Result");
    EXPECT_EQ(set->DataType, ftDataSet);
    ASSERT_NE(set->AsDataSet(), nullptr);
    EXPECT_EQ(set->AsDataSet()->RecordCount(), 3);
    EXPECT_EQ(set->AsDataSet()->FieldNames(), QStringList({"Id", "Customer", "Total"}));

    TSqlServerMethod json;
    json.SQLConnection = c.get();
    json.SetServerMethodName("TServerMethods.GetJson");
    json.Params.CreateParam(ftString, "Key", ptInput)->SetAsString("k");
    json.ExecuteMethod();
    EXPECT_EQ(json.Params.ParamByName("Result")->AsString(), R"({"key":"k","values":[1,2,3]})");

    TSqlServerMethod missing;
    missing.SQLConnection = c.get();
    missing.SetServerMethodName("TServerMethods.NoSuchMethod");
    // An unknown method is reported when it runs; setting its name does not throw.
    EXPECT_THROW(missing.ExecuteMethod(), TVEVizerivError);
    EXPECT_THROW(c->ExecuteDirect("SELECT 1"), TVEVizerivError);
}

TEST_F(RezaVezaTest, TheServerChecksUserAndPassword)
{
    auto c = open("wrong password");
    try {
        // open() merely builds the connection, so the login and its failure happen here, inside
        // the try.
        c->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
        EXPECT_TRUE(e.Message().contains("Authentication failed")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains("wrong password"));
    }
}

// With "ServerConnection" the lists and statements are the server
// database's: the same as the SQLite file gives directly.
TEST_F(RezaVezaTest, ServerConnectionReachesTheServersDatabase)
{
    // Also as the connection dialog lists a method without parameters.
    auto listed = open(server_->password(), "TServerMethods.GetConnection()");
    listed->TableScope = tsTable;
    EXPECT_TRUE(listed->GetTableNames().contains("Orders"));
    auto c = open(server_->password(), "TServerMethods.GetConnection");
    // This connection reads the same file the server was started with, so its lists serve as the
    // expected values.
    auto direct = connection("Sqlite", {"Database=" + folder_->filePath("server.db")});
    for (TTableScopes scope : {TTableScopes(tsTable), TTableScopes(tsView)}) {
        c->TableScope = direct->TableScope = scope;
        EXPECT_EQ(c->GetTableNames(), direct->GetTableNames());
    }
    EXPECT_EQ(c->GetFieldNames("My Table"), QStringList({"Id", "Select"}));
    EXPECT_EQ(c->GetIndexNames("Orders"), QStringList({"IX_Orders_Customer"}));
    std::unique_ptr<TDataSet> rows;
    // Execute hands the rows over through the last pointer, and the test owns them from then on.
    c->Execute("SELECT Customer FROM Orders ORDER BY Id", nullptr, &rows);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->Fields(0)->AsString(), "Ann");

    // A "ServerConnection" that names no existing method is found out on Open, with the same code
    // 21 as a refused login.
    auto bad = open(server_->password(), "TServerMethods.NoSuchConnection");
    try {
        bad->Open();
        FAIL() << "opened";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.ErrorCode(), 21);
    }
}

} // namespace
