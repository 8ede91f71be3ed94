// A designed 3D form: its own 3D objects are found under the mouse,
// selected by a click, get the gizmo in the form's scene (dragged with the
// form's own mouse messages) and their outlines when the form renders.
#include "SurfaceFixture.h"

#include "mdformdesigner/ZuvGrabHandles3D.h"

#include "kxtest/QtPrinters.h"
#include "zuv/Forms.h"

#include <algorithm>
#include <cmath>

using namespace ZuvSurface;

namespace {

struct Form3DSurface : SurfaceFixtureOf<Zuv::TForm3D> {
    Zuv::TDummy* cube(const QString& name, QVector3D at, double size)
    {
        auto* c = new Zuv::TDummy(&form);
        c->SetName(name);
        c->SetParent(&form);
        c->Position = at;
        c->Width = c->Height = c->Depth = size;
        c->SetDesign(true, true);
        return c;
    }
    QPoint pixel(QVector3D world)
    {
        const QPointF p = form.GetContext()->WorldToScreen(Zuv::TProjection::Camera, world);
        return {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
};

TEST_F(Form3DSurface, AClickSelectsAnObjectOfTheFormAndItsGizmoDragsIt)
{
    Zuv::TDummy* big = cube(QStringLiteral("Big"), {0, 0, 0}, 4);
    Zuv::TDummy* small = cube(QStringLiteral("Small"), {6, 4, 0}, 1);
    TGizmo3D* gizmo = self->Handles()->Gizmo();
    ASSERT_TRUE(gizmo);
    const QPointF start = form.GetContext()->WorldToScreen(Zuv::TProjection::Camera, small->Position);
    const QPoint atSmall = pixel(small->Position);
    EXPECT_EQ(self->ControlUnder(atSmall), small);
    EXPECT_EQ(self->ControlUnder({2, 2}), nullptr);

    // A click on the small cube selects it; the gizmo stands in the form.
    send(Zuv::WM_LBUTTONDOWN, atSmall, Zuv::MK_LBUTTON);
    send(Zuv::WM_LBUTTONUP, atSmall);
    ASSERT_EQ(selection(), QList<TPersistent*>{small});
    EXPECT_TRUE(gizmo->Box()->Visible);
    EXPECT_EQ(gizmo->Box()->Parent(), &form);
    EXPECT_EQ(gizmo->Control(), small);
    EXPECT_EQ(self->ControlUnder(atSmall), gizmo->Box());
    // The gizmo's sizes come from the form's camera and client size.
    const Zuv::TContext3D* context = form.GetContext();
    const double diagonal = (context->Projection()(0, 0) + context->Projection()(1, 1)) / 2;
    const double k = (QVector3D(6, 4, 0) - QVector3D(0, 0, 20)).length() * 0.15 / diagonal * 500 / 350;
    EXPECT_NEAR(GizmoSizes().Point, 0.25 * k, 1e-5);

    // Dragging the box with the form's mouse moves the cube with the
    // pointer at constant depth and changes the design.
    designer->ResetModified();
    const QPoint to = atSmall + QPoint(-30, 20);
    drag(atSmall, to);
    EXPECT_EQ(form.Captured3D(), nullptr);
    EXPECT_TRUE(designer->IsModified());
    EXPECT_NEAR(small->Position.z(), 0, 1e-4);
    const QPointF now = form.GetContext()->WorldToScreen(Zuv::TProjection::Camera, small->Position);
    EXPECT_NEAR(now.x() - start.x(), to.x() - atSmall.x(), 0.05);
    EXPECT_NEAR(now.y() - start.y(), to.y() - atSmall.y(), 0.05);
    EXPECT_EQ(gizmo->Box()->Position, small->Position);
    EXPECT_EQ(selection(), QList<TPersistent*>{small});

    // A click on the other cube selects it.
    const QPoint atBig = pixel({-1.5f, -1.5f, 2});
    send(Zuv::WM_LBUTTONDOWN, atBig, Zuv::MK_LBUTTON);
    send(Zuv::WM_LBUTTONUP, atBig);
    EXPECT_EQ(selection(), QList<TPersistent*>{big});
    EXPECT_EQ(gizmo->Control(), big);
    // Clicking where nothing is selects the form.
    send(Zuv::WM_LBUTTONDOWN, {2, 2}, Zuv::MK_LBUTTON);
    send(Zuv::WM_LBUTTONUP, {2, 2});
    EXPECT_EQ(selection(), QList<TPersistent*>{&form});
    EXPECT_FALSE(gizmo->Box()->Visible);
    GizmoSizes() = {};
}

TEST_F(Form3DSurface, TheFormsObjectsGetOutlinesAndTheSelectedOneItsGizmoWhenTheFormRenders)
{
    Zuv::TDummy* big = cube(QStringLiteral("Big"), {0, 0, 0}, 4);
    designer->SelectComponent(big);
    TGizmo3D* gizmo = self->Handles()->Gizmo();
    ASSERT_TRUE(gizmo->Box()->Visible);
    std::unique_ptr<Zuv::TContext3D> context = form.MakeContext();
    form.RenderTo(*context);
    const auto& records = context->Records();
    // The cube's dashed outline under its own matrix.
    const auto outline = std::find_if(records.begin(), records.end(), [&](const Zuv::TDrawRecord3D& r) {
        return r.Kind == Zuv::TDrawRecord3D::Lines && r.Color == 0xFF000000u && r.Matrix == big->AbsoluteMatrix();
    });
    ASSERT_NE(outline, records.end());
    EXPECT_EQ(outline->Vertices,
              int(DashedBox({0, 0, 0}, {4.01f, 4.01f, 4.01f}, GizmoSizes().Point / 2).Vertices.size()));
    // The gizmo: the box's three navy lines and its points' cubes.
    const auto navyLines = std::count_if(records.begin(), records.end(), [](const Zuv::TDrawRecord3D& r) {
        return r.Kind == Zuv::TDrawRecord3D::Line && r.Color == 0xFF000080u;
    });
    EXPECT_EQ(navyLines, 3);
    const auto points = std::count_if(records.begin(), records.end(), [](const Zuv::TDrawRecord3D& r) {
        return r.Kind == Zuv::TDrawRecord3D::FillCube && (r.Color == 0xFF00BFFFu || r.Color == 0xFFFF0000u);
    });
    // Three face points and three rotation points are shown.
    EXPECT_EQ(points, 6);
    // And the picture has the outline's black over the form's white.
    const QImage picture = form.RenderToImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(std::count_if(reinterpret_cast<const QRgb*>(picture.constBits()),
                            reinterpret_cast<const QRgb*>(picture.constBits()) + picture.width() * picture.height(),
                            [](QRgb c) { return qGray(c) < 40; }),
              100);
    GizmoSizes() = {};
}

} // namespace
