// The engine-native databases over real files: a standard database (a
// folder of Paradox and dBASE table files, each a SQLite file) and a SQLite
// alias explored through the engine's metadata lists, compared with what
// the sqlite3 client lists.
#include "classicdbbrowser/DbVqe.h"

#include "classicdbbrowser/CfgRev.h"
#include "classicdbbrowser/RudCtrl.h"

#include "kxtest/SqliteShell.h"

#include "RaisedText.h"
#include "StandardDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::childNames;

namespace {

// Gives each test a new explorer tree over the files and aliases that the base fixture prepares.
// Paths passed to node() start at this tree's root, for example "Std/Tables/orders".
class DbVqeTest : public classictest::StandardDatabaseTest {
protected:
    void SetUp() override
    {
        StandardDatabaseTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // tree would be built over an incomplete set-up.
        if (HasFatalFailure()) return;
        databases = new ExplDb::TDatabases(nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, hence the null check. The tree is released
        // first, while the session it was explored through is still in place.
        if (databases) databases->Release();
        ResetSession();
    }
};

TEST_F(DbVqeTest, AStandardDatabaseListsItsTableFiles)
{
    auto* std = dynamic_cast<DbVqe::TDbStandard*>(databases->Children()->FindByName(QStringLiteral("Std")));
    ASSERT_NE(std, nullptr);
    EXPECT_EQ(std->ObjectClass(), QStringLiteral("STANDARD"));
    EXPECT_EQ(childNames(std), QStringList{QStringLiteral("Tables")});
    TEObjects* tables = node(QStringLiteral("Std/Tables"));
    ASSERT_NE(tables, nullptr);
    // Tables are listed without their extensions. The kind and the file come back through the
    // object: orders has TYPE DBASE and the file name orders.DBF.
    EXPECT_EQ(childNames(tables), (QStringList{"country", "orders"}));
    TEObjects* orders = node(QStringLiteral("Std/Tables/orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->NameDefinitionText(QStringLiteral("TYPE")), QStringLiteral("DBASE"));
    EXPECT_EQ(DbVqe::TDbVQE::TableFileName(orders), QStringLiteral("orders.DBF"));
    EXPECT_EQ(childNames(orders), (QStringList{"Columns", "Indexes", "References", "Validity Checks"}));
    // The expected names come from SQLite itself, ordered by cid, so both the names and the
    // declaration order have to match.
    EXPECT_EQ(childNames(node(QStringLiteral("Std/Tables/orders/Columns"))),
              client(table("orders.DBF"), "SELECT name FROM pragma_table_info('orders') ORDER BY cid;"));
    EXPECT_EQ(childNames(node(QStringLiteral("Std/Tables/orders/Indexes"))),
              client(table("orders.DBF"), "SELECT name FROM pragma_index_list('orders');"));
    TExploreObject* amount = node(QStringLiteral("Std/Tables/orders/Columns/amount"));
    ASSERT_NE(amount, nullptr);
    // FIELDNUM counts from 1, while SQLite's cid counts from 0: amount follows no and country, so
    // it is 3 here and 2 there.
    EXPECT_EQ(amount->NameDisplayText(QStringLiteral("FIELDNUM")), QStringLiteral("3"));
    EXPECT_EQ(amount->Category(), ecColumn);
    // Editing is not built: read-only objects (tables keep data).
    const TExploreAttributes edits{eaNew, eaDelete, eaModify, eaRename, eaSave};
    // The * operator intersects two sets, so an empty result means that none of the editing
    // attributes is present.
    EXPECT_EQ(orders->Attributes() * edits, TExploreAttributes{});
    EXPECT_TRUE(orders->Attributes().contains(eaData));
    EXPECT_EQ(amount->Attributes() * edits, TExploreAttributes{});

    // A table dropped behind the explorer's back goes on refresh.
    QFile::remove(table("country.DB"));
    tables->Refresh();
    EXPECT_EQ(childNames(tables), QStringList{QStringLiteral("orders")});
}

// The names and a field of the objects of a set, in order.
QStringList childValues(TEObjects* set, const char* property)
{
    QStringList values;
    // A null set gives an empty list, so a path that was not found shows up as a failed comparison
    // instead of a crash.
    if (!set) return values;
    for (int i = 0; i < set->Children()->Count(); ++i) {
        TExploreObject* child = set->Children()->Items(i);
        // Each entry pairs name and value, as in "country=2", so one list comparison checks order,
        // names and values together.
        values << child->Name() + QLatin1Char('=') + child->NameDisplayText(QString::fromLatin1(property));
    }
    return values;
}

TEST_F(DbVqeTest, IndexesAndReferencesListTheirKeyFieldsInKeyOrder)
{
    // The key order, amount then country, is the reverse of the table's column order, and just one
    // of the two is descending. Neither the order nor the flags can then come out right by chance.
    kxtest::RunSqliteShell(table("orders.DBF"), "CREATE INDEX orders_amount ON orders (amount DESC, country);\n");
    kxtest::RunSqliteShell(table("visits.DB"), "CREATE TABLE visits (no INTEGER, seen TEXT, country CHAR(2), "
                                               "FOREIGN KEY (country) REFERENCES country (code));\n");
    // The index and the visits table were made directly in the files, so the table list is read
    // again before any path below it is used.
    node(QStringLiteral("Std/Tables"))->Refresh();

    // An index's fields: its key's columns in key order, each with its
    // own descending flag, read-only.
    TEObjects* index = node(QStringLiteral("Std/Tables/orders/Indexes/orders_country"));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(childNames(index), QStringList{QStringLiteral("Fields")});
    // FIELDNUM is the column's number in the table, not its place in the key: country is first in
    // this key but is the table's second column.
    EXPECT_EQ(childValues(node(QStringLiteral("Std/Tables/orders/Indexes/orders_country/Fields")), "FIELDNUM"),
              (QStringList{"country=2", "no=1"}));
    TEObjects* fields = node(QStringLiteral("Std/Tables/orders/Indexes/orders_amount/Fields"));
    EXPECT_EQ(childValues(fields, "FIELDNUM"), (QStringList{"amount=3", "country=2"}));
    // Items(0) and Items(1) below rely on this check of the count.
    ASSERT_TRUE(fields && fields->Children()->Count() == 2);
    TExploreObject* amount = fields->Children()->Items(0);
    TExploreObject* country = fields->Children()->Items(1);
    auto descending = [](TExploreObject* field) {
        TEProperty* flag = field->Properties()->FindProperty(QStringLiteral("DESCENDING"));
        return flag ? flag->Value().toString() : QStringLiteral("<none>");
    };
    EXPECT_EQ(descending(amount), Variant(true).toString());
    EXPECT_EQ(descending(country), Variant(false).toString());
    EXPECT_FALSE(amount->Properties()->FindProperty(QStringLiteral("DESCENDING"))->Attributes().contains(paEditable));
    const TExploreAttributes edits{eaNew, eaDelete, eaModify, eaRename};
    EXPECT_EQ(amount->Attributes() * edits, TExploreAttributes{});
    EXPECT_EQ(fields->Attributes() * TExploreAttributes{eaNew}, TExploreAttributes{});

    // A reference's fields: this table's by number, the other table's
    // found by name among that table's columns.
    TEObjects* reference = nullptr;
    // The foreign key was declared without a name, so it is picked by position, and only if it is
    // the single one. A missing set, another count or another class leaves the pointer null for
    // the assertion below.
    if (TEObjects* references = node(QStringLiteral("Std/Tables/visits/References")))
        if (references->Children()->Count() == 1)
            reference = dynamic_cast<TEObjects*>(references->Children()->Items(0));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(childNames(reference), (QStringList{"Foreign Fields", "Primary Fields"}));
    // The set names are seen from the referencing table: PrimaryColumn holds the column of visits
    // itself, country, its third, and ForeignColumn holds code, the first column of the table
    // referred to.
    EXPECT_EQ(childValues(reference->GetOSet(QStringLiteral("PrimaryColumn")), "FIELDNUM"), QStringList{"country=3"});
    EXPECT_EQ(childValues(reference->GetOSet(QStringLiteral("ForeignColumn")), "FIELDNUM"), QStringList{"code=1"});
}

TEST_F(DbVqeTest, TypeValueListsComeFromTheEngineListsOncePerType)
{
    auto* std = dynamic_cast<DbVqe::TDbStandard*>(databases->Children()->FindByName(QStringLiteral("Std")));
    ASSERT_NE(std, nullptr);
    // A driver's table types: the name stored, the description shown.  The
    // standard driver has both kinds, the Paradox and dBASE drivers their own.
    auto* tableTypes = dynamic_cast<TEValueMap*>(std->TableTypeValues(QStringLiteral("STANDARD")));
    ASSERT_NE(tableTypes, nullptr);
    // Entries have the form stored=shown, so DBASE is the value kept in the property and dBASE the
    // text displayed for it.
    EXPECT_EQ(tableTypes->Strings(), (QStringList{"PARADOX=Paradox", "DBASE=dBASE"}));
    EXPECT_EQ(tableTypes->ValueToText(1, Variant(QStringLiteral("DBASE"))), QStringLiteral("dBASE"));
    // Asking again has to return the same object, not an equal copy.
    EXPECT_EQ(std->TableTypeValues(QStringLiteral("STANDARD")), tableTypes);
    for (const char* driver : {"PARADOX", "DBASE"}) {
        auto* own = dynamic_cast<TEValueMap*>(std->TableTypeValues(QString::fromLatin1(driver)));
        ASSERT_NE(own, nullptr);
        // Filtering by the driver name with its equals sign leaves one entry, such as
        // "PARADOX=Paradox". Joining both lists turns the comparison into one of plain strings.
        EXPECT_EQ(own->Strings().join(u','), tableTypes->Strings().filter(QLatin1String(driver) + u'=').join(u','))
            << driver;
    }

    // A column's type lists its table type's field types; columns of one
    // table type share one list.
    TExploreObject* amount = node(QStringLiteral("Std/Tables/orders/Columns/amount"));
    TExploreObject* no = node(QStringLiteral("Std/Tables/orders/Columns/no"));
    TExploreObject* name = node(QStringLiteral("Std/Tables/country/Columns/name"));
    ASSERT_TRUE(amount && no && name);
    auto* dbaseTypes = dynamic_cast<TEValueMap*>(amount->Properties()->ByName(QStringLiteral("TYPE"))->Editor());
    auto* paradoxTypes = dynamic_cast<TEValueMap*>(name->Properties()->ByName(QStringLiteral("TYPE"))->Editor());
    ASSERT_NE(dbaseTypes, nullptr);
    ASSERT_NE(paradoxTypes, nullptr);
    // Pointers are compared on purpose: two columns of the dBASE table share one list, while the
    // Paradox column has a different one.
    EXPECT_EQ(no->Properties()->ByName(QStringLiteral("TYPE"))->Editor(), dbaseTypes);
    EXPECT_NE(dbaseTypes, paradoxTypes);
    EXPECT_GE(dbaseTypes->ValueIndex(QStringLiteral("FLOAT")), 0);
    // ValueIndex is negative for a value not in the list. ALPHA is in the Paradox list and absent
    // from the dBASE one, so the lists differ in content as well as in identity.
    EXPECT_LT(dbaseTypes->ValueIndex(QStringLiteral("ALPHA")), 0);
    EXPECT_GE(paradoxTypes->ValueIndex(QStringLiteral("ALPHA")), 0);
    // The types the table files hold are all listed.
    for (TExploreObject* column : {amount, no, name}) {
        TEProperty* type = column->Properties()->ByName(QStringLiteral("TYPE"));
        // CheckValid hands over an error object that the caller must delete, hence the unique_ptr;
        // null means that the list accepts the column's type.
        const std::unique_ptr<ERuDError> error(type->Editor()->CheckValid(type));
        EXPECT_EQ(error, nullptr) << column->Name().toStdString() << " " << type->GetText(0).toStdString();
    }
}

TEST_F(DbVqeTest, APhysicalFieldDescriptorGivesTheStoredTypeAndKeepsTheTranslateMode)
{
    kxtest::RunSqliteShell(single, "INSERT INTO item VALUES (7, 'seven');\n");
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Lite"));
    // The fields are selected in the reverse of the table's order, so the numbers 1 and 2 checked
    // below are positions in the query, while the declared types are looked up by position in the
    // table.
    query.SetSQL(QStringLiteral("SELECT label, id FROM item"));
    query.Open();
    // These descriptors are taken while translation is on, before any physical one is asked for,
    // and serve as the counterpart for the comparisons below.
    const QList<FLDDesc> translated = query.GetFieldDescs();
    ASSERT_EQ(translated.size(), 2);
    const FLDDesc label = ExplDb::TDb::GetPhysicalFLDDesc(query.Fields(0));
    const FLDDesc id = ExplDb::TDb::GetPhysicalFLDDesc(query.Fields(1));
    // Fetching a physical descriptor must leave the cursor's translate mode at 1, as it was before
    // the two calls.
    EXPECT_EQ(query.GetIntProp(curXltMode), 1);
    // The stored types are the declared ones the client reports.
    const QStringList declared = client(single, "SELECT type FROM pragma_table_info('item') ORDER BY cid;");
    EXPECT_EQ(declared, (QStringList{"INTEGER", "TEXT"}));
    EXPECT_EQ(label.iFldNum, 1);
    EXPECT_EQ(label.szName, QStringLiteral("label"));
    EXPECT_EQ(label.szType, declared.value(1));
    EXPECT_EQ(id.iFldNum, 2);
    EXPECT_EQ(id.szType, declared.value(0));
    // For the integer column the type code is the same in both modes. For label it is the type
    // name that differs, checked further down.
    EXPECT_EQ(id.iFldType, translated[1].iFldType);
    // Translated, the logical types' names.
    EXPECT_NE(translated[0].szType, label.szType);

    // Another mode is put back as it was.
    query.SetIntProp(curXltMode, 0);
    // The result is ignored because just the effect on the mode matters. Starting from 0 catches
    // code that puts back a fixed 1 instead of the earlier value.
    ExplDb::TDb::GetPhysicalFLDDesc(query.Fields(0));
    EXPECT_EQ(query.GetIntProp(curXltMode), 0);

    // A table of a standard database: its file's declared types.
    TTable table;
    table.SetDatabaseName(QStringLiteral("Std"));
    table.SetTableName(QStringLiteral("orders.DBF"));
    table.Open();
    // The name is the one declared in the SQLite file, REAL, although the explorer's type list for
    // dBASE tables uses names such as FLOAT.
    EXPECT_EQ(ExplDb::TDb::GetPhysicalFLDDesc(table.FindField(QStringLiteral("amount"))).szType,
              QStringLiteral("REAL"));
}

TEST_F(DbVqeTest, OtherDriversAreExploredAsOdbc)
{
    // The cast checks the class chosen for the alias: a SQLite alias has no class of its own here
    // and is handled by the ODBC one, which the object class and the root id confirm.
    auto* lite = dynamic_cast<DbVqe::TDbODBC*>(databases->Children()->FindByName(QStringLiteral("Lite")));
    ASSERT_NE(lite, nullptr);
    EXPECT_EQ(lite->ObjectClass(), QStringLiteral("ODBC"));
    EXPECT_EQ(lite->RootId(false), QStringLiteral("ODBC"));
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Tables"))),
              client(single, "SELECT name FROM sqlite_master WHERE type = 'table';"));
    EXPECT_EQ(childNames(node(QStringLiteral("Lite/Tables/item/Columns"))),
              client(single, "SELECT name FROM pragma_table_info('item') ORDER BY cid;"));
    // A class the kind does not know.
    EXPECT_EQ(classictest::raised([&] { lite->ObjectDefs()->GetObjectDef(QStringLiteral("Trigger")); }),
              QStringLiteral("No database explorer defined for Trigger"));
}

TEST_F(DbVqeTest, AnAccessAliasBackedBySqliteIsExploredByItsRoot)
{
    // The backend is registered under the Access driver's name before an alias uses it. The
    // explorer then picks its class by that driver name, while the data comes from the SQLite
    // file.
    RegisterVQEBackend(QStringLiteral("MSACCESS"), [] { return CreateSqliteBackend(); });
    // Session mode makes AddAlias put the alias into the running session alone; switching back to
    // cmAll makes every configured alias visible again.
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("Acc"), QStringLiteral("MSACCESS"), {QStringLiteral("DATABASE NAME=") + single});
    Session().SetConfigMode(cmAll);
    // The tree object dates from SetUp, before the alias existed; this is the test's first look at
    // its children.
    auto* acc = dynamic_cast<DbVqe::TDbMSAccess*>(databases->Children()->FindByName(QStringLiteral("Acc")));
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->ObjectClass(), QStringLiteral("MSACCESS"));
    EXPECT_EQ(childNames(node(QStringLiteral("Acc/Tables"))), QStringList{QStringLiteral("item")});
    EXPECT_EQ(childNames(node(QStringLiteral("Acc/Tables/item/Columns"))), (QStringList{"id", "label"}));
    // The children go first, so that no explored database still depends on the backend when its
    // registration is removed.
    databases->Children()->Clear();
    UnregisterVQEBackend(QStringLiteral("MSACCESS"));
}

} // namespace

namespace {

// The shipped definitions with further lines in the standard database's
// section.
void loadDefinitionsWith(const QStringList& standardLines)
{
    // The manager is shared, so the changed definitions apply to whatever is looked up through it
    // afterwards. Call this before the first visit to the nodes concerned.
    RudCtrl::TMDManager* manager = RudCtrl::MDManager();
    manager->Load();
    QString text;
    // The loaded definitions are written back as INI text, section by section, with the extra
    // lines after the existing ones of "STANDARD Properties". If no section has that name, the
    // extra lines are not added.
    for (const QString& section : manager->ReadSections()) {
        text += u'[' + section + QStringLiteral("]\n");
        for (const QString& line : manager->ReadSectionValues(section)) text += line + u'\n';
        if (section == QLatin1String("STANDARD Properties"))
            for (const QString& line : standardLines) text += line + u'\n';
    }
    // Up to here only text was built; this call makes the manager take the extended definitions.
    manager->LoadFromText(text);
}

// The values of a set's objects loaded from the engine's descriptor records
// are those its metadata list gives, field by field.
TEST_F(DbVqeTest, ObjectsLoadedFromDescriptorRecordsHoldWhatTheListGives)
{
    // The columns between them carry a primary key, NOT NULL, numeric and text defaults, a range
    // check, and non-ASCII letters in a value and in a name, so that a record has many different
    // fields to fill.
    kxtest::RunSqliteShell(
        table("limits.DB"),
        "CREATE TABLE limits (id INTEGER PRIMARY KEY, qty INTEGER NOT NULL DEFAULT 5 CHECK (qty BETWEEN 1 AND 9),"
        " note VARCHAR(20) DEFAULT 'n\u00e4he', \"n\u00e4me\" VARCHAR(10) NOT NULL);\n");
    // The shipped definitions load validity checks from records; columns
    // too for this case.
    loadDefinitionsWith({QStringLiteral("Column=Record")});
    // Both sets go through the same comparison: validity checks use records by the shipped
    // definitions, columns because of the line added above.
    for (const char* setPath : {"Std/Tables/limits/Validity Checks", "Std/Tables/limits/Columns"}) {
        SCOPED_TRACE(setPath);
        auto* set = dynamic_cast<TEObjectSet*>(node(QString::fromLatin1(setPath)));
        ASSERT_NE(set, nullptr);
        auto* def = dynamic_cast<DbVqe::TDbVQEObjectDef*>(set->ObjectRef()->TargetDef());
        ASSERT_NE(def, nullptr);
        // Without this check the test could pass for the wrong reason: if the objects were loaded
        // from the list, it would compare the list with itself.
        EXPECT_TRUE(def->RecordDefined());
        // The caller owns this dataset. It is the metadata list for the same set, opened
        // separately from the objects already loaded.
        std::unique_ptr<TDataSet> list(set->Root()->CreateDataset(set));
        list->Open();
        // Equal counts keep Items(row) in range in the loop below, and the next check makes sure
        // that the loop runs at least once.
        ASSERT_EQ(set->Children()->Count(), list->RecordCount());
        ASSERT_GT(list->RecordCount(), 0);
        int row = 0;
        // Object and list row are matched by position, so both sources must deliver the same
        // order.
        for (list->First(); !list->Eof(); list->Next(), ++row) {
            TExploreObject* object = set->Children()->Items(row);
            for (int f = 0; f < list->FieldCount(); ++f) {
                // The list's own field names are used as property names, so a field added to the
                // list is compared without a change here.
                const QString field = list->Fields(f)->FieldName();
                EXPECT_EQ(object->NameDisplayText(field), list->Fields(f)->AsString()) << field.toStdString();
            }
        }
    }
    EXPECT_EQ(childNames(node(QStringLiteral("Std/Tables/limits/Columns"))),
              client(table("limits.DB"), "SELECT name FROM pragma_table_info('limits') ORDER BY cid;"));
    // The columns are id, qty, note and näme, so note is number 3 when it is read from a record as
    // well.
    EXPECT_EQ(node(QStringLiteral("Std/Tables/limits/Columns/note"))->NameDisplayText(QStringLiteral("FIELDNUM")),
              QStringLiteral("3"));
}

// A value longer than its descriptor field, or one its character set
// cannot hold, is refused, never cut or changed.
TEST_F(DbVqeTest, AValueItsDescriptorFieldCannotHoldIsRefusedNotChanged)
{
    // The column allows 200 characters and SQLite accepts the table, so the 140 characters meet
    // their limit only in the descriptor field.
    const QByteArray longDefault = QByteArray(140, 'd');
    // Three Cyrillic letters take just six bytes in UTF-8, so length is no obstacle and the
    // character set alone is the reason for the refusal.
    const QString nonLatin = QStringLiteral("\u0438\u043c\u044f");
    kxtest::RunSqliteShell(table("wide.DB"),
                           "CREATE TABLE wide (id INTEGER, memo VARCHAR(200) DEFAULT '" + longDefault + "');\n");
    kxtest::RunSqliteShell(table("other.DB"),
                           "CREATE TABLE other (id INTEGER, tag VARCHAR(20) DEFAULT '" + nonLatin.toUtf8() + "');\n");
    const struct {
        const char* path;
        QString value;
        const char* says;
    } cases[] = {
        {"Std/Tables/wide/Validity Checks", QString::fromLatin1(longDefault), "does not fit"},
        {"Std/Tables/other/Validity Checks", nonLatin, "cannot be written"},
    };
    for (const auto& c : cases) {
        // The tables are created without trouble; the error appears when the set's children are
        // loaded, which counting them brings about.
        const QString error = classictest::raised([&] { node(QString::fromLatin1(c.path))->Children()->Count(); });
        // The message has to name the complete value, the DEFAULT field and the reason, so that a
        // reader can find the definition at fault.
        EXPECT_TRUE(error.contains(c.value)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("DEFAULT"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
    }
}

} // namespace
