// The designer-device manager's attributes, the designer-device service and
// the framework services of the host stand-in.
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/FrameworkServices.h"

#include "hostcore/Registrations.h"

#include <QMap>

#include <mutex>

namespace {
std::mutex gDevicesLock;

struct Attribute {
    QString name, value;
    int platform;
    kx::RegistrationId id = 0;
    quint64 serial = 0; // of the latest registration, for its handle
};
// Lives as long as the process: packages' handles may undo into it at exit.
QList<Attribute>& attributes()
{
    static auto* a = new QList<Attribute>;
    return *a;
}
quint64 gAttributeSerial = 0;
QList<TDesignerDevice>& devices()
{
    static QList<TDesignerDevice> d;
    return d;
}
// The device objects (with their layouts), in the order added.
QList<IPtr<IOTADesignerDevice>>& deviceObjects()
{
    static QList<IPtr<IOTADesignerDevice>> d;
    return d;
}

// The device notifiers by their index.
int gNotifierIndex = -1;
QMap<int, IPtr<IOTAMobileDeviceNotifier>>& deviceNotifiers()
{
    static QMap<int, IPtr<IOTAMobileDeviceNotifier>> n;
    return n;
}

class TDeviceServices : public TInterfacedObject, public IOTADesignerDeviceServices {
public:
    KX_INTERFACES(IOTADesignerDeviceServices)
    bool FindDevice(const QString& name, TDesignerDevice* device) override
    {
        std::lock_guard g(gDevicesLock);
        for (const auto& d : devices())
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (device) *device = d;
                return true;
            }
        for (const auto& d : deviceObjects())
            if (d->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                // The OS families number Linux 4, the platforms 5.
                if (device) *device = {d->GetName(), d->GetOSFamily() == osfLinux ? 5 : int(d->GetOSFamily()),
                                       static_cast<unsigned char>(d->GetFormFactor())};
                return true;
            }
        return false;
    }
    IPtr<IOTADesignerDevice> GetDevice(const QString& name) override
    {
        std::lock_guard g(gDevicesLock);
        for (const auto& d : deviceObjects())
            if (d->GetName().compare(name, Qt::CaseInsensitive) == 0) return d;
        return {};
    }
    int AddNotifier(const IPtr<IOTAMobileDeviceNotifier>& Notifier) override
    {
        if (!Notifier) return -1;
        std::lock_guard g(gDevicesLock);
        deviceNotifiers().insert(++gNotifierIndex, Notifier);
        return gNotifierIndex;
    }
    void RemoveNotifier(int Index) override
    {
        IPtr<IOTAMobileDeviceNotifier> gone;
        std::lock_guard g(gDevicesLock);
        gone = deviceNotifiers().take(Index);
    }
};

struct Framework {
    QString type, personality, displayName;
    QStringList platforms;
};
QList<Framework>& frameworks()
{
    static QList<Framework> f;
    return f;
}

class TFramework : public TInterfacedObject, public IOTAFramework {
public:
    explicit TFramework(Framework f) : f_(std::move(f)) {}
    KX_INTERFACES(IOTAFramework)
    QString GetDisplayName() override { return f_.displayName; }
    bool SupportsPlatform(const QString& platform) override { return f_.platforms.contains(platform); }

private:
    Framework f_;
};

const Framework* findFramework(const QString& type, const QString& personality)
{
    for (const auto& f : frameworks())
        if (f.type.compare(type, Qt::CaseInsensitive) == 0 && f.personality.compare(personality, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

class TFrameworkServices : public TInterfacedObject, public IOTAFrameworkServices {
public:
    KX_INTERFACES(IOTAFrameworkServices)
    bool IsFrameworkKnown(const QString& type, const QString& personality) override
    {
        std::lock_guard g(gDevicesLock);
        return findFramework(type, personality) != nullptr;
    }
    IPtr<IOTAFramework> GetFramework(const QString& type, const QString& personality) override
    {
        std::lock_guard g(gDevicesLock);
        const Framework* f = findFramework(type, personality);
        return f ? IPtr<IOTAFramework>(new TFramework(*f)) : IPtr<IOTAFramework>();
    }
};
} // namespace

IPtr<IOTADesignerDeviceServices> DesignerDeviceServices()
{
    static auto* s = new IPtr<IOTADesignerDeviceServices>(new TDeviceServices); // lives until exit
    return *s;
}

void TDesignerDeviceManager::RegisterDeviceAttribute(const QString& name, const QString& value, int platform)
{
    {
        std::lock_guard g(gDevicesLock);
        for (auto& a : attributes())
            if (a.name == name && a.platform == platform) {
                a.value = value;
                a.serial = ++gAttributeSerial;
                return;
            }
    }
    const kx::RegistrationId id = kx::recordRegistration(
        QStringLiteral("device attribute"), QStringLiteral("%1/%2").arg(name).arg(platform),
        [name, platform] { UnRegisterDeviceAttribute(name, platform); });
    std::lock_guard g(gDevicesLock);
    attributes().append({name, value, platform, id, ++gAttributeSerial});
}

void TDesignerDeviceManager::UnRegisterDeviceAttribute(const QString& name, int platform)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gDevicesLock);
        auto& all = attributes();
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].name == name && all[i].platform == platform) {
                id = all.takeAt(i).id;
                break;
            }
    }
    if (id) kx::forgetRegistration(id);
}

QString TDesignerDeviceManager::DeviceAttribute(const QString& name, int platform)
{
    std::lock_guard g(gDevicesLock);
    for (const auto& a : attributes())
        if (a.name == name && a.platform == platform) return a.value;
    return {};
}

int TDesignerDeviceManager::AttributeCount()
{
    std::lock_guard g(gDevicesLock);
    return int(attributes().size());
}

namespace kx {
RegistrationHandle addDeviceAttribute(const QString& name, const QString& value, int platform)
{
    TDesignerDeviceManager::RegisterDeviceAttribute(name, value, platform);
    quint64 serial = 0;
    {
        std::lock_guard g(gDevicesLock);
        for (const auto& a : attributes())
            if (a.name == name && a.platform == platform) serial = a.serial;
    }
    return RegistrationHandle([name, platform, serial] {
        bool own = false;
        {
            std::lock_guard g(gDevicesLock);
            for (const auto& a : attributes())
                if (a.name == name && a.platform == platform) own = a.serial == serial;
        }
        if (own) TDesignerDeviceManager::UnRegisterDeviceAttribute(name, platform);
    });
}
} // namespace kx

IPtr<IOTAFrameworkServices> FrameworkServices()
{
    static auto* s = new IPtr<IOTAFrameworkServices>(new TFrameworkServices); // lives until exit
    return *s;
}

namespace kx {
void addDesignerDevice(const TDesignerDevice& device)
{
    std::lock_guard g(gDevicesLock);
    devices().append(device);
}

void addDesignerDevice(const IPtr<IOTADesignerDevice>& device)
{
    if (!device) return;
    std::lock_guard g(gDevicesLock);
    deviceObjects().append(device);
}

void changeDesignerDevice(const IPtr<IOTADesignerDevice>& device)
{
    if (!device) return;
    TOTAMobileDeviceChange change = mdcAdded;
    QList<IPtr<IOTAMobileDeviceNotifier>> notifiers;
    {
        std::lock_guard g(gDevicesLock);
        auto& all = deviceObjects();
        for (auto& d : all)
            if (d->GetName().compare(device->GetName(), Qt::CaseInsensitive) == 0) {
                d = device;
                change = mdcChanged;
                break;
            }
        if (change == mdcAdded) all.append(device);
        notifiers = deviceNotifiers().values();
    }
    // Told outside the lock: a notifier asks the service again.
    for (const auto& n : notifiers) n->MobileDeviceChanged(device->GetName(), change);
}

void clearDesignerDevices()
{
    std::lock_guard g(gDevicesLock);
    devices().clear();
    deviceObjects().clear();
}

void registerFramework(const QString& type, const QString& personality, const QString& displayName,
                       const QStringList& platforms)
{
    std::lock_guard g(gDevicesLock);
    frameworks().removeIf([&](const Framework& f) {
        return f.type.compare(type, Qt::CaseInsensitive) == 0 && f.personality.compare(personality, Qt::CaseInsensitive) == 0;
    });
    frameworks().append({type, personality, displayName, platforms});
}

void clearFrameworks()
{
    std::lock_guard g(gDevicesLock);
    frameworks().clear();
}
} // namespace kx
