// The veVizeriv data view frame (dbviewservices/DataViewFrame.h): the grid
// shows ClientDataSet1, fed a packet at a time through DataSetProvider1
// from SQLQuery1; statements other than SELECT run through the connection's
// direct execution.  Begin starts a transaction on the query's connection;
// one still open when the frame goes is rolled back.  Sorting sets the
// client data set's index field names; the current record number and the
// count of records fetched are shown beside the navigator.
//
// A table's memo reads "SELECT * FROM " and its schema and name, each part
// quoted with the dialect's quotes where the dialect needs them (names the
// catalogs list already quoted stay as they are), so no name from a catalog
// changes the statement.
#pragma once

#include "data/ClientDataSet.h"
#include "dbviewquilldriver/Export.h"
#include "dbviewservices/DataViewFrame.h"
#include "vevizeriv/SqlExpr.h"

#include <memory>

namespace VeVizerivObjects {
class TConnectionObject;
class TEntityObject;
} // namespace VeVizerivObjects

namespace DataViewFrameForm {

class DBVIEWQUILLDRIVER_EXPORT TDataViewFrame : public DataViewFrames::TDataViewFrameBase {
public:
    explicit TDataViewFrame(QWidget* AOwner = nullptr);
    ~TDataViewFrame() override;

    // Shows the rows of a table or view and runs the memo; a view's memo
    // and data are read-only.
    void InitQuery(VeVizerivObjects::TConnectionObject* ConnObj, VeVizerivObjects::TEntityObject* TableObject);
    // An expanded SQL window without data view, with Text when given;
    // nothing runs.
    void InitSQLWindow(VeVizerivObjects::TConnectionObject* ConnObj, const QString& Text);

    TSQLQuery SQLQuery1;
    TSQLDataSetProvider* DataSetProvider1;
    TClientDataSet ClientDataSet1;

protected:
    TDataSet& shownDataSet() override { return ClientDataSet1; }
    QString querySQL() override { return SQLQuery1.SQL(); }
    void setQuerySQL(const QString& sql) override { SQLQuery1.SetSQL(sql); }
    void executeDirect(const QString& sql) override;
    void beginTransaction() override;
    void endTransaction(bool commit) override;
    bool hasTransaction() const override { return FTransaction != nullptr; }
    QStringList keyFieldNames(const QString& table) override;
    QString quoteField(const QString& name) override;
    void executeWithValues(const QString& sql, const std::vector<Variant>& values) override;

private:
    void bind(VeVizerivObjects::TConnectionObject* ConnObj);
    TSQLConnection& connection();

    std::unique_ptr<TVEVizerivTransaction> FTransaction;
    VeVizerivObjects::TConnectionObject* FConnObj = nullptr;
    QString FEntityName, FSchemaName;
};

} // namespace DataViewFrameForm
