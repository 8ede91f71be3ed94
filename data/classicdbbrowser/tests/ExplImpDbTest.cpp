// Importing from the explorer's databases into the dictionary: an embedded
// Firebird database's domains, 'now' defaults and NOT NULL columns become
// attribute sets of its fields; a SQLite database's tables load into an
// older dictionary as the upgrade question's answer says.
#include "classicdbbrowser/ExplImp.h"

#include "classicdbbrowser/DbSql.h"
#include "classicdbbrowser/ExplDbNodes.h"
#include "classicdbbrowser/ExplDr.h"
#include "classicdbbrowser/RudCtrl.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;

namespace {

// Each test gets a folder of its own with the dictionary database and any source database in it.
// The order in a test matters: add the aliases, build the tree with makeTree, create or register
// the dictionary, then import.
class ExplImpDbTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Comes before the aliases are added, so that they go into the isolated session.
        classictest::IsolateSession(dir);
        // Firebird takes the places of its lock and temporary files from the environment, so both
        // are set before a test starts isql or opens a database.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
        qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
        DbSql::initialization();
        RudCtrl::MDManager()->Load();
        ExplDr::initialization();
        // The scripted answers are shared by the whole process; clearing them keeps the leftovers
        // of another test out.
        kx::DialogScript::clear();
        // The alias is added in session mode, and cmAll is put back afterwards so that the code
        // under test sees the usual mode. addAlias does the same.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Repo"), QStringLiteral("SQLITE"),
                           {QStringLiteral("DATABASE NAME=") + dir.filePath(QStringLiteral("repo.sqlite"))});
        Session().SetConfigMode(cmAll);
    }
    void TearDown() override
    {
        // The global root is cleared before the tree is released, so it never points to a released
        // node. The order below then undoes SetUp backwards.
        SetExploreRoot(nullptr);
        // Still null when a test was skipped before makeTree.
        if (top) top->Release();
        ExplDr::finalization();
        DbSql::finalization();
        kx::DialogScript::clear();
        ResetSession();
    }
    // Both tests call this before makeTree and then look the alias up under Databases.
    void addAlias(const QString& name, const QString& driver, const QStringList& params)
    {
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(name, driver, params);
        Session().SetConfigMode(cmAll);
    }
    void makeTree()
    {
        top = new RudCtrl::TRuDRoot(nullptr);
        SetExploreRoot(top);
        // The repository node belongs to the tree and is not released on its own; the cast gives
        // null if the node is missing or of another type.
        repository = dynamic_cast<ExplDr::TRepository*>(top->Find(QStringLiteral(":DATAREP")));
        ASSERT_NE(repository, nullptr);
    }
    QString value(const char* type, const char* name, const char* attr)
    {
        TDrStore& s = *repository->DRHandle();
        return s.Values(s.FindObject(type, name)).value(attr);
    }
    QString setOf(const char* field)
    {
        TDrStore& s = *repository->DRHandle();
        // A field without an attribute set has an empty list, for which value(0) gives a default
        // id. That id is null, so the answer is an empty string, as NOTE expects.
        const TDrObjId set = s.Related(s.FindObject("FIELD", field), "EXTFIELD").value(0);
        return set.IsNull() ? QString() : s.Values(set).value("NAME");
    }

    QTemporaryDir dir;
    RudCtrl::TRuDRoot* top = nullptr;
    ExplDr::TRepository* repository = nullptr;
};

TEST_F(ExplImpDbTest, FirebirdDomainsAndNowDefaultsImportIntoAttributeSets)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    const QString fdb = dir.filePath(QStringLiteral("shop.fdb"));
    QProcess p;
    // Sends error output along with normal output, so that the skip message further down can show
    // both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q")});
    // Each column stands for one case: TOTAL takes everything from its domain, MADE has a 'now'
    // default of its own, PLACED has one through its domain, ID is merely NOT NULL, and NOTE has
    // no rule at all.
    p.write(
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA';\n"
            "CREATE DOMAIN MONEY AS NUMERIC(9, 2) DEFAULT 0 NOT NULL CHECK (VALUE >= 0);\n"
            "CREATE DOMAIN STAMP AS TIMESTAMP DEFAULT 'now';\n"
            "CREATE GENERATOR GEN_ORDER;\n"
            "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, TOTAL MONEY, MADE TIMESTAMP DEFAULT 'now' NOT NULL,"
            " PLACED STAMP, NOTE VARCHAR(20));\nCOMMIT;\nQUIT;\n")
            .arg(fdb)
            .toUtf8());
    // Ends the input of isql, so that it cannot wait for more commands.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // The database file, not the exit code, decides whether the engine works here; without it the
    // test is skipped rather than failed.
    if (!QFileInfo::exists(fdb))
        GTEST_SKIP() << "Firebird: the embedded engine cannot make a database: " << p.readAll().toStdString();
    addAlias(QStringLiteral("Fb"), QStringLiteral("QUILLITE"),
             {QStringLiteral("DATABASE NAME=") + fdb, QStringLiteral("USER NAME=SYSDBA")});
    makeTree();
    repository->NewDictionary({QStringLiteral("Main"), QStringLiteral("Repo"), QStringLiteral("DICT"), QString()});
    TExploreObject* fb = top->Find(QStringLiteral(":Databases/Fb"));
    ASSERT_NE(fb, nullptr);

    ExplImp::TDRImport import(repository);
    import.ImportDb(fb, false, true);
    // A version 2.0 dictionary is not asked about.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    TDrStore& s = *repository->DRHandle();
    QStringList fields;
    for (const TDrObjId& id : s.Related(s.FindObject("TABLE", "ORDERS"), "FIELD")) fields << s.Values(id).value("NAME");
    // Sorted because the order of the fields is not what is checked.
    fields.sort();
    EXPECT_EQ(fields, QStringList({"ID", "MADE", "NOTE", "PLACED", "TOTAL"}));
    // The domain's set, used by the column directly.
    EXPECT_EQ(setOf("TOTAL"), QStringLiteral("MONEY"));
    // The text is stored without the word CHECK and its outer parentheses.
    EXPECT_EQ(value("EXTFIELD", "MONEY", "SRVCHECK"), QStringLiteral("VALUE >= 0"));
    EXPECT_EQ(value("EXTFIELD", "MONEY", "DEFAULT"), QStringLiteral("0"));
    EXPECT_EQ(value("EXTFIELD", "MONEY", "REQUIRED"), QStringLiteral("True"));
    EXPECT_EQ(value("EXTFIELD", "MONEY", "SRVDOMAINNAME"), QStringLiteral("MONEY"));
    // 'now' defaults, the column's own and a domain's.
    EXPECT_EQ(setOf("MADE"), QStringLiteral("ORDERSMADE"));
    // The server's 'now' is stored as getdate(). The set's name is the table's name followed by
    // the field's: ORDERS and MADE.
    EXPECT_EQ(value("EXTFIELD", "ORDERSMADE", "DEFAULT"), QStringLiteral("getdate()"));
    EXPECT_EQ(value("EXTFIELD", "ORDERSMADE", "REQUIRED"), QStringLiteral("True"));
    EXPECT_EQ(setOf("PLACED"), QStringLiteral("STAMP"));
    EXPECT_EQ(value("EXTFIELD", "STAMP", "DEFAULT"), QStringLiteral("getdate()"));
    // NOT NULL alone is enough for a column set, even without a default or a check.
    EXPECT_EQ(setOf("ID"), QStringLiteral("ORDERSID"));
    EXPECT_EQ(value("EXTFIELD", "ORDERSID", "REQUIRED"), QStringLiteral("True"));
    EXPECT_TRUE(setOf("NOTE").isEmpty());
    // The dictionary root shows them.
    EXPECT_EQ(repository->Find(QStringLiteral("DATABASE/Fb/TABLE/ORDERS/FIELD/MADE"))
                  ->NameDisplayText(QStringLiteral("EXTFIELD")),
              QStringLiteral("ORDERSMADE"));
    // Importing again changes nothing; a domain alone updates its set.
    const QByteArray before = s.ExportBytes();
    import.ImportDb(fb, false, true);
    // Comparing the whole export catches doubled objects and relations as well as changed values.
    EXPECT_EQ(repository->DRHandle()->ExportBytes(), before);
    import.ImportDomain(fb, top->Find(QStringLiteral(":Databases/Fb/Domains/STAMP")));
    EXPECT_EQ(repository->DRHandle()->ExportBytes(), before);
}

TEST_F(ExplImpDbTest, AnOlderDictionaryIsAskedAboutOncePerImport)
{
    const QString shop = dir.filePath(QStringLiteral("shop.sqlite"));
    kxtest::RunSqliteShell(shop, "CREATE TABLE orders (id INTEGER PRIMARY KEY);\n");
    addAlias(QStringLiteral("Shop"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + shop});
    // The registration is global, so it is taken back at the end of the test.
    ExplDb::RegisterDbExplorer([](TExploreObject* parent) -> ExplDb::TDb* { return new DbSql::TDbSQL(parent); },
                               QStringLiteral("SQLITE"));
    // The last argument makes a dictionary of version 10, old enough for the question. It exists
    // already, so it is registered below rather than created with NewDictionary.
    TDrStore::Create(dir.filePath(QStringLiteral("repo.sqlite")), QStringLiteral("OLDDR"), 10);
    makeTree();
    repository->DRRegister({QStringLiteral("Old"), QStringLiteral("Repo"), QStringLiteral("OLDDR"), QString()});
    TExploreObject* db = top->Find(QStringLiteral(":Databases/Shop"));
    ASSERT_NE(db, nullptr);
    // Opens the repository before reading, so that the number is that of the dictionary as the
    // import left it.
    const auto version = [&] {
        repository->Open();
        return repository->NameDisplayText(QStringLiteral("VERSIONNUM"));
    };
    // The cases share one dictionary, so their order counts. Cancel must come first, while orders
    // is not yet loaded, and Yes last, because after the upgrade to 20 there is nothing left to
    // ask.
    struct Case {
        const char* name;
        TModalResult answer;
        bool loaded;
        bool rules;
        QString version;
    } cases[] = {
        {"Cancel stops", mrCancel, false, true, QStringLiteral("10")},
        {"No imports without rules", mrNo, true, false, QStringLiteral("10")},
        {"Yes upgrades", mrYes, true, true, QStringLiteral("20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kx::DialogScript::clear();
        // Help shows the question's topic and asks again.
        kx::resetHelp();
        // Two answers are enough for two imports: Help brings the question back, the second answer
        // settles it, and the second import reuses that answer.
        kx::DialogScript::push(mrHelp);
        kx::DialogScript::push(c.answer);
        // The import object keeps the answer, so each case needs a new one to be asked again.
        ExplImp::TDRImport import(repository);
        import.ImportDb(db, false, true);
        import.ImportDb(db, false, true);
        const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
        // Both records come from the first import, the question and its repetition after Help. A
        // second round of asking would raise the count.
        ASSERT_EQ(asked.size(), 2);
        for (const kx::DialogRecord& question : asked) {
            EXPECT_EQ(question.text, QStringLiteral("Upgrade VQE Dictionary to version 2.0 ?"));
            EXPECT_EQ(question.helpContext, 4051);
        }
        EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context 4051")});
        // After No the tables still load, but the import has switched its rules off.
        EXPECT_EQ(import.ImpConstr(), c.rules);
        EXPECT_EQ(version(), c.version);
        EXPECT_EQ(repository->DRHandle()->FindObject("TABLE", "orders").IsNull(), !c.loaded);
    }
    ExplDb::UnregisterDbExplorer(QStringLiteral("SQLITE"));
}

} // namespace
