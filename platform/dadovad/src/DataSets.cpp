// The DadoVAD data sets: queries, stored procedures and metadata queries.
#include "Catalog.h"
#include "dadovad/Connection.h"
#include "data/QtValues.h"
#include "data/SqlNames.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

TDVDataSet::~TDVDataSet() = default;
TDVQuery::TDVQuery(TComponent* owner) : TDVDataSet(owner) {}
TDVQuery::~TDVQuery() = default;
TDVStoredProc::~TDVStoredProc() = default;
TDVMetaInfoQuery::~TDVMetaInfoQuery() = default;

// Every open and execute path of the data sets below gets its connection here, so a data set
// without one fails with its own name in the message before any SQL is sent.
TDVConnection& TDVDataSet::connection() const
{
    if (!Connection) throw EDVException(QStringLiteral("%1: the data set has no connection").arg(Name()));
    return *Connection;
}

namespace {

// ptResult counts as output too, so a function's result gets neither a ? mark nor a bound value.
// The binding in run() and the marks built for procedures both rest on this test and must keep
// agreeing on it.
bool isOutput(const TParam& p)
{
    return p.ParamType == ptOutput || p.ParamType == ptInputOutput || p.ParamType == ptResult;
}

// Runs the statement with the input parameters bound in order; the query
// stands on its first row when it gives rows.
void run(QSqlQuery& q, const QString& sql, TParams* params)
{
    // Qt honours forward-only mode only when it is set before the statement is prepared or
    // executed. Rows can then be read just once, front to back, which is all that the readers in
    // this code do.
    q.setForwardOnly(true);
    bool bound = false;
    // Looks for at least one parameter to bind. A null params pointer, an empty list or a list of
    // outputs alone leaves bound false, and the text then goes straight to exec() without being
    // prepared.
    for (int i = 0; params && i < params->Count(); ++i) bound = bound || !isOutput(*params->Items(i));
    if (!bound) {
        if (!q.exec(sql)) throw EDVException(q.lastError().text().trimmed());
        return;
    }
    if (!q.prepare(sql)) throw EDVException(q.lastError().text().trimmed());
    for (int i = 0; i < params->Count(); ++i) {
        // Values are bound by position, so the n-th input parameter fills the n-th ? in the text.
        // Outputs are skipped without using up a position.
        if (!isOutput(*params->Items(i))) q.addBindValue(QVariantOfParam(*params->Items(i)));
    }
    if (!q.exec()) throw EDVException(q.lastError().text().trimmed());
}

} // namespace

// Reads the whole result into the data set at once, with no cursor left open afterwards. Field
// definitions come first, because each row's values follow the same column order.
void TDVDataSet::openStatement(const QString& sql, TParams* params)
{
    QSqlQuery q(connection().Database());
    run(q, sql, params);
    const QSqlRecord rec = q.record();
    // The names must cover every column of the record, since names.at(i) below is indexed by the
    // record's column number.
    const QStringList names = SqlResultColumnNames(q);
    for (int i = 0; i < rec.count(); ++i)
        AddFieldDef(TFieldDef{names.at(i), FieldTypeOfMetaType(rec.field(i).metaType()), 0});
    // After execution Qt places the query before the first row, so calling next() ahead of each
    // read skips nothing.
    while (q.next()) {
        std::vector<Variant> row;
        row.reserve(size_t(rec.count()));
        for (int i = 0; i < rec.count(); ++i) row.push_back(VariantOfQVariant(q.value(i)));
        AppendRow(std::move(row));
    }
    // next() returns false both at the end of the rows and when a fetch fails. Only lastError()
    // tells them apart, so without this check a broken read would pass for a short result.
    if (q.lastError().isValid()) throw EDVException(q.lastError().text().trimmed());
}

// Keeps its own copy of the SQL text but only a pointer to the parameters, which must therefore
// live until Open() has run. Their values are read at that time, not here.
TDVQueryProvider::TDVQueryProvider(TDVConnection* connection, QString sql, TParams* params)
    : connection_(connection), sql_(std::move(sql)), params_(params)
{}

TDVQueryProvider::~TDVQueryProvider() = default;

// Executes the statement and describes its columns without reading a row. The query stays in
// query_ for Fetch(), and calling Open() again replaces it with a fresh execution.
std::vector<TFieldDef> TDVQueryProvider::Open()
{
    if (!connection_) throw EDVException(QStringLiteral("The provider has no connection"));
    query_ = std::make_unique<QSqlQuery>(connection_->Database());
    run(*query_, sql_, params_);
    std::vector<TFieldDef> fields;
    const QSqlRecord rec = query_->record();
    const QStringList names = SqlResultColumnNames(*query_);
    for (int i = 0; i < rec.count(); ++i)
        fields.emplace_back(names.at(i), FieldTypeOfMetaType(rec.field(i).metaType()), 0);
    return fields;
}

// Reads up to count further rows, carrying on where the last call stopped; a negative count reads
// to the end. Before Open() or after Close() the result is empty. When a read fails, the rows
// gathered in this call are dropped with the exception.
std::vector<std::vector<Variant>> TDVQueryProvider::Fetch(int count)
{
    std::vector<std::vector<Variant>> rows;
    if (!query_) return rows;
    const int columns = query_->record().count();
    while ((count < 0 || int(rows.size()) < count) && query_->next()) {
        std::vector<Variant> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) row.push_back(VariantOfQVariant(query_->value(i)));
        rows.push_back(std::move(row));
    }
    if (query_->lastError().isValid()) throw EDVException(query_->lastError().text().trimmed());
    return rows;
}

void TDVQueryProvider::Close() { query_.reset(); }

// The fields must be defined before FetchRows() appends rows to them. The first batch is read
// straight away, and its result tells the data set whether more may follow.
void TDVQuery::InternalOpen()
{
    cursor_ = std::make_unique<TDVQueryProvider>(&connection(), SQL, &Params);
    for (const TFieldDef& f : cursor_->Open()) AddFieldDef(f);
    SetMoreRows(FetchRows());
}

void TDVQuery::InternalClose() { cursor_.reset(); }

// Appends the next batch and returns true when another may follow. With RowsetSize 50 and 120 rows
// the batches are 50, 50 and 20, returning true, true and false. With exactly 100 rows the second
// batch is still full, so a third call finds nothing and returns false.
bool TDVQuery::FetchRows()
{
    if (!cursor_) return false;
    std::vector<std::vector<Variant>> rows;
    try {
        rows = cursor_->Fetch(RowsetSize <= 0 ? -1 : RowsetSize);
    } catch (...) {
        // A cursor that failed is dropped, so a later call returns false instead of reading on
        // from a broken query.
        cursor_.reset();
        throw;
    }
    const bool full = RowsetSize > 0 && int(rows.size()) == RowsetSize;
    for (auto& r : rows) AppendRow(std::move(r));
    // A short batch means that the result is used up, so the query is released now and not only
    // when the data set closes.
    if (!full) cursor_.reset();
    return full;
}

int TDVQuery::ExecSQL()
{
    QSqlQuery q(connection().Database());
    run(q, SQL, &Params);
    return q.numRowsAffected();
}

// Builds the dialect's call with one ? for each parameter that run() will bind. Two inputs give
// "EXECUTE PROCEDURE P ?, ?" on FB, "SELECT * FROM P(?, ?)" on PG and "CALL P(?, ?)" elsewhere.
QString TDVStoredProc::callStatement()
{
    TDVConnection& c = connection();
    const QString name = c.EncodeObjectName(CatalogName, SchemaName, {}, StoredProcName);
    QStringList marks;
    for (int i = 0; i < Params.Count(); ++i) {
        if (!isOutput(*Params.Items(i))) marks << QStringLiteral("?");
    }
    switch (c.Dialect()) {
    case TDVDialect::FB:
        // The two-string form of arg() fills both places in one pass, so a % inside the object
        // name is not taken for a placeholder. Without inputs the text would end in a space, which
        // trimmed() removes.
        return QStringLiteral("EXECUTE PROCEDURE %1 %2").arg(name, marks.join(QStringLiteral(", "))).trimmed();
    case TDVDialect::PG: return QStringLiteral("SELECT * FROM %1(%2)").arg(name, marks.join(QStringLiteral(", ")));
    default: return QStringLiteral("CALL %1(%2)").arg(name, marks.join(QStringLiteral(", ")));
    }
}

void TDVStoredProc::InternalOpen()
{
    TDVConnection& c = connection();
    if (c.Dialect() == TDVDialect::FB) {
        // A selectable procedure gives its rows through SELECT.
        QStringList marks;
        for (int i = 0; i < Params.Count(); ++i) {
            if (!isOutput(*Params.Items(i))) marks << QStringLiteral("?");
        }
        const QString name = c.EncodeObjectName(CatalogName, SchemaName, {}, StoredProcName);
        // The parentheses are left out when there are no inputs, so the statement is then a plain
        // SELECT from the procedure's name.
        openStatement(marks.isEmpty()
                          ? QStringLiteral("SELECT * FROM %1").arg(name)
                          : QStringLiteral("SELECT * FROM %1(%2)").arg(name, marks.join(QStringLiteral(", "))),
                      &Params);
        return;
    }
    openStatement(callStatement(), &Params);
}

// Runs the procedure for its effect and its output values, while InternalOpen() runs it for its
// rows. Rows after the first are not read.
int TDVStoredProc::ExecProc()
{
    QSqlQuery q(connection().Database());
    run(q, callStatement(), &Params);
    // Output parameters take the first row's values, in order.
    if (q.isSelect() && q.next()) {
        int column = 0;
        for (int i = 0; i < Params.Count() && column < q.record().count(); ++i) {
            // column moves on only when an output takes a value. With parameters in, out, out and
            // a first row of 7 and 'x', the second parameter gets 7 and the third 'x'. If the row
            // has fewer columns than there are outputs, the remaining ones keep their values.
            if (isOutput(*Params.Items(i))) Params.Items(i)->SetValue(VariantOfQVariant(q.value(column++)));
        }
    }
    return q.numRowsAffected();
}

// Each kind picks a catalog call and the columns special to it; the shared part below adds the
// common columns, defines the fields and copies the rows. Column names double as keys into the
// catalog rows, so a new column needs a matching key there.
void TDVMetaInfoQuery::InternalOpen()
{
    dadovad::Catalog catalog(connection());
    std::vector<dadovad::Row> rows;
    QStringList columns;
    switch (MetaInfoKind) {
    case TDVMetaInfoKind::mkIndexes:
        rows = catalog.indexes(CatalogName, SchemaName, ObjectName);
        columns = {QStringLiteral("INDEX_NAME"), QStringLiteral("PKEY_NAME"), QStringLiteral("INDEX_TYPE")};
        // PKEY_NAME is derived here: it repeats the index name when INDEX_TYPE is "2" and is a
        // null string otherwise.
        for (auto& r : rows)
            r[QStringLiteral("PKEY_NAME")] = r.value(QStringLiteral("INDEX_TYPE")) == QLatin1String("2")
                                                 ? r.value(QStringLiteral("INDEX_NAME"))
                                                 : QString();
        break;
    case TDVMetaInfoKind::mkIndexFields:
        rows = catalog.indexFields(CatalogName, SchemaName, BaseObjectName, ObjectName);
        columns = {QStringLiteral("INDEX_NAME"), QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION")};
        break;
    case TDVMetaInfoKind::mkPrimaryKey:
        rows = catalog.primaryKey(CatalogName, SchemaName, ObjectName);
        columns = {QStringLiteral("CONSTRAINT_NAME")};
        break;
    case TDVMetaInfoKind::mkPrimaryKeyFields:
        rows =
            catalog.primaryKeyFields(CatalogName, SchemaName, BaseObjectName.isEmpty() ? ObjectName : BaseObjectName);
        columns = {QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("COLUMN_NAME"), QStringLiteral("COLUMN_POSITION")};
        break;
    case TDVMetaInfoKind::mkForeignKeys:
        rows = catalog.foreignKeys(CatalogName, SchemaName, ObjectName);
        columns = {QStringLiteral("FKEY_NAME"), QStringLiteral("PKEY_CATALOG_NAME"), QStringLiteral("PKEY_SCHEMA_NAME"),
                   QStringLiteral("PKEY_TABLE_NAME")};
        break;
    case TDVMetaInfoKind::mkForeignKeyFields:
        rows = catalog.foreignKeyFields(CatalogName, SchemaName, BaseObjectName, ObjectName);
        columns = {QStringLiteral("FKEY_NAME"), QStringLiteral("COLUMN_NAME"), QStringLiteral("PKEY_COLUMN_NAME"),
                   QStringLiteral("COLUMN_POSITION")};
        break;
    case TDVMetaInfoKind::mkProcArgs:
        rows = catalog.procArgs(CatalogName, SchemaName, ObjectName);
        columns = {QStringLiteral("PROC_NAME"), QStringLiteral("PARAM_NAME"), QStringLiteral("PARAM_POSITION"),
                   QStringLiteral("PARAM_TYPE")};
        break;
    case TDVMetaInfoKind::mkNone: throw EDVException(QStringLiteral("%1: no kind of metadata is chosen").arg(Name()));
    }
    columns = QStringList{QStringLiteral("RECNO"), QStringLiteral("CATALOG_NAME"), QStringLiteral("SCHEMA_NAME"),
                          QStringLiteral("TABLE_NAME")}
              + columns;
    for (const QString& c : columns) {
        // A column's type follows from its name alone: COLUMN_POSITION and PARAM_TYPE become
        // integers, INDEX_NAME a string. The row loop below repeats this test, and the two must
        // change together or values will not match their fields.
        const bool number =
            c == QLatin1String("RECNO") || c.endsWith(QLatin1String("_POSITION")) || c.endsWith(QLatin1String("_TYPE"));
        AddFieldDef(TFieldDef{c, number ? ftInteger : ftWideString, 0});
    }
    int recno = 0;
    for (const dadovad::Row& r : rows) {
        std::vector<Variant> row;
        for (const QString& c : columns) {
            // RECNO is counted here from 1 and is not looked up in the catalog row.
            if (c == QLatin1String("RECNO")) row.push_back(Variant(static_cast<long long>(++recno)));
            else if (c.endsWith(QLatin1String("_POSITION")) || c.endsWith(QLatin1String("_TYPE")))
                row.push_back(Variant(static_cast<long long>(r.value(c).toLongLong())));
            else row.push_back(Variant(r.value(c)));
        }
        AppendRow(std::move(row));
    }
}
