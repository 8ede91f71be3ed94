// The "Platform Properties" dialog: for one target platform of a project,
// the SDK and the connection profile the project uses, with "Add New..."
// in both lists.
#pragma once

#include "toolkitregistry/Export.h"

#include "hostdesign/PlatformSDKIntf.h"
#include "hostdesign/ProjectIntf.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;

namespace PlatformPropertiesDlg {

// One SDK entry of the SDK list.
struct TPlatformSDKInfo {
    QString Name;
    QString DisplayName;
};

class TOOLKITREGISTRY_EXPORT TPlatformPropertiesDialog : public QDialog {
public:
    static constexpr int HelpContext = 1809;

    TPlatformPropertiesDialog(QWidget* AOwner, const IPtr<IOTAProject>& AProject, const QString& PlatformName,
                              const QString& PlatformSDK, const IPtr<IOTARemoteProfile>& Profile);
    ~TPlatformPropertiesDialog() override;

    QString PlatformSDK() const { return FPlatformSDK; }
    IPtr<IOTARemoteProfile> Profile() const { return FProfile; }
    bool IsChangedProfile() const;
    bool IsChangedPlatform() const;
    bool IsRemoteProfileRequired() const { return FIsRemoteProfileRequired; }

    void PopulateSDKs(const QString& SelectName);
    void PopulateRemoteProfiles(const QString& SelectName);
    void cbversionChange();
    void cbRemoteChange();
    void UpdateButtons();
    // The entry records of the SDK list, one per SDK entry.
    const QList<TPlatformSDKInfo>& SDKInfos() const { return FSDKInfos; }

    QLabel* Label2 = nullptr;
    QComboBox* cbversion = nullptr;
    QComboBox* cbRemote = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    QString ProjectPersonality() const;
    void SetVersionIndexQuietly(int Index);
    void SetRemoteIndexQuietly(int Index);
    bool HasNoneEntry() const { return !FIsRemoteProfileRequired; }

    IPtr<IOTAProject> FProject;
    QString FPlatformName;
    QString FPlatformSDK;
    QString FOldProfile;
    QString FOldPlatformSDK;
    IPtr<IOTARemoteProfile> FProfile;
    bool FIsRemoteProfileRequired = false;
    bool FlagOldProfile = false;
    QList<TPlatformSDKInfo> FSDKInfos;
    QList<OTAProfile> FProfiles; // per profile entry after "(None)"
    bool FUpdating = false;
};

// Shows the dialog for the project's platform; true (with PlatformSDK and
// Profile set) when it closed with OK and either changed.
TOOLKITREGISTRY_EXPORT bool PlatformPropertiesDialog(const IPtr<IOTAProject>& Project, const QString& PlatformName,
                                                     QString& PlatformSDK, IPtr<IOTARemoteProfile>& Profile);

} // namespace PlatformPropertiesDlg
