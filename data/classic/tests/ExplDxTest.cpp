/*
 * Checks how object types of a database explorer are built from a text of "Class:Property=Value"
 * definitions, and how those types then split, qualify, number and read object names. The fixture
 * loads the definitions into the shared metadata manager and then creates a root. A test asks that
 * root's ObjectDefs() for a type by class name, which leads through CreateDef to Describe, where
 * the definitions are read and faulty values raise. The modules and the session are global state,
 * so definitions must be loaded before a type is requested, and roots released before the modules
 * are finalized.
 */
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExploreValues.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include "RaisedText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::raised;

namespace {

// A database kind of the tests: its object class is "MyDb", its types
// describe themselves from the definitions, and it publishes AfterLoad.
class TMyDb : public TERoot {
public:
    explicit TMyDb(TExploreObject* parent = nullptr) : TERoot(parent) { SetName(QStringLiteral("Root")); }
    static TExploreObjectClass StaticClass()
    {
        // The object class is this name without its leading T, so "TMyDb" becomes "MyDb" and
        // selects the "[MyDb Properties]" section loaded by the fixture. Renaming one without the
        // other leaves the types without definitions.
        static const TExploreClass cls { "TMyDb", TERoot::StaticClass() };
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    TEObjectDef* CreateDef(const QString& objectClass) override
    {
        // Describe can raise on a bad definition, and at that point nobody else owns the new
        // object. It is deleted here before the error goes on, which is what lets the test with
        // the bad classes still count two types afterwards.
        auto* def = new TEObjectDef(this, objectClass);
        try {
            def->Describe();
        } catch (...) {
            delete def;
            throw;
        }
        return def;
    }
    int afterLoads = 0;

protected:
    void GetPublishedMethods(TERootMethods& methods) const override
    {
        // The inherited methods go in first, then the one added here. The key is in capitals while
        // the definitions say "afterload" and a test asks for "AfterLoad", so lookup ignores case.
        // The cast holds because the method is published only by a TMyDb.
        TERoot::GetPublishedMethods(methods);
        methods.insert(QStringLiteral("AFTERLOAD"), [](TERoot& root, TERootCall&) { ++static_cast<TMyDb&>(root).afterLoads; });
    }
};

class ExplDxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Finalizing first clears whatever an earlier user of these globals in the same process
        // left behind.
        DbExplIF::finalization();
        DbExplIF::initialization();
        RudCtrl::initialization();
        // The three Bad classes do no harm at load time: a definition is interpreted only when its
        // type is first requested. Table has a NameRE and no Key entries, Column has keys and no
        // NameRE, so the two take different paths in the tests below.
        RudCtrl::MDManager()->LoadFromText(QStringLiteral(
            "[MyDb Properties]\n"
            "Table:Category=Dataset\n"
            "Table:Name=OWNER,NAME\n"
            "Table:Order=NAME\n"
            "Table:Warning=dataloss\n"
            "Table:OnAfterLoad=afterload\n"
            "Table:NameRE=^([^.]*)\\.([^.]*)$\n"
            "Column:Category=column\n"
            "Column:Key1=TABLE\n"
            "Column:Key2=NAME\n"
            "Column:Name=NAME\n"
            "Column:Warning=Loss\n"
            "Whole:NameRE=^[A-Z]+$\n"
            "BadWarning:Warning=Some\n"
            "BadCategory:Category=Nothing\n"
            "BadEvent:OnValidate=NoSuchMethod\n"
            "Field:Names=x\n"));
        root = new TMyDb;
    }
    void TearDown() override
    {
        // The root goes before the modules it was built on, in the reverse order of SetUp.
        root->Release();
        RudCtrl::finalization();
        DbExplIF::finalization();
    }
    TMyDb* root = nullptr;
};

TEST_F(ExplDxTest, TypesDescribeThemselvesFromTheDefinitions)
{
    EXPECT_EQ(root->ObjectClass(), QStringLiteral("MyDb"));
    EXPECT_EQ(root->RootId(false), QStringLiteral("MyDb"));
    EXPECT_EQ(root->RootId(true), QStringLiteral("MyDb"));
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    ASSERT_NE(table, nullptr);
    // A second request returns the same object, so a type is described once and then kept.
    EXPECT_EQ(root->ObjectDefs()->GetObjectDef(QStringLiteral("Table")), table);
    EXPECT_EQ(root->ObjectDefs()->Find(QStringLiteral("table")), nullptr); // exact class names
    EXPECT_EQ(table->Category(), ecDataset);
    EXPECT_EQ(table->Names(), (QStringList { "OWNER", "NAME" }));
    // Table defines no Key entries, so its key names fall back to its Name list. Column, further
    // down, has Key1 and Key2, and these win over its single Name.
    EXPECT_EQ(table->KeyNames(), (QStringList { "OWNER", "NAME" }));
    EXPECT_EQ(table->Orders(), (QStringList { "NAME" }));
    EXPECT_EQ(table->Warning(), ewDataLoss);
    EXPECT_TRUE(table->DefaultAttrs().contains(eaRefresh));
    ASSERT_TRUE(bool(table->OnAfterLoad()));
    EXPECT_FALSE(bool(table->OnValidate()));
    TERootCall call;
    // The stored event needs only the call, as the root is already bound into it; the counter
    // shows that it ran on this root.
    table->OnAfterLoad()(call);
    EXPECT_EQ(root->afterLoads, 1);

    TEObjectDef* column = root->ObjectDefs()->GetObjectDef(QStringLiteral("Column"));
    EXPECT_EQ(column->Category(), ecColumn);
    EXPECT_EQ(column->Keys(), (QStringList { "TABLE", "NAME" }));
    EXPECT_EQ(column->KeyNames(), (QStringList { "TABLE", "NAME" }));
    EXPECT_EQ(column->Warning(), ewMetadataLoss);
    EXPECT_EQ(root->ObjectDefs()->Count(), 2);

    // Messages repeat the offending value as spelled in the definitions. The last one ends in
    // "Root", the name set by the TMyDb constructor.
    struct Bad {
        const char* objectClass;
        const char* message;
    } bad[] = {
        { "BadWarning", "Mapping error: Some not found in AnsiString list" },
        { "BadCategory", "Mapping error: Nothing not found in AnsiString list" },
        { "BadEvent", "Internal error: Method NoSuchMethod not found in Root" },
    };
    for (const Bad& b : bad)
        EXPECT_EQ(raised([&] { root->ObjectDefs()->GetObjectDef(QString::fromLatin1(b.objectClass)); }),
                  QString::fromLatin1(b.message));
    // Nothing half-made stays among the types.
    EXPECT_EQ(root->ObjectDefs()->Count(), 2);

    // The base root has no kind behind it.
    auto* plain = new TERoot(nullptr);
    EXPECT_EQ(raised([&] { plain->ObjectDefs()->GetObjectDef(QStringLiteral("Table")); }),
              QStringLiteral("Operation not supported"));
    EXPECT_EQ(raised([&] { plain->CreateDataset(plain); }), QStringLiteral("Operation not supported"));
    plain->Release();
}

TEST_F(ExplDxTest, NamedMethodsAndLiterals)
{
    // TMyDb does not add this method, so finding it shows that the inherited ones are kept.
    EXPECT_TRUE(bool(root->FindEvent(QStringLiteral("ptrim"))));
    EXPECT_TRUE(bool(root->FindEvent(QStringLiteral("AfterLoad"))));
    EXPECT_FALSE(bool(root->FindEvent(QStringLiteral("Missing"))));
    EXPECT_FALSE(bool(root->FindEvent(QString())));
    // FindEvent answers an unknown name with an empty function, while GetEvent raises.
    EXPECT_EQ(raised([&] { root->GetEvent(QStringLiteral("Missing")); }),
              QStringLiteral("Internal error: Method Missing not found in Root"));

    // Quotes inside a text are doubled, numbers stay bare, and a null string value gives an empty
    // literal rather than the word NULL.
    struct Case {
        TFieldType type;
        Variant value;
        const char* literal;
    } cases[] = {
        { ftString, Variant(QStringLiteral("O'Brien")), "'O''Brien'" },
        { ftMemo, Variant(QStringLiteral("m")), "'m'" },
        { ftFixedChar, Variant(QString()), "''" },
        { ftInteger, Variant(42), "42" },
        { ftString, Variant::null(), "''" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->ValueText(c.type, c.value), QString::fromLatin1(c.literal)) << c.literal;
    EXPECT_EQ(root->DelimitText(true, nullptr), QString());
    EXPECT_EQ(root->DelimitText(false, nullptr), QStringLiteral("\n\n"));
    EXPECT_FALSE(root->GetIsSystemObject(root));
}

TEST_F(ExplDxTest, NamesSplitQualifyAndValidate)
{
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    TEObjectDef* whole = root->ObjectDefs()->GetObjectDef(QStringLiteral("Whole"));
    TEObjectDef* column = root->ObjectDefs()->GetObjectDef(QStringLiteral("Column"));
    // An empty error means the split succeeds. Table's pattern wants exactly one dot: "sys."
    // matches with an empty second part, "EMP" has no dot and "A.B.C" has one too many. Column has
    // no pattern, so its names are cut at every dot, even into more parts than it has names.
    struct Case {
        TEObjectDef* def;
        const char* name;
        QStringList parts;
        const char* error;
    } cases[] = {
        { table, "SYS.EMP", { "SYS", "EMP" }, "" },
        { table, "sys.", { "sys", "" }, "" },
        { table, "EMP", {}, "\"EMP\" is not a valid name" },
        { table, "A.B.C", {}, "\"A.B.C\" is not a valid name" },
        { whole, "abc", { "abc" }, "" }, // case-insensitive, no sub-expressions
        { whole, "a1", {}, "\"a1\" is not a valid name" },
        { column, "A.B.C", { "A", "B", "C" }, "" },
        { column, "", { "" }, "" },
    };
    for (const Case& c : cases) {
        // The stale entry shows that the list is replaced even when the split fails, in which case
        // it comes back empty.
        QStringList parts { QStringLiteral("stale") };
        // SplitName returns its error instead of raising it, and the caller owns the object.
        // GetQualifiedName below raises for the same kind of name.
        std::unique_ptr<ERuDError> error(c.def->SplitName(false, QString::fromLatin1(c.name), parts));
        EXPECT_EQ(error ? error->Message() : QString(), QString::fromLatin1(c.error)) << c.name;
        EXPECT_EQ(parts, c.parts) << c.name;
    }
    EXPECT_EQ(table->GetQualifiedName(false, false, QStringLiteral("a.b")), QStringLiteral("a.b"));
    EXPECT_EQ(raised([&] { table->GetQualifiedName(false, false, QStringLiteral("ab")); }),
              QStringLiteral("\"ab\" is not a valid name"));
    // An empty name is made up from the class name and a number; the last argument set to false
    // leaves the class name out.
    EXPECT_EQ(column->GetValidName(nullptr, nullptr, QString(), false), QStringLiteral("Column1"));
    EXPECT_EQ(column->GetValidName(nullptr, nullptr, QString(), false, false), QStringLiteral("1"));
}

TEST_F(ExplDxTest, UniqueNamesTakeTheOwnersPrefixAndNumbers)
{
    TEObjectDef* column = root->ObjectDefs()->GetObjectDef(QStringLiteral("Column"));
    auto* set = new TExploreObject(root);
    QList<TExploreObject*> children;
    for (const char* name : { "EMPID", "EMPID1", "OTHER" }) {
        auto* child = new TExploreObject(set);
        child->SetName(QString::fromLatin1(name));
        children << child;
    }
    set->Children()->Load();
    QStringList parts { QStringLiteral("ID") };
    // The prefix turns "ID" into "EMPID". That and "EMPID1" are taken, so the result is "EMPID2".
    column->MakeUniqueName(set, nullptr, parts, QStringLiteral("EMP"));
    EXPECT_EQ(parts, (QStringList { "EMPID2" }));
    // Already prefixed (any case) and free: kept.
    parts = QStringList { QStringLiteral("empNEW") };
    column->MakeUniqueName(set, nullptr, parts, QStringLiteral("EMP"));
    EXPECT_EQ(parts, (QStringList { "empNEW" }));
    // The object's own name is no clash.
    parts = QStringList { QStringLiteral("OTHER") };
    column->MakeUniqueName(set, children.last(), parts);
    EXPECT_EQ(parts, (QStringList { "OTHER" }));
    // A numbered name counts on from its number.
    parts = QStringList { QStringLiteral("EMPID1") };
    column->MakeUniqueName(set, nullptr, parts);
    EXPECT_EQ(parts, (QStringList { "EMPID2" }));
    // The last argument asks for uniqueness: with true the taken name gets a number, with false it
    // is returned as it is.
    EXPECT_EQ(column->GetValidName(set, nullptr, QStringLiteral("OTHER"), true), QStringLiteral("OTHER1"));
    EXPECT_EQ(column->GetValidName(set, nullptr, QStringLiteral("OTHER"), false), QStringLiteral("OTHER"));

    // When every number is taken the name is refused, not kept taken.
    auto* full = new TExploreObject(root);
    // Creates "C" and "C1" to "C4095", which uses up the whole range of numbers tried. The error
    // therefore names "C4095", the last candidate, and not the "C" passed in.
    for (int i = 0; i <= 4095; ++i)
        (new TExploreObject(full))->SetName(i == 0 ? QStringLiteral("C") : QStringLiteral("C%1").arg(i));
    full->Children()->Load();
    parts = QStringList { QStringLiteral("C") };
    EXPECT_EQ(raised([&] { column->MakeUniqueName(full, nullptr, parts); }),
              QStringLiteral("\"C4095\" is not a unique name"));
    root->Children()->Load();
}

TEST_F(ExplDxTest, NamesFromACursor)
{
    QTemporaryDir dir;
    // Set before ResetSession, so that the new session finds its configuration path in the
    // temporary directory.
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    ResetSession();
    const QString file = dir.filePath(QStringLiteral("n.sqlite"));
    // The rows cover a missing second part, a missing first part, both present and both null. The
    // column n only fixes the order.
    kxtest::RunSqliteShell(file, "CREATE TABLE t (OWNER VARCHAR(8), NAME VARCHAR(8), n INTEGER);\n"
                                 "INSERT INTO t VALUES ('SYS', '', 1), ('', 'EMP', 2), ('A', 'B', 3), (NULL, NULL, 4);\n");
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("N"), QStringLiteral("SQLITE"), { QStringLiteral("DATABASE NAME=") + file });
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    {
        // The inner scope destroys the query before the session is reset below.
        TQuery q;
        q.SetDatabaseName(QStringLiteral("N"));
        q.SetSQL(QStringLiteral("SELECT OWNER, NAME, n FROM t ORDER BY n"));
        q.Open();
        QStringList names;
        QStringList byPosition;
        for (; !q.Eof(); q.Next()) {
            // A trailing empty part is dropped with its dot, giving "SYS", but a leading one keeps
            // the dot, giving ".EMP", so the name still shows which part is absent. Two nulls give
            // an empty name.
            names << table->GetNameFromCursor(&q);
            // With this switch on, the property is looked up in the list passed along, which
            // follows the column order of the SELECT. It is switched off again so that the next
            // GetNameFromCursor works as before.
            table->SetById(true);
            byPosition << VToS(table->GetDSetPropValue(&q, QStringLiteral("NAME"), { QStringLiteral("OWNER"), QStringLiteral("NAME") }));
            table->SetById(false);
        }
        EXPECT_EQ(names, (QStringList { "SYS", ".EMP", "A.B", "" }));
        EXPECT_EQ(byPosition, (QStringList { "", "EMP", "B", "" }));
        // The loop left the cursor at the end, so it returns to a real row first.
        q.First();
        EXPECT_ANY_THROW(table->GetDSetPropValue(&q, QStringLiteral("MISSING")));
        table->SetById(true);
        // In this mode a property absent from the list is refused with a message of its own; the
        // lookup above may raise anything.
        EXPECT_EQ(raised([&] { table->GetDSetPropValue(&q, QStringLiteral("MISSING"), { QStringLiteral("OWNER") }); }),
                  QStringLiteral("Property MISSING does not exist"));
        q.Close();
    }
    ResetSession();
}

TEST_F(ExplDxTest, RefreshForgetsTheTypesAndTakesTheRootFlagsAgain)
{
    auto* single = new RudCtrl::TRuDRoot;
    // Must be set before the root below is created, since a new root takes the flag from here.
    single->SetEnableAllEdits(true);
    auto* db = new TMyDb;
    EXPECT_TRUE(db->EnableAllEdits());
    db->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    EXPECT_EQ(db->ObjectDefs()->Count(), 1);
    // The change is made after db exists, and Refresh is what must bring it over, along with
    // emptying the list of types.
    single->SetEnableAllEdits(false);
    db->Refresh();
    EXPECT_EQ(db->ObjectDefs()->Count(), 0);
    EXPECT_FALSE(db->EnableAllEdits());
    db->Release();
    single->Release();
}

} // namespace
