// The DadoVAD tree and its commands over a SQLite definition and a
// recording data-explorer service: the items as described, definitions
// added, renamed and deleted through the dialogs and saved to the
// definitions file, refreshes of the enabled categories only, and data
// tabs opened or brought forward.
#include "dbviewaccessdriver/DadoVADExplorerNodes.h"
#include "dbviewaccessdriver/DadoVADIntImpl.h"
#include "dbviewaccessdriver/DadoVADObjects.h"

#include "dadovad/Manager.h"
#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/PackageUnits.h"
#include "kxtest/QtPrinters.h"
#include "kxtest/SqliteShell.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <map>

namespace {

using namespace DadoVADExplorerNodes;
using namespace DadoVADObjects;

// The service as the commands use it: requests as lines, tabs as frames.
class Recorder : public TInterfacedObject, public IOTADataExplorerService {
public:
    KX_INTERFACES(IOTADataExplorerService)
    QStringList calls;
    // Runs after a new child was asked to be selected.
    std::function<void()> onSelectNewChild;
    // Frames by tab caption. HasTab answers from this map, which is how a second request for the
    // same data comes to activate a tab and not add one.
    std::map<QString, QWidget*> tabs;
    QWidget parent;
    IPtr<IOTADataExplorerItem> root;
    // Nodes are named by their Name property, read when the call is recorded, so a rename done
    // before the call shows the new name.
    static QString nameOf(QObject* o) { return o ? o->property("Name").toString() : QStringLiteral("nil"); }
    void DeleteGroup(int) override {}
    void RegisterRootNode(const IPtr<IOTADataExplorerItem>& r) override { root = r; }
    void UnregisterRootNode(const IPtr<IOTADataExplorerItem>&) override { root = nullptr; }
    QList<IPtr<IOTADataExplorerItem>> GetRootNodes() override { return {root}; }
    // The flag is written as a number: a refresh without children reads "RefreshNode LITE 0", one
    // with them ends in 1.
    void RefreshNode(QObject* Identity, const IPtr<IOTADataExplorerItem>&, bool Children) override
    {
        calls << QStringLiteral("RefreshNode %1 %2").arg(nameOf(Identity)).arg(Children);
    }
    void DeleteNode(QObject* Identity) override { calls << QStringLiteral("DeleteNode %1").arg(nameOf(Identity)); }
    void SelectNewChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name) override
    {
        calls << QStringLiteral("SelectNewChildNode %1 %2").arg(nameOf(Parent), Name);
        // Runs after the call is recorded and before the command goes on, so the command meets a
        // rebuilt connection list, as it would with a real tree.
        if (onSelectNewChild) onSelectNewChild();
    }
    void RefreshChildNode(QObject* Parent, const IPtr<IOTADataExplorerItem>&, const QString& Name, bool) override
    {
        calls << QStringLiteral("RefreshChildNode %1 %2").arg(nameOf(Parent), Name);
    }
    int AddImages(QObject*) override { return 0; }
    void AddTab(const QString& Caption, const TFrameClass& FrameClass,
                const std::function<void(QWidget*)>& Created) override
    {
        calls << QStringLiteral("AddTab %1").arg(Caption);
        // The frame is stored before Created runs, so HasTab is already true for code that the
        // callback reaches.
        tabs[Caption] = FrameClass(&parent);
        Created(tabs[Caption]);
    }
    void RenameTab(const QString&, const QString&) override {}
    void RemoveTab(const QString&) override {}
    bool HasTab(const QString& Caption) override { return tabs.count(Caption) > 0; }
    void ActivateTab(const QString& Caption) override { calls << QStringLiteral("ActivateTab %1").arg(Caption); }
    void ObjInspectorSelect(QObject*) override {}
};

class AccessExplorerNodesTest : public ::testing::Test {
protected:
    // Order matters: the manager's files and the Lite definition come first, then the service,
    // then Register, which hands the root item to that service, and last the driver and connection
    // objects.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Dialog answers are kept outside the fixture, so any left by another test would be given
        // to this one's first prompt.
        kx::DialogScript::clear();
        DVManager().SetConnectionDefFileName(dir_.filePath("definitions.dvdef"));
        DVManager().SetDriverDefFileName(dir_.filePath("drivers.dvdef"));
        DVManager().Load();
        file_ = dir_.filePath("lite.sqlite");
        kxtest::RunSqliteShell(file_, "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Total NUMERIC);\n");
        DVManager().AddConnectionDef("Lite", "SQLite", {{"Database", file_}}, true);
        // Saved at once, so that the file holds [Lite] before a command changes it and the rename
        // case can see that header go.
        DVManager().SaveConnectionDefFile();
        piConnection = 2, piNoConnection = 6, piDatabase = 3, piFields = 4, piIndexes = 5, piStoredProc = 8;
        piTables = 11, piViews = 12;
        // A plain pointer for reading the recorded calls. The counted reference goes to the
        // extension handle, so service_ must not be used after TearDown resets that handle.
        service_ = new Recorder;
        // The tree's refresh of the driver rebuilds its connection list.
        service_->onSelectNewChild = [this] {
            // Discarding the nodes ends the life of the object conn_ points to, so conn_ is
            // fetched again once the list is rebuilt.
            driver_->DiscardConnectionNodes();
            delete driver_->GetConnectionNodes();
            conn_ = driver_->GetConnectionObject("Lite");
        };
        extension_ = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service_)));
        Register();
        driver_ = std::make_unique<TDriverObject>("SQLite", "SQLite");
        // Called for its effect of building the connection objects; the returned list belongs to
        // the caller and is deleted.
        delete driver_->GetConnectionNodes();
        conn_ = driver_->GetConnectionObject("Lite");
        ASSERT_NE(conn_, nullptr);
    }
    void TearDown() override
    {
        // SetUp in reverse: the nodes go first, then the plug-in's registrations while the service
        // is still there, then the service.
        driver_.reset();
        finalization();
        extension_.reset();
        kx::DialogScript::clear();
        DVManager().GetConnectionDefs().Clear();
    }
    // Reads the file anew at each call, so a check sees what a command saved and not what the
    // manager holds in memory. A file that can't be opened gives an empty string.
    QString definitions() const
    {
        QFile f(dir_.filePath("definitions.dvdef"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Queues one OK answer with its text; answers are used up in the order they were pushed.
    static void answer(const QString& text) { kx::DialogScript::push(kx::DialogAnswer{.result = mrOk, .text = text}); }

    QTemporaryDir dir_;
    QString file_;
    Recorder* service_ = nullptr;
    kx::ExtensionHandle extension_;
    std::unique_ptr<TDriverObject> driver_;
    // Borrowed from driver_, and valid only until its connection nodes are discarded.
    TConnectionObject* conn_ = nullptr;
};

// One line for each child: a collection as "each" and its scope name, any other item as its name
// and, if it has one, the enabled expression after a blank.
QStringList namesBelow(const IPtr<IOTADataExplorerItem>& item)
{
    QStringList out;
    for (const auto& c : item->GetItemsArray()) {
        if (const auto collection = Supports<IOTADataExplorerNodeCollectionItem>(c))
            out << QStringLiteral("each ") + collection->GetEnumeratorScopeName();
        else
            out << c->GetNameValue().Text
                       + (c->GetEnabledValue().Text.isEmpty() ? QString() : u' ' + c->GetEnabledValue().Text);
    }
    return out;
}

} // namespace

TEST_F(AccessExplorerNodesTest, TheTreeAsDescribed)
{
    ASSERT_TRUE(service_->root);
    const IPtr<IOTADataExplorerItem> root = RootItem();
    // Name values are expressions, so a fixed text carries its own quotes, while
    // Connection.GeneratorSupported stands bare.
    EXPECT_EQ(root->GetNameValue().Text, "\"DadoVAD\"");
    // Items alternate between a collection and the item it repeats, so each level down takes two
    // steps: the first child is the collection, its own first child the item.
    const IPtr<IOTADataExplorerItem> driver = root->GetItemsArray()[0]->GetItemsArray()[0];
    EXPECT_EQ(driver->GetCommandsArray().size(), 1);
    const IPtr<IOTADataExplorerItem> connection = driver->GetItemsArray()[0]->GetItemsArray()[0];
    EXPECT_EQ(namesBelow(connection), QStringList({"\"Tables\" True", "\"Views\" True", "\"Procedures\" True",
                                                   "\"Generators\" Connection.GeneratorSupported"}));
    EXPECT_EQ(connection->GetCommandsArray().size(), 5);
    const IPtr<IOTADataExplorerItem> table = connection->GetItemsArray()[0]->GetItemsArray()[0]->GetItemsArray()[0];
    EXPECT_EQ(namesBelow(table), QStringList({"\"Indices\"", "\"Primary Key\"", "\"Foreign Keys\"", "each Field"}));
    EXPECT_EQ(table->GetCommandsArray().size(), 2);
    // Generators: no commands and no drop.
    const IPtr<IOTADataExplorerItem> generator = connection->GetItemsArray()[3]->GetItemsArray()[0]->GetItemsArray()[0];
    EXPECT_TRUE(generator->GetCommandsArray().isEmpty());
    TDVComponentStream stream;
    EXPECT_FALSE(stream.GetStreamForObject(driver_.get(), nullptr));
}

// Add: a name in other letter case refused, the new definition saved and
// its editor shown; Rename: a change of case accepted and saved; Delete:
// asked, removed from the file.
TEST_F(AccessExplorerNodesTest, DefinitionsThroughTheCommands)
{
    // LITE clashes with the existing Lite and is refused, Second is accepted, and the cancel
    // closes the editor that opens for the new definition.
    answer("LITE");
    answer("Second");
    kx::DialogScript::push(kx::DialogAnswer{.result = mrCancel});
    Commands()->AddConnection(driver_.get());
    EXPECT_TRUE(service_->calls.contains("SelectNewChildNode SQLite Second"));
    EXPECT_TRUE(definitions().contains("[Second]")) << definitions().toStdString();
    bool edited = false;
    for (const kx::DialogRecord& r : kx::DialogScript::asked())
        edited = edited || (r.kind == kx::DialogKind::Form && r.caption.contains("Second"));
    EXPECT_TRUE(edited) << "the connection editor is shown";

    service_->calls.clear();
    answer("LITE");
    // The same text that was refused for a new definition is accepted here, because the only name
    // it matches is the connection's own.
    Commands()->RenameConnection(conn_);
    EXPECT_EQ(conn_->GetName(), "LITE");
    EXPECT_TRUE(definitions().contains("[LITE]"));
    // The search is case-sensitive, so this shows that the old header was replaced and not joined
    // by a second one.
    EXPECT_FALSE(definitions().contains("[Lite]"));
    EXPECT_EQ(service_->calls, QStringList({"RefreshNode LITE 0"}));

    // Answering No must leave the definition in the file; only the second call, answered Yes,
    // removes it.
    kx::DialogScript::push(kx::DialogAnswer{.result = mrNo});
    Commands()->DeleteConnection(conn_);
    EXPECT_TRUE(definitions().contains("[LITE]"));
    kx::DialogScript::push(kx::DialogAnswer{.result = mrYes});
    Commands()->DeleteConnection(conn_);
    EXPECT_FALSE(definitions().contains("[LITE]"));
    EXPECT_EQ(service_->calls.last(), "DeleteNode LITE");
}

// Refresh: the categories whose enabled expression is True, and
// Generators only where the connection has them; View opens once.
TEST_F(AccessExplorerNodesTest, RefreshAndView)
{
    const IPtr<IOTADataExplorerItem> driver = RootItem()->GetItemsArray()[0]->GetItemsArray()[0];
    const IPtr<IOTADataExplorerItem> connection = driver->GetItemsArray()[0]->GetItemsArray()[0];
    // The item is held by its interface, so dynamic_cast crosses over to the QObject side of the
    // same object.
    Commands()->RefreshConnection(conn_, dynamic_cast<QObject*>(connection.get()));
    // No line for Generators: its enabled expression asks the connection, and SQLite has none. The
    // other three are plainly True.
    EXPECT_EQ(service_->calls, QStringList({"RefreshNode Lite 1", "RefreshChildNode Lite Tables",
                                            "RefreshChildNode Lite Views", "RefreshChildNode Lite Procedures"}));
    std::unique_ptr<QObject> tables(conn_->GetTableNodes());
    QObject* orders = nullptr;
    QMetaObject::invokeMethod(tables.get(), "Item", Q_RETURN_ARG(QObject*, orders), Q_ARG(int, 0));
    ASSERT_TRUE(orders);
    service_->calls.clear();
    Commands()->RetrieveData(conn_, orders);
    // The second call finds the caption in the recorder's tabs and only brings that tab forward.
    Commands()->RetrieveData(conn_, orders);
    EXPECT_EQ(service_->calls, QStringList({"AddTab Lite: View Orders", "ActivateTab Lite: View Orders"}));
}

// The node objects are persistents: the Object Inspector shows a selected
// connection's and table's published properties.
TEST_F(AccessExplorerNodesTest, SelectedNodesShowTheirPropertiesInTheInspector)
{
    const IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    TInspectorRows rows;
    // The assertion leaves only this lambda, not the test. Rows are rebuilt from the inspector's
    // own selection, so the check covers the way from the selection service to the inspector.
    auto select = [&](QObject* node) {
        auto* persistent = dynamic_cast<TPersistent*>(node);
        ASSERT_NE(persistent, nullptr);
        Supports<IOTAInspectorSelectionService>(KestrixIDEServices())->SelectPersistents({persistent});
        rows.SetSelection(insp->GetSelection());
    };
    // A path without a row gives a readable marker, so a failed check tells a missing property
    // from a wrong value.
    auto value = [&](const char* path) {
        const int i = rows.Find(QString::fromLatin1(path));
        return i >= 0 ? rows.Value(i) : QStringLiteral("<no row>");
    };
    select(conn_);
    EXPECT_EQ(value("ConnectionName"), "Lite");
    EXPECT_EQ(value("Connected"), conn_->GetConnected() ? "True" : "False");
    // The nested row Driver.DriverName can be found only once its parent row is expanded.
    rows.Expand(rows.Find("Driver"));
    EXPECT_EQ(value("Driver.DriverName"), "SQLite");

    std::unique_ptr<QObject> tables(conn_->GetTableNodes());
    QObject* orders = nullptr;
    QMetaObject::invokeMethod(tables.get(), "Item", Q_RETURN_ARG(QObject*, orders), Q_ARG(int, 0));
    select(orders);
    EXPECT_EQ(value("TableName"), "Orders");
    EXPECT_EQ(value("EntityName"), "Orders");
    // The selection still refers to a node that TearDown destroys with the driver, so it is
    // dropped while that node is alive.
    insp->SetSelection(nullptr);
}
