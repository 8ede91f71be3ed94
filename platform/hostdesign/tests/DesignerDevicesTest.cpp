// The designer-device service's notifiers and the IDE theme's colours.
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/IDETheme.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class TDevice : public TInterfacedObject, public IOTADesignerDevice {
public:
    KX_INTERFACES(IOTADesignerDevice)
    TDevice(QString name, int width) : name_(std::move(name)), width_(width) {}
    QString GetName() override { return name_; }
    QString GetDisplayName() override { return name_; }
    bool GetDefault() override { return false; }
    bool GetUserData() override { return true; }
    TOTADeviceFormFactor GetFormFactor() override { return dffPhone; }
    TOTAOSFamily GetOSFamily() override { return osfAndroid; }
    int GetListOrder() override { return 0; }
    TOTADeviceLayout GetLayout(TOTADeviceOrientation) override
    {
        TOTADeviceLayout l;
        l.Width = width_;
        return l;
    }

private:
    QString name_;
    int width_;
};

class TNotifier : public TInterfacedObject, public IOTAMobileDeviceNotifier {
public:
    KX_INTERFACES(IOTAMobileDeviceNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void MobileDeviceChanged(const QString& DeviceName, TOTAMobileDeviceChange Change) override
    {
        heard << QStringLiteral("%1 %2").arg(DeviceName).arg(int(Change));
    }
    QStringList heard;
};

TEST(DesignerDevicesTest, NotifiersHearOfAddedAndChangedDevicesUntilRemoved)
{
    kx::clearDesignerDevices();
    const IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    IPtr<TNotifier> a(new TNotifier), b(new TNotifier);
    const int ia = services->AddNotifier(IPtr<IOTAMobileDeviceNotifier>(a));
    const int ib = services->AddNotifier(IPtr<IOTAMobileDeviceNotifier>(b));
    EXPECT_GE(ia, 0);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(services->AddNotifier({}), -1);

    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TDevice(QStringLiteral("Pad"), 100)));
    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TDevice(QStringLiteral("PAD"), 200)));
    EXPECT_EQ(a->heard, (QStringList{"Pad 0", "PAD 1"}));
    // The changed device took the old one's place.
    EXPECT_EQ(services->GetDevice(QStringLiteral("pad"))->GetLayout(doPortrait).Width, 200);

    services->RemoveNotifier(ia);
    services->RemoveNotifier(ia); // once is enough
    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TDevice(QStringLiteral("Pad"), 300)));
    EXPECT_EQ(a->heard.size(), 2);
    EXPECT_EQ(b->heard, (QStringList{"Pad 0", "PAD 1", "Pad 1"}));
    services->RemoveNotifier(ib);
    kx::clearDesignerDevices();
}

TEST(DesignerDevicesTest, ThemeColoursAndTheirChangedEvent)
{
    const QColor base = QApplication::palette().color(QPalette::Base);
    const TColor plain = TColor(base.red() | (base.green() << 8) | (base.blue() << 16));
    EXPECT_EQ(kx::ideThemeColor(clThemeWindow), plain);
    int heard = 0;
    {
        kx::RegistrationHandle h = kx::addIdeThemeChanged([&] { ++heard; });
        kx::setIdeThemeColor(clThemeWindow, QColor(1, 2, 3));
        EXPECT_EQ(kx::ideThemeColor(clThemeWindow), TColor(0x030201));
        kx::setIdeThemeColor(clThemeWindow, QColor());
        EXPECT_EQ(kx::ideThemeColor(clThemeWindow), plain);
    }
    kx::setIdeThemeColor(clThemeWindow, QColor(1, 2, 3)); // the handle is gone
    kx::setIdeThemeColor(clThemeWindow, QColor());
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(kx::ideThemeColor(clBlue), clBlue);
}

} // namespace
