#include "VqeTestSupport.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/MetaLists.h"
#include "vqe/Session.h"

#include <sqlite3.h>

#include <functional>

using vqetest::EngineTest;

namespace {

// A standard database: a folder of tables, each its own SQLite file with the
// Paradox or dBASE extension, holding one table of the file's base name.
class StandardTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("tables"));
        vqetest::sqlite3(path("tables/country.DB"),
                         "CREATE TABLE country (code CHAR(2) PRIMARY KEY, name VARCHAR(40) NOT NULL,"
                         " area INTEGER CHECK (area > 0), capital VARCHAR(30) DEFAULT 'n/a');\n"
                         "INSERT INTO country (code, name, area) VALUES ('AA', 'Aland', 10), ('BB', 'Bland', 20);\n");
        vqetest::sqlite3(path("tables/orders.dbf"),
                         "CREATE TABLE orders (no INTEGER, country CHAR(2) NOT NULL REFERENCES country(code), amount REAL);\n"
                         "CREATE INDEX orders_country ON orders (country);\n"
                         "INSERT INTO orders VALUES (1, 'AA', 5), (2, 'AA', 7), (3, 'BB', 1);\n");
        writeFile("tables/readme.txt", "not a table");
        Session().SetConfigMode(cfmSession);
        Session().AddStandardAlias(QStringLiteral("Std"), path("tables"), QStringLiteral("PARADOX"));
    }
};

TEST_F(StandardTest, TablesAreTheFolderFilesWithTheirTypes)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    EXPECT_EQ(db.GetTableNames(), (QStringList{QStringLiteral("country.DB"), QStringLiteral("orders.dbf")}));
    const QList<TVqeTableInfo> tables = db.Handle()->Tables(false);
    EXPECT_EQ(tables[0].Type, QStringLiteral("PARADOX"));
    EXPECT_EQ(tables[1].Type, QStringLiteral("DBASE"));
    EXPECT_EQ(db.Handle()->Columns(QStringLiteral("country.DB")).size(), 4);
    EXPECT_EQ(db.Handle()->Indexes(QStringLiteral("orders")).value(0).Columns, QStringList{QStringLiteral("country")});
}

TEST_F(StandardTest, QueriesJoinTablesOfSeveralFiles)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Std"));
    q.SetSQL(QStringLiteral("SELECT c.name, sum(o.amount) AS total FROM country c JOIN orders o ON o.country = c.code "
                            "GROUP BY c.name ORDER BY c.name"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName(QStringLiteral("total"))->AsFloat(), 12.0);
}

TEST_F(StandardTest, TableRulesHoldAndChangesReachTheFiles)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    struct Case {
        const char* sql;
        int native;
    };
    const Case refused[] = {
        {"INSERT INTO country (code) VALUES ('CC')", SQLITE_CONSTRAINT_NOTNULL},
        {"INSERT INTO country (code, name, area) VALUES ('CC', 'C', -1)", SQLITE_CONSTRAINT_CHECK},
        {"INSERT INTO country (code, name) VALUES ('AA', 'again')", SQLITE_CONSTRAINT_PRIMARYKEY},
    };
    for (const Case& c : refused) {
        try {
            db.Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Errors(1).NativeError, c.native) << c.sql;
        }
    }
    db.Execute(QStringLiteral("INSERT INTO country (code, name, area) VALUES ('CC', 'Cland', 3)"));
    // References between the table files hold both ways.
    const Case references[] = {
        {"INSERT INTO orders VALUES (9, 'ZZ', 1)", SQLITE_CONSTRAINT_TRIGGER},
        {"UPDATE orders SET country = 'ZZ' WHERE no = 1", SQLITE_CONSTRAINT_TRIGGER},
        {"DELETE FROM country WHERE code = 'AA'", SQLITE_CONSTRAINT_TRIGGER},
        {"UPDATE country SET code = 'AX' WHERE code = 'AA'", SQLITE_CONSTRAINT_TRIGGER},
    };
    for (const Case& c : references) {
        try {
            db.Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Errors(1).NativeError, c.native) << c.sql;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("orders refers to country"))) << e.Message().toStdString();
        }
    }
    db.Execute(QStringLiteral("INSERT INTO orders VALUES (9, 'CC', 1)"));
    db.Execute(QStringLiteral("UPDATE country SET name = 'Aland2' WHERE code = 'AA'"));
    db.Execute(QStringLiteral("DELETE FROM orders WHERE country = 'BB'"));
    db.Execute(QStringLiteral("DELETE FROM country WHERE code = 'BB'"));
    EXPECT_EQ(vqetest::sqlite3(path("tables/orders.dbf"), "SELECT count(*) FROM orders;"), QStringLiteral("3\n"));
    EXPECT_EQ(vqetest::sqlite3(path("tables/country.DB"), "SELECT capital FROM country WHERE code = 'CC';"),
              QStringLiteral("n/a\n"));
}

TEST_F(StandardTest, TableOpenAndBadNames)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("Std"));
    t.SetTableName(QStringLiteral("orders.dbf"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.GetStringProp(curTableType), QStringLiteral("DBASE"));
    t.Close();
    for (const char* name : {"nosuch", "../tables/orders", "readme.txt"}) {
        t.SetTableName(QString::fromUtf8(name));
        EXPECT_THROW(t.Open(), EDBEngineError) << name;
    }
    Session().AddStandardAlias(QStringLiteral("NoFolder"), path("missing"), QStringLiteral("PARADOX"));
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("NoFolder"));
    EXPECT_THROW(db.Open(), EDBEngineError);
}

TEST_F(StandardTest, IndexesAreAddedAndDroppedWithTheirNamesQuoted)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    const QString file = path("tables/country.DB");
    // A name with quotes, blanks and a semicolon stays a name.
    const QString odd = QStringLiteral("by \"name\"; DROP TABLE country");
    DbiAddIndex(&db, QStringLiteral("country.DB"), QStringLiteral("PARADOX"),
                TVqeIndexDesc{odd, {QStringLiteral("name"), QStringLiteral("area")}, {false, true}, true});
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT name || '|' || \"unique\" FROM pragma_index_list('country') WHERE origin = 'c';"),
              odd + QStringLiteral("|1\n"));
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT group_concat(name || ':' || \"desc\", ',') FROM pragma_index_xinfo("
                                     "'by \"name\"; DROP TABLE country') WHERE key;"),
              QStringLiteral("name:0,area:1\n"));
    // The engine's list shows it.
    TVqeResult indexes = DbiOpenIndexList(&db, QStringLiteral("country.DB"), QStringLiteral("PARADOX"));
    bool listed = false;
    for (const auto& row : indexes.Rows)
        listed = listed || row[0].toString() == odd;
    EXPECT_TRUE(listed);

    // Bad requests: no columns, a column or table that is not there, a
    // second index of the name, the primary index, an index not there.
    const struct {
        const char* what;
        std::function<void()> call;
        int code;
    } bad[] = {
        {"no columns", [&] { DbiAddIndex(&db, QStringLiteral("country.DB"), QString(), TVqeIndexDesc{QStringLiteral("x"), {}, {}, false}); },
         VqeErr::InvalidParam},
        {"no such column", [&] { DbiAddIndex(&db, QStringLiteral("country.DB"), QString(), TVqeIndexDesc{QStringLiteral("x"), {QStringLiteral("nope")}, {}, false}); },
         VqeErr::InvalidParam},
        {"no such table", [&] { DbiAddIndex(&db, QStringLiteral("nope.DB"), QString(), TVqeIndexDesc{QStringLiteral("x"), {QStringLiteral("name")}, {}, false}); },
         VqeErr::NoTable},
        {"same name", [&] { DbiAddIndex(&db, QStringLiteral("country.DB"), QString(), TVqeIndexDesc{odd, {QStringLiteral("code")}, {}, false}); },
         VqeErr::SqlError},
        {"primary", [&] { DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("sqlite_autoindex_country_1"), QString()); },
         VqeErr::NoTable},
        {"not there", [&] { DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("missing"), QString()); }, VqeErr::NoTable},
    };
    for (const auto& b : bad) {
        try {
            b.call();
            ADD_FAILURE() << b.what << ": nothing raised";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), b.code) << b.what << ": " << e.Message().toStdString();
        }
    }

    // An expression index another tool made is listed, its key unnamed.
    vqetest::sqlite3(file, "CREATE INDEX by_upper ON country (upper(name));\n");
    for (const TVqeIndex& i : db.Handle()->Indexes(QStringLiteral("country.DB")))
        if (i.Name == u"by_upper")
            EXPECT_EQ(i.Columns, QStringList{QString()});
    DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("by_upper"), QString());

    // Dropped by its tag name (a dBASE index), the other index stays.
    DbiDeleteIndex(&db, QStringLiteral("country.DB"), QString(), odd);
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT count(*) FROM pragma_index_list('country') WHERE origin = 'c';"), QStringLiteral("0\n"));
    EXPECT_EQ(vqetest::sqlite3(path("tables/orders.dbf"), "SELECT name FROM pragma_index_list('orders');"),
              QStringLiteral("orders_country\n"));
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT count(*) FROM country;"), QStringLiteral("2\n"));
}

} // namespace
