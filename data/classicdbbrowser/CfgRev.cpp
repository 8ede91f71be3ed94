// The alias parameter value lists and their client files (see CfgRev.h).
#include "classicdbbrowser/CfgRev.h"

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExploreObject.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "rtl/InOutError.h"
#include "vqe/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace CfgRev {

namespace {

// Accepts both line ends: "a\r\nb\n" gives "a", "b" and an empty last item, which adds nothing in
// either parser below.
QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> out = text.split('\n');
    for (QByteArray& l : out)
        if (l.endsWith('\r')) l.chop(1);
    return out;
}

// Treats an empty value like a missing one, so callers fall back in both cases. An empty
// TNS_ADMIN, for example, leads on to ORACLE_HOME.
std::optional<QString> settingText(const QString& key, const QString& name)
{
    kx::SettingsStore& store = kx::SettingsStore::instance();
    const std::optional<kx::SettingsValue> v = store.value(key, name);
    if (!v || v->text.isEmpty()) return std::nullopt;
    return v->text;
}

// Trailing separators are removed before one is added: "C:\orant\" and "network/admin" give
// "C:/orant/network/admin". An empty folder gives a path from the root.
QString joinPath(const QString& folder, const QString& rest)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (f.endsWith(QLatin1Char('/'))) f.chop(1);
    return f + QLatin1Char('/') + rest;
}

} // namespace

// Scans the text one character at a time. Outside an entry it collects the name up to "="; inside
// it counts parentheses until they balance. "ORCL = (DESCRIPTION = (ADDRESS = x))" goes to depth
// 1, 2, 1 and 0, and "ORCL" is added at 0. State carries over from line to line, as entries
// usually span several. An entry not closed by the end of the text is left out.
QStringList TnsNames(const QByteArray& text)
{
    QStringList names;
    QByteArray name;
    bool inEntry = false;
    bool opened = false; // the description's "(" was seen
    int depth = 0;
    for (const QByteArray& line : lines(text)) {
        // A comment is recognised by "#" in the first column, and skipping it keeps its
        // parentheses out of the count.
        if (line.startsWith('#')) continue;
        for (const char c : line) {
            if (c == ' ') continue;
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
            if (!opened) {
                if (c != '(') {
                    // A value that is no description (an IFILE line): the
                    // entry ends with this line.
                    opened = false;
                    // Depth cannot go below zero by counting, since an entry ends at 0, so -1 is
                    // free to tell the code after the line loop to drop this name.
                    depth = -1;
                    break;
                }
                opened = true;
            }
            if (c == '(') ++depth;
            else if (c == ')' && --depth == 0) {
                // The name is added on the closing parenthesis, so just complete descriptions are
                // listed. Clearing it lets the next entry start, even on the same line.
                names << QString::fromLatin1(name);
                name.clear();
                inEntry = false;
            }
        }
        if (inEntry && depth < 0) {
            inEntry = false;
            name.clear();
        }
    }
    return names;
}

// Takes section headings as server names by cutting the first and last characters: "[SYBASE]" has
// 8, so 6 are taken from position 1. The lower bound of 0 matters for a lone "[", because a
// negative length would mean the rest of the line.
QStringList SqlIniServers(const QByteArray& text)
{
    QStringList servers;
    for (const QByteArray& line : lines(text))
        if (line.startsWith('[')) servers << QString::fromLatin1(line.mid(1, std::max<qsizetype>(0, line.size() - 2)));
    return servers;
}

// An empty result means that the ORACLE key does not exist. Otherwise a path is returned without
// checking the file: TNS_ADMIN decides if set, else net80/admin below the home when that folder
// exists, else network/admin.
QString TnsNamesFile()
{
    const QString key = QStringLiteral("Software\\ORACLE");
    if (!kx::SettingsStore::instance().keyExists(key)) return QString();
    if (const auto admin = settingText(key, QStringLiteral("TNS_ADMIN")))
        return joinPath(*admin, QStringLiteral("tnsnames.ora"));
    const QString home = settingText(key, QStringLiteral("ORACLE_HOME")).value_or(QString());
    const QString net80 = joinPath(home, QStringLiteral("net80/admin"));
    return joinPath(QFileInfo(net80).isDir() ? net80 : joinPath(home, QStringLiteral("network/admin")),
                    QStringLiteral("tnsnames.ora"));
}

QStringList OracleServerNames()
{
    const QString file = TnsNamesFile();
    if (file.isEmpty()) return {};
    QFile f(file);
    // A file that is named but cannot be opened is an error here, while a missing ORACLE key just
    // gives an empty list. SybaseServerNames returns an empty list in both cases.
    if (!f.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("File not found"), 2);
    return TnsNames(f.readAll());
}

QStringList SybaseServerNames()
{
    const auto sybase = settingText(QStringLiteral("Software\\SYBASE\\Setup"), QStringLiteral("SYBASE"));
    if (!sybase) return {};
    QFile f(joinPath(*sybase, QStringLiteral("ini/sql.ini")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return SqlIniServers(f.readAll());
}

// The servers are the names of the values under this key; what the values contain is not used.
QStringList MSSQLServerNames()
{
    return kx::SettingsStore::instance().valueNames(
        QStringLiteral("Software\\Microsoft\\MSSQLServer\\Client\\ConnectTo"));
}

// Here each server is a subkey, not a value as for MSSQL.
QStringList InformixServerNames()
{
    return kx::SettingsStore::instance().subKeys(QStringLiteral("Software\\INFORMIX\\SqlHosts"));
}

// Chooses the client libraries on offer by the driver's DLL32 value. The comparison is exact, and
// any other text, an empty one included, gives the three older names.
QStringList VendorInitLibraries(const QString& dll32)
{
    if (dll32 == u"VQORA8.DLL") return {QStringLiteral("OCI.DLL")};
    return {QStringLiteral("ORA73.DLL"), QStringLiteral("ORA72.DLL"), QStringLiteral("ORANT71.DLL")};
}

// Lists data sources through an ODBC library loaded at run time, so the program starts without one
// installed. With a driver description, sources of that driver alone are returned; an empty
// description accepts all. If no library loads or a needed function is missing, the list is empty.
QStringList GetDSN(const QString& driverDescription, const QStringList& libraries)
{
    using AllocEnv = short (*)(void**);
    using DataSources = short (*)(void*, unsigned short, unsigned char*, short, short*, unsigned char*, short, short*);
    using FreeEnv = short (*)(void*);
    QStringList list;
    void* lib = nullptr;
    // The names are tried in order and the first that loads is used.
    for (const QString& name : libraries)
        if ((lib = dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return list;
    const auto alloc = reinterpret_cast<AllocEnv>(dlsym(lib, "SQLAllocEnv"));
    const auto sources = reinterpret_cast<DataSources>(dlsym(lib, "SQLDataSources"));
    const auto freeEnv = reinterpret_cast<FreeEnv>(dlsym(lib, "SQLFreeEnv"));
    void* env = nullptr;
    // ODBC return codes below zero are errors, while zero and the small positive codes mean
    // success, possibly with a warning.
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
        // The limit ends the loop even if the library keeps reporting sources.
        for (int fetches = 0; fetches < 100; ++fetches) {
            const short rc = sources(env, direction, name, 99, &nameLen, desc, 99, &descLen);
            if (rc == noData || rc < 0) break;
            // The calls are told 99 bytes although the buffers hold 100, which leaves the last
            // byte for this terminator.
            name[99] = desc[99] = 0;
            const QString n = QString::fromLocal8Bit(reinterpret_cast<char*>(name));
            // Seeing the first name again means the library has started over, so the list is
            // complete.
            if (direction == fetchNext && n == first) break;
            if (direction == fetchFirst) first = n;
            direction = fetchNext;
            const QString d = QString::fromLocal8Bit(reinterpret_cast<char*>(desc));
            // Compares with the last name taken, so repeats that follow each other are dropped.
            if ((driverDescription.isEmpty() || d == driverDescription) && (list.isEmpty() || list.last() != n))
                list << n;
        }
        // The environment must be freed before dlclose, which may unload the code that frees it.
        if (freeEnv) freeEnv(env);
    }
    dlclose(lib);
    return list;
}

// An empty result means the path is accepted; otherwise it is the message to show. A path of
// exactly MaxPickedPath characters still passes.
QString CheckPickedPath(const QString& path)
{
    if (path.size() <= MaxPickedPath) return QString();
    return QStringLiteral("The file name \"%1\" is longer than %2 characters; the value was not changed")
        .arg(path)
        .arg(MaxPickedPath);
}

// ---- Registered editors and value lists ----------------------------------

void EditPath(TEProperty* property)
{
    // The current value is the dialog's starting folder and is replaced by the choice. On cancel
    // the property is not touched.
    QString folder = property->DisplayText();
    if (SelectDirectory(QStringLiteral("Select Directory"), QString(), folder)) property->SetText(1, folder);
}

TREFile::TREFile(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName,
                 QString defaultExt, QString filter, QString initialName)
    : TERegisteredEditor(exploreClass, objectClass, propertyName), defaultExt_(std::move(defaultExt)),
      filter_(std::move(filter)), initialName_(std::move(initialName))
{}

void TREFile::Edit(TEProperty* property)
{
    TOpenDialog dialog;
    dialog.DefaultExt = defaultExt_;
    dialog.Filter = filter_;
    dialog.FileName = initialName_;
    // The dialog opens in the folder of the current value, but with the registered pattern as file
    // name.
    dialog.InitialDir = QFileInfo(property->DisplayText()).path();
    if (!dialog.Execute()) return;
    // The length is checked before SetText, so a refused path leaves the old value in place.
    if (const QString refused = CheckPickedPath(dialog.FileName); !refused.isEmpty()) {
        ShowMessage(refused);
        return;
    }
    property->SetText(1, dialog.FileName);
}

// Stores a function rather than a list, so the values are worked out anew on each request and
// follow changes in settings and client files.
TRVList::TRVList(TExploreObjectClass exploreClass, const QString& objectClass, const QString& propertyName,
                 std::function<QStringList(TEProperty*)> values)
    : TERegisteredValues(exploreClass, objectClass, propertyName), values_(std::move(values))
{}

void TRVList::GetDisplayTexts(TEProperty* property, const TEGetStrProc& callback)
{
    for (const QString& v : values_(property)) callback(v);
}

namespace {
// Pairs of description and driver data, shared by the functions below. A loaded list has at least
// its blank entry, so an empty list means not loaded yet.
QList<QPair<QString, TLdObj>> ldNames;

// Server and data-source lists only for an alias that has been applied.
bool applied(TEProperty* property) { return property->Object() && property->Object()->State() != DbExplIF::esNew; }
} // namespace

void LoadLDNames()
{
    ldNames.clear();
    // The blank entry lets the user choose no driver and makes an empty text valid in CheckValid.
    ldNames.append({QString(), TLdObj{}});
    for (const TLangDriverInfo& ld : Session().LanguageDrivers())
        ldNames.append({ld.Description, TLdObj{ld.SymbolicName.left(20), ld.ProductId}});
    // Sorting starts after the blank entry, which therefore stays first.
    std::sort(ldNames.begin() + 1, ldNames.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
}

// Returns the shared list without loading it, so it is empty before LoadLDNames or after
// finalization().
const QList<QPair<QString, TLdObj>>& LDNames() { return ldNames; }

TRVLangDriver::TRVLangDriver() : TERegisteredValues(nullptr, QString(), QStringLiteral("LANGDRIVER")) {}

// The property stores the symbolic name and the user sees the description. A name that is not in
// the list is returned unchanged, so an unknown driver stays visible.
QString TRVLangDriver::GetText(TEProperty* property, int index)
{
    const QString text = TERegisteredValues::GetText(property, index);
    if (text.isEmpty()) return text;
    if (ldNames.isEmpty()) LoadLDNames();
    for (const auto& [desc, obj] : std::as_const(ldNames))
        if (obj.sSymbName == text) return desc;
    return text;
}

void TRVLangDriver::SetText(TEProperty* property, int index, const QString& text)
{
    // The reverse of GetText: a known description is stored as its symbolic name. The blank entry
    // is passed over, so an empty text is stored as it is, like any text that matches no
    // description.
    for (const auto& [desc, obj] : std::as_const(ldNames))
        if (desc == text && !desc.isEmpty()) {
            TERegisteredValues::SetText(property, index, obj.sSymbName);
            return;
        }
    TERegisteredValues::SetText(property, index, text);
}

// Returns null for a valid value. The shown text must equal a description exactly, and while the
// list is not loaded every value is accepted.
ERuDError* TRVLangDriver::CheckValid(TEProperty* property)
{
    if (ldNames.isEmpty()) return nullptr;
    const QString text = property->DisplayText();
    for (const auto& entry : std::as_const(ldNames))
        if (entry.first == text) return nullptr;
    return DbExplIF::ERuD(QStringLiteral("%s cannot have a value of %s"), {property->TitleName(), text});
}

void TRVLangDriver::GetDisplayTexts(TEProperty*, const TEGetStrProc& callback)
{
    if (ldNames.isEmpty()) LoadLDNames();
    for (const auto& entry : std::as_const(ldNames)) callback(entry.first);
}

void initialization()
{
    new TREFolder(nullptr, QString(), QStringLiteral("SCHEMA CACHE DIR"));
    new TRVLangDriver();
    new TRVList(nullptr, QStringLiteral("ORACLE"), QStringLiteral("VENDOR INIT"), [](TEProperty* p) {
        // The choice depends on another parameter of the same object, so its properties are
        // searched for DLL32. Without one dll32 stays empty, and VendorInitLibraries gives its
        // default names.
        DbExplIF::TEProperties* props = p->Properties();
        QString dll32;
        for (int i = 0; props && i < props->Count(); ++i)
            if (auto* other = dynamic_cast<TEProperty*>(props->Items(i)); other && other->Name() == u"DLL32")
                dll32 = other->DisplayText();
        return VendorInitLibraries(dll32);
    });
}

void finalization() { ldNames.clear(); }

// Attaches pickers and value lists to alias parameters of the given class. The second argument
// limits an entry to one driver; an empty one covers all drivers.
void RegisterAliasEditors(TExploreObjectClass db)
{
    new TREFolder(db, QStringLiteral("STANDARD"), QStringLiteral("PATH"));
    // The any-driver picker first: the latest matching registration wins,
    // so the Access pickers below serve Access aliases.
    new TREFile(db, QString(), QStringLiteral("DATABASE NAME"), QString(), QStringLiteral("All Files (*.*)|"),
                QStringLiteral("*.*"));
    new TREFile(db, QStringLiteral("QUILLITE"), QStringLiteral("SERVER NAME"), QStringLiteral("gdb"),
                QStringLiteral("Quillite Database (*.gdb)|gdb"), QStringLiteral("*.gdb"));
    new TREFile(db, QStringLiteral("MSACCESS"), QStringLiteral("DATABASE NAME"), QStringLiteral("mdb"),
                QStringLiteral("Access Database (*.mdb)|mdb"), QStringLiteral("*.mdb"));
    new TREFile(db, QStringLiteral("MSACCESS"), QStringLiteral("SYSTEM DATABASE"), QStringLiteral("mdw"),
                QStringLiteral("Access System Database (*.mdw)|mdw"), QStringLiteral("*.mdw"));
    // Data sources of the alias's ODBC driver: its "INIT" names it.
    auto sources = [](const char* key) {
        // The inner function runs long after this one has returned, so it must hold its data by
        // value. The copied pointer stays valid because the keys passed below are string literals.
        return [key](TEProperty* p) {
            if (!applied(p)) return QStringList();
            // An MSACCESS alias reads "\DRIVERS\MSACCESS\INIT".
            const QString path = QStringLiteral("\\DRIVERS\\%1\\INIT").arg(p->Object()->ObjectClass());
            if (!Session().HasConfigPath(path)) return QStringList();
            // Parameters come as "name=value". The value is everything after the first "=", so a
            // description that contains another "=" stays whole.
            for (const QString& line : Session().GetConfigParams(path))
                if (line.section(QLatin1Char('='), 0, 0) == QLatin1String(key))
                    return GetDSN(line.section(QLatin1Char('='), 1));
            return QStringList();
        };
    };
    new TRVList(db, QString(), QStringLiteral("ODBC DSN"), sources("ODBC DRIVER"));
    new TRVList(db, QString(), QStringLiteral("OLE DB PROVIDER"), sources("OLEDB DRIVER"));
    new TRVList(db, QStringLiteral("ORACLE"), QStringLiteral("SERVER NAME"),
                [](TEProperty* p) { return applied(p) ? OracleServerNames() : QStringList(); });
    new TRVList(db, QStringLiteral("SYBASE"), QStringLiteral("SERVER NAME"),
                [](TEProperty* p) { return applied(p) ? SybaseServerNames() : QStringList(); });
    new TRVList(db, QStringLiteral("MSSQL"), QStringLiteral("SERVER NAME"),
                [](TEProperty* p) { return applied(p) ? MSSQLServerNames() : QStringList(); });
    new TRVList(db, QStringLiteral("INFORMIX"), QStringLiteral("SERVER NAME"),
                [](TEProperty* p) { return applied(p) ? InformixServerNames() : QStringList(); });
    // The empty description turns off the driver filter, so every source that the DB2 libraries
    // report is offered.
    new TRVList(db, QStringLiteral("DB2"), QStringLiteral("DB2 DSN"),
                [](TEProperty* p) { return applied(p) ? GetDSN(QString(), Db2LibraryNames) : QStringList(); });
}

} // namespace CfgRev
