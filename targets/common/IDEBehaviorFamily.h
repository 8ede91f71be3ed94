// The designer behaviours of the mobile and macOS targets: one listener per
// target package answers the ZUV behaviour services for forms designed for
// its own OS platform.  Each target's behaviour unit instantiates this
// family with its traits (OS platform, default sizes, font, OS version,
// device class) inside its own namespace; nothing here crosses a package
// boundary.
#pragma once

#include "hostdesign/DesignerDevices.h"
#include "zuv/Behaviors.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <utility>

namespace kx::behaviors {

// The design-target test: whether `context` belongs to a form designed for
// OS platform `platform`, and the designer device's name when one is found.
inline bool IsDesignTarget(QObject* context, int platform, QString& deviceName)
{
    deviceName.clear();
    TZuvObject* target = nullptr;
    // Through the owners to the form; an owner that is no ZUV object ends the walk.
    for (QObject* o = context; o;) {
        auto* z = dynamic_cast<TZuvObject*>(o);
        if (!z) break;
        if (dynamic_cast<TCommonCustomForm*>(z)) {
            target = z;
            break;
        }
        o = z->Owner();
    }
    if (!target && context)
        if (auto* z = dynamic_cast<TZuvObject*>(context)) target = z->Root();
    if (auto* f = dynamic_cast<TCommonCustomForm*>(target); f && f->ParentForm()) target = f->ParentForm();
    if (!target) return false;
    const auto view = Supports<IViewDesignSupport>(target);
    if (!view) return false;
    if (!view->HasDesignerDevice()) return view->GetPlatform() == platform;
    const QString name = view->GetDesignerDeviceName();
    if (name.isEmpty()) return false;
    TDesignerDevice device;
    const auto services = DesignerDeviceServices();
    if (!services || !services->FindDevice(name, &device)) return false;
    deviceName = device.name;
    return device.osFamily == platform;
}

// The class library's device class of a designer form factor.
inline int DeviceClassOfFormFactor(unsigned char formFactor)
{
    switch (formFactor & 0x7F) {
    case dffDesktop:
    case dffFullScreen: return dcDesktop;
    case dffTablet: return dcTablet;
    case dffMediaPlayer: return dcMediaPlayer;
    case dffAutomotive: return dcAutomotive;
    case dffIndustrial: return dcIndustrial;
    case dffEmbedded: return dcEmbedded;
    case dffWatch: return dcWatch;
    case dffGlasses: return dcGlasses;
    default: return dcPhone;
    }
}

// What differs between the members.
struct Traits {
    int platform;                   // TOSVersion platform
    QHash<int, QSize> defaultSizes; // by component kind
    bool font;                      // IFontBehavior with "Roboto"
    bool osVersion;                 // IOSVersionForStyleBehavior
    bool alwaysDesktop;             // GetDeviceClass is 1 without a test
};

// The behaviour object.
class TBehaviorObject : public TInterfacedObject,
                        public IZUVDefaultMetricsService,
                        public IFontBehavior,
                        public IOSVersionForStyleBehavior,
                        public IDeviceBehavior,
                        public IStyleBehavior {
public:
    explicit TBehaviorObject(Traits traits) : t_(std::move(traits)) {}

    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        using namespace kx::detail;
        if (!t_.font && iid == IFontBehavior::IID) return *obj = nullptr, E_NOINTERFACE;
        if (!t_.osVersion && iid == IOSVersionForStyleBehavior::IID) return *obj = nullptr, E_NOINTERFACE;
        return queryChains<TBehaviorObject, IZUVDefaultMetricsService, IFontBehavior, IOSVersionForStyleBehavior,
                           IDeviceBehavior, IStyleBehavior>(this, iid, obj);
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }

    bool SupportsDefaultSize(int kind) override { return t_.defaultSizes.contains(kind); }
    QSize GetDefaultSize(int kind) override { return t_.defaultSizes.value(kind, QSize(80, 22)); }

    void GetDefaultFontFamily(QObject* context, QString& family) override
    {
        QString device;
        if (IsDesignTarget(context, t_.platform, device)) family = QStringLiteral("Roboto");
    }
    void GetDefaultFontSize(QObject*, double&) override {}

    void GetMajorOSVersion(QObject* context, int& version) override
    {
        QString device;
        if (IsDesignTarget(context, t_.platform, device)) version = 0;
    }

    void GetDeviceName(QObject* context, QString& name) override
    {
        if (!IsDesignTarget(context, t_.platform, name)) name.clear();
    }
    int GetDeviceClass(QObject* context) override
    {
        if (t_.alwaysDesktop) return dcDesktop;
        QString name;
        TDesignerDevice device;
        if (!IsDesignTarget(context, t_.platform, name) || name.isEmpty()) return dcPhone;
        const auto services = DesignerDeviceServices();
        if (!services || !services->FindDevice(name, &device)) return dcPhone;
        return DeviceClassOfFormFactor(device.formFactor);
    }
    const TDeviceInfo* GetDevice(QObject* context) override
    {
        QString name;
        GetDeviceName(context, name);
        return TDeviceInfos::GetDeviceById(name);
    }
    int GetOSPlatform(QObject*) override { return t_.platform; }
    TDeviceDisplayMetrics GetDisplayMetrics(QObject*) override { return TDeviceInfos::DefaultDisplayMetrics(); }

    void GetSystemStyle(QObject* context, TZuvObject*& style) override
    {
        QString device;
        if (!IsDesignTarget(context, t_.platform, device)) return;
        struct HookScope {
            HookScope()
            {
                TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
            }
            ~HookScope() { TStyleStreaming::SetSupportedPlatformHook(nullptr); }
        } scope;
        style = TStyleManager::ActiveStyleForScene(context);
    }

private:
    Traits t_;
};

// The listener: answers only for forms designed for its platform.
class TBehaviorListenerBase : public TInterfacedObject, public IBehaviorListener {
public:
    TBehaviorListenerBase(int platform, IPtr<TBehaviorObject> behavior)
        : platform_(platform), behavior_(std::move(behavior))
    {}
    KX_INTERFACES(IBehaviorListener)

    void GetBehaviorService(const TGUID& service, IPtr<IInterface>& result, QObject* context) override
    {
        bool found = false;
        SupportsBehaviorService(service, result, found, context);
    }
    void SupportsBehaviorService(const TGUID& service, QObject* context, bool& found) override
    {
        IPtr<IInterface> ignored;
        SupportsBehaviorService(service, ignored, found, context);
    }
    void SupportsBehaviorService(const TGUID& service, IPtr<IInterface>& result, bool& found, QObject* context) override
    {
        found = false;
        QString device;
        if (!IsDesignTarget(context, platform_, device)) return;
        void* obj = nullptr;
        if (behavior_->QueryInterface(service, &obj) != S_OK || !obj) return;
        result = IPtr<IInterface>::adopt(static_cast<IInterface*>(obj));
        found = true;
    }

private:
    int platform_;
    IPtr<TBehaviorObject> behavior_;
};

// A behaviour unit's state: made and registered at start-up; at shutdown
// the listener leaves the behaviour services before the references go, so
// the services never call into a package that was unloaded.
struct TBehaviorRegistration {
    IPtr<IBehaviorListener> listener;
    IPtr<TBehaviorObject> behavior;

    template <class Listener>
    void Start(Traits traits)
    {
        const int platform = traits.platform;
        behavior = IPtr<TBehaviorObject>(new TBehaviorObject(std::move(traits)));
        listener = IPtr<IBehaviorListener>(new Listener(platform, behavior));
        TBehaviorServices::Current().AddBehaviorListener(listener);
    }
    void Stop()
    {
        if (listener) TBehaviorServices::Current().RemoveBehaviorListener(listener);
        listener = nullptr;
        behavior = nullptr;
    }
};

} // namespace kx::behaviors
