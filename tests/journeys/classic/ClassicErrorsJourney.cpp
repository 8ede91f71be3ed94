// The classic explorer's error dialogs in the assembled product: the host
// loads every package; a new explorer window's Enter SQL query asks the
// script error dialog about a failing statement of a SQLite script, the
// runner's engine error dialog takes engine errors nobody handled, and the
// "Show Errors..." action is registered.
#include "JourneyHost.h"

#include "classicdbbrowser/DbExcept.h"
#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExploreProperties.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

TEST(Journey, TheExplorersScriptAndEngineErrorsAreAskedAboutInTheirDialogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY);\n");
    kx::DialogScript::clear();
    JourneyHost host;
    for (const QString& e : host.errors())
        EXPECT_FALSE(e.startsWith(QStringLiteral("classicdbbrowser:"))) << qPrintable(e);
    ASSERT_NE(DbExplIF::RegisteredActions(), nullptr);
    EXPECT_NE(DbExplIF::RegisteredActions()->FindByText(QStringLiteral("Show Errors...")), nullptr);
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite});

    auto* root = new DbExplFm::TRuDForm();
    auto* form = new DbExplFm::TDbExplorerForm(QStringList{});
    root->SetForm(form);
    TQueryScript* query = form->DbQuery();
    query->SetDatabaseName(QStringLiteral("Lite"));
    query->SetSQL(QStringLiteral("INSERT INTO orders VALUES (1);\nINSERT INTO orders VALUES (1);\n"
                                 "INSERT INTO orders VALUES (2);\nINSERT INTO orders VALUES (2);\n"
                                 "INSERT INTO orders VALUES (3);\n"));
    kx::DialogAnswer ignore;
    ignore.press = {QStringLiteral("&Ignore")};
    kx::DialogAnswer abort;
    abort.press = {QStringLiteral("&Abort")};
    kx::DialogScript::push(ignore);
    kx::DialogScript::push(abort);
    query->ExecSQL();
    query->Close();
    QStringList captions;
    for (const kx::DialogRecord& r : kx::DialogScript::asked()) captions << r.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("SQL Script Error"), QStringLiteral("SQL Script Error")}));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT group_concat(id) FROM orders ORDER BY id;"), QStringLiteral("1,2\n"));

    // The runner's hook: an engine error nobody handled.
    kx::DialogScript::clear();
    {
        DbExcept::TDbEngineErrorDlg dialog;
        dialog.HookExceptions();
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
    root->Release();
    kx::DialogScript::clear();
}

} // namespace
} // namespace journeys
