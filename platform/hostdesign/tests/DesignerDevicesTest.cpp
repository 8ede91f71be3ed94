// The designer-device service's notifiers and the IDE theme's colours.
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/IDETheme.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises the host's shared list of designer devices through its services: devices added,
// replaced and deleted, notifiers, pending edits and the store on disk, and beside them the theme
// colours. TDevice is a fixed device whose width tells one instance from another of the same name,
// and TNotifier keeps a readable record of what it was told. The device list outlives a single
// test, so the device tests clear it before they end.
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
        // The orientation asked for is ignored, so a test may ask for whichever it likes and get
        // the same width.
        TOTADeviceLayout l;
        l.Width = width_;
        return l;
    }

private:
    QString name_;
    int width_;
};

// Records MobileDeviceChanged in the order of the calls; the other callbacks are empty because the
// tests have no use for them.
class TNotifier : public TInterfacedObject, public IOTAMobileDeviceNotifier {
public:
    KX_INTERFACES(IOTAMobileDeviceNotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void MobileDeviceChanged(const QString& DeviceName, TOTAMobileDeviceChange Change) override
    {
        // The change is written as its number, so the expected lists read "Pad 0" for a device
        // added, "PAD 1" for one replaced and "Phone 2" for one deleted.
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
    // An empty notifier gets no index but -1, which is why a valid index is checked above to be 0
    // or more.
    EXPECT_EQ(services->AddNotifier({}), -1);

    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TDevice(QStringLiteral("Pad"), 100)));
    // The name differs from the first in case alone, so this counts as a change (1) and not as a
    // second device (0), and the width 200 replaces 100.
    kx::changeDesignerDevice(IPtr<IOTADesignerDevice>(new TDevice(QStringLiteral("PAD"), 200)));
    EXPECT_EQ(a->heard, (QStringList{"Pad 0", "PAD 1"}));
    // The changed device took the old one's place.
    EXPECT_EQ(services->GetDevice(QStringLiteral("pad"))->GetLayout(doPortrait).Width, 200);

    services->RemoveNotifier(ia);
    // Removing an index already given up must do nothing; above all it must not take b, which
    // still has to hear the next change.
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
    // A TColor keeps red in the lowest byte, then green, then blue, so QColor(1, 2, 3) becomes 1 +
    // (2 << 8) + (3 << 16) = 0x030201, the value expected below.
    const TColor plain = TColor(base.red() | (base.green() << 8) | (base.blue() << 16));
    EXPECT_EQ(kx::ideThemeColor(clThemeWindow), plain);
    int heard = 0;
    {
        // The subscription lasts as long as this handle. The two colour changes inside the block
        // are heard and the two after it are not, so the count ends at 2.
        kx::RegistrationHandle h = kx::addIdeThemeChanged([&] { ++heard; });
        kx::setIdeThemeColor(clThemeWindow, QColor(1, 2, 3));
        EXPECT_EQ(kx::ideThemeColor(clThemeWindow), TColor(0x030201));
        // An invalid QColor takes the set colour away again, and the answer falls back to the
        // application palette's base colour.
        kx::setIdeThemeColor(clThemeWindow, QColor());
        EXPECT_EQ(kx::ideThemeColor(clThemeWindow), plain);
    }
    kx::setIdeThemeColor(clThemeWindow, QColor(1, 2, 3)); // the handle is gone
    kx::setIdeThemeColor(clThemeWindow, QColor());
    EXPECT_EQ(heard, 2);
    // A colour that names no part of the theme comes back unchanged.
    EXPECT_EQ(kx::ideThemeColor(clBlue), clBlue);
}

// The editing operations: pending until applied, discarded back to the
// last apply, the store written and read again, notifiers told on apply.
TEST(DesignerDevicesTest, EditsArePendingUntilAppliedAndDiscardRestoresTheLastApply)
{
    kx::setDesignerDeviceStore({});
    kx::clearDesignerDevices();
    kx::addDesignerDevice(kx::makeDesignerDevice("Phone", "Phone", dffPhone, osfAndroid, false, true));
    const IPtr<IOTADesignerDeviceEditServices> edit =
        Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices());
    ASSERT_TRUE(edit);
    IPtr<TNotifier> heard(new TNotifier);
    const int index = DesignerDeviceServices()->AddNotifier(IPtr<IOTAMobileDeviceNotifier>(heard));

    EXPECT_FALSE(edit->CreateDevice("PHONE")) << "names are compared without regard to case";
    EXPECT_FALSE(edit->CreateDevice({}));
    const IPtr<IOTADesignerDevice> pad = edit->CreateDevice("Pad");
    ASSERT_TRUE(pad);
    Supports<IOTADesignerDeviceEditor>(pad)->SetDisplayName("My pad");
    // From here until ApplyChanges the new device already shows in DeviceNames and its name is
    // taken, but no notifier has been told of it, so a discard can drop it silently.
    edit->StoreDevice(pad);
    EXPECT_EQ(edit->DeviceNames(), QStringList({"Phone", "Pad"}));
    EXPECT_TRUE(edit->IsNameInUse("pad"));
    edit->DiscardChanges();
    EXPECT_EQ(edit->DeviceNames(), QStringList({"Phone"}));
    EXPECT_TRUE(heard->heard.isEmpty());

    // Changes to a device that existed are undone too.
    const IPtr<IOTADesignerDevice> phone = DesignerDeviceServices()->GetDevice("Phone");
    Supports<IOTADesignerDeviceEditor>(phone)->SetDisplayName("Renamed");
    edit->StoreDevice(phone);
    edit->DiscardChanges();
    // The device is asked through the pointer fetched before the edit, so the discard has to
    // restore the object that callers already hold, not just put another one in the list.
    EXPECT_EQ(phone->GetDisplayName(), "Phone");

    // This device is applied without a StoreDevice call; creating it is enough to make it a
    // pending change.
    ASSERT_TRUE(edit->CreateDevice("Pad"));
    edit->DeleteDevice("Phone");
    edit->ApplyChanges();
    EXPECT_EQ(edit->DeviceNames(), QStringList({"Pad"}));
    // One apply reports both edits, the addition (0) ahead of the deletion (2).
    EXPECT_EQ(heard->heard, QStringList({"Pad 0", "Phone 2"}));
    edit->DiscardChanges();
    EXPECT_EQ(edit->DeviceNames(), QStringList({"Pad"})) << "an applied change stays";
    DesignerDeviceServices()->RemoveNotifier(index);
    kx::clearDesignerDevices();
}

TEST(DesignerDevicesTest, TheStoreKeepsDevicesLayoutsAndThumbnails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(kx::setDesignerDeviceStore(dir.path()));
    const IPtr<IOTADesignerDeviceEditServices> edit =
        Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices());
    const IPtr<IOTADesignerDevice> pad = edit->CreateDevice("0123456789ABCDEF0123456789ABCDEF");
    const IPtr<IOTADesignerDeviceEditor> editor = Supports<IOTADesignerDeviceEditor>(pad);
    TOTADeviceLayout layout;
    layout.Enabled = true;
    layout.BackgroundImage = dir.filePath("pad.png");
    layout.MaskImage = "mask.png";
    layout.Width = 30;
    layout.StatusBarPosition = 2;
    // The picture is 40 by 60 and the thumbnail 64 square. Fitted to the height it is about 43
    // wide, which leaves some 10 columns free on each side: column 32 falls in the red picture and
    // column 1 beside it.
    QImage picture(40, 60, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The picture has to be on disk before DrawThumbnail, which is handed just the target image
    // and finds the background through the path in the layout.
    ASSERT_TRUE(picture.save(layout.BackgroundImage));
    editor->SetLayout(doLandscapeLeft, layout);
    editor->SetFormFactor(dffTablet);
    QImage thumb(64, 64, QImage::Format_ARGB32);
    // Black is neither the picture's colour nor the margin's, so a white pixel at the edge proves
    // that DrawThumbnail painted the background too.
    thumb.fill(Qt::black);
    ASSERT_TRUE(editor->DrawThumbnail(thumb));
    EXPECT_EQ(thumb.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(thumb.pixelColor(1, 32), QColor(Qt::white)) << "the picture keeps its proportions";
    editor->StoreThumbnail(thumb);
    edit->StoreDevice(pad);
    edit->ApplyChanges();

    // Emptying the list in memory and setting the same directory again makes the device below come
    // from the files that ApplyChanges wrote.
    kx::clearDesignerDevices();
    ASSERT_TRUE(kx::setDesignerDeviceStore(dir.path()));
    // The name was created in upper case and is looked up in lower case, so the comparison without
    // regard to case has to hold for devices read from the store as well.
    const IPtr<IOTADesignerDevice> again = DesignerDeviceServices()->GetDevice("0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetLayout(doLandscapeLeft), layout);
    EXPECT_EQ(again->GetFormFactor(), dffTablet);
    EXPECT_TRUE(again->GetUserData());
    EXPECT_TRUE(QFileInfo::exists(Supports<IOTADesignerDeviceEditor>(again)->GetThumbnail()));

    // A store that is not a device list is refused and leaves no device.
    QFile bad(dir.filePath("devices.json"));
    // WriteOnly truncates the device list written above, so the next load meets nothing but the
    // broken text.
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[not json");
    bad.close();
    kx::clearDesignerDevices();
    EXPECT_FALSE(kx::setDesignerDeviceStore(dir.path()));
    EXPECT_TRUE(edit->DeviceNames().isEmpty());
    kx::setDesignerDeviceStore({});
    kx::clearDesignerDevices();
}

} // namespace
