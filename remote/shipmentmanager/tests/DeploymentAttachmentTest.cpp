// The attachment of deployment lists to projects: start-up, the ensure
// step, Reconcile with renames, removals and notifications, the project's
// events behind the personality gate, renaming the project.
#include "ReconcileTestSupport.h"

#include "shipmentmanager/DeploymentAttachment.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectStorage.h"

namespace {

// Drives a project's deployment list from the outside, through the host's project, and checks what
// arrives in the project file, the storage node and a recording listener. Projects come from
// create(), where the host makes them and the list is attached on the way, or from open(), where a
// project starts without a deployment node. Requests such as GetClasses or Reconcile first run the
// ensure step, so the order of a test's lines matters: asking for the classes can itself add the
// node and the import. SetUp replays the main form's creation with the model initialised, and
// TearDown finalizes the model last.
class AttachmentTest : public ReconcileTest {
protected:
    IPtr<TRecordingListener> listener{new TRecordingListener};
    void SetUp() override
    {
        ReconcileTest::SetUp();
        DeploymentModel::initialization();
        // The form is reported gone before it is reported created, so each test gets a fresh
        // creation event, and gets it after the model is initialised.
        kx::mainFormDestroyed();
        kx::fireMainFormCreated();
    }
    void TearDown() override
    {
        ReconcileTest::TearDown();
        DeploymentModel::finalization();
    }
    // A project made by the host: the gauntlet gives it its list.
    void create(const QString& platform, const QString& name = "App")
    {
        const IPtr<IOTAProject> p = kx::newProject(dir.filePath("proj/" + name + ".oproj"), platform);
        // Both casts give null for a missing object or one of another type, so a project that was
        // given no list shows as a null list instead of failing here.
        project = IPtr<TConfigurableProject>(dynamic_cast<TConfigurableProject*>(p.get()));
        list = IPtr<TDeploymentModuleHandler>(dynamic_cast<TDeploymentModuleHandler*>(deployment().get()));
    }
    IPtr<IProjectDeployment> deployment() const { return Supports<IProjectDeployment>(module()); }
    // The last argument keeps the lookup from creating a missing node, so a null result tells a
    // test that nothing has been stored yet.
    QDomElement node() const
    {
        return kx::hostProjectFileStorage()->GetProjectStorageNode(module(), "Deployment", false);
    }
    // Counts the Import elements of the whole project file, whatever they import; the expected 0
    // and 1 rely on the test projects having no others.
    int imports() const { return project->GetMSProjectFile().Element().elementsByTagName("Import").size(); }
};

TEST_F(AttachmentTest, StartupGivesEveryProjectItsListOnce)
{
    ASSERT_TRUE(DeploymentCommands());
    create("Android");
    ASSERT_TRUE(list) << "the gauntlet member attached a list";
    TDeploymentCommands::Startup(); // a second start-up adds nothing
    create("Android", "Second");
    int handlers = 0;
    for (const auto& f : {Supports<IProjectDeployment>(module())}) handlers += f ? 1 : 0;
    EXPECT_EQ(handlers, 1);

    // A project group gets none.
    class TGroup : public TInterfacedObject, public IOTADocumentModule {
    public:
        KX_INTERFACES(IOTADocumentModule)
        bool GetIsProject() override { return true; }
        // The stub claims to be a project as well, so the group flag alone has to make the handler
        // turn it away. An attempt to attach would reach AddModuleHandler, which fails the test.
        bool GetIsProjectGroup() override { return true; }
        void AddModuleHandler(const IPtr<IInterface>&) override { ADD_FAILURE() << "no list for a group"; }
        void Modified() override {}
    };
    TDeploymentGauntletHandler().AttachHandler(IPtr<IInterface>(new TGroup));
    EXPECT_FALSE(TDeploymentModuleHandler::CanHandleModule(IPtr<IInterface>(new TGroup)));
}

TEST_F(AttachmentTest, EnsureReadsTheDefaultsOnceAndAgainAfterARevert)
{
    open("Android"); // a project opened without a node
    // Cleared beforehand so that the later check can tell a flag put back by the ensure step from
    // one it left set.
    project->SetModified(false);
    ASSERT_TRUE(node().isNull());
    // This request is what triggers the ensure step: it reads the defaults, adds the node and adds
    // the import.
    const int classes = deployment()->GetClasses().size();
    ASSERT_GT(classes, 0) << "the defaults were read";
    EXPECT_FALSE(node().isNull()) << "the node was added";
    EXPECT_EQ(imports(), 1);
    EXPECT_TRUE(project->GetMSProjectFile().HasImport("$(MSBuildProjectName).deployproj"));
    EXPECT_FALSE(project->GetModified()) << "the project state is put back";

    // While the list holds no file the defaults are read on every request;
    // a reconcile gives it files.
    ASSERT_EQ(deployment()->Reconcile("Debug", "Android", false), rrSuccess);
    project->SetModified(false);
    // With files in the list, a removed class stays removed: the count is one lower and the
    // request does not bring it back. Reverting the platform then makes the next request read the
    // defaults again, and the count returns to its first value.
    list->RemoveClass(deployment()->GetClasses().first()->GetClassId());
    EXPECT_EQ(deployment()->GetClasses().size(), classes - 1) << "not read a second time";
    deployment()->RevertPlatform("Android", true);
    EXPECT_EQ(deployment()->GetClasses().size(), classes) << "read again: the platform lost its classes";
    EXPECT_EQ(imports(), 1) << "the import is added only once";

    deployment()->ResetToDefaults();
    // The node has to be checked before the classes are requested, because that request runs the
    // ensure step again. Unlike that step, the reset leaves the project marked as modified.
    EXPECT_TRUE(node().isNull());
    EXPECT_TRUE(project->GetModified());
    EXPECT_EQ(deployment()->GetClasses().size(), classes) << "the defaults again";
}

TEST_F(AttachmentTest, NoDefaultsWithoutMSBuild)
{
    open("Android");
    // Has to come before the first request, which would otherwise read the defaults and add the
    // node and the import.
    project->SetSupportMSBuild(false);
    EXPECT_TRUE(deployment()->GetClasses().isEmpty());
    EXPECT_TRUE(node().isNull());
    EXPECT_EQ(imports(), 0);
}

TEST_F(AttachmentTest, ReconcileNotifiesOnceAlsoWhenItFails)
{
    create("Android");
    // An early request gets the ensure step done before the listener is registered, so the
    // recorded call belongs to the reconcile.
    deployment()->GetFiles();
    deployment()->AddDeploymentNotifier(listener);
    ASSERT_EQ(deployment()->Reconcile("Debug", "Android", false), rrSuccess);
    EXPECT_EQ(listener->calls, QStringList("3:"));
    EXPECT_FALSE(deployment()->FindFiles("", "Debug", "ProjectOutput", "Android").isEmpty());

    listener->calls.clear();
    traits->fails = true;
    EXPECT_THROW(deployment()->Reconcile("Debug", "Android", false), Exception);
    EXPECT_EQ(listener->calls, QStringList("3:"));
    // The exception path has to lift the block too, and the listener still gets its one call.
    EXPECT_FALSE(deployment()->GetBlockNotification());
}

TEST_F(AttachmentTest, RenamesChainBackAndRemovalsGo)
{
    create("Linux64");
    deployment()->AddDeploymentNotifier(listener);
    project->AddFile(dir.filePath("proj/a.txt")); // a module-added reconcile
    EXPECT_EQ(listener->calls, QStringList("3:"));
    const auto entry = deployment()->FindFiles("a.txt", "Debug", "ProjectFile", "Linux64").value(0);
    ASSERT_TRUE(entry);
    // The map goes from the newest name to the name the entry still carries. The first rename
    // gives b.txt -> a.txt; the second replaces that with sub\c.txt -> a.txt, so one item remains.
    project->RenameFile(dir.filePath("proj/a.txt"), dir.filePath("proj/b.txt"));
    project->RenameFile(dir.filePath("proj/b.txt"), dir.filePath("proj/sub/c.txt"));
    EXPECT_EQ(list->RenamedModules().value("sub\\c.txt"), "a.txt") << "the chain points back to the first name";
    EXPECT_EQ(list->RenamedModules().size(), 1);
    EXPECT_EQ(listener->calls.size(), 1) << "no reconcile for a rename";
    ASSERT_EQ(deployment()->Reconcile("Debug", "Linux64", false), rrSuccess);
    // The entry fetched before the renames is the one that changes, so the reconcile renames it in
    // place and does not drop it and add another.
    EXPECT_EQ(entry->GetLocalName(), "sub\\c.txt");
    EXPECT_EQ(deployment()->FindFiles("", "Debug", "ProjectFile", "Linux64").size(), 1);
    EXPECT_TRUE(list->RenamedModules().isEmpty());

    project->RemoveFile(dir.filePath("proj/sub/c.txt"));
    EXPECT_TRUE(deployment()->FindFiles("", "Debug", "ProjectFile", "Linux64").isEmpty());
    EXPECT_TRUE(list->RemovedModules().isEmpty()) << "consumed by the reconcile";
}

TEST_F(AttachmentTest, PersonalityGateClosed)
{
    traits->deploys = false;
    create("Linux64");
    deployment()->AddDeploymentNotifier(listener);
    // With the gate closed the events are not even recorded, so no names pile up for a later
    // reconcile.
    project->AddFile(dir.filePath("proj/a.txt"));
    project->RenameFile(dir.filePath("proj/a.txt"), dir.filePath("proj/b.txt"));
    project->RemoveFile(dir.filePath("proj/b.txt"));
    EXPECT_TRUE(listener->calls.isEmpty());
    EXPECT_TRUE(list->RenamedModules().isEmpty());
    EXPECT_TRUE(list->RemovedModules().isEmpty());
    kx::clearPersonalityTraits(); // no trait at all: closed as well
    project->AddFile(dir.filePath("proj/c.txt"));
    EXPECT_TRUE(listener->calls.isEmpty());
}

TEST_F(AttachmentTest, RenamingTheProject)
{
    create("Android", "Old");
    // Gives the list an output entry, without which the rename would have nothing to change.
    ASSERT_EQ(deployment()->Reconcile("Debug", "Android", false), rrSuccess);
    const QString oldDeployProj = dir.filePath("proj/Old.deployproj");
    touch(oldDeployProj);
    // The space in the new name is deliberate: it becomes an underscore in the output, so "New
    // Name" gives libNew_Name.so.
    project->Rename(dir.filePath("proj/New Name.oproj"));
    EXPECT_FALSE(QFile::exists(oldDeployProj));
    const auto outputs = deployment()->FindFiles("", "Debug", "ProjectOutput", "Android");
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0]->GetLocalName(), "Android\\Debug\\libNew_Name.so");
    EXPECT_EQ(outputs[0]->GetRemoteName("Android"), "libNew_Name.so");
    EXPECT_TRUE(elementText(node()).contains("libNew_Name.so")) << "the node is written at once";
    EXPECT_EQ(list->GetOutputFileName("NoSuchPlatform", "/x/My App.oproj"), "My_App")
        << "unknown platform: the name alone";
}

TEST_F(AttachmentTest, OutputRemotePath)
{
    create("Linux64");
    ASSERT_EQ(deployment()->Reconcile("Debug", "Linux64", false), rrSuccess);
    // The macro expands to App and the entry's remote name is App.so, which together give
    // App\App.so.
    deployment()->SetProjectRoot("Linux64", "$(PROJECTNAME)");
    const QString path = deployment()->GetProjectOutputRemotePath("Linux64", "Debug");
    EXPECT_EQ(path, "App\\App.so") << "the project root, the remote folder and name";
    EXPECT_TRUE(deployment()->GetProjectOutputRemotePath("Linux64", "Release").isEmpty()) << "no output entry";
    deployment()->CreateFile("Debug", "Linux64", "other")->SetDeploymentClass("ProjectOutput");
    // With a second enabled output entry there is no single answer, and the result is empty rather
    // than the first match.
    deployment()->GetFile("Debug", "Linux64", "other")->SetEnabled("Linux64", true);
    EXPECT_TRUE(deployment()->GetProjectOutputRemotePath("Linux64", "Debug").isEmpty()) << "several outputs";
}

TEST_F(AttachmentTest, AndroidPackagePath)
{
    create("Android");
    config("Android")->SetValue("PQC_ExeOutput", ".\\$(Platform)\\$(Config)");
    config("Android")->SetValue("FinalOutputDir", "cpp-out");
    const QString ornith = dir.filePath("proj/Android/Debug/App/bin/App.apk");
    // No reconcile has run, so the path comes from the project's options: .\$(Platform)\$(Config)
    // becomes Android/Debug. The lower-case platform is still recognised, and the empty
    // configuration resolves to Debug.
    EXPECT_EQ(deployment()->GetProjectOutputRemotePath("android", ""), ornith);
    project->SetPersonality(sCorvanePersonality);
    // Under this personality the folder comes from FinalOutputDir, and the other option is
    // ignored.
    EXPECT_EQ(deployment()->GetProjectOutputRemotePath("Android", "Debug"),
              dir.filePath("proj/cpp-out/App/bin/App.apk"));
}

TEST_F(AttachmentTest, AFailedEnsurePutsTheStateBackAndReachesTheCaller)
{
    const QByteArray oldRoot = qgetenv("KPX_ROOT_DIR");
    // The XML breaks off inside a tag, so it cannot be parsed and the ensure step throws.
    writeText(dir.filePath("root/ObjRepos/Deploy/defaults.xml"), "<Deployment><DeployClass");
    qputenv("KPX_ROOT_DIR", dir.filePath("root").toUtf8());
    open("Android");
    project->SetModified(false);
    deployment()->AddDeploymentNotifier(listener);
    EXPECT_THROW(deployment()->Reconcile("Debug", "Android", false), Exception);
    // The variable belongs to the whole process, so it is restored at once: the last request here
    // and the tests that follow need the real defaults.
    qputenv("KPX_ROOT_DIR", oldRoot);
    EXPECT_FALSE(project->GetModified()) << "the project state is put back";
    EXPECT_EQ(listener->calls, QStringList("3:"));
    EXPECT_FALSE(deployment()->GetBlockNotification());
    EXPECT_GT(deployment()->GetClasses().size(), 0) << "the next request reads the defaults again";
}

TEST_F(AttachmentTest, TheModuleGoing)
{
    create("Android");
    deployment()->AddDeploymentNotifier(listener);
    // The fixture's own reference goes first, so that it does not keep the list alive when the
    // project is released.
    list.reset();
    project.reset(); // the project module goes: its list's listeners hear it
    EXPECT_EQ(listener->calls, QStringList("destroyed"));
}

} // namespace
