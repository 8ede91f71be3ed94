// The initial settings of a new multi-device project.
#include "ornithmobileforms/MobileProjectSettings.h"

#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "ornithhostcore/FormCreators.h"

namespace ZuvMobileIDECmd {

namespace {
// These strings are built when the program starts, so the functions using them must not be called
// from a static initializer in another file, which may run earlier.
const QString kIOSDevice32 = QStringLiteral("iOSDevice32");
const QString kIOSDevice64 = QStringLiteral("iOSDevice64");
const QString kIOSSimulator = QStringLiteral("iOSSimulator");
const QString kAndroid = QStringLiteral("Android");
const QString kWin32 = QStringLiteral("Win32");
const QString kWin64 = QStringLiteral("Win64");
const QString kOSX32 = QStringLiteral("OSX32");
const QString kOSX64 = QStringLiteral("OSX64");
const QString kBuildType = QStringLiteral("BT_BuildType");

// Name = file pairs from "name=file" lines.
TArtwork pairs(std::initializer_list<const char*> entries)
{
    // Splits at the first equals sign: in "iPhone_AppIcon57=FM_ApplicationIcon_57x57.png" it is at
    // index 16, so the name is the first 16 characters and the file starts at 17. Without a sign
    // the index is -1, and the whole text becomes both name and file.
    TArtwork r;
    for (const char* e : entries) {
        const QString s = QString::fromLatin1(e);
        const int eq = s.indexOf(QLatin1Char('='));
        r.append({s.left(eq), s.mid(eq + 1)});
    }
    return r;
}

void writeArtwork(TBuildConfiguration* Config, const QString& Folder, const TArtwork& Artwork)
{
    // A null configuration is skipped quietly, so callers can pass on the result of a platform
    // lookup unchecked.
    if (!Config) return;
    // Folder and file are filled in by one arg call, so a percent sign with a digit in the folder
    // is not taken for a placeholder. The separator is a backslash whatever the host system.
    for (const auto& [name, file] : Artwork) Config->SetValue(name, QStringLiteral("%1\\%2").arg(Folder, file));
}

// The two tables can share one configuration because their keys start with iPhone_ and iPad_ and
// so never overwrite each other.
void writeIOSArtwork(TBuildConfiguration* Config)
{
    writeArtwork(Config, hoststr::sPathArtworkiPhone, IPhoneArtwork());
    writeArtwork(Config, hoststr::sPathArtworkiPad, IPadArtwork());
}

// Availability is asked for this personality only; every platform block in SetInitialMobileOptions
// depends on it.
bool available(const QString& Platform) { return PlatformManager().PlatformAvailable(Platform, sOrnithPersonality); }
} // namespace

QStringList MobileProjectPlatforms()
{
    // The order matters: the first entry is the preferred platform, so Win32 has to stay in front.
    return {kWin32, kWin64, kOSX32, kOSX64, kIOSDevice32, kIOSDevice64, kIOSSimulator, kAndroid};
}

QString MobilePreferredPlatform() { return MobileProjectPlatforms().first(); }

const TArtwork& IPhoneArtwork()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The number in a key is not always the full size: iPhone_Launch640 is the 640x960
    // image, while iPhone_Launch640x1136 spells out both sides.
    static const TArtwork a = pairs({
        "iPhone_AppIcon57=FM_ApplicationIcon_57x57.png",
        "iPhone_AppIcon60=FM_ApplicationIcon_60x60.png",
        "iPhone_AppIcon87=FM_ApplicationIcon_87x87.png",
        "iPhone_AppIcon114=FM_ApplicationIcon_114x114.png",
        "iPhone_AppIcon120=FM_ApplicationIcon_120x120.png",
        "iPhone_AppIcon180=FM_ApplicationIcon_180x180.png",
        "iPhone_Launch320=FM_LaunchImage_320x480.png",
        "iPhone_Launch640=FM_LaunchImage_640x960.png",
        "iPhone_Launch640x1136=FM_LaunchImage_640x1136.png",
        "iPhone_Launch750=FM_LaunchImage_750x1334.png",
        "iPhone_Launch828=FM_LaunchImage_828x1792.png",
        "iPhone_Launch1125=FM_LaunchImage_1125x2436.png",
        "iPhone_Launch1136x640=FM_LaunchImage_1136x640.png",
        "iPhone_Launch1242=FM_LaunchImage_1242x2208.png",
        "iPhone_Launch1242x2688=FM_LaunchImage_1242x2688.png",
        "iPhone_Launch1334=FM_LaunchImage_1334x750.png",
        "iPhone_Launch1792=FM_LaunchImage_1792x828.png",
        "iPhone_Launch2208=FM_LaunchImage_2208x1242.png",
        "iPhone_Launch2436=FM_LaunchImage_2436x1125.png",
        "iPhone_Launch2688x1242=FM_LaunchImage_2688x1242.png",
        "iPhone_Spotlight29=FM_SpotlightSearchIcon_29x29.png",
        "iPhone_Spotlight40=FM_SpotlightSearchIcon_40x40.png",
        "iPhone_Spotlight58=FM_SpotlightSearchIcon_58x58.png",
        "iPhone_Spotlight80=FM_SpotlightSearchIcon_80x80.png",
        "iPhone_Spotlight120=FM_SpotlightSearchIcon_120x120.png",
    });
    return a;
}

const TArtwork& IPadArtwork()
{
    // These keys say SpotLight with a capital L where the iPhone keys say Spotlight, so entries
    // cannot be carried over between the tables by changing the prefix alone. Width alone does not
    // settle an image either: Launch768 is 768x1004 and Launch768x1024 is the taller one.
    static const TArtwork a = pairs({
        "iPad_AppIcon72=FM_ApplicationIcon_72x72.png",
        "iPad_AppIcon76=FM_ApplicationIcon_76x76.png",
        "iPad_AppIcon144=FM_ApplicationIcon_144x144.png",
        "iPad_AppIcon152=FM_ApplicationIcon_152x152.png",
        "iPad_AppIcon167=FM_ApplicationIcon_167x167.png",
        "iPad_Launch768=FM_LaunchImagePortrait_768x1004.png",
        "iPad_Launch768x1024=FM_LaunchImagePortrait_768x1024.png",
        "iPad_Launch1024=FM_LaunchImageLandscape_1024x748.png",
        "iPad_Launch1024x768=FM_LaunchImageLandscape_1024x768.png",
        "iPad_Launch1536=FM_LaunchImagePortrait_1536x2008.png",
        "iPad_Launch1536x2048=FM_LaunchImagePortrait_1536x2048.png",
        "iPad_Launch1668=FM_LaunchImagePortrait_1668x2224.png",
        "iPad_Launch1668x2388=FM_LaunchImagePortrait_1668x2388.png",
        "iPad_Launch2048=FM_LaunchImageLandscape_2048x1496.png",
        "iPad_Launch2048x1536=FM_LaunchImageLandscape_2048x1536.png",
        "iPad_Launch2048x2732=FM_LaunchImagePortrait_2048x2732.png",
        "iPad_Launch2224=FM_LaunchImageLandscape_2224x1668.png",
        "iPad_Launch2388x1668=FM_LaunchImageLandscape_2388x1668.png",
        "iPad_Launch2732x2048=FM_LaunchImageLandscape_2732x2048.png",
        "iPad_SpotLight40=FM_SpotlightSearchIcon_40x40.png",
        "iPad_SpotLight50=FM_SpotlightSearchIcon_50x50.png",
        "iPad_SpotLight80=FM_SpotlightSearchIcon_80x80.png",
        "iPad_SpotLight100=FM_SpotlightSearchIcon_100x100.png",
        "iPad_Setting29=FM_SettingIcon_29x29.png",
        "iPad_Setting58=FM_SettingIcon_58x58.png",
    });
    return a;
}

const TArtwork& AndroidArtwork()
{
    // The splash keys carry only the width: Android_SplashImage426 names the 426x320 image.
    static const TArtwork a = pairs({
        "Android_LauncherIcon36=FM_LauncherIcon_36x36.png",
        "Android_LauncherIcon48=FM_LauncherIcon_48x48.png",
        "Android_LauncherIcon72=FM_LauncherIcon_72x72.png",
        "Android_LauncherIcon96=FM_LauncherIcon_96x96.png",
        "Android_LauncherIcon144=FM_LauncherIcon_144x144.png",
        "Android_SplashImage426=FM_SplashImage_426x320.png",
        "Android_SplashImage470=FM_SplashImage_470x320.png",
        "Android_SplashImage640=FM_SplashImage_640x480.png",
        "Android_SplashImage960=FM_SplashImage_960x720.png",
    });
    return a;
}

const TArtwork& AndroidNotificationArtwork()
{
    // Written into the same configuration and folder as the table above. The sizes overlap, for
    // example 36 and 48, so the different key prefixes are what keeps the entries apart.
    static const TArtwork a = pairs({
        "Android_NotificationIcon24=FM_NotificationIcon_24x24.png",
        "Android_NotificationIcon36=FM_NotificationIcon_36x36.png",
        "Android_NotificationIcon48=FM_NotificationIcon_48x48.png",
        "Android_NotificationIcon72=FM_NotificationIcon_72x72.png",
        "Android_NotificationIcon96=FM_NotificationIcon_96x96.png",
    });
    return a;
}

const TArtwork& UWPArtwork()
{
    // Used for both Win32 and Win64, each of which gets its own copy of the settings.
    static const TArtwork a =
        pairs({"UWP_OrnithLogo44=ornith_UwpDefault_44.png", "UWP_OrnithLogo150=ornith_UwpDefault_150.png"});
    return a;
}

const QStringList& AndroidPermissions()
{
    // Each name listed here is set to "true" in a new project. Permissions not listed are left
    // alone, not set to "false".
    static const QStringList p{
        QStringLiteral("AUP_ACCESS_COARSE_LOCATION"),
        QStringLiteral("AUP_ACCESS_FINE_LOCATION"),
        QStringLiteral("AUP_CALL_PHONE"),
        QStringLiteral("AUP_CAMERA"),
        QStringLiteral("AUP_INTERNET"),
        QStringLiteral("AUP_READ_EXTERNAL_STORAGE"),
        QStringLiteral("AUP_WRITE_EXTERNAL_STORAGE"),
        QStringLiteral("AUP_READ_PHONE_STATE"),
    };
    return p;
}

// Marks the platforms as supported first, then goes through them one by one: where the host has a
// platform, it is enabled in the project and given its artwork and values. A project that offers
// no configurations is left unchanged.
void SetInitialMobileOptions(const IPtr<IOTAProject>& Project)
{
    const auto configs = Supports<IOTAProjectOptionsConfigurations>(Project);
    if (!configs) return;
    TBuildConfiguration* base = configs->BaseConfiguration();
    // Gives null when there is no base configuration. setValue and writeArtwork both accept that,
    // so the platform blocks need no checks of their own.
    auto platformConfig = [base](const QString& Platform) {
        return base ? base->PlatformConfiguration(Platform) : nullptr;
    };
    auto setValue = [&](const QString& Platform, const QString& Name, const QString& Value) {
        if (TBuildConfiguration* c = platformConfig(Platform)) c->SetValue(Name, Value);
    };
    const IPtr<IInterface> project(Project);
    TPlatformManager& manager = PlatformManager();

    // Supported and enabled are separate states. All eight are marked as supported whether the
    // host has them or not, so where Android is unavailable it stays supported but is neither
    // added nor enabled.
    for (const QString& p : {kIOSDevice32, kIOSDevice64, kIOSSimulator, kAndroid, kWin32, kOSX32, kOSX64, kWin64})
        configs->SetPlatformSupported(p, true);
    // These two are switched off explicitly, so the outcome does not depend on what the project
    // held before.
    configs->SetPlatformSupported(QStringLiteral("WinNX32"), false);
    configs->SetPlatformSupported(QStringLiteral("WinIoT32"), false);

    // The simulator hangs on the 32-bit device: both or neither.
    if (available(kIOSDevice32)) {
        // Only the 32-bit device is asked for; the simulator's own availability is not checked.
        manager.AddPlatformToProject(project, kIOSSimulator);
        manager.AddPlatformToProject(project, kIOSDevice32);
        configs->SetPlatformEnabled(kIOSDevice32, true);
        configs->SetPlatformEnabled(kIOSSimulator, true);
        // The build type is set for the devices only; the simulator gets artwork but no such
        // value.
        setValue(kIOSDevice32, kBuildType, QStringLiteral("Debug"));
        writeIOSArtwork(platformConfig(kIOSDevice32));
        writeIOSArtwork(platformConfig(kIOSSimulator));
    }
    // Independent of the 32-bit block: a host with only the 64-bit device gets no simulator.
    if (available(kIOSDevice64)) {
        manager.AddPlatformToProject(project, kIOSDevice64);
        configs->SetPlatformEnabled(kIOSDevice64, true);
        setValue(kIOSDevice64, kBuildType, QStringLiteral("Debug"));
        writeIOSArtwork(platformConfig(kIOSDevice64));
    }
    if (available(kAndroid)) {
        manager.AddPlatformToProject(project, kAndroid);
        configs->SetPlatformEnabled(kAndroid, true);
        writeArtwork(platformConfig(kAndroid), hoststr::sPathAndroidArtwork, AndroidArtwork());
        writeArtwork(platformConfig(kAndroid), hoststr::sPathAndroidArtwork, AndroidNotificationArtwork());
        // Permissions go into the base configuration, not the Android one. This writes to base
        // directly, without the null-tolerant helpers, and so needs its own check.
        if (base)
            for (const QString& permission : AndroidPermissions()) base->SetValue(permission, QStringLiteral("true"));
    }
    // Every project is made with Win32 already.
    if (available(kWin32)) {
        // There is no AddPlatformToProject call here because the platform is already in the
        // project. The icon and the icns file are added in this block alone, so they depend on
        // Win32 being available.
        configs->SetPlatformEnabled(kWin32, true);
        AddInitialOrnithIcon(Project);
        AddInitialOrnithIcns(Project);
        writeArtwork(platformConfig(kWin32), hoststr::sPathUWPArtwork, UWPArtwork());
    }
    if (available(kWin64)) {
        manager.AddPlatformToProject(project, kWin64);
        configs->SetPlatformEnabled(kWin64, true);
        writeArtwork(platformConfig(kWin64), hoststr::sPathUWPArtwork, UWPArtwork());
    }
    // The two are handled separately, so either can be present without the other. They get no
    // artwork or build type here.
    for (const QString& p : {kOSX32, kOSX64})
        if (available(p)) {
            manager.AddPlatformToProject(project, p);
            configs->SetPlatformEnabled(p, true);
        }
}

} // namespace ZuvMobileIDECmd
