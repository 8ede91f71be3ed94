// The selection items: the class per kind of object, bounds of roots,
// controls and effects, containers, marks that repaint once, parents and
// children, re-parenting by the container rule, and items whose
// components were freed.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include "loom/Classes.h"
#include "zuv/Registration.h"

using namespace ZuvSurface;

namespace {

using SurfaceItems = SurfaceFixture;

TEST_F(SurfaceItems, TheFactoryPicksTheClassByKind)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 100, 100);
    auto* effect = new Zuv::TEffect(&form);
    effect->SetParent(panel);
    auto* animation = new Zuv::TFloatAnimation(&form);
    animation->SetParent(panel);
    auto* timer = new TComponent(&form);
    // Neither a component nor a ZUV object, yet it still gets an item. That item matches none of
    // the four classes tested below, but IInternalItem still answers the font.
    Zuv::TFont font;
    struct Case {
        TPersistent* object;
        const char* kind;
    } cases[] = {
        {&form, "root"},          {panel, "control"},    {effect, "nonvisual"},
        {animation, "nonvisual"}, {timer, "noncontrol"}, {&font, "internal"},
    };
    // Each object is tested against all four classes, so an item that also passed for another kind
    // would fail, not just one of the wrong class.
    for (const Case& c : cases) {
        IPtr<IItem> it = MakeItem(c.object, designer.get(), self);
        ASSERT_TRUE(it) << c.kind;
        const QString kind = QString::fromLatin1(c.kind);
        EXPECT_EQ(dynamic_cast<TRootItem*>(it.get()) != nullptr, kind == "root") << c.kind;
        EXPECT_EQ(dynamic_cast<TControlItem*>(it.get()) != nullptr, kind == "control") << c.kind;
        EXPECT_EQ(dynamic_cast<TNonVisualParentedItem*>(it.get()) != nullptr, kind == "nonvisual") << c.kind;
        EXPECT_EQ(dynamic_cast<TNonControlItem*>(it.get()) != nullptr, kind == "noncontrol") << c.kind;
        EXPECT_EQ(Supports<IZuvObjectItem>(it) != nullptr, kind != "noncontrol" && kind != "internal") << c.kind;
        EXPECT_EQ(Supports<IInternalItem>(it)->GetPersistent(), c.object) << c.kind;
    }
    // No object gives no item, rather than an item that stands for nothing.
    EXPECT_FALSE(MakeItem(nullptr, designer.get(), self));
    // The container answers the root item itself.
    EXPECT_EQ(item(&form).get(), self->GetRootItem().get());
    EXPECT_EQ(self->GetContainerItem().get(), self->GetRootItem().get());
}

TEST_F(SurfaceItems, AnEffectInsideAButtonHasNoPlaceNoChildrenAndIsNoContainer)
{
    auto* button = add<Zuv::TTextControl>(QStringLiteral("Button1"), nullptr, 20, 20, 80, 24);
    auto* effect = new Zuv::TEffect(&form);
    effect->SetParent(button);
    IPtr<IItem> it = item(effect);
    const QRect r = it->GetBoundsRect();
    // An effect has no place on the form, so its item reports a point far outside it. The right
    // and bottom edges below are also -5000, which makes the size zero.
    EXPECT_EQ(r.left(), -5000);
    EXPECT_EQ(r.top(), -5000);
    EXPECT_EQ(r.left() + r.width(), -5000);
    EXPECT_EQ(r.top() + r.height(), -5000);
    EXPECT_EQ(it->GetChildCount(), 0);
    EXPECT_FALSE(it->IsContainer());
    EXPECT_FALSE(it->Contains(item(button)));
    // Having no place does not cut the item off from the tree: its parent is still the button.
    ASSERT_TRUE(it->GetParent());
    EXPECT_EQ(ZuvObjectOf(it->GetParent()), button);
}

TEST_F(SurfaceItems, RootBoundsAreTheClientAreaOrTheTruncatedSize)
{
    EXPECT_EQ(self->GetRootItem()->GetBoundsRect(), QRect(0, 0, 400, 300));
    EXPECT_FALSE(self->GetRootItem()->GetParent());

    // A second surface is built by hand, because the fixture's root is a form and this case needs
    // a plain control as the root.
    Zuv::TForm host;
    Zuv::TLayout control;
    control.SetName(QStringLiteral("Control1"));
    control.SetParent(&host);
    control.SetBounds(3.2, 4.7, 120.9, 40.99);
    IPtr<TRootDesigner> controlDesigner(new TRootDesigner(&control));
    IPtr<IHostForm> wrapper(new ZuvRootDesigner::TZuvHostFormWrapper(&host, {}));
    IPtr<IComponentDesignSurface> controlSurface =
        GetZuvDesignSurface(wrapper, &control, &control, nullptr, {}, controlDesigner.get());
    // The position (3.2, 4.7) is dropped and the size cut, not rounded: 120.9 gives 120 and 40.99
    // gives 40, where rounding would give 121 and 41.
    EXPECT_EQ(controlSurface->GetRootItem()->GetBoundsRect(), QRect(0, 0, 120, 40));
    // Closed while the designer, the control and its host still exist, the same order the
    // fixture's destructor keeps.
    controlSurface->Close();
}

TEST_F(SurfaceItems, ControlBoundsAreRoundedInTheParentAndSetBack)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10.4, 10.6, 100.2, 50.5);
    Zuv::TLayout* label = add(QStringLiteral("Label1"), panel, 5, 6, 20, 10);
    // The edges are rounded, not the size. Left 10.4 gives 10 and right 110.6 gives 111, so the
    // width is 101; top 10.6 gives 11 and bottom 61.1 gives 61, so the height is 50. Rounding the
    // size itself would give 100 by 51.
    EXPECT_EQ(item(panel)->GetBoundsRect(), QRect(10, 11, 101, 50));
    item(label)->SetBoundsRect(QRect(7, 8, 30, 12));
    EXPECT_EQ(label->Position.Point, QPointF(7, 8));
    EXPECT_EQ(label->Width(), 30);
    EXPECT_EQ(label->Height(), 12);
    // Points go through the control's own coordinates.
    EXPECT_EQ(item(label)->ScreenToItem(self->ClientToScreen(QPoint(20, 21))), QPoint(3, 2));
    EXPECT_EQ(item(label)->ItemToClient(QPoint(3, 2)), QPoint(20, 21));
}

TEST_F(SurfaceItems, ContainersParentsAndChildren)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 0, 0, 100, 100);
    Zuv::TLayout* leaf = add(QStringLiteral("Leaf1"), panel, 0, 0, 10, 10);
    leaf->AcceptsControls = false;
    auto* timer = new TComponent(&form);
    EXPECT_TRUE(self->GetRootItem()->IsContainer());
    EXPECT_TRUE(item(panel)->IsContainer());
    EXPECT_FALSE(item(leaf)->IsContainer());
    EXPECT_TRUE(item(panel)->Contains(item(leaf)));
    EXPECT_FALSE(item(leaf)->Contains(item(panel)));
    // Containment reaches through levels: the leaf is a child of the panel, not of the root.
    EXPECT_TRUE(self->GetRootItem()->Contains(item(leaf)));
    // The timer is no ZUV object and has no parent control, so the root claims it and the panel
    // does not.
    EXPECT_TRUE(self->GetRootItem()->Contains(item(timer)));
    EXPECT_FALSE(item(panel)->Contains(item(timer)));
    EXPECT_EQ(ZuvObjectOf(item(leaf)->GetParent()), panel);
    EXPECT_EQ(item(panel)->GetParent().get(), self->GetRootItem().get());
    ASSERT_EQ(item(panel)->GetChildCount(), 1);
    EXPECT_EQ(ZuvObjectOf(item(panel)->GetChildren(0)), leaf);
    // An index past the last child answers an empty item instead of failing.
    EXPECT_FALSE(item(panel)->GetChildren(5));
}

TEST_F(SurfaceItems, ReparentingMovesTheObjectUnderTheNewParentsObject)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 0, 0, 100, 100);
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 0, 100, 100);
    Zuv::TLayout* c = add(QStringLiteral("C"), a, 0, 0, 10, 10);
    auto* effect = new Zuv::TEffect(&form);
    effect->SetParent(a);
    item(c)->SetParent(item(b));
    EXPECT_EQ(c->Parent(), b);
    // An effect is re-parented by the same call as a control, although its item is of another
    // class.
    item(effect)->SetParent(item(b));
    EXPECT_EQ(effect->Parent(), b);
    // A parent item of no ZUV object changes nothing.
    item(c)->SetParent(item(new TComponent(&form)));
    // The refused call leaves the old parent in place; the object is not detached.
    EXPECT_EQ(c->Parent(), b);
    // The root item takes no parent.
    self->GetRootItem()->SetParent(item(b));
    EXPECT_EQ(form.Parent(), nullptr);
}

TEST_F(SurfaceItems, MarkingAMarkedItemDoesNotRepaint)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 0, 0, 100, 100);
    IPtr<IItem> it = item(panel);
    // Building the form and the panel may already have repainted, so the checks count from here
    // and not from zero.
    const int before = form.InvalidateCount();
    it->SetMarked(true);
    EXPECT_TRUE(it->GetMarked());
    EXPECT_EQ(form.InvalidateCount(), before + 1);
    it->SetMarked(true);
    EXPECT_EQ(form.InvalidateCount(), before + 1);
    // Removing the mark is a real change again and costs one repaint, the second in total.
    it->SetMarked(false);
    EXPECT_EQ(form.InvalidateCount(), before + 2);
}

TEST_F(SurfaceItems, TurnAndScaleOfAControlItem)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 0, 0, 100, 100);
    panel->SetRotationAngle(30);
    // Different factors for x and y, so that a swap of the two would show.
    panel->Scale.SetPoint({2, 0.5});
    IPtr<IItem2D> it = Supports<IItem2D>(item(panel));
    ASSERT_TRUE(it);
    EXPECT_EQ(it->GetRotationAngle(), 30);
    // Never set here, so this is the default. It is a fraction of the size, the middle, not
    // pixels, which would be (50, 50) for this panel.
    EXPECT_EQ(it->GetRotationCenter(), QPointF(0.5, 0.5));
    EXPECT_EQ(it->GetScale(), QPointF(2, 0.5));
    EXPECT_TRUE(it->GetDragImage());
    EXPECT_TRUE(it->GetParentedVisible());
}

TEST_F(SurfaceItems, AnItemWhoseComponentWasFreedStandsForNothing)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 100, 100);
    IPtr<IItem> it = item(panel);
    // Selected before it is freed, so the surface also holds the panel in its selection; the item
    // count of 0 further down shows that the freeing cleared it there too.
    designer->SelectComponent(panel);
    delete panel;
    EXPECT_EQ(Supports<IInternalItem>(it)->GetPersistent(), nullptr);
    EXPECT_EQ(it->GetBoundsRect(), QRect());
    EXPECT_FALSE(it->GetParent());
    EXPECT_EQ(it->GetChildCount(), 0);
    EXPECT_FALSE(it->Equals(self->GetRootItem()));
    // The changing calls, Delete included, must return quietly when there is no component. They
    // have no result to check, so getting past them is the test.
    it->SetBoundsRect(QRect(1, 2, 3, 4));
    it->SetMarked(true);
    it->ZOrder(true);
    it->Delete();
    EXPECT_EQ(self->GetItemsCount(), 0);
    // Far outside the form and in the tab cycle the root answers.
    EXPECT_EQ(self->ItemAtPoint(QPoint(-30000, 30000)).get(), self->GetRootItem().get());
    EXPECT_TRUE(self->FindNextItem(it, true)->Equals(self->GetRootItem()));
}

// Told while the control is being freed, when its control part is gone.
struct TAskingListener : TInterfacedObject, IFreeNotification {
    KX_INTERFACES(IFreeNotification)
    IPtr<IItem> item;
    // Both fields start with values the test does not expect, a real rectangle here and true
    // below, so it fails if the notification never arrives.
    QRect bounds{1, 1, 1, 1};
    bool selectable = true;
    void FreeNotification(TZuvObject*) override
    {
        // The answers are stored and compared after the delete, because the moment that matters is
        // inside the control's destruction.
        bounds = item->GetBoundsRect();
        selectable = item->Selectable();
    }
};

TEST_F(SurfaceItems, AnItemAskedWhileItsControlIsBeingFreedAnswersNothing)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 100, 100);
    IPtr<TAskingListener> listener(new TAskingListener);
    listener->item = item(panel);
    // Shows that the item answers properly while the panel lives, so the empty rectangle later
    // comes from the freeing.
    ASSERT_EQ(listener->item->GetBoundsRect(), QRect(10, 10, 100, 100));
    panel->AddFreeNotify(listener.get());
    delete panel;
    EXPECT_EQ(listener->bounds, QRect());
    EXPECT_FALSE(listener->selectable);
}

TEST_F(SurfaceItems, TheRootCannotBeDeletedThroughItsItem)
{
    EXPECT_THROW(self->GetRootItem()->ValidateDeletable(), Exception);
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 100, 100);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the freed panel.
    QPointer<Zuv::TLayout> watch(panel);
    designer->SelectComponent(panel);
    self->DeleteSelection();
    EXPECT_TRUE(watch.isNull());
    // With the selected control gone, the selection falls back to the form instead of staying
    // empty.
    EXPECT_EQ(selection(), QList<TPersistent*>{&form});
}

TEST_F(SurfaceItems, DrawingMakesAZuvComponentOnlyInsideAContainer)
{
    Zuv::RegisterZuvClasses();
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 200);
    Zuv::TLayout* leaf = add(QStringLiteral("Leaf1"), nullptr, 300, 10, 50, 50);
    leaf->AcceptsControls = false;
    // A component class of no ZUV group: the designer could make it.
    TPersistentClassInfo plain;
    // A class that really can create a component, so the refusal below comes from its missing ZUV
    // group and not from a failed creation.
    plain.ClassName = "TPlainThing";
    plain.Create = [](TComponent* owner) { return new TComponent(owner); };
    TPersistentClass rectangle = nullptr, loomComponent = &plain;
    {
        // The scope is needed for the lookup alone; the class pointer found in it is used after
        // the scope has ended.
        Zuv::TZuvClassGroupScope group;
        rectangle = GetClass(QStringLiteral("TRectangle"));
    }
    ASSERT_TRUE(rectangle);
    const int before = form.ComponentCount();
    // Nothing chosen, a class of another group, a parent that takes no children.
    EXPECT_FALSE(self->CreateComponentIn(item(panel), QRect(5, 6, 30, 20)));
    self->CurrentClass = loomComponent;
    EXPECT_FALSE(self->CreateComponentIn(item(panel), QRect(5, 6, 30, 20)));
    self->CurrentClass = rectangle;
    // The class is now a valid one, which leaves the leaf's AcceptsControls as the reason for the
    // refusal.
    EXPECT_FALSE(self->CreateComponentIn(item(leaf), QRect(5, 6, 30, 20)));
    EXPECT_EQ(form.ComponentCount(), before);
    IPtr<IItem> made = self->CreateComponentIn(item(panel), QRect(5, 6, 30, 20));
    ASSERT_TRUE(made);
    auto* control = dynamic_cast<Zuv::TRectangle*>(ZuvObjectOf(made));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Parent(), panel);
    // Parent and owner differ: the panel holds the control on screen, while the form owns it as a
    // component.
    EXPECT_EQ(control->Owner(), &form);
    // The rectangle is relative to the panel, so the panel's own offset of (10, 10) is not added.
    EXPECT_EQ(made->GetBoundsRect(), QRect(5, 6, 30, 20));
    EXPECT_EQ(selection(), QList<TPersistent*>{control});
    EXPECT_EQ(form.ComponentCount(), before + 1);
    Zuv::UnregisterZuvClasses();
}

} // namespace
