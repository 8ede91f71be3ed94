// A SQLite alias explored through the SQL root and the definitions that
// ship with the package: its lists against what the sqlite3 client lists,
// and objects created, renamed and dropped through the statements the
// definitions generate.
#include "classicdbbrowser/DbSql.h"

#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

// This is the factory handed to RegisterDbExplorer. It makes the aliases of the SQLITE driver
// appear in the tree as TDbSQL roots, which the first test confirms with its cast.
ExplDb::TDb* MakeSqlRoot(TExploreObject* parent) { return new DbSql::TDbSQL(parent); }

// The objects are reached here as a user of the tree would reach them, by paths such as
// Lite/Tables/emp under the list of databases, instead of through a root made by hand. Each test
// has its own file, so drops and renames do not carry over.
class DbSqlSqliteTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        DbSql::initialization();
        // The driver is registered and the definitions are loaded before the tree of databases is
        // made at the end of SetUp, so the alias finds both in place.
        ExplDb::RegisterDbExplorer(MakeSqlRoot, QStringLiteral("SQLITE"));
        RudCtrl::MDManager()->Load();
        file = dir.filePath(QStringLiteral("shop.sqlite"));
        // The schema holds the awkward cases: a UNIQUE column that makes SQLite add an index of
        // its own, an index with a descending column, and a table named by a reserved word.
        sqlite("CREATE TABLE dept (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);\n"
               "CREATE TABLE emp (id INTEGER PRIMARY KEY, dept_id INTEGER REFERENCES dept (id),"
               " name VARCHAR(40), salary NUMERIC DEFAULT 0);\n"
               "CREATE INDEX emp_name ON emp (name);\n"
               "CREATE INDEX emp_dept ON emp (dept_id, name DESC);\n"
               "CREATE TABLE \"select\" (x);\n"
               "CREATE VIEW rich AS SELECT name FROM emp WHERE salary > 1000;\n"
               "CREATE TRIGGER emp_check BEFORE INSERT ON emp BEGIN SELECT 1; END;\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
        // Only the alias is added in session mode. The mode is widened again before the tree of
        // databases is built.
        Session().SetConfigMode(cmAll);
        databases = new ExplDb::TDatabases(nullptr);
    }
    void TearDown() override
    {
        // The tree is released while its driver is still registered and the unit is still up.
        if (databases) databases->Release();
        ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
        DbSql::finalization();
        ResetSession();
    }
    QStringList sqlite(const QByteArray& script)
    {
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A path that leads nowhere, or to something that is not a TEObjects, gives nullptr.
    TEObjects* node(const QString& path) { return dynamic_cast<TEObjects*>(databases->Find(path)); }
    // The list is passed by value, so sorting leaves the caller's list alone. It is used where the
    // order in the tree is not what the test is about.
    static QStringList sorted(QStringList list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }

    QTemporaryDir dir;
    QString file;
    ExplDb::TDatabases* databases = nullptr;
};

TEST_F(DbSqlSqliteTest, ListsWhatTheSqliteClientListsFromTheCatalog)
{
    auto* lite = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Lite")));
    ASSERT_NE(lite, nullptr);
    lite->Open();
    lite->Properties()->Count();
    // The library behind the alias and the client must be the same SQLite version for this to
    // hold. If the client printed nothing, value(0) would give an empty string and not read past
    // the end.
    EXPECT_EQ(lite->IdentityText(), QStringLiteral("SQLite ") + sqlite("SELECT sqlite_version();").value(0));
    EXPECT_EQ(lite->RootId(false), QStringLiteral("SQLITE 3"));
    EXPECT_EQ(sorted(childNames(lite)), (QStringList{"Tables", "Triggers", "Views"}));

    EXPECT_EQ(
        childNames(node(QStringLiteral("Lite/Tables"))),
        sqlite("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name;"));
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Tables/emp/Columns"))),
              sqlite("SELECT name FROM pragma_table_info('emp') ORDER BY cid;"));
    // SQLite stores no statement text for the indexes it makes for constraints, so the condition
    // on sql leaves only those made by CREATE INDEX.
    EXPECT_EQ(sorted(childNames(node(QStringLiteral("Lite/Tables/emp/Indexes")))),
              sqlite("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'emp' AND sql IS NOT NULL"
                     " ORDER BY name;"));
    // dept's UNIQUE constraint makes an index of SQLite's own, which stays out.
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Tables/dept/Indexes"))), QStringList{});
    // A foreign key goes by the name of its referencing column, here dept_id.
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Tables/emp/Foreign Keys"))),
              sqlite("SELECT \"from\" FROM pragma_foreign_key_list('emp');"));
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Views"))),
              sqlite("SELECT name FROM sqlite_master WHERE type = 'view';"));
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Triggers"))),
              sqlite("SELECT name FROM sqlite_master WHERE type = 'trigger';"));

    TEObjects* salary = node(QStringLiteral("Lite/Tables/emp/Columns/salary"));
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(salary->NameDisplayText(QStringLiteral("TYPE")), QStringLiteral("NUMERIC"));
    EXPECT_EQ(salary->NameDisplayText(QStringLiteral("DFLT")), QStringLiteral("0"));
    // Definition texts are the catalog's statements.
    EXPECT_EQ(node(QStringLiteral("Lite/Views/rich"))->GetObjectText(0),
              sqlite("SELECT sql FROM sqlite_master WHERE name = 'rich';").join(QLatin1Char('\n')));
    EXPECT_EQ(node(QStringLiteral("Lite/Tables/emp/Indexes/emp_dept"))->GetObjectText(0),
              QStringLiteral("CREATE INDEX emp_dept ON emp (dept_id, name DESC)"));
}

TEST_F(DbSqlSqliteTest, ObjectsAreCreatedRenamedAndDroppedThroughGeneratedStatements)
{
    TEObjects* tables = node(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);

    // A name with a quote and a blank stays one name in the statement.
    TExploreObject* made = tables->New(QStringLiteral("we\"ird name"));
    made->EndModifying();
    // The inner quote is doubled and the whole name is quoted, so we"ird name is written as
    // "we""ird name". The id column comes from the definition, since the test sets nothing but the
    // name.
    EXPECT_EQ(made->GetObjectText(2), QStringLiteral("CREATE TABLE \"we\"\"ird name\" (id INTEGER)"));
    made->Save();
    EXPECT_EQ(made->State(), esOld);
    EXPECT_EQ(sqlite("SELECT sql FROM sqlite_master WHERE name = 'we\"ird name';"),
              QStringList{QStringLiteral("CREATE TABLE \"we\"\"ird name\" (id INTEGER)")});

    // A rename runs the rename alone; the rows stay.
    sqlite("INSERT INTO dept VALUES (1, 'sales');");
    TExploreObject* dept = node(QStringLiteral("Lite/Tables/dept"));
    dept->Rename(QStringLiteral("division"));
    EXPECT_EQ(dept->GetObjectText(2), QStringLiteral("ALTER TABLE \"dept\" RENAME TO \"division\""));
    dept->Save();
    // Reading the row under the new name shows that the table was renamed and not dropped and
    // created again, which would have left it empty.
    EXPECT_EQ(sqlite("SELECT name FROM division;"), QStringList{QStringLiteral("sales")});

    // Dropped: an index, then a table named by a reserved word.
    TEObjects* emp = node(QStringLiteral("Lite/Tables/emp"));
    // The index is marked for deletion on its own node, but Save is called on the table above it,
    // which has to carry the pending drop out. The table select below goes the same way through
    // the Tables node.
    node(QStringLiteral("Lite/Tables/emp/Indexes/emp_name"))->Delete();
    emp->Save();
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'emp';"),
              QStringList{QStringLiteral("emp_dept")});
    TExploreObject* reserved = node(QStringLiteral("Lite/Tables/select"));
    ASSERT_NE(reserved, nullptr);
    reserved->Delete();
    tables->Save();
    EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name = 'select';"), QStringList{QStringLiteral("0")});
    // The list is read without a Refresh, so the saves themselves must have kept it in step with
    // the catalog, with the renamed division and the new table in their sorted places.
    EXPECT_EQ(childNames(tables), sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
}

TEST_F(DbSqlSqliteTest, ANewTableRenamedBeforeItsFirstSaveIsCreatedUnderItsNewName)
{
    TEObjects* tables = node(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    TExploreObject* made = tables->New(QStringLiteral("draft"));
    // There is no table draft in the database yet, so the rename must only change the name in the
    // CREATE statement; an ALTER TABLE would have nothing to work on.
    made->Rename(QStringLiteral("ledger"));
    made->EndModifying();
    EXPECT_EQ(made->GetObjectText(2), QStringLiteral("CREATE TABLE \"ledger\" (id INTEGER)"));
    made->Save();
    // Asking for both names and expecting one row shows that draft was never created along the
    // way.
    EXPECT_EQ(sqlite("SELECT sql FROM sqlite_master WHERE name IN ('draft', 'ledger');"),
              QStringList{QStringLiteral("CREATE TABLE \"ledger\" (id INTEGER)")});
}

TEST_F(DbSqlSqliteTest, RefreshDropsObjectsRemovedBehindTheExplorersBack)
{
    TEObjects* tables = node(QStringLiteral("Lite/Tables"));
    ASSERT_NE(tables, nullptr);
    // Reading the list first makes sure select was loaded before it is dropped by the client, so
    // its absence later is the work of Refresh.
    EXPECT_TRUE(childNames(tables).contains(QStringLiteral("select")));
    sqlite("DROP TABLE \"select\";\nDROP VIEW rich;\n");
    tables->Refresh();
    EXPECT_EQ(childNames(tables), (QStringList{"dept", "emp"}));
    TEObjects* views = node(QStringLiteral("Lite/Views"));
    views->Refresh();
    EXPECT_EQ(childNames(views), QStringList{});
}

// Indexes, views and triggers have no rename statement: the save drops the
// object and runs its definition again with the new name put in it, so the
// database holds the object under the new name, whichever of SQLite's
// quoted forms the definition used and however odd either name is.
TEST_F(DbSqlSqliteTest, IndexesViewsAndTriggersAreRenamedForRealWhateverTheirNames)
{
    // Together with the objects from SetUp these cover names written bare, in brackets, in double
    // quotes and in backticks. The semicolons inside a view's name and a trigger's body must not
    // be taken for the end of a statement.
    sqlite("CREATE INDEX [br ix] ON emp (salary);\n"
           "CREATE VIEW \"we\"\"ird; view\" AS SELECT id FROM emp;\n"
           "CREATE TRIGGER `tick` AFTER DELETE ON emp BEGIN SELECT 1; END;\n"
           "INSERT INTO dept VALUES (1, 'sales');\n"
           "INSERT INTO emp VALUES (1, 1, 'Ann', 2000);\n");
    // The new names hold quotes, comment signs, a semicolon and a reserved word, each of which has
    // to end up as plain text in the name. Two results are used again after the loop: the index
    // order and the view plain.
    const struct {
        const char* type;
        QString set;
        QString from;
        QString to;
    } renames[] = {
        {"index", QStringLiteral("Lite/Tables/emp/Indexes"), QStringLiteral("emp_name"),
         QStringLiteral("x\"; DROP TABLE emp; --")},
        {"index", QStringLiteral("Lite/Tables/emp/Indexes"), QStringLiteral("br ix"), QStringLiteral("order")},
        {"view", QStringLiteral("Lite/Views"), QStringLiteral("rich"), QStringLiteral("[rich] /* v */")},
        {"view", QStringLiteral("Lite/Views"), QStringLiteral("we\"ird; view"), QStringLiteral("plain")},
        {"trigger", QStringLiteral("Lite/Triggers"), QStringLiteral("emp_check"), QStringLiteral("it's")},
        {"trigger", QStringLiteral("Lite/Triggers"), QStringLiteral("tick"), QStringLiteral("\"T\"")},
    };
    for (const auto& r : renames) {
        SCOPED_TRACE(r.to.toStdString());
        const QString names = QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' ORDER BY name;")
                                  .arg(QLatin1String(r.type));
        QStringList expected = sqlite(names.toUtf8());
        // This must stop the test when the old name is absent, since indexOf would then give -1
        // and replace needs a valid position.
        ASSERT_TRUE(expected.contains(r.from));
        expected.replace(expected.indexOf(r.from), r.to);
        // Sorting QStrings by code unit gives the same order as SQLite's ORDER BY for these ASCII
        // names.
        std::sort(expected.begin(), expected.end());
        TEObjects* set = node(r.set);
        ASSERT_NE(set, nullptr);
        auto* object = dynamic_cast<TEObjects*>(set->Children()->FindByName(r.from));
        ASSERT_NE(object, nullptr);
        object->Rename(r.to);
        object->Save();
        // The whole list is compared, so this also shows that no other object of the type was
        // lost. SQLite's own index for dept appears on both sides.
        EXPECT_EQ(sqlite(names.toUtf8()), expected);
        set->Refresh();
        EXPECT_TRUE(childNames(set).contains(r.to));
        EXPECT_FALSE(childNames(set).contains(r.from));
    }
    // A name the database refuses (a table has it): the database's error,
    // and the index is still there under its old name.
    const QByteArray indexes = "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name;";
    const QStringList before = sqlite(indexes);
    TEObjects* order = node(QStringLiteral("Lite/Tables/emp/Indexes/order"));
    ASSERT_NE(order, nullptr);
    // SQLite does not let an index share its name with a table, so the CREATE fails after the old
    // index has already been dropped.
    order->Rename(QStringLiteral("dept"));
    try {
        order->Save();
        ADD_FAILURE() << "the rename was reported saved";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("already"))) << e.Message().toStdString();
    }
    // The failed save must have brought the dropped index back, so the list is the same as before.
    EXPECT_EQ(sqlite(indexes), before);

    // Every row is where it was, and the renamed view still reads them.
    EXPECT_EQ(sqlite("SELECT name FROM dept; SELECT name FROM emp; SELECT count(*) FROM \"plain\";"),
              (QStringList{"sales", "Ann", "1"}));
}

} // namespace
