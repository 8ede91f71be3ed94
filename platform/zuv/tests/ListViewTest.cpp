// The list view's appearances: every registered appearance streams through
// a form file and reads back the same, the registry answers by filter, and
// items are drawn from the appearance of their purpose.
#include "zuv/ListView.h"
#include "zuv/Registration.h"

#include "rtl/ObjectStream.h"

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// Registers the classes around each test, since the forms read here name TListView as text. The
// group scope is built before SetUp and destroyed after TearDown.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    void TearDown() override { UnregisterZuvClasses(); }
    TZuvClassGroupScope group_;
};

TEST_F(ListViewTest, AFormWithAListViewOfEveryAppearanceReadsBackTheSame)
{
    const QList<TRegisteredAppearance> items = TAppearancesRegistry::GetRegisteredAppearances(rakItem);
    const QList<TRegisteredAppearance> edits = TAppearancesRegistry::GetRegisteredAppearances(rakItemEdit);
    // Guards against a registry with too few entries, with which the loops below would pass while
    // checking little or nothing.
    ASSERT_GE(items.size(), 4);
    auto form = std::make_unique<TForm>();
    form->SetName(QStringLiteral("Form1"));
    for (int i = 0; i < items.size(); ++i) {
        auto* lv = new TListView(form.get());
        lv->SetName(QStringLiteral("ListView%1").arg(i + 1));
        lv->SetParent(form.get());
        // The appearances are chosen before the height and the objects are set, because both are
        // then looked up through the chosen appearance.
        lv->ItemAppearance.SetItemAppearance(items[i].Name);
        // Goes round the edit appearances when there are fewer of them than item appearances. At
        // least one has to be registered, or the remainder would divide by zero.
        lv->ItemAppearance.SetItemEditAppearance(edits[i % edits.size()].Name);
        lv->ItemAppearance.SetHeaderAppearance(QStringLiteral("DynamicAppearance"));
        // A different height for each view, so that values swapped between views would show.
        lv->Appearance(TItemAppearanceProperties::Item)->SetHeight(50 + i);
        // A moved object (a dynamic item appearance has none) and, in the
        // dynamic header, two objects of its own.
        const QList<TObjectAppearance*> objects = lv->ItemAppearanceObjects.ItemObjects()->Objects();
        ASSERT_EQ(objects.isEmpty(), items[i].Name == QStringLiteral("DynamicAppearance"));
        if (!objects.isEmpty()) {
            objects.first()->PlaceOffset.SetPoint({3, 4});
            objects.first()->Visible = false;
        }
        auto* header = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.HeaderObjects());
        // The cast succeeds only if the header name chosen above really put a dynamic appearance
        // in place.
        ASSERT_NE(header, nullptr);
        TAppearanceObjectItem* text = header->ObjectsCollection.AddItem();
        text->SetAppearanceObjectName(QStringLiteral("Text1"));
        text->SetAppearanceClassName(QStringLiteral("TTextObjectAppearance"));
        // The object exists only once a known class name is set, so its width has to come after
        // the two names.
        text->Appearance()->Width = 77;
        TAppearanceObjectItem* image = header->ObjectsCollection.AddItem();
        image->SetAppearanceObjectName(QStringLiteral("Image2"));
        image->SetAppearanceClassName(QStringLiteral("TImageObjectAppearance"));
    }
    const QByteArray binary = WriteRootComponent(*form);
    const QByteArray text = ObjectBinaryToText(binary);
    EXPECT_TRUE(text.contains("ItemAppearance.ItemAppearance = 'ImageListItemBottomDetail'")) << text.constData();
    std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    // Equal bytes cover every written property. The checks below then confirm that the values also
    // arrived in the objects themselves, and were not merely written alike.
    EXPECT_EQ(WriteRootComponent(*copy), binary);
    for (int i = 0; i < items.size(); ++i) {
        auto* lv = dynamic_cast<TListView*>(copy->FindComponent(QStringLiteral("ListView%1").arg(i + 1)));
        ASSERT_NE(lv, nullptr);
        EXPECT_EQ(lv->ItemAppearance.ItemAppearance(), items[i].Name);
        EXPECT_EQ(lv->Appearance(TItemAppearanceProperties::Item)->Height(), 50 + i);
        const QList<TObjectAppearance*> objects = lv->ItemAppearanceObjects.ItemObjects()->Objects();
        if (!objects.isEmpty()) {
            EXPECT_EQ(objects.first()->PlaceOffset.Point, QPointF(3, 4));
            EXPECT_FALSE(objects.first()->Visible);
        }
        auto* header = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.HeaderObjects());
        ASSERT_NE(header, nullptr);
        // Exactly two: reading must neither lose objects nor add a second set.
        ASSERT_EQ(header->Objects().size(), 2);
        EXPECT_EQ(header->Objects()[0]->Name, QStringLiteral("Text1"));
        EXPECT_EQ(header->Objects()[0]->Width, 77);
        // The class of an object comes back from its stored class name.
        EXPECT_NE(dynamic_cast<TImageObjectAppearance*>(header->Objects()[1]), nullptr);
    }
}

TEST_F(ListViewTest, AFormFileWithNamesNoRegistryKnowsReadsWithoutThem)
{
    // Three names are unknown: the class of the item appearance, its name, and the class of a
    // header object. The header's own appearance is a known one, so that there is a collection to
    // read the odd object into.
    const QByteArray text = "object Form1: TForm\n"
                            "  object ListView1: TListView\n"
                            "    ItemAppearanceClassName = 'TNoSuchAppearance'\n"
                            "    ItemAppearance.ItemAppearance = 'NoSuchAppearance'\n"
                            "    ItemAppearance.HeaderAppearance = 'DynamicAppearance'\n"
                            "    ItemAppearance.ItemHeight = -5\n"
                            "    ItemAppearanceObjects.HeaderObjects.ObjectsCollection = <\n"
                            "      item\n"
                            "        AppearanceObjectName = 'Odd1'\n"
                            "        AppearanceClassName = 'TNoSuchObjectAppearance'\n"
                            "      end>\n"
                            "  end\n"
                            "end\n";
    std::unique_ptr<TComponent> form(ReadRootComponent(ObjectTextToBinary(text), 0, nullptr));
    ASSERT_NE(form, nullptr);
    auto* lv = dynamic_cast<TListView*>(form->FindComponent(QStringLiteral("ListView1")));
    ASSERT_NE(lv, nullptr);
    // The unknown name is passed over, and the view keeps the appearance a list view has without
    // one being set.
    EXPECT_EQ(lv->ItemAppearance.ItemAppearance(), QStringLiteral("ListItem"));
    // The height of -5 is not taken over but ends up as 0.
    EXPECT_EQ(lv->Appearance(TItemAppearanceProperties::Item)->Height(), 0);
    auto* header = dynamic_cast<TDynamicAppearance*>(lv->ItemAppearanceObjects.HeaderObjects());
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->ObjectsCollection.Count(), 1);
    // The item stays in the collection without an object, and Objects() leaves it out. That is why
    // the count is 1 while the list of objects is empty.
    EXPECT_EQ(header->ObjectsCollection.Item(0)->Appearance(), nullptr);
    EXPECT_TRUE(header->Objects().isEmpty());
}

TEST_F(ListViewTest, TheRegistryAnswersByFilterAndUnknownNamesChangeNothing)
{
    // The filter is a set of bits, and an appearance may be of several kinds, so the check tests
    // for the bit and not for equality.
    for (const TRegisteredAppearance& a : TAppearancesRegistry::GetRegisteredAppearances(rakHeader))
        EXPECT_TRUE(a.Kinds & rakHeader) << qPrintable(a.Name);
    // A filter of 0 means no filter: it returns as many as all four kinds together.
    EXPECT_EQ(TAppearancesRegistry::GetRegisteredAppearances(0).size(),
              TAppearancesRegistry::GetRegisteredAppearances(rakItem | rakItemEdit | rakHeader | rakFooter).size());
    TListView lv;
    const QString before = lv.ItemAppearance.ItemAppearance();
    // Kept to show that a refused name does not even rebuild the objects: the pointer must be the
    // same afterwards.
    TItemAppearanceObjects* objects = lv.ItemAppearanceObjects.ItemObjects();
    lv.ItemAppearance.SetItemAppearance(QStringLiteral("NoSuchAppearance"));
    lv.ItemAppearance.SetItemAppearance(QStringLiteral("ListHeader")); // a header appearance, not an item one
    EXPECT_EQ(lv.ItemAppearance.ItemAppearance(), before);
    EXPECT_EQ(lv.ItemAppearanceObjects.ItemObjects(), objects);
    // The same hash every time; a negative one picks a bucket too.
    EXPECT_EQ(StringHashCode(QStringLiteral("Image")), StringHashCode(QStringLiteral("Image")));
    // Two strings may share a hash in general. This only shows that the text has an influence on
    // it.
    EXPECT_NE(StringHashCode(QStringLiteral("Image")), StringHashCode(QStringLiteral("Text")));
}

TEST_F(ListViewTest, ItemsAreDrawnFromTheAppearanceOfTheirPurposeAndEditMode)
{
    TListView lv;
    lv.ItemAppearance.SetItemAppearance(QStringLiteral("ListItem"));
    lv.ItemAppearance.SetItemEditAppearance(QStringLiteral("ListItemShowCheck"));
    // The header gets index 0 and the item index 1, which the rectangle checks at the end rely on.
    TListViewItem* header = lv.Items()->Add();
    header->Purpose = TListItemPurpose::Header;
    TListViewItem* item = lv.Items()->Add();
    item->Text = QStringLiteral("Apples");
    item->CreateObjects();
    ASSERT_EQ(item->Drawables().size(), 2u);
    // The item's Text reaches the drawable when CreateObjects runs, so it has to be set before
    // that call.
    EXPECT_EQ(dynamic_cast<TListItemText*>(item->Drawables()[0].get())->Text, QStringLiteral("Apples"));
    header->CreateObjects();
    EXPECT_EQ(header->Drawables().size(), 1u);
    lv.SetEditMode(true);
    // The drawables are built anew from the edit appearance. There are 3 and not 5, so the call
    // replaces the earlier two, and the third is the check glyph.
    item->CreateObjects();
    ASSERT_EQ(item->Drawables().size(), 3u);
    EXPECT_NE(dynamic_cast<TListItemGlyphButton*>(item->Drawables()[2].get()), nullptr);
    // Heights depend on the purpose: 24 for the header, 44 for the item. Index 2 is past the last
    // item and gives a null rectangle.
    EXPECT_EQ(lv.GetItemClientRect(0).height(), 24);
    EXPECT_EQ(lv.GetItemClientRect(1).height(), 44);
    EXPECT_TRUE(lv.GetItemClientRect(2).isNull());
}

} // namespace
