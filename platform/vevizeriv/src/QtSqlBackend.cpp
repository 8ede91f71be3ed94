// The backends on Qt SQL: SQLite, MariaDB ("MySQL"), Firebird and ODBC.
// Each reads its catalog in its own way: SQLite's schema table and
// pragmas, information_schema, Firebird's RDB$ tables, ODBC's catalog calls.
#include "Backend.h"
#include "Procedures.h"

#include "data/OdbcStatements.h"
#include "data/QtValues.h"
#include "data/SqlNames.h"

#include "vevizeriv/Errors.h"
#include "vevizeriv/Firebird.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include <dlfcn.h>

namespace vevizeriv {
namespace {

// Qt keeps its connections in a process-wide registry by name. Numbering them gives each backend
// its own entry, so that two backends on the same database do not replace each other's connection.
QAtomicInt connectionCounter;

[[noreturn]] void connectFailed(const QString& message)
{
    throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed, message);
}

[[noreturn]] void requestFailed(const QString& message)
{
    throw TVEVizerivError(TVEVizerivErrorCodes::Failed, message);
}

// A statement's failure: code 21 when the connection to the server is
// lost (the server went down, a network failure), else the general code.
[[noreturn]] void statementFailed(const QSqlError& error)
{
    // The codes are compared as text because Qt hands native codes over as strings. The error type
    // alone is not enough: a driver can report a lost server as an ordinary statement error, and
    // then only the native code tells.
    static const QStringList lostConnection = {
        QStringLiteral("2002"),      QStringLiteral("2003"),
        QStringLiteral("2006"),      QStringLiteral("2013"), // MariaDB
        QStringLiteral("335544721"), QStringLiteral("335544726"),
        QStringLiteral("335544727"), // Firebird
        QStringLiteral("335544741"), QStringLiteral("335544856"),
        QStringLiteral("-902"), // -902: Firebird's SQL code of a lost connection
    };
    const bool lost = error.type() == QSqlError::ConnectionError || lostConnection.contains(error.nativeErrorCode());
    throw TVEVizerivError(lost ? TVEVizerivErrorCodes::ConnectionFailed : TVEVizerivErrorCodes::Failed,
                          error.text().trimmed());
}

} // namespace

// Stands outside the unnamed namespaces because Procedures.cpp declares this function itself and
// links to it. Both signatures have to stay the same.
QVariant toQVariant(const TParam& p) { return QVariantOfParam(p); }

namespace {

Variant toVariant(const QVariant& v) { return VariantOfQVariant(v); }

TFieldType toFieldType(const QMetaType& type) { return FieldTypeOfMetaType(type); }

} // namespace

namespace {

// Takes blanks off the end only, so leading blanks and other white space that belong to a name
// survive.
QString rtrim(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    s.truncate(n);
    return s;
}

// ODBC drivers load unixODBC's installer library to read their settings
// and unload it at disconnect; what it keeps is then in no module.  Loaded
// once for the life of the process, it stays where the leak check of the
// test runs can name it (scripts/lsan.supp).
void pinOdbcInstaller()
{
    // A function-local static is initialised once, even with several threads connecting.
    // RTLD_NODELETE keeps the library mapped when the driver later closes its own handle. A failed
    // load gives null and does not stop the connection attempt.
    static void* const handle = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)handle;
}

QString firebirdIsql()
{
    // The names that belong to Firebird alone are tried first, since unixODBC also installs a
    // program called isql.
    for (const char* name : {"isql-fb", "isql-firebird", "isql"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

// The rows of a statement on a forward-only Qt query.
class QtRowCursor : public RowCursor {
public:
    // The query is built on the connection but not executed yet; openCursor runs the statement on
    // `q` and fills `fields` afterwards.
    explicit QtRowCursor(const QSqlDatabase& db) : q(db) {}
    std::vector<std::vector<Variant>> fetch(int count) override
    {
        return q.isSelect() && q.record().count() > 0 ? rowsOf(q, count) : std::vector<std::vector<Variant>>{};
    }
    // Up to `count` further rows of `q` (-1: all).
    static std::vector<std::vector<Variant>> rowsOf(QSqlQuery& q, qsizetype count)
    {
        std::vector<std::vector<Variant>> rows;
        const int columns = q.record().count();
        // The count is tested before next() is called. Otherwise the query would step onto a row
        // that is never stored: with count 2, rows 1 and 2 are read and the following fetch starts
        // at row 3.
        while ((count < 0 || qsizetype(rows.size()) < count) && q.next()) {
            std::vector<Variant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i) row.push_back(toVariant(q.value(i)));
            rows.push_back(std::move(row));
        }
        // next() gives false at the end of the rows and on a failure alike, and only lastError
        // tells them apart. Without this test a broken connection would look like a short result.
        if (q.lastError().isValid()) statementFailed(q.lastError());
        return rows;
    }
    QSqlQuery q;
};

// The fields of a statement the driver manager ran.
std::vector<TFieldDef> odbcFields(TOdbcStatement& statement)
{
    // The columns have to be described before rows are fetched, so execute and OdbcRowCursor both
    // call this ahead of odbcRows.
    QList<TOdbcColumn> columns;
    if (!statement.describe(columns)) requestFailed(statement.error());
    std::vector<TFieldDef> fields;
    for (const TOdbcColumn& c : std::as_const(columns))
        fields.push_back(TFieldDef{c.Name, toFieldType(c.Type), c.Length});
    return fields;
}

// Up to `count` further rows (-1: all) of a statement the driver manager
// ran, its fields described.
std::vector<std::vector<Variant>> odbcRows(TOdbcStatement& statement, qsizetype count)
{
    QList<QList<QVariant>> read;
    if (!statement.fetch(count, read)) requestFailed(statement.error());
    std::vector<std::vector<Variant>> rows;
    rows.reserve(std::size_t(read.size()));
    for (const QList<QVariant>& r : std::as_const(read)) {
        std::vector<Variant> row;
        row.reserve(std::size_t(r.size()));
        for (const QVariant& v : r) row.push_back(toVariant(v));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows of a statement the driver manager ran, read on demand.
class OdbcRowCursor : public RowCursor {
public:
    explicit OdbcRowCursor(std::unique_ptr<TOdbcStatement> statement) : statement_(std::move(statement))
    {
        // A statement without rows leaves `fields` empty, and fetch takes that as its sign to
        // return nothing without touching the driver.
        if (statement_->givesRows()) fields = odbcFields(*statement_);
    }
    std::vector<std::vector<Variant>> fetch(int count) override
    {
        return fields.empty() ? std::vector<std::vector<Variant>>{} : odbcRows(*statement_, count);
    }

private:
    std::unique_ptr<TOdbcStatement> statement_;
};

// One connection of Qt SQL, with the dialect deciding which catalog is asked and how. The class
// holds the connection's name and no QSqlDatabase, because Qt wants every copy gone before a
// connection is removed. Methods fetch a short-lived handle through database() instead. Statements
// go through execute or openCursor, and the name lists through column or, on ODBC, odbcCatalog.
class QtSqlBackend : public Backend {
public:
    QtSqlBackend(QString qtDriver, TVEVizerivDialect dialect, QString driverName)
        : qtDriver_(std::move(qtDriver)), dialect_(dialect), driverName_(std::move(driverName)),
          connName_(QStringLiteral("vevizeriv-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {}
    ~QtSqlBackend() override { close(); }

    void open(const TStringList& params) override
    {
        // An object can be opened again. The earlier connection has to leave the registry first,
        // as the new one is added under the same name.
        close();
        if (!QSqlDatabase::isDriverAvailable(qtDriver_))
            connectFailed(QStringLiteral("The %1 driver cannot be loaded: Qt's %2 driver is not installed")
                              .arg(driverName_, qtDriver_));
        const QString database = paramValue(params, QStringLiteral("Database"));
        const QString user = paramValue(params, QStringLiteral("User_Name"));
        const QString password = paramValue(params, QStringLiteral("Password"));
        const QString host = paramValue(params, QStringLiteral("HostName"));
        const QString port = paramValue(params, QStringLiteral("Port"));
        // The database object is gone before a failure closes the connection.
        const QString error = configureAndOpen(params, database, user, password, host, port);
        // A null string means success, so the test is isNull and not isEmpty. schema_ is set only
        // once the connection stands.
        if (!error.isNull()) fail(error);
        schema_ = database;
    }

    QString configureAndOpen(const TStringList& params, const QString& database, const QString& user,
                             const QString& password, const QString& host, const QString& port)
    {
        // From here on the name is registered, even if opening fails later. Setting added_ at once
        // lets close() remove the entry on the error paths too.
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver_, connName_);
        added_ = true;
        switch (dialect_) {
        case TVEVizerivDialect::Sqlite:
            // SQLite creates a missing file when it opens one, so a mistyped path would give an
            // empty database instead of an error. The file is therefore checked first.
            if (database.isEmpty() || !QFileInfo(database).isFile())
                return QStringLiteral("The database file \"%1\" does not exist").arg(database);
            db.setDatabaseName(database);
            break;
        case TVEVizerivDialect::MySQL:
            db.setHostName(host.isEmpty() ? QStringLiteral("localhost") : host);
            if (!port.isEmpty()) db.setPort(port.toInt());
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=60"));
            break;
        case TVEVizerivDialect::Firebird:
            // The database value may hold host, port and path together, or name a file that has
            // yet to be created. openFirebird settles this before the login is set, and a non-null
            // text from it ends the attempt.
            if (const QString e = openFirebird(db, params, database); !e.isNull()) return e;
            db.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
            db.setPassword(password);
            // Names and text travel as UTF-8 both ways.
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            break;
        case TVEVizerivDialect::Odbc:
            pinOdbcInstaller();
            db.setDatabaseName(database);
            db.setUserName(user);
            db.setPassword(password);
            break;
        case TVEVizerivDialect::RezaVeza: break;
        }
        if (!db.open()) {
            const QString e = db.lastError().text().trimmed();
            // An empty driver message is replaced, since a null string returned from here would be
            // read by open() as success.
            return e.isEmpty() ? QStringLiteral("The %1 connection cannot be opened").arg(driverName_) : e;
        }
        return {};
    }

    void close() override
    {
        // A second call, or one on an object that was never opened, does nothing, so open(),
        // fail() and the destructor can all call this freely.
        if (!added_) return;
        {
            // The inner block ends the life of `db` before removeDatabase is called. With a copy
            // still alive Qt warns that the connection is in use, and its queries stop working.
            // The false argument keeps the lookup from opening the connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(connName_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(connName_);
        added_ = false;
    }

    // added_ is tested first, so Qt is not asked for a name that is not registered. The false
    // argument keeps a mere question from opening the connection.
    bool isOpen() const override { return added_ && QSqlDatabase::database(connName_, false).isOpen(); }
    TVEVizerivDialect dialect() const override { return dialect_; }
    TDatabaseMetaData metaData() const override
    {
        TDatabaseMetaData m = DialectMetaData(dialect_);
        if (dialect_ == TVEVizerivDialect::Odbc) {
            // The data source's own quotes: MariaDB's take "\"" for a
            // string unless the server runs with ANSI_QUOTES.
            const TSqlQuotes q = OdbcIdentifierQuotes(OdbcConnectionHandle(database()));
            m.QuoteStart = q.Open;
            m.QuoteEnd = q.Close;
        }
        return m;
    }

    QStringList schemaNames() override
    {
        if (dialect_ != TVEVizerivDialect::MySQL) return {};
        return column(QStringLiteral("SELECT schema_name FROM information_schema.schemata ORDER BY schema_name"), {});
    }

    QStringList tableNames(const QString& schema, TTableScopes scope, bool systemTables) override
    {
        QStringList names;
        switch (dialect_) {
        case TVEVizerivDialect::Sqlite: {
            QStringList types;
            if (scope & tsTable) types << QStringLiteral("'table'");
            if (scope & tsView) types << QStringLiteral("'view'");
            // With no kind asked for, the list would become IN (), which is not valid SQL in every
            // dialect, so the answer is given without a query. The other dialects below do the
            // same.
            if (types.isEmpty()) return {};
            QString sql = QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN (%1)").arg(types.join(u','));
            // An underscore in LIKE stands for any character, so it is escaped to mean itself.
            // sqlite_sequence is left out this way, while a user's table named sqliteX stays in
            // the list.
            if (!systemTables && !(scope & tsSysTable))
                sql += QStringLiteral(" AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
            names = column(sql, {});
            break;
        }
        case TVEVizerivDialect::MySQL: {
            QStringList types;
            if (scope & tsTable) types << QStringLiteral("'BASE TABLE'");
            if (scope & tsView) types << QStringLiteral("'VIEW'");
            if (systemTables || (scope & tsSysTable)) types << QStringLiteral("'SYSTEM VIEW'");
            if (types.isEmpty()) return {};
            names = column(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = ? "
                                          "AND table_type IN (%1)")
                               .arg(types.join(u',')),
                           {mysqlSchema(schema)});
            break;
        }
        case TVEVizerivDialect::Firebird: {
            // Firebird keeps tables and views in one catalog table, and only views have
            // RDB$VIEW_BLR set. Each kind asked for adds one condition and they are joined by OR.
            // The parentheses keep the test for user objects together with its own kind.
            QStringList conditions;
            const QString user = QStringLiteral("COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
            if (scope & tsTable) conditions << QStringLiteral("(RDB$VIEW_BLR IS NULL AND %1)").arg(user);
            if (scope & tsView) conditions << QStringLiteral("(RDB$VIEW_BLR IS NOT NULL AND %1)").arg(user);
            if (systemTables || (scope & tsSysTable)) conditions << QStringLiteral("COALESCE(RDB$SYSTEM_FLAG, 0) <> 0");
            if (conditions.isEmpty()) return {};
            names = column(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE ")
                               + conditions.join(QStringLiteral(" OR ")),
                           {});
            break;
        }
        case TVEVizerivDialect::Odbc: {
            QByteArrayList types;
            if (scope & tsTable) types << "TABLE";
            if (scope & tsView) types << "VIEW";
            if (systemTables || (scope & tsSysTable)) types << "SYSTEM TABLE";
            // One catalog call is made for each kind, and its names are appended to the same list.
            // Column 3 of the SQLTables result is the table name. The sort at the end mixes the
            // kinds into one order.
            for (QByteArray& type : types)
                odbcCatalog(
                    [&](SQLHSTMT stmt, SQLCHAR* cat, SQLSMALLINT catLength) {
                        return SQLTables(stmt, cat, catLength, nullptr, 0, nullptr, 0,
                                         reinterpret_cast<SQLCHAR*>(type.data()), SQLSMALLINT(type.size()));
                    },
                    3, names);
            break;
        }
        case TVEVizerivDialect::RezaVeza: break;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QStringList fieldNames(const QString& table, const QString& schema) override
    {
        // The names keep the order of the columns in the table, so unlike the other lists this one
        // is not sorted.
        switch (dialect_) {
        case TVEVizerivDialect::Sqlite:
            return column(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        case TVEVizerivDialect::MySQL:
            return column(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = ? "
                                         "AND table_name = ? ORDER BY ordinal_position"),
                          {mysqlSchema(schema), table});
        case TVEVizerivDialect::Firebird:
            return column(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                         "ORDER BY RDB$FIELD_POSITION"),
                          {table});
        case TVEVizerivDialect::Odbc: {
            QStringList names;
            // SQLColumns reads its table argument as a search pattern in which an underscore
            // matches any character. Escaping keeps the columns of AXB out of the list for A_B.
            QByteArray t = odbcPattern(table);
            odbcCatalog(
                [&](SQLHSTMT stmt, SQLCHAR* cat, SQLSMALLINT catLength) {
                    return SQLColumns(stmt, cat, catLength, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()),
                                      SQLSMALLINT(t.size()), nullptr, 0);
                },
                4, names);
            return names;
        }
        case TVEVizerivDialect::RezaVeza: break;
        }
        return {};
    }

    QStringList indexNames(const QString& table, const QString& schema) override
    {
        QStringList names;
        switch (dialect_) {
        case TVEVizerivDialect::Sqlite:
            names = column(QStringLiteral("SELECT name FROM pragma_index_list(?)"), {table});
            break;
        case TVEVizerivDialect::MySQL:
            names = column(QStringLiteral("SELECT DISTINCT index_name FROM information_schema.statistics "
                                          "WHERE table_schema = ? AND table_name = ?"),
                           {mysqlSchema(schema), table});
            break;
        case TVEVizerivDialect::Firebird:
            names =
                column(QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = ?"), {table});
            break;
        case TVEVizerivDialect::Odbc:
            // SQLStatistics takes the table name literally, so the plain UTF-8 bytes are passed
            // and not odbcPattern's result. The lambda holds its own copy of them and is mutable
            // because the call wants a pointer that is not const.
            odbcCatalog(
                [t = table.toUtf8()](SQLHSTMT stmt, SQLCHAR* cat, SQLSMALLINT catLength) mutable {
                    return SQLStatistics(stmt, cat, catLength, nullptr, 0, reinterpret_cast<SQLCHAR*>(t.data()),
                                         SQLSMALLINT(t.size()), SQL_INDEX_ALL, SQL_QUICK);
                },
                6, names);
            // SQLStatistics may add a row about the table itself, whose index name is null and
            // arrives here as empty. An index on several columns comes as one row for each column.
            // Both are cleared away, so an index is listed once.
            names.removeAll(QString());
            names.removeDuplicates();
            break;
        case TVEVizerivDialect::RezaVeza: break;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QStringList procedureNames(const QString& schema) override
    {
        QStringList names;
        switch (dialect_) {
        // There is nothing to list, but a closed connection still raises as it does for the other
        // dialects. The package lists below do the same.
        case TVEVizerivDialect::Sqlite: checkOpen(); break;
        case TVEVizerivDialect::MySQL:
            names =
                column(QStringLiteral("SELECT routine_name FROM information_schema.routines WHERE routine_schema = ? "
                                      "AND routine_type = 'PROCEDURE'"),
                       {mysqlSchema(schema)});
            break;
        case TVEVizerivDialect::Firebird:
            // A package's procedures are listed with their package.
            names = column(
                QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                               "AND RDB$PACKAGE_NAME IS NULL"),
                {});
            break;
        case TVEVizerivDialect::Odbc:
            odbcCatalog(
                [](SQLHSTMT stmt, SQLCHAR* cat, SQLSMALLINT catLength) {
                    return SQLProcedures(stmt, cat, catLength, nullptr, 0, nullptr, 0);
                },
                3, names);
            break;
        case TVEVizerivDialect::RezaVeza: break;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QStringList packageProcedureNames(const QString& package, const QString&) override
    {
        QStringList names;
        if (dialect_ == TVEVizerivDialect::Firebird) {
            names = column(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME = ?"),
                           {package});
            for (QString& n : names) n = n.trimmed();
            std::sort(names.begin(), names.end());
        } else {
            checkOpen();
        }
        return names;
    }

    QStringList packageNames(const QString&) override
    {
        QStringList names;
        if (dialect_ == TVEVizerivDialect::Firebird) {
            names = column(
                QStringLiteral("SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), {});
            for (QString& n : names) n = n.trimmed();
            std::sort(names.begin(), names.end());
        } else {
            checkOpen();
        }
        return names;
    }

    // Runs the statement on `q`, binding `params` in order; output, in/out
    // and result parameters receive their values.
    static void run(QSqlQuery& q, const QString& sql, TParams* params)
    {
        // Forward-only has to be set before the statement is executed. It lets the driver hand
        // rows through without caching them all, which suits rowsOf, since that only ever calls
        // next().
        q.setForwardOnly(true);
        // Without parameters the text is executed directly and never prepared.
        if (!params || params->Count() == 0) {
            if (!q.exec(sql)) statementFailed(q.lastError());
        } else {
            if (!q.prepare(sql)) statementFailed(q.lastError());
            for (int i = 0; i < params->Count(); ++i) {
                const TParam& p = *params->Items(i);
                const QSql::ParamType dir = p.ParamType == ptOutput || p.ParamType == ptResult ? QSql::Out
                                            : p.ParamType == ptInputOutput                     ? QSql::InOut
                                                                                               : QSql::In;
                q.addBindValue(toQVariant(p), dir);
            }
            if (!q.exec()) statementFailed(q.lastError());
            // Output values exist only after exec, so they are collected in a second pass. Bound
            // values are addressed by position, which equals the parameter's index because each
            // parameter was bound in the first pass. Inputs and parameters of unknown direction
            // keep their values.
            for (int i = 0; i < params->Count(); ++i) {
                TParam& p = *params->Items(i);
                if (p.ParamType != ptInput && p.ParamType != ptUnknown) p.SetValue(toVariant(q.boundValue(i)));
            }
        }
    }

    static std::vector<TFieldDef> fieldsOf(const QSqlQuery& q)
    {
        std::vector<TFieldDef> fields;
        const QSqlRecord rec = q.record();
        const QStringList names = SqlResultColumnNames(q);
        // A field of unknown length has -1 in Qt, which is stored as 0.
        for (int i = 0; i < rec.count(); ++i)
            fields.push_back(
                TFieldDef{names.at(i), toFieldType(rec.field(i).metaType()), std::max(0, rec.field(i).length())});
        return fields;
    }

    // Firebird answers EXECUTE PROCEDURE's one row of outputs for as long
    // as it is asked.
    bool singleRow(const QString& sql) const
    {
        // The pattern is anchored at the start and ignores case: "  execute procedure P" matches,
        // and "SELECT * FROM P" does not.
        static const QRegularExpression executeProcedure(QStringLiteral("^\\s*EXECUTE\\s+PROCEDURE\\b"),
                                                         QRegularExpression::CaseInsensitiveOption);
        return dialect_ == TVEVizerivDialect::Firebird && executeProcedure.match(sql).hasMatch();
    }

    int execute(const QString& sql, TParams* params, QueryRows* rows) override
    {
        QSqlDatabase db = database();
        checkOpen();
        traced(sql);
        // A null statement means that Qt's way applies, and the code goes on below. Otherwise the
        // rows have to be read before the statement goes out of scope at the end of this block.
        if (std::unique_ptr<TOdbcStatement> statement = odbcStatement(sql, params)) {
            if (rows && statement->givesRows()) {
                rows->fields = odbcFields(*statement);
                rows->rows = odbcRows(*statement, rows->limit);
            }
            return int(statement->rowsAffected());
        }
        QSqlQuery q(db);
        run(q, sql, params);
        // A statement without columns has no rows to read (Qt's Firebird
        // driver fails reading EXECUTE PROCEDURE of a procedure without
        // outputs).
        if (rows && q.isSelect() && q.record().count() > 0) {
            // The limit is set in the caller's object and stays there. It has to be in place
            // before rowsOf is called, or the loop over the repeated row would not end.
            if (singleRow(sql)) rows->limit = 1;
            rows->fields = fieldsOf(q);
            rows->rows = QtRowCursor::rowsOf(q, rows->limit);
        }
        // Qt gives -1 where the driver cannot tell the number of rows.
        return q.numRowsAffected();
    }

    std::unique_ptr<RowCursor> openCursor(const QString& sql, TParams* params) override
    {
        // A cursor would go on fetching the same row here, so the base class's version is used for
        // this kind of statement.
        if (singleRow(sql)) return Backend::openCursor(sql, params);
        QSqlDatabase db = database();
        checkOpen();
        traced(sql);
        if (std::unique_ptr<TOdbcStatement> statement = odbcStatement(sql, params))
            return std::make_unique<OdbcRowCursor>(std::move(statement));
        // The cursor owns the query, so the rows stay readable after this method returns. It still
        // depends on the connection, and should be gone before close() removes that. If run
        // raises, the cursor is released with it.
        auto cursor = std::make_unique<QtRowCursor>(db);
        run(cursor->q, sql, params);
        if (cursor->q.isSelect()) cursor->fields = fieldsOf(cursor->q);
        return cursor;
    }

    QStringList primaryKeyFields(const QString& table, const QString& schema) override
    {
        // The catalogs by the exact name (Qt's primaryIndex takes a name
        // that looks quoted as quoted, and folds Firebird's names).
        switch (dialect_) {
        // `pk` is the column's position within the key, counted from 1, and 0 for a column outside
        // it. It therefore serves both as filter and as order.
        case TVEVizerivDialect::Sqlite:
            return column(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
        case TVEVizerivDialect::Firebird:
            return column(QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                                         "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                         "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = ? "
                                         "ORDER BY s.RDB$FIELD_POSITION"),
                          {table});
        case TVEVizerivDialect::MySQL:
            return column(QStringLiteral("SELECT column_name FROM information_schema.key_column_usage "
                                         "WHERE table_schema = ? AND table_name = ? AND constraint_name = 'PRIMARY' "
                                         "ORDER BY ordinal_position"),
                          {mysqlSchema(schema), table});
        case TVEVizerivDialect::Odbc: {
            // COLUMN_NAME (4) in key order (KEY_SEQ, 5).
            checkOpen();
            void* dbc = OdbcConnectionHandle(database());
            // The wide call: MariaDB's driver finds no key of a table with
            // a non-Latin name given as UTF-8 bytes.
            std::u16string catalog = QString::fromUtf8(OdbcCurrentCatalog(dbc)).toStdU16String();
            // Both strings own the buffers whose pointers the lambda passes on, so they have to
            // outlive the call below. SQLPrimaryKeysW counts its lengths in characters and not in
            // bytes, which is what size() gives for UTF-16 units. An empty catalog is passed as
            // null.
            std::u16string t = table.toStdU16String();
            QList<QStringList> keys =
                OdbcCatalogRows(dbc,
                                [&](void* stmt) {
                                    return short(SQLPrimaryKeysW(
                                        static_cast<SQLHSTMT>(stmt),
                                        catalog.empty() ? nullptr : reinterpret_cast<SQLWCHAR*>(catalog.data()),
                                        SQLSMALLINT(catalog.size()), nullptr, 0, reinterpret_cast<SQLWCHAR*>(t.data()),
                                        SQLSMALLINT(t.size())));
                                },
                                {4, 5});
            // Each row holds the column name at 0 and its key position at 1, in the order asked
            // for. The position is compared as a number, because as text "10" would come before
            // "2".
            std::sort(keys.begin(), keys.end(),
                      [](const QStringList& a, const QStringList& b) { return a[1].toInt() < b[1].toInt(); });
            QStringList names;
            for (const QStringList& k : std::as_const(keys)) names << k[0];
            return names;
        }
        case TVEVizerivDialect::RezaVeza: break;
        }
        QSqlDatabase db = database();
        checkOpen();
        const QSqlIndex index = db.primaryIndex(table);
        QStringList names;
        for (int i = 0; i < index.count(); ++i) names << index.fieldName(i);
        return names;
    }

    int call(const QString& name, const QString& schema, TParams* params, QueryRows* rows) override
    {
        // The procedure's name as typed (or as the lists offer it).
        const TDatabaseMetaData meta = metaData();
        QString qualified = QuoteTypedName(meta, name);
        // Only MySQL gets the schema in front, each part quoted separately, as in
        // `shop`.`add_order`. Quoting both as one name would make the dot part of the name.
        if (!schema.isEmpty() && dialect_ == TVEVizerivDialect::MySQL)
            qualified = QuoteTypedName(meta, schema) + u'.' + qualified;
        switch (dialect_) {
        case TVEVizerivDialect::Firebird: return firebirdCall(*this, qualified, params, rows);
        case TVEVizerivDialect::Sqlite: requestFailed(QStringLiteral("SQLite has no stored procedures"));
        case TVEVizerivDialect::MySQL: checkOpen(); return mysqlCall(*this, database(), qualified, params, rows);
        default: {
            // Each parameter gets a marker, outputs included, as run binds them all. With inputs
            // only, execute takes the driver manager's way; as soon as one parameter is an output,
            // odbcStatement declines and Qt binds it with its direction.
            QStringList marks;
            for (int i = 0; params && i < params->Count(); ++i) marks << QStringLiteral("?");
            return execute(QStringLiteral("CALL %1(%2)").arg(qualified, marks.join(u',')), params, rows);
        }
        }
    }

    std::vector<ProcedureParam> procedureParams(const QString& name, const QString& schema) override
    {
        checkOpen();
        switch (dialect_) {
        case TVEVizerivDialect::MySQL: return mysqlProcedureParams(*this, name, schema.isEmpty() ? schema_ : schema);
        case TVEVizerivDialect::Firebird: return firebirdProcedureParams(*this, name);
        // Dialects without a reader here give an empty list and no error, so a caller cannot tell
        // that from a procedure without parameters.
        default: return {};
        }
    }

    void beginTransaction() override
    {
        QSqlDatabase db = database();
        checkOpen();
        // Transaction errors pass through statementFailed too, so a server lost in the middle of a
        // transaction is reported with the connection code.
        if (!db.transaction()) statementFailed(db.lastError());
    }
    void commit() override
    {
        QSqlDatabase db = database();
        if (!db.commit()) statementFailed(db.lastError());
    }
    void rollback() override
    {
        QSqlDatabase db = database();
        if (!db.rollback()) statementFailed(db.lastError());
    }

private:
    [[noreturn]] void fail(const QString& message)
    {
        // Closing comes before the throw, so a failed open leaves nothing registered and the
        // object can be opened again.
        close();
        connectFailed(message);
    }

    // Returns a handle that shares the connection. With false it does not reopen one that is
    // closed, so callers use checkOpen to get a clear error. Handles should stay local, since
    // close() needs all of them gone.
    QSqlDatabase database() const { return QSqlDatabase::database(connName_, false); }

    // A statement with input values on an ODBC connection, run by the
    // driver manager with each value's exact length (Qt's driver counts a
    // text's terminating zero, which MariaDB's driver then stores); null
    // where the statement goes Qt's way (no values, output parameters, a
    // statement the driver cannot prepare, which Qt's way then reports).
    std::unique_ptr<TOdbcStatement> odbcStatement(const QString& sql, TParams* params)
    {
        // Without values Qt's driver has no text to bind, so such statements are left to it.
        if (dialect_ != TVEVizerivDialect::Odbc || !params || params->Count() == 0) return nullptr;
        QList<QVariant> values;
        for (int i = 0; i < params->Count(); ++i) {
            const TParam& p = *params->Items(i);
            if (p.ParamType != ptInput && p.ParamType != ptUnknown) return nullptr;
            values << toQVariant(p);
        }
        auto statement = std::make_unique<TOdbcStatement>(OdbcConnectionHandle(database()));
        // Up to here nothing has been executed, so handing the statement over to Qt is harmless.
        // From bind and execute on a failure raises instead: the statement may already have had an
        // effect, and a second try on Qt's way could repeat it.
        if (!statement->valid() || !statement->prepare(sql)) return nullptr;
        if (!statement->bind(values) || !statement->execute()) requestFailed(statement->error());
        return statement;
    }

    void checkOpen() const
    {
        if (!isOpen()) connectFailed(QStringLiteral("The %1 connection is not open").arg(driverName_));
    }

    QString mysqlSchema(const QString& schema) const { return schema.isEmpty() ? schema_ : schema; }

    // The first column of a catalog query's rows, right-trimmed (Firebird's
    // names are fixed-width).  A server gone mid-listing raises.
    QStringList column(const QString& sql, const QVariantList& binds)
    {
        QSqlDatabase db = database();
        checkOpen();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        traced(sql);
        // Table and schema names reach the catalog as bound values, in the order of the markers,
        // so a name with a quote in it needs no escaping.
        if (!q.prepare(sql)) statementFailed(q.lastError());
        for (const QVariant& v : binds) q.addBindValue(v);
        if (!q.exec()) statementFailed(q.lastError());
        QStringList names;
        while (q.next())
            names << (dialect_ == TVEVizerivDialect::Firebird ? rtrim(q.value(0).toString()) : q.value(0).toString());
        if (q.lastError().isValid()) statementFailed(q.lastError());
        return names;
    }

    // The first asked column of a catalog call's rows on the ODBC
    // connection; the call gets the statement handle, the current
    // catalog (null where none: a MariaDB server otherwise answers for
    // every database) and its length.
    template <class Call>
    void odbcCatalog(Call call, SQLUSMALLINT col, QStringList& out)
    {
        checkOpen();
        void* dbc = OdbcConnectionHandle(database());
        if (!dbc) requestFailed(QStringLiteral("The ODBC connection has no handle"));
        // `cat` points into this array, so it has to stay alive and unchanged until the catalog
        // call has returned.
        QByteArray catalog = OdbcCurrentCatalog(dbc);
        SQLCHAR* cat = catalog.isEmpty() ? nullptr : reinterpret_cast<SQLCHAR*>(catalog.data());
        const SQLSMALLINT catLength = catalog.isEmpty() ? 0 : SQLSMALLINT(catalog.size());
        // `ok` separates a failed call from one that found nothing. Both would otherwise give an
        // empty list, and a failure would look like a database without tables.
        bool ok = false;
        const QList<QStringList> rows = OdbcCatalogRows(
            dbc, [&](void* stmt) { return short(call(static_cast<SQLHSTMT>(stmt), cat, catLength)); }, {int(col)}, &ok);
        if (!ok) requestFailed(QStringLiteral("The ODBC catalog call failed"));
        for (const QStringList& r : rows) out << r.value(0);
    }

    // A name as a catalog call's pattern argument that matches only itself.
    QByteArray odbcPattern(const QString& name) { return OdbcExactPattern(OdbcConnectionHandle(database()), name); }

    QString openFirebird(QSqlDatabase& db, const TStringList& params, const QString& database)
    {
        PrepareFirebirdEnvironment();
        // Recognises host/port:path. "alpha/3050:/data/a.fdb" gives the host alpha, the port 3050
        // and the path /data/a.fdb. A local path such as "/data/a.fdb" does not match, because the
        // host part needs at least one character before the first slash.
        static const QRegularExpression remote(QStringLiteral("^([^/:\\\\]+)/(\\d+):(.+)$"));
        const QRegularExpressionMatch m = remote.match(database);
        if (m.hasMatch()) {
            db.setHostName(m.captured(1));
            db.setPort(m.captured(2).toInt());
            db.setDatabaseName(m.captured(3));
            return {};
        }
        if (database.isEmpty()) return QStringLiteral("The %1 connection names no database").arg(driverName_);
        const QString create = paramValue(params, QStringLiteral("CreateDatabase"));
        // A database is created only on request and only where no file exists, so an existing one
        // is never overwritten. A remote database has returned above, and the setting does not
        // apply to it.
        if (!QFileInfo::exists(database) && create.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            if (const QString e = createFirebirdDatabase(database); !e.isNull()) return e;
        }
        db.setDatabaseName(database);
        return {};
    }

    // Makes an empty database file for the embedded engine with isql-fb.
    QString createFirebirdDatabase(const QString& file)
    {
        const QString isql = firebirdIsql();
        if (isql.isEmpty()) return QStringLiteral("Cannot create \"%1\": isql-fb is not installed").arg(file);
        // isql does not create missing directories, so they are made first. If that fails, the
        // test for the file at the end reports it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QString literal = file;
        // The path stands in a quoted SQL string, where a quote is written twice: o'neil.fdb
        // becomes o''neil.fdb.
        literal.replace(u'\'', QStringLiteral("''"));
        QProcess p;
        p.start(isql, {QStringLiteral("-q")});
        if (!p.waitForStarted(30000)) return QStringLiteral("Cannot create \"%1\": isql-fb does not start").arg(file);
        // Text columns hold UTF-8 unless a column says otherwise.
        p.write(
            QStringLiteral("SET NAMES UTF8;\nCREATE DATABASE '%1' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\nQUIT;\n")
                .arg(literal)
                .toUtf8());
        // Closing the channel after writing marks the end of the input, so isql does not wait for
        // more commands.
        p.closeWriteChannel();
        // After a minute the process is killed. The second wait lets it really end before the
        // QProcess object is destroyed.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        // Success is judged by the file and not by the exit code. What isql wrote to its error
        // output becomes the reason in the message.
        if (!QFileInfo::exists(file))
            return QStringLiteral("Cannot create \"%1\": %2")
                .arg(file, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return {};
    }

    QString qtDriver_;
    TVEVizerivDialect dialect_;
    QString driverName_;
    // Fixed for the life of the object and used again by each open().
    QString connName_;
    // The database of the last successful open, used as the schema where a MySQL catalog query is
    // given none.
    QString schema_;
    // True while the name is in Qt's registry, which is not the same as open: after a failed
    // attempt it stays true until close() has run.
    bool added_ = false;
};

} // namespace

// Driver names are matched exactly, including case, and an unknown one gives null, which the
// caller has to test. Three names share the Firebird dialect and Qt's QIBASE driver. They differ
// only in the name that error messages show.
std::unique_ptr<Backend> createQtSqlBackend(const QString& driverName)
{
    if (driverName == QLatin1String("Sqlite"))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QSQLITE"), TVEVizerivDialect::Sqlite, driverName);
    if (driverName == QLatin1String("MySQL"))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QMYSQL"), TVEVizerivDialect::MySQL, driverName);
    if (driverName == QLatin1String("Firebird") || driverName == QLatin1String("Quillite")
        || driverName == QLatin1String("Mosspack"))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QIBASE"), TVEVizerivDialect::Firebird, driverName);
    if (driverName == QLatin1String("Odbc"))
        return std::make_unique<QtSqlBackend>(QStringLiteral("QODBC"), TVEVizerivDialect::Odbc, driverName);
    return nullptr;
}

} // namespace vevizeriv
