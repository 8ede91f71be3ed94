// The View menu's broadcast switch, the "Reachable devices" window and the
// options page, with a real preview app connected.
#include "devicepreview/LivePreviewAddInOpts.h"
#include "devicepreview/LivePreviewCmd.h"
#include "devicepreview/LivePreviewOptionsPage.h"

#include "echorelay/MirrorHub.h"
#include "hostcore/Cryptutils.h"
#include "hostcore/HostEvents.h"
#include "hostcore/Settings.h"
#include "hostdesign/MainMenu.h"
#include "kxtest/Ports.h"
#include "loom/QtMenus.h"
#include "previewpeer/PreviewPeerProcess.h"
#include "rtl/PackageResources.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

using namespace LivePreviewServer;
using LivePreviewCmd::dmLivePreviewCmd;
using LivePreviewOptionsPage::TLivePreviewOptionsPageSheet;

namespace {

const QString kKey = rkBaseRegKey + "\\LivePreview";

// Empty when the setting was never written, which is not the same as a stored empty text. Tests
// that use -> on the result rely on the setting being there.
std::optional<kx::SettingsValue> stored(const QString& name) { return kx::SettingsStore::instance().value(kKey, name); }

// Brings the package up as the host would: settings first, then the hub, the commands and finally
// the main form event. TearDown goes the other way, so each part is closed while those it depends
// on still exist.
struct LivePreviewUiTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_GT(port.port(), 0);
        kx::SettingsStore::instance().setValue(rkBaseRegKey + "\\Tethering", "DiscoveryPort",
                                               kx::SettingsValue::integerValue(port.port()));
        auto& opts = LivePreviewAddInOpts::LivePreviewOpts();
        // The peers connect with "pw". It has to be saved before the package starts, because the
        // server takes its password from the stored options.
        opts.LivePreviewServicePassword.SetValue(Cryptutils::EncryptPassword("pw"));
        opts.Save();
        // Starts each test with a fresh menu, so the items of an earlier test cannot shift the
        // positions checked below.
        kx::resetMainMenu(true);
        // The hub has to exist before the commands do, because the server registers with it as a
        // listener.
        MirrorHub::initialization();
        LivePreviewCmd::initialization();
        LivePreviewCmd::IDERegister();
        kx::fireMainFormCreated();
        // The data module exists once the main form has been announced; the tests reach the
        // actions and the window through it.
        ASSERT_NE(dmLivePreviewCmd, nullptr);
    }
    void TearDown() override
    {
        // Destroying the main form takes the data module with it, which the next line confirms
        // before the package itself is closed.
        kx::mainFormDestroyed();
        EXPECT_EQ(dmLivePreviewCmd, nullptr);
        LivePreviewCmd::finalization();
        LivePreviewServer::finalization();
        MirrorHub::finalization();
        LivePreviewAddInOpts::finalization();
    }
    kxtest::ReservedPort port;
};

} // namespace

TEST_F(LivePreviewUiTest, TheViewMenuGetsASeparatorAndTheSwitchWhichStoresEachState)
{
    TMenuItem* views = kx::HostMainMenu()->FindItem("ViewsMenu");
    ASSERT_NE(views, nullptr);
    const int n = views->Count();
    // The separator and the switch are looked up from the end, at n - 2 and n - 1, so fewer than
    // two items would give a bad index.
    ASSERT_GE(n, 2);
    EXPECT_EQ(views->Items(n - 2)->Name(), QStringLiteral("miLivePreviewSeparator"));
    EXPECT_TRUE(views->Items(n - 2)->IsLine());
    EXPECT_EQ(views->Items(n - 1)->Caption(), QStringLiteral("Broadcast to devices"));
    // The window's action and its image item get no place in the main menu; the switch is what the
    // package adds.
    EXPECT_EQ(kx::HostMainMenu()->FindItem("imGlassviewPreview"), nullptr);
    EXPECT_EQ(kx::HostMainMenu()->FindItem("miShowDockableForm"), nullptr);
    // The server listens to the hub.
    EXPECT_EQ(MirrorHub::Hub()->ListenerCount(), 1);

    TAction* toggle = dmLivePreviewCmd->acToggleLivePreviewBroadcast;
    EXPECT_TRUE(toggle->Checked());
    // Two runs take the stored value from 1 to 0 and back, and the server and the setting must
    // follow each time.
    toggle->Execute();
    EXPECT_FALSE(LivePreviewSrv()->GetEnabled());
    EXPECT_FALSE(toggle->Checked());
    EXPECT_EQ(stored("LivePreviewBroadcast")->integer, 0);
    toggle->Execute();
    EXPECT_TRUE(LivePreviewSrv()->GetEnabled());
    EXPECT_EQ(stored("LivePreviewBroadcast")->integer, 1);

    // The package going takes its items and its hub registration away.
    LivePreviewCmd::finalization();
    // The separator and the switch are both gone, so a menu of five items is back to three.
    // TearDown calls finalization again, so a second call must do no harm.
    EXPECT_EQ(views->Count(), n - 2);
    EXPECT_EQ(MirrorHub::Hub()->ListenerCount(), 0);
}

TEST_F(LivePreviewUiTest, TheTwoActionsShowTheirImagesFromTheIDEsImages)
{
    // The order counts: the last index check expects the second image directly behind the first.
    const struct {
        TAction* action;
        const char* bitmap;
    } cases[] = {{dmLivePreviewCmd->acShowDockableForm, "SHOWDOCKABLEFORM"},
                 {dmLivePreviewCmd->acToggleLivePreviewBroadcast, "TOGGLEBROADCAST"}};
    TImageList* ide = kx::HostImageList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitmap);
        const QString path = kx::findPackageResource(QLatin1String(kx::rtBitmap), QLatin1String(c.bitmap));
        // The path must lie in this package's own resources, which rules out a bitmap of the same
        // name from another package.
        ASSERT_TRUE(path.startsWith(QLatin1String(":/devicepreview/"))) << path.toStdString();
        // QImage also compares the pixel format, so both sides are converted to ARGB32 to leave
        // only the pixels to differ.
        const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(expected.size(), QSize(16, 16));
        const int index = c.action->ImageIndex();
        // An action without an image has a negative index, and Picture must not be called with one
        // outside the list.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, ide->Count());
        EXPECT_EQ(ide->Picture(index).convertToFormat(QImage::Format_ARGB32), expected);
    }
    EXPECT_EQ(cases[1].action->ImageIndex(), cases[0].action->ImageIndex() + 1);
    EXPECT_EQ(kx::HostMainMenu()->FindItem("miToggleLivePreviewBroadcast")->ImageIndex(), cases[1].action->ImageIndex())
        << "the View menu's switch shows the broadcast image";
    // The main window's menu bar, as the host binds it, draws it.
    QMenuBar bar;
    (new kx::QtMenuBinder(kx::HostMainMenu(), &bar))->SetImages(ide);
    // Looks through the items one level below the menu bar and stays null when none has the
    // caption.
    QAction* shown = nullptr;
    for (QAction* top : bar.actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == QStringLiteral("Broadcast to devices")) shown = a;
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->icon().isNull());
    // Asking for 16 by 16, the bitmap's own size, avoids scaling, so the pixels can be compared
    // exactly.
    EXPECT_EQ(shown->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              QImage(kx::findPackageResource(QLatin1String(kx::rtBitmap), QStringLiteral("TOGGLEBROADCAST")))
                  .convertToFormat(QImage::Format_ARGB32));
}

// Both devices are connected before the window and the page open, so each has to fill its list
// from the server's current state and afterwards follow a disconnect.
TEST_F(LivePreviewUiTest, WindowAndPageListTheDevicesAndDisconnectOne)
{
    PreviewPeerProcess phone(port.port(), "pw", {"--name", "Phone", "--platform", "3", "--description", "pocket"});
    PreviewPeerProcess tablet(port.port(), "pw", {"--name", "Tablet", "--platform", "1"});
    ASSERT_TRUE(phone.waitUntil([] { return LivePreviewSrv()->DeviceIDs().size() == 2; }));

    dmLivePreviewCmd->acShowDockableForm->Execute();
    auto* window = dmLivePreviewCmd->DockableForm;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), QStringLiteral("Reachable devices"));
    // The tree shows one column, but an item keeps texts beyond the visible ones, so platform,
    // description and status can still be read at 1 to 3.
    EXPECT_EQ(window->lvDevices->columnCount(), 1);
    EXPECT_TRUE(window->cbEnabled->isChecked());
    ASSERT_EQ(window->lvDevices->topLevelItemCount(), 2);
    // The two peers may connect in either order, so the phone is found by its name and not by its
    // position.
    QString phoneId;
    for (const QString& id : LivePreviewSrv()->DeviceIDs())
        if (LivePreviewSrv()->GetDeviceName(id) == "Phone") phoneId = id;
    QTreeWidgetItem* phoneItem = window->ItemOf(phoneId);
    ASSERT_NE(phoneItem, nullptr);
    EXPECT_EQ(phoneItem->text(0), QStringLiteral("Phone"));
    EXPECT_EQ(phoneItem->text(1), QStringLiteral("Android"));
    EXPECT_EQ(phoneItem->text(2), QStringLiteral("pocket"));
    EXPECT_EQ(phoneItem->text(3), QStringLiteral("Broadcasting - Current Form"));

    // The options page lists both with their IDs.
    TLivePreviewOptionsPageSheet page;
    page.PageShown();
    EXPECT_TRUE(page.cbEnabled->isChecked());
    // No name is stored, so the page offers the computer's name. The password is never put in the
    // box; a placeholder stands there instead.
    EXPECT_EQ(page.ebServerName->text(), LivePreviewCommon::HostName());
    EXPECT_TRUE(page.ebPasswd->text().isEmpty());
    EXPECT_EQ(page.ebPasswd->placeholderText(), LivePreviewOptionsPage::sPasswordPlaceholder);
    ASSERT_EQ(page.lvDevices->topLevelItemCount(), 2);
    EXPECT_EQ(page.IdColumn(), 3);
    // With no row selected there is nothing to disconnect, so the action is disabled until the
    // loop below selects the phone.
    EXPECT_FALSE(page.acDisconnectUpdate());
    for (int i = 0; i < 2; ++i)
        if (page.lvDevices->topLevelItem(i)->text(0) == "Phone")
            page.lvDevices->setCurrentItem(page.lvDevices->topLevelItem(i));
    EXPECT_TRUE(page.acDisconnectUpdate());
    page.acDisconnectExecute();
    ASSERT_TRUE(phone.waitForLine("disconnected"));
    // The page and the window keep separate lists, and one disconnect on the server has to remove
    // the device from both.
    ASSERT_TRUE(phone.waitUntil([&] { return page.lvDevices->topLevelItemCount() == 1; }));
    EXPECT_EQ(window->lvDevices->topLevelItemCount(), 1);
    EXPECT_EQ(window->ItemOf(phoneId), nullptr);

    // The window's box switches the server.
    window->cbEnabled->click();
    EXPECT_FALSE(LivePreviewSrv()->GetEnabled());
    // The box and the menu action show the same server state: a click on the box turns it off, and
    // running the action checks the box again.
    EXPECT_FALSE(window->cbEnabled->isChecked());
    dmLivePreviewCmd->acToggleLivePreviewBroadcast->Execute();
    EXPECT_TRUE(window->cbEnabled->isChecked());
}

TEST_F(LivePreviewUiTest, CancelChangesNothingAndOkStoresWhatWasTyped)
{
    const QString passwordBefore = stored("LivePreviewServicePassword")->text;
    {
        // Each page lives in a block of its own, so it is gone before the results are checked, as
        // after a closed dialog.
        TLivePreviewOptionsPageSheet page;
        page.PropertySheetBroadcast(273, 1); // before the first show: ignored
        page.PageShown();
        page.cbEnabled->click();
        page.ebServerName->setText("Elsewhere");
        page.ebPasswd->setText("typed");
        // setText clears the edit's modified flag, so it is set afterwards to imitate typing. The
        // page stores the password only when the flag is set.
        page.ebPasswd->setModified(true);
        // This message is answered with 0 and stores nothing.
        EXPECT_EQ(page.PropertySheetBroadcast(110, 0), 0);
        // With 2 the page gives up its changes; the blocks below pass 1 to store them.
        page.PropertySheetBroadcast(273, 2);
    }
    EXPECT_TRUE(LivePreviewSrv()->GetEnabled());
    EXPECT_EQ(stored("LivePreviewBroadcast")->integer, 1);
    EXPECT_TRUE(LivePreviewAddInOpts::LivePreviewOpts().LivePreviewBroadcast.Value());
    EXPECT_EQ(stored("LivePreviewServicePassword")->text, passwordBefore);
    // Cancelling may leave the name unwritten or empty, but "Elsewhere" must not have reached the
    // settings.
    EXPECT_TRUE(!stored("LivePreviewServiceName") || stored("LivePreviewServiceName")->text.isEmpty());

    {
        // OK without typing a password keeps it; the computer's own name
        // is stored as an empty name.
        TLivePreviewOptionsPageSheet page;
        page.PageShown();
        // Storing the computer's name as empty keeps the server following that name instead of
        // fixing today's value.
        page.ebServerName->setText(LivePreviewCommon::HostName());
        page.PropertySheetBroadcast(273, 1);
    }
    EXPECT_EQ(stored("LivePreviewServicePassword")->text, passwordBefore);
    // The untouched box was empty, and that must not be taken for a wish to clear the password.
    EXPECT_EQ(LivePreviewSrv()->GetServerPassword(), QStringLiteral("pw"));
    EXPECT_EQ(stored("LivePreviewServiceName")->text, QString());
    EXPECT_TRUE(LivePreviewSrv()->FriendlyServerName().startsWith(LivePreviewCommon::HostName()));

    {
        TLivePreviewOptionsPageSheet page;
        page.PageShown();
        page.ebServerName->setText("Studio");
        page.ebPasswd->setText("fresh");
        page.ebPasswd->setModified(true);
        page.PropertySheetBroadcast(273, 1);
    }
    EXPECT_EQ(stored("LivePreviewServiceName")->text, QStringLiteral("Studio"));
    // The settings get the encrypted form, while the running server already uses the new password
    // and name.
    EXPECT_NE(stored("LivePreviewServicePassword")->text, QStringLiteral("fresh"));
    EXPECT_EQ(LivePreviewSrv()->GetServerPassword(), QStringLiteral("fresh"));
    EXPECT_EQ(LivePreviewSrv()->Manager()->Text(), QStringLiteral("Studio Glassview Live Preview Server"));
}

TEST(LivePreviewAddIn, AddsItsPageOnceAndIsNeverModified)
{
    LivePreviewAddInOpts::TLivePreviewAddInOptions addIn;
    QStringList pages{"Other"};
    addIn.CustomizeDialog(pages);
    // The second call must find the page in the list and add nothing, and the entry that was there
    // first keeps its place.
    addIn.CustomizeDialog(pages);
    EXPECT_EQ(pages, (QStringList{"Other", "TLivePreviewOptionsPageSheet"}));
    EXPECT_FALSE(addIn.GetIsModified());
}
