/*
 * Edits a data set's SQL text together with its connection, schema name and table scope, by adding
 * a connection panel to an SQL edit form. EditSQL drives it: the constructor builds the panel,
 * FormShow loads the data set's present state, and ApplyTo writes the choices back after OK.
 * ActiveSqlConnection is the connection now chosen and PassedInSqlConnection the one the data set
 * came with; comparing them tells ApplyTo whether the connection has to be replaced.
 * GetDatabaseObjects gives the base form its table and field providers and refills the table list.
 * GetSqlConnection supplies a component the designer can use, creating one if the chosen
 * connection is not among its own.
 */
#include "sqldrivereditors/RudSqlEdit.h"

#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/SqlExpr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace RudSqlEdit {

namespace {

// The position of an item is its bit in TableScope: tsSynonym is 1, tsSysTable 2, tsTable 4 and
// tsView 8. Reordering the entries would change what scopeFrom and scopeBits read and write.
const char* const kScopeItems[] = {"tsSynonym", "tsSysTable", "tsTable", "tsView"};

// The schema a connection works in when none is named: the database of a
// server that calls its databases schemas; none elsewhere.
QString defaultSchemaName(TSQLConnection* connection)
{
    // Only an open connection is asked for its metadata; a null or closed one gives an empty name.
    if (!connection || !connection->Connected()) return {};
    if (connection->MetaData().Dialect == TVEVizerivDialect::MySQL)
        return connection->Params.Values(QStringLiteral("Database"));
    return {};
}

// The owner's name in front tells apart connections of the same name on different owners. Without
// an owner the bare name is used.
QString captionOf(const TSQLConnection* c)
{
    const TComponent* owner = c->Owner();
    return owner ? owner->Name() + u'.' + c->Name() : c->Name();
}

} // namespace

// Collects the root's named components whose class is componentClass or derives from it. Without a
// designer, a root or a class the list stays empty.
TCandidateList::TCandidateList(const IPtr<IDesigner>& designer, TPersistentClass componentClass)
{
    TComponent* root = designer ? designer->GetRoot() : nullptr;
    if (!root || !componentClass) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        const TPersistentClass cls = ClassOf(*c);
        if (!cls || !cls->InheritsFrom(componentClass) || c->Name().isEmpty()) continue;
        // The pointer kept is the one the designer returns for the name, and a name it does not
        // resolve is left out.
        if (TComponent* byName = designer->GetComponent(c->Name())) append(byName);
    }
}

TVEVizerivSqlEditForm::TVEVizerivSqlEditForm(TSQLDataSet* dataSet, QList<TSQLConnection*>& candidates)
    : LSqlDataSet(dataSet), LSqlConnections(candidates)
{
    setObjectName(QStringLiteral("RudSqlEditForm"));
    resize(512, 446);
    setMinimumHeight(480);
    MetaInfoSQLLabel->setText(QStringLiteral("S&QL:"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ConnectionPanel"));
    panel->setFixedHeight(80);
    auto* grid = new QGridLayout(panel);
    ConnectionComboBox = new QComboBox(panel);
    ConnectionComboBox->setObjectName(QStringLiteral("ConnectionComboBox"));
    SchemaNameComboBox = new QComboBox(panel);
    SchemaNameComboBox->setObjectName(QStringLiteral("SchemaNameComboBox"));
    // An editable box lets the user type a schema that is not listed, and setEditText, used
    // throughout this form, has an effect only on an editable box.
    SchemaNameComboBox->setEditable(true);
    TableScopeCheckListBox = new QListWidget(panel);
    TableScopeCheckListBox->setObjectName(QStringLiteral("TableScopeCheckListBox"));
    for (const char* item : kScopeItems) {
        auto* it = new QListWidgetItem(QLatin1String(item), TableScopeCheckListBox);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state, so it is set explicitly
        // even for unchecked.
        it->setCheckState(Qt::Unchecked);
    }
    GetTablesButton = new QPushButton(QStringLiteral("&Get Database Objects"), panel);
    GetTablesButton->setObjectName(QStringLiteral("GetTablesButton"));
    auto* connectionLabel = new QLabel(QStringLiteral("&Connection:"), panel);
    connectionLabel->setBuddy(ConnectionComboBox);
    auto* schemaLabel = new QLabel(QStringLiteral("&Schema Name:"), panel);
    schemaLabel->setBuddy(SchemaNameComboBox);
    auto* scopeLabel = new QLabel(QStringLiteral("Table Sc&ope:"), panel);
    scopeLabel->setBuddy(TableScopeCheckListBox);
    grid->addWidget(connectionLabel, 0, 0);
    grid->addWidget(ConnectionComboBox, 1, 0);
    grid->addWidget(schemaLabel, 0, 1);
    grid->addWidget(SchemaNameComboBox, 1, 1);
    grid->addWidget(scopeLabel, 0, 2);
    grid->addWidget(TableScopeCheckListBox, 1, 2);
    grid->addWidget(GetTablesButton, 1, 3);
    TopLayout()->addWidget(panel);

    SQLMemo->setPlainText(dataSet ? dataSet->CommandText : QString());
    // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
    // box in FormShow does not run ConnectionChanged.
    connect(ConnectionComboBox, &QComboBox::activated, this, [this](int index) {
        ConnectionChanged(index);
        Update();
    });
    connect(GetTablesButton, &QPushButton::clicked, this, [this] {
        try {
            GetDatabaseObjects();
        } catch (const Exception& e) {
            // The application's handler shows it; the dialog stays open.
            MessageDlg(e.Message(), mtError, mbOK);
        }
        Update();
    });
}

TVEVizerivSqlEditForm::~TVEVizerivSqlEditForm()
{
    // Connections the box holds that are not the caller's: none are made
    // here, so nothing is freed.
}

// Row i shows bit i of the connection's TableScope: a scope of 12 is 4 + 8 and checks tsTable and
// tsView. A null connection unchecks every row.
void TVEVizerivSqlEditForm::scopeFrom(const TSQLConnection* connection)
{
    for (int i = 0; i < TableScopeCheckListBox->count(); ++i)
        TableScopeCheckListBox->item(i)->setCheckState(
            connection && (connection->TableScope & (1u << i)) ? Qt::Checked : Qt::Unchecked);
}

// The inverse of scopeFrom: rows 2 and 3 checked give 4 | 8 = 12, and no checked row gives 0.
unsigned TVEVizerivSqlEditForm::scopeBits() const
{
    unsigned bits = 0;
    for (int i = 0; i < TableScopeCheckListBox->count(); ++i)
        if (TableScopeCheckListBox->item(i)->checkState() == Qt::Checked) bits |= 1u << i;
    return bits;
}

// Loads the data set's connection, scope, table name and schema into the form. The table list is
// filled only if the connection is already open; this method does not open it. It uses LSqlDataSet
// without a test, relying on EditSQL to turn a null data set away.
void TVEVizerivSqlEditForm::FormShow()
{
    SchemaNameComboBox->setEditText(LSqlDataSet->SchemaName);
    TSQLConnection* c = LSqlDataSet->SQLConnection;
    if (c) {
        ActiveSqlConnection = PassedInSqlConnection = c;
        scopeFrom(c);
        try {
            // The SQL may be unfinished, so a failure to find its table only leaves TableName
            // empty and the dialog still opens.
            TableName = GetTableNameFromQuery(LSqlDataSet->CommandText);
        } catch (...) {
            TableName.clear();
        }
    }
    // The connection box first: the lists load only with a connection chosen.
    const TComponent* dataSetOwner = LSqlDataSet->Owner();
    // A connection owned elsewhere, for example by another module, may be absent from the
    // candidates; it is added so that the box can show it as current.
    if (ActiveSqlConnection && ActiveSqlConnection->Owner() != dataSetOwner
        && !LSqlConnections.contains(ActiveSqlConnection))
        LSqlConnections.append(ActiveSqlConnection);
    ConnectionComboBox->clear();
    for (TSQLConnection* candidate : LSqlConnections) {
        // The pointer travels as void* in the item data, and ConnectionChanged casts it back to
        // the same type.
        ConnectionComboBox->addItem(captionOf(candidate), QVariant::fromValue(static_cast<void*>(candidate)));
        if (candidate == c) ConnectionComboBox->setCurrentIndex(ConnectionComboBox->count() - 1);
    }
    // A combo box makes the first item added its current one, so without a connection the choice
    // must be cleared again.
    if (!c) ConnectionComboBox->setCurrentIndex(-1);
    if (c && c->Connected()) {
        // Clearing and filling the box also changes its edit text, which is why each branch below
        // sets the text again.
        SchemaNameComboBox->clear();
        SchemaNameComboBox->addItems(c->GetSchemaNames());
        if (LSqlDataSet->SchemaName.isEmpty()) {
            const QString schema = defaultSchemaName(c);
            if (schema.isEmpty()) {
                // Reached when neither the data set nor the connection's default names a schema.
                // If the server has no schemas, the flag stops ApplyTo from storing the user name
                // shown here as the data set's schema.
                FDisableSchema = !c->MetaData().SupportsSchemas;
                SchemaNameComboBox->setEditText(c->Params.Values(QStringLiteral("User_Name")));
            } else {
                SchemaNameComboBox->setEditText(schema);
            }
        } else {
            SchemaNameComboBox->setEditText(LSqlDataSet->SchemaName);
        }
        // Comes last because it reads the schema name from the box.
        GetDatabaseObjects();
    }
}

// Switches the active connection and shows its default schema and scope. The table list is not
// refilled here; that is the work of GetDatabaseObjects.
void TVEVizerivSqlEditForm::ConnectionChanged(int index)
{
    if (index < 0 || index >= LSqlConnections.size()) return;
    ActiveSqlConnection = static_cast<TSQLConnection*>(ConnectionComboBox->itemData(index).value<void*>());
    SchemaNameComboBox->clear();
    SchemaNameComboBox->setEditText(defaultSchemaName(ActiveSqlConnection));
    scopeFrom(ActiveSqlConnection);
}

// Refills the schema list without losing the text in the box. A closed connection is opened first
// and stays open.
void TVEVizerivSqlEditForm::SchemaDropDown()
{
    if (!ActiveSqlConnection) return;
    const bool wasOpen = ActiveSqlConnection->Connected();
    if (!wasOpen) ActiveSqlConnection->Open();
    const QString text = SchemaNameComboBox->currentText();
    SchemaNameComboBox->clear();
    const QStringList schemas = ActiveSqlConnection->GetSchemaNames();
    SchemaNameComboBox->addItems(schemas);
    SchemaNameComboBox->setCurrentIndex(-1);
    SchemaNameComboBox->setEditText(text);
    // A name is suggested only if the connection was opened just now and the box is empty: the
    // default schema if there is one, otherwise the first in the list. The default is looked up
    // after Open because it is empty for a closed connection.
    if (!wasOpen && !schemas.isEmpty() && text.isEmpty()) {
        const QString schema = defaultSchemaName(ActiveSqlConnection);
        SchemaNameComboBox->setEditText(schema.isEmpty() ? schemas.first() : schema);
    }
}

// The lists are cleared before the test, so they end up empty when no connection is active. Scope,
// providers, quote character and schema name are all set before PopulateTableList.
void TVEVizerivSqlEditForm::GetDatabaseObjects()
{
    TableList->clear();
    FieldList->clear();
    if (!ActiveSqlConnection) return;
    ActiveSqlConnection->TableScope = scopeBits();
    LSqlDataSet->SQLConnection = ActiveSqlConnection;
    TSQLConnection* c = ActiveSqlConnection;
    // The providers without a schema are reset, leaving the two schema-aware ones below in force.
    GetTableNames = nullptr;
    GetFieldNames = nullptr;
    // Both lambdas hold the pointer itself, so a later change of ActiveSqlConnection reaches them
    // only when this method runs again.
    GetTableNamesForSchema = [c](const QString& schema) { return c->GetTableNames(schema); };
    GetFieldNamesForSchema = [c](const QString& table, const QString& schema) {
        return c->GetFieldNames(table, schema);
    };
    QuoteChar = c->Connected() ? QString(c->MetaData().QuoteStart) : QStringLiteral("\"");
    SchemaName = SchemaNameComboBox->currentText();
    PopulateTableList();
}

// Without a chosen connection the panel's button and scope list are disabled and names from an
// earlier connection are removed.
void TVEVizerivSqlEditForm::ActionUpdate()
{
    const bool chosen = ConnectionComboBox->currentIndex() >= 0;
    GetTablesButton->setEnabled(chosen);
    TableScopeCheckListBox->setEnabled(chosen);
    if (!chosen) {
        SchemaNameComboBox->setEditText(QString());
        TableList->clear();
        FieldList->clear();
    }
    TSQLEditForm::ActionUpdate();
}

// Writes the form's choices to the data set. An unchanged connection just receives the new scope;
// a changed one goes through GetSqlConnection first. In that branch ActiveSqlConnection is not
// null, since it departs from the passed-in one only through a choice in the box.
void TVEVizerivSqlEditForm::ApplyTo(const IPtr<IDesigner>& designer)
{
    if (!FDisableSchema) LSqlDataSet->SchemaName = SchemaNameComboBox->currentText();
    LSqlDataSet->CommandText = SQLMemo->toPlainText();
    if (ActiveSqlConnection != PassedInSqlConnection) {
        TSQLConnection* taken = GetSqlConnection(designer, LSqlDataSet, ActiveSqlConnection);
        // A newly made component does not yet refer to the chosen connection, so it is given its
        // connection name.
        if (taken != ActiveSqlConnection) taken->SetConnectionName(ActiveSqlConnection->ConnectionName());
        ActiveSqlConnection->TableScope = scopeBits();
        taken->TableScope = ActiveSqlConnection->TableScope;
        LSqlDataSet->SQLConnection = taken;
    } else if (PassedInSqlConnection) {
        PassedInSqlConnection->TableScope = scopeBits();
    }
}

// Returns the given connection if it is among the designer root's components. Otherwise, or for
// null, it has the designer create a new one, and throws if the result is not a TSQLConnection.
TSQLConnection* GetSqlConnection(const IPtr<IDesigner>& designer, TSQLDataSet* /*dataSet*/, TSQLConnection* connection)
{
    TPersistentClass cls = GetClass(QStringLiteral("TSQLConnection"));
    if (!cls) cls = FindVEVizerivClass(QStringLiteral("TSQLConnection"));
    if (connection) {
        const TCandidateList candidates(designer, cls);
        if (candidates.contains(connection)) return connection;
    }
    auto* made = dynamic_cast<TSQLConnection*>(designer->CreateComponent(cls));
    if (!made) throw Exception(QStringLiteral("Cannot create an SQL connection"));
    made->DesignInfo = 0; // left 0, top 0; a non-visual component is 1 x 1
    return made;
}

// Returns true only after OK, when ApplyTo has run. A null data set is refused before the form is
// built.
bool EditSQL(const QString& /*commandText*/, QList<TSQLConnection*>& candidates, TSQLDataSet* dataSet,
             const IPtr<IDesigner>& designer)
{
    if (!dataSet) return false;
    TVEVizerivSqlEditForm form(dataSet, candidates);
    if (form.Execute() != mrOk) return false;
    form.ApplyTo(designer);
    return true;
}

} // namespace RudSqlEdit
