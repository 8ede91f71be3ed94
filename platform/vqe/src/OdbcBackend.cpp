#include "OdbcBackend.h"

#include "QtSqlBackend.h"

#include "vqe/Errors.h"

#include "data/QtValues.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

namespace {

QList<OdbcDataSource> enumerate(SQLUSMALLINT first)
{
    QList<OdbcDataSource> sources;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return sources;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR desc[512];
    SQLSMALLINT nameLen = 0;
    SQLSMALLINT descLen = 0;
    SQLUSMALLINT direction = first;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
        // A source both the user's and the system's file name is listed once.
        const QString n = QString::fromUtf8(reinterpret_cast<char*>(name));
        if (std::none_of(sources.cbegin(), sources.cend(), [&](const OdbcDataSource& s) { return s.Name == n; }))
            sources.append(OdbcDataSource{n, QString::fromUtf8(reinterpret_cast<char*>(desc))});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return sources;
}

// The driver manager's catalog calls on Qt's connection handle, limited to
// the connection's current catalog (a MariaDB server otherwise lists every
// database's tables).
class Catalog {
public:
    explicit Catalog(const QSqlDatabase& db)
    {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && h.metaType() == QMetaType::fromType<SQLHANDLE>())
            dbc_ = *static_cast<const SQLHANDLE*>(h.constData());
        if (dbc_) {
            SQLCHAR name[256] = {};
            SQLSMALLINT len = 0;
            if (SQL_SUCCEEDED(SQLGetInfo(dbc_, SQL_DATABASE_NAME, name, sizeof name, &len)))
                catalog_ = QByteArray(reinterpret_cast<char*>(name));
        }
    }
    bool valid() const { return dbc_ != nullptr; }

    // Rows of the result of one catalog call: the asked columns as text.
    template <class Call>
    QList<QStringList> rows(Call call, const QList<int>& columns) const
    {
        QList<QStringList> out;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt)))
            return out;
        if (SQL_SUCCEEDED(call(stmt))) {
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                QStringList row;
                for (int c : columns) {
                    SQLCHAR buf[1024];
                    SQLLEN ind = 0;
                    if (SQL_SUCCEEDED(SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_CHAR, buf, sizeof buf, &ind)) && ind != SQL_NULL_DATA)
                        row << QString::fromUtf8(reinterpret_cast<char*>(buf));
                    else
                        row << QString();
                }
                out << row;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return out;
    }
    SQLCHAR* cat() const { return catalog_.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(catalog_.constData())); }
    SQLSMALLINT catLen() const { return catalog_.isEmpty() ? 0 : SQL_NTS; }

private:
    SQLHDBC dbc_ = nullptr;
    QByteArray catalog_;
};

// A statement with "?" marks run through the driver manager on Qt's
// connection handle, its values bound with their exact lengths.  Qt's
// driver binds a text with its terminating zero counted in its length,
// and a driver that keeps the length it is given (MariaDB's) stores the
// zero as a last character; here every character reaches the database as
// it was given and nothing more.
class BoundStatement {
public:
    explicit BoundStatement(SQLHDBC dbc)
    {
        if (!dbc || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
            stmt_ = SQL_NULL_HSTMT;
    }
    ~BoundStatement()
    {
        if (stmt_ == SQL_NULL_HSTMT)
            return;
        SQLFreeStmt(stmt_, SQL_CLOSE);
        SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;
    bool valid() const { return stmt_ != SQL_NULL_HSTMT; }

    bool prepare(const QString& sql)
    {
        std::u16string text = sql.toStdU16String();
        return check(SQLPrepareW(stmt_, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())));
    }
    // Whether the statement run gives rows.
    bool givesRows()
    {
        SQLSMALLINT columns = 0;
        return SQL_SUCCEEDED(SQLNumResultCols(stmt_, &columns)) && columns > 0;
    }
    bool bind(const QList<QVariant>& values)
    {
        buffers_.resize(size_t(values.size()));
        lengths_.assign(size_t(values.size()), 0);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            QByteArray& buffer = buffers_[size_t(i)];
            SQLLEN& length = lengths_[size_t(i)];
            SQLSMALLINT cType = SQL_C_WCHAR;
            SQLSMALLINT sqlType = SQL_WVARCHAR;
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
                case QMetaType::LongLong:
                case QMetaType::ULongLong: {
                    const qint64 n = v.toLongLong();
                    buffer = QByteArray(reinterpret_cast<const char*>(&n), sizeof n);
                    cType = SQL_C_SBIGINT;
                    sqlType = SQL_BIGINT;
                    size = 19;
                    break;
                }
                case QMetaType::Double:
                case QMetaType::Float: {
                    const double d = v.toDouble();
                    buffer = QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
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
                    buffer = (date   ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                              : time ? v.toTime().toString(QStringLiteral("HH:mm:ss"))
                                     : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
                                 .toLatin1();
                    cType = SQL_C_CHAR;
                    sqlType = date ? SQL_TYPE_DATE : time ? SQL_TYPE_TIME
                                                          : SQL_TYPE_TIMESTAMP;
                    size = SQLULEN(buffer.size());
                    break;
                }
                default: {
                    const std::u16string text = v.toString().toStdU16String();
                    buffer = QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size() * sizeof(char16_t)));
                    sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                    size = SQLULEN(std::max<size_t>(1, text.size()));
                    break;
                }
                }
                length = SQLLEN(buffer.size());
            }
            // The buffers stay where they are until the statement has run.
            if (!check(SQLBindParameter(stmt_, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, size, 0,
                                        buffer.isEmpty() ? nullptr : buffer.data(), SQLLEN(buffer.size()), &length)))
                return false;
        }
        return true;
    }
    bool execute() { return check(SQLExecute(stmt_)); }
    // The columns and rows of the statement run: whole numbers, floating
    // and binary values as such, everything else as text.
    bool readRows(TVqeResult& result)
    {
        SQLSMALLINT count = 0;
        if (!check(SQLNumResultCols(stmt_, &count)))
            return false;
        result.HasRows = true;
        std::vector<QMetaType> types;
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (!check(SQLDescribeColW(stmt_, c, name, 256, &nameLength, &type, &size, &digits, &nullable)))
                return false;
            QMetaType meta = QMetaType::fromType<QString>();
            switch (type) {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIGINT:
            case SQL_BIT:
                meta = QMetaType::fromType<qlonglong>();
                break;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE:
                meta = QMetaType::fromType<double>();
                break;
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                meta = QMetaType::fromType<QByteArray>();
                break;
            default:
                break;
            }
            types.push_back(meta);
            const int length = meta == QMetaType::fromType<QString>() && size < 0x7fffffff ? int(size) : 0;
            result.Fields.emplace_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(name), std::min<int>(nameLength, 255)),
                                       QtSqlFieldType(meta), length);
        }
        for (SQLRETURN r = SQLFetch(stmt_); r != SQL_NO_DATA; r = SQLFetch(stmt_)) {
            if (!check(r))
                return false;
            std::vector<Variant> row;
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
                QVariant value;
                if (!readValue(c, types[c - 1], value))
                    return false;
                row.push_back(QtSqlValue(value));
            }
            result.Rows.push_back(std::move(row));
        }
        return true;
    }
    qint64 rowsAffected()
    {
        SQLLEN n = 0;
        return SQL_SUCCEEDED(SQLRowCount(stmt_, &n)) ? qint64(n) : 0;
    }
    // One value of the current row as `type`; a null is a null of it.
    bool readValue(SQLUSMALLINT column, QMetaType type, QVariant& value)
    {
        SQLLEN indicator = 0;
        if (type == QMetaType::fromType<qlonglong>()) {
            qint64 n = 0;
            if (!check(SQLGetData(stmt_, column, SQL_C_SBIGINT, &n, sizeof n, &indicator)))
                return false;
            value = indicator == SQL_NULL_DATA ? QVariant(type) : QVariant(qlonglong(n));
            return true;
        }
        if (type == QMetaType::fromType<double>()) {
            double d = 0;
            if (!check(SQLGetData(stmt_, column, SQL_C_DOUBLE, &d, sizeof d, &indicator)))
                return false;
            value = indicator == SQL_NULL_DATA ? QVariant(type) : QVariant(d);
            return true;
        }
        // Text and bytes come in pieces until the driver has no more.
        const bool binary = type == QMetaType::fromType<QByteArray>();
        QByteArray bytes;
        char piece[4096];
        for (;;) {
            const SQLRETURN r = SQLGetData(stmt_, column, binary ? SQL_C_BINARY : SQL_C_WCHAR, piece, sizeof piece, &indicator);
            if (r == SQL_NO_DATA)
                break;
            if (!check(r))
                return false;
            if (indicator == SQL_NULL_DATA) {
                value = QVariant(type);
                return true;
            }
            // A piece is the whole buffer (less a text's terminator) while
            // more follows, else what the indicator tells.
            const qsizetype room = binary ? qsizetype(sizeof piece) : qsizetype(sizeof piece - sizeof(char16_t));
            const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
            bytes.append(piece, more ? room : qsizetype(indicator));
            if (!more)
                break;
        }
        value = binary ? QVariant(bytes)
                       : QVariant(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                     bytes.size() / qsizetype(sizeof(char16_t))));
        return true;
    }

    // The driver's messages of the last call that failed.
    const QString& error() const { return error_; }
    int nativeError() const { return native_; }

private:
    bool check(SQLRETURN r)
    {
        if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA)
            return true;
        QStringList messages;
        for (SQLSMALLINT record = 1;; ++record) {
            SQLWCHAR state[6] = {};
            SQLWCHAR text[1024] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt_, record, state, &native, text, 1024, &length)))
                break;
            if (record == 1)
                native_ = int(native);
            messages << QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::min<int>(length, 1023));
        }
        error_ = messages.join(QLatin1Char(' '));
        return false;
    }

    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    std::vector<QByteArray> buffers_;
    std::vector<SQLLEN> lengths_;
    QString error_;
    int native_ = 0;
};

class OdbcBackend : public QtSqlBackend {
public:
    void Open(const QMap<QString, QString>& params) override
    {
        // Drivers load and unload unixODBC's installer library; kept loaded,
        // what it holds stays in a module the leak check can name.
        static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            throw EDBEngineError(VqeErr::NoClient, QStringLiteral("Qt's ODBC driver (libqt6sql6-odbc) is not installed"));
        QSqlDatabase db = AddConnection(QStringLiteral("QODBC"), QStringLiteral("odbc"));
        // Qt's driver puts "DSN=" before the name; the parameters' values
        // cannot add attributes of their own to the connection string.
        const QString dsn = params.value(QStringLiteral("ODBC DSN"));
        if (dsn.isEmpty() || dsn.contains(QRegularExpression(QStringLiteral(R"([;={}\[\]])"))))
            throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("\"%1\" is not a valid ODBC data source name").arg(dsn));
        QString name = dsn;
        const QString database = params.value(QStringLiteral("DATABASE NAME"));
        if (!database.isEmpty())
            name += QStringLiteral(";DATABASE={") + QString(database).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
        db.setDatabaseName(name);
        const QString user = params.value(QStringLiteral("USER NAME"));
        const QString password = params.value(QStringLiteral("PASSWORD"));
        if (!db.open(user, password)) {
            const QSqlError e = db.lastError();
            throw EDBEngineError(QList<TDBError>{
                TDBError{VqeErr::CannotOpen, 0, QStringLiteral("Cannot connect to the ODBC data source \"%1\"").arg(dsn)},
                TDBError{VqeErr::CannotOpen, e.nativeErrorCode().toInt(), e.text()}});
        }
    }

    QList<TVqeTableInfo> Tables(bool systemTables) override
    {
        QList<TVqeTableInfo> tables;
        const Catalog catalog(db());
        if (!catalog.valid())
            return tables;
        auto add = [&](const char* kind) {
            QList<QStringList> rows = catalog.rows(
                [&](SQLHSTMT st) {
                    return SQLTables(st, catalog.cat(), catalog.catLen(), nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(const_cast<char*>(kind)), SQL_NTS);
                },
                {3});
            QStringList names;
            for (const QStringList& r : std::as_const(rows))
                names << r[0];
            names.sort(Qt::CaseInsensitive);
            const QString k = QString::fromLatin1(kind);
            for (const QString& n : std::as_const(names))
                tables.append(TVqeTableInfo{n, QString(), k, k == u"VIEW", k == u"SYSTEM TABLE"});
        };
        add("TABLE");
        add("VIEW");
        if (systemTables)
            add("SYSTEM TABLE");
        return tables;
    }

    QList<TVqeColumn> Columns(const QString& table) override
    {
        QList<TVqeColumn> columns;
        const Catalog catalog(db());
        const QByteArray t = table.toUtf8();
        // COLUMN_NAME, TYPE_NAME, COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE, COLUMN_DEF
        const QList<QStringList> rows = catalog.rows(
            [&](SQLHSTMT st) {
                return SQLColumns(st, catalog.cat(), catalog.catLen(), nullptr, 0,
                                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(t.constData())), SQL_NTS, nullptr, 0);
            },
            {4, 6, 7, 9, 11, 13});
        for (const QStringList& r : rows) {
            TVqeColumn col;
            col.Name = r[0];
            col.TypeName = r[1];
            col.Size = r[2].toInt();
            col.Scale = r[3].toInt();
            col.Required = r[4] == u"0";
            col.Default = r[5];
            const QString type = col.TypeName.toUpper();
            col.Type = type.contains(u"INT") ? ftInteger
                : type.contains(u"CHAR") || type.contains(u"TEXT") ? ftString
                : type.contains(u"DATE") || type.contains(u"TIME") ? ftDateTime
                : type.contains(u"FLOAT") || type.contains(u"DOUBLE") || type.contains(u"REAL") ? ftFloat
                : type.contains(u"BLOB") || type.contains(u"BINARY") || type.contains(u"BYTEA") ? ftBlob
                : ftString;
            columns.append(col);
        }
        return columns;
    }

    // A statement with values runs with them bound by the driver manager
    // (BoundStatement); a driver that cannot prepare it goes Qt's way.
    TVqeResult ExecuteBound(const QString& sql, const QList<TVqeParam>& params) override
    {
        SQLHDBC dbc = nullptr;
        const QVariant h = db().driver()->handle();
        if (h.isValid() && h.metaType() == QMetaType::fromType<SQLHANDLE>())
            dbc = *static_cast<const SQLHANDLE*>(h.constData());
        BoundStatement statement(dbc);
        if (!statement.valid() || !statement.prepare(sql))
            return QtSqlBackend::ExecuteBound(sql, params);
        QList<QVariant> values;
        for (const TVqeParam& p : params) {
            if (p.Value.isNull() || p.Value.isEmpty())
                values << QVariant();
            else if (p.Type == ftBlob || p.Type == ftGraphic || p.Type == ftBytes || p.Type == ftVarBytes)
                values << QVariant(p.Value.toString().toLatin1());
            else
                values << QVariantOfValue(p.Value);
        }
        if (!statement.bind(values) || !statement.execute())
            throw EDBEngineError(QList<TDBError>{
                TDBError{VqeErr::SqlError, statement.nativeError(), QStringLiteral("The statement failed: %1").arg(sql.left(200))},
                TDBError{VqeErr::SqlError, statement.nativeError(), statement.error()}});
        TVqeResult result;
        if (statement.givesRows()) {
            if (!statement.readRows(result))
                throw EDBEngineError(QList<TDBError>{
                    TDBError{VqeErr::SqlError, statement.nativeError(), QStringLiteral("Reading the rows failed: %1").arg(sql.left(200))},
                    TDBError{VqeErr::SqlError, statement.nativeError(), statement.error()}});
            return result;
        }
        result.RowsAffected = statement.rowsAffected();
        return result;
    }

    QList<TVqeIndex> Indexes(const QString& table) override
    {
        QList<TVqeIndex> indexes;
        const Catalog catalog(db());
        const QByteArray t = table.toUtf8();
        // Primary key first (COLUMN_NAME, KEY_SEQ, PK_NAME), then the
        // statistics' indexes (NON_UNIQUE, INDEX_NAME, TYPE, COLUMN_NAME, ASC_OR_DESC).
        const QList<QStringList> pk = catalog.rows(
            [&](SQLHSTMT st) {
                return SQLPrimaryKeys(st, catalog.cat(), catalog.catLen(), nullptr, 0,
                                      reinterpret_cast<SQLCHAR*>(const_cast<char*>(t.constData())), SQL_NTS);
            },
            {4, 5, 6});
        QString pkName;
        if (!pk.isEmpty()) {
            TVqeIndex index;
            index.Primary = index.Unique = true;
            index.Name = pkName = pk.first()[2];
            QList<QStringList> sorted = pk;
            std::sort(sorted.begin(), sorted.end(), [](const QStringList& a, const QStringList& b) { return a[1].toInt() < b[1].toInt(); });
            for (const QStringList& r : std::as_const(sorted)) {
                index.Columns << r[0];
                index.Descending << false;
            }
            indexes.append(index);
        }
        const QList<QStringList> stats = catalog.rows(
            [&](SQLHSTMT st) {
                return SQLStatistics(st, catalog.cat(), catalog.catLen(), nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(const_cast<char*>(t.constData())), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
            },
            {4, 6, 7, 9, 10});
        for (const QStringList& r : stats) {
            if (r[2].toInt() == SQL_TABLE_STAT || r[1].isEmpty() || r[1] == pkName || (pkName.isEmpty() && r[1] == u"PRIMARY"))
                continue;
            if (indexes.isEmpty() || indexes.last().Name != r[1] || indexes.last().Primary)
                indexes.append(TVqeIndex{r[1], {}, {}, false, r[0] == u"0"});
            indexes.last().Columns << r[3];
            indexes.last().Descending << (r[4] == u"D");
        }
        return indexes;
    }
};

} // namespace

QList<OdbcDataSource> OdbcDataSources()
{
    return enumerate(SQL_FETCH_FIRST);
}

QStringList OdbcDrivers()
{
    QStringList drivers;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return drivers;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR desc[512];
    SQLCHAR attrs[2048];
    SQLSMALLINT descLen = 0;
    SQLSMALLINT attrLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, desc, sizeof desc, &descLen, attrs, sizeof attrs, &attrLen))) {
        drivers.append(QString::fromUtf8(reinterpret_cast<char*>(desc)));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}

std::unique_ptr<TVqeBackend> CreateOdbcBackend()
{
    return std::make_unique<OdbcBackend>();
}
