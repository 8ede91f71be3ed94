/*
 * Runs SQL scripts of one or more statements against a temporary SQLite file and checks which
 * statements took effect, which rows stay open and how errors are reported. The fixture creates a
 * table with two rows through the SQLite shell, registers the file as a session alias and points
 * the query at it. A test sets the script, opens or executes it and reads the outcome from the
 * query, or from the file through a separate shell run that does not depend on the query.
 */
#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExplDb.h"

#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

class QueryScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the session is reset, so that the configuration file is looked for in the
        // temporary directory.
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        file = dir.filePath(QStringLiteral("s.sqlite"));
        kxtest::RunSqliteShell(
            file,
            "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10));\nINSERT INTO t VALUES (1, 'a'), (2, 'b');\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("S"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        q.SetDatabaseName(QStringLiteral("S"));
    }
    void TearDown() override
    {
        // The query is closed while the session it was opened through is still in place.
        q.Close();
        ResetSession();
    }
    QString db(const QByteArray& sql) { return kxtest::RunSqliteShell(file, sql); }
    // The list's object slot holds the statement number itself, cast to a pointer; it must never
    // be dereferenced.
    static int stmtOf(const TStringList& list, int i) { return int(reinterpret_cast<quintptr>(list.Objects(i))); }

    // Members are destroyed in reverse order, so the query goes before the directory, whose
    // destructor removes the database file.
    QTemporaryDir dir;
    QString file;
    TQueryScript q;
};

TEST_F(QueryScriptTest, OneSelectGivesItsRows)
{
    q.SetSQL(QStringLiteral("SELECT v FROM t ORDER BY id"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.CurrentStmt(), 1);
}

TEST_F(QueryScriptTest, StatementsRunInOrderAndTheLastSelectShowsItsRows)
{
    // The semicolon inside the quotes does not split the INSERT. The line of dashes separates
    // statements just as a semicolon does, so the empty piece between the two separators counts as
    // the third and the SELECT is number 4.
    q.SetSQL(QStringLiteral("INSERT INTO t VALUES (3, 'x;y');\r\n"
                            "UPDATE t SET v = 'z' WHERE id = 1;\n"
                            "---\n"
                            "SELECT v FROM t ORDER BY id"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    q.Last();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("x;y"));
    q.First();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("z"));
    EXPECT_EQ(q.CurrentStmt(), 4);
}

TEST_F(QueryScriptTest, SelectThenUpdateWithErrorsRunsBothAndReturnsNoRows)
{
    TStringList errors;
    q.SetErrors(&errors);
    q.SetSQL(QStringLiteral("SELECT * FROM t; UPDATE t SET v = 'u'"));
    // The UPDATE comes last and returns no rows, so Open has nothing to show. With an error list
    // the message is stored there under number 2, the statement after the SELECT, and the script
    // goes on.
    EXPECT_THROW(q.Open(), ENoResultSet);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors[0], SErrorMoreStatements);
    EXPECT_EQ(stmtOf(errors, 0), 2);
    EXPECT_EQ(db("SELECT group_concat(v) FROM t;"), QStringLiteral("u,u\n"));
    // The SQL text reads as the whole script again.
    EXPECT_EQ(q.SQLText(), QStringLiteral("SELECT * FROM t; UPDATE t SET v = 'u'"));
}

TEST_F(QueryScriptTest, SelectThenMoreWithoutErrorsRaises)
{
    q.SetSQL(QStringLiteral("SELECT * FROM t; DELETE FROM t"));
    try {
        q.Open();
        FAIL() << "opened";
    } catch (const DbExplIF::ERuDError& e) {
        EXPECT_EQ(e.Message(), SErrorMoreStatements);
    }
    // Both rows are still there: the error was raised before the DELETE ran.
    EXPECT_EQ(db("SELECT count(*) FROM t;"), QStringLiteral("2\n"));
}

TEST_F(QueryScriptTest, EmptyStatementsCountButDoNotRun)
{
    // The pieces are an UPDATE, an empty one, one of blanks, the second UPDATE and the empty rest
    // after the last semicolon, which makes five.
    q.SetSQL(QStringLiteral("UPDATE t SET v = 'e' WHERE id = 1;;  ;UPDATE t SET v = 'f' WHERE id = 2;"));
    q.ExecSQL();
    EXPECT_EQ(q.CurrentStmt(), 5);
    EXPECT_EQ(db("SELECT group_concat(v) FROM t;"), QStringLiteral("e,f\n"));
}

TEST_F(QueryScriptTest, EngineErrorsByHandlerListOrRaise)
{
    // The first statement repeats a key, the second names a table that does not exist and the
    // third is valid. Three rows afterwards mean that the script got past both errors, two that it
    // stopped before the third statement.
    const QString script = QStringLiteral(
        "INSERT INTO t VALUES (1, 'dup'); INSERT INTO nosuch VALUES (1); INSERT INTO t VALUES (7, 'ok')");
    struct Case {
        const char* what;
        bool handler;
        TExceptAction action;
        bool list;
        bool raises;
        QString rows; // what t holds afterwards
        int errors;
        int stmt; // CurrentStmt after the run
    };
    const Case cases[] = {
        {"eaNone goes on", true, TExceptAction::eaNone, false, false, QStringLiteral("3\n"), 0, 3},
        {"eaAbort ends quietly", true, TExceptAction::eaAbort, false, false, QStringLiteral("2\n"), 0, 1},
        {"eaRaise raises", true, TExceptAction::eaRaise, false, true, QStringLiteral("2\n"), 0, 1},
        {"the list collects", false, TExceptAction::eaNone, true, false, QStringLiteral("3\n"), 2, 3},
        {"no handler, no list raises", false, TExceptAction::eaNone, false, true, QStringLiteral("2\n"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the row with id 7 that an earlier case may have inserted, so each case starts
        // with two rows.
        db("DELETE FROM t WHERE id > 2;");
        TStringList errors;
        int asked = 0;
        q.SetErrors(c.list ? &errors : nullptr);
        q.SetOnException(c.handler
                             ? TExceptActionEvent([&](TQueryScript* sender, const EDBEngineError&, TExceptAction& a) {
                                   EXPECT_EQ(sender, &q);
                                   // The handler is given eaNone, so one that changes nothing lets
                                   // the script go on.
                                   EXPECT_EQ(a, TExceptAction::eaNone);
                                   ++asked;
                                   a = c.action;
                               })
                             : TExceptActionEvent());
        q.SetSQL(script);
        if (c.raises) {
            EXPECT_THROW(q.ExecSQL(), EDBEngineError);
        } else {
            EXPECT_NO_THROW(q.ExecSQL());
        }
        EXPECT_EQ(db("SELECT count(*) FROM t;"), c.rows);
        EXPECT_EQ(errors.Count(), c.errors);
        if (c.errors == 2) {
            EXPECT_EQ(stmtOf(errors, 0), 1);
            EXPECT_EQ(stmtOf(errors, 1), 2);
        }
        EXPECT_EQ(q.CurrentStmt(), c.stmt);
        if (c.handler) {
            // Only eaNone lets the script reach the second error; the other actions end it at the
            // first.
            EXPECT_EQ(asked, c.action == TExceptAction::eaNone ? 2 : 1);
        }
    }
}

TEST_F(QueryScriptTest, ReopeningRunsTheSameScriptAndEditingTakesTheNewText)
{
    q.SetSQL(QStringLiteral("INSERT INTO t (v) VALUES ('r')"));
    q.ExecSQL();
    EXPECT_EQ(q.ScriptText(), QStringLiteral("INSERT INTO t (v) VALUES ('r')"));
    q.ExecSQL();
    EXPECT_EQ(db("SELECT count(*) FROM t WHERE v = 'r';"), QStringLiteral("2\n"));
    q.SetSQL(QStringLiteral("DELETE FROM t WHERE v = 'r'"));
    // A new SQL text discards the script kept from the last run, so the next run takes the DELETE
    // and not the old INSERT.
    EXPECT_TRUE(q.Script().Text().isEmpty());
    q.ExecSQL();
    EXPECT_EQ(db("SELECT count(*) FROM t;"), QStringLiteral("2\n"));
}

} // namespace
