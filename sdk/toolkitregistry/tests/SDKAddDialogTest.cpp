// The "Add a New SDK" dialog, offscreen: the remote host's SDK list over
// the stand-in agent (with the host's error and the empty list), the
// profile list with an abandoned "Add New...", a project's platform and
// profile, the Android SDKs of both registry views (a fixture SDK, Debian's
// android-sdk tree without a version file, no JDK), the installed Windows
// 10 SDK, the hidden Windows platforms and the name check with the family
// rule.
#include "SDKAddTestSupport.h"

#include "../SelectProfilePlatformDlg.h"

#include "toolkitregistry/WindowsSDKUtils.h"

#include "connectionprofiles/RemoteProfileCmds.h"
#include "hostcore/RegistryView.h"
#include "hostdesign/PlatformsComboBox.h"
#include "hostdesign/SimpleWizard.h"
#include "hostdesign/WindowsPlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QPushButton>

using SelectProfilePlatformDlg::TSelectProfilePlatformDialog;

namespace {

const QString kAddDialogDebianSDK = QStringLiteral("/usr/lib/android-sdk");
const QString kAddDialogDebianJDK = QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64");

// Each test starts and ends without JAVA_HOME from the environment, without the SOFTWARE key in
// either registry view and without the two settings sections. Settings of the machine or of an
// earlier test would otherwise add SDKs to the lists, which are compared entry by entry.
class SDKAddDialogTest : public SDKAddTest {
protected:
    void SetUp() override
    {
        SDKAddTest::SetUp();
        // The value is kept before it is removed, since TearDown has no other source to restore it
        // from.
        javaHome = qgetenv("JAVA_HOME");
        qunsetenv("JAVA_HOME");
        for (TRegistryView v : {rv64, rv32}) TMachineRegistry(v).DeleteKey("SOFTWARE");
        AppIniFile()->EraseSection(WindowsSDKUtils::Win10SDKSettingsSection);
        AppIniFile()->EraseSection(TWindowsPlatform::SettingsSection);
    }
    void TearDown() override
    {
        for (TRegistryView v : {rv64, rv32}) TMachineRegistry(v).DeleteKey("SOFTWARE");
        AppIniFile()->EraseSection(WindowsSDKUtils::Win10SDKSettingsSection);
        AppIniFile()->EraseSection(TWindowsPlatform::SettingsSection);
        // qgetenv gives an empty array for an unset variable, so a machine without JAVA_HOME gets
        // none here either.
        if (!javaHome.isEmpty()) qputenv("JAVA_HOME", javaHome);
        // The base fixture goes last, mirroring SetUp, where it comes first.
        SDKAddTest::TearDown();
    }
    // The return type must stay void because ASSERT_TRUE returns from the function it stands in. A
    // failure here ends only this helper, and the calling test runs on.
    static void setRegistry(TRegistryView view, const QString& key, const QString& name, const QString& value)
    {
        TMachineRegistry reg(view);
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(name, value);
    }
    static void setAndroidSDK(TRegistryView view, const QString& folder)
    {
        setRegistry(view, "SOFTWARE\\Android SDK Tools", "Path", folder);
    }
    // The JDK is found in two steps: CurrentVersion holds "17", which names the subkey JDK\17, and
    // JavaHome there holds the folder. Both values must agree on the version, and both go into the
    // 64-bit view only.
    static void setJDK(const QString& home)
    {
        setRegistry(rv64, "SOFTWARE\\JavaSoft\\JDK", "CurrentVersion", "17");
        setRegistry(rv64, "SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome", home);
    }
    static QStringList entries(QComboBox* box)
    {
        QStringList r;
        for (int i = 0; i < box->count(); ++i) r << box->itemText(i);
        return r;
    }
    // The record of asked dialogs grows until clearAsked, so a test that counts messages after an
    // earlier dialog has to clear it first. Wizards and other forms are left out of the count.
    static QList<kx::DialogRecord> messages()
    {
        QList<kx::DialogRecord> r;
        for (const kx::DialogRecord& d : kx::DialogScript::asked())
            if (d.kind == kx::DialogKind::Message) r << d;
        return r;
    }
    // The SDK entries come first in one flat list, followed by two strings about Xcode itself. One
    // iOS entry of seven strings thus makes nine, and the last, "15C65", comes back as
    // GetXCodeBuildVersion. For an empty list the key is left out altogether instead of being sent
    // with the Xcode strings alone.
    std::unique_ptr<StandInAgentProcess> agentWith(const QStringList& sdks)
    {
        QJsonObject config;
        if (!sdks.isEmpty())
            config.insert("xcodeSDKs", QJsonArray::fromStringList(sdks + QStringList{"15.1", "15C65"}));
        return startAgent(config);
    }
    // The position decides the meaning: the first string comes back as the SDK's name, the second
    // as its display name, the fourth as the remote path and the seventh as the build version. The
    // fifth and sixth are equal, so a mix-up of those two would not show in these tests.
    static QStringList iosEntry()
    {
        return {"iPhoneOS17.2.sdk", "iOS 17.2", "1", "/Xcode/iPhoneOS17.2.sdk", "17.2", "17.2", "21C52"};
    }

    QByteArray javaHome;
};

TEST_F(SDKAddDialogTest, RemoteSDKsOfTheChosenProfile)
{
    auto agent = agentWith(iosEntry());
    addProfile("mac", "iOSDevice64", agent->port());
    TSelectProfilePlatformDialog d;
    // The dialog gets the same manager that the test adds an SDK to further down, so the name
    // check at OK is judged against that manager's contents.
    d.SetPlatformSDKServices(IPtr<IOTAPlatformSDKServices>(static_cast<IPlatformSDKManager*>(PlatformSDKMgr())));
    d.FormShow();
    // With no project open and no platform given by a caller, nothing is preselected and OK stays
    // off.
    EXPECT_EQ(d.cbPlatforms->SelectedPlatform(), QString());
    EXPECT_FALSE(d.OKButton->isEnabled());
    EXPECT_EQ(d.cbPlatforms->IndexOfPlatform("Linux32"), -1);
    EXPECT_GE(d.cbPlatforms->IndexOfPlatform("Win32"), 0);

    // Choosing the platform does the whole chain before it returns: the profiles are listed, the
    // first is chosen, its agent is asked and the SDK list is filled. The expectations below
    // therefore need no waiting.
    d.cbPlatforms->SelectPlatform("iOSDevice64");
    EXPECT_TRUE(d.RequiresProfileFlag());
    EXPECT_EQ(entries(d.cbRemote),
              QStringList({QString("mac, (Host: '127.0.0.1', Port Number: '%1')").arg(agent->port()), "Add New..."}));
    EXPECT_EQ(d.cbRemote->currentIndex(), 0);
    EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"iOS 17.2"}));
    EXPECT_TRUE(d.SDKVersionsComboBox->isEnabled());
    const OTASDK sdk = d.SelectedPlatformSDK();
    ASSERT_TRUE(sdk);
    const auto osx = Supports<IOTAPlatformSDKOSX>(sdk);
    ASSERT_TRUE(osx);
    EXPECT_EQ(sdk->GetName(), "iPhoneOS17.2.sdk");
    EXPECT_EQ(sdk->GetVersion(), "17.2");
    // The system root is still empty here, as the dialog only describes the remote SDK and has no
    // local folder for it.
    EXPECT_EQ(sdk->GetSystemRoot(), QString());
    EXPECT_FALSE(sdk->GetIsDefault());
    EXPECT_EQ(osx->GetRemotePath(), "/Xcode/iPhoneOS17.2.sdk");
    EXPECT_EQ(osx->GetBuildVersion(), "21C52");
    EXPECT_EQ(osx->GetXCodeBuildVersion(), "15C65");
    EXPECT_TRUE(osx->GetPaths().isEmpty());
    EXPECT_TRUE(d.OKButton->isEnabled());
    EXPECT_TRUE(messages().isEmpty());

    // "Add New..." abandoned (no wizard answers): back to the profile
    // chosen before.
    d.cbRemote->setCurrentIndex(1);
    EXPECT_EQ(d.cbRemote->currentIndex(), 0);
    EXPECT_TRUE(d.SelectedRemoteProfile());

    // The family rule at OK: the SDK that serves iOSDevice32 may serve
    // iOSDevice64 too; for iOSDevice32 again it is refused.
    const OTASDK existing = iosSDK();
    existing->SetPlatformName("iOSDevice32");
    PlatformSDKMgr()->AddPlatformSDK(existing);
    // The stored SDK has the same name but serves only iOSDevice32. The dialog offers it for
    // iOSDevice64, which is not in that list yet, so the equal name alone does not stop the
    // closing.
    EXPECT_TRUE(d.FormCloseQuery());
    // The platform name may be a list separated by semicolons. Once iOSDevice64 is in it, the
    // unchanged choice in the dialog is a true duplicate, and the same query is refused.
    PlatformSDKMgr()->SetPlatformNameToSDK(PlatformSDKMgr()->GetPlatformSDK("iPhoneOS17.2.sdk"),
                                           "iOSDevice32;iOSDevice64");
    kx::DialogScript::clearAsked();
    EXPECT_FALSE(d.FormCloseQuery());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "A SDK iOS 17.2 already exists");
    EXPECT_EQ(messages()[0].type, mtError);
}

TEST_F(SDKAddDialogTest, RemoteErrorsAndNoSDKs)
{
    // The help number also selects the text check below: 16351 stands for an agent that answered
    // without a fitting SDK, 16350 for a connection that failed. The field what only labels
    // failures, since the cases share one loop body.
    struct Case {
        const char* what;
        bool refused;
        QStringList sdks;
        QString text;
        int help;
    };
    const Case cases[] = {
        {"no Xcode", false, {}, "", 16351},
        {"only a macOS SDK",
         false,
         {"MacOSX14.2.sdk", "macOS 14.2", "0", "/Xcode/MacOSX.sdk", "14.2", "14.2", "23C53"},
         "",
         16351},
        {"closed port", true, {}, "", 16350},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::unique_ptr<StandInAgentProcess> agent;
        // The refusing port is held for the whole round, so that nothing else can start listening
        // on it. Rounds with an agent replace the number with the agent's own port.
        kxtest::RefusingPort closed;
        int port = closed.port();
        if (!c.refused) {
            agent = agentWith(c.sdks);
            port = agent->port();
        }
        const IPtr<IOTARemoteProfile> profile = addProfile(QString("mac%1").arg(n++), "iOSDevice64", port);
        // The loop removes no profile, so by the third round mac0, mac1 and mac2 all serve the
        // platform. Making the newest the default lets the dialog ask this round's host and not an
        // earlier one.
        RemoteProfileManager::RemoteProfileMgr()->SetAsDefaultForPlatform(profile);
        kx::DialogScript::clearAsked();
        TSelectProfilePlatformDialog d;
        d.FormShow();
        d.cbPlatforms->SelectPlatform("iOSDevice64");
        const QList<kx::DialogRecord> m = messages();
        ASSERT_EQ(m.size(), 1) << c.what;
        EXPECT_EQ(m[0].helpContext, c.help) << c.what;
        EXPECT_EQ(m[0].buttons, mbOK | mbHelp) << c.what;
        EXPECT_EQ(m[0].type, mtInformation) << c.what;
        if (c.help == 16351) {
            EXPECT_EQ(m[0].text, QString("No SDKs could be found for the %1 platform. Did you install the Command Line "
                                         "Tools on your Xcode?")
                                     .arg(RemoteProfileManager::GetPlatformDisplayName("iOSDevice64")))
                << c.what;
        } else {
            // Only the port number is looked for here, which ties the message to the right host
            // without fixing the rest of its wording.
            EXPECT_TRUE(m[0].text.contains(QString::number(port))) << c.what << qPrintable(m[0].text);
        }
        EXPECT_TRUE(entries(d.SDKVersionsComboBox).isEmpty()) << c.what;
        EXPECT_FALSE(d.OKButton->isEnabled()) << c.what;
    }
}

TEST_F(SDKAddDialogTest, TheProjectsPlatformAndProfile)
{
    auto agent = agentWith(iosEntry());
    // This profile is added first on purpose of order: "mac" then stands at index 1, so finding it
    // chosen shows that the project's setting was used and not simply the first row.
    addProfile("other", "iOSDevice64", agent->port());
    addProfile("mac", "iOSDevice64", agent->port());
    const IPtr<IOTAProject> project = kx::newProject(path("App.oproj"), "iOSDevice64");
    Supports<IOTAProjectPlatforms>(project)->SetProfile("iOSDevice64", "mac");
    // The project has to be open before FormShow, where the dialog takes over its platform and
    // profile.
    kx::openProject(project);
    TSelectProfilePlatformDialog d;
    d.FormShow();
    EXPECT_EQ(d.cbPlatforms->SelectedPlatform(), "iOSDevice64");
    EXPECT_EQ(d.cbRemote->currentIndex(), 1);
    ASSERT_TRUE(d.SelectedRemoteProfile());
    EXPECT_EQ(d.SelectedRemoteProfile()->GetName(), "mac");
    EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"iOS 17.2"}));

    // A caller's platform is chosen and locked.
    TSelectProfilePlatformDialog locked;
    // The project for iOSDevice64 is still open, so this also shows that the caller's platform
    // goes before the project's. It has to be set before FormShow.
    locked.SetIntialPlatform("Linux64");
    locked.FormShow();
    EXPECT_EQ(locked.cbPlatforms->SelectedPlatform(), "Linux64");
    EXPECT_FALSE(locked.cbPlatforms->isEnabled());
}

TEST_F(SDKAddDialogTest, InstalledAndroidSDKsFromBothRegistryViews)
{
    // The registry will name this JDK, and the test later expects its keytool and jarsigner, so a
    // machine without it cannot give the expected answers.
    if (!QFileInfo(kAddDialogDebianJDK + "/bin/keytool").isFile())
        GTEST_SKIP() << "Debian's openjdk-17 is not installed";
    // The version in the SDK's names comes from Pkg.Revision: 26.1.1 becomes "Android SDK 26.1.1
    // 64bit" and "AndroidSDK26.1.1_64bit.sdk".
    writeFile(path("android/tools/source.properties"), "Pkg.Desc=Android SDK Tools\nPkg.Revision=26.1.1\n");
    setAndroidSDK(rv64, path("android"));
    // Both views name the same folder, yet two SDKs are expected. The view supplies the 64bit or
    // 32bit part of the name, and equal folders are not merged.
    setAndroidSDK(rv32, path("android"));
    setJDK(kAddDialogDebianJDK);
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("Android");
    EXPECT_FALSE(d.cbRemote->isEnabled());
    EXPECT_EQ(entries(d.SDKVersionsComboBox),
              QStringList({"Android SDK 26.1.1 64bit", "Android SDK 26.1.1 32bit", "Add New..."}));
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), 0);
    ASSERT_EQ(d.PSDKAndroid.size(), 2);
    EXPECT_EQ(d.PSDKAndroid[0]->GetName(), "AndroidSDK26.1.1_64bit.sdk");
    EXPECT_EQ(d.PSDKAndroid[1]->GetName(), "AndroidSDK26.1.1_32bit.sdk");
    const auto a = d.PSDKAndroid[0];
    EXPECT_EQ(a->GetSystemRoot(), path("android"));
    EXPECT_EQ(a->GetPlatformName(), "Android");
    // The fixture wrote only the properties file, so the adb and zipalign paths are built from the
    // SDK folder without the tools being there.
    EXPECT_EQ(a->GetSDKAdbPath(), path("android/platform-tools/adb"));
    EXPECT_EQ(a->GetSDKZipAlignPath(), path("android/tools/zipalign"));
    EXPECT_EQ(a->GetJDKPath(), kAddDialogDebianJDK);
    EXPECT_EQ(a->GetJDKKeyToolPath(), kAddDialogDebianJDK + "/bin/keytool");
    EXPECT_TRUE(QFileInfo(a->GetJDKJarsignerPath()).isFile());
    // Nothing in the registry names an NDK, so the NDK folder and the API level stay empty and the
    // SDK is offered all the same.
    EXPECT_EQ(a->GetNDKBasePath(), QString());
    EXPECT_EQ(a->GetSDKApiLevel(), QString());
    EXPECT_TRUE(d.OKButton->isEnabled());
    EXPECT_TRUE(messages().isEmpty());

    // "Add New..." with the wizard abandoned: nothing is chosen, OK off.
    d.SDKVersionsComboBox->setCurrentIndex(2);
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), -1);
    EXPECT_FALSE(d.OKButton->isEnabled());
    // After an abandoned wizard the list is still usable: choosing an installed SDK works as
    // before.
    d.SDKVersionsComboBox->setCurrentIndex(1);
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), 1);
    EXPECT_EQ(d.SelectedPlatformSDK()->GetName(), "AndroidSDK26.1.1_32bit.sdk");
}

TEST_F(SDKAddDialogTest, AndroidSDKsThatCannotBeOffered)
{
    // Debian's tree has no version file: the honest answer.
    if (QFileInfo(kAddDialogDebianSDK).isDir()) {
        setAndroidSDK(rv64, kAddDialogDebianSDK);
        // With a JDK registered as well, the one message expected here is about the SDK folder and
        // not about the JDK.
        setJDK(kAddDialogDebianJDK);
        TSelectProfilePlatformDialog d;
        d.FormShow();
        d.cbPlatforms->SelectPlatform("Android");
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, "Could not find SDK folder " + kAddDialogDebianSDK);
        EXPECT_EQ(messages()[0].type, mtError);
        EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"Add New..."}));
        EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), -1);
        EXPECT_FALSE(d.OKButton->isEnabled());
    }
    // A fixture SDK without any JDK on the machine.
    for (TRegistryView v : {rv64, rv32}) TMachineRegistry(v).DeleteKey("SOFTWARE");
    // A JDK that the machine names outside the cleared registry keys would be found too, and the
    // message expected below would not come.
    if (!kx::machineJdkHome().isEmpty())
        GTEST_SKIP() << "this machine names a JDK of its own: " << qPrintable(kx::machineJdkHome());
    writeFile(path("android/tools/source.properties"), "Pkg.Revision=26.1.1\n");
    for (TRegistryView v : {rv64, rv32}) TMachineRegistry(v).DeleteKey("SOFTWARE");
    setAndroidSDK(rv32, path("android"));
    // The dialog in the block above may have left its own message in the record, which would make
    // the count two.
    kx::DialogScript::clearAsked();
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("Android");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Java JDK not found");
    EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"Add New..."}));
}

TEST_F(SDKAddDialogTest, InstalledWindows10SDKAndHiddenWindowsPlatforms)
{
    const QString root = path("kits");
    writeFile(root + "/SDKManifest.xml",
              "<?xml version=\"1.0\"?><FileList PlatformIdentity=\"UAP, Version=10.0.17763.0\"/>");
    // The tool folder follows the system the test runs on, not the platform chosen in the dialog:
    // on a 64-bit system it is x64, for Win32 SDKs as well.
    const QString arch = WindowsSDKUtils::IsWin64BitSystem() ? "x64" : "x86";
    // This is the only tool in the tree. The SDK is listed nevertheless, and its makeappx path is
    // checked by its ending alone.
    writeFile(root + "/bin/10.0.17763.0/" + arch + "/signtool.exe", "x");
    AppIniFile()->WriteString(WindowsSDKUtils::Win10SDKSettingsSection, WindowsSDKUtils::Win10SDKDefaultRootIdent,
                              root);
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("Win64");
    EXPECT_FALSE(d.RequiresProfileFlag());
    // The version is taken from the manifest's PlatformIdentity and the ending from the chosen
    // platform, so the same kit would be listed with Win32 for that platform.
    EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"Windows 10 SDK 10.0.17763.0 Win64", "Add New..."}));
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), 0);
    const auto win = Supports<IOTAPlatformSDKWin10>(d.SelectedPlatformSDK());
    ASSERT_TRUE(win);
    EXPECT_EQ(win->GetName(), "Win10SDK10.0.17763.0_Win64.sdk");
    EXPECT_EQ(win->GetSDKBasePath(), root);
    EXPECT_EQ(win->GetSignTool(), root + "/bin/10.0.17763.0/" + arch + "/signtool.exe");
    EXPECT_TRUE(win->GetMakeAppx().endsWith("/makeappx.exe"));
    EXPECT_TRUE(d.OKButton->isEnabled());

    // Without the Windows store build type the Windows platforms are not
    // offered.
    AppIniFile()->WriteBool(TWindowsPlatform::SettingsSection, TWindowsPlatform::AllowShowWinAppStoreTypeIdent, false);
    // A second dialog is needed because the platform list is settled when the form is shown.
    // Android is checked as well, so that an empty list cannot pass for hidden Windows platforms.
    TSelectProfilePlatformDialog hidden;
    hidden.FormShow();
    EXPECT_EQ(hidden.cbPlatforms->IndexOfPlatform("Win32"), -1);
    EXPECT_EQ(hidden.cbPlatforms->IndexOfPlatform("Win64"), -1);
    EXPECT_GE(hidden.cbPlatforms->IndexOfPlatform("Android"), 0);
}

TEST_F(SDKAddDialogTest, TheHookAnswersTheAddFlow)
{
    auto agent = agentWith(iosEntry());
    const IPtr<IOTARemoteProfile> profile = addProfile("mac", "iOSDevice64", agent->port());
    // The hook is installed by this call and removed by finalization at the end, so the pair has
    // to stay together for the last expectation to hold.
    SelectProfilePlatformDlg::initialization();
    ASSERT_TRUE(ExecuteNewSDKDialogFunc);
    kx::DialogAnswer a;
    a.onForm = [](QWidget* form) {
        auto* d = static_cast<TSelectProfilePlatformDialog*>(form);
        EXPECT_EQ(d->cbPlatforms->SelectedPlatform(), "iOSDevice64");
        EXPECT_FALSE(d->cbPlatforms->isEnabled());
        // The box starts unchecked, matching the false passed to the hook below. Ticking it here
        // shows that MakeActive reports the box as the user left it and not the argument.
        EXPECT_FALSE(d->cbActivateSDK->isChecked());
        d->cbActivateSDK->setChecked(true);
    };
    a.press = {"OKButton"};
    kx::DialogScript::push(a);
    TNewSDKDialogResult result;
    EXPECT_TRUE(ExecuteNewSDKDialogFunc(PlatformSDKMgr(), false, "iOSDevice64", result));
    ASSERT_TRUE(result.SDK);
    EXPECT_EQ(result.SDK->GetName(), "iPhoneOS17.2.sdk");
    // The pointers are compared, so the result must carry the registered profile itself and not an
    // equal copy.
    EXPECT_EQ(result.Profile.get(), profile.get());
    EXPECT_TRUE(result.MakeActive);
    // Cancel answers false.
    kx::DialogScript::push(mrCancel);
    // The result still holds the SDK and profile of the first run, so only the return value tells
    // a cancel apart.
    EXPECT_FALSE(ExecuteNewSDKDialogFunc(PlatformSDKMgr(), true, "iOSDevice64", result));
    SelectProfilePlatformDlg::finalization();
    EXPECT_FALSE(ExecuteNewSDKDialogFunc);
}

} // namespace

namespace {

TEST_F(SDKAddDialogTest, AddNewRunsTheWindows10Wizard)
{
    const QString root = path("kits");
    writeFile(root + "/SDKManifest.xml",
              "<?xml version=\"1.0\"?><FileList PlatformIdentity=\"UAP, Version=10.0.19041.0\"/>");
    const QString arch = WindowsSDKUtils::IsWin64BitSystem() ? "x64" : "x86";
    for (const char* tool : {"signtool.exe", "makeappx.exe", "makecert.exe", "pvk2pfx.exe"})
        writeFile(root + "/bin/10.0.19041.0/" + arch + "/" + tool, "x");
    AppIniFile()->WriteString(WindowsSDKUtils::Win10SDKSettingsSection, WindowsSDKUtils::Win10SDKDefaultRootIdent,
                              root);
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("Win32");
    // The kit found through the settings is row 0 and "Add New..." is row 1, the index used twice
    // below.
    ASSERT_EQ(d.SDKVersionsComboBox->count(), 2);

    // Abandoned: nothing is chosen.
    kx::DialogScript::push(mrCancel);
    d.SDKVersionsComboBox->setCurrentIndex(1);
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), -1);
    // An abandoned wizard must leave no half-made SDK in the list behind the combo box.
    EXPECT_EQ(d.PSDKWin10.size(), 1);

    // Finished: the wizard's SDK is listed, chosen, and the dialog closes
    // with OK.
    kx::DialogAnswer a;
    a.result = mrCancel;
    // No page field is filled in here, so the values the wizard starts with must be enough to
    // finish. A failed ASSERT inside the lambda leaves only the lambda, and the expectations after
    // it then report the missing SDK.
    a.onForm = [](QWidget* form) {
        auto* f = dynamic_cast<TSimpleWizardForm*>(form);
        ASSERT_TRUE(f);
        f->NextClick();
        f->FinishClick();
    };
    kx::DialogScript::push(a);
    // Row 1 can be chosen again only because the abandoned run put the index back to -1. Had it
    // stayed at 1, QComboBox would see no change and no wizard would start.
    d.SDKVersionsComboBox->setCurrentIndex(1);
    ASSERT_EQ(d.PSDKWin10.size(), 2);
    EXPECT_EQ(d.result(), mrOk);
    // The wizard's SDK describes the same kit and reads the same as the installed one. It is put
    // in at row 1, and "Add New..." moves on to row 2.
    EXPECT_EQ(entries(d.SDKVersionsComboBox),
              QStringList({"Windows 10 SDK 10.0.19041.0 Win32", "Windows 10 SDK 10.0.19041.0 Win32", "Add New..."}));
    EXPECT_EQ(d.SDKVersionsComboBox->currentIndex(), 1);
    const auto win = Supports<IOTAPlatformSDKWin10>(d.SelectedPlatformSDK());
    ASSERT_TRUE(win);
    // As both rows carry the same text, only the pointer shows that the new SDK is the chosen one.
    EXPECT_EQ(win.get(), d.PSDKWin10[1].get());
    EXPECT_TRUE(win->GetSignTool().endsWith(arch + "/signtool.exe")) << qPrintable(win->GetSignTool());
}

} // namespace

namespace {

TEST_F(SDKAddDialogTest, ThePlaceholderMacOSPlatformIsNotOffered)
{
    QStringList known = kx::standardPlatformNames();
    // The real platform has to go first, so that the name OSX64 is free for the placeholder
    // registered next.
    known.removeAll("OSX64");
    kx::setKnownPlatforms(known);
    RemoteProfileCmds::RegisterDummyPlatformOSX();
    ASSERT_TRUE(Supports<IDummyPlatform>(PlatformManager().GetPlatform("OSX64")));
    TSelectProfilePlatformDialog d;
    // The placeholder is in the list as soon as the dialog is built and is taken out by FormShow,
    // so the same index is checked before and after that call.
    EXPECT_GE(d.cbPlatforms->IndexOfPlatform("OSX64"), 0);
    d.FormShow();
    EXPECT_EQ(d.cbPlatforms->IndexOfPlatform("OSX64"), -1);
    EXPECT_EQ(d.cbPlatforms->IndexOfPlatform("OSX32"), -1);
    EXPECT_GE(d.cbPlatforms->IndexOfPlatform("iOSDevice64"), 0);
    // A real macOS platform is offered.
    kx::setKnownPlatforms(kx::standardPlatformNames());
    TSelectProfilePlatformDialog real;
    real.FormShow();
    EXPECT_GE(real.cbPlatforms->IndexOfPlatform("OSX64"), 0);
}

} // namespace

namespace {

TEST_F(SDKAddDialogTest, ANewProfileFromTheWizardJoinsTheIDEsService)
{
    auto agent = agentWith(iosEntry());
    addProfile("mac", "iOSDevice64", agent->port());
    // As on the SDK Manager page: the dialog lists the profiles of a copy.
    IPtr<RemoteProfileManager::IRemoteProfileManager> copy(new RemoteProfileManager::TRemoteProfileManager(nullptr));
    // The copy is taken after "mac" was added, so it starts with that profile. Later additions to
    // one manager do not reach the other by themselves, which is what the last two expectations
    // turn on.
    copy->Assign(IPtr<RemoteProfileManager::IRemoteProfileManager>(RemoteProfileManager::RemoteProfileMgr()));
    PlatformSDKMgr()->SetProfileMgr(IPtr<IOTARemoteProfileServices>(copy));
    QString asked;
    bool restricted = false;
    // This hook stands in for the profile wizard. It notes what it was asked for and answers with
    // a profile on the same agent, so the new profile can list SDKs at once.
    RemoteProfileManager::ExecuteRemoteProfileWizardFunc = [&](const IPtr<RemoteProfileManager::IRemoteProfileManager>&,
                                                               const QString& platform, bool restrict) {
        asked = platform;
        restricted = restrict;
        return IPtr<RemoteProfileManager::IRemoteProfileWizardInfo>(
            new TWizardProfileAnswer("newmac", platform, agent->port()));
    };
    TSelectProfilePlatformDialog d;
    d.FormShow();
    d.cbPlatforms->SelectPlatform("iOSDevice64");
    ASSERT_EQ(d.cbRemote->count(), 2);
    d.cbRemote->setCurrentIndex(1);
    // Both settings are put back before the checks that follow. A failing ASSERT would otherwise
    // leave a hook behind that refers to local variables of a finished test.
    RemoteProfileManager::ExecuteRemoteProfileWizardFunc = nullptr;
    PlatformSDKMgr()->SetProfileMgr(nullptr);
    EXPECT_EQ(asked, "iOSDevice64");
    EXPECT_TRUE(restricted);
    ASSERT_TRUE(d.SelectedRemoteProfile());
    EXPECT_EQ(d.SelectedRemoteProfile()->GetName(), "newmac");
    // The rows are now "mac", "newmac" and "Add New...", one more than before the wizard.
    EXPECT_EQ(d.cbRemote->count(), 3);
    EXPECT_EQ(entries(d.SDKVersionsComboBox), QStringList({"iOS 17.2"}));
    EXPECT_TRUE(copy->GetProfile(QStringLiteral("newmac")));
    // The dialog worked on the copy, yet the new profile must also be known to the process-wide
    // manager.
    EXPECT_TRUE(RemoteProfileManager::RemoteProfileMgr()->GetProfile(QStringLiteral("newmac")));
}

} // namespace
