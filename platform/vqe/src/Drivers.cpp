/*
 * Holds the tables of built-in drivers with their parameters and turns a driver name into a new
 * backend object. CreateBackend asks the factories registered at run time first, then the kinds
 * implemented here, then the built-in table, whose remaining entries only yield an error naming
 * the missing client library, and last ODBC. The tables and the factory map are function-local
 * statics, built on first use and shared by all callers. Driver names are matched without regard
 * to case throughout.
 */
#include "Drivers.h"

#include "FirebirdBackend.h"
#include "OdbcBackend.h"
#include "SqliteBackend.h"

#include "vqe/Errors.h"

#include <QMap>

namespace {

// Parameters shared by several drivers, so that their defaults and help texts agree. They consist
// of pointers to literals only and are therefore initialized before any code runs, which lets the
// tables below be built even during the start-up of another source file.
const VqeParam LangDriver{"LANGDRIVER", "", "The language driver: character set and sort order of texts"};
const VqeParam OpenMode{"OPEN MODE", "READ/WRITE", "READ/WRITE or READ ONLY"};
const VqeParam UserName{"USER NAME", "", "The user name to log in with"};
const VqeParam Password{"PASSWORD", "", "The password to log in with (kept in the configuration file)"};
const VqeParam ServerName{"SERVER NAME", "", "The server (or service) to connect to"};
const VqeParam SchemaCacheSize{"SCHEMA CACHE SIZE", "8", "How many tables' structures are cached"};
const VqeParam SchemaCacheDir{"SCHEMA CACHE DIR", "", "The folder of the structure cache"};
const VqeParam SqlQryMode{"SQLQRYMODE", "", "Where queries run: SERVER, LOCAL or empty for both"};
const VqeParam MaxRows{"MAX ROWS", "-1", "The most rows a query fetches (-1: no limit)"};
const VqeParam EnableBcd{"ENABLE BCD", "FALSE", "Decimal columns as BCD fields"};

// Takes the driver's own parameters by value and appends the nine common ones, so the specific
// ones come first: MSSQL passes one and gets ten.
QList<VqeParam> serverParams(QList<VqeParam> own)
{
    own +=
        {ServerName, UserName, OpenMode, SchemaCacheSize, LangDriver, SqlQryMode, MaxRows, SchemaCacheDir, EnableBcd};
    return own;
}

} // namespace

// The list is built once and never changed, so references and pointers into it stay valid while
// the program runs. In each entry the INIT parameters come before the DB OPEN ones. An entry with
// a text in its last field must not be given a backend here without also getting a branch in
// CreateBackend, which otherwise reports that client as missing.
const QList<VqeDriver>& BuiltInDrivers()
{
    static const QList<VqeDriver> drivers = {
        {"STANDARD",
         {{"TYPE", "FILE", "The driver's kind"}, LangDriver},
         {{"PATH", "", "The folder of the tables"},
          {"DEFAULT DRIVER", "PARADOX", "The table type of tables without extension: PARADOX or DBASE"},
          EnableBcd},
         ""},
        {"SQLITE",
         {{"TYPE", "SERVER", "The driver's kind"}, LangDriver},
         {{"DATABASE NAME", "", "The SQLite database file"}, UserName, OpenMode, LangDriver, SchemaCacheDir},
         ""},
        {"QUILLITE",
         {{"TYPE", "SERVER", "The driver's kind"}, LangDriver},
         {{"DATABASE NAME", "", "The database: a file's path (embedded) or host/port:file (a server)"},
          UserName,
          Password,
          OpenMode,
          LangDriver,
          SqlQryMode,
          MaxRows},
         ""},
        {"MSACCESS",
         {{"TYPE", "SERVER", "The driver's kind"}, LangDriver},
         {{"DATABASE NAME", "", "The Access database file (.mdb)"},
          UserName,
          Password,
          {"SYSTEM DATABASE", "", "The Access system database (.mdw)"},
          OpenMode,
          LangDriver},
         "the Access database engine"},
        {"ORACLE",
         {{"TYPE", "SERVER", "The driver's kind"},
          {"VENDOR INIT", "OCI.DLL", "The Oracle client library"},
          {"DLL32", "VQORA8.DLL", "The driver library"}},
         serverParams({{"NET PROTOCOL", "", "The network protocol of the client"},
                       {"LIST SYNONYMS", "NONE", "NONE, PRIVATE or ALL"}}),
         "Oracle client library (OCI.DLL, libclntsh.so)"},
        {"MSSQL",
         {{"TYPE", "SERVER", "The driver's kind"}},
         serverParams({{"DATABASE NAME", "", "The database on the server"}}),
         "SQL Server client library (NTWDBLIB.DLL)"},
        {"SYBASE",
         {{"TYPE", "SERVER", "The driver's kind"}},
         serverParams({{"DATABASE NAME", "", "The database on the server"}}),
         "Sybase client library (LIBCT.DLL, libct.so)"},
        {"INFORMIX",
         {{"TYPE", "SERVER", "The driver's kind"}},
         serverParams({{"DATABASE NAME", "", "The database on the server"}}),
         "Informix client library (ISQLT09A.DLL, libifsql.so)"},
        {"DB2",
         {{"TYPE", "SERVER", "The driver's kind"}},
         serverParams({{"DB2 DSN", "", "The DB2 data source"}}),
         "DB2 call-level interface (db2cli.dll, libdb2.so)"},
    };
    return drivers;
}

// Returns a pointer into the static list, which the caller must not delete, or null for a name
// that is not built in, such as that of an ODBC driver.
const VqeDriver* FindBuiltInDriver(const QString& name)
{
    for (const VqeDriver& d : BuiltInDrivers())
        if (name.compare(QLatin1String(d.Name), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Kept apart from the built-in table because an ODBC driver has no entry of its own there.
const QList<VqeParam>& OdbcOpenParams()
{
    static const QList<VqeParam> params = {{"ODBC DSN", "", "The ODBC data source"},
                                           {"DATABASE NAME", "", "The database the data source opens"},
                                           UserName,
                                           Password,
                                           OpenMode,
                                           LangDriver};
    return params;
}

const QList<VqeParam>& OdbcInitParams()
{
    static const QList<VqeParam> params = {{"TYPE", "SERVER", "The driver's kind"},
                                           {"ODBC DRIVER", "", "The ODBC driver's name"}};
    return params;
}

namespace {
// Being created at the first call, the map is ready even for a registration made by a static
// initializer in another source file.
QMap<QString, TVqeBackendFactory>& registered()
{
    static QMap<QString, TVqeBackendFactory> map;
    return map;
}
} // namespace

// The upper-case key makes "Oracle" and "ORACLE" the same driver. Registering a name again
// replaces the earlier factory.
void RegisterVQEBackend(const QString& driverName, TVqeBackendFactory factory)
{
    registered().insert(driverName.toUpper(), std::move(factory));
}

// Removing a name that was not registered does nothing. Afterwards CreateBackend falls back to its
// built-in choice for that name.
void UnregisterVQEBackend(const QString& driverName) { registered().remove(driverName.toUpper()); }

std::unique_ptr<TVqeBackend> CreateSqliteBackend() { return std::make_unique<SqliteBackend>(); }

// The order of the tests is the precedence. A registered factory goes first, so it can replace a
// built-in kind or supply one that has no engine here.
std::unique_ptr<TVqeBackend> CreateBackend(const QString& driver, bool odbc)
{
    if (const auto it = registered().constFind(driver.toUpper()); it != registered().cend()) return (*it)();
    if (driver.compare(u"STANDARD", Qt::CaseInsensitive) == 0) return std::make_unique<StandardBackend>();
    if (driver.compare(u"SQLITE", Qt::CaseInsensitive) == 0) return std::make_unique<SqliteBackend>();
    if (driver.compare(u"QUILLITE", Qt::CaseInsensitive) == 0) return CreateFirebirdBackend();
    // The built-in kinds that open have returned above, so a match here is a driver that needs a
    // client library. This comes before the ODBC test: ORACLE raises NoClient even when odbc is
    // true.
    if (const VqeDriver* d = FindBuiltInDriver(driver))
        throw EDBEngineError(VqeErr::NoClient,
                             QStringLiteral("Cannot load the %1 driver: the %2 is not installed on this system")
                                 .arg(QLatin1String(d->Name), QLatin1String(d->MissingClient)));
    if (odbc) return CreateOdbcBackend();
    throw EDBEngineError(VqeErr::UnknownDriver, QStringLiteral("Unknown driver: %1").arg(driver));
}
