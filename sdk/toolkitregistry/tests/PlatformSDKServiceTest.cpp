// The service as the host and other packages reach it: by interface id
// through the IDE services object (every version answers one table), the
// environment options it writes (evaluated by xbuild), the options dialog
// it opens, the unit's variable, a profile's agent client rooted at an
// SDK, and the package loaded by the host.
#include "SDKTestSupport.h"
#include "kxtest/HostReport.h"

#include "hostdesign/HostBuild.h"
#include "hostdesign/OptionsDialog.h"
#include "hostdesign/RegistrationHandles.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Reaches the SDK manager from outside: through the IDE services object, through the environment
// options it writes, through the options dialog and through a remote profile's client. The manager
// tests add SDKs first and then look at what another party sees, be it an interface pointer, a
// property in a file or a value computed by xbuild. For the options file the order is fixed:
// UpdateChanges hands over the values, SaveEnvironmentOptions writes them, and only then can the
// file be read or evaluated. The last test runs the host and reads its report.
class PlatformSDKService : public SDKTest {};

TEST_F(PlatformSDKService, EveryIdAnswersOneTable)
{
    const IPtr<TPlatformSDKManager> mgr(new TPlatformSDKManager(nullptr));
    const OTASDK droid = mgr->AddPlatformSDK(described("Droid", "Android"));
    Supports<IOTAPlatformSDKAndroid>(droid)->SetJDKKeyToolPath("/usr/bin/keytool");
    // Once added as an extension, this manager is the one that the queries on KestrixIDEServices()
    // below find.
    kx::ExtensionHandle handle = kx::addExtension(IPtr<IInterface>(static_cast<IPlatformSDKManager*>(mgr.get())));
    const auto v180 = Supports<IOTAPlatformSDKServices180>(KestrixIDEServices());
    ASSERT_TRUE(v180);
    // The SDK was added as "Droid": the lookup by name ignores letter case, and it returns the
    // held object rather than a copy.
    EXPECT_TRUE(SameSDK(v180->GetPlatformSDK(QString("droid")).get(), droid.get()));
    const auto current = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    // The static types differ, so plain addresses are compared. Equal addresses mean that both
    // versions are the same interface pointer, not separate parts of the object.
    EXPECT_EQ(static_cast<void*>(current.get()), static_cast<void*>(v180.get()));
    EXPECT_EQ(static_cast<void*>(Supports<IPlatformSDKManager>(current).get()), static_cast<void*>(current.get()));
    EXPECT_TRUE(Supports<IOTAPlatformSDKServices190>(current));
    EXPECT_TRUE(Supports<IOTAPlatformSDKServices210>(current));
    // What the other pieces call: the count, the default and its key tool.
    EXPECT_EQ(current->GetPlatformSDKCount("Android"), 1);
    EXPECT_EQ(current->GetPlatformSDKCount("iOSDevice64"), 0);
    const auto android = Supports<IOTAPlatformSDKAndroid>(current->GetDefaultForPlatform("Android"));
    ASSERT_TRUE(android);
    EXPECT_EQ(android->GetJDKKeyToolPath(), "/usr/bin/keytool");
    EXPECT_FALSE(current->GetDefaultForPlatform("Win32"));
    EXPECT_TRUE(Supports<IPlatformSDKManager>(current)->GetPlatformSDKName("any.sdk").isEmpty());
    handle.reset();
}

TEST_F(PlatformSDKService, UnitPublishesTheCacheRoot)
{
    EXPECT_EQ(EnvironmentList().Value("KPXPLATFORMSDKSDIR"), fnBaseDocumentsDir(false) + "/SDKs");
    // Two calls must give one shared manager, not a new one each time.
    EXPECT_EQ(PlatformSDKMgr(), PlatformSDKMgr());
}

TEST_F(PlatformSDKService, EditOpensTheSDKManagerPage)
{
    QString selectedWhileOpen;
    // Runs in place of the dialog. The selected name has to be caught here, because it is empty
    // again once EditPlatformSDK returns, even after a cancel.
    kx::setOptionsDialogRunner([&](kx::OptionsDialogState&) {
        selectedWhileOpen = TPlatformSDKManager::FSelectedPlatformSDK;
        return mrCancel;
    });
    TPlatformSDKManager mgr(nullptr);
    mgr.EditPlatformSDK("MacOSX10.15");
    // The runner refers to a local variable of this test, so it must not stay installed after the
    // test ends.
    kx::setOptionsDialogRunner(nullptr);
    EXPECT_EQ(kx::lastOptionsDialogPage(), "Deployment.SDK Manager");
    EXPECT_EQ(selectedWhileOpen, "MacOSX10.15");
    EXPECT_TRUE(mgr.GetSelectedPlatformSDK().isEmpty());
}

// $(PlatformSDK) and $(DefaultPlatformSDK) for one platform, as xbuild sees them.
QStringList evaluate(const QString& xbuild, const QString& envFile, const QString& platform)
{
    QTemporaryDir dir;
    QFile w(dir.filePath("wrapper.proj"));
    if (!w.open(QIODevice::WriteOnly)) return {};
    // The wrapper imports the options file and prints both properties. The brackets keep an empty
    // value recognisable, as "SDK=[] DEFAULT=[]".
    w.write(QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" "
                           "DefaultTargets=\"Show\">\n  <Import Project=\"%1\"/>\n"
                           "  <Target Name=\"Show\"><Message Importance=\"high\" "
                           "Text=\"SDK=[$(PlatformSDK)] DEFAULT=[$(DefaultPlatformSDK)]\"/></Target>\n</Project>\n")
                .arg(envFile.toHtmlEscaped())
                .toUtf8());
    w.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The conditions in the options file compare $(Platform), so this global property chooses
    // which entries apply.
    p.start(xbuild, {"/nologo", "/verbosity:minimal", "/p:Platform=" + platform, w.fileName()});
    // False after two minutes or when xbuild did not start. The empty list then fails the caller's
    // comparison with two values.
    if (!p.waitForFinished(120000)) return {};
    const QString out = QString::fromUtf8(p.readAll());
    // Each group stops at the first "]": "SDK=[Mac] DEFAULT=[Droid]" gives "Mac" and "Droid".
    const auto m = QRegularExpression(R"(SDK=\[([^\]]*)\] DEFAULT=\[([^\]]*)\])").match(out);
    EXPECT_TRUE(m.hasMatch()) << qPrintable(out);
    return {m.captured(1), m.captured(2)};
}

TEST_F(PlatformSDKService, EnvironmentOptionsPerPlatform)
{
    // Built on a store, unlike the managers made with nullptr, whose UpdateChanges writes no
    // options.
    TPlatformSDKManager mgr(AppIniFile());
    mgr.AddPlatformSDK(described("Mac", "OSX64;OSX32"));
    mgr.AddPlatformSDK(described("Droid", "Android"));
    {
        TEnvFileWriter& w = BeginEnvFileSave();
        // An entry for a platform that has no SDK here. UpdateChanges must take it out, not merely
        // leave it alone.
        w.SetProperty("PlatformSDK", "stale", "'$(PlatformSDK)'=='' And '$(Platform)'=='Win64'");
        EndEnvFileSave();
    }
    mgr.UpdateChanges(); // the options and the store
    SaveEnvironmentOptions();
    const QString env = EnvOptionsFileName();
    expectWellFormed(env);
    // The group "OSX64;OSX32" gives an entry under each platform's condition. The test for an
    // empty property lets a value set earlier, for instance by a project, win.
    EXPECT_EQ(ReadEnvOption("PlatformSDK", "'$(PlatformSDK)'=='' And '$(Platform)'=='OSX32'"), "Mac");
    // The flag starts as the opposite of what is expected, here and below, so a read that leaves
    // it untouched fails the check.
    bool found = true;
    ReadEnvOption("PlatformSDK", "'$(PlatformSDK)'=='' And '$(Platform)'=='Win64'", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(ReadEnvOption("DefaultPlatformSDK", "'$(Platform)'=='Android'"), "Droid");
    found = false;
    // The default is written even for a platform without an SDK, as an empty value. Only the flag
    // tells that from a missing entry, since both read as "".
    EXPECT_EQ(ReadEnvOption("DefaultPlatformSDK", "'$(Platform)'=='Win32'", &found), "");
    EXPECT_TRUE(found);

    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    // The skip ends the test here, after the checks on the file itself have already run.
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    EXPECT_EQ(evaluate(xbuild, env, "OSX64"), (QStringList{"Mac", "Mac"}));
    EXPECT_EQ(evaluate(xbuild, env, "OSX32"), (QStringList{"Mac", "Mac"}));
    EXPECT_EQ(evaluate(xbuild, env, "Android"), (QStringList{"Droid", "Droid"}));
    EXPECT_EQ(evaluate(xbuild, env, "Win64"), (QStringList{"", ""}));
}

// SDK names are MSBuild text in the file: escaped, and an MSBuild
// evaluator reads them back as they are (xbuild, which unescapes a
// property's value twice, for a name without "%", "$(" and "@(").
TEST_F(PlatformSDKService, SDKNamesInTheEnvironmentOptionsReadBackAsTheyAre)
{
    // In MSBuild ";" separates list items and the apostrophe delimits strings in conditions, so
    // this name needs escaping in the file.
    const QString name = QStringLiteral("sdk;it's");
    TPlatformSDKManager mgr(AppIniFile());
    mgr.AddPlatformSDK(described(name, "Android"));
    mgr.UpdateChanges();
    SaveEnvironmentOptions();
    EXPECT_EQ(ReadEnvOption("PlatformSDK", "'$(PlatformSDK)'=='' And '$(Platform)'=='Android'"),
              MSBuildEscapeText(name));
    EXPECT_EQ(ReadEnvOption("DefaultPlatformSDK", "'$(Platform)'=='Android'"), MSBuildEscapeText(name));
    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
    EXPECT_EQ(evaluate(xbuild, EnvOptionsFileName(), "Android"), (QStringList{name, name}));
}

TEST_F(PlatformSDKService, ProfileClientRootedAtTheSDK)
{
    using RemoteProfileManager::IRemoteProfile;
    using RemoteProfileManager::TRemoteProfile;
    QTemporaryDir dir;
    // The system roots below use this variable, so expanding them leads into the temporary
    // directory.
    qputenv("KXTEST_SDKS", dir.path().toUtf8());
    const IPtr<IRemoteProfile> profile(new TRemoteProfile("mac", "OSX64", "localhost", 64211, {}, QString(), {}));
    const IPtr<IOTAPlatformSDKOSX> mac(new TPlatformSDKOSX);
    // The root ends with the remote path in another letter case. That tail is cut off, the
    // backslashes become slashes and one slash closes the result: ".../MacOSX10.15.sdk/".
    mac->SetSystemRoot("$(KXTEST_SDKS)\\MacOSX10.15.sdk\\REMOTE\\Path");
    mac->SetRemotePath("\\remote\\path");
    // As the service hands SDKs out: the common view.
    auto* client = profile->GetClient(Supports<IOTAPlatformSDK>(mac), true);
    ASSERT_TRUE(client);
    EXPECT_EQ(client->GetSysRoot(), dir.path() + "/MacOSX10.15.sdk/");
    // Each GetClient is paired with a release before the profile is asked for the next SDK.
    profile->ReleaseClient();

    const IPtr<IOTAPlatformSDKLinux> lx(new TPlatformSDKLinux);
    lx->SetSystemRoot("$(KXTEST_SDKS)/ubuntu");
    client = profile->GetClient(Supports<IOTAPlatformSDK>(lx), true);
    // No remote path is set here, so nothing is cut from the root.
    EXPECT_EQ(client->GetSysRoot(), dir.path() + "/ubuntu/");
    profile->ReleaseClient();

    const IPtr<IOTAPlatformSDKAndroid> droid(new TPlatformSDKAndroid);
    droid->SetSystemRoot("$(KXTEST_SDKS)/android");
    client = profile->GetClient(Supports<IOTAPlatformSDK>(droid), true);
    // An Android SDK does not root the client, even though its system root is set.
    EXPECT_FALSE(client->GetSysRoot().startsWith(dir.path()));
    profile->ReleaseClient();
    qunsetenv("KXTEST_SDKS");
}

TEST(ToolkitRegistryPackage, TheHostLoadsItAfterConnectionProfiles)
{
    const kxtest::HostReport r = kxtest::runHostReport();
    const QString& out = r.out;
    const QString& err = r.err;
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(err);
    const qsizetype profiles = out.indexOf("connectionprofiles: registered");
    const qsizetype sdk = out.indexOf("toolkitregistry: registered");
    ASSERT_GE(profiles, 0) << qPrintable(out);
    // indexOf gives -1 for a missing text, so being greater than a position of at least 0 proves
    // both that the line is there and that it comes later.
    ASSERT_GT(sdk, profiles) << qPrintable(out);
    const QString section = r.section(sdk);
    EXPECT_TRUE(section.contains("connectionprofiles")) << qPrintable(section);
    EXPECT_FALSE(err.contains("toolkitregistry")) << qPrintable(err);
}

} // namespace
