/*
 * Keeps a table of rows in memory with a cursor, an optional sort order and one record at a time
 * under edit. A derived class fills it: InternalOpen adds the fields, FetchRows appends further
 * rows when the cursor runs out of them, and InternalPost and InternalDelete write changes to the
 * source. Edits go straight into the row in memory, with a copy of the old row kept for Cancel and
 * for the source. Moving the cursor or sorting first posts a pending edit, and listeners hear of
 * edits, inserted and removed rows.
 */
#include "data/DataSet.h"

#include <algorithm>
#include <numeric>

TDataSetField::TDataSetField(TDataSet* dataSet, const TFieldDef& def, int index)
    : TField(def.Name(), def.DataType(), def.Size()), dataSet_(dataSet), index_(index)
{}

// A field holds no value of its own here: it reads the row under the cursor each time, so the same
// field object follows every move.
Variant TDataSetField::Value() const { return dataSet_->CurrentValue(index_); }

bool TDataSetField::IsNull() const
{
    const Variant v = Value();
    return v.isNull() || v.isEmpty();
}

QString TDataSetField::AsString() const { return IsNull() ? QString() : Value().toString(); }

int TDataSetField::AsInteger() const { return IsNull() ? 0 : Value().toInteger(); }

qint64 TDataSetField::AsLargeInt() const { return IsNull() ? 0 : Value().toInt64(); }

double TDataSetField::AsFloat() const { return IsNull() ? 0.0 : Value().toDouble(); }

bool TDataSetField::AsBoolean() const { return IsNull() ? false : Value().toBoolean(); }

TDataSet::TDataSet() = default;

// The derived class is already gone when listeners hear this, so they must not count on its
// overrides; -1 stands for no row.
TDataSet::~TDataSet() { notify(deDestroyed, -1); }

void TDataSet::SetActive(bool active)
{
    if (active == active_) return;
    if (active) {
        ClearData();
        try {
            InternalOpen();
        } catch (...) {
            ClearData();
            throw;
        }
        // Set only after InternalOpen succeeds, but before sorting and First: First refuses a
        // closed data set, and the close after a failed sort would return at once if this were
        // still false.
        active_ = true;
        if (!indexFieldNames_.isEmpty()) {
            try {
                sortRows();
            } catch (...) {
                SetActive(false);
                throw;
            }
        }
        First();
    } else {
        // Closing drops a pending edit without posting it.
        editState_ = dsBrowse;
        modified_ = false;
        oldRow_.clear();
        InternalClose();
        ClearData();
        active_ = false;
    }
}

// Destroys the field objects too, so pointers got from Fields or FindField do not outlive a close.
// An empty set is at its beginning and its end at once.
void TDataSet::ClearData()
{
    moreRows_ = false;
    fields_.clear();
    rows_.clear();
    natural_.clear();
    cursor_ = 0;
    eof_ = bof_ = true;
}

void TDataSet::AddFieldDef(const TFieldDef& def)
{
    fields_.push_back(std::make_unique<TDataSetField>(this, def, FieldCount()));
}

// Pads a short row with nulls and cuts a long one, so that each row is as wide as the field list;
// ValueAt and the sort index rows without checking their width. The fields must therefore be added
// before the first row.
void TDataSet::AppendRow(std::vector<Variant> row)
{
    row.resize(fields_.size(), Variant::null());
    rows_.push_back(std::move(row));
}

TDataSetField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fields_[std::size_t(index)].get();
}

TDataSetField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    }
    return nullptr;
}

TDataSetField* TDataSet::FieldByName(const QString& name) const
{
    if (TDataSetField* f = FindField(name)) return f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : fields_) names << f->FieldName();
    return names;
}

void TDataSet::checkActive() const
{
    if (!active_) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    if (rows_.empty()) FetchMore();
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

// On the last row it tries to fetch more before giving up. If nothing comes, the cursor stays on
// that row and only the end flag is set.
void TDataSet::Next()
{
    checkActive();
    CheckBrowseMode();
    bof_ = false;
    if (cursor_ + 1 >= RecordCount()) FetchMore();
    if (cursor_ + 1 < RecordCount()) ++cursor_;
    else eof_ = true;
}

void TDataSet::Prior()
{
    checkActive();
    CheckBrowseMode();
    eof_ = false;
    if (cursor_ > 0) --cursor_;
    else bof_ = true;
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    while (FetchMore() > 0) {
    }
    cursor_ = rows_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

// Returns how many rows were added, 0 when the source is exhausted; loops that read everything
// stop on 0. The cursor does not move.
int TDataSet::FetchMore()
{
    if (!CanFetchMore()) return 0;
    const int before = RecordCount();
    const bool wasEmpty = rows_.empty();
    moreRows_ = FetchRows();
    if (wasEmpty && !rows_.empty()) eof_ = bof_ = false;
    return RecordCount() - before;
}

Variant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return Variant::null();
    return rows_[std::size_t(row)][std::size_t(field)];
}

Variant TDataSet::CurrentValue(int index) const
{
    if (rows_.empty() || index < 0 || index >= FieldCount()) return Variant::null();
    return rows_[std::size_t(cursor_)][std::size_t(index)];
}

// Record numbers start at 1 and reach only the rows fetched so far; nothing is fetched here. A
// number out of range leaves the cursor alone, though a pending edit has been posted by then.
bool TDataSet::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > RecordCount()) return false;
    cursor_ = recNo - 1;
    bof_ = eof_ = false;
    return true;
}

// Splits a list such as "City; Name" at the semicolons, trims each part and skips blank ones. An
// unknown name raises through FieldByName.
std::vector<int> TDataSet::sortFields(const QString& names) const
{
    std::vector<int> fields;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) fields.push_back(FieldByName(name.trimmed())->Index());
    }
    return fields;
}

void TDataSet::SetIndexFieldNames(const QString& names)
{
    if (active_) {
        sortFields(names); // raises on an unknown field before anything changes
        CheckBrowseMode();
    }
    const QString before = indexFieldNames_;
    indexFieldNames_ = names;
    // With no names and no recorded source order the rows were never sorted, so there is nothing
    // to undo. With a recorded order, sorting by no fields brings the source's order back.
    if (!active_ || (names.isEmpty() && natural_.empty())) return;
    try {
        sortRows();
    } catch (...) {
        indexFieldNames_ = before;
        throw;
    }
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

namespace {

// Nulls first, then by the variant comparison; values it cannot compare
// by their text.
int compareValues(const Variant& a, const Variant& b)
{
    const bool an = a.isNull() || a.isEmpty(), bn = b.isNull() || b.isEmpty();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    try {
        switch (VarCompareValue(a, b)) {
        case TVariantRelationship::vrEqual: return 0;
        case TVariantRelationship::vrLessThan: return -1;
        case TVariantRelationship::vrGreaterThan: return 1;
        default: break;
        }
    } catch (const Exception&) {
    }
    return a.toString().compare(b.toString());
}

} // namespace

// Reads all remaining rows, then sorts row numbers instead of the rows, so that rows_ and natural_
// are rearranged alike. Rows b, a, c with natural_ 0, 1, 2 become a, b, c with 1, 0, 2; sorting
// that by no fields gives b, a, c again.
void TDataSet::sortRows()
{
    const std::vector<int> fields = sortFields(indexFieldNames_);
    while (FetchMore() > 0) {
    }
    // Recorded at the first sort only, while the rows still stand in the source's order.
    if (natural_.empty()) {
        natural_.resize(rows_.size());
        std::iota(natural_.begin(), natural_.end(), 0);
    }
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        for (int f : fields) {
            if (const int c = compareValues(rows_[x][std::size_t(f)], rows_[y][std::size_t(f)])) return c < 0;
        }
        // Equal rows keep the source's order, whatever sort came before.
        return natural_[x] < natural_[y];
    });
    std::vector<std::vector<Variant>> rows;
    std::vector<int> natural;
    rows.reserve(rows_.size());
    natural.reserve(rows_.size());
    for (std::size_t i : order) {
        rows.push_back(std::move(rows_[i]));
        natural.push_back(natural_[i]);
    }
    rows_ = std::move(rows);
    natural_ = std::move(natural);
}

// ---- editing

TDataSetState TDataSet::State() const { return active_ ? editState_ : dsInactive; }

void TDataSet::notify(TDataEvent event, int row) const
{
    // A listener may remove itself while it hears.
    const auto listeners = listeners_;
    // A listener removed during the round still hears this event, since the copy is walked.
    for (const auto& l : listeners) l.second(event, row);
}

// A key has one listener: adding again replaces the earlier one.
void TDataSet::AddDataListener(const void* key, TDataListener listener)
{
    RemoveDataListener(key);
    listeners_.emplace_back(key, std::move(listener));
}

void TDataSet::RemoveDataListener(const void* key)
{
    std::erase_if(listeners_, [key](const auto& l) { return l.first == key; });
}

void TDataSet::Edit()
{
    checkActive();
    if (editState_ != dsBrowse) return;
    if (!CanModify()) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (rows_.empty()) throw EDatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    // SetFieldValue overwrites the row in place, so this copy is what Cancel restores and what
    // InternalPost gets as the old record.
    oldRow_ = rows_[std::size_t(cursor_)];
    modified_ = false;
    editState_ = dsEdit;
    notify(deStateChange, cursor_);
}

void TDataSet::Insert()
{
    checkActive();
    CheckBrowseMode();
    if (!CanModify()) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // The new row goes last, so all the source's rows must be in before it.
    while (FetchMore() > 0) {
    }
    const int row = RecordCount();
    notify(deRowAboutToInsert, row);
    rows_.emplace_back(fields_.size(), Variant::null());
    // The new row takes the next source position, the highest one; Cancel relies on that.
    if (!natural_.empty()) natural_.push_back(int(natural_.size()));
    cursor_ = row;
    bof_ = eof_ = false;
    oldRow_.clear();
    modified_ = false;
    editState_ = dsInsert;
    notify(deRowInserted, row);
    notify(deStateChange, row);
}

void TDataSet::SetFieldValue(int field, const Variant& value)
{
    checkActive();
    if (editState_ != dsEdit && editState_ != dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    Fields(field); // raises outside the fields
    rows_[std::size_t(cursor_)][std::size_t(field)] = value;
    modified_ = true;
    notify(deRecordChange, cursor_);
}

// A data set that can be modified must override this; the default refuses every write.
void TDataSet::InternalPost(const std::vector<Variant>&, const std::vector<Variant>&)
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::Post()
{
    if (!active_ || editState_ == dsBrowse) return;
    // Sent while the record is still under edit, so a listener can yet store a value with
    // SetFieldValue; modified_ is read only afterwards.
    notify(deUpdateRecord, cursor_);
    // Nothing changed in an edited record: nothing to write.
    if (editState_ == dsInsert || modified_) InternalPost(oldRow_, rows_[std::size_t(cursor_)]);
    oldRow_.clear();
    modified_ = false;
    editState_ = dsBrowse;
    notify(deStateChange, cursor_);
}

void TDataSet::Cancel()
{
    if (!active_ || editState_ == dsBrowse) return;
    const int row = cursor_;
    if (editState_ == dsInsert) {
        notify(deRowAboutToRemove, row);
        rows_.erase(rows_.begin() + row);
        // The inserted row holds the highest position, and sorting cannot happen during an insert,
        // so its entry is still the last.
        if (!natural_.empty()) natural_.pop_back();
        // With 3 rows and a fourth inserted, the cursor goes from 3 back to 2, the last row left.
        cursor_ = rows_.empty() ? 0 : std::min(row, RecordCount() - 1);
        eof_ = bof_ = rows_.empty();
        editState_ = dsBrowse;
        notify(deRowRemoved, row);
    } else {
        rows_[std::size_t(row)] = oldRow_;
        editState_ = dsBrowse;
        notify(deRecordChange, row);
    }
    oldRow_.clear();
    modified_ = false;
    notify(deStateChange, cursor_);
}

void TDataSet::InternalDelete(const std::vector<Variant>&)
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::Delete()
{
    checkActive();
    if (editState_ == dsInsert) {
        Cancel();
        return;
    }
    if (!CanModify()) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (rows_.empty()) throw EDatabaseError(QStringLiteral("Cannot delete from an empty dataset"));
    const int row = cursor_;
    // The source still holds the values from before the edit, so those identify the record. It
    // runs before anything changes in memory: if it throws, the row stays.
    InternalDelete(editState_ == dsEdit ? oldRow_ : rows_[std::size_t(row)]);
    notify(deRowAboutToRemove, row);
    rows_.erase(rows_.begin() + row);
    if (!natural_.empty()) {
        // The rows after it in the source's order move up one.
        const int gone = natural_[std::size_t(row)];
        // For natural_ 2, 0, 1, deleting the middle row removes 0 and leaves 1, 0, so the
        // positions stay without gaps for the next insert.
        natural_.erase(natural_.begin() + row);
        for (int& n : natural_)
            if (n > gone) --n;
    }
    cursor_ = rows_.empty() ? 0 : std::min(row, RecordCount() - 1);
    eof_ = bof_ = rows_.empty();
    oldRow_.clear();
    modified_ = false;
    editState_ = dsBrowse;
    notify(deRowRemoved, row);
    notify(deStateChange, cursor_);
}

// A post that fails raises from here, which stops the move or sort that called it.
void TDataSet::CheckBrowseMode()
{
    if (active_ && editState_ != dsBrowse) Post();
}
