// The definition-driven model over real SQLite files: what the tree lists
// (compared with the sqlite3 client), refreshes, templates, matches and
// reference targets.
#include "ExplDxSqlite.h"

using namespace sqlitemodel;

namespace {

TEST_F(ExplDxSqlite, TheTreeListsWhatTheSqliteClientLists)
{
    EXPECT_EQ(childNames(root), (QStringList{"Tables", "Broken", "Keys"}));
    EXPECT_EQ(childNames(tables()), sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    auto* emp = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("emp")));
    EXPECT_EQ(emp->ObjectClass(), QStringLiteral("Table"));
    EXPECT_EQ(emp->Category(), ecDataset);
    EXPECT_TRUE(emp->NameDisplayText(QStringLiteral("SQL")).startsWith(QStringLiteral("CREATE TABLE emp")));
    EXPECT_EQ(childNames(emp), (QStringList{"Columns", "Foreign Keys", "Indexes"})); // sorted by name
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
    TExploreObject* deptName =
        static_cast<TEObjects*>(dept)->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("name"));
    EXPECT_EQ(deptName->NameDisplayText(QStringLiteral("NOTNULL")), QStringLiteral("Required"));
    EXPECT_EQ(deptName->NameDefinitionText(QStringLiteral("NOTNULL")), QStringLiteral("NOT NULL"));
    EXPECT_EQ(deptName->PathName(), QStringLiteral("M/Tables/dept/Columns/name"));
    // Path steps: "<" passes the set to the object that owns it; "^" is the root.
    EXPECT_EQ(deptName->Find(QStringLiteral("<")), dept);
    EXPECT_EQ(deptName->Find(QStringLiteral("^")), root);
    EXPECT_EQ(deptName->Find(QStringLiteral(" <<")), root);
}

TEST_F(ExplDxSqlite, ObjectsDroppedBehindTheExplorersBackVanishOnRefresh)
{
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    ASSERT_EQ(childNames(indexes), QStringList{QStringLiteral("emp_name")});

    sqlite("DROP TABLE dept;\nDROP INDEX emp_name;\nCREATE TABLE extra (x);\n");
    // A refreshed object whose record is gone is released from its set.
    dept->Refresh();
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("dept")), nullptr);
    EXPECT_EQ(childNames(tables()), QStringList{QStringLiteral("emp")});
    // A refreshed set reads its objects again.
    indexes->Refresh();
    EXPECT_TRUE(childNames(indexes).isEmpty());
    tables()->Refresh();
    EXPECT_EQ(childNames(tables()), sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    // An object still there reloads from its record.
    auto* again = tables()->Children()->ByName(QStringLiteral("extra"));
    again->Refresh();
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("extra")), again);
}

TEST_F(ExplDxSqlite, ACursorWithoutTheFieldsADefinitionNamesLeavesNothingHalfMade)
{
    TEObjectSet* broken = root->GetOSet(QStringLiteral("Broken"));
    ASSERT_NE(broken, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            broken->Children()->Count();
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
    RudCtrl::MDManager()->LoadFromText(
        QString::fromUtf8(kDefinitions)
            .replace(QStringLiteral("Root=Broken:Broken"), QStringLiteral("Table=Broken:Broken")));
    root->ObjectDefs()->GetObjectDef(QStringLiteral("Broken"));
    auto* emp = tables()->Children()->ByName(QStringLiteral("emp"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_ANY_THROW(emp->Children()->Count());
        EXPECT_FALSE(emp->Children()->Loaded());
        EXPECT_TRUE(emp->Children()->RawItems().isEmpty());
    }
}

TEST_F(ExplDxSqlite, TemplatesExpandAgainstTheTree)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* note =
        static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    auto* name =
        static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("name")));
    struct Case {
        TEObjects* node;
        const char* text;
        const char* expected;
    } cases[] = {
        {emp, "CREATE TABLE `N` (`[Column:%s, %s:N]`)", "CREATE TABLE emp (id, dept_id, name, note)"},
        {emp, "`[Column::N]`", "id\ndept_id\nname\nnote"},
        {emp, "`\"Name\"` `:NAME` `@\"Name\"` `NQ` `#` `'lit'` `\\N` `\\Q`", "emp 'emp' emp 'emp' 1 lit \n '"},
        {dept, "`'before '[ForeignKey::N]`", ""},
        {emp, "`'keys '[ForeignKey::=TARGET]`", "keys dept"},
        {note, "`'type '!=Type`", ""},
        {note, "`!!'type '=Type`", "type "},
        {name, "`N0-0` `N0` `N-` `N1`", "name name name "},
        {name, "`ETemplates Decl`", "name VARCHAR(40)"},
        {name, "`EDefaultName` `EType`", "name VARCHAR(40)"},
        {emp, "`{Columns/name}=Type`", "VARCHAR(40)"},
        {emp, "`'x'{Columns/nothing}'y'`", ""},
        {name, "`{<}N` `{<Indexes/emp_name}N` `{^}N` `{ }N`", "emp emp_name M name"},
        {emp, "no templates", "no templates"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node->ExpandTemplates(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    struct Bad {
        const char* text;
        const char* message;
    } bad[] = {
        {"a `N", "Mapping error: Bad template: a `N"},
        {"`\\X`", "Mapping error: Bad template: \\X"},
        {"`[Nope::N]`", "Mapping error: No link object found: [Nope::N]"},
        {"`Missing`", "Internal error: Method Missing not found in M"},
        {"`Nope`", "Internal error: Method ope not found in M"}, // "N" is the name item
        {"`=NOPE`", "Property NOPE does not exist"},
        {"`%`", "Mapping error: Bad template: %"},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(classictest::raised([&] { emp->ExpandTemplates(QString::fromUtf8(b.text)); }),
                  QString::fromUtf8(b.message))
            << b.text;
}

TEST_F(ExplDxSqlite, AMatchIsStoredIntoTheObject)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* column =
        static_cast<TEObject*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    RegExp::TRegularExpression re(QByteArray("^ *([A-Za-z_]+) +([A-Za-z0-9()]+) *$"));
    re.Compile();
    re.Match(QByteArray(" label  VARCHAR(9) "));
    ASSERT_TRUE(re.IsMatch());
    column->ReplaceTemplates(
        &re, {QStringLiteral("Type=2"), QStringLiteral("-NAME=1"), QStringLiteral("*N=1"), QStringLiteral("1=`N`x")});
    EXPECT_EQ(column->NameDefinitionText(QStringLiteral("Type")), QStringLiteral("VARCHAR(9)"));
    EXPECT_EQ(column->NameDefinitionText(QStringLiteral("NAME")), QStringLiteral("label"));
    EXPECT_EQ(column->Name(), QStringLiteral("label"));
    // Sub-match 1 rewritten in the expression's text by the expansion.
    EXPECT_EQ(re.Text(), QByteArray(" labelx  VARCHAR(9) "));

    EXPECT_EQ(classictest::raised([&] { column->ReplaceTemplates(&re, {QStringLiteral("*>Nope=1")}); }),
              QStringLiteral("Mapping error: No link object found: Nope"));
    // A sub-match the expression does not have: the expression's error,
    // wrapped with the line.
    const QString wrapped = classictest::raised([&] { column->ReplaceTemplates(&re, {QStringLiteral("Type=7")}); });
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("Mapping error: Bad template match replace (")))
        << qPrintable(wrapped);
    EXPECT_TRUE(wrapped.endsWith(QStringLiteral("): Type=7"))) << qPrintable(wrapped);
    RegExp::TRegularExpression unmatched(QByteArray("^x$"));
    unmatched.Compile();
    unmatched.Match(QByteArray("y"));
    EXPECT_EQ(classictest::raised([&] { column->ReplaceTemplates(&unmatched, {QStringLiteral("Type=0")}); }),
              QStringLiteral("Syntax error"));
}

TEST_F(ExplDxSqlite, AKeysReferencePropertyFollowsTheTableItNames)
{
    sqlite("CREATE TABLE boss (id INTEGER PRIMARY KEY);\n");
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = tables()->Children()->ByName(QStringLiteral("dept"));
    auto* key = emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0);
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
    EXPECT_EQ(key->Find(QStringLiteral(">\"Target table\"/Columns")), dept->Find(QStringLiteral("Columns")));
    EXPECT_EQ(root->Find(QStringLiteral(">Table")), tables()); // to many: the set
    EXPECT_EQ(classictest::raised([&] { key->Find(QStringLiteral(">Nope")); }),
              QStringLiteral("Object Nope does not exist"));
    EXPECT_EQ(classictest::raised([&] { key->Find(QStringLiteral(">\"Nope\"")); }),
              QStringLiteral("Object Nope does not exist"));
    // The tree's links follow the value.
    EXPECT_TRUE(key->References()->RawItems().contains(dept));
    EXPECT_TRUE(dept->ReferencedBy()->RawItems().contains(key));

    QStringList choices;
    prop->GetDisplayTexts([&](const QString& text) { choices << text; });
    EXPECT_EQ(choices, (QStringList{"<none>", "boss", "dept", "emp"}));
    prop->SetStaticAttrs(prop->StaticAttrs() + TEPropertyAttributes{paRequired});
    choices.clear();
    prop->GetDisplayTexts([&](const QString& text) { choices << text; });
    EXPECT_EQ(choices, (QStringList{"boss", "dept", "emp"}));

    // The database kind's check refuses the key's own table: the value and
    // the link stay.
    prop->SetStaticAttrs(prop->StaticAttrs() + TEPropertyAttributes{paEditable});
    EXPECT_EQ(classictest::raised([&] { prop->SetText(1, QStringLiteral("emp")); }),
              QStringLiteral("Mapping error: A key names its own table"));
    EXPECT_EQ(prop->Target(), dept);
    EXPECT_FALSE(key->References()->RawItems().contains(emp));
    EXPECT_TRUE(key->References()->RawItems().contains(dept));
    // Another table is taken, and the link moves with the value.
    TExploreObject* boss = tables()->Children()->ByName(QStringLiteral("boss"));
    prop->SetText(1, QStringLiteral("boss"));
    EXPECT_EQ(prop->Target(), boss);
    EXPECT_EQ(prop->State(), esModified);
    EXPECT_TRUE(key->References()->RawItems().contains(boss));
    EXPECT_FALSE(key->References()->RawItems().contains(dept));

    EXPECT_EQ(classictest::raised([&] { prop->ResetText(true, QStringLiteral("nope")); }),
              QStringLiteral("Object nope does not exist"));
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
    ASSERT_EQ(childNames(keys), QStringList{QStringLiteral("emp_0")});
    auto* key = keys->Children()->Items(0);
    auto* prop = static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")));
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
    prop->Ref()->SetCardinality(cy1M);
    prop->Reset();
    EXPECT_EQ(prop->DefinitionText(), QString());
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
    TExploreObject* before = prop->Target();
    ASSERT_NE(before, nullptr);
    tables()->Children()->ByName(QStringLiteral("dept"))->Refresh(); // still there: kept
    EXPECT_EQ(prop->Target(), before);
    sqlite("DROP TABLE dept;\n");
    tables()->Children()->ByName(QStringLiteral("dept"))->Refresh(); // gone: released
    EXPECT_EQ(prop->Target(), nullptr);
    EXPECT_EQ(prop->DisplayText(), QStringLiteral("<none>"));
}

} // namespace

namespace {

// The object of a category that refers to a target: a table's foreign key
// to another table, an index's column entry to a column of its table.
TEST_F(ExplDxSqlite, FindCatRefToFindsTheObjectOfTheCategoryThatRefersToTheTarget)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* empName = emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("name"));
    auto* empNote = emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note"));
    auto* empIndex =
        static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("Index"))->Children()->ByName(QStringLiteral("emp_name")));
    ASSERT_TRUE(emp && dept && empName && empNote && empIndex);
    TExploreObject* key = emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0);
    TExploreObject* indexColumn =
        empIndex->GetOSet(QStringLiteral("IndexColumn"))->Children()->ByName(QStringLiteral("name"));
    ASSERT_NE(indexColumn, nullptr);
    const struct {
        TEObjects* from;
        TECategory category;
        TExploreObject* target;
        TExploreObject* found;
    } cases[] = {
        {emp, ecForeignKey, dept, key},
        {emp, ecForeignKey, emp, nullptr},  // the key names dept, not its own table
        {dept, ecForeignKey, emp, nullptr}, // dept has no key
        {emp, ecIndex, dept, nullptr},      // indexes refer to nothing
        {empIndex, ecColumnReference, empName, indexColumn},
        {empIndex, ecColumnReference, empNote, nullptr},
        {empIndex, ecColumnReference, nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from->FindCatRefTo(c.category, c.target), c.found)
            << c.from->Name().toStdString() << " -> " << (c.target ? c.target->Name().toStdString() : "none");
}

} // namespace
