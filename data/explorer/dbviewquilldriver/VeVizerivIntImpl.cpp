/*
 * Supplies the default drivers: connections that wrap a TSQLConnection, the factories that make
 * them, and a configuration that reads drivers and connections from the class library's connection
 * admin. The initialization routine installs the admin classes and the configuration in
 * TVEVizerivServices and then registers two drivers. Registering a name comes back to
 * TDefaultConnectionConfig, which adds a driver class and a connection factory where none exist.
 * Connections start closed, and the calls that list schemas, tables, fields or procedures open
 * them first.
 */
#include "dbviewquilldriver/VeVizerivIntImpl.h"

#include "dbviewquilldriver/TableAdmin.h"
#include "dbviewquilldriver/TableCreator.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "hostcore/DemandLoad.h"
#include "hostcore/Registrations.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <QFileInfo>
#include <QMetaProperty>

namespace VeVizerivIntImpl {

using VEVizerivServices::TVEVizerivServices;

namespace {

// Kept between calls once fetched. ReleaseConnectionAdmin drops it, so that the next use asks the
// class library again.
IPtr<IConnectionAdmin> gConnectionAdmin;

// The class library's connection admin, fetched only when the connections
// file exists; none without it (the next use tries again).
IPtr<IConnectionAdmin> connectionAdmin()
{
    // The file is tested only while nothing is cached; once the admin is held, a file that
    // disappears does not take it away.
    if (!gConnectionAdmin && QFileInfo::exists(GetConnectionRegistryFile(true)))
        gConnectionAdmin = GetConnectionAdmin();
    return gConnectionAdmin;
}

// Tells quotedNames which of the three lists to fetch.
enum { kTables, kViews, kProcedures };

// The two drivers initialization registers.
kx::RegistrationHandle gDrivers;

} // namespace

void ReleaseConnectionAdmin() { gConnectionAdmin = nullptr; }

// ReloadDrivers compares against this list ignoring case and does not register these names itself.
// The list is static, so the returned reference stays valid.
const QStringList& BuiltInDriverNames()
{
    static const QStringList names = {"Quillite", "Mosspack", "MySQL", "Sqlite",   "DB2",  "Informix", "MSSQL",
                                      "Oracle",   "ASA",      "ASE",   "Firebird", "Odbc", "RezaVeza"};
    return names;
}

TVEVizerivConnection* TDefaultConnectionFactory::CreateConnection(const QString& AConnectionName)
{
    return new TDefaultConnection(FDriverName, AConnectionName);
}

// Differs from the default factory in the connection type, which adds the listing of server
// methods.
TVEVizerivConnection* TRezaVezaConnectionFactory::CreateConnection(const QString& AConnectionName)
{
    return new TRezaVezaConnection(FDriverName, AConnectionName);
}

// Only the names are stored; the TSQLConnection is made by the first Init.
TDefaultConnection::TDefaultConnection(const QString& ADriverName, const QString& AConnectionName)
    : TVEVizerivConnection(ADriverName), FConnectionName(AConnectionName)
{}

TDefaultConnection::~TDefaultConnection() = default;

// Asking does not create the connection object, so before the first Init the answer is simply
// false.
bool TDefaultConnection::GetConnected() { return FSQLConnection && FSQLConnection->Connected(); }

// The object comes back with its parameters loaded but is not opened here. It belongs to this
// connection and is valid only as long as it lives.
QObject* TDefaultConnection::GetObject()
{
    Init();
    return FSQLConnection.get();
}

// Creates the TSQLConnection once and reloads its parameters on each call made while it is closed.
// The driver name is set both before and after the load, because the stored parameters can bring
// back a name that must be replaced.
void TDefaultConnection::Init()
{
    if (!FSQLConnection) FSQLConnection = std::make_unique<TSQLConnection>();
    // An open connection keeps its parameters; changes in the registry take
    // effect at the next open.
    if (FSQLConnection->Connected()) return;
    // "Mosspack" connects as "Quillite".
    FSQLConnection->SetDriverName(FDriverName == QLatin1String("Mosspack") ? QStringLiteral("Quillite") : FDriverName);
    FSQLConnection->SetConnectionName(FConnectionName);
    FSQLConnection->ParamsLoaded = false;
    FSQLConnection->LoadParamsFromIniFile();
    // Parameter names are compared ignoring case, but the value must match exactly:
    // "drivername=Mosspack" becomes "drivername=Quillite", while a value of "mosspack" is left
    // alone.
    for (int i = 0; i < FSQLConnection->Params.Count(); ++i) {
        if (FSQLConnection->Params.Names(i).compare(QLatin1String("drivername"), Qt::CaseInsensitive) == 0
            && FSQLConnection->Params.ValueFromIndex(i) == QLatin1String("Mosspack"))
            FSQLConnection->Params.SetValueFromIndex(i, QStringLiteral("Quillite"));
    }
    // The file's "DriverName" may have named Mosspack again.
    if (FSQLConnection->DriverName() == QLatin1String("Mosspack"))
        FSQLConnection->SetDriverName(QStringLiteral("Quillite"));
    FSQLConnection->ParamsLoaded = true;
    // With the prompt off the user is not asked for credentials, so they have to come from the
    // loaded parameters.
    FSQLConnection->LoginPrompt = false;
    // Both events lead to the same notification. They are assigned, not added, so repeated Init
    // calls do not pile up handlers.
    FSQLConnection->AfterConnect = [this](TComponent*) { DoOnConnectedChanged(); };
    FSQLConnection->AfterDisconnect = [this](TComponent*) { DoOnConnectedChanged(); };
}

// An Exception from loading the parameters or from connecting is turned into one TVEVizerivError
// with the code ConnectionFailed and the original message. Once this returns, FSQLConnection is
// not null, which the listing methods rely on.
void TDefaultConnection::Open()
{
    try {
        Init();
        FSQLConnection->Open();
    } catch (const Exception& e) {
        throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed, e.Message());
    }
}

void TDefaultConnection::Close()
{
    if (FSQLConnection) FSQLConnection->Close();
}

// Never returns an empty list: a database without schemas gives one empty name, so a caller
// looping over schemas still makes one pass. The names "A" and " " give just "A", and " " alone
// gives the single empty name.
QStringList TDefaultConnection::GetSchemaNames()
{
    Open();
    QStringList names;
    if (FSQLConnection->MetaData().SupportsSchemas) names = FSQLConnection->GetSchemaNames();
    // Goes backwards because removeAt shifts the entries behind the removed one.
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (names[i].trimmed().isEmpty()) names.removeAt(i);
    }
    if (names.isEmpty()) names << QString();
    return names;
}

// The catalog takes names as they are: a table's name as the lists offer
// it (quoted where it needs quotes) is unquoted once here.
QStringList TDefaultConnection::GetFieldNames(const QString& ATableName, const QString& ASchemaName)
{
    Open();
    const TDatabaseMetaData d = FSQLConnection->MetaData();
    return FSQLConnection->GetFieldNames(UnquoteIdentifier(d, ATableName), UnquoteIdentifier(d, ASchemaName));
}

QStringList TDefaultConnection::GetIndexNames(const QString& ATableName, const QString& ASchemaName)
{
    Open();
    const TDatabaseMetaData d = FSQLConnection->MetaData();
    return FSQLConnection->GetIndexNames(UnquoteIdentifier(d, ATableName), UnquoteIdentifier(d, ASchemaName));
}

// Shared by the table, view and procedure lists. Names are returned quoted where they need it, in
// the form that GetFieldNames and GetIndexNames unquote again, so a listed name can be passed
// straight back to them.
QStringList TDefaultConnection::quotedNames(const QString& ASchemaName, int kind)
{
    Open();
    TVEVizerivMetaDataProvider provider(FSQLConnection.get());
    provider.Open();
    QStringList names;
    if (kind == kProcedures) {
        names = FSQLConnection->GetProcedureNames(QString(), ASchemaName);
    } else {
        // The scope is a setting of the connection itself and stays after the call, so it is set
        // anew before each table or view list.
        FSQLConnection->TableScope = kind == kTables ? tsTable : tsView;
        names = FSQLConnection->GetTableNames(ASchemaName, false);
    }
    for (QString& n : names) n = provider.QuoteIdentifierIfNeeded(n);
    return names;
}

QStringList TDefaultConnection::GetProcedureNames(const QString& ASchemaName)
{
    return quotedNames(ASchemaName, kProcedures);
}

QStringList TDefaultConnection::GetTableNames(const QString& ASchemaName) { return quotedNames(ASchemaName, kTables); }

QStringList TDefaultConnection::GetViewNames(const QString& ASchemaName) { return quotedNames(ASchemaName, kViews); }

QStringList TRezaVezaConnection::GetMethodNames()
{
    Open();
    return FSQLConnection->GetServerMethodNames();
}

TDefaultConnectionConfig::TDefaultConnectionConfig() : FDriverDict(std::make_unique<QMap<QString, QString>>()) {}

TDefaultConnectionConfig::~TDefaultConnectionConfig() = default;

// Brings the registered drivers in line with the connections file. With Quillite and X registered
// and the file listing Quillite and Y, Y is added and X is dropped. Both changes go through
// TVEVizerivServices, so the driver and factory classes follow.
void TDefaultConnectionConfig::ReloadDrivers()
{
    // The cached admin and the library's own factory are both let go first; otherwise the lookup
    // below would return the admin already held.
    ReleaseConnectionAdmin();
    ::TVEVizerivConnectionFactory::GetConnectionFactory().Close();
    IPtr<IConnectionAdmin> admin = connectionAdmin();
    if (!admin) return;
    const QStringList names = admin->GetDriverNames();
    for (const QString& name : names) {
        if (!BuiltInDriverNames().contains(name, Qt::CaseInsensitive))
            TVEVizerivServices::RegisterDriver(name, admin->GetDriverDisplayName(name));
    }
    // An empty list is not read as "every driver is gone", so the present registrations stay.
    if (names.isEmpty()) return;
    QStringList drop;
    // Built-in names get no exemption here: a registered one that the file does not list is
    // dropped like the others.
    for (const QString& known : FDriverDict->keys()) {
        if (!names.contains(known, Qt::CaseInsensitive)) drop << known;
    }
    for (const QString& name : drop) TVEVizerivServices::UnregisterDriver(name);
}

// An unknown driver gives an empty string.
QString TDefaultConnectionConfig::GetDisplayDriverName(const QString& ADriverName)
{
    return FDriverDict->value(ADriverName);
}

QStringList TDefaultConnectionConfig::GetDriverNames()
{
    return FDriverDict->keys(); // a QMap's keys come in ordinal order
}

// Without a connections file the list is empty, which looks the same to the caller as a driver
// with no connections.
QStringList TDefaultConnectionConfig::GetConnectionNames(const QString& ADriverName)
{
    IPtr<IConnectionAdmin> admin = connectionAdmin();
    if (!admin) return {};
    QStringList names = admin->GetConnectionNames(ADriverName);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TDefaultConnectionConfig::GetConnectionParams(const QString& AConnectionName)
{
    IPtr<IConnectionAdmin> admin = connectionAdmin();
    return admin ? admin->GetConnectionParams(AConnectionName) : QStringList();
}

// The "Advanced" entry is present even when the driver offers no properties; its list is then
// empty.
std::unique_ptr<TAdvancedProperties> TDefaultConnectionConfig::GetAdvancedProperties(const QString& ADriverName)
{
    auto dict = std::make_unique<TAdvancedProperties>();
    QStringList names;
    if (QObject* props = ::TVEVizerivConnectionFactory::GetConnectionFactory().GetDriverProperties(ADriverName)) {
        const QMetaObject* meta = props->metaObject();
        // Starting at QObject's own property count skips what each QObject inherits, such as
        // objectName, and leaves the properties the driver adds.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QString name = QString::fromLatin1(meta->property(i).name());
            // The property USERNAME, in whatever case, is listed as User_Name; other names pass
            // unchanged.
            names << (name.compare(QLatin1String("USERNAME"), Qt::CaseInsensitive) == 0 ? QStringLiteral("User_Name")
                                                                                        : name);
        }
    }
    dict->insert(QStringLiteral("Advanced"), names);
    return dict;
}

// Note the swapped order: the connection admin takes the connection name first. Like renaming,
// modifying and deleting, this does nothing and reports nothing when there is no connections file.
void TDefaultConnectionConfig::AddNewConnection(const QString& ADriverName, const QString& AConnectionName)
{
    if (IPtr<IConnectionAdmin> admin = connectionAdmin()) admin->AddConnection(AConnectionName, ADriverName);
}

void TDefaultConnectionConfig::RenameConnection(const QString& AOldName, const QString& ANewName)
{
    if (IPtr<IConnectionAdmin> admin = connectionAdmin()) admin->RenameConnection(AOldName, ANewName);
}

void TDefaultConnectionConfig::ModifyConnection(const QString& AConnectionName, const QStringList& AParams)
{
    if (IPtr<IConnectionAdmin> admin = connectionAdmin()) admin->ModifyConnection(AConnectionName, AParams);
}

void TDefaultConnectionConfig::DeleteConnection(const QString& AConnectionName)
{
    if (IPtr<IConnectionAdmin> admin = connectionAdmin()) admin->DeleteConnection(AConnectionName);
}

// The first registration of a name wins, and a later display name for it is ignored. Classes are
// added only where none exist, so a driver or factory class registered earlier for the same name
// is kept.
void TDefaultConnectionConfig::RegisterDriver(const QString& ADriverName, const QString& ADisplayName)
{
    if (FDriverDict->contains(ADriverName)) return;
    FDriverDict->insert(ADriverName, ADisplayName);
    if (!TVEVizerivServices::HasDriverClass(ADriverName))
        TVEVizerivServices::RegisterDriverClass(
            ADriverName, [](const QString& n, const QString& d) { return new TDefaultDriver(n, d); });
    if (!TVEVizerivServices::HasConnectionFactoryClass(ADriverName)) {
        // This one driver gets the factory whose connections can list server methods; the others
        // share the default.
        if (ADriverName.compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) == 0)
            TVEVizerivServices::RegisterConnnectionFactoryClass(
                ADriverName, [](const QString& n) { return new TRezaVezaConnectionFactory(n); });
        else
            TVEVizerivServices::RegisterConnnectionFactoryClass(
                ADriverName, [](const QString& n) { return new TDefaultConnectionFactory(n); });
    }
}

// Undoes RegisterDriver: the name leaves the dictionary and its classes leave the registry. A name
// that is not in the dictionary is ignored, so a second call does nothing.
void TDefaultConnectionConfig::UnregisterDriver(const QString& ADriverName)
{
    if (!FDriverDict->contains(ADriverName)) return;
    FDriverDict->remove(ADriverName);
    if (TVEVizerivServices::HasDriverClass(ADriverName)) TVEVizerivServices::UnRegisterDriverClass(ADriverName);
    if (TVEVizerivServices::HasConnectionFactoryClass(ADriverName))
        TVEVizerivServices::UnRegisterConnnectionFactory(ADriverName);
}

void initialization()
{
    ReleaseConnectionAdmin();
    TVEVizerivServices::SetTableAdminClass([](TableIntf::TConnectionObject* c) -> IInterface* {
        return static_cast<TableIntf::ITableAdmin*>(new TableCreator::TRudTableAdmin(c));
    });
    TVEVizerivServices::SetRudMethodAdminClass([](TableIntf::TConnectionObject* c) -> IInterface* {
        return static_cast<TableIntf::IMethodAdmin*>(new TableCreator::TRudMethodAdmin(c));
    });
    TVEVizerivServices::SetDSMethodAdminClass([](TableIntf::TConnectionObject* c) -> IInterface* {
        return static_cast<TableIntf::IMethodAdmin*>(new TableCreator::TDSMethodAdmin(c));
    });
    // Has to come before the two RegisterDriver calls, which are forwarded to this configuration.
    // The state of VEVizerivServices must also be set up by then, since its own initialization
    // discards earlier registrations.
    TVEVizerivServices::SetConnectionConfigAdmin(
        []() -> IInterface* { return static_cast<IVEVizerivConnectionConfig*>(new TDefaultConnectionConfig()); });
    TVEVizerivServices::RegisterDriver(QStringLiteral("Quillite"), QStringLiteral("Quillite Server"));
    TVEVizerivServices::RegisterDriver(QStringLiteral("Mosspack"), QStringLiteral("Mossling/Packaway"));
    // The undo step is stored together with the registration, and the finalization routine sets it
    // off by resetting the handle.
    gDrivers = kx::RegistrationHandle([] {
        try {
            TVEVizerivServices::UnregisterDriver(QStringLiteral("Quillite"));
            TVEVizerivServices::UnregisterDriver(QStringLiteral("Mosspack"));
        } catch (const Exception&) {
            // No configuration admin left: nothing is registered.
        }
    });
}

void finalization()
{
    // The drivers go first, while the services still hold the configuration that unregisters them,
    // so this has to run before VEVizerivServices is finalized. The cached admin is let go after
    // that.
    gDrivers.reset();
    ReleaseConnectionAdmin();
}

void Register() { ForceDemandLoadState(dlDisable); }

} // namespace VeVizerivIntImpl
