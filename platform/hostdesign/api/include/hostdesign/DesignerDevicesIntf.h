// The interfaces of the designer's devices and their services.
// Header-only; the DesignerDeviceServices() accessor and the device
// registry are in hostdesign/DesignerDevices.h (hostdesignplatforms).
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ToolsIntf.h"
#include "rtl/Interfaces.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

enum TDesignerFormFactor : unsigned char {
    dffDesktop = 0,
    dffFullScreen,
    dffPhone,
    dffTablet,
    dffMediaPlayer,
    dffAutomotive,
    dffIndustrial,
    dffEmbedded,
    dffWatch,
    dffGlasses,
};

struct TDesignerDevice {
    QString name;
    int osFamily = 0;             // TOSVersion platform
    unsigned char formFactor = 0; // with the host's flag bit
};

// What the form designer reads of one designer device: its names, flags,
// form factor, OS family, list order and a layout per orientation.
enum TOTADeviceOrientation : int { doPortrait = 0, doUpsideDown = 1, doLandscapeLeft = 2, doLandscapeRight = 3 };
// Form factors 0..9 in the order of TDesignerFormFactor.
using TOTADeviceFormFactor = TDesignerFormFactor;
// OS families (the platforms' TOSFamily): 0 Windows, 1 macOS, 2 iOS,
// 3 Android, 4 Linux; 5 when no device is known.
using TOTAOSFamily = TOSFamily;
inline constexpr TOSFamily osfUnknown = TOSFamily(5);

// The OS families' display names by ordinal; ordinals past the list show
// as its last entry.
inline const QStringList cOSFamilyDisplayNames{QStringLiteral("Windows"), QStringLiteral("macOS"),
                                               QStringLiteral("iOS"),     QStringLiteral("Android"),
                                               QStringLiteral("Linux"),   QStringLiteral("Unknown")};

// A device's layout in one orientation: its picture and mask (file names
// that may hold root macros), the screen area inside the picture and the
// status bar (position 0 top, 1 bottom, 2 left, 3 right).
struct TOTADeviceLayout {
    bool Enabled = false;
    QString BackgroundImage;
    QString MaskImage;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int StatusBarSize = 0;
    unsigned char StatusBarPosition = 0;
    friend bool operator==(const TOTADeviceLayout&, const TOTADeviceLayout&) = default;
};

struct IOTADesignerDevice : IInterface {
    KX_INTERFACE(IOTADesignerDevice, IInterface, "{5D1C8E3A-92B7-4F06-A4E1-7B3C6D2F9E58}");
    virtual QString GetName() = 0;
    virtual QString GetDisplayName() = 0;
    // One of the host's built-in devices.
    virtual bool GetDefault() = 0;
    // Defined by the user.
    virtual bool GetUserData() = 0;
    virtual TOTADeviceFormFactor GetFormFactor() = 0;
    virtual TOTAOSFamily GetOSFamily() = 0;
    virtual int GetListOrder() = 0;
    virtual TOTADeviceLayout GetLayout(TOTADeviceOrientation orientation) = 0;
};

// What happened to a designer device.
enum TOTAMobileDeviceChange : int { mdcAdded = 0, mdcChanged = 1, mdcRemoved = 2 };

// Told when the user adds, changes or removes a designer device.
struct IOTAMobileDeviceNotifier : IOTANotifier {
    KX_INTERFACE(IOTAMobileDeviceNotifier, IOTANotifier, "{8E2C7A51-3F64-4B09-9D1E-6A4F0B3C2D87}");
    virtual void MobileDeviceChanged(const QString& DeviceName, TOTAMobileDeviceChange Change) = 0;
};

struct IOTADesignerDeviceServices : IInterface {
    KX_INTERFACE(IOTADesignerDeviceServices, IInterface, "{FFF44A3C-B434-4E84-A58E-E5CF52DAB09A}");
    // False when no device has that name (compared without regard to case).
    virtual bool FindDevice(const QString& name, TDesignerDevice* device) = 0;
    // The device object of that name, with its layouts; null when none.
    virtual IPtr<IOTADesignerDevice> GetDevice(const QString& name) = 0;
    // The notifier's index, for RemoveNotifier; -1 for none.
    virtual int AddNotifier(const IPtr<IOTAMobileDeviceNotifier>& Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
};

// The writable side of a device the service made (kx::makeDesignerDevice
// and CreateDevice); the service's own devices answer it, devices added
// from outside need not.
struct IOTADesignerDeviceEditor : IInterface {
    KX_INTERFACE(IOTADesignerDeviceEditor, IInterface, "{2B6E94C1-7D38-4A5F-8E02-C13F5A7D9B64}");
    virtual void SetDisplayName(const QString& Value) = 0;
    virtual void SetDefault(bool Value) = 0;
    virtual void SetUserData(bool Value) = 0;
    virtual void SetFormFactor(TOTADeviceFormFactor Value) = 0;
    virtual void SetOSFamily(TOTAOSFamily Value) = 0;
    virtual void SetLayout(TOTADeviceOrientation Orientation, const TOTADeviceLayout& Value) = 0;
    // The thumbnail's file; empty until one is stored.
    virtual QString GetThumbnail() = 0;
    // The index of the device's built-in icon (its OS family).
    virtual int GetPlatform() = 0;
    // Draws the device's picture (the first enabled layout's background,
    // scaled to fit) into Bitmap, keeping its size; false when there is no
    // readable picture (Bitmap is then unchanged).
    virtual bool DrawThumbnail(QImage& Bitmap) = 0;
    // Writes the bitmap as the device's thumbnail (a PNG in the store's
    // folder, or kept in memory without a store).
    virtual void StoreThumbnail(const QImage& Bitmap) = 0;
};

// The service's editing operations (the device manager's).  Changes are
// pending until ApplyChanges: DiscardChanges returns every device to what
// it was at the last apply.  Apply writes the store (when one is set) and
// tells the device notifiers what changed.
struct IOTADesignerDeviceEditServices : IInterface {
    KX_INTERFACE(IOTADesignerDeviceEditServices, IInterface, "{6F3A1D82-C5E4-4B97-A0D6-83E2B7F41C59}");
    // A new user device under that internal name; null when the name is
    // empty or in use.
    virtual IPtr<IOTADesignerDevice> CreateDevice(const QString& InternalName) = 0;
    // The internal names of all devices, in list order.
    virtual QStringList DeviceNames() = 0;
    virtual bool IsNameInUse(const QString& InternalName) = 0;
    virtual void DeleteDevice(const QString& InternalName) = 0;
    // Records the device's changed values as a pending change.
    virtual void StoreDevice(const IPtr<IOTADesignerDevice>& Device) = 0;
    virtual void ApplyChanges() = 0;
    virtual void DiscardChanges() = 0;
};
