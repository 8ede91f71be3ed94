/*
 * Checks how the object types of a database kind are built from text definitions and then put to
 * work on names, editors and data set values. The fixture loads the definitions and then makes a
 * root; a test asks the root's ObjectDefs for a type by name, which runs CreateDef on the first
 * request and gives back the kept type afterwards. From a type the path leads to its property
 * definitions, and from those to the properties of an object. Many refusals are compared by
 * message text, caught with raised(). Objects made without a parent are released by hand.
 */
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExploreValues.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;
using classictest::raised;

namespace {

// A database kind of the tests: its object class is "MyDb", its types
// describe themselves from the definitions (without references), and it
// publishes AfterLoad.
class TMyDb : public TERoot {
public:
    // The name turns up in error texts: an unknown method is reported as "not found in Root".
    explicit TMyDb(TExploreObject* parent = nullptr) : TERoot(parent) { SetName(QStringLiteral("Root")); }
    static TExploreObjectClass StaticClass()
    {
        // The class name decides which definitions apply: "TMyDb" without its leading T gives the
        // object class "MyDb", and with it the section "[MyDb Properties]" loaded by the fixture.
        static const TExploreClass cls{"TMyDb", TERoot::StaticClass()};
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    // Its types have no references.
    void CreateRefs(TEObjectRefs*) override {}
    // Reads the data set part of the definitions before the rest, because the attributes refer to
    // fields by name: "NAME=..." in Col:Attrs needs the NAME that Col:Dataset declares.
    TEObjectDef* CreateDef(const QString& objectClass) override
    {
        auto* def = new TEObjectDef(this, objectClass);
        try {
            def->DescribeDataset(PropDefClass);
            def->Describe();
        } catch (...) {
            // Both describing steps can raise on a bad definition. The caller never receives the
            // pointer then, so the half-described type is deleted here before the error travels
            // on.
            delete def;
            throw;
        }
        return def;
    }
    // Counts the calls of the published method, so that a test can tell a resolved event from one
    // that really runs on this root.
    int afterLoads = 0;

protected:
    void GetPublishedMethods(TERootMethods& methods) const override
    {
        // The inherited methods go in first. PTrim, which the Col definitions name, is not added
        // here and has to come from the base.
        TERoot::GetPublishedMethods(methods);
        // The key is in upper case, while the definitions write "afterload" and a test asks for
        // "AfterLoad"; both must find it. The cast holds because the method is published by TMyDb
        // alone.
        methods.insert(QStringLiteral("AFTERLOAD"),
                       [](TERoot& root, TERootCall&) { ++static_cast<TMyDb&>(root).afterLoads; });
    }
};

// Gives each test its own root over the same definitions. The units member is constructed before
// SetUp and destroyed after TearDown, so it outlasts the root.
class ExplDxTest : public ::testing::Test {
protected:
    classictest::ClassicUnits units;
    void SetUp() override
    {
        // A line reads type, colon, setting, equals sign, value. The Bad entries each hold one
        // mistake that must surface when that type is asked for, not while the text is loaded. Col
        // takes data types and sizes from Dataset, and titles, levels, flags, methods and editors
        // from Attrs. For example NAME="Column Name":1:+E::PTrim gives the title "Column Name",
        // level 1, an editable property and a trimming OnSet, while DEF=SHOWN=Default:0 renames
        // DEF to SHOWN.
        RudCtrl::MDManager()->LoadFromText(
            QStringLiteral("[MyDb Properties]\n"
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
                           "Field:Names=x\n"
                           "Col:Dataset=NAME=ftString:31,NULLS=ftInteger,FLAGS=ftInteger,NOTE=ftMemo,DEF=ftString:64\n"
                           "Col:Attrs=NOTE=Notes:2,NAME=\"Column Name\":1:+E::PTrim,NULLS=Nullable:1:+E:::VM=Null,"
                           "FLAGS=Flags:1:+E:::VS=Flag:3,DEF=SHOWN=Default:0\n"
                           "Null:Values=Closed,0=NULL:Optional,1=NOT NULL:Required\n"
                           "Flag:Values=,1=A:Alpha,2=B:Beta,4=C:Gamma\n"
                           "BadAttrs:Dataset=A=ftString:5\n"
                           "BadAttrs:Attrs=B=Title\n"));
        root = new TMyDb;
    }
    // The root has no parent to free it, so the fixture gives it up here. Types obtained from it
    // must not be used after this point.
    void TearDown() override { root->Release(); }
    TMyDb* root = nullptr;
};

TEST_F(ExplDxTest, TypesDescribeThemselvesFromTheDefinitions)
{
    EXPECT_EQ(root->ObjectClass(), QStringLiteral("MyDb"));
    EXPECT_EQ(root->RootId(false), QStringLiteral("MyDb"));
    EXPECT_EQ(root->RootId(true), QStringLiteral("MyDb"));
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    ASSERT_NE(table, nullptr);
    // A second request returns the very same object, so callers may compare types by pointer.
    EXPECT_EQ(root->ObjectDefs()->GetObjectDef(QStringLiteral("Table")), table);
    EXPECT_EQ(root->ObjectDefs()->Find(QStringLiteral("table")), nullptr); // exact class names
    EXPECT_EQ(table->Category(), ecDataset);
    EXPECT_EQ(table->Names(), (QStringList{"OWNER", "NAME"}));
    // Table has no Key settings, so its names serve as its key names. Column below has Key1 and
    // Key2, and these replace the names.
    EXPECT_EQ(table->KeyNames(), (QStringList{"OWNER", "NAME"}));
    EXPECT_EQ(table->Orders(), (QStringList{"NAME"}));
    EXPECT_EQ(table->Warning(), ewDataLoss);
    // Its name properties have no definitions: its objects cannot be found
    // again by a refresh.
    EXPECT_FALSE(table->DefaultAttrs().contains(eaRefresh));
    // An event without a setting is an empty function and must be tested before it is called;
    // Table names a method for OnAfterLoad but none for OnValidate.
    ASSERT_TRUE(bool(table->OnAfterLoad()));
    EXPECT_FALSE(bool(table->OnValidate()));
    TERootCall call;
    // The event takes only the call: it is already bound to the root the type belongs to, which is
    // why the counter of this root goes up.
    table->OnAfterLoad()(call);
    EXPECT_EQ(root->afterLoads, 1);

    TEObjectDef* column = root->ObjectDefs()->GetObjectDef(QStringLiteral("Column"));
    EXPECT_EQ(column->Category(), ecColumn);
    EXPECT_EQ(column->Keys(), (QStringList{"TABLE", "NAME"}));
    EXPECT_EQ(column->KeyNames(), (QStringList{"TABLE", "NAME"}));
    EXPECT_EQ(column->Warning(), ewMetadataLoss);
    // Col differs from Table here: its data set defines a NAME property.
    EXPECT_TRUE(root->ObjectDefs()->GetObjectDef(QStringLiteral("Col"))->DefaultAttrs().contains(eaRefresh));
    // Table, Column and Col. The failed Find for "table" above has created nothing.
    EXPECT_EQ(root->ObjectDefs()->Count(), 3);

    struct Bad {
        const char* objectClass;
        const char* message;
    } bad[] = {
        {"BadWarning", "Mapping error: Some not found in AnsiString list"},
        {"BadCategory", "Mapping error: Nothing not found in AnsiString list"},
        {"BadEvent", "Internal error: Method NoSuchMethod not found in Root"},
    };
    // The error comes out of GetObjectDef itself, through the catch block in CreateDef.
    for (const Bad& b : bad)
        EXPECT_EQ(raised([&] { root->ObjectDefs()->GetObjectDef(QString::fromLatin1(b.objectClass)); }),
                  QString::fromLatin1(b.message));
    // Nothing half-made stays among the types.
    EXPECT_EQ(root->ObjectDefs()->Count(), 3);

    // The base root has no kind behind it.
    auto* plain = new TERoot(nullptr);
    // Without an override of CreateDef the base refuses to make types at all.
    EXPECT_EQ(raised([&] { plain->ObjectDefs()->GetObjectDef(QStringLiteral("Table")); }),
              QStringLiteral("Operation not supported"));
    EXPECT_EQ(raised([&] { plain->CreateDataset(nullptr); }), QStringLiteral("Operation not supported"));
    plain->Release();
}

TEST_F(ExplDxTest, NamedMethodsAndLiterals)
{
    // FindEvent ignores case and answers an unknown or empty name with an empty function, whereas
    // GetEvent raises an error for an unknown one.
    EXPECT_TRUE(bool(root->FindEvent(QStringLiteral("ptrim"))));
    EXPECT_TRUE(bool(root->FindEvent(QStringLiteral("AfterLoad"))));
    EXPECT_FALSE(bool(root->FindEvent(QStringLiteral("Missing"))));
    EXPECT_FALSE(bool(root->FindEvent(QString())));
    EXPECT_EQ(raised([&] { root->GetEvent(QStringLiteral("Missing")); }),
              QStringLiteral("Internal error: Method Missing not found in Root"));

    // Text is quoted and inner quotes are doubled, so O'Brien becomes 'O''Brien'. Numbers stay
    // bare. A null value of a string type becomes the empty literal '' and not the word NULL.
    struct Case {
        TFieldType type;
        Variant value;
        const char* literal;
    } cases[] = {
        {ftString, Variant(QStringLiteral("O'Brien")), "'O''Brien'"},
        {ftMemo, Variant(QStringLiteral("m")), "'m'"},
        {ftFixedChar, Variant(QString()), "''"},
        {ftInteger, Variant(42), "42"},
        {ftString, Variant::null(), "''"},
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
    // Table's expression wants exactly one dot: "sys." passes with an empty second part, "EMP" has
    // no dot and "A.B.C" has two. Column has no expression, so its names are cut at every dot, and
    // an empty name still gives one empty part.
    struct Case {
        TEObjectDef* def;
        const char* name;
        QStringList parts;
        const char* error;
    } cases[] = {
        {table, "SYS.EMP", {"SYS", "EMP"}, ""},
        {table, "sys.", {"sys", ""}, ""},
        {table, "EMP", {}, "\"EMP\" is not a valid name"},
        {table, "A.B.C", {}, "\"A.B.C\" is not a valid name"},
        {whole, "abc", {"abc"}, ""}, // case-insensitive, no sub-expressions
        {whole, "a1", {}, "\"a1\" is not a valid name"},
        {column, "A.B.C", {"A", "B", "C"}, ""},
        {column, "", {""}, ""},
    };
    for (const Case& c : cases) {
        // The old content must be gone in every case: a refused name leaves the list empty rather
        // than "stale".
        QStringList parts{QStringLiteral("stale")};
        // SplitName returns the error instead of raising it, null meaning success. The caller owns
        // the returned object, hence the unique_ptr.
        std::unique_ptr<ERuDError> error(c.def->SplitName(false, QString::fromLatin1(c.name), parts));
        EXPECT_EQ(error ? error->Message() : QString(), QString::fromLatin1(c.error)) << c.name;
        EXPECT_EQ(parts, c.parts) << c.name;
    }
    EXPECT_EQ(table->GetQualifiedName(false, false, QStringLiteral("a.b")), QStringLiteral("a.b"));
    // Unlike SplitName, GetQualifiedName raises the error. A name that passes the expression comes
    // back unchanged.
    EXPECT_EQ(raised([&] { table->GetQualifiedName(false, false, QStringLiteral("ab")); }),
              QStringLiteral("\"ab\" is not a valid name"));
    // An empty name is replaced by the type's name and a number, here "Column1"; with the last
    // argument false only the number remains.
    EXPECT_EQ(column->GetValidName(nullptr, nullptr, QString(), false), QStringLiteral("Column1"));
    EXPECT_EQ(column->GetValidName(nullptr, nullptr, QString(), false, false), QStringLiteral("1"));
}

TEST_F(ExplDxTest, UniqueNamesTakeTheOwnersPrefixAndNumbers)
{
    TEObjectDef* column = root->ObjectDefs()->GetObjectDef(QStringLiteral("Column"));
    auto* set = new TExploreObject(root);
    QList<TExploreObject*> children;
    // EMPID and EMPID1 occupy the first two candidates for the prefix EMP and the name ID, which
    // forces the numbering on to 2.
    for (const char* name : {"EMPID", "EMPID1", "OTHER"}) {
        auto* child = new TExploreObject(set);
        child->SetName(QString::fromLatin1(name));
        children << child;
    }
    set->Children()->Load();
    QStringList parts{QStringLiteral("ID")};
    // ID lacks the prefix and becomes EMPID, which is taken; EMPID1 is taken as well, so EMPID2 is
    // the first free name. The result replaces the part in place.
    column->MakeUniqueName(set, nullptr, parts, QStringLiteral("EMP"));
    EXPECT_EQ(parts, (QStringList{"EMPID2"}));
    // Already prefixed (any case) and free: kept.
    parts = QStringList{QStringLiteral("empNEW")};
    column->MakeUniqueName(set, nullptr, parts, QStringLiteral("EMP"));
    EXPECT_EQ(parts, (QStringList{"empNEW"}));
    // The object's own name is no clash.
    parts = QStringList{QStringLiteral("OTHER")};
    column->MakeUniqueName(set, children.last(), parts);
    EXPECT_EQ(parts, (QStringList{"OTHER"}));
    // A numbered name counts on from its number.
    parts = QStringList{QStringLiteral("EMPID1")};
    column->MakeUniqueName(set, nullptr, parts);
    EXPECT_EQ(parts, (QStringList{"EMPID2"}));
    // The last argument asks for a unique name. When it is false a name already taken is returned
    // as it is.
    EXPECT_EQ(column->GetValidName(set, nullptr, QStringLiteral("OTHER"), true), QStringLiteral("OTHER1"));
    EXPECT_EQ(column->GetValidName(set, nullptr, QStringLiteral("OTHER"), false), QStringLiteral("OTHER"));

    // When every number is taken the name is refused, not kept taken.
    auto* full = new TExploreObject(root);
    // Takes the bare C and every number from C1 to C4095, 4096 names in all. The message below
    // names C4095, the last candidate tried, so one child fewer at the end would leave a free name
    // and no error.
    for (int i = 0; i <= 4095; ++i)
        (new TExploreObject(full))->SetName(i == 0 ? QStringLiteral("C") : QStringLiteral("C%1").arg(i));
    full->Children()->Load();
    parts = QStringList{QStringLiteral("C")};
    EXPECT_EQ(raised([&] { column->MakeUniqueName(full, nullptr, parts); }),
              QStringLiteral("\"C4095\" is not a unique name"));
    // Made: the root holds them now.
    set->Unlock(lsNone);
    full->Unlock(lsNone);
}

TEST_F(ExplDxTest, NamesFromACursor)
{
    QTemporaryDir dir;
    // The variable is set before the session is reset, so that the configuration path lies in the
    // temporary directory by the time the session starts again.
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    ResetSession();
    const QString file = dir.filePath(QStringLiteral("n.sqlite"));
    // The four rows cover an empty name, an empty owner, both filled and both NULL. The column n
    // only fixes their order for the query.
    kxtest::RunSqliteShell(file,
                           "CREATE TABLE t (OWNER VARCHAR(8), NAME VARCHAR(8), n INTEGER);\n"
                           "INSERT INTO t VALUES ('SYS', '', 1), ('', 'EMP', 2), ('A', 'B', 3), (NULL, NULL, 4);\n");
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("N"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    {
        // The query lives in a block of its own, so that it is closed and destroyed before the
        // session is reset at the end.
        TQuery q;
        q.SetDatabaseName(QStringLiteral("N"));
        q.SetSQL(QStringLiteral("SELECT OWNER, NAME, n FROM t ORDER BY n"));
        q.Open();
        QStringList names;
        QStringList byPosition;
        for (; !q.Eof(); q.Next()) {
            // Empty parts at the end drop out together with their dot, but one in front keeps its
            // place: ('SYS', '') gives "SYS" and ('', 'EMP') gives ".EMP". Two NULLs give an empty
            // name, not an error.
            names << table->GetNameFromCursor(&q);
            // In this mode a value is found by the place of its property in the list passed along:
            // NAME stands second after OWNER, so the second column is read.
            table->SetById(true);
            byPosition << VToS(
                table->GetDSetPropValue(&q, QStringLiteral("NAME"), {QStringLiteral("OWNER"), QStringLiteral("NAME")}));
            // The type is shared by the whole root and keeps the mode, so it is switched back
            // before the next row is read by name.
            table->SetById(false);
        }
        EXPECT_EQ(names, (QStringList{"SYS", ".EMP", "A.B", ""}));
        EXPECT_EQ(byPosition, (QStringList{"", "EMP", "B", ""}));
        // The loop has run to the end of the data; going back to the first row makes sure the
        // errors below come from the missing property.
        q.First();
        EXPECT_ANY_THROW(table->GetDSetPropValue(&q, QStringLiteral("MISSING")));
        table->SetById(true);
        // By position the name is looked up in the list, not among the fields, so a name absent
        // from the list has its own message.
        EXPECT_EQ(raised([&] { table->GetDSetPropValue(&q, QStringLiteral("MISSING"), {QStringLiteral("OWNER")}); }),
                  QStringLiteral("Property MISSING does not exist"));
        q.Close();
    }
    // Done while the temporary directory still exists; that goes only when the test returns.
    ResetSession();
}

// An object of a definition-driven type: one property per definition, of
// the class the definition names.
class TDefObject : public TExploreObject {
public:
    explicit TDefObject(TEObjectDef* def) : TExploreObject(nullptr), def_(def)
    {
        SetName(QStringLiteral("Obj"));
        SetStaticAttrs({eaModify, eaSave, eaCancel});
    }
    // The tests never call this themselves: they read and write values by name and rely on the
    // object to load its properties.
    void DoLoadProperties() override
    {
        for (TEPropertyDef* d : def_->PropDefs()->RawItems()) {
            auto* pd = static_cast<TEPropDef*>(d);
            // Prop() yields a function that makes a property of the right class and puts it into
            // the given list, so the returned pointer is not needed here.
            pd->Prop()(Properties(), pd);
        }
    }

private:
    // Borrowed from the root's types. The object is to be released before the root is.
    TEObjectDef* def_;
};

TEST_F(ExplDxTest, PropertiesFromTheDataSetDescribedByTheirAttrs)
{
    TEObjectDef* col = root->ObjectDefs()->GetObjectDef(QStringLiteral("Col"));
    TEPropDefs* defs = col->PropDefs();
    QStringList names;
    for (TEPropertyDef* d : defs->RawItems()) names << d->Name();
    // The order follows Attrs, where NOTE comes first, and not Dataset, where NAME does. DEF
    // appears under its new name SHOWN.
    EXPECT_EQ(names, (QStringList{"NOTE", "NAME", "NULLS", "FLAGS", "SHOWN"}));
    TEPropertyDef* name = defs->ByName(QStringLiteral("NAME"));
    EXPECT_EQ(name->Title(), QStringLiteral("Column Name"));
    EXPECT_EQ(name->StoredTitleLevel(), 1);
    EXPECT_EQ(name->DataType(), ftString);
    EXPECT_EQ(name->DataSize(), 31);
    EXPECT_TRUE(name->StaticAttrs().contains(paEditable));
    EXPECT_TRUE(bool(static_cast<TEPropDef*>(name)->OnSet()));
    EXPECT_EQ(defs->ByName(QStringLiteral("NOTE"))->StoredTitleLevel(), 2);
    EXPECT_EQ(defs->ByName(QStringLiteral("SHOWN"))->Title(), QStringLiteral("Default"));
    EXPECT_EQ(defs->ByName(QStringLiteral("SHOWN"))->StoredTitleLevel(), 0);
    auto* nulls = dynamic_cast<TEValueMap*>(defs->ByName(QStringLiteral("NULLS"))->Editor());
    ASSERT_NE(nulls, nullptr);
    // The entry "1=NOT NULL:Required" carries two texts for the value 1: the part after the colon
    // is displayed, the part before it goes into definition text.
    EXPECT_EQ(nulls->ValueToText(1, Variant(1)), QStringLiteral("Required"));
    auto* flags = dynamic_cast<TEValueSet*>(defs->ByName(QStringLiteral("FLAGS"))->Editor());
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->Mask(), 3);

    // The object's properties: the map's texts, the trimming OnSet.
    auto* object = new TDefObject(col);
    // Setting the displayed text stores the value behind it: "Required" is looked up in the map
    // and becomes 1.
    object->SetNameDisplayText(QStringLiteral("NULLS"), QStringLiteral("Required"));
    EXPECT_EQ(VToS(object->NameValue(QStringLiteral("NULLS"))), QStringLiteral("1"));
    EXPECT_EQ(object->NameDefinitionText(QStringLiteral("NULLS")), QStringLiteral("NOT NULL"));
    // The mask 3 lets through the bits 1 and 2 only. Of 7, which is 1 + 2 + 4, Alpha and Beta are
    // shown and Gamma is left out.
    object->SetNameValue(QStringLiteral("FLAGS"), Variant(7));
    EXPECT_EQ(object->NameDisplayText(QStringLiteral("FLAGS")), QStringLiteral("[Alpha, Beta]"));
    object->SetNameValue(QStringLiteral("NAME"), Variant(QStringLiteral("  padded  ")));
    EXPECT_EQ(VToS(object->NameValue(QStringLiteral("NAME"))), QStringLiteral("padded"));
    auto* nullsProp = static_cast<TEProp*>(object->Properties()->ByName(QStringLiteral("NULLS")));
    nullsProp->ResetText(true, QStringLiteral("Optional"));
    EXPECT_EQ(VToS(nullsProp->Value()), QStringLiteral("0"));
    object->Release();

    // An Attrs item naming no definition.
    EXPECT_EQ(raised([&] { root->ObjectDefs()->GetObjectDef(QStringLiteral("BadAttrs")); }),
              QStringLiteral("Property B does not exist"));
}

TEST_F(ExplDxTest, DescriptionsThatCannotBeApplied)
{
    // The parts between colons are title, level, attribute changes, two method names and the
    // editor. The two Nope rows fill the fourth and the fifth part, and either is looked up at
    // once. An editor needs both a kind and a name, so a bare "VM" and an unknown "XX" are refused
    // with the whole description in the message.
    struct Case {
        const char* description;
        const char* error;
    } cases[] = {
        {"T:1::::XX=Null", "Mapping error: Invalid value map: T:1::::XX=Null"},
        {"T:1::::VM", "Mapping error: Invalid value map: T:1::::VM"},
        {"T:1::::VM=Nope", "No editor defined for Nope"},
        {"T:1::Nope", "Internal error: Method Nope not found in Root"},
        {"T:1:::Nope", "Internal error: Method Nope not found in Root"},
        {"T:1::::VS=Flag:5", ""},
    };
    for (const Case& c : cases) {
        TEPropDefs defs;
        auto* def = new TEPropDef(&defs);
        QString description = QString::fromLatin1(c.description);
        const QString message = raised([&] { def->Describe(root, description); });
        // raised() reports success with a marker text; it is turned into an empty string to match
        // the last row, which must pass.
        EXPECT_EQ(message == QStringLiteral("<nothing raised>") ? QString() : message, QString::fromLatin1(c.error))
            << c.description;
    }
    // A set's mask is kept on the one editor the root class shares: the
    // last description wins.
    TEPropDefs defs;
    QString first = QStringLiteral("A:1::::VS=Flag:1");
    QString second = QStringLiteral("B:1::::VS=Flag:6");
    auto* a = new TEPropDef(&defs);
    auto* b = new TEPropDef(&defs);
    a->Describe(root, first);
    b->Describe(root, second);
    EXPECT_EQ(a->Editor(), b->Editor());
    // Asked through a, whose own description said 1, the editor answers with the 6 from b.
    EXPECT_EQ(static_cast<TEValueSet*>(a->Editor())->Mask(), 6);

    // Re-describing: a title, the place of another definition, a level.
    auto* c = new TEPropDef(&defs);
    c->SetName(QStringLiteral("C"));
    b->SetTitle(QStringLiteral("Bee"));
    // The second part picks the definition whose place is taken, by its title. The order is a, b,
    // c at 0, 1, 2 and b is titled "Bee", so c moves from 2 to 1.
    QString re = QStringLiteral("Sea:\"Bee\":3:+E");
    c->ReDescribe(root, &defs, re);
    EXPECT_EQ(c->Title(), QStringLiteral("Sea"));
    EXPECT_EQ(c->Index(), 1);
    EXPECT_EQ(c->StoredTitleLevel(), 3);
    EXPECT_TRUE(c->StaticAttrs().contains(paEditable));
}

TEST_F(ExplDxTest, EveryEditEnabledKeepsEditableAttributes)
{
    for (bool all : {false, true}) {
        // Made and set before the database root, which takes over the flag, and released after it.
        auto* single = new RudCtrl::TRuDRoot;
        single->SetEnableAllEdits(all);
        auto* db = new TMyDb;
        TEPropDefs defs;
        auto* def = new TEPropDef(&defs);
        def->SetStaticAttrs({paEditable, paEditNew, paRequired});
        // A minus removes the listed attributes. With all edits enabled the removal of E and N is
        // ignored, but R still goes.
        QString description = QStringLiteral("T:1:-ENR");
        def->Describe(db, description);
        EXPECT_EQ(def->StaticAttrs().contains(paEditable), all);
        EXPECT_EQ(def->StaticAttrs().contains(paEditNew), all);
        EXPECT_FALSE(def->StaticAttrs().contains(paRequired));
        db->Release();
        single->Release();
    }
}

TEST_F(ExplDxTest, FieldValuesAndBlobs)
{
    TEPropDefs defs;
    // A memo field is read only into a memo property, and then only if the level is above 0 or the
    // field is called COLUMN_NAME in any case. The last row has the right field name but a string
    // property, so it stays unread.
    struct Case {
        TFieldType propType;
        int level;
        const char* fieldName;
        TFieldType fieldType;
        bool read;
    } cases[] = {
        {ftInteger, 1, "N", ftInteger, true},
        {ftString, 1, "S", ftMemo, false}, // a BLOB field is not read
        {ftMemo, 1, "M", ftMemo, true},
        {ftMemo, 0, "M", ftMemo, false},
        {ftMemo, 0, "column_name", ftFmtMemo, true},
        {ftString, 0, "COLUMN_NAME", ftMemo, false},
    };
    for (const Case& c : cases) {
        auto* def = new TEPropDef(&defs);
        def->SetName(QStringLiteral("P"));
        def->SetDataType(c.propType);
        def->SetTitleLevel(c.level);
        def->SetProp(FieldPropClass);
        auto* holder = new TExploreObject(nullptr);
        // The cast relies on SetProp(FieldPropClass) above, which decides the class of the
        // property made here.
        auto* prop = static_cast<TEFieldProp*>(def->Prop()(holder->Properties(), def));
        TField field(QString::fromLatin1(c.fieldName), c.fieldType);
        field.SetValue(c.fieldType == ftInteger ? Variant(5) : Variant(QStringLiteral("text")));
        prop->SetFieldValue(&field);
        // A field that is skipped leaves the property's value null; no error is raised.
        EXPECT_EQ(!prop->Value().isNull(), c.read) << c.fieldName << " " << int(c.fieldType);
        // The property was made from def, so it goes with its holder before def is deleted.
        holder->Release();
        delete def;
    }
}

TEST_F(ExplDxTest, RefreshForgetsTheTypesAndTakesTheRootFlagsAgain)
{
    auto* single = new RudCtrl::TRuDRoot;
    single->SetEnableAllEdits(true);
    auto* db = new TMyDb;
    EXPECT_TRUE(db->EnableAllEdits());
    db->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    EXPECT_EQ(db->ObjectDefs()->Count(), 1);
    single->SetEnableAllEdits(false);
    // Refresh empties the list of types and reads the flag from the single root again. Types have
    // to be requested anew afterwards; pointers from before must not be kept.
    db->Refresh();
    EXPECT_EQ(db->ObjectDefs()->Count(), 0);
    EXPECT_FALSE(db->EnableAllEdits());
    db->Release();
    single->Release();
}

} // namespace
