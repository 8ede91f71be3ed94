/*
 * Runs the engine's statements on SQLite, over one database file or over a folder whose table
 * files are each a database of their own. Statements pass through run(), which calls the
 * beforeStatement hook, compiles, binds, steps and builds the result. The catalogue methods ask
 * schemaOf and innerName where a table lives, so the folder backend reuses them by overriding
 * these two. That backend attaches files to an in-memory connection as needed and guards
 * references between them with triggers; reset() drops both before files are created, renamed or
 * deleted.
 */
#include "SqliteBackend.h"

#include "vqe/Errors.h"

#include "data/QtValues.h"
#include "data/SqlNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Picks a field type from the declared type's text, and from the storage class only when no known
// word occurs in it. The order of the tests matters: BIGINT contains INT, so BIG is looked for
// inside that test, and DATETIME and TIMESTAMP have to be tried before DATE and TIME, whose words
// they contain. VARCHAR(20) gives ftString, TEXT gives ftMemo.
TFieldType typeOfDecl(const QString& decl, int sqliteType)
{
    const QString d = decl.toUpper();
    if (d.contains(u"BOOL")) return ftBoolean;
    if (d.contains(u"INT")) return d.contains(u"BIG") ? ftLargeint : ftInteger;
    if (d.contains(u"CHAR") || d.contains(u"TEXT") || d.contains(u"CLOB"))
        return d.contains(u"TEXT") || d.contains(u"CLOB") ? ftMemo : ftString;
    if (d.contains(u"BLOB") || d.contains(u"BINARY")) return ftBlob;
    if (d.contains(u"REAL") || d.contains(u"FLOA") || d.contains(u"DOUB")) return ftFloat;
    if (d.contains(u"NUMERIC") || d.contains(u"DECIMAL") || d.contains(u"MONEY")) return ftBCD;
    if (d.contains(u"DATETIME") || d.contains(u"TIMESTAMP")) return ftDateTime;
    if (d.contains(u"DATE")) return ftDate;
    if (d.contains(u"TIME")) return ftTime;
    // Reached for expressions such as count(*), which have no declared type. SQLite integers may
    // need 64 bits, hence ftLargeint; a column with only NULLs ends as ftString.
    switch (sqliteType) {
    case SQLITE_INTEGER: return ftLargeint;
    case SQLITE_FLOAT: return ftFloat;
    case SQLITE_BLOB: return ftBlob;
    default: return ftString;
    }
}

// Takes the first number after an opening bracket: VARCHAR(20) gives 20, NUMERIC(10,2) gives 10,
// and TEXT gives 0.
int sizeOfDecl(const QString& decl)
{
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = re.match(decl);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString quoted(const QString& name) { return SqlQuotedName(name); }

// Makes an SQL text literal by doubling the single quotes: O'Brien becomes 'O''Brien'.
QString sqlText(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

TVqeBackend::~TVqeBackend() = default;

QString TVqeBackend::QuoteName(const QString& name) const { return quoted(name); }

QString TVqeBackend::TableRef(const QString& table) { return QuoteName(table); }

// This and the following defaults refuse the operation, so a backend overrides just what its
// driver can do and callers get a NotSupported error for the rest.
TVqeResult TVqeBackend::ExecuteBound(const QString&, const QList<TVqeParam>&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Writing rows is not supported by this driver"));
}

TVqeResult TVqeBackend::OpenTableWhere(const QString&, const QString&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Filtering tables is not supported by this driver"));
}

void TVqeBackend::AddIndex(const QString&, const TVqeIndexDesc&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Adding indexes is not supported by this driver"));
}

void TVqeBackend::DeleteIndex(const QString&, const QString&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Dropping indexes is not supported by this driver"));
}

void TVqeBackend::CreateTable(const TVqeTableDesc&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Creating tables is not supported by this driver"));
}

void TVqeBackend::RenameTable(const QString&, const QString&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Renaming tables is not supported by this driver"));
}

void TVqeBackend::DeleteTable(const QString&)
{
    throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Deleting tables is not supported by this driver"));
}

SqliteBackend::~SqliteBackend()
{
    // The close_v2 form also accepts a connection with unfinished statements and frees it when the
    // last of them is finalized.
    if (db_) sqlite3_close_v2(db_);
}

// Reads the code and text from the connection when there is one, so it has to be called right
// after the failing call, before another SQLite call replaces them. Without a connection it falls
// back on the code passed in. The error carries two entries: what was attempted, then SQLite's
// message.
void SqliteBackend::fail(int code, const QString& what) const
{
    const int native = db_ ? sqlite3_extended_errcode(db_) : code;
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    QList<TDBError> stack;
    stack.append(TDBError{VqeErr::SqlError, native, what});
    stack.append(TDBError{VqeErr::SqlError, native, message});
    throw EDBEngineError(stack);
}

void SqliteBackend::openFile(const QString& file, bool readOnly)
{
    file_ = file;
    // Checked first for a clear message. The open flags below leave out SQLITE_OPEN_CREATE, so a
    // missing file would not be created either.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw EDBEngineError(VqeErr::CannotOpen,
                             QStringLiteral("Cannot open the database file \"%1\": it does not exist").arg(file));
    // NOMUTEX means SQLite does not lock the connection itself: two threads must not use this
    // backend at the same time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // SQLite usually hands back a connection even when opening fails. It stays in db_, where
    // fail() reads its message and the destructor closes it.
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("Cannot open the database file \"%1\"").arg(file));
    sqlite3_extended_result_codes(db_, 1);
    // SQLite keeps this setting for each connection rather than in the file, so it has to be made
    // at every open.
    sqlite3_exec(db_, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    // A file that is not a database is found at the first read.
    const int check = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (check != SQLITE_OK) fail(check, QStringLiteral("Cannot open the database file \"%1\"").arg(file));
}

// Only "READ ONLY", in any case, opens the file for reading alone; a missing or different OPEN
// MODE opens it for writing too.
void SqliteBackend::Open(const QMap<QString, QString>& params)
{
    openFile(params.value(QStringLiteral("DATABASE NAME")),
             params.value(QStringLiteral("OPEN MODE")).compare(u"READ ONLY", Qt::CaseInsensitive) == 0);
}

// A database file opened directly is SQLite's "main" schema, whatever the table. StandardBackend
// answers with the schema of the attached file instead.
QString SqliteBackend::schemaOf(const QString&) { return QStringLiteral("main"); }

namespace {

// Binds one value at the 1-based position. For the binary field types each character becomes one
// byte, the reverse of how run() reads BLOBs. Other values go by the type QVariantOfValue gives
// them: whole numbers and booleans as 64-bit integers, fractions as doubles, anything else as
// UTF-8 text.
int bindParam(sqlite3_stmt* stmt, int at, const TVqeParam& p)
{
    const Variant& v = p.Value;
    if (v.isNull() || v.isEmpty()) return sqlite3_bind_null(stmt, at);
    if (p.Type == ftBlob || p.Type == ftGraphic || p.Type == ftBytes || p.Type == ftVarBytes) {
        const QByteArray bytes = v.toString().toLatin1();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is
        // gone before the statement runs. The same holds for the text below.
        return sqlite3_bind_blob64(stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    const QVariant q = QVariantOfValue(v);
    switch (q.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sqlite3_bind_int64(stmt, at, q.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, at, q.toDouble());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

} // namespace

// Filters rows already read by letting SQLite evaluate the condition in an empty in-memory
// database. For fields Id and Name and the condition Id > 5, the statement is SELECT 1 FROM
// (SELECT ?1 AS "Id",?2 AS "Name") WHERE (Id > 5); it is run once for each row with that row's
// values bound. The condition is compiled even when there are no rows, so a malformed one is
// always reported.
void KeepRowsWhere(TVqeResult& result, const QString& condition)
{
    sqlite3* db = nullptr;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> owner(nullptr, &sqlite3_close_v2);
    const int opened = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    // Takes ownership before the result is checked, because a failed open may still return a
    // connection that has to be closed.
    owner.reset(db);
    auto refuse = [&](int code) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        throw EDBEngineError(QList<TDBError>{
            TDBError{VqeErr::SqlError, code, QStringLiteral("Invalid filter expression: %1").arg(condition)},
            TDBError{VqeErr::SqlError, code, message}});
    };
    if (opened != SQLITE_OK) refuse(opened);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // One row of the result's columns, each under its own name.
    QStringList columns;
    for (std::size_t i = 0; i < result.Fields.size(); ++i)
        columns << QStringLiteral("?%1 AS %2").arg(i + 1).arg(quoted(result.Fields[i].Name()));
    // The line break before the closing bracket ends a "--" comment at the end of the condition,
    // which would otherwise swallow the bracket. Without any fields there is no inner SELECT, and
    // the condition can use only constants.
    const QString sql =
        (columns.isEmpty() ? QStringLiteral("SELECT 1 WHERE (")
                           : QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE (").arg(columns.join(u',')))
        + condition + QStringLiteral("\n)");
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail); rc != SQLITE_OK)
        refuse(rc);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(stmt, &sqlite3_finalize);
    // Text left over after the first statement means the condition closed the bracket itself and
    // went on, for example "1); SELECT (2"; it is refused instead of being half evaluated.
    if (tail && *tail) refuse(SQLITE_ERROR);
    std::vector<std::vector<Variant>> kept;
    for (auto& row : result.Rows) {
        for (std::size_t i = 0; i < row.size() && i < result.Fields.size(); ++i)
            if (const int rc = bindParam(stmt, int(i + 1), TVqeParam{row[i], result.Fields[i].DataType()});
                rc != SQLITE_OK)
                refuse(rc);
        const int stepped = sqlite3_step(stmt);
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) refuse(stepped);
        // A row coming back means the condition held; a false or NULL condition gives SQLITE_DONE
        // at once. Rows are copied, so an error at a later row leaves the caller's result
        // complete.
        if (stepped == SQLITE_ROW) kept.push_back(row);
        sqlite3_reset(stmt);
        // A reset keeps the bound values. Clearing them makes a column missing from a shorter row
        // NULL instead of the previous row's value.
        sqlite3_clear_bindings(stmt);
    }
    result.Rows = std::move(kept);
}

// Names the table with its schema, as in "main"."Orders". In the folder backend, asking for the
// schema also attaches the table's file.
QString SqliteBackend::TableRef(const QString& table)
{
    return quoted(schemaOf(table)) + QLatin1Char('.') + quoted(innerName(table));
}

TVqeResult SqliteBackend::ExecuteBound(const QString& sql, const QList<TVqeParam>& params)
{
    return run(sql, false, &params);
}

// The common path of the statements on db_. With prepareOnly it stops after compiling, which
// checks the syntax and that the tables and columns exist. Rows are read into memory as a whole,
// and any failure throws with the statement finalized.
TVqeResult SqliteBackend::run(const QString& sql, bool prepareOnly, const QList<TVqeParam>* params)
{
    // Has to come before compiling, since SQLite resolves table names then: the folder backend
    // uses this hook to attach the files that the statement names.
    beforeStatement(sql);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("Invalid statement: %1").arg(sql.left(200)));
    // Finalizes the statement on each way out, exceptions included. fail() has already copied
    // SQLite's message by the time this runs.
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{stmt};
    TVqeResult result;
    // SQLite gives no statement for a text that is empty or holds only comments; that counts as
    // success with an empty result.
    if (!stmt || prepareOnly) return result;
    if (params) {
        // SQLite itself would take unbound parameters as NULL without a word, so a differing
        // number is refused here.
        if (sqlite3_bind_parameter_count(stmt) != params->size())
            throw EDBEngineError(VqeErr::SqlError, QStringLiteral("The statement takes %1 values, %2 were given")
                                                       .arg(sqlite3_bind_parameter_count(stmt))
                                                       .arg(params->size()));
        for (int i = 0; i < params->size(); ++i)
            if (const int bound = bindParam(stmt, i + 1, params->at(i)); bound != SQLITE_OK)
                fail(bound, QStringLiteral("Cannot bind value %1").arg(i + 1));
    }
    const int columns = sqlite3_column_count(stmt);
    result.HasRows = columns > 0;
    // Holds the first storage class other than NULL seen in each column. For SELECT max(x) there
    // is no declared type; if the value is 3.5, the column becomes ftFloat.
    std::vector<int> firstTypes(columns, SQLITE_NULL);
    bool typed = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Variant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const int t = sqlite3_column_type(stmt, c);
            if (firstTypes[c] == SQLITE_NULL) firstTypes[c] = t;
            switch (t) {
            case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(sqlite3_column_int64(stmt, c))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(stmt, c)); break;
            case SQLITE_TEXT:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                   sqlite3_column_bytes(stmt, c)));
                break;
            case SQLITE_BLOB: {
                // BLOBs travel as one character per byte.
                const void* p = sqlite3_column_blob(stmt, c);
                row.emplace_back(QString::fromLatin1(static_cast<const char*>(p), sqlite3_column_bytes(stmt, c)));
                break;
            }
            default: row.push_back(Variant::null()); break;
            }
        }
        result.Rows.push_back(std::move(row));
        typed = true;
    }
    // The loop ends at anything but a row, and only SQLITE_DONE is a regular end. Rows read before
    // an error are given up with the result.
    if (rc != SQLITE_DONE) fail(rc, QStringLiteral("The statement failed: %1").arg(sql.left(200)));
    (void)typed;
    // The fields are described after the rows, because typeOfDecl may need the storage classes
    // collected above. An expression has a null declared type, which becomes an empty text.
    for (int c = 0; c < columns; ++c) {
        const QString decl = QString::fromUtf8(sqlite3_column_decltype(stmt, c));
        result.Fields.emplace_back(QString::fromUtf8(sqlite3_column_name(stmt, c)), typeOfDecl(decl, firstTypes[c]),
                                   sizeOfDecl(decl));
        result.NativeTypes.push_back(decl);
    }
    // A statement that returns columns reports 0 here, even if it writes.
    result.RowsAffected = result.HasRows ? 0 : sqlite3_changes64(db_);
    return result;
}

TVqeResult SqliteBackend::Execute(const QString& sql) { return run(sql, false); }

void SqliteBackend::Prepare(const QString& sql) { run(sql, true); }

void SqliteBackend::StartTransaction(TTransIsolation isolation)
{
    if (InTransaction()) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("A transaction is already active"));
    // SQLite reads committed data only; a dirty read is its shared-cache
    // read-uncommitted mode, which a private connection never sees.
    run(isolation == TTransIsolation::tiRepeatableRead ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"),
        false);
}

void SqliteBackend::Commit()
{
    if (!InTransaction()) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
    run(QStringLiteral("COMMIT"), false);
}

void SqliteBackend::Rollback()
{
    if (!InTransaction()) throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
    run(QStringLiteral("ROLLBACK"), false);
}

// Asks SQLite instead of keeping a flag: autocommit is off exactly while a transaction is open.
// This also covers a BEGIN sent through Execute and a transaction that SQLite rolled back by
// itself after an error.
bool SqliteBackend::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

QList<TVqeTableInfo> SqliteBackend::Tables(bool systemTables)
{
    TVqeResult r =
        run(QStringLiteral("SELECT name, type FROM sqlite_schema WHERE type IN ('table','view') ORDER BY name"), false);
    QList<TVqeTableInfo> tables;
    for (const auto& row : r.Rows) {
        TVqeTableInfo t;
        t.Name = row[0].toString();
        t.View = row[1].toString() == u"view";
        // SQLite reserves names starting with "sqlite_" for itself, as with sqlite_sequence, so no
        // user table can be taken for a system one.
        t.System = t.Name.startsWith(u"sqlite_");
        t.Type = t.View ? QStringLiteral("VIEW") : t.System ? QStringLiteral("SYSTEM TABLE") : QStringLiteral("TABLE");
        if (!t.System || systemTables) tables.append(t);
    }
    return tables;
}

QList<TVqeColumn> SqliteBackend::Columns(const QString& table)
{
    const QString schema = schemaOf(table);
    // Passing both values in one arg() call replaces the places in a single pass, so a "%2" inside
    // a table name is not taken for a place.
    TVqeResult r = run(QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(%1, %2)")
                           .arg(sqlText(innerName(table)), sqlText(schema)),
                       false);
    QList<TVqeColumn> columns;
    for (const auto& row : r.Rows) {
        TVqeColumn c;
        c.Name = row[0].toString();
        c.TypeName = row[1].toString();
        c.Type = typeOfDecl(c.TypeName, SQLITE_TEXT);
        c.Size = sizeOfDecl(c.TypeName);
        c.Required = row[2].toInteger() != 0;
        c.Default = row[3].isNull() ? QString() : row[3].toString();
        columns.append(c);
    }
    readBounds(schema, innerName(table), columns);
    return columns;
}

// The bounds of validity checks, from the checks written when the table
// was made: CHECK ("field" >= literal) and CHECK ("field" <= literal).
void SqliteBackend::readBounds(const QString& schema, const QString& table, QList<TVqeColumn>& columns)
{
    const TVqeResult r = run(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = %2")
                                 .arg(quoted(schema), sqlText(table)),
                             false);
    // A view has no row here, as only tables are selected; its columns keep empty bounds.
    if (r.Rows.empty() || r.Rows[0][0].isNull()) return;
    const QString sql = r.Rows[0][0].toString();
    // Matches just the form CreateTable writes: quoted name, single spaces, a plain number or a
    // text literal. CHECK ("Qty" >= 0) sets MinValue of Qty to 0, and CHECK ("Code" <= 'M''Z')
    // sets MaxValue of Code to M'Z. Checks in another form are passed over. A change to the
    // wording in CreateTable has to be made here too.
    static const QRegularExpression check(
        QStringLiteral("CHECK \\(\"((?:[^\"]|\"\")+)\" (>=|<=) ([+-]?\\d+(?:\\.\\d+)?|'(?:[^']|'')*')\\)"));
    for (auto it = check.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The captured name still has its inner quotes doubled, so the outer ones are put back for
        // SqlUnquotedName to undo both.
        const QString name = SqlUnquotedName(QLatin1Char('"') + m.captured(1) + QLatin1Char('"'));
        QString value = m.captured(3);
        if (value.startsWith(QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        for (TVqeColumn& c : columns)
            if (c.Name == name) (m.captured(2) == u">=" ? c.MinValue : c.MaxValue) = value;
    }
}

// Lists the indexes with the primary one, if there is one, moved to the front; the others follow
// SQLite's list in reverse. A column declared INTEGER PRIMARY KEY is SQLite's row id and has no
// index of its own, so such a table shows no primary entry.
QList<TVqeIndex> SqliteBackend::Indexes(const QString& table)
{
    const QString schema = schemaOf(table);
    TVqeResult list =
        run(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(%1, %2) ORDER BY seq DESC")
                .arg(sqlText(innerName(table)), sqlText(schema)),
            false);
    QList<TVqeIndex> indexes;
    for (const auto& row : list.Rows) {
        TVqeIndex index;
        index.Name = row[0].toString();
        index.Unique = row[1].toInteger() != 0;
        index.Primary = row[2].toString() == u"pk";
        TVqeResult cols =
            run(QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(%1, %2) WHERE key ORDER BY seqno")
                    .arg(sqlText(index.Name), sqlText(schema)),
                false);
        for (const auto& c : cols.Rows) {
            // An expression key has no column name.
            index.Columns.append(c[0].isNull() ? QString() : c[0].toString());
            index.Descending.append(c[1].toInteger() != 0);
        }
        if (index.Primary) indexes.prepend(index);
        else indexes.append(index);
    }
    return indexes;
}

// Gathers the rows, one for each column pair, into keys. Rows with id 0, 0 and 1 give FK0 with two
// columns and FK1 with one; this relies on the sorting by id. An empty name in OtherColumns means
// the declaration named no parent column, and keepReferences then takes the parent's primary key.
QList<TVqeForeignKey> SqliteBackend::ForeignKeys(const QString& table)
{
    TVqeResult r = run(
        QStringLiteral("SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(%1, %2) ORDER BY id, seq")
            .arg(sqlText(innerName(table)), sqlText(schemaOf(table))),
        false);
    QList<TVqeForeignKey> keys;
    // SQLite numbers the keys from 0, so -1 differs from the first id and starts the first key.
    int last = -1;
    for (const auto& row : r.Rows) {
        if (row[0].toInteger() != last) {
            last = row[0].toInteger();
            keys.append(TVqeForeignKey{QStringLiteral("FK%1").arg(last), row[1].toString(), {}, {}});
        }
        keys.last().Columns.append(row[2].toString());
        keys.last().OtherColumns.append(row[3].isNull() ? QString() : row[3].toString());
    }
    return keys;
}

void SqliteBackend::AddIndex(const QString& table, const TVqeIndexDesc& index)
{
    if (index.Name.isEmpty() || index.Columns.isEmpty())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("An index needs a name and at least one column"));
    // SQLite would take a quoted name no column has as a text: every key
    // must be a column of the table.
    const QList<TVqeColumn> columns = Columns(table);
    for (const QString& key : index.Columns) {
        bool known = false;
        for (const TVqeColumn& c : columns) known = known || c.Name.compare(key, Qt::CaseInsensitive) == 0;
        if (!known)
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("Field does not exist: %1 of %2").arg(key, table));
    }
    QStringList keys;
    // value(i) gives false past the end of the list, so Descending may be shorter than Columns and
    // the remaining keys ascend.
    for (int i = 0; i < index.Columns.size(); ++i)
        keys << quoted(index.Columns[i]) + (index.Descending.value(i) ? QStringLiteral(" DESC") : QString());
    const QString schema = schemaOf(table);
    // SQLite wants the schema before the index name and allows none before the table, which is
    // looked up in the index's schema.
    run(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
            .arg(index.Unique ? QStringLiteral("UNIQUE ") : QString(), quoted(schema), quoted(index.Name),
                 quoted(innerName(table)), keys.join(QStringLiteral(", "))),
        false);
}

void SqliteBackend::DeleteIndex(const QString& table, const QString& name)
{
    const QString schema = schemaOf(table);
    bool found = false;
    // The primary index belongs to the table's definition and cannot be dropped by SQLite, so it
    // is treated here as not found.
    for (const TVqeIndex& i : Indexes(table))
        found = found || (!i.Primary && i.Name.compare(name, Qt::CaseInsensitive) == 0);
    if (!found)
        throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Index does not exist: %1 of %2").arg(name, table));
    run(QStringLiteral("DROP INDEX %1.%2").arg(quoted(schema), quoted(name)), false);
}

TVqeResult SqliteBackend::OpenTable(const QString& table)
{
    return run(QStringLiteral("SELECT * FROM %1.%2").arg(quoted(schemaOf(table)), quoted(innerName(table))), false);
}

TVqeResult SqliteBackend::OpenTableWhere(const QString& table, const QString& condition)
{
    // The condition is put in as SQL text and has to be one expression. The brackets around it
    // keep an OR within the WHERE clause together.
    return run(QStringLiteral("SELECT * FROM %1.%2 WHERE (%3)")
                   .arg(quoted(schemaOf(table)), quoted(innerName(table)), condition),
               false);
}

// The standard backend: the folder's table files are attached on demand,
// each under its own schema, so that statements name tables plainly.

void StandardBackend::Open(const QMap<QString, QString>& params)
{
    folder_ = params.value(QStringLiteral("PATH"));
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir())
        throw EDBEngineError(VqeErr::CannotOpen,
                             QStringLiteral("Cannot open the folder \"%1\": it does not exist").arg(folder_));
    // The main database is in memory and stays without tables; the tables come from the attached
    // files. Foreign keys are not switched on as openFile does, because a parent table lives in
    // another file, where SQLite's own check cannot look. The triggers of keepReferences do that
    // work.
    const int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("Cannot open the folder \"%1\"").arg(folder_));
    sqlite3_extended_result_codes(db_, 1);
    // Leaves five places above the 120 files keepReferences attaches. SQLite cuts the value down
    // to the maximum it was built with.
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 125);
}

// Lists the folder's DB and DBF files in order of name, going by the extension alone without
// opening them. There are no system tables to tell apart, so the argument is not used.
QList<TVqeTableInfo> StandardBackend::Tables(bool)
{
    QList<TVqeTableInfo> tables;
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        const QString ext = f.suffix().toUpper();
        if (ext != u"DB" && ext != u"DBF") continue;
        TVqeTableInfo t;
        // Takes everything up to the last dot: Orders.2.DB is the table Orders.2.
        t.Name = f.completeBaseName();
        t.Extension = f.suffix();
        t.Type = ext == u"DB" ? QStringLiteral("PARADOX") : QStringLiteral("DBASE");
        tables.append(t);
    }
    return tables;
}

// Finds the file of a table in the folder, without regard to case, and gives an empty text when
// there is none. "orders.dbf" matches only that extension, while "orders" takes the first DB or
// DBF file by name. The folder is listed at each call, so files that appear or vanish are noticed.
QString StandardBackend::tableFile(const QString& table) const
{
    QString base = table;
    QString ext;
    if (const qsizetype dot = table.lastIndexOf(QLatin1Char('.')); dot > 0) {
        base = table.left(dot);
        ext = table.mid(dot + 1);
    }
    // A name with a path in it would lead out of the folder, so it counts as not found.
    if (base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')) || base == u".." || base == u".")
        return QString();
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && (ext.isEmpty() ? (f.suffix().compare(u"DB", Qt::CaseInsensitive) == 0
                                 || f.suffix().compare(u"DBF", Qt::CaseInsensitive) == 0)
                              : f.suffix().compare(ext, Qt::CaseInsensitive) == 0))
            return f.absoluteFilePath();
    return QString();
}

// Gives the schema name of a file, attaching it at the first request only. attached_ is filled
// after ATTACH has succeeded, since run() throws otherwise. The schema numbers go on counting
// across reset().
QString StandardBackend::attach(const QString& file)
{
    if (const auto it = attached_.constFind(file); it != attached_.cend()) return *it;
    const QString schema = QStringLiteral("t%1").arg(nextSchema_++);
    run(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(sqlText(file), schema), false);
    attached_.insert(file, schema);
    return schema;
}

// A reference between two table files cannot be one of SQLite's foreign
// keys (they stay inside one database file): the child file declares it,
// and temporary triggers of this connection keep it, refusing a child row
// without its parent and a parent row's removal or key change while child
// rows refer to it.  Up to 120 table files; beyond that the files are
// attached as statements name them and references are not kept.
void StandardBackend::keepReferences()
{
    if (rulesKept_) return;
    // Set before the work, because the statements run below come back here through beforeStatement
    // and schemaOf and have to return at once.
    rulesKept_ = true;
    const QList<TVqeTableInfo> tables = Tables(false);
    if (tables.size() > 120) return;
    for (const TVqeTableInfo& t : tables) attach(tableFile(t.Name + QLatin1Char('.') + t.Extension));
    int n = 0;
    for (const TVqeTableInfo& t : tables) {
        const QString child = t.Name;
        const QString childSchema = attach(tableFile(t.Name + QLatin1Char('.') + t.Extension));
        for (const TVqeForeignKey& k : ForeignKeys(t.Name + QLatin1Char('.') + t.Extension)) {
            const QString parentFile = tableFile(k.OtherTable);
            // Without the parent's file there is nothing to check against, so the reference is
            // left without triggers.
            if (parentFile.isEmpty()) continue;
            const QString parentSchema = attach(parentFile);
            const QString parent = QFileInfo(parentFile).completeBaseName();
            QStringList parentCols = k.OtherColumns;
            // An empty column name stands for the parent's primary key, as ForeignKeys explains;
            // the names are read from its primary index.
            if (parentCols.contains(QString())) {
                parentCols.clear();
                for (const TVqeIndex& i : Indexes(k.OtherTable))
                    if (i.Primary) parentCols = i.Columns;
            }
            if (parentCols.size() != k.Columns.size()) continue;
            // Example: CustNo in Orders refers to Id in Customers. Then match is "Id" =
            // NEW."CustNo", notNull is NEW."CustNo" IS NOT NULL, oldMatch is "CustNo" = OLD."Id",
            // and changed is OLD."Id" IS NOT NEW."Id". IS NOT is used there because it also gives
            // an answer when one side is NULL.
            QStringList match, notNull, oldMatch, changed;
            for (int c = 0; c < k.Columns.size(); ++c) {
                match << QStringLiteral("%1 = NEW.%2").arg(quoted(parentCols[c]), quoted(k.Columns[c]));
                notNull << QStringLiteral("NEW.%1 IS NOT NULL").arg(quoted(k.Columns[c]));
                oldMatch << QStringLiteral("%1 = OLD.%2").arg(quoted(k.Columns[c]), quoted(parentCols[c]));
                changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(quoted(parentCols[c]));
            }
            const QString message =
                sqlText(QStringLiteral("FOREIGN KEY constraint failed: %1 refers to %2").arg(child, parent));
            // A child row with a NULL in any of its key columns passes, as with SQL's ordinary
            // foreign keys; otherwise a matching parent row has to exist.
            const QString missing =
                QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM %2.%3 WHERE %4)")
                    .arg(notNull.join(u" AND "), quoted(parentSchema), quoted(parent), match.join(u" AND "));
            const QString referred = QStringLiteral("EXISTS (SELECT 1 FROM %1.%2 WHERE %3)")
                                         .arg(quoted(childSchema), quoted(child), oldMatch.join(u" AND "));
            // RAISE(ABORT) undoes the refused statement but leaves an open transaction running.
            const QString raise = QStringLiteral(" BEGIN SELECT RAISE(ABORT, %1); END").arg(message);
            ++n;
            // Four triggers for each reference: insert and update on the child check for the
            // parent, delete and key change on the parent check for children. They have to be TEMP
            // triggers, as only those may refer to tables in different attached databases. They
            // vanish with the connection, which is why reset() clears rulesKept_.
            run(QStringLiteral("CREATE TEMP TRIGGER ri%1_ins BEFORE INSERT ON %2.%3 WHEN %4%5")
                    .arg(n)
                    .arg(quoted(childSchema), quoted(child), missing, raise),
                false);
            run(QStringLiteral("CREATE TEMP TRIGGER ri%1_upd BEFORE UPDATE ON %2.%3 WHEN %4%5")
                    .arg(n)
                    .arg(quoted(childSchema), quoted(child), missing, raise),
                false);
            run(QStringLiteral("CREATE TEMP TRIGGER ri%1_del BEFORE DELETE ON %2.%3 WHEN %4%5")
                    .arg(n)
                    .arg(quoted(parentSchema), quoted(parent), referred, raise),
                false);
            // The changed test comes first so that an update leaving the parent's key alone is let
            // through even when child rows refer to it.
            run(QStringLiteral("CREATE TEMP TRIGGER ri%1_key BEFORE UPDATE ON %2.%3 WHEN (%4) AND %5%6")
                    .arg(n)
                    .arg(quoted(parentSchema), quoted(parent), changed.join(u" OR "), referred, raise),
                false);
        }
    }
}

// Makes the table usable on the way to naming it: sets up the references if that is still to be
// done, then attaches the file. An unknown table throws NoTable here, so callers need no check of
// their own.
QString StandardBackend::schemaOf(const QString& table)
{
    keepReferences();
    const QString file = tableFile(table);
    if (file.isEmpty()) throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(table));
    return attach(file);
}

void StandardBackend::beforeStatement(const QString& sql)
{
    // These two kinds are issued by attach() and keepReferences() themselves. Without this return,
    // attaching a file would start the search for files to attach all over again.
    if (sql.startsWith(u"ATTACH DATABASE") || sql.startsWith(u"CREATE TEMP TRIGGER")) return;
    keepReferences();
    // Attach every table file the statement names as a word.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // For SELECT * FROM orders the words are SELECT, FROM and orders; if the folder has Orders.DB,
    // it is attached, and SQLite then finds the plain name in that schema. Words inside text
    // literals are looked up as well, which at worst attaches a file that is not needed.
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        const QString w = it.next().captured();
        const QString file = tableFile(w);
        if (!file.isEmpty() && !attached_.contains(file)) attach(file);
    }
}

// The table inside a file is called like the file without its extension, in the spelling on disk.
// RenameTable keeps the two in step. An unknown table gives an empty name, so callers ask schemaOf
// as well, which throws.
QString StandardBackend::innerName(const QString& table) { return QFileInfo(tableFile(table)).completeBaseName(); }

TVqeResult StandardBackend::OpenTable(const QString& table)
{
    const QString schema = schemaOf(table);
    return run(QStringLiteral("SELECT * FROM %1.%2").arg(quoted(schema), quoted(innerName(table))), false);
}

TVqeResult StandardBackend::OpenTableWhere(const QString& table, const QString& condition)
{
    const QString schema = schemaOf(table);
    return run(
        QStringLiteral("SELECT * FROM %1.%2 WHERE (%3)").arg(quoted(schema), quoted(innerName(table)), condition),
        false);
}

// Creating, renaming and deleting table files.  The connection lets go of
// every attached file first (and keeps the references anew afterwards), so
// that no file is held while it is renamed or removed.

void StandardBackend::reset()
{
    // Closing the connection would roll back an open transaction without telling the caller.
    if (InTransaction())
        throw EDBEngineError(VqeErr::Transaction,
                             QStringLiteral("Tables cannot be created, renamed or deleted in a transaction"));
    // The new connection is opened before the old one is closed, so if that fails, the backend
    // goes on with the old one and its attached files.
    sqlite3* fresh = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(fresh);
        fail(rc, QStringLiteral("Cannot open the folder \"%1\"").arg(folder_));
    }
    sqlite3_close_v2(db_);
    db_ = fresh;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 125);
    // Attached schemas and temporary triggers belonged to the old connection; both are built again
    // when the next statement or table lookup needs them.
    attached_.clear();
    rulesKept_ = false;
}

// Refuses names that are empty, over 200 characters, start with a dot, have blanks at either end,
// or contain characters that separate paths or that common file systems do not allow. Case and
// inner dots are left alone.
void StandardBackend::checkNewName(const QString& name) const
{
    static const QRegularExpression bad(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    if (name.trimmed().isEmpty() || name != name.trimmed() || name.startsWith(QLatin1Char('.')) || name.size() > 200
        || bad.match(name).hasMatch())
        throw EDBEngineError(VqeErr::InvalidParam,
                             QStringLiteral("\"%1\" cannot be the name of a table file").arg(name));
}

// Checks everything and builds the column, key and reference definitions first, then resets the
// connection, creates the file and fills it. A mistake in the description is therefore mostly
// reported before anything on disk has changed, and a failure after that removes the new file.
void StandardBackend::CreateTable(const TVqeTableDesc& table)
{
    checkNewName(table.Name);
    // Looked up without an extension, so a new dBASE table Orders is refused when Orders.DB
    // exists: both would answer to the same plain name.
    if (!tableFile(table.Name).isEmpty())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("Table already exists: %1").arg(table.Name));
    const QString ext = table.Type == u"DBASE" ? QStringLiteral("DBF") : QStringLiteral("DB");
    // The type goes into the SQL unquoted, so its form is restricted: VARCHAR(20), NUMERIC(10, 2)
    // and DOUBLE PRECISION pass, while TEXT CHECK (x) does not, as brackets may hold only one or
    // two numbers.
    static const QRegularExpression declared(
        QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]*(\\(\\s*\\d+\\s*(,\\s*\\d+\\s*)?\\))?$"));
    // Decides between a bare number and a quoted text for defaults and bounds: -3.5 stays as it
    // is, 1e5 and abc are quoted. The pattern in readBounds accepts the same numbers.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    QStringList definitions;
    for (const TVqeColumn& c : table.Columns) {
        if (c.Name.trimmed().isEmpty())
            throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("A field of %1 has no name").arg(table.Name));
        if (!declared.match(c.TypeName).hasMatch())
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("%1 is not a field type (field %2)").arg(c.TypeName, c.Name));
        QString d = quoted(c.Name) + QLatin1Char(' ') + c.TypeName;
        if (c.Required) d += QStringLiteral(" NOT NULL");
        if (!c.Default.isEmpty())
            d += QStringLiteral(" DEFAULT ") + (number.match(c.Default).hasMatch() ? c.Default : sqlText(c.Default));
        // The bounds, in the one form the field list reads back.
        const auto literal = [&](const QString& v) { return number.match(v).hasMatch() ? v : sqlText(v); };
        if (!c.MinValue.isEmpty()) d += QStringLiteral(" CHECK (%1 >= %2)").arg(quoted(c.Name), literal(c.MinValue));
        if (!c.MaxValue.isEmpty()) d += QStringLiteral(" CHECK (%1 <= %2)").arg(quoted(c.Name), literal(c.MaxValue));
        definitions << d;
    }
    for (const TVqeIndexDesc& index : table.Indexes) {
        // The primary index becomes part of the table's definition here; the others are added
        // after the table exists.
        if (!index.Primary) continue;
        QStringList keys;
        for (int i = 0; i < index.Columns.size(); ++i)
            keys << quoted(index.Columns[i]) + (index.Descending.value(i) ? QStringLiteral(" DESC") : QString());
        if (keys.isEmpty())
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("The primary index of %1 has no fields").arg(table.Name));
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    // A reference names a table of the folder and fields it has; the file
    // declares it, and the connection keeps it (keepReferences).
    for (const TVqeRefDesc& r : table.References) {
        const QString otherFile = tableFile(r.OtherTable);
        if (otherFile.isEmpty())
            throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(r.OtherTable));
        // Uses the present connection to read the other table, so it has to happen before reset().
        const QList<TVqeColumn> other = Columns(r.OtherTable);
        QStringList fields, otherFields;
        for (int i = 0; i < r.Fields.size(); ++i) {
            bool known = false;
            for (const TVqeColumn& c : other)
                known = known || c.Name.compare(r.OtherFields[i], Qt::CaseInsensitive) == 0;
            if (!known)
                throw EDBEngineError(
                    VqeErr::InvalidParam,
                    QStringLiteral("Field does not exist: %1 of %2").arg(r.OtherFields[i], r.OtherTable));
            // Fields holds column numbers counted from 1, so 1 means table.Columns[0]. OtherFields
            // is read at the same positions and has to be at least as long.
            fields << quoted(table.Columns[r.Fields[i] - 1].Name);
            otherFields << quoted(r.OtherFields[i]);
        }
        definitions << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)")
                           .arg(fields.join(QStringLiteral(", ")), quoted(QFileInfo(otherFile).completeBaseName()),
                                otherFields.join(QStringLiteral(", ")));
    }
    // Also refuses to go on inside a transaction, at a point where no file has been made yet.
    reset();
    const QString file = QDir(folder_).filePath(table.Name + QLatin1Char('.') + ext);
    {
        // An empty file is an empty database; the name is taken only once.
        QFile created(file);
        // NewOnly fails if the file has come into being since the check above, so an existing file
        // is not overwritten.
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EDBEngineError(VqeErr::CannotOpen,
                                 QStringLiteral("Cannot create %1: %2").arg(file, created.errorString()));
    }
    try {
        const QString schema = attach(file);
        run(QStringLiteral("CREATE TABLE %1.%2 (%3)")
                .arg(quoted(schema), quoted(table.Name), definitions.join(QStringLiteral(", "))),
            false);
        for (const TVqeIndexDesc& index : table.Indexes)
            if (!index.Primary) AddIndex(table.Name + QLatin1Char('.') + ext, index);
    } catch (...) {
        // Lets go of the new file before removing it, since some systems do not delete a file that
        // is open. The original error then goes on to the caller.
        reset();
        QFile::remove(file);
        throw;
    }
    // The references were kept before the file declared its own: they are
    // kept anew with the next statement.
    reset();
}

// Renames the file and then the table inside it, as innerName derives the one from the other. If
// the second step fails, the file gets its old name back.
void StandardBackend::RenameTable(const QString& table, const QString& newName)
{
    const QString file = tableFile(table);
    if (file.isEmpty()) throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(table));
    checkNewName(newName);
    const QFileInfo info(file);
    const QString oldName = info.completeBaseName();
    if (oldName == newName) return;
    // A change of case alone, such as orders to Orders, is let through: tableFile would find the
    // table itself under the new name.
    if (oldName.compare(newName, Qt::CaseInsensitive) != 0 && !tableFile(newName).isEmpty())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("Table already exists: %1").arg(newName));
    reset();
    const QString target = info.absolutePath() + QLatin1Char('/') + newName + QLatin1Char('.') + info.suffix();
    // QFile::rename does not overwrite, so it fails if the target exists.
    if (!QFile::rename(file, target))
        throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("Cannot rename %1 to %2").arg(file, target));
    try {
        const QString schema = attach(target);
        run(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(quoted(schema), quoted(oldName), quoted(newName)),
            false);
    } catch (...) {
        // The file has to be released before it can take its old name again.
        reset();
        QFile::rename(target, file);
        throw;
    }
    reset();
}

void StandardBackend::DeleteTable(const QString& table)
{
    const QString file = tableFile(table);
    if (file.isEmpty()) throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(table));
    // The path was found beforehand, so the file can be let go of and removed. Triggers that
    // referred to the table go with the old connection, and the next statement sets up those for
    // the remaining files.
    reset();
    QFile f(file);
    if (!f.remove())
        throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("Cannot delete %1: %2").arg(file, f.errorString()));
}
