// The deployment page in the editor area offscreen: the service added at
// main-form creation, one page per project file name, the page closed
// with its project and following a rename, and the view's configuration
// and platform selector.
#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeployService.h"
#include "shipmentmanager/DeploymentFrame.h"
#include "shipmentmanager/DeploymentWindow.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/TargetsComboBox.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Fixture that drives the deployment page the way the host does: SetUp registers the service and
// sends the main-form event, the tests open projects and ask the service for pages, and TearDown
// undoes the global state. Platforms, dialog script, services and open projects are shared by the
// whole process, so whatever a test leaves behind would reach the next one.
class DeploymentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selector test removes Win64 from the shared platform manager and adds a new one, so
        // each test starts again from the standard list.
        kx::setKnownPlatforms(kx::standardPlatformNames());
        kx::DialogScript::clear();
        // Registering only prepares the service; the event sent next adds it. In the opposite
        // order nobody would be listening and show() would find no service.
        DeployReg::IDERegister();
        MainFormCreated().Send();
    }
    void TearDown() override
    {
        // The service goes first, so no new page can be asked for through it while the windows and
        // projects are taken down.
        DeployReg::finalization();
        DeploymentWindow::finalization();
        kx::closeAllProjects();
        kx::resetIDEServices();
        kx::DialogScript::clear();
    }
    // A project in the main project group with a deployment list.
    IPtr<IOTAProject> open(const QString& name)
    {
        // The raw pointer stays usable after the vector takes ownership, because the object lives
        // on the heap and does not move when the vector grows.
        auto* p = new TDeployProject(QStringLiteral("Linux64"), name);
        projects.emplace_back(p);
        kx::openProject(p->project);
        return p->project;
    }
    static void show(const IPtr<IOTAProject>& project)
    {
        // Asks the registered service instead of creating a window directly, so every test also
        // covers the lookup. A failing ASSERT_TRUE leaves only this helper, and the calling test
        // runs on.
        const auto service = Supports<IOTADeploymentService>(KestrixIDEServices());
        ASSERT_TRUE(service);
        service->DeployManagerProject(IPtr<IInterface>(project.get()));
    }
    static QStringList tabs()
    {
        // Tab captions in the order of the editor area, so comparing the list checks order and
        // count together.
        QStringList r;
        for (int i = 0; i < kx::editorArea()->count(); ++i) r << kx::editorArea()->tabText(i);
        return r;
    }

    // Owns the projects until the fixture is destroyed, which is after TearDown has closed them in
    // the host.
    std::vector<std::unique_ptr<TDeployProject>> projects;
};

TEST_F(DeploymentWindowTest, ServiceOpensOnePagePerProject)
{
    const auto project = open(QStringLiteral("Game"));
    show(project);
    // The second request must find the page of the first; a second tab would show up in the list
    // compared next.
    show(project);
    EXPECT_EQ(tabs(), QStringList{"Deployment Game"});
    // Windows are found by the project's file name, not by its caption or project name.
    TDeploymentWindow* window = FindDeploymentWindow(project->GetFileName());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetViewIdentifier(), "ProjectDeployment");
    EXPECT_EQ(window->GetEditorWindowCaption(), "Deployment Game");
    // The host made the frame and the window bound it to the project.
    ASSERT_TRUE(window->Frame());
    EXPECT_EQ(kx::editorViewFrame(IPtr<INTACustomEditorView>(window)), window->Frame());
    EXPECT_EQ(window->Frame()->objectName(), "Game_DeploymentFrame");
    // Comparing raw pointers shows that the frame's model holds this very project, not another one
    // of the same name.
    EXPECT_EQ(window->Frame()->Controller().Model().Project().get(), project.get());
    // Neutral answers of the rest.
    bool allowed = false;
    // The flag starts as false, so the true expected below can only come from Close.
    window->Close(allowed);
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(window->GetCanCloneView());

    // A person closes the page: the window goes, and a new one opens next.
    ASSERT_TRUE(kx::closeEditorViewAsked(IPtr<INTACustomEditorView>(window)));
    // The lookup has to forget the window as well as the tab; otherwise the next show() would find
    // a window whose page is gone.
    EXPECT_FALSE(FindDeploymentWindow(project->GetFileName()));
    EXPECT_TRUE(tabs().isEmpty());
    show(project);
    EXPECT_EQ(tabs(), QStringList{"Deployment Game"});
}

TEST_F(DeploymentWindowTest, ServiceOnlyAfterTheMainFormUntilThePackageGoes)
{
    // SetUp has already brought the service up, so it is taken down first to watch each stage of
    // the start.
    DeployReg::finalization();
    EXPECT_FALSE(Supports<IOTADeploymentService>(KestrixIDEServices()));
    DeployReg::IDERegister();
    EXPECT_FALSE(Supports<IOTADeploymentService>(KestrixIDEServices()));
    // Registration alone leaves the index at -1, the value for no service added.
    EXPECT_EQ(DeployReg::ServiceIndex(), -1);
    MainFormCreated().Send();
    EXPECT_TRUE(Supports<IOTADeploymentService>(KestrixIDEServices()));
    MainFormCreated().Send(); // the start-up listens once
    // One extension after two events: the second event added no second service.
    EXPECT_EQ(kx::extensionCount(), 1);
}

TEST_F(DeploymentWindowTest, ClosingOneOfTwoProjectsKeepsTheOther)
{
    // Opened against their names' order, each closed in turn.
    for (const bool closeFirst : {true, false}) {
        // Names the pass in a failure message, since both passes run the same assertions.
        SCOPED_TRACE(closeFirst ? "close the first opened" : "close the second opened");
        // Zeta is opened before Alpha, so opening order and alphabetical order differ. Code that
        // took an index from one order and used it in the other would close the wrong page.
        const auto zeta = open(QStringLiteral("Zeta"));
        const auto alpha = open(QStringLiteral("Alpha"));
        show(zeta);
        show(alpha);
        EXPECT_EQ(tabs(), (QStringList{"Deployment Zeta", "Deployment Alpha"}));
        // First pass: Zeta goes and Alpha stays. Second pass: the other way round.
        const auto gone = closeFirst ? zeta : alpha;
        const auto kept = closeFirst ? alpha : zeta;
        TDeploymentWindow* keptWindow = FindDeploymentWindow(kept->GetFileName());
        kx::closeProject(gone);
        EXPECT_EQ(OpenDeploymentViews(), QStringList{kept->GetFileName()});
        EXPECT_EQ(tabs(), QStringList{"Deployment " + kept->GetProjectName()});
        // Opened again: the page that is there.
        show(kept);
        // The same pointer as before the close shows that the page survived and was not made anew.
        EXPECT_EQ(FindDeploymentWindow(kept->GetFileName()), keptWindow);
        EXPECT_EQ(kx::editorArea()->count(), 1);
        // Empties the host so that the second pass can open Zeta and Alpha again and count tabs
        // from zero.
        kx::closeAllProjects();
        EXPECT_TRUE(OpenDeploymentViews().isEmpty());
        EXPECT_EQ(kx::editorArea()->count(), 0);
    }
}

TEST_F(DeploymentWindowTest, RenamingTheProjectRenamesThePage)
{
    const auto project = open(QStringLiteral("Old"));
    show(project);
    TDeploymentWindow* window = FindDeploymentWindow(project->GetFileName());
    // Only the file name changes, the folder stays. The space in it checks that the caption takes
    // the whole base name, here "New Name" without the extension.
    const QString renamed = QFileInfo(project->GetFileName()).absolutePath() + QStringLiteral("/New Name.oproj");
    // The cast is unchecked and relies on the project made by TDeployProject being a
    // TConfigurableProject.
    static_cast<TConfigurableProject*>(project.get())->Rename(renamed);
    EXPECT_EQ(tabs(), QStringList{"Deployment New Name"});
    // The window object is kept and is found under the new name.
    EXPECT_EQ(FindDeploymentWindow(renamed), window);
    EXPECT_EQ(OpenDeploymentViews(), QStringList{renamed});
    // The old name is another project's now: its page is a new one.
    const auto other =
        kx::newProject(QFileInfo(renamed).absolutePath() + QStringLiteral("/Old.oproj"), QStringLiteral("Linux64"));
    // If the window were still filed under the old name, this call would bring up the renamed
    // project's page and no second tab would appear.
    show(other);
    EXPECT_EQ(tabs(), (QStringList{"Deployment New Name", "Deployment Old"}));
    // Closing the project closes its page under the new name.
    kx::closeProject(project);
    // The remaining tab belongs to the new project, although it now carries the name that the
    // closed one had at first.
    EXPECT_EQ(tabs(), QStringList{"Deployment Old"});
}

TEST_F(DeploymentWindowTest, SelectorChoosesPlatformAndConfiguration)
{
    const auto project = open(QStringLiteral("Game"));
    const auto d = Supports<IProjectDeployment>(project);
    // Android has to be supported by the project before the selector can offer it as a target.
    Supports<IOTAProjectPlatforms>(project)->SetSupported(QStringLiteral("Android"), true);
    for (const char* platform : {"Linux64", "Android"}) {
        // One Debug file for each platform, named after it, so a row's name tells which platform
        // let it through.
        const auto f = d->CreateFile(QStringLiteral("Debug"), QString::fromLatin1(platform),
                                     QStringLiteral("%1.txt").arg(QString::fromLatin1(platform)));
        f->SetDeploymentClass(QStringLiteral("File"));
        f->SetEnabled(QString::fromLatin1(platform), true);
    }
    show(project);
    TDeploymentFrame* frame = FindDeploymentWindow(project->GetFileName())->Frame();
    ASSERT_TRUE(frame);
    // Reads the controller again at each call, so the list follows the current selection.
    auto rows = [&] {
        QStringList r;
        for (const auto& f : frame->Controller().Rows()) r << f->GetLocalName();
        return r;
    };
    // With nothing chosen yet, the page starts on the project's current target, so the Android
    // file is not listed.
    EXPECT_EQ(frame->cbConfig->SelectedPlatform(), "Linux64");
    EXPECT_EQ(frame->cbConfig->SelectedConfiguration(), "Debug");
    EXPECT_EQ(rows(), QStringList{"Linux64.txt"});

    // An empty platform selects all of them. Both files were created under Debug, so Release lists
    // none, while Base still lists the Linux64 one. The connect button is enabled only in the two
    // Linux64 cases.
    struct Case {
        const char* configuration;
        const char* platform;
        QString shown;
        QStringList rows;
        bool connect;
    } const cases[] = {
        {"Debug", "Android", QStringLiteral("Android"), {"Android.txt"}, false}, // needs no profile
        {"Debug", "", sAllPlatforms, {"Linux64.txt", "Android.txt"}, false},
        {"Release", "Linux64", QStringLiteral("Linux64"), {}, true},
        {"Base", "Linux64", QStringLiteral("Linux64"), {"Linux64.txt"}, true},
    };
    // The cases share one frame and run in order. The last one leaves Base selected, which the
    // check after the platform change relies on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration + std::string(" ") + c.platform);
        ASSERT_TRUE(
            frame->cbConfig->SelectTarget(QString::fromLatin1(c.configuration), QString::fromLatin1(c.platform)));
        EXPECT_EQ(frame->Controller().Model().FActivePlatform, c.shown);
        EXPECT_EQ(frame->Controller().Model().FConfiguration, c.configuration);
        EXPECT_EQ(rows(), c.rows);
        // The tree must show one top-level item for each row of the controller, so a view that was
        // not refreshed is noticed.
        EXPECT_EQ(frame->vtFiles()->topLevelItemCount(), c.rows.size());
        EXPECT_EQ(frame->sbConnect->isEnabled(), c.connect);
    }

    // A platform the host gains lists the targets again.
    const int before = frame->cbConfig->count();
    Supports<IOTAProjectPlatforms>(project)->SetSupported(QStringLiteral("Win64"), true);
    // Support in the project alone does not rebuild the list; the change in the host's platform
    // manager below does.
    EXPECT_EQ(frame->cbConfig->count(), before);
    ASSERT_TRUE(PlatformManager().Remove(QStringLiteral("Win64")));
    EXPECT_TRUE(PlatformManager().Add(kx::createStandardPlatform(QStringLiteral("Win64"))));
    // The new platform brings three more entries, and the rebuild must not lose the selection made
    // before.
    EXPECT_EQ(frame->cbConfig->count(), before + 3);
    EXPECT_EQ(frame->cbConfig->SelectedConfiguration(), "Base");
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
}

} // namespace
