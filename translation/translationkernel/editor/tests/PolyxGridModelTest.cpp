// The translation grid's data side: the selection-sort order among equal
// values, rows following their objects, hidden rows, lookups, column
// definitions and owner events that raise.
#include "translationkernel/PolyxGridModel.h"

#include "translationkernel/PolyxGridFont.h"

#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "tests/KernelTestSupport.h"

namespace {

// The grid's selection sort as written: for each position the earliest
// remaining best row is exchanged into place.
std::vector<int> naiveSelectionSort(const std::vector<int>& values, int factor)
{
    // Holds row numbers, not values, so the result can be compared directly with what
    // PolyxSelectionSortOrder returns.
    std::vector<int> order(values.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    for (size_t p = 0; p < order.size(); ++p) {
        size_t b = p;
        for (size_t j = p + 1; j < order.size(); ++j) {
            const int cmp = values[order[b]] < values[order[j]] ? -1 : values[order[b]] > values[order[j]] ? 1 : 0;
            // A strict comparison, so among equal values the earliest one stays the best. Factor 1
            // sorts ascending; factor -1 turns the sign around, and larger values win.
            if (cmp * factor > 0) b = j;
        }
        // The exchange sends the displaced row to where the best one was, possibly past rows equal
        // to it. That is why ties do not keep their order, and why a stable sort would not give
        // the same result.
        if (b > p) std::swap(order[p], order[b]);
    }
    return order;
}

// The returned function refers to the vector instead of copying it, so the vector has to outlive
// each use of the comparison. Its arguments are row numbers counted from 0.
std::function<int(int, int)> comparing(const std::vector<int>& values)
{
    return [&values](int a, int b) { return values[a] < values[b] ? -1 : values[a] > values[b] ? 1 : 0; };
}

// A grid whose cell text lives here, keyed by the row object's manager index.
struct Owner {
    std::vector<QString> texts; // by manager index
    TPolyxGridModel model;
    explicit Owner(const std::vector<QString>& t) : texts(t)
    {
        model.SetColCount(3);
        // One row more than there are texts, since row 0 is the header.
        model.SetRowCount(int(t.size()) + 1);
        // The text at position i gets manager index i, display index i + 1 and grid row i + 1, so
        // "fig" at position 2 starts in row 3.
        for (int i = 0; i < int(t.size()); ++i) model.AddRowDef(i, i + 1, 0, i + 1, {});
        model.OnGetCellValue = [this](int col, int row, QString& v) {
            const int m = model.GetMgrIndex(row);
            if (row == 0) v = QStringLiteral("Head%1").arg(col);
            else if (m >= 0) v = col == 2 ? texts[m] : QString::number(m);
        };
        model.OnSetCellValue = [this](int col, int row, const QString& v) {
            if (col == 2) texts[model.GetMgrIndex(row)] = v;
        };
        model.OnCompareCellValues = [this](int col, int r1, int r2, int& result) {
            // Column 2 compares the texts. For other columns the difference of the manager indexes
            // gives the order in which the rows were added.
            result = col == 2 ? QString::compare(texts[model.GetMgrIndex(r1)], texts[model.GetMgrIndex(r2)])
                              : model.GetMgrIndex(r1) - model.GetMgrIndex(r2);
        };
    }
    // Reads the texts from top to bottom through the model, so the result shows the present row
    // order, while texts itself never changes its order.
    QStringList column() const
    {
        QStringList out;
        for (int r = 1; r < model.RowCount(); ++r) out << model.GetCells(2, r);
        return out;
    }
};

} // namespace

TEST(GridSortOrder, EqualValuesTakeTheOrderOfTheSelectionRule)
{
    // 1a 0 1b 0: the first pass exchanges 1a with the first 0, the second
    // exchanges it with the other 0, so 1b ends before 1a.
    const std::vector<int> values = {1, 0, 1, 0};
    // After the two exchanges the order is 1, 3, 2, 0, and the third pass finds equal values and
    // exchanges nothing. A stable sort would have given 1, 3, 0, 2.
    EXPECT_EQ(PolyxSelectionSortOrder(4, comparing(values), 1), (std::vector<int>{1, 3, 2, 0}));
}

TEST(GridSortOrder, MatchesTheSelectionSortOnRandomRowsWithManyTies)
{
    // The fixed seed makes each run use the same rows, so a failing round can be repeated.
    QRandomGenerator rng(4711);
    for (int round = 0; round < 200; ++round) {
        // The upper bound is exclusive: 1 to 59 rows with at most 7 different values, so larger
        // rounds are bound to contain ties. A spread of 1 makes all values equal, and then no row
        // may move.
        const int n = int(rng.bounded(1, 60));
        const int spread = int(rng.bounded(1, 8));
        std::vector<int> values(n);
        for (int& v : values) v = int(rng.bounded(spread));
        for (int factor : {1, -1})
            ASSERT_EQ(PolyxSelectionSortOrder(n, comparing(values), factor), naiveSelectionSort(values, factor))
                << "round " << round << " factor " << factor;
    }
}

// Hidden state, manager index and display index belong to the row object and travel with it.
// SortRows also returns the new position of the row it is told to follow, which callers need to
// keep the cursor on its item.
TEST(GridModel, SortingMovesRowObjectsAndTheFollowedRowAndHiddenState)
{
    Owner o({"pear", "apple", "fig", "apple"});
    o.model.SetShowRowHeight(3, false); // "fig"
    const int followed = o.model.SortRows(2, sdUp, 3);
    EXPECT_EQ(o.column(), (QStringList{"apple", "apple", "fig", "pear"}));
    EXPECT_EQ(o.model.GetCells(2, followed), QStringLiteral("fig"));
    EXPECT_FALSE(o.model.GetShowRow(followed));
    // Four data rows less the hidden "fig"; the header is not counted.
    EXPECT_EQ(o.model.UnfilteredRowCount(), 3);
    o.model.SortRows(2, sdDown, 1);
    EXPECT_EQ(o.column(), (QStringList{"pear", "fig", "apple", "apple"}));
    // Display indexes survive the sort and find the rows again.
    EXPECT_EQ(o.model.GetCells(2, o.model.GetDisplayToRow(1)), QStringLiteral("pear"));
    // Manager index 2 and display index 3 were both given to "fig", so the two lookups have to
    // meet in one row.
    EXPECT_EQ(o.model.GetMgrToRow(2), o.model.GetDisplayToRow(3));
}

TEST(GridModel, CellsGoThroughTheOwnersEventsAndRaisingEventsLeaveItConsistent)
{
    Owner o({"a", "b"});
    // The Qt side counts from 0 without header row and index column, so index(1, 1) is grid cell
    // (2, 2), the second text. In the same way header section 1 is grid column 2.
    EXPECT_EQ(o.model.data(o.model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("b"));
    EXPECT_EQ(o.model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Head2"));
    EXPECT_TRUE(o.model.setData(o.model.index(0, 1), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(o.texts[0], QStringLiteral("x"));

    kx::DialogScript::clear();
    o.model.OnGetCellValue = [](int, int, QString&) { throw Exception(QStringLiteral("read failed")); };
    o.model.OnSetCellValue = [](int, int, const QString&) { throw Exception(QStringLiteral("write failed")); };
    // A failing read gives an empty text and shows no message, since cells are read over and over
    // while painting. A failing write does show its message, so just one is recorded after both
    // calls.
    EXPECT_EQ(o.model.GetCells(2, 1), QString());
    o.model.SetCells(2, 1, QStringLiteral("y"));
    EXPECT_EQ(o.texts[0], QStringLiteral("x"));
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().text, QStringLiteral("write failed"));
    kx::DialogScript::clear();
}

// Four rows are counted but only row 2 gets an object. Reading from a row without one gives -1 or
// 0, while writing to it raises, because there is nothing to hold the value.
TEST(GridModel, RowObjectsAnswerDefaultsWhenMissing)
{
    TPolyxGridModel m;
    m.SetRowCount(4);
    m.AddRowDef(7, 1, 2, 2, {});
    EXPECT_EQ(m.GetMgrIndex(1), -1);
    EXPECT_EQ(m.GetDisplayIndex(1), -1);
    EXPECT_EQ(m.GetObjectDelimeter(1), 0);
    EXPECT_EQ(m.GetObjectDelimeter(2), 2);
    EXPECT_EQ(m.GetMgrToRow(7), 2);
    EXPECT_EQ(m.GetMgrToRow(8), -1);
    try {
        m.SetObjectDelimeter(3, 1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("4, 3: 0"));
    }
    m.ClearGrid();
    // Clearing leaves the header and one empty data row, not zero rows.
    EXPECT_EQ(m.RowCount(), 2);
    EXPECT_EQ(m.RowDef(1), nullptr);
}

// Hiding a row takes its selection away, and a hidden row refuses a new one. Otherwise actions on
// the selected rows would reach rows the user cannot see.
TEST(GridModel, HiddenRowsAreNeverSelectedAndAreSkipped)
{
    TPolyxGridModel m;
    m.SetRowCount(6);
    for (int r = 1; r < 6; ++r) m.AddRowDef(r - 1, r, 0, r, {});
    m.SetSelected(2, true);
    m.SetSelected(3, true);
    m.SetShowRowHeight(3, false);
    EXPECT_FALSE(m.GetSelected(3));
    m.SetSelected(3, true);
    EXPECT_FALSE(m.GetSelected(3));
    EXPECT_EQ(m.SelectedShownRows(), 1);
    EXPECT_EQ(m.NextVisibleRow(2), 4);
    EXPECT_EQ(m.PrevVisibleRow(4), 2);
    m.SetShowRowHeight(5, false);
    // Row 5 was the last shown row below 4, so the search finds nothing and answers -1.
    EXPECT_EQ(m.NextVisibleRow(4), -1);
    m.SetShowRowHeight(3, true);
    EXPECT_EQ(m.RowHeight(3), m.DefaultRowHeight());
    m.SetDefaultRowHeight(25);
    // Row 5 is still hidden at this point but reports the new height, so RowHeight() cannot be
    // used to find out whether a row is shown.
    EXPECT_EQ(m.RowHeight(5), 25); // hidden ones included
}

// A definition carries its own caption, edit type and language, so after a move these follow it to
// the new position. The checks after the move therefore look for the translation in column 1.
TEST(GridModel, ColumnDefinitionsMoveAndNameTheirMenus)
{
    TPolyxGridModel m;
    auto* defs = m.ColDefList();
    ASSERT_NE(defs, nullptr);
    defs->Add("idx", "#", "", stInteger, {}, 0, sdNone, etNone, SyncNull, LCIDDefault);
    defs->Add("orig", "Original", "", stString, {}, 1, sdNone, etNone, SyncOrigText, LCIDOrig);
    defs->Add("xlat", "Translation", "Edit translation", stString, {}, 2, sdUp, etEditor, SyncCurrText, LCIDXlat);
    // The menu takes the longer text where there is one, as for the translation, and falls back to
    // the header caption where it was left empty.
    EXPECT_EQ(m.ColDef(1)->MenuCaption(), QStringLiteral("Original"));
    EXPECT_EQ(m.ColDef(2)->MenuCaption(), QStringLiteral("Edit translation"));
    defs->MoveDef(2, 1);
    EXPECT_EQ(m.ColDef(1)->ID, QStringLiteral("xlat"));
    // The model needs its column count before index() gives valid indexes for the two data
    // columns.
    m.SetColCount(3);
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    // Columns of one language share one font.
    m.SetOrigLCID(0x409);
    m.SetXlatLCID(0x407);
    // After the move column 2 is the original, so it has to get the font for 0x409. Without a font
    // store the expected answer is null.
    EXPECT_EQ(m.ColDef(2)->GetFont(), PolyxGridFonts ? PolyxGridFonts->GetFont(0x409) : nullptr);
    EXPECT_EQ(m.ColDef(0)->GetFont(), PolyxGridDefaultFont);
    defs->Delete(0);
    EXPECT_EQ(defs->Count(), 2);
}
