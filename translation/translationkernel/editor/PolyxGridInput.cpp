// The translation grid's mouse and keys: the range selection on the index
// column, the range keys, clicks on fixed cells and header dragging.
#include "translationkernel/PolyxGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace polyxgridinput {

// Two or more of Shift, Alt and Ctrl held together count as a bad combination, and the mouse
// handlers here ignore or pass on such events. Shift+Ctrl gives 1 + 0 + 1 = 2 and is refused; Ctrl
// alone gives 1 and passes. Other modifiers, such as Meta, are not counted.
bool badShift(Qt::KeyboardModifiers m)
{
    const int n =
        int(bool(m & Qt::ShiftModifier)) + int(bool(m & Qt::AltModifier)) + int(bool(m & Qt::ControlModifier));
    return n >= 2;
}

// Set while the grid hands a mouse event of its own making to a header.
bool inForward = false;

// Sends a made-up mouse event, without modifiers, to a header viewport. sendEvent delivers before
// it returns, so the event can live on the stack and inForward covers exactly that delivery.
// Without the flag, eventFilter would hand the event back to headerPress or headerRelease, and
// headerRelease would forward it again without end.
void forwardMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    inForward = true;
    QCoreApplication::sendEvent(target, &e);
    inForward = false;
}

} // namespace polyxgridinput

using namespace polyxgridinput;

// Returning true swallows the event, returning false lets the watched widget handle it as usual.
// Qt numbers sections from 0 and the grid numbers data rows and columns from 1, hence the + 1
// after each logicalIndexAt.
bool TPolyxGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FCombo) {
        if (event->type() == QEvent::KeyPress) return comboKey(static_cast<QKeyEvent*>(event));
        // Opening the drop-down list takes the focus from the box as well, so a focus loss with
        // the list showing does not count as leaving it.
        if (event->type() == QEvent::FocusOut && !FCombo->view()->isVisible()) comboExit();
        return false;
    }
    if (watched == FCorner && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // badShift lets a single modifier through, so Shift and Ctrl are ruled out separately; a
        // click with Alt alone still counts.
        if (e->button() == Qt::LeftButton && !badShift(e->modifiers())
            && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            && FCorner->rect().contains(e->position().toPoint()) && OnHomeClick)
            runGuarded(OnHomeClick);
        return false;
    }
    if (inForward) return false;
    const bool header = watched == horizontalHeader()->viewport();
    const bool index = watched == verticalHeader()->viewport();
    if (!header && !index) return QTableView::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // A double click on the index column is swallowed; one on the column header goes through to
    // the header, as do the other event types.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return type == QEvent::MouseButtonDblClick && index;
    auto* e = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress: return header ? headerPress(e) : indexColumnPress(e);
    case QEvent::MouseMove:
        if (header) return headerMove(e);
        if (FSelecting && (e->buttons() & Qt::LeftButton) && !badShift(e->modifiers())) {
            // Outside the sections logicalIndexAt gives -1, so row becomes 0 and the range stays
            // as it was. Section 4 gives row 5.
            const int row = verticalHeader()->logicalIndexAt(e->position().toPoint()) + 1;
            if (row > 0) SelectRows(FSelRow, row, true);
        }
        // The index column's own handling of moves is switched off, whether or not a range is
        // being dragged.
        return true;
    case QEvent::MouseButtonRelease:
        if (header) return headerRelease(e);
        // A press that started a range ends here with a last update to the row under the mouse.
        // The click handler is reached only when FSelecting is off, and then only if the button
        // comes up on the row where it went down.
        if (FSelecting) {
            const int row = verticalHeader()->logicalIndexAt(e->position().toPoint()) + 1;
            if (row > 0) SelectRows(FSelRow, row, true);
            FSelecting = false;
        } else if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
                   && OnFixedRowClick && !badShift(e->modifiers())) {
            const int row = verticalHeader()->logicalIndexAt(e->position().toPoint()) + 1;
            if (row > 0 && row == FMouseDownRow) {
                ClearRangeSelection(false);
                const QPoint at = e->position().toPoint();
                runGuarded([&] { OnFixedRowClick(row, e->modifiers(), Col(), Row(), at.x(), at.y()); });
            }
        }
        FMouseDownRow = -1;
        FPoint = QPoint(-1, -1);
        return true;
    default: return false;
    }
}

// Starts, extends or toggles the range from a press on the index column. Each path returns true,
// so the vertical header never applies its own selection to the press.
bool TPolyxGrid::indexColumnPress(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const int row = verticalHeader()->logicalIndexAt(pos) + 1;
    if (e->button() == Qt::MiddleButton) {
        ClearRangeSelection(false);
        return true;
    }
    if (e->button() == Qt::RightButton) {
        FReopenOnClear = false;
        return true;
    }
    if (e->button() != Qt::LeftButton) return true;
    FSelecting = false;
    FReopenOnClear = true;
    FMoving = false;
    FPoint = pos;
    // The drag state has already been reset at this point, so a refused press also ends an earlier
    // selection drag.
    if (badShift(e->modifiers()) || row < 1 || row >= RowCount()) return true;
    // Column 0 marks a press on the index column, just as row 0 marks one on the column header.
    // headerMove asks for row 0 and a column of at least 1, so this press cannot start a column
    // drag.
    FMouseDownCol = 0;
    FMouseDownRow = row;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (!shift && !ctrl) {
        ClearRangeSelection(false);
        FSelecting = SelectRow(row, true, false);
        if (!FSelecting) return true; // the current cell may not be left
    } else if (ctrl) {
        if (IsRangeSelectOn()) {
            // FReopenOnClear stays true when SelectRow returns false, and the test at the end of
            // this method then clears the range.
            FReopenOnClear = !SelectRow(row, false, true);
        } else {
            ClearRangeSelection(true);
            FReopenOnClear = false;
            SelectRow(row, true, false);
        }
    } else {
        // Shift needs a starting row. If FSelRow is not a data row, the clicked row starts a new
        // range instead.
        if (FSelRow < 1 || FSelRow >= RowCount()) {
            if (SelectRow(row, true, false)) FReopenOnClear = false;
        } else {
            // The bounds are put in order first: with FSelRow 7 and a click on row 3 this selects
            // 3 to 7.
            SelectRows(std::min(FSelRow, row), std::max(FSelRow, row), true);
            FReopenOnClear = false;
        }
    }
    // Reached with both conditions true when the Ctrl or Shift branch could not select the row;
    // whatever range is left is then dropped.
    if (!FSelecting && FReopenOnClear) ClearRangeSelection(false);
    return true;
}

void TPolyxGrid::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the cursor: a right press keeps the range
    // selection for the context menu, a middle press clears it.
    if (event->button() != Qt::LeftButton) {
        if (event->button() == Qt::RightButton) FReopenOnClear = false;
        if (event->button() == Qt::MiddleButton) ClearRangeSelection(false);
        return;
    }
    FSelecting = false;
    FReopenOnClear = true;
    FMoving = false;
    FPoint = event->position().toPoint();
    ClearRangeSelection(false);
    const QModelIndex target = indexAt(FPoint);
    // SelectCell is asked before Qt sees the press, because the base class would move the current
    // cell itself. A press on the cell that is already current, or on empty space, skips the
    // question. Model index column 2, row 4 is grid cell (3, 5).
    if (target.isValid() && target != currentIndex() && !SelectCell(target.column() + 1, target.row() + 1))
        return; // refused
    QTableView::mousePressEvent(event);
}

void TPolyxGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging inside the data cells selects nothing and moves no cursor.
    if (event->buttons() != Qt::NoButton) return;
    QTableView::mouseMoveEvent(event);
}

void TPolyxGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (FEditor && FEditor->isVisible()) {
        // Both rectangles are compared in screen coordinates, since the event and the editor have
        // different parents to measure from.
        const QRect editorRect(FEditor->mapToGlobal(QPoint(0, 0)), FEditor->size());
        if (editorRect.contains(event->globalPos())) {
            // The editor's own menu.
            QContextMenuEvent forwarded(event->reason(), FEditor->mapFromGlobal(event->globalPos()), event->globalPos(),
                                        event->modifiers());
            QCoreApplication::sendEvent(FEditor, &forwarded);
            return;
        }
    }
    // Accepted before the check below, so a request refused there does not travel on to the parent
    // widget.
    event->accept();
    if (!IsCurrCellOk()) return;
    // popup() returns at once and the menu then takes over the mouse, so the editors, a range drag
    // and a header move are all ended before it opens.
    TurnOffEditors(false);
    FSelecting = false;
    CancelMove(false);
    if (PopupMenu) PopupMenu->popup(event->globalPos());
}

// ---- header cells and dragging --------------------------------------------------------

bool TPolyxGrid::headerPress(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return false;
    FMoving = false;
    FPoint = e->position().toPoint();
    if (badShift(e->modifiers())) return false;
    // Row 0 stands for the header. A press beside the sections gives column 0, which both
    // headerMove and headerRelease reject.
    FMouseDownRow = 0;
    FMouseDownCol = horizontalHeader()->logicalIndexAt(FPoint) + 1;
    // The header still needs the press, for example to begin resizing a column.
    return false;
}

bool TPolyxGrid::headerMove(QMouseEvent* e)
{
    if (badShift(e->modifiers())) return true;
    // The split cursor means the mouse is on a column border, where dragging resizes the column
    // and must not move it.
    if ((e->buttons() & Qt::LeftButton) && !FMoving && FMouseDownRow == 0 && FMouseDownCol >= 1
        && horizontalHeader()->cursor().shape() != Qt::SplitHCursor) {
        const QPoint d = e->position().toPoint() - FPoint;
        // More than 5 pixels in either direction are needed, so a slightly shaky click stays a
        // click: pressed at x = 100, the drag starts at 106 and not at 105.
        if (std::abs(d.x()) > 5 || std::abs(d.y()) > 5) {
            FMoving = true;
            // This must come before the forwarded press, because QHeaderView decides on a press
            // whether a section move begins. The real press came while sections were fixed, so it
            // started none.
            horizontalHeader()->setSectionsMovable(true);
            // The header starts its own drag from where the button went down.
            forwardMouse(horizontalHeader()->viewport(), QEvent::MouseButtonPress, FPoint, Qt::LeftButton,
                         Qt::LeftButton);
        }
    }
    // The move itself goes on to the header, which drags the section along once the forwarded
    // press has started the move.
    return false;
}

// Sends the release to the header itself and then returns true, so the header does not receive it
// a second time.
bool TPolyxGrid::headerRelease(QMouseEvent* e)
{
    if (badShift(e->modifiers())) return false;
    // Copied before the release is forwarded, so that nothing the header sets off while ending its
    // drag can change the decision below.
    const bool wasMoving = FMoving;
    const int pressed = FMouseDownCol;
    // The header ends its drag first; then the grid's own handling.
    forwardMouse(horizontalHeader()->viewport(), QEvent::MouseButtonRelease, e->position().toPoint(), e->button(),
                 e->buttons());
    FMouseDownRow = -1;
    FPoint = QPoint(-1, -1);
    if (wasMoving) {
        CancelMove(false);
        return true;
    }
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        const int col = horizontalHeader()->logicalIndexAt(e->position().toPoint()) + 1;
        // Press and release must hit the same column: pressed on column 3 and released on column 4
        // is no click. The end of a resize is no click either.
        if (col >= 1 && col == pressed && horizontalHeader()->cursor().shape() != Qt::SplitHCursor) {
            ClearRangeSelection(false);
            const QPoint at = e->position().toPoint();
            if (OnFixedColClick)
                runGuarded([&] { OnFixedColClick(col, e->modifiers(), Col(), Row(), at.x(), at.y()); });
        }
    }
    FMouseDownCol = -1;
    return true;
}

// With cancelMode the header is told to finish its drag at the starting point; without it only the
// grid's own state is reset, as after a drag the header has already ended.
void TPolyxGrid::CancelMove(bool cancelMode)
{
    // The starting point and the drag flag are saved because both are wiped before the release is
    // sent.
    const QPoint at = FPoint;
    const bool wasMoving = FMoving;
    FMouseDownRow = -1;
    FPoint = QPoint(-1, -1);
    FMoving = false;
    // Released where it was pressed, the header's drag moves nothing.
    if (cancelMode && wasMoving && at.x() >= 0)
        forwardMouse(horizontalHeader()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // headerMove switches this on again for the next drag. Until then a press on the header cannot
    // begin a section move.
    horizontalHeader()->setSectionsMovable(false);
}

// ---- keys -----------------------------------------------------------------------------

// Keys of the drop-down list that belong to the grid while it is closed.
bool TPolyxGrid::comboKey(QKeyEvent* e)
{
    // An open list needs these keys itself, and Alt combinations such as Alt+Down belong to the
    // box.
    if (FCombo->view()->isVisible() || (e->modifiers() & Qt::AltModifier)) return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Tells keyPressEvent that the key came from the box: Return then stores the entry instead
        // of opening an editor. The call is direct, so the flag can be dropped right after it.
        FKeyForwarded = true;
        keyPressEvent(e);
        FKeyForwarded = false;
        return true;
    default: return false;
    }
}

// Moves the current cell by a number of shown rows and stops early at either end. With rows 6 and
// 7 hidden, a step of 2 from row 5 passes 8 and ends on 9.
void TPolyxGrid::moveRowsBy(int delta)
{
    int row = Row();
    if (row < 1) return;
    for (int step = 0; step < std::abs(delta); ++step) {
        const int next = delta > 0 ? NextVisibleRow(row) : PrevVisibleRow(row);
        if (next < 1) break;
        row = next;
    }
    FSkipValidation = true;
    // Column 0 is the index column and cannot be current, so column 1 is the least. If no further
    // row was found, this sets the row already current.
    setCurrentCell(std::max(Col(), 1), row);
    FSkipValidation = false;
}

// Tab moves to the next shown data cell to the right, from the last one to
// the first of the next shown row and from the last row to the first;
// Shift+Tab the other way.  The move goes through the select-cell handler.
void TPolyxGrid::tabTo(bool forward)
{
    int col = Col(), row = Row();
    if (col < 1 || row < 1) return;
    auto firstCol = [this] { return NextVisibleCol(0); };
    // The search looks before the given position, so starting from the count, one past the end,
    // includes the last column. lastRow works the same way.
    auto lastCol = [this] { return PrevVisibleCol(ColCount()); };
    auto firstRow = [this] { return NextVisibleRow(0); };
    auto lastRow = [this] { return PrevVisibleRow(RowCount()); };
    int next = forward ? NextVisibleCol(col) : PrevVisibleCol(col);
    // Nothing is left in this row, so the move wraps. With columns 1 to 4 and rows 1 to 3 shown,
    // Tab on (4, 3) finds no next column and no next row and lands on (1, 1).
    if (next < 1) {
        next = forward ? firstCol() : lastCol();
        int r = forward ? NextVisibleRow(row) : PrevVisibleRow(row);
        if (r < 1) r = forward ? firstRow() : lastRow();
        row = r;
    }
    // With a single shown cell the wrap comes back to where it began, and no selection is
    // attempted.
    if (next < 1 || row < 1 || (next == col && row == Row())) return;
    CellSelect(next, row);
}

// Keys of the open text editor that the grid handles.
bool TPolyxGrid::editorKey(QKeyEvent* e)
{
    const int key = e->key();
    // Qt reports Shift+Tab as Key_Backtab, so both keys are listed. Shift is left out of the
    // modifier test below for the same reason.
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    keyPressEvent(e);
    return true;
}

// The order of the blocks matters: range keys come first and return, then a key without Shift or
// Ctrl drops the range, and after that Escape, Tab, Return and Alt+Down are tried. What remains
// goes to the base class.
void TPolyxGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Masking removes the keypad flag, which would otherwise make the comparisons below fail for
    // keypad arrows. Since they test for equality, Shift+Ctrl together sets neither shift nor
    // ctrl.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool shift = mods == Qt::ShiftModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool rangeKey = key == Qt::Key_Space || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
                          || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    if (rangeKey && (shift || ctrl) && Row() >= 1) {
        if (ctrl && (key == Qt::Key_Home || key == Qt::Key_End)) {
            QTableView::keyPressEvent(event);
            return;
        }
        // Shift grows or shrinks one unbroken block. A range with gaps, as Ctrl can produce, is
        // dropped first.
        if (shift && !SelectionIsContigous()) ClearRangeSelection(true);
        bool isNew = false;
        if (!IsRangeSelectOn()) {
            if (!SelectRow(Row(), true, false)) return;
            // The current row has just been selected, so Ctrl+Space must not toggle it straight
            // off again.
            isNew = true;
        }
        // One row less than fits, so a row of the old page stays in view: 400 pixels at 20 each
        // give 20 - 1 = 19. The two lower limits of 1 prevent a division by zero and a page of no
        // rows.
        const int page = std::max(1, viewport()->height() / std::max(1, FModel->DefaultRowHeight()) - 1);
        // With Ctrl the current cell wanders without selecting anything; Space toggles the row it
        // stands on.
        if (ctrl) {
            switch (key) {
            case Qt::Key_Space:
                if (!isNew) FModel->SetSelected(Row(), !FModel->GetSelected(Row()));
                viewport()->update();
                break;
            case Qt::Key_Up: moveRowsBy(-1); break;
            case Qt::Key_Down: moveRowsBy(1); break;
            case Qt::Key_PageUp: moveRowsBy(-page); break;
            case Qt::Key_PageDown: moveRowsBy(page); break;
            default: break;
            }
            event->accept();
            return;
        }
        switch (key) {
        case Qt::Key_PageUp:
            // The move comes first, so that Row() is already the new end of the range.
            moveRowsBy(-page);
            SelectRows(FSelRow, Row(), false);
            break;
        case Qt::Key_PageDown:
            moveRowsBy(page);
            SelectRows(FSelRow, Row(), true);
            break;
        case Qt::Key_Home:
            SelectRows(FSelRow, 1, false);
            setCurrentCell(std::max(Col(), 1), 1);
            break;
        case Qt::Key_End: SelectRows(FSelRow, RowCount() - 1, true); break;
        case Qt::Key_Up:
            // Below the starting row, Up shrinks the range: the row being left is deselected
            // before the move. Otherwise it grows and the row arrived at is selected. With FSelRow
            // 4 and row 6 current, Up deselects 6 and goes to 5; from 4 it goes to 3 and selects
            // it.
            if (Row() > FSelRow) {
                FModel->SetSelected(Row(), false);
                moveRowsBy(-1);
            } else {
                moveRowsBy(-1);
                FModel->SetSelected(Row(), true);
            }
            break;
        case Qt::Key_Down:
            // The mirror of Up: above the starting row, Down shrinks the range. With FSelRow 6 and
            // row 4 current, it deselects 4 and goes to 5.
            if (Row() < FSelRow) {
                FModel->SetSelected(Row(), false);
                moveRowsBy(1);
            } else {
                moveRowsBy(1);
                FModel->SetSelected(Row(), true);
            }
            break;
        default: break;
        }
        viewport()->update();
        event->accept();
        return;
    }
    if (!shift && !ctrl) ClearRangeSelection(false);
    if (key == Qt::Key_Escape) {
        // During a header drag, Escape ends the drag and leaves the cell's text alone.
        if (FMoving) CancelMove(true);
        else DoUndo();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        tabTo(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Must stand before the Return test further down, which could open the editors instead of
    // closing them.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FKeyForwarded) {
        TurnOffEditors(true); // the list stores its entry
        event->accept();
        return;
    }
    if (key == Qt::Key_Down && mods == Qt::AltModifier && FCombo->isVisible()) {
        FCombo->showPopup();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !InEditMode()) {
        TurnOnEditors(true);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
