// The 3D side of the grab handles: a translucent box over the selected 3D
// object that the user drags on a work plane to move it, eight resize
// points on its faces and corners, and three rotation points on its axes.
// The points follow the mouse ray on their own work planes; every step is
// applied to the box and then to the object.
#pragma once

#include "mdformdesigner/Export.h"

#include "zuv/Objects3D.h"

#include <QPointer>

#include <array>
#include <functional>

namespace ZuvSurface {

enum class TSelectionPointKind { spMove, spRotation };
enum class TSelectionPointRenderKind { sprCube, sprSphere };

// A point of the gizmo: dragged, it moves on the plane through itself
// whose normal is WorkPlane (in its own coordinates), or turns about that
// normal.
class MDFORMDESIGNER_EXPORT TSelectionPoint3D : public Zuv::TControl3D {
public:
    explicit TSelectionPoint3D(TComponent* AOwner = nullptr);
    TSelectionPointKind Kind = TSelectionPointKind::spMove;
    TSelectionPointRenderKind RenderKind = TSelectionPointRenderKind::sprCube;
    QVector3D WorkPlane{0, 1, 0};
    // Every drag step; the end of a drag.
    std::function<void(TSelectionPoint3D*)> OnTrack;
    std::function<void(TSelectionPoint3D*)> OnChange;
    bool Pressed() const { return pressed_; }
    // The last rotation step's angle, degrees.
    double Angle() const { return angle_; }

    void MouseDown3D(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y,
                     const Zuv::TRay3D& Ray) override;
    void MouseMove3D(Zuv::TShiftState Shift, double X, double Y, const Zuv::TRay3D& Ray) override;
    void MouseUp3D(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y,
                   const Zuv::TRay3D& Ray) override;
    // A cube (red under the mouse, else deep sky blue) in a navy wire
    // cube, or a sphere in a navy sphere.
    void Render(Zuv::TContext3D& Context) override;

private:
    bool pressed_ = false;
    Zuv::TRay3D oldRay_; // absolute
    double angle_ = 0;
};

// The sphere the points are drawn as: radius 0.5, 8 bands of latitude from
// the south pole, 12 segments of longitude, closed at both poles.
MDFORMDESIGNER_EXPORT const Zuv::TMeshData3D& SelectionSphere();

// The sizes of every gizmo of the process (point, rotation point, the
// rotation points' distance from the box), rewritten by every layout.
struct TGizmoSizes {
    double Point = 0.25;
    double Rotation = 0.5;
    double Offset = 1.0;
};
MDFORMDESIGNER_EXPORT TGizmoSizes& GizmoSizes();
// Sets the sizes for a box from its 3D context: 7, 12 and 20 under a
// screen projection, else in proportion to its distance from the camera
// and the viewport's size; unchanged without a context.
MDFORMDESIGNER_EXPORT void UpdateGizmoSizes(const Zuv::TControl3D& Box);
// A scale with each component at least 0.001.
MDFORMDESIGNER_EXPORT QVector3D EffectiveScale(const QVector3D& Scale);

class TGizmo3D;

// The box of the gizmo; its mouse goes to the gizmo.
class MDFORMDESIGNER_EXPORT TGrabHandle3D : public Zuv::TControl3D {
public:
    explicit TGrabHandle3D(TGizmo3D* Handles) : Handles(Handles) { AutoCapture = true; }
    TGizmo3D* Handles;
    void MouseDown3D(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y,
                     const Zuv::TRay3D& Ray) override;
    void MouseMove3D(Zuv::TShiftState Shift, double X, double Y, const Zuv::TRay3D& Ray) override;
    void MouseUp3D(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y,
                   const Zuv::TRay3D& Ray) override;

private:
    Zuv::TRay3D absoluteRayOf(const Zuv::TRay3D& Ray) const;
};

// The gizmo of one selected 3D object.  Its objects carry Tag as tag
// object, are not stored and are freed with it (or forgotten when freed
// first).
class MDFORMDESIGNER_EXPORT TGizmo3D {
public:
    enum TResize {
        ResizeLT,
        ResizeRB,
        ResizeXZ,
        ResizeXY,
        ResizeYZ,
        ResizeXZInv,
        ResizeXYInv,
        ResizeYZInv,
        ResizeCount
    };
    enum TRotate { RotateX, RotateY, RotateZ, RotateCount };
    explicit TGizmo3D(QObject* Tag = nullptr);
    ~TGizmo3D();
    TGizmo3D(const TGizmo3D&) = delete;
    TGizmo3D& operator=(const TGizmo3D&) = delete;

    TGrabHandle3D* Box() const { return box_.data(); }
    Zuv::TDummy* RotateParent() const { return rotateParent_.data(); }
    TSelectionPoint3D* Resize(TResize Which) const { return resize_[Which].data(); }
    TSelectionPoint3D* Rotate(TRotate Which) const { return rotate_[Which].data(); }
    Zuv::TControl3D* Control() const { return control_.data(); }

    // Shows the gizmo over Control (null: hides it).
    void Show(Zuv::TControl3D* Control);
    void Hide();
    // Applies the box to the object and places every point.
    void Layout();
    // True from a drag's first step until its end.
    bool Dragging() const { return drag3D_; }
    // A drag ended: the design changed.
    std::function<void()> OnModified;

    void BoxMouseDown(Zuv::TMouseButton Button, const Zuv::TRay3D& Ray);
    // Ctrl: on the horizontal plane through the box; else at constant depth.
    void BoxMouseMove(Zuv::TShiftState Shift, const Zuv::TRay3D& Ray);
    void BoxMouseUp();

private:
    // The lines towards the rotation points and the face under the mouse.
    void renderBox(Zuv::TContext3D& Context);
    void resizeTracked(TResize Which);
    void rotateTracked(TRotate Which);
    void ended();

    QPointer<TGrabHandle3D> box_;
    QPointer<Zuv::TDummy> rotateParent_;
    std::array<QPointer<TSelectionPoint3D>, ResizeCount> resize_;
    std::array<QPointer<TSelectionPoint3D>, RotateCount> rotate_;
    QPointer<Zuv::TControl3D> control_;
    Zuv::TRay3D oldRay_; // absolute, of the last box drag
    bool pressed_ = false;
    bool drag3D_ = false;
};

} // namespace ZuvSurface
