// The metadata table, column and index of table administration: an
// editable description of one table that the metadata provider writes as
// DDL (vevizeriv/MetaData.h).
//
//     TVEVizerivMetaDataTable t;
//     t.TableName = "Orders";
//     TVEVizerivMetaDataColumn* id = t.AddColumn();
//     id->ColumnName = "Id"; id->TypeName = "INTEGER"; id->Nullable = false;
//     provider.CreateTable(t);
//     t.AcceptChanges();          // later edits are diffed against this
//     id->ColumnName = "OrderId";
//     provider.GetAlterTableSQL(t);   // the rename
//
// The table owns its columns, in the order they were added; a column's
// identity survives renames, so the difference between the accepted and
// the present columns tells added, dropped and changed ones apart.
#pragma once

#include "vevizeriv/Export.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class VEVIZERIV_EXPORT TVEVizerivMetaDataColumn {
public:
    TVEVizerivMetaDataColumn();
    QString ColumnName;
    QString TypeName;
    // The veVizeriv data-type code (TVEVizerivDataTypeCode).
    qint32 DataType = 0;
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    bool FixedLength = false;
    bool Long = false;
    bool Unicode = false;
    bool Unsigned = false;
    // Unique within the process: the same column before and after edits.
    quint64 Id() const { return id_; }
    // Name, type, size and nullability equal (the identity aside).
    bool SameDefinition(const TVEVizerivMetaDataColumn& other) const;

private:
    quint64 id_;
};

class VEVIZERIV_EXPORT TVEVizerivMetaDataTable {
public:
    TVEVizerivMetaDataTable();
    ~TVEVizerivMetaDataTable();
    TVEVizerivMetaDataTable(const TVEVizerivMetaDataTable&) = delete;
    TVEVizerivMetaDataTable& operator=(const TVEVizerivMetaDataTable&) = delete;

    QString TableName;

    // A new column at the end.
    TVEVizerivMetaDataColumn* AddColumn();
    // Removes and frees the column; false when it is not this table's.
    bool RemoveColumn(TVEVizerivMetaDataColumn* column);
    int ColumnCount() const { return int(columns_.size()); }
    TVEVizerivMetaDataColumn* Column(int index) const { return columns_.at(std::size_t(index)).get(); }
    TVEVizerivMetaDataColumn* FindColumn(const QString& name) const;

    // The present columns become the accepted ones.
    void AcceptChanges();
    // The accepted columns, as they were when accepted.
    const std::vector<TVEVizerivMetaDataColumn>& AcceptedColumns() const { return accepted_; }
    bool Modified() const;

private:
    std::vector<std::unique_ptr<TVEVizerivMetaDataColumn>> columns_;
    std::vector<TVEVizerivMetaDataColumn> accepted_;
};

class VEVIZERIV_EXPORT TVEVizerivMetaDataIndex {
public:
    QString IndexName;
    QString TableName;
    bool Primary = false;
    bool Unique = false;
    bool Ascending = true;
    QStringList Columns;
    void AddColumn(const QString& name) { Columns << name; }
};
