// The table, method and column interfaces through which the table designer,
// the method frame and the node objects reach the data-definition code, and
// the record of one method parameter.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "rtl/Interfaces.h"
#include "rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace VeVizerivObjects {
// Declared here only, since the interfaces pass these nodes by pointer and need no full
// definition.
class TConnectionObject;
class TTableObject;
class TMethodObject;
} // namespace VeVizerivObjects

namespace TableIntf {

using VeVizerivObjects::TConnectionObject;
using VeVizerivObjects::TMethodObject;
using VeVizerivObjects::TTableObject;

// A plain value that IMethodAdmin returns in arrays and takes back in ExecuteMethod().
struct TParamInfo {
    QString MethodName;
    // May be empty; the explorer then shows a placeholder name.
    QString ParamName;
    qint32 ParamIndex = 0;
    QString TypeName;
    qint32 TypeIndex = 0;
    qint32 Precision = 0;
    qint32 Scale = 0;
    bool IsNullable = false;
    QString Direction;
    Variant Value;
};
using TParamInfoArray = QList<TParamInfo>;

// The admin interfaces and ITableInfo name these types before their definitions further down.
struct IColumnInfo;
struct ITableInfo;

// What table and method admins share: the type names, the mapping between a type's name and its
// index, and the connection node they work for.
struct IDataAdmin : IInterface {
    KX_INTERFACE(IDataAdmin, IInterface, "{7BB54110-F105-4679-9CA4-36313A55C9AB}");
    virtual QStringList GetTypes() = 0;
    virtual qint32 GetTypeIndex(const QString& ATypeName) = 0;
    virtual QString GetTypeName(qint32 ATypeIndex) = 0;
    virtual TConnectionObject* GetConnection() = 0;
};

// The base of the data-administration classes: keeps the connection node.
class DBVIEWQUILLDRIVER_EXPORT TDataAdmin : public TInterfacedObject, public IDataAdmin {
public:
    KX_INTERFACES(IDataAdmin)
    explicit TDataAdmin(TConnectionObject* AConnectionObject) : FConnectionObject(AConnectionObject) {}
    ~TDataAdmin() override;
    TConnectionObject* GetConnection() override { return FConnectionObject; }
    TConnectionObject* Connection() { return FConnectionObject; }

protected:
    // A bare pointer set in the constructor, so the node has to outlive the admin's use of it.
    TConnectionObject* FConnectionObject;
};
// A class reference: a new admin of the class for the connection node
// (with no reference taken yet).
using TDataAdminClass = std::function<IInterface*(TConnectionObject* AConnectionObject)>;

// The two DDL getters take the same table description as CreateTable() and AlterTable() but return
// text.
struct ITableAdmin : IDataAdmin {
    KX_INTERFACE(ITableAdmin, IDataAdmin, "{BBBDECFF-3C68-4420-930B-08779429C0BE}");
    virtual void CreateTable(const IPtr<ITableInfo>& Table) = 0;
    virtual QString GetCreateTableDDL(const IPtr<ITableInfo>& Table) = 0;
    virtual void AlterTable(const IPtr<ITableInfo>& Table) = 0;
    virtual QString GetAlterTableDDL(const IPtr<ITableInfo>& Table) = 0;
    virtual void RemoveTable(const QString& ASchemaName, const QString& ATableName) = 0;
    virtual QString GetDefaultTypeName() = 0;
    virtual IPtr<ITableInfo> GetTableInfo() = 0;
    // The index node reads its columns through this overload and uses the result unchecked, so an
    // implementation must not return null. A class that declares just one of the two overloads
    // hides the other and stays abstract.
    virtual IPtr<ITableInfo> GetTableInfo(TTableObject* ATableObject) = 0;
};

// Implemented separately for server methods and for other methods; TMethodObject::parameterNodes()
// chooses the admin and then treats both alike.
struct IMethodAdmin : IDataAdmin {
    KX_INTERFACE(IMethodAdmin, IDataAdmin, "{216DB3EC-02E5-4EFA-8D3D-DC2BDE5F23E9}");
    virtual void RemoveMethod(const QString& ASchemaName, const QString& AMethodName) = 0;
    // The array is passed by modifiable reference, so an implementation can write values back into
    // the caller's records.
    virtual void ExecuteMethod(const QString& ASchemaName, const QString& AMethodName, TParamInfoArray& Params) = 0;
    // Takes the node itself, unlike the neighbouring calls that take schema and name. The explorer
    // makes one parameter node per element, in the order returned.
    virtual TParamInfoArray GetParamInfoArray(TMethodObject* AMethodObject) = 0;
    virtual QStringList GetParamGetters(const QString& ASchemaName, const QString& AMethodName) = 0;
    virtual QStringList GetParamSetters(const QString& ASchemaName, const QString& AMethodName) = 0;
    virtual QObject* GetParamObj(const QString& ASchemaName, const QString& AMethodName,
                                 const TParamInfo& AParamInfo) = 0;
    virtual QString GetValueFrameClass() = 0;
};

// Describes one table as an indexed list of columns. Columns are handed out as interface pointers
// with setters, so a caller can change a column it was given.
struct ITableInfo : IInterface {
    KX_INTERFACE(ITableInfo, IInterface, "{AC67C838-5D31-440C-89DC-BEDACBE9AD1C}");
    virtual IPtr<IColumnInfo> GetColumn(int AIndex) = 0;
    virtual IPtr<IColumnInfo> FindColumn(const QString& AName) = 0;
    virtual IPtr<IColumnInfo> AddColumn() = 0;
    virtual IPtr<IColumnInfo> InsertColumn(int AIndex) = 0;
    virtual void RemoveColumn(const IPtr<IColumnInfo>& AColumn) = 0;
    virtual void DeleteColumn(int AIndex) = 0;
    // The list is returned by value, but its elements refer to the column objects. Its order
    // becomes the order of the fields under an index node.
    virtual QList<IPtr<IColumnInfo>> GetColumns() = 0;
    virtual void SetTableName(const QString& AName) = 0;
    virtual QString GetTableName() = 0;
};

// One column's description, with a setter for each getter so that an editor can fill it in. The
// type can be given by name or by index, as in IDataAdmin's mapping.
struct IColumnInfo : IInterface {
    KX_INTERFACE(IColumnInfo, IInterface, "{E6EBBBFD-8DC5-465B-B6D2-6067388F02CB}");
    virtual QString GetTableName() = 0;
    virtual void SetTableName(const QString& Value) = 0;
    virtual QString GetColumnName() = 0;
    virtual void SetColumnName(const QString& Value) = 0;
    virtual QString GetTypeName() = 0;
    virtual void SetTypeName(const QString& Value) = 0;
    virtual qint32 GetTypeIndex() = 0;
    virtual void SetTypeIndex(qint32 Value) = 0;
    virtual qint32 GetPrecision() = 0;
    virtual void SetPrecision(qint32 Value) = 0;
    virtual qint32 GetScale() = 0;
    virtual void SetScale(qint32 Value) = 0;
    virtual bool GetNullable() = 0;
    virtual void SetNullable(bool Value) = 0;
    virtual bool GetIsPrimaryKey() = 0;
    virtual void SetIsPrimaryKey(bool Value) = 0;
    // Separate from the index name; the explorer's index nodes look only at the name.
    virtual bool GetIsIndex() = 0;
    virtual void SetIsIndex(bool Value) = 0;
    // Holds a single name, so a column is listed under one index name at most. The index node
    // compares it exactly, so its case must agree with the names the connection reports.
    virtual QString GetIndexName() = 0;
    virtual void SetIndexName(const QString& Value) = 0;
};

} // namespace TableIntf
