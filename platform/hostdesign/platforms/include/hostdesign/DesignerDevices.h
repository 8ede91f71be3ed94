// The host's designer devices: the device manager's per-platform device
// attributes, the designer-device service that finds a device by name, and
// the view interface of a designed form that names its device.
//
// OS platforms are numbered as the class library's TOSVersion platforms:
// 0 Windows, 1 macOS, 2 iOS, 3 Android, 5 Linux.  A device's form factor is
// a byte: 0 desktop, 1 full screen, 2 phone, 3 tablet, 4 media player,
// 5 automotive, 6 industrial, 7 embedded, 8 watch, 9 glasses; the high bit
// is a flag of the host's and not part of the form factor.
#pragma once

#include "rtl/Interfaces.h"

#include <QList>
#include <QString>

enum TDesignerFormFactor : unsigned char {
    dffDesktop = 0, dffFullScreen, dffPhone, dffTablet, dffMediaPlayer,
    dffAutomotive, dffIndustrial, dffEmbedded, dffWatch, dffGlasses,
};

struct TDesignerDevice {
    QString name;
    int osFamily = 0;              // TOSVersion platform
    unsigned char formFactor = 0;  // with the host's flag bit
};

struct IOTADesignerDeviceServices : IInterface {
    KX_INTERFACE(IOTADesignerDeviceServices, IInterface, "{8C2F6A19-E4D7-4B30-9F58-A61E0B3C7D24}");
    // False when no device has that name (compared without regard to case).
    virtual bool FindDevice(const QString& name, TDesignerDevice* device) = 0;
};

// The host's designer-device service.
HOSTDESIGN_EXPORT IPtr<IOTADesignerDeviceServices> DesignerDeviceServices();

// What the form designer's view of a designed form offers.
struct IViewDesignSupport : IInterface {
    KX_INTERFACE(IViewDesignSupport, IInterface, "{D71B3E08-5C9A-4F26-8B4D-20E7A9C6F153}");
    virtual bool HasDesignerDevice() = 0;
    virtual QString GetDesignerDeviceName() = 0;
    // The OS platform the view designs for.
    virtual int GetPlatform() = 0;
};

// The device manager's attributes: a named value per OS platform (the
// conditional define a platform's forms use, for example).
class HOSTDESIGN_EXPORT TDesignerDeviceManager {
public:
    // Registering again for the same name and platform replaces the value.
    static void RegisterDeviceAttribute(const QString& name, const QString& value, int platform);
    static void UnRegisterDeviceAttribute(const QString& name, int platform);
    // Empty when none is registered.
    static QString DeviceAttribute(const QString& name, int platform);
    static int AttributeCount();
};

namespace kx {
// The devices the designer knows (tests and the device catalog add them).
HOSTDESIGN_EXPORT void addDesignerDevice(const TDesignerDevice& device);
HOSTDESIGN_EXPORT void clearDesignerDevices();
} // namespace kx
