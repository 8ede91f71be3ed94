/*
 * Builds the data explorer's tree for the driver and carries out its menu commands. The tree is
 * described by expression strings such as "Connection.GetTableNodes()", which name the objects
 * Driver, Connection and Obj and the methods called on them, so strings and method names have to
 * stay in step. The tree, its factory, its commands and two registration handles are file-level
 * state that Register builds and finalization drops. The commands get plain QObject pointers, cast
 * them and do nothing when a cast fails. Changes to connections go through the configuration admin
 * and are then saved to the definition file.
 */
#include "dbviewaccessdriver/DadoVADExplorerNodes.h"

#include "dadovad/GUIxFormsConnEdit.h"
#include "dadovad/Manager.h"
#include "dbviewaccessdriver/DadoVADDataViewFrameForm.h"
#include "dbviewaccessdriver/DadoVADExplorerResStrs.h"
#include "dbviewaccessdriver/DadoVADObjects.h"
#include "dbviewaccessdriver/DadoVADServices.h"
#include "dbviewservices/DriverCommands.h"
#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/DataExplorerAPI.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"

#include <memory>

namespace DadoVADExplorerNodes {

using namespace DadoVADObjects;
using DadoVADServices::TDadoVADServices;
using DriverCommands::Quoted;
using DriverCommands::Service;
namespace Res = DadoVADExplorerResStrs;

namespace {

std::unique_ptr<TDadoVADNodeFactory> gNodeFactory;
std::unique_ptr<TDVCommands> gCommands;
IPtr<IOTADataExplorerItem> gRoot;
// The root's registration with the data-explorer service.
kx::RegistrationHandle gRootRegistration;
// A package registered before the data-explorer service was added waits
// for the main form to register its root.
kx::RegistrationHandle gPendingRoot;

// Does nothing without a service, without a root or when the root is already registered, so
// buildTree and the main-form handler can both call it.
void registerRoot()
{
    if (const auto s = Service(); s && gRoot && !gRootRegistration) {
        s->RegisterRootNode(gRoot);
        // The action holds its own reference to the root, so unregistering does not depend on
        // gRoot. It asks for the service again because that may be gone by then.
        gRootRegistration = kx::RegistrationHandle([root = gRoot] {
            if (const auto service = Service()) service->UnregisterRootNode(root);
        });
    }
}

// The definition made persistent and the definitions saved (they are
// written only when something changed).
void saveDefinition(const QString& AConnectionName)
{
    const auto admin = TDadoVADServices::GetConnectionConfigAdmin();
    // The mark comes before the save, so the save already sees a persistent definition. An unknown
    // name skips the mark, and the save still runs.
    if (TDVConnectionDef* def = admin->GetConnectionDef(AConnectionName)) def->SetPersistent(true);
    DVManager().SaveConnectionDefFile();
}

void addFields(const IPtr<TExprStaticNodeItem>& parent, const QString& owner)
{
    // owner is the name by which an expression knows the object: "Obj" gives "Obj.GetFieldNodes()"
    // and "Obj.DiscardFieldNodes()".
    DriverCommands::AddFieldItems(parent, owner + QStringLiteral(".GetFieldNodes()"),
                                  owner + QStringLiteral(".DiscardFieldNodes()"));
}
// A category of keys below a table: its static node, the keys by the
// enumerator, and each key's fields.
void addKeys(const IPtr<TExprStaticNodeItem>& table, const QString& caption, const QString& scope,
             const QString& enumerator, const QString& refresh)
{
    auto category = table->AddStaticItem(QString(), Quoted(caption), Quoted(caption));
    category->SetImageIndex(piIndexes);
    auto list = category->AddCollectionItem(scope, enumerator);
    // The table's getters fill a list only when it is missing, so a refresh needs this Discard
    // expression before the enumerator is asked again.
    list->SetRefreshValue(TDEValueRec(refresh));
    // Each key is bound to the scope name. With scope "Index" it is shown by "Index.Name", and its
    // fields come from "Index.GetFieldNodes()".
    auto key = list->AddStaticItem(scope, scope + QStringLiteral(".Name"), scope + QStringLiteral(".Name"));
    key->SetImageIndex(piIndexes);
    addFields(key, scope);
}

void buildTree()
{
    // The factory and the commands have to exist before AddDriverItems, which takes raw pointers
    // to both; ownership stays with the two globals. The same call sets gRoot.
    gNodeFactory = std::make_unique<TDadoVADNodeFactory>();
    gCommands = std::make_unique<TDVCommands>();
    auto driver =
        DriverCommands::AddDriverItems(QStringLiteral("\"DadoVAD\""), gNodeFactory.get(), gCommands.get(), gRoot);
    driver->AddCommand(Quoted(Res::sAddNewConnectionMenu), QStringLiteral("Commands.AddConnection(Driver)"), QString(),
                       QString());

    // Each pair is a menu caption and the expression run for it. Connection is the node's
    // TConnectionObject, and _Item arrives as the AItem argument.
    auto connection = DriverCommands::AddConnectionItems(
        driver, {{Res::sCloseMenu, QStringLiteral("Commands.CloseConnection(Connection)")},
                 {Res::sRefreshMenu, QStringLiteral("Commands.RefreshConnection(Connection, _Item)")},
                 {Res::sModifyMenu, QStringLiteral("Commands.ModifyConnection(Connection)")},
                 {Res::sRenameMenu, QStringLiteral("Commands.RenameConnection(Connection)")},
                 {Res::sDeleteMenu, QStringLiteral("Commands.DeleteConnection(Connection)")}});
    DriverCommands::AddNodeStreams(connection);

    const QString refreshNodes = QStringLiteral("Commands.RefreshNodes(Connection, _Item, True)");
    // RefreshConnection compares the text of the enabled expression, so a category with a new
    // expression needs a case there too, or the test there answers false for it.
    const auto category = [&](const QString& caption, int image, const QString& enabled) {
        auto item = connection->AddStaticItem(QString(), Quoted(caption), Quoted(caption));
        item->SetImageIndex(image);
        item->SetEnabledValue(TDEValueRec(enabled));
        return item;
    };
    // kind completes two method names: "Table" gives Connection.GetTableNodes() and
    // Connection.DiscardTableNodes(). Each entry is bound to Obj, the name used by the commands
    // and sub-lists added to it.
    const auto objects = [](const IPtr<TExprStaticNodeItem>& parent, const char* kind) {
        auto list = parent->AddCollectionItem(QStringLiteral("Obj"),
                                              QStringLiteral("Connection.Get%1Nodes()").arg(QLatin1String(kind)));
        list->SetRefreshValue(TDEValueRec(QStringLiteral("Connection.Discard%1Nodes()").arg(QLatin1String(kind))));
        auto obj = list->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
        DriverCommands::AddNodeStreams(obj);
        return obj;
    };

    auto tables = category(Res::sTablesNode, piTables, QStringLiteral("True"));
    tables->AddCommand(Quoted(Res::sRefreshMenu), refreshNodes);
    auto table = objects(tables, "Table");
    table->AddCommand(Quoted(Res::sViewMenu), QStringLiteral("Commands.RetrieveData(Connection, Obj)"));
    table->AddCommand(Quoted(Res::sRefreshMenu), refreshNodes);
    // The enumerators speak of Obj, the table, while the scope names the key, so both names are in
    // use below a key node.
    addKeys(table, Res::sIndicesNode, QStringLiteral("Index"), QStringLiteral("Obj.GetIndexNodes()"),
            QStringLiteral("Obj.DiscardIndexNodes()"));
    addKeys(table, Res::sPrimaryKeyNode, QStringLiteral("PrimaryKey"), QStringLiteral("Obj.GetPrimaryKeyNode()"),
            QStringLiteral("Obj.DiscardPrimaryKeyNode()"));
    addKeys(table, Res::sForeignKeysNode, QStringLiteral("ForeignKey"), QStringLiteral("Obj.GetForeignKeyNodes()"),
            QStringLiteral("Obj.DiscardForeignKeyNodes()"));
    addFields(table, QStringLiteral("Obj"));

    auto views = category(Res::sViewsNode, piViews, QStringLiteral("True"));
    views->AddCommand(Quoted(Res::sRefreshMenu), refreshNodes);
    auto view = objects(views, "View");
    view->AddCommand(Quoted(Res::sViewMenu), QStringLiteral("Commands.RetrieveData(Connection, Obj)"));
    view->AddCommand(Quoted(Res::sRefreshMenu), refreshNodes);
    addFields(view, QStringLiteral("Obj"));

    auto procedures = category(Res::sProceduresNode, piStoredProc, QStringLiteral("True"));
    procedures->AddCommand(Quoted(Res::sRefreshMenu), refreshNodes);
    auto procedure = objects(procedures, "Procedure");
    // Parameters hang directly below the procedure, with no category node between them.
    auto params = procedure->AddCollectionItem(QStringLiteral("Parameter"), QStringLiteral("Obj.GetParameterNodes()"));
    params->SetRefreshValue(TDEValueRec(QStringLiteral("Obj.DiscardParameterNodes()")));
    params
        ->AddStaticItem(QStringLiteral("Parameter"), QStringLiteral("Parameter.Name"), QStringLiteral("Parameter.Name"))
        ->SetImageIndex(piFields);

    // Enabled by an expression on the connection, not by "True", since not every database has
    // generators.
    auto generators = category(Res::sGeneratorsNode, piTables, QStringLiteral("Connection.GeneratorSupported"));
    objects(generators, "Generator");

    registerRoot();
    // With no service yet and the main form still to come, the handler tries again once the form
    // exists. If the form is already there, no second attempt is set up.
    if (!gRootRegistration && !kx::mainFormWasCreated())
        gPendingRoot = kx::addHandler(MainFormCreated(), [] { registerRoot(); });
}

} // namespace

void TDVCommands::AddConnection(QObject* DriverObj)
{
    auto* driver = qobject_cast<TDriverObject*>(DriverObj);
    if (!driver) return;
    const auto admin = TDadoVADServices::GetConnectionConfigAdmin();
    const QString name = DriverCommands::AskConnectionName(
        DriverCommands::FormatText(Res::sAddConnection, {driver->GetName()}), Res::sAddConnPrompt, QString(),
        admin->GetConnectionNames(driver->GetName()), Res::sConnectionNameExists);
    // An empty name ends the command before anything is changed.
    if (name.isEmpty()) return;
    admin->AddNewConnection(driver->GetName(), name);
    // The new child is selected before the lookup below, because GetConnectionObject searches only
    // the driver's existing node list. If no node is found there, the definition is neither saved
    // nor opened for editing here.
    if (const auto s = Service()) s->SelectNewChildNode(driver, {}, name);
    if (TConnectionObject* conn = driver->GetConnectionObject(name)) {
        // Saved before the editor opens, so the connection is kept even when the dialog in
        // ModifyConnection is not confirmed.
        saveDefinition(name);
        ModifyConnection(conn);
    }
}

void TDVCommands::ModifyConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    TDVConnectionDef* def = TDadoVADServices::GetConnectionConfigAdmin()->GetConnectionDef(conn->GetName());
    // The dialog gets the manager's own definition by reference, and only a true result leads to a
    // save.
    if (def && TfrmDVGUIxFormsConnEdit::Execute(*def, conn->GetName())) saveDefinition(conn->GetName());
}

void TDVCommands::DeleteConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    if (MessageDlg(DriverCommands::FormatText(Res::sDeleteConnConfirm, {conn->GetName()}), mtConfirmation, mbYesNo)
        != mrYes)
        return;
    const auto admin = TDadoVADServices::GetConnectionConfigAdmin();
    // A definition that was never saved is removed from the file too.
    if (TDVConnectionDef* def = admin->GetConnectionDef(conn->GetName())) def->SetPersistent(true);
    admin->DeleteConnection(conn->GetName());
    DVManager().SaveConnectionDefFile();
    // The node goes last, because the steps above still read the connection's name from it.
    if (const auto s = Service()) s->DeleteNode(conn);
}

void TDVCommands::RenameConnection(QObject* ConnObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    const auto admin = TDadoVADServices::GetConnectionConfigAdmin();
    const QString driver = conn->Driver()->GetName();
    const QString oldName = conn->GetName();
    // The old name is passed as the starting value, where AddConnection passes an empty one.
    const QString name = DriverCommands::AskConnectionName(
        DriverCommands::FormatText(Res::sRenameConnection, {driver}), Res::sRenameConnPrompt, oldName,
        admin->GetConnectionNames(driver), Res::sConnectionNameExists);
    if (name.isEmpty()) return;
    // The definition under its new name, with its parameters, persistent.
    TDVConnectionDefs* defs = admin->GetConnectionDefs();
    if (TDVConnectionDef* def = admin->GetConnectionDef(oldName)) {
        // The parameters are copied before Remove, because def belongs to the list and must not be
        // used once its entry is gone.
        const TDVParams params = def->Params();
        defs->Remove(oldName);
        defs->Add(name, params, true);
    }
    // The node takes the new name after the definition has it, so a lookup by the node's name
    // finds an entry. From here on its plug-in connection is looked up under the new name too.
    conn->SetConnectionName(name);
    DVManager().SaveConnectionDefFile();
    if (const auto s = Service()) s->RefreshNode(conn, {}, false);
}

void TDVCommands::RefreshConnection(QObject* ConnObj, QObject* AItem)
{
    auto* conn = qobject_cast<TConnectionObject*>(ConnObj);
    if (!conn) return;
    // The test goes by a child's enabled expression: "True" passes, the generator expression
    // passes only when this connection supports generators, and other text fails.
    DriverCommands::RefreshConnection(*conn, AItem, [conn](const IPtr<IOTADataExplorerItem>& child, const QString&) {
        const QString enabled = child->GetEnabledValue().Text;
        return enabled == QLatin1String("True")
               || (enabled == QLatin1String("Connection.GeneratorSupported") && conn->GetGeneratorSupported());
    });
}

void TDVCommands::RetrieveData(QObject* AConnObj, QObject* ATableObj)
{
    auto* conn = qobject_cast<TConnectionObject*>(AConnObj);
    auto* entity = qobject_cast<TEntityObject*>(ATableObj);
    if (!conn || !entity) return;
    // The first callback makes the frame and the second fills it; the static_cast in the second
    // relies on the first making a TDataViewFrame. conn and entity are captured as raw pointers,
    // so both nodes have to be alive when it runs.
    DriverCommands::OpenTab(
        QStringLiteral("%1: %2 %3").arg(conn->GetName(), Res::sViewData, entity->GetName()),
        [](QWidget* parent) -> QWidget* { return new DadoVADDataViewFrameForm::TDataViewFrame(parent); },
        [conn, entity](QWidget* frame) {
            static_cast<DadoVADDataViewFrameForm::TDataViewFrame*>(frame)->InitQuery(conn, entity);
        });
}

// Null before Register and again after finalization.
IPtr<IOTADataExplorerItem> RootItem() { return gRoot; }

// Ownership stays here: the pointer is dead after finalization and after another Register.
TDadoVADNodeFactory* NodeFactory() { return gNodeFactory.get(); }

TDVCommands* Commands() { return gCommands.get(); }

void Register()
{
    // Tearing down first lets a second call replace the tree; on the first call there is nothing
    // to reset.
    finalization();
    buildTree();
}

void finalization()
{
    // The order matters: the waiting handler goes first so that it cannot register a root being
    // dropped, then the root is unregistered while the commands and the factory behind its tree
    // still exist.
    gPendingRoot.reset();
    gRootRegistration.reset();
    gCommands.reset();
    gNodeFactory.reset();
    gRoot = nullptr;
}

} // namespace DadoVADExplorerNodes
