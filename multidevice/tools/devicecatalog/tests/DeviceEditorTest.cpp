// The device settings dialog: the default screen rectangle, zoom labels
// and wheel steps, the handles' hit test and clamps, every validation
// message in order, orientation changes, the kept mask and the autozoom
// setting written only on OK.
#include "devicecatalog/DeviceEditorDlg.h"

#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace DeviceEditorDlg;

namespace {

// Drives the device settings dialog without a user: the tests set its fields or call its preview
// mouse methods, then read back the fields, the zoom or the messages recorded by kx::DialogScript.
// Each test gets a fresh fixture, with standard platforms, an empty script and its own temporary
// directory for pictures. Most rectangles follow from the default screen of a loaded picture,
// which lies 10 pixels inside each edge.
class DeviceEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        // The script is shared by the whole process, so messages of an earlier test would
        // otherwise be counted here.
        kx::DialogScript::clear();
    }
    void TearDown() override { kx::DialogScript::clear(); }
    QString picture(int w, int h, const QString& name = QStringLiteral("device.png"))
    {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(Qt::darkGray);
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(img.save(path));
        return path;
    }
    static QStringList messages()
    {
        QStringList r;
        for (const auto& rec : kx::DialogScript::asked()) r << rec.text;
        return r;
    }
    // Joins the raw edit texts as "left,top widthxheight", so one comparison covers all four
    // fields.
    static QString screen(const TfrmMobileDevices& d)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(d.ebLeft->text(), d.ebTop->text(), d.ebWidth->text(), d.ebHeight->text());
    }
    QTemporaryDir dir;
};

TEST_F(DeviceEditorTest, OffersFamiliesOfThePlatformsAndFormFactorsWithoutFullScreen)
{
    TfrmMobileDevices d;
    EXPECT_EQ(d.OfferedFamilies(), QList<TOTAOSFamily>({osfWindows, osfMacOS, osfiOS, osfAndroid, osfLinux}));
    EXPECT_EQ(d.OfferedFormFactors().size(), 9);
    EXPECT_FALSE(d.OfferedFormFactors().contains(dffFullScreen));
    EXPECT_EQ(d.windowTitle(), "Device Settings");
    d.ChangeToAddDevice();
    EXPECT_EQ(d.windowTitle(), "New device settings");
    EXPECT_EQ(d.DeviceName(), "New device name");
}

TEST_F(DeviceEditorTest, TheDefaultScreenRectangleFollowsThePicture)
{
    TfrmMobileDevices d;
    d.LoadPicture(picture(800, 1600));
    // 10 pixels off each side: 800 - 20 = 780 and 1600 - 20 = 1580.
    EXPECT_EQ(screen(d), "10,10 780x1580");
    EXPECT_TRUE(d.ShowHandles());
    d.LoadPicture(picture(20, 40, "narrow.png"));
    // Only the width falls back to the full picture, as 20 - 20 would leave nothing; the height
    // still gives 40 - 20 = 20 from 10.
    EXPECT_EQ(screen(d), "0,10 20x20");
    d.LoadPicture(dir.filePath("missing.png"));
    EXPECT_TRUE(d.Picture().isNull());
    EXPECT_FALSE(d.ShowHandles());
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    d.LoadPicture(bad.fileName());
    // The list holds this one message, which also shows that the missing file above was passed
    // over silently.
    EXPECT_EQ(messages(), QStringList({"Image format is not supported"}));
}

TEST_F(DeviceEditorTest, ZoomLabelsAndWheelSteps)
{
    TfrmMobileDevices d;
    // From 0 up the label is x(position + 1), below 0 it is x1/(1 - position): 9 gives x10 and -9
    // gives x1/10.
    const QList<std::pair<int, QString>> cases{{-9, "x1/10"}, {-1, "x1/2"}, {0, "x1"}, {1, "x2"}, {9, "x10"}};
    for (const auto& [position, label] : cases) {
        d.SetZoomPosition(position);
        EXPECT_EQ(d.ZoomLabel(), label) << position;
    }
    d.SetZoomPosition(0);
    // A zoom step takes 120 wheel units and smaller turns add up: 40 + 40 = 80 does nothing, the
    // third 40 completes a step, and -240 goes two steps back from 1 to -1.
    d.WheelOverPreview(40);
    d.WheelOverPreview(40);
    EXPECT_EQ(d.ZoomPosition(), 0);
    d.WheelOverPreview(40);
    EXPECT_EQ(d.ZoomPosition(), 1);
    d.WheelOverPreview(-240);
    EXPECT_EQ(d.ZoomPosition(), -1);
}

TEST_F(DeviceEditorTest, HandlesAreHitAndTheTopLeftHandleStopsAtTheOppositeCorner)
{
    TfrmMobileDevices d;
    d.resize(780, 576);
    // Autozoom would change the zoom as soon as a handle is grabbed, and the coordinates below
    // rely on it staying at 1.
    d.cbAutozoom->setChecked(false);
    d.LoadPicture(picture(200, 300));
    // The default screen of the 200 x 300 picture is 10,10 180x280, so its corners lie at x 10 and
    // 190 and at y 10 and 290.
    EXPECT_EQ(d.CheckHandle(10, 10), dhTopLeft);
    EXPECT_EQ(d.CheckHandle(190, 290), dhBottomRight);
    EXPECT_EQ(d.CheckHandle(190, 10), dhTopRight);
    EXPECT_EQ(d.CheckHandle(10, 290), dhBottomLeft);
    EXPECT_EQ(d.CheckHandle(100, 100), dhNone);
    d.cbStatusbarPosition->setCurrentIndex(2);
    d.ebStatusbarSize->setText("20");
    // At this position the handle sits 20 pixels in from the left edge, 10 + 20 = 30, and halfway
    // down the screen, 10 + 140 = 150.
    EXPECT_EQ(d.StatusBarHandle(), QPoint(30, 10 + 280 / 2));
    EXPECT_EQ(d.CheckHandle(30, 150), dhStatusBarPos);

    d.PreviewMouseDown(10, 10);
    // The pointer leaves the picture, so the corner stops at its size, 200,300, and width and
    // height stop at 0 instead of turning negative.
    d.PreviewMouseMove(250, 350);
    d.PreviewMouseUp();
    EXPECT_EQ(screen(d), "200,300 0x0");

    // Loading the same picture again restores the default rectangle for the next step.
    d.LoadPicture(d.ebDeviceBackground->text());
    d.PreviewRightClick(100, 120);
    // The right click moves the bottom right corner to the pointer while the top left stays: 100 -
    // 10 = 90 and 120 - 10 = 110.
    EXPECT_EQ(screen(d), "10,10 90x110");
}

TEST_F(DeviceEditorTest, AutozoomZoomsToThreeWhileAHandleIsDraggedAndIsWrittenOnlyOnOk)
{
    // Written first so that the test does not depend on a value left in the settings.
    AppIniFile()->WriteBool("DeviceManager", "Autozoom", true);
    {
        TfrmMobileDevices d;
        d.resize(780, 576);
        EXPECT_TRUE(d.cbAutozoom->isChecked());
        d.LoadPicture(picture(200, 300));
        d.PreviewMouseDown(10, 10);
        EXPECT_TRUE(d.AutozoomActive());
        EXPECT_EQ(d.Zoom(), 3);
        d.PreviewMouseUp();
        // Releasing the handle brings back the zoom from before the drag.
        EXPECT_EQ(d.Zoom(), 1);
        d.cbAutozoom->setChecked(false);
        d.reject();
    }
    EXPECT_TRUE(AppIniFile()->ReadBool("DeviceManager", "Autozoom", true)) << "Cancel writes nothing";
    TfrmMobileDevices d;
    d.cbAutozoom->setChecked(false);
    d.SetDeviceName("Desk");
    // A desktop device passes validation without an enabled orientation, so no picture is needed
    // here.
    d.SetFormFactor(dffDesktop);
    d.SetDevicePlatform(osfLinux);
    ASSERT_TRUE(d.CloseWithOk()) << messages().join('|').toStdString();
    EXPECT_FALSE(AppIniFile()->ReadBool("DeviceManager", "Autozoom", true));
}

// Each row breaks one value of a sound phone device; the message named is
// the first one shown, and nothing is accepted.
TEST_F(DeviceEditorTest, EveryValidationMessageInItsOrder)
{
    const QString pic = picture(200, 300);
    struct Case {
        const char* what;
        std::function<void(TfrmMobileDevices&)> spoil;
        QString message;
    };
    // The rows follow the order of the checks. The last two are one pixel too large: 10 + 191 =
    // 201 exceeds the picture width of 200, and 281 exceeds the screen height of 280.
    const QList<Case> cases{
        {"no form factor", [](TfrmMobileDevices& d) { d.cbFormFactor->setCurrentIndex(-1); },
         "Form Factor field must be set"},
        {"empty name", [](TfrmMobileDevices& d) { d.SetDeviceName("   "); }, "Name cannot be empty"},
        {"duplicate", [](TfrmMobileDevices& d) { d.OnCheckForDuplicates = [](TfrmMobileDevices*) { return false; }; },
         "'Phone' already exists as another device's internal name.\rPlease try a different name"},
        {"no platform", [](TfrmMobileDevices& d) { d.cbPlatform->setCurrentIndex(-1); }, "Platform field must be set"},
        {"no orientation", [](TfrmMobileDevices& d) { d.cbEnableOrientation->setChecked(false); },
         "There is no enabled orientation. At least one of them must be enabled"},
        {"no picture", [](TfrmMobileDevices& d) { d.ebDeviceBackground->setText("/nonexistent.png"); },
         "The specified image path is not valid, a device background image is required"},
        {"left", [](TfrmMobileDevices& d) { d.ebLeft->setText(""); }, "Left must be a non negative integer value"},
        {"top", [](TfrmMobileDevices& d) { d.ebTop->setText("x"); }, "Top must be a non negative integer value"},
        {"width", [](TfrmMobileDevices& d) { d.ebWidth->setText("0"); }, "Width must be a positive integer value"},
        {"height", [](TfrmMobileDevices& d) { d.ebHeight->setText(""); }, "Height must be a positive integer value"},
        {"status bar", [](TfrmMobileDevices& d) { d.ebStatusbarSize->setText(""); },
         "Status bar size must be a non negative integer value"},
        {"screen", [](TfrmMobileDevices& d) { d.ebWidth->setText("191"); },
         "The screen area is out of the current image bounds"},
        {"bar", [](TfrmMobileDevices& d) { d.ebStatusbarSize->setText("281"); },
         "The status bar is out of the current screen area bounds"},
    };
    for (const auto& c : cases) {
        kx::DialogScript::clear();
        TfrmMobileDevices d;
        d.SetDeviceName("Phone");
        d.SetFormFactor(dffPhone);
        d.SetDevicePlatform(osfAndroid);
        d.cbEnableOrientation->setChecked(true);
        d.LoadPicture(pic);
        // Proves the device sound before it is spoilt, so the message that follows can only come
        // from the one changed value.
        ASSERT_TRUE(d.Validate(true, true)) << c.what << messages().join('|').toStdString();
        c.spoil(d);
        EXPECT_FALSE(d.CloseWithOk()) << c.what;
        // value(0) gives an empty string when no message was shown, so the comparison fails
        // cleanly instead of reading past the end.
        EXPECT_EQ(messages().value(0), c.message) << c.what;
        // Exactly one message: validation stops at the first failure.
        EXPECT_EQ(messages().size(), 1) << c.what;
    }
}

TEST_F(DeviceEditorTest, ComputersNeedNoOrientationAndOrientationsKeepTheirMask)
{
    TfrmMobileDevices d;
    d.SetDeviceName("Desk");
    d.SetDevicePlatform(osfWindows);
    d.SetFormFactor(dffDesktop);
    d.cbEnableOrientation->setChecked(true);
    // The same path is refused for the phone in the table above; a desktop passes although the
    // orientation is enabled.
    d.ebDeviceBackground->setText("/nonexistent.png");
    EXPECT_TRUE(d.Validate(true, true)) << messages().join('|').toStdString();

    TOTADeviceLayout layout;
    layout.Enabled = true;
    layout.BackgroundImage = picture(200, 300);
    // Set only through the layout, never through a field, so it survives only if saving an
    // orientation keeps the values the test does not edit.
    layout.MaskImage = "mask.png";
    layout.Left = 5;
    layout.Top = 6;
    layout.Width = 100;
    layout.Height = 200;
    layout.StatusBarSize = 10;
    layout.StatusBarPosition = 1;
    d.SetFormFactor(dffPhone);
    d.SetOrientation(doPortrait, layout);
    EXPECT_EQ(screen(d), "5,6 100x200");
    d.ebWidth->setText("0");
    // Leaving an orientation validates it first; a width of 0 is refused and the page stays on
    // portrait.
    EXPECT_FALSE(d.ChangeOrientation(doLandscapeLeft));
    EXPECT_EQ(messages().last(), "Width must be a positive integer value");
    EXPECT_EQ(d.CurrentOrientation(), doPortrait);
    d.ebWidth->setText("120");
    ASSERT_TRUE(d.ChangeOrientation(doLandscapeLeft));
    EXPECT_EQ(d.CurrentOrientation(), doLandscapeLeft);
    // The edited width is the only expected difference between the layout put in and the one read
    // back.
    layout.Width = 120;
    EXPECT_EQ(d.GetOrientation(doPortrait), layout) << "the mask set elsewhere stays";
}

} // namespace
