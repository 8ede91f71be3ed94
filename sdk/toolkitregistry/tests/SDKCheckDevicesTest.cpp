// The SDK check before compiling and running (statuses, messages, help
// contexts, the Android tools check and the host's installer service) and
// the device list of a platform: the local agent with the stand-in adb for
// Android, a profile's stand-in agent for Apple platforms.
#include "SDKAddTestSupport.h"

#include "hostdesign/AndroidInstaller.h"
#include "rtl/Exceptions.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds a project in memory that supports one platform and names its SDK. An empty sdkName stands
// for a platform with no SDK assigned, which the check answers with sdksMissing on platforms that
// need one.
IPtr<IOTAProject> checkProjectFor(const QString& platform, const QString& sdkName, const QString& buildType = QString())
{
    const IPtr<IOTAProject> project = kx::newProject(QStringLiteral("/tmp/sdkcheck/App.oproj"), platform);
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    platforms->SetSupported(platform, true);
    platforms->SetSDK(platform, sdkName);
    // The build type goes into the platform's own part of the current configuration. It is written
    // when given, so rows without one run on whatever a new project holds.
    if (!buildType.isEmpty()) {
        const auto configs = Supports<IProjectBuildConfigurations>(project);
        const auto custom = Supports<ICustomProject>(project);
        configs->Configuration(custom->GetCurrentConfiguration())
            ->PlatformConfiguration(platform)
            ->SetValue(QStringLiteral("BT_BuildType"), buildType);
    }
    return project;
}

// Puts the fake tool's binary at the given path through a link and writes its rules beside it, so
// adb gets adb.json. The function returns void because the ASSERT macros need that, and a failed
// one leaves this helper but not the calling test.
void checkFakeTool(const QString& path, const QJsonArray& rules)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Linking fails on Unix if the path already exists, so each tool path can be set up once per
    // test. The folder has to be made first for the same call to succeed.
    ASSERT_TRUE(QFile::link(QFile::decodeName(qgetenv("KX_FAKESDKTOOL")), path));
    QFile f(path + ".json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope, so the rules are on disk before a
    // test can start the tool.
    f.write(QJsonDocument(QJsonObject{{"rules", rules}}).toJson());
}

// One rule of the fake tool: an argument list paired with the output it stands for, such as
// {"devices"} with the text of an adb device list.
QJsonObject checkToolAnswer(const QStringList& args, const QString& out)
{
    return {{"args", QJsonArray::fromStringList(args)}, {"stdout", out}};
}

} // namespace

// Adds two things to the set-up: an installer service that a test can register halfway through,
// and Android SDKs with chosen gaps. Tests without addInstaller() run the check with no service to
// ask.
class SDKCheckTest : public SDKAddTest {
protected:
    void TearDown() override
    {
        // The registration has to go before the base class shuts the services down. Left in place,
        // it would still be there for later tests that expect no installer.
        if (installerIndex_ >= 0) RemoveOTAExtension(installerIndex_);
        SDKAddTest::TearDown();
    }
    // The host's Android installer service.
    TAndroidInstallerStandIn* addInstaller()
    {
        // The raw pointer lets a test set answers and read Calls, while installer_ holds the
        // reference. Call this once per test: a second call would overwrite the index and leave
        // the first registration behind.
        auto* installer = new TAndroidInstallerStandIn;
        installer_ = IPtr<IOTAAndroidInstallerServices>(installer);
        installerIndex_ = AddOTAExtension(IPtr<IInterface>(installer_));
        return installer;
    }
    // An Android SDK whose tool files exist as the flags say.
    OTASDK androidSDK(const QString& name, bool android, bool adb, bool apiLevel)
    {
        auto* a = new TPlatformSDKAndroid;
        const OTASDK sdk = a->CommonView();
        sdk->SetName(name);
        sdk->SetPlatformName("Android");
        const QString root = path("android/" + name);
        sdk->SetSystemRoot(root);
        // zipalign and aapt exist in each of these SDKs, so a difference in status comes from the
        // three flags alone.
        writeFile(root + "/build-tools/zipalign", "x");
        writeFile(root + "/build-tools/aapt", "x");
        a->SetSDKZipAlignPath(root + "/build-tools/zipalign");
        a->SetSDKAaptPath(root + "/build-tools/aapt");
        // The paths are set even when the files are not written. With the flags true, false, true
        // the SDK names an adb path where no file exists, which is the gap the check has to find.
        if (android) writeFile(root + "/tools/android", "x");
        a->SetSDKAndroidPath(root + "/tools/android");
        if (adb) writeFile(root + "/platform-tools/adb", "x");
        a->SetSDKAdbPath(root + "/platform-tools/adb");
        // The API level is a folder, unlike the tools, so creating it empty is enough.
        if (apiLevel) QDir().mkpath(root + "/platforms/android-26");
        a->SetSDKApiLevel(root + "/platforms/android-26");
        return PlatformSDKMgr()->AddPlatformSDK(sdk);
    }
    IPtr<IOTAAndroidInstallerServices> installer_;
    // -1 means no service is registered, and TearDown then has nothing to remove.
    int installerIndex_ = -1;
};

TEST_F(SDKCheckTest, StatusesOfTheCheck)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    const OTASDK osx = mgr->AddPlatformSDK(described("MacOSX14.2.sdk", "OSX64"));
    osx->SetDisplayName("macOS 14.2");
    // The root is stored as a macro with a backslash, while the expected message shows the
    // expanded local path with forward slashes.
    osx->SetSystemRoot("$(KPXPLATFORMSDKSDIR)\\MacOSX14.2.sdk");
    const OTASDK noRoot = mgr->AddPlatformSDK(described("Bare", "iOSSimulator"));
    noRoot->SetDisplayName("Bare SDK");
    struct Case {
        const char* what;
        QString platform;
        QString sdk;
        bool forCompile;
        QString buildType;
        TOTAPlatformSDKStatus status;
        int help;
        QString message;
    };
    const QString cacheMissing =
        QString("Local file cache for platform SDK \"macOS 14.2\" not found at %1.").arg(sdksDir() + "/MacOSX14.2.sdk");
    // A help value of -1 is what the loop puts in beforehand, so those rows expect no help
    // context. An SDK name the manager does not know counts as missing, just like an empty one.
    // The macOS rows differ in forCompile alone: true gives sdksIncomplete with 16317, false gives
    // sdksOK.
    const Case cases[] = {
        {"Win64 without store build needs nothing", "Win64", "", true, "", sdksOK, -1, ""},
        {"Win64 store build without SDK", "Win64", "", true, "AppStore", sdksMissing, 16312, ""},
        {"Win32 store build with an unknown SDK", "Win32", "nothing", true, "AppStore", sdksMissing, 16312, ""},
        {"macOS without SDK", "OSX64", "", true, "", sdksMissing, 16313, ""},
        {"iOS device without SDK, before running", "iOSDevice64", "", false, "", sdksMissing, 16315, ""},
        {"macOS cache missing", "OSX64", "MacOSX14.2.sdk", true, "", sdksIncomplete, 16317, cacheMissing},
        {"macOS cache not looked at before running", "OSX64", "MacOSX14.2.sdk", false, "", sdksOK, -1, ""},
        {"simulator SDK without root", "iOSSimulator", "Bare", true, "", sdksIncomplete, 16318,
         "Local file cache for platform SDK \"Bare SDK\" not found."},
        {"unknown platform", "Nowhere", "", true, "", sdksOK, -1, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start afresh for each row, so a message or context left by the previous row
        // cannot make the next one pass.
        QString message;
        int help = -1;
        // The project for "Nowhere" is built for Win32, and the unknown name reaches the check
        // through the platform argument alone.
        EXPECT_EQ(
            mgr->EnsurePlatformSDK(checkProjectFor(c.platform == "Nowhere" ? "Win32" : c.platform, c.sdk, c.buildType),
                                   c.platform, c.forCompile, message, help),
            c.status)
            << c.what;
        EXPECT_EQ(help, c.help) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    // A project without platform settings: nothing to check.
    QString message;
    EXPECT_EQ(mgr->EnsurePlatformSDK(IPtr<IOTAProject>(), "OSX64", true, message), sdksOK);
    // The cache folder there and filled: fine.
    writeFile(sdksDir() + "/MacOSX14.2.sdk/usr/include/stdio.h", "x");
    int help = 0;
    // The arguments match the row that gave sdksIncomplete. This step must stay after the loop,
    // because that row needs the cache folder to be absent.
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("OSX64", "MacOSX14.2.sdk"), "OSX64", true, message, help), sdksOK);
}

TEST_F(SDKCheckTest, AndroidWithoutSDKAsksTheInstallerService)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    const IPtr<IOTAProject> project = checkProjectFor("Android", "");
    QString message;
    int help = 0;
    // No installer service: no question, status 2.
    EXPECT_EQ(mgr->EnsurePlatformSDK(project, "Android", true, message, help), sdksMissing);
    EXPECT_EQ(help, 16312);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    TAndroidInstallerStandIn* installer = addInstaller();
    struct Case {
        TModalResult reply;
        bool installed;
        TOTAPlatformSDKStatus status;
        QStringList calls;
    };
    // The first row sets the installer to succeed but answers No, which proves that the refusal
    // itself prevents the call. In the last row the test adds no SDK, so sdksOK follows from the
    // installer's answer.
    const Case cases[] = {
        {mrNo, true, sdksMissing, {}},
        {mrYes, false, sdksMissing, {"InstallAndroidSDK"}},
        {mrYes, true, sdksOK, {"InstallAndroidSDK"}},
    };
    for (const Case& c : cases) {
        installer->Calls.clear();
        installer->SDKAnswer = c.installed;
        // The size check below expects exactly one question per round, so the script and its
        // record must start empty.
        kx::DialogScript::clear();
        kx::DialogScript::push(c.reply);
        help = 0;
        EXPECT_EQ(mgr->EnsurePlatformSDK(project, "Android", true, message, help), c.status);
        EXPECT_EQ(installer->Calls, c.calls);
        ASSERT_EQ(kx::DialogScript::asked().size(), 1);
        const kx::DialogRecord q = kx::DialogScript::asked().first();
        EXPECT_EQ(q.text, "Android SDK is required. Do you want to download and install Android SDK automatically?");
        EXPECT_EQ(q.type, mtConfirmation);
        EXPECT_EQ(q.buttons, mbYesNo);
        EXPECT_EQ(q.helpContext, 17000);
    }
    // The flag must be down again after each outcome, since a check made while it is up returns
    // sdksOK without looking.
    EXPECT_FALSE(AndroidInstallQuestionOpen());
}

TEST_F(SDKCheckTest, AndroidToolsCheckAndTheReentryFlag)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    // The flags are android, adb and API level, in that order. "NoTool" lacks all three yet
    // passes, while "NoAdb" has the android tool and therefore gets the closer look that fails.
    androidSDK("NoTool", false, false, false);
    androidSDK("Complete", true, true, true);
    androidSDK("NoAdb", true, false, true);
    QString message;
    int help = 0;
    // No android tool: passes although adb is missing, then the cache (the
    // SDK root) is there.
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoTool"), "Android", true, message, help), sdksOK);
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "Complete"), "Android", true, message, help), sdksOK);
    // Incomplete without an installer: status 3 with 16316, no message.
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoAdb"), "Android", false, message, help),
              sdksIncomplete);
    EXPECT_EQ(help, 16316);
    EXPECT_EQ(message, QString());

    TAndroidInstallerStandIn* installer = addInstaller();
    // Starts with a status the nested check should not return, so the later comparison with sdksOK
    // also proves that the callback ran.
    TOTAPlatformSDKStatus inner = sdksMissing;
    installer->OnCall = [&] {
        // Asked again while its own question is open: 0 at once.
        QString m;
        int h = 0;
        EXPECT_TRUE(AndroidInstallQuestionOpen());
        inner = mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoAdb"), "Android", true, m, h);
    };
    installer->ToolsAnswer = true;
    kx::DialogScript::push(mrYes);
    // No adb file is written here, so sdksOK comes from ToolsAnswer. The SDK stays incomplete on
    // disk, which is why the checks below ask again.
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoAdb"), "Android", true, message, help), sdksOK);
    EXPECT_EQ(inner, sdksOK);
    EXPECT_EQ(installer->Calls, QStringList({"InstallAndroidSDKTools"}));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked().first().text,
              "Android SDK tools are required. Do you want to download and install Android SDK tools automatically?");
    EXPECT_EQ(kx::DialogScript::asked().first().helpContext, 17000);
    EXPECT_FALSE(AndroidInstallQuestionOpen());
    // The callback captures locals by reference and the installer outlives the test body, so it is
    // dropped here. It would also repeat the nested check in the next call.
    installer->OnCall = nullptr;
    installer->ToolsAnswer = false;
    kx::DialogScript::push(mrYes);
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoAdb"), "Android", true, message, help),
              sdksIncomplete);
    kx::DialogScript::push(mrNo);
    EXPECT_EQ(mgr->EnsurePlatformSDK(checkProjectFor("Android", "NoAdb"), "Android", true, message, help),
              sdksIncomplete);
    // Two calls for three questions: both Yes answers reached the installer, the No did not.
    EXPECT_EQ(installer->Calls.size(), 2);
}

// ---- devices --------------------------------------------------------------------------------------

TEST_F(SDKCheckTest, AndroidDevicesThroughTheLocalAgent)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    auto* a = new TPlatformSDKAndroid;
    const OTASDK sdk = a->CommonView();
    sdk->SetName("Droid");
    sdk->SetPlatformName("Android");
    const QString adb = path("droid/platform-tools/adb");
    const QString android = path("droid/tools/android");
    // The device list yields the serial ACME01, and the other two rules answer queries for that
    // serial. "480x800 160dpi" becomes width 480, height 800 and density 160, and "Rocket" loses
    // its line break.
    checkFakeTool(
        adb, {checkToolAnswer({"devices"}, "List of devices attached\nACME01\tdevice\n\n"),
              checkToolAnswer({"-s", "ACME01", "shell", "getprop", "ro.product.model"}, "Rocket\n"),
              checkToolAnswer({"-s", "ACME01", "shell", "dumpsys", "window"}, "  init=480x800 160dpi base=480x800\n")});
    checkFakeTool(android, {checkToolAnswer({"list", "avd"},
                                            "    Name: Nexus_5\n  Target: Android 4.4.2 (API level 19)\n---------\n")});
    a->SetSDKAdbPath(adb);
    a->SetSDKAndroidPath(android);
    mgr->AddPlatformSDK(sdk);

    // The two records come from different tools: the adb device first, then the emulator from the
    // android tool's list.
    const TDeviceRecordArray devices = mgr->AllDevicesFromOutriderClient("Android", "", "Droid", true);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].Kind, 1);
    EXPECT_EQ(devices[0].Id, "ACME01");
    EXPECT_EQ(devices[0].Name, "Rocket");
    EXPECT_TRUE(devices[0].Online);
    EXPECT_EQ(devices[0].Platform, "Android");
    EXPECT_EQ(devices[0].RemoteProfileName, "");
    EXPECT_EQ(devices[0].Height, 800);
    EXPECT_EQ(devices[0].Width, 480);
    EXPECT_EQ(devices[0].Density, 160);
    // An emulator without an id is named by its name.
    EXPECT_EQ(devices[1].Kind, 0);
    EXPECT_EQ(devices[1].Id, "Nexus_5");
    EXPECT_EQ(devices[1].Target, "Android 4.4.2 (API level 19)");
    EXPECT_FALSE(devices[1].Connected);
}

TEST_F(SDKCheckTest, AppleDevicesThroughTheProfilesAgent)
{
    // Each device is ten strings in a row: kind, name, target, id, two flags, height, width,
    // density and diagonal. The reply is one flat list, so phone + noId is twenty strings and must
    // be cut into two records.
    const QStringList phone{"1",    "Jo's phone", "iPhone15,2", "00008120-001A", "true",
                            "true", "2556",       "1179",       "460",           "6.1"};
    const QStringList noId{"7", "Odd one", "iPad", "", "false", "false", "1", "2", "3", "9.7"};
    const QStringList sim{"2", "iPhone 15", "iOS 17.2", "5F1C-SIM", "false", "true", "2556", "1179", "460", "6.1"};
    QJsonObject config{{"devices", QJsonObject{{"devices", QJsonArray::fromStringList(phone + noId)},
                                               {"emulators", QJsonArray::fromStringList(sim)}}}};
    auto agent = startAgent(config);
    addProfile("mac", "iOSDevice64", agent->port());
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    // An SDK of the platform has to be registered, or a verbose query would raise an error before
    // asking the agent.
    mgr->AddPlatformSDK(described("iPhoneOS17.2.sdk", "iOSDevice64"));
    mgr->AddPlatformSDK(described("Sim17.2.sdk", "iOSSimulator"));

    const TDeviceRecordArray devices = mgr->AllDevicesFromOutriderClient("iOSDevice64", "mac", "", true);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].Kind, 1);
    EXPECT_EQ(devices[0].Id, "00008120-001A");
    EXPECT_EQ(devices[0].Name, "Jo's phone");
    EXPECT_EQ(devices[0].Target, "iPhone15,2");
    EXPECT_TRUE(devices[0].Connected);
    EXPECT_EQ(devices[0].Platform, "iOSDevice64");
    EXPECT_EQ(devices[0].RemoteProfileName, "mac");
    EXPECT_EQ(devices[0].Height, 2556);
    EXPECT_DOUBLE_EQ(devices[0].DiagonalSize, 6.1);
    // An unknown kind is an emulator; no id: the name.
    EXPECT_EQ(devices[1].Kind, 0);
    EXPECT_EQ(devices[1].Id, "Odd one");
    // The simulator list for the other platforms, over the default profile.
    const TDeviceRecordArray sims = mgr->AllDevicesFromOutriderClient("iOSSimulator", "", "Sim17.2.sdk", false);
    ASSERT_EQ(sims.size(), 1);
    EXPECT_EQ(sims[0].Kind, 2);
    // The record carries the profile name the caller passed, so it is empty here although the
    // agent of "mac" answered.
    EXPECT_EQ(sims[0].RemoteProfileName, "");
    // One request per query: the simulator list is not taken from the first reply.
    EXPECT_EQ(agent->calls("GetDevices").size(), 2);
}

TEST_F(SDKCheckTest, DeviceListErrors)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    // No SDK: raised only in verbose mode, with the platform's help context.
    try {
        mgr->AllDevicesFromOutriderClient("OSX64", "", "", true);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A platform SDK is required for this operation but none has been assigned.");
        EXPECT_EQ(e.HelpContext(), 16313);
    }
    EXPECT_TRUE(mgr->AllDevicesFromOutriderClient("OSX64", "", "", false).isEmpty());

    // The profile's agent is down.
    const kxtest::RefusingPort closed;
    addProfile("down", "iOSDevice64", closed.port());
    // With an SDK present the query gets past the SDK requirement, and the error comes from the
    // connection.
    mgr->AddPlatformSDK(described("iPhoneOS17.2.sdk", "iOSDevice64"));
    try {
        mgr->AllDevicesFromOutriderClient("iOSDevice64", "down", "", true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // A single arg() call fills both %1 markers with the port.
        EXPECT_EQ(e.Message(), QString("Connection to '127.0.0.1' on port %1 failed.\r\n\r\nPlease make sure that "
                                       "'Outrider Server' is running on the host machine and is configured to use "
                                       "port %1")
                                   .arg(closed.port()));
        EXPECT_EQ(e.HelpContext(), 0);
    }
    // Without verbose mode the failed connection gives an empty list, so a caller cannot tell an
    // unreachable agent from one without devices.
    EXPECT_TRUE(mgr->AllDevicesFromOutriderClient("iOSDevice64", "down", "", false).isEmpty());
    // A profile the service does not know: nothing, no error.
    EXPECT_TRUE(mgr->AllDevicesFromOutriderClient("iOSDevice64", "unknown", "", true).isEmpty());
}
