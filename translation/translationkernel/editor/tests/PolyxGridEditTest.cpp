// The translation grid's keys and cell gate offscreen: Tab and Shift+Tab,
// Esc as undo and as the end of a header drag, the context menu, the
// select-cell handler (hidden targets, reported changes), leaving the grid,
// and the lines that mark hidden columns and rows.
#include "translationkernel/PolyxGrid.h"

#include "loom/Dialogs.h"
#include "loom/Fonts.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "GridFixture.h"
#include "tests/KernelTestSupport.h"

using polyxgridtest::GridTest;
using polyxgridtest::items;
using polyxgridtest::waitForEditor;

namespace {

// The marker colour that the hidden-column test looks for in rendered pixels. It has to equal the
// grid's line colour exactly, because the pixels are compared without a tolerance.
const QColor kGridEditSilver(192, 192, 192);

// Gives the cursor as x = column and y = row in grid numbering, where row 0 is the header and
// column 0 the index column. QPoint(2, 1) is therefore the translation cell of the first item.
QPoint cellOf(const TPolyxGrid& grid) { return QPoint(grid.Col(), grid.Row()); }

// Adds a third data column that shows the original text again.
void addNoteColumn(TPolyxGrid& grid)
{
    // The definition goes in at position 3 before the column count grows to 4, so that the new
    // column has its definition when the grid first counts it. The edit type etNone keeps the
    // in-place editor out of this column.
    grid.Model()->ColDefList()->Add("note", "Note", "", stString, {}, 3, sdNone, etNone, SyncNull, LCIDDefault);
    grid.SetColCount(4);
    // The view counts data columns from 0, without the index column, so its column 2 is grid
    // column 3.
    grid.setColumnWidth(2, 80);
}

} // namespace

// Walks a grid of four rows and three data columns, then hides column 3 and row 2, which leaves
// columns 1 and 2 in rows 1, 3 and 4. Tab has to step over the hidden ones in both directions and
// wrap around at both ends.
TEST_F(GridTest, TabWalksTheShownCellsRowByRowAndShiftTabGoesBack)
{
    build(items(4));
    addNoteColumn(*grid_);
    ASSERT_TRUE(grid_->CellSelect(1, 1));
    key(Qt::Key_Tab);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 1));
    grid_->HideColumn(3);
    grid_->SetShowRow(2, false);
    key(Qt::Key_Tab); // past the last shown column: the next shown row
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 3));
    // Shift+Tab can arrive as Key_Tab with the Shift modifier or as Key_Backtab, which is how Qt
    // normally reports it. Both forms are sent here and have to step back alike.
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 1));
    key(Qt::Key_Backtab);
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 1));
    key(Qt::Key_Backtab); // from the first cell to the last
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 4));
    // The last shown cell is (2, 4), so Tab wraps to the first one, (1, 1).
    key(Qt::Key_Tab);
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 1));
}

// Tab pressed inside the editor does two separate things: it stores the text, and it asks to leave
// the cell. The validation can refuse the second without undoing the first, so the refused text is
// already in the owner's list while the cursor stays.
TEST_F(GridTest, TabInTheEditorStoresTheTextAndTheValidationGateHoldsIt)
{
    build(items(3));
    bool valid = false;
    // The lambda holds valid by reference, so the test can flip the answer later without
    // installing a new validator.
    grid_->ColDefs()->GetColDef(2)->SetValidate([&](TPolyxGridModel*, int, int) { return valid; });
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    ASSERT_TRUE(waitForEditor(grid_.get()));
    auto* edit = qobject_cast<QLineEdit*>(grid_->InplaceEditor());
    ASSERT_NE(edit, nullptr);
    // The editor opens with its text selected, so insert() replaces "item 00" and the stored
    // result is exactly "neu". Without the selection the new text would be mixed into the old.
    edit->insert(QStringLiteral("neu"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &tab);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 1)); // refused
    EXPECT_EQ(xlat_[0], QStringLiteral("neu"));
    valid = true;
    ASSERT_TRUE(waitForEditor(grid_.get())); // reopened on the cell
    // The refused move closed and reopened the editor, so the pointer is fetched again instead of
    // relying on the earlier one.
    edit = qobject_cast<QLineEdit*>(grid_->InplaceEditor());
    ASSERT_NE(edit, nullptr);
    QCoreApplication::sendEvent(edit, &tab);
    // Column 2 is the last data column here, so Tab goes on to column 1 of row 2.
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 2));
    EXPECT_FALSE(grid_->InEditMode()); // the original column is not edited
    key(Qt::Key_Tab);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 2));
    EXPECT_FALSE(grid_->InEditMode()); // only after the timer
    ASSERT_TRUE(waitForEditor(grid_.get()));
    // The selected text is that of item 2, which shows that the reopened editor was loaded from
    // its new cell and kept nothing of "neu".
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid_->InplaceEditor())->selectedText(), QStringLiteral("item 01"));
}

// Esc has two meanings, and a header drag in progress comes first. Without a drag it puts the
// cell's old text back and leaves the editor open; during a drag it ends only the drag and the
// typed text stays.
TEST_F(GridTest, EscUndoesTheTypingButOnlyCancelsAHeaderDrag)
{
    build(items(3));
    int changes = 0;
    grid_->OnCellValueChangedEvent = [&](int, int) { ++changes; };
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    ASSERT_TRUE(waitForEditor(grid_.get()));
    auto* edit = qobject_cast<QLineEdit*>(grid_->InplaceEditor());
    ASSERT_NE(edit, nullptr);
    edit->insert(QStringLiteral("typed"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &esc);
    EXPECT_TRUE(grid_->InEditMode());
    EXPECT_EQ(edit->text(), QStringLiteral("item 00"));
    // Leaving the cell after the undo must neither store nor report anything, since the text is
    // again the one the cell had on entry.
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    EXPECT_EQ(xlat_[0], QStringLiteral("item 00"));
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(waitForEditor(grid_.get()));
    // The cursor is now in row 2 and the editor has been opened anew, so the pointer is renewed
    // before more text is typed.
    edit = qobject_cast<QLineEdit*>(grid_->InplaceEditor());
    edit->insert(QStringLiteral("kept"));
    QWidget* header = grid_->horizontalHeader()->viewport();
    mouse(header, QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton);
    // The pointer moves from x = 30 to x = 40. These ten pixels exceed the five that a press may
    // wander before it counts as a drag.
    mouse(header, QEvent::MouseMove, QPoint(40, 5), Qt::LeftButton);
    ASSERT_TRUE(grid_->Moving());
    // The key goes to the editor and not to the grid, because the editor is the one that receives
    // keys while it is open. It has to hand the cancel on to the grid.
    QCoreApplication::sendEvent(edit, &esc);
    EXPECT_FALSE(grid_->Moving());
    EXPECT_EQ(edit->text(), QStringLiteral("kept"));
    // Ends the press that was started above, so that the header is not left with a button down.
    mouse(header, QEvent::MouseButtonRelease, QPoint(40, 5), Qt::NoButton);
}

// A right click has to pass the same gate as a cursor move, even though it leaves the cursor where
// it is. If the current cell fails validation, no menu appears and the editor is armed again on
// that cell.
TEST_F(GridTest, TheContextMenuOpensOnlyWhileTheCurrentCellMayBeLeft)
{
    build(items(3));
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    grid_->PopupMenu = &menu;
    bool valid = false;
    grid_->ColDefs()->GetColDef(2)->SetValidate([&](TPolyxGridModel*, int, int) { return valid; });
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    // Model indexes count from 0 without the header row and index column, so index(2, 0) is grid
    // cell (1, 3). It differs from the current cell (2, 2), which lets the test see that the click
    // does not move the cursor.
    const QPoint at = grid_->visualRect(grid_->Model()->index(2, 0)).center();
    auto rightClick = [&] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, grid_->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid_->viewport(), &e);
    };
    // Entry 1 of the list belongs to grid row 2. The text has to differ from the one the cell had
    // on entry, because unchanged text is not validated and the menu would open.
    xlat_[1] = QStringLiteral("changed");
    rightClick();
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(grid_->TimerTag(), 1); // the editor reopens on the cell
    valid = true;
    rightClick();
    // The visibility is read straight after the event was sent, so the menu has to be shown
    // without waiting for the user's choice. A blocking menu would hold the test in rightClick().
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(grid_->InEditMode());
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 2)); // a right click moves no cursor
    // The popup holds keyboard and mouse while it is open. Closing it and giving the focus back to
    // the grid lets the editor part below start from a normal state.
    menu.hide();
    grid_->activateWindow();
    grid_->setFocus();
    QApplication::processEvents();

    // Over the open editor the editor's own menu is asked for.
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    ASSERT_TRUE(waitForEditor(grid_.get()));
    QWidget* edit = grid_->InplaceEditor();
    // A widget emits customContextMenuRequested only under this policy, and the test counts that
    // signal instead of opening the line edit's real menu.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    int editorMenus = 0;
    QObject::connect(edit, &QWidget::customContextMenuRequested, [&](const QPoint&) { ++editorMenus; });
    const QPoint inEditor = edit->geometry().center();
    // The event is sent to the viewport at a point covered by the editor. The grid has to notice
    // this and pass the request on to the editor instead of opening its own menu.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, inEditor, grid_->viewport()->mapToGlobal(inEditor));
    QCoreApplication::sendEvent(grid_->viewport(), &e);
    EXPECT_EQ(editorMenus, 1);
    EXPECT_FALSE(menu.isVisible());
}

// The direction of the move decides where the cursor lands: it goes on past the hidden cells in
// the direction it came from. CellSelect returns false in these cases, because the cell asked for
// was not taken, although the cursor has moved.
TEST_F(GridTest, AMoveOntoAHiddenColumnOrRowGoesToTheNextShownOneBeyondIt)
{
    build(items(6));
    addNoteColumn(*grid_);
    ASSERT_TRUE(grid_->CellSelect(1, 1));
    ASSERT_TRUE(grid_->HideColumn(2));
    EXPECT_FALSE(grid_->CellSelect(2, 1));
    EXPECT_EQ(cellOf(*grid_), QPoint(3, 1));
    // The same target as before, now approached from column 3, so the cursor continues to the left
    // and reaches column 1.
    EXPECT_FALSE(grid_->CellSelect(2, 1));
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 1));
    grid_->SetShowRow(3, false);
    grid_->SetShowRow(4, false);
    // From row 1 the target 3 lies below, so the search runs down over 3 and 4 to row 5. From row
    // 5 the target 4 lies above, so it runs up over 4 and 3 to row 2.
    EXPECT_FALSE(grid_->CellSelect(1, 3));
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 5));
    EXPECT_FALSE(grid_->CellSelect(1, 4));
    EXPECT_EQ(cellOf(*grid_), QPoint(1, 2));
}

// A change is found by comparing the cell's present text with the text it had on entry. The test
// writes to the owner's list directly, which stands for an edit made without the in-place editor.
TEST_F(GridTest, AChangedCellIsReportedOnceWhenLeftButNotWhileSelectingRanges)
{
    build(items(6));
    std::vector<QPoint> reported;
    grid_->OnCellValueChangedEvent = [&](int col, int row) { reported.emplace_back(col, row); };
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    xlat_[0] = QStringLiteral("changed");
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    // Leaves row 2, whose text has not changed, so the list of reports stays at the one entry for
    // (2, 1).
    key(Qt::Key_Down);
    EXPECT_EQ(reported, (std::vector<QPoint>{{2, 1}}));

    // Asked for the cell itself (as the multi-line editor does): reported,
    // and the text becomes the cell's OldValue.
    xlat_[2] = QStringLiteral("again");
    EXPECT_TRUE(grid_->SelectCell(2, 3));
    EXPECT_EQ(reported.back(), QPoint(2, 3));
    EXPECT_EQ(grid_->OldValue, QStringLiteral("again"));

    reported.clear();
    xlat_[2] = QStringLiteral("during a range");
    // Row 3 is the current cell and its text has just changed, but Shift+Down extends a range. Two
    // steps select rows 3 to 5, and no report may come from them.
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(grid_->SelectedRows(), 3);

    grid_->ClearRangeSelection(true);
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    // Filtering hides the changed cell from under the cursor. The cursor goes to row 3, the next
    // shown one, and this forced move is not reported as leaving the cell.
    xlat_[1] = QStringLiteral("filtered away");
    grid_->BeginFiltering();
    grid_->SetShowRow(2, false);
    grid_->EndFiltering();
    EXPECT_EQ(grid_->Row(), 3);
    EXPECT_TRUE(reported.empty());
}

// A press on the current cell followed by a drag to row 4 must leave the cursor in row 1. The
// later press at the same target point does move it, which shows that the point really lies on a
// cell.
TEST_F(GridTest, DraggingInsideTheDataCellsMovesNoCursor)
{
    build(items(6));
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    QWidget* vp = grid_->viewport();
    // index(0, 1) is grid cell (2, 1), where the cursor already is, and index(3, 1) is cell (2,
    // 4).
    const QPoint from = grid_->visualRect(grid_->Model()->index(0, 1)).center();
    const QPoint to = grid_->visualRect(grid_->Model()->index(3, 1)).center();
    mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(vp, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 1));
    mouse(vp, QEvent::MouseButtonPress, to, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(cellOf(*grid_), QPoint(2, 4));
}

// Separates two ways of losing the focus. Another window taking it counts as a pause and neither
// stores nor reports; another control in the same form taking it ends the edit, so the text is
// stored, the cell reported and the exit event raised once.
TEST_F(GridTest, LeavingTheGridForAnotherControlReportsTheChangedCell)
{
    build(items(3));
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* elsewhere = new QLineEdit(&form);
    layout->addWidget(elsewhere);
    layout->addWidget(grid_.get());
    // The layout makes the form the grid's parent, and a QWidget deletes its children when it
    // dies, while grid_ still owns the grid. This guard is declared after the form and so runs
    // before the form's destructor, taking the grid out first.
    struct GiveBack {
        TPolyxGrid* grid;
        ~GiveBack() { grid->setParent(nullptr); }
    } giveBack{grid_.get()};
    form.show();
    form.activateWindow();
    // It has no parent, which makes it a window of its own and not a control of the form.
    QLineEdit otherWindow;
    std::vector<QPoint> reported;
    int exits = 0;
    grid_->OnCellValueChangedEvent = [&](int col, int row) { reported.emplace_back(col, row); };
    grid_->OnExitAfterUpdate = [&] { ++exits; };
    grid_->setFocus();
    QApplication::processEvents();
    // Some platforms, offscreen ones among them, may not hand the focus to the form. Without it no
    // focus change can be observed, so the test is skipped and not failed.
    if (!grid_->hasFocus()) GTEST_SKIP() << "the platform gives the form no focus";
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    ASSERT_TRUE(waitForEditor(grid_.get()));
    qobject_cast<QLineEdit*>(grid_->InplaceEditor())->insert(QStringLiteral("left behind"));
    // Another window (a message box) takes nothing from the grid.
    otherWindow.show();
    otherWindow.activateWindow();
    otherWindow.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(reported.empty());
    form.activateWindow();
    elsewhere->setFocus();
    QApplication::processEvents();
    // Checked as an assertion because the expectations after it mean nothing if the focus did not
    // reach the other control.
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_EQ(xlat_[1], QStringLiteral("left behind"));
    EXPECT_EQ(reported, (std::vector<QPoint>{{2, 2}}));
    EXPECT_EQ(exits, 1);
    // Coming back renews OldValue from the stored text.
    grid_->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(grid_->OldValue, QStringLiteral("left behind"));
}

// Compares rendered pixels before and after hiding. A hidden column shows as a line on the right
// edge of the shown column before it, and a run of hidden rows as one line under the shown row
// above it.
TEST_F(GridTest, HiddenColumnsAndRunsOfHiddenRowsLeaveASilverLine)
{
    build(items(6));
    addNoteColumn(*grid_);
    int drawn = 0;
    grid_->OnDrawCell = [&](int col, int row, QPainter*, const QRect&) {
        if (col == 1 && row == 1) ++drawn;
    };
    // The last pixel column of grid column 1, which is the view's column 0. The line for hidden
    // column 2 belongs there.
    const int x = grid_->columnViewportPosition(0) + grid_->columnWidth(0) - 1;
    const int y = grid_->rowViewportPosition(1) + grid_->rowHeight(1) - 1; // under grid row 2
    // grab() renders the viewport at the moment of the call, so each shot shows the current hidden
    // state without waiting for a repaint.
    auto shot = [&] { return grid_->viewport()->grab().toImage(); };
    QImage before = shot();
    EXPECT_GT(drawn, 0);
    // Makes sure that the pixels were not silver to begin with; otherwise the comparison after
    // hiding would prove nothing.
    ASSERT_NE(QColor(before.pixel(x, 5)), kGridEditSilver);
    // The row line is read 20 pixels left of the edge, so that the vertical line of the hidden
    // column cannot be mistaken for it.
    ASSERT_NE(QColor(before.pixel(x - 20, y)), kGridEditSilver);
    grid_->HideColumn(2);
    grid_->SetShowRow(3, false);
    grid_->SetShowRow(4, false);
    QImage after = shot();
    EXPECT_EQ(QColor(after.pixel(x, 5)), kGridEditSilver);
    EXPECT_EQ(QColor(after.pixel(x - 20, y)), kGridEditSilver);
    // Only the last row of a run is marked: hiding the last rows marks nothing more.
    grid_->SetShowRow(6, false);
    // View row 4 is grid row 5, the last one still shown after row 6 was hidden. The run below it
    // reaches the end of the grid, so no line is drawn under row 5.
    const int yLast = grid_->rowViewportPosition(4) + grid_->rowHeight(4) - 1;
    EXPECT_NE(QColor(shot().pixel(x - 20, yLast)), kGridEditSilver);
}

// The width has to fit the longest text of all rows, not only the first one, so the long text sits
// in row 2. The press that belongs to the double click must not be left over as a header drag.
TEST_F(GridTest, ADoubleClickOnASplitLineFitsTheColumnLeftOfIt)
{
    build({QStringLiteral("short"), QStringLiteral("a much longer original text than the column shows")});
    grid_->setColumnWidth(0, 40);
    QWidget* header = grid_->horizontalHeader()->viewport();
    // Column 1 is 40 pixels wide and covers offsets 0 to 39, so offset 39 is its last pixel and
    // lies on the split line.
    const QPoint split(grid_->horizontalHeader()->sectionViewportPosition(0) + 39, 5);
    QMouseEvent press(QEvent::MouseButtonPress, split, header->mapToGlobal(split), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, split, header->mapToGlobal(split), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, split, header->mapToGlobal(split), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent() delivers just the event it is given, so the press and release that come before a
    // real double click are sent by hand.
    QCoreApplication::sendEvent(header, &press);
    QCoreApplication::sendEvent(header, &release);
    QCoreApplication::sendEvent(header, &twice);
    // Measured with the column's own font, not the widget's, as the two may differ in width. The
    // column has to be wider than the bare text, which leaves room for a margin.
    const int widest = QFontMetrics(grid_->ColDefs()->GetColDef(1)->GetFont()->ToQFont())
                           .horizontalAdvance(QStringLiteral("a much longer original text than the column shows"));
    EXPECT_GT(grid_->ColWidth(1), widest);
    EXPECT_FALSE(grid_->Moving());
}

// Follows the drop-down list from its opening by timer through scrolling to closing up. Forty
// items make the grid higher than its viewport, so the scroll step has something to move.
TEST_F(GridTest, TheDroppedListIsAsWideAsItsEntriesAndClosingUpStoresTheChoice)
{
    build(items(40));
    grid_->ColDefs()->GetColDef(2)->SetEditType(etComboBox);
    const QString longest = QStringLiteral("An entry wider than the translation column");
    // The handler fills the list each time it is about to show. It leaves the flag it is passed
    // untouched, and the list still opens, so showing is allowed unless the handler says
    // otherwise.
    grid_->OnInplaceComboBoxShowing = [&](bool&) {
        grid_->InplaceComboBox()->clear();
        grid_->InplaceComboBox()->addItems({QStringLiteral("Translated"), longest});
        grid_->InplaceComboBox()->setCurrentIndex(0);
    };
    int droppedDown = 0, closedUp = 0;
    grid_->OnInplaceComboBoxDropDown = [&] { ++droppedDown; };
    grid_->OnInplaceComboBoxCloseUp = [&] { ++closedUp; };
    ASSERT_TRUE(grid_->CellSelect(2, 2));
    QElapsedTimer clock;
    clock.start();
    // The list opens from a timer, so events have to run until it appears. The two-second limit
    // turns a list that never opens into a failure instead of a hang.
    while (!grid_->InplaceComboBox()->isVisible() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    TPolyxComboBox* list = grid_->InplaceComboBox();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->Coord, QPoint(2, 2));
    EXPECT_GT(list->DroppedWidth(), list->fontMetrics().horizontalAdvance(longest) - 10);

    // Scrolling takes the list along with its cell.
    const int top = list->y();
    grid_->verticalScrollBar()->setValue(1);
    QApplication::processEvents();
    // The list has to sit at the top of its cell in the new scroll position, and the next check
    // makes sure that scrolling changed that position at all.
    EXPECT_EQ(list->y(), grid_->visualRect(grid_->currentIndex()).top());
    EXPECT_NE(list->y(), top);

    list->showPopup();
    EXPECT_EQ(droppedDown, 1);
    EXPECT_GE(list->view()->minimumWidth(), list->DroppedWidth());
    // Changing the index in code stores nothing by itself here; the choice reaches the owner's
    // list when the popup closes, and the list then disappears from the cell.
    list->setCurrentIndex(1);
    list->hidePopup();
    EXPECT_EQ(closedUp, 1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(xlat_[1], longest);
}

// The top left cell is the corner button of the table view, which in plain Qt selects everything
// when clicked. The grid has to turn a plain click into the owner's event, ignore one with Ctrl,
// and start no selection.
TEST_F(GridTest, APlainClickOnTheTopLeftCellGoesToTheOwner)
{
    build(items(3));
    int homeClicks = 0;
    grid_->OnHomeClick = [&] { ++homeClicks; };
    // Qt gives no accessor for the corner button, so it is looked up as the button directly below
    // the view. Restricting the search to direct children keeps buttons deeper inside out of it.
    auto* corner = grid_->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(corner, nullptr);
    const QPoint at = corner->rect().center();
    mouse(corner, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(corner, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(homeClicks, 1);
    mouse(corner, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    mouse(corner, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(homeClicks, 1);
    EXPECT_FALSE(grid_->IsRangeSelectOn()); // nothing else is selected
}

// Rows 1 and 3 both use square brackets and compare as one type, while row 2 uses round ones and
// does not, although all three words differ.
TEST_F(GridTest, CompareCellTypesReadsTheCellsThroughTheOwner)
{
    build({QStringLiteral("[left]"), QStringLiteral("(right)"), QStringLiteral("[up]")});
    EXPECT_TRUE(grid_->CompareCellTypes(QPoint(1, 1), QPoint(1, 3)));
    EXPECT_FALSE(grid_->CompareCellTypes(QPoint(1, 1), QPoint(1, 2)));
}

// The original and the translation get languages with different code pages. An editor that took
// its language from the wrong column would then report 0x419 instead of 0x407.
TEST_F(GridTest, TheTextEditorServesTheLanguageOfItsFont)
{
    build(items(2));
    grid_->Model()->SetOrigLCID(0x419); // code page 1251
    grid_->SetXlatLCID(0x407);          // code page 1252, the default font's
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    ASSERT_TRUE(waitForEditor(grid_.get()));
    EXPECT_EQ(grid_->EditorLCID(), 0x407u);
}

// An exception from an owner's handler must not escape into the event loop. Its effect depends on
// the handler: a failed change report does not hold back the move, while a failed validation
// counts as a refusal.
TEST_F(GridTest, RaisingOwnerHandlersShowTheirMessageAndLeaveTheGridWorking)
{
    build(items(4));
    // The script's record is reached through static calls and outlives the test, so it is emptied
    // here and again at the end to keep the count of messages right.
    kx::DialogScript::clear();
    grid_->OnCellValueChangedEvent = [](int, int) { throw Exception(QStringLiteral("change failed")); };
    ASSERT_TRUE(grid_->CellSelect(2, 1));
    xlat_[0] = QStringLiteral("changed");
    key(Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 2);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().front().text, QStringLiteral("change failed"));

    // A raising validation refuses the move.
    grid_->ColDefs()->GetColDef(2)->SetValidate(
        [](TPolyxGridModel*, int, int) -> bool { throw Exception(QStringLiteral("check failed")); });
    xlat_[1] = QStringLiteral("changed too");
    key(Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 2);
    EXPECT_EQ(kx::DialogScript::asked().back().text, QStringLiteral("check failed"));

    // An empty function removes the validation. With the throwing one still in place, the changed
    // row 2 could not be left by the last Down key.
    grid_->ColDefs()->GetColDef(2)->SetValidate({});
    grid_->OnFixedColClick = [](int, Qt::KeyboardModifiers, int, int, int, int) {
        throw Exception(QStringLiteral("sort failed"));
    };
    QWidget* header = grid_->horizontalHeader()->viewport();
    // Press and release at the same point count as a click and not as a drag, so the sort handler
    // is called and throws.
    mouse(header, QEvent::MouseButtonPress, QPoint(30, 5), Qt::LeftButton);
    mouse(header, QEvent::MouseButtonRelease, QPoint(30, 5), Qt::NoButton);
    EXPECT_EQ(kx::DialogScript::asked().back().text, QStringLiteral("sort failed"));
    key(Qt::Key_Down);
    EXPECT_EQ(grid_->Row(), 3);
    kx::DialogScript::clear();
}
