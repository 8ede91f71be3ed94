/*
 * Lets the user choose a connection, a command type and a command text, and keeps a private
 * connection, table and query in step with the boxes so the choice can be tested and read back.
 * Values set before Initialize are held as presets; afterwards the connection component is read
 * from its box. The change handlers update the data at once and leave follow-up work for typed
 * text to Idle, which runs from zero-length timers. UpdateEntities fills the list of table names
 * and opens a connection for it just when forced. Flags and counters keep the frame's own changes
 * and dialogs from setting off the handlers again.
 */
#include "bindingaccesseditors/BindDVDataSetFrameUnit.h"

#include "dadovad/Connection.h"
#include "dadovad/DesignTime.h"
#include "dadovad/Manager.h"
#include "data/Params.h"
#include "loom/Dialogs.h"
#include "loom/ExceptionHandler.h"
#include "rtl/Format.h"
#include "vevizeriv/LoginDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace BindDVDataSetFrameUnit {

const QString SChooseConnectionName = QStringLiteral("Choose a connection name");
const QString SSpecifyCommandText = QStringLiteral("Specify command text");
const QString SRetrievingEntities = QStringLiteral("Retrieving Entities");
const QString STestingConnection = QStringLiteral("Testing Connection");
const QString STestSucceeded = QStringLiteral("Test command succeeded");
const QString SNewConnection = QStringLiteral("(New connection)");
// Shows a definition as name and driver, so Sales with driver PG reads Sales (PG).
// ConnectionDefName turns such a text back into the name.
const QString SNameAndDriver = QStringLiteral("%0:s (%1:s)");

namespace {

// The command-text box tells when its list is dropped down.
class TEntityComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        // Told before the popup shows. The handler just sets a flag and a timer, so the popup
        // appears first and the names are loaded afterwards.
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
    }
};

QComboBox* box(QWidget* Parent, const char* Name, bool Editable)
{
    auto* b = new QComboBox(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setEditable(Editable);
    // Without this, pressing Enter in an editable box would add the typed text to its list.
    b->setInsertPolicy(QComboBox::NoInsert);
    return b;
}

// The key whose value is Text (ignoring case), else Text.
QString keyOf(const QHash<QString, QString>& Dictionary, const QString& Text)
{
    for (auto it = Dictionary.begin(); it != Dictionary.end(); ++it)
        if (it.value().compare(Text, Qt::CaseInsensitive) == 0) return it.key();
    return Text;
}

// Gives an empty string both for a missing parameter and for one that is present but blank.
QString paramOf(const TDVParams& Params, const QString& Name)
{
    for (const auto& [n, v] : Params)
        if (n.compare(Name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// Overwrites the first parameter of that name, ignoring case, so repeated logins don't pile up
// duplicates.
void setParam(TDVParams& Params, const QString& Name, const QString& Value)
{
    for (auto& [n, v] : Params)
        if (n.compare(Name, Qt::CaseInsensitive) == 0) {
            v = Value;
            return;
        }
    Params.append({Name, Value});
}

// Raised and lowered around a piece of work.
struct TCount {
    int& N;
    explicit TCount(int& Counter) : N(Counter) { ++N; }
    ~TCount() { --N; }
};

} // namespace

TBindDVDataSetFrame::TBindDVDataSetFrame(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("BindDVDataSetFrame"));
    resize(313, 288);
    auto* form = new QFormLayout(this);
    ComboBoxConnectionComponents = box(this, "ComboBoxConnectionComponents", false);
    ComboBoxDriver = box(this, "ComboBoxDriver", true);
    ComboBoxConnectionName = box(this, "ComboBoxConnectionName", true);
    ComboBoxCommandType = box(this, "ComboBoxCommandType", false);
    auto* entities = new TEntityComboBox(this);
    entities->setObjectName(QStringLiteral("ComboBoxCommandText"));
    entities->setEditable(true);
    entities->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCommandText = entities;
    ButtonTest = new QPushButton(QStringLiteral("Test Command"), this);
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    form->addRow(QStringLiteral("Connection Component"), ComboBoxConnectionComponents);
    form->addRow(QStringLiteral("Driver:"), ComboBoxDriver);
    form->addRow(QStringLiteral("Connection Name:"), ComboBoxConnectionName);
    form->addRow(QStringLiteral("Command Type:"), ComboBoxCommandType);
    auto* labelEntity = new QLabel(QStringLiteral("Command Text:"), this);
    labelEntity->setObjectName(QStringLiteral("LabelEntity"));
    form->addRow(labelEntity, ComboBoxCommandText);
    form->addRow(ButtonTest);

    FDVConnection = std::make_unique<TDVConnection>();
    FDVConnection->OnLogin = [this](TDVConnection* Sender, QString& User, QString& Password) {
        OnDVLogin(Sender, User, Password);
    };
    FDVTable = std::make_unique<TDVTable>();
    FDVQuery = std::make_unique<TDVQuery>();
    // Needs the connection and both data sets to exist. Before Initialize, with no component
    // preset, both data sets get the private connection.
    UpdateDataSetConnections();

    connect(ComboBoxConnectionComponents, &QComboBox::currentIndexChanged, this,
            [this] { ConnectionComponentChanged(); });
    connect(ComboBoxCommandType, &QComboBox::currentIndexChanged, this, [this] { CommandTypeChanged(); });
    connect(ComboBoxDriver, &QComboBox::editTextChanged, this, [this] { DriverChanged(false); });
    connect(ComboBoxDriver, &QComboBox::activated, this, [this] { DriverChanged(true); });
    connect(ComboBoxConnectionName, &QComboBox::editTextChanged, this, [this] { ConnectionNameChanged(false); });
    connect(ComboBoxConnectionName, &QComboBox::activated, this, [this] { ConnectionNameChanged(true); });
    connect(ComboBoxCommandText, &QComboBox::editTextChanged, this, [this] {
        if (!FInitialized) return;
        // The data sets still hold the text from before this edit, which UpdateCommand needs for
        // its comparison.
        const QString old = FDVTable->TableName;
        UpdateCommand(FCommandType == TCommandType::Table ? old : FDVQuery->SQL);
    });
    connect(ButtonTest, &QPushButton::clicked, this, [this] { TestCommand(); });
    ComboBoxCommandText->installEventFilter(this);
    entities->OnDropDown = [this] {
        // The flag tells Idle that the list was dropped down. The work is put off because loading
        // names may show a dialog, which shouldn't happen inside showPopup.
        FDropDownEntities = true;
        QTimer::singleShot(0, this, [this] { Idle(); });
    };
    // The application comes back: definitions may have changed meanwhile.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
            // Other states, such as the application going to the background, need no refresh, and
            // before Initialize there is no list to renew.
            if (State != Qt::ApplicationActive || !FInitialized) return;
            try {
                DVManager().RefreshConnectionDefFile();
                ListConnectionNames();
            } catch (const std::exception& e) {
                kx::HandleException(e);
            }
        });
}

TBindDVDataSetFrame::~TBindDVDataSetFrame()
{
    // The data sets go before the connection they use.
    FDVTable.reset();
    FDVQuery.reset();
}

bool TBindDVDataSetFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    // Entering the box loads the names if they are out of date. FIgnoreFocusChange matters when a
    // dialog closes and gives the focus back, which would otherwise start another load; a pending
    // drop-down already covers the load.
    if (Watched == ComboBoxCommandText && Event->type() == QEvent::FocusIn && FIgnoreFocusChange == 0 && FNeedEntities
        && FUpdatingEntities == 0 && !FDropDownEntities) {
        FEditEntities = true;
        QTimer::singleShot(0, this, [this] { Idle(); });
    }
    return QWidget::eventFilter(Watched, Event);
}

// ---- A: Initialize ---------------------------------------------------------

void TBindDVDataSetFrame::Initialize()
{
    if (FInitialized) return;
    // Saved so that the preset text can be put back once the lists are set up.
    const QString presetText = ComboBoxCommandText->currentText();
    {
        // Signals are blocked while the frame fills its own boxes, so the change handlers don't
        // take this for a choice by the user.
        const QSignalBlocker block(ComboBoxCommandType);
        ComboBoxCommandType->clear();
        ComboBoxCommandType->addItem(QStringLiteral("Table"), 0);
        ComboBoxCommandType->addItem(QStringLiteral("Query"), 1);
        ComboBoxCommandType->setCurrentIndex(FCommandType == TCommandType::Query ? 1 : 0);
    }
    // The designer's DadoVAD connections, sorted by name, under "(New connection)".
    QList<TDVConnection*> found;
    if (Designer)
        if (TComponent* root = Designer->GetRoot())
            for (TComponent* c : root->ComponentList())
                if (auto* connection = dynamic_cast<TDVConnection*>(c)) found << connection;
    std::sort(found.begin(), found.end(),
              [](TDVConnection* a, TDVConnection* b) { return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0; });
    // With exactly one connection on the root and none preset, that one becomes the default. With
    // two or more the user has to choose, and the box starts at the new connection.
    if (!FConnectionComponent && found.size() == 1) FConnectionComponent = found.first();
    {
        const QSignalBlocker block(ComboBoxConnectionComponents);
        ComboBoxConnectionComponents->clear();
        // This entry sits at index 0 and carries a null object, which is how ConnectionComponent
        // tells a new connection from an existing one.
        ComboBoxConnectionComponents->addItem(SNewConnection, QVariant::fromValue<QObject*>(nullptr));
        for (TDVConnection* c : found)
            ComboBoxConnectionComponents->addItem(c->Name(), QVariant::fromValue<QObject*>(c));
    }
    // A definition file that can't be read is reported, and the page still comes up with what the
    // manager has.
    try {
        DVManager().RefreshConnectionDefFile();
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
    if (!FConnectionComponent) {
        ListDrivers();
        ListConnectionNames();
    }
    // Set before the selection is made: from here on ConnectionComponent reads the box, and
    // SetConnectionDefName translates names through the dictionary instead of storing a preset.
    FInitialized = true;
    {
        const QSignalBlocker block(ComboBoxConnectionComponents);
        const int at = FConnectionComponent
                           ? ComboBoxConnectionComponents->findData(QVariant::fromValue<QObject*>(FConnectionComponent))
                           : 0;
        // findData gives -1 for a component that isn't on the root, and max turns that into 0, the
        // new connection.
        ComboBoxConnectionComponents->setCurrentIndex(std::max(at, 0));
        if (FConnectionComponent) FNeedEntities = true;
    }
    // Applied again because filling the list can empty the box: a preset Sales isn't equal to the
    // listed Sales (PG), so FillBox drops it, and this call shows the full entry.
    if (!FPresetConnectionDefName.isEmpty()) SetConnectionDefName(FPresetConnectionDefName);
    // Called directly because setting an edit text that hasn't changed sends no signal, and the
    // private connection would then miss the preset.
    UpdateNewConnection();
    UpdateDataSetConnections();
    UpdateConnectionNameBox();
    if (!presetText.isEmpty()) {
        const QSignalBlocker block(ComboBoxCommandText);
        ComboBoxCommandText->setEditText(presetText);
    }
    UpdateCommand(QString());
    // Not forced, so names are listed here just when the connection is already open; otherwise
    // they wait for focus or a drop-down.
    if (FNeedEntities) UpdateEntities(false);
}

// ---- B: lists --------------------------------------------------------------

void TBindDVDataSetFrame::FillBox(QComboBox* Box, const QStringList& Items)
{
    const QString text = Box->currentText();
    QStringList sorted = Items;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QSignalBlocker block(Box);
    Box->clear();
    Box->addItems(sorted);
    if (sorted.contains(text)) Box->setCurrentText(text);
    else if (Box->isEditable()) Box->setEditText(QString());
}

void TBindDVDataSetFrame::ListDrivers()
{
    FDriverNamesDictionary.clear();
    for (const QString& id : DVManager().GetDriverNames(false))
        if (!FDriverNamesDictionary.contains(id)) FDriverNamesDictionary.insert(id, id);
    // The blank entry sorts first and lets the user take the driver filter off again.
    FillBox(ComboBoxDriver, QStringList{QString()} + FDriverNamesDictionary.values());
}

void TBindDVDataSetFrame::ListConnectionNames()
{
    FConnectionNamesDictionary.clear();
    const QString driver = DriverText();
    TDVConnectionDefs& defs = DVManager().GetConnectionDefs();
    for (int i = 0; i < defs.Count(); ++i) {
        const TDVConnectionDef* def = defs.Items(i);
        // An empty driver text lets each definition through; otherwise the driver must match,
        // ignoring case.
        if (!driver.isEmpty() && def->DriverID().compare(driver, Qt::CaseInsensitive) != 0) continue;
        FConnectionNamesDictionary.insert(def->Name(), Format(SNameAndDriver, {def->Name(), def->DriverID()}));
    }
    FillBox(ComboBoxConnectionName, FConnectionNamesDictionary.values());
}

QString TBindDVDataSetFrame::DriverText() { return keyOf(FDriverNamesDictionary, ComboBoxDriver->currentText()); }

// Picked entries such as Sales (PG) give the key Sales, while typed text that matches no entry is
// returned as it is, so a name without a definition can still be used.
QString TBindDVDataSetFrame::ConnectionDefName()
{
    return keyOf(FConnectionNamesDictionary, ComboBoxConnectionName->currentText());
}

void TBindDVDataSetFrame::SetConnectionDefName(const QString& Value)
{
    if (!FInitialized) {
        FPresetConnectionDefName = Value;
        const QSignalBlocker block(ComboBoxConnectionName);
        ComboBoxConnectionName->setEditText(Value);
        return;
    }
    // A known name is shown with its driver, an unknown one as given. The signal is left on, so
    // ConnectionNameChanged passes the new name to the private connection.
    ComboBoxConnectionName->setEditText(FConnectionNamesDictionary.value(Value, Value));
}

// Read from the definition and not from the driver box, which may be blank or hold typed text.
// Empty when the name has no definition.
QString TBindDVDataSetFrame::ConnectionDefDriverName()
{
    const TDVConnectionDef* def = DVManager().GetConnectionDefs().FindConnectionDef(ConnectionDefName());
    return def ? def->DriverID() : QString();
}

// The field holds the preset until Initialize has filled the box. A later choice by the user
// changes the box but not the field.
TDVConnection* TBindDVDataSetFrame::ConnectionComponent() const
{
    if (!FInitialized) return FConnectionComponent;
    return dynamic_cast<TDVConnection*>(ComboBoxConnectionComponents->currentData().value<QObject*>());
}

void TBindDVDataSetFrame::SetConnectionComponent(TDVConnection* Value)
{
    FConnectionComponent = Value;
    if (!FInitialized) return;
    const int at = Value ? ComboBoxConnectionComponents->findData(QVariant::fromValue<QObject*>(Value)) : 0;
    // A component that isn't in the list selects the new connection, and the index change runs
    // ConnectionComponentChanged.
    ComboBoxConnectionComponents->setCurrentIndex(std::max(at, 0));
}

void TBindDVDataSetFrame::SetCommandType(TCommandType Value)
{
    FCommandType = Value;
    if (FInitialized) ComboBoxCommandType->setCurrentIndex(Value == TCommandType::Query ? 1 : 0);
}

QString TBindDVDataSetFrame::CommandText() { return ComboBoxCommandText->currentText(); }

void TBindDVDataSetFrame::SetCommandText(const QString& Value)
{
    if (!FInitialized) {
        const QSignalBlocker block(ComboBoxCommandText);
        ComboBoxCommandText->setEditText(Value);
        return;
    }
    ComboBoxCommandText->setEditText(Value);
}

// Returns a data set the frame owns, picked by command type; callers may open or close it but not
// delete it.
TDVDataSet* TBindDVDataSetFrame::DVCustomQuery()
{
    if (FCommandType == TCommandType::Table) return FDVTable.get();
    return FDVQuery.get();
}

// ---- C: entities -------------------------------------------------------------

TDVConnection* TBindDVDataSetFrame::CurrentConnection() const
{
    if (TDVConnection* c = ConnectionComponent()) return c;
    return FDVConnection.get();
}

// Returns true just when the list was loaded. Forced means the user asked for the names and a
// connection may be opened; without it a closed connection ends the call quietly. On failure
// FNeedEntities stays set, so the next focus or drop-down tries again.
bool TBindDVDataSetFrame::UpdateEntities(bool Forced)
{
    // The open dialog can let events through while names are being fetched, and this stops a
    // second fetch from starting inside the first.
    if (FUpdatingEntities > 0) return false;
    const TCount updating(FUpdatingEntities);
    // A query has no list of names to offer, so the old one is removed and the typed SQL kept. The
    // text is saved first because clear would wipe it too.
    if (FCommandType == TCommandType::Query) {
        const QString text = ComboBoxCommandText->currentText();
        const QSignalBlocker block(ComboBoxCommandText);
        ComboBoxCommandText->clear();
        ComboBoxCommandText->setEditText(text);
        return false;
    }
    if (!FNeedEntities) return false;
    TDVConnection* connection = ConnectionComponent();
    if (!Forced) {
        // The private connection is worth asking just when it names a definition.
        if (!connection && !FDVConnection->ConnectionDefName().isEmpty()) connection = FDVConnection.get();
        if (!connection || !connection->Connected()) return false;
    } else if (!connection) {
        connection = FDVConnection.get();
    }
    const TCount ignoring(FIgnoreFocusChange);
    try {
        QStringList names;
        bool listed = false;
        if (connection->Connected()) {
            names = DVDesignTimeTableNames(*connection);
            listed = true;
        } else {
            QString error, user, password;
            // The callback gets its own connection to list from, and the names are read after the
            // call returns.
            listed = BindDVOpenThread::TThreadedOpenDVConnectionDialog::OpenConnection(
                SRetrievingEntities, connection,
                [&names](TDVConnection* Copy) { names = DVDesignTimeTableNames(*Copy); }, error, user, password, 1000);
            // Kept before the error check, so a login that was entered survives a failed open.
            KeepLogin(connection, user, password);
            if (!listed && !error.isEmpty()) throw EDatabaseError(error);
        }
        if (listed) {
            FillBox(ComboBoxCommandText, names);
            FNeedEntities = false;
            return true;
        }
        // The open ended with neither names nor an error text: no message is shown, the old list
        // goes and the typed text stays.
        const QString text = ComboBoxCommandText->currentText();
        const QSignalBlocker block(ComboBoxCommandText);
        ComboBoxCommandText->clear();
        ComboBoxCommandText->setEditText(text);
        return false;
    } catch (const std::exception& e) {
        const QString text = ComboBoxCommandText->currentText();
        {
            const QSignalBlocker block(ComboBoxCommandText);
            ComboBoxCommandText->clear();
            ComboBoxCommandText->setEditText(text);
        }
        kx::HandleException(e);
        return false;
    }
}

// ---- D: idle -------------------------------------------------------------------

void TBindDVDataSetFrame::Idle()
{
    if (!FInitialized) return;
    // A focus request counts just while the box still has the focus; a drop-down request counts in
    // any case.
    if (FDropDownEntities || (FEditEntities && ComboBoxCommandText->hasFocus())) {
        const bool dropped = FDropDownEntities;
        // Cleared before the work starts, so another Idle that runs during it doesn't begin the
        // same load.
        FDropDownEntities = FEditEntities = false;
        if (FUpdatingEntities == 0 && FNeedEntities) {
            FUpdatingCommandText = true;
            {
                const TCount ignoring(FIgnoreFocusChange);
                try {
                    UpdateEntities(true);
                } catch (const std::exception& e) {
                    kx::HandleException(e);
                }
            }
            FUpdatingCommandText = false;
            // The popup was opened over the old list, so it is closed when nothing was loaded and
            // shown again to display new names. Showing it calls OnDropDown once more, but the
            // Idle this schedules finds FNeedEntities false and stops there.
            if (dropped) {
                if (ComboBoxCommandText->count() == 0) ComboBoxCommandText->hidePopup();
                else if (ComboBoxCommandText->isVisible()) ComboBoxCommandText->showPopup();
            }
        }
    }
    // Driver and definition name describe a new connection, so they are locked while an existing
    // component is selected.
    const bool free = ConnectionComponent() == nullptr;
    ComboBoxDriver->setEnabled(free);
    ComboBoxConnectionName->setEnabled(free);
    // The driver goes first because it rebuilds the list of connection names.
    ApplyDriverChange();
    ApplyNameChange();
}

// ---- E: changes ------------------------------------------------------------------

void TBindDVDataSetFrame::ConnectionComponentChanged()
{
    if (FUpdating || !FInitialized) return;
    try {
        // Comes first so that both data sets are closed and moved to the chosen connection before
        // anything else uses them.
        UpdateDataSetConnections();
        if (!ConnectionComponent()) {
            const QSignalBlocker block(ComboBoxCommandText);
            const QString text = ComboBoxCommandText->currentText();
            ComboBoxCommandText->clear();
            ComboBoxCommandText->setEditText(text);
            // The lists are rebuilt on the way back to a new connection, since Initialize skips
            // them when it starts with an existing component.
            ListDrivers();
            ListConnectionNames();
        }
        UpdateConnectionNameBox();
        if (ConnectionComponent()) {
            FNeedEntities = true;
            UpdateEntities(false);
        }
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
}

void TBindDVDataSetFrame::CommandTypeChanged()
{
    if (!FInitialized) return;
    // Must be read before FCommandType changes, as it picks the data set of the outgoing type.
    const QString old = FCommandType == TCommandType::Table ? FDVTable->TableName : FDVQuery->SQL;
    FCommandType = ComboBoxCommandType->currentData().toInt() == 1 ? TCommandType::Query : TCommandType::Table;
    UpdateCommand(old);
    FNeedEntities = true;
    UpdateEntities(false);
}

void TBindDVDataSetFrame::DriverChanged(bool Clicked)
{
    if (FUpdating || !FInitialized || ConnectionComponent()) return;
    // Compared before UpdateNewConnection, which overwrites FLastDriverName. The flag stays set
    // until applied, so a later call that finds equal names doesn't lose the change.
    if (DriverText().compare(FLastDriverName, Qt::CaseInsensitive) != 0) FUpdateDriverChanged = true;
    UpdateNewConnection();
    // A picked entry is final and applied at once. Typing waits for Idle; if several timers are
    // pending, the first one clears the flag and the others find nothing to do.
    if (Clicked) ApplyDriverChange();
    else QTimer::singleShot(0, this, [this] { Idle(); });
}

void TBindDVDataSetFrame::ApplyDriverChange()
{
    if (!FUpdateDriverChanged) return;
    // Cleared first, so a nested call while the lists are being rebuilt returns at once.
    FUpdateDriverChanged = false;
    if (FUpdating) return;
    FNeedEntities = true;
    ListConnectionNames();
    UpdateEntities(false);
}

void TBindDVDataSetFrame::ConnectionNameChanged(bool Clicked)
{
    if (FUpdating || !FInitialized || ConnectionComponent()) return;
    // The private connection still holds the previous name here; UpdateNewConnection replaces it,
    // so this comparison has to come before.
    if (ConnectionDefName().compare(FDVConnection->ConnectionDefName(), Qt::CaseInsensitive) != 0)
        FUpdateConnectionNameChanged = true;
    UpdateNewConnection();
    if (Clicked) ApplyNameChange();
    else QTimer::singleShot(0, this, [this] { Idle(); });
}

void TBindDVDataSetFrame::ApplyNameChange()
{
    if (!FUpdateConnectionNameChanged) return;
    FUpdateConnectionNameChanged = false;
    // Table names belong to a connection, so a new name makes the current list out of date.
    FNeedEntities = true;
    try {
        UpdateEntities(false);
    } catch (const std::exception& e) {
        kx::HandleException(e);
    }
}

// ---- F: updates ------------------------------------------------------------------

void TBindDVDataSetFrame::UpdateDataSetConnections()
{
    TDVConnection* connection = CurrentConnection();
    for (TDVDataSet* d : {static_cast<TDVDataSet*>(FDVTable.get()), static_cast<TDVDataSet*>(FDVQuery.get())}) {
        // A data set that already uses the right connection is left alone and stays open.
        if (d->Connection == connection) continue;
        // Closed before the switch, so its rows don't outlive the connection they came from.
        if (d->Active()) d->Close();
        d->Connection = connection;
    }
}

void TBindDVDataSetFrame::UpdateConnectionNameBox()
{
    // FUpdating makes ConnectionNameChanged return at once, so showing a name isn't taken for an
    // edit by the user.
    FUpdating = true;
    const QString name =
        ConnectionComponent() ? ConnectionComponent()->ConnectionDefName() : FDVConnection->ConnectionDefName();
    ComboBoxConnectionName->setEditText(FConnectionNamesDictionary.value(name, name));
    FUpdating = false;
    Changed();
}

void TBindDVDataSetFrame::UpdateCommand(const QString& OldText)
{
    // Both data sets get the text whatever the type, so changing the type needs no copying. They
    // are closed first, because open rows would belong to the old command.
    const QString text = CommandText();
    if (FDVTable->Active()) FDVTable->Close();
    if (FDVQuery->Active()) FDVQuery->Close();
    FDVTable->TableName = text;
    FDVQuery->SQL = text;
    // Listeners hear of it just when the text becomes empty or stops being empty, which is what
    // IsComplete looks at: going from nothing to O reports a change, from O to OR doesn't.
    if (OldText.isEmpty() != text.isEmpty()) Changed();
}

void TBindDVDataSetFrame::UpdateNewConnection()
{
    const QString driver = DriverText();
    const QString name = ConnectionDefName();
    // Worked out before the assignments below, since it compares the old state with the new one.
    // As with the command text, just a switch between empty and filled counts as a change.
    const bool counts = FDVConnection->DriverName.isEmpty() != driver.isEmpty()
                        || FDVConnection->ConnectionDefName().isEmpty() != name.isEmpty();
    FUpdating = true;
    FLastDriverName = driver;
    FDVConnection->DriverName = driver;
    FDVConnection->SetConnectionDefName(name);
    FUpdating = false;
    if (counts) Changed();
}

// ---- G: validation and test --------------------------------------------------------

bool TBindDVDataSetFrame::IsComplete() { return !ConnectionDefName().isEmpty() && !CommandText().isEmpty(); }

// Checks the input, then tries the command by opening the data set, connecting first if necessary.
// Errors are shown here, so callers needn't report them. It can also return false without a
// message, when the open ends with no error text and the callback hasn't run.
bool TBindDVDataSetFrame::Validate()
{
    const TCount ignoring(FIgnoreFocusChange);
    if (ConnectionComponent() && ConnectionDefName().isEmpty() && ComboBoxConnectionName->isEnabled()) {
        ComboBoxConnectionName->setFocus();
        MessageDlg(SChooseConnectionName, mtError, mbOK);
        return false;
    }
    if (CommandText().isEmpty() && ComboBoxCommandText->isEnabled()) {
        ComboBoxCommandText->setFocus();
        MessageDlg(SSpecifyCommandText, mtError, mbOK);
        return false;
    }
    TDVDataSet* dataSet = DVCustomQuery();
    // An open data set is known to open.
    if (dataSet->Active()) return true;
    // Atomic because the callback that sets it is handed to a threaded open and may run outside
    // this thread.
    std::atomic<bool> passed{false};
    try {
        TDVConnection* connection = dataSet->Connection;
        if (!connection) throw EDatabaseError(QStringLiteral("The data set has no connection"));
        if (connection->Connected()) {
            passed = true;
        } else {
            QString error, user, password;
            BindDVOpenThread::TThreadedOpenDVConnectionDialog::OpenConnection(
                STestingConnection, connection, [&passed](TDVConnection*) { passed = true; }, error, user, password,
                1000);
            KeepLogin(connection, user, password);
            if (!error.isEmpty()) throw EDatabaseError(error);
        }
        if (passed) {
            // Opening is the real test, as it runs the command. Closing again leaves the data set
            // inactive, as it was found.
            dataSet->Open();
            dataSet->Close();
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    return passed;
}

void TBindDVDataSetFrame::TestCommand()
{
    bool ok;
    {
        const TCount ignoring(FIgnoreFocusChange);
        // Validate has already shown its own errors, so just success is announced below.
        ok = Validate();
    }
    if (ok) MessageDlg(STestSucceeded, mtInformation, mbOK);
}

void TBindDVDataSetFrame::KeepLogin(TDVConnection* Connection, const QString& User, const QString& Password)
{
    // What the threaded open's login was answered belongs to the design
    // connection, as what its own login event is answered does.
    if (Connection != FDVConnection.get() || (User.isEmpty() && Password.isEmpty())) return;
    setParam(FDVConnection->Params, QStringLiteral("User_Name"), User);
    setParam(FDVConnection->Params, QStringLiteral("Password"), Password);
    // A user name with a blank password makes this false. While the private connection is open,
    // that answer reaches CreateDVScope, which then switches off the login prompt of the new
    // connection.
    FPasswordRequired = !Password.isEmpty();
}

void TBindDVDataSetFrame::OnDVLogin(TDVConnection*, QString& User, QString& Password)
{
    // Without a login dialog the given user and password go back unchanged.
    if (!LoginDialogExProc) return;
    // The user name from an earlier login is offered first, and the one passed in serves when none
    // is stored.
    QString user = paramOf(FDVConnection->Params, QStringLiteral("User_Name"));
    if (user.isEmpty()) user = User;
    QString password;
    // A login that isn't confirmed is thrown as an error, so the open that asked for it can't go
    // on with blank values.
    if (!LoginDialogExProc(ConnectionDefName(), user, password, false))
        throw EDatabaseError(Format(BindDVOpenThread::SCannotConnect, {ConnectionDefName()}));
    setParam(FDVConnection->Params, QStringLiteral("User_Name"), user);
    setParam(FDVConnection->Params, QStringLiteral("Password"), password);
    FPasswordRequired = !password.isEmpty();
    // The answers go back to the connection as well as into its parameters, because the open in
    // progress takes them from these references.
    User = user;
    Password = password;
}

// A stored name is given out just while the private connection is open. Otherwise the result is
// empty, and CreateDVScope then adds no User_Name parameter.
QString TBindDVDataSetFrame::UserName()
{
    return FDVConnection->Connected() ? paramOf(FDVConnection->Params, QStringLiteral("User_Name")) : QString();
}

// Without an open connection nothing shows that a blank password works, so the answer is true and
// the new connection's login prompt is left as it is.
bool TBindDVDataSetFrame::PasswordRequired() { return FDVConnection->Connected() ? FPasswordRequired : true; }

} // namespace BindDVDataSetFrameUnit
