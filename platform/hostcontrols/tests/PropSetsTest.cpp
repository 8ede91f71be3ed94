// Property sets and history lists against the settings store: the stored
// types, defaults for unusable values, ranges and the change hook.
#include "hostcontrols/PropSets.h"

#include "hostcore/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using kx::SettingsStore;
using kx::SettingsValue;

namespace {

// Written without a leading backslash, while the sets and managers below are given the same path
// with one. The tests look values up here, so both spellings have to lead to the same key.
const QString kKey = QStringLiteral("Software\\Test\\Props");

class PropSetsTest : public ::testing::Test {
protected:
    // Values saved before reset() can still be read after it, as the tests that save and read back
    // rely on. It does not empty a key; a test that needs that calls deleteKey.
    void SetUp() override { SettingsStore::instance().reset(); }
    void TearDown() override { SettingsStore::instance().reset(); }
    // Empty when the key holds no such value, which differs from a stored 0 or an empty text.
    static std::optional<SettingsValue> stored(const QString& name, const QString& key = kKey)
    {
        return SettingsStore::instance().value(key, name);
    }
    static void put(const QString& name, const SettingsValue& v) { SettingsStore::instance().setValue(kKey, name, v); }
};

// The second text of a field is the name its value is stored under: the flag is called "Flag" but
// stored as "A Flag". The field left has neither a default nor a range, so it starts unassigned.
// The set is declared first because the fields take its address.
struct Fields {
    TRegistryPropSet set{QStringLiteral("S"), 3, QLatin1Char('\\') + kKey};
    TBooleanPropField flag{&set, QStringLiteral("Flag"), QStringLiteral("A Flag"), true};
    TStringPropField text{&set, QStringLiteral("Text"), QStringLiteral("Text"), QStringLiteral("dflt")};
    TIntegerPropField size{&set, QStringLiteral("Size"), QStringLiteral("Size"), 8, 2, 128};
    TIntegerPropField left{&set, QStringLiteral("Left"), QStringLiteral("Left")};
    TEnumPropField kind{&set,
                        QStringLiteral("Kind"),
                        QStringLiteral("Kind"),
                        {{QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}, {QStringLiteral("D"), 4}},
                        1};
};

} // namespace

TEST_F(PropSetsTest, SaveWritesTheDocumentedTypesAndReadsThemBack)
{
    {
        Fields f;
        // Each value set here differs from its default (true, "dflt", 8 and 1), so the fresh
        // Fields below can only show them by loading.
        f.flag.SetValue(false);
        f.text.SetValue(QStringLiteral("x.tmx"));
        ASSERT_TRUE(f.size.SetValue(16));
        ASSERT_TRUE(f.kind.SetValue(4));
        f.set.Save();
    }
    // A boolean is stored as an integer, 0 for false.
    EXPECT_EQ(stored(QStringLiteral("A Flag")), SettingsValue::integerValue(0));
    EXPECT_EQ(stored(QStringLiteral("Text")), SettingsValue::string(QStringLiteral("x.tmx")));
    EXPECT_EQ(stored(QStringLiteral("Size")), SettingsValue::integerValue(16));
    EXPECT_EQ(stored(QStringLiteral("Kind")), SettingsValue::integerValue(4));
    // An integer without a default that never held a value is not written.
    EXPECT_FALSE(stored(QStringLiteral("Left")));

    SettingsStore::instance().reset(); // read back from the file
    Fields g;
    g.set.Load();
    EXPECT_FALSE(g.flag.Value());
    EXPECT_EQ(g.text.Value(), QStringLiteral("x.tmx"));
    EXPECT_EQ(g.size.Value(), 16);
    EXPECT_EQ(g.kind.Value(), 4);
    EXPECT_FALSE(g.left.Assigned());
}

TEST_F(PropSetsTest, UnusableStoredValuesGiveTheDefaults)
{
    struct Case {
        const char* name;
        SettingsValue value;
        bool flag;
        int size;
        int kind;
    };
    // Each value is stored under all four names, and the columns give what each field makes of it.
    // The text " 0 " is read as a number: false for the flag, below 2 and so the default 8 for the
    // size, ordinal 0 for the kind. The integer 1 is too small for the size but is an ordinal of
    // the kind; 2 is just inside the size's range but no ordinal; 3 lies between the ordinals 1
    // and 4.
    const Case cases[] = {
        {"wrong types", SettingsValue::binaryValue("\x01"), true, 8, 1},
        {"text numbers", SettingsValue::string(QStringLiteral(" 0 ")), false, 8, 0},
        {"out of range", SettingsValue::integerValue(200), true, 8, 1},
        {"below range", SettingsValue::integerValue(1), true, 8, 1},
        {"not a number", SettingsValue::string(QStringLiteral("yes")), true, 8, 1},
        {"in range", SettingsValue::integerValue(2), true, 2, 1},
        {"not an ordinal", SettingsValue::integerValue(3), true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty key, with nothing left over from the case before.
        SettingsStore::instance().deleteKey(kKey);
        for (const char* n : {"A Flag", "Size", "Kind", "Text"}) put(QString::fromLatin1(n), c.value);
        Fields f;
        // Moves the flag off its default, so a true after Load has been put there by Load.
        f.flag.SetValue(!f.flag.Value()); // loading overwrites whatever was there
        f.set.Load();
        EXPECT_EQ(f.flag.Value(), c.flag);
        EXPECT_EQ(f.size.Value(), c.size);
        EXPECT_EQ(f.kind.Value(), c.kind);
        // The text field takes stored strings only; an integer is not turned into text but gives
        // the default.
        const bool textStored = c.value.type == rdString;
        EXPECT_EQ(f.text.Value(), textStored ? c.value.text : QStringLiteral("dflt"));
    }
}

TEST_F(PropSetsTest, SettersRefuseValuesOutsideTheFieldAndReportRealChanges)
{
    Fields f;
    QStringList changes;
    for (TPropField* field : f.set.Fields()) field->OnChange = [&](TPropField* p) { changes << p->Name(); };
    // One above the upper limit of 128, and below it 2, which lies between the ordinals 1 and 4.
    // Both are refused without a report.
    EXPECT_FALSE(f.size.SetValue(129));
    EXPECT_FALSE(f.kind.SetValue(2));
    f.flag.SetValue(true); // unchanged
    EXPECT_TRUE(changes.isEmpty());
    // The limit itself belongs to the range.
    EXPECT_TRUE(f.size.SetValue(128));
    f.text.SetValue(QStringLiteral("y"));
    EXPECT_TRUE(f.left.SetValue(0)); // first value of a field without default counts
    EXPECT_EQ(changes, (QStringList{QStringLiteral("Size"), QStringLiteral("Text"), QStringLiteral("Left")}));
    // Loading is no change.
    f.set.Load();
    EXPECT_EQ(changes.size(), 3);
}

// A list's name outlives the text it was given (a literal of a package
// that is unloaded later): the manager keeps a copy of its own.
TEST_F(PropSetsTest, AHistoryListKeepsItsNameWhenTheGivenTextGoes)
{
    THistoryManager h(QStringLiteral("H"), QLatin1Char('\\') + kKey + QStringLiteral("\\History Lists"), 3);
    QChar text[] = {u'h', u'l', u'G', u'o', u'n', u'e'};
    // fromRawData makes a string that points into the array without copying it, so a manager that
    // merely kept this string would see every later change of the array.
    h.AddList(QString::fromRawData(text, std::size(text)));
    h.Add(QStringLiteral("hlGone"), QStringLiteral("x"));
    std::fill(std::begin(text), std::end(text), QChar(u'?'));
    EXPECT_EQ(h.ListNames(), QStringList{QStringLiteral("hlGone")});
    EXPECT_EQ(h.Items(QStringLiteral("hlGone")), QStringList{QStringLiteral("x")});
}

TEST_F(PropSetsTest, HistoryListsKeepNewestFirstWithoutDuplicatesUpToTheirLimit)
{
    THistoryManager h(QStringLiteral("H"), QLatin1Char('\\') + kKey + QStringLiteral("\\History Lists"), 3);
    h.AddList(QStringLiteral("hlFiles"));
    // The list runs a; b, a; c, b, a; a, c, b. The empty text is not added, and "d" then pushes
    // "b" out at the limit of 3.
    for (const char* s : {"a", "b", "c", "a", "", "d"}) h.Add(QStringLiteral("hlFiles"), QString::fromLatin1(s));
    EXPECT_EQ(h.Items(QStringLiteral("hlFiles")), (QStringList{"d", "a", "c"}));
    h.SaveLists();
    const QString key = kKey + QStringLiteral("\\History Lists\\hlFiles");
    // The number in the name is the position in the list, so Item0 is the newest entry.
    EXPECT_EQ(SettingsStore::instance().valueNames(key), (QStringList{"Item0", "Item1", "Item2"}));
    EXPECT_EQ(stored(QStringLiteral("Item0"), key), SettingsValue::string(QStringLiteral("d")));

    // One entry replaces three. If Item1 and Item2 stayed in the store, the manager below would
    // load them behind "z".
    h.SetItems(QStringLiteral("hlFiles"), {QStringLiteral("z")});
    h.SaveLists(); // a shorter list leaves no stale entries behind
    SettingsStore::instance().reset();
    // A second manager has nothing in memory, so its entries can only come from the store.
    THistoryManager back(QStringLiteral("H"), QLatin1Char('\\') + kKey + QStringLiteral("\\History Lists"), 3);
    back.AddList(QStringLiteral("hlFiles"));
    back.LoadLists();
    EXPECT_EQ(back.Items(QStringLiteral("hlFiles")), QStringList{QStringLiteral("z")});
}
