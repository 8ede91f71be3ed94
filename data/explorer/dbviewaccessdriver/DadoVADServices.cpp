/*
 * Keeps the process-wide registry of DadoVAD drivers, connection factories and the one connection
 * configuration class, and forwards the service calls to it. Every call goes through st(), which
 * makes the registry on first use, so callers never meet a null one. initialization() starts with
 * an empty registry and finalization() takes it down, so registrations belong between the two.
 */
#include "dbviewaccessdriver/DadoVADServices.h"

#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"

namespace DadoVADIntf {
// Defining the destructors here rather than inline gives each class a home unit, where compilers
// such as GCC and Clang emit its vtable and type information once.
TDadoVADDriver::~TDadoVADDriver() = default;
TDadoVADConnection::~TDadoVADConnection() = default;
TDadoVADConnectionConfig::~TDadoVADConnectionConfig() = default;
} // namespace DadoVADIntf

namespace DadoVADServices {

EDadoVADServices::~EDadoVADServices() = default;

namespace {

using TRegistry = DriverPlugin::TPluginRegistry<TDadoVADDriverClass, TDadoVADConnection, IDadoVADConnectionConfig>;

TRegistry* state = nullptr;

TRegistry& st()
{
    if (!state) state = new TRegistry();
    return *state;
}

} // namespace

bool TDadoVADServices::HasDriverClass(const QString& ADriverName) { return st().HasDriverClass(ADriverName); }

void TDadoVADServices::RegisterDriverClass(const QString& ADriverName, const TDadoVADDriverClass& ADriver)
{
    st().RegisterDriverClass(ADriverName, ADriver);
}

bool TDadoVADServices::HasConnectionFactoryClass(const QString& ADriverName)
{
    return st().HasConnectionFactoryClass(ADriverName);
}

void TDadoVADServices::RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                       const TDadoVADConnectionFactoryClass& AConnectionFactory)
{
    st().RegisterConnectionFactoryClass(ADriverName, AConnectionFactory);
}

TDadoVADConnectionFactory* TDadoVADServices::GetConnectionFactory(const QString& ADriverName)
{
    return st().GetConnectionFactory(ADriverName);
}

TDadoVADConnection* TDadoVADServices::CreateConnection(const QString& ADriverName, const QString& AConnectionName)
{
    return st().CreateConnection(ADriverName, AConnectionName);
}

IPtr<IDadoVADConnectionConfig> TDadoVADServices::GetConnectionConfigAdmin() { return st().GetConnectionConfigAdmin(); }

void TDadoVADServices::SetConnectionConfigAdmin(const TDadoVADConnectionConfigClass& AClass)
{
    // The check comes before the store, so a rejected class throws and leaves the configuration
    // class set earlier in place.
    if (!TRegistry::ConfigClassSupported(AClass)) throw EDadoVADServices(DadoVADExplorerResStrs::sNotDVConfigIntf);
    st().SetConnectionConfigClass(AClass);
}

// The unit's life: the dictionaries and the class start empty;
// finalization frees the instances and releases the singleton.
void initialization()
{
    // Deleting null does nothing, so a first run is fine; a registry already made through st() is
    // dropped with its registrations.
    delete state;
    state = new TRegistry();
}

void finalization()
{
    // The pointer is cleared before the teardown, so st() can't hand out the registry being
    // destroyed. When nothing was made, or on a second call, s is null and nothing happens.
    TRegistry* s = state;
    state = nullptr;
    if (s) {
        // The admin is released while the registry that holds it still exists.
        s->ReleaseConnectionConfigAdmin();
        delete s;
    }
}

} // namespace DadoVADServices
