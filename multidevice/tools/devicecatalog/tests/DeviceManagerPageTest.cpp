// The device manager page over the real designer-device service, driven
// offscreen through the dialog script: groups and the one default,
// built-in devices, deleting the default, adding with a new internal name,
// the duplicate check, and OK and Cancel of the options dialog.
#include "devicecatalog/DeviceEditorDlg.h"
#include "devicecatalog/DeviceManagerDatamodule.h"
#include "devicecatalog/DeviceManagerOptionsPage.h"

#include "hostdesign/DesignerDevices.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/PlatformAPI.h"
#include "loom/Dialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using DeviceEditorDlg::TfrmMobileDevices;
using DeviceManagerOptionsPage::TDeviceManagerPage;

namespace {

// Fixture for driving the page in process. The known platforms, the device list, its store and the
// dialog script are process-wide, so SetUp establishes them and TearDown resets the devices, store
// and script, or one test's devices would show up in the next. The directory in store belongs to
// one fixture object, and gtest makes a new one for each test.
class DeviceManagerPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(kx::setDesignerDeviceStore(store.path()));
        kx::DialogScript::clear();
    }
    void TearDown() override
    {
        // The store is let go while its directory still exists, because the member store is
        // destroyed only after TearDown returns.
        kx::setDesignerDeviceStore({});
        kx::clearDesignerDevices();
        kx::DialogScript::clear();
    }
    static void device(const QString& name, TOTAOSFamily family, bool userData, bool isDefault)
    {
        // The display name is derived from the internal one: "Zed" is shown as "Zed device". Tests
        // therefore find list items by the longer text and ask the service for the shorter one.
        kx::addDesignerDevice(kx::makeDesignerDevice(name, name + " device", dffPhone, family, userData, isDefault));
    }
    // "<family>:<caption>[*]" per item, * for bold.
    static QStringList listing(TDeviceManagerPage& page)
    {
        QStringList r;
        // Items are taken in the page's own order, so comparing a listing also checks grouping and
        // sorting. A bold iOS item captioned "Pear device" becomes "iOS:Pear device*".
        for (QListWidgetItem* item : page.Items())
            r << cOSFamilyDisplayNames[page.GroupId(item)] + ":" + item->text() + (page.IsBold(item) ? "*" : "");
        return r;
    }
    // Returns the first item with exactly this caption, or null when there is none.
    static QListWidgetItem* item(TDeviceManagerPage& page, const QString& caption)
    {
        for (QListWidgetItem* i : page.Items())
            if (i->text() == caption) return i;
        return nullptr;
    }
    // The device editor as a person fills it: a desktop device needs no
    // orientation.
    static kx::DialogAnswer fillEditor(const QString& name, TModalResult fallback = mrOk)
    {
        kx::DialogAnswer a;
        a.result = fallback;
        // The name is captured by value because the script runs this function later, when the
        // dialog opens and fillEditor has long returned. The ASSERT inside ends just this
        // function, not the test.
        a.onForm = [name](QWidget* form) {
            auto* d = dynamic_cast<TfrmMobileDevices*>(form);
            ASSERT_NE(d, nullptr);
            d->SetDeviceName(name);
            d->SetFormFactor(dffDesktop);
            d->SetDevicePlatform(osfLinux);
        };
        a.press = {QStringLiteral("btnOk")};
        return a;
    }
    // The script's log also holds records of other kinds, so they are filtered out to leave the
    // message texts in the order asked.
    static QStringList messages()
    {
        QStringList r;
        for (const auto& rec : kx::DialogScript::asked())
            if (rec.kind == kx::DialogKind::Message) r << rec.text;
        return r;
    }
    QTemporaryDir store;
};

// Two devices claim to be the default. Pear is added before Apple, so Pear keeps the mark and
// Apple loses it, although Apple is listed first.
TEST_F(DeviceManagerPageTest, FillsByFamilyAndOnlyTheFirstReportedDefaultIsDefault)
{
    device("Zed", osfAndroid, false, false);
    device("Pear", osfiOS, false, true);
    device("Apple", osfAndroid, true, true);
    TDeviceManagerPage page;
    EXPECT_TRUE(page.Items().isEmpty()) << "filled on the first show only";
    page.PageShown();
    EXPECT_EQ(listing(page), QStringList({"Android:Apple device", "Android:Zed device", "iOS:Pear device*"}));
    // The value is a position in the grouped list, not in the order of adding: Apple is 0, Zed 1
    // and Pear 2, whereas Pear was added second.
    EXPECT_EQ(page.DefaultDevice(), 2);
    EXPECT_TRUE(page.acAdd->isEnabled());
    for (QListWidgetItem* i : page.Items()) EXPECT_FALSE(page.ItemImage(i).isNull()) << i->text().toStdString();
}

TEST_F(DeviceManagerPageTest, WithoutDevicesTheListIsEmptyAndAddIsDisabled)
{
    TDeviceManagerPage page;
    page.PageShown();
    EXPECT_TRUE(page.Items().isEmpty());
    EXPECT_FALSE(page.acAdd->isEnabled());
}

// The fourth argument of device() decides the case: Builtin is made with userData false, Mine with
// true. The edit and delete actions must follow the selected device.
TEST_F(DeviceManagerPageTest, BuiltInDevicesAreNeitherEditedNorDeleted)
{
    device("Builtin", osfAndroid, false, true);
    device("Mine", osfAndroid, true, false);
    TDeviceManagerPage page;
    page.PageShown();
    page.SelectItem(item(page, "Builtin device"));
    EXPECT_FALSE(page.acEdit->isEnabled());
    EXPECT_FALSE(page.acDelete->isEnabled());
    page.lvDevicesDblClick(item(page, "Builtin device"));
    // Exactly one record proves that the double click showed the message and opened no editor.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, "This device cannot be modified");
    EXPECT_EQ(kx::DialogScript::asked()[0].helpContext, 1981);
    // The handler is called directly, past the disabled action, so this checks that it refuses a
    // built-in device by itself. No answer is queued for it.
    page.acDeleteExecute();
    EXPECT_EQ(page.Items().size(), 2);
    page.SelectItem(item(page, "Mine device"));
    EXPECT_TRUE(page.acEdit->isEnabled());
    EXPECT_TRUE(page.acDelete->isEnabled());
}

// Runs the same deletion twice, first answered No and then Yes. Beta is the sole default, so the
// mark must pass to Alpha, which is first in the list and may become default although it is built
// in.
TEST_F(DeviceManagerPageTest, DeletingTheOnlyDefaultMakesTheFirstRemainingOneDefaultAndStoresIt)
{
    device("Alpha", osfAndroid, false, false);
    device("Beta", osfAndroid, true, true);
    device("Gamma", osfAndroid, false, false);
    TDeviceManagerPage page;
    page.PageShown();
    page.SelectItem(item(page, "Beta device"));
    kx::DialogScript::push(mrNo);
    page.acDeleteExecute();
    EXPECT_EQ(page.Items().size(), 3) << "No keeps the device";
    kx::DialogScript::push(mrYes);
    page.acDeleteExecute();
    EXPECT_EQ(messages().last(), "Are you sure you want to delete the selected device?");
    EXPECT_EQ(listing(page), QStringList({"Android:Alpha device*", "Android:Gamma device"}));
    // The service is asked without any OK broadcast, so a deletion must reach it at once.
    EXPECT_FALSE(DesignerDeviceServices()->GetDevice("Beta"));
    EXPECT_TRUE(DesignerDeviceServices()->GetDevice("Alpha")->GetDefault());
}

TEST_F(DeviceManagerPageTest, AddingGivesA32DigitNameCancelDiscardsAndOkAppliesWithThumbnails)
{
    device("Phone", osfAndroid, false, true);
    // Held for the whole test, this interface gives the service's own view, independent of the two
    // pages created below.
    const auto edit = Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices());
    {
        TDeviceManagerPage page;
        page.PageShown();
        kx::DialogScript::push(fillEditor("Desk"));
        page.acAddExecute();
        ASSERT_EQ(page.Items().size(), 2);
        const auto* record = page.Record(item(page, "Desk"));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(record->InternalName()).hasMatch())
            << record->InternalName().toStdString();
        // The generated name must already count as taken while the options dialog is still open,
        // before OK or Cancel.
        EXPECT_TRUE(edit->IsNameInUse(record->InternalName()));
        EXPECT_EQ(listing(page), QStringList({"Android:Phone device*", "Linux:Desk"}));
        // Message 273 with parameter 2 is the Cancel case, after which the service must list Phone
        // alone. Parameter 1, used in the next block, is OK.
        page.PropertySheetBroadcast(273, 2);
        EXPECT_EQ(edit->DeviceNames(), QStringList({"Phone"}));
    }
    {
        TDeviceManagerPage page;
        page.PropertySheetBroadcast(273, 1); // before the first show: ignored
        page.PageShown();
        kx::DialogScript::push(fillEditor("Desk"));
        page.acAddExecute();
        // The internal name is generated anew for each added device, so it has to be read from the
        // record before the service can be asked for it.
        const QString name = page.Record(item(page, "Desk"))->InternalName();
        page.PropertySheetBroadcast(273, 1);
        const auto desk = Supports<IOTADesignerDeviceEditor>(DesignerDeviceServices()->GetDevice(name));
        ASSERT_TRUE(desk);
        EXPECT_TRUE(QFileInfo(desk->GetThumbnail()).isFile());
        EXPECT_TRUE(
            QFileInfo(Supports<IOTADesignerDeviceEditor>(DesignerDeviceServices()->GetDevice("Phone"))->GetThumbnail())
                .isFile())
            << "a missing thumbnail is drawn and stored on OK";
    }
    // The store keeps both, with their thumbnails.
    kx::clearDesignerDevices();
    // Setting the same directory again after emptying the list loads the devices back from disk.
    ASSERT_TRUE(kx::setDesignerDeviceStore(store.path()));
    // The two are Phone and the Desk confirmed with OK; the cancelled Desk of the first block must
    // not have been stored.
    EXPECT_EQ(edit->DeviceNames().size(), 2);
}

// Typing "phone" collides with the internal name "Phone", so the comparison ignores case. It is
// the internal name that counts, since the existing device is displayed as "Phone device".
TEST_F(DeviceManagerPageTest, TheDuplicateCheckRefusesAnExistingInternalNameAndStoresNothing)
{
    device("Phone", osfAndroid, false, true);
    TDeviceManagerPage page;
    page.PageShown();
    // The refused OK leaves the editor open, so the fallback result mrCancel is what ends it.
    kx::DialogScript::push(fillEditor("phone", mrCancel));
    page.acAddExecute();
    EXPECT_EQ(messages(),
              QStringList({"'phone' already exists as another device's internal name.\rPlease try a different name"}));
    EXPECT_EQ(page.Items().size(), 1);
    EXPECT_EQ(Supports<IOTADesignerDeviceEditServices>(DesignerDeviceServices())->DeviceNames(),
              QStringList({"Phone"}));
}

// Editing changes the display name, here trimmed from "  Renamed " to "Renamed", and the family,
// which moves the item to the Windows group. The internal name stays "Mine", so the service still
// finds the device by it.
TEST_F(DeviceManagerPageTest, EditingCopiesTheDialogBackAndSetAsDefaultKeepsOneDefault)
{
    device("Builtin", osfAndroid, false, true);
    device("Mine", osfAndroid, true, false);
    TDeviceManagerPage page;
    page.PageShown();
    page.SelectItem(item(page, "Mine device"));
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        auto* d = dynamic_cast<TfrmMobileDevices*>(form);
        EXPECT_EQ(d->DeviceName(), "Mine device");
        d->SetDeviceName("  Renamed ");
        d->SetFormFactor(dffDesktop);
        d->SetDevicePlatform(osfWindows);
    };
    a.press = {QStringLiteral("btnOk")};
    kx::DialogScript::push(a);
    page.lvDevicesDblClick(item(page, "Mine device"));
    EXPECT_EQ(listing(page), QStringList({"Android:Builtin device*", "Windows:Renamed"}));
    EXPECT_EQ(DesignerDeviceServices()->GetDevice("Mine")->GetDisplayName(), "Renamed");
    page.SelectItem(item(page, "Renamed"));
    // The default moves away from a built-in device, which cannot be edited but can lose the mark.
    // Both the list and the service must show the change.
    page.acSetAsDefaultExecute();
    EXPECT_EQ(listing(page), QStringList({"Android:Builtin device", "Windows:Renamed*"}));
    EXPECT_FALSE(DesignerDeviceServices()->GetDevice("Builtin")->GetDefault());
    EXPECT_TRUE(DesignerDeviceServices()->GetDevice("Mine")->GetDefault());
}

TEST_F(DeviceManagerPageTest, TheAddInListsThePageOnce)
{
    DeviceManagerDatamodule::TDefaultMobileAddInEnvironmentOptions addIn;
    QStringList sheets;
    addIn.CustomizeDialog(sheets);
    // The second call gets a list that already holds the page and must leave it alone.
    addIn.CustomizeDialog(sheets);
    EXPECT_EQ(sheets, QStringList({"TDeviceManagerPage"}));
    EXPECT_FALSE(addIn.GetIsModified());
}

} // namespace
