// The table admin of the plug-in (unit TableCreator): the editable model
// of one table over the class library's metadata table, CREATE and ALTER
// previews, and creating, altering and dropping tables through the
// metadata provider.
//
// A column belongs to at most one index of the model (an index read later
// overwrites its name); a non-primary index is never unique; primary-key
// columns without an index name form one index with an empty name.  Table
// work on an admin without a metadata provider (a RezaVeza connection
// without "ServerConnection") raises ERudTableException.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "dbviewquilldriver/TableCreator.h"
#include "rtl/Exceptions.h"

#include <memory>
#include <vector>

class TVEVizerivMetaDataColumn;
class TVEVizerivMetaDataIndex;
class TVEVizerivMetaDataTable;

namespace TableCreator {

class DBVIEWQUILLDRIVER_EXPORT ERudTableException : public Exception {
public:
    using Exception::Exception;
};

class TRudTableInfo;

class DBVIEWQUILLDRIVER_EXPORT TRudColumnInfo : public TInterfacedObject, public IColumnInfo {
public:
    KX_INTERFACES(IColumnInfo)
    explicit TRudColumnInfo(TRudTableInfo* ATable);
    ~TRudColumnInfo() override;

    QString GetTableName() override;
    void SetTableName(const QString& Value) override;
    QString GetColumnName() override;
    void SetColumnName(const QString& Value) override;
    QString GetTypeName() override { return FTypeName; }
    // Types the metadata column from the provider's type of that name; an
    // unknown name is only kept.
    void SetTypeName(const QString& Value) override;
    qint32 GetTypeIndex() override { return FTypeIndex; }
    void SetTypeIndex(qint32 Value) override { FTypeIndex = Value; }
    qint32 GetPrecision() override;
    void SetPrecision(qint32 Value) override;
    qint32 GetScale() override;
    void SetScale(qint32 Value) override;
    bool GetNullable() override;
    void SetNullable(bool Value) override;
    bool GetIsPrimaryKey() override { return FIsPrimaryKey; }
    void SetIsPrimaryKey(bool Value) override
    {
        FIsPrimaryKey = Value;
        FIsIndex = Value;
    }
    bool GetIsIndex() override { return FIsIndex; }
    void SetIsIndex(bool Value) override { FIsIndex = Value; }
    QString GetIndexName() override { return FIndexName; }
    void SetIndexName(const QString& Value) override { FIndexName = Value; }

    TVEVizerivMetaDataColumn* Column() const { return FColumn; }
    // The table goes first: the column keeps its values on its own.
    void Detach();

private:
    TRudTableInfo* FTable;
    TVEVizerivMetaDataColumn* FColumn;
    std::unique_ptr<TVEVizerivMetaDataColumn> FOwnColumn;
    bool FIsPrimaryKey = false;
    bool FIsIndex = false;
    QString FIndexName;
    qint32 FTypeIndex = -1;
    QString FTypeName;
};

class DBVIEWQUILLDRIVER_EXPORT TRudTableInfo : public TInterfacedObject, public ITableInfo {
public:
    KX_INTERFACES(ITableInfo)
    explicit TRudTableInfo(TVEVizerivMetaDataProvider* AProvider);
    ~TRudTableInfo() override;

    IPtr<IColumnInfo> GetColumn(int AIndex) override;
    // The first column of that exact name; ERudTableException when none.
    IPtr<IColumnInfo> FindColumn(const QString& AName) override;
    IPtr<IColumnInfo> AddColumn() override;
    IPtr<IColumnInfo> InsertColumn(int AIndex) override;
    void RemoveColumn(const IPtr<IColumnInfo>& AColumn) override;
    void DeleteColumn(int AIndex) override;
    QList<IPtr<IColumnInfo>> GetColumns() override { return FList; }
    void SetTableName(const QString& AName) override;
    QString GetTableName() override;

    TVEVizerivMetaDataTable* MetaDataTable() const { return FTable.get(); }
    TVEVizerivMetaDataProvider* Provider() const { return FProvider; }

private:
    TVEVizerivMetaDataProvider* FProvider;
    QList<IPtr<IColumnInfo>> FList;
    std::unique_ptr<TVEVizerivMetaDataTable> FTable;
};

class DBVIEWQUILLDRIVER_EXPORT TRudTableAdmin : public TRudDataAdmin, public ITableAdmin {
public:
    KX_INTERFACES(ITableAdmin)
    explicit TRudTableAdmin(TConnectionObject* AConnectionObject);
    ~TRudTableAdmin() override;
    QStringList GetTypes() override { return TRudDataAdmin::GetTypes(); }
    qint32 GetTypeIndex(const QString& ATypeName) override { return TRudDataAdmin::GetTypeIndex(ATypeName); }
    QString GetTypeName(qint32 ATypeIndex) override { return TRudDataAdmin::GetTypeName(ATypeIndex); }
    TConnectionObject* GetConnection() override { return TDataAdmin::GetConnection(); }

    // The indexes of the model's index columns, grouped by index name: the
    // primary ones or the others.
    virtual std::vector<std::unique_ptr<TVEVizerivMetaDataIndex>> GetIndices(const IPtr<ITableInfo>& ATableInfo,
                                                                             bool primary);
    void CreateTable(const IPtr<ITableInfo>& Table) override;
    QString GetCreateTableDDL(const IPtr<ITableInfo>& Table) override;
    void AlterTable(const IPtr<ITableInfo>& Table) override;
    QString GetAlterTableDDL(const IPtr<ITableInfo>& Table) override;
    void RemoveTable(const QString& ASchemaName, const QString& ATableName) override;
    // An ANSI string type at once, else the first wide string, else the
    // first 32- or 64-bit integer, else empty.
    QString GetDefaultTypeName() override;
    IPtr<ITableInfo> GetTableInfo() override;
    IPtr<ITableInfo> GetTableInfo(TTableObject* ATableObject) override;

private:
    TVEVizerivMetaDataProvider& provider();
    static TRudTableInfo& info(const IPtr<ITableInfo>& Table);
};

} // namespace TableCreator
