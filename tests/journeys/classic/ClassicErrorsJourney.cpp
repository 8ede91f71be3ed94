// The classic explorer's error dialogs, the explorer started as a person
// starts it: its window's Enter SQL query asks the script error dialog
// about a failing statement of a SQLite script, the engine error dialog the
// program hooks takes engine errors nobody handled, and the "Show
// Errors..." action is registered.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbExcept.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

TEST(Journey, TheExplorersScriptAndEngineErrorsAreAskedAboutInTheirDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY);\n");
    writeExplorerAliases(
        dir.filePath(QStringLiteral("vqe.cfg")),
        {{QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    ASSERT_NE(DbExplIF::RegisteredActions(), nullptr);
    EXPECT_NE(DbExplIF::RegisteredActions()->FindByText(QStringLiteral("Show Errors...")), nullptr);
    DbExplFm::TDbExplorerForm* form = program.form();
    // The alias opened, a script typed on its Enter SQL page and executed.
    auto* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    form->Select(databases->Find(QStringLiteral("Lite")));
    ASSERT_TRUE(program.click(QStringLiteral("MOpen")));
    form->ShowPage(QStringLiteral("Enter SQL"));
    ASSERT_EQ(form->CurrentPage(), QStringLiteral("Enter SQL"));
    // The window's query takes a "---" line between statements.
    form->QueryMemo()->setPlainText(
        QStringLiteral("INSERT INTO orders VALUES (1)\n---\nINSERT INTO orders VALUES (1)\n---\n"
                       "INSERT INTO orders VALUES (2)\n---\nINSERT INTO orders VALUES (2)\n---\n"
                       "INSERT INTO orders VALUES (3)\n"));
    kx::DialogAnswer ignore;
    ignore.press = {QStringLiteral("&Ignore")};
    kx::DialogAnswer abort;
    abort.press = {QStringLiteral("&Abort")};
    kx::DialogScript::push(ignore);
    kx::DialogScript::push(abort);
    form->QueryButton(QStringLiteral("ExecuteBtn"))->click();
    QStringList captions;
    for (const kx::DialogRecord& r : kx::DialogScript::asked()) captions << r.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("SQL Script Error"), QStringLiteral("SQL Script Error")}));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT group_concat(id) FROM orders ORDER BY id;"),
              QStringLiteral("1,2\n"));

    // The program's hook: an engine error nobody handled.
    kx::DialogScript::clear();
    ASSERT_NE(DbExcept::DbEngineErrorDlg(), nullptr);
    {
        TQuery bad;
        bad.SetDatabaseName(QStringLiteral("Lite"));
        bad.SetSQL(QStringLiteral("SELECT * FROM missing"));
        try {
            bad.Open();
            ADD_FAILURE() << "no engine error";
        } catch (const EDBEngineError& e) {
            kx::HandleException(e);
        }
    }
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].caption, QStringLiteral("Database Engine Error"));
    program.stop();
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
