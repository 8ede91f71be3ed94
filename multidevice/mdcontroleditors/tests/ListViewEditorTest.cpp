// The list view's appearance editors: choosing appearances by name with
// the registry's rules, the rows the selection editors hide and add, the
// dynamic objects' rows, the verbs, and the structure nodes.
#include "mdcontroleditors/ZuvDesignListView.h"
#include "mdcontroleditors/ZuvEditorListView.h"

#include "hostdesign/CollectionEditor.h"

#include "zuv/Registration.h"

#include "loom/Dialogs.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// Counts reported changes so that the tests can check that an edit announced itself. The override
// does not call the base class, so a report has no effect here beyond the count.
struct TCountingDesigner : TRootDesigner {
    using TRootDesigner::TRootDesigner;
    int modified = 0;
    void Modified() override { ++modified; }
};

// Records what a row asks of the inspector instead of showing it. The tests take the list widget
// out of shown and call EntryChosen themselves. CloseDropDown leaves shown as it was, so after a
// choice it still points to the former list until the next Edit replaces it.
struct TDropDownHost : TInterfacedObject, IPropertyHost {
    KX_INTERFACES(IPropertyHost)
    QWidget* shown = nullptr;
    int closed = 0;
    void DropDownControl(QWidget* control) override { shown = control; }
    void CloseDropDown() override { ++closed; }
};

class ListViewEditor : public ::testing::Test {
protected:
    // The units are initialised before Register, and the form exists before the designer, which is
    // built on it. A test can therefore rely on registered editors and a named root from its first
    // line.
    void SetUp() override
    {
        ZuvDesignListView::initialization();
        ZuvEditorListView::initialization();
        ZuvEditorListView::Register();
        form_ = std::make_unique<TForm>();
        form_->SetName(QStringLiteral("Form1"));
        designer_ = IPtr<TCountingDesigner>(new TCountingDesigner(form_.get()));
    }
    // Undoes SetUp in reverse. The sprigs' designer is static and would otherwise carry over into
    // the next test. The form goes before the appearances are unregistered, because its list views
    // may still use objects made under those names, and the units are finalised last, the later
    // one first.
    void TearDown() override
    {
        TObjectAppearanceSprig::SetDesigner(nullptr);
        form_.reset();
        for (int id : registered_) TAppearancesRegistry::UnregisterAppearance(id);
        ZuvEditorListView::finalization();
        ZuvDesignListView::finalization();
    }
    // The form is passed as owner, so the tests do not delete the list view; it goes with
    // form_.reset(). The name matters: window titles and the structure nodes' unique names are
    // built from it.
    TListView* addListView(const QString& name)
    {
        auto* lv = new TListView(form_.get());
        lv->SetName(name);
        lv->SetParent(form_.get());
        return lv;
    }
    void registerAppearance(const QString& name, int kinds, bool dynamic = false)
    {
        // The dynamic holder serves both: only the name matters here.
        (void)dynamic;
        // Whatever the name, the factory makes a TDynamicAppearance, so an appearance registered
        // here also has an objects collection. The id goes into registered_ because the registry
        // is static and TearDown has to take the entry out again.
        TRegisteredAppearance a{name, QStringLiteral("TDynamicAppearance"), kinds, QString(), {}};
        a.Create = []() -> std::unique_ptr<TItemAppearanceObjects> { return std::make_unique<TDynamicAppearance>(); };
        registered_ << TAppearancesRegistry::RegisterAppearance(a);
    }
    // The name editor of a published property of the instance.
    template <class Editor>
    IPtr<Editor> nameEditor(TPersistent& instance, const char* property)
    {
        // Builds an editor for a single instance and points its entry 0 at the property looked up
        // by name. The entry is given the instance's address, so the instance has to live as long
        // as the editor is used; the tests keep their nodes as locals declared before it.
        IPtr<Editor> e(new Editor(IPtr<IDesigner>(designer_.get()), 1));
        e->SetPropEntry(0, &instance, ClassOf(instance)->FindProperty(property));
        return e;
    }
    // The rows the inspector shows for the selection: the published ones,
    // filtered by the selection editors.
    QStringList rows(std::initializer_list<TPersistent*> selected)
    {
        // Gathers the published rows first, then hands the same list to one filter after another,
        // so a later filter sees what an earlier one added or removed. Selection editors that do
        // not support the filter interface are passed over. The result keeps the rows' order,
        // which lets the tests compare whole lists.
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        for (TPersistent* p : selected) list->Add(p);
        TPropertyList properties;
        GetComponentProperties(list, IPtr<IDesigner>(designer_.get()),
                               [&](const IPtr<IProperty>& p) { properties.push_back(p); });
        for (const IPtr<ISelectionEditor>& e : GetSelectionEditors(list, IPtr<IDesigner>(designer_.get())))
            if (auto filter = Supports<ISelectionPropertyFilter>(e.get())) filter->FilterProperties(list, properties);
        QStringList names;
        for (const IPtr<IProperty>& p : properties) names << p->GetName();
        return names;
    }
    // A dynamic item appearance with two objects.
    TListView* dynamicListView()
    {
        // The appearance is set before the objects are fetched, since the cast succeeds only on
        // the holder of a dynamic appearance. The first letter picks the class: "Text1" becomes a
        // text object, "Image2" an image object. With two objects present, the next one added gets
        // the number 3, which several tests count on.
        TListView* lv = addListView(QStringLiteral("ListView1"));
        lv->ItemAppearance.SetItemAppearance(QStringLiteral("DynamicAppearance"));
        auto* objects = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.ItemObjects());
        for (const char* name : {"Text1", "Image2"}) {
            TAppearanceObjectItem* item = objects->ObjectsCollection.AddItem();
            item->SetAppearanceObjectName(QString::fromLatin1(name));
            item->SetAppearanceClassName(name[0] == 'T' ? QStringLiteral("TTextObjectAppearance")
                                                        : QStringLiteral("TImageObjectAppearance"));
        }
        return lv;
    }
    std::unique_ptr<TForm> form_;
    IPtr<TCountingDesigner> designer_;
    // Ids handed out by the registry, collected by registerAppearance and given back in TearDown.
    QList<int> registered_;
    // Constructed with the fixture, before SetUp, and destroyed after TearDown, so the scope holds
    // for the units' initialisation and finalisation as well as for the test.
    TZuvClassGroupScope group_;
};

// Choosing an item appearance also sets the edit one, to the shortest edit name that begins with
// the item name. Choosing an edit appearance sets the item one, to the longest item name that the
// edit name begins with.
TEST_F(ListViewEditor, ChoosingAnAppearanceByNameMatchesTheOtherEditModeByTheRegistrysRules)
{
    TListView* lv = addListView(QStringLiteral("ListView1"));
    // Equal lengths go to the first registered, whatever the letters.
    registerAppearance(QStringLiteral("Tie"), rakItem);
    // Both edit names have three characters more than "Tie". Registering the alphabetically later
    // one first tells the order of registration apart from a sorted order: TieZZZ has to win.
    registerAppearance(QStringLiteral("TieZZZ"), rakItemEdit);
    registerAppearance(QStringLiteral("TieAAA"), rakItemEdit);
    struct Case {
        const char* property;
        QString value, item, edit;
    };
    // The cases share one list view, so their order matters: the last one expects ListItem and
    // ListItemShowCheck because the case before it left them there. For the long edit name, both
    // ImageListItem, with 13 characters, and ImageListItemBottomDetail, with 25, are prefixes, and
    // the longer one wins.
    const Case cases[] = {
        // Six further characters rather than nine.
        {"ItemAppearance", "ListItem", "ListItem", "ListItemDelete"},
        {"ItemAppearance", "ImageListItem", "ImageListItem", "ImageListItemDelete"},
        {"ItemAppearance", "Tie", "Tie", "TieZZZ"},
        // The longer of two item names the edit name starts with.
        {"ItemEditAppearance", "ImageListItemBottomDetailShowCheck", "ImageListItemBottomDetail",
         "ImageListItemBottomDetailShowCheck"},
        {"ItemEditAppearance", "ListItemShowCheck", "ListItem", "ListItemShowCheck"},
        // A name no registry entry knows: nothing changes.
        {"ItemAppearance", "NoSuchAppearance", "ListItem", "ListItemShowCheck"},
    };
    for (const Case& c : cases) {
        // The view compares the characters; a plain comparison of the two pointers would compare
        // addresses. Both branches edit the same ItemAppearance object, but each property has its
        // own editor class.
        if (QByteArrayView(c.property) == "ItemAppearance")
            nameEditor<TListViewAppearanceNamePropertyEditor>(lv->ItemAppearance, c.property)->SetValue(c.value);
        else
            nameEditor<TListViewItemEditAppearanceNamePropertyEditor>(lv->ItemAppearance, c.property)
                ->SetValue(c.value);
        EXPECT_EQ(lv->ItemAppearance.ItemAppearance(), c.item) << qPrintable(c.value);
        EXPECT_EQ(lv->ItemAppearance.ItemEditAppearance(), c.edit) << qPrintable(c.value);
    }
    // On an appearance node the filter follows the appearance's kind.
    TListViewObjectsProperties node(lv->Appearance(TItemAppearanceProperties::Item));
    // The same editor class now works on a property called "Appearance", so it cannot tell the
    // kind from the property name and has to ask the node.
    auto editor = nameEditor<TListViewAppearanceNamePropertyEditor>(node, "Appearance");
    EXPECT_EQ(editor->GetFilter(), rakItem);
    editor->SetValue(QStringLiteral("ImageListItem"));
    // A choice made through the node still carries over to edit mode: ImageListItemDelete adds six
    // characters to the chosen name.
    EXPECT_EQ(lv->ItemAppearance.ItemEditAppearance(), QStringLiteral("ImageListItemDelete"));
    TListViewObjectsProperties header(lv->Appearance(TItemAppearanceProperties::Header));
    QStringList values;
    nameEditor<TListViewAppearanceNamePropertyEditor>(header, "Appearance")->GetValues([&](const QString& v) {
        values << v;
    });
    // The names registered at the start of the test are of the item and item edit kinds, so the
    // header's list leaves them out.
    EXPECT_EQ(values, (QStringList{"ListHeader", "DynamicAppearance"}));
    EXPECT_GT(designer_->modified, 0);
}

TEST_F(ListViewEditor, TheAppearanceClassNamesAreHiddenForListViewsAndTheObjectsRowsShownForADynamicAppearance)
{
    TListView* one = addListView(QStringLiteral("ListView1"));
    TListView* two = addListView(QStringLiteral("ListView2"));
    const QStringList classNames{"ItemAppearanceClassName", "ItemEditAppearanceClassName", "HeaderAppearanceClassName",
                                 "FooterAppearanceClassName"};
    // Runs with two list views selected and then with one, since the class names have to stay
    // hidden in a multiple selection too, while ItemAppearance stays visible in both.
    for (auto selected : {std::initializer_list<TPersistent*>{one, two}, std::initializer_list<TPersistent*>{one}}) {
        const QStringList shown = rows(selected);
        EXPECT_TRUE(shown.contains(QStringLiteral("ItemAppearance"))) << qPrintable(shown.join(u','));
        for (const QString& name : classNames) EXPECT_FALSE(shown.contains(name)) << qPrintable(name);
    }

    // "Objects" only for one selected appearance named DynamicAppearance, in any case.
    registerAppearance(QStringLiteral("DYNAMICAPPEARANCE"), rakFooter, true);
    TListView* lv = dynamicListView();
    // The footer gets the upper-case name. Its factory makes a dynamic appearance with an empty
    // collection, so the name comparison is tested without any object rows getting in the way.
    two->ItemAppearance.SetFooterAppearance(QStringLiteral("DYNAMICAPPEARANCE"));
    TListViewObjectsProperties item(lv->Appearance(TItemAppearanceProperties::Item));
    TListViewObjectsProperties footer(two->Appearance(TItemAppearanceProperties::Footer));
    TListViewObjectsProperties plain(one->Appearance(TItemAppearanceProperties::Item));
    // The published rows come first, then "Objects", then a row for each object in collection
    // order, and last the row that adds one. With an empty collection, as in the footer, "+"
    // follows "Objects" directly.
    EXPECT_EQ(rows({&item}), (QStringList{"Appearance", "Height", "Objects", "Text1", "Image2", "+"}));
    EXPECT_EQ(rows({&footer}), (QStringList{"Appearance", "Height", "Objects", "+"}));
    EXPECT_EQ(rows({&plain}), (QStringList{"Appearance", "Height"}));
    // Each of these nodes shows "Objects" when selected alone; together they do not, because the
    // row stands for the collection of one appearance.
    EXPECT_FALSE(rows({&item, &footer}).contains(QStringLiteral("Objects")));
}

TEST_F(ListViewEditor, TheRowsOfADynamicAppearanceAddAndDeleteItsObjects)
{
    TListView* lv = dynamicListView();
    TListViewObjectsProperties node(lv->Appearance(TItemAppearanceProperties::Item));
    // This is the list view's own collection, not a copy, so what the rows add or delete below can
    // be read back through the same pointer.
    TAppearanceObjectItemCollection* objects = node.Objects();
    ASSERT_NE(objects, nullptr);
    // Selects the node beforehand, so that the check after the double click can tell whether
    // adding an object left the selection on it.
    designer_->SelectComponent(&node);
    IPtr<IDesigner> designer(designer_.get());
    IPtr<TAppearanceObjectItemCollectionProperty> objectsRow(
        new TAppearanceObjectItemCollectionProperty(designer, 1, &node));
    EXPECT_EQ(objectsRow->GetValue(), QStringLiteral("(TListViewObjectsProperties)"));

    // A double click on the adding row: a text object named after the count.
    IPtr<TAppearanceObjectSynthProperty> adding(new TAppearanceObjectSynthProperty(designer, 1, objects, nullptr));
    // The null passed as the last argument makes this the adding row. The same class built with an
    // item, as further down, is the row of that object.
    EXPECT_EQ(adding->GetName(), QStringLiteral("+"));
    EXPECT_EQ(adding->GetValue(), QStringLiteral("Add new..."));
    EXPECT_EQ(adding->GetAttributes(), TPropertyAttributes{paCustomDropDown});
    IPtr<TDropDownHost> host(new TDropDownHost);
    // True stands for a double click, which adds at once without a drop-down, so host->shown is
    // still null afterwards.
    adding->Edit(IPtr<IPropertyHost>(host.get()), true);
    ASSERT_EQ(objects->Count(), 3);
    // The number is the count after adding: two objects were there, so the third is "Text3". The
    // new item goes to the end, at index 2.
    EXPECT_EQ(objects->Item(2)->AppearanceObjectName(), QStringLiteral("Text3"));
    EXPECT_EQ(objects->Item(2)->AppearanceClassName(), QStringLiteral("TTextObjectAppearance"));
    EXPECT_EQ(host->shown, nullptr);
    EXPECT_EQ(designer_->modified, 1);
    // The selection is back on the appearance node.
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    designer_->GetSelections(selection);
    // Asserted rather than expected, because Get(0) below needs a selected object.
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->Get(0), &node);

    // A single click: the five kinds; the glyph button is the fifth.
    adding->Edit(IPtr<IPropertyHost>(host.get()), false);
    auto* list = qobject_cast<QListWidget*>(host->shown);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("TGlyphButtonObjectAppearance"));
    // The argument is an index into the list just shown. Entry 4 is TGlyphButtonObjectAppearance;
    // the name takes the middle part of the class name and the new count, which gives
    // "GlyphButton4".
    adding->EntryChosen(4);
    EXPECT_EQ(objects->Item(3)->AppearanceObjectName(), QStringLiteral("GlyphButton4"));
    // The choice closes the drop-down once. The total of 1 also shows that the double click before
    // it closed nothing.
    EXPECT_EQ(host->closed, 1);

    // An object row: sub-rows of the object; its drop-down deletes it.
    IPtr<TAppearanceObjectSynthProperty> image(
        new TAppearanceObjectSynthProperty(designer, 1, objects, objects->Item(1)));
    EXPECT_EQ(image->GetName(), QStringLiteral("Image2"));
    EXPECT_EQ(image->GetValue(), QStringLiteral("TImageObjectAppearance"));
    QStringList sub;
    // The sub-rows come from the appearance object behind the item, so its own properties, such as
    // Width, can be edited below the row.
    image->GetProperties([&](const IPtr<IProperty>& p) { sub << p->GetName(); });
    EXPECT_TRUE(sub.contains(QStringLiteral("Width"))) << qPrintable(sub.join(u','));
    image->Edit(IPtr<IPropertyHost>(host.get()), false);
    list = qobject_cast<QListWidget*>(host->shown);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Delete object"));
    // Taken just before the deletion, so that the check is for exactly one more report, however
    // many the additions above made.
    const int modified = designer_->modified;
    image->EntryChosen(0);
    // Four objects become three and the later ones move up: Text1, Image2, Text3, GlyphButton4
    // turns into Text1, Text3, GlyphButton4. The image row's object is gone from the collection,
    // so that row is not used again.
    ASSERT_EQ(objects->Count(), 3);
    EXPECT_EQ(objects->Item(1)->AppearanceObjectName(), QStringLiteral("Text3"));
    EXPECT_EQ(designer_->modified, modified + 1);

    // The collection editor's add command: a text object too.
    TDynAppearanceCollectionEditor editor;
    editor.Setup(designer, lv, objects, QStringLiteral("Objects"), coAdd | coDelete | coMove);
    EXPECT_TRUE(editor.CanAdd(0));
    editor.AddItem();
    // The number again follows the count, now four, not the highest number in use. GlyphButton4
    // already ends in 4, but the names differ in their first part.
    EXPECT_EQ(objects->Item(3)->AppearanceObjectName(), QStringLiteral("Text4"));
    // The caption starts with the zero-based index, so it reads 3 although the object is the
    // fourth.
    EXPECT_EQ(editor.ItemCaption(3), QStringLiteral("3 - Text4"));
}

TEST_F(ListViewEditor, TheVerbsToggleEditModeAndDesignModeFromAListViewOrAnAppearanceNode)
{
    TListView* lv = addListView(QStringLiteral("ListView1"));
    lv->SetDesign(true);
    TListViewObjectsProperties node(lv->Appearance(TItemAppearanceProperties::Item));
    // A single instance shared by the whole program, so design mode has to be switched off again
    // before the test ends; each pass of the loop below does so.
    auto& manager = ZuvDesignListView::TListViewDesignPresentationManager::Instance();
    TListViewEditModeSelectionEditor editor{IPtr<IDesigner>(designer_.get())};
    EXPECT_EQ(editor.GetVerbCount(), 2);
    EXPECT_EQ(editor.GetVerb(0), QStringLiteral("Toggle EditMode"));
    EXPECT_EQ(editor.GetVerb(1), QStringLiteral("Toggle DesignMode"));
    // The node, the ItemAppearance object and the list view itself must all lead the editor to the
    // same list view.
    for (TPersistent* selected : std::initializer_list<TPersistent*>{&node, &lv->ItemAppearance, lv}) {
        IPtr<IDesignerSelections> list(new TDesignerSelections);
        list->Add(selected);
        // PrepareItem is given no selection list, so the designer's own selection is set to the
        // same object as the list passed to ExecuteVerb.
        designer_->SelectComponent(selected);
        // Edit mode is not switched back at the end of a pass, so the next pass starts from the
        // opposite state. Comparing with the value before the verb works in both directions.
        const bool wasEdit = lv->EditMode();
        editor.ExecuteVerb(0, list);
        EXPECT_NE(lv->EditMode(), wasEdit);
        editor.ExecuteVerb(1, list);
        EXPECT_TRUE(manager.IsEnabled(lv));
        IPtr<TDesignMenuItem> design(new TDesignMenuItem), edit(new TDesignMenuItem);
        // The items are prepared while design mode is on: its check mark must be set, and that of
        // edit mode must agree with the list view, whichever state this pass left it in.
        editor.PrepareItem(1, IPtr<IMenuItem>(design.get()));
        editor.PrepareItem(0, IPtr<IMenuItem>(edit.get()));
        EXPECT_TRUE(design->GetChecked());
        EXPECT_EQ(edit->GetChecked(), lv->EditMode());
        editor.ExecuteVerb(1, list);
        EXPECT_FALSE(manager.IsEnabled(lv));
    }
    // Nine verbs ran, three in each pass, but three changes were reported, so not every toggle
    // counts as a modification of the form.
    EXPECT_EQ(designer_->modified, 3);
    // Anything else selected: nothing happens.
    IPtr<IDesignerSelections> other(new TDesignerSelections);
    other->Add(form_.get());
    // The designer still has the list view selected from the last pass. That design mode stays off
    // shows that ExecuteVerb goes by the list it is given, which holds just the form.
    editor.ExecuteVerb(1, other);
    EXPECT_FALSE(manager.IsEnabled(lv));
}

TEST_F(ListViewEditor, TheStructureViewShowsTheAppearancesAndTheirObjectsUnderTheListView)
{
    TListView* lv = dynamicListView();
    lv->ItemAppearance.SetItemAppearance(QStringLiteral("ListItem"));
    lv->ItemAppearance.SetHeaderAppearance(QStringLiteral("DynamicAppearance"));
    // Fetched after the header appearance was set, since the cast needs the holder of a dynamic
    // appearance. The item appearance is now a preset one, so the tree has both sorts to compare.
    auto* header = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.HeaderObjects());
    for (const char* name : {"Text1", "Text2"}) {
        TAppearanceObjectItem* item = header->ObjectsCollection.AddItem();
        item->SetAppearanceObjectName(QString::fromLatin1(name));
        item->SetAppearanceClassName(QStringLiteral("TTextObjectAppearance"));
    }
    // A data member takes precedence over the object's name, so this object will show as "Title"
    // and not as "Text2", while the first keeps "Text1".
    header->ObjectsCollection.Item(1)->Appearance()->DataMember = QStringLiteral("Title");
    std::unique_ptr<TRootSprig> tree = CreateRootSprig(form_.get());
    TSprig* lvNode = tree->Find(lv);
    ASSERT_NE(lvNode, nullptr);
    EXPECT_EQ(lvNode->SprigClass(), &TListViewSprig::Class);
    auto* appearances = FindSprigByUniqueName(lvNode, QStringLiteral("ListView1.TListItemAppearance"));
    ASSERT_NE(appearances, nullptr);
    EXPECT_EQ(appearances->Caption(), QStringLiteral("ItemAppearance"));
    EXPECT_EQ(appearances->DeleteStyle(), dsAbort);
    QStringList kinds;
    for (int i = 0; i < appearances->Count(); ++i) kinds << appearances->Items(i)->Caption();
    // The order is fixed, and the test relies on it below: index 0 is the item node, 1 the edit
    // node and 2 the header node.
    EXPECT_EQ(kinds, (QStringList{"Item", "ItemEdit", "Header", "Footer"}));
    auto* item = dynamic_cast<TListViewObjectsSprig*>(appearances->Items(0));
    auto* edit = dynamic_cast<TListViewObjectsSprig*>(appearances->Items(1));
    ASSERT_TRUE(item && edit);
    EXPECT_EQ(item->ImageIndex, 3);
    EXPECT_FALSE(item->Ghosted());
    EXPECT_TRUE(edit->Ghosted()) << "not in edit mode";
    EXPECT_EQ(item->UniqueName(), QStringLiteral("ListView1.Item"));
    // Reads the children anew on every call, so the same node can be asked again after a change to
    // the list view.
    auto captions = [](TSprig* s) {
        QStringList out;
        for (int i = 0; i < s->Count(); ++i) out << s->Items(i)->Caption();
        return out;
    };
    EXPECT_EQ(captions(item), (QStringList{"Text", "Accessory"}));
    // Another appearance: the nodes follow.
    lv->ItemAppearance.SetItemAppearance(QStringLiteral("ImageListItem"));
    // The tree is not built again: this is the node found earlier, and its children now match the
    // new appearance, with the image between the text and the accessory.
    EXPECT_EQ(captions(item), (QStringList{"Text", "Image", "Accessory"}));
    EXPECT_EQ(item->Items(1)->ImageIndex, 7);
    // The unique name is a path of list view, appearance kind and object, which keeps an Image
    // under Item apart from one under another kind.
    EXPECT_EQ(dynamic_cast<TPersistentSprig*>(item->Items(1))->UniqueName(), QStringLiteral("ListView1.Item.Image"));
    // A dynamic appearance: its objects by data member, else name; deleting
    // one takes it from the collection and selects the appearance node.
    auto* headerNode = dynamic_cast<TListViewObjectsSprig*>(appearances->Items(2));
    ASSERT_NE(headerNode, nullptr);
    EXPECT_EQ(captions(headerNode), (QStringList{"Text1", "Title"}));
    // Deleting a sprig selects the appearance node through this static designer, so it has to be
    // set before DeleteSprig. TearDown clears it.
    TObjectAppearanceSprig::SetDesigner(IPtr<IDesigner>(designer_.get()));
    auto* text1 = dynamic_cast<TObjectAppearanceSprig*>(headerNode->Items(0));
    ASSERT_NE(text1, nullptr);
    EXPECT_EQ(text1->DeleteStyle(), dsCustom);
    // After this the object is out of the collection, so text1 is not touched again; the checks go
    // through header and headerNode.
    EXPECT_TRUE(text1->DeleteSprig());
    EXPECT_EQ(header->ObjectsCollection.Count(), 1);
    EXPECT_EQ(captions(headerNode), QStringList{QStringLiteral("Title")});
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    designer_->GetSelections(selection);
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->Get(0), headerNode->ObjectsProperties());
    // An object of a preset appearance is not deleted.
    EXPECT_FALSE(dynamic_cast<TObjectAppearanceSprig*>(item->Items(0))->DeleteSprig());
    EXPECT_EQ(captions(item), (QStringList{"Text", "Image", "Accessory"}));
    // Hidden objects are ghosted.
    lv->ItemAppearanceObjects.ItemObjects()->Objects()[1]->Visible = false;
    // Index 1 is the image both in the appearance's objects and among the node's children. A
    // hidden object keeps its node, so it can still be selected and made visible again.
    EXPECT_TRUE(dynamic_cast<TPersistentSprig*>(item->Items(1))->Ghosted());
}

TEST_F(ListViewEditor, TheObjectsPropertiesOpenTheCollectionEditorThatAddsTextObjects)
{
    TListView* lv = dynamicListView();
    // The published objects: sub-rows that are read again.
    TPersistentClass published = ClassOf(lv->ItemAppearanceObjects);
    ASSERT_NE(published, nullptr);
    // Asks the registration which editor it would choose for this type, class and property, which
    // checks what Register did and not just the editor class by itself.
    EXPECT_EQ(GetEditorClass(QStringLiteral("TItemAppearanceObjects"), published, QStringLiteral("HeaderObjects")),
              &TListViewObjectsProperty::Class);
    auto objectsRow = nameEditor<TListViewObjectsProperty>(lv->ItemAppearanceObjects, "ItemObjects");
    // The sub-rows depend on the appearance chosen at the moment, so they must not be kept from an
    // earlier reading.
    EXPECT_TRUE(objectsRow->GetAttributes().contains(paVolatileSubProperties));
    EXPECT_TRUE(objectsRow->GetAttributes().contains(paSubProperties));
    // The dynamic appearance's collection: a dialog whose Add appends "Text3".
    auto* dynamic = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.ItemObjects());
    EXPECT_EQ(GetEditorClass(QStringLiteral("TAppearanceObjectItemCollection"), ClassOf(*dynamic),
                             QStringLiteral("ObjectsCollection")),
              &TAppearanceObjectsPropertyEditor::Class);
    auto collectionRow = nameEditor<TAppearanceObjectsPropertyEditor>(*dynamic, "ObjectsCollection");
    // Read-only together with the dialog: the value cannot be typed, and the collection is changed
    // through the window.
    EXPECT_EQ(collectionRow->GetAttributes(), (TPropertyAttributes{paDialog, paReadOnly}));
    // The host's collection editor window opens; its add command appends
    // "Text3".
    collectionRow->Edit();
    // The window is looked up by the list view and the property name, although the collection
    // belongs to the appearance inside it; the title names the list view in the same way.
    QPointer<TCollectionEditor> window = FindCollectionEditor(lv, QStringLiteral("ObjectsCollection"));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Editing ListView1.ObjectsCollection"));
    // Triggers the window's own command, so the path from the command through the collection to
    // the window's list is tested, not just the editor's AddItem.
    window->AddCmd->trigger();
    auto* objects = &dynamic->ObjectsCollection;
    ASSERT_EQ(objects->Count(), 3);
    EXPECT_EQ(objects->Item(2)->AppearanceObjectName(), QStringLiteral("Text3"));
    EXPECT_EQ(objects->Item(2)->AppearanceClassName(), QStringLiteral("TTextObjectAppearance"));
    EXPECT_GT(designer_->modified, 0);
    EXPECT_EQ(window->ListView->count(), 3);
    // The window is deleted while the collection it shows still exists; TearDown destroys the
    // form, and the collection with it, later.
    delete window.data();
    // The class of an object: one of the five.
    auto classRow = nameEditor<TAppearanceObjectClassPropertyEditor>(*objects->Item(0), "AppearanceClassName");
    QStringList classes;
    classRow->GetValues([&](const QString& v) { classes << v; });
    EXPECT_EQ(classes.size(), 5);
    classRow->SetValue(QStringLiteral("TAccessoryObjectAppearance"));
    // Setting the class name replaces the object behind the item, so Appearance() is asked for
    // again here instead of using a pointer taken before.
    EXPECT_NE(dynamic_cast<TAccessoryObjectAppearance*>(objects->Item(0)->Appearance()), nullptr);
    // The dialog script is shared by the tests of the program and this fixture does not clear it
    // elsewhere, so nothing may be left in it.
    kx::DialogScript::clear();
}

TEST_F(ListViewEditor, AFormWithListViewsRequiresTheUnitsOfItsAppearances)
{
    TListView* lv = addListView(QStringLiteral("ListView1"));
    lv->ItemAppearance.SetItemEditAppearance(QStringLiteral("DynamicAppearance"));
    TListViewSelectionEditor editor{IPtr<IDesigner>(designer_.get())};
    QStringList units;
    editor.RequiresUnits([&](const QString& u) { units << u; });
    // The Appearances unit is expected twice: the editor passes on units without removing repeats,
    // so whoever receives them has to cope with duplicates. No selection is passed either; the
    // editor finds the list views through its designer.
    EXPECT_EQ(units, (QStringList{"ZUV.ListView.Types", "ZUV.ListView.Appearances", "ZUV.ListView.Adapters.Base",
                                  "ZUV.ListView.Appearances", "ZUV.ListView.DynamicAppearance"}));
}

} // namespace
