// The Platform Properties dialog, offscreen: the SDK and profile lists of
// a project's platform with "(None)" and "Add New..." (the new-profile
// wizard for the platform), their enable rules for desktop and store
// builds of Windows, the OK rule, what counts as a change, the service's
// entry with the project that cannot take it, and the Help buttons of the
// SDK manager's dialogs.
#include "SDKAddTestSupport.h"

#include "../PlatformPropertiesDlg.h"
#include "../SDKManagerPathEditDlg.h"
#include "../SelectProfilePlatformDlg.h"

#include "hostdesign/HelpAPI.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using PlatformPropertiesDlg::TPlatformPropertiesDialog;

namespace {

// Fixture for the dialog tests. Its helpers build a project and register SDKs with the shared
// PlatformSDKMgr(). The tests register SDKs and profiles first and construct the dialog
// afterwards, because they check the combo boxes straight after construction.
class PlatformPropertiesTest : public SDKAddTest {
protected:
    // Writes the SDK and the profile under the project's platform even when they are empty. The
    // profile goes in by name here, while the dialog takes the profile object as a separate
    // argument, so a test with a starting profile has to supply both.
    IPtr<IOTAProject> project(const QString& platform, const QString& sdk = QString(),
                              const QString& profile = QString())
    {
        const IPtr<IOTAProject> p = kx::newProject(path("App.oproj"), platform);
        const auto platforms = Supports<IOTAProjectPlatforms>(p);
        platforms->SetSDK(platform, sdk);
        platforms->SetProfile(platform, profile);
        return p;
    }
    // Sets the build type only for the given platform within the project's current configuration.
    // Call it before constructing the dialog, as the store test does, since the enable state is
    // checked right after construction.
    static void storeBuild(const IPtr<IOTAProject>& p, const QString& platform)
    {
        const auto custom = Supports<ICustomProject>(p);
        Supports<IProjectBuildConfigurations>(p)
            ->Configuration(custom->GetCurrentConfiguration())
            ->PlatformConfiguration(platform)
            ->SetValue("BT_BuildType", "AppStore");
    }
    // The display name has to be set before the add, because the manager stores a copy of the SDK
    // it is given. The returned object is that registered copy.
    static OTASDK addSDK(const QString& name, const QString& platform, const QString& display)
    {
        const OTASDK sdk = described(name, platform);
        sdk->SetDisplayName(display);
        return PlatformSDKMgr()->AddPlatformSDK(sdk);
    }
    // Reads the whole list in display order, including "(None)" and "Add New...", so that one
    // comparison checks content, order and count together.
    static QStringList entries(QComboBox* box)
    {
        QStringList r;
        for (int i = 0; i < box->count(); ++i) r << box->itemText(i);
        return r;
    }
};

TEST_F(PlatformPropertiesTest, AndroidListsNoneAndTheChangeRules)
{
    addSDK("a1", "Android", "Android SDK 25");
    addSDK("a2", "Android", "Android SDK 26");
    const IPtr<IOTARemoteProfile> local = addProfile("dev", "Android", 64211);
    // The project already has the second SDK, so the starting index 1 can't be mistaken for a
    // default of the first entry.
    const IPtr<IOTAProject> p = project("Android", "a2");
    TPlatformPropertiesDialog d(nullptr, p, "Android", "a2", nullptr);
    EXPECT_EQ(d.Label2->text(), "Android");
    EXPECT_TRUE(d.cbversion->isEnabled());
    // The profile list is disabled for Android but still filled, as the entries checked below
    // show.
    EXPECT_FALSE(d.cbRemote->isEnabled());
    // The SDK list has no "(None)", so SDK entries start at index 0. With two SDKs, "Add New..."
    // is at index 2.
    EXPECT_EQ(entries(d.cbversion), QStringList({"Android SDK 25", "Android SDK 26", "Add New..."}));
    EXPECT_EQ(d.cbversion->currentIndex(), 1);
    // SDKInfos holds the real SDKs only: two infos against three entries in the box. An index from
    // the box is valid here only while it isn't that of "Add New...".
    ASSERT_EQ(d.SDKInfos().size(), 2);
    EXPECT_EQ(d.SDKInfos()[0].Name, "a1");
    EXPECT_EQ(entries(d.cbRemote),
              QStringList({"(None)", "dev, (Host: '127.0.0.1', Port Number: '64211')", "Add New..."}));
    // A null profile passed to the constructor selects "(None)", which is why an untouched dialog
    // reports no profile change.
    EXPECT_EQ(d.cbRemote->currentIndex(), 0);
    // Nothing changed: the SDK passed in is the one compared with.
    EXPECT_FALSE(d.IsChangedPlatform());
    EXPECT_FALSE(d.IsChangedProfile());
    EXPECT_TRUE(d.OKButton->isEnabled());

    // "Add New..." abandoned (no dialog unit) keeps the SDK chosen before.
    d.cbversion->setCurrentIndex(2);
    // The selection falls back to the entry chosen before, so "Add New..." never remains as the
    // current choice and PlatformSDK() still gives a real SDK name.
    EXPECT_EQ(d.cbversion->currentIndex(), 1);
    EXPECT_EQ(d.PlatformSDK(), "a2");
    d.cbversion->setCurrentIndex(0);
    EXPECT_EQ(d.PlatformSDK(), "a1");
    EXPECT_TRUE(d.IsChangedPlatform());
    // setCurrentIndex works on a disabled box too, so the test can change the profile although a
    // user could not do so for Android.
    d.cbRemote->setCurrentIndex(1);
    // Compares pointers: the dialog hands out the registered profile object itself, not an equal
    // copy.
    EXPECT_EQ(d.Profile().get(), local.get());
    EXPECT_TRUE(d.IsChangedProfile());
    d.cbRemote->setCurrentIndex(0);
    EXPECT_FALSE(d.Profile());
    // Going back to "(None)" clears the change. The dialog compares with the starting profile and
    // does not merely remember that the box was touched.
    EXPECT_FALSE(d.IsChangedProfile());

    // A project that had a profile: "(None)" is a change.
    const IPtr<IOTAProject> q = project("Android", "a1", "dev");
    TPlatformPropertiesDialog e(nullptr, q, "Android", "a1", local);
    // Index 1 is "dev", because "(None)" takes index 0 on this platform.
    EXPECT_EQ(e.cbRemote->currentIndex(), 1);
    EXPECT_FALSE(e.IsChangedProfile());
    e.cbRemote->setCurrentIndex(0);
    EXPECT_FALSE(e.Profile());
    EXPECT_TRUE(e.IsChangedProfile());
}

// Covers a platform that needs both an SDK and a profile. The project starts without an SDK, so OK
// must stay disabled until one is picked.
TEST_F(PlatformPropertiesTest, OKWaitsForAnSDKWhereOneIsNeeded)
{
    addSDK("mac14", "OSX64", "macOS 14");
    addProfile("mac", "OSX64", 64211);
    const IPtr<IOTAProject> p = project("OSX64");
    TPlatformPropertiesDialog d(nullptr, p, "OSX64", "", nullptr);
    EXPECT_TRUE(d.IsRemoteProfileRequired());
    // A required profile means there is no "(None)" entry, so on this platform the first profile
    // is at index 0.
    EXPECT_EQ(entries(d.cbRemote), QStringList({"mac, (Host: '127.0.0.1', Port Number: '64211')", "Add New..."}));
    // An SDK is available but is not preselected. An empty SDK name gives index -1, and the user
    // has to choose.
    EXPECT_EQ(d.cbversion->currentIndex(), -1);
    EXPECT_FALSE(d.OKButton->isEnabled());
    d.cbversion->setCurrentIndex(0);
    // OK is enabled by the index change itself. Nothing else is done between the two checks.
    EXPECT_TRUE(d.OKButton->isEnabled());
    EXPECT_EQ(d.PlatformSDK(), "mac14");
}

// Replaces the wizard with a function that first answers null, as a cancelled wizard would, and
// then answers a new profile. The same list entry is chosen both times.
TEST_F(PlatformPropertiesTest, AddNewProfileRunsTheWizardForThePlatform)
{
    addSDK("mac14", "OSX64", "macOS 14");
    const IPtr<IOTARemoteProfile> mac = addProfile("mac", "OSX64", 64211);
    const IPtr<IOTAProject> p = project("OSX64", "mac14", "mac");
    TPlatformPropertiesDialog d(nullptr, p, "OSX64", "mac14", mac);
    ASSERT_EQ(entries(d.cbRemote), QStringList({"mac, (Host: '127.0.0.1', Port Number: '64211')", "Add New..."}));
    ASSERT_EQ(d.cbRemote->currentIndex(), 0);

    // Cancelled: the profile chosen before stays.
    QStringList asked;
    QList<bool> restricted;
    // Captured by reference below, so setting it to true later changes what the already installed
    // function answers.
    bool answer = false;
    // This hook is a global variable and the lambda refers to locals of this test. It must be
    // cleared before the test ends, and no ASSERT may come before the clearing, since that would
    // leave the test early with dangling references.
    RemoteProfileManager::ExecuteRemoteProfileWizardFunc = [&](const IPtr<RemoteProfileManager::IRemoteProfileManager>&,
                                                               const QString& platform, bool restrict) {
        asked << platform;
        restricted << restrict;
        return answer ? IPtr<RemoteProfileManager::IRemoteProfileWizardInfo>(
                   new TWizardProfileAnswer("newmac", platform, 64212))
                      : IPtr<RemoteProfileManager::IRemoteProfileWizardInfo>();
    };
    // With one profile and no "(None)", index 1 is "Add New...".
    d.cbRemote->setCurrentIndex(1);
    EXPECT_EQ(d.cbRemote->currentIndex(), 0);
    EXPECT_EQ(d.Profile().get(), mac.get());
    EXPECT_FALSE(d.IsChangedProfile());

    // A new profile: listed, chosen, and a change.
    answer = true;
    // Index 1 is still "Add New..." at this moment. The new profile is then inserted in front of
    // it, so the same index afterwards means "newmac".
    d.cbRemote->setCurrentIndex(1);
    RemoteProfileManager::ExecuteRemoteProfileWizardFunc = nullptr;
    // Two entries prove that the wizard ran once per choice, and that the dialog's own changes of
    // the index did not start it again.
    EXPECT_EQ(asked, QStringList({"OSX64", "OSX64"}));
    // The dialog passes true for the restrict argument in both calls, along with its own platform.
    EXPECT_EQ(restricted, QList<bool>({true, true}));
    EXPECT_EQ(entries(d.cbRemote), QStringList({"mac, (Host: '127.0.0.1', Port Number: '64211')",
                                                "newmac, (Host: '127.0.0.1', Port Number: '64212')", "Add New..."}));
    EXPECT_EQ(d.cbRemote->currentIndex(), 1);
    ASSERT_TRUE(d.Profile());
    EXPECT_EQ(d.Profile()->GetName(), "newmac");
    EXPECT_TRUE(d.IsChangedProfile());
    // The profile is registered with the profile manager as well, not just listed in the dialog.
    EXPECT_TRUE(RemoteProfileManager::RemoteProfileMgr()->GetProfile(QStringLiteral("newmac")));
    // The SDK stays as it was.
    EXPECT_EQ(d.PlatformSDK(), "mac14");
    EXPECT_FALSE(d.IsChangedPlatform());
}

// Win32 swaps the two lists' rules by build type. A desktop build uses the profile list and a
// store build uses the SDK list.
TEST_F(PlatformPropertiesTest, WindowsDesktopAndStoreBuilds)
{
    addSDK("w10", "Win32", "Windows 10 SDK");
    const IPtr<IOTAProject> desktop = project("Win32");
    TPlatformPropertiesDialog d(nullptr, desktop, "Win32", "", nullptr);
    EXPECT_FALSE(d.cbversion->isEnabled());
    // The SDK list is empty even though a Win32 SDK is registered: a desktop build does not get so
    // much as "Add New...".
    EXPECT_TRUE(d.cbversion->count() == 0);
    EXPECT_TRUE(d.cbRemote->isEnabled());
    // OK needs no SDK here, unlike the OSX64 case above.
    EXPECT_TRUE(d.OKButton->isEnabled());

    // A second project is used because the build type is stored in the project's configuration and
    // would otherwise alter the desktop case.
    const IPtr<IOTAProject> store = project("Win32");
    storeBuild(store, "Win32");
    TPlatformPropertiesDialog s(nullptr, store, "Win32", "", nullptr);
    EXPECT_TRUE(s.cbversion->isEnabled());
    EXPECT_EQ(entries(s.cbversion), QStringList({"Windows 10 SDK", "Add New..."}));
    EXPECT_FALSE(s.cbRemote->isEnabled());
    EXPECT_EQ(entries(s.cbRemote).first(), "(None)");
}

// The service takes the SDK name and the profile as in-out arguments. It returns true only for OK
// with a change, and the caller has to store the result in the project itself.
TEST_F(PlatformPropertiesTest, TheServiceRunsTheDialog)
{
    addSDK("a1", "Android", "Android SDK 25");
    addSDK("a2", "Android", "Android SDK 26");
    const IPtr<IOTAProject> p = project("Android", "a1");
    QString sdk = "a1";
    IPtr<IOTARemoteProfile> profile;
    kx::DialogAnswer a;
    // Picks the second SDK in the open form, "a2", so that the OK press which follows has a change
    // to report.
    a.onForm = [](QWidget* form) { static_cast<TPlatformPropertiesDialog*>(form)->cbversion->setCurrentIndex(1); };
    a.press = {"OKButton"};
    // Answers are queued before the call, because the dialog runs inside
    // ShowPlatformPropertiesDialog and control returns only once it has closed.
    kx::DialogScript::push(a);
    EXPECT_TRUE(PlatformSDKMgr()->ShowPlatformPropertiesDialog(p, "Android", sdk, profile));
    EXPECT_EQ(sdk, "a2");
    EXPECT_FALSE(profile);
    EXPECT_TRUE(QFile::exists(fnAppDataDir() + "/EnvOptions.proj"));
    // The caller stores the answer in the project; then OK without a change
    // answers false; Cancel too, and keeps the values.
    Supports<IOTAProjectPlatforms>(p)->SetSDK("Android", sdk);
    kx::DialogAnswer same;
    same.press = {"OKButton"};
    kx::DialogScript::push(same);
    EXPECT_FALSE(PlatformSDKMgr()->ShowPlatformPropertiesDialog(p, "Android", sdk, profile));
    EXPECT_EQ(sdk, "a2");
    kx::DialogScript::push(mrCancel);
    // A separate variable that differs from the project's "a2", so the check shows that Cancel
    // leaves the caller's value alone and does not reload it from the project.
    QString kept = "a1";
    EXPECT_FALSE(PlatformSDKMgr()->ShowPlatformPropertiesDialog(p, "Android", kept, profile));
    EXPECT_EQ(kept, "a1");

    // A project without platforms.
    kx::DialogScript::clearAsked();
    EXPECT_FALSE(PlatformSDKMgr()->ShowPlatformPropertiesDialog(nullptr, "Android", kept, profile));
    // The record was cleared just before, so exactly one entry means the error message was the
    // only thing shown and the dialog itself did not open.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text, "This project does not support multiple platforms.");
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtError);
}

} // namespace

namespace {

// Clicks the Help button of three dialogs and compares the recorded topics. None of the dialogs
// has to be run for this; constructing them is enough.
TEST_F(PlatformPropertiesTest, HelpButtonsShowTheirTopics)
{
    kx::setHelpInstalled(true);
    // Empties the shared record first, so the comparison below sees these three clicks only.
    kx::resetHelp();
    SDKManagerPathEditDlg::TPathEditDlg path;
    SelectProfilePlatformDlg::TSelectProfilePlatformDialog add;
    TPlatformPropertiesDialog props(nullptr, project("Android"), "Android", QString(), nullptr);
    for (QPushButton* help : {path.HelpButton, add.HelpButton, props.HelpButton}) help->click();
    // The topics appear in click order: path editor, profile platform selection, platform
    // properties.
    EXPECT_EQ(kx::helpShown(), QStringList({"context 15061", "context 1808", "context 1809"}));
    kx::resetHelp();
}

} // namespace
