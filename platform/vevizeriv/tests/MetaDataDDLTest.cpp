// The metadata provider's DDL: run for real on SQLite and checked by its
// own catalog (PRAGMA table_info, index_list, index_info); the MySQL and
// Firebird texts as each dialect writes them; refusals before anything runs.
#include "VvFixtures.h"

#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/MetaDataTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// One column in short form, filled by position: name, type, type code, precision, nullable. Scale
// and Long have no place here, so a test that needs them sets them on the column afterwards.
struct ColumnSpec {
    const char* name;
    const char* type;
    qint32 code;
    int precision;
    bool nullable;
};

// Appends the columns in list order, so a test can reach them by position, from Column(0) on. They
// count as new until AcceptChanges is called; a test that wants to alter a table rather than
// create one has to call that first.
void fill(TVEVizerivMetaDataTable& t, const QString& name, std::initializer_list<ColumnSpec> columns)
{
    t.TableName = name;
    for (const ColumnSpec& s : columns) {
        TVEVizerivMetaDataColumn* c = t.AddColumn();
        // The sources hold UTF-8 names such as Größe and имя, so the bytes are decoded explicitly.
        c->ColumnName = QString::fromUtf8(s.name);
        c->TypeName = s.type;
        c->DataType = s.code;
        c->Precision = s.precision;
        c->Nullable = s.nullable;
    }
}

// Builds the description of an index or, with primary set, of a primary key. The name may stay
// empty: a key then goes unnamed into the create statement, and a plain index gets a name made
// from the table's.
TVEVizerivMetaDataIndex index(const QString& table, const QString& name, QStringList columns, bool primary = false)
{
    TVEVizerivMetaDataIndex i;
    i.TableName = table;
    i.IndexName = name;
    i.Columns = std::move(columns);
    // A primary key is also marked unique; an index made without the flag is neither.
    i.Primary = i.Unique = primary;
    return i;
}

// Gives each test an empty SQLite database in a directory of its own, with a provider opened on
// it. The provider is built on the raw pointer of c_, so c_ is declared before it and destroyed
// after it; dir_ comes first and therefore goes last, once the connection is gone.
class MetaDataDDLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath("ddl.sqlite");
        // Creates the file with no bytes in it, which SQLite takes as an empty database. The
        // temporary QFile closes at the end of the statement, before the connection is made.
        QFile(file_).open(QIODevice::WriteOnly);
        c_ = vvtest::connection("Sqlite", {"Database=" + file_});
        provider_ = std::make_unique<TVEVizerivMetaDataProvider>(c_.get());
        provider_->Open();
    }
    // Asks the shell rather than the connection, so a check sees what reached the file and not
    // what the provider believes. Trimming drops the final line break, which is why the expected
    // texts end without one.
    QString sqlite(const QByteArray& sql) { return kxtest::RunSqliteShell(file_, sql).trimmed(); }

    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<TSQLConnection> c_;
    std::unique_ptr<TVEVizerivMetaDataProvider> provider_;
};

} // namespace

TEST_F(MetaDataDDLTest, SqliteCreatesAltersAndDropsAsItsCatalogShows)
{
    // Names with blanks, quotes, reserved words and non-ASCII letters.
    TVEVizerivMetaDataTable t;
    fill(t, "Order Lines",
         {{"Id", "INTEGER", vdtInt64, 0, false},
          {"Select", "TEXT", vdtWideString, 0, true},
          {"Größe \"x\"", "NUMERIC", vdtBcd, 10, true},
          {"Extra", "BLOB", vdtBlob, 0, true}});
    // Together with the precision of 10 this gives NUMERIC(10,2); a column with precision 0 keeps
    // its bare type.
    t.Column(2)->Scale = 2;
    const TVEVizerivMetaDataIndex pk = index("Order Lines", "", {"Id"}, true);
    // A quote inside a name is doubled within the quoted name, so Größe "x" is written as "Größe
    // ""x""". Nullable columns get no NULL keyword, and the key without a name becomes a plain
    // PRIMARY KEY clause.
    EXPECT_EQ(provider_->GetCreateTableSQL(t, pk),
              "CREATE TABLE \"Order Lines\" (\r\n  \"Id\" INTEGER NOT NULL,\r\n  \"Select\" TEXT,\r\n"
              "  \"Größe \"\"x\"\"\" NUMERIC(10,2),\r\n  \"Extra\" BLOB,\r\n  PRIMARY KEY (\"Id\")\r\n)");
    provider_->CreateTable(t, pk);
    provider_->CreateIndex(index("Order Lines", "IX Select", {"Select", "Größe \"x\""}));
    // Makes the present columns the baseline. The alter further down is worked out against it, so
    // only edits made after this call turn into statements.
    t.AcceptChanges();
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(sqlite("SELECT name, type, \"notnull\", pk FROM pragma_table_info('Order Lines');"),
              "Id|INTEGER|1|1\nSelect|TEXT|0|0\nGröße \"x\"|NUMERIC(10,2)|0|0\nExtra|BLOB|0|0");
    // Only the index made by hand is listed: a single INTEGER primary key is SQLite's row id and
    // needs no index.
    EXPECT_EQ(sqlite("SELECT name, \"unique\" FROM pragma_index_list('Order Lines');"), "IX Select|0");
    EXPECT_EQ(sqlite("SELECT name FROM pragma_index_info('IX Select');"), "Select\nGröße \"x\"");

    // Rename, drop, add: as the catalog then shows.
    t.Column(0)->ColumnName = "Line Id";
    // Extra leaves position 3 before the new column is appended, so From takes that position and
    // the positions of the first three columns stay valid.
    t.RemoveColumn(t.Column(3));
    TVEVizerivMetaDataColumn* added = t.AddColumn();
    added->ColumnName = "From";
    added->TypeName = "TEXT";
    added->DataType = vdtWideString;
    EXPECT_TRUE(t.Modified());
    // The order is drop, rename, add, and not the order of the edits above, where the rename came
    // first.
    EXPECT_EQ(provider_->GetAlterTableStatements(t),
              QStringList({"ALTER TABLE \"Order Lines\" DROP COLUMN \"Extra\"",
                           "ALTER TABLE \"Order Lines\" RENAME COLUMN \"Id\" TO \"Line Id\"",
                           "ALTER TABLE \"Order Lines\" ADD COLUMN \"From\" TEXT"}));
    provider_->AlterTable(t);
    t.AcceptChanges();
    EXPECT_EQ(provider_->GetAlterTableSQL(t), "") << "nothing changed since";
    EXPECT_EQ(sqlite("SELECT name FROM pragma_table_info('Order Lines');"), "Line Id\nSelect\nGröße \"x\"\nFrom");

    // What SQLite cannot change in place is refused, naming the change,
    // before anything runs (the rename beside it is not made either).
    t.Column(0)->ColumnName = "Id";
    // This change alone is impossible in SQLite, while the rename beside it would work. Putting
    // both into one alter shows whether the whole set is checked before the first statement runs.
    t.Column(1)->TypeName = "INTEGER";
    t.Column(1)->DataType = vdtInt64;
    try {
        provider_->AlterTable(t);
        FAIL() << "altered";
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.Message(), "SQLite cannot change the type of the column Select");
    }
    // Still the old name: had the statements run one by one until the refusal, the rename could
    // already be in the catalog.
    EXPECT_EQ(sqlite("SELECT name FROM pragma_table_info('Order Lines') WHERE cid = 0;"), "Line Id");

    provider_->DropTable({}, "Order Lines");
    EXPECT_EQ(sqlite("SELECT count(*) FROM sqlite_master WHERE name = 'Order Lines';"), "0");
}

TEST(MetaDataDDLDialectTest, EachDialectWritesItsOwnStatements)
{
    using D = TVEVizerivDialect;
    // The alter texts differ most. MySQL puts the new name, type and NOT NULL into one CHANGE
    // COLUMN. Firebird needs a statement for each, and once the first has turned Name into Label,
    // the next two must address the column as Label. Several statements are joined by CRLF.
    const struct {
        D dialect;
        QString create, index, primaryKey, alter, drop;
    } cases[] = {
        {D::MySQL, "CREATE TABLE `T 1` (\r\n  `Id` int NOT NULL,\r\n  `Name` varchar(20)\r\n)",
         "CREATE INDEX `IX_T 1` ON `T 1` (`Name`)", "ALTER TABLE `T 1` ADD CONSTRAINT `PK` PRIMARY KEY (`Id`)",
         "ALTER TABLE `T 1` CHANGE COLUMN `Name` `Label` varchar(30) NOT NULL\r\n"
         "ALTER TABLE `T 1` ADD COLUMN `Note` text",
         "DROP TABLE `s`.`T 1`"},
        {D::Firebird, "CREATE TABLE \"T 1\" (\r\n  \"Id\" int NOT NULL,\r\n  \"Name\" varchar(20)\r\n)",
         "CREATE INDEX \"IX_T 1\" ON \"T 1\" (\"Name\")",
         "ALTER TABLE \"T 1\" ADD CONSTRAINT \"PK\" PRIMARY KEY (\"Id\")",
         "ALTER TABLE \"T 1\" ALTER COLUMN \"Name\" TO \"Label\"\r\n"
         "ALTER TABLE \"T 1\" ALTER COLUMN \"Label\" TYPE varchar(30)\r\n"
         "ALTER TABLE \"T 1\" ALTER COLUMN \"Label\" SET NOT NULL\r\n"
         "ALTER TABLE \"T 1\" ADD \"Note\" text",
         "DROP TABLE \"s\".\"T 1\""},
    };
    for (const auto& c : cases) {
        // Built from a dialect alone, without a connection: only statement texts are asked for,
        // and nothing is executed.
        TVEVizerivMetaDataProvider p(c.dialect);
        TVEVizerivMetaDataTable t;
        fill(t, "T 1", {{"Id", "int", vdtInt32, 0, false}, {"Name", "varchar", vdtAnsiString, 20, true}});
        EXPECT_EQ(p.GetCreateTableSQL(t), c.create);
        // With no name given, the index is called IX_ plus the table name, here "IX_T 1", and the
        // result is quoted as a whole.
        EXPECT_EQ(p.GetCreateIndexSQL(index("T 1", "", {"Name"})), c.index);
        EXPECT_EQ(p.GetCreatePrimaryKeySQL(index("T 1", "PK", {"Id"}, true)), c.primaryKey);
        // Without this, Id and Name would still count as new columns. With it, the three edits to
        // Name become a change of an existing column, and only Note is an addition.
        t.AcceptChanges();
        t.Column(1)->ColumnName = "Label";
        t.Column(1)->Precision = 30;
        t.Column(1)->Nullable = false;
        TVEVizerivMetaDataColumn* note = t.AddColumn();
        note->ColumnName = "Note";
        note->TypeName = "text";
        note->DataType = vdtAnsiString;
        note->Long = true;
        EXPECT_EQ(p.GetAlterTableSQL(t), c.alter);
        // Schema and table are quoted separately with the dot between them; one pair of quotes
        // around both would name a single object.
        EXPECT_EQ(p.GetDropTableSQL("s", "T 1"), c.drop);
    }

    // Refused before anything: no name, no type, a type that is no name,
    // a primary key SQLite cannot add, a NOT NULL column SQLite cannot add.
    TVEVizerivMetaDataProvider sqlite(D::Sqlite);
    // A name is quoted, but a type goes into the statement as it stands. It therefore cannot be
    // escaped, and text that is not a type name has to be refused.
    const struct {
        const char* name;
        const char* type;
        const char* message;
    } bad[] = {
        {"", "INTEGER", "The column has no name"},
        {"A", "", "The column A has no type"},
        {"A", "INTEGER); DROP TABLE x; --", "The type \"INTEGER); DROP TABLE x; --\" of the column A is no type name"},
    };
    for (const auto& b : bad) {
        TVEVizerivMetaDataTable t;
        fill(t, "T", {{b.name, b.type, vdtInt64, 0, true}});
        try {
            sqlite.GetCreateTableSQL(t);
            ADD_FAILURE() << b.message;
        } catch (const TVEVizerivError& e) {
            EXPECT_EQ(e.Message(), b.message);
        }
    }
    // SQLite's ALTER TABLE has no form that adds a primary key; the key must be part of CREATE
    // TABLE, as in the first test.
    EXPECT_THROW(sqlite.GetCreatePrimaryKeySQL(index("T", "", {"A"}, true)), TVEVizerivError);
    TVEVizerivMetaDataTable t;
    fill(t, "T", {{"A", "INTEGER", vdtInt64, 0, true}});
    t.AcceptChanges();
    // B is added after the baseline was taken, so it calls for ADD COLUMN. Rows already in the
    // table would have no value for it, which is why NOT NULL without a default is refused there,
    // though the same column could stand in a CREATE TABLE.
    t.AddColumn()->ColumnName = "B";
    t.Column(1)->TypeName = "TEXT";
    t.Column(1)->Nullable = false;
    try {
        sqlite.GetAlterTableSQL(t);
        FAIL();
    } catch (const TVEVizerivError& e) {
        EXPECT_EQ(e.Message(), "SQLite cannot add the column B as NOT NULL to an existing table");
    }
    // A table with a name but no columns has no valid create statement.
    TVEVizerivMetaDataTable empty;
    empty.TableName = "E";
    EXPECT_THROW(sqlite.GetCreateTableSQL(empty), TVEVizerivError);
    EXPECT_THROW(TVEVizerivMetaDataProvider(D::Odbc).GetAlterTableSQL(t), TVEVizerivError);
}

namespace {

// Turns a data set into one line per row, with the named fields in the order asked for and a bar
// between them. An empty value stays visible as nothing between two bars, as for the column
// without a type below. The data set is left at its end.
QStringList rowsOf(TDataSet& d, const QStringList& fields)
{
    QStringList out;
    for (d.First(); !d.Eof(); d.Next()) {
        QStringList values;
        for (const QString& f : fields) values << d.FieldByName(f)->AsString();
        out << values.join(u'|');
    }
    return out;
}

} // namespace

TEST_F(MetaDataDDLTest, MetaDataCommandsReadTheCatalog)
{
    // The tables are made by the shell, outside the provider, so the commands are tested against a
    // catalog they did not write. My Table has a row id key, a column B without a type and an
    // index on two columns; Pair has a key of two columns.
    sqlite("CREATE TABLE \"My Table\" (Id INTEGER PRIMARY KEY, Name VARCHAR(20) NOT NULL, Total NUMERIC(10,2), B);\n"
           "CREATE INDEX \"IX Name\" ON \"My Table\" (Name, Total);\n"
           "CREATE TABLE Pair (A TEXT, B TEXT, PRIMARY KEY (A, B));\n");
    auto types = c_->ExecuteMetaData("GetDataTypes");
    EXPECT_EQ(rowsOf(*types, {"TypeName", "RudDataType", "IsLong"}),
              QStringList({"INTEGER|18|False", "REAL|7|False", "TEXT|26|True", "BLOB|3|True", "NUMERIC|8|False"}));
    auto columns = c_->ExecuteMetaData("GetColumns \"My Table\"");
    // Pins the field's position as well as its name; the checks by name alone would not notice a
    // reordering.
    EXPECT_EQ(columns->Fields(3)->FieldName(), "ColumnName");
    // The declared type is taken apart: VARCHAR(20) gives VARCHAR with precision 20, and
    // NUMERIC(10,2) gives precision 10 and scale 2. B has an empty type and code 0. Id is reported
    // as nullable because its declaration does not say NOT NULL, although it is the key.
    EXPECT_EQ(
        rowsOf(*columns, {"TableName", "ColumnName", "TypeName", "RudDataType", "Precision", "Scale", "IsNullable"}),
        QStringList({"My Table|Id|INTEGER|18|0|0|True", "My Table|Name|VARCHAR|0|20|0|False",
                     "My Table|Total|NUMERIC|8|10|2|True", "My Table|B||0|0|0|True"}));
    // The row id's key is listed as an index of its own.
    auto indexes = c_->ExecuteMetaData("GetIndexes main.\"My Table\"");
    EXPECT_EQ(indexes->Fields(3)->FieldName(), "IndexName");
    EXPECT_EQ(indexes->Fields(5)->FieldName(), "IsPrimary");
    EXPECT_EQ(rowsOf(*indexes, {"IndexName", "IsPrimary", "IsUnique"}),
              QStringList({"PK_My Table|True|True", "IX Name|False|False"}));
    // SQLite itself has no index behind this key. The name PK_My Table is made from PK_ and the
    // table name, so it must also be understood when it comes back as an argument.
    auto pkColumns = c_->ExecuteMetaData("GetIndexColumns \"My Table\" \"PK_My Table\"");
    EXPECT_EQ(rowsOf(*pkColumns, {"ColumnName", "Ordinal"}), QStringList({"Id|1"}));
    auto ixColumns = c_->ExecuteMetaData("GetIndexColumns \"My Table\" \"IX Name\"");
    EXPECT_EQ(ixColumns->Fields(4)->FieldName(), "ColumnName");
    // Ordinals count from 1, in the order of the index and not of the table.
    EXPECT_EQ(rowsOf(*ixColumns, {"ColumnName", "Ordinal"}), QStringList({"Name|1", "Total|2"}));
    // A key with an index of its own is that index.
    auto pair = c_->ExecuteMetaData("GetIndexes Pair");
    EXPECT_EQ(rowsOf(*pair, {"IndexName", "IsPrimary"}), QStringList({"sqlite_autoindex_Pair_1|True"}));
    // In turn: an unknown command, a missing table, a missing index name, and an empty command.
    for (const char* bad : {"GetNothing", "GetColumns", "GetIndexColumns Pair", ""})
        EXPECT_THROW(c_->ExecuteMetaData(bad), TVEVizerivError) << bad;
}

namespace {

// The rows of a statement, a line each ("v1|v2").
QStringList firebirdRows(TSQLConnection& c, const QString& sql)
{
    std::unique_ptr<TDataSet> result;
    // Execute hands the rows back through the last argument, and result then owns the data set.
    c.Execute(sql, nullptr, &result);
    QStringList out;
    for (result->First(); !result->Eof(); result->Next()) {
        QStringList values;
        // Takes the fields by position, whatever the query selects. Firebird pads CHAR values with
        // blanks, so each value is trimmed before it is compared.
        for (int i = 0; i < result->FieldCount(); ++i) values << result->Fields(i)->AsString().trimmed();
        out << values.join(u'|');
    }
    return out;
}

} // namespace

// Firebird refuses to drop a column an index or a key uses: the alter drops
// those first and makes them again on the columns that stay, so the column
// goes and every other column, row, index and key stays.  A column a view
// still reads is refused by Firebird, and the whole change with it.
TEST(MetaDataDDLFirebirdTest, ADroppedColumnTakesItsIndexesAlongAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Firebird takes the places for its lock and temporary files from these variables, so they are
    // set before the connection opens. Both point into the test's own directory.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(dir.path()));
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty())
        GTEST_SKIP() << "Firebird: isql-fb (firebird3.0-utils) is not installed";
    auto c = vvtest::connection("Firebird", {"Database=" + dir.filePath("drop.fdb"), "CreateDatabase=True"});
    c->Open();
    // Column B is used by an index it shares with "имя" and by one of its own, C by an index and
    // by the view, and ID and "K;2" by the key. KEEP has an indexed B too, to show that the alter
    // goes by table and not only by column name. The table's real name is "T" 1 with the quotes in
    // it, hence the doubling.
    for (const char* sql :
         {"CREATE TABLE \"\"\"T\"\" 1\" (ID INTEGER NOT NULL, \"K;2\" INTEGER NOT NULL, \"имя\" VARCHAR(10), "
          "B INTEGER, C INTEGER, CONSTRAINT PK_T PRIMARY KEY (ID, \"K;2\"))",
          "CREATE INDEX \"IX имя B\" ON \"\"\"T\"\" 1\" (\"имя\", B)",
          "CREATE UNIQUE DESCENDING INDEX IX_B ON \"\"\"T\"\" 1\" (B)", "CREATE INDEX IX_C ON \"\"\"T\"\" 1\" (C)",
          "CREATE VIEW V AS SELECT ID, C FROM \"\"\"T\"\" 1\"",
          "CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, B INTEGER)", "CREATE INDEX IX_KEEP_B ON KEEP (B)",
          "INSERT INTO \"\"\"T\"\" 1\" VALUES (1, 2, 'ё', 3, 4)",
          "INSERT INTO \"\"\"T\"\" 1\" VALUES (2, 3, 'ж', 5, 6)", "INSERT INTO KEEP VALUES (1, 7)"})
        c->ExecuteDirect(QString::fromUtf8(sql));
    // Gives one row per index column: index, unique flag, descending flag, constraint, column. A
    // key of two columns thus takes two rows, such as PK_T|1|0|PK_T|ID and PK_T|1|0|PK_T|K;2. The
    // left join keeps indexes that belong to no constraint.
    const QString indexes =
        QStringLiteral("SELECT TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), COALESCE(i.RDB$INDEX_TYPE, 0), "
                       "TRIM(COALESCE(rc.RDB$CONSTRAINT_NAME, '')), TRIM(s.RDB$FIELD_NAME) "
                       "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "WHERE i.RDB$RELATION_NAME = '%1' ORDER BY 1, s.RDB$FIELD_POSITION");
    // Taken before the first alter. The key of KEEP has no name of its own and gets one from
    // Firebird, so the test compares with this list instead of spelling it out.
    const QStringList keepIndexes = firebirdRows(*c, indexes.arg("KEEP"));

    // This provider needs the open connection: the table description below knows only columns, and
    // the indexes on them have to come from the catalog.
    TVEVizerivMetaDataProvider provider(c.get());
    provider.Open();
    TVEVizerivMetaDataTable t;
    fill(t, QStringLiteral("\"T\" 1"),
         {{"ID", "INTEGER", vdtInt32, 0, false},
          {"K;2", "INTEGER", vdtInt32, 0, false},
          {"имя", "VARCHAR", vdtAnsiString, 10, true},
          {"B", "INTEGER", vdtInt32, 0, true},
          {"C", "INTEGER", vdtInt32, 0, true}});
    // The table already exists in the database, so its columns must count as the baseline and not
    // as additions.
    t.AcceptChanges();

    // B goes; "имя" is renamed in the same change.
    t.RemoveColumn(t.Column(3));
    t.Column(2)->ColumnName = QStringLiteral("name");
    // Both indexes on B go before the column does. IX_B had no other column and is not made again.
    // The shared index comes back with what is left of it, and only after the rename, because it
    // has to use the new name. IX_C and the key do not involve B and are not touched.
    EXPECT_EQ(provider.GetAlterTableStatements(t),
              (QStringList{QString::fromUtf8("DROP INDEX \"IX имя B\""), QStringLiteral("DROP INDEX \"IX_B\""),
                           QStringLiteral("ALTER TABLE \"\"\"T\"\" 1\" DROP \"B\""),
                           QString::fromUtf8("ALTER TABLE \"\"\"T\"\" 1\" ALTER COLUMN \"имя\" TO \"name\""),
                           QString::fromUtf8("CREATE INDEX \"IX имя B\" ON \"\"\"T\"\" 1\" (\"name\")")}));
    provider.AlterTable(t);
    t.AcceptChanges();
    const QString table = QStringLiteral("\"T\" 1");
    EXPECT_EQ(firebirdRows(*c, indexes.arg(table)), (QStringList{QString::fromUtf8("IX имя B|0|0||name"), "IX_C|0|0||C",
                                                                 "PK_T|1|0|PK_T|ID", "PK_T|1|0|PK_T|K;2"}));
    // Only B's values are gone: the first row was 1, 2, ё, 3, 4 and is now 1, 2, ё, 4.
    EXPECT_EQ(firebirdRows(*c, QStringLiteral("SELECT * FROM \"\"\"T\"\" 1\" ORDER BY 1")),
              (QStringList{QString::fromUtf8("1|2|ё|4"), QString::fromUtf8("2|3|ж|6")}));

    // A key column goes: the key stays on the other one.
    t.RemoveColumn(t.Column(1));
    // The key PK_T has to be dropped and made again under its own name on ID alone. That works on
    // this data because the IDs 1 and 2 differ without the second column.
    provider.AlterTable(t);
    t.AcceptChanges();
    const QStringList afterKey = firebirdRows(*c, indexes.arg(table));
    EXPECT_EQ(afterKey, (QStringList{QString::fromUtf8("IX имя B|0|0||name"), "IX_C|0|0||C", "PK_T|1|0|PK_T|ID"}));
    EXPECT_EQ(firebirdRows(*c, QStringLiteral("SELECT * FROM \"\"\"T\"\" 1\" ORDER BY 1")),
              (QStringList{QString::fromUtf8("1|ё|4"), QString::fromUtf8("2|ж|6")}));

    // C is read by the view: Firebird's own refusal, and C keeps its index.
    t.RemoveColumn(t.Column(2));
    try {
        provider.AlterTable(t);
        // Unlike FAIL, this does not leave the test, so the catalog checks below still run and
        // show what the alter left behind.
        ADD_FAILURE() << "dropped a column a view reads";
    } catch (const TVEVizerivError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("view V"))) << e.Message().toStdString();
    }
    // Dropping C means dropping IX_C first. Finding it in place after the refusal shows that the
    // earlier step was undone together with the failed one.
    EXPECT_EQ(firebirdRows(*c, indexes.arg(table)), afterKey);
    EXPECT_EQ(firebirdRows(*c, QStringLiteral("SELECT C FROM V ORDER BY 1")), (QStringList{"4", "6"}));

    // The other table, with a column of the same name, is as it was.
    EXPECT_EQ(firebirdRows(*c, indexes.arg("KEEP")), keepIndexes);
    EXPECT_EQ(firebirdRows(*c, QStringLiteral("SELECT ID, B FROM KEEP")), QStringList{"1|7"});
}
