// The concrete classes behind the DadoVAD plug-in's abstract layer: the
// connection factory, the plug-in connection over one TDVConnection of the
// class library, and the configuration admin over the DadoVAD manager
// (DVManager) and its connection definitions.
#pragma once

#include "dbviewaccessdriver/DadoVADIntf.h"
#include "dbviewaccessdriver/Export.h"

#include <memory>

class TDVConnection;
enum class TDVMetaInfoKind;

namespace DadoVADIntImpl {

using namespace DadoVADIntf;

class DBVIEWACCESSDRIVER_EXPORT TDefaultConnectionFactory : public TDadoVADConnectionFactory {
public:
    using TDadoVADConnectionFactory::TDadoVADConnectionFactory;
    TDadoVADConnection* CreateConnection(const QString& AConnectionName) override;
};

class DBVIEWACCESSDRIVER_EXPORT TDefaultConnection : public TDadoVADConnection {
public:
    TDefaultConnection(const QString& ADriverName, const QString& AConnectionName);
    ~TDefaultConnection() override;

    bool GetConnected() override;
    QObject* GetObject() override;
    // Once only: the TDVConnection of the definition, no login prompt; its
    // connects and disconnects are told to OnConnectedChanged.
    void Init() override;
    void Open() override;
    void Close() override;
    QStringList GetCatalogNames() override;
    QString GetConnectionName() override { return FConnectionName; }
    QStringList GetSchemaNames(const QString& ACatalogName) override;
    QStringList GetFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                              const QString& ATableName) override;
    QStringList GetForeignKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                        const QString& ATableName, const QString& AIndexName) override;
    QStringList GetForeignKeyNames(const QString& ACatalogName, const QString& ASchemaName,
                                   const QString& ATableName) override;
    QStringList GetGeneratorNames(const QString& ACatalogName, const QString& ASchemaName) override;
    QStringList GetIndexFieldNames(const QString& ACatalogName, const QString& ASchemaName, const QString& ATableName,
                                   const QString& AIndexName) override;
    QStringList GetIndexNames(const QString& ACatalogName, const QString& ASchemaName,
                              const QString& ATableName) override;
    QStringList GetPrimaryKeyFieldNames(const QString& ACatalogName, const QString& ASchemaName,
                                        const QString& ATableName) override;
    QStringList GetPrimaryKeyName(const QString& ACatalogName, const QString& ASchemaName,
                                  const QString& ATableName) override;
    QString GetObjectName(const QString& ACatalogName, const QString& ASchemaName, const QString& AEntityName) override;
    QString GetDecodedObjectName(const QString& AEntityName) override;
    QStringList GetParameterNames(const QString& ACatalogName, const QString& ASchemaName,
                                  const QString& AProcedureName) override;
    QStringList GetProcedureNames(const QString& ACatalogName, const QString& ASchemaName) override;
    QStringList GetTableNames(const QString& ACatalogName, const QString& ASchemaName) override;
    QStringList GetViewNames(const QString& ACatalogName, const QString& ASchemaName) override;
    bool IsGeneratorSupported(const QString& ADriverName, const QString& AConnectionName) override;

private:
    // The rows' column of a metadata query, each encoded with the parts of
    // the column's place (catalog, schema, base object or object).
    QStringList metaInfo(TDVMetaInfoKind kind, const QString& catalog, const QString& schema, const QString& base,
                         const QString& object, const char* column, bool asBaseObject);

    QString FConnectionName;
    std::unique_ptr<TDVConnection> FConnection;
};

class DBVIEWACCESSDRIVER_EXPORT TDefaultConnectionConfig : public TDadoVADConnectionConfig {
public:
    // Registers every driver the manager knows (base and derived) with the
    // driver class and this factory class, each where the name has none.
    TDefaultConnectionConfig();
    QString GetDisplayDriverName(const QString& ADriverName) override;
    QStringList GetDriverNames() override;
    QStringList GetConnectionNames(const QString& ADriverName) override;
    void AddNewConnection(const QString& ADriverName, const QString& AConnectionName) override;
    void DeleteConnection(const QString& AConnectionName) override;
    TDVConnectionDef* GetConnectionDef(const QString& AConnectionName) override;
    TDVConnectionDefs* GetConnectionDefs() override;
};

} // namespace DadoVADIntImpl
