/*
 * Turns a data set's command into a backend call, either reading the rows at once or handing them
 * out through a cursor. A table command becomes a SELECT, sorted by the chosen index or fields,
 * while procedures and server methods go through the backend's call. The provider holds the cursor
 * between Open and Close. The transaction class ties a backend transaction to the lifetime of an
 * object.
 */
#include "Backend.h"

#include <algorithm>

#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

TSQLDataSet::~TSQLDataSet() = default;

TInternalSQLDataSet::~TInternalSQLDataSet() = default;

TSimpleDataSet::TSimpleDataSet(TComponent* owner) : TComponent(owner), dataSet_(std::make_unique<TInternalSQLDataSet>())
{
    dataSet_->SetName(QStringLiteral("InternalDataSet"));
    // The provider keeps a plain pointer to dataSet_, which this object owns, so the data set has
    // to exist before the provider and outlive it.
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
    if (!c) throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The data set has no connection"));
    return *c;
}

} // namespace

QString TSQLDataSet::statement() const
{
    // Text that is not a table name is passed on unchanged; only a table command is built here.
    if (CommandType != TSQLCommandType::ctTable) return CommandText;
    TSQLConnection& c = connectionOf(SQLConnection);
    const TDatabaseMetaData d = c.MetaData();
    // The name as typed (the node lists offer names quoted where the
    // database needs it): unquoted once, then quoted.
    QString table = QuoteTypedName(d, CommandText);
    // Each part is quoted by itself, so the dot stays outside the quotes. With MySQL quotes,
    // schema app and table my table give `app`.`my table`.
    if (!SchemaName.isEmpty()) table = QuoteTypedName(d, SchemaName) + u'.' + table;
    const QString order = orderBy();
    return QStringLiteral("SELECT * FROM ") + table
           + (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
}

void TSQLTable::SetIndexName(const QString& name)
{
    indexName_ = name;
    // An index name and index field names exclude each other: setting one clears the other.
    // Setting an empty value clears only its own side, so the other choice survives.
    if (!name.isEmpty()) indexFieldNames_.clear();
}

void TSQLTable::SetIndexFieldNames(const QString& names)
{
    indexFieldNames_ = names;
    if (!names.isEmpty()) indexName_.clear();
}

namespace {

// Field names separated by ";" as typed: a ";" inside a quoted name is
// part of the name; blanks around each name are not.
QStringList splitFieldNames(const QString& text, const TDatabaseMetaData& m)
{
    QStringList names;
    QString current;
    bool quoted = false;
    for (const QChar ch : text) {
        // With double quotes as the quote character, the text a; "b;c" ; gives two names, a and
        // "b;c". The quotes stay on the name so that QuoteTypedName can recognise them, and the
        // empty piece at the end is dropped.
        if (!quoted && ch == u';') {
            if (!current.trimmed().isEmpty()) names << current.trimmed();
            current.clear();
            continue;
        }
        // The else matters where the opening and closing quotes are the same character: without
        // it, a quote would open and close in one step.
        if (!quoted && ch == m.QuoteStart) quoted = true;
        else if (quoted && ch == m.QuoteEnd) quoted = false; // a doubled quote closes and opens again
        current += ch;
    }
    if (!current.trimmed().isEmpty()) names << current.trimmed();
    return names;
}

// The columns of the table's index (named in its quoted form), in key order,
// as the catalog names them.
QStringList indexColumns(TSQLConnection& c, const TSQLTable& t, const QString& quotedIndex)
{
    const TDatabaseMetaData d = c.MetaData();
    QString table = QuoteTypedName(d, t.TableName());
    if (!t.SchemaName.isEmpty()) table = QuoteTypedName(d, t.SchemaName) + u'.' + table;
    // ExecuteMetaData splits its command at blanks outside quotes, so both names must be quoted
    // here or a name with a blank would fall into two words.
    std::unique_ptr<TDataSet> rows = c.ExecuteMetaData(QStringLiteral("GetIndexColumns %1 %2").arg(table, quotedIndex));
    std::vector<std::pair<int, QString>> ordered;
    for (rows->First(); !rows->Eof(); rows->Next())
        ordered.emplace_back(rows->FieldByName(QStringLiteral("Ordinal"))->AsInteger(),
                             rows->FieldByName(QStringLiteral("ColumnName"))->AsString());
    // Pairs sort by their first member, the ordinal, which restores the key order whatever order
    // the rows arrived in.
    std::sort(ordered.begin(), ordered.end());
    QStringList fields;
    for (const auto& o : ordered) fields << o.second;
    return fields;
}

} // namespace

std::vector<std::pair<QString, QString>> TSQLTable::IndexDefs()
{
    TSQLConnection& c = connectionOf(SQLConnection);
    std::vector<std::pair<QString, QString>> defs;
    const TDatabaseMetaData d = c.MetaData();
    // The catalog lookup takes plain names, so the typed ones are unquoted first. The index names
    // that come back are plain too and get QuoteIdentifier: a quote character in them belongs to
    // the name and must not be stripped.
    for (const QString& index : c.GetIndexNames(UnquoteIdentifier(d, CommandText), UnquoteIdentifier(d, SchemaName)))
        defs.emplace_back(index, indexColumns(c, *this, QuoteIdentifier(d, index)).join(u';'));
    return defs;
}

QString TSQLTable::orderBy() const
{
    // Without an index or fields the result is empty, and statement() then leaves out the ORDER BY
    // clause without needing the connection here.
    if (indexName_.isEmpty() && indexFieldNames_.isEmpty()) return {};
    TSQLConnection& c = connectionOf(SQLConnection);
    const TDatabaseMetaData d = c.MetaData();
    QStringList quoted;
    if (!indexFieldNames_.isEmpty()) {
        // Names as typed.
        for (const QString& f : splitFieldNames(indexFieldNames_, c.MetaData())) quoted << QuoteTypedName(d, f);
    } else {
        // Names as the catalog gives them.
        const QStringList fields = indexColumns(c, *this, QuoteTypedName(d, indexName_));
        // An unknown index yields no columns. It is reported as an error, since otherwise the
        // table would open unsorted with no sign of it.
        if (fields.isEmpty())
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("The table %1 has no index %2").arg(CommandText, indexName_));
        for (const QString& f : fields) quoted << QuoteIdentifier(d, f);
    }
    return quoted.join(QStringLiteral(", "));
}

void TSQLDataSet::InternalOpen()
{
    vevizeriv::QueryRows rows;
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    // Procedures and server methods are called by name with their schema; the other command types
    // run as SQL text. Both ways fill the same rows structure, and the whole result is in memory
    // before the first row is appended.
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod)
        b.call(CommandText, SchemaName, &Params, &rows);
    else b.execute(statement(), &Params, &rows);
    // The fields are defined before the rows are appended, as the rows hold bare values in field
    // order.
    for (const TFieldDef& f : rows.fields) AddFieldDef(f);
    for (auto& r : rows.rows) AppendRow(std::move(r));
}

std::unique_ptr<vevizeriv::RowCursor> TSQLDataSet::OpenCursor()
{
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod) {
        vevizeriv::QueryRows rows;
        b.call(CommandText, SchemaName, &Params, &rows);
        // A call delivers its rows all at once, so they are wrapped in a cursor that holds them.
        // The provider can then fetch from it just as it does from a statement's cursor.
        return std::make_unique<vevizeriv::HeldRowCursor>(std::move(rows));
    }
    return b.openCursor(statement(), &Params);
}

TSQLDataSetProvider::TSQLDataSetProvider(TSQLDataSet* dataSet) : DataSet(dataSet) {}
TSQLDataSetProvider::~TSQLDataSetProvider() = default;

std::vector<TFieldDef> TSQLDataSetProvider::Open()
{
    if (!DataSet) throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("The provider has no data set"));
    // The new cursor is opened before it replaces an earlier one. If opening throws, the earlier
    // cursor is still in place.
    cursor_ = DataSet->OpenCursor();
    return cursor_->fields;
}

std::vector<std::vector<Variant>> TSQLDataSetProvider::Fetch(int count)
{
    // Fetching before Open or after Close gives no rows and is not an error.
    if (!cursor_) return {};
    try {
        return cursor_->fetch(count);
    } catch (...) {
        // A cursor that failed is dropped before the error goes on, so further fetches return
        // nothing until Open is called again.
        cursor_.reset();
        throw;
    }
}

void TSQLDataSetProvider::Close() { cursor_.reset(); }

int TSQLDataSet::ExecSQL()
{
    vevizeriv::Backend& b = connectionOf(SQLConnection).backend();
    // The null rows argument tells the backend that no result set is wanted; the integer returned
    // is the backend's own.
    if (CommandType == TSQLCommandType::ctStoredProc || CommandType == TSQLCommandType::ctServerMethod)
        return b.call(CommandText, SchemaName, &Params, nullptr);
    return b.execute(statement(), &Params, nullptr);
}

void TSQLDataSet::FetchParams()
{
    // Plain queries and tables keep the parameters they have; only procedures and server methods
    // are described by the backend.
    if (CommandType != TSQLCommandType::ctStoredProc && CommandType != TSQLCommandType::ctServerMethod) return;
    const std::vector<vevizeriv::ProcedureParam> described =
        connectionOf(SQLConnection).backend().procedureParams(CommandText, SchemaName);
    // The old parameters are cleared only after the description has arrived, so a failed lookup
    // leaves them as they were. Values set earlier are lost on success.
    Params.Clear();
    for (const vevizeriv::ProcedureParam& d : described) {
        TParam* p = Params.CreateParam(d.dataType, d.name, d.type);
        p->Precision = d.precision;
        p->NumericScale = d.scale;
    }
}

void TSqlServerMethod::InternalOpen() { TSQLDataSet::InternalOpen(); }

void TSqlServerMethod::ExecuteMethod() { ExecSQL(); }

TVEVizerivTransaction::TVEVizerivTransaction(TSQLConnection* connection) : connection_(connection)
{
    // If there is no connection or the begin fails, the constructor throws and the destructor
    // never runs, so there is nothing to undo. The connection is held by plain pointer and must
    // outlive this object.
    connectionOf(connection_).backend().beginTransaction();
    active_ = true;
}

TVEVizerivTransaction::~TVEVizerivTransaction()
{
    // A transaction that was neither committed nor rolled back is rolled back here, for instance
    // when an exception leaves the scope. Errors are swallowed because a destructor must not let
    // them escape.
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
    if (!active_) throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("No active transaction"));
    // The flag is cleared only after the backend returns. If the commit throws, the transaction
    // still counts as active and the destructor will try to roll it back.
    connection_->backend().commit();
    active_ = false;
}

void TVEVizerivTransaction::Rollback()
{
    if (!active_) throw TVEVizerivError(TVEVizerivErrorCodes::Failed, QStringLiteral("No active transaction"));
    connection_->backend().rollback();
    active_ = false;
}

QStringList TSQLDataSet::GetKeyFieldNames()
{
    TSQLConnection& c = connectionOf(SQLConnection);
    QString table;
    if (CommandType == TSQLCommandType::ctTable) table = CommandText;
    else if (CommandType == TSQLCommandType::ctQuery) table = GetTableNameFromQuery(CommandText);
    // A procedure or server method leaves the name empty, as does a query from which no table name
    // can be taken; the result is then an empty list.
    if (table.isEmpty()) return {};
    return c.GetKeyFieldNames(UnquoteIdentifier(c.MetaData(), table), UnquoteIdentifier(c.MetaData(), SchemaName));
}

QString TSQLDataSet::QuoteChar() const
{
    // The connection is not opened just to learn its quote character. Until it is connected, the
    // double quote stands in.
    if (SQLConnection && SQLConnection->Connected()) return QString(SQLConnection->MetaData().QuoteStart);
    return QStringLiteral("\"");
}
