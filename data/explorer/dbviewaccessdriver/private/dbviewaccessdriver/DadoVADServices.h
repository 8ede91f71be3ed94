// The DadoVAD plug-in's registry of driver classes, connection-factory
// classes and the connection-configuration class, with lazily made factory
// instances and configuration singleton.  Keys are driver names, compared
// exactly.
#pragma once

#include "dbviewaccessdriver/DadoVADIntf.h"
#include "dbviewaccessdriver/Export.h"
#include "rtl/Exceptions.h"

namespace DadoVADServices {

using namespace DadoVADIntf;

class DBVIEWACCESSDRIVER_EXPORT EDadoVADServices : public Exception {
public:
    explicit EDadoVADServices(QString message) : Exception(std::move(message)) {}
    ~EDadoVADServices() override;
    QString ClassName() const override { return QStringLiteral("EDadoVADServices"); }
};

class DBVIEWACCESSDRIVER_EXPORT TDadoVADServices {
public:
    static bool HasDriverClass(const QString& ADriverName);
    static void RegisterDriverClass(const QString& ADriverName, const TDadoVADDriverClass& ADriver);
    static bool HasConnectionFactoryClass(const QString& ADriverName);
    static void RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                const TDadoVADConnectionFactoryClass& AConnectionFactory);
    // The cached instance, made from the registered class on first
    // request; null when no class is registered.
    static TDadoVADConnectionFactory* GetConnectionFactory(const QString& ADriverName);
    // A new connection (the caller owns it); null without a factory.
    static TDadoVADConnection* CreateConnection(const QString& ADriverName, const QString& AConnectionName);
    static IPtr<IDadoVADConnectionConfig> GetConnectionConfigAdmin();
    // Raises EDadoVADServices (sNotDVConfigIntf) for a class without the
    // interface, changing nothing.
    static void SetConnectionConfigAdmin(const TDadoVADConnectionConfigClass& AClass);
};

} // namespace DadoVADServices
