/*
 * Supplies the connection-specific half of a data view frame whose general flow lies in
 * TDataViewFrameBase. The two Init methods hand the base a callback that runs bind(), which points
 * DVQuery1 at the connection and opens it. The remaining methods carry out statements,
 * transactions and name lookups through connection(), so they need a bind() first.
 */
#include "dbviewaccessdriver/DadoVADDataViewFrameForm.h"

#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "data/QtValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace DadoVADDataViewFrameForm {

using namespace DadoVADExplorerResStrs;
using DadoVADObjects::TConnectionObject;
using DadoVADObjects::TEntityObject;

// Grid and navigator share one query, so moving in either moves both.
TDataViewFrame::TDataViewFrame(QWidget* AOwner)
    : TDataViewFrameBase({sExecuteSQLCaption, sClearSQLCaption, sBeginTransactionCaption, sRollbackCaption,
                          sFormatSQLCaption, sCommitCaption},
                         AOwner)
{
    DBGrid1->SetDataSet(&DVQuery1);
    DBNavigator1->SetDataSet(&DVQuery1);
}

// Detaches here because the members and overrides of this class are gone by the time the base
// destructor runs.
TDataViewFrame::~TDataViewFrame() { detach(); }

// Throws instead of returning null, so callers can use the result unchecked.
TDVConnection& TDataViewFrame::connection()
{
    if (!DVQuery1.Connection) throw EDVException(QStringLiteral("The SQL window has no connection"));
    return *DVQuery1.Connection;
}

// The cast is tested before the query is touched, so a wrong object leaves the query as it was.
// The query is closed before its connection is exchanged.
void TDataViewFrame::bind(TConnectionObject* ConnObj)
{
    FConnObj = ConnObj;
    auto* connection = dynamic_cast<TDVConnection*>(ConnObj->GetObject());
    if (!connection)
        throw EDVException(QStringLiteral("The connection \"%1\" has no DadoVAD connection").arg(ConnObj->GetName()));
    DVQuery1.Close();
    DVQuery1.Connection = connection;
    connection->Open();
}

void TDataViewFrame::InitQuery(TConnectionObject* ConnObj, TEntityObject* TableObject)
{
    FConnObj = ConnObj;
    const QString name =
        ConnObj->GetObjName(TableObject->CatalogName(), TableObject->SchemaName(), TableObject->EntityName());
    const bool view = dynamic_cast<DadoVADObjects::TViewObject*>(TableObject) != nullptr;
    // The callback captures ConnObj as a plain pointer, so the object has to be alive whenever the
    // base runs it.
    showTable(name, view, [this, ConnObj] { bind(ConnObj); });
}

void TDataViewFrame::InitSQLWindow(TConnectionObject* ConnObj, const QString& Text)
{
    FConnObj = ConnObj;
    showSQLWindow(Text, [this, ConnObj] { bind(ConnObj); });
}

void TDataViewFrame::executeDirect(const QString& sql) { connection().ExecSQL(sql); }

void TDataViewFrame::beginTransaction()
{
    auto transaction = std::make_unique<TDVTransaction>(&connection());
    transaction->StartTransaction();
    // Stored only once StartTransaction has returned; if that throws, FTransaction keeps its
    // former value.
    FTransaction = std::move(transaction);
}

void TDataViewFrame::endTransaction(bool commit)
{
    // Moved out first, so FTransaction is empty even when Commit or Rollback throws. A transaction
    // must have been begun.
    std::unique_ptr<TDVTransaction> transaction = std::move(FTransaction);
    if (commit) transaction->Commit();
    else transaction->Rollback();
}

QStringList TDataViewFrame::keyFieldNames(const QString& table) { return connection().GetKeyFieldNames({}, {}, table); }

QString TDataViewFrame::quoteField(const QString& name)
{
    // Only the last of the four name parts is filled, so the field is quoted in the connection's
    // dialect without a qualifier.
    return DVEncodeObjectName(connection().Dialect(), {{}, {}, {}, name});
}

// Values are bound by position, so their order must follow the placeholders in the statement.
// Failures of prepare and exec both surface as EDVException with the driver's text.
void TDataViewFrame::executeWithValues(const QString& sql, const std::vector<Variant>& values)
{
    QSqlQuery q(connection().Database());
    if (!q.prepare(sql)) throw EDVException(q.lastError().text().trimmed());
    for (const Variant& v : values) q.addBindValue(QVariantOfValue(v));
    if (!q.exec()) throw EDVException(q.lastError().text().trimmed());
}

} // namespace DadoVADDataViewFrameForm
