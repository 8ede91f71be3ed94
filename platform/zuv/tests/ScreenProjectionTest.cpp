// Objects in a screen projection: drawn in the viewport's pixels whatever
// the camera, ordered by their depth, found there by the mouse, and a
// layer's picture upright on the screen.
#include "zuv/Forms.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace Zuv {
namespace {

// Draws objects placed in screen pixels and checks single pixels of the result, along with screen
// bounds and mouse hits. The fixture gives each of its tests a 200 by 200 form filled by a
// viewport, and box() adds coloured boxes that paint themselves when the viewport renders. The
// last test needs no form: it records a mesh in a context and rasterizes it directly.
struct ScreenScene : ::testing::Test {
    ScreenScene()
    {
        form.SetClientSize(200, 200);
        viewport.SetParent(&form);
        viewport.SetBounds(0, 0, 200, 200);
    }
    // The position is the box's centre: 40 wide at x = 100 covers 80 to 120. The form is the owner
    // and the viewport the parent.
    TDummy* box(QVector3D at, QVector3D size, quint32 colour)
    {
        auto* b = new TDummy(&form);
        b->SetParent(&viewport);
        b->Projection = TProjection::Screen;
        b->Position = at;
        b->Width = size.x();
        b->Height = size.y();
        b->Depth = size.z();
        // Size and colour are captured by value because the callback runs during rendering, after
        // box() has returned.
        b->OnRender = [size, colour](TControl3D*, TContext3D& c) { c.FillCube({0, 0, 0}, size, 1, colour); };
        return b;
    }
    // The form must stay declared before the viewport, which takes its address and is destroyed
    // first.
    TForm form;
    TViewport3D viewport{&form};
};

TEST_F(ScreenScene, ABoxCoversItsPixelsWhereverTheCameraIs)
{
    TDummy* b = box({100, 80, 0}, {40, 20, 1}, 0xFFFF0000);
    for (const QVector3D eye : {QVector3D(0, 0, 20), QVector3D(5, -3, 60)}) {
        viewport.DesignCamera().Position = eye;
        const QImage image = viewport.RenderToImage();
        // The box covers x 80 to 120 and y 70 to 90; the probes lie just inside and just outside
        // those edges.
        EXPECT_EQ(image.pixel(81, 71), 0xFFFF0000u);
        EXPECT_EQ(image.pixel(118, 88), 0xFFFF0000u);
        EXPECT_EQ(qAlpha(image.pixel(78, 80)), 0);
        EXPECT_EQ(qAlpha(image.pixel(100, 92)), 0);
        EXPECT_EQ(b->GetScreenBounds(), QRectF(80, 70, 40, 20));
    }
}

TEST_F(ScreenScene, TheSmallerDepthIsInFrontInEitherOrderAndTheMouseFindsIt)
{
    for (bool nearFirst : {true, false}) {
        // Going from the last child down keeps the remaining indexes valid while the list shrinks.
        for (int i = viewport.ChildrenCount() - 1; i >= 0; --i) delete viewport.Children(i);
        TDummy* nearBox = nullptr;
        TDummy* farBox = nullptr;
        if (nearFirst) nearBox = box({100, 100, -5}, {40, 40, 2}, 0xFF00FF00);
        farBox = box({110, 110, 5}, {40, 40, 2}, 0xFF0000FF);
        if (!nearFirst) nearBox = box({100, 100, -5}, {40, 40, 2}, 0xFF00FF00);
        const QImage image = viewport.RenderToImage();
        // The near box covers 80 to 120 on both axes and the far one 90 to 130, so 110 lies in
        // both and 125 only in the far one.
        EXPECT_EQ(image.pixel(110, 110), 0xFF00FF00u) << nearFirst;
        EXPECT_EQ(image.pixel(125, 125), 0xFF0000FFu) << nearFirst;
        EXPECT_EQ(viewport.ObjectAtPixel({110, 110}), nearBox) << nearFirst;
        EXPECT_EQ(viewport.ObjectAtPixel({125, 125}), farBox) << nearFirst;
        EXPECT_EQ(viewport.ObjectAtPixel({10, 10}), nullptr) << nearFirst;
    }
}

TEST_F(ScreenScene, ALayersPictureIsUprightOnTheScreen)
{
    auto* layer = new TCustomLayer3D(&form);
    layer->SetParent(&viewport);
    layer->Projection = TProjection::Screen;
    layer->Position = {100, 100, 0};
    layer->Width = 40;
    layer->Height = 40;
    layer->Resolution = 1;
    // Four different colours reveal any flip or turn. Stretched over 80 to 120, each picture pixel
    // fills a 20 by 20 quarter, and the probes at 90 and 110 hit the quarters' centres.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xFFFF0000);
    picture.setPixel(1, 0, 0xFF00FF00);
    picture.setPixel(0, 1, 0xFF0000FF);
    picture.setPixel(1, 1, 0xFFFFFF00);
    layer->Bitmap = picture;
    const QImage image = viewport.RenderToImage();
    EXPECT_EQ(image.pixel(90, 90), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(110, 90), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(90, 110), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(110, 110), 0xFFFFFF00u);
}

} // namespace
} // namespace Zuv

namespace Zuv {
namespace {

// A triangle whose corners lie far beyond the picture (a model file's
// points can be anywhere) fills the pixels it covers and no others.
TEST(Render3D, ATriangleReachingFarBeyondThePictureFillsWhatItCovers)
{
    QMatrix4x4 view;
    view.translate(0, 0, -10);
    TContext3D context(200, 200, view, 45);
    context.SetProjection(TProjection::Screen);
    TMeshData3D huge;
    // Corners at 1e30 do not fit an integer pixel coordinate. The flat edge runs along y = 100 and
    // the third corner is far below, so the picture's lower half is covered right to its sides and
    // the upper half stays clear.
    huge.Vertices = {{-1e30f, 100, 0}, {1e30f, 100, 0}, {100, 1e30f, 0}};
    huge.Indices = {0, 1, 2};
    context.DrawMesh(huge, 1, 0xFFFF0000);
    QImage image;
    RasterizeRecords(context, {}, image);
    EXPECT_EQ(image.pixel(100, 150), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(3, 198), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(100, 50)), 0);
}

} // namespace
} // namespace Zuv
