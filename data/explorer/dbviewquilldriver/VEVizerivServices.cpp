#include "dbviewquilldriver/VEVizerivServices.h"

#include "dbviewquilldriver/RUDExplorerResStrs.h"

#include <map>
#include <memory>

namespace VEVizerivIntf {
TVEVizerivDriver::~TVEVizerivDriver() = default;
TVEVizerivConnectionFactory::~TVEVizerivConnectionFactory() = default;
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

struct State {
    std::map<QString, TVEVizerivDriverClass> driverClasses;
    std::map<QString, TVEVizerivConnectionFactoryClass> factoryClasses;
    std::map<QString, std::unique_ptr<TVEVizerivDriver>> drivers;
    std::map<QString, std::unique_ptr<TVEVizerivConnectionFactory>> factories;
    TDataAdminClass tableAdminClass;
    TDataAdminClass rudMethodAdminClass;
    TDataAdminClass dsMethodAdminClass;
    TVEVizerivConnectionConfigClass configClass;
    IPtr<IVEVizerivConnectionConfig> config;
};

State* state = nullptr;

State& st()
{
    if (!state) state = new State();
    return *state;
}

// True when an instance of the class answers the interface.
template <class I>
bool classSupports(const TDataAdminClass& cls)
{
    if (!cls) return false;
    IPtr<IInterface> probe(cls(nullptr));
    return bool(Supports<I>(probe));
}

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

void TVEVizerivServices::RegisterDriver(const QString& ADriverName, const QString& ADisplayDriverName)
{
    GetConnectionConfigAdmin()->RegisterDriver(ADriverName, ADisplayDriverName);
}

void TVEVizerivServices::UnregisterDriver(const QString& ADriverName)
{
    GetConnectionConfigAdmin()->UnregisterDriver(ADriverName);
}

bool TVEVizerivServices::HasDriverClass(const QString& ADriverName)
{
    return st().driverClasses.count(ADriverName) != 0;
}

void TVEVizerivServices::RegisterDriverClass(const QString& ADriverName, const TVEVizerivDriverClass& ADriver)
{
    if (!st().driverClasses.emplace(ADriverName, ADriver).second)
        throw EListError(QStringLiteral("Duplicates not allowed"));
}

void TVEVizerivServices::UnRegisterDriverClass(const QString& ADriverName) { st().driverClasses.erase(ADriverName); }

TVEVizerivDriver* TVEVizerivServices::GetDriver(const QString& ADriverName, const QString& ADisplayName)
{
    State& s = st();
    if (auto it = s.drivers.find(ADriverName); it != s.drivers.end()) return it->second.get();
    auto cls = s.driverClasses.find(ADriverName);
    if (cls == s.driverClasses.end()) return nullptr;
    auto& slot = s.drivers[ADriverName];
    slot.reset(cls->second(ADriverName, ADisplayName));
    return slot.get();
}

bool TVEVizerivServices::HasConnectionFactoryClass(const QString& ADriverName)
{
    return st().factoryClasses.count(ADriverName) != 0;
}

void TVEVizerivServices::RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                         const TVEVizerivConnectionFactoryClass& AConnectionFactory)
{
    if (!st().factoryClasses.emplace(ADriverName, AConnectionFactory).second)
        throw EListError(QStringLiteral("Duplicates not allowed"));
}

void TVEVizerivServices::UnRegisterConnnectionFactory(const QString& ADriverName)
{
    st().factoryClasses.erase(ADriverName);
    st().factories.erase(ADriverName);
}

TVEVizerivConnectionFactory* TVEVizerivServices::GetConnectionFactory(const QString& ADriverName)
{
    State& s = st();
    if (auto it = s.factories.find(ADriverName); it != s.factories.end()) return it->second.get();
    auto cls = s.factoryClasses.find(ADriverName);
    if (cls == s.factoryClasses.end()) return nullptr;
    auto& slot = s.factories[ADriverName];
    slot.reset(cls->second(ADriverName));
    return slot.get();
}

TVEVizerivConnection* TVEVizerivServices::CreateConnection(const QString& ADriverName, const QString& AConnectionName)
{
    TVEVizerivConnectionFactory* factory = GetConnectionFactory(ADriverName);
    return factory ? factory->CreateConnection(AConnectionName) : nullptr;
}

IPtr<IVEVizerivConnectionConfig> TVEVizerivServices::GetConnectionConfigAdmin()
{
    State& s = st();
    if (!s.config && s.configClass) {
        IPtr<IInterface> object(s.configClass());
        s.config = Supports<IVEVizerivConnectionConfig>(object);
    }
    return s.config;
}

void TVEVizerivServices::SetConnectionConfigAdmin(const TVEVizerivConnectionConfigClass& AClass)
{
    bool supported = false;
    if (AClass) {
        IPtr<IInterface> probe(AClass());
        supported = bool(Supports<IVEVizerivConnectionConfig>(probe));
    }
    if (!supported) throw EVeVizerivServices(sNotRUDConfigIntf);
    State& s = st();
    if (IPtr<IVEVizerivConnectionConfig> old = s.config) {
        old->ReloadDrivers();
        s.config = nullptr;
    }
    s.configClass = AClass;
}

IPtr<ITableAdmin> TVEVizerivServices::GetTableAdmin(TConnectionObject* AConnectionObject)
{
    return makeAdmin<ITableAdmin>(st().tableAdminClass, AConnectionObject, sNoTableAdminSet);
}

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

void TVEVizerivServices::SetDSMethodAdminClass(const TDataAdminClass& AClass)
{
    if (!classSupports<IMethodAdmin>(AClass)) throw EVeVizerivServices(sUnsupportedMethodAdminIntf);
    st().dsMethodAdminClass = AClass;
}

// The unit's life: the dictionaries and classes start empty; finalization
// frees the instances and releases the configuration singleton.
void initialization()
{
    delete state;
    state = new State();
}

void finalization()
{
    State* s = state;
    state = nullptr;
    if (s) {
        s->config = nullptr;
        delete s;
    }
}

} // namespace VEVizerivServices
