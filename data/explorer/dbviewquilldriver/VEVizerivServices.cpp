/*
 * Holds the plug-in's shared state behind static calls: the registry of driver and connection
 * factory classes, the driver instances made so far, and the classes that create table and method
 * admins. Setters test a class before storing it, and the admin getters build a new object for
 * each call. Driver registration by name is passed on to the current connection configuration, so
 * one has to be available first. The state lives from initialization to finalization.
 */
#include "dbviewquilldriver/VEVizerivServices.h"

#include "dbviewquilldriver/RUDExplorerResStrs.h"

#include <map>
#include <memory>

namespace VEVizerivIntf {
TVEVizerivDriver::~TVEVizerivDriver() = default;
TVEVizerivConnection::~TVEVizerivConnection() = default;
TVEVizerivConnectionConfig::~TVEVizerivConnectionConfig() = default;
} // namespace VEVizerivIntf

namespace TableIntf {
TDataAdmin::~TDataAdmin() = default;
} // namespace TableIntf

namespace VEVizerivServices {

using namespace RUDExplorerResStrs;

EVeVizerivServices::~EVeVizerivServices() = default;

namespace {

using TRegistry =
    DriverPlugin::TPluginRegistry<TVEVizerivDriverClass, TVEVizerivConnection, IVEVizerivConnectionConfig>;

// The shared registry, and what is this plug-in's own: the driver
// instances and the data-administration classes.
struct State {
    // Declared first and therefore destroyed last, after the driver instances its classes
    // produced.
    TRegistry plugins;
    std::map<QString, std::unique_ptr<TVEVizerivDriver>> drivers;
    TDataAdminClass tableAdminClass;
    TDataAdminClass rudMethodAdminClass;
    TDataAdminClass dsMethodAdminClass;
};

State* state = nullptr;

// Creates the state on demand, so a call made before initialization works too; initialization then
// deletes that state with whatever was registered in it.
State& st()
{
    if (!state) state = new State();
    return *state;
}

// True when an instance of the class answers the interface.
template <class I>
bool classSupports(const TDataAdminClass& cls)
{
    // The only way to ask is to build an instance, and it is built with a null connection, so a
    // class registered here has to cope with being constructed without one.
    if (!cls) return false;
    IPtr<IInterface> probe(cls(nullptr));
    return bool(Supports<I>(probe));
}

// Never returns null: an unset class and an object lacking the interface both throw with the same
// message.
template <class I>
IPtr<I> makeAdmin(const TDataAdminClass& cls, TConnectionObject* connection, const QString& message)
{
    if (!cls) throw EVeVizerivServices(message);
    IPtr<IInterface> object(cls(connection));
    IPtr<I> admin = Supports<I>(object);
    if (!admin) throw EVeVizerivServices(message);
    return admin;
}

} // namespace

// Goes to the configuration and not to the registry; the configuration decides which driver and
// factory classes to register for the name.
void TVEVizerivServices::RegisterDriver(const QString& ADriverName, const QString& ADisplayDriverName)
{
    GetConnectionConfigAdmin()->RegisterDriver(ADriverName, ADisplayDriverName);
}

void TVEVizerivServices::UnregisterDriver(const QString& ADriverName)
{
    GetConnectionConfigAdmin()->UnregisterDriver(ADriverName);
}

bool TVEVizerivServices::HasDriverClass(const QString& ADriverName) { return st().plugins.HasDriverClass(ADriverName); }

void TVEVizerivServices::RegisterDriverClass(const QString& ADriverName, const TVEVizerivDriverClass& ADriver)
{
    st().plugins.RegisterDriverClass(ADriverName, ADriver);
}

void TVEVizerivServices::UnRegisterDriverClass(const QString& ADriverName)
{
    st().plugins.UnRegisterDriverClass(ADriverName);
}

// Makes one instance per driver name and returns the same one afterwards, so ADisplayName matters
// only on the first call. An unregistered name gives null. The map owns the object, and the caller
// must not delete it.
TVEVizerivDriver* TVEVizerivServices::GetDriver(const QString& ADriverName, const QString& ADisplayName)
{
    State& s = st();
    if (auto it = s.drivers.find(ADriverName); it != s.drivers.end()) return it->second.get();
    const TVEVizerivDriverClass* cls = s.plugins.DriverClass(ADriverName);
    if (!cls) return nullptr;
    auto& slot = s.drivers[ADriverName];
    slot.reset((*cls)(ADriverName, ADisplayName));
    return slot.get();
}

bool TVEVizerivServices::HasConnectionFactoryClass(const QString& ADriverName)
{
    return st().plugins.HasConnectionFactoryClass(ADriverName);
}

void TVEVizerivServices::RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                         const TVEVizerivConnectionFactoryClass& AConnectionFactory)
{
    st().plugins.RegisterConnectionFactoryClass(ADriverName, AConnectionFactory);
}

void TVEVizerivServices::UnRegisterConnnectionFactory(const QString& ADriverName)
{
    st().plugins.UnRegisterConnectionFactory(ADriverName);
}

TVEVizerivConnectionFactory* TVEVizerivServices::GetConnectionFactory(const QString& ADriverName)
{
    return st().plugins.GetConnectionFactory(ADriverName);
}

TVEVizerivConnection* TVEVizerivServices::CreateConnection(const QString& ADriverName, const QString& AConnectionName)
{
    return st().plugins.CreateConnection(ADriverName, AConnectionName);
}

IPtr<IVEVizerivConnectionConfig> TVEVizerivServices::GetConnectionConfigAdmin()
{
    return st().plugins.GetConnectionConfigAdmin();
}

// The class is tested first, so a rejected one leaves the current configuration in place. The
// outgoing configuration, if there is one, reloads its drivers while it is still the current one,
// and only then is the class replaced.
void TVEVizerivServices::SetConnectionConfigAdmin(const TVEVizerivConnectionConfigClass& AClass)
{
    if (!TRegistry::ConfigClassSupported(AClass)) throw EVeVizerivServices(sNotRUDConfigIntf);
    TRegistry& plugins = st().plugins;
    if (IPtr<IVEVizerivConnectionConfig> old = plugins.CurrentConnectionConfigAdmin()) old->ReloadDrivers();
    plugins.SetConnectionConfigClass(AClass);
}

// The result is a new admin bound to the given connection; nothing is cached between calls.
IPtr<ITableAdmin> TVEVizerivServices::GetTableAdmin(TConnectionObject* AConnectionObject)
{
    return makeAdmin<ITableAdmin>(st().tableAdminClass, AConnectionObject, sNoTableAdminSet);
}

// Checked before it is stored, so a class that is refused leaves the earlier one in use.
void TVEVizerivServices::SetTableAdminClass(const TDataAdminClass& AClass)
{
    if (!classSupports<ITableAdmin>(AClass)) throw EVeVizerivServices(sUnsupportedTableAdminIntf);
    st().tableAdminClass = AClass;
}

IPtr<IMethodAdmin> TVEVizerivServices::GetRudMethodAdmin(TConnectionObject* AConnectionObject)
{
    return makeAdmin<IMethodAdmin>(st().rudMethodAdminClass, AConnectionObject, sNoRUDMethodAdminSet);
}

void TVEVizerivServices::SetRudMethodAdminClass(const TDataAdminClass& AClass)
{
    if (!classSupports<IMethodAdmin>(AClass)) throw EVeVizerivServices(sUnsupportedMethodAdminIntf);
    st().rudMethodAdminClass = AClass;
}

IPtr<IMethodAdmin> TVEVizerivServices::GetDSMethodAdmin(TConnectionObject* AConnectionObject)
{
    return makeAdmin<IMethodAdmin>(st().dsMethodAdminClass, AConnectionObject, sNoDSMethodAdminSet);
}

// Takes the same interface as SetRudMethodAdminClass; the two differ only in the slot they fill,
// so both accept the same classes.
void TVEVizerivServices::SetDSMethodAdminClass(const TDataAdminClass& AClass)
{
    if (!classSupports<IMethodAdmin>(AClass)) throw EVeVizerivServices(sUnsupportedMethodAdminIntf);
    st().dsMethodAdminClass = AClass;
}

// The unit's life: the dictionaries and classes start empty; finalization
// frees the instances and releases the configuration singleton.
void initialization()
{
    // A repeated call starts over, and all registrations made so far are lost. Plug-ins therefore
    // have to register after this has run.
    delete state;
    state = new State();
}

void finalization()
{
    State* s = state;
    // The global is cleared first, so code reached during the teardown cannot get at the dying
    // state through st().
    state = nullptr;
    if (s) {
        s->plugins.ReleaseConnectionConfigAdmin();
        delete s;
    }
}

} // namespace VEVizerivServices
