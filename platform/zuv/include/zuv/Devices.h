// The ZUV library's device descriptions and the platform device lists that
// its platform units add (System.Android.Devices, System.iOS.Devices,
// System.Mac.Devices).
//
// OS platforms are numbered as TOSVersion's: 0 Windows, 1 macOS, 2 iOS,
// 3 Android, 5 Linux.  Device classes: 0 unknown, 1 desktop, 2 phone,
// 3 media player, 4 tablet, 5 automotive, 6 industrial, 7 embedded,
// 8 watch, 9 glasses.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QSize>
#include <QString>

enum TOSPlatform { ospWindows = 0, ospMacOS = 1, ospiOS = 2, ospAndroid = 3, ospLinux = 5 };

enum TDeviceClass {
    dcUnknown = 0,
    dcDesktop,
    dcPhone,
    dcMediaPlayer,
    dcTablet,
    dcAutomotive,
    dcIndustrial,
    dcEmbedded,
    dcWatch,
    dcGlasses,
};

struct TDeviceInfo {
    QString id;
    int platform = 0;
    int deviceClass = dcUnknown;
    QSize logicalScreenSize;
    int pixelsPerInch = 0;
};

struct TDeviceDisplayMetrics {
    QSize physicalScreenSize;
    QSize logicalScreenSize;
    double aspectRatio = 1.0;
    int pixelsPerInch = 0;
    double screenScale = 1.0;
    double fontScale = 1.0;
    friend bool operator==(const TDeviceDisplayMetrics&, const TDeviceDisplayMetrics&) = default;
};

// The known devices.
class ZUV_EXPORT TDeviceInfos {
public:
    // Adding a device whose id is known replaces it.
    static void AddDevice(const TDeviceInfo& device);
    // Null when no device has that id (compared without regard to case).
    static const TDeviceInfo* GetDeviceById(const QString& id);
    // The device the program runs on: a Linux desktop.
    static const TDeviceInfo* GetThisDevice();
    static QList<TDeviceInfo> Devices();
    static void Clear();
    static TDeviceDisplayMetrics DefaultDisplayMetrics();
};

// The platform device lists: each adds its platform's devices.
ZUV_EXPORT void AddAndroidDevices();
ZUV_EXPORT void AddiOSDevices();
ZUV_EXPORT void AddMacDevices();
