// The alias parameter value lists and their client files (see CfgRev.h).
#include "classicdbbrowser/CfgRev.h"

#include "hostcore/Settings.h"
#include "rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace CfgRev {

namespace {

// Splits at LF and drops one trailing CR, so files with either line ending read alike:
// "a\r\nb\r\n" gives "a", "b" and a last empty line.
QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> out = text.split('\n');
    for (QByteArray& l : out)
        if (l.endsWith('\r'))
            l.chop(1);
    return out;
}

// A missing value and an empty one both come back as nullopt, so callers can fall back with a
// single test.
std::optional<QString> settingText(const QString& key, const QString& name)
{
    kx::SettingsStore& store = kx::SettingsStore::instance();
    const std::optional<kx::SettingsValue> v = store.value(key, name);
    if (!v || v->text.isEmpty())
        return std::nullopt;
    return v->text;
}

// Backslashes become slashes and trailing ones go before the join: "C:\ORANT\" and "network/admin"
// give "C:/ORANT/network/admin".
QString joinPath(const QString& folder, const QString& rest)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/') + rest;
}

} // namespace

// Finds the entry names by counting parentheses: in "DB1 = (A=(B=1))" the name gathers "DB1", the
// depth runs 1, 2, 1, 0, and the name is added at 0. The state lives outside the line loop, so an
// entry may span several lines.
QStringList TnsNames(const QByteArray& text)
{
    QStringList names;
    QByteArray name;
    bool inEntry = false;
    bool opened = false;   // the description's "(" was seen
    int depth = 0;
    for (const QByteArray& line : lines(text)) {
        if (line.startsWith('#'))
            continue;
        for (const char c : line) {
            // Blanks are dropped everywhere, so "DB1 =" yields "DB1" without trimming.
            if (c == ' ')
                continue;
            if (!inEntry) {
                if (c == '=') {
                    inEntry = true;
                    opened = false;
                    depth = 0;
                } else {
                    name += c;
                }
                continue;
            }
            // A line that ends right after the "=" leaves the depth at 0, so the "(" may still
            // come on a later line.
            if (!opened) {
                if (c != '(') {
                    // A value that is no description (an IFILE line): the
                    // entry ends with this line.
                    opened = false;
                    depth = -1;
                    break;
                }
                opened = true;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0) {
                names << QString::fromLatin1(name);
                name.clear();
                inEntry = false;
            }
        }
        // Only the break above leaves a negative depth. The name is cleared too, or it would
        // become the start of the next entry's name.
        if (inEntry && depth < 0) {
            inEntry = false;
            name.clear();
        }
    }
    return names;
}

QStringList SqlIniServers(const QByteArray& text)
{
    QStringList servers;
    // A section line gives its text without the first and last character: "[SYB1]" has size 6, so
    // mid(1, 4) is "SYB1". The clamp keeps a lone "[" from passing -1, which mid reads as "to the
    // end".
    for (const QByteArray& line : lines(text))
        if (line.startsWith('['))
            servers << QString::fromLatin1(line.mid(1, std::max<qsizetype>(0, line.size() - 2)));
    return servers;
}

// An empty result means the ORACLE key does not exist. Otherwise TNS_ADMIN wins over the folders
// under ORACLE_HOME, and whether the file itself exists is left to the caller.
QString TnsNamesFile()
{
    const QString key = QStringLiteral("Software\\ORACLE");
    if (!kx::SettingsStore::instance().keyExists(key))
        return QString();
    if (const auto admin = settingText(key, QStringLiteral("TNS_ADMIN")))
        return joinPath(*admin, QStringLiteral("tnsnames.ora"));
    const QString home = settingText(key, QStringLiteral("ORACLE_HOME")).value_or(QString());
    const QString net80 = joinPath(home, QStringLiteral("net80/admin"));
    // net80/admin is used only when that folder exists; in every other case the path goes through
    // network/admin.
    return joinPath(QFileInfo(net80).isDir() ? net80 : joinPath(home, QStringLiteral("network/admin")),
                    QStringLiteral("tnsnames.ora"));
}

QStringList OracleServerNames()
{
    const QString file = TnsNamesFile();
    if (file.isEmpty())
        return {};
    QFile f(file);
    // With the key present, a file that cannot be opened is an error, unlike in SybaseServerNames,
    // which then returns an empty list.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("File not found"), 2);
    return TnsNames(f.readAll());
}

QStringList SybaseServerNames()
{
    const auto sybase = settingText(QStringLiteral("Software\\SYBASE\\Setup"), QStringLiteral("SYBASE"));
    if (!sybase)
        return {};
    QFile f(joinPath(*sybase, QStringLiteral("ini/sql.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return SqlIniServers(f.readAll());
}

QStringList MSSQLServerNames()
{
    // Here each server is a value name under the key, while InformixServerNames takes the names of
    // subkeys.
    return kx::SettingsStore::instance().valueNames(QStringLiteral("Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo"));
}

QStringList InformixServerNames()
{
    return kx::SettingsStore::instance().subKeys(QStringLiteral("Software\\INFORMIX\\SqlHosts"));
}

QStringList VendorInitLibraries(const QString& dll32)
{
    // The comparison is case-sensitive, and any other name gets the three older libraries.
    if (dll32 == u"VQORA8.DLL")
        return {QStringLiteral("OCI.DLL")};
    return {QStringLiteral("ORA73.DLL"), QStringLiteral("ORA72.DLL"), QStringLiteral("ORANT71.DLL")};
}

// Lists the ODBC data sources of one driver, or of all drivers when the description is empty. The
// functions are looked up at run time, so without a loadable library or the needed entry points
// the list is just empty.
QStringList GetDSN(const QString& driverDescription, const QStringList& libraries)
{
    using AllocEnv = short (*)(void**);
    using DataSources = short (*)(void*, unsigned short, unsigned char*, short, short*, unsigned char*, short, short*);
    using FreeEnv = short (*)(void*);
    QStringList list;
    void* lib = nullptr;
    // The first library that loads is used, so the order of the names matters.
    for (const QString& name : libraries)
        if ((lib = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!lib)
        return list;
    const auto alloc = reinterpret_cast<AllocEnv>(dlsym(lib, "SQLAllocEnv"));
    const auto sources = reinterpret_cast<DataSources>(dlsym(lib, "SQLDataSources"));
    const auto freeEnv = reinterpret_cast<FreeEnv>(dlsym(lib, "SQLFreeEnv"));
    void* env = nullptr;
    if (alloc && sources && alloc(&env) >= 0 && env) {
        constexpr unsigned short fetchFirst = 2;
        constexpr unsigned short fetchNext = 1;
        constexpr short noData = 100;
        unsigned char name[100];
        unsigned char desc[100];
        short nameLen = 0;
        short descLen = 0;
        QString first;
        unsigned short direction = fetchFirst;
        for (int fetches = 0; fetches < 100; ++fetches) {
            // The calls are told 99 bytes of the 100, which leaves index 99 free for the
            // terminator set below.
            const short rc = sources(env, direction, name, 99, &nameLen, desc, 99, &descLen);
            if (rc == noData || rc < 0)
                break;
            name[99] = desc[99] = 0;
            const QString n = QString::fromLocal8Bit(reinterpret_cast<char*>(name));
            // Ends the loop if the enumeration starts over: after A, B a second A stops it. The
            // limit of 100 fetches ends it in other cases.
            if (direction == fetchNext && n == first)
                break;
            if (direction == fetchFirst)
                first = n;
            direction = fetchNext;
            const QString d = QString::fromLocal8Bit(reinterpret_cast<char*>(desc));
            // Only a repeat of the name added last is dropped, not one further back.
            if ((driverDescription.isEmpty() || d == driverDescription) && (list.isEmpty() || list.last() != n))
                list << n;
        }
        if (freeEnv)
            freeEnv(env);
    }
    // The function pointers point into the library, so it is closed after the last call through
    // them.
    dlclose(lib);
    return list;
}

// An empty result means the path is accepted; a path of exactly MaxPickedPath characters still
// passes.
QString CheckPickedPath(const QString& path)
{
    if (path.size() <= MaxPickedPath)
        return QString();
    return QStringLiteral("The file name \"%1\" is longer than %2 characters; the value was not changed").arg(path).arg(MaxPickedPath);
}

} // namespace CfgRev
