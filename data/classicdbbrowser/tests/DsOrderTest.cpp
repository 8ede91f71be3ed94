// The order and index-file dialogs on the tables of a standard database
// (Paradox and dBASE tables kept as SQLite files) and a SQLite alias.
#include "classicdbbrowser/DsOrder.h"

#include "StandardDatabase.h"
#include "hostdesign/HelpAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"
#include "vqe/DBTables.h"
#include "vqe/Errors.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace dsordertest {

// Fixture for the dialog tests. SetUp puts known rows into country.DB and orders.DBF and empties
// the dialog script. Most tests then open a table through open(), hand it to a dialog with
// SetDataset, work the dialog's widgets or handlers directly, call Apply, and read the result back
// from the table rather than from the dialog.
class DsOrderTest : public classictest::StandardDatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the inserts below need its table files to be there.
        StandardDatabaseTest::SetUp();
        kx::DialogScript::clear();
        // ZZ is inserted before AA, so finding AA in the first row points to an order at work, not
        // to the order of insertion.
        kxtest::RunSqliteShell(table("country.DB"), "INSERT INTO country VALUES ('ZZ', 'Zland'), ('AA', 'Aland');\n");
        // The columns are no, country and amount. The first row tells the orders apart: order 2 as
        // inserted, order 1 by country and number, order 3 by amount.
        kxtest::RunSqliteShell(table("orders.DBF"),
                               "INSERT INTO orders VALUES (2, 'ZZ', 5), (1, 'AA', 7), (3, 'AA', 1);\n");
    }
    // The script is static, so an answer left unused by one test would otherwise be given to a
    // dialog of the next.
    void TearDown() override { kx::DialogScript::clear(); }
    static QStringList entries(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }
    // The database and table names have to be set before Open. The result is the caller's own
    // table, so its lifetime stays with the caller.
    TTable* open(TTable& t, const char* name)
    {
        t.SetDatabaseName(QStringLiteral("Std"));
        t.SetTableName(QString::fromLatin1(name));
        t.Open();
        return &t;
    }
};

TEST_F(DsOrderTest, AParadoxTablesPrimaryIndexIsListedAsPrimaryAndChoosingItClearsTheIndexName)
{
    TTable country;
    open(country, "country.DB");
    // A starting order that differs from the primary index gives the dialog something to show and
    // Apply something to replace.
    country.SetIndexFieldNames(QStringLiteral("name"));
    DsOrder::TDatasetOrderForm dialog;
    dialog.SetDataset(&country);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set country.DB Order"));
    EXPECT_TRUE(dialog.IsParadoxTable());
    EXPECT_FALSE(dialog.IndicesButton()->isVisibleTo(&dialog));
    EXPECT_EQ(entries(dialog.IndexList()), (QStringList{"<none>", "<Primary>"}));
    EXPECT_EQ(dialog.IndexFields()->text(), QStringLiteral("name"));
    dialog.IndexList()->setCurrentRow(1);
    // Setting the current row from code is not a click in Qt, so the click handler is called by
    // hand; it is what brings the index's fields into the edit.
    dialog.EntryClicked(1);
    EXPECT_EQ(dialog.IndexFields()->text(), QStringLiteral("code"));
    dialog.Apply();
    // The primary index is applied through its field list, "code", and the index name stays empty.
    EXPECT_TRUE(country.IndexName().isEmpty());
    EXPECT_EQ(country.IndexFieldNames(), QStringLiteral("code"));
    EXPECT_EQ(country.ValueAt(0, 0).toString(), QStringLiteral("AA"));
    EXPECT_TRUE(country.Active());
}

TEST_F(DsOrderTest, TypedFieldsFindTheirIndexAndNoIndexOrdersByTheFields)
{
    TTable orders;
    open(orders, "orders.DBF");
    DsOrder::TDatasetOrderForm dialog;
    dialog.SetDataset(&orders);
    EXPECT_TRUE(dialog.IsDBaseTable());
    EXPECT_TRUE(dialog.IndicesButton()->isVisibleTo(&dialog));
    EXPECT_EQ(entries(dialog.IndexList()), (QStringList{"<none>", "orders_country"}));
    const struct {
        const char* typed;
        int row;
    } cases[] = {{"country", 1}, {"COUNTRY;no", 1}, {"no", 0}, {"", 0}, {"country;amount", 0}};
    for (const auto& c : cases) {
        dialog.FieldsTyped(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.IndexList()->currentRow(), c.row) << c.typed;
    }
    // The named index.
    dialog.IndexList()->setCurrentRow(1);
    dialog.Apply();
    EXPECT_EQ(orders.IndexName(), QStringLiteral("orders_country"));
    // Under the index AA sorts before ZZ and, within AA, number 1 before 3.
    EXPECT_EQ(orders.ValueAt(0, 0).toInteger(), 1);
    // "<none>" orders by the typed fields; a field the table lacks is
    // refused and nothing changes.
    dialog.IndexList()->setCurrentRow(0);
    dialog.EntryClicked(0);
    EXPECT_TRUE(dialog.IndexFields()->text().isEmpty());
    dialog.IndexFields()->setText(QStringLiteral("nosuch"));
    EXPECT_THROW(dialog.Apply(), EDatabaseError);
    EXPECT_EQ(orders.IndexName(), QStringLiteral("orders_country"));
    dialog.IndexFields()->setText(QStringLiteral("amount"));
    dialog.Apply();
    EXPECT_TRUE(orders.IndexName().isEmpty());
    // The amounts are 5, 7 and 1, so order 3 with amount 1 comes first.
    EXPECT_EQ(orders.ValueAt(0, 0).toInteger(), 3);
}

TEST_F(DsOrderTest, TheSameIndexFileTwiceIsKeptOnceAndAnEmptiedListShowsThePlaceholder)
{
    TTable orders;
    open(orders, "orders.DBF");
    DsOrder::TDatasetIndicesForm dialog;
    dialog.SetDataset(&orders);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set orders.DBF Indices"));
    EXPECT_EQ(entries(dialog.Indices()), QStringList{QStringLiteral("<none>")});
    EXPECT_EQ(dialog.StartFolder(), dir.filePath(QStringLiteral("t")));
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    EXPECT_FALSE(dialog.ClearButton()->isEnabled());
    dialog.AddFile(dir.filePath(QStringLiteral("t/ORDERS.MDX")));
    // Sameness is judged by the file name alone, ignoring folder and case. This one therefore
    // counts as ORDERS.MDX again, and the first spelling stays in the list.
    dialog.AddFile(QStringLiteral("/elsewhere/orders.mdx"));
    dialog.AddFile(dir.filePath(QStringLiteral("t/BYNO.NDX")));
    EXPECT_EQ(entries(dialog.Indices()), (QStringList{"ORDERS.MDX", "BYNO.NDX"}));
    EXPECT_TRUE(dialog.ClearButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    dialog.Indices()->item(0)->setSelected(true);
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    // ORDERS.MDX is the selected row, so BYNO.NDX is left for Apply to hand to the table.
    dialog.DeleteSelected();
    dialog.Apply();
    EXPECT_EQ(orders.IndexFiles(), QStringList{QStringLiteral("BYNO.NDX")});
    dialog.ClearList();
    EXPECT_EQ(entries(dialog.Indices()), QStringList{QStringLiteral("<none>")});
    // With the list emptied, Apply must give the table an empty list and not the placeholder's
    // text.
    dialog.Apply();
    EXPECT_TRUE(orders.IndexFiles().isEmpty());
    // Another table: no adding.
    TTable country;
    open(country, "country.DB");
    DsOrder::TDatasetIndicesForm other;
    other.SetDataset(&country);
    EXPECT_FALSE(other.AddButton()->isEnabled());
}

TEST_F(DsOrderTest, TheIndexFilesStartInTheFolderOfTheDatabaseNamedInFull)
{
    // The engine takes alias names of up to 31 characters in Unicode: the
    // whole name finds its folder, not an alias named by its first 30.
    const QString fullName = QStringLiteral("Straßenbau Übersicht Abteilung7");
    // Guards the test itself: if the source were read in another encoding, the two non-ASCII
    // letters could change the length and the name would no longer sit at the limit.
    ASSERT_EQ(fullName.size(), 31);
    QDir(dir.path()).mkpath(QStringLiteral("other"));
    Session().AddStandardAlias(fullName, dir.filePath(QStringLiteral("t")), QStringLiteral("DBASE"));
    // The shortened name is a real alias with a folder of its own. A lookup that cut the full name
    // to 30 characters would thus answer "other" instead of failing visibly.
    Session().AddStandardAlias(fullName.left(30), dir.filePath(QStringLiteral("other")), QStringLiteral("DBASE"));
    struct Case {
        QString database;
        QString folder;
    } const cases[] = {
        {fullName, dir.filePath(QStringLiteral("t"))},
        {fullName.left(30), dir.filePath(QStringLiteral("other"))},
        {dir.filePath(QStringLiteral("x")), dir.filePath(QStringLiteral("x"))}, // a folder names itself
        {QStringLiteral("Lite"), QString()},                                    // not a standard database
        {QStringLiteral("Nowhere"), QString()},                                 // no alias of that name
    };
    for (const Case& c : cases) {
        // The table is not opened: the start folder is found from the database name alone, so even
        // a name without an alias can be tried.
        TTable table;
        table.SetDatabaseName(c.database);
        table.SetTableName(QStringLiteral("orders.DBF"));
        DsOrder::TDatasetIndicesForm dialog;
        dialog.SetDataset(&table);
        EXPECT_EQ(dialog.StartFolder(), c.folder) << qPrintable(c.database);
    }
}

TEST_F(DsOrderTest, EachDialogShowsItsHelpTopicAndCancelChangesNothing)
{
    struct Case {
        const char* caption;
        DsOrder::TDatasetFormFactory make;
        int helpContext;
    };
    const Case cases[] = {
        {"Set orders.DBF Order", [] { return new DsOrder::TDatasetOrderForm; }, 2070},
        {"Set orders.DBF Indices", [] { return new DsOrder::TDatasetIndicesForm; }, 2060},
        {"Set orders.DBF Filter", [] { return new DsOrder::TDatasetFilterForm; }, 2090},
        {"Set orders.DBF Range", [] { return new DsOrder::TDatasetRangeForm; }, 2080},
    };
    TTable orders;
    open(orders, "orders.DBF");
    orders.SetIndexFieldNames(QStringLiteral("no")); // the range dialog needs index fields
    for (const Case& c : cases) {
        // Cleared for each case, so that the dialogs asked and the help shown below belong to this
        // case alone.
        kx::DialogScript::clear();
        kx::resetHelp();
        // Help shows the dialog's topic and leaves it open; Cancel then closes it.
        kx::DialogAnswer answer;
        answer.result = mrCancel;
        answer.press = QStringList{QStringLiteral("HelpBtn")};
        kx::DialogScript::push(answer);
        EXPECT_EQ(DsOrder::ShowDatasetForm(&orders, c.make, c.helpContext), mrCancel) << c.caption;
        // A fatal check, because the next lines index the first entry of this list.
        ASSERT_EQ(kx::DialogScript::asked().size(), 1) << c.caption;
        EXPECT_EQ(kx::DialogScript::asked()[0].caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, c.helpContext) << c.caption;
        EXPECT_EQ(kx::helpShown(), QStringList{QStringLiteral("context %1").arg(c.helpContext)}) << c.caption;
        EXPECT_TRUE(orders.IndexName().isEmpty()) << c.caption;
        // The field order set before the loop must survive each cancelled dialog, the order dialog
        // included.
        EXPECT_EQ(orders.IndexFieldNames(), QStringLiteral("no")) << c.caption;
        EXPECT_TRUE(orders.Filter().isEmpty()) << c.caption;
        EXPECT_TRUE(orders.IndexFiles().isEmpty()) << c.caption;
    }
}

TEST_F(DsOrderTest, TheFilterDialogFiltersTheRowsAndAnEmptyFilterSwitchesFilteringOff)
{
    TTable orders;
    open(orders, "orders.DBF");
    DsOrder::TDatasetFilterForm dialog;
    dialog.SetDataset(&orders);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set orders.DBF Filter"));
    EXPECT_TRUE(dialog.FilterText()->text().isEmpty());
    dialog.FilterText()->setText(QStringLiteral("  country = 'AA'  "));
    dialog.Apply();
    // Blanks around the condition are trimmed before the table gets it.
    EXPECT_EQ(orders.Filter(), QStringLiteral("country = 'AA'"));
    EXPECT_TRUE(orders.Filtered());
    // Orders 1 and 3 are the ones with country AA.
    EXPECT_EQ(orders.RecordCount(), 2);
    // Refused filters: the table keeps its filter and its rows.
    for (const char* bad : {"nosuch = 1", "1); DELETE FROM orders; --", "country = 'AA' -- x", "(1"}) {
        dialog.FilterText()->setText(QString::fromLatin1(bad));
        // The four texts stand for an unknown field, text that runs on past the condition, a
        // trailing comment and an unclosed parenthesis. Each must raise before the table's filter
        // is touched.
        EXPECT_THROW(dialog.Apply(), EDatabaseError) << bad;
        EXPECT_EQ(orders.Filter(), QStringLiteral("country = 'AA'")) << bad;
        EXPECT_EQ(orders.RecordCount(), 2) << bad;
    }
    // Counted by a separate client on the file itself, so rows removed by a filter text would show
    // even if the open table still listed them.
    EXPECT_EQ(client(table("orders.DBF"), "SELECT count(*) FROM orders;"), QStringList{QStringLiteral("3")});
    // Quoted parts may hold what is refused outside them.
    dialog.FilterText()->setText(QStringLiteral("country <> 'x;--(' "));
    dialog.Apply();
    // No country equals the quoted text, so the condition holds for all three orders.
    EXPECT_EQ(orders.RecordCount(), 3);
    // Empty: filtering off.
    dialog.FilterText()->setText(QStringLiteral("   "));
    dialog.Apply();
    // A filter of blanks counts as empty after trimming, which switches filtering off as well as
    // clearing the text.
    EXPECT_FALSE(orders.Filtered());
    EXPECT_TRUE(orders.Filter().isEmpty());
    EXPECT_EQ(orders.RecordCount(), 3);
}

} // namespace dsordertest

namespace dsordertest {

TEST_F(DsOrderTest, TheRangeDialogHoldsTheRowsBetweenItsEndsAndResetClearsIt)
{
    TTable orders;
    open(orders, "orders.DBF");
    // Without index fields the dialog is not shown.
    kx::DialogScript::push(mrOk);
    // The scripted mrOk would be returned if the dialog were shown. Getting mrCancel with nothing
    // asked proves the call ended before that, and the unused answer has to be cleared afterwards.
    EXPECT_EQ(DsOrder::ShowDatasetForm(
                  &orders, [] { return new DsOrder::TDatasetRangeForm; }, 2080),
              mrCancel);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    kx::DialogScript::clear();

    // The index supplies the range's fields: country and no become grid columns 1 and 2, beside
    // the label column 0. Row 0 holds the field names, row 1 the start and row 2 the end.
    orders.SetIndexName(QStringLiteral("orders_country"));
    DsOrder::TDatasetRangeForm dialog;
    dialog.SetDataset(&orders);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set orders.DBF Range"));
    QTableWidget* grid = dialog.Grid();
    ASSERT_EQ(grid->columnCount(), 3);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("country"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("no"));
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("From"));
    grid->item(1, 1)->setText(QStringLiteral("AA"));
    grid->item(2, 1)->setText(QStringLiteral("AA"));
    dialog.Apply();
    // With AA at both ends and no number given, orders 1 and 3 are inside.
    EXPECT_EQ(orders.RecordCount(), 2);
    // A number field refuses a text that is no number; the cell gets its text back.
    grid->item(1, 2)->setText(QStringLiteral("2"));
    try {
        // With signals blocked, setText does not start the edit handling itself. CellEdited is
        // then called directly, so its exception reaches the catch below instead of passing
        // through Qt's signal delivery.
        grid->blockSignals(true);
        grid->item(1, 2)->setText(QStringLiteral("two"));
        grid->blockSignals(false);
        dialog.CellEdited(1, 2);
        // Reached only if CellEdited accepted the text without raising.
        ADD_FAILURE() << "accepted";
    } catch (const DbExplIF::ERuDError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("no cannot have a value of two"));
    }
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("2"));
    // From ("AA", 2), the start excluded, to "AA": order 3 of AA is left.
    dialog.StartExclusive()->setChecked(true);
    // In index order the keys are (AA, 1), (AA, 3) and (ZZ, 2). The first lies before the start,
    // the last after the end; the end names only the country, so it sets no limit on the number.
    dialog.Apply();
    ASSERT_EQ(orders.RecordCount(), 1);
    EXPECT_EQ(orders.ValueAt(0, 0).toInteger(), 3);
    // The dialog reads the range back.
    DsOrder::TDatasetRangeForm again;
    again.SetDataset(&orders);
    EXPECT_EQ(again.Grid()->item(1, 1)->text(), QStringLiteral("AA"));
    EXPECT_TRUE(again.StartExclusive()->isChecked());
    // Reset acts on the table at once, with no Apply: the range is gone, all three rows are back
    // and the cells are empty.
    again.Reset();
    EXPECT_TRUE(orders.Range().IsEmpty());
    EXPECT_EQ(orders.RecordCount(), 3);
    EXPECT_TRUE(again.Grid()->item(1, 1)->text().isEmpty());
}

} // namespace dsordertest
