// Opening a DadoVAD connection behind the wait dialog: a private MariaDB
// server whose definition holds no password asks for the login once, on
// the main thread, before the worker starts; the copy opens on the worker
// with the answers and the caller's procedure sees it there; then the
// connection itself opens without asking again.  A cancelled login, an
// SQLite file that takes no login, a refused port, a server that never
// answers (cancel) and a failing procedure.
#include "bindingaccesseditors/BindDVOpenThread.h"

#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "data/Params.h"
#include "dbservers/DbServers.h"
#include "kxtest/Ports.h"
#include "loom/Dialogs.h"
#include "vevizeriv/LoginDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace BindDVOpenThread;

// Waits for workers that a cancelled dialog left running, then sends the pending delete events,
// which no event loop would deliver here. It also returns when two minutes are over, so callers
// check PendingThreads() themselves.
void drainGivenUpThreads()
{
    QDeadlineTimer deadline(120000);
    while (TThreadedMessageDialog::PendingThreads() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Definitions in a file of the test's own; the login procedure restored.
class DVOpenFixture {
protected:
    // Saves the login procedure before a test replaces it and points the manager at a file in the
    // temporary folder before loading. A failed assertion leaves only this function, not the SetUp
    // that called it.
    void setUpDefinitions()
    {
        ASSERT_TRUE(dir_.isValid());
        kx::DialogScript::clear();
        savedLogin_ = LoginDialogExProc;
        DVManager().SetConnectionDefFileName(dir_.filePath(QStringLiteral("definitions.dvdef")));
        DVManager().Load();
    }
    // The login procedure, the dialog script and the definitions belong to the whole process;
    // whatever stayed would change the next test.
    void tearDownDefinitions()
    {
        LoginDialogExProc = savedLogin_;
        kx::DialogScript::clear();
        DVManager().GetConnectionDefs().Clear();
    }
    QTemporaryDir dir_;
    TLoginDialogExProc savedLogin_;
};

// Takes the definitions part from a second base class, so the tests with and without a server
// share the same set-up.
class BindDVOpenThreadTest : public ::testing::Test, protected DVOpenFixture {
protected:
    void SetUp() override { setUpDefinitions(); }
    void TearDown() override { tearDownDefinitions(); }
};

class BindDVOpenThreadServerTest : public dbservers::ServerSuite<BindDVOpenThreadServerTest, dbservers::MariaDbServer>,
                                   protected DVOpenFixture {
protected:
    void SetUp() override
    {
        // Must come first: serverDown() and server_ are used right after it.
        ServerSuite::SetUp();
        if (serverDown()) return;
        setUpDefinitions();
        // No password in the definition: the engine takes a login.
        DVManager().AddConnectionDef(
            QStringLiteral("Zoë's server"), QStringLiteral("MySQL"),
            {{"Server", "127.0.0.1"}, {"Port", QString::number(server_->port())}, {"User_Name", "stored"}}, false);
        // Only names the definition; each test does the opening. The apostrophe and the accented
        // letter in the name must come through unchanged, in the login request as well as in the
        // error text.
        connection.SetConnectionDefName(QStringLiteral("Zoë's server"));
    }
    void TearDown() override
    {
        // The connection is a member that outlives the test body, so it is closed here, before its
        // definition is cleared.
        connection.Close();
        if (!serverDown()) tearDownDefinitions();
    }
    TDVConnection connection;
};

} // namespace

TEST_F(BindDVOpenThreadServerTest, TheLoginIsAskedOnceOnTheMainThreadAndItsAnswersOpenTheCopyAndTheConnection)
{
    bool ownHandlerCalled = false;
    // A handler that must not run: the answers already given are to be used instead. Its presence
    // is checked again after the opening.
    connection.OnLogin = [&](TDVConnection*, QString&, QString&) { ownHandlerCalled = true; };
    int asked = 0;
    QThread* askedOn = nullptr;
    QString askedDatabase, askedUser;
    LoginDialogExProc = [&](const QString& database, QString& user, QString& password, bool readOnly) {
        ++asked;
        askedOn = QThread::currentThread();
        askedDatabase = database;
        // Read before the parameter is overwritten below. On entry it holds the name that is
        // offered, "stored", and on return the answer.
        askedUser = user;
        EXPECT_FALSE(readOnly);
        user = server_->user();
        password = server_->password();
        return true;
    };
    QThread* openedOn = nullptr;
    bool copyWasOpen = false;
    // Queued because the wait dialog is modal. This answer lets the worker finish, where other
    // tests press Cancel.
    kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
    QString error, user, password;
    const bool ok = TThreadedOpenDVConnectionDialog::OpenConnection(
        QStringLiteral("Connecting"), &connection,
        [&](TDVConnection* copy) {
            // Runs on the worker thread, so it only notes what it sees. The checks come after
            // OpenConnection() has returned.
            openedOn = QThread::currentThread();
            copyWasOpen = copy->Connected();
        },
        error, user, password, TThreadedMessageDialog::INFINITE);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Two connections are opened, the copy and the original, but the person is asked once.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(askedDatabase, QStringLiteral("Zoë's server"));
    EXPECT_EQ(askedUser, QStringLiteral("stored")) << "the definition's user name is offered";
    EXPECT_TRUE(copyWasOpen);
    EXPECT_NE(openedOn, QCoreApplication::instance()->thread()) << "the procedure runs where the copy was opened";
    // The caller receives the answers that were typed, not the name kept in the definition.
    EXPECT_EQ(user, server_->user());
    EXPECT_EQ(password, server_->password());
    EXPECT_TRUE(connection.Connected()) << "opened with the relayed answers, not asking again";
    EXPECT_FALSE(ownHandlerCalled);
    EXPECT_TRUE(connection.OnLogin) << "the connection's own handler is back";
    // The handler refers to a local variable of this test, while the connection lives on into
    // TearDown. It is removed before that variable goes.
    connection.OnLogin = nullptr;
}

TEST_F(BindDVOpenThreadServerTest, ACancelledLoginRaisesAndShowsNoWaitDialog)
{
    LoginDialogExProc = [](const QString&, QString&, QString&, bool) { return false; };
    QString error, user, password;
    try {
        // A cancelled login comes out as an exception, not as a false result with an error text,
        // so callers need to handle both.
        TThreadedOpenDVConnectionDialog::OpenConnection(
            QStringLiteral("Connecting"), &connection, [](TDVConnection*) {}, error, user, password, 1000);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot connect to database 'Zoë's server'"));
    }
    // The login comes before the worker is started, so a cancel there leaves no dialog record at
    // all, and none was scripted.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty()) << "no wait dialog";
    EXPECT_FALSE(connection.Connected());
}

TEST_F(BindDVOpenThreadServerTest, WithoutALoginProcedureNoDialogIsShownAndTheCredentialsAreEmpty)
{
    // With no procedure to ask, the opening goes on with empty credentials instead of raising.
    LoginDialogExProc = nullptr;
    kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
    QString error, user, password;
    const bool ok = TThreadedOpenDVConnectionDialog::OpenConnection(
        QStringLiteral("Connecting"), &connection, [](TDVConnection*) {}, error, user, password,
        TThreadedMessageDialog::INFINITE);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1) << "the wait dialog only";
    EXPECT_EQ(asked[0].caption, sThreadedDialogCaption);
    // Whether the server accepts an empty login is left open. The test only requires that the
    // result and the state of the connection agree.
    EXPECT_EQ(connection.Connected(), ok) << error.toStdString();
}

TEST_F(BindDVOpenThreadTest, AFileThatTakesNoLoginOpensAndAFailingProcedureIsReported)
{
    const QString file = dir_.filePath(QStringLiteral("orders.sqlite"));
    // An empty file is a valid SQLite database without tables, so creating it is all the
    // preparation needed.
    QFile(file).open(QIODevice::WriteOnly);
    DVManager().AddConnectionDef(QStringLiteral("Lite"), QStringLiteral("SQLite"), {{"Database", file}}, false);
    TDVConnection connection;
    connection.SetConnectionDefName(QStringLiteral("Lite"));
    int asked = 0;
    // Would accept a login if it were asked for, but counts the call, so the final check can tell
    // that it was not used.
    LoginDialogExProc = [&](const QString&, QString&, QString&, bool) { return ++asked, true; };
    // Both rounds use the same file and connection. That is why the table is created only if it
    // does not exist, and the connection is closed at the end of each round.
    for (const bool fail : {false, true}) {
        kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
        QString error, user, password;
        const bool ok = TThreadedOpenDVConnectionDialog::OpenConnection(
            QStringLiteral("Connecting"), &connection,
            [&](TDVConnection* copy) {
                copy->ExecSQL(QStringLiteral("create table if not exists T (A integer)"));
                // Thrown on the worker after the copy has opened. The message must cross to the
                // caller's error text, while the result stays true and the connection itself still
                // opens.
                if (fail) throw Exception(QStringLiteral("the procedure failed"));
            },
            error, user, password, TThreadedMessageDialog::INFINITE);
        EXPECT_TRUE(ok) << "the procedure's failure leaves the answer";
        EXPECT_EQ(error, fail ? QStringLiteral("the procedure failed") : QString());
        EXPECT_TRUE(connection.Connected());
        connection.Close();
    }
    EXPECT_EQ(asked, 0) << "SQLite takes no login";
}

TEST_F(BindDVOpenThreadTest, ARefusedPortAndASilentServerGiveFalseWithTheConnectionClosed)
{
    kxtest::RefusingPort refusing;
    QTcpServer silent; // takes connections, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The first port ends the attempt by itself with an error, the second holds it until someone
    // cancels. Both must leave false, an error text and a closed connection.
    for (const int port : {refusing.port(), int(silent.serverPort())}) {
        // The port makes the name different in each round, so every round has a definition of its
        // own.
        const QString name = QStringLiteral("Down%1").arg(port);
        // The password holds a format mark and a quote, characters that could upset a message
        // being put together, and is searched for in the error text below.
        DVManager().AddConnectionDef(
            name, QStringLiteral("MySQL"),
            {{"Server", "127.0.0.1"}, {"Port", QString::number(port)}, {"User_Name", "u"}, {"Password", "p%s'x"}},
            false);
        TDVConnection connection;
        connection.SetConnectionDefName(name);
        const bool silentOne = port != refusing.port();
        // Without a time limit the silent server would keep the dialog up for good, so this round
        // scripts the Cancel button.
        if (silentOne) {
            kx::DialogAnswer cancel;
            cancel.press = {QStringLiteral("Cancel")};
            cancel.result = mrCancel;
            kx::DialogScript::push(cancel);
        } else {
            kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
        }
        QString error, user, password;
        EXPECT_FALSE(TThreadedOpenDVConnectionDialog::OpenConnection(
            QStringLiteral("Connecting"), &connection, [](TDVConnection*) {}, error, user, password,
            TThreadedMessageDialog::INFINITE));
        EXPECT_FALSE(error.isEmpty());
        if (silentOne) {
            EXPECT_EQ(error, sThreadedDialogCancelled);
        }
        EXPECT_FALSE(error.contains(QStringLiteral("p%s'x"))) << "the password never shows";
        EXPECT_FALSE(connection.Connected());
    }
    silent.close();
    // The cancelled round leaves its worker behind, which has to finish before the test ends.
    drainGivenUpThreads();
    EXPECT_EQ(TThreadedMessageDialog::PendingThreads(), 0);
}
