// The 3D core: object matrices, the camera, the viewport's projection.
#include "zuv/Objects3D.h"

#include "zuv/Forms.h"

#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace Zuv {

// Projects 3D objects to a viewport's pixels and back, records what they draw and routes the mouse
// to them. A context holds the size, the camera's view and the perspective, and its drawing calls
// push records that carry the current matrix. Object matrices chain up through their 3D parents,
// and the render walk sets each child's matrix and projection before drawing it. Picking turns a
// pixel into a ray and tests it against the objects' boxes, while the scene keeps the captured and
// hovered objects between mouse events.
TContext3D::TContext3D(double width, double height, const QMatrix4x4& view, double angleOfView)
    : width_(width), height_(height), view_(view)
{
    // The aspect ratio divides by the height, so sizes must be positive; MakeContext checks that
    // before it builds a context. Depths from 1 to 1000 in front of the camera are in view.
    projection_.perspective(float(angleOfView), float(width / height), 1.0f, 1000.0f);
}

QPointF TContext3D::WorldToScreen(TProjection projection, const QVector3D& point) const
{
    if (projection == TProjection::Screen) return {point.x(), point.y()};
    const QVector4D clip = projection_ * view_ * QVector4D(point, 1.0f);
    // A point in the camera's own plane has no place on the screen, and the divisions below would
    // fail on it.
    if (clip.w() == 0) return {};
    const double x = clip.x() / clip.w(), y = clip.y() / clip.w();
    // Clip coordinates run from -1 to 1 with y up, pixels from 0 with y down. In a 200 by 100
    // viewport, (0, 0.5) lands on (100, 25).
    return {(x + 1) / 2 * width_, (1 - y) / 2 * height_};
}

TRay3D TContext3D::ScreenToRay(TProjection projection, const QPointF& point) const
{
    if (width_ <= 0 || height_ <= 0) return {};
    // Under the screen projection x and y are pixels already, so the ray runs straight along z,
    // starting far in front at -1000.
    if (projection == TProjection::Screen) return {QVector3D(float(point.x()), float(point.y()), -1000.0f), {0, 0, 1}};
    const float x = float(point.x() / width_ * 2 - 1), y = float(1 - point.y() / height_ * 2);
    const QMatrix4x4 inverse = (projection_ * view_).inverted();
    // Takes the pixel back to the near plane (z -1) and the far plane (z 1). The ray starts on the
    // near plane, not at the camera, and points from one to the other.
    const QVector4D nearClip = inverse * QVector4D(x, y, -1, 1), farClip = inverse * QVector4D(x, y, 1, 1);
    if (nearClip.w() == 0 || farClip.w() == 0) return {};
    const QVector3D nearPoint = nearClip.toVector3DAffine(), farPoint = farClip.toVector3DAffine();
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

void TContext3D::DrawLine(const QVector3D& from, const QVector3D& to, double opacity, quint32 color)
{
    push({TDrawRecord3D::Line, matrix_, from, to, color, opacity});
}

void TContext3D::FillCube(const QVector3D& centre, const QVector3D& size, double opacity, quint32 color)
{
    push({TDrawRecord3D::FillCube, matrix_, centre, size, color, opacity});
}

void TContext3D::DrawCube(const QVector3D& centre, const QVector3D& size, double opacity, quint32 color)
{
    push({TDrawRecord3D::WireCube, matrix_, centre, size, color, opacity});
}

void TContext3D::DrawLines(const TMeshData3D& lines, double opacity, quint32 color)
{
    // The record gets its own copy of the mesh data, so the caller may change or free the lines
    // after this call.
    push({TDrawRecord3D::Lines,
          matrix_,
          {},
          {},
          color,
          opacity,
          int(lines.Vertices.size()),
          int(lines.Indices.size()),
          std::make_shared<const TMeshData3D>(lines)});
}

void TContext3D::DrawMesh(const TMeshData3D& mesh, double opacity, quint32 color)
{
    push({TDrawRecord3D::Mesh,
          matrix_,
          {},
          {},
          color,
          opacity,
          int(mesh.Vertices.size()),
          int(mesh.Indices.size()),
          std::make_shared<const TMeshData3D>(mesh)});
}

bool RayCastPlaneIntersect(const TRay3D& Ray, const QVector3D& PlanePos, const QVector3D& PlaneNormal, QVector3D& Hit)
{
    const double along = QVector3D::dotProduct(Ray.Dir, PlaneNormal);
    // A ray almost parallel to the plane has no usable crossing. Hit is written only when the
    // answer is true.
    if (std::abs(along) < 1e-6) return false;
    // Ray lengths to the plane: from z -10 along +z to a plane at z 0, t is 10 / 1 = 10. The
    // normal may face either way, as its sign cancels out; a negative t lies behind the ray's
    // start.
    const double t = QVector3D::dotProduct(PlanePos - Ray.Pos, PlaneNormal) / along;
    if (t < 0 || !std::isfinite(t)) return false;
    Hit = Ray.Pos + Ray.Dir * float(t);
    return true;
}

TControl3D::TControl3D(TComponent* owner) : TZuvObject(owner) {}

QMatrix4x4 TControl3D::LocalMatrix() const
{
    // Each call multiplies on the right, so a point meets the steps in reverse: scale, turns about
    // x, y and z, then the move. Another order would shift or skew the object.
    QMatrix4x4 m;
    m.translate(Position);
    m.rotate(RotationAngle.z(), 0, 0, 1);
    m.rotate(RotationAngle.y(), 0, 1, 0);
    m.rotate(RotationAngle.x(), 1, 0, 0);
    m.scale(Scale);
    return m;
}

QMatrix4x4 TControl3D::AbsoluteMatrix() const
{
    QMatrix4x4 m = LocalMatrix();
    for (TZuvObject* p = Parent(); p; p = p->Parent()) {
        auto* parent = dynamic_cast<TControl3D*>(p);
        // The first parent that is not a 3D object ends the chain, so the result is relative to
        // the 3D scene and not to the form.
        if (!parent) break;
        m = parent->LocalMatrix() * m;
    }
    return m;
}

IViewport3D* TControl3D::Viewport() const
{
    for (TZuvObject* p = Parent(); p; p = p->Parent())
        if (auto* viewport = dynamic_cast<IViewport3D*>(p)) return viewport;
    return nullptr;
}

const TContext3D* TControl3D::Context() const
{
    IViewport3D* viewport = Viewport();
    return viewport ? viewport->GetContext() : nullptr;
}

HResult TControl3D::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IControl::IID) {
        *obj = static_cast<IControl*>(this);
        return S_OK;
    }
    return TZuvObject::QueryInterface(iid, obj);
}

bool TControl3D::GetParentedVisible()
{
    // Starts with the object itself and goes on past the viewport, so a hidden 2D ancestor hides
    // the 3D object too.
    for (TZuvObject* p = this; p; p = p->Parent()) {
        if (auto* c3 = dynamic_cast<TControl3D*>(p); c3 && !c3->Visible) return false;
        if (auto* c2 = dynamic_cast<TControl*>(p); c2 && !c2->Visible) return false;
    }
    return true;
}

IControl* TControl3D::ObjectAtPoint(const TPointF& screenPoint)
{
    if (!Visible) return nullptr;
    // Later children are drawn over earlier ones, so they are asked first, and children before
    // their parent. A child is found even where it sticks out of its parent's bounds.
    for (int i = ChildrenCount() - 1; i >= 0; --i)
        if (auto* child = dynamic_cast<TControl3D*>(Children(i)))
            if (IControl* hit = child->ObjectAtPoint(screenPoint)) return hit;
    return GetScreenBounds().contains(screenPoint) ? this : nullptr;
}

TPointF TControl3D::LocalToScreen(const TPointF& point)
{
    const QPointF origin = GetScreenBounds().topLeft();
    return point + origin;
}

TPointF TControl3D::ScreenToLocal(const TPointF& point)
{
    const QPointF origin = GetScreenBounds().topLeft();
    return point - origin;
}

QRectF TControl3D::GetScreenBounds() const
{
    IViewport3D* viewport = Viewport();
    if (!viewport || !viewport->GetContext()) return {};
    const QMatrix4x4 m = AbsoluteMatrix();
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the side on each axis: i = 5 (binary 101) is the corner
        // at +x, -y, +z. The box is centred on the object's origin.
        const QVector3D corner(float((i & 1 ? 0.5 : -0.5) * Width), float((i & 2 ? 0.5 : -0.5) * Height),
                               float((i & 4 ? 0.5 : -0.5) * Depth));
        const QPointF p = viewport->WorldToScreen(Projection, m.map(corner));
        // The first corner sets all four edges; starting from zero would stretch the bounds to the
        // screen's origin.
        if (first) {
            left = right = p.x();
            top = bottom = p.y();
            first = false;
        }
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double TControl3D::AbsoluteOpacity() const
{
    double opacity = Opacity;
    for (TZuvObject* p = Parent(); p; p = p->Parent()) {
        auto* parent = dynamic_cast<TControl3D*>(p);
        // Opacity multiplies up to the first parent that is not 3D: 0.5 inside 0.5 gives 0.25, and
        // the 2D controls around the viewport do not count here.
        if (!parent) break;
        opacity *= parent->Opacity;
    }
    return opacity;
}

namespace {

TCustomForm* formOf3D(const TZuvObject* object)
{
    for (TZuvObject* p = object ? object->Parent() : nullptr; p; p = p->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(p)) return form;
    return nullptr;
}

void renderTree(TZuvObject* object, TContext3D& context)
{
    for (int i = 0; i < object->ChildrenCount(); ++i) {
        auto* child = dynamic_cast<TControl3D*>(object->Children(i));
        // A hidden child takes its whole subtree out of the drawing.
        if (!child || !child->Visible) continue;
        // Set for each child, because drawing an earlier sibling's subtree leaves other values in
        // the context.
        context.SetMatrix(child->AbsoluteMatrix());
        context.SetProjection(child->Projection);
        child->Render(context);
        // A designed object gets the designer's marks (its outline) over
        // itself and under its children.
        if (child->IsDesigning())
            if (TCustomForm* form = formOf3D(child); form && form->Designer()) {
                form->Designer()->DrawSelectionMarks(child);
                context.SetMatrix(child->AbsoluteMatrix());
                context.SetProjection(child->Projection);
            }
        renderTree(child, context);
    }
}

} // namespace

void RenderChildren3D(TZuvObject* parent, TContext3D& context)
{
    if (parent) renderTree(parent, context);
}

TScene3D::TScene3D(TZuvObject& root) : root_(root), designCamera_(std::make_unique<TCamera>()) {}

TScene3D::~TScene3D() = default;

const TContext3D* TScene3D::MakeContext(double width, double height, TCamera& camera)
{
    // Written as a negation so that a size that is not a number is refused as well.
    if (!(width > 0) || !(height > 0)) return nullptr;
    // Replaces the context made before, so a pointer from an earlier call is dead after this one.
    context_ = std::make_unique<TContext3D>(width, height, camera.ViewMatrix(), camera.AngleOfView);
    return context_.get();
}

void TScene3D::RenderTo(TContext3D& Context)
{
    // The outer context is put back afterwards, so a render started inside another leaves the
    // outer one's state intact.
    TContext3D* const outer = std::exchange(rendering_, &Context);
    renderTree(&root_, Context);
    rendering_ = outer;
}

TViewport3D::TViewport3D(TComponent* owner) : TControl(owner), scene_(*this) {}

TViewport3D::~TViewport3D() = default;

HResult TViewport3D::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IViewport3D::IID) {
        *obj = static_cast<IViewport3D*>(this);
        return S_OK;
    }
    return TControl::QueryInterface(iid, obj);
}

namespace {

// Where the ray (in the object's coordinates) enters the object's box; a
// negative answer when it misses.
double boxEntry(const TControl3D& object, const TRay3D& ray)
{
    const QVector3D half(float(object.Width / 2), float(object.Height / 2), float(object.Depth / 2));
    double near = -1e30, far = 1e30;
    for (int axis = 0; axis < 3; ++axis) {
        // Flat objects get a least half thickness of 0.005, so a ray can still hit them.
        const double origin = ray.Pos[axis], dir = ray.Dir[axis], h = std::max(half[axis], 0.005f);
        // A ray parallel to this pair of faces hits only if it already runs between them; dividing
        // by its direction would be useless.
        if (std::abs(dir) < 1e-12) {
            if (origin < -h || origin > h) return -1;
            continue;
        }
        // Ray lengths at which the two faces are crossed. With h 1, an origin of -5 and a
        // direction of 1, they are 4 and 6.
        double t1 = (-h - origin) / dir, t2 = (h - origin) / dir;
        if (t1 > t2) std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        // The ray is inside the box only where the spans of all three axes overlap; a far end
        // below zero puts the box behind the ray.
        if (near > far || far < 0) return -1;
    }
    // A ray that starts inside the box enters it at 0.
    return std::max(near, 0.0);
}

TRay3D toLocal(const TControl3D& object, const TRay3D& ray)
{
    return {object.AbsoluteToLocal3D(ray.Pos), object.AbsoluteToLocalDirection(ray.Dir)};
}

} // namespace

TControl3D* TScene3D::ObjectAtPixel(const TContext3D* context, const QPointF& pixel)
{
    if (!context) return nullptr;
    TControl3D* best = nullptr;
    double bestDistance = 0;
    std::function<void(TZuvObject*)> visit = [&](TZuvObject* parent) {
        for (int i = 0; i < parent->ChildrenCount(); ++i) {
            auto* child = dynamic_cast<TControl3D*>(parent->Children(i));
            if (!child || !child->Visible) continue;
            const TRay3D world = context->ScreenToRay(child->Projection, pixel);
            // An object that takes no hits itself still lets its children be found.
            if (world.Dir.isNull() || !child->HitTest) {
                visit(child);
                continue;
            }
            const TRay3D local = toLocal(*child, world);
            const double entry = boxEntry(*child, local);
            if (entry >= 0) {
                // Measured in world coordinates, since lengths in the local ones depend on each
                // object's scale and cannot be compared.
                const double distance =
                    (child->LocalToAbsolute3D(local.Pos + local.Dir * float(entry)) - world.Pos).length();
                // On equal distances the later object wins, which is also the one drawn later.
                if (!best || distance <= bestDistance) {
                    best = child;
                    bestDistance = distance;
                }
            }
            visit(child);
        }
    };
    visit(&root_);
    return best;
}

void TScene3D::MouseDown(const TContext3D* context, TMouseButton button, TShiftState shift, double x, double y)
{
    TControl3D* target = ObjectAtPixel(context, {x, y});
    if (!context || !target) return;
    if (target->AutoCapture) captured_ = target;
    // The ray is worked out before the handler runs; a handler that asks the viewport for a
    // context replaces this one.
    target->MouseDown3D(button, shift, x, y, toLocal(*target, context->ScreenToRay(target->Projection, {x, y})));
}

void TScene3D::MouseMove(const TContext3D* context, TShiftState shift, double x, double y)
{
    if (!context) return;
    TControl3D* over = ObjectAtPixel(context, {x, y});
    // Hover follows the object under the pointer even while another one holds the capture.
    if (over != over_.data()) {
        if (over_) over_->IsMouseOver = false;
        over_ = over;
        if (over) over->IsMouseOver = true;
    }
    // A captured object keeps getting moves after the pointer has left it, until the button is
    // released.
    TControl3D* target = captured_ ? captured_.data() : over;
    if (target) target->MouseMove3D(shift, x, y, toLocal(*target, context->ScreenToRay(target->Projection, {x, y})));
}

void TScene3D::MouseUp(const TContext3D* context, TMouseButton button, TShiftState shift, double x, double y)
{
    TControl3D* target = captured_ ? captured_.data() : ObjectAtPixel(context, {x, y});
    // Released before the handler is called, and also when there is no context, so a capture never
    // outlasts the button.
    captured_ = nullptr;
    if (context && target)
        target->MouseUp3D(button, shift, x, y, toLocal(*target, context->ScreenToRay(target->Projection, {x, y})));
}

// Each context is made anew, so the scene is handed a fresh one.
void TViewport3D::MouseDown(TMouseButton button, TShiftState shift, double x, double y)
{
    TControl::MouseDown(button, shift, x, y);
    scene_.MouseDown(GetContext(), button, shift, x, y);
}

void TViewport3D::MouseMove(TShiftState shift, double x, double y)
{
    TControl::MouseMove(shift, x, y);
    scene_.MouseMove(GetContext(), shift, x, y);
}

void TViewport3D::MouseUp(TMouseButton button, TShiftState shift, double x, double y)
{
    TControl::MouseUp(button, shift, x, y);
    scene_.MouseUp(GetContext(), button, shift, x, y);
}

const TContext3D* TViewport3D::GetContext() { return scene_.MakeContext(Width(), Height(), CurrentCamera()); }

QPointF TViewport3D::WorldToScreen(TProjection projection, const QVector3D& point)
{
    const TContext3D* context = GetContext();
    if (!context) return {};
    // The context answers in the viewport's own coordinates; this moves the point on to the
    // screen's.
    return LocalToScreen(context->WorldToScreen(projection, point));
}

} // namespace Zuv
