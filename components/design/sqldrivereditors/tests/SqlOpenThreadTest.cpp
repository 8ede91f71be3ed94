// Opening an SQL connection behind the wait dialog: the login is asked
// once, on the main thread, before the worker starts; the copy opens on the
// worker with the answers and the caller's procedure sees it there; then
// the connection itself opens without asking again.  A cancelled login,
// a failing open, a refused port, a server that never answers (cancel and
// time-out) and a failing procedure.
#include "sqldrivereditors/SqlOpenThread.h"

#include "data/Params.h"
#include "kxtest/Ports.h"
#include "loom/Dialogs.h"
#include "vevizeriv/LoginDialog.h"
#include "vevizeriv/SqlExpr.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace SqlOpenThread;

// A loopback listener that takes connections (the kernel completes them)
// and never answers a byte.
class SilentListener {
public:
    // Leaves port_ at 0 if any step fails, and the test checks for that before using it. A
    // descriptor opened before the failure is still closed by the destructor.
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the kernel picks a free one. This keeps test
        // runs from colliding on a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The calls run left to right and stop at the first failure. getsockname has to come after
        // bind, because only then does the address carry the port that was picked.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener() { close(); }
    // May be called more than once: the descriptor is reset to -1, so the destructor does nothing
    // after an explicit close. The global ::close is spelled out because this member hides it.
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Keeps the main thread's events running until the abandoned workers are gone. It gives up
// silently after two minutes, so the caller has to check PendingThreads itself.
void drainGivenUpThreads()
{
    QDeadlineTimer deadline(120000);
    while (TThreadedMessageDialog::PendingThreads() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Qt leaves objects passed to deleteLater alone when processEvents is called without a running
    // event loop, so their deletion is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The login dialog is a global function that tests replace, so it is saved before each test and
// put back afterwards. The database is built once per test through a separate connection.
class SqlOpenThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        kx::DialogScript::clear();
        savedLogin_ = LoginDialogExProc;
        // The space, the apostrophe and the non-ASCII letter make the path a check on quoting and
        // encoding along the whole way to the driver.
        database_ = dir_.filePath(QStringLiteral("Zoë's orders.db"));
        TSQLConnection maker;
        maker.SetDriverName(QStringLiteral("Sqlite"));
        maker.LoginPrompt = false;
        QFile(database_).open(QIODevice::WriteOnly);
        maker.Params.SetValue(QStringLiteral("Database"), database_);
        maker.ExecuteDirect(QStringLiteral("create table ORDERS (ID integer primary key, TOTAL numeric)"));
        // The maker lets go of the file before the connections under test open it.
        maker.Close();
    }
    void TearDown() override
    {
        LoginDialogExProc = savedLogin_;
        kx::DialogScript::clear();
    }

    // An SQLite connection named like a stored one, parameters given here.
    std::unique_ptr<TSQLConnection> sqliteConnection(bool loginPrompt)
    {
        auto c = std::make_unique<TSQLConnection>();
        c->SetDriverName(QStringLiteral("Sqlite"));
        c->Params.SetValue(QStringLiteral("Database"), database_);
        c->Params.SetValue(QStringLiteral("User_Name"), QStringLiteral("stored"));
        c->LoginPrompt = loginPrompt;
        return c;
    }

    QTemporaryDir dir_;
    QString database_;
    TLoginDialogExProc savedLogin_;
};

TEST_F(SqlOpenThreadTest, TheLoginIsAskedOnceOnTheMainThreadAndItsAnswersOpenTheCopyAndTheConnection)
{
    auto connection = sqliteConnection(true);
    bool ownHandlerCalled = false;
    // This handler must not run while the connection is being opened. The flag tells whether it
    // did, and later whether it was put back.
    connection->OnLogin = [&](TSQLConnection*, TStringList&) { ownHandlerCalled = true; };
    int asked = 0;
    QThread* askedOn = nullptr;
    QString askedUser;
    // Stands in for the login dialog. It notes the thread and the offered user, then answers with
    // different values, so the results can be traced back to this answer and not to the stored
    // parameters.
    LoginDialogExProc = [&](const QString&, QString& user, QString& password, bool readOnly) {
        ++asked;
        askedOn = QThread::currentThread();
        askedUser = user;
        EXPECT_FALSE(readOnly);
        EXPECT_TRUE(password.isEmpty());
        user = QStringLiteral("zoë");
        password = QStringLiteral("p%s'x");
        return true;
    };
    kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
    QStringList tables;
    QString copyUser, copyPassword;
    // Starts at the value the test does not want, so the check also fails if the procedure is
    // never called.
    bool copyWasTheConnection = true;
    QThread* openedOn = nullptr;
    QString error, user, password;
    const bool ok = TThreadedOpenSQLConnectionDialog::OpenConnection(
        QStringLiteral("Opening..."), connection.get(),
        [&](TSQLConnection* copy) {
            // These lines run on the worker thread and write to the test's locals. The test reads
            // them only after OpenConnection has returned.
            copyWasTheConnection = copy == connection.get();
            openedOn = QThread::currentThread();
            tables = copy->GetTableNames();
            copyUser = copy->Params.Values(QStringLiteral("User_Name"));
            copyPassword = copy->Params.Values(QStringLiteral("PASSWORD"));
        },
        error, user, password, 5000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(asked, 1) << "never asked again for the connection itself";
    EXPECT_EQ(askedOn, QThread::currentThread());
    EXPECT_EQ(askedUser, QStringLiteral("stored"));
    EXPECT_FALSE(copyWasTheConnection);
    EXPECT_NE(openedOn, QThread::currentThread());
    EXPECT_EQ(tables, QStringList{QStringLiteral("ORDERS")});
    EXPECT_EQ(copyUser, QStringLiteral("zoë"));
    EXPECT_EQ(copyPassword, QStringLiteral("p%s'x"));
    EXPECT_EQ(user, QStringLiteral("zoë"));
    EXPECT_EQ(password, QStringLiteral("p%s'x"));
    EXPECT_TRUE(connection->Connected());
    // The user from the login replaces the stored one in the connection's own parameters, not just
    // in the copy's.
    EXPECT_EQ(connection->Params.Values(QStringLiteral("User_Name")), QStringLiteral("zoë"));
    EXPECT_FALSE(ownHandlerCalled);
    // Has to be fatal, since the handler is called next and an empty one could not be.
    ASSERT_TRUE(connection->OnLogin) << "the connection's own login handler is restored";
    TStringList p;
    // Calling the handler by hand proves that it is the original one and not merely some handler
    // that is set.
    connection->OnLogin(connection.get(), p);
    EXPECT_TRUE(ownHandlerCalled);
}

TEST_F(SqlOpenThreadTest, WithoutAPromptOrWithoutADialogNothingIsAskedAndTheCredentialsStayEmpty)
{
    // Two ways to have no login: the prompt is switched off, or it is on but no dialog function is
    // installed.
    for (const bool prompt : {false, true}) {
        auto connection = sqliteConnection(prompt);
        LoginDialogExProc = nullptr;
        kx::DialogScript::clear();
        kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
        bool opened = false;
        // The two credentials start with junk so that the empty strings checked below must have
        // been written by OpenConnection.
        QString error, user = QStringLiteral("x"), password = QStringLiteral("y");
        EXPECT_TRUE(TThreadedOpenSQLConnectionDialog::OpenConnection(
            QStringLiteral("Opening..."), connection.get(), [&](TSQLConnection* copy) { opened = copy->Connected(); },
            error, user, password, 0))
            << prompt;
        EXPECT_TRUE(opened) << prompt;
        EXPECT_EQ(user, QString()) << prompt;
        EXPECT_EQ(password, QString()) << prompt;
        EXPECT_TRUE(connection->Connected()) << prompt;
        EXPECT_EQ(kx::DialogScript::asked().size(), 1) << "only the wait dialog";
    }
}

TEST_F(SqlOpenThreadTest, ACancelledLoginRaisesTheLoginErrorAndShowsNoWaitDialog)
{
    auto connection = sqliteConnection(true);
    connection->SetConnectionName(QStringLiteral("Orders DB"));
    connection->ParamsLoaded = true;
    connection->Params.SetValue(QStringLiteral("Database"), database_);
    // The dialog is given the connection's name, Orders DB, and not the path in the Database
    // parameter. Returning false means the user cancelled.
    LoginDialogExProc = [](const QString& db, QString&, QString&, bool) {
        EXPECT_EQ(db, QStringLiteral("Orders DB"));
        return false;
    };
    QString error, user, password;
    try {
        TThreadedOpenSQLConnectionDialog::OpenConnection(
            QStringLiteral("Opening..."), connection.get(), [](TSQLConnection*) {}, error, user, password, 0);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot connect to database 'Orders DB'"));
    }
    // No wait answer was pushed, and none is needed: the login comes first, and its cancellation
    // ends the call before a worker or a dialog exists.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_FALSE(connection->Connected());
}

TEST_F(SqlOpenThreadTest, AFailingOpenOrProcedureIsReportedThroughTheErrorText)
{
    kxtest::RefusingPort refusing;
    struct Case {
        const char* name;
        QString driver;
        QStringList params;
        // The flag and the expected result go together only in the third case. A raising procedure
        // does not undo the open: the call returns true, the connection is open, and the error
        // text is the sole sign of trouble.
        bool procRaises;
        bool wantAnswer;
    };
    const Case cases[] = {
        {"missing file",
         QStringLiteral("Sqlite"),
         {QStringLiteral("Database=") + QStringLiteral("/nonexistent/x.db")},
         false,
         false},
        {"refused port",
         QStringLiteral("MySQL"),
         {QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=%1").arg(refusing.port()),
          QStringLiteral("Database=orders")},
         false,
         false},
        {"procedure raises", QStringLiteral("Sqlite"), {QStringLiteral("Database=") + database_}, true, true},
    };
    for (const Case& c : cases) {
        TSQLConnection connection;
        connection.SetDriverName(c.driver);
        connection.LoginPrompt = false;
        for (const QString& p : c.params) connection.Params.Add(p);
        kx::DialogScript::push(TThreadedMessageDialog::WaitAnswer());
        QString error, user, password;
        const bool ok = TThreadedOpenSQLConnectionDialog::OpenConnection(
            QStringLiteral("Opening..."), &connection,
            [&](TSQLConnection*) {
                // Thrown on the worker thread. It does not reach the caller as an exception; its
                // message arrives in the error text.
                if (c.procRaises) throw Exception(QStringLiteral("no metadata"));
            },
            error, user, password, 0);
        EXPECT_EQ(ok, c.wantAnswer) << c.name;
        EXPECT_EQ(connection.Connected(), c.wantAnswer) << c.name;
        if (c.procRaises) {
            EXPECT_EQ(error, QStringLiteral("no metadata"));
        } else {
            // The wording of a failed open depends on the driver, so only its presence is checked,
            // while the procedure's own message is compared exactly.
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
}

TEST_F(SqlOpenThreadTest, AServerThatNeverAnswersIsGivenUpByCancelOrTimeOutAndTheConnectionStaysClosed)
{
    // The first round gives up by pressing Cancel, the second by letting 200 ms run out. Both
    // start with a fresh listener and connection.
    for (const bool cancel : {true, false}) {
        SilentListener listener;
        ASSERT_NE(listener.port(), 0);
        TSQLConnection connection;
        connection.SetDriverName(QStringLiteral("MySQL"));
        connection.LoginPrompt = false;
        connection.Params.Add(QStringLiteral("HostName=127.0.0.1"));
        connection.Params.Add(QStringLiteral("Port=%1").arg(listener.port()));
        connection.Params.Add(QStringLiteral("Database=orders"));
        kx::DialogAnswer answer = TThreadedMessageDialog::WaitAnswer();
        if (cancel) {
            // The standard wait answer carries a form callback. It is emptied here so that the
            // only thing the script does is press Cancel.
            answer.onForm = {};
            answer.press = {QStringLiteral("Cancel")};
        }
        kx::DialogScript::push(answer);
        bool procRan = false;
        QString error, user, password;
        EXPECT_FALSE(TThreadedOpenSQLConnectionDialog::OpenConnection(
            QStringLiteral("Opening..."), &connection, [&](TSQLConnection*) { procRan = true; }, error, user, password,
            cancel ? 0 : 200))
            << cancel;
        // The error text tells the two ways apart, and the time-out message quotes the limit that
        // was passed in.
        EXPECT_EQ(error,
                  cancel ? sThreadedDialogCancelled : QStringLiteral("The operation did not finish within 200 ms"));
        EXPECT_FALSE(connection.Connected());
        // The worker may still be waiting for the server to speak. Closing the listener drops the
        // connections it never accepted and so ends that wait; without it, the drain below could
        // run up to its two-minute cap.
        listener.close();
        // The procedure refers to procRan, a local of this round, so the worker has to be finished
        // before the round ends.
        drainGivenUpThreads();
        EXPECT_EQ(TThreadedMessageDialog::PendingThreads(), 0);
        // Checked only after the worker has ended, so a procedure that ran late, after the caller
        // had given up, would be caught too.
        EXPECT_FALSE(procRan);
    }
}

} // namespace
