/*
 * Describes the DadoVAD components to the class registry that creates and streams them by name.
 * Each description holds a class name, an optional parent, its properties with the functions that
 * read and write them, and a creator for classes that may be made by name. The first registration
 * builds the table and hands over the creatable entries; the last unregistration takes them back,
 * while the table itself stays. The file also holds the components' streaming hooks and the
 * list-of-lines view of a query's SQL.
 */
#include "dadovad/Classes.h"

#include "dadovad/Connection.h"
#include "dadovad/DesignTime.h"
#include "dadovad/Manager.h"
#include "vevizeriv/Classes.h"

#include <deque>
#include <mutex>
#include <type_traits>

namespace {

// Unchecked downcast: a property's functions may only be called with an object of the class they
// were declared for.
template <class T>
T& as(TPersistent& o)
{
    return static_cast<T&>(o);
}

TPropInfo prop(const char* name, TPropKind kind, std::function<QVariant(TPersistent&)> get,
               std::function<void(TPersistent&, const QVariant&)> set, QVariant defaultValue = {})
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = std::move(get);
    p.Set = std::move(set);
    p.Default = std::move(defaultValue);
    return p;
}

template <class T>
TPropInfo stringProp(const char* name, QString T::*field)
{
    return prop(
        name, pkString, [field](TPersistent& o) { return QVariant(as<T>(o).*field); },
        [field](TPersistent& o, const QVariant& v) { as<T>(o).*field = v.toString(); }, QString());
}

// The deques matter: appending leaves the existing elements where they are, so parent pointers and
// the pointers given to RegisterClass stay valid. classes and types run in parallel, one index for
// both.
struct Registry {
    std::mutex lock;
    int count = 0;
    std::deque<TPersistentClassInfo> classes;
    std::deque<const std::type_info*> types;
};

// The link of a driver with a backend here (index into kLinkDrivers).
constexpr const char* kLinkDrivers[] = {"SQLite", "MySQL", "FB", "PG", "ODBC"};
// Each index makes a distinct C++ type, so each driver link is registered under its own type_info.
template <int I>
class TDVPhysBackendDriverLink : public TDVPhysDriverLink {
public:
    using TDVPhysDriverLink::TDVPhysDriverLink;
    QString BaseDriverId() const override { return QLatin1String(kLinkDrivers[I]); }
};

Registry& registry()
{
    static Registry r;
    return r;
}

template <class T>
TPersistentClassInfo& addClass(const char* name, TPersistentClass parent, std::vector<TPropInfo> props,
                               bool create = true)
{
    TPersistentClassInfo& c = registry().classes.emplace_back();
    registry().types.push_back(&typeid(T));
    c.ClassName = name;
    c.Parent = parent;
    c.Properties = std::move(props);
    // An abstract T has to be kept out at compile time, as "new T" would not build. The create
    // flag keeps a concrete class from being made by name.
    if constexpr (!std::is_abstract_v<T>) {
        if (create) c.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    }
    return c;
}

void buildClasses()
{
    using C = TDVConnection;
    using D = TDVDataSet;
    addClass<C>(
        "TDVConnection", nullptr,
        {prop(
             "ConnectionDefName", pkString, [](TPersistent& o) { return QVariant(as<C>(o).ConnectionDefName()); },
             [](TPersistent& o, const QVariant& v) { as<C>(o).SetConnectionDefName(v.toString()); }, QString()),
         prop(
             "LoginPrompt", pkBoolean, [](TPersistent& o) { return QVariant(as<C>(o).LoginPrompt); },
             [](TPersistent& o, const QVariant& v) { as<C>(o).LoginPrompt = v.toBool(); }, true)});
    TPropInfo connection = prop(
        "Connection", pkComponent, [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<D>(o).Connection); },
        [](TPersistent& o, const QVariant& v) { as<D>(o).Connection = dynamic_cast<C*>(v.value<QObject*>()); });
    connection.TypeName = "TDVConnection";
    // Without a creator this entry is skipped by registration; it serves as the parent that
    // carries Connection for the three classes below.
    const TPersistentClassInfo& custom = addClass<D>("TDVCustomDataSet", nullptr, {connection}, false);
    TPropInfo sql;
    sql.Name = "SQL";
    sql.Kind = pkClass;
    sql.TypeName = "TStrings";
    sql.Object = [](TPersistent& o) { return as<TDVQuery>(o).SQLObject(); };
    addClass<TDVQuery>("TDVQuery", &custom, {sql});
    using P = TDVStoredProc;
    addClass<P>("TDVStoredProc", &custom,
                {stringProp<P>("CatalogName", &P::CatalogName), stringProp<P>("SchemaName", &P::SchemaName),
                 stringProp<P>("StoredProcName", &P::StoredProcName)});
    addClass<TDVTable>("TDVTable", &custom, {stringProp<TDVTable>("TableName", &TDVTable::TableName)});
    addClass<TDVGUIxWaitCursor>("TDVGUIxWaitCursor", nullptr, {});
    // Class names live as long as the registry: keep their bytes.
    static std::deque<QByteArray> linkNames;
    auto link = [&]<int I>(std::integral_constant<int, I>) {
        linkNames.push_back(DVPhysDriverLinkClassName(QLatin1String(kLinkDrivers[I])).toLatin1());
        addClass<TDVPhysBackendDriverLink<I>>(linkNames.back().constData(), nullptr, {});
    };
    // The index is a template argument, so a loop over kLinkDrivers cannot supply it; a new driver
    // needs its own call here.
    link(std::integral_constant<int, 0>{});
    link(std::integral_constant<int, 1>{});
    link(std::integral_constant<int, 2>{});
    link(std::integral_constant<int, 3>{});
    link(std::integral_constant<int, 4>{});
}

} // namespace

void TDVConnection::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}

void TDVDataSet::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}

TPersistent* TDVQuery::SQLObject()
{
    // Made on first use and owned by the query. SQL stays the only store: lines are split from it
    // and joined back into it. Empty text is handled apart because split would give one empty line
    // instead of none.
    if (!sqlObject_)
        sqlObject_ = std::make_unique<TLinesObject>([this] { return SQL.isEmpty() ? QStringList() : SQL.split(u'\n'); },
                                                    [this](const QStringList& lines) { SQL = lines.join(u'\n'); });
    return sqlObject_.get();
}

void RegisterDadoVADClasses()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (r.count++ > 0) return;
    // Built once only; a later round of registration reuses the same entries.
    if (r.classes.empty()) buildClasses();
    for (size_t i = 0; i < r.classes.size(); ++i) {
        if (r.classes[i].Create) RegisterClass(&r.classes[i], *r.types[i]);
    }
}

void UnregisterDadoVADClasses()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // With two registrations, the first call here takes the count from 2 to 1 and returns, and the
    // second reaches 0 and unregisters. A surplus call stops at 0 before the decrement.
    if (r.count == 0 || --r.count > 0) return;
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it) {
        if (it->Create) UnRegisterClass(&*it);
    }
}
