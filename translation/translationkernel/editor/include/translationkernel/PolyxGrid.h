// The translation grid: a table view over TPolyxGridModel with a fixed
// header row (the horizontal header) and a fixed index column (the vertical
// header).  Coordinates are those of the grid: row 0 is the header row and
// column 0 the index column.  Hidden columns and rows, widths kept in the
// settings, sorting with the current item kept, the multi-row range
// selection on the index column, and header dragging from 6 pixels on.
#pragma once

#include "translationkernel/Export.h"
#include "translationkernel/PolyxGridModel.h"

#include <QColor>
#include <QComboBox>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

class QPainter;

class TPolyxGrid;

// The in-place drop-down list of a grid, over the cell it was last placed on.
class TRANSLATIONKERNEL_EXPORT TPolyxComboBox : public QComboBox {
public:
    explicit TPolyxComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    int Col = -1;
    int Row = -1;
    QPoint Coord{-1, -1};
    int MaxHistory = 20; // kept for callers
    // On dropping down the list is as wide as its widest entry.
    bool AdjustDroppedWidth = true;
    std::function<void()> OnCloseUp;
    std::function<void()> OnDropDown;
    TPolyxGrid* GridControl = nullptr;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // The width the dropped list takes with AdjustDroppedWidth.
    int DroppedWidth() const;
    void showPopup() override;
    void hidePopup() override;

private:
    bool FReadOnly = false;
};

class TRANSLATIONKERNEL_EXPORT TPolyxGrid : public QTableView {
public:
    using TFixedClickEvent =
        std::function<void(int index, Qt::KeyboardModifiers shift, int oldX, int oldY, int x, int y)>;

    explicit TPolyxGrid(QWidget* parent = nullptr, std::unique_ptr<TBaseColDefs> colDefs = nullptr);
    ~TPolyxGrid() override;

    TPolyxGridModel* Model() const { return FModel; }
    TBaseColDefs* ColDefs() const { return FModel->ColDefs(); }

    // ---- events of the owner ----
    std::function<void(int col, int row)> OnCellValueChangedEvent;
    TFixedClickEvent OnFixedColClick;
    TFixedClickEvent OnFixedRowClick;
    std::function<void()> OnHomeClick;
    std::function<void(int from, int to)> OnColumnMoved;
    // After the grid lost the focus and flushed its cell.
    std::function<void()> OnExitAfterUpdate;
    // After a data cell was painted, with the painter in the cell's state.
    std::function<void(int col, int row, QPainter* painter, const QRect& rect)> OnDrawCell;
    // The pick list of a cell: when it is not empty the cell's text editor
    // offers these items in a drop-down list (while typing, or by its
    // drop-down button); the text stays free to type.
    std::function<QStringList(int col, int row)> OnGetPickListItems;
    // The grid's pop-up menu, opened by the context menu while the current
    // cell may be left; the grid does not own it.
    QPointer<QMenu> PopupMenu;

    // Runs an owner's handler; one that raises shows its message and
    // answers false, and the grid stays as it is.
    static bool runGuarded(const std::function<void()>& handler);

    // ---- dimensions and cells ----
    int RowCount() const { return FModel->RowCount(); }
    int ColCount() const { return FModel->ColCount(); }
    void SetRowCount(int count) { FModel->SetRowCount(count); }
    void SetColCount(int count);
    // The open text editor's text for its own cell, else the owner's.
    QString GetCells(int col, int row) const;
    void SetCells(int col, int row, const QString& value);
    int Col() const;
    int Row() const;
    int GridLineWidth() const { return 1; }

    // ---- the current cell ----
    // False outside the data cells or when the current cell may not be left.
    bool CellSelect(int col, int row);
    // Moves the current cell without asking the select-cell handler.
    void SetCurrentCell(int col, int row) { setCurrentCell(col, row); }
    // The grid's own select-cell handler, asked before the current cell
    // moves to (col, row), also when it stays: true when the current cell
    // may be left.  A move onto a hidden column or row is refused and the
    // cursor goes to the next shown one beyond it.  An allowed move arms the
    // editors of the new cell, reports a changed cell that is left and
    // takes the new cell's text as OldValue.
    bool SelectCell(int col, int row);
    // The current cell passes its column's validation handler.
    bool IsCurrCellOk();
    QString OldValue;

    // ---- editing ----
    // The 10 ms timer opens the editor of the current cell after the cursor
    // stopped; every move re-arms it.
    void UpdateEditorMode(int col, int row, bool enterEditMode);
    void TurnOnEditors(bool enterEditMode) { UpdateEditorMode(Col(), Row(), enterEditMode); }
    // Stores and closes an open editor.
    void TurnOffEditors(bool force);
    bool InEditMode() const;
    QWidget* InplaceEditor() const { return FEditor; }
    // The language whose code page the text editor's font serves.
    std::uint32_t EditorLCID() const { return FEditorLCID; }
    bool ValidateCell(int col, int row);
    // Reports the current cell when its text differs from OldValue, then
    // runs its validation (the result is not used).
    virtual void Flush();
    // After the owner saved: the editors close and OldValue is reloaded.
    void Saved();
    // The open text editor's undo.
    void DoUndo();
    // Clears the range selection and reopens the editor of the current cell.
    void UpdateGrid();
    const QTimer& EditTimer() const { return FTimer; }
    int TimerTag() const { return FTimerTag; }
    int PrevTimerTag() const { return FPrevTimerTag; }
    // The in-place drop-down list of etComboBox columns; the owner fills it
    // and chooses its entry in OnInplaceComboBoxShowing, which may veto it.
    TPolyxComboBox* InplaceComboBox() const { return FCombo; }
    std::function<void(bool& canShow)> OnInplaceComboBoxShowing;
    std::function<void()> OnInplaceComboBoxCloseUp;
    std::function<void()> OnInplaceComboBoxDropDown;
    // Puts the list over (col, row); it shows only with tag 1 and outside a
    // filter pass.
    void PlaceComboBox(int col, int row);
    bool HasData = true;
    bool InMultipleLineEditor = false;

    // ---- drawing ----
    // The grid column that shows the status; -1 when none.
    int StatusCol = -1;
    // Brush and font colours of a data cell by the colour schemes (or the
    // system colours with colours off): the highlight, the edit or the
    // non-edit colours.
    std::pair<QColor, QColor> CellColors(int col, int row) const;
    // The status marker colour of a data row; invalid when no marker is drawn.
    QColor StatusMarkerColor(int row) const;
    // The cell counts as highlighted: the current cell without a range
    // selection, or a row of the range selection.
    bool IsHighlighted(int col, int row) const;

    // ---- rows ----
    bool GetShowRow(int row) const { return FModel->GetShowRow(row); }
    // Hiding the current row moves the cursor to the next shown row below,
    // else the nearest above.
    void SetShowRow(int row, bool show);
    int NextVisibleRow(int row) const { return FModel->NextVisibleRow(row); }
    int PrevVisibleRow(int row) const { return FModel->PrevVisibleRow(row); }
    int UnfilteredRowCount() const { return FModel->UnfilteredRowCount(); }
    int SelectedRows() const { return IsRangeSelectOn() ? FModel->SelectedShownRows() : 0; }
    void ClearGrid();

    // ---- columns ----
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    bool GetShowCol(int col) const { return col >= 0 && col < ColCount() && ColWidth(col) > 0; }
    int ShownColCount() const;
    int NextVisibleCol(int col) const;
    int PrevVisibleCol(int col) const;
    bool HideColumn(int col);
    bool ShowColumn(int col);
    void LoadColumnWidth(const QString& key);
    void SaveColumnWidth(const QString& key);
    void ResizeCol(int col);
    void DeleteColumn(int col);
    void ColumnMoved(int from, int to);

    // ---- update brackets and filtering ----
    int BeginUpdate();
    void EndUpdate(bool doInvalidate = true);
    void ForceEndUpdate(bool doInvalidate = true);
    int InUpdateMode() const { return FUpdating; }
    int BeginFiltering();
    int EndFiltering();
    int Filtering() const { return FFiltering; }

    // ---- sorting ----
    void SortCol(int col, TSortDirection forceSortDirection = sdNone);
    bool Sorting() const { return FSorting; }
    // The two cells (column, row) hold values of the same kind.
    bool CompareCellTypes(QPoint cell1, QPoint cell2) const;

    // ---- range selection ----
    bool IsRangeSelectOn() const { return FSelRow != -1; }
    // Repaint every cell of a row.
    void PolyxInvalidateRow(int row);
    void UpdateRow(int row) { PolyxInvalidateRow(row); }
    int SelRow() const { return FSelRow; }
    bool SelectRow(int row, bool setAnchor, bool toggle);
    void SelectRows(int a, int b, bool moveRow);
    void SelectAllRows();
    void ClearRangeSelection(bool force);
    bool SelectionIsContigous();
    bool Selecting() const { return FSelecting; }

    // ---- header dragging ----
    bool Moving() const { return FMoving; }
    void CancelMove(bool cancelMode);

    // ---- languages and row heights ----
    void SetOrigLCID(std::uint32_t lcid);
    void SetXlatLCID(std::uint32_t lcid);
    virtual void AdjustRowHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool indexColumnPress(QMouseEvent* e);
    bool headerPress(QMouseEvent* e);
    bool headerMove(QMouseEvent* e);
    bool headerRelease(QMouseEvent* e);
    void setCurrentCell(int col, int row);
    void reportCellChange();
    void moveRowsBy(int delta);
    void tabTo(bool forward);
    bool editorKey(QKeyEvent* e);
    void focusMoved(QWidget* old, QWidget* now);
    void timerFired();
    void createComboBox();
    void placeComboBox() { PlaceComboBox(Col(), Row()); }
    void replaceComboBox();
    void comboExit();
    void comboCloseUp();
    bool comboKey(QKeyEvent* e);
    friend class TPolyxGridDelegate;

    TPolyxGridModel* FModel;
    std::vector<int> FHiddenWidths; // the width a hidden column had, by grid column
    int FSelRow = -1;
    bool FSelecting = false;
    bool FMoving = false;
    bool FSorting = false;
    bool FSettingCell = false;
    bool FSkipValidation = false;
    bool FReopenOnClear = true;
    int FUpdating = 0;
    int FFiltering = 0;
    int FMouseDownCol = -1;
    int FMouseDownRow = -1;
    QPoint FPoint{-1, -1};
    QTimer FTimer;
    int FTimerTag = 0;
    int FPrevTimerTag = 0;
    QPointer<QWidget> FEditor;
    std::uint32_t FEditorLCID = 0;
    TPolyxComboBox* FCombo = nullptr;
    QWidget* FCorner = nullptr;
    int FComboTag = 0; // 1 while the list may show
    bool FKeyForwarded = false;
    QMetaObject::Connection FFocusHook;
    bool FHasFocus = false; // the grid or its editors had the focus last in their window
    int FCurrentCol = -1;
    int FCurrentRow = -1;
};

// Runs ValidateEntry on the cells (origCol, row) and (currCol, row) with the
// option "Automatically Quote Strings"; a translation the checks changed is
// written back through the owner's events.
TRANSLATIONKERNEL_EXPORT bool ValidateGridEntry(TPolyxGridModel* grid, int origCol, int currCol, int row,
                                                bool checkFormat, bool checkEscapes, QChar quoteChar);
