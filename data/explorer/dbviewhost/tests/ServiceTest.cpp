// The data-explorer service: roots per module group mirrored into every
// registered tree frame, forwarded node requests, the frame registry and
// the data tabs over the host's editor-view service.
#include "NodeFakes.h"

#include "dbviewhost/DataExplorerIDEImpl.h"
#include "dbviewhost/ExplorerNodesHelper.h"
#include "dbviewservices/StructureViewServices.h"

#include "hostcore/ModuleGroups.h"
#include "hostcore/Registrations.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

#include "kxtest/QtPrinters.h"
#include "loom/Classes.h"

#include <gtest/gtest.h>

#include <QTabWidget>

using nodetest::FakeFrame;
using nodetest::FakeNode;

namespace {

// Gives each test a fresh service, published as an extension while the host module is initialised,
// and a small object tree for root items to list. The frame registry and the editor area are
// reached through free functions and outlive a single test, so the tests unregister the frames
// they add and TearDown closes leftover views. Tests call makeRoot for an item the service accepts
// as a root.
struct ServiceTest : ::testing::Test {
    // Root items get the address of this node. It is declared before the service, so it is
    // destroyed after it.
    FakeNode objects{QStringLiteral("objects")};
    IPtr<TDataExplorerIDEService> service{new TDataExplorerIDEService};
    kx::ExtensionHandle extension;

    void SetUp() override
    {
        DataExplorerImpl::initialization();
        objects.add(QStringLiteral("Sqlite"));
        extension = kx::addExtension(IPtr<IInterface>(static_cast<IOTADataExplorerService*>(service.get())),
                                     QStringLiteral("TDataExplorerIDEService"));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The views close while the service is still published and the
        // module initialised, and the next test can count editor tabs from zero.
        kx::closeAllEditorViews();
        extension.reset();
        DataExplorerImpl::finalization();
    }
    // The name is wrapped in double quotes because the item takes expressions, not plain text:
    // Host is passed as "Host", a string literal that evaluates to Host. The scope entry makes the
    // fixture's node reachable in expressions as Objects.
    IPtr<IOTADataExplorerItem> makeRoot(const QString& name)
    {
        IPtr<TExprRootItem> root(
            new TExprRootItem(QStringLiteral("Objects"), QLatin1Char('"') + name + QLatin1Char('"'),
                              QLatin1Char('"') + name + QLatin1Char('"'), {{QStringLiteral("Objects"), &objects}}));
        // One node appears per child of the object tree, bound to the name Driver for the static
        // item's expressions. With the single child Sqlite a root gets exactly one child node.
        root->AddCollectionItem(QStringLiteral("Driver"), QStringLiteral("Objects.GetChildren()"))
            ->AddStaticItem(QStringLiteral("Driver"), QStringLiteral("Driver.Name"), QStringLiteral("Driver.Name"));
        return root->AsItem();
    }
};

} // namespace

TEST_F(ServiceTest, RootsAreMirroredIntoEveryFrameAndForgottenPerGroup)
{
    EXPECT_TRUE(service->GetRootNodes().isEmpty());
    EXPECT_EQ(service->AddImages(nullptr), 0);
    IPtr<FakeFrame> one(new FakeFrame), two(new FakeFrame);
    RegisterTreeFrame(one.get());
    RegisterTreeFrame(two.get());
    // A repeated registration of the same frame is ignored, so three calls leave two entries.
    RegisterTreeFrame(one.get());
    EXPECT_EQ(TreeFrames().size(), 2) << "a frame is registered once";

    // A plain expression item is refused as a root. The try block stands in for EXPECT_THROW
    // because the message text is checked too.
    IPtr<TExprItem> notRoot(new TExprItem);
    try {
        service->RegisterRootNode(notRoot->AsItem());
        ADD_FAILURE() << "no error";
    } catch (const EDataExplorerException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Node item must be a root item!"));
    }

    const auto hostRoot = makeRoot(QStringLiteral("Host"));
    service->RegisterRootNode(hostRoot);
    const auto pluginRoot = makeRoot(QStringLiteral("Plugin"));
    {
        // What is registered while this scope lives is recorded under pkg.plugin. That record is
        // what ties the second root to the group unloaded further down; the Host root was
        // registered outside the scope and stays.
        kx::PackageScope plugin(QStringLiteral("pkg.plugin"));
        service->RegisterRootNode(pluginRoot);
    }
    // The plus sign after a name in topTexts marks an expanded node.
    EXPECT_EQ(one->topTexts(), QStringList({"Host+", "Plugin+"})) << "expanded in every open frame";
    EXPECT_EQ(two->topTexts(), QStringList({"Host+", "Plugin+"}));
    IPtr<FakeFrame> later(new FakeFrame);
    RegisterTreeFrame(later.get());
    EXPECT_EQ(later->topTexts(), QStringList({"Host+", "Plugin+"})) << "a later frame shows the roots expanded";
    EXPECT_EQ(later->tree.ChildCount(later->tree.GetFirst()), 1);
    QStringList kinds;
    for (const auto& r : kx::registrations()) kinds << r.package + QLatin1Char(':') + r.kind;
    // The record belongs to the root and not to its nodes: three frames show Plugin, yet there is
    // one entry.
    EXPECT_EQ(kinds.count(QStringLiteral("pkg.plugin:data explorer root")), 1)
        << kinds.join(QLatin1Char(',')).toStdString();

    // The plug-in's group goes: its root goes from every frame.
    kx::unloadGroupOf(QStringLiteral("pkg.plugin"));
    EXPECT_EQ(one->topTexts(), QStringList({"Host+"}));
    EXPECT_EQ(later->topTexts(), QStringList({"Host+"}));
    ASSERT_EQ(service->GetRootNodes().size(), 1);
    EXPECT_TRUE(TDataNodeHelper::SameItem(service->GetRootNodes()[0], hostRoot));

    // Registered twice: two registrations, both forgotten by one unregister.
    service->RegisterRootNode(hostRoot);
    EXPECT_EQ(service->GetRootNodes().size(), 2);
    service->UnregisterRootNode(hostRoot);
    EXPECT_TRUE(service->GetRootNodes().isEmpty());
    // The second registration gave each frame a second Host node. One unregister empties the
    // service's list but takes one node from each frame, so 2 - 1 = 1 remains.
    EXPECT_EQ(one->topTexts(), QStringList({"Host+"})) << "one node per frame is removed per unregister";

    UnregisterTreeFrame(two.get());
    // Removing the middle frame keeps the order of the others.
    EXPECT_EQ(TreeFrames(), (QList<ITreeFrame*>{one.get(), later.get()}));
    // The registry hands out plain pointers, so the frames are unregistered before their owning
    // IPtr variables go out of scope.
    UnregisterTreeFrame(one.get());
    UnregisterTreeFrame(later.get());
}

// FakeFrame writes down each request it receives. Both frames must hold the same four requests in
// the order of the calls.
TEST_F(ServiceTest, NodeRequestsGoToTheFramesInRegistrationOrder)
{
    IPtr<FakeFrame> one(new FakeFrame), two(new FakeFrame);
    RegisterTreeFrame(one.get());
    RegisterTreeFrame(two.get());
    FakeNode table(QStringLiteral("EMPLOYEE"));
    service->RefreshNode(&table, nullptr, true);
    service->DeleteNode(&table);
    service->SelectNewChildNode(&objects, nullptr, QStringLiteral("NEW"));
    service->RefreshChildNode(&objects, nullptr, QStringLiteral("NEW"), false);
    // The digit at the end is the Boolean argument: true is written as 1, false as 0.
    const QStringList expected{QStringLiteral("RefreshNode EMPLOYEE 1"), QStringLiteral("DeleteNode EMPLOYEE"),
                               QStringLiteral("SelectNewChildNode objects NEW"),
                               QStringLiteral("RefreshChildNode objects NEW 0")};
    EXPECT_EQ(one->requests, expected);
    EXPECT_EQ(two->requests, expected);
    UnregisterTreeFrame(one.get());
    UnregisterTreeFrame(two.get());
}

TEST_F(ServiceTest, DataTabsAreEditorViewsWithNamedFrames)
{
    // Collects each widget handed to the fill callback, in order, so the tests can see both the
    // frame names and how often the callback ran.
    QList<QWidget*> filled;
    const auto frameClass = [](QWidget* parent) { return new QWidget(parent); };
    const auto fill = [&](QWidget* f) { filled << f; };
    service->AddTab(QStringLiteral("Table: EMPLOYEE"), frameClass, fill);
    ASSERT_EQ(filled.size(), 1);
    // The object name is the caption with the colon and the space each turned into an underscore,
    // then an underscore and the running number: "Table: EMPLOYEE" gives Table__EMPLOYEE and _1.
    EXPECT_EQ(filled[0]->objectName(), QStringLiteral("Table__EMPLOYEE_1"));
    EXPECT_TRUE(service->HasTab(QStringLiteral("Table: EMPLOYEE")));
    EXPECT_EQ(kx::editorArea()->count(), 1);
    EXPECT_EQ(kx::editorArea()->tabText(0), QStringLiteral("Table: EMPLOYEE"));

    // A second tab of that caption fails before anything is shown.
    EXPECT_THROW(service->AddTab(QStringLiteral("Table: EMPLOYEE"), frameClass, fill), EListError);
    EXPECT_EQ(kx::editorArea()->count(), 1);
    // The fill callback did not run for the refused caption either.
    EXPECT_EQ(filled.size(), 1);
    service->AddTab(QStringLiteral("Data"), frameClass, fill);
    service->AddTab(QStringLiteral("Data2"), frameClass, fill);
    // The refused duplicate used up no number, so Data is the second frame and gets 2.
    EXPECT_EQ(filled[1]->objectName(), QStringLiteral("Data_2")) << "the number counts every frame";
    service->ActivateTab(QStringLiteral("Table: EMPLOYEE"));
    EXPECT_EQ(kx::editorArea()->currentIndex(), 0);
    EXPECT_THROW(service->ActivateTab(QStringLiteral("Nothing")), EListError);

    // Renaming: to a recorded caption fails with both entries kept.
    EXPECT_THROW(service->RenameTab(QStringLiteral("Data"), QStringLiteral("Data2")), EListError);
    EXPECT_TRUE(service->HasTab(QStringLiteral("Data")));
    service->RenameTab(QStringLiteral("Data"), QStringLiteral("Data (renamed)"));
    EXPECT_FALSE(service->HasTab(QStringLiteral("Data")));
    EXPECT_TRUE(service->HasTab(QStringLiteral("Data (renamed)")));
    // Renaming changes the caption in place; the tab keeps index 1.
    EXPECT_EQ(kx::editorArea()->tabText(1), QStringLiteral("Data (renamed)"));
    service->RenameTab(QStringLiteral("Not open"), QStringLiteral("X")); // ignored
    EXPECT_FALSE(service->HasTab(QStringLiteral("X")));

    // A person closes a tab: its entry goes with the window.
    {
        const auto views = kx::shownEditorViews();
        // The size is asserted because the lines below index the list. In opening order, views[2]
        // is Data2.
        ASSERT_EQ(views.size(), 3);
        EXPECT_EQ(views[0]->GetViewIdentifier(), QStringLiteral("DataExplorerDataView"));
        EXPECT_TRUE(kx::closeEditorViewAsked(views[2]));
    }
    EXPECT_FALSE(service->HasTab(QStringLiteral("Data2")));
    service->RemoveTab(QStringLiteral("Data (renamed)"));
    EXPECT_FALSE(service->HasTab(QStringLiteral("Data (renamed)")));
    // Three views less the one closed leaves two. RemoveTab forgets the caption only, so the
    // renamed view is still shown but no longer known to the service.
    EXPECT_EQ(kx::editorArea()->count(), 2) << "RemoveTab leaves the view";

    // Any group's deletion closes every data tab.
    service->AddTab(QStringLiteral("Again"), frameClass, fill);
    // The number matches no group made here, which shows that the argument does not limit what is
    // closed.
    service->DeleteGroup(12345);
    EXPECT_FALSE(service->HasTab(QStringLiteral("Table: EMPLOYEE")));
    EXPECT_FALSE(service->HasTab(QStringLiteral("Again")));
    // Three views were open: the first table, the forgotten one and Again. The two with entries
    // close, so one remains.
    EXPECT_EQ(kx::editorArea()->count(), 1) << "the forgotten tab stays";
}

TEST_F(ServiceTest, WhatAPackageLeavesBehindIsTakenAwayWithIt)
{
    // Owned outside the package scope, so the frame outlives the removal and can be registered
    // again below.
    IPtr<FakeFrame> frame(new FakeFrame);
    {
        kx::PackageScope scope(QStringLiteral("pkg.leaver"));
        RegisterTreeFrame(frame.get());
        service->RegisterRootNode(makeRoot(QStringLiteral("Left")));
        service->AddTab(QStringLiteral("Left tab"), [](QWidget* p) { return new QWidget(p); }, {});
    }
    QStringList kinds;
    for (const auto& r : kx::registrationsOf(QStringLiteral("pkg.leaver"))) kinds << r.kind;
    // Sorted so that the check does not depend on the order of registration.
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"data explorer frame", "data explorer root", "data tab"}));
    EXPECT_EQ(kx::editorArea()->count(), 1);
    // Returns one line of text per record taken away; a removal that went wrong is recognised by
    // the word "failed" in its line.
    const QStringList removed = kx::removeRegistrationsOf(QStringLiteral("pkg.leaver"));
    EXPECT_EQ(removed.size(), 3) << removed.join(QLatin1Char(',')).toStdString();
    for (const QString& line : removed) EXPECT_FALSE(line.contains(QStringLiteral("failed"))) << line.toStdString();
    EXPECT_TRUE(TreeFrames().isEmpty());
    EXPECT_TRUE(service->GetRootNodes().isEmpty());
    EXPECT_FALSE(service->HasTab(QStringLiteral("Left tab")));
    // Unlike RemoveTab, removing the package's record also closes the view.
    EXPECT_EQ(kx::editorArea()->count(), 0);
    EXPECT_TRUE(kx::registrationsOf(QStringLiteral("pkg.leaver")).isEmpty());

    // What ends the ordinary way leaves no record behind.
    RegisterTreeFrame(frame.get());
    service->AddTab(QStringLiteral("Tab"), [](QWidget* p) { return new QWidget(p); }, {});
    kx::closeAllEditorViews();
    UnregisterTreeFrame(frame.get());
    // Looks through the records of all packages. The prefix "data " covers the kinds seen above:
    // frames, roots and tabs.
    for (const auto& r : kx::registrations())
        EXPECT_FALSE(r.kind.startsWith(QStringLiteral("data "))) << r.kind.toStdString();
}

namespace {

// A node object with published properties, as a driver plug-in's
// connection is.
class TInspectedConnection : public TComponent {
public:
    using TComponent::TComponent;
    QString DriverName = QStringLiteral("Sqlite");
};

// Describes the class by hand so the inspector can reach DriverName through a getter and a setter.
// Both cast without a check, so this description may be registered for TInspectedConnection only.
TPersistentClassInfo inspectedConnectionClass()
{
    TPersistentClassInfo c;
    c.ClassName = "TInspectedConnection";
    TPropInfo driver;
    driver.Name = "DriverName";
    driver.Kind = pkString;
    driver.Get = [](TPersistent& o) { return QVariant(static_cast<TInspectedConnection&>(o).DriverName); };
    driver.Set = [](TPersistent& o, const QVariant& v) {
        static_cast<TInspectedConnection&>(o).DriverName = v.toString();
    };
    c.Properties.push_back(driver);
    return c;
}

} // namespace

TEST_F(ServiceTest, TheInspectorShowsPersistentNodeObjectsAndKeepsItsSelectionOtherwise)
{
    // Registered by address, so it is static and stays in place until UnRegisterClass at the end.
    static const TPersistentClassInfo cls = inspectedConnectionClass();
    RegisterClass<TInspectedConnection>(&cls);
    TInspectedConnection connection;
    const IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    // Starts the history at zero so that the size checks count this test's selections alone.
    insp->ClearHistory();

    service->ObjInspectorSelect(&connection);
    ASSERT_EQ(insp->History().size(), 1);
    // Kept as a copy, since its selection is compared again after further calls to the service.
    const TPropInspRecord shown = insp->History().first();
    EXPECT_FALSE(shown.Designer);
    ASSERT_EQ(shown.Objects->GetCount(), 1);
    EXPECT_EQ(shown.Objects->Get(0), static_cast<TPersistent*>(&connection));
    TInspectorRows rows;
    // Builds the rows from what the inspector now has selected, so the value is read through the
    // registered getter.
    rows.SetSelection(insp->GetSelection());
    const int driver = rows.Find(QStringLiteral("DriverName"));
    ASSERT_GE(driver, 0);
    EXPECT_EQ(rows.Value(driver), QStringLiteral("Sqlite"));
    // The row edits the node's object itself.
    rows.SetValue(driver, QStringLiteral("Firebird"));
    // The setter wrote through to the object on the stack; no copy was edited.
    EXPECT_EQ(connection.DriverName, QStringLiteral("Firebird"));

    // Nil and objects that are not persistent leave the selection.
    QObject plain;
    service->ObjInspectorSelect(nullptr);
    service->ObjInspectorSelect(&plain);
    EXPECT_EQ(insp->History().size(), 1);
    EXPECT_EQ(insp->GetSelection(), shown.Selection);

    // The selection refers to the local connection, so it is dropped before that object and its
    // class description go.
    insp->SetSelection(nullptr);
    insp->ClearHistory();
    UnRegisterClass(&cls);
}
