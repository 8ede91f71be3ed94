/*
 * Drives the engine error dialog and the script error dialog through failures made on a small
 * SQLite file, and checks what they show, return and do to a script. A test queues answers in
 * kx::DialogScript before it raises an error; the dialog takes the answer, and the answer's onForm
 * callback reads or clicks the widgets while the form is up. Afterwards the test checks the return
 * value, the widgets' recorded state or the list of dialogs asked. The session, the dialog script
 * and the application's exception handler are shared by the whole process, so the fixture resets
 * them before and after each of its tests.
 */
#include "ClassicUnits.h"

#include "classicdbbrowser/DbExcept.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"

#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using DbExcept::TDbEngineErrorDlg;
using DbExcept::TScriptErrorDlg;

namespace {

// What the details showed for one entry of the stack.
struct Shown {
    // Copied as plain values, so that a test can compare them after the form has closed.
    QString message, result, catSub, native;
    bool back = false, next = false, server = false;
};

// Finds the widgets by object name and uses them unchecked, so a renamed widget crashes the test
// here instead of failing an expectation. Call it while the form exists, normally from an onForm
// callback.
Shown shownIn(QWidget* form)
{
    Shown s;
    s.message = form->findChild<QPlainTextEdit*>(QStringLiteral("DbMessageText"))->toPlainText();
    s.result = form->findChild<QLineEdit*>(QStringLiteral("DbResult"))->text();
    s.catSub = form->findChild<QLineEdit*>(QStringLiteral("DbCatSub"))->text();
    s.native = form->findChild<QLineEdit*>(QStringLiteral("NativeResult"))->text();
    s.back = form->findChild<QPushButton*>(QStringLiteral("BackBtn"))->isEnabled();
    s.next = form->findChild<QPushButton*>(QStringLiteral("NextBtn"))->isEnabled();
    // This label is recognised by its text, so a changed caption leaves server at false.
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Server Error:")) s.server = label->isEnabled();
    return s;
}

QString detailsCaption(QWidget* form) { return form->findChild<QPushButton*>(QStringLiteral("DetailsButton"))->text(); }

// A real engine error: SQLite's answer to a statement.
class EngineErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is set before the session is reset, so that a session started from here on
        // finds the test's own configuration.
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        kx::DialogScript::clear();
        kx::applicationExceptionHandler() = {};
        file = dir.filePath(QStringLiteral("e.sqlite"));
        // The row with id 1 is what later makes INSERT ... VALUES (1, ...) break the primary key;
        // several tests depend on it.
        kxtest::RunSqliteShell(file, "CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR(10) NOT NULL);\n"
                                     "INSERT INTO t VALUES (1, 'a');\n");
        Session().SetConfigMode(cfmSession);
        // errorOf and q both reach the file through the alias E, so the three places have to agree
        // on the name.
        Session().AddAlias(QStringLiteral("E"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        q.SetDatabaseName(QStringLiteral("E"));
    }
    void TearDown() override
    {
        // q is a member and outlives TearDown, so it is closed by hand before the session under it
        // is reset.
        q.Close();
        ResetSession();
        // A test may have installed a lambda that refers to its own locals. They are gone by now,
        // so the handler must not stay behind.
        kx::applicationExceptionHandler() = {};
        kx::DialogScript::clear();
    }
    // Runs a statement that is expected to fail and hands back a copy of the error thrown. If
    // nothing is thrown, the failure is recorded with ADD_FAILURE, because ASSERT macros need a
    // function returning void; the caller then goes on with a placeholder of code 0.
    EDBEngineError errorOf(const QString& sql)
    {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("E"));
        query.SetSQL(sql);
        try {
            query.ExecSQL();
        } catch (const EDBEngineError& e) {
            return e;
        }
        ADD_FAILURE() << "no engine error from " << sql.toStdString();
        return EDBEngineError(0, QString());
    }
    // Looks at the file through the SQLite shell instead of the engine under test. Callers trim
    // the output before comparing it.
    QString db(const QByteArray& sql) { return kxtest::RunSqliteShell(file, sql); }

    // Declared first and therefore destroyed last: the folder is removed only after q is gone.
    QTemporaryDir dir;
    QString file;
    TQueryScript q;
};

TEST(DbExceptText, CategoryAndSubcodeInHexadecimalPaddedWithBlanks)
{
    // The high byte is the category and the low byte the subcode, each two places wide. 0x2108
    // gives 21 and 8; 10498 is 0x2902, so it gives 29 and 2.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0x2108, "[$21] [$ 8]"},
        {0x0A05, "[$ A] [$ 5]"},
        {0x0000, "[$ 0] [$ 0]"},
        {10498, "[$29] [$ 2]"},
    };
    for (const auto& c : cases) {
        TDBError e;
        e.ErrorCode = c.code;
        EXPECT_EQ(DbExcept::CategorySubcodeText(e), QString::fromLatin1(c.text)) << c.code;
    }
}

TEST_F(EngineErrorTest, TheDetailsStepThroughTheStack)
{
    const EDBEngineError real = errorOf(QStringLiteral("INSERT INTO t VALUES (1, 'b')"));
    ASSERT_GE(real.ErrorCount(), 1);
    // The first entry needs a native code other than 0, since the test expects the server label
    // enabled for it.
    ASSERT_NE(real.Errors(0).NativeError, 0) << "SQLite gives its extended result code";
    QList<TDBError> stack;
    for (int i = 0; i < real.ErrorCount(); ++i) stack << real.Errors(i);
    TDBError plain;
    plain.ErrorCode = VqeErr::Transaction;
    plain.Message = QStringLiteral("no transaction");
    // With this entry added the stack holds at least two, so Back and Next both have somewhere to
    // go.
    stack << plain;
    const EDBEngineError error(stack);
    const int last = error.ErrorCount() - 1;

    TDbEngineErrorDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database Engine Error"));
    EXPECT_EQ(detailsCaption(&dialog), QStringLiteral("&Details >>"));
    QList<Shown> seen;
    QStringList captions;
    QString text;
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* form) {
        text = form->findChild<QLabel*>(QStringLiteral("ErrorText"))->text();
        auto* details = form->findChild<QPushButton*>(QStringLiteral("DetailsButton"));
        auto* next = form->findChild<QPushButton*>(QStringLiteral("NextBtn"));
        auto* back = form->findChild<QPushButton*>(QStringLiteral("BackBtn"));
        details->click();
        captions << details->text();
        seen << shownIn(form);
        // With two entries last is 1: one click on Next reaches entry 1, and the single Back below
        // returns to entry 0.
        for (int i = 0; i < last; ++i) next->click();
        seen << shownIn(form);
        back->click();
        seen << shownIn(form);
        details->click();
        captions << details->text();
        details->click(); // shown again: back at the first error
        seen << shownIn(form);
    };
    answer.press = {QStringLiteral("OK")};
    kx::DialogScript::push(answer);
    EXPECT_EQ(dialog.ShowException(error), mrOk);
    // The dialog holds the exception only while it shows; afterwards the pointer is null again.
    EXPECT_EQ(dialog.DbException(), nullptr);

    EXPECT_EQ(text, error.Message());
    EXPECT_EQ(captions, (QStringList{QStringLiteral("<< &Details"), QStringLiteral("&Details >>")}));
    ASSERT_EQ(seen.size(), 4);
    const TDBError& first = error.Errors(0);
    EXPECT_EQ(seen[0].message, first.Message);
    EXPECT_EQ(seen[0].result, QString::number(first.ErrorCode));
    EXPECT_EQ(seen[0].catSub, DbExcept::CategorySubcodeText(first));
    EXPECT_EQ(seen[0].native, QString::number(first.NativeError));
    EXPECT_TRUE(seen[0].server);
    EXPECT_FALSE(seen[0].back);
    EXPECT_TRUE(seen[0].next);
    // The last entry: native code 0.
    EXPECT_EQ(seen[1].message, QStringLiteral("no transaction"));
    // Category 21 and subcode A together make the code 0x210A.
    EXPECT_EQ(seen[1].catSub, QStringLiteral("[$21] [$ A]"));
    EXPECT_FALSE(seen[1].server);
    EXPECT_EQ(seen[1].native, QString());
    EXPECT_TRUE(seen[1].back);
    EXPECT_FALSE(seen[1].next);
    EXPECT_EQ(seen[2].message, error.Errors(last - 1).Message);
    EXPECT_EQ(seen[3].message, first.Message);
    EXPECT_FALSE(seen[3].back);
}

TEST_F(EngineErrorTest, AOneErrorStackDisablesBackAndNext)
{
    // The engine's own refusal, without a server behind it.
    const EDBEngineError error(VqeErr::Unknown, QStringLiteral("Unknown database: NOWHERE"), 0);
    ASSERT_EQ(error.ErrorCount(), 1);
    TDbEngineErrorDlg dialog;
    // Opens the details beforehand, so the callback can read them without clicking the button.
    dialog.SetDetailsShown(true);
    Shown s;
    kx::DialogAnswer answer;
    answer.onForm = [&](QWidget* form) { s = shownIn(form); };
    // The answer names neither a button nor a result; the dialog is expected to end with mrOk all
    // the same.
    kx::DialogScript::push(answer);
    EXPECT_EQ(dialog.ShowException(error), mrOk);
    EXPECT_EQ(s.message, error.Errors(0).Message);
    EXPECT_FALSE(s.back);
    EXPECT_FALSE(s.next);
    EXPECT_FALSE(s.server);
    EXPECT_EQ(s.native, QString());
    EXPECT_EQ(s.catSub, QStringLiteral("[$21] [$ 1]"));
}

TEST_F(EngineErrorTest, HookedEngineErrorsShowInTheDialogAndOthersGoToThePreviousHandler)
{
    QStringList previous;
    // Has to be in place before HookExceptions, because the dialog passes on to the handler it
    // finds at that moment.
    kx::applicationExceptionHandler() = [&](const std::exception& E) { previous << QString::fromUtf8(E.what()); };
    const EDBEngineError error = errorOf(QStringLiteral("SELECT * FROM missing"));
    const EDBEngineError second(VqeErr::SqlError, QStringLiteral("second"), 0);
    {
        TDbEngineErrorDlg dialog;
        dialog.HookExceptions();
        const EDBEngineError* during = nullptr;
        kx::DialogAnswer answer;
        // Raises an error from inside the open dialog. It must go to the previous handler and not
        // open a second dialog, which is why one answer is enough.
        answer.onForm = [&](QWidget*) {
            during = dialog.DbException();
            // A second engine error while this one shows.
            kx::HandleException(second);
        };
        kx::DialogScript::push(answer);
        kx::HandleException(error);
        EXPECT_NE(during, nullptr);
        kx::HandleException(Exception(QStringLiteral("not an engine error")));

        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].caption, QStringLiteral("Database Engine Error"));
        EXPECT_EQ(previous, (QStringList{QStringLiteral("second"), QStringLiteral("not an engine error")}));
    }
    // Gone: the previous handler is back.
    kx::HandleException(second);
    // The third entry is the error raised after the block. It reached the handler directly, and
    // the count of dialogs stayed at one.
    EXPECT_EQ(previous.size(), 3);
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
}

TEST_F(EngineErrorTest, WithoutAPreviousHandlerOtherErrorsGoToTheErrorBox)
{
    {
        TDbEngineErrorDlg dialog;
        dialog.HookExceptions();
        // SetUp left the application's handler empty, so the hook has nothing to pass this error
        // to and shows a message box itself.
        kx::HandleException(Exception(QStringLiteral("plain")));
        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, QStringLiteral("plain"));
        EXPECT_EQ(asked[0].type, mtError);
    }
    EXPECT_FALSE(kx::applicationExceptionHandler());
}

TEST_F(EngineErrorTest, TheScriptDialogsAnswersGiveTheScriptsAction)
{
    const EDBEngineError error = errorOf(QStringLiteral("SELEC 1"));
    TScriptErrorDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SQL Script Error"));
    const struct {
        const char* press;
        TModalResult result; // when no button is pressed
        TExceptAction action;
        bool handlerKept;
    } cases[] = {
        {"Ignore A&ll", mrNone, TExceptAction::eaNone, false}, {"&Ignore", mrNone, TExceptAction::eaNone, true},
        {"&Abort", mrNone, TExceptAction::eaAbort, true},      {"", mrCancel, TExceptAction::eaNone, true},
        {"", mrRetry, TExceptAction::eaRaise, true},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since "Ignore All" removes the handler from the script.
        q.SetOnException([](TQueryScript*, const EDBEngineError&, TExceptAction&) {});
        kx::DialogAnswer answer;
        if (*c.press) answer.press = {QString::fromUtf8(c.press)};
        else answer.result = c.result;
        kx::DialogScript::push(answer);
        // Starts as eaRaise, so the cases that expect eaNone or eaAbort pass only if the dialog
        // writes the action.
        TExceptAction action = TExceptAction::eaRaise;
        dialog.ScriptException(&q, error, action);
        EXPECT_EQ(action, c.action) << c.press << c.result;
        EXPECT_EQ(bool(q.OnException()), c.handlerKept) << c.press << c.result;
    }
}

TEST_F(EngineErrorTest, IgnoreAllLastsForOneRun)
{
    TScriptErrorDlg dialog;
    // Forwards to the one dialog, which therefore serves both runs.
    const auto handler = [&](TQueryScript* sender, const EDBEngineError& e, TExceptAction& a) {
        dialog.ScriptException(sender, e, a);
    };
    TStringList errors;
    q.SetErrors(&errors);
    // Ids 1, 2, 1 and 3 against a table that already holds 1: the first and third statements fail,
    // the others succeed.
    const QString script = QStringLiteral("INSERT INTO t VALUES (1, 'x');\n"
                                          "INSERT INTO t VALUES (2, 'y');\n"
                                          "INSERT INTO t VALUES (1, 'z');\n"
                                          "INSERT INTO t VALUES (3, 'w');\n");
    // Ignore all: one question, the failures listed, every good statement run.
    q.SetOnException(handler);
    q.SetSQL(script);
    kx::DialogAnswer ignoreAll;
    ignoreAll.press = {QStringLiteral("Ignore A&ll")};
    kx::DialogScript::push(ignoreAll);
    q.ExecSQL();
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    // The first failure went to the handler. "Ignore All" then removed it, so only the second
    // failure landed in the list.
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_EQ(db("SELECT group_concat(id) FROM t ORDER BY id;").trimmed(), QStringLiteral("1,2,3"));

    // The next run, with the handler put back, asks again; Abort stops it.
    db("DELETE FROM t WHERE id > 1;");
    kx::DialogScript::clear();
    errors.Clear();
    q.SetOnException(handler);
    kx::DialogAnswer abort;
    abort.press = {QStringLiteral("&Abort")};
    kx::DialogScript::push(abort);
    q.ExecSQL();
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    // The handler took the one failure and the abort ended the run, so nothing was listed and no
    // row was added.
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_EQ(db("SELECT group_concat(id) FROM t ORDER BY id;").trimmed(), QStringLiteral("1"));
    // q outlives the local list and must not keep a pointer to it.
    q.SetErrors(nullptr);
}

TEST(ScriptErrorAddOn, EachNewWindowsQueryAsksTheScriptErrorDialog)
{
    classictest::ClassicUnits units;
    kx::DialogScript::clear();
    // The first window has to be made with no add-on in place, to show that the handler comes from
    // ScrptErr.
    DbFmMisc::finalization();
    {
        DbExplFm::TDbExplorerForm without(QStringList{});
        EXPECT_FALSE(without.DbQuery()->OnException());
    }
    // Comes before the second window is made, since the handler is given to a window's query on
    // creation.
    ScrptErr::initialization();
    {
        DbExplFm::TDbExplorerForm form(QStringList{});
        ASSERT_TRUE(form.DbQuery()->OnException());
        // The handler the window puts back before each run.
        EXPECT_TRUE(form.DbQueryException());
        kx::DialogAnswer abort;
        abort.press = {QStringLiteral("&Abort")};
        kx::DialogScript::push(abort);
        TExceptAction action = TExceptAction::eaNone;
        // Calls the handler directly, so no script has to run and fail.
        form.DbQuery()->OnException()(form.DbQuery(), EDBEngineError(VqeErr::SqlError, QStringLiteral("bad"), 1),
                                      action);
        EXPECT_EQ(action, TExceptAction::eaAbort);
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("SQL Script Error"));
    }
    DbFmMisc::finalization();
    ScrptErr::finalization();
    kx::DialogScript::clear();
}

} // namespace
