// The select-profile dialog: the profiles of one platform with host and
// port, and "Add New..." that runs the new-profile wizard.
#pragma once

#include "connectionprofiles/RemoteProfileManager.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace RemoteProfileManager {

class CONNECTIONPROFILES_EXPORT TSelectRemoteProfileDialog : public QDialog {
public:
    explicit TSelectRemoteProfileDialog(QWidget* Owner, const QString& PlatformName);
    OTAProfile Profile() const { return FProfile; }

    QLabel* lbHeaderTitle = nullptr;
    QComboBox* cbRemote = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

    // The list index last chosen in any such dialog.
    static int& RememberedIndex();

private:
    void FillList(const QString& NameToSelect);
    void cbRemoteChange();
    void HelpButtonClick();

    IPtr<IOTAProject> FProject; // never set here: nothing is preselected
    QString FPlatformName;
    OTAProfile FProfile;
    IPtr<IOTARemoteProfileServices> FRemoteProfileServices;
    QList<OTAProfile> FEntries; // the profile of each entry before "Add New..."
};

// Shows the dialog modally; the chosen profile when it closed with OK.
CONNECTIONPROFILES_EXPORT OTAProfile SelectRemoteProfileDialog(const QString& PlatformName);

} // namespace RemoteProfileManager
