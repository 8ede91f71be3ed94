// The structure view's node tree: the best node class by the registry,
// a root's tree built from its components' children, nodes made by their
// records, and the root-sprig list.
#include "hostdesign/Sprigs.h"

#include "hostcore/RegistrationList.h"

#include <gtest/gtest.h>

namespace {

// A component with child components of its own, as a container control.
class TSpBox : public TComponent {
public:
    using TComponent::TComponent;
    // Guarded pointers: a child that has been freed reads as null and is skipped in GetChildren.
    // The list is separate from ownership, so a component can be owned by a box without being
    // among its children.
    QList<QPointer<TComponent>> Kids;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override
    {
        for (const auto& k : Kids)
            if (k) proc(k);
    }
};

// Whatever name is given, Create makes a TSpBox. Classes are told apart by the address of their
// info, so the returned value has to be stored somewhere lasting before it is registered.
TPersistentClassInfo classInfo(const char* name, TPersistentClass parent)
{
    TPersistentClassInfo info;
    info.ClassName = name;
    info.Parent = parent;
    info.Create = [](TComponent* owner) -> TComponent* { return new TSpBox(owner); };
    return info;
}

const TPersistentClassInfo gBox = classInfo("TSpBox", nullptr);

class TSpBoxSprig : public TComponentSprig {
public:
    // The image index marks nodes of this class, so the tree test can see that this constructor
    // ran.
    explicit TSpBoxSprig(TPersistent* item) : TComponentSprig(item) { ImageIndex = CUIControlImageIndex[1]; }
    static const TDesignRecordClassInfo Class;
    TSprigClass SprigClass() const override { return &Class; }
};
// A record holds its name, the address of its base record and a maker. InheritsFrom follows the
// base addresses, and CreateSprig uses them to find a maker when a record has none.
const TDesignRecordClassInfo TSpBoxSprig::Class{QStringLiteral("TSpBoxSprig"), &TComponentSprig::Class,
                                                [](TPersistent* item) { return new TSpBoxSprig(item); }};
// A record without a maker of its own: its base record makes the node.
const TDesignRecordClassInfo gNamedOnly{QStringLiteral("TSpNamedOnlySprig"), &TSpBoxSprig::Class, {}};

class SprigsTest : public ::testing::Test {
protected:
    // Registered for one test at a time; TearDown must pass the same address to take it back.
    void SetUp() override { RegisterClass<TSpBox>(&gBox); }
    void TearDown() override { UnRegisterClass(&gBox); }
};

TEST_F(SprigsTest, RecordsKnowTheirBasesAndMakeNodesThroughTheNearestMaker)
{
    EXPECT_TRUE(TSpBoxSprig::Class.InheritsFrom(&TComponentSprig::Class));
    EXPECT_TRUE(TSpBoxSprig::Class.InheritsFrom(&TSprig::Class));
    EXPECT_FALSE(TComponentSprig::Class.InheritsFrom(&TSpBoxSprig::Class));
    EXPECT_FALSE(TRootSprig::Class.InheritsFrom(&TComponentSprig::Class));
    TSpBox box;
    // gNamedOnly has no maker, so the one of TSpBoxSprig runs, and the node reports that class
    // rather than the record it was asked for.
    auto node = CreateSprig(&gNamedOnly, &box);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->SprigClass(), &TSpBoxSprig::Class);
    // Neither a maker nor a base to borrow one from, so no node can be made.
    const TDesignRecordClassInfo bare{QStringLiteral("TBare")};
    EXPECT_EQ(CreateSprig(&bare, &box), nullptr);
    EXPECT_EQ(CreateSprig(nullptr, &box), nullptr);
}

TEST_F(SprigsTest, TheBestNodeClassIsTheRegisteredOneOrTheDefault)
{
    EXPECT_EQ(FindBestSprigClass(&gBox), &TComponentSprig::Class);
    EXPECT_EQ(FindBestSprigClass(nullptr), &TComponentSprig::Class);
    EXPECT_EQ(FindBestRootSprigClass(&gBox), &TRootSprig::Class);
    {
        // The list withdraws its registrations when the block ends; the last check of this test
        // depends on that.
        kx::RegistrationList regs;
        regs << kx::addSprigType(&gBox, &TSpBoxSprig::Class);
        EXPECT_EQ(FindBestSprigClass(&gBox), &TSpBoxSprig::Class);
        EXPECT_EQ(FindBestSprigClass(&gBox, nullptr), &TSpBoxSprig::Class);
    }
    // A null default replaces TComponentSprig as the fallback, so null here proves that nothing is
    // registered any more.
    EXPECT_EQ(FindBestSprigClass(&gBox, nullptr), nullptr);
}

TEST_F(SprigsTest, TheRootTreeFollowsTheChildrenAndKeepsLooseComponentsUnderTheRoot)
{
    kx::RegistrationList regs;
    regs << kx::addSprigType(&gBox, &TSpBoxSprig::Class);
    TSpBox root;
    root.SetName("Form1");
    // All three components are owned by the root, which frees them; their places in the tree come
    // from Kids alone.
    auto* panel = new TSpBox(&root);
    panel->SetName("Panel1");
    auto* inner = new TSpBox(&root);
    inner->SetName("Button1");
    auto* loose = new TSpBox(&root);
    loose->SetName("Timer1");
    root.Kids = {panel};
    panel->Kids = {inner};

    auto tree = CreateRootSprig(&root);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->SprigClass(), &TRootSprig::Class);
    EXPECT_EQ(RootSprigList().count(tree.get()), 1);
    EXPECT_EQ(FindRootSprig(&root), tree.get());
    // Panel1 comes from the root's children. Timer1 is owned but no component names it as a child,
    // so it is put under the root after them. Button1 sits below Panel1 and is not counted here.
    ASSERT_EQ(tree->Count(), 2);
    TSprig* panelNode = tree->Items(0);
    EXPECT_EQ(panelNode->Item(), panel);
    EXPECT_EQ(panelNode->SprigClass(), &TSpBoxSprig::Class);
    EXPECT_EQ(panelNode->ImageIndex, CUIControlImageIndex[1]);
    EXPECT_EQ(panelNode->Caption(), QStringLiteral("Panel1: TSpBox"));
    EXPECT_EQ(panelNode->Owner(), tree.get());
    EXPECT_EQ(panelNode->Root(), tree.get());
    ASSERT_EQ(panelNode->Count(), 1);
    EXPECT_EQ(panelNode->Items(0)->Item(), inner);
    EXPECT_EQ(panelNode->Items(0)->Parent(), panelNode);
    EXPECT_EQ(tree->Items(1)->Item(), loose);
    // Contains looks below the direct children: this node is a grandchild of the root.
    EXPECT_TRUE(tree->Contains(panelNode->Items(0)));
    EXPECT_FALSE(panelNode->Contains(tree->Items(1)));
    // The base refuses every drag.
    EXPECT_FALSE(tree->DragOver(panelNode));
    EXPECT_FALSE(panelNode->DragOverTo(tree.get()));
    EXPECT_FALSE(tree->DragDrop(panelNode));
    EXPECT_FALSE(tree->PaletteOver(&TComponentSprig::Class, &gBox));
    EXPECT_TRUE(tree->AcceptsClass(&gBox));

    // Re-parented in the model: the refreshed tree moves the node.
    panel->Kids.clear();
    root.Kids = {panel, inner};
    // Changing Kids does not touch the tree until Refresh. Afterwards the root holds Panel1,
    // Button1 and Timer1, in that order.
    tree->Refresh();
    ASSERT_EQ(tree->Count(), 3);
    EXPECT_EQ(tree->Items(1)->Item(), inner);
    EXPECT_EQ(tree->Items(0)->Count(), 0);
    // Freeing the tree also takes it off the root-sprig list, so the lookup finds nothing.
    tree.reset();
    EXPECT_EQ(FindRootSprig(&root), nullptr);
}

TEST_F(SprigsTest, AChildThatNamesItsOwnAncestorDoesNotLoseTheBranch)
{
    TSpBox root;
    auto* a = new TSpBox(&root);
    auto* b = new TSpBox(&root);
    root.Kids = {a};
    a->Kids = {b};
    // The chain runs root, a, b and back to a. Following it would never end, and moving a under b
    // would cut both off from the root. So a keeps its first place and b gets no children.
    b->Kids = {a}; // a faulty component answering its parent as its child
    auto tree = CreateRootSprig(&root);
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->Items(0)->Item(), a);
    ASSERT_EQ(tree->Items(0)->Count(), 1);
    EXPECT_EQ(tree->Items(0)->Items(0)->Item(), b);
    EXPECT_EQ(tree->Items(0)->Items(0)->Count(), 0);
}

} // namespace
