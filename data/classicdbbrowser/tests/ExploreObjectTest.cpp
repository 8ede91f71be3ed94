/*
 * Drives the explorer's base object through a small tree of test nodes. Children are loaded on
 * first use, and a change to a child marks its parent until a save, a cancel or a reset clears
 * both. Locks decide when an object may be saved and when a released one is really destroyed.
 * Because the tree is also installed as the global explore root, each test builds its own and
 * takes it down at the end. Refused operations are checked by the text of the error they raise.
 */
#include "classicdbbrowser/ExploreObject.h"

#include "RaisedText.h"
#include "kxtest/QtPrinters.h"
#include "rtl/StringList.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace DbExplIF;

namespace {

// A node whose children come from a list of names given at creation;
// "Name:Class" gives the child an object class.
class TNode : public TExploreObject {
public:
    TNode(TExploreObject* parent, const QString& name, QString cls = QStringLiteral("Node"),
          QStringList childNames = {})
        : TExploreObject(parent), cls_(std::move(cls)), childNames_(std::move(childNames))
    {
        SetName(name);
        // An operation whose attribute is missing here is refused with an error. eaEditText is
        // left out on purpose of the mask test, which adds it later.
        SetStaticAttrs({eaData, eaText, eaNew, eaDelete, eaModify, eaRename, eaSave, eaCancel, eaRefresh});
    }
    QString GetObjectClass() const override { return cls_; }
    TECategory GetObjectCategory() const override { return category; }
    void DoLoadChildren() override
    {
        // Lets a test see whether reading the children loaded them again or used those already
        // there.
        ++loads;
        for (const QString& entry : childNames_) {
            // An entry is split at the bar: Col|Column gives a child Col of class Column, while
            // Table12 has no second part and falls back to Node.
            const QStringList parts = entry.split(QLatin1Char('|'));
            // The pointer is not kept because the base constructor enters the child with its
            // parent, which releases it when the children are cleared.
            new TNode(this, parts.at(0), parts.value(1, QStringLiteral("Node")));
        }
    }
    void DoSave() override
    {
        // Aborts before the base class saves, so the node keeps its modified state.
        if (abortSave) AbortOp();
        TExploreObject::DoSave();
    }
    void DoNew(TExploreObject*& result, const QString& parameter) override
    {
        // The node has to exist before the base class is called, since the base works on the
        // object handed to it.
        result = new TNode(this, parameter);
        TExploreObject::DoNew(result, parameter);
    }
    void SetText(const QString& text) override { text_ = text; }
    QString GetText(int) override { return text_; }

    int loads = 0;
    bool abortSave = false;
    TECategory category = ecNone;
    QString text_;

private:
    QString cls_;
    QStringList childNames_;
};

struct Tree {
    Tree()
    {
        // Loaded in this order, which is not alphabetical, so a test can tell load order from
        // sorting. One name contains the path separator, and two entries have a class of their
        // own.
        root = new TNode(nullptr, QStringLiteral("Root"), QStringLiteral("Root"),
                         {"Databases|Databases", "Table12", "Table13", "a/b", "Col|Column"});
        SetExploreRoot(root);
    }
    ~Tree()
    {
        // The global root is cleared first, so that it does not refer to the tree while that is
        // being released.
        SetExploreRoot(nullptr);
        root->Release();
    }
    // ByName loads the children if needed and raises an error for an unknown name, so the result
    // is never null. The cast holds because the children in these trees are created as TNode.
    TNode* child(const char* name) { return static_cast<TNode*>(root->Children()->ByName(name)); }
    TNode* root;
};

using classictest::raised;

TEST(ExploreObjectTest, ReadingCountLoadsAndEndsTheCreationLocks)
{
    Tree t;
    EXPECT_FALSE(t.root->Children()->Loaded());
    EXPECT_EQ(t.root->loads, 0);
    // Asking for the count is what triggers the load; Loaded() and the loads counter above did
    // not.
    EXPECT_EQ(t.root->Children()->Count(), 5);
    EXPECT_EQ(t.root->loads, 1);
    EXPECT_TRUE(t.root->Children()->Loaded());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.root->Children()->Items(i)->LockCount(), 0);
        EXPECT_EQ(t.root->Children()->Items(i)->LockState(), lsNone);
    }
    // Children made while loading keep the load order.
    EXPECT_EQ(t.root->Children()->Items(0)->Name(), "Databases");
    EXPECT_EQ(t.root->Children()->Items(4)->Name(), "Col");
    // Unloading releases the children; reading again loads again.
    t.root->Children()->Clear();
    EXPECT_FALSE(t.root->Children()->Loaded());
    // RawItems shows what is there without loading, so it stays empty until Count is read again.
    EXPECT_EQ(t.root->Children()->RawItems().size(), 0);
    EXPECT_EQ(t.root->Children()->Count(), 5);
    EXPECT_EQ(t.root->loads, 2);
    EXPECT_EQ(raised([&] { t.root->Children()->ByName("Nope"); }), "Object Nope does not exist");
}

TEST(ExploreObjectTest, AttributeMasksFollowTheDirtyState)
{
    Tree t;
    TNode* table = t.child("Table12");
    // esOld: new, delete, modify, rename, data, refresh; no save, cancel;
    // edit text follows modify.
    EXPECT_TRUE(table->Attributes().contains(eaNew));
    EXPECT_TRUE(table->Attributes().contains(eaModify));
    EXPECT_FALSE(table->Attributes().contains(eaEditText)); // not static
    EXPECT_FALSE(table->Attributes().contains(eaSave));
    EXPECT_TRUE(table->Attributes().contains(eaRefresh));
    // The static set only makes edit text possible; it is effective while modifying is allowed
    // too, and so disappears again after the delete below.
    table->ChangeStaticAttrs({eaEditText}, {});
    EXPECT_TRUE(table->Attributes().contains(eaEditText));

    table->Rename("Renamed");
    EXPECT_EQ(table->State(), esModified);
    EXPECT_TRUE(table->Attributes().contains(eaSave));
    EXPECT_TRUE(table->Attributes().contains(eaCancel));
    // Unsaved changes trade refresh and data for save and cancel.
    EXPECT_FALSE(table->Attributes().contains(eaRefresh));
    EXPECT_FALSE(table->Attributes().contains(eaData));

    table->Delete();
    EXPECT_EQ(table->State(), esDeleted);
    EXPECT_FALSE(table->Attributes().contains(eaModify));
    EXPECT_FALSE(table->Attributes().contains(eaEditText));
    EXPECT_FALSE(table->Attributes().contains(eaRename));
    EXPECT_TRUE(table->Attributes().contains(eaSave)); // deleted counts as ok
}

TEST(ExploreObjectTest, RenameCancelRestoresAndSaveKeeps)
{
    Tree t;
    TNode* table = t.child("Table12");
    table->Rename("Orders");
    EXPECT_EQ(table->Name(), "Orders");
    // The old name stays available while the rename is pending, which is what Cancel goes back to.
    EXPECT_EQ(table->OriginalName(), "Table12");
    EXPECT_EQ(t.root->State(), esChildModified);
    EXPECT_EQ(table->PathName(), "Root/Orders");
    table->Cancel();
    EXPECT_EQ(table->Name(), "Table12");
    EXPECT_EQ(table->State(), esOld);
    // Cancelling the only changed child also clears the mark on the parent.
    EXPECT_EQ(t.root->State(), esOld);

    table->Rename("Orders");
    table->Save();
    EXPECT_EQ(table->Name(), "Orders");
    EXPECT_TRUE(table->OldName().isEmpty());
    EXPECT_EQ(table->State(), esOld);
    // A name that another child has is refused after the rename.
    EXPECT_EQ(raised([&] { table->Rename("Table13"); }), "\"Table13\" is not a unique name");
    EXPECT_EQ(table->Valid(), vsInvalid);
}

TEST(ExploreObjectTest, DeleteNewReleasesAtOnceAndSaveRemovesDeleted)
{
    Tree t;
    TExploreObject* made = t.root->New("Fresh");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->State(), esNew);
    // New hands the object over still locked for modifying, and the caller has to end that with
    // EndModifying.
    EXPECT_EQ(made->LockState(), lsModifying);
    made->EndModifying();
    EXPECT_EQ(made->LockCount(), 0);
    EXPECT_EQ(t.root->Children()->Count(), 6);
    // A new object was never saved, so deleting it releases it at once. The pointer must not be
    // used afterwards, and the check below therefore searches by name.
    made->Delete(); // released
    EXPECT_EQ(t.root->Children()->Count(), 5);
    EXPECT_EQ(t.root->Children()->FindByName("Fresh"), nullptr);

    TNode* table = t.child("Table13");
    table->Delete();
    EXPECT_EQ(table->State(), esDeleted);
    EXPECT_EQ(table->Text(), QString());
    // An object that existed before stays in the list, marked as deleted, until the parent is
    // saved. The count is therefore still 5 here and 4 after the save.
    EXPECT_EQ(t.root->Children()->Count(), 5);
    EXPECT_EQ(t.root->State(), esChildModified);
    t.root->Save();
    EXPECT_EQ(t.root->Children()->Count(), 4);
    EXPECT_EQ(t.root->Children()->FindByName("Table13"), nullptr);
    EXPECT_EQ(t.root->State(), esOld);
}

TEST(ExploreObjectTest, SaveRulesAndAbortOpSkipsOneChild)
{
    Tree t;
    EXPECT_NO_THROW(t.root->Save()); // esOld: nothing
    TNode* a = t.child("Table12");
    TNode* b = t.child("Table13");
    a->Rename("A1");
    b->Rename("B1");
    a->abortSave = true;
    // A lock for use on the root makes Save refuse outright, before either child is touched.
    t.root->Lock(lsUsing);
    EXPECT_EQ(raised([&] { t.root->Save(); }), "Operation not supported");
    t.root->Unlock(lsNone);
    // The aborted child does not stop the loop or raise an error: its sibling is saved, and the
    // root stays marked because one change is left.
    t.root->Save();
    EXPECT_EQ(a->State(), esModified); // abandoned silently
    EXPECT_EQ(b->State(), esOld);
    EXPECT_EQ(t.root->State(), esChildModified);
    a->abortSave = false;
    t.root->Save();
    EXPECT_EQ(a->State(), esOld);
    EXPECT_EQ(t.root->State(), esOld);
}

TEST(ExploreObjectTest, SetStateRules)
{
    Tree t;
    TExploreObject* made = t.root->New("N1");
    made->EndModifying();
    // A new object cannot be turned into a merely modified one, so it remains known as new.
    made->SetState(esModified); // below esNew: nothing
    EXPECT_EQ(made->State(), esNew);
    TNode* table = t.child("Table12");
    table->Rename("T9");
    // The new child and the renamed one both count.
    EXPECT_EQ(t.root->Children()->Modified(), 2);
    t.root->SetState(esOld); // resets the children too
    EXPECT_EQ(table->State(), esOld);
    EXPECT_EQ(made->State(), esOld);
    EXPECT_EQ(t.root->Children()->Modified(), 0);
    EXPECT_EQ(t.root->State(), esOld);
}

TEST(ExploreObjectTest, ChangesReachTheOwnerAndOnChange)
{
    // Declared before the tree, so they outlive it and the callbacks can still write to them while
    // the tree is being destroyed.
    QList<TEChangeType> rootChanges, colChanges;
    Tree t;
    t.root->SetOnChange([&](TExploreObject* sender, TEChangeType change, TEInfo) {
        if (sender == t.root) rootChanges << change;
    });
    t.root->Children()->Load();
    // Drops what loading reported, so that only the effects of the rename are examined.
    rootChanges.clear();
    TNode* table = t.child("Table12");
    table->Rename("Zed");
    EXPECT_TRUE(rootChanges.contains(exDirtyState));
    EXPECT_TRUE(rootChanges.contains(exOrder)); // re-sorted by the new name
    // Table12 was second in load order; as Zed it moves behind the other four.
    EXPECT_EQ(t.root->Children()->Items(4), table);
    EXPECT_EQ(t.root->Children()->IndexOf(table), 4);
    // A referrer hears of the change too.
    TNode* col = t.child("Col");
    col->SetOnChange([&](TExploreObject*, TEChangeType change, TEInfo) { colChanges << change; });
    col->Reference(table);
    EXPECT_EQ(table->ReferencedBy()->RawItems().size(), 1);
    table->SetState(esOld);
    EXPECT_EQ(table->State(), esOld);
    EXPECT_EQ(col->State(), esOld); // back to old with its referee
    col->Dereference(table);
    EXPECT_TRUE(table->ReferencedBy()->RawItems().isEmpty());
    // A reference outlives neither side.
    col->Reference(table);
    // The table has no lock left, so this destroys it and also removes it from the references of
    // col. The pointer is dead from here on.
    table->Release();
    EXPECT_TRUE(col->References()->RawItems().isEmpty());
}

TEST(ExploreObjectTest, LockCountIsTheLifetime)
{
    Tree t;
    TNode* table = t.child("Table12");
    bool destroyed = false;
    // The flag is only ever set, so later changes of another type cannot clear it.
    table->SetOnChange([&](TExploreObject*, TEChangeType change, TEInfo) { destroyed |= change == exDestroy; });
    table->Lock(lsUsing);
    table->Lock(lsUsing);
    // The release is remembered, not carried out. The first Unlock leaves one lock in place, and
    // the second one lets the destruction happen.
    table->Release(); // under two locks: stays
    EXPECT_FALSE(destroyed);
    table->Unlock(lsNone);
    EXPECT_FALSE(destroyed);
    table->Unlock(lsNone); // the outermost lock ends: count was 0
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(t.root->Children()->FindByName("Table12"), nullptr);
}

TEST(ExploreObjectTest, FindPaths)
{
    Tree t;
    TNode* db = t.child("Databases");
    TNode* slash = t.child("a/b");
    struct Case {
        TExploreObject* from;
        const char* path;
        TExploreObject* expected;
    };
    // A leading slash starts at the root, a colon searches by class, and quotes protect a slash
    // within a name. Two dots go to the owner and three dots one level further, so from Table12
    // they would pass the root and give null.
    const Case cases[] = {
        {db, "/Table12", t.child("Table12")},
        {db, "..", t.root},
        {db, ".", db},
        {db, "../Col", t.child("Col")},
        {t.root, "\"a/b\"", slash},
        {t.root, ":Column", t.child("Col")},
        {t.root, ":Databases", db},
        {t.root, "Missing", nullptr},
        {t.root, "Table12/..", t.root},
        {t.root, "Table12/...", nullptr}, // the root has no owner
        {t.root, "..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.from->Find(c.path), c.expected);
    }
    // The path quotes a name that contains a slash, in the same form that Find reads.
    EXPECT_EQ(slash->PathName(), "Root/\"a/b\"");
    // A malformed path raises an error, whereas a well-formed one that leads nowhere returns null.
    EXPECT_EQ(raised([&] { t.root->Find("#x"); }), "Internal error: Bad find path: #x");
    EXPECT_EQ(raised([&] { t.root->Find("Table12/ x"); }), "Internal error: Bad find path: Table12/ x");
}

TEST(ExploreObjectTest, UniqueNames)
{
    Tree t;
    TNode* table = t.child("Table12");
    EXPECT_EQ(MakeUniqueName(table, "Table12"), "Table12"); // itself does not count
    TNode* db = t.child("Databases");
    // Table12 and Table13 are both taken, so counting on gives Table14.
    EXPECT_EQ(MakeUniqueName(db, "Table12"), "Table14");
    TNode* col = t.child("Col");
    col->Rename("Column2");
    auto* fresh = new TNode(t.root, "x", "Column");
    // A node made outside a load keeps its creation lock, which has to be ended by hand.
    fresh->Unlock(lsNone);
    // With no name given, the class name serves as the base. Column2 is taken by the renamed
    // child, but Column1 is free.
    EXPECT_EQ(MakeUniqueName(fresh, ""), "Column1");
    auto* plain = new TNode(t.root, "T", "Node");
    plain->Unlock(lsNone);
    // A trailing 0 is dropped first. T is taken by the node above, so the result is T1; Q is free
    // and is returned without a number.
    EXPECT_EQ(MakeUniqueName(db, "T0"), "T1");
    EXPECT_EQ(MakeUniqueName(db, "Q0"), "Q");
    EXPECT_EQ(raised([&] {
                  QString empty;
                  db->ValidateName(empty);
              }),
              "\"\" is not a valid name");
}

TEST(ExploreObjectTest, Searching)
{
    Tree t;
    TNode* col = t.child("Col");
    // The other nodes keep ecNone, so a search for this category can only find col.
    col->category = ecColumn;
    EXPECT_EQ(FindByCategory(ecColumn, false, false, t.root), col);
    EXPECT_EQ(FindByCategory(ecIndex, false, false, t.root), nullptr);
    EXPECT_EQ(FindByClassName({}, "Databases", "", false, false, t.root), t.child("Databases"));
    // Started from a child, the search goes up through the owners and reaches the root.
    EXPECT_EQ(FindByClassName({}, "", "Root", false, true, col), t.root);
    TNode* table = t.child("Table12");
    col->Reference(table);
    // Here the search starts at the table and follows the objects that refer to it, which is why
    // the reference is made first.
    EXPECT_EQ(FindByCategory(ecColumn, true, false, table), col);
    EXPECT_EQ(t.root->Children()->FindByClass({}, "Column"), col);
    EXPECT_EQ(t.root->Children()->FindByCategory({}, ecColumn), col);
    EXPECT_EQ(t.root->Children()->StateCount({esOld}), 5);
}

TEST(ExploreObjectTest, RefusedOperationsLeaveTheObject)
{
    Tree t;
    TNode* table = t.child("Table12");
    // Without static attributes each operation below is refused, and the final checks show that no
    // refusal came after a partial change.
    table->SetStaticAttrs({});
    EXPECT_EQ(raised([&] { table->Rename("X"); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->Delete(); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->BeginModifying(); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->Refresh(); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->EndModifying(); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->SetObjectText(0, "x"); }), "Operation not supported");
    EXPECT_EQ(raised([&] { table->Open(); }), "Operation not supported");
    EXPECT_EQ(table->Name(), "Table12");
    EXPECT_EQ(table->State(), esOld);
}

} // namespace
