// The iOS target platforms: identity, output names, build types with their
// signing keys, project checks and defaults, project-manager nodes, the
// universal-binary build action and the environment file's signing values.
#include "iostarget/iOSPlatform.h"
#include "iostarget/iOSDevicePages.h"
#include "iostarget/iOSProvision.h"

#include "TargetSupport.h"

#include "hostcore/EnvOptions.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/PlatformTemplates.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Devices.h"

#include <array>

namespace iOSPlatform {

namespace {
const QString sEn = QStringLiteral("en");
const QString sDevelopment = QStringLiteral("Development");
const QString sAdHoc = QStringLiteral("Ad hoc");
const QString sApplicationStore = QStringLiteral("Application Store");
const QString kDefaultNamespaces = QStringLiteral("System.iOS;iOSapi;Posix");

// One signing value of a build type. AddProperties completes the stem with the build type's suffix
// and puts "ENV_" in front of the result for the environment file.
struct PropertyRow {
    const char* name;
    const char* stem;    // project-option key without the suffix
    bool adhocLowerCase; // the Adhoc key ends in "Adhoc"
};
// Apart from the PF_CFBundleIdentifier row, these stems are the ones the provisioning page in
// iOSDevicePlatformConfigPage.cpp reads and writes. A key changed in one of the two places would
// no longer be found by the other.
constexpr std::array<PropertyRow, 10> kProperties = {{
    {"DeveloperIdentity", "PF_Dev", false},
    {"MobileProvisionProfile", "PF_MobileProvision", false},
    {"MobileProvisionPath", "PF_MobileProvisionPath", false},
    {"DeveloperProgramID", "PF_DevTeamId", false},
    {"AppIdentifier", "PF_AppIdentifier", false},
    {"KeyChainAccess", "PF_KeyChainAccess", true},
    {"EntitlementExtraKeyValues", "PF_EntitlementExtraKeyValues", true},
    {"AutoMobileProvision", "PF_AutoMobileProvision", false},
    {"AutoDeveloperCertificate", "PF_AutoCertificate", false},
    {"CFBundleIdentifier", "PF_CFBundleIdentifier", false},
}};

// The key names the build type and the suffix ends its project keys; for ad hoc they differ in
// case, "Adhoc" against "AdHoc". The display name is held by pointer, so the string has to exist
// whenever a row is read.
struct BuildTypeRow {
    const char* key;
    const char* suffix;
    const QString* displayName;
    int imageIndex;
};
const BuildTypeRow kBuildTypes[] = {
    {"Debug", "Debug", &sDevelopment, 30},
    {"Adhoc", "AdHoc", &sAdHoc, 31},
    {"AppStore", "AppStore", &sApplicationStore, 32},
};

// For the ad hoc row "PF_Dev" becomes "PF_DevAdHoc" and "PF_KeyChainAccess" becomes
// "PF_KeyChainAccessAdhoc", with "ENV_PF_DevAdHoc" and "ENV_PF_KeyChainAccessAdhoc" as environment
// names. The comparison uses the row's key, not its suffix, so the "Adhoc" spelling matters here.
void AddProperties(TBuildType* b, const BuildTypeRow& row)
{
    const bool adhoc = QLatin1String(row.key) == QLatin1String("Adhoc");
    for (const PropertyRow& p : kProperties) {
        const QString key = QString::fromLatin1(p.stem)
                            + (adhoc && p.adhocLowerCase ? QStringLiteral("Adhoc") : QString::fromLatin1(row.suffix));
        b->AddProperty({QString::fromLatin1(p.name), key, QStringLiteral("ENV_") + key});
    }
    // The install flag belongs to the environment options, so its project key is empty. It stays
    // out of kProperties because the other build types do not have it.
    if (adhoc)
        b->AddProperty(
            {QStringLiteral("InstallAppOnDeviceAdhoc"), QString(), QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc")});
}

// The environment-file callback of a device platform.
void SaveEnvFile(const QString& platform, TInitializeEnvFileSave& env)
{
    // The three build types are saved for either device platform; unlike InitBuildTypes, this loop
    // does not ask HasAppStore().
    for (const BuildTypeRow& row : kBuildTypes) {
        env.SetCurrentPropertyGroup(kx::targets::PlatformCondition(platform));
        // Serves to expand the table into properties and is gone at the end of the pass; it is not
        // added to a platform.
        TBuildType b(QString::fromLatin1(row.key), *row.displayName, row.imageIndex);
        AddProperties(&b, row);
        // Pairs a legacy setting with its environment property: "DeveloperIdentity" in section
        // "Provision\iOSDevice32-Debug" goes with "ENV_PF_DevDebug". The section name has to keep
        // the form that LegacySection() of the provisioning page builds.
        for (const TBuildTypeProperty& p : b.Properties())
            env.UpdateEnvFile(QStringLiteral("Provision\\%1-%2").arg(platform, b.Key()), p.name, p.environmentKey,
                              QString());
    }
}

// The environment-file callbacks.
kx::RegistrationList gRegistrations;

// The sixth value joins platform and type, so "iOSDevice32" and "Ad-hoc" give
// "iOSDevice32-Ad-hoc".
TOTABuildTypeConfig Config(const char* a, const char* b, const char* c, const QString& platform, const char* type,
                           const QString& displayName)
{
    return {QString::fromLatin1(a),
            QString::fromLatin1(b),
            QString::fromLatin1(c),
            platform,
            QString::fromLatin1(type),
            platform + QLatin1Char('-') + QString::fromLatin1(type),
            displayName};
}
} // namespace

// Common base of the simulator and the device platforms. The template step runs for each platform
// object that is constructed.
TiOSBasePlatform::TiOSBasePlatform(const QString& name, const QString& displayName, const QString& pathDelim,
                                   int imageIndex)
    : TBaseSignablePlatform(name, displayName, pathDelim, imageIndex)
{
    SetOSFamily(osfiOS);
    kx::copyPlatformTemplates(QStringLiteral("iOS"), TemplateFiles());
}

TiOSBasePlatform::~TiOSBasePlatform() = default;

QStringList TiOSBasePlatform::TemplateFiles()
{
    return {QStringLiteral("Entitlement.TemplateiOS.xml"), QStringLiteral("info.plist.TemplateiOS.xml")};
}

// Programs get no extension, packages and static libraries ".a", and the C++ dynamic libraries
// ".dylib". The plain "Library" type gets ".a" as well, not ".dylib".
void TiOSBasePlatform::InitExtensionMaps()
{
    struct Entry {
        const char* type;
        const char* ext;
    };
    for (const Entry& e :
         {Entry{"Application", ""}, Entry{"Console", ""}, Entry{"Package", ".a"}, Entry{"Library", ".a"},
          Entry{"CppConsoleApplication", ""}, Entry{"CppGuiApplication", ""}, Entry{"CppLoomApplication", ""},
          Entry{"CppDynamicLibrary", ".dylib"}, Entry{"CppPackage", ".a"}, Entry{"CppStaticLibrary", ".a"},
          Entry{"CppManagedConsoleApp", ""}, Entry{"CppManagedDynamicLibrary", ".dylib"},
          Entry{"ClxGuiApplication", ""}, Entry{"ZuvGuiApplication", ""}})
        AddOutputExtension(QString::fromLatin1(e.type), QString::fromLatin1(e.ext));
    // File kinds count from 1 while the array counts from 0: kind 4 gives ".a" and kind 6 gives
    // ".o". The loop's bound of 8 has to follow the array's length.
    const char* kinds[] = {"", ".dylib", ".dylib", ".a", ".kpi", ".o", ".ocu", ".kpi"};
    for (int k = 1; k <= 8; ++k) AddFileExtension(k, QString::fromLatin1(kinds[k - 1]));
}

// Together with the extension, a package named Foo comes out as "libFoo.a". "Library" and
// "CppDynamicLibrary" get no prefix here.
void TiOSBasePlatform::InitPrefixMaps()
{
    for (const char* t : {"Package", "CppPackage", "CppStaticLibrary"})
        AddOutputFilePrefix(QString::fromLatin1(t), QStringLiteral("lib"));
}

// One personality needs the SDK, compared without regard to case; for the others the answer is
// false. IsSDKRequiredToRun follows the same rule.
bool TiOSBasePlatform::IsSDKRequiredToCompile(const QString& personality)
{
    return personality.compare(sOrnithPersonality, Qt::CaseInsensitive) == 0;
}

bool TiOSBasePlatform::IsSDKRequiredToRun(const QString& personality) { return IsSDKRequiredToCompile(personality); }

// Only the NotSupported verdict fails the project. With another verdict it passes, even if
// CheckFramework has left messages for the caller.
bool TiOSBasePlatform::CheckProject(const IPtr<IInterface>& project, QStringList& messages)
{
    messages.clear();
    return kx::targets::CheckFramework(project, GetName(), GetDisplayName(), messages)
           != kx::targets::FrameworkVerdict::NotSupported;
}

// Gives the nodes below the platform in the project manager, the device folder first.
// GetPlatformContainerId names the same folders in the same order.
QList<IPtr<IInterface>> TiOSBasePlatform::GetPlatformContainer(const IPtr<IInterface>& parent,
                                                               const IPtr<IInterface>& project, const QString& location)
{
    QList<IPtr<IInterface>> list;
    const IPtr<IModelContainer> container = PlatformParentContainer(parent);
    list.append(IPtr<IInterface>(new TStdMobileDeviceTargetFolder(container, project, GetName(), location, 2)));
    if (!HasBuildTypeFolder()) return list;
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    // HasBuildTypeFolder() alone is not enough: the folder is added if the platform registered
    // under this name also offers provisioning information.
    if (services && Supports<IPlatformProvisionInformation>(services->GetPlatform(GetName())))
        list.append(IPtr<IInterface>(new TStdBuildTypeConfigurationFolder(container, project, GetName(), location, 2)));
    return list;
}

QStringList TiOSBasePlatform::GetPlatformContainerId()
{
    if (!HasBuildTypeFolder()) return {sTargetFolderName};
    return {sTargetFolderName, sBuildTypeConfigurationFolderName};
}

// Writes the defaults of a new project into the platform's part of the base configuration, from
// which the other configurations can inherit. A project without build configurations is left
// untouched and no error is raised.
void TiOSBasePlatform::InitializeProject(const IPtr<IInterface>& project)
{
    const auto configs = ProjectBuildConfigurations(project);
    if (!configs || !configs->BaseConfiguration()) return;
    TBuildConfiguration* pc = configs->BaseConfiguration()->PlatformConfiguration(GetName());
    // Ends in a semicolon because it closes its entry in the key list below, where it is used
    // three times.
    const QString reason = QStringLiteral("The reason for accessing the location information of the user;");
    // One string of key=value entries separated by semicolons; each piece has to end its last
    // entry with one, except the final piece. The provisioning page takes the bundle identifier
    // from this value and expands its macros, so by default the identifier follows the project's
    // name.
    pc->SetValue(
        QStringLiteral("VerInfo_Keys"),
        QStringLiteral("CFBundleName=$(MSBuildProjectName);CFBundleDevelopmentRegion=") + sEn + QStringLiteral(";")
            + QStringLiteral("CFBundleDisplayName=$(MSBuildProjectName);CFBundleIdentifier=$(MSBuildProjectName);"
                             "CFBundleInfoDictionaryVersion=7.1;CFBundleVersion=1.0.0;CFBundleShortVersionString=1.0.0;"
                             "CFBundlePackageType=APPL;CFBundleSignature=????;LSRequiresIPhoneOS=true;"
                             "CFBundleAllowMixedLocalizations=YES;CFBundleExecutable=$(MSBuildProjectName);"
                             "UIDeviceFamily=iPhone & iPad;CFBundleResourceSpecification=ResourceRules.plist;")
            + QStringLiteral("NSLocationAlwaysUsageDescription=") + reason
            + QStringLiteral("NSLocationWhenInUseUsageDescription=") + reason
            + QStringLiteral("NSLocationAlwaysAndWhenInUseUsageDescription=") + reason
            + QStringLiteral("FMLocalNotificationPermission=false;UIBackgroundModes=;"
                             "NSContactsUsageDescription=The reason for accessing the contacts;"
                             "NSPhotoLibraryUsageDescription=The reason for accessing the photo library;"
                             "NSPhotoLibraryAddUsageDescription=The reason for adding to the photo library;"
                             "NSCameraUsageDescription=The reason for accessing the camera;"
                             "NSFaceIDUsageDescription=The reason for accessing the face id;"
                             "NSMicrophoneUsageDescription=The reason for accessing the microphone;"
                             "NSSiriUsageDescription=The reason for accessing Siri;"
                             "ITSAppUsesNonExemptEncryption=false"));
    pc->SetValue(QStringLiteral("VerInfo_UIDeviceFamily"), QStringLiteral("iPhoneAndiPad"));
    // The flag is set where the project has version information at all.
    if (Supports<IProjectVersionInfo>(project)) pc->SetBoolean(QStringLiteral("VerInfo_IncludeVerInfo"), true);
    kx::targets::SetRemoteDebugDefaults(configs.get(), GetName());
}

TiOSSimulatorPlatform::TiOSSimulatorPlatform()
    : TiOSBasePlatform(QStringLiteral("iOSSimulator"), QStringLiteral("iOS Simulator"), QStringLiteral("/"), 6)
{}

// Goes by a fixed platform name and needs no object, unlike the device platforms, which pass their
// own GetName().
QString TiOSSimulatorPlatform::DefaultiOSSimulatorNamespaces()
{
    return kx::targets::NamespaceSearchPaths(QStringLiteral("iOSSimulator"), kDefaultNamespaces);
}

QString TiOSSimulatorPlatform::GetNamespaceSearchPaths() { return DefaultiOSSimulatorNamespaces(); }

// The simulator knows one more file kind, 9; the base call supplies kinds 1 to 8.
void TiOSSimulatorPlatform::InitExtensionMaps()
{
    TiOSBasePlatform::InitExtensionMaps();
    AddFileExtension(9, QStringLiteral(".rsm"));
}

TiOSDevice32Platform::TiOSDevice32Platform()
    : TiOSDevice32Platform(QStringLiteral("iOSDevice32"), QStringLiteral("iOS Device 32-bit"))
{}

// Lets the 64-bit platform reuse this class under its own name. The methods here ask GetName()
// instead of naming iOSDevice32, so they work for both.
TiOSDevice32Platform::TiOSDevice32Platform(const QString& name, const QString& displayName)
    : TiOSBasePlatform(name, displayName, QStringLiteral("/"), 6)
{}

QString TiOSDevice32Platform::DefaultiOSDeviceNamespaces() { return kDefaultNamespaces; }

QString TiOSDevice32Platform::GetNamespaceSearchPaths()
{
    return kx::targets::NamespaceSearchPaths(GetName(), DefaultiOSDeviceNamespaces());
}

// Operations outside the list, such as 2 or 5 to 8, are answered with false.
bool TiOSDevice32Platform::PlatformSupports(int operation)
{
    return operation == 0 || operation == 1 || operation == 3 || operation == 4 || operation == 9 || operation == 10;
}

// Adds the build types in table order with their signing properties. App Store is left out where
// HasAppStore() says no.
void TiOSDevice32Platform::InitBuildTypes()
{
    for (const BuildTypeRow& row : kBuildTypes) {
        if (QLatin1String(row.key) == QLatin1String("AppStore") && !HasAppStore()) continue;
        AddProperties(AddBuildType(QString::fromLatin1(row.key), *row.displayName, row.imageIndex), row);
    }
}

// The type texts given here are not the kBuildTypes keys: ad hoc is "Ad-hoc" in this list and
// "Adhoc" there.
QList<TOTABuildTypeConfig> TiOSDevice32Platform::GetBuildTypes()
{
    const QString p = GetName();
    return {Config("PF_DevDebug", "PF_DevDebug", "PF_DevDebug", p, "Debug", sHostBuildTypeDebug),
            Config("PF_AdHoc", "PF_DevAdHoc", "PF_DevAdHoc", p, "Ad-hoc", sHostBuildTypeAdHoc)};
}

// Compares with the keys of kBuildTypes, case included. Any other text, "Debug" among them, is
// allowed to run.
bool TiOSDevice32Platform::GetBuildTypeAllowRun(const QString& buildType)
{
    return buildType != QLatin1String("AppStore") && buildType != QLatin1String("Adhoc");
}

QString TiOSDevice32Platform::GetBuildTypeFinalExtension(const QString& buildType)
{
    return TiOSBasePlatformHelper::GetBuildTypeFinalExtension(buildType);
}

// The message is emptied first, so that text from an earlier check cannot be taken for the result
// of this one.
bool TiOSDevice32Platform::CheckProvision(const IPtr<IInterface>& Project, QString& Message)
{
    Message.clear();
    return TiOSBasePlatformHelper::CheckProvision(Project, GetName(), Message);
}

// Adds the device values to the common defaults. The configurations are checked again because the
// base method returns without a sign when there are none.
void TiOSDevice32Platform::InitializeProject(const IPtr<IInterface>& project)
{
    TiOSBasePlatform::InitializeProject(project);
    const auto configs = ProjectBuildConfigurations(project);
    if (!configs || !configs->BaseConfiguration()) return;
    TBuildConfiguration* pc = configs->BaseConfiguration()->PlatformConfiguration(GetName());
    pc->SetValue(QStringLiteral("BT_BuildType"), QStringLiteral("Debug"));
    pc->SetValue(QStringLiteral("VerInfo_BundleId"), QStringLiteral("$(MSBuildProjectName)"));
}

TiOSDevice64Platform::TiOSDevice64Platform()
    : TiOSDevice32Platform(QStringLiteral("iOSDevice64"), QStringLiteral("iOS Device 64-bit"))
{}

// Debug and ad hoc come from the 32-bit class, already carrying this platform's name through
// GetName(); App Store is added as the third.
QList<TOTABuildTypeConfig> TiOSDevice64Platform::GetBuildTypes()
{
    QList<TOTABuildTypeConfig> r = TiOSDevice32Platform::GetBuildTypes();
    r.append(
        Config("PF_AppStore", "PF_DevAppStore", "PF_DevTeamIdAppStore", GetName(), "AppStore", sHostBuildTypeAppStore));
    return r;
}

// Compiles the project for iOSDevice32 as well when a universal binary is wanted. The wish is read
// from the active configuration and platform, under an option name that depends on the
// personality; a project of another personality gets no second compile. A project without
// configurations or without a current one is passed over.
void TiOSDevice64Platform::DoBuildAction(const IPtr<IInterface>& project, int compileMode)
{
    const auto configs = ProjectBuildConfigurations(project);
    const auto p = Supports<ICustomProject>(project);
    if (!configs || !p) return;
    TBuildConfiguration* config = configs->Configuration(p->GetCurrentConfiguration());
    if (!config) return;
    TBuildConfiguration* active = config->PlatformConfiguration(p->GetCurrentPlatform());
    const QString personality = p->GetPersonality();
    bool wanted = false;
    if (personality == sOrnithPersonality)
        wanted = active->GetBoolean(QStringLiteral("PQC_GenerateUniversalBinaryFile"));
    else if (personality == sCorvanePersonality)
        wanted = active->GetBoolean(QStringLiteral("QCC_GenerateUniversalBinaryFile"));
    const QString slice = QStringLiteral("iOSDevice32");
    // The 32-bit platform also has to be available in the project; otherwise the option has no
    // effect.
    if (!wanted || !configs->IsPlatformAvailable(slice)) return;
    // Without a compiler for this personality and platform the step is skipped. The settings are
    // switched to the 32-bit platform before compiling, so that the compile runs for that slice.
    if (IPtr<ICompiler> compiler = Compiler(personality, slice, 1)) {
        compiler->SetPlatformSettings(slice);
        compiler->Compile(project, compileMode);
    }
}

// Registers the six provisioning pages, then an environment-file callback for each device
// platform. The simulator gets none, as there are no signing values for it here. The callbacks
// stay registered through gRegistrations until finalization().
void initialization()
{
    iOSDeviceDebugPage::Initialize();
    iOSDeviceAdHocPage::Initialize();
    iOSDeviceAppStorePage::Initialize();
    iOSDevice64DebugPage::Initialize();
    iOSDevice64AdHocPage::Initialize();
    iOSDevice64AppStorePage::Initialize();
    gRegistrations << kx::addEnvSave([](TInitializeEnvFileSave& env) {
        SaveEnvFile(QStringLiteral("iOSDevice32"), env);
    }) << kx::addEnvSave([](TInitializeEnvFileSave& env) { SaveEnvFile(QStringLiteral("iOSDevice64"), env); });
    AddiOSDevices();
}

void finalization()
{
    // The callbacks' code goes with the package.
    gRegistrations.reset();
}

} // namespace iOSPlatform
