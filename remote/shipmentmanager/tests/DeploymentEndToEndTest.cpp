// The deployment page from end to end, offscreen: the packages started as
// the host starts them, the page opened through the deployment service,
// its Deploy command through the host's "Deploy" target to the stand-in
// agent, then Connect: every row shows "Same"; touched and removed copies
// show "Older", "Newer" and "Not Found".  Also the platform question of
// Deploy, and the page closed while its connection test runs.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeployService.h"
#include "shipmentmanager/DeploymentAttachment.h"
#include "shipmentmanager/DeploymentFrame.h"
#include "shipmentmanager/DeploymentWindow.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/HostEvents.h"
#include "hostcore/Settings.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/TargetsComboBox.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RAClientBase.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTreeWidget>

namespace {

// A personality whose projects use no run-time packages.
class TNoRuntimePackages : public TInterfacedObject, public IOTARuntimePackagesTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait)
    bool GetRuntimePackages(const IPtr<IInterface>&, const QString&, const QString&, QStringList&, bool, bool) override
    {
        return false;
    }
};

class DeploymentEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        kx::setProgressFormCancel(false);
        AppIniFile()->EraseSection(QStringLiteral("RemoteProfiles"));
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                   60000);
        kx::setPersonalityTraits(sOrnithPersonality, IPtr<IInterface>(new TNoRuntimePackages));
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {"Linux64", "Win64", "Android"});
        RemoteProfileManager::initialization();
        profiles = kx::addExtension(IPtr<IInterface>(
            static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileManager::RemoteProfileMgr())));
        // The package as the host starts it: its units, then the main form.
        DeploymentModel::initialization();
        DeployReg::IDERegister();
        MainFormCreated().Send();

        agent = std::make_unique<StandInAgentProcess>();
        RemoteProfileManager::RemoteProfileMgr()->AddProfile(QStringLiteral("agent"), QStringLiteral("Linux64"),
                                                             QStringLiteral("127.0.0.1"), agent->port(),
                                                             {QString(), true, false}, mirror.path(), {}, false);
        project = kx::newProject(dir.filePath(QStringLiteral("proj/Game.oproj")), QStringLiteral("Linux64"));
        Supports<IOTAProjectPlatforms>(project)->SetProfile(QStringLiteral("Linux64"), QStringLiteral("agent"));
        kx::openProject(project);
        // The output the build would have made, and a file of the project's.
        writeText(Supports<ICustomProject>(project)->GetOutputFile(QStringLiteral("Debug"), QStringLiteral("Linux64")),
                  "binary");
        writeText(dir.filePath(QStringLiteral("proj/data/readme.txt")), "read me");
        const auto d = Supports<IProjectDeployment>(project);
        ASSERT_TRUE(d) << "the start-up gave the project no deployment list";
        const auto readme =
            d->CreateFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QStringLiteral("data\\readme.txt"));
        readme->SetDeploymentClass(QStringLiteral("File"));
        readme->SetRemoteDir(QStringLiteral("Linux64"), QStringLiteral("docs\\"));
        readme->SetEnabled(QStringLiteral("Linux64"), true);
    }
    void TearDown() override
    {
        DeployReg::finalization();
        DeploymentWindow::finalization();
        kx::closeAllProjects();
        project.reset();
        DeploymentModel::finalization();
        agent.reset();
        profiles.reset();
        RemoteProfileManager::finalization();
        kx::resetIDEServices();
        kx::clearPersonalityTraits();
        PlatformManager().SetAvailablePlatforms(sOrnithPersonality, {});
        kx::DialogScript::clear();
    }
    // Project > Deployment: the page through the service.
    TDeploymentFrame* openPage()
    {
        const auto service = Supports<IOTADeploymentService>(KestrixIDEServices());
        EXPECT_TRUE(service);
        if (!service) return nullptr;
        service->DeployManagerProject(IPtr<IInterface>(project.get()));
        TDeploymentWindow* window = FindDeploymentWindow(project->GetFileName());
        return window ? window->Frame() : nullptr;
    }
    QStringList column(TDeploymentFrame* frame, int c) const
    {
        QStringList r;
        for (int i = 0; i < frame->vtFiles()->topLevelItemCount(); ++i) r << frame->vtFiles()->topLevelItem(i)->text(c);
        return r;
    }
    // Runs events until done (generous: a sanitizer build is slow).
    static bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }
    // Presses Connect and waits for the test to end.
    static bool connect(TDeploymentFrame* frame)
    {
        EXPECT_TRUE(frame->sbConnect->isEnabled());
        frame->sbConnect->trigger();
        EXPECT_TRUE(frame->Controller().Model().FConnecting);
        return waitFor([&] { return !frame->Controller().Model().FConnecting; })
               && frame->Controller().Model().FConnected;
    }
    QString remoteCopy(TDeploymentFrame* frame, const IPtr<IProjectDeploymentFile>& f) const
    {
        return agent->scratch() + QLatin1Char('/')
               + kx::normalizeSeparators(frame->Controller().Model().FullRemotePath(f));
    }
    static void stamp(const QString& path, const QDateTime& when)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << qPrintable(path);
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    static QSet<QString> distinct(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }
    static int rowOf(TDeploymentFrame* frame, const QString& localName)
    {
        const auto& rows = frame->Controller().Rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i]->GetLocalName() == localName) return i;
        return -1;
    }

    QTemporaryDir dir;
    QTemporaryDir mirror;
    std::unique_ptr<StandInAgentProcess> agent;
    kx::ExtensionHandle profiles;
    IPtr<IOTAProject> project;
};

TEST_F(DeploymentEndToEndTest, DeployThenEveryRowIsTheSame)
{
    TDeploymentFrame* frame = openPage();
    ASSERT_TRUE(frame);
    // The reconcile on opening listed the project's output beside its file.
    const int readme = rowOf(frame, QStringLiteral("data\\readme.txt"));
    ASSERT_GE(readme, 0);
    ASSERT_GE(frame->Controller().Rows().size(), 2);
    for (const auto& f : frame->Controller().Rows())
        EXPECT_TRUE(QFileInfo::exists(frame->Controller().Model().ExpandedLocalPath(f)))
            << qPrintable(f->GetLocalName());
    EXPECT_EQ(distinct(column(frame, colRemoteStatus)), QSet<QString>{"Not Connected"});
    ASSERT_TRUE(frame->sbDeploy->isEnabled());

    frame->sbDeploy->trigger();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    const auto f = frame->Controller().Rows()[readme];
    EXPECT_EQ(readText(remoteCopy(frame, f)), "read me") << qPrintable(remoteCopy(frame, f));

    ASSERT_TRUE(connect(frame));
    const QStringList status = column(frame, colRemoteStatus);
    EXPECT_EQ(distinct(status), QSet<QString>{"Same"}) << qPrintable(status.join(','));

    // The local file touched later: the remote copy is older; the remote
    // copy touched later still: newer; removed on the agent: not found.
    const QString local = frame->Controller().Model().ExpandedLocalPath(f);
    const QDateTime later = QDateTime::currentDateTime().addSecs(600);
    struct Step {
        std::function<void()> change;
        const char* shown;
    } const steps[] = {
        {[&] { stamp(local, later); }, "Older"},
        {[&] { stamp(remoteCopy(frame, f), later.addSecs(600)); }, "Newer"},
        {[&] { QFile::remove(remoteCopy(frame, f)); }, "Not Found"},
    };
    for (const Step& s : steps) {
        s.change();
        frame->sbReconcile->trigger();
        const int row = rowOf(frame, QStringLiteral("data\\readme.txt"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(column(frame, colRemoteStatus).value(row), s.shown);
        // The other rows stay the same.
        EXPECT_EQ(column(frame, colRemoteStatus).count(QStringLiteral("Same")),
                  frame->vtFiles()->topLevelItemCount() - 1);
    }

    // Released: not connected, and nothing more is asked of the agent.
    frame->sbConnect->trigger();
    EXPECT_FALSE(frame->Controller().Model().FConnected);
    EXPECT_EQ(distinct(column(frame, colRemoteStatus)), QSet<QString>{"Not Connected"});
}

TEST_F(DeploymentEndToEndTest, DeployAsksToMakeTheShownPlatformActive)
{
    Supports<IOTAProjectPlatforms>(project)->SetSupported(QStringLiteral("Win64"), true);
    TDeploymentFrame* frame = openPage();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->cbConfig->SelectTarget(QStringLiteral("Debug"), QStringLiteral("Win64")));
    kx::DialogScript::push(mrNo);
    frame->Controller().Deploy();
    auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "The active platform is \"Linux64\". Would you like to set the \"Win64\" platform as the "
                             "active platform?");
    EXPECT_EQ(project->GetCurrentPlatform(), "Linux64");
    EXPECT_TRUE(agent->calls("PutFile").isEmpty() && agent->calls("PutFileEx").isEmpty());
}

TEST_F(DeploymentEndToEndTest, DeployWithAllPlatformsShownDeploysTheActivePlatform)
{
    TDeploymentFrame* frame = openPage();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->cbConfig->SelectTarget(QStringLiteral("Debug"), QString()));
    ASSERT_EQ(frame->Controller().Model().FActivePlatform, sAllPlatforms);
    frame->Controller().Deploy();
    // Nothing asked, the project keeps its platform, and its files arrived.
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    EXPECT_EQ(project->GetCurrentPlatform(), "Linux64");
    EXPECT_FALSE(agent->calls("PutFile").isEmpty() && agent->calls("PutFileEx").isEmpty());
    const auto d = Supports<IProjectDeployment>(project);
    const auto readme =
        d->GetFile(QStringLiteral("Debug"), QStringLiteral("Linux64"), QStringLiteral("data\\readme.txt"));
    ASSERT_TRUE(readme);
    frame->cbConfig->SelectTarget(QStringLiteral("Debug"), QStringLiteral("Linux64"));
    EXPECT_EQ(readText(remoteCopy(frame, readme)), "read me");
}

TEST_F(DeploymentEndToEndTest, PageClosedWhileItsConnectionTestRuns)
{
    TDeploymentFrame* frame = openPage();
    ASSERT_TRUE(frame);
    frame->sbConnect->trigger();
    ASSERT_TRUE(frame->Controller().Model().FConnecting);
    // The project closes (its page with it) while the test runs; the test
    // ends on its own, and its end reaches nothing.
    kx::closeProject(project);
    EXPECT_TRUE(OpenDeploymentViews().isEmpty());
    EXPECT_EQ(kx::editorArea()->count(), 0);
    QDeadlineTimer settle(3000);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // A new page of the project connects as before.
    kx::openProject(project);
    TDeploymentFrame* again = openPage();
    ASSERT_TRUE(again);
    EXPECT_TRUE(connect(again));
}

} // namespace
