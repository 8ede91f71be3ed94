// The DadoVAD page of the data-binding wizard: the user picks a DadoVAD
// connection component of the designed form or describes a new connection
// (driver and connection definition), chooses a table or writes a query,
// lists the database's tables and tests the command.  The page keeps its
// own design connection and two test data sets; opening a connection that
// is not open goes through the threaded open behind the wait dialog.
//
// Before Initialize the writable properties only store their values; the
// wizard presets them, then calls Initialize once.  The page's lists are
// refreshed when the user enters or drops down the command text, on the
// next idle moment (Idle, which the application's idle event calls).
#pragma once

#include "bindingaccesseditors/Export.h"

#include "bindingaccesseditors/BindDVOpenThread.h"
#include "hostdesign/PropertyEditors.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class TDVConnection;
class TDVDataSet;
class TDVQuery;
class TDVTable;

namespace BindDVDataSetFrameUnit {

BINDINGACCESSEDITORS_EXPORT extern const QString SChooseConnectionName; // "Choose a connection name"
BINDINGACCESSEDITORS_EXPORT extern const QString SSpecifyCommandText;   // "Specify command text"
BINDINGACCESSEDITORS_EXPORT extern const QString SRetrievingEntities;   // "Retrieving Entities"
BINDINGACCESSEDITORS_EXPORT extern const QString STestingConnection;    // "Testing Connection"
BINDINGACCESSEDITORS_EXPORT extern const QString STestSucceeded;        // "Test command succeeded"
BINDINGACCESSEDITORS_EXPORT extern const QString SNewConnection;        // "(New connection)"
BINDINGACCESSEDITORS_EXPORT extern const QString SNameAndDriver;        // "%0:s (%1:s)"

class BINDINGACCESSEDITORS_EXPORT TBindDVDataSetFrame : public QWidget {
public:
    enum class TCommandType { Table = 0, Query = 1 };

    explicit TBindDVDataSetFrame(QWidget* Parent = nullptr);
    ~TBindDVDataSetFrame() override;

    // Lists the choices and selects the preset ones; once.
    void Initialize();
    // Checks and tests the command; an error shows in an error box and
    // answers false.
    bool Validate();
    // A connection definition and a command text are given.
    bool IsComplete();
    bool GetInfo(QString&) { return false; }
    // "Test Command": Validate, then "Test command succeeded".
    void TestCommand();
    // What the application's idle event runs: the pending list refresh and
    // the pending driver and name changes; the boxes' enabling.
    void Idle();
    // The table list of the command-text box (Forced: also for a
    // connection that is not open); true when names were listed.
    bool UpdateEntities(bool Forced);

    QString UserName();
    bool PasswordRequired();
    QString ConnectionDefName();
    void SetConnectionDefName(const QString& Value);
    QString ConnectionDefDriverName();
    TDVConnection* ConnectionComponent() const;
    void SetConnectionComponent(TDVConnection* Value);
    TCommandType CommandType() const { return FCommandType; }
    void SetCommandType(TCommandType Value);
    QString CommandText();
    void SetCommandText(const QString& Value);
    bool NewConnection() const { return ConnectionComponent() == nullptr; }
    TDVDataSet* DVCustomQuery();
    std::function<void()> OnChange;
    IPtr<IDesigner> Designer;

    QComboBox* ComboBoxConnectionComponents = nullptr;
    QComboBox* ComboBoxDriver = nullptr;
    QComboBox* ComboBoxConnectionName = nullptr;
    QComboBox* ComboBoxCommandType = nullptr;
    QComboBox* ComboBoxCommandText = nullptr;
    QPushButton* ButtonTest = nullptr;
    TDVConnection* DesignConnection() const { return FDVConnection.get(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ListDrivers();
    void ListConnectionNames();
    static void FillBox(QComboBox* Box, const QStringList& Items);
    void UpdateDataSetConnections();
    void UpdateConnectionNameBox();
    void UpdateCommand(const QString& OldText);
    void UpdateNewConnection();
    void ConnectionComponentChanged();
    void CommandTypeChanged();
    void DriverChanged(bool Clicked);
    void ConnectionNameChanged(bool Clicked);
    void ApplyDriverChange();
    void ApplyNameChange();
    TDVConnection* CurrentConnection() const;
    QString DriverText();
    void OnDVLogin(TDVConnection* Sender, QString& User, QString& Password);
    void KeepLogin(TDVConnection* Connection, const QString& User, const QString& Password);
    void Changed()
    {
        if (OnChange) OnChange();
    }

    TDVConnection* FConnectionComponent = nullptr;
    bool FInitialized = false;
    std::unique_ptr<TDVConnection> FDVConnection;
    std::unique_ptr<TDVTable> FDVTable;
    std::unique_ptr<TDVQuery> FDVQuery;
    TCommandType FCommandType = TCommandType::Table;
    QHash<QString, QString> FDriverNamesDictionary;     // driver id -> shown text
    QHash<QString, QString> FConnectionNamesDictionary; // definition name -> shown text
    QString FLastDriverName;
    QString FPresetConnectionDefName;
    QString FPresetCommandText;
    bool FPasswordRequired = false;
    bool FNeedEntities = false, FDropDownEntities = false, FEditEntities = false, FUpdatingCommandText = false;
    int FUpdatingEntities = 0, FIgnoreFocusChange = 0;
    bool FUpdating = false, FUpdateConnectionNameChanged = false, FUpdateDriverChanged = false;
};

} // namespace BindDVDataSetFrameUnit
