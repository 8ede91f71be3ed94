// Start-up of the service in the IDE and the Project menu commands
// "Deploy" and "Deployment".
#include "connectionprofiles/RemoteProfileCmds.h"

#include "PullFilesProgressForm.h"

#include "hostcore/HostEvents.h"
#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QFileInfo>

namespace RemoteProfileCmds {

using RemoteProfileManager::RemoteProfileMgr;

namespace {
// Ties the profile service to the IDE. initialization only hooks the creation of the main form;
// ProductStartup then registers a placeholder macOS platform where one is needed, publishes the
// profile manager as an extension and puts the two commands in the menu. The commands look up the
// active project and its profile afresh on every update and execution, so no project is held
// between calls. The handles here keep the registrations until finalization gives them up.
kx::RegistrationHandle gStartup;
kx::ExtensionHandle gService;
kx::RegistrationHandle gDummyOSX;
// A guarded pointer, because Application() owns the commands: if it frees them first, this turns
// null and the delete in finalization does nothing.
QPointer<TRemoteProfileCommands>& commandsHolder()
{
    static QPointer<TRemoteProfileCommands> p;
    return p;
}
IPtr<INTAServices> ntaServices() { return Supports<INTAServices>(KestrixIDEServices()); }
// Holds one services pointer for its lifetime, so begin and end reach the same object, and the
// destructor ends the update on early returns too.
struct MenuUpdateBracket {
    IPtr<INTAServices> nta = ntaServices();
    MenuUpdateBracket()
    {
        if (nta) nta->MenuBeginUpdate();
    }
    ~MenuUpdateBracket()
    {
        if (nta) nta->MenuEndUpdate();
    }
};
// Without module services or an open project group the result is null, which the callers test for.
IPtr<IOTAProject> activeProject()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto group = modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    return group ? group->GetActiveProject() : IPtr<IOTAProject>();
}
} // namespace

// ---- the placeholder platform ---------------------------------------------------------------------

TDummyPlatformOSX::TDummyPlatformOSX()
    : TBaseSignablePlatform(QStringLiteral("OSX64"), QStringLiteral("macOS"), QStringLiteral("/"), 1)
{
    SetId(4096);
}

// Refuses whatever project it is given and leaves the messages empty, so the refusal comes without
// a reason.
bool TDummyPlatformOSX::CheckProject(const IPtr<IInterface>&, QStringList& messages)
{
    messages.clear();
    return false;
}

void RegisterDummyPlatformOSX()
{
    TPlatformManager& pm = PlatformManager();
    // A macOS platform already registered under this name is left in place.
    if (pm.PlatformExists(QStringLiteral("OSX64"))) return;
    // The placeholder is for iOS targets: CanDeployProject wants an "OSX64" profile for them, so
    // that platform must exist even where only an iOS one is installed. With none of the three
    // there is no use for it.
    if (!pm.PlatformExists(QStringLiteral("iOSDevice32")) && !pm.PlatformExists(QStringLiteral("iOSDevice64"))
        && !pm.PlatformExists(QStringLiteral("iOSSimulator")))
        return;
    gDummyOSX = kx::addPlatform(IPtr<IOTAPlatform>(new TDummyPlatformOSX));
}

// ---- the commands --------------------------------------------------------------------------------

TRemoteProfileCommands::TRemoteProfileCommands(TComponent* Owner) : TComponent(Owner)
{
    // Everything created here has this component as its owner, so deleting it frees the actions,
    // menus and lists together.
    ActionList = new TActionList(this);
    ProjectDeployCommand = new TAction(this);
    ProjectDeployCommand->SetName(QStringLiteral("ProjectDeployCommand"));
    ProjectDeployCommand->SetCategory(QStringLiteral("Project"));
    ProjectDeployCommand->SetCaption(QStringLiteral("Deploy"));
    ProjectDeployCommand->SetHelpContext(13605);
    // The handlers capture this; the actions that hold them are owned by the same object.
    ProjectDeployCommand->OnExecute = [this](TComponent*) { ProjectDeployCommandExecute(); };
    ProjectDeployCommand->OnUpdate = [this](TComponent*) { ProjectDeployCommandUpdate(); };
    ActionList->AddAction(ProjectDeployCommand);
    ProjectDeployManagerCommand = new TAction(this);
    ProjectDeployManagerCommand->SetName(QStringLiteral("ProjectDeployManagerCommand"));
    ProjectDeployManagerCommand->SetCategory(QStringLiteral("Project"));
    ProjectDeployManagerCommand->SetCaption(QStringLiteral("Deployment"));
    ProjectDeployManagerCommand->SetHelpContext(13604);
    ProjectDeployManagerCommand->OnExecute = [this](TComponent*) { ProjectDeployManagerCommandExecute(); };
    ProjectDeployManagerCommand->OnUpdate = [this](TComponent*) { ProjectDeployManagerCommandUpdate(); };
    ActionList->AddAction(ProjectDeployManagerCommand);
    PopupMenu = new TPopupMenu(this);
    ProjectDeployItem = new TMenuItem(this);
    ProjectDeployItem->SetName(QStringLiteral("ProjectDeployItem"));
    ProjectDeployItem->SetAction(ProjectDeployCommand);
    ProjectDeployManagerItem = new TMenuItem(this);
    ProjectDeployManagerItem->SetName(QStringLiteral("ProjectDeployManagerItem"));
    ProjectDeployManagerItem->SetAction(ProjectDeployManagerCommand);
    PopupMenu->Items()->Add(ProjectDeployItem);
    PopupMenu->Items()->Add(ProjectDeployManagerItem);
    ImageList = new TImageList(this);
}

void TRemoteProfileCommands::ProjectDeployCommandExecute()
{
    OTAProfile profile;
    IPtr<IOTAProject> project;
    GetProfileOfActiveProject(profile, project);
    // The result of the lookup isn't tested, only the project: a null profile is passed on, as
    // Android projects may have none.
    if (project) RemoteProfileMgr()->DeployProject(project, profile, QString(), QString(), true);
}

void TRemoteProfileCommands::ProjectDeployCommandUpdate()
{
    MenuUpdateBracket bracket;
    OTAProfile profile;
    IPtr<IOTAProject> project;
    GetProfileOfActiveProject(profile, project);
    const bool visible = project && RemoteProfileMgr()->CanDeployProject(project, profile);
    // Set only on a real change, as updates can come often.
    if (ProjectDeployCommand->Visible() != visible) ProjectDeployCommand->SetVisible(visible);
    // A hidden command keeps its last caption, enabled state and shortcut; the rest is worked out
    // only when it shows.
    if (!visible) return;
    ProjectDeployCommand->SetEnabled(true);
    QString target;
    // Either interface missing leaves the target empty, and the caption is then just "Deploy "
    // with no name.
    if (const auto options = Supports<IOTAProjectOptions>(
            Supports<ICustomProject>(project) ? IPtr<IInterface>(Supports<ICustomProject>(project)->GetOptions())
                                              : IPtr<IInterface>()))
        target = options->GetTargetName();
    // Target "out/bin/App" gives "Deploy App". The separators are normalized first because outside
    // Windows QFileInfo takes a backslash as part of the file name.
    ProjectDeployCommand->SetCaption(
        QStringLiteral("Deploy %1").arg(QFileInfo(kx::normalizeSeparators(target)).fileName()));
    // Set here and not in the constructor, so the command has no shortcut until it has first been
    // visible.
    ProjectDeployCommand->SetShortCut(ShortCut(Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier));
}

void TRemoteProfileCommands::ProjectDeployManagerCommandExecute()
{
    const auto service = Supports<IOTADeploymentService>(KestrixIDEServices());
    const IPtr<IOTAProject> project = activeProject();
    if (!service || !project) return;
    // The stand-in host paints nothing while the view opens, so there is
    // no drawing to lock around it.
    service->DeployManagerProject(IPtr<IInterface>(project.get()));
}

void TRemoteProfileCommands::ProjectDeployManagerCommandUpdate()
{
    MenuUpdateBracket bracket;
    // Three outcomes: hidden without the deployment service or an active project, shown but
    // disabled when the personality doesn't support deployment, and enabled otherwise.
    if (!Supports<IOTADeploymentService>(KestrixIDEServices())) {
        ProjectDeployManagerCommand->SetVisible(false);
        return;
    }
    const IPtr<IOTAProject> project = activeProject();
    ProjectDeployManagerCommand->SetVisible(bool(project));
    if (!project) return;
    bool enabled = false;
    // A personality without the trait counts as not supporting deployment.
    if (const auto custom = Supports<ICustomProject>(project))
        if (const auto trait = PersonalityTrait<IProjectSupportsDeploymentTrait>(custom->GetPersonality()))
            enabled = trait->ProjectSupportsDeployment(IPtr<IInterface>(project));
    ProjectDeployManagerCommand->SetEnabled(enabled);
}

TRemoteProfileCommands* RemoteProfileCommands() { return commandsHolder().data(); }

// ---- start-up ------------------------------------------------------------------------------------

OTAProfile GetProfile(const IPtr<IOTAProject>& Project)
{
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    if (!platforms) return {};
    // Profiles are assigned per platform, so switching the project's platform can change the
    // answer. A project with no assignment gives null.
    const QString name = platforms->GetProfile(Project->GetCurrentPlatform());
    if (name.isEmpty()) return {};
    return RemoteProfileMgr()->GetProfile(name);
}

bool GetProfileOfActiveProject(OTAProfile& Profile, IPtr<IOTAProject>& Project)
{
    // Both results are filled in even when the return is false: a project without a profile still
    // comes back in Project, and the deploy command relies on that.
    Project = activeProject();
    Profile = Project ? GetProfile(Project) : OTAProfile();
    return Project && Profile;
}

bool CanDeployActiveProject()
{
    OTAProfile profile;
    IPtr<IOTAProject> project;
    GetProfileOfActiveProject(profile, project);
    // Asks for the project only and leaves the missing profile to CanDeployProject, which accepts
    // some projects without one.
    return project && RemoteProfileMgr()->CanDeployProject(project, profile);
}

void ProductStartup()
{
    RegisterDummyPlatformOSX();
    // Tested so that a second run of the start-up doesn't publish the service twice.
    if (!gService)
        gService = kx::addExtension(
            IPtr<IInterface>(static_cast<RemoteProfileManager::IRemoteProfileManager*>(RemoteProfileMgr())));
    const auto nta = ntaServices();
    // Without the IDE's menu services no commands are created; if they exist already, they aren't
    // added to the menu again.
    if (!nta || commandsHolder()) return;
    auto* commands = new TRemoteProfileCommands(Application());
    commandsHolder() = commands;
    nta->AddActionMenu(QStringLiteral("ProjectBuildItem"), nullptr, commands->ProjectDeployItem, true, false);
    nta->AddActionMenu(QStringLiteral("ProjectDependenciesItem"), nullptr, commands->ProjectDeployManagerItem, true,
                       false);
}

void initialization()
{
    gStartup = kx::addHandler(MainFormCreated(), [] { ProductStartup(); });
}

void finalization()
{
    // The start-up handler goes first, so that it can't register anything again while the rest is
    // taken down.
    gStartup.reset();
    gService.reset();
    gDummyOSX.reset();
    // Takes the actions and menu items with it, so that no handler is left pointing into this
    // package once it is unloaded.
    delete commandsHolder().data();
    PullFilesProgressForm::CloseOnUnload();
}

} // namespace RemoteProfileCmds
