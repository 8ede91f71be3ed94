// The bitmap and image-list editors of the inspector: read-only names and
// scales of fixed items, the scale's text, the bitmap row and selection
// editor opening one window per collection, a layer's source names, the
// image-index row of an action and the image-list component editor.
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvCommonEditors.h"

#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QPainter>

#include <typeinfo>

#include <gtest/gtest.h>

using namespace mdce;
using namespace Zuv;

namespace {

// A persistent with one floating-point row, for the scale's text.
struct TScaleRow : TPersistent {
    // A plain field accepts values such as 0 and -1 without a setter in between, so the text for
    // them can be tested.
    double Scale = 0;
};

// Registers a hand-made property table for the scale row and diverts the image-list editor into a
// list. The registration takes a pointer to the table, which is why the table is a member and is
// unregistered in TearDown before it is destroyed.
class ImageListEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        scaleInfo_.ClassName = "TScaleRow";
        TPropInfo p;
        p.Name = "Scale";
        p.Kind = pkFloat;
        p.Get = [](TPersistent& o) { return QVariant(static_cast<TScaleRow&>(o).Scale); };
        p.Set = [](TPersistent& o, const QVariant& v) { static_cast<TScaleRow&>(o).Scale = v.toDouble(); };
        scaleInfo_.Properties = {p};
        RegisterClass<TScaleRow>(&scaleInfo_);
        // Stands in for opening the window: the list asked for is recorded. The function holds
        // this fixture's address, so TearDown has to remove it before the fixture goes.
        SetShowImageListEditor([this](const IPtr<IDesigner>&, TCustomImageList* list) { lists_ << list; });
    }
    void TearDown() override
    {
        // Empties the list of open bitmap editor windows first, while the designer they were
        // opened with still exists, so that the next test starts counting from none.
        ZuvMultiResBitmapEdit::finalization();
        SetShowImageListEditor({});
        UnRegisterClass(&scaleInfo_);
        UnregisterZuvClasses();
    }
    // An editor over the property of the objects.
    template <class Editor>
    IPtr<Editor> editorOf(QList<TPersistent*> objects, const char* property)
    {
        IPtr<Editor> e(new Editor(IPtr<IDesigner>(designer_.get()), int(objects.size())));
        for (int i = 0; i < objects.size(); ++i) {
            TPersistent* holder = nullptr;
            const TPropInfo* info = FindPropertyPath(*objects[i], QString::fromLatin1(property), &holder);
            EXPECT_NE(info, nullptr) << property;
            e->SetPropEntry(i, holder, info);
        }
        return e;
    }
    static QStringList values(const IPtr<TPropertyEditor>& e)
    {
        QStringList v;
        // Collected in the order in which the editor offers them, so the comparisons below check
        // the order too.
        e->GetValues([&](const QString& s) { v << s; });
        return v;
    }
    TZuvClassGroupScope group_;
    TPersistentClassInfo scaleInfo_;
    TComponent root_;
    IPtr<TRootDesigner> designer_{new TRootDesigner(&root_)};
    QList<TCustomImageList*> lists_;
};

TEST_F(ImageListEditors, NamesAndScalesOfFixedItemsAreReadOnlyAlsoInAMixedSelection)
{
    // Giving the collection its scales when it is built makes its items fixed; the one built
    // without them stays free to edit.
    TCustomMultiResBitmap fixed(nullptr, {1.0, 2.0});
    TCustomMultiResBitmap free;
    TCustomBitmapItem* f = fixed.Items(0);
    TCustomBitmapItem* g = free.Add();
    struct Case {
        QList<TPersistent*> objects;
        bool readOnly;
    };
    // One fixed item is enough to make the row read-only, whether it comes first or last in the
    // selection.
    for (const Case& c : {Case{{g}, false}, Case{{f}, true}, Case{{g, f}, true}, Case{{f, g}, true}}) {
        for (const TPropertyAttributes a : {editorOf<TBitmapNameProperty>(c.objects, "Name")->GetAttributes(),
                                            editorOf<TBitmapScaleProperty>(c.objects, "Scale")->GetAttributes()}) {
            EXPECT_EQ(a.contains(paReadOnly), c.readOnly) << c.objects.size();
            EXPECT_EQ(a.contains(paDisplayReadOnly), c.readOnly) << c.objects.size();
        }
    }
    // An object that is no bitmap item at all counts as fixed too.
    EXPECT_TRUE(IsFixedBitmapObject(&root_));
    // The refusal is also enforced when a value is set, not just announced in the attributes, and
    // the item keeps scale 1.
    EXPECT_THROW(editorOf<TBitmapScaleProperty>({f}, "Scale")->SetValue(QStringLiteral("3")), Exception);
    EXPECT_EQ(f->Scale(), 1);
}

TEST_F(ImageListEditors, AScaleShowsThreeDecimalsOrNothingAndIsStoredToThreeDecimals)
{
    TScaleRow row;
    auto e = editorOf<TBitmapScaleProperty>({&row}, "Scale");
    struct Case {
        double value;
        const char* text;
    };
    // Zero and negative scales give an empty text. Showing and storing round differently: 1.23456
    // is shown as 1.230, while the same number typed below is stored as 1.235.
    for (const Case& c : {Case{0, ""}, Case{-1, ""}, Case{1.5, "1.500"}, Case{2, "2.000"}, Case{1.23456, "1.230"},
                          Case{12.5, "12.500"}}) {
        row.Scale = c.value;
        EXPECT_EQ(e->GetValue(), QString::fromLatin1(c.text)) << c.value;
    }
    TCustomMultiResBitmap free;
    TCustomBitmapItem* item = free.Add();
    auto s = editorOf<TBitmapScaleProperty>({item}, "Scale");
    s->SetValue(QStringLiteral(" 1.23456 "));
    EXPECT_FLOAT_EQ(item->Scale(), 1.235);
    // The text is converted before anything is stored, so a failed conversion leaves 1.235 in
    // place.
    EXPECT_THROW(s->SetValue(QStringLiteral("1,5x")), EConvertError);
    EXPECT_FLOAT_EQ(item->Scale(), 1.235);
}

TEST_F(ImageListEditors, TheBitmapRowAndTheSelectionEditorOpenOneWindowPerCollection)
{
    Zuv::TImageList list;
    TCustomSourceItem* a = list.Source().Add();
    TCustomSourceItem* b = list.Source().Add();
    auto e = editorOf<TMultiResBitmapProperty>({a, b}, "MultiResBitmap");
    const TPropertyAttributes attributes = e->GetAttributes();
    EXPECT_TRUE(attributes.contains(paDialog));
    EXPECT_FALSE(attributes.contains(paSubProperties));
    // The row does not offer itself for a multiple selection, but built over two objects it still
    // opens a window for both, as checked next.
    EXPECT_FALSE(attributes.contains(paMultiSelect));
    // The bitmap editor's windows, one per collection, in the order opened.
    const auto collections = [] {
        QList<TCustomMultiResBitmap*> c;
        for (TMultiResBitmapForm* f : ZuvMultiResBitmapEdit::OpenEditors()) c << f->Collection();
        return c;
    };
    e->Edit();
    EXPECT_EQ(collections(), (QList<TCustomMultiResBitmap*>{&a->MultiResBitmap(), &b->MultiResBitmap()}));
    for (TMultiResBitmapForm* f : ZuvMultiResBitmapEdit::OpenEditors())
        EXPECT_EQ(typeid(*f), typeid(TMultiResBitmapForm));

    // With the windows gone, the order found afterwards is that of the selection editor alone.
    ZuvMultiResBitmapEdit::finalization();
    IPtr<TMultiResBitmapEditor> selection(new TMultiResBitmapEditor(IPtr<IDesigner>(designer_.get())));
    EXPECT_EQ(selection->GetVerbCount(), 1);
    EXPECT_EQ(selection->GetVerb(0), QStringLiteral("Edit MultiResBitmap..."));
    // A verb index past the end gives an empty text, not an error.
    EXPECT_EQ(selection->GetVerb(1), QString());
    IPtr<IDesignerSelections> chosen(new TDesignerSelections);
    chosen->Add(&b->MultiResBitmap());
    // The component in the middle of the selection is no bitmap collection and must be passed
    // over. The windows then follow the selection's order, b before a, and the null selection in
    // the second call adds nothing.
    chosen->Add(&root_);
    chosen->Add(&a->MultiResBitmap());
    selection->ExecuteVerb(0, chosen);
    selection->ExecuteVerb(0, IPtr<IDesignerSelections>());
    EXPECT_EQ(collections(), (QList<TCustomMultiResBitmap*>{&b->MultiResBitmap(), &a->MultiResBitmap()}));
    // Again: the same windows come forward, none is added.
    e->Edit();
    EXPECT_EQ(collections(), (QList<TCustomMultiResBitmap*>{&b->MultiResBitmap(), &a->MultiResBitmap()}));
}

TEST_F(ImageListEditors, ALayerOffersExactlyTheSourceNamesOfItsList)
{
    Zuv::TImageList list, other;
    for (const char* n : {"A", "B"}) list.Source().Add()->SetName(QString::fromLatin1(n));
    other.Source().Add()->SetName(QStringLiteral("C"));
    TLayer* layer = list.Destination().Add()->Layers().Add();
    TLayer* foreign = other.Destination().Add()->Layers().Add();
    // These layers are made without an owner, so no image list can be found from them.
    TLayers loose(nullptr);
    TLayer* listless = loose.Add();
    struct Case {
        QList<TPersistent*> layers;
        QStringList names;
    };
    // The first selected layer that belongs to a list decides. In the second case the listless
    // layer is skipped and the next one gives A and B; the later layer of the other list adds
    // nothing. With no list at all the row offers no names.
    for (const Case& c : {Case{{layer}, {"A", "B"}}, Case{{listless, layer, foreign}, {"A", "B"}},
                          Case{{foreign, layer}, {"C"}}, Case{{listless}, {}}}) {
        auto e = editorOf<TLayerNameProperty>(c.layers, "Name");
        EXPECT_TRUE(e->GetAttributes().contains(paValueList));
        EXPECT_EQ(values(e), c.names) << c.layers.size();
    }
}

TEST_F(ImageListEditors, AGlyphsVisibleIsReadOnlyWhileEveryGlyphHidesItselfAndItsIndexOffersItsList)
{
    // A new glyph hides itself unless told otherwise, so just the second one needs its setting
    // changed.
    TGlyph hiding, shown, second;
    shown.AutoHide = false;
    TRectangle other;
    struct Case {
        const char* what;
        QList<TPersistent*> objects;
        bool readOnly;
    } cases[] = {
        {"a glyph that hides itself", {&hiding}, true},
        {"two that hide themselves", {&hiding, &second}, true},
        {"one that does not", {&shown}, false},
        {"a mixed selection", {&hiding, &shown}, false},
        {"a glyph and another control", {&hiding, &other}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(editorOf<TVisibleGlyphProperty>(c.objects, "Visible")->GetAttributes().contains(paReadOnly),
                  c.readOnly);
    }
    // The glyph's setting as the inspector and the form files see it.
    const TPropInfo* autoHide = FindPropertyPath(shown, QStringLiteral("AutoHide"), nullptr);
    ASSERT_TRUE(autoHide);
    EXPECT_EQ(autoHide->Get(hiding), QVariant(true));
    autoHide->Set(shown, true);
    EXPECT_TRUE(shown.AutoHide);

    Zuv::TImageList images;
    images.Source().Add()->SetName(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i) images.Destination().Add()->Layers().Add()->SetName(QStringLiteral("A"));
    hiding.Images = &images;
    hiding.ImageIndex = 1;
    auto e = editorOf<TImageIndexProperty>({&hiding}, "ImageIndex");
    // The value -1, for no image, comes before the indexes 0 to 2 of the three images.
    EXPECT_EQ(values(e), (QStringList{"-1", "0", "1", "2"})) << "the glyph's list";
    EXPECT_EQ(e->ImageList(), &images);
    e->SetValue(QStringLiteral("2"));
    EXPECT_EQ(hiding.ImageIndex, 2);
}

TEST_F(ImageListEditors, AnActionsImageIndexOffersTheImagesOfItsListWithTheirPictures)
{
    Zuv::TImageList images;
    TCustomSourceItem* red = images.Source().Add();
    red->SetName(QStringLiteral("Red"));
    red->MultiResBitmap().Clear();
    TBitmap picture(16, 16);
    picture.Clear(0xFFFF0000);
    red->MultiResBitmap().Add()->SetBitmap(picture);
    // Images 0 to 3 show the red source. Image 4 names a source that does not exist, so it counts
    // as an image and is offered, but has nothing to draw.
    for (int i = 0; i < 5; ++i) {
        TLayer* l = images.Destination().Add()->Layers().Add();
        l->SetName(i == 4 ? QStringLiteral("Nothing") : QStringLiteral("Red"));
        l->SetRect(TRectF(0, 0, 16, 16));
    }
    TCustomActionList actions;
    TCustomAction action, loose;
    // The action has no images of its own: they are found through the action list it is added to.
    // The loose action has no such list, so its row offers -1 alone.
    actions.AddAction(&action);
    actions.Images = &images;
    action.ImageIndex = 2;

    auto e = editorOf<TImageIndexProperty>({&action}, "ImageIndex");
    EXPECT_EQ(e->GetAttributes(), (TPropertyAttributes{paValueList, paMultiSelect, paRevertable}));
    EXPECT_EQ(values(e), (QStringList{"-1", "0", "1", "2", "3", "4"}));
    EXPECT_EQ(e->CountImages(), 5);
    EXPECT_EQ(e->ImageList(), &images);
    EXPECT_EQ(values(editorOf<TImageIndexProperty>({&loose}, "ImageIndex")), QStringList{"-1"});
    // A blank text means no image and is stored as -1, whereas "3x" is refused and leaves the
    // index at 3.
    e->SetValue(QStringLiteral("  "));
    EXPECT_EQ(action.ImageIndex, -1);
    e->SetValue(QStringLiteral("3"));
    EXPECT_EQ(action.ImageIndex, 3);
    EXPECT_THROW(e->SetValue(QStringLiteral("3x")), EComponentError);
    EXPECT_EQ(action.ImageIndex, 3);

    struct Case {
        int index;
        bool drawn;
    };
    // Index 4 has a layer without a source, 5 is past the last image and -1 is no image, so these
    // three draw nothing.
    for (const Case& c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{5, false}, Case{-1, false}})
        EXPECT_EQ(e->UpdateBitmap(16, 16, c.index, false), c.drawn) << c.index;
    // The bitmap comes out at the 12 × 12 asked for, though the layer is 16 × 16, and is red at
    // its centre.
    ASSERT_TRUE(e->UpdateBitmap(12, 12, 1, true));
    EXPECT_EQ(e->Bitmap().size(), QSize(12, 12));
    EXPECT_EQ(e->Bitmap().pixel(6, 6), qRgb(255, 0, 0));
    EXPECT_EQ(TImageIndexProperty::GetIndexImage(QStringLiteral("x")), -1);

    QImage canvas(100, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    int h = 10, w = 30;
    // The height offered, 10, is raised to 18 to make room for the picture; the width offered, 30,
    // is left as it is.
    e->ListMeasureHeight(QStringLiteral("0"), painter, h);
    e->ListMeasureWidth(QStringLiteral("0"), painter, w);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(w, 30);
    // The value cell: the picture of image 3 in a 16-pixel square at (1, 2).
    e->PropDrawValue(painter, QRect(0, 0, 100, 20), false);
    // The point (8, 10) lies inside the picture's square, which covers x from 1 to 16 and y from 2
    // to 17.
    EXPECT_EQ(canvas.pixel(8, 10), qRgb(255, 0, 0));
    // The part for the picture is a square as wide as the cell is high: 20 of the 100 pixels, from
    // the left edge.
    EXPECT_EQ(e->PropDrawValueRect(QRect(10, 5, 100, 20)), QRect(10, 5, 20, 20));
}

TEST_F(ImageListEditors, TheImageListsVerbOpensItsEditor)
{
    Zuv::TImageList list;
    IPtr<TImageListEditor> editor(new TImageListEditor(&list, IPtr<IDesigner>(designer_.get())));
    EXPECT_EQ(editor->GetVerbCount(), 1);
    EXPECT_EQ(editor->GetVerb(0), QStringLiteral("Image List Editor..."));
    // There is one verb, so index 1 must open nothing. Index 0 reaches the function set in SetUp,
    // which records this very list.
    editor->ExecuteVerb(1);
    EXPECT_TRUE(lists_.isEmpty());
    editor->ExecuteVerb(0);
    EXPECT_EQ(lists_, QList<TCustomImageList*>{&list});
}

} // namespace
