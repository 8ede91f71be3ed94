// Multi-resolution bitmaps and image lists: scales, names, pictures drawn at
// a size, dormancy, links, and image lists in form files.
#include "zuv/ImageList.h"
#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include "rtl/ObjectStream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Zuv;

namespace {

// The Zuv classes are registered before each test and taken out after it, so no test depends on
// what another left behind. Reading a form needs them, because the stream names its classes as
// text, such as TImageList.
class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterZuvClasses(); }
    void TearDown() override { UnregisterZuvClasses(); }
    // Built with the fixture before SetUp runs and destroyed after TearDown, so this scope spans
    // both the registering and its undoing.
    TZuvClassGroupScope group_;
};

// A picture of one colour, or of two halves (left, right).
std::unique_ptr<TBitmap> picture(int w, int h, QRgb left, QRgb right)
{
    auto b = std::make_unique<TBitmap>(w, h);
    // The split is at w / 2 in whole numbers: a width of 16 puts columns 0 to 7 on the left and 8
    // to 15 on the right. With an odd width the right part is one column wider.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b->Image().setPixel(x, y, x < w / 2 ? left : right);
    return b;
}
std::unique_ptr<TBitmap> picture(int w, int h, QRgb colour) { return picture(w, h, colour, colour); }

// A source with pictures at the given scales, each `side` × scale pixels.
TCustomSourceItem* addSource(TCustomImageList& list, const QString& name, int side,
                             std::initializer_list<std::pair<double, QRgb>> scales)
{
    TCustomSourceItem* source = list.Source().Add();
    source->SetName(name);
    // Cleared first, so that the collection holds exactly the scales passed in.
    source->MultiResBitmap().Clear();
    for (auto [scale, colour] : scales) {
        TCustomBitmapItem* item = source->MultiResBitmap().Add();
        // Add has already given the item the smallest free whole scale, which is then replaced.
        // For {1, 1.5} the second item starts at 2 and moves to 1.5. A scale given twice would
        // throw here.
        item->SetScale(scale);
        // The side is cut to whole pixels: 16 at scale 1.5 gives 24 × 24. The picture is a
        // temporary that ends with this statement, so the later pixel checks also prove that the
        // item holds content of its own.
        item->SetBitmap(*picture(int(side * scale), int(side * scale), colour));
    }
    return source;
}

TLayer* addImage(TCustomImageList& list, const QString& source, const TRectF& rect)
{
    // Each call makes a new destination with one layer, so an image's index follows from the order
    // of the calls. The layer refers to its source by name alone, which lets a test name a source
    // that does not exist.
    TLayer* layer = list.Destination().Add()->Layers().Add();
    layer->SetName(source);
    layer->SetRect(rect);
    return layer;
}

// Needs a bitmap that is not null. With an even width the pixel is the first one right of the
// middle: column 8 of 16.
QRgb centre(const TBitmap* b) { return b->Image().pixel(b->Width() / 2, b->Height() / 2); }

TEST_F(ImageListTest, ItemsAreFoundByScaleAndScalesAreChecked)
{
    TCustomMultiResBitmap multi;
    // New items take the smallest free whole scale.
    EXPECT_EQ(multi.Add()->Scale(), 1);
    EXPECT_EQ(multi.Add()->Scale(), 2);
    // Moving the second item to 1.5 frees scale 2, so the next item gets 2 and not 3. Indexes 0 to
    // 2 then hold 1, 1.5 and 2.
    multi.Items(1)->SetScale(1.5);
    EXPECT_EQ(multi.Add()->Scale(), 2);
    multi.Items(0)->SetBitmap(*picture(4, 4, 0xFFFF0000));
    multi.Items(2)->SetBitmap(*picture(8, 8, 0xFF00FF00)); // 1.5 stays empty
    EXPECT_EQ(multi.ScaleArray(), (QList<double>{1, 1.5, 2}));

    // Zero can stand for "none" because SetScale refuses it as a scale.
    struct Case {
        double scale;
        bool exact, includeEmpty;
        double found; // 0: none
    };
    // Without the empty 1.5 only 1 and 2 compete: 1.4 is 0.4 from 1 and 0.6 from 2, so 1 wins.
    // With it, 1.3 is 0.2 from 1.5 and 0.3 from 1. A value outside the range gets the nearest end,
    // unless an exact match is asked for.
    for (const Case& c : {Case{1.5, true, true, 1.5}, Case{1.5, true, false, 0}, Case{1.4, false, true, 1.5},
                          Case{1.4, false, false, 1}, Case{1.75, false, false, 2}, Case{1.3, false, true, 1.5},
                          Case{1.5, false, false, 1}, // 1 and 2 equally far: the earlier
                          Case{7, false, false, 2}, Case{0.1, false, false, 1}, Case{3, true, true, 0}}) {
        TCustomBitmapItem* item = multi.ItemByScale(c.scale, c.exact, c.includeEmpty);
        EXPECT_EQ(item ? item->Scale() : 0, c.found) << c.scale << " exact " << c.exact << " empty " << c.includeEmpty;
    }
    EXPECT_EQ(multi.Bitmaps(1.9)->Width(), 8);

    // Zero and below, anything over 100, and a scale that another item holds (2.0 belongs to item
    // 2) are all refused, and the item keeps the scale it had. Exactly 100 is still accepted.
    for (double bad : {0.0, -1.0, 100.5, 2.0}) EXPECT_THROW(multi.Items(0)->SetScale(bad), EMultiResBitmap) << bad;
    EXPECT_EQ(multi.Items(0)->Scale(), 1);
    multi.Items(0)->SetScale(100);
    EXPECT_EQ(multi.Items(0)->ScaleText(), QStringLiteral("100x"));

    // The size of each kind.
    multi.Width = 10;
    multi.Height = 12;
    EXPECT_EQ(multi.Size(), QSize(10, 12));
    // Width and Height stay at 10 and 12 but stop counting, since the kind decides where the size
    // comes from.
    multi.SizeKind = TSizeKind::Default;
    EXPECT_EQ(multi.Size(), TCustomMultiResBitmap::DefaultSize());
    // The size comes from a picture's pixels divided by its scale. The item at 1.5 has no picture
    // and is passed over, and item 0 now stands at 100, so the item at 2 decides: 8 / 2 = 4.
    multi.SizeKind = TSizeKind::Source;
    EXPECT_EQ(multi.Size(), QSize(4, 4)); // 8 × 8 at scale 2; 100 is larger

    // Fixed scales: always there, not deleted.
    TCustomMultiResBitmap fixed(nullptr, {1, 2});
    ASSERT_EQ(fixed.Count(), 2);
    EXPECT_TRUE(fixed.Fixed());
    EXPECT_TRUE(fixed.Items(1)->Fixed());
    // Only the items made from the constructor's scales resist deletion. One added later goes to
    // index 2, is not fixed, and can be deleted as usual.
    EXPECT_THROW(fixed.Delete(0), EMultiResBitmap);
    EXPECT_FALSE(fixed.Add()->Fixed());
    fixed.Delete(2);
    EXPECT_EQ(fixed.Count(), 2);
}

TEST_F(ImageListTest, SourcesAreFoundByNameAndNamesAreChecked)
{
    TImageList list;
    list.SetName(QStringLiteral("Images"));
    EXPECT_EQ(list.Source().Add()->Name(), QStringLiteral("Item 0"));
    EXPECT_EQ(list.Source().Add()->Name(), QStringLiteral("Item 1"));
    // The rename frees "Item 0", so the third source takes that name although its index is 2. The
    // checks below rely on this: Items(2) is the source called "Item 0".
    list.Source().Items(0)->SetName(QStringLiteral("Arrow"));
    EXPECT_EQ(list.Source().Add()->Name(), QStringLiteral("Item 0"));
    // Names are compared without regard to case, for lookups and for clashes alike.
    EXPECT_EQ(list.Source().IndexOf(QStringLiteral("ARROW")), 0);
    EXPECT_EQ(list.Source().IndexOf(QStringLiteral("Nothing")), -1);
    EXPECT_EQ(list.Source().Items(0)->MultiResBitmap().NamePath(), QStringLiteral("Images.Arrow"));
    // The first four are not valid names: empty, a leading digit, a slash, an at sign. The last is
    // well formed but differs only in case from the third source's "Item 0". A refused name leaves
    // the old one in place.
    for (const char* bad : {"", "1st", "a/b", "@", "item 0"})
        EXPECT_THROW(list.Source().Items(1)->SetName(QString::fromUtf8(bad)), EArgumentException) << bad;
    EXPECT_EQ(list.Source().Items(1)->Name(), QStringLiteral("Item 1"));

    TCustomSourceItem* arrow = list.Source().Items(0);
    TCustomBitmapItem* item = arrow->MultiResBitmap().Add();
    // Leaving scale 1 frees it for the empty item added below. That item would be the natural
    // first choice, so the lookup has to prefer one that has a picture.
    item->SetScale(2);
    item->SetBitmap(*picture(24, 20, 0xFF0000FF));
    arrow->MultiResBitmap().Add(); // scale 1, empty: not the one found

    TCustomBitmapItem* found = nullptr;
    QSize size;
    ASSERT_TRUE(list.BitmapItemByName(QStringLiteral("arrow"), found, size));
    EXPECT_EQ(found, item);
    // The size is in units of scale 1: 24 × 20 pixels at scale 2 make 12 × 10.
    EXPECT_EQ(size, QSize(12, 10));
    // `found` still points to the arrow's item here, so the null check after this call shows that
    // a failed lookup resets it.
    EXPECT_FALSE(list.BitmapItemByName(QStringLiteral("Item 0"), found, size)); // a source without pictures
    EXPECT_FALSE(found);
    EXPECT_FALSE(list.BitmapItemByName(QStringLiteral("Nothing"), found, size));
    // A source with only an empty item answers it, with an empty size.
    TCustomBitmapItem* empty = list.Source().Items(2)->MultiResBitmap().Add();
    ASSERT_TRUE(list.BitmapItemByName(QStringLiteral("Item 0"), found, size));
    EXPECT_EQ(found, empty);
    // QSize() is -1 by -1, Qt's invalid size, and not 0 by 0.
    EXPECT_EQ(size, QSize());
}

TEST_F(ImageListTest, APictureAtASizeIsDrawnFromTheNearestScale)
{
    TImageList list;
    addSource(list, QStringLiteral("Dot"), 16, {{1, 0xFFFF0000}, {2, 0xFF0000FF}});
    TCustomSourceItem* halves = list.Source().Add();
    halves->SetName(QStringLiteral("Halves"));
    // The item keeps the scale Add gave it, which is 1. The left half is green and the right half
    // yellow.
    halves->MultiResBitmap().Add()->SetBitmap(*picture(16, 16, 0xFF00FF00, 0xFFFFFF00));
    addImage(list, QStringLiteral("Dot"), {0, 0, 16, 16});
    addImage(list, QStringLiteral("Halves"), {8, 0, 8, 16});   // the right half only
    addImage(list, QStringLiteral("Missing"), {0, 0, 16, 16}); // names no source
    list.Destination().Add();                                  // no layers
    TLayer* top = addImage(list, QStringLiteral("Dot"), {0, 0, 16, 16});
    // A second layer over the first: the halves' left half on top.
    TLayer* over = top->Collection() ? static_cast<TLayers*>(top->Collection())->Add() : nullptr;
    ASSERT_TRUE(over);
    over->SetName(QStringLiteral("Halves"));
    // Later layers are drawn over earlier ones. This 8 × 16 part fits into the middle of a 16 × 16
    // picture, so the centre pixel shows its green and not the red below.
    over->SetRect({0, 0, 8, 16});
    ASSERT_EQ(list.Count(), 5);

    struct Case {
        int index;
        TSizeF size;
        QRgb colour; // 0: no picture
    };
    // The wanted scale is the picture's size over the layer's: 20 / 16 = 1.25 is nearer 1 (red),
    // and 48 / 16 = 3 gets the largest there is, 2 (blue). A missing source, an image without
    // layers and an index out of range, -1 included, give null instead of an exception.
    for (const Case& c :
         {Case{0, {16, 16}, 0xFFFF0000}, Case{0, {32, 32}, 0xFF0000FF}, Case{0, {20, 20}, 0xFFFF0000},
          Case{0, {48, 48}, 0xFF0000FF}, Case{1, {8, 16}, 0xFFFFFF00}, Case{2, {16, 16}, 0}, Case{3, {16, 16}, 0},
          Case{4, {16, 16}, 0xFF00FF00}, Case{5, {16, 16}, 0}, Case{-1, {16, 16}, 0}}) {
        TBitmap* b = list.Bitmap(c.size, c.index);
        if (!c.colour) {
            EXPECT_FALSE(b) << c.index;
            continue;
        }
        ASSERT_TRUE(b) << c.index;
        EXPECT_EQ(b->Width(), int(c.size.width()));
        EXPECT_EQ(centre(b), c.colour) << c.index << " at " << c.size.width();
    }
    // A wider picture keeps the layer's aspect: the sides stay clear (and
    // twice the width asks for scale 2).
    TBitmap* wide = list.Bitmap({32, 16}, 0);
    // The square layer fills columns 8 to 23 of the 32, so column 1 is clear and column 16 lies
    // inside the picture.
    ASSERT_TRUE(wide);
    EXPECT_EQ(qAlpha(wide->Image().pixel(1, 8)), 0);
    EXPECT_EQ(wide->Image().pixel(16, 8), 0xFF0000FFu);

    // Kept until the list changes.
    TBitmap* first = list.Bitmap({16, 16}, 0);
    // The list owns the bitmap it returns, and the same size and index give the same object. Once
    // the source changes, the test asks again and no longer uses `first`.
    EXPECT_EQ(list.Bitmap({16, 16}, 0), first);
    // The change is made deep inside a source, on one item's bitmap, and still has to reach the
    // pictures kept by the list.
    list.Source().Items(0)->MultiResBitmap().Items(0)->SetBitmap(*picture(16, 16, 0xFF00FFFF));
    EXPECT_EQ(centre(list.Bitmap({16, 16}, 0)), 0xFF00FFFFu);

    // Drawn onto a canvas at the rectangle.
    TBitmap target(40, 40);
    target.Clear(TAlphaColors::White);
    ASSERT_TRUE(target.Canvas().BeginScene());
    EXPECT_TRUE(list.Draw(target.Canvas(), {10, 10, 16, 16}, 0));
    // Image 2 names no source, so nothing is drawn and Draw reports false. The rectangle covers
    // pixels 10 to 25, which leaves (5, 5) white.
    EXPECT_FALSE(list.Draw(target.Canvas(), {10, 10, 16, 16}, 2));
    target.Canvas().EndScene();
    EXPECT_EQ(target.Image().pixel(18, 18), 0xFF00FFFFu);
    EXPECT_EQ(target.Image().pixel(5, 5), 0xFFFFFFFFu);
}

TEST_F(ImageListTest, DormantPicturesKeepTheirBytesAndWakeWhenAskedFor)
{
    TImageList list;
    // The scale 2 picture is half transparent, so the test also shows that alpha survives
    // dormancy.
    addSource(list, QStringLiteral("Dot"), 8, {{1, 0xFFFF0000}, {2, 0x800000FF}});
    addImage(list, QStringLiteral("Dot"), {0, 0, 8, 8});
    // The list belongs to a form because WriteRootComponent writes a root with what it owns, and
    // the written bytes are what gets compared.
    auto* form = new TForm;
    std::unique_ptr<TForm> owner(form);
    form->SetName(QStringLiteral("Form1"));
    auto* held = new TImageList(form);
    held->SetName(QStringLiteral("ImageList1"));
    held->Assign(list);
    // Taken before anything goes dormant, as the reference for both later comparisons.
    const QByteArray awake = WriteRootComponent(*form);

    held->SetDormant(true);
    EXPECT_TRUE(held->Dormant());
    // The item at scale 2, 8 × 2 = 16 pixels wide.
    TCustomBitmapItem* item = held->Source().Items(0)->MultiResBitmap().Items(1);
    EXPECT_TRUE(item->Dormant());
    EXPECT_FALSE(item->IsEmpty());
    EXPECT_EQ(item->Width(), 16);
    // Written from the kept bytes, the same as awake.
    EXPECT_EQ(WriteRootComponent(*form), awake);
    // Still dormant after IsEmpty, Width and a complete write: none of them may wake the picture.
    EXPECT_TRUE(item->Dormant());
    // A picture at a size wakes what it draws from.
    TBitmap* b = held->Bitmap({16, 16}, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(qAlpha(centre(b)), 0x80);
    EXPECT_FALSE(item->Dormant());
    EXPECT_FALSE(held->Dormant());
    EXPECT_EQ(item->Bitmap().Image().pixel(3, 3), 0x800000FFu);
    // Writes the same bytes again after the wake, so a round through dormancy changes nothing in
    // the form file.
    held->SetDormant(false);
    EXPECT_EQ(WriteRootComponent(*form), awake);
}

TEST_F(ImageListTest, LinksHearChangesOnceAnUpdateEnds)
{
    // Held by pointer so that the list can be destroyed below while the link lives on.
    auto list = std::make_unique<TImageList>();
    TImageLink link;
    int told = 0;
    link.OnChange = [&] { ++told; };
    link.SetImages(list.get());
    // Attaching a list counts as a change, so the link is told at once.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(list->Links(), QList<TImageLink*>{&link});

    addSource(*list, QStringLiteral("Dot"), 8, {{1, 0xFFFF0000}});
    // Building a source makes several changes, each of them heard outside an update. The exact
    // number is left open and the counter starts again from 0.
    EXPECT_GT(told, 1);
    told = 0;
    // Two kinds of change fall inside this update, a new image and a new scale, yet the link hears
    // nothing until the end and then only once.
    list->BeginUpdate();
    addImage(*list, QStringLiteral("Dot"), {0, 0, 8, 8});
    list->Source().Items(0)->MultiResBitmap().Items(0)->SetScale(2);
    EXPECT_EQ(told, 0);
    list->EndUpdate();
    EXPECT_EQ(told, 1);
    list->BeginUpdate();
    list->Destination().Delete(0);
    // Tells the links without waiting for the end of the update, and uses up the pending change:
    // EndUpdate has nothing left to report, so the count stays at 2.
    list->UpdateImmediately();
    EXPECT_EQ(told, 2);
    list->EndUpdate();
    EXPECT_EQ(told, 2);

    // The link's own index is a change too, unless IgnoreIndex is set. IgnoreImages does the same
    // for changes of the list.
    link.SetImageIndex(3);
    EXPECT_EQ(told, 3);
    link.IgnoreIndex = true;
    link.SetImageIndex(4);
    EXPECT_EQ(told, 3);
    link.IgnoreImages = true;
    list->Change();
    EXPECT_EQ(told, 3);
    // Has to be off again, or the link would not hear the list being destroyed below.
    link.IgnoreImages = false;

    // An action list follows its images until they go.
    TActionList actions;
    actions.Images = list.get();
    // The list's end clears both references to it, so neither is left dangling, and tells the link
    // one last time, which makes 4.
    list.reset();
    EXPECT_EQ(link.Images(), nullptr);
    EXPECT_EQ(told, 4);
    EXPECT_EQ(actions.Images, nullptr);

    // A link that goes first leaves the list.
    TImageList other;
    {
        TImageLink gone;
        gone.SetImages(&other);
    }
    EXPECT_TRUE(other.Links().isEmpty());
    // Would reach a dead link if `gone` had not removed itself when its block ended.
    other.Change();
}

TEST_F(ImageListTest, AFormWithAnImageListSavesAndLoadsBackIdentically)
{
    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* list = new TImageList(&form);
    list->SetName(QStringLiteral("ImageList1"));
    // The pictures are 16 and 24 pixels wide. The second is half transparent, so its alpha has to
    // survive the file too.
    addSource(*list, QStringLiteral("Arrows"), 16, {{1, 0xFFFF0000}, {1.5, 0x8000FF00}});
    list->Source().Items(0)->MultiResBitmap().Items(1)->Name = QStringLiteral("Large");
    TCustomSourceItem* mask = addSource(*list, QStringLiteral("Mask"), 8, {{2, 0xFF0000FF}});
    mask->MultiResBitmap().SizeKind = TSizeKind::Source;
    mask->MultiResBitmap().TransparentColor = TTransparentColors::Default;
    list->Source().Items(0)->MultiResBitmap().Width = 16;
    list->Source().Items(0)->MultiResBitmap().Height = 16;
    addImage(*list, QStringLiteral("Arrows"), {0, 0, 8, 16});
    addImage(*list, QStringLiteral("Arrows"), {8, 0, 8, 16});
    // The fractional left edge shows that rectangles are stored as floating point and not rounded
    // to pixels.
    addImage(*list, QStringLiteral("Mask"), {0.5, 0, 8, 8});
    auto* actions = new TActionList(&form);
    actions->SetName(QStringLiteral("ActionList1"));
    // A reference to another component, which the file stores as the name ImageList1 and which
    // reading has to resolve again.
    actions->Images = list;
    auto* action = new TAction(&form);
    action->SetName(QStringLiteral("Action1"));
    actions->AddAction(action);
    action->ImageIndex = 2;
    action->Checked = true;
    action->Enabled = false;
    action->Visible = false;
    action->HelpContext = 7;
    action->ShortCut = 0x4041;
    action->CustomText = QStringLiteral("Open");
    action->UnsupportedPlatforms = 0b101;
    action->UnsupportedArchitectures = 2;

    const QByteArray binary = WriteRootComponent(form);
    const QByteArray text = ObjectBinaryToText(binary);
    // Each fragment includes its indentation and line ends, so it fixes the nesting as well as the
    // value. Numbers come out in decimal: 0x4041 as 16449 and 0b101 as 5.
    for (const char* line : {"  object ImageList1: TImageList\r\n    Source = <",
                             "        Name = 'Arrows'\r\n        MultiResBitmap = <",
                             "            Scale =  1.00000000000000000000E+0000\r\n            PNG = {\r\n",
                             "            Name = 'Large'\r\n            Scale =  1.50000000000000000000E+0000\r\n",
                             "        MultiResBitmap.Height = 16\r\n",
                             "        MultiResBitmap.Width = 16\r\n",
                             "        MultiResBitmap.SizeKind = Source\r\n",
                             "        MultiResBitmap.TransparentColor = 536870912\r\n",
                             "    Destination = <",
                             "        Layers = <",
                             "            Name = 'Arrows'\r\n",
                             "            SourceRect.Left =  8.00000000000000000000E+0000\r\n",
                             "    Images = ImageList1\r\n",
                             "    Checked = True\r\n",
                             "    CustomText = 'Open'\r\n",
                             "    Enabled = False\r\n",
                             "    HelpContext = 7\r\n",
                             "    ShortCut = 16449\r\n",
                             "    UnsupportedArchitectures = 2\r\n",
                             "    UnsupportedPlatforms = 5\r\n",
                             "    Visible = False\r\n"})
        EXPECT_TRUE(text.contains(line)) << line << text.constData();
    EXPECT_EQ(ObjectTextToBinary(text), binary);

    // The copy's root owns everything found in it, so the plain pointers below are valid only
    // while `copy` lives.
    std::unique_ptr<TComponent> copy(ReadRootComponent(binary, 0, nullptr));
    ASSERT_TRUE(copy);
    auto* read = dynamic_cast<TImageList*>(copy->FindComponent(QStringLiteral("ImageList1")));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Source().Count(), 2);
    EXPECT_EQ(read->Source().Items(1)->Name(), QStringLiteral("Mask"));
    const TCustomMultiResBitmap& arrows = read->Source().Items(0)->MultiResBitmap();
    EXPECT_EQ(arrows.ScaleArray(), (QList<double>{1, 1.5}));
    EXPECT_EQ(arrows.Size(), QSize(16, 16));
    EXPECT_EQ(arrows.Items(1)->Bitmap().Image().pixel(5, 5), 0x8000FF00u);
    EXPECT_EQ(arrows.Items(1)->Name, QStringLiteral("Large"));
    EXPECT_EQ(read->Source().Items(1)->MultiResBitmap().SizeKind, TSizeKind::Source);
    EXPECT_EQ(read->Source().Items(1)->MultiResBitmap().TransparentColor, TTransparentColors::Default);
    ASSERT_EQ(read->Count(), 3);
    EXPECT_EQ(read->Destination().Items(2)->Layers().Items(0)->Rect(), TRectF(0.5, 0, 8, 8));
    EXPECT_EQ(centre(read->Bitmap({8, 16}, 1)), 0xFFFF0000u);
    auto* readActions = dynamic_cast<TActionList*>(copy->FindComponent(QStringLiteral("ActionList1")));
    ASSERT_TRUE(readActions);
    // The reference must lead to the list read along with it, not to the original, which still
    // exists here.
    EXPECT_EQ(readActions->Images, read);
    auto* readAction = dynamic_cast<TCustomAction*>(copy->FindComponent(QStringLiteral("Action1")));
    ASSERT_TRUE(readAction);
    EXPECT_EQ(std::tuple(readAction->Checked, readAction->Enabled, readAction->Visible, readAction->HelpContext,
                         readAction->ShortCut, readAction->CustomText, readAction->UnsupportedPlatforms,
                         readAction->UnsupportedArchitectures),
              std::tuple(true, false, false, 7, 0x4041, QStringLiteral("Open"), 5u, 2u));
    // Writing the copy again catches a lost or altered property that the checks above do not name.
    EXPECT_EQ(WriteRootComponent(*copy), binary);
}

TEST_F(ImageListTest, DamagedImageListDataIsAReadError)
{
    // The head opens the form and the list, and the tail closes both, so each body holds only
    // properties of the list.
    const QByteArray head = "object Form1: TForm\r\n  object ImageList1: TImageList\r\n";
    const QByteArray tail = "  end\r\nend\r\n";
    struct Case {
        const char* name;
        QByteArray body;
    };
    const QList<Case> cases{
        {"two sources of one name",
         "    Source = <\r\n      item\r\n        Name = 'A'\r\n      end\r\n      item\r\n        Name = 'a'\r\n"
         "      end>\r\n"},
        {"a source name that is no name", "    Source = <\r\n      item\r\n        Name = '1/2'\r\n      end>\r\n"},
        {"two pictures of one scale",
         "    Source = <\r\n      item\r\n        MultiResBitmap = <\r\n          item\r\n            Scale = 2.0\r\n"
         "          end\r\n          item\r\n            Scale = 2.0\r\n          end>\r\n      end>\r\n"},
        {"a scale of nothing",
         "    Source = <\r\n      item\r\n        MultiResBitmap = <\r\n          item\r\n            Scale = 0.0\r\n"
         "          end>\r\n      end>\r\n"},
        {"picture bytes that are no picture", "    Source = <\r\n      item\r\n        MultiResBitmap = <\r\n          "
                                              "item\r\n            PNG = {0102030405}\r\n"
                                              "          end>\r\n      end>\r\n"},
        {"a size kind that does not exist",
         "    Source = <\r\n      item\r\n        MultiResBitmap.SizeKind = Huge\r\n      end>\r\n"},
    };
    for (const Case& c : cases) {
        // Converted outside the EXPECT_THROW: the bodies are well-formed text, and the failure has
        // to come from reading.
        const QByteArray binary = ObjectTextToBinary(head + c.body + tail);
        // Names and scales that make the setters throw EArgumentException or EMultiResBitmap must
        // surface here as EReadError.
        EXPECT_THROW(std::unique_ptr<TComponent>(ReadRootComponent(binary, 0, nullptr)), EReadError) << c.name;
    }
    // Sizes beyond any picture are kept to the largest.
    const QByteArray big = ObjectTextToBinary(
        head + "    Source = <\r\n      item\r\n        MultiResBitmap.Width = 99999999\r\n      end>\r\n" + tail);
    std::unique_ptr<TComponent> form(ReadRootComponent(big, 0, nullptr));
    auto* list = dynamic_cast<TImageList*>(form->FindComponent(QStringLiteral("ImageList1")));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Source().Items(0)->MultiResBitmap().Width, TBitmapCodecManager::MaxImageSide);
}

TEST_F(ImageListTest, APictureFromFileLosesItsTransparentColour)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tile.png"));
    // Columns 0 and 1 are magenta and columns 2 and 3 are 0xFF102030, so each colour tried below
    // removes at most one half.
    picture(4, 4, 0xFFFF00FF, 0xFF102030)->SaveToFile(file);

    TCustomMultiResBitmap multi;
    TCustomBitmapItem* item = multi.Add();
    EXPECT_FALSE(item->CreateBitmapFromFile()); // no file name
    item->FileName = file;
    struct Case {
        qint64 colour;
        QRgb left, right;
    };
    // 0x302010 has red 0x10, green 0x20 and blue 0x30, which is the right half's 0xFF102030.
    // Pixels of the chosen colour become 0, fully transparent, and the others keep their value.
    for (const Case& c : {Case{TTransparentColors::None, 0xFFFF00FF, 0xFF102030},
                          Case{TTransparentColors::Default, 0, 0xFF102030}, // the bottom-left pixel's colour
                          Case{0x302010, 0xFFFF00FF, 0}}) {                 // a Loom colour: red in the low byte
        // The colour is set on the collection but takes effect when the item loads its file, so
        // one item gives three different results.
        multi.TransparentColor = c.colour;
        std::unique_ptr<TBitmap> b = item->CreateBitmapFromFile();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Image().pixel(0, 3), c.left) << c.colour;
        EXPECT_EQ(b->Image().pixel(3, 0), c.right) << c.colour;
    }
    item->FileName = dir.filePath(QStringLiteral("missing.png"));
    // A file that cannot be loaded throws, while an empty file name just gives null.
    EXPECT_THROW(item->CreateBitmapFromFile(), EBitmapLoadingFailed);
}

TEST_F(ImageListTest, PicturesFitIntoRectangles)
{
    struct Case {
        TSizeF size;
        TRectF target, fitted;
        double scale;
    };
    // A picture that fits keeps its size and is centred: (20 - 10) / 2 = 5, though the scale still
    // reports 20 / 10 = 2. One that is too large shrinks: 40 × 20 at 0.5 is 20 × 10, with 5 above.
    // A side of zero gives an empty rectangle and scale 0.
    for (const Case& c : {Case{{10, 10}, {0, 0, 20, 20}, {5, 5, 10, 10}, 2},
                          Case{{40, 20}, {0, 0, 20, 20}, {0, 5, 20, 10}, 0.5}, Case{{0, 5}, {0, 0, 20, 20}, {}, 0}}) {
        EXPECT_EQ(RectOfBitmap(c.size, c.target), c.fitted) << c.size.width();
        EXPECT_EQ(ScaleOfBitmap(c.size, c.target.size()), c.scale) << c.size.width();
    }
}

TEST_F(ImageListTest, DrawingABitmapToACanvasOpensASceneWhenNoneIsOpen)
{
    auto two = picture(4, 2, qRgb(255, 0, 0), qRgb(0, 0, 255));
    struct Case {
        bool inScene;
        TRectF src, dst;
        QRgb atOrigin, atRight;
    };
    // The whole source stretches to 8 × 4 with red at the left and blue at the right. The second
    // case takes only the blue columns 2 and 3. An empty source rectangle draws nothing, so the
    // cleared pixels stay 0.
    for (const Case& c : {Case{false, {0, 0, 4, 2}, {0, 0, 8, 4}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
                          Case{true, {2, 0, 2, 2}, {0, 0, 8, 4}, qRgb(0, 0, 255), qRgb(0, 0, 255)},
                          Case{false, {0, 0, 0, 0}, {0, 0, 8, 4}, 0, 0}}) {
        TBitmap target(8, 4);
        target.Clear(TAlphaColors::Null);
        if (c.inScene) target.Canvas().BeginScene();
        TCustomImageList::DrawBitmapToCanvas(target.Canvas(), *two, c.src, c.dst, 1, true);
        if (c.inScene) {
            // An open scene is used as it is and left open for the caller to end. Without one, the
            // call opens its own and closes it, so the count is back at 0.
            EXPECT_EQ(target.Canvas().BeginSceneCount(), 1);
            target.Canvas().EndScene();
        }
        EXPECT_EQ(target.Canvas().BeginSceneCount(), 0);
        EXPECT_EQ(target.Image().pixel(0, 0), c.atOrigin) << c.src.x();
        EXPECT_EQ(target.Image().pixel(7, 3), c.atRight) << c.src.x();
    }
}

} // namespace
