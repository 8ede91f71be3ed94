// The classic explorer's data dictionary, the explorer started as a person
// starts it: its tree shows the "Dictionary" root the package registered; a
// dictionary is made in a SQLite database (Dictionary > New...), a SQLite
// database's tables and fields are loaded into it (Dictionary > Import from
// Database...) and browsed, an attribute set is given to a field and saved,
// and the dictionary is exported to an exchange file (Dictionary >
// Export...) and imported into another one (Dictionary > Import from
// File...).  The package's "Import to Dictionary" action, in the Object
// menu of an alias, imports an embedded Firebird database's domains and
// 'now' defaults into attribute sets.
#include "ExplorerProgram.h"

#include "classicdbbrowser/DbExplFm.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDr.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace journeys {
namespace {

QStringList drNames(DbExplIF::TExploreObject* node)
{
    QStringList found;
    for (int i = 0; node && i < node->Children()->Count(); ++i) found << node->Children()->Items(i)->Name();
    return found;
}

// Dictionary > New... with the dialog filled in as a person does, in the
// database "Repo".
void newDictionary(const ExplorerProgram& program, const QString& name, const QString& table,
                   const QString& description)
{
    kx::DialogAnswer create;
    create.onForm = [=](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("DRName"))->setText(name);
        dialog->findChild<QComboBox*>(QStringLiteral("DbList"))->setCurrentText(QStringLiteral("Repo"));
        dialog->findChild<QLineEdit*>(QStringLiteral("TableEdit"))->setText(table);
        dialog->findChild<QLineEdit*>(QStringLiteral("DRDesc"))->setText(description);
    };
    create.press = {QStringLiteral("OKBtn")};
    kx::DialogScript::push(create);
    ASSERT_TRUE(program.click(QStringLiteral("MDRNew")));
    ASSERT_EQ(kx::DialogScript::pending(), 0);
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
                          {QStringLiteral("Repo"),
                           QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplIF::TExploreObject* top = program.root();
    // The package's own root, nothing registered here.
    auto* dictionary = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->Hint(), QStringLiteral("Dictionary: <none>"));
    // Dictionary > New..., its dialog filled in.
    newDictionary(program, QStringLiteral("Shop rules"), QStringLiteral("SHOPDR"), QStringLiteral("Rules of the shop"));
    EXPECT_EQ(dictionary->Hint(), QStringLiteral("Dictionary: Shop rules"));
    // Dictionary > Import from Database..., the database picked in its dialog.
    kx::DialogAnswer database;
    database.onForm = [](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("DbList"))->setCurrentText(QStringLiteral("Shop"));
    };
    database.press = {QStringLiteral("OK")};
    kx::DialogScript::push(database);
    ASSERT_TRUE(program.click(QStringLiteral("MDRImportDb")));
    ASSERT_EQ(kx::DialogScript::pending(), 0);
    dictionary->Refresh();
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE"))), QStringList({"items", "orders"}));
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD"))),
              QStringList({"id", "total"}));

    // An attribute set for the order total, used by its field.
    auto* sets = dynamic_cast<ExplDx::TEObjects*>(dictionary->Find(QStringLiteral("EXTFIELDS")));
    ASSERT_NE(sets, nullptr);
    // Object > New on the sets, named in the tree, its server check typed in
    // the property grid, Object > Apply.
    ASSERT_EQ(program.showTree<ExplDr::TRepository>(), dictionary);
    program.form()->Select(sets);
    ASSERT_TRUE(program.click(QStringLiteral("MNew")));
    ASSERT_TRUE(program.typeLabel(QStringLiteral("MONEY")));
    ASSERT_EQ(program.form()->ActiveObject(), sets->Children()->FindByName(QStringLiteral("MONEY")));
    ASSERT_TRUE(program.typeProperty(QStringLiteral("Server Check"), QStringLiteral("value >= 0")));
    kx::DialogScript::push(mrOk);
    ASSERT_TRUE(program.click(QStringLiteral("MApply")));
    // The field's attribute set typed in the grid, Object > Apply.
    DbExplIF::TExploreObject* total = dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"));
    ASSERT_NE(total, nullptr);
    program.form()->Select(total);
    ASSERT_TRUE(program.typeProperty(QStringLiteral("EXTFIELD"), QStringLiteral("MONEY")));
    kx::DialogScript::push(mrOk);
    ASSERT_TRUE(program.click(QStringLiteral("MApply")));
    ASSERT_EQ(kx::DialogScript::pending(), 0);
    dictionary->Refresh();
    EXPECT_EQ(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"))
                  ->NameDisplayText(QStringLiteral("EXTFIELD")),
              QStringLiteral("MONEY"));

    // Exchanged whole with another dictionary.
    // Dictionary > Export..., the file named in its dialog; Dictionary >
    // New... again; Dictionary > Import from File..., the file picked.
    const QString kdx = dir.filePath(QStringLiteral("shop.kdx"));
    kx::DialogAnswer exported;
    exported.onForm = [kdx](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("FileName"))->setText(kdx);
    };
    exported.press = {QStringLiteral("OKBtn")};
    kx::DialogScript::push(exported);
    ASSERT_TRUE(program.click(QStringLiteral("MDRExport")));
    ASSERT_TRUE(QFile::exists(kdx));
    newDictionary(program, QStringLiteral("Copy"), QStringLiteral("COPYDR"), QString());
    EXPECT_EQ(dictionary->Hint(), QStringLiteral("Dictionary: Copy"));
    kx::DialogScript::pushFiles({kdx});
    ASSERT_TRUE(program.click(QStringLiteral("MDRImportFile")));
    ASSERT_EQ(kx::DialogScript::pending(), 0);
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE"))), QStringList({"items", "orders"}));
    EXPECT_EQ(dictionary->Find(QStringLiteral("DATABASE/Shop/TABLE/orders/FIELD/total"))
                  ->NameDisplayText(QStringLiteral("EXTFIELD")),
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
    if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    const QString fdb = dir.filePath(QStringLiteral("shop.fdb"));
    QProcess p;
    p.start(isql, {QStringLiteral("-q")});
    p.write(QStringLiteral(
                "CREATE DATABASE '%1' USER 'SYSDBA';\n"
                "CREATE DOMAIN MONEY AS NUMERIC(9, 2) DEFAULT 0 CHECK (VALUE >= 0);\n"
                "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL MONEY, MADE TIMESTAMP DEFAULT 'now' NOT NULL);\n"
                "COMMIT;\nQUIT;\n")
                .arg(fdb)
                .toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (!QFile::exists(fdb)) GTEST_SKIP() << "Firebird: the embedded engine cannot make a database";
    writeExplorerAliases(dir.filePath(QStringLiteral("vqe.cfg")),
                         {{QStringLiteral("Fb"),
                           QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + fdb, QStringLiteral("USER NAME=SYSDBA")}},
                          {QStringLiteral("Repo"),
                           QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))}}});
    kx::DialogScript::clear();
    ExplorerProgram program;
    ASSERT_TRUE(program.started()) << qPrintable(program.error());
    DbExplIF::TExploreObject* top = program.root();
    auto* dictionary = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
    ASSERT_NE(dictionary, nullptr);
    newDictionary(program, QStringLiteral("Rules"), QStringLiteral("RULES"), QString());
    kx::DialogScript::clearAsked();
    // The package's own action, on the database the user picked: in the
    // Object menu of the selected alias.
    DbExplIF::TEAction* import = DbExplIF::RegisteredActions()->ByText(QStringLiteral("Import to Dictionary"));
    DbExplIF::TExploreObject* fb = top->Find(QStringLiteral(":Databases/Fb"));
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(import->EnabledState(fb), DbExplIF::enEnabled);
    program.showTree<ExplDb::TDatabases>();
    program.form()->Select(fb);
    TMenuItem* objectMenu = program.form()->MenuItem(QStringLiteral("MObject"));
    objectMenu->OnPopup(objectMenu);
    TMenuItem* importItem = objectMenu->Find(import->Text());
    ASSERT_NE(importItem, nullptr);
    ASSERT_TRUE(importItem->Visible() && importItem->Enabled());
    kx::DialogScript::push(mrYes);
    importItem->Click();
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text, QStringLiteral("Import Fb into dictionary Rules?"));
    EXPECT_EQ(drNames(dictionary->Find(QStringLiteral("DATABASE/Fb/TABLE/ORDERS/FIELD"))),
              QStringList({"ID", "MADE", "TOTAL"}));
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
