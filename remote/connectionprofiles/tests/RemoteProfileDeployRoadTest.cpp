// Project > Deploy from end to end: the deployment package started as the
// host starts it, DeployProject through the host's own "Deploy" target, and
// the files on the stand-in agent (an iOS profile kept under "OSX64") or,
// for Android without a profile, through the local agent.  xbuild, a real
// MSBuild evaluator, reads the same project and deployment project: its
// DeployFile items are exactly the files that arrived.
#include "RemoteOpsTestSupport.h"

#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/HostBuild.h"
#include "hostdesign/ProjectModel.h"
#include "shipmentmanager/DeploymentAttachment.h"
#include "shipmentmanager/DeploymentModel.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace remoteops;

namespace {

class NoRuntimePackages : public TInterfacedObject, public IOTARuntimePackagesTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait)
    bool GetRuntimePackages(const IPtr<IInterface>&, const QString&, const QString&, QStringList&, bool, bool) override
    {
        return false;
    }
};

// A file as the agent holds it: its place below the scratch folder.
using FileTree = QMap<QString, QByteArray>;

FileTree filesBelow(const QString& root)
{
    FileTree r;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        r.insert(QDir(root).relativeFilePath(f), ReadFile(f));
    }
    return r;
}

struct XbuildItem {
    QString include, remoteDir, remoteName;
};

// The DeployFile items xbuild finds in the project for a platform and
// configuration.  A wrapper beside the project shares its name, so
// $(MSBuildProjectName) and the project folder are the project's.
QList<XbuildItem> xbuildDeployFiles(const QString& xbuild, const QString& projectFile, const QString& platform,
                                    const QString& config)
{
    const QFileInfo fi(projectFile);
    const QString wrapper = fi.absolutePath() + "/" + fi.completeBaseName() + ".xbuildcheck";
    QFile w(wrapper);
    if (!w.open(QIODevice::WriteOnly)) return {};
    w.write(QStringLiteral(
                "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\" DefaultTargets=\"Show\">\n"
                "  <Import Project=\"%1\"/>\n"
                "  <Target Name=\"Show\"><Message Importance=\"high\" "
                "Text=\"DF|%(DeployFile.Identity)|%(DeployFile.RemoteDir)|%(DeployFile.RemoteName)|\"/></Target>\n"
                "</Project>\n")
                .arg(fi.fileName().toHtmlEscaped())
                .toUtf8());
    w.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xbuild, {"/nologo", "/verbosity:minimal", "/p:Platform=" + platform, "/p:Config=" + config, wrapper});
    EXPECT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAll());
    QFile::remove(wrapper);
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(out);
    QList<XbuildItem> r;
    static const QRegularExpression line(QStringLiteral("DF\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|"));
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) r.append({m.captured(1), m.captured(2), m.captured(3)});
    }
    return r;
}

// Where a listed file lands below a root: its remote folder (a rooted one
// taken below the root) and name.
QString placeOf(const QString& remoteDir, const QString& remoteName)
{
    QString dir = QString(remoteDir).replace('\\', '/');
    while (dir.startsWith('/')) dir.remove(0, 1);
    return QDir::cleanPath(dir + "/" + remoteName);
}

class DeployRoadTest : public RemoteOpsTest {
protected:
    void SetUp() override
    {
        RemoteOpsTest::SetUp();
        kx::setPersonalityTraits(sOrnithPersonality, IPtr<IInterface>(new NoRuntimePackages));
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"iOSDevice64", "Android", "Linux64"});
        DeploymentModel::initialization();
        TDeploymentCommands::Startup();
        extension_ = AddOTAExtension(IPtr<IInterface>(static_cast<IRemoteProfileManager*>(mgr_.get())));
        kx::MessageView().ClearAllMessages();
    }
    void TearDown() override
    {
        RemoveOTAExtension(extension_);
        handlers_.clear();
        DeploymentModel::finalization();
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
        kx::clearPersonalityTraits();
        RemoteOpsTest::TearDown();
    }
    // A project on the platform with its output built and one file of its
    // own in the deployment list.
    IPtr<TConfigurableProject> project(const QString& platform, const QString& profileName)
    {
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("Game"), true));
        QDir().mkpath(dir_.filePath("proj"));
        p->SetFileName(dir_.filePath("proj/Game.oproj"));
        p->SetCurrent(platform, QStringLiteral("Debug"));
        p->SetPlatforms({platform});
        p->SetProfile(platform, profileName);
        if (platform == "Android") // a shared library, as the Android compiler names it
            p->SetOutputFile("Debug", platform, dir_.filePath("proj/Android/Debug/libGame.so"));
        handlers_.append(TDeploymentModuleHandler::AttachTo(IPtr<IOTAProject>(p.get())));
        WriteFile(p->GetOutputFile("Debug", platform), "binary of " + platform.toUtf8());
        WriteFile(dir_.filePath("proj/data/readme.txt"), "read me");
        const auto d = Supports<IProjectDeployment>(IPtr<IOTAProject>(p.get()));
        const auto extra = d->CreateFile("data\\readme.txt");
        extra->SetRemoteDir(platform, "docs\\");
        extra->SetRemoteName(platform, "readme.txt");
        extra->SetEnabled(platform, true);
        d->AddFile(extra);
        return p;
    }
    // What the build would have made: after a first reconcile every listed
    // file of the project's folder exists; product files from outside it
    // (the SDK's libraries) are switched off.
    void build(const IPtr<TConfigurableProject>& p, const QString& platform)
    {
        const auto d = Supports<IProjectDeployment>(IPtr<IOTAProject>(p.get()));
        ASSERT_EQ(d->Reconcile("Debug", platform, false), rrSuccess);
        const QString folder = QDir(dir_.filePath("proj")).absolutePath();
        for (const auto& f : d->GetFiles()) {
            if (!f->GetEnabled(platform)) continue;
            QString local = QString(ExpandRootMacro(f->GetLocalName())).replace('\\', '/');
            if (QDir::isRelativePath(local)) local = QDir::cleanPath(folder + "/" + local);
            if (!local.startsWith(folder + "/")) f->SetEnabled(platform, false);
            else if (!QFileInfo::exists(local)) WriteFile(local, "made for " + QFileInfo(local).fileName().toUtf8());
        }
    }
    // Every DeployFile item xbuild sees lies at its place in the tree with
    // the local file's bytes, and nothing else is there.
    void expectXbuildAgrees(const IPtr<TConfigurableProject>& p, const QString& platform, const FileTree& tree)
    {
        const QString xbuild = QStandardPaths::findExecutable("xbuild");
        if (xbuild.isEmpty()) GTEST_SKIP() << "xbuild (mono-xbuild) is not installed";
        const QList<XbuildItem> items = xbuildDeployFiles(xbuild, p->GetFileName(), platform, "Debug");
        ASSERT_FALSE(items.isEmpty());
        FileTree expected;
        for (const XbuildItem& i : items)
            expected.insert(placeOf(i.remoteDir, i.remoteName),
                            ReadFile(QDir(dir_.filePath("proj")).filePath(QString(i.include).replace('\\', '/'))));
        EXPECT_EQ(tree, expected);
    }
    // The message view and the dialogs asked, for failure texts.
    static std::string said()
    {
        QStringList r;
        for (const kx::HostMessage& m : kx::MessageView().Messages()) r << kx::TMessageView::Format(m);
        for (const auto& d : kx::DialogScript::asked()) r << "dialog: " + d.text;
        return r.join('\n').toStdString();
    }
    int puts(const StandInAgentProcess& agent) const
    {
        return int(agent.calls("PutFile").size() + agent.calls("PutFileEx").size());
    }

    IPtr<TRemoteProfileManager> mgr_{new TRemoteProfileManager(nullptr)};
    int extension_ = -1;
    QList<IPtr<TDeploymentModuleHandler>> handlers_;
};

TEST_F(DeployRoadTest, IOSProjectWithItsProfileUnderOSX64)
{
    auto agent = startAgent();
    const OTAProfile mac = profile(*mgr_, "mac", "OSX64", agent->port());
    const auto p = project("iOSDevice64", "mac");
    const IPtr<IOTAProject> ota(p.get());
    build(p, "iOSDevice64");
    QList<bool> after;
    EventHandler h(TRemoteProfileManager::Events().AfterDeploy, [&](bool ok, const OTAProfile&) { after << ok; });

    ASSERT_TRUE(mgr_->DeployProject(ota, mac, "", "", true)) << said();
    const FileTree first = filesBelow(scratch_);
    EXPECT_EQ(first.value("Game.app/Game"), "binary of iOSDevice64");
    EXPECT_EQ(first.value("Game.app/docs/readme.txt"), "read me");
    expectXbuildAgrees(p, "iOSDevice64", first);

    // Again: nothing changed, nothing is sent.
    const int sent = puts(*agent);
    EXPECT_GT(sent, 0);
    ASSERT_TRUE(mgr_->DeployProject(ota, mac, "", "", true));
    EXPECT_EQ(puts(*agent), sent);
    EXPECT_EQ(filesBelow(scratch_), first);
    EXPECT_EQ(after, (QList<bool>{true, true}));
}

TEST_F(DeployRoadTest, RefusedPasswordFailsWithTheReason)
{
    auto agent = startAgent({{"password", "right"}});
    const OTAProfile mac = mgr_->AddProfile("mac", "OSX64", "127.0.0.1", agent->port(), password("wrong"),
                                            dir_.filePath("mirror/mac"), {}, false);
    const auto p = project("iOSDevice64", "mac");
    QList<bool> after;
    EventHandler h(TRemoteProfileManager::Events().AfterDeploy, [&](bool ok, const OTAProfile&) { after << ok; });
    EXPECT_FALSE(mgr_->DeployProject(IPtr<IOTAProject>(p.get()), mac, "", "", true));
    EXPECT_EQ(after, QList<bool>{false});
    EXPECT_TRUE(filesBelow(scratch_).isEmpty());
    QStringList errors;
    for (const kx::HostMessage& m : kx::MessageView().Messages())
        if (m.prefix == "[Deploy]" && m.text.startsWith("error: ")) errors << m.text;
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.join('\n').contains("password", Qt::CaseInsensitive)) << qPrintable(errors.join('\n'));
}

TEST_F(DeployRoadTest, AndroidWithoutProfileThroughTheLocalAgent)
{
    const auto p = project("Android", QString());
    const IPtr<IOTAProject> ota(p.get());
    build(p, "Android");
    const QString staging = dir_.filePath("proj/Android/Debug");
    const FileTree built = filesBelow(staging);
    ASSERT_TRUE(mgr_->DeployProject(ota, {}, "", "", true)) << said();
    const FileTree tree = filesBelow(staging);
    EXPECT_EQ(tree.value("Game/docs/readme.txt"), "read me") << qPrintable(QStringList(tree.keys()).join(','));
    FileTree deployed = tree; // what the deploy added to what the build made
    for (const QString& made : built.keys()) deployed.remove(made);
    expectXbuildAgrees(p, "Android", deployed);
}

// File names that are MSBuild text ("%41", "$(Config)", "@(Items)", ";",
// "'") deploy under their own names with their own bytes, and a file of a
// configuration whose name holds a "'" changes no condition.  Then an
// entry whose remote folder climbs out of the remote root is refused with
// its name: nothing is sent for it, the others still go.
TEST_F(DeployRoadTest, NamesAreTakenAsTheyStandAndAFolderLeavingTheRootIsRefused)
{
    auto agent = startAgent();
    const OTAProfile mac = profile(*mgr_, "mac", "OSX64", agent->port());
    const auto p = project("iOSDevice64", "mac");
    const IPtr<IOTAProject> ota(p.get());
    const auto d = Supports<IProjectDeployment>(ota);
    const auto listed = [&](const QString& name, const QString& configuration, const QString& remoteDir) {
        WriteFile(dir_.filePath("proj/data/" + name), "bytes of " + name.toUtf8());
        const auto f = d->CreateFile(configuration, "iOSDevice64", "data\\" + name);
        f->SetRemoteDir("iOSDevice64", remoteDir);
        f->SetRemoteName("iOSDevice64", name);
        f->SetEnabled("iOSDevice64", true);
    };
    // The files the unescaped names would have stood for.
    WriteFile(dir_.filePath("proj/data/aA.txt"), "another file");
    WriteFile(dir_.filePath("proj/data/cfgDebug.txt"), "another file");
    const QStringList names = {"a%41.txt", "cfg$(Config).txt", "at@(DeployFile).txt", "semi;colon.txt", "quote'x.txt"};
    for (const QString& name : names) listed(name, QString(), "docs\\");
    listed("release.txt", "Rel'ease", "docs\\");
    build(p, "iOSDevice64");

    ASSERT_TRUE(mgr_->DeployProject(ota, mac, "", "", true)) << said();
    const FileTree tree = filesBelow(scratch_);
    for (const QString& name : names)
        EXPECT_EQ(tree.value("Game.app/docs/" + name), "bytes of " + name.toUtf8()) << qPrintable(name);
    EXPECT_FALSE(tree.contains("Game.app/docs/release.txt"));
    EXPECT_FALSE(tree.contains("Game.app/docs/aA.txt"));
    EXPECT_FALSE(tree.contains("Game.app/docs/cfgDebug.txt"));
    // xbuild finds the same files under the same names, where it reads the
    // file as MSBuild does: it unescapes an item twice (so "%2541" is "A")
    // and splits it at an escaped ";", so those two names are not asked.
    const QString xbuild = QStandardPaths::findExecutable("xbuild");
    if (!xbuild.isEmpty()) {
        QStringList seen;
        for (const XbuildItem& i : xbuildDeployFiles(xbuild, p->GetFileName(), "iOSDevice64", "Debug"))
            if (i.remoteName.startsWith("cfg") || i.remoteName.startsWith("at@") || i.remoteName.startsWith("quote")) {
                seen << i.remoteName;
                EXPECT_EQ(ReadFile(QDir(dir_.filePath("proj")).filePath(QString(i.include).replace('\\', '/'))),
                          tree.value(placeOf(i.remoteDir, i.remoteName)))
                    << qPrintable(i.include);
            }
        seen.sort();
        EXPECT_EQ(seen, (QStringList{"at@(DeployFile).txt", "cfg$(Config).txt", "quote'x.txt"}));
    }

    listed("climber.txt", QString(), "..\\..\\..\\outside\\");
    listed("inside.txt", QString(), "docs\\..\\up\\");
    kx::MessageView().ClearAllMessages();
    EXPECT_FALSE(mgr_->DeployProject(ota, mac, "", "", true));
    QStringList errors;
    for (const kx::HostMessage& m : kx::MessageView().Messages())
        if (m.prefix == "[Deploy]" && m.text.startsWith("error: ")) errors << m.text;
    ASSERT_FALSE(errors.isEmpty()) << said();
    EXPECT_TRUE(errors[0].contains("data\\climber.txt") && errors[0].contains("..\\..\\..\\outside\\"))
        << qPrintable(errors.join('\n'));
    const FileTree after = filesBelow(scratch_);
    EXPECT_EQ(after.value("Game.app/up/inside.txt"), "bytes of inside.txt");
    for (const QString& f : filesBelow(dir_.path()).keys()) EXPECT_FALSE(f.contains("outside")) << qPrintable(f);
    for (const auto& call : agent->calls("PutFile") + agent->calls("PutFileEx"))
        EXPECT_FALSE(QJsonDocument(call).toJson().contains("climber")) << QJsonDocument(call).toJson().constData();
}

} // namespace
