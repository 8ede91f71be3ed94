// The table admin over an SQLite connection: types, the default type, a
// table's model with its keys and indexes, the CREATE and ALTER previews,
// and creating, altering and dropping, checked by SQLite's own catalog.
#include "dbviewquilldriver/TableAdmin.h"
#include "dbviewquilldriver/VEVizerivServices.h"

#include "QuillTestSupport.h"
#include "kxtest/QtPrinters.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaDataTable.h"

namespace {

using namespace TableCreator;
using VeVizerivObjects::TTableObject;

// Adds the table Lines to the SQLite database of the base fixture and hands the tests a table
// admin for its connection.
class QuillTableAdminTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        // Covers what a loaded model must tell apart: a key of two columns, a column with an
        // ordinary index, a type with length or scale, and a column with no index at all.
        sql("CREATE TABLE Lines (OrderId INTEGER NOT NULL, Line INTEGER NOT NULL, Item VARCHAR(30), "
            "Qty NUMERIC(8,2), PRIMARY KEY (OrderId, Line));\n"
            "CREATE INDEX IX_Item ON Lines (Item);\n");
        admin_ = VEVizerivServices::TVEVizerivServices::GetTableAdmin(conn_);
    }
    // Puts a line of text together for each column, so a whole table compares as one list. A
    // column without an index ends in a blank, because its index name is empty: "Qty NUMERIC(8,2)
    // null pk=0 ix=0 ".
    static QStringList describe(const IPtr<ITableInfo>& t)
    {
        QStringList out;
        for (const IPtr<IColumnInfo>& c : t->GetColumns())
            out << QStringLiteral("%1 %2(%3,%4) %5 pk=%6 ix=%7 %8")
                       .arg(c->GetColumnName(), c->GetTypeName())
                       .arg(c->GetPrecision())
                       .arg(c->GetScale())
                       .arg(c->GetNullable() ? "null" : "notnull")
                       .arg(c->GetIsPrimaryKey())
                       .arg(c->GetIsIndex())
                       .arg(c->GetIndexName());
        return out;
    }
    IPtr<ITableAdmin> admin_;
};

} // namespace

TEST_F(QuillTableAdminTest, TypesAndTheDefaultType)
{
    EXPECT_EQ(admin_->GetTypes(), QStringList({"BLOB", "INTEGER", "NUMERIC", "REAL", "TEXT"}));
    // The index is a type number and not a position in the list above, which has just five
    // entries.
    EXPECT_EQ(admin_->GetTypeIndex("TEXT"), 26);
    EXPECT_EQ(admin_->GetTypeIndex("text"), -1) << "names compare exactly";
    EXPECT_EQ(admin_->GetTypeName(18), "INTEGER");
    EXPECT_EQ(admin_->GetTypeName(99), "");
    // No ANSI string type here: the first wide one.
    EXPECT_EQ(admin_->GetDefaultTypeName(), "TEXT");
}

TEST_F(QuillTableAdminTest, LoadsATableWithItsKeysAndIndexes)
{
    TTableObject lines(conn_, "Lines", "");
    IPtr<ITableInfo> t = admin_->GetTableInfo(&lines);
    EXPECT_EQ(t->GetTableName(), "Lines");
    // The key of two columns has an index that SQLite made itself, so both columns report that
    // index's name.
    EXPECT_EQ(describe(t),
              QStringList({"OrderId INTEGER(0,0) notnull pk=1 ix=1 sqlite_autoindex_Lines_1",
                           "Line INTEGER(0,0) notnull pk=1 ix=1 sqlite_autoindex_Lines_1",
                           "Item VARCHAR(30,0) null pk=0 ix=1 IX_Item", "Qty NUMERIC(8,2) null pk=0 ix=0 "}));
    // A type the connection does not know is kept as a name.
    EXPECT_EQ(t->GetColumn(2)->GetTypeIndex(), 0);
    // The row id's key is an index of its own.
    TTableObject orders(conn_, "Orders", "");
    // In SQLite an INTEGER PRIMARY KEY is the row id and has no index in the catalog, so the name
    // PK_Orders is formed from the table's name.
    EXPECT_EQ(describe(admin_->GetTableInfo(&orders)).value(0), "Id INTEGER(0,0) null pk=1 ix=1 PK_Orders");
    // Nothing changed since loading.
    EXPECT_EQ(admin_->GetAlterTableDDL(t), "");
    try {
        t->FindColumn("Nowhere");
        FAIL();
    } catch (const ERudTableException& e) {
        EXPECT_EQ(e.Message(), "Could not find column with column name Nowhere");
    }
    // Columns count from 0 and Lines has four, so 3 is the last valid index.
    EXPECT_THROW(t->GetColumn(4), EListError);
}

TEST_F(QuillTableAdminTest, CreatesAltersAndDrops)
{
    // Without a table node the admin returns an empty model to be filled in.
    IPtr<ITableInfo> t = admin_->GetTableInfo();
    EXPECT_THROW(admin_->CreateTable(t), ERudTableException) << "no columns";
    t->SetTableName("New Table");
    IPtr<IColumnInfo> id = t->AddColumn();
    id->SetColumnName("Id");
    id->SetTypeName("INTEGER");
    id->SetNullable(false);
    id->SetIsPrimaryKey(true);
    // Making a column part of the primary key marks it as indexed without a call to SetIsIndex.
    EXPECT_TRUE(id->GetIsIndex());
    IPtr<IColumnInfo> a = t->AddColumn();
    a->SetColumnName("A");
    a->SetTypeName("TEXT");
    a->SetIsIndex(true);
    a->SetIndexName("IX AB");
    IPtr<IColumnInfo> b = t->AddColumn();
    b->SetColumnName("B");
    b->SetTypeName("NUMERIC");
    b->SetPrecision(6);
    b->SetIsIndex(true);
    // The same index name as on A: columns that share a name form one index, in column order, here
    // ("A", "B").
    b->SetIndexName("IX AB");
    // Inserted first in the list, last in the metadata table.
    IPtr<IColumnInfo> first = t->InsertColumn(0);
    first->SetColumnName("First");
    first->SetTypeName("TEXT");
    EXPECT_EQ(t->GetColumn(0)->GetColumnName(), "First");
    // The metadata table is not part of the interface, so the test needs the implementing class to
    // see it.
    auto* model = dynamic_cast<TRudTableInfo*>(t.get());
    EXPECT_EQ(model->MetaDataTable()->Column(3)->ColumnName, "First");

    // The preview: the table, the primary index, one index of two columns.
    EXPECT_EQ(admin_->GetCreateTableDDL(t),
              "CREATE TABLE \"New Table\" (\r\n  \"Id\" INTEGER NOT NULL,\r\n  \"A\" TEXT,\r\n  \"B\" NUMERIC(6),\r\n"
              "  \"First\" TEXT\r\n)\r\n"
              "CREATE UNIQUE INDEX \"PK_New Table\" ON \"New Table\" (\"Id\")\r\n"
              "CREATE INDEX \"IX AB\" ON \"New Table\" (\"A\", \"B\")");
    admin_->CreateTable(t);
    EXPECT_EQ(sql("SELECT name, \"notnull\", pk FROM pragma_table_info('New Table');"),
              "Id|1|1\nA|0|0\nB|0|0\nFirst|0|0");
    // The preview also shows a unique index for the key, but the catalog lists IX AB alone; the
    // key itself is the pk mark on Id checked above.
    EXPECT_EQ(sql("SELECT name, \"unique\" FROM pragma_index_list('New Table');"), "IX AB|0");
    EXPECT_EQ(sql("SELECT name FROM pragma_index_info('IX AB');"), "A\nB");

    // Altering the same model: what changed since the creation.
    a->SetColumnName("Alpha");
    t->RemoveColumn(first);
    // Lets go of the test's own reference to the removed column before the changes are worked out.
    first = nullptr;
    // The rename is written from the created name A to Alpha although it was made first in the
    // model; the drop comes ahead of it.
    EXPECT_EQ(admin_->GetAlterTableDDL(t), "ALTER TABLE \"New Table\" DROP COLUMN \"First\"\r\n"
                                           "ALTER TABLE \"New Table\" RENAME COLUMN \"A\" TO \"Alpha\"");
    admin_->AlterTable(t);
    EXPECT_EQ(sql("SELECT name FROM pragma_table_info('New Table');"), "Id\nAlpha\nB");
    // After the change has run, the model counts as unchanged again, so a second AlterTable would
    // have nothing to repeat.
    EXPECT_EQ(admin_->GetAlterTableDDL(t), "");

    admin_->RemoveTable({}, "New Table");
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name = 'New Table';"), "0");
}
