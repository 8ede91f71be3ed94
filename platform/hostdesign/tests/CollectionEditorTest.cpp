// The host's collection editor window: one per component and property, its
// commands as the options allow, the designer told of each change, the
// window gone with its component, the items a person selects shown in the
// Object Inspector; and the ActiveX exclusions.
#include "hostdesign/CollectionEditor.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/ObjectInspector.h"
#include "loom/Classes.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class TCeItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    int Id = 0;
};

class TCeOwner : public TComponent {
public:
    using TComponent::TComponent;
    int next = 0;
    TCollection Items{[this](TCollection* c) {
        auto item = std::make_unique<TCeItem>(c);
        item->Id = ++next;
        return item;
    }};
};

class TCountingDesigner : public TRootDesigner {
public:
    using TRootDesigner::TRootDesigner;
    int modified = 0;
    void Modified() override
    {
        ++modified;
        TRootDesigner::Modified();
    }
};

int idAt(TCeOwner& o, int i) { return static_cast<TCeItem*>(o.Items.Items(i))->Id; }

TEST(CollectionEditorTest, OneWindowPerPropertyWithItsCommands)
{
    TComponent root;
    auto* owner = new TCeOwner(&root);
    owner->SetName(QStringLiteral("Owner1"));
    auto* designer = new TCountingDesigner(&root);
    IPtr<IDesigner> d(designer);
    int made = 0;
    auto make = [&made] {
        ++made;
        return new TCollectionEditor;
    };
    TCollectionEditor* e =
        ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), coAdd | coDelete | coMove);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Editing Owner1.Items"));
    EXPECT_EQ(ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), coAdd), e);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(FindCollectionEditor(owner, QStringLiteral("items")), e);

    // Add three, move the last up, delete the first: each tells the designer.
    for (int i = 0; i < 3; ++i) e->AddCmd->trigger();
    ASSERT_EQ(owner->Items.Count(), 3);
    EXPECT_EQ(e->ListView->count(), 3);
    EXPECT_EQ(e->GetSelection(), QList<int>{2});
    EXPECT_FALSE(e->MoveDownCmd->isEnabled());
    e->MoveUpCmd->trigger();
    EXPECT_EQ(idAt(*owner, 1), 3);
    EXPECT_EQ(e->GetSelection(), QList<int>{1});
    e->SetSelection({0});
    e->DeleteCmd->trigger();
    ASSERT_EQ(owner->Items.Count(), 2);
    EXPECT_EQ(idAt(*owner, 0), 3);
    EXPECT_EQ(designer->modified, 5);
    EXPECT_EQ(e->ListView->item(0)->text(), QStringLiteral("0 - TCollectionItem"));
    // Locked, a designer change does not refill the list.
    owner->Items.Add();
    e->LockState();
    e->ItemsModified(d);
    EXPECT_EQ(e->ListView->count(), 2);
    e->UnlockState();
    e->ItemsModified(d);
    EXPECT_EQ(e->ListView->count(), 3);

    // The component goes: so does its window.
    QPointer<TCollectionEditor> gone(e);
    delete owner;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// What the inspector shows now: the objects of its current selection.
QList<TPersistent*> inspected()
{
    QList<TPersistent*> out;
    IPtr<IOTAPropInspServices> insp = kx::PropInspServices();
    const QList<TPropInspRecord> history = insp->History();
    if (!insp->GetSelection() || history.isEmpty() || history.last().Selection.get() != insp->GetSelection().get())
        return out;
    for (int i = 0; history.last().Objects && i < history.last().Objects->GetCount(); ++i)
        out << history.last().Objects->Get(i);
    return out;
}

TEST(CollectionEditorTest, TheSelectedItemsAreTheInspectorsSelectionUntilTheWindowGoes)
{
    TComponent root;
    auto* owner = new TCeOwner(&root);
    owner->SetName(QStringLiteral("Owner1"));
    IPtr<IDesigner> d(new TCountingDesigner(&root));
    for (int i = 0; i < 3; ++i) owner->Items.Add();
    IPtr<IDesignerSelections> start(new TDesignerSelections);
    start->Add(owner);
    kx::PropInspServices()->SelectObjects(d, start);
    auto make = [] { return new TCollectionEditor; };
    TCollectionEditor* e = ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner}) << "opening the window selects no item";

    e->ListView->item(1)->setSelected(true);
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner->Items.Items(1)});
    e->SetSelection({0, 2});
    EXPECT_EQ(inspected(), (QList<TPersistent*>{owner->Items.Items(0), owner->Items.Items(2)}));
    // The items change under the window: it shows the items as they are.
    owner->Items.Delete(2);
    e->ItemsModified(d);
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner->Items.Items(0)});
    e->ListView->clearSelection();
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner}) << "no item selected: the component again";

    // The window goes: the component is shown again.
    e->SetSelection({1});
    delete e;
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner});
    // Something else shown since is left alone.
    e = ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), 0);
    e->SetSelection({0});
    IPtr<IDesignerSelections> other(new TDesignerSelections);
    other->Add(&root);
    kx::PropInspServices()->SelectObjects(d, other);
    delete e;
    EXPECT_EQ(inspected(), QList<TPersistent*>{&root});
    // The designer showed an empty selection of its own since (another of
    // its editors closed): nothing took the inspector, the component is
    // shown again.
    e = ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), 0);
    e->SetSelection({0});
    kx::PropInspServices()->SelectObjects(d, IPtr<IDesignerSelections>(new TDesignerSelections));
    ASSERT_TRUE(inspected().isEmpty());
    delete e;
    EXPECT_EQ(inspected(), QList<TPersistent*>{owner});
    // Another designer's empty selection is left alone.
    TComponent otherRoot;
    IPtr<IDesigner> otherDesigner(new TCountingDesigner(&otherRoot));
    e = ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), 0);
    e->SetSelection({0});
    kx::PropInspServices()->SelectObjects(otherDesigner, IPtr<IDesignerSelections>(new TDesignerSelections));
    delete e;
    auto* shown = dynamic_cast<TComponentPropInspSelection*>(kx::PropInspServices()->GetSelection().get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Designer(), otherDesigner);

    // The component goes while one of its items is shown: nothing is.
    e = ShowCollectionEditorClass(d, make, owner, &owner->Items, QStringLiteral("Items"), 0);
    e->SetSelection({0});
    ASSERT_EQ(inspected(), QList<TPersistent*>{owner->Items.Items(0)});
    QPointer<TCollectionEditor> gone(e);
    delete owner;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(kx::PropInspServices()->GetSelection());
}

TEST(CollectionEditorTest, TheDesignersNotificationRefillsItsOwnWindowOnly)
{
    TComponent root;
    auto* owner = new TCeOwner(&root);
    IPtr<IDesigner> d(new TRootDesigner(&root));
    IPtr<IDesigner> other(new TRootDesigner(&root));
    TCollectionEditor* e = ShowCollectionEditorClass(
        d, [] { return new TCollectionEditor; }, owner, &owner->Items, QStringLiteral("Items"), coAdd);
    owner->Items.Add();
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(other); });
    EXPECT_EQ(e->ListView->count(), 0);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemsModified(d); });
    EXPECT_EQ(e->ListView->count(), 1);
    // The designer closing closes the window.
    QPointer<TCollectionEditor> gone(e);
    NotifyDesignNotifications([&](IDesignNotification& n) { n.DesignerClosed(d, false); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(CollectionEditorTest, OptionsLeftOutGiveNoCommand)
{
    TComponent root;
    auto* owner = new TCeOwner(&root);
    owner->Items.Add();
    owner->Items.Add();
    IPtr<IDesigner> d(new TRootDesigner(&root));
    TCollectionEditor* e = ShowCollectionEditorClass(
        d, [] { return new TCollectionEditor; }, owner, &owner->Items, QStringLiteral("Items"), coAdd);
    e->SetSelection({1});
    EXPECT_FALSE(e->DeleteCmd->isVisible());
    EXPECT_FALSE(e->DeleteCmd->isEnabled());
    e->DeleteCmd->trigger();
    e->MoveUpCmd->trigger();
    EXPECT_EQ(owner->Items.Count(), 2);
    delete e;
    EXPECT_FALSE(FindCollectionEditor(owner, QStringLiteral("Items")));
}

TEST(CollectionEditorTest, NonActiveXClassesWithOrWithoutDescendants)
{
    static TPersistentClassInfo base, derived, grand, other, otherChild;
    base.ClassName = "TCeBase";
    derived.ClassName = "TCeDerived";
    derived.Parent = &base;
    grand.ClassName = "TCeGrand";
    grand.Parent = &derived;
    other.ClassName = "TCeOther";
    other.Parent = &base;
    otherChild.ClassName = "TCeOtherChild";
    otherChild.Parent = &other;
    {
        auto h1 = kx::addNonActiveX({&derived}, axrIncludeDescendants);
        auto h2 = kx::addNonActiveX({&other}, axrComponentOnly);
        EXPECT_TRUE(IsNonActiveX(&derived));
        EXPECT_TRUE(IsNonActiveX(&grand));
        EXPECT_TRUE(IsNonActiveX(&other));
        EXPECT_FALSE(IsNonActiveX(&otherChild));
        EXPECT_FALSE(IsNonActiveX(&base));
    }
    EXPECT_FALSE(IsNonActiveX(&grand));
    EXPECT_FALSE(IsNonActiveX(&other));
}

} // namespace
