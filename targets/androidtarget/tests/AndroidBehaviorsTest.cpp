// The Android designer behaviours: the design-target test, the answers and
// the listener leaving the behaviour services at shutdown.
#include "IDEAndroidBehaviors.h"

#include "hostdesign/DesignerDevices.h"
#include "zuv/Behaviors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A view designed on the device of that name (none when empty) for an OS
// family.
class TView : public TInterfacedObject, public IViewDesignSupport {
public:
    // An empty device name stands for a view without a device. In these tests OS family 3 is
    // Android and 2 is iOS.
    TView(QString device, int osFamily) : device_(std::move(device)), osFamily_(osFamily) {}
    KX_INTERFACES(IViewDesignSupport)
    int GetOrientation() override { return 0; }
    QString GetDeviceName() override { return device_; }
    bool GetIsView() override { return false; }
    int GetOSFamily() override { return osFamily_; }
    bool GetHasFixedSize() override { return false; }
    QImage GetViewBackground() override { return {}; }
    QImage GetViewMask() override { return {}; }
    void Rotate() override {}
    void ToggleBackground() override {}
    void SetMasterStyle(int) override {}
    int GetMasterStyle() override { return 0; }

private:
    QString device_;
    int osFamily_;
};

// Gives each test a fresh device list and registered behaviours, and holds the form under test.
class AndroidBehaviorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::clearDesignerDevices();
        kx::addDesignerDevice({QStringLiteral("Pixel"), 3, dffPhone});
        kx::addDesignerDevice({QStringLiteral("Tab"), 3, 0x83});
        kx::addDesignerDevice({QStringLiteral("Car"), 3, dffAutomotive});
        // The one device that is not for Android; it shows that a named device can turn the
        // behaviours off.
        kx::addDesignerDevice({QStringLiteral("iPhone"), 2, dffPhone});
        IDEAndroidBehaviors::initialization();
    }
    void TearDown() override { IDEAndroidBehaviors::finalization(); }

    // A form with a button on it, owned by the form; the view attached.
    TZuvObject* button(const QString& device, int platform)
    {
        // Replaces the form of an earlier call, which goes with the button it owns, so a pointer
        // from that call must not be used afterwards.
        form_ = std::make_unique<TCommonCustomForm>();
        form_->SetController(IPtr<IInterface>(new TView(device, platform)));
        auto* b = new TZuvObject(form_.get());
        b->SetParent(form_.get());
        return b;
    }
    std::unique_ptr<TCommonCustomForm> form_;
};

} // namespace

// Checks each combination of device and OS family, then that the services reached through an
// Android form give the expected answers.
TEST_F(AndroidBehaviorsTest, AnswersOnlyForFormsDesignedForAndroid)
{
    auto& services = TBehaviorServices::Current();
    // A view has a device when it names one; without one its OS family
    // decides.
    struct Row {
        const char* device;
        int platform;
        bool android;
        const char* name;
        int deviceClass;
    };
    // A named device outranks the family: "Pixel" with family 0 is Android, while "iPhone" with
    // family 3 is not. "Unknown" is not registered and gets no answer despite family 3. With an
    // empty name the family decides, so 3 is accepted and 2 refused.
    for (const Row& r :
         {Row{"Pixel", 0, true, "Pixel", dcPhone}, Row{"Tab", 0, true, "Tab", dcTablet},
          Row{"Car", 0, true, "Car", dcAutomotive}, Row{"iPhone", 3, false, "", dcPhone},
          Row{"Unknown", 3, false, "", dcPhone}, Row{"", 3, true, "", dcPhone}, Row{"", 2, false, "", dcPhone}}) {
        QObject* context = button(QString::fromLatin1(r.device), r.platform);
        EXPECT_EQ(services.SupportsBehaviorService(IDeviceBehavior::IID, context), r.android) << r.device << r.platform;
        auto device = Supports<IDeviceBehavior>(services.GetBehaviorService(IDeviceBehavior::IID, context));
        EXPECT_EQ(static_cast<bool>(device), r.android);
        if (!device) continue;
        // Starts with a value that no row expects, so the row without a device proves that the
        // name is overwritten with an empty one.
        QString name = QStringLiteral("x");
        device->GetDeviceName(context, name);
        EXPECT_EQ(name, QString::fromLatin1(r.name));
        EXPECT_EQ(device->GetDeviceClass(context), r.deviceClass) << r.device;
        // The platform answer needs no context.
        EXPECT_EQ(device->GetOSPlatform(nullptr), 3);
        QString family = QStringLiteral("Arial");
        Supports<IFontBehavior>(services.GetBehaviorService(IFontBehavior::IID, context))
            ->GetDefaultFontFamily(context, family);
        EXPECT_EQ(family, QStringLiteral("Roboto"));
    }
    // An Android form does not make every service available; this one is refused.
    EXPECT_FALSE(services.SupportsBehaviorService(IOSVersionForStyleBehavior::IID, button(QStringLiteral("Pixel"), 0)));
    EXPECT_FALSE(services.SupportsBehaviorService(IDeviceBehavior::IID, nullptr));
}

// The inner form alone would be refused, since its family is 2; the Android answer can come only
// from the outer form.
TEST_F(AndroidBehaviorsTest, EmbeddedFormsUseTheirParentFormAndDevicesAreFound)
{
    AddAndroidDevices();
    TZuvObject* onInner = button(QString(), 2); // the inner form designs for iOS
    auto outer = std::make_unique<TCommonCustomForm>();
    outer->SetController(IPtr<IInterface>(new TView(QStringLiteral("android"), 0)));
    // Registered after the view was made and spelled differently from its "android", so the search
    // must happen on request and ignore case.
    kx::addDesignerDevice({QStringLiteral("Android"), 3, dffPhone});
    form_->SetParentForm(outer.get());
    auto device =
        Supports<IDeviceBehavior>(TBehaviorServices::Current().GetBehaviorService(IDeviceBehavior::IID, onInner));
    ASSERT_TRUE(device);
    const TDeviceInfo* info = device->GetDevice(onInner);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->id, QStringLiteral("Android"));
    EXPECT_EQ(device->GetDisplayMetrics(onInner), TDeviceInfos::DefaultDisplayMetrics());

    // An owner that is no ZUV object ends the walk: the root along the parents is used.
    TComponent plainOwner;
    auto* loose = new TZuvObject(&plainOwner);
    // The owner offers no form here, so the Android view is reachable only through the parent.
    loose->SetParent(outer.get());
    EXPECT_TRUE(TBehaviorServices::Current().SupportsBehaviorService(IDeviceBehavior::IID, loose));
}

TEST_F(AndroidBehaviorsTest, DefaultSizes)
{
    QObject* context = button(QString(), 3);
    auto metrics = Supports<IZUVDefaultMetricsService>(
        TBehaviorServices::Current().GetBehaviorService(IZUVDefaultMetricsService::IID, context));
    ASSERT_TRUE(metrics);
    // Indexed by kind. Kinds 5, 6 and 8 are the unsupported ones and share the fallback of 80 by
    // 22, while kind 7 has a size of its own.
    const QSize sizes[] = {{73, 44}, {82, 23}, {97, 32}, {7, 7}, {44, 44}, {80, 22}, {80, 22}, {346, 300}, {80, 22}};
    for (int kind = 0; kind < 9; ++kind) {
        EXPECT_EQ(metrics->GetDefaultSize(kind), sizes[kind]) << kind;
        EXPECT_EQ(metrics->SupportsDefaultSize(kind), kind <= 4 || kind == 7) << kind;
    }
}

// The hook may exist only while the style is being fetched, so it is looked at from inside the
// provider and again after the call.
TEST_F(AndroidBehaviorsTest, SystemStyleSetsTheHookAndClearsItAlsoOnFailure)
{
    QObject* context = button(QString(), 3);
    auto style =
        Supports<IStyleBehavior>(TBehaviorServices::Current().GetBehaviorService(IStyleBehavior::IID, context));
    ASSERT_TRUE(style);
    TZuvObject sheet;
    bool hookSeen = false;
    TStyleManager::SetActiveStyleProvider([&](QObject*) {
        // The hook has to accept iOS too, although the form is designed for Android.
        hookSeen = TStyleStreaming::SupportedPlatformHook() && TStyleStreaming::SupportedPlatformHook()(ospiOS);
        return &sheet;
    });
    TZuvObject* result = nullptr;
    style->GetSystemStyle(context, result);
    EXPECT_EQ(result, &sheet);
    EXPECT_TRUE(hookSeen);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook());

    // A provider that throws shows that the hook is cleared on the way out and that the exception
    // still reaches the caller.
    TStyleManager::SetActiveStyleProvider([](QObject*) -> TZuvObject* { throw std::runtime_error("no style"); });
    EXPECT_THROW(style->GetSystemStyle(context, result), std::runtime_error);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook()) << "cleared on failure";
    // The provider is shared state and would otherwise stay set for later tests.
    TStyleManager::SetActiveStyleProvider(nullptr);

    QObject* iosContext = button(QString(), 2);
    // A known pointer put in beforehand reveals any write to the result.
    result = &sheet;
    style->GetSystemStyle(iosContext, result);
    EXPECT_EQ(result, &sheet) << "left untouched for other platforms";
}

TEST_F(AndroidBehaviorsTest, ShutdownRemovesTheListener)
{
    // Compared as a difference, because other listeners may be registered as well; exactly one
    // must go.
    const int before = TBehaviorServices::Current().ListenerCount();
    IDEAndroidBehaviors::finalization();
    EXPECT_EQ(TBehaviorServices::Current().ListenerCount(), before - 1);
    EXPECT_FALSE(TBehaviorServices::Current().SupportsBehaviorService(IDeviceBehavior::IID, button(QString(), 3)));
    IDEAndroidBehaviors::initialization(); // for TearDown
}
