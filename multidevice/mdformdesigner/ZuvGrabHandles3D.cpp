// The 3D gizmo of the grab handles: its points' drags, the box's drag, the
// process's gizmo sizes and the layout of the box and its points.
#include "mdformdesigner/ZuvGrabHandles3D.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace ZuvSurface {

namespace {

// The direction is normalized because the transformation may carry scale, which would change the
// length of the vector.
Zuv::TRay3D absoluteRay(const Zuv::TControl3D& object, const Zuv::TRay3D& local)
{
    return {object.LocalToAbsolute3D(local.Pos), object.LocalToAbsoluteDirection(local.Dir).normalized()};
}

bool finite(const QVector3D& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Hits of the old and the new ray on the plane, in the coordinates of the
// object's 3D parent when it has one; false when either misses.
bool hitsOnPlane(const Zuv::TControl3D& object, const Zuv::TRay3D& oldRay, const Zuv::TRay3D& newRay,
                 const QVector3D& planePos, const QVector3D& normal, QVector3D& oldHit, QVector3D& newHit)
{
    if (!Zuv::RayCastPlaneIntersect(oldRay, planePos, normal, oldHit)
        || !Zuv::RayCastPlaneIntersect(newRay, planePos, normal, newHit))
        return false;
    // Position is measured in the parent's space, so with both hits converted to it their
    // difference can be added to Position directly, even under a turned or scaled parent.
    if (auto* parent = dynamic_cast<Zuv::TControl3D*>(object.Parent())) {
        oldHit = parent->AbsoluteToLocal3D(oldHit);
        newHit = parent->AbsoluteToLocal3D(newHit);
    }
    // A hit that is infinite or NaN counts as a miss. Once added to Position it would spoil every
    // later drag step.
    return finite(oldHit) && finite(newHit);
}

} // namespace

// ---- TSelectionPoint3D --------------------------------------------------------------------------------

TSelectionPoint3D::TSelectionPoint3D(TComponent* AOwner) : Zuv::TControl3D(AOwner) { AutoCapture = true; }

// Starts a drag with the left button only. The ray is kept in absolute coordinates because the
// point itself moves during the drag, which would make a local ray stale.
void TSelectionPoint3D::MouseDown3D(Zuv::TMouseButton Button, Zuv::TShiftState, double, double, const Zuv::TRay3D& Ray)
{
    if (Button != Zuv::TMouseButton::Left) return;
    pressed_ = true;
    oldRay_ = absoluteRay(*this, Ray);
    angle_ = 0;
}

// Works in steps: each move compares the new ray with the one from the last successful move,
// changes Position, then lets OnTrack react. When a ray misses the plane the method returns before
// oldRay_ is replaced, so the next hit makes up for the skipped distance.
void TSelectionPoint3D::MouseMove3D(Zuv::TShiftState, double, double, const Zuv::TRay3D& Ray)
{
    if (!pressed_) return;
    const Zuv::TRay3D newRay = absoluteRay(*this, Ray);
    // The plane passes through the point's current centre and its normal turns with the object, so
    // both are worked out again on each move.
    const QVector3D planePos = LocalToAbsolute3D({0, 0, 0});
    const QVector3D normal = LocalToAbsoluteDirection(WorkPlane).normalized();
    QVector3D oldHit, newHit;
    if (!hitsOnPlane(*this, oldRay_, newRay, planePos, normal, oldHit, newHit)) return;
    if (Kind == TSelectionPointKind::spMove) {
        Position += newHit - oldHit;
    } else {
        // The reference axis and the component of the cross product that
        // gives the turn's sign, by the work plane.
        QVector3D axis;
        // Stays -1 when WorkPlane is not exactly one of the three unit axes. Position and angle_
        // are then left alone, though OnTrack still fires.
        int signOf = -1;
        if (WorkPlane == QVector3D(0, 1, 0)) axis = {1, 0, 0}, signOf = 1;
        else if (WorkPlane == QVector3D(0, 0, 1)) axis = {1, 0, 0}, signOf = 2;
        else if (WorkPlane == QVector3D(1, 0, 0)) axis = {0, 1, 0}, signOf = 0;
        // The length test avoids a division by zero when the mouse is over the parent's origin,
        // where no angle is defined.
        if (signOf >= 0 && newHit.length() > 1e-6f) {
            const QVector3D cross = QVector3D::crossProduct(axis, newHit);
            // Rounding can push the quotient slightly past 1 or -1, and acos would then return
            // NaN.
            const double cosine = std::clamp(double(QVector3D::dotProduct(axis, newHit)) / newHit.length(), -1.0, 1.0);
            double angle = std::acos(cosine);
            // With WorkPlane (0,0,1) and a hit at (0,2,0), acos gives 90 degrees and the cross
            // product (0,0,2) has a positive z, so the angle becomes -90. The rotation below
            // negates it again, and +90 about z takes (L,0,0) to (0,L,0), under the mouse.
            if (cross[signOf] >= 0) angle = -angle;
            // Turned the other way round than Qt turns: a point turned by
            // the angle lies where the mouse is.
            QMatrix4x4 turn;
            turn.rotate(float(-qRadiansToDegrees(angle)), WorkPlane);
            // The radius comes from the current Position, so the mouse's own distance from the
            // origin has no effect.
            Position = turn.map(QVector3D(Position.length(), 0, 0));
            angle_ = qRadiansToDegrees(angle);
        }
    }
    if (OnTrack) OnTrack(this);
    oldRay_ = newRay;
}

// Release of any button ends the drag, and OnChange fires even if the mouse never moved. The
// handler runs while pressed_ is still true.
void TSelectionPoint3D::MouseUp3D(Zuv::TMouseButton, Zuv::TShiftState, double, double, const Zuv::TRay3D&)
{
    if (!pressed_) return;
    if (OnChange) OnChange(this);
    pressed_ = false;
}

namespace {
constexpr quint32 kPointRed = 0xFFFF0000, kPointBlue = 0xFF00BFFF, kGizmoNavy = 0xFF000080, kFaceBlue = 0xFF00A3FF;
} // namespace

// Builds the mesh on the first call and shares it afterwards. The radius is 0.5, so scaling by a
// width gives a sphere of exactly that width.
const Zuv::TMeshData3D& SelectionSphere()
{
    static const Zuv::TMeshData3D sphere = [] {
        Zuv::TMeshData3D m;
        constexpr int kBands = 8, kSegments = 12;
        // Rows of latitude from -90 degrees, each with a seam vertex, then
        // the north pole once per segment.
        for (int row = 0; row < kBands; ++row) {
            // Row 0 lies at -90 degrees and row 7 at 67.5. The pole at +90 is not a row of its
            // own.
            const double lat = qDegreesToRadians(-90.0 + 22.5 * row);
            for (int j = 0; j <= kSegments; ++j) {
                const double lon = qDegreesToRadians(30.0 * j);
                m.Vertices.emplace_back(float(0.5 * std::cos(lat) * std::cos(lon)), float(0.5 * std::sin(lat)),
                                        float(0.5 * std::cos(lat) * std::sin(lon)));
            }
        }
        for (int j = 0; j < kSegments; ++j) m.Vertices.emplace_back(0.0f, 0.5f, 0.0f);
        // A row holds 13 vertices because the seam is doubled, so at(2, 3) is 2 * 13 + 3 = 29.
        auto at = [](int row, int j) { return row * (kSegments + 1) + j; };
        // All vertices of row 0 coincide at the south pole, so each segment needs one triangle
        // here instead of two.
        for (int j = 0; j < kSegments; ++j) m.Indices.insert(m.Indices.end(), {at(0, j), at(1, j + 1), at(1, j)});
        for (int row = 1; row + 1 < kBands; ++row)
            for (int j = 0; j < kSegments; ++j)
                m.Indices.insert(m.Indices.end(), {at(row, j), at(row, j + 1), at(row + 1, j + 1), at(row, j),
                                                   at(row + 1, j + 1), at(row + 1, j)});
        // The pole vertices follow the 8 * 13 = 104 row vertices, so their indices run from 104 to
        // 115.
        const int pole = kBands * (kSegments + 1);
        for (int j = 0; j < kSegments; ++j)
            m.Indices.insert(m.Indices.end(), {at(kBands - 1, j), pole + j, at(kBands - 1, j + 1)});
        return m;
    }();
    return sphere;
}

// Draws either a cube with an outline or two nested spheres. The sphere branch changes the
// context's matrix and has to put it back before returning.
void TSelectionPoint3D::Render(Zuv::TContext3D& Context)
{
    const quint32 fill = IsMouseOver ? kPointRed : kPointBlue;
    const double opacity = AbsoluteOpacity();
    const float w = float(Width), h = float(Height), d = float(Depth);
    if (RenderKind == TSelectionPointRenderKind::sprCube) {
        Context.FillCube({0, 0, 0}, {w, h, d}, opacity, fill);
        // The outline is 0.01 larger than the cube so that its lines do not coincide with the
        // filled faces.
        Context.DrawCube({0, 0, 0}, {w + 0.01f, h + 0.01f, d + 0.01f}, opacity, kGizmoNavy);
        return;
    }
    const QMatrix4x4 absolute = Context.CurrentMatrix();
    QMatrix4x4 outer = absolute;
    // The z scale is taken from the width because the points drawn as spheres have a Depth of only
    // 0.01. With w = h = 10 the navy sphere is 11.5 wide and 5 deep, the filled one 10 wide and 8
    // deep, so seen along z the navy shows as a rim.
    outer.scale(1.15f * w, 1.15f * h, 0.5f * w);
    Context.SetMatrix(outer);
    Context.DrawMesh(SelectionSphere(), opacity, kGizmoNavy);
    QMatrix4x4 inner = absolute;
    inner.scale(w, h, 0.8f * w);
    Context.SetMatrix(inner);
    Context.DrawMesh(SelectionSphere(), opacity, fill);
    Context.SetMatrix(absolute);
}

// ---- sizes --------------------------------------------------------------------------------------------

TGizmoSizes& GizmoSizes()
{
    // One instance serves all gizmos. Callers get a reference they can write through, and the box
    // laid out last decides the values.
    static TGizmoSizes sizes;
    return sizes;
}

// Keeps each component at 0.001 or more, so callers can divide by it. Zero and negative scales
// both become 0.001.
QVector3D EffectiveScale(const QVector3D& Scale)
{
    return {std::max(Scale.x(), 0.001f), std::max(Scale.y(), 0.001f), std::max(Scale.z(), 0.001f)};
}

// Makes the sizes grow with the camera's distance so that the points keep roughly the same size on
// screen. Without a viewport or context, or with a zero projection diagonal, the previous sizes
// stay in force.
void UpdateGizmoSizes(const Zuv::TControl3D& Box)
{
    Zuv::IViewport3D* viewport = Box.Viewport();
    const Zuv::TContext3D* context = Box.Context();
    if (!viewport || !context) return;
    TGizmoSizes& sizes = GizmoSizes();
    if (Box.Projection == Zuv::TProjection::Screen) {
        // In screen projection distance does not matter, so the sizes are fixed. The values here
        // and at the end of the method follow the field order of TGizmoSizes.
        sizes = {7, 12, 20};
        return;
    }
    const QVector3D camera = viewport->GetCurrentCamera().AbsoluteMatrix().map(QVector3D(0, 0, 0));
    const double distance = (Box.LocalToAbsolute3D({0, 0, 0}) - camera).length();
    const QMatrix4x4& projection = context->Projection();
    const double diagonal = (projection(0, 0) + projection(1, 1)) / 2;
    if (diagonal == 0) return;
    // With distance 20 and diagonal 2, k is 20 * 0.15 / 2 = 1.5. A context of 600 by 400 has a
    // mean extent of 500 and leaves it at 1.5; one twice as large halves it, since each unit then
    // covers more pixels.
    double k = distance * 0.15 / diagonal;
    const double extent = context->Width() + context->Height();
    if (extent > 0) k = k * 500 / (extent / 2);
    sizes = {0.25 * k, 0.5 * k, k};
}

// ---- TGrabHandle3D ------------------------------------------------------------------------------------

void TGrabHandle3D::MouseDown3D(Zuv::TMouseButton Button, Zuv::TShiftState, double, double, const Zuv::TRay3D& Ray)
{
    // The event's ray is local to the box, which moves during the drag, so it is passed on in
    // absolute coordinates.
    if (Handles) Handles->BoxMouseDown(Button, absoluteRayOf(Ray));
}

void TGrabHandle3D::MouseMove3D(Zuv::TShiftState Shift, double, double, const Zuv::TRay3D& Ray)
{
    if (Handles) Handles->BoxMouseMove(Shift, absoluteRayOf(Ray));
}

void TGrabHandle3D::MouseUp3D(Zuv::TMouseButton, Zuv::TShiftState, double, double, const Zuv::TRay3D&)
{
    if (Handles) Handles->BoxMouseUp();
}

Zuv::TRay3D TGrabHandle3D::absoluteRayOf(const Zuv::TRay3D& Ray) const { return absoluteRay(*this, Ray); }

// ---- TGizmo3D -----------------------------------------------------------------------------------------

namespace {

template <class T>
T* toolObject(T* object, QObject* tag)
{
    object->TagObject = tag;
    object->Stored = false;
    return object;
}

// The plane's normal runs along the thin axis, so a point slides in the plane in which it lies
// flat.
struct ResizeSpec {
    QVector3D plane;
    int thin; // the axis of thickness 0.01
};
// Indexed by TResize, so the rows must keep the order of that enumeration.
const ResizeSpec kResize[TGizmo3D::ResizeCount] = {
    {{0, 0, 1}, 2}, {{0, 0, 1}, 2}, {{0, 1, 0}, 1}, {{0, 0, 1}, 2},
    {{1, 0, 0}, 0}, {{0, 1, 0}, 1}, {{0, 0, 1}, 2}, {{1, 0, 0}, 0},
};
// Indexed by TRotate. The entries must be exact unit axes because MouseMove3D compares WorkPlane
// with them by equality.
const QVector3D kRotatePlane[TGizmo3D::RotateCount] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

void setSize(Zuv::TControl3D* object, const QVector3D& size)
{
    object->Width = size.x();
    object->Height = size.y();
    object->Depth = size.z();
}

} // namespace

// Builds two separate trees, the box with its resize points and a dummy with the rotation points,
// and leaves both hidden until Show is called. The sizes set here are provisional; Layout replaces
// them.
TGizmo3D::TGizmo3D(QObject* Tag)
{
    const double s = GizmoSizes().Point, r = GizmoSizes().Rotation;
    box_ = toolObject(new TGrabHandle3D(this), Tag);
    box_->Opacity = 0.7;
    box_->OnRender = [this](Zuv::TControl3D*, Zuv::TContext3D& context) { renderBox(context); };
    for (int i = 0; i < ResizeCount; ++i) {
        auto* point = toolObject(new TSelectionPoint3D, Tag);
        point->SetParent(box_);
        point->WorkPlane = kResize[i].plane;
        QVector3D size{float(s), float(s), float(s)};
        size[kResize[i].thin] = 0.01f;
        setSize(point, size);
        // The index is captured by value, so one handler body serves all points and still knows
        // which one was dragged.
        point->OnTrack = [this, i](TSelectionPoint3D*) { resizeTracked(TResize(i)); };
        point->OnChange = [this](TSelectionPoint3D*) { ended(); };
        resize_[size_t(i)] = point;
    }
    rotateParent_ = toolObject(new Zuv::TDummy, Tag);
    // It only carries the rotation points.
    rotateParent_->HitTest = false;
    const QVector3D rotateSize[RotateCount] = {{float(r / 3), float(r), float(r / 3)},
                                               {float(r / 3), float(r / 3), float(r)},
                                               {float(r), float(r / 3), float(r / 3)}};
    for (int i = 0; i < RotateCount; ++i) {
        auto* point = toolObject(new TSelectionPoint3D, Tag);
        point->SetParent(rotateParent_);
        point->Kind = TSelectionPointKind::spRotation;
        point->WorkPlane = kRotatePlane[i];
        setSize(point, rotateSize[i]);
        point->OnTrack = [this, i](TSelectionPoint3D*) { rotateTracked(TRotate(i)); };
        point->OnChange = [this](TSelectionPoint3D*) { ended(); };
        rotate_[size_t(i)] = point;
    }
    Hide();
}

TGizmo3D::~TGizmo3D()
{
    // The points go with their parents.
    delete box_.data();
    delete rotateParent_.data();
}

// Attaches the gizmo to a control, or detaches it from the scene when given null. The box must
// take over the control's geometry before Layout runs, because Layout copies from the box to the
// control and would otherwise overwrite it with old values.
void TGizmo3D::Show(Zuv::TControl3D* Control)
{
    control_ = Control;
    if (!box_ || !rotateParent_) return;
    if (!Control) {
        box_->SetParent(nullptr);
        rotateParent_->SetParent(nullptr);
        Hide();
        return;
    }
    // Undoes what Hide set and puts the object under the control's own parent, so that both share
    // one coordinate space and Position can be copied without conversion.
    auto showLike = [Control](Zuv::TControl3D* object) {
        object->Projection = Control->Projection;
        object->SetDesign(false, true);
        object->Locked = false;
        object->Opacity = 1;
        object->Visible = true;
        object->SetParent(Control->Parent());
        object->RotationAngle = Control->RotationAngle;
        object->Scale = Control->Scale;
    };
    showLike(box_);
    // Repeated outside showLike because that is not called on this object for a layer.
    rotateParent_->Projection = Control->Projection;
    // The points are placed in the same space as the box.
    for (const auto& point : resize_)
        if (point) point->Projection = Control->Projection;
    for (const auto& point : rotate_)
        if (point) point->Projection = Control->Projection;
    box_->Position = Control->Position;
    box_->Width = Control->Width;
    box_->Height = Control->Height;
    box_->Depth = Control->Depth;
    const bool layer = dynamic_cast<Zuv::TAbstractLayer3D*>(Control) != nullptr;
    if (layer) {
        for (TResize which : {ResizeLT, ResizeRB, ResizeXY, ResizeXYInv})
            resize_[which]->RenderKind = TSelectionPointRenderKind::sprSphere;
        rotateParent_->Visible = false;
    } else {
        showLike(rotateParent_);
        // ResizeLT and ResizeRB keep their sphere style, as Layout hides them for anything that is
        // not a layer.
        for (TResize which : {ResizeXY, ResizeXYInv}) resize_[which]->RenderKind = TSelectionPointRenderKind::sprCube;
    }
    Layout();
}

// Leaves control_ and the parents as they are, so a later Show only has to restore these three
// properties.
void TGizmo3D::Hide()
{
    for (Zuv::TControl3D* object :
         {static_cast<Zuv::TControl3D*>(box_.data()), static_cast<Zuv::TControl3D*>(rotateParent_.data())}) {
        if (!object) continue;
        object->Locked = true;
        object->Opacity = 0;
        object->Visible = false;
    }
}

// Treats the box as the source: writes its geometry to the control, reads back what the control
// accepted, then sizes and places all points around the result. Drag handlers therefore change
// only the box and call this.
void TGizmo3D::Layout()
{
    Zuv::TControl3D* c = control_.data();
    TGrabHandle3D* box = box_.data();
    if (!c || !box || !rotateParent_) return;
    // The box to the object; the object may adjust its size.
    c->Position = box->Position;
    c->Width = box->Width;
    c->Height = box->Height;
    c->Depth = box->Depth;
    // If the control turns a width of 5 into 10, the box becomes 10 as well, and the points are
    // placed on the size actually in use.
    box->Width = c->Width;
    box->Height = c->Height;
    box->Depth = c->Depth;
    c->RotationAngle = box->RotationAngle;

    // Has to follow the placing of the box, since the sizes depend on its distance from the
    // camera.
    UpdateGizmoSizes(*box);
    const TGizmoSizes sizes = GizmoSizes();
    const float s = float(sizes.Point), r = float(sizes.Rotation), o = float(sizes.Offset);
    const QVector3D S = EffectiveScale(c->Scale);
    for (int i = 0; i < ResizeCount; ++i) {
        // The points inherit the scale of their parent, so dividing by it cancels it: a point of 7
        // under scale 2 is given 3.5 and appears as 7.
        QVector3D size(s / S.x(), s / S.y(), s / S.z());
        size[kResize[i].thin] = 0.01f;
        setSize(resize_[size_t(i)], size);
    }
    setSize(rotate_[RotateX], {r / 3 / S.x(), r / S.y(), r / 3 / S.z()});
    setSize(rotate_[RotateY], {r / 3 / S.x(), r / 3 / S.y(), r / S.z()});
    setSize(rotate_[RotateZ], {r / S.x(), r / 3 / S.y(), r / 3 / S.z()});

    const float W = float(box->Width), H = float(box->Height), D = float(box->Depth);
    const bool layer = dynamic_cast<Zuv::TAbstractLayer3D*>(c) != nullptr;
    if (layer) {
        resize_[ResizeXY]->Position = {W / 2, -H / 2, 0};
        resize_[ResizeXYInv]->Position = {-W / 2, H / 2, 0};
        resize_[ResizeLT]->Position = {-W / 2, -H / 2, 0};
        resize_[ResizeRB]->Position = {W / 2, H / 2, 0};
    } else {
        // Each point sits at a corner, shifted outwards by half its size so that it rests on its
        // face. With W = H = D = 10, s = 2 and scale 1, ResizeXZ lies at (5, -6, 5) and ResizeXY
        // at (5, -5, 6).
        resize_[ResizeXZ]->Position = {W / 2, -H / 2 - s / (2 * S.y()), D / 2};
        resize_[ResizeXY]->Position = {W / 2, -H / 2, D / 2 + s / (2 * S.z())};
        resize_[ResizeYZ]->Position = {W / 2 + s / (2 * S.x()), -H / 2, D / 2};
        resize_[ResizeXZInv]->Position = {-W / 2, H / 2 + s / (2 * S.y()), -D / 2};
        resize_[ResizeXYInv]->Position = {-W / 2, H / 2, -D / 2 - s / (2 * S.z())};
        resize_[ResizeYZInv]->Position = {-W / 2 - s / (2 * S.x()), H / 2, -D / 2};
    }
    rotateParent_->Position = box->Position;
    rotate_[RotateX]->Position = {0, 0, -(D / 2 + o / S.z())};
    rotate_[RotateY]->Position = {W / 2 + o / S.x(), 0, 0};
    rotate_[RotateZ]->Position = {0, -(H / 2 + o / S.y()), 0};

    // Visibility is frozen during a drag, otherwise the point under the mouse could vanish when
    // the nearer corner changes.
    if (!drag3D_) {
        if (layer) {
            for (int i = 0; i < ResizeCount; ++i) resize_[size_t(i)]->Visible = false;
            for (TResize which : {ResizeLT, ResizeRB, ResizeXY, ResizeXYInv}) resize_[which]->Visible = true;
        } else {
            resize_[ResizeLT]->Visible = false;
            resize_[ResizeRB]->Visible = false;
            // The face points on the corner nearer the last drag's ray.
            const QVector3D ray = box->AbsoluteToLocal3D(oldRay_.Pos);
            // For a 10-unit cube and a ray from (0, 0, -50) the back corner is about 45.6 away and
            // the front one 55.5, so the inverse points are shown. Equal distances choose the
            // front.
            const bool back =
                (ray - QVector3D(-W / 2, H / 2, -D / 2)).length() < (ray - QVector3D(W / 2, -H / 2, D / 2)).length();
            for (auto [front, inverse] : {std::pair{ResizeXY, ResizeXYInv}, std::pair{ResizeXZ, ResizeXZInv},
                                          std::pair{ResizeYZ, ResizeYZInv}}) {
                resize_[front]->Visible = !back;
                resize_[inverse]->Visible = back;
            }
        }
    }
    // The control may settle on a position other than the one assigned, so the box and the
    // rotation points follow it.
    if (c->Position != box->Position) {
        box->Position = c->Position;
        rotateParent_->Position = c->Position;
    }
}

// Draws in the box's local space: three lines out to the rotation points, and a translucent face
// for a resize point that is hovered or pressed. Layers get neither.
void TGizmo3D::renderBox(Zuv::TContext3D& Context)
{
    TGrabHandle3D* box = box_.data();
    if (!box || dynamic_cast<Zuv::TAbstractLayer3D*>(control_.data())) return;
    const float W = float(box->Width), H = float(box->Height), D = float(box->Depth);
    const float o = float(GizmoSizes().Offset);
    const QVector3D S = EffectiveScale(box->Scale);
    // The line ends use the same offset and scale as the rotation points in Layout, so the two
    // must be changed together.
    Context.DrawLine({W / 2, 0, 0}, {W / 2 + o / S.x(), 0, 0}, 1, kGizmoNavy);
    Context.DrawLine({0, -H / 2, 0}, {0, -H / 2 - o / S.y(), 0}, 1, kGizmoNavy);
    Context.DrawLine({0, 0, -D / 2}, {0, 0, -D / 2 - o / S.z()}, 1, kGizmoNavy);
    auto active = [this](TResize which) {
        TSelectionPoint3D* p = resize_[which].data();
        return p && (p->Pressed() || p->IsMouseOver);
    };
    struct Face {
        TResize point;
        QVector3D centre, size;
        bool drawn;
    };
    // The faces lie 0.005 outside the box and are slightly larger than it, which keeps them from
    // coinciding with its surface.
    const Face faces[] = {
        {ResizeXY, {0, 0, (D + 0.01f) / 2}, {W + 0.01f, H + 0.01f, 0.001f}, D > 0.001f},
        {ResizeXYInv, {0, 0, -(D + 0.01f) / 2}, {W + 0.01f, H + 0.01f, 0.001f}, D > 0.001f},
        {ResizeXZ, {0, -(H + 0.01f) / 2, 0}, {W + 0.01f, 0.001f, D + 0.01f}, W > 0.001f},
        {ResizeXZInv, {0, (H + 0.01f) / 2, 0}, {W + 0.01f, 0.001f, D + 0.01f}, W > 0.001f},
        {ResizeYZ, {(W + 0.01f) / 2, 0, 0}, {0.001f, H + 0.01f, D + 0.01f}, H > 0.001f},
        {ResizeYZInv, {-(W + 0.01f) / 2, 0, 0}, {0.001f, H + 0.01f, D + 0.01f}, H > 0.001f},
    };
    for (const Face& f : faces)
        if (f.drawn && active(f.point)) Context.FillCube(f.centre, f.size, 0.3, kFaceBlue);
}

// The box's centre stays fixed, so each dimension is twice the point's distance from it, less the
// outward shift given by Layout. With s = 2, ResizeXY dragged to (8, -5, 6) gives w = 16, h = 10
// and d = 2 * (6 - 1) = 10.
void TGizmo3D::resizeTracked(TResize Which)
{
    TGrabHandle3D* box = box_.data();
    TSelectionPoint3D* point = resize_[Which].data();
    if (!box || !point) return;
    drag3D_ = true;
    const float s = float(GizmoSizes().Point);
    const QVector3D p = point->Position;
    float w = 2 * std::abs(p.x()), h = 2 * std::abs(p.y()), d = 2 * std::abs(p.z());
    switch (Which) {
    case ResizeLT:
    case ResizeXY: d = 2 * std::abs(p.z() - s / 2); break;
    case ResizeRB: d = 2 * std::abs(resize_[ResizeXY]->Position.z() - s / 2); break;
    case ResizeXZ: h = 2 * std::abs(p.y() + s / 2); break;
    case ResizeYZ: w = 2 * std::abs(p.x() - s / 2); break;
    case ResizeXZInv: h = 2 * std::abs(p.y() - s / 2); break;
    case ResizeXYInv: d = 2 * std::abs(p.z() + s / 2); break;
    case ResizeYZInv: w = 2 * std::abs(p.x() + s / 2); break;
    default: break;
    }
    box->Width = w;
    box->Height = h;
    box->Depth = d;
    // Also puts the dragged point back on its corner, so it cannot drift from the size the control
    // accepted.
    Layout();
}

// The angle is measured in the frame of rotateParent_, which turns along with the box, so it acts
// as an increment on the current rotation. Layout then returns the point to its rest place in the
// turned frame, ready for the next step.
void TGizmo3D::rotateTracked(TRotate Which)
{
    TGrabHandle3D* box = box_.data();
    TSelectionPoint3D* point = rotate_[Which].data();
    if (!box || !point || !rotateParent_) return;
    drag3D_ = true;
    const float angle = float(point->Angle());
    QVector3D r = box->RotationAngle;
    switch (Which) {
    // At rest this point lies on -z, where MouseMove3D yields 90, so subtracting 90 makes rest
    // mean no change. RotateZ rests on -y and also yields 90, while RotateY rests on +x and yields
    // 0. Dragging RotateZ to 80 adds 10 degrees.
    case RotateX: r.setX(rotateParent_->RotationAngle.x() - (angle - 90)); break;
    case RotateY: r.setY(r.y() - angle); break;
    case RotateZ: r.setZ(90 - angle + rotateParent_->RotationAngle.z()); break;
    default: break;
    }
    box->RotationAngle = r;
    // Both must hold the same rotation, or the rotation points would part from the box and the
    // next angle would be measured in the wrong frame.
    rotateParent_->RotationAngle = r;
    Layout();
}

// Runs once per point drag, at release. The flag is cleared first, so a Layout started from
// OnModified can already choose the visible points anew.
void TGizmo3D::ended()
{
    drag3D_ = false;
    if (OnModified) OnModified();
}

void TGizmo3D::BoxMouseDown(Zuv::TMouseButton Button, const Zuv::TRay3D& Ray)
{
    if (Button != Zuv::TMouseButton::Left) return;
    drag3D_ = true;
    pressed_ = true;
    oldRay_ = Ray;
}

// Moves the box in a plane through its centre. The normal is an absolute axis, so the box's own
// rotation does not matter: x and y change normally, x and z with Ctrl held.
void TGizmo3D::BoxMouseMove(Zuv::TShiftState Shift, const Zuv::TRay3D& Ray)
{
    TGrabHandle3D* box = box_.data();
    if (!pressed_ || !box || !control_) return;
    const QVector3D normal = (Shift & Zuv::ssCtrl) ? QVector3D(0, 1, 0) : QVector3D(0, 0, 1);
    QVector3D oldHit, newHit;
    if (hitsOnPlane(*box, oldRay_, Ray, box->LocalToAbsolute3D({0, 0, 0}), normal, oldHit, newHit)) {
        box->Position += newHit - oldHit;
        Layout();
    }
    // Replaced even after a miss, unlike in the points' drag. Movement resumes once two successive
    // rays hit, without a jump over the gap.
    oldRay_ = Ray;
}

// Ignores a release without a preceding press. OnModified is called even if the box did not move,
// and oldRay_ is kept because Layout uses it to pick the nearer corner.
void TGizmo3D::BoxMouseUp()
{
    if (!pressed_) return;
    drag3D_ = false;
    if (OnModified) OnModified();
    pressed_ = false;
}

} // namespace ZuvSurface
