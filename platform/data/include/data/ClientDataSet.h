// The client data set and its provider: rows fetched from a source in
// packets, on demand, so that a data set over a very large result holds
// only the rows asked for so far (a grid's first screen, a walk with Next).
//
//     TClientDataSet cds;
//     cds.SetProvider(std::make_unique<MyProvider>(...));
//     cds.PacketRecords = 100;
//     cds.Open();          // the fields and the first packet
//     cds.Last();          // fetches the rest
#pragma once

#include "data/DataSet.h"
#include "data/Export.h"

#include <memory>
#include <vector>

// A source of rows for a client data set.
class DATA_EXPORT TDataSetProvider {
public:
    virtual ~TDataSetProvider();
    // Starts the source; its fields.  Raises on failure.
    virtual std::vector<TFieldDef> Open() = 0;
    // Up to `count` further rows (-1: all); fewer only at the end.
    virtual std::vector<std::vector<Variant>> Fetch(int count) = 0;
    // Lets go of the source (also when the data set closes early); may be
    // called again after the source ended.
    virtual void Close() = 0;
};

// Rows held in memory: given ones, or a copy of another data set's fields
// and rows (FromDataSet).  Each Open hands them out again from the first.
class DATA_EXPORT TRowsProvider : public TDataSetProvider {
public:
    TRowsProvider(std::vector<TFieldDef> fields, std::vector<std::vector<Variant>> rows);
    ~TRowsProvider() override;
    // Every field and row of `dataSet`, which is opened when it is not,
    // and whose rows still to be fetched are fetched.
    static std::unique_ptr<TRowsProvider> FromDataSet(TDataSet& dataSet);
    std::vector<TFieldDef> Open() override;
    std::vector<std::vector<Variant>> Fetch(int count) override;
    void Close() override {}

private:
    std::vector<TFieldDef> fields_;
    std::vector<std::vector<Variant>> rows_;
    std::size_t next_ = 0;
};

class DATA_EXPORT TClientDataSet : public TDataSet {
public:
    TClientDataSet() = default;
    ~TClientDataSet() override;
    void SetProvider(std::unique_ptr<TDataSetProvider> provider);
    TDataSetProvider* Provider() const { return provider_.get(); }
    // Rows fetched per packet; -1 fetches all at once.
    int PacketRecords = 100;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool FetchRows() override;

private:
    std::unique_ptr<TDataSetProvider> provider_;
};
