// The DadoVAD connection over Qt SQL: connecting by a definition of the
// manager, and the name lists of each engine's own catalog.
#include "dadovad/Connection.h"

#include "Catalog.h"
#include "dadovad/Manager.h"
#include "vevizeriv/Firebird.h"
#include "vevizeriv/LoginDialog.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

#include <dlfcn.h>

namespace {

// Numbers the Qt connection names ("dadovad-0", "dadovad-1"), which must differ within the
// process. Atomic, so components created in different threads do not get the same name.
QAtomicInt connectionCounter;

// Expects the base driver's ID in exactly this spelling, as the comparison minds case; anything
// else gives an empty name.
QString qtDriverOf(const QString& baseID)
{
    if (baseID == QLatin1String("SQLite")) return QStringLiteral("QSQLITE");
    if (baseID == QLatin1String("MySQL")) return QStringLiteral("QMYSQL");
    if (baseID == QLatin1String("FB")) return QStringLiteral("QIBASE");
    if (baseID == QLatin1String("PG")) return QStringLiteral("QPSQL");
    if (baseID == QLatin1String("ODBC")) return QStringLiteral("QODBC");
    return {};
}

TDVDialect dialectOf(const QString& baseID)
{
    if (baseID == QLatin1String("SQLite")) return TDVDialect::SQLite;
    if (baseID == QLatin1String("MySQL")) return TDVDialect::MySQL;
    if (baseID == QLatin1String("FB")) return TDVDialect::FB;
    if (baseID == QLatin1String("PG")) return TDVDialect::PG;
    if (baseID == QLatin1String("ODBC")) return TDVDialect::ODBC;
    return TDVDialect::Other;
}

// The first entry of that name wins, ignoring case. A missing parameter gives a null string, which
// callers testing isEmpty treat like one left blank.
QString param(const TDVParams& params, const char* name)
{
    for (const auto& [n, v] : params) {
        if (n.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return v;
    }
    return {};
}

const QRegularExpression& firebirdRemoteForm()
{
    // Host, port and path: "db1/3050:/data/a.fdb" gives "db1", "3050" and "/data/a.fdb". A plain
    // path does not match: "/data/a.fdb" has nothing before its first slash, and "C:\data\a.fdb"
    // has a colon where the host must end with a slash.
    static const QRegularExpression remote(QStringLiteral("^([^/:\\\\]+)/(\\d+):(.+)$"));
    return remote;
}

// Whether connecting takes a login: a server of MariaDB or PostgreSQL, or
// Firebird in its remote form.
bool takesLogin(TDVDialect dialect, const TDVParams& params)
{
    switch (dialect) {
    case TDVDialect::MySQL:
    case TDVDialect::PG: return true;
    case TDVDialect::FB:
        // A local Firebird file, with neither a Server nor a remote form, connects without asking.
        return !param(params, "Server").isEmpty() || firebirdRemoteForm().match(param(params, "Database")).hasMatch();
    default: return false;
    }
}

// Configures the Qt database from the definition's parameters; an error
// text when it cannot be.
QString configure(QSqlDatabase& db, TDVDialect dialect, const TDVParams& params)
{
    const QString database = param(params, "Database");
    const QString server = param(params, "Server");
    const QString port = param(params, "Port");
    switch (dialect) {
    case TDVDialect::SQLite:
        // SQLite would create a missing file on opening, so a mistyped path would look like an
        // empty database; it is refused here instead.
        if (database.isEmpty() || !QFileInfo(database).isFile())
            return QStringLiteral("The database file \"%1\" does not exist").arg(database);
        db.setDatabaseName(database);
        return {};
    case TDVDialect::FB: {
        PrepareFirebirdEnvironment();
        const QRegularExpressionMatch m = firebirdRemoteForm().match(database);
        // The remote form names its own host and port, so the Server and Port parameters are not
        // looked at in this branch.
        if (m.hasMatch()) {
            db.setHostName(m.captured(1));
            db.setPort(m.captured(2).toInt());
            db.setDatabaseName(m.captured(3));
        } else {
            if (database.isEmpty()) return QStringLiteral("The connection definition names no database");
            if (!server.isEmpty()) {
                db.setHostName(server);
                if (!port.isEmpty()) db.setPort(port.toInt());
            } else if (!QFileInfo::exists(database)) {
                return QStringLiteral("The database file \"%1\" does not exist").arg(database);
            }
            db.setDatabaseName(database);
        }
        const QString user = param(params, "User_Name");
        db.setUserName(user.isEmpty() ? QStringLiteral("SYSDBA") : user);
        // Has the Firebird client exchange text as UTF-8. Connect options take effect at open, so
        // they have to be set before it.
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        break;
    }
    case TDVDialect::MySQL:
    case TDVDialect::PG:
        db.setHostName(server.isEmpty() ? QStringLiteral("127.0.0.1") : server);
        if (!port.isEmpty()) db.setPort(port.toInt());
        db.setDatabaseName(database);
        db.setUserName(param(params, "User_Name"));
        // The limits are in seconds: an unreachable server fails after about 10 instead of
        // blocking the caller for the system's own timeout.
        db.setConnectOptions(dialect == TDVDialect::MySQL
                                 ? QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=60")
                                 : QStringLiteral("connect_timeout=10"));
        break;
    case TDVDialect::ODBC: {
        // The SQLite ODBC driver's setup library asks the installer library
        // for its settings; keep it loaded for the process.
        static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        // The ODBC driver of Qt takes a data source name or a whole connection string as the
        // database name; Database goes before DataSource.
        db.setDatabaseName(database.isEmpty() ? param(params, "DataSource") : database);
        db.setUserName(param(params, "User_Name"));
        break;
    }
    case TDVDialect::Other: break;
    }
    db.setPassword(param(params, "Password"));
    // A null string means success. The caller tests isNull, so each failure above must return a
    // text.
    return {};
}

} // namespace

TDVConnection::TDVConnection(TComponent* owner)
    : TComponent(owner), connName_(QStringLiteral("dadovad-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

TDVConnection::~TDVConnection()
{
    // No events from a component that is going.
    AfterDisconnect = nullptr;
    // Qt keeps its connections in a process-wide list, so the entry must be taken out before the
    // component that knows its name is gone.
    doDisconnect();
}

void TDVConnection::SetConnectionDefName(const QString& name)
{
    // Setting the same name again keeps an open connection; another name closes it first, as it
    // was opened by the old definition.
    if (name == defName_) return;
    Close();
    defName_ = name;
}

namespace {
// The connection's own parameters over the definition's.
void overlay(TDVParams& params, const TDVParams& own)
{
    for (const auto& [name, value] : own) {
        bool found = false;
        // No break on a match: all entries of that name get the value. With "Port=3306" in the
        // definition and "port=3307" here, the result is "Port=3307"; a name not found is
        // appended.
        for (auto& [n, v] : params) {
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                v = value;
                found = true;
            }
        }
        if (!found) params.append({name, value});
    }
}
} // namespace

// Foretells, without connecting, whether doConnect will call login; its conditions must be kept in
// step with those there. A definition that cannot be read gives false, and the error shows when
// the connection is really made.
bool TDVConnection::AsksForLogin()
{
    if (!LoginPrompt || defName_.isEmpty()) return false;
    try {
        TDVParams params = DVManager().ConnectionParams(defName_);
        overlay(params, Params);
        const QString base = DVManager().GetBaseDriverID(param(params, "DriverID"));
        return !base.isEmpty() && takesLogin(dialectOf(base), params) && param(params, "Password").isEmpty();
    } catch (const Exception&) {
        return false;
    }
}

// Copies the settings, not the state: the source's open connection and transaction stay its own. A
// different definition name closes this connection on the way.
void TDVConnection::Assign(const TDVConnection& source)
{
    SetConnectionDefName(source.defName_);
    LoginPrompt = source.LoginPrompt;
    OnLogin = source.OnLogin;
    DriverName = source.DriverName;
    Params = source.Params;
}

QString TDVConnection::DriverID()
{
    const TDVConnectionDef* def = DVManager().GetConnectionDefs().FindConnectionDef(defName_);
    // An unknown definition gives an empty ID, which dialectOf turns into Other.
    return def ? DVManager().GetBaseDriverID(def->DriverID()) : QString();
}

bool TDVConnection::Connected() const { return connected_; }

void TDVConnection::SetConnected(bool connected)
{
    if (connected == connected_) return;
    if (connected) doConnect();
    else doDisconnect();
}

void TDVConnection::doConnect()
{
    if (defName_.isEmpty()) throw EDVException(QStringLiteral("The connection has no connection definition"));
    TDVParams params = DVManager().ConnectionParams(defName_);
    overlay(params, Params);
    const QString driver = param(params, "DriverID");
    const QString base = DVManager().GetBaseDriverID(driver);
    if (base.isEmpty())
        throw EDVException(
            QStringLiteral("Connection definition \"%1\": the driver \"%2\" is unknown").arg(defName_, driver));
    // These checks come before the login, so nobody is asked for a password for a connection that
    // cannot be made.
    if (!DVHasBackend(base))
        throw EDVException(
            QStringLiteral("Connection definition \"%1\": the %2 driver cannot connect here").arg(defName_, base));
    const QString qtDriver = qtDriverOf(base);
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw EDVException(
            QStringLiteral("The %1 driver cannot be loaded: Qt's %2 driver is not installed").arg(base, qtDriver));
    const TDVDialect dialect = dialectOf(base);
    // Asks only if no password is given; one from the definition or from Params connects silently.
    if (LoginPrompt && takesLogin(dialect, params) && param(params, "Password").isEmpty()) login(params);
    QString error;
    {
        // The block ends the life of the handle before removeDatabase below; Qt warns of a
        // connection still in use if a handle remains.
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, connName_);
        error = configure(db, dialect, params);
        if (error.isNull() && !db.open()) {
            error = db.lastError().text().trimmed();
            // The driver may give no text. Without this one a failed open could leave the error
            // null and pass for success below.
            if (error.isEmpty()) error = QStringLiteral("The connection cannot be opened");
        }
    }
    if (!error.isNull()) {
        // Takes the failed entry out of Qt's list, so the next attempt starts afresh under the
        // same name.
        QSqlDatabase::removeDatabase(connName_);
        throw EDVException(QStringLiteral("Connection definition \"%1\": %2").arg(defName_, error));
    }
    dialect_ = dialect;
    connected_ = true;
    // Called last, when the connection is already marked open, so the handler can use it.
    if (AfterConnect) AfterConnect(this);
}

void TDVConnection::login(TDVParams& params)
{
    QString user = param(params, "User_Name");
    QString password;
    // A handler replaces the dialog entirely. Cancelling the dialog throws EAbort before any Qt
    // database was added, so there is nothing to undo.
    if (OnLogin) OnLogin(this, user, password);
    else if (!LoginDialog(defName_, user, password)) throw EAbort();
    // Into this connect's copy of the parameters only.
    overlay(params, {{QStringLiteral("User_Name"), user}, {QStringLiteral("Password"), password}});
}

void TDVConnection::doDisconnect()
{
    if (!connected_) return;
    {
        // The false keeps Qt from opening a closed database just to close it. The block again ends
        // the handle before the name is removed.
        QSqlDatabase db = QSqlDatabase::database(connName_, false);
        if (inTransaction_) db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(connName_);
    inTransaction_ = false;
    connected_ = false;
    // The state is cleared before the event, so a handler finds the connection closed.
    if (AfterDisconnect) AfterDisconnect(this);
}

// Connects if need be, and so can throw or ask for a login. Callers should let go of the handle
// before the connection closes, for the reason given in doConnect.
QSqlDatabase TDVConnection::Database()
{
    Open();
    return QSqlDatabase::database(connName_, false);
}

TDVDialect TDVConnection::Dialect()
{
    // While closed, the dialect comes from the definition, so names can be encoded and decoded
    // without connecting.
    if (connected_) return dialect_;
    return dialectOf(DriverID());
}

TDVConnectionMetadata TDVConnection::GetConnectionMetadataIntf()
{
    TDVConnectionMetadata m;
    m.Kind = Dialect();
    m.NameParts = DialectNameParts(m.Kind);
    m.GeneratorSupported = m.Kind == TDVDialect::FB || m.Kind == TDVDialect::PG;
    return m;
}

QString TDVConnection::EncodeObjectName(const QString& catalog, const QString& schema, const QString& baseObject,
                                        const QString& object)
{
    return DVEncodeObjectName(Dialect(), TDVParsedName{catalog, schema, baseObject, object});
}

TDVParsedName TDVConnection::DecodeObjectName(const QString& name) { return DVDecodeObjectName(Dialect(), name); }

QStringList TDVConnection::GetCatalogNames(const QString& pattern)
{
    // The catalog returns all names here and the pattern is applied afterwards; table, generator
    // and procedure names hand it on to the catalog instead.
    return dadovad::filterLike(dadovad::Catalog(*this).catalogNames(), pattern);
}

QStringList TDVConnection::GetSchemaNames(const QString& catalog, const QString& pattern)
{
    return dadovad::filterLike(dadovad::Catalog(*this).schemaNames(catalog), pattern);
}

QStringList TDVConnection::GetTableNames(const QString& catalog, const QString& schema, const QString& pattern,
                                         TDVTableKinds kinds, TDVObjectScopes scopes)
{
    return dadovad::Catalog(*this).tableNames(catalog, schema, pattern, kinds, scopes);
}

QStringList TDVConnection::GetFieldNames(const QString& catalog, const QString& schema, const QString& table,
                                         const QString& pattern)
{
    return dadovad::filterLike(dadovad::Catalog(*this).fieldNames(catalog, schema, table), pattern);
}

QStringList TDVConnection::GetKeyFieldNames(const QString& catalog, const QString& schema, const QString& table,
                                            const QString& pattern)
{
    QStringList names;
    // Takes the key's columns from the same rows the metadata query delivers, in their order.
    for (const dadovad::Row& r : dadovad::Catalog(*this).primaryKeyFields(catalog, schema, table))
        names << r.value(QStringLiteral("COLUMN_NAME"));
    return dadovad::filterLike(names, pattern);
}

QStringList TDVConnection::GetGeneratorNames(const QString& catalog, const QString& schema, const QString& pattern,
                                             TDVObjectScopes scopes)
{
    return dadovad::Catalog(*this).generatorNames(catalog, schema, pattern, scopes);
}

QStringList TDVConnection::GetStoredProcNames(const QString& catalog, const QString& schema, const QString& package,
                                              const QString& pattern, TDVObjectScopes scopes)
{
    (void)package;
    return dadovad::Catalog(*this).procedureNames(catalog, schema, pattern, scopes);
}

int TDVConnection::ExecSQL(const QString& sql)
{
    QSqlQuery q(Database());
    if (!q.exec(sql)) throw EDVException(q.lastError().text().trimmed());
    // Qt gives -1 where the number of rows cannot be determined.
    return q.numRowsAffected();
}

void TDVConnection::StartTransaction()
{
    // Opens the connection first, so a transaction can be the first thing asked of it.
    // Transactions do not nest: a second start throws.
    QSqlDatabase db = Database();
    if (inTransaction_) throw EDVException(QStringLiteral("A transaction is active already"));
    if (!db.transaction())
        throw EDVException(QStringLiteral("The transaction cannot start: %1").arg(db.lastError().text().trimmed()));
    // Set only after the driver agreed; doDisconnect relies on it to decide whether to roll back.
    inTransaction_ = true;
}

void TDVConnection::Commit()
{
    // Checked before Database(), which would otherwise open a closed connection only to find
    // nothing to commit.
    if (!inTransaction_) throw EDVException(QStringLiteral("No transaction is active"));
    QSqlDatabase db = Database();
    inTransaction_ = false;
    if (!db.commit())
        throw EDVException(QStringLiteral("The transaction cannot commit: %1").arg(db.lastError().text().trimmed()));
}

void TDVConnection::Rollback()
{
    if (!inTransaction_) throw EDVException(QStringLiteral("No transaction is active"));
    QSqlDatabase db = Database();
    inTransaction_ = false;
    if (!db.rollback())
        throw EDVException(QStringLiteral("The transaction cannot roll back: %1").arg(db.lastError().text().trimmed()));
}

TDVTransaction::~TDVTransaction()
{
    // Rolls back a transaction left without Commit or Rollback, for example by an exception.
    // InTransaction is asked too, because the connection may have ended it meanwhile, as
    // disconnecting does. An exception leaving a destructor would end the program, hence the
    // catch.
    if (active_ && connection_ && connection_->InTransaction()) {
        try {
            connection_->Rollback();
        } catch (const Exception&) {
            // The connection is gone; so is the transaction.
        }
    }
}

void TDVTransaction::StartTransaction()
{
    connection_->StartTransaction();
    // Stays false if the start throws, so the destructor does not roll back a transaction that was
    // already running on the connection.
    active_ = true;
}

void TDVTransaction::Commit()
{
    // Cleared first, so the destructor does not try a rollback after a commit that threw.
    active_ = false;
    connection_->Commit();
}

void TDVTransaction::Rollback()
{
    active_ = false;
    connection_->Rollback();
}
