// The plug-in's registry of driver classes, connection-factory classes, the
// data-administration classes and the connection-configuration class, with
// lazily made driver and factory instances.  Keys are driver names,
// compared exactly.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableIntf.h"
#include "dbviewquilldriver/VEVizerivIntf.h"
#include "rtl/Exceptions.h"

namespace VEVizerivServices {

using namespace VEVizerivIntf;
using namespace TableIntf;

class DBVIEWQUILLDRIVER_EXPORT EVeVizerivServices : public Exception {
public:
    explicit EVeVizerivServices(QString message) : Exception(std::move(message)) {}
    ~EVeVizerivServices() override;
    QString ClassName() const override { return QStringLiteral("EVeVizerivServices"); }
};

class DBVIEWQUILLDRIVER_EXPORT TVEVizerivServices {
public:
    static void RegisterDriver(const QString& ADriverName, const QString& ADisplayDriverName);
    static void UnregisterDriver(const QString& ADriverName);
    static bool HasDriverClass(const QString& ADriverName);
    // A name already present raises EListError.
    static void RegisterDriverClass(const QString& ADriverName, const TVEVizerivDriverClass& ADriver);
    static void UnRegisterDriverClass(const QString& ADriverName);
    static TVEVizerivDriver* GetDriver(const QString& ADriverName, const QString& ADisplayName);
    static bool HasConnectionFactoryClass(const QString& ADriverName);
    static void RegisterConnnectionFactoryClass(const QString& ADriverName,
                                                const TVEVizerivConnectionFactoryClass& AConnectionFactory);
    static void UnRegisterConnnectionFactory(const QString& ADriverName);
    static TVEVizerivConnectionFactory* GetConnectionFactory(const QString& ADriverName);
    // A new connection (the caller owns it); null without a factory.
    static TVEVizerivConnection* CreateConnection(const QString& ADriverName, const QString& AConnectionName);
    static IPtr<IVEVizerivConnectionConfig> GetConnectionConfigAdmin();
    static void SetConnectionConfigAdmin(const TVEVizerivConnectionConfigClass& AClass);
    static IPtr<ITableAdmin> GetTableAdmin(TConnectionObject* AConnectionObject);
    static void SetTableAdminClass(const TDataAdminClass& AClass);
    static IPtr<IMethodAdmin> GetRudMethodAdmin(TConnectionObject* AConnectionObject);
    static void SetRudMethodAdminClass(const TDataAdminClass& AClass);
    static IPtr<IMethodAdmin> GetDSMethodAdmin(TConnectionObject* AConnectionObject);
    static void SetDSMethodAdminClass(const TDataAdminClass& AClass);
};

} // namespace VEVizerivServices
