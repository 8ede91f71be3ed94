/*
 * Checks the lists of values that stand behind an explorer property: value maps, bit sets, closed
 * and open lists, lists parsed from definition text, and lists read from a data set, along with
 * trimming and text conversion. The property under test comes from TNode, which builds it when its
 * properties load; the fixture keeps the nodes until TearDown. In the list calls, index 1 (or
 * true) means the display text and index 0 (or false) the definition text. Lists from definitions
 * are shared through a cache, while lists from a data set belong to the caller.
 */
#include "classicdbbrowser/ExplDxValues.h"

#include "classicdbbrowser/ExploreObject.h"
#include "classicdbbrowser/ExploreValues.h"
#include "classicdbbrowser/RudCtrl.h"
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

// A node with one string property "P" titled "Kind".
class TNode : public TExploreObject {
public:
    // The value and the attributes are only stored here, since the property itself is made later,
    // in DoLoadProperties.
    explicit TNode(QString value, TEPropertyAttributes attrs = {paEditable})
        : TExploreObject(nullptr), value_(std::move(value)), attrs_(attrs)
    {
        SetName(QStringLiteral("Node"));
        SetStaticAttrs({eaModify, eaSave, eaCancel});
    }
    void DoLoadProperties() override
    {
        auto* p = new TEProperty(Properties());
        p->SetName(QStringLiteral("P"));
        p->SetTitle(QStringLiteral("Kind"));
        p->SetDataType(ftString);
        p->ResetValue(SToVText(value_)); // (storing a value clears paGetValue)
        // Comes after ResetValue on purpose: a node made with paGetValue would otherwise lose it,
        // and the trimming test depends on that attribute staying set.
        p->SetStaticAttrs(attrs_);
    }
    // The cast is unchecked. It holds because DoLoadProperties puts nothing but a TEProperty named
    // "P" into the list.
    TEProperty* prop() { return static_cast<TEProperty*>(Properties()->ByName(QStringLiteral("P"))); }

private:
    // Empty text becomes a null variant, so node(QString()) and node("") both start with a null
    // property value.
    static Variant SToVText(const QString& t) { return t.isEmpty() ? Variant::null() : Variant(t); }
    QString value_;
    TEPropertyAttributes attrs_;
};

// Names the sections in which a list is looked up: [MYDB Properties] for the root itself and [BASE
// Properties] for its base. The list "Base" below stands in the second one alone.
struct Ids : RudCtrl::TMDRootIds {
    QString RootId(bool base) const override { return base ? QStringLiteral("BASE") : QStringLiteral("MYDB"); }
};

class ExplDxValues : public ::testing::Test {
protected:
    // As a member it exists before the first node is made and is destroyed after TearDown has
    // released the nodes.
    classictest::ClassicUnits units;
    void TearDown() override
    {
        for (TNode* n : nodes_) n->Release();
    }
    // The fixture keeps the node, so a test can write node(...)->prop() without holding the node
    // itself; the property pointer stays good until TearDown.
    TNode* node(const QString& value, TEPropertyAttributes attrs = {paEditable})
    {
        nodes_ << new TNode(value, attrs);
        return nodes_.last();
    }
    QList<TNode*> nodes_;
};

TEST_F(ExplDxValues, MapLinesGiveDefinitionAndDisplayTexts)
{
    // Quotes around the display text are part of the syntax, not of the text, so both spellings
    // must give the same answers.
    for (const QString& line : {QStringLiteral("1=NOT NULL:Required"), QStringLiteral("1=NOT NULL:\"Required\"")}) {
        TEValueMap map;
        map.SetStrings({QStringLiteral("0=NULL:Optional"), line});
        // A line reads value=definition:display. For "1=NOT NULL:Required" the value is 1, the
        // definition text NOT NULL and the display text Required. The integer 1 matches the key
        // "1".
        EXPECT_EQ(map.ValueToText(1, Variant(1)), QStringLiteral("Required")) << line.toStdString();
        EXPECT_EQ(map.ValueToText(0, Variant(1)), QStringLiteral("NOT NULL"));
        // With no default line, an unlisted value is shown as its own text.
        EXPECT_EQ(map.ValueToText(1, Variant(QStringLiteral("9"))), QStringLiteral("9"));
        // Texts are matched without regard to case, and the answer is the key as a string, not as
        // a number. An unlisted text, such as Other below, comes back unchanged.
        EXPECT_EQ(map.TextToValue(true, QStringLiteral("required")), Variant(QStringLiteral("1")));
        EXPECT_EQ(map.TextToValue(false, QStringLiteral("not null")), Variant(QStringLiteral("1")));
        EXPECT_EQ(map.TextToValue(true, QStringLiteral("Other")), Variant(QStringLiteral("Other")));
        // Positions count from 0 in line order, so the key "1" on the second line has index 1.
        EXPECT_EQ(map.ValueIndex(QStringLiteral("1")), 1);
        EXPECT_EQ(map.GetValue(0), Variant(QStringLiteral("0")));
    }
    // A default line (empty value) first answers for unlisted values.
    TEValueMap withDefault;
    withDefault.SetStrings({QStringLiteral("=?:Unknown"), QStringLiteral("A=Alpha")});
    EXPECT_EQ(withDefault.ValueToText(1, Variant(QStringLiteral("Z"))), QStringLiteral("Unknown"));
    EXPECT_EQ(withDefault.ValueToText(0, Variant(QStringLiteral("Z"))), QStringLiteral("?"));
    // A listed value wins over the default line even though that line stands first, and "a" finds
    // the key "A".
    EXPECT_EQ(withDefault.ValueToText(1, Variant(QStringLiteral("a"))), QStringLiteral("Alpha"));
    // The empty key of the default line reads back as null, not as an empty string.
    EXPECT_TRUE(withDefault.GetValue(0).isNull());

    // The choices: display texts sorted, once each, without empty texts and
    // templates.
    TEValueMap choices;
    // Five lines leave two choices: 1 and 2 share Alpha, 4 is a template in backquotes, and 5 has
    // nothing after its colon. Gamma comes first in the list but second in the sorted result.
    choices.SetStrings({QStringLiteral("3=c:Gamma"), QStringLiteral("1=a:Alpha"), QStringLiteral("4=x:`N`"),
                        QStringLiteral("5=e:"), QStringLiteral("2=b:Alpha")});
    QStringList offered;
    choices.GetDisplayTexts(nullptr, [&](const QString& t) { offered << t; });
    EXPECT_EQ(offered, (QStringList{"Alpha", "Gamma"}));
}

TEST_F(ExplDxValues, ValueSetsShowTheirBitsWithinTheMask)
{
    TEValueSet set;
    set.SetStrings({QStringLiteral("1=A:Alpha"), QStringLiteral("2=B:Beta")});
    // The value is first cut down to the mask, then split into the named bits, and what is left is
    // shown as one number in parentheses. With mask 7, 12 becomes 4 and shows as (4); with mask 15
    // it stays 12 and shows as (12), not as (4) and (8).
    struct Case {
        int mask;
        Variant value;
        const char* display;
        const char* definition;
    } cases[] = {
        {7, Variant(7), "[Alpha, Beta, (4)]", "A B (4)"},
        {3, Variant(7), "[Alpha, Beta]", "A B"},
        {7, Variant(2), "[Beta]", "B"},
        {7, Variant(12), "[(4)]", "(4)"},
        {15, Variant(12), "[(12)]", "(12)"},
        {7, Variant::null(), "[]", ""},
    };
    for (const Case& c : cases) {
        // One set is used for all cases, so the mask of the last one, 7, still applies to the
        // parsing checks after the loop.
        set.SetMask(c.mask);
        EXPECT_EQ(set.ValueToText(1, c.value), QString::fromUtf8(c.display)) << c.mask << " " << c.display;
        EXPECT_EQ(set.ValueToText(0, c.value), QString::fromUtf8(c.definition)) << c.mask << " " << c.display;
    }
    // Brackets and blanks around the pieces do not matter.
    for (const char* text : {"[Alpha, Beta]", "Alpha,Beta", "  [ alpha ,  BETA ]  "})
        EXPECT_EQ(set.TextToValue(true, QString::fromUtf8(text)), Variant(3)) << text;
    // Parsing replaces the whole value: a piece that is not named leaves its bit clear.
    EXPECT_EQ(set.TextToValue(true, QStringLiteral("[Beta]")), Variant(2));
    // No pieces at all gives null rather than 0, matching the null value that is shown as "[]".
    EXPECT_TRUE(set.TextToValue(true, QStringLiteral("[]")).isNull());
    // Only display texts are parsed back; the definition form gives null even when its names are
    // listed.
    EXPECT_TRUE(set.TextToValue(false, QStringLiteral("A B")).isNull());
    // The message quotes the whole text as entered and then the piece that was not found.
    EXPECT_EQ(raised([&] { set.TextToValue(true, QStringLiteral("[Alpha, Gamma]")); }),
              QStringLiteral("[Alpha, Gamma] cannot contain Gamma"));
}

TEST_F(ExplDxValues, ClosedListsRejectUnlistedValues)
{
    struct Case {
        bool open;
        const char* value;
        const char* error;
    } cases[] = {
        {false, "B", ""}, {false, "b", ""}, {false, "", ""}, {false, "Z", "Kind cannot have a value of Z"},
        {true, "Z", ""},
    };
    for (const Case& c : cases) {
        TESimpleValues list;
        list.SetStrings({QStringLiteral("A"), QStringLiteral("B")});
        list.SetOpenDomain(c.open);
        // CheckValid returns null for an accepted value, otherwise an error object that the caller
        // must delete. The message names the property by its title, Kind, not by its name, P.
        std::unique_ptr<ERuDError> error(list.CheckValid(node(QString::fromUtf8(c.value))->prop()));
        // The cases show that listed values match without regard to case, that an empty value
        // passes a closed list, and that an open list accepts Z.
        EXPECT_EQ(error ? error->Message() : QString(), QString::fromUtf8(c.error)) << c.value;
    }
    TEValueSet set;
    set.SetStrings({QStringLiteral("1=A:Alpha")});
    // A bit set does not refuse a value that none of its lines names.
    EXPECT_EQ(set.CheckValid(node(QStringLiteral("99"))->prop()), nullptr);

    // Setting a display text through a map stores the mapped value.
    TEValueMap map;
    map.SetStrings({QStringLiteral("1=NOT NULL:Required")});
    // Starts out null, so the "1" read below can only have come from SetText.
    TEProperty* p = node(QString())->prop();
    map.SetText(p, 1, QStringLiteral("Required"));
    EXPECT_EQ(VToS(p->Value()), QStringLiteral("1"));
    EXPECT_EQ(map.GetText(p, 1), QStringLiteral("Required"));
    EXPECT_EQ(map.GetText(p, 0), QStringLiteral("NOT NULL"));
}

TEST_F(ExplDxValues, ListsFromTheDefinitionsAreCachedPerRootClass)
{
    // The first item after "Values=" says whether the list is closed or open, in any case; when it
    // is empty, as in Plain, the list is closed. Numbered entries such as Values1 and Values2 are
    // joined into one list under the head of the first. Quotes keep an item together and are
    // dropped. The bad head of Bad passes the loading and raises only when the list is asked for.
    RudCtrl::MDManager()->LoadFromText(QStringLiteral("[MYDB Properties]\n"
                                                      "Null:Values=Closed,0=NULL:Optional,1=\"NOT NULL:Required\"\n"
                                                      "Open:Values=Open,a,\"b\"\n"
                                                      "Plain:Values=,x,y\n"
                                                      "Bad:Values=Shut,x\n"
                                                      "Long:Values1=closed,a\n"
                                                      "Long:Values2=b,c\n"
                                                      "HeadOnly:Values=Open\n"
                                                      "[BASE Properties]\n"
                                                      "Base:Values=Closed,q\n"));
    Ids ids;
    struct Case {
        const char* list;
        QStringList strings;
        bool open;
    } cases[] = {
        {"Null", {"0=NULL:Optional", "1=NOT NULL:Required"}, false},
        {"Open", {"a", "b"}, true},
        {"Plain", {"x", "y"}, false},
        {"Long", {"a", "b", "c"}, false},
        {"HeadOnly", {}, true},
        {"Base", {"q"}, false},
    };
    for (const Case& c : cases) {
        // The editor stays with the cache and must not be deleted here, unlike the data set lists
        // of the next test.
        TESimpleValues* v =
            GetStaticValues(&ids, QStringLiteral("MYDB"), QString::fromUtf8(c.list), ValuesClass<TEValueMap>);
        ASSERT_NE(v, nullptr) << c.list;
        EXPECT_EQ(v->Strings(), c.strings) << c.list;
        EXPECT_EQ(v->IsOpenDomain(), c.open) << c.list;
        // Cached: the same editor again, for any case of the key.
        EXPECT_EQ(GetStaticValues(&ids, QStringLiteral("mydb"), QString::fromUtf8(c.list), ValuesClass<TEValueMap>), v);
    }
    // Another root class gets an editor of its own.
    TESimpleValues* own =
        GetStaticValues(&ids, QStringLiteral("OTHER"), QStringLiteral("Null"), ValuesClass<TEValueSet>);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, GetStaticValues(&ids, QStringLiteral("MYDB"), QStringLiteral("Null"), ValuesClass<TEValueMap>));
    EXPECT_NE(dynamic_cast<TEValueSet*>(own), nullptr);

    EXPECT_EQ(
        raised([&] { GetStaticValues(&ids, QStringLiteral("MYDB"), QStringLiteral("Bad"), ValuesClass<TEValueMap>); }),
        QStringLiteral("Mapping error: Shut not found in AnsiString list"));
    // A missing list is a plain null here, while GetEditor below turns the same lookup into an
    // error.
    EXPECT_EQ(GetStaticValues(&ids, QStringLiteral("MYDB"), QStringLiteral("Missing"), ValuesClass<TEValueMap>),
              nullptr);
    EXPECT_EQ(
        raised([&] { GetEditor(&ids, QStringLiteral("MYDB"), QStringLiteral("Missing"), ValuesClass<TEValueMap>); }),
        QStringLiteral("No editor defined for Missing"));
    // Bad raised and left no entry, and the repeated lookups, "mydb" included, found the entries
    // already made. The null answer for Missing is cached like an editor.
    const int cached = RudCtrl::CachedValues()->Count();
    EXPECT_EQ(cached, 8); // six lists, the other class's, the missing one
}

TEST_F(ExplDxValues, ListsFromADataSetFromTheCurrentRecord)
{
    QTemporaryDir dir;
    // Must be set before ResetSession, so that the session starting afresh finds this path in the
    // environment.
    qputenv("KPX_VQE_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("vqe.cfg"))));
    ResetSession();
    const QString file = dir.filePath(QStringLiteral("v.sqlite"));
    kxtest::RunSqliteShell(file, "CREATE TABLE kinds (code VARCHAR(4), name VARCHAR(20));\n"
                                 "INSERT INTO kinds VALUES ('t', 'Table'), ('v', 'View'), ('p', 'Procedure');\n");
    Session().SetConfigMode(cfmSession);
    Session().AddAlias(QStringLiteral("V"), QStringLiteral("SQLITE"), {QStringLiteral("DATABASE NAME=") + file});
    {
        // The inner block destroys the query and the lists before the session they were read
        // through is reset.
        TQuery q;
        q.SetDatabaseName(QStringLiteral("V"));
        // Ordering by rowid keeps the order of insertion, on which the expected lists rely.
        q.SetSQL(QStringLiteral("SELECT code, name FROM kinds ORDER BY rowid"));
        q.Open();
        // The case conversion applies to both fields, so the row 't', 'Table' becomes "T=TABLE".
        // The caller owns the list.
        std::unique_ptr<TESimpleValues> all(
            GetDatasetValues(&q, QStringLiteral("code"), QStringLiteral("name"), ccUpperCase, ValuesClass<TEValueMap>));
        EXPECT_EQ(all->Strings(), (QStringList{"T=TABLE", "V=VIEW", "P=PROCEDURE"}));
        // Reading runs from the current record to the end and leaves the query there, which is why
        // First() comes before each further read.
        EXPECT_TRUE(q.Eof());
        q.First();
        q.Next();
        // First and Next put the query on the View row, so Table is left out. Without a second
        // field the lines are bare values with no "=".
        std::unique_ptr<TESimpleValues> rest(
            GetDatasetValues(&q, QStringLiteral("name"), QString(), ccLowerCase, ValuesClass<TESimpleValues>));
        EXPECT_EQ(rest->Strings(), (QStringList{"view", "procedure"}));
        q.First();
        std::unique_ptr<TESimpleValues> asIs(
            GetDatasetValues(&q, QStringLiteral("name"), QString(), ccIgnore, ValuesClass<TESimpleValues>));
        EXPECT_EQ(asIs->Strings(), (QStringList{"Table", "View", "Procedure"}));
        q.First();
        EXPECT_ANY_THROW(
            GetDatasetValues(&q, QStringLiteral("missing"), QString(), ccAsIs, ValuesClass<TESimpleValues>));
        q.Close();
    }
    // Runs while the temporary folder still exists; the folder goes when the function returns.
    ResetSession();
}

TEST_F(ExplDxValues, TrimmingAndTheEnginesTextConversion)
{
    TEProperty* p = node(QStringLiteral("  padded  "))->prop();
    PTrim(p);
    EXPECT_EQ(p->GetText(0), QStringLiteral("padded"));
    // With paGetValue set, PTrim must leave the text alone, blanks included.
    TEProperty* fetched = node(QStringLiteral("  kept  "), {paEditable, paGetValue})->prop();
    PTrim(fetched);
    EXPECT_EQ(fetched->GetText(0), QStringLiteral("  kept  "));

    // In Windows-1252 the byte E9 is é and 80 is the euro sign, which Latin-1 does not have. The
    // blank after \xE9 also ends the hex escape, which would otherwise take in any hex digits that
    // follow.
    EXPECT_EQ(ToAnsi(QStringLiteral("VQ_WIN1252"), QByteArray("Caf\xE9 \x80")), QStringLiteral("Caf\u00e9 \u20ac"));
    EXPECT_EQ(ToNative(QStringLiteral("VQ_WIN1252"), QStringLiteral("Caf\u00e9 \u20ac")), QByteArray("Caf\xE9 \x80"));
    // The same letter takes two bytes in UTF-8, C3 A9, but one in Latin-1.
    EXPECT_EQ(ToNative(QStringLiteral("VQ_UTF8"), QStringLiteral("\u00e9")), QByteArray("\xC3\xA9"));
    EXPECT_EQ(ToAnsi(QStringLiteral("VQ_LATIN1"), QByteArray("\xE9")), QStringLiteral("\u00e9"));
    EXPECT_EQ(ToNative(QStringLiteral("VQ_UTF8"), QString()), QByteArray());
}

} // namespace
