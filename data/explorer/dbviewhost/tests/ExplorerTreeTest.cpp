// The explorer tree frame over the real service and expression-driven
// items of fake plug-in objects: roots shown expanded, children loaded on
// expansion (an error cancels it and is shown), refresh keeping expansion
// and selection, the node requests, the popup menu, the navigation
// buttons, F5, the inspector's selection and the drag data object.
#include "NodeFakes.h"

#include "dbviewhost/DataExplorerIDEImpl.h"
#include "dbviewhost/ExplorerImages.h"
#include "dbviewhost/ExplorerTree.h"
#include "dbviewservices/StructureViewServices.h"

#include "hostdesign/DataExplorerAPI.h"
#include "hostdesign/IDETheme.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"
#include "kxtest/QtPrinters.h"
#include "loom/Dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

using nodetest::FakeNode;
using namespace ExplorerTree;

namespace {

// Writes its object's name.
class NameStream : public TInterfacedObject, public IOTADataExplorerComponentStream {
public:
    KX_INTERFACES(IOTADataExplorerComponentStream)
    quint16 GetFormat() override { return CF_COMPONENTS; }
    bool GetStream(const IPtr<IOTADataExplorerItem>& Item, const TScopeArray& Scopes, QIODevice* Stream) override
    {
        const TValue v = Item->EvaluateValueRec(TDEValueRec(QStringLiteral("Obj.Name")), Scopes);
        Stream->write(v.AsString().toUtf8());
        return true;
    }
};

struct ExplorerTreeTest : ::testing::Test {
    FakeNode objects{QStringLiteral("objects")};
    IPtr<TDataExplorerIDEService> service{new TDataExplorerIDEService};
    kx::ExtensionHandle extension;
    IPtr<TExprRootItem> root;
    IPtr<TExprStaticNodeItem> driver, tables, table;
    FakeNode* sqlite = nullptr;

    void SetUp() override
    {
        DataExplorerImpl::initialization();
        StructureViewServices::initialization();
        ExplorerImages::initialization();
        kx::DialogScript::clear();
        extension = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service.get())));
        sqlite = objects.add(QStringLiteral("Sqlite"));
        sqlite->add(QStringLiteral("Orders"))->add(QStringLiteral("Id"));
        sqlite->add(QStringLiteral("Lines"));
        objects.add(QStringLiteral("Firebird"))->add(QStringLiteral("Items"));
        root = IPtr<TExprRootItem>(
            new TExprRootItem(QStringLiteral("Objects"), QStringLiteral("\"Main\""), QStringLiteral("\"Main\""),
                              {{QStringLiteral("Objects"), &objects}, {QStringLiteral("Commands"), &commands}}));
        auto drivers = root->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetChildren()"));
        driver = drivers->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"),
                                        QStringLiteral("Driver.Name"));
        tables = driver->AddStaticItem(QString(), QStringLiteral("\"Tables\""), QStringLiteral("\"Tables\""));
        auto tableList = tables->AddCollectionItem(QStringLiteral("Obj"), QStringLiteral("Driver.GetChildren()"));
        tableList->SetRefreshValue(TDEValueRec(QStringLiteral("Driver.DiscardChildren()")));
        table = tableList->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
        table->AddCollectionItem(QStringLiteral("Field"), QStringLiteral("Obj.GetChildren()"))
            ->AddStaticItem(QStringLiteral("Field"), QStringLiteral("Field.Name"), QStringLiteral("Field.Name"));
        table->GetComponentStreams()->Add(IPtr<IOTADataExplorerComponentStream>(new NameStream));
        table->AddCommand(QStringLiteral("\"&View\""), QStringLiteral("Commands.Run(Obj)"));
        table->AddCommand(QStringLiteral("\"Hidden\""), QStringLiteral("Commands.Run(Obj)"), QString(),
                          QStringLiteral("False"));
        service->RegisterRootNode(root->AsItem());
    }
    void TearDown() override
    {
        service->UnregisterRootNode(root->AsItem());
        extension.reset();
        kx::DialogScript::clear();
        ExplorerImages::finalization();
        DataExplorerImpl::finalization();
    }
    nodetest::FakeCommands commands;

    static PVirtualNode at(TExplorerTreeFrame& f, const QString& path)
    {
        PVirtualNode n = nullptr;
        for (const QString& name : path.split(QLatin1Char('.'))) {
            if (n) f.GetTree()->SetExpanded(n, true);
            n = TDataNodeHelper::FindChildNodeName(f.GetTree(), n, name, false);
            if (!n) return nullptr;
        }
        f.SyncView();
        return n;
    }
    static QString text(TExplorerTreeFrame& f, PVirtualNode n) { return TDataNodeHelper::GetNodeText(f.GetTree(), n); }
    static QStringList shown(TExplorerTreeFrame& f)
    {
        QStringList out;
        TBaseVirtualTree* t = f.GetTree();
        for (PVirtualNode n = t->GetFirstVisible(); n; n = t->GetNextVisible(n))
            out << TDataNodeHelper::GetNodePathStr(t, n) + (t->Selected(n) ? QStringLiteral("*") : QString());
        return out;
    }
};

} // namespace

// The roots appear expanded; a refresh of an expanded node loads its
// children anew and keeps what was expanded and selected; root nodes
// never refresh; the image list's indexes are set.
TEST_F(ExplorerTreeTest, RootsExpandAndRefreshKeepsTheState)
{
    TExplorerTreeFrame frame;
    EXPECT_EQ(shown(frame), QStringList({"Main", "Main.Sqlite", "Main.Firebird"}));
    EXPECT_EQ(piTables, 11);
    EXPECT_EQ(piServerMethods, 13);
    PVirtualNode orders = at(frame, "Main.Sqlite.Tables.Orders");
    ASSERT_TRUE(orders);
    frame.SelectNode(orders);
    EXPECT_EQ(frame.SelectedNode(), orders);

    PVirtualNode tablesNode = at(frame, "Main.Sqlite.Tables");
    const QStringList before = shown(frame);
    EXPECT_EQ(before, QStringList({"Main", "Main.Sqlite", "Main.Sqlite.Tables", "Main.Sqlite.Tables.Orders*",
                                   "Main.Sqlite.Tables.Lines", "Main.Firebird"}));
    frame.RefreshNode(&objects, IPtr<IOTADataExplorerItem>(), true);
    EXPECT_EQ(shown(frame), before) << "the root is not refreshed";
    const int refreshes = sqlite->refreshes;
    frame.RefreshChildNodes(tablesNode, true);
    EXPECT_EQ(sqlite->refreshes, refreshes + 1) << "the tables' list is read anew";
    EXPECT_EQ(shown(frame), before);
    EXPECT_EQ(text(frame, frame.SelectedNode()), "Orders");
}

// A root registered while the frame exists appears expanded like the
// others, in the tree and in its view; the tree's background follows the
// IDE theme and its rows the default node height.
TEST_F(ExplorerTreeTest, ALaterRootIsExpandedAndTheTreeFollowsThemeAndNodeHeight)
{
    TExplorerTreeFrame frame;
    IPtr<TExprRootItem> second(new TExprRootItem(QStringLiteral("Objects"), QStringLiteral("\"Second\""),
                                                 QStringLiteral("\"Second\""),
                                                 {{QStringLiteral("Objects"), &objects}}));
    auto drivers = second->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetChildren()"));
    drivers->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"), QStringLiteral("Driver.Name"));
    service->RegisterRootNode(second->AsItem());
    EXPECT_EQ(shown(frame),
              QStringList({"Main", "Main.Sqlite", "Main.Firebird", "Second", "Second.Sqlite", "Second.Firebird"}));
    PVirtualNode node = TDataNodeHelper::FindChildNodeName(frame.GetTree(), nullptr, QStringLiteral("Second"), false);
    ASSERT_TRUE(node);
    EXPECT_TRUE(frame.TreeView->isExpanded(frame.GetTree()->IndexOf(node))) << "the view shows it expanded too";
    service->UnregisterRootNode(second->AsItem());
    EXPECT_EQ(shown(frame), QStringList({"Main", "Main.Sqlite", "Main.Firebird"}));

    const QColor dark(0x20, 0x30, 0x40);
    kx::setIdeThemeColor(clThemeWindow, dark);
    EXPECT_EQ(frame.TreeView->palette().color(QPalette::Base), dark);
    kx::setIdeThemeColor(clThemeWindow, QColor());
    EXPECT_NE(frame.TreeView->palette().color(QPalette::Base), dark);

    const int plain = frame.TreeView->sizeHintForRow(0);
    frame.SetDefaultNodeHeight(plain + 13);
    EXPECT_EQ(frame.TreeView->sizeHintForRow(0), plain + 13);
    frame.SetDefaultNodeHeight(1);
    EXPECT_EQ(frame.TreeView->sizeHintForRow(0), plain) << "never below what the style needs";
}

// An error while loading children cancels that expansion, shows the
// message and leaves the tree as it was.
TEST_F(ExplorerTreeTest, AnExpansionErrorIsShownAndCancelsTheExpansion)
{
    TExplorerTreeFrame frame;
    auto broken = driver->AddCollectionItem(QStringLiteral("Obj"), QStringLiteral("Driver.NoSuchMethod()"));
    broken->AddStaticItem(QStringLiteral("Obj"), QStringLiteral("Obj.Name"), QStringLiteral("Obj.Name"));
    PVirtualNode sqlite = at(frame, "Main.Sqlite");
    ASSERT_TRUE(sqlite);
    frame.GetTree()->SetExpanded(sqlite, true);
    EXPECT_FALSE(frame.GetTree()->Expanded(sqlite));
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_FALSE(kx::DialogScript::asked()[0].text.isEmpty());
    EXPECT_EQ(shown(frame), QStringList({"Main", "Main.Sqlite", "Main.Firebird"}));
}

// The node requests of the plug-ins: refresh, delete with the selection
// moving on, a new child selected, a child refreshed; an unknown identity
// does nothing.
TEST_F(ExplorerTreeTest, NodeRequests)
{
    TExplorerTreeFrame frame;
    PVirtualNode orders = at(frame, "Main.Sqlite.Tables.Orders");
    ASSERT_TRUE(orders);
    QObject stranger;
    frame.RefreshNode(&stranger, IPtr<IOTADataExplorerItem>(), true);
    frame.DeleteNode(&stranger);
    frame.DeleteNode(nullptr);

    // The selected Orders goes: its next sibling is selected.
    QObject* ordersObject = TDataNodeHelper::GetNodeIdentity(frame.GetTree(), orders);
    frame.SelectNode(orders);
    frame.DeleteNode(ordersObject);
    EXPECT_EQ(text(frame, frame.SelectedNode()), "Lines");
    // The only child left: its parent is selected.
    frame.DeleteNode(TDataNodeHelper::GetNodeIdentity(frame.GetTree(), frame.SelectedNode()));
    EXPECT_EQ(text(frame, frame.SelectedNode()), "Tables");

    // A child selected under its parent's identity, its parent refreshed and
    // expanded; a missing name still refreshes and expands.
    frame.SelectNewChildNode(sqlite, IPtr<IOTADataExplorerItem>(), QStringLiteral("Tables"));
    EXPECT_EQ(TDataNodeHelper::GetNodePathStr(frame.GetTree(), frame.SelectedNode()), "Main.Sqlite.Tables");
    frame.GetTree()->SetExpanded(at(frame, "Main.Sqlite"), false);
    frame.SelectNewChildNode(sqlite, IPtr<IOTADataExplorerItem>(), QStringLiteral("Nowhere"));
    EXPECT_TRUE(frame.GetTree()->Expanded(TDataNodeHelper::FindIdentityNode(frame.GetTree(), sqlite)));
}

// The popup menu: the selected node's commands after their update, a
// hidden one listed hidden; a node without commands shows none; a click
// runs the command for the node.
TEST_F(ExplorerTreeTest, PopupMenuFromTheItemsCommands)
{
    TExplorerTreeFrame frame;
    PVirtualNode orders = at(frame, "Main.Sqlite.Tables.Orders");
    EXPECT_FALSE(frame.TreeGetPopupMenu(orders)) << "not selected";
    frame.SelectNode(orders);
    ASSERT_TRUE(frame.TreeGetPopupMenu(orders));
    const QList<QAction*> actions = frame.PopupMenu1->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "&View");
    EXPECT_TRUE(actions[0]->isVisible());
    EXPECT_FALSE(actions[1]->isVisible());
    static_cast<TTreeMenuItem*>(actions[0])->Click();
    EXPECT_EQ(commands.ran, QStringList({"Orders"}));
    PVirtualNode tablesNode = at(frame, "Main.Sqlite.Tables");
    frame.SelectNode(tablesNode);
    EXPECT_FALSE(frame.TreeGetPopupMenu(tablesNode));
    EXPECT_TRUE(frame.PopupMenu1->actions().isEmpty());
    QMenu other;
    frame.FillPopUpMenu(orders, &other);
    EXPECT_EQ(other.actions().size(), 2);
    frame.FillPopUpMenu(orders, nullptr);
}

// The buttons: parent, previous (or the parent), next (or the first
// child), the parent's next sibling, refresh; nothing without a node.
TEST_F(ExplorerTreeTest, NavigationButtonsAndF5)
{
    TExplorerTreeFrame frame;
    frame.ButtonShortcutClick(frame.ButtonNext);
    EXPECT_EQ(frame.SelectedNode(), nullptr);
    PVirtualNode lines = at(frame, "Main.Sqlite.Tables.Lines");
    frame.SelectNode(lines);
    const auto click = [&](QToolButton* b) {
        frame.ButtonShortcutClick(b);
        return TDataNodeHelper::GetNodePathStr(frame.GetTree(), frame.SelectedNode());
    };
    EXPECT_EQ(click(frame.ButtonPrev), "Main.Sqlite.Tables.Orders");
    EXPECT_EQ(click(frame.ButtonPrev), "Main.Sqlite.Tables") << "a first child goes to its parent";
    EXPECT_EQ(click(frame.ButtonNext), "Main.Sqlite.Tables.Orders") << "no sibling: the first child";
    EXPECT_EQ(click(frame.ButtonNext), "Main.Sqlite.Tables.Lines");
    EXPECT_EQ(click(frame.ButtonParentPrev), "Main.Sqlite.Tables");
    EXPECT_EQ(click(frame.ButtonParentNext), "Main.Firebird") << "the parent's next sibling";
    EXPECT_EQ(click(frame.ButtonParentPrev), "Main");
    EXPECT_EQ(click(frame.ButtonParentPrev), "Main") << "a top-level node has no parent to go to";
    EXPECT_EQ(click(frame.ButtonParentNext), "Main");
    EXPECT_EQ(click(frame.ButtonNext), "Main.Sqlite") << "no sibling: the first child";
    // The hint: the node's path.
    EXPECT_EQ(frame.GetTree()->data(frame.GetTree()->IndexOf(lines), Qt::ToolTipRole).toString(),
              "Main.Sqlite.Tables.Lines");

    // The refresh button rebuilds the selected node's children.
    PVirtualNode tablesNode = at(frame, "Main.Sqlite.Tables");
    frame.SelectNode(tablesNode);
    // F5 refreshes a node by its identity: Tables has none.
    const int refreshes = sqlite->refreshes;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(frame.TreeView, &f5);
    EXPECT_EQ(sqlite->refreshes, refreshes);
    frame.ButtonShortcutClick(frame.ButtonRefresh);
    EXPECT_EQ(sqlite->refreshes, refreshes + 1);
    EXPECT_EQ(text(frame, frame.SelectedNode()), "Tables");
}

// The drag data: a node with component streams answers its format with
// global memory, the content aspect and index 0 only; others get a plain
// data object.
TEST_F(ExplorerTreeTest, DragDataObject)
{
    TExplorerTreeFrame frame;
    PVirtualNode orders = at(frame, "Main.Sqlite.Tables.Orders");
    frame.SelectNode(at(frame, "Main.Sqlite"));
    std::unique_ptr<QMimeData> plain(frame.CreateDataObject());
    EXPECT_EQ(dynamic_cast<TDataObject*>(plain.get()), nullptr);
    frame.SelectNode(orders);
    std::unique_ptr<QMimeData> drag(frame.CreateDataObject());
    auto* data = dynamic_cast<TDataObject*>(drag.get());
    ASSERT_NE(data, nullptr);
    struct Case {
        const char* why;
        TFormatEtc request;
        qint32 answer;
    };
    const Case cases[] = {
        {"accepted", {CF_COMPONENTS, DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, ExplorerTree::S_OK},
        {"also with a stream medium offered",
         {CF_COMPONENTS, DVASPECT_CONTENT, 0, TYMED_HGLOBAL | TYMED_ISTREAM},
         ExplorerTree::S_OK},
        {"no global memory", {CF_COMPONENTS, DVASPECT_CONTENT, 0, TYMED_ISTREAM}, DV_E_TYMED},
        {"an icon", {CF_COMPONENTS, DVASPECT_ICON, 0, TYMED_HGLOBAL}, DV_E_DVASPECT},
        {"index -1", {CF_COMPONENTS, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_LINDEX},
        {"index 1", {CF_COMPONENTS, DVASPECT_CONTENT, 1, TYMED_HGLOBAL}, DV_E_LINDEX},
        {"another format", {quint16(CF_COMPONENTS + 1), DVASPECT_CONTENT, 0, TYMED_HGLOBAL}, DV_E_FORMATETC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data->QueryGetData(c.request), c.answer) << c.why;
        TStgMedium medium;
        EXPECT_EQ(data->GetData(c.request, medium), c.answer) << c.why;
        EXPECT_EQ(medium.hGlobal, c.answer == ExplorerTree::S_OK ? QByteArray("Orders") : QByteArray()) << c.why;
    }
    EXPECT_TRUE(data->formats().contains(QStringLiteral("Ornith Components")));
    EXPECT_EQ(data->data(QStringLiteral("Ornith Components")), QByteArray("Orders"));
    // The node going meanwhile leaves the drag data whole.
    frame.DeleteNode(TDataNodeHelper::GetNodeIdentity(frame.GetTree(), orders));
    EXPECT_EQ(data->data(QStringLiteral("Ornith Components")), QByteArray("Orders"));
}
