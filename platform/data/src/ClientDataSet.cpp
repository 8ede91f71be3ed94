#include "data/ClientDataSet.h"

#include "data/Params.h"

TDataSetProvider::~TDataSetProvider() = default;

TClientDataSet::~TClientDataSet()
{
    if (provider_ && Active())
        provider_->Close();
}

void TClientDataSet::SetProvider(std::unique_ptr<TDataSetProvider> provider)
{
    Close();
    provider_ = std::move(provider);
}

void TClientDataSet::InternalOpen()
{
    if (!provider_)
        throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
    try {
        for (const TFieldDef& f : provider_->Open())
            AddFieldDef(f);
        SetMoreRows(FetchRows());
    } catch (...) {
        provider_->Close();
        throw;
    }
}

void TClientDataSet::InternalClose()
{
    if (provider_)
        provider_->Close();
}

bool TClientDataSet::FetchRows()
{
    const int want = PacketRecords <= 0 ? -1 : PacketRecords;
    std::vector<std::vector<Variant>> rows = provider_->Fetch(want);
    const bool full = want > 0 && int(rows.size()) == want;
    for (auto& r : rows)
        AppendRow(std::move(r));
    if (!full)
        provider_->Close();
    return full;
}
