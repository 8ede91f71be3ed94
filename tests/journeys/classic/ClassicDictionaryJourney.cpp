// The classic explorer's data dictionary, the explorer started as a person
// starts it: its tree shows the "Dictionary" root
// the package registered; a dictionary is made in a SQLite database, a
// SQLite database's tables and fields are loaded into it and browsed, an
// attribute set is given to a field and saved, and the dictionary is
// exported to an exchange file and imported into another one.  The
// package's "Import to Dictionary" action imports an embedded Firebird
// database's domains and 'now' defaults into attribute sets.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDr.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "vqe/Session.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

QStringList drNames(DbExplIF::TExploreObject* node)
{
    QStringList found;
    for (int i = 0; node && i < node->Children()->Count(); ++i)
        found << node->Children()->Items(i)->Name();
    return found;
}

TEST(Journey, ADictionaryIsMadeLoadedFromADatabaseEditedAndExchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shop = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(shop, "CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC NOT NULL);\n"
                                 "CREATE TABLE items (sku TEXT);\n");
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Shop"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop}},
                          {QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplIF::TExploreObject* top = program.root();
    // The package's own root, nothing registered here.
    auto* dictionary = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->Hint(), QStringLiteral("Dictionary: <none>"));
    dictionary->New(QStringLiteral("DRName=Shop rules\nDRDB=Repo\nDRTable=SHOPDR\nDRDesc=Rules of the shop"));
    EXPECT_EQ(dictionary->Hint(), QStringLiteral("Dictionary: Shop rules"));
    dictionary->Open();
    DbiDRLoadDBObject(*dictionary->DRHandle(), Session(), QStringLiteral("Shop"), false);
    dictionary->Refresh();
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE"))), QStringList({"items", "orders"}));
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD"))), QStringList({"id", "total"}));

    // An attribute set for the order total, used by its field.
    auto* sets = dynamic_cast<ExplDx::TEObjects*>(dictionary->Find(QStringLiteral("EXTFIELDS")));
    ASSERT_NE(sets, nullptr);
    DbExplIF::TExploreObject* money = sets->New(QStringLiteral("MONEY"));
    money->SetNameValue(QStringLiteral("SRVCHECK"), Variant(QStringLiteral("value >= 0")));
    money->EndModifying();
    money->Save();
    DbExplIF::TExploreObject* total = dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"));
    ASSERT_NE(total, nullptr);
    total->SetNameDisplayText(QStringLiteral("EXTFIELD"), QStringLiteral("MONEY"));
    total->Save();
    dictionary->Refresh();
    EXPECT_EQ(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"))->NameDisplayText(QStringLiteral("EXTFIELD")),
              QStringLiteral("MONEY"));

    // Exchanged whole with another dictionary.
    const QString kdx = dir.filePath(QStringLiteral("shop.kdx"));
    dictionary->ExportFile(kdx);
    dictionary->NewDictionary({QStringLiteral("Copy"), QStringLiteral("Repo"), QStringLiteral("COPYDR"), QString()});
    dictionary->ImportFile(kdx);
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE"))), QStringList({"items", "orders"}));
    EXPECT_EQ(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"))->NameDisplayText(QStringLiteral("EXTFIELD")),
              QStringLiteral("MONEY"));
    EXPECT_EQ(dictionary->Find(QStringLiteral("EXTFIELDS/MONEY"))->NameDisplayText(QStringLiteral("SRVCHECK")),
              QStringLiteral("value >= 0"));
}

TEST(Journey, TheImportActionTakesAFirebirdDatabasesRulesIntoTheDictionary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    const QString fdb = dir.filePath(QStringLiteral("shop.fdb"));
    QProcess p;
    p.start(isql, {QStringLiteral("-q")});
    p.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                           "CREATE DOMAIN MONEY AS NUMERIC(9, 2) DEFAULT 0 CHECK (VALUE >= 0);\n"
                           "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL MONEY, MADE TIMESTAMP DEFAULT 'now' NOT NULL);\n"
                           "COMMIT;\nQUIT;\n")
                .arg(fdb)
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (!QFile::exists(fdb))
        GTEST_SKIP() << "Firebird: the embedded engine cannot make a database";
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Fb"), QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + fdb, QStringLiteral("USER NAME=SYSDBA")}},
                          {QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplIF::TExploreObject* top = program.root();
    auto* dictionary = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    ASSERT_NE(dictionary, nullptr);
    dictionary->New(QStringLiteral("DRName=Rules\nDRDB=Repo\nDRTable=RULES"));
    // The package's own action, on the database the user picked.
    DbExplIF::TEAction* import = DbExplIF::RegisteredActions()->ByText(QStringLiteral("Import to Dictionary"));
    DbExplIF::TExploreObject* fb = top->Find(QStringLiteral(":Databases/Fb"));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(import->EnabledState(fb), DbExplIF::enEnabled);
    kx::DialogScript::push(mrYes);
    import->Execute(fb);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, QStringLiteral("Import Fb into dictionary Rules?"));
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Fb/TABLE/ORDERS/FIELD"))), QStringList({"ID", "MADE", "TOTAL"}));
    DbExplIF::TExploreObject* total = dictionary->Find(QStringLiteral("DATABASE/Fb/TABLE/ORDERS/FIELD/TOTAL"));
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->NameDisplayText(QStringLiteral("EXTFIELD")), QStringLiteral("MONEY"));
    DbExplIF::TExploreObject* money = dictionary->Find(QStringLiteral("EXTFIELDS/MONEY"));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->NameDisplayText(QStringLiteral("SRVCHECK")), QStringLiteral("VALUE >= 0"));
    EXPECT_EQ(money->NameDisplayText(QStringLiteral("DEFAULT")), QStringLiteral("0"));
    DbExplIF::TExploreObject* made = dictionary->Find(QStringLiteral("EXTFIELDS/ORDERSMADE"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->NameDisplayText(QStringLiteral("DEFAULT")), QStringLiteral("getdate()"));
    EXPECT_EQ(made->NameValue(QStringLiteral("REQUIRED")).toBoolean(), true);
}

} // namespace
} // namespace journeys
