// The change-password dialog: asks for an old and a new password (with its
// confirmation) for a keystore or an alias, validating as the user types
// and showing a warning icon with the reason as its hint.
#pragma once

#include "androidtarget/Export.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ChangePass {

inline const QString sChangePassCaption = QStringLiteral("Change password for %s");
inline const QString sSameAsOld = QStringLiteral("New Password should not be same as old password");
inline const QString sTooShort = QStringLiteral("Length of new password must be >= %d");
inline const QString sNoMatch = QStringLiteral("Passwords do not match");

class ANDROIDTARGET_EXPORT TChangePassFrm : public QDialog {
public:
    explicit TChangePassFrm(QWidget* parent = nullptr);
    ~TChangePassFrm() override;

    // Shows the dialog modally (through the dialog service); answers its
    // modal result (1 for OK).
    int Execute(const QString& ChangePassFor, const QString& OldPass, int MinSize, const QPixmap& WarnPict);
    // What OK took over.
    QString OldPass() const { return FOldPass; }
    QString NewPass() const { return FNewPass; }

    // The checks run on every change of the three edits.
    void EditChange();
    void OKClick();

    QLabel* lblOldPassword = nullptr;
    QLabel* lblNewPassword = nullptr;
    QLabel* lblConfirmPassword = nullptr;
    QLineEdit* edOldPassword = nullptr;
    QLineEdit* edNewPassword = nullptr;
    QLineEdit* edConfirmPassword = nullptr;
    QLabel* imgWarning = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PlaceWarning(QLineEdit* row, const QString& hint);
    int FMinSize = 0;
    QString FNewPass;
    QString FOldPass;
};

} // namespace ChangePass
