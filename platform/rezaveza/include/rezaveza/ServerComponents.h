// The server side's design-time face: the components the multi-tier server
// design packages register (the server module, the TCP server transport
// with its transport filters, the HTTP service and its dispatchers), each
// with the published properties the designers read, and the registry of
// transport filters by id.
#pragma once

#include "rtl/Export.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QString>
#include <QStringList>

#include <functional>

// The data module that server classes are designed on.
class REZAVEZA_EXPORT TDSServerModule : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
};

// The transport's keep-alive setting: its ordinal 1 (kaEnabled) makes the
// keep-alive times take effect.
enum TDSKeepAliveEnablement { kaDefault, kaEnabled, kaDisabled };

// One filter of a transport's chain: the filter's id and its settings as
// "name=value" lines.
class REZAVEZA_EXPORT TTransportFilterItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    static TPersistentClass Class();
    QString FilterId;
    TStrings Properties;
};

class REZAVEZA_EXPORT TDSTCPServerTransport : public TComponent {
public:
    explicit TDSTCPServerTransport(TComponent* owner = nullptr);
    static TPersistentClass Class();
    TDSKeepAliveEnablement KeepAliveEnablement = kaDefault;
    qint64 KeepAliveTime = 300000;
    qint64 KeepAliveInterval = 100;
    TCollection Filters;
};

// The transport filters known to the class library, by id in the order
// registered.
class REZAVEZA_EXPORT TTransportFilterFactory {
public:
    static QStringList RegisteredFiltersId();
    // Adds an id (a known id stays where it is); the built-in filters
    // "Compression" and "Cipher" are there from the start.
    static void RegisterFilter(const QString& id);
    static void UnregisterFilter(const QString& id);
};

// The HTTP service and its dispatchers.
class REZAVEZA_EXPORT TDSHTTPService : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    qint64 HttpPort = 8080;
};

// A dispatcher of files below a root folder, with handlers before and
// after each dispatch.
class REZAVEZA_EXPORT TDSCustomHTTPServiceFileDispatcher : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QString RootDirectory = QStringLiteral(".");
    std::function<void(const QString& fileName, bool& handled)> BeforeDispatch;
    std::function<void(const QString& fileName, bool& handled)> AfterDispatch;
};

class REZAVEZA_EXPORT TDSHTTPServiceFileDispatcher : public TDSCustomHTTPServiceFileDispatcher {
public:
    using TDSCustomHTTPServiceFileDispatcher::TDSCustomHTTPServiceFileDispatcher;
    static TPersistentClass Class();
};

class REZAVEZA_EXPORT TDSHTTPWebDispatcher : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QString PathInfo = QStringLiteral("/rezaveza*");
};
