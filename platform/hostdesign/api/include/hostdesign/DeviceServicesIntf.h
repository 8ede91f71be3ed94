// The interfaces of the devices' services, and the device family, iOS
// bundle id and Android package name of a project read through them.
// Header-only.
#pragma once

#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QString>

// Maps a project's device family to the simulator device text.
struct IOTASimulatorDeviceServices : IInterface {
    KX_INTERFACE(IOTASimulatorDeviceServices, IInterface, "{59CFCEEE-F977-4303-9829-54DE3A31FAA5}");
    virtual QString GetSimulatorDevice(const QString& DeviceFamily) = 0;
};

// What a project answers about the device it runs on (empty when unset).
struct IOTAProjectDeviceInfo : IInterface {
    KX_INTERFACE(IOTAProjectDeviceInfo, IInterface, "{3A0E6C2B-8F41-4D17-9B6A-5C7E2D1F0A93}");
    virtual QString GetDeviceFamily() = 0;
    virtual QString GetIOSBundleId() = 0;
    virtual QString GetAndroidPackageName() = 0;
};

inline QString GetProjectDeviceFamily(const IPtr<IOTAProject>& Project)
{
    auto info = Supports<IOTAProjectDeviceInfo>(Project);
    return info ? info->GetDeviceFamily() : QString();
}
inline QString GetIOSBundleId(const IPtr<IOTAProject>& Project)
{
    auto info = Supports<IOTAProjectDeviceInfo>(Project);
    return info ? info->GetIOSBundleId() : QString();
}
inline QString GetAndroidPackageName(const IPtr<IOTAProject>& Project)
{
    auto info = Supports<IOTAProjectDeviceInfo>(Project);
    return info ? info->GetAndroidPackageName() : QString();
}
