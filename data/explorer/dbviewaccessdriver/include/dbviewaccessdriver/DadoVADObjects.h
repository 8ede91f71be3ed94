// The objects behind the DadoVAD explorer's nodes: drivers, connections,
// tables, views, indexes, primary and foreign keys, fields, procedures,
// parameters and generators.  Each builds its child list on first request
// and keeps it until it is discarded.  The enumerations give a list object
// ("Count", "Item(i)") that the caller frees; the nodes stay with their
// owner.  Tables, views and procedures are listed with DadoVAD's full names
// and empty catalog and schema.  The connection manager keeps one plug-in
// connection per connection name and relays its connected-state changes.
#pragma once

#include "dbviewaccessdriver/DadoVADIntf.h"
#include "dbviewaccessdriver/Export.h"
#include "dbviewservices/DriverNodes.h"
#include "rtl/Filer.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TComponent;

namespace DadoVADObjects {

using namespace DadoVADIntf;

using DriverNodes::CleanComponentName;
using DriverNodes::TNodeList;
using DriverNodes::TOwnedList;
using DriverNodes::TSimpleObject;

class TConnectionObject;

class DBVIEWACCESSDRIVER_EXPORT TDriverObject : public DriverNodes::TDriverNode {
    Q_OBJECT
public:
    using TDriverNode::TDriverNode;
    ~TDriverObject() override;
    Q_INVOKABLE QObject* GetConnectionNodes();
    Q_INVOKABLE void DiscardConnectionNodes() { FConnectionNodes.reset(); }
    // The first built connection object of that name (ignoring case); null
    // when none.
    TConnectionObject* GetConnectionObject(const QString& AConnectionName);

private:
    TOwnedList<TConnectionObject> FConnectionNodes;
};

class TTableObject;
class TViewObject;
class TProcedureObject;
class TGeneratorObject;

class DBVIEWACCESSDRIVER_EXPORT TConnectionObject : public DriverNodes::TConnectionNode {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionName READ GetConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QObject* Driver READ Driver)
    Q_PROPERTY(bool Connected READ GetConnected)
    Q_PROPERTY(bool GeneratorSupported READ GetGeneratorSupported)
public:
    TConnectionObject(TDriverObject* ADriver, const QString& AConnectionName);
    ~TConnectionObject() override;
    TDriverObject* Driver() const { return static_cast<TDriverObject*>(FDriverNode); }

    Q_INVOKABLE QObject* GetTableNodes();
    Q_INVOKABLE QObject* GetViewNodes();
    Q_INVOKABLE virtual QObject* GetProcedureNodes();
    Q_INVOKABLE QObject* GetGeneratorNodes();
    Q_INVOKABLE void DiscardTableNodes() { FTableNodes.reset(); }
    Q_INVOKABLE void DiscardViewNodes() { FViewNodes.reset(); }
    Q_INVOKABLE void DiscardProcedureNodes() { FProcedureNodes.reset(); }
    Q_INVOKABLE void DiscardGeneratorNodes() { FGeneratorNodes.reset(); }

    // Only when the manager holds a connection of that name.
    Q_INVOKABLE void Open() override;
    Q_INVOKABLE void Close() override;
    // The plug-in connection's component (a TDVConnection).
    QObject* GetObject();
    bool GetConnected() override;
    // Without opening the connection.
    bool GetGeneratorSupported();
    // Stores the name only.
    void SetConnectionName(const QString& AName) { FConnectionName = AName; }
    QString GetObjName(const QString& ACatalogName, const QString& ASchemaName, const QString& AEntityName)
    {
        return AEntityName;
    }
    TTableObject* GetTableObject(const QString& ATableName);
    TViewObject* GetViewObject(const QString& AViewName);

    // A TDVConnection owned by AOwner: the connection definition of this
    // name, no login prompt, named by the cleaned connection name and
    // "Connection".
    TComponent* CreateComponent(TComponent* AOwner);
    // The stream of a drop on a form: the connection component; true.
    bool GetComponentStream(QIODevice* AStream) override;

private:
    TOwnedList<TTableObject> FTableNodes;
    TOwnedList<TViewObject> FViewNodes;
    TOwnedList<TProcedureObject> FProcedureNodes;
    TOwnedList<TGeneratorObject> FGeneratorNodes;
};

class TEntityObject;

class DBVIEWACCESSDRIVER_EXPORT TFieldObject : public TSimpleObject {
    Q_OBJECT
public:
    TFieldObject(TEntityObject* AEntityObject, const QString& AFieldName)
        : FFieldName(AFieldName), FEntity(AEntityObject)
    {}
    QString GetName() override { return FFieldName; }
    TEntityObject* EntityObject() const { return FEntity; }

private:
    QString FFieldName;
    TEntityObject* FEntity;
};

class DBVIEWACCESSDRIVER_EXPORT TEntityObject : public TSimpleObject {
    Q_OBJECT
    Q_PROPERTY(QString EntityName READ EntityName)
    Q_PROPERTY(QString CatalogName READ CatalogName)
    Q_PROPERTY(QString SchemaName READ SchemaName)
public:
    TEntityObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                  const QString& AEntityName);
    ~TEntityObject() override;
    QString GetName() override;
    QString EntityName() const { return FEntityName; }
    QString CatalogName() const { return FCatalogName; }
    QString SchemaName() const { return FSchemaName; }
    TConnectionObject* Connection() const { return FConnection; }
    Q_INVOKABLE virtual QObject* GetFieldNodes();
    Q_INVOKABLE void DiscardFieldNodes() { FFields.reset(); }

protected:
    // Builds FFields from the names once.
    QObject* fieldNodes(const std::function<QStringList(TDadoVADConnection&)>& names);

    TOwnedList<TFieldObject> FFields;
    QString FEntityName;
    QString FCatalogName;
    QString FSchemaName;
    TConnectionObject* FConnection;
};

class TIndexObject;
class TForeignKeyObject;
class TPrimaryKeyObject;

class DBVIEWACCESSDRIVER_EXPORT TTableObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName)
public:
    TTableObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                 const QString& ATableName);
    ~TTableObject() override;
    QString TableName() const { return FTableName; }
    Q_INVOKABLE QObject* GetIndexNodes();
    Q_INVOKABLE QObject* GetForeignKeyNodes();
    Q_INVOKABLE QObject* GetPrimaryKeyNode();
    Q_INVOKABLE void DiscardIndexNodes() { FIndices.reset(); }
    Q_INVOKABLE void DiscardForeignKeyNodes() { FForeignKeys.reset(); }
    Q_INVOKABLE void DiscardPrimaryKeyNode() { FPrimaryKeys.reset(); }
    // The connection component (unless the designed form holds one for the
    // definition) and a TDVQuery of the whole table.
    bool GetComponentStream(QIODevice* AStream) override;

private:
    TOwnedList<TForeignKeyObject> FForeignKeys;
    TOwnedList<TIndexObject> FIndices;
    TOwnedList<TPrimaryKeyObject> FPrimaryKeys;
    QString FTableName;
};

class DBVIEWACCESSDRIVER_EXPORT TIndexObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString IndexName READ IndexName)
public:
    TIndexObject(TTableObject* ATableObject, const QString& AIndexName);
    QString GetName() override { return FIndexName; }
    QString IndexName() const { return FIndexName; }
    QObject* GetFieldNodes() override;

protected:
    TTableObject* FTable;
    QString FIndexName;
};

class DBVIEWACCESSDRIVER_EXPORT TForeignKeyObject : public TIndexObject {
    Q_OBJECT
public:
    using TIndexObject::TIndexObject;
    QObject* GetFieldNodes() override;
};

class DBVIEWACCESSDRIVER_EXPORT TPrimaryKeyObject : public TIndexObject {
    Q_OBJECT
public:
    using TIndexObject::TIndexObject;
    QObject* GetFieldNodes() override;
};

class DBVIEWACCESSDRIVER_EXPORT TViewObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString ViewName READ ViewName)
public:
    TViewObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                const QString& AViewName)
        : TEntityObject(AConnection, ACatalogName, ASchemaName, AViewName), FViewName(AViewName)
    {}
    QString ViewName() const { return FViewName; }
    // As a table's, with the suffix "View".
    bool GetComponentStream(QIODevice* AStream) override;

private:
    QString FViewName;
};

class TProcedureObject;

class DBVIEWACCESSDRIVER_EXPORT TParameterObject : public TSimpleObject {
    Q_OBJECT
public:
    TParameterObject(TProcedureObject* AProcedureObject, const QString& AParameterName)
        : FParameterName(AParameterName), FProcedure(AProcedureObject)
    {}
    QString GetName() override { return FParameterName; }
    TProcedureObject* ProcedureObject() const { return FProcedure; }

private:
    QString FParameterName;
    TProcedureObject* FProcedure;
};

class DBVIEWACCESSDRIVER_EXPORT TProcedureObject : public TSimpleObject {
    Q_OBJECT
    Q_PROPERTY(QString DbMethodName READ DbMethodName)
    Q_PROPERTY(QString SchemaName READ SchemaName)
public:
    TProcedureObject(TConnectionObject* AConnection, const QString& ACatalogName, const QString& ASchemaName,
                     const QString& AMethodName);
    ~TProcedureObject() override;
    QString GetName() override { return FMethodName; }
    QString DbMethodName() const { return FMethodName; }
    QString CatalogName() const { return FCatalogName; }
    QString SchemaName() const { return FSchemaName; }
    TConnectionObject* Connection() const { return FConnection; }
    Q_INVOKABLE QObject* GetParameterNodes();
    Q_INVOKABLE void DiscardParameterNodes() { FParameters.reset(); }
    // The connection component (unless the designed form holds one) and a
    // TDVStoredProc named by the cleaned name and "Proc".
    bool GetComponentStream(QIODevice* AStream) override;

private:
    TOwnedList<TParameterObject> FParameters;
    QString FCatalogName;
    QString FMethodName;
    QString FSchemaName;
    TConnectionObject* FConnection;
};

class DBVIEWACCESSDRIVER_EXPORT TGeneratorObject : public TSimpleObject {
    Q_OBJECT
public:
    TGeneratorObject(TConnectionObject* AConnectionObject, const QString& AGeneratorName)
        : FGeneratorName(AGeneratorName), FConnection(AConnectionObject)
    {}
    QString GetName() override { return FGeneratorName; }
    TConnectionObject* Connection() const { return FConnection; }

private:
    QString FGeneratorName;
    TConnectionObject* FConnection;
};

// The object of the tree's "Objects" scope.
class DBVIEWACCESSDRIVER_EXPORT TDadoVADNodeFactory : public QObject {
    Q_OBJECT
public:
    TDadoVADNodeFactory();
    ~TDadoVADNodeFactory() override;
    Q_INVOKABLE QObject* GetDriverNodes();
    Q_INVOKABLE void DiscardDriverNodes() { FDriverNodes.reset(); }

private:
    TOwnedList<TDriverObject> FDriverNodes;
};

using DriverNodes::TOnConnectedChangedEvent;

class DBVIEWACCESSDRIVER_EXPORT TDadoVADConnectionManager : public DriverNodes::TConnectionManager<TDadoVADConnection> {
public:
    TDadoVADConnectionManager();
    ~TDadoVADConnectionManager();
};

// The process's manager (made by the unit's initialization).
DBVIEWACCESSDRIVER_EXPORT TDadoVADConnectionManager* ConnectionManager();

// The root component of the form open in the active form designer; null
// when there is none.  Unset it is the root component of the host's
// active design root (ActiveRoot of hostdesign/ComponentRoot.h).
using TDesignedFormRoot = std::function<TComponent*()>;
DBVIEWACCESSDRIVER_EXPORT void SetDesignedFormRoot(TDesignedFormRoot ARoot);
// The designed form's first TDVConnection whose ConnectionDefName equals
// the name (class and name ignoring case); null when none.
DBVIEWACCESSDRIVER_EXPORT TComponent* DesignedFormConnection(const QString& AConnectionDefName);

} // namespace DadoVADObjects
