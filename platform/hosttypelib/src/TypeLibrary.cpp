// The in-memory type-library model and the per-project module registry.
#include "hosttypelib/TypeLibrary.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>
#include <QHash>

#include <atomic>

// Keeps type libraries as plain objects in memory and finds them by project. A TTypeLibrary owns
// its types, while links between types, such as parents and implemented interfaces, are stored as
// names and resolved by lookup on each use. A registry keyed by project path owns the modules,
// each holding one library. Callers receive raw pointers that last until the type is removed or
// the registry is cleared. The options at the end live in the settings store, except the SafeCall
// mapping, which is a process-wide value.
TTypeLibType::~TTypeLibType() = default;

// The made name comes from the object's address modulo 100000, so address 1234567 gives
// "Type34567". It holds for the object's lifetime but differs between runs, so do not store it.
QString TTypeLibType::GetName() const
{
    if (!Name.isEmpty()) return Name;
    return QStringLiteral("Type%1").arg(quintptr(this) % 100000);
}

// Members 201 and 205 give 206: gaps are not refilled. Ids below 201 do not lower the result, and
// an empty interface gives 201.
int TTypeLibInterface::NextMemberId() const
{
    int next = 201;
    for (const TTypeLibMember& m : Members) next = std::max(next, m.MemberId + 1);
    return next;
}

// The reference points into Members, so finish filling in the new member before adding another,
// which may move the list's storage. Names are not checked for duplicates.
TTypeLibMember& TTypeLibInterface::AddMethod(const QString& MethodName, const QList<TTypeLibParameter>& Params)
{
    TTypeLibMember m;
    m.Name = MethodName;
    m.MemberId = NextMemberId();
    m.Params = Params;
    Members.append(m);
    return Members.last();
}

const TTypeLibMember* TTypeLibInterface::FindMember(const QString& MemberName) const
{
    for (const TTypeLibMember& m : Members)
        if (m.Name.compare(MemberName, Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

void TTypeLibEnum::AddValue(const QString& ValueName, std::optional<int> Value)
{
    // Continues from the last value added, not the largest: after 5 and then 2, the next implicit
    // value is 3.
    Values.append({ValueName, Value ? *Value : Values.isEmpty() ? 0 : Values.last().Value + 1});
}

void TTypeLibCoClass::AddImplemented(const QString& InterfaceName, unsigned Flags)
{
    Implemented.append({InterfaceName, Flags});
}

// The first pass wants the default flag, the second takes any entry on the right side. For IA (no
// flags), IB (ifDefault) and IEvents (ifSource), the plain side gives IB and the source side falls
// back to IEvents.
static QString tlbPick(const QList<TImplementedInterface>& list, bool source)
{
    for (const auto& i : list)
        if (bool(i.Flags & ifSource) == source && (i.Flags & ifDefault)) return i.InterfaceName;
    for (const auto& i : list)
        if (bool(i.Flags & ifSource) == source) return i.InterfaceName;
    return {};
}

QString TTypeLibCoClass::DefaultInterfaceName() const { return tlbPick(Implemented, false); }
QString TTypeLibCoClass::EventSourceName() const { return tlbPick(Implemented, true); }

TTypeLibrary::TTypeLibrary(QString LibName) : Name(std::move(LibName)), Guid(TGUID::create()) {}
TTypeLibrary::~TTypeLibrary() = default;

// The name must be free among all kinds of types, regardless of case, so "ifoo" clashes with an
// enumeration "IFoo". The parent is stored unchecked and may name an interface outside the
// library.
TTypeLibInterface* TTypeLibrary::AddInterface(const QString& TypeName, const QString& Parent)
{
    if (FindTypeInfo(TypeName)) throw EListError(QStringLiteral("Type %1 exists already").arg(TypeName));
    auto t = std::make_unique<TTypeLibInterface>();
    t->Name = TypeName;
    t->OldLangName = TypeName;
    t->Guid = TGUID::create();
    t->ParentName = Parent;
    // Taken before ownership moves into types_. The object stays at its address when the vector
    // grows, so the pointer remains valid.
    auto* raw = t.get();
    types_.push_back(std::move(t));
    return raw;
}

TTypeLibCoClass* TTypeLibrary::AddCoClass(const QString& TypeName)
{
    if (FindTypeInfo(TypeName)) throw EListError(QStringLiteral("Type %1 exists already").arg(TypeName));
    auto t = std::make_unique<TTypeLibCoClass>();
    t->Name = TypeName;
    t->OldLangName = TypeName;
    t->Guid = TGUID::create();
    auto* raw = t.get();
    types_.push_back(std::move(t));
    return raw;
}

// Compares GetName, so a type without a stored name can be found by its made one.
TTypeLibType* TTypeLibrary::FindTypeInfo(const QString& TypeName) const
{
    if (TypeName.isEmpty()) return nullptr;
    for (const auto& t : types_)
        if (t->GetName().compare(TypeName, Qt::CaseInsensitive) == 0) return t.get();
    return nullptr;
}

TTypeLibEnum* TTypeLibrary::AddEnum(const QString& TypeName)
{
    if (FindTypeInfo(TypeName)) throw EListError(QStringLiteral("Type %1 exists already").arg(TypeName));
    auto t = std::make_unique<TTypeLibEnum>();
    t->Name = TypeName;
    t->OldLangName = TypeName;
    t->Guid = TGUID::create();
    auto* raw = t.get();
    types_.push_back(std::move(t));
    return raw;
}

TTypeLibEnum* TTypeLibrary::FindEnum(const QString& TypeName) const
{
    return TypeName.isEmpty() ? nullptr : dynamic_cast<TTypeLibEnum*>(FindTypeInfo(TypeName));
}

// A type of that name but of another kind gives null, as the cast fails.
TTypeLibInterface* TTypeLibrary::FindInterface(const QString& TypeName) const
{
    return dynamic_cast<TTypeLibInterface*>(FindTypeInfo(TypeName));
}

// Searches the name the sources still use, so a coclass whose Name has changed can be matched to
// its existing code until OldLangName is updated.
TTypeLibCoClass* TTypeLibrary::FindCoClassByOldLangName(const QString& OldName) const
{
    if (OldName.isEmpty()) return nullptr;
    for (const auto& t : types_)
        if (t->IsCoClass() && t->OldLangName.compare(OldName, Qt::CaseInsensitive) == 0)
            return static_cast<TTypeLibCoClass*>(t.get());
    return nullptr;
}

TTypeLibInterface* TTypeLibrary::DefaultInterfaceOf(const TTypeLibCoClass& CoClass) const
{
    return FindInterface(CoClass.DefaultInterfaceName());
}

QList<TTypeLibInterface*> TTypeLibrary::AncestorsOf(const TTypeLibInterface& Intf) const
{
    QList<TTypeLibInterface*> chain;
    // With IC from IB from IA from IDispatch, IC gives IB, IA when the library does not hold
    // IDispatch. Comparing with Intf stops a cycle back to the start; the contains test stops a
    // loop further up, which would otherwise never end.
    for (TTypeLibInterface* p = FindInterface(Intf.ParentName); p && p != &Intf && !chain.contains(p);
         p = FindInterface(p->ParentName))
        chain.append(p);
    return chain;
}

QList<TTypeLibType*> TTypeLibrary::Types() const
{
    QList<TTypeLibType*> list;
    for (const auto& t : types_) list.append(t.get());
    return list;
}

bool TTypeLibrary::RemoveType(const QString& TypeName)
{
    for (auto it = types_.begin(); it != types_.end(); ++it)
        if ((*it)->GetName().compare(TypeName, Qt::CaseInsensitive) == 0) {
            // Destroys the type, so pointers to it become invalid. Returning at once matters,
            // because erase also invalidates the iterator. Names in other types that refer to it
            // are left alone.
            types_.erase(it);
            return true;
        }
    return false;
}

TTypeLibModule::TTypeLibModule(QString FileName, QString LibraryName)
    : fileName_(std::move(FileName)), library_(std::move(LibraryName))
{}
TTypeLibModule::~TTypeLibModule() = default;
// Built from the library's current name, so renaming the library changes it at once; "Shop" gives
// "Shop_TLB".
QString TTypeLibModule::UnitName() const { return library_.Name + QStringLiteral("_TLB"); }

namespace {
QHash<QString, std::shared_ptr<TTypeLibModule>>& tlbModules()
{
    static QHash<QString, std::shared_ptr<TTypeLibModule>> m;
    return m;
}
// The absolute, lower-case path lets different spellings of one file share a module. Project must
// not be null; the callers test it first.
QString tlbKey(const IPtr<IOTAProject>& Project)
{
    return QFileInfo(Project->GetFileName()).absoluteFilePath().toLower();
}
} // namespace

IPtr<IOTAProject> ActiveProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    return ms ? ms->GetActiveProject() : IPtr<IOTAProject>();
}

TTypeLibModule* GetTypeLibModule(const IPtr<IOTAProject>& Project)
{
    if (!Project) return nullptr;
    const auto it = tlbModules().constFind(tlbKey(Project));
    return it == tlbModules().constEnd() ? nullptr : it->get();
}

TTypeLibModule* GetOrCreateTypeLibModule(const IPtr<IOTAProject>& Project)
{
    if (!Project) return nullptr;
    if (auto* m = GetTypeLibModule(Project)) return m;
    const QFileInfo info(Project->GetFileName());
    // Only the last extension is dropped: "/work/Shop.v2.proj" gives the file "/work/Shop.v2.oidl"
    // and the library name "Shop.v2".
    auto m = std::make_shared<TTypeLibModule>(
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".oidl"), info.completeBaseName());
    tlbModules().insert(tlbKey(Project), m);
    return m.get();
}

TTypeLibModule* FindRIDLModule(const IPtr<IOTAProject>& Project, bool Create)
{
    return Create ? GetOrCreateTypeLibModule(Project) : GetTypeLibModule(Project);
}

QString GetTypeLibModuleUnitName(const IPtr<IOTAProject>& Project)
{
    auto* m = GetTypeLibModule(Project);
    return m ? m->UnitName() : QString();
}

QString GetLibraryUnitName() { return GetTypeLibModuleUnitName(ActiveProject()); }

static const QString kTypeLibraryKey = rkBaseRegKey + QStringLiteral("\\Type Library");

namespace {
// The type library's current mapping (0 until a package loads it from the
// options' text value).
std::atomic<int> gSafeCallMapping{0};
} // namespace

int SafeCallMapping() { return gSafeCallMapping.load(); }

void SetSafeCallMapping(int Value) { gSafeCallMapping.store(Value); }

bool ShowUpdatesUI()
{
    const auto v = kx::SettingsStore::instance().value(kTypeLibraryKey, QStringLiteral("ShowUpdatesUI"));
    // A missing or non-integer value counts as true; only a stored integer 0 turns the display
    // off.
    return v && v->type == rdInteger ? v->integer != 0 : true;
}

void SetShowUpdatesUI(bool Value)
{
    kx::SettingsStore::instance().setValue(kTypeLibraryKey, QStringLiteral("ShowUpdatesUI"),
                                           kx::SettingsValue::integerValue(Value ? 1 : 0));
}

bool ImplementInheritedMembers()
{
    const auto v = kx::SettingsStore::instance().value(kTypeLibraryKey, QStringLiteral("ImplementInheritedMembers"));
    // Here a missing or non-integer value counts as false, the opposite of ShowUpdatesUI.
    return v && v->type == rdInteger && v->integer != 0;
}

void SetImplementInheritedMembers(bool Value)
{
    kx::SettingsStore::instance().setValue(kTypeLibraryKey, QStringLiteral("ImplementInheritedMembers"),
                                           kx::SettingsValue::integerValue(Value ? 1 : 0));
}

bool IsIDOfIUnknownOrIDispatchMethod(int MemberId)
{
    return (MemberId >= 0x60000000 && MemberId <= 0x60000002) || (MemberId >= 0x60010000 && MemberId <= 0x60010003);
}

bool IsIDOfIAppServerMethod(int MemberId) { return MemberId >= 20000000 && MemberId <= 20000006; }

namespace kx {
// Frees the modules with their libraries, so module and type pointers obtained earlier must not be
// used afterwards.
void clearTypeLibModules() { tlbModules().clear(); }
} // namespace kx
