// The objects behind the SQL-driver explorer's nodes: drivers, connections,
// tables, views, indexes, fields, procedures, server methods and
// parameters.  Each builds its child list on first request and keeps it
// until it is discarded.  The enumerations give a list object ("Count",
// "Item(i)") that the caller frees; the node objects stay with their owner.
// The connection manager keeps one plug-in connection per connection name
// and relays its connected-state changes.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/VEVizerivIntf.h"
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

namespace VeVizerivObjects {

using namespace VEVizerivIntf;

using DriverNodes::CleanComponentName;
using DriverNodes::TNodeList;
using DriverNodes::TOwnedList;
using DriverNodes::TSimpleObject;

class TConnectionObject;

class DBVIEWQUILLDRIVER_EXPORT TDriverObject : public DriverNodes::TDriverNode {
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
class TServerMethodObject;

// A connection's properties as expressions read them:
// "Connection.Properties.Values[name]" (empty when absent); the Object
// Inspector's value-list editor shows and edits them as rows.
class DBVIEWQUILLDRIVER_EXPORT TConnectionProperties : public QObject, public TPersistent {
    Q_OBJECT
public:
    explicit TConnectionProperties(TConnectionObject* AConnection) : FConnection(AConnection) {}
    Q_INVOKABLE QString Values(const QString& AName) const;
    TConnectionObject* Connection() const { return FConnection; }

private:
    TConnectionObject* FConnection;
};

class DBVIEWQUILLDRIVER_EXPORT TConnectionObject : public DriverNodes::TConnectionNode {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionName READ GetConnectionName WRITE SetConnectionName)
    Q_PROPERTY(QObject* Driver READ Driver)
    Q_PROPERTY(QObject* Properties READ PropertiesObject)
    Q_PROPERTY(bool Connected READ GetConnected)
public:
    TConnectionObject(TDriverObject* ADriver, const QString& AConnectionName);
    ~TConnectionObject() override;
    TDriverObject* Driver() const { return static_cast<TDriverObject*>(FDriverNode); }

    Q_INVOKABLE QObject* GetTableNodes();
    Q_INVOKABLE QObject* GetViewNodes();
    Q_INVOKABLE virtual QObject* GetProcedureNodes();
    Q_INVOKABLE virtual QObject* GetServerMethodNodes();
    Q_INVOKABLE void DiscardTableNodes() { FTableNodes.reset(); }
    Q_INVOKABLE void DiscardViewNodes() { FViewNodes.reset(); }
    Q_INVOKABLE void DiscardProcedureNodes() { FProcedureNodes.reset(); }
    Q_INVOKABLE void DiscardServerMethodNodes() { FServerMethodNodes.reset(); }

    Q_INVOKABLE void Open() override;
    Q_INVOKABLE void Close() override;
    QObject* GetObject();
    bool GetConnected() override;
    void SetConnectionName(const QString& ANewName);
    QStringList GetConnectionProperties();
    void SetConnectionProperties(const QStringList& AProperties);
    QObject* PropertiesObject() { return &FPropertiesObject; }
    std::unique_ptr<TAdvancedProperties> GetDriverProperties();
    TTableObject* GetTableObject(const QString& ATableName);
    TViewObject* GetViewObject(const QString& AViewName);

    // A TSQLConnection owned by AOwner for this connection: its connection
    // name, no login prompt, named by the cleaned connection name and
    // "Connection".  It loads its parameters from the registry file when
    // it opens.
    TComponent* CreateComponent(TComponent* AOwner);
    // Writes the component stream of a drop on a form (just the connection
    // component); true.
    bool GetComponentStream(QIODevice* AStream) override;

private:
    template <class T>
    QObject* entityNodes(TOwnedList<T>& list, int kind);

    QStringList FProperties;
    TConnectionProperties FPropertiesObject{this};
    TOwnedList<TTableObject> FTableNodes;
    TOwnedList<TViewObject> FViewNodes;
    TOwnedList<TProcedureObject> FProcedureNodes;
    TOwnedList<TServerMethodObject> FServerMethodNodes;
};

class TEntityObject;

class DBVIEWQUILLDRIVER_EXPORT TFieldObject : public TSimpleObject {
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

class DBVIEWQUILLDRIVER_EXPORT TEntityObject : public TSimpleObject {
    Q_OBJECT
    Q_PROPERTY(QString EntityName READ EntityName)
    Q_PROPERTY(QString SchemaName READ SchemaName)
public:
    TEntityObject(TConnectionObject* AConnection, const QString& AEntityName, const QString& ASchemaName);
    ~TEntityObject() override;
    QString GetName() override;
    QString EntityName() const { return FEntityName; }
    QString SchemaName() const { return FSchemaName; }
    TConnectionObject* Connection() const { return FConnection; }
    Q_INVOKABLE virtual QObject* GetFieldNodes();
    Q_INVOKABLE void DiscardFieldNodes() { FFields.reset(); }

protected:
    TOwnedList<TFieldObject> FFields;
    QString FEntityName;
    QString FSchemaName;
    TConnectionObject* FConnection;
};

class TIndexObject;

class DBVIEWQUILLDRIVER_EXPORT TTableObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName)
public:
    TTableObject(TConnectionObject* AConnection, const QString& ATableName, const QString& ASchemaName);
    ~TTableObject() override;
    QString TableName() const { return FTableName; }
    Q_INVOKABLE QObject* GetIndexNodes();
    // The stream of a drop on a form: the connection component (unless the
    // designed form holds it) and a TSQLDataSet of the whole table.
    bool GetComponentStream(QIODevice* AStream) override;
    Q_INVOKABLE void DiscardIndexNodes() { FIndices.reset(); }

private:
    TOwnedList<TIndexObject> FIndices;
    QString FTableName;
};

class DBVIEWQUILLDRIVER_EXPORT TIndexObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString IndexName READ IndexName)
public:
    TIndexObject(TTableObject* ATableObject, const QString& AIndexName);
    QString GetName() override { return FIndexName; }
    QString IndexName() const { return FIndexName; }
    // The fields of the index, from the table admin's model of the table.
    QObject* GetFieldNodes() override;

private:
    TTableObject* FTable;
    QString FIndexName;
};

class DBVIEWQUILLDRIVER_EXPORT TViewObject : public TEntityObject {
    Q_OBJECT
    Q_PROPERTY(QString ViewName READ ViewName)
public:
    TViewObject(TConnectionObject* AConnection, const QString& AViewName, const QString& ASchemaName)
        : TEntityObject(AConnection, AViewName, ASchemaName), FViewName(AViewName)
    {}
    QString ViewName() const { return FViewName; }
    // As a table's, with the suffix "View".
    bool GetComponentStream(QIODevice* AStream) override;

private:
    QString FViewName;
};

class TMethodObject;

class DBVIEWQUILLDRIVER_EXPORT TParameterObject : public TSimpleObject {
    Q_OBJECT
public:
    TParameterObject(TMethodObject* AMethodObject, const QString& AParameterName)
        : FParameterName(AParameterName), FMethod(AMethodObject)
    {}
    QString GetName() override { return FParameterName; }
    TMethodObject* MethodObject() const { return FMethod; }

private:
    QString FParameterName;
    TMethodObject* FMethod;
};

class DBVIEWQUILLDRIVER_EXPORT TMethodObject : public TSimpleObject {
    Q_OBJECT
    Q_PROPERTY(QString DbMethodName READ DbMethodName)
    Q_PROPERTY(QString SchemaName READ SchemaName)
public:
    TMethodObject(TConnectionObject* AConnection, const QString& AMethodName, const QString& ASchemaName);
    ~TMethodObject() override;
    QString GetName() override;
    QString DbMethodName() const { return FMethodName; }
    QString SchemaName() const { return FSchemaName; }
    TConnectionObject* Connection() const { return FConnection; }
    Q_INVOKABLE virtual QObject* GetParameterNodes() { return nullptr; }
    Q_INVOKABLE void DiscardParameterNodes() { FParameters.reset(); }
    // The stream of a drop on a form: the connection component (unless the
    // designed form holds it) and the method's data set.
    bool GetComponentStream(QIODevice* AStream) override = 0;

protected:
    // One child per record of the method admin, "(Unnamed Param)" for one
    // without a name.
    QObject* parameterNodes(bool serverMethod);

    TOwnedList<TParameterObject> FParameters;
    QString FMethodName;
    QString FSchemaName;
    TConnectionObject* FConnection;
};

class DBVIEWQUILLDRIVER_EXPORT TProcedureObject : public TMethodObject {
    Q_OBJECT
public:
    using TMethodObject::TMethodObject;
    QObject* GetParameterNodes() override { return parameterNodes(false); }
    // A TSQLStoredProc named by the cleaned name and "Proc".
    bool GetComponentStream(QIODevice* AStream) override;
};

class DBVIEWQUILLDRIVER_EXPORT TServerMethodObject : public TMethodObject {
    Q_OBJECT
public:
    using TMethodObject::TMethodObject;
    QObject* GetParameterNodes() override { return parameterNodes(true); }
    // A TSqlServerMethod named by the cleaned name.
    bool GetComponentStream(QIODevice* AStream) override;
};

// The object of the tree's "Objects" scope.
class DBVIEWQUILLDRIVER_EXPORT TVEVizerivNodeFactory : public QObject {
    Q_OBJECT
public:
    TVEVizerivNodeFactory();
    ~TVEVizerivNodeFactory() override;
    Q_INVOKABLE QObject* GetDriverNodes();
    Q_INVOKABLE void DiscardDriverNodes() { FDriverNodes.reset(); }

private:
    TOwnedList<TDriverObject> FDriverNodes;
};

using DriverNodes::TOnConnectedChangedEvent;

class DBVIEWQUILLDRIVER_EXPORT TVEVizerivConnectionManager
    : public DriverNodes::TConnectionManager<TVEVizerivConnection> {
public:
    TVEVizerivConnectionManager();
    ~TVEVizerivConnectionManager();
};

// The process's manager (made by the unit's initialization).
DBVIEWQUILLDRIVER_EXPORT TVEVizerivConnectionManager* ConnectionManager();

// The root component of the form open in the active form designer; null
// when there is none.  Unset (the default, and after an empty function) it
// is the root component of the host's active design root (ActiveRoot of
// hostdesign/ComponentRoot.h); a function set here answers instead.
using TDesignedFormRoot = std::function<TComponent*()>;
DBVIEWQUILLDRIVER_EXPORT void SetDesignedFormRoot(TDesignedFormRoot ARoot);
// Whether the designed form holds a TSQLConnection of that name (class and
// name compared ignoring case); false when no form is open.
DBVIEWQUILLDRIVER_EXPORT bool DesignedFormHasConnection(const QString& AComponentName);

} // namespace VeVizerivObjects
