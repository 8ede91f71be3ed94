// The SQL-driver plug-in's abstract layer: drivers, connection factories,
// connections and the connection configuration, through which the plug-in
// reaches a concrete veVizeriv driver.  (The class library's connection
// factory of the same name is ::TVEVizerivConnectionFactory in
// vevizeriv/ConnectionFactory.h; this one lives in VEVizerivIntf.)
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewservices/DriverPlugin.h"
#include "rtl/Interfaces.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace VEVizerivIntf {

class DBVIEWQUILLDRIVER_EXPORT TVEVizerivDriver {
public:
    TVEVizerivDriver(const QString& ADriverName, const QString& ADisplayName)
        : FDriverName(ADriverName), FDisplayName(ADisplayName)
    {}
    virtual ~TVEVizerivDriver();
    QString DriverName() const { return FDriverName; }
    QString DisplayName() { return GetDisplayName(); }
    virtual QString GetDisplayName() { return FDisplayName; }

protected:
    QString FDriverName;
    QString FDisplayName;
};
// A class reference: makes a driver of the class.
using TVEVizerivDriverClass = std::function<TVEVizerivDriver*(const QString& ADriverName, const QString& ADisplayName)>;

class TVEVizerivConnection;

using TVEVizerivConnectionFactory = DriverPlugin::TPluginConnectionFactory<TVEVizerivConnection>;
using TVEVizerivConnectionFactoryClass = std::function<TVEVizerivConnectionFactory*(const QString& ADriverName)>;

using DriverPlugin::TNotifyEvent;

class DBVIEWQUILLDRIVER_EXPORT TVEVizerivConnection : public DriverPlugin::TPluginConnection {
public:
    using TPluginConnection::TPluginConnection;
    ~TVEVizerivConnection() override;

    virtual QStringList GetSchemaNames() { return {}; }
    virtual QStringList GetFieldNames(const QString& ATableName, const QString& ASchemaName) { return {}; }
    virtual QStringList GetIndexNames(const QString& ATableName, const QString& ASchemaName) { return {}; }
    virtual QStringList GetMethodNames() { return {}; }
    virtual QStringList GetProcedureNames(const QString& ASchemaName) { return {}; }
    virtual QStringList GetSynonymNames() { return {}; }
    virtual QStringList GetTableNames(const QString& ASchemaName) { return {}; }
    virtual QStringList GetViewNames(const QString& ASchemaName) { return {}; }
};

// Dictionary from string to list of strings, owned by the caller.
using TAdvancedProperties = QMap<QString, QStringList>;

struct IVEVizerivConnectionConfig : IInterface {
    KX_INTERFACE(IVEVizerivConnectionConfig, IInterface, "{427804A8-B404-409D-B8E1-2278FBD74D5A}");
    virtual void ReloadDrivers() = 0;
    virtual QString GetDisplayDriverName(const QString& ADriverName) = 0;
    virtual QStringList GetDriverNames() = 0;
    virtual QStringList GetConnectionNames(const QString& ADriverName) = 0;
    virtual QStringList GetConnectionParams(const QString& AConnectionName) = 0;
    virtual std::unique_ptr<TAdvancedProperties> GetAdvancedProperties(const QString& ADriverName) = 0;
    virtual void AddNewConnection(const QString& ADriverName, const QString& AConnectionName) = 0;
    virtual void RenameConnection(const QString& AOldName, const QString& ANewName) = 0;
    virtual void ModifyConnection(const QString& AConnectionName, const QStringList& AParams) = 0;
    virtual void DeleteConnection(const QString& AConnectionName) = 0;
    virtual void RegisterDriver(const QString& ADriverName, const QString& ADisplayName) = 0;
    virtual void UnregisterDriver(const QString& ADriverName) = 0;
};

// The configuration admin's base: a derived class overrides the twelve
// operations (the interface's methods are these virtuals).
class DBVIEWQUILLDRIVER_EXPORT TVEVizerivConnectionConfig : public TInterfacedObject,
                                                            public IVEVizerivConnectionConfig {
public:
    KX_INTERFACES(IVEVizerivConnectionConfig)
    TVEVizerivConnectionConfig() = default;
    ~TVEVizerivConnectionConfig() override;
};
// A class reference to a configuration class: makes a new instance (with
// no reference taken yet).
using TVEVizerivConnectionConfigClass = std::function<IInterface*()>;

} // namespace VEVizerivIntf
