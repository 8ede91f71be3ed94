#include "data/DataSet.h"

TDataSetField::TDataSetField(TDataSet* dataSet, const TFieldDef& def, int index)
    : TField(def.Name(), def.DataType(), def.Size()), dataSet_(dataSet), index_(index)
{ }

Variant TDataSetField::Value() const
{
    return dataSet_->CurrentValue(index_);
}

bool TDataSetField::IsNull() const
{
    const Variant v = Value();
    return v.isNull() || v.isEmpty();
}

QString TDataSetField::AsString() const
{
    return IsNull() ? QString() : Value().toString();
}

int TDataSetField::AsInteger() const
{
    return IsNull() ? 0 : Value().toInteger();
}

qint64 TDataSetField::AsLargeInt() const
{
    return IsNull() ? 0 : Value().toInt64();
}

double TDataSetField::AsFloat() const
{
    return IsNull() ? 0.0 : Value().toDouble();
}

bool TDataSetField::AsBoolean() const
{
    return IsNull() ? false : Value().toBoolean();
}

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool active)
{
    if (active == active_)
        return;
    if (active) {
        ClearData();
        try {
            InternalOpen();
        } catch (...) {
            ClearData();
            throw;
        }
        active_ = true;
        First();
    } else {
        InternalClose();
        ClearData();
        active_ = false;
    }
}

void TDataSet::ClearData()
{
    moreRows_ = false;
    fields_.clear();
    rows_.clear();
    cursor_ = 0;
    eof_ = bof_ = true;
}

void TDataSet::AddFieldDef(const TFieldDef& def)
{
    fields_.push_back(std::make_unique<TDataSetField>(this, def, FieldCount()));
}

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
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TDataSetField* TDataSet::FieldByName(const QString& name) const
{
    if (TDataSetField* f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : fields_)
        names << f->FieldName();
    return names;
}

void TDataSet::checkActive() const
{
    if (!active_)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::First()
{
    checkActive();
    if (rows_.empty())
        FetchMore();
    cursor_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
}

void TDataSet::Next()
{
    checkActive();
    bof_ = false;
    if (cursor_ + 1 >= RecordCount())
        FetchMore();
    if (cursor_ + 1 < RecordCount())
        ++cursor_;
    else
        eof_ = true;
}

void TDataSet::Prior()
{
    checkActive();
    eof_ = false;
    if (cursor_ > 0)
        --cursor_;
    else
        bof_ = true;
}

void TDataSet::Last()
{
    checkActive();
    while (FetchMore() > 0) {
    }
    cursor_ = rows_.empty() ? 0 : RecordCount() - 1;
    eof_ = true;
    bof_ = rows_.empty();
}

int TDataSet::FetchMore()
{
    if (!CanFetchMore())
        return 0;
    const int before = RecordCount();
    const bool wasEmpty = rows_.empty();
    moreRows_ = FetchRows();
    if (wasEmpty && !rows_.empty())
        eof_ = bof_ = false;
    return RecordCount() - before;
}

Variant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return Variant::null();
    return rows_[std::size_t(row)][std::size_t(field)];
}

Variant TDataSet::CurrentValue(int index) const
{
    if (rows_.empty() || index < 0 || index >= FieldCount())
        return Variant::null();
    return rows_[std::size_t(cursor_)][std::size_t(index)];
}
