/*
 * Keeps what the engine knows by name (aliases, drivers, data dictionaries, open databases) and
 * opens and closes databases for callers. Aliases come from three layers, searched in a fixed
 * order: the session's own, the configuration file's, and the ODBC data sources; configMode_
 * switches each layer on or off. Methods that need the configuration call ensureLoaded() first,
 * which reads the file and the ODBC lists once. Alias changes stay in memory until
 * SaveConfigFile() runs, while dictionary changes are saved at once or undone. Session() creates
 * the one shared session at first use and then runs the registered start-up procedures.
 */
#include "vqe/Session.h"

#include "Drivers.h"
#include "OdbcBackend.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"

#include "hostcore/Folders.h"
#include "rtl/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

// A snapshot of the driver manager's lists, taken by refreshVirtual(). Data sources added later
// show up only after the next refresh, which SetIntProp can set off.
struct TSession::Virtual {
    QList<OdbcDataSource> Sources;
    QStringList Drivers;
};

namespace {

// Turns a parameter table into "NAME=default" lines, the form in which alias and section
// parameters are kept and merged.
QStringList linesOf(const QList<VqeParam>& params)
{
    QStringList lines;
    for (const VqeParam& p : params) lines.append(QLatin1String(p.Name) + QLatin1Char('=') + QLatin1String(p.Default));
    return lines;
}

// Lines of `base` with the values of `over` put over them; names of `over`
// that `base` lacks are added.
QStringList merged(QStringList base, const QStringList& over)
{
    // The whole line is replaced, the spelling of the name included: base {A=1, B=2} with over
    // {b=3, C=4} gives {A=1, b=3, C=4}.
    for (const QString& line : over) {
        const QString name = ParamName(line);
        auto it = std::find_if(base.begin(), base.end(),
                               [&](const QString& b) { return ParamName(b).compare(name, Qt::CaseInsensitive) == 0; });
        if (it != base.end()) *it = line;
        else base.append(line);
    }
    return base;
}

// "\DRIVERS\X\DB OPEN" -> "DRIVERS\X\DB OPEN".
QString normalPath(QString path)
{
    while (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
    return path;
}

// The list lives inside a function so that it exists at its first use, even when a static
// initialiser of another source file registers a procedure before main().
std::vector<std::pair<int, std::function<void()>>>& initProcs()
{
    static std::vector<std::pair<int, std::function<void()>>> procs;
    return procs;
}

// Owns the one session; empty before the first Session() call and after ResetSession().
std::unique_ptr<TSession>& sessionSlot()
{
    static std::unique_ptr<TSession> session;
    return session;
}

[[noreturn]] void unknownAlias(const QString& name)
{
    throw EDBEngineError(VqeErr::Unknown, QStringLiteral("Unknown database: %1").arg(name));
}

} // namespace

TSession::TSession() : virtual_(std::make_unique<Virtual>()) {}

// Temporary databases without data sets are closed and deleted first. What is still listed is only
// taken off the list, each with a dbRemove event, and not deleted here. The loop walks a copy
// because RemoveDatabase erases from databases_.
TSession::~TSession()
{
    DropConnections();
    for (TDatabase* db : std::vector<TDatabase*>(databases_)) RemoveDatabase(db);
}

// The environment variable wins over the default place. It is read at each call, so a change takes
// effect with the next load or save.
QString TSession::ConfigFileName()
{
    const QString env = qEnvironmentVariable("KPX_VQE_CONFIG");
    if (!env.isEmpty()) return env;
    return QDir(fnAppDataDir()).filePath(QStringLiteral("VQE/vqe.cfg"));
}

void TSession::ensureLoaded()
{
    if (loaded_) return;
    // Set before the work, so a configuration file that cannot be read throws at the first call
    // only. Later calls go on with persistent_ as it stands, and damaged_ keeps SaveConfigFile()
    // from writing it.
    loaded_ = true;
    refreshVirtual();
    LoadConfigFile();
}

// Reads the file at each call, whatever was loaded before. A missing file is a normal first start:
// the configuration is empty and may be saved. A file that exists but cannot be opened or parsed
// sets damaged_, keeps the reason in damage_ and leaves persistent_ as it was.
void TSession::LoadConfigFile()
{
    loaded_ = true;
    const QString file = ConfigFileName();
    QFile f(file);
    if (!f.exists()) {
        persistent_ = TVqeConfig();
        damaged_ = false;
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        damaged_ = true;
        damage_ = QStringLiteral("Cannot read the configuration file \"%1\": %2").arg(file, f.errorString());
        throw EDBEngineError(VqeErr::ConfigFile, damage_);
    }
    try {
        persistent_ = TVqeConfig::Parse(f.readAll(), file);
        damaged_ = false;
    } catch (const EDBEngineError& e) {
        damaged_ = true;
        damage_ = e.Message();
        throw;
    }
}

void TSession::SaveConfigFile()
{
    ensureLoaded();
    const QString file = ConfigFileName();
    // Writing now would replace a file whose contents never reached persistent_, and its aliases
    // would be lost. The flag falls once LoadConfigFile() succeeds.
    if (damaged_)
        throw EDBEngineError(
            VqeErr::ConfigFile,
            QStringLiteral("The configuration file \"%1\" was not saved, since it could not be read: %2")
                .arg(file, damage_));
    // On a first save the folder may not exist yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString error;
    if (!kx::writeFileAtomically(file, persistent_.Serialize(), kx::ownerOnlyPermissions(), &error))
        throw EDBEngineError(VqeErr::ConfigFile, error);
}

void TSession::refreshVirtual()
{
    virtual_->Sources = OdbcDataSources();
    virtual_->Drivers = OdbcDrivers();
}

// Joins the layers that configMode_ allows. A name found in several layers is listed once, in the
// spelling of the first one (session, then file, then ODBC), and the result is sorted without
// regard to case.
QStringList TSession::GetAliasNames()
{
    ensureLoaded();
    QStringList names;
    auto add = [&](const QStringList& more) {
        for (const QString& n : more)
            if (!names.contains(n, Qt::CaseInsensitive)) names.append(n);
    };
    if (configMode_ & cfmSession) add(session_.AliasNames());
    if (configMode_ & cfmPersistent) add(persistent_.AliasNames());
    if (configMode_ & cfmVirtual)
        for (const OdbcDataSource& s : std::as_const(virtual_->Sources)) add({s.Name});
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// The first layer that has the name wins, so a session alias hides one of the same name in the
// file, and both hide an ODBC source. Each out pointer may be null; when the result is false, none
// of them has been written.
bool TSession::FindAlias(const QString& name, QString* driver, QStringList* params, TConfigModes* mode)
{
    ensureLoaded();
    for (TConfigModes m : {TConfigModes(cfmSession), TConfigModes(cfmPersistent)}) {
        const TVqeConfig& c = m == cfmSession ? session_ : persistent_;
        if ((configMode_ & m) && c.HasAlias(name)) {
            if (driver) *driver = c.AliasDriver(name);
            if (params) *params = c.AliasParams(name);
            if (mode) *mode = m;
            return true;
        }
    }
    if (configMode_ & cfmVirtual)
        for (const OdbcDataSource& s : std::as_const(virtual_->Sources))
            if (s.Name.compare(name, Qt::CaseInsensitive) == 0) {
                if (driver) *driver = s.Driver;
                // An ODBC source has no stored parameters, so they are made up of the ODBC
                // defaults with the source's name put over them: for a source Sales, the line
                // "ODBC DSN=Sales" replaces the default one or is added.
                if (params) *params = merged(linesOf(OdbcOpenParams()), {QStringLiteral("ODBC DSN=") + s.Name});
                if (mode) *mode = cfmVirtual;
                return true;
            }
    return false;
}

bool TSession::IsAlias(const QString& name) { return FindAlias(name, nullptr, nullptr); }

QString TSession::GetAliasDriverName(const QString& name)
{
    QString driver;
    if (!FindAlias(name, &driver, nullptr)) unknownAlias(name);
    return driver;
}

QStringList TSession::GetAliasParams(const QString& name)
{
    QStringList params;
    if (!FindAlias(name, nullptr, &params)) unknownAlias(name);
    return params;
}

// Lists the built-in drivers first, then the ODBC ones, then those that only have a section in the
// configuration file. Duplicates are dropped without regard to case, so the earliest spelling
// stays. configMode_ plays no part here.
QStringList TSession::GetDriverNames()
{
    ensureLoaded();
    QStringList names;
    for (const VqeDriver& d : BuiltInDrivers()) names.append(QLatin1String(d.Name));
    for (const QString& d : std::as_const(virtual_->Drivers))
        if (!names.contains(d, Qt::CaseInsensitive)) names.append(d);
    for (const TVqeSection& s : persistent_.Sections()) {
        // A path such as DRIVERS\X\INIT has three parts, and the middle one is the driver's name.
        const QStringList parts = s.Path.split(QLatin1Char('\\'));
        if (parts.size() == 3 && parts[0].compare(u"DRIVERS", Qt::CaseInsensitive) == 0
            && !names.contains(parts[1], Qt::CaseInsensitive))
            names.append(parts[1]);
    }
    return names;
}

bool TSession::IsOdbcDriver(const QString& driver)
{
    ensureLoaded();
    // A built-in driver takes precedence over an ODBC driver of the same name.
    return !FindBuiltInDriver(driver) && virtual_->Drivers.contains(driver, Qt::CaseInsensitive);
}

// For a known driver, DRIVERS\X\INIT and DRIVERS\X\DB OPEN count as present even when the file has
// no such section, since GetConfigParams can supply their defaults. Any other path has to be a
// section of the file; a three-part DRIVERS path with another leaf is refused outright.
bool TSession::HasConfigPath(const QString& path)
{
    ensureLoaded();
    const QStringList parts = normalPath(path).split(QLatin1Char('\\'));
    if (parts.size() == 3 && parts[0].compare(u"DRIVERS", Qt::CaseInsensitive) == 0) {
        const bool leafOk = parts[2].compare(u"INIT", Qt::CaseInsensitive) == 0
                            || parts[2].compare(u"DB OPEN", Qt::CaseInsensitive) == 0;
        return leafOk && GetDriverNames().contains(parts[1], Qt::CaseInsensitive);
    }
    return persistent_.HasSection(normalPath(path));
}

// Works in two steps: defaults of the built-in or ODBC driver, then the file's lines for the same
// path put over them. A driver known only from the file has no defaults, so its own lines are the
// whole result.
QStringList TSession::GetConfigParams(const QString& path)
{
    ensureLoaded();
    const QString p = normalPath(path);
    const QStringList parts = p.split(QLatin1Char('\\'));
    if (!HasConfigPath(path))
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("Unknown configuration path: %1").arg(path));
    QStringList base;
    if (parts.size() == 3 && parts[0].compare(u"DRIVERS", Qt::CaseInsensitive) == 0) {
        const bool init = parts[2].compare(u"INIT", Qt::CaseInsensitive) == 0;
        if (const VqeDriver* d = FindBuiltInDriver(parts[1])) base = linesOf(init ? d->Init : d->Open);
        else if (virtual_->Drivers.contains(parts[1], Qt::CaseInsensitive))
            base = init ? merged(linesOf(OdbcInitParams()), {QStringLiteral("ODBC DRIVER=") + parts[1]})
                        : linesOf(OdbcOpenParams());
    }
    return merged(base, persistent_.SectionLines(p));
}

QStringList TSession::GetDriverParams(const QString& driver)
{
    return GetConfigParams(QStringLiteral("\\DRIVERS\\%1\\DB OPEN").arg(driver));
}

// Gives an empty text for paths outside DRIVERS\X\Y and for unknown parameters. A leaf other than
// INIT is read as DB OPEN, and a driver that is not built in gets the ODBC help. The text is cut
// to 255 characters.
QString TSession::CfgGetHelp(const QString& path, const QString& param)
{
    const QStringList parts = normalPath(path).split(QLatin1Char('\\'));
    if (parts.size() != 3 || parts[0].compare(u"DRIVERS", Qt::CaseInsensitive) != 0) return QString();
    const bool init = parts[2].compare(u"INIT", Qt::CaseInsensitive) == 0;
    QList<VqeParam> params;
    if (const VqeDriver* d = FindBuiltInDriver(parts[1])) params = init ? d->Init : d->Open;
    else params = init ? OdbcInitParams() : OdbcOpenParams();
    for (const VqeParam& p : params)
        if (param.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.Help).left(255);
    return QString();
}

// New aliases go to the session only when session mode is on and persistent mode is off. With both
// on, or neither, they go to the configuration of the file.
TConfigModes TSession::addMode() const
{
    return (configMode_ & cfmSession) && !(configMode_ & cfmPersistent) ? cfmSession : cfmPersistent;
}

void TSession::AddAlias(const QString& name, const QString& driver, const QStringList& params)
{
    ensureLoaded();
    const TConfigModes mode = addMode();
    TVqeConfig& target = mode == cfmSession ? session_ : persistent_;
    // Only the target layer is searched for a duplicate, so a session alias may take a name the
    // file or an ODBC source has, and then hides it in FindAlias.
    if (target.HasAlias(name))
        throw EDBEngineError(VqeErr::DuplicateAlias, QStringLiteral("Duplicate alias: %1").arg(name));
    if (!FindBuiltInDriver(driver) && !GetDriverNames().contains(driver, Qt::CaseInsensitive))
        throw EDBEngineError(VqeErr::UnknownDriver, QStringLiteral("Unknown driver: %1").arg(driver));
    target.SetAlias(name, driver, params);
    // The event takes a non-const pointer, so a copy is passed. It points to a local and is valid
    // only during the call.
    QString n = name;
    NotifyEvent(TDBEvent::dbAddAlias, &n);
}

void TSession::AddStandardAlias(const QString& name, const QString& path, const QString& defaultDriver)
{
    AddAlias(name, QStringLiteral("STANDARD"),
             {QStringLiteral("PATH=") + path, QStringLiteral("DEFAULT DRIVER=") + defaultDriver});
}

// Changes the alias in the first enabled layer that has it; ODBC sources cannot be modified and
// end in the unknown-alias error. Each entry of params is applied in turn: "PATH=x" replaces or
// adds the line, "PATH=" removes it, and parameters not named stay as they are.
void TSession::ModifyAlias(const QString& name, const QStringList& params)
{
    ensureLoaded();
    for (TConfigModes m : {TConfigModes(cfmSession), TConfigModes(cfmPersistent)}) {
        TVqeConfig& c = m == cfmSession ? session_ : persistent_;
        if (!(configMode_ & m) || !c.HasAlias(name)) continue;
        QStringList lines = c.AliasParams(name);
        for (const QString& change : params) {
            const QString pname = ParamName(change);
            // The +1 steps over the equals sign, leaving the value.
            const bool remove = change.mid(pname.size() + 1).isEmpty();
            auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return ParamName(l).compare(pname, Qt::CaseInsensitive) == 0;
            });
            if (remove) {
                if (it != lines.end()) lines.erase(it);
            } else if (it != lines.end()) {
                *it = change;
            } else {
                lines.append(change);
            }
        }
        c.SetAlias(name, c.AliasDriver(name), lines);
        return;
    }
    unknownAlias(name);
}

// Removes the name from one layer only. If a session alias hid one of the file, the file's alias
// becomes visible again after this.
void TSession::DeleteAlias(const QString& name)
{
    ensureLoaded();
    for (TConfigModes m : {TConfigModes(cfmSession), TConfigModes(cfmPersistent)}) {
        TVqeConfig& c = m == cfmSession ? session_ : persistent_;
        if ((configMode_ & m) && c.HasAlias(name)) {
            c.RemoveAlias(name);
            QString n = name;
            NotifyEvent(TDBEvent::dbDeleteAlias, &n);
            return;
        }
    }
    unknownAlias(name);
}

TDatabase* TSession::FindDatabase(const QString& name) const
{
    for (TDatabase* db : databases_)
        if (db->DatabaseName().compare(name, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

// Each successful call adds a reference that CloseDatabase has to give back. A name not yet
// registered gets a temporary database, which may be deleted at its last close, so callers must
// not keep the pointer after closing.
TDatabase* TSession::OpenDatabase(const QString& name)
{
    TDatabase* db = FindDatabase(name);
    if (!db) {
        auto owned = std::make_unique<TDatabase>(this);
        owned->SetDatabaseName(name);
        owned->SetTemporary(true);
        owned->SetKeepConnection(false);
        db = owned.release();
        try {
            db->Open();
        } catch (...) {
            // From release() until Open() has succeeded nothing else deletes the new object, so a
            // failed open must do it here.
            delete db;
            throw;
        }
    } else {
        db->Open();
    }
    db->AddRef();
    return db;
}

// Nothing more happens while other references remain. After the last one, the connection closes
// unless it is to be kept or data sets are still open, and a temporary database that is no longer
// connected is deleted. One with open data sets stays registered and connected.
void TSession::CloseDatabase(TDatabase* database)
{
    if (!database) return;
    database->Release();
    if (database->RefCount() > 0) return;
    if (!database->KeepConnection() && database->DataSetCount() <= 0) database->Close();
    if (database->Temporary() && !database->Connected()) delete database;
}

void TSession::DropConnections()
{
    // The loop runs over a copy of the list, because databases_ may change while databases are
    // closed and deleted.
    for (TDatabase* db : std::vector<TDatabase*>(databases_))
        if (db->Temporary() && db->DataSetCount() <= 0) {
            db->Close();
            delete db;
        }
}

void TSession::NotifyEvent(TDBEvent event, void* param)
{
    if (onNotify_) onNotify_(event, param);
}

void TSession::AddDatabase(TDatabase* database)
{
    databases_.push_back(database);
    NotifyEvent(TDBEvent::dbAdd, database);
}

void TSession::RemoveDatabase(TDatabase* database)
{
    const auto it = std::find(databases_.begin(), databases_.end(), database);
    // A database that is not listed is passed over, so removing it twice sends only one dbRemove
    // event.
    if (it == databases_.end()) return;
    databases_.erase(it);
    NotifyEvent(TDBEvent::dbRemove, database);
}

namespace {
[[noreturn]] void UnknownProp(unsigned id)
{
    throw EDBEngineError(VqeErr::InvalidParam,
                         QStringLiteral("Unknown session property 0x%1").arg(id, 8, 16, QLatin1Char('0')));
}
} // namespace

int TSession::GetIntProp(unsigned id) const
{
    if (id == sesCfgRefresh) return cfgRefresh_;
    if (id == sesDRDbLogin) return drDbLogin_;
    UnknownProp(id);
}

void TSession::SetIntProp(unsigned id, int value)
{
    if (id == sesDRDbLogin) {
        drDbLogin_ = value;
        return;
    }
    if (id != sesCfgRefresh) UnknownProp(id);
    cfgRefresh_ = value;
    // Any value but 0 reads the ODBC lists again at once; the value itself is kept for GetIntProp.
    if (value) refreshVirtual();
}

QString TSession::GetStringProp(unsigned id) const
{
    if (id != sesDRName) UnknownProp(id);
    return drName_;
}

void TSession::SetStringProp(unsigned id, const QString& value)
{
    if (id != sesDRName) UnknownProp(id);
    // The name is cut to 32 characters before the lookup, so the cut form is what has to match a
    // dictionary.
    const QString name = value.left(32);
    TDrInfo info;
    if (!name.isEmpty() && !FindDictionary(name, &info))
        throw EDBEngineError(VqeErr::Dictionary, QStringLiteral("Unknown data dictionary: %1").arg(name));
    // Stores the dictionary's own spelling rather than the caller's; an empty value deselects the
    // dictionary.
    drName_ = name.isEmpty() ? QString() : info.Name;
}

// Makes a change to the configuration and its saving one step: if either the change or
// SaveConfigFile() throws, the copy taken before is put back, so memory never holds a dictionary
// change the file lacks. The exception goes on to the caller.
void TSession::changePersistent(const std::function<void(TVqeConfig&)>& change)
{
    ensureLoaded();
    const TVqeConfig before = persistent_;
    try {
        change(persistent_);
        SaveConfigFile();
    } catch (...) {
        persistent_ = before;
        throw;
    }
}

QList<TDrInfo> TSession::Dictionaries()
{
    ensureLoaded();
    return persistent_.Dictionaries();
}

bool TSession::FindDictionary(const QString& name, TDrInfo* info)
{
    for (const TDrInfo& d : Dictionaries()) {
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0) {
            if (info) *info = d;
            return true;
        }
    }
    return false;
}

void TSession::AddDictionary(const TDrInfo& info)
{
    if (FindDictionary(info.Name))
        throw EDBEngineError(VqeErr::Dictionary,
                             QStringLiteral("A data dictionary named %1 exists already").arg(info.Name));
    changePersistent([&](TVqeConfig& c) { c.SetDictionary(info); });
}

void TSession::RemoveDictionary(const QString& name)
{
    TDrInfo info;
    if (!FindDictionary(name, &info))
        throw EDBEngineError(VqeErr::Dictionary, QStringLiteral("Unknown data dictionary: %1").arg(name));
    // Uses the stored name found by the lookup, since the caller's may differ in case. The
    // selected dictionary below is cleared only after the save succeeded; a failed save leaves the
    // selection as it was.
    changePersistent([&](TVqeConfig& c) { c.RemoveDictionary(info.Name); });
    if (drName_.compare(name, Qt::CaseInsensitive) == 0) drName_.clear();
}

QString TSession::DefaultDictionary()
{
    ensureLoaded();
    return persistent_.DefaultDictionary();
}

void TSession::SetDefaultDictionary(const QString& name)
{
    changePersistent([&](TVqeConfig& c) { c.SetDefaultDictionary(name); });
}

QList<TLangDriverInfo> TSession::LanguageDrivers() const
{
    return {
        {QStringLiteral("VQ_ASCII"), QStringLiteral("Plain ASCII"), 1},
        {QStringLiteral("VQ_WIN1252"), QStringLiteral("Western European (Windows-1252)"), 2},
        {QStringLiteral("VQ_LATIN1"), QStringLiteral("Western European (ISO-8859-1)"), 3},
        {QStringLiteral("VQ_WIN1250"), QStringLiteral("Central European (Windows-1250)"), 4},
        {QStringLiteral("VQ_WIN1251"), QStringLiteral("Cyrillic (Windows-1251)"), 5},
        {QStringLiteral("VQ_UTF8"), QStringLiteral("Unicode (UTF-8)"), 6},
    };
}

void TSession::AddPassword(const QString& password)
{
    if (!passwords_.contains(password)) passwords_.append(password);
}

// Asks the OnPassword handler for one more password. The result is false when there is no handler,
// when it declines, or when it leaves the password empty; otherwise the password joins the
// session's list, once.
bool TSession::GetPassword()
{
    QString password;
    if (!OnPassword || !OnPassword(password) || password.isEmpty()) return false;
    AddPassword(password);
    return true;
}

// There is one callback for each type; registering another replaces it.
void TSession::RegisterCallback(int type, TVQECallbackProc proc) { callbacks_.insert(type, std::move(proc)); }

void TSession::UnregisterCallback(int type) { callbacks_.remove(type); }

TCBRType TSession::RequestInput(TVQEInputReq& request)
{
    // Without a registered callback the answer is cbrUSEDEF, which leaves the decision to the
    // engine's default.
    const auto it = callbacks_.constFind(cbInputReq);
    if (it == callbacks_.cend()) return cbrUSEDEF;
    return (*it)(&request);
}

TSession& Session()
{
    auto& slot = sessionSlot();
    if (!slot) {
        // The slot is filled before the procedures run, so they may call Session() themselves
        // without starting a second one. They run from a copy of the list, which lets a procedure
        // register or unregister others. One registered after this point waits until a session is
        // created anew.
        slot = std::make_unique<TSession>();
        for (const auto& [id, proc] : std::vector(initProcs())) proc();
    }
    return *slot;
}

// Returns an id for UnregisterVQEInitProc. Ids count up from 1 and are not used again, and an
// existing session does not run the new procedure.
int RegisterVQEInitProc(std::function<void()> proc)
{
    static int next = 0;
    initProcs().emplace_back(++next, std::move(proc));
    return next;
}

void UnregisterVQEInitProc(int id)
{
    auto& procs = initProcs();
    procs.erase(std::remove_if(procs.begin(), procs.end(), [id](const auto& p) { return p.first == id; }), procs.end());
}

// Gives null when there is no session, where Session() would create one.
TSession* CurrentSession() { return sessionSlot().get(); }

// Destroys the session; the next Session() call makes a new one and runs the start-up procedures
// again.
void ResetSession() { sessionSlot().reset(); }
