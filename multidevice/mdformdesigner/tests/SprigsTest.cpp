// The structure view's ZUV nodes: which drags they allow, how a drop
// re-parents and keeps a control inside its new parent, embedded frames'
// fake nodes, and a data-module root that takes non-visual components only.
#include "mdformdesigner/ZuvSprigs.h"

#include "hostcore/RegistrationList.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

namespace {

using namespace Zuv;

// Each test starts with the classes and node types registered and ends with both taken back. A
// test builds live components with make(), lets CreateRootSprig derive the node tree from them,
// then asks nodes whether they take a drag and checks both the nodes and the components after a
// drop.
class ZuvSprigsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: the lambda below finds each class by its name.
        RegisterZuvClasses();
        const auto cls = [](const char* n) { return FindZuvClass(QString::fromLatin1(n)); };
        regs_ << kx::addSprigType(cls("TControl"), &TControlSprig::Class)
              << kx::addSprigType(cls("TZuvObject"), &TZuvObjectSprig::Class)
              << kx::addSprigType(cls("TControl3D"), &TControl3DSprig::Class)
              << kx::addSprigType(cls("TCustomLayer3D"), &TCustomLayer3DSprig::Class)
              << kx::addSprigType(cls("TFrame"), &TFrameSprig::Class)
              << kx::addRootSprigType(cls("TControl"), &TZuvControlRootSprig::Class)
              << kx::addRootSprigType(cls("TCommonCustomForm"), &TCommonCustomFormRootSprig::Class)
              << kx::addRootSprigType(cls("TDataModule"), &TDataModuleRootSprig::Class);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the node types go while the classes they were registered for are
        // still there.
        regs_.reset();
        UnregisterZuvClasses();
    }

    // Parent may be null, as for the timers, which are only owned. The bounds matter only for
    // objects that support IAlignableObject; for others x, y, w and h are ignored.
    template <class T>
    T* make(TComponent* owner, TZuvObject* parent, const char* name, double x = 0, double y = 0, double w = 10,
            double h = 10)
    {
        auto* o = new T(owner);
        o->SetName(QString::fromLatin1(name));
        if (parent) o->SetParent(parent);
        // The bounds come after the parent, so they are set with the object already in its place.
        if (IPtr<IAlignableObject> a = Supports<IAlignableObject>(static_cast<TZuvObject*>(o)))
            a->SetBounds(x, y, w, h);
        return o;
    }
    static IPtr<IAlignableObject> bounds(TZuvObject* o) { return Supports<IAlignableObject>(o); }

    kx::RegistrationList regs_;
};

TEST_F(ZuvSprigsTest, AFormTreeGetsTheZuvNodesAndItsRootImage)
{
    TForm form;
    auto* panel = make<TLayout>(&form, &form, "Panel1");
    make<TRectangle>(&form, panel, "Rectangle1");
    make<TTimer>(&form, nullptr, "Timer1");
    // Declared after the form, so the tree is destroyed before the components its nodes stand for.
    auto tree = CreateRootSprig(&form);
    EXPECT_EQ(tree->SprigClass(), &TCommonCustomFormRootSprig::Class);
    EXPECT_EQ(tree->ImageIndex, 9);
    TSprig* panelNode = tree->Find(panel);
    ASSERT_NE(panelNode, nullptr);
    EXPECT_EQ(panelNode->SprigClass(), &TControlSprig::Class);
    EXPECT_EQ(panelNode->ImageIndex, CUIControlImageIndex[1]);
    ASSERT_EQ(panelNode->Count(), 1);
    EXPECT_EQ(panelNode->Items(0)->Caption(), QStringLiteral("Rectangle1: TRectangle"));
    // The timer has no parent but still gets a node. SetUp registers nothing for TTimer by name,
    // so it falls back to the general type given for TZuvObject, as the layout above falls back to
    // that of TControl.
    EXPECT_EQ(tree->Find(form.FindComponent(QStringLiteral("Timer1")))->SprigClass(), &TZuvObjectSprig::Class);
}

TEST_F(ZuvSprigsTest, DragsOntoTheNodesOwnDescendantsAreRefusedWhileDraggingAndOnDrop)
{
    TForm form;
    auto* outer = make<TLayout>(&form, &form, "Outer", 0, 0, 300, 300);
    auto* inner = make<TLayout>(&form, outer, "Inner", 0, 0, 100, 100);
    auto* deepest = make<TLayout>(&form, inner, "Deepest", 0, 0, 50, 50);
    auto tree = CreateRootSprig(&form);
    TSprig* o = tree->Find(outer);
    TSprig* i = tree->Find(inner);
    TSprig* d = tree->Find(deepest);
    // Outer holds Inner, which holds Deepest, so a drag down this chain would make a parent its
    // own descendant, while a drag up it is harmless.
    struct Case {
        TSprig* target;
        TSprig* dragged;
        bool accepted;
    } cases[] = {
        {i, o, false},         // onto its child
        {d, o, false},         // onto a grandchild
        {o, o, false},         // onto itself
        {tree.get(), d, true}, // to the root
        {o, d, true},          // up to an ancestor
        {d, nullptr, false},   // nothing dragged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.target->DragOver(c.dragged), c.accepted) << qPrintable(c.target->Caption());
        // DragOverTo asks the dragged node itself, so the row with no dragged node can only be put
        // to the target.
        if (c.dragged) {
            EXPECT_EQ(c.dragged->DragOverTo(c.target), c.accepted);
        }
    }
    // The order of the arguments counts: true when the second node lies below the first, here two
    // levels down.
    EXPECT_TRUE(TZuvObjectSprig::HaveDirectDependence(o, d));
    EXPECT_FALSE(TZuvObjectSprig::HaveDirectDependence(d, o));
    EXPECT_FALSE(TZuvObjectSprig::HaveDirectDependence(o, nullptr));
    // The drop refuses by itself, without relying on an earlier DragOver, and leaves the object
    // where it was.
    EXPECT_FALSE(i->DragDrop(o));
    EXPECT_EQ(outer->Parent(), &form);
    // A node of something else is refused too.
    TComponentSprig foreign(&form);
    EXPECT_FALSE(o->DragOver(&foreign));
    EXPECT_FALSE(o->DragDrop(&foreign));
    // A drop moves the object and its node.
    EXPECT_TRUE(tree->DragDrop(d));
    EXPECT_EQ(deepest->Parent(), &form);
    EXPECT_EQ(d->Parent(), tree.get());
}

TEST_F(ZuvSprigsTest, ADroppedControlStaysInsideItsNewParentWhenItFits)
{
    // The button spans 300 to 350. In a panel 200 wide it would stick out, so its left becomes 200
    // - 50 = 150. A panel 40 wide is narrower than the button, so the left stays 300; at 400 it
    // already fits.
    struct Case {
        double panelWidth;
        double expectedLeft;
    } cases[] = {{200, 150}, {40, 300}, {400, 300}};
    for (const Case& c : cases) {
        // A new form for each row, since the drop changes the button's parent.
        TForm form;
        auto* panel = make<TLayout>(&form, &form, "Panel1", 0, 0, c.panelWidth, 500);
        auto* button = make<TRectangle>(&form, &form, "Button1", 300, 20, 50, 30);
        auto tree = CreateRootSprig(&form);
        ASSERT_TRUE(tree->Find(panel)->DragDrop(tree->Find(button)));
        EXPECT_EQ(button->Parent(), panel);
        EXPECT_DOUBLE_EQ(bounds(button)->GetLeft(), c.expectedLeft) << c.panelWidth;
        // From 20 to 50 the button fits the height of 500, so the top stays, and a drop never
        // resizes it here.
        EXPECT_DOUBLE_EQ(bounds(button)->GetTop(), 20);
        EXPECT_DOUBLE_EQ(bounds(button)->GetWidth(), 50);
    }
}

TEST_F(ZuvSprigsTest, AFramesComponentsAreShownFakeAndNeitherDraggedNorDroppedOn)
{
    TForm form;
    auto* frame = make<TFrame>(&form, &form, "Frame1", 0, 0, 200, 200);
    // Set before the tree is built, so that the frame already counts as embedded when its nodes
    // are made.
    frame->ComponentStyle |= csInline;
    // Owned by the frame, whereas the button is owned by the form and serves as the ordinary node
    // to drag.
    auto* inside = make<TRectangle>(frame, frame, "Inside");
    auto* button = make<TRectangle>(&form, &form, "Button1");
    auto tree = CreateRootSprig(&form);
    auto* frameNode = dynamic_cast<TFrameSprig*>(tree->Find(frame));
    ASSERT_NE(frameNode, nullptr);
    EXPECT_FALSE(frameNode->IsContainer());
    auto* insideNode = dynamic_cast<TZuvObjectSprig*>(tree->Find(inside));
    ASSERT_NE(insideNode, nullptr);
    EXPECT_EQ(insideNode->Parent(), frameNode);
    EXPECT_TRUE(insideNode->IsFake());
    TSprig* buttonNode = tree->Find(button);
    EXPECT_FALSE(insideNode->DragOverTo(tree.get())); // not dragged
    EXPECT_FALSE(tree->DragDrop(insideNode));
    EXPECT_FALSE(insideNode->DragOver(buttonNode)); // not dropped on
    EXPECT_FALSE(insideNode->DragDrop(buttonNode));
    EXPECT_FALSE(frameNode->DragOver(buttonNode)); // nor the frame
    // After all the refused drops both controls must still have their old parents.
    EXPECT_EQ(button->Parent(), &form);
    EXPECT_EQ(inside->Parent(), frame);
}

TEST_F(ZuvSprigsTest, ADataModuleTakesNonVisualComponentsOnlyAndItsNodesCannotGoToAZuvParent)
{
    TDataModule module;
    auto* timer = make<TTimer>(&module, nullptr, "Timer1");
    auto* other = make<TTimer>(&module, nullptr, "Timer2");
    auto tree = CreateRootSprig(&module);
    auto* root = dynamic_cast<TDataModuleRootSprig*>(tree.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ImageIndex, 5);
    EXPECT_FALSE(root->AcceptsClass(FindZuvClass(QStringLiteral("TButton"))));
    EXPECT_TRUE(root->AcceptsClass(FindZuvClass(QStringLiteral("TTimer"))));
    // The palette question passes the node type together with the component class, as no node
    // exists yet.
    EXPECT_FALSE(root->PaletteOver(&TControlSprig::Class, FindZuvClass(QStringLiteral("TButton"))));
    EXPECT_TRUE(root->PaletteOver(&TZuvObjectSprig::Class, FindZuvClass(QStringLiteral("TTimer"))));
    EXPECT_TRUE(root->DragOver(tree->Find(timer)));
    TForm form;
    auto* rect = make<TRectangle>(&form, &form, "Rectangle1");
    // Made by hand, because the rectangle belongs to another form and has no node in the module's
    // tree.
    TControlSprig control(rect);
    // With the root as owner, the refusal can't be put down to the node coming from elsewhere; it
    // must come from its being a control.
    control.SetOwner(root); // even one of its own
    EXPECT_FALSE(root->DragOver(&control));
    // Under a root that is no ZUV control root nothing is dragged onto a node.
    EXPECT_FALSE(tree->Find(other)->DragOver(tree->Find(timer)));
}

} // namespace
