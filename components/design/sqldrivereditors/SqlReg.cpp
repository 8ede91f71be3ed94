// The SQL connection editor, MakeStorageNodeId and the package's
// registrations (SqlReg.h).
#include "sqldrivereditors/SqlReg.h"
#include "SqlDriverEditorsLog.h"
#include "rtl/Exceptions.h"

#include "sqldrivereditors/SQLProxyDesigner.h"
#include "sqldrivereditors/SqlDataSetEditors.h"
#include "sqldrivereditors/SqlFieldLink.h"
#include "sqldrivereditors/SqlMonitorEditors.h"
#include "sqldrivereditors/SqlParamsEditors.h"
#include "sqldrivereditors/SqlPropertyEditors.h"
#include "sqldrivereditors/SqlSprigs.h"

#include "hostcore/RegistrationList.h"
#include "hostdbdesign/ProxyModules.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ListEditors.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/PropertyCategories.h"
#include "loom/Dialogs.h"
#include "vevizeriv/Classes.h"
#include "vevizeriv/ConnectionAdmin.h"
#include "vevizeriv/ConnectionFactory.h"
#include "vevizeriv/SqlExpr.h"
#include "vevizeriv/SqlMonitor.h"

#include <QDir>
#include <QUuid>

namespace SqlReg {

namespace {

kx::RegistrationList gRegistrations;

// The personality that gets C++ client classes; any other gets a .pas unit.
const QString kCorvane = QStringLiteral("Corvane.Personality");

TSQLConnection* connectionOf(TComponent* c) { return dynamic_cast<TSQLConnection*>(c); }

bool isRezaVeza(const TSQLConnection& c)
{
    return c.DriverName().compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) == 0;
}

// An empty name counts as unknown without asking the admin. Saving and reloading parameters both
// depend on this test, so they leave the parameters of unregistered names alone.
bool knownConnection(const QString& name)
{
    if (name.isEmpty()) return false;
    return GetConnectionAdmin()->GetConnectionNames(QString()).contains(name);
}

QString personalityOf(const IPtr<IOTAProject>& project)
{
    // The project's own personality wins; a project that does not implement ICustomProject, or
    // reports an empty one, counts as Ornith.
    if (auto custom = Supports<ICustomProject>(project); custom && !custom->GetPersonality().isEmpty())
        return custom->GetPersonality();
    return QStringLiteral("Ornith.Personality");
}

// Algorithm D: client classes for the connection through the installed writer.
void generateClientClasses(TSQLConnection& connection, const IPtr<IDesigner>& designer)
{
    const IPtr<IOTAProject> project = TDesignTimeProxyModuleManager::GetCurrentModuleProject();
    const QString personality = personalityOf(project);
    const bool wasOpen = connection.Connected();
    struct Reclose {
        TSQLConnection& c;
        bool wasOpen;
        ~Reclose()
        {
            // A connection that was already open stays open. A failing close is logged and goes no
            // further, since an exception leaving the destructor would end the program.
            if (!wasOpen) {
                try {
                    c.Close();
                } catch (...) {
                    qCWarning(lcSqlDriverEditors) << "closing the connection again failed:" << currentExceptionText();
                }
            }
        }
    } reclose{connection, wasOpen};
    // Opened after the guard is set up, so an open that fails halfway is closed again too.
    connection.Open();
    QString uniqueId;
    // The manager is constructed with this id, so it has to be settled first.
    MakeStorageNodeId(project, &connection, uniqueId, designer);
    TDesignTimeProxyModuleManager manager(
        project, uniqueId,
        [&](const QString& folder, const QString& unit, TDesignTimeProxyGeneratedSource& source) {
            // Writes the sources for one unit, then names the files from folder and unit: out and
            // Api give out/Api.pas, or out/Api.cpp with out/Api.h for the C++ personality. With no
            // header to write, the interface file name is cleared.
            source = {};
            SQLProxyDesigner::GenerateProxy(&connection, unit, personality, source.ImplementationSource,
                                            source.InterfaceSource);
            const QString base = QDir(folder).filePath(unit);
            if (personality != kCorvane) {
                source.ImplementationFileName = base + QStringLiteral(".pas");
                source.InterfaceFileName.clear();
            } else {
                source.ImplementationFileName = base + QStringLiteral(".cpp");
                source.InterfaceFileName = base + QStringLiteral(".h");
            }
        },
        QString());
    manager.GenerateProxy();
}

} // namespace

const TComponentEditorClassInfo TSQLConnectionEditor::Class{
    QStringLiteral("TSQLConnectionEditor"),
    [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new TSQLConnectionEditor(c, d); }};

// Translates a verb's position into a fixed action from 0 to 4, as the later verbs shift with
// driver and parameters; -1 means no action. GetVerb and ExecuteVerb both switch on it, so caption
// and effect stay in step. GetVerbCount has to follow the same conditions.
int TSQLConnectionEditor::actionOf(int index)
{
    const int base = TComponentEditor::GetVerbCount();
    TSQLConnection* c = connectionOf(GetComponent());
    if (!c || index < base) return -1;
    int i = index - base;
    if (i < 2) return i;
    const bool generate = isRezaVeza(*c) && SQLProxyDesigner::CanGenerateProxy();
    if (generate && i == 2) return 2;
    // With no generate verb, position 2 becomes 3 (add or refresh) and position 3 becomes 4
    // (remove).
    if (!generate) ++i; // the later verbs move up by one
    if (c->Params.Count() == 0) return -1;
    const bool hasString = !c->Params.Values(QStringLiteral("ConnectionString")).isEmpty();
    if (i == 3) return 3;
    if (i == 4 && hasString) return 4;
    return -1;
}

int TSQLConnectionEditor::GetVerbCount()
{
    TSQLConnection* c = connectionOf(GetComponent());
    int n = TComponentEditor::GetVerbCount() + 2;
    if (!c) return n;
    // At most five verbs are added: two fixed ones, one for client classes and two for the
    // connection string. A driver without client classes, with parameters but no connection
    // string, gets 2 + 1 = 3.
    if (isRezaVeza(*c) && SQLProxyDesigner::CanGenerateProxy()) ++n;
    if (c->Params.Count() > 0) n += c->Params.Values(QStringLiteral("ConnectionString")).isEmpty() ? 1 : 2;
    return n;
}

QString TSQLConnectionEditor::GetVerb(int index)
{
    if (index < TComponentEditor::GetVerbCount()) return TComponentEditor::GetVerb(index);
    TSQLConnection* c = connectionOf(GetComponent());
    switch (actionOf(index)) {
    case 0: return SSaveConnectionParams;
    case 1: return SReloadConnectionParams;
    case 2: return SGenerateClientClasses;
    // One action, two captions: it adds the string when there is none and rebuilds it otherwise.
    // The connection is not null here, as actionOf returns -1 without one.
    case 3:
        return c->Params.Values(QStringLiteral("ConnectionString")).isEmpty() ? SAddConnectionString
                                                                              : SRefreshConnectionString;
    case 4: return SRemoveConnectionString;
    default: return {};
    }
}

void TSQLConnectionEditor::ExecuteVerb(int index)
{
    if (index < TComponentEditor::GetVerbCount()) return TComponentEditor::ExecuteVerb(index);
    TSQLConnection* c = connectionOf(GetComponent());
    // Called after a change, so an action that finds nothing to do leaves the design unmarked.
    auto modified = [this] {
        if (GetDesigner()) GetDesigner()->Modified();
    };
    switch (actionOf(index)) {
    case 0:
        // A name the admin does not list is skipped silently; this verb updates a stored
        // connection and does not create one.
        if (knownConnection(c->ConnectionName())) {
            GetConnectionAdmin()->ModifyConnection(c->ConnectionName(), c->Params.toQStringList());
            TVEVizerivConnectionFactory::GetConnectionFactory().Close();
            c->ResetConnectionData(); // the settings read what was stored
            modified();
        }
        break;
    case 1:
        // The factory is closed before the name is looked up, so this happens for an unknown name
        // too.
        TVEVizerivConnectionFactory::GetConnectionFactory().Close();
        if (knownConnection(c->ConnectionName())) {
            c->LoadParamsFromIniFile();
            // The loaded list can carry the connection's own name, which the ConnectionName
            // property already holds.
            if (const int i = c->Params.IndexOfName(QStringLiteral("ConnectionName")); i >= 0) c->Params.Delete(i);
            c->ResetConnectionData();
            modified();
        }
        break;
    // An abort ends quietly and has to be caught ahead of the general handler, which would show it
    // as an error.
    case 2: try { generateClientClasses(*c, GetDesigner());
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, mbOK);
        }
        break;
    case 3:
        // The string is built from Params, so it is refreshed only when they name a driver.
        if (!c->Params.Values(QStringLiteral("DriverName")).isEmpty()) {
            c->Params.SetValue(QStringLiteral("ConnectionString"), RefreshedConnectionString(*c));
            modified();
        }
        break;
    case 4:
        // An empty value counts as no connection string, so the remove verb disappears afterwards.
        c->Params.SetValue(QStringLiteral("ConnectionString"), QString());
        modified();
        break;
    default: break;
    }
}

// Joins the other parameters into one comma-separated line: DriverName=X, ConnectionString=old and
// Database=D give DriverName=X,Database=D.
QString RefreshedConnectionString(const TSQLConnection& connection)
{
    // The old connection string stays out: taking it in would nest it in
    // the new one with every refresh.
    TStringList others;
    for (int i = 0; i < connection.Params.Count(); ++i) {
        if (connection.Params.Names(i).compare(QLatin1String("ConnectionString"), Qt::CaseInsensitive) != 0)
            others.Add(connection.Params[i]);
    }
    // The comma list puts quotes around entries with spaces, and these are stripped here: the
    // entry Database=my db goes in without quotes.
    return others.CommaText().remove(QLatin1Char('"'));
}

// Gives the connection a lasting id under which its proxy is kept. A connection that has one keeps
// it; when a new id is made, a proxy entry stored under the old key, the joined parameters, is
// replaced by a lookup entry.
void MakeStorageNodeId(const IPtr<IOTAProject>& project, TSQLConnection* connection, QString& uniqueId,
                       const IPtr<IDesigner>& designer)
{
    bool isNew = false;
    if (connection->UniqueId.isEmpty()) {
        connection->UniqueId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        // The id is part of the connection, so the design has changed and needs saving.
        if (designer) designer->Modified();
        isNew = true;
    }
    uniqueId = connection->UniqueId;
    // The caller has its id by now; converting an old entry is tried only for a freshly made id
    // and with a project.
    if (!isNew || !project) return;
    TDesignTimeProxyNodeManager proxies(project, sRezaVezaProxyNode);
    const QDomElement storage = proxies.GetProjectStorageNode();
    if (storage.isNull()) return;
    QString key = connection->Params.Text();
    // The pair goes first, or it would become two semicolons: A=1 and B=2 on two lines give
    // A=1;B=2 with one semicolon between them, whatever the line ending.
    key.replace(QStringLiteral("\r\n"), QStringLiteral(";"))
        .replace(QLatin1Char('\n'), QLatin1Char(';'))
        .replace(QLatin1Char('\r'), QLatin1Char(';'));
    const QDomElement old = proxies.GetNodeForConnection(storage, key);
    if (old.isNull()) return;
    // The old entry's name is tied to the new id before the entry is removed, so the name is not
    // lost in between.
    TDesignTimeProxyNodeManager(project, sRezaVezaProxyLookupNode)
        .AddNode(old.attribute(QStringLiteral("Name")), uniqueId);
    proxies.RemoveNodeForConnection(storage, key);
}

const TSelectionEditorClassInfo TSQLConnectionSelectionEditor::Class{
    QStringLiteral("TSQLConnectionSelectionEditor"),
    [](const IPtr<IDesigner>& d) -> TBaseSelectionEditor* { return new TSQLConnectionSelectionEditor(d); }};

void TSQLConnectionSelectionEditor::RequiresUnits(const TGetStrProc& proc)
{
    proc(QStringLiteral("System.Classes"));
    TComponent* root = Designer() ? Designer()->GetRoot() : nullptr;
    if (!root) return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        auto* c = connectionOf(root->Components(i));
        if (!c) continue;
        QString unit = c->Params.Values(QStringLiteral("DriverUnit"));
        // The DriverUnit parameter comes first; the driver's registered properties are asked only
        // when it is empty.
        if (unit.isEmpty() && !c->DriverName().isEmpty()) {
            if (QObject* driver =
                    TVEVizerivConnectionFactory::GetConnectionFactory().GetDriverProperties(c->DriverName()))
                unit = driver->property("DriverUnit").toString();
        }
        if (!unit.isEmpty()) proc(unit);
        // This driver needs its shared unit plus one for the transport: http or https brings the
        // HTTP layer, any other protocol, an empty one included, the IP implementation, which is
        // IPPeerClient unless the parameters name another.
        if (isRezaVeza(*c)) {
            proc(QStringLiteral("Data.RUDCommon"));
            const QString protocol = c->Params.Values(QStringLiteral("CommunicationProtocol"));
            if (protocol.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
                || protocol.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
                proc(QStringLiteral("Data.RudHTTPLayer"));
            else {
                const QString ip = c->Params.Values(QStringLiteral("IPImplementationID"));
                proc(ip.isEmpty() ? QStringLiteral("IPPeerClient") : ip);
            }
        }
        TConnectionData* data = c->ConnectionData();
        // The connection's own driver was handled above, so the walk starts at the first delegate
        // and follows the chain to its end; delegates can be stacked, and each driver may bring
        // its own unit.
        for (TConnectionData* d = data ? data->Delegate() : nullptr; d; d = d->Delegate()) {
            if (QObject* driver =
                    TVEVizerivConnectionFactory::GetConnectionFactory().GetDriverProperties(d->DriverName)) {
                const QString delegateUnit = driver->property("DriverUnit").toString();
                if (!delegateUnit.isEmpty()) proc(delegateUnit);
            }
        }
    }
}

// Takes out the ValidatePeerCertificate row unless the driver is RezaVeza. This applies to a
// single selected connection; with several selected the list stays whole.
void TSQLConnectionSelectionEditor::FilterProperties(const IPtr<IDesignerSelections>& selection,
                                                     TPropertyList& properties)
{
    if (!selection || selection->GetCount() != 1) return;
    auto* c = dynamic_cast<TSQLConnection*>(selection->Get(0));
    if (!c || isRezaVeza(*c)) return;
    // Counts down because erase moves the later entries forward, which would make an upward loop
    // skip one.
    for (qsizetype i = qsizetype(properties.size()) - 1; i >= 0; --i) {
        if (properties[size_t(i)] && properties[size_t(i)]->GetName() == QLatin1String("ValidatePeerCertificate"))
            properties.erase(properties.begin() + i);
    }
}

void Register()
{
    // The classes have to be registered first, since the lookups below find them by name. Their
    // removal joins the same list as a handle, so finalization covers it too.
    RegisterVEVizerivClasses();
    gRegistrations << kx::RegistrationHandle([] { UnregisterVEVizerivClasses(); });
    const TPersistentClass connection = FindVEVizerivClass(QStringLiteral("TSQLConnection"));
    const TPersistentClass dataSet = FindVEVizerivClass(QStringLiteral("TSQLDataSet"));
    const TPersistentClass query = FindVEVizerivClass(QStringLiteral("TSQLQuery"));
    const TPersistentClass storedProc = FindVEVizerivClass(QStringLiteral("TSQLStoredProc"));
    // The data sets' common base (TCustomSQLDataSet) is their parent class.
    const TPersistentClass customDataSet = dataSet ? dataSet->Parent : nullptr;
    const QString string = QStringLiteral("string");
    const TPersistentClass table = FindVEVizerivClass(QStringLiteral("TSQLTable"));
    const TPersistentClass serverMethod = FindVEVizerivClass(QStringLiteral("TSqlServerMethod"));
    const TPersistentClass monitor = FindVEVizerivClass(QStringLiteral("TSQLMonitor"));
    gRegistrations << kx::addComponents(srSQL, {{connection, &typeid(TSQLConnection)},
                                                {dataSet, &typeid(TSQLDataSet)},
                                                {query, &typeid(TSQLQuery)},
                                                {storedProc, &typeid(TSQLStoredProc)},
                                                {table, &typeid(TSQLTable)},
                                                {serverMethod, &typeid(TSqlServerMethod)}})
                   << kx::addComponents(srSQL, {{monitor, &typeid(TSQLMonitor)}})
                   << kx::addPropertyEditor(string, monitor, QStringLiteral("FileName"),
                                            &TSQLMonitorFileNameProperty::Class)
                   << kx::addSprigType(monitor, &TSQLMonitorSprig::Class)
                   << kx::addSelectionEditor(monitor, &TSQLMonitorSelectionEditor::Class);
    // These rows bind an editor to a type, a class and a property name. The TParams row has
    // neither class nor name, so it is not tied to one component. The rows on customDataSet use
    // the base class, so that they need not be repeated for its descendants.
    gRegistrations
        << kx::addPropertyEditor(string, connection, QStringLiteral("DriverName"), &TSQLDriversProperty::Class)
        << kx::addPropertyEditor(string, connection, QStringLiteral("ConnectionName"), &TSQLConnectionsProperty::Class)
        << kx::addPropertyEditor(QStringLiteral("TStrings"), connection, QStringLiteral("Params"),
                                 &TValueListProperty::Class)
        << kx::addPropertyEditor(QStringLiteral("TParams"), nullptr, QString(), &TQueryParamsProperty::Class)
        << kx::addPropertyEditor(string, customDataSet, QStringLiteral("CommandText"), &TSQLEditProperty::Class)
        << kx::addPropertyEditor(string, table, QStringLiteral("TableName"), &TSQLTableNameProperty::Class)
        << kx::addPropertyEditor(string, storedProc, QStringLiteral("StoredProcName"),
                                 &TSQLStoredProcNameProperty::Class)
        << kx::addPropertyEditor(string, serverMethod, QStringLiteral("ServerMethodName"),
                                 &TSQLServerMethodNameProperty::Class)
        << kx::addPropertyEditor(string, storedProc, QStringLiteral("PackageName"), &TSQLPackageNameProperty::Class)
        << kx::addPropertyEditor(string, customDataSet, QStringLiteral("RudCommandType"),
                                 &TSQLRudCommandTypeProperty::Class)
        << kx::addPropertyEditor(string, customDataSet, QStringLiteral("SchemaName"), &TSQLSchemaNameProperty::Class)
        << kx::addPropertyEditor(string, customDataSet, QStringLiteral("SortFieldNames"),
                                 &TSQLSortFieldsNameProperty::Class)
        << kx::addPropertyEditor(string, table, QStringLiteral("IndexName"), &TSQLIndexNameProperty::Class)
        << kx::addPropertyEditor(string, table, QStringLiteral("IndexFieldNames"), &TIdxColNamesProperty::Class)
        << kx::addPropertyEditor(string, table, QStringLiteral("MasterFields"), &TSQLTableFieldLinkProperty::Class);
    gRegistrations << kx::addComponentEditor(connection, &TSQLConnectionEditor::Class)
                   << kx::addComponentEditor(dataSet, &TSqlDataSetEditor::Class)
                   << kx::addComponentEditor(storedProc, &TSqlStoredProcEditor::Class)
                   << kx::addComponentEditor(query, &TSqlQueryEditor::Class);
    // The patterns follow addDatabaseCategory: Connect* takes in the properties that start with
    // Connect, while ServerName must match in full. A pattern without a matching property adds
    // nothing.
    gRegistrations << addDatabaseCategory(connection, {QStringLiteral("Connect*"), QStringLiteral("ServerName"),
                                                       QStringLiteral("DriverName"), QStringLiteral("TransIsolation"),
                                                       QStringLiteral("LoginPrompt"), QStringLiteral("Param*")})
                   << addDatabaseCategory(dataSet, {QStringLiteral("Command*"), QStringLiteral("DataSource"),
                                                    QStringLiteral("Max*"), QStringLiteral("Param*"),
                                                    QStringLiteral("SortFieldNames"), QStringLiteral("SQL*")})
                   << addDatabaseCategory(query, {QStringLiteral("DataSource"), QStringLiteral("Max*"),
                                                  QStringLiteral("Param*"), QStringLiteral("SQL*")});
    gRegistrations << kx::addSelectionEditor(customDataSet, &TCustomSQLDataSetSelectionEditor::Class)
                   << kx::addSelectionEditor(connection, &TSQLConnectionSelectionEditor::Class)
                   << kx::addSprigType(connection, &TSQLConnectionSprig::Class)
                   << kx::addSprigType(dataSet, &TSqlDataSetSprig::Class)
                   << kx::addSprigType(query, &TSQLQuerySprig::Class) << kx::addSprigType(table, &TSQLTableSprig::Class)
                   << kx::addSprigType(storedProc, &TSQLStoredProcSprig::Class);
}

// Drops the handles that Register collected, which takes the editors, sprigs, categories and
// classes back out.
void finalization() { gRegistrations.reset(); }

} // namespace SqlReg
