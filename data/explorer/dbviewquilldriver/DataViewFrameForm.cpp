/*
 * Binds a database connection to the SQL window and the record grid, and runs statements,
 * transactions and key lookups on it. InitQuery opens on one table or view, InitSQLWindow on free
 * SQL text; both rely on bind, which puts the connection into SQLQuery1. Rows then flow from
 * SQLQuery1 through the provider into ClientDataSet1, which the grid and the navigator share. The
 * methods that reach the database go through connection(), so they need a successful bind first
 * and throw without one.
 */
#include "dbviewquilldriver/DataViewFrameForm.h"

#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "data/QtValues.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"

namespace DataViewFrameForm {

using namespace RUDExplorerResStrs;
using VeVizerivObjects::TConnectionObject;
using VeVizerivObjects::TEntityObject;

TDataViewFrame::TDataViewFrame(QWidget* AOwner)
    : TDataViewFrameBase({sExecuteSQLCaption, sClearSQLCaption, sBeginTransactionCaption, sRollbackCaption,
                          sFormatSQLCaption, sCommitCaption},
                         AOwner)
{
    auto provider = std::make_unique<TSQLDataSetProvider>(&SQLQuery1);
    // Taken before the move: ClientDataSet1 owns the provider from the next line on, and this
    // pointer only refers to it.
    DataSetProvider1 = provider.get();
    ClientDataSet1.SetProvider(std::move(provider));
    DBGrid1->SetDataSet(&ClientDataSet1);
    DBNavigator1->SetDataSet(&ClientDataSet1);
    setRecordNumbersShown(true);
}

TDataViewFrame::~TDataViewFrame()
{
    detach();
    ClientDataSet1.Close();
}

TSQLConnection& TDataViewFrame::connection()
{
    if (!SQLQuery1.SQLConnection)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The SQL window has no connection"));
    return *SQLQuery1.SQLConnection;
}

void TDataViewFrame::bind(TConnectionObject* ConnObj)
{
    FConnObj = ConnObj;
    // An object of another kind fails here, before the data set or the query is touched, so
    // SQLQuery1 keeps its former connection.
    auto* connection = dynamic_cast<TSQLConnection*>(ConnObj->GetObject());
    if (!connection)
        throw TVEVizerivError(
            TVEVizerivErrorCodes::Failed,
            QStringLiteral("The connection \"%1\" has no veVizeriv connection").arg(ConnObj->GetName()));
    // Closed while SQLQuery1 still has the old connection, because the open rows were read through
    // it.
    ClientDataSet1.Close();
    SQLQuery1.SQLConnection = connection;
    connection->Open();
}

void TDataViewFrame::InitQuery(TConnectionObject* ConnObj, TEntityObject* TableObject)
{
    FConnObj = ConnObj;
    bind(ConnObj);
    const TDatabaseMetaData d = connection().MetaData();
    FEntityName = TableObject->EntityName();
    FSchemaName = TableObject->SchemaName();
    // The tree offers names quoted where the dialect needs it: each is
    // unquoted once and shown in the memo quoted where the dialect needs it
    // (a plain name reads as itself), so the memo names exactly the object.
    const auto shown = [d](const QString& offered) {
        return QuoteIdentifierIfNeeded(d, UnquoteIdentifier(d, offered));
    };
    QString name = shown(FEntityName);
    if (!FSchemaName.isEmpty()) name = shown(FSchemaName) + u'.' + name;
    const bool view = dynamic_cast<VeVizerivObjects::TViewObject*>(TableObject) != nullptr;
    showTable(name, view, [] {});
}

void TDataViewFrame::InitSQLWindow(TConnectionObject* ConnObj, const QString& Text)
{
    FConnObj = ConnObj;
    FEntityName.clear();
    FSchemaName.clear();
    showSQLWindow(Text, [this, ConnObj] { bind(ConnObj); });
}

void TDataViewFrame::executeDirect(const QString& sql) { connection().ExecuteDirect(sql); }

void TDataViewFrame::beginTransaction() { FTransaction = std::make_unique<TVEVizerivTransaction>(&connection()); }

void TDataViewFrame::endTransaction(bool commit)
{
    // Moving the transaction into a local empties FTransaction first, so the frame holds none
    // afterwards even when Commit or Rollback throws. beginTransaction must have run before.
    std::unique_ptr<TVEVizerivTransaction> transaction = std::move(FTransaction);
    if (commit) transaction->Commit();
    else transaction->Rollback();
}

QStringList TDataViewFrame::keyFieldNames(const QString&)
{
    const TDatabaseMetaData d = connection().MetaData();
    // The names kept from the tree may be quoted, and the lookup takes them bare. After
    // InitSQLWindow both are empty.
    return connection().GetKeyFieldNames(UnquoteIdentifier(d, FEntityName), UnquoteIdentifier(d, FSchemaName));
}

QString TDataViewFrame::quoteField(const QString& name)
{
    // A column as the result names it: quoted, always.
    return QuoteIdentifier(connection().MetaData(), name);
}

void TDataViewFrame::executeWithValues(const QString& sql, const std::vector<Variant>& values)
{
    TParams params;
    for (const Variant& v : values) {
        // The parameters have no names, so the values must stand in the order of the placeholders
        // in the SQL.
        TParam* p = params.CreateParam(FieldTypeOfValue(v), QString(), ptInput);
        p->SetValue(v);
    }
    connection().Execute(sql, &params);
}

} // namespace DataViewFrameForm
