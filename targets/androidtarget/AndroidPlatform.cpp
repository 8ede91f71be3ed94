// The Android target platform: identity, output names, build types,
// project checks and defaults, project-manager nodes and the environment
// file's signing values.
#include "androidtarget/AndroidPlatform.h"

#include "CertificatesManagementFrame.h"
#include "ClassesdexContainer.h"
#include "TargetSupport.h"

#include "hostcore/EnvOptions.h"
#include "hostdesign/PlatformTemplates.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "zuv/Devices.h"

#include <QFile>

namespace AndroidPlatform {

namespace {
// This one name is the platform's key everywhere below: its registration, the environment file's
// condition, the lookup of platform configurations and the folder nodes.
const QString kAndroid = QStringLiteral("Android");
const QString kAndroidService = QStringLiteral("AndroidService");
const QString sAndroidDisplayName = QStringLiteral("Android");
const QString sApplicationStore = QStringLiteral("Application Store");
const QString sDevelopment = QStringLiteral("Development");
// Each key yields two further names: KeyStore becomes the build property PF_KeyStore and the
// environment entry ENV_PF_KeyStore. SaveEnvFile and InitBuildTypes both walk this list, so a key
// added here reaches both places with matching names.
const QStringList kSigningKeys = {QStringLiteral("KeyStore"), QStringLiteral("KeyStorePass"),
                                  QStringLiteral("AliasKey"), QStringLiteral("AliasKeyPass")};

// The environment-file callback and the platform, while registered.
kx::RegistrationList gRegistrations;

void SaveEnvFile(TInitializeEnvFileSave& env)
{
    // The group has to be chosen before the loop, because UpdateEnvFile is not told the platform
    // itself.
    env.SetCurrentPropertyGroup(kx::targets::PlatformCondition(kAndroid));
    for (const QString& key : kSigningKeys)
        env.UpdateEnvFile(QStringLiteral("Provision\\Android-AppStore"), key, QStringLiteral("ENV_PF_") + key,
                          QString());
}
} // namespace

TAndroidPlatform::TAndroidPlatform() : TBaseSignablePlatform(kAndroid, sAndroidDisplayName, QStringLiteral("/"), 5)
{
    SetOSFamily(osfAndroid);
    // The templates are copied whenever a platform object is constructed, which Initialize does
    // once it has found no Android platform registered.
    kx::copyPlatformTemplates(QStringLiteral("Android"), TemplateFiles());
}

TAndroidPlatform::~TAndroidPlatform() = default;

QStringList TAndroidPlatform::TemplateFiles()
{
    return {QStringLiteral("AndroidManifest.xml"),          QStringLiteral("LocalSrv.java"),
            QStringLiteral("LocalSrvProxyIntf.java"),       QStringLiteral("RemoteSrv.java"),
            QStringLiteral("RemoteSrvProxyIntf.java"),      QStringLiteral("IntentLocalSrv.java"),
            QStringLiteral("IntentLocalSrvProxyIntf.java"), QStringLiteral("IntentRemoteSrv.java"),
            QStringLiteral("IntentRemoteSrvProxyIntf.java")};
}

void TAndroidPlatform::InitExtensionMaps()
{
    // Applications count as shared objects here just as dynamic libraries do, so both end in .so;
    // packages and static libraries follow as .a archives.
    for (const char* t : {"Application", "Console", "Library", "CppConsoleApplication", "CppGuiApplication",
                          "CppLoomApplication", "CppDynamicLibrary", "CppManagedConsoleApp", "CppManagedDynamicLibrary",
                          "ClxGuiApplication", "ZuvGuiApplication"})
        AddOutputExtension(QString::fromLatin1(t), QStringLiteral(".so"));
    for (const char* t : {"Package", "CppPackage", "CppStaticLibrary"})
        AddOutputExtension(QString::fromLatin1(t), QStringLiteral(".a"));
    // The table is read with k - 1 while file kinds count from 1: kind 1 gives .so, kind 4 gives
    // .a and kind 7 gives .ocu. The loop bound must stay equal to the number of entries.
    const char* kinds[] = {".so", ".so", ".so", ".a", ".so", ".o", ".ocu", ".so"};
    for (int k = 1; k <= 8; ++k) AddFileExtension(k, QString::fromLatin1(kinds[k - 1]));
}

void TAndroidPlatform::InitPrefixMaps()
{
    // With the extension from InitExtensionMaps, a Console project named Demo gets libDemo.so.
    // GetProjectDisplayName reads this prefix back to strip it, so a change here also changes the
    // names shown.
    for (const char* t : {"Application", "Console", "Package", "Library", "ZuvGuiApplication", "CppConsoleApplication",
                          "CppPackage", "CppDynamicLibrary", "CppStaticLibrary"})
        AddOutputFilePrefix(QString::fromLatin1(t), QStringLiteral("lib"));
}

void TAndroidPlatform::InitBuildTypes()
{
    TBuildType* store = AddBuildType(QStringLiteral("AppStore"), sApplicationStore, 32);
    // The third name in each property is the one SaveEnvFile writes, which ties the signing
    // settings of the store build to the environment file.
    for (const QString& key : kSigningKeys)
        store->AddProperty({key, QStringLiteral("PF_") + key, QStringLiteral("ENV_PF_") + key});
    // InitializeProject stores the name Debug as the starting build type, so the two strings must
    // stay the same. Development is only the caption.
    AddBuildType(QStringLiteral("Debug"), sDevelopment, 30);
}

QString TAndroidPlatform::GetNamespaceSearchPaths()
{
    return kx::targets::NamespaceSearchPaths(kAndroid, QStringLiteral("System.Android;Androidapi;Posix"));
}

bool TAndroidPlatform::PlatformSupports(int operation)
{
    // This list answers for the platform as a whole. ProjectTypeSupportsOperation keeps its own
    // list, so a number added to one is not picked up by the other.
    return operation == 0 || operation == 1 || operation == 5 || operation == 7 || operation == 10;
}

bool TAndroidPlatform::SupportsPlatformProjectType(const QString& platformProjectType)
{
    // The service type is the one special type known here. The empty string that
    // GetPlatformProjectType gives for other projects yields false.
    return platformProjectType.compare(kAndroidService, Qt::CaseInsensitive) == 0;
}

bool TAndroidPlatform::ProjectTypeSupportsOperation(const QString& platformProjectType, int operation)
{
    // A service project is limited to operations 1 and 7. Any other type, the empty one included,
    // falls through to the next line and also gets 11 and 12.
    if (platformProjectType.compare(kAndroidService, Qt::CaseInsensitive) == 0) return operation == 1 || operation == 7;
    return operation == 1 || operation == 7 || operation == 11 || operation == 12;
}

bool TAndroidPlatform::CheckProject(const IPtr<IInterface>& project, QStringList& messages)
{
    // The caller's list is emptied first, so it holds nothing from an earlier check.
    messages.clear();
    // Only the NotSupported verdict fails the project. Under any other verdict the check passes,
    // and whatever messages were gathered are still there for the caller to show.
    return kx::targets::CheckFramework(project, kAndroid, GetDisplayName(), messages)
           != kx::targets::FrameworkVerdict::NotSupported;
}

// Tells a service from an ordinary project: it must be a Library whose base configuration has a
// non-empty AndroidServiceType for Android. In all other cases the result is empty, which callers
// take as "not a service".
QString TAndroidPlatform::GetPlatformProjectType(const IPtr<IInterface>& project)
{
    const auto configs = ProjectBuildConfigurations(project);
    const auto p = Supports<ICustomProject>(project);
    if (!configs || !p || p->GetApplicationType() != QLatin1String("Library")) return {};
    TBuildConfiguration* base = configs->BaseConfiguration();
    if (!base) return {};
    return base->PlatformConfiguration(kAndroid)->GetValue(QStringLiteral("AndroidServiceType")).isEmpty()
               ? QString()
               : kAndroidService;
}

QString TAndroidPlatform::GetProjectDisplayName(const IPtr<IInterface>& project)
{
    QString name = TBaseSignablePlatform::GetProjectDisplayName(project);
    const auto p = Supports<ICustomProject>(project);
    if (!p) return name;
    const QString type = p->GetApplicationType();
    // Names of other application types, such as Library, stay as the base class built them.
    if (type != kx::targets::sHostApplicationType && type != QLatin1String("Console")) return name;
    const QString prefix = GetOutputFilePrefix(type);
    // For a Console project libDemo.so first becomes Demo.so here, and then Demo once the
    // extension is cut below. The search ignores case.
    if (!prefix.isEmpty())
        if (const qsizetype at = name.indexOf(prefix, 0, Qt::CaseInsensitive); at >= 0) name.remove(at, prefix.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last separator of either kind, so a dot in a folder name, as in
    // out.d/Demo, cuts nothing. Without any dot both searches can give -1, and the strict
    // comparison then leaves the name whole.
    if (dot > name.lastIndexOf(QLatin1Char('/')) && dot > name.lastIndexOf(QLatin1Char('\\'))) name.truncate(dot);
    return name;
}

bool TAndroidPlatform::FindPlatformResource(const QString& name)
{
    return QFile::exists(QStringLiteral(":/androidtarget/") + name);
}

std::unique_ptr<QIODevice> TAndroidPlatform::LoadPlatformResourceStream(const QString& name)
{
    // Null stands for a resource that is missing as well as for one that cannot be opened, so
    // callers must test the result. A stream that is returned is already open for reading and
    // belongs to the caller.
    if (!FindPlatformResource(name)) return nullptr;
    auto f = std::make_unique<QFile>(QStringLiteral(":/androidtarget/") + name);
    if (!f->open(QIODevice::ReadOnly)) return nullptr;
    return f;
}

QList<IPtr<IInterface>> TAndroidPlatform::GetPlatformContainer(const IPtr<IInterface>& parent,
                                                               const IPtr<IInterface>& project, const QString& location)
{
    QList<IPtr<IInterface>> list;
    const IPtr<IModelContainer> container = PlatformParentContainer(parent);
    // A service project gets no nodes of its own, so the list goes back empty.
    if (GetPlatformProjectType(project) == kAndroidService) return list;
    list.append(IPtr<IInterface>(new TStdMobileDeviceTargetFolder(container, project, kAndroid, location)));
    const auto services = Supports<IOTAPlatformServices>(KestrixIDEServices());
    // The build type folder is added only if the platform registered under this name offers
    // provision information. The device folder comes first in either case.
    if (services && Supports<IPlatformProvisionInformation>(services->GetPlatform(kAndroid)))
        list.append(IPtr<IInterface>(new TStdBuildTypeConfigurationFolder(container, project, kAndroid, location)));
    return list;
}

QStringList TAndroidPlatform::GetPlatformContainerId()
{
    return {sTargetFolderName, sBuildTypeConfigurationFolderName};
}

QList<IPtr<IInterface>> TAndroidPlatform::GetPlatformContainerCategories(const IPtr<IInterface>& parent,
                                                                         const IPtr<IInterface>& project,
                                                                         const QString& location)
{
    QList<IPtr<IInterface>> list;
    const IPtr<IModelContainer> container = PlatformParentContainer(parent);
    // The same rule as in GetPlatformContainer: services get no classes.dex category.
    if (GetPlatformProjectType(project) != kAndroidService)
        list.append(IPtr<IInterface>(new ClassesdexContainer::TStdClassesdexCategory(container, location, project)));
    return list;
}

void TAndroidPlatform::InitializeProject(const IPtr<IInterface>& project)
{
    const auto configs = ProjectBuildConfigurations(project);
    // Without a base configuration there is nowhere to store the defaults, so the project is left
    // untouched.
    if (!configs || !configs->BaseConfiguration()) return;
    TBuildConfiguration* android = configs->BaseConfiguration()->PlatformConfiguration(kAndroid);
    // The whole set of version keys is one string of name=value pairs split by semicolons.
    // $(MSBuildProjectName) is stored unexpanded, so package and label follow the project's name
    // when the build evaluates them.
    android->SetValue(
        QStringLiteral("VerInfo_Keys"),
        QStringLiteral("package=com.vantrel.$(MSBuildProjectName);label=$(MSBuildProjectName);versionCode=1;"
                       "versionName=1.0.0;persistent=False;restoreAnyVersion=False;installLocation=auto;"
                       "largeHeap=False;theme=TitleBar;hardwareAccelerated=true;apiKey="));
    android->SetValue(QStringLiteral("BT_BuildType"), QStringLiteral("Debug"));
    const auto codeManager = Supports<ICodeManagerProject>(project);
    // The flag is written only when the project offers both interfaces; otherwise it keeps its
    // previous state. It becomes true for application kind 1 and false for the others.
    if (Supports<IProjectVersionInfo>(project) && codeManager)
        android->SetBoolean(QStringLiteral("VerInfo_IncludeVerInfo"), codeManager->GetApplicationKind() == 1);
}

void Initialize()
{
    // A second call stops here, so neither the callback nor the platform is registered twice, and
    // the two Initialize calls below are skipped too.
    if (PlatformManager().PlatformExists(kAndroid)) return;
    // The list keeps both handles, so that a single reset withdraws the callback and the platform
    // together.
    gRegistrations << kx::addEnvSave(&SaveEnvFile) << kx::addPlatform(IPtr<IOTAPlatform>(new TAndroidPlatform));
    CertificatesManagementFrame::Initialize();
    ClassesdexContainer::Initialize();
}

void initialization() { AddAndroidDevices(); }

void Finalize() { gRegistrations.reset(); }

void finalization()
{
    // The callback's code goes with the package: the host must not call it
    // after an unload.
    gRegistrations.reset();
}

} // namespace AndroidPlatform
