// The deployment view's comparison of local files with their copies on the
// stand-in agent: same, newer, older and missing remote copies, the
// operation bracket around a gathering, and a project without a profile.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeploymentView.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RAClientBase.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <QDateTime>

namespace {

// Compares files in a temporary project folder with copies the tests place straight into the
// folder of a running agent process, so both sides and their time stamps are under the test's
// control. SetUp adds a Linux64 profile for that agent, but a project uses it only after
// assignProfile. The tests then set the connected flag by hand, let the model gather, and read the
// outcome as cell texts or cache entries.
class DeploymentViewRemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        AppIniFile()->EraseSection(QStringLiteral("RemoteProfiles"));
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        RemoteProfileManager::initialization();
        service = kx::addExtension(IPtr<IInterface>(
            static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileManager::RemoteProfileMgr())));
        // The agent has to run before the profile is added, because the profile takes its port.
        agent = std::make_unique<StandInAgentProcess>();
        RemoteProfileManager::RemoteProfileMgr()->AddProfile(QStringLiteral("agent"), QStringLiteral("Linux64"),
                                                             QStringLiteral("127.0.0.1"), agent->port(),
                                                             {QString(), true, false}, mirror.path(), {}, false);
        model.SetProject(p.project);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the agent, then the registration handle, and
        // only then the manager that was registered.
        agent.reset();
        service.reset();
        RemoteProfileManager::finalization();
        kx::closeAllProjects();
        kx::resetIDEServices();
    }
    // The name has to match the one given to AddProfile in SetUp.
    void assignProfile()
    {
        Supports<IOTAProjectPlatforms>(p.project)->SetProfile(QStringLiteral("Linux64"), QStringLiteral("agent"));
    }
    // Adds an entry to the deployment list only; the tests write the file on disk themselves.
    IPtr<IProjectDeploymentFile> file(const QString& local)
    {
        const auto f = p.deployment()->CreateFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), local);
        f->SetEnabled(QStringLiteral("Linux64"), true);
        return f;
    }
    QString projectFolder() const { return QFileInfo(p.project->GetFileName()).absolutePath(); }
    // The remote copy of a file on the agent.
    QString remoteCopy(const IPtr<IProjectDeploymentFile>& f) const
    {
        // The model's path has backslashes, so its separators are normalized before it is used on
        // disk. The result depends on the project root and the remote folder, which must be set
        // before this is called.
        return agent->scratch() + QLatin1Char('/') + kx::normalizeSeparators(model.FullRemotePath(f));
    }
    // Call it after writing the text, since a later write would move the time again. ReadWrite
    // keeps the content that is there. A failed assertion leaves only this helper, and the test
    // goes on.
    static void stamp(const QString& path, const QDateTime& when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << qPrintable(path);
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    TDeployProject p{QStringLiteral("Linux64")};
    QTemporaryDir mirror;
    std::unique_ptr<StandInAgentProcess> agent;
    kx::ExtensionHandle service;
    TDeploymentViewModel model;
};

TEST_F(DeploymentViewRemoteTest, RemoteStatesAgainstTheAgent)
{
    assignProfile();
    // Files go below the platform's project root, one of them into a
    // folder of its own.
    p.deployment()->SetProjectRoot(QStringLiteral("Linux64"), QStringLiteral("Project1"));
    // Whole seconds, so no fraction can get lost in a file system. An hour back keeps even the
    // stamp 120 seconds later in the past.
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    // These are the times of the remote copies, while each local file gets t0. The status
    // therefore describes the remote side: t0 + 120 s reads "Newer" and t0 - 120 s reads "Older".
    const QDateTime stamps[] = {t0, t0.addSecs(120), t0.addSecs(-120)};
    const char* const names[] = {"same.txt", "newer.txt", "older.txt"};
    QList<IPtr<IProjectDeploymentFile>> files;
    for (int i = 0; i < 3; ++i) {
        const auto f = file(QString::fromLatin1(names[i]));
        files << f;
        if (i == 1) f->SetRemoteDir(QStringLiteral("Linux64"), QStringLiteral("data\\sub\\"));
        writeText(projectFolder() + QLatin1Char('/') + names[i], "local");
        stamp(projectFolder() + QLatin1Char('/') + names[i], t0);
        writeText(remoteCopy(f), "remote");
        stamp(remoteCopy(f), stamps[i]);
    }
    EXPECT_EQ(model.FullRemotePath(files[1]), "Project1\\data\\sub\\newer.txt");
    // Equal stamps compare as the same whatever second they fall on.
    QList<IPtr<IProjectDeploymentFile>> alike;
    for (int k = 0; k < 10; ++k) {
        const QString name = QStringLiteral("same%1.txt").arg(k);
        // Each step goes back a day and 37 seconds, 86437 seconds in all, so odd and even seconds
        // alternate.
        const QDateTime when = t0.addSecs(-37 * k - 86400 * k);
        alike << file(name);
        writeText(projectFolder() + QLatin1Char('/') + name, "local");
        stamp(projectFolder() + QLatin1Char('/') + name, when);
        writeText(remoteCopy(alike.last()), "remote");
        stamp(remoteCopy(alike.last()), when);
    }
    const auto gone = file(QStringLiteral("gone.txt"));
    writeText(projectFolder() + QStringLiteral("/gone.txt"), "local");

    model.FConnected = true;
    model.GatherRemoteFileInfo();
    EXPECT_TRUE(model.FProfile);
    const char* const texts[] = {"Same", "Newer", "Older"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.CellText(files[i], colRemoteStatus), texts[i])
            << names[i] << " " << qPrintable(model.FullRemotePath(files[i]));
        EXPECT_FALSE(model.IsGreyed(files[i]));
    }
    EXPECT_EQ(model.CellText(gone, colRemoteStatus), "Not Found");
    for (const auto& f : alike) EXPECT_EQ(model.CellText(f, colRemoteStatus), "Same") << qPrintable(f->GetLocalName());

    // The remote copy removed on the agent, one file updated alone.
    QFile::remove(remoteCopy(files[0]));
    // Refreshes this one entry, which was "Same" from the gathering above.
    model.UpdateFileCache(files[0]);
    EXPECT_EQ(model.CellText(files[0], colRemoteStatus), "Not Found");

    // Not connected: nothing is asked of the agent.
    model.FConnected = false;
    // The entry drops from newer to not compared but keeps its local half, true.
    model.GatherInformation();
    EXPECT_EQ(model.FFileCache.value(QStringLiteral("newer.txt")), (TFileState{rfsNotCompared, true}));
    EXPECT_EQ(model.CellText(files[1], colRemoteStatus), "Not Connected");
}

TEST_F(DeploymentViewRemoteTest, WithoutAnAssignedProfileTheCacheStays)
{
    const auto f = file(QStringLiteral("a.txt"));
    // The entry is seeded although no such file is written, so any clearing or fresh look at the
    // disk would show. With the connected flag set, the absent profile is all that holds the
    // gathering back.
    model.FFileCache.insert(QStringLiteral("a.txt"), {rfsSame, true});
    model.FConnected = true;
    model.GatherRemoteFileInfo();
    EXPECT_FALSE(model.FProfile);
    EXPECT_EQ(model.FFileCache.value(QStringLiteral("a.txt")), (TFileState{rfsSame, true}));
}

} // namespace
