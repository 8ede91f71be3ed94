// The Create a Connection Profile wizard (the value of the service's hook
// ExecuteRemoteProfileWizardFunc), its two pages, and the password frame
// that the wizard and the Connection Profile Manager page embed.
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

#include "hostdesign/SimpleWizard.h"
#include "loom/Dialogs.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class THistoryComboBox;
class TPlatformsComboBox;

namespace RemoteProfileManager {

// Shows a stored encoded password or a password file as a placeholder;
// what the user types is a plain password.
class CONNECTIONPROFILES_EXPORT TRemoteProfilePasswordFrame : public QWidget {
public:
    explicit TRemoteProfilePasswordFrame(QWidget* Parent = nullptr);
    ~TRemoteProfilePasswordFrame() override;

    // Eight spaces: what the box shows for a stored encoding or a file.
    static const QString Placeholder;

    void GetData(TOTARemoteProfileCredential& Credential) const;
    // Empty when the credential shown can reach the agent; otherwise the
    // agent client's refusal (a typed password the agent's code page
    // cannot carry).
    QString CredentialError() const;
    // True when the credential shown can reach the agent; otherwise shows
    // the refusal, puts the focus into the password box and answers false.
    bool CheckCredential();
    void SetData(const TOTARemoteProfileCredential& Credential);
    void SetData(const QString& PasswordOrPassFile, bool IsPassword, bool IsEncrypted);
    void EnableUI(bool DoEnable);
    void SetPassFile(const QString& Name);
    void SetPassword(const QString& Text, bool Encrypted);
    void SelectPassFileButtonClick();

    QLabel* PasswordLabel = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QPushButton* SelectPassFileButton = nullptr;
    TOpenDialog* OpenPassFileDialog = nullptr;

private:
    void PasswordEditEdited(const QString& Text);

    QString FPassFile;
    QString FPassword;
    bool FEncrypted = false;
    TComponent FDialogs; // owner of the file dialog
};

class TRemoteProfileWizard;

// Page 1: profile name, platform and whether it becomes the default.
class CONNECTIONPROFILES_EXPORT TRemoteProfileWizardNew : public TWizardFrame {
public:
    TRemoteProfileWizardNew(IWizard* Wizard, QWidget* Parent);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    QString GetHelpLinkText() override;
    void PlatformComboSelect();
    void UpdateButtons();
    bool ValidateAndSave();
    void ReleaseProfile() { FProfile = nullptr; }

    QLabel* InfoLabel = nullptr;
    QFrame* Bevel = nullptr;
    QLabel* ProfileNameLabel = nullptr;
    QLineEdit* ProfileNameEdit = nullptr;
    QLabel* PlatformLabel = nullptr;
    TPlatformsComboBox* PlatformCombo = nullptr;
    QCheckBox* DefaultCheckBox = nullptr;

private:
    IPtr<IRemoteProfileWizardInfo> FProfile;
    bool FRestricted = false;
};

// Page 2: host, port and password.
class CONNECTIONPROFILES_EXPORT TRemoteProfileWizardHost : public TWizardFrame {
public:
    TRemoteProfileWizardHost(IWizard* Wizard, QWidget* Parent);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override;
    QString GetDescription() override;
    QString GetHelpLinkText() override;
    void UpdateButtons();
    bool ValidateAndSave();
    void TestButtonClick();
    void ReleaseProfile() { FProfile = nullptr; }

    QLabel* HostNameLabel = nullptr;
    THistoryComboBox* HostNameCombo = nullptr;
    QLabel* PortNumberLabel = nullptr;
    THistoryComboBox* PortNumberCombo = nullptr;
    TRemoteProfilePasswordFrame* PasswordFrame = nullptr;
    QPushButton* TestButton = nullptr;

private:
    IPtr<IRemoteProfileWizardInfo> FProfile;
};

// The wizard is itself the profile being built.
class CONNECTIONPROFILES_EXPORT TRemoteProfileWizard : public TWizard, public IRemoteProfileWizardInfo {
public:
    KX_INTERFACES(IWizard, IRemoteProfileWizardInfo)
    TRemoteProfileWizard(const IPtr<IRemoteProfileManager>& RemoteProfileManager, const QString& InitialPlatform,
                         bool RestrictToInitialPlatform);
    ~TRemoteProfileWizard() override;

    // IWizard
    TWizardFrame* GetFirstPage() override;
    TWizardFrame* GetNextPage(TWizardFrame* Page) override;
    QString GetTitle() override;
    QString GetHelpLinkText() override { return {}; }
    bool Execute() override;

    // IOTARemoteProfile
    QString GetName() override { return FProfileName; }
    QString GetPlatformName() override { return FPlatformName; }
    QString GetHostName() override { return FHostName; }
    int GetPortNumber() override { return FPortNumber; }
    TOTARemoteProfileCredential GetCredential() override { return FCredential; }
    QString GetSystemRoot() override { return FSystemRoot; }
    TOTARemoteProfilePathArray GetPaths() override { return FPaths; }
    void SetName(const QString& Value) override { FProfileName = Value; }
    void SetPlatformName(const QString& Value) override { FPlatformName = Value; }
    void SetHostName(const QString& Value) override { FHostName = Value; }
    void SetPortNumber(int Value) override { FPortNumber = Value; }
    void SetCredential(const TOTARemoteProfileCredential& Value) override { FCredential = Value; }
    void SetSystemRoot(const QString& Value) override { FSystemRoot = Value; }
    void SetPaths(const TOTARemoteProfilePathArray& Value) override { FPaths = Value; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    TOTASDKInfoArray GetSDKs(const QString&, QString&) override { return {}; }
    QString GetDeveloperTeamID(const QString&, QString&) override { return {}; }
    TProvisionProfileInfoArray GetProvisionProfiles(const QString&, int, QString&) override { return {}; }

    // IRemoteProfileWizardInfo
    bool GetIsDefault() override { return FIsDefault; }
    void SetIsDefault(bool Value) override { FIsDefault = Value; }
    bool GetPlatformRestricted() override { return FPlatformRestricted; }
    IPtr<IRemoteProfileManager> GetMgr() override { return FMgr; }

    TRemoteProfileWizardNew* NewPage() const { return FNewPage; }
    TRemoteProfileWizardHost* HostPage() const { return FHostPage; }

private:
    IPtr<IRemoteProfileManager> FMgr;
    TRemoteProfileWizardNew* FNewPage = nullptr;
    TRemoteProfileWizardHost* FHostPage = nullptr;
    QString FProfileName;
    QString FPlatformName;
    bool FPlatformRestricted = false;
    QString FHostName;
    int FPortNumber = 64211;
    TOTARemoteProfileCredential FCredential{QString(), true, false};
    QString FSystemRoot;
    TOTARemoteProfilePathArray FPaths;
    bool FIsDefault = false;
};

// The hook's value.
CONNECTIONPROFILES_EXPORT IPtr<IRemoteProfileWizardInfo>
ExecuteRemoteProfileWizard(const IPtr<IRemoteProfileManager>& RemoteProfileManager, const QString& InitialPlatform,
                           bool RestrictToInitialPlatform);

// The service's connection-test messages.
CONNECTIONPROFILES_EXPORT QString ConnectionSuccessfulMessage(const QString& HostName, int Port);
// The message shown after a test: success, the service's error text, or
// the connection-failed text when the service gave none.
CONNECTIONPROFILES_EXPORT QString ConnectionTestMessage(bool Success, const QString& ErrorMessage,
                                                        const QString& HostName, int Port);

} // namespace RemoteProfileManager

// The wizard unit: sets the service's wizard hook, and clears it.
namespace RemoteProfileWizard {
CONNECTIONPROFILES_EXPORT void initialization();
CONNECTIONPROFILES_EXPORT void finalization();
} // namespace RemoteProfileWizard
