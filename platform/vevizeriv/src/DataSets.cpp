#include "Backend.h"

#include <algorithm>

#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

TSQLDataSet::~TSQLDataSet() = default;

TInternalSQLDataSet::~TInternalSQLDataSet() = default;

TSimpleDataSet::TSimpleDataSet(TComponent* owner) : TComponent(owner), dataSet_(std::make_unique<TInternalSQLDataSet>())
{
    dataSet_->SetName(QStringLiteral("InternalDataSet"));
    SetProvider(std::make_unique<TSQLDataSetProvider>(dataSet_.get()));
}

TSimpleDataSet::~TSimpleDataSet()
{
    // The provider's cursor goes before the data set it reads.
    Close();
    SetProvider(nullptr);
}

namespace {

TSQLConnection& connectionOf(TSQLConnection* c)
{
    if (!c)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The data set has no connection"));
    return *c;
}

} // namespace

QString TSQLDataSet::statement() const
{
    if (CommandType != TSQLCommandType::ctTable)
        return CommandText;
    TSQLConnection& c = connectionOf(SQLConnection);
    const TVEVizerivDialect d = c.MetaData().Dialect;
    // The node lists give names already quoted where the database needs it.
    QString table = QuoteNameIfNeeded(d, CommandText);
    if (!SchemaName.isEmpty())
        table = QuoteNameIfNeeded(d, SchemaName) + u'.' + table;
    const QString order = orderBy();
    return QStringLiteral("SELECT * FROM ") + table + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

void TSQLTable::SetIndexName(const QString& name)
{
    indexName_ = name;
    if (!name.isEmpty()) indexFieldNames_.clear();
}

void TSQLTable::SetIndexFieldNames(const QString& names)
{
    indexFieldNames_ = names;
    if (!names.isEmpty()) indexName_.clear();
}

namespace {

// The columns of the table's index, in key order.
QStringList indexColumns(TSQLConnection& c, const TSQLTable& t, const QString& index)
{
    const TVEVizerivDialect d = c.MetaData().Dialect;
    QString table = QuoteNameIfNeeded(d, t.TableName());
    if (!t.SchemaName.isEmpty())
        table = QuoteNameIfNeeded(d, t.SchemaName) + u'.' + table;
    std::unique_ptr<TDataSet> rows =
        c.ExecuteMetaData(QStringLiteral("GetIndexColumns %1 %2").arg(table, QuoteNameIfNeeded(d, index)));
    std::vector<std::pair<int, QString>> ordered;
    for (rows->First(); !rows->Eof(); rows->Next())
        ordered.emplace_back(rows->FieldByName(QStringLiteral("Ordinal"))->AsInteger(),
                             rows->FieldByName(QStringLiteral("ColumnName"))->AsString());
    std::sort(ordered.begin(), ordered.end());
    QStringList fields;
    for (const auto& o : ordered)
        fields << o.second;
    return fields;
}

} // namespace

std::vector<std::pair<QString, QString>> TSQLTable::IndexDefs()
{
    TSQLConnection& c = connectionOf(SQLConnection);
    std::vector<std::pair<QString, QString>> defs;
    for (const QString& index : c.GetIndexNames(CommandText, SchemaName))
        defs.emplace_back(index, indexColumns(c, *this, index).join(u';'));
    return defs;
}

QString TSQLTable::orderBy() const
{
    if (indexName_.isEmpty() && indexFieldNames_.isEmpty())
        return {};
    TSQLConnection& c = connectionOf(SQLConnection);
    const TVEVizerivDialect d = c.MetaData().Dialect;
    QStringList fields;
    if (!indexFieldNames_.isEmpty()) {
        for (const QString& f : indexFieldNames_.split(u';', Qt::SkipEmptyParts))
            fields << f.trimmed();
    } else {
        fields = indexColumns(c, *this, indexName_);
        if (fields.isEmpty())
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("The table %1 has no index %2").arg(CommandText, indexName_));
    }
    QStringList quoted;
    for (const QString& f : std::as_const(fields))
        quoted << QuoteNameIfNeeded(d, f);
    return quoted.join(QStringLiteral(", "));
}

void TSQLDataSet::InternalOpen()
{
    vevizeriv::QueryRows rows;
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod)
        b.call(CommandText, SchemaName, &Params, &rows);
    else
        b.execute(statement(), &Params, &rows);
    for (const TFieldDef& f : rows.fields)
        AddFieldDef(f);
    for (auto& r : rows.rows)
        AppendRow(std::move(r));
}

std::unique_ptr<vevizeriv::RowCursor> TSQLDataSet::OpenCursor()
{
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod) {
        vevizeriv::QueryRows rows;
        b.call(CommandText, SchemaName, &Params, &rows);
        return std::make_unique<vevizeriv::HeldRowCursor>(std::move(rows));
    }
    return b.openCursor(statement(), &Params);
}

TSQLDataSetProvider::TSQLDataSetProvider(TSQLDataSet* dataSet) : DataSet(dataSet) {}
TSQLDataSetProvider::~TSQLDataSetProvider() = default;

std::vector<TFieldDef> TSQLDataSetProvider::Open()
{
    if (!DataSet)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The provider has no data set"));
    cursor_ = DataSet->OpenCursor();
    return cursor_->fields;
}

std::vector<std::vector<Variant>> TSQLDataSetProvider::Fetch(int count)
{
    if (!cursor_)
        return {};
    try {
        return cursor_->fetch(count);
    } catch (...) {
        cursor_.reset();
        throw;
    }
}

void TSQLDataSetProvider::Close()
{
    cursor_.reset();
}

int TSQLDataSet::ExecSQL()
{
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod)
        return b.call(CommandText, SchemaName, &Params, nullptr);
    return b.execute(statement(), &Params, nullptr);
}

void TSQLDataSet::FetchParams()
{
    if (CommandType != TSQLCommandType::ctStoredProc && CommandType != TSQLCommandType::ctServerMethod)
        return;
    const std::vector<vevizeriv::ProcedureParam> described =
        connectionOf(SQLConnection).backend().procedureParams(CommandText, SchemaName);
    Params.Clear();
    for (const vevizeriv::ProcedureParam& d : described) {
        TParam* p = Params.CreateParam(d.dataType, d.name, d.type);
        p->Precision = d.precision;
        p->NumericScale = d.scale;
    }
}

void TSqlServerMethod::InternalOpen()
{
    TSQLDataSet::InternalOpen();
}

void TSqlServerMethod::ExecuteMethod()
{
    ExecSQL();
}

TVEVizerivTransaction::TVEVizerivTransaction(TSQLConnection* connection) : connection_(connection)
{
    connectionOf(connection_).backend().beginTransaction();
    active_ = true;
}

TVEVizerivTransaction::~TVEVizerivTransaction()
{
    if (active_ && connection_->Connected()) {
        try {
            connection_->backend().rollback();
        } catch (const Exception&) {
            // The connection went; nothing is left to roll back.
        }
    }
}

void TVEVizerivTransaction::Commit()
{
    if (!active_)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("No active transaction"));
    connection_->backend().commit();
    active_ = false;
}

void TVEVizerivTransaction::Rollback()
{
    if (!active_)
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("No active transaction"));
    connection_->backend().rollback();
    active_ = false;
}

QStringList TSQLDataSet::GetKeyFieldNames()
{
    TSQLConnection& c = connectionOf(SQLConnection);
    QString table;
    if (CommandType == TSQLCommandType::ctTable)
        table = CommandText;
    else if (CommandType == TSQLCommandType::ctQuery)
        table = GetTableNameFromQuery(CommandText);
    if (table.isEmpty())
        return {};
    return c.GetKeyFieldNames(UnquoteIdentifier(c.MetaData().Dialect, table), SchemaName);
}

QString TSQLDataSet::QuoteChar() const
{
    if (SQLConnection && SQLConnection->Connected())
        return QString(SQLConnection->MetaData().QuoteStart);
    return QStringLiteral("\"");
}
