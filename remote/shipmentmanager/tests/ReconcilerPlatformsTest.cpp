// The reconciler's platform steps: macOS, iOS, Android (with the real
// Android SDK object of the SDK service) and Windows-store defaults, the
// artwork tables and the project's own files.
#include "ReconcileTestSupport.h"

#include "toolkitregistry/PlatformSDK.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostdesign/ToolsAPI.h"

#include <QSet>

namespace {

using PlatformSDKManager::TPlatformSDKAndroid;
using PlatformSDKManager::TPlatformSDKLinux;

// Keeps the row order, so a slice of the table can be compared as a plain list.
QStringList classesOf(const QList<TArtworkFileData>& rows)
{
    QStringList r;
    for (const auto& row : rows) r << row.ClassName;
    return r;
}

TEST(DeployArtwork, TablesInTheirOrders)
{
    // The second argument picks the table: iPhone, iPad or both combined. The three iOS platforms
    // are used in turn, one for each family.
    const auto iphone = TDeployModuleReconciler::GetPlatformArtWork("iOSDevice64", "iPhone");
    const auto ipad = TDeployModuleReconciler::GetPlatformArtWork("iOSSimulator", "iPad");
    const auto both = TDeployModuleReconciler::GetPlatformArtWork("iOSDevice32", "Universal");
    ASSERT_EQ(iphone.size(), 27);
    ASSERT_EQ(ipad.size(), 23);
    // 27 and 23 rows give 48 and not 50, because rows common to both tables are taken once.
    ASSERT_EQ(both.size(), 48);
    EXPECT_EQ(TDeployModuleReconciler::GetPlatformArtWork("Android", "").size(), 14);
    EXPECT_EQ(TDeployModuleReconciler::GetPlatformArtWork("Win64", "").size(), 4);
    EXPECT_TRUE(TDeployModuleReconciler::GetPlatformArtWork("Linux64", "").isEmpty());
    // The device family counts only for iOS; on macOS it brings no rows.
    EXPECT_TRUE(TDeployModuleReconciler::GetPlatformArtWork("OSX64", "iPhone").isEmpty());
    // The fixed positions here and below pin the order of the rows, which the set comparison
    // further down cannot see.
    EXPECT_EQ(iphone[6].ClassName, "iPhone_Launch320");
    EXPECT_EQ(iphone[6].RemoteName, "Default.png");
    EXPECT_EQ(iphone.last().RemoteName, "Default-Landscape-1242w-2688h@3x.png");
    EXPECT_EQ(ipad[12].RemoteName, "Default-Portrait~ipad.png");
    // The combined table holds every row of both once, each with the
    // remote name of its own table.
    QSet<QString> all;
    // Class and remote name form one key, so a row of the right class with the other table's
    // remote name makes the sets differ.
    for (const auto& rows : {iphone, ipad})
        for (const auto& row : rows) all.insert(row.ClassName + "=" + row.RemoteName);
    QSet<QString> combined;
    for (const auto& row : both) combined.insert(row.ClassName + "=" + row.RemoteName);
    EXPECT_EQ(combined, all);
    // Rows 4 to 7 are where the shared store icons meet the first iPad icons, which fixes how the
    // two tables are merged.
    EXPECT_EQ(classesOf(both).mid(4, 4),
              QStringList({"iOS_AppStore512", "iOS_AppStore1024", "iPad_AppIcon72", "iPad_AppIcon144"}));
    EXPECT_EQ(both.last().ClassName, "iPad_Launch2732x2048");
    const auto android = TDeployModuleReconciler::GetPlatformArtWork("Android", "");
    EXPECT_EQ(android[5].RemoteName, "splash_image.png");
    EXPECT_EQ(android[13].ClassName, "Android_NotificationIcon96");
}

TEST_F(ReconcileTest, MacOSDefaultsByProjectKind)
{
    // Platform and project kind decide together: kind 5 brings all four entries on OSX64 but none
    // on OSX32, and kind 1 on OSX32 brings three because the dSYM is left out.
    struct Case {
        const char* platform;
        int kind;
        int expected; // info plist, entitlements, dSYM, icns
    } cases[] = {{"OSX64", 5, 4}, {"OSX64", 1, 4}, {"OSX32", 1, 3}, {"OSX32", 5, 0}, {"OSX64", 2, 0}};
    for (const auto& c : cases) {
        // A fresh project and list for each case, so the counts do not add up over the loop.
        open(c.platform);
        project->SetProjectKind(c.kind);
        // Set in every case, so the cases expecting 0 also show that an icon value alone brings no
        // entry.
        config(c.platform)->SetValue("Icns_MainIcns", "art\\App.icns");
        ASSERT_EQ(reconcile(), rrSuccess);
        // The pattern is anchored to the start, where the class name stands, so a path containing
        // the same text cannot be counted.
        const QStringList all = entries(c.platform).filter(QRegularExpression("^ProjectOSX"));
        EXPECT_EQ(all.size(), c.expected) << c.platform << " kind " << c.kind;
        if (c.expected == 0) continue;
        EXPECT_TRUE(all.contains(QString("ProjectOSXResource|art\\App.icns|App.icns")));
        EXPECT_TRUE(all.contains(
            QString("ProjectOSXEntitlements|%1\\Debug\\App.entitlements|App.entitlements").arg(c.platform)));
        // The debug symbols are checked only here because OSX32 gets none. The local name is
        // App.dSYM, the remote name just App.
        if (QString(c.platform) == "OSX64") {
            EXPECT_TRUE(all.contains("ProjectOSXDebug|OSX64\\Debug\\App.dSYM|App"));
        }
    }
    open("OSX64");
    project->SetPersonality(sCorvanePersonality); // no Pascal interface: no macOS defaults
    // The same traits are registered for the other personality, so the missing entries come from
    // the personality and not from missing traits.
    kx::setPersonalityTraits(sCorvanePersonality, traitsObject(traits.get()));
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entries("OSX64").filter("ProjectOSX").isEmpty());
}

TEST_F(ReconcileTest, IOSDefaultsUniversalBinaryAndArtwork)
{
    open("iOSDevice64");
    // The device family selects the iPhone artwork table, so of the three images set below only
    // the two iPhone ones become entries.
    config("iOSDevice64")->SetValue("VerInfo_UIDeviceFamily", "iPhone");
    config("iOSDevice64")->SetValue("iPhone_Launch320", "art\\launch.png");
    config("iOSDevice64")->SetValue("iPhone_AppIcon57", "art\\icon57.png");
    config("iOSDevice64")->SetValue("iPad_AppIcon72", "art\\ipad72.png"); // not in the iPhone table
    // Adds the 32-bit binary as a second output: it is taken from the iOSDevice32 folder and gets
    // the remote name App.armv7 beside the 64-bit App.
    config("iOSDevice64")->SetBoolean("PQC_GenerateUniversalBinaryFile", true);
    ASSERT_EQ(reconcile(), rrSuccess);
    const QStringList all = entries("iOSDevice64");
    for (const char* e :
         {"ProjectiOSInfoPList|iOSDevice64\\Debug\\App.info.plist|Info.plist",
          "ProjectiOSDeviceResourceRules|iOSDevice64\\Debug\\ResourceRules.plist|ResourceRules.plist",
          "ProjectiOSDeviceDebug|iOSDevice64\\Debug\\App.dSYM|App",
          "ProjectOutput_iOS32|iOSDevice32\\Debug\\App|App.armv7",
          "ProjectiOSEntitlements|iOSDevice64\\Debug\\App.entitlements|App.entitlements",
          "iPhone_Launch320|art\\launch.png|Default.png", "iPhone_AppIcon57|art\\icon57.png|icon57.png"})
        EXPECT_TRUE(all.contains(e)) << e << "\n" << all.join("\n").toStdString();
    // The value is set in the configuration, but its class is not in the selected table, so no
    // entry may appear.
    EXPECT_TRUE(entriesOf("iOSDevice64", "iPad_AppIcon72").isEmpty());
    // Switching the option off has to remove the entry that the run before created, not merely
    // stop adding it.
    config("iOSDevice64")->SetBoolean("PQC_GenerateUniversalBinaryFile", false);
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entriesOf("iOSDevice64", "ProjectOutput_iOS32").isEmpty());

    // Opening again gives a new project without the values set above, so only the defaults of the
    // simulator remain.
    open("iOSSimulator");
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(entries("iOSSimulator").filter("ProjectiOS").size(), 2) << "no device files for the simulator";
}

// Adds the SDK manager to the host as an extension, so the reconciler can find Android SDKs by
// name or take the platform's default. The service is removed before the base fixture drops the
// project and resets the platforms.
class AndroidReconcileTest : public ReconcileTest {
protected:
    IPtr<PlatformSDKManager::TPlatformSDKManager> sdks{new PlatformSDKManager::TPlatformSDKManager(nullptr)};
    // The index of the registered service; -1 means that none is registered.
    int extension = -1;
    void SetUp() override
    {
        ReconcileTest::SetUp();
        // The index is kept because removal works by index and not by object.
        extension =
            AddOTAExtension(IPtr<IInterface>(static_cast<PlatformSDKManager::IPlatformSDKManager*>(sdks.get())));
    }
    void TearDown() override
    {
        RemoveOTAExtension(extension);
        ReconcileTest::TearDown();
    }
    OTASDK addAndroid(const QString& name)
    {
        // The new SDK object is handled through its common interface, and the Android part is
        // asked for separately below.
        const OTASDK sdk = (new TPlatformSDKAndroid)->CommonView();
        sdk->SetName(name);
        sdk->SetPlatformName("Android");
        const auto a = Supports<IOTAPlatformSDKAndroid>(sdk);
        a->SetNDKBasePath(dir.filePath("ndk-" + name));
        // Upper-cases the folder but keeps the last part as it was: for "second",
        // /tmp/x/ndk-second becomes /TMP/X/ndk-second. The server path thus differs from the base
        // path in case only, and the expected $(NDKBasePath) entry shows that the prefix is still
        // recognised.
        a->SetNDKGdbServerPath(dir.filePath("NDK-" + name).toUpper().replace("NDK-" + name.toUpper(), "ndk-" + name)
                               + "/prebuilt/android-arm/gdbserver/gdbserver");
        return sdks->AddPlatformSDK(sdk);
    }
};

TEST_F(AndroidReconcileTest, ConditionsBuildTypeAndGDBServer)
{
    addAndroid("first");
    addAndroid("second");
    open("Android");
    // With two SDKs registered, the project names the one to use.
    project->SetSDK("Android", "second");
    TBuildConfiguration* c = config("Android");
    // A Debug build brings the gdbserver entry and takes the native-activity libraries from the
    // debug folder.
    c->SetValue("BT_BuildType", "Debug");
    // "TRUE" here and "true" on the next line both switch their option on, so the case of the
    // value does not matter.
    c->SetValue("IncludeAndroid_Splash", "TRUE");
    c->SetValue("EL_SecureFileSharing", "true");
    c->SetValue("Android_LauncherIcon36", "art\\icon36.png");
    ASSERT_EQ(reconcile(), rrSuccess);
    const QString out = "Android\\Debug\\";
    // These entries must be present, but others may stand beside them. Both style files have the
    // remote name styles.xml, and each libnative-activity.so is deployed as libApp.so, the name of
    // the project's own output.
    QStringList expected{
        "ProjectAndroidManifest|" + out + "AndroidManifest.xml|AndroidManifest.xml",
        "AndroidSplashImageDef|" + out + "splash_image_def.xml|splash_image_def.xml",
        "AndroidSplashStyles|" + out + "styles.xml|styles.xml",
        "AndroidSplashStylesV21|" + out + "styles-v21.xml|styles.xml",
        "Android_Strings|" + out + "strings.xml|strings.xml",
        "AndroidFileProvider|" + out + "provider_paths.xml|provider_paths.xml",
        "AndroidGDBServer|$(NDKBasePath)/prebuilt/android-arm/gdbserver/gdbserver|gdbserver",
        "AndroidClassesDexFile|" + out + "classes.dex|classes.dex",
        "AndroidLibnativeArmeabiFile|$(KPX)\\lib\\android\\debug\\armeabi\\libnative-activity.so|libApp.so",
        "AndroidLibnativeMipsFile|$(KPX)\\lib\\android\\debug\\mips\\libnative-activity.so|libApp.so",
        "Android_LauncherIcon36|art\\icon36.png|ic_launcher.png",
    };
    QStringList all = entries("Android");
    for (const QString& e : expected)
        EXPECT_TRUE(all.contains(e)) << e.toStdString() << "\n" << all.join("\n").toStdString();
    // The accent colour has not been switched on yet, so its class must be absent; the second half
    // of the test turns it on.
    EXPECT_TRUE(entriesOf("Android", "Android_Colors").isEmpty());

    // Release: the gdbserver goes, the native-activity entries switch in
    // place; the splash and file-sharing switches off remove their classes
    // (the v21 styles stay).
    const auto armeabi = list->FindFiles("", "Debug", "AndroidLibnativeArmeabiFile", "Android").value(0);
    c->SetValue("BT_BuildType", "Release");
    c->SetValue("IncludeAndroid_Splash", "false");
    c->SetValue("EL_SecureFileSharing", "false");
    c->SetValue("IncludeAndroid_NotificationAccentColor", "true");
    ASSERT_EQ(reconcile(), rrSuccess);
    all = entries("Android");
    // The entry was fetched before the second run. That this same object now shows the release
    // path proves it was changed and not replaced, and the count of one below rules out a copy.
    EXPECT_EQ(armeabi->GetLocalName(), "$(KPX)\\lib\\android\\release\\armeabi\\libnative-activity.so");
    EXPECT_EQ(entriesOf("Android", "AndroidLibnativeArmeabiFile").size(), 1);
    // The bar after "AndroidSplashStyles" ends the class name; without it the filter would also
    // match AndroidSplashStylesV21, which is expected to stay.
    for (const char* gone :
         {"AndroidGDBServer", "AndroidSplashImageDef", "AndroidSplashStyles|", "AndroidFileProvider"})
        EXPECT_TRUE(all.filter(gone).isEmpty()) << gone;
    EXPECT_EQ(entriesOf("Android", "AndroidSplashStylesV21").size(), 1);
    EXPECT_EQ(entriesOf("Android", "Android_Colors").size(), 1);
}

TEST_F(AndroidReconcileTest, GDBServerWithoutAnAndroidSDKOrService)
{
    open("Android");
    config("Android")->SetValue("BT_BuildType", "Debug");
    // The project names no SDK, so the only one registered has to be found as the platform's
    // default.
    addAndroid("default");
    ASSERT_EQ(reconcile(), rrSuccess);
    ASSERT_EQ(entriesOf("Android", "AndroidGDBServer").size(), 1) << "the platform's default SDK";

    project->SetSDK("Android", "unknown"); // no such SDK: the entry goes
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entriesOf("Android", "AndroidGDBServer").isEmpty());

    // An empty name means the default SDK again, so the entry that was just removed comes back.
    project->SetSDK("Android", "");
    ASSERT_EQ(reconcile(), rrSuccess);
    ASSERT_EQ(entriesOf("Android", "AndroidGDBServer").size(), 1);
    RemoveOTAExtension(extension); // without the service nothing is done for it
    // The service is already gone, so the old index is cleared to keep TearDown from removing by
    // it a second time.
    extension = -1;
    ASSERT_EQ(reconcile(), rrSuccess);
    // The entry stays as it was: a missing service leaves the list alone, while an unknown SDK
    // name removes the entry.
    EXPECT_EQ(entriesOf("Android", "AndroidGDBServer").size(), 1);
}

TEST_F(ReconcileTest, WithoutConfigurationsTheOptionalEntriesAreLeftOut)
{
    // The last argument creates the project without build configurations, so there are no option
    // values to read.
    open("Android", "App", "Application", false);
    ASSERT_EQ(reconcile(), rrSuccess);
    QStringList classes;
    for (const auto& f : list->FindFiles("", "Debug", "", "Android")) classes << f->GetDeploymentClass();
    // The whole list is compared, order included, so any additional default would fail here.
    EXPECT_EQ(classes, QStringList({"ProjectOutput", "ProjectAndroidManifest"}))
        << "no strings, classes.dex, native-activity libraries or artwork: " << classes.join(",").toStdString();
    const auto output = list->FindFiles("", "Debug", "ProjectOutput", "Android").value(0);
    EXPECT_EQ(output->GetRemoteName("Android"), "libApp.so") << "no remote name of its own: the file name";
    // Asks the reconciler directly, without a run: with no configurations it has neither a remote
    // name nor a wish for a symbols file to offer.
    TDeployModuleReconciler r(module(), "", "", false);
    EXPECT_TRUE(r.GetValidRemoteName().isEmpty());
    EXPECT_FALSE(r.NeedsRemoteDebugSymbolsFile());
}

TEST_F(ReconcileTest, WindowsStoreDefaultsOnlyForStoreBuilds)
{
    open("Win64");
    // Set before the first run, so the logo's absence there is due to the build type and not to a
    // missing value.
    config("Win64")->SetValue("UWP_OrnithLogo44", "art\\l44.png");
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_TRUE(entriesOf("Win64", "ProjectUWPManifest").isEmpty());
    EXPECT_TRUE(entriesOf("Win64", "UWP_OrnithLogo44").isEmpty());
    // Only the build type changes between the two runs, and it brings in both the manifest and the
    // artwork.
    config("Win64")->SetValue("BT_BuildType", "AppStore");
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(entriesOf("Win64", "ProjectUWPManifest"),
              QStringList("ProjectUWPManifest|Win64\\Debug\\AppxManifest.xml|AppxManifest.xml"));
    // The remote name Logo44x44.png comes from the artwork table; the local file keeps its own
    // name l44.png.
    EXPECT_EQ(entriesOf("Win64", "UWP_OrnithLogo44"), QStringList("UWP_OrnithLogo44|art\\l44.png|Logo44x44.png"));
}

TEST_F(ReconcileTest, ProjectFilesFollowTheProject)
{
    traits->deploys = false; // the list does not follow the project's events here
    open("Linux64");
    // Unit1.pas, x.CPP and lib.jar must not become entries; the upper-case extension shows that
    // case is ignored in that choice.
    for (const char* f : {"readme.txt", "Unit1.pas", "data/config.ini", "x.CPP", "lib.jar"})
        project->AddFile(dir.filePath(QString("proj/") + f));
    ASSERT_EQ(reconcile(), rrSuccess);
    // Paths added as absolute become relative to the project folder with backslashes, and the
    // remote name is the bare file name: data/config.ini gives data\\config.ini and config.ini.
    EXPECT_EQ(entriesOf("Linux64", "ProjectFile"),
              QStringList({"ProjectFile|readme.txt|readme.txt", "ProjectFile|data\\config.ini|config.ini"}));
    // value(0) gives a null entry when nothing is found, so the assertion below guards the access
    // that follows.
    const auto readme = list->FindFiles("readme.txt", "Debug", "ProjectFile", "Linux64").value(0);
    ASSERT_TRUE(readme);
    EXPECT_EQ(readme->GetRemoteDir("Linux64"), ".\\") << "the platform's remote folder";
    // Added as readme.txt but removed as README.TXT, so the project has to match file names
    // without regard to case.
    project->RemoveFile(dir.filePath("proj/README.TXT"));
    // The first run after the removal is for Release, so the Debug list must still hold both
    // files.
    ASSERT_EQ(reconcile("", "Release"), rrSuccess);
    EXPECT_EQ(entriesOf("Linux64", "ProjectFile").size(), 2) << "only the reconciled configuration loses it";
    // The default target is Debug, so this run finally drops the entry of the removed file and
    // keeps the other.
    ASSERT_EQ(reconcile(), rrSuccess);
    EXPECT_EQ(entriesOf("Linux64", "ProjectFile"), QStringList("ProjectFile|data\\config.ini|config.ini"));
}

} // namespace
