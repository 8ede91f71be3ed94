// Deploying a project: the property string of the host's "Deploy" target
// (names escaped, the profile left out for Android), the deployment
// project file, the reconcile errors and the notifications in every case.
#include "RemoteOpsTestSupport.h"

#include "hostcore/MessageView.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/HostBuild.h"

#include "hostdesign/ProjectModel.h"
#include "shipmentmanager/DeploymentAttachment.h"
#include "shipmentmanager/DeploymentModel.h"
#include <QDirIterator>

using namespace remoteops;

namespace {

// No run-time packages: the reconcile only looks at the project output.
class NoPackagesTrait : public TInterfacedObject, public IOTARuntimePackagesTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait)
    bool GetRuntimePackages(const IPtr<IInterface>&, const QString&, const QString&, QStringList&, bool, bool) override
    {
        return false;
    }
};

// One recorded run of the target. The member order matters, because SetUp() fills the struct by
// position from the properties, ClearMessages, First and Last.
struct TargetCall {
    QMap<QString, QString> properties;
    bool clearMessages, first, last;
};

// Fixture that puts a recorder in place of the "Deploy" target and listens to both deployment
// events. A test can so check what DeployProject hands over and reports without any file being
// sent.
class DeployTest : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        // Registered for the personality that project() gives its projects. With the traits
        // cleared, the reconcile refuses, which RefusalsEndFalseWithTheirDialogs uses.
        kx::setPersonalityTraits(sOrnithPersonality, IPtr<IInterface>(new NoPackagesTrait));
        kx::setMSBuildTarget("Deploy", [this](const IPtr<IOTAProject>&, const QMap<QString, QString>& props,
                                              const TBuildControl& c, int) {
            // The call is recorded before the answer is given, so a target told to fail still
            // leaves its entry in calls_.
            calls_.append({props, c.ClearMessages, c.First, c.Last});
            return targetAnswer_;
        });
        // Writes "1:box" for a success with profile box and "0:-" for a failure without a profile.
        // The name is put in by the last arg(), so a "%41" inside it is not taken for a place
        // marker. This cookie must stay the first in the list, since TearDown() removes by
        // position.
        cookies_ << TRemoteProfileManager::Events().AfterDeploy.Add([this](bool ok, const OTAProfile& p) {
            after_ << QStringLiteral("%1:%2").arg(ok).arg(p ? p->GetName() : "-");
        });
        cookies_ << TRemoteProfileManager::Events().ProjectDeployed.Add(
            [this](const IPtr<IOTAProject>&, const OTAProfile& p) { deployed_ << (p ? p->GetName() : "-"); });
    }
    void TearDown() override
    {
        // Both handlers and the target lambda capture this fixture, so they have to be gone before
        // it is destroyed. Index 0 is AfterDeploy and index 1 is ProjectDeployed, in the order
        // SetUp() added them.
        TRemoteProfileManager::Events().AfterDeploy.Remove(cookies_[0]);
        TRemoteProfileManager::Events().ProjectDeployed.Remove(cookies_[1]);
        kx::setMSBuildTarget("Deploy", nullptr);
        kx::clearPersonalityTraits();
        handlers_.clear();
        RemoteOpsTest::TearDown();
    }
    // Builds the project "Game" with one platform, which is also its current one, and stores the
    // profile name for that platform. Only the folder "proj" is made on disk, not the project
    // file; the deployment project file needs that folder to be written. The attached deployment
    // handler is kept in handlers_ until TearDown().
    IPtr<TConfigurableProject> project(const QString& platform, const QString& profile = QString(),
                                       const QString& configuration = QStringLiteral("Debug"))
    {
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("Game"), true));
        QDir().mkpath(dir_.filePath(QStringLiteral("proj")));
        p->SetFileName(dir_.filePath(QStringLiteral("proj/Game.oproj")));
        p->SetPersonality(sOrnithPersonality);
        p->SetCurrent(platform, configuration);
        p->SetPlatforms({platform});
        p->SetApplicationType(QStringLiteral("Application"));
        p->SetProfile(platform, profile);
        handlers_.append(TDeploymentModuleHandler::AttachTo(ota(p)));
        return p;
    }
    static IPtr<IOTAProject> ota(const IPtr<TConfigurableProject>& p) { return IPtr<IOTAProject>(p.get()); }

    QList<TargetCall> calls_;
    // What the recording target returns; a test changes it before it deploys.
    bool targetAnswer_ = true;
    QStringList after_, deployed_;
    QList<int> cookies_;
    QList<IPtr<TDeploymentModuleHandler>> handlers_;
};

TEST_F(DeployTest, TargetGetsProfileConfigurationAndPlatform)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    // Names with the characters of the property string's syntax reach the
    // target as the same names, never as further properties.
    const QString name = QStringLiteral("box;Platform=Win32@$(x)%41'");
    // The target is only the recorder here, so no agent has to listen on port 1.
    const OTAProfile box = profile(*mgr, name, "Linux64", 1);
    ASSERT_TRUE(box);
    const auto p = project("Linux64", name, "Rel;Config=Debug");
    p->Configuration("Debug"); // the configuration of that name need not exist for the target
    // The configuration is given by name here. The tests that pass an empty string get the
    // project's current one, "Debug".
    ASSERT_TRUE(mgr->DeployProject(ota(p), box, "Rel;Config=Debug", "", true));
    ASSERT_EQ(calls_.size(), 1);
    // The maps must match as a whole. Unescaped, the name would break at its semicolon into
    // Profile=box and a second property Platform=Win32@..., and the configuration would likewise
    // turn into Config=Debug.
    const QMap<QString, QString> expected{{"Profile", name}, {"Config", "Rel;Config=Debug"}, {"Platform", "Linux64"}};
    EXPECT_EQ(calls_[0].properties, expected);
    // Follows the last argument of DeployProject: true here, false in
    // AndroidWithoutProfileAndFailingTarget.
    EXPECT_TRUE(calls_[0].clearMessages);
    EXPECT_FALSE(calls_[0].first);
    EXPECT_FALSE(calls_[0].last);
    EXPECT_EQ(after_, QStringList({"1:" + name}));
    EXPECT_EQ(deployed_, QStringList({name}));
    // The recorder writes no files, so the deployment project file comes from the steps around the
    // target and not from the target itself.
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath("proj/Game.deployproj")));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(DeployTest, UnwritableDeploymentFileEndsFalse)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    const auto p = project("Android");
    // project() made only the folder "proj". Moving the project to "missing", which does not
    // exist, makes writing the deployment file fail.
    p->SetFileName(dir_.filePath("missing/Game.oproj"));
    EXPECT_FALSE(mgr->DeployProject(ota(p), {}, "", "", true));
    // The write comes before the target, so its failure ends the deployment with one error dialog
    // and no target call, while AfterDeploy is still raised.
    EXPECT_TRUE(calls_.isEmpty());
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtError);
    EXPECT_EQ(after_, QStringList({"0:-"}));
}

TEST_F(DeployTest, AndroidWithoutProfileAndFailingTarget)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    const auto p = project("Android");
    targetAnswer_ = false;
    EXPECT_FALSE(mgr->DeployProject(ota(p), {}, "", "", false));
    ASSERT_EQ(calls_.size(), 1);
    // Without a profile the "Profile" key is left out altogether rather than sent empty. The empty
    // configuration argument becomes the current "Debug".
    const QMap<QString, QString> expected{{"Config", "Debug"}, {"Platform", "Android"}};
    EXPECT_EQ(calls_[0].properties, expected);
    EXPECT_FALSE(calls_[0].clearMessages);
    EXPECT_EQ(after_, QStringList({"0:-"}));
    // AfterDeploy reports every outcome tested here, but ProjectDeployed stays silent when the
    // target answers false.
    EXPECT_TRUE(deployed_.isEmpty());
}

TEST_F(DeployTest, RefusalsEndFalseWithTheirDialogs)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    // Cannot be deployed: no dialog, no target, still the notification.
    const auto win = project("Win32");
    EXPECT_FALSE(mgr->DeployProject(ota(win), {}, "", "", true));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // A personality without deployment support: the reconcile answers 4.
    kx::clearPersonalityTraits();
    const auto droid = project("Android");
    EXPECT_FALSE(mgr->DeployProject(ota(droid), {}, "", "", true));
    // The list of dialogs keeps growing during a test. The Win32 refusal added none, so this
    // single entry belongs to the Android project.
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              "Remote deployment is not supported for this project and / or the current platform.");
    EXPECT_EQ(kx::DialogScript::asked()[0].type, mtError);
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_EQ(after_, QStringList({"0:-", "0:-"}));
    EXPECT_TRUE(deployed_.isEmpty());
}

TEST_F(DeployTest, IncompleteStoreProvisioningStopsBeforeTheTarget)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    const auto p = project("Win64");
    // The values are set on the Win64 part of "Debug", the configuration and platform the project
    // has as current, since the deployment below names no other.
    TBuildConfiguration* win = p->Configuration("Debug")->PlatformConfiguration("Win64");
    win->SetValue("BT_BuildType", "AppStore");
    win->SetValue("PF_UWPDistributionType", "dtStore"); // no publisher
    EXPECT_FALSE(mgr->DeployProject(ota(p), {}, "", "", true));
    EXPECT_TRUE(calls_.isEmpty());
    // The check stops the deployment even before the deployment project file is written, not just
    // before the target.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("proj/Game.deployproj")));
    EXPECT_EQ(after_, QStringList({"0:-"}));
    // With the publisher the store build goes on, without a profile.
    win->SetValue("PF_UWPPublisher", "CN=Game");
    EXPECT_TRUE(mgr->DeployProject(ota(p), {}, "", "", true));
    ASSERT_EQ(calls_.size(), 1);
    EXPECT_EQ(calls_[0].properties, (QMap<QString, QString>{{"Config", "Debug"}, {"Platform", "Win64"}}));
}

// A project that answers nothing beyond IOTAProject: no host side, no
// platform settings, no deployment list.
class BareProject : public TInterfacedObject, public IOTAProject {
public:
    KX_INTERFACES(IOTAProject)
    explicit BareProject(const QString& platform) : platform_(platform) {}
    QString GetFileName() override { return QStringLiteral("/nowhere/Bare.oproj"); }
    QString GetProjectName() override { return QStringLiteral("Bare"); }
    QString GetCurrentPlatform() override { return platform_; }
    void SetCurrentPlatform(const QString& Platform) override { platform_ = Platform; }
    QString GetCurrentConfiguration() override { return QStringLiteral("Debug"); }
    bool GetModified() override { return false; }
    void MarkModified() override {}
    bool GetSupportMSBuild() override { return true; }
    TProjectNode GetMSProjectFile() override { return doc_.Root(); }

private:
    // Set by the constructor, so one class can stand for Android, iOS and Linux projects in the
    // test below.
    QString platform_;
    TProjectDocument doc_;
};

TEST_F(DeployTest, BareProjectsGetTheirAnswersWithoutFurtherDialogs)
{
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    const OTAProfile mac = profile(*mgr, "mac", "OSX64", 1);
    const OTAProfile lin = profile(*mgr, "lin", "Linux64", 1);
    const IPtr<IOTAProject> android(new BareProject("Android")), ios(new BareProject("iOSDevice64")),
        linux(new BareProject("Linux64"));
    EXPECT_TRUE(mgr->CanDeployProject(android, {}));
    EXPECT_FALSE(mgr->CanDeployProject(ios, mac));   // no deployment list
    EXPECT_FALSE(mgr->CanDeployProject(linux, lin)); // no platform settings
    // Refused because the project cannot be deployed, hence without a dialog. The notification
    // still carries the profile that was passed, which gives "0:lin" below.
    EXPECT_FALSE(mgr->DeployProject(linux, lin, "", "", true));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // Android may be deployed, but without a list the reconcile refuses.
    EXPECT_FALSE(mgr->DeployProject(android, {}, "", "", true));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              "Remote deployment is not supported for this project and / or the current platform.");
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_EQ(after_, QStringList({"0:lin", "0:-"}));
    QString message;
    // Starts at a value that differs from the expected 0, so the check below shows that
    // EnsureDeviceForRun really sets it.
    int help = -1;
    // A project without platform settings is no obstacle to running or compiling: the answers are
    // OK and the message stays empty.
    EXPECT_EQ(mgr->EnsureProfileForRun(linux, message), rpsOK);
    EXPECT_EQ(mgr->EnsureProfileForCompile(linux, "Linux64", message), rpsOK);
    EXPECT_EQ(mgr->EnsureDeviceForRun(android, "Android", message, help), dsOK);
    EXPECT_EQ(help, 0);
    EXPECT_TRUE(message.isEmpty());
}

// The host's own "Deploy" target against the stand-in agent over TCP.
class HostDeployTargetTest : public DeployTest {
protected:
    void SetUp() override
    {
        // The base fixture installs its recorder, which the next line takes out again. calls_
        // therefore stays empty in these tests, and they look at the agent's files and at after_
        // instead.
        DeployTest::SetUp();
        kx::setMSBuildTarget("Deploy", nullptr); // the host's own again
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"Linux64", "Android"});
        // The deployment package as the host starts it: a list's first
        // use reads the defaults and has the project file import the
        // deployment project.
        DeploymentModel::initialization();
        TDeploymentCommands::Startup();
    }
    void TearDown() override
    {
        // The handlers are released while the deployment model is still initialised. The base
        // TearDown() clears the list again, which does nothing on an empty list.
        handlers_.clear();
        DeploymentModel::finalization();
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
        DeployTest::TearDown();
    }
    // Every file below the agent's scratch folder, relative, with its bytes.
    QMap<QString, QByteArray> scratchFiles() const
    {
        QMap<QString, QByteArray> r;
        // Only files are visited, so an empty folder on the agent's side does not show up in the
        // result.
        QDirIterator it(scratch_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            r.insert(QDir(scratch_).relativeFilePath(f), ReadFile(f));
        }
        return r;
    }
};

TEST_F(HostDeployTargetTest, ListedFilesReachTheAgent)
{
    auto agent = startAgent();
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    // The target is given the profile by name only, so the manager is registered with the host as
    // a service for the length of the test. The index is needed to remove it at the end.
    const int index = AddOTAExtension(IPtr<IInterface>(static_cast<IRemoteProfileManager*>(mgr.get())));
    const OTAProfile box = profile(*mgr, "box", "Linux64", agent->port());
    const auto p = project("Linux64", "box");
    // No build runs; the project output is written by hand where the project expects it for this
    // configuration and platform.
    WriteFile(p->GetOutputFile("Debug", "Linux64"), "ELF-bytes");
    WriteFile(dir_.filePath("proj/data/readme.txt"), "read me");
    const auto d = Supports<IProjectDeployment>(ota(p));
    ASSERT_TRUE(d);
    // The local name is relative to the project's folder and uses backslashes, as does the remote
    // folder. The file still has to arrive as "Game/docs/readme.txt". Remote folder, remote name
    // and the enabled flag are all set per platform.
    const auto extra = d->CreateFile("data\\readme.txt");
    extra->SetRemoteDir("Linux64", "docs\\");
    extra->SetRemoteName("Linux64", "readme.txt");
    extra->SetEnabled("Linux64", true);
    d->AddFile(extra);

    const bool ok = mgr->DeployProject(ota(p), box, "", "", true);
    // Read before the first check, so that a failure message can list what did arrive.
    const QMap<QString, QByteArray> files = scratchFiles();
    QStringList names = files.keys();
    EXPECT_TRUE(ok) << qPrintable(names.join(','));
    // At the project root (the defaults give the project's name) + remote
    // folder + remote name.
    const QMap<QString, QByteArray> expected{{"Game/Game", "ELF-bytes"}, {"Game/docs/readme.txt", "read me"}};
    EXPECT_EQ(files, expected) << qPrintable(names.join(','));
    EXPECT_EQ(after_, QStringList({"1:box"}));

    // The agent down: false, the reason in the message view.
    kxtest::RefusingPort closed;
    // The same profile object now points at a port that refuses connections, so nothing but the
    // connection differs from the deployment that succeeded.
    impl(box)->SetPortNumber(closed.port());
    // Emptied so that the errors counted below come from the second deployment alone.
    kx::MessageView().ClearAllMessages();
    EXPECT_FALSE(mgr->DeployProject(ota(p), box, "", "", true));
    EXPECT_EQ(after_, QStringList({"1:box", "0:box"}));
    QStringList errors;
    for (const kx::HostMessage& m : kx::MessageView().Messages())
        if (m.prefix == "[Deploy]" && m.text.startsWith("error: ")) errors << m.text;
    EXPECT_GE(errors.size(), 2) << qPrintable(errors.join('\n')); // the reason, then the summary
    RemoveOTAExtension(index);
}

TEST_F(HostDeployTargetTest, MissingLocalFileFailsTheDeployButOthersAreSent)
{
    auto agent = startAgent();
    IPtr<TRemoteProfileManager> mgr(new TRemoteProfileManager(nullptr));
    const int index = AddOTAExtension(IPtr<IInterface>(static_cast<IRemoteProfileManager*>(mgr.get())));
    const OTAProfile box = profile(*mgr, "box", "Linux64", agent->port());
    const auto p = project("Linux64", "box");
    WriteFile(p->GetOutputFile("Debug", "Linux64"), "ELF-bytes");
    const auto d = Supports<IProjectDeployment>(ota(p));
    // The entry is listed and enabled, but no such file is ever written to the project's folder.
    const auto missing = d->CreateFile("data\\missing.txt");
    missing->SetRemoteDir("Linux64", "docs\\");
    missing->SetRemoteName("Linux64", "missing.txt");
    missing->SetEnabled("Linux64", true);
    d->AddFile(missing);
    EXPECT_FALSE(mgr->DeployProject(ota(p), box, "", "", true));
    // One missing file does not stop the rest: the project output arrives, and only the overall
    // result is false.
    EXPECT_EQ(ReadFile(scratch_ + "/Game/Game"), "ELF-bytes");
    EXPECT_FALSE(QFileInfo::exists(scratch_ + "/Game/docs/missing.txt"));
    EXPECT_EQ(after_, QStringList({"0:box"}));
    RemoveOTAExtension(index);
}

TEST(MSBuildPropertyString, EscapesAndParsesBack)
{
    for (const QString& v : {QString(), QStringLiteral("plain"), QStringLiteral("a;b=c"),
                             QStringLiteral("%41$(X)@(Y)'q'"), QStringLiteral("tab\there")}) {
        const QString escaped = MSBuildEscape(v);
        // The percent sign is not in this list because the escapes themselves are written with it.
        // A literal "%41" in the value must still come back as "%41" and not as "A".
        for (QChar c : {u';', u'=', u'$', u'@', u'\''}) EXPECT_FALSE(escaped.contains(c)) << qPrintable(escaped);
        EXPECT_EQ(MSBuildUnescape(escaped), v);
        // Puts the escaped value in front of another property. Had a semicolon or an equals sign
        // survived, the value would be cut short or further keys would appear in the map.
        EXPECT_EQ(ParseMSBuildProperties("K=" + escaped + ";Other=1"),
                  (QMap<QString, QString>{{"K", v}, {"Other", "1"}}));
    }
    // An escape needs two hex digits. "%zz" has none and "%4" ends too early, so both are left as
    // they are.
    EXPECT_EQ(MSBuildUnescape("%zz%4"), "%zz%4");
}

} // namespace
