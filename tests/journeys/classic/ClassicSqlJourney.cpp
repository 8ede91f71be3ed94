// The classic explorer's SQL roots, the explorer started as a person starts
// it: an embedded Firebird database is explored by the dialect the package
// registered for its driver, and a SQLite database by the SQL root the
// program registers for SQLite; a table is created and dropped
// through the statements of the shipped definitions, and hostile names
// (quotes of both kinds, statement and comment markers, reserved words,
// non-Latin letters) reach exactly their objects.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbSqlDialects.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

QStringList names(DbExplIF::TExploreObject* node)
{
    QStringList found;
    for (int i = 0; node && i < node->Children()->Count(); ++i) found << node->Children()->Items(i)->Name();
    return found;
}

TEST(Journey, FirebirdAndSqliteDatabasesAreExploredAndEditedThroughTheSqlRoots)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
    const QString lite = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(lite, "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC);\n");
    const QString fdb = dir.filePath(QStringLiteral("shop.fdb"));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (!isql.isEmpty()) {
        QProcess p;
        p.start(isql, {QStringLiteral("-q")});
        p.write(QStringLiteral(
                    "SET NAMES UTF8;\nCREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                    "CREATE TABLE ORDERS (ID INTEGER);\nCREATE TABLE \"имя\" (\"поле\" INTEGER);\nCOMMIT;\nQUIT;\n")
                    .arg(fdb)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(120000);
    }
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Lite"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + lite}},
                          {QStringLiteral("Fb"),
                           QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + fdb, QStringLiteral("USER NAME=SYSDBA")}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    auto* databases = program.showTree<ExplDb::TDatabases>();
    ASSERT_NE(databases, nullptr);
    // The edits below re-create objects: the person has switched the
    // window's warnings about that off (Options > Show Warnings).
    ASSERT_TRUE(program.form()->ShowWarnings());
    ASSERT_TRUE(program.click(QStringLiteral("MShowWarnings")));
    ASSERT_FALSE(program.form()->ShowWarnings());
    EXPECT_NE(dynamic_cast<DbSql::TDbSQL*>(databases->Find(QStringLiteral("Lite"))), nullptr);
    EXPECT_EQ(names(databases->Find(QStringLiteral("Lite/Tables"))), QStringList{QStringLiteral("orders")});
    auto* tables = dynamic_cast<ExplDx::TEObjects*>(databases->Find(QStringLiteral("Lite/Tables")));
    ASSERT_NE(tables, nullptr);
    // A new table named in the tree's label editor and applied (Object >
    // New, then Object > Apply with its question answered OK).
    program.form()->Select(tables);
    ASSERT_TRUE(program.click(QStringLiteral("MNew")));
    ASSERT_TRUE(program.typeLabel(QStringLiteral("visits")));
    ASSERT_EQ(program.form()->ActiveObject(), tables->Children()->FindByName(QStringLiteral("visits")));
    kx::DialogScript::push(mrOk);
    ASSERT_TRUE(program.click(QStringLiteral("MApply")));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"),
              QStringLiteral("orders\nvisits\n"));
    // A table deleted (Object > Delete), the deletion applied on the set.
    program.form()->Select(databases->Find(QStringLiteral("Lite/Tables/orders")));
    ASSERT_TRUE(program.click(QStringLiteral("MDelete")));
    program.form()->Select(tables);
    kx::DialogScript::push(mrOk);
    ASSERT_TRUE(program.click(QStringLiteral("MApply")));
    EXPECT_EQ(kx::DialogScript::pending(), 0);
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT name FROM sqlite_master WHERE type = 'table';"),
              QStringLiteral("visits\n"));

    // Hostile names: a table made with quotes and a statement in its name;
    // the table "KEEP" (its quotes part of the name) dropped beside KEEP,
    // whose row stays; an index renamed to a reserved word for real.
    kxtest::RunSqliteShell(lite, "CREATE TABLE \"\"\"KEEP\"\"\" (id INTEGER);\nCREATE TABLE KEEP (id INTEGER);\n"
                                 "INSERT INTO KEEP VALUES (1);\nCREATE INDEX ix ON visits (id);\n");
    tables->Refresh();
    DbExplIF::TExploreObject* hostile = tables->New(QStringLiteral("x\"; DROP TABLE visits; --"));
    hostile->EndModifying();
    hostile->Save();
    DbExplIF::TExploreObject* quoted = tables->Children()->FindByName(QStringLiteral("\"KEEP\""));
    ASSERT_NE(quoted, nullptr);
    quoted->Delete();
    tables->Save();
    auto* index = dynamic_cast<ExplDx::TEObjects*>(databases->Find(QStringLiteral("Lite/Tables/visits/Indexes/ix")));
    ASSERT_NE(index, nullptr);
    index->Rename(QStringLiteral("select"));
    index->Save();
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT type || ':' || name FROM sqlite_master ORDER BY type, name;"),
              QStringLiteral("index:select\ntable:KEEP\ntable:visits\ntable:x\"; DROP TABLE visits; --\n"));
    EXPECT_EQ(kxtest::RunSqliteShell(lite, "SELECT count(*) FROM KEEP;"), QStringLiteral("1\n"));

    const bool firebird = QFile::exists(fdb);
    if (firebird) {
        // The package's own dialect for the driver, nothing registered here.
        EXPECT_NE(dynamic_cast<DbSql::TDbQuillite*>(databases->Find(QStringLiteral("Fb"))), nullptr);
        QStringList fbTables = names(databases->Find(QStringLiteral("Fb/Tables")));
        fbTables.sort();
        EXPECT_EQ(fbTables, (QStringList{QStringLiteral("ORDERS"), QStringLiteral("имя")}));
        EXPECT_EQ(names(databases->Find(QStringLiteral("Fb/Tables/ORDERS/Columns"))),
                  QStringList{QStringLiteral("ID")});
        // Non-Latin names come back as they were written.
        auto* fbList = databases->Find(QStringLiteral("Fb/Tables"));
        DbExplIF::TExploreObject* nonLatin = fbList ? fbList->Children()->FindByName(QStringLiteral("имя")) : nullptr;
        ASSERT_NE(nonLatin, nullptr);
        DbExplIF::TExploreObject* nonLatinColumns = nonLatin->Children()->FindByName(QStringLiteral("Columns"));
        EXPECT_EQ(names(nonLatinColumns), QStringList{QStringLiteral("поле")});
    }
    program.stop();
    if (!firebird) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) could not make the embedded database";
}

} // namespace
} // namespace journeys
