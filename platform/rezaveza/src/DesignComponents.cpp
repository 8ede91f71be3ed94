// The class-registry faces of the server and cloud storage components
// (ServerComponents.h, CloudStorage.h).
#include "rezaveza/CloudStorage.h"
#include "rezaveza/ServerComponents.h"

#include "loom/ComponentClassInfo.h"
#include "loom/FieldProps.h"

#include <mutex>

namespace {

// Guards the list behind filters(), which does no locking itself. The three
// TTransportFilterFactory methods take this lock before they touch the list.
std::mutex gFiltersLock;
// Hands out a reference to the one shared list, so the caller must hold gFiltersLock for as long
// as it uses the result. The two preset ids are put in once, on the first call.
QStringList& filters()
{
    static QStringList l{QStringLiteral("Compression"), QStringLiteral("Cipher")};
    return l;
}

} // namespace

// The class infos live as long as the library: the packages that register
// them take them out of the class registry before the library goes.

TPersistentClass TDSServerModule::Class()
{
    // A function-local static is built once, on the first call, even when threads race for it. The
    // address returned is therefore the same on each call.
    static const TPersistentClassInfo c = component<TDSServerModule>("TDSServerModule");
    return &c;
}

// Filters is given a factory that builds a TTransportFilterItem for the collection passed to it.
TDSTCPServerTransport::TDSTCPServerTransport(TComponent* owner)
    : TComponent(owner), Filters([](TCollection* c) { return std::make_unique<TTransportFilterItem>(c); })
{}

TPersistentClass TTransportFilterItem::Class()
{
    // The lambda is called on the spot, so the info can be filled step by step and still end up
    // const. It is set up by hand here, not through component<>().
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info;
        info.ClassName = "TTransportFilterItem";
        info.Properties.push_back(fieldProp("FilterId", pkString, &TTransportFilterItem::FilterId, QString()));
        TPropInfo props;
        props.Name = "Properties";
        props.Kind = pkClass;
        props.TypeName = "TStrings";
        // The accessor returns the address of the item's own member, so ownership stays with the
        // item and the pointer is good only while the item lives. The cast is unchecked: the
        // object passed must be a TTransportFilterItem.
        props.Object = [](TPersistent& o) -> TPersistent* { return &static_cast<TTransportFilterItem&>(o).Properties; };
        info.Properties.push_back(props);
        return info;
    }();
    return &c;
}

TPersistentClass TDSTCPServerTransport::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info = component<TDSTCPServerTransport>("TDSTCPServerTransport");
        TPropInfo enablement;
        enablement.Name = "KeepAliveEnablement";
        enablement.Kind = pkEnumeration;
        enablement.TypeName = "TDSKeepAliveEnablement";
        // The names must stay in the order of the enumerators' values, because Get and Set
        // exchange plain integers. Default 0 pairs with the first name, kaDefault.
        enablement.Names =
            QStringList{QStringLiteral("kaDefault"), QStringLiteral("kaEnabled"), QStringLiteral("kaDisabled")};
        enablement.Default = 0;
        enablement.Get = [](TPersistent& o) {
            return QVariant(int(static_cast<TDSTCPServerTransport&>(o).KeepAliveEnablement));
        };
        // toInt() yields 0 for a variant it cannot convert, so such input ends up as the
        // enumerator with value 0.
        enablement.Set = [](TPersistent& o, const QVariant& v) {
            static_cast<TDSTCPServerTransport&>(o).KeepAliveEnablement = TDSKeepAliveEnablement(v.toInt());
        };
        info.Properties.push_back(enablement);
        info.Properties.push_back(
            fieldProp("KeepAliveTime", pkInteger, &TDSTCPServerTransport::KeepAliveTime, qint64(300000)));
        info.Properties.push_back(
            fieldProp("KeepAliveInterval", pkInteger, &TDSTCPServerTransport::KeepAliveInterval, qint64(100)));
        return info;
    }();
    return &c;
}

QStringList TTransportFilterFactory::RegisteredFiltersId()
{
    std::lock_guard g(gFiltersLock);
    // The returned copy is made before the guard is released. The caller can then read its list
    // without the lock, and later registrations do not change it.
    return filters();
}

void TTransportFilterFactory::RegisterFilter(const QString& id)
{
    std::lock_guard g(gFiltersLock);
    // Empty ids and ids already present are ignored. The test and the append share one lock, so
    // two threads cannot both add the same id. The comparison is case-sensitive: "cipher" would be
    // added beside "Cipher".
    if (!id.isEmpty() && !filters().contains(id)) filters().append(id);
}

void TTransportFilterFactory::UnregisterFilter(const QString& id)
{
    std::lock_guard g(gFiltersLock);
    // An id that is not in the list is no error. The preset ids can be removed too, and they do
    // not come back by themselves, since the list is initialised only once.
    filters().removeAll(id);
}

TPersistentClass TDSHTTPService::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info = component<TDSHTTPService>("TDSHTTPService");
        info.Properties.push_back(fieldProp("HttpPort", pkInteger, &TDSHTTPService::HttpPort, qint64(8080)));
        return info;
    }();
    return &c;
}

TPersistentClass TDSCustomHTTPServiceFileDispatcher::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info;
        info.ClassName = "TDSCustomHTTPServiceFileDispatcher";
        info.Properties.push_back(fieldProp("RootDirectory", pkString,
                                            &TDSCustomHTTPServiceFileDispatcher::RootDirectory, QStringLiteral(".")));
        return info;
    }();
    return &c;
}

TPersistentClass TDSHTTPServiceFileDispatcher::Class()
{
    // Calling the base's Class() here makes sure the base info is built before this one.
    // RootDirectory is described there and is not repeated here.
    static const TPersistentClassInfo c = component<TDSHTTPServiceFileDispatcher>(
        "TDSHTTPServiceFileDispatcher", TDSCustomHTTPServiceFileDispatcher::Class());
    return &c;
}

TPersistentClass TDSHTTPWebDispatcher::Class()
{
    static const TPersistentClassInfo c = [] {
        TPersistentClassInfo info = component<TDSHTTPWebDispatcher>("TDSHTTPWebDispatcher");
        info.Properties.push_back(
            fieldProp("PathInfo", pkString, &TDSHTTPWebDispatcher::PathInfo, QStringLiteral("/rezaveza*")));
        return info;
    }();
    return &c;
}

TPersistentClass TAzureConnectionString::Class()
{
    static const TPersistentClassInfo c = [] {
        using A = TAzureConnectionString;
        TPersistentClassInfo info = component<A>("TAzureConnectionString");
        info.Properties.push_back(fieldProp("AccountName", pkString, &A::AccountName, QString()));
        // Held in a local first because push_back stores a copy: Stored has to be replaced before
        // the property goes into the list, or the list would keep the unchanged one.
        TPropInfo key = fieldProp("AccountKey", pkString, &A::AccountKey, QString());
        // A secret: kept in memory only, never written to a form stream.
        key.Stored = [](TPersistent&) { return false; };
        info.Properties.push_back(key);
        info.Properties.push_back(fieldProp("Protocol", pkString, &A::Protocol, QStringLiteral("https")));
        info.Properties.push_back(fieldProp("BlobEndpoint", pkString, &A::BlobEndpoint, QString()));
        info.Properties.push_back(fieldProp("QueueEndpoint", pkString, &A::QueueEndpoint, QString()));
        info.Properties.push_back(fieldProp("TableEndpoint", pkString, &A::TableEndpoint, QString()));
        info.Properties.push_back(fieldProp("UseDefaultEndpoint", pkString, &A::UseDefaultEndpoint, QString()));
        info.Properties.push_back(fieldProp("UseLocalEmulator", pkBoolean, &A::UseLocalEmulator, false));
        info.Properties.push_back(fieldProp("UseStandardEndpoints", pkBoolean, &A::UseStandardEndpoints, true));
        return info;
    }();
    return &c;
}

TPersistentClass TAzureBlobManagement::Class()
{
    static const TPersistentClassInfo c = component<TAzureBlobManagement>("TAzureBlobManagement");
    return &c;
}

TPersistentClass TAzureQueueManagement::Class()
{
    static const TPersistentClassInfo c = component<TAzureQueueManagement>("TAzureQueueManagement");
    return &c;
}

TPersistentClass TAzureTableManagement::Class()
{
    // As with the blob and queue classes above, nothing is added to what component<>() supplies.
    static const TPersistentClassInfo c = component<TAzureTableManagement>("TAzureTableManagement");
    return &c;
}
