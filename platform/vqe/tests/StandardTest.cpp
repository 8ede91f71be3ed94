/*
 * Checks a database that is a folder of SQLite files, one table to a file. SetUp builds two tables
 * with the sqlite3 client and names the folder with the alias Std; the tests then reach it through
 * TDatabase, TQuery, TTable and the Dbi functions. Results are often read back with the client
 * straight from the file, so they do not depend on the engine's own view. Small helpers build the
 * column, check and reference descriptions that DbiCreateTable takes. Refused requests are
 * followed by a look at the folder, because a failed call must leave no file and change no table.
 */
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
    // The base set-up runs first because the folder path is used right after it, and the folder
    // must exist before the client runs, since SQLite creates a database file but not its
    // directory.
    void SetUp() override
    {
        EngineTest::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("tables"));
        vqetest::sqlite3(path("tables/country.DB"),
                         "CREATE TABLE country (code CHAR(2) PRIMARY KEY, name VARCHAR(40) NOT NULL,"
                         " area INTEGER CHECK (area > 0), capital VARCHAR(30) DEFAULT 'n/a');\n"
                         "INSERT INTO country (code, name, area) VALUES ('AA', 'Aland', 10), ('BB', 'Bland', 20);\n");
        // The reference names a table in another file. SQLite checks foreign keys only within one
        // database, so on its own it could not hold this one.
        vqetest::sqlite3(
            path("tables/orders.dbf"),
            "CREATE TABLE orders (no INTEGER, country CHAR(2) NOT NULL REFERENCES country(code), amount REAL);\n"
            "CREATE INDEX orders_country ON orders (country);\n"
            "INSERT INTO orders VALUES (1, 'AA', 5), (2, 'AA', 7), (3, 'BB', 1);\n");
        // Lies in the folder without a table extension, so it must not be listed or opened as a
        // table.
        writeFile("tables/readme.txt", "not a table");
        // The alias goes into the session only and is not part of the persistent configuration.
        Session().SetConfigMode(cfmSession);
        // PARADOX is the alias's default driver; orders.dbf is still expected to be a DBASE table,
        // so the extension decides.
        Session().AddStandardAlias(QStringLiteral("Std"), path("tables"), QStringLiteral("PARADOX"));
    }
};

TEST_F(StandardTest, TablesAreTheFolderFilesWithTheirTypes)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    // Names keep the extension and its case as they stand in the folder.
    EXPECT_EQ(db.GetTableNames(), (QStringList{QStringLiteral("country.DB"), QStringLiteral("orders.dbf")}));
    const QList<TVqeTableInfo> tables = db.Handle()->Tables(false);
    EXPECT_EQ(tables[0].Type, QStringLiteral("PARADOX"));
    EXPECT_EQ(tables[1].Type, QStringLiteral("DBASE"));
    EXPECT_EQ(db.Handle()->Columns(QStringLiteral("country.DB")).size(), 4);
    // The table is found without its extension too. value(0) gives an empty index for an empty
    // list, so a missing index fails the comparison instead of reading past the end.
    EXPECT_EQ(db.Handle()->Indexes(QStringLiteral("orders")).value(0).Columns, QStringList{QStringLiteral("country")});
}

TEST_F(StandardTest, QueriesJoinTablesOfSeveralFiles)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Std"));
    // Each table lives in its own file, yet the statement names them plainly, without extension or
    // schema.
    q.SetSQL(QStringLiteral("SELECT c.name, sum(o.amount) AS total FROM country c JOIN orders o ON o.country = c.code "
                            "GROUP BY c.name ORDER BY c.name"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    // The first record is Aland, whose orders are 5 and 7, hence 12. Small whole numbers are exact
    // as doubles, so plain equality is enough.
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
    // Each row breaks one rule. The last one leaves area out, and a CHECK on NULL passes, so the
    // duplicate key alone is at fault.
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
            // The native code sits in entry 1 of the error list, and it is SQLite's extended code,
            // which tells the kinds of constraint apart.
            EXPECT_EQ(e.Errors(1).NativeError, c.native) << c.sql;
        }
    }
    // capital is left out so that its default can be read from the file at the end.
    db.Execute(QStringLiteral("INSERT INTO country (code, name, area) VALUES ('CC', 'Cland', 3)"));
    // References between the table files hold both ways.
    const Case references[] = {
        {"INSERT INTO orders VALUES (9, 'ZZ', 1)", SQLITE_CONSTRAINT_TRIGGER},
        {"UPDATE orders SET country = 'ZZ' WHERE no = 1", SQLITE_CONSTRAINT_TRIGGER},
        {"DELETE FROM country WHERE code = 'AA'", SQLITE_CONSTRAINT_TRIGGER},
        {"UPDATE country SET code = 'AX' WHERE code = 'AA'", SQLITE_CONSTRAINT_TRIGGER},
    };
    // The first two cases point an order at a missing country; the last two take away a country
    // that orders 1 and 2 use. The expected code is the trigger one, not SQLite's foreign key
    // code.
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
    // AA is referred to, but changing its name leaves the key alone, so the update is allowed.
    db.Execute(QStringLiteral("UPDATE country SET name = 'Aland2' WHERE code = 'AA'"));
    // The order for BB has to go first, or deleting the country would be refused.
    db.Execute(QStringLiteral("DELETE FROM orders WHERE country = 'BB'"));
    db.Execute(QStringLiteral("DELETE FROM country WHERE code = 'BB'"));
    // Three orders at the start, one added and one deleted, leave three.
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
    // The type comes from the file, although the alias was made with PARADOX.
    EXPECT_EQ(t.GetStringProp(curTableType), QStringLiteral("DBASE"));
    t.Close();
    // The second name leads back to a table that exists, so it is refused for its path and not for
    // a missing file.
    for (const char* name : {"nosuch", "../tables/orders", "readme.txt"}) {
        t.SetTableName(QString::fromUtf8(name));
        EXPECT_THROW(t.Open(), EDBEngineError) << name;
    }
    // The alias itself is accepted for a folder that does not exist; the failure comes on opening.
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
    // The flags run parallel to the fields: name ascending, area descending. The final true asks
    // for a unique index.
    DbiAddIndex(&db, QStringLiteral("country.DB"), QStringLiteral("PARADOX"),
                TVqeIndexDesc{odd, {QStringLiteral("name"), QStringLiteral("area")}, {false, true}, true});
    // Origin c stands for indexes made by CREATE INDEX, which leaves out the automatic one behind
    // the primary key.
    EXPECT_EQ(vqetest::sqlite3(
                  file, "SELECT name || '|' || \"unique\" FROM pragma_index_list('country') WHERE origin = 'c';"),
              odd + QStringLiteral("|1\n"));
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT group_concat(name || ':' || \"desc\", ',') FROM pragma_index_xinfo("
                                     "'by \"name\"; DROP TABLE country') WHERE key;"),
              QStringLiteral("name:0,area:1\n"));
    // The engine's list shows it.
    TVqeResult indexes = DbiOpenIndexList(&db, QStringLiteral("country.DB"), QStringLiteral("PARADOX"));
    bool listed = false;
    for (const auto& row : indexes.Rows) listed = listed || row[0].toString() == odd;
    EXPECT_TRUE(listed);

    // Bad requests: no columns, a column or table that is not there, a
    // second index of the name, the primary index, an index not there.
    const struct {
        const char* what;
        // Holding the request as a function lets adding and dropping share one table and one loop.
        std::function<void()> call;
        int code;
    } bad[] = {
        {"no columns",
         [&] {
             DbiAddIndex(&db, QStringLiteral("country.DB"), QString(),
                         TVqeIndexDesc{QStringLiteral("x"), {}, {}, false});
         },
         VqeErr::InvalidParam},
        {"no such column",
         [&] {
             DbiAddIndex(&db, QStringLiteral("country.DB"), QString(),
                         TVqeIndexDesc{QStringLiteral("x"), {QStringLiteral("nope")}, {}, false});
         },
         VqeErr::InvalidParam},
        {"no such table",
         [&] {
             DbiAddIndex(&db, QStringLiteral("nope.DB"), QString(),
                         TVqeIndexDesc{QStringLiteral("x"), {QStringLiteral("name")}, {}, false});
         },
         VqeErr::NoTable},
        {"same name",
         [&] {
             // The column exists, so the name alone is at fault. The expected code is SqlError,
             // unlike the bad columns above, which give InvalidParam.
             DbiAddIndex(&db, QStringLiteral("country.DB"), QString(),
                         TVqeIndexDesc{odd, {QStringLiteral("code")}, {}, false});
         },
         VqeErr::SqlError},
        {"primary",
         [&] {
             // This is the name SQLite gives the automatic index of the primary key. Dropping it
             // must fail as if there were no such index.
             DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("sqlite_autoindex_country_1"), QString());
         },
         VqeErr::NoTable},
        {"not there", [&] { DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("missing"), QString()); },
         VqeErr::NoTable},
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
    // SQLite has no column name for an expression, so the key is expected as one empty string,
    // which keeps the number of keys right.
    for (const TVqeIndex& i : db.Handle()->Indexes(QStringLiteral("country.DB")))
        if (i.Name == u"by_upper") {
            EXPECT_EQ(i.Columns, QStringList{QString()});
        }
    DbiDeleteIndex(&db, QStringLiteral("country.DB"), QStringLiteral("by_upper"), QString());

    // Dropped by its tag name (a dBASE index), the other index stays.
    DbiDeleteIndex(&db, QStringLiteral("country.DB"), QString(), odd);
    // Both added indexes are gone; the primary key's index is not counted here.
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT count(*) FROM pragma_index_list('country') WHERE origin = 'c';"),
              QStringLiteral("0\n"));
    EXPECT_EQ(vqetest::sqlite3(path("tables/orders.dbf"), "SELECT name FROM pragma_index_list('orders');"),
              QStringLiteral("orders_country\n"));
    // Both rows are still there, so the DROP TABLE inside the index name was never run as a
    // statement.
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT count(*) FROM country;"), QStringLiteral("2\n"));
}

} // namespace

namespace {

// The engine's error code of a call, or 0 when it raised nothing.
int engineCode(const std::function<void()>& call)
{
    // Only EDBEngineError becomes a code; an exception of another type passes on to the test
    // framework.
    try {
        call();
    } catch (const EDBEngineError& e) {
        return e.ErrorCode();
    }
    // Zero stands for success, so comparing with a VqeErr code also fails when the call wrongly
    // went through.
    return 0;
}

// Size and scale stay 0 for types that take no units, and an empty default value means the column
// has none.
TVqeColumn column(const char* name, const char* type, int size = 0, int scale = 0, bool required = false,
                  const char* defaultValue = "")
{
    TVqeColumn c;
    c.Name = QString::fromUtf8(name);
    c.TypeName = QString::fromUtf8(type);
    c.Size = size;
    c.Scale = scale;
    c.Required = required;
    c.Default = QString::fromUtf8(defaultValue);
    return c;
}

TEST_F(StandardTest, TablesAreCreatedRenamedAndDeletedAsFiles)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    // The primary index is given without a name, as Paradox has it. The one on label is descending
    // and unique, and its name contains a blank.
    TVqeTableDesc parts{QStringLiteral("parts"),
                        QStringLiteral("PARADOX"),
                        {column("id", "AUTOINC", 0, 0, true), column("label", "ALPHA", 20, 0, false, "none"),
                         column("price", "MONEY"), column("amount", "BCD", 10, 2), column("note", "MEMO")},
                        {TVqeIndexDesc{QString(), {QStringLiteral("id")}, {}, true, true},
                         TVqeIndexDesc{QStringLiteral("by label"), {QStringLiteral("label")}, {true}, true}},
                        {},
                        {}};
    DbiCreateTable(&db, parts);
    // The description names no extension; PARADOX gives .DB here and DBASE gives .DBF further
    // down.
    const QString file = path("tables/parts.DB");
    // What the sqlite3 client sees in the new file.
    EXPECT_EQ(vqetest::sqlite3(file,
                               "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || ifnull(dflt_value, '-') "
                               "FROM pragma_table_info('parts') ORDER BY cid;"),
              QStringLiteral("id AUTOINC 1 -\nlabel CHAR(20) 0 'none'\nprice MONEY 0 -\namount BCD(10,2) 0 -\n"
                             "note TEXT 0 -\n"));
    // The index of the primary key has origin pk and the named one c, so sorting by origin makes
    // the order fixed.
    EXPECT_EQ(
        vqetest::sqlite3(file, "SELECT origin || ':' || \"unique\" FROM pragma_index_list('parts') ORDER BY origin;"),
        QStringLiteral("c:1\npk:1\n"));
    // The engine's field list reads the physical types and units back.
    QStringList fields;
    // Cells 1, 2 and 4 hold the field's name, type and size. The Paradox names come back although
    // the file declares CHAR(20) for ALPHA and TEXT for MEMO.
    for (const auto& row : DbiOpenFieldList(&db, QStringLiteral("parts.DB"), QStringLiteral("PARADOX"), true).Rows)
        fields << row[1].toString() + QLatin1Char(' ') + row[2].toString() + QLatin1Char(' ') + row[4].toString();
    EXPECT_EQ(fields, (QStringList{"id AUTOINC 0", "label ALPHA 20", "price MONEY 0", "amount BCD 10", "note MEMO 0"}));
    // SQLite picks a column's affinity from its declared type. CHAR and TEXT keep '007' and '12'
    // as text, while a column declared ALPHA would have numeric affinity and store 7.
    db.Execute(QStringLiteral("INSERT INTO parts (id, label, note) VALUES (1, '007', '12')"));
    EXPECT_EQ(vqetest::sqlite3(file, "SELECT typeof(label) || ' ' || label || ' ' || typeof(note) FROM parts;"),
              QStringLiteral("text 007 text\n"));

    // dBASE field types keep their own names in the file, with units added: CHARACTER(10) and
    // NUMERIC(8,2).
    TVqeTableDesc stock{QStringLiteral("stock"),
                        QStringLiteral("DBASE"),
                        {column("code", "CHARACTER", 10), column("qty", "NUMERIC", 8, 2)},
                        {},
                        {},
                        {}};
    DbiCreateTable(&db, stock);
    EXPECT_EQ(
        vqetest::sqlite3(path("tables/stock.DBF"), "SELECT group_concat(type, ',') FROM pragma_table_info('stock');"),
        QStringLiteral("CHARACTER(10),NUMERIC(8,2)\n"));

    // Refused, and no file is left behind.
    const auto withColumns = [](const char* name, QList<TVqeColumn> columns) {
        return TVqeTableDesc{QString::fromUtf8(name), QStringLiteral("PARADOX"), std::move(columns), {}, {}, {}};
    };
    // Most refusals are InvalidParam. The doubled field gives SqlError, and a type the engine
    // cannot create gives NotSupported. Country differs from the existing table only by case and
    // is still taken as the same name.
    const struct {
        const char* what;
        TVqeTableDesc table;
        int code;
    } refused[] = {
        {"a second autoincrement field", withColumns("twice", {column("a", "AUTOINC"), column("b", "AUTOINC")}),
         VqeErr::InvalidParam},
        {"a type of another table type", withColumns("other", {column("a", "CHARACTER", 5)}), VqeErr::InvalidParam},
        {"a type that is SQL", withColumns("inject", {column("a", "INTEGER); DROP TABLE country; --")}),
         VqeErr::InvalidParam},
        {"units out of range", withColumns("wide", {column("a", "ALPHA", 300)}), VqeErr::InvalidParam},
        {"a name another table has", withColumns("Country", {column("a", "LONG")}), VqeErr::InvalidParam},
        {"a name with a folder", withColumns("../up", {column("a", "LONG")}), VqeErr::InvalidParam},
        {"no fields", withColumns("empty", {}), VqeErr::InvalidParam},
        {"the same field twice", withColumns("dup", {column("a", "LONG"), column("A", "SHORT")}), VqeErr::SqlError},
        {"an index over a field not there",
         TVqeTableDesc{QStringLiteral("badindex"),
                       QStringLiteral("PARADOX"),
                       {column("a", "LONG")},
                       {TVqeIndexDesc{QStringLiteral("i"), {QStringLiteral("b")}, {}, false}},
                       {},
                       {}},
         VqeErr::InvalidParam},
        {"a table type the engine cannot make",
         TVqeTableDesc{QStringLiteral("ora"), QStringLiteral("ORACLE"), {column("a", "LONG")}, {}, {}, {}},
         VqeErr::NotSupported},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(engineCode([&] { DbiCreateTable(&db, r.table); }), r.code) << r.what;
        EXPECT_FALSE(QFile::exists(path("tables/" + r.table.Name + ".DB"))) << r.what;
    }
    // The name ../up would have led out of the tables folder to this path.
    EXPECT_FALSE(QFile::exists(path("up.DB")));
    // The row count shows that the SQL put in place of a type name did not run.
    EXPECT_EQ(vqetest::sqlite3(path("tables/country.DB"), "SELECT count(*) FROM country;"), QStringLiteral("2\n"));

    // Renamed: the file and the table inside it; queries name it anew.
    DbiRenameTable(&db, QStringLiteral("parts.DB"), QStringLiteral("PARADOX"), QStringLiteral("pieces"));
    EXPECT_FALSE(QFile::exists(file));
    // The table inside must be renamed with the file, because a table goes by its file's base
    // name.
    EXPECT_EQ(vqetest::sqlite3(path("tables/pieces.DB"), "SELECT name FROM sqlite_master WHERE type = 'table';"),
              QStringLiteral("pieces\n"));
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Std"));
    q.SetSQL(QStringLiteral("SELECT label FROM pieces"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("label"))->AsString(), QStringLiteral("007"));
    q.Close();
    // The name is taken by orders.dbf, so a clash counts even between different table types.
    EXPECT_EQ(
        engineCode([&] { DbiRenameTable(&db, QStringLiteral("pieces.DB"), QString(), QStringLiteral("orders")); }),
        VqeErr::InvalidParam);
    EXPECT_EQ(engineCode([&] { DbiRenameTable(&db, QStringLiteral("gone.DB"), QString(), QStringLiteral("x")); }),
              VqeErr::NoTable);
    EXPECT_EQ(engineCode([&] { DbiRenameTable(&db, QStringLiteral("pieces.DB"), QString(), QStringLiteral("a/b")); }),
              VqeErr::InvalidParam);
    // The refused renames above must leave the file where it was.
    EXPECT_TRUE(QFile::exists(path("tables/pieces.DB")));

    // Deleted: the file goes; the references between the others still hold.
    DbiDeleteTable(&db, QStringLiteral("pieces.DB"), QStringLiteral("PARADOX"));
    EXPECT_FALSE(QFile::exists(path("tables/pieces.DB")));
    EXPECT_EQ(engineCode([&] { DbiDeleteTable(&db, QStringLiteral("pieces.DB"), QString()); }), VqeErr::NoTable);
    // Any error code will do here; what matters is that the reference from orders to country
    // survived the creating, renaming and deleting of other tables.
    EXPECT_NE(engineCode([&] { db.Execute(QStringLiteral("INSERT INTO orders VALUES (9, 'ZZ', 1)")); }), 0);
    // Not inside a transaction.
    db.StartTransaction();
    // A file cannot be brought back by a rollback, so deleting a table is refused while a
    // transaction is open.
    EXPECT_EQ(engineCode([&] { DbiDeleteTable(&db, QStringLiteral("stock.DBF"), QString()); }), VqeErr::Transaction);
    db.Rollback();
    EXPECT_TRUE(QFile::exists(path("tables/stock.DBF")));
}

// A null pointer means that the limit or default is not set, while an empty string is set but
// empty. The refused case of an empty maximum rests on that difference. Field numbers start at 1.
TVqeValCheckDesc check(int field, bool required, const char* min, const char* max, const char* defaultValue)
{
    TVqeValCheckDesc v;
    v.FieldNum = field;
    v.Required = required;
    v.HasMinValue = min != nullptr;
    v.HasMaxValue = max != nullptr;
    v.HasDefault = defaultValue != nullptr;
    v.MinValue = QString::fromUtf8(min ? min : "");
    v.MaxValue = QString::fromUtf8(max ? max : "");
    v.Default = QString::fromUtf8(defaultValue ? defaultValue : "");
    return v;
}

TEST_F(StandardTest, ANewTablesValidityChecksAreKeptAndHeldToByTheFile)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    TVqeTableDesc limits{QStringLiteral("limits"),
                         QStringLiteral("PARADOX"),
                         {column("qty", "LONG"), column("code", "ALPHA", 5), column("flag", "LOGICAL")},
                         {},
                         {},
                         {}};
    // The quote in O'N has to be escaped when the rule is written into the table's SQL, and must
    // come back unchanged in the list.
    limits.ValChecks = {check(1, true, "1", "100", "10"), check(2, false, "A", "O'N", nullptr)};
    DbiCreateTable(&db, limits);
    const QString file = path("tables/limits.DB");
    // The file itself holds the rules: another client meets them too.
    EXPECT_EQ(vqetest::sqlite3(file, "INSERT INTO limits (code) VALUES ('B'); SELECT qty || ' ' || code FROM limits;"),
              QStringLiteral("10 B\n"));
    // Both limits are inclusive: 1 and O'N are kept, while 0, 101 and O'P fall outside. The NULL
    // quantity fails because that field is required; the NULL code passes because its check is
    // not.
    const struct {
        const char* values;
        bool kept;
    } inserts[] = {
        {"(0, 'B', 0)", false},   {"(101, 'B', 0)", false},    {"(NULL, 'B', 0)", false},
        {"(1, 'O''N', 1)", true}, {"(100, 'O''P', 1)", false}, {"(50, NULL, NULL)", true},
    };
    for (const auto& i : inserts)
        EXPECT_EQ(engineCode([&] {
                      db.Execute(QStringLiteral("INSERT INTO limits VALUES %1").arg(QLatin1String(i.values)));
                  }) == 0,
                  i.kept)
            << i.values;
    // The engine's list of validity checks reads them back as written.
    QStringList checks;
    // The cells are field number, required, minimum, maximum and default. A dash stands for null,
    // so an unset default differs from an empty one.
    for (const auto& row : DbiOpenVchkList(&db, QStringLiteral("limits.DB"), QStringLiteral("PARADOX")).Rows) {
        QStringList cells;
        for (const Variant& cell : row) cells << (cell.isNull() ? QStringLiteral("-") : cell.toString());
        checks << cells.join(QLatin1Char(' '));
    }
    EXPECT_EQ(checks, (QStringList{"1 True 1 100 10", "2 False A O'N -"}));

    // Refused, and no file is left behind.
    const QList<TVqeColumn> columns{column("qty", "LONG"), column("flag", "LOGICAL"), column("note", "MEMO")};
    // The table has three fields, so 4 is past the end and 0 lies before the first.
    const struct {
        const char* what;
        QList<TVqeValCheckDesc> checks;
    } refused[] = {
        {"a field the table lacks", {check(4, true, nullptr, nullptr, nullptr)}},
        {"no field", {check(0, true, nullptr, nullptr, nullptr)}},
        {"two checks of one field",
         {check(1, true, nullptr, nullptr, nullptr), check(1, false, "1", nullptr, nullptr)}},
        {"a minimum of a logical field", {check(2, false, "0", nullptr, nullptr)}},
        {"a default of a memo", {check(3, false, nullptr, nullptr, "x")}},
        {"text as a number", {check(1, false, "1); DROP TABLE country; --", nullptr, nullptr)}},
        {"an empty maximum", {check(1, false, nullptr, "", nullptr)}},
        {"a minimum above the maximum", {check(1, false, "9", "2", nullptr)}},
    };
    // One table name serves all cases, which works because a refused creation leaves no file to
    // clash with the next.
    for (const auto& r : refused) {
        TVqeTableDesc table{QStringLiteral("refused"), QStringLiteral("PARADOX"), columns, {}, {}, {}};
        table.ValChecks = r.checks;
        EXPECT_EQ(engineCode([&] { DbiCreateTable(&db, table); }), VqeErr::InvalidParam) << r.what;
        EXPECT_FALSE(QFile::exists(path("tables/refused.DB"))) << r.what;
    }
    // The minimum that carried a DROP TABLE was refused as a number and never reached the database
    // as SQL.
    EXPECT_EQ(vqetest::sqlite3(path("tables/country.DB"), "SELECT count(*) FROM country;"), QStringLiteral("2\n"));
}

} // namespace

namespace {

// The reference is always called ref, which the expected messages below repeat. Fields of the new
// table are given by number, those of the other table by name.
TVqeRefDesc reference(const char* otherTable, QList<int> fields, QStringList otherFields)
{
    return TVqeRefDesc{QStringLiteral("ref"), QString::fromUtf8(otherTable), std::move(fields), std::move(otherFields)};
}

} // namespace

TEST_F(StandardTest, ANewTablesReferencesAreDeclaredByItsFileAndHeldToAcrossFiles)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Std"));
    db.Open();
    TVqeTableDesc visits{QStringLiteral("visits"),
                         QStringLiteral("PARADOX"),
                         {column("no", "LONG"), column("country", "ALPHA", 2)},
                         {},
                         {},
                         {}};
    // Field 2 is country, so the new column country refers to code in the table country.
    visits.References = {reference("country", {2}, {QStringLiteral("code")})};
    DbiCreateTable(&db, visits);
    const QString file = path("tables/visits.DB");
    // The declaration stands in the new file itself, so another client can read it there.
    EXPECT_EQ(vqetest::sqlite3(
                  file, "SELECT \"table\" || ' ' || \"from\" || ' ' || \"to\" FROM pragma_foreign_key_list('visits');"),
              QStringLiteral("country country code\n"));
    // The engine's list gives it again, and the connection keeps it.
    const TVqeResult listed = DbiOpenRintList(&db, QStringLiteral("visits.DB"), QStringLiteral("PARADOX"));
    // An assertion, because the next lines index the first row.
    ASSERT_EQ(listed.Rows.size(), 1u);
    EXPECT_EQ(listed.Rows[0][1].toString(), QStringLiteral("country"));
    // Cell 2 gives the referring field by its number, as text, and not by name.
    EXPECT_EQ(listed.Rows[0][2].toString(), QStringLiteral("2"));
    // AA is in country and is accepted; ZZ below is not.
    db.Execute(QStringLiteral("INSERT INTO visits VALUES (1, 'AA')"));
    EXPECT_THROW(db.Execute(QStringLiteral("INSERT INTO visits VALUES (2, 'ZZ')")), EDBEngineError);
    EXPECT_THROW(db.Execute(QStringLiteral("DELETE FROM country WHERE code = 'AA'")), EDBEngineError);

    // Refused, and no file stays: a table or field the folder lacks, a
    // field of the new table it lacks or names twice, counts that differ,
    // and a name made to break out of the statement.
    const struct {
        // The new table has two fields, so field 3 is lacking. {1, 1} names one field twice, and
        // {1, 2} has two fields against one. The name with a quote is simply looked up as a field
        // and not found.
        TVqeRefDesc ref;
        const char* message;
    } refused[] = {
        {reference("nosuch", {1}, {QStringLiteral("code")}), "Table does not exist: nosuch"},
        {reference("country", {1}, {QStringLiteral("nosuch")}), "Field does not exist: nosuch of country"},
        {reference("country", {3}, {QStringLiteral("code")}),
         "The reference ref of bad names field 3, which it lacks or names twice"},
        {reference("country", {1, 1}, {QStringLiteral("code"), QStringLiteral("name")}),
         "The reference ref of bad names field 1, which it lacks or names twice"},
        {reference("country", {1, 2}, {QStringLiteral("code")}),
         "The reference ref of bad needs as many fields as it names of country"},
        {reference("country", {2}, {QStringLiteral("code\"); DROP TABLE country; --")}),
         "Field does not exist: code\"); DROP TABLE country; -- of country"},
    };
    for (const auto& r : refused) {
        TVqeTableDesc bad{QStringLiteral("bad"),
                          QStringLiteral("PARADOX"),
                          {column("no", "LONG"), column("country", "ALPHA", 2)},
                          {},
                          {},
                          {}};
        bad.References = {r.ref};
        try {
            DbiCreateTable(&db, bad);
            ADD_FAILURE() << r.message;
        } catch (const EDBEngineError& e) {
            // The whole message is compared, because it tells which rule refused the table.
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.message));
        }
        // The next case creates a table of the same name, so nothing may be left from this one.
        EXPECT_FALSE(QFile::exists(path("tables/bad.DB"))) << r.message;
    }
    EXPECT_TRUE(QFile::exists(path("tables/country.DB")));
}

TEST_F(StandardTest, ATableIsOrderedByAnIndexItNamesOrByItsPrimaryIndex)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("Std"));
    t.SetTableName(QStringLiteral("orders.dbf"));
    // Read while the table is closed.
    t.UpdateIndexDefs();
    ASSERT_EQ(t.IndexDefs().size(), 1);
    EXPECT_EQ(t.IndexDefs()[0].Name, QStringLiteral("orders_country"));
    EXPECT_EQ(t.IndexDefs()[0].Fields, QStringLiteral("country"));
    // Reading the index definitions must not leave the table open.
    EXPECT_FALSE(t.Active());
    t.Open();
    // The index is found without regard to case, yet IndexName keeps the spelling given here, as
    // the check below shows.
    t.SetIndexName(QStringLiteral("ORDERS_COUNTRY"));
    // Choosing an index by name also fills in the fields it orders by.
    EXPECT_EQ(t.IndexFieldNames(), QStringLiteral("country"));
    // An unknown name changes nothing.
    EXPECT_THROW(t.SetIndexName(QStringLiteral("nosuch")), EDatabaseError);
    EXPECT_EQ(t.IndexName(), QStringLiteral("ORDERS_COUNTRY"));
    // Fields instead of a name.
    t.SetIndexFieldNames(QStringLiteral("amount"));
    // Name and fields exclude each other: setting the fields clears the name.
    EXPECT_TRUE(t.IndexName().isEmpty());
    // By amount the orders run 1, 5, 7, and the smallest belongs to order 3. No index covers
    // amount, so ordering does not need one.
    EXPECT_EQ(t.ValueAt(0, 0).toInteger(), 3);
    // The result points into the table's own list, so it is good only while that list stays
    // unchanged.
    EXPECT_EQ(t.FindIndexForFields(QStringLiteral("COUNTRY")), &t.IndexDefs()[0]);
    // No index on these fields, or no fields at all, gives null instead of an error.
    EXPECT_EQ(t.FindIndexForFields(QStringLiteral("amount")), nullptr);
    EXPECT_EQ(t.FindIndexForFields(QString()), nullptr);
    // A Paradox table's primary index has no name; choosing it orders by its key.
    TTable c;
    c.SetDatabaseName(QStringLiteral("Std"));
    c.SetTableName(QStringLiteral("country.DB"));
    c.Open();
    c.UpdateIndexDefs();
    ASSERT_FALSE(c.IndexDefs().isEmpty());
    EXPECT_TRUE(c.IndexDefs()[0].Primary);
    EXPECT_TRUE(c.IndexDefs()[0].Name.isEmpty());
    // The empty name selects the primary index here, and its key field code becomes the order.
    c.SetIndexName(QString());
    EXPECT_EQ(c.IndexFieldNames(), QStringLiteral("code"));
}

TEST_F(StandardTest, AKeyRangeHoldsTheRowsOfTheIndexFieldsBetweenItsEnds)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("Std"));
    t.SetTableName(QStringLiteral("orders.dbf"));
    // A range is measured on these fields in this order. The rows are AA 1, AA 2 and BB 3.
    t.SetIndexFieldNames(QStringLiteral("country;no"));
    // A range holds the start key, the end key and whether each is excluded; an empty key leaves
    // that side open. A key may give fewer fields than the index: AA alone covers both AA rows.
    // Starting at AA 2 gives 2 and 3, or just 3 when the start is excluded.
    const struct {
        const char* name;
        TKeyRange range;
        QList<int> numbers;
    } cases[] = {
        {"one country", {{Variant("AA")}, {Variant("AA")}, false, false}, {1, 2}},
        {"from a key on", {{Variant("AA"), Variant(2)}, {}, false, false}, {2, 3}},
        {"start excluded", {{Variant("AA"), Variant(2)}, {}, true, false}, {3}},
        {"end excluded", {{}, {Variant("BB")}, false, true}, {1, 2}},
        {"nothing between", {{Variant("CC")}, {}, false, false}, {}},
        {"open", {}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // The range is set while the table is closed and takes effect when it opens, so each case
        // ends with Close.
        t.SetRange(c.range);
        t.Open();
        QList<int> numbers;
        // Column 0 is the order number, which identifies the rows and shows their order.
        for (int r = 0; r < t.RecordCount(); ++r) numbers << t.ValueAt(r, 0).toInteger();
        EXPECT_EQ(numbers, c.numbers) << c.name;
        t.Close();
    }
    // Without index fields a range cannot be held.
    t.SetIndexFieldNames(QString());
    // Setting the range raises nothing by itself; the missing index fields are reported by Open.
    t.SetRange({{Variant("AA")}, {}, false, false});
    EXPECT_THROW(t.Open(), EDatabaseError);
    // The failed opening must leave the table closed.
    EXPECT_FALSE(t.Active());
}
