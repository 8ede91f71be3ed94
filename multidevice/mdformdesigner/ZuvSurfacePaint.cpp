// What the design surface paints through the form's designer hook: the
// grid of 2D forms, corner marks on controls, dashed outlines around 3D
// objects, and the device frame around 2D and 3D forms.
#include "mdformdesigner/ZuvSurface.h"

#include "mdformdesigner/ZuvGrabHandles3D.h"

#include "hostdesign/DesignerDevices.h"
#include "zuv/Objects3D.h"

#include <cmath>

namespace ZuvSurface {

// Splits the edge into n + 1 equal steps and draws the first half of each. For length 10 and L =
// 2, parts is 5 and n is 2, giving three dashes: 0 to 1.67, 3.33 to 5 and 6.67 to 8.33. The edge
// thus starts with a dash and ends with a gap, and the dash length is only close to L.
std::vector<std::pair<QVector3D, QVector3D>> DashedEdge(const QVector3D& P, const QVector3D& Q, double L)
{
    std::vector<std::pair<QVector3D, QVector3D>> out;
    // Written as a negation so that NaN is turned away along with zero and negative lengths.
    if (!(L > 0)) return out;
    const double length = (Q - P).length();
    const double parts = std::trunc(length / L);
    // A bound on the dashes keeps a tiny dash length from filling memory.
    if (!std::isfinite(parts) || parts > 1e6) return out;
    // An edge shorter than 2 * L gives n = 0 and still gets one dash, over its first half.
    const int n = int(parts) / 2;
    const QVector3D d = Q - P;
    out.reserve(size_t(n) + 1);
    for (int k = 0; k <= n; ++k)
        out.emplace_back(P + d * float(double(k) / (n + 1)), P + d * float(double(2 * k + 1) / (2.0 * (n + 1))));
    return out;
}

Zuv::TMeshData3D DashedBox(const QVector3D& Centre, const QVector3D& Size, double L)
{
    Zuv::TMeshData3D lines;
    const QVector3D h = Size / 2;
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+x, -y,
    // +z).
    auto corner = [&](int i) {
        return Centre + QVector3D(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(), i & 4 ? h.z() : -h.z());
    };
    // The twelve edges: corners differing in one bit.
    for (int a = 0; a < 8; ++a)
        for (int bit : {1, 2, 4}) {
            // Each edge is taken from the end whose bit is clear, such as 1 to 3 for bit 2.
            // Without the test it would be drawn twice, 24 edges instead of 12.
            if (a & bit) continue;
            for (const auto& [from, to] : DashedEdge(corner(a), corner(a | bit), L)) {
                // Every dash adds two vertices of its own and their two indices, so the list reads
                // as separate segments and not as a connected line. The index must be taken before
                // its vertex is appended.
                lines.Indices.push_back(int(lines.Vertices.size()));
                lines.Vertices.push_back(from);
                lines.Indices.push_back(int(lines.Vertices.size()));
                lines.Vertices.push_back(to);
            }
        }
    return lines;
}

void TZuvDesignSurface::PaintGrid()
{
    auto* form = dynamic_cast<Zuv::TForm*>(form_.data());
    if (!DisplayGrid() || !form) return;
    // A grid size of zero or less becomes 1, which keeps the tile from being empty and the
    // divisions below from dividing by zero.
    const int gx = std::max(1, GridSize().width()), gy = std::max(1, GridSize().height());
    // The tile holds ten by ten grid cells and is rebuilt only when the grid size changes. A grid
    // of 8 by 8 makes an 80 by 80 tile with dots at 0, 8 and so on up to 72, so repeated tiles
    // continue the pattern without a seam.
    if (gridImage_.Width() != gx * 10 || gridImage_.Height() != gy * 10) {
        gridImage_.SetSize(gx * 10, gy * 10);
        gridImage_.Clear(Zuv::TAlphaColors::Null);
        Zuv::TBitmapData data;
        if (gridImage_.Map(Zuv::TMapAccess::Write, data)) {
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j) data.SetPixel(i * gx, j * gy, 0x80000000);
            gridImage_.Unmap(data);
        }
    }
    Zuv::TCanvas* canvas = form->Canvas();
    if (!canvas || gridImage_.IsEmpty()) return;
    const int tw = gridImage_.Width(), th = gridImage_.Height();
    const Zuv::TRectF whole(0, 0, tw, th);
    // The extra tile covers the remainder at the right and bottom: for a client width of 200 and
    // 80 wide tiles, c runs from 0 to 3 and reaches 320.
    for (int c = 0; c <= form->ClientWidth() / tw + 1; ++c)
        for (int r = 0; r <= form->ClientHeight() / th + 1; ++r)
            canvas->DrawBitmap(gridImage_, whole, Zuv::TRectF(c * tw, r * th, tw, th), 1, true);
}

void TZuvDesignSurface::DrawSelectionMarks(TZuvObject* object)
{
    if (!object) return;
    constexpr quint32 kBlack = 0xFF000000;
    if (auto* control = dynamic_cast<Zuv::TControl*>(object)) {
        // Neither the root nor the surface's own design tools.
        if (control == RootComponent() || control->TagObject == static_cast<QObject*>(&toolTag_)) return;
        if (IPtr<Zuv::IDesignerControl> tool = Supports<Zuv::IDesignerControl>(control);
            tool && tool->IsDesignerControl())
            return;
        auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
        Zuv::TCanvas* canvas = form ? form->Canvas() : nullptr;
        if (!canvas) return;
        double mx = 4, my = 4;
        if (IPtr<Zuv::IRotatedControl> rotated = Supports<Zuv::IRotatedControl>(control)) {
            // The marks are drawn under the control's matrix, which scales them too. Dividing by
            // the control's scale cancels that: at scale 2 a mark is 2 units wide and appears as
            // 4. A scale of zero is left out to avoid the division.
            const double sx = rotated->GetScale().X(), sy = rotated->GetScale().Y();
            if (sx != 0) mx /= sx;
            if (sy != 0) my /= sy;
        }
        const QTransform outer = canvas->Matrix();
        // Qt applies the left factor first: control coordinates go to the form and then through
        // whatever matrix the canvas already had.
        canvas->SetMatrix(control->AbsoluteMatrix() * outer);
        canvas->Fill.Kind = Zuv::TBrushKind::Solid;
        canvas->Fill.Color = kBlack;
        const double w = control->Width(), h = control->Height();
        // The marks lie inside the control, so at width 100 and mx = 4 the right-hand ones start
        // at 96.
        for (const QPointF& at : {QPointF(0, 0), QPointF(w - mx, 0), QPointF(w - mx, h - my), QPointF(0, h - my)})
            canvas->FillRect(Zuv::TRectF(at.x(), at.y(), mx, my), 0, 0, 1);
        canvas->SetMatrix(outer);
        return;
    }
    auto* object3D = dynamic_cast<Zuv::TControl3D*>(object);
    Zuv::IViewport3D* viewport = object3D ? object3D->Viewport() : nullptr;
    Zuv::TContext3D* context = viewport ? viewport->GetRenderingContext() : nullptr;
    // A 3D object outside a viewport, or one whose viewport has no rendering context, gets no
    // outline; an object that is neither 2D nor 3D ends here as well.
    if (!context) return;
    const double dash = GizmoSizes().Point / 2;
    const QMatrix4x4 outer = context->CurrentMatrix();
    context->SetMatrix(object3D->AbsoluteMatrix());
    const float w = float(object3D->Width), h = float(object3D->Height), d = float(object3D->Depth);
    if (dynamic_cast<Zuv::TAbstractLayer3D*>(object3D)) {
        // The flat rectangle of W by H around the layer's centre, where the
        // layer draws itself (a rectangle from (0, 0, 0) to (W, H, 0) would
        // stand half a layer off the layer a person sees).
        Zuv::TMeshData3D lines;
        const QVector3D corners[] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
        // The modulo joins the last corner to the first, closing the rectangle.
        for (int i = 0; i < 4; ++i)
            for (const auto& [from, to] : DashedEdge(corners[i], corners[(i + 1) % 4], dash)) {
                lines.Indices.push_back(int(lines.Vertices.size()));
                lines.Vertices.push_back(from);
                lines.Indices.push_back(int(lines.Vertices.size()));
                lines.Vertices.push_back(to);
            }
        context->DrawLines(lines, 1, kBlack);
    } else {
        // The box is 0.005 larger on each side, so its lines lie just outside the faces of the
        // object and not within them.
        context->DrawLines(DashedBox({0, 0, 0}, {w + 0.01f, h + 0.01f, d + 0.01f}, dash), 1, kBlack);
    }
    // The context is shared with the rest of the painting, so its matrix has to be put back, as
    // the canvas matrix is above.
    context->SetMatrix(outer);
}

// Draws the device frame stretched to the container's client area. The mask goes first and the
// background over it. A 3D context gets both through a texture, and any other context, null
// included, leads to the container's canvas.
void TZuvDesignSurface::Decorate(QObject* context)
{
    IPtr<IViewDesignSupport> view = Supports<IViewDesignSupport>(outermostForm());
    IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    if (!view || !services) return;
    const QImage mask = view->GetViewMask();
    // The mask gives the size of all that follows, so without one there is no frame to draw.
    if (mask.isNull()) return;
    IPtr<IOTADesignerDevice> device = services->GetDevice(view->GetDeviceName());
    if (!device) return;
    const TOTADeviceLayout layout = device->GetLayout(TOTADeviceOrientation(view->GetOrientation()));
    const QImage background = view->GetViewBackground();
    const int w = mask.width(), h = mask.height();
    auto* container = dynamic_cast<Zuv::TCustomForm*>(container_.data());

    // A 3D form: the frame as a texture on a quad over the whole view.
    if (auto* context3D = dynamic_cast<Zuv::TContext3D*>(context)) {
        // Without a container the picture is drawn at the mask's own size.
        const Zuv::TRectF target(0, 0, container ? container->ClientWidth() : w,
                                 container ? container->ClientHeight() : h);
        Zuv::TBitmap texture(w + 1, h + 1);
        Zuv::TCanvas& canvas = texture.Canvas();
        if (!canvas.BeginScene()) return;
        Zuv::TBitmap picture;
        picture.SetImage(mask);
        canvas.DrawBitmap(picture, Zuv::TRectF(0, 0, w, h), target, 1);
        if (!background.isNull()) {
            picture.SetImage(background);
            // The source rectangle starts at the layout's offset: with Left 20 and Top 60, the
            // background pixel at (20, 60) lands in the top left corner of the target.
            canvas.DrawBitmap(picture, Zuv::TRectF(layout.Left, layout.Top, w, h), target, 1);
        }
        // The scene must be closed before the texture's image is handed to the context below.
        canvas.EndScene();
        const QPointF offset = context3D->PixelOffset();
        const float px = float(offset.x()), py = float(offset.y());
        Zuv::TMeshData3D quad;
        quad.Vertices = {{px, py, 0},
                         {float(w + 1) + px, py, 0},
                         {float(w + 1) + px, float(h + 1) + py, 0},
                         {px, float(h + 1) + py, 0}};
        quad.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Two triangles share the diagonal from corner 1 to corner 3 and run in the same
        // direction, so both face the same way.
        quad.Indices = {0, 1, 3, 3, 1, 2};
        context3D->DrawScreenQuad(quad, texture.Image(), 1);
        return;
    }

    // A 2D form inside the frame: onto the canvas it paints on.
    Zuv::TCanvas* canvas = container ? container->Canvas() : nullptr;
    if (!canvas) return;
    const Zuv::TRectF target(0, 0, container->ClientWidth(), container->ClientHeight());
    const QTransform outer = canvas->Matrix();
    // The frame is placed in the container's own coordinates, so any transformation left on the
    // canvas is set aside and restored at the end.
    canvas->SetMatrix(QTransform());
    Zuv::TBitmap picture;
    picture.SetImage(mask);
    canvas->DrawBitmap(picture, Zuv::TRectF(0, 0, w, h), target, 1);
    if (!background.isNull()) {
        picture.SetImage(background);
        canvas->DrawBitmap(picture, Zuv::TRectF(layout.Left, layout.Top, w, h), target, 1);
    }
    canvas->SetMatrix(outer);
}

} // namespace ZuvSurface
