// The host's registry of mobile devices by key.
#include "hostdesign/ExternalDevices.h"

#include <QHash>

#include <mutex>

namespace {
std::mutex gMobileLock;
QHash<QString, QString>& mobileDevices()
{
    static auto* m = new QHash<QString, QString>;
    return *m;
}
} // namespace

namespace ExternalDeviceManager {

QString GetMobileDevice(const QString& Key)
{
    std::lock_guard g(gMobileLock);
    return mobileDevices().value(Key);
}

} // namespace ExternalDeviceManager

namespace kx {

void registerMobileDevice(const QString& Key, const QString& Name)
{
    std::lock_guard g(gMobileLock);
    if (Name.isEmpty()) mobileDevices().remove(Key);
    else mobileDevices().insert(Key, Name);
}

} // namespace kx
