// The host's Pascal personality core: names, texts, settings and the
// common registration steps.
#include "ornithhostcore/CommonPasReg.h"

#include "ornithhostcore/FormCreators.h"
#include "ornithhostcore/PascalCodeQuery.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "ornithhostcore/ProjectTraits.h"

#include "hostcore/Folders.h"
#include "hostcore/Registrations.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/ModuleCreation.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"

#include <QDir>
#include <QHash>

// Holds the fixed texts of the Pascal personality and the steps that plug it into the host.
// CommonRegister adds the code query service, the compiler and run-time package traits, and a
// gallery sink that sends each creator to RunGalleryCreator, which makes a project or a module
// from it. CommonUnregister takes these back. Project imports are kept apart, one per personality,
// under a registration id that also carries their undo step. The shared state sits in
// function-local statics, so it exists from its first use on, whatever the order of static
// initialisation.
const QString OrnithDisplayName = QStringLiteral("Ornith");
const QString OrnithComercialDisplayName = QStringLiteral("Ornith");
const QString CoreProductVersionPrefix = QStringLiteral("Version");
const QString CoreProductVersion = QStringLiteral("20.0");

namespace hoststr {
const QString sOrnithProjectFilter = QStringLiteral("Ornith project (*.oproj)|*.oproj");
const QString sAnyFile = QStringLiteral("Any file (*.*)|*.*");
const QString sNewOrnithProjects = QStringLiteral("Ornith Projects");
const QString sCategoryWindows = QStringLiteral("Windows");
const QString sCategoryMultiDevice = QStringLiteral("Multi-Device");
const QString sCategoryIndividualFiles = QStringLiteral("Individual Files");
const QString sCategoryDatabase = QStringLiteral("Database");
const QString sNewConsoleApplication = QStringLiteral("Console Application");
const QString sNewDLL = QStringLiteral("Dynamic-link Library");
const QString sNewDLLDesc = QStringLiteral("A library that other programs load at run time");
const QString sNewPackage = QStringLiteral("Package");
const QString sNewComponent = QStringLiteral("Component");
const QString sNewComponentDesc = QStringLiteral("A new component class in a unit");
const QString sNewUnit = QStringLiteral("Unit");
const QString sNewUnitOrnithDesc = QStringLiteral("An empty Ornith unit");
const QString sNewThreadModule = QStringLiteral("Thread Object");
const QString sNewThreadModuleDesc = QStringLiteral("A unit with a thread class");
const QString sNewDataModule = QStringLiteral("Data Module");
const QString sNewDataModuleDesc = QStringLiteral("A container for non-visual components");
const QString sProjectCompileAll = QStringLiteral("Compile All Projects");
const QString sPasReadWriteBlockFilter = QStringLiteral("Ornith files (*.pas;*.inc)|*.pas;*.inc|Any file (*.*)|*.*");
const QString sPasSaveFilter = QStringLiteral("Ornith unit (*.pas)|*.pas|Any file (*.*)|*.*");
const QString sPasContainsFilter = QStringLiteral("Ornith unit (*.pas)|*.pas|Compiled unit (*.ocu)|*.ocu");
const QString sOrnithCoreIDEPackage = QStringLiteral("libornithhostcore.so");
const QString sOrnithIDEPackage = QStringLiteral("libornithworkbench.so");
} // namespace hoststr

// Ends in a slash, so a file name can be appended directly.
QString MSBTargetLocation() { return fnBinDir() + QLatin1Char('/'); }

QString fnUserToolsFile() { return QDir(fnAppDataDir()).filePath(QStringLiteral("UserTools.proj")); }

bool UseMSBuildOrnith() { return true; }

// Hands out the one shared settings object by reference; a change made through it is seen by every
// later caller.
TOrnithHostSettings& OrnithHostSettings()
{
    static TOrnithHostSettings s;
    return s;
}

namespace {
// A log of the common registration calls with their arguments, in call order, which
// commonPasRegCalls hands out.
QStringList& calls()
{
    static QStringList l;
    return l;
}
// Registration ids of the project imports, keyed by the lower-case personality name, so lookups
// ignore case.
QHash<QString, kx::RegistrationId>& importIds()
{
    static QHash<QString, kx::RegistrationId> h;
    return h;
}
// The readable side of importIds: one "personality display-name" text per import. Register and
// unregister must change both together.
QStringList& imports()
{
    static QStringList l;
    return l;
}
} // namespace

namespace {
// The run-time packages of a project of the personality: its build
// configuration for the platform uses them when "UsePackages" is set, and
// "PQC_UsePackage" lists them (";"-separated).  The host knows no package's
// own requirements, so the list is what the project names.
class TPascalRuntimePackagesTrait : public TInterfacedObject, public IOTARuntimePackagesTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait)
    bool GetRuntimePackages(const IPtr<IInterface>& Project, const QString& Configuration, const QString& Platform,
                            QStringList& Packages, bool, bool) override
    {
        // Cleared before the first check, so a caller that gets false never sees packages left
        // from an earlier call.
        Packages.clear();
        const auto configurations = Supports<IProjectBuildConfigurations>(Project);
        if (!configurations) return false;
        // An empty configuration name means the base configuration; an unknown one ends in false
        // below.
        TBuildConfiguration* c = Configuration.isEmpty() ? configurations->BaseConfiguration()
                                                         : configurations->Configuration(Configuration);
        if (!c) return false;
        // Moves on to the platform's own configuration, so both values below are read at platform
        // level when a platform is given.
        if (!Platform.isEmpty()) c = c->PlatformConfiguration(Platform);
        if (!c->GetBoolean(QStringLiteral("UsePackages"))) return false;
        // Splits on semicolons and drops empty and blank parts: "a; ;b " gives "a" and "b". The
        // order of the setting is kept.
        for (const QString& name :
             c->GetValue(QStringLiteral("PQC_UsePackage")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty()) Packages.append(name.trimmed());
        // True says that run-time packages are in use, even if the list came out empty.
        return true;
    }
};

// The language services the common registration adds for the personality.
kx::ExtensionHandle& codeQueryService()
{
    // One handle for the whole process, not one per personality. It is empty until the first
    // CommonRegister and again after CommonUnregister.
    static kx::ExtensionHandle h;
    return h;
}
} // namespace

// Can be called again for the same personality: the service and both traits are added only where
// they are still absent, so a trait that another registration supplied stays in place. The traits
// also need the personality to exist already; if it does not, they are skipped silently, so the
// personality must be registered with the services first.
void CommonRegister(const QString& Personality)
{
    calls() << QStringLiteral("CommonRegister %1").arg(Personality);
    if (!codeQueryService()) codeQueryService() = kx::addPascalCodeQueryService();
    // The host's compiler of the personality (one per platform).
    if (PersonalityServices() && PersonalityServices()->PersonalityExists(Personality)
        && !PersonalityServices()->GetTrait(Personality, ICompilerTrait::IID))
        RegisterPascalCompilerTrait(Personality);
    if (PersonalityServices() && PersonalityServices()->PersonalityExists(Personality)
        && !PersonalityServices()->GetTrait(Personality, IOTARuntimePackagesTrait::IID))
        PersonalityServices()->AddPersonalityTrait(Personality, IOTARuntimePackagesTrait::IID,
                                                   IPtr<IInterface>(new TPascalRuntimePackagesTrait));
    // The host's creation of what the personality's New items ask for: a
    // project creator makes its project (through the creation trait of the
    // personality it names, else of this one), which opens in the main
    // project group; a module creator (unit, form, frame, data module,
    // text file) makes its module, owned by the active project.
    kx::setGalleryCreatorSink(
        [Personality](const IPtr<IInterface>& Creator) { RunGalleryCreator(Creator, Personality); });
}

// Sorts a gallery creator by the interface it supports. The project test comes first and returns,
// so a creator that supports both kinds makes only a project. One that supports neither is ignored
// without an error.
void RunGalleryCreator(const IPtr<IInterface>& Creator, const QString& Personality)
{
    if (const auto project = Supports<IOTAProjectCreator>(Creator)) {
        const auto own = Supports<IOTAPersonalityProjectCreator>(Creator);
        // A personality named by the creator wins over the one the sink was set up with; an empty
        // name counts as not named.
        const QString personality = own && !own->GetPersonality().isEmpty() ? own->GetPersonality() : Personality;
        // The host's own Pascal project creators go ahead without a creation trait. For other
        // creators the trait must be there, or the user gets the exception below instead of a
        // project.
        const bool ours = dynamic_cast<TPascalProjectCreator*>(project.get()) != nullptr;
        if (!ours
            && (!PersonalityServices() || !PersonalityServices()->GetTrait(personality, IProjectCreationTrait::IID)))
            throw Exception(QStringLiteral("No personality \"%1\" makes projects of kind \"%2\"")
                                .arg(personality, project->GetCreatorType()));
        CreateMSBProject(project, personality, project->GetCreatorType(), true);
        return;
    }
    if (const auto module = Supports<IOTAModuleCreator>(Creator)) {
        const auto services = kx::hostModuleServices();
        // Without module services the owner stays null, and the wrapper then falls back to the
        // owner the creator itself gives.
        const IPtr<IInterface> owner = services ? IPtr<IInterface>(services->GetActiveProject()) : IPtr<IInterface>();
        kx::hostModuleCreation()->CreateModule(IPtr<IOTACreator>(OwnedModuleCreator(module, owner)));
    }
}

// Only logs its arguments; no directory is made here.
void CommonCreateDirectories(const QString& Personality, bool Flag, int Step)
{
    calls() << QStringLiteral("CommonCreateDirectories %1 %2 %3")
                   .arg(Personality, Flag ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(Step);
}

void CommonUnregister(const QString& Personality)
{
    calls() << QStringLiteral("CommonUnregister %1").arg(Personality);
    codeQueryService().reset();
    if (PersonalityServices()) {
        // Passes a null interface under the same ids that CommonRegister used. A trait added there
        // needs its counterpart here.
        PersonalityServices()->AddPersonalityTrait(Personality, ICompilerTrait::IID, IPtr<IInterface>());
        PersonalityServices()->AddPersonalityTrait(Personality, IOTARuntimePackagesTrait::IID, IPtr<IInterface>());
    }
    // The sink's lambda holds a copy of the personality name, so it must be cleared or later
    // gallery items would still run for it.
    kx::setGalleryCreatorSink({});
}

// Unregisters first, so a second call for a personality replaces its entry rather than adding one.
// The two callbacks are accepted but not kept. The recorded undo step calls
// ProjectImportUnregister, which lets the registry remove the import without knowing these lists.
void ProjectImportRegister(const QString& Personality, const QString& DisplayName, std::function<void()>,
                           std::function<void()>)
{
    ProjectImportUnregister(Personality);
    const QString entry = QStringLiteral("%1 %2").arg(Personality, DisplayName);
    imports() << entry;
    importIds().insert(Personality.toLower(),
                       kx::recordRegistration(QStringLiteral("project import"), entry,
                                              [Personality] { ProjectImportUnregister(Personality); }));
}

void ProjectImportUnregister(const QString& Personality)
{
    // Takes the id out before anything else. A second call, also one from the recorded undo step,
    // then finds 0 and returns, so the two cannot call each other endlessly.
    const kx::RegistrationId id = importIds().take(Personality.toLower());
    if (!id) return;
    // The space after the name keeps "Orn" from matching an "Ornith ..." entry. Case is ignored to
    // agree with the lower-case key.
    imports().removeIf(
        [&](const QString& e) { return e.startsWith(Personality + QLatin1Char(' '), Qt::CaseInsensitive); });
    kx::forgetRegistration(id);
}

namespace kx {
QStringList commonPasRegCalls() { return calls(); }
QStringList projectImports() { return imports(); }
void resetOrnithHostState()
{
    calls().clear();
    imports().clear();
    // Assigns defaults into the existing object, so references handed out earlier stay valid.
    OrnithHostSettings() = TOrnithHostSettings();
}
} // namespace kx

// The event is made on first use, so handlers can be attached from any static initialiser.
TMulticastEvent<>& EvLibraryOptionsChanged()
{
    static TMulticastEvent<> ev;
    return ev;
}
