// Pictures on 3D surfaces: a textured mesh shows each part of its picture
// where its texture points put it (in perspective too, and lit), a mesh
// of a model file shows the file's picture the right way up, a picture
// that cannot be read leaves the colour, and a layer shows its bitmap and
// its 2D controls on its rectangle.
#include "zuv/Forms.h"
#include "zuv/Model3D.h"
#include "zuv/Shapes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Zuv {
namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

// Four quarters: red top left, green top right, blue bottom left, yellow
// bottom right.
QImage quarters(int side = 8)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    QPainter p(&picture);
    p.fillRect(0, 0, side / 2, side / 2, QColor::fromRgba(kRed));
    p.fillRect(side / 2, 0, side / 2, side / 2, QColor::fromRgba(kGreen));
    p.fillRect(0, side / 2, side / 2, side / 2, QColor::fromRgba(kBlue));
    p.fillRect(side / 2, side / 2, side / 2, side / 2, QColor::fromRgba(kYellow));
    return picture;
}

// A square of 2 x 2 about the origin facing the camera, its picture's top
// left at its top left.
TMeshData3D square()
{
    TMeshData3D quad;
    quad.Vertices = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
    quad.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.Indices = {0, 1, 3, 3, 1, 2};
    return quad;
}

// A camera at (0, 0, 5) looking at the origin.
TContext3D context()
{
    QMatrix4x4 view;
    view.translate(0, 0, -5);
    return TContext3D(200, 200, view, 45);
}

QRgb at(const QImage& image, const TContext3D& c, const QMatrix4x4& m, QVector3D local)
{
    const QPointF p = c.WorldToScreen(TProjection::Camera, m.map(local));
    return image.pixel(int(p.x()), int(p.y()));
}

TEST(Texture, EachQuarterOfThePictureLandsOnItsQuarterOfTheSquare)
{
    struct Case {
        const char* name;
        QVector3D turn; // degrees about x, y, z
        double opacity;
    };
    const Case cases[] = {
        {"face on", {0, 0, 0}, 1},
        // Turned away on its left: perspective must keep the quarters
        // where they are on the square.
        {"turned", {0, 55, 0}, 1},
        {"tilted and turned", {30, -40, 10}, 1},
    };
    for (const Case& c : cases) {
        TContext3D ctx = context();
        QMatrix4x4 m;
        m.rotate(c.turn.z(), 0, 0, 1);
        m.rotate(c.turn.y(), 0, 1, 0);
        m.rotate(c.turn.x(), 1, 0, 0);
        ctx.SetMatrix(m);
        ctx.DrawTexturedMesh(square(), quarters(), c.opacity);
        ASSERT_EQ(ctx.Records().size(), 1u);
        EXPECT_EQ(ctx.Records()[0].Kind, TDrawRecord3D::Mesh);
        ASSERT_TRUE(ctx.Records()[0].Texture);
        QImage image;
        RasterizeRecords(ctx, {}, image);
        EXPECT_EQ(at(image, ctx, m, {-0.5f, 0.5f, 0}), kRed) << c.name;
        EXPECT_EQ(at(image, ctx, m, {0.5f, 0.5f, 0}), kGreen) << c.name;
        EXPECT_EQ(at(image, ctx, m, {-0.5f, -0.5f, 0}), kBlue) << c.name;
        EXPECT_EQ(at(image, ctx, m, {0.5f, -0.5f, 0}), kYellow) << c.name;
        // Near the seam between the quarters on the far side, still the
        // right quarter: the picture is not stretched evenly over the
        // screen but over the square.
        EXPECT_EQ(at(image, ctx, m, {0.1f, 0.9f, 0}), kGreen) << c.name;
        EXPECT_EQ(at(image, ctx, m, {-0.1f, -0.9f, 0}), kBlue) << c.name;
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << c.name;
    }
}

TEST(Texture, APictureRepeatsBeyondItsEdges)
{
    TContext3D ctx = context();
    TMeshData3D twice = square();
    for (QPointF& t : twice.TexCoords) t = t * 2 - QPointF(1, 1); // -1..1
    ctx.DrawTexturedMesh(twice, quarters(), 1);
    QImage image;
    RasterizeRecords(ctx, {}, image);
    const QMatrix4x4 m;
    EXPECT_EQ(at(image, ctx, m, {-0.75f, 0.75f, 0}), kRed);
    EXPECT_EQ(at(image, ctx, m, {-0.25f, 0.75f, 0}), kGreen);
    EXPECT_EQ(at(image, ctx, m, {0.25f, 0.75f, 0}), kRed);
    EXPECT_EQ(at(image, ctx, m, {0.75f, -0.75f, 0}), kYellow);
}

TEST(Texture, ALitPictureIsShadedAndAHalfOpaqueOneShowsWhatIsUnder)
{
    TContext3D ctx = context();
    ctx.FillCube({0, 0, -1}, {4, 4, 0.1f}, 1, 0xFF000000);
    ctx.DrawTexturedMesh(square(), quarters(), 0.5);
    QImage image;
    RasterizeRecords(ctx, {}, image);
    // Half of red over black.
    const QRgb half = at(image, ctx, QMatrix4x4(), {-0.5f, 0.5f, 0});
    EXPECT_NEAR(qRed(half), 127, 1);
    EXPECT_EQ(qGreen(half), 0);
    // A light from the side: the ambient part and the share of the light.
    TContext3D lit = context();
    lit.DrawTexturedMesh(square(), quarters(), 1);
    TSceneLight3D light;
    light.Direction = QVector3D(-1, 0, -1).normalized();
    light.Color = 0xFF808080;
    RasterizeRecords(lit, {light}, image);
    const QRgb shaded = at(image, lit, QMatrix4x4(), {-0.5f, 0.5f, 0});
    EXPECT_NEAR(qRed(shaded), 255 * (0.3 + std::sqrt(0.5) * 128 / 255), 1.5);
    EXPECT_EQ(qGreen(shaded), 0);
}

TEST(Texture, AMeshShowsItsTextureFileAndItsColourWithoutAReadablePicture)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(quarters().save(good));
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    struct Case {
        QString file;
        bool withPoints;
        bool textured;
    };
    const Case cases[] = {
        {good, true, true},       {good, false, false}, // no texture points: its colour
        {garbage, true, false},   {dir.filePath(QStringLiteral("missing.png")), true, false},
        {QString(), true, false},
    };
    for (const Case& c : cases) {
        TMesh mesh;
        mesh.Data = square();
        if (!c.withPoints) mesh.Data.TexCoords.clear();
        mesh.MaterialColor = 0xFF123456;
        mesh.TextureFileName = c.file;
        TContext3D ctx = context();
        mesh.Render(ctx);
        ASSERT_EQ(ctx.Records().size(), 1u) << c.file.toStdString();
        const TDrawRecord3D& r = ctx.Records()[0];
        EXPECT_EQ(r.Texture != nullptr, c.textured) << c.file.toStdString();
        EXPECT_EQ(r.Color, c.textured ? 0xFFFFFFFFu : 0xFF123456u) << c.file.toStdString();
        if (c.textured) {
            EXPECT_EQ(r.Texture->pixel(0, 0), kRed);
        }
    }
    // Another name is read again.
    TMesh mesh;
    mesh.TextureFileName = garbage;
    EXPECT_TRUE(mesh.Texture().isNull());
    mesh.TextureFileName = good;
    EXPECT_EQ(mesh.Texture().size(), QSize(8, 8));
}

TEST(Texture, AModelFilesPictureShowsTheRightWayUp)
{
    QTemporaryDir dir;
    for (const char* f : {"quad.obj", "quad.mtl"})
        ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("ZUV_TEST_MODELS")).filePath(QString::fromLatin1(f)),
                                dir.filePath(QString::fromLatin1(f))));
    ASSERT_TRUE(quarters().save(dir.filePath(QStringLiteral("quad.png"))));
    TForm form;
    form.SetClientSize(200, 200);
    TViewport3D viewport(&form);
    viewport.SetParent(&form);
    viewport.SetBounds(0, 0, 200, 200);
    viewport.DesignCamera().Position = {0, 0, 5};
    auto* model = new TModel3D(&form);
    model->SetParent(&viewport);
    model->LoadFromFile(dir.filePath(QStringLiteral("quad.obj")));
    ASSERT_EQ(model->MeshCollection().size(), 1);
    const TMesh* mesh = model->MeshCollection().first();
    ASSERT_EQ(mesh->Data.TexCoords.size(), mesh->Data.Vertices.size());
    // The file's bottom left (0, 0) is the picture's bottom left here.
    for (size_t i = 0; i < mesh->Data.Vertices.size(); ++i) {
        const QVector3D v = mesh->Data.Vertices[i] + mesh->Position;
        const QPointF t = mesh->Data.TexCoords[i];
        EXPECT_EQ(t, QPointF(v.x() > 0 ? 1 : 0, v.y() > 0 ? 0 : 1)) << i;
    }
    const QImage image = viewport.RenderToImage();
    const TContext3D* ctx = viewport.GetContext();
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {-0.5f, 0.5f, 0}), kRed);
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {0.5f, -0.5f, 0}), kYellow);
}

TEST(Texture, ALayerShowsItsBitmapAndItsControlsOnItsRectangle)
{
    TForm form;
    form.SetClientSize(200, 200);
    TViewport3D viewport(&form);
    viewport.SetParent(&form);
    viewport.SetBounds(0, 0, 200, 200);
    viewport.DesignCamera().Position = {0, 0, 5};
    auto* layer = new TCustomLayer3D(&form);
    layer->SetParent(&viewport);
    layer->Width = 2;
    layer->Height = 2;
    layer->Resolution = 20; // a picture of 40 x 40
    layer->Fill = 0xFF000000;
    // A fill alone is a flat box.
    TContext3D plain = context();
    layer->Render(plain);
    ASSERT_EQ(plain.Records().size(), 1u);
    EXPECT_EQ(plain.Records()[0].Kind, TDrawRecord3D::FillCube);

    layer->Bitmap = quarters();
    auto* rectangle = new TRectangle(&form);
    rectangle->SetParent(layer);
    rectangle->SetBounds(30, 30, 10, 10); // the bottom right eighth...
    rectangle->Fill.Color = 0xFFFFFFFF;
    rectangle->Stroke.Kind = TBrushKind::None;
    const QImage picture = layer->MakePicture();
    ASSERT_EQ(picture.size(), QSize(40, 40));
    EXPECT_EQ(picture.pixel(5, 5), kRed);
    EXPECT_EQ(picture.pixel(35, 35), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(25, 25), kYellow);

    const QImage image = viewport.RenderToImage();
    const TContext3D* ctx = viewport.GetContext();
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {-0.5f, 0.5f, 0}), kRed);
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {0.5f, 0.5f, 0}), kGreen);
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {0.75f, -0.75f, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(at(image, *ctx, QMatrix4x4(), {0.25f, -0.25f, 0}), kYellow);

    // A huge layer keeps its picture within bounds; an empty one has none.
    layer->Width = 1e6;
    EXPECT_EQ(layer->MakePicture().size(), QSize(TCustomLayer3D::MaxPictureSide, 40));
    layer->Width = 0;
    EXPECT_TRUE(layer->MakePicture().isNull());
    TContext3D none = context();
    layer->Render(none);
    EXPECT_TRUE(none.Records().empty());
}

} // namespace
} // namespace Zuv
