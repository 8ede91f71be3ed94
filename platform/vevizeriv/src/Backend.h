// One backend per engine: what a TSQLConnection asks of its database.
#pragma once

#include "data/DataSet.h"
#include "data/Params.h"
#include "rtl/StringList.h"
#include "vevizeriv/Export.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/SqlExpr.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vevizeriv {

// Rows a statement gave.
struct QueryRows {
    std::vector<TFieldDef> fields;
    std::vector<std::vector<Variant>> rows;
    // The most rows to read, -1 for all.
    qsizetype limit = -1;
};

// One parameter of a stored procedure or server method, as its catalog
// describes it.
struct ProcedureParam {
    QString name;
    TParamType type = ptInput;
    TFieldType dataType = ftUnknown;
    int precision = 0;
    int scale = 0;
};

// The rows of a statement read on demand: its fields at once, the rows a
// packet at a time.
class VEVIZERIV_EXPORT RowCursor {
public:
    virtual ~RowCursor();
    std::vector<TFieldDef> fields;
    // Up to `count` further rows (-1: all); fewer only at the end.
    virtual std::vector<std::vector<Variant>> fetch(int count) = 0;
};

// A data set of rows already read.
class VEVIZERIV_EXPORT RowsDataSet : public TDataSet {
public:
    explicit RowsDataSet(QueryRows rows) : rows_(std::move(rows)) {}

protected:
    void InternalOpen() override
    {
        for (const TFieldDef& f : rows_.fields) AddFieldDef(f);
        for (const auto& r : rows_.rows) AppendRow(r);
    }

private:
    QueryRows rows_;
};

// A cursor over rows already read.
class VEVIZERIV_EXPORT HeldRowCursor : public RowCursor {
public:
    explicit HeldRowCursor(QueryRows rows);
    std::vector<std::vector<Variant>> fetch(int count) override;

private:
    std::vector<std::vector<Variant>> rows_;
    std::size_t next_ = 0;
};

class VEVIZERIV_EXPORT Backend {
public:
    virtual ~Backend();
    // Raises TVEVizerivError(21) when the database cannot be opened.
    virtual void open(const TStringList& params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual TVEVizerivDialect dialect() const = 0;
    // The dialect and the quotes around names on this connection (by
    // default the dialect's own).
    virtual TDatabaseMetaData metaData() const { return DialectMetaData(dialect()); }

    virtual QStringList schemaNames() { return {}; }
    virtual QStringList tableNames(const QString& schema, TTableScopes scope, bool systemTables) = 0;
    virtual QStringList fieldNames(const QString& table, const QString& schema) = 0;
    virtual QStringList indexNames(const QString& table, const QString& schema) = 0;
    virtual QStringList procedureNames(const QString& schema) = 0;
    virtual QStringList serverMethodNames() { return {}; }
    virtual QStringList packageNames(const QString& schema)
    {
        Q_UNUSED(schema);
        return {};
    }
    // The procedures of a package; none where the engine has no packages.
    virtual QStringList packageProcedureNames(const QString& package, const QString& schema)
    {
        Q_UNUSED(package);
        Q_UNUSED(schema);
        return {};
    }

    // Runs a statement; `rows` (when given) receives its rows.  The rows
    // touched, -1 when unknown.
    virtual int execute(const QString& sql, TParams* params, QueryRows* rows) = 0;
    // Runs a statement and reads its rows on demand; the cursor must go
    // before the backend closes.  By default all rows are read at once.
    virtual std::unique_ptr<RowCursor> openCursor(const QString& sql, TParams* params);
    // The fields of the table's primary key, in key order; none when the
    // engine does not tell.
    virtual QStringList primaryKeyFields(const QString& table, const QString& schema);
    // Calls a stored procedure or server method by name; output and result
    // parameters of `params` receive their values.
    virtual int call(const QString& name, const QString& schema, TParams* params, QueryRows* rows);
    // The parameters of a stored procedure or server method, in order;
    // none where the engine has no procedures.
    virtual std::vector<ProcedureParam> procedureParams(const QString& name, const QString& schema);

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Told each statement text just before it goes to the engine (the
    // connection's monitors listen here); bound values are not part of it.
    std::function<void(const QString& sql)> Trace;

protected:
    void traced(const QString& sql) const
    {
        if (Trace) Trace(sql);
    }
};

// The backend of a driver name (exact spelling); raises TVEVizerivError(21)
// for a known name without a backend here and for an unknown one.
std::unique_ptr<Backend> createBackend(const QString& driverName);
std::unique_ptr<Backend> createQtSqlBackend(const QString& driverName);
std::unique_ptr<Backend> createRezaVezaBackend();
const QStringList& unavailableDrivers();

// Splits "Name=Value" lines: value of a name (case-insensitive).
QString paramValue(const TStringList& params, const QString& name);

} // namespace vevizeriv
