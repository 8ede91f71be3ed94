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

#include "hostcore/Registrations.h"
#include "hostdesign/DesignerDevicesIntf.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
// The form factors of computers: no orientations and no device picture.
inline bool IsComputerFormFactor(TDesignerFormFactor formFactor)
{
    return formFactor == dffDesktop || formFactor == dffFullScreen;
}

// The host's designer-device service.
HOSTDESIGN_EXPORT IPtr<IOTADesignerDeviceServices> DesignerDeviceServices();

// What the form designer's view of a designed form offers: the device it
// is designed on (its orientation, OS family, picture and mask), whether
// it is a device view of another form, and the view's commands.
struct IViewDesignSupport : IInterface {
    KX_INTERFACE(IViewDesignSupport, IInterface, "{D71B3E08-5C9A-4F26-8B4D-20E7A9C6F153}");
    virtual int GetOrientation() = 0;
    // Empty when the view has no device.
    virtual QString GetDeviceName() = 0;
    virtual bool GetIsView() = 0;
    // TOSFamily; 5 without a device.
    virtual int GetOSFamily() = 0;
    virtual bool GetHasFixedSize() = 0;
    virtual QImage GetViewBackground() = 0;
    virtual QImage GetViewMask() = 0;
    virtual void Rotate() = 0;
    virtual void ToggleBackground() = 0;
    virtual void SetMasterStyle(int Value) = 0;
    virtual int GetMasterStyle() = 0;

    // What the target platforms' behaviours ask, in those terms.
    bool HasDesignerDevice() { return !GetDeviceName().isEmpty(); }
    QString GetDesignerDeviceName() { return GetDeviceName(); }
    int GetPlatform() { return GetOSFamily(); }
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
// RegisterDeviceAttribute, held by a handle that takes away only its own
// registration, not one made over it since under the same name and platform.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addDeviceAttribute(const QString& name, const QString& value,
                                                                      int platform);
// The devices the designer knows (tests and the device catalog add them).
HOSTDESIGN_EXPORT void addDesignerDevice(const TDesignerDevice& device);
// A device object with its layouts; FindDevice finds it too.
HOSTDESIGN_EXPORT void addDesignerDevice(const IPtr<IOTADesignerDevice>& device);
HOSTDESIGN_EXPORT void clearDesignerDevices();
// The user changed a device: the object of the same name is replaced (or
// added) and the device notifiers are told.
HOSTDESIGN_EXPORT void changeDesignerDevice(const IPtr<IOTADesignerDevice>& device);
// A device object the service can edit (IOTADesignerDeviceEditor).
HOSTDESIGN_EXPORT IPtr<IOTADesignerDevice> makeDesignerDevice(const QString& internalName, const QString& displayName,
                                                              TOTADeviceFormFactor formFactor, TOTAOSFamily osFamily,
                                                              bool userData, bool isDefault = false);
// The folder that keeps the devices ("devices.json") and their thumbnails:
// its devices are added, replacing those of the same name; ApplyChanges
// writes it.
// Empty: no store (changes stay in memory).  False when the file exists
// but cannot be read.
HOSTDESIGN_EXPORT bool setDesignerDeviceStore(const QString& folder);
HOSTDESIGN_EXPORT QString designerDeviceStore();
} // namespace kx
