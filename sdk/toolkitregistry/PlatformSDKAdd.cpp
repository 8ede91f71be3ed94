// The SDK service's Add-SDK flow, the pull of a remote SDK into its local
// file cache, the check the host makes before compiling or running, and the
// device list of a platform.
#include "PlatformSDKInternal.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/Folders.h"
#include "hostdesign/AndroidInstaller.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "remoteagentclient/RAClientBase.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace PlatformSDKManager {

namespace {

// A question of EnsurePlatformSDK about installing Android parts is open.
bool gSDKAndroidInstalling = false;

// This guard is a plain bool, not a counter: it clears the flag however the scope is left, by
// return or by exception, but the inner of two nested guards would also clear it for the outer
// one. The early return at the top of EnsurePlatformSDK keeps its two guards from nesting.
struct SDKAndroidInstallingFlag {
    SDKAndroidInstallingFlag() { gSDKAndroidInstalling = true; }
    ~SDKAndroidInstallingFlag() { gSDKAndroidInstalling = false; }
};

// Splits the kinds whose files are mirrored from another host from those used where they stand.
// SelectProfilePlatformDialog asks it whether a profile and default paths are needed,
// ExecuteNewSDKWizard whether to pull, so both follow one answer.
bool sdkIsRemoteKind(const OTASDK& sdk)
{
    return Supports<IOTAPlatformSDKOSX>(sdk) || Supports<IOTAPlatformSDKLinux>(sdk);
}

// Case is ignored, so "ANDROID" and "Android" are the same platform here.
bool sdkSameText(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// A local path from a stored one: root macros expanded, "\" made "/".
QString sdkLocalPathOf(const QString& stored) { return kx::fromWindowsPath(::ExpandRootMacro(stored)); }

// An empty stored path is answered before any macro is expanded, and a folder at that path counts
// as not there, since only a regular file passes.
bool sdkFileThere(const QString& stored) { return !stored.isEmpty() && QFileInfo(sdkLocalPathOf(stored)).isFile(); }

// Null when the IDE services do not offer the installer, so a caller has to test it before asking
// the user anything.
IPtr<IOTAAndroidInstallerServices> sdkAndroidInstaller()
{
    return Supports<IOTAAndroidInstallerServices>(KestrixIDEServices());
}

// The port marker stands twice on purpose: one arg() call replaces both places of %2. The host
// must be passed first and the port second, as arg() fills the lowest marker left.
const QString kSDKConnectFailed =
    QStringLiteral("Connection to '%1' on port %2 failed.\r\n\r\nPlease make sure that 'Outrider Server' is running on "
                   "the host machine and is configured to use port %2");

} // namespace

// The flag itself is local to this file; this is the read-only view of it for other code.
bool AndroidInstallQuestionOpen() { return gSDKAndroidInstalling; }

// ---- the Add-SDK flow --------------------------------------------------------------------------------

OTASDK TPlatformSDKManager::SelectProfilePlatformDialog(bool SelectedSDKActive,
                                                        IPtr<IOTARemoteProfile>& ProfileToConnect,
                                                        const QString& InitialPlatform)
{
    // Cleared before the first way out, so a cancelled or refused dialog cannot leave the caller
    // with a profile from an earlier run.
    ProfileToConnect = nullptr;
    // The dialog is a hook that may be unset; the flow then ends just like a cancelled one, with
    // an empty SDK.
    if (!ExecuteNewSDKDialogFunc) return {};
    TNewSDKDialogResult answer;
    // Seeds the answer with the caller's choice, which stays in force if the dialog does not touch
    // the field.
    answer.MakeActive = SelectedSDKActive;
    if (!ExecuteNewSDKDialogFunc(this, SelectedSDKActive, InitialPlatform, answer)) return {};
    const OTASDK sdk = answer.SDK;
    if (!sdk) return {};
    sdk->SetIsDefault(answer.MakeActive);

    if (sdkIsRemoteKind(sdk)) {
        // The name becomes the cache folder below KPXPLATFORMSDKSDIR: one
        // plain folder name, never a path.
        const QString name = sdk->GetName();
        if (!isValidFileName(name) || !kx::isSafeFileName(name)) return {};
        ProfileToConnect = answer.Profile;
        // Stored with the macro unexpanded and a backslash, so a name such as "MacOSX10.11.sdk"
        // gives "$(KPXPLATFORMSDKSDIR)\MacOSX10.11.sdk". Whoever opens the folder must go through
        // sdkLocalPathOf first.
        sdk->SetSystemRoot(QStringLiteral("$(KPXPLATFORMSDKSDIR)\\%1").arg(name));
        // The path list says what to pull, so a remote SDK without default paths is refused here.
        // For a Linux SDK the call also writes the startup and end-code objects into sdk as a side
        // effect.
        const TOTARemoteProfilePathArray paths = GetDefaultPaths(sdk);
        if (paths.isEmpty()) return {};
        if (const auto osx = Supports<IOTAPlatformSDKOSX>(sdk)) osx->SetPaths(paths);
        else if (const auto linux = Supports<IOTAPlatformSDKLinux>(sdk)) linux->SetPaths(paths);
        return sdk;
    }
    if (const auto android = Supports<IOTAPlatformSDKAndroid>(sdk)) {
        // A filled NDK API path is taken as the sign that the SDK has been set up already; only
        // without it does the update run start, and an unset hook counts as a run that failed.
        if (!android->GetNDKApiPath().isEmpty()) return sdk;
        // The Android wizard's update run fills the SDK (and reports
        // whether it completed).
        return UpdateAndroidSDKFunc && UpdateAndroidSDKFunc(sdk) ? sdk : OTASDK();
    }
    // This kind needs neither a profile nor a path list, so ProfileToConnect stays null for it, as
    // it does for Android.
    if (Supports<IOTAPlatformSDKWin10>(sdk)) return sdk;
    return {};
}

// For callers with no use for the chosen profile: it still serves the first pull inside the other
// overload and is then let go.
OTASDK TPlatformSDKManager::ExecuteNewSDKWizard(bool SelectedSDKActive, const QString& InitialPlatform)
{
    IPtr<IOTARemoteProfile> profile;
    return ExecuteNewSDKWizard(SelectedSDKActive, profile, InitialPlatform);
}

// Runs the steps in a fixed order: choose, pull if the kind is remote, add, save. Until
// AddPlatformSDK is reached the SDK is only held here, so each early return drops it without a
// trace in the saved options.
OTASDK TPlatformSDKManager::ExecuteNewSDKWizard(bool SelectedSDKActive, IPtr<IOTARemoteProfile>& RemoteProfileToConnect,
                                                const QString& InitialPlatform)
{
    RemoteProfileToConnect = nullptr;
    const OTASDK sdk = SelectProfilePlatformDialog(SelectedSDKActive, RemoteProfileToConnect, InitialPlatform);
    if (!sdk) return {};
    if (sdkIsRemoteKind(sdk)) {
        // The first pull comes before the SDK is added: an SDK whose files
        // could not be fetched is dropped.
        RemoteProfileManager::RemoteProfileMgr()->SetPlatformSDK(pullViewOf(sdk));
        // PullRemoteFiles hands over only the profile; the SDK reaches the service through
        // SetPlatformSDK, which therefore has to come first. A null profile makes the pull fail,
        // and with it the whole wizard.
        if (!PullRemoteFiles(RemoteProfileToConnect)) return {};
    }
    const OTASDK result = AddPlatformSDK(sdk);
    // The options are written at once rather than at some later save, but only when the manager
    // has a settings file to write to.
    if (FInifile) {
        WriteEnvOptions();
        SaveOptions(FInifile, false);
    }
    return result;
}

// ---- the remote mirror ---------------------------------------------------------------------------

bool TPlatformSDKManager::PullRemoteFiles(const IPtr<IOTARemoteProfile>& Profile)
{
    // Always the process-wide service, whatever ProfileMgr holds.
    RemoteProfileManager::TRemoteProfileManager* service = RemoteProfileManager::RemoteProfileMgr();
    // The service is shared by the whole process, so this manager's setting is copied in again
    // before each pull and not just once.
    service->FAutoCloseProgressDialog = FAutoCloseProgressDialog;
    if (!Profile) return false;
    return service->GetProfileFiles(Profile, focAsk, nullptr, {});
}

// The empty platform name makes the other overload use the SDK's own platform.
bool TPlatformSDKManager::SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles)
{
    return SelectProfileToPullRemoteFiles(PlatformSDKToPullRemoteFiles, QString());
}

// Refreshes the cache of an SDK that exists already: finds a profile for the platform, names the
// SDK to the service and pulls. False covers a missing service, a missing profile and a failed
// pull alike.
bool TPlatformSDKManager::SelectProfileToPullRemoteFiles(const OTASDK& PlatformSDKToPullRemoteFiles,
                                                         const QString& PlatformName)
{
    if (!PlatformSDKToPullRemoteFiles) return false;
    // Both services must be offered by the IDE even when FProfileMgr is set; FProfileMgr then only
    // replaces the source of the profiles.
    IPtr<IOTARemoteProfileServices> profiles = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    if (!profiles || !Supports<IOTAPlatformSDKServices>(KestrixIDEServices())) return false;
    if (FProfileMgr) profiles = FProfileMgr;
    const QString platform = PlatformName.isEmpty() ? PlatformSDKToPullRemoteFiles->GetPlatformName() : PlatformName;
    // With exactly one profile there is nothing to choose and the platform's default is taken
    // without a question. With none or with several, say 0 or 3, the selection dialog decides, and
    // null from it ends the call.
    const IPtr<IOTARemoteProfile> profile = profiles->GetProfileCount(platform) == 1
                                                ? profiles->GetDefaultForPlatform(platform)
                                                : profiles->ShowSelectProfileDialog(platform);
    if (!profile) return false;
    RemoteProfileManager::RemoteProfileMgr()->SetPlatformSDK(pullViewOf(PlatformSDKToPullRemoteFiles));
    return PullRemoteFiles(profile);
}

// ---- the SDK check -----------------------------------------------------------------------------------

bool TPlatformSDKManager::CheckAndroidTools(const OTASDK& PlatformSDK)
{
    // Any SDK that is not an Android one passes, so the caller need not sort the kinds itself.
    const auto android = Supports<IOTAPlatformSDKAndroid>(PlatformSDK);
    if (!android) return true;
    // Without the android tool the SDK is taken as it is.
    if (!sdkFileThere(android->GetSDKAndroidPath())) return true;
    const QString apiLevel = android->GetSDKApiLevel();
    // The three tools must be regular files, while the API level names a platform folder and is
    // tested as a directory. One missing piece is enough to go on to the install question.
    if (sdkFileThere(android->GetSDKZipAlignPath()) && sdkFileThere(android->GetSDKAdbPath())
        && sdkFileThere(android->GetSDKAaptPath()) && !apiLevel.isEmpty()
        && QFileInfo(sdkLocalPathOf(apiLevel)).isDir())
        return true;
    const auto installer = sdkAndroidInstaller();
    // Without an installer there is no point in asking, so the tools simply count as missing.
    if (!installer) return false;
    if (MessageDlg(QStringLiteral("Android SDK tools are required. Do you want to download and install Android SDK "
                                  "tools automatically?"),
                   mtConfirmation, mbYesNo, 17000)
        != mrYes)
        return false;
    // The installer's own answer is the result; the paths tested above are not looked at a second
    // time.
    return installer->InstallAndroidSDKTools();
}

// For callers that show no help: the context is collected in a local and dropped.
TOTAPlatformSDKStatus TPlatformSDKManager::EnsurePlatformSDK(const IPtr<IOTAProject>& Project,
                                                             const QString& PlatformName, bool ForCompile,
                                                             QString& ErrorMessage)
{
    int helpContext = 0;
    return EnsurePlatformSDK(Project, PlatformName, ForCompile, ErrorMessage, helpContext);
}

// Works through a chain of ways out. First come the cases where no SDK is needed, then a missing
// SDK, then Android tools, then the local cache. sdksOK thus also means "nothing to check".
// HelpContext is written only on a failing result and ErrorMessage only for a missing cache, so
// the caller should set both before the call.
TOTAPlatformSDKStatus TPlatformSDKManager::EnsurePlatformSDK(const IPtr<IOTAProject>& Project,
                                                             const QString& PlatformName, bool ForCompile,
                                                             QString& ErrorMessage, int& HelpContext)
{
    // A check that arrives while an install question is still open is let through, so that no
    // second question is put on top of the first.
    if (gSDKAndroidInstalling) return sdksOK;
    const IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(PlatformName);
    const auto projectPlatforms = Supports<IOTAProjectPlatforms>(Project);
    // A platform the manager does not know, or a project without platforms, has no SDK that could
    // be demanded.
    if (!platform || !projectPlatforms) return sdksOK;

    // Stays empty for a project that is not an ICustomProject; the platform is then asked with an
    // empty personality.
    QString personality;
    if (const auto custom = Supports<ICustomProject>(Project)) personality = custom->GetPersonality();
    const bool isWindows = sdkSameText(PlatformName, "Win32") || sdkSameText(PlatformName, "Win64");
    bool needForCompile = platform->IsSDKRequiredToCompile(personality);
    // A Windows platform that does not call for an SDK by itself still needs one to compile an app
    // store build. The project is asked only when the platform has not already said yes.
    if (!needForCompile && isWindows) needForCompile = IsWinAppStoreBuildType(Project);
    const bool needForRun = platform->IsSDKRequiredToRun(personality);
    // Only the requirement of the requested action counts. With ForCompile true, needForCompile
    // false and needForRun true, the check ends here with sdksOK.
    if (!((ForCompile && needForCompile) || (!ForCompile && needForRun))) return sdksOK;

    const OTASDK sdk = GetPlatformSDK(projectPlatforms->GetSDK(PlatformName));
    const bool isAndroid = sdkSameText(PlatformName, "Android");

    if (!sdk) {
        if (isAndroid) {
            bool installed = false;
            {
                // The inner block ends the guard's life right after the question and the install,
                // so checks made later work normally again.
                const SDKAndroidInstallingFlag flag;
                if (const auto installer = sdkAndroidInstaller()) {
                    if (MessageDlg(QStringLiteral("Android SDK is required. Do you want to download and install "
                                                  "Android SDK automatically?"),
                                   mtConfirmation, mbYesNo, 17000)
                        == mrYes)
                        installed = installer->InstallAndroidSDK();
                }
            }
            // A successful install is taken as the answer; the project's SDK is not looked up
            // again in this call.
            if (installed) return sdksOK;
        }
        // Reached when the user declines, the install fails, no installer is offered, or the
        // platform is not Android.
        HelpContext = GetHelpContextIdFromPlatform(PlatformName);
        return sdksMissing;
    }

    if (isAndroid) {
        bool toolsOK;
        {
            // CheckAndroidTools may put a question of its own, so it runs under the same guard,
            // again in a block of its own.
            const SDKAndroidInstallingFlag flag;
            toolsOK = CheckAndroidTools(sdk);
        }
        if (!toolsOK) {
            HelpContext = 16316;
            return sdksIncomplete;
        }
    }
    // For Windows it is enough that the SDK exists; the cache test below is not applied to it.
    if (isWindows) return sdksOK;
    if (ForCompile && needForCompile) {
        const QString stored = sdk->GetSystemRoot();
        // An empty root has to stay empty: QDir made from an empty string means the current
        // directory, which exists and would pass for the cache. That is also why the test below
        // begins with root.isEmpty().
        const QString root = stored.isEmpty() ? QString() : sdkLocalPathOf(stored);
        const QDir dir(root);
        // The folder must hold at least one entry, hidden and system ones included. Without
        // NoDotAndDotDot the "." entry would make an empty folder look filled.
        const bool there =
            !root.isEmpty() && dir.exists()
            && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
        if (!there) {
            // Two wordings, because a root that was never set has no location to name.
            ErrorMessage =
                root.isEmpty()
                    ? QStringLiteral("Local file cache for platform SDK \"%1\" not found.").arg(sdk->GetDisplayName())
                    : QStringLiteral("Local file cache for platform SDK \"%1\" not found at %2.")
                          .arg(sdk->GetDisplayName(), root);
            // The general help page, kept for any platform that is not singled out below.
            HelpContext = 16316;
            if (PlatformName == QLatin1String("OSX32") || PlatformName == QLatin1String("OSX64")) HelpContext = 16317;
            else if (PlatformName == QLatin1String("iOSSimulator")) HelpContext = 16318;
            else if (PlatformName == QLatin1String("iOSDevice32") || PlatformName == QLatin1String("iOSDevice64"))
                HelpContext = 16319;
            return sdksIncomplete;
        }
    }
    return sdksOK;
}

// ---- devices -----------------------------------------------------------------------------------------

TDeviceRecordArray TPlatformSDKManager::AllDevicesFromOutriderClient(const QString& APlatform,
                                                                     const QString& ARemoteProfileName,
                                                                     const QString& ASDKName, bool AVerboseMode)
{
    // Collects devices from one of two places by the kind of SDK: the agent on this machine for
    // Android, the agent on the profile's host for an OSX kind. Failures are only noted in error
    // and helpContext on the way; the end decides whether they are thrown.
    TDeviceRecordArray result;
    QString error;
    int helpContext = 0;
    // Without an SDK name the platform's default is used; a null result falls through both
    // Supports tests to the last branch.
    const OTASDK sdk = ASDKName.isEmpty() ? GetDefaultForPlatform(APlatform) : GetPlatformSDK(ASDKName);
    RAClientBase::TRADeviceInfoArray devices;

    if (const auto android = Supports<IOTAPlatformSDKAndroid>(sdk)) {
        RAClientBase::TRAClient client(RAClientBase::LocalAgentProfileName);
        // The local agent is given the SDK's adb and android tool paths.
        if (client.Connect()) devices = client.GetDevices(android->GetSDKAdbPath(), android->GetSDKAndroidPath());
        else error = kSDKConnectFailed.arg(QStringLiteral("LocalHost")).arg(64211);
    } else if (Supports<IOTAPlatformSDKOSX>(sdk)) {
        const auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
        // An empty profile name means the platform's default profile. Missing services give a null
        // profile instead of a call through a null pointer.
        const IPtr<IOTARemoteProfile> profile =
            !services ? IPtr<IOTARemoteProfile>()
                      : (ARemoteProfileName.isEmpty() ? services->GetDefaultForPlatform(APlatform)
                                                      : services->GetProfile(ARemoteProfileName));
        if (profile) {
            // Host, port, platform and credential all come from the stored profile and must be set
            // before Connect.
            RAClientBase::TRAClient client(ARemoteProfileName);
            client.SetHostName(profile->GetHostName());
            client.SetPort(profile->GetPortNumber());
            client.SetPlatform(profile->GetPlatformName());
            RAClientBase::TRACredential credential;
            RemoteProfileManager::TOTARemoteProfileCredential2TRACredential(profile->GetCredential(), credential);
            client.SetCredential(credential);
            if (client.Connect())
                devices = client.GetDevices(APlatform == QLatin1String("iOSDevice32")
                                            || APlatform == QLatin1String("iOSDevice64"));
            else error = kSDKConnectFailed.arg(profile->GetHostName()).arg(profile->GetPortNumber());
        }
    } else {
        // Reached without any SDK and also with an SDK kind that neither branch above serves.
        error = QStringLiteral("A platform SDK is required for this operation but none has been assigned.");
        helpContext = GetHelpContextIdFromPlatform(APlatform);
    }

    for (const RAClientBase::TRADeviceInfo& d : std::as_const(devices)) {
        TDeviceRecord r;
        // Only the two known kinds keep their number; any other value from the agent becomes 0.
        r.Kind = (d.Kind == RAClientBase::dtDevice || d.Kind == RAClientBase::dtSimulator) ? std::uint8_t(d.Kind) : 0;
        // A device reported without an id is known by its name, so Id is empty only if both are.
        r.Id = d.Id.isEmpty() ? d.Name : d.Id;
        r.Name = d.Name;
        r.Target = d.Target;
        r.Connected = d.Connected;
        r.Online = d.Online;
        // Platform and profile name are those the caller passed, not those of the connection; the
        // profile name stays empty when the default profile was used.
        r.Platform = APlatform;
        r.RemoteProfileName = ARemoteProfileName;
        r.Height = d.Height;
        r.Width = d.Width;
        r.Density = d.Density;
        r.DiagonalSize = d.DiagonalSize;
        result.append(r);
    }
    // Only a verbose caller gets the failure, as an exception carrying the help context. A quiet
    // one gets an empty list and cannot tell a failed connection from no devices.
    if (AVerboseMode && !error.isEmpty()) throw Exception(error, helpContext);
    return result;
}

} // namespace PlatformSDKManager
