// The Win32 resource-module personality: its project class, project node,
// traits and their registration.
#include "translationwin/PolyxW32Personality.h"

#include "translationwin/PolyxW32ProjectOptions.h"
#include "translationwin/PolyxW32Register.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectVersionOptions.h"
#include "rtl/Paths.h"

#include <QDir>

#include <atomic>

namespace {

// Gives the host its Win32 resource-module projects. The project class reads and writes its main
// source in the personality node, sorts added files by extension and passes builder and selection
// queries to a helper module object, which it creates on demand and detaches when it dies. The
// traits create and open such projects and supply the compiler. Initialization only installs a
// registration hook and the document factory; the traits are added when that hook is called, and
// finalization undoes whatever was done.
const QString sSourceSection = QStringLiteral("Source");
const QString sMainSourceKey = QStringLiteral("MainSource");

// Set while the traits are registered. Registering and unregistering both swap it atomically, so a
// repeated call does nothing.
std::atomic<bool> gPersonalityRegistered{false};
kx::RegistrationHandle gPersonality; // takes the personality away with its traits
// The personality hook and the project document factory initialization sets.
kx::RegistrationHandle gHooks;

bool hasExt(const QString& fileName, const char* ext)
{
    // The extension is passed with its dot, as in ".rc", because ExtractFileExt returns it that
    // way.
    return ExtractFileExt(fileName).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

// The project's version information is that of its options.
class TW32VersionOptions : public TInterfacedObject, public IProjectVersionOptions {
public:
    KX_INTERFACES(IProjectVersionOptions)
    explicit TW32VersionOptions(const IPtr<IOTAProject>& Project) : FProject(Project) {}
    TVersionInfo* GetVersionInfo() override
    {
        // The result points into the project's options and is not the caller's to delete. It is
        // null when the project or its options are of another class.
        auto* project = dynamic_cast<TPolyxW32Project*>(FProject.get());
        auto* options = project ? dynamic_cast<TPolyxW32OptionsInterface*>(project->OptionsObject()) : nullptr;
        return options ? options->W32Options()->VerInfOptions.get() : nullptr;
    }

private:
    // The counted reference keeps the project, and with it the options behind the returned
    // pointer, alive while this object exists.
    IPtr<IOTAProject> FProject;
};

} // namespace

// The compiler is addressed by its full path in the package directory, so the search path plays no
// part in finding it.
QString PolyxW32RscqProgram() { return IncludeTrailingPathDelimiter(fnPackageDir()) + QStringLiteral("rscq"); }

// ---- the project's node ---------------------------------------------------------------

TPolyxW32ResDLLProjectContainer::TPolyxW32ResDLLProjectContainer(const IPtr<IModelContainer>& Model,
                                                                 const QString& ProjectFileName,
                                                                 TPolyxBaseResDLLProject* Project)
    : TPolyxResDLLProjectContainer(Model, ProjectFileName, Project),
      FIdent(ChangeFileExt(ExtractFileName(ProjectFileName), QString()))
{}

QString TPolyxW32ResDLLProjectContainer::GetIdent()
{
    // With a live project the identity follows its current file name, so it changes on a rename.
    // Without one the name fixed at construction serves: "App_DEU" for "App_DEU.kpxproj".
    if (TPolyxBaseResDLLProject* p = Project())
        return ExtractFileDir(p->GetFileName()) + QLatin1Char('\\') + p->GetProjectName();
    return FIdent;
}

// ---- the project ----------------------------------------------------------------------

TPolyxW32Project::TPolyxW32Project(const QString& FileName)
    : TPolyxBaseResDLLProject(FileName, sW32ResourceDLLPersonality)
{}

TPolyxW32Project::TPolyxW32Project(const IPtr<IProjectCreator>& Creator)
    : TPolyxBaseResDLLProject(Creator, sW32ResourceDLLPersonality)
{}

TPolyxW32Project::~TPolyxW32Project()
{
    // Others may still hold references to the module object. Detaching it lets its methods see a
    // null FProject and fail quietly, where they would otherwise use a destroyed project.
    if (FModule) FModule->DetachProject();
}

HResult TPolyxW32Project::QueryInterface(const TGUID& iid, void** obj)
{
    // These two interfaces are answered by the module object, so the pointer returned belongs to a
    // different object than the project.
    if (iid == IOTAProjectBuilder::IID || iid == IContainerSelection::IID)
        return GetModuleIntf()->QueryInterface(iid, obj);
    if (iid == IProjectVersionOptions::IID) {
        // Each query creates a new object. detach hands its reference to the caller; without it
        // the local pointer would release the object on return.
        IPtr<IProjectVersionOptions> options(
            new TW32VersionOptions(IPtr<IOTAProject>(static_cast<IOTAProject*>(this))));
        *obj = options.detach();
        return S_OK;
    }
    return TPolyxBaseResDLLProject::QueryInterface(iid, obj);
}

std::unique_ptr<TProjectContainerSelection> TPolyxW32ClueqProject::GetSelection()
{
    if (!FProject) return nullptr;
    return std::make_unique<TPolyxW32ProjectContainerSelection>(IPtr<IInterface>(static_cast<IOTAProject*>(FProject)));
}

IPtr<TPolyxW32ClueqProject> TPolyxW32Project::GetModuleIntf()
{
    // Created on first use and then kept, so repeated queries reach the same module object.
    if (!FModule) FModule = IPtr<TPolyxW32ClueqProject>(new TPolyxW32ClueqProject(this));
    return FModule;
}

IPtr<TPolyxResDLLProjectContainer> TPolyxW32Project::GetProjectContainer(const IPtr<IModelContainer>& Model)
{
    return keepContainer(
        IPtr<TPolyxResDLLProjectContainer>(new TPolyxW32ResDLLProjectContainer(Model, GetFileName(), this)));
}

TCustomFileEntry* TPolyxW32Project::AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified)
{
    Q_UNUSED(ContainerId);
    // Scripts and forms get their fixed container id, whatever id the caller passed in.
    if (hasExt(FileName, ".rc"))
        return appendEntry(std::make_unique<TPolyxW32ResourceFileEntry>(FileName, sW32RCContainerId), MarkModified);
    if (hasExt(FileName, ".ofm"))
        return appendEntry(std::make_unique<TPolyxW32ResourceFileEntry>(FileName, sW32FormContainerId), MarkModified);
    std::unique_ptr<TCustomFileEntry> entry;
    // Other files are offered to a registered creator first. The plain entry with the caller's
    // container id is used when there is no creator or it returns nothing.
    if (const IPtr<IItemContainerCreator> creator = FindItemContainerCreator(FileName))
        entry = creator->CreateFileEntry(FileName, IPtr<IInterface>(static_cast<IOTAProject*>(this)));
    if (!entry) entry = std::make_unique<TCustomFileEntry>(FileName, ContainerId, QString());
    return appendEntry(std::move(entry), MarkModified);
}

QString TPolyxW32Project::MainSource()
{
    // Read from the personality node on each call, with no cached copy; a project without the key
    // gives an empty string.
    TProjectNodeIniFile ini(PersonalityNode(), GetFileName());
    return ini.ReadString(sSourceSection, sMainSourceKey, QString());
}

void TPolyxW32Project::SetMainSource(const QString& Value)
{
    TProjectNodeIniFile ini(PersonalityNode(), GetFileName());
    // Uses the same section and key as MainSource, so the two must be changed together. A new
    // project document gets its main source under these names as well.
    ini.WriteString(sSourceSection, sMainSourceKey, Value);
}

QString TPolyxW32Project::ProjectDir() const
{
    // The result keeps its trailing separator, and LibrarySource relies on that when it appends a
    // bare file name. The cast is needed because GetFileName is not const.
    return ExtractFilePath(kx::normalizeSeparators(const_cast<TPolyxW32Project*>(this)->GetFileName()));
}

IPtr<TPolyxBaseResDLLOptionsInterface> TPolyxW32Project::CreateOptions()
{
    return IPtr<TPolyxBaseResDLLOptionsInterface>(new TPolyxW32OptionsInterface(this));
}

// ---- traits ---------------------------------------------------------------------------

IPtr<IInterface> TPolyxW32CompilerTrait::GetCompiler(const QString& Platform)
{
    Q_UNUSED(Platform);
    // The platform argument is ignored and the Win32 compiler of the Pascal personality is always
    // requested. It is looked up once and kept; while the lookup yields null, the next call tries
    // again.
    if (!FCompiler) FCompiler = PlatformManager().GetCompiler(QStringLiteral("Win32"), sOrnithPersonality);
    return IPtr<IInterface>(FCompiler.get());
}

IPtr<IInterface> TPolyxW32ProjectCreationTrait::NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType)
{
    Q_UNUSED(ProjectType);
    // Supports asks the creator for the project creator interface, so the constructor works with
    // that and not with the bare reference.
    IPtr<TPolyxW32Project> project(new TPolyxW32Project(Supports<IProjectCreator>(Creator)));
    return IPtr<IInterface>(static_cast<IOTAProject*>(project.get()));
}

IPtr<IInterface> TPolyxW32ProjectCreationTrait::OpenProject(const QString& FileName, const TProjectDocument& Document,
                                                            const QString& Text1, const QString& Text2)
{
    Q_UNUSED(Document);
    Q_UNUSED(Text1);
    Q_UNUSED(Text2);
    // Just the file name matters here; the project is read from the file and not from the document
    // passed in.
    const IPtr<TDocumentProject> project = kx::loadDocumentProject(FileName);
    return IPtr<IInterface>(static_cast<IOTAProject*>(project.get()));
}

void RegisterW32ResourceDLLPersonality()
{
    // Swapping the flag claims the registration in one step, so two overlapping calls cannot both
    // add the traits.
    if (gPersonalityRegistered.exchange(true)) return;
    const IPtr<IOTAPersonalityServices> services = PersonalityServices();
    if (!services) {
        // The claim is given back, so a later call can register once the services exist.
        gPersonalityRegistered = false;
        return;
    }
    services->AddPersonalityTrait(sW32ResourceDLLPersonality, ICompilerTrait::IID,
                                  IPtr<IInterface>(static_cast<ICompilerTrait*>(new TPolyxW32CompilerTrait)));
    services->AddPersonalityTrait(
        sW32ResourceDLLPersonality, IProjectCreationTrait::IID,
        IPtr<IInterface>(static_cast<IProjectCreationTrait*>(new TPolyxW32ProjectCreationTrait)));
    gPersonality = kx::RegistrationHandle([] {
        // The services are looked up anew when the handle is reset, because they may be gone by
        // then.
        if (const IPtr<IOTAPersonalityServices> services = PersonalityServices())
            services->RemovePersonality(sW32ResourceDLLPersonality);
    });
}

void UnregisterW32ResourceDLLPersonality()
{
    // Without a preceding registration there is nothing to remove, and the handle is left alone.
    if (!gPersonalityRegistered.exchange(false)) return;
    gPersonality.reset();
}

void PolyxW32Personality::initialization()
{
    // Nothing is registered with the personality services at this point; the function is merely
    // made available to be called later.
    PolyxW32Register::RegisterPersonality = RegisterW32ResourceDLLPersonality;
    kx::setProjectDocumentFactory(sW32ResourceDLLPersonality, [](const QString& FileName) {
        return IPtr<TDocumentProject>(new TPolyxW32Project(FileName));
    });
    gHooks = kx::RegistrationHandle([] {
        // The hook is cleared first, so the personality cannot be registered through it again
        // while it is being taken away. The document factory goes last.
        PolyxW32Register::RegisterPersonality = nullptr;
        UnregisterW32ResourceDLLPersonality();
        kx::setProjectDocumentFactory(sW32ResourceDLLPersonality, nullptr);
    });
}

void PolyxW32Personality::finalization() { gHooks.reset(); }
