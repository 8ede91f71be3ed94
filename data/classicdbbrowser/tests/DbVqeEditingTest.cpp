// Editing a standard database in the explorer with every edit enabled:
// tables created, renamed and deleted, indexes added and dropped, each as
// the sqlite3 client then sees the table files; without the switch, or on
// another kind of database, everything stays read-only.
#include "classicdbbrowser/DbVqe.h"

#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"
#include "rtl/StringList.h"

#include "RaisedText.h"
#include "StandardDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

class DbVqeEditingTest : public classictest::StandardDatabaseTest {
protected:
    void SetUp() override
    {
        StandardDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        kxtest::RunSqliteShell(table("orders.DBF"), "INSERT INTO orders VALUES (1, 'AA', 2.5);\n");
    }
    void TearDown() override
    {
        if (databases) databases->Release();
        if (rudRoot) rudRoot->Release();
        ResetSession();
    }
    // The Databases branch, explored with or without every edit enabled.
    void explore(bool enableAllEdits)
    {
        rudRoot = new RudCtrl::TRuDRoot;
        rudRoot->SetEnableAllEdits(enableAllEdits);
        databases = new ExplDb::TDatabases(nullptr);
    }
    static TExploreObject* newObject(TEObjectSet* set, const QString& name,
                                     std::initializer_list<std::pair<const char*, Variant>> values)
    {
        TExploreObject* made = set->New(name);
        for (const auto& [property, value] : values) made->ResetValue(QString::fromLatin1(property), value, true);
        made->EndModifying();
        return made;
    }

    // A new table of "Std", as the user adds it to the Tables set.
    TEObjects* newTable(const QString& name)
    {
        auto* set = dynamic_cast<TEObjectSet*>(node(QStringLiteral("Std/Tables")));
        auto* made = set ? dynamic_cast<TEObjects*>(set->New(name)) : nullptr;
        if (made) made->EndModifying();
        return made;
    }
    // A property set as the user sets it in the property grid.
    static void setValue(TExploreObject* object, const char* property, const Variant& value)
    {
        object->Properties()->ByName(QString::fromLatin1(property))->SetPropertyValue(value);
    }
    static bool editable(TExploreObject* object, const char* property)
    {
        return object->Properties()->ByName(QString::fromLatin1(property))->Attributes().contains(paEditable);
    }

    RudCtrl::TRuDRoot* rudRoot = nullptr;
};

const TExploreAttributes kEdits{eaNew, eaDelete, eaModify, eaRename, eaSave};

// The message of what a call raises (the explorer's errors and the
// engine's alike), or "<nothing raised>".
QString failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

TEST_F(DbVqeEditingTest, WithoutTheSwitchOrOnAnotherKindEverythingIsReadOnly)
{
    for (const bool enabled : {false, true}) {
        explore(enabled);
        TEObjects* orders = node(QStringLiteral("Std/Tables/orders"));
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(!(orders->Attributes() * kEdits).isEmpty(), enabled);
        EXPECT_TRUE(orders->Attributes().contains(eaData));
        // Columns and indexes are file-linked: an existing table's columns
        // stay read-only, its indexes can be added and dropped, not renamed.
        TEObjects* amount = node(QStringLiteral("Std/Tables/orders/Columns/amount"));
        TEObjects* index = node(QStringLiteral("Std/Tables/orders/Indexes/orders_country"));
        ASSERT_TRUE(amount && index);
        EXPECT_EQ(amount->Attributes() * kEdits, TExploreAttributes{});
        EXPECT_EQ(index->Attributes().contains(eaDelete), enabled);
        EXPECT_FALSE(index->Attributes().contains(eaRename));
        // Only indexes can be made inside an existing table.
        for (const char* cls : {"Column", "ValCheck", "Reference"})
            EXPECT_FALSE(orders->GetOSet(QString::fromLatin1(cls))->Attributes().contains(eaNew)) << cls;
        EXPECT_EQ(orders->GetOSet(QStringLiteral("Index"))->Attributes().contains(eaNew), enabled);
        TEObjects* item = node(QStringLiteral("Lite/Tables/item"));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Attributes() * kEdits, TExploreAttributes{});
        databases->Release();
        databases = nullptr;
        rudRoot->Release();
        rudRoot = nullptr;
    }
}

TEST_F(DbVqeEditingTest, IndexesAreAddedAndDroppedOnSave)
{
    explore(true);
    auto* orders = node(QStringLiteral("Std/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    TEObjectSet* indexes = orders->GetOSet(QStringLiteral("Index"));
    ASSERT_NE(indexes, nullptr);
    // Indexes of an existing table cannot be renamed: a new one is named
    // by its NAME.
    newObject(indexes, QString(),
              {{"NAME", Variant(QStringLiteral("by_amount"))},
               {"FIELDS", Variant(QStringLiteral("3;1"))},
               {"FLDDESC", Variant(QStringLiteral("1;0"))}});
    node(QStringLiteral("Std/Tables/orders/Indexes/orders_country"))->Delete();
    orders->Save();
    EXPECT_EQ(client(table("orders.DBF"), "SELECT name FROM pragma_index_list('orders');"), QStringList{"by_amount"});
    EXPECT_EQ(client(table("orders.DBF"),
                     "SELECT name || ':' || \"desc\" FROM pragma_index_xinfo('by_amount') WHERE key "
                     "ORDER BY seqno;"),
              (QStringList{"amount:1", "no:0"}));
    EXPECT_EQ(orders->State(), esOld);

    // A key field the table does not have: the save fails and the file
    // keeps its indexes.
    newObject(indexes, QString(),
              {{"NAME", Variant(QStringLiteral("by_nothing"))}, {"FIELDS", Variant(QStringLiteral("9"))}});
    EXPECT_NE(failure([&] { orders->Save(); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(client(table("orders.DBF"), "SELECT name FROM pragma_index_list('orders');"), QStringList{"by_amount"});
}

TEST_F(DbVqeEditingTest, TablesAreCreatedRenamedAndDeletedOnSave)
{
    explore(true);
    TEObjects* tables = node(QStringLiteral("Std/Tables"));
    ASSERT_NE(tables, nullptr);
    auto* set = dynamic_cast<TEObjectSet*>(tables);
    ASSERT_NE(set, nullptr);

    // A new table: a Paradox table of its columns and its primary index.
    auto* parts = dynamic_cast<TEObjects*>(set->New(QStringLiteral("parts")));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->NameDefinitionText(QStringLiteral("TYPE")), QStringLiteral("PARADOX"));
    parts->EndModifying();
    TEObjectSet* columns = parts->GetOSet(QStringLiteral("Column"));
    ASSERT_NE(columns, nullptr);
    newObject(columns, QStringLiteral("id"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}, {"REQUIRED", Variant(true)}});
    TExploreObject* label =
        newObject(columns, QStringLiteral("label"),
                  {{"FIELDNUM", Variant(2)}, {"TYPE", Variant(QStringLiteral("ALPHA"))}, {"UNITS1", Variant(12)}});
    EXPECT_TRUE(label->Attributes().contains(eaRename)) << "a new table's columns can be edited";
    newObject(parts->GetOSet(QStringLiteral("Index")), QStringLiteral("pk"),
              {{"PRIMARY", Variant(true)}, {"FIELDS", Variant(QStringLiteral("1"))}});
    parts->Save();
    EXPECT_EQ(client(table("parts.DB"), "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || pk "
                                        "FROM pragma_table_info('parts') ORDER BY cid;"),
              (QStringList{"id LONG 1 1", "label CHAR(12) 0 0"}));

    // Renamed: the file follows; the explorer lists it under its new name.
    auto* orders = node(QStringLiteral("Std/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    orders->Rename(QStringLiteral("sales"));
    orders->Save();
    EXPECT_FALSE(QFile::exists(table("orders.DBF")));
    EXPECT_EQ(client(table("sales.DBF"), "SELECT name || ' ' || (SELECT count(*) FROM sales) FROM sqlite_master "
                                         "WHERE type = 'table';"),
              QStringList{"sales 1"});
    tables->Refresh();
    EXPECT_EQ(childNames(tables), (QStringList{"country", "parts", "sales"}));

    // Deleted: the file goes.
    TEObjects* country = node(QStringLiteral("Std/Tables/country"));
    ASSERT_NE(country, nullptr);
    country->Delete();
    country->Save();
    EXPECT_FALSE(QFile::exists(table("country.DB")));
    tables->Refresh();
    EXPECT_EQ(childNames(tables), (QStringList{"parts", "sales"}));

    // A table of a name the folder already has is refused, and nothing of it stays.
    TEObjects* again = newTable(QStringLiteral("Sales"));
    ASSERT_NE(again, nullptr);
    newObject(again->GetOSet(QStringLiteral("Column")), QStringLiteral("x"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}});
    // A new column takes the first field type of its table type.
    TExploreObject* y = newObject(again->GetOSet(QStringLiteral("Column")), QStringLiteral("y"), {});
    EXPECT_EQ(y->NameValue(QStringLiteral("TYPE")).toString(), QStringLiteral("ALPHA"));
    EXPECT_EQ(y->NameValue(QStringLiteral("FIELDNUM")).toInteger(), 2);
    // A Paradox table needs its primary index first.
    EXPECT_FALSE(again->Attributes().contains(eaSave));
    TStringList errors;
    again->Validate(&errors);
    EXPECT_EQ(errors.Text().trimmed(), QStringLiteral("No primary index defined for Sales"));
    newObject(again->GetOSet(QStringLiteral("Index")), QStringLiteral("pk"),
              {{"PRIMARY", Variant(true)}, {"FIELDS", Variant(QStringLiteral("1"))}});
    EXPECT_TRUE(again->Attributes().contains(eaSave));
    EXPECT_EQ(failure([&] { again->Save(); }), QStringLiteral("Table already exists: Sales"));
    EXPECT_FALSE(QFile::exists(table("Sales.DB")));
}

TEST_F(DbVqeEditingTest, ANewTablesTypesAreCheckedAndItsExtensionFollowsItsType)
{
    explore(true);
    TEObjects* stock = newTable(QStringLiteral("stock"));
    ASSERT_NE(stock, nullptr);
    TEObjectSet* columns = stock->GetOSet(QStringLiteral("Column"));
    // As the user sets it in the property grid.
    const auto setType = [](TExploreObject* object, const QString& type) {
        object->Properties()->ByName(QStringLiteral("TYPE"))->SetPropertyValue(Variant(type));
    };
    TExploreObject* a = newObject(columns, QStringLiteral("a"), {{"FIELDNUM", Variant(1)}});
    setType(a, QStringLiteral("AUTOINC"));
    TExploreObject* b = newObject(columns, QStringLiteral("b"), {{"FIELDNUM", Variant(2)}});
    setType(b, QStringLiteral("LONG"));
    // One autoincrement field per table; a type the table type lacks.  A
    // refused type gives way to the one the column had.
    EXPECT_EQ(classictest::raised([&] { setType(b, QStringLiteral("AUTOINC")); }),
              QStringLiteral("There may only be 1 AUTOINC stock"));
    EXPECT_EQ(b->NameValue(QStringLiteral("TYPE")).toString(), QStringLiteral("LONG"));
    EXPECT_EQ(classictest::raised([&] { setType(b, QStringLiteral("CHARACTER")); }),
              QStringLiteral("Cannot create a new CHARACTER"));
    EXPECT_EQ(b->NameValue(QStringLiteral("TYPE")).toString(), QStringLiteral("LONG"));
    newObject(stock->GetOSet(QStringLiteral("Index")), QStringLiteral("pk"),
              {{"PRIMARY", Variant(true)}, {"FIELDS", Variant(QStringLiteral("1"))}});
    newObject(stock->GetOSet(QStringLiteral("Index")), QStringLiteral("by_b"),
              {{"FIELDS", Variant(QStringLiteral("2"))}});
    // The primary index shows as such; a one-column index is named after its column.
    EXPECT_EQ(childNames(stock->GetOSet(QStringLiteral("Index"))), (QStringList{"<Primary>", "b"}));

    // dBASE: the extension follows and the primary index goes.
    setType(stock, QStringLiteral("DBASE"));
    EXPECT_EQ(stock->NameDefinitionText(QStringLiteral("EXTENSION")), QStringLiteral("DBF"));
    // The other index is named after the table, its own name its tag.
    TEObjects* byB = node(QStringLiteral("Std/Tables/stock/Indexes/b"));
    ASSERT_NE(byB, nullptr);
    EXPECT_EQ(childNames(stock->GetOSet(QStringLiteral("Index"))), QStringList{"b"});
    EXPECT_EQ(byB->NameDefinitionText(QStringLiteral("NAME")), QStringLiteral("stock"));
    EXPECT_EQ(byB->NameDefinitionText(QStringLiteral("TAGNAME")), QStringLiteral("b"));
    setType(b, QStringLiteral("NUMERIC"));
    b->Properties()->ByName(QStringLiteral("UNITS1"))->SetPropertyValue(Variant(8));
    EXPECT_EQ(stock->LockCount(), 0);
    // The primary index went with the change; a dBASE table needs none, so
    // the table can be saved again.
    EXPECT_TRUE(stock->Attributes().contains(eaSave));
    stock->Save();
    EXPECT_EQ(client(table("stock.DBF"), "SELECT group_concat(type, ',') FROM pragma_table_info('stock');"),
              QStringList{QStringLiteral("AUTOINC,NUMERIC(8,0)")});
    EXPECT_EQ(client(table("stock.DBF"), "SELECT name FROM pragma_index_list('stock');"), QStringList{"b"});
    EXPECT_FALSE(QFile::exists(table("stock.DB")));
}

TEST_F(DbVqeEditingTest, TheTableTypeIsReadFromTheTableOnFirstUse)
{
    explore(true);
    TEObjects* orders = node(QStringLiteral("Std/Tables/orders"));
    TEObjects* country = node(QStringLiteral("Std/Tables/country"));
    ASSERT_TRUE(orders && country);
    TEProperty* type = country->Properties()->FindProperty(QStringLiteral("TABLETYPE"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Title(), QStringLiteral("Table Type"));
    EXPECT_EQ(type->StoredTitleLevel(), 2);
    EXPECT_EQ(country->NameValue(QStringLiteral("TABLETYPE")).toString(), QStringLiteral("PARADOX"));
    EXPECT_EQ(country->NameDisplayText(QStringLiteral("TABLETYPE")), QStringLiteral("Paradox"));
    // Only standard databases have it.
    TEObjects* item = node(QStringLiteral("Lite/Tables/item"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Properties()->FindProperty(QStringLiteral("TABLETYPE")), nullptr);

    // A new table: the last of its driver's table types.
    auto* set = dynamic_cast<TEObjectSet*>(node(QStringLiteral("Std/Tables")));
    ASSERT_NE(set, nullptr);
    TExploreObject* fresh = set->New(QStringLiteral("fresh"));
    fresh->EndModifying();
    EXPECT_EQ(fresh->NameValue(QStringLiteral("TABLETYPE")).toString(), QStringLiteral("PARADOX"));

    // A table that cannot be opened: the error comes out and its children go.
    EXPECT_EQ(childNames(orders), (QStringList{"Columns", "Indexes", "References", "Validity Checks"}));
    QFile::remove(table("orders.DBF"));
    EXPECT_EQ(failure([&] { orders->Properties()->FindProperty(QStringLiteral("TABLETYPE"))->Value(); }),
              QStringLiteral("Table does not exist: orders.DBF"));
    EXPECT_FALSE(orders->Children()->Loaded());
}

TEST_F(DbVqeEditingTest, ANewTablesValidityChecksAreCreatedWithIt)
{
    explore(true);
    TEObjects* stock = newTable(QStringLiteral("stock"));
    ASSERT_NE(stock, nullptr);
    TEObjectSet* columns = stock->GetOSet(QStringLiteral("Column"));
    TEObjectSet* checks = stock->GetOSet(QStringLiteral("ValCheck"));
    ASSERT_TRUE(columns && checks);
    newObject(columns, QStringLiteral("code"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("ALPHA"))}, {"UNITS1", Variant(4)}});
    TExploreObject* qty = newObject(columns, QStringLiteral("qty"), {{"TYPE", Variant(QStringLiteral("LONG"))}});
    const Variant qtyField = qty->NameValue(QStringLiteral("FIELDNUM"));
    newObject(stock->GetOSet(QStringLiteral("Index")), QStringLiteral("pk"),
              {{"PRIMARY", Variant(true)}, {"FIELDS", Variant(QStringLiteral("1"))}});

    // A new check takes the first field without one, and is required.
    TExploreObject* first = newObject(checks, QStringLiteral("check"), {{"MAXVALUE", Variant(QStringLiteral("M"))}});
    EXPECT_EQ(first->NameValue(QStringLiteral("FIELDNUM")).toInteger(), 1);
    EXPECT_EQ(first->Name(), QStringLiteral("1")) << "named by its field, as the list names it";
    EXPECT_TRUE(first->NameValue(QStringLiteral("REQUIRED")).toBoolean());
    TExploreObject* second = newObject(checks, QStringLiteral("check"),
                                       {{"REQUIRED", Variant(false)},
                                        {"MINVALUE", Variant(QStringLiteral("1"))},
                                        {"MAXVALUE", Variant(QStringLiteral("50"))},
                                        {"DEFAULT", Variant(QStringLiteral("5"))}});
    EXPECT_EQ(second->NameValue(QStringLiteral("FIELDNUM")), qtyField);
    // One check per field: a second one on a field keeps the field it had;
    // chosen again, the check is valid again.
    TEProperty* field = second->Properties()->ByName(QStringLiteral("FIELDNUM"));
    EXPECT_EQ(failure([&] { field->SetPropertyValue(Variant(1)); }), QStringLiteral("There may only be 1 code stock"));
    EXPECT_EQ(second->NameValue(QStringLiteral("FIELDNUM")), qtyField);
    EXPECT_FALSE(stock->Attributes().contains(eaSave));
    field->SetPropertyValue(qtyField);
    EXPECT_TRUE(stock->Attributes().contains(eaSave));

    stock->Save();
    const QString file = table("stock.DB");
    EXPECT_EQ(client(file, "INSERT INTO stock (code) VALUES ('AB'); SELECT code || ' ' || qty FROM stock;"),
              QStringList{"AB 5"});
    const struct {
        const char* values;
        bool kept;
    } inserts[] = {
        {"(NULL, 1)", false}, {"('ZZ', 1)", false}, {"('CD', 0)", false}, {"('CD', 51)", false}, {"('CD', 50)", true}};
    for (const auto& i : inserts)
        EXPECT_EQ(
            client(file, QByteArray("INSERT OR IGNORE INTO stock VALUES ") + i.values + "; SELECT changes();").value(0)
                == "1",
            i.kept)
            << i.values;
    // Listed again, the explorer shows the checks as the file holds them.
    TEObjects* made = node(QStringLiteral("Std/Tables/stock"));
    ASSERT_NE(made, nullptr);
    made->Refresh();
    TEObjects* listed = node(QStringLiteral("Std/Tables/stock/Validity Checks/2"));
    ASSERT_NE(listed, nullptr)
        << childNames(node(QStringLiteral("Std/Tables/stock/Validity Checks"))).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(listed->NameValue(QStringLiteral("MINVALUE")).toString(), QStringLiteral("1"));
    EXPECT_EQ(listed->NameValue(QStringLiteral("MAXVALUE")).toString(), QStringLiteral("50"));
    EXPECT_EQ(listed->NameValue(QStringLiteral("DEFAULT")).toString(), QStringLiteral("5"));

    // A bound the field's type cannot take is the engine's to refuse, and no file stays.
    TEObjects* flags = newTable(QStringLiteral("flags"));
    ASSERT_NE(flags, nullptr);
    newObject(flags->GetOSet(QStringLiteral("Column")), QStringLiteral("on"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LOGICAL"))}});
    newObject(flags->GetOSet(QStringLiteral("Index")), QStringLiteral("pk"),
              {{"PRIMARY", Variant(true)}, {"FIELDS", Variant(QStringLiteral("1"))}});
    newObject(flags->GetOSet(QStringLiteral("ValCheck")), QStringLiteral("check"),
              {{"MINVALUE", Variant(QStringLiteral("0"))}});
    EXPECT_EQ(failure([&] { flags->Save(); }), QStringLiteral("Field on of type LOGICAL cannot have a minimum"));
    EXPECT_FALSE(QFile::exists(table("flags.DB")));
}

} // namespace

TEST_F(DbVqeEditingTest, ATablesTypeDecidesWhatItsSetsTakeAndAnExistingTableKeepsItsType)
{
    explore(true);
    TEObjects* stock = newTable(QStringLiteral("stock"));
    ASSERT_NE(stock, nullptr);
    TEObjectSet* indexes = stock->GetOSet(QStringLiteral("Index"));
    TEObjectSet* checks = stock->GetOSet(QStringLiteral("ValCheck"));
    ASSERT_TRUE(indexes && checks);
    newObject(stock->GetOSet(QStringLiteral("Column")), QStringLiteral("code"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}});
    const auto primaries = [&] {
        int count = 0;
        for (TExploreObject* index : indexes->Children()->RawItems())
            count += index->State() != esDeleted && index->NameValue(QStringLiteral("PRIMARY")).toBoolean() ? 1 : 0;
        return count;
    };

    // Paradox has primary keys: switched to it, the table gets its primary index.
    EXPECT_EQ(stock->NameValue(QStringLiteral("TABLETYPE")).toString(), QStringLiteral("PARADOX"));
    setValue(stock, "TYPE", Variant(QStringLiteral("DBASE")));
    setValue(stock, "TYPE", Variant(QStringLiteral("PARADOX")));
    EXPECT_EQ(primaries(), 1);
    newObject(checks, QStringLiteral("check"), {{"MINVALUE", Variant(QStringLiteral("1"))}});
    EXPECT_EQ(checks->Children()->Count(), 1);
    EXPECT_TRUE(checks->Attributes().contains(eaNew));

    // dBASE has neither validity checks nor primary keys: the new check and
    // the primary index go, and the check set takes no new ones; indexes
    // it still has.
    setValue(stock, "TYPE", Variant(QStringLiteral("DBASE")));
    EXPECT_EQ(stock->NameValue(QStringLiteral("TABLETYPE")).toString(), QStringLiteral("DBASE"));
    EXPECT_EQ(checks->Children()->Count(), 0);
    EXPECT_FALSE(checks->Attributes().contains(eaNew));
    EXPECT_EQ(primaries(), 0);
    EXPECT_TRUE(indexes->Attributes().contains(eaNew));
    // A table type of another driver is not in this table's list.
    EXPECT_EQ(classictest::raised([&] { setValue(stock, "TABLETYPE", Variant(QStringLiteral("PARADOX"))); }),
              QStringLiteral("Table Type cannot have a value of PARADOX"));
    stock->ResetValue(QStringLiteral("TABLETYPE"), Variant(QStringLiteral("DBASE")), false);

    // Back to Paradox: checks can be made again, and a primary index is.
    setValue(stock, "TYPE", Variant(QStringLiteral("PARADOX")));
    EXPECT_TRUE(checks->Attributes().contains(eaNew));
    EXPECT_EQ(primaries(), 1);
    EXPECT_EQ(stock->NameDefinitionText(QStringLiteral("EXTENSION")), QStringLiteral("DB"));

    // An existing table is not restructured: a table type given to it (as
    // a copy of values gives it) is refused, and the type is read from the
    // file again; its TYPE cannot be edited at all.
    TEObjects* orders = node(QStringLiteral("Std/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(classictest::raised(
                  [&] { orders->ResetValue(QStringLiteral("TABLETYPE"), Variant(QStringLiteral("OTHER")), true); }),
              QStringLiteral("Cannot edit orders"));
    EXPECT_EQ(orders->NameValue(QStringLiteral("TABLETYPE")).toString(), QStringLiteral("DBASE"));
    EXPECT_EQ(classictest::raised([&] { setValue(orders, "TYPE", Variant(QStringLiteral("PARADOX"))); }),
              QStringLiteral("Cannot edit TYPE"));
    EXPECT_EQ(orders->NameDefinitionText(QStringLiteral("TYPE")), QStringLiteral("DBASE"));
    EXPECT_EQ(orders->NameDefinitionText(QStringLiteral("EXTENSION")), QStringLiteral("DBF"));
    EXPECT_TRUE(QFile::exists(table("orders.DBF")));
}

TEST_F(DbVqeEditingTest, AnIndexsKindNamesItAndDecidesWhatCanBeChanged)
{
    explore(true);
    // A listed primary index shows as such, and stays.
    TEObjects* countryIndexes = node(QStringLiteral("Std/Tables/country/Indexes"));
    ASSERT_NE(countryIndexes, nullptr);
    TExploreObject* countryKey = countryIndexes->Children()->FindByName(DbVqe::SPrimaryIndexName);
    ASSERT_NE(countryKey, nullptr) << childNames(countryIndexes).join(u',').toStdString();
    EXPECT_FALSE(countryKey->Attributes().contains(eaDelete));

    TEObjects* parts = newTable(QStringLiteral("parts"));
    ASSERT_NE(parts, nullptr);
    TEObjectSet* columns = parts->GetOSet(QStringLiteral("Column"));
    TEObjectSet* indexes = parts->GetOSet(QStringLiteral("Index"));
    ASSERT_TRUE(columns && indexes);
    newObject(columns, QStringLiteral("id"), {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}});
    newObject(columns, QStringLiteral("label"),
              {{"FIELDNUM", Variant(2)}, {"TYPE", Variant(QStringLiteral("ALPHA"))}, {"UNITS1", Variant(10)}});
    newObject(columns, QStringLiteral("qty"), {{"FIELDNUM", Variant(3)}, {"TYPE", Variant(QStringLiteral("LONG"))}});

    // The first index of a table type with primary keys is the primary one.
    auto* primary =
        dynamic_cast<DbVqe::TDbVQEIndex*>(newObject(indexes, QString(), {{"FIELDS", Variant(QStringLiteral("1"))}}));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->IndexType(), DbVqe::itPDoxPrimary);
    EXPECT_EQ(primary->Name(), DbVqe::SPrimaryIndexName);
    EXPECT_TRUE(primary->NameValue(QStringLiteral("UNIQUE")).toBoolean());
    EXPECT_EQ(primary->IndexAttrs(), (DbVqe::TVQEIndexAttrs{DbVqe::iaUnique, DbVqe::iaMaintained, DbVqe::iaComposite}));
    EXPECT_FALSE(primary->Attributes().contains(eaDelete));
    EXPECT_FALSE(primary->Attributes().contains(eaRename));
    for (const char* property : {"PRIMARY", "UNIQUE", "DESCENDING", "CASEINSENSITIVE", "TAGNAME", "EXPRESSION"})
        EXPECT_FALSE(editable(primary, property)) << property;

    // A case-sensitive index of one column is named after it and keeps that name.
    auto* byLabel = dynamic_cast<DbVqe::TDbVQEIndex*>(
        newObject(indexes, QStringLiteral("mine"), {{"FIELDS", Variant(QStringLiteral("2"))}}));
    ASSERT_NE(byLabel, nullptr);
    EXPECT_EQ(byLabel->IndexType(), DbVqe::itPDox1ColCaseSense);
    EXPECT_EQ(byLabel->Name(), QStringLiteral("label"));
    EXPECT_TRUE(byLabel->Attributes().contains(eaDelete));
    EXPECT_FALSE(byLabel->Attributes().contains(eaRename));
    for (const char* property : {"PRIMARY", "UNIQUE", "DESCENDING", "CASEINSENSITIVE", "FLDDESC"})
        EXPECT_TRUE(editable(byLabel, property)) << property;
    for (const char* property : {"TAGNAME", "EXPRESSION", "CONDITION"})
        EXPECT_FALSE(editable(byLabel, property)) << property;

    // Case-insensitive it is a secondary index of its own name, which no
    // column may have.
    setValue(byLabel, "CASEINSENSITIVE", Variant(true));
    EXPECT_EQ(byLabel->IndexType(), DbVqe::itPDoxNColSec);
    EXPECT_EQ(byLabel->Name(), QStringLiteral("Index1"));
    EXPECT_TRUE(byLabel->Attributes().contains(eaRename));
    EXPECT_EQ(failure([&] { byLabel->Rename(QStringLiteral("QTY")); }), QStringLiteral("\"QTY\" is not a valid name"));
    byLabel->Rename(QStringLiteral("by_label"));
    EXPECT_EQ(byLabel->Name(), QStringLiteral("by_label"));
    // Named by the user, it keeps its name over several columns.
    auto* pair = dynamic_cast<DbVqe::TDbVQEIndex*>(
        newObject(indexes, QStringLiteral("pair"), {{"FIELDS", Variant(QStringLiteral("2;3"))}}));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->IndexType(), DbVqe::itPDoxNColSec);
    EXPECT_EQ(pair->Name(), QStringLiteral("pair"));
    parts->Save();
    EXPECT_EQ(
        client(table("parts.DB"), "SELECT name FROM pragma_index_list('parts') WHERE origin = 'c' ORDER BY name;"),
        (QStringList{"by_label", "pair"}));
    EXPECT_EQ(client(table("parts.DB"), "SELECT name FROM pragma_table_info('parts') WHERE pk;"), QStringList{"id"});

    // dBASE: every index is a tag of the table's index, named by its tag,
    // with expressions and conditions to set.
    TEObjects* stock = newTable(QStringLiteral("stock"));
    ASSERT_NE(stock, nullptr);
    setValue(stock, "TYPE", Variant(QStringLiteral("DBASE")));
    newObject(stock->GetOSet(QStringLiteral("Column")), QStringLiteral("code"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("CHARACTER"))}, {"UNITS1", Variant(4)}});
    auto* tag = dynamic_cast<DbVqe::TDbVQEIndex*>(newObject(
        stock->GetOSet(QStringLiteral("Index")), QStringLiteral("bycode"), {{"FIELDS", Variant(QStringLiteral("1"))}}));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->IndexType(), DbVqe::itDBase);
    EXPECT_EQ(tag->Name(), QStringLiteral("bycode"));
    EXPECT_EQ(tag->NameDefinitionText(QStringLiteral("NAME")), QStringLiteral("stock"));
    EXPECT_EQ(tag->NameDefinitionText(QStringLiteral("TAGNAME")), QStringLiteral("bycode"));
    EXPECT_FALSE(tag->Attributes().contains(eaRename));
    for (const char* property : {"TAGNAME", "EXPRESSION", "CONDITION", "UNIQUE", "DESCENDING"})
        EXPECT_TRUE(editable(tag, property)) << property;
    for (const char* property : {"PRIMARY", "CASEINSENSITIVE", "FLDDESC"})
        EXPECT_FALSE(editable(tag, property)) << property;
    setValue(tag, "TAGNAME", Variant(QStringLiteral("codes")));
    EXPECT_EQ(tag->Name(), QStringLiteral("codes"));
    stock->Save();
    EXPECT_EQ(client(table("stock.DBF"), "SELECT name FROM pragma_index_list('stock');"), QStringList{"codes"});
}

TEST_F(DbVqeEditingTest, ANewColumnsTypeRulesItsUnitsItsCheckAndItsPlaceInIndexes)
{
    explore(true);
    TEObjects* goods = newTable(QStringLiteral("goods"));
    ASSERT_NE(goods, nullptr);
    TEObjectSet* columns = goods->GetOSet(QStringLiteral("Column"));
    TEObjectSet* indexes = goods->GetOSet(QStringLiteral("Index"));
    TEObjectSet* checks = goods->GetOSet(QStringLiteral("ValCheck"));
    ASSERT_TRUE(columns && indexes && checks);
    const auto text = [](TExploreObject* object, const char* property) {
        return object->NameDefinitionText(QString::fromLatin1(property));
    };
    TExploreObject* a = newObject(columns, QStringLiteral("a"), {{"FIELDNUM", Variant(1)}});
    TExploreObject* b = newObject(columns, QStringLiteral("b"), {{"FIELDNUM", Variant(2)}});
    TExploreObject* c = newObject(columns, QStringLiteral("c"), {{"FIELDNUM", Variant(3)}});
    TExploreObject* d = newObject(columns, QStringLiteral("d"), {{"FIELDNUM", Variant(4)}});
    setValue(a, "TYPE", Variant(QStringLiteral("LONG")));
    setValue(c, "TYPE", Variant(QStringLiteral("BCD")));
    setValue(d, "TYPE", Variant(QStringLiteral("LONG")));

    // Units by the type's ranges: ALPHA has a size, BCD a size and places,
    // LONG neither.
    const struct {
        TExploreObject* column;
        bool units1, units2;
    } units[] = {{a, false, false}, {b, true, false}, {c, true, true}};
    for (const auto& u : units) {
        EXPECT_EQ(editable(u.column, "UNITS1"), u.units1) << u.column->Name().toStdString();
        EXPECT_EQ(editable(u.column, "UNITS2"), u.units2) << u.column->Name().toStdString();
    }
    setValue(b, "UNITS1", Variant(12));
    EXPECT_EQ(classictest::raised([&] { setValue(b, "UNITS1", Variant(300)); }).section(u' ', 1),
              QStringLiteral("cannot have a value of 300"));
    EXPECT_EQ(text(b, "UNITS1"), QStringLiteral("12"));
    setValue(c, "UNITS2", Variant(2));
    EXPECT_NE(classictest::raised([&] { setValue(c, "UNITS2", Variant(33)); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(text(c, "UNITS2"), QStringLiteral("2"));
    // A type without units takes none.
    setValue(c, "TYPE", Variant(QStringLiteral("LONG")));
    EXPECT_EQ(text(c, "UNITS2"), QString());
    EXPECT_FALSE(editable(c, "UNITS2"));

    TExploreObject* primary = newObject(indexes, QString(), {{"FIELDS", Variant(QStringLiteral("1;2;3"))}});
    // A primary key is the table's first fields in order.
    EXPECT_EQ(
        classictest::raised([&] { setValue(primary, "FIELDS", Variant(QStringLiteral("1;3"))); }).section(u' ', 1),
        QStringLiteral("cannot have a value of 1;3"));
    EXPECT_EQ(text(primary, "FIELDS"), QStringLiteral("1;2;3"));
    TExploreObject* second =
        newObject(indexes, QStringLiteral("second"),
                  {{"FIELDS", Variant(QStringLiteral("4;2"))}, {"FLDDESC", Variant(QStringLiteral("1;0"))}});
    TExploreObject* checkB = newObject(checks, QStringLiteral("check"),
                                       {{"FIELDNUM", Variant(2)}, {"MAXVALUE", Variant(QStringLiteral("zz"))}});
    TExploreObject* checkD = newObject(checks, QStringLiteral("check"),
                                       {{"FIELDNUM", Variant(4)}, {"MINVALUE", Variant(QStringLiteral("1"))}});
    ASSERT_EQ(childNames(checks), (QStringList{"2", "4"}));
    EXPECT_TRUE(editable(checkB, "MAXVALUE"));
    (void)checkB;

    // Deleting the second key field of the primary index takes every later
    // one with it; the other index loses just that field; its check goes.
    b->Delete();
    EXPECT_EQ(text(primary, "FIELDS"), QStringLiteral("1"));
    EXPECT_EQ(text(second, "FIELDS"), QStringLiteral("4"));
    EXPECT_EQ(text(second, "FLDDESC"), QStringLiteral("1"));
    EXPECT_EQ(childNames(checks), QStringList{"4"});

    // A type that cannot be indexed takes the field out of the indexes, and
    // one without bounds or defaults clears them from the field's check.
    setValue(primary, "FIELDS", Variant(QStringLiteral("1;3")));
    setValue(c, "TYPE", Variant(QStringLiteral("MEMO")));
    EXPECT_EQ(text(primary, "FIELDS"), QStringLiteral("1"));
    setValue(d, "TYPE", Variant(QStringLiteral("MEMO")));
    EXPECT_EQ(text(second, "FIELDS"), QString());
    EXPECT_EQ(text(checkD, "MINVALUE"), QString());
    EXPECT_FALSE(editable(checkD, "MINVALUE"));
    EXPECT_FALSE(editable(checkD, "DEFAULT"));
    EXPECT_TRUE(editable(checkD, "REQUIRED"));
}

TEST_F(DbVqeEditingTest, ANewTablesReferencesAreCreatedWithItAndHeldTo)
{
    explore(true);
    TEObjects* visits = newTable(QStringLiteral("visits"));
    ASSERT_NE(visits, nullptr);
    TEObjectSet* columns = visits->GetOSet(QStringLiteral("Column"));
    TEObjectSet* references = visits->GetOSet(QStringLiteral("Reference"));
    ASSERT_TRUE(columns && references);
    EXPECT_TRUE(references->Attributes().contains(eaNew));
    newObject(columns, QStringLiteral("no"), {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}});
    TExploreObject* country = newObject(columns, QStringLiteral("country"),
                                        {{"TYPE", Variant(QStringLiteral("ALPHA"))}, {"UNITS1", Variant(2)}});
    newObject(visits->GetOSet(QStringLiteral("Index")), QString(), {{"FIELDS", Variant(QStringLiteral("1"))}});
    // The reference names its field by the field's number.
    TExploreObject* toCountry = newObject(references, QStringLiteral("to_country"),
                                          {{"OTHERTABLE", Variant(QStringLiteral("country"))},
                                           {"FIELDS", Variant(country->NameDefinitionText(QStringLiteral("FIELDNUM")))},
                                           {"OTHERFIELDS", Variant(QStringLiteral("code"))}});
    ASSERT_NE(toCountry, nullptr);
    visits->Save();
    const QString file = table("visits.DB");
    EXPECT_EQ(
        client(file, "SELECT \"table\" || ' ' || \"from\" || ' ' || \"to\" FROM pragma_foreign_key_list('visits');"),
        QStringList{"country country code"});
    // Listed again, the table shows it; the engine holds the rows to it.
    TEObjects* made = node(QStringLiteral("Std/Tables/visits"));
    ASSERT_NE(made, nullptr);
    made->Refresh();
    TEObjectSet* listed = made->GetOSet(QStringLiteral("Reference"));
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(listed->Children()->Count(), 1);
    EXPECT_EQ(listed->Children()->Items(0)->NameDefinitionText(QStringLiteral("OTHERTABLE")),
              QStringLiteral("country"));
    EXPECT_EQ(listed->Children()->Items(0)->NameDefinitionText(QStringLiteral("FIELDS")), QStringLiteral("2"));
    kxtest::RunSqliteShell(table("country.DB"), "INSERT INTO country VALUES ('AA', 'Aland');\n");
    TDatabase* db = Session().OpenDatabase(QStringLiteral("Std"));
    db->Execute(QStringLiteral("INSERT INTO visits VALUES (1, 'AA')"));
    EXPECT_NE(failure([&] { db->Execute(QStringLiteral("INSERT INTO visits VALUES (2, 'QQ')")); }),
              QStringLiteral("<nothing raised>"));
    Session().CloseDatabase(db);

    // A reference to a table the database lacks: the save fails and no file stays.
    TEObjects* lost = newTable(QStringLiteral("lost"));
    ASSERT_NE(lost, nullptr);
    newObject(lost->GetOSet(QStringLiteral("Column")), QStringLiteral("no"),
              {{"FIELDNUM", Variant(1)}, {"TYPE", Variant(QStringLiteral("LONG"))}});
    newObject(lost->GetOSet(QStringLiteral("Index")), QString(), {{"FIELDS", Variant(QStringLiteral("1"))}});
    newObject(lost->GetOSet(QStringLiteral("Reference")), QStringLiteral("nowhere"),
              {{"OTHERTABLE", Variant(QStringLiteral("nosuch"))},
               {"FIELDS", Variant(QStringLiteral("1"))},
               {"OTHERFIELDS", Variant(QStringLiteral("id"))}});
    EXPECT_EQ(failure([&] { lost->Save(); }), QStringLiteral("Table does not exist: nosuch"));
    EXPECT_FALSE(QFile::exists(table("lost.DB")));
}
