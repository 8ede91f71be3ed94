// The server's method metadata, the metadata providers, the writer registry
// and the proxy generator component (rezaveza/ProxyGenerator.h).
#include "rezaveza/ProxyGenerator.h"

#include "ProxyWriters.h"
#include "rezaveza/Client.h"
#include "rezaveza/RestClient.h"

#include "loom/ComponentClassInfo.h"
#include "loom/FieldProps.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <mutex>

using namespace rezaveza;

namespace {

// Never returns, and the attribute tells the compiler so: the column lambda below ends in a call
// of this where it would otherwise have to return an index.
[[noreturn]] void bad(const QString& what)
{
    throw EDSProxyException(QStringLiteral("Bad server method metadata: %1").arg(what));
}

// A parameter's direction as the metadata gives it: 1 in, 2 out, 3 in/out,
// 4 the result.
bool directionFrom(const QJsonValue& v, TRUDParameterDirection& d)
{
    // Only whole numbers pass: 2.0 gives the second direction, 2.5 fails because int(2.5) is 2,
    // and a string or a missing value fails isDouble. The range is tested before the cast, so
    // int(n) cannot overflow. On failure d is left as it was.
    const double n = v.toDouble(-1);
    if (!v.isDouble() || n < 1 || n > 4 || n != int(n)) return false;
    d = TRUDParameterDirection(int(n));
    return true;
}

// The name is the key, compared with its case; make builds a new writer on each call.
struct WriterEntry {
    QString name;
    TDSProxyWriterFactoryProc make;
};
// Guards the list behind writers(). The mutex is not recursive, so code that holds it must not
// call back into the factory.
std::mutex gWritersLock;
QList<WriterEntry>& writers()
{
    // Filled once, on first use, so it does not depend on the order in which static objects of
    // different source files are built. Each lambda holds its own copy of the name, because the
    // loop variable is gone when the factory runs.
    static QList<WriterEntry> l = [] {
        QList<WriterEntry> r;
        for (const QString& n : rezaveza::builtInWriterNames())
            r.append({n, [n] { return rezaveza::makeBuiltInWriter(n); }});
        return r;
    }();
    return l;
}

} // namespace

// Groups flat rows, one per parameter, into classes, methods and parameters, each in order of
// first appearance. The first bad row throws, so a caller gets the complete metadata or none. The
// checks here are what the writers rely on: they paste the names into source text without quoting
// or testing them again.
TDSProxyMetadata ProxyMetadataFromParameterRows(const QJsonValue& dataSet)
{
    if (!dataSet.isObject()) bad(QStringLiteral("no data set"));
    const QJsonObject o = dataSet.toObject();
    if (!o.value(QLatin1String("fields")).isArray() || !o.value(QLatin1String("rows")).isArray())
        bad(QStringLiteral("no fields or rows"));
    const QJsonArray fields = o.value(QLatin1String("fields")).toArray();
    // Gives the position of a named column. Looking columns up by name lets them come in any
    // order, with extra ones ignored.
    auto column = [&](const char* name) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].toString() == QLatin1String(name)) return int(i);
        }
        bad(QStringLiteral("no field %1").arg(QLatin1String(name)));
    };
    const int alias = column("MethodAlias"), pname = column("Name"), dir = column("ParameterDirection"),
              type = column("DBXType");
    TDSProxyMetadata classes;
    for (const QJsonValue& rv : o.value(QLatin1String("rows")).toArray()) {
        // Equal lengths make the four column positions valid indexes for this row.
        if (!rv.isArray() || rv.toArray().size() != fields.size())
            bad(QStringLiteral("a row does not match the fields"));
        const QJsonArray row = rv.toArray();
        const QString method = row[alias].toString();
        // Splits at the first dot: "TOrders.Find" gives "TOrders" and "Find". In "A.B.C" the
        // method part is "B.C", which fails as an identifier because of its dot. Without a dot the
        // index is -1 and the check below rejects the row.
        const qsizetype dot = method.indexOf(QLatin1Char('.'));
        const QString className = method.left(dot), methodName = method.mid(dot + 1);
        if (dot < 0 || !rezaveza::isProxyIdentifier(className) || !rezaveza::isProxyIdentifier(methodName)
            || rezaveza::isReservedWord(className) || rezaveza::isReservedWord(methodName))
            bad(QStringLiteral("\"%1\" is no Class.Method name").arg(method));
        TDSProxyParameter p;
        p.Name = row[pname].toString();
        if (!directionFrom(row[dir], p.Direction)) bad(QStringLiteral("unknown direction of %1").arg(method));
        // The result may bear a reserved name, "Result" being one itself, since the writers never
        // print it. It must still be an identifier, so an empty result name is refused.
        if (!rezaveza::isProxyIdentifier(p.Name)
            || (p.Direction != TRUDParameterDirection::Return && rezaveza::isReservedWord(p.Name)))
            bad(QStringLiteral("\"%1\" of %2 is no parameter name").arg(p.Name, method));
        // Same pattern as for the direction: a whole number, with the range tested before the
        // cast.
        const double t = row[type].toDouble(-1);
        if (!row[type].isDouble() || t < 0 || t > double(TRUDDataType::Callback) || t != int(t))
            bad(QStringLiteral("unknown type of %1.%2").arg(method, p.Name));
        p.DataType = TRUDDataType(int(t));
        // The pointer leads into the list, and an append may move the elements, so it is looked up
        // anew for every row. The comparison respects case; class names that differ only in case
        // stay apart here and are refused by the built-in writers' Prepare.
        TDSProxyClass* cls = nullptr;
        for (TDSProxyClass& c : classes) {
            if (c.Name == className) cls = &c;
        }
        if (!cls) {
            classes.append({className, {}});
            cls = &classes.last();
        }
        TDSProxyMethod* m = nullptr;
        for (TDSProxyMethod& e : cls->Methods) {
            if (e.Name == methodName) m = &e;
        }
        // A method's rows need not be adjacent; a later row is added to the entry that the first
        // one made.
        if (!m) {
            cls->Methods.append({methodName, {}});
            m = &cls->Methods.last();
        }
        // Keeps the result last and single. The writers look for a result only in the last
        // parameter.
        if (!m->Parameters.isEmpty() && m->Parameters.last().Direction == TRUDParameterDirection::Return)
            bad(QStringLiteral("%1 has a parameter after its result").arg(method));
        // Case is ignored because Pascal ignores it: "Id" and "ID" would be one parameter there.
        for (const TDSProxyParameter& q : std::as_const(m->Parameters)) {
            if (q.Name.compare(p.Name, Qt::CaseInsensitive) == 0)
                bad(QStringLiteral("%1 names %2 twice").arg(method, p.Name));
        }
        // The position in this list becomes the parameter index in the generated code, so the row
        // order must be kept.
        m->Parameters.append(p);
    }
    return classes;
}

// ---- providers --------------------------------------------------------------------------------------------

TDSProxyMetadata TDSServerMetaDataProvider::Load()
{
    if (!Connection) throw EDSProxyException(QStringLiteral("The metadata provider has no connection"));
    // A connection opened here stays open after the load.
    if (!Connection->IsOpen()) Connection->Open();
    std::unique_ptr<TRUDCommand> command = Connection->CreateCommand();
    command->CommandType = QStringLiteral("RezaVeza.ServerMethod");
    command->Text = QStringLiteral("DSAdmin.GetServerMethodParameters");
    command->Prepare();
    command->ExecuteUpdate();
    // The data set is read from the last parameter, the place of a method's result. The count
    // check keeps the index from becoming -1.
    if (command->ParameterCount() < 1) throw EDSProxyException(QStringLiteral("The server answered no metadata"));
    return ProxyMetadataFromParameterRows(command->Parameter(command->ParameterCount() - 1).GetJSONValue());
}

TDSProxyMetadata TDSRestMetaDataProvider::Load()
{
    if (!Connection) throw EDSProxyException(QStringLiteral("The metadata provider has no connection"));
    const QJsonArray result =
        Connection->Execute(QStringLiteral("DSAdmin"), QStringLiteral("GetServerMethodParameters"));
    // An empty answer is passed on as a null value, which the parser rejects with "no data set".
    return ProxyMetadataFromParameterRows(result.isEmpty() ? QJsonValue() : result.first());
}

// ---- writer registry ----------------------------------------------------------------------------------

TDSCustomProxyWriter::~TDSCustomProxyWriter() = default;

QStringList TDSProxyWriterFactory::RegisteredWritersList()
{
    std::lock_guard lock(gWritersLock);
    QStringList r;
    for (const WriterEntry& e : writers()) r << e.name;
    return r;
}

// A known name gets the new factory in its old place, so the listed order does not change.
// Built-in writers can be replaced this way too.
void TDSProxyWriterFactory::RegisterWriter(const QString& name, TDSProxyWriterFactoryProc make)
{
    std::lock_guard lock(gWritersLock);
    for (WriterEntry& e : writers()) {
        if (e.name == name) {
            e.make = std::move(make);
            return;
        }
    }
    writers().append({name, std::move(make)});
}

// An unknown name is ignored. A built-in writer that is removed stays away until it is registered
// again, as the list is filled only once.
void TDSProxyWriterFactory::UnregisterWriter(const QString& name)
{
    std::lock_guard lock(gWritersLock);
    writers().removeIf([&](const WriterEntry& e) { return e.name == name; });
}

std::unique_ptr<TDSCustomProxyWriter> TDSProxyWriterFactory::GetProxyWriter(const QString& name)
{
    // The factory is copied under the lock but called after its release, so that it may itself use
    // the registry without a deadlock. An unknown name leaves it empty and ends in the same
    // exception as a factory that returns null.
    TDSProxyWriterFactoryProc make;
    {
        std::lock_guard lock(gWritersLock);
        for (const WriterEntry& e : writers()) {
            if (e.name == name) make = e.make;
        }
    }
    std::unique_ptr<TDSCustomProxyWriter> w = make ? make() : nullptr;
    if (!w) throw EDSProxyException(QStringLiteral("Unknown proxy writer: %1").arg(name));
    return w;
}

// ---- the generator -------------------------------------------------------------------------------------

TDSProxyWriterProperties TDSCustomProxyGenerator::GetWriterProperties() const
{
    // Builds a writer just to ask it, so an unknown writer name throws here as well.
    return TDSProxyWriterFactory::GetProxyWriter(Writer)->Properties();
}

// Copies settings only; both generators then point to the same provider. A new setting must be
// added here or CloneProxyGenerator loses it.
void TDSCustomProxyGenerator::Assign(const TDSCustomProxyGenerator& source)
{
    Writer = source.Writer;
    TargetDirectory = source.TargetDirectory;
    TargetUnitName = source.TargetUnitName;
    MetaDataProvider = source.MetaDataProvider;
    OnCreateStream = source.OnCreateStream;
    CreateStream = source.CreateStream;
    OnGetFileNames = source.OnGetFileNames;
    OnWriterCreated = source.OnWriterCreated;
    OnAfterWrite = source.OnAfterWrite;
}

// Everything that can be checked comes first: provider, writer, unit name, metadata. Only then are
// files opened, so bad input does not touch existing output.
void TDSCustomProxyGenerator::Write()
{
    if (!MetaDataProvider) throw EDSProxyException(QStringLiteral("No metadata provider"));
    std::unique_ptr<TDSCustomProxyWriter> writer = TDSProxyWriterFactory::GetProxyWriter(Writer);
    const QString unit = TargetUnitName.isEmpty() ? QStringLiteral("ClientClasses") : TargetUnitName;
    if (!rezaveza::isUnitName(unit))
        throw EDSProxyException(QStringLiteral("\"%1\" is not a valid unit name").arg(unit));
    const TDSProxyMetadata metadata = MetaDataProvider->Load();
    // Prepare has to come before the callback and before FileNames and Write, because it hands the
    // writer its classes and unit name.
    writer->Prepare(metadata, unit);
    if (OnWriterCreated) OnWriterCreated(*writer);
    QStringList names = writer->FileNames(TargetDirectory, unit);
    const QStringList ids = writer->StreamIds();
    // The callback may change the names but must keep their number and order, as names[i] is
    // paired with ids[i].
    if (OnGetFileNames) OnGetFileNames(names);
    if (names.size() != ids.size()) throw EDSProxyException(QStringLiteral("The list of output files lost an entry"));
    QList<QIODevice*> streams;
    // Owns just the files opened here. The streams list also holds those supplied by CreateStream,
    // which are neither committed nor deleted by this method.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Without a callback, or when it returns null for this id, the output goes to a file.
        QIODevice* s = CreateStream ? CreateStream(ids[i], names[i]) : nullptr;
        if (!s) {
            auto f = std::make_unique<QSaveFile>(names[i]);
            if (!f->open(QIODevice::WriteOnly))
                throw EDSProxyException(
                    QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(names[i]), f->errorString()));
            s = f.get();
            files.push_back(std::move(f));
        }
        streams << s;
    }
    writer->Write(streams);
    // A QSaveFile writes to a temporary file and replaces the target on commit. If the writer
    // throws before this loop, the old files remain.
    for (auto& f : files) {
        if (!f->commit())
            throw EDSProxyException(QStringLiteral("Cannot write %1: %2").arg(f->fileName(), f->errorString()));
    }
    if (OnAfterWrite) OnAfterWrite();
}

std::unique_ptr<TDSCustomProxyGenerator> TDSCustomProxyGenerator::NewInstance() const
{
    return std::make_unique<TDSProxyGenerator>();
}

std::unique_ptr<TDSCustomProxyGenerator> TDSProxyGenerator::NewInstance() const
{
    return std::make_unique<TDSProxyGenerator>();
}

// NewInstance is virtual and settles the type of the copy; Assign then fills in the settings.
std::unique_ptr<TDSCustomProxyGenerator> CloneProxyGenerator(const TDSCustomProxyGenerator& source)
{
    std::unique_ptr<TDSCustomProxyGenerator> copy = source.NewInstance();
    copy->Assign(source);
    return copy;
}

// ---- class-registry faces ------------------------------------------------------------------------------

namespace {} // namespace

TPersistentClass TDSCustomMetaDataProvider::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info;
        info.ClassName = "TDSCustomMetaDataProvider";
        return info;
    }();
    return &c;
}

TPersistentClass TDSServerMetaDataProvider::Class()
{
    // The parent's Class() is called during this initialisation, so the parent's record exists
    // before this one refers to it.
    static const TPersistentClassInfo c =
        component<TDSServerMetaDataProvider>("TDSServerMetaDataProvider", TDSCustomMetaDataProvider::Class());
    return &c;
}

TPersistentClass TDSRestMetaDataProvider::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info =
            component<TDSRestMetaDataProvider>("TDSRestMetaDataProvider", TDSCustomMetaDataProvider::Class());
        TPropInfo connection;
        connection.Name = "Connection";
        connection.Kind = pkComponent;
        connection.TypeName = "TDSCustomRestConnection";
        connection.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(static_cast<TDSRestMetaDataProvider&>(o).Connection.data());
        };
        // An object of another class, or an empty variant, gives a null pointer from the cast and
        // so clears the connection.
        connection.Set = [](TPersistent& o, const QVariant& v) {
            static_cast<TDSRestMetaDataProvider&>(o).Connection =
                dynamic_cast<TDSCustomRestConnection*>(v.value<QObject*>());
        };
        info.Properties.push_back(connection);
        return info;
    }();
    return &c;
}

TPersistentClass TDSCustomProxyGenerator::Class()
{
    static const TPersistentClassInfo c = [] {
        using G = TDSCustomProxyGenerator;
        TPersistentClassInfo info;
        info.ClassName = "TDSCustomProxyGenerator";
        TPropInfo provider;
        provider.Name = "MetaDataProvider";
        provider.Kind = pkComponent;
        provider.TypeName = "TDSCustomMetaDataProvider";
        provider.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(static_cast<G&>(o).MetaDataProvider.data());
        };
        // As with the connection above, an object that is no metadata provider clears the
        // property.
        provider.Set = [](TPersistent& o, const QVariant& v) {
            static_cast<G&>(o).MetaDataProvider = dynamic_cast<TDSCustomMetaDataProvider*>(v.value<QObject*>());
        };
        info.Properties.push_back(provider);
        info.Properties.push_back(stringFieldProp<G>("TargetDirectory", &G::TargetDirectory));
        info.Properties.push_back(stringFieldProp<G>("TargetUnitName", &G::TargetUnitName));
        info.Properties.push_back(stringFieldProp<G>("Writer", &G::Writer));
        // The event is published as a string and marked as an event afterwards. Write() does not
        // read this string; it calls the separate CreateStream member.
        TPropInfo event = stringFieldProp<G>("OnCreateStream", &G::OnCreateStream);
        event.IsEvent = true;
        event.TypeName = "TDSProxyCreateStreamEvent";
        info.Properties.push_back(event);
        return info;
    }();
    return &c;
}

TPersistentClass TDSProxyGenerator::Class()
{
    static const TPersistentClassInfo c =
        component<TDSProxyGenerator>("TDSProxyGenerator", TDSCustomProxyGenerator::Class());
    return &c;
}
