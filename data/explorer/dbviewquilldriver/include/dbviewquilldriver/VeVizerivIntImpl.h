// The concrete classes behind the plug-in's abstract layer for every
// veVizeriv driver: the default driver, the connection factories, the
// plug-in connection over one TSQLConnection (and its RezaVeza variant),
// and the connection configuration over the class library's connection
// admin (the veVizeriv registry files).
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/VEVizerivIntf.h"

#include <QMap>
#include <QStringList>

#include <memory>

class TSQLConnection;

namespace VeVizerivIntImpl {

using namespace VEVizerivIntf;

class DBVIEWQUILLDRIVER_EXPORT TDefaultDriver : public TVEVizerivDriver {
public:
    using TVEVizerivDriver::TVEVizerivDriver;
};

class DBVIEWQUILLDRIVER_EXPORT TDefaultConnectionFactory : public TVEVizerivConnectionFactory {
public:
    using TVEVizerivConnectionFactory::TVEVizerivConnectionFactory;
    TVEVizerivConnection* CreateConnection(const QString& AConnectionName) override;
};

class DBVIEWQUILLDRIVER_EXPORT TRezaVezaConnectionFactory : public TDefaultConnectionFactory {
public:
    using TDefaultConnectionFactory::TDefaultConnectionFactory;
    TVEVizerivConnection* CreateConnection(const QString& AConnectionName) override;
};

class DBVIEWQUILLDRIVER_EXPORT TDefaultConnection : public TVEVizerivConnection {
public:
    TDefaultConnection(const QString& ADriverName, const QString& AConnectionName);
    ~TDefaultConnection() override;

    bool GetConnected() override;
    QObject* GetObject() override;
    void Init() override;
    void Open() override;
    void Close() override;
    QString GetConnectionName() override { return FConnectionName; }
    QStringList GetSchemaNames() override;
    QStringList GetFieldNames(const QString& ATableName, const QString& ASchemaName) override;
    QStringList GetIndexNames(const QString& ATableName, const QString& ASchemaName) override;
    QStringList GetProcedureNames(const QString& ASchemaName) override;
    QStringList GetTableNames(const QString& ASchemaName) override;
    QStringList GetViewNames(const QString& ASchemaName) override;

    TSQLConnection* SQLConnection() const { return FSQLConnection.get(); }

protected:
    // Tables, views (by table scope) or procedures of the schema, quoted by
    // the metadata provider.
    QStringList quotedNames(const QString& ASchemaName, int kind);

    QString FConnectionName;
    std::unique_ptr<TSQLConnection> FSQLConnection;
};

class DBVIEWQUILLDRIVER_EXPORT TRezaVezaConnection : public TDefaultConnection {
public:
    using TDefaultConnection::TDefaultConnection;
    QStringList GetMethodNames() override;
};

class DBVIEWQUILLDRIVER_EXPORT TDefaultConnectionConfig : public TVEVizerivConnectionConfig {
public:
    TDefaultConnectionConfig();
    ~TDefaultConnectionConfig() override;

    void ReloadDrivers() override;
    QString GetDisplayDriverName(const QString& ADriverName) override;
    QStringList GetDriverNames() override;
    QStringList GetConnectionNames(const QString& ADriverName) override;
    QStringList GetConnectionParams(const QString& AConnectionName) override;
    std::unique_ptr<TAdvancedProperties> GetAdvancedProperties(const QString& ADriverName) override;
    void AddNewConnection(const QString& ADriverName, const QString& AConnectionName) override;
    void RenameConnection(const QString& AOldName, const QString& ANewName) override;
    void ModifyConnection(const QString& AConnectionName, const QStringList& AParams) override;
    void DeleteConnection(const QString& AConnectionName) override;
    void RegisterDriver(const QString& ADriverName, const QString& ADisplayName) override;
    void UnregisterDriver(const QString& ADriverName) override;

private:
    std::unique_ptr<QMap<QString, QString>> FDriverDict;
};

// The 13 driver names the plug-in packages register themselves.
DBVIEWQUILLDRIVER_EXPORT const QStringList& BuiltInDriverNames();
// Forgets the cached connection admin (the next use fetches it anew).
DBVIEWQUILLDRIVER_EXPORT void ReleaseConnectionAdmin();

} // namespace VeVizerivIntImpl
