// The main window on a real SQLite alias "Lite" (tables dept and emp) through
// the SQL root and the shipped definitions, for tests that check the window
// against the sqlite3 client.
#pragma once

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/DbFmMisc.h"
#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/RudCtrl.h"

#include "ClassicUnits.h"
#include "kxtest/SqliteShell.h"
#include "loom/ExceptionHandler.h"
#include "vqe/Session.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeWidget>

namespace classictest {

using namespace DbExplIF;
using DbExplFm::TDbExplorerForm;
using DbExplFm::TRuDForm;

// Has the form RegisterDbExplorer expects, so that aliases of type SQLITE get the SQL root as
// their database node.
inline ExplDb::TDb* makeSqlRoot(TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

// SetUp builds the database file, the alias and the window in that order, and TearDown takes them
// down from the window backwards. Tests act on form and compare what it displays with what sqlite
// reads from the same file.
class SqliteWindowTest : public ::testing::Test {
protected:
    DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        IsolateSession(dir);
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        DbSql::initialization();
        // Registered before the window exists, so that the tree is built with this root. TearDown
        // unregisters it before finalizing the SQL units.
        ExplDb::RegisterDbExplorer(makeSqlRoot, QStringLiteral("SQLITE"));
        RudCtrl::MDManager()->Load();
        file = dir.filePath(QStringLiteral("shop.sqlite"));
        // Tests depend on these exact rows: two in each table, salaries 10 and 20, and "bob" and
        // "stock" as the second names.
        sqlite("CREATE TABLE dept (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);\n"
               "CREATE TABLE emp (id INTEGER PRIMARY KEY, dept_id INTEGER REFERENCES dept (id),"
               " name VARCHAR(40), salary NUMERIC DEFAULT 0);\n"
               "INSERT INTO dept VALUES (1, 'sales'), (2, 'stock');\n"
               "INSERT INTO emp VALUES (1, 1, 'ann', 10), (2, 2, 'bob', 20);\n");
        // Session mode applies only while the alias is added; cmAll is back before the form is
        // created.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        Session().SetConfigMode(cmAll);
        root = new TRuDForm();
        form = new TDbExplorerForm({});
        root->SetForm(form);
        form->Show();
        for (int i = 0; i < root->Children()->Count() && !databases; ++i)
            databases = dynamic_cast<ExplDb::TDatabases*>(root->Children()->Items(i));
        ASSERT_NE(databases, nullptr);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early. The window must go while its units are still initialized.
        if (root) root->Release();
        ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
        DbSql::finalization();
        DbFmMisc::finalization();
        kx::applicationExceptionHandler() = nullptr;
        ResetSession();
    }
    QStringList sqlite(const QByteArray& script)
    {
        // Empty lines are skipped, so a result containing empty values loses their positions.
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Opens the alias and selects the node at the path below it.
    TExploreObject* select(const QString& path)
    {
        TExploreObject* lite = databases->Children()->FindByName(QStringLiteral("Lite"));
        if (!lite) return nullptr;
        lite->Open();
        // Unlike the peer tests' select, the path here starts with the alias itself, as in
        // "Lite/Tables/emp".
        TExploreObject* object = databases->Find(path);
        if (object) form->Select(object);
        return object;
    }
    // Gives one text per row, empty cells included, so the positions match the rows of the list.
    QStringList summaryColumn(int column) const
    {
        QStringList texts;
        for (int i = 0; i < form->SummaryView()->topLevelItemCount(); ++i)
            texts << form->SummaryView()->topLevelItem(i)->text(column);
        return texts;
    }
    QStringList summaryHeaders() const
    {
        QStringList labels;
        QTreeWidgetItem* header = form->SummaryView()->headerItem();
        for (int i = 0; i < header->columnCount(); ++i) labels << header->text(i);
        return labels;
    }

    QTemporaryDir dir;
    QString file;
    TRuDForm* root = nullptr;
    TDbExplorerForm* form = nullptr;
    ExplDb::TDatabases* databases = nullptr;
    // Messages of exceptions that reached the application handler; a test expects it to be empty
    // when nothing should have gone wrong.
    QStringList shown;
};

} // namespace classictest
