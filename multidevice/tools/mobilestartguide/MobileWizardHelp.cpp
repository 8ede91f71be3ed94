// The mobile help wizard's command, notifiers and launch message.
#include "mobilestartguide/MobileWizardHelp.h"
#include "mobilestartguide/PageConsts.h"

#include "hostcore/RegistrationList.h"
#include "hostcore/Settings.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RegistrationHandles.h"
#include "rtl/Format.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace MobileWizardHelp {

namespace {
// Created by the first ShowPage() and then reused for later pages. It has no owner, so Register()
// and finalization() delete it.
TfrmWalkThrough* gWalkThrough = nullptr;
// The guarded pointer turns null when the dialog is destroyed, so deleting through it is harmless
// when no dialog exists.
QPointer<QDialog> gLaunchMessage;
// The wizard and the two notifiers, taken away newest first.
kx::RegistrationList gRegistrations;

const QString kGlobals = QStringLiteral("Globals");
const QString kShowLookMACScreen = QStringLiteral("ShowLookMACScreen");

// Gives the platform of the active project. An empty result means there is no active project or it
// does not offer ICustomProject.
QString activePlatform()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto project = modules ? modules->GetActiveProject() : IPtr<IOTAProject>();
    const auto custom = Supports<ICustomProject>(project);
    return custom ? custom->GetCurrentPlatform() : QString();
}

// An empty platform matches no name. The callers choose the case rule: the menu command and the
// file notifier need the exact spelling, while the deploy and run notifiers would also accept
// "iosdevice64".
bool platformIs(std::initializer_list<const char*> Names, Qt::CaseSensitivity Cs)
{
    const QString p = activePlatform();
    if (p.isEmpty()) return false;
    for (const char* n : Names)
        if (p.compare(QLatin1String(n), Cs) == 0) return true;
    return false;
}
// Covers the same three names that isIOSDevice() and isSimulator() divide between them.
bool isIOS(Qt::CaseSensitivity Cs) { return platformIs({"iOSDevice32", "iOSDevice64", "iOSSimulator"}, Cs); }
bool isIOSDevice(Qt::CaseSensitivity Cs) { return platformIs({"iOSDevice32", "iOSDevice64"}, Cs); }
bool isSimulator(Qt::CaseSensitivity Cs) { return platformIs({"iOSSimulator"}, Cs); }
bool isAndroid(Qt::CaseSensitivity Cs) { return platformIs({"Android"}, Cs); }

// An ad-hoc iOS build: "BT_BuildType" of the current configuration and
// platform is "Adhoc", and the platform is one the platform services run
// on devices.
bool isAdhoc()
{
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto project = modules ? modules->GetActiveProject() : IPtr<IOTAProject>();
    const auto custom = Supports<ICustomProject>(project);
    const auto configs = Supports<IProjectBuildConfigurations>(project);
    const auto platforms = Supports<IOTAPlatformServices>(KestrixIDEServices());
    // If a needed service or interface is missing, the build counts as not ad-hoc, and the callers
    // fall back to the ordinary deploy page.
    if (!custom || !configs || !platforms) return false;
    const QString platform = custom->GetCurrentPlatform();
    TBuildConfiguration* config = configs->Configuration(custom->GetCurrentConfiguration());
    if (!config || platform.isEmpty()) return false;
    // The value is read for the pair of current configuration and current platform, so the same
    // configuration can be ad-hoc on one platform and not on another.
    const QString type = config->PlatformConfiguration(platform)->GetValue(QStringLiteral("BT_BuildType"));
    return type.compare(QLatin1String("Adhoc"), Qt::CaseInsensitive) == 0
           && platforms->PlatformHasDevices(platform, true);
}

// A missing service counts as no profiles, which FileNotification treats like a setup that still
// has to be done.
int profileCount(const QString& Platform)
{
    const auto profiles = Supports<IOTARemoteProfileServices160>(KestrixIDEServices());
    return profiles ? profiles->GetProfileCount(Platform) : 0;
}

// As with the profiles, a missing service gives 0.
int sdkCount(const QString& Platform)
{
    const auto sdks = Supports<IOTAPlatformSDKServices180>(KestrixIDEServices());
    return sdks ? sdks->GetPlatformSDKCount(Platform) : 0;
}

bool launchMessageSwitchedOff()
{
    TRegistryIniFile* ini = AppIniFile();
    // The presence of the value decides, not its content: once it has been written, even as true,
    // the message stays off.
    return ini && ini->ValueExists(kGlobals, kShowLookMACScreen);
}
} // namespace

TfrmWalkThrough* WalkThrough() { return gWalkThrough; }
QDialog* LaunchMessage() { return gLaunchMessage.data(); }

void ShowPage(const QString& Page)
{
    // The window is made on demand and kept, so closing it and asking for another page brings the
    // same one back.
    if (!gWalkThrough) gWalkThrough = new TfrmWalkThrough(nullptr);
    gWalkThrough->Widget()->show();
    gWalkThrough->Widget()->raise();
    if (gWalkThrough->Widget()->isVisible()) gWalkThrough->Widget()->activateWindow();
    // The page constant is a pattern; the language is filled in before the path reaches the
    // window, which later joins it to the web or local root.
    gWalkThrough->NavigateTo(Format(Page, {PageConsts::sLanguage}));
}

void ShowLaunchMessage(const QString& ProfileName)
{
    // At most one launch message exists: an earlier one, open or closed, is removed first.
    delete gLaunchMessage.data();
    auto* dialog = new QDialog(nullptr, Qt::WindowStaysOnTopHint);
    // Closing only hides the dialog. It stays allocated until the next message or finalization()
    // deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setObjectName(QStringLiteral("LaunchMessage"));
    dialog->setWindowTitle(QStringLiteral("Application Launched"));
    auto* layout = new QVBoxLayout(dialog);
    auto* text =
        new QLabel(QStringLiteral("Compilation complete.  Please switch to the machine specified in the profile '%1'")
                       .arg(ProfileName),
                   dialog);
    text->setObjectName(QStringLiteral("Message"));
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OK"));
    auto* check = new QCheckBox(QStringLiteral("Don't show me this again."), dialog);
    check->setObjectName(QStringLiteral("DontShowAgain"));
    layout->addWidget(text);
    layout->addWidget(ok);
    layout->addWidget(check);
    // The check box is read when OK is clicked, so closing the dialog by its frame saves nothing.
    // The dialog is the connection's context, so the connection ends with it.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, check] {
        if (check->isChecked())
            if (TRegistryIniFile* ini = AppIniFile()) ini->WriteBool(kGlobals, kShowLookMACScreen, false);
        dialog->close();
    });
    gLaunchMessage = dialog;
    // Not modal: the user goes on working while it stays above.
    dialog->show();
}

// ---- the wizard and notifiers ---------------------------------------------------------

void TMobileWizardHelp::Execute()
{
    // Without an active project isIOS() is false, so the Android index is also the page shown when
    // no platform is known.
    ShowPage(isIOS(Qt::CaseSensitive) ? PageConsts::sIOSIndexPage : PageConsts::sAndroidIndexPage);
}

// On opening a project, shows the start page if nothing has been set up for its platform: for iOS
// no remote profile, for Android no SDK.
void TMobileWizardIDENotifier::FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool&)
{
    if (NotifyCode != ofnFileOpened) return;
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    // The suffix was lowered first, so these comparisons hold for project names in upper case too.
    // Other opened files are ignored.
    if (suffix != QLatin1String("oproj") && suffix != QLatin1String("cvproj")) return;
    if (activePlatform().isEmpty()) return;
    if (isIOS(Qt::CaseSensitive)) {
        // The three counts are added, so a single profile, for instance just one for the
        // simulator, is enough to keep the page away.
        if (profileCount(QStringLiteral("iOSDevice32")) + profileCount(QStringLiteral("iOSDevice64"))
                + profileCount(QStringLiteral("iOSSimulator"))
            == 0)
            ShowPage(PageConsts::sIOSIndexPage);
        return;
    }
    if (isAndroid(Qt::CaseSensitive) && sdkCount(QStringLiteral("Android")) == 0)
        ShowPage(PageConsts::sAndroidIndexPage);
}

// Successful deployments need no help. After a failure the platform picks the page, and an ad-hoc
// iOS build gets the device run page in place of the deploy page.
void TMobileWizardRemoteProfileNotifier::AfterDeploy(bool Success, const IPtr<IOTARemoteProfile>&)
{
    if (Success) return;
    if (isAndroid(Qt::CaseInsensitive)) ShowPage(PageConsts::sAndroidDeployFailedPage);
    else if (isIOSDevice(Qt::CaseInsensitive) || isSimulator(Qt::CaseInsensitive))
        ShowPage(isAdhoc() ? PageConsts::sIOSDeviceRunFailedPage : PageConsts::sIOSDeployFailedPage);
}

// A failed run opens the page of its platform. Success matters for the simulator alone, where the
// launch message names the machine to switch to.
void TMobileWizardRemoteProfileNotifier::AfterRun(bool Success, const IPtr<IOTARemoteProfile>& Profile)
{
    if (isAndroid(Qt::CaseInsensitive)) {
        if (!Success) ShowPage(PageConsts::sAndroidRunFailedPage);
    } else if (isSimulator(Qt::CaseInsensitive)) {
        if (Success) {
            if (!launchMessageSwitchedOff()) {
                const auto named = Supports<IOTARemoteProfile170>(Profile);
                // A profile without the newer interface has no name to offer, and the message then
                // shows empty quotes.
                ShowLaunchMessage(named ? named->GetName() : QString());
            }
        } else {
            ShowPage(PageConsts::sIOSSimulatorRunFailedPage);
        }
    } else if (isIOSDevice(Qt::CaseInsensitive) && !Success) {
        ShowPage(PageConsts::sIOSDeviceRunFailedPage);
    }
}

// ---- unit ----------------------------------------------------------------------------

void Register()
{
    // Clearing the window and the old registrations first lets a repeated call leave one set
    // registered and not two.
    delete gWalkThrough;
    gWalkThrough = nullptr;
    gRegistrations.reset();
    // The wizard is added last and therefore goes first when the list is reset, followed by the
    // IDE notifier and the profile notifier.
    gRegistrations << kx::addNotifier(Supports<IOTARemoteProfileServices>(KestrixIDEServices()),
                                      IPtr<IOTARemoteProfileNotifier>(new TMobileWizardRemoteProfileNotifier))
                   << kx::addNotifier(Supports<IOTAServices>(KestrixIDEServices()),
                                      IPtr<IOTAIDENotifier>(new TMobileWizardIDENotifier))
                   << kx::addWizard(IPtr<IOTAWizard>(new TMobileWizardHelp));
}

void finalization()
{
    // The registrations go before the windows: a notifier still registered could call ShowPage()
    // and create the window again after its deletion.
    gRegistrations.reset();
    delete gWalkThrough;
    gWalkThrough = nullptr;
    delete gLaunchMessage.data();
}

} // namespace MobileWizardHelp
