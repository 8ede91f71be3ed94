// Items of persistents designed through a stand-in control: the factory
// picks them for a stand-in that provides a persistent and for a
// persistent that is being designed; their place, parent and sizing go
// through the persistent's designable interfaces, and a press on the
// stand-in reaches the persistent.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include "zuv/Designable.h"

#include <memory>

using namespace ZuvSurface;

namespace {

// A part of a control with no ZUV object of its own (a list view's item
// appearance, say): its place in the design parent is kept here.
class TDesignedPart : public Zuv::TInterfacedPersistent,
                      public Zuv::IDesignablePersistent,
                      public Zuv::IDesignablePersistentBounds {
public:
    explicit TDesignedPart(TPersistent* parent, QRect bounds = {}) : parent_(parent), bounds_(bounds) {}
    // Answers the two designable interfaces itself and leaves every other id to the base. Each
    // static_cast matters: the class has several bases, and a void pointer taken from plain this
    // would not point at the part of the object that belongs to the interface. No reference is
    // added, as counting is off here.
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == Zuv::IDesignablePersistent::IID) {
            *obj = static_cast<Zuv::IDesignablePersistent*>(this);
            return S_OK;
        }
        if (iid == Zuv::IDesignablePersistentBounds::IID) {
            *obj = static_cast<Zuv::IDesignablePersistentBounds*>(this);
            return S_OK;
        }
        return TInterfacedPersistent::QueryInterface(iid, obj);
    }
    // Not counted: the part lives on a test's stack or in a unique_ptr, so dropping the last IPtr
    // to it must not delete it. The other side of this is that an IPtr does not keep a part alive
    // either.
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    TPersistent* GetDesignParent() override { return parent_; }
    QRect GetBoundsRect() override { return bounds_; }
    bool BeingDesigned() override { return designing; }
    void SetBoundsRect(const QRect& Rect) override { bounds_ = Rect; }

    // Public so that a test can switch it off; the factory then makes no delegated item for the
    // part, though both interfaces are still answered.
    bool designing = true;

private:
    // Not owned, and null for a part without a design parent.
    TPersistent* parent_;
    QRect bounds_;
};

// A control drawn on the surface in place of the persistent it provides.
class TStandIn : public Zuv::TControl, public Zuv::IPersistentProvider {
public:
    using Zuv::TControl::TControl;
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == Zuv::IPersistentProvider::IID) {
            *obj = static_cast<Zuv::IPersistentProvider*>(this);
            return S_OK;
        }
        return Zuv::TControl::QueryInterface(iid, obj);
    }
    // As with the part, interface pointers neither keep the control alive nor delete it.
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    TPersistent* GetPersistent() override { return provided; }

    TPersistent* provided = nullptr;
};

using DelegatedItems = SurfaceFixture;

TEST_F(DelegatedItems, TheFactoryDelegatesForStandInsAndPartsBeingDesigned)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 100);
    TDesignedPart part(panel), idle(panel);
    idle.designing = false;
    auto* providing = add<TStandIn>(QStringLiteral("Shim1"), panel, 0, 0, 50, 20);
    providing->provided = &part;
    auto* empty = add<TStandIn>(QStringLiteral("Shim2"), panel, 0, 30, 50, 20);
    Zuv::TInterfacedPersistent plain;
    struct Case {
        const char* name;
        TPersistent* object;
        bool delegated;
        TPersistent* standsFor;
    } cases[] = {
        {"a stand-in providing a part", providing, true, &part},
        {"a stand-in providing nothing", empty, false, empty},
        {"a part being designed", &part, true, &part},
        {"a part not being designed", &idle, false, &idle},
        {"an interfaced persistent without the interface", &plain, false, &plain},
    };
    for (const Case& c : cases) {
        IPtr<IItem> it = MakeItem(c.object, designer.get(), self);
        ASSERT_TRUE(it) << c.name;
        // The kind of item and the object behind it are checked apart, since an item of the right
        // class could still stand for the wrong object.
        EXPECT_EQ(dynamic_cast<TDelegatedPersistentItem*>(it.get()) != nullptr, c.delegated) << c.name;
        EXPECT_EQ(Supports<IInternalItem>(it)->GetPersistent(), c.standsFor) << c.name;
    }
    EXPECT_TRUE(dynamic_cast<TControlItem*>(MakeItem(empty, designer.get(), self).get()));
}

TEST_F(DelegatedItems, PlaceParentAndSizeGoThroughTheDesignableInterfaces)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 100);
    TDesignedPart part(panel, QRect(4, 6, 40, 16));
    IPtr<IItem> it = item(&part);
    ASSERT_TRUE(dynamic_cast<TDelegatedPersistentItem*>(it.get()));

    EXPECT_EQ(it->GetBoundsRect(), QRect(4, 6, 40, 16));
    ASSERT_TRUE(it->GetParent());
    EXPECT_EQ(Supports<IInternalItem>(it->GetParent())->GetPersistent(), panel);
    // The new rectangle is read back from the part and from the item: the item has to write
    // through to the part, and not just remember what it was told.
    it->SetBoundsRect(QRect(8, 2, 30, 10));
    EXPECT_EQ(part.GetBoundsRect(), QRect(8, 2, 30, 10));
    EXPECT_EQ(it->GetBoundsRect(), QRect(8, 2, 30, 10));

    // A container without children of its own, selectable, holding no
    // other item; points pass unchanged.
    EXPECT_TRUE(it->IsContainer());
    EXPECT_FALSE(it->HasSelectableChildren());
    EXPECT_TRUE(it->Selectable());
    EXPECT_FALSE(it->Contains(item(panel)));
    EXPECT_EQ(it->GetChildCount(), 0);
    EXPECT_FALSE(it->GetChildren(0));
    // The part lies at (8, 2) by now, so an item that took its own origin into account would
    // answer something other than (7, 9).
    EXPECT_EQ(it->ScreenToItem({7, 9}), QPoint(7, 9));
    EXPECT_EQ(it->ItemToClient({7, 9}), QPoint(7, 9));

    // The mark is stored only: the stand-in draws the part.
    const int painted = form.InvalidateCount();
    it->SetMarked(true);
    EXPECT_TRUE(it->GetMarked());
    EXPECT_EQ(form.InvalidateCount(), painted);
}

TEST_F(DelegatedItems, APartWithoutParentOrBoundsAnswersNothing)
{
    // Neither parent nor bounds are given, so the item has to cope with a null design parent and
    // hand back the null rectangle as it is.
    TDesignedPart orphan(nullptr);
    IPtr<IItem> it = item(&orphan);
    ASSERT_TRUE(dynamic_cast<TDelegatedPersistentItem*>(it.get()));
    EXPECT_FALSE(it->GetParent());
    EXPECT_EQ(it->GetBoundsRect(), QRect());
}

TEST_F(DelegatedItems, APressOnTheStandInReachesThePart)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 100);
    TDesignedPart part(panel, QRect(20, 20, 60, 20));
    auto* shim = add<TStandIn>(QStringLiteral("Shim1"), panel, 20, 20, 60, 20);
    shim->provided = &part;
    IPtr<IItem> hit = self->ItemAtPoint({40, 40});
    ASSERT_TRUE(hit);
    EXPECT_EQ(Supports<IInternalItem>(hit)->GetPersistent(), &part);
    // The same place without a provided part is the stand-in itself.
    shim->provided = nullptr;
    hit = self->ItemAtPoint({40, 40});
    ASSERT_TRUE(hit);
    EXPECT_EQ(Supports<IInternalItem>(hit)->GetPersistent(), shim);
}

// A part drawn by its stand-in inside a panel, as the user moves it.
struct DelegatedMoves : DelegatedItems {
    DelegatedMoves()
    {
        panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 100);
        part = std::make_unique<TDesignedPart>(panel, QRect(20, 20, 60, 20));
        shim = add<TStandIn>(QStringLiteral("Shim1"), panel, 20, 20, 60, 20);
        shim->provided = part.get();
        // With snapping off, the part follows the mouse by the exact distance, which the odd
        // offsets below rely on.
        self->SnapDisabled = true;
    }
    Zuv::TLayout* panel;
    std::unique_ptr<TDesignedPart> part;
    TStandIn* shim;
};

TEST_F(DelegatedMoves, ADragMovesThePartAsOneUndoableStep)
{
    drag({40, 40}, {51, 63});
    EXPECT_EQ(selection(), QList<TPersistent*>{part.get()});
    EXPECT_EQ(part->GetBoundsRect(), QRect(31, 43, 60, 20));
    ASSERT_EQ(self->UndoStack().count(), 1);
    self->UndoStack().undo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(20, 20, 60, 20));
    self->UndoStack().redo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(31, 43, 60, 20));
}

TEST_F(DelegatedMoves, SizingByAHandleIsOneUndoableStep)
{
    IPtr<IItem> it = item(part.get());
    TDesignInputHandler& input = self->InputHandler();
    // (90, 40) is on the right edge: 10 for the panel, 20 for the part's left and 60 for its
    // width. The mouse then goes by (10, 5), and with the right and bottom sides dragged the size
    // grows to 70 x 25 while the corner stays at (20, 20).
    input.MouseDown(it, 0, {90, 40}, false, TDesignInputHandler::daRight | TDesignInputHandler::daBottom, 0);
    input.MouseMove(0, {100, 45});
    input.MouseUp(0, {100, 45});
    EXPECT_EQ(part->GetBoundsRect(), QRect(20, 20, 70, 25));
    ASSERT_EQ(self->UndoStack().count(), 1);
    self->UndoStack().undo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(20, 20, 60, 20));
    self->UndoStack().redo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(20, 20, 70, 25));
}

TEST_F(DelegatedMoves, ArrowKeysMoveAndSizeThePartUndoably)
{
    designer->SelectComponent(part.get());
    // Each row starts from the result of the one before. Key 39 with Ctrl moves x from 20 to 21,
    // key 40 with Ctrl and Shift moves y by eight from 20 to 28, and key 37 with Shift takes the
    // width from 60 to 59.
    struct Case {
        int key;
        Zuv::TShiftState shift;
        QRect expected;
    } cases[] = {
        {39, Zuv::ssCtrl, {21, 20, 60, 20}},
        {40, Zuv::ssCtrl | Zuv::ssShift, {21, 28, 60, 20}},
        {37, Zuv::ssShift, {21, 28, 59, 20}},
    };
    for (const Case& c : cases) {
        key(c.key, c.shift);
        EXPECT_EQ(part->GetBoundsRect(), c.expected) << c.key << " " << c.shift;
    }
    // Three keys make three steps, not one merged step, so a single undo gives back just the
    // width.
    ASSERT_EQ(self->UndoStack().count(), 3);
    self->UndoStack().undo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(21, 28, 60, 20));
    while (self->UndoStack().canUndo()) self->UndoStack().undo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(20, 20, 60, 20));
    while (self->UndoStack().canRedo()) self->UndoStack().redo();
    EXPECT_EQ(part->GetBoundsRect(), QRect(21, 28, 59, 20));
}

TEST_F(DelegatedMoves, AStepOverAPartThatWentUndoesTheOthers)
{
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 120, 40, 40);
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(part.get());
    both->Add(b);
    designer->SetSelections(both);
    key(39, Zuv::ssCtrl);
    EXPECT_EQ(part->GetBoundsRect(), QRect(21, 20, 60, 20));
    EXPECT_EQ(item(b)->GetBoundsRect(), QRect(101, 120, 40, 40));
    // The part goes; its stand-in stays, standing for nothing.
    shim->provided = nullptr;
    // The selection leaves the part before the part is deleted, so that it does not go on pointing
    // at it.
    designer->SelectComponent(b);
    part.reset();
    self->UndoStack().undo();
    EXPECT_EQ(item(b)->GetBoundsRect(), QRect(100, 120, 40, 40));
    self->UndoStack().redo();
    EXPECT_EQ(item(b)->GetBoundsRect(), QRect(101, 120, 40, 40));
}

TEST_F(DelegatedMoves, APartThatCannotBeFoundAgainIsNotMoved)
{
    // Designed, but drawn by no stand-in below its parent: an undo step
    // could not find it, so the gesture leaves it.
    TDesignedPart loose(panel, QRect(5, 70, 30, 10));
    designer->SelectComponent(&loose);
    key(39, Zuv::ssCtrl);
    EXPECT_EQ(loose.GetBoundsRect(), QRect(5, 70, 30, 10));
    // Nothing moved, so no empty step may be left on the stack for the user to undo.
    EXPECT_EQ(self->UndoStack().count(), 0);
    EXPECT_FALSE(self->TargetOf(item(&loose)));
    EXPECT_TRUE(self->TargetOf(item(part.get())));
}

} // namespace
