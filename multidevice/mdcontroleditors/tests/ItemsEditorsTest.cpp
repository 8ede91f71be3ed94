// The item-adding component editors, the tab and brush-kind rows, and the
// items designer's tree, class list, drags, deletes and button states.
#include "mdcontroleditors/ZuvDesignItems.h"
#include "mdcontroleditors/ZuvEditorItems.h"

#include "hostdesign/AncestorDesigner.h"
#include "loom/Dialogs.h"
#include "zuv/Registration.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The designer of a root inherited from another root.
class TInheritedRootDesigner : public TRootDesigner, public IAncestorDesigner {
public:
    KX_INTERFACES(IDesigner, IAncestorDesigner)
    TInheritedRootDesigner(TComponent* root, IPtr<IDesigner> ancestor)
        : TRootDesigner(root), ancestor_(std::move(ancestor))
    {}
    // An empty pointer stands for a root that inherits from nothing.
    IPtr<IDesigner> GetAncestorDesigner() override { return ancestor_; }

private:
    IPtr<IDesigner> ancestor_;
};

class ItemsEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        Zuv::RegisterZuvClasses();
        kx::DialogScript::clear();
        // The list of last used classes is static and would carry over from one test to the next,
        // changing the "Add ..." verbs. The dialog script is shared in the same way.
        TItemsEditor::ListOfLastItems().clear();
        root_.SetName(QStringLiteral("Form1"));
    }
    void TearDown() override
    {
        // Tear-down runs against the order of set-up: the class registration, done first, is
        // undone last, when nothing of the designer needs it any more.
        ZuvDesignItems::finalization();
        kx::DialogScript::clear();
        TItemsEditor::ListOfLastItems().clear();
        Zuv::UnregisterZuvClasses();
    }
    template <class T>
    T* make(TZuvObject* parent, const QString& name = {})
    {
        // The form is the owner, so the tests keep plain pointers and delete nothing. The parent
        // is set apart from the owner and last, after the name.
        auto* o = new T(&root_);
        if (!name.isEmpty()) o->SetName(name);
        if (parent) o->SetParent(parent);
        return o;
    }
    IPtr<IDesigner> designer() { return IPtr<IDesigner>(designer_.get()); }
    static QStringList verbs(IComponentEditor& e)
    {
        QStringList out;
        for (int i = 0; i < e.GetVerbCount(); ++i) out << e.GetVerb(i);
        return out;
    }
    static QStringList captions(const IPtr<IMenuItem>& m)
    {
        QStringList out;
        for (int i = 0; i < m->GetCount(); ++i) out << m->GetItem(i)->GetCaption();
        return out;
    }
    static QStringList tree(QTreeWidget* t)
    {
        QStringList out;
        // The iterator goes depth first, so a child follows its parent in the list. The indent
        // only tells top rows from nested ones; a deeper level would look the same as the first.
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            out << QString((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
        return out;
    }
    Zuv::TForm root_;
    // Declared after root_, so it is destroyed before the form it points to.
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
};

TEST_F(ItemsEditors, AListBoxOffersEveryClassAndRemembersTheLastOneForEveryListBoxAndComboBox)
{
    auto* list = make<Zuv::TListBox>(&root_, QStringLiteral("ListBox1"));
    TListBoxEditor editor(list, designer());
    EXPECT_EQ(verbs(editor), (QStringList{"Items Editor...", "Add Item", "Add TListBoxItem"}));
    IPtr<TDesignMenuItem> add(new TDesignMenuItem(editor.GetVerb(1)));
    // The submenu is filled by PrepareItem, not by the constructor, so this call must come before
    // its captions are read or an entry is clicked.
    editor.PrepareItem(1, IPtr<IMenuItem>(add.get()));
    EXPECT_TRUE(add->GetVisible());
    EXPECT_EQ(captions(IPtr<IMenuItem>(add.get())),
              (QStringList{"TListBoxItem", "TTilescapeUIListBoxItem", "TListBoxHeader", "TSearchBox",
                           "TListBoxGroupHeader", "TListBoxGroupFooter"}));
    // Entry 3 is TSearchBox. Clicking it adds the item and also makes TSearchBox the class of the
    // third verb.
    add->GetItem(3)->Click();
    ASSERT_EQ(list->ChildrenCount(), 1);
    EXPECT_TRUE(dynamic_cast<Zuv::TSearchBox*>(list->Children(0)));
    EXPECT_EQ(list->Children(0)->Owner(), &root_);
    EXPECT_EQ(editor.GetVerb(2), QStringLiteral("Add TSearchBox"));
    auto* combo = make<Zuv::TComboBox>(&root_);
    TListBoxEditor other(combo, designer());
    // This editor has added nothing yet; its verb comes from the list shared with the list box
    // editor.
    EXPECT_EQ(other.GetVerb(2), QStringLiteral("Add TSearchBox"));
    other.ExecuteVerb(2);
    ASSERT_EQ(combo->ChildrenCount(), 1);
    EXPECT_TRUE(dynamic_cast<Zuv::TSearchBox*>(combo->Children(0)));
    // A header offers one class only: no "Add Item" submenu.
    auto* header = make<Zuv::THeader>(&root_);
    THeaderEditor headerEditor(header, designer());
    IPtr<TDesignMenuItem> headerAdd(new TDesignMenuItem);
    headerEditor.PrepareItem(1, IPtr<IMenuItem>(headerAdd.get()));
    EXPECT_FALSE(headerAdd->GetVisible());
}

TEST_F(ItemsEditors, TabsMoveAndTheCurrentTabIsDeleted)
{
    auto* tabs = make<Zuv::TTabControl>(&root_, QStringLiteral("TabControl1"));
    for (const char* n : {"Tab1", "Tab2", "Tab3"}) make<Zuv::TTabItem>(tabs, QString::fromLatin1(n));
    tabs->TabIndex = 2;
    TTabControlEditor editor(tabs, designer());
    ASSERT_EQ(editor.GetVerbCount(), 6);
    // The first three verbs are those of every items editor here, so the tab verbs start at index
    // 3. The delete verb names the current tab.
    EXPECT_EQ(verbs(editor).mid(3), (QStringList{"Next Tab", "Previous Tab", "Delete 'Tab3'"}));
    IPtr<TDesignMenuItem> next(new TDesignMenuItem), prev(new TDesignMenuItem), del(new TDesignMenuItem);
    editor.PrepareItem(3, IPtr<IMenuItem>(next.get()));
    editor.PrepareItem(4, IPtr<IMenuItem>(prev.get()));
    editor.PrepareItem(5, IPtr<IMenuItem>(del.get()));
    // Tab3 is the last tab, so there is no next one.
    EXPECT_FALSE(next->GetEnabled());
    EXPECT_TRUE(prev->GetEnabled());
    EXPECT_TRUE(del->GetEnabled());
    editor.ExecuteVerb(5);
    EXPECT_EQ(tabs->TabCount(), 2);
    // Index 2 no longer exists after the deletion, so the tab before it becomes current, and the
    // designer's selection moves to it as well.
    EXPECT_EQ(tabs->TabIndex, 1);
    IPtr<IDesignerSelections> sel(new TDesignerSelections);
    designer_->GetSelections(sel);
    ASSERT_EQ(sel->GetCount(), 1);
    EXPECT_EQ(sel->Get(0), tabs->Tab(1));
    editor.ExecuteVerb(4);
    EXPECT_EQ(tabs->TabIndex, 0);
    // An unnamed tab: its class and index.
    tabs->Tab(0)->SetName(QString());
    EXPECT_EQ(editor.GetVerb(5), QStringLiteral("Delete Unnamed TTabItem 0"));
    // A new tab becomes the current one.
    editor.ExecuteVerb(2);
    EXPECT_EQ(tabs->TabCount(), 3);
    EXPECT_EQ(tabs->TabIndex, 2);
}

TEST_F(ItemsEditors, GridsOfferVerbsUnlessEveryColumnIsLocked)
{
    auto* grid = make<Zuv::TGrid>(&root_);
    TGridEditor editor(grid, designer());
    EXPECT_EQ(editor.GetVerbCount(), 3);
    auto* a = make<Zuv::TColumn>(grid);
    auto* b = make<Zuv::TCheckColumn>(grid);
    a->Locked = b->Locked = true;
    // The verbs disappear only when there are columns and all of them are locked. The empty grid
    // above still has its three, and unlocking one column brings them back.
    EXPECT_EQ(editor.GetVerbCount(), 0);
    b->Locked = false;
    EXPECT_EQ(editor.GetVerbCount(), 3);
    QStringList classes;
    for (const TItemClassDesc& d : editor.ItemsClasses()) classes << QString::fromUtf8(d.ItemClass->ClassName);
    EXPECT_EQ(classes, (QStringList{"TColumn", "TCheckColumn", "TStringColumn", "TProgressColumn", "TPopupColumn",
                                    "TImageColumn", "TDateColumn", "TTimeColumn"}));
    auto* strings = make<Zuv::TStringGrid>(&root_);
    TStringGridEditor stringEditor(strings, designer());
    classes.clear();
    for (const TItemClassDesc& d : stringEditor.ItemsClasses()) classes << QString::fromUtf8(d.ItemClass->ClassName);
    // A string grid puts TStringColumn first, the class its "Add" verb starts with, and leaves out
    // TImageColumn.
    EXPECT_EQ(classes, (QStringList{"TStringColumn", "TColumn", "TCheckColumn", "TProgressColumn", "TPopupColumn",
                                    "TDateColumn", "TTimeColumn"}));
}

TEST_F(ItemsEditors, TheActiveTabListsVisibleTabsAndABitmapStrokeAsksFirst)
{
    auto* tabs = make<Zuv::TTabControl>(&root_);
    make<Zuv::TTabItem>(tabs, QStringLiteral("Tab1"));
    auto* hidden = make<Zuv::TTabItem>(tabs, QStringLiteral("Tab2"));
    make<Zuv::TTabItem>(tabs);
    hidden->Visible = false;
    TPersistentClass cls = Zuv::FindZuvClass(QStringLiteral("TTabControl"));
    IPtr<TActiveTabProperty> row(new TActiveTabProperty(designer(), 1));
    // The property row reads and writes through this entry, so it must be set before any value is
    // asked for.
    row->SetPropEntry(0, tabs, cls->FindProperty("ActiveTab"));
    QStringList values;
    row->GetValues([&](const QString& v) { values << v; });
    // The hidden Tab2 is left out, but the number of the unnamed tab still counts it: its index is
    // 2, not 1.
    EXPECT_EQ(values, (QStringList{"Tab1", "Unnamed TTabItem 2"}));
    tabs->TabIndex = 1;
    // A hidden tab can be the current one and is then shown by name, although the list does not
    // offer it.
    EXPECT_EQ(row->GetValue(), QStringLiteral("Tab2"));
    // Names are matched without regard to case.
    row->SetValue(QStringLiteral("tab1"));
    EXPECT_EQ(tabs->TabIndex, 0);
    EXPECT_FALSE(row->GetAttributes().contains(paMultiSelect));
    EXPECT_FALSE(row->GetAttributes().contains(paSortList));

    Zuv::TStrokeBrush stroke(Zuv::TBrushKind::Solid, 0xFF000000);
    TPersistentClass strokeClass = Zuv::FindZuvClass(QStringLiteral("TStrokeBrush"));
    IPtr<TBrushKindProperty> kind(new TBrushKindProperty(designer(), 1));
    kind->SetPropEntry(0, &stroke, strokeClass->FindProperty("Kind"));
    // The answer has to be queued before the value is set, because the question comes up inside
    // SetValue.
    kx::DialogScript::push(mrCancel);
    kind->SetValue(QStringLiteral("Bitmap"));
    // Cancelling leaves the old kind in place.
    EXPECT_EQ(stroke.Kind, Zuv::TBrushKind::Solid);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_EQ(kx::DialogScript::asked()[0].text,
              QStringLiteral("Bitmap brush is only supported in OS Windows (GDI+ and D2D)"));
    kx::DialogScript::push(mrOk);
    kind->SetValue(QStringLiteral("Bitmap"));
    EXPECT_EQ(stroke.Kind, Zuv::TBrushKind::Bitmap);
    kind->SetValue(QStringLiteral("Gradient"));
    EXPECT_EQ(stroke.Kind, Zuv::TBrushKind::Gradient);
    // The count stays at two: the change to Gradient asked nothing, and no answer was queued for
    // it.
    EXPECT_EQ(kx::DialogScript::asked().size(), 2);
}

TEST_F(ItemsEditors, TheItemsDesignerShowsTheItemsAndOffersTheListClasses)
{
    auto* list = make<Zuv::TListBox>(&root_, QStringLiteral("ListBox1"));
    auto* first = make<Zuv::TListBoxItem>(list, QStringLiteral("ListBoxItem1"));
    first->Text = QStringLiteral("First");
    make<Zuv::TSearchBox>(list, QStringLiteral("SearchBox1"));
    TListBoxEditor editor(list, designer());
    editor.Edit();
    ASSERT_TRUE(DesignItemsForm);
    TDesignItemsForm& f = *DesignItemsForm;
    EXPECT_EQ(f.Caption, QStringLiteral("Items Editor"));
    EXPECT_TRUE(f.btnAddChild->isHidden());
    // A row shows the item's text where there is one and otherwise its name.
    EXPECT_EQ(tree(f.ItemsTree), (QStringList{"First", "SearchBox1"}));
    // The designer offers fewer classes than the editor's "Add Item" menu for the same list box:
    // TListBoxHeader and TSearchBox are missing.
    EXPECT_EQ(f.OfferedClasses(),
              (QStringList{"TListBoxItem", "TTilescapeUIListBoxItem", "TListBoxGroupHeader", "TListBoxGroupFooter"}));
    // Dragging in a list box is refused.
    EXPECT_FALSE(f.ItemsTreeDragChange(f.ItemsTree->topLevelItem(1), f.ItemsTree->topLevelItem(0)));
    // Adding goes through the designer; deleting the first selects the new first.
    f.ItemsTree->setCurrentItem(nullptr);
    f.btnAdd->click();
    ASSERT_EQ(list->ChildrenCount(), 3);
    // ListBoxItem1 is taken, so the designer names the new item with the next number.
    EXPECT_EQ(tree(f.ItemsTree).last(), QStringLiteral("ListBoxItem2"));
    f.ItemsTree->setCurrentItem(f.ItemsTree->topLevelItem(0));
    f.btnDelete->click();
    EXPECT_EQ(tree(f.ItemsTree), (QStringList{"SearchBox1", "ListBoxItem2"}));
    EXPECT_EQ(f.ItemsTree->currentItem(), f.ItemsTree->topLevelItem(0));
    EXPECT_TRUE(designer_->IsModified());
    // An item that is not stored with the form: all five buttons are off.
    dynamic_cast<TZuvObject*>(list->Children(1))->Stored = false;
    f.UpdateStates();
    // Adding is switched off too, not only moving and deleting.
    for (QPushButton* b : {f.btnAdd, f.btnAddChild, f.btnUp, f.btnDown, f.btnDelete}) EXPECT_FALSE(b->isEnabled());
}

TEST_F(ItemsEditors, TheItemsOfAnInheritedRootAreNotDeleted)
{
    Zuv::TForm ancestorRoot;
    IPtr<TRootDesigner> ancestor(new TRootDesigner(&ancestorRoot));
    struct Case {
        const char* what;
        IPtr<IDesigner> designer;
        bool deletes;
    };
    // Both designers are of the same class, so the ancestor alone makes the difference between the
    // cases.
    const IPtr<IDesigner> own(new TInheritedRootDesigner(&root_, {}));
    const IPtr<IDesigner> inherited(new TInheritedRootDesigner(&root_, IPtr<IDesigner>(ancestor.get())));
    for (const Case& c : {Case{"a root of its own", own, true}, Case{"an inherited root", inherited, false}}) {
        SCOPED_TRACE(c.what);
        auto* list = make<Zuv::TListBox>(&root_);
        make<Zuv::TListBoxItem>(list);
        make<Zuv::TListBoxItem>(list);
        TListBoxEditor editor(list, c.designer);
        editor.Edit();
        ASSERT_TRUE(DesignItemsForm);
        TDesignItemsForm& f = *DesignItemsForm;
        f.ItemsTree->setCurrentItem(f.ItemsTree->topLevelItem(1));
        EXPECT_EQ(f.btnDelete->isEnabled(), c.deletes);
        // The other buttons do not depend on the ancestor.
        for (QPushButton* b : {f.btnAdd, f.btnUp}) EXPECT_TRUE(b->isEnabled());
        // The handler is called directly because click() does nothing on a disabled button. The
        // item has to survive this call too, so the handler makes its own check and does not rely
        // on the button's state.
        f.btnDeleteClick();
        EXPECT_EQ(list->ChildrenCount(), c.deletes ? 1 : 2);
        EXPECT_EQ(tree(f.ItemsTree).size(), c.deletes ? 1 : 2);
    }
}

TEST_F(ItemsEditors, TreeViewItemsNestByDragAndTheDesignerClosesWithAnyFormDesigner)
{
    auto* view = make<Zuv::TTreeView>(&root_);
    auto* a = make<Zuv::TTreeViewItem>(view, QStringLiteral("A"));
    auto* b = make<Zuv::TTreeViewItem>(view, QStringLiteral("B"));
    TTreeViewEditor editor(view, designer());
    editor.ExecuteVerb(0);
    ASSERT_TRUE(DesignItemsForm);
    TDesignItemsForm& f = *DesignItemsForm;
    EXPECT_FALSE(f.btnAddChild->isHidden());
    // The first row is the one being moved and the second its new parent, so B goes under A. The
    // call changes the items and the tree as well as giving the answer.
    EXPECT_TRUE(f.ItemsTreeDragChange(f.ItemsTree->topLevelItem(1), f.ItemsTree->topLevelItem(0)));
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(tree(f.ItemsTree), (QStringList{"A", "  B"}));
    // Deleting the only top item leaves no selection.
    f.ItemsTree->setCurrentItem(f.ItemsTree->topLevelItem(0));
    f.btnDelete->click();
    EXPECT_EQ(f.ItemsTree->topLevelItemCount(), 0);
    EXPECT_EQ(f.ItemsTree->currentItem(), nullptr);
    // B went with its parent A, so the view is empty after one deletion.
    EXPECT_EQ(view->ChildrenCount(), 0);

    TComponent other;
    IPtr<TRootDesigner> otherDesigner(new TRootDesigner(&other));
    // The designer passed belongs to another root, and the form still closes.
    f.DesignerClosed(IPtr<IDesigner>(otherDesigner.get()), false);
    // The global pointer is empty at once, but the window itself is deleted later. No event loop
    // runs in the test, so the next line delivers the pending deletions; f must not be used after
    // that.
    EXPECT_EQ(DesignItemsForm, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A drag of `data` entering the tree's viewport and dropped at a point of
// it, as the window system delivers them; whether the tree took the drop.
bool drop(QTreeWidget* tree, QMimeData* data, QPoint at)
{
    // The events go to the viewport, since that is the widget of a scroll area that receives
    // drags.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDropEvent e(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, {});
    // Starting from ignored, an accepted event at the end can only be the tree's own doing.
    e.ignore();
    // As in a real drag, nothing is dropped where the entry was refused.
    if (enter.isAccepted()) QCoreApplication::sendEvent(tree->viewport(), &e);
    // This function owns the data and deletes it on both paths, so each drop needs fresh data and
    // the caller must not touch it afterwards.
    delete data;
    return enter.isAccepted() && e.isAccepted();
}

// What the tree gives a drag of that row.
QMimeData* dragData(QTreeWidget* tree, QTreeWidgetItem* row)
{
    // mimeData wants model indexes, and making the row current is how the row is turned into one.
    // The tree's current row is therefore changed as a side effect.
    tree->setCurrentItem(row);
    return tree->model()->mimeData({tree->currentIndex()});
}

TEST_F(ItemsEditors, RowsDroppedInTheTreeNestAndMoveTheirItems)
{
    auto* view = make<Zuv::TTreeView>(&root_);
    auto* a = make<Zuv::TTreeViewItem>(view, QStringLiteral("A"));
    auto* b = make<Zuv::TTreeViewItem>(view, QStringLiteral("B"));
    make<Zuv::TTreeViewItem>(view, QStringLiteral("C"));
    TTreeViewEditor editor(view, designer());
    editor.ExecuteVerb(0);
    ASSERT_TRUE(DesignItemsForm);
    TDesignItemsForm& f = *DesignItemsForm;
    // The window must be shown so that the rows have real positions; the drop points are taken
    // from visualItemRect.
    f.Window().show();
    QTreeWidget* t = f.ItemsTree;
    ASSERT_EQ(tree(t), (QStringList{"A", "B", "C"}));
    // The middle of a row means a drop onto it, which nests, and not a drop between two rows.
    const auto centre = [t](QTreeWidgetItem* row) { return t->visualItemRect(row).center(); };

    // Rows dragged from anywhere else are refused: the same rows without the
    // tree's mark, and plain text.
    QMimeData* bare = dragData(t, t->topLevelItem(1));
    bare->removeFormat(QStringLiteral("application/x-zuv-items-tree"));
    // Other formats must be left over, so that the refusal is due to the missing mark and not to
    // empty data.
    ASSERT_FALSE(bare->formats().isEmpty());
    EXPECT_FALSE(drop(t, bare, centre(t->topLevelItem(0))));
    auto* text = new QMimeData;
    text->setText(QStringLiteral("B"));
    EXPECT_FALSE(drop(t, text, centre(t->topLevelItem(0))));
    EXPECT_EQ(tree(t), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(designer_->IsModified());

    // B onto A: B becomes A's child.
    EXPECT_TRUE(drop(t, dragData(t, t->topLevelItem(1)), centre(t->topLevelItem(0))));
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(tree(t), (QStringList{"A", "  B", "C"}));
    EXPECT_TRUE(designer_->IsModified());
    // The nested B below the last row: B goes back to the view, last.
    QTreeWidgetItem* nested = t->topLevelItem(0)->child(0);
    ASSERT_TRUE(nested);
    const QRect last = t->visualItemRect(t->topLevelItem(1));
    // Twenty pixels below the last row is empty space, so the item goes to the top level, after C.
    EXPECT_TRUE(drop(t, dragData(t, nested), QPoint(last.center().x(), last.bottom() + 20)));
    EXPECT_EQ(b->Parent(), view);
    EXPECT_EQ(tree(t), (QStringList{"A", "C", "B"}));
    f.CloseForm();
    // The closed window is deleted by a posted event, which is delivered here, while the fixture's
    // form and designer still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
