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
#include "rtl/Thread.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace VeVizerivObjects {
class TConnectionObject;
}

namespace ModifyConnectionForm {

// Opens a connection on the properties and calls the finish procedure
// (on the worker) with the error message, empty on success.  A "Mosspack"
// connection is opened with the driver "Quillite".  Frees itself when it
// ends.
class DBVIEWQUILLDRIVER_EXPORT TTestConnectionThread : public TThread {
public:
    TTestConnectionThread(const QStringList& AProperties, std::function<void(const QString&)> AFinishProc);

protected:
    void Execute() override;

private:
    QStringList FProperties;
    std::function<void(const QString&)> FFinishProc;
};

// Lists the server methods that hand out a connection of the server's
// database, each as its alias with its parameter names quoted in
// parentheses: TServerMethods.Open("Name","Mode").  It opens a connection
// on the properties (without "ServerConnection", which the list is for)
// and reads "DSAdmin.GetServerMethodParameters"; each
// entry is added to the combo box on the main thread, and dropped when the
// combo box has gone or a newer list was asked for.  A failure clears the
// remembered properties (the next drop-down loads again) and ends the
// worker quietly.  Frees itself when it ends.
class DBVIEWQUILLDRIVER_EXPORT TLoadServerConnectionsListThread : public TThread {
public:
    TLoadServerConnectionsListThread(const QStringList& AProperties, QComboBox* AList);

    // The properties text the list was last loaded for; empty when the
    // next request must load it.
    static QString ListKey();
    static void ClearListKey();
    // Remembers the properties text, and makes the workers started before
    // stale.
    static void SetListKey(const QString& AKey);

protected:
    void Execute() override;

private:
    QStringList FProperties;
    QPointer<QComboBox> FList;
    quint64 FGeneration;
};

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
    // Tests the properties on a worker behind a wait dialog with Abort;
    // the outcome is shown unless the user aborted.  The wait dialog's
    // object name is "WaitDialog"; its "finished" property turns true when
    // the worker's result has arrived.
    void ButtonTestClick();
    // The last test worker while it runs.
    TThread* TestThread() const { return FThread.data(); }
    // On drop-down of and entry into the server-connection box: unless it
    // was loaded for these properties, clears it and loads it again on a
    // worker, waiting for it at most 1500 milliseconds; entries the worker
    // finds later still arrive.
    void GenerateServerConnectionsList();
    // The last list worker while it runs.
    TThread* ListThread() const { return FListThread.data(); }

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
    QPushButton* ButtonTest;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    const TStringList& Properties() const { return FProperties; }

protected:
    bool event(QEvent* e) override;

private:
    TStringList FProperties;
    VeVizerivObjects::TConnectionObject* FConnObj = nullptr;
    QPointer<TThread> FThread;
    QPointer<TThread> FListThread;
    QString FCaption;
    bool FFilling = false;
};

} // namespace ModifyConnectionForm
