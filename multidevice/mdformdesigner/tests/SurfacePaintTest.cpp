// What the surface paints while the form renders: the grid tile and its
// dots, corner marks of four screen pixels on designed controls, and
// dashed outlines around 3D objects in the viewport's context.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include "hostdesign/DesignerDevices.h"
#include "zuv/Objects3D.h"

#include <algorithm>

using namespace ZuvSurface;

namespace {

struct SurfacePaint : SurfaceFixture {
    SurfacePaint()
    {
        form.Fill.Kind = Zuv::TBrushKind::Solid;
        form.Fill.Color = 0xFFFFFFFF;
    }
    QImage paint()
    {
        Zuv::TBitmap bitmap;
        form.PaintToBitmap(bitmap);
        return bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    }
    void gridSize(int size, bool shown = true)
    {
        TDesignerOptions options;
        options.GridSizeX = options.GridSizeY = size;
        options.DisplayGrid = shown;
        self->ApplyDesignerOptions(options);
    }
};

TEST_F(SurfacePaint, TheGridIsATileOfTenStepsWithADotAtEachStep)
{
    struct Case {
        int size;
        bool shown;
    } cases[] = {{8, true}, {10, true}, {8, false}};
    for (const Case& c : cases) {
        gridSize(c.size, c.shown);
        const QImage image = paint();
        // A dot darkens the white form by half; between dots it is white.
        const QRgb dot = image.pixel(3 * c.size, 2 * c.size), between = image.pixel(3 * c.size + 1, 2 * c.size + 1);
        EXPECT_EQ(between, 0xFFFFFFFFu) << c.size;
        if (!c.shown) {
            EXPECT_EQ(dot, 0xFFFFFFFFu) << c.size;
            continue;
        }
        EXPECT_NEAR(qRed(dot), 127, 2) << c.size;
        EXPECT_EQ(qAlpha(dot), 255) << c.size;
        // The tile: ten steps each way, dots at the steps only.
        const QImage tile = self->GridImage().Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(tile.size(), QSize(10 * c.size, 10 * c.size)) << c.size;
        EXPECT_EQ(tile.pixel(c.size, 9 * c.size), 0x80000000u) << c.size;
        EXPECT_EQ(tile.pixel(c.size + 1, 9 * c.size), 0u) << c.size;
        // Tiles repeat past the first one (the form is 400 by 300).
        EXPECT_NEAR(qRed(image.pixel(10 * c.size + 2 * c.size, 10 * c.size)), 127, 2) << c.size;
    }
}

TEST_F(SurfacePaint, DesignedControlsGetCornerMarksOfFourScreenPixels)
{
    gridSize(8, false);
    add(QStringLiteral("Plain1"), nullptr, 101, 101, 40, 20);
    Zuv::TLayout* scaled = add(QStringLiteral("Scaled1"), nullptr, 201, 151, 40, 20);
    scaled->GetScale().SetPoint({2, 2});
    const QImage image = paint();
    struct Case {
        const char* name;
        QPoint topLeft;
        QSize onScreen;
    } cases[] = {{"plain", {101, 101}, {40, 20}}, {"scaled by 2", {201, 151}, {80, 40}}};
    for (const Case& c : cases) {
        const int right = c.topLeft.x() + c.onScreen.width(), bottom = c.topLeft.y() + c.onScreen.height();
        for (const QPoint& inMark :
             {c.topLeft, QPoint(c.topLeft.x() + 3, c.topLeft.y() + 3), QPoint(right - 1, c.topLeft.y()),
              QPoint(right - 4, bottom - 4), QPoint(c.topLeft.x(), bottom - 1)})
            EXPECT_EQ(image.pixel(inMark), 0xFF000000u) << c.name << " " << inMark.x() << "," << inMark.y();
        for (const QPoint& outside : {QPoint(c.topLeft.x() + 4, c.topLeft.y()),
                                      QPoint(c.topLeft.x(), c.topLeft.y() + 4), QPoint(right - 5, bottom - 1)})
            EXPECT_EQ(image.pixel(outside), 0xFFFFFFFFu) << c.name << " " << outside.x() << "," << outside.y();
    }
    // The root itself gets none.
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
}

TEST(DashedLines, AnEdgeIsCutIntoEqualPartsWhoseFirstHalvesAreDrawn)
{
    struct Case {
        double length, dash;
        int dashes;
    } cases[] = {{10, 1, 6}, {10, 3, 2}, {1, 3, 1}, {0, 1, 1}, {10, 0, 0}};
    for (const Case& c : cases) {
        const auto dashes = DashedEdge({0, 0, 0}, {float(c.length), 0, 0}, c.dash);
        ASSERT_EQ(int(dashes.size()), c.dashes) << c.length << "/" << c.dash;
        const double part = c.dashes ? c.length / c.dashes : 0;
        for (int k = 0; k < c.dashes; ++k) {
            EXPECT_NEAR(dashes[size_t(k)].first.x(), k * part, 1e-5);
            EXPECT_NEAR(dashes[size_t(k)].second.x(), k * part + part / 2, 1e-5);
        }
    }
    // A box: twelve edges' dashes in one buffer of pairs.
    const Zuv::TMeshData3D box = DashedBox({0, 0, 0}, {2, 2, 0.01f}, 1);
    // Edges of 2 give 2 dashes each (eight of them), edges of 0.01 one.
    EXPECT_EQ(box.Vertices.size(), size_t(2 * (8 * 2 + 4 * 1)));
    EXPECT_EQ(box.Indices.size(), box.Vertices.size());
}

TEST_F(SurfacePaint, ThreeDObjectsGetDashedOutlinesInTheViewportsContext)
{
    auto* viewport = add<Zuv::TViewport3D>(QStringLiteral("Viewport1"), nullptr, 0, 0, 320, 240);
    auto* flat = new Zuv::TDummy(&form);
    flat->SetParent(viewport);
    flat->Width = 2;
    flat->Height = 2;
    flat->Depth = 0;
    auto* layer = new Zuv::TAbstractLayer3D(&form);
    layer->SetParent(viewport);
    layer->Width = 2;
    layer->Height = 1;
    // The form's designer hook is asked for the marks of each designed
    // object while the viewport renders.
    flat->SetDesign(true);
    layer->SetDesign(true);
    GizmoSizes().Point = 1; // dashes of 0.5
    Zuv::TContext3D context(320, 240, QMatrix4x4(), 45);
    viewport->RenderTo(context);
    ASSERT_EQ(context.Records().size(), 2u);
    const Zuv::TDrawRecord3D& box = context.Records()[0];
    const Zuv::TDrawRecord3D& rectangle = context.Records()[1];
    EXPECT_EQ(box.Kind, Zuv::TDrawRecord3D::Lines);
    EXPECT_EQ(box.Color, 0xFF000000u);
    // A flat object still gets a box 0.01 deep: edges of 2.01 give three
    // dashes (eight edges), those of 0.01 one (four).
    EXPECT_EQ(box.Vertices, DashedBox({0, 0, 0}, {2.01f, 2.01f, 0.01f}, 0.5).Vertices.size());
    EXPECT_EQ(box.Vertices, 2 * (8 * 3 + 4 * 1));
    EXPECT_EQ(rectangle.Kind, Zuv::TDrawRecord3D::Lines);
    // The layer's rectangle from (0, 0) to (2, 1): 3 + 2 + 3 + 2 dashes.
    EXPECT_EQ(rectangle.Vertices, 2 * 10);
    EXPECT_EQ(rectangle.Matrix, layer->AbsoluteMatrix());
    // Around the layer's centre, where the layer draws itself.
    ASSERT_TRUE(rectangle.Data);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const QVector3D& v : rectangle.Data->Vertices) {
        left = std::min(left, v.x());
        right = std::max(right, v.x());
        top = std::min(top, v.y());
        bottom = std::max(bottom, v.y());
    }
    EXPECT_FLOAT_EQ(left, -1);
    EXPECT_FLOAT_EQ(right, 1);
    EXPECT_FLOAT_EQ(top, -0.5f);
    EXPECT_FLOAT_EQ(bottom, 0.5f);
    // Outside rendering there is no context to draw into.
    self->DrawSelectionMarks(flat);
    EXPECT_EQ(context.Records().size(), 2u);
    GizmoSizes() = {};
}

// The designed form's view: a device, its mask and its picture.
class TDeviceView : public TInterfacedObject, public IViewDesignSupport {
public:
    KX_INTERFACES(IViewDesignSupport)
    int GetOrientation() override { return doLandscapeLeft; }
    QString GetDeviceName() override { return device; }
    bool GetIsView() override { return true; }
    int GetOSFamily() override { return 3; }
    bool GetHasFixedSize() override { return true; }
    QImage GetViewBackground() override { return background; }
    QImage GetViewMask() override { return mask; }
    void Rotate() override {}
    void ToggleBackground() override {}
    void SetMasterStyle(int) override {}
    int GetMasterStyle() override { return 0; }
    QString device = QStringLiteral("Slate");
    QImage mask, background;
};

// A form framed by the "Slate" device: a half-transparent red mask of the
// screen's size, and a picture whose screen part (at 30, 20 in landscape)
// is blue and the rest green.
struct FramedSurface : SurfacePaint {
    IPtr<TDeviceView> view{new TDeviceView};
    FramedSurface()
    {
        gridSize(8, false);
        view->mask = QImage(40, 30, QImage::Format_ARGB32);
        view->mask.fill(QColor(255, 0, 0, 128));
        view->background = QImage(120, 90, QImage::Format_ARGB32);
        view->background.fill(Qt::green);
        for (int x = 30; x < 70; ++x)
            for (int y = 20; y < 50; ++y) view->background.setPixel(x, y, qRgb(0, 0, 255));
        form.SetController(IPtr<IInterface>(static_cast<IViewDesignSupport*>(view.get())));
        kx::clearDesignerDevices();
        IPtr<IOTADesignerDevice> slate = kx::makeDesignerDevice(QStringLiteral("Slate"), QStringLiteral("Slate"),
                                                                TOTADeviceFormFactor(0), TOTAOSFamily(3), true);
        TOTADeviceLayout landscape;
        landscape.Enabled = true;
        landscape.Left = 30;
        landscape.Top = 20;
        landscape.Width = 40;
        landscape.Height = 30;
        Supports<IOTADesignerDeviceEditor>(slate)->SetLayout(doLandscapeLeft, landscape);
        kx::changeDesignerDevice(slate);
    }
    ~FramedSurface() override
    {
        form.SetController({});
        kx::clearDesignerDevices();
    }
};

TEST_F(FramedSurface, AFormInADeviceIsFramedByItsMaskAndTheScreenPartOfItsPicture)
{
    struct Case {
        const char* name;
        QString device;
        bool withBackground;
        QRgb expected;
    } cases[] = {
        {"mask, then the screen part of the picture", QStringLiteral("Slate"), true, 0xFF0000FFu},
        {"the mask alone", QStringLiteral("Slate"), false, 0xFFFF7F7Fu},
        {"a device the service does not know", QStringLiteral("Unknown"), true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        view->device = c.device;
        const QImage saved = view->background;
        if (!c.withBackground) view->background = QImage();
        const QImage image = paint();
        view->background = saved;
        for (const QPoint& at : {QPoint(1, 1), QPoint(200, 150), QPoint(398, 298)}) {
            const QRgb p = image.pixel(at);
            EXPECT_NEAR(qRed(p), qRed(c.expected), 2) << c.name;
            EXPECT_NEAR(qGreen(p), qGreen(c.expected), 2) << c.name;
            EXPECT_NEAR(qBlue(p), qBlue(c.expected), 2) << c.name;
        }
    }
}

TEST_F(FramedSurface, AThreeDFormIsFramedByATexturedQuadInItsContext)
{
    for (const QString& device : {QStringLiteral("Slate"), QStringLiteral("Unknown")}) {
        view->device = device;
        Zuv::TContext3D context(400, 300, QMatrix4x4(), 45);
        const QObject* before = context.parent();
        self->Decorate(&context);
        EXPECT_EQ(context.parent(), before);
        if (device != QLatin1String("Slate")) {
            EXPECT_TRUE(context.Records().empty()) << "a device the service does not know paints nothing";
            continue;
        }
        ASSERT_EQ(context.Records().size(), 1u);
        const Zuv::TDrawRecord3D& r = context.Records().front();
        EXPECT_EQ(r.Kind, Zuv::TDrawRecord3D::ScreenQuad);
        ASSERT_TRUE(r.Data && r.Texture);
        EXPECT_EQ(r.Data->Vertices, (std::vector<QVector3D>{{0, 0, 0}, {41, 0, 0}, {41, 31, 0}, {0, 31, 0}}));
        EXPECT_EQ(r.Data->TexCoords, (std::vector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
        EXPECT_EQ(r.Data->Indices, (std::vector<int>{0, 1, 3, 3, 1, 2}));
        EXPECT_DOUBLE_EQ(r.Opacity, 1);
        // The texture, one pixel larger than the mask each way, has the
        // mask and then the screen part of the picture (blue) drawn over
        // the form's size from its corner.
        const QImage texture = r.Texture->convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(texture.size(), QSize(41, 31));
        EXPECT_EQ(texture.pixel(3, 3), 0xFF0000FFu);
        // Nothing went onto the 2D canvas.
        EXPECT_EQ(form.Canvas(), nullptr);
    }
}

} // namespace

namespace {

// A designed 3D form shows its scene over its colour, never the grid.
TEST(SurfacePaint3D, AThreeDFormGetsNoGridEvenWithTheGridShown)
{
    Zuv::TForm3D form;
    form.SetName(QStringLiteral("Form3D1"));
    form.SetClientSize(200, 160);
    form.SetDesign(true, true);
    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
    IPtr<IComponentDesignSurface> surface =
        ZuvSurface::GetZuvDesignSurface(hostForm, &form, &form, nullptr, {}, designer.get());
    auto* self = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface.get());
    ASSERT_NE(self, nullptr);
    ASSERT_TRUE(form.Designer());
    TDesignerOptions options;
    options.GridSizeX = options.GridSizeY = 8;
    options.DisplayGrid = true;
    self->ApplyDesignerOptions(options);
    Zuv::TBitmap bitmap;
    form.PaintToBitmap(bitmap);
    const QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 200; x += 8)
        for (int y = 0; y < 160; y += 8) ASSERT_EQ(image.pixel(x, y), 0xFFFFFFFFu) << x << " " << y;
    self->Close();
}

} // namespace
