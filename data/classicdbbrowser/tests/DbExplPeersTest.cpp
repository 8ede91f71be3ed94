// The main window on the other real peers: an ODBC data source (unixODBC
// with the SQLite ODBC driver), an embedded Firebird file and the same
// through a private Firebird server, each checked with the peer's own client.
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"

#include "ClassicUnits.h"
#include "dbservers/DbServers.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

namespace dbexplpeerstest {

// The window over the session's aliases, and what the tests read of it.
class PeerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion or a skip in SetUp keeps the test body from running, but TearDown
        // still runs, so everything there has to cope with a window that was never made.
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        // The units may hold state from an earlier test in this process, so they are finalized
        // here as well as in TearDown.
        DbFmMisc::finalization();
        // The handler captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed. Errors the window reports end up in shown, which is how a test notices a
        // failure that no return value carries.
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    }
    void TearDown() override
    {
        // The window goes first, while the units and the session it works on are still up. The
        // pointer is null when SetUp was skipped or stopped before openWindow.
        if (root) root->Release();
        // Only makeShop starts the SQL units, and it records that in sqlUnits; the ODBC tests have
        // nothing to finalize here.
        if (sqlUnits) DbSql::finalization();
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = nullptr;
        ResetSession();
    }
    // Call this once the aliases or data sources are in place, as the last step of preparing the
    // session.
    void openWindow()
    {
        RudCtrl::MDManager()->Load();
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        // The search ends at the first child that casts to TDatabases, because a non-null
        // databases stops the loop. If none is found the pointer stays null and the assertion
        // below fails.
        for (int i = 0; i < root->Children()->Count() && !databases; ++i)
            databases = dynamic_cast<ExplDb::TDatabases*>(root->Children()->Items(i));
        ASSERT_NE(databases, nullptr);
    }
    // Opens the alias and selects the node at the path below it.
    TExploreObject* select(const QString& alias, const QString& path)
    {
        // Null means that the alias is missing or that nothing lies at the path; in both cases the
        // form's selection is left as it was.
        TExploreObject* db = databases->Children()->FindByName(alias);
        if (!db) return nullptr;
        db->Open();
        // The path given is relative to the alias, so "Fb" with "Tables" is looked up as
        // "Fb/Tables".
        TExploreObject* object = databases->Find(alias + u'/' + path);
        if (object) form->Select(object);
        return object;
    }
    // The texts come in the order the list displays, so a caller may compare the order too or sort
    // first.
    QStringList summaryNames() const
    {
        QStringList names;
        for (int i = 0; i < form->SummaryView()->topLevelItemCount(); ++i)
            names << form->SummaryView()->topLevelItem(i)->text(0);
        return names;
    }
    void execute(const QString& sql)
    {
        form->ShowPage(QStringLiteral("Enter SQL"));
        form->QueryMemo()->setPlainText(sql);
        // setPlainText leaves the document marked as unmodified. Setting the flag by hand makes
        // the statement look like one typed by the user.
        form->QueryMemo()->document()->setModified(true);
        form->ExecuteQuery();
    }

    // The directory is removed with the fixture, which is after TearDown has released the window
    // working on files in it.
    QTemporaryDir dir;
    // True from the moment DbSql::initialization has run; TearDown reads it to decide on the
    // matching finalization.
    bool sqlUnits = false;
    // Released in TearDown, which does not delete form or databases separately.
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    ExplDb::TDatabases* databases = nullptr;
    QStringList shown;
};

// ---- ODBC

class DbExplOdbcTest : public PeerWindowTest {
protected:
    // As a member of the derived fixture this is built before SetUp and destroyed after TearDown,
    // yet before the temporary directory of the base class goes.
    classictest::DatabaseUnits units{true};
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        QString driver;
        // There is no break, so if both paths exist the later one in the list is used.
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
            if (QFile::exists(QString::fromLatin1(path))) driver = QString::fromLatin1(path);
        if (driver.isEmpty()) GTEST_SKIP() << "libsqliteodbc (the SQLite ODBC driver) is not installed";
        file = dir.filePath(QStringLiteral("parts.sqlite"));
        // Part has three rows and "washer" is the last, which the Data page checks rely on. Bin
        // stays empty and only adds a second name to the table list.
        kxtest::RunSqliteShell(file, "CREATE TABLE part (id INTEGER PRIMARY KEY, label VARCHAR(20));\n"
                                     "CREATE TABLE bin (no INTEGER);\n"
                                     "INSERT INTO part VALUES (1, 'bolt'), (2, 'nut'), (3, 'washer');\n");
        // The tests look the node up by the name returned here, not by the literal passed in.
        dsn = classictest::FreshDataSourceName(QStringLiteral("Parts"));
        // The first text defines the driver and the second the data source. The "SQLite3" in the
        // data source's Driver line must match the section name of the first text, or the source
        // would not find its driver.
        classictest::UseOdbcFiles("[SQLite3]\nDriver=" + QFile::encodeName(driver) + "\nDontDLClose=1\n",
                                  "[" + dsn.toUtf8() + "]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(file) + "\n");
        // The session is reset after the ODBC files are written and before the window opens, so
        // that the window starts from these data sources.
        ResetSession();
        openWindow();
    }
    // Runs the client on the same file, outside the window. Empty lines are dropped, so an empty
    // value in a result leaves no entry and would shift the ones after it.
    QStringList sqlite(const QByteArray& script)
    {
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString file;
    QString dsn;
};

TEST_F(DbExplOdbcTest, ADataSourceIsExploredPagedAndUpdatedThroughItsDriver)
{
    // No alias was added for this source; the node has to come from the ODBC configuration alone.
    TExploreObject* parts = databases->Children()->FindByName(dsn);
    ASSERT_NE(parts, nullptr);
    // The data source's node has the ODBC picture.
    EXPECT_EQ(form->EOToNode(parts)->data(0, TDbExplorerForm::ImageRole).toInt(),
              form->ClassImageIndex(DbVqe::TDbODBC::StaticClass()));
    // Its parameters (read where the data source lives) on the Definition page.
    form->Select(parts);
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Definition")));
    form->ShowPage(QStringLiteral("Definition"));
    EXPECT_EQ(parts->NameDisplayText(QStringLiteral("ODBC DSN")), dsn);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    TExploreObject* tables = select(dsn, QStringLiteral("Tables"));
    ASSERT_NE(tables, nullptr);
    // Read after select has opened the source: the open node carries no overlay picture.
    EXPECT_TRUE(form->EOToNode(parts)->data(0, TDbExplorerForm::OverlayRole).toInt() == 0);
    form->ShowPage(QStringLiteral("Summary"));
    QStringList names = summaryNames();
    // The list's own order is not under test here. Sorting puts "bin" before "part", which is also
    // what ORDER BY gives.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    // The rows of a table on the Data page.
    TExploreObject* part = tables->Children()->FindByName(QStringLiteral("part"));
    ASSERT_NE(part, nullptr);
    form->Select(part);
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Data")));
    form->ShowPage(QStringLiteral("Data"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(form->TableGrid()->model()->rowCount(), 3);
    // Rows and columns count from 0, so (2, 1) is the label of the third part.
    EXPECT_EQ(form->TableGrid()->model()->index(2, 1).data().toString(), QStringLiteral("washer"));
    // A statement through the data source changes the file.
    ASSERT_TRUE(form->PageVisible(QStringLiteral("Enter SQL")));
    execute(QStringLiteral("UPDATE part SET label = 'screw' WHERE id = 2"));
    EXPECT_EQ(form->StatusBar()->currentMessage(), QStringLiteral("1 rows were affected"));
    // The client reads the file itself, so this shows that the update got past the driver. Only id
    // 2 matches, which turns "nut" into "screw" and leaves the other two alone.
    EXPECT_EQ(sqlite("SELECT label FROM part ORDER BY id;"), (QStringList{"bolt", "screw", "washer"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

// ---- Firebird

// A Firebird database "shop" with two tables, reached as alias "Fb".
class FirebirdWindow : public PeerWindowTest {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        PeerWindowTest::SetUp();
        // Both variables are set before any Firebird code is started by the test. The isql
        // processes inherit them, so lock and temporary files land in the test's own directory.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
        qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
        isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    }
    // Makes the tables in the database and the alias to it; false when the
    // database cannot be made.
    bool makeShop(const QString& name, const QString& password)
    {
        // run and rows take the database and password from these fields, so they must be set
        // before the first script.
        database = name;
        this->password = password;
        run(QStringLiteral("CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));\n"
                           "CREATE TABLE ORDERS (ID INTEGER, CUSTOMER INTEGER);\n"
                           "INSERT INTO CUSTOMERS VALUES (1, 'ann');\nINSERT INTO CUSTOMERS VALUES (2, 'bob');\n"
                           "COMMIT;\n"));
        // run gives back text and no status, so the count is the proof of success. Two inserted
        // customers give the single line "2"; an error message gives a different list and makes
        // the result false.
        if (rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")) != QStringList{QStringLiteral("2")}) return false;
        DbSql::initialization();
        sqlUnits = true;
        QStringList params{QStringLiteral("DATABASE NAME=") + name, QStringLiteral("USER NAME=SYSDBA")};
        // The embedded file is opened without a password, and then the parameter is left out
        // rather than passed empty.
        if (!password.isEmpty()) params << QStringLiteral("PASSWORD=") + password;
        // The session mode applies while the alias is added; cmAll is restored before openWindow
        // builds the tree.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Fb"), QStringLiteral("QUILLITE"), params);
        Session().SetConfigMode(cmAll);
        openWindow();
        return true;
    }
    QString run(const QString& script) const
    {
        QProcess p;
        // Error output is merged into the result, so a failed statement shows up in the returned
        // text instead of vanishing.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("-q"), database, QStringLiteral("-user"), QStringLiteral("SYSDBA")};
        if (!password.isEmpty()) args << QStringLiteral("-password") << password;
        p.start(isql, args);
        // The script goes in through standard input. QUIT and the closed channel make isql end
        // instead of waiting for more.
        p.write(script.toUtf8() + "QUIT;\n");
        p.closeWriteChannel();
        // Waits up to 120000 ms, two minutes. The outcome is not returned, so callers judge by the
        // text or by what the script made.
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAll());
    }
    QStringList rows(const QString& sql) const
    {
        QStringList out;
        // The semicolon is added here, so sql is passed without one. With headings off, trimming
        // and dropping blank lines leaves one entry for each printed line.
        for (const QString& line : run(QStringLiteral("SET HEADING OFF;\n%1;\n").arg(sql)).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) out << line.trimmed();
        return out;
    }
    QStringList tableNames() const
    {
        // User tables only: the system flag is 0 or null and there is no view definition. TRIM
        // removes the padding of the catalog's fixed-width names.
        return rows(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                           " AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    }
    // What isql lists, read with the alias closed (the embedded engine of
    // this process and isql's do not share a file).
    QStringList closedRows(const QString& sql)
    {
        TExploreObject* fb = databases->Children()->FindByName(QStringLiteral("Fb"));
        // The alias stays closed afterwards, so plain rows or tableNames calls that follow are
        // also read with it closed.
        if (fb && fb->Active()) fb->Close();
        return rows(sql);
    }
    // The window's part, the same on both forms of the database.
    void exploreEditAndQuery()
    {
        // Taken before select opens the alias, since isql cannot share the embedded file with this
        // process.
        const QStringList listed = tableNames();
        TExploreObject* tables = select(QStringLiteral("Fb"), QStringLiteral("Tables"));
        ASSERT_NE(tables, nullptr) << shown.join(QLatin1Char('\n')).toStdString();
        form->ShowPage(QStringLiteral("Summary"));
        // Compared unsorted, so the window has to list the tables in the catalog's name order.
        EXPECT_EQ(summaryNames(), listed);
        // Rows on the Data page.
        TExploreObject* customers = tables->Children()->FindByName(QStringLiteral("CUSTOMERS"));
        ASSERT_NE(customers, nullptr);
        form->Select(customers);
        form->ShowPage(QStringLiteral("Data"));
        ASSERT_EQ(form->TableGrid()->model()->rowCount(), 2);
        EXPECT_EQ(form->TableGrid()->model()->index(1, 1).data().toString(), QStringLiteral("bob"));
        // A statement of Enter SQL; a new table named in the window is
        // saved, one cancelled is not.
        execute(QStringLiteral("INSERT INTO ORDERS VALUES (7, 1)"));
        EXPECT_EQ(form->StatusBar()->currentMessage(), QStringLiteral("1 rows were affected"));
        TExploreObject* made = tables->New(QStringLiteral("items"));
        ASSERT_NE(made, nullptr);
        // With the name and true the new object is saved at once and becomes esOld. The
        // one-argument call further down leaves its object in esNew, so that Cancel has something
        // to discard.
        form->New(made, made->Name(), true);
        EXPECT_EQ(made->State(), esOld);
        EXPECT_EQ(form->ActiveObject(), made);
        TExploreObject* dropped = tables->New(QStringLiteral("scratch"));
        form->New(dropped);
        EXPECT_EQ(dropped->State(), esNew);
        EXPECT_EQ(form->ActiveObject(), dropped);
        dropped->Cancel();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        // This has to come before the last tableNames call, because it closes the alias that the
        // window opened.
        EXPECT_EQ(closedRows(QStringLiteral("SELECT ID FROM ORDERS")), QStringList{QStringLiteral("7")});
        QStringList now = listed;
        // The table was named "items" in the window, but the catalog lists it in upper case.
        // "scratch" was cancelled and must not appear. Sorted, the list is CUSTOMERS, ITEMS,
        // ORDERS.
        now << QStringLiteral("ITEMS");
        now.sort();
        EXPECT_EQ(tableNames(), now);
    }

    QString isql;
    // Either a file path or a server's remote name; isql and the alias are given the same text.
    QString database;
    QString password;
};

TEST_F(FirebirdWindow, AnEmbeddedFileIsExploredEditedAndQueried)
{
    const QString file = dir.filePath(QStringLiteral("shop.fdb"));
    // run passes this name on isql's command line, so it is set here, ahead of makeShop, even
    // though the file does not exist yet.
    database = file;
    run(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\nCOMMIT;\n").arg(file));
    // The script's result is only text, so the file's existence decides whether the engine works
    // here. Without it the test is skipped, not failed.
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "Firebird: the embedded engine cannot make a database";
    ASSERT_TRUE(makeShop(file, QString()));
    exploreEditAndQuery();
}

TEST_F(FirebirdWindow, APrivateServersDatabaseIsExploredEditedAndQueried)
{
    // A local of the test body, so it is gone before TearDown releases the window. By then
    // closedRows has closed the alias, provided the shared steps ran to their end.
    dbservers::FirebirdServer server;
    KX_REQUIRE_SERVER(server);
    ASSERT_TRUE(server.createDatabase(QStringLiteral("shop.fdb")));
    ASSERT_TRUE(makeShop(server.remoteName(QStringLiteral("shop.fdb")), server.password()));
    exploreEditAndQuery();
}

} // namespace dbexplpeerstest
