// The translation grid's cells and editing: cell text through the owner's
// events, the select-cell handler every move of the cursor passes, the
// validation gate, the edit-mode timer and the in-place text editor, and
// leaving the grid.
#include "translationkernel/PolyxGrid.h"

#include "translationkernel/PolyxCommon.h"

#include <QApplication>
#include <QLineEdit>

// Guards the path from one cell to the next: CellSelect() and moveCursor() ask SelectCell(), which
// has the cell being left validated, closes its editor and prepares the new one. OldValue holds
// the text a cell had when the cursor arrived, and comparing with it decides whether validation
// and the change event are due. Editors open later, from a timer, once the new cell is current.
// Closing them commits their text, so it comes before handing the cell to the owner. A column
// without a validator accepts any text, while a validator that throws refuses it.
bool TPolyxGrid::ValidateCell(int col, int row)
{
    const TBaseColDef* def = ColDefs()->GetColDef(col);
    const TValidateEvent validate = def ? def->GetValidate() : TValidateEvent();
    if (!validate) return true;
    bool ok = false;
    return runGuarded([&] { ok = validate(FModel, col, row); }) && ok;
}

bool TPolyxGrid::IsCurrCellOk()
{
    const int c = Col(), r = Row();
    // GetCells() sees the text still in the editor, so an uncommitted change counts too; unchanged
    // text passes without asking the validator.
    if (c < 1 || r < 1 || GetCells(c, r) == OldValue) return true;
    TurnOffEditors(false); // the owner validates the stored text
    if (ValidateCell(c, r)) return true;
    TurnOnEditors(true); // the editor reopens on the refused cell
    return false;
}

QString TPolyxGrid::GetCells(int col, int row) const
{
    // While the text editor is open on the current cell its text stands in for the stored one, so
    // callers see what has been typed before it is committed.
    if (auto* edit = qobject_cast<QLineEdit*>(FEditor.data()); edit && col == Col() && row == Row())
        return edit->text();
    return FModel->GetCells(col, row);
}

void TPolyxGrid::SetCells(int col, int row, const QString& value)
{
    // The open editor has to get the value too, or closing it would commit its old text over the
    // new one.
    if (auto* edit = qobject_cast<QLineEdit*>(FEditor.data()); edit && col == Col() && row == Row())
        edit->setText(value);
    FModel->SetCells(col, row, value);
}

// ---- editing --------------------------------------------------------------------------

void TPolyxGrid::UpdateEditorMode(int col, int row, bool enterEditMode)
{
    // Comes before the early returns, so that a cell that cannot be edited still ends the previous
    // edit and any waiting timer.
    TurnOffEditors(false);
    if (UnfilteredRowCount() == 0 || !HasData || !GetShowRow(row) || InMultipleLineEditor) return;
    const TBaseColDef* def = ColDefs()->GetColDef(col);
    const TEditType type = def ? def->GetEditType() : etNone;
    // 1 opens the text editor and 2 the list. -1 merely lets a key press or double click open the
    // text editor, -2 opens nothing, and 0 starts no timer.
    FTimerTag = type == etEditor ? (enterEditMode ? 1 : -1) : type == etComboBox ? (enterEditMode ? 2 : -2) : 0;
    // SelectCell() runs before the cursor moves, while timerFired() works on the current cell; the
    // short delay lets the move finish first.
    FTimer.setInterval(10);
    if (FTimerTag != 0 && GetShowCol(col)) FTimer.start();
}

void TPolyxGrid::timerFired()
{
    // Makes the timer fire once per request. The column's edit type is checked again below because
    // the current cell may no longer be the one the request was made for.
    FTimer.stop();
    if (InMultipleLineEditor) return;
    const int c = Col(), r = Row();
    const TBaseColDef* def = ColDefs()->GetColDef(c);
    if ((FTimerTag == 1 || FTimerTag == -1) && def && def->GetEditType() == etEditor && r >= 1) {
        setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
        if (FTimerTag == 1) {
            edit(currentIndex());
            if (auto* line = qobject_cast<QLineEdit*>(FEditor.data())) line->selectAll();
        }
    }
    if ((FTimerTag == 2 || FTimerTag == -2) && def && def->GetEditType() == etComboBox && r >= 1 && FTimerTag == 2) {
        bool canShow = true;
        // The owner is asked only while the list is hidden. It can refuse through canShow, and a
        // handler that throws counts as a refusal.
        if (FCombo->isHidden() && OnInplaceComboBoxShowing)
            if (!runGuarded([&] { OnInplaceComboBoxShowing(canShow); })) canShow = false;
        if (canShow) {
            // PlaceComboBox() shows the list only while this is 1, so it is set first; comboExit()
            // sets it back to 0.
            FComboTag = 1;
            placeComboBox();
        }
    }
    FPrevTimerTag = FTimerTag;
    FTimerTag = 0;
}

bool TPolyxGrid::InEditMode() const { return FEditor != nullptr || FCombo->isVisible(); }

void TPolyxGrid::TurnOffEditors(bool force)
{
    // Stopping the timer first keeps a pending request from opening an editor again after this
    // call.
    FTimer.stop();
    FTimerTag = 0;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    comboExit();
    if (QWidget* editor = FEditor) {
        // Closing alone would not store the text, so it is committed first; NoHint keeps the view
        // from going on to another cell. With FEditor cleared, GetCells() reads the model again.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        FEditor = nullptr;
    }
    if (force) viewport()->update();
}

// Runs an owner's handler and turns whatever it throws into an error message and a false result,
// so that no exception travels on into Qt's event handling.
bool TPolyxGrid::runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

bool TPolyxGrid::CellSelect(int col, int row)
{
    if (col < 1 || row < 1 || col >= ColCount() || row >= RowCount()) return false;
    // False does not always mean that the cursor stayed: for a hidden target SelectCell() may
    // already have moved it to a visible neighbour.
    if (!SelectCell(col, row)) return false;
    setCurrentCell(col, row);
    return true;
}

bool TPolyxGrid::SelectCell(int col, int row)
{
    // During sorting and the grid's own cursor moves nothing is validated, reported or opened;
    // just the value to compare with is renewed.
    if (FSkipValidation || FSorting || FSettingCell) {
        OldValue = GetCells(col, row);
        return true;
    }
    if (!IsCurrCellOk()) return false;
    const int curCol = Col(), curRow = Row();
    if (col != curCol && col >= 1 && col < ColCount() && !GetShowCol(col)) {
        // Skips a hidden column in the direction of travel. The nested CellSelect() makes the move
        // itself, so false is returned to stop the caller from going to the hidden cell.
        const int target = col > curCol ? NextVisibleCol(col) : PrevVisibleCol(col);
        if (target >= 1) CellSelect(target, row);
        return false;
    }
    if (row != curRow && row >= 1 && row < RowCount() && !GetShowRow(row)) {
        const int target = row > curRow ? NextVisibleRow(row) : PrevVisibleRow(row);
        if (target >= 1) CellSelect(col, target);
        return false;
    }
    if (col == 0 || IsRangeSelectOn()) TurnOffEditors(!IsRangeSelectOn());
    else UpdateEditorMode(col, row, true);
    // The editors are closed by now, so this compares the stored text of the cell being left. It
    // has to come before OldValue takes the new cell's text. The row check covers a cursor row
    // that no longer exists.
    if (!FSelecting && FFiltering == 0 && !IsRangeSelectOn() && curCol >= 1 && curRow >= 1 && curRow < RowCount()
        && OnCellValueChangedEvent && GetCells(curCol, curRow) != OldValue)
        runGuarded([&] { OnCellValueChangedEvent(curCol, curRow); });
    OldValue = GetCells(col, row);
    return true;
}

void TPolyxGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Every move was asked for through SelectCell; a move of the view's own
    // (rows taken away under the cursor) only renews OldValue.
    OldValue = current.isValid() ? GetCells(current.column() + 1, current.row() + 1) : QString();
}

QModelIndex TPolyxGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (!target.isValid() || target == currentIndex()) return target;
    // Returning the current index makes the view stay put. After a hidden target it is already the
    // neighbour that SelectCell() moved to.
    if (!SelectCell(target.column() + 1, target.row() + 1)) return currentIndex();
    return target;
}

void TPolyxGrid::Flush()
{
    const int c = Col(), r = Row();
    if (c < 1 || r < 1) return;
    if (OnCellValueChangedEvent && GetCells(c, r) != OldValue) runGuarded([&] { OnCellValueChangedEvent(c, r); });
    // The result is not used: on leaving the grid the validator is still run, but it cannot hold
    // the focus back.
    ValidateCell(c, r);
}

void TPolyxGrid::Saved()
{
    // Commits the open text first, so that OldValue is renewed from what is stored and the cell
    // counts as unchanged.
    TurnOffEditors(true);
    OldValue = Col() >= 1 && Row() >= 1 ? GetCells(Col(), Row()) : QString();
}

void TPolyxGrid::DoUndo()
{
    if (auto* edit = qobject_cast<QLineEdit*>(FEditor.data())) edit->undo();
}

void TPolyxGrid::UpdateGrid()
{
    FReopenOnClear = false;
    ClearRangeSelection(true);
    TurnOffEditors(true);
    TurnOnEditors(true);
}

void TPolyxGrid::focusMoved(QWidget* old, QWidget* now)
{
    Q_UNUSED(old);
    // The drop-down list's pop-up is a window of its own below the list.
    auto inside = [this](QWidget* w) {
        // Parent links lead across window borders, so the list's pop-up is found to belong to the
        // grid.
        for (; w; w = w->parentWidget())
            if (w == this) return true;
        return false;
    };
    if (inside(now)) {
        // Entering the grid; a move inside it (editor, list) keeps OldValue.
        if (!FHasFocus && Col() >= 1 && Row() >= 1) OldValue = GetCells(Col(), Row());
        FHasFocus = true;
        return;
    }
    // Only another control of the same window takes the focus from the
    // grid: a message box or another window leaves the grid as it is.
    if (!FHasFocus || !now || now->window() != window()) return;
    FHasFocus = false;
    // Committing first lets Flush() report and validate the stored text, and the exit handler runs
    // after both.
    TurnOffEditors(false);
    Flush();
    if (OnExitAfterUpdate) runGuarded(OnExitAfterUpdate);
}
