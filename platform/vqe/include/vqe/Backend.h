// The engine's backends: what a driver does with an opened database.  One
// backend class per engine driver kind ("STANDARD", "SQLITE", the ODBC
// drivers of virtual aliases); drivers without an engine here fail to open
// naming the client they miss.  RegisterVQEBackend lets a driver name use
// another kind (tests back "MSACCESS" with SQLite).
#pragma once

#include "vqe/Export.h"

#include "data/Fields.h"
#include "rtl/Variant.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum class TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

// What one statement gave: columns and rows, or none (HasRows false).
struct VQE_EXPORT TVqeResult {
    bool HasRows = false;
    std::vector<TFieldDef> Fields;
    // The type each field has as the driver stores it (its declared type),
    // beside Fields; empty where the backend does not know it.
    std::vector<QString> NativeTypes;
    std::vector<std::vector<Variant>> Rows;
    qint64 RowsAffected = 0;
};

// A column as the engine's field list reports it.
struct VQE_EXPORT TVqeColumn {
    QString Name;
    QString TypeName; // the declared or native type name
    TFieldType Type = ftUnknown;
    int Size = 0;
    int Scale = 0;
    bool Required = false;
    QString Default;
    QString Check;
    // The bounds of a validity check, as written (empty: none).
    QString MinValue;
    QString MaxValue;
};

struct VQE_EXPORT TVqeIndex {
    QString Name;
    QStringList Columns;
    QList<bool> Descending;
    bool Primary = false;
    bool Unique = false;
};

struct VQE_EXPORT TVqeForeignKey {
    QString Name;
    QString OtherTable;
    QStringList Columns;
    QStringList OtherColumns;
};

// An index to add: its name, key columns (each ascending unless its
// Descending flag says otherwise) and uniqueness.  Primary marks a new
// table's primary index (its key; the name is not used).
struct VQE_EXPORT TVqeIndexDesc {
    QString Name;
    QStringList Columns;
    QList<bool> Descending;
    bool Unique = false;
    bool Primary = false;
};

// A table to create: its name (without extension), its table type
// ("PARADOX" or "DBASE"), its columns (Name, TypeName, Size and Scale as
// the units, Required, Default) and its indexes.  DbiCreateTable takes the
// physical field types of the table type in TypeName; the backend gets
// the declared types they map to.
// A validity check of a new table: the field it checks (numbered from 1)
// and which of its minimum, maximum and default are given.
struct VQE_EXPORT TVqeValCheckDesc {
    int FieldNum = 0;
    bool Required = false;
    bool HasMinValue = false;
    bool HasMaxValue = false;
    bool HasDefault = false;
    QString MinValue;
    QString MaxValue;
    QString Default;
};

// A reference of a new table to another table of its database: its
// fields (1-based numbers) hold the values of the other table's fields
// (by name, as many).
struct VQE_EXPORT TVqeRefDesc {
    QString Name;
    QString OtherTable;
    QList<int> Fields;
    QStringList OtherFields;
};

struct VQE_EXPORT TVqeTableDesc {
    QString Name;
    QString Type;
    QList<TVqeColumn> Columns;
    QList<TVqeIndexDesc> Indexes;
    QList<TVqeValCheckDesc> ValChecks;
    QList<TVqeRefDesc> References;
};

struct VQE_EXPORT TVqeTableInfo {
    QString Name;
    QString Extension; // "DB", "DBF" or empty
    QString Type;      // "PARADOX", "DBASE", "TABLE", "VIEW", "SYSTEM TABLE"
    bool View = false;
    bool System = false;
};

// A value bound to a statement's "?" mark: BLOB and graphic types go as
// bytes (one per character), the rest as the value is.
struct VQE_EXPORT TVqeParam {
    Variant Value;
    TFieldType Type = ftUnknown;
};

class VQE_EXPORT TVqeBackend {
public:
    virtual ~TVqeBackend();
    // The alias's parameters ("Name=Value" lines) with the password given.
    virtual void Open(const QMap<QString, QString>& params) = 0;
    // Runs one statement; rows are returned when it gives any.
    virtual TVqeResult Execute(const QString& sql) = 0;
    // Prepares without running: an error for a statement the engine refuses.
    virtual void Prepare(const QString& sql) = 0;
    virtual void StartTransaction(TTransIsolation isolation) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    virtual QList<TVqeTableInfo> Tables(bool systemTables) = 0;
    virtual QStringList Procedures(bool /*systemProcs*/) { return {}; }
    virtual QList<TVqeColumn> Columns(const QString& table) = 0;
    virtual QList<TVqeIndex> Indexes(const QString& table) = 0;
    virtual QList<TVqeForeignKey> ForeignKeys(const QString& /*table*/) { return {}; }
    // Opens a table's rows (TTable).
    virtual TVqeResult OpenTable(const QString& table) = 0;
    // Opens the rows of a table for which the condition (one SQL
    // expression, checked by TTable) holds.  The base: the driver cannot
    // ("not supported").
    virtual TVqeResult OpenTableWhere(const QString& table, const QString& condition);
    // Adds or drops an index of a table; names are quoted, never run as
    // SQL.  The base: the driver cannot ("not supported").
    virtual void AddIndex(const QString& table, const TVqeIndexDesc& index);
    virtual void DeleteIndex(const QString& table, const QString& name);
    // Creates a table (nothing of it stays when that fails), renames one
    // (the new name without extension) and deletes one.  The base: the
    // driver cannot ("not supported").
    virtual void CreateTable(const TVqeTableDesc& table);
    virtual void RenameTable(const QString& table, const QString& newName);
    virtual void DeleteTable(const QString& table);
    // Quotes one name as the backend's SQL takes it.
    virtual QString QuoteName(const QString& name) const;
    // A table as the backend's statements name it (quoted).
    virtual QString TableRef(const QString& table);
    // Runs one statement with values bound to its "?" marks (the values
    // never become SQL text); rows are returned when it gives any.  The
    // base: the driver cannot ("not supported").
    virtual TVqeResult ExecuteBound(const QString& sql, const QList<TVqeParam>& params);
};

using TVqeBackendFactory = std::function<std::unique_ptr<TVqeBackend>()>;
// Enters a backend kind for a driver name (replacing an earlier one).
VQE_EXPORT void RegisterVQEBackend(const QString& driverName, TVqeBackendFactory factory);
VQE_EXPORT void UnregisterVQEBackend(const QString& driverName);
// The SQLite backend, for RegisterVQEBackend.
VQE_EXPORT std::unique_ptr<TVqeBackend> CreateSqliteBackend();
