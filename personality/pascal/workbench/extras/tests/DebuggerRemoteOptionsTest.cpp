// The remote debugging pages against the real remote profile service with
// profiles in the test settings store: layout from the feature bits, the
// "..." button only with the service, choosing a profile, the hint, the
// profile dropped on save when the host was edited or the name is unknown,
// and the Load Process page's validation and Load button.
#include "workbenchextras/DebuggerRemoteOptions.h"

#include "LogFixture.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcontrols/HistoryComboBox.h"
#include "hostcore/Settings.h"
#include "hostdebugkernel/RemoteRunOptions.h"
#include "hostdesign/RegistrationHandles.h"

#include "kxtest/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace DebuggerRemoteOptions;

namespace {

// A debugger whose answers the tests steer: features and launcherCaption are read at each call, so
// a test can change them between pages without registering anything anew.
class TRemoteDebugger : public TNativeDebugger {
public:
    // A mask of the kRemote... bits and the after-load bits; 0 stands for a debugger without
    // remote support.
    std::uint32_t features = 0;
    QString launcherCaption;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Remote Test Debugger"); }
    std::uint32_t DoGetSupportedLoadProcessCommands() override { return features; }
    QString DoGetDefaultLauncher() override { return QStringLiteral("/usr/bin/launch"); }
    QString DoGetLauncherCaption() override { return launcherCaption; }
    QString DoGetPlatformName() override { return QStringLiteral("Linux64"); }
};

class RemotePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::DialogScript::clear();
        // The package's own service (its selection dialog lists its profiles).
        profiles = RemoteProfileManager::RemoteProfileMgr();
        // The registration lasts as long as the handle, so resetting it takes the service away
        // from the pages while the manager and its profiles live on.
        service = kx::addExtension(
            IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(profiles)));
        // Kept so that TearDown can remove exactly this profile; the manager outlives the test,
        // and a leftover entry would show up in the next test's selection dialog.
        lab = profiles->AddProfile(QStringLiteral("lab box"), QStringLiteral("Linux64"), QStringLiteral("lab.example"), 64211,
                             {}, QString(), {}, false);
        options = IPtr<TRemoteRunOptions>(new TRemoteRunOptions);
    }
    void TearDown() override
    {
        // Also runs after the test that has already reset the handle, where it has nothing left to
        // withdraw.
        service.reset();
        profiles->RemoveProfile(lab);
        kx::DialogScript::clear();
    }
    // Builds the parameter of a broadcast. The broadcast takes the message's address, so the
    // caller must keep the result in a named variable until the call returns. The options are
    // passed as a plain pointer and stay owned by the fixture.
    TRemotePageMessage message(TDebugger* d = nullptr)
    {
        TRemotePageMessage m;
        // The cast selects the remote-options interface first, so the IInterface pointer stored in
        // the message is the one belonging to that base.
        m.Options = static_cast<IOTARemoteRunOptions*>(options.get());
        m.Debugger = d;
        m.Platform = QStringLiteral("Linux64");
        return m;
    }
    // Chooses the profile in the real selection dialog (the first entry).
    static void chooseFirstProfile()
    {
        // Only queues the answer, so it must be called before the click that opens the dialog. The
        // tests then expect the first entry to be "lab box".
        kx::DialogAnswer a;
        a.result = mrOk;
        // The ASSERT inside returns from this lambda alone; the test itself carries on and fails
        // at its own checks.
        a.onForm = [](QWidget* w) {
            auto* box = w->findChild<QComboBox*>(); // the profile list, its only combo box
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(0);
        };
        kx::DialogScript::push(a);
    }

    // Borrowed from RemoteProfileMgr(), so the fixture must not delete it.
    RemoteProfileManager::TRemoteProfileManager* profiles = nullptr;
    OTAProfile lab;
    kx::ExtensionHandle service;
    IPtr<TRemoteRunOptions> options;
    TRemoteDebugger debugger;
};

} // namespace

TEST_F(RemotePagesTest, LayoutFollowsTheDebuggersFeatureBits)
{
    // Each row pairs a mask with the parts it should show. The second row, 1 << 5 = 32, shows the
    // host group with the host alone; the third, 32 + 64 + 128 + 256 + 512 = 992, shows every part
    // except the "not supported" label.
    const struct {
        std::uint32_t features;
        bool notSupported, group, path, host, params, cwd, launcher;
    } cases[] = {
        {0, true, false, false, false, false, false, false},
        {kRemoteHostBit, false, true, false, true, false, false, false},
        {kRemoteHostBit | kRemotePathBit | kRemoteParamsBit | kRemoteCWDBit | kRemoteLauncherBit, false, true, true,
         true, true, true, true},
    };
    for (const auto& c : cases) {
        debugger.features = c.features;
        debugger.launcherCaption = QStringLiteral("Use &gdbserver");
        // A new page for each row, so that nothing shown by one mask can carry over to the next.
        TDebuggerRemotePageHide page;
        TRemotePageMessage m = message(&debugger);
        page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
        // The page is never put on screen, where isVisible() would be false for all its widgets;
        // isHidden() tells whether a widget itself was hidden. The mask streamed at the end names
        // the failing row.
        EXPECT_EQ(!page.NotSupportedLabel->isHidden(), c.notSupported) << c.features;
        EXPECT_EQ(!page.RemoteDebug->isHidden(), !c.notSupported) << c.features;
        EXPECT_EQ(!page.RemoteHostGroupBox->isHidden(), c.group) << c.features;
        EXPECT_EQ(!page.RemotePath->isHidden(), c.path) << c.features;
        EXPECT_EQ(!page.RemoteHost->isHidden(), c.host) << c.features;
        // The button goes with the host field here because SetUp registered the service; without
        // the service it stays hidden.
        EXPECT_EQ(!page.SelectProfileButton->isHidden(), c.host) << c.features;
        EXPECT_EQ(!page.RemoteParamsGroupBox->isHidden(), c.params) << c.features;
        EXPECT_EQ(!page.RemoteCWDGroupBox->isHidden(), c.cwd) << c.features;
        EXPECT_EQ(!page.RemoteLauncherGroupBox->isHidden(), c.launcher) << c.features;
        if (c.launcher) {
            EXPECT_EQ(page.RemoteLauncherCheckBox->text(), QStringLiteral("Use &gdbserver"));
        }
    }
}

TEST_F(RemotePagesTest, ThePickedProfileGivesTheHostAndHintUntilTheHostIsEdited)
{
    debugger.features = kRemoteHostBit | kRemotePathBit;
    options->RemotePath = QStringLiteral("/srv/app ünï");
    TDebuggerRemotePageHide page;
    TRemotePageMessage m = message(&debugger);
    page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
    EXPECT_EQ(page.RemotePath->currentText(), QStringLiteral("/srv/app ünï"));
    // The options name no profile yet, so there is nothing to hint at even though a path has been
    // loaded.
    EXPECT_TRUE(page.GetHint().isEmpty());

    chooseFirstProfile();
    page.SelectProfileButtonClick();
    EXPECT_EQ(page.RemoteHost->currentText(), QStringLiteral("lab.example"));
    EXPECT_EQ(page.GetHint(), QStringLiteral("Profile: 'lab box', Host: 'lab.example'"));
    EXPECT_EQ(page.RemoteHost->toolTip(), page.GetHint());
    // Entering the host field takes the hint away and leaving it puts the hint back, as long as
    // the host is still the profile's.
    page.RemoteHostEnter();
    EXPECT_TRUE(page.RemoteHost->toolTip().isEmpty());
    page.RemoteHostExit();
    EXPECT_EQ(page.RemoteHost->toolTip(), page.GetHint());
    // The same message serves load and save, since it still points at the fixture's options.
    page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
    EXPECT_EQ(options->RemoteProfile, QStringLiteral("lab box"));
    EXPECT_EQ(options->RemoteHost, QStringLiteral("lab.example"));

    // Typing another host drops the profile on save.
    page.RemoteHost->setEditText(QStringLiteral("other.example"));
    // The hint goes as soon as the text differs from the profile's host, before anything is saved.
    EXPECT_TRUE(page.GetHint().isEmpty());
    page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
    EXPECT_TRUE(options->RemoteProfile.isEmpty());
    EXPECT_EQ(options->RemoteHost, QStringLiteral("other.example"));
}

TEST_F(RemotePagesTest, AStoredProfileTheServiceNoLongerKnowsIsDroppedOnSave)
{
    debugger.features = kRemoteHostBit;
    // "LAB BOX" must match the profile "lab box" regardless of case and be saved in its stored
    // spelling; "gone" matches nothing and must be saved as an empty name.
    for (const auto& [stored, kept] : {std::pair{QStringLiteral("LAB BOX"), true}, std::pair{QStringLiteral("gone"), false}}) {
        options->RemoteProfile = stored;
        options->RemoteHost = QStringLiteral("lab.example");
        TDebuggerRemotePageHide page;
        TRemotePageMessage m = message(&debugger);
        page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
        // The unknown name already shows after loading, as an empty hint, and not just after the
        // save.
        EXPECT_EQ(page.GetHint().isEmpty(), !kept) << qPrintable(stored);
        page.PropertySheetBroadcast(cmRemoteSave, reinterpret_cast<qintptr>(&m));
        EXPECT_EQ(options->RemoteProfile, kept ? stored : QString()) << qPrintable(stored);
    }
}

TEST_F(RemotePagesTest, WithoutTheServiceTheProfileButtonIsHidden)
{
    // Withdrawn before the page is built, so the constructor has to notice the absence too; the
    // load that follows asks for the host and must not bring the button back.
    service.reset();
    debugger.features = kRemoteHostBit | kRemotePathBit;
    TDebuggerRemotePageHide page;
    EXPECT_TRUE(page.SelectProfileButton->isHidden());
    TRemotePageMessage m = message(&debugger);
    page.PropertySheetBroadcast(cmRemoteLoad, reinterpret_cast<qintptr>(&m));
    EXPECT_TRUE(page.SelectProfileButton->isHidden());
    // Starts as true, so a page that left the query unanswered would fail the check.
    bool flag = true;
    m.Flag = &flag;
    page.PropertySheetBroadcast(cmRemoteQuery, reinterpret_cast<qintptr>(&m));
    EXPECT_FALSE(flag);
}

TEST_F(RemotePagesTest, LoadProcessPageValidatesAndEnablesLoad)
{
    // Bits 11 and 12 lie in kAfterLoadMask (0x800 + 0x1000 out of 0x7800), so the page has
    // after-load choices to show besides path and host.
    debugger.features = kRemoteHostBit | kRemotePathBit | (1u << 11) | (1u << 12);
    TDebuggerLoadProcessRemotePage page;
    QPushButton load;
    TRemotePageMessage m = message(&debugger);
    m.Index = 1;
    // The index is sent before the debugger, so the page must remember it until the after-load
    // buttons exist and only then apply it.
    page.PropertySheetBroadcast(cmSetAfterLoad, reinterpret_cast<qintptr>(&m));
    page.PropertySheetBroadcast(cmSetDebugger, reinterpret_cast<qintptr>(&m));
    EXPECT_TRUE(page.RemoteDebug->isHidden());
    EXPECT_FALSE(page.rgAfterLoad->isHidden());
    // A fresh message has Index -1, so the 1 read back must have been written by the page.
    TRemotePageMessage get;
    page.PropertySheetBroadcast(cmGetAfterLoad, reinterpret_cast<qintptr>(&get));
    EXPECT_EQ(get.Index, 1);
    m.Button = &load;
    // Handing over the button has to set its state at once: path and host are both empty, so it
    // becomes disabled without any edit.
    page.PropertySheetBroadcast(cmSetLoadButton, reinterpret_cast<qintptr>(&m));
    EXPECT_FALSE(load.isEnabled());
    // Validation names the missing path first, then the host.
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    ASSERT_FALSE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("Please specify a Remote Path"));
    // The path alone is not enough; the button stays disabled and validation moves on to the
    // missing host.
    page.RemotePath->setEditText(QStringLiteral("/srv/app"));
    EXPECT_FALSE(load.isEnabled());
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 1);
    EXPECT_EQ(kx::DialogScript::asked().last().text, QStringLiteral("Please specify a Remote Host"));
    chooseFirstProfile();
    // The picked profile fills in the host, the last missing value, so the button is enabled and
    // validation returns 0 instead of 1.
    page.SelectProfileButtonClick();
    EXPECT_TRUE(load.isEnabled());
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
    // Only the page the dialog shows validates.
    page.RemotePath->setEditText(QString());
    // The path was just emptied, which would be refused on the active page; the 0 shows that an
    // inactive page skips the check.
    page.ActivePage = false;
    EXPECT_EQ(page.PropertySheetBroadcast(cmPropertySheetValidate, 0), 0);
}
