// Designing a list view's appearances on the form: the prototype items in
// place of the real ones, their sample data and pictures, the shims and
// what moving one does to its appearance object.
#include "mdcontroleditors/ZuvDesignListView.h"
#include "mdcontroleditors/ZuvEditorListView.h"

#include "mdformdesigner/ZuvSurfaceItems.h"
#include "zuv/Registration.h"

#include "kxtest/PrivateDisplay.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Zuv;
using namespace ZuvDesignListView;

namespace {

// Tests here toggle a list view into design mode through the one shared manager, then follow the
// chain it builds: prototype items replace the real ones, a presentation holds an item shim for
// those that fit, and each item shim holds shims for its drawables. Shims lead back to appearance
// objects, so changing bounds ends up in the appearance. ToggleVerb both enters and leaves the
// mode, so tests call it in pairs, except where the list view is freed while still being designed.
class ListViewDesign : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZuvDesignListView::initialization();
        ZuvEditorListView::initialization();
    }
    // Undoes SetUp in reverse order: the editors go before the design support they were set up
    // after.
    void TearDown() override
    {
        ZuvEditorListView::finalization();
        ZuvDesignListView::finalization();
    }
    TListViewDesignPresentationManager& manager() { return TListViewDesignPresentationManager::Instance(); }

    // A designed list view of the image appearance with five real items.
    std::unique_ptr<TListView> listView(double height = 300)
    {
        auto lv = std::make_unique<TListView>();
        lv->SetName(QStringLiteral("ListView1"));
        lv->SetDesign(true);
        lv->SetBounds(0, 0, 320, height);
        // This appearance gives the item three drawables, with the image at index 1. At the
        // default height of 300 the three prototypes, 92 high together, fit with room to spare.
        lv->ItemAppearance.SetItemAppearance(QStringLiteral("ImageListItem"));
        for (int i = 0; i < 5; ++i) lv->Items()->Add()->Text = QStringLiteral("Real%1").arg(i);
        return lv;
    }
    // Follows the order of the shims, which is that of the prototype items from top to bottom.
    static QStringList names(const TListViewDesignPresentation* p)
    {
        QStringList out;
        for (const auto& s : p->ItemShims()) out << s->Name();
        return out;
    }
    // Gives null outside design mode, where the list view has no presentation.
    TListViewDesignPresentation* presentationOf(TListView& lv)
    {
        return dynamic_cast<TListViewDesignPresentation*>(lv.Presentation());
    }
};

TEST_F(ListViewDesign, DesignModeShowsThreePrototypeItemsAndGivesBackTheRealOnesUnchanged)
{
    std::unique_ptr<TListView> lv = listView();
    // Taken before the toggle, because in design mode Items() returns a different collection. The
    // saved pointers later show that the same item objects come back in the same order, not equal
    // copies.
    TAppearanceListViewItems* real = lv->Items();
    const QList<TListViewItem*> before = real->UnfilteredItems();

    manager().ToggleVerb(lv.get());
    ASSERT_TRUE(manager().IsEnabled(lv.get()));
    ASSERT_NE(lv->Items(), real);
    ASSERT_EQ(lv->Items()->Count(), 3);
    EXPECT_EQ(lv->Items()->Item(0)->Purpose, TListItemPurpose::Header);
    EXPECT_EQ(lv->Items()->Item(1)->Purpose, TListItemPurpose::None);
    EXPECT_EQ(lv->Items()->Item(2)->Purpose, TListItemPurpose::Footer);
    TListViewDesignPresentation* p = presentationOf(*lv);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(names(p), (QStringList{"HeaderPrototype0", "ItemPrototype1", "FooterPrototype2"}));
    EXPECT_EQ(p->Background()->Name(), QStringLiteral("background_rect"));
    EXPECT_FALSE(p->Background()->Stored);
    EXPECT_EQ(p->Background()->Align(), TAlignLayout::Contents);

    // Code adding items at design time reaches the real items.
    TListViewItem* added = lv->Items()->Add();
    // Count() stays at the three prototypes while UnfilteredItems() reports the real ones: the
    // five from listView() and the added one.
    EXPECT_EQ(lv->Items()->Count(), 3);
    EXPECT_EQ(lv->Items()->UnfilteredItems().size(), 6);

    manager().ToggleVerb(lv.get());
    EXPECT_FALSE(manager().IsEnabled(lv.get()));
    EXPECT_EQ(lv->Items(), real);
    EXPECT_EQ(lv->Presentation(), nullptr);
    QList<TListViewItem*> after = real->UnfilteredItems();
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(after.last(), added);
    after.removeLast();
    EXPECT_EQ(after, before);
    EXPECT_EQ(real->Item(0)->Text, QStringLiteral("Real0"));
    EXPECT_FALSE(real->Item(0)->HasData(QStringLiteral("Text"))) << "no sample data in the real items";
}

TEST_F(ListViewDesign, PrototypeItemsShowSampleTextsAndPicturesOfTheirObjects)
{
    std::unique_ptr<TListView> lv = listView();
    lv->ItemAppearance.SetHeaderAppearance(QStringLiteral("ListHeader"));
    manager().ToggleVerb(lv.get());
    TAppearanceListViewItems* items = lv->Items();
    // Text without a data member: "%s %s" with the purpose and its name.
    EXPECT_EQ(items->Item(1)->Data(QStringLiteral("Text")).toString(), QStringLiteral("Item Text"));
    EXPECT_EQ(items->Item(0)->Data(QStringLiteral("Text")).toString(), QStringLiteral("Header Text"));
    EXPECT_EQ(items->Item(2)->Data(QStringLiteral("Text")).toString(), QStringLiteral("Footer Text"));
    // A 100 x 100 picture in the name's colour, the same every time, a
    // black frame and white letters.
    const QImage picture = items->Item(1)->Data(QStringLiteral("Image")).value<QImage>();
    ASSERT_EQ(picture.size(), QSize(100, 100));
    EXPECT_EQ(picture, SamplePicture(QStringLiteral("Image")));
    // Row 90 lies below the letters, which are looked for in rows 5 to 44, so this pixel is plain
    // fill. The two frame pixels below are the second column from either edge.
    EXPECT_EQ(picture.pixel(50, 90), SampleColor(QStringLiteral("Image")));
    EXPECT_EQ(picture.pixel(1, 50), 0xFF000000u);
    EXPECT_EQ(picture.pixel(98, 50), 0xFF000000u);
    // Counts light pixels in the upper part, inside the frame. The lightest colour of the table
    // below, BDB76B, has a qGray of 173, so the fill cannot pass the limit of 200 and what is
    // counted comes from the letters.
    int white = 0;
    for (int y = 5; y < 45; ++y)
        for (int x = 5; x < 95; ++x) white += qGray(picture.pixel(x, y)) > 200;
    EXPECT_GT(white, 20) << "the name in white";
    // The colour comes from the table of eleven by the name's hash.
    const TAlphaColor table[] = {0xFF00008B, 0xFF008B8B, 0xFFB8860B, 0xFFA9A9A9, 0xFF006400, 0xFFA9A9A9,
                                 0xFFBDB76B, 0xFF8B008B, 0xFF556B2F, 0xFFFF8C00, 0xFF9932CC};
    // The hash is widened to 64 bits before its absolute value is taken, so even the smallest
    // 32-bit number gives an index from 0 to 10.
    for (const char* name : {"Image", "Photo", "Avatar", "Glyph1"})
        EXPECT_EQ(SampleColor(QString::fromLatin1(name)),
                  table[std::llabs(qint64(StringHashCode(QString::fromLatin1(name)))) % 11])
            << name;
    // Glyph buttons get True, text buttons nothing.
    lv->SetEditMode(true);
    lv->ItemAppearance.SetItemEditAppearance(QStringLiteral("ListItemShowCheck"));
    // The sample data is checked after ItemsChanged(), called here once the edit appearance is
    // replaced. `items` is still the prototype collection fetched after the toggle.
    lv->ItemsChanged();
    EXPECT_EQ(items->Item(1)->Data(QStringLiteral("GlyphButton")), QVariant(true));
    lv->ItemAppearance.SetItemEditAppearance(QStringLiteral("ListItemDelete"));
    lv->ItemsChanged();
    EXPECT_FALSE(items->Item(1)->HasData(QStringLiteral("TextButton")));
    manager().ToggleVerb(lv.get());
}

// An appearance with an object of a kind the shims do not know.
class TOddDrawable : public TListItemDrawable {
public:
    // Draws nothing; what counts is the type, which is neither a text nor an image drawable.
    void Render(TCanvas&, int) override {}
};
class TOddObjectAppearance : public TCommonObjectAppearance {
protected:
    std::unique_ptr<TListItemDrawable> MakeDrawable(TListItem&) override { return std::make_unique<TOddDrawable>(); }
};
class TOddObjects : public TItemAppearanceObjects {
public:
    // The order fixes the indexes: Text 0, Odd 1, Image 2. The shim names and the Objects()
    // lookups in the test below rely on it.
    TOddObjects()
    {
        addPublished("Text", std::make_unique<TTextObjectAppearance>());
        addPublished("Odd", std::make_unique<TOddObjectAppearance>());
        addPublished("Image", std::make_unique<TImageObjectAppearance>())->Width = 40;
    }
};

TEST_F(ListViewDesign, DrawableShimsAreNamedAfterTheirDrawableAndLeaveOutHiddenAndUnknownKinds)
{
    // The returned id is kept to take the appearance out of the registry at the end, so that other
    // tests do not find it there.
    const int odd = TAppearancesRegistry::RegisterAppearance(
        {QStringLiteral("OddItem"), QStringLiteral("TOddObjects"), rakItem, QString(),
         [] { return std::unique_ptr<TItemAppearanceObjects>(std::make_unique<TOddObjects>()); }});
    std::unique_ptr<TListView> lv = listView();
    lv->ItemAppearance.SetItemAppearance(QStringLiteral("OddItem"));
    manager().ToggleVerb(lv.get());
    TListViewDesignPresentation* p = presentationOf(*lv);
    ASSERT_NE(p, nullptr);
    TListItemShim* item = p->ItemShims().at(1).get();
    QStringList shims;
    for (const auto& s : item->DrawableShims()) shims << s->Name();
    // The number at the end is the object's index in the appearance, not the position among the
    // shims. Odd at index 1 gets no shim, so Image is the second shim but keeps its 2.
    EXPECT_EQ(shims, (QStringList{"ItemPrototype1_Text0", "ItemPrototype1_Image2"}));
    EXPECT_NE(dynamic_cast<TListItemTextShim*>(item->DrawableShims()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TListItemImageShim*>(item->DrawableShims()[1].get()), nullptr);
    // The shim stands for its appearance object; the item shim for the
    // appearance (its designer object once one is attached).
    TItemAppearanceObjects* objects = lv->ItemAppearanceObjects.ItemObjects();
    EXPECT_EQ(item->DrawableShims()[1]->GetPersistent(), objects->Objects()[2]);
    EXPECT_EQ(item->DrawableShims()[1]->DrawableName(), QStringLiteral("Image"));
    // The image object is 40 wide, so the 50 x 50 is not derived from it.
    EXPECT_EQ(item->DrawableShims()[1]->ShimSize(), QSizeF(50, 50)) << "fixed answers";
    EXPECT_EQ(item->GetPersistent(), lv->Appearance(TItemAppearanceProperties::Item));

    // Hiding the text object: no shim for it.
    objects->Objects()[0]->Visible = false;
    lv->ItemsChanged();
    // Fetched again after ItemsChanged() rather than reusing the earlier pointer. Image keeps the
    // name ending in 2 although it is now the first shim.
    item = p->ItemShims().at(1).get();
    ASSERT_EQ(item->DrawableShims().size(), 1u);
    EXPECT_EQ(item->DrawableShims()[0]->Name(), QStringLiteral("ItemPrototype1_Image2"));
    manager().ToggleVerb(lv.get());
    // The list view goes before its appearance is unregistered, so it never outlives the
    // registration it was set up from.
    lv.reset();
    TAppearancesRegistry::UnregisterAppearance(odd);
}

TEST_F(ListViewDesign, OnlyItemsWhoseTopLiesWithinTheClientHeightGetShims)
{
    struct Case {
        double height;
        QStringList shims;
    };
    // Header 24, item 44, footer 24 high.
    const Case cases[] = {{300, {"HeaderPrototype0", "ItemPrototype1", "FooterPrototype2"}},
                          {68, {"HeaderPrototype0", "ItemPrototype1", "FooterPrototype2"}},
                          {67, {"HeaderPrototype0", "ItemPrototype1"}},
                          {10, {"HeaderPrototype0"}}};
    // The tops are 0, 24 and 24 + 44 = 68. A height of 68 still includes the footer, since a top
    // equal to the height counts, and 67 drops it. At 10 the header remains although it is cut
    // off, because its top alone decides.
    for (const Case& c : cases) {
        std::unique_ptr<TListView> lv = listView(c.height);
        manager().ToggleVerb(lv.get());
        EXPECT_EQ(names(presentationOf(*lv)), c.shims) << c.height;
        // With a height of 10 there is just the header shim, so index 1 is read only when it
        // exists.
        if (presentationOf(*lv)->ItemShims().size() >= 2) {
            EXPECT_EQ(presentationOf(*lv)->ItemShims()[1]->Position.Y(), 24);
            EXPECT_EQ(presentationOf(*lv)->ItemShims()[1]->Height(), 44);
        }
        manager().ToggleVerb(lv.get());
    }
}

TEST_F(ListViewDesign, MovingOrSizingADrawableShimChangesItsAppearanceObject)
{
    std::unique_ptr<TListView> lv = listView();
    manager().ToggleVerb(lv.get());
    TListViewDesignPresentation* p = presentationOf(*lv);
    TListItemShim* item = p->ItemShims().at(1).get();
    ASSERT_EQ(item->DrawableShims().size(), 3u);
    TListItemDrawableShim* image = item->DrawableShims()[1].get();
    auto* object = dynamic_cast<TObjectAppearance*>(image->GetPersistent());
    ASSERT_NE(object, nullptr);
    // The image is 40 x 40 at (4, 2) in the item at y 24.
    const QRect shimRect = image->GetShimBoundsRect();
    EXPECT_EQ(shimRect, QRect(4, 26, 40, 40));
    EXPECT_EQ(object->GetBoundsRect(), shimRect);
    struct Case {
        QRectF newRect, appearance, expected;
    };
    // The differences between the new rectangle and the shim's (4, 26, 40, 40) are added to the
    // appearance's own bounds. In the first case 14 - 4 = 10 and 31 - 26 = 5 turn (4, 0) into (14,
    // 5). A size of about zero first gets the shim's size added: 0 + 40 - 10 = 30 wide and 0 + 40
    // - 20 = 20 high in the third case, 0.0005 + 40 = 40.0005 in the last.
    const Case cases[] = {
        {QRectF(14, 31, 40, 40), QRectF(4, 0, 40, 40), QRectF(14, 5, 40, 40)}, // moved by (10, 5)
        {QRectF(4, 26, 60, 50), QRectF(4, 0, 40, 40), QRectF(4, 0, 60, 50)},   // grown at the far corner
        {QRectF(4, 26, 30, 20), QRectF(4, 0, 0, 0), QRectF(4, 0, 30, 20)},     // no size yet: the shim's
        {QRectF(4, 26, 40, 40), QRectF(4, 0, 0.0005, 40), QRectF(4, 0, 40.0005, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->CalcAppearanceBounds(c.newRect, c.appearance), c.expected) << c.newRect.x();
    // Through the designer's bounds: the object moves.
    object->SetBoundsRect(QRect(14, 31, 40, 40));
    EXPECT_EQ(object->PlaceOffset.Point, QPointF(14, 5));
    EXPECT_EQ(object->Width, 40);
    manager().ToggleVerb(lv.get());
}

TEST_F(ListViewDesign, TheDesignSurfaceSelectsAndMovesWhatTheShimsStandFor)
{
    std::unique_ptr<TListView> lv = listView();
    // Created before the toggle and alive throughout. With it attached, the item shim answers with
    // this object instead of the appearance itself, as it does in the tests without one.
    TListViewObjectsProperties appearance(lv->Appearance(TItemAppearanceProperties::Item));
    manager().ToggleVerb(lv.get());
    TListItemShim* item = presentationOf(*lv)->ItemShims().at(1).get();
    IPtr<IDesigner> designer(new TRootDesigner(lv.get()));
    // A click on the item shim: the appearance's designer object, in the
    // shim's place.
    IPtr<IItem> itemItem = ZuvSurface::MakeItem(item, designer.get(), nullptr);
    ASSERT_TRUE(itemItem);
    EXPECT_EQ(Supports<IInternalItem>(itemItem.get())->GetPersistent(), &appearance);
    // The shim spans the full width of the list view and starts below the 24 high header.
    EXPECT_EQ(itemItem->GetBoundsRect(), QRect(0, 24, 320, 44));
    // A click on the image's shim: its appearance object; sizing the
    // selection on the surface sizes the object.
    TListItemDrawableShim* image = item->DrawableShims().at(1).get();
    IPtr<IItem> imageItem = ZuvSurface::MakeItem(image, designer.get(), nullptr);
    ASSERT_TRUE(imageItem);
    auto* object = dynamic_cast<TObjectAppearance*>(Supports<IInternalItem>(imageItem.get())->GetPersistent());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name, QStringLiteral("Image"));
    EXPECT_EQ(imageItem->GetBoundsRect(), QRect(4, 26, 40, 40));
    // Only the right edge moves, by 20, so the object's width goes from 40 to 60 and its height
    // stays.
    imageItem->SetBoundsRect(QRect(4, 26, 60, 40));
    EXPECT_EQ(object->Width, 60);
    EXPECT_EQ(object->Height, 40);
    // The surface items were made on the shims, so they are let go before design mode ends.
    imageItem = nullptr;
    itemItem = nullptr;
    manager().ToggleVerb(lv.get());
}

TEST_F(ListViewDesign, AListViewFreedInDesignModeLeavesNothingInTheManager)
{
    // The manager is shared by the tests of the process, so its counts are compared with those
    // found at the start, not with zero.
    const int enabled = manager().EnabledCount(), presentations = manager().PresentationCount(),
              cached = manager().CachedCount();
    {
        std::unique_ptr<TListView> lv = listView();
        // Has to outlive the list view here: after the reset its BoundShim() is read to see that
        // it no longer points to a shim that is gone.
        TListViewObjectsProperties designerObject(lv->Appearance(TItemAppearanceProperties::Item));
        manager().ToggleVerb(lv.get());
        EXPECT_EQ(manager().EnabledCount(), enabled + 1);
        EXPECT_EQ(designerObject.GetBoundsRect(), QRect(0, 24, 320, 44)) << "bound to the item shim";
        // Freed without toggling back, so the cleanup has to come from the destruction itself.
        lv.reset();
        EXPECT_EQ(designerObject.BoundShim(), nullptr);
    }
    EXPECT_EQ(manager().EnabledCount(), enabled);
    EXPECT_EQ(manager().PresentationCount(), presentations);
    EXPECT_EQ(manager().CachedCount(), cached);
}

TEST_F(ListViewDesign, ThePrototypeItemsAreDrawnAndKeptAsAPictureForAPerson)
{
    TForm form;
    form.SetClientSize(320, 200);
    std::unique_ptr<TListView> lv = listView(200);
    // The parent makes the list view part of the form's painting, which is where the outlines
    // appear.
    lv->SetParent(&form);
    manager().ToggleVerb(lv.get());
    // Painted with its form: the shims' dashed outlines over the items.
    TBitmap bitmap(320, 200);
    form.PaintToBitmap(bitmap);
    const QImage shot = bitmap.Image();
    const QString folder = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    // The picture is for a person to look at; no check depends on its being saved.
    shot.save(QDir(folder).filePath(QStringLiteral("listview-prototypes.png")));
    // The picture of the plain item sits at (4, 26), 40 x 40: its colour in
    // the middle of the lower half.
    EXPECT_EQ(shot.pixel(24, 56) | 0xFF000000u, SampleColor(QStringLiteral("Image")));
    // Counts neutral pixels with values from 101 to 234, which leaves out black frames and the
    // white background. Row 24 is where the item shim begins; its outline is dashed, so the test
    // asks for more than 40 of the 320 pixels, not for a full line.
    auto greyOnRow = [](const QImage& image, int y) {
        int grey = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            grey += qRed(px) > 100 && qRed(px) < 235 && qRed(px) == qGreen(px) && qGreen(px) == qBlue(px);
        }
        return grey;
    };
    EXPECT_GT(greyOnRow(shot, 24), 40) << "the item shim's top edge";
    // Painted into another canvas on its own: no outlines, the items alike.
    TBitmap alone(320, 200);
    alone.Clear(TAlphaColors::White);
    // Painting belongs between BeginScene and EndScene; the image is read after the scene has
    // ended.
    ASSERT_TRUE(alone.Canvas().BeginScene());
    lv->PaintTo(alone.Canvas(), TRectF(0, 0, 320, 200));
    alone.Canvas().EndScene();
    EXPECT_EQ(greyOnRow(alone.Image(), 24), 0);
    EXPECT_EQ(alone.Image().pixel(24, 56), shot.pixel(24, 56));
    // Detached before design mode ends and both objects are destroyed, so the form no longer has
    // the list view as a child.
    lv->SetParent(nullptr);
    manager().ToggleVerb(lv.get());
}

// The prototype items in a window on a real X display, as a person sees
// them; the picture stays in the build tree.
TEST(ListViewShotsXTest, ThePrototypeItemsShowInAWindowOnAnXDisplay)
{
    const QString program = qEnvironmentVariable("KX_LISTVIEW_SHOTS");
    // A missing program path fails the test, whereas a display that cannot start merely skips it.
    ASSERT_FALSE(program.isEmpty());
    kxtest::PrivateDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "Xvfb cannot start";
    QTemporaryDir work;
    // Without the variable the picture goes to a temporary folder, which is removed with `work` at
    // the end of the test.
    const QString folder = qEnvironmentVariable("KX_LISTVIEW_SHOTS_DIR", work.path());
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("listview-design-mode.png"));
    QProcess shots;
    // The child gets a copy of this process's environment with two entries replaced, so it draws
    // on the private display through xcb while the test itself keeps its own platform.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    shots.setProcessEnvironment(env);
    shots.start(program, {file});
    // Waits up to two minutes. The exit code is checked next, with the program's error output in
    // the message, before its standard output is taken apart.
    ASSERT_TRUE(shots.waitForFinished(120000));
    ASSERT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().constData();
    // Four fields separated by blanks are expected. The second and third are the x and y of a
    // pixel and the fourth is its colour; the first is not used here.
    const QList<QByteArray> f = shots.readAllStandardOutput().trimmed().split(' ');
    ASSERT_EQ(f.size(), 4);
    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(320, 200));
    const QRgb expected = QColor(QString::fromLatin1(f[3])).rgba();
    // The alpha is masked out on both sides. The reported colour must match the saved picture and,
    // in the next line, the sample colour computed in this process, so the program cannot pass by
    // agreeing with itself.
    EXPECT_EQ(image.pixel(f[1].toInt(), f[2].toInt()) & 0xFFFFFF, expected & 0xFFFFFF);
    EXPECT_EQ(expected | 0xFF000000u, SampleColor(QStringLiteral("Image")));
}

} // namespace
