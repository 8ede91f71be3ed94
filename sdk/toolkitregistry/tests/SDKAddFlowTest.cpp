// The Add-SDK flow and the remote mirror against the stand-in agent over
// TCP: default paths found by version probing, the first pull into the
// cache before the SDK is added, the store written at once, the cache
// check afterwards, and the failures that add nothing.
#include "SDKAddTestSupport.h"

using RemoteProfileManager::TRemoteProfileManager;

namespace {

IPtr<IOTAProject> addProjectUsing(const QString& platform, const QString& sdkName)
{
    const IPtr<IOTAProject> project = kx::newProject(QStringLiteral("/tmp/sdkadd/App.oproj"), platform);
    const auto platforms = Supports<IOTAProjectPlatforms>(project);
    platforms->SetSupported(platform, true);
    platforms->SetSDK(platform, sdkName);
    return project;
}

} // namespace

TEST_F(SDKAddTest, AddsAnIOSSDKAfterItsFirstPullAndChecksItsCache)
{
    makeRemoteSDK();
    writeDefaultPaths("iPhoneOS17.1.defaultsdkpaths");
    auto agent = startAgent();
    const IPtr<IOTARemoteProfile> profile = addProfile("mac", "iOSDevice64", agent->port());
    answerDialog(iosSDK(), profile);

    TPlatformSDKManager* mgr = PlatformSDKMgr();
    IPtr<IOTARemoteProfile> chosen;
    const OTASDK added = mgr->ExecuteNewSDKWizard(false, chosen, "iOSDevice64");
    ASSERT_TRUE(added);
    EXPECT_EQ(chosen.get(), profile.get());
    EXPECT_EQ(mgr->GetPlatformSDKCount("iOSDevice64"), 1);
    EXPECT_TRUE(SameSDK(mgr->GetDefaultForPlatform("iOSDevice64").get(), added.get()));
    EXPECT_EQ(added->GetSystemRoot(), "$(KPXPLATFORMSDKSDIR)\\iPhoneOS17.2.sdk");
    const auto osx = Supports<IOTAPlatformSDKOSX>(added);
    ASSERT_TRUE(osx);
    ASSERT_EQ(osx->GetPaths().size(), 2);
    EXPECT_EQ(osx->GetPaths()[1].Mask, "*.tbd");

    // The cache holds what the default paths name, below the SDK folder.
    const QString cache = sdksDir() + "/iPhoneOS17.2.sdk";
    const QStringList files = filesBelow(cache);
    EXPECT_TRUE(files.contains("usr/include/stdio.h")) << qPrintable(files.join(", "));
    EXPECT_TRUE(files.contains("usr/include/sys/types.h")) << qPrintable(files.join(", "));
    EXPECT_TRUE(files.contains("usr/lib/libSystem.dylib")) << qPrintable(files.join(", "));
    EXPECT_FALSE(files.contains("usr/lib/notes.txt")) << qPrintable(files.join(", "));
    // Nothing was written beside the SDKs folder.
    EXPECT_EQ(QDir(QFileInfo(sdksDir()).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"SDKs"}));

    // The store and the environment options were written at once.
    TPlatformSDKManager reread(AppIniFile());
    EXPECT_EQ(names(reread, "iOSDevice64"), QStringList({"iPhoneOS17.2.sdk"}));
    EXPECT_TRUE(readFile(fnAppDataDir() + "/EnvOptions.proj").contains("iPhoneOS17.2.sdk"));

    // The check before compiling: there, then emptied.
    const IPtr<IOTAProject> project = addProjectUsing("iOSDevice64", "iPhoneOS17.2.sdk");
    QString message;
    int help = 0;
    EXPECT_EQ(mgr->EnsurePlatformSDK(project, "iOSDevice64", true, message, help), sdksOK);
    EXPECT_EQ(message, QString());
    ASSERT_TRUE(QDir(cache).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(cache));
    EXPECT_EQ(mgr->EnsurePlatformSDK(project, "iOSDevice64", true, message, help), sdksIncomplete);
    EXPECT_EQ(help, 16319);
    EXPECT_EQ(message, QString("Local file cache for platform SDK \"iOS 17.2\" not found at %1.").arg(cache));
    // Before running, the cache is not looked at.
    message.clear();
    help = 0;
    EXPECT_EQ(mgr->EnsurePlatformSDK(project, "iOSDevice64", false, message, help), sdksOK);
    EXPECT_EQ(help, 0);

    // Refreshing the emptied cache over the platform's only profile.
    EXPECT_TRUE(mgr->SelectProfileToPullRemoteFiles(added));
    EXPECT_TRUE(QFile::exists(cache + "/usr/include/stdio.h"));
    EXPECT_EQ(kx::DialogScript::asked().size(), 0);
}

TEST_F(SDKAddTest, PullOverAClosedPortAddsNothing)
{
    makeRemoteSDK();
    writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
    const kxtest::RefusingPort closed;
    answerDialog(iosSDK(), addProfile("mac", "iOSDevice64", closed.port()));
    const auto clicks = closeProgressWhenWaiting();
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    EXPECT_FALSE(mgr->ExecuteNewSDKWizard(false, "iOSDevice64"));
    EXPECT_EQ(*clicks, 1); // the window showed the connection error
    EXPECT_EQ(mgr->GetPlatformSDKCount("iOSDevice64"), 0);
    TPlatformSDKManager reread(AppIniFile());
    EXPECT_EQ(reread.GetPlatformSDKCount("iOSDevice64"), 0);
}

TEST_F(SDKAddTest, FlowsThatAddNothing)
{
    makeRemoteSDK();
    auto agent = startAgent();
    const IPtr<IOTARemoteProfile> profile = addProfile("mac", "iOSDevice64", agent->port());
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    struct Case {
        const char* what;
        QString name;
        bool ok;
        bool defaults;
    };
    const Case cases[] = {
        {"no default path file anywhere", "iPhoneOS17.2.sdk", true, false},
        {"dialog cancelled", "iPhoneOS17.2.sdk", false, true},
        {"name leading up", "..", true, true},
        {"name with a separator", "x/../../evil", true, true},
        {"name with a backslash", "..\\..\\evil", true, true},
    };
    for (const Case& c : cases) {
        QFile::remove(path("bin/iPhoneOS17.defaultsdkpaths"));
        if (c.defaults) writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
        answerDialog(iosSDK(c.name), profile, c.ok);
        IPtr<IOTARemoteProfile> chosen;
        EXPECT_FALSE(mgr->ExecuteNewSDKWizard(false, chosen, "iOSDevice64")) << c.what;
        // The profile is handed out only with a prepared SDK (or when the
        // dialog chose one and only the default paths were missing).
        if (c.defaults) {
            EXPECT_FALSE(chosen) << c.what;
        }
        EXPECT_EQ(mgr->GetPlatformSDKCount("iOSDevice64"), 0) << c.what;
        EXPECT_TRUE(agent->calls("ListFilesEx").isEmpty()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sdksDir()).absolutePath() + "/evil"));
    // No dialog unit: nothing.
    ExecuteNewSDKDialogFunc = nullptr;
    EXPECT_FALSE(mgr->ExecuteNewSDKWizard(true, "iOSDevice64"));
}

TEST_F(SDKAddTest, AndroidAndWindowsSDKsAreAddedWithoutAPull)
{
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    // An Android SDK without an NDK API folder goes through the wizard's
    // update run; one that did not complete is not added.
    auto* droid = new TPlatformSDKAndroid;
    const OTASDK android = droid->CommonView();
    android->SetName("Android SDK 26");
    android->SetPlatformName("Android");
    int updates = 0;
    UpdateAndroidSDKFunc = [&](const OTASDK& sdk) {
        ++updates;
        Supports<IOTAPlatformSDKAndroid>(sdk)->SetNDKApiPath(path("ndk/platforms/android-19"));
        return updates > 1;
    };
    answerDialog(android, nullptr);
    EXPECT_FALSE(mgr->ExecuteNewSDKWizard(false, "Android"));
    EXPECT_EQ(mgr->GetPlatformSDKCount("Android"), 0);
    droid->SetNDKApiPath(QString());
    const OTASDK added = mgr->ExecuteNewSDKWizard(false, "Android");
    ASSERT_TRUE(added);
    EXPECT_EQ(updates, 2);
    // With its NDK API folder set, no update run.
    auto* droid2 = new TPlatformSDKAndroid;
    const OTASDK android2 = droid2->CommonView();
    android2->SetName("Android SDK 28");
    android2->SetPlatformName("Android");
    droid2->SetNDKApiPath("/ndk/platforms/android-21");
    answerDialog(android2, nullptr, true, false);
    ASSERT_TRUE(mgr->ExecuteNewSDKWizard(false, "Android"));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(names(*mgr, "Android"), QStringList({"Android SDK 26", "Android SDK 28"}));

    const OTASDK win = described("Windows 10 SDK", "Win64");
    answerDialog(win, nullptr);
    ASSERT_TRUE(mgr->ExecuteNewSDKWizard(true, "Win64"));
    TPlatformSDKManager reread(AppIniFile());
    EXPECT_EQ(names(reread, "Android"), QStringList({"Android SDK 26", "Android SDK 28"}));
    EXPECT_EQ(names(reread, "Win64"), QStringList({"Windows 10 SDK"}));
    // A working copy without a store adds without writing it.
    TPlatformSDKManager copy(nullptr);
    answerDialog(described("Copy only", "Win32"), nullptr);
    ASSERT_TRUE(copy.ExecuteNewSDKWizard(false, "Win32"));
    TPlatformSDKManager again(AppIniFile());
    EXPECT_EQ(again.GetPlatformSDKCount("Win32"), 0);
}

TEST_F(SDKAddTest, SelectingTheProfileToPullFrom)
{
    makeRemoteSDK();
    writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
    auto agent = startAgent();
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    OTASDK sdk = iosSDK();
    sdk->SetSystemRoot("$(KPXPLATFORMSDKSDIR)\\iPhoneOS17.2.sdk");
    Supports<IOTAPlatformSDKOSX>(sdk)->SetPaths(mgr->GetDefaultPaths(sdk));

    EXPECT_FALSE(mgr->SelectProfileToPullRemoteFiles(OTASDK()));
    // No profile for the platform: nothing to pull over.
    EXPECT_FALSE(mgr->SelectProfileToPullRemoteFiles(sdk));

    // Two profiles: the chooser again, cancelled.
    addProfile("one", "iOSDevice64", agent->port());
    addProfile("two", "iOSDevice64", agent->port());
    kx::DialogScript::clearAsked();
    kx::DialogScript::push(mrCancel);
    EXPECT_FALSE(mgr->SelectProfileToPullRemoteFiles(sdk, "iOSDevice64"));
    EXPECT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(agent->calls("ListFilesEx").isEmpty());

    // The options page's working copy decides while it is set: one profile.
    const IPtr<TRemoteProfileManager> working(new TRemoteProfileManager(nullptr));
    TOTARemoteProfileCredential none;
    working->AddProfile("only", "iOSDevice64", "127.0.0.1", agent->port(), none, QString(), {}, false);
    mgr->SetProfileMgr(
        IPtr<IOTARemoteProfileServices>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(working.get())));
    kx::DialogScript::clearAsked();
    EXPECT_TRUE(mgr->SelectProfileToPullRemoteFiles(sdk));
    EXPECT_EQ(kx::DialogScript::asked().size(), 0);
    EXPECT_TRUE(QFile::exists(sdksDir() + "/iPhoneOS17.2.sdk/usr/lib/libSystem.dylib"));
    // The pull ran through the process-wide service with this instance's
    // auto-close setting.
    mgr->SetAutoCloseProgressDialog(false);
    EXPECT_TRUE(mgr->SelectProfileToPullRemoteFiles(sdk));
    EXPECT_FALSE(RemoteProfileManager::RemoteProfileMgr()->FAutoCloseProgressDialog);
    mgr->SetProfileMgr(nullptr);
    mgr->SetAutoCloseProgressDialog(true);

    // Without the host's services: false.
    kx::resetIDEServices();
    EXPECT_FALSE(mgr->SelectProfileToPullRemoteFiles(sdk));
}

TEST_F(SDKAddTest, NamesFromTheAgentNeverLeaveTheSDKsFolder)
{
    const QString remote = makeRemoteSDK();
    writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
    const QString tsDate = QStringLiteral("738000");
    QJsonArray listing{remote + "/usr/include"};
    for (const QString& n : {QStringLiteral("..\\..\\..\\evil1.h"), QStringLiteral("sub/../../../../evil2.h"),
                             QStringLiteral("/evil3.h"), QStringLiteral("ok.h")})
        for (const QString& v :
             {n, QStringLiteral("32"), tsDate, QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("f")})
            listing.append(v);
    const QJsonObject scripts{
        {"ListFilesEx", QJsonObject{{"result", listing}}},
        {"GetFile", QJsonObject{{"streamBytes", 3}, {"out", QJsonObject{{"Size", 3}}}}},
    };
    auto agent = startAgent({{"scripts", scripts}});
    answerDialog(iosSDK(), addProfile("mac", "iOSDevice64", agent->port()));
    const auto clicks = closeProgressWhenWaiting();
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    // The refused names are errors of the pull; the plain one arrives.
    ASSERT_TRUE(mgr->ExecuteNewSDKWizard(false, "iOSDevice64"));
    EXPECT_EQ(*clicks, 1);
    QDirIterator inside(sdksDir(), {"ok.h"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(inside.hasNext());
    // Nothing named by the agent lies outside the SDKs folder.
    for (const QString& top : {QFileInfo(sdksDir()).absolutePath() + "/..", tmp.path()}) {
        QDirIterator it(top, {"evil*"}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << qPrintable(it.hasNext() ? it.next() : QString());
    }
    EXPECT_FALSE(QFileInfo::exists("/evil3.h"));
}

TEST_F(SDKAddTest, AgentWithoutTheSDKsFilesShowsTheErrorsAndTheCheckFindsTheCacheEmpty)
{
    // The agent runs but the SDK is not on its host.
    writeDefaultPaths("iPhoneOS17.defaultsdkpaths");
    auto agent = startAgent();
    answerDialog(iosSDK(), addProfile("mac", "iOSDevice64", agent->port()));
    const auto clicks = closeProgressWhenWaiting();
    TPlatformSDKManager* mgr = PlatformSDKMgr();
    const OTASDK added = mgr->ExecuteNewSDKWizard(false, "iOSDevice64");
    EXPECT_EQ(*clicks, 1); // the window listed the missing folders
    // The pull itself reached the agent, so the SDK is kept; its cache is
    // empty and the check before compiling says so.
    ASSERT_TRUE(added);
    EXPECT_TRUE(filesBelow(sdksDir()).isEmpty()) << qPrintable(filesBelow(sdksDir()).join(", "));
    QString message;
    int help = 0;
    const IPtr<IOTAProject> project = kx::newProject(QStringLiteral("/tmp/sdkadd/Empty.oproj"), "iOSDevice64");
    Supports<IOTAProjectPlatforms>(project)->SetSDK("iOSDevice64", "iPhoneOS17.2.sdk");
    EXPECT_EQ(mgr->EnsurePlatformSDK(project, "iOSDevice64", true, message, help), sdksIncomplete);
    EXPECT_EQ(help, 16319);
    EXPECT_TRUE(message.startsWith("Local file cache for platform SDK \"iOS 17.2\" not found at "))
        << qPrintable(message);
}
