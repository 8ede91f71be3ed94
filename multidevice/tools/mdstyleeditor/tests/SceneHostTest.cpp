// ZUV drawing in Loom windows: the container's scene paints its children
// through the off-screen bitmap, the null scene lets an object draw on any
// canvas, and ZUV bitmaps are copied row by row into Loom bitmaps.
#include "mdstyleeditor/ZuvContainer.h"
#include "mdstyleeditor/ZuvLoomHelper.h"
#include "mdstyleeditor/ZuvNullScene.h"

#include "zuv/Shapes.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

using Zuv::TAlignLayout;

// Made without an owner. With a null parent, the caller has to delete it. The stroke is off so
// that the pixels at the edge are red as well.
Zuv::TRectangle* redRectangle(TZuvObject* parent, double x, double y, double w, double h)
{
    auto* r = new Zuv::TRectangle(nullptr);
    r->Fill.Color = 0xFFFF0000;
    r->Stroke.Kind = Zuv::TBrushKind::None;
    r->SetBounds(x, y, w, h);
    r->SetParent(parent);
    return r;
}

// The default blue is neither the scene's white nor the children's red, so a pixel that was not
// painted can be recognised.
QImage blank(int w, int h, QRgb colour = 0xFF0000FF)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(LoomHelper, EachRowOfTheZuvBitmapArrivesInTheLoomBitmap)
{
    Zuv::TBitmap source(5, 3);
    // A half transparent colour shows that alpha is carried over unchanged, and the different
    // pixel in the last column of the last row shows that each row lands in its place.
    source.Clear(0x80102030);
    source.Image().setPixel(4, 2, 0xFFABCDEF);
    // Starts out null: the first call creates the bitmap, and later calls reuse the object.
    std::unique_ptr<::TBitmap> dest;
    BitmapToLoomBitmap(source, dest);
    ASSERT_TRUE(dest);
    EXPECT_EQ(dest->Image().format(), QImage::Format_ARGB32);
    ASSERT_EQ(dest->Width(), 5);
    ASSERT_EQ(dest->Height(), 3);
    EXPECT_EQ(dest->Image().pixel(0, 0), 0x80102030u);
    EXPECT_EQ(dest->Image().pixel(4, 2), 0xFFABCDEFu);

    // A bitmap that cannot be mapped (its canvas is drawing) gives the size
    // without its pixels; an empty one an empty bitmap.
    ::TBitmap* same = dest.get();
    ASSERT_TRUE(source.Canvas().BeginScene());
    BitmapToLoomBitmap(source, dest);
    source.Canvas().EndScene();
    EXPECT_EQ(dest.get(), same);
    EXPECT_EQ(dest->Width(), 5);
    // The earlier 0xFFABCDEF is gone, so a failed mapping does not leave the old picture behind.
    EXPECT_EQ(dest->Image().pixel(4, 2), 0u);
    Zuv::TBitmap empty;
    BitmapToLoomBitmap(empty, dest);
    EXPECT_TRUE(dest->Empty());
}

TEST(ContainerScene, ChildrenArePaintedThroughTheBufferOverWhiteOnlyWhereTheRegionAsks)
{
    TFMContainer container;
    container.resize(40, 30);
    container.show();
    TFMContainerScene& scene = container.Scene();
    ASSERT_EQ(scene.Width(), 40);
    ASSERT_EQ(scene.Buffer().Width(), 40);
    redRectangle(&scene, 10, 10, 10, 10);
    ASSERT_EQ(scene.Controls().size(), 1);

    QImage out = blank(40, 30);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter p(&out);
        container.PaintRegion(QRegion(0, 0, 40, 30), p);
    }
    // The child covers 10 to 20, so 15, 15 is red, while 2, 2 shows the white that replaced the
    // blue.
    EXPECT_EQ(out.pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(2, 2), 0xFFFFFFFFu);
    // The update rectangles last only for the paint and are gone afterwards.
    EXPECT_EQ(scene.GetUpdateRectsCount(), 0);

    // An empty region draws nothing at all.
    QImage untouched = blank(40, 30);
    {
        QPainter p(&untouched);
        container.PaintRegion(QRegion(), p);
    }
    EXPECT_EQ(untouched.pixel(15, 15), 0xFF0000FFu);

    // A region away from the child repaints the white there and leaves the
    // rest of the buffer as it was.
    scene.Controls().first()->SetBounds(25, 5, 10, 10);
    // The child now covers 25 to 35 by 5 to 15 without being painted there. The whole buffer still
    // reaches the output, so 15, 15 shows the red of the first paint and 30, 10 the old white.
    QImage part = blank(40, 30);
    {
        QPainter p(&part);
        container.PaintRegion(QRegion(0, 0, 5, 5), p);
    }
    EXPECT_EQ(part.pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(part.pixel(15, 15), 0xFFFF0000u) << "outside the region the old picture stays";
    EXPECT_EQ(part.pixel(30, 10), 0xFFFFFFFFu) << "the moved child lies outside the region";
}

TEST(ContainerScene, OnlyTheVisibleChildrenAPaintWillDrawArePreparedForIt)
{
    TFMContainer container;
    container.resize(40, 30);
    container.show();
    TFMContainerScene& scene = container.Scene();
    Zuv::TRectangle* inside = redRectangle(&scene, 0, 0, 10, 10);
    Zuv::TRectangle* outside = redRectangle(&scene, 30, 20, 5, 5);
    Zuv::TRectangle* hidden = redRectangle(&scene, 0, 0, 10, 10);
    hidden->Visible = false;
    // Its place lies within the region painted below, so only its empty size can keep it from
    // being prepared.
    Zuv::TRectangle* flat = redRectangle(&scene, 5, 5, 0, 0);
    // A child standing out of its parent counts with its parent's area.
    Zuv::TRectangle* carrier = redRectangle(&scene, 30, 0, 5, 5);
    // Positions are relative to the parent: 30 - 25 = 5 and 0 + 15 = 15. The child is therefore
    // inside the region, while the carrier itself, at x = 30, is outside and is prepared only
    // because of it.
    redRectangle(carrier, -25, 15, 5, 5);

    QImage out = blank(40, 30);
    QPainter p(&out);
    container.PaintRegion(QRegion(0, 0, 12, 25), p);
    p.end();
    EXPECT_EQ(inside->PaintPreparations(), 1);
    EXPECT_EQ(outside->PaintPreparations(), 0);
    EXPECT_EQ(hidden->PaintPreparations(), 0);
    EXPECT_EQ(flat->PaintPreparations(), 0) << "an empty area is never prepared";
    EXPECT_EQ(carrier->PaintPreparations(), 1);

    // An empty region prepares nothing.
    QImage again = blank(40, 30);
    QPainter q(&again);
    container.PaintRegion(QRegion(), q);
    q.end();
    // The count is still the 1 from the first paint.
    EXPECT_EQ(inside->PaintPreparations(), 1);
}

TEST(ContainerScene, AContainerOfNoSizePaintsNothingAndRaisesNothing)
{
    TFMContainer container;
    container.resize(0, 0);
    container.show();
    redRectangle(&container.Scene(), 0, 0, 10, 10);
    QImage out = blank(4, 4);
    QPainter p(&out);
    EXPECT_NO_THROW(container.PaintRegion(QRegion(0, 0, 4, 4), p));
    p.end();
    // The output keeps its blue, so not even the white background was drawn.
    EXPECT_EQ(out.pixel(1, 1), 0xFF0000FFu);
    EXPECT_TRUE(container.Scene().LoomBuffer().Empty());
}

TEST(ContainerScene, OnlyANewSizeRealignsTheChildren)
{
    TFMContainer container;
    container.resize(40, 30);
    container.show();
    TFMContainerScene& scene = container.Scene();
    Zuv::TRectangle* client = redRectangle(&scene, 0, 0, 5, 5);
    client->SetAlign(TAlignLayout::Client);
    scene.Realign();
    EXPECT_EQ(client->AbsoluteRect(), Zuv::TRectF(0, 0, 40, 30));

    // Bounds that do not fit the alignment are set on purpose: a realignment would overwrite them
    // with the full 40x30 and so be noticed.
    client->SetBounds(1, 1, 2, 2);
    scene.SetSize(40, 30);
    EXPECT_EQ(client->AbsoluteRect(), Zuv::TRectF(1, 1, 2, 2)) << "the same size does not realign";
    container.resize(50, 20);
    // Resizing the container passes the size to its scene, which resizes the buffer and aligns the
    // child again.
    EXPECT_EQ(scene.Buffer().Width(), 50);
    EXPECT_EQ(client->AbsoluteRect(), Zuv::TRectF(0, 0, 50, 20));

    // Children that leave the scene leave its list.
    client->SetParent(nullptr);
    EXPECT_TRUE(scene.Controls().isEmpty());
    // Without a parent the rectangle is no longer the scene's, so the test deletes it.
    delete client;
}

TEST(ContainerScene, TheSceneAnswersTheSceneRootAndAlignInterfaces)
{
    TFMContainer container;
    container.resize(8, 8);
    TFMContainerScene& scene = container.Scene();
    Zuv::IScene* s = nullptr;
    Zuv::IRoot* r = nullptr;
    Zuv::IAlignRoot* a = nullptr;
    ASSERT_EQ(scene.QueryInterface(Zuv::IScene::IID, reinterpret_cast<void**>(&s)), S_OK);
    ASSERT_EQ(scene.QueryInterface(Zuv::IRoot::IID, reinterpret_cast<void**>(&r)), S_OK);
    ASSERT_EQ(scene.QueryInterface(Zuv::IAlignRoot::IID, reinterpret_cast<void**>(&a)), S_OK);
    // Drawing through the interface lands in the off-screen buffer, not directly on the window.
    EXPECT_EQ(s->GetCanvas(), &scene.Buffer().Canvas());
    EXPECT_EQ(s->GetObject(), &scene);
    EXPECT_EQ(s->LocalToScreen({3, 4}), Zuv::TPointF(3, 4));
    EXPECT_EQ(r->GetFocused(), nullptr);
    EXPECT_EQ(r->GetBiDiMode(), Zuv::TBiDiMode::LeftToRight);
    EXPECT_EQ(s->GetStyleBook(), nullptr);
}

TEST(NullScene, AStyleObjectDrawsItselfOntoTheCanvasTheCallerSets)
{
    Zuv::TBitmap picture(20, 20);
    // Cleared to transparent, so any pixel drawn outside the target rectangle would show in its
    // alpha.
    picture.Clear(0);
    TFMNullScene scene;
    EXPECT_EQ(scene.Scale(), 1.0);
    scene.SetScale(2.0);
    Zuv::IScene* s = nullptr;
    ASSERT_EQ(scene.QueryInterface(Zuv::IScene::IID, reinterpret_cast<void**>(&s)), S_OK);
    EXPECT_EQ(s->GetSceneScale(), 2.0);
    EXPECT_EQ(s->GetUpdateRectsCount(), 0);
    EXPECT_TRUE(s->GetUpdateRect(0).isEmpty());
    EXPECT_EQ(s->GetCanvas(), nullptr);

    Zuv::TRectangle* object = redRectangle(nullptr, 0, 0, 10, 10);
    // The object never gets a parent, so the test owns it.
    std::unique_ptr<Zuv::TRectangle> owned(object);
    scene.DrawObject(*object, {0, 0, 20, 20}); // no canvas: nothing
    scene.SetCanvas(&picture.Canvas());
    ASSERT_TRUE(picture.Canvas().BeginScene());
    // Left, top, width and height: the object fills 5 to 15, which takes in 10, 10 and leaves 2, 2
    // clear. The caller opens and closes the canvas's scene around the call.
    scene.DrawObject(*object, {5, 5, 10, 10});
    picture.Canvas().EndScene();
    EXPECT_EQ(picture.Image().pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(picture.Image().pixel(2, 2)), 0);
}
