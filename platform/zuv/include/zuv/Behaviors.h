// The ZUV library's behaviour services: controls ask them for platform
// behaviour (default sizes, font, device, OS platform, system style) with
// a context object; listeners registered by the IDE's target packages
// answer for the forms they design.
#pragma once

#include "zuv/Devices.h"
#include "zuv/Objects.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// Component kinds whose default size a metrics service knows.
enum TComponentKind {
    ckButton = 0,
    ckLabel,
    ckEdit,
    ckScrollBar,
    ckListBoxItem,
    ckRadioButton,
    ckCheckBox,
    ckCalendar,
};

// A behaviour listener of the behaviour services.
struct IBehaviorListener : IInterface {
    KX_INTERFACE(IBehaviorListener, IInterface, "{A6D83F21-9B4E-4C07-8E15-F2C0B7D94A36}");
    virtual void GetBehaviorService(const TGUID& service, IPtr<IInterface>& result, QObject* context) = 0;
    virtual void SupportsBehaviorService(const TGUID& service, QObject* context, bool& found) = 0;
    virtual void SupportsBehaviorService(const TGUID& service, IPtr<IInterface>& result, bool& found,
                                         QObject* context) = 0;
};

struct IZUVDefaultMetricsService : IInterface {
    KX_INTERFACE(IZUVDefaultMetricsService, IInterface, "{1E7B4A90-C25D-4F38-A6E1-0D9C3B8F5726}");
    virtual bool SupportsDefaultSize(int kind) = 0;
    virtual QSize GetDefaultSize(int kind) = 0;
};

struct IFontBehavior : IInterface {
    KX_INTERFACE(IFontBehavior, IInterface, "{C0A29E57-3D81-4B6F-9724-E8B15F0D3C69}");
    virtual void GetDefaultFontFamily(QObject* context, QString& family) = 0;
    virtual void GetDefaultFontSize(QObject* context, double& size) = 0;
};

struct IOSVersionForStyleBehavior : IInterface {
    KX_INTERFACE(IOSVersionForStyleBehavior, IInterface, "{5B0E8D14-7F29-4A63-B0C5-91D6E2A4F738}");
    virtual void GetMajorOSVersion(QObject* context, int& version) = 0;
};

struct IDeviceBehavior : IInterface {
    KX_INTERFACE(IDeviceBehavior, IInterface, "{E9374C0B-2A6D-4F15-8B93-6C1F0D5E7A28}");
    virtual void GetDeviceName(QObject* context, QString& name) = 0;
    virtual int GetDeviceClass(QObject* context) = 0;
    // Null when no device is known for the context.
    virtual const TDeviceInfo* GetDevice(QObject* context) = 0;
    virtual int GetOSPlatform(QObject* context) = 0;
    virtual TDeviceDisplayMetrics GetDisplayMetrics(QObject* context) = 0;
};

struct IStyleBehavior : IInterface {
    KX_INTERFACE(IStyleBehavior, IInterface, "{2D58F0A7-B134-4E9C-A7D2-38E6C1F09B45}");
    virtual void GetSystemStyle(QObject* context, TZuvObject*& style) = 0;
};

class ZUV_EXPORT TBehaviorServices {
public:
    static TBehaviorServices& Current();
    void AddBehaviorListener(const IPtr<IBehaviorListener>& listener);
    // Removing a listener that is not there does nothing.
    void RemoveBehaviorListener(const IPtr<IBehaviorListener>& listener);
    int ListenerCount() const;
    // Services added by interface id answer before the listeners; adding
    // one under an id that has one replaces it.  Removing an id without
    // a service does nothing.
    void AddBehaviorService(const TGUID& service, const IPtr<IInterface>& implementation);
    void RemoveBehaviorService(const TGUID& service);
    // Asks the listeners, newest first; the first that has the service answers.
    bool SupportsBehaviorService(const TGUID& service, QObject* context);
    IPtr<IInterface> GetBehaviorService(const TGUID& service, QObject* context);

private:
    QList<IPtr<IBehaviorListener>> listeners_;
};

// Style streaming (the formats are described in zuv/Styles.h): the hook
// that says whether a style of a platform can be loaded here (null: only
// the platform the program runs on), and style files.
using TSupportedPlatformHook = std::function<bool(int platform)>;
enum class TStyleFormat;
struct TStyleIndexEntry;
class ZUV_EXPORT TStyleStreaming {
public:
    static void SetSupportedPlatformHook(TSupportedPlatformHook hook);
    static const TSupportedPlatformHook& SupportedPlatformHook();

    // The format of a style stream by its first bytes; raises
    // EStyleStreamError for bytes of no style format (an indexed header of
    // another version too).
    static TStyleFormat DetectFormat(const QByteArray& data);
    // The style root in a style stream of any format (the caller owns it).
    // Raises the reader's error (EReadError, EClassNotFound, EParserError)
    // or EStyleStreamError for a damaged index, a root that is no ZUV
    // object, or a style for platforms the supported-platform hook refuses
    // (without a hook: styles for Linux or for no operating-system
    // platform).  Nothing read is kept when it raises.
    static std::unique_ptr<TZuvObject> LoadFromStream(const QByteArray& data);
    // The same for a file; errors name the file (EFOpenError when it
    // cannot be read).
    static std::unique_ptr<TZuvObject> LoadFromFile(const QString& fileName);
    // The style in a format.
    static QByteArray SaveToStream(TZuvObject& style, TStyleFormat format);
    // The index of an indexed stream, checked as LoadFromStream checks it.
    static QList<TStyleIndexEntry> ReadIndex(const QByteArray& data);
};

// The style manager: the active style of a control or of a scene.  A
// provider may answer for every context (a test or a preview sets one; it
// may raise); without one a scene's active style is the registered style
// of its platform (the behaviour services' IDeviceBehavior for the scene
// names the platform; without one it is the program's own, ospLinux).
using TActiveStyleProvider = std::function<TZuvObject*(QObject* context)>;
class ZUV_EXPORT TStyleManager {
public:
    // The active style of a control (that of the form it is on) or of a
    // scene; null when there is none.  The manager owns it.
    static TZuvObject* ActiveStyle(QObject* context);
    static TZuvObject* ActiveStyleForScene(QObject* context);
    static void SetActiveStyleProvider(TActiveStyleProvider provider);
    // The style of a platform: the style resource registered last for it,
    // read on first use (whatever the supported-platform hook says: the
    // resource is that platform's style) and kept until the resource is
    // unregistered or registered again.  Null when no resource is
    // registered for the platform or it does not read.
    static TZuvObject* PlatformStyle(int platform);

    // Style resources: the styles of platforms, each a package resource
    // (RCDATA, rtl/PackageResources.h) in a style format, registered under
    // its resource name with the platform (TOSPlatform) it is the style of.
    // A name registered again moves to the end with its new platform.
    static void RegisterPlatformStyleResource(int platform, const QString& resourceName);
    // Takes the name away (any case); nothing when it is not registered.
    // A kept style of the resource goes with it, and the scenes are
    // updated.
    static void UnregisterPlatformStyleResource(const QString& resourceName);
    // The registered names in registration order, each with its platform;
    // the walk stops when proc answers false.
    static void EnumStyleResources(const std::function<bool(const QString& resourceName, int platform)>& proc);
    // A new copy of the style in the resource of that name (the caller
    // owns it), read as TStyleStreaming reads it; EStyleStreamError
    // ("Style resource %s not found") when no loaded package holds it.
    static std::unique_ptr<TZuvObject> GetStyleResource(const QString& resourceName);
    // The style's description (Zuv::TStyleDescription among its top-level
    // objects); null when it has none.
    static TZuvObject* FindStyleDescriptor(TZuvObject* style);
    // Every form alive paints its scene again (the styles changed).
    static void UpdateScenes();
};
