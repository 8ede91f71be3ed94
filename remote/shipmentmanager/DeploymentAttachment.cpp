// The attachment of deployment lists to projects: the ensure step that
// reads the defaults, Reconcile around the reconciler, the project and
// module notifications behind the personality gate, and start-up (the
// gauntlet member, the storage registration, the unit's sections).
#include "shipmentmanager/DeploymentAttachment.h"

#include "shipmentmanager/DeployReconciler.h"

#include "DeployPaths.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/PersonalityTraitsIntf.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Paths.h"

#include <QFile>

#include <memory>

namespace {

// The storage node that EnsureDefaults adds when it is absent and AfterRename writes to.
const QString kDeploymentNode = QStringLiteral("Deployment");
// The MSBuild property stays unexpanded on purpose: MSBuild fills in the project's file name
// without extension at build time, so one import line still fits after the project is renamed.
const QString kDeployProjImport = QStringLiteral("$(MSBuildProjectName).deployproj");

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

IPtr<IInterface> asModule(IOTAProject* module)
{
    return module ? IPtr<IInterface>(static_cast<IInterface*>(module)) : IPtr<IInterface>();
}

// Null when the IDE services object does not offer project storage; callers test the result before
// using it.
IPtr<IOTAProjectFileStorage> projectStorage() { return Supports<IOTAProjectFileStorage>(KestrixIDEServices()); }

// The holder is built on first use, so DeploymentCommands may be called before Startup or after
// finalization and then returns null.
std::unique_ptr<TDeploymentCommands>& commandsHolder()
{
    static std::unique_ptr<TDeploymentCommands> c;
    return c;
}

// Resetting a handle runs its removal, which is how finalization undoes both registrations.
kx::RegistrationHandle gGauntlet;
kx::RegistrationHandle gStartup;

} // namespace

IPtr<ICustomProject> TDeploymentModuleHandler::Project() const { return Supports<ICustomProject>(asModule(FModule)); }

// Runs as the container's ensure step, so it is reached from GetFiles, GetClass and the other
// accessors that ensure first. FEnsuring stops the recursion when the read below uses one of those
// accessors.
void TDeploymentModuleHandler::EnsureDefaults()
{
    if (!FModule || FEnsuring || !FModule->GetSupportMSBuild()) return;
    const IPtr<IInterface> project = asModule(FModule);
    const QString platform = FModule->GetCurrentPlatform();
    const auto storage = projectStorage();
    const QDomElement node = storage ? storage->GetProjectStorageNode(project, kDeploymentNode, false) : QDomElement();
    // Nothing is read when the node exists and both files and classes are present. A deployment
    // platform must also have a class of its own: with current platform Android and classes for
    // Win32 only, the count is 0 and the defaults are read again. For Win64 that count is not
    // asked for, as IsDeploymentPlatform is false there.
    if (!FEnsureDefaultDeployment && !node.isNull() && FFiles.Count() > 0 && FClasses.Count() > 0
        && !(IsDeploymentPlatform(platform) && CountClassesForPlatform(platform) == 0))
        return;
    // The project state is taken before the node, the files and the import are touched and put
    // back afterwards, so filling in defaults leaves the state as it was found.
    const auto custom = Project();
    const TProjectState state = custom ? custom->GetProjectState() : TProjectState{};
    FEnsuring = true;
    // Runs on success and on failure. Without it an exception would leave FEnsuring set and block
    // later reads for good. A forced ensure counts once, even when the read threw.
    const auto restore = [&] {
        if (custom) custom->SetProjectState(state);
        FEnsureDefaultDeployment = false;
        FEnsuring = false;
    };
    try {
        if (node.isNull() && storage) storage->AddAdditionalNode(project, kDeploymentNode);
        // Without the commands object a temporary storage manager does the reading.
        const IPtr<TDeploymentStorageManager> reader =
            DeploymentCommands() ? DeploymentCommands()->DeploymentStorage()
                                 : IPtr<TDeploymentStorageManager>(new TDeploymentStorageManager);
        reader->ReadDefaultDeployment(project);
        // The deployment project file, imported when it exists; added only
        // when the project file does not have it yet.
        TProjectNode root = FModule->GetMSProjectFile();
        if (!root.IsNull() && !root.HasImport(kDeployProjImport))
            root.AddImport(kDeployProjImport, QStringLiteral("Exists('%1')").arg(kDeployProjImport));
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Brings the list in line with the project for one configuration and platform. Single changes are
// kept from the listeners meanwhile; they get one dcReconciled at the end, also when a step
// throws. Pending renames and removals are applied before the reconciler runs, so that it works on
// current names.
TReconcileResult TDeploymentModuleHandler::Reconcile(const QString& Configuration, const QString& Platform,
                                                     bool ReconcileInternally)
{
    TReconcileResult result = rrSuccess;
    FBlockNotification = true;
    try {
        EnsureDefaultDeployment();
        // The keys below use the configuration and platform that the reconciler reports, not the
        // arguments.
        TDeployModuleReconciler reconciler(asModule(FModule), Platform, Configuration, ReconcileInternally);
        const QString configuration = reconciler.Configuration(), platform = reconciler.Platform();
        // The map goes from new name to first name. The file is still listed under the first one,
        // so that finds it and the key becomes its local name.
        for (auto it = FRenamedModules.cbegin(); it != FRenamedModules.cend(); ++it)
            if (const auto f = GetFile(configuration, platform, it.value())) f->SetLocalName(it.key());
        // Cleared only after the whole loop: if a step throws, the renames stay pending for the
        // next call.
        FRenamedModules.clear();
        for (const QString& name : std::as_const(FRemovedModules))
            if (GetFile(configuration, platform, name)) RemoveFile(configuration, platform, name);
        FRemovedModules.clear();
        result = reconciler.Reconcile();
    } catch (...) {
        FBlockNotification = false;
        Notify(nullptr, dcReconciled);
        throw;
    }
    // Has to come before Notify, which returns at once while the flag is set.
    FBlockNotification = false;
    Notify(nullptr, dcReconciled);
    return result;
}

// The gate for the notifications below: false unless the project is an ICustomProject whose
// personality has the deployment trait and that trait says yes.
bool TDeploymentModuleHandler::tracksProject() const
{
    const auto custom = Project();
    if (!custom) return false;
    const auto trait = PersonalityTrait<IProjectSupportsDeploymentTrait>(custom->GetPersonality());
    return trait && trait->SupportsDeployment();
}

void TDeploymentModuleHandler::reconcileCurrent()
{
    if (!FModule) return;
    Reconcile(FModule->GetCurrentConfiguration(), FModule->GetCurrentPlatform(), true);
}

// Order matters here: the output names are changed first, so the reconcile already sees them, and
// the storage node is written last, so it holds the reconciled list.
void TDeploymentModuleHandler::AfterRename(const QString& OldFileName, const QString& NewFileName)
{
    if (!tracksProject()) return;
    // For a project formerly called App with any extension this is App.deployproj in the same
    // folder; the file of the old name is deleted.
    const QString oldDeployProj = ChangeFileExt(kx::normalizeSeparators(OldFileName), QStringLiteral(".deployproj"));
    if (QFile::exists(oldDeployProj)) QFile::remove(oldDeployProj);
    const bool changed = UpdateProjectOutputNames(NewFileName);
    reconcileCurrent();
    const IPtr<IInterface> project = asModule(FModule);
    // The node is rewritten only when an output name really changed.
    if (changed && Supports<IProjectDeployment>(project))
        if (const auto storage = projectStorage()) {
            const IPtr<TDeploymentStorageManager> writer =
                DeploymentCommands() ? DeploymentCommands()->DeploymentStorage()
                                     : IPtr<TDeploymentStorageManager>(new TDeploymentStorageManager);
            writer->Write(IPtr<IProjectDeployment>(this),
                          storage->GetProjectStorageNode(project, kDeploymentNode, true));
        }
}

void TDeploymentModuleHandler::ModuleAdded(const QString&)
{
    if (tracksProject()) reconcileCurrent();
}

void TDeploymentModuleHandler::ModuleRemoved(const QString& FileName)
{
    if (!tracksProject()) return;
    FRemovedModules.append(FileName);
    reconcileCurrent();
}

// Only records the rename; the list itself changes at the next Reconcile. Names are made relative
// to the project file, the form in which files are listed.
void TDeploymentModuleHandler::ModuleRenamed(const QString& OldFileName, const QString& NewFileName)
{
    if (!tracksProject() || !FModule) return;
    const QString projectFile = FModule->GetFileName();
    const QString oldName = MakeRelativePath(projectFile, OldFileName);
    const QString newName = MakeRelativePath(projectFile, NewFileName);
    // A chain of renames points back to the first name.
    const QString first = FRenamedModules.contains(oldName) ? FRenamedModules.take(oldName) : oldName;
    // With A renamed to B and then B to C, the map holds B to A first; take removes that entry and
    // C to A is stored, so Reconcile finds A and names it C.
    FRenamedModules.insert(newName, first);
}

// Puts together prefix, cleaned module name and extension. For the name App, a platform giving
// prefix lib and extension .so yields libApp.so. The result is empty when the project is no
// ICustomProject or has no build configurations.
QString TDeploymentModuleHandler::GetOutputFileName(const QString& Platform, const QString& FileName)
{
    const IPtr<IInterface> project = asModule(FModule);
    const auto custom = Project();
    if (!custom || !Supports<IProjectBuildConfigurations>(project)) return {};
    const QString name = ReplaceUnwantedCharacters(ExtractModuleName(FileName));
    const auto platform = PlatformManager().GetPlatform(Platform);
    if (!platform) return name; // a platform the host does not know: the name alone
    const QString kind =
        custom->GetPersonality() == sCorvanePersonality ? custom->GetMSBuildOutputKind() : custom->GetApplicationType();
    return platform->GetOutputFilePrefix(kind) + name + platform->GetOutputExtension(kind);
}

// Renames the entries of class ProjectOutput, locally and remotely, and tells whether anything
// changed, which AfterRename uses to decide on writing. Names that differ only in case count as
// equal.
bool TDeploymentModuleHandler::UpdateProjectOutputNames(const QString& NewFileName)
{
    bool changed = false;
    // The loop runs over a separate result list, so renaming an entry does not disturb it.
    for (const auto& f : GetFilesOfClass(QStringLiteral("ProjectOutput"))) {
        const QString platform = f->GetFilePlatform();
        if (platform.isEmpty()) continue;
        const QString name = GetOutputFileName(platform, NewFileName);
        // The path part of the old local name is kept; only the file name is replaced.
        const QString local = deploypaths::filePath(f->GetLocalName()) + name;
        if (!sameText(local, f->GetLocalName())) {
            f->SetLocalName(local);
            changed = true;
        }
        if (!sameText(name, f->GetRemoteName(platform))) {
            f->SetRemoteName(platform, name);
            changed = true;
        }
    }
    return changed;
}

// ---- start-up -------------------------------------------------------------------

void TDeploymentGauntletHandler::AttachHandler(const IPtr<IInterface>& Module)
{
    // Project groups and modules that are no projects get no deployment list.
    if (!TDeploymentModuleHandler::CanHandleModule(Module)) return;
    TDeploymentModuleHandler::AttachTo(Supports<IOTAProject>(Module));
}

// The storage manager listens to the project file storage; the index is kept because the
// destructor needs it to take the listener out again.
TDeploymentCommands::TDeploymentCommands() : FStorage(new TDeploymentStorageManager)
{
    if (const auto storage = projectStorage())
        FNotifierIndex = storage->AddNotifier(IPtr<IOTAProjectFileStorageNotifier>(FStorage.get()));
}

TDeploymentCommands::~TDeploymentCommands()
{
    if (FNotifierIndex >= 0)
        if (const auto storage = projectStorage()) storage->RemoveNotifier(FNotifierIndex);
}

// May run more than once: each part is made only if it is not there yet.
void TDeploymentCommands::Startup()
{
    if (!gGauntlet) {
        const int index = kx::addModuleHandlerGauntletMember(
            IPtr<TModuleHandlerGauntletMember>(new TDeploymentGauntletHandler), kDeploymentGauntletPriority);
        // The index is copied into the handle, so resetting gGauntlet removes exactly this member.
        gGauntlet = kx::RegistrationHandle([index] { kx::removeModuleHandlerGauntletMember(index); });
    }
    if (!commandsHolder()) commandsHolder() = std::make_unique<TDeploymentCommands>();
}

TDeploymentCommands* DeploymentCommands() { return commandsHolder().get(); }

namespace DeploymentModel {

// The ensure step is installed at once, the rest waits for the main form, when Startup runs.
void initialization()
{
    TDeploymentModuleHandler::SetEnsureStep([](TDeploymentModuleHandler& list) { list.EnsureDefaults(); });
    gStartup = kx::addHandler(MainFormCreated(), [] { TDeploymentCommands::Startup(); });
}

// The main form handler goes first, so Startup can no longer rebuild what is taken down next. The
// empty step comes last and turns EnsureDefaultDeployment into a no-op.
void finalization()
{
    gStartup.reset();
    gGauntlet.reset();
    commandsHolder().reset();
    TDeploymentModuleHandler::SetEnsureStep({});
}

} // namespace DeploymentModel
