// Items of non-visual components shown as icons: the surface asks its icon
// maker for an icon when a component joins the design, answers the icon's
// item for the component, and frees the icon with the component; the item
// takes its place, its name's extent and its visibility from the icon.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include "zuv/Objects.h"

#include <QHash>

using namespace ZuvSurface;

namespace {

// An icon as the surface's icon maker makes it: a rectangle in the object
// it is drawn in, with a name row 12 high below it.
class TTestIcon : public TInterfacedObject, public IComponentIcon {
public:
    KX_INTERFACES(IComponentIcon)
    TTestIcon(TComponent* component, TZuvObject* parent) : component_(component), parent_(parent)
    {
        visual_ = new Zuv::TRectangle(nullptr);
        visual_->SetParent(parent);
        visual_->SetBounds(0, 0, 28, 28);
    }
    ~TTestIcon() override { delete visual_.data(); }
    TComponent* GetComponent() override { return component_; }
    TZuvObject* GetParentObject() override { return parent_; }
    TZuvObject* GetVisual() override { return visual_.data(); }
    QRect GetBoundsRect() override
    {
        if (!visual_) return {};
        return QRect(int(visual_->Position.X()), int(visual_->Position.Y()), int(visual_->Width()),
                     int(visual_->Height()));
    }
    void SetBoundsRect(const QRect& r) override
    {
        if (visual_) visual_->SetBounds(r.left(), r.top(), 28, 28);
    }
    QRect GetCaptionRect() override
    {
        const QRect b = GetBoundsRect();
        return showCaption ? QRect(b.left() - 10, b.bottom() + 3, b.width() + 20, 12) : QRect();
    }
    bool GetVisible() override { return visible; }
    void SetVisible(bool v) override { visible = v; }
    void SetShowCaption(bool v) override { showCaption = v; }
    void BringToFront() override { ++fronts; }
    void Sync() override { ++syncs; }
    void Update() override { ++updates; }
    void Invalidate() override { ++repaints; }
    void Free() override
    {
        freed = true;
        delete visual_.data();
    }

    bool visible = true;
    bool showCaption = true;
    bool freed = false;
    int fronts = 0, syncs = 0, updates = 0, repaints = 0;

private:
    TComponent* component_;
    TZuvObject* parent_;
    QPointer<Zuv::TRectangle> visual_;
};

// Icons for every named component that is no control, drawn in the
// surface's container unless the test names another parent.
class TTestIconMaker : public TInterfacedObject, public IComponentIconMaker {
public:
    KX_INTERFACES(IComponentIconMaker)
    IPtr<IComponentIcon> MakeIcon(TZuvDesignSurface* surface, TComponent* component, bool show) override
    {
        asked.append({component->Name(), show});
        if (dynamic_cast<Zuv::TControl*>(component) || component->Name().isEmpty()) return {};
        TZuvObject* parent = parentFor.value(component, surface->Container());
        auto* icon = new TTestIcon(component, parent);
        made.insert(component, icon);
        return IPtr<IComponentIcon>(icon);
    }
    QList<QPair<QString, bool>> asked;
    QHash<TComponent*, TTestIcon*> made;
    QHash<TComponent*, TZuvObject*> parentFor;
};

// Installs the maker before the fixture's surface is made, and takes it
// away after.
struct IconMakerInstalled {
    IconMakerInstalled() : maker(new TTestIconMaker), previous(SetComponentIconMaker(IPtr<IComponentIconMaker>(maker)))
    {}
    ~IconMakerInstalled() { SetComponentIconMaker(previous); }
    TTestIconMaker* maker;
    IPtr<IComponentIconMaker> previous;
};

struct ContainedItems : IconMakerInstalled, SurfaceFixture {
    // A component joins the design through the form's designer hook.
    template <class T>
    T* insert(const QString& name)
    {
        auto* c = new T(&form);
        c->SetName(name);
        self->Notification(c, 0);
        return c;
    }
};

// The package's own icon maker is taken away for these.
struct ContainedItemsWithoutMaker : SurfaceFixture {
    ContainedItemsWithoutMaker() : previous(SetComponentIconMaker({})) {}
    ~ContainedItemsWithoutMaker() override { SetComponentIconMaker(previous); }
    IPtr<IComponentIconMaker> previous;
};

TEST_F(ContainedItems, AComponentJoiningTheDesignGetsAnIconWhoseItemItIs)
{
    auto* timer = insert<TComponent>(QStringLiteral("Timer1"));
    auto* label = add<Zuv::TText>(QStringLiteral("Label1"), nullptr, 0, 0, 40, 20);
    self->Notification(label, 0);
    // Inserted components are asked for with the show flag; the maker
    // gives controls none.
    EXPECT_EQ(maker->asked, (QList<QPair<QString, bool>>{{"Timer1", true}, {"Label1", true}}));
    ASSERT_EQ(self->Icons().size(), 1);
    TTestIcon* icon = maker->made.value(timer);
    ASSERT_TRUE(icon);
    EXPECT_EQ(self->IconOf(timer).get(), static_cast<IComponentIcon*>(icon));
    // Asked again, no second icon.
    self->Notification(timer, 0);
    EXPECT_EQ(self->Icons().size(), 1);

    icon->SetBoundsRect(QRect(40, 60, 28, 28));
    IPtr<IItem> it = item(timer);
    auto* contained = dynamic_cast<TContainedComponentItem*>(it.get());
    ASSERT_TRUE(contained);
    EXPECT_EQ(contained->GetPersistent(), timer);
    EXPECT_EQ(it->GetBoundsRect(), QRect(40, 60, 28, 28));
    EXPECT_EQ(it->GetExtendedRect(), QRect(30, 60, 48, 42));
    EXPECT_TRUE(it->GetParent()->Equals(self->GetRootItem()));
    EXPECT_FALSE(it->IsContainer());
    // Points pass unchanged: the host leaves these empty.
    EXPECT_EQ(it->ScreenToItem(QPoint(7, 9)), QPoint(7, 9));
    EXPECT_EQ(it->ItemToClient(QPoint(7, 9)), QPoint(7, 9));
    // The root item holds it: the root owns it and it has no parent.
    EXPECT_TRUE(self->GetRootItem()->Contains(it));

    it->SetBoundsRect(QRect(-5, 300, 28, 28));
    EXPECT_EQ(icon->GetBoundsRect(), QRect(-5, 300, 28, 28));
    EXPECT_EQ(item(timer)->GetBoundsRect(), QRect(-5, 300, 28, 28));

    IPtr<IComponentItem> shown = Supports<IComponentItem>(it);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->GetVisible());
    icon->SetVisible(false);
    EXPECT_FALSE(shown->GetVisible());
    // A component that is no ZUV object gives a dropped control nothing to
    // go into.
    IPtr<INonVisibleContainer> into = Supports<INonVisibleContainer>(it);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->GetContainerObject(), nullptr);
}

TEST_F(ContainedItems, MarkingRepaintsTheIconOnlyWhenTheMarkChanges)
{
    auto* timer = insert<TComponent>(QStringLiteral("Timer1"));
    TTestIcon* icon = maker->made.value(timer);
    IPtr<IItem> it = item(timer);
    it->SetMarked(true);
    it->SetMarked(true);
    EXPECT_TRUE(it->GetMarked());
    EXPECT_EQ(icon->repaints, 1);
    it->SetMarked(false);
    EXPECT_EQ(icon->repaints, 2);
}

TEST_F(ContainedItems, AControlDroppedOnTheIconOfAZuvObjectGoesIntoIt)
{
    // A ZUV object that is no control has an icon; a control set under its
    // item becomes its child.
    auto* book = insert<Zuv::TStyleBook>(QStringLiteral("StyleBook1"));
    auto* label = add<Zuv::TText>(QStringLiteral("Label1"), nullptr, 0, 0, 40, 20);
    IPtr<IItem> bookItem = item(book);
    ASSERT_TRUE(dynamic_cast<TContainedComponentItem*>(bookItem.get()));
    EXPECT_EQ(Supports<INonVisibleContainer>(bookItem)->GetContainerObject(), book);
    item(label)->SetParent(bookItem);
    EXPECT_EQ(label->Parent(), book);
    // The icon of a plain component takes nothing.
    auto* timer = insert<TComponent>(QStringLiteral("Timer1"));
    item(label)->SetParent(item(timer));
    EXPECT_EQ(label->Parent(), book);
}

TEST_F(ContainedItems, AnIconDrawnInsideAControlHasThatControlsItemAsParent)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 100);
    auto* timer = new TComponent(&form);
    maker->parentFor.insert(timer, panel);
    timer->SetName(QStringLiteral("Timer1"));
    self->Notification(timer, 0);
    IPtr<IItem> parent = item(timer)->GetParent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(ZuvObjectOf(parent), panel);
}

TEST_F(ContainedItems, RemovingTheComponentFreesItsIconAndItsItemAnswersNothing)
{
    auto* timer = insert<TComponent>(QStringLiteral("Timer1"));
    TTestIcon* icon = maker->made.value(timer);
    IPtr<IComponentIcon> keep(icon);
    icon->SetBoundsRect(QRect(40, 60, 28, 28));
    IPtr<IItem> it = item(timer);
    self->Notification(timer, 1);
    EXPECT_TRUE(icon->freed);
    EXPECT_TRUE(self->Icons().isEmpty());
    EXPECT_FALSE(self->IconOf(timer));
    delete timer;
    // The item outlives its component and answers neutrally.
    EXPECT_EQ(Supports<IInternalItem>(it)->GetPersistent(), nullptr);
    EXPECT_EQ(it->GetBoundsRect(), QRect());
    EXPECT_EQ(it->GetExtendedRect(), QRect());
    EXPECT_FALSE(Supports<IComponentItem>(it)->GetVisible());
    it->SetBoundsRect(QRect(1, 2, 3, 4));
    it->SetMarked(true);
    EXPECT_EQ(icon->repaints, 0);
}

TEST_F(ContainedItems, OptionsShowAndHideEveryIconAndItsName)
{
    auto* a = insert<TComponent>(QStringLiteral("Timer1"));
    auto* b = insert<TComponent>(QStringLiteral("Timer2"));
    struct Case {
        bool captions, nonVisual;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
        TDesignerOptions options;
        options.ShowCaptions = c.captions;
        options.ShowNonVisualComponents = c.nonVisual;
        self->ApplyDesignerOptions(options);
        for (TComponent* comp : {a, b}) {
            TTestIcon* icon = maker->made.value(comp);
            EXPECT_EQ(icon->showCaption, c.captions) << comp->Name().toStdString();
            EXPECT_EQ(icon->visible, c.nonVisual) << comp->Name().toStdString();
        }
    }
    EXPECT_EQ(maker->made.value(a)->fronts, 3);
    EXPECT_EQ(maker->made.value(b)->updates, 3);
    self->SyncIcons();
    EXPECT_EQ(maker->made.value(a)->syncs, 1);
}

TEST_F(ContainedItems, TheIconsShapeCountsAsSelectedWithItsComponent)
{
    auto* timer = insert<TComponent>(QStringLiteral("Timer1"));
    TZuvObject* shape = maker->made.value(timer)->GetVisual();
    ASSERT_TRUE(shape);
    EXPECT_FALSE(self->IsSelected(shape));
    designer->SelectComponent(timer);
    EXPECT_TRUE(self->IsSelected(shape));
    EXPECT_TRUE(self->IsSelected(timer));
}

// Components the root owns before the surface is made get icons then,
// without the show flag; a modifiable frame's own components too.
TEST(ContainedItemsAtStart, TheRootsComponentsGetIconsWhenTheSurfaceIsMade)
{
    IconMakerInstalled installed;
    struct FrameHost : TInterfacedObject, ISurfaceHost {
        KX_INTERFACES(ISurfaceHost)
        void ConvertToTileStyle() override {}
        bool ModifiableFrame(TComponent* c) override { return c->Name() == QStringLiteral("Frame1"); }
    };
    IPtr<ISurfaceHost> host(new FrameHost);
    Zuv::TForm form;
    form.SetName(QStringLiteral("Form1"));
    form.SetDesign(true, true);
    auto* data = new TComponent(&form);
    data->SetName(QStringLiteral("Data1"));
    auto* frame = new TComponent(&form);
    frame->SetName(QStringLiteral("Frame1"));
    auto* inner = new TComponent(frame);
    inner->SetName(QStringLiteral("Query1"));
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
    IPtr<IComponentDesignSurface> surface = GetZuvDesignSurface(hostForm, &form, &form, host.get(), {}, designer.get());
    auto* self = dynamic_cast<TZuvDesignSurface*>(surface.get());
    EXPECT_EQ(installed.maker->asked,
              (QList<QPair<QString, bool>>{{"Data1", false}, {"Frame1", false}, {"Query1", false}}));
    EXPECT_EQ(self->Icons().size(), 3);
    EXPECT_TRUE(dynamic_cast<TContainedComponentItem*>(self->GetItem(data).get()));
    // A frame joining the design later brings its components along.
    auto* frame2 = new TComponent(&form);
    frame2->SetName(QStringLiteral("Frame1"));
    auto* inner2 = new TComponent(frame2);
    inner2->SetName(QStringLiteral("Query2"));
    self->Notification(frame2, 0);
    EXPECT_TRUE(self->IconOf(inner2));
    IPtr<IComponentIcon> dataIcon = self->IconOf(data);
    self->Close();
    // Closing frees every icon.
    EXPECT_TRUE(self->Icons().isEmpty());
    EXPECT_TRUE(static_cast<TTestIcon*>(dataIcon.get())->freed);
}

TEST_F(ContainedItemsWithoutMaker, WithoutAnIconMakerAComponentHasAPlainItem)
{
    auto* timer = new TComponent(&form);
    timer->SetName(QStringLiteral("Timer1"));
    self->Notification(timer, 0);
    EXPECT_TRUE(self->Icons().isEmpty());
    IPtr<IItem> it = item(timer);
    EXPECT_TRUE(dynamic_cast<TNonControlItem*>(it.get()));
    EXPECT_FALSE(dynamic_cast<TContainedComponentItem*>(it.get()));
    // An item made without an icon answers neutrally.
    TContainedComponentItem bare(timer, designer.get(), self->GetRootItem(), {});
    EXPECT_EQ(bare.GetBoundsRect(), QRect());
    EXPECT_EQ(bare.GetExtendedRect(), QRect());
    EXPECT_FALSE(bare.GetVisible());
    EXPECT_TRUE(bare.GetParent()->Equals(self->GetRootItem()));
    bare.SetBoundsRect(QRect(1, 2, 3, 4));
    bare.SetMarked(true);
    EXPECT_TRUE(bare.GetMarked());
}

} // namespace
