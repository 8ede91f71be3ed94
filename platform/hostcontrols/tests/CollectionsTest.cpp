// The host's string-keyed object table: the case flag, ownership and the
// table operations.
#include "hostcontrols/Collections.h"

#include <gtest/gtest.h>

namespace {

// Raises a counter outside the table on construction and lowers it on destruction, so a test can
// tell how many objects exist at any moment. Copies would be lowered without having been raised,
// so only pointers are handed around.
struct Counted {
    explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
    ~Counted() { --*alive_; }
    int* alive_;
};

TEST(WideStringObjHashTable, TheLeadingFlagDecidesWhetherCaseCounts)
{
    int a = 1;
    int b = 2;
    struct Case {
        bool caseSensitive;
        const char* put;
        const char* asked;
        bool found;
    };
    // Folding reaches beyond ASCII (the a with diaeresis matches its capital), and the last row
    // shows that keys are compared untrimmed: a trailing blank makes another key.
    const Case cases[] = {
        {false, "forb", "FORB", true},       {false, "Kestrix.EditOptions.Pascal", "kestrix.editoptions.pascal", true},
        {false, "\u00e4x", "\u00c4X", true}, {true, "forb", "FORB", false},
        {true, "forb", "forb", true},        {false, "forb", "forb ", false},
    };
    for (const Case& c : cases) {
        TWideStringObjHashTable<int> t(c.caseSensitive);
        // The object is a local variable, so this table must not own it.
        t.Put(QString::fromUtf8(c.put), &a);
        EXPECT_EQ(t.Get(QString::fromUtf8(c.asked)) == &a, c.found) << c.put << " / " << c.asked;
        EXPECT_EQ(t.ContainsKey(QString::fromUtf8(c.asked)), c.found);
    }
    // Keys that differ only in case are one key without the flag, two with it.
    TWideStringObjHashTable<int> folded(false);
    folded.Put(QStringLiteral("Ab"), &a);
    folded.Put(QStringLiteral("aB"), &b);
    // The second Put replaced the spelling of the key as well as the object, so Keys gives "aB"
    // and not "Ab".
    EXPECT_EQ(folded.Count(), 1);
    EXPECT_EQ(folded.Get(QStringLiteral("AB")), &b);
    EXPECT_EQ(folded.Keys(), QList<QString>{QStringLiteral("aB")});
    TWideStringObjHashTable<int> exact(true);
    exact.Put(QStringLiteral("Ab"), &a);
    exact.Put(QStringLiteral("aB"), &b);
    EXPECT_EQ(exact.Count(), 2);
    EXPECT_EQ(exact.Get(QStringLiteral("Ab")), &a);
    EXPECT_EQ(exact.Get(QStringLiteral("missing")), nullptr);
}

TEST(WideStringObjHashTable, OwnedObjectsAreFreedWhenReplacedRemovedOrTheTableGoes)
{
    int alive = 0;
    {
        // The second argument switches ownership on, as the next line checks.
        TWideStringObjHashTable<Counted> t(false, 1, 0, 2.0);
        EXPECT_TRUE(t.OwnsObjects());
        t.Put(QStringLiteral("a"), new Counted(&alive));
        t.Put(QStringLiteral("A"), new Counted(&alive)); // replaces the first
        t.Put(QStringLiteral("b"), new Counted(&alive));
        // Three were made, but "A" folds to "a" and its Put freed the first object.
        EXPECT_EQ(alive, 2);
        EXPECT_TRUE(t.Remove(QStringLiteral("B")));
        // The key is already gone, so nothing is freed a second time and one object is left.
        EXPECT_FALSE(t.Remove(QStringLiteral("B")));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    // One local object goes in under two keys below; a table that owned it would delete it, and
    // more than once.
    Counted kept(&alive);
    {
        TWideStringObjHashTable<Counted> t(true, 0);
        t.Put(QStringLiteral("a"), &kept);
        t.Put(QStringLiteral("b"), &kept);
        EXPECT_EQ(t.Values().size(), 2);
        t.Remove(QStringLiteral("a"));
        t.Clear();
        EXPECT_EQ(t.Count(), 0);
    }
    EXPECT_EQ(alive, 1) << "a table without ownership frees nothing";
}

} // namespace
