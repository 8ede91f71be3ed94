// The connection's modify dialog: a page of the common properties, one for
// ordinary veVizeriv drivers (host, database, user, password; no host for
// the file and client-configured engines) and one for a RezaVeza server
// (address, protocol, URL path, authentication, server connection).  Each
// edit writes its property at once (an empty text removes it); OK writes
// the properties to the connection node and closes the connection
// factory, so the changes are read afresh.  "Advanced" edits every
// property in TModifyAdvancedForm, passwords masked while their "Hide
// Password" box is checked.
#pragma once

#include "dbviewquilldriver/Export.h"
#include "rtl/StringList.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace VeVizerivObjects {
class TConnectionObject;
}

namespace ModifyConnectionForm {

class DBVIEWQUILLDRIVER_EXPORT TModifyForm : public QDialog {
public:
    explicit TModifyForm(QWidget* AOwner = nullptr);
    ~TModifyForm() override;

    void ShowProperties(VeVizerivObjects::TConnectionObject* ConnObj);
    // Shows the driver's page with the properties' values; when resizing,
    // the dialog's height follows the page.
    void UpdateControlProperties(bool resize);
    // Writes the control's text into its property.
    void PropertyChanged(QWidget* Sender);
    // Password echo from the "Hide Password" boxes; the URL path only for
    // http and https.
    void ApplicationEvents1Idle();
    void ButtonOKClick();
    void ButtonAdvancedClick();

    QWidget* PanelDS;
    QComboBox* ComboBoxProtocol;
    QLineEdit* EditHost;
    QLineEdit* EditPort;
    QLineEdit* EditURLPath;
    QLineEdit* EditDSUser;
    QLineEdit* EditDSPassword;
    QCheckBox* CheckBoxHideDSPassword;
    QComboBox* ComboBoxServerConnection;
    QWidget* PanelRUD;
    QWidget* PanelDBHost;
    QLineEdit* EditDBHost;
    QLineEdit* EditDB;
    QLineEdit* EditDBUser;
    QLineEdit* EditDBPassword;
    QCheckBox* CheckBoxHideDBPassword;
    QPushButton* ButtonAdvanced;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    const TStringList& Properties() const { return FProperties; }

protected:
    bool event(QEvent* e) override;

private:
    TStringList FProperties;
    VeVizerivObjects::TConnectionObject* FConnObj = nullptr;
    QString FCaption;
    bool FFilling = false;
};

} // namespace ModifyConnectionForm
