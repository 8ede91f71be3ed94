// The translation grid widget: fixed header row and index column as the
// view's headers, hidden rows and columns, widths in the settings, sorting
// with the current item kept, the range selection on the index column and
// header dragging from 6 pixels on.
#include "translationkernel/PolyxGrid.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxGridFont.h"
#include "translationkernel/PolyxGridValidate.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "hostcore/Settings.h"
#include "loom/Fonts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace polyxgridwidget {

// Columns without a font of their own use the fallback, which callers take from the grid or from
// the default grid font.
QFont fontOf(const TFont* font, const QFont& fallback) { return font ? font->ToQFont() : fallback; }

// Offers the items below a text editor: a completer that lists them all,
// opened while typing or by the editor's drop-down button.
void attachPickList(QLineEdit* line, const QStringList& items)
{
    // The line edit is the completer's parent, so the completer goes away with the editor and the
    // lambda below cannot outlive it.
    auto* completer = new QCompleter(items, line);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    line->setCompleter(completer);
    QAction* drop = line->addAction(line->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("PickListButton"));
    QObject::connect(drop, &QAction::triggered, line, [completer] {
        // Clears the prefix left over from typing before the list is opened by the button.
        completer->setCompletionPrefix(QString());
        completer->complete();
    });
}

} // namespace polyxgridwidget

using namespace polyxgridwidget;

// Paints one data cell (PolyxGridDraw.cpp).
void PolyxPaintGridCell(TPolyxGrid* grid, QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index);
void PolyxInstallGridHeaders(TPolyxGrid* grid);

// The in-place text editor: takes the column's font and tells the grid it is open.
class TPolyxGridDelegate : public QStyledItemDelegate {
public:
    explicit TPolyxGridDelegate(TPolyxGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Grid columns and rows count from 1 because 0 is the index column or the header row,
        // while model indexes count from 0. The + 1 and - 1 throughout this code convert between
        // the two.
        if (const TBaseColDef* def = grid_->ColDefs()->GetColDef(index.column() + 1)) {
            editor->setFont(fontOf(def->GetFont(), grid_->font()));
            // The language whose code page the editor's font serves.
            if (ReferenceFont && def->GetFont())
                grid_->FEditorLCID =
                    ReferenceFont->GetLCID(def->GetFont(), grid_->Model()->OrigLCID(), grid_->Model()->XlatLCID());
        }
        // The grid keeps track of its open editor through this pointer. eventFilter() needs it to
        // tell the editor's keys from those of other objects.
        grid_->FEditor = editor;
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && grid_->OnGetPickListItems) {
            QStringList items;
            TPolyxGrid::runGuarded([&] { items = grid_->OnGetPickListItems(index.column() + 1, index.row() + 1); });
            // An empty list leaves the editor plain, without a drop-down button.
            if (!items.isEmpty()) attachPickList(line, items);
        }
        return editor;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PolyxPaintGridCell(grid_, painter, option, index);
    }
    // Tab, Shift+Tab and Esc in the text editor belong to the grid.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && object == grid_->FEditor.data()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The base class handles Tab, Backtab and Esc itself by closing the editor. The grid
            // must see the key first, and returning true keeps the base class from acting on it as
            // well.
            if (grid_->editorKey(key)) return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Cleared only if it still points to this editor, since another one may have been opened
        // before the old one is destroyed.
        if (grid_->FEditor == editor) grid_->FEditor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

private:
    TPolyxGrid* grid_;
};

TPolyxGrid::TPolyxGrid(QWidget* parent, std::unique_ptr<TBaseColDefs> colDefs)
    : QTableView(parent), FModel(new TPolyxGridModel(this, std::move(colDefs)))
{
    setModel(FModel);
    setItemDelegate(new TPolyxGridDelegate(this));
    // Comes before any connection or event filter is attached, so those below act on the headers
    // this call leaves in place.
    PolyxInstallGridHeaders(this);
    // A double click on a column's split line fits that column to its text.
    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int logical) { ResizeCol(logical + 1); });
    createComboBox();
    // The top-left cell selects nothing; a plain left click goes to the owner.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Removes the table view's built-in reaction to the corner button, which would select
        // everything.
        disconnect(corner, &QAbstractButton::clicked, this, nullptr);
        corner->installEventFilter(this);
        FCorner = corner;
    }
    FTimer.setSingleShot(true);
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] { timerFired(); });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Qt opens no editor by itself. Editing starts only where the grid asks for it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setDefaultSectionSize(FModel->DefaultRowHeight());
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        if (oldVisual == newVisual) return;
        // The columns move for real (definitions and widths); the header's
        // own visual order stays the identity.
        horizontalHeader()->blockSignals(true);
        horizontalHeader()->moveSection(newVisual, oldVisual);
        horizontalHeader()->blockSignals(false);
        ColumnMoved(oldVisual + 1, newVisual + 1);
    });
    if (PolyxGridFonts) PolyxGridFonts->AddFontChangeEvent(this, [this](TPolyxGridFonts*) { AdjustRowHeight(); });
    FFocusHook =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { focusMoved(old, now); });
    ClearRangeSelection(true);
}

TPolyxGrid::~TPolyxGrid()
{
    // The connection is bound to this object, but Qt would drop it only in the base destructor. A
    // focus change during that teardown would call into a grid whose own members are already gone.
    disconnect(FFocusHook);
    // The font set outlives the grid and holds a handler that captures it, so the handler has to
    // be removed here.
    if (PolyxGridFonts) PolyxGridFonts->RemoveFontChangeEvent(this);
}

void TPolyxGrid::SetColCount(int count)
{
    FModel->SetColCount(count);
    // Keeps one slot for each column, the index column included. New slots hold 0, which
    // ShowColumn() reads as no width known.
    FHiddenWidths.resize(std::max(count, 1), 0);
}

int TPolyxGrid::Col() const
{
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.column() + 1 : -1;
}

int TPolyxGrid::Row() const
{
    const QModelIndex c = currentIndex();
    return c.isValid() ? c.row() + 1 : -1;
}

void TPolyxGrid::setCurrentCell(int col, int row)
{
    // Positions outside the data cells are ignored, among them the -1 that Col() and Row() give
    // without a current cell. With a ColCount() of 5, columns 1 to 4 are accepted.
    if (col < 1 || row < 1 || col >= ColCount() || row >= RowCount()) return;
    // Raised around the call because the selection model reports the change of cell before
    // setCurrentIndex() returns.
    FSettingCell = true;
    selectionModel()->setCurrentIndex(FModel->index(row - 1, col - 1), QItemSelectionModel::ClearAndSelect);
    FSettingCell = false;
}

// ---- rows ---------------------------------------------------------------------------

void TPolyxGrid::SetShowRow(int row, bool show)
{
    if (row < 1 || row >= RowCount()) return;
    if (!show && FModel->GetShowRow(row)) {
        FModel->SetShowRowHeight(row, false);
        setRowHidden(row - 1, true);
        // A hidden row cannot stay current. The next visible row below is tried first, then the
        // one above. If there is neither, the current cell is left alone.
        if (row == Row()) {
            int target = FModel->NextVisibleRow(row);
            if (target < 1) target = FModel->PrevVisibleRow(row);
            if (target >= 1) CellSelect(Col(), target);
        }
    } else if (show && !FModel->GetShowRow(row)) {
        FModel->SetShowRowHeight(row, true);
        setRowHidden(row - 1, false);
    }
}

void TPolyxGrid::ClearGrid()
{
    BeginUpdate();
    const bool filtering = FFiltering;
    ++FFiltering; // no cell change is reported while the rows go
    FModel->ClearGrid();
    for (int r = 0; r < FModel->rowCount(); ++r) setRowHidden(r, false);
    FFiltering = filtering;
    // The anchor of a range selection refers to a row that no longer exists.
    FSelRow = -1;
    EndUpdate(true);
}

// ---- columns ------------------------------------------------------------------------

int TPolyxGrid::ColWidth(int col) const
{
    if (col == 0) return verticalHeader()->isHidden() ? -GridLineWidth() : verticalHeader()->width();
    if (col < 0 || col >= ColCount()) return 0;
    // A hidden column reports a negative width instead of 0. HideColumn(), ShowColumn() and
    // SaveColumnWidth() rely on the sign to tell whether a column is visible.
    return isColumnHidden(col - 1) ? -GridLineWidth() : columnWidth(col - 1);
}

void TPolyxGrid::SetColWidth(int col, int width)
{
    if (col < 1 || col >= ColCount()) return;
    // Accepts what ColWidth() returns, so a saved list of widths can be written back and hides the
    // same columns again. DeleteColumn() and ColumnMoved() depend on this.
    if (width < 0) {
        setColumnHidden(col - 1, true);
        return;
    }
    setColumnHidden(col - 1, false);
    setColumnWidth(col - 1, width);
}

int TPolyxGrid::ShownColCount() const
{
    int n = 0;
    // Counts the index column as well, since the loop starts at 0.
    for (int c = 0; c < ColCount(); ++c)
        if (GetShowCol(c)) ++n;
    return n;
}

int TPolyxGrid::NextVisibleCol(int col) const
{
    // Starts at 1 at the earliest, so the index column is never the result, not even when col is
    // -1. The result is -1 when no visible column follows.
    for (int c = std::max(col + 1, 1); c < ColCount(); ++c)
        if (GetShowCol(c)) return c;
    return -1;
}

int TPolyxGrid::PrevVisibleCol(int col) const
{
    // A column past the end is brought back into range first: with a ColCount() of 5, a col of 9
    // starts the search at 4.
    for (int c = std::min(col, ColCount()) - 1; c >= 1; --c)
        if (GetShowCol(c)) return c;
    return -1;
}

bool TPolyxGrid::HideColumn(int col)
{
    if (col < 1 || col >= ColCount() || ColWidth(col) < 1) return false;
    if (col == Col()) {
        int target = NextVisibleCol(col);
        if (target < 1) target = PrevVisibleCol(col);
        // Leaving the current cell can be refused. The column then stays visible and the caller
        // gets false, so the cell is not hidden while it is still current.
        if (target >= 1 && !CellSelect(target, Row())) {
            viewport()->update();
            return false;
        }
    }
    // Read before the column is hidden, as ColWidth() gives only a negative marker afterwards. It
    // is kept in the definition and in FHiddenWidths, because ShowColumn() uses the second when a
    // column has no definition.
    const int width = ColWidth(col);
    FHiddenWidths.resize(std::max<size_t>(FHiddenWidths.size(), size_t(ColCount())), 0);
    FHiddenWidths[col] = width;
    if (TBaseColDef* def = ColDefs()->GetColDef(col)) def->SetWidth(width);
    setColumnHidden(col - 1, true);
    viewport()->update();
    return true;
}

bool TPolyxGrid::ShowColumn(int col)
{
    if (col < 1 || col >= ColCount() || ColWidth(col) > 0) return false;
    const TBaseColDef* def = ColDefs()->GetColDef(col);
    // The definition's width wins over the remembered one. If neither gives a positive width, the
    // column is fitted to its text.
    const int width = def ? def->GetWidth() : (col < int(FHiddenWidths.size()) ? FHiddenWidths[col] : 0);
    setColumnHidden(col - 1, false);
    if (width > 0) setColumnWidth(col - 1, width);
    else ResizeCol(col);
    return true;
}

void TPolyxGrid::SaveColumnWidth(const QString& key)
{
    kx::SettingsUpdate bracket;
    TRegistry reg;
    if (!reg.OpenKey(key, true)) return;
    const int last = std::min(ColDefs()->Count(), ColCount()) - 1;
    for (int c = 1; c <= last; ++c) {
        int value = ColWidth(c);
        if (value < 0) {
            const TBaseColDef* def = ColDefs()->GetColDef(c);
            // Hidden columns are stored with their width negated, so one number holds both facts:
            // a column hidden at 80 is saved as -80.
            value = -(def ? def->GetWidth() : FHiddenWidths[c]);
        }
        reg.WriteInteger(QStringLiteral("ColWidth%1").arg(c), value);
    }
}

void TPolyxGrid::LoadColumnWidth(const QString& key)
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) return;
    for (int c = 1; c < ColCount(); ++c) {
        const QString name = QStringLiteral("ColWidth%1").arg(c);
        if (!reg.ValueExists(name) || reg.GetDataType(name) != rdInteger) continue;
        const int value = reg.ReadInteger(name);
        // The column is first shown at its full width, because HideColumn() refuses a column that
        // is not visible and takes the width to remember from it. A stored -80 thus ends hidden
        // with 80 remembered. Missing values and other data types leave the column unchanged.
        SetColWidth(c, value < 0 ? -value : value);
        if (value < 0) HideColumn(c);
    }
}

void TPolyxGrid::ResizeCol(int col)
{
    if (col < 1 || col >= ColCount()) return;
    const TBaseColDef* def = ColDefs()->GetColDef(col);
    const QFontMetrics header(horizontalHeader()->font());
    const QFontMetrics cells(fontOf(def ? def->GetFont() : nullptr, font()));
    // The caption is measured in the header's font and the cells in the column's font. Each row is
    // measured, hidden ones too, so the cost grows with the number of rows.
    int widest = header.horizontalAdvance(GetCells(col, 0));
    for (int r = 1; r < RowCount(); ++r) widest = std::max(widest, cells.horizontalAdvance(GetCells(col, r)));
    // Fitting a column also makes it visible, which ShowColumn() relies on only for the width.
    setColumnHidden(col - 1, false);
    setColumnWidth(col - 1, widest + PPI96(5, 96) + horizontalHeader()->height());
}

void TPolyxGrid::DeleteColumn(int col)
{
    if (col < 1 || col >= ColCount()) return;
    std::vector<int> widths;
    // The widths are recorded before the column count changes and written back by position
    // afterwards. Deleting column 2 from w0, w1, w2, w3 leaves w0, w1, w3, so the old column 3
    // keeps its width as column 2. Hidden columns carry negative values and are hidden again.
    for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidth(c));
    widths.erase(widths.begin() + col);
    if (col < int(FHiddenWidths.size())) FHiddenWidths.erase(FHiddenWidths.begin() + col);
    if (col < ColDefs()->Count()) ColDefs()->Delete(col);
    SetColCount(ColCount() - 1);
    for (int c = 1; c < ColCount(); ++c) SetColWidth(c, widths[c]);
}

void TPolyxGrid::ColumnMoved(int from, int to)
{
    if (from < 1 || to < 1 || from >= ColCount() || to >= ColCount() || from == to) return;
    std::vector<int> widths;
    for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidth(c));
    FHiddenWidths.resize(std::max<size_t>(FHiddenWidths.size(), size_t(ColCount())), 0);
    // Here, to is the final position in both directions, since the insert happens after the erase.
    // Moving 1 to 3 in 0, a, b, c, d gives 0, b, c, a, d.
    auto moveOne = [from, to](auto& v) {
        auto item = v[from];
        v.erase(v.begin() + from);
        v.insert(v.begin() + to, item);
    };
    moveOne(widths);
    moveOne(FHiddenWidths);
    if (from < ColDefs()->Count() && to < ColDefs()->Count()) ColDefs()->MoveDef(from, to);
    for (int c = 1; c < ColCount(); ++c) SetColWidth(c, widths[c]);
    // The captions belong to the definitions that have just moved, so the header is told to read
    // all of them again.
    emit FModel->headerDataChanged(Qt::Horizontal, 0, FModel->columnCount() - 1);
    viewport()->update();
    // Called last, when definitions, widths and hidden columns already agree with the new order.
    if (OnColumnMoved) runGuarded([&] { OnColumnMoved(from, to); });
}

// ---- update brackets ------------------------------------------------------------------

int TPolyxGrid::BeginUpdate()
{
    ++FUpdating;
    // An open editor is closed before painting stops, since its cell may move or vanish inside the
    // bracket.
    TurnOffEditors(false);
    setUpdatesEnabled(false);
    return FUpdating;
}

void TPolyxGrid::EndUpdate(bool doInvalidate)
{
    setUpdatesEnabled(true);
    if (FUpdating > 0) --FUpdating;
    if (doInvalidate) viewport()->update();
}

void TPolyxGrid::ForceEndUpdate(bool doInvalidate)
{
    // Drops all open brackets at once: with three pending, the counter goes to 0 and EndUpdate()
    // then turns painting on again.
    FUpdating = 0;
    EndUpdate(doInvalidate);
}

int TPolyxGrid::BeginFiltering()
{
    // Raised before BeginUpdate(), which closes the editor, so that step already counts as
    // filtering. EndFiltering() lowers it last for the same reason.
    ++FFiltering;
    BeginUpdate();
    return FFiltering;
}

int TPolyxGrid::EndFiltering()
{
    EndUpdate(true);
    if (FFiltering > 0) --FFiltering;
    return FFiltering;
}

// ---- sorting --------------------------------------------------------------------------

void TPolyxGrid::SortCol(int col, TSortDirection forceSortDirection)
{
    // Two rows are the header and a single data row, so there is nothing to sort.
    if (RowCount() == 2) {
        viewport()->update();
        return;
    }
    TurnOffEditors(true);
    const int col0 = Col();
    int row = Row();
    TWaitCursor wait(false);
    BeginUpdate();
    FSorting = true;
    // Runs on the normal path and on the error path, so an exception does not leave the grid with
    // painting off or FSorting set. It captures row by reference and so sees the new position that
    // SortRows() returns. If sorting throws, the old row is selected again.
    auto finish = [&] {
        EndUpdate(true);
        // Hidden rows follow their items.
        for (int r = 1; r < RowCount(); ++r) {
            const bool hidden = !FModel->GetShowRow(r);
            if (isRowHidden(r - 1) != hidden) setRowHidden(r - 1, hidden);
        }
        // Done while FSorting is still set, so this change of cell can be told from one made by
        // the user.
        if (row >= 1) setCurrentCell(col0, row);
        FSorting = false;
        OldValue = GetCells(Col(), Row());
        TurnOnEditors(true);
    };
    try {
        TBaseColDef* def = ColDefs()->GetColDef(col);
        TSortDirection d = forceSortDirection;
        // Without a forced direction the column alternates: ascending becomes descending, and
        // anything else becomes ascending.
        if (d == sdNone) d = def && def->GetSortDirection() == sdUp ? sdDown : sdUp;
        // Takes the current row and returns where its item went, which lets finish() select the
        // same item instead of the same position.
        row = FModel->SortRows(col, d, row);
        if (def) def->SetSortDirection(d);
        // Only the sorted column keeps a direction, which also means that returning to another
        // column starts ascending.
        for (int c = 0; c < ColDefs()->Count(); ++c)
            if (c != col) ColDefs()->GetColDef(c)->SetSortDirection(sdNone);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool TPolyxGrid::CompareCellTypes(QPoint cell1, QPoint cell2) const
{
    // Points are read as x for the column and y for the row.
    return PolyxSameValueKind(GetCells(cell1.x(), cell1.y()), GetCells(cell2.x(), cell2.y()));
}

void TPolyxGrid::PolyxInvalidateRow(int row)
{
    if (row < 1 || row >= RowCount()) return;
    const int y = rowViewportPosition(row - 1);
    // The row lies completely above the visible part. At y = -10 with a height of 20, the lower 10
    // pixels can still be seen and are repainted.
    if (y < 0 && y + rowHeight(row - 1) <= 0) return;
    viewport()->update(QRect(0, y, viewport()->width(), rowHeight(row - 1)));
    verticalHeader()->viewport()->update();
}

// ---- range selection ------------------------------------------------------------------

bool TPolyxGrid::SelectRow(int row, bool setAnchor, bool toggle)
{
    // Starting a new range leaves the current cell, so that cell has to be acceptable first. This
    // check is made before FSkipValidation turns off the one that would go with the move.
    if (setAnchor && !IsCurrCellOk()) return false;
    if (row < 1 || row >= RowCount()) return false;
    FSkipValidation = true;
    // Col() is -1 without a current cell, so the first data column is used then.
    setCurrentCell(std::max(Col(), 1), row);
    FSkipValidation = false;
    if (setAnchor) FSelRow = row;
    FModel->SetSelected(row, toggle ? !FModel->GetSelected(row) : true);
    viewport()->update();
    return true;
}

void TPolyxGrid::SelectRows(int a, int b, bool moveRow)
{
    // The two ends may come in either order: 7 and 3 select rows 3 to 7. Rows outside the range
    // are deselected. FSelRow is not touched, so a range can be stretched again from the same
    // anchor.
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int r = 1; r < RowCount(); ++r) FModel->SetSelected(r, r >= lo && r <= hi);
    if (moveRow) {
        FSkipValidation = true;
        setCurrentCell(std::max(Col(), 1), hi);
        FSkipValidation = false;
    }
    viewport()->update();
}

void TPolyxGrid::SelectAllRows()
{
    // The first call sets the anchor to row 1 and fails if the current cell is not acceptable, in
    // which case the selection stays as it was.
    if (SelectRow(1, true, false)) SelectRows(FSelRow, RowCount() - 1, true);
}

void TPolyxGrid::ClearRangeSelection(bool force)
{
    if (!force && !IsRangeSelectOn()) return;
    FSelecting = false;
    FSelRow = -1;
    for (int r = 1; r < RowCount(); ++r) FModel->SetSelected(r, false);
    if (hasFocus()) {
        // A false FReopenOnClear skips the reopening of the editor once and then resets itself to
        // true. Without the focus the flag is left alone.
        if (FReopenOnClear) TurnOnEditors(false);
        else FReopenOnClear = true;
    }
    viewport()->update();
}

bool TPolyxGrid::SelectionIsContigous()
{
    if (!IsRangeSelectOn()) return true;
    int r = 1;
    while (r < RowCount() && !FModel->GetSelected(r)) ++r;
    // Range selection is on but no row is selected. The stale state is cleared, so this query can
    // change the grid.
    if (r >= RowCount()) {
        ClearRangeSelection(true);
        return true;
    }
    while (r < RowCount() && FModel->GetSelected(r)) ++r;
    // The first block of selected rows has ended, and one more selected row means a gap. With rows
    // 2, 3 and 5 the block ends at 4 and row 5 gives false.
    for (; r < RowCount(); ++r)
        if (FModel->GetSelected(r)) return false;
    return true;
}

// ---- languages ------------------------------------------------------------------------

void TPolyxGrid::SetOrigLCID(std::uint32_t lcid)
{
    FModel->SetOrigLCID(lcid);
    // The fonts depend on the column languages, so the row height has to be worked out again.
    AdjustRowHeight();
}

void TPolyxGrid::SetXlatLCID(std::uint32_t lcid)
{
    FModel->SetXlatLCID(lcid);
    AdjustRowHeight();
}

void TPolyxGrid::AdjustRowHeight()
{
    const QFont base = fontOf(PolyxGridDefaultFont, font());
    const int header = QFontMetrics(base).height() + PPI96(4, 96);
    int rows = header;
    for (int c = 0; c < ColDefs()->Count(); ++c) {
        const TBaseColDef* def = ColDefs()->GetColDef(c);
        // Rows are as high as the tallest column font needs, but not lower than the header, which
        // uses the base font alone.
        rows = std::max(rows, QFontMetrics(fontOf(def->GetFont(), base)).height() + PPI96(4, 96));
    }
    if (rows != FModel->DefaultRowHeight()) {
        FModel->SetDefaultRowHeight(rows);
        verticalHeader()->setDefaultSectionSize(rows);
        // Every row takes the new height, hidden ones included.
        for (int r = 0; r < FModel->rowCount(); ++r)
            if (isRowHidden(r)) setRowHidden(r, false);
    }
    horizontalHeader()->setMinimumHeight(header);
    viewport()->update();
}

// ---- validation of one cell -------------------------------------------------------------

bool ValidateGridEntry(TPolyxGridModel* grid, int origCol, int currCol, int row, bool checkFormat, bool checkEscapes,
                       QChar quoteChar)
{
    if (!grid) return true;
    const QString orig = grid->GetCells(origCol, row);
    const QString before = grid->GetCells(currCol, row);
    QString curr = before;
    // Without an options object, strings are quoted automatically.
    const bool autoQuote = PolyxINTOptionProps ? PolyxINTOptionProps->AutomaticQuoteStrings.Value() : true;
    // ValidateEntry() may change curr, for example by adding quotes, so the earlier text is kept
    // in before for the comparison.
    const bool ok = ValidateEntry(orig, curr, checkFormat, checkEscapes, quoteChar, autoQuote);
    // Written back only when the text really changed, and also when the check failed, so the cell
    // can change although the result is false.
    if (curr != before) grid->SetCells(currCol, row, curr);
    return ok;
}
