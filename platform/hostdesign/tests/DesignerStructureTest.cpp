// The Structure view while a designer is active: an opened root shows its
// node tree, with nodes placed under the parent they choose; the tree
// follows changes of the root, selects and drops through its nodes, goes
// when the designer closes, and is dropped before node classes go away.
#include "hostdesign/DesignerStructure.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/EditWindows.h"

#include <gtest/gtest.h>

namespace {

// A component that may name another one it belongs with (as a data set its
// connection).
class TDsItem : public TComponent {
public:
    using TComponent::TComponent;
    QPointer<TComponent> Link;
};

TPersistentClassInfo itemClass()
{
    TPersistentClassInfo info;
    info.ClassName = "TDsItem";
    info.Create = [](TComponent* owner) -> TComponent* { return new TDsItem(owner); };
    return info;
}
const TPersistentClassInfo gItem = itemClass();

int gLiveNodes = 0;

// Sits under the node of its item's link; an item dropped on it becomes
// linked to it.
class TDsItemSprig : public TComponentSprig {
public:
    explicit TDsItemSprig(TPersistent* item) : TComponentSprig(item) { ++gLiveNodes; }
    ~TDsItemSprig() override { --gLiveNodes; }
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
    TDsItem* Item() const { return dynamic_cast<TDsItem*>(Component()); }
    TSprig* ChooseParent(TRootSprig& root) override
    {
        return Item() && Item()->Link ? root.Find(Item()->Link) : nullptr;
    }
    bool DragOver(TSprig* item) override { return dynamic_cast<TDsItemSprig*>(item) != nullptr; }
    bool DragDrop(TSprig* item) override
    {
        auto* dragged = dynamic_cast<TDsItemSprig*>(item)->Item();
        if (dragged->Link == Component()) return false;
        dragged->Link = Component();
        return true;
    }
};
const TDesignRecordClassInfo TDsItemSprig::Class{QStringLiteral("TDsItemSprig"), &TComponentSprig::Class,
                                                 [](TPersistent* item) { return new TDsItemSprig(item); }};

// A root of plain components, as the host designs a data module.
class TDsRoot : public TComponentRoot {
public:
    explicit TDsRoot(const QString& name = QStringLiteral("DataModule1"))
        : TComponentRoot({}, {}, QStringLiteral("/src/%1.ofm").arg(name), false, {}, {}, name, {}, {}, {}, {})
    {}
    std::unique_ptr<TComponent> NewRoot() override { return std::make_unique<TComponent>(); }
};

QStringList captions(const IPtr<IOTAStructureNode>& node, const QString& indent = {})
{
    QStringList out;
    if (!node) return out;
    out << indent + node->GetCaption();
    for (int i = 0; i < node->GetChildCount(); ++i) out << captions(node->GetStructureChild(i), indent + u' ');
    return out;
}

IPtr<IOTAStructureNode> rootNode()
{
    IPtr<IOTAStructureContext> context = StructureView()->GetStructureContext();
    IPtr<IOTAStructureNode> node;
    if (context) context->GetRootStructureNode(0, node);
    return node;
}

class DesignerStructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass<TDsItem>(&gItem);
        kx::resetEditWindows();
        structure = kx::installDesignerStructure();
        sprigs = kx::addSprigType(&gItem, &TDsItemSprig::Class);
        root = IPtr<TDsRoot>(new TDsRoot);
        root->Open();
    }
    void TearDown() override
    {
        if (root->IsOpen()) root->Close();
        sprigs.reset();
        structure.reset();
        UnRegisterClass(&gItem);
    }
    TDsItem* add(const char* name, TComponent* link = nullptr)
    {
        auto* c = dynamic_cast<TDsItem*>(root->CreateComponent(&gItem));
        c->SetName(QString::fromLatin1(name));
        c->Link = link;
        root->Modified();
        return c;
    }

    kx::RegistrationHandle structure, sprigs;
    IPtr<TDsRoot> root;
};

TEST_F(DesignerStructureTest, AnOpenedRootIsShownWithItsNodesUnderTheParentsTheyChoose)
{
    ASSERT_TRUE(ActiveDesignerStructure());
    EXPECT_EQ(StructureView()->GetStructureContext().get(),
              static_cast<IOTAStructureContext*>(ActiveDesignerStructure().get()));
    QString type, ident;
    ActiveDesignerStructure()->get_StructureType(type);
    ActiveDesignerStructure()->get_ContextIdent(ident);
    EXPECT_EQ(type, TDesignerStructureContext::StructureType());
    EXPECT_EQ(ident, QStringLiteral("DataModule1"));
    EXPECT_EQ(captions(rootNode()), QStringList{"DataModule1"});

    // Each change of the root is told to the view, and the nodes read after
    // it show the new tree; a node of the old tree answers empty.
    const IPtr<IOTAStructureNode> before = rootNode();
    const int told = kx::structureChangedCount();
    TDsItem* connection = add("Connection1");
    TDsItem* data = add("Data1", connection);
    add("Data2");
    EXPECT_GT(kx::structureChangedCount(), told);
    EXPECT_EQ(before->GetCaption(), QString());
    EXPECT_EQ(before->GetChildCount(), 0);
    EXPECT_EQ(captions(rootNode()),
              (QStringList{"DataModule1", " Connection1: TDsItem", "  Data1: TDsItem", " Data2: TDsItem"}));

    // Selecting a node selects its component in the designer.
    const IPtr<IOTAStructureNode> dataNode = rootNode()->GetStructureChild(0)->GetStructureChild(0);
    EXPECT_EQ(ActiveDesignerStructure()->NodeSelected(dataNode), S_OK);
    EXPECT_EQ(root->Selected(0), data);

    // A node dropped on another: the target decides, the root is modified
    // and the tree shows the move.
    const IPtr<IOTAStructureNode> second = rootNode()->GetStructureChild(1);
    const IPtr<IOTAStructureNode> first = rootNode()->GetStructureChild(0);
    root->ResetModified();
    EXPECT_TRUE(ActiveDesignerStructure()->DropNode(first, second));
    EXPECT_TRUE(root->IsModified());
    EXPECT_EQ(captions(rootNode()),
              (QStringList{"DataModule1", " Connection1: TDsItem", "  Data1: TDsItem", "  Data2: TDsItem"}));
    EXPECT_FALSE(ActiveDesignerStructure()->DropNode(first, second)) << "a node of the tree before the drop";
    EXPECT_FALSE(ActiveDesignerStructure()->DropNode(rootNode(), rootNode()->GetStructureChild(0)))
        << "the root refuses";

    // The designer closes: the view shows nothing of it.
    root->Close();
    EXPECT_FALSE(ActiveDesignerStructure());
    EXPECT_FALSE(StructureView()->GetStructureContext());
}

TEST_F(DesignerStructureTest, TheViewShowsTheRootOpenedOrActivatedLast)
{
    add("Connection1");
    IPtr<TDsRoot> other(new TDsRoot(QStringLiteral("DataModule2")));
    other->Open();
    EXPECT_EQ(captions(rootNode()), QStringList{"DataModule2"});
    ActivateRoot(root.get());
    EXPECT_EQ(captions(rootNode()), (QStringList{"DataModule1", " Connection1: TDsItem"}));
    // A change of a root not shown leaves the view alone; closing it too.
    const int told = kx::structureChangedCount();
    other->Modified();
    other->Close();
    EXPECT_EQ(kx::structureChangedCount(), told);
    EXPECT_EQ(captions(rootNode()), (QStringList{"DataModule1", " Connection1: TDsItem"}));
}

// Activations are told with their sender and root; a designer without a
// root (a page designer) leaves the host no active root.
TEST_F(DesignerStructureTest, TheRootActivatedDesignerEventTellsEachActivationAndNoRootLeavesNoneActive)
{
    QList<QPair<IInterface*, IRoot*>> heard;
    const int cookie = RootActivatedDesignerEvent().Add([&](IInterface* Sender, IRoot* Root) {
        heard.append({Sender, Root});
    });
    ActivateRoot(root.get());
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0].second, static_cast<IRoot*>(root.get()));
    EXPECT_EQ(heard[0].first, static_cast<IInterface*>(static_cast<IRoot*>(root.get())));
    EXPECT_EQ(ActiveRoot(), static_cast<IRoot*>(root.get()));

    IPtr<TDsRoot> pageDesigner(new TDsRoot(QStringLiteral("Page")));
    IInterface* sender = static_cast<IRoot*>(pageDesigner.get());
    RootActivatedDesignerEvent().Send(sender, nullptr);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[1].first, sender);
    EXPECT_EQ(heard[1].second, nullptr);
    EXPECT_EQ(ActiveRoot(), nullptr) << "no root is active";
    EXPECT_EQ(captions(rootNode()), QStringList{"DataModule1"}) << "the Structure view keeps what it showed";
    RootActivatedDesignerEvent().Remove(cookie);
}

TEST_F(DesignerStructureTest, ATreeThatChoosesNoParentOrAParentBelowItselfStaysAsItWas)
{
    TDsItem* a = add("A");
    TDsItem* b = add("B", a);
    a->Link = b; // each names the other: A moves under B; B under A would cut the branch off
    TComponent stranger;
    TDsItem* c = add("C", &stranger); // a link outside the root
    (void)c;
    root->Modified();
    EXPECT_EQ(captions(rootNode()), (QStringList{"DataModule1", " B: TDsItem", "  A: TDsItem", " C: TDsItem"}));
    TRootSprig* tree = ActiveDesignerStructure()->RootSprig();
    EXPECT_EQ(PlaceSprigs(*tree), 0);
}

TEST_F(DesignerStructureTest, NodeClassesGoingAwayDropTheTreeWhileTheirCodeIsThere)
{
    add("Connection1");
    add("Data1");
    EXPECT_EQ(captions(rootNode()).size(), 3);
    EXPECT_EQ(gLiveNodes, 2);
    const IPtr<IOTAStructureNode> held = rootNode()->GetStructureChild(0);
    sprigs.reset();
    EXPECT_EQ(gLiveNodes, 0) << "the nodes went with their class";
    EXPECT_EQ(held->GetCaption(), QString());
    // Read again: the nodes of the classes still registered.
    EXPECT_EQ(captions(rootNode()), (QStringList{"DataModule1", " Connection1: TDsItem", " Data1: TDsItem"}));
    EXPECT_EQ(gLiveNodes, 0);

    // Without the listener the view no longer follows designers.
    structure.reset();
    EXPECT_FALSE(ActiveDesignerStructure());
    EXPECT_FALSE(StructureView()->GetStructureContext());
    IPtr<TDsRoot> other(new TDsRoot(QStringLiteral("DataModule2")));
    other->Open();
    EXPECT_FALSE(StructureView()->GetStructureContext());
    other->Close();
}

} // namespace
