// A designed 3D form on a real X display: a red cube selected, so that the
// design surface shows its gizmo, a layer with a 2D control beside it, and
// a light; the screen is saved as a picture for a person and for the pixel
// checks of the screenshot tests.
//     mdformdesigner3dshots <folder>
// writes <folder>/form3d-gizmo.png and prints
//     shot <file> <client's screen x> <client's screen y> <client width> <client height>
//     camera <position x y z> <forward x y z> <up x y z> <angle of view>
//     <name> <x> <y> <z>
// the last for the cube's and the layer's centres and each rotation point
// of the gizmo (rotateX, rotateY, rotateZ), in the world.
#include "mdformdesigner/ZuvGrabHandles.h"
#include "mdformdesigner/ZuvGrabHandles3D.h"
#include "mdformdesigner/ZuvRootDesigner.h"
#include "mdformdesigner/ZuvSurface.h"

#include "hostdesign/PropertyEditors.h"
#include "zuv/Forms.h"
#include "zuv/Model3D.h"
#include "zuv/Shapes.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

void settle(int Milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(Milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const char* name, const QVector3D& v)
{
    std::printf("%s %.6f %.6f %.6f\n", name, double(v.x()), double(v.y()), double(v.z()));
}

// A cube of 2 as mesh data, corner i at bit 0 for +x, 1 for +y, 2 for +z.
Zuv::TMeshData3D cubeData()
{
    Zuv::TMeshData3D m;
    for (int i = 0; i < 8; ++i)
        m.Vertices.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    m.Indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mdformdesigner3dshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    Zuv::TForm3D form;
    form.SetName(QStringLiteral("Form3D1"));
    form.Caption = QStringLiteral("3D form");
    form.SetClientSize(480, 360);
    form.Color = 0xFFE8E8E8;
    form.SetDesign(true, true);
    // Seen from the upper right front, so that no rotation point hides
    // behind the cube.
    form.DesignCamera().Position = {12, 8, 10};
    form.DesignCamera().RotationAngle = {-27.2f, 50.5f, 0};

    auto* light = new Zuv::TLight(&form);
    light->SetName(QStringLiteral("Light1"));
    light->SetParent(&form);
    light->RotationAngle = {-40, 30, 0};
    auto* cube = new Zuv::TCustomMesh(&form);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetParent(&form);
    cube->Data = cubeData();
    cube->Width = cube->Height = cube->Depth = 2;
    cube->MaterialColor = 0xFFD02020;
    auto* layer = new Zuv::TCustomLayer3D(&form);
    layer->SetName(QStringLiteral("Layer3D1"));
    layer->SetParent(&form);
    layer->Position = {-1, 0, -5};
    layer->Width = 4;
    layer->Height = 3;
    layer->Resolution = 40;
    layer->Fill = 0xFFFFFFFF;
    auto* label = new Zuv::TRectangle(&form);
    label->SetName(QStringLiteral("Rectangle1"));
    label->SetParent(layer);
    label->SetBounds(40, 30, 80, 60);
    label->Fill.Color = 0xFF20A040;
    for (TZuvObject* o : {static_cast<TZuvObject*>(light), static_cast<TZuvObject*>(cube),
                          static_cast<TZuvObject*>(layer), static_cast<TZuvObject*>(label)})
        o->SetDesign(true, true);

    IPtr<TRootDesigner> designer(new TRootDesigner(&form));
    IPtr<IHostForm> hostForm(new ZuvRootDesigner::TZuvHostFormWrapper(&form, {}));
    IPtr<IComponentDesignSurface> surface =
        ZuvSurface::GetZuvDesignSurface(hostForm, &form, &form, nullptr, {}, designer.get());
    auto* self = dynamic_cast<ZuvSurface::TZuvDesignSurface*>(surface.get());
    if (!self) return 2;
    designer->OnSelectionChanged = [self](const IPtr<IDesignerSelections>&) { self->SelectionChanged(); };
    designer->SelectComponent(cube);
    ZuvSurface::TGizmo3D* gizmo = self->Handles() ? self->Handles()->Gizmo() : nullptr;
    if (!gizmo || !gizmo->Box() || !gizmo->Box()->Visible) {
        std::fprintf(stderr, "the gizmo does not show\n");
        return 1;
    }

    form.Show();
    form.Window().raise();
    settle(600);
    form.Invalidate();
    settle(300);
    const QPoint origin = form.Window().mapToGlobal(QPoint(0, 0));
    const QString file = QDir(folder).filePath(QStringLiteral("form3d-gizmo.png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file)) return 1;
    std::printf("shot %s %d %d %d %d\n", qPrintable(file), origin.x(), origin.y(), form.ClientWidth(),
                form.ClientHeight());
    const Zuv::TCamera& camera = form.CurrentCamera();
    const QVector3D eye = camera.LocalToAbsolute3D({0, 0, 0});
    const QVector3D forward = camera.LocalToAbsoluteDirection({0, 0, -1}).normalized();
    const QVector3D up = camera.LocalToAbsoluteDirection({0, 1, 0}).normalized();
    std::printf("camera %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", double(eye.x()), double(eye.y()),
                double(eye.z()), double(forward.x()), double(forward.y()), double(forward.z()), double(up.x()),
                double(up.y()), double(up.z()), camera.AngleOfView);
    print("cube", cube->LocalToAbsolute3D({0, 0, 0}));
    print("layer", layer->LocalToAbsolute3D({0, 0, 0}));
    const char* names[] = {"rotateX", "rotateY", "rotateZ"};
    for (int i = 0; i < ZuvSurface::TGizmo3D::RotateCount; ++i)
        if (ZuvSurface::TSelectionPoint3D* p = gizmo->Rotate(ZuvSurface::TGizmo3D::TRotate(i)); p && p->Visible)
            print(names[i], p->LocalToAbsolute3D({0, 0, 0}));
    std::fflush(stdout);
    designer->OnSelectionChanged = nullptr;
    self->Close();
    form.Hide();
    return 0;
}
