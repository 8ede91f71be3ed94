// The Android provisioning page of the build type "AppStore": the keystore
// file and password, the alias and its password that sign the application,
// shown in the project options (per configuration, "PF_" options) and in
// the environment options (per user: the environment file's "ENV_PF_"
// properties and the settings section "Provision\Android-AppStore").
// Every keystore operation goes through the key tool wrapper.
#pragma once

#include "androidtarget/Export.h"

#include "KeyToolsWrapper.h"

#include "hostdesign/PlatformSigning.h"

#include <QPixmap>
#include <QString>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace CertificatesManagementFrame {

inline const QString sSettingsSection = QStringLiteral("Provision\\Android-AppStore");
inline const QString sInvalidFile = QStringLiteral("Invalid file: \"%s\"");
inline const QString sKeystoreCreated = QStringLiteral("Your new keystore has been created successfully.");
inline const QString sCertificateAdded =
    QStringLiteral("Your new certificate has been added to your keystore successfully.");
inline const QString sStorePasswordUpdated = QStringLiteral("The keystore password has been updated successfully.");
inline const QString sAliasPasswordUpdated = QStringLiteral("The certificate password has been updated successfully.");
inline const QString sConfirmDelete =
    QStringLiteral("Are you sure that you want to permanently delete the selected certificate: \"%s\"?");
inline const QString sPasswordsValid = QStringLiteral("Your keystore and certificate passwords are valid.");
inline const QString sAllFieldsRequired = QStringLiteral("All fields must be filled.");

// The distinguished name of a new key: the non-empty parts, each as
// prefix, value and a comma, the last comma removed.
ANDROIDTARGET_EXPORT QString DistinguishedName(const QString& FirstLastName, const QString& OrganizationalUnit,
                                               const QString& Organization, const QString& Locality,
                                               const QString& State, const QString& Country);

class ANDROIDTARGET_EXPORT TCertificatesManagement : public TBasePlatformConfigFrame {
public:
    explicit TCertificatesManagement(TComponent* Owner = nullptr);
    ~TCertificatesManagement() override;

    static const TPlatformConfigFrameClass FrameClass;

    QStringList GetValidateProperties() override;
    void WriteEnvOptions() override;
    void LoadEnvOptions() override;
    void SetConfiguration(TBuildConfiguration* Configuration, const IPtr<IInterface>& Project) override;
    void SetValues(TBuildConfiguration* Configuration) override;
    void DoFrameShow() override {}
    void UpdateControls() override;

    // The buttons' work; failures raise ENonAIRException (the buttons
    // show its message).
    void GetCertificatesClick();
    void NewKeystoreClick();
    void AddAliasClick();
    void BrowseClick();
    void ChangeStorePasswordClick();
    void ChangeAliasPasswordClick();
    void DeleteAliasClick();
    void AliasInfoClick();
    void CheckPasswordsClick();
    void ResetAllClick();

    KeyToolsWrapper::TKeyTools* KeyTools() const { return FKeyTools.get(); }
    // Another key tool (a new wrapper, nothing cached).
    void SetToolLocation(const QString& Location);
    QString ToolLocation() const { return FToolLocation; }
    IPtr<IInterface> Project() const { return FProject; }

    QGroupBox* gbKeyStore = nullptr;
    QLineEdit* edKeyStore = nullptr;
    QToolButton* btnBrowse = nullptr;
    QLineEdit* edKeyStorePass = nullptr;
    QPushButton* btnChangeStorePassword = nullptr;
    QPushButton* btnGetCertificates = nullptr;
    QPushButton* btnNewKeystore = nullptr;
    QGroupBox* gbAlias = nullptr;
    QComboBox* cbAlias = nullptr;
    QLineEdit* edAliasPass = nullptr;
    QPushButton* btnDeleteAlias = nullptr;
    QPushButton* btnAddAlias = nullptr;
    QPushButton* btnAliasInfo = nullptr;
    QPushButton* btnCheckPasswords = nullptr;
    QPushButton* btnChangeAliasPassword = nullptr;
    QGroupBox* gbCertificateInfo = nullptr;
    QLabel* lblCreationDate = nullptr;
    QLabel* lblValidSince = nullptr;
    QPushButton* btnResetAll = nullptr;
    QPixmap WarnPicture;

private:
    void BuildControls();
    void KeyStoreChange();
    void KeyStorePassChange();
    void AliasPassChange();
    void Reselect();
    void RunWizard(bool CreateKeyStore);
    // Writes an edit with the change handlers held off.
    void SetQuietly(QLineEdit* Edit, const QString& Text);
    void SelectAlias(const QString& Alias);
    QString ProjectFolder() const;

    QString FToolLocation;
    std::unique_ptr<KeyToolsWrapper::TKeyTools> FKeyTools;
    IPtr<IInterface> FProject;
};

// Registers the page for "Android" and "AppStore" when the platform
// manager holds "Android".
ANDROIDTARGET_EXPORT void Initialize();
ANDROIDTARGET_EXPORT void finalization();

} // namespace CertificatesManagementFrame
