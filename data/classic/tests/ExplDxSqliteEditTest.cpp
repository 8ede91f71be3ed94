// The definition-driven model over real SQLite files: numbering, names,
// validation, saving, cached texts, new objects and owning objects.
#include "ExplDxSqlite.h"

using namespace sqlitemodel;

namespace {

TEST_F(ExplDxSqlite, ColumnsSortedByOneNumberCanBeRenumbered)
{
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    TEObjectSet* columns = emp->GetOSet(QStringLiteral("Column"));
    TExploreObject* id = columns->Children()->ByName(QStringLiteral("id"));
    TExploreObject* note = columns->Children()->ByName(QStringLiteral("note"));
    // This column comes from dept's set, so its refusal below is due to the set it lies in and not
    // to its type.
    TExploreObject* deptName = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("dept")))
                                   ->GetOSet(QStringLiteral("Column"))->Children()->Items(0);
    // A null object asks whether the set can be renumbered at all, and a column may stand in for
    // its set, as the pair of id and null shows. When an object is given, it must be another
    // member of the same set: id onto itself and dept's column onto emp's set are both refused.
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
    // The ByName lookups above have loaded the set, so RawItems has the columns to walk, in list
    // order.
    for (TExploreObject* column : columns->Children()->RawItems())
        positions << column->NameDisplayText(QStringLiteral("CID"));
    EXPECT_EQ(positions, (QStringList { "1", "2", "3", "4" }));
    EXPECT_EQ(positions.size(), sqlite("SELECT name FROM pragma_table_info('emp');").size());

    // A drop: the dropped column takes the place after the target's.
    TEPropertyDef* cid = static_cast<TEObject*>(note)->ObjectDef()->PropDefs()->ByName(QStringLiteral("CID"));
    // The flag goes on the definition and also on note's own property, which already exists by
    // now. It is added to the attributes already there, so those are kept.
    cid->SetStaticAttrs(cid->StaticAttrs() + TEPropertyAttributes { paEditable });
    note->Properties()->ByName(QStringLiteral("CID"))->SetStaticAttrs(
        note->Properties()->ByName(QStringLiteral("CID"))->StaticAttrs() + TEPropertyAttributes { paEditable });
    // (Setting the sort property re-sorts the column and renumbers the set.)
    const auto numbered = [&] {
        // The set is read again at the time of the call, so the one helper shows order and numbers
        // after both steps below.
        QStringList list;
        for (TExploreObject* column : columns->Children()->RawItems())
            list << column->Name() + QLatin1Char('=') + column->NameDisplayText(QStringLiteral("CID"));
        return list;
    };
    // Before the drop the order is id, dept_id, name, note, numbered 1 to 4. The column note goes
    // behind id and gets 2, which pushes dept_id from 2 to 3 and name from 3 to 4.
    root->Reorder(id, note);
    EXPECT_EQ(note->Properties()->ByName(QStringLiteral("CID"))->State(), esModified);
    EXPECT_EQ(numbered(), (QStringList { "id=1", "note=2", "dept_id=3", "name=4" }));
    // Renumbering follows the list order and sorts.
    id->ResetValue(QStringLiteral("CID"), Variant(9), false);
    // At this point id holds 9 but still stands first in the list, so it gets 1 back. Had the 9
    // decided, id would have ended up last.
    root->Reorder(columns, nullptr);
    EXPECT_EQ(numbered(), (QStringList { "id=1", "note=2", "dept_id=3", "name=4" }));

    // Setting a name property renames the object.
    note->Properties()->ByName(QStringLiteral("NAME"))->SetPropertyValue(Variant(QStringLiteral("remark")));
    EXPECT_EQ(note->Name(), QStringLiteral("remark"));
    EXPECT_EQ(columns->Children()->FindByName(QStringLiteral("remark")), note);
}

TEST_F(ExplDxSqlite, BaseNamesLeaveOutTheOwnersName)
{
    // The table is created before tables() is first read, so the first load already finds it and
    // no refresh is needed.
    sqlite("CREATE TABLE boss (bossid INTEGER, name TEXT, BOSSNOTE);\n");
    auto* boss = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("boss")));
    TEObjectSet* columns = boss->GetOSet(QStringLiteral("Column"));
    TEObjectDef* column = columns->ObjectRef()->TargetDef();
    EXPECT_EQ(boss->ObjectDef()->GetBaseObjectName(boss), QStringLiteral("boss"));
    // The owner here is the table boss. "bossid" loses its first four letters and leaves "id",
    // "name" does not start with the owner's name and stays whole, and "BOSSNOTE" shows that the
    // comparison ignores case while the rest keeps its own.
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
    // This gives emp two indexes, emp_dept and emp_name, and boss none, so one test has a set that
    // is too empty for cy1M and one that is too full for cy11.
    sqlite("CREATE INDEX emp_dept ON emp (dept_id);\nCREATE TABLE boss (id);\n");
    auto* emp = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* boss = static_cast<TEObjects*>(tables()->Children()->ByName(QStringLiteral("boss")));
    TEObjectSet* indexes = emp->GetOSet(QStringLiteral("Index"));
    // DoValidate takes the set as an argument, so this reference, though fetched from emp's set,
    // can check boss's set as well.
    TEObjectRef* ref = indexes->ObjectRef();

    // Zero or more: no check.
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, boss->GetOSet(QStringLiteral("Index"))); }),
              QStringLiteral("<nothing raised>"));
    ref->SetCardinality(cy1M);
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, boss->GetOSet(QStringLiteral("Index"))); }),
              QStringLiteral("No Indexes defined for boss"));
    EXPECT_EQ(classictest::raised([&] { ref->DoValidate(nullptr, indexes); }), QStringLiteral("<nothing raised>"));
    ref->SetCardinality(cy11);
    // With a list the error is collected and the call returns, whereas the null list used above
    // lets it be raised.
    TStringList errors;
    ref->DoValidate(&errors, indexes);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("There may only be 1 Indexes items"));
    // The list holds plain void pointers, which compare by address. The set is therefore cast to
    // TEChangeSource first, the base whose address the list stores.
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
    // Both columns report into the same list. The count of 1 below thus proves two things: note
    // was logged, and name, declared as VARCHAR(40), passed.
    columns->Children()->ByName(QStringLiteral("name"))->DoValidate(&errors);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Strings(0), QStringLiteral("note has no type"));
    EXPECT_EQ(errors.Objects(0), static_cast<void*>(static_cast<TEChangeSource*>(columns->Children()->ByName(QStringLiteral("note")))));
    // A set checks its count by its reference.
    boss->GetOSet(QStringLiteral("Index"))->ObjectRef()->SetCardinality(cy1M);
    // The entry for note has to go first, or the count below would include it.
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
    // Both renames happen in the model alone, to bring the two objects into the modified state
    // that Save acts on.
    dept->ForceRename(QStringLiteral("division"));
    key->ForceRename(QStringLiteral("7"));
    ASSERT_EQ(dept->State(), esModified);
    ASSERT_NE(tables()->LoadTime(), 0);

    // A database kind that gives up a save: quietly, nothing saved.
    saveLog.abortNext = true;
    key->Save();
    EXPECT_EQ(saveLog.entries, QStringList { QStringLiteral("before 7") });
    EXPECT_EQ(key->State(), esModified);
    EXPECT_EQ(dept->State(), esModified);

    saveLog.entries.clear();
    // The log nests: dept, now called division, is saved completely between the two hooks of the
    // key, so the key is finished only after the table it refers to.
    key->Save();
    EXPECT_EQ(saveLog.entries, (QStringList { "before 7", "before division", "after division", "after 7" }));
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
    // Forcing replaces the text and also takes off the lock, as the check of TextLocked below
    // shows.
    emp->ResetCachedText({}, true, QStringLiteral("forced"));
    EXPECT_EQ(emp->CachedText(), QStringLiteral("forced"));
    EXPECT_FALSE(emp->TextLocked());

    // Renaming clears the texts down the owned sets.
    columns->ResetCachedText({}, false, QStringLiteral("columns text"));
    // The emp text can go here because the forced reset above removed its lock. The clearing then
    // runs downwards, from the table to its column set and on to the column.
    emp->ForceRename(QStringLiteral("staff"));
    EXPECT_EQ(emp->CachedText(), QString());
    EXPECT_EQ(columns->CachedText(), QString());
    EXPECT_EQ(note->CachedText(), QString());

    // The objects that refer to one are cleared towards their referrers.
    auto* key = static_cast<TEObjects*>(emp->GetOSet(QStringLiteral("ForeignKey"))->Children()->Items(0));
    ASSERT_EQ(static_cast<TERefProp*>(key->Properties()->ByName(QStringLiteral("Table")))->Target(), dept);
    key->ResetCachedText({}, false, QStringLiteral("key text"));
    // The direction runs against the reference: the key points at dept, so a change of dept
    // empties the key's text. The new text of dept itself is stored and stays.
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
    EXPECT_TRUE(made->Properties()->Loaded());
    EXPECT_EQ(saveLog.entries, QStringList { QStringLiteral("new emp_new") });
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("emp_new")), made);

    // A sibling through an object; a hook that refuses leaves nothing.
    const int count = indexes->Children()->Count();
    EXPECT_EQ(classictest::raised([&] { made->New(QStringLiteral("bad")); }), QStringLiteral("Mapping error: bad index"));
    EXPECT_EQ(indexes->Children()->Count(), count);
    EXPECT_EQ(indexes->Children()->FindByName(QStringLiteral("bad")), nullptr);
    // New hands the object over while it is still being modified, so the one who asked for it has
    // to close that state with EndModifying.
    EXPECT_EQ(made->LockState(), lsModifying);
    made->EndModifying();
}

TEST_F(ExplDxSqlite, OwningObjectsQualifiersAndSubtrees)
{
    auto* emp = static_cast<TEObject*>(tables()->Children()->ByName(QStringLiteral("emp")));
    auto* note = static_cast<TEObject*>(emp->GetOSet(QStringLiteral("Column"))->Children()->ByName(QStringLiteral("note")));
    EXPECT_EQ(note->OwningObject(), emp);
    EXPECT_EQ(emp->OwningObject(), nullptr); // the root is no object
    // A set that only refers owns nothing.
    auto* key = static_cast<TEObject*>(root->GetOSet(QStringLiteral("Key"))->Children()->Items(0));
    EXPECT_EQ(key->OwningObject(), nullptr);

    // Parts are counted from 0 and split at the dots. An index past the last part gives an empty
    // text, as does the gap in "a..c", and a name without dots is its own part 0.
    struct Case {
        int index;
        const char* name;
        const char* part;
    } cases[] = { { 0, "a.b.c", "a" }, { 1, "a.b.c", "b" }, { 2, "a.b.c", "c" }, { 3, "a.b.c", "" }, { 0, "abc", "abc" },
                  { 1, "a..c", "" } };
    for (const Case& c : cases)
        EXPECT_EQ(TEObject::GetNameQualifier(c.index, QString::fromLatin1(c.name)), QString::fromLatin1(c.part))
            << c.index << c.name;

    // The class asked for is matched by the root, directly or through its base class, and the root
    // counts as part of its own tree. The column does lie in a TEObjectSet, yet asking for that
    // class gives false. A null node gives false too.
    EXPECT_TRUE(IsInSubTree(note, TTestDb::StaticClass()));
    EXPECT_TRUE(IsInSubTree(note, TERoot::StaticClass()));
    EXPECT_TRUE(IsInSubTree(root, TTestDb::StaticClass()));
    EXPECT_FALSE(IsInSubTree(note, TEObjectSet::StaticClass()));
    EXPECT_FALSE(IsInSubTree(nullptr, TERoot::StaticClass()));
}

} // namespace
