// The provisioning page of an iOS device platform and build type: the
// profiles the remote Mac knows are fetched on a background thread, the user
// picks a profile and a certificate or leaves both automatic, the profile's
// details are shown, and a bundle identifier that the profile does not serve
// is warned about.  In the project options it edits a build configuration;
// in the environment options the defaults a project falls back to.
#pragma once

#include "iostarget/Export.h"

#include "hostdesign/PlatformSigning.h"
#include "hostdesign/RemoteProfileIntf.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;
class TThread;

namespace iOSDevicePlatformConfigPage {

enum iOSBuildType { iosbtDebug = 0, iosbtAdHoc = 1, iosbtAppStore = 2 };

struct TFetchState;
class TTempDataNotifier;

class IOSTARGET_EXPORT TiOSDevicePlatformConfigFrame : public TBasePlatformConfigFrame {
public:
    explicit TiOSDevicePlatformConfigFrame(TComponent* AOwner = nullptr);
    ~TiOSDevicePlatformConfigFrame() override;

    // Empty (the dialog may close) unless the profiles are loaded, the page
    // was shown and the validation finds a locked warning.
    QStringList GetValidateProperties() override;
    void WriteEnvOptions() override;
    void LoadEnvOptions() override;
    void SetConfiguration(TBuildConfiguration* Config, const IPtr<IInterface>& Project) override;
    // Stores the page into a configuration of its platform.
    void SetValues(TBuildConfiguration* Config) override;
    void DoFrameShow() override;
    void UpdateControls() override {}
    virtual int GetiOSBuildTye() const { return iosbtDebug; }

    // A value typed in the same dialog (the version information's keys).
    void SetTempValueEvent(const QString& Name, const QString& Value);

    // Handlers of the controls.
    void cbMobileProvisionChange();
    void cbCertificatesChange();
    // Opens the documentation address the link names.
    void lblWarmLinkClick(const QString& Link);

    // Properties.
    QString AppIdentifier() const { return FMobileProvision.isEmpty() ? QString() : FAppIdentifier; }
    QString EntitlementExtraKeyValues() const
    {
        return FMobileProvision.isEmpty() ? QString() : FEntitlementExtraKeyValues;
    }
    QString KeyChainAccess() const { return FMobileProvision.isEmpty() ? QString() : FKeyChainAccess; }
    QString MobileProvisionPath() const { return FMobileProvision.isEmpty() ? QString() : FMobileProvisionPath; }
    QString TeamId() const { return FMobileProvision.isEmpty() ? QString() : FTeamId; }
    QString MobileProvision() const { return FMobileProvision; }
    QString DeveloperCertificate() const { return FDeveloperCertificate; }
    bool AutoMobileProvision() const { return FAutoMobileProvision; }
    bool AutoDeveloperCertificate() const { return FAutoDeveloperCertificate; }
    bool InstallOnDeviceAdhoc() const { return FInstallAppOnDeviceAdhoc; }
    TBuildConfiguration* Configuration() const { return FConfig; }
    QString CurrentPlatform() const { return FCurrentPlatform; }
    QString CurrentTargetCfg() const { return FCurrentTargetCfg; }
    void SetMobileProvision(const QString& Value);
    void SetDeveloperCertificate(const QString& Value);

    // State, as the page's tests look at it.
    bool IsLoaded() const { return FLoaded; }
    bool Loading() const { return FLoading; }
    bool LockSave() const { return FLockSave; }
    bool EnvironmentMode() const { return FEnvironmentMode; }
    QString BundleID() const { return FBundleID; }
    QString DeviceSelected() const { return FDeviceSelected; }
    QString ProfileName() const { return FProfileName; }
    const TProvisionProfileInfoArray& Profiles() const { return FPPIA; }
    // The documentation address the warning links to; empty when none.
    QString HelpLink() const { return FLink; }
    // Whether a fetch thread of this page is still running.
    bool FetchRunning() const;

    // The form's controls.
    QLabel* lMobileprovision = nullptr;
    QComboBox* cbMobileProvision = nullptr;
    QLabel* lbDeveloperCertificate = nullptr;
    QComboBox* cbCertificates = nullptr;
    QWidget* WarnPanel = nullptr;
    QLabel* Image = nullptr;
    QLabel* lblWarm = nullptr;     // plain text: the warning and its help
    QLabel* lblMoreInfo = nullptr; // "More Info..." when a documentation page applies
    QWidget* pnValidEntities = nullptr;
    QLabel* lblBundleId = nullptr;
    QGroupBox* gbProfile = nullptr;
    QLabel* lProvision = nullptr;
    QLabel* lBundleID = nullptr;
    QLabel* lMobileProvisionPath = nullptr;
    QLabel* lTeamName = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* lCertificate = nullptr;

protected:
    // "Debug", "AdHoc" or "AppStore"; with adhocLower the Ad hoc keys of
    // KeyChainAccess and EntitlementExtraKeyValues end in "Adhoc".
    QString KeySuffix(bool adhocLower = false) const;
    bool IsAdHoc() const { return FCurrentTargetCfg.compare(QLatin1String("Adhoc"), Qt::CaseInsensitive) == 0; }
    QString LegacySection() const;
    // The Ad hoc page's "Other options:" (null elsewhere).
    QGroupBox* OtherOptions() const { return FOtherOptions; }
    void AddOtherOptions();

    QString FCurrentPlatform, FCurrentTargetCfg;
    bool FInstallAppOnDeviceAdhoc = true;

private:
    void StartThreadForRetrieveProvisioningInfo();
    void FetchDone(const std::shared_ptr<TFetchState>& state);
    void PopulateMobileProvisionsCombo();
    void PopulateCertificatesCombo();
    void CheckValidEntities();
    void ClearDerived();
    void SetWarning(const QString& warning, const QString& help, const QString& link);
    QString SanitizedProjectName() const;

    TThread* FSearchThread = nullptr;
    std::shared_ptr<TFetchState> FFetch;
    TProvisionProfileInfoArray FPPIA;
    TBuildConfiguration* FConfig = nullptr;
    bool FLoaded = false, FLoading = false;
    QString FErrorMessage, FHelpText, FTeamId, FTeamName, FMobileProvisionPath, FAppIdentifier, FKeyChainAccess;
    bool FAutoMobileProvision = true, FAutoDeveloperCertificate = true;
    QString FEntitlementExtraKeyValues;
    IPtr<IOTARemoteProfile> FRemoteProfile;
    bool FFlagFirstTimeShowing = true, FEnvironmentMode = false;
    QList<TBuildConfiguration*> FConfigTemporaryDataReg;
    QString FMobileProvision, FDeveloperCertificate, FBundleID, FDeviceSelected, FProfileName, FEnvDeveloperCertificate,
        FEnvMobileProvision;
    bool FLockSave = false;
    IPtr<IInterface> FProject;
    IPtr<TTempDataNotifier> FNotifier;
    QString FLink;
    std::mutex FMonitor;
    QGroupBox* FOtherOptions = nullptr;
    QCheckBox* chkInstallOnDevice = nullptr;

    friend class TTempDataNotifier;
};

// Waits for the fetches still running for pages that are gone.
IOSTARGET_EXPORT void finalization();

} // namespace iOSDevicePlatformConfigPage
