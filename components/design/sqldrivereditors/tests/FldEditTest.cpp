// The sort-fields editor: reading the incoming names, the reconcile with
// the table's fields (a failing provider keeps the stored names), the
// moves, and quoting on OK; through the dialog service as a person uses it.
#include "sqldrivereditors/FldEdit.h"

#include "loom/Dialogs.h"
#include "rtl/StringList.h"
#include "vevizeriv/SqlExpr.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace FldEdit;

// Copies the texts out in row order. The result holds its own strings, so a test can still compare
// it after the dialog and its lists are gone.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

// The lambda keeps its own copy of the names, so a braced temporary from the caller may end before
// the provider is called. The table name is ignored.
TGetFieldNamesProc fields(const QStringList& names)
{
    return [names](const QString&, TStringList& list) { list.Assign(names); };
}

// DialogScript is static state shared by the tests. Clearing it on both sides keeps an answer left
// queued by a failed test from being taken by the next test's dialog.
class FldEditTest : public ::testing::Test {
protected:
    void SetUp() override { kx::DialogScript::clear(); }
    void TearDown() override { kx::DialogScript::clear(); }
};

TEST_F(FldEditTest, QuotedNamesAreReadWithoutQuotesAndOnlyNamesThatNeedItAreQuotedOnOk)
{
    struct Case {
        QString incoming;
        QString quote;
        QStringList table;
        QStringList shown;
        QString result;
    };
    // Row 1 offers both ID and id, and the incoming ID must match the right one; the blank forces
    // quotes on OK. In row 2 lower case alone is enough for quotes, in row 3 the Ë is, while B_1
    // stays plain. The last two rows have no quote character: GONE is dropped because the table
    // lacks it, b matches B but keeps its own spelling, a blank separates names as a comma does,
    // and the result is joined by a bare comma instead of a comma and a blank.
    const Case cases[] = {
        {QStringLiteral("\"Last Name\",ID"),
         QStringLiteral("\""),
         {"ID", "Last Name", "id"},
         {"Last Name", "ID"},
         QStringLiteral("\"Last Name\", ID")},
        {QStringLiteral("id"), QStringLiteral("\""), {"id"}, {"id"}, QStringLiteral("\"id\"")},
        {QStringLiteral("`ZOË`, B_1"),
         QStringLiteral("`"),
         {"ZOË", "B_1"},
         {"ZOË", "B_1"},
         QStringLiteral("`ZOË`, B_1")},
        {QStringLiteral("A,GONE,b"), QString(), {"A", "B"}, {"A", "b"}, QStringLiteral("A,b")},
        {QStringLiteral("A B"), QString(), {"A", "B", "C"}, {"A", "B"}, QStringLiteral("A,B")},
    };
    for (const Case& c : cases) {
        kx::DialogScript::clear();
        QStringList shown;
        kx::DialogAnswer a;
        a.result = mrOk;
        // The list has to be read here, while the form exists; this hook runs before the buttons
        // in press are pressed.
        a.onForm = [&](QWidget* w) { shown = items(static_cast<TFieldEditForm*>(w)->DstList); };
        a.press = {QStringLiteral("OKBtn")};
        kx::DialogScript::push(a);
        QString names = c.incoming;
        EXPECT_TRUE(EditFields(names, QStringLiteral("ORDERS"), fields(c.table), c.quote)) << c.incoming.toStdString();
        EXPECT_EQ(shown, c.shown) << c.incoming.toStdString();
        EXPECT_EQ(names, c.result) << c.incoming.toStdString();
        const auto asked = kx::DialogScript::asked();
        // An ASSERT, because the next two checks index asked[0].
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].caption, QStringLiteral("SortFields Editor"));
        EXPECT_EQ(asked[0].helpContext, 6504);
    }
}

TEST_F(FldEditTest, AFailingProviderKeepsTheStoredNamesAndCancelChangesNothing)
{
    // Throws before adding a name. EditFields has to catch this and skip the reconcile; matched
    // against an empty table, both stored names would be dropped as GONE was above.
    const TGetFieldNamesForSchemaProc failing = [](const QString&, const QString&, TStringList&) {
        throw Exception(QStringLiteral("no such table"));
    };
    kx::DialogAnswer ok;
    ok.press = {QStringLiteral("OKBtn")};
    QStringList shown, source;
    ok.onForm = [&](QWidget* w) {
        shown = items(static_cast<TFieldEditForm*>(w)->DstList);
        source = items(static_cast<TFieldEditForm*>(w)->SrcList);
    };
    kx::DialogScript::push(ok);
    QString names = QStringLiteral("\"Last Name\", ID");
    EXPECT_TRUE(EditFields(names, QStringLiteral("ORDERS"), failing, QStringLiteral("APP"), QStringLiteral("\"")));
    EXPECT_EQ(shown, (QStringList{"Last Name", "ID"}));
    EXPECT_TRUE(source.isEmpty());
    // The quotes come off for display and go back on OK, so the text makes a full round trip even
    // with no known fields.
    EXPECT_EQ(names, QStringLiteral("\"Last Name\", ID"));

    kx::DialogScript::push(mrCancel);
    QString kept = QStringLiteral("A");
    EXPECT_FALSE(EditFields(kept, QStringLiteral("T"), fields({"A", "B"}), QString()));
    EXPECT_EQ(kept, QStringLiteral("A"));
}

TEST_F(FldEditTest, TheSchemaProviderGetsTheTableAndSchemaAndTheListOverloadWritesItsText)
{
    // Captured by reference, which is fine because the provider runs inside the EditFields call
    // below.
    QString gotTable, gotSchema;
    const TGetFieldNamesForSchemaProc provider = [&](const QString& t, const QString& s, TStringList& l) {
        gotTable = t;
        gotSchema = s;
        l.Assign(QStringList{"X", "Y"});
    };
    kx::DialogAnswer all;
    // The buttons are pressed in this order. The names start empty, so X and Y can reach the
    // result only through the ">>" press.
    all.press = {QStringLiteral(">>"), QStringLiteral("OKBtn")};
    kx::DialogScript::push(all);
    QString names;
    EXPECT_TRUE(EditFields(names, QStringLiteral("T 1"), provider, QStringLiteral("sales"), QString()));
    EXPECT_EQ(gotTable, QStringLiteral("T 1"));
    EXPECT_EQ(gotSchema, QStringLiteral("sales"));
    EXPECT_EQ(names, QStringLiteral("X,Y"));

    // One queued answer serves one dialog, so the second call needs its own push.
    kx::DialogScript::push(all);
    TStringList list;
    // The stored Y keeps its place and ">>" appends X behind it. The names come back joined on a
    // single line, "Y,X", not one per line.
    list.SetText(QStringLiteral("Y\n"));
    EXPECT_TRUE(EditFields(list, QStringLiteral("T"), fields({"X", "Y"}), QString()));
    EXPECT_EQ(list.Text(), QStringLiteral("Y,X\n"));
}

TEST_F(FldEditTest, MovesFollowTheButtonsRules)
{
    TFieldEditForm form;
    // The provider must be set before LoadLists, which asks it for the fields. With no stored
    // names the four fields land in the source list.
    form.GetFieldNames = fields({"A", "B", "C", "D"});
    form.LoadLists(QString());
    EXPECT_FALSE(form.ExcludeBtn->isEnabled());
    EXPECT_FALSE(form.ExAllBtn->isEnabled());
    EXPECT_TRUE(form.IncludeBtn->isEnabled());
    form.Include(); // nothing selected: nothing moves
    EXPECT_TRUE(items(form.DstList).isEmpty());
    for (int i = 0; i < 3; ++i) form.SrcList->item(i)->setSelected(true);
    form.Include();
    // A, B and C arrive in reverse order when moved as a selection; IncludeAll at the end of this
    // test keeps the list order instead.
    EXPECT_EQ(items(form.DstList), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(items(form.SrcList), QStringList{"D"});
    EXPECT_TRUE(form.SrcList->item(0)->isSelected()) << "selection at the first moved index, clamped";
    EXPECT_TRUE(form.ExcludeBtn->isEnabled());

    form.DstList->clearSelection();
    // Row 2 is A. The order goes C B A, then C A B, then A C B, and the third press changes
    // nothing. The selection has to travel with A, or the second press would move another name.
    form.DstList->item(2)->setSelected(true);
    form.MoveUp();
    EXPECT_EQ(items(form.DstList), (QStringList{"C", "A", "B"}));
    form.MoveUp();
    form.MoveUp(); // at the top: stays
    EXPECT_EQ(items(form.DstList), (QStringList{"A", "C", "B"}));
    form.MoveDown();
    EXPECT_EQ(items(form.DstList), (QStringList{"C", "A", "B"}));

    form.DstList->clearSelection();
    form.DstList->item(0)->setSelected(true);
    form.Exclude();
    EXPECT_EQ(items(form.SrcList), (QStringList{"C", "D"})) << "the source stays sorted";
    // The source holds C, D and receives A, B. Plain appending would give C, D, A, B, so this
    // check shows the sorting.
    form.ExcludeAll();
    EXPECT_EQ(items(form.SrcList), (QStringList{"A", "B", "C", "D"}));
    EXPECT_FALSE(form.ExAllBtn->isEnabled());
    form.IncludeAll();
    EXPECT_EQ(items(form.DstList), (QStringList{"A", "B", "C", "D"}));
    EXPECT_FALSE(form.IncAllBtn->isEnabled());
}

TEST(GetTableNameFromQueryTest, TheTableAfterFromOrNothing)
{
    // The name comes back as written, with schema and quotes but without the alias. A "from"
    // inside a string, a comment or a nested select does not count, so the third row gives T1 and
    // not T2. Two tables, by comma or by join, give nothing rather than the first one.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from ORDERS", "ORDERS"},
        {"SELECT a, b FROM sales.\"Order Lines\" o WHERE a = 'from x'", "sales.\"Order Lines\""},
        {"select (select max(x) from T2) from T1 order by 1", "T1"},
        {"select * from A, B", ""},
        {"select * from A join B on A.x = B.x", ""},
        {"select * from `Zoë's` as z", "`Zoë's`"},
        {"-- from X\nselect 1 from /* from Y */ T", "T"},
        {"update T set a = 1", ""},
        {"select 1", ""},
        {"", ""},
    };
    // Both sides are decoded as UTF-8 because the rows are plain char strings and one holds an ë.
    for (const auto& [sql, want] : cases)
        EXPECT_EQ(GetTableNameFromQuery(QString::fromUtf8(sql)), QString::fromUtf8(want)) << sql;
}

} // namespace
