// The data admins of the plug-in: the base over the class library's
// metadata provider, and the method admins of stored procedures
// (TRudMethodAdmin) and RezaVeza server methods (TDSMethodAdmin), which
// describe a method's parameters, hand them out and run the method.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableIntf.h"

#include <QObject>

#include <map>
#include <memory>

class TParams;
class TSQLConnection;
class TSQLDataSet;
class TSQLStoredProc;
class TSqlServerMethod;
class TVEVizerivMetaDataProvider;

namespace TableCreator {

using namespace TableIntf;

// A method's whole parameter collection as an object (GetParamObj with no
// name and index -1): "Count" and "Items(i)".
class DBVIEWQUILLDRIVER_EXPORT TParamsObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    explicit TParamsObject(TParams* AParams) : FParams(AParams) {}
    int Count() const;
    Q_INVOKABLE QObject* Items(int AIndex) const;
    TParams* Params() const { return FParams; }

private:
    TParams* FParams;
};

class DBVIEWQUILLDRIVER_EXPORT TRudDataAdmin : public TDataAdmin {
public:
    // Opens the node's connection and a metadata provider on it; none for
    // a RezaVeza connection without "ServerConnection" (and none for no
    // node).
    explicit TRudDataAdmin(TConnectionObject* AConnectionObject);
    ~TRudDataAdmin() override;
    // The provider's type names, sorted ignoring case.
    QStringList GetTypes() override;
    // The code of a type name from the last GetTypes; -1 when unknown.
    qint32 GetTypeIndex(const QString& ATypeName) override;
    // The last name with that code; empty when none has it.
    QString GetTypeName(qint32 ATypeIndex) override;
    TVEVizerivMetaDataProvider* MetaDataProvider() const { return FMetaDataProvider.get(); }

protected:
    // The node's connection component; null when there is none.
    TSQLConnection* SQLConnection() const;

    std::unique_ptr<TVEVizerivMetaDataProvider> FMetaDataProvider;
    std::map<QString, qint32> FTypesDict;
};

// What both method admins share: the data set that holds the parameters.
class DBVIEWQUILLDRIVER_EXPORT TMethodDataAdmin : public TRudDataAdmin, public IMethodAdmin {
public:
    // IDataAdmin is answered through IMethodAdmin.
    KX_INTERFACES(IMethodAdmin)
    TMethodDataAdmin(TConnectionObject* AConnectionObject, TSQLDataSet* ADataSet);
    ~TMethodDataAdmin() override;
    QStringList GetTypes() override { return TRudDataAdmin::GetTypes(); }
    qint32 GetTypeIndex(const QString& ATypeName) override { return TRudDataAdmin::GetTypeIndex(ATypeName); }
    QString GetTypeName(qint32 ATypeIndex) override { return TRudDataAdmin::GetTypeName(ATypeIndex); }
    TConnectionObject* GetConnection() override { return TDataAdmin::GetConnection(); }

    // One record per parameter of the method, in order.
    TParamInfoArray GetParamInfoArray(TMethodObject* AMethodObject) override;
    // No name and index -1: the whole collection; a name: that parameter
    // (EDatabaseError when there is none); else the parameter at the index,
    // null outside the list.
    QObject* GetParamObj(const QString& ASchemaName, const QString& AMethodName, const TParamInfo& AParamInfo) override;
    QString GetValueFrameClass() override { return {}; }

    TSQLDataSet* DataSet() const { return FDataSet.get(); }

protected:
    // Points the data set at the method and fetches its parameters.
    virtual void describe(TMethodObject* AMethodObject) = 0;
    // The "As..." properties of the parameter class that are writable
    // (getters) or readable (setters).
    static QStringList accessors(bool writable, bool scalarOnly);

    TConnectionObject* FConnection;
    std::unique_ptr<TSQLDataSet> FDataSet;
    std::unique_ptr<TParamsObject> FParamsObject;
};

class DBVIEWQUILLDRIVER_EXPORT TRudMethodAdmin : public TMethodDataAdmin {
public:
    explicit TRudMethodAdmin(TConnectionObject* AConnectionObject);
    // "drop procedure " and the schema-qualified name (each part quoted where
    // the dialect needs it, a quoted one left as it is) on the node's
    // connection component (nothing without a node).
    void RemoveMethod(const QString& ASchemaName, const QString& AMethodName) override;
    // Runs the procedure with the values already in its parameters.
    void ExecuteMethod(const QString& ASchemaName, const QString& AMethodName, TParamInfoArray& Params) override;
    QStringList GetParamGetters(const QString&, const QString&) override { return accessors(true, true); }
    QStringList GetParamSetters(const QString&, const QString&) override { return accessors(false, false); }

protected:
    void describe(TMethodObject* AMethodObject) override;
};

class DBVIEWQUILLDRIVER_EXPORT TDSMethodAdmin : public TMethodDataAdmin {
public:
    explicit TDSMethodAdmin(TConnectionObject* AConnectionObject);
    void RemoveMethod(const QString&, const QString&) override {}
    // Types each listed parameter (by name, else by index) from its record,
    // then calls the server method.
    void ExecuteMethod(const QString& ASchemaName, const QString& AMethodName, TParamInfoArray& Params) override;
    QStringList GetParamGetters(const QString&, const QString&) override { return accessors(true, false); }
    QStringList GetParamSetters(const QString&, const QString&) override { return accessors(false, false); }

protected:
    void describe(TMethodObject* AMethodObject) override;
};

} // namespace TableCreator
