// The designer-device manager's attributes, the designer-device service and
// the framework services of the host stand-in.
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/FrameworkServices.h"

#include "hostcore/Registrations.h"

#include <mutex>

namespace {
std::mutex gDevicesLock;

struct Attribute {
    QString name, value;
    int platform;
    kx::RegistrationId id = 0;
};
QList<Attribute>& attributes()
{
    static QList<Attribute> a;
    return a;
}
QList<TDesignerDevice>& devices()
{
    static QList<TDesignerDevice> d;
    return d;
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
        return false;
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
                return;
            }
    }
    const kx::RegistrationId id = kx::recordRegistration(
        QStringLiteral("device attribute"), QStringLiteral("%1/%2").arg(name).arg(platform),
        [name, platform] { UnRegisterDeviceAttribute(name, platform); });
    std::lock_guard g(gDevicesLock);
    attributes().append({name, value, platform, id});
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

void clearDesignerDevices()
{
    std::lock_guard g(gDevicesLock);
    devices().clear();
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
