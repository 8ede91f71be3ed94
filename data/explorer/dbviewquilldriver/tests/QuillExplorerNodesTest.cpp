// The veVizeriv tree and its commands over an SQLite home and a recording
// data-explorer service: the items as described, names asked through the
// dialog service (duplicates ignoring case refused, a change of case
// accepted), refreshes by category, tabs opened or brought forward by
// caption with the first free "New Table" number, drops without a
// question, and the rebuild.
#include "dbviewquilldriver/RUDExplorerNodes.h"
#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/VEVizerivServices.h"

#include "QuillTestSupport.h"
#include "hostdesign/RegistrationHandles.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

namespace {

using namespace RUDExplorerNodes;
using VeVizerivObjects::TTableObject;

// One line per item: its kind, name (or enumerator), image, enabled
// expression and commands, indented by depth.
void dump(const IPtr<IOTADataExplorerItem>& item, int depth, QStringList& out)
{
    QString line = QString(depth * 2, u' ');
    if (const auto c = Supports<IOTADataExplorerNodeCollectionItem>(item)) {
        line += QStringLiteral("collection %1 %2 / %3")
                    .arg(c->GetEnumeratorScopeName(), c->GetEnumeratorValue().Text, c->GetRefreshValue().Text);
    } else if (const auto s = Supports<IOTADataExplorerStaticNodeItem>(item)) {
        line += QStringLiteral("static %1 %2").arg(s->GetNameValue().Text, s->GetDisplayNameValue().Text);
        line += s->GetImageIndexValue().Text.isEmpty() ? QStringLiteral(" image %1").arg(s->GetImageIndex())
                                                       : QStringLiteral(" image ") + s->GetImageIndexValue().Text;
        if (!s->GetEnabledValue().Text.isEmpty()) line += QStringLiteral(" enabled ") + s->GetEnabledValue().Text;
        if (!s->GetComponentStreamsArray().isEmpty()) line += QStringLiteral(" stream");
    }
    out << line;
    for (const auto& c : item->GetCommandsArray())
        out << QString(depth * 2 + 2, u' ') + QStringLiteral("command ")
                   + Supports<IExprCommand>(c)->GetCaptionExpression();
    for (const auto& child : item->GetItemsArray()) dump(child, depth + 1, out);
}

class QuillExplorerNodesTest : public quilltest::SqliteHomeTest {
protected:
    void SetUp() override
    {
        SqliteHomeTest::SetUp();
        kx::DialogScript::clear();
        piConnection = 2, piNoConnection = 6, piDatabase = 3, piFields = 4, piIndexes = 5, piStoredProc = 8;
        piTables = 11, piViews = 12, piServerMethods = 13;
        service_ = new quilltest::RecordingExplorerService;
        // Selecting a new connection rebuilds the driver's list, as the
        // tree's refresh does.
        service_->onCall = [this](const QString& call) {
            if (call.startsWith("SelectNewChildNode")) {
                driver_->DiscardConnectionNodes();
                delete driver_->GetConnectionNodes();
                conn_ = driver_->GetConnectionObject("Frames");
            }
        };
        extension_ = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service_)));
        Register();
    }
    void TearDown() override
    {
        finalization();
        extension_.reset();
        kx::DialogScript::clear();
        SqliteHomeTest::TearDown();
    }
    static void answer(const QString& text) { kx::DialogScript::push(kx::DialogAnswer{.result = mrOk, .text = text}); }
    static QStringList asked(kx::DialogKind kind)
    {
        QStringList out;
        for (const kx::DialogRecord& r : kx::DialogScript::asked())
            if (r.kind == kind) out << (kind == kx::DialogKind::Message ? QString() : r.caption) + u'|' + r.text;
        return out;
    }
    // The connection item of the tree as its "_Item" argument.
    static QObject* connectionItem()
    {
        IPtr<IOTADataExplorerItem> i = RootItem()->GetItemsArray()[0]->GetItemsArray()[0];
        i = i->GetItemsArray()[0]->GetItemsArray()[0];
        return dynamic_cast<QObject*>(i.get());
    }

    quilltest::RecordingExplorerService* service_ = nullptr;
    kx::ExtensionHandle extension_;
};

} // namespace

TEST_F(QuillExplorerNodesTest, TheTreeAsDescribed)
{
    ASSERT_TRUE(RootItem());
    EXPECT_EQ(service_->calls, QStringList({"RegisterRootNode"}));
    QStringList tree;
    dump(RootItem(), 0, tree);
    const QStringList expected = {
        "static \"veVizeriv\" \"veVizeriv\" image 2",
        "  collection Driver Objects.GetDriverNodes() / Objects.DiscardDriverNodes()",
        "    static Driver.Name Driver.DisplayName image 3",
        "      command \"&Refresh\"",
        "      command \"&Add New Connection\"",
        "      collection Connection Driver.GetConnectionNodes() / Driver.DiscardConnectionNodes()",
        "        static Connection.Name Connection.Name image IfThen(Connection.Connected, 2, 6) stream",
        "          command \"SQL &Window\"",
        "          command \"&Close\"",
        "          command \"&Refresh\"",
        "          command \"&Modify\"",
        "          command \"Rena&me\"",
        "          command \"&Delete\"",
        "          static \"Tables\" \"Tables\" image 11 enabled IfAny(UpperCase(Driver.Name) <> \"REZAVEZA\", "
        "Connection.Properties.Values[\"ServerConnection\"] <> \"\")",
        "            command \"&Refresh\"",
        "            command \"&New Table\"",
        "            collection Obj Connection.GetTableNodes() / Connection.DiscardTableNodes()",
        "              static Obj.Name Obj.Name image 11 stream",
        "                command \"&View\"",
        "                command \"&Alter\"",
        "                command \"&New Similar\"",
        "                command \"&Refresh\"",
        "                command \"&Drop\"",
        "                static \"Indices\" \"Indices\" image 5",
        "                  collection Index Obj.GetIndexNodes() / Obj.DiscardIndexNodes()",
        "                    static Index.Name Index.Name image 5",
        "                      collection Field Index.GetFieldNodes() / Index.DiscardFieldNodes()",
        "                        static Field.Name Field.Name image 4",
        "                collection Field Obj.GetFieldNodes() / Obj.DiscardFieldNodes()",
        "                  static Field.Name Field.Name image 4",
    };
    ASSERT_GE(tree.size(), expected.size());
    EXPECT_EQ(tree.mid(0, expected.size()), expected);
    const QString all = tree.join(u'\n');
    EXPECT_TRUE(all.contains(
        "static \"ServerMethods\" \"ServerMethods\" image 13 enabled UpperCase(Driver.Name) = \"REZAVEZA\""));
    EXPECT_TRUE(all.contains("collection Parameter Obj.GetParameterNodes() / Obj.DiscardParameterNodes()"));
    EXPECT_EQ(all.count("stream"), 5) << "connection, table, view, procedure, server method";

    // The expressions run against the real nodes: the driver's commands are
    // visible, the categories of a SQLite connection enabled but
    // ServerMethods.
    const TScopeArray driverScope{{QStringLiteral("Driver"), driver_.get()}, {QStringLiteral("Connection"), conn_}};
    IPtr<IOTADataExplorerItem> connection = dynamic_cast<TExprItem*>(connectionItem())->AsItem();
    QStringList enabled;
    for (const auto& category : connection->GetItemsArray())
        enabled << category->GetNameValue().Text + u'=' + (category->GetEnabled(driverScope) ? "1" : "0");
    EXPECT_EQ(enabled, QStringList({"\"Tables\"=1", "\"Views\"=1", "\"Procedures\"=1", "\"ServerMethods\"=0"}));
}

// Add: a name differing only in case is refused and asked again; the new
// connection is selected and its dialog shown.  Rename: a change of case
// is taken at once, the same name does nothing.
TEST_F(QuillExplorerNodesTest, AddAndRenameAskForNames)
{
    answer("FRAMES");
    answer("Second");
    kx::DialogScript::push(kx::DialogAnswer{.result = mrCancel});
    Commands()->AddConnection(driver_.get());
    EXPECT_EQ(asked(kx::DialogKind::InputQuery).size(), 2);
    EXPECT_EQ(asked(kx::DialogKind::Message), QStringList({"|Connection name exists already!"}));
    EXPECT_TRUE(
        VEVizerivServices::TVEVizerivServices::GetConnectionConfigAdmin()->GetConnectionNames("Sqlite").contains(
            "Second"));
    EXPECT_TRUE(service_->calls.contains("SelectNewChildNode Sqlite Second"));

    kx::DialogScript::clearAsked();
    answer("");
    Commands()->AddConnection(driver_.get());
    EXPECT_EQ(asked(kx::DialogKind::InputQuery), QStringList({"Add Sqlite Connection|Name for connection: "}));

    service_->calls.clear();
    answer("FRAMES");
    Commands()->RenameConnection(conn_);
    EXPECT_EQ(conn_->GetName(), "FRAMES");
    EXPECT_EQ(service_->calls, QStringList({"RefreshNode FRAMES nil 0"}));
    answer("FRAMES");
    Commands()->RenameConnection(conn_);
    EXPECT_EQ(service_->calls.size(), 1) << "the same name changes nothing";
    kx::DialogScript::clearAsked();
    answer("second");
    answer("");
    Commands()->RenameConnection(conn_);
    EXPECT_EQ(asked(kx::DialogKind::Message), QStringList({"|Connection name exists already!"}));
    EXPECT_EQ(conn_->GetName(), "FRAMES");
}

// Refresh of a connection: itself with its children, then each category
// but ServerMethods of a driver that is not RezaVeza; without the service
// the message.
TEST_F(QuillExplorerNodesTest, RefreshConnectionByCategory)
{
    ASSERT_FALSE(conn_->GetConnected());
    conn_->Open();
    ASSERT_TRUE(conn_->GetConnected());
    service_->calls.clear();
    Commands()->RefreshConnection(conn_, connectionItem());
    // Closed first and opened again last (each change repaints the node).
    EXPECT_EQ(service_->calls, QStringList({"RefreshNode Frames nil 0", "RefreshNode Frames item 1",
                                            "RefreshChildNode Frames Tables 1", "RefreshChildNode Frames Views 1",
                                            "RefreshChildNode Frames Procedures 1", "RefreshNode Frames nil 0"}));
    EXPECT_TRUE(conn_->GetConnected()) << "reopened";
    extension_.reset();
    try {
        Commands()->RefreshConnection(conn_, connectionItem());
        FAIL();
    } catch (const EDataExplorerError& e) {
        EXPECT_EQ(e.Message(), "Data Explorer service not registered");
    }
    EXPECT_TRUE(conn_->GetConnected()) << "reopened on failure too";
}

// Tabs by caption: View brought forward the second time; New Table takes
// the first free number; Drop asks nothing.
TEST_F(QuillExplorerNodesTest, TabsAndDrops)
{
    TTableObject orders(conn_, "Orders", "");
    Commands()->RetrieveData(conn_, &orders);
    Commands()->RetrieveData(conn_, &orders);
    Commands()->CreateNewTable(conn_, nullptr);
    Commands()->CreateNewTable(conn_, &orders);
    service_->RemoveTab("Frames: New Table 1");
    Commands()->CreateNewTable(conn_, nullptr);
    Commands()->OpenSQLWindow(conn_);
    Commands()->AlterTable(conn_, &orders);
    EXPECT_EQ(service_->calls, QStringList({"RegisterRootNode", "AddTab Frames: View Orders",
                                            "RefreshNode Frames nil 0", // the view connected: the picture follows
                                            "ActivateTab Frames: View Orders", "AddTab Frames: New Table 1",
                                            "AddTab Frames: New Table 2", "AddTab Frames: New Table 1",
                                            "AddTab Frames: SQL Window", "AddTab Frames: Alter Orders"}));

    sql("CREATE TABLE Tmp (A INTEGER);");
    service_->calls.clear();
    TTableObject tmp(conn_, "Tmp", "");
    Commands()->DropTable(conn_, &tmp);
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE name = 'Tmp';"), "0");
    EXPECT_EQ(service_->calls, QStringList({"DeleteNode Tmp", "RefreshChildNode Frames Tables 1"}));
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    // Objects that are not what a command takes do nothing.
    Commands()->DropTable(conn_, conn_);
    Commands()->CloseConnection(&tmp);
    EXPECT_EQ(service_->calls.size(), 2);
}

// The rebuild: the old root goes, a new one comes with new objects.
TEST_F(QuillExplorerNodesTest, ReloadRebuildsTheTree)
{
    const IPtr<IOTADataExplorerItem> before = RootItem();
    service_->calls.clear();
    ReloadRUDDrivers();
    EXPECT_NE(RootItem().get(), before.get());
    EXPECT_EQ(service_->calls.first(), "UnregisterRootNode");
    EXPECT_EQ(service_->calls.last(), "RegisterRootNode");
}
