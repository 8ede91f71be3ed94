// The veVizeriv components' class infos and their streamed forms.
#include "vevizeriv/Classes.h"

#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

#include "rtl/ObjectStream.h"

#include <deque>
#include <mutex>

namespace {

// An unchecked downcast: T must be the object's class or one of its bases. That holds as long as a
// property is listed for T or for classes derived from T.
template <class T>
T& as(TPersistent& o)
{
    return static_cast<T&>(o);
}

// Without a default value the property carries an invalid QVariant, as the component links below
// do. TypeName and Names are left for the caller to fill in.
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

// Reads and writes the field directly, so no setter runs. A property whose change must have an
// effect, such as DriverName, needs prop() with its setter instead.
template <class T>
TPropInfo stringProp(const char* name, QString T::*field)
{
    return prop(
        name, pkString, [field](TPersistent& o) { return QVariant(as<T>(o).*field); },
        [field](TPersistent& o, const QVariant& v) { as<T>(o).*field = v.toString(); }, QString());
}

// Has no Get or Set: the property yields an object, and that object's DefineProperties streams the
// lines.
TPropInfo linesProp(const char* name, std::function<TPersistent*(TPersistent&)> object)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    p.TypeName = "TStrings";
    p.Object = std::move(object);
    return p;
}

// The class infos and the number of users that have registered them. The infos stay here after the
// last user has gone, so pointers to them remain valid until the program ends.
struct Registry {
    // Held by registering and unregistering for their whole run, so the count and the class
    // registrations change together.
    std::mutex lock;
    // Calls of RegisterVEVizerivClasses not yet matched by UnregisterVEVizerivClasses.
    int count = 0;
    // A deque, because appending to it leaves the existing elements where they are. Child infos
    // point to their parents and RegisterClass is given element addresses; a vector would move the
    // elements as it grows.
    std::deque<TPersistentClassInfo> classes;
};

Registry& registry()
{
    // Built on first use, so it is ready even when called while other static objects are being
    // initialized.
    static Registry r;
    return r;
}

// Returns the stored info, so that later classes can name it as their parent. With `create` false
// the info has no Create function, which makes registration and lookup pass over it; its
// properties still serve the classes below it.
template <class T>
TPersistentClassInfo& addClass(const char* name, TPersistentClass parent, std::vector<TPropInfo> props,
                               bool create = true)
{
    TPersistentClassInfo& c = registry().classes.emplace_back();
    c.ClassName = name;
    c.Parent = parent;
    c.Properties = std::move(props);
    if (create) c.Create = [](TComponent* owner) -> TComponent* { return new T(owner); };
    return c;
}

// Runs once, under the registry's lock. A parent must be added before its children, because they
// take its address.
void buildClasses()
{
    using C = TSQLConnection;
    using D = TSQLDataSet;
    // DriverName before ConnectionName and Params: setting the driver
    // closes the connection, setting the connection name unloads Params.
    TPropInfo tableScope = prop(
        "TableScope", pkSet, [](TPersistent& o) { return QVariant::fromValue(qulonglong(as<C>(o).TableScope)); },
        [](TPersistent& o, const QVariant& v) { as<C>(o).TableScope = TTableScopes(v.toULongLong() & 0xF); },
        QVariant::fromValue(qulonglong(tsTable | tsView)));
    // Four names for the four low bits that the setter's mask keeps: a value of 31 is stored as
    // 15. A further scope needs both a name here and a wider mask.
    tableScope.Names = {QStringLiteral("tsSynonym"), QStringLiteral("tsSysTable"), QStringLiteral("tsTable"),
                        QStringLiteral("tsView")};
    addClass<C>("TSQLConnection", nullptr,
                {prop(
                     "DriverName", pkString, [](TPersistent& o) { return QVariant(as<C>(o).DriverName()); },
                     [](TPersistent& o, const QVariant& v) { as<C>(o).SetDriverName(v.toString()); }, QString()),
                 prop(
                     "ConnectionName", pkString, [](TPersistent& o) { return QVariant(as<C>(o).ConnectionName()); },
                     [](TPersistent& o, const QVariant& v) { as<C>(o).SetConnectionName(v.toString()); }, QString()),
                 prop(
                     "LoginPrompt", pkBoolean, [](TPersistent& o) { return QVariant(as<C>(o).LoginPrompt); },
                     [](TPersistent& o, const QVariant& v) { as<C>(o).LoginPrompt = v.toBool(); }, true),
                 linesProp("Params", [](TPersistent& o) { return as<C>(o).ParamsObject(); }), tableScope,
                 stringProp<C>("UniqueId", &C::UniqueId)});

    // The dynamic_cast turns a component of another class into null, so a wrong link ends up as no
    // connection instead of a mistyped pointer.
    TPropInfo connection = prop(
        "SQLConnection", pkComponent,
        [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<D>(o).SQLConnection); },
        [](TPersistent& o, const QVariant& v) { as<D>(o).SQLConnection = dynamic_cast<C*>(v.value<QObject*>()); });
    connection.TypeName = "TSQLConnection";
    // Filled in by hand because the object behind it streams parameters, not lines, and so has
    // another type name than linesProp gives.
    TPropInfo paramsProp;
    paramsProp.Name = "Params";
    paramsProp.Kind = pkClass;
    paramsProp.TypeName = "TParams";
    paramsProp.Object = [](TPersistent& o) { return as<D>(o).ParamsObject(); };
    // The data sets' common properties; the base itself is not registered.
    const TPersistentClassInfo& custom = addClass<D>(
        "TCustomSQLDataSet", nullptr,
        {connection, paramsProp, stringProp<D>("SchemaName", &D::SchemaName),
         stringProp<D>("SortFieldNames", &D::SortFieldNames), stringProp<D>("RudCommandType", &D::RudCommandType),
         prop(
             "MaxBlobSize", pkInteger, [](TPersistent& o) { return QVariant::fromValue(qint64(as<D>(o).MaxBlobSize)); },
             [](TPersistent& o, const QVariant& v) { as<D>(o).MaxBlobSize = int(v.toLongLong()); },
             QVariant::fromValue(qint64(0)))},
        false);

    // Shared by TSQLDataSet and TInternalSQLDataSet, which let the user choose the kind of
    // command. The other data sets do not list it.
    TPropInfo commandType = prop(
        "CommandType", pkEnumeration, [](TPersistent& o) { return QVariant(int(as<D>(o).CommandType)); },
        [](TPersistent& o, const QVariant& v) { as<D>(o).CommandType = TSQLCommandType(v.toInt()); }, 0);
    commandType.Names = {QStringLiteral("ctQuery"), QStringLiteral("ctTable"), QStringLiteral("ctStoredProc"),
                         QStringLiteral("ctServerMethod")};
    addClass<D>("TSQLDataSet", &custom, {commandType, stringProp<D>("CommandText", &D::CommandText)});
    // The query shows its command text as the lines of "SQL" instead of as a CommandText string.
    addClass<TSQLQuery>("TSQLQuery", &custom,
                        {linesProp("SQL", [](TPersistent& o) { return as<TSQLQuery>(o).SQLObject(); })});
    using T = TSQLTable;
    addClass<T>("TSQLTable", &custom,
                {prop(
                     "TableName", pkString, [](TPersistent& o) { return QVariant(as<T>(o).TableName()); },
                     [](TPersistent& o, const QVariant& v) { as<T>(o).SetTableName(v.toString()); }, QString()),
                 prop(
                     "IndexName", pkString, [](TPersistent& o) { return QVariant(as<T>(o).IndexName()); },
                     [](TPersistent& o, const QVariant& v) { as<T>(o).SetIndexName(v.toString()); }, QString()),
                 prop(
                     "IndexFieldNames", pkString, [](TPersistent& o) { return QVariant(as<T>(o).IndexFieldNames()); },
                     [](TPersistent& o, const QVariant& v) { as<T>(o).SetIndexFieldNames(v.toString()); }, QString()),
                 stringProp<T>("MasterFields", &T::MasterFields), []() {
                     // A lambda called on the spot, since TypeName has to be set after prop()
                     // returns and this is the middle of an initializer list.
                     TPropInfo p = prop(
                         "MasterSource", pkComponent,
                         [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<T>(o).MasterSource()); },
                         [](TPersistent& o, const QVariant& v) {
                             as<T>(o).SetMasterSource(dynamic_cast<TDataSource*>(v.value<QObject*>()));
                         });
                     p.TypeName = "TDataSource";
                     return p;
                 }()});
    // StoredProcName is another name for the CommandText field, as ServerMethodName is below;
    // setting either one sets the command text.
    addClass<TSQLStoredProc>(
        "TSQLStoredProc", &custom,
        {stringProp<D>("StoredProcName", &D::CommandText), stringProp<D>("PackageName", &D::PackageName)});
    addClass<TSqlServerMethod>("TSqlServerMethod", &custom, {stringProp<D>("ServerMethodName", &D::CommandText)});
    // The reference is kept because the DataSet property of TSimpleDataSet takes its type name
    // from this info.
    const TPersistentClassInfo& internal = addClass<TInternalSQLDataSet>(
        "TInternalSQLDataSet", &custom, {commandType, stringProp<D>("CommandText", &D::CommandText)});
    using S = TSimpleDataSet;
    TPropInfo simpleConnection = prop(
        "Connection", pkComponent, [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<S>(o).Connection()); },
        [](TPersistent& o, const QVariant& v) { as<S>(o).SetConnection(dynamic_cast<C*>(v.value<QObject*>())); });
    simpleConnection.TypeName = "TSQLConnection";
    // The inner data set is a property object of the simple data set, so its own properties are
    // reached through this one.
    TPropInfo internalSet;
    internalSet.Name = "DataSet";
    internalSet.Kind = pkClass;
    internalSet.TypeName = internal.ClassName;
    internalSet.Object = [](TPersistent& o) -> TPersistent* { return as<S>(o).DataSet(); };
    addClass<S>("TSimpleDataSet", nullptr,
                {simpleConnection, internalSet,
                 prop(
                     "PacketRecords", pkInteger,
                     [](TPersistent& o) { return QVariant::fromValue(qint64(as<S>(o).PacketRecords)); },
                     [](TPersistent& o, const QVariant& v) { as<S>(o).PacketRecords = int(v.toLongLong()); },
                     QVariant::fromValue(qint64(100)))});

    using M = TSQLMonitor;
    TPropInfo monitored = prop(
        "SQLConnection", pkComponent,
        [](TPersistent& o) { return QVariant::fromValue<QObject*>(as<M>(o).SQLConnection()); },
        [](TPersistent& o, const QVariant& v) { as<M>(o).SetSQLConnection(dynamic_cast<C*>(v.value<QObject*>())); });
    monitored.TypeName = "TSQLConnection";
    // The component keeps its handler as a string, so the property is built like any other string
    // and then marked as an event.
    TPropInfo onTrace = stringProp<M>("OnTrace", &M::OnTraceHandler);
    onTrace.IsEvent = true;
    onTrace.TypeName = "TTraceEvent";
    TPropInfo onLogTrace = stringProp<M>("OnLogTrace", &M::OnLogTraceHandler);
    onLogTrace.IsEvent = true;
    onLogTrace.TypeName = "TTraceLogEvent";
    addClass<M>("TSQLMonitor", nullptr,
                {prop(
                     "Active", pkBoolean, [](TPersistent& o) { return QVariant(as<M>(o).Active()); },
                     [](TPersistent& o, const QVariant& v) { as<M>(o).SetActive(v.toBool()); }, false),
                 prop(
                     "AutoSave", pkBoolean, [](TPersistent& o) { return QVariant(as<M>(o).AutoSave); },
                     [](TPersistent& o, const QVariant& v) { as<M>(o).AutoSave = v.toBool(); }, false),
                 stringProp<M>("FileName", &M::FileName),
                 prop(
                     "MaxTraceCount", pkInteger,
                     [](TPersistent& o) { return QVariant::fromValue(qint64(as<M>(o).MaxTraceCount)); },
                     [](TPersistent& o, const QVariant& v) { as<M>(o).MaxTraceCount = int(v.toLongLong()); },
                     QVariant::fromValue(qint64(-1))),
                 monitored, onLogTrace, onTrace});
}

// Gives RegisterClass the C++ type that goes with a class name. A name not listed falls through to
// TSQLDataSet, which is right for that class alone: a new creatable class in buildClasses needs
// its own line here, or it is registered under the wrong type.
const std::type_info& typeOf(const QByteArray& name)
{
    if (name == "TSQLConnection") return typeid(TSQLConnection);
    if (name == "TSQLQuery") return typeid(TSQLQuery);
    if (name == "TSQLStoredProc") return typeid(TSQLStoredProc);
    if (name == "TSQLTable") return typeid(TSQLTable);
    if (name == "TSqlServerMethod") return typeid(TSqlServerMethod);
    if (name == "TSQLMonitor") return typeid(TSQLMonitor);
    if (name == "TInternalSQLDataSet") return typeid(TInternalSQLDataSet);
    if (name == "TSimpleDataSet") return typeid(TSimpleDataSet);
    return typeid(TSQLDataSet);
}

} // namespace

// Holds no lines itself but reaches them through the two functions. Those made in this file
// capture their component, so the object must not outlive it; the component owns it for that
// reason.
TLinesObject::TLinesObject(std::function<QStringList()> get, std::function<void(const QStringList&)> set)
    : get_(std::move(get)), set_(std::move(set))
{}

TLinesObject::~TLinesObject() = default;

void TLinesObject::DefineProperties(TFiler& filer)
{
    // Taken once, so the writer and the test for whether there is anything to write work from the
    // same lines.
    const QStringList lines = get_();
    filer.DefineProperty(
        "Strings",
        [this](TReader& reader) {
            // The lines are collected first and handed over in one call after the end of the list,
            // so a read that fails halfway leaves the old lines in place.
            QStringList read;
            reader.ReadListBegin();
            while (!reader.EndOfList()) read << reader.ReadString();
            reader.ReadListEnd();
            set_(read);
        },
        [lines](TWriter& writer) {
            writer.WriteListBegin();
            for (const QString& line : lines) writer.WriteString(line);
            writer.WriteListEnd();
        },
        !lines.isEmpty());
}

TParamsObject::~TParamsObject() = default;

// Streams the parameters as a list of lists, each holding name, data type and direction in that
// order. Reader and writer must keep to the same order; the values of the parameters are not
// streamed.
void TParamsObject::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Items",
        [this](TReader& reader) {
            struct Item {
                QString name;
                qint64 type, direction;
            };
            // Everything is read and checked before params_ is cleared, so a bad entry raises its
            // error with the old parameters still there.
            std::vector<Item> read;
            reader.ReadListBegin();
            while (!reader.EndOfList()) {
                reader.ReadListBegin();
                // Braces guarantee evaluation from left to right, so the three reads follow the
                // order in which the writer put them.
                Item item{reader.ReadString(), reader.ReadInteger(), reader.ReadInteger()};
                reader.ReadListEnd();
                // The range is tested before the number is cast to a field type: 300 fails at
                // once, while a number within 0 to 255 must also have a type name.
                if (item.type < 0 || item.type > 255 || FieldTypeName(TFieldType(item.type)).isEmpty()
                    || item.direction < ptUnknown || item.direction > ptResult)
                    throw EReadError(QStringLiteral("Invalid parameter \"%1\"").arg(item.name));
                read.push_back(std::move(item));
            }
            reader.ReadListEnd();
            params_.Clear();
            for (const Item& item : read)
                params_.CreateParam(TFieldType(item.type), item.name, TParamType(item.direction));
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (int i = 0; i < params_.Count(); ++i) {
                const TParam& p = *params_.Items(i);
                writer.WriteListBegin();
                writer.WriteString(p.Name());
                writer.WriteInteger(p.DataType);
                writer.WriteInteger(p.ParamType);
                writer.WriteListEnd();
            }
            writer.WriteListEnd();
        },
        params_.Count() > 0);
}

// Packs a component's position in the form designer into one number, Left in the low 16 bits and
// Top in the high 16. Left 10 and Top 20 give 20 * 65536 + 10 = 1310730. The reader functions keep
// a reference to `info`, which must still exist when they run.
void DefineDesignInfo(TFiler& filer, qint32& info)
{
    // The cast to 16 signed bits brings back negative positions: a low half of 0xFFF6 is -10.
    const auto left = qint16(quint32(info) & 0xFFFF);
    const auto top = qint16(quint32(info) >> 16);
    // Each reader replaces its own half and keeps the other, so the order of the two does not
    // matter and either may be absent. The mask stops the sign bits of a negative Left from
    // spilling into Top.
    filer.DefineProperty(
        "Left",
        [&info](TReader& r) { info = qint32((quint32(info) & 0xFFFF0000u) | (quint32(r.ReadInteger()) & 0xFFFFu)); },
        [left](TWriter& w) { w.WriteInteger(left); }, left != 0);
    filer.DefineProperty(
        "Top", [&info](TReader& r) { info = qint32((quint32(info) & 0xFFFFu) | (quint32(r.ReadInteger()) << 16)); },
        [top](TWriter& w) { w.WriteInteger(top); }, top != 0);
}

void TSQLConnection::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}

TPersistent* TSQLConnection::ParamsObject()
{
    // Created on first request and then kept, so repeated calls give the same object, which the
    // connection owns.
    if (!paramsObject_)
        paramsObject_ = std::make_unique<TLinesObject>([this] { return Params.toQStringList(); },
                                                       [this](const QStringList& lines) {
                                                           // The form's lines are the ones to connect with.
                                                           Params.Assign(lines);
                                                           ParamsLoaded = true;
                                                       });
    return paramsObject_.get();
}

TPersistent* TSQLDataSet::ParamsObject()
{
    if (!paramsObject_) paramsObject_ = std::make_unique<TParamsObject>(Params);
    return paramsObject_.get();
}

void TSQLDataSet::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}

void TSimpleDataSet::DefineProperties(TFiler& filer)
{
    TComponent::DefineProperties(filer);
    DefineDesignInfo(filer, DesignInfo);
}

// Set here because the class does not publish CommandType, so a form cannot supply it.
TSQLQuery::TSQLQuery(TComponent* owner) : TSQLDataSet(owner) { CommandType = TSQLCommandType::ctQuery; }

TSQLQuery::~TSQLQuery() = default;

// Converts between lines and the single command text: "select *" and "from t" become one string
// with a line feed between them, and are split there again when read. Empty text is handled apart,
// since splitting it would give one empty line instead of none.
TPersistent* TSQLQuery::SQLObject()
{
    if (!sqlObject_)
        sqlObject_ = std::make_unique<TLinesObject>(
            [this] { return CommandText.isEmpty() ? QStringList() : CommandText.split(u'\n'); },
            [this](const QStringList& lines) { CommandText = lines.join(u'\n'); });
    return sqlObject_.get();
}

// Counts its callers; the first one registers the classes and later ones just raise the count.
// Each call needs a matching UnregisterVEVizerivClasses.
void RegisterVEVizerivClasses()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (r.count++ > 0) return;
    // When the classes are registered again after the last user left, the infos are still there
    // and are used as they are.
    if (r.classes.empty()) buildClasses();
    for (TPersistentClassInfo& c : r.classes)
        if (c.Create) RegisterClass(&c, typeOf(c.ClassName));
}

// A call without a matching registration does nothing. With two users the first call lowers the
// count to 1 and puts back any class that the registry no longer maps to our info; the second
// removes them all.
void UnregisterVEVizerivClasses()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (r.count == 0) return;
    if (--r.count > 0) {
        // A palette taking its classes away takes them from the class
        // registry too; the other users still stream them.
        for (TPersistentClassInfo& c : r.classes)
            if (c.Create && GetClass(QString::fromUtf8(c.ClassName)) != &c) RegisterClass(&c, typeOf(c.ClassName));
        return;
    }
    // In reverse order of registration, so derived classes go before the ones they were built on.
    for (auto it = r.classes.rbegin(); it != r.classes.rend(); ++it)
        if (it->Create) UnRegisterClass(&*it);
}

// Finds "tsqlquery" as TSQLQuery, but gives null for TCustomSQLDataSet, which cannot be created.
// The list is empty until the first registration, so until then the result is null for any name.
TPersistentClass FindVEVizerivClass(const QString& className)
{
    for (const TPersistentClassInfo& c : registry().classes)
        if (c.Create && QString::fromUtf8(c.ClassName).compare(className, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}
