// The DadoVAD page and the components it makes against a private MariaDB
// server ("MySQL" driver) whose definition holds no password: the login is
// asked on the main thread when the table list is fetched, the list equals
// what the mariadb client shows, the user name goes on to the new
// connection with its login prompt kept, and Finish's table and a query
// open for real.
#include "bindingaccesseditors/BindCompDVReg.h"
#include "bindingaccesseditors/BindDVDataSetFrameUnit.h"

#include "bindwise/BindSource.h"
#include "dadovad/Classes.h"
#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "dbservers/DbServers.h"
#include "hostdesign/PropertyEditors.h"
#include "kxtest/QtPrinters.h"
#include "loom/Classes.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vevizeriv/LoginDialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class BindDVMariaDbTest : public dbservers::ServerSuite<BindDVMariaDbTest, dbservers::MariaDbServer> {
public:
    // The space in one name calls for MariaDB's backticks. The view is there because the client's
    // list shows views beside tables, so the page must too. The two rows give the record count of
    // 2 and, in order of Id, "pen" first.
    static void Prepare(dbservers::MariaDbServer& server)
    {
        server.sql("CREATE DATABASE kxshop CHARACTER SET utf8mb4;\n"
                   "USE kxshop;\n"
                   "CREATE TABLE `Order Details` (Id INTEGER, Item VARCHAR(10));\n"
                   "CREATE TABLE Customers (Id INTEGER);\n"
                   "CREATE VIEW Pens AS SELECT Id FROM `Order Details` WHERE Item = 'pen';\n"
                   "INSERT INTO `Order Details` VALUES (1, 'pen'), (2, 'ink');\n");
    }

protected:
    void SetUp() override
    {
        // Starts the base class's part first, since the port and the user name for the definition
        // come from server_.
        ServerSuite::SetUp();
        if (serverDown()) return;
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        // The user name is given and the password left out, which makes the opening ask for a
        // login.
        DVManager().AddConnectionDef(QStringLiteral("Shop"), QStringLiteral("MySQL"),
                                     {{"Server", "127.0.0.1"},
                                      {"Port", QString::number(server_->port())},
                                      {"Database", "kxshop"},
                                      {"User_Name", server_->user()}},
                                     false);
        RegisterDadoVADClasses();
        bindwise::RegisterBindSourceClasses();
        designer = IPtr<TRootDesigner>(new TRootDesigner(&root));
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        kx::DialogScript::clear();
        // Kept before it is replaced. When the server is down this line is not reached, and
        // TearDown then leaves the procedure alone as well.
        saved = LoginDialogExProc;
        // Answers with the server's real account and counts the questions. It holds this fixture's
        // address, so TearDown must restore the old procedure.
        LoginDialogExProc = [this](const QString&, QString& User, QString& Password, bool) {
            ++logins;
            User = server_->user();
            Password = server_->password();
            return true;
        };
    }
    void TearDown() override
    {
        if (serverDown()) return;
        LoginDialogExProc = saved;
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = nullptr;
        root.DestroyComponents();
        bindwise::UnregisterBindSourceClasses();
        UnregisterDadoVADClasses();
        DVManager().GetConnectionDefs().Clear();
    }
    // Asks the server through its own client over the socket, independent of the driver under
    // test. Batch output has one row per line, with tabs between columns and no heading.
    QStringList mariadb(const QString& Sql)
    {
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("mariadb")),
                {"--no-defaults", "--socket=" + server_->socket(), "--user=root", "--batch", "--skip-column-names",
                 "-e", Sql});
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QStringList names;
        // SHOW FULL TABLES adds the kind after a tab, so only the first column is kept: "Pens",
        // tab, "VIEW" becomes "Pens".
        for (const QString& row : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            names << row.section('\t', 0, 0);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
    TComponent root;
    IPtr<TRootDesigner> designer;
    QStringList shown;
    TLoginDialogExProc saved;
    int logins = 0;
};

} // namespace

TEST_F(BindDVMariaDbTest, TheLoginIsAskedOnceAndTheAnswersReachTheForm)
{
    BindDVDataSetFrameUnit::TBindDVDataSetFrame page;
    page.Designer = IPtr<IDesigner>(designer.get());
    page.Initialize();
    page.ComboBoxConnectionName->setCurrentText(QStringLiteral("Shop (MySQL)"));
    page.Idle();
    // The fetch opens the design connection, and that brings up the login counted below.
    page.ComboBoxCommandText->showPopup();
    page.ComboBoxCommandText->hidePopup();
    page.Idle();
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(logins, 1) << "asked once, on the main thread, for the copy and the connection";
    QStringList listed;
    // The page lists names quoted for the server and the client shows them bare, so they are
    // decoded before the comparison.
    for (int i = 0; i < page.ComboBoxCommandText->count(); ++i)
        listed << page.DesignConnection()->DecodeObjectName(page.ComboBoxCommandText->itemText(i)).Object;
    listed.sort();
    EXPECT_EQ(listed, mariadb(QStringLiteral("SHOW FULL TABLES FROM kxshop")));
    EXPECT_EQ(page.UserName(), server_->user());
    EXPECT_TRUE(page.PasswordRequired());

    // Copied while the page's design connection is open, because a closed one gives no user name.
    BindCompDVReg::TBindDVScopeAnswers a;
    a.ConnectionDefName = page.ConnectionDefName();
    a.ConnectionDefDriverName = page.ConnectionDefDriverName();
    a.UserName = page.UserName();
    a.PasswordRequired = page.PasswordRequired();
    a.CommandText = QStringLiteral("`Order Details`");
    // The new connection on the form opens with its login dialog.
    kx::DialogAnswer login;
    // The connection placed on the form shows a login form of its own instead of calling the
    // replaced procedure. The script types the password into the field found by its object name.
    login.onForm = [this](QWidget* Form) {
        Form->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(server_->password());
    };
    login.press = {QStringLiteral("OKButton")};
    // Must be queued before CreateDVScope(), which opens the table and so brings up the login
    // form.
    kx::DialogScript::push(login);
    TBindSourceDB* table = BindCompDVReg::CreateDVScope(*designer, a);
    EXPECT_EQ(shown, QStringList());
    ASSERT_TRUE(table->DataSet()->Active());
    EXPECT_EQ(table->DataSet()->RecordCount(), 2);
    auto* connection = dynamic_cast<TDVConnection*>(designer->GetComponent(QStringLiteral("DVConnectionShop")));
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->LoginPrompt) << "the password is asked again, never stored on the form";
    // Compares the whole parameter list, so a password stored beside the user name would fail
    // here.
    EXPECT_EQ(connection->Params, (TDVParams{{QStringLiteral("User_Name"), server_->user()}}));
    EXPECT_EQ(kx::DialogScript::pending(), 0) << "the form's connection asked for its password";
    EXPECT_EQ(connection->DriverName, QStringLiteral("MySQL"));
    int links = 0;
    for (TComponent* c : root.ComponentList())
        if (const TPersistentClass cls = ClassOf(*c); cls && cls->ClassName == "TDVPhysMYSQLDriverLink") ++links;
    EXPECT_EQ(links, 1);

    // The second scope reuses the connection that the first one made and opened, so no further
    // login is scripted.
    a.ConnectionComponent = connection;
    a.CommandType = BindCompDVReg::TCommandType::Query;
    // Ordering by Id fixes which row is first: Id 1, "pen".
    a.CommandText = QStringLiteral("select Item from `Order Details` order by Id");
    TBindSourceDB* query = BindCompDVReg::CreateDVScope(*designer, a);
    ASSERT_TRUE(query->DataSet()->Active());
    EXPECT_EQ(query->DataSet()->FieldByName(QStringLiteral("Item"))->AsString(), QStringLiteral("pen"));
}

namespace {

// The same against a private PostgreSQL server ("PG" driver).
class BindDVPostgresTest : public dbservers::ServerSuite<BindDVPostgresTest, dbservers::PostgresServer> {
public:
    // Fills the server through a connection component and a definition that exists only for this
    // purpose. The password is part of it, so no login is needed.
    static void Prepare(dbservers::PostgresServer& server)
    {
        DVManager().AddConnectionDef(QStringLiteral("Setup"), QStringLiteral("PG"),
                                     {{"Server", "127.0.0.1"},
                                      {"Port", QString::number(server.port())},
                                      {"Database", "postgres"},
                                      {"User_Name", server.user()},
                                      {"Password", server.password()}},
                                     false);
        {
            // The block closes this connection before the definition it uses is deleted.
            TDVConnection c;
            c.SetConnectionDefName(QStringLiteral("Setup"));
            // PostgreSQL keeps case and space only in a quoted name; customers below is unquoted
            // and in lower case anyway, so both names are listed as written.
            c.ExecSQL(QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER, item VARCHAR(10))"));
            c.ExecSQL(QStringLiteral("CREATE TABLE customers (id INTEGER)"));
            c.ExecSQL(QStringLiteral("INSERT INTO \"Order Details\" VALUES (1, 'pen'), (2, 'ink')"));
        }
        DVManager().DeleteConnectionDef(QStringLiteral("Setup"));
    }

protected:
    void SetUp() override
    {
        ServerSuite::SetUp();
        // TearDown makes the same check, so nothing is undone that was not set up.
        if (serverDown()) return;
        ASSERT_TRUE(dir.isValid());
        DVManager().SetConnectionDefFileName(dir.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().SetDriverDefFileName(dir.filePath(QStringLiteral("drivers.dvdef")));
        DVManager().Load();
        // Holds the password, unlike the MariaDB definition, so this fixture neither replaces the
        // login procedure nor scripts a login form.
        DVManager().AddConnectionDef(QStringLiteral("Books"), QStringLiteral("PG"),
                                     {{"Server", "127.0.0.1"},
                                      {"Port", QString::number(server_->port())},
                                      {"Database", "postgres"},
                                      {"User_Name", server_->user()},
                                      {"Password", server_->password()}},
                                     false);
        RegisterDadoVADClasses();
        bindwise::RegisterBindSourceClasses();
        designer = IPtr<TRootDesigner>(new TRootDesigner(&root));
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        if (serverDown()) return;
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = nullptr;
        root.DestroyComponents();
        bindwise::UnregisterBindSourceClasses();
        UnregisterDadoVADClasses();
        DVManager().GetConnectionDefs().Clear();
    }
    QStringList psql(const QString& Command)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Passes the password in the environment, as psql would otherwise ask for it at a
        // terminal. The rest of the system environment is kept.
        env.insert(QStringLiteral("PGPASSWORD"), server_->password());
        p.setProcessEnvironment(env);
        // The -At options drop headings and alignment, so each line of the output is one bare
        // table name.
        p.start(QStandardPaths::findExecutable(QStringLiteral("psql")),
                {"-h", "127.0.0.1", "-p", QString::number(server_->port()), "-U", server_->user(), "-d", "postgres",
                 "-At", "-c", Command});
        p.closeWriteChannel();
        p.waitForFinished(60000);
        QStringList rows = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        rows.sort();
        return rows;
    }

    QTemporaryDir dir;
    TComponent root;
    IPtr<TRootDesigner> designer;
    QStringList shown;
};

} // namespace

TEST_F(BindDVPostgresTest, ThePageListsWhatPsqlShowsAndFinishOpensTableAndQuery)
{
    BindDVDataSetFrameUnit::TBindDVDataSetFrame page;
    page.Designer = IPtr<IDesigner>(designer.get());
    page.Initialize();
    page.ComboBoxConnectionName->setCurrentText(QStringLiteral("Books (PG)"));
    page.Idle();
    // Fetching the tables opens the design connection with the credentials of the definition.
    page.ComboBoxCommandText->showPopup();
    page.ComboBoxCommandText->hidePopup();
    page.Idle();
    EXPECT_EQ(shown, QStringList());
    QStringList listed;
    for (int i = 0; i < page.ComboBoxCommandText->count(); ++i)
        listed << page.DesignConnection()->DecodeObjectName(page.ComboBoxCommandText->itemText(i)).Object;
    listed.sort();
    // The client's list is limited to the public schema, so the comparison also fails if the page
    // offers system tables.
    EXPECT_EQ(listed, psql(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'")));
    // Looks at the text before decoding: what the person picks becomes the command text, and there
    // the quotes are required.
    EXPECT_TRUE(page.ComboBoxCommandText->findText(QStringLiteral("\"Order Details\"")) >= 0)
        << "listed with its quotes";

    // The user name is not copied, because the definition already supplies it together with the
    // password.
    BindCompDVReg::TBindDVScopeAnswers a;
    a.ConnectionDefName = page.ConnectionDefName();
    a.ConnectionDefDriverName = page.ConnectionDefDriverName();
    a.PasswordRequired = page.PasswordRequired();
    a.CommandText = QStringLiteral("\"Order Details\"");
    TBindSourceDB* table = BindCompDVReg::CreateDVScope(*designer, a);
    EXPECT_EQ(shown, QStringList());
    ASSERT_TRUE(table->DataSet()->Active());
    EXPECT_EQ(table->DataSet()->RecordCount(), 2);
    EXPECT_EQ(table->Name(), QStringLiteral("BindSourceOrder_Details"));
    int links = 0;
    // One link of the PG driver is expected beside the new connection; the class pointer is tested
    // before its name is read.
    for (TComponent* c : root.ComponentList())
        if (const TPersistentClass cls = ClassOf(*c); cls && cls->ClassName == "TDVPhysPGDriverLink") ++links;
    EXPECT_EQ(links, 1);

    // Found by the name built from the prefix and the definition, Books. The next line stops the
    // test if it is absent, as a null component would ask for a new connection instead.
    a.ConnectionComponent = dynamic_cast<TDVConnection*>(designer->GetComponent(QStringLiteral("DVConnectionBooks")));
    ASSERT_TRUE(a.ConnectionComponent);
    a.CommandType = BindCompDVReg::TCommandType::Query;
    // The descending order puts Id 2 first, so "ink" shows that the query's own order was used and
    // not the order of insertion.
    a.CommandText = QStringLiteral("select item from \"Order Details\" order by id desc");
    TBindSourceDB* query = BindCompDVReg::CreateDVScope(*designer, a);
    ASSERT_TRUE(query->DataSet()->Active());
    EXPECT_EQ(query->DataSet()->FieldByName(QStringLiteral("item"))->AsString(), QStringLiteral("ink"));
}
