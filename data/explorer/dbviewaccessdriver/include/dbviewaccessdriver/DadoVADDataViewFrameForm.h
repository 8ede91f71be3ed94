// The DadoVAD data view frame (dbviewservices/DataViewFrame.h): the grid
// shows DVQuery1 directly; statements other than SELECT run through the
// connection's SQL execution.  Begin starts a real transaction on the
// query's connection; Commit and Rollback end it; one still open when the
// frame goes is rolled back.  Sorting sets the query's index field names;
// no record number is shown.
#pragma once

#include "dadovad/Connection.h"
#include "dbviewaccessdriver/Export.h"
#include "dbviewservices/DataViewFrame.h"

#include <memory>

namespace DadoVADObjects {
class TConnectionObject;
class TEntityObject;
} // namespace DadoVADObjects

namespace DadoVADDataViewFrameForm {

class DBVIEWACCESSDRIVER_EXPORT TDataViewFrame : public DataViewFrames::TDataViewFrameBase {
public:
    explicit TDataViewFrame(QWidget* AOwner = nullptr);
    ~TDataViewFrame() override;

    // Shows the rows of a table or view: the memo holds "SELECT * FROM " and
    // the name the connection node composes, and runs; a view's memo is
    // read-only.
    void InitQuery(DadoVADObjects::TConnectionObject* ConnObj, DadoVADObjects::TEntityObject* TableObject);
    // An expanded SQL window without data view, with Text when given;
    // nothing runs.
    void InitSQLWindow(DadoVADObjects::TConnectionObject* ConnObj, const QString& Text);

    TDVQuery DVQuery1;

protected:
    TDataSet& shownDataSet() override { return DVQuery1; }
    QString querySQL() override { return DVQuery1.SQL; }
    void setQuerySQL(const QString& sql) override { DVQuery1.SQL = sql; }
    void executeDirect(const QString& sql) override;
    void beginTransaction() override;
    void endTransaction(bool commit) override;
    bool hasTransaction() const override { return FTransaction != nullptr; }
    QStringList keyFieldNames(const QString& table) override;
    QString quoteField(const QString& name) override;
    void executeWithValues(const QString& sql, const std::vector<Variant>& values) override;

private:
    void bind(DadoVADObjects::TConnectionObject* ConnObj);
    TDVConnection& connection();

    std::unique_ptr<TDVTransaction> FTransaction;
    DadoVADObjects::TConnectionObject* FConnObj = nullptr;
};

} // namespace DadoVADDataViewFrameForm
