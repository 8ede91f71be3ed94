// The class explorer model: info nodes with lists made on demand, and the
// class graph's links, flat names and info nodes.
#include "workbenchextras/ClassExplorerModel.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ClassExplorerModel;

namespace {

// Checks the class explorer's model with small fakes around it: a manager that answers file names
// by source ID and "." as separator, and a node class whose namespace and members a test sets
// directly. The node tests build small graphs from local nodes and read back links, flat names and
// the info nodes made from them. The hook tests send file and node notifications to the editor
// hooks and read the effect from the project data or from a fake controller's call log. The last
// test goes through the global registration, which it has to undo again before it ends.
class TCemManager final : public TInterfacedObject, public IProjectClassModelManager {
public:
    KX_INTERFACES(IProjectClassModelManager)
    QMap<int, QString> Files;
    // An ID without an entry answers an empty name rather than failing, as QMap::value does, so a
    // test enters just the IDs whose file names it reads.
    QString GetFileName(int SourceID) override { return Files.value(SourceID); }
    QString GetSeparator() override { return QStringLiteral("."); }
};

// A model builder's node: sets what the graph never sets itself.
class TCemBuiltNode : public TClassModelNode {
public:
    using TClassModelNode::TClassModelNode;
    // The tests call this before AddChild, because whether a child keeps its parent depends on
    // which of the two nodes are namespaces.
    void MakeNamespace() { FNamespaceFlag = true; }
    // Sets the namespace link without AddChild, so a class can name its namespace without being
    // listed among that namespace's children.
    void PutInNamespace(TClassModelNode* Ns) { FNamespace = Ns; }
    TClassModelNodeArray Members;
    // Hands out the list as it was set, null entries included, so that InfoNodeMembers has to cope
    // with them.
    TClassModelNodeArray GetMembers() const override { return Members; }
};

// A null node becomes the text "<nil>", so a failed lookup shows as a plain mismatch instead of a
// crash in the test.
QString captionOf(const IPtr<IOTAStructureNode>& Node) { return Node ? Node->GetCaption() : QStringLiteral("<nil>"); }

} // namespace

TEST(InfoNode, ListsAreMadeOnTheFirstAddAndIndexesBeyondAnswerNil)
{
    IPtr<TInfoNode> root(new TInfoNode());
    EXPECT_EQ(root->GetCaption(), QString());
    EXPECT_EQ(root->GetImageIndex(), -1);
    EXPECT_EQ(root->LineNo(), -1);
    // Starts at -1 so that the 0 below must have been written by the call.
    int count = -1;
    EXPECT_EQ(root->Get_ChildCount(count), S_OK);
    EXPECT_EQ(count, 0);
    // Asking for the count has not made the list; the first AddChildNode below does.
    EXPECT_FALSE(root->HasChildList());
    IPtr<IOTAStructureNode> none;
    // An index without a node still returns S_OK, so callers must test the node and not the result
    // code.
    EXPECT_EQ(root->Get_Child(0, none), S_OK);
    EXPECT_FALSE(none);

    int at = -1;
    IPtr<IOTAStructureNode> a(
        new TInfoNode(root, QStringLiteral("A"), QStringLiteral("hint"), QStringLiteral("a.pas"), 3, 12, nullptr));
    // Index -1 appends, and the last argument receives the position the node ended up at.
    EXPECT_EQ(root->AddChildNode(a, -1, at), S_OK);
    EXPECT_EQ(at, 0);
    EXPECT_TRUE(root->HasChildList());
    // Children and details are separate lists, each made on its own first add.
    EXPECT_FALSE(root->HasDetailList());
    IPtr<IOTAStructureNode> b(new TInfoNode(root, QStringLiteral("B"), QString(), QString(), 1, 1, nullptr));
    IPtr<IOTAStructureNode> c(new TInfoNode(root, QStringLiteral("C"), QString(), QString(), 1, 1, nullptr));
    root->AddChildNode(b, -1, at);
    EXPECT_EQ(at, 1);
    // Index 0 inserts in front: A, B becomes C, A, B.
    root->AddChildNode(c, 0, at);
    EXPECT_EQ(at, 0);
    QStringList order;
    for (int i = 0; i < root->GetChildCount(); ++i) order << captionOf(root->GetStructureChild(i));
    EXPECT_EQ(order, (QStringList{"C", "A", "B"}));
    IPtr<IOTAStructureNode> beyond;
    // With three children the valid indexes are 0 to 2, so 3 tests the upper edge and -1 the lower
    // one.
    root->Get_Child(3, beyond); // equal to the count
    EXPECT_FALSE(beyond);
    root->Get_Child(-1, beyond);
    EXPECT_FALSE(beyond);
    root->RemoveChildNode(7); // beyond: nothing
    root->RemoveChildNode(0);
    root->Get_ChildCount(count);
    EXPECT_EQ(count, 2);

    // B is still a child here; a node may stand in both lists at once.
    root->AddDetailNode(b, -1, at);
    EXPECT_EQ(at, 0);
    root->GetDetailCount(count);
    EXPECT_EQ(count, 1);
    IPtr<IOTAStructureNode> detail;
    root->GetDetailNode(1, detail);
    EXPECT_FALSE(detail);
    root->GetDetailNode(0, detail);
    EXPECT_EQ(captionOf(detail), QStringLiteral("B"));

    auto* an = static_cast<TInfoNode*>(a.get());
    QString text;
    an->Get_Caption(text);
    EXPECT_EQ(text, QStringLiteral("A"));
    an->Get_Hint(text);
    EXPECT_EQ(text, QStringLiteral("hint"));
    IPtr<IOTAStructureNode> parent;
    an->Get_Parent(parent);
    EXPECT_EQ(parent.get(), static_cast<IOTAStructureNode*>(root.get()));
    // The local holds a counted reference to the root. Unless it is let go here, clearing root
    // further down would not release the last holder and the weak link would still answer.
    parent = nullptr;
    an->Set_Expanded(true);
    an->Set_Data(5);
    bool on = false;
    int data = 0;
    an->Get_Expanded(on);
    an->Get_Data(data);
    EXPECT_TRUE(on && data == 5);
    EXPECT_FALSE(an->IsSystemSym());
    EXPECT_TRUE(Supports<IOTAClassStructureNode>(a));

    // The parent link is weak: the parent goes with its last holder and its
    // children no longer name it.
    root = nullptr;
    an->Get_Parent(parent);
    EXPECT_FALSE(parent);
}

TEST(ClassModelNode, LinksAreStoredByIdAndParentsFollowTheNamespaceRule)
{
    IPtr<TCemManager> m(new TCemManager());
    // The graph links the addresses of these locals and does not own them; whoever builds a graph
    // keeps its nodes alive while it is used.
    TCemBuiltNode ns(m, QStringLiteral("Sys"), 1), inner(m, QStringLiteral("Inner"), 2);
    TCemBuiltNode base(m, QStringLiteral("TBase"), 0, 10, -1, -1),
        derived(m, QStringLiteral("TDerived"), 0, 11, -1, -1);
    ns.MakeNamespace();
    inner.MakeNamespace();
    ns.AddChild(&base);  // a class under a namespace keeps no parent
    ns.AddChild(&inner); // a namespace under a namespace does
    base.AddChild(&derived);
    EXPECT_FALSE(base.HasParent());
    EXPECT_EQ(inner.Parent(), &ns);
    EXPECT_EQ(derived.Parent(), &base);
    // Both nodes are listed as children although only the inner namespace has a parent: the child
    // list and the parent link are kept apart.
    EXPECT_EQ(ns.GetChildren().size(), 2u);
    ASSERT_TRUE(ns.GetChildrenEnumerator());
    // The enumerator is keyed by the node's ID written as text, so TBase with ID 10 is found under
    // "10".
    EXPECT_TRUE(ns.GetChildrenEnumerator()->contains(QStringLiteral("10")));
    // Before the first base type there is no enumerator at all, while GetBaseTypes still answers
    // an empty list, so users of the enumerator must check for null.
    EXPECT_FALSE(base.GetBaseTypesEnumerator());
    EXPECT_TRUE(base.GetBaseTypes().empty());

    // One call fills both sides: the base type of TDerived and the derived type of TBase.
    derived.AddBaseType(&base);
    EXPECT_TRUE(derived.HasBaseTypes());
    EXPECT_EQ(base.GetDerivedTypes(), TClassModelNodeArray{&derived});
    derived.RemoveBaseType(&base);
    EXPECT_FALSE(derived.HasBaseTypes());
    EXPECT_TRUE(base.HasDerivedTypes()); // the other side stays
    // ID 11 stands in two lists of TBase, as a child through AddChild and as a derived type
    // through AddBaseType; RemoveID takes it out of both.
    base.RemoveID(QStringLiteral("11"));
    EXPECT_FALSE(base.HasDerivedTypes());
    EXPECT_FALSE(base.HasChildren());
}

TEST(ClassModelNode, FlatNamesAndInfoNodes)
{
    IPtr<TCemManager> m(new TCemManager());
    // Source ID 4 is the one TOuter and TLoose are made with; TInner has -1 and therefore no file.
    m->Files.insert(4, QStringLiteral("/src/u.pas"));
    TCemBuiltNode outer(m, QStringLiteral("Vendor"), 1), ns(m, QStringLiteral("Lib"), 2), unnamed(m, QString(), 3);
    outer.MakeNamespace();
    ns.MakeNamespace();
    outer.AddChild(&ns);
    TCemBuiltNode cls(m, QStringLiteral("TOuter"), 0, 20, 4, 7), nested(m, QStringLiteral("TInner"), 0, 21, -1, 9);
    cls.AddChild(&nested);
    cls.PutInNamespace(&ns);
    EXPECT_EQ(cls.FlatNamespaceName(), QStringLiteral("Vendor.Lib."));
    // TInner has no namespace of its own and finds it through its parent TOuter. Lib lies in
    // Vendor, which gives "Vendor." and then "Lib.".
    EXPECT_EQ(nested.FlatNamespaceName(), QStringLiteral("Vendor.Lib."));
    EXPECT_EQ(nested.FlatName(), QStringLiteral("Vendor.Lib.TOuter.TInner"));
    TCemBuiltNode loose(m, QStringLiteral("TLoose"), 0, 22, 4, 1);
    loose.PutInNamespace(&unnamed); // empty names add no separator
    EXPECT_EQ(loose.FlatName(), QStringLiteral("TLoose"));

    IPtr<TInfoNode> info = cls.InfoNode(true);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetCaption(), QStringLiteral("TOuter"));
    QString hint;
    info->Get_Hint(hint);
    // The caption is the bare name, while the hint carries the flat name.
    EXPECT_EQ(hint, QStringLiteral("Vendor.Lib.TOuter"));
    EXPECT_EQ(info->FileName(), QStringLiteral("/src/u.pas"));
    EXPECT_EQ(info->LineNo(), 7);
    EXPECT_NE(cls.InfoNode(false).get(), info.get()); // a new node each time
    EXPECT_FALSE(nested.InfoNode(true));              // no source, not a namespace
    EXPECT_TRUE(ns.InfoNode(true));                   // a namespace gets one all the same

    EXPECT_FALSE(nested.FlatInfoNode());
    IPtr<TInfoNode> flat = cls.FlatInfoNode();
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetCaption(), QStringLiteral("Vendor.Lib.TOuter"));
    // Unlike InfoNode, the flat node is made once and handed out again, so callers share it.
    EXPECT_EQ(cls.FlatInfoNode().get(), flat.get()); // kept

    // This constructor takes the file name itself where the others take a source ID.
    TCemBuiltNode member(m, QStringLiteral("Run"), QStringLiteral("/src/run.pas"), 30, 0);
    member.IsMember = true;
    TCemBuiltNode nosource(m, QStringLiteral("Gone"), QString(), 31, 0);
    nosource.IsMember = true;
    // Of the three entries the null one and the one without a file are passed over, which leaves
    // one info node.
    cls.Members = {&member, nullptr, &nosource};
    const TInfoNodeArray members = cls.InfoNodeMembers();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->FileName(), QStringLiteral("/src/run.pas"));
    EXPECT_TRUE(TClassModelNode(m, QStringLiteral("x"), 1).GetMembers().empty());
    EXPECT_FALSE(cls.IsProjectFile());
}

namespace {

// Writes each forwarded event as a line of text, so one list comparison covers the order, the node
// and the arguments.
class TCemController final : public TInterfacedObject, public IClassExplorerController {
public:
    KX_INTERFACES(IClassExplorerController)
    QStringList Calls;
    void EditorViewModified(const IPtr<IOTAEditView>&) override { Calls << QStringLiteral("modified"); }
    void NodeSelected(const IPtr<IOTAStructureNode>& Node) override
    {
        Calls << QStringLiteral("selected ") + captionOf(Node);
    }
    void DetailNodeSelected(const IPtr<IOTAStructureNode>& Node) override
    {
        Calls << QStringLiteral("detail ") + captionOf(Node);
    }
    void StructureChanged() override { Calls << QStringLiteral("changed"); }
    void DefaultAction(int A, int B) override { Calls << QStringLiteral("default %1 %2").arg(A).arg(B); }
    IPtr<IOTAStructureContext> GetStructureContext() override { return nullptr; }
};

// Keeps the notifiers by index, so a test can see whether the hooks came and went.
class TCemStructureService final : public TInterfacedObject, public IOTAClassStructureService {
public:
    KX_INTERFACES(IOTAClassStructureService)
    QMap<int, IPtr<IOTAClassStructureNotifier>> Notifiers;
    int Next = 0;
    int AddNotifier(const IPtr<IOTAClassStructureNotifier>& Notifier) override
    {
        Notifiers.insert(Next, Notifier);
        // Indexes count up and are not reused, so a removal cannot hit a notifier added later.
        return Next++;
    }
    void RemoveNotifier(int Index) override { Notifiers.remove(Index); }
    void SetStructureContext(const IPtr<IOTAStructureContext>&) override {}
};

QStringList cemDataNames(const TClassExplorerEditorHooks& Hooks)
{
    QStringList names;
    for (const auto& d : Hooks.ProjectData()) names << d->Filename();
    return names;
}

} // namespace

// Closing a project file removes that file's data; the current data is
// cleared only when it is the closing one.
TEST(ClassExplorerHooks, ClosingAProjectFileRemovesItsOwnData)
{
    IPtr<TClassExplorerEditorHooks> hooks(new TClassExplorerEditorHooks());
    bool cancel = false;
    hooks->FileNotification(ofnFileOpened, QStringLiteral("/p/a.kpxproj"), cancel);
    // The extension is accepted in upper case, and the name is kept as it was given.
    hooks->FileNotification(ofnFileOpened, QStringLiteral("/p/B.KPXPROJ"), cancel);
    hooks->FileNotification(ofnActiveProjectChanged, QStringLiteral("/p/a.kpxproj"), cancel); // known: no second data
    EXPECT_EQ(cemDataNames(*hooks), (QStringList{"/p/a.kpxproj", "/p/B.KPXPROJ"}));
    ASSERT_TRUE(hooks->CurrentData());
    EXPECT_EQ(hooks->CurrentData()->Filename(), QStringLiteral("/p/a.kpxproj"));
    EXPECT_FALSE(hooks->CurrentData()->ClassExplorerController()); // no such project open

    // The lower-case name finds the data of B.KPXPROJ: names are compared without regard to case.
    hooks->FileNotification(ofnFileClosing, QStringLiteral("/p/b.kpxproj"), cancel);
    EXPECT_EQ(cemDataNames(*hooks), QStringList{"/p/a.kpxproj"});
    ASSERT_TRUE(hooks->CurrentData());
    EXPECT_EQ(hooks->CurrentData()->Filename(), QStringLiteral("/p/a.kpxproj"));
    hooks->FileNotification(ofnFileClosing, QStringLiteral("/p/a.kpxproj"), cancel);
    EXPECT_TRUE(hooks->ProjectData().empty());
    EXPECT_EQ(hooks->CurrentData(), nullptr);
    hooks->FileNotification(ofnFileClosing, QStringLiteral("/p/gone.kpxproj"), cancel); // unknown: nothing
    EXPECT_FALSE(cancel);
    hooks->RemoveNotifiers();
}

TEST(ClassExplorerHooks, NodeEventsGoToTheCurrentProjectsController)
{
    IPtr<TClassExplorerEditorHooks> hooks(new TClassExplorerEditorHooks());
    IPtr<TCemController> controller(new TCemController());
    IPtr<IOTAStructureNode> node(new TInfoNode(nullptr, QStringLiteral("TFoo"), QString(), QString(), 0, 1, nullptr));
    bool cancel = false;
    // A file of another kind makes no data: nothing is forwarded.
    hooks->FileNotification(ofnFileOpened, QStringLiteral("/p/app.kxproj"), cancel);
    EXPECT_TRUE(hooks->ProjectData().empty());
    hooks->NodeSelected(node);
    hooks->StructureChanged();

    // The data added directly becomes the current one without an active-project notification, as
    // the events below show.
    hooks->AddProjectData(std::make_unique<TClassExplorerData>(QStringLiteral("/p/app.kpxproj"), controller));
    hooks->NodeSelected(node);
    hooks->DetailNodeSelected(node);
    hooks->StructureChanged();
    // Both default actions reach the controller as DefaultAction(0, 0); the node itself is not
    // passed on.
    hooks->DefaultNodeAction(node);
    hooks->DefaultDetailNodeAction(node);
    hooks->EditorViewModified(nullptr, nullptr);
    // Focus and visibility changes are not forwarded, so the list below has no entry for them.
    hooks->NodeFocused(node);
    hooks->VisibleChanged(true);
    EXPECT_EQ(controller->Calls,
              (QStringList{"selected TFoo", "detail TFoo", "changed", "default 0 0", "default 0 0", "modified"}));
    hooks->RemoveNotifiers();
}

TEST(ClassExplorerHooks, TheHooksRegisterAtStartUpAndGoAtUnload)
{
    IPtr<TCemStructureService> service(new TCemStructureService());
    // The service must be in place before the hooks are initialized, since they register their
    // notifier with it at that moment.
    const int extension = AddOTAExtension(IPtr<IInterface>(static_cast<IOTAClassStructureService*>(service.get())));
    ASSERT_FALSE(ProjectNotifierHooks());
    InitializeProjectNotifier();
    IPtr<IClassExplorerEditorHooks> hooks = ProjectNotifierHooks();
    ASSERT_TRUE(hooks);
    InitializeProjectNotifier(); // once only
    EXPECT_EQ(ProjectNotifierHooks().get(), hooks.get());
    EXPECT_EQ(service->Notifiers.size(), 1);
    auto* object = static_cast<TClassExplorerEditorHooks*>(hooks.get());
    EXPECT_TRUE(object->Registered());
    // The local reference keeps the hooks object alive past this call, so its Registered state can
    // still be read afterwards.
    finalization();
    EXPECT_FALSE(ProjectNotifierHooks());
    EXPECT_TRUE(service->Notifiers.isEmpty());
    EXPECT_FALSE(object->Registered());
    RemoveOTAExtension(extension);
}
