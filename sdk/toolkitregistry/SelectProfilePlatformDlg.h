// The "Add a New SDK" dialog: a target platform, for platforms built on a
// remote host a connection profile, and one SDK version (the remote host's
// SDKs, the Android SDKs installed here, or the Windows 10 SDK installed
// here; "Add New..." runs the Android or Windows 10 SDK wizard).  It builds
// the chosen SDK object; the SDK service's Add-SDK flow adds it.
#pragma once

#include "toolkitregistry/AndroidSDKWizard.h"
#include "toolkitregistry/PlatformSDKManager.h"

#include "hostdesign/ProjectIntf.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TPlatformsComboBox;

namespace SelectProfilePlatformDlg {

class TOOLKITREGISTRY_EXPORT TSelectProfilePlatformDialog : public QDialog {
public:
    static constexpr int HelpContext = 1808;
    static constexpr int RemoteErrorHelpContext = 16350;
    static constexpr int NoSDKsHelpContext = 16351;

    explicit TSelectProfilePlatformDialog(QWidget* AOwner = nullptr);
    ~TSelectProfilePlatformDialog() override;

    QString IntialPlatform() const { return FIntialPlatform; }
    void SetIntialPlatform(const QString& Value) { FIntialPlatform = Value; }
    IPtr<IOTAPlatformSDKServices> PlatformSDKServices() const { return FPlatformSDKServices; }
    void SetPlatformSDKServices(const IPtr<IOTAPlatformSDKServices>& Value) { FPlatformSDKServices = Value; }
    // The chosen SDK entry's object (null for none and for "Add New...").
    OTASDK SelectedPlatformSDK() const;
    IPtr<IOTARemoteProfile> SelectedRemoteProfile() const { return FRemoteProfile; }
    QString PlatformName() const { return FPlatformName; }
    bool RequiresProfileFlag() const { return FRequiresProfile; }

    void FormShow();
    // Whether the dialog may close with OK.
    bool FormCloseQuery();
    void cbPlatformsChange();
    void cbRemoteChange();
    void SDKVersionsComboBoxChange();
    void PopulateSDKVersionsExecute();
    void PopulateRemoteProfiles(const QString& SelectName);
    bool RequiresProfile(const QString& PlatformName);
    static void UpdateAndroidSDKInfo(const IPtr<AndroidSDKWizard::IAndroidPlatformSDKWizardInfo>& Wizard,
                                     IPtr<IOTAPlatformSDKAndroid>& AndroidPlatformSDK);
    void UpdateControls();
    // Closes with OK when FormCloseQuery allows it.
    void CloseWithOK();

    // The SDK objects offered.
    QList<IPtr<IOTAPlatformSDKOSX>> PSDKOSX;
    QList<IPtr<IOTAPlatformSDKAndroid>> PSDKAndroid;
    QList<IPtr<IOTAPlatformSDKLinux>> PSDKLinux;
    QList<IPtr<IOTAPlatformSDKWin10>> PSDKWin10;

    QLabel* PlatformsLabel = nullptr;
    TPlatformsComboBox* cbPlatforms = nullptr;
    QLabel* RemoteLabel = nullptr;
    QComboBox* cbRemote = nullptr;
    QLabel* SDKVersionsLabel = nullptr;
    QComboBox* SDKVersionsComboBox = nullptr;
    QCheckBox* cbActivateSDK = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    // Algorithms of the installed SDKs: collect, then list.
    void CollectAndroidSDKs();
    void AddAndroidSDK(const QString& SDKFolder, const QString& JDKFolder, const QString& Bits);
    void ListAndroidSDKs();
    void NewAndroidSDKFromWizard();
    void CollectWindowsSDK();
    void ListWindowsSDKs();
    void NewWindowsSDKFromWizard();
    OTASDK NewWindowsSDK(const QString& Version, const QString& Platform, const QString& Folder,
                         const QString& MakeAppx, const QString& SignTool, const QString& MakeCert,
                         const QString& Pvk2pfx);
    void ListVersions(const QList<OTASDK>& SDKs, bool SelectLast);
    void SetRemoteIndexQuietly(int Index);
    void SetVersionIndexQuietly(int Index);
    IPtr<IOTARemoteProfile> ProfileAt(int Index) const;

    IPtr<IOTAProject> FProject;
    bool FRequiresProfile = false;
    IPtr<IOTARemoteProfile> FRemoteProfile;
    QString FIntialPlatform;
    IPtr<IOTAPlatformSDKServices> FPlatformSDKServices;
    IPtr<IOTARemoteProfileServices> FRemoteProfileServices;
    QString FPlatformName;
    QList<OTASDK> FVersionSDKs;  // per version entry; null for "Add New..."
    QList<OTAProfile> FProfiles; // per profile entry; null for "Add New..."
    bool FUpdating = false;
};

// The SDK service's dialog hook: runs the dialog for the Add-SDK flow.
TOOLKITREGISTRY_EXPORT bool ExecuteNewSDKDialog(PlatformSDKManager::TPlatformSDKManager* Manager,
                                                bool SelectedSDKActive, const QString& InitialPlatform,
                                                PlatformSDKManager::TNewSDKDialogResult& Result);

// The unit: sets the hook, and clears it.
TOOLKITREGISTRY_EXPORT void initialization();
TOOLKITREGISTRY_EXPORT void finalization();

} // namespace SelectProfilePlatformDlg
