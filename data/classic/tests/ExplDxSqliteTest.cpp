// The definition-driven model over real SQLite files: a test database kind
// whose references, types and data sets come from its definition sections,
// listing tables, columns, indexes and foreign keys from sqlite_master and
// the pragma functions, compared with what the sqlite3 client lists.
#include "classicdbbrowser/ExplDx.h"

#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/ExploreValues.h"
#include "vqe/DBTables.h"
#include "vqe/Session.h"

#include "kxtest/SqliteShell.h"
#include "rtl/StringList.h"

#include "ClassicUnits.h"
#include "RaisedText.h"

#include <QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// A foreign key's reference back to the table it names: its targets are the
// root's tables, its target the one named by the key's TARGET; a key may not
// name the table that holds it.
class TKeyTarget : public TEObjectRef {
public:
    using TEObjectRef::TEObjectRef;
    TEObjectSet* GetTargets(TExploreObject* source) override
    {
        // For the line "ForeignKey=Table" the target class is Table, so the candidates are the
        // tables held by the root, wherever in the tree the key itself lies.
        return static_cast<TEObjects*>(source)->Root()->GetOSet(TargetClass());
    }
    bool IsTarget(TExploreObject* source, TExploreObject* target) override
    {
        // The comparison is exact, case included: a key whose TARGET is "dept" matches the table
        // named "dept" and no other spelling.
        return target->Name() == source->NameDefinitionText(QStringLiteral("TARGET"));
    }
    void CheckReference(TERefProp* property) override
    {
        // A property without a target passes, so a reference can be emptied. For a key inside emp,
        // the table emp owns the key's set and so the key itself; choosing emp raises, and the
        // property keeps its former target.
        if (property->Target() && property->Target()->IsOwnerOf(property->Source()))
            RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("A key names its own table"));
    }
};

// An object whose texts are a statement (index 0) and its name (index 1).
class TTextObject : public TEObject {
public:
    using TEObject::TEObject;
    QString GetText(int index) override
    {
        // An index other than 0 and 1 gives an empty text.
        return index == 0 ? QStringLiteral("CREATE INDEX ") + Name() : index == 1 ? Name() : QString();
    }
};

// CreateDef passes this function to the type Index, so that new objects of that type know how to
// give their texts. The set becomes the place where the object is made.
TEObject* TextObjectClass(TEObjectSet* set)
{
    return new TTextObject(set);
}

// Saves of objects, in order, and whether the next save gives up.
struct TSaveLog {
    QStringList entries;
    bool abortNext = false;
};
// The log is shared by the save hooks, the NewIndex hook and the tests. TearDown replaces it with
// a fresh one, so that entries and a pending abort do not reach the next test.
TSaveLog saveLog;

// An object that logs its save hooks (and writes nothing).
class TSavingObject : public TEObject {
public:
    using TEObject::TEObject;
    // The entry is written before the abort is considered, so a save that gives up still leaves
    // its "before" line. The inherited step comes last and is skipped by an abort.
    void DoBeforeSave() override
    {
        saveLog.entries << QStringLiteral("before ") + Name();
        // The exchange reads the flag and clears it in one go, so one request aborts one save and
        // a second Save of the same object goes through.
        if (std::exchange(saveLog.abortNext, false))
            AbortOp();
        TEObject::DoBeforeSave();
    }
    void DoAfterSave() override { saveLog.entries << QStringLiteral("after ") + Name(); }
};

TEObject* SavingObjectClass(TEObjectSet* set)
{
    return new TSavingObject(set);
}

// The root of the test tree. The model calls back into it by class name: CreateRefs says which
// sets hang below an object, CreateDef builds the type of the objects in them, and CreateDataset
// supplies the query that fills a set. The first and the last look up their lines in the
// definitions when called, so a changed definition text affects what is built afterwards.
class TTestDb : public TERoot {
public:
    // The alias serves twice, as the name of the root, which begins paths such as "M/Tables", and
    // as the database name of the queries.
    explicit TTestDb(const QString& alias) : TERoot(nullptr), alias_(alias) { SetName(alias); }
    static TExploreObjectClass StaticClass()
    {
        // A local static gives one class record with a fixed address. Its link to the record of
        // TERoot is what lets a class test for TERoot accept this root.
        static const TExploreClass cls { "TTestDb", TERoot::StaticClass() };
        return &cls;
    }
    TExploreObjectClass ClassType() const override { return StaticClass(); }
    bool GetActive() const override { return true; }

    // "Source=Target:Title" lines (":refers" after the title: a reference
    // back to one object) of "TestDb Objects"; the root is "Root".
    void CreateRefs(TEObjectRefs* refs) override
    {
        // References without a source type belong to the root itself, which the definitions call
        // "Root".
        const QString source = refs->SourceDef() ? refs->SourceDef()->ObjectClass() : QStringLiteral("Root");
        for (const QString& line : RudCtrl::RequiresMDManager()->GetSection(this, QStringLiteral("Objects"))) {
            // A class may have several lines, as Table has three, so the loop goes through the
            // whole section and does not stop at a match.
            if (ExplMisc::NameOf(line) != source)
                continue;
            // NextArgOf cuts the first argument off rest. From Table:"Target table":refers the
            // calls take Table, then the title without its quotes, then refers. For Table:Tables
            // the third call finds nothing, and the line becomes an owning reference.
            QString rest = ExplMisc::ValueOf(line);
            const QString target = ExplMisc::NextArgOf(rest);
            const QString title = ExplMisc::NextArgOf(rest);
            if (ExplMisc::NextArgOf(rest) == QLatin1String("refers")) {
                auto* ref = new TKeyTarget(refs, target, title);
                ref->SetRefType(rfRefers);
                ref->SetInverse(true);
                // The minimum of zero lets a key be without a target. A test below raises it to
                // one, and a missing table then becomes an error.
                ref->SetCardinality(cy0M);
                continue;
            }
            auto* ref = new TEObjectRef(refs, target, title);
            ref->SetRefType(rfOwns);
            ref->SetCardinality(cy0M);
        }
    }
    TEObjectDef* CreateDef(const QString& objectClass) override
    {
        auto* def = new TEObjectDef(this, objectClass);
        try {
            // Indexes get the type that gives texts, and the other classes the one that logs its
            // saves. Saving an index therefore leaves no entries in the log.
            def->SetNewObject(objectClass == QLatin1String("Index") ? TextObjectClass : SavingObjectClass);
            def->SetDefaultAttrs({ eaRefresh, eaModify, eaRename, eaSave, eaCancel, eaNew });
            def->DescribeDataset(PropDefClass);
            def->Describe();
        } catch (...) {
            // Describing can raise, and the caller has no pointer to the definition yet. It is
            // freed here and the same exception goes on.
            delete def;
            throw;
        }
        return def;
    }
    // The query of "TestDb Queries" for the set's class, the owner's name
    // as a literal in place of %OWNER%.
    TDataSet* CreateDataset(TEObjectSet* set) override
    {
        // If the section has no line for the class the text stays empty, and of several such lines
        // the last would count.
        QString sql;
        for (const QString& line : RudCtrl::RequiresMDManager()->GetSection(this, QStringLiteral("Queries")))
            if (ExplMisc::NameOf(line) == set->ObjectClass())
                sql = ExplMisc::ValueOf(line);
        sql.replace(QStringLiteral("%OWNER%"), ValueText(ftString, Variant(set->Owner()->Name())));
        auto* query = new TQuery;
        query->SetDatabaseName(alias_);
        query->SetSQL(sql);
        // The query is handed over unopened, and nothing here keeps it.
        return query;
    }

protected:
    void GetPublishedMethods(TERootMethods& methods) const override
    {
        // The inherited methods go in first, and the two hooks join them. Their keys are in upper
        // case, although the definitions write NewIndex and CheckType.
        TERoot::GetPublishedMethods(methods);
        // A column needs a type.
        // Logs a new object; refuses the name "bad".
        methods.insert(QStringLiteral("NEWINDEX"), [](TERoot&, TERootCall& call) {
            // The entry is made before the name is checked, so a refused object is logged too.
            saveLog.entries << QStringLiteral("new ") + call.object->Name();
            if (call.object->Name() == QLatin1String("bad"))
                RuDErrorCxt(DbExplIF::Res::SErrorMapping, QStringLiteral("bad index"));
        });
        // Runs for columns through their OnValidate line. SQLite allows a column without a type,
        // such as note in emp, and its Type text is then empty. The error goes to the caller's
        // list together with the column it concerns.
        methods.insert(QStringLiteral("CHECKTYPE"), [](TERoot&, TERootCall& call) {
            if (call.object->NameDisplayText(QStringLiteral("Type")).isEmpty())
                LogERuD(call.errors, call.object, ERuD(QStringLiteral("%s has no type"), { call.object->Name() }));
        });
    }

private:
    QString alias_;
};

// One text holds the three sections that TTestDb reads. In the first, the part before the colon is
// the class and the rest one trait of it. Column has an Order line, which makes its set sortable
// by CID and so open to renumbering. Broken names a field MISSING that its query does not select,
// so loading it must fail. The Null map gives a value two texts: 1 is "NOT NULL" in a definition
// and "Required" on display. The blanks around the Decl template are there to be trimmed.
const char* kDefinitions = R"([TestDb Properties]
Table:Category=Dataset
Table:Name=NAME
Table:Dataset=NAME=ftString:128,SQL=ftMemo
Table:Attrs=NAME=Name:1,SQL=Definition:2
Column:Category=Column
Column:Name=NAME
Column:Order=CID
Column:OnValidate=CheckType
Column:Dataset=CID=ftInteger,NAME=ftString:128,Type=ftString:32,NOTNULL=ftInteger
Column:Attrs=NAME=Name:1:+E,Type=Type:1:+E,NOTNULL=Nullable:1::::VM=Null,CID=Position:2
Index:Category=Index
Index:Name=NAME
Index:Dataset=NAME=ftString:128,UNIQUE=ftInteger
Index:OnBeforeNew=NewIndex
ForeignKey:Category=ForeignKey
ForeignKey:Name=ID
ForeignKey:Dataset=ID=ftInteger,TARGET=ftString:128,FROMCOL=ftString:128
Key:Name=ID
Key:Dataset=ID=ftString:128,TARGET=ftString:128
Broken:Name=NAME
Broken:Dataset=NAME=ftString:128,MISSING=ftString:10
Null:Values=Closed,0=NULL:Optional,1=NOT NULL:Required
Template:Decl=  `N` `=Type`  
[TestDb Objects]
Root=Table:Tables
Root=Broken:Broken
Root=Key:Keys
Table=Column:Columns
Table=Index:Indexes
Table=ForeignKey:"Foreign Keys"
ForeignKey=Table:"Target table":refers
Key=Table:"Target table":refers
; (the catalog's "text" columns are memos: names are cast to plain strings)
[TestDb Queries]
Table=SELECT CAST(name AS VARCHAR(128)) AS NAME, sql AS SQL FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name
Column=SELECT cid AS CID, CAST(name AS VARCHAR(128)) AS NAME, CAST(type AS VARCHAR(32)) AS "Type", "notnull" AS "NOTNULL" FROM pragma_table_info(%OWNER%)
Index=SELECT CAST(name AS VARCHAR(128)) AS NAME, "unique" AS "UNIQUE" FROM pragma_index_list(%OWNER%) ORDER BY name
ForeignKey=SELECT id AS ID, CAST("table" AS VARCHAR(128)) AS TARGET, CAST("from" AS VARCHAR(128)) AS FROMCOL FROM pragma_foreign_key_list(%OWNER%)
Key=SELECT CAST(m.name || '_' || fk.id AS VARCHAR(128)) AS ID, CAST(fk."table" AS VARCHAR(128)) AS TARGET FROM sqlite_master m, pragma_foreign_key_list(m.name) fk WHERE m.type = 'table'
Broken=SELECT CAST(name AS VARCHAR(128)) AS NAME FROM sqlite_master
)";

// Gives a test its own database file, session, alias and tree. The tree loads when it is first
// asked for children, so a test can still change the file through sqlite() before that and have
// the model see it.
class ExplDxSqlite : public ::testing::Test {
protected:
    // As the first member it is constructed before the others and destroyed after them.
    classictest::ClassicUnits units;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is set before the session is reset, so that the fresh session finds a
        // configuration file inside the temporary directory.
        qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
        ResetSession();
        file = dir.filePath(QStringLiteral("model.sqlite"));
        // The tests lean on details of this schema: dept.name is NOT NULL, emp has one foreign
        // key, and emp.note has no type. An INTEGER PRIMARY KEY makes no index of its own in
        // SQLite, so emp starts with just the index emp_name.
        sqlite("CREATE TABLE dept (id INTEGER PRIMARY KEY, name TEXT NOT NULL);\n"
               "CREATE UNIQUE INDEX dept_name ON dept (name);\n"
               "CREATE TABLE emp (id INTEGER PRIMARY KEY, dept_id INTEGER REFERENCES dept (id), name VARCHAR(40), note);\n"
               "CREATE INDEX emp_name ON emp (name);\n");
        Session().SetConfigMode(cfmSession);
        Session().AddAlias(QStringLiteral("M"), QStringLiteral("SQLITE"), { QStringLiteral("DATABASE NAME=") + file });
        // The definitions must be loaded before the tree is used, since its sets and types are
        // built from them.
        RudCtrl::MDManager()->LoadFromText(QString::fromUtf8(kDefinitions));
        root = new TTestDb(QStringLiteral("M"));
    }
    void TearDown() override
    {
        saveLog = TSaveLog();
        // The tree goes first, while the session that holds its alias is still there.
        root->Release();
        ResetSession();
    }
    // Runs a script on the same file through the separate client, so the model gets no notice of a
    // change. The result has one entry for a line of output, and a script that prints nothing
    // gives an empty list.
    QStringList sqlite(const QByteArray& script)
    {
        return kxtest::RunSqliteShell(file, script).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Asking for the count loads the children, so this can raise whatever the loading raises.
    static QStringList childNames(TExploreObject* node)
    {
        QStringList names;
        const int count = node->Children()->Count();
        for (int i = 0; i < count; ++i)
            names << node->Children()->Items(i)->Name();
        return names;
    }
    TEObjectSet* tables()
    {
        TEObjectSet* set = root->GetOSet(QStringLiteral("Table"));
        EXPECT_NE(set, nullptr);
        return set;
    }

    // The directory is removed with the fixture, and the database file with it.
    QTemporaryDir dir;
    QString file;
    TTestDb* root = nullptr;
};

TEST_F(ExplDxSqlite, TheTreeListsWhatTheSqliteClientLists)
{
    // The root keeps the order of its definition lines, unlike emp below. Listing the sets does
    // not load what is in them, so Broken can be named here without its query failing.
    EXPECT_EQ(childNames(root), (QStringList { "Tables", "Broken", "Keys" }));
    EXPECT_EQ(childNames(tables()),
              sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    auto* emp = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("emp")));
    EXPECT_EQ(emp->ObjectClass(), QStringLiteral("Table"));
    EXPECT_EQ(emp->Category(), ecDataset);
    EXPECT_TRUE(emp->NameDisplayText(QStringLiteral("SQL")).startsWith(QStringLiteral("CREATE TABLE emp")));
    EXPECT_EQ(childNames(emp), (QStringList { "Columns", "Foreign Keys", "Indexes" })); // sorted by name
    // Columns come in table order, by CID, and not by name.
    EXPECT_EQ(childNames(emp->GetOSet(QStringLiteral("Column"))),
              sqlite("SELECT name FROM pragma_table_info('emp') ORDER BY cid;"));
    EXPECT_EQ(childNames(emp->GetOSet(QStringLiteral("Index"))),
              sqlite("SELECT name FROM pragma_index_list('emp') ORDER BY name;"));
    TEObjectSet* keys = emp->GetOSet(QStringLiteral("ForeignKey"));
    ASSERT_EQ(keys->Children()->Count(), 1);
    EXPECT_EQ(keys->Children()->Items(0)->NameDisplayText(QStringLiteral("TARGET")), QStringLiteral("dept"));
    EXPECT_EQ(keys->Children()->Items(0)->NameDisplayText(QStringLiteral("FROMCOL")), QStringLiteral("dept_id"));

    // The value map of the definitions shows the column rules.
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    // This column is declared NOT NULL, so its record holds 1, which the value map turns into one
    // text for display and another for definitions.
    TExploreObject* deptName = static_cast<TEObjects*>(dept)->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("name"));
    EXPECT_EQ(deptName->NameDisplayText(QStringLiteral("NOTNULL")), QStringLiteral("Required"));
    EXPECT_EQ(deptName->NameDefinitionText(QStringLiteral("NOTNULL")), QStringLiteral("NOT NULL"));
    // The path is made of the titles of the sets, Tables and Columns, and not of their class
    // names.
    EXPECT_EQ(deptName->PathName(), QStringLiteral("M/Tables/dept/Columns/name"));
    // Path steps: "<" passes the set to the object that owns it; "^" is the root.
    EXPECT_EQ(deptName->Find(QStringLiteral("<")), dept);
    EXPECT_EQ(deptName->Find(QStringLiteral("^")), root);
    // From the column the first step leads to dept, and the second passes over the set Tables to
    // the root.
    EXPECT_EQ(deptName->Find(QStringLiteral(" <<")), root);
}

TEST_F(ExplDxSqlite, ObjectsDroppedBehindTheExplorersBackVanishOnRefresh)
{
    // Both tables and the index set are read before the file changes, so the model holds objects
    // whose records then disappear.
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    ASSERT_EQ(childNames(indexes), QStringList { QStringLiteral("emp_name") });

    sqlite("DROP TABLE dept;\nDROP INDEX emp_name;\nCREATE TABLE extra (x);\n");
    // A refreshed object whose record is gone is released from its set.
    dept->Refresh();
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("dept")), nullptr);
    EXPECT_EQ(childNames(tables()), QStringList { QStringLiteral("emp") });
    // A refreshed set reads its objects again.
    indexes->Refresh();
    EXPECT_TRUE(childNames(indexes).isEmpty());
    tables()->Refresh();
    EXPECT_EQ(childNames(tables()), sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    // An object still there reloads from its record.
    auto* again = tables()->Children()->ByName(QStringLiteral("extra"));
    again->Refresh();
    // The reload happens in place, and the set still holds the same object.
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("extra")), again);
}

TEST_F(ExplDxSqlite, ACursorWithoutTheFieldsADefinitionNamesLeavesNothingHalfMade)
{
    TEObjectSet* broken = root->GetOSet(QStringLiteral("Broken"));
    ASSERT_NE(broken, nullptr);
    // The second round shows that a failed load leaves nothing behind that would make the next try
    // pass or fail differently.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            broken->Children()->Count();
            // Reached only if the load goes through. The failure is recorded, and the loop carries
            // on.
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("MISSING"))) << qPrintable(e.Message());
        }
        EXPECT_FALSE(broken->Children()->Loaded());
    }
}

// A set below an object loads with the object's children when its type is
// known; when it cannot, the object's children stay unloaded and nothing is
// made twice.
TEST_F(ExplDxSqlite, ASetThatCannotLoadBelowAnObjectLeavesItsChildrenUnloaded)
{
    // The replacement works on a copy and moves the failing set from the root to the tables. It
    // has to come before tables() is called, because the references are built from this text.
    RudCtrl::MDManager()->LoadFromText(QString::fromUtf8(kDefinitions).replace(QStringLiteral("Root=Broken:Broken"),
                                                                               QStringLiteral("Table=Broken:Broken")));
    // Asking for the type makes it known, which is the condition for the set to load along with
    // the children of emp.
    root->ObjectDefs()->GetObjectDef(QStringLiteral("Broken"));
    auto* emp = tables()->Children()->ByName(QStringLiteral("emp"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_ANY_THROW(emp->Children()->Count());
        EXPECT_FALSE(emp->Children()->Loaded());
        // The sets of emp that can load, such as Columns, must not remain either, or the second
        // round would add them again.
        EXPECT_TRUE(emp->Children()->RawItems().isEmpty());
    }
}

TEST_F(ExplDxSqlite, TemplatesExpandAgainstTheTree)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* note = static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    auto* name = static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("name")));
    // The template parts stand between back quotes. In the list form the middle part joins the
    // members: "%s, %s" puts a comma between them, and an empty one a line feed. A list without
    // members or a path that leads nowhere empties the whole part, literals included, so dept,
    // which has no foreign key, loses 'before '. An empty property does the same after one "!",
    // while a leading "!!" keeps the literal. The path in braces changes the object that the next
    // item reads.
    struct Case {
        TEObjects* node;
        const char* text;
        const char* expected;
    } cases[] = {
        { emp, "CREATE TABLE `N` (`[Column:%s, %s:N]`)", "CREATE TABLE emp (id, dept_id, name, note)" },
        { emp, "`[Column::N]`", "id\ndept_id\nname\nnote" },
        { emp, "`\"Name\"` `:NAME` `@\"Name\"` `NQ` `#` `'lit'` `\\N` `\\Q`", "emp 'emp' emp 'emp' 1 lit \n '" },
        { dept, "`'before '[ForeignKey::N]`", "" },
        { emp, "`'keys '[ForeignKey::=TARGET]`", "keys dept" },
        { note, "`'type '!=Type`", "" },
        { note, "`!!'type '=Type`", "type " },
        { name, "`N0-0` `N0` `N-` `N1`", "name name name " },
        { name, "`ETemplates Decl`", "name VARCHAR(40)" },
        { name, "`EDefaultName` `EType`", "name VARCHAR(40)" },
        { emp, "`{Columns/name}=Type`", "VARCHAR(40)" },
        { emp, "`'x'{Columns/nothing}'y'`", "" },
        { name, "`{<}N` `{<Indexes/emp_name}N` `{^}N` `{ }N`", "emp emp_name M name" },
        { emp, "no templates", "no templates" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->ExpandTemplates(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // A missing closing quote is reported with the whole text, and an unknown item with just the
    // part between the quotes.
    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        { "a `N", "Mapping error: Bad template: a `N" },
        { "`\\X`", "Mapping error: Bad template: \\X" },
        { "`[Nope::N]`", "Mapping error: No link object found: [Nope::N]" },
        { "`Missing`", "Internal error: Method Missing not found in M" },
        { "`Nope`", "Internal error: Method ope not found in M" }, // "N" is the name item
        { "`=NOPE`", "Property NOPE does not exist" },
        { "`%`", "Mapping error: Bad template: %" },
    };
    // For a template that expands without an error, raised gives "<nothing raised>", which then
    // fails the comparison.
    for (const Bad& b : bad)
        EXPECT_EQ(classictest::raised([&] { emp->ExpandTemplates(QString::fromUtf8(b.text)); }), QString::fromUtf8(b.message))
            << b.text;
}

TEST_F(ExplDxSqlite, AMatchIsStoredIntoTheObject)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* column = static_cast<TEObject*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    // The first group takes the name and the second the type: " label  VARCHAR(9) " gives "label"
    // and "VARCHAR(9)".
    RegExp::TRegularExpression re(QByteArray("^ *([A-Za-z_]+) +([A-Za-z0-9()]+) *$"));
    re.Compile();
    re.Match(QByteArray(" label  VARCHAR(9) "));
    ASSERT_TRUE(re.IsMatch());
    // The order of the lines matters. The first three store sub-matches in the column, which
    // renames it to label, and the last goes the other way: it expands `N`x to "labelx" and puts
    // that in place of sub-match 1.
    column->ReplaceTemplates(&re, { QStringLiteral("Type=2"), QStringLiteral("-NAME=1"), QStringLiteral("*N=1"),
                                    QStringLiteral("1=`N`x") });
    EXPECT_EQ(column->NameDefinitionText(QStringLiteral("Type")), QStringLiteral("VARCHAR(9)"));
    EXPECT_EQ(column->NameDefinitionText(QStringLiteral("NAME")), QStringLiteral("label"));
    EXPECT_EQ(column->Name(), QStringLiteral("label"));
    // Sub-match 1 rewritten in the expression's text by the expansion.
    EXPECT_EQ(re.Text(), QByteArray(" labelx  VARCHAR(9) "));

    EXPECT_EQ(classictest::raised([&] { column->ReplaceTemplates(&re, { QStringLiteral("*>Nope=1") }); }),
              QStringLiteral("Mapping error: No link object found: Nope"));
    // A sub-match the expression does not have: the expression's error,
    // wrapped with the line.
    const QString wrapped = classictest::raised([&] { column->ReplaceTemplates(&re, { QStringLiteral("Type=7") }); });
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("Mapping error: Bad template match replace ("))) << qPrintable(wrapped);
    EXPECT_TRUE(wrapped.endsWith(QStringLiteral("): Type=7"))) << qPrintable(wrapped);
    // An expression that found nothing is refused as such, and its error comes without the
    // wrapping text.
    RegExp::TRegularExpression unmatched(QByteArray("^x$"));
    unmatched.Compile();
    unmatched.Match(QByteArray("y"));
    EXPECT_EQ(classictest::raised([&] { column->ReplaceTemplates(&unmatched, { QStringLiteral("Type=0") }); }),
              QStringLiteral("Syntax error"));
}

TEST_F(ExplDxSqlite, AKeysReferencePropertyFollowsTheTableItNames)
{
    // Created before the tables are read, so that boss is among the choices below.
    sqlite("CREATE TABLE boss (id INTEGER PRIMARY KEY);\n");
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    auto* key = emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0);
    // The checked cast proves that the key's property is really a reference property.
    auto* prop = dynamic_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Title(), QStringLiteral("Target table"));
    EXPECT_EQ(prop->TitleLevel(), 2);
    EXPECT_EQ(prop->DataType(), ftLargeint);
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("dept"));
    EXPECT_EQ(prop->DefinitionText(), QStringLiteral("dept"));
    EXPECT_EQ(prop->Target(), dept);
    // The path step ">" follows a reference by target class or by title.
    EXPECT_EQ(key->Find(QStringLiteral(">Table")), dept);
    // The path goes on from the target, so the result is the column set of dept.
    EXPECT_EQ(key->Find(QStringLiteral(">\"Target table\"/Columns")), dept->Find(QStringLiteral("Columns")));
    EXPECT_EQ(root->Find(QStringLiteral(">Table")), tables()); // to many: the set
    EXPECT_EQ(classictest::raised([&] { key->Find(QStringLiteral(">Nope")); }), QStringLiteral("Object Nope does not exist"));
    EXPECT_EQ(classictest::raised([&] { key->Find(QStringLiteral(">\"Nope\"")); }),
              QStringLiteral("Object Nope does not exist"));
    // The tree's links follow the value.
    EXPECT_TRUE(key->References()->RawItems().contains(dept));
    EXPECT_TRUE(dept->ReferencedBy()->RawItems().contains(key));

    QStringList choices;
    prop->GetDisplayTexts([&](const QString& text) { choices << text; });
    // The choices are the names in the target set, led by an entry for no target as long as the
    // property is not required. The table emp is offered although the check below refuses it: the
    // list is not filtered by CheckReference.
    EXPECT_EQ(choices, (QStringList { "<none>", "boss", "dept", "emp" }));
    prop->SetStaticAttrs(prop->StaticAttrs() + TEPropertyAttributes { paRequired });
    choices.clear();
    prop->GetDisplayTexts([&](const QString& text) { choices << text; });
    EXPECT_EQ(choices, (QStringList { "boss", "dept", "emp" }));

    // The database kind's check refuses the key's own table: the value and
    // the link stay.
    prop->SetStaticAttrs(prop->StaticAttrs() + TEPropertyAttributes { paEditable });
    EXPECT_EQ(classictest::raised([&] { prop->SetText(1, QStringLiteral("emp")); }),
              QStringLiteral("Mapping error: A key names its own table"));
    EXPECT_EQ(prop->Target(), dept);
    EXPECT_FALSE(key->References()->RawItems().contains(emp));
    EXPECT_TRUE(key->References()->RawItems().contains(dept));
    // Another table is taken, and the link moves with the value.
    TExploreObject* boss = tables()->Children()->ByName(QStringLiteral("boss"));
    // The old link must go on both sides when the new one is made, or dept would still count the
    // key among its referrers.
    prop->SetText(1, QStringLiteral("boss"));
    EXPECT_EQ(prop->Target(), boss);
    EXPECT_EQ(prop->State(), esModified);
    EXPECT_TRUE(key->References()->RawItems().contains(boss));
    EXPECT_FALSE(key->References()->RawItems().contains(dept));

    EXPECT_EQ(classictest::raised([&] { prop->ResetText(true, QStringLiteral("nope")); }),
              QStringLiteral("Object nope does not exist"));
    // The text for no target is recognised whatever its case, and ResetText takes it although the
    // property is marked as required.
    prop->ResetText(true, QStringLiteral("<NONE>"));
    EXPECT_EQ(prop->Target(), nullptr);
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("<none>"));
    EXPECT_EQ(prop->DefinitionText(), QString());
    EXPECT_FALSE(key->References()->RawItems().contains(dept));
    EXPECT_FALSE(dept->ReferencedBy()->RawItems().contains(key));

    // Reset: fetched again on the next read.
    prop->Reset();
    EXPECT_EQ(prop->Target(), dept);
}

TEST_F(ExplDxSqlite, AMissingTargetRefreshesItsSetOnlyWhenLoadedOverASecondAgo)
{
    // A key of the root's own list: its target set does not hold it.
    TEObjectSet* keys = root->GetOSet(QStringLiteral("Key"));
    // The query builds the name from the table and the number of the key in it, hence emp_0.
    ASSERT_EQ(childNames(keys), QStringList { QStringLiteral("emp_0") });
    auto* key = keys->Children()->Items(0);
    auto* prop = static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")));
    // This first read loads the tables and so starts the second that the next steps depend on.
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("dept"));
    // The key now names a table someone else created a moment ago.
    key->Properties()->ByName(QStringLiteral("TARGET"))->ResetValue(Variant(QStringLiteral("boss")));
    sqlite("CREATE TABLE boss (id INTEGER PRIMARY KEY);\n");

    // Within a second of loading the set is not read again.
    prop->Reset();
    EXPECT_EQ(prop->Target(), nullptr);
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("boss")), nullptr);
    // Loaded over a second ago: refreshed once, and the table is found.
    tables()->SetLoadTime(tables()->LoadTime() - 1001);
    prop->Reset();
    ASSERT_NE(prop->Target(), nullptr);
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("boss"));
    EXPECT_EQ(prop->Target(), tables()->Children()->FindByName(QStringLiteral("boss")));

    // A target that must exist and is not there: the set's errors.  The
    // definition text swallows it (no target).
    key->Properties()->ByName(QStringLiteral("TARGET"))->ResetValue(Variant(QStringLiteral("gone")));
    // With a minimum of one, a search that finds no table is an error and no longer an empty
    // target.
    prop->Ref()->SetCardinality(cy1M);
    prop->Reset();
    EXPECT_EQ(prop->DefinitionText(), QString());
    // A second reset makes DisplayText search for itself, and unlike the definition text it lets
    // the error out.
    prop->Reset();
    EXPECT_EQ(classictest::raised([&] { prop->DisplayText(); }),
              QStringLiteral("Object not found.  Tables must be refreshed, or is incomplete"));
    EXPECT_TRUE(prop->Value().isNull());
}

// A stored target that went with a refresh of its set is not used: the
// value is fetched again from the set as it is now.
TEST_F(ExplDxSqlite, AReferencePropertyDoesNotKeepATargetThatWent)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* key = emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0);
    auto* prop = static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")));
    // This pointer is good for comparing as long as dept exists. Once the table is dropped and
    // refreshed below, it is not touched again.
    TExploreObject* before = prop->Target();
    ASSERT_NE(before, nullptr);
    tables()->Children()->ByName(QStringLiteral("dept"))->Refresh(); // still there: kept
    EXPECT_EQ(prop->Target(), before);
    sqlite("DROP TABLE dept;\n");
    tables()->Children()->ByName(QStringLiteral("dept"))->Refresh(); // gone: released
    // The key still names dept, but the set no longer has it, so the new search ends without a
    // target.
    EXPECT_EQ(prop->Target(), nullptr);
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("<none>"));
}

TEST_F(ExplDxSqlite, ColumnsSortedByOneNumberCanBeRenumbered)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    TExploreObject* id = columns->Children()->ByName(QStringLiteral("id"));
    TExploreObject* note = columns->Children()->ByName(QStringLiteral("note"));
    TExploreObject* deptName = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")))
                                   ->GetOSet(QStringLiteral("Column"))->Children()->Items(0);
    // The sets refused here, tables and indexes, have no Order line in their definitions, while
    // columns have CID. The root and a table are no sets of columns and are refused as well.
    struct Case {
        TExploreObject* objects;
        TExploreObject* object;
        bool can;
    } cases[] = {
        { columns, nullptr, true },  { id, nullptr, true },        { columns, note, true },
        { id, note, true },          { id, id, false },            { columns, deptName, false },
        { tables(), nullptr, false }, { emp->GetOSet(QStringLiteral("Index")), nullptr, false },
        { root, nullptr, false },    { emp, nullptr, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->CanReorder(c.objects, c.object), c.can) << qPrintable(c.objects->Name());

    // Loaded, the columns are numbered from 1 (the catalog counts from 0).
    QStringList positions;
    for (TExploreObject* column : columns->Children()->RawItems())
        positions << column->NameDisplayText(QStringLiteral("CID"));
    EXPECT_EQ(positions, (QStringList { "1", "2", "3", "4" }));
    EXPECT_EQ(positions.size(), sqlite("SELECT name FROM pragma_table_info('emp');").size());

    // A drop: the dropped column takes the place after the target's.
    TEPropertyDef* cid = static_cast<TEObject*>(note)->ObjectDef()->PropDefs()->ByName(QStringLiteral("CID"));
    // The Attrs line of CID has no +E, unlike those of NAME and Type, so the property must be made
    // editable before the drop can write to it.
    cid->SetStaticAttrs(cid->StaticAttrs() + TEPropertyAttributes { paEditable });
    note->Properties()->ByName(QStringLiteral("CID"))->SetStaticAttrs(
        note->Properties()->ByName(QStringLiteral("CID"))->StaticAttrs() + TEPropertyAttributes { paEditable });
    // (Setting the sort property re-sorts the column and renumbers the set.)
    const auto numbered = [&] {
        QStringList list;
        for (TExploreObject* column : columns->Children()->RawItems())
            list << column->Name() + QLatin1Char('=') + column->NameDisplayText(QStringLiteral("CID"));
        return list;
    };
    // The target comes first and the dragged column second. The column note moves from place 4 to
    // 2, and the two columns it passes go up by one.
    root->Reorder(id, note);
    EXPECT_EQ(note->Properties()->ByName(QStringLiteral("CID"))->State(), esModified);
    EXPECT_EQ(numbered(), (QStringList { "id=1", "note=2", "dept_id=3", "name=4" }));
    // Renumbering follows the list order and sorts.
    id->ResetValue(QStringLiteral("CID"), Variant(9), false);
    // With no object to move, the call just numbers the list as it stands and so overwrites the 9
    // of id with 1.
    root->Reorder(columns, nullptr);
    EXPECT_EQ(numbered(), (QStringList { "id=1", "note=2", "dept_id=3", "name=4" }));

    // Setting a name property renames the object.
    note->Properties()->ByName(QStringLiteral("NAME"))->SetPropertyValue(Variant(QStringLiteral("remark")));
    EXPECT_EQ(note->Name(), QStringLiteral("remark"));
    EXPECT_EQ(columns->Children()->FindByName(QStringLiteral("remark")), note);
}

TEST_F(ExplDxSqlite, BaseNamesLeaveOutTheOwnersName)
{
    sqlite("CREATE TABLE boss (bossid INTEGER, name TEXT, BOSSNOTE);\n");
    auto* boss = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("boss")));
    TEObjectSet* columns = boss->GetOSet(QStringLiteral("Column"));
    // The type is reached through the reference of the set, and the column's name is then passed
    // to it as an object.
    TEObjectDef* column = columns->ObjectRef()->TargetDef();
    EXPECT_EQ(boss->ObjectDef()->GetBaseObjectName(boss), QStringLiteral("boss"));
    struct Case {
        const char* name;
        const char* base;
    } cases[] = { { "bossid", "id" }, { "name", "name" }, { "BOSSNOTE", "NOTE" } };
    for (const Case& c : cases)
        EXPECT_EQ(column->GetBaseObjectName(columns->Children()->ByName(QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.base))
            << c.name;
}

TEST_F(ExplDxSqlite, ASetThatMustHoldObjectsIsCheckedAndGivesItsTexts)
{
    // The new index makes two for emp, while boss has none because its column is no primary key.
    sqlite("CREATE INDEX emp_dept ON emp (dept_id);\nCREATE TABLE boss (id);\n");
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* boss = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("boss")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    TEObjectRef* ref = indexes->ObjectRef();

    // Zero or more: no check.
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, boss->GetOSet(QStringLiteral("Index"))); }),
              QStringLiteral("<nothing raised>"));
    ref->SetCardinality(cy1M);
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, boss->GetOSet(QStringLiteral("Index"))); }),
              QStringLiteral("No Indexes defined for boss"));
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, indexes); }), QStringLiteral("<nothing raised>"));
    // The cardinality now allows exactly one, and the two indexes of emp exceed it.
    ref->SetCardinality(cy11);
    TStringList errors;
    ref->DoValidate(&errors, indexes);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("There may only be 1 Indexes items"));
    EXPECT_EQ(errors.Objects(0), static_cast<void*>(static_cast<TEChangeSource*>(indexes)));
    // An inverse reference is not counted.
    ref->SetInverse(true);
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, indexes); }), QStringLiteral("<nothing raised>"));
    // Counting is switched on again for the checks that follow.
    ref->SetInverse(false);

    // Texts: statements each after two line feeds, names run together; a
    // loaded set has no text of index 2.
    EXPECT_EQ(ref->GetText(0, indexes), QStringLiteral("\n\nCREATE INDEX emp_dept\n\nCREATE INDEX emp_name"));
    EXPECT_EQ(ref->GetText(1, indexes), QStringLiteral("emp_deptemp_name"));
    EXPECT_EQ(ref->GetText(2, indexes), QString());
    // Parts: every text ends with a line feed, and the names are the
    // statements.
    ref->SetRefType(rfHasPart);
    EXPECT_EQ(ref->GetText(1, indexes), QStringLiteral("CREATE INDEX emp_dept\nCREATE INDEX emp_name\n"));
    EXPECT_EQ(classictest::raised([&] { ref->SetText(indexes, QStringLiteral("x")); }),
              QStringLiteral("Operation not supported"));
}

TEST_F(ExplDxSqlite, ObjectsAndSetsValidateThroughTheirTypesAndReferences)
{
    sqlite("CREATE TABLE boss (id);\n");
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* boss = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("boss")));
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    TStringList errors;
    // The type's check: the column "note" has no type.
    columns->Children()->ByName(QStringLiteral("note"))->DoValidate(&errors);
    // The declared VARCHAR(40) satisfies CheckType, so this call adds nothing to the list.
    columns->Children()->ByName(QStringLiteral("name"))->DoValidate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("note has no type"));
    EXPECT_EQ(errors.Objects(0), static_cast<void*>(static_cast<TEChangeSource*>(columns->Children()->ByName(QStringLiteral("note")))));
    // A set checks its count by its reference.
    boss->GetOSet(QStringLiteral("Index"))->ObjectRef()->SetCardinality(cy1M);
    errors.Clear();
    boss->GetOSet(QStringLiteral("Index"))->DoValidate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("No Indexes defined for boss"));
    // A set without objects has no text either.
    EXPECT_EQ(boss->GetOSet(QStringLiteral("Index"))->GetText(1), QString());
}

TEST_F(ExplDxSqlite, SavingSavesTheObjectsReferredToFirst)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    auto* key = emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0);
    // The key's reference property links it to its table.
    EXPECT_EQ(static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")))->Target(), dept);
    dept->ForceRename(QStringLiteral("division"));
    key->ForceRename(QStringLiteral("7"));
    ASSERT_EQ(dept->State(), esModified);
    // The load time must not be 0 yet, or the later check for 0 would prove nothing.
    ASSERT_NE(tables()->LoadTime(), 0);

    // A database kind that gives up a save: quietly, nothing saved.
    saveLog.abortNext = true;
    // AbortOp ends the save without an error for the caller, and both objects stay modified, so
    // the save can be tried again.
    key->Save();
    EXPECT_EQ(saveLog.entries, QStringList { QStringLiteral("before 7") });
    EXPECT_EQ(key->State(), esModified);
    EXPECT_EQ(dept->State(), esModified);

    saveLog.entries.clear();
    key->Save();
    EXPECT_EQ(saveLog.entries, (QStringList { "before 7", "before division", "after division", "after 7" }));
    EXPECT_EQ(dept->State(), esOld);
    EXPECT_EQ(key->State(), esOld);
    // The set of what was referred to searches afresh next time.
    EXPECT_EQ(tables()->LoadTime(), 0);
    // Nothing to save: no hooks.
    saveLog.entries.clear();
    dept->ForceRename(QStringLiteral("dept"));
    // Cancelling gives up the rename, and neither save hook may run for it.
    dept->Cancel();
    EXPECT_TRUE(saveLog.entries.isEmpty());
}

TEST_F(ExplDxSqlite, CachedTextsAreClearedInTheirDirections)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    auto* note = static_cast<TEObject*>(columns->Children()->ByName(QStringLiteral("note")));

    // A text set on an object is cached there and clears its owners'.
    emp->ResetCachedText({}, false, QStringLiteral("emp text"));
    columns->ResetCachedText({}, false, QStringLiteral("columns text"));
    // The change climbs two levels, from the column to its set and from there to the table.
    note->SetText(QStringLiteral("note BLOB"));
    EXPECT_EQ(note->CachedText(), QStringLiteral("note BLOB"));
    EXPECT_EQ(columns->CachedText(), QString());
    EXPECT_EQ(emp->CachedText(), QString());
    // A locked text stays unless forced.
    emp->ResetCachedText({}, false, QStringLiteral("emp text"));
    emp->SetTextLocked(true);
    note->SetText(QStringLiteral("note TEXT"));
    EXPECT_EQ(emp->CachedText(), QStringLiteral("emp text"));
    emp->ResetCachedText({}, false, QStringLiteral("other"));
    EXPECT_EQ(emp->CachedText(), QStringLiteral("emp text"));
    emp->ResetCachedText({}, true, QStringLiteral("forced"));
    EXPECT_EQ(emp->CachedText(), QStringLiteral("forced"));
    EXPECT_FALSE(emp->TextLocked());

    // Renaming clears the texts down the owned sets.
    columns->ResetCachedText({}, false, QStringLiteral("columns text"));
    emp->ForceRename(QStringLiteral("staff"));
    EXPECT_EQ(emp->CachedText(), QString());
    EXPECT_EQ(columns->CachedText(), QString());
    EXPECT_EQ(note->CachedText(), QString());

    // The objects that refer to one are cleared towards their referrers.
    auto* key = static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0));
    // The clearing below follows the link from the key to dept, so the link is confirmed first.
    ASSERT_EQ(static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")))->Target(), dept);
    key->ResetCachedText({}, false, QStringLiteral("key text"));
    dept->ResetCachedText({ reReferencedBy }, false, QStringLiteral("dept text"));
    EXPECT_EQ(key->CachedText(), QString());
    EXPECT_EQ(dept->CachedText(), QStringLiteral("dept text"));
}

TEST_F(ExplDxSqlite, NewObjectsComeFromTheirSetsType)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    TExploreObject* made = indexes->New(QStringLiteral("emp_new"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->InheritsFrom(TTextObject::StaticClass()));
    EXPECT_EQ(made->Owner(), indexes);
    EXPECT_EQ(made->Name(), QStringLiteral("emp_new"));
    EXPECT_EQ(made->State(), esNew);
    // There is no record in the database to read from, yet the properties are ready for use.
    EXPECT_TRUE(made->Properties()->Loaded());
    EXPECT_EQ(saveLog.entries, QStringList { QStringLiteral("new emp_new") });
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("emp_new")), made);

    // A sibling through an object; a hook that refuses leaves nothing.
    const int count = indexes->Children()->Count();
    // New on an object makes a sibling in the set that holds it. The hook refuses the name, and
    // the half-made object must be taken out of the set again.
    EXPECT_EQ(classictest::raised([&] { made->New(QStringLiteral("bad")); }), QStringLiteral("Mapping error: bad index"));
    EXPECT_EQ(indexes->Children()->Count(), count);
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("bad")), nullptr);
    EXPECT_EQ(made->LockState(), lsModifying);
    made->EndModifying();
}

TEST_F(ExplDxSqlite, OwningObjectsQualifiersAndSubtrees)
{
    auto* emp = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* note = static_cast<TEObject*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    // The direct owner of the column is its set, and OwningObject passes over that to the table.
    EXPECT_EQ(note->OwningObject(), emp);
    EXPECT_EQ(emp->OwningObject(), nullptr); // the root is no object
    // A set that only refers owns nothing.
    auto* key = static_cast<TEObject*>(root->GetOSet(QStringLiteral("Key"))->Children()->Items(0));
    EXPECT_EQ(key->OwningObject(), nullptr);

    // The cases cover the first, a middle and the last part, an index beyond the end, a name
    // without dots and an empty part between two dots.
    struct Case {
        int index;
        const char* name;
        const char* part;
    } cases[] = { { 0, "a.b.c", "a" }, { 1, "a.b.c", "b" }, { 2, "a.b.c", "c" }, { 3, "a.b.c", "" }, { 0, "abc", "abc" },
                  { 1, "a..c", "" } };
    for (const Case& c : cases)
        EXPECT_EQ(TEObject::GetNameQualifier(c.index, QString::fromLatin1(c.name)), QString::fromLatin1(c.part))
            << c.index << c.name;

    // The answer depends on the class at the top of the tree, so the set that lies between the
    // column and the root does not count.
    EXPECT_TRUE(IsInSubTree(note, TTestDb::StaticClass()));
    EXPECT_TRUE(IsInSubTree(note, TERoot::StaticClass()));
    EXPECT_TRUE(IsInSubTree(root, TTestDb::StaticClass()));
    EXPECT_FALSE(IsInSubTree(note, TEObjectSet::StaticClass()));
    EXPECT_FALSE(IsInSubTree(nullptr, TERoot::StaticClass()));
}

} // namespace
