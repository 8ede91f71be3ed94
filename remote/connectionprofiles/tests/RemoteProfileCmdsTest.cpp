// Start-up of the service in the IDE (placeholder macOS platform, service
// registration, menu items), the two Project commands and their update
// handlers, and the options add-in's pages.
#include "ProfileTestSupport.h"

#include "connectionprofiles/RemoteProfileCmds.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/ProjectModel.h"
#include "shipmentmanager/DeploymentModel.h"

namespace {

using namespace RemoteProfileCmds;

// Stands in for the deployment service. It opens nothing and only notes the raw project pointer of
// each call, so a test can count how often the command got through; the list holds no reference to
// the projects.
class DeploymentServiceStub : public TInterfacedObject, public IOTADeploymentService {
public:
    KX_INTERFACES(IOTADeploymentService)
    void DeployManagerProject(const IPtr<IInterface>& Project) override { shown << Project.get(); }
    QList<IInterface*> shown;
};

// The personality's deployment trait; its check for the project decides.
class DeploymentTraitStub : public TInterfacedObject, public IProjectSupportsDeploymentTrait {
public:
    KX_INTERFACES(IProjectSupportsDeploymentTrait)
    bool SupportsDeployment() override { return true; }
    bool SupportsDeploymentView() override { return true; }
    // Notes who was asked before answering with the deploys flag, so a test can flip the answer
    // between two updates and also see which project the command passed.
    bool ProjectSupportsDeployment(const IPtr<IInterface>& Project) override
    {
        // Stored as an IOTAProject pointer because the test compares it with one obtained the same
        // way; pointers to different interfaces of one object need not be equal.
        asked << Supports<IOTAProject>(Project).get();
        return deploys;
    }
    bool deploys = true;
    QList<IOTAProject*> asked;
};

// Starts the commands unit on a fresh main menu for each test, but does not announce the main
// form. Service and commands appear only with kx::fireMainFormCreated(), so a test that needs them
// fires it first.
class CmdsTest : public ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        kx::resetMainMenu(true);
        RemoteProfileCmds::initialization();
    }
    void TearDown() override
    {
        // Finalization comes first, while the menu and the traits that SetUp and the test put in
        // place still exist; the base class, set up first, is torn down last.
        RemoteProfileCmds::finalization();
        kx::mainFormDestroyed();
        kx::clearPersonalityTraits();
        handlers_.clear();
        ProfileTest::TearDown();
    }
    // Opens a project "Game" that has the given platform as its only and current one, in
    // configuration Debug. An empty profile name stands for a project without a profile.
    IPtr<TConfigurableProject> open(const QString& platform, const QString& profile = QString())
    {
        IPtr<TConfigurableProject> p(new TConfigurableProject(QStringLiteral("Game"), true));
        p->SetFileName(dir_.filePath(QStringLiteral("Game.oproj")));
        p->SetCurrent(platform, QStringLiteral("Debug"));
        p->SetPlatforms({platform});
        p->SetApplicationType(QStringLiteral("Application"));
        p->SetProfile(platform, profile);
        const IPtr<IOTAProject> ota(static_cast<IOTAProject*>(p.get()));
        // Attached before the project is opened, and kept in handlers_ so that the handler lives
        // until TearDown.
        handlers_.append(TDeploymentModuleHandler::AttachTo(ota));
        kx::openProject(ota);
        return p;
    }
    QTemporaryDir dir_;
    QList<IPtr<TDeploymentModuleHandler>> handlers_;
};

TEST_F(CmdsTest, PlaceholderMacPlatformOnlyWithIOSAndWithoutMac)
{
    struct Case {
        QStringList known;
        bool added;
    };
    // A placeholder needs an iOS platform and no OSX64: Win32 with iOSDevice64 gets one, and so
    // does iOSSimulator alone. Win32 with Android has no iOS, and OSX64 with iOSDevice64 already
    // has its Mac platform, so neither gets one.
    for (const Case& c : {Case{{"Win32", "iOSDevice64"}, true}, Case{{"iOSSimulator"}, true},
                          Case{{"Win32", "Android"}, false}, Case{{"OSX64", "iOSDevice64"}, false}}) {
        kx::setKnownPlatforms(c.known);
        // Read before the call, so that a refused case can be checked for no change whether or not
        // OSX64 was there already.
        const bool before = PlatformManager().PlatformExists("OSX64");
        RegisterDummyPlatformOSX();
        const auto osx = PlatformManager().GetPlatform("OSX64");
        // IDummyPlatform tells the placeholder from a real macOS platform; looking for OSX64 alone
        // would not separate the last case from the first two.
        EXPECT_EQ(bool(Supports<IDummyPlatform>(osx)), c.added) << qPrintable(c.known.join(','));
        if (!c.added) {
            EXPECT_EQ(bool(osx), before);
            continue;
        }
        EXPECT_EQ(osx->GetDisplayName(), "macOS");
        EXPECT_EQ(osx->GetId(), 4096);
        EXPECT_EQ(osx->GetPathDelim(), "/");
        EXPECT_FALSE(osx->IsRemoteProfileRequiredToCompile());
        EXPECT_FALSE(osx->IsRemoteProfileRequiredToRun());
        EXPECT_FALSE(osx->PlatformSupports(psMobile));
        EXPECT_FALSE(Supports<IPlatformProvisionInformation>(osx));
        // The list starts with an entry so that the check below proves CheckProject empties it,
        // even while it returns false for a null project.
        QStringList messages{"x"};
        EXPECT_FALSE(osx->CheckProject({}, messages));
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(CmdsTest, StartupRegistersServiceAndMenuItems)
{
    // Initialization has already run in SetUp; the service still has to wait for the main form.
    EXPECT_FALSE(Supports<IOTARemoteProfileServices>(KestrixIDEServices()));
    kx::fireMainFormCreated();
    const auto service = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    ASSERT_TRUE(service);
    // Both sides are brought to IRemoteProfileManager before comparing, which shows that the
    // registered service is the global manager itself and not a second instance.
    EXPECT_EQ(static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileManager::RemoteProfileMgr()),
              Supports<IRemoteProfileManager>(service).get());
    const auto nta = Supports<INTAServices>(KestrixIDEServices());
    TMenuItem* deploy = nta->FindMenuItem("ProjectDeployItem");
    TMenuItem* manager = nta->FindMenuItem("ProjectDeployManagerItem");
    ASSERT_TRUE(deploy && manager);
    TMenuItem* build = nta->FindMenuItem("ProjectBuildItem");
    TMenuItem* deps = nta->FindMenuItem("ProjectDependenciesItem");
    EXPECT_EQ(deploy->Parent(), build->Parent());
    // Each item sits directly below its neighbour in the same parent menu: Deploy after Build,
    // Deployment after Dependencies.
    EXPECT_EQ(deploy->MenuIndex(), build->MenuIndex() + 1);
    EXPECT_EQ(manager->Parent(), deps->Parent());
    EXPECT_EQ(manager->MenuIndex(), deps->MenuIndex() + 1);
    EXPECT_EQ(deploy->Caption(), "Deploy");
    EXPECT_EQ(manager->Caption(), "Deployment");
    EXPECT_EQ(RemoteProfileCommands()->ProjectDeployCommand->HelpContext(), 13605);
    EXPECT_EQ(RemoteProfileCommands()->ProjectDeployManagerCommand->HelpContext(), 13604);
    // Finalization takes the service away again.
    RemoteProfileCmds::finalization();
    EXPECT_FALSE(Supports<IOTARemoteProfileServices>(KestrixIDEServices()));
    EXPECT_FALSE(RemoteProfileCommands());
    // Pairs with the finalization in TearDown, which would otherwise run a second time on a unit
    // already shut down.
    RemoteProfileCmds::initialization();
}

TEST_F(CmdsTest, DeployActionVisibleWhenTheProjectCanBeDeployed)
{
    kx::fireMainFormCreated();
    TAction* deploy = RemoteProfileCommands()->ProjectDeployCommand;
    // No project: hidden.
    deploy->Update();
    EXPECT_FALSE(deploy->Visible());
    EXPECT_FALSE(CanDeployActiveProject());
    // Win32 without profile: hidden.
    open("Win32");
    deploy->Update();
    EXPECT_FALSE(deploy->Visible());
    kx::closeAllProjects();
    // Android: visible, captioned with the target's file name.
    const auto p = open("Android");
    deploy->Update();
    EXPECT_TRUE(deploy->Visible());
    EXPECT_TRUE(deploy->Enabled());
    EXPECT_TRUE(CanDeployActiveProject());
    const QString target = p->GetOutputFile("Debug", "Android");
    EXPECT_EQ(deploy->Caption(), "Deploy " + QFileInfo(target).fileName());
    EXPECT_EQ(deploy->ShortCut(), ShortCut(Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier));
    kx::closeAllProjects();
    // Linux64 with its profile assigned.
    add(*RemoteProfileManager::RemoteProfileMgr(), "lin", "Linux64");
    open("Linux64", "lin");
    OTAProfile profile;
    IPtr<IOTAProject> project;
    EXPECT_TRUE(GetProfileOfActiveProject(profile, project));
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetName(), "lin");
    deploy->Update();
    EXPECT_TRUE(deploy->Visible());
}

TEST_F(CmdsTest, DeploymentActionFollowsServiceProjectAndTrait)
{
    kx::fireMainFormCreated();
    TAction* manager = RemoteProfileCommands()->ProjectDeployManagerCommand;
    IPtr<DeploymentTraitStub> trait(new DeploymentTraitStub);
    // The trait is registered for the personality, not for the project; the project reaches it
    // through the SetPersonality call below.
    kx::setPersonalityTraits(sOrnithPersonality,
                             IPtr<IInterface>(static_cast<IProjectSupportsDeploymentTrait*>(trait.get())));
    const auto p = open("Win32");
    p->SetPersonality(sOrnithPersonality);
    // Without the deployment service: hidden, and executing does nothing.
    manager->Update();
    EXPECT_FALSE(manager->Visible());
    IPtr<DeploymentServiceStub> service(new DeploymentServiceStub);
    const int index = AddOTAExtension(IPtr<IInterface>(static_cast<IOTADeploymentService*>(service.get())));
    manager->Update();
    EXPECT_TRUE(manager->Visible());
    EXPECT_TRUE(manager->Enabled());
    ASSERT_FALSE(trait->asked.isEmpty());
    EXPECT_EQ(trait->asked.last(), Supports<IOTAProject>(p).get()) << "the trait checks the active project";
    RemoteProfileCommands()->ProjectDeployManagerCommandExecute();
    ASSERT_EQ(service->shown.size(), 1);
    // A refusal by the trait only disables the action. It is hidden when the service or the
    // project is absent, as the steps before and after this show.
    trait->deploys = false;
    manager->Update();
    EXPECT_TRUE(manager->Visible());
    EXPECT_FALSE(manager->Enabled());
    kx::closeAllProjects();
    manager->Update();
    EXPECT_FALSE(manager->Visible());
    // The service is still registered here, so the count staying at 1 shows that the missing
    // project alone stops the command.
    RemoteProfileCommands()->ProjectDeployManagerCommandExecute();
    EXPECT_EQ(service->shown.size(), 1);
    // The fixture does not know of this extension, so the test takes it out itself; left in, later
    // tests would find a deployment service.
    RemoveOTAExtension(index);
}

TEST_F(CmdsTest, OptionsAddInAddsItsPages)
{
    // The standard platforms are plain ones: no provisioning page.
    QStringList sheets = TEnvironmentOptions::PropertySheets();
    EXPECT_EQ(sheets.count("TRemoteProfilePage"), 1);
    EXPECT_FALSE(sheets.contains("TProvisionPage"));
    // A platform with provisioning information brings it.
    PlatformManager().Add(IPtr<IOTAPlatform>(new TBaseSignablePlatform("SignMe", "Sign me", "/", 0)));
    // The sheets are asked for again because the first list is a copy taken before the platform
    // was added. The count of 1 for the profile page also shows that asking twice does not add it
    // twice.
    sheets = TEnvironmentOptions::PropertySheets();
    EXPECT_EQ(sheets.count("TRemoteProfilePage"), 1);
    EXPECT_EQ(sheets.count("TProvisionPage"), 1);
    // Takes the extra platform out again, so that it does not bring the provisioning page into
    // other tests.
    PlatformManager().Remove("SignMe");
}

} // namespace
