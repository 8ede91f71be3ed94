// The Pascal personality's traits object: one object answering every trait
// of "Ornith.Personality".
#include "ornithworkbench/PasReg.h"

#include "hostcore/EnvOptions.h"
#include "hostcore/Folders.h"
#include "hostdesign/EnvOptionsAddIns.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "ornithhostcore/CommonPasReg.h"
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/PascalHostHooks.h"
#include "rtl/Exceptions.h"

#include <QDir>

namespace PasReg {

namespace {

// The text of the package's resource string "NEWUNIT".
const QString kNewUnitText = QStringLiteral("Unit");

// Strips decimal digits from the end: "Form12" becomes "Form", "Data2Module" stays as it is, and a
// string made of digits alone becomes empty.
QString withoutTrailingDigits(QString s)
{
    while (!s.isEmpty() && s.back().isDigit()) s.chop(1);
    return s;
}

// The build configuration of the project's current configuration and
// platform; null when the project offers none.
TBuildConfiguration* currentConfiguration(const IPtr<IInterface>& project)
{
    // Both interfaces are needed: one knows which configuration and platform are current, the
    // other holds the configurations. A project lacking either gives null, so the callers test the
    // result before using it.
    auto custom = Supports<ICustomProject>(project);
    auto configs = Supports<IProjectBuildConfigurations>(project);
    if (!custom || !configs) return nullptr;
    TBuildConfiguration* c = configs->Configuration(custom->GetCurrentConfiguration());
    if (!c) return nullptr;
    const QString platform = custom->GetCurrentPlatform();
    // With no current platform the configuration itself is the answer; otherwise its
    // platform-specific part is, so that values are read and written for that platform.
    return platform.isEmpty() ? c : c->PlatformConfiguration(platform);
}

IPtr<IOTAProjectCreator> projectCreatorOf(const IPtr<IOTAProjectCreator>& creator) { return creator; }

} // namespace

TPascalPersonalityTraits::TPascalPersonalityTraits() = default;
TPascalPersonalityTraits::~TPascalPersonalityTraits() = default;

// ---- file associations ----------------------------------------------------------

void TPascalPersonalityTraits::ensureMap()
{
    // The map is built on first use, and each getter below calls this first. The table always
    // inserts rows, so a filled map is never rebuilt and order_ and icons_ get no duplicates.
    if (!FFileAssociationMap.isEmpty()) return;
    ++mapBuilds_;
    const QString binDir = fnBinDir() + QLatin1Char('/');
    const QString core = binDir + hoststr::sOrnithCoreIDEPackage;
    const QString ide = binDir + hoststr::sOrnithIDEPackage;
    // One row per extension. The leading dot is part of the key, so lookups must pass ".pas", not
    // "pas". Two extensions may share a type id, as ".opk" and ".opkw" do with 1707.
    struct Row {
        const char* ext;
        const char* description;
        int typeId, iconIndex;
        const char* icon;
        QString module;
    } rows[] = {{".ofm", "Ornith Form", 1706, 1, "MAINICONOFM", core},
                {".opk", "Ornith Package", 1707, 2, "MAINICONOPK", core},
                {".opkw", "Ornith Package", 1707, 2, "MAINICONOPK", core},
                {".opr", "Ornith Project File", 1709, 3, "MAINICONOPR", core},
                {".oproj", "Ornith Project File", 1709, 0, "ORNITHMAINICON", ide},
                {".pas", "Ornith Source File", 1710, 6, "MAINICONPAS", core}};
    for (const Row& r : rows) {
        TFileAssociationData d;
        d.Extension = QLatin1String(r.ext);
        d.Description = QLatin1String(r.description);
        d.TypeId = r.typeId;
        d.IconIndex = r.iconIndex;
        d.IconModule = r.module;
        // The icon of a loaded module; kept for as long as this object lives.
        const QImage icon = QFileInfo::exists(r.module) ? Identity(r.module).Image(QLatin1String(r.icon)) : QImage();
        // When the module file does not exist or has no such image, Icon keeps its default value.
        // The row is registered all the same, so the extension is still known.
        if (!icon.isNull()) {
            // The handle is the image's cache key, not the image, so a copy is held here to keep
            // the image data alive behind the number handed out.
            icons_.append(icon);
            d.Icon = static_cast<quintptr>(icon.cacheKey());
        }
        FFileAssociationMap.insert(d.Extension, d);
        // Remembers the table's order for GetExtensions, independent of how the map arranges its
        // keys.
        order_.append(d.Extension);
    }
}

// Appends to List without clearing it, so entries the caller already has stay in front.
void TPascalPersonalityTraits::GetExtensions(QStringList& List)
{
    ensureMap();
    List.append(order_);
}

// An extension that is not in the table yields the field of a default-constructed entry, here an
// empty string. The four getters that follow look up the same way and do not fail on unknown input
// either.
QString TPascalPersonalityTraits::GetDescription(const QString& Ext)
{
    ensureMap();
    return FFileAssociationMap.value(Ext).Description;
}

int TPascalPersonalityTraits::GetTypeId(const QString& Ext)
{
    ensureMap();
    return FFileAssociationMap.value(Ext).TypeId;
}

int TPascalPersonalityTraits::GetIconIndex(const QString& Ext)
{
    ensureMap();
    return FFileAssociationMap.value(Ext).IconIndex;
}

quintptr TPascalPersonalityTraits::GetIcon(const QString& Ext)
{
    ensureMap();
    return FFileAssociationMap.value(Ext).Icon;
}

QString TPascalPersonalityTraits::GetIconModule(const QString& Ext)
{
    ensureMap();
    return FFileAssociationMap.value(Ext).IconModule;
}

// ---- projects -------------------------------------------------------------------

// Deployment needs the SDK the project chose for its platform to serve it
// (purpose 12 of the platform services).
bool TPascalPersonalityTraits::ProjectSupportsDeployment(const IPtr<IInterface>& Project)
{
    // The answer is yes unless there is evidence against it: without platform services, or with no
    // SDK chosen, deployment counts as supported. It is no when an SDK is named and does not serve
    // the purpose.
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (!services) return true;
    const auto custom = Supports<ICustomProject>(Project);
    // A project that is not an ICustomProject is asked about with an empty platform name.
    const QString platform = custom ? custom->GetCurrentPlatform() : QString();
    const QString sdk = services->GetProjectPlatformSDK(platform, Project);
    return sdk.isEmpty() || services->PlatformSDKServes(platform, sdk, 12);
}

// Takes either a yes/no value or the option's own text. A bool true is stored as "2" and false as
// "0"; anything else is stored as its string, so the integer 1 becomes "1". Without a current
// configuration the call does nothing.
void TPascalPersonalityTraits::SetDebugInformation(const IPtr<IInterface>& Project, const QVariant& Value)
{
    TBuildConfiguration* c = currentConfiguration(Project);
    if (!c) return;
    if (Value.typeId() == QMetaType::Bool)
        c->SetValue(QStringLiteral("PQC_DebugInformation"), Value.toBool() ? QStringLiteral("2") : QStringLiteral("0"));
    else c->SetValue(QStringLiteral("PQC_DebugInformation"), Value.toString());
}

// Hands back the stored text, not a bool, so a caller that set true must expect a string here.
// Value is overwritten in every case, with an empty string when there is no configuration.
void TPascalPersonalityTraits::GetDebugInformation(const IPtr<IInterface>& Project, QVariant& Value)
{
    TBuildConfiguration* c = currentConfiguration(Project);
    Value = c ? c->GetValue(QStringLiteral("PQC_DebugInformation")) : QString();
}

// Unlike SetDebugInformation, a bool goes through SetBoolean, which leaves the stored form of true
// and false to the configuration. This matches the GetBoolean in the getter below.
void TPascalPersonalityTraits::SetDebugInfoInExe(const IPtr<IInterface>& Project, const QVariant& Value)
{
    TBuildConfiguration* c = currentConfiguration(Project);
    if (!c) return;
    if (Value.typeId() == QMetaType::Bool) c->SetBoolean(QStringLiteral("PQC_DebugInfoInExe"), Value.toBool());
    else c->SetValue(QStringLiteral("PQC_DebugInfoInExe"), Value.toString());
}

void TPascalPersonalityTraits::GetDebugInfoInExe(const IPtr<IInterface>& Project, QVariant& Value)
{
    TBuildConfiguration* c = currentConfiguration(Project);
    // Value becomes a bool even when the project has no current configuration; it is then false.
    Value = c ? c->GetBoolean(QStringLiteral("PQC_DebugInfoInExe")) : false;
}

// Rejects a name by throwing EAbort; a normal return means it is accepted. The name check runs for
// packages and libraries alone, because the type comparison comes first and short-circuits.
// Projects without the two interfaces pass unchecked.
void TPascalPersonalityTraits::ValidateProjectName(const IPtr<IInterface>& Project, const QString& Name)
{
    auto custom = Supports<ICustomProject>(Project);
    if (!Supports<IOTAProject>(Project) || !custom) return;
    const QString type = custom->GetApplicationType();
    if ((type.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0
         || type.compare(QLatin1String("Library"), Qt::CaseInsensitive) == 0)
        && PreventUnicodeProjectName(Name))
        throw EAbort(QStringLiteral("Operation aborted"));
}

void TPascalPersonalityTraits::CreatePackage(const QString& Name)
{
    // The gallery item serves as the source of creator, personality and project type. It belongs
    // to this function and is destroyed on return.
    auto item = std::make_unique<TNewPackage>();
    item->PresetProjectFileName = Name;
    CreateMSBProject(item->GetProjectCreator(), item->Personality(), item->ProjectType(), true);
}

// Appends to List, as GetExtensions does. ".opr" is also in the association table, while
// ".kpxproj" is not.
void TPascalPersonalityTraits::GetLegacyProjectExtensions(QStringList& List)
{
    List << QStringLiteral(".kpxproj") << QStringLiteral(".opr");
}

void TPascalPersonalityTraits::GetLegacyPackageExtensions(QStringList& List) { List << QStringLiteral(".opkw"); }

void TPascalPersonalityTraits::InstallPackages()
{
    auto services = kx::hostModuleServices();
    // Each step yields null when the one before it did, so having no services, no group or no
    // active project ends at the dialog below.
    auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    auto active = group ? group->GetActiveProject() : IPtr<IOTAProject>();
    auto custom = Supports<ICustomProject>(active);
    auto packages = Supports<IOTAPackageList>(active);
    // The active project installs its own packages if it keeps a package list and belongs to this
    // personality, compared without regard to case. In all other cases the general dialog is used.
    if (custom && packages && custom->GetPersonality().compare(sOrnithPersonality, Qt::CaseInsensitive) == 0) {
        packages->InstallPackages();
        return;
    }
    // The dialog is a hook that may be unset; then the command does nothing.
    if (kx::designPackagesDialog()) kx::designPackagesDialog()();
}

QImage TPascalPersonalityTraits::GetSmallImage()
{
    // The image is loaded on the first call and kept. If the resource is not there, the member
    // stays null and the next call looks again.
    if (FSmallImage.isNull()) {
        const TIdentityResources res = Identity(sOrnithPersonality);
        if (res.HasImage(QStringLiteral("ORNITHADDIN16"))) FSmallImage = res.Image(QStringLiteral("ORNITHADDIN16"));
    }
    return FSmallImage;
}

QString TPascalPersonalityTraits::GetDisplayName() { return ProductDisplayName; }

// The event's address is passed without its type, so the receiver must cast it back to exactly the
// type EvLibraryOptionsChanged refers to.
void* TPascalPersonalityTraits::GetLibraryOptionsChangedEvent() { return &EvLibraryOptionsChanged(); }

// Options are kept per platform, on that platform's page for this personality. Index is handed on
// unchecked, and a platform without a page gives an empty string.
QString TPascalPersonalityTraits::GetOption(int Index, const QString& Platform)
{
    TDidUzaEnvOptions* page = PlatformManager().GetEnvOptions(Platform, sOrnithPersonality);
    return page ? page->FieldText(Index) : QString();
}

// Fields 0 to 9 can be set; the last field is read-only here, and the page
// and the environment options are saved whatever the index.
void TPascalPersonalityTraits::SetOption(int Index, const QString& Platform, const QString& Value)
{
    TDidUzaEnvOptions* page = PlatformManager().GetEnvOptions(Platform, sOrnithPersonality);
    // Without a page nothing is saved, not even the environment options.
    if (!page) return;
    if (Index >= 0 && Index < TDidUzaEnvOptions::kOptionFieldCount - 1) page->SetFieldText(Index, Value);
    page->SaveOptions();
    SaveEnvironmentOptions();
}

// False while no hook is set, so the command is disabled until something can answer for the active
// module.
bool TPascalPersonalityTraits::GetEnabled() { return kx::activeModuleHasForm() && kx::activeModuleHasForm()(); }

void TPascalPersonalityTraits::Execute()
{
    if (kx::toggleForm()) kx::toggleForm()();
}

// Adds the category under "Kestrix.Ornith.New" and returns the ID of the category the manager
// hands back. Nothing is cached here, so each call goes through the gallery manager again.
QString TPascalPersonalityTraits::GetInheritFormsCategory()
{
    auto manager = GalleryCategoryManager();
    auto c = manager->AddCategory(manager->FindCategory(QStringLiteral("Kestrix.Ornith.New")),
                                  QStringLiteral("OrnithInheritForms"), QStringLiteral("Inheritable Items"), 0);
    return c->GetIDString();
}

QString TPascalPersonalityTraits::GetInheritUserControlsCategory()
{
    auto manager = GalleryCategoryManager();
    auto c = manager->AddCategory(manager->FindCategory(QStringLiteral("Kestrix.Ornith.New")),
                                  QStringLiteral("OrnithInheritUserControls"),
                                  QStringLiteral("Inheritable UserControls"), 0);
    return c->GetIDString();
}

// ---- debugger -------------------------------------------------------------------

void TPascalPersonalityTraits::GetDefaultLangException(int Index, TLangException& Entry)
{
    const auto& table = DidUzaDefLangExceptions();
    // An index outside the table leaves Entry untouched, so callers should initialise it or stay
    // within the range.
    if (Index >= 0 && Index < table.size()) Entry = table[Index];
}

QString TPascalPersonalityTraits::GetDebugSearchPath(const IPtr<IInterface>& Project)
{
    auto custom = Supports<ICustomProject>(Project);
    if (!custom) return {};
    // The project options take precedence over the build configuration, and the choice is made
    // once for all three names: an option that is empty there is not looked up in the
    // configuration.
    auto options = Supports<IProjectOptions>(custom->GetOptions());
    TBuildConfiguration* config = currentConfiguration(Project);
    if (!options && !config) return {};
    QStringList path;
    for (const char* name : {"PkgDllDir", "PkgDcpDir", "OutputDir"}) {
        const QString v = options ? options->GetValue(QLatin1String(name)) : config->GetValue(QLatin1String(name));
        // Skips empty values and repeats that differ just in case: "bin", "" and "BIN" give the
        // path "bin". The first spelling found is kept, in the order of the names above.
        if (!v.isEmpty() && !path.contains(v, Qt::CaseInsensitive)) path << v;
    }
    return path.join(QLatin1Char(';'));
}

QString TPascalPersonalityTraits::GetDebugFileFilter() { return GetCommonDebugFileFilter(); }

QString TPascalPersonalityTraits::GetDefaultDebugger(const QString& Platform)
{
    // These names are compared without regard to case, whereas the table below needs an exact
    // match.
    for (const char* win : {"Win32", "WinNX32", "WinIoT32"})
        if (Platform.compare(QLatin1String(win), Qt::CaseInsensitive) == 0)
            return QStringLiteral("VantrelWin32Debugger");
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("OSX32"), QStringLiteral("VantrelOSX32Debugger")},
        {QStringLiteral("OSX64"), QStringLiteral("VantrelOSX64Debugger")},
        {QStringLiteral("Win64"), QStringLiteral("VantrelWin64Debugger")},
        {QStringLiteral("iOSSimulator"), QStringLiteral("VantrelOSX32Debugger")},
        {QStringLiteral("iOSDevice32"), QStringLiteral("VantrelIOS32DeviceDebugger")},
        {QStringLiteral("iOSDevice64"), QStringLiteral("VantrelIOS64DeviceDebugger")},
        {QStringLiteral("Android"), QStringLiteral("VantrelAndroidDebugger")},
        {QStringLiteral("Linux32"), QStringLiteral("VantrelLinux32Debugger")},
        {QStringLiteral("Linux64"), QStringLiteral("VantrelLinux64Debugger")},
    };
    for (const auto& [platform, id] : table)
        if (Platform == platform) return id;
    // A platform that matches nothing above gets the Win32 debugger, so the result is never empty.
    return QStringLiteral("VantrelWin32Debugger");
}

// ---- creators -------------------------------------------------------------------

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::GetProjectCreator(const QString& Kind,
                                                                     const IPtr<IInterface>& Source)
{
    // Source supplies the file name and nothing else; Kind decides which creator is made. A source
    // of the wrong type and an unknown kind both give null, which callers must expect.
    auto source = Supports<IOTAProjectCreator>(Source);
    if (!source) return {};
    const QString name = source->GetFileName();
    if (Kind.compare(QLatin1String("Application"), Qt::CaseInsensitive) == 0) return NewApplicationCreator(name);
    if (Kind.compare(QLatin1String("Library"), Qt::CaseInsensitive) == 0) return NewLibraryCreator(name);
    if (Kind.compare(QLatin1String("Console"), Qt::CaseInsensitive) == 0) return NewConsoleCreator(name);
    if (Kind.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0) return NewPackageCreator(name);
    return {};
}

IPtr<IOTAModuleCreator> TPascalPersonalityTraits::GetModuleCreator(const QString& Kind, const IPtr<IInterface>& Source)
{
    auto source = Supports<IOTAModuleCreator>(Source);
    if (!source) return {};
    // A form also takes its form name and ancestor from the source; the unit and text kinds use
    // the file name alone. Empty unit and text names are filled in by NewUnitCreator and
    // NewTextCreator.
    if (Kind.compare(QLatin1String("Form"), Qt::CaseInsensitive) == 0)
        return NewFormCreator(source->GetImplFileName(), source->GetFormName(), source->GetAncestorName());
    if (Kind.compare(QLatin1String("Unit"), Qt::CaseInsensitive) == 0) return NewUnitCreator(source->GetImplFileName());
    if (Kind.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) return NewTextCreator(source->GetImplFileName());
    return {};
}

// ---- extensions -----------------------------------------------------------------

QString TPascalPersonalityTraits::GetProjectExtension()
{
    return UseMSBuildOrnith() ? QStringLiteral(".oproj") : QStringLiteral(".kpxproj");
}

QString TPascalPersonalityTraits::GetFileExtension(const QString& FileName) { return FileExtension(2, FileName); }

QString TPascalPersonalityTraits::GetContainsFilter(const QString&) { return hoststr::sPasContainsFilter; }

QString TPascalPersonalityTraits::GetOutputExtension(const QString& Platform)
{
    auto active = kx::hostModuleServices()->GetActiveProject();
    // PlatformExists is asked before GetPlatform, so an unregistered platform name gives an empty
    // extension and is never looked up.
    if (!active || !PlatformManager().PlatformExists(Platform)) return {};
    auto platform = PlatformManager().GetPlatform(Platform);
    if (!platform) return {};
    auto custom = Supports<ICustomProject>(active);
    const QString type = custom ? custom->GetApplicationType() : QString();
    // Packages and libraries ask the platform for extension 11, and every other type for 9,
    // including a project whose type cannot be read.
    return platform->GetFileExtension(type == QLatin1String("Package") || type == QLatin1String("Library") ? 11 : 9);
}

// ---- modules-creator functions ----------------------------------------------------

void TPascalPersonalityTraits::DefaultModuleNames(QString& FileName, QString& FormName, QString& BaseName,
                                                  unsigned char Kind, QString& UnitName, QString& Cleared)
{
    const bool formGiven = !FormName.isEmpty();
    // The base name is settled first because both the file name and the form name are derived from
    // it.
    if (BaseName.isEmpty()) BaseName = Kind == 4 ? QStringLiteral("DataModule") : QStringLiteral("Form");
    // Digits are dropped so that the unique number is added to the bare name: "Form2" is numbered
    // from "Form".
    if (FileName.isEmpty()) FileName = MakeUniqueModuleName(withoutTrailingDigits(BaseName), QStringLiteral(".pas"));
    UnitName = ExtractModuleName(FileName);
    if (!formGiven && Kind != 2) {
        // A default unit name passes its number on: "Unit3" with base "DataModule2" gives
        // "DataModule3". Any other name is put in front of the whole base: "Main" with "Form"
        // gives "MainForm". The test for "Unit" is case-sensitive, and Kind 2 or a given form name
        // skips this step.
        if (UnitName.left(4) == kNewUnitText) FormName = withoutTrailingDigits(BaseName) + UnitName.mid(4);
        else FormName = UnitName + BaseName;
    }
    Cleared.clear();
}

IPtr<IOTAModuleCreator> TPascalPersonalityTraits::NewUnitCreator(const QString& FileName)
{
    // A given name is used as it is; an empty one is replaced by an unused name starting with
    // "Unit".
    const QString name = FileName.isEmpty() ? MakeUniqueModuleName(kNewUnitText, QStringLiteral(".pas")) : FileName;
    return IPtr<IOTAModuleCreator>(new TPascalUnitCreator(name));
}

IPtr<IOTAModuleCreator> TPascalPersonalityTraits::NewFormCreator(const QString& FileName, const QString& FormName,
                                                                 const QString& Ancestor)
{
    // The form creator comes from a registered factory function; until one is registered the
    // result is null.
    return ::GetFormCreator() ? ::GetFormCreator()(FileName, FormName, Ancestor) : IPtr<IOTAModuleCreator>();
}

IPtr<IOTAModuleCreator> TPascalPersonalityTraits::NewTextCreator(const QString& FileName)
{
    return IPtr<IOTAModuleCreator>(new TNewTextFileCreator(FileName.isEmpty() ? FirstFreeTextFileName() : FileName));
}

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::NewApplicationCreator(const QString& FileName)
{
    // The leading :: is needed, since the plain name would find this class's own
    // GetProjectCreator, which takes two arguments.
    return ::GetProjectCreator() ? ::GetProjectCreator()(FileName) : IPtr<IOTAProjectCreator>();
}

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::NewLibraryCreator(const QString& FileName)
{
    return projectCreatorOf(
        IPtr<IOTAProjectCreator>(new TPascalLibraryCreator(DeriveProjectFileName(FileName, sProjectExtensionList))));
}

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::NewConsoleCreator(const QString& FileName)
{
    return IPtr<IOTAProjectCreator>(new TPascalConsoleCreator(DeriveProjectFileName(FileName, sProjectExtensionList)));
}

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::NewPackageCreator(const QString& FileName)
{
    return IPtr<IOTAProjectCreator>(new TPascalPackageCreator(DeriveProjectFileName(FileName, sProjectExtensionList)));
}

IPtr<IOTAProjectCreator> TPascalPersonalityTraits::NewPackageSourceCreator(const QStringList& PackageInfo)
{
    TPackageInfo info;
    // The first string is the package's name and the rest are the contained units: "Tools", "A",
    // "B" gives name "Tools" with "A" and "B". An empty list is allowed and gives an empty name
    // and no units.
    info.name = PackageInfo.value(0);
    info.contains = PackageInfo.mid(1);
    return IPtr<IOTAProjectCreator>(new TPascalPackageSourceCreator(info));
}

} // namespace PasReg
