// The iOS device provisioning page: its form, the background fetch of the
// remote Mac's profiles, the profile and certificate combos, the details and
// the validation with its warnings, and the page's environment and project
// values.
#include "iostarget/iOSDevicePlatformConfigPage.h"
#include "iostarget/iOSProvision.h"

#include "IOSTargetLog.h"
#include "hostcore/EnvOptions.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/BuildConfigTemporaryData.h"
#include "hostdesign/ExternalDevices.h"
#include "hostdesign/HostStrings.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Shell.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Thread.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace iOSDevicePlatformConfigPage {

using iOSPlatform::TiOSBasePlatformHelper;

namespace {

const QString sQuerying = QStringLiteral("Querying Outrider Server...");
const QString sLoading = QStringLiteral("Loading...");
const QString sAuto = QStringLiteral("<Auto>");
// PopulateMobileProvisionsCombo fills the %s with sAutoSuffix or with nothing, so the entry reads
// "<Use environment options (Auto)>" or "<Use environment options>".
const QString sUseEnvironment = QStringLiteral("<Use environment options%s>");
const QString sAutoSuffix = QStringLiteral(" (Auto)");
const QString sSelectProfileFirst =
    QStringLiteral(" - To select a certificate, first select a valid provision profile");
const QString sNoConnectionProfile = QStringLiteral("No connection profile found");
const QString sCreateProfile = QStringLiteral("Please, you must create an OSX Connection Profile");
const QString sNoCertificates = QStringLiteral("No certificates found for the selected build configuration");
const QString sNoValidProfile = QStringLiteral("No valid provision profile found for current bundle identifier");
const QString sSetBundle = QStringLiteral(
    "Please set bundle identifier to appropriate value to match with some existing provisioning profile");
const QString sNoProfileFound = QStringLiteral("No provisioning profile found for the selected build configuration");
const QString sAndDevice = QStringLiteral(" and the selected device");
const QString sEnvironmentError =
    QStringLiteral("You are using environment data configuration and the following error has been detected:");
// CheckValidEntities fills these texts by position: sW1 takes the profile's name and then its
// UUID, sW2 the bundle identifier and then the AppID, sH3 the suggested identifier and then the
// profile's name. A reworded text has to keep the order and the number of its %s.
const QString sW1 = QStringLiteral("No certificate found in the selected provisioning profile \"%s (%s)\"");
const QString sW2 =
    QStringLiteral("Unable to match bundle identifier \"%s\" with AppID \"%s\" in the selected provisioning profile");
const QString sH3 = QStringLiteral(
    "Bundle identifier value should be \"%s\" so it can be used with the selected provision profile \"%s\"");
const QString sH1 = QStringLiteral(
    "Please log in to the iOS Developer Program to download the certificate for the selected provisioning profile. "
    "If this does not fix the problem, open the Keychain Access and remove all duplicate certificates that are either "
    "invalid or have expired in login-keychain 'My Certificates' and 'Certificates'");
// Outside environment mode sAndDevice is appended directly to this text and to sNoProfileFound, so
// both end without a full stop.
const QString sH2 = QStringLiteral("Please log in to the iOS Developer Program to download the provisioning profile "
                                   "for the selected build configuration");
const QString sCRLF = QStringLiteral("\r\n");

// The two documentation pages the warnings link to, always over https.
QString DocumentationLink(const char* page)
{
    // lblWarmLinkClick compares a clicked link with a freshly built one, so the same page has to
    // give the same string at each call. The three-argument arg() replaces its markers in one
    // pass, so a percent sign inside a value is not taken for another marker.
    return QStringLiteral("https://%1/Brightwork/%2/en/%3")
        .arg(sHostDocumentationHost, sHostProductVersion, QString::fromLatin1(page));
}
QString ProfilesLink() { return DocumentationLink("IOS_Mobile_Application_Development"); }
QString CertificatesLink() { return DocumentationLink("Acquiring_an_iOS_Developer_Certificate"); }

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Takes what stands before the first dot: "ABCDE12345.com.sample.app" gives "ABCDE12345". Without
// a dot the result is empty, not the whole text.
QString PrefixOf(const QString& appId)
{
    const qsizetype dot = appId.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : appId.left(dot);
}

QPixmap Picture(QStyle::StandardPixmap which) { return QApplication::style()->standardIcon(which).pixmap(16, 16); }

// Fetches of pages that went away while their agent had not answered;
// reaped when done, waited for at the unit's end.  Main thread only.
QList<TThread*>& orphans()
{
    // Goes with the package; the unit's end has emptied it by then.
    static QList<TThread*> l;
    return l;
}

// Frees the threads that have ended and leaves the running ones in the list. It does not wait, so
// a page can call it while closing or before a new fetch; the blocking wait is left to
// finalization().
void ReapOrphans()
{
    orphans().removeIf([](TThread* t) {
        if (!t->Finished()) return false;
        delete t;
        return true;
    });
}

} // namespace

// What a fetch hands back.  The thread writes only here and only before it
// ends; the page reads it in the completion handler on the main thread.
// `page` is read and cleared on the main thread only: a page that goes
// clears it, and its fetch then touches nothing of it.
struct TFetchState {
    // Null once the page is destroyed. The state itself lives on through the references held by
    // the thread's body and its terminate handler, so this pointer tells the handler whether there
    // is still a page to report to.
    TiOSDevicePlatformConfigFrame* page = nullptr;
    TProvisionProfileInfoArray profiles;
    QString error;
};

// The page's registration with the dialog's temporary data; it outlives
// the page only as long as the service holds it, and then tells nobody.
class TTempDataNotifier : public TInterfacedObject, public IBuildConfigTemporaryDataNotifier {
public:
    KX_INTERFACES(IBuildConfigTemporaryDataNotifier)
    explicit TTempDataNotifier(TiOSDevicePlatformConfigFrame* frame) : frame_(frame) {}
    // After the page's destructor has cleared frame_ this does nothing, which matters when the
    // service still holds a reference to the notifier.
    void SetTempValueEvent(const QString& Name, const QString& Value) override
    {
        if (frame_) frame_->SetTempValueEvent(Name, Value);
    }
    // Not owned; cleared by the page's destructor.
    TiOSDevicePlatformConfigFrame* frame_;
};

// Builds and connects the form but loads nothing: both combos hold a "Loading..." placeholder
// until DoFrameShow starts the fetch and the Populate methods replace the entries. The widgets get
// their parents when the layouts are attached, so Qt frees them together with the form.
TiOSDevicePlatformConfigFrame::TiOSDevicePlatformConfigFrame(TComponent* AOwner) : TBasePlatformConfigFrame(AOwner)
{
    HelpContext = 16306;
    FNotifier = IPtr<TTempDataNotifier>(new TTempDataNotifier(this));
    QWidget* form = Control();
    form->resize(451, 305);

    lMobileprovision = new QLabel(QStringLiteral("&Provision Profile"));
    cbMobileProvision = new QComboBox;
    lMobileprovision->setBuddy(cbMobileProvision);
    lbDeveloperCertificate = new QLabel(QStringLiteral("Developer &Certificate:"));
    cbCertificates = new QComboBox;
    lbDeveloperCertificate->setBuddy(cbCertificates);

    WarnPanel = new QWidget;
    auto* warn = new QGridLayout(WarnPanel);
    Image = new QLabel;
    lblWarm = new QLabel(sQuerying);
    // Agent and help texts are shown as they are, never as markup.
    lblWarm->setTextFormat(Qt::PlainText);
    lblWarm->setWordWrap(true);
    lblMoreInfo = new QLabel;
    lblMoreInfo->setTextFormat(Qt::RichText);
    // If the label opened links itself, linkActivated would not be emitted. Switched off, a click
    // goes to lblWarmLinkClick, which decides whether the link is opened.
    lblMoreInfo->setOpenExternalLinks(false);
    lblMoreInfo->setVisible(false);
    QObject::connect(lblMoreInfo, &QLabel::linkActivated, form,
                     [this](const QString& link) { lblWarmLinkClick(link); });
    warn->addWidget(Image, 0, 0, Qt::AlignTop);
    warn->addWidget(lblWarm, 0, 1);
    warn->addWidget(lblMoreInfo, 1, 1);
    warn->setColumnStretch(1, 1);

    pnValidEntities = new QWidget;
    auto* valid = new QVBoxLayout(pnValidEntities);
    // Two labels differ little in name: lblBundleId shows the project's own bundle identifier,
    // while lBundleID in the group below shows the application identifier of the profile.
    lblBundleId = new QLabel(QStringLiteral("-"));
    valid->addWidget(new QLabel(QStringLiteral("Current Bundle Identifier:")));
    valid->addWidget(lblBundleId);
    gbProfile = new QGroupBox(QStringLiteral("Provision Profile"));
    auto* profile = new QVBoxLayout(gbProfile);
    // Adds a caption with a plain-text label under it, holding a dash for now, and returns that
    // second label so that the details can be filled in later.
    auto value = [](QVBoxLayout* into, const QString& caption) {
        into->addWidget(new QLabel(caption));
        auto* l = new QLabel(QStringLiteral("-"));
        l->setTextFormat(Qt::PlainText);
        into->addWidget(l);
        return l;
    };
    lProvision = value(profile, QStringLiteral("Name:"));
    lBundleID = value(profile, QStringLiteral("Application Identifier:"));
    lMobileProvisionPath = value(profile, QStringLiteral("File Path:"));
    lTeamName = value(profile, QStringLiteral("Developer program Name:"));
    GroupBox2 = new QGroupBox(QStringLiteral("Developer Certificate"));
    auto* cert = new QVBoxLayout(GroupBox2);
    lCertificate = new QLabel(QStringLiteral("-"));
    lCertificate->setTextFormat(Qt::PlainText);
    cert->addWidget(lCertificate);
    valid->addWidget(gbProfile);
    valid->addWidget(GroupBox2);

    auto* layout = new QVBoxLayout(form);
    layout->addWidget(lMobileprovision);
    layout->addWidget(cbMobileProvision);
    layout->addWidget(lbDeveloperCertificate);
    layout->addWidget(cbCertificates);
    // The warning and the details share one place; one is shown at a time.
    auto* place = new QGridLayout;
    place->addWidget(WarnPanel, 0, 0);
    place->addWidget(pnValidEntities, 0, 0);
    layout->addLayout(place, 1);

    for (QComboBox* c : {cbMobileProvision, cbCertificates}) {
        c->addItem(sLoading);
        c->setCurrentIndex(0);
    }
    // The activated signal comes when the user picks an entry, not when code sets the index. The
    // Populate methods can therefore clear, fill and select without these handlers running in
    // between.
    QObject::connect(cbMobileProvision, &QComboBox::activated, form, [this] { cbMobileProvisionChange(); });
    QObject::connect(cbCertificates, &QComboBox::activated, form, [this] { cbCertificatesChange(); });
}

// Cuts the ways by which others could still call into the page: the fetch's pointer, the
// registrations with the configurations and the notifier's own pointer. A running thread is not
// waited for, so closing the page does not block on the remote Mac.
TiOSDevicePlatformConfigFrame::~TiOSDevicePlatformConfigFrame()
{
    // A running fetch is left to finish on its own; it no longer reaches
    // this page.
    if (FFetch) FFetch->page = nullptr;
    // A finished thread is deleted here; a running one cannot be, so orphans() takes over its
    // ownership. The state's page pointer is cleared before this, so the terminate handler finds
    // null either way.
    if (FSearchThread) {
        if (FSearchThread->Finished()) delete FSearchThread;
        else orphans().append(FSearchThread);
    }
    ReapOrphans();
    // Undoes each registration made in SetConfiguration; a configuration that no longer has
    // temporary data is passed over.
    for (TBuildConfiguration* c : FConfigTemporaryDataReg)
        if (TBuildConfigTemporaryData* data = BuildConfigTemporaryData(c)) data->RemoveNotifier(FNotifier.get());
    FConfigTemporaryDataReg.clear();
    FNotifier->frame_ = nullptr;
}

// False before the first fetch. This asks the thread itself, whereas FLoading is a flag set on
// entry to the fetch and cleared once its result has been taken over.
bool TiOSDevicePlatformConfigFrame::FetchRunning() const { return FSearchThread && !FSearchThread->Finished(); }

// An empty value is how "automatic" is stored. The flag is derived here, so value and flag stay in
// step as long as the fields are set through the setters.
void TiOSDevicePlatformConfigFrame::SetMobileProvision(const QString& Value)
{
    FMobileProvision = Value;
    FAutoMobileProvision = Value.isEmpty();
}

// Same rule as for the profile; for an automatic certificate CheckValidEntities shows the first
// one of the profile in use.
void TiOSDevicePlatformConfigFrame::SetDeveloperCertificate(const QString& Value)
{
    FDeveloperCertificate = Value;
    FAutoDeveloperCertificate = Value.isEmpty();
}

// The ad hoc suffix has two spellings: the default gives "PF_DevAdHoc", adhocLower gives
// "PF_KeyChainAccessAdhoc". The keychain and entitlement keys use the second. Both must agree with
// the adhocLowerCase column of kProperties in iOSPlatform.cpp, or the page writes keys that the
// table does not name. Build types other than ad hoc and App Store fall to "Debug".
QString TiOSDevicePlatformConfigFrame::KeySuffix(bool adhocLower) const
{
    switch (GetiOSBuildTye()) {
    case iosbtAdHoc: return adhocLower ? QStringLiteral("Adhoc") : QStringLiteral("AdHoc");
    case iosbtAppStore: return QStringLiteral("AppStore");
    default: return QStringLiteral("Debug");
    }
}

// SaveEnvFile in iOSPlatform.cpp builds section names of the same shape, such as
// "Provision\iOSDevice32-Debug", so the separators have to stay alike in both places.
QString TiOSDevicePlatformConfigFrame::LegacySection() const
{
    return QStringLiteral("Provision\\") + FCurrentPlatform + QLatin1Char('-') + FCurrentTargetCfg;
}

// Empty when the project does not offer ICustomProject; macros are then expanded with an empty
// project name.
QString TiOSDevicePlatformConfigFrame::SanitizedProjectName() const
{
    const auto p = Supports<ICustomProject>(FProject);
    return p ? p->GetSanitizedProjectName() : QString();
}

// Puts the install checkbox below everything else. The cast is unchecked and relies on the
// constructor having given the form a QVBoxLayout.
void TiOSDevicePlatformConfigFrame::AddOtherOptions()
{
    FOtherOptions = new QGroupBox(QStringLiteral("Other options:"));
    auto* l = new QVBoxLayout(FOtherOptions);
    chkInstallOnDevice = new QCheckBox(QStringLiteral("Install application when device is available"));
    // The tick is taken from the flag once, at this point, so a stored flag has to be loaded
    // before. From then on a click writes the flag.
    chkInstallOnDevice->setChecked(FInstallAppOnDeviceAdhoc);
    l->addWidget(chkInstallOnDevice);
    FOtherOptions->setVisible(true);
    static_cast<QVBoxLayout*>(Control()->layout())->addWidget(FOtherOptions);
    QObject::connect(chkInstallOnDevice, &QCheckBox::clicked, Control(),
                     [this] { FInstallAppOnDeviceAdhoc = chkInstallOnDevice->isChecked(); });
}

// Points the page at one project configuration. One that belongs to another platform is ignored
// and the page keeps its state. The environment options are loaded first and the configuration's
// own values laid over them; the profiles are not fetched here but in DoFrameShow.
void TiOSDevicePlatformConfigFrame::SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>& Project)
{
    if (!Config || Config->Name().compare(FCurrentPlatform, Qt::CaseInsensitive) != 0) return;
    FProject = Project;
    FConfig = Config;
    // The same configuration can be handed in again; the list keeps it from being registered twice
    // and tells the destructor where to unregister. One without temporary data is not recorded, so
    // it is tried again at the next call.
    if (!FConfigTemporaryDataReg.contains(Config))
        if (TBuildConfigTemporaryData* data = BuildConfigTemporaryData(Config)) {
            data->AddNotifier(FNotifier);
            FConfigTemporaryDataReg.append(Config);
        }
    if (Project) {
        const auto platforms = Supports<IOTAProjectPlatforms>(Project);
        // An empty name makes the fetch use the default connection profile.
        FProfileName = platforms ? platforms->GetProfile(FCurrentPlatform) : QString();
        if (ProjectBuildConfigurations(Project)) {
            FDeviceSelected = ProjectChosenDevice(Project, FCurrentPlatform);
            // The marker is 11 characters long, so "%iosdevice%ABC" becomes "ABC". A value without
            // the marker stays as it is.
            const qsizetype at = FDeviceSelected.indexOf(QStringLiteral("%iosdevice%"));
            if (at >= 0) FDeviceSelected.remove(at, 11);
        }
    }
    // Has to run before the configuration's values are read: it overwrites both choices and turns
    // environment mode on, which the next line takes back. What remains of it is the install flag
    // on the ad hoc page.
    LoadEnvOptions();
    FEnvironmentMode = false;
    // The configuration's own choice; "true" exactly means automatic.
    const QString s = KeySuffix();
    // The suffix selects the keys of this page's build type, so the choices for debug, ad hoc and
    // App Store builds are kept side by side. An empty stored value ends as automatic too, through
    // the setter.
    if (Config->GetValue(QStringLiteral("PF_AutoMobileProvision") + s) == QLatin1String("true"))
        SetMobileProvision(QString());
    else SetMobileProvision(Config->GetValue(QStringLiteral("PF_MobileProvision") + s));
    if (Config->GetValue(QStringLiteral("PF_AutoCertificate") + s) == QLatin1String("true"))
        SetDeveloperCertificate(QString());
    else SetDeveloperCertificate(Config->GetValue(QStringLiteral("PF_Dev") + s));
    // The install flag belongs to the environment options only.
    if (FOtherOptions) FOtherOptions->setVisible(false);
}

// Counterpart of SetConfiguration, with the same platform check and key suffixes. Choice and
// automatic flag go under separate keys, so an automatic choice is stored as an empty value with
// its flag beside it.
void TiOSDevicePlatformConfigFrame::SetValues(TBuildConfiguration* Config)
{
    if (!Config || Config->Name().compare(FCurrentPlatform, Qt::CaseInsensitive) != 0) return;
    const QString s = KeySuffix(), sl = KeySuffix(true);
    Config->SetValue(QStringLiteral("PF_Dev") + s, FDeveloperCertificate);
    Config->SetValue(QStringLiteral("PF_MobileProvision") + s, FMobileProvision);
    Config->SetValue(QStringLiteral("PF_DevTeamId") + s, TeamId());
    Config->SetValue(QStringLiteral("PF_MobileProvisionPath") + s, MobileProvisionPath());
    Config->SetValue(QStringLiteral("PF_KeyChainAccess") + sl, KeyChainAccess());
    Config->SetValue(QStringLiteral("PF_AppIdentifier") + s, AppIdentifier());
    Config->SetValue(QStringLiteral("PF_EntitlementExtraKeyValues") + sl, EntitlementExtraKeyValues());
    Config->SetValue(QStringLiteral("PF_AutoMobileProvision") + s, BoolText(FAutoMobileProvision));
    Config->SetValue(QStringLiteral("PF_AutoCertificate") + s, BoolText(FAutoDeveloperCertificate));
}

// Loads the choices of the environment options and switches the page to environment mode, in which
// the first combo entry reads "<Auto>" and no bundle identifier is matched.
void TiOSDevicePlatformConfigFrame::LoadEnvOptions()
{
    FEnvironmentMode = true;
    const QString section = LegacySection();
    try {
        TRegistryIniFile* ini = AppIniFile();
        SetDeveloperCertificate(ini->ReadString(section, QStringLiteral("DeveloperIdentity"), QString()));
        SetMobileProvision(ini->ReadString(section, QStringLiteral("MobileProvisionProfile"), QString()));
        // A missing value counts as true. Pages of other build types leave the flag alone.
        if (IsAdHoc())
            FInstallAppOnDeviceAdhoc = iOSPlatform::StrToBool(
                ini->ReadString(section, QStringLiteral("InstallAppOnDeviceAdhoc"), QStringLiteral("true")));
    } catch (const ENonAIRException&) {
        // If reading fails halfway, both choices go to automatic, so that a certificate is not
        // kept without its profile.
        SetDeveloperCertificate(QString());
        SetMobileProvision(QString());
    }
}

// Saves the environment options twice: to the environment file, whose errors reach the caller, and
// to the legacy settings, whose errors are logged and dropped.
void TiOSDevicePlatformConfigFrame::WriteEnvOptions()
{
    const QString section = LegacySection();
    // Stands outside the try blocks, so a failure here reaches the caller before the environment
    // file is opened. This name ends in "Adhoc", as LoadEnvOptions reads it, while the environment
    // property below ends in "AdHoc".
    if (IsAdHoc())
        AppIniFile()->WriteString(section, QStringLiteral("InstallAppOnDeviceAdhoc"),
                                  BoolText(FInstallAppOnDeviceAdhoc));
    if (Supports<IOTAPlatformServices>(KestrixIDEServices())) {
        const QString s = KeySuffix(), sl = KeySuffix(true);
        // The property names hold the build type but not the platform. This condition, for example
        // '$(Platform)'=='iOSDevice64', keeps the values of the 32-bit and the 64-bit page apart.
        const QString condition = QStringLiteral("'$(Platform)'=='%1'").arg(FCurrentPlatform);
        TEnvFileWriter& env = BeginEnvFileSave();
        try {
            env.SetProperty(QStringLiteral("ENV_PF_Dev") + s, FDeveloperCertificate, condition);
            env.SetProperty(QStringLiteral("ENV_PF_MobileProvision") + s, FMobileProvision, condition);
            env.SetProperty(QStringLiteral("ENV_PF_DevTeamId") + s, TeamId(), condition);
            env.SetProperty(QStringLiteral("ENV_PF_MobileProvisionPath") + s, MobileProvisionPath(), condition);
            env.SetProperty(QStringLiteral("ENV_PF_KeyChainAccess") + sl, KeyChainAccess(), condition);
            env.SetProperty(QStringLiteral("ENV_PF_AppIdentifier") + s, AppIdentifier(), condition);
            env.SetProperty(QStringLiteral("ENV_PF_EntitlementExtraKeyValues") + sl, EntitlementExtraKeyValues(),
                            condition);
            env.SetProperty(QStringLiteral("ENV_PF_AutoMobileProvision") + s, BoolText(FAutoMobileProvision),
                            condition);
            env.SetProperty(QStringLiteral("ENV_PF_AutoCertificate") + s, BoolText(FAutoDeveloperCertificate),
                            condition);
            if (IsAdHoc())
                env.SetProperty(QStringLiteral("ENV_PF_InstallAppOnDeviceAdHoc"), BoolText(FInstallAppOnDeviceAdhoc),
                                condition);
        } catch (...) {
            // The save is closed on both ways out; without this call an exception would leave it
            // open.
            EndEnvFileSave();
            throw;
        }
        EndEnvFileSave();
    }
    // LoadEnvOptions reads DeveloperIdentity and MobileProvisionProfile back from this section,
    // not from the environment file, so these names have to match the ones there.
    try {
        TRegistryIniFile* ini = AppIniFile();
        ini->WriteString(section, QStringLiteral("DeveloperIdentity"), FDeveloperCertificate);
        ini->WriteString(section, QStringLiteral("MobileProvisionProfile"), FMobileProvision);
        ini->WriteString(section, QStringLiteral("DeveloperProgramID"), TeamId());
        ini->WriteString(section, QStringLiteral("MobileProvisionPath"), MobileProvisionPath());
        ini->WriteString(section, QStringLiteral("KeyChainAccess"), KeyChainAccess());
        ini->WriteString(section, QStringLiteral("AppIdentifier"), AppIdentifier());
        ini->WriteString(section, QStringLiteral("EntitlementExtraKeyValues"), EntitlementExtraKeyValues());
        ini->WriteString(section, QStringLiteral("AutoMobileProvision"), BoolText(FAutoMobileProvision));
        ini->WriteString(section, QStringLiteral("AutoDeveloperCertificate"), BoolText(FAutoDeveloperCertificate));
    } catch (...) {
        qCWarning(lcIOSTarget, "Writing the legacy provisioning settings failed: %s",
                  qUtf8Printable(currentExceptionText()));
        // The environment file is written; the legacy settings are a copy.
    }
}

// Settles the bundle identifier first, because the validation compares profiles with it. Then it
// fetches the profiles or, if they are already there, validates again.
void TiOSDevicePlatformConfigFrame::DoFrameShow()
{
    if (TBuildConfigTemporaryData* data = FConfig ? BuildConfigTemporaryData(FConfig) : nullptr) {
        QString typed;
        // An identifier held in the dialog's temporary data wins over the one in VerInfo_Keys.
        // Macros are expanded in both cases, so that the comparison with AppIDs works on the final
        // text.
        if (data->GetTempValue(QStringLiteral("CFBundleIdentifier"), typed))
            FBundleID = TiOSBasePlatformHelper::ExpandKnowMacros(typed, SanitizedProjectName());
        else if (FProject)
            FBundleID =
                TiOSBasePlatformHelper::ExpandKnowMacros(TiOSBasePlatformHelper::ExtractBundleIdentifierFromVersionInfo(
                                                             FConfig->GetValue(QStringLiteral("VerInfo_Keys"))),
                                                         SanitizedProjectName());
    }
    lblBundleId->setText(FBundleID);
    // CheckValidEntities sets FLoaded back to false when there are no profiles, so showing the
    // page again repeats the fetch, for instance after the user has created a connection profile.
    if (FFlagFirstTimeShowing || !FLoaded) {
        Image->setPixmap(Picture(QStyle::SP_BrowserReload));
        Image->setProperty("picture", QStringLiteral("wait"));
        lblWarm->setText(sQuerying);
        lblMoreInfo->setVisible(false);
        WarnPanel->setVisible(true);
        pnValidEntities->setVisible(false);
        // Cleared before the fetch starts: without a connection profile the validation runs within
        // this very call, and CheckValidEntities returns early while the flag is set, which would
        // leave the "Querying" text standing.
        FFlagFirstTimeShowing = false;
        StartThreadForRetrieveProvisioningInfo();
    } else {
        CheckValidEntities();
    }
}

// Does nothing while a fetch is on its way or once profiles are loaded. The thread works on copies
// and on the shared state, and its result comes back through FetchDone.
void TiOSDevicePlatformConfigFrame::StartThreadForRetrieveProvisioningInfo()
{
    if (FLoaded || FLoading) return;
    FLoading = true;
    std::lock_guard monitor(FMonitor);
    FRemoteProfile = nullptr;
    // Without a named profile the default is looked up under "iOSDevice32", whatever platform the
    // page is for.
    if (const auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices()))
        FRemoteProfile = FProfileName.isEmpty() ? services->GetDefaultForPlatform(QStringLiteral("iOSDevice32"))
                                                : services->GetProfile(FProfileName);
    if (!FRemoteProfile) {
        FErrorMessage = sNoConnectionProfile;
        FHelpText = sCreateProfile;
        // No thread runs in this case. The combos are filled at once and the validation at the end
        // of that shows the two texts set above.
        PopulateMobileProvisionsCombo();
        FLoading = false;
        return;
    }
    // The page's previous fetch has ended (it is not loading).
    if (FSearchThread) {
        // The result can have been delivered while the thread is not yet reported as finished; it
        // is then handed on instead of deleted, as in the destructor.
        if (FSearchThread->Finished()) delete FSearchThread;
        else orphans().append(FSearchThread);
        FSearchThread = nullptr;
    }
    ReapOrphans();
    // Shared by the page, the thread's body and the terminate handler, and freed with the last of
    // them, so it does not matter which goes first.
    auto state = std::make_shared<TFetchState>();
    state->page = this;
    FFetch = state;
    // Copies for the thread, so that its body does not touch the page's fields, which may change
    // or vanish while it runs.
    const IPtr<IOTARemoteProfile> profile = FRemoteProfile;
    const QString device = FDeviceSelected;
    const int kind = GetiOSBuildTye();
    TThread* thread = TThread::CreateAnonymousThread([state, profile, device, kind] {
        state->profiles = profile->GetProvisionProfiles(device, kind, state->error);
    });
    // The page keeps the pointer and deletes the thread itself. A thread that freed itself would
    // leave FSearchThread dangling.
    thread->SetFreeOnTerminate(false);
    thread->setObjectName(QStringLiteral("Getting provisioning info from remote OSX"));
    // A null page means that the page was destroyed during the fetch, and the result is dropped
    // with the state. The handler is set before Start(), so even a very quick fetch reports.
    thread->SetOnTerminate([state](TThread*) {
        if (state->page) state->page->FetchDone(state);
    });
    FSearchThread = thread;
    thread->Start();
}

// Takes the result over and rebuilds the combos, which ends in the validation. The flags have to
// be set before the rebuild: CheckValidEntities resets FLoaded when no profile came, and setting
// it afterwards would prevent the next attempt.
void TiOSDevicePlatformConfigFrame::FetchDone(const std::shared_ptr<TFetchState>& state)
{
    FErrorMessage = state->error;
    FPPIA = state->profiles;
    // The help text belongs to the missing connection profile; an error from the fetch is shown
    // without it.
    if (!FErrorMessage.isEmpty()) FHelpText.clear();
    FLockSave = false;
    FLoaded = true;
    FLoading = false;
    PopulateMobileProvisionsCombo();
}

// Entry 0 stands for the automatic choice and profile i of FPPIA is entry i + 1. The certificate
// combo and the validation rely on this offset.
void TiOSDevicePlatformConfigFrame::PopulateMobileProvisionsCombo()
{
    cbMobileProvision->clear();
    // In a project, entry 0 means that the environment options are used, and the suffix tells
    // whether those are automatic themselves.
    if (FEnvironmentMode) cbMobileProvision->addItem(sAuto);
    else
        cbMobileProvision->addItem(Format(sUseEnvironment, {TiOSBasePlatformHelper::IsEnvironmentAutoProvision(
                                                                false, GetiOSBuildTye(), FCurrentPlatform, FBundleID)
                                                                ? sAutoSuffix
                                                                : QString()}));
    for (const TProvisionProfileInfo& p : FPPIA) cbMobileProvision->addItem(p.Name);
    // A profile at position 2 is selected as entry 3; a position of -1 would land on entry 0.
    cbMobileProvision->setCurrentIndex(
        FAutoMobileProvision ? 0 : TiOSBasePlatformHelper::GetProvisionIndexOfUUID(FMobileProvision, FPPIA) + 1);
    PopulateCertificatesCombo();
}

// Offers the certificates of the selected profile and carries that selection into
// FMobileProvision, so a change of profile takes effect here. It ends with the validation, which
// refreshes warning and details.
void TiOSDevicePlatformConfigFrame::PopulateCertificatesCombo()
{
    cbCertificates->clear();
    const int index = cbMobileProvision->currentIndex();
    if (index > 0 && index <= FPPIA.size()) {
        const TProvisionProfileInfo& p = FPPIA[index - 1];
        cbCertificates->addItem(sAuto);
        cbCertificates->setCurrentIndex(0);
        cbCertificates->setEnabled(true);
        SetMobileProvision(p.UUID);
        for (const QString& c : p.Certificates) cbCertificates->addItem(c);
        // A certificate chosen earlier stays selected if this profile has it: position 1 becomes
        // entry 2. Otherwise the combo stands on "<Auto>".
        const int at = FDeveloperCertificate.isEmpty() ? -1 : p.Certificates.indexOf(FDeveloperCertificate);
        cbCertificates->setCurrentIndex(at < 0 ? 0 : at + 1);
    } else {
        // Without a particular profile there are no certificates to choose from, so the combo is
        // disabled and both choices return to automatic.
        cbCertificates->addItem(sAuto + sSelectProfileFirst);
        cbCertificates->setCurrentIndex(0);
        cbCertificates->setEnabled(false);
        SetMobileProvision(QString());
        SetDeveloperCertificate(QString());
    }
    CheckValidEntities();
}

// Before the profiles are in, the combo holds just the placeholder; acting on it would replace the
// stored choice with the automatic one.
void TiOSDevicePlatformConfigFrame::cbMobileProvisionChange()
{
    if (FLoaded) PopulateCertificatesCombo();
}

// Entry 0 is "<Auto>" and is stored as empty; the other entries are stored by their text, as the
// profile lists them.
void TiOSDevicePlatformConfigFrame::cbCertificatesChange()
{
    const int index = cbCertificates->currentIndex();
    SetDeveloperCertificate(index > 0 ? cbCertificates->itemText(index) : QString());
    CheckValidEntities();
}

void TiOSDevicePlatformConfigFrame::lblWarmLinkClick(const QString& Link)
{
    // Only the documentation's own pages are opened.
    if (Link == ProfilesLink() || Link == CertificatesLink()) ShellOpen(Link);
}

// Keeps the page in step with edits of the bundle identifier in the dialog. Other names are
// ignored, and the macros are expanded as in DoFrameShow so that both ways give the same
// identifier.
void TiOSDevicePlatformConfigFrame::SetTempValueEvent(const QString& Name, const QString& Value)
{
    if (Name.compare(QLatin1String("CFBundleIdentifier"), Qt::CaseInsensitive) != 0) return;
    FBundleID = TiOSBasePlatformHelper::ExpandKnowMacros(Value, SanitizedProjectName());
    lblBundleId->setText(FBundleID);
    CheckValidEntities();
}

// Reports the property when the last check set FLockSave and a fresh one still shows a warning.
// Before the first showing, or without loaded profiles, the list is empty, so an unreachable Mac
// is not reported as an invalid property.
QStringList TiOSDevicePlatformConfigFrame::GetValidateProperties()
{
    if (FFlagFirstTimeShowing || !FLoaded || !FLockSave) return {};
    CheckValidEntities();
    return WarnPanel->isHidden() ? QStringList() : QStringList{QStringLiteral("MobileProvision")};
}

// Called when no profile fits, so that the values of an earlier match do not stay behind.
void TiOSDevicePlatformConfigFrame::ClearDerived()
{
    FTeamId.clear();
    FTeamName.clear();
    FMobileProvisionPath.clear();
    FAppIdentifier.clear();
    FKeyChainAccess.clear();
    FEntitlementExtraKeyValues.clear();
}

// Works out which profile and certificate apply, fills the details from them and hands one
// warning, or none, to SetWarning. FLockSave is set for a bundle identifier that does not match,
// and for a missing certificate if the profile was picked by hand; the other warnings leave it
// false.
void TiOSDevicePlatformConfigFrame::CheckValidEntities()
{
    FLockSave = false;
    pnValidEntities->setVisible(false);
    if (FFlagFirstTimeShowing) return;
    QString warning, help, link;
    if (!FPPIA.isEmpty()) {
        bool anyCertificate = false;
        for (const TProvisionProfileInfo& p : FPPIA)
            if (!p.Certificates.isEmpty()) anyCertificate = true;
        if (!anyCertificate) {
            warning = sNoCertificates;
            help = sH1;
        } else {
            const int kind = GetiOSBuildTye();
            // An automatic choice lets the helper look for a fitting profile. Otherwise the combo
            // entry becomes an index, entry 3 giving 2; entry 0 gives -1 and so the warning below.
            const int index = FAutoMobileProvision ? TiOSBasePlatformHelper::GetValidProvision(
                                  FEnvironmentMode, kind, FCurrentPlatform, FBundleID, FPPIA)
                                                   : cbMobileProvision->currentIndex() - 1;
            if (index < 0 || index >= FPPIA.size()) {
                warning = sNoValidProfile;
                help = sSetBundle;
                for (QLabel* l : {lCertificate, lBundleID, lProvision, lTeamName, lMobileProvisionPath}) l->clear();
                ClearDerived();
            } else {
                const TProvisionProfileInfo& p = FPPIA[index];
                QString certificate;
                // Automatic takes the profile's first certificate. A combo standing on entry 0
                // leaves the name empty.
                if (FAutoDeveloperCertificate)
                    certificate = p.Certificates.isEmpty() ? QString() : p.Certificates.first();
                else if (cbCertificates->currentIndex() > 0) certificate = cbCertificates->currentText();
                if (p.Certificates.isEmpty()) {
                    warning = Format(sW1, {p.Name, p.UUID});
                    help = sH1;
                    link = CertificatesLink();
                    FLockSave = !FAutoMobileProvision;
                }
                FTeamId = p.TeamID;
                FTeamName = p.TeamName;
                FMobileProvisionPath = p.Path;
                FAppIdentifier = p.AppIdentifier;
                const QString prefix = PrefixOf(p.AppIdentifier);
                // Starts as the profile's AppID and is passed to the helper; label and help text
                // use whatever it holds after that.
                QString shown = p.AppIdentifier;
                // The environment options belong to no single project, so there is no bundle
                // identifier to match and the profile is shown as it is.
                if (!FEnvironmentMode) {
                    if (TiOSBasePlatformHelper::IsValidForBundleID(FBundleID, p.AppIdentifier, prefix, shown, false)) {
                        TiOSBasePlatformHelper::SetProvisionData(p, shown, prefix, FMobileProvisionPath,
                                                                 FKeyChainAccess, FEntitlementExtraKeyValues);
                    } else {
                        // Replaces a missing-certificate text from above, as one warning is shown
                        // at a time.
                        warning = Format(sW2, {FBundleID, p.AppIdentifier});
                        // Drops the prefix for the suggestion: "ABCDE12345.com.sample.app" gives
                        // "com.sample.app".
                        const qsizetype dot = shown.indexOf(QLatin1Char('.'));
                        help = Format(sH3, {dot < 0 ? shown : shown.mid(dot + 1), p.Name});
                        FLockSave = true;
                    }
                }
                lTeamName->setText(p.TeamName);
                lBundleID->setText(shown);
                lMobileProvisionPath->setText(FMobileProvisionPath);
                lCertificate->setText(certificate);
                lProvision->setText(p.Name);
            }
        }
    } else {
        if (!FErrorMessage.isEmpty()) {
            warning = FErrorMessage;
            help = FHelpText;
        } else {
            if (FEnvironmentMode) {
                warning = sNoProfileFound;
                help = sH2;
            } else {
                // The device is looked up by device and platform together: "ABC" on the 32-bit
                // page is asked for as "ABC-iOSDevice32".
                const QString target = ProjectChosenDevice(FProject, FCurrentPlatform);
                const QString device =
                    ExternalDeviceManager::GetMobileDevice(target + QLatin1Char('-') + FCurrentPlatform);
                warning =
                    sNoProfileFound + sAndDevice + QLatin1Char(' ') + QLatin1Char('"') + device + QLatin1Char('"');
                help = sH2 + sAndDevice;
            }
            link = ProfilesLink();
        }
        // The project may have been given another connection profile since; the next fetch then
        // uses it.
        if (const auto platforms = Supports<IOTAProjectPlatforms>(FProject))
            FProfileName = platforms->GetProfile(FCurrentPlatform);
        // Lets the next DoFrameShow fetch again instead of validating the empty list once more.
        FLoaded = false;
    }
    SetWarning(warning, help, link);
}

// An empty warning means that everything fits, and the panel gives way to the details. Otherwise
// the panel shows the warning, a blank line and the help.
void TiOSDevicePlatformConfigFrame::SetWarning(const QString& warning, const QString& help, const QString& link)
{
    FLink = warning.isEmpty() ? QString() : link;
    QString text = warning + sCRLF + sCRLF + help;
    if (warning.isEmpty()) {
        WarnPanel->setVisible(false);
    } else {
        // In a project an automatic profile means that the environment options are in use, so the
        // message first says where the problem lies.
        if (!FEnvironmentMode && FAutoMobileProvision) text = sEnvironmentError + sCRLF + text;
        WarnPanel->setVisible(true);
        Image->setPixmap(Picture(QStyle::SP_MessageBoxWarning));
        Image->setProperty("picture", QStringLiteral("warning"));
    }
    lblWarm->setText(text);
    // The label is rich text, so the link is escaped for the attribute.
    lblMoreInfo->setText(
        FLink.isEmpty() ? QString() : QStringLiteral("<a href=\"%1\">More Info...</a>").arg(FLink.toHtmlEscaped()));
    lblMoreInfo->setVisible(!FLink.isEmpty());
    // isHidden() tells whether the panel itself was hidden. isVisible() is also false while the
    // form is not on screen, and the details would then be switched on together with the warning.
    pnValidEntities->setVisible(WarnPanel->isHidden());
}

// Blocks until the fetches left behind by closed pages have ended, since their code must not go
// away under a running thread. The pages have to be destroyed before this, because their
// destructors can still add to the list.
void finalization()
{
    for (TThread* t : orphans()) {
        t->WaitFor();
        delete t;
    }
    orphans().clear();
}

} // namespace iOSDevicePlatformConfigPage
