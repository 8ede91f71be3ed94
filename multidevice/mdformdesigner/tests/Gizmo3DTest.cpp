// The 3D gizmo: selection points dragged along scripted mouse paths land
// where glm's ray-plane intersections put them; rotation points turn by
// the angle between their axis and the mouse; the box moves on the
// horizontal plane with Ctrl and at constant depth without; the gizmo's
// sizes, the points' sizes and places, and the layer's spheres.
#include "mdformdesigner/ZuvGrabHandles3D.h"

#include "kxtest/QtPrinters.h"

#include "zuv/Forms.h"

#include <gtest/gtest.h>

#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/intersect.hpp>

#include <cmath>

using namespace ZuvSurface;

namespace {

// The reference transform, built with glm alone so that an error in the tested matrices cannot
// hide in the expected values. Each call multiplies on the right, so a point is turned about X
// first, then Y, then Z, and moved last. Angles are in degrees.
glm::mat4 glmLocal(const glm::vec3& position, const glm::vec3& degrees)
{
    glm::mat4 m(1.0f);
    m = glm::translate(m, position);
    m = glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
    m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(degrees.x), glm::vec3(1, 0, 0));
    return m;
}

QVector3D q(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// The tolerance allows for single-precision values that have passed through several matrices.
void expectNear(const QVector3D& a, const QVector3D& b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-3) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-3) << what;
    EXPECT_NEAR(a.z(), b.z(), 1e-3) << what;
}

// A ray given in world coordinates as the point receives it: in its own.
Zuv::TRay3D localRay(const Zuv::TControl3D& object, const glm::vec3& pos, const glm::vec3& dir)
{
    // The origin is mapped as a point and the direction as a direction; mapping the direction as a
    // point would add the object's offset to it. The direction's length is not normalized here.
    return {object.AbsoluteToLocal3D(q(pos)), object.AbsoluteToLocalDirection(q(dir))};
}

// Each path runs a whole drag, press, three moves and release, and compares the point with the glm
// result after each move. The parents go from unturned to turned about two axes, so a mistake in
// the order of the rotations would show.
TEST(SelectionPoints, AMovePointFollowsAScriptedPathAsGlmCastsIt)
{
    // The turn is in degrees; the point's place and the plane's normal are given in the parent's
    // space.
    struct Path {
        const char* name;
        glm::vec3 parentPos, parentTurn, point, plane;
    } paths[] = {
        {"floor plane, plain parent", {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"depth plane, turned parent", {2, 1, -1}, {0, 30, 0}, {0.5f, 0, 0}, {0, 0, 1}},
        {"side plane, parent turned twice", {-1, 2, 3}, {20, 0, 45}, {0, 0.5f, 0.5f}, {1, 0, 0}},
    };
    const glm::vec3 eye(3, 6, 9);
    // The first target is pressed on, the other three are moved to, hence three OnTrack calls per
    // path.
    const glm::vec3 targets[] = {{0, 0, 0}, {1, 0.5f, 0.2f}, {1.5f, 0.2f, -0.4f}, {0.4f, -0.3f, 0.6f}};
    for (const Path& p : paths) {
        Zuv::TDummy parent;
        parent.Position = q(p.parentPos);
        parent.RotationAngle = q(p.parentTurn);
        TSelectionPoint3D point;
        point.SetParent(&parent);
        point.Position = q(p.point);
        point.WorkPlane = q(p.plane);
        int tracks = 0, changes = 0;
        point.OnTrack = [&](TSelectionPoint3D*) { ++tracks; };
        point.OnChange = [&](TSelectionPoint3D*) { ++changes; };

        // glm: the plane through the point with its work plane turned
        // like the parent; hits moved back into the parent.
        const glm::mat4 parentWorld = glmLocal(p.parentPos, p.parentTurn);
        glm::vec3 expected = p.point;
        // The fourth component 1 makes the translation apply to the place; the normal below goes
        // through the 3 x 3 part, which leaves it out.
        const glm::vec3 planePos = glm::vec3(parentWorld * glm::vec4(p.point, 1));
        glm::vec3 normal = glm::normalize(glm::mat3(parentWorld) * p.plane);
        // Turns the normal towards the eye so that the ray meets the plane's front; the plane
        // itself is the same for either sign.
        if (glm::dot(normal, targets[0] - eye) > 0) normal = -normal;
        // The hit is moved back into the parent's space because that is where the point's Position
        // is measured.
        auto castHit = [&](const glm::vec3& target) {
            float distance = 0;
            // Normalized so that the distance returned is a length along the ray.
            const glm::vec3 dir = glm::normalize(target - eye);
            EXPECT_TRUE(glm::intersectRayPlane(eye, dir, planePos, normal, distance)) << p.name;
            return glm::vec3(glm::inverse(parentWorld) * glm::vec4(eye + dir * distance, 1));
        };
        point.MouseDown3D(Zuv::TMouseButton::Left, 0, 0, 0, localRay(point, eye, targets[0] - eye));
        // The press moves nothing; it only fixes the hit from which the first move is measured.
        glm::vec3 last = castHit(targets[0]);
        for (size_t i = 1; i < std::size(targets); ++i) {
            // The ray is converted anew for each move, since the point has moved and its own
            // coordinates with it.
            point.MouseMove3D(0, 0, 0, localRay(point, eye, targets[i] - eye));
            const glm::vec3 hit = castHit(targets[i]);
            // The point moves by the difference between two hits and does not jump to the hit, so
            // it keeps its distance from the spot where it was grabbed.
            expected += hit - last;
            last = hit;
            expectNear(point.Position, q(expected), p.name);
        }
        // OnTrack comes with each move and OnChange once, at the release.
        EXPECT_EQ(tracks, 3) << p.name;
        EXPECT_TRUE(point.Pressed());
        point.MouseUp3D(Zuv::TMouseButton::Left, 0, 0, 0, {});
        EXPECT_EQ(changes, 1) << p.name;
        EXPECT_FALSE(point.Pressed());
    }
}

TEST(SelectionPoints, ARayAlongThePlaneOrWithoutDirectionMovesNothing)
{
    TSelectionPoint3D point;
    point.Position = {1, 0, 0};
    int tracks = 0;
    point.OnTrack = [&](TSelectionPoint3D*) { ++tracks; };
    // Not pressed: nothing.
    point.MouseMove3D(0, 0, 0, {{0, 5, 0}, {0, -1, 0}});
    // The right button does not start a drag.
    point.MouseDown3D(Zuv::TMouseButton::Right, 0, 0, 0, {{0, 5, 0}, {0, -1, 0}});
    EXPECT_FALSE(point.Pressed());
    point.MouseDown3D(Zuv::TMouseButton::Left, 0, 0, 0, {{0, 5, 0}, {0, -1, 0}});
    // The first ray runs parallel to the floor, the second has no direction, and the third goes up
    // from height 5, away from the floor.
    for (const Zuv::TRay3D& ray :
         {Zuv::TRay3D{{0, 5, 0}, {1, 0, 0}}, Zuv::TRay3D{{0, 5, 0}, {0, 0, 0}}, Zuv::TRay3D{{0, 5, 0}, {0, 1, 0}}}) {
        point.MouseMove3D(0, 0, 0, ray);
        EXPECT_EQ(point.Position, QVector3D(1, 0, 0));
    }
    // The refused rays are not reported either, so a listener is not told of a move that did not
    // happen.
    EXPECT_EQ(tracks, 0);
}

// The mouse gives the direction and the point keeps its radius: placed at distance 2, it ends at
// distance 2 however far the hit is from the centre. For the hit (1, -1, 0) that is 45 degrees and
// (1.414, -1.414, 0).
TEST(SelectionPoints, ARotationPointTurnsToTheMouseOnItsPlane)
{
    struct Case {
        QVector3D plane, hit;
        double angle;
        QVector3D position;
    } cases[] = {
        // Floor: the angle from +X, negative towards -Z.
        {{0, 1, 0}, {0, 0, -1}, -90, {0, 0, -2}},
        {{0, 1, 0}, {0, 0, 1}, 90, {0, 0, 2}},
        {{0, 1, 0}, {-1, 0, 0}, -180, {-2, 0, 0}},
        // Depth plane: from +X, negative towards +Y.
        {{0, 0, 1}, {0, 1, 0}, -90, {0, 2, 0}},
        {{0, 0, 1}, {1, -1, 0}, 45, {std::sqrt(2.0f), -std::sqrt(2.0f), 0}},
        // Side plane: from +Y; the point stays on its own X axis.
        {{1, 0, 0}, {0, 0, 1}, -90, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        TSelectionPoint3D point;
        point.Kind = TSelectionPointKind::spRotation;
        point.WorkPlane = c.plane;
        point.Position = {2, 0, 0};
        // Rays straight onto the plane through the point's place.
        const QVector3D planePos = point.Position;
        // Five units off the plane along its normal, so the press goes straight down onto the
        // point.
        const QVector3D start = planePos + c.plane * 5;
        // The point has no parent and no rotation, so subtracting its position is all it takes to
        // bring the origin into its own space.
        point.MouseDown3D(Zuv::TMouseButton::Left, 0, 0, 0, {start - point.Position, -c.plane});
        // The hit is taken where the ray meets the plane: aim at the hit
        // point on the plane through the point.
        const QVector3D onPlane = c.hit + (QVector3D::dotProduct(planePos, c.plane)) * c.plane;
        // For the side plane the hit is lifted to x = 2, because that plane goes through the point
        // at (2, 0, 0); for the floor and depth planes, which contain the centre, the shift is 0.
        point.MouseMove3D(0, 0, 0, {start - point.Position, (onPlane - start).normalized()});
        EXPECT_NEAR(point.Angle(), c.angle, 1e-3) << c.plane.x() << c.plane.y() << c.plane.z();
        expectNear(point.Position, c.position, "position");
    }
}

// A viewport on a form with one box whose three sides differ, so that mixed-up axes show in the
// expected numbers: its half sizes are 2, 1 and 0.5.
struct Scene {
    Scene()
    {
        form.SetClientSize(400, 300);
        viewport.SetParent(&form);
        viewport.SetBounds(0, 0, 400, 300);
        cube.SetParent(&viewport);
        cube.Width = 4;
        cube.Height = 2;
        cube.Depth = 1;
        cube.Position = {1, 0, 0};
    }
    // The form must be declared first: it is the owner passed to the other two, and as members are
    // destroyed in reverse order, they are gone before their owner is. Declared last, the form
    // would find members it does not hold on the heap.
    Zuv::TForm form;
    Zuv::TViewport3D viewport{&form};
    Zuv::TDummy cube{&form};
};

// The sizes are shared by the process and worked out in Show, so each change of the object is
// followed by another Show before they are read.
TEST(Gizmo3D, SizesFollowTheCameraButNotUnderAScreenProjection)
{
    Scene scene;
    TGizmo3D gizmo;
    gizmo.Show(&scene.cube);
    const Zuv::TContext3D* context = scene.viewport.GetContext();
    ASSERT_TRUE(context);
    // The mean of the projection's horizontal and vertical scale.
    const double diagonal = (context->Projection()(0, 0) + context->Projection()(1, 1)) / 2;
    // The distance of the box from the camera at (0, 0, 20), here the root of 401, about 20.02.
    const double distance = (QVector3D(1, 0, 0) - QVector3D(0, 0, 20)).length();
    // The common factor: the offset is k itself, a rotation point half of it and a resize point a
    // quarter.
    const double k = distance * 0.15 / diagonal * 500 / 350;
    EXPECT_NEAR(GizmoSizes().Point, 0.25 * k, 1e-5);
    EXPECT_NEAR(GizmoSizes().Rotation, 0.5 * k, 1e-5);
    EXPECT_NEAR(GizmoSizes().Offset, k, 1e-5);
    // Farther away, larger.
    scene.cube.Position = {1, 0, -30};
    gizmo.Show(&scene.cube);
    // At z = -30 the distance is about 50.01 instead of 20.02, a factor of about 2.5, hence more
    // than twice the size.
    EXPECT_GT(GizmoSizes().Point, 0.25 * k * 2);
    // Under a screen projection the sizes are fixed pixel counts, so neither a nearer nor a
    // farther z may change them.
    for (float z : {0.0f, -30.0f, 15.0f}) {
        scene.cube.Projection = Zuv::TProjection::Screen;
        scene.cube.Position = {100, 80, z};
        gizmo.Show(&scene.cube);
        EXPECT_EQ(GizmoSizes().Point, 7);
        EXPECT_EQ(GizmoSizes().Rotation, 12);
        EXPECT_EQ(GizmoSizes().Offset, 20);
    }
}

// The points are children of a scaled box, so their sizes and offsets are divided by its scale to
// come out the same on screen. A scale of 0 would make those quotients infinite.
TEST(Gizmo3D, PointsSitOnTheBoxScaledBackAndStayFiniteAtScaleZero)
{
    Scene scene;
    scene.cube.Scale = {2, 0, 1};
    TGizmo3D gizmo;
    gizmo.Show(&scene.cube);
    const float s = float(GizmoSizes().Point), r = float(GizmoSizes().Rotation), o = float(GizmoSizes().Offset);
    // In the divisions a scale of 0 counts as 0.001, so a height of s becomes 1000 * s; the box
    // itself keeps the real 0, as the next check shows.
    const QVector3D S(2, 0.001f, 1);
    EXPECT_EQ(gizmo.Box()->Scale, QVector3D(2, 0, 1));
    // The positions start from the half sizes 2, 1 and 0.5 and add a part of the point's size, so
    // that it lies against the box; the Inv points mirror the others through the centre. A point
    // is 0.01 thick along the normal of its plane.
    struct Expect {
        TGizmo3D::TResize which;
        QVector3D position, size;
    } expects[] = {
        {TGizmo3D::ResizeXZ, {2, -1 - s / (2 * S.y()), 0.5f}, {s / S.x(), 0.01f, s / S.z()}},
        {TGizmo3D::ResizeXY, {2, -1, 0.5f + s / 2}, {s / S.x(), s / S.y(), 0.01f}},
        {TGizmo3D::ResizeYZ, {2 + s / 4, -1, 0.5f}, {0.01f, s / S.y(), s / S.z()}},
        {TGizmo3D::ResizeXZInv, {-2, 1 + s / (2 * S.y()), -0.5f}, {s / S.x(), 0.01f, s / S.z()}},
        {TGizmo3D::ResizeXYInv, {-2, 1, -0.5f - s / 2}, {s / S.x(), s / S.y(), 0.01f}},
        {TGizmo3D::ResizeYZInv, {-2 - s / 4, 1, -0.5f}, {0.01f, s / S.y(), s / S.z()}},
    };
    for (const Expect& e : expects) {
        TSelectionPoint3D* p = gizmo.Resize(e.which);
        expectNear(p->Position, e.position, "position");
        expectNear(QVector3D(float(p->Width), float(p->Height), float(p->Depth)), e.size, "size");
        // Stated on its own because the expected values would be just as infinite if the
        // replacement for 0 were dropped from both sides.
        EXPECT_TRUE(std::isfinite(p->Position.y()) && std::isfinite(p->Height));
    }
    // Each rotation point lies one offset outside the box, divided by the scale of the axis it is
    // moved along: 1 for Z, 2 for X, and 0.001 for Y.
    expectNear(gizmo.Rotate(TGizmo3D::RotateX)->Position, {0, 0, -(0.5f + o)}, "rotate x");
    expectNear(gizmo.Rotate(TGizmo3D::RotateY)->Position, {2 + o / 2, 0, 0}, "rotate y");
    expectNear(gizmo.Rotate(TGizmo3D::RotateZ)->Position, {0, -(1 + o / S.y()), 0}, "rotate z");
    EXPECT_NEAR(gizmo.Rotate(TGizmo3D::RotateZ)->Width, r / 2, 1e-5);
    // Until a box drag says otherwise the front corner's face points show.
    EXPECT_FALSE(gizmo.Resize(TGizmo3D::ResizeLT)->Visible);
    EXPECT_FALSE(gizmo.Resize(TGizmo3D::ResizeRB)->Visible);
    EXPECT_TRUE(gizmo.RotateParent()->Visible);
    EXPECT_EQ(gizmo.Resize(TGizmo3D::ResizeXY)->RenderKind, TSelectionPointRenderKind::sprCube);
}

TEST(Gizmo3D, ALayerShowsItsCornerAndFacePointsAsSpheresAndNoRotationPoints)
{
    Scene scene;
    Zuv::TAbstractLayer3D layer(&scene.form);
    layer.SetParent(&scene.viewport);
    layer.Width = 4;
    layer.Height = 2;
    TGizmo3D gizmo;
    gizmo.Show(&layer);
    EXPECT_FALSE(gizmo.RotateParent()->Visible);
    // Runs over each resize point and not just the shown ones, so a point that appears by mistake
    // fails too.
    for (int i = 0; i < TGizmo3D::ResizeCount; ++i) {
        const auto which = TGizmo3D::TResize(i);
        // A layer is flat and is sized in its own plane, which leaves two corner points and the
        // two XY points.
        const bool shown = which == TGizmo3D::ResizeLT || which == TGizmo3D::ResizeRB || which == TGizmo3D::ResizeXY
                           || which == TGizmo3D::ResizeXYInv;
        EXPECT_EQ(gizmo.Resize(which)->Visible, shown) << i;
        if (shown) {
            EXPECT_EQ(gizmo.Resize(which)->RenderKind, TSelectionPointRenderKind::sprSphere) << i;
        }
    }
    // Half of 4 x 2 in each direction, and no depth.
    expectNear(gizmo.Resize(TGizmo3D::ResizeLT)->Position, {-2, -1, 0}, "LT");
    expectNear(gizmo.Resize(TGizmo3D::ResizeRB)->Position, {2, 1, 0}, "RB");
    // Hidden again without a selection.
    gizmo.Show(nullptr);
    EXPECT_FALSE(gizmo.Box()->Visible);
    // Without a selection the box also leaves the viewport, so the mouse cannot find it there.
    EXPECT_EQ(gizmo.Box()->Parent(), nullptr);
    EXPECT_TRUE(gizmo.Box()->Locked);
}

// The plane is chosen by the shift state of the move, not of the press. The second case starts
// where the first one left the box.
TEST(Gizmo3D, TheBoxMovesOnTheFloorWithCtrlAndAtConstantDepthWithout)
{
    Scene scene;
    TGizmo3D gizmo;
    int modified = 0;
    gizmo.OnModified = [&] { ++modified; };
    gizmo.Show(&scene.cube);
    const QVector3D eye(0, 10, 20);
    auto towards = [&](const QVector3D& target) { return Zuv::TRay3D{eye, (target - eye).normalized()}; };
    struct Case {
        Zuv::TShiftState shift;
        QVector3D from, to, moved;
    } cases[] = {
        // Without Ctrl: the plane z = the box's depth.
        {0, {1, 0, 0}, {3, 1, 0}, {3, 1, 0}},
        // With Ctrl: the plane y = the box's height.
        {Zuv::ssCtrl, {3, 1, 0}, {3, 1, -4}, {3, 1, -4}},
    };
    for (const Case& c : cases) {
        // The press aims at the box's own position, which lies on both planes, so the starting hit
        // is the same whichever plane the move uses.
        gizmo.BoxMouseDown(Zuv::TMouseButton::Left, towards(c.from));
        EXPECT_TRUE(gizmo.Dragging());
        gizmo.BoxMouseMove(c.shift, towards(c.to));
        expectNear(scene.cube.Position, c.moved, "moved");
        // The gizmo's box has to go along with the object, or the points would stay behind.
        expectNear(gizmo.Box()->Position, c.moved, "box");
        // A ray along the plane moves nothing.
        gizmo.BoxMouseMove(c.shift, {c.moved + QVector3D(0, 0, 0), c.shift ? QVector3D(1, 0, 0) : QVector3D(0, 1, 0)});
        expectNear(scene.cube.Position, c.moved, "still");
        gizmo.BoxMouseUp();
        EXPECT_FALSE(gizmo.Dragging());
    }
    // One report per finished drag, however many moves it had.
    EXPECT_EQ(modified, 2);
}

// A chain through three objects: the point follows the mouse, the gizmo turns the point's place
// into a new box size, and the object takes the size over.
TEST(Gizmo3D, DraggingAFacePointSizesTheBoxAndTheObject)
{
    Scene scene;
    TGizmo3D gizmo;
    int modified = 0;
    gizmo.OnModified = [&] { ++modified; };
    gizmo.Show(&scene.cube);
    const float s = float(GizmoSizes().Point);
    TSelectionPoint3D* xy = gizmo.Resize(TGizmo3D::ResizeXY);
    // The XY point (on the front face) is dragged on its depth plane
    // from (2, -1) to (3, -2): width 6, height 4, the depth kept.
    const QVector3D start = gizmo.Box()->LocalToAbsolute3D(xy->Position);
    // Ten units straight in front of the point, so the rays meet its depth plane at a known place.
    const QVector3D eye = start + QVector3D(0, 0, 10);
    xy->MouseDown3D(Zuv::TMouseButton::Left, 0, 0, 0,
                    {xy->AbsoluteToLocal3D(eye), xy->AbsoluteToLocalDirection((start - eye).normalized())});
    // One unit to the right and one up the negative Y side, which is away from the centre on both
    // axes.
    const QVector3D target = start + QVector3D(1, -1, 0);
    xy->MouseMove3D(0, 0, 0, {xy->AbsoluteToLocal3D(eye), xy->AbsoluteToLocalDirection((target - eye).normalized())});
    EXPECT_TRUE(gizmo.Dragging());
    // The box is centred on its position, so moving a corner by 1 adds 1 on both sides: 4 + 2 = 6
    // in width and 2 + 2 = 4 in height.
    EXPECT_NEAR(scene.cube.Width, 6, 1e-3);
    EXPECT_NEAR(scene.cube.Height, 4, 1e-3);
    EXPECT_NEAR(scene.cube.Depth, 1, 1e-3);
    EXPECT_NEAR(gizmo.Box()->Width, 6, 1e-3);
    // The point is placed again on the grown box.
    expectNear(xy->Position, {3, -2, 0.5f + s / 2}, "placed again");
    xy->MouseUp3D(Zuv::TMouseButton::Left, 0, 0, 0, {});
    EXPECT_FALSE(gizmo.Dragging());
    // The change is reported at the release, once for the drag.
    EXPECT_EQ(modified, 1);
}

// The point's angle and the object's rotation have opposite signs: the point measures -90 towards
// -Z and the object is turned by +90.
TEST(Gizmo3D, TurningTheYPointTurnsTheObject)
{
    Scene scene;
    TGizmo3D gizmo;
    gizmo.Show(&scene.cube);
    TSelectionPoint3D* y = gizmo.Rotate(TGizmo3D::RotateY);
    // The mouse goes round from the point's side to the back (-Z).
    const QVector3D centre = gizmo.RotateParent()->LocalToAbsolute3D({0, 0, 0});
    // Straight above the centre, looking down on the floor plane on which this point turns.
    const QVector3D eye = centre + QVector3D(0, 10, 0);
    const QVector3D pointAt = gizmo.RotateParent()->LocalToAbsolute3D(y->Position);
    y->MouseDown3D(Zuv::TMouseButton::Left, 0, 0, 0,
                   {y->AbsoluteToLocal3D(eye), y->AbsoluteToLocalDirection((pointAt - eye).normalized())});
    // The distance 3 does not matter, since only the direction from the centre sets the angle.
    const QVector3D back = centre + QVector3D(0, 0, -3);
    y->MouseMove3D(0, 0, 0, {y->AbsoluteToLocal3D(eye), y->AbsoluteToLocalDirection((back - eye).normalized())});
    EXPECT_NEAR(y->Angle(), -90, 1e-2);
    EXPECT_NEAR(scene.cube.RotationAngle.y(), 90, 1e-2);
    EXPECT_NEAR(gizmo.RotateParent()->RotationAngle.y(), 90, 1e-2);
    // The object's +X side now faces the mouse.
    const QVector3D side = scene.cube.LocalToAbsolute3D({1, 0, 0}) - scene.cube.LocalToAbsolute3D({0, 0, 0});
    // The difference between two mapped points cancels the object's position and leaves the turned
    // X axis.
    expectNear(side, {0, 0, -1}, "side");
}

using Record = Zuv::TDrawRecord3D;

TEST(SelectionPoints, ACubePointIsBlueOrRedUnderTheMouseInANavyWireCube)
{
    Zuv::TContext3D context(400, 300, QMatrix4x4(), 45);
    Zuv::TDummy parent;
    // Set on the parent and expected in the point's record, so a point fades together with what it
    // belongs to.
    parent.Opacity = 0.5;
    TSelectionPoint3D point;
    point.SetParent(&parent);
    point.Width = 0.2;
    point.Height = 0.3;
    point.Depth = 0.01;
    for (bool over : {false, true}) {
        // The records pile up in the context, so they are cleared before each of the two drawings
        // is counted.
        context.ClearRecords();
        point.IsMouseOver = over;
        point.Render(context);
        ASSERT_EQ(context.Records().size(), 2u);
        // The order is part of the check: the filled cube comes first and its wire edges are drawn
        // over it.
        const Record& fill = context.Records()[0];
        const Record& wire = context.Records()[1];
        EXPECT_EQ(fill.Kind, Record::FillCube);
        EXPECT_EQ(fill.Color, over ? 0xFFFF0000u : 0xFF00BFFFu);
        EXPECT_EQ(fill.Opacity, 0.5);
        expectNear(fill.B, {0.2f, 0.3f, 0.01f}, "fill size");
        EXPECT_EQ(wire.Kind, Record::WireCube);
        EXPECT_EQ(wire.Color, 0xFF000080u);
        // The wire cube is 0.01 larger on each axis, so its lines do not coincide with the faces
        // of the filled one.
        expectNear(wire.B, {0.21f, 0.31f, 0.02f}, "wire size");
    }
}

TEST(SelectionPoints, ASpherePointIsTheSphereMeshDrawnTwiceScaled)
{
    const Zuv::TMeshData3D& sphere = SelectionSphere();
    EXPECT_EQ(sphere.Vertices.size(), 116u);
    EXPECT_EQ(sphere.Indices.size(), 504u);
    // A radius of 0.5 makes the mesh one unit across, so scaling it by Width and Height gives the
    // point exactly that size.
    for (const QVector3D& v : sphere.Vertices) EXPECT_NEAR(v.length(), 0.5, 1e-5);
    // An index outside the vertices would read past the end of the mesh when it is drawn.
    for (int i : sphere.Indices) EXPECT_TRUE(i >= 0 && i < 116);
    EXPECT_EQ(sphere.Vertices.back(), QVector3D(0, 0.5f, 0));

    Zuv::TContext3D context(400, 300, QMatrix4x4(), 45);
    TSelectionPoint3D point;
    point.RenderKind = TSelectionPointRenderKind::sprSphere;
    point.Width = 2;
    point.Height = 4;
    QMatrix4x4 absolute;
    absolute.translate(1, 2, 3);
    context.SetMatrix(absolute);
    point.Render(context);
    ASSERT_EQ(context.Records().size(), 2u);
    struct Expect {
        // No scale at all would leave (1, 1, 1). The navy sphere is 1.15 times as wide and high (2
        // gives 2.3, 4 gives 4.6), and the blue one has the plain size but 1.6 times the depth, so
        // navy remains visible as a rim around it.
        quint32 color;
        QVector3D scale;
    } expects[] = {{0xFF000080u, {2.3f, 4.6f, 1}}, {0xFF00BFFFu, {2, 4, 1.6f}}};
    for (int i = 0; i < 2; ++i) {
        const Record& r = context.Records()[size_t(i)];
        EXPECT_EQ(r.Kind, Record::Mesh);
        EXPECT_EQ(r.Vertices, 116);
        EXPECT_EQ(r.Indices, 504);
        EXPECT_EQ(r.Color, expects[i].color);
        // Mapping (1, 1, 1) gives the translation plus the scale, so one point checks both;
        // scaling before the translation would move the centre away from (1, 2, 3).
        expectNear(r.Matrix.map({1, 1, 1}), QVector3D(1, 2, 3) + expects[i].scale, "scaled");
    }
    // Drawing changes the context's matrix for each sphere and must put it back for whatever is
    // drawn next.
    EXPECT_EQ(context.CurrentMatrix(), absolute);
}

TEST(Gizmo3D, TheBoxDrawsLinesToTheRotationPointsAndTheFaceUnderTheMouse)
{
    // The centres lie 0.005 outside the box, for example 0.5 + 0.005 for the front face of a box
    // of depth 1. With depth 0 the front face is left out, but the floor face is still drawn.
    struct Case {
        const char* name;
        double depth;
        TGizmo3D::TResize over;
        bool face;
        QVector3D centre;
    } cases[] = {
        {"front face", 1, TGizmo3D::ResizeXY, true, {0, 0, 0.505f}},
        {"back face", 1, TGizmo3D::ResizeXYInv, true, {0, 0, -0.505f}},
        {"flat: no front face", 0, TGizmo3D::ResizeXY, false, {}},
        {"flat: the floor face still", 0, TGizmo3D::ResizeXZ, true, {0, -1.005f, 0}},
        {"side face", 1, TGizmo3D::ResizeYZInv, true, {-2.005f, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.cube.Depth = c.depth;
        TGizmo3D gizmo;
        gizmo.Show(&scene.cube);
        // Set by hand in place of a mouse move, since the box draws the face belonging to the
        // point that is marked.
        gizmo.Resize(c.over)->IsMouseOver = true;
        Zuv::TContext3D context(400, 300, QMatrix4x4(), 45);
        scene.viewport.RenderTo(context);
        std::vector<Record> lines, faces;
        // The whole viewport is drawn, so the box's lines and the highlighted face are picked out
        // of the other records by kind and colour.
        for (const Record& r : context.Records()) {
            if (r.Kind == Record::Line) lines.push_back(r);
            if (r.Kind == Record::FillCube && r.Color == 0xFF00A3FFu) faces.push_back(r);
        }
        const float o = float(GizmoSizes().Offset);
        ASSERT_EQ(lines.size(), 3u) << c.name;
        // The lines start at the box's surface, not at its centre, and run one offset outwards to
        // the rotation point.
        expectNear(lines[0].A, {2, 0, 0}, c.name);
        expectNear(lines[0].B, {2 + o, 0, 0}, c.name);
        expectNear(lines[2].B, {0, 0, float(-c.depth / 2) - o}, c.name);
        ASSERT_EQ(faces.size(), c.face ? 1u : 0u) << c.name;
        if (c.face) {
            expectNear(faces[0].A, c.centre, c.name);
            EXPECT_EQ(faces[0].Opacity, 0.3) << c.name;
        }
    }
    // A layer's box draws nothing of its own.
    Scene scene;
    Zuv::TAbstractLayer3D layer(&scene.form);
    layer.SetParent(&scene.viewport);
    TGizmo3D gizmo;
    gizmo.Show(&layer);
    Zuv::TContext3D context(400, 300, QMatrix4x4(), 45);
    // Drawn directly and not through the viewport, so any record found would be the box's own.
    gizmo.Box()->Render(context);
    EXPECT_TRUE(context.Records().empty());
}

// The whole way from pixels to the object: the viewport finds the box under the mouse, captures
// it, passes it the moves as rays, and the gizmo moves the object.
TEST(Gizmo3D, TheViewportsMouseDragsTheBoxAndTheObjectFollowsThePointer)
{
    Scene scene;
    TGizmo3D gizmo;
    int modified = 0;
    gizmo.OnModified = [&] { ++modified; };
    gizmo.Show(&scene.cube);
    Zuv::TViewport3D& viewport = scene.viewport;
    // The pixel is computed from the box's position, so the test does not depend on the camera's
    // numbers.
    const QPointF from = viewport.GetContext()->WorldToScreen(Zuv::TProjection::Camera, {1, 0, 0});
    // The box lies over the object: a press on it is the box's.
    EXPECT_EQ(viewport.ObjectAtPixel(from), gizmo.Box());
    EXPECT_EQ(viewport.ObjectAtPixel({2, 2}), nullptr);
    viewport.MouseDown(Zuv::TMouseButton::Left, 0, from.x(), from.y());
    // While captured, the box keeps getting the moves even where the pointer has left it.
    EXPECT_EQ(viewport.Captured3D(), gizmo.Box());
    EXPECT_TRUE(gizmo.Dragging());
    const QPointF to = from + QPointF(40, -25);
    viewport.MouseMove(0, to.x(), to.y());
    viewport.MouseUp(Zuv::TMouseButton::Left, 0, to.x(), to.y());
    EXPECT_EQ(viewport.Captured3D(), nullptr);
    EXPECT_EQ(modified, 1);
    // At constant depth, right under the pointer.
    EXPECT_NEAR(scene.cube.Position.z(), 0, 1e-4);
    const QPointF now = viewport.GetContext()->WorldToScreen(Zuv::TProjection::Camera, scene.cube.Position);
    // The press was on the projected centre and the depth stays the same, so the centre must land
    // under the pointer, to within a small part of a pixel.
    EXPECT_NEAR(now.x(), to.x(), 0.05);
    EXPECT_NEAR(now.y(), to.y(), 0.05);
    // The object under the mouse is marked as such.
    viewport.MouseMove(0, now.x(), now.y());
    EXPECT_TRUE(gizmo.Box()->IsMouseOver);
    viewport.MouseMove(0, 2, 2);
    EXPECT_FALSE(gizmo.Box()->IsMouseOver);
}

} // namespace

namespace {

// Under this projection positions and sizes are pixels of the viewport, so the expected places can
// be worked out directly, with no camera in between.
TEST(Gizmo3D, UnderAScreenProjectionThePointsArePixelsNextToTheBoxAndTheMouseFindsThem)
{
    Scene scene;
    scene.cube.Projection = Zuv::TProjection::Screen;
    scene.cube.Position = {200, 150, 0};
    scene.cube.Width = 60;
    scene.cube.Height = 40;
    scene.cube.Depth = 20;
    TGizmo3D gizmo;
    gizmo.Show(&scene.cube);
    // The checks below count on the fixed pixel sizes, so there is no point in going on without
    // them.
    ASSERT_EQ(GizmoSizes().Point, 7);
    // Every point is in the box's space: its pixels.
    for (int i = 0; i < TGizmo3D::ResizeCount; ++i)
        EXPECT_EQ(gizmo.Resize(TGizmo3D::TResize(i))->Projection, Zuv::TProjection::Screen) << i;
    for (int i = 0; i < TGizmo3D::RotateCount; ++i)
        EXPECT_EQ(gizmo.Rotate(TGizmo3D::TRotate(i))->Projection, Zuv::TProjection::Screen) << i;
    // The rotation point about Y sits o = 20 pixels right of the box, and
    // the mouse finds it there.
    TSelectionPoint3D* turnY = gizmo.Rotate(TGizmo3D::RotateY);
    const QVector3D at = turnY->LocalToAbsolute3D({0, 0, 0});
    // The centre at 200, half the width of 60, and the offset of 20 give 250.
    EXPECT_NEAR(at.x(), 200 + 30 + 20, 1e-4);
    EXPECT_NEAR(at.y(), 150, 1e-4);
    EXPECT_EQ(scene.viewport.ObjectAtPixel({at.x(), at.y()}), turnY);
    // The picture shows it there: the blue of a point.
    const QImage image = scene.viewport.RenderToImage();
    // The drawing and the mouse search must agree: the pixel where the point was found has the
    // point's colour as well.
    EXPECT_EQ(image.pixel(int(at.x()), int(at.y())), 0xFF00BFFFu);
    // And the box's own pixels are the box's.
    EXPECT_EQ(scene.viewport.ObjectAtPixel({190, 150}), gizmo.Box());
    // The sizes are shared by the whole process; resetting them keeps these pixel values from
    // reaching other readers.
    GizmoSizes() = {};
}

} // namespace
