// The two pages of the New Keystore/Alias wizard, and the password test
// they share.
#pragma once

#include "androidtarget/Export.h"

#include "hostdesign/SimpleWizard.h"

#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace CertificateWizard {
struct ICertificateWizardInfo;
}

namespace CertificateCreationFramePage1 {

inline const QString sInvalidFile = QStringLiteral("Invalid file name or exists - %s");
inline const QString sSpecifyFile = QStringLiteral("Please specify a filename. The specified filename must not exist.");
inline const QString sPasswordTooShort = QStringLiteral("Length of new password must be >= %d");
inline const QString sPasswordsDiffer = QStringLiteral("Passwords do not match");

// The password test: 0 passes, 1 the password is empty or too short, 2 it
// differs from the confirmation.  Hint gets the reason.
ANDROIDTARGET_EXPORT int PasswordTest(const QString& Password, const QString& Confirm, int MinSize, QString& Hint);
// The file test: a usable file name (a name part that is one safe
// component in an existing folder) of no existing file.
ANDROIDTARGET_EXPORT bool KeystoreFileTest(const QString& FileName);

class ANDROIDTARGET_EXPORT TCertificateCreationPage1 : public TWizardFrame {
public:
    TCertificateCreationPage1(IWizard* Wizard, const QPixmap& Warn, int MinPassSize, QWidget* Parent);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override { return QStringLiteral("New keystore information"); }
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }

    // Runs the tests, shows the icons and sets the wizard's buttons;
    // true when both tests pass.
    bool Validate();
    void BrowseClick();

    QLineEdit* edFile = nullptr;
    QToolButton* btnBrowse = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edConfirm = nullptr;
    QLabel* imgFileWarn = nullptr;
    QLabel* imgPasswordWarn = nullptr;
    QLabel* imgConfirmWarn = nullptr;

private:
    int FMinPassSize;
};

} // namespace CertificateCreationFramePage1

namespace CertificateCreationFramePage2 {

inline const QString sNameEmpty = QStringLiteral("The first and last name is empty.");
inline const QString sDefaultValidity = QStringLiteral("9132");
// A validity that is not a number is stored as this.
inline constexpr int FallbackValidityDays = 90;

class ANDROIDTARGET_EXPORT TCertificateCreationPage2 : public TWizardFrame {
public:
    TCertificateCreationPage2(IWizard* Wizard, const QPixmap& Warn, int MinPassSize, QWidget* Parent);
    void Show(bool GoingBack) override;
    bool Hide(bool GoingBack) override;
    QString GetTitle() override { return QStringLiteral("New key alias information"); }
    QString GetDescription() override;
    QString GetHelpLinkText() override { return {}; }

    bool Validate();

    QLineEdit* edAlias = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edConfirm = nullptr;
    QLineEdit* edValidity = nullptr;
    QToolButton* btnValidityUp = nullptr;
    QToolButton* btnValidityDown = nullptr;
    QLineEdit* edFirstLastName = nullptr;
    QLineEdit* edOrganizationalUnit = nullptr;
    QLineEdit* edOrganization = nullptr;
    QLineEdit* edLocality = nullptr;
    QLineEdit* edState = nullptr;
    QLineEdit* edCountry = nullptr;
    QLabel* imgPasswordWarn = nullptr;
    QLabel* imgConfirmWarn = nullptr;
    QLabel* imgNameWarn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StepValidity(int Delta);
    int FMinPassSize;
};

} // namespace CertificateCreationFramePage2
