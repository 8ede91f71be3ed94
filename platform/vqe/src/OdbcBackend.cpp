/*
 * Serves ODBC data sources through Qt's QODBC driver, and goes to the driver manager directly
 * where Qt is not used. Open builds the connection string and connects; the later calls take the
 * ODBC handle from that same connection. Catalog wraps the handle for the listing of tables,
 * columns and indexes, while ExecuteBound prepares and runs statements with values on it and hands
 * over to QtSqlBackend when that cannot start. The free functions need no connection and list the
 * data sources and drivers installed on the machine.
 */
#include "OdbcBackend.h"

#include "QtSqlBackend.h"

#include "vqe/Errors.h"

#include "data/OdbcStatements.h"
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

// Lists data sources beginning with the kind that first selects. An environment handle that cannot
// be had gives an empty list, not an error.
QList<OdbcDataSource> enumerate(SQLUSMALLINT first)
{
    QList<OdbcDataSource> sources;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return sources;
    // The ODBC version has to be declared before the environment is used further; the driver
    // manager refuses the calls below without it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR desc[512];
    SQLSMALLINT nameLen = 0;
    SQLSMALLINT descLen = 0;
    SQLUSMALLINT direction = first;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
        // A source both the user's and the system's file name is listed once.
        const QString n = QString::fromUtf8(reinterpret_cast<char*>(name));
        // The first entry of a name wins, and with it the description found first.
        if (std::none_of(sources.cbegin(), sources.cend(), [&](const OdbcDataSource& s) { return s.Name == n; }))
            sources.append(OdbcDataSource{n, QString::fromUtf8(reinterpret_cast<char*>(desc))});
        // Later rounds must ask for the next entry; repeating the first direction would start the
        // listing again and not end.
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
    // The catalog is read through dbc_, which works because members are initialised in the order
    // of their declaration, and dbc_ is declared first.
    explicit Catalog(const QSqlDatabase& db) : dbc_(OdbcConnectionHandle(db)), catalog_(OdbcCurrentCatalog(dbc_)) {}
    bool valid() const { return dbc_ != nullptr; }

    // Rows of the result of one catalog call: the asked columns as text.
    template <class Call>
    QList<QStringList> rows(Call call, const QList<int>& columns) const
    {
        // Adapts the caller's function, which takes a typed statement handle and makes one ODBC
        // catalog call, to the plain pointer and short that the helper works with. The column
        // numbers are those of the ODBC result, counted from 1, and the texts come back in the
        // order asked.
        return OdbcCatalogRows(
            dbc_, [&call](void* stmt) { return short(call(static_cast<SQLHSTMT>(stmt))); }, columns);
    }
    // A null pointer leaves the search without a catalog limit. Otherwise the pointer leads into
    // catalog_, so it is valid only while this object lives; the cast is there because the ODBC
    // functions take non-const text.
    SQLCHAR* cat() const
    {
        return catalog_.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(catalog_.constData()));
    }
    // Goes together with cat: SQL_NTS tells ODBC that the text ends with a zero byte.
    SQLSMALLINT catLen() const { return catalog_.isEmpty() ? 0 : SQL_NTS; }

private:
    // Belongs to Qt's connection and is not freed here.
    void* dbc_ = nullptr;
    QByteArray catalog_;
};

// The backend for one ODBC connection. It overrides opening, the catalogue lists and bound
// execution, and takes the rest from QtSqlBackend.
class OdbcBackend : public QtSqlBackend {
public:
    // Connects with the ODBC DSN parameter and, if given, DATABASE NAME, USER NAME and PASSWORD.
    // Failure at any step throws EDBEngineError.
    void Open(const QMap<QString, QString>& params) override
    {
        // Drivers load and unload unixODBC's installer library; kept loaded,
        // what it holds stays in a module the leak check can name.
        static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            throw EDBEngineError(VqeErr::NoClient,
                                 QStringLiteral("Qt's ODBC driver (libqt6sql6-odbc) is not installed"));
        QSqlDatabase db = AddConnection(QStringLiteral("QODBC"), QStringLiteral("odbc"));
        // Qt's driver puts "DSN=" before the name; the parameters' values
        // cannot add attributes of their own to the connection string.
        const QString dsn = params.value(QStringLiteral("ODBC DSN"));
        // Refuses an empty name and one with a semicolon, an equals sign, braces or square
        // brackets, as these have a meaning in a connection string.
        if (dsn.isEmpty() || dsn.contains(QRegularExpression(QStringLiteral(R"([;={}\[\]])"))))
            throw EDBEngineError(VqeErr::CannotOpen,
                                 QStringLiteral("\"%1\" is not a valid ODBC data source name").arg(dsn));
        QString name = dsn;
        const QString database = params.value(QStringLiteral("DATABASE NAME"));
        // The database name may hold such characters because it is set in braces, where a closing
        // brace is written twice: "a}b" becomes ";DATABASE={a}}b}".
        if (!database.isEmpty())
            name += QStringLiteral(";DATABASE={") + QString(database).replace(QLatin1Char('}'), QStringLiteral("}}"))
                    + QLatin1Char('}');
        db.setDatabaseName(name);
        const QString user = params.value(QStringLiteral("USER NAME"));
        const QString password = params.value(QStringLiteral("PASSWORD"));
        // Two errors are reported, first a general one that names the data source, then the
        // driver's own text. A native code that is not a number becomes 0.
        if (!db.open(user, password)) {
            const QSqlError e = db.lastError();
            throw EDBEngineError(
                QList<TDBError>{TDBError{VqeErr::CannotOpen, 0,
                                         QStringLiteral("Cannot connect to the ODBC data source \"%1\"").arg(dsn)},
                                TDBError{VqeErr::CannotOpen, e.nativeErrorCode().toInt(), e.text()}});
        }
    }

    // Asks once for each kind and sorts within the kind, so the result has tables first, then
    // views, then system tables if wanted. Without a connection handle it is empty.
    QList<TVqeTableInfo> Tables(bool systemTables) override
    {
        QList<TVqeTableInfo> tables;
        const Catalog catalog(db());
        if (!catalog.valid()) return tables;
        // The 3 asks for TABLE_NAME in the result of SQLTables. The two flags are derived from the
        // kind that was asked for, not from the rows.
        auto add = [&](const char* kind) {
            QList<QStringList> rows = catalog.rows(
                [&](SQLHSTMT st) {
                    return SQLTables(st, catalog.cat(), catalog.catLen(), nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(const_cast<char*>(kind)), SQL_NTS);
                },
                {3});
            QStringList names;
            for (const QStringList& r : std::as_const(rows)) names << r[0];
            names.sort(Qt::CaseInsensitive);
            const QString k = QString::fromLatin1(kind);
            for (const QString& n : std::as_const(names))
                tables.append(TVqeTableInfo{n, QString(), k, k == u"VIEW", k == u"SYSTEM TABLE"});
        };
        add("TABLE");
        add("VIEW");
        if (systemTables) add("SYSTEM TABLE");
        return tables;
    }

    // Describes a table's columns from SQLColumns; a table that yields no rows gives an empty
    // list, which callers can read as a missing table.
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
            // Empty text turns into 0 here and for the scale, as with types that have no decimal
            // digits.
            col.Size = r[2].toInt();
            col.Scale = r[3].toInt();
            // In ODBC a NULLABLE of 0 means that nulls are not allowed. A driver that answers
            // "unknown" leaves the column not required.
            col.Required = r[4] == u"0";
            col.Default = r[5];
            const QString type = col.TypeName.toUpper();
            // The first part found in the type name decides, so BIGINT becomes ftInteger and
            // VARBINARY ftBlob. A name with none of these parts, such as DECIMAL, is given as
            // ftString.
            col.Type = type.contains(u"INT")                                                           ? ftInteger
                       : type.contains(u"CHAR") || type.contains(u"TEXT")                              ? ftString
                       : type.contains(u"DATE") || type.contains(u"TIME")                              ? ftDateTime
                       : type.contains(u"FLOAT") || type.contains(u"DOUBLE") || type.contains(u"REAL") ? ftFloat
                       : type.contains(u"BLOB") || type.contains(u"BINARY") || type.contains(u"BYTEA") ? ftBlob
                                                                                                       : ftString;
            columns.append(col);
        }
        return columns;
    }

    // A statement with values runs with them bound by the driver manager
    // with their exact lengths (TOdbcStatement); a driver that cannot
    // prepare it goes Qt's way.
    TVqeResult ExecuteBound(const QString& sql, const QList<TVqeParam>& params) override
    {
        TOdbcStatement statement(OdbcConnectionHandle(db()));
        // The way back to Qt is open only until the statement is prepared. Later failures throw,
        // so a statement that may have run is not run a second time.
        if (!statement.valid() || !statement.prepare(sql)) return QtSqlBackend::ExecuteBound(sql, params);
        QList<QVariant> values;
        for (const TVqeParam& p : params) {
            // Null and empty values are bound as an invalid QVariant. For the binary types
            // toLatin1 makes one byte of each character, so U+00E9 becomes the byte E9 where UTF-8
            // would give two.
            if (p.Value.isNull() || p.Value.isEmpty()) values << QVariant();
            else if (p.Type == ftBlob || p.Type == ftGraphic || p.Type == ftBytes || p.Type == ftVarBytes)
                values << QVariant(p.Value.toString().toLatin1());
            else values << QVariantOfValue(p.Value);
        }
        if (!statement.bind(values) || !statement.execute())
            throw EDBEngineError(
                QList<TDBError>{TDBError{VqeErr::SqlError, statement.nativeError(),
                                         QStringLiteral("The statement failed: %1").arg(sql.left(200))},
                                TDBError{VqeErr::SqlError, statement.nativeError(), statement.error()}});
        TVqeResult result;
        if (statement.givesRows()) {
            QList<TOdbcColumn> columns;
            QList<QList<QVariant>> rows;
            // The columns are described before the rows are read, and a failure of either throws
            // instead of returning part of a result.
            if (!statement.describe(columns) || !statement.fetch(-1, rows))
                throw EDBEngineError(
                    QList<TDBError>{TDBError{VqeErr::SqlError, statement.nativeError(),
                                             QStringLiteral("Reading the rows failed: %1").arg(sql.left(200))},
                                    TDBError{VqeErr::SqlError, statement.nativeError(), statement.error()}});
            result.HasRows = true;
            for (const TOdbcColumn& c : std::as_const(columns))
                result.Fields.emplace_back(c.Name, QtSqlFieldType(c.Type), c.Length);
            for (const QList<QVariant>& row : std::as_const(rows)) {
                // One row's values, apart from the outer list of the same name that holds the
                // bound parameters.
                std::vector<Variant> values;
                for (const QVariant& v : row) values.push_back(QtSqlValue(v));
                result.Rows.push_back(std::move(values));
            }
            return result;
        }
        // Reached by statements that give no rows; a row set returns above with RowsAffected
        // untouched.
        result.RowsAffected = statement.rowsAffected();
        return result;
    }

    // Puts the primary key first and then the other indexes, joining the rows that ODBC gives for
    // single columns into one entry for each index.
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
            // KEY_SEQ is compared as a number, since as text "10" would come before "2".
            std::sort(sorted.begin(), sorted.end(),
                      [](const QStringList& a, const QStringList& b) { return a[1].toInt() < b[1].toInt(); });
            for (const QStringList& r : std::as_const(sorted)) {
                index.Columns << r[0];
                // The primary key rows carry no direction, so ascending is entered to keep
                // Descending as long as Columns.
                index.Descending << false;
            }
            indexes.append(index);
        }
        // SQL_INDEX_ALL asks for indexes that are not unique as well. SQL_QUICK lets the driver
        // leave out row and page counts that are not at hand, and those are not read here.
        const QList<QStringList> stats = catalog.rows(
            [&](SQLHSTMT st) {
                return SQLStatistics(st, catalog.cat(), catalog.catLen(), nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(const_cast<char*>(t.constData())), SQL_NTS,
                                     SQL_INDEX_ALL, SQL_QUICK);
            },
            {4, 6, 7, 9, 10});
        for (const QStringList& r : stats) {
            // Passes over the row about the table itself, rows without an index name, and the
            // index behind the primary key, which would otherwise be listed twice. When no key
            // name was reported, the name PRIMARY, which MySQL and MariaDB use, marks that index.
            if (r[2].toInt() == SQL_TABLE_STAT || r[1].isEmpty() || r[1] == pkName
                || (pkName.isEmpty() && r[1] == u"PRIMARY"))
                continue;
            // A change of name begins a new index, which relies on an index's rows following one
            // another, as SQLStatistics orders them. Two rows of BYNAME, for LAST and FIRST, thus
            // give one index with two columns. NON_UNIQUE of "0" means unique.
            if (indexes.isEmpty() || indexes.last().Name != r[1] || indexes.last().Primary)
                indexes.append(TVqeIndex{r[1], {}, {}, false, r[0] == u"0"});
            indexes.last().Columns << r[3];
            // Anything but "D" counts as ascending, also when the driver reports no order.
            indexes.last().Descending << (r[4] == u"D");
        }
        return indexes;
    }
};

} // namespace

// SQL_FETCH_FIRST covers the user's and the system's data sources together.
QList<OdbcDataSource> OdbcDataSources() { return enumerate(SQL_FETCH_FIRST); }

// Works like enumerate but asks for driver descriptions. The attribute buffer is filled by
// SQLDrivers and not used further.
QStringList OdbcDrivers()
{
    QStringList drivers;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return drivers;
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

std::unique_ptr<TVqeBackend> CreateOdbcBackend() { return std::make_unique<OdbcBackend>(); }
