// The form container: the designed form in the boundary inside the frame,
// the scroll bars where the frame does not fit, a device view's profile
// applied (the status bar cut off), rotation through the enabled layouts,
// and the view answers along sizer, boundary and container.
#include "RootFixture.h"

#include "mdformdesigner/ZuvFormContainer.h"

#include "hostdesign/IDETheme.h"

#include <QApplication>

namespace {

using namespace rootfixture;
using namespace ZuvFormContainer;

// A phone whose layouts are enabled as asked, its screen as wide as asked.
class TPhone : public TInterfacedObject, public IOTADesignerDevice {
public:
    KX_INTERFACES(IOTADesignerDevice)
    QString GetName() override { return QStringLiteral("Pixel"); }
    QString GetDisplayName() override { return QStringLiteral("Pixel phone"); }
    bool GetDefault() override { return true; }
    bool GetUserData() override { return false; }
    TOTADeviceFormFactor GetFormFactor() override { return dffPhone; }
    TOTAOSFamily GetOSFamily() override { return osfAndroid; }
    int GetListOrder() override { return 1; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation o) override
    {
        TOTADeviceLayout l;
        l.Enabled = enabled[o];
        l.Left = 40;
        l.Top = 90;
        l.Width = o == doLandscapeLeft || o == doLandscapeRight ? 480 : width;
        l.Height = o == doLandscapeLeft || o == doLandscapeRight ? 320 : 480;
        l.StatusBarSize = 20;
        l.StatusBarPosition = 2;
        return l;
    }
    bool enabled[4] = {true, true, true, true};
    int width = 320;
};

struct ContainerTest : Fixture {
    // The phone as the only device the host knows, the form opened, and
    // its view of the phone.
    IPtr<IRoot> openPixelView(const IPtr<TPhone>& Phone, IPtr<IRoot>& Master)
    {
        kx::clearDesignerDevices();
        kx::addDesignerDevice(IPtr<IOTADesignerDevice>(Phone));
        Master = open();
        IPtr<IRoot> view = designer->CreateFromStream(IPtr<IInterface>(static_cast<IDesignerModule*>(module.get())),
                                                      QStringLiteral("/src/Unit1.zuv"), {}, TDatedStream{kFormText, 1},
                                                      Master, QStringLiteral("Pixel"));
        zuv(view).Open();
        opened << view;
        return view;
    }
};

TEST_F(ContainerTest, ScrollBarsOnlyWhereTheFrameDoesNotFit)
{
    IPtr<IRoot> root = open();
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&zuv(root)));
    TFormContainerForm container(rootDesigner, nullptr);
    EXPECT_EQ(container.Name(), QStringLiteral("ContainerForm"));
    EXPECT_EQ(container.Boundary()->Name(), QStringLiteral("FormBoundary"));
    EXPECT_EQ(container.Sizer()->Parent(), container.Boundary());
    container.SetClientSize(800, 600);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    container.SetControl(form);
    EXPECT_EQ(form->Parent(), container.Boundary());
    EXPECT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(414, 314));

    // Too small: both bars, the boundary gets what they leave.
    container.SetClientSize(300, 200);
    container.ResizeClientArea();
    EXPECT_TRUE(container.VScroll()->Visible);
    EXPECT_TRUE(container.HScroll()->Visible);
    EXPECT_EQ(container.VScroll()->ViewportSize, 191);
    EXPECT_EQ(container.HScroll()->ViewportSize, 291);
    EXPECT_EQ(QSize(container.Boundary()->ClientWidth(), container.Boundary()->ClientHeight()), QSize(291, 191));
    // Scrolled: the frame moves the other way, and the form with it.
    container.HScroll()->SetValue(50);
    container.VScroll()->SetValue(30);
    EXPECT_EQ(container.Sizer()->Position.Point, QPointF(-50, -30));
    EXPECT_EQ(QPoint(form->Left, form->Top), QPoint(-43, -23));

    // Large enough again: both hidden and back at 0.
    container.SetClientSize(800, 600);
    container.ResizeClientArea();
    EXPECT_FALSE(container.VScroll()->Visible);
    EXPECT_FALSE(container.HScroll()->Visible);
    EXPECT_EQ(container.VScroll()->Value(), 0);
    EXPECT_EQ(container.HScroll()->Value(), 0);
    EXPECT_EQ(QSize(container.Boundary()->ClientWidth(), container.Boundary()->ClientHeight()), QSize(800, 600));

    // No profile: a master view rotates one step per call, 0 3 1 2 0.
    EXPECT_FALSE(container.GetIsView());
    EXPECT_TRUE(container.GetDeviceName().isEmpty());
    EXPECT_EQ(container.GetOSFamily(), 5);
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        container.Rotate();
        seen << container.GetOrientation();
    }
    EXPECT_EQ(seen, (QList<int>{3, 1, 2, 0}));
    container.SetControl(nullptr);
    form->SetParent(nullptr);
}

TEST_F(ContainerTest, DeviceViewGetsItsProfileAndRotatesThroughEnabledLayouts)
{
    IPtr<TPhone> phone(new TPhone);
    IPtr<IRoot> master;
    IPtr<IRoot> view = openPixelView(phone, master);
    const IPtr<IDesigner> viewDesigner(static_cast<IDesigner*>(&zuv(view)));
    {
        TFormContainerForm container(viewDesigner, nullptr);
        ASSERT_TRUE(container.DeviceFeatures());
        EXPECT_EQ(container.GetDeviceName(), QStringLiteral("Pixel"));
        EXPECT_TRUE(container.GetIsView());
        EXPECT_EQ(container.GetOSFamily(), 3);
        EXPECT_TRUE(container.GetHasFixedSize());
        EXPECT_TRUE(container.Sizer()->Locked);

        // A bar on the left of the 320 x 480 screen at (40, 90), size 20.
        auto* form = dynamic_cast<Zuv::TCustomForm*>(view->GetRootComponent());
        container.SetControl(form);
        container.DeviceSettings().Statusbar = true;
        container.ApplyDeviceFeatures();
        EXPECT_EQ(QRect(form->Left, form->Top, form->ClientWidth(), form->ClientHeight()), QRect(60, 90, 300, 480));

        // The view questions reach the container from the frame and the boundary.
        IPtr<IViewDesignSupport> fromSizer = Supports<IViewDesignSupport>(container.Sizer());
        ASSERT_TRUE(fromSizer);
        EXPECT_EQ(fromSizer->GetDeviceName(), QStringLiteral("Pixel"));
        EXPECT_TRUE(fromSizer->GetIsView());
        fromSizer->Rotate(); // 0 -> 3
        EXPECT_EQ(container.GetOrientation(), 3);
        EXPECT_EQ(QSize(form->ClientWidth(), form->ClientHeight()), QSize(460, 320));

        // Disabled layouts are passed over: from 0, with 3 off, to 1.
        container.DeviceSettings().Orientation = doPortrait;
        phone->enabled[doLandscapeRight] = false;
        TFormContainerForm again(viewDesigner, nullptr);
        again.Rotate();
        EXPECT_EQ(again.GetOrientation(), int(doUpsideDown));
        // None enabled: back at the start, and it stops.
        for (bool& e : phone->enabled) e = false;
        TFormContainerForm stuck(viewDesigner, nullptr);
        stuck.Rotate();
        EXPECT_EQ(stuck.GetOrientation(), int(doPortrait));
        container.SetControl(nullptr);
        form->SetParent(nullptr);
    }
    kx::clearDesignerDevices();
}

TEST_F(ContainerTest, BackgroundIsTheThemesWindowColourAndFollowsTheTheme)
{
    IPtr<IRoot> root = open();
    TFormContainerForm container(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(root))), nullptr);
    // Without a theme colour: the default style's window colour, opaque.
    const QColor plain = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(container.BackgroundColor(), QColor(plain.red(), plain.green(), plain.blue()).rgba());
    EXPECT_EQ(container.Boundary()->Fill.Color, container.BackgroundColor());
    // The theme's colour, red and blue in their places; both forms follow
    // the theme as it changes.
    kx::setIdeThemeColor(clThemeWindow, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(kx::ideThemeColor(clThemeWindow), TColor(0x563412));
    EXPECT_EQ(container.BackgroundColor(), 0xFF123456u);
    EXPECT_EQ(container.Boundary()->Fill.Color, 0xFF123456u);
    EXPECT_EQ(TFormContainerForm::ThemeBackgroundColor(), 0xFF123456u);
    kx::setIdeThemeColor(clThemeWindow, QColor());
    EXPECT_EQ(container.BackgroundColor(), QColor(plain.red(), plain.green(), plain.blue()).rgba());
    // An RGB colour is no system colour: the theme leaves it.
    EXPECT_EQ(kx::ideThemeColor(clRed), clRed);
}

TEST_F(ContainerTest, DeviceChangesReachTheViewsOfThatDevice)
{
    IPtr<TPhone> phone(new TPhone);
    IPtr<IRoot> master;
    IPtr<IRoot> view = openPixelView(phone, master);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(view->GetRootComponent());
    {
        TFormContainerForm container(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(view))), nullptr);
        TFormContainerForm masterView(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(master))), nullptr);
        EXPECT_GE(container.DeviceNotifier(), 0);
        EXPECT_EQ(masterView.DeviceNotifier(), -1); // no profile, no notifier
        container.SetControl(form);
        EXPECT_EQ(form->ClientWidth(), 320);
        // The user widens the phone's screen: the view takes the new layout.
        IPtr<TPhone> wider(new TPhone);
        wider->width = 360;
        kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(wider));
        EXPECT_EQ(form->ClientWidth(), 360);
        // Another device changed: the view asks for its own and keeps it.
        class TTablet : public TPhone {
        public:
            QString GetName() override { return QStringLiteral("Slate"); }
        };
        kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TTablet));
        EXPECT_EQ(form->ClientWidth(), 360);
        container.SetControl(nullptr);
        form->SetParent(nullptr);
    }
    // The containers are gone and so are their notifiers: telling of a
    // change now reaches nobody.
    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(phone));
    kx::clearDesignerDevices();
}

TEST_F(ContainerTest, DesignNotificationsOfItsOwnDesigner)
{
    IPtr<IRoot> root = open();
    IPtr<IRoot> other = open(kFormText, QStringLiteral("/src/Other.zuv"));
    TZuvRootDesigner& r = zuv(root);
    const IPtr<IDesigner> rootDesigner(static_cast<IDesigner*>(&r));
    TFormContainerForm container(rootDesigner, nullptr);
    auto* form = dynamic_cast<Zuv::TCustomForm*>(root->GetRootComponent());
    container.SetControl(form);
    ASSERT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(414, 314));

    // The form grew: another designer's modification leaves the frame, its
    // own re-fits it.
    form->SetClientSize(500, 400);
    NotifyDesignNotifications(
        [&](IDesignNotification& n) { n.ItemsModified(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(other)))); });
    EXPECT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(414, 314));
    r.Modified();
    EXPECT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(514, 414));
    // Opened (or woken up): the frame fits container and form.
    form->SetClientSize(300, 200);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerOpened(rootDesigner, true); });
    EXPECT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(314, 214));
    EXPECT_EQ(QPoint(form->Left, form->Top), QPoint(7, 7));

    // Going dormant keeps the designer; closing lets it go.
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(rootDesigner, true); });
    EXPECT_EQ(container.FormDesigner().get(), rootDesigner.get());
    NotifyDesignNotifications([&](IDesignNotification& n) {
        n.DesignerClosed(IPtr<IDesigner>(static_cast<IDesigner*>(&zuv(other))), false);
    });
    EXPECT_EQ(container.FormDesigner().get(), rootDesigner.get());
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(rootDesigner, false); });
    EXPECT_FALSE(container.FormDesigner());
    EXPECT_EQ(container.Sizer()->Designer, nullptr);
    // Without a designer nothing more is heard.
    form->SetClientSize(600, 500);
    r.Modified();
    EXPECT_EQ(QSizeF(container.Sizer()->Width(), container.Sizer()->Height()), QSizeF(314, 214));
    container.SetControl(nullptr);
    form->SetParent(nullptr);
}

} // namespace
