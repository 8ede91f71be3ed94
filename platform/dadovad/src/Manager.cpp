/*
 * Answers which drivers and connection definitions exist, and which parameters a connection ends
 * up with. A definition names a driver, which is either one of the fixed base drivers or one
 * derived from a base driver in the drivers file. The manager reads both files on first need
 * through ensureLoaded, and giving it another file name makes the next such call read again. The
 * physical driver classes are kept apart from the manager, in a registry with its own lock, and
 * fall back on the manager to resolve a derived driver to its base.
 */
#include "dadovad/Manager.h"

#include "dadovad/ObjectNames.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/Registry.h"

#include <QFileInfo>

#include <mutex>

namespace {

struct BaseDriver {
    const char* id;
    const char* description;
    // Decides whether the id passes DVHasBackend and gets a driver class registered at the start.
    bool backend;
};

const BaseDriver kBaseDrivers[] = {
    {"SQLite", "SQLite", true}, {"MySQL", "MySQL", true}, {"FB", "Firebird", true},
    {"PG", "PostgreSQL", true}, {"ODBC", "ODBC", true},   {"TVEVizeriv", "veVizeriv bridge", false},
    {"MSSQL", "MSSQL", false},  {"DB2", "DB2", false},    {"Ora", "Ora", false},
    {"ASA", "ASA", false},      {"ADS", "ADS", false},    {"QL", "QL", false},
    {"DS", "DS", false},        {"Infx", "Infx", false},  {"MSAcc", "MSAcc", false},
};

// Ignores case. The result points into the constant table, so it stays valid and carries the
// table's own spelling of the id.
const BaseDriver* findBase(const QString& id)
{
    for (const BaseDriver& d : kBaseDrivers) {
        if (id.compare(QLatin1String(d.id), Qt::CaseInsensitive) == 0) return &d;
    }
    return nullptr;
}

} // namespace

const QStringList& DVBaseDriverIDs()
{
    static const QStringList ids = [] {
        QStringList list;
        for (const BaseDriver& d : kBaseDrivers) list << QLatin1String(d.id);
        return list;
    }();
    return ids;
}

// Knows base ids only: a derived name such as FB_Remote gives false here, so callers resolve it
// first or pass its BaseDriverID.
bool DVHasBackend(const QString& baseDriverID)
{
    const BaseDriver* d = findBase(baseDriverID);
    return d && d->backend;
}

namespace {
struct DriverClasses {
    std::mutex lock;
    QList<QPair<QString, TDVPhysDriverClassInfo>> classes;
    DriverClasses()
    {
        for (const BaseDriver& d : kBaseDrivers) {
            if (!d.backend) continue;
            const QString id = QLatin1String(d.id);
            // The class name takes the id in capitals and the second text takes it as it is: MySQL
            // gives TDVPhysMYSQLDriver and DadoVAD.Phys.MySQL.
            classes.append(
                {id, {QStringLiteral("TDVPhys%1Driver").arg(id.toUpper()), QStringLiteral("DadoVAD.Phys.") + id}});
        }
    }
};
DriverClasses& driverClasses()
{
    // Allocated once and not deleted, so the registry can still be used while other static objects
    // are destroyed at exit.
    static auto* c = new DriverClasses;
    return *c;
}
// Copies the entry while the lock is held, so the caller keeps no reference into a list another
// thread may change. A null info just asks whether the class exists.
bool findClass(const QString& id, TDVPhysDriverClassInfo* info)
{
    DriverClasses& c = driverClasses();
    std::lock_guard g(c.lock);
    for (const auto& [name, cls] : c.classes) {
        if (name.compare(id, Qt::CaseInsensitive) == 0) {
            if (info) *info = cls;
            return true;
        }
    }
    return false;
}
} // namespace

// A class registered under the driver's own name wins; otherwise its base driver's class is used,
// so FB_Remote over FB finds the FB class. The lock is not held between the two lookups, where
// GetBaseDriverID may load the files. A base driver is not looked up twice.
bool DVFindDriverClass(const QString& driverID, TDVPhysDriverClassInfo* info)
{
    if (driverID.isEmpty()) return false;
    if (findClass(driverID, info)) return true;
    const QString base = DVManager().GetBaseDriverID(driverID);
    return !base.isEmpty() && base.compare(driverID, Qt::CaseInsensitive) != 0 && findClass(base, info);
}

// Replaces an entry of the same name, ignoring case. An info with an empty ClassName only removes
// it, which is how a class is unregistered.
void DVRegisterDriverClass(const QString& driverID, const TDVPhysDriverClassInfo& info)
{
    DriverClasses& c = driverClasses();
    std::lock_guard g(c.lock);
    c.classes.removeIf([&](const auto& e) { return e.first.compare(driverID, Qt::CaseInsensitive) == 0; });
    if (!info.ClassName.isEmpty()) c.classes.append({driverID, info});
}

TDVCustomManager::TDVCustomManager() = default;
TDVCustomManager::~TDVCustomManager() = default;

// Reads nothing yet: what is loaded stays in place until the next call that goes through
// ensureLoaded, or an explicit Load.
void TDVCustomManager::SetConnectionDefFileName(const QString& fileName)
{
    defsFile_ = fileName;
    loaded_ = false;
}

void TDVCustomManager::SetDriverDefFileName(const QString& fileName)
{
    driversFile_ = fileName;
    loaded_ = false;
}

void TDVCustomManager::Load()
{
    // A default name is looked up only while none is set, and is then kept for later loads and
    // saves.
    if (defsFile_.isEmpty()) defsFile_ = DVDefinitionsFileName();
    if (driversFile_.isEmpty()) driversFile_ = DVDriversFileName();
    QList<TDVDriverDef> drivers;
    // A missing drivers file is no error; it means there are no derived drivers.
    if (QFileInfo::exists(driversFile_)) {
        TRegistryFile file(driversFile_);
        try {
            file.Load();
        } catch (const TVEVizerivError& e) {
            throw EDVException(e.Message());
        }
        for (const TRegistrySection& s : file.Sections()) {
            TDVDriverDef d{s.Name, s.Value(QStringLiteral("BaseDriverID")), {}};
            for (const auto& p : s.Values) {
                // The base id has its own field, so it is kept out of the parameters
                // ConnectionParams would pass on.
                if (p.first != QLatin1String("BaseDriverID")) d.Params << p;
            }
            drivers << d;
        }
    }
    // The definitions last: a damaged file leaves everything as it was.
    defs_.Load(defsFile_);
    drivers_ = drivers;
    // Reached only when both files were read. After a failed first load the flag stays false, so
    // the next use tries again.
    loaded_ = true;
}

void TDVCustomManager::RefreshConnectionDefFile()
{
    if (!loaded_) {
        Load();
        return;
    }
    // Nothing here that is not in the file is dropped.
    bool memoryOnly = false;
    // Definitions that are not persistent exist only in memory, and loading would replace them, so
    // a single one is enough to skip the refresh.
    for (int i = 0; i < defs_.Count(); ++i) memoryOnly = memoryOnly || !defs_.Items(i)->Persistent();
    if (defs_.Modified() || memoryOnly) return;
    defs_.Load(defsFile_);
}

void TDVCustomManager::ensureLoaded()
{
    if (!loaded_) Load();
}

// Base drivers come first in table order, then derived ones in their own order. With validate,
// only those whose base has a backend are listed.
QStringList TDVCustomManager::GetDriverNames(bool validate)
{
    ensureLoaded();
    QStringList names;
    for (const BaseDriver& d : kBaseDrivers) {
        if (!validate || d.backend) names << QLatin1String(d.id);
    }
    for (const TDVDriverDef& d : drivers_) {
        if (!validate || DVHasBackend(d.BaseDriverID)) names << d.Name;
    }
    return names;
}

// The pointer leads into drivers_, so it must not be kept across a Load or an AddDriverDef. Null
// means there is no such derived driver; base ids are not found here.
const TDVDriverDef* TDVCustomManager::FindDriverDef(const QString& driverName)
{
    ensureLoaded();
    for (const TDVDriverDef& d : drivers_) {
        if (d.Name.compare(driverName, Qt::CaseInsensitive) == 0) return &d;
    }
    return nullptr;
}

// Base ids are tried first, which needs no file, and come back in the table's spelling: "sqlite"
// gives "SQLite". Derivation goes one step only, so a driver based on another derived driver gives
// an empty string, as an unknown name does.
QString TDVCustomManager::GetBaseDriverID(const QString& driverName)
{
    if (const BaseDriver* d = findBase(driverName)) return QLatin1String(d->id);
    const TDVDriverDef* def = FindDriverDef(driverName);
    const BaseDriver* base = def ? findBase(def->BaseDriverID) : nullptr;
    return base ? QLatin1String(base->id) : QString();
}

QString TDVCustomManager::GetBaseDriverDesc(const QString& driverName)
{
    const BaseDriver* d = findBase(GetBaseDriverID(driverName));
    return d ? QLatin1String(d->description) : QString();
}

// The new driver lives in memory only, and the next Load replaces the list it is in. Its name may
// match neither a base id nor a derived driver, ignoring case.
void TDVCustomManager::AddDriverDef(const QString& name, const QString& baseDriverID, const TDVParams& params)
{
    ensureLoaded();
    if (findBase(name) || FindDriverDef(name))
        throw EDVException(QStringLiteral("A driver named \"%1\" exists already").arg(name));
    if (!findBase(baseDriverID)) throw EDVException(QStringLiteral("\"%1\" is no base driver").arg(baseDriverID));
    drivers_ << TDVDriverDef{name, QLatin1String(findBase(baseDriverID)->id), params};
}

// Compares with the driver name the definition itself carries: one that uses FB_Remote is not
// listed under FB.
QStringList TDVCustomManager::GetConnectionNames(const QString& driverName)
{
    ensureLoaded();
    QStringList names;
    for (int i = 0; i < defs_.Count(); ++i) {
        if (defs_.Items(i)->DriverID().compare(driverName, Qt::CaseInsensitive) == 0) names << defs_.Items(i)->Name();
    }
    return names;
}

TDVConnectionDef* TDVCustomManager::AddConnectionDef(const QString& name, const QString& driverName,
                                                     const TDVParams& params, bool persistent)
{
    ensureLoaded();
    // The driverName argument always wins and comes first; any DriverID among params is skipped,
    // so the definition has just one.
    TDVParams all{{QStringLiteral("DriverID"), driverName}};
    for (const auto& p : params) {
        if (p.first.compare(QLatin1String("DriverID"), Qt::CaseInsensitive) != 0) all << p;
    }
    return defs_.Add(name, all, persistent);
}

void TDVCustomManager::DeleteConnectionDef(const QString& name)
{
    ensureLoaded();
    if (!defs_.Remove(name)) throw EDVException(QStringLiteral("Connection definition \"%1\" not found").arg(name));
}

TDVConnectionDefs& TDVCustomManager::GetConnectionDefs()
{
    ensureLoaded();
    return defs_;
}

bool TDVCustomManager::SaveConnectionDefFile()
{
    ensureLoaded();
    return defs_.Save(defsFile_);
}

TDVParams TDVCustomManager::ConnectionParams(const QString& defName)
{
    ensureLoaded();
    const TDVConnectionDef* def = defs_.FindConnectionDef(defName);
    if (!def) throw EDVException(QStringLiteral("Connection definition \"%1\" not found").arg(defName));
    TDVParams params;
    if (const TDVDriverDef* driver = FindDriverDef(def->DriverID())) params = driver->Params;
    for (const auto& [n, v] : def->Params()) {
        bool replaced = false;
        for (auto& p : params) {
            if (p.first.compare(n, Qt::CaseInsensitive) == 0) {
                p.second = v;
                replaced = true;
            }
        }
        if (!replaced) params << qMakePair(n, v);
    }
    return params;
}

TDVCustomManager& DVManager()
{
    static TDVCustomManager manager;
    return manager;
}
