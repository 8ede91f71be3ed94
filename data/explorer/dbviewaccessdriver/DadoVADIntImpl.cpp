/*
 * Implements the default plug-in connection and the connection configuration on top of
 * TDVConnection and DVManager. initialization installs a creator for the configuration, whose
 * constructor registers a driver class and a connection factory for each driver name that lacks
 * one. That factory makes TDefaultConnection objects. Such an object creates its inner connection
 * on first need in Init and opens it before a listing, while name handling and the generator test
 * call only Init. State changes of the inner connection are passed on through
 * DoOnConnectedChanged.
 */
#include "dbviewaccessdriver/DadoVADIntImpl.h"

#include "dadovad/Connection.h"
#include "dadovad/Manager.h"
#include "dbviewaccessdriver/DadoVADServices.h"

namespace DadoVADIntImpl {

using DadoVADServices::TDadoVADServices;

TDadoVADConnection* TDefaultConnectionFactory::CreateConnection(const QString& AConnectionName)
{
    // The new connection is returned as a raw pointer, and the factory keeps no reference to it.
    return new TDefaultConnection(FDriverName, AConnectionName);
}

TDefaultConnection::TDefaultConnection(const QString& ADriverName, const QString& AConnectionName)
    : TDadoVADConnection(ADriverName), FConnectionName(AConnectionName)
{}

TDefaultConnection::~TDefaultConnection()
{
    // Both callbacks capture this, and FConnection is destroyed only after this body. A disconnect
    // at that moment would otherwise call into an object already being taken apart.
    if (FConnection) {
        // Nobody hears of a connection that is going.
        FConnection->AfterConnect = nullptr;
        FConnection->AfterDisconnect = nullptr;
    }
}

// Does not call Init: with no inner connection the answer is false, and asking creates nothing.
bool TDefaultConnection::GetConnected() { return FConnection && FConnection->Connected(); }

QObject* TDefaultConnection::GetObject()
{
    // The object is created if needed but not opened, and it stays owned by FConnection.
    Init();
    return FConnection.get();
}

void TDefaultConnection::Init()
{
    // Later calls return here, so each method can call Init freely. The definition name, the
    // prompt setting and the handlers are in place before Open can run.
    if (FConnection) return;
    FConnection = std::make_unique<TDVConnection>();
    FConnection->SetConnectionDefName(FConnectionName);
    FConnection->LoginPrompt = false;
    FConnection->AfterConnect = [this](TComponent*) { DoOnConnectedChanged(); };
    FConnection->AfterDisconnect = [this](TComponent*) { DoOnConnectedChanged(); };
}

void TDefaultConnection::Open()
{
    Init();
    FConnection->Open();
}

void TDefaultConnection::Close()
{
    // Without an inner connection there is nothing to close, and none is made for it.
    if (FConnection) FConnection->Close();
}

QStringList TDefaultConnection::GetCatalogNames()
{
    Open();
    QStringList names;
    if (FConnection->GetConnectionMetadataIntf().NameParts & npCatalog) names = FConnection->GetCatalogNames();
    // A database without catalogs gives a list with one empty name, not an empty list, so a loop
    // over the catalogs still makes one pass.
    return names.isEmpty() ? QStringList{QString()} : names;
}

QStringList TDefaultConnection::GetSchemaNames(const QString& ACatalogName)
{
    Open();
    QStringList names;
    if (FConnection->GetConnectionMetadataIntf().NameParts & npSchema)
        names = FConnection->GetSchemaNames(ACatalogName);
    // The same rule as for catalogs: one nameless schema stands in when there are none.
    return names.isEmpty() ? QStringList{QString()} : names;
}

QStringList TDefaultConnection::GetFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                              const QString& ATableName)
{
    Open();
    return FConnection->GetFieldNames(ACatalogName, ASchemaName, ATableName);
}

// Runs one metadata query and returns the chosen column of each row, encoded as an object name.
// base is the owner and object the thing asked about: for the fields of an index, base is the
// table and object the index, while for the list of indexes base is empty and object is the table.
// asBaseObject decides which of the four name parts the value fills when it is encoded.
QStringList TDefaultConnection::metaInfo(TDVMetaInfoKind kind, const QString& catalog, const QString& schema,
                                         const QString& base, const QString& object, const char* column,
                                         bool asBaseObject)
{
    Open();
    TDVMetaInfoQuery q;
    q.Connection = FConnection.get();
    q.MetaInfoKind = kind;
    q.CatalogName = catalog;
    q.SchemaName = schema;
    q.BaseObjectName = base;
    q.ObjectName = object;
    q.Open();
    QStringList names;
    // A query without rows gives an empty list.
    for (q.First(); !q.Eof(); q.Next()) {
        // The column has to fit the kind, such as "INDEX_NAME" with mkIndexes, so callers change
        // the two together.
        const QString value = q.FieldByName(QString::fromLatin1(column))->AsString();
        // The other parts are "*": no part of the encoded name.
        names << (asBaseObject ? FConnection->EncodeObjectName({}, {}, value, {})
                               : FConnection->EncodeObjectName({}, {}, {}, value));
    }
    return names;
}

QStringList TDefaultConnection::GetForeignKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                                        const QString& ATableName, const QString& AIndexName)
{
    // AIndexName carries the name of the foreign key here; TForeignKeyObject passes its
    // FIndexName.
    return metaInfo(TDVMetaInfoKind::mkForeignKeyFields, ACatalogName, ASchemaName, ATableName, AIndexName,
                    "COLUMN_NAME", true);
}

QStringList TDefaultConnection::GetForeignKeyNames(const QString& ACatalogName, const QString& ASchemaName,
                                                   const QString& ATableName)
{
    return metaInfo(TDVMetaInfoKind::mkForeignKeys, ACatalogName, ASchemaName, {}, ATableName, "FKEY_NAME", false);
}

QStringList TDefaultConnection::GetGeneratorNames(const QString& ACatalogName, const QString& ASchemaName)
{
    Open();
    // Procedures, tables and views are listed with the same two scope flags, so the four lists
    // agree on whose objects they show.
    return FConnection->GetGeneratorNames(ACatalogName, ASchemaName, {}, osMy | osOther);
}

QStringList TDefaultConnection::GetIndexFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                                   const QString& ATableName, const QString& AIndexName)
{
    return metaInfo(TDVMetaInfoKind::mkIndexFields, ACatalogName, ASchemaName, ATableName, AIndexName, "COLUMN_NAME",
                    true);
}

QStringList TDefaultConnection::GetIndexNames(const QString& ACatalogName, const QString& ASchemaName,
                                              const QString& ATableName)
{
    return metaInfo(TDVMetaInfoKind::mkIndexes, ACatalogName, ASchemaName, {}, ATableName, "INDEX_NAME", false);
}

QStringList TDefaultConnection::GetPrimaryKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                                        const QString& ATableName)
{
    Open();
    // No key name is needed, because a table has at most one primary key.
    return FConnection->GetKeyFieldNames(ACatalogName, ASchemaName, ATableName);
}

QStringList TDefaultConnection::GetPrimaryKeyName(const QString& ACatalogName, const QString& ASchemaName,
                                                  const QString& ATableName)
{
    return metaInfo(TDVMetaInfoKind::mkPrimaryKey, ACatalogName, ASchemaName, {}, ATableName, "CONSTRAINT_NAME", false);
}

QString TDefaultConnection::GetObjectName(const QString& ACatalogName, const QString& ASchemaName,
                                          const QString& AEntityName)
{
    Init();
    // The entity name is taken apart and put together again with the given catalog and schema, so
    // a catalog or schema that it carried itself is dropped.
    const TDVParsedName parts = FConnection->DecodeObjectName(AEntityName);
    return FConnection->EncodeObjectName(ACatalogName, ASchemaName, parts.BaseObject, parts.Object);
}

QString TDefaultConnection::GetDecodedObjectName(const QString& AEntityName)
{
    Init();
    // Keeps only the object part; catalog, schema and base object are left out.
    return FConnection->DecodeObjectName(AEntityName).Object;
}

QStringList TDefaultConnection::GetParameterNames(const QString& ACatalogName, const QString& ASchemaName,
                                                  const QString& AProcedureName)
{
    return metaInfo(TDVMetaInfoKind::mkProcArgs, ACatalogName, ASchemaName, {}, AProcedureName, "PARAM_NAME", false);
}

QStringList TDefaultConnection::GetProcedureNames(const QString& ACatalogName, const QString& ASchemaName)
{
    Open();
    return FConnection->GetStoredProcNames(ACatalogName, ASchemaName, {}, {}, osMy | osOther);
}

QStringList TDefaultConnection::GetTableNames(const QString& ACatalogName, const QString& ASchemaName)
{
    Open();
    return FConnection->GetTableNames(ACatalogName, ASchemaName, {}, tkTable, osMy | osOther);
}

QStringList TDefaultConnection::GetViewNames(const QString& ACatalogName, const QString& ASchemaName)
{
    Open();
    // Views come from the same call as tables, told apart by tkView in place of tkTable.
    return FConnection->GetTableNames(ACatalogName, ASchemaName, {}, tkView, osMy | osOther);
}

// Both arguments are ignored: the answer comes from the metadata of this connection, and Open is
// not called for it.
bool TDefaultConnection::IsGeneratorSupported(const QString&, const QString&)
{
    Init();
    return FConnection->GetConnectionMetadataIntf().GeneratorSupported;
}

// ---- configuration ----

TDefaultConnectionConfig::TDefaultConnectionConfig()
{
    // Existing registrations are left alone, so a driver with its own class or factory keeps it,
    // and a second configuration object registers nothing twice. The two tests are separate: a
    // driver with its own class can still get the default factory.
    for (const QString& name : DVManager().GetDriverNames()) {
        if (!TDadoVADServices::HasDriverClass(name))
            TDadoVADServices::RegisterDriverClass(name, [] { return new TDadoVADDriver(); });
        if (!TDadoVADServices::HasConnectionFactoryClass(name))
            TDadoVADServices::RegisterConnnectionFactoryClass(
                name, [](const QString& n) { return new TDefaultConnectionFactory(n); });
    }
}

QString TDefaultConnectionConfig::GetDisplayDriverName(const QString& ADriverName)
{
    QString name = DVManager().GetBaseDriverDesc(ADriverName);
    // The driver's own name is added only when it differs from its base driver, ignoring case.
    // With description "Base" and driver "Custom" the result is "Base / Custom"; for the base
    // driver itself it is just "Base".
    if (DVManager().GetBaseDriverID(ADriverName).compare(ADriverName, Qt::CaseInsensitive) != 0)
        name += QStringLiteral(" / ") + ADriverName;
    return name;
}

QStringList TDefaultConnectionConfig::GetDriverNames() { return DVManager().GetDriverNames(); }

QStringList TDefaultConnectionConfig::GetConnectionNames(const QString& ADriverName)
{
    return DVManager().GetConnectionNames(ADriverName);
}

void TDefaultConnectionConfig::AddNewConnection(const QString& ADriverName, const QString& AConnectionName)
{
    // The false leaves the new definition non-persistent; saveDefinition in the explorer nodes
    // marks it persistent later.
    DVManager().AddConnectionDef(AConnectionName, ADriverName, {}, false);
}

void TDefaultConnectionConfig::DeleteConnection(const QString& AConnectionName)
{
    DVManager().DeleteConnectionDef(AConnectionName);
}

// The result can be null, and callers have to test it. The definition stays owned by the manager's
// list, so the pointer must not be kept past a removal.
TDVConnectionDef* TDefaultConnectionConfig::GetConnectionDef(const QString& AConnectionName)
{
    return DVManager().GetConnectionDefs().FindConnectionDef(AConnectionName);
}

TDVConnectionDefs* TDefaultConnectionConfig::GetConnectionDefs() { return &DVManager().GetConnectionDefs(); }

void initialization()
{
    // Only the creator is handed over here. The driver registrations follow when a
    // TDefaultConnectionConfig is constructed.
    TDadoVADServices::SetConnectionConfigAdmin(
        []() -> IInterface* { return static_cast<IDadoVADConnectionConfig*>(new TDefaultConnectionConfig()); });
}

void finalization() {}

} // namespace DadoVADIntImpl
