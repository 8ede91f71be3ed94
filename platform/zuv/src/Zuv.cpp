// The ZUV library stand-in: devices, behaviour services, style streaming
// and the style manager.
#include "zuv/Behaviors.h"
#include "zuv/DesignHooks.h"

#include <mutex>

namespace {
// One lock serves the device list, the listeners and the two hooks' setters. It is recursive, so a
// thread already holding it can call another of these functions without blocking itself.
std::recursive_mutex gLock;
QList<TDeviceInfo>& devices()
{
    static QList<TDeviceInfo> d;
    return d;
}
TSupportedPlatformHook& platformHook()
{
    static TSupportedPlatformHook h;
    return h;
}
TActiveStyleProvider& styleProvider()
{
    static TActiveStyleProvider p;
    return p;
}
} // namespace

void TDeviceInfos::AddDevice(const TDeviceInfo& device)
{
    std::lock_guard g(gLock);
    // Ids match without regard to case and a match is overwritten in place: adding "IPAD" after
    // "iPad" leaves one entry, in the old position, with the new spelling.
    for (auto& d : devices())
        if (d.id.compare(device.id, Qt::CaseInsensitive) == 0) {
            d = device;
            return;
        }
    devices().append(device);
}

const TDeviceInfo* TDeviceInfos::GetDeviceById(const QString& id)
{
    std::lock_guard g(gLock);
    // The result points into the shared list, not to a copy, so it is good only until the list
    // next changes.
    for (const auto& d : devices())
        if (d.id.compare(id, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

const TDeviceInfo* TDeviceInfos::GetThisDevice()
{
    // Kept apart from the list: Clear() leaves it alone, and GetDeviceById("Linux") finds nothing
    // unless such a device was added.
    static const TDeviceInfo thisDevice{QStringLiteral("Linux"), ospLinux, dcDesktop, {}, 96};
    return &thisDevice;
}

QList<TDeviceInfo> TDeviceInfos::Devices()
{
    std::lock_guard g(gLock);
    return devices();
}

void TDeviceInfos::Clear()
{
    std::lock_guard g(gLock);
    devices().clear();
}

TDeviceDisplayMetrics TDeviceInfos::DefaultDisplayMetrics()
{
    // The ratio is divided as doubles, giving about 1.78; whole numbers would give 1.
    return {QSize(1920, 1080), QSize(1920, 1080), 1920.0 / 1080.0, 96, 1.0, 1.0};
}

// Calling this again adds no duplicates, since AddDevice replaces entries by id.
void AddAndroidDevices()
{
    TDeviceInfos::AddDevice({QStringLiteral("Android"), ospAndroid, dcPhone, QSize(360, 640), 320});
    TDeviceInfos::AddDevice({QStringLiteral("Android7in"), ospAndroid, dcTablet, QSize(600, 960), 213});
}

void AddiOSDevices()
{
    TDeviceInfos::AddDevice({QStringLiteral("iPhone"), ospiOS, dcPhone, QSize(375, 667), 326});
    TDeviceInfos::AddDevice({QStringLiteral("iPad"), ospiOS, dcTablet, QSize(768, 1024), 264});
}

void AddMacDevices() { TDeviceInfos::AddDevice({QStringLiteral("Mac"), ospMacOS, dcDesktop, QSize(1440, 900), 110}); }

namespace {
// At namespace scope, not a function's static: made when the library loads,
// it goes after the packages' handles that take their services away, at
// exit as when the library is unloaded.
TBehaviorServices gBehaviorServices;
} // namespace

TBehaviorServices& TBehaviorServices::Current() { return gBehaviorServices; }

void TBehaviorServices::AddBehaviorListener(const IPtr<IBehaviorListener>& listener)
{
    // Nulls are kept out here because GetBehaviorService calls through each entry unchecked.
    if (!listener) return;
    std::lock_guard g(gLock);
    listeners_.append(listener);
}

void TBehaviorServices::RemoveBehaviorListener(const IPtr<IBehaviorListener>& listener)
{
    // Locals are destroyed in reverse order, so this must stay above the guard: a listener's
    // destructor then never runs under the lock through this reference.
    IPtr<IBehaviorListener> dropped = listener; // released after the lock
    std::lock_guard g(gLock);
    listeners_.removeAll(listener);
}

int TBehaviorServices::ListenerCount() const
{
    std::lock_guard g(gLock);
    return int(listeners_.size());
}

bool TBehaviorServices::SupportsBehaviorService(const TGUID& service, QObject* context)
{
    return static_cast<bool>(GetBehaviorService(service, context));
}

IPtr<IInterface> TBehaviorServices::GetBehaviorService(const TGUID& service, QObject* context)
{
    // An added service wins, and the listeners are not asked at all.
    if (IPtr<IInterface> added = Zuv::AddedBehaviorService(service)) return added;
    // The copy keeps the listeners alive and lets them be called unlocked, so one may add or
    // remove listeners during its own call.
    QList<IPtr<IBehaviorListener>> listeners;
    {
        std::lock_guard g(gLock);
        listeners = listeners_;
    }
    // The newest listener is asked first: with A added, then B, B can override A.
    for (qsizetype i = listeners.size() - 1; i >= 0; --i) {
        IPtr<IInterface> result;
        bool found = false;
        listeners[i]->SupportsBehaviorService(service, result, found, context);
        // A listener that claims the service but hands back null is passed over for the next older
        // one.
        if (found && result) return result;
    }
    return {};
}

void TStyleStreaming::SetSupportedPlatformHook(TSupportedPlatformHook hook)
{
    std::lock_guard g(gLock);
    platformHook() = std::move(hook);
}

const TSupportedPlatformHook& TStyleStreaming::SupportedPlatformHook() { return platformHook(); }

TZuvObject* TStyleManager::ActiveStyleForScene(QObject* context)
{
    // Copied under the lock and called outside it, so the provider may itself replace the
    // provider.
    TActiveStyleProvider p;
    {
        std::lock_guard g(gLock);
        p = styleProvider();
    }
    // A set provider has the last word: even its null is returned, with no fall back to the
    // platform style.
    if (p) return p(context);
    int platform = ospLinux;
    if (auto device =
            Supports<IDeviceBehavior>(TBehaviorServices::Current().GetBehaviorService(IDeviceBehavior::IID, context)))
        platform = device->GetOSPlatform(context);
    return PlatformStyle(platform);
}

void TStyleManager::SetActiveStyleProvider(TActiveStyleProvider provider)
{
    std::lock_guard g(gLock);
    styleProvider() = std::move(provider);
}
