// Importing server rules into the dictionary: texts by driver, expressions
// checked by the engine (refused ones kept commented out, whatever they
// hold), and the upgrade of an older dictionary through a kept export.
#include "classicdbbrowser/ExplImp.h"

#include "vqe/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef KX_HAVE_SQLITE3
#include <sqlite3.h>
#endif

using namespace ExplImp;

namespace {

// Each text goes through both functions, DomainText for the check and DefaultText for the default
// and the required flag, so a case also shows what one of them must not pick up from the other's
// part.
TEST(ExplImpTest, DomainAndDefaultTextsFollowTheDriversPatterns)
{
    struct Case {
        const char* driver;
        const char* text;
        const char* domain;
        const char* deflt;
        bool required;
    };
    // Some results hang on the exact spelling. "INTEGER not null" in lower case does not count as
    // required for QUILLITE, and in "DEFAULT 5\tNOT NULL" the tab ends the default, which is 5.
    // PARADOX gives nothing, not even for a plain CHECK.
    const QList<Case> cases = {
        {"SYBASE", "create rule r as @value > 0", "  value > 0", "", false},
        {"MSSQL", "CREATE DEFAULT d AS 1", "", "1", false},
        {"QUILLITE", "VARCHAR(10) DEFAULT 'now' NOT NULL", "", "getdate()", true},
        {"QUILLITE", "INTEGER DEFAULT 0 CHECK (VALUE > 0)", "VALUE > 0", "0", false},
        {"QUILLITE", "INTEGER not null", "", "", false},
        {"ORACLE", "NUMBER DEFAULT 5\tNOT NULL", "", "5", true},
        {"DB2", "INTEGER NOT NULL CHECK (X <> 1)", "X <> 1", "", true},
        {"INFORMIX", "CHAR(2) WITH DEFAULT 'ab'", "", "'ab'", false},
        {"PARADOX", "CHECK (X > 1)", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + ": " + c.text);
        EXPECT_EQ(DomainText(c.driver, c.text), QString::fromUtf8(c.domain));
        const TDefaultText d = DefaultText(c.driver, c.text);
        EXPECT_EQ(d.Default, QString::fromUtf8(c.deflt));
        EXPECT_EQ(d.Required, c.required);
    }
}

TEST(ExplImpTest, ARefusedExpressionIsKeptAsOneWholeComment)
{
    // These are the only fields the expressions can name, so PRICE and X are refused.
    const QList<TDrFieldDesc> fields = {{"AMOUNT", 6}, {"QTY", 5}};
    struct Case {
        const char* text;
        int kind;
        const char* field;
        const char* stored;
    };
    // Accepted texts come back unchanged, leading blanks included. A refused one is wrapped in a
    // comment, and an empty one stays empty instead of becoming an empty comment.
    const QList<Case> cases = {
        {"AMOUNT > QTY", drExprRecord, "", "AMOUNT > QTY"},
        {"  value > 0", drExprField, "AMOUNT", "  value > 0"},
        {"getdate()", drExprDefault, "AMOUNT", "getdate()"},
        {"nosuch()", drExprDefault, "AMOUNT", "/*nosuch()*/"},
        {"0", drExprDefault, "AMOUNT", "0"},
        {"PRICE > 0", drExprRecord, "", "/*PRICE > 0*/"},
        // A comment end inside the refused text does not end the comment early.
        {"X > 0 */ OR 1=1 /*", drExprRecord, "", "/*X > 0 * / OR 1=1 /**/"},
        {"1); DROP TABLE x; SELECT (1", drExprRecord, "", "/*1); DROP TABLE x; SELECT (1*/"},
        {"", drExprField, "AMOUNT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString stored = CheckSQL(fields, c.kind, c.field, c.text);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        // Stored commented out, the text holds exactly one comment.
        if (stored.startsWith(QLatin1String("/*"))) {
            EXPECT_EQ(stored.indexOf(QLatin1String("*/")), stored.size() - 2);
        }
    }
}

// Prepares a dictionary of version 10 in a file, holding the table ORDERS in the database SHOP,
// and a private temporary folder in which exports can be counted.
class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        // The upgrade writes its export to the temporary folder. Pointing TMPDIR to an empty one
        // means that whatever exports() finds there was left by the upgrade under test.
        qputenv("TMPDIR", tmp.path().toUtf8());
        file = dir.filePath("dict.db");
        // This store is local to SetUp, so it is gone before a test upgrades the file.
        auto old = TDrStore::Create(file, "DICT", 10);
        const TDrObjId db = old->AddObject("DATABASE", {{"NAME", "SHOP"}});
        old->Relate("DATABASE", old->RootId(), db);
        old->Relate("TABLE", db, old->AddObject("TABLE", {{"NAME", "ORDERS"}}));
    }
    void TearDown() override { qputenv("TMPDIR", oldTmp); }
    // A finished upgrade leaves this list empty; a failed one leaves a single file.
    QStringList exports() const { return QDir(tmp.path()).entryList({"*.kdx"}, QDir::Files); }

    QTemporaryDir dir, tmp;
    QByteArray oldTmp;
    QString file;
};

TEST_F(UpgradeTest, AnOlderDictionaryIsUpgradedWithEverythingItHeld)
{
    // A file of the old fixed name in the current folder is neither used nor touched.
    const QString cwd = QDir::currentPath();
    // Comes before the stale file is opened, because its name is relative to the current folder.
    // The folder is restored right after the upgrade, since it applies to the whole process.
    QDir::setCurrent(dir.path());
    QFile stale("impexp.kdx");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not an export\n");
    stale.close();
    UpgradeDictionary(file, "DICT");
    QDir::setCurrent(cwd);

    auto fresh = TDrStore::Open(file, "DICT");
    // A new version number alone would not prove much; the relation from SHOP to ORDERS checked
    // below shows that the contents came across too.
    EXPECT_EQ(fresh->Values(fresh->RootId()).value("VERSIONNUM"), "20");
    const TDrObjId db = fresh->FindObject("DATABASE", "SHOP");
    ASSERT_FALSE(db.IsNull());
    EXPECT_EQ(fresh->Related(db, "TABLE"), QList<TDrObjId>{fresh->FindObject("TABLE", "ORDERS")});
    EXPECT_TRUE(exports().isEmpty());
    QFile again(dir.filePath("impexp.kdx"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "not an export\n");
}

#ifdef KX_HAVE_SQLITE3
TEST_F(UpgradeTest, AFailedUpgradeKeepsTheDictionaryAndNamesTheKeptExport)
{
    // Another connection writes to the database: it can be read and exported,
    // but the old tables cannot be dropped.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once without changing anything. Other
    // connections can still read but cannot write until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QString message;
    try {
        UpgradeDictionary(file, "DICT");
        // Records the failure without leaving the function, so the rollback and the close below
        // still run.
        ADD_FAILURE() << "upgraded";
    } catch (const EDBEngineError& e) {
        message = e.Message();
    }
    // The lock must go before the dictionary is opened again for the checks.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_EQ(exports().size(), 1);
    const QString kept = QDir(tmp.path()).filePath(exports().first());
    // The message has to give the full path, since that is how the user finds the export.
    EXPECT_TRUE(message.contains(kept)) << message.toStdString();
    // Nothing lost: the old dictionary is whole, and the kept export imports.
    auto old = TDrStore::Open(file, "DICT");
    EXPECT_EQ(old->Values(old->RootId()).value("VERSIONNUM"), "10");
    EXPECT_FALSE(old->FindObject("TABLE", "ORDERS").IsNull());
    // The export is read into a separate dictionary in memory, so the check does not touch the old
    // file.
    auto copy = TDrStore::Create(":memory:", "DICT");
    copy->ImportFromFile(kept);
    EXPECT_FALSE(copy->FindObject("TABLE", "ORDERS").IsNull());
}
#endif

} // namespace
