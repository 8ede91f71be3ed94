/*
 * Keeps one properties object for each driver name and lists the installed delegate drivers. A
 * request goes to the cache first; on a miss, NewDriverProperties creates the object of the class
 * chosen for that name and lays the values of the drivers file over it. The cache owns the
 * objects, so the raw pointers it gives out end with Close.
 */
#include "vevizeriv/ConnectionFactory.h"

#include "vevizeriv/Registry.h"

#include <QMetaProperty>

namespace {

std::unique_ptr<QObject> makeProperties(const QString& driverName)
{
    // The comparison is case-sensitive, and a name not listed here gets the general server
    // properties, so the caller has to check first that the driver exists.
    if (driverName == QLatin1String("Sqlite") || driverName == QLatin1String("Odbc"))
        return std::make_unique<TVEVizerivDriverProperties>(driverName);
    if (driverName == QLatin1String("Firebird") || driverName == QLatin1String("Quillite")
        || driverName == QLatin1String("Mosspack"))
        return std::make_unique<TVEVizerivFirebirdDriverProperties>(driverName);
    if (driverName == QLatin1String("RezaVeza"))
        return std::make_unique<TVEVizerivRezaVezaDriverProperties>(driverName);
    return std::make_unique<TVEVizerivServerDriverProperties>(driverName);
}

} // namespace

TVEVizerivConnectionFactory& TVEVizerivConnectionFactory::GetConnectionFactory()
{
    static TVEVizerivConnectionFactory factory;
    return factory;
}

QObject* TVEVizerivConnectionFactory::GetDriverProperties(const QString& driverName)
{
    // A cached object is returned as it is, so later changes to the drivers file show up only
    // after Close. A null result is not cached, and an unknown name is looked up again on the next
    // call.
    if (auto it = properties_.find(driverName); it != properties_.end()) return it->second.get();
    auto props = NewDriverProperties(driverName);
    if (!props) return nullptr;
    // The pointer is taken before the move, which leaves props empty.
    QObject* raw = props.get();
    properties_[driverName] = std::move(props);
    return raw;
}

std::unique_ptr<QObject> TVEVizerivConnectionFactory::NewDriverProperties(const QString& driverName)
{
    TRegistryFile drivers(GetDriverRegistryFile(false));
    const TRegistrySection* section = nullptr;
    try {
        drivers.Load();
        section = drivers.Find(driverName);
    } catch (const Exception&) {
        // Without a drivers file only the built-in drivers are known.
    }
    // A driver counts as known when it has a section in the file or is built in; a section alone
    // is enough.
    if (!section && !KnownDriverNames().contains(driverName)) return nullptr;
    auto props = makeProperties(driverName);
    if (section) {
        const QMetaObject* meta = props->metaObject();
        for (const auto& [name, value] : section->Values) {
            const QString prop =
                name.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0 ? QStringLiteral("UserName") : name;
            // A writable declared property is set and a read-only one is skipped. A name the class
            // doesn't declare becomes a dynamic property, which is how a file entry such as
            // "DelegateDriver" can be read back later.
            const int i = meta->indexOfProperty(prop.toLatin1().constData());
            if (i >= 0 && meta->property(i).isWritable()) meta->property(i).write(props.get(), value);
            else if (i < 0)
                props->setProperty(prop.toLatin1().constData(), value); // kept, not a setting ("DriverUnit")
        }
    }
    return props;
}

QStringList GetDelegateDriverNames()
{
    QStringList names;
    TRegistryFile drivers(GetDriverRegistryFile(true));
    try {
        drivers.Load();
    } catch (const Exception&) {
        return names;
    }
    const TRegistrySection* installed = drivers.Find(sInstalledDriversSection);
    if (!installed) return names;
    auto& factory = TVEVizerivConnectionFactory::GetConnectionFactory();
    for (const auto& entry : installed->Values) {
        // The value "0" marks an entry as not installed; other values count as installed.
        if (entry.second == QLatin1String("0")) continue;
        QObject* props = factory.GetDriverProperties(entry.first);
        if (props && props->property("DelegateDriver").toBool()) names << entry.first;
    }
    return names;
}

void TVEVizerivConnectionFactory::Close() { properties_.clear(); }
