// The translation grid's data side: column definitions, row objects, hidden
// rows, lookups and the selection-sort order reached in O(n log n).
#include "translationkernel/PolyxGridModel.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGridFont.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>

// ---- column definitions ------------------------------------------------------------

TFont* TColDef::GetFont() const
{
    // Original and translation columns take their font by the grid's language, custom ones by
    // their own FLocaleID. Without a font table, or without a grid where one is needed, the
    // default font is used.
    switch (FLCIDType) {
    case LCIDOrig: return PolyxGridFonts && FGrid ? PolyxGridFonts->GetFont(FGrid->OrigLCID()) : PolyxGridDefaultFont;
    case LCIDXlat: return PolyxGridFonts && FGrid ? PolyxGridFonts->GetFont(FGrid->XlatLCID()) : PolyxGridDefaultFont;
    case LCIDCustom: return PolyxGridFonts ? PolyxGridFonts->GetFont(FLocaleID) : PolyxGridDefaultFont;
    case LCIDComment: return PolyxGridCommentFont;
    case LCIDDefault: break;
    }
    return PolyxGridDefaultFont;
}

void TColDef::SetFont(const TFont* font)
{
    // This writes into the font object GetFont finds, not into the column. Other columns that
    // resolve to the same object change with it.
    TFont* target = GetFont();
    if (target && font && target != font) target->Assign(*font);
}

void TBaseColDefs::Delete(int index)
{
    if (index >= 0 && index < int(FList.size())) FList.erase(FList.begin() + index);
}

// The target index is the definition's final place, counted after it was taken out. Moving 0 to 2
// in A, B, C, D leaves B, C, D and then gives B, C, A, D.
void TBaseColDefs::MoveDef(int from, int to)
{
    const int n = int(FList.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    auto def = std::move(FList[from]);
    FList.erase(FList.begin() + from);
    FList.insert(FList.begin() + to, std::move(def));
}

TBaseColDef* TColDefs::GetColDef(int index) const
{
    return index >= 0 && index < int(FList.size()) ? FList[index].get() : nullptr;
}

// The definition replaced here is destroyed, so pointers to it die. With an index out of range the
// list stays as it is and the definition passed in is destroyed instead.
void TColDefs::SetColDef(int index, std::unique_ptr<TBaseColDef> def)
{
    if (index >= 0 && index < int(FList.size())) FList[index] = std::move(def);
}

TColDef* TColDefs::Add(const QString& id, const QString& caption, const QString& actionCaption, TPolyxSortType sortType,
                       const TValidateEvent& validate, int enumOrd, TSortDirection sortDirection, TEditType editType,
                       TSyncIndex sync, TLCIDType lcidType)
{
    auto def = std::make_unique<TColDef>(FGrid, this);
    def->ID = id;
    def->SetCaption(caption);
    def->ActionCaption = actionCaption;
    def->SortType = sortType;
    def->SetValidate(validate);
    def->SetEnumOrd(enumOrd);
    def->SetSortDirection(sortDirection);
    def->SetEditType(editType);
    def->Sync = sync;
    def->SetLCIDType(lcidType);
    // The list keeps ownership. The pointer returned survives later additions and moves, since
    // these shift the owning pointers and not the object, and it ends with Delete or SetColDef on
    // that entry.
    TColDef* raw = def.get();
    FList.push_back(std::move(def));
    return raw;
}

// ---- the sort order -------------------------------------------------------------------

std::vector<int> PolyxSelectionSortOrder(int count, const std::function<int(int, int)>& compare, int factor)
{
    // order[p] is the original index of the row that ends at position p. The result is that of a
    // selection sort with swaps, which may reorder equal rows: values 2, 2, 1 give 2, 1, 0, where
    // a stable sort would give 2, 0, 1. A negative count gives an empty order.
    std::vector<int> order(std::max(count, 0));
    std::iota(order.begin(), order.end(), 0);
    if (count < 2) return order;

    // Rank every row once: equal values share a rank.
    std::vector<int> byValue = order;
    // After this the comparison is needed just once more for each neighbouring pair; the selection
    // itself works on whole numbers. compare must be consistent, as std::stable_sort requires.
    std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) { return compare(a, b) < 0; });
    std::vector<int> key(count);
    int rank = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0 && compare(byValue[k - 1], byValue[k]) != 0) ++rank;
        // Negating the ranks turns the order round while equal rows stay equal. Values 5, 3, 5
        // rank 1, 0, 1; with a negative factor they become -1, 0, -1 and the fives come first.
        key[byValue[k]] = factor < 0 ? -rank : rank;
    }

    // A minimum tree over positions of (key of the row there, position): its
    // least entry in [P, n) is the earliest row with the best value.
    int size = 1;
    while (size < count) size <<= 1;
    using Entry = std::pair<int, int>;
    // Larger than any real entry, so unused leaves never win a minimum.
    const Entry none{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    std::vector<Entry> tree(2 * size, none);
    // Rewrites the leaf of one position after its row changed, then recomputes its ancestors up to
    // the root at index 1.
    auto place = [&](int pos) {
        int i = pos + size;
        tree[i] = {key[order[pos]], pos};
        for (i >>= 1; i >= 1; i >>= 1) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    };
    // order still maps each position to itself here, so key[p] is the key of the row at p.
    for (int p = 0; p < count; ++p) tree[p + size] = {key[p], p};
    for (int i = size - 1; i >= 1; --i) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
    auto least = [&](int from) {
        Entry best = none;
        // Walks the half-open range [lo, hi) upwards from the leaves, taking a node whenever an
        // edge cuts through its parent. With count 5, size 8 and from 3, lo is 11 and hi is 13:
        // nodes 11 and 12 are taken, which are positions 3 and 4.
        int lo = from + size, hi = count - 1 + size + 1;
        while (lo < hi) {
            if (lo & 1) best = std::min(best, tree[lo++]);
            if (hi & 1) best = std::min(best, tree[--hi]);
            lo >>= 1;
            hi >>= 1;
        }
        return best;
    };
    for (int p = 0; p + 1 < count; ++p) {
        const int b = least(p).second;
        // The search starts at p, so b is never smaller. If they are equal, the row already stands
        // in its place.
        if (b > p) {
            std::swap(order[p], order[b]);
            place(p);
            place(b);
        }
    }
    return order;
}

// ---- the model ------------------------------------------------------------------------

TPolyxGridModel::TPolyxGridModel(QObject* parent, std::unique_ptr<TBaseColDefs> colDefs)
    : QAbstractTableModel(parent), FColDefs(colDefs ? std::move(colDefs) : std::make_unique<TColDefs>(this))
{
    // Row 0 is the fixed header row and row 1 the first data row, so a new model shows Qt one row.
    FRows.resize(2);
    for (auto& r : FRows) r.height = FDefaultRowHeight;
}

TPolyxGridModel::~TPolyxGridModel() = default;

// The cast gives null for a missing definition and also for one that is not a TColDef.
TColDef* TPolyxGridModel::ColDef(int col) const { return dynamic_cast<TColDef*>(FColDefs->GetColDef(col)); }

// Grid rows include the fixed row 0, Qt rows do not, so grid row r is Qt row r - 1. Growing from 2
// to 5 announces Qt rows 1 to 3, which are grid rows 2 to 4. The begin call must come before FRows
// changes and the end call after it. The count never falls below 1.
void TPolyxGridModel::SetRowCount(int count)
{
    count = std::max(count, 1);
    const int cur = RowCount();
    if (count == cur) return;
    if (count > cur) {
        beginInsertRows(QModelIndex(), cur - 1, count - 2);
        FRows.resize(count);
        for (int r = cur; r < count; ++r) FRows[r].height = FDefaultRowHeight;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count - 1, cur - 2);
        FRows.resize(count);
        endRemoveRows();
    }
}

// Works like SetRowCount with the same shift by one, but changes just the number; the column
// definitions are not touched.
void TPolyxGridModel::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count == FColCount) return;
    if (count > FColCount) {
        beginInsertColumns(QModelIndex(), FColCount - 1, count - 2);
        FColCount = count;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), count - 1, FColCount - 2);
        FColCount = count;
        endRemoveColumns();
    }
}

void TPolyxGridModel::SetDefaultRowHeight(int height)
{
    FDefaultRowHeight = height;
    // Every row gets the new height, hidden ones included, so a positive value shows them again.
    for (auto& r : FRows) r.height = height;
}

int TPolyxGridModel::RowHeight(int row) const { return row >= 0 && row < RowCount() ? FRows[row].height : -1; }

// A height of 0 or less makes GetShowRow treat the row as hidden. Unlike SetShowRowHeight, this
// leaves its selection as it is.
void TPolyxGridModel::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < RowCount()) FRows[row].height = height;
}

QString TPolyxGridModel::GetCells(int col, int row) const
{
    QString value;
    if (!OnGetCellValue) return value;
    try {
        OnGetCellValue(col, row, value);
    } catch (const std::exception&) {
        // data() and headerData() come through here while Qt is drawing, and an exception must not
        // pass through Qt. The cell reads as empty, even if the handler had already filled in a
        // value.
        return QString();
    }
    return value;
}

void TPolyxGridModel::SetCells(int col, int row, const QString& value)
{
    if (!OnSetCellValue) return;
    try {
        OnSetCellValue(col, row, value);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        // Views are not told of a change when the handler failed.
        return;
    }
    // Cells in row 0 or column 0 have no model index, so writing them sends no signal.
    if (row >= 1 && col >= 1) {
        const QModelIndex at = index(row - 1, col - 1);
        emit dataChanged(at, at);
    }
}

int TPolyxGridModel::CompareCellValues(int col, int row1, int row2) const
{
    // Without a handler all rows compare as equal, and sorting then leaves them in place.
    int result = 0;
    if (OnCompareCellValues) OnCompareCellValues(col, row1, row2, result);
    return result;
}

// The row slot owns the object. The pointer stays good through a sort, which moves the slots, but
// not after the object is replaced or its row removed.
TRowDef* TPolyxGridModel::RowDef(int row) const
{
    return row >= 0 && row < RowCount() ? FRows[row].def.get() : nullptr;
}

void TPolyxGridModel::AddRowDef(int row, const IPtr<IPolyxNotesItem>& intf) { AddRowDef(-1, -1, 0, row, intf); }

// Grows the grid when the row lies past the end: row 9 makes the count 10. An object already there
// is destroyed, and with a negative row so is the one passed in.
void TPolyxGridModel::AddRowDef(std::unique_ptr<TRowDef> rowDef, int row)
{
    if (row < 0) return;
    if (row >= RowCount()) SetRowCount(row + 1);
    FRows[row].def = std::move(rowDef);
}

void TPolyxGridModel::AddRowDef(int mgrIndex, int displayIndex, int objDel, int row, const IPtr<IPolyxNotesItem>& intf)
{
    auto def = std::make_unique<TRowDef>();
    def->MgrIndex = mgrIndex;
    def->DisplayIndex = displayIndex;
    def->ObjDel = objDel;
    def->Intf = intf;
    AddRowDef(std::move(def), row);
}

void TPolyxGridModel::ClearGrid()
{
    // One data row outlives the shrinking below, so its object has to be released here.
    for (auto& r : FRows) r.def.reset();
    SetRowCount(FixedRows() + 1);
    for (auto& r : FRows) r.height = FDefaultRowHeight;
}

int TPolyxGridModel::GetMgrIndex(int row) const
{
    const TRowDef* d = RowDef(row);
    return d ? d->MgrIndex : -1;
}

void TPolyxGridModel::SetMgrIndex(int row, int value)
{
    if (TRowDef* d = RowDef(row)) d->MgrIndex = value;
}

int TPolyxGridModel::GetDisplayIndex(int row) const
{
    const TRowDef* d = RowDef(row);
    return d ? d->DisplayIndex : -1;
}

void TPolyxGridModel::SetDisplayIndex(int row, int value)
{
    if (TRowDef* d = RowDef(row)) d->DisplayIndex = value;
}

int TPolyxGridModel::GetObjectDelimeter(int row) const
{
    const TRowDef* d = RowDef(row);
    return d ? d->ObjDel : 0;
}

void TPolyxGridModel::SetObjectDelimeter(int row, int value)
{
    TRowDef* d = RowDef(row);
    // Unlike the setters for the two indexes, this one does not pass over a row without an object.
    // With 10 rows and row 12 the text reads "10, 12: 0".
    if (!d) throw Exception(QStringLiteral("%1, %2: 0").arg(RowCount()).arg(row));
    d->ObjDel = value;
}

bool TPolyxGridModel::GetSelected(int row) const
{
    const TRowDef* d = RowDef(row);
    return d && d->Selected;
}

void TPolyxGridModel::SetSelected(int row, bool value)
{
    TRowDef* d = RowDef(row);
    if (!d) return;
    // A hidden row can be deselected but not selected.
    if (!GetShowRow(row)) value = false;
    // Leaving early when nothing changes saves the views a repaint. The signal below spans the
    // whole row, Qt columns 0 to ColCount() - 2.
    if (d->Selected == value) return;
    d->Selected = value;
    if (row >= 1 && ColCount() > 1) emit dataChanged(index(row - 1, 0), index(row - 1, ColCount() - 2));
}

// A linear search that returns the first match. Rows added without a manager index hold -1, so
// looking for -1 can find one of them.
int TPolyxGridModel::GetMgrToRow(int mgrIndex) const
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (FRows[r].def && FRows[r].def->MgrIndex == mgrIndex) return r;
    return -1;
}

int TPolyxGridModel::GetDisplayToRow(int displayIndex) const
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (FRows[r].def && FRows[r].def->DisplayIndex == displayIndex) return r;
    return -1;
}

int TPolyxGridModel::GetIndexToRow(int displayIndex) const
{
    // Starts at row 0, so unlike GetDisplayToRow it looks at the fixed rows too.
    for (int r = 0; r < RowCount(); ++r)
        if (FRows[r].def && FRows[r].def->DisplayIndex == displayIndex) return r;
    return -1;
}

bool TPolyxGridModel::GetShowRow(int row) const { return row >= 0 && row < RowCount() && FRows[row].height > 0; }

void TPolyxGridModel::SetShowRowHeight(int row, bool show)
{
    if (row < 0 || row >= RowCount()) return;
    RowSlot& slot = FRows[row];
    if (!show && slot.height > 0) {
        // Hiding also deselects, so no selected row drops out of sight. The earlier height is not
        // kept: a row shown again gets the default height.
        slot.height = -1;
        if (slot.def) slot.def->Selected = false;
    } else if (show && slot.height <= 0) {
        slot.height = FDefaultRowHeight;
    }
}

int TPolyxGridModel::NextVisibleRow(int row) const
{
    // The search begins after the given row, so 0 yields the first shown data row; -1 means there
    // is none.
    for (int r = row + 1; r < RowCount(); ++r)
        if (FRows[r].height > 0) return r;
    return -1;
}

int TPolyxGridModel::PrevVisibleRow(int row) const
{
    // A row past the end is cut to the count, so passing RowCount() yields the last shown row.
    // Fixed rows are never returned.
    for (int r = std::min(row, RowCount()) - 1; r >= FixedRows(); --r)
        if (FRows[r].height > 0) return r;
    return -1;
}

int TPolyxGridModel::UnfilteredRowCount() const
{
    int n = 0;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (FRows[r].height > 0) ++n;
    return n;
}

int TPolyxGridModel::SelectedShownRows() const
{
    int n = 0;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (FRows[r].height > 0 && FRows[r].def && FRows[r].def->Selected) ++n;
    return n;
}

// Returns where followRow ended up, so the caller can keep the current cell on the same row; a row
// outside the data comes back unchanged. With fewer than two data rows nothing is sorted.
int TPolyxGridModel::SortRows(int col, TSortDirection direction, int followRow)
{
    const int first = FixedRows();
    const int count = RowCount() - first;
    if (count < 2) return followRow;
    // The whole order is worked out before any row moves, because the comparison handler is given
    // row numbers.
    const std::vector<int> order = PolyxSelectionSortOrder(
        count, [&](int a, int b) { return CompareCellValues(col, first + a, first + b); },
        direction == sdDown ? -1 : 1);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RowSlot> moved(count);
    std::vector<int> newRowOf(count);
    for (int p = 0; p < count; ++p) {
        // Whole slots move, so height, selection and row object travel together. newRowOf is the
        // inverse of order: with one fixed row, the order 2, 0, 1 sends old data rows 0, 1, 2 to
        // grid rows 2, 3, 1.
        moved[p] = std::move(FRows[first + order[p]]);
        newRowOf[order[p]] = first + p;
    }
    for (int p = 0; p < count; ++p) FRows[first + p] = std::move(moved[p]);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from) {
        // Persistent indexes, such as a view's current cell, must be redirected between the two
        // layout signals, or they would point at whichever row now has the old number.
        const int oldRow = i.row() + 1 - first;
        to << (oldRow >= 0 && oldRow < count ? index(newRowOf[oldRow] - 1, i.column()) : i);
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    const int followed = followRow - first;
    return followed >= 0 && followed < count ? newRowOf[followed] : followRow;
}

int TPolyxGridModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : std::max(RowCount() - 1, 0);
}

int TPolyxGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(FColCount - 1, 0);
}

QVariant TPolyxGridModel::data(const QModelIndex& index, int role) const
{
    // Display and edit roles give the same text; for the others the view falls back on its
    // defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return GetCells(index.column() + 1, index.row() + 1);
}

bool TPolyxGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole) return false;
    SetCells(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

QVariant TPolyxGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Header texts are ordinary grid cells: row 0 holds the column captions and column 0 the row
    // labels. Horizontal section 2 reads cell (3, 0).
    return orientation == Qt::Horizontal ? GetCells(section + 1, 0) : GetCells(0, section + 1);
}

Qt::ItemFlags TPolyxGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Definitions are numbered like grid columns, with 0 for the index column, hence the + 1. A
    // column without a definition is not editable.
    const TBaseColDef* def = FColDefs->GetColDef(index.column() + 1);
    if (def && def->GetEditType() != etNone) f |= Qt::ItemIsEditable;
    return f;
}
