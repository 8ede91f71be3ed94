// An embedded Firebird database explored through the QUILLITE dialect and
// the definitions that ship with the package: its lists against what
// isql-fb lists on the same file, column types from the catalog's codes,
// a table created and dropped inside the dialect's own transaction, and a
// new table renamed before its first save.
#include "classicdbbrowser/DbSqlDialects.h"

#include "classicdbbrowser/RudCtrl.h"

#include "vqe/Session.h"

#include "ClassicUnits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

// Gives each test its own Firebird file in a temporary directory, made by isql-fb, and an explorer
// tree that reaches it through the alias Fb. What isql-fb lists is taken down first and serves as
// the expected value, so the explorer is measured against a separate reader. The tests then work
// on tree nodes, save, and ask the catalog through the dialect's own connection what really
// happened. Without isql-fb or a working embedded engine the tests are skipped, not failed.
class DbSqlQuilliteTest : public ::testing::Test {
protected:
    classictest::DatabaseUnits units{false};
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        classictest::IsolateSession(dir);
        // Set before isql-fb is started, because a child process inherits the environment: the
        // tool and the engine in this process then keep lock and temporary files in the same
        // private directory.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
        qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
        isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
        file = dir.filePath(QStringLiteral("shop.fdb"));
        // Later tests count on these objects: PRICE for scale and default, BALANCE for a type that
        // comes through a domain, the ORDERS row and key for surviving a change, and BIG for being
        // kept out of the tables.
        const QString made =
            run(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                               "CREATE DOMAIN MONEY AS NUMERIC(9, 2);\n"
                               "CREATE GENERATOR GEN_CUSTOMER;\n"
                               "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), PRICE "
                               "NUMERIC(4, 2) DEFAULT 0,"
                               " BALANCE MONEY);\n"
                               "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER INTEGER);\n"
                               "INSERT INTO ORDERS VALUES (1, 7);\n"
                               "CREATE VIEW BIG AS SELECT ID FROM CUSTOMERS WHERE ID > 10;\nCOMMIT;\nQUIT;\n")
                    .arg(file)
                    .toUtf8(),
                {});
        // The file's existence decides, since run() does not report an exit code; the tool's
        // output goes into the skip message.
        if (!QFileInfo::exists(file))
            GTEST_SKIP() << "Firebird: the embedded engine cannot make a database: " << made.toStdString();
        // isql-fb reads the file before the explorer holds it.
        tables = rows(
            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                           " AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        // Ordered by position, not by name, because the lists are compared element by element with
        // the explorer's column order.
        columns = rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                      "'CUSTOMERS' ORDER BY RDB$FIELD_POSITION"));
        DbSql::initialization();
        RudCtrl::MDManager()->Load();
        // The alias is added under cfmSession and the mode is put back to cmAll before the tree is
        // made, so that Fb is there when the tree lists its databases.
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("Fb"), QStringLiteral("QUILLITE"),
                           {QStringLiteral("DATABASE NAME=") + file, QStringLiteral("USER NAME=SYSDBA")});
        Session().SetConfigMode(cmAll);
        databases = new ExplDb::TDatabases(nullptr);
    }
    // Runs after a skip or a failed assertion in SetUp too. In that case databases is still null,
    // and finalization is left out together with the release. Otherwise the tree goes first, then
    // the dialects, then the session they worked through.
    void TearDown() override
    {
        if (databases) {
            databases->Release();
            DbSql::finalization();
        }
        ResetSession();
    }
    // Feeds the script to isql-fb on its standard input and returns all it printed. Error output
    // is merged in, so a failed statement shows up in the returned text.
    QString run(const QByteArray& script, const QStringList& args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(isql, QStringList{QStringLiteral("-q")} + args);
        p.write(script);
        // Ends the tool's input, so that it stops reading even if a script lacks QUIT; without
        // this the wait could last the full two minutes.
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return QString::fromUtf8(p.readAll());
    }
    // Runs one query on the shop file and returns a string for each printed line. With headings
    // off and blank lines dropped, a query of one column gives one entry per row. The sql must
    // come without its closing semicolon, which is added here.
    QStringList rows(const QString& sql) const
    {
        QStringList out;
        const QString text = run(QStringLiteral("SET HEADING OFF;\n%1;\nQUIT;\n").arg(sql).toUtf8(),
                                 {file, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) out << line.trimmed();
        return out;
    }
    // Finds a node by its path from the root, as in Fb/Tables/ORDERS. The result is null when
    // nothing is found or the object is not a TEObjects, so check it before use.
    TEObjects* node(const QString& path) { return dynamic_cast<TEObjects*>(databases->Find(path)); }

    // Holds the database files and is deleted with the fixture, which is after TearDown has
    // released the tree.
    QTemporaryDir dir;
    QString isql;
    QString file;
    QStringList tables;
    QStringList columns;
    ExplDb::TDatabases* databases = nullptr;
};

TEST_F(DbSqlQuilliteTest, ListsWhatIsqlListsWithTypesFromTheCatalogCodes)
{
    auto* fb = dynamic_cast<DbSql::TDbQuillite*>(databases->Children()->FindByName(QStringLiteral("Fb")));
    ASSERT_NE(fb, nullptr);
    fb->Open();
    fb->Properties()->Count();
    EXPECT_EQ(fb->IdentityText(), QStringLiteral("QUILLITE 3"));
    // Order counts in this comparison: the expected names were sorted by the server.
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Tables"))), tables);
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns"))), columns);
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Views"))), QStringList{QStringLiteral("BIG")});
    // Firebird makes a domain named RDB$ and a number for each column declared with a plain type,
    // so a list of MONEY alone shows that these are filtered out.
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Domains"))), QStringList{QStringLiteral("MONEY")});
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Generators"))), QStringList{QStringLiteral("GEN_CUSTOMER")});

    TEObjects* price = node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns/PRICE"));
    ASSERT_NE(price, nullptr);
    // A SMALLINT of catalog scale -2: NUMERIC(4, 2); its default stripped.
    EXPECT_EQ(price->NameDisplayText(QStringLiteral("Type")), QStringLiteral("NUMERIC(4, 2)"));
    // The catalog stores the default as its source text, DEFAULT 0; the keyword has to go.
    EXPECT_EQ(price->NameDisplayText(QStringLiteral("Default")), QStringLiteral("0"));
    // The displayed type leaves out the length of 40, which the statement for a copied table does
    // include.
    EXPECT_EQ(node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns/NAME"))->NameDisplayText(QStringLiteral("Type")),
              QStringLiteral("VARCHAR"));
    // Names compare without regard to case.
    EXPECT_EQ(node(QStringLiteral("Fb/Tables/customers")), node(QStringLiteral("Fb/Tables/CUSTOMERS")));
}

TEST_F(DbSqlQuilliteTest, ATableIsCreatedAndDroppedInsideTheDialectsTransaction)
{
    TEObjects* list = node(QStringLiteral("Fb/Tables"));
    ASSERT_NE(list, nullptr);
    // Quillite names are upper case; a blank keeps the name in quotes.
    TExploreObject* made = list->New(QStringLiteral("new table"));
    made->EndModifying();
    EXPECT_EQ(made->Name(), QStringLiteral("NEW TABLE"));
    // The statement can be read before anything is saved. The quotes are required, since an
    // unquoted name cannot hold a blank.
    EXPECT_EQ(made->GetObjectText(2), QStringLiteral("CREATE TABLE \"NEW TABLE\" (ID INTEGER)"));
    made->Save();
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Fb")));
    // The count below runs on the same connection, which would see the new table even uncommitted.
    // This check is what shows that Save ended its transaction.
    EXPECT_FALSE(fb->Database()->InTransaction());
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEW TABLE'")),
        QStringLiteral("1"));
    made->Delete();
    // The drop is saved through the parent list, not through the deleted node.
    list->Save();
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NEW TABLE'")),
        QStringLiteral("0"));
}

TEST_F(DbSqlQuilliteTest, ANewTableRenamedBeforeItsFirstSaveKeepsItsStartingText)
{
    TEObjects* list = node(QStringLiteral("Fb/Tables"));
    ASSERT_NE(list, nullptr);
    TExploreObject* made = list->New(QStringLiteral("draft"));
    // The rename comes while the object is still being made, so the statement must take the new
    // name and keep its starting column.
    made->Rename(QStringLiteral("ledger"));
    made->EndModifying();
    EXPECT_EQ(made->Name(), QStringLiteral("LEDGER"));
    EXPECT_EQ(made->GetObjectText(2), QStringLiteral("CREATE TABLE \"LEDGER\" (ID INTEGER)"));
    made->Save();
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Fb")));
    // No table was made under the first name and renamed afterwards: the server only ever hears of
    // LEDGER.
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DRAFT'")),
        QStringLiteral("0"));
    EXPECT_EQ(fb->QueryForString(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                                "RDB$RELATION_NAME = 'LEDGER'")),
              QStringLiteral("ID"));
}

// A UTF-8 database with a table named "KEEP" (its quotes part of the
// name) beside KEEP, and one with non-Latin names: the explorer lists them
// as they are, and dropping the quoted one leaves KEEP and its row.
TEST_F(DbSqlQuilliteTest, HostileAndNonLatinNamesAreListedAndDroppedExactly)
{
    const QString utf = dir.filePath(QStringLiteral("utf.fdb"));
    // SET NAMES comes before the database is created, so the script's UTF-8 bytes are read as
    // such. Inside a quoted name a doubled quote stands for one: """KEEP""" is the name KEEP with
    // a quote on each side, and "x""; --" is the name x"; --.
    const QString made =
        run(QStringLiteral("SET NAMES UTF8;\n"
                           "CREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n"
                           "CREATE TABLE KEEP (ID INTEGER);\n"
                           "CREATE TABLE \"\"\"KEEP\"\"\" (ID INTEGER);\n"
                           "CREATE TABLE \"имя таблицы\" (\"имя\" VARCHAR(20), \"x\"\"; --\" INTEGER);\n"
                           "INSERT INTO KEEP VALUES (1);\nCOMMIT;\nQUIT;\n")
                .arg(utf)
                .toUtf8(),
            {});
    ASSERT_TRUE(QFileInfo::exists(utf)) << made.toStdString();
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Utf"), QStringLiteral("QUILLITE"),
                       {QStringLiteral("DATABASE NAME=") + utf, QStringLiteral("USER NAME=SYSDBA")});
    Session().SetConfigMode(cmAll);
    // The tree was built before this alias was added and has to be read again to show it.
    databases->Refresh();
    TEObjects* list = node(QStringLiteral("Utf/Tables"));
    ASSERT_NE(list, nullptr);
    QStringList listed = childNames(list);
    // Sorting by character code makes the expected order independent of the server's collation:
    // the quote comes before K, and K before the Cyrillic letters.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"\"KEEP\"", "KEEP", "имя таблицы"}));
    auto* nonLatin = dynamic_cast<TEObjects*>(list->Children()->FindByName(QStringLiteral("имя таблицы")));
    ASSERT_NE(nonLatin, nullptr);
    auto* columnsSet = dynamic_cast<TEObjects*>(nonLatin->Children()->FindByName(QStringLiteral("Columns")));
    ASSERT_NE(columnsSet, nullptr);
    EXPECT_EQ(childNames(columnsSet), (QStringList{"имя", "x\"; --"}));

    // The quotes are part of the name searched for; without them this would find the other table.
    TExploreObject* quoted = list->Children()->FindByName(QStringLiteral("\"KEEP\""));
    ASSERT_NE(quoted, nullptr);
    quoted->Delete();
    list->Save();
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Utf")));
    ASSERT_NE(fb, nullptr);
    // Between single quotes a double quote is an ordinary character, so this matches the quoted
    // name and not KEEP.
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '\"KEEP\"'")),
        QStringLiteral("0"));
    // Had the drop lost the quotes and hit KEEP, this query would fail for want of a table.
    EXPECT_EQ(fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM KEEP")), QStringLiteral("1"));
}

} // namespace

namespace {
// A table dropped on the tables: the copy is made with every column and
// its type (character lengths, precision and scale), the source untouched.
TEST_F(DbSqlQuilliteTest, ATableCopiedOntoTheTablesKeepsItsColumnsAndTypes)
{
    TEObjects* list = node(QStringLiteral("Fb/Tables"));
    TExploreObject* customers = node(QStringLiteral("Fb/Tables/CUSTOMERS"));
    ASSERT_TRUE(list && customers);
    // CanAcceptObject says which ways of dropping are allowed; Accept then carries out the chosen
    // one.
    ASSERT_TRUE(list->CanAcceptObject(customers).contains(atCopy));
    TExploreObject* made = list->Accept(customers, atCopy);
    ASSERT_NE(made, nullptr);
    made->EndModifying();
    // CUSTOMERS is taken in this list, so the copy gets a number after its name.
    EXPECT_EQ(made->Name(), QStringLiteral("CUSTOMERS1"));
    // BALANCE was declared with the domain MONEY and arrives as the type beneath it, NUMERIC(9,
    // 2). The expected text carries names and types, without the key, NOT NULL or the default.
    EXPECT_EQ(made->GetObjectText(2),
              QStringLiteral("CREATE TABLE \"CUSTOMERS1\" (  \"ID\" INTEGER,   \"NAME\" VARCHAR(40),   "
                             "\"PRICE\" NUMERIC(4, 2),   \"BALANCE\" NUMERIC(9, 2))"));
    made->Save();
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Fb")));
    // Returns a table's columns as one string of name, type code, character length and scale.
    // Types are kept in RDB$FIELDS, hence the join. The inner query sorts by position so that LIST
    // joins the columns in that order, and COALESCE is needed because a null length would turn the
    // column's whole entry into null.
    const auto typesOf = [&](const char* table) {
        return fb->QueryForString(
            QStringLiteral(
                "SELECT LIST(TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' || "
                "COALESCE(f.RDB$CHARACTER_LENGTH, 0)"
                " || ' ' || f.RDB$FIELD_SCALE, ';') FROM (SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                "'%1'"
                " ORDER BY RDB$FIELD_POSITION) rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE")
                .arg(QLatin1String(table)));
    };
    // Read against the statement above: 8 is INTEGER, 37 is VARCHAR with its 40 characters, 7 is
    // SMALLINT. A NUMERIC is an integer with a negative scale, so PRICE is 7 with -2 and BALANCE 8
    // with -2.
    EXPECT_EQ(typesOf("CUSTOMERS1"), QStringLiteral("ID 8 0 0;NAME 37 40 0;PRICE 7 0 -2;BALANCE 8 0 -2"));
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Tables/CUSTOMERS1/Columns"))), columns);
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns"))), columns);
}
} // namespace

namespace {
// A column dropped on another table's columns is added to that table with
// its type, in place: the table keeps its rows and its key, and nothing
// asks to confirm a loss of data.
TEST_F(DbSqlQuilliteTest, AColumnCopiedOntoAnotherTableArrivesWithItsType)
{
    TEObjects* columnsOfOrders = node(QStringLiteral("Fb/Tables/ORDERS/Columns"));
    TExploreObject* name = node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns/NAME"));
    ASSERT_TRUE(columnsOfOrders && name);
    ASSERT_TRUE(columnsOfOrders->CanAcceptObject(name).contains(atCopy));
    TExploreObject* made = columnsOfOrders->Accept(name, atCopy);
    ASSERT_NE(made, nullptr);
    made->EndModifying();
    // ORDERS has no column of this name, so no number is added, unlike the copied table
    // CUSTOMERS1.
    EXPECT_EQ(made->Name(), QStringLiteral("NAME"));
    TExploreObject* orders = node(QStringLiteral("Fb/Tables/ORDERS"));
    // The column is added in place: the table keeps its rows and key.
    EXPECT_EQ(orders->GetObjectText(2), QStringLiteral("ALTER TABLE \"ORDERS\" ADD  \"NAME\" VARCHAR(40)"));
    // The new column is part of the table's definition, so the table is the object that is saved.
    orders->Save();
    auto* fb = dynamic_cast<DbSql::TDbSQL*>(databases->Children()->FindByName(QStringLiteral("Fb")));
    EXPECT_EQ(fb->QueryForString(
                  QStringLiteral("SELECT f.RDB$FIELD_TYPE || ' ' || f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS rf"
                                 " JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                                 " WHERE rf.RDB$RELATION_NAME = 'ORDERS' AND rf.RDB$FIELD_NAME = 'NAME'")),
              QStringLiteral("37 40"));
    // The row from the fixture is still 1 and 7; the added column is null in it, which COALESCE
    // shows as a dash.
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT ID || '|' || CUSTOMER || '|' || COALESCE(NAME, '-') FROM ORDERS")),
        QStringLiteral("1|7|-"));
    // A table rebuilt from column names and types alone would have lost its key.
    EXPECT_EQ(
        fb->QueryForString(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                                          "'ORDERS' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")),
        QStringLiteral("1"));
    // The source still has all its columns: the drop was a copy, not a move.
    EXPECT_EQ(childNames(node(QStringLiteral("Fb/Tables/CUSTOMERS/Columns"))), columns);
}
} // namespace
