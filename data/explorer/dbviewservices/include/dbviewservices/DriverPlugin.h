// What the driver plug-ins' abstract layers share: the plug-in connection
// with its connected state, the connection factory of a driver, and the
// registry of driver classes, connection-factory classes (with their lazily
// made instances) and the connection-configuration class (with its lazily
// made singleton).  Each plug-in derives its connection from
// TPluginConnection and adds the listings of its catalogs; its services
// keep one TPluginRegistry and add what is its own.
#pragma once

#include "dbviewservices/Export.h"
#include "rtl/Exceptions.h"
#include "rtl/Interfaces.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace DriverPlugin {

using TNotifyEvent = std::function<void(QObject* Sender)>;

// A plug-in connection.  Every list it gives is a new one, the caller's.
class DBVIEWSERVICES_EXPORT TPluginConnection : public QObject {
public:
    explicit TPluginConnection(const QString& ADriverName) : FDriverName(ADriverName) {}
    ~TPluginConnection() override;

    bool Connected() { return GetConnected(); }
    QString DriverName() const { return FDriverName; }
    TNotifyEvent OnConnectedChanged;

    virtual bool GetConnected() { return false; }
    // The connection component of the plug-in's class library; none here.
    virtual QObject* GetObject() { return nullptr; }
    virtual void Init() {}
    virtual void Open() {}
    virtual void Close() {}
    virtual QString GetConnectionName() { return {}; }

    // Calls OnConnectedChanged (when assigned) with the connection.
    void DoOnConnectedChanged()
    {
        if (OnConnectedChanged) OnConnectedChanged(this);
    }

protected:
    QString FDriverName;
};

// A driver's connection factory, making the plug-in's connections.
template <class TConnection>
class TPluginConnectionFactory {
public:
    explicit TPluginConnectionFactory(const QString& ADriverName) : FDriverName(ADriverName) {}
    virtual ~TPluginConnectionFactory() = default;
    QString DriverName() const { return FDriverName; }
    // A new connection object; the caller owns it.
    virtual TConnection* CreateConnection(const QString& AConnectionName) = 0;

protected:
    QString FDriverName;
};

// A plug-in's registry.  Keys are driver names, compared exactly.
// TDriverClass is the plug-in's driver class reference; IConfig its
// connection-configuration interface.
template <class TDriverClass, class TConnection, class IConfig>
class TPluginRegistry {
public:
    using TFactory = TPluginConnectionFactory<TConnection>;
    // A class reference: makes a factory for the driver.
    using TFactoryClass = std::function<TFactory*(const QString& ADriverName)>;
    // A class reference: a new instance (no reference taken yet).
    using TConfigClass = std::function<IInterface*()>;

    bool HasDriverClass(const QString& ADriverName) const { return FDriverClasses.count(ADriverName) != 0; }
    // A name already present raises EListError.
    void RegisterDriverClass(const QString& ADriverName, const TDriverClass& ADriver)
    {
        if (!FDriverClasses.emplace(ADriverName, ADriver).second)
            throw EListError(QStringLiteral("Duplicates not allowed"));
    }
    void UnRegisterDriverClass(const QString& ADriverName) { FDriverClasses.erase(ADriverName); }
    // The driver class of that name; null when none is registered.
    const TDriverClass* DriverClass(const QString& ADriverName) const
    {
        const auto it = FDriverClasses.find(ADriverName);
        return it == FDriverClasses.end() ? nullptr : &it->second;
    }

    bool HasConnectionFactoryClass(const QString& ADriverName) const { return FFactoryClasses.count(ADriverName) != 0; }
    // A name already present raises EListError.
    void RegisterConnectionFactoryClass(const QString& ADriverName, const TFactoryClass& AConnectionFactory)
    {
        if (!FFactoryClasses.emplace(ADriverName, AConnectionFactory).second)
            throw EListError(QStringLiteral("Duplicates not allowed"));
    }
    // The class and its instance.
    void UnRegisterConnectionFactory(const QString& ADriverName)
    {
        FFactoryClasses.erase(ADriverName);
        FFactories.erase(ADriverName);
    }
    // The cached instance, made from the registered class on first
    // request; null when no class is registered.
    TFactory* GetConnectionFactory(const QString& ADriverName)
    {
        if (auto it = FFactories.find(ADriverName); it != FFactories.end()) return it->second.get();
        const auto cls = FFactoryClasses.find(ADriverName);
        if (cls == FFactoryClasses.end()) return nullptr;
        auto& slot = FFactories[ADriverName];
        slot.reset(cls->second(ADriverName));
        return slot.get();
    }
    // A new connection (the caller owns it); null without a factory.
    TConnection* CreateConnection(const QString& ADriverName, const QString& AConnectionName)
    {
        TFactory* factory = GetConnectionFactory(ADriverName);
        return factory ? factory->CreateConnection(AConnectionName) : nullptr;
    }

    // The singleton, made from the class on first request; null without a
    // class.
    IPtr<IConfig> GetConnectionConfigAdmin()
    {
        if (!FConfig && FConfigClass) {
            IPtr<IInterface> object(FConfigClass());
            FConfig = Supports<IConfig>(object);
        }
        return FConfig;
    }
    // The singleton as it stands (none made here).
    IPtr<IConfig> CurrentConnectionConfigAdmin() const { return FConfig; }
    // Whether an instance of the class answers IConfig (no class: no).
    static bool ConfigClassSupported(const TConfigClass& AClass)
    {
        if (!AClass) return false;
        IPtr<IInterface> probe(AClass());
        return bool(Supports<IConfig>(probe));
    }
    // Takes the class; the singleton is made anew on the next request.
    void SetConnectionConfigClass(const TConfigClass& AClass)
    {
        FConfig = nullptr;
        FConfigClass = AClass;
    }
    // Lets go of the singleton (before the registry goes).
    void ReleaseConnectionConfigAdmin() { FConfig = nullptr; }

private:
    std::map<QString, TDriverClass> FDriverClasses;
    std::map<QString, TFactoryClass> FFactoryClasses;
    std::map<QString, std::unique_ptr<TFactory>> FFactories;
    TConfigClass FConfigClass;
    IPtr<IConfig> FConfig;
};

} // namespace DriverPlugin
