// The veVizeriv components' string property editors
// (SqlPropertyEditors.h).
#include "sqldrivereditors/SqlPropertyEditors.h"

#include "hostdbdesign/SQLEditForm.h"

#include "sqldrivereditors/FldEdit.h"
#include "sqldrivereditors/RudSqlEdit.h"

#include "loom/Classes.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/MetaData.h"

#include <QApplication>
#include <QCursor>
#include <QMetaProperty>

namespace {

template <class E>
TPropertyEditorClassInfo propertyEditorClass(const char* name)
{
    return {QString::fromLatin1(name),
            [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* { return new E(designer, count); }};
}

// The hourglass for a scope; the previous cursor comes back however it ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one override and so take away an outer one.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Any one of a connection name, a driver name or a parameter makes a connection worth asking; a
// freshly placed one with none of them is treated like no connection at all.
bool usable(const TSQLConnection* c)
{
    return c && !(c->ConnectionName().isEmpty() && c->DriverName().isEmpty() && c->Params.Count() == 0);
}

TSQLConnection* ownConnection(TPersistent* component) { return dynamic_cast<TSQLConnection*>(component); }

} // namespace

// ---- the delegate ---------------------------------------------------------------------------------------------

int TSQLStringPropertyDelegate::GetCommandType() const { return FEditor->CommandType(); }

TPersistent* TSQLStringPropertyDelegate::GetComponent(int index) const { return FEditor->GetComponent(index); }

TSQLDataSet* TSQLStringPropertyDelegate::GetSQLDataSetComponent()
{
    return dynamic_cast<TSQLDataSet*>(GetComponent(0));
}

// Finds the connection behind the edited component: the component itself if it is a
// TSQLConnection, otherwise the one its data set refers to. A component that is itself the
// connection is handed back as it stands, even with open set; only a data set's connection is
// opened here. Null means that nothing usable was found.
TSQLConnection* TSQLStringPropertyDelegate::FindConnection(bool open)
{
    TPersistent* component = GetComponent(0);
    if (TSQLConnection* own = ownConnection(component)) return usable(own) ? own : nullptr;
    auto* dataSet = dynamic_cast<TSQLDataSet*>(component);
    TSQLConnection* c = dataSet ? dataSet->SQLConnection : nullptr;
    if (!usable(c)) return nullptr;
    if (open && !c->Connected()) c->Open();
    return c;
}

namespace {

// The catalog's names as the lists offer them: quoted where the dialect
// needs it (a name that looks quoted too), so that the data set, which
// unquotes a typed name once, reads exactly the catalog's name.
QStringList offered(TSQLConnection* connection, const QStringList& names)
{
    // The quoting rules come from the connection's metadata, which is read only while connected;
    // without it the names go out unchanged.
    if (!connection->Connected()) return names;
    const TDatabaseMetaData meta = connection->MetaData();
    QStringList list;
    for (const QString& n : names) list << QuoteIdentifierIfNeeded(meta, n);
    return list;
}

} // namespace

// Takes the data set's CommandText as the table name. That text and the schema name may be quoted,
// so both are unquoted for the catalog call, and the results are quoted again where needed.
void TSQLStringPropertyDelegate::GetIndexNames(TSQLConnection* connection, QStringList& list)
{
    TSQLDataSet* d = GetSQLDataSetComponent();
    if (!d) return;
    const TDatabaseMetaData meta = connection->MetaData();
    list << offered(connection, connection->GetIndexNames(UnquoteIdentifier(meta, d->CommandText),
                                                          UnquoteIdentifier(meta, d->SchemaName)));
}

// The key fields are read from the open data set, so an inactive one is opened for the read.
void TSQLStringPropertyDelegate::GetKeyNames(TSQLConnection*, QStringList& list)
{
    TSQLDataSet* d = GetSQLDataSetComponent();
    if (!d) return;
    const bool wasActive = d->Active();
    if (!wasActive) d->Open();
    // Closed again in every case: a table left open by a failed read keeps
    // its cursor and the connection busy.
    struct Reclose {
        TSQLDataSet* d;
        bool wasActive;
        ~Reclose()
        {
            if (!wasActive) d->Close();
        }
    } reclose{d, wasActive};
    list << d->GetKeyFieldNames();
}

void TSQLStringPropertyDelegate::GetTableNames(TSQLConnection* connection, QStringList& list)
{
    // The component need not be a data set; the schema name then goes out empty.
    TSQLDataSet* d = GetSQLDataSetComponent();
    list << offered(connection, connection->GetTableNames(d ? d->SchemaName : QString(), false));
}

void TSQLStringPropertyDelegate::GetProcedureNames(TSQLConnection* connection, QStringList& list)
{
    TSQLDataSet* d = GetSQLDataSetComponent();
    list << offered(connection,
                    connection->GetProcedureNames(d ? d->PackageName : QString(), d ? d->SchemaName : QString()));
}

void TSQLStringPropertyDelegate::GetCommandText(TSQLConnection* connection, QStringList& list)
{
    TSQLStringProperty::GetCommandText(connection, GetSQLDataSetComponent(), GetCommandType(), list);
}

// ---- the base editor ------------------------------------------------------------------------------------------

const TPropertyEditorClassInfo TSQLStringProperty::Class =
    propertyEditorClass<TSQLStringProperty>("TSQLStringProperty");

TSQLStringProperty::~TSQLStringProperty() = default;

TSQLStringPropertyDelegate* TSQLStringProperty::CreateDelegate() { return new TSQLStringPropertyDelegate(this); }

// Created at the first call and owned by this editor. The delegate points back to the editor and
// asks it for the component and the command type.
TSQLStringPropertyDelegate* TSQLStringProperty::Delegate()
{
    if (!FDelegate) FDelegate.reset(CreateDelegate());
    return FDelegate.get();
}

TSQLConnection* TSQLStringProperty::GetConnection(bool open)
{
    if (!open) return Delegate()->FindConnection(false);
    TWaitCursor wait;
    return Delegate()->FindConnection(true);
}

TPropertyAttributes TSQLStringProperty::GetAttributes()
{
    Activate(); // the inspector activates a row before it reads it
    // Command type 1 is a query, whose free text needs a dialog. Types 2 and 3 take a table or
    // procedure name from a list, which is not marked for sorting; the remaining kinds get a
    // sorted list.
    if (FPropertyType == typeSortFields || (FPropertyType == typeCommandText && FCommandType == 1))
        return {paDialog, paMultiSelect, paRevertable};
    if (FPropertyType == typeCommandText && (FCommandType == 2 || FCommandType == 3))
        return {paValueList, paMultiSelect};
    return {paValueList, paMultiSelect, paSortList};
}

void TSQLStringProperty::GetValueList(QStringList& list)
{
    Activate();
    TWaitCursor wait;
    // Drivers and connection names come from the connection admin, so these two lists must work
    // without reaching a server.
    const bool open = FPropertyType != typeDriverName && FPropertyType != typeConnectionName;
    FConnection = GetConnection(open);
    TSQLConnection* c = FConnection;
    if (FPropertyType == typeDriverName) {
        // The installed drivers do not depend on the connection; a new
        // connection (no driver yet) must be able to choose one.
        IPtr<IConnectionAdmin> admin = GetConnectionAdmin();
        for (const QString& driver : admin->GetDriverNames()) list << admin->GetDriverDisplayName(driver);
        return;
    }
    // Past this point a connection is required, even for connection names, which are listed for
    // its driver.
    if (!c) return;
    TSQLStringPropertyDelegate* d = Delegate();
    switch (FPropertyType) {
    case typeCommandText: d->GetCommandText(c, list); break;
    case typeKeyNames: d->GetKeyNames(c, list); break;
    case typeDriverName: break; // above
    case typeConnectionName: list << GetConnectionAdmin()->GetConnectionNames(c->DriverName()); break;
    case typeTableName: d->GetTableNames(c, list); break;
    case typeProcedureName: d->GetProcedureNames(c, list); break;
    case typeIndexName: d->GetIndexNames(c, list); break;
    case typePackageName: list << c->GetPackageNames(); break;
    case typeSchemaName: list << c->GetSchemaNames(); break;
    case typeRudCommandType: list << c->GetCommandTypes(); break;
    case typeServerMethodName: list << c->GetServerMethodNames(); break;
    // Sort fields are chosen in a dialog, see EditSQLText, and have no list.
    case typeSortFields: break;
    }
}

// Fills the list with tables (type 2) or procedures (type 3). For another type, or when the
// catalog has no names, the list is left untouched; otherwise its old content is replaced, unlike
// in the delegate's other getters, which append.
void TSQLStringProperty::GetCommandText(TSQLConnection* connection, TSQLDataSet* dataSet, int commandType,
                                        QStringList& list)
{
    if (!connection) return;
    const QString schema = dataSet ? dataSet->SchemaName : QString();
    QStringList names;
    if (commandType == 2) names = connection->GetTableNames(schema, false);
    else if (commandType == 3) names = connection->GetProcedureNames(QString(), schema);
    if (names.isEmpty()) return;
    if (!connection->Connected()) {
        list = names;
        return;
    }
    // The catalogs' names offered quoted where the dialect needs it (a name
    // that looks quoted, such as "KEEP" with its quotes, too): the data set
    // unquotes what it reads once.
    const TDatabaseMetaData meta = connection->MetaData();
    list.clear();
    for (const QString& n : std::as_const(names)) list << QuoteIdentifierIfNeeded(meta, n);
}

// ---- CommandText and SortFieldNames -------------------------------------------------------------------------

const TPropertyEditorClassInfo TSQLEditProperty::Class = propertyEditorClass<TSQLEditProperty>("TSQLEditProperty");

// Sets both the row's kind and its command type, on which GetAttributes and Edit decide. A
// component without a readable CommandType counts as a query. A stored 1 becomes 2, which
// GetCommandText answers with table names.
void TSQLEditProperty::Activate()
{
    FPropertyType = typeCommandText;
    FCommandType = 1;
    if (TPersistent* component = GetComponent(0)) {
        TPersistent* holder = nullptr;
        if (const TPropInfo* info = FindPropertyPath(*component, QStringLiteral("CommandType"), &holder);
            info && info->Get)
            FCommandType = info->Get(*holder).toInt() + 1; // the layer counts from ctQuery = 0
    }
}

// Completion needs names from the server, so the connection is opened here; the answer is no if
// none was found.
bool TSQLEditProperty::AutoFill()
{
    FConnection = GetConnection(true);
    return FConnection && FConnection->Connected();
}

void TSQLEditProperty::Edit()
{
    Activate();
    // Table and procedure names use the inherited edit; query text and sort fields need one of the
    // dialogs below.
    if (FPropertyType != typeSortFields && FCommandType != 1) TSQLStringProperty::Edit();
    else EditSQLText();
}

// Chooses among three dialogs: the field picker for sort fields when there is a connection, the
// SQL editor for data sets other than TInternalSQLDataSet, and the host's builder for the rest. In
// the first and the last, SetValue runs only after the dialog was accepted.
void TSQLEditProperty::EditSQLText()
{
    // GetAttributes also activates the row, so the kind and command type are current before they
    // are tested below.
    if (!GetAttributes().contains(paDialog)) return;
    QString value = GetValue();
    FConnection = GetConnection(false);
    TSQLDataSet* dataSet = Delegate()->GetSQLDataSetComponent();
    if (!dataSet) return;
    if (FConnection && FPropertyType == typeSortFields) {
        TSQLConnection* c = FConnection;
        // GetConnection(false) did not open it, but the field names come from the server.
        c->Open();
        const QString quote = dataSet->QuoteChar();
        FTableName.clear();
        try {
            // A query that cannot be parsed leaves the name empty, and the next test then ends the
            // edit without a message.
            FTableName = GetTableNameFromQuery(dataSet->CommandText);
        } catch (const Exception&) {
        }
        if (FTableName.isEmpty()) return;
        const FldEdit::TGetFieldNamesForSchemaProc fields = [c](const QString& table, const QString& schema,
                                                                TStringList& list) {
            // The name taken from the query may be quoted; the catalog is asked with the plain
            // one.
            list.Assign(c->GetFieldNames(UnquoteIdentifier(c->MetaData(), table), schema));
        };
        if (FldEdit::EditFields(value, FTableName, fields, QString(), quote)) SetValue(value);
        return;
    }
    if (!dynamic_cast<TInternalSQLDataSet*>(dataSet)) {
        QList<TSQLConnection*> connections;
        // The connections offered are those that share the data set's owner; without an owner the
        // list stays empty.
        if (TComponent* owner = dataSet->Owner()) {
            for (int i = 0; i < owner->ComponentCount(); ++i)
                if (auto* c = dynamic_cast<TSQLConnection*>(owner->Components(i))) connections << c;
        }
        if (RudSqlEdit::EditSQL(value, connections, dataSet, Designer()) && Designer()) Designer()->Modified();
        return;
    }
    // A simple data set's own command: the host's builder over its connection.
    if (!FConnection) return;
    TSQLConnection* c = FConnection;
    const QString quote = dataSet->QuoteChar();
    FTableName.clear();
    if (!dataSet->CommandText.isEmpty()) FTableName = GetTableNameFromQuery(dataSet->CommandText);
    const QString schema = dataSet->SchemaName;
    if (::EditSQL(
            value, [c, schema] { return c->GetTableNames(schema, false); },
            [c](const QString& table) { return c->GetFieldNames(UnquoteIdentifier(c->MetaData(), table)); }, FTableName,
            quote, schema))
        SetValue(value);
}

// ---- the subclasses -------------------------------------------------------------------------------------------

#define KX_SQL_KIND(Name, Kind)                                                                                        \
    const TPropertyEditorClassInfo Name::Class = propertyEditorClass<Name>(#Name);                                     \
    void Name::Activate() { FPropertyType = Kind; }
void TSQLSortFieldsNameProperty::Activate()
{
    // The base call sets the command type but also the command-text kind, so the sort-field kind
    // has to be set after it.
    TSQLEditProperty::Activate();
    FPropertyType = typeSortFields;
}
const TPropertyEditorClassInfo TSQLSortFieldsNameProperty::Class =
    propertyEditorClass<TSQLSortFieldsNameProperty>("TSQLSortFieldsNameProperty");
// Each of these lines gives a class its record, named after the class itself, and an Activate that
// sets the row's kind alone. GetValueList then picks the matching delegate or connection call by
// that kind.
KX_SQL_KIND(TIdxColNamesProperty, typeKeyNames)
KX_SQL_KIND(TSQLIndexNameProperty, typeIndexName)
KX_SQL_KIND(TSQLTableNameProperty, typeTableName)
KX_SQL_KIND(TSQLStoredProcNameProperty, typeProcedureName)
KX_SQL_KIND(TSQLPackageNameProperty, typePackageName)
KX_SQL_KIND(TSQLSchemaNameProperty, typeSchemaName)
KX_SQL_KIND(TSQLRudCommandTypeProperty, typeRudCommandType)
KX_SQL_KIND(TSQLServerMethodNameProperty, typeServerMethodName)
#undef KX_SQL_KIND

// ---- drivers and named connections ------------------------------------------------------------------------

const TPropertyEditorClassInfo TSQLDriversProperty::Class =
    propertyEditorClass<TSQLDriversProperty>("TSQLDriversProperty");
const TPropertyEditorClassInfo TSQLConnectionsProperty::Class =
    propertyEditorClass<TSQLConnectionsProperty>("TSQLConnectionsProperty");

TPropertyAttributes TSQLDriversProperty::GetAttributes()
{
    TPropertyAttributes a = TSQLStringProperty::GetAttributes();
    TSQLConnection* c = ownConnection(GetComponent(0));
    // The connection's settings appear as sub-rows once a driver is named; GetProperties supplies
    // them.
    if (c && !c->DriverName().isEmpty()) a << paSubProperties << paVolatileSubProperties;
    return a;
}

// The property stores the driver's registered name but shows its display name; SetValue is the way
// back.
QString TSQLDriversProperty::GetValue()
{
    const QString driver = TSQLStringProperty::GetValue();
    if (driver.isEmpty()) return {};
    try {
        return GetConnectionAdmin()->GetDriverDisplayName(driver);
    } catch (const Exception&) {
        return driver; // no registry files: the stored name
    }
}

void TSQLDriversProperty::SetValue(const QString& value)
{
    // Text that is no driver's display name is kept as typed. If driver A is shown as Driver A,
    // choosing Driver A stores A, and typing A stores A as well.
    QString driver = value;
    try {
        IPtr<IConnectionAdmin> admin = GetConnectionAdmin();
        for (const QString& name : admin->GetDriverNames()) {
            if (admin->GetDriverDisplayName(name) == value) {
                driver = name;
                break;
            }
        }
    } catch (const Exception&) {
        // Without the registry files the text is stored as typed.
    }
    TSQLStringProperty::SetValue(driver);
}

void TSQLDriversProperty::GetProperties(const TGetPropProc& proc)
{
    TSQLConnection* c = ownConnection(GetComponent(0));
    if (TConnectionData* data = c ? c->ConnectionData() : nullptr) GetConnectionDataProperties(Designer(), data, proc);
}

QString TSQLConnectionsProperty::GetName()
{
    QString name = TSQLStringProperty::GetName();
    TSQLConnection* c = ownConnection(GetComponent(0));
    // A star marks modified connection data, so a row named ConnectionName is then shown as
    // ConnectionName*.
    if (TConnectionData* data = c ? c->ConnectionData() : nullptr; data && data->Modified()) name += QLatin1Char('*');
    return name;
}
