// The checks the host runs before compiling, running or deploying: can the
// project be deployed with this profile, is a required profile assigned,
// is a target device there and, for an emulator, running.
#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/ExternalDevices.h"
#include "hostdesign/HostProgress.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"

#include "RemoteProfileListener.h"

namespace RemoteProfileManager {

namespace {

// Answers whether a project may be deployed, compiled or run, from what the project, its platform
// and its profile say. Both profile checks go through EnsureProfileFor. EnsureDeviceForRun keeps
// the selected device in FDeviceId and may go on to StartEmulator, which connects the profile's
// client, puts it in FRAClient and shows a modal form whose work routine does the launch. That
// routine takes no arguments and reads both fields, so they must be set before the form shows.
bool IsAppleGroupPlatform(const QString& Platform)
{
    // OSX64 is left out on purpose of the rule: CanDeployProject takes it through its general test
    // at the end, where the profile's platform must equal the project's.
    static const QStringList apple = {QStringLiteral("iOSSimulator"), QStringLiteral("iOSDevice32"),
                                      QStringLiteral("iOSDevice64"), QStringLiteral("OSX32")};
    for (const QString& a : apple)
        if (a.compare(Platform, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const QString sProfileRequired =
    QStringLiteral("A connection profile is required for this operation but has not been assigned.");
const QString sNoAndroidDevice = QStringLiteral(
    "Before you can run or debug your Android application, you need to connect an Android device to your PC or "
    "create an Android emulator.\r\nClick the Help button below for additional information.");
const QString sNoIOSDevice =
    QStringLiteral("Before you can run or debug your iOS application, you need to connect an iOS device to your MAC\r\n"
                   "Click the Help button below for additional information.");

} // namespace

bool TRemoteProfileManager::CanDeployProject(const IPtr<IOTAProject>& Project, const OTAProfile& Profile)
{
    if (!Project) return false;
    const QString platform = Project->GetCurrentPlatform();
    const bool hasDeployment = bool(Supports<IProjectDeployment>(Project));
    // These targets are deployed through a macOS profile: an iOSDevice64 project needs one for
    // "OSX64", so the equality test at the end would refuse it.
    if (IsAppleGroupPlatform(platform))
        return Profile && hasDeployment && Profile->GetPlatformName() == QStringLiteral("OSX64");
    // Has to come before the test for a missing profile, since an Android project can be deployed
    // without one. The same holds for the store build below.
    if (platform.compare(QStringLiteral("Android"), Qt::CaseInsensitive) == 0) return true;
    if (IsWinAppStoreBuildType(Project)) return true;
    if (!Profile) return false;
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    const QString profilePlatform = Profile->GetPlatformName();
    // Support alone isn't enough: a project that supports both Linux64 and OSX64 and currently
    // targets Linux64 is refused with an OSX64 profile. The names are compared with case here.
    return platforms && platforms->GetSupported(profilePlatform) && profilePlatform == platform && hasDeployment;
}

// The common rule of the two profile checks.
static TOTARemoteProfileStatus EnsureProfileFor(TRemoteProfileManager& Service, const IPtr<IOTAProject>& Project,
                                                const QString& PlatformName, bool ToCompile, QString& ErrorMessage)
{
    const auto platform = PlatformManager().GetPlatform(PlatformName);
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    // A platform the manager doesn't know, or a project without platform settings, asks for no
    // profile and passes.
    if (!platform || !platforms) return rpsOK;
    QString personality;
    if (const auto custom = Supports<ICustomProject>(Project)) personality = custom->GetPersonality();
    // The need for a profile when compiling depends on the project's personality; when running it
    // depends on the platform alone.
    const bool required =
        ToCompile ? platform->IsRemoteProfileRequiredToCompile(personality) : platform->IsRemoteProfileRequiredToRun();
    if (!required) return rpsOK;
    const QString name = platforms->GetProfile(PlatformName);
    // A name whose profile the service can't find counts as not assigned. ErrorMessage is written
    // only for rpsMissing; on rpsOK the caller's text stays as it was.
    if (!name.isEmpty() && Service.GetProfile(name)) return rpsOK;
    ErrorMessage = sProfileRequired;
    return rpsMissing;
}

TOTARemoteProfileStatus TRemoteProfileManager::EnsureProfileForCompile(const IPtr<IOTAProject>& Project,
                                                                       const QString& PlatformName,
                                                                       QString& ErrorMessage)
{
    return EnsureProfileFor(*this, Project, PlatformName, true, ErrorMessage);
}

TOTARemoteProfileStatus TRemoteProfileManager::EnsureProfileForRun(const IPtr<IOTAProject>& Project,
                                                                   QString& ErrorMessage)
{
    // The project's current platform as its platform settings give it.
    if (!Supports<IOTAProjectPlatforms>(Project)) return rpsOK;
    return EnsureProfileFor(*this, Project, Project->GetCurrentPlatform(), false, ErrorMessage);
}

TOTADeviceStatus TRemoteProfileManager::EnsureDeviceForRun(const IPtr<IOTAProject>& Project,
                                                           const QString& PlatformName, QString& ErrorMessage,
                                                           int& HelpContext)
{
    HelpContext = 0;
    ErrorMessage.clear();
    if (!Supports<ICustomProject>(Project)) return dsOK;
    if (!ExternalDeviceManager::EnsureTargetDevice(Project, PlatformName)) {
        if (Project->GetCurrentPlatform() == QStringLiteral("Android")) {
            HelpContext = 16541;
            ErrorMessage = sNoAndroidDevice;
        } else {
            HelpContext = 16542;
            ErrorMessage = sNoIOSDevice;
        }
        return dsNoDevice;
    }
    // Kept in a member because StartEmulatorIDEProgress needs it later, as does the form's file
    // name line.
    FDeviceId = ExternalDeviceManager::SelectedDevice(Project);
    // A real device needs no start, nor does an emulator that already runs; only a stopped
    // emulator gets past this line.
    if (!ExternalDeviceManager::IsEmulator(FDeviceId) || ExternalDeviceManager::IsEmulatorRunning(FDeviceId))
        return dsOK;
    const auto platforms = Supports<IOTAProjectPlatforms>(Project);
    if (!platforms) return dsOK;
    QString profileName = platforms->GetProfile(PlatformName);
    // An Android project may have no profile assigned; the local agent's profile then starts the
    // emulator.
    if (profileName.isEmpty() && PlatformName == QStringLiteral("Android")) profileName = LocalAgentProfileName;
    const OTAProfile profile = GetProfile(profileName);
    // Without a profile there is no client to start the emulator through, so the person isn't
    // asked and the run goes on.
    if (!profile) return dsOK;
    // Only a clear Yes starts it; any other result ends with dsEmulatorNotStarted.
    if (MessageDlg(QStringLiteral("The selected emulator is not running. Do you want to start it?"), mtConfirmation,
                   mbYes | mbNo)
        != mrYes)
        return dsEmulatorNotStarted;
    return StartEmulator(profile);
}

TOTADeviceStatus TRemoteProfileManager::StartEmulator(const OTAProfile& Profile)
{
    // Paired with ReleaseProfileClient at the end, which is reached whether or not the connection
    // succeeds.
    TRAClient* client = ClientFromProfile(Profile);
    // These parameters cover the connection attempt only and are reset right after it, before the
    // form is built.
    SetCallbackParams({}, focOverwriteAlways, QString(), RAClientBase::PROGRESS_LISTENER_CONTINUE, {});
    const bool connected = EnsureConnected(client);
    ResetCallbackParams();
    TOTADeviceStatus result = dsEmulatorNotStarted;
    if (connected) {
        // The work routine reaches this client only, and only while the
        // form shows.
        FRAClient = client;
        // A form still in the global goes first, since the assignment below would overwrite the
        // pointer to it. Deleting null does nothing.
        delete Comprgrs::ProgressForm();
        auto* form = new Comprgrs::TProgressForm;
        Comprgrs::ProgressForm() = form;
        form->WorkRoutine = [this] { StartEmulatorIDEProgress(); };
        Comprgrs::TProgressMonitor* monitor = Comprgrs::ProgressMonitor();
        monitor->Reset();
        monitor->SetTitle(QStringLiteral("Launching emulator"));
        if (const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices()))
            monitor->SetProject(modules->GetActiveProject());
        monitor->SetMessage(QStringLiteral("Launching:"));
        monitor->SetFileName(FDeviceId);
        monitor->Update();
        // ShowModal returns only when the form closes, so the launch falls within this call. dsOK
        // then means that the form wasn't cancelled; the work routine passes no result back.
        const bool cancelled = form->ShowModal() == mrCancel;
        delete form; // clears the host's global
        // Cleared before the client is released, so that StartEmulatorIDEProgress can't reach a
        // client that was given back; it returns early on null.
        FRAClient = nullptr;
        result = cancelled ? dsEmulatorNotStarted : dsOK;
    }
    ReleaseProfileClient(Profile);
    return result;
}

void TRemoteProfileManager::StartEmulatorIDEProgress()
{
    if (!FRAClient || !FRAClient->IsConnected()) return;
    const auto sdks = Supports<IOTAPlatformSDKServices>(KestrixIDEServices());
    if (!sdks) return;
    const auto sdk = Supports<IOTAPlatformSDKAndroid>(sdks->GetDefaultForPlatform(QStringLiteral("Android")));
    if (!sdk) return;
    QString root = sdk->GetSystemRoot();
    // Adds the separator only where it is missing: "/sdk" and "/sdk/" both give
    // "/sdk/tools/emulator". An empty root stays empty, so the path is then relative.
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QString emulator = root + QStringLiteral("tools/emulator");
    FRAClient->StartAndroidEmulator(FDeviceId, emulator, sdk->GetSDKAdbPath(), Listener());
    // Follows the start call, so that the reloaded list can take in the emulator.
    ExternalDeviceManager::ReloadDevices(QStringLiteral("Android"), true);
}

} // namespace RemoteProfileManager
