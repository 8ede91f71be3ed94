/*
 * Runs SQL and catalog calls straight on the ODBC connection that an open Qt database holds. The
 * free functions take that connection handle and answer questions about the data source, each
 * giving an empty result when the handle is null or the call fails. A TOdbcStatement owns one
 * statement handle and is used in order: prepare, bind, execute, describe, then fetch as often as
 * wanted. bind leaves buffers in the private part that the driver reads at execute, and describe
 * leaves there the column types by which fetch reads each value. Failures of these steps end up in
 * one stored message and native code.
 */
#include "data/OdbcStatements.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <vector>

// Gives the driver's own connection handle, still owned by the driver, so it must not be freed
// here or used after the database closes. The exact metatype is compared before the cast, because
// a driver of another kind can return a handle that is no SQLHANDLE.
void* OdbcConnectionHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType() != QMetaType::fromType<SQLHANDLE>() || !h.constData()) return nullptr;
    return *static_cast<const SQLHANDLE*>(h.constData());
}

namespace {

QByteArray infoText(void* dbc, SQLUSMALLINT item)
{
    if (!dbc) return {};
    SQLCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(dbc), item, text, sizeof text, &length))) return {};
    // The reported length is that of the full answer and can exceed the buffer, so it is held to
    // 255, the most that fits beside the terminator.
    return QByteArray(reinterpret_cast<const char*>(text), std::clamp<SQLSMALLINT>(length, 0, sizeof text - 1));
}

} // namespace

// One character serves as both opening and closing quote. A failed query and an answer longer than
// one character give default quotes, just as a blank one does.
TSqlQuotes OdbcIdentifierQuotes(void* dbc)
{
    // A blank answer means the data source quotes no names.
    const QByteArray quote = infoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    if (quote.size() != 1) return {};
    const QChar c = QChar::fromLatin1(quote[0]);
    return {c, c};
}

QByteArray OdbcCurrentCatalog(void* dbc) { return infoText(dbc, SQL_DATABASE_NAME); }

// Catalog functions read their name arguments as patterns, where _ stands for one character and %
// for any run of them. With a backslash as the escape, my_tab becomes my\_tab and so matches only
// itself; the escape character is escaped too. If the driver names no single escape character, the
// name goes out unchanged and its wildcards stay active.
QByteArray OdbcExactPattern(void* dbc, const QString& name)
{
    const QByteArray escape = infoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
    const QByteArray bytes = name.toUtf8();
    if (escape.size() != 1) return bytes;
    QByteArray pattern;
    for (const char c : bytes) {
        if (c == '_' || c == '%' || c == escape[0]) pattern += escape[0];
        pattern += c;
    }
    return pattern;
}

// Allocates a statement, lets the caller's function run one catalog call on it, and collects the
// wanted columns as text. Column numbers count from 1, and a row's strings follow the order of the
// list, not that of the result. Keep the list ascending, since many drivers let SQLGetData read
// columns only from left to right.
QList<QStringList> OdbcCatalogRows(void* dbc, const std::function<short(void* stmt)>& call, const QList<int>& columns,
                                   bool* ok)
{
    QList<QStringList> out;
    if (ok) *ok = false;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc), &stmt))) return out;
    const SQLRETURN r = call(stmt);
    if (SQL_SUCCEEDED(r)) {
        // Set as soon as the call succeeds, so a caller can tell an empty catalog from a failed
        // call.
        if (ok) *ok = true;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            QStringList row;
            for (const int c : columns) {
                // A text longer than 1023 bytes is cut to that. A null or unreadable column still
                // adds an empty string, so positions in the row stay in step with the list.
                SQLCHAR buf[1024];
                SQLLEN ind = 0;
                if (SQL_SUCCEEDED(SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_CHAR, buf, sizeof buf, &ind))
                    && ind != SQL_NULL_DATA)
                    row << QString::fromUtf8(reinterpret_cast<const char*>(buf),
                                             qsizetype(std::clamp<SQLLEN>(ind, 0, sizeof buf - 1)));
                else row << QString();
            }
            out << row;
        }
    }
    // The handle is freed here on success and failure alike, so the callback must neither free it
    // nor keep it.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return out;
}

struct TOdbcStatement::Private {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    // Parameter data and lengths, one entry for each value. ODBC keeps only the addresses given to
    // SQLBindParameter and reads through them at execution, so these vectors must not be resized
    // between bind and execute.
    std::vector<QByteArray> buffers;
    std::vector<SQLLEN> lengths;
    // The type by which each column is read, filled by describe. While it is empty, fetch yields
    // rows without values.
    QList<QMetaType> types;
    QString error;
    int native = 0;

    // Turns a return code into success or a stored error. SQL_NO_DATA counts as success, because
    // an update or delete that touches no row may return it; fetch tests for it before coming
    // here. Success does not clear an earlier message, so error() is meaningful only after a
    // failure.
    bool check(SQLRETURN r)
    {
        if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA) return true;
        QStringList messages;
        // Diagnostic records are numbered from 1 and read until the driver has no more. The
        // messages are joined with spaces, while the native code is that of the first record.
        for (SQLSMALLINT record = 1;; ++record) {
            SQLWCHAR state[6] = {};
            SQLWCHAR text[1024] = {};
            SQLINTEGER code = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, record, state, &code, text, 1024, &length))) break;
            if (record == 1) native = int(code);
            messages << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::clamp<int>(length, 0, 1023));
        }
        error =
            messages.isEmpty() ? QStringLiteral("The ODBC driver gave no message") : messages.join(QLatin1Char(' '));
        return false;
    }

    // One value of the current row as `type`; a null is a null of it.
    bool readValue(SQLUSMALLINT column, QMetaType type, QVariant& value)
    {
        // For a null the driver writes only the indicator and leaves the target alone, so the
        // indicator decides before the number is used.
        SQLLEN indicator = 0;
        if (type == QMetaType::fromType<qlonglong>()) {
            qint64 n = 0;
            if (!check(SQLGetData(stmt, column, SQL_C_SBIGINT, &n, sizeof n, &indicator))) return false;
            value = indicator == SQL_NULL_DATA ? QVariant(type) : QVariant(qlonglong(n));
            return true;
        }
        if (type == QMetaType::fromType<double>()) {
            double x = 0;
            if (!check(SQLGetData(stmt, column, SQL_C_DOUBLE, &x, sizeof x, &indicator))) return false;
            value = indicator == SQL_NULL_DATA ? QVariant(type) : QVariant(x);
            return true;
        }
        // Text and bytes come in pieces until the driver has no more.
        const bool binary = type == QMetaType::fromType<QByteArray>();
        QByteArray bytes;
        char piece[4096];
        for (;;) {
            const SQLRETURN r =
                SQLGetData(stmt, column, binary ? SQL_C_BINARY : SQL_C_WCHAR, piece, sizeof piece, &indicator);
            // Reached when the value ended exactly at the previous piece; what has been gathered
            // is then complete.
            if (r == SQL_NO_DATA) break;
            if (!check(r)) return false;
            if (indicator == SQL_NULL_DATA) {
                value = QVariant(type);
                return true;
            }
            // A piece is the whole buffer (less a text's terminator) while
            // more follows, else what the indicator tells.
            const qsizetype room = binary ? qsizetype(sizeof piece) : qsizetype(sizeof piece - sizeof(char16_t));
            // The indicator tells the bytes left before this call, not those just written. A text
            // of 10000 bytes reports 10000, 5906 and 1812 in turn, and gives pieces of 4094, 4094
            // and 1812 bytes. The success-with-info code alone is not enough, as it can also carry
            // an unrelated warning.
            const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
            bytes.append(piece, more ? room : qsizetype(indicator));
            if (!more) break;
        }
        // The bytes hold UTF-16 units, so the character count is half the byte count.
        value = binary ? QVariant(bytes)
                       : QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                     bytes.size() / qsizetype(sizeof(char16_t))));
        return true;
    }
};

// A failed allocation raises nothing. The handle stays null and valid() reports it, so callers
// should ask that before going on.
TOdbcStatement::TOdbcStatement(void* dbc) : d(std::make_unique<Private>())
{
    if (!dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc), &d->stmt)))
        d->stmt = SQL_NULL_HSTMT;
}

// Closes any open cursor and releases the bound parameters before freeing the handle; the buffers
// themselves go afterwards, with the private part. The statement must be destroyed before its
// connection is closed, since disconnecting frees the connection's statements as well.
TOdbcStatement::~TOdbcStatement()
{
    if (d->stmt == SQL_NULL_HSTMT) return;
    SQLFreeStmt(d->stmt, SQL_CLOSE);
    SQLFreeStmt(d->stmt, SQL_RESET_PARAMS);
    SQLFreeHandle(SQL_HANDLE_STMT, d->stmt);
}

bool TOdbcStatement::valid() const { return d->stmt != SQL_NULL_HSTMT; }

bool TOdbcStatement::prepare(const QString& sql)
{
    // A copy is needed because SQLPrepareW takes a non-const pointer. The length passed counts
    // UTF-16 units, not bytes.
    std::u16string text = sql.toStdU16String();
    return d->check(SQLPrepareW(d->stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())));
}

// A statement such as an UPDATE has no result columns and gives false. A failed call gives false
// too and leaves the stored error untouched.
bool TOdbcStatement::givesRows()
{
    SQLSMALLINT columns = 0;
    return SQL_SUCCEEDED(SQLNumResultCols(d->stmt, &columns)) && columns > 0;
}

// Binds the values to the statement's markers by position and stops at the first one the driver
// refuses. Each value is turned into bytes that outlive this call, along with the C type they are
// held in and the SQL type they are sent as.
bool TOdbcStatement::bind(const QList<QVariant>& values)
{
    // Both vectors get their full size before the loop, because growing them later would move the
    // lengths whose addresses the driver already holds.
    d->buffers.assign(size_t(values.size()), QByteArray());
    d->lengths.assign(size_t(values.size()), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        QByteArray& buffer = d->buffers[size_t(i)];
        SQLLEN& length = d->lengths[size_t(i)];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        // Size is the column size given to the driver. It starts at 1 because many drivers refuse
        // a size of 0 for character and binary types, even for a null or empty value.
        SQLULEN size = 1;
        if (!v.isValid() || v.isNull()) {
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            length = SQL_NULL_DATA;
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: {
                const qint64 n = v.toLongLong();
                // The number is copied into the buffer because the local variable is gone by the
                // time the statement runs.
                buffer = QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                size = 19;
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float: {
                const double x = v.toDouble();
                buffer = QByteArray(reinterpret_cast<const char*>(&x), sizeof x);
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                size = 15;
                break;
            }
            case QMetaType::QByteArray:
                buffer = v.toByteArray();
                cType = SQL_C_BINARY;
                sqlType = buffer.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
                size = SQLULEN(std::max<qsizetype>(1, buffer.size()));
                break;
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime: {
                const bool date = v.metaType().id() == QMetaType::QDate;
                const bool time = v.metaType().id() == QMetaType::QTime;
                // Dates and times travel as text in ODBC's literal form, while the SQL type tells
                // the driver to convert them. The format is fixed, so the user's locale has no
                // part in it.
                buffer = (date   ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                          : time ? v.toTime().toString(QStringLiteral("HH:mm:ss"))
                                 : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                             .toLatin1();
                cType = SQL_C_CHAR;
                sqlType = date ? SQL_TYPE_DATE : time ? SQL_TYPE_TIME : SQL_TYPE_TIMESTAMP;
                size = SQLULEN(buffer.size());
                break;
            }
            default: {
                const std::u16string text = v.toString().toStdU16String();
                buffer =
                    QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size() * sizeof(char16_t)));
                sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                // Size counts UTF-16 units while length counts bytes: "abc" has size 3 and length
                // 6. A text of 4000 units still goes as SQL_WVARCHAR, one of 4001 as
                // SQL_WLONGVARCHAR.
                size = SQLULEN(std::max<size_t>(1, text.size()));
                break;
            }
            }
            length = SQLLEN(buffer.size());
        }
        // The buffers stay where they are until the statement has run.  An
        // empty value has a place too (a driver takes no place for null).
        static char none[sizeof(char16_t)] = {};
        // Markers are numbered from 1. Calling data() on the non-const buffer detaches it from a
        // byte array shared with the caller's value, so the bound address belongs to this
        // statement alone.
        if (!d->check(SQLBindParameter(d->stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, size, 0,
                                       buffer.isEmpty() ? none : buffer.data(), SQLLEN(buffer.size()), &length)))
            return false;
    }
    return true;
}

bool TOdbcStatement::execute() { return d->check(SQLExecute(d->stmt)); }

// Lists the result columns and remembers how fetch must read them. Call it after execute and
// before the first fetch; a failure partway leaves the columns described so far in both lists.
bool TOdbcStatement::describe(QList<TOdbcColumn>& columns)
{
    columns.clear();
    d->types.clear();
    SQLSMALLINT count = 0;
    if (!d->check(SQLNumResultCols(d->stmt, &count))) return false;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!d->check(SQLDescribeColW(d->stmt, c, name, 256, &nameLength, &type, &size, &digits, &nullable)))
            return false;
        QMetaType meta = QMetaType::fromType<QString>();
        // Several kinds of number and binary share one reading type. Types without a case,
        // decimals and dates among them, stay text, which keeps the digits a double would lose.
        switch (type) {
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_BIT: meta = QMetaType::fromType<qlonglong>(); break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: meta = QMetaType::fromType<double>(); break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY: meta = QMetaType::fromType<QByteArray>(); break;
        default: break;
        }
        d->types << meta;
        // Only text columns carry a length. A size of 0x7fffffff or more would not be a usable int
        // limit and becomes 0.
        const int length = meta == QMetaType::fromType<QString>() && size < 0x7fffffff ? int(size) : 0;
        columns << TOdbcColumn{
            QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::clamp<int>(nameLength, 0, 255)), meta,
            length};
    }
    return true;
}

// Appends up to count rows, or all that remain when count is negative; rows already in the list
// are kept and not counted. True covers both a full packet and the end of the data, so fewer rows
// than asked for mark the end. If 10 rows remain and 10 are asked for, only the next call comes
// back with none.
bool TOdbcStatement::fetch(qsizetype count, QList<QList<QVariant>>& rows)
{
    const qsizetype start = rows.size();
    while (count < 0 || rows.size() - start < count) {
        const SQLRETURN r = SQLFetch(d->stmt);
        if (r == SQL_NO_DATA) return true;
        if (!d->check(r)) return false;
        QList<QVariant> row;
        for (qsizetype c = 0; c < d->types.size(); ++c) {
            QVariant value;
            // Columns are read strictly from left to right, the order many drivers demand of
            // SQLGetData. A row that fails midway is not added, while the complete rows before it
            // stay.
            if (!d->readValue(SQLUSMALLINT(c + 1), d->types.at(c), value)) return false;
            row << value;
        }
        rows << row;
    }
    return true;
}

qint64 TOdbcStatement::rowsAffected()
{
    SQLLEN n = 0;
    // The driver's own answer is passed on, including the -1 it may give when the count is
    // unknown; 0 stands in only for a failed call.
    return SQL_SUCCEEDED(SQLRowCount(d->stmt, &n)) ? qint64(n) : 0;
}

const QString& TOdbcStatement::error() const { return d->error; }

int TOdbcStatement::nativeError() const { return d->native; }
