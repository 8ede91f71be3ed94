// The DadoVAD plug-in's abstract layer: drivers, connection factories,
// connections and the connection configuration, through which the plug-in
// reaches the class library's DadoVAD layer.
#pragma once

#include "dadovad/Definitions.h"
#include "dbviewaccessdriver/Export.h"
#include "dbviewservices/DriverPlugin.h"
#include "rtl/Interfaces.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace DadoVADIntf {

// Registered for each DadoVAD driver; the plug-in makes no instances.
class DBVIEWACCESSDRIVER_EXPORT TDadoVADDriver {
public:
    virtual ~TDadoVADDriver();
};
// A class reference.
using TDadoVADDriverClass = std::function<TDadoVADDriver*()>;

// Declared ahead because the factory aliases below name the class before its definition.
class TDadoVADConnection;

using TDadoVADConnectionFactory = DriverPlugin::TPluginConnectionFactory<TDadoVADConnection>;
using TDadoVADConnectionFactoryClass = std::function<TDadoVADConnectionFactory*(const QString& ADriverName)>;

using DriverPlugin::TNotifyEvent;

// A plug-in connection.  Every list it gives is a new one, the caller's.
class DBVIEWACCESSDRIVER_EXPORT TDadoVADConnection : public DriverPlugin::TPluginConnection {
public:
    using TPluginConnection::TPluginConnection;
    ~TDadoVADConnection() override;

    // The metadata queries from here on have empty defaults instead of being pure, so a driver
    // overrides just those its database can answer. A caller can't tell "not supported" from "none
    // found": both come back as an empty list.
    virtual QStringList GetCatalogNames() { return {}; }
    virtual QStringList GetSchemaNames(const QString& ACatalogName) { return {}; }
    virtual QStringList GetFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                      const QString& ATableName)
    {
        return {};
    }
    virtual QStringList GetForeignKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                                const QString& ATableName, const QString& AIndexName)
    {
        return {};
    }
    virtual QStringList GetForeignKeyNames(const QString& ACatalogName, const QString& ASchemaName,
                                           const QString& ATableName)
    {
        return {};
    }
    virtual QStringList GetGeneratorNames(const QString& ACatalogName, const QString& ASchemaName) { return {}; }
    virtual QStringList GetIndexFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                           const QString& ATableName, const QString& AIndexName)
    {
        return {};
    }
    virtual QStringList GetIndexNames(const QString& ACatalogName, const QString& ASchemaName,
                                      const QString& ATableName)
    {
        return {};
    }
    virtual QStringList GetPrimaryKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                                const QString& ATableName)
    {
        return {};
    }
    // Gives a list although the name is singular; a table without a primary key is an empty list,
    // not an error.
    virtual QStringList GetPrimaryKeyName(const QString& ACatalogName, const QString& ASchemaName,
                                          const QString& ATableName)
    {
        return {};
    }
    // Composes one name from the three parts. The default drops them and gives an empty string, so
    // a driver whose callers use the composed name has to override it.
    virtual QString GetObjectName(const QString& ACatalogName, const QString& ASchemaName, const QString& AEntityName)
    {
        return {};
    }
    // Goes the other way, from a full name to its object part. The drop streams call it after
    // Open() and build the component name from the result: if "HR.EMP" decodes to "EMP" and
    // cleaning leaves that unchanged, a table's query is named "EMPTable".
    virtual QString GetDecodedObjectName(const QString& AEntityName) { return {}; }
    virtual QStringList GetParameterNames(const QString& ACatalogName, const QString& ASchemaName,
                                          const QString& AProcedureName)
    {
        return {};
    }
    virtual QStringList GetProcedureNames(const QString& ACatalogName, const QString& ASchemaName) { return {}; }
    // The explorer's nodes ask with empty catalog and schema, so an override has to accept both as
    // empty. A name given here is later appended as it stands to "SELECT * FROM ", so it must
    // already be qualified and quoted as the database needs.
    virtual QStringList GetTableNames(const QString& ACatalogName, const QString& ASchemaName) { return {}; }
    virtual QStringList GetViewNames(const QString& ACatalogName, const QString& ASchemaName) { return {}; }
    // Takes the driver and connection names as arguments, so an override can answer without an
    // open connection, as the connection node expects. False is the answer for drivers that don't
    // override it.
    virtual bool IsGeneratorSupported(const QString& ADriverName, const QString& AConnectionName) { return false; }
};

// Reference counted: the services hand the admin out as an IPtr, which keeps it alive while a
// caller holds it.
struct IDadoVADConnectionConfig : IInterface {
    KX_INTERFACE(IDadoVADConnectionConfig, IInterface, "{6D97111C-1002-495B-9FEF-12EF87FC380D}");
    virtual QString GetDisplayDriverName(const QString& ADriverName) = 0;
    virtual QStringList GetDriverNames() = 0;
    virtual QStringList GetConnectionNames(const QString& ADriverName) = 0;
    virtual void AddNewConnection(const QString& ADriverName, const QString& AConnectionName) = 0;
    // The connection name alone picks the definition here and in GetConnectionDef, while adding
    // also takes the driver. Names therefore have to be unique across drivers, not just within
    // one.
    virtual void DeleteConnection(const QString& AConnectionName) = 0;
    // The definition of that name; null when there is none.
    virtual TDVConnectionDef* GetConnectionDef(const QString& AConnectionName) = 0;
    virtual TDVConnectionDefs* GetConnectionDefs() = 0;
};

// The configuration admin's base: a derived class overrides the seven
// operations (the interface's methods are these virtuals).
class DBVIEWACCESSDRIVER_EXPORT TDadoVADConnectionConfig : public TInterfacedObject, public IDadoVADConnectionConfig {
public:
    // Lists the interface for queries on the object. None of its pure virtuals is implemented
    // here, so the class stays abstract and a configuration class reference has to create a
    // derived type.
    KX_INTERFACES(IDadoVADConnectionConfig)
    TDadoVADConnectionConfig() = default;
    ~TDadoVADConnectionConfig() override;
};
// A class reference: a new instance (no reference taken yet).
using TDadoVADConnectionConfigClass = std::function<IInterface*()>;

} // namespace DadoVADIntf
