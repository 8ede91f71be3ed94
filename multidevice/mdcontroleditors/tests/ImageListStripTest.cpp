// The image-list editor's strip: preview sizes from the panel, the visible
// range and its cache, clicks, drag reordering with its drop mark and
// autoscroll, delete and the wheel.
#include "mdcontroleditors/ZuvImageListStrip.h"

#include "zuv/Catalog.h"
#include "zuv/Registration.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace mdce;
using namespace Zuv;

namespace {

class ImageListStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterZuvClasses();
        TCustomSourceItem* red = list_.Source().Add();
        red->SetName(QStringLiteral("Red"));
        // Clearing first makes sure that the picture added below is the source's only one.
        red->MultiResBitmap().Clear();
        TBitmap picture(16, 16);
        // The colour is ARGB with full alpha, so the picture hides whatever background the strip
        // paints behind it.
        picture.Clear(0xFFFF0000);
        red->MultiResBitmap().Add()->SetBitmap(picture);
    }
    void TearDown() override { UnregisterZuvClasses(); }
    // count images; image i's layer is named "Red" or, for the indexes in
    // `empty`, a source that does not exist.
    void images(int count, QList<int> empty = {})
    {
        // The marker below goes to Items(i), which is the image just added only when the list was
        // empty at the start. Call this once per test.
        for (int i = 0; i < count; ++i) {
            TLayer* layer = list_.Destination().Add()->Layers().Add();
            layer->SetName(empty.contains(i) ? QStringLiteral("None%1").arg(i) : QStringLiteral("Red"));
            layer->SetRect(TRectF(0, 0, 16, 16));
            // Which image this was: a layer of no source, drawn as nothing.
            list_.Destination().Items(i)->Layers().Add()->SetName(QStringLiteral("Was%1").arg(i));
        }
    }
    TImageListStrip::THost host()
    {
        // The callbacks only record what the strip asks for: requested updates and updates to run
        // at once go into separate masks, so a test can tell them apart. They capture the fixture,
        // which outlives the strips made in the test bodies.
        TImageListStrip::THost h;
        h.RequestUpdate = [this](TChangeParts p) { requested_ |= p; };
        h.RunUpdate = [this](TChangeParts p) { ran_ |= p; };
        h.LayerIndex = [this] { return layer_; };
        h.SetLayerIndex = [this](int i) { layer_ = i; };
        h.ForgetLayer = [this](int i) { layer_ = i; };
        h.SourcesActive = [] { return false; };
        h.CloseEditor = [this] { ++closed_; };
        h.Repaint = [this] { ++repaints_; };
        return h;
    }
    TZuvClassGroupScope group_;
    Zuv::TImageList list_;
    TChangeParts requested_ = 0, ran_ = 0;
    int layer_ = 0, closed_ = 0, repaints_ = 0;
};

TEST_F(ImageListStrip, PreviewSizesFollowThePanelHeight)
{
    images(3);
    struct Case {
        int panel, bar, size;
    };
    // What counts is the panel's height less the scroll bar: 56 - 17 = 39 pixels give previews of
    // 24, 100 - 17 = 83 give 64, and 38 - 10 = 28 give 16. Even 30 - 17 = 13 pixels still give
    // previews of 8.
    for (const Case& c : {Case{56, 17, 24}, Case{30, 17, 8}, Case{100, 17, 64}, Case{145, 17, 112}, Case{38, 10, 16}}) {
        TImageListStrip strip(host());
        strip.Images = &list_;
        strip.PanelClientHeight = c.panel;
        strip.ScrollBarHeight = c.bar;
        // UpdateDest works out the sizes and renders the previews, so the panel's measures must be
        // set before it.
        strip.UpdateDest();
        EXPECT_EQ(strip.ImageSize(), c.size) << c.panel;
        EXPECT_EQ(strip.CellWidth(), c.size + 10) << c.panel;
        ASSERT_NE(strip.Preview(0), nullptr);
        EXPECT_EQ(strip.Preview(0)->size(), QSize(c.size, c.size));
    }
}

TEST_F(ImageListStrip, OnlyTheVisibleImagesAreRenderedAndThePositionStaysInRange)
{
    images(40, {3});
    TImageListStrip strip(host());
    strip.Images = &list_;
    strip.UpdateDest();
    EXPECT_EQ(strip.FirstImage(), 0);
    // Cells are 34 wide (24 + 10) and the visible width is 200, so image 5, from 170 to 204, is
    // partly visible and counts.
    EXPECT_EQ(strip.LastImage(), 5);
    EXPECT_EQ(strip.Range(), 40 * 34);
    // Image 3 is within the visible range but its source does not exist, so it has no preview
    // either.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(strip.Preview(i) != nullptr, i <= 5 && i != 3) << i;
    // The selected image is on the highlight colour while the box has the
    // focus, the others on the window colour (the red picture covers all).
    strip.SetPosition(5000);
    strip.UpdateDest();
    // The position is limited to the range less the visible width: 40 * 34 - 200 = 1160. The first
    // image is then 1160 / 34 = 34, rounded down.
    EXPECT_EQ(strip.Position(), 1160);
    EXPECT_EQ(strip.FirstImage(), 34);
    EXPECT_EQ(strip.LastImage(), 39);
    EXPECT_EQ(strip.PreviewCount(), 6);
    // Previews that scrolled out of view are dropped from the cache, not kept beside the new ones.
    EXPECT_EQ(strip.Preview(0), nullptr);
    EXPECT_EQ(strip.Preview(39)->pixel(12, 12), qRgb(255, 0, 0));
    // No images: nothing rendered, range and position 0.
    list_.Destination().Clear();
    strip.UpdateDest();
    EXPECT_EQ(strip.PreviewCount(), 0);
    EXPECT_EQ(strip.Position(), 0);
    // A last index of -1 makes a loop from first to last run zero times on an empty list.
    EXPECT_EQ(strip.LastImage(), -1);
}

TEST_F(ImageListStrip, AShortClickSelectsAndALongerMoveDragsTheImageToAGap)
{
    images(5);
    TImageListStrip strip(host());
    strip.Images = &list_;
    strip.UpdateDest();
    const int c = strip.CellWidth();
    // A click moving 3 pixels selects image 3 and starts no drag.
    strip.MouseDown(QPoint(3 * c + 8, 20), true);
    EXPECT_TRUE(strip.Focused);
    EXPECT_FALSE(strip.MouseMove(QPoint(3 * c + 11, 20)));
    strip.MouseUp(QPoint(3 * c + 11, 20));
    EXPECT_EQ(strip.ImageIndex(), 3);
    EXPECT_NE(requested_ & Part(TChangePart::Destination), 0u);
    // Pressing after the last image selects nothing.
    strip.MouseDown(QPoint(5 * c + 8, 20), true);
    strip.MouseUp(QPoint(5 * c + 8, 20));
    EXPECT_EQ(strip.ImageIndex(), 3);

    strip.MouseDown(QPoint(8, 20), true);
    EXPECT_EQ(strip.PushedImage(), 0);
    // The hot spot is the press point less the preview's corner, (8, 20) - (5, 10); 5 is half of
    // the cell's 10 spare pixels.
    EXPECT_EQ(strip.HotSpot(), QPoint(3, 10));
    EXPECT_TRUE(strip.MouseMove(QPoint(14, 20)));
    EXPECT_TRUE(strip.Dragging());
    EXPECT_FALSE(strip.DragImage().isNull());
    struct Case {
        QPoint at;
        bool accepted;
        int drop;
    };
    // Refused are image 0 itself, the gap right after it, where a drop would change nothing, and
    // points on the top and bottom edge. 3 * c + 2 is refused at heights 0 and 39 but accepted at
    // 20. A point far past the last image is accepted.
    for (const Case& k : {Case{{5, 20}, false, -1}, Case{{c + 2, 20}, false, -1}, Case{{3 * c + 2, 0}, false, -1},
                          Case{{3 * c + 2, 39}, false, -1}, Case{{2 * c + c / 2, 20}, true, 2},
                          Case{{3 * c + 2, 20}, true, 2}, Case{{9 * c, 20}, true, 4}})
        EXPECT_EQ(strip.DragOver(k.at), k.accepted) << k.at.x() << "," << k.at.y();
    // The mark of a drop after image 2 is drawn at 3 × c.
    EXPECT_TRUE(strip.DragOver(QPoint(3 * c + 2, 20)));
    EXPECT_EQ(strip.DropPosition(), 2);
    QImage canvas(6 * c, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        strip.Paint(p);
    }
    EXPECT_NE(canvas.pixel(3 * c, 20), qRgb(255, 255, 255));
    // The mark is one pixel wide: x = 102 is painted and 103 is still white.
    EXPECT_EQ(canvas.pixel(3 * c + 1, 20), qRgb(255, 255, 255));
    strip.DragDrop();
    strip.EndDrag();
    // Image 0 lands at index 2 because images 1 and 2 close up to the left. The second layer tells
    // the images apart, as the first is named "Red" in all of them.
    EXPECT_EQ(list_.Destination().Items(2)->Layers().Items(1)->Name(), QStringLiteral("Was0"));
    EXPECT_EQ(list_.Destination().Items(0)->Layers().Items(1)->Name(), QStringLiteral("Was1"));
    EXPECT_EQ(strip.ImageIndex(), 2);
    EXPECT_EQ(strip.PushedImage(), -1);
    EXPECT_EQ(strip.DropPosition(), -1);
    EXPECT_FALSE(strip.TimerTick(0, true, 60));
}

TEST_F(ImageListStrip, DraggingNearAnEdgeScrollsAndTheWheelMovesFortyPixelsANotch)
{
    images(40);
    TImageListStrip strip(host());
    strip.Images = &list_;
    strip.UpdateDest();
    strip.MouseDown(QPoint(8, 20), true);
    ASSERT_TRUE(strip.MouseMove(QPoint(30, 20)));
    struct Case {
        int x, height, position;
    };
    // The positions add up from tick to tick. At 60 pixels high a tick near an edge moves 3
    // pixels, at 10 high only 1: 0, 3, 3 in the middle, 4, 1, then 0, as 1 - 3 is stopped at the
    // start.
    for (const Case& k :
         {Case{195, 60, 3}, Case{100, 60, 3}, Case{195, 10, 4}, Case{5, 60, 1}, Case{5, 60, 0}, Case{5, 60, 0}}) {
        requested_ = 0;
        // The tick returns true for as long as the drag lasts, even when it scrolls nothing.
        EXPECT_TRUE(strip.TimerTick(k.x, true, k.height));
        EXPECT_EQ(strip.Position(), k.position) << k.x;
    }
    strip.EndDrag();
    strip.SetPosition(100);
    strip.Wheel(120);
    EXPECT_EQ(strip.Position(), 60);
    strip.Wheel(-120);
    EXPECT_EQ(strip.Position(), 100);
    strip.SetPosition(20);
    // 20 - 40 would be negative, so the position stops at 0.
    strip.Wheel(120);
    EXPECT_EQ(strip.Position(), 0);
    EXPECT_NE(requested_ & Part(TChangePart::Destination), 0u);
}

TEST_F(ImageListStrip, DeletingSelectsTheNewLastImageAndTheOnlyImagesDeletionClosesTheEditor)
{
    images(3);
    TImageListStrip strip(host());
    strip.Images = &list_;
    strip.SetImageIndex(2);
    strip.DeleteSelected();
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(strip.ImageIndex(), 1);
    // Deleting runs its update at once through RunUpdate, and with exactly these two parts.
    EXPECT_EQ(ran_, Part(TChangePart::Layers) | Part(TChangePart::MultiresEdit));
    strip.DeleteSelected();
    strip.DeleteSelected();
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(strip.ImageIndex(), -1);
    // Of the three deletions only the one that empties the list closes the editor.
    EXPECT_EQ(closed_, 1);
    EXPECT_FALSE(strip.CanDelete());
    EXPECT_EQ(layer_, -1);
}

} // namespace
