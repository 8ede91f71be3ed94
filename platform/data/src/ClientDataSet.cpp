/*
 * Feeds a data set's rows from a provider, packet by packet. Opening asks the provider for its
 * fields first, then for one packet: a full packet means more may follow, a short one ends the
 * reading and closes the provider. The rows provider serves such packets from memory and can be
 * filled with a copy of another data set.
 */
#include "data/ClientDataSet.h"

#include "data/Params.h"

TDataSetProvider::~TDataSetProvider() = default;

TRowsProvider::TRowsProvider(std::vector<TFieldDef> fields, std::vector<std::vector<Variant>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{}

TRowsProvider::~TRowsProvider() = default;

std::unique_ptr<TRowsProvider> TRowsProvider::FromDataSet(TDataSet& dataSet)
{
    if (!dataSet.Active()) dataSet.Open();
    while (dataSet.CanFetchMore() && dataSet.FetchMore() > 0) {
    }
    std::vector<TFieldDef> fields;
    for (int f = 0; f < dataSet.FieldCount(); ++f) {
        const TDataSetField* field = dataSet.Fields(f);
        fields.emplace_back(field->FieldName(), field->DataType(), field->Size());
    }
    std::vector<std::vector<Variant>> rows;
    for (int r = 0; r < dataSet.RecordCount(); ++r) {
        std::vector<Variant> row;
        for (int f = 0; f < dataSet.FieldCount(); ++f) row.push_back(dataSet.ValueAt(r, f));
        rows.push_back(std::move(row));
    }
    return std::make_unique<TRowsProvider>(std::move(fields), std::move(rows));
}

std::vector<TFieldDef> TRowsProvider::Open()
{
    next_ = 0;
    return fields_;
}

// Hands out copies, so that Open can rewind and serve the same rows again. With 5 rows and a count
// of 2 the calls give 2, 2, 1 and then no rows.
std::vector<std::vector<Variant>> TRowsProvider::Fetch(int count)
{
    std::vector<std::vector<Variant>> out;
    while (next_ < rows_.size() && (count < 0 || int(out.size()) < count)) out.push_back(rows_[next_++]);
    return out;
}

// The base destructor can no longer reach this class's InternalClose, so an open provider is
// closed here.
TClientDataSet::~TClientDataSet()
{
    if (provider_ && Active()) provider_->Close();
}

void TClientDataSet::SetProvider(std::unique_ptr<TDataSetProvider> provider)
{
    Close();
    provider_ = std::move(provider);
}

void TClientDataSet::InternalOpen()
{
    if (!provider_) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    try {
        for (const TFieldDef& f : provider_->Open()) AddFieldDef(f);
        SetMoreRows(FetchRows());
    } catch (...) {
        // SetActive does not call InternalClose after a failed open, so the provider is closed
        // here.
        provider_->Close();
        throw;
    }
}

void TClientDataSet::InternalClose()
{
    if (provider_) provider_->Close();
}

bool TClientDataSet::FetchRows()
{
    const int want = PacketRecords <= 0 ? -1 : PacketRecords;
    std::vector<std::vector<Variant>> rows = provider_->Fetch(want);
    // Four rows in packets of 2 take a third, empty fetch before the end is known.
    const bool full = want > 0 && int(rows.size()) == want;
    for (auto& r : rows) AppendRow(std::move(r));
    if (!full) provider_->Close();
    return full;
}
