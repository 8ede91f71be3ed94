// Previews of a designed form: the master view painted as it is, device
// views painted from a copy sized for the device (kept between views, made
// again when stale, never binding event handlers), nothing for a form with
// a frame or on failure; the behaviour listener that answers inside the
// copies only; the message manager that hears a copy change its device.
#include "RootFixture.h"

#include "mdformdesigner/ZuvDesignPreview.h"
#include "mdformdesigner/ZuvDesignPreviewBehavior.h"

#include "hostdesign/DesignerDevices.h"
#include "zuv/Messaging.h"

namespace {

using namespace rootfixture;
using namespace ZuvDesignPreview;

// A designer device with one layout for every orientation.
class TLayoutDevice : public TInterfacedObject, public IOTADesignerDevice {
public:
    KX_INTERFACES(IOTADesignerDevice)
    TLayoutDevice(QString name, TOTADeviceFormFactor factor, TOTADeviceLayout layout)
        : name_(std::move(name)), factor_(factor), layout_(layout)
    {}
    QString GetName() override { return name_; }
    QString GetDisplayName() override { return name_; }
    bool GetDefault() override { return false; }
    bool GetUserData() override { return true; }
    TOTADeviceFormFactor GetFormFactor() override { return factor_; }
    TOTAOSFamily GetOSFamily() override { return osfAndroid; }
    int GetListOrder() override { return 0; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation) override
    {
        if (broken) throw Exception(QStringLiteral("no layout"));
        return layout_;
    }
    bool broken = false;

private:
    QString name_;
    TOTADeviceFormFactor factor_;
    TOTADeviceLayout layout_;
};

TOTADeviceLayout phoneLayout(unsigned char statusBarPosition)
{
    TOTADeviceLayout l;
    l.Enabled = true;
    l.Width = 360;
    l.Height = 640;
    l.StatusBarSize = 24;
    l.StatusBarPosition = statusBarPosition;
    return l;
}

const QByteArray kRedForm = "object Form1: TForm\r\n  ClientHeight = 100\r\n  ClientWidth = 200\r\n"
                            "  object Rectangle1: TRectangle\r\n    Position.X = 8\r\n    Position.Y = 16\r\n"
                            "    Size.Width = 100\r\n    Size.Height = 20\r\n    Fill.Color = claRed\r\n"
                            "    Stroke.Kind = None\r\n    OnClick = 'Rectangle1Click'\r\n  end\r\nend\r\n";

struct PreviewTest : Fixture {
    void SetUp() override
    {
        Fixture::SetUp();
        kx::clearDesignerDevices();
        phone = IPtr<TLayoutDevice>(new TLayoutDevice(QStringLiteral("Pixel"), dffPhone, phoneLayout(0)));
        side = IPtr<TLayoutDevice>(new TLayoutDevice(QStringLiteral("Side"), dffTablet, phoneLayout(2)));
        desk = IPtr<TLayoutDevice>(new TLayoutDevice(QStringLiteral("Desk"), dffDesktop, phoneLayout(0)));
        for (const IPtr<TLayoutDevice>& d : {phone, side, desk}) kx::addDesignerDevice(IPtr<IOTADesignerDevice>(d));
    }
    void TearDown() override
    {
        kx::clearDesignerDevices();
        Fixture::TearDown();
    }
    IPtr<TLayoutDevice> phone, side, desk;
};

TEST_F(PreviewTest, MasterViewIsTheFormAsItIs)
{
    IPtr<IRoot> root = open(kRedForm);
    TZuvRootDesigner& r = zuv(root);
    const QImage picture = r.MasterViewPreview();
    ASSERT_EQ(picture.size(), QSize(200, 100));
    EXPECT_EQ(picture.pixel(50, 25), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(150, 80), qRgb(255, 255, 255)); // cleared to white
    r.GoDormant();
    EXPECT_TRUE(r.MasterViewPreview().isNull());
    EXPECT_TRUE(r.DeviceViewPreview(QStringLiteral("Pixel")).isNull());
    r.Resurrect();
}

TEST_F(PreviewTest, DeviceViewsPaintACopySizedForTheDevice)
{
    IPtr<IRoot> root = open(kRedForm);
    TZuvRootDesigner& r = zuv(root);
    auto* designed = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());

    // A phone with a 24-pixel bar at the top: a bordered form loses it.
    const QImage phonePicture = r.DeviceViewPreview(QStringLiteral("Pixel"));
    EXPECT_EQ(phonePicture.size(), QSize(360, 616));
    EXPECT_EQ(phonePicture.pixel(50, 25), qRgb(255, 0, 0));
    TPreviewForm* preview = r.PreviewForm();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->ViewName(), QStringLiteral("Pixel"));
    EXPECT_TRUE(preview->IsDesigning());
    // The copy binds no handler; the designed form keeps its own.
    auto* copied = dynamic_cast<Zuv::TRectangle*>(preview->FindComponent(QStringLiteral("Rectangle1")));
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->OnClick.isEmpty());
    EXPECT_TRUE(copied->IsDesigning());
    EXPECT_EQ(control(root, "Rectangle1")->OnClick, QStringLiteral("Rectangle1Click"));
    EXPECT_TRUE(designed->Visible); // made invisible only while written

    // Another view reuses the copy: a bar on the side, a desktop device
    // (the designed form's size), a device the host does not know (the
    // size as read).
    EXPECT_EQ(r.DeviceViewPreview(QStringLiteral("Side")).size(), QSize(336, 640));
    EXPECT_EQ(r.PreviewForm(), preview);
    EXPECT_EQ(preview->ViewName(), QStringLiteral("Side"));
    EXPECT_EQ(r.DeviceViewPreview(QStringLiteral("Desk")).size(), QSize(200, 100));
    EXPECT_EQ(r.DeviceViewPreview(QStringLiteral("Nowhere")).size(), QSize(200, 100));
    EXPECT_EQ(r.PreviewForm(), preview);

    // A borderless form takes the whole screen area.
    designed->BorderStyle = Zuv::TFormBorderStyle::None;
    r.MarkPreviewStale();
    EXPECT_EQ(r.DeviceViewPreview(QStringLiteral("Pixel")).size(), QSize(360, 640));
    EXPECT_NE(r.PreviewForm(), nullptr);

    // Any failure: no preview, silently.
    phone->broken = true;
    EXPECT_TRUE(r.DeviceViewPreview(QStringLiteral("Pixel")).isNull());
    phone->broken = false;
    EXPECT_EQ(r.DeviceViewPreview(QStringLiteral("Pixel")).size(), QSize(360, 640));

    // Going dormant lets go of the copy.
    r.GoDormant();
    EXPECT_EQ(r.PreviewForm(), nullptr);
    r.Resurrect();
}

TEST_F(PreviewTest, AFormWithAFrameHasNoDevicePreview)
{
    IPtr<IRoot> root = open(kRedForm);
    TZuvRootDesigner& r = zuv(root);
    auto* frame = new Zuv::TFrame(root->GetRootComponent());
    frame->SetName(QStringLiteral("Frame1"));
    frame->SetParent(control(root, "Rectangle1"));
    EXPECT_TRUE(r.DeviceViewPreview(QStringLiteral("Pixel")).isNull());
    EXPECT_EQ(r.MasterViewPreview().size(), QSize(200, 100));
}

TEST_F(PreviewTest, ViewNameChangesAreBroadcast)
{
    QList<std::pair<Zuv::TMessageKind, TZuvObject*>> heard;
    Zuv::TMessageManager& manager = Zuv::TMessageManager::DefaultManager();
    const int id = manager.SubscribeToMessage([&](QObject*, const Zuv::TStyleMessage& m) {
        heard.append({m.Kind, m.Scene});
    });
    TPreviewForm preview;
    preview.SetViewName(QStringLiteral("Pixel"));
    preview.SetViewName(QStringLiteral("Pixel")); // unchanged: nothing
    manager.Unsubscribe(id);
    preview.SetViewName(QStringLiteral("Side"));
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0].first, Zuv::TMessageKind::BeforeStyleChanging);
    EXPECT_EQ(heard[1].first, Zuv::TMessageKind::StyleChanged);
    EXPECT_EQ(heard[1].second, &preview);
}

TEST_F(PreviewTest, BehaviourListenerAnswersOnlyInsidePreviews)
{
    ZuvDesignPreviewBehavior::Initialize();
    TDeviceInfos::AddDevice({QStringLiteral("Pixel"), ospAndroid, dcPhone, {411, 731}, 420});
    TDeviceInfos::AddDevice({QStringLiteral("Pad"), ospiOS, dcTablet, {768, 1024}, 264});
    auto& services = TBehaviorServices::Current();

    TPreviewForm preview;
    auto* label = new Zuv::TText(&preview);
    label->SetParent(&preview);
    Zuv::TForm designed;
    auto* plain = new Zuv::TText(&designed);
    plain->SetParent(&designed);

    // Outside a preview form no service is found here.
    for (const TGUID& service : {IDeviceBehavior::IID, IFontBehavior::IID, IStyleBehavior::IID})
        EXPECT_FALSE(services.SupportsBehaviorService(service, plain));
    EXPECT_EQ(ZuvDesignPreviewBehavior::PreviewFormOf(plain), nullptr);
    EXPECT_EQ(ZuvDesignPreviewBehavior::PreviewFormOf(label), &preview);

    struct Row {
        const char* view;
        const char* family;
        int platform, deviceClass;
        bool device;
    };
    for (const Row& row : {Row{"Pixel", "Roboto", ospAndroid, dcPhone, true},
                           Row{"Pad", "Arial", ospiOS, dcTablet, true}, Row{"Unknown", "Arial", 0, dcDesktop, false}}) {
        preview.SetViewName(QString::fromLatin1(row.view));
        auto device = Supports<IDeviceBehavior>(services.GetBehaviorService(IDeviceBehavior::IID, label));
        ASSERT_TRUE(device) << row.view;
        QString name;
        device->GetDeviceName(label, name);
        EXPECT_EQ(name, QString::fromLatin1(row.view));
        EXPECT_EQ(device->GetOSPlatform(label), row.platform) << row.view;
        EXPECT_EQ(device->GetDeviceClass(label), row.deviceClass) << row.view;
        EXPECT_EQ(device->GetDevice(label) != nullptr, row.device) << row.view;
        EXPECT_EQ(device->GetDisplayMetrics(label), TDeviceInfos::DefaultDisplayMetrics());
        QString family = QStringLiteral("Arial");
        Supports<IFontBehavior>(services.GetBehaviorService(IFontBehavior::IID, label))
            ->GetDefaultFontFamily(label, family);
        EXPECT_EQ(family, QString::fromLatin1(row.family)) << row.view;
    }
    // Objects outside a preview: the running device, the plain answers.
    auto device = Supports<IDeviceBehavior>(services.GetBehaviorService(IDeviceBehavior::IID, label));
    EXPECT_EQ(device->GetDevice(plain), TDeviceInfos::GetThisDevice());
    EXPECT_EQ(TDeviceInfos::GetThisDevice()->platform, ospLinux);
    EXPECT_EQ(device->GetDeviceClass(plain), dcDesktop);

    // The system style is asked with every platform's styles allowed, and
    // the hook is put back afterwards, also when the style manager raises.
    bool allowedInside = false;
    TZuvObject styleRoot;
    TStyleManager::SetActiveStyleProvider([&](QObject*) -> TZuvObject* {
        allowedInside = TStyleStreaming::SupportedPlatformHook() && TStyleStreaming::SupportedPlatformHook()(ospiOS);
        return &styleRoot;
    });
    auto style = Supports<IStyleBehavior>(services.GetBehaviorService(IStyleBehavior::IID, label));
    ASSERT_TRUE(style);
    TZuvObject* found = nullptr;
    style->GetSystemStyle(label, found);
    EXPECT_EQ(found, &styleRoot);
    EXPECT_TRUE(allowedInside);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook());
    TStyleManager::SetActiveStyleProvider([](QObject*) -> TZuvObject* { throw Exception(QStringLiteral("no style")); });
    EXPECT_THROW(style->GetSystemStyle(label, found), Exception);
    EXPECT_FALSE(TStyleStreaming::SupportedPlatformHook());
    TStyleManager::SetActiveStyleProvider({});

    ZuvDesignPreviewBehavior::Finalize();
    EXPECT_FALSE(services.SupportsBehaviorService(IDeviceBehavior::IID, label));
    TDeviceInfos::Clear();
}

} // namespace
