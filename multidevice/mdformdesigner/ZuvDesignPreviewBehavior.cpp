// The designer's behaviour listener for preview forms.
#include "mdformdesigner/ZuvDesignPreviewBehavior.h"

#include "mdformdesigner/ZuvDesignPreview.h"

namespace ZuvDesignPreviewBehavior {

namespace {

// The nearest form going up from the context decides, so an object in an ordinary form placed
// inside a preview does not count as previewed. Root is asked only when no form is found among the
// parents. A null context, or one that is no TZuvObject, gives null.
ZuvDesignPreview::TPreviewForm* previewOf(QObject* context)
{
    auto* object = dynamic_cast<TZuvObject*>(context);
    TZuvObject* form = nullptr;
    for (TZuvObject* o = object; o; o = o->Parent())
        if (dynamic_cast<TCommonCustomForm*>(o)) {
            form = o;
            break;
        }
    if (!form && object) form = object->Root();
    return dynamic_cast<ZuvDesignPreview::TPreviewForm*>(form);
}

// The preview device of a context; null outside preview forms and for a
// view name that names no device.
const TDeviceInfo* previewDevice(QObject* context)
{
    ZuvDesignPreview::TPreviewForm* preview = previewOf(context);
    return preview ? TDeviceInfos::GetDeviceById(preview->ViewName()) : nullptr;
}

class TBehaviorClass : public TInterfacedObject, public IDeviceBehavior, public IStyleBehavior, public IFontBehavior {
public:
    KX_INTERFACES(IDeviceBehavior, IStyleBehavior, IFontBehavior)

    void GetDeviceName(QObject* context, QString& name) override
    {
        ZuvDesignPreview::TPreviewForm* preview = previewOf(context);
        name = preview ? preview->ViewName() : QString();
    }
    int GetDeviceClass(QObject* context) override
    {
        const TDeviceInfo* device = previewDevice(context);
        return device ? device->deviceClass : dcDesktop;
    }
    const TDeviceInfo* GetDevice(QObject* context) override
    {
        // Outside a preview the answer is the device the program runs on. Inside one, a view name
        // that names no device gives null instead, so callers can tell the cases apart.
        if (!previewOf(context)) return TDeviceInfos::GetThisDevice();
        return previewDevice(context);
    }
    int GetOSPlatform(QObject* context) override
    {
        const TDeviceInfo* device = previewDevice(context);
        const int platform = device ? device->platform : 0;
        // Platforms outside the range from ospMacOS to ospAndroid are reported as 0, the same as
        // no device.
        return platform >= ospMacOS && platform <= ospAndroid ? platform : 0;
    }
    TDeviceDisplayMetrics GetDisplayMetrics(QObject*) override { return TDeviceInfos::DefaultDisplayMetrics(); }

    void GetSystemStyle(QObject* context, TZuvObject*& style) override
    {
        // Outside a preview, style keeps what the caller put in it.
        if (!previewOf(context)) return;
        // Every platform's style may be loaded while the preview asks.
        const TSupportedPlatformHook before = TStyleStreaming::SupportedPlatformHook();
        TStyleStreaming::SetSupportedPlatformHook([](int) { return true; });
        // Puts the earlier hook back when the method is left, also by an exception. The hook is
        // shared by all style loading, so it must not stay replaced.
        struct Restore {
            TSupportedPlatformHook hook;
            ~Restore() { TStyleStreaming::SetSupportedPlatformHook(hook); }
        } restore{before};
        style = TStyleManager::ActiveStyleForScene(context);
    }

    void GetDefaultFontFamily(QObject* context, QString& family) override
    {
        // Only an Android preview names a family; otherwise the caller's value stands.
        const TDeviceInfo* device = previewDevice(context);
        if (device && device->platform == ospAndroid) family = QStringLiteral("Roboto");
    }
    void GetDefaultFontSize(QObject*, double&) override {}
};

// Offers the behaviour's services for contexts inside a preview form and reports not found for
// others, leaving those to be answered elsewhere.
class TBehaviorListener : public TInterfacedObject, public IBehaviorListener {
public:
    KX_INTERFACES(IBehaviorListener)
    explicit TBehaviorListener(IPtr<IInterface> behavior) : behavior_(std::move(behavior)) {}

    void GetBehaviorService(const TGUID& service, IPtr<IInterface>& result, QObject* context) override
    {
        bool found = false;
        SupportsBehaviorService(service, result, found, context);
    }
    void SupportsBehaviorService(const TGUID& service, QObject* context, bool& found) override
    {
        IPtr<IInterface> ignored;
        found = previewOf(context) && lookup(service, ignored);
    }
    void SupportsBehaviorService(const TGUID& service, IPtr<IInterface>& result, bool& found, QObject* context) override
    {
        found = false;
        IPtr<IInterface> answer;
        // result is written only on success, so a caller's earlier value survives a service that
        // is not found.
        if (previewOf(context) && lookup(service, answer)) {
            result = answer;
            found = true;
        }
    }

private:
    bool lookup(const TGUID& service, IPtr<IInterface>& answer)
    {
        void* raw = nullptr;
        if (behavior_->QueryInterface(service, &raw) != S_OK || !raw) return false;
        // QueryInterface hands over a reference of its own. The IPtr takes another first, then the
        // extra one is released; the other order could drop the last reference while the object is
        // still needed.
        answer = IPtr<IInterface>(static_cast<IInterface*>(raw));
        static_cast<IInterface*>(raw)->_Release();
        return true;
    }
    IPtr<IInterface> behavior_;
};

// Set between Initialize and Finalize, null otherwise; both use it to tell whether the listener is
// registered, so repeated calls do nothing.
IPtr<IBehaviorListener> gListener;

} // namespace

TZuvObject* PreviewFormOf(QObject* Context) { return previewOf(Context); }

IPtr<IBehaviorListener> Listener() { return gListener; }

void Initialize()
{
    if (gListener) return;
    // The class derives from three interfaces, so the cast names the one through which IInterface
    // is reached. The listener's lookup queries this pointer for the others.
    IPtr<IInterface> behavior(static_cast<IDeviceBehavior*>(new TBehaviorClass));
    gListener = IPtr<IBehaviorListener>(new TBehaviorListener(behavior));
    TBehaviorServices::Current().AddBehaviorListener(gListener);
}

void Finalize()
{
    if (!gListener) return;
    // The services need the same pointer that was added, so it is removed before it is cleared.
    TBehaviorServices::Current().RemoveBehaviorListener(gListener);
    gListener = nullptr;
}

} // namespace ZuvDesignPreviewBehavior
