// Items of persistents designed through a stand-in control: the factory
// picks them for a stand-in that provides a persistent and for a
// persistent that is being designed; their place, parent and sizing go
// through the persistent's designable interfaces, and a press on the
// stand-in reaches the persistent.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include "zuv/Designable.h"

using namespace ZuvSurface;

namespace {

// A part of a control with no ZUV object of its own (a list view's item
// appearance, say): its place in the design parent is kept here.
class TDesignedPart : public Zuv::TInterfacedPersistent,
                      public Zuv::IDesignablePersistent,
                      public Zuv::IDesignablePersistentBounds {
public:
    explicit TDesignedPart(TPersistent* parent, QRect bounds = {}) : parent_(parent), bounds_(bounds) {}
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
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    TPersistent* GetDesignParent() override { return parent_; }
    QRect GetBoundsRect() override { return bounds_; }
    bool BeingDesigned() override { return designing; }
    void SetBoundsRect(const QRect& Rect) override { bounds_ = Rect; }

    bool designing = true;

private:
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

} // namespace
