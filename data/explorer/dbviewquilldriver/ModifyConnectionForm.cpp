/*
 * Lets the user edit a connection's parameters in a dialog, test them, and pick a server
 * connection from a list fetched in the background. FProperties is the working copy:
 * ShowProperties fills it from the connection object, PropertyChanged writes each edited control
 * back into it, and ButtonOKClick hands it to the connection. The two thread classes open
 * connections of their own and reach widgets only through calls queued to the main thread. A key
 * and a generation counter under gListLock decide when the list is loaded again and which load may
 * still add entries.
 */
#include "dbviewquilldriver/ModifyConnectionForm.h"

#include "dbviewquilldriver/ModifyConnectionAdvancedForm.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "loom/Dialogs.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/SqlExpr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace ModifyConnectionForm {

namespace {

// The dynamic property that ties an edit control to the parameter it edits.
// UpdateControlProperties reads it to fill the control and PropertyChanged to write it back; a
// control without it is ignored there.
const char* const kProperty = "kxProperty";

// The engines configured without a host name.
bool hasNoHost(const QString& driver)
{
    // The whole name has to match, in any case: "firebird" is found, "Firebird2" is not. An
    // unlisted or empty name gives false, which leaves the host row visible.
    for (const char* name : {"Quillite", "Db2", "Odbc", "Firebird", "Oracle"})
        if (driver.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The workers are given this plain list and not the form's FProperties, which the main thread goes
// on editing while they run.
QStringList linesOf(const TStringList& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i) lines << list[i];
    return lines;
}

// The properties text the server-connection list was last loaded for, and
// the number of the latest load.
QMutex gListLock;
QString gListKey;
// Raised by SetListKey and left alone by ClearListKey. A worker whose saved number differs from it
// has been overtaken by a newer load.
quint64 gListGeneration = 0;

// Asks for the server-connection list when it drops down or takes focus.
class TServerConnectionsCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

protected:
    void showPopup() override
    {
        // The hook runs before the base class opens the popup, so entries that arrive during its
        // wait are already there when the list shows.
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        // Taking focus loads the list ahead of the drop-down. The later request from showPopup
        // then returns at once, as long as the parameters are unchanged and the load did not fail.
        if (OnDropDown) OnDropDown();
    }
};

} // namespace

// Returns a copy made under the lock, since a failing worker clears the key from its own thread.
QString TLoadServerConnectionsListThread::ListKey()
{
    QMutexLocker locked(&gListLock);
    return gListKey;
}

// Forgets the key so that the same parameters can be loaded once more. The generation stays, so
// entries already queued by the current load are still accepted.
void TLoadServerConnectionsListThread::ClearListKey()
{
    QMutexLocker locked(&gListLock);
    gListKey.clear();
}

// Has to run before the worker is constructed, because the constructor saves the generation raised
// here. In the other order the worker would hold the old number and its entries would be refused.
void TLoadServerConnectionsListThread::SetListKey(const QString& AKey)
{
    QMutexLocker locked(&gListLock);
    gListKey = AKey;
    ++gListGeneration;
}

TLoadServerConnectionsListThread::TLoadServerConnectionsListThread(const QStringList& AProperties, QComboBox* AList)
    : FProperties(AProperties), FList(AList)
{
    {
        QMutexLocker locked(&gListLock);
        FGeneration = gListGeneration;
    }
    // Set before Start, so that a thread which ends at once still frees itself.
    SetFreeOnTerminate(true);
    Start();
}

// Reads the rows of DSAdmin.GetServerMethodParameters and offers each method that has a direction
// 4 row of type TVEVizerivConnection. The rows are expected grouped by alias, with the direction 4
// row after the method's other parameters: what follows it would be missing from the entry.
void TLoadServerConnectionsListThread::Execute()
{
    // Local copies keep the queued calls from using this thread object, which may be freed before
    // they run.
    const QPointer<QComboBox> list = FList;
    const quint64 generation = FGeneration;
    // Called on the worker thread, but only posts. The inner function runs on the main thread,
    // where touching the combo box is allowed and where the QPointer shows whether the box still
    // exists.
    const auto add = [list, generation](const QString& entry) {
        QMetaObject::invokeMethod(
            qApp,
            [list, generation, entry] {
                {
                    // If a second load has raised the generation from 1 to 2, an entry still
                    // queued with 1 is dropped here and does not mix with the new list.
                    QMutexLocker locked(&gListLock);
                    if (generation != gListGeneration) return;
                }
                if (QComboBox* c = list.data()) {
                    // The typed text stays as it is.
                    const QSignalBlocker quiet(c);
                    // Adding the first item to an empty combo box selects it and replaces the edit
                    // text, so the text is saved and put back. The blocked signals keep both
                    // changes away from PropertyChanged.
                    const QString text = c->currentText();
                    c->addItem(entry);
                    c->setEditText(text);
                }
            },
            Qt::QueuedConnection);
    };
    try {
        TSQLConnection connection;
        TSqlServerMethod method;
        connection.Params.AddStrings(FProperties);
        // The list is the server's own: a server connection being typed
        // (or a wrong one) must not keep the connection from opening.
        const int serverConnection = connection.Params.IndexOfName(QStringLiteral("ServerConnection"));
        if (serverConnection >= 0) connection.Params.Delete(serverConnection);
        connection.SetDriverName(connection.Params.Values(QStringLiteral("DriverName")));
        // A login prompt would be a window opened off the main thread, so it is turned off.
        connection.LoginPrompt = false;
        connection.ParamsLoaded = true;
        connection.Open();
        method.SQLConnection = &connection;
        method.SetServerMethodName(QStringLiteral("DSAdmin.GetServerMethodParameters"));
        method.Open();
        QString alias;
        QString params;
        // A stop request is noticed between rows; it does not interrupt the Open calls above.
        for (method.First(); !method.Eof() && !Terminated(); method.Next()) {
            const QString rowAlias = method.FieldByName(QStringLiteral("MethodAlias"))->AsString();
            // A changed alias starts the next method, so the parameters gathered for the previous
            // one are discarded.
            if (rowAlias != alias) {
                alias = rowAlias;
                params.clear();
            }
            if (method.FieldByName(QStringLiteral("ParameterDirection"))->AsInteger() != 4) {
                if (!params.isEmpty()) params += u',';
                params += u'"' + method.FieldByName(QStringLiteral("Name"))->AsString() + u'"';
            } else if (method.FieldByName(QStringLiteral("ParameterTypeName"))
                           ->AsString()
                           .compare(QLatin1String("TVEVizerivConnection"), Qt::CaseInsensitive)
                       == 0) {
                // An alias M with parameters A and B gives M("A","B"), and one without parameters
                // gives M(). Both values go into a single arg call, so a place marker inside the
                // alias is not replaced again.
                add(QStringLiteral("%1(%2)").arg(alias, params));
            }
        }
        method.Close();
    } catch (const Exception&) {
        // The failure is not reported to the user. Clearing the key makes the next focus or
        // drop-down try again, even with the same parameters.
        ClearListKey();
    }
}

// AFinishProc is called on the worker thread, with an empty text on success and the exception's
// message on failure. It has to lock what it shares and post any window work to the main thread.
TTestConnectionThread::TTestConnectionThread(const QStringList& AProperties,
                                             std::function<void(const QString&)> AFinishProc)
    : FProperties(AProperties), FFinishProc(std::move(AFinishProc))
{
    SetFreeOnTerminate(true);
    Start();
}

void TTestConnectionThread::Execute()
{
    QString result;
    {
        // The connection lives in this inner block, so it is destroyed before FFinishProc reports
        // the result.
        TSQLConnection connection;
        connection.Params.AddStrings(FProperties);
        QString driver = connection.Params.Values(QStringLiteral("DriverName"));
        // Mosspack connections are tested through the Quillite driver. The name is changed in
        // Params as well, so that it agrees with the one given to SetDriverName.
        if (driver == QLatin1String("Mosspack")) {
            driver = QStringLiteral("Quillite");
            connection.Params.SetValue(QStringLiteral("DriverName"), driver);
        }
        connection.SetDriverName(driver);
        connection.LoginPrompt = false;
        connection.ParamsLoaded = true;
        try {
            connection.Open();
            connection.Close();
        } catch (const Exception& e) {
            result = e.Message();
        }
    }
    FFinishProc(result);
}

// Builds the controls of both panels; which panel shows is decided later, in
// UpdateControlProperties, once the driver is known.
TModifyForm::TModifyForm(QWidget* AOwner) : QDialog(AOwner)
{
    FCaption = QStringLiteral("Modify Connection");
    setWindowTitle(FCaption);
    auto* layout = new QVBoxLayout(this);
    // textEdited fires for typing and not for setText, so filling these fields from code writes
    // nothing back.
    const auto edit = [this](QFormLayout* form, const QString& label, const char* property) {
        auto* e = new QLineEdit(this);
        e->setProperty(kProperty, QByteArray(property));
        form->addRow(label, e);
        connect(e, &QLineEdit::textEdited, this, [this, e] { PropertyChanged(e); });
        return e;
    };
    // Unlike textEdited, editTextChanged also fires when code sets the text, which is why
    // PropertyChanged has to check FFilling.
    const auto combo = [this](QFormLayout* form, const QString& label, const char* property) {
        auto* c = new QComboBox(this);
        c->setEditable(true);
        c->setProperty(kProperty, QByteArray(property));
        form->addRow(label, c);
        connect(c, &QComboBox::editTextChanged, this, [this, c] { PropertyChanged(c); });
        return c;
    };

    PanelDS = new QWidget(this);
    auto* ds = new QVBoxLayout(PanelDS);
    auto* address = new QGroupBox(QStringLiteral("Server Address"), PanelDS);
    auto* addressForm = new QFormLayout(address);
    ComboBoxProtocol = combo(addressForm, QStringLiteral("Protocol:"), "CommunicationProtocol");
    ComboBoxProtocol->addItems({QStringLiteral("tcp/ip"), QStringLiteral("http"), QStringLiteral("https")});
    EditHost = edit(addressForm, QStringLiteral("HostName:"), "HostName");
    EditPort = edit(addressForm, QStringLiteral("Port:"), "Port");
    // The field owns the validator, which is deleted with it. It restrains typing to 0 through
    // 65535 but does not check a value put in by setText.
    EditPort->setValidator(new QIntValidator(0, 65535, EditPort));
    EditURLPath = edit(addressForm, QStringLiteral("URLPath:"), "URLPath");
    ds->addWidget(address);
    auto* auth = new QGroupBox(QStringLiteral("Authentication"), PanelDS);
    auto* authForm = new QFormLayout(auth);
    EditDSUser = edit(authForm, QStringLiteral("User Name:"), "DSAuthenticationUser");
    EditDSPassword = edit(authForm, QStringLiteral("Password:"), "DSAuthenticationPassword");
    CheckBoxHideDSPassword = new QCheckBox(QStringLiteral("Hide Password"), auth);
    CheckBoxHideDSPassword->setChecked(true);
    authForm->addRow(CheckBoxHideDSPassword);
    ds->addWidget(auth);
    auto* accel = new QGroupBox(QStringLiteral("SQL Accelerator"), PanelDS);
    auto* accelForm = new QFormLayout(accel);
    {
        // Made by hand and not with the combo helper because it needs the OnDropDown hook;
        // property and signal are wired in the same way.
        auto* c = new TServerConnectionsCombo(this);
        c->setEditable(true);
        c->setProperty(kProperty, QByteArray("ServerConnection"));
        accelForm->addRow(QStringLiteral("Connection:"), c);
        connect(c, &QComboBox::editTextChanged, this, [this, c] { PropertyChanged(c); });
        c->OnDropDown = [this] { GenerateServerConnectionsList(); };
        ComboBoxServerConnection = c;
    }
    ds->addWidget(accel);
    layout->addWidget(PanelDS);

    PanelRUD = new QGroupBox(QStringLiteral("RUD"), this);
    auto* rud = new QVBoxLayout(PanelRUD);
    PanelDBHost = new QWidget(PanelRUD);
    auto* hostForm = new QFormLayout(PanelDBHost);
    hostForm->setContentsMargins(0, 0, 0, 0);
    // Edits the same HostName parameter as EditHost in the other panel. Only one of the panels is
    // visible at a time, and only the visible one is filled.
    EditDBHost = edit(hostForm, QStringLiteral("HostName:"), "HostName");
    rud->addWidget(PanelDBHost);
    auto* dbForm = new QFormLayout();
    EditDB = edit(dbForm, QStringLiteral("Database:"), "Database");
    EditDBUser = edit(dbForm, QStringLiteral("User Name:"), "User_Name");
    EditDBPassword = edit(dbForm, QStringLiteral("Password:"), "Password");
    CheckBoxHideDBPassword = new QCheckBox(QStringLiteral("Hide Password"), PanelRUD);
    CheckBoxHideDBPassword->setChecked(true);
    dbForm->addRow(CheckBoxHideDBPassword);
    rud->addLayout(dbForm);
    layout->addWidget(PanelRUD);
    layout->addStretch();

    auto* bottom = new QHBoxLayout();
    ButtonAdvanced = new QPushButton(QStringLiteral("&") + RUDExplorerResStrs::sAdvancedCaption, this);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonTest = new QPushButton(QStringLiteral("&") + RUDExplorerResStrs::sTestConnectionCaption, this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    ButtonOK = new QPushButton(QStringLiteral("O&K"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonCancel = new QPushButton(QStringLiteral("&") + RUDExplorerResStrs::sCancelCaption, this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    bottom->addWidget(ButtonAdvanced);
    bottom->addStretch();
    bottom->addWidget(ButtonTest);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    layout->addLayout(bottom);

    connect(CheckBoxHideDSPassword, &QCheckBox::toggled, this, [this] { ApplicationEvents1Idle(); });
    connect(CheckBoxHideDBPassword, &QCheckBox::toggled, this, [this] { ApplicationEvents1Idle(); });
    connect(ComboBoxProtocol, &QComboBox::currentTextChanged, this, [this] { ApplicationEvents1Idle(); });
    connect(ButtonAdvanced, &QPushButton::clicked, this, [this] { ButtonAdvancedClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonTest, &QPushButton::clicked, this, [this] { ButtonTestClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    ApplicationEvents1Idle();
    // The key outlives a dialog. Without this, a new dialog with the same parameters as the last
    // load would skip loading and leave its own combo box empty.
    TLoadServerConnectionsListThread::ClearListKey();
}

TModifyForm::~TModifyForm() = default;

// Has to be called before the dialog runs. ConnObj must not be null and must outlive the dialog,
// since the pointer is kept for the OK and Advanced buttons.
void TModifyForm::ShowProperties(VeVizerivObjects::TConnectionObject* ConnObj)
{
    FConnObj = ConnObj;
    // Starting from an empty list keeps anything written before this call out of the connection's
    // parameters.
    FProperties.Clear();
    FProperties.AddStrings(ConnObj->GetConnectionProperties());
    setWindowTitle(FCaption + QStringLiteral(": %1 (%2)").arg(ConnObj->GetName(), ConnObj->Driver()->GetName()));
    UpdateControlProperties(true);
}

// Copies FProperties into the controls of the panel that suits the driver. Without a connection
// object the driver name is empty, which selects the RUD panel with its host row.
void TModifyForm::UpdateControlProperties(bool resize)
{
    const QString driver = FConnObj ? FConnObj->Driver()->GetName() : QString();
    const bool server = driver.compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) == 0;
    // Setting the combo boxes fires editTextChanged. The flag keeps PropertyChanged from taking
    // these texts for user input.
    FFilling = true;
    const auto show = [this](QWidget* w) {
        const QString name = QString::fromLatin1(w->property(kProperty).toByteArray());
        const QString value = FProperties.Values(name);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(value);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(value);
    };
    PanelDS->setVisible(server);
    PanelRUD->setVisible(!server);
    if (server) {
        for (QWidget* w : std::initializer_list<QWidget*>{EditHost, EditPort, ComboBoxProtocol, EditURLPath, EditDSUser,
                                                          EditDSPassword, ComboBoxServerConnection})
            show(w);
    } else {
        PanelDBHost->setVisible(!hasNoHost(driver));
        // isVisibleTo asks whether the row would show once the dialog does. Plain isVisible is
        // false before the dialog is first shown, and the host would then stay empty.
        if (PanelDBHost->isVisibleTo(this)) show(EditDBHost);
        for (QWidget* w : std::initializer_list<QWidget*>{EditDB, EditDBUser, EditDBPassword}) show(w);
    }
    FFilling = false;
    ApplicationEvents1Idle();
    // The layout is activated first so that the size hint counts only the panel now visible. On
    // return from the advanced dialog resize is false and the size stays.
    if (resize) {
        layout()->activate();
        const QSize size = sizeHint();
        setFixedSize(size);
    }
}

// Each change goes straight into the working copy; the connection object is not touched before OK.
void TModifyForm::PropertyChanged(QWidget* Sender)
{
    if (FFilling) return;
    const QString name = QString::fromLatin1(Sender->property(kProperty).toByteArray());
    if (name.isEmpty()) return;
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(Sender)) text = e->text();
    else if (auto* c = qobject_cast<QComboBox*>(Sender)) text = c->currentText();
    FProperties.SetValue(name, text);
}

// Derives everything from the present state of the controls, so it can be called at any time and
// repeatedly. The URL path is enabled for http and https; with another protocol it is disabled,
// but its value stays in FProperties.
void TModifyForm::ApplicationEvents1Idle()
{
    EditDSPassword->setEchoMode(CheckBoxHideDSPassword->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
    EditDBPassword->setEchoMode(CheckBoxHideDBPassword->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
    const QString protocol = ComboBoxProtocol->currentText();
    EditURLPath->setEnabled(protocol.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                            || protocol.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

bool TModifyForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) ApplicationEvents1Idle();
    return QDialog::event(e);
}

void TModifyForm::ButtonOKClick()
{
    // The destructor closes the dialog with mrOk on each way out: the normal end, the early return
    // without a connection, and an exception from the calls below.
    struct Close {
        TModifyForm* f;
        ~Close() { f->done(mrOk); }
    } close{this};
    if (!FConnObj) return;
    QStringList lines;
    // The lines go over in list order, together with parameters that have no control on this form.
    for (int i = 0; i < FProperties.Count(); ++i) lines << FProperties[i];
    FConnObj->SetConnectionProperties(lines);
    ::TVEVizerivConnectionFactory::GetConnectionFactory().Close();
}

void TModifyForm::ButtonAdvancedClick()
{
    // The passwords hidden on this form are named to the advanced form, so that it knows which
    // values to mask.
    QStringList masked;
    if (CheckBoxHideDBPassword->isChecked()) masked << QStringLiteral("Password");
    if (CheckBoxHideDSPassword->isChecked()) masked << QStringLiteral("DSAuthenticationPassword");
    ModifyConnectionAdvancedForm::TModifyAdvancedForm advanced;
    QStringList lines;
    for (int i = 0; i < FProperties.Count(); ++i) lines << FProperties[i];
    // The text handed back replaces the whole working copy, so the controls here are out of date
    // until Refill runs.
    const auto setText = [this](const QString& text) { FProperties.SetText(text); };
    if (FConnObj) advanced.ShowProperties(FConnObj, lines, masked, setText);
    else advanced.ShowProperties(QString(), {}, lines, masked, setText);
    // Runs when the modal call is over, also after an exception, and brings the controls in line
    // with FProperties. It is declared after the advanced form and so is destroyed before it.
    struct Refill {
        TModifyForm* f;
        ~Refill() { f->UpdateControlProperties(false); }
    } refill{this};
    ShowModalForm(&advanced);
}

// Starts a load if the parameters differ from those last loaded, then waits up to 1500 ms for it.
// A slower worker carries on, and its entries are added as the main event loop reaches them.
void TModifyForm::GenerateServerConnectionsList()
{
    // The key is the full properties text, so a change to any parameter, ServerConnection
    // included, leads to another load.
    const QString key = FProperties.Text();
    if (key == TLoadServerConnectionsListThread::ListKey()) return;
    // Recorded before the worker exists, so that it picks up the new generation. A request that
    // comes in during the wait below finds the key and returns instead of starting a second
    // worker.
    TLoadServerConnectionsListThread::SetListKey(key);
    {
        // Clearing leaves the typed text, and writes nothing back.
        const QSignalBlocker quiet(ComboBoxServerConnection);
        const QString text = ComboBoxServerConnection->currentText();
        ComboBoxServerConnection->clear();
        ComboBoxServerConnection->setEditText(text);
    }
    auto* worker = new TLoadServerConnectionsListThread(linesOf(FProperties), ComboBoxServerConnection);
    FListThread = worker;
    // The local loop keeps painting and queued calls going while the caller waits. User input is
    // held back until the loop has ended, so the form cannot be edited or closed meanwhile.
    QEventLoop wait;
    QTimer::singleShot(1500, &wait, &QEventLoop::quit);
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    if (!worker->isFinished()) wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The entries queued before the worker ended.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
}

// Tests the parameters as typed, without storing them. The modal wait ends in one of three ways:
// the worker closes the dialog after setting done, Abort returns mrAbort, or the user closes the
// dialog while done is still false.
void TModifyForm::ButtonTestClick()
{
    QDialog wait(this);
    wait.setObjectName(QStringLiteral("WaitDialog"));
    wait.setWindowTitle(FCaption);
    auto* waitLayout = new QVBoxLayout(&wait);
    waitLayout->addWidget(new QLabel(RUDExplorerResStrs::sTestingConnection, &wait));
    auto* abort = new QPushButton(QStringLiteral("Abort"), &wait);
    abort->setObjectName(QStringLiteral("ButtonAbort"));
    waitLayout->addWidget(abort);
    connect(abort, &QPushButton::clicked, &wait, [&wait] { wait.done(mrAbort); });

    // What the worker leaves; the wait dialog is reached only on the main
    // thread and only while it exists.
    struct State {
        QMutex lock;
        bool done = false;
        QString message;
    };
    // Shared with the worker's callback, so it stays alive when the user aborts and this function
    // returns before the worker has ended.
    auto state = std::make_shared<State>();
    // The QPointer sits behind a shared_ptr so that the queued call and this function look at the
    // same one; clearing it below takes effect for both.
    auto dialog = std::make_shared<QPointer<QDialog>>(&wait);
    FThread = new TTestConnectionThread(linesOf(FProperties), [state, dialog](const QString& message) {
        {
            // The result is stored before the closing call is posted. When the dialog is closed by
            // the worker, done is therefore already true.
            QMutexLocker locked(&state->lock);
            state->done = true;
            state->message = message;
        }
        QMetaObject::invokeMethod(
            qApp,
            [dialog] {
                if (QDialog* d = dialog->data()) {
                    d->setProperty("finished", true);
                    d->done(mrCancel);
                }
            },
            Qt::QueuedConnection);
    });
    const TModalResult answer = ShowModalForm(&wait);
    // A closing call still in the queue now finds no dialog and does nothing, so it cannot reach
    // the one about to be destroyed.
    dialog->clear();
    bool done = false;
    QString message;
    {
        QMutexLocker locked(&state->lock);
        done = state->done;
        message = state->message;
    }
    // Aborted, or ended before the worker did: the worker is told to stop
    // and its result is dropped.
    if (answer == mrAbort || !done) {
        if (FThread) FThread->Terminate();
        return;
    }
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // An empty message means success. An error text such as timeout is shown as the failure text
    // followed by : "timeout".
    ShowMessagePos(message.isEmpty()
                       ? RUDExplorerResStrs::sTestConnectionSuccess
                       : RUDExplorerResStrs::sTestConnectionFailure + QStringLiteral(": \"") + message + u'"',
                   origin.x(), origin.y());
}

} // namespace ModifyConnectionForm
