#include "OdbcBackend.h"

#include "vqe/Errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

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
        sources.append(OdbcDataSource{QString::fromUtf8(reinterpret_cast<char*>(name)),
                                      QString::fromUtf8(reinterpret_cast<char*>(desc))});
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return sources;
}

TFieldType typeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return ftBoolean;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QTime: return ftTime;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    default: return ftString;
    }
}

Variant toVariant(const QVariant& v)
{
    if (v.isNull())
        return Variant::null();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: return Variant(static_cast<long long>(v.toLongLong()));
    case QMetaType::Double: case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QByteArray: return Variant(QString::fromLatin1(v.toByteArray()));
    default: return Variant(v.toString());
    }
}

QAtomicInt counter;

class OdbcBackend : public TVqeBackend {
public:
    ~OdbcBackend() override
    {
        if (!connection_.isEmpty()) {
            { QSqlDatabase::database(connection_, false).close(); }
            QSqlDatabase::removeDatabase(connection_);
        }
    }

    void Open(const QMap<QString, QString>& params) override
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            throw EDBEngineError(VqeErr::NoClient, QStringLiteral("Qt's ODBC driver (libqt6sql6-odbc) is not installed"));
        connection_ = QStringLiteral("vqe-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connection_);
        const QString dsn = params.value(QStringLiteral("ODBC DSN"));
        QString name = QStringLiteral("DSN=") + dsn;
        const QString database = params.value(QStringLiteral("DATABASE NAME"));
        if (!database.isEmpty())
            name += QStringLiteral(";DATABASE=") + database;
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

    QSqlDatabase db() const { return QSqlDatabase::database(connection_, false); }

    [[noreturn]] void fail(const QSqlError& e, const QString& what) const
    {
        throw EDBEngineError(QList<TDBError>{TDBError{VqeErr::SqlError, e.nativeErrorCode().toInt(), what},
                                             TDBError{VqeErr::SqlError, e.nativeErrorCode().toInt(), e.text()}});
    }

    TVqeResult Execute(const QString& sql) override
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(q.lastError(), QStringLiteral("The statement failed: %1").arg(sql.left(200)));
        TVqeResult r;
        r.HasRows = q.isSelect();
        if (!r.HasRows) {
            r.RowsAffected = q.numRowsAffected();
            return r;
        }
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c)
            r.Fields.emplace_back(rec.fieldName(c), typeOf(rec.field(c).metaType()), std::max(0, rec.field(c).length()));
        while (q.next()) {
            std::vector<Variant> row;
            for (int c = 0; c < rec.count(); ++c)
                row.push_back(toVariant(q.value(c)));
            r.Rows.push_back(std::move(row));
        }
        return r;
    }

    void Prepare(const QString& sql) override
    {
        QSqlQuery q(db());
        if (!q.prepare(sql))
            fail(q.lastError(), QStringLiteral("Invalid statement: %1").arg(sql.left(200)));
    }

    void StartTransaction(TTransIsolation) override
    {
        if (inTransaction_)
            throw EDBEngineError(VqeErr::Transaction, QStringLiteral("A transaction is already active"));
        if (!db().transaction())
            fail(db().lastError(), QStringLiteral("Cannot start a transaction"));
        inTransaction_ = true;
    }
    void Commit() override
    {
        if (!inTransaction_)
            throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
        inTransaction_ = false;
        if (!db().commit())
            fail(db().lastError(), QStringLiteral("Cannot commit"));
    }
    void Rollback() override
    {
        if (!inTransaction_)
            throw EDBEngineError(VqeErr::Transaction, QStringLiteral("No transaction is active"));
        inTransaction_ = false;
        if (!db().rollback())
            fail(db().lastError(), QStringLiteral("Cannot roll back"));
    }
    bool InTransaction() const override { return inTransaction_; }

    QList<TVqeTableInfo> Tables(bool systemTables) override
    {
        QList<TVqeTableInfo> tables;
        auto add = [&](QSql::TableType type, const QString& kind) {
            QStringList names = db().tables(type);
            names.sort(Qt::CaseInsensitive);
            for (const QString& n : std::as_const(names))
                tables.append(TVqeTableInfo{n, QString(), kind, type == QSql::Views, type == QSql::SystemTables});
        };
        add(QSql::Tables, QStringLiteral("TABLE"));
        add(QSql::Views, QStringLiteral("VIEW"));
        if (systemTables)
            add(QSql::SystemTables, QStringLiteral("SYSTEM TABLE"));
        return tables;
    }

    QList<TVqeColumn> Columns(const QString& table) override
    {
        QList<TVqeColumn> columns;
        const QSqlRecord rec = db().record(table);
        for (int c = 0; c < rec.count(); ++c) {
            const QSqlField f = rec.field(c);
            TVqeColumn col;
            col.Name = f.name();
            col.Type = typeOf(f.metaType());
            col.TypeName = QString::fromLatin1(f.metaType().name());
            col.Size = std::max(0, f.length());
            col.Scale = std::max(0, f.precision());
            col.Required = f.requiredStatus() == QSqlField::Required;
            col.Default = f.defaultValue().toString();
            columns.append(col);
        }
        return columns;
    }

    QList<TVqeIndex> Indexes(const QString& table) override
    {
        QList<TVqeIndex> indexes;
        const QSqlIndex pk = db().primaryIndex(table);
        if (!pk.isEmpty()) {
            TVqeIndex index{pk.name(), {}, {}, true, true};
            for (int i = 0; i < pk.count(); ++i) {
                index.Columns.append(pk.fieldName(i));
                index.Descending.append(pk.isDescending(i));
            }
            indexes.append(index);
        }
        return indexes;
    }

    TVqeResult OpenTable(const QString& table) override
    {
        return Execute(QStringLiteral("SELECT * FROM ") + db().driver()->escapeIdentifier(table, QSqlDriver::TableName));
    }

private:
    QString connection_;
    bool inTransaction_ = false;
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
