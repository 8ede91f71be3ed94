// Software rendering: boxes and meshes land where the projection puts
// them, the nearer hides the farther whatever the order, lights shade the
// faces, lines and screen pictures are drawn, nothing behind the eye is,
// and the viewport and the 3D form paint their scenes (the 3D form under
// its designer's frame).
#include "zuv/Forms.h"
#include "zuv/Model3D.h"

#include <QDir>

#include <gtest/gtest.h>

namespace Zuv {
namespace {

// A camera at (0, 0, 10) looking at the origin.
TContext3D makeContext(int width = 200, int height = 100)
{
    QMatrix4x4 view;
    view.translate(0, 0, -10);
    return TContext3D(width, height, view, 45);
}

QRgb at(const QImage& image, const QPointF& p) { return image.pixel(int(p.x()), int(p.y())); }

TEST(Render3D, ABoxIsDrawnWhereTheProjectionPutsItAndNothingElse)
{
    TContext3D context = makeContext();
    QMatrix4x4 place;
    place.translate(2, 1, 0);
    context.SetMatrix(place);
    context.FillCube({0, 0, 0}, {1, 1, 1}, 1, 0xFFFF0000);
    QImage image;
    RasterizeRecords(context, {}, image);
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(at(image, context.WorldToScreen(TProjection::Camera, {2, 1, 0})), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(at(image, context.WorldToScreen(TProjection::Camera, {-2, -1, 0}))), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(Render3D, TheNearerBoxHidesTheFartherInEitherOrder)
{
    for (bool nearFirst : {false, true}) {
        SCOPED_TRACE(nearFirst);
        TContext3D context = makeContext();
        auto farBox = [&] { context.FillCube({0, 0, -3}, {2, 2, 2}, 1, 0xFFFF0000); };
        auto nearBox = [&] { context.FillCube({0, 0, 2}, {1, 1, 1}, 1, 0xFF0000FF); };
        if (nearFirst) {
            nearBox();
            farBox();
        } else {
            farBox();
            nearBox();
        }
        QImage image;
        RasterizeRecords(context, {}, image);
        EXPECT_EQ(image.pixel(100, 50), 0xFF0000FFu);
        // Beside the near box the far one shows.
        EXPECT_EQ(at(image, context.WorldToScreen(TProjection::Camera, {0.9f, 0, -2})), 0xFFFF0000u);
    }
}

TEST(Render3D, ALightShadesFacesByHowTheyTurnToIt)
{
    TContext3D context = makeContext();
    // A face turned to the camera and the light, and one turned away at 60
    // degrees from both.
    TMeshData3D facing;
    facing.Vertices = {{-3, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-3, 1, 0}};
    facing.Indices = {0, 1, 2, 0, 2, 3};
    context.DrawMesh(facing, 1, 0xFF808080);
    QMatrix4x4 turned;
    turned.translate(2, 0, 0);
    turned.rotate(60, 0, 1, 0);
    context.SetMatrix(turned);
    TMeshData3D side = facing;
    for (QVector3D& v : side.Vertices) v += QVector3D(2, 0, 0);
    context.DrawMesh(side, 1, 0xFF808080);
    TSceneLight3D light; // shining along -Z, as the camera looks
    QImage lit, plain;
    RasterizeRecords(context, {light}, lit);
    RasterizeRecords(context, {}, plain);
    const QPointF front = context.WorldToScreen(TProjection::Camera, {-2, 0, 0});
    const QPointF away = context.WorldToScreen(TProjection::Camera, turned.map({0, 0, 0}));
    EXPECT_EQ(at(plain, front), 0xFF808080u); // no light: the colour as it is
    EXPECT_GT(qRed(at(lit, front)), qRed(at(lit, away)));
    EXPECT_GT(qRed(at(lit, away)), 0);
    EXPECT_NEAR(qRed(at(lit, front)), 166, 2); // 0x80 × (ambient 0.3 + 1)
    EXPECT_NEAR(qRed(at(lit, away)), 102, 2);  // 0x80 × (0.3 + cos 60°)
}

TEST(Render3D, LinesAndScreenPicturesAreDrawnAndWhatIsBehindTheEyeIsNot)
{
    TContext3D context = makeContext();
    context.DrawLine({-2, 0, 0}, {2, 0, 0}, 1, 0xFF00FF00);
    // A box around the camera and one behind it.
    context.FillCube({0, 0, 10}, {1, 1, 1}, 1, 0xFFFF0000);
    context.FillCube({0, 0, 20}, {50, 50, 1}, 1, 0xFFFF0000);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(0xFF0000FF);
    TMeshData3D quad;
    quad.Vertices = {{10, 10, 0}, {30, 10, 0}, {30, 20, 0}, {10, 20, 0}};
    quad.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.Indices = {0, 1, 3, 3, 1, 2};
    context.DrawScreenQuad(quad, picture, 1);
    QImage image;
    RasterizeRecords(context, {}, image);
    const QPointF middle = context.WorldToScreen(TProjection::Camera, {0, 0, 0});
    EXPECT_GT(qGreen(at(image, middle)), 100);
    EXPECT_EQ(qRed(at(image, middle)), 0);
    EXPECT_EQ(image.pixel(20, 15), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(image.pixel(100, 80)), 0);
    // A context without a size draws nothing.
    TContext3D empty(0, 0, QMatrix4x4(), 45);
    RasterizeRecords(empty, {}, image);
    EXPECT_TRUE(image.isNull());
}

TEST(Render3D, TheViewportPaintsItsModelLitByItsLight)
{
    TForm form;
    form.SetClientSize(200, 200);
    auto* viewport = new TViewport3D(&form);
    viewport->SetParent(&form);
    viewport->SetBounds(0, 0, 200, 200);
    auto* camera = new TCamera(&form);
    camera->SetParent(viewport);
    camera->Position = {0, 0, 5};
    viewport->Camera = camera;
    auto* model = new TModel3D(&form);
    model->SetParent(viewport);
    model->LoadFromFile(QDir(qEnvironmentVariable("ZUV_TEST_MODELS")).filePath(QStringLiteral("two.obj")));
    const QImage unlit = viewport->RenderToImage();
    auto* light = new TLight(&form);
    light->SetParent(camera);
    const QImage lit = viewport->RenderToImage();
    const QPointF centre = viewport->GetContext()->WorldToScreen(TProjection::Camera, {0, 0, 0.5f});
    ASSERT_FALSE(lit.isNull());
    // The red box in the middle, brighter with the light.
    EXPECT_EQ(at(unlit, centre), 0xFFCC1A1Au);
    EXPECT_GT(qRed(at(lit, centre)), 0xCC);
    EXPECT_LT(qBlue(at(lit, centre)), qRed(at(lit, centre)));
    // The form's picture holds the viewport's.
    TBitmap bitmap;
    form.PaintToBitmap(bitmap);
    EXPECT_EQ(bitmap.Image().pixel(int(centre.x()), int(centre.y())), at(lit, centre));
}

// A designer hook that frames the 3D form: a screen picture in the
// context it is handed.
class FramingHook : public TInterfacedObject, public IDesignerHook {
public:
    KX_INTERFACES(IDesignerHook)
    // Per call: whether the context handed over was a 3D one.
    QList<bool> contexts;
    void Modified() override {}
    void Notification(TComponent*, int) override {}
    bool CanInsertComponent(TComponent*) override { return true; }
    bool IsDesignMsg(TZuvObject*, TMessage&) override { return false; }
    void UpdateBorder() override {}
    void PaintGrid() override {}
    void DrawSelectionMarks(TZuvObject*) override {}
    bool IsSelected(TPersistent*) override { return false; }
    bool IsView() override { return false; }
    bool GetHasFixedSize() override { return false; }
    void DesignerModified(bool) override {}
    void ValidateRename(TComponent*, const QString&, const QString&) override {}
    QString UniqueName(const QString& b) override { return b; }
    TComponent* GetRoot() override { return nullptr; }
    void FormFamilyChanged(const QString&, const QString&, const QString&) override {}
    void SelectComponent(TPersistent*) override {}
    void Decorate(QObject* context) override
    {
        auto* c = dynamic_cast<TContext3D*>(context);
        contexts << (c != nullptr);
        if (!c) return;
        QImage frame(4, 4, QImage::Format_ARGB32);
        frame.fill(0xFF00FF00);
        TMeshData3D quad;
        quad.Vertices = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
        quad.Indices = {0, 1, 3, 3, 1, 2};
        c->DrawScreenQuad(quad, frame, 1);
    }
};

TEST(Render3D, TheThreeDFormShowsItsObjectsOverItsColourAndItsDesignersFrame)
{
    TForm3D form;
    form.SetClientSize(160, 120);
    form.Color = 0xFF202020;
    auto* box = new TCustomLayer3D(&form);
    box->SetParent(&form);
    box->Fill = 0xFFFFFF00;
    box->Width = 4;
    box->Height = 4;
    IPtr<FramingHook> hook(new FramingHook);
    form.SetDesigner(IPtr<IDesignerHook>(hook.get()));
    TBitmap bitmap;
    form.PaintToBitmap(bitmap);
    const QImage& image = bitmap.Image();
    ASSERT_EQ(image.size(), QSize(160, 120));
    EXPECT_EQ(image.pixel(80, 60), 0xFFFFFF00u); // the layer in the middle
    EXPECT_EQ(image.pixel(10, 10), 0xFF00FF00u); // the frame
    EXPECT_EQ(image.pixel(150, 110), 0xFF202020u);
    ASSERT_EQ(hook->contexts.size(), 1);
    EXPECT_TRUE(hook->contexts[0]);
    form.SetDesigner({});
}

} // namespace
} // namespace Zuv
