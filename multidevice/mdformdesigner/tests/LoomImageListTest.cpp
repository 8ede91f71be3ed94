// ZUV image lists shown as Loom image lists: cell and square sizes, the
// background that becomes transparent, empty images and single positions.
#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"
#include "loom/Menus.h"
#include "zuv/Registration.h"

#include <gtest/gtest.h>

using namespace ZuvLoomUtils;

namespace {

// Converts ZUV image lists to Loom ones and checks the pixels that come out, using one-colour
// bitmaps so that each expected pixel is known. One shared list serves the conversion tests: its
// images draw named sources, one of which has no picture. The target's Width and Height have to be
// set before converting, since the picture is fitted to that cell, and each conversion replaces
// what the target held. The lightening of colours and the preview of a single bitmap are tested on
// their own.
std::unique_ptr<Zuv::TBitmap> solid(int side, QRgb colour)
{
    auto b = std::make_unique<Zuv::TBitmap>(side, side);
    b->Clear(colour);
    return b;
}

// Five images: 0, 1, 3 and 4 draw source "Red" (a 16-pixel square),
// image 2 names a source that has no picture.
void fill(Zuv::TCustomImageList& list)
{
    // The order of the sources matters when they are converted themselves: Red is 0, Blue is 1 and
    // Empty is 2.
    Zuv::TCustomSourceItem* red = list.Source().Add();
    red->SetName(QStringLiteral("Red"));
    red->MultiResBitmap().Add()->SetBitmap(*solid(16, 0xFFFF0000));
    Zuv::TCustomSourceItem* blue = list.Source().Add();
    blue->SetName(QStringLiteral("Blue"));
    Zuv::TCustomBitmapItem* item = blue->MultiResBitmap().Add();
    item->SetScale(2);
    item->SetBitmap(*solid(20, 0xFF0000FF)); // 10 × 10 units at scale 2
    list.Source().Add()->SetName(QStringLiteral("Empty"));
    // Layers find their source by name. Blue is drawn by no image and shows up just when the
    // sources are converted.
    for (const char* name : {"Red", "Red", "Empty", "Red", "Red"}) {
        Zuv::TLayer* layer = list.Destination().Add()->Layers().Add();
        layer->SetName(QString::fromLatin1(name));
        layer->SetRect({0, 0, 16, 16});
    }
}

QRgb background()
{
    qint64 face = 0;
    IdentToColor("clBtnFace", face);
    const QColor c = ColorToScreen(GetHighLightColor(face, 19));
    return qRgb(c.red(), c.green(), c.blue());
}

TEST(LoomImageList, TheButtonFaceIsLightenedOrDarkened)
{
    struct Case {
        qint64 colour;
        int luminance;
        bool lighter;
    };
    // A light colour such as 0xF0F0F0 goes darker even with a positive amount, while the dark
    // 0x404040 goes lighter. A negative amount darkens.
    for (const Case& c : {Case{0x404040, 19, true}, Case{0xF0F0F0, 19, false}, Case{0x808080, -50, false}}) {
        const QColor from = ColorToScreen(c.colour), to = ColorToScreen(GetHighLightColor(c.colour, c.luminance));
        EXPECT_EQ(to.lightness() > from.lightness(), c.lighter) << std::hex << c.colour;
        // Without this an unchanged colour would pass the two cases that expect "not lighter".
        EXPECT_NE(to.lightness(), from.lightness());
    }
}

TEST(LoomImageList, CellsHoldTheirPictureInACentredSquareOnATransparentBackground)
{
    Zuv::TImageList list;
    fill(list);
    struct Case {
        int width;
        int square; // side of the picture's square
        QPoint corner;
    };
    // The corner is half the space left over: (30 - 28) / 2 = 1, and (19 - 16) / 2 = 1.5 goes up
    // to 2. At width 6 the square of 8 is larger than the cell and is cut off.
    for (const Case& c : {Case{30, 28, {1, 1}}, Case{6, 8, {0, 0}}, Case{19, 16, {2, 2}}}) {
        TImageList loom;
        loom.Width = c.width;
        loom.Height = c.width;
        ZUVImageListToLoomImageList(&list, &loom, false, -1);
        ASSERT_EQ(loom.Count(), 5) << c.width;
        // Brought to one known format, so that pixel() can be compared with exact values, alpha
        // included.
        const QImage cell = loom.Picture(0).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(cell.size(), QSize(c.width, c.width));
        for (int y = 0; y < c.width; ++y)
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= c.corner.x() && y >= c.corner.y() && x < c.corner.x() + c.square
                                    && y < c.corner.y() + c.square;
                EXPECT_EQ(cell.pixel(x, y), inside ? 0xFFFF0000u : 0u) << c.width << " at " << x << "," << y;
            }
        // Image 2 has no picture: a dotted frame round the square on the
        // (transparent) background.
        const QImage empty = loom.Picture(2).convertToFormat(QImage::Format_ARGB32);
        int frame = 0, elsewhere = 0;
        for (int y = 0; y < c.width; ++y)
            for (int x = 0; x < c.width; ++x) {
                // At width 6 the right and bottom sides of the square fall at 7, outside the cell,
                // so the left and top sides alone are counted.
                const bool edge = (x == c.corner.x() || x == c.corner.x() + c.square - 1 || y == c.corner.y()
                                   || y == c.corner.y() + c.square - 1);
                (edge ? frame : elsewhere) += qAlpha(empty.pixel(x, y)) != 0;
            }
        // The frame is dotted, so its pixels are not counted exactly; a few are enough to show it
        // is there.
        EXPECT_GT(frame, 2) << c.width;
        EXPECT_EQ(elsewhere, 0) << c.width;
    }
}

TEST(LoomImageList, OnePositionLeavesOnePictureAndSourcesFitTheirSquare)
{
    Zuv::TImageList list;
    fill(list);
    TImageList loom;
    loom.Width = 24;
    loom.Height = 24;
    loom.AddMasked(QImage(24, 24, QImage::Format_ARGB32), 0); // cleared first
    ZUVImageListToLoomImageList(&list, &loom, false, 3);
    // One picture, not two: the one added by hand is gone.
    EXPECT_EQ(loom.Count(), 1);
    // The list has images 0 to 4. A position beyond them leaves the target empty and does not keep
    // the earlier picture.
    ZUVImageListToLoomImageList(&list, &loom, false, 7);
    EXPECT_EQ(loom.Count(), 0);

    // The sources' pictures: blue's 20 pixels fit the 24-pixel square at
    // their own size, centred; the empty source shows the frame.
    ZUVImageListToLoomImageList(&list, &loom, true, -1);
    ASSERT_EQ(loom.Count(), 3);
    const QImage blue = loom.Picture(1).convertToFormat(QImage::Format_ARGB32);
    // 20 of 24: pixels 2 to 21.
    EXPECT_EQ(blue.pixel(1, 1), 0u);
    // The margin is (24 - 20) / 2 = 2. The bitmap counts with its 20 pixels, not with its 10 units
    // at scale 2.
    EXPECT_EQ(blue.pixel(2, 2), 0xFF0000FFu);
    EXPECT_EQ(blue.pixel(12, 12), 0xFF0000FFu);
    EXPECT_EQ(blue.pixel(21, 21), 0xFF0000FFu);
    EXPECT_EQ(blue.pixel(22, 22), 0u);

    // No list, or an empty one, leaves nothing.
    ZUVImageListToLoomImageList(nullptr, &loom, false, -1);
    EXPECT_EQ(loom.Count(), 0);
    Zuv::TImageList none;
    ZUVImageListToLoomImageList(&none, &loom, false, -1);
    EXPECT_EQ(loom.Count(), 0);
    EXPECT_NE(background(), 0u);
}

TEST(LoomImageList, ThePreviewOfABitmapItemIsThePreviewOfItsPicture)
{
    Zuv::TCustomMultiResBitmap multi;
    Zuv::TCustomBitmapItem* item = multi.Add();
    item->SetBitmap(*solid(4, 0xFF00FF00));
    // The picture is made dormant first, so the preview has to get at it from that state.
    item->SetDormant(true);
    QImage preview;
    CreatePreview(item, preview, QRect(0, 0, 8, 8), 0xFFFFFF, 0, 4, true);
    EXPECT_EQ(preview.pixel(5, 5), qRgb(0, 255, 0));
    // The cast chooses the overload for bitmap items, which a bare nullptr could not do. With no
    // item, just the chequered background is drawn.
    CreatePreview(static_cast<Zuv::TCustomBitmapItem*>(nullptr), preview, QRect(0, 0, 8, 8), 0xFFFFFF, 0, 4, true);
    EXPECT_EQ(preview.pixel(5, 5), qRgb(255, 255, 255)); // cell (1, 1): Color1
    // With cells of 4 pixels, (5, 1) is in cell (1, 0), next to the white one above, and so has
    // the other colour.
    EXPECT_EQ(preview.pixel(5, 1), qRgb(0, 0, 0));
}

} // namespace
