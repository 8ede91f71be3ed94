/*
 * Shows the records of a data set in a table view and steps through them with a row of buttons.
 * The model registers as a listener of the data set and turns its events into the signals Qt views
 * expect, so the data set stays the owner of the rows. The grid keeps its current cell and the
 * data set's current record together: moving the cell moves the record, and a removed row moves
 * the cell. View rows count from 0 while RecNo counts from 1, so each crossing between them adds
 * or subtracts one. Edits, moves and clicks that may throw run through one wrapper that reports
 * the error.
 */
#include "loom/DBGrids.h"

#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Hands an error of a view's event to the application's handler; nothing
// may escape into the event loop.
template <typename F>
void handled(F&& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        kx::HandleException(e);
    } catch (...) {
        kx::HandleException(std::runtime_error("Unknown error"));
    }
}

// Fields of these types are shown but not edited in a cell; flags() leaves them without the
// editable flag.
bool isLarge(TFieldType type)
{
    return type == ftBlob || type == ftMemo || type == ftGraphic || type == ftFmtMemo || type == ftWideMemo;
}

} // namespace

// The listener captures this, so it has to be gone before the model is.
TDataSetModel::~TDataSetModel()
{
    if (dataSet_) dataSet_->RemoveDataListener(this);
}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    // The swap sits inside a reset because rows and columns both come from the data set.
    beginResetModel();
    if (dataSet_) dataSet_->RemoveDataListener(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddDataListener(this, [this](TDataEvent event, int row) { hear(event, row); });
    endResetModel();
}

void TDataSetModel::hear(TDataEvent event, int row)
{
    switch (event) {
    // Nothing has changed in the shown values or the row count, so the views need no signal.
    case deUpdateRecord: break;
    case deRecordChange:
        // Without columns the last index would be column -1, so the signal is sent only when a
        // cell exists.
        if (row < rowCount() && columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        break;
    case deStateChange:
        if (row < rowCount()) emit headerDataChanged(Qt::Vertical, row, row);
        break;
    // Qt needs each begin call matched by its end call, with the row count changing in between.
    // The data set must therefore send the "about to" event before it changes its rows and the
    // other one after.
    case deRowAboutToInsert: beginInsertRows({}, row, row); break;
    case deRowInserted: endInsertRows(); break;
    case deRowAboutToRemove:
        // While the flag is set, TDBGrid::currentChanged leaves the record alone, since the view
        // moves its current cell by itself during a removal.
        removing_ = true;
        beginRemoveRows({}, row, row);
        break;
    case deRowRemoved:
        endRemoveRows();
        // Cleared before OnRowRemoved, which sets the current cell to the record the data set is
        // on now.
        removing_ = false;
        if (OnRowRemoved) OnRowRemoved();
        break;
    case deDestroyed:
        beginResetModel();
        // The data set is going away, so the pointer is dropped without asking it to remove the
        // listener.
        dataSet_ = nullptr;
        endResetModel();
        break;
    }
}

// Null means no field: a closed or absent data set, a column out of range, or a customized column
// whose field name the data set does not have. Callers test for it before using the result.
TDataSetField* TDataSetModel::ColumnField(int column) const
{
    if (!dataSet_ || !dataSet_->Active() || column < 0) return nullptr;
    if (columnsState_ == csCustomized)
        return column < int(columns_.size()) ? dataSet_->FindField(columns_[std::size_t(column)].FieldName) : nullptr;
    // A default column is simply the field of the same number.
    return column < dataSet_->FieldCount() ? dataSet_->Fields(column) : nullptr;
}

// Switching to customized makes one column per field, titled with the field name; switching back
// drops the columns together with their titles and widths.
void TDataSetModel::SetColumnsState(TDBGridColumnsState state)
{
    if (state == columnsState_) return;
    beginResetModel();
    columns_.clear();
    columnsState_ = state;
    // A width of -1 means none was given, and applyWidths() passes over it.
    if (state == csCustomized && dataSet_ && dataSet_->Active())
        for (int f = 0; f < dataSet_->FieldCount(); ++f)
            columns_.push_back(TColumn{dataSet_->Fields(f)->FieldName(), dataSet_->Fields(f)->FieldName(), -1});
    // Without fields to make columns of, the columns stay the default ones.
    if (columns_.empty()) columnsState_ = csDefault;
    endResetModel();
}

void TDataSetModel::Refresh()
{
    // An empty reset makes the views read everything again; in the grid it also applies the column
    // widths anew.
    beginResetModel();
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() || !dataSet_ || !dataSet_->Active() ? 0 : dataSet_->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // Customized columns are counted even while the data set is closed; default ones exist only
    // while it is active.
    if (columnsState_ == csCustomized) return int(columns_.size());
    return !dataSet_ || !dataSet_->Active() ? 0 : dataSet_->FieldCount();
}

bool TDataSetModel::isBoolean(int column) const
{
    const TDataSetField* field = ColumnField(column);
    return field && field->DataType() == ftBoolean;
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const TDataSetField* field = ColumnField(index.column());
    if (!field) return {};
    // The value is fetched by field index, not by column, because a customized column is tied to
    // its field by name and may stand elsewhere.
    const Variant v = dataSet_->ValueAt(index.row(), field->Index());
    // The editor gets the whole text. Taking the shortened display text here would cut a long
    // value as soon as it was edited.
    if (role == Qt::EditRole && !isBoolean(index.column())) return v.isNull() || v.isEmpty() ? QString() : v.toString();
    if (isBoolean(index.column())) {
        // A null boolean is neither true nor false and shows as partially checked.
        if (role == Qt::CheckStateRole)
            return v.isNull() ? Qt::PartiallyChecked : v.toBoolean() ? Qt::Checked : Qt::Unchecked;
        // A boolean cell is only a check box and gives no text, for editing either.
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (v.isNull() || v.isEmpty()) return QString();
    QString text = v.toString();
    // The cut holds for the tool tip as well; a shortened text ends up one character longer than
    // the limit, for the ellipsis.
    if (text.size() > kMaxCellText) text = text.left(kMaxCellText) + QStringLiteral("…");
    return text;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row and column headers only supply text; other roles fall back to the view's defaults.
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (columnsState_ == csCustomized)
            return section < int(columns_.size()) ? QVariant(columns_[std::size_t(section)].Title) : QVariant();
        return section < columnCount() ? QVariant(dataSet_->Fields(section)->FieldName()) : QVariant();
    }
    // The record being edited or inserted is marked.
    if (dataSet_ && section == dataSet_->RecNo() - 1) {
        // The mark takes the place of the record number while the edit lasts; deStateChange makes
        // the view ask again.
        if (dataSet_->State() == dsEdit) return QStringLiteral("✎");
        if (dataSet_->State() == dsInsert) return QStringLiteral("*");
    }
    return ShowRecordNumbers ? QVariant(section + 1) : QVariant(QString());
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Without an OnToggle handler a check box could change nothing, so it is not offered as
    // checkable.
    if (index.isValid() && index.column() < columnCount() && isBoolean(index.column()) && OnToggle)
        f |= Qt::ItemIsUserCheckable;
    // Text cells of a data set that can be modified are edited in place.
    const TDataSetField* field = index.isValid() ? ColumnField(index.column()) : nullptr;
    // A field is found only when there is an active data set, so dataSet_ needs no test of its own
    // here.
    if (field && dataSet_->CanModify() && !isBoolean(index.column()) && !isLarge(field->DataType()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Text goes into the data set's current record, check marks go to OnToggle. False tells the view
// that nothing was stored.
bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::EditRole) {
        const TDataSetField* field = index.isValid() ? ColumnField(index.column()) : nullptr;
        if (!field || !(flags(index) & Qt::ItemIsEditable)) return false;
        bool took = false;
        handled([&] {
            // SetFieldValue writes to the current record, so the data set has to stand on the
            // edited row first. For row 4 that is record 5.
            if (dataSet_->RecNo() != index.row() + 1) dataSet_->SetRecNo(index.row() + 1);
            // The move may be refused; writing then would change another record.
            if (dataSet_->RecNo() != index.row() + 1) return;
            const QString text = value.toString();
            // Unchanged text does not start an edit. Null reads as empty text, so closing the
            // editor on an untouched null cell leaves it null.
            if (text == data(index, Qt::EditRole).toString()) return;
            dataSet_->Edit();
            // Emptied text is stored as null, not as an empty string.
            dataSet_->SetFieldValue(field->Index(), text.isEmpty() ? Variant::null() : Variant(text));
            // Set last, so an exception on the way leaves the answer false.
            took = true;
        });
        return took;
    }
    if (role != Qt::CheckStateRole || !index.isValid() || !OnToggle || !isBoolean(index.column())) return false;
    const bool on = value.toInt() == Qt::Checked;
    // The handler gets the field index, which can differ from the column number.
    const bool took = OnToggle(index.row(), ColumnField(index.column())->Index(), on);
    // Show what the data set holds now, whatever the answer.
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return took;
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataSet_ && dataSet_->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    // The count before the fetch is also the index of the first new row: with 100 rows held and 50
    // fetched, rows 100 to 149 are announced.
    const int before = dataSet_->RecordCount();
    // Fetch first, then tell the view what came.  A source that fails (a
    // connection lost) keeps the rows held so far; nothing may escape into
    // the view's event handling.
    int added = 0;
    try {
        added = dataSet_->FetchMore();
    } catch (...) {
        // Rows that arrived before the failure are held by the data set already, so they are
        // counted and still announced.
        added = dataSet_->RecordCount() - before;
    }
    if (added > 0) {
        beginInsertRows({}, before, before + added - 1);
        endInsertRows();
    }
}

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(this)
{
    setModel(&model_);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!OnTitleClick) return;
        // The handler is told the field, not the column clicked; a column without a field is
        // passed over.
        const TDataSetField* field = model_.ColumnField(section);
        if (field) OnTitleClick(field->Index());
    });
    // A persistent column keeps the width it is given.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // applyWidths() resizes sections too and so comes back here with the width it was
        // applying.
        if (model_.ColumnsState() == csCustomized && section < ColumnCount())
            model_.Columns()[std::size_t(section)].Width = size;
    });
    // Connected after setModel, so the view's own handling of the reset comes first and the widths
    // are put on the new sections.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
    // A row taken away: the grid shows the record the data set moved to.
    model_.OnRowRemoved = [this] {
        TDataSet* data = DataSet();
        if (!data || !data->Active() || data->IsEmpty()) return;
        // With no current cell the column is -1; column 0 is taken then.
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex at = model_.index(data->RecNo() - 1, column);
        if (at != currentIndex()) setCurrentIndex(at);
    };
}

// model_ is a member and is destroyed before the QTableView base, so the view lets go of it while
// it still exists.
TDBGrid::~TDBGrid() { setModel(nullptr); }

TDataSetField* TDBGrid::SelectedField() const
{
    const QModelIndex at = currentIndex();
    return at.isValid() ? model_.ColumnField(at.column()) : nullptr;
}

void TDBGrid::SetColumnsState(TDBGridColumnsState state)
{
    // Keep the current cell across the switch.
    const QModelIndex at = currentIndex();
    // Read before the switch, because the reset makes the view lose its current cell. The same
    // field may stand in another column afterwards, so it is searched for by pointer.
    const TDataSetField* field = SelectedField();
    model_.SetColumnsState(state);
    if (at.isValid() && field && model_.rowCount() > at.row()) {
        for (int c = 0; c < model_.columnCount(); ++c)
            if (model_.ColumnField(c) == field) {
                setCurrentIndex(model_.index(at.row(), c));
                break;
            }
    }
}

void TDBGrid::SetColumnWidth(int index, int width)
{
    // Default columns keep no widths; only an existing customized column takes one.
    if (index < 0 || index >= ColumnCount()) return;
    model_.Columns()[std::size_t(index)].Width = width;
    applyWidths();
}

// Puts the stored widths on the header, leaving alone the columns without one and those that
// already have it.
void TDBGrid::applyWidths()
{
    if (model_.ColumnsState() != csCustomized) return;
    for (int c = 0; c < ColumnCount(); ++c)
        if (Column(c).Width >= 0 && horizontalHeader()->sectionSize(c) != Column(c).Width)
            horizontalHeader()->resizeSection(c, Column(c).Width);
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TDataSet* data = DataSet();
    // The record moves only when the view leads. A cell set back after a failed post, a removal in
    // progress and a cell already on the current record all skip this.
    if (!reverting_ && !model_.Removing() && data && data->Active() && current.isValid()
        && current.row() + 1 != data->RecNo()) {
        // Moving to another record posts the edit; a failing post keeps
        // the record current.
        bool moved = false;
        handled([&] { moved = data->SetRecNo(current.row() + 1); });
        // The cell goes back only if an edit is still pending. With no edit open the view keeps
        // its new cell even though the record did not move.
        if (!moved && previous.isValid() && data->State() != dsBrowse) {
            // Setting the cell back calls this method again; the flag keeps that inner call from
            // moving the record once more.
            reverting_ = true;
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
            reverting_ = false;
            // The inner call has already informed the base class.
            return;
        }
    }
    QTableView::currentChanged(current, previous);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Delete key carries its own modifier, which is masked out so that it works like
    // the other one.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // Taken even when nothing can be deleted, so the key does not go on to the base class.
        event->accept();
        TDataSet* data = DataSet();
        if (!data || !data->Active() || !data->CanModify() || data->IsEmpty()) return;
        // The current row of the view is the record deleted.
        const QModelIndex at = currentIndex();
        handled([&] {
            // If the record cannot be moved to the view's row, nothing is asked and nothing
            // deleted.
            if (at.isValid() && at.row() + 1 != data->RecNo() && !data->SetRecNo(at.row() + 1)) return;
            if (MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, mbYesNo) == mrYes) data->Delete();
        });
        return;
    }
    QTableView::keyPressEvent(event);
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both arrays are indexed by TNavigateBtn, so their order must follow the enumeration from
    // nbFirst to nbCancel.
    const char* texts[] = {"|<", "<", ">", ">|", "↻", "✓", "✗"};
    const char* names[] = {"First", "Prior", "Next", "Last", "Refresh", "Post", "Cancel"};
    for (int b = nbFirst; b <= nbCancel; ++b) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(texts[b]));
        button->setObjectName(QString::fromLatin1(names[b]));
        button->setToolTip(QString::fromLatin1(names[b]));
        connect(button, &QToolButton::clicked, this, [this, b] { handled([&] { BtnClick(TNavigateBtn(b)); }); });
        layout->addWidget(button);
        buttons_[b] = button;
    }
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    if (dataSet_) dataSet_->RemoveDataListener(this);
}

void TDBNavigator::SetDataSet(TDataSet* dataSet)
{
    // The old data set must stop calling this navigator before the pointer is replaced.
    if (dataSet_) dataSet_->RemoveDataListener(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddDataListener(this, [this](TDataEvent event, int) {
            // The pointer is cleared before UpdateButtons(), which would otherwise ask a data set
            // that is being destroyed.
            if (event == deDestroyed) dataSet_ = nullptr;
            if (event == deStateChange || event == deDestroyed) UpdateButtons();
        });
    UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    if (dataSet_ && dataSet_->Active()) {
        switch (button) {
        case nbFirst: dataSet_->First(); break;
        case nbPrior: dataSet_->Prior(); break;
        case nbNext: dataSet_->Next(); break;
        case nbLast: dataSet_->Last(); break;
        case nbRefresh: break;
        case nbPost: dataSet_->Post(); break;
        case nbCancel: dataSet_->Cancel(); break;
        }
    }
    // Reached without an active data set too. If the action throws, neither the buttons nor
    // OnClick follow; the error goes to the wrapper around the click.
    UpdateButtons();
    if (OnClick) OnClick(button);
}

void TDBNavigator::UpdateButtons()
{
    // Each test below checks this first, so a null or closed data set is not asked for anything.
    const bool active = dataSet_ && dataSet_->Active();
    const bool atStart = !active || dataSet_->IsEmpty() || dataSet_->RecNo() <= 1;
    // The last record held is the end only when no more can be fetched: on record 50 of 50 held,
    // Next stays enabled while the source has more.
    const bool atEnd =
        !active || dataSet_->IsEmpty() || (dataSet_->RecNo() >= dataSet_->RecordCount() && !dataSet_->CanFetchMore());
    buttons_[nbFirst]->setEnabled(!atStart);
    buttons_[nbPrior]->setEnabled(!atStart);
    buttons_[nbNext]->setEnabled(!atEnd);
    buttons_[nbLast]->setEnabled(!atEnd);
    buttons_[nbRefresh]->setEnabled(active);
    const bool editing = active && dataSet_->State() != dsBrowse;
    buttons_[nbPost]->setEnabled(editing);
    buttons_[nbCancel]->setEnabled(editing);
}
