/*
 * Builds the veVizeriv branch of the data explorer and carries out its menu commands. buildTree
 * describes the branch largely as text expressions, such as Commands.DropTable(Connection, Obj),
 * so names in those strings have to match methods of the node and command classes. The factory,
 * the commands, the root and its registered flag belong together: they are taken down as one set,
 * root first, before buildTree makes new ones. A command that works on a connection does nothing
 * when it is handed some other object. Register sets the tree up and finalization takes it down.
 */
#include "dbviewquilldriver/RUDExplorerNodes.h"

#include "dbviewquilldriver/DataViewFrameForm.h"
#include "dbviewquilldriver/MethodsFrameForm.h"
#include "dbviewquilldriver/ModifyConnectionForm.h"
#include "dbviewquilldriver/NodeInspector.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/TableEditFrameForm.h"
#include "dbviewquilldriver/VEVizerivServices.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "dbviewservices/DriverCommands.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostcore/Registrations.h"
#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/DesignRegistry.h"
#include "loom/Dialogs.h"

#include <memory>

namespace RUDExplorerNodes {

using namespace VeVizerivObjects;
using VEVizerivServices::TVEVizerivServices;

namespace {

// Factory and commands are owned here, while the tree is given plain pointers to them. The root
// therefore has to be unregistered before either is freed.
std::unique_ptr<TVEVizerivNodeFactory> gNodeFactory;
std::unique_ptr<TVEVizerivCommands> gCommands;
IPtr<IOTADataExplorerItem> gRoot;
kx::RegistrationHandle gPropertyEditor;
// The plug-in's own package: the root is registered as its own, also when
// a driver package's call rebuilds the tree, so that it goes with the
// plug-in and not with the package that asked for the rebuild.
QString gOwnPackage;
// A separate flag, so that whether the package was recorded does not have to be read from the name
// itself.
bool gOwnPackageKnown = false;
// True from a completed RegisterRootNode until the tree is dropped. registerRoot uses it to
// register once, and dropTree to unregister only what was registered.
bool gRootRegistered = false;
// A tree built before the data-explorer service was added waits for the
// main form to register its root.
kx::RegistrationHandle gPendingRoot;

using DriverCommands::AskConnectionName;
using DriverCommands::FormatText;
using DriverCommands::OpenTab;
using DriverCommands::Quoted;
using DriverCommands::Service;

// The explorer gets a function that makes the frame, and the initialising function cast its widget
// back with static_cast. Both have to name the same Frame class, because that cast is not checked.
template <class Frame>
TFrameClass frameClass()
{
    return [](QWidget* parent) -> QWidget* { return new Frame(parent); };
}

void tableEvents(TableEditFrameForm::TTableEditFrame* frame)
{
    // The connection keeps the table list it read: the Tables category is
    // refreshed too, which reads the list anew, so the new table shows.
    frame->OnTableCreated = [](TableIntf::TConnectionObject* conn, const QString&) {
        if (const auto s = Service()) {
            s->RefreshNode(conn, {}, true);
            s->RefreshChildNode(conn, {}, RUDExplorerResStrs::sTablesNode, true);
        }
    };
    frame->OnTableAltered = [](TableIntf::TConnectionObject* conn, const QString& name) {
        // After an alteration only the node with the table's name is refreshed, not the whole
        // category.
        if (const auto s = Service()) s->RefreshChildNode(conn, {}, name, true);
    };
}

// Chooses by the object's run-time class and not by the driver: a server method goes to the DS
// admin, any other method object to the RUD admin.
IPtr<TableIntf::IMethodAdmin> methodAdminFor(TConnectionObject* conn, TMethodObject* method)
{
    if (dynamic_cast<TServerMethodObject*>(method)) return TVEVizerivServices::GetDSMethodAdmin(conn);
    return TVEVizerivServices::GetRudMethodAdmin(conn);
}

// Used for procedures and server methods alike. Both bind their node to the name Obj, which the
// expressions here depend on.
void addParametersOf(const IPtr<TExprStaticNodeItem>& method)
{
    auto params = method->AddCollectionItem(QStringLiteral("Parameter"), QStringLiteral("Obj.GetParameterNodes()"));
    params->SetRefreshValue(TDEValueRec(QStringLiteral("Obj.DiscardParameterNodes()")));
    params
        ->AddStaticItem(QStringLiteral("Parameter"), QStringLiteral("Parameter.Name"), QStringLiteral("Parameter.Name"))
        ->SetImageIndex(piFields);
}

// Can be called repeatedly: without a service, without a root, or with the root already registered
// it does nothing.
void registerRoot()
{
    if (const auto s = Service(); s && gRoot && !gRootRegistered) {
        const kx::PackageScope asPlugIn(gOwnPackage);
        s->RegisterRootNode(gRoot);
        // Set after the call, so that an exception from it leaves the root marked as not
        // registered.
        gRootRegistered = true;
    }
}

// Expects the former tree to be gone. Factory and commands are created first because
// AddDriverItems takes pointers to them; that same call also supplies gRoot.
void buildTree()
{
    gNodeFactory = std::make_unique<TVEVizerivNodeFactory>();
    gCommands = std::make_unique<TVEVizerivCommands>();
    auto driver =
        DriverCommands::AddDriverItems(QStringLiteral("\"veVizeriv\""), gNodeFactory.get(), gCommands.get(), gRoot);
    // False for the entry whose name is the files-not-found text. That entry is a message and not
    // a driver, so refreshing or adding a connection makes no sense on it.
    const QString notMessage = QStringLiteral("Driver.Name <> ") + Quoted(RUDExplorerResStrs::sRUDFilesNotFound);
    driver->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu),
                       QStringLiteral("Commands.RefreshConnections(Driver, _Item)"), QString(), notMessage);
    driver->AddCommand(Quoted(RUDExplorerResStrs::sAddNewConnectionMenu),
                       QStringLiteral("Commands.AddConnection(Driver)"), QString(), notMessage);

    auto connection = DriverCommands::AddConnectionItems(
        driver, {{RUDExplorerResStrs::sSQLWindowMenu, QStringLiteral("Commands.OpenSQLWindow(Connection)")},
                 {RUDExplorerResStrs::sCloseMenu, QStringLiteral("Commands.CloseConnection(Connection)")},
                 {RUDExplorerResStrs::sRefreshMenu, QStringLiteral("Commands.RefreshConnection(Connection, _Item)")},
                 {RUDExplorerResStrs::sModifyMenu, QStringLiteral("Commands.ModifyConnection(Connection)")},
                 {RUDExplorerResStrs::sRenameMenu, QStringLiteral("Commands.RenameConnection(Connection)")},
                 {RUDExplorerResStrs::sDeleteMenu, QStringLiteral("Commands.DeleteConnection(Connection)")}});
    DriverCommands::AddNodeStreams(connection);

    const QString refreshNodes = QStringLiteral("Commands.RefreshNodes(Connection, _Item, True)");
    // Tables, views and procedures are enabled for each driver other than RezaVeza. A RezaVeza
    // connection needs a ServerConnection as well: with none set, both arguments of IfAny are
    // false and the three categories are disabled.
    const QString withTables = QStringLiteral(
        "IfAny(UpperCase(Driver.Name) <> \"REZAVEZA\", Connection.Properties.Values[\"ServerConnection\"] <> \"\")");
    const auto category = [&](const QString& caption, int image, const QString& enabled) {
        // The quoted caption is given for both expressions. Commands later pass the same caption
        // constant to RefreshChildNode to find the category, so the two have to stay alike.
        auto item = connection->AddStaticItem(QString(), Quoted(caption), Quoted(caption));
        item->SetImageIndex(image);
        item->SetEnabledValue(TDEValueRec(enabled));
        return item;
    };
    const auto objects = [](const IPtr<TExprStaticNodeItem>& parent, const char* kind) {
        // The kind is put into both expressions: "Table" gives Connection.GetTableNodes() and, for
        // a refresh, Connection.DiscardTableNodes(). A new kind needs both methods on the
        // connection.
        auto list = parent->AddCollectionItem(QStringLiteral("Obj"),
                                              QStringLiteral("Connection.Get%1Nodes()").arg(QLatin1String(kind)));
        list->SetRefreshValue(TDEValueRec(QStringLiteral("Connection.Discard%1Nodes()").arg(QLatin1String(kind))));
        auto obj = list->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
        DriverCommands::AddNodeStreams(obj);
        return obj;
    };

    auto tables = category(RUDExplorerResStrs::sTablesNode, piTables, withTables);
    tables->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    // The nil arrives in CreateNewTable as a null table, which starts it with one new field. The
    // New Similar command below passes Obj, so that the fields of that table are the starting
    // point.
    tables->AddCommand(Quoted(RUDExplorerResStrs::sNewTableMenu),
                       QStringLiteral("Commands.CreateNewTable(Connection, nil)"));
    auto table = objects(tables, "Table");
    table->AddCommand(Quoted(RUDExplorerResStrs::sViewMenu), QStringLiteral("Commands.RetrieveData(Connection, Obj)"));
    table->AddCommand(Quoted(RUDExplorerResStrs::sAlterMenu), QStringLiteral("Commands.AlterTable(Connection, Obj)"));
    table->AddCommand(Quoted(RUDExplorerResStrs::sNewSimilarMenu),
                      QStringLiteral("Commands.CreateNewTable(Connection, Obj)"));
    table->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    table->AddCommand(Quoted(RUDExplorerResStrs::sDropMenu), QStringLiteral("Commands.DropTable(Connection, Obj)"));
    auto indices = table->AddStaticItem(QString(), Quoted(RUDExplorerResStrs::sIndicesNode),
                                        Quoted(RUDExplorerResStrs::sIndicesNode));
    indices->SetImageIndex(piIndexes);
    // The index list is nested in the table, so its expressions start from Obj, the table; below
    // it each index is bound to the name Index.
    auto indexList = indices->AddCollectionItem(QStringLiteral("Index"), QStringLiteral("Obj.GetIndexNodes()"));
    indexList->SetRefreshValue(TDEValueRec(QStringLiteral("Obj.DiscardIndexNodes()")));
    auto index =
        indexList->AddStaticItem(QStringLiteral("Index"), QStringLiteral("Index.Name"), QStringLiteral("Index.Name"));
    index->SetImageIndex(piIndexes);
    // The fields of an index are read through Index; the call after this one adds the table's own
    // fields through Obj.
    DriverCommands::AddFieldItems(index, QStringLiteral("Index.GetFieldNodes()"),
                                  QStringLiteral("Index.DiscardFieldNodes()"));
    DriverCommands::AddFieldItems(table, QStringLiteral("Obj.GetFieldNodes()"),
                                  QStringLiteral("Obj.DiscardFieldNodes()"));

    auto views = category(RUDExplorerResStrs::sViewsNode, piViews, withTables);
    views->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    auto view = objects(views, "View");
    view->AddCommand(Quoted(RUDExplorerResStrs::sViewMenu), QStringLiteral("Commands.RetrieveData(Connection, Obj)"));
    view->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    DriverCommands::AddFieldItems(view, QStringLiteral("Obj.GetFieldNodes()"),
                                  QStringLiteral("Obj.DiscardFieldNodes()"));

    // Procedures follow the same condition as tables and views, so all three categories are
    // enabled or disabled together.
    auto procedures = category(RUDExplorerResStrs::sProceduresNode, piStoredProc, withTables);
    procedures->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    auto procedure = objects(procedures, "Procedure");
    procedure->AddCommand(Quoted(RUDExplorerResStrs::sViewMenu),
                          QStringLiteral("Commands.OpenMethod(Connection, Obj)"));
    procedure->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    procedure->AddCommand(Quoted(RUDExplorerResStrs::sDropMenu),
                          QStringLiteral("Commands.DropMethod(Connection, Obj)"));
    addParametersOf(procedure);

    // Enabled by the driver alone; ServerConnection plays no part, unlike in the three categories
    // above.
    auto methods = category(RUDExplorerResStrs::sMethodsNode, piServerMethods,
                            QStringLiteral("UpperCase(Driver.Name) = \"REZAVEZA\""));
    methods->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    auto method = objects(methods, "ServerMethod");
    method->AddCommand(Quoted(RUDExplorerResStrs::sViewMenu), QStringLiteral("Commands.OpenMethod(Connection, Obj)"));
    method->AddCommand(Quoted(RUDExplorerResStrs::sRefreshMenu), refreshNodes);
    addParametersOf(method);

    registerRoot();
    // If the service was not there yet and the main form is still to come, one handler is set up
    // to try again. It reads gRoot when it runs, so after several rebuilds it registers the newest
    // tree; the check on gPendingRoot prevents a second handler.
    if (!gRootRegistered && !kx::mainFormWasCreated() && !gPendingRoot)
        gPendingRoot = kx::addHandler(MainFormCreated(), [] { registerRoot(); });
}

// Takes the tree away: the root unregistered, the nodes of the given
// objects deleted, the objects freed.
void dropTree(const QList<QObject*>& deleted)
{
    // The explorer is told while the objects still exist. Without a service there is nothing to
    // tell, and the objects are freed all the same.
    if (const auto s = Service()) {
        if (gRoot && gRootRegistered) s->UnregisterRootNode(gRoot);
        for (QObject* o : deleted)
            if (o) s->DeleteNode(o);
    }
    // Freed only after the root is unregistered, since the tree's expressions refer to both
    // objects.
    gCommands.reset();
    gNodeFactory.reset();
    gRoot = nullptr;
    gRootRegistered = false;
}

} // namespace

// ---- the commands ----

void TVEVizerivCommands::ReloadRUDDrivers(QObject* AVEVizerivNodeFactory)
{
    // Repeats the steps of dropTree instead of calling it: dropTree would free gCommands, and with
    // it the object whose method is running, before the method returned.
    if (const auto s = Service()) {
        s->DeleteNode(gCommands.get());
        s->DeleteNode(gNodeFactory.get());
        if (AVEVizerivNodeFactory) s->DeleteNode(AVEVizerivNodeFactory);
        if (gRoot && gRootRegistered) s->UnregisterRootNode(gRoot);
    }
    gRootRegistered = false;
    // This object is one of those rebuilt: it goes once the call is over.
    gCommands.release()->deleteLater();
    gNodeFactory.reset();
    gRoot = nullptr;
    buildTree();
}

// The connection is stored first, then its node is selected and the modify dialog opened on it.
// Cancelling that dialog leaves the new connection in place with the parameters it was created
// with.
void TVEVizerivCommands::AddConnection(QObject* DriverObj)
{
    auto* driver = qobject_cast<TDriverObject*>(DriverObj);
    if (!driver) return;
    const auto config = TVEVizerivServices::GetConnectionConfigAdmin();
    const QString name = AskConnectionName(
        FormatText(RUDExplorerResStrs::sAddConnection, {driver->GetName()}), RUDExplorerResStrs::sAddConnPrompt,
        QString(), config->GetConnectionNames(driver->GetName()), RUDExplorerResStrs::sConnectionNameExists);
    // An empty name ends the command before anything is stored.
    if (name.isEmpty()) return;
    config->AddNewConnection(driver->GetName(), name);
    if (const auto s = Service()) s->SelectNewChildNode(driver, {}, name);
    if (TConnectionObject* conn = driver->GetConnectionObject(name)) ModifyConnection(conn);
}

void TVEVizerivCommands::ModifyConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    // The dialog hands its changes to the connection itself on OK, so the modal result is not
    // looked at here.
    ModifyConnectionForm::TModifyForm form;
    form.ShowProperties(conn);
    ShowModalForm(&form);
}

void TVEVizerivCommands::DeleteConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    // Anything but an explicit Yes, closing the box included, leaves the connection alone.
    if (MessageDlg(FormatText(RUDExplorerResStrs::sDeleteConnConfirm, {conn->GetName()}), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // The stored connection goes before its node: if the removal throws, the node stays in the
    // tree.
    TVEVizerivServices::GetConnectionConfigAdmin()->DeleteConnection(conn->GetName());
    if (const auto s = Service()) s->DeleteNode(conn);
}

void TVEVizerivCommands::RenameConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    const QString driver = conn->Driver()->GetName();
    // The present name is offered to start from, and the names under the same driver are passed
    // along so that one already in use can be refused.
    const QString name = AskConnectionName(FormatText(RUDExplorerResStrs::sRenameConnection, {driver}),
                                           RUDExplorerResStrs::sRenameConnPrompt, conn->GetName(),
                                           TVEVizerivServices::GetConnectionConfigAdmin()->GetConnectionNames(driver),
                                           RUDExplorerResStrs::sConnectionNameExists);
    if (name.isEmpty()) return;
    conn->SetConnectionName(name);
    if (const auto s = Service()) s->RefreshNode(conn, {}, false);
}

// The call is qualified because the plain name would find this member first and call itself
// without end.
void TVEVizerivCommands::OpenSQLWindow(QObject* ConnObj) { RUDExplorerNodes::OpenSQLWindow(ConnObj); }

void TVEVizerivCommands::RefreshConnection(QObject* ConnObj, QObject* AItem)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    const bool rezaveza = conn->Driver()->GetName().compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) == 0;
    // The name test is false only for "ServerMethods" under a driver other than RezaVeza, the case
    // in which buildTree disables the methods category.
    DriverCommands::RefreshConnection(
        *conn, AItem,
        [rezaveza](const IPtr<IOTADataExplorerItem>&, const QString& name) {
            return rezaveza || name.compare(QLatin1String("ServerMethods"), Qt::CaseInsensitive) != 0;
        },
        [] { throw EDataExplorerError(RUDExplorerResStrs::sDataExplorerServiceNotRegistered); });
}

void TVEVizerivCommands::RetrieveData(QObject* AConnObj, QObject* ATableObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    // Tables and views both come through here, as both are entities.
    auto* entity = qobject_cast<TEntityObject*>(ATableObj);
    if (!conn || !entity) return;
    OpenTab(QStringLiteral("%1: %2 %3").arg(conn->GetName(), RUDExplorerResStrs::sViewData, entity->GetName()),
            frameClass<DataViewFrameForm::TDataViewFrame>(), [conn, entity](QWidget* frame) {
                static_cast<DataViewFrameForm::TDataViewFrame*>(frame)->InitQuery(conn, entity);
            });
}

// ATableObj is optional: null, or an object that is not a table, gives a new table that starts
// from one empty field.
void TVEVizerivCommands::CreateNewTable(QObject* AConnObj, QObject* ATableObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    const auto s = Service();
    if (!conn || !s) return;
    int n = 1;
    QString caption;
    // Counts up to the first caption not in use: with tabs 1 and 2 open for this connection it
    // stops at 3, so several new tables can be edited side by side.
    do caption = QStringLiteral("%1: %2 %3").arg(conn->GetName(), RUDExplorerResStrs::sNewTable).arg(n++);
    while (s->HasTab(caption));
    auto* table = qobject_cast<TTableObject*>(ATableObj);
    s->AddTab(caption, frameClass<TableEditFrameForm::TTableEditFrame>(), [conn, table, caption](QWidget* w) {
        auto* frame = static_cast<TableEditFrameForm::TTableEditFrame*>(w);
        // InitTable gives the frame its caption and table admin and comes before any fields are
        // added.
        frame->InitTable(caption, TVEVizerivServices::GetTableAdmin(conn));
        if (table) frame->AddSimilarFields(table);
        else frame->AddNewField();
        tableEvents(frame);
    });
}

// The table is required here, other than in CreateNewTable, and its name becomes part of the
// caption.
void TVEVizerivCommands::AlterTable(QObject* AConnObj, QObject* ATableObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    auto* table = qobject_cast<TTableObject*>(ATableObj);
    if (!conn || !table) return;
    const QString caption =
        QStringLiteral("%1: %2 %3").arg(conn->GetName(), RUDExplorerResStrs::sAlterTable, table->GetName());
    OpenTab(caption, frameClass<TableEditFrameForm::TTableEditFrame>(), [conn, table, caption](QWidget* w) {
        auto* frame = static_cast<TableEditFrameForm::TTableEditFrame*>(w);
        frame->InitTable(caption, TVEVizerivServices::GetTableAdmin(conn));
        frame->AddFields(table);
        tableEvents(frame);
    });
}

void TVEVizerivCommands::DropTable(QObject* AConnObj, QObject* ATableObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    auto* table = qobject_cast<TTableObject*>(ATableObj);
    if (!conn || !table) return;
    // Runs before the tree is touched, so a removal that throws leaves the table's node where it
    // is.
    TVEVizerivServices::GetTableAdmin(conn)->RemoveTable(table->SchemaName(), table->TableName());
    // The kept list would bring the table back: the category reads it anew.
    if (const auto s = Service()) {
        s->DeleteNode(table);
        s->RefreshChildNode(conn, {}, RUDExplorerResStrs::sTablesNode, true);
    }
}

// Serves procedures and server methods with the same frame; the difference lies in the admin that
// methodAdminFor picks.
void TVEVizerivCommands::OpenMethod(QObject* AConnObj, QObject* AMethodObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    auto* method = qobject_cast<TMethodObject*>(AMethodObj);
    if (!conn || !method) return;
    OpenTab(QStringLiteral("%1: %2 %3").arg(conn->GetName(), RUDExplorerResStrs::sViewMethod, method->GetName()),
            frameClass<MethodsFrameForm::TMethodsFrame>(), [conn, method](QWidget* frame) {
                static_cast<MethodsFrameForm::TMethodsFrame*>(frame)->InitMethod(conn, method,
                                                                                 methodAdminFor(conn, method));
            });
}

void TVEVizerivCommands::DropMethod(QObject* AConnObj, QObject* AMethodObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    auto* method = qobject_cast<TMethodObject*>(AMethodObj);
    if (!conn || !method) return;
    // Found out before DeleteNode, so that nothing is asked of the method object afterwards.
    const bool procedure = !dynamic_cast<TServerMethodObject*>(method);
    methodAdminFor(conn, method)->RemoveMethod(method->SchemaName(), method->DbMethodName());
    if (const auto s = Service()) {
        s->DeleteNode(method);
        // Only the procedures category is read anew; a dropped server method just loses its node.
        if (procedure) s->RefreshChildNode(conn, {}, RUDExplorerResStrs::sProceduresNode, true);
    }
}

IPtr<IOTADataExplorerItem> RootItem() { return gRoot; }

// Each rebuild replaces the factory, and it is null before Register and after finalization, so
// callers should ask again and not keep the pointer. The same holds for RootItem and Commands.
TVEVizerivNodeFactory* NodeFactory() { return gNodeFactory.get(); }

TVEVizerivCommands* Commands() { return gCommands.get(); }

// May be called again: package name and property editor are kept from the first call, and the old
// tree is dropped before the new one is built. The first call has to come from the plug-in's own
// package, because that name is recorded for registering the root.
void Register()
{
    if (!gOwnPackageKnown) {
        gOwnPackage = kx::currentPackage();
        gOwnPackageKnown = true;
    }
    if (!gPropertyEditor)
        gPropertyEditor = kx::addPropertyEditor(QStringLiteral("TStrings"), NodeInspector::SimpleObjectClass(),
                                                QStringLiteral("Properties"), &NodeInspector::ValueListProperty());
    dropTree({});
    buildTree();
}

void ReloadRUDDrivers()
{
    // Frees the command object at once, so this must not be called from one of its methods; the
    // member function of the same name is there for that.
    dropTree({gCommands.get(), gNodeFactory.get()});
    buildTree();
}

void RegisterPackageDrivers(const QStringList& drivers)
{
    // The name serves as both arguments. There is no rebuild here, unlike in
    // UnregisterPackageDrivers, which ends with one.
    for (const QString& d : drivers) VEVizerivServices::TVEVizerivServices::RegisterDriver(d, d);
}

void UnregisterPackageDrivers(const QStringList& drivers)
{
    // The first failure ends the loop, and the tree is rebuilt either way.
    try {
        for (const QString& d : drivers) VEVizerivServices::TVEVizerivServices::UnregisterDriver(d);
    } catch (const Exception&) {
        // The plug-in's configuration admin went first: nothing is left.
    }
    ReloadRUDDrivers();
}

// Uses the same frame class as RetrieveData but starts it with InitSQLWindow and only a
// connection, as no entity is involved.
void OpenSQLWindow(QObject* AObject)
{
    auto* conn = qobject_cast<TConnectionObject*>(AObject);
    if (!conn) return;
    OpenTab(QStringLiteral("%1: %2").arg(conn->GetName(), RUDExplorerResStrs::sSQLWindow),
            frameClass<DataViewFrameForm::TDataViewFrame>(), [conn](QWidget* frame) {
                static_cast<DataViewFrameForm::TDataViewFrame*>(frame)->InitSQLWindow(conn, QString());
            });
}

void finalization()
{
    // Dropped first, so that a main form created from now on cannot register the tree being taken
    // away.
    gPendingRoot.reset();
    dropTree({});
    // Cleared so that a later Register records its package afresh.
    gOwnPackageKnown = false;
    gPropertyEditor.reset();
}

} // namespace RUDExplorerNodes
