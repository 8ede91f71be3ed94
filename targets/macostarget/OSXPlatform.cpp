// The macOS target platforms: identity, output names, signing build types,
// the Loom project check, project defaults, nodes and environment values.
#include "macostarget/OSXPlatform.h"
#include "macostarget/OSXSigningPages.h"

#include "TargetSupport.h"

#include "hostcore/EnvOptions.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformCompilersIntf.h"
#include "hostdesign/PlatformTemplates.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Devices.h"

#include <QMap>
#include <QSet>

#include <functional>

namespace OSXPlatform {

namespace {
const QString kDefaultNamespaces = QStringLiteral("System.Mac;Macapi;Posix");
// The environment-file callbacks and the platforms, while registered.
kx::RegistrationList gRegistrations;

// Runs when the environment file is saved, once for each registered platform name. The property
// group condition is set first so that the values that follow belong to that platform alone.
void SaveEnvFile(const QString& platform, TInitializeEnvFileSave& env)
{
    env.SetCurrentPropertyGroup(kx::targets::PlatformCondition(platform));
    // For "OSX64" this gives "Provision\OSX64-AppStore". The keys and ENV_PF_ names below repeat
    // those of the build type properties in InitBuildTypes, so a rename has to be made in both
    // places.
    const QString store = QStringLiteral("Provision\\%1-AppStore").arg(platform);
    env.UpdateEnvFile(store, QStringLiteral("MacDeveloper"), QStringLiteral("ENV_PF_DevSandBox"), QString());
    env.UpdateEnvFile(store, QStringLiteral("ThirdPartyInstaller"), QStringLiteral("ENV_PF_SandBox"), QString());
    const QString devId = QStringLiteral("Provision\\%1-DeveloperID").arg(platform);
    for (const char* key : {"AppleID", "AppSpecificPassword", "DeveloperIDCert", "StapleTicket"})
        env.UpdateEnvFile(devId, QString::fromLatin1(key), QStringLiteral("ENV_PF_") + QString::fromLatin1(key),
                          QString());
}

// Whether the design package or one it requires, at any depth, has the
// symbol file "loom".  Each package is visited once, so a cycle ends.
bool RequiresLoom(const QString& package, QSet<QString>& seen)
{
    // Names are lowered so that two spellings of one package count as one visit. Answering false
    // for a package already seen loses nothing, because a hit anywhere ends the whole search with
    // true.
    if (seen.contains(package.toLower())) return false;
    seen.insert(package.toLower());
    const auto info = FindDesignPackage(package);
    // A package that cannot be found counts as free of Loom, and its requirements are not
    // followed.
    if (!info) return false;
    if (info->symbolFileName.compare(QLatin1String("loom"), Qt::CaseInsensitive) == 0) return true;
    for (const QString& r : info->requiredPackages)
        if (RequiresLoom(r, seen)) return true;
    return false;
}
} // namespace

TOSXPlatformBase::TOSXPlatformBase(const QString& name, const QString& displayName, const QString& templateFolder)
    : TBaseSignablePlatform(name, displayName, QStringLiteral("/"), 1)
{
    SetOSFamily(osfMacOS);
    kx::copyPlatformTemplates(templateFolder, TemplateFiles());
}

TOSXPlatformBase::~TOSXPlatformBase() = default;

HResult TOSXPlatformBase::QueryInterface(const TGUID& iid, void** obj)
{
    // The two newer interface versions are refused ahead of the general lookup, with the out
    // pointer nulled as a failed query requires.
    if (iid == IOTAPlatform200::IID || iid == IOTAPlatform210::IID) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // After the refusals, the interface is sought along the chains of the four interfaces named
    // here, which is how callers reach the provisioning, container and project initialization
    // sides of the platform.
    return kx::detail::queryChains<TOSXPlatformBase, IOTAPlatform, IPlatformProvisionInformation,
                                   IPlatformContainerCreator, IProjectPlatformInitialize>(this, iid, obj);
}

QStringList TOSXPlatformBase::TemplateFiles()
{
    return {QStringLiteral("Entitlement.TemplateOSX.xml"), QStringLiteral("info.plist.TemplateOSX.xml")};
}

void TOSXPlatformBase::InitExtensionMaps()
{
    struct Entry {
        const char* type;
        const char* ext;
    };
    for (const Entry& e :
         {Entry{"Application", ""}, Entry{"Console", ""}, Entry{"Package", ".dylib"}, Entry{"Library", ".dylib"},
          Entry{"CppConsoleApplication", ""}, Entry{"CppGuiApplication", ""}, Entry{"CppLoomApplication", ""},
          Entry{"CppDynamicLibrary", ".dylib"}, Entry{"CppPackage", ".dylib"}, Entry{"CppStaticLibrary", ".a"},
          Entry{"CppManagedConsoleApp", ""}, Entry{"CppManagedDynamicLibrary", ".dylib"},
          Entry{"ClxGuiApplication", ""}, Entry{"ZuvGuiApplication", ""}})
        AddOutputExtension(QString::fromLatin1(e.type), QString::fromLatin1(e.ext));
    // Slot k - 1 belongs to file kind k, so kind 2 gives ".dylib" and kind 8 gives ".kpi". The
    // 32-bit platform adds kinds 9 to 11 on top of these.
    const char* kinds[] = {"", ".dylib", ".dylib", ".a", ".kpi", ".o", ".ocu", ".kpi"};
    for (int k = 1; k <= 8; ++k) AddFileExtension(k, QString::fromLatin1(kinds[k - 1]));
}

void TOSXPlatformBase::InitPrefixMaps()
{
    // Prefixes pair with the extensions above by type name: a "Library" called Foo comes out as
    // libFoo.dylib, and a "Package" as kplFoo.dylib.
    AddOutputFilePrefix(QStringLiteral("Library"), QStringLiteral("lib"));
    AddOutputFilePrefix(QStringLiteral("Package"), QStringLiteral("kpl"));
    AddOutputFilePrefix(QStringLiteral("CppDynamicLibrary"), QStringLiteral("lib"));
    AddOutputFilePrefix(QStringLiteral("CppPackage"), QStringLiteral("kpl"));
}

void TOSXPlatformBase::InitBuildTypes()
{
    AddBuildType(QStringLiteral("Debug"), QStringLiteral("Normal"), 30);
    TBuildType* store = AddBuildType(QStringLiteral("AppStore"), QStringLiteral("Application Store"), 32);
    // Each property carries three names: its key, the project property and the environment
    // variable. The last is the one SaveEnvFile writes, so the two must agree.
    store->AddProperty(
        {QStringLiteral("MacDeveloper"), QStringLiteral("PF_DevSandBox"), QStringLiteral("ENV_PF_DevSandBox")});
    store->AddProperty(
        {QStringLiteral("ThirdPartyInstaller"), QStringLiteral("PF_SandBox"), QStringLiteral("ENV_PF_SandBox")});
    // A platform without Developer ID stops here and offers only Debug and AppStore.
    if (!HasDeveloperID()) return;
    TBuildType* dev = AddBuildType(QStringLiteral("DeveloperID"), QStringLiteral("Developer ID"), 31);
    // The three names are built from one key: "AppleID" gives "PF_AppleID" and "ENV_PF_AppleID".
    for (const char* key : {"AppleID", "AppSpecificPassword", "DeveloperIDCert", "StapleTicket"})
        dev->AddProperty({QString::fromLatin1(key), QStringLiteral("PF_") + QString::fromLatin1(key),
                          QStringLiteral("ENV_PF_") + QString::fromLatin1(key)});
}

QString TOSXPlatformBase::GetNamespaceSearchPaths()
{
    return kx::targets::NamespaceSearchPaths(GetName(), kDefaultNamespaces);
}

// Gathers reasons against the project instead of stopping at the first: a failed check sets the
// result to false, adds its message and lets the later checks run, so the user sees several
// problems at once.
bool TOSXPlatformBase::CheckProject(const IPtr<IInterface>& project, QStringList& messages)
{
    messages.clear();
    bool result = true;
    const QString d = GetDisplayName();
    switch (kx::targets::CheckFramework(project, GetName(), d, messages)) {
    // Explicit framework support settles the matter, and none of the checks below run. The other
    // two verdicts go on, NotSupported with the result already false.
    case kx::targets::FrameworkVerdict::Supported: return true;
    case kx::targets::FrameworkVerdict::NotSupported: result = false; break;
    case kx::targets::FrameworkVerdict::Unknown: break;
    }
    if (const auto p = Supports<ICustomProject>(project)) {
        const QString type = p->GetApplicationType();
        static const QStringList kTypes = {QStringLiteral("Console"),
                                           QStringLiteral("Library"),
                                           QStringLiteral("Package"),
                                           QStringLiteral("StaticLibrary"),
                                           QStringLiteral("CppConsoleApplication"),
                                           QStringLiteral("CppDynamicLibrary"),
                                           QStringLiteral("CppPackage"),
                                           QStringLiteral("CppStaticLibrary")};
        // An empty type passes, since nothing is known against it. "Application" is not in the
        // list, so such a project gets through only by the Supported verdict above.
        if (!type.isEmpty() && !kTypes.contains(type, Qt::CaseInsensitive)) {
            result = false;
            messages.append(
                Format(QStringLiteral("The project is of type \"%s\" which is not supported by %s."), {type, d}));
        }
    }
    // The namespace value is a semicolon list, read for each configuration. The test includes the
    // dot, so "Loom.Forms" matches while "LoomTools" does not. The break leaves only the current
    // configuration's entries.
    if (const auto configs = ProjectBuildConfigurations(project))
        for (TBuildConfiguration* c : configs->Configurations())
            for (const QString& entry : c->GetValue(QStringLiteral("PQC_Namespace")).split(QLatin1Char(';')))
                if (entry.startsWith(QLatin1String("Loom."))) {
                    result = false;
                    messages.append(QStringLiteral("The project explicitly uses the Loom namespace."));
                    break;
                }
    // A project without a code manager skips the remaining checks and keeps the result reached so
    // far.
    const auto codeManager = Supports<ICodeManagerProject>(project);
    if (codeManager) {
        if (codeManager->GetFrameworkKind() == sLoomFrameworkName) {
            result = false;
            messages.append(QStringLiteral("The project uses Loom forms or has references to the Loom designer."));
        }
        // Modules come from two sources, the updater where the project has one and the code
        // manager. The same module may appear in both.
        QList<TModuleEntry> entries;
        if (const auto updater = Supports<IModuleUpdater>(project))
            entries << updater->GetUsedModules() << updater->GetRequiredModules();
        entries << codeManager->GetModuleEntries();
        // Keyed by module name, so a module listed twice is held once, with the kind of its last
        // entry. Only the names are read afterwards.
        QMap<QString, int> recorded;
        for (const TModuleEntry& e : entries) {
            const QString module = ExtractModuleName(e.fileName);
            // These kinds are merely noted for the name check after the loop, while kind 11 is
            // looked up as a design package and searched through its requirements.
            if ((e.kind >= 0 && e.kind <= 3) || e.kind == 13) {
                recorded.insert(module, e.kind);
            } else if (e.kind == 11) {
                // The set starts empty for each entry, because it guards a single walk through the
                // requirements against cycles.
                QSet<QString> seen;
                if (RequiresLoom(module, seen)) {
                    result = false;
                    messages.append(QStringLiteral("The project references the Loom core runtime package."));
                    break;
                }
            }
        }
        // One match is enough, so this message is added at most once however many such units there
        // are.
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            if (it.key().startsWith(QLatin1String("Loom."))) {
                result = false;
                messages.append(QStringLiteral("The project references explicitly namespaced Loom units."));
                break;
            }
    }
    return result;
}

QList<IPtr<IInterface>> TOSXPlatformBase::GetPlatformContainer(const IPtr<IInterface>& parent,
                                                               const IPtr<IInterface>& project, const QString& location)
{
    QList<IPtr<IInterface>> list;
    // The platform is looked up by name through the services, not taken from this object. If the
    // services are missing, or the registered platform gives no provisioning information, the list
    // stays empty and no folder is shown.
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    if (services && Supports<IPlatformProvisionInformation>(services->GetPlatform(GetName())))
        list.append(IPtr<IInterface>(
            new TStdBuildTypeConfigurationFolder(PlatformParentContainer(parent), project, GetName(), location, 2)));
    return list;
}

void TOSXPlatformBase::InitializeProject(const IPtr<IInterface>& project)
{
    const auto configs = ProjectBuildConfigurations(project);
    // Without a base configuration there is nowhere to put the defaults, and the project is left
    // as it is.
    if (!configs || !configs->BaseConfiguration()) return;
    TBuildConfiguration* pc = configs->BaseConfiguration()->PlatformConfiguration(GetName());
    // The literals join into one semicolon list of key=value pairs, so each piece but the last
    // must end with its own semicolon. $(MSBuildProjectName) is stored unexpanded, which lets the
    // names follow a renamed project.
    pc->SetValue(QStringLiteral("VerInfo_Keys"),
                 QStringLiteral(
                     "CFBundleName=$(MSBuildProjectName);CFBundleDisplayName=$(MSBuildProjectName);"
                     "CFBundleIdentifier=$(MSBuildProjectName);CFBundleVersion=1.0.0;CFBundleShortVersionString=1.0.0;"
                     "CFBundlePackageType=APPL;CFBundleSignature=????;CFBundleAllowMixedLocalizations=YES;"
                     "CFBundleExecutable=$(MSBuildProjectName);NSHighResolutionCapable=true;"
                     "LSApplicationCategoryType=public.app-category.utilities;"
                     "NSLocationUsageDescription=The reason for accessing the location information of the user;"
                     "NSContactsUsageDescription=The reason for accessing the contacts"));
    // The value has to be the name of a build type that InitBuildTypes adds.
    pc->SetValue(QStringLiteral("BT_BuildType"), QStringLiteral("Debug"));
    // The flag is written only for projects that carry version information. It is true just for
    // application kind 1, and false when there is no code manager to ask.
    if (Supports<IProjectVersionInfo>(project)) {
        const auto codeManager = Supports<ICodeManagerProject>(project);
        pc->SetBoolean(QStringLiteral("VerInfo_IncludeVerInfo"), codeManager && codeManager->GetApplicationKind() == 1);
    }
    kx::targets::SetRemoteDebugDefaults(configs.get(), GetName());
}

TOSX32Platform::TOSX32Platform()
    : TOSXPlatformBase(QStringLiteral("OSX32"), QStringLiteral("macOS 32-bit"), QStringLiteral("OSX"))
{}

QString TOSX32Platform::DefaultOSX32Namespaces()
{
    // The platform name is given literally, so the result does not depend on the state of a
    // platform object.
    return kx::targets::NamespaceSearchPaths(QStringLiteral("OSX32"), kDefaultNamespaces);
}

void TOSX32Platform::InitExtensionMaps()
{
    // The base fills kinds 1 to 8 first. Leaving out this call would lose those and the output
    // extensions by project type.
    TOSXPlatformBase::InitExtensionMaps();
    AddFileExtension(9, QStringLiteral(".rsm"));
    AddFileExtension(10, QStringLiteral(".tds"));
    AddFileExtension(11, QStringLiteral(".dylib.rsm"));
}

TOSX64Platform::TOSX64Platform()
    : TOSXPlatformBase(QStringLiteral("OSX64"), QStringLiteral("macOS 64-bit"), QStringLiteral("OSX64"))
{}

QString TOSX64Platform::DefaultOSX64Namespaces()
{
    return kx::targets::NamespaceSearchPaths(QStringLiteral("OSX64"), kDefaultNamespaces);
}

bool TOSX64Platform::IsAvailable(const QString& personality)
{
    // Available only while a compiler for "OSX64" and this personality is registered, asked afresh
    // on each call.
    return static_cast<bool>(PlatformManager().GetCompiler(QStringLiteral("OSX64"), personality));
}

void Initialize()
{
    // Each platform is tested on its own, so one already present does not keep the other from
    // being added. Its environment callback and signing page come only with a platform added here,
    // and a second call adds nothing.
    if (!PlatformManager().PlatformExists(QStringLiteral("OSX32"))) {
        gRegistrations << kx::addEnvSave([](TInitializeEnvFileSave& env) { SaveEnvFile(QStringLiteral("OSX32"), env); })
                       << kx::addPlatform(IPtr<IOTAPlatform>(new TOSX32Platform));
        OSXSandBoxPage::Initialize();
    }
    if (!PlatformManager().PlatformExists(QStringLiteral("OSX64"))) {
        // Both handles go into the shared list, which keeps the callback and the platform
        // registered until it is reset.
        gRegistrations << kx::addEnvSave([](TInitializeEnvFileSave& env) { SaveEnvFile(QStringLiteral("OSX64"), env); })
                       << kx::addPlatform(IPtr<IOTAPlatform>(new TOSX64Platform));
        OSX64SandBoxPage::Initialize();
        // The Developer ID page is set up for the 64-bit platform only.
        OSX64DeveloperIDPage::Initialize();
    }
}

// Kept apart from Initialize: it adds the Mac devices and registers no platform.
void initialization() { AddMacDevices(); }

// Drops the callbacks and platforms of both names together. A platform that was there before
// Initialize has no handle in the list and stays.
void Finalize() { gRegistrations.reset(); }

void finalization()
{
    // The callbacks' code goes with the package.
    gRegistrations.reset();
}

} // namespace OSXPlatform
