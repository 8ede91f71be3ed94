// The translation grid offscreen, driven by key and mouse events: range
// selections, the drag threshold, hiding and showing columns with widths in
// the settings, the cursor after filtering, sorting with the current item
// kept, and the validation gate.
#include "translationkernel/PolyxGrid.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "loom/Fonts.h"
#include "translationkernel/PolyxGridColor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QUuid>

#include "GridFixture.h"
#include "tests/KernelTestSupport.h"

using polyxgridtest::GridTest;
using polyxgridtest::items;
using polyxgridtest::waitForEditor;

// The range is spanned between the row where it started and the cursor. From row 5, three steps
// down give 5 to 8, one step up drops row 8, and Shift+End reaches row 12 and selects 12 - 5 + 1 =
// 8 rows.
TEST_F(GridTest, ShiftArrowsGrowAndShrinkTheRange)
{
    build(items(12));
    ASSERT_TRUE(grid_->CellSelect(2, 5));
    for (int i = 0; i < 3; ++i) key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(grid_->Row(), 8);
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(grid_->SelectedRows(), 3);
    EXPECT_TRUE(grid_->SelectionIsContigous());
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows().size(), 8u);
    EXPECT_EQ(grid_->Row(), 12);
    key(Qt::Key_Right); // any other key clears the range
    EXPECT_FALSE(grid_->IsRangeSelectOn());
    EXPECT_TRUE(selectedRows().empty());
}

// The first Ctrl+Down turns range selection on with the starting row 2 in it. After that the
// cursor moves freely to row 4, and Ctrl+Space adds or removes only the row under it.
TEST_F(GridTest, CtrlArrowsMoveWithoutSelectingAndCtrlSpaceToggles)
{
    build(items(8));
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid_->Row(), 4);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 4}));
    // Rows 2 and 4 are selected and row 3 between them is not, so the selection has a gap.
    EXPECT_FALSE(grid_->SelectionIsContigous());
    key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
}

TEST_F(GridTest, IndexColumnClicksFollowTheCtrlAndShiftRules)
{
    build(items(10));
    clickIndex(2);
    EXPECT_EQ(grid_->SelRow(), 2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
    clickIndex(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 5}));
    EXPECT_FALSE(grid_->SelectionIsContigous());
    // The range runs from row 2 to row 4, so the Ctrl click on row 5 did not move the start of the
    // range. Shift replaces the earlier selection, which drops row 5.
    clickIndex(4, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(grid_->Row(), 4);
    EXPECT_TRUE(grid_->SelectionIsContigous());
    clickIndex(7); // a plain click starts a new range
    EXPECT_EQ(selectedRows(), (std::vector<int>{7}));
    // Two modifier keys at once do nothing.
    clickIndex(9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int>{7}));
}

// A press becomes a drag only when the pointer has moved more than five pixels: at 5 it is still a
// click, at 6 the drag begins. A cancelled drag must stay cancelled even if the button is let go
// over another column.
TEST_F(GridTest, HeaderDragStartsAfterFivePixelsAndEscCancelsIt)
{
    build(items(4));
    QWidget* vp = grid_->horizontalHeader()->viewport();
    const QPoint start(30, 5);
    mouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, start + QPoint(5, 0), Qt::LeftButton);
    EXPECT_FALSE(grid_->Moving());
    mouse(vp, QEvent::MouseMove, start + QPoint(6, 0), Qt::LeftButton);
    EXPECT_TRUE(grid_->Moving());
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid_->Moving());
    // Let go at x = 180, the same point where the real drag below drops the column, so only the
    // Esc explains why nothing moves here.
    mouse(vp, QEvent::MouseButtonRelease, start + QPoint(150, 0), Qt::NoButton);
    EXPECT_EQ(grid_->Model()->ColDef(1)->ID, QStringLiteral("orig"));

    // A real drag onto the next column moves the definitions with it.
    int movedFrom = -1, movedTo = -1;
    grid_->OnColumnMoved = [&](int from, int to) { movedFrom = from, movedTo = to; };
    mouse(vp, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The first step of 10 pixels passes the threshold, and the further ones carry the column on
    // as a real pointer would.
    for (int x = 10; x <= 150; x += 10) mouse(vp, QEvent::MouseMove, start + QPoint(x, 0), Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, start + QPoint(150, 0), Qt::NoButton);
    EXPECT_FALSE(grid_->Moving());
    EXPECT_EQ(movedFrom, 1);
    EXPECT_EQ(movedTo, 2);
    EXPECT_EQ(grid_->Model()->ColDef(1)->ID, QStringLiteral("xlat"));
    // The header text is read through the definition, so it has moved along with it.
    EXPECT_EQ(grid_->GetCells(1, 0), QStringLiteral("Translation"));
}

// The pointer wanders three pixels between press and release, which is below the drag threshold
// and still counts as a click. The owner is told the grid column, so x = 130 gives 2, with the
// index column counted as 0.
TEST_F(GridTest, HeaderClickReachesTheOwnerWithoutADrag)
{
    build(items(4));
    int clicked = -1;
    grid_->OnFixedColClick = [&](int index, Qt::KeyboardModifiers, int, int, int, int) { clicked = index; };
    QWidget* vp = grid_->horizontalHeader()->viewport();
    mouse(vp, QEvent::MouseButtonPress, QPoint(130, 5), Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, QPoint(133, 5), Qt::NoButton);
    EXPECT_EQ(clicked, 2);
}

// A hidden column keeps its width for later. In the settings this is a single number: a positive
// one is the width of a shown column, a negative one hides the column and remembers the width, so
// -120 comes back as 120 when shown.
TEST_F(GridTest, HidingColumnsMovesTheCursorAndWidthsComeBackFromTheSettings)
{
    build(items(3));
    ASSERT_TRUE(grid_->CellSelect(1, 1));
    EXPECT_TRUE(grid_->HideColumn(1));
    EXPECT_EQ(grid_->Col(), 2); // moved right
    // A hidden column answers -1 for its width, and hiding it a second time returns false because
    // nothing changes.
    EXPECT_EQ(grid_->ColWidth(1), -1);
    EXPECT_FALSE(grid_->HideColumn(1));
    EXPECT_TRUE(grid_->HideColumn(2));    // the last visible column goes anyway
    EXPECT_EQ(grid_->ShownColCount(), 1); // the index column
    EXPECT_TRUE(grid_->ShowColumn(1));
    EXPECT_EQ(grid_->ColWidth(1), 100);

    // A random key name keeps runs from reading each other's values. The local name key hides the
    // helper that sends keys, so key(...) cannot be called in the rest of this test.
    const QString key = QStringLiteral("\\Software\\GridTest\\") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner block ends this registry object before the grid opens the same key.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger(QStringLiteral("ColWidth1"), 80);
        reg.WriteInteger(QStringLiteral("ColWidth2"), -120);
    }
    grid_->LoadColumnWidth(key);
    EXPECT_EQ(grid_->ColWidth(1), 80);
    EXPECT_FALSE(grid_->GetShowCol(2));
    EXPECT_TRUE(grid_->ShowColumn(2));
    EXPECT_EQ(grid_->ColWidth(2), 120);
    // Column 2 is hidden again so that saving has to write its width of 120 as -120.
    grid_->HideColumn(2);
    grid_->SaveColumnWidth(key + QStringLiteral("\\Saved"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\Saved")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ColWidth1")), 80);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("ColWidth2")), -120);
    // The index column is not saved.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("ColWidth0")));
}

TEST_F(GridTest, AHiddenColumnWithoutWidthIsFittedWhenShown)
{
    build({QStringLiteral("a rather long original text that needs room")});
    // Hiding the column and then setting the width in its definition to 0 leaves nothing to
    // restore, so ShowColumn() has to measure the text. The check uses only the beginning of that
    // text and so does not depend on the exact fit.
    grid_->SetColWidth(1, -1);
    grid_->ColDefs()->GetColDef(1)->SetWidth(0);
    EXPECT_TRUE(grid_->ShowColumn(1));
    EXPECT_GT(grid_->ColWidth(1), grid_->fontMetrics().horizontalAdvance(QStringLiteral("a rather long")));
}

// The cursor must not stay on a hidden row, so hiding the current one moves it at once, even
// between BeginFiltering and EndFiltering. It looks downwards first and goes up only when no shown
// row is left below.
TEST_F(GridTest, FilteringOutTheCurrentRowMovesTheCursorDownElseUp)
{
    build(items(5));
    ASSERT_TRUE(grid_->CellSelect(2, 3));
    grid_->BeginFiltering();
    grid_->SetShowRow(3, false);
    EXPECT_EQ(grid_->Row(), 4);
    grid_->SetShowRow(5, false);
    // Rows 3 and 5 are already hidden, so nothing is left below row 4 and the cursor goes up past
    // row 3 to row 2.
    grid_->SetShowRow(4, false);
    grid_->EndFiltering();
    EXPECT_EQ(grid_->Row(), 2);
    EXPECT_EQ(grid_->UnfilteredRowCount(), 2);
    grid_->SetShowRow(4, true);
    EXPECT_TRUE(grid_->GetShowRow(4));
    // The view counts rows from 0, so its row 3 is grid row 4. The grid and the view have to agree
    // on what is hidden.
    EXPECT_FALSE(grid_->isRowHidden(3));
}

// Each sort on the same column switches between up and down and never returns to unsorted. The
// cursor follows "charlie": third in alpha, bravo, charlie, delta, and second in the reverse
// order.
TEST_F(GridTest, SortingFlipsTheDirectionAndKeepsTheCurrentItem)
{
    build({QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("bravo")});
    ASSERT_TRUE(grid_->CellSelect(2, 3)); // charlie
    auto* def = grid_->ColDefs()->GetColDef(1);
    // The other column is given a direction in advance, to show that sorting by column 1 clears
    // it. Only one column may carry a direction at a time.
    grid_->ColDefs()->GetColDef(2)->SetSortDirection(sdUp);
    grid_->SortCol(1);
    EXPECT_EQ(def->GetSortDirection(), sdUp);
    EXPECT_EQ(grid_->ColDefs()->GetColDef(2)->GetSortDirection(), sdNone);
    EXPECT_EQ(grid_->GetCells(1, 1), QStringLiteral("alpha"));
    EXPECT_EQ(grid_->GetCells(1, grid_->Row()), QStringLiteral("charlie"));
    EXPECT_EQ(grid_->Row(), 3);
    grid_->SortCol(1);
    EXPECT_EQ(def->GetSortDirection(), sdDown);
    EXPECT_EQ(grid_->GetCells(1, 1), QStringLiteral("delta"));
    EXPECT_EQ(grid_->GetCells(1, grid_->Row()), QStringLiteral("charlie"));
    EXPECT_EQ(grid_->Row(), 2);
    grid_->SortCol(1);
    EXPECT_EQ(def->GetSortDirection(), sdUp);
    // OldValue has to belong to the item under the cursor after the sort. A stale value would make
    // the next move treat unchanged text as changed.
    EXPECT_EQ(grid_->OldValue, QStringLiteral("charlie"));
}

// With a single row there is nothing to order, so SortCol leaves the direction as it was.
TEST_F(GridTest, AGridWithOneItemDoesNotChangeSortDirections)
{
    build({QStringLiteral("only")});
    grid_->SortCol(1);
    EXPECT_EQ(grid_->ColDefs()->GetColDef(1)->GetSortDirection(), sdNone);
}

// The validator refuses everything at first, but it is asked only when the text differs from the
// one on entry. After the change, a direct select, an arrow key and a click in the index column
// all have to be refused.
TEST_F(GridTest, AnInvalidCellCannotBeLeft)
{
    build(items(5));
    bool valid = false;
    grid_->ColDefs()->GetColDef(2)->SetValidate([&](TPolyxGridModel*, int, int) { return valid; });
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    EXPECT_TRUE(grid_->CellSelect(2, 3)); // unchanged text is not validated
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    xlat_[1] = QStringLiteral("changed");
    EXPECT_FALSE(grid_->CellSelect(2, 3));
    key(Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 2);
    clickIndex(4);
    // The refused click must not start a range either, or rows would be selected while the cursor
    // is held in row 2.
    EXPECT_FALSE(grid_->IsRangeSelectOn());
    EXPECT_EQ(grid_->Row(), 2);
    valid = true;
    key(Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 3);
}

// The validation may repair a translation or reject it. The brackets of "[Text]" are added to
// "Texte" and the result is written back through the model; "42.0" does not match the number 42,
// so it is refused and left as typed.
TEST_F(GridTest, ValidateGridEntryWritesTheCompletedTranslationBack)
{
    build({QStringLiteral("[Text]"), QStringLiteral("42")});
    xlat_ = QStringList{QStringLiteral("Texte"), QStringLiteral("42.0")};
    kx::DialogScript::clear();
    EXPECT_TRUE(ValidateGridEntry(grid_->Model(), 1, 2, 1, true, true, QChar()));
    EXPECT_EQ(xlat_[0], QStringLiteral("[Texte]"));
    EXPECT_FALSE(ValidateGridEntry(grid_->Model(), 1, 2, 2, true, true, QChar()));
    EXPECT_EQ(xlat_[1], QStringLiteral("42.0"));
    // One message for both calls together: the repaired entry is completed silently.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    kx::DialogScript::clear();
}

// Selecting a cell only arms a timer, and the tag tells what it will open: 0 nothing, 1 the text
// editor. Opening the editor, sorting under it and opening it again all run through this timer, so
// the test waits after each step.
TEST_F(GridTest, TheEditorOpensAfterTheTimerWithItsTextSelectedAndASortStoresIt)
{
    build({QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie")});
    ASSERT_TRUE(grid_->CellSelect(1, 1));
    EXPECT_EQ(grid_->TimerTag(), 0); // the original column is not edited
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    EXPECT_EQ(grid_->TimerTag(), 1);
    EXPECT_EQ(grid_->EditTimer().interval(), 10);
    ASSERT_TRUE(waitForEditor(grid_.get()));
    auto* edit = qobject_cast<QLineEdit*>(grid_->InplaceEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("delta"));
    EXPECT_EQ(grid_->PrevTimerTag(), 1);
    edit->setText(QStringLiteral("Delta neu"));
    // The cell already reads back the typed text while the editor is still open.
    EXPECT_EQ(grid_->GetCells(2, 1), QStringLiteral("Delta neu"));
    grid_->SortCol(1); // with the editor open
    // The sort moves this item to row 3, yet its text is still found at position 0. The list is
    // kept by item and not by row, so the text must be stored for the right item before the rows
    // move.
    EXPECT_EQ(xlat_[0], QStringLiteral("Delta neu"));
    EXPECT_EQ(grid_->GetCells(1, grid_->Row()), QStringLiteral("delta"));
    EXPECT_EQ(grid_->Row(), 3);
    // Esc leaves the editor; Enter arms it again.
    ASSERT_TRUE(waitForEditor(grid_.get()));
    grid_->TurnOffEditors(true);
    EXPECT_FALSE(grid_->InEditMode());
    key(Qt::Key_Return);
    EXPECT_TRUE(waitForEditor(grid_.get()));
}

TEST_F(GridTest, RowsRemovedUnderTheCursorAndAMissingFontLeaveItConsistent)
{
    build(items(5));
    ASSERT_TRUE(grid_->CellSelect(2, 5));
    // Leaves the header and rows 1 and 2, while the cursor was in row 5. It has to be brought back
    // into the grid, or later reads would go to a row that no longer exists.
    grid_->SetRowCount(3);
    EXPECT_LT(grid_->Row(), 3);
    EXPECT_EQ(grid_->GetCells(1, 2), QStringLiteral("item 01"));
    grid_->SetXlatLCID(0x7fff1234); // a language without a font
    EXPECT_GT(grid_->Model()->DefaultRowHeight(), 0);
    grid_->ClearGrid();
    // An emptied grid keeps the header and one blank row.
    EXPECT_EQ(grid_->RowCount(), 2);
    EXPECT_EQ(grid_->GetCells(1, 1), QString());
}

namespace {

// Colours on or off for one test.
class ColorsSwitch {
public:
    // The old value is saved before the body overwrites it. Without the global object the switch
    // does nothing.
    explicit ColorsSwitch(bool on) : saved_(PolyxColorSchemes && PolyxColorSchemes->UseColors)
    {
        if (PolyxColorSchemes) PolyxColorSchemes->UseColors = on;
    }
    ~ColorsSwitch()
    {
        if (PolyxColorSchemes) PolyxColorSchemes->UseColors = saved_;
    }

private:
    bool saved_;
};

} // namespace

TEST_F(GridTest, NonEditColumnsArePaintedGrayWithoutColoursAndInTheSchemeWithThem)
{
    ASSERT_NE(PolyxColorSchemes, nullptr);
    build(items(4));
    // Moves the cursor to row 4, so that row 1 shows its plain colours and only cell (2, 4) shows
    // the selection colour.
    ASSERT_TRUE(grid_->CellSelect(2, 4));
    // A point inside grid cell (1, 1), which is view row 0 and column 0. The same pixel is
    // compared in both colour modes, so painting and CellColors() have to agree.
    const QPoint inOrig(grid_->columnViewportPosition(0) + 60, grid_->rowViewportPosition(0) + 8);
    {
        ColorsSwitch off(false);
        EXPECT_EQ(grid_->CellColors(1, 1).first, QColor(128, 128, 128));
        grid_->viewport()->update();
        const QImage shot = grid_->viewport()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(inOrig)), QColor(128, 128, 128));
        EXPECT_FALSE(grid_->StatusMarkerColor(1).isValid());
    }
    {
        ColorsSwitch on(true);
        const QColor nonEdit = ColorToQColor(PolyxSchemeColor(iclNon_EditBackgroundColor));
        EXPECT_EQ(grid_->CellColors(1, 1).first, nonEdit);
        EXPECT_EQ(grid_->CellColors(2, 1).first, ColorToQColor(PolyxSchemeColor(iclEditBackgroundColor)));
        EXPECT_EQ(grid_->CellColors(2, 4).first, ColorToQColor(PolyxSchemeColor(iclSelectionBackground)));
        grid_->viewport()->update();
        const QImage shot = grid_->viewport()->grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(inOrig)), nonEdit);
    }
}

// The marker colour is found from the text of the status column, here column 1. An invalid colour
// means that there is no marker, as for a hidden row.
TEST_F(GridTest, TheStatusMarkerTakesTheColourOfTheStatusOnlyWithColoursOn)
{
    ASSERT_NE(PolyxColorSchemes, nullptr);
    build({QStringLiteral("Untranslated"), QStringLiteral("auto translated"), QStringLiteral("Hold")});
    grid_->StatusCol = 1;
    ColorsSwitch on(true);
    EXPECT_EQ(grid_->StatusMarkerColor(1), ColorToQColor(PolyxSchemeColor(iclUntranslatedItemColor)));
    EXPECT_EQ(grid_->StatusMarkerColor(2), ColorToQColor(PolyxSchemeColor(iclAuto_TranslatedItemColor)));
    EXPECT_EQ(grid_->StatusMarkerColor(3), ColorToQColor(PolyxSchemeColor(iclUnusedItemColor)));
    grid_->SetShowRow(3, false);
    EXPECT_FALSE(grid_->StatusMarkerColor(3).isValid());
    // A range selection highlights its rows instead of the current cell.
    clickIndex(2);
    EXPECT_TRUE(grid_->IsHighlighted(1, 2));
    EXPECT_FALSE(grid_->IsHighlighted(1, 1));
}

// The drop-down list opens through the same timer as the text editor, under tag 2. The owner is
// asked just before it shows and may refuse; Enter stores the current entry, closes the list and
// leaves the cursor in its cell.
TEST_F(GridTest, TheDropDownListOpensAfterTheTimerAndEnterStoresItsEntry)
{
    build(items(3));
    grid_->ColDefs()->GetColDef(2)->SetEditType(etComboBox);
    bool allow = false;
    grid_->OnInplaceComboBoxShowing = [&](bool& canShow) {
        canShow = allow;
        // The handler runs for each attempt to show the list, so the old entries are cleared
        // first; otherwise they would pile up.
        grid_->InplaceComboBox()->clear();
        grid_->InplaceComboBox()->addItems({QStringLiteral("Translated"), QStringLiteral("Hold")});
        grid_->InplaceComboBox()->setCurrentIndex(1);
    };
    // Runs events until the list shows or half a second has passed. The vetoed case uses up the
    // whole time, since it has to prove that nothing opens.
    auto waitList = [&] {
        QElapsedTimer clock;
        clock.start();
        while (!grid_->InplaceComboBox()->isVisible() && clock.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return grid_->InplaceComboBox()->isVisible();
    };
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    EXPECT_EQ(grid_->TimerTag(), 2);
    EXPECT_FALSE(waitList()); // vetoed
    allow = true;
    // Another cell is selected because the timer for the vetoed one has already run out; the move
    // arms it again.
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    ASSERT_TRUE(waitList());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(grid_->InplaceComboBox()->currentText(), QStringLiteral("Hold"));
    EXPECT_EQ(grid_->Row(), 2);
    EXPECT_EQ(grid_->Col(), 2);
    QCoreApplication::sendEvent(grid_->InplaceComboBox(), &enter);
    EXPECT_FALSE(grid_->InplaceComboBox()->isVisible());
    EXPECT_EQ(xlat_[1], QStringLiteral("Hold"));
    EXPECT_EQ(grid_->Row(), 2);
}
