#include "dbviewaccessdriver/DadoVADServices.h"

#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"

#include <map>
#include <memory>

namespace DadoVADIntf {
TDadoVADDriver::~TDadoVADDriver() = default;
TDadoVADConnectionFactory::~TDadoVADConnectionFactory() = default;
TDadoVADConnection::~TDadoVADConnection() = default;
TDadoVADConnectionConfig::~TDadoVADConnectionConfig() = default;
} // namespace DadoVADIntf

namespace DadoVADServices {

EDadoVADServices::~EDadoVADServices() = default;

namespace {

struct State {
    std::map<QString, TDadoVADDriverClass> driverClasses;
    std::map<QString, TDadoVADConnectionFactoryClass> factoryClasses;
    std::map<QString, std::unique_ptr<TDadoVADConnectionFactory>> factories;
    TDadoVADConnectionConfigClass configClass;
    IPtr<IDadoVADConnectionConfig> config;
};

State* state = nullptr;

State& st()
{
    if (!state) state = new State();
    return *state;
}

} // namespace

bool TDadoVADServices::HasDriverClass(const QString& ADriverName) { return st().driverClasses.count(ADriverName) != 0; }

void TDadoVADServices::RegisterDriverClass(const QString& ADriverName, const TDadoVADDriverClass& ADriver)
{
    if (!st().driverClasses.emplace(ADriverName, ADriver).second)
        throw EListError(QStringLiteral("Duplicates not allowed"));
}

bool TDadoVADServices::HasConnectionFactoryClass(const QString& ADriverName)
{
    return st().factoryClasses.count(ADriverName) != 0;
}

void TDadoVADServices::RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                       const TDadoVADConnectionFactoryClass& AConnectionFactory)
{
    if (!st().factoryClasses.emplace(ADriverName, AConnectionFactory).second)
        throw EListError(QStringLiteral("Duplicates not allowed"));
}

TDadoVADConnectionFactory* TDadoVADServices::GetConnectionFactory(const QString& ADriverName)
{
    State& s = st();
    if (auto it = s.factories.find(ADriverName); it != s.factories.end()) return it->second.get();
    auto cls = s.factoryClasses.find(ADriverName);
    if (cls == s.factoryClasses.end()) return nullptr;
    auto& slot = s.factories[ADriverName];
    slot.reset(cls->second(ADriverName));
    return slot.get();
}

TDadoVADConnection* TDadoVADServices::CreateConnection(const QString& ADriverName, const QString& AConnectionName)
{
    TDadoVADConnectionFactory* factory = GetConnectionFactory(ADriverName);
    return factory ? factory->CreateConnection(AConnectionName) : nullptr;
}

IPtr<IDadoVADConnectionConfig> TDadoVADServices::GetConnectionConfigAdmin()
{
    State& s = st();
    if (!s.config && s.configClass) {
        IPtr<IInterface> object(s.configClass());
        s.config = Supports<IDadoVADConnectionConfig>(object);
    }
    return s.config;
}

void TDadoVADServices::SetConnectionConfigAdmin(const TDadoVADConnectionConfigClass& AClass)
{
    bool supported = false;
    if (AClass) {
        IPtr<IInterface> probe(AClass());
        supported = bool(Supports<IDadoVADConnectionConfig>(probe));
    }
    if (!supported) throw EDadoVADServices(DadoVADExplorerResStrs::sNotDVConfigIntf);
    State& s = st();
    s.config = nullptr;
    s.configClass = AClass;
}

// The unit's life: the dictionaries and the class start empty;
// finalization frees the instances and releases the singleton.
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

} // namespace DadoVADServices
