/*
 * Holds the objects behind the explorer's nodes, from drivers and connections down to fields and
 * parameters. A node builds a child list on first request, keeps it as owned objects and returns
 * the same list until it is reset. Nodes own no database connection: they reach a shared plug-in
 * connection through the connection manager, by driver and connection name. The manager's notices
 * come back to the matching connection node and go on to the explorer service. initialization
 * creates the manager and registers the classes, and finalization undoes both.
 */
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "dadovad/Classes.h"
#include "dbviewaccessdriver/DadoVADServices.h"
#include "dbviewservices/NodeClasses.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DataExplorerIntf.h"
#include "hostdesign/ToolsAPI.h"

namespace DadoVADObjects {

using DadoVADServices::TDadoVADServices;

namespace {

// Null after finalization. Code that may run during shutdown tests this pointer, because
// ConnectionManager() would create a new manager.
TDadoVADConnectionManager* gManager = nullptr;
// The DadoVAD components in the class registry, for the component streams
// of the nodes and for the forms they are dropped on.
kx::RegistrationHandle gClasses;

// The elements are held by unique_ptr, so a node's address stays the same when the vector grows.
// Resetting the list destroys its nodes.
template <class T>
TOwnedList<T> newList()
{
    return std::make_unique<std::vector<std::unique_ptr<T>>>();
}

IPtr<IDadoVADConnectionConfig> config()
{
    IPtr<IDadoVADConnectionConfig> c = TDadoVADServices::GetConnectionConfigAdmin();
    // A missing admin becomes an exception here, so callers use the result without a null test.
    if (!c) throw Exception(QStringLiteral("No connection configuration admin is set"));
    return c;
}

// The manager's plug-in connection, made when missing.
TDadoVADConnection* managed(TConnectionObject* c)
{
    // Looked up by name on each call and not kept in the node, so a renamed node reaches the
    // connection of its new name. The manager keeps ownership.
    return &ConnectionManager()->Managed(c->Driver()->GetName(), c->GetConnectionName());
}

// The plug-in connection, opened before a listing.
TDadoVADConnection& opened(TConnectionObject* c)
{
    TDadoVADConnection* conn = managed(c);
    conn->Open();
    return *conn;
}

} // namespace

TDadoVADConnectionManager* ConnectionManager()
{
    // Creates the manager on demand, so nodes made before initialization find one as well.
    if (!gManager) gManager = new TDadoVADConnectionManager();
    return gManager;
}

// ---- drivers and connections ----

TDriverObject::TDriverObject(const QString& ADriverName, const QString& ADisplayName)
    : FDriverName(ADriverName), FDisplayName(ADisplayName)
{}

TDriverObject::~TDriverObject() = default;

QObject* TDriverObject::GetConnectionNodes()
{
    // The names come through a callback, so the configuration is read when the helper asks for
    // them and not before.
    return DriverNodes::ConnectionNodes(FConnectionNodes, this,
                                        [this] { return config()->GetConnectionNames(FDriverName); });
}

TConnectionObject* TDriverObject::GetConnectionObject(const QString& AConnectionName)
{
    // Searches only the nodes already in the list and does not ask the configuration, so a
    // connection without a node is not found.
    return DriverNodes::FindConnectionNode(FConnectionNodes, AConnectionName);
}

void TDriverObject::OnConnectedChanged(QObject* Sender)
{
    // Without the explorer service the notice is dropped. Sender is the connection node, since
    // DoOnConnectedChanged passes itself.
    if (const auto service = Supports<IOTADataExplorerService>(KestrixIDEServices()))
        service->RefreshNode(Sender, nullptr, false);
}

TConnectionObject::TConnectionObject(TDriverObject* ADriver, const QString& AConnectionName)
    : FConnectionName(AConnectionName), FDriverObject(ADriver)
{
    // this is the key for the later removal and is also captured by the callback, so the
    // destructor has to take the entry out before the node is gone.
    ConnectionManager()->AddOnConnectedChanged(
        this, [this](QObject* s, const QString& d, const QString& n) { DoOnConnectedChanged(s, d, n); });
}

TConnectionObject::~TConnectionObject()
{
    // The plug-in connection stays open: it belongs to the manager.
    FTableNodes.reset();
    // The child nodes hold raw pointers to this connection, so they are destroyed while it is
    // still whole.
    FViewNodes.reset();
    FProcedureNodes.reset();
    FGeneratorNodes.reset();
    // Tests the global in place of calling ConnectionManager(), which would make a new manager
    // when finalization has already cleared the pointer.
    if (gManager) gManager->RemoveOnConnectedChanged(this);
}

QObject* TConnectionObject::GetTableNodes()
{
    if (!FTableNodes) {
        // The list keeps what was appended when a later step fails.
        FTableNodes = newList<TTableObject>();
        // Catalog and schema are passed empty, and the nodes store them empty, so later requests
        // for a table's fields and keys use the same values. If opening throws, the empty list
        // stays, and later calls return it without a new attempt until it is reset.
        for (const QString& name : opened(this).GetTableNames({}, {}))
            FTableNodes->push_back(std::make_unique<TTableObject>(this, QString(), QString(), name));
    }
    return DriverNodes::ListOf(FTableNodes);
}

QObject* TConnectionObject::GetViewNodes()
{
    if (!FViewNodes) {
        FViewNodes = newList<TViewObject>();
        for (const QString& name : opened(this).GetViewNames({}, {}))
            FViewNodes->push_back(std::make_unique<TViewObject>(this, QString(), QString(), name));
    }
    return DriverNodes::ListOf(FViewNodes);
}

QObject* TConnectionObject::GetProcedureNodes()
{
    if (!FProcedureNodes) {
        FProcedureNodes = newList<TProcedureObject>();
        for (const QString& name : opened(this).GetProcedureNames({}, {}))
            FProcedureNodes->push_back(std::make_unique<TProcedureObject>(this, QString(), QString(), name));
    }
    return DriverNodes::ListOf(FProcedureNodes);
}

QObject* TConnectionObject::GetGeneratorNodes()
{
    if (!FGeneratorNodes) {
        FGeneratorNodes = newList<TGeneratorObject>();
        // Without generator support the list stays empty and the connection is not opened for it;
        // the empty list is kept like a filled one.
        if (GetGeneratorSupported()) {
            for (const QString& name : opened(this).GetGeneratorNames({}, {}))
                FGeneratorNodes->push_back(std::make_unique<TGeneratorObject>(this, name));
        }
    }
    return DriverNodes::ListOf(FGeneratorNodes);
}

// Goes by the connection name alone, unlike managed(), which also passes the driver name.
void TConnectionObject::Open() { ConnectionManager()->OpenConnection(FConnectionName); }

void TConnectionObject::Close()
{
    // With no manager there is no connection to close, so none is created just for this.
    if (gManager) gManager->CloseConnection(FConnectionName);
}

QObject* TConnectionObject::GetObject() { return managed(this)->GetObject(); }

// The plug-in connection is made if it is missing, but with TDefaultConnection the question itself
// opens nothing.
bool TConnectionObject::GetConnected() { return managed(this)->GetConnected(); }

bool TConnectionObject::GetGeneratorSupported()
{
    return managed(this)->IsGeneratorSupported(FDriverObject->GetName(), FConnectionName);
}

// Searches only a list that is already built: null means either an unknown name or that
// GetTableNodes has not run yet. Case is ignored, so "orders" finds "ORDERS".
TTableObject* TConnectionObject::GetTableObject(const QString& ATableName)
{
    if (FTableNodes) {
        for (const auto& t : *FTableNodes) {
            if (t->TableName().compare(ATableName, Qt::CaseInsensitive) == 0) return t.get();
        }
    }
    return nullptr;
}

// Follows the same rule as GetTableObject, on the list of views.
TViewObject* TConnectionObject::GetViewObject(const QString& AViewName)
{
    if (FViewNodes) {
        for (const auto& v : *FViewNodes) {
            if (v->ViewName().compare(AViewName, Qt::CaseInsensitive) == 0) return v.get();
        }
    }
    return nullptr;
}

void TConnectionObject::DoOnConnectedChanged(QObject*, const QString& ADriverName, const QString& AConnectionName)
{
    // The callback gets the driver and connection name of the change, so each node has to pick out
    // its own: a notice for "DEMO" passes at the node "demo" of the same driver. The handler may
    // be unset and is tested last. It is given this node, not the original sender, because the
    // explorer refreshes nodes.
    if (ADriverName.compare(FDriverObject->GetName(), Qt::CaseInsensitive) == 0
        && AConnectionName.compare(FConnectionName, Qt::CaseInsensitive) == 0 && OnConnectedChanged)
        OnConnectedChanged(this);
}

// ---- entities ----

TEntityObject::TEntityObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                             const QString& AEntityName)
    : FEntityName(AEntityName), FCatalogName(ACatalogName), FSchemaName(ASchemaName), FConnection(AConnection)
{}

TEntityObject::~TEntityObject() = default;

// Computed on each call from the stored parts, so no finished name has to be kept up to date.
QString TEntityObject::GetName() { return FConnection->GetObjName(FCatalogName, FSchemaName, FEntityName); }

// Shared by entities and the three kinds of keys. The caller supplies only the query, while this
// method does the opening, the creation of nodes and the caching; names is called only while
// FFields is missing.
QObject* TEntityObject::fieldNodes(const std::function<QStringList(TDadoVADConnection&)>& names)
{
    if (!FFields) {
        FFields = newList<TFieldObject>();
        for (const QString& name : names(opened(FConnection)))
            FFields->push_back(std::make_unique<TFieldObject>(this, name));
    }
    return DriverNodes::ListOf(FFields);
}

QObject* TEntityObject::GetFieldNodes()
{
    return fieldNodes(
        [this](TDadoVADConnection& c) { return c.GetFieldNames(FCatalogName, FSchemaName, FEntityName); });
}

TTableObject::TTableObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                           const QString& ATableName)
    : TEntityObject(AConnection, ACatalogName, ASchemaName, ATableName), FTableName(ATableName)
{}

TTableObject::~TTableObject() = default;

// Each index node gets a raw pointer to this table, which owns the list and so outlives the nodes
// in it.
QObject* TTableObject::GetIndexNodes()
{
    if (!FIndices) {
        FIndices = newList<TIndexObject>();
        for (const QString& name : opened(FConnection).GetIndexNames(FCatalogName, FSchemaName, FEntityName))
            FIndices->push_back(std::make_unique<TIndexObject>(this, name));
    }
    return DriverNodes::ListOf(FIndices);
}

QObject* TTableObject::GetForeignKeyNodes()
{
    if (!FForeignKeys) {
        FForeignKeys = newList<TForeignKeyObject>();
        for (const QString& name : opened(FConnection).GetForeignKeyNames(FCatalogName, FSchemaName, FEntityName))
            FForeignKeys->push_back(std::make_unique<TForeignKeyObject>(this, name));
    }
    return DriverNodes::ListOf(FForeignKeys);
}

// Returns a list like the other key getters, which lets the explorer tree treat all three
// categories alike. A table without a primary key gives an empty list when the query has no rows.
QObject* TTableObject::GetPrimaryKeyNode()
{
    if (!FPrimaryKeys) {
        FPrimaryKeys = newList<TPrimaryKeyObject>();
        for (const QString& name : opened(FConnection).GetPrimaryKeyName(FCatalogName, FSchemaName, FEntityName))
            FPrimaryKeys->push_back(std::make_unique<TPrimaryKeyObject>(this, name));
    }
    return DriverNodes::ListOf(FPrimaryKeys);
}

// The entity name handed to the base class is that of the table, not of the index. Inherited code
// that uses FEntityName therefore speaks of the table, and the index's own name is in FIndexName.
TIndexObject::TIndexObject(TTableObject* ATableObject, const QString& AIndexName)
    : TEntityObject(ATableObject->Connection(), ATableObject->CatalogName(), ATableObject->SchemaName(),
                    ATableObject->TableName()),
      FTable(ATableObject), FIndexName(AIndexName)
{}

// Replaces the query of the base class, which would list all columns of the table, because
// FEntityName holds the table's name here.
QObject* TIndexObject::GetFieldNodes()
{
    return fieldNodes([this](TDadoVADConnection& c) {
        return c.GetIndexFieldNames(FCatalogName, FSchemaName, FTable->TableName(), FIndexName);
    });
}

QObject* TForeignKeyObject::GetFieldNodes()
{
    return fieldNodes([this](TDadoVADConnection& c) {
        return c.GetForeignKeyFieldNames(FCatalogName, FSchemaName, FTable->TableName(), FIndexName);
    });
}

QObject* TPrimaryKeyObject::GetFieldNodes()
{
    return fieldNodes([this](TDadoVADConnection& c) {
        return c.GetPrimaryKeyFieldNames(FCatalogName, FSchemaName, FTable->TableName());
    });
}

// ---- procedures ----

TProcedureObject::TProcedureObject(TConnectionObject* AConnection, const QString& ACatalogName,
                                   const QString& ASchemaName, const QString& AMethodName)
    : FCatalogName(ACatalogName), FMethodName(AMethodName), FSchemaName(ASchemaName), FConnection(AConnection)
{}

TProcedureObject::~TProcedureObject() = default;

// A procedure is not built on TEntityObject, so it cannot use fieldNodes and keeps its parameters
// in a list of its own, filled once in the same way.
QObject* TProcedureObject::GetParameterNodes()
{
    if (!FParameters) {
        FParameters = newList<TParameterObject>();
        for (const QString& name : opened(FConnection).GetParameterNames(FCatalogName, FSchemaName, FMethodName))
            FParameters->push_back(std::make_unique<TParameterObject>(this, name));
    }
    return DriverNodes::ListOf(FParameters);
}

// ---- factory and manager ----

TDadoVADNodeFactory::TDadoVADNodeFactory() = default;
TDadoVADNodeFactory::~TDadoVADNodeFactory() = default;

QObject* TDadoVADNodeFactory::GetDriverNodes()
{
    if (!FDriverNodes) {
        FDriverNodes = newList<TDriverObject>();
        // One configuration object serves the whole loop. Each node keeps two names: the driver
        // name for lookups and the display name for showing.
        IPtr<IDadoVADConnectionConfig> c = config();
        for (const QString& name : c->GetDriverNames())
            FDriverNodes->push_back(std::make_unique<TDriverObject>(name, c->GetDisplayDriverName(name)));
    }
    return DriverNodes::ListOf(FDriverNodes);
}

TDadoVADConnectionManager::TDadoVADConnectionManager()
    : TConnectionManager([](const QString& ADriverName, const QString& AConnectionName) {
          // The base class gets only this function for making a connection; which class is made
          // for a driver is settled by the registrations in DadoVADServices.
          return TDadoVADServices::CreateConnection(ADriverName, AConnectionName);
      })
{}

TDadoVADConnectionManager::~TDadoVADConnectionManager() = default;

// The node classes as the Object Inspector reads them.
namespace nodeclasses {
using NodeClasses::Published;
// A class names its parent by address, so a parent has to be declared above its children.
const TPersistentClassInfo kSimple = NodeClasses::Class("TSimpleObject", nullptr);
const TPersistentClassInfo kDriver = NodeClasses::Class(
    "TDriverObject", &kSimple, {Published("DriverName", pkString), Published("DisplayName", pkString)});
// Driver is a sub-object reached through a getter. Its static_cast is valid only for
// TConnectionObject instances, so the getter must not be reused for another class.
const TPersistentClassInfo kConnection = NodeClasses::Class(
    "TConnectionObject", &kSimple,
    {Published("ConnectionName", pkString, true),
     NodeClasses::SubObject("Driver", "TDriverObject",
                            [](TPersistent& o) -> TPersistent* { return static_cast<TConnectionObject&>(o).Driver(); }),
     Published("Connected", pkBoolean), Published("GeneratorSupported", pkBoolean)});
const TPersistentClassInfo kEntity = NodeClasses::Class(
    "TEntityObject", &kSimple,
    {Published("EntityName", pkString), Published("CatalogName", pkString), Published("SchemaName", pkString)});
const TPersistentClassInfo kTable = NodeClasses::Class("TTableObject", &kEntity, {Published("TableName", pkString)});
const TPersistentClassInfo kIndex = NodeClasses::Class("TIndexObject", &kEntity, {Published("IndexName", pkString)});
// Foreign and primary keys add no property of their own: IndexName comes from kIndex, and the
// entity, catalog and schema names come from kEntity above it.
const TPersistentClassInfo kForeignKey = NodeClasses::Class("TForeignKeyObject", &kIndex);
const TPersistentClassInfo kPrimaryKey = NodeClasses::Class("TPrimaryKeyObject", &kIndex);
const TPersistentClassInfo kView = NodeClasses::Class("TViewObject", &kEntity, {Published("ViewName", pkString)});
const TPersistentClassInfo kField = NodeClasses::Class("TFieldObject", &kSimple);
const TPersistentClassInfo kParameter = NodeClasses::Class("TParameterObject", &kSimple);
const TPersistentClassInfo kProcedure = NodeClasses::Class(
    "TProcedureObject", &kSimple, {Published("DbMethodName", pkString), Published("SchemaName", pkString)});
const TPersistentClassInfo kGenerator = NodeClasses::Class("TGeneratorObject", &kSimple);

// The same twelve classes are listed again in unregisterAll, so a class added here has to be added
// there too. kSimple serves only as a parent and is not registered.
void registerAll()
{
    RegisterClass<TDriverObject>(&kDriver);
    RegisterClass<TConnectionObject>(&kConnection);
    RegisterClass<TEntityObject>(&kEntity);
    RegisterClass<TTableObject>(&kTable);
    RegisterClass<TIndexObject>(&kIndex);
    RegisterClass<TForeignKeyObject>(&kForeignKey);
    RegisterClass<TPrimaryKeyObject>(&kPrimaryKey);
    RegisterClass<TViewObject>(&kView);
    RegisterClass<TFieldObject>(&kField);
    RegisterClass<TParameterObject>(&kParameter);
    RegisterClass<TProcedureObject>(&kProcedure);
    RegisterClass<TGeneratorObject>(&kGenerator);
}

void unregisterAll()
{
    for (TPersistentClass c : {&kDriver, &kConnection, &kEntity, &kTable, &kIndex, &kForeignKey, &kPrimaryKey, &kView,
                               &kField, &kParameter, &kProcedure, &kGenerator})
        UnRegisterClass(c);
}
} // namespace nodeclasses

void initialization()
{
    // A repeated call starts with a fresh manager, and deleting null does nothing. Connection
    // nodes register with the manager that exists when they are made, so nodes have to be created
    // after this point.
    delete gManager;
    gManager = new TDadoVADConnectionManager();
    RegisterDadoVADClasses();
    nodeclasses::registerAll();
    // The undo action runs in reverse order: first the node classes, then the component classes
    // registered before them.
    gClasses = kx::RegistrationHandle([] {
        nodeclasses::unregisterAll();
        UnregisterDadoVADClasses();
    });
}

void finalization()
{
    gClasses.reset();
    SetDesignedFormRoot({});
    // The global is cleared before the delete, so code reached from the manager's destructor sees
    // null. A connection node's Close or destructor then leaves the dying manager alone.
    TDadoVADConnectionManager* m = gManager;
    gManager = nullptr;
    delete m;
}

} // namespace DadoVADObjects
