// The deployment view's commands without widgets: check boxes, Delete
// Files with its answers, Change Remote Path and Change Overwrite, cell
// edits inside the notifier bracket, header sort, a project without a
// deployment list, and the connection test against the stand-in agent
// (success, failure, a profile changed meanwhile, the view destroyed
// meanwhile).
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeploymentController.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Settings.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/Ports.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RAClientBase.h"
#include "rtl/Paths.h"
#include "standinagent/StandInAgentProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// Runs the deployment view's controller without widgets and checks its rows, the entries of the
// project's list and the dialogs it asked for. A test usually fills the list with file(), calls
// open() to show Linux64 and Debug, scripts the dialog answers and then calls a command. Answers
// have to be pushed before the command, which takes them while it runs. Connection tests end
// through the event loop, so they need a running agent and an assigned profile first, and
// waitFor() to process events until the model is no longer connecting.
class DeploymentControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        // Erased before the manager is initialised, so that stored profiles from an earlier test
        // are not carried into this one.
        AppIniFile()->EraseSection(QStringLiteral("RemoteProfiles"));
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
        RemoteProfileManager::initialization();
        service = kx::addExtension(IPtr<IInterface>(
            static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileManager::RemoteProfileMgr())));
        // The project starts with Linux64; the second platform lets the tests tell the platform
        // shown from all the project's platforms.
        Supports<IOTAProjectPlatforms>(p.project)->SetSupported(QStringLiteral("Android"), true);
    }
    void TearDown() override
    {
        // The view goes first, while the project and the profile manager it works with still
        // exist. The service registration is then dropped before the manager behind it is
        // finalized.
        view.reset();
        agent.reset();
        service.reset();
        RemoteProfileManager::finalization();
        kx::closeAllProjects();
        kx::resetIDEServices();
        kx::DialogScript::clear();
    }
    void open()
    {
        view = std::make_unique<TDeploymentController>();
        view->OnRowsChanged = [this] { ++rowsChanged; };
        view->InitializeData(p.project);
        view->ConfigurationChanged(QStringLiteral("Linux64"), QStringLiteral("Debug"));
        // Opening reports row changes of its own, so the count starts from zero afterwards and
        // covers just what the test does.
        rowsChanged = 0;
    }
    IPtr<IProjectDeploymentFile> file(const QString& local, const QStringList& in = {QStringLiteral("Linux64")},
                                      const QString& cls = QStringLiteral("File"))
    {
        // The entry is created for the first platform of the list and then enabled on each one, so
        // one entry can serve several platforms.
        const auto f = p.deployment()->CreateFile(QStringLiteral("Debug"), in.value(0), local);
        f->SetDeploymentClass(cls);
        for (const QString& platform : in) f->SetEnabled(platform, true);
        return f;
    }
    QStringList rows() const
    {
        QStringList r;
        for (const auto& f : view->Rows()) r << f->GetLocalName();
        return r;
    }
    // A profile for Linux64 at the port, assigned to the project.
    void assign(int port)
    {
        // The port comes from the running agent, so the agent has to be created before its
        // profile.
        RemoteProfileManager::RemoteProfileMgr()->AddProfile(QStringLiteral("agent"), QStringLiteral("Linux64"),
                                                             QStringLiteral("127.0.0.1"), port,
                                                             {QString(), true, false}, mirror.path(), {}, false);
        Supports<IOTAProjectPlatforms>(p.project)->SetProfile(QStringLiteral("Linux64"), QStringLiteral("agent"));
    }
    // Runs events until the test ends (generous: a sanitizer build is slow).
    static bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Asked once more after the loop, so that a condition met by the last batch of events
        // counts even when the deadline has just passed.
        return done();
    }

    TDeployProject p{QStringLiteral("Linux64")};
    QTemporaryDir mirror;
    std::unique_ptr<StandInAgentProcess> agent;
    kx::ExtensionHandle service;
    std::unique_ptr<TDeploymentController> view;
    int rowsChanged = 0;
};

TEST_F(DeploymentControllerTest, CheckBoxChangesEveryPlatformCheckAllOnlyTheOneShown)
{
    const auto both = file(QStringLiteral("both.txt"), {QStringLiteral("Linux64"), QStringLiteral("Android")});
    const auto one = file(QStringLiteral("one.txt"));
    open();
    ASSERT_EQ(rows(), (QStringList{"both.txt", "one.txt"}));
    // A click on the box switches the file on both of its platforms, although the view shows
    // Linux64 alone.
    view->CheckBoxClicked(both);
    EXPECT_FALSE(both->GetEnabled(QStringLiteral("Linux64")));
    EXPECT_FALSE(both->GetEnabled(QStringLiteral("Android")));
    EXPECT_TRUE(p.project->GetModified());

    // The last argument means all rows, which is why the empty selection still has an effect. The
    // change is limited to the platform shown, so Android stays off for both.txt.
    view->SetChecked(true, {}, true);
    EXPECT_TRUE(both->GetEnabled(QStringLiteral("Linux64")));
    EXPECT_FALSE(both->GetEnabled(QStringLiteral("Android")));
    // Without the all-rows argument just the files passed in change: one.txt goes off and both.txt
    // stays on.
    view->SetChecked(false, {one}, false);
    EXPECT_FALSE(one->GetEnabled(QStringLiteral("Linux64")));
    EXPECT_TRUE(both->GetEnabled(QStringLiteral("Linux64")));
    // An index of -1 means the view is not registered with the list. The bracket takes the view
    // out during its own changes and has to put it back, or later changes from elsewhere would be
    // missed.
    EXPECT_NE(view->NotifyIndex(), -1); // registered again after the bracket
}

TEST_F(DeploymentControllerTest, DeleteFilesAnswers)
{
    // Each case gives the scripted answers, the rows left and the number of questions. In the
    // third, No keeps a.txt, Yes deletes b.txt and No to All keeps c.txt, which makes three
    // questions. The "to all" answers and Cancel end the asking at once. keep.res is a project
    // output, so it is neither asked about nor deleted.
    struct Case {
        const char* what;
        QList<TModalResult> answers;
        QStringList left;
        int questions;
    } const cases[] = {
        {"yes to all", {mrYesToAll}, {"keep.res"}, 1},
        {"cancel first", {mrCancel}, {"a.txt", "b.txt", "c.txt", "keep.res"}, 1},
        {"no, yes, no to all", {mrNo, mrYes, mrNoToAll}, {"a.txt", "c.txt", "keep.res"}, 3},
        {"no to all", {mrNoToAll}, {"a.txt", "b.txt", "c.txt", "keep.res"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one project, so the entries left by the case before have to go.
        p.deployment()->Clear();
        TDeploymentFiles selected = {
            file(QStringLiteral("a.txt")), file(QStringLiteral("b.txt")), file(QStringLiteral("c.txt")),
            file(QStringLiteral("keep.res"), {QStringLiteral("Linux64")}, QStringLiteral("ProjectOutput"))};
        open();
        // One deletable file is enough for the command to be offered; a project output on its own
        // is not.
        EXPECT_TRUE(TDeploymentController::CanDelete(selected));
        EXPECT_FALSE(TDeploymentController::CanDelete({selected.last()}));
        kx::DialogScript::clear();
        for (TModalResult r : c.answers) kx::DialogScript::push(r);
        view->DeleteFiles(selected);
        EXPECT_EQ(rows(), c.left);
        const auto asked = kx::DialogScript::asked();
        // Has to stop the test on a mismatch, because the next lines read the first question.
        ASSERT_EQ(asked.size(), c.questions);
        EXPECT_EQ(asked[0].text, "Are you sure you want to delete file \"a.txt\"?");
        EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel | mbYesToAll | mbNoToAll));
    }
}

TEST_F(DeploymentControllerTest, ChangeRemotePathAndOverwrite)
{
    const auto a = file(QStringLiteral("a.txt"));
    const auto other = file(QStringLiteral("b.txt"), {QStringLiteral("Android")});
    open();
    kx::DialogScript::pushText(QStringLiteral("assets\\"));
    // b.txt is enabled on Android alone, so it is skipped: the one question starts with the
    // current folder of a.txt, and the answer goes to that file.
    view->ChangeRemotePath({a, other});
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Remote Path");
    EXPECT_EQ(asked[0].text, "Enter the new Remote Path");
    EXPECT_EQ(asked[0].value, ".\\");
    EXPECT_EQ(a->GetRemoteDir(QStringLiteral("Linux64")), "assets\\");
    EXPECT_EQ(view->Model().CellText(a, colRemotePath), "assets\\");

    // The answer is not the new value itself: after No the file is still overwritten, after Yes it
    // no longer is.
    kx::DialogScript::push(mrNo);
    view->ChangeOverwrite({a});
    EXPECT_TRUE(a->GetOverwrite(QStringLiteral("Linux64")));
    kx::DialogScript::push(mrYes);
    view->ChangeOverwrite({a});
    EXPECT_FALSE(a->GetOverwrite(QStringLiteral("Linux64")));

    // Nothing of the platform shown selected: no question.
    kx::DialogScript::clear();
    view->ChangeOverwrite({other});
    view->ChangeRemotePath({other});
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(DeploymentControllerTest, CellEditsRunInsideTheNotifierBracket)
{
    const auto a = file(QStringLiteral("a.txt"));
    open();
    view->ApplyEdit(a, colRemoteName, QStringLiteral("b.bin"));
    // The cell's text is turned into the flag: "never" switches overwriting off.
    view->ApplyEdit(a, colOverwrite, QStringLiteral("never"));
    view->ApplyEdit(a, colRemotePath, QStringLiteral("x\\"));
    // The local name cannot be edited in the view. The call changes nothing and causes no repaint,
    // which is why four edits give a count of three.
    view->ApplyEdit(a, colLocalName, QStringLiteral("ignored"));
    EXPECT_EQ(a->GetRemoteName(QStringLiteral("Linux64")), "b.bin");
    EXPECT_FALSE(a->GetOverwrite(QStringLiteral("Linux64")));
    EXPECT_EQ(a->GetRemoteDir(QStringLiteral("Linux64")), "x\\");
    EXPECT_EQ(a->GetLocalName(), "a.txt");
    // One repaint per edit: the list's change notifications did not reach
    // the view.
    EXPECT_EQ(rowsChanged, 3);
    // A change from elsewhere does.
    a->SetRemoteName(QStringLiteral("Linux64"), QStringLiteral("c.bin"));
    EXPECT_EQ(rowsChanged, 4);
}

TEST_F(DeploymentControllerTest, HeaderSortToggles)
{
    file(QStringLiteral("b.txt"));
    file(QStringLiteral("A.txt"));
    file(QStringLiteral("c.txt"));
    open();
    // The files were added out of order, so the expected rows cannot come from insertion order.
    // The first click sorts upwards and each further click on the same column reverses the order;
    // there is no unsorted step in between.
    view->HeaderClicked(colLocalName);
    EXPECT_EQ(rows(), (QStringList{"A.txt", "b.txt", "c.txt"}));
    view->HeaderClicked(colLocalName);
    EXPECT_EQ(rows(), (QStringList{"c.txt", "b.txt", "A.txt"}));
    view->HeaderClicked(colLocalName);
    EXPECT_EQ(rows(), (QStringList{"A.txt", "b.txt", "c.txt"}));
}

TEST_F(DeploymentControllerTest, WithoutADeploymentListCommandsDoNothing)
{
    const IPtr<IOTAProject> bare =
        kx::newProject(p.dir.filePath(QStringLiteral("Bare.oproj")), QStringLiteral("Linux64"));
    view = std::make_unique<TDeploymentController>();
    // Called directly because open() would show the fixture's project, which has a list. With no
    // list there is nothing to register with, so the index stays at -1 and the commands return
    // without a question.
    view->InitializeData(bare);
    EXPECT_TRUE(view->Rows().isEmpty());
    EXPECT_EQ(view->NotifyIndex(), -1);
    view->DeleteFiles({});
    view->Reconcile();
    view->ChangeRemotePath({});
    view->ChangeOverwrite({});
    view->ConfigurationChanged(QStringLiteral("Linux64"), QStringLiteral("Debug"));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(DeploymentControllerTest, ConnectAgainstTheAgent)
{
    agent = std::make_unique<StandInAgentProcess>();
    assign(agent->port());
    const auto a = file(QStringLiteral("a.txt"));
    open();
    // The call returns while the test is still running. Until events are processed the model is
    // connecting, and the status cell reads as not connected.
    view->SetConnectDown(true);
    EXPECT_TRUE(view->Model().FConnecting);
    EXPECT_EQ(view->Model().CellText(a, colRemoteStatus), "Not Connected");
    ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
    EXPECT_TRUE(view->Model().FConnected);
    EXPECT_TRUE(view->ConnectDown());
    // Once connected, the status comes from the agent, which has no such file because nothing was
    // deployed.
    EXPECT_EQ(view->Model().CellText(a, colRemoteStatus), "Not Found");

    // Released: disconnected.
    view->SetConnectDown(false);
    EXPECT_EQ(view->Model().CellText(a, colRemoteStatus), "Not Connected");
}

TEST_F(DeploymentControllerTest, FailedConnectShowsTheErrorAndStaysDisconnected)
{
    // The agent refuses the profile's (empty) password: its message is shown.
    agent = std::make_unique<StandInAgentProcess>(QJsonObject{{"password", "secret"}});
    assign(agent->port());
    open();
    view->SetConnectDown(true);
    ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
    EXPECT_FALSE(view->Model().FConnected);
    // The button has to come back up by itself after a failure, so that it does not show a
    // connection that was not made.
    EXPECT_FALSE(view->ConnectDown());
    auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked[0].text.isEmpty());
    EXPECT_EQ(asked[0].type, mtError);

    // Nothing listening: the socket leaves no text, so no message.
    kx::DialogScript::clear();
    // Kept in a variable so that the port goes on refusing connections until the test is over.
    kxtest::RefusingPort closed;
    // The port is changed on the profile already assigned, so the project needs no new assignment.
    RemoteProfileManager::RemoteProfileMgr()->GetProfile(QStringLiteral("agent"))->SetPortNumber(closed.port());
    view->SetConnectDown(true);
    ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
    EXPECT_FALSE(view->Model().FConnected);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());

    // No profile assigned: silently disconnected.
    Supports<IOTAProjectPlatforms>(p.project)->SetProfile(QStringLiteral("Linux64"), QString());
    view->SetConnectDown(true);
    // waitFor checks its condition before processing events, so this also passes when no
    // connection was started at all.
    ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
    EXPECT_FALSE(view->Model().FConnected);
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

TEST_F(DeploymentControllerTest, ProfileChangedOrRemovedDuringTheTestDiscardsItsResult)
{
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "changed");
        agent = std::make_unique<StandInAgentProcess>();
        assign(agent->port());
        file(QStringLiteral("a.txt"));
        open();
        view->SetConnectDown(true);
        const auto mgr = RemoteProfileManager::RemoteProfileMgr();
        const OTAProfile profile = mgr->GetProfile(QStringLiteral("agent"));
        // No events have been processed since the test began, so its end cannot have been handled
        // yet. Whether the profile is removed or merely given another host name, a result obtained
        // for the old settings must not mark the view as connected.
        if (removed) mgr->RemoveProfile(profile);
        else profile->SetHostName(QStringLiteral("localhost"));
        ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
        EXPECT_FALSE(view->Model().FConnected);
        EXPECT_FALSE(view->ConnectDown());
        // The cancel mark has to be cleared with the discarded result, or it would still be there
        // for the next attempt.
        EXPECT_FALSE(view->Model().FCancelConnect);
        view.reset();
        // The next pass adds a profile of the same name, so this one has to go unless the test has
        // already removed it.
        if (!removed) mgr->RemoveProfile(profile);
        agent.reset();
        p.deployment()->Clear();
    }
}

TEST_F(DeploymentControllerTest, ViewDestroyedWhileItsTestRuns)
{
    agent = std::make_unique<StandInAgentProcess>();
    assign(agent->port());
    file(QStringLiteral("a.txt"));
    open();
    view->SetConnectDown(true);
    // Destroyed with the connection test still pending, so whatever the test reports later must
    // not reach the old view.
    view.reset();
    // The test ends on its own and its end goes nowhere; a new view of the
    // project then connects as usual.
    QDeadlineTimer settle(2000);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Plain processEvents calls do not reliably carry out deferred deletes, so these are flushed
    // by hand before the new view opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    open();
    view->SetConnectDown(true);
    ASSERT_TRUE(waitFor([&] { return !view->Model().FConnecting; }));
    EXPECT_TRUE(view->Model().FConnected);
}

} // namespace

namespace {

TEST_F(DeploymentControllerTest, AddFilesForThePlatformAndConfigurationShown)
{
    open();
    const QString folder = QFileInfo(p.project->GetFileName()).absolutePath();
    QStringList chosen;
    for (const char* name : {"run.sh", "tool", "data.bin"}) {
        chosen << folder + QStringLiteral("/in/") + name;
        // The files are really written, below the project's folder, so their local names come out
        // relative to it, as in\run.sh.
        writeText(chosen.last(), "x");
    }
    kx::DialogScript::pushFiles(chosen);
    view->AddFiles();
    ASSERT_EQ(rows(), (QStringList{"in\\run.sh", "in\\tool", "in\\data.bin"}));
    // The default operation follows from the file name: run.sh and the extensionless tool get 1,
    // data.bin gets 6.
    const int ops[] = {1, 1, 6};
    for (int i = 0; i < 3; ++i) {
        const auto f = view->Rows()[i];
        EXPECT_EQ(f->GetConfiguration(), "Debug");
        EXPECT_EQ(f->GetDeploymentClass(), "File");
        EXPECT_TRUE(f->GetEnabled(QStringLiteral("Linux64")));
        EXPECT_EQ(f->GetOperation(QStringLiteral("Linux64")), ops[i]);
        EXPECT_EQ(f->GetRemoteName(QStringLiteral("Linux64")), ExtractFileName(chosen[i]));
    }
    EXPECT_TRUE(view->DeployEnabled());
    // The same file again adds nothing.
    kx::DialogScript::pushFiles({chosen[0]});
    view->AddFiles();
    EXPECT_EQ(p.deployment()->GetFiles().size(), 3);
    EXPECT_FALSE(p.deployment()->GetBlockNotification());

    // "All Platforms" and "Base": every configuration but the base, every
    // project platform.
    view->ConfigurationChanged(QString(), QStringLiteral("Base"));
    kx::DialogScript::pushFiles({folder + QStringLiteral("/all.txt")});
    // all.txt was not written to disk, and the command adds it all the same. The empty platform
    // stands for both project platforms and Base for Debug and Release, so one chosen file becomes
    // two entries, each enabled on Linux64 and Android.
    view->AddFiles();
    QStringList added;
    for (const auto& f : p.deployment()->GetFiles())
        if (f->GetLocalName() == QLatin1String("all.txt"))
            added << f->GetConfiguration() + QLatin1Char(':') + view->Model().CellText(f, colPlatforms);
    EXPECT_EQ(added, (QStringList{"Debug:[Linux64,Android]", "Release:[Linux64,Android]"}));
}

TEST_F(DeploymentControllerTest, DeployWithoutAProfileAsksForOne)
{
    file(QStringLiteral("a.txt"));
    open();
    // No profile was assigned, so Deploy has to stop at the question. Declining ends the command,
    // and the count of one shows that no further dialog follows.
    kx::DialogScript::push(mrNo);
    view->Deploy();
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "A connection profile is required for deployment. Would you like to create one and "
                             "assign it to the \"Linux64\" platform?");
}

} // namespace
