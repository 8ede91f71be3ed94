// The Databases branch and the alias nodes (see ExplDbNodes.h).
#include "classicdbbrowser/ExplDbNodes.h"

#include "hostcore/Registrations.h"

#include "classicdbbrowser/CfgRev.h"
#include "vqe/Errors.h"

#include "rtl/Exceptions.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>

namespace ExplDb {

using namespace DbExplIF;
using namespace ExplDx;

namespace {

// The registries, made on first registration and released by the unit's
// finalization.
struct Registries {
    // Keyed by the driver name in upper case, which makes the lookup ignore case.
    QHash<QString, TDbClass> databases;
    TDbClass defaultDatabase = nullptr;
    QHash<QChar, TDbObjectRefClass> references;
};
std::unique_ptr<Registries> registries;
// Reset by finalization, which takes the Databases class out of the explorer's registry again.
kx::RegistrationHandle gDatabases;

// For registering only. The lookups and UnregisterDbExplorer test the pointer themselves, so they
// work before the first registration and after finalization without making the registries anew.
Registries& registry()
{
    if (!registries) registries = std::make_unique<Registries>();
    return *registries;
}

TDb* PlainDbClass(TExploreObject* parent) { return new TDb(parent); }

TEObjectRef* DbObjectRefClass(TEObjectRefs* list, const QString& item) { return new TDbObjectRef(list, item); }

// The locale's case-insensitive comparison of alias names.
int CompareAliasNames(const QString& a, const QString& b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

// The session's configuration mode, restored when it goes.
class TModeKeeper {
public:
    // Given the session's current mode, it changes nothing and only guarantees the restore, as
    // ListAliases and DbEvent use it around their loops over the modes.
    explicit TModeKeeper(TConfigModes mode) : saved_(Session().ConfigMode()) { Session().SetConfigMode(mode); }
    ~TModeKeeper() { Session().SetConfigMode(saved_); }
    TModeKeeper(const TModeKeeper&) = delete;
    TModeKeeper& operator=(const TModeKeeper&) = delete;

private:
    TConfigModes saved_;
};

// The notifications of the node's branch suspended while it lives.
class TEventsSuspended {
public:
    explicit TEventsSuspended(TDatabases* databases) : databases_(databases)
    {
        // A node outside the branch passes null here and has nothing to suspend.
        if (databases_) databases_->SuspendEvents(true);
    }
    ~TEventsSuspended()
    {
        if (databases_) databases_->SuspendEvents(false);
    }
    TEventsSuspended(const TEventsSuspended&) = delete;
    TEventsSuspended& operator=(const TEventsSuspended&) = delete;

private:
    TDatabases* databases_;
};

// Checked by CheckValidName: a name of 31 characters passes, one of 32 is refused.
constexpr int kMaxAliasName = 31;

} // namespace

void RegisterDbExplorer(TDbClass cls, const QString& driverName)
{
    registry().databases.insert(driverName.toUpper(), cls);
}

void UnregisterDbExplorer(const QString& driverName)
{
    if (registries) registries->databases.remove(driverName.toUpper());
}

void SetDefaultDbExplorer(TDbClass cls) { registry().defaultDatabase = cls; }

// The class registered for the driver wins, then the default one, then plain TDb, so the caller
// has a factory to call for an unknown or empty driver name too.
TDbClass DbExplorerClass(const QString& driverName)
{
    if (registries) {
        if (TDbClass cls = registries->databases.value(driverName.toUpper())) return cls;
        if (registries->defaultDatabase) return registries->defaultDatabase;
    }
    return PlainDbClass;
}

void RegisterObjectRef(TDbObjectRefClass cls, QChar code) { registry().references.insert(code.toUpper(), cls); }

// Null for a code nobody registered; CreateRefs turns that into a mapping error.
TDbObjectRefClass ObjectRefClass(QChar code)
{
    return registries ? registries->references.value(code.toUpper()) : nullptr;
}

// Goes from the object to its root node and gives that node's database only while it is connected.
// Null stands for everything else: no tree node, a root that is no TDb, nothing bound, or a closed
// database.
TDatabase* DbOf(TExploreObject* object)
{
    auto* node = dynamic_cast<TEObjects*>(object);
    auto* db = node ? dynamic_cast<TDb*>(node->Root()) : nullptr;
    TDatabase* database = db ? db->Database() : nullptr;
    return database && database->Connected() ? database : nullptr;
}

// Returns the value found before, so a caller can put it back by a second call.
int VQESetIntProp(TSession& session, unsigned property, int value)
{
    const int old = session.GetIntProp(property);
    if (old != value) session.SetIntProp(property, value);
    return old;
}

// ---- The Databases branch ------------------------------------------------------------

TExploreObjectClass TDatabases::StaticClass()
{
    static const TExploreClass cls{"TDatabases", TExploreObject::StaticClass()};
    return &cls;
}

TDatabases::TDatabases(TExploreObject* parent) : TExploreObject(parent)
{
    SetName(Res::SDatabases);
    SetStaticAttrs({eaRefresh, eaNew, eaSave, eaCancel});
    Children()->SetCompareName(CompareAliasNames);
    Children()->SetOnCompare(
        [](TExploreObject* a, TExploreObject* b) { return CompareAliasNames(a->Name(), b->Name()); });
    // The session has one notification slot. The handler found there is kept, called first by
    // DbEvent and put back by the destructor.
    previous_ = Session().OnDBNotify();
    Session().SetOnDBNotify([this](TDBEvent event, void* param) { DbEvent(event, param); });
}

TDatabases::~TDatabases()
{
    if (TSession* session = CurrentSession()) session->SetOnDBNotify(previous_);
}

// Null while the children are not loaded, so a notification never forces the list to load. The
// comparison is the one the list is sorted by, so case does not matter.
TDb* TDatabases::ChildNamed(const QString& name) const
{
    if (!Children()->Loaded()) return nullptr;
    for (TExploreObject* child : Children()->RawItems()) {
        if (CompareAliasNames(child->Name(), name) == 0) return dynamic_cast<TDb*>(child);
    }
    return nullptr;
}

// Makes the node with the class registered for its driver. If the session already has the database
// open under this name, the node is bound at once and appears active; a closed one is left closed.
TDb* TDatabases::LoadDb(const QString& name, const QString& driver, TConfigModes mode)
{
    TDb* db = DbExplorerClass(driver)(this);
    db->SetDriverName(driver);
    db->SetMode(mode);
    db->SetName(name);
    if (TDatabase* open = Session().FindDatabase(name); open && open->Connected()) db->SetDatabase(open);
    return db;
}

// Adds a node for each alias that has none yet and returns just the new ones, which DoRefresh then
// has to unlock itself.
QList<TDb*> TDatabases::ListAliases()
{
    QList<TDb*> made;
    TSession& session = Session();
    // The inner call sets the property to 1 and returns the old value, which the outer call writes
    // back: the property is raised for a moment and ends as it was.
    VQESetIntProp(session, sesCfgRefresh, VQESetIntProp(session, sesCfgRefresh, 1));
    {
        const TModeKeeper keeper(session.ConfigMode());
        // The order decides where an alias known in several modes is listed: one found in both
        // session and persistent mode gets a single node, with the session mode.
        for (TConfigModes mode : {TConfigModes(cfmSession), TConfigModes(cfmPersistent), TConfigModes(cfmVirtual)}) {
            if (!(modes_ & mode)) continue;
            session.SetConfigMode(mode);
            for (const QString& name : session.GetAliasNames()) {
                const QList<TExploreObject*>& children = Children()->RawItems();
                if (std::any_of(children.begin(), children.end(),
                                [&](TExploreObject* c) { return CompareAliasNames(c->Name(), name) == 0; }))
                    continue;
                QString driver;
                try {
                    // An alias whose driver cannot be read is still listed, with an empty driver
                    // name; GetDriverName tries again later.
                    driver = session.GetAliasDriverName(name);
                } catch (const Exception&) {
                }
                made << LoadDb(name, driver, mode);
            }
        }
    }
    Children()->Sort();
    return made;
}

void TDatabases::DoLoadChildren()
{
    ListAliases();
    TExploreObject::DoLoadChildren();
}

void TDatabases::DoRefresh()
{
    // With no active child the list can be dropped whole; an open database would lose its node
    // that way.
    const QList<TExploreObject*>& children = Children()->RawItems();
    if (!Children()->Loaded()
        || std::none_of(children.begin(), children.end(), [](TExploreObject* c) { return c->Active(); })) {
        Children()->Clear();
    } else {
        // Open databases stay: only the aliases not listed yet are added.
        for (TDb* db : ListAliases()) {
            db->AdjustAttrs();
            db->Unlock(lsNone);
        }
    }
    TExploreObject::DoRefresh();
}

// The parameter is the driver name. The node starts without a name, and CreateAlias validates the
// one it has by the time it is saved.
void TDatabases::DoNew(TExploreObject*& result, const QString& parameter)
{
    TDb* db = LoadDb(QString(), parameter, cfmPersistent);
    result = db;
    TExploreObject::DoNew(result, parameter);
}

// Only alias nodes are taken, which DoAccept's unchecked casts rely on, and only where this branch
// offers New.
TEAcceptTypes TDatabases::CanAccept(TExploreObject* object)
{
    if (dynamic_cast<TDb*>(object) && object->State() != esDeleted && Attributes().contains(eaNew)) return {atCopy};
    return {};
}

// The result is used both ways: it comes in as the dropped node and leaves as the new one, made
// with the same driver.
void TDatabases::DoAccept(TExploreObject*& result, TEAcceptType)
{
    auto* source = static_cast<TDb*>(result);
    TExploreObject* made = New(source->GetDriverName());
    result = made;
    static_cast<TDb*>(made)->CopyFrom(source);
}

// The type behind param depends on the event: a TDatabase for open and close, a QString with the
// name for the alias events.
void TDatabases::DbEvent(TDBEvent event, void* param)
{
    if (previous_) previous_(event, param);
    // The earlier handler has been served by now, suspended or not. Suspensions nest, as DoSave
    // holds one while RenameAlias takes another, hence a count and not a flag.
    if (suspended_ > 0 || !Children()->Loaded()) return;
    switch (event) {
    case TDBEvent::dbOpen:
    case TDBEvent::dbClose: {
        auto* database = static_cast<TDatabase*>(param);
        // This is how nodes under the branch are bound and unbound, also when their own SetActive
        // started the open or close.
        if (TDb* db = ChildNamed(database->DatabaseName()))
            db->SetDatabase(event == TDBEvent::dbOpen ? database : nullptr);
        break;
    }
    case TDBEvent::dbAddAlias: {
        const QString name = *static_cast<QString*>(param);
        TSession& session = Session();
        TConfigModes found = 0;
        QString driver;
        {
            const TModeKeeper keeper(session.ConfigMode());
            // The same order as in ListAliases, so an added alias gets the mode a full listing
            // would give it.
            for (TConfigModes mode :
                 {TConfigModes(cfmSession), TConfigModes(cfmPersistent), TConfigModes(cfmVirtual)}) {
                session.SetConfigMode(mode);
                if (session.IsAlias(name)) {
                    found = mode;
                    driver = session.GetAliasDriverName(name);
                    break;
                }
            }
        }
        if (!found) break;
        TDb* db = ChildNamed(name);
        // The node's class was chosen by its driver, so a change of driver needs a new node; with
        // the same driver a change of mode will do.
        if (db && db->GetDriverName().compare(driver, Qt::CaseInsensitive) != 0) {
            db->Release();
            db = nullptr;
        }
        if (db) {
            db->SetMode(found);
        } else {
            db = LoadDb(name, driver, found);
            db->Unlock(lsNone);
            db->Sort();
        }
        break;
    }
    case TDBEvent::dbDeleteAlias: {
        const QString name = *static_cast<QString*>(param);
        TDb* db = ChildNamed(name);
        if (!db) break;
        TSession& session = Session();
        TConfigModes found = 0;
        QString driver;
        {
            // The name may still exist in another mode: when a session alias goes, a persistent
            // one of the same name can show again. Only modes with a lower value than the node's
            // own are tried.
            const TModeKeeper keeper(session.ConfigMode());
            for (TConfigModes mode : {TConfigModes(cfmPersistent), TConfigModes(cfmVirtual)}) {
                if (mode >= db->Mode()) continue;
                session.SetConfigMode(mode);
                if (session.IsAlias(name)) {
                    found = mode;
                    driver = session.GetAliasDriverName(name);
                    break;
                }
            }
        }
        // A surviving alias keeps the node only if its driver is the same; otherwise the node goes
        // with the deleted alias.
        if (found && db->GetDriverName().compare(driver, Qt::CaseInsensitive) == 0) db->SetMode(found);
        else db->Release();
        break;
    }
    default: break;
    }
}

// ---- Alias nodes ---------------------------------------------------------------------

TExploreObjectClass TDb::StaticClass()
{
    static const TExploreClass cls{"TDb", TERoot::StaticClass()};
    return &cls;
}

TDb::TDb(TExploreObject* parent) : TERoot(parent)
{
    TExploreAttributes attrs{eaOpen, eaModify, eaSave, eaCancel, eaDelete, eaRename};
    // New on an alias node makes a sibling through the owner (see DoNew), so it is offered only
    // where the parent offers it.
    if (parent && parent->Attributes().contains(eaNew)) attrs += {eaNew};
    SetStaticAttrs(attrs);
}

TDb::~TDb()
{
    // Gives back the reference the bound node holds. The field is already null when the close
    // runs.
    if (database_ && CurrentSession()) CurrentSession()->CloseDatabase(std::exchange(database_, nullptr));
}

// Null when the node's owner is not the Databases branch; SetActive then binds the database
// itself.
TDatabases* TDb::Databases() const { return dynamic_cast<TDatabases*>(Owner()); }

// Read on first use, in the node's own configuration mode. A failure leaves the name empty, so the
// next call tries again; a node without a name has nothing to look up.
QString TDb::GetDriverName()
{
    if (driverName_.isEmpty() && !Name().isEmpty()) {
        const TModeKeeper keeper(mode_);
        try {
            driverName_ = Session().GetAliasDriverName(Name());
        } catch (const Exception&) {
        }
    }
    return driverName_;
}

QString TDb::GetObjectClass() const { return driverName_; }

// The node is closed before its mode changes, and its properties are dropped, as they were read
// for the old mode. A virtual alias offers neither Delete nor Rename.
void TDb::SetMode(TConfigModes mode)
{
    if (mode == mode_) return;
    if (GetActive()) SetActive(false);
    mode_ = mode;
    Properties()->Clear();
    if (mode == cfmVirtual) ChangeStaticAttrs({}, {eaDelete, eaRename});
    else ChangeStaticAttrs({eaDelete, eaRename}, {});
}

// Runs the operation in the node's mode, with persistent in place of virtual, so a changed data
// source is written as a persistent alias. A lock state already in force is kept; only an unlocked
// node is marked as in use.
void TDb::ConfigOp(const std::function<void()>& operation)
{
    const TModeKeeper keeper(mode_ == cfmVirtual ? TConfigModes(cfmPersistent) : mode_);
    Locked(LockState() == lsNone ? lsUsing : LockState(), operation);
}

// Gives "NAME=value" lines from the alias parameters; the cast leaves out the identity property.
// With keepEmpty a cleared parameter is passed on as "NAME=", so the engine is told of the empty
// value.
void TDb::PropertiesToStrings(QStringList& lines, bool keepEmpty)
{
    const int count = Properties()->Count();
    for (int i = 0; i < count; ++i) {
        auto* property = dynamic_cast<TDbAliasProperty*>(Properties()->Items(i));
        if (!property) continue;
        const QString value = property->GetText(1);
        if (!value.isEmpty() || keepEmpty) lines << property->Name() + QLatin1Char('=') + value;
    }
}

void TDb::LoadAlias()
{
    ConfigOp([this] {
        TSession& session = Session();
        QStringList lines;
        // A new alias is not in the configuration yet, so it starts from its driver's parameters.
        if (State() == esNew || Name().isEmpty()) {
            lines = session.GetDriverParams(GetDriverName());
        } else {
            // A data source is only known in the virtual mode; its
            // parameters are read there (saving it makes it persistent).
            const TModeKeeper source(mode_ == cfmVirtual ? TConfigModes(cfmVirtual) : session.ConfigMode());
            lines = session.GetAliasParams(Name());
        }
        lines.sort(Qt::CaseInsensitive);
        for (const QString& line : std::as_const(lines)) new TDbAliasProperty(Properties(), line);
    });
}

// The name as it stands after ValidateName is both added to the session and set on the node. The
// base SetName is called because TDb's own could refresh the node.
void TDb::CreateAlias()
{
    QString name = Name();
    ValidateName(name);
    QStringList lines;
    PropertiesToStrings(lines, true);
    ConfigOp([&] { Session().AddAlias(name, GetDriverName(), lines); });
    TExploreObject::SetName(name);
    SaveState();
}

void TDb::ModifyAlias()
{
    QStringList lines;
    PropertiesToStrings(lines, true);
    ConfigOp([&] { Session().ModifyAlias(Name(), lines); });
    SaveState();
}

void TDb::DeleteAlias()
{
    ConfigOp([this] { Session().DeleteAlias(Name()); });
    SaveState();
}

// Renames by deleting the old alias and adding the new one. The edited parameters and the driver
// are collected first, as both may still have to be read from the session under the old name.
void TDb::RenameAlias(const QString& oldName, const QString& newName)
{
    QStringList lines;
    PropertiesToStrings(lines, true);
    const QString driver = GetDriverName();
    {
        // Otherwise the notification of the delete could release this very node, and that of the
        // add could list a second one for the new name.
        const TEventsSuspended suspended(Databases());
        const TModeKeeper keeper(mode_ == cfmVirtual ? TConfigModes(cfmPersistent) : mode_);
        TSession& session = Session();
        // The old alias's parameters as they stand in the engine, to put
        // it back when the new one cannot be added.
        const QStringList oldLines = session.GetAliasParams(oldName);
        session.DeleteAlias(oldName);
        try {
            session.AddAlias(newName, driver, lines);
        } catch (...) {
            session.AddAlias(oldName, driver, oldLines);
            throw;
        }
    }
    TExploreObject::SetName(newName);
    // Read again on next use, now under the new name.
    Properties()->Clear();
    SaveState();
}

void TDb::SaveState()
{
    // Session aliases live only as long as the session, so there is nothing to write for them.
    if (mode_ != cfmSession) Session().SaveConfigFile();
}

// A statement that returns no rows, such as a CREATE TABLE, raises ENoResultSet from Open; that
// counts as success here. Other errors reach the caller.
void TDb::ExecuteQuery(TQuery* query)
{
    Open();
    query->SetDatabaseName(Name());
    try {
        query->Open();
    } catch (const ENoResultSet&) {
    }
}

// ---- Identity ------------------------------------------------------------------------

void TDb::LoadIdentity()
{
    identityLoaded_ = true;
    // With an open database and a handler, the identity is left to the handler. Otherwise the
    // driver name is the text and the value stays empty, which makes RootId fall back on the
    // object class.
    if (database_ && OnGetIdentity) {
        OnGetIdentity(this);
        return;
    }
    identityText_ = GetDriverName();
    identityValue_.clear();
}

// Determined anew on each call until the properties are loaded; DoLoadProperties has then loaded
// the identity itself.
QString TDb::GetIdentityValue()
{
    if (database_ && !Properties()->Loaded()) LoadIdentity();
    return identityValue_;
}

void TDb::SetIdentity(const QString& displayText, const QString& value)
{
    identityText_ = displayText;
    identityValue_ = value;
}

QString TDb::RootId(bool base) const
{
    if (!base && !identityValue_.isEmpty()) return identityValue_;
    return GetObjectClass();
}

void TDb::DoLoadProperties()
{
    new TDbAliasIdentity(Properties());
    LoadAlias();
    LoadIdentity();
    RudCtrl::TMDManager* manager = RudCtrl::RequiresMDManager();
    // The driver's own entry, say "DRV:HelpContext", comes before the general one. Text that is no
    // number gives context 0.
    QString help = manager->GetItem(this, GetDriverName() + QStringLiteral(":HelpContext"));
    if (help.isEmpty()) help = manager->GetItem(this, QStringLiteral("HelpContext"));
    SetHelpContext(help.toInt());
}

// ---- Names and activation ------------------------------------------------------------

ERuDError* TDb::CheckValidName(const QString& name)
{
    // The error is returned, not raised, and null means the name is valid. A node without an owner
    // has no siblings to be compared with.
    if (name.isEmpty() || name.size() > kMaxAliasName || name.contains(QLatin1Char(':'))
        || name.contains(QLatin1Char('\\')))
        return ERuD(DbExplIF::Res::SErrorInvalidName, {name});
    return Owner() ? CheckUniqueName(Owner(), this, name) : nullptr;
}

void TDb::SetName(const QString& name)
{
    if (name == Name()) return;
    TExploreObject::SetName(name);
    // A node still being created is not refreshed.
    if (Attributes().contains(eaRefresh) && LockState() != lsCreating) Refresh();
}

// Opens or closes the alias through the session. Under the branch the node is not bound here: the
// session's notification reaches DbEvent, which calls SetDatabase. Elsewhere SetDatabase is called
// directly.
void TDb::SetActive(bool value)
{
    TSession& session = Session();
    if (value) {
        TDatabase* database = nullptr;
        try {
            database = session.OpenDatabase(Name());
        } catch (const EDBEngineError&) {
            throw;
        } catch (const Exception&) {
            // Not the engine's: the node stays closed.
            return;
        }
        database->SetKeepConnection(true);
        // Bound, the node holds a reference of its own (under the branch
        // the notification bound it): the open's goes.
        if (!Databases()) SetDatabase(database);
        session.CloseDatabase(database);
    } else if (database_) {
        TDatabase* database = database_;
        // Held through the close, whose notification unbinds it under the
        // branch; a temporary component then goes, another stays closed.
        database->AddRef();
        if (!Databases()) SetDatabase(nullptr);
        if (database->Temporary()) database->SetKeepConnection(false);
        database->Close();
        session.CloseDatabase(database);
    }
    if (TDatabases* databases = Databases()) {
        // The binding came from the notification.
        if (databases->Children()->FindByName(Name()) != this || GetActive() != value) Abort();
    }
}

// The node holds one reference to its database. For a lasting component it is taken by opening the
// name again, which must give the same component; for a temporary one by AddRef. The new reference
// is taken before the old one is closed.
void TDb::SetDatabase(TDatabase* database)
{
    if (database == database_) return;
    if (database && !database->Temporary()) {
        TDatabase* again = Session().OpenDatabase(Name());
        if (again != database) {
            Session().CloseDatabase(again);
            RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("Session could not find ") + Name());
        }
    } else if (database) {
        database->AddRef();
    }
    if (TDatabase* old = std::exchange(database_, database)) Session().CloseDatabase(old);
    if (LockState() == lsLoading || !Attributes().contains(eaRefresh)) Properties()->Clear();
    else Refresh();
    // The base method only records the state; TDb's own would open or close the database again.
    TExploreObject::SetActive(database_ != nullptr);
}

// ---- Editing -------------------------------------------------------------------------

void TDb::DoNew(TExploreObject*& result, const QString&)
{
    if (Owner()) result = Owner()->New(GetDriverName());
}

void TDb::DoRename(const QString& name)
{
    // A new node has no alias in the configuration yet, so only the tree changes.
    if (State() == esNew) {
        TERoot::DoRename(name);
        return;
    }
    RenameAlias(Name(), name);
}

void TDb::DoDelete()
{
    if (State() == esNew) {
        TERoot::DoDelete();
        return;
    }
    // Without this the delete's notification would release the node before the base method is done
    // with it.
    const TEventsSuspended suspended(Databases());
    DeleteAlias();
    TERoot::DoDelete();
}

// The configuration is written first and the base class finishes last, so a failed write raises
// before the node counts as saved.
void TDb::DoSave()
{
    const TEventsSuspended suspended(Databases());
    switch (State()) {
    case esNew: CreateAlias(); break;
    case esDeleted: break; // deleted at once; the save releases the node
    case esModified:
        // A rename writes the edited parameters along with the new name, so no ModifyAlias is
        // needed after it.
        if (!OldName().isEmpty() && OldName() != Name()) RenameAlias(OldName(), Name());
        else if (Properties()->Modified() > 0) ModifyAlias();
        break;
    default: break;
    }
    TERoot::DoSave();
}

void TDb::DoCancel()
{
    // Drops the edited values; the next use reads them from the configuration again.
    Properties()->Clear();
    TERoot::DoCancel();
}

QString TDb::HelpDriverName()
{
    // Asked first because it fills the driver name, which GetObjectClass returns without looking
    // it up.
    const QString driver = GetDriverName();
    return Session().IsOdbcDriver(driver) ? driver : GetObjectClass();
}

// ---- Unit ----------------------------------------------------------------------------

namespace {
TExploreObject* MakeDatabases(TExploreObject* parent) { return new TDatabases(parent); }
} // namespace

void initialization()
{
    RudCtrl::RegisterExplorer(TDatabases::StaticClass(), MakeDatabases);
    gDatabases = kx::RegistrationHandle([] { RudCtrl::UnregisterExplorer(TDatabases::StaticClass()); });
    // Code O in the definition file makes a plain TDbObjectRef; other codes need a registration of
    // their own.
    RegisterObjectRef(DbObjectRefClass, QLatin1Char('O'));
    CfgRev::RegisterAliasEditors(TDb::StaticClass());
}

// Leaves the lookups usable: without registries they answer with the plain class or null.
void finalization()
{
    gDatabases.reset();
    registries.reset();
}

} // namespace ExplDb
