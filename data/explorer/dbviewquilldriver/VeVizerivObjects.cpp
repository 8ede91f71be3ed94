/*
 * Builds the nodes of a data-explorer tree on demand, from drivers through connections to their
 * tables, views, procedures, server methods, fields, indexes and parameters. A child list stays
 * null until its getter is first called; the getter then fills it from the configuration, a
 * plug-in connection or an admin object, and later calls return the same list. Plug-in connections
 * sit in one shared manager and are looked up by driver and connection name at each use.
 * Connection nodes subscribe to that manager, so initialization() belongs before the first node,
 * as it replaces the manager. After finalization() the pointer is null, which node teardown tests
 * for.
 */
#include "dbviewquilldriver/VeVizerivObjects.h"

#include "dbviewquilldriver/NodeInspector.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DataExplorerIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "vevizeriv/Classes.h"

namespace VeVizerivObjects {

using VEVizerivServices::TVEVizerivServices;
using namespace TableIntf;

namespace {

// Owned here. Teardown code tests this pointer directly, because ConnectionManager() would make a
// new manager just to close something.
TVEVizerivConnectionManager* gManager = nullptr;
// The veVizeriv components in the class registry, for the component
// streams of the nodes and for the forms they are dropped on.
kx::RegistrationHandle gClasses;

// Throws instead of returning null, so callers can use the result unchecked.
IPtr<IVEVizerivConnectionConfig> config()
{
    IPtr<IVEVizerivConnectionConfig> c = TVEVizerivServices::GetConnectionConfigAdmin();
    if (!c) throw Exception(QStringLiteral("No connection configuration admin is set"));
    return c;
}

// The manager's plug-in connection, made when missing.
TVEVizerivConnection* managed(TConnectionObject* c)
{
    // Looked up by name on each call and not kept in the node, so a renamed node asks under its
    // new name from then on. The object belongs to the manager.
    return &ConnectionManager()->Managed(c->Driver()->GetName(), c->GetConnectionName());
}

// Selects the name query that entityNodes() runs for each schema.
enum { kTables, kViews, kProcedures };

} // namespace

TVEVizerivConnectionManager* ConnectionManager()
{
    if (!gManager) gManager = new TVEVizerivConnectionManager();
    return gManager;
}

// ---- drivers and connections ----

TDriverObject::TDriverObject(const QString& ADriverName, const QString& ADisplayName)
    : FDriverName(ADriverName), FDisplayName(ADisplayName)
{}

TDriverObject::~TDriverObject() = default;

QObject* TDriverObject::GetConnectionNodes()
{
    // The names go in as a callback, so the configuration is read only when the helper asks for
    // them.
    return DriverNodes::ConnectionNodes(FConnectionNodes, this,
                                        [this] { return config()->GetConnectionNames(FDriverName); });
}

TConnectionObject* TDriverObject::GetConnectionObject(const QString& AConnectionName)
{
    // Searches the nodes already built; it does not fill the list.
    return DriverNodes::FindConnectionNode(FConnectionNodes, AConnectionName);
}

void TDriverObject::OnConnectedChanged(QObject* Sender)
{
    if (const auto service = Supports<IOTADataExplorerService>(KestrixIDEServices()))
        service->RefreshNode(Sender, nullptr, false);
}

TConnectionObject::TConnectionObject(TDriverObject* ADriver, const QString& AConnectionName)
    : FConnectionName(AConnectionName), FDriverObject(ADriver)
{
    // The callback holds a bare pointer to this node, and the node is also the key under which the
    // destructor removes it.
    ConnectionManager()->AddOnConnectedChanged(
        this, [this](QObject* s, const QString& d, const QString& n) { DoOnConnectedChanged(s, d, n); });
}

TConnectionObject::~TConnectionObject()
{
    try {
        // Closes while the subscription still stands, so a change reported by the close can still
        // reach DoOnConnectedChanged(). That reads the driver's name, so the driver node must
        // still exist. An exception leaving a destructor would end the program, hence the catch.
        Close();
    } catch (const Exception&) {
        // Closing a connection that is gone changes nothing.
    }
    FTableNodes.reset();
    FViewNodes.reset();
    // Must happen before the node is gone, as the manager would otherwise call into freed memory.
    // The manager may already be gone after finalization().
    if (gManager) gManager->RemoveOnConnectedChanged(this);
    FServerMethodNodes.reset();
    FProcedureNodes.reset();
}

// Shared by tables, views and procedures. Nodes follow schema order: schema A with two tables and
// schema B with one give three nodes, A's first. Without schemas the list is empty.
template <class T>
QObject* TConnectionObject::entityNodes(TOwnedList<T>& list, int kind)
{
    // Null means "not loaded yet", while an empty list is a valid result and is not queried again.
    if (!list) {
        // The list keeps what was appended when a later step fails.
        list = std::make_unique<std::vector<std::unique_ptr<T>>>();
        TVEVizerivConnection* conn = managed(this);
        conn->Open();
        const QStringList schemas = conn->GetSchemaNames();
        for (const QString& schema : schemas) {
            // Fetched again for each schema, so no pointer is carried over from the previous pass;
            // managed() makes the connection if it has gone missing.
            conn = managed(this);
            conn->Open();
            const QStringList names = kind == kTables  ? conn->GetTableNames(schema)
                                      : kind == kViews ? conn->GetViewNames(schema)
                                                       : conn->GetProcedureNames(schema);
            for (const QString& name : names) list->push_back(std::make_unique<T>(this, name, schema));
        }
    }
    return DriverNodes::ListOf(list);
}

QObject* TConnectionObject::GetTableNodes() { return entityNodes(FTableNodes, kTables); }

QObject* TConnectionObject::GetViewNodes() { return entityNodes(FViewNodes, kViews); }

QObject* TConnectionObject::GetProcedureNodes() { return entityNodes(FProcedureNodes, kProcedures); }

QObject* TConnectionObject::GetServerMethodNodes()
{
    if (!FServerMethodNodes) {
        // Server methods get an empty schema, so their GetName() is the bare method name.
        FServerMethodNodes = std::make_unique<std::vector<std::unique_ptr<TServerMethodObject>>>();
        for (const QString& name : managed(this)->GetMethodNames())
            FServerMethodNodes->push_back(std::make_unique<TServerMethodObject>(this, name, QString()));
    }
    return DriverNodes::ListOf(FServerMethodNodes);
}

void TConnectionObject::Open() { ConnectionManager()->OpenConnection(FConnectionName); }

void TConnectionObject::Close()
{
    // Without a manager there is nothing to close, and none is made for it.
    if (gManager) gManager->CloseConnection(FConnectionName);
}

QObject* TConnectionObject::GetObject() { return managed(this)->GetObject(); }

// Even this query goes through managed(), so it makes the plug-in connection when missing.
bool TConnectionObject::GetConnected() { return managed(this)->GetConnected(); }

void TConnectionObject::SetConnectionName(const QString& ANewName)
{
    // The configuration goes first: if it throws, the node keeps the old name and still matches
    // the stored one.
    config()->RenameConnection(FConnectionName, ANewName);
    FConnectionName = ANewName;
}

// The first matching line wins and only its first "=" splits it: "Key=a=b" gives "a=b" for "key".
// Spaces around the name are ignored, those in the value are kept. Lines without "=" are skipped,
// and an unknown name gives an empty string.
QString TConnectionProperties::Values(const QString& AName) const
{
    for (const QString& line : FConnection->GetConnectionProperties()) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(AName, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

QStringList TConnectionObject::GetConnectionProperties()
{
    // Emptied first, so a throwing configuration leaves no stale values behind.
    FProperties.clear();
    FProperties = config()->GetConnectionParams(FConnectionName);
    return FProperties;
}

void TConnectionObject::SetConnectionProperties(const QStringList& AProperties)
{
    // Order and case count: "a=1", "b=2" against "b=2", "a=1" is a change. An equal list neither
    // writes nor closes the connection.
    if (GetConnectionProperties().join(u'\n') == AProperties.join(u'\n')) return;
    config()->ModifyConnection(FConnectionName, AProperties);
    // Reached only when the configuration took the new values; if the write throws, the connection
    // is left as it was.
    Close();
}

std::unique_ptr<TAdvancedProperties> TConnectionObject::GetDriverProperties()
{
    return config()->GetAdvancedProperties(FDriverObject->GetName());
}

// Searches only loaded nodes, so the result is null until GetTableNodes() has run. The schema is
// not compared: of A.Orders and B.Orders, "orders" finds the one listed first. The list keeps
// ownership.
TTableObject* TConnectionObject::GetTableObject(const QString& ATableName)
{
    if (FTableNodes) {
        for (const auto& t : *FTableNodes) {
            if (t->TableName().compare(ATableName, Qt::CaseInsensitive) == 0) return t.get();
        }
    }
    return nullptr;
}

// Works as GetTableObject() does, on the view list.
TViewObject* TConnectionObject::GetViewObject(const QString& AViewName)
{
    if (FViewNodes) {
        for (const auto& v : *FViewNodes) {
            if (v->ViewName().compare(AViewName, Qt::CaseInsensitive) == 0) return v.get();
        }
    }
    return nullptr;
}

// The change may concern another connection, so both names must match, ignoring case. The handler
// gets this node as sender, not the object that reported the change.
void TConnectionObject::DoOnConnectedChanged(QObject*, const QString& ADriverName, const QString& AConnectionName)
{
    if (ADriverName.compare(FDriverObject->GetName(), Qt::CaseInsensitive) == 0
        && AConnectionName.compare(FConnectionName, Qt::CaseInsensitive) == 0 && OnConnectedChanged)
        OnConnectedChanged(this);
}

// ---- entities ----

TEntityObject::TEntityObject(TConnectionObject* AConnection, const QString& AEntityName, const QString& ASchemaName)
    : FEntityName(AEntityName), FSchemaName(ASchemaName), FConnection(AConnection)
{}

TEntityObject::~TEntityObject() = default;

// Schema "A" and entity "Orders" give "A.Orders"; an empty schema gives "Orders".
QString TEntityObject::GetName() { return FSchemaName.isEmpty() ? FEntityName : FSchemaName + u'.' + FEntityName; }

QObject* TEntityObject::GetFieldNodes()
{
    if (!FFields) {
        FFields = std::make_unique<std::vector<std::unique_ptr<TFieldObject>>>();
        TVEVizerivConnection* conn = managed(FConnection);
        conn->Open();
        for (const QString& name : conn->GetFieldNames(FEntityName, FSchemaName))
            FFields->push_back(std::make_unique<TFieldObject>(this, name));
    }
    return DriverNodes::ListOf(FFields);
}

// The base keeps the same name as FEntityName for the metadata queries; FTableName serves the
// component stream and the lookup by name.
TTableObject::TTableObject(TConnectionObject* AConnection, const QString& ATableName, const QString& ASchemaName)
    : TEntityObject(AConnection, ATableName, ASchemaName), FTableName(ATableName)
{}

TTableObject::~TTableObject() = default;

QObject* TTableObject::GetIndexNodes()
{
    if (!FIndices) {
        FIndices = std::make_unique<std::vector<std::unique_ptr<TIndexObject>>>();
        TVEVizerivConnection* conn = managed(FConnection);
        conn->Open();
        for (const QString& name : conn->GetIndexNames(FEntityName, FSchemaName))
            FIndices->push_back(std::make_unique<TIndexObject>(this, name));
    }
    return DriverNodes::ListOf(FIndices);
}

// The base part carries the table's name and schema; the index's own name is only in FIndexName.
// The table is dereferenced at once, so it must not be null.
TIndexObject::TIndexObject(TTableObject* ATableObject, const QString& AIndexName)
    : TEntityObject(ATableObject->Connection(), ATableObject->EntityName(), ATableObject->SchemaName()),
      FTable(ATableObject), FIndexName(AIndexName)
{}

// Index fields come from the table's column descriptions, not from the connection's field names.
QObject* TIndexObject::GetFieldNodes()
{
    if (!FFields) {
        FFields = std::make_unique<std::vector<std::unique_ptr<TFieldObject>>>();
        IPtr<ITableAdmin> admin = TVEVizerivServices::GetTableAdmin(FTable->Connection());
        IPtr<ITableInfo> info = admin->GetTableInfo(FTable);
        for (const IPtr<IColumnInfo>& column : info->GetColumns()) {
            // The match is exact, including case. With columns Id (PK), Name (IX) and City (IX),
            // index IX lists Name and City.
            if (column->GetIndexName() == FIndexName)
                FFields->push_back(std::make_unique<TFieldObject>(this, column->GetColumnName()));
        }
    }
    return DriverNodes::ListOf(FFields);
}

// ---- methods ----

TMethodObject::TMethodObject(TConnectionObject* AConnection, const QString& AMethodName, const QString& ASchemaName)
    : FMethodName(AMethodName), FSchemaName(ASchemaName), FConnection(AConnection)
{}

TMethodObject::~TMethodObject() = default;

QString TMethodObject::GetName() { return FSchemaName.isEmpty() ? FMethodName : FSchemaName + u'.' + FMethodName; }

// The flag picks the admin for the first fill only; later calls return the stored list whatever is
// passed.
QObject* TMethodObject::parameterNodes(bool serverMethod)
{
    if (!FParameters) {
        FParameters = std::make_unique<std::vector<std::unique_ptr<TParameterObject>>>();
        IPtr<IMethodAdmin> admin = serverMethod ? TVEVizerivServices::GetDSMethodAdmin(FConnection)
                                                : TVEVizerivServices::GetRudMethodAdmin(FConnection);
        // Only the name goes into the node, and a nameless parameter gets a placeholder to show.
        for (const TParamInfo& p : admin->GetParamInfoArray(this))
            FParameters->push_back(std::make_unique<TParameterObject>(
                this, p.ParamName.isEmpty() ? QStringLiteral("(Unnamed Param)") : p.ParamName));
    }
    return DriverNodes::ListOf(FParameters);
}

// ---- factory and manager ----

TVEVizerivNodeFactory::TVEVizerivNodeFactory() = default;
TVEVizerivNodeFactory::~TVEVizerivNodeFactory() = default;

QObject* TVEVizerivNodeFactory::GetDriverNodes()
{
    if (!FDriverNodes) {
        FDriverNodes = std::make_unique<std::vector<std::unique_ptr<TDriverObject>>>();
        IPtr<IVEVizerivConnectionConfig> c = config();
        // Comes before the names are read, so that they reflect the reloaded drivers.
        c->ReloadDrivers();
        for (const QString& name : c->GetDriverNames())
            FDriverNodes->push_back(std::make_unique<TDriverObject>(name, c->GetDisplayDriverName(name)));
    }
    return DriverNodes::ListOf(FDriverNodes);
}

TVEVizerivConnectionManager::TVEVizerivConnectionManager()
    : TConnectionManager([](const QString& ADriverName, const QString& AConnectionName) {
          // Captures nothing, so the manager can call it at any time to make a connection for a
          // pair of names.
          return TVEVizerivServices::CreateConnection(ADriverName, AConnectionName);
      })
{}

TVEVizerivConnectionManager::~TVEVizerivConnectionManager() = default;

void initialization()
{
    // Drops a manager that ConnectionManager() may have made earlier; deleting null does nothing.
    delete gManager;
    gManager = new TVEVizerivConnectionManager();
    RegisterVEVizerivClasses();
    NodeInspector::RegisterNodeClasses();
    // Keeps the undo step, which runs in the reverse order of the two registrations above.
    gClasses = kx::RegistrationHandle([] {
        NodeInspector::UnRegisterNodeClasses();
        UnregisterVEVizerivClasses();
    });
}

void finalization()
{
    gClasses.reset();
    SetDesignedFormRoot({});
    TVEVizerivConnectionManager* m = gManager;
    // Cleared before the delete, so code that runs during the manager's destruction and tests
    // gManager finds none instead of a half-destroyed one.
    gManager = nullptr;
    delete m;
}

} // namespace VeVizerivObjects
