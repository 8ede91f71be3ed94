// The reconciler's platform steps: the macOS, iOS, Android and Windows-store
// files beside the output, the artwork tables, and the project's own files.
#include "shipmentmanager/DeployReconciler.h"

#include "shipmentmanager/DeployFeatures.h"

#include "DeployPaths.h"

#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QSet>

#include <optional>

namespace {

// Brings a project's deployment entries in line with its platform, configuration and options. The
// platform steps share the reconciler's current configuration, platform and output path; they stop
// early without deployment support or for the Base configuration, and otherwise hand the wanted
// entries to place. Some options also take their entries out again when switched off. The iOS,
// Android and Windows steps end with ReconcilePlatformArtwork, which goes through the image
// tables. ReconcileProjectFiles handles the project's own files and may open the featured-files
// dialog for newly added ones.
bool isDebugBuild(const QString& buildType)
{
    return buildType.compare(QLatin1String("Debug"), Qt::CaseInsensitive) == 0;
}

// The name without its extension (the class library's form: the part
// after the last dot of the name goes).
QString withoutExtension(const QString& name) { return deploypaths::changeExt(name, QString()); }

// Artwork rows: class id, remote name.
struct ArtRow {
    // Serves twice: as the name of the option that holds the image path and as the deployment
    // class of the entry. Both uses must keep the same spelling.
    const char* cls;
    const char* remote;
};

// A row added here or to kIPad must also be added to kIOSCombinedOrder, or it is lost when the
// device family is neither iPhone nor iPad.
constexpr ArtRow kIPhone[] = {
    {"iPhone_AppIcon57", ""},
    {"iPhone_AppIcon114", ""},
    {"iPhone_Spotlight29", ""},
    {"iPhone_Spotlight58", ""},
    {"iOS_AppStore512", ""},
    {"iOS_AppStore1024", ""},
    {"iPhone_Launch320", "Default.png"},
    {"iPhone_Launch640", "Default@2x.png"},
    {"iPhone_Launch640x1136", "Default-640w-1136h@2x.png"},
    {"iPhone_AppIcon60", ""},
    {"iPhone_AppIcon120", ""},
    {"iPhone_Spotlight40", ""},
    {"iPhone_Spotlight80", ""},
    {"iPhone_Launch750", "Default-750w-1334h@2x.png"},
    {"iPhone_Launch1242", "Default-1242w-2208h@3x.png"},
    {"iPhone_Launch2208", "Default-Landscape-1242w-2208h@3x.png"},
    {"iPhone_AppIcon87", ""},
    {"iPhone_AppIcon180", ""},
    {"iPhone_Launch1125", "Default-1125w-2436h@3x.png"},
    {"iPhone_Launch2436", "Default-Landscape-1125w-2436h@3x.png"},
    {"iPhone_Spotlight120", ""},
    {"iPhone_Launch1136x640", "Default-Landscape-640w-1136h@2x.png"},
    {"iPhone_Launch1334", "Default-Landscape-750w-1334h@2x.png"},
    {"iPhone_Launch828", "Default-828w-1792h@2x.png"},
    {"iPhone_Launch1792", "Default-Landscape-828w-1792h@2x.png"},
    {"iPhone_Launch1242x2688", "Default-1242w-2688h@3x.png"},
    {"iPhone_Launch2688x1242", "Default-Landscape-1242w-2688h@3x.png"},
};

// The two iOS_AppStore rows are in kIPhone too, with the same remote name, so it does not matter
// which table remoteOf finds first.
constexpr ArtRow kIPad[] = {
    {"iOS_AppStore512", ""},
    {"iOS_AppStore1024", ""},
    {"iPad_AppIcon72", ""},
    {"iPad_AppIcon144", ""},
    {"iPad_SpotLight50", ""},
    {"iPad_SpotLight100", ""},
    {"iPad_Setting29", ""},
    {"iPad_Setting58", ""},
    {"iPad_AppIcon76", ""},
    {"iPad_AppIcon152", ""},
    {"iPad_SpotLight40", ""},
    {"iPad_SpotLight80", ""},
    {"iPad_Launch768x1024", "Default-Portrait~ipad.png"},
    {"iPad_Launch1024x768", "Default-Landscape~ipad.png"},
    {"iPad_Launch1536x2048", "Default-1536w-2048h@2x~ipad.png"},
    {"iPad_Launch2048x1536", "Default-Landscape-1536w-2048h@2x~ipad.png"},
    {"iPad_AppIcon167", ""},
    {"iPad_Launch1668", "Default-1668w-2224h@2x~ipad.png"},
    {"iPad_Launch2224", "Default-Landscape-1668w-2224h@2x~ipad.png"},
    {"iPad_Launch1668x2388", "Default-1668w-2388h@2x~ipad.png"},
    {"iPad_Launch2388x1668", "Default-Landscape-1668w-2388h@2x~ipad.png"},
    {"iPad_Launch2048x2732", "Default-2048w-2732h@2x~ipad.png"},
    {"iPad_Launch2732x2048", "Default-Landscape-2048w-2732h@2x~ipad.png"},
};

// The order of the combined table; each row keeps the remote name of its
// own table.
constexpr const char* kIOSCombinedOrder[] = {
    "iPhone_AppIcon57",       "iPhone_AppIcon114",      "iPhone_Spotlight29",    "iPhone_Spotlight58",
    "iOS_AppStore512",        "iOS_AppStore1024",       "iPad_AppIcon72",        "iPad_AppIcon144",
    "iPad_SpotLight50",       "iPad_SpotLight100",      "iPad_Setting29",        "iPad_Setting58",
    "iPhone_Launch320",       "iPhone_Launch640",       "iPhone_Launch640x1136", "iPhone_AppIcon60",
    "iPhone_AppIcon120",      "iPad_AppIcon76",         "iPad_AppIcon152",       "iPhone_Spotlight40",
    "iPhone_Spotlight80",     "iPad_SpotLight40",       "iPad_SpotLight80",      "iPad_Launch768x1024",
    "iPad_Launch1024x768",    "iPad_Launch1536x2048",   "iPad_Launch2048x1536",  "iPhone_Launch750",
    "iPhone_Launch1242",      "iPhone_Launch2208",      "iPhone_AppIcon87",      "iPhone_AppIcon180",
    "iPhone_Launch1125",      "iPhone_Launch2436",      "iPhone_Spotlight120",   "iPad_AppIcon167",
    "iPhone_Launch1136x640",  "iPhone_Launch1334",      "iPhone_Launch828",      "iPhone_Launch1792",
    "iPhone_Launch1242x2688", "iPhone_Launch2688x1242", "iPad_Launch1668",       "iPad_Launch2224",
    "iPad_Launch1668x2388",   "iPad_Launch2388x1668",   "iPad_Launch2048x2732",  "iPad_Launch2732x2048",
};

// Many rows share a remote name, so the class id is what tells the sizes apart.
constexpr ArtRow kAndroid[] = {
    {"Android_LauncherIcon36", "ic_launcher.png"},         {"Android_LauncherIcon48", "ic_launcher.png"},
    {"Android_LauncherIcon72", "ic_launcher.png"},         {"Android_LauncherIcon96", "ic_launcher.png"},
    {"Android_LauncherIcon144", "ic_launcher.png"},        {"Android_SplashImage426", "splash_image.png"},
    {"Android_SplashImage470", "splash_image.png"},        {"Android_SplashImage640", "splash_image.png"},
    {"Android_SplashImage960", "splash_image.png"},        {"Android_NotificationIcon24", "ic_notification.png"},
    {"Android_NotificationIcon36", "ic_notification.png"}, {"Android_NotificationIcon48", "ic_notification.png"},
    {"Android_NotificationIcon72", "ic_notification.png"}, {"Android_NotificationIcon96", "ic_notification.png"},
};

// The Ornith and Cpp rows use the same remote names; which of them are placed depends on the
// options that hold an image.
constexpr ArtRow kWindows[] = {
    {"UWP_OrnithLogo44", "Logo44x44.png"},
    {"UWP_OrnithLogo150", "Logo150x150.png"},
    {"UWP_CppLogo44", "Logo44x44.png"},
    {"UWP_CppLogo150", "Logo150x150.png"},
};

// The array reference lets the compiler deduce the length, so a table can grow without a count to
// keep up to date.
template <std::size_t N>
void appendRows(QList<TArtworkFileData>& out, const ArtRow (&rows)[N])
{
    for (const ArtRow& r : rows) out.append({QString::fromLatin1(r.cls), QString::fromLatin1(r.remote), {}});
}

// Searches both device tables and returns an empty string, not null, for an unknown class.
const char* remoteOf(const char* cls)
{
    for (const ArtRow& r : kIPhone)
        if (qstrcmp(r.cls, cls) == 0) return r.remote;
    for (const ArtRow& r : kIPad)
        if (qstrcmp(r.cls, cls) == 0) return r.remote;
    return "";
}

// Entries are lower-case and include the dot, because ReconcileProjectFiles lower-cases the
// extension before it looks here.
const QStringList kIgnoredExtensions{QStringLiteral(".hpp"), QStringLiteral(".pas"), QStringLiteral(".cpp"),
                                     QStringLiteral(".tds"), QStringLiteral(".cpl"), QStringLiteral(".h"),
                                     QStringLiteral(".rc"),  QStringLiteral(".jar")};

} // namespace

// Picks the image rows for a platform; the names must match exactly, case included. A platform not
// listed here gets an empty list, which callers treat as no artwork.
QList<TArtworkFileData> TDeployModuleReconciler::GetPlatformArtWork(const QString& Platform,
                                                                    const QString& DeviceFamily)
{
    QList<TArtworkFileData> rows;
    if (Platform == QLatin1String("iOSSimulator") || Platform == QLatin1String("iOSDevice32")
        || Platform == QLatin1String("iOSDevice64")) {
        // Only the exact values "iPhone" and "iPad" narrow the list; any other value, including an
        // empty one, gets the combined table.
        if (DeviceFamily == QLatin1String("iPhone")) appendRows(rows, kIPhone);
        else if (DeviceFamily == QLatin1String("iPad")) appendRows(rows, kIPad);
        else
            for (const char* cls : kIOSCombinedOrder)
                rows.append({QString::fromLatin1(cls), QString::fromLatin1(remoteOf(cls)), {}});
    } else if (Platform == QLatin1String("Android")) {
        appendRows(rows, kAndroid);
    } else if (Platform == QLatin1String("Win32") || Platform == QLatin1String("Win64")) {
        appendRows(rows, kWindows);
    }
    return rows;
}

TReconcileResult TDeployModuleReconciler::ReconcileOSXDefaults()
{
    if (!ProjectDeployment()) return rrNotSupported;
    // The Base configuration gets no platform files, and that counts as success rather than as a
    // failure.
    if (FConfiguration == QLatin1String("Base")) return rrSuccess;
    place(QStringLiteral("ProjectOSXInfoPList"), ChangeFileExtension(FOutput, QStringLiteral(".info.plist")),
          QStringLiteral("Info.plist"), RemoteMode::AtCreation, false);
    // The icon is placed only when the option names one. Its remote name follows the output, not
    // the image: an output named Demo.app gives Demo.icns.
    if (const QString icns = value(QStringLiteral("Icns_MainIcns")); !icns.isEmpty())
        place(QStringLiteral("ProjectOSXResource"), icns,
              deploypaths::changeExt(ExtractFileName(FOutput), QStringLiteral(".icns")), RemoteMode::Always, true);
    // The symbol entry is limited to OSX64. Its remote name loses the last extension, so
    // libDemo.dylib becomes libDemo.
    if (FPlatform == QLatin1String("OSX64"))
        place(QStringLiteral("ProjectOSXDebug"), ChangeFileExtension(FOutput, QStringLiteral(".dSYM")),
              withoutExtension(GetValidRemoteName()), RemoteMode::Always, false);
    place(QStringLiteral("ProjectOSXEntitlements"), ChangeFileExtension(FOutput, QStringLiteral(".entitlements")),
          QString(), RemoteMode::None, false);
    return rrSuccess;
}

TReconcileResult TDeployModuleReconciler::ReconcileiOSDefaults()
{
    const auto d = ProjectDeployment();
    if (!d) return rrNotSupported;
    if (FConfiguration == QLatin1String("Base")) return rrSuccess;
    // The simulator is left out here, so it gets neither the resource rules nor the symbol entry
    // below.
    const bool device = FPlatform == QLatin1String("iOSDevice32") || FPlatform == QLatin1String("iOSDevice64");
    place(QStringLiteral("ProjectiOSInfoPList"), ChangeFileExtension(FOutput, QStringLiteral(".info.plist")),
          QStringLiteral("Info.plist"), RemoteMode::AtCreation, false);
    if (device) {
        // The folder part keeps its trailing separator, so the file name can be appended directly.
        place(QStringLiteral("ProjectiOSDeviceResourceRules"),
              deploypaths::filePath(FOutput) + QStringLiteral("ResourceRules.plist"),
              QStringLiteral("ResourceRules.plist"), RemoteMode::AtCreation, false);
        place(QStringLiteral("ProjectiOSDeviceDebug"), ChangeFileExtension(FOutput, QStringLiteral(".dSYM")),
              withoutExtension(GetValidRemoteName()), RemoteMode::Always, false);
    }
    // A 64-bit device build can carry the 32-bit output of the same configuration along with it,
    // as a separate entry.
    if (FPlatform == QLatin1String("iOSDevice64")) {
        const auto project = Supports<ICustomProject>(FProject);
        // Made relative to the project file. The same text serves for placing the entry and for
        // removing it, so both branches mean the same file.
        const QString local = MakeRelativePath(project->GetFileName(),
                                               project->GetOutputFile(FConfiguration, QStringLiteral("iOSDevice32")));
        bool universal = false;
        if (hasConfigurationSet()) {
            const QString personality = project->GetPersonality();
            // Each personality keeps the universal switch under an option name of its own. For any
            // other personality, or without a configuration set, the build counts as not
            // universal.
            if (personality == sOrnithPersonality)
                universal = valueIsTrue(QStringLiteral("PQC_GenerateUniversalBinaryFile"));
            if (personality == sCorvanePersonality)
                universal = valueIsTrue(QStringLiteral("QCC_GenerateUniversalBinaryFile"));
        }
        // The 32-bit file is deployed beside the 64-bit one under a name of its own, so Demo gives
        // Demo.armv7. Otherwise its entry is removed, so that a switch turned off leaves no old
        // entry behind.
        if (universal)
            place(QStringLiteral("ProjectOutput_iOS32"), local, GetValidRemoteName() + QStringLiteral(".armv7"),
                  RemoteMode::Always, false);
        else d->RemoveFile(FConfiguration, FPlatform, local);
    }
    place(QStringLiteral("ProjectiOSEntitlements"), ChangeFileExtension(FOutput, QStringLiteral(".entitlements")),
          QString(), RemoteMode::None, false);
    ReconcilePlatformArtwork();
    return rrSuccess;
}

TReconcileResult TDeployModuleReconciler::ReconcileAndroidDefaults()
{
    const auto d = ProjectDeployment();
    if (!d) return rrNotSupported;
    if (FConfiguration == QLatin1String("Base")) return rrSuccess;
    const QString folder = deploypaths::filePath(FOutput);
    const bool configs = hasConfigurationSet();
    place(QStringLiteral("ProjectAndroidManifest"), folder + QStringLiteral("AndroidManifest.xml"), QString(),
          RemoteMode::None, false);
    if (valueIsTrue(QStringLiteral("IncludeAndroid_Splash"))) {
        place(QStringLiteral("AndroidSplashImageDef"), folder + QStringLiteral("splash_image_def.xml"), QString(),
              RemoteMode::None, false);
        place(QStringLiteral("AndroidSplashStyles"), folder + QStringLiteral("styles.xml"), QString(), RemoteMode::None,
              false);
        // The local name differs from the deployed one: styles-v21.xml arrives as styles.xml, like
        // the plain styles file, and the class keeps the two entries apart.
        place(QStringLiteral("AndroidSplashStylesV21"), folder + QStringLiteral("styles-v21.xml"),
              QStringLiteral("styles.xml"), RemoteMode::Always, false);
    } else {
        d->RemoveFilesOfClass(QStringLiteral("AndroidSplashImageDef"));
        d->RemoveFilesOfClass(QStringLiteral("AndroidSplashStyles"));
    }
    // The entry follows the option both ways: placed when it is on, removed by class when it is
    // off, so a later run cleans up after an earlier one.
    if (valueIsTrue(QStringLiteral("IncludeAndroid_NotificationAccentColor")))
        place(QStringLiteral("Android_Colors"), folder + QStringLiteral("colors.xml"), QString(), RemoteMode::None,
              false);
    else d->RemoveFilesOfClass(QStringLiteral("Android_Colors"));
    // Depends only on there being a configuration set; no option switches the strings file off.
    if (configs)
        place(QStringLiteral("Android_Strings"), folder + QStringLiteral("strings.xml"), QString(), RemoteMode::None,
              false);
    if (valueIsTrue(QStringLiteral("EL_SecureFileSharing")))
        place(QStringLiteral("AndroidFileProvider"), folder + QStringLiteral("provider_paths.xml"),
              QStringLiteral("provider_paths.xml"), RemoteMode::Always, false);
    else d->RemoveFilesOfClass(QStringLiteral("AndroidFileProvider"));
    removeGDBServerUnlessDebug();
    if (configs)
        place(QStringLiteral("AndroidClassesDexFile"), folder + QStringLiteral("classes.dex"),
              QStringLiteral("classes.dex"), RemoteMode::AtCreation, true);
    // Both native-activity libraries below get this same remote name; their classes, one for each
    // processor type, keep the entries separate.
    const QString remote = GetValidRemoteName();
    AddAndroidFile(QStringLiteral("$(KPX)\\lib\\android\\%s\\armeabi\\libnative-activity.so"), remote,
                   QStringLiteral("AndroidLibnativeArmeabiFile"));
    AddAndroidFile(QStringLiteral("$(KPX)\\lib\\android\\%s\\mips\\libnative-activity.so"), remote,
                   QStringLiteral("AndroidLibnativeMipsFile"));
    ReconcilePlatformArtwork();
    return rrSuccess;
}

// The gdbserver of the project's Android SDK in a debug build; otherwise,
// or without an Android SDK, its entry goes.  Without the SDK service
// nothing is done for it.
void TDeployModuleReconciler::removeGDBServerUnlessDebug()
{
    // Used without a null test: ReconcileAndroidDefaults has already returned if there is no
    // deployment, and any new caller must check the same.
    const auto d = ProjectDeployment();
    const QString cls = QStringLiteral("AndroidGDBServer");
    // A build type that is not Debug, in any letter case, takes the entry out, so switching from
    // debug to release drops the gdbserver.
    if (!isDebugBuild(value(QStringLiteral("BT_BuildType")))) {
        d->RemoveFilesOfClass(cls);
        return;
    }
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!sdks) return;
    const auto platforms = Supports<IOTAProjectPlatforms>(FProject);
    // The SDK chosen in the project wins; without a choice, or without platform support in the
    // project, the platform's default SDK is used.
    const QString name = platforms ? platforms->GetSDK(FPlatform) : QString();
    const OTASDK sdk = name.isEmpty() ? sdks->GetDefaultForPlatform(FPlatform) : sdks->GetPlatformSDK(name);
    const auto android = Supports<IOTAPlatformSDKAndroid>(sdk);
    if (!android) {
        d->RemoveFilesOfClass(cls);
        return;
    }
    QString local = android->GetNDKGdbServerPath();
    const QString base = android->GetNDKBasePath();
    // An empty base would be found at position 0 and put the macro in front of the whole path, so
    // it is ruled out first.
    if (!base.isEmpty())
        if (const qsizetype at = local.indexOf(base, 0, Qt::CaseInsensitive); at >= 0)
            local.replace(at, base.size(), QStringLiteral("$(NDKBasePath)"));
    place(cls, local, QString(), RemoteMode::None, true);
}

// Keeps one entry per class for the current configuration and platform. The template's %s stands
// for the folder of the build type.
void TDeployModuleReconciler::AddAndroidFile(const QString& Template, const QString& RemoteName, const QString& ClassId)
{
    const auto d = ProjectDeployment();
    if (!d || !hasConfigurationSet()) return;
    QString local = Template;
    // Every build type but Debug maps to release: the mips template gives
    // $(KPX)\lib\android\debug\mips\libnative-activity.so in a debug build.
    local.replace(QStringLiteral("%s"), isDebugBuild(value(QStringLiteral("BT_BuildType")))
                                            ? QStringLiteral("debug")
                                            : QStringLiteral("release"));
    // The entry of the class follows the build type in place.
    const TDeploymentFiles found = d->FindFiles(QString(), FConfiguration, ClassId, FPlatform);
    if (!found.isEmpty()) {
        // Just the path is replaced; the other settings of the entry stay as they are.
        found.first()->SetLocalName(local);
        return;
    }
    const auto f = d->CreateFile(FConfiguration, FPlatform, local);
    f->SetConfiguration(FConfiguration);
    f->SetDeploymentClass(ClassId);
    f->SetRemoteName(FPlatform, RemoteName);
    f->SetEnabled(FPlatform, true);
}

TReconcileResult TDeployModuleReconciler::ReconcileWindowsDefaults()
{
    if (!ProjectDeployment()) return rrNotSupported;
    if (FConfiguration == QLatin1String("Base")) return rrSuccess;
    // Manifest and logos belong to store builds alone; any other Windows build succeeds here
    // without placing anything.
    if (!IsWinAppStoreBuildType(FProject)) return rrSuccess;
    place(QStringLiteral("ProjectUWPManifest"), deploypaths::filePath(FOutput) + QStringLiteral("AppxManifest.xml"),
          QString(), RemoteMode::None, false);
    ReconcilePlatformArtwork();
    return rrSuccess;
}

TReconcileResult TDeployModuleReconciler::ReconcilePlatformArtwork()
{
    if (!ProjectDeployment()) return rrNotSupported;
    if (FConfiguration == QLatin1String("Base") || !hasConfigurationSet()) return rrSuccess;
    for (const TArtworkFileData& row : GetPlatformArtWork(FPlatform, value(QStringLiteral("VerInfo_UIDeviceFamily")))) {
        // An option without a value means that no image was chosen, and the row is skipped.
        const QString image = value(row.ClassName);
        if (!image.isEmpty()) place(row.ClassName, image, row.RemoteName, RemoteMode::AtCreation, false);
    }
    return rrSuccess;
}

// Works in two passes over one file list: the first adds or refreshes entries, the second removes
// those whose files are gone. Unlike the platform steps it has no exception for the Base
// configuration.
TReconcileResult TDeployModuleReconciler::ReconcileProjectFiles()
{
    const auto d = ProjectDeployment();
    if (!d) return rrNotSupported;
    const auto project = Supports<ICustomProject>(FProject);
    const QString projectFile = project->GetFileName();
    const QStringList files = project->GetProjectFileList();
    const QString remoteDir = GetDefaultPlatformRemoteDir(FPlatform);
    const QString cls = QStringLiteral("ProjectFile");
    // Filled at the first newly added file, so a run that adds nothing never reads the list. It is
    // loaded with an empty extension, which applies no filter, and then answers for all later
    // files.
    std::optional<TFeatures> offered;
    for (const QString& file : files) {
        if (file.isEmpty()) continue;
        const QString extension = ExtractFileExt(file).toLower();
        // Files with these extensions get no entry of their own.
        if (kIgnoredExtensions.contains(extension)) continue;
        const QString local = MakeRelativePath(projectFile, file);
        const TDeploymentFiles found = d->FindFiles(local, FConfiguration, cls, FPlatform);
        if (!found.isEmpty()) {
            // An existing entry keeps its enabled state and remote folder; those defaults are set
            // only on a new one.
            found.first()->SetLocalName(local);
            continue; // offered when it was added
        }
        const auto f = d->CreateFile(FConfiguration, FPlatform, local);
        f->SetConfiguration(FConfiguration);
        f->SetDeploymentClass(cls);
        f->SetEnabled(FPlatform, true);
        f->SetRemoteDir(FPlatform, remoteDir);
        // The featured files are offered for an added file whose extension
        // a feature class lists (the list is read once per run: for any
        // other extension the offer shows nothing).
        if (!offered) offered.emplace(QString());
        if (!offered->ExtensionInFeaturesClasses(extension)) continue;
        // Read again for each added file, so clearing the box in one dialog stops further dialogs
        // within the same run.
        const bool stored = ReadShowFeaturedFormAuto();
        if (stored) {
            // ModifyFeaturedFiles changes this copy through its reference; comparing it with the
            // stored value avoids a needless write.
            bool show = stored;
            ModifyFeaturedFiles(FProject, show, extension);
            if (show != stored) WriteShowFeaturedFormAuto(show);
        }
    }
    // Entries whose files left the project go, for this configuration and
    // platform.
    QSet<QString> listed;
    // Both sides are qualified against the project file and lower-cased, so Img\Logo.png and
    // img\logo.png count as one file. Files with ignored extensions are in the set too, so this
    // pass does not remove entries that exist for them.
    for (const QString& f : files) listed.insert(QualifyPath(projectFile, f).toLower());
    for (const auto& f : d->GetFilesOfClass(cls))
        if (!listed.contains(QualifyPath(projectFile, f->GetLocalName()).toLower()))
            d->RemoveFile(FConfiguration, FPlatform, f->GetLocalName());
    return rrSuccess;
}
