// The definition-driven model over real SQLite files: numbering, names,
// validation, saving, cached texts, new objects and owning objects, index
// columns that refer to columns, dropping, copying and cancelling.
#include "ExplDxSqlite.h"

using namespace sqlitemodel;

namespace {

TEST_F(ExplDxSqlite, ColumnsSortedByOneNumberCanBeRenumbered)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    TExploreObject* id = columns->Children()->ByName(QStringLiteral("id"));
    TExploreObject* note = columns->Children()->ByName(QStringLiteral("note"));
    TExploreObject* deptName = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")))
                                   ->GetOSet(QStringLiteral("Column"))
                                   ->Children()
                                   ->Items(0);
    struct Case {
        TExploreObject* objects;
        TExploreObject* object;
        bool can;
    } cases[] = {
        {columns, nullptr, true},
        {id, nullptr, true},
        {columns, note, true},
        {id, note, true},
        {id, id, false},
        {columns, deptName, false},
        {tables(), nullptr, false},
        {emp->GetOSet(QStringLiteral("Index")), nullptr, false},
        {root, nullptr, false},
        {emp, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->CanReorder(c.objects, c.object), c.can) << qPrintable(c.objects->Name());

    // Loaded, the columns are numbered from 1 (the catalog counts from 0).
    QStringList positions;
    for (TExploreObject* column : columns->Children()->RawItems())
        positions << column->NameDisplayText(QStringLiteral("CID"));
    EXPECT_EQ(positions, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(positions.size(), sqlite("SELECT name FROM pragma_table_info('emp');").size());

    // A drop: the dropped column takes the place after the target's.
    TEPropertyDef* cid = static_cast<TEObject*>(note)->ObjectDef()->PropDefs()->ByName(QStringLiteral("CID"));
    cid->SetStaticAttrs(cid->StaticAttrs() + TEPropertyAttributes{paEditable});
    note->Properties()
        ->ByName(QStringLiteral("CID"))
        ->SetStaticAttrs(note->Properties()->ByName(QStringLiteral("CID"))->StaticAttrs()
                         + TEPropertyAttributes{paEditable});
    // (Setting the sort property re-sorts the column and renumbers the set.)
    const auto numbered = [&] {
        QStringList list;
        for (TExploreObject* column : columns->Children()->RawItems())
            list << column->Name() + QLatin1Char('=') + column->NameDisplayText(QStringLiteral("CID"));
        return list;
    };
    root->Reorder(id, note);
    EXPECT_EQ(note->Properties()->ByName(QStringLiteral("CID"))->State(), esModified);
    EXPECT_EQ(numbered(), (QStringList{"id=1", "note=2", "dept_id=3", "name=4"}));
    // Renumbering follows the list order and sorts.
    id->ResetValue(QStringLiteral("CID"), Variant(9), false);
    root->Reorder(columns, nullptr);
    EXPECT_EQ(numbered(), (QStringList{"id=1", "note=2", "dept_id=3", "name=4"}));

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
    TEObjectDef* column = columns->ObjectRef()->TargetDef();
    EXPECT_EQ(boss->ObjectDef()->GetBaseObjectName(boss), QStringLiteral("boss"));
    struct Case {
        const char* name;
        const char* base;
    } cases[] = {{"bossid", "id"}, {"name", "name"}, {"BOSSNOTE", "NOTE"}};
    for (const Case& c : cases)
        EXPECT_EQ(column->GetBaseObjectName(columns->Children()->ByName(QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.base))
            << c.name;
}

TEST_F(ExplDxSqlite, ASetThatMustHoldObjectsIsCheckedAndGivesItsTexts)
{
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
    ref->SetCardinality(cy11);
    TStringList errors;
    ref->DoValidate(&errors, indexes);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("There may only be 1 Indexes items"));
    EXPECT_EQ(errors.Objects(0), static_cast<void*>(static_cast<TEChangeSource*>(indexes)));
    // An inverse reference is not counted.
    ref->SetInverse(true);
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, indexes); }), QStringLiteral("<nothing raised>"));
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
    columns->Children()->ByName(QStringLiteral("name"))->DoValidate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("note has no type"));
    EXPECT_EQ(errors.Objects(0),
              static_cast<void*>(static_cast<TEChangeSource*>(columns->Children()->ByName(QStringLiteral("note")))));
    // A set checks its count by its reference.
    boss->GetOSet(QStringLiteral("Index"))->ObjectRef()->SetCardinality(cy1M);
    errors.Clear();
    boss->GetOSet(QStringLiteral("Index"))->DoValidate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("No Indexes defined for boss"));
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
    ASSERT_NE(tables()->LoadTime(), 0);

    // A database kind that gives up a save: quietly, nothing saved.
    saveLog.abortNext = true;
    key->Save();
    EXPECT_EQ(saveLog.entries, QStringList{QStringLiteral("before 7")});
    EXPECT_EQ(key->State(), esModified);
    EXPECT_EQ(dept->State(), esModified);

    saveLog.entries.clear();
    key->Save();
    EXPECT_EQ(saveLog.entries, (QStringList{"before 7", "before division", "after division", "after 7"}));
    EXPECT_EQ(dept->State(), esOld);
    EXPECT_EQ(key->State(), esOld);
    // The set of what was referred to searches afresh next time.
    EXPECT_EQ(tables()->LoadTime(), 0);
    // Nothing to save: no hooks.
    saveLog.entries.clear();
    dept->ForceRename(QStringLiteral("dept"));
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
    ASSERT_EQ(static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")))->Target(), dept);
    key->ResetCachedText({}, false, QStringLiteral("key text"));
    dept->ResetCachedText({reReferencedBy}, false, QStringLiteral("dept text"));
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
    EXPECT_TRUE(made->Properties()->Loaded());
    EXPECT_EQ(saveLog.entries, QStringList{QStringLiteral("new emp_new")});
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("emp_new")), made);

    // A sibling through an object; a hook that refuses leaves nothing.
    const int count = indexes->Children()->Count();
    EXPECT_EQ(classictest::raised([&] { made->New(QStringLiteral("bad")); }),
              QStringLiteral("Mapping error: bad index"));
    EXPECT_EQ(indexes->Children()->Count(), count);
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("bad")), nullptr);
    EXPECT_EQ(made->LockState(), lsModifying);
    made->EndModifying();
}

TEST_F(ExplDxSqlite, OwningObjectsQualifiersAndSubtrees)
{
    auto* emp = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* note =
        static_cast<TEObject*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    EXPECT_EQ(note->OwningObject(), emp);
    EXPECT_EQ(emp->OwningObject(), nullptr); // the root is no object
    // A set that only refers owns nothing.
    auto* key = static_cast<TEObject*>(root->GetOSet(QStringLiteral("Key"))->Children()->Items(0));
    EXPECT_EQ(key->OwningObject(), nullptr);

    struct Case {
        int index;
        const char* name;
        const char* part;
    } cases[] = {{0, "a.b.c", "a"}, {1, "a.b.c", "b"}, {2, "a.b.c", "c"},
                 {3, "a.b.c", ""},  {0, "abc", "abc"}, {1, "a..c", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TEObject::GetNameQualifier(c.index, QString::fromLatin1(c.name)), QString::fromLatin1(c.part))
            << c.index << c.name;

    EXPECT_TRUE(IsInSubTree(note, TTestDb::StaticClass()));
    EXPECT_TRUE(IsInSubTree(note, TERoot::StaticClass()));
    EXPECT_TRUE(IsInSubTree(root, TTestDb::StaticClass()));
    EXPECT_FALSE(IsInSubTree(note, TEObjectSet::StaticClass()));
    EXPECT_FALSE(IsInSubTree(nullptr, TERoot::StaticClass()));
}

TEST_F(ExplDxSqlite, UniqueNamesInAnOwningSetStartWithTheOwnersBaseName)
{
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* columns = dept->GetOSet(QStringLiteral("Column"));
    TEObjectSet* keys = emp->GetOSet(QStringLiteral("ForeignKey"));
    TEObjectDef* column = columns->ObjectRef()->TargetDef();
    TEObjectDef* key = keys->ObjectRef()->TargetDef();
    TExploreObject* deptId = columns->Children()->ByName(QStringLiteral("id"));
    struct Case {
        TEObjects* objectOrSet;
        TEObjectDef* def;
        const char* name;
        bool rename;
        const char* valid;
    } cases[] = {
        {columns, column, "note", true, "deptnote"},     // the owner's base name in front
        {columns, column, "DEPTnote", true, "DEPTnote"}, // already there (any case)
        {columns, column, "id", true, "deptid"},
        {columns, column, "note", false, "note"},   // not made unique: kept
        {columns, column, "", true, "deptColumn1"}, // a text name
        {keys, key, "5", true, "5"},                // a number: no prefix
        {keys, key, "0", true, "1"},                // "0" is taken: never the empty name
        {keys, key, "", false, "1"},
        {tables(), tables()->ObjectRef()->TargetDef(), "dept", true, "dept1"}, // the root owns no name
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.def->GetValidName(c.objectOrSet, QString::fromLatin1(c.name), c.rename),
                  QString::fromLatin1(c.valid))
            << c.name;
    // An object's valid name is its type's in its set; its own name is free.
    EXPECT_EQ(deptId->GetValidName(QStringLiteral("deptid"), true), QStringLiteral("deptid"));
    EXPECT_EQ(columns->GetValidName(QStringLiteral("name"), true), QStringLiteral("deptname"));
}

TEST_F(ExplDxSqlite, ObjectNamesAreCheckedByTheirTypes)
{
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    TExploreObject* id = dept->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("id"));
    auto* index = static_cast<TEObjects*>(
        dept->GetOSet(QStringLiteral("Index"))->Children()->ByName(QStringLiteral("dept_name")));
    TExploreObject* indexColumn = index->GetOSet(QStringLiteral("IndexColumn"))->Children()->Items(0);
    struct Case {
        TExploreObject* object;
        const char* name;
        const char* error;
    } cases[] = {
        {id, "", "\"\" is not a valid name"},
        {id, "a.b", "\"a.b\" is not a valid name"}, // two parts, one name property
        {id, "name", "\"name\" is not a unique name"},
        {id, "id", ""},
        {id, "fresh", ""},
        // A column reference names a column of its table (siblings may too).
        {indexColumn, "id", ""},
        {indexColumn, "name", ""},
        {indexColumn, "nothing", "No Column defined for nothing"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ERuDError> error(c.object->CheckValidName(QString::fromLatin1(c.name)));
        EXPECT_EQ(error ? error->Message() : QString(), QString::fromLatin1(c.error)) << c.name;
    }
}

TEST_F(ExplDxSqlite, IndexColumnsReferToTheColumnsTheyName)
{
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    TEObjectSet* columns = dept->GetOSet(QStringLiteral("Column"));
    auto* index = static_cast<TEObjects*>(
        dept->GetOSet(QStringLiteral("Index"))->Children()->ByName(QStringLiteral("dept_name")));
    TEObjectSet* indexColumns = index->GetOSet(QStringLiteral("IndexColumn"));
    EXPECT_EQ(childNames(indexColumns), sqlite("SELECT name FROM pragma_index_info('dept_name');"));
    auto* named = static_cast<TEObject*>(indexColumns->Children()->Items(0));
    EXPECT_EQ(named->GetPTarget(QStringLiteral("Column")), columns->Children()->ByName(QStringLiteral("name")));
    EXPECT_EQ(named->GetPTarget(QStringLiteral("NAME")), nullptr); // no reference property

    // A new index column refers to the first column no sibling names yet.
    TExploreObject* made = indexColumns->New(QString());
    EXPECT_EQ(made->Name(), QStringLiteral("id"));
    EXPECT_EQ(static_cast<TEObject*>(made)->GetPTarget(QStringLiteral("Column")),
              columns->Children()->ByName(QStringLiteral("id")));
    // Numbered after the last one.
    EXPECT_EQ(made->NameDisplayText(QStringLiteral("SEQ")), QStringLiteral("2"));
    made->EndModifying();
    // Every column taken: nothing is made.
    EXPECT_EQ(classictest::raised([&] { indexColumns->New(QString()); }),
              QStringLiteral("Cannot create a new IndexColumn"));
    EXPECT_EQ(childNames(indexColumns), (QStringList{"name", "id"}));

    // Renamed, it refers to the column of its new name.
    made->Rename(QStringLiteral("name"));
    EXPECT_EQ(static_cast<TEObject*>(made)->GetPTarget(QStringLiteral("Column")),
              columns->Children()->ByName(QStringLiteral("name")));
    made->Rename(QStringLiteral("id"));

    // A column renamed renames the index column that names it.
    TExploreObject* name = columns->Children()->ByName(QStringLiteral("name"));
    name->Properties()->ByName(QStringLiteral("NAME"))->SetPropertyValue(Variant(QStringLiteral("title")));
    EXPECT_EQ(name->Name(), QStringLiteral("title"));
    EXPECT_EQ(named->Name(), QStringLiteral("title"));
    EXPECT_EQ(indexColumns->Children()->FindByName(QStringLiteral("title")), named);
}

TEST_F(ExplDxSqlite, ObjectsDroppedOnSetsAreReorderedCopiedOrMoved)
{
    extraDefaultAttrs = {eaDelete};
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* deptColumns = dept->GetOSet(QStringLiteral("Column"));
    TEObjectSet* empColumns = emp->GetOSet(QStringLiteral("Column"));
    TExploreObject* note = empColumns->Children()->ByName(QStringLiteral("note"));
    TExploreObject* name = empColumns->Children()->ByName(QStringLiteral("name"));
    TExploreObject* index = emp->GetOSet(QStringLiteral("Index"))->Children()->Items(0);

    // A root of another class with the same definitions.
    struct TOtherDb : TTestDb {
        using TTestDb::TTestDb;
        static TExploreObjectClass StaticClass()
        {
            static const TExploreClass cls{"TOtherDb", TTestDb::StaticClass()};
            return &cls;
        }
        TExploreObjectClass ClassType() const override { return StaticClass(); }
        QString RootId(bool) const override { return QStringLiteral("TestDb"); }
    };
    auto* other = new TOtherDb(QStringLiteral("M"));
    auto* otherDept =
        static_cast<TEObjects*>(other->GetOSet(QStringLiteral("Table"))->Children()->ByName(QStringLiteral("dept")));
    TExploreObject* otherId = otherDept->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("id"));
    note->SetAttrMask({}, {eaDelete});

    struct Case {
        TExploreObject* on;
        TExploreObject* dropped;
        TEAcceptTypes types;
    } cases[] = {
        {empColumns, name, {atCopy, atMove}},               // a reorder (or a copy)
        {deptColumns, name, {atCopy, atMove}},              // a copy or a move
        {deptColumns, note, {atCopy}},                      // cannot be deleted: no move
        {name, note, {atMove}},                             // on a sibling: a reorder
        {dept->GetOSet(QStringLiteral("Index")), name, {}}, // another class
        {deptColumns, otherId, {}},                         // a root of another class
        {deptColumns, index, {}},
        {deptColumns, deptColumns, {}}, // no object
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.on->CanAcceptObject(c.dropped), c.types)
            << qPrintable(c.on->Name() + QLatin1Char(' ') + c.dropped->Name());
    other->Release();

    // A reorder: the dropped column goes after the target.
    TEPropertyDef* cid = static_cast<TEObject*>(note)->ObjectDef()->PropDefs()->ByName(QStringLiteral("CID"));
    cid->SetStaticAttrs(cid->StaticAttrs() + TEPropertyAttributes{paEditable});
    for (TExploreObject* column : empColumns->Children()->RawItems())
        column->Properties()
            ->ByName(QStringLiteral("CID"))
            ->SetStaticAttrs(column->Properties()->ByName(QStringLiteral("CID"))->StaticAttrs()
                             + TEPropertyAttributes{paEditable});
    EXPECT_EQ(empColumns->Children()->Items(0)->Accept(note, atMove), note);
    EXPECT_EQ(childNames(empColumns), (QStringList{"id", "note", "dept_id", "name"}));

    // A copy: a new object with the values and a name unique in its set.
    const TEDirtyState noteState = note->State();
    TExploreObject* copy = deptColumns->Accept(note, atCopy);
    ASSERT_NE(copy, note);
    EXPECT_EQ(copy->Owner(), deptColumns);
    EXPECT_EQ(copy->Name(), QStringLiteral("deptnote"));
    EXPECT_EQ(copy->State(), esNew);
    EXPECT_EQ(note->State(), noteState);
    TExploreObject* typed = deptColumns->Accept(name, atCopy);
    EXPECT_EQ(typed->Name(), QStringLiteral("deptname"));
    EXPECT_EQ(typed->NameDisplayText(QStringLiteral("Type")), QStringLiteral("VARCHAR(40)"));
    typed->EndModifying();

    // A move: the copy, then the source deleted and saved (so gone).
    saveLog.entries.clear();
    TExploreObject* moved = deptColumns->Accept(name, atMove);
    EXPECT_EQ(moved->Name(), QStringLiteral("deptname1"));
    EXPECT_EQ(empColumns->Children()->FindByName(QStringLiteral("name")), nullptr);
    EXPECT_EQ(saveLog.entries, QStringList{QStringLiteral("before name")});
    moved->EndModifying();
    // Its edit ended, the copy is checked by its type.
    EXPECT_EQ(classictest::raised([&] { copy->EndModifying(); }), QStringLiteral("deptnote has no type"));
}

TEST_F(ExplDxSqlite, ADuplicatedObjectTakesItsOwnedObjectsAlong)
{
    extraDefaultAttrs = {eaText};
    sqlite("CREATE INDEX dept_both ON dept (id, name);\nCREATE TABLE solo (x INTEGER);\n");
    // Columns as parts of their table, whose definition can be copied.
    TEObjectDef* table = root->ObjectDefs()->GetObjectDef(QStringLiteral("Table"));
    table->ObjectRefs()->ByTitle(QStringLiteral("Columns"))->SetRefType(rfHasPart);
    TEPropertyDef* sql = table->PropDefs()->ByName(QStringLiteral("SQL"));
    sql->SetStaticAttrs(sql->StaticAttrs() + TEPropertyAttributes{paEditNew});
    auto* dept = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")));
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* solo = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("solo")));
    // A table whose values cannot be copied takes the definition text, and
    // its parts are not copied.
    sql->SetStaticAttrs(sql->StaticAttrs() - TEPropertyAttributes{paEditNew});
    TExploreObject* plain = solo;
    tables()->DuplicateObjectTree(plain);
    EXPECT_FALSE(static_cast<TEObjects*>(plain)->CanCopy());
    EXPECT_EQ(plain->Name(), QStringLiteral("solo1"));
    EXPECT_EQ(static_cast<TEObjects*>(plain)->CachedText(), solo->GetObjectText(0));
    EXPECT_TRUE(childNames(static_cast<TEObjects*>(plain)->GetOSet(QStringLiteral("Column"))).isEmpty());
    plain->EndModifying();
    // A copy that fails on the way leaves nothing: the index of emp names
    // a column the copy does not have.
    const int tableCount = tables()->Children()->Count();
    TExploreObject* failing = emp;
    EXPECT_EQ(classictest::raised([&] { tables()->DuplicateObjectTree(failing); }),
              QStringLiteral("Cannot create a new IndexColumn"));
    EXPECT_EQ(failing, emp);
    EXPECT_EQ(tables()->Children()->Count(), tableCount);
    sql->SetStaticAttrs(sql->StaticAttrs() + TEPropertyAttributes{paEditNew});

    TExploreObject* object = dept;
    tables()->DuplicateObjectTree(object);
    auto* copy = static_cast<TEObjects*>(object);
    ASSERT_NE(copy, dept);
    EXPECT_TRUE(copy->CanCopy());
    EXPECT_EQ(copy->Name(), QStringLiteral("dept1"));
    EXPECT_EQ(copy->NameDisplayText(QStringLiteral("SQL")), dept->NameDisplayText(QStringLiteral("SQL")));
    // Its parts and owned objects are copied; owned ones are named after
    // the new owner, index columns name the copied columns.
    EXPECT_EQ(childNames(copy->GetOSet(QStringLiteral("Column"))), (QStringList{"id", "name"}));
    TEObjectSet* indexes = copy->GetOSet(QStringLiteral("Index"));
    EXPECT_EQ(childNames(indexes), (QStringList{"dept1_both", "dept1_name"}));
    EXPECT_EQ(childNames(static_cast<TEObjects*>(indexes->Children()->ByName(QStringLiteral("dept1_both")))
                             ->GetOSet(QStringLiteral("IndexColumn"))),
              (QStringList{"id", "name"}));
    for (TExploreObject* column : copy->GetOSet(QStringLiteral("Column"))->Children()->RawItems()) {
        EXPECT_EQ(column->State(), esNew);
        EXPECT_EQ(column->LockCount(), 0) << qPrintable(column->Name()); // their edits ended
    }
    EXPECT_EQ(copy->GetOSet(QStringLiteral("Column"))->Children()->Items(1)->NameDisplayText(QStringLiteral("Type")),
              QStringLiteral("TEXT"));
    // The database still lists what it listed.
    EXPECT_EQ(sqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"),
              (QStringList{"dept", "emp", "solo"}));
    copy->EndModifying();
}

TEST_F(ExplDxSqlite, CancellingReturnsObjectsAndSetsToWhatTheyWere)
{
    extraDefaultAttrs = {eaDelete};
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    TExploreObject* made = indexes->New(QStringLiteral("emp_new"));
    made->EndModifying();
    ASSERT_EQ(indexes->State(), esChildModified);
    // A new object goes; the set is unchanged again.
    indexes->Cancel();
    EXPECT_EQ(childNames(indexes), QStringList{QStringLiteral("emp_name")});
    EXPECT_EQ(indexes->State(), esOld);

    // A changed object is read again from its record.
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    TExploreObject* name = columns->Children()->ByName(QStringLiteral("name"));
    name->Properties()->ByName(QStringLiteral("Type"))->SetPropertyValue(Variant(QStringLiteral("TEXT")));
    ASSERT_EQ(name->State(), esModified);
    name->Cancel();
    EXPECT_EQ(name->State(), esOld);
    EXPECT_EQ(name->NameDisplayText(QStringLiteral("Type")), QStringLiteral("VARCHAR(40)"));

    // A set of a new owner keeps its state.
    TExploreObject* fresh = tables()->New(QStringLiteral("fresh"));
    TEObjectSet* freshIndexes = static_cast<TEObjects*>(fresh)->GetOSet(QStringLiteral("Index"));
    EXPECT_EQ(freshIndexes->State(), esNew);
    fresh->EndModifying();

    // Saved: the children and the set are unchanged.
    TExploreObject* id = columns->Children()->ByName(QStringLiteral("id"));
    id->Properties()->ByName(QStringLiteral("Type"))->SetPropertyValue(Variant(QStringLiteral("INT")));
    ASSERT_EQ(columns->State(), esChildModified);
    columns->Saved();
    EXPECT_EQ(id->State(), esOld);
    EXPECT_EQ(columns->State(), esOld);
    EXPECT_EQ(id->NameDisplayText(QStringLiteral("Type")), QStringLiteral("INT"));
    tables()->Cancel();
    EXPECT_EQ(tables()->Children()->FindByName(QStringLiteral("fresh")), nullptr);
}

TEST_F(ExplDxSqlite, ReferringSetsHoldEntriesNamedByTheirPaths)
{
    QStringList made;
    root->SetOnSetCreate([&](TEObjectSet* set) { made << set->Name(); });
    tables()->Children()->ByName(QStringLiteral("emp"))->Children()->Count();
    EXPECT_EQ(made, (QStringList{"Tables", "Broken", "Keys", "Columns", "Indexes", "Foreign Keys"}));
    root->SetOnSetCreate({});

    // A set of a referring reference: entries standing for the tables.
    auto* ref = new TEObjectRef(root->ObjectRefs(), QStringLiteral("Table"), QStringLiteral("Referred"));
    ref->SetRefType(rfRefers);
    auto* referred = new TEObjectSet(root, ref);
    referred->Unlock(lsNone);
    ASSERT_EQ(referred->Children()->Count(), 2);
    TExploreObject* entry = referred->Children()->Items(0);
    EXPECT_TRUE(entry->InheritsFrom(TERefObject::StaticClass()));
    EXPECT_EQ(entry->PathName(), QStringLiteral("M/Referred/dept"));
    EXPECT_EQ(entry->Name(), QStringLiteral("M.Referred.dept"));
    EXPECT_TRUE(entry->Children()->Loaded());
    EXPECT_EQ(entry->Children()->Count(), 0);
    EXPECT_EQ(entry->Properties()->Count(), 0);
    EXPECT_EQ(static_cast<TEObjects*>(entry)->AsObject(), entry);
    EXPECT_EQ(referred->AsObject(), nullptr);

    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/Tables/emp", "Tables.emp"},
        {"//:Tables/emp", "Tables.emp"},
        {"/a:Table/b", "a.b"},
        {"/\"a/b\"/c", "a/b.c"},
        {":Table/emp", "Table.emp"},
        {"", ""},
        {"/a<b", "Internal error: Cannot find name in path /a<b"},
        {"/a/b c", "a.b c"}, // a blank is no delimiter
        {"/a/b#c", "Internal error: Cannot find name in path /a/b#c"},
    };
    for (const Case& c : cases) {
        QString name;
        const QString error =
            classictest::raised([&] { name = TERefObject::NameFromPath(QString::fromLatin1(c.path)); });
        EXPECT_EQ(error == QLatin1String("<nothing raised>") ? name : error, QString::fromLatin1(c.name)) << c.path;
    }
}

} // namespace
