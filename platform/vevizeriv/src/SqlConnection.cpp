/*
 * Manages a database connection: its parameters, login, metadata queries, statements and trace
 * handlers. Opening loads the named entry from the registry file if needed, creates the backend
 * for the driver, asks for the login and then opens the backend. Metadata and statement methods
 * reach it through backend(), which opens the connection on demand. Params is shared by the
 * registry entry, the login and the settings object from ConnectionData, so a change made by one
 * shows up at the next open.
 */
#include "Backend.h"

#include "loom/Dialogs.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/LoginDialog.h"
#include "vevizeriv/Registry.h"
#include "vevizeriv/SqlExpr.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kUserName = QStringLiteral("User_Name");
const QString kPassword = QStringLiteral("Password");
const QString kConnectionDriverName = QStringLiteral("DriverName");

// Names are compared without case or outer spaces, so "user_name" is updated in place and no
// second entry is added for it.
void setParam(TStringList& params, const QString& name, const QString& value)
{
    for (int i = 0; i < params.Count(); ++i) {
        if (params.Names(i).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            params.SetValueFromIndex(i, value);
            return;
        }
    }
    params.Add(name + u'=' + value);
}

} // namespace

// The user name is prefilled but the password is not. Both references are written only after OK,
// so a cancelled dialog leaves the caller's values alone.
bool LoginDialog(const QString& caption, QString& user, QString& password)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Database Login"));
    auto* layout = new QFormLayout(&dialog);
    auto* userEdit = new QLineEdit(user, &dialog);
    userEdit->setObjectName(QStringLiteral("UserName"));
    auto* passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setObjectName(QStringLiteral("Password"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("Database: %1").arg(caption), static_cast<QWidget*>(nullptr));
    layout->addRow(QStringLiteral("&User Name:"), userEdit);
    layout->addRow(QStringLiteral("&Password:"), passwordEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (ShowModalForm(&dialog) != mrOk) return false;
    user = userEdit->text();
    password = passwordEdit->text();
    return true;
}

TLoginDialogExProc LoginDialogExProc = [](const QString& databaseName, QString& userName, QString& password,
                                          bool /*userNameReadOnly*/) {
    return LoginDialog(databaseName, userName, password);
};

const QString SLoginError = QStringLiteral("Cannot connect to database '%s'");

TSQLConnection::TSQLConnection(TComponent* owner) : TComponent(owner) {}

// Gives a closed connection without an owner, which the caller must delete. ParamsLoaded goes
// along with Params, so the copy doesn't read the registry file again and keeps parameters changed
// by hand. Trace handlers and the AfterConnect and AfterDisconnect events are not copied.
TSQLConnection* TSQLConnection::CloneConnection() const
{
    auto* copy = new TSQLConnection(nullptr);
    copy->driverName_ = driverName_;
    copy->connectionName_ = connectionName_;
    copy->Params.Assign(Params);
    copy->ParamsLoaded = ParamsLoaded;
    copy->LoginPrompt = LoginPrompt;
    copy->OnLogin = OnLogin;
    copy->TableScope = TableScope;
    return copy;
}

TSQLConnection::~TSQLConnection()
{
    // Closes the backend directly, so AfterDisconnect does not run on an object that is being
    // destroyed.
    if (backend_) backend_->close();
}

void TSQLConnection::SetDriverName(const QString& name)
{
    if (name == driverName_) return;
    Close();
    driverName_ = name;
}

void TSQLConnection::SetConnectionName(const QString& name)
{
    if (name == connectionName_) return;
    Close();
    connectionName_ = name;
    // Makes the next open load the new entry; until then Params still holds the old values.
    ParamsLoaded = false;
}

void TSQLConnection::LoadParamsFromIniFile(const QString& fileName)
{
    TRegistryFile file(fileName.isEmpty() ? GetConnectionRegistryFile(false) : fileName);
    file.Load();
    const TRegistrySection* section = file.Find(connectionName_);
    if (!section)
        throw TVEVizerivError(
            TVEVizerivErrorCodes::Failed,
            QStringLiteral("Connection \"%1\" not found in \"%2\"").arg(connectionName_, file.FileName()));
    // Reached only once the file has been read and the section found, so a failure before this
    // keeps the old parameters. From here the entry replaces them completely, including values set
    // by hand.
    Params.Clear();
    Params.AddStrings(section->Lines());
    const QString driver = section->Value(kConnectionDriverName);
    // A backend belongs to one driver, so a different driver in the entry closes the connection
    // before the name changes.
    if (!driver.isEmpty() && driver != driverName_) {
        Close();
        driverName_ = driver;
    }
    ParamsLoaded = true;
}

// A backend that exists but has lost its connection counts as not connected, so the next open
// builds a new one in its place.
bool TSQLConnection::Connected() const { return backend_ && backend_->isOpen(); }

void TSQLConnection::SetConnected(bool connected)
{
    if (connected == Connected()) return;
    if (connected) doConnect();
    else doDisconnect();
}

// Without LoginPrompt the parameters are used as they stand. An OnLogin handler takes the place of
// the dialog and edits Params itself. Cancelling the dialog throws EAbort, which ends doConnect
// before the backend is opened.
void TSQLConnection::login()
{
    if (!LoginPrompt) return;
    if (OnLogin) {
        OnLogin(this, Params);
        return;
    }
    QString user = vevizeriv::paramValue(Params, kUserName);
    QString password;
    if (!LoginDialog(connectionName_.isEmpty() ? driverName_ : connectionName_, user, password)) throw EAbort();
    setParam(Params, kUserName, user);
    setParam(Params, kPassword, password);
}

void TSQLConnection::doConnect()
{
    // Must come first, because the entry can change driverName_, from which the backend is
    // created, and because login shows and overwrites the loaded user name.
    if (!connectionName_.isEmpty() && !ParamsLoaded) LoadParamsFromIniFile();
    auto backend = vevizeriv::createBackend(driverName_);
    login();
    backend->open(Params);
    // Installed after open, so calls the backend makes while opening don't reach the handlers.
    backend->Trace = [this](const QString& sql) {
        // A handler may remove itself (or another) while it runs.
        const auto handlers = traceHandlers_;
        // Looping over the copy stays valid when the map changes. The lookup skips handlers
        // removed in the meantime, and those added during the loop are first called for the next
        // statement.
        for (const auto& [id, handler] : handlers)
            if (traceHandlers_.count(id)) handler(sql);
    };
    // The backend is stored only after a successful open; if anything above throws, the new one is
    // discarded.
    backend_ = std::move(backend);
    if (AfterConnect) AfterConnect(this);
}

void TSQLConnection::doDisconnect()
{
    if (!backend_) return;
    backend_->close();
    // Released before the event, so a handler that asks for Connected gets false.
    backend_.reset();
    if (AfterDisconnect) AfterDisconnect(this);
}

// Even a plain metadata query can therefore connect, show the login dialog or throw a connection
// error.
vevizeriv::Backend& TSQLConnection::backend()
{
    Open();
    return *backend_;
}

TDatabaseMetaData TSQLConnection::MetaData() { return backend().metaData(); }

QStringList TSQLConnection::GetSchemaNames() { return backend().schemaNames(); }

QStringList TSQLConnection::GetTableNames(const QString& schemaName, bool systemTables)
{
    return backend().tableNames(schemaName, TableScope, systemTables);
}

QStringList TSQLConnection::GetFieldNames(const QString& tableName, const QString& schemaName)
{
    return backend().fieldNames(tableName, schemaName);
}

QStringList TSQLConnection::GetIndexNames(const QString& tableName, const QString& schemaName)
{
    return backend().indexNames(tableName, schemaName);
}

QStringList TSQLConnection::GetKeyFieldNames(const QString& tableName, const QString& schemaName)
{
    return backend().primaryKeyFields(tableName, schemaName);
}

QStringList TSQLConnection::GetProcedureNames(const QString& packageName, const QString& schemaName)
{
    if (!packageName.isEmpty()) return backend().packageProcedureNames(packageName, schemaName);
    return backend().procedureNames(schemaName);
}

QStringList TSQLConnection::GetServerMethodNames() { return backend().serverMethodNames(); }

QStringList TSQLConnection::GetPackageNames(const QString& schemaName) { return backend().packageNames(schemaName); }

QStringList TSQLConnection::GetCommandTypes()
{
    QStringList types{QStringLiteral("Rud.SQL"), QStringLiteral("Rud.StoredProcedure"), QStringLiteral("Rud.Table"),
                      QStringLiteral("Rud.MetaData")};
    // The dialect is asked of the backend, so listing the command types opens the connection.
    if (backend().dialect() == TVEVizerivDialect::RezaVeza) types << QStringLiteral("Rud.ServerMethod");
    return types;
}

// Returns an object this connection owns, built on first use and rebuilt when the driver or
// connection name differs. The result is null without a driver name or when the driver yields no
// properties. Don't keep the pointer across a rebuild or ResetConnectionData.
TConnectionData* TSQLConnection::ConnectionData()
{
    if (driverName_.isEmpty()) {
        connectionData_.reset();
        return nullptr;
    }
    if (!connectionData_ || connectionData_->DriverName != driverName_
        || connectionData_->ConnectionName != connectionName_) {
        auto data = std::make_unique<TConnectionData>();
        data->SetDriver(driverName_);
        if (!data->Properties()) {
            connectionData_.reset();
            return nullptr;
        }
        // The stored entry is applied first and Params after it, so values set on this connection
        // win. If the entry cannot be read, Params alone is used.
        if (!ParamsLoaded && !connectionName_.isEmpty()) {
            // The named connection's entry, as an open would load it.
            try {
                data->LoadSettings(GetConnectionAdmin()->GetConnectionParams(connectionName_));
            } catch (const Exception&) {
            }
        }
        data->LoadSettings(Params.toQStringList());
        data->ConnectionName = connectionName_;
        // Hooked up after the settings are loaded, so loading does not write back into Params.
        // "UserName" is stored as "User_Name", the key login uses.
        data->OnSettingChanged = [this](const QString& name, const QString& value) {
            Params.SetValue(name == QLatin1String("UserName") ? QStringLiteral("User_Name") : name, value);
        };
        connectionData_ = std::move(data);
    }
    return connectionData_.get();
}

// Needed after Params has been edited directly, since ConnectionData compares only the two names
// and would return the old settings.
void TSQLConnection::ResetConnectionData() { connectionData_.reset(); }

int TSQLConnection::ExecuteDirect(const QString& sql) { return backend().execute(sql, nullptr, nullptr); }

int TSQLConnection::Execute(const QString& sql, TParams* params, std::unique_ptr<TDataSet>* result)
{
    vevizeriv::QueryRows rows;
    const int n = backend().execute(sql, params, result ? &rows : nullptr);
    if (result) {
        // No fields means the statement gave no data set, so the caller's pointer is cleared. A
        // query without matching rows still has fields and gives an open, empty data set.
        if (rows.fields.empty()) {
            result->reset();
        } else {
            auto ds = std::make_unique<vevizeriv::RowsDataSet>(std::move(rows));
            ds->Open();
            *result = std::move(ds);
        }
    }
    return n;
}

int TSQLConnection::AddTraceHandler(std::function<void(const QString& sql)> handler)
{
    // Numbers are not reused, so a stale id cannot remove a handler added later.
    const int id = ++nextTraceHandler_;
    traceHandlers_.emplace(id, std::move(handler));
    return id;
}

void TSQLConnection::RemoveTraceHandler(int id) { traceHandlers_.erase(id); }
