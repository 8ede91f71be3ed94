// The 3D core against glm as an independent math peer: object matrices,
// the camera's view and the viewport's projection agree with glm's
// translate, rotate, scale, perspective and project over tables of
// positions, rotations, cameras and viewports; so do the screen bounds of
// projected boxes.
#include "zuv/Forms.h"
#include "zuv/Objects3D.h"

#include <gtest/gtest.h>

#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/intersect.hpp>

#include <algorithm>

namespace {

// Each glm call multiplies on the right, so the result is T * Rz * Ry * Rx * S. A point is scaled
// first, then turned about x, y and z, and moved last. With more than one angle set, another order
// of the turns gives another matrix.
glm::mat4 glmLocal(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale)
{
    glm::mat4 m(1.0f);
    m = glm::translate(m, position);
    m = glm::rotate(m, glm::radians(degrees.z), glm::vec3(0, 0, 1));
    m = glm::rotate(m, glm::radians(degrees.y), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(degrees.x), glm::vec3(1, 0, 0));
    return glm::scale(m, scale);
}

// glm's window point (y upwards from the bottom) in the viewport's pixels.
QPointF glmProject(const glm::vec3& world, const glm::mat4& view, double angle, double w, double h)
{
    // The angle is the vertical field of view, and the width follows from the aspect ratio. The
    // near and far distances affect the depth, not the x and y of the result.
    const glm::mat4 projection = glm::perspective(glm::radians(float(angle)), float(w / h), 1.0f, 1000.0f);
    const glm::vec3 win = glm::project(world, view, projection, glm::vec4(0, 0, float(w), float(h)));
    // The vertical axis is turned over: in a viewport 300 high, glm's y of 290 becomes 10 from the
    // top.
    return {win.x, h - win.y};
}

// The rotation holds degrees about x, y and z, as glmLocal takes them, and the angle of view is in
// degrees too.
struct Camera {
    glm::vec3 position, rotation;
    double angle;
};
struct Viewport {
    double width, height;
};

// The first camera is just moved back along z. The other two turn about more than one axis, so a
// wrong order of rotations shows.
const Camera kCameras[] = {
    {{0, 0, 20}, {0, 0, 0}, 45},
    {{5, -3, 30}, {10, -15, 0}, 60},
    {{-8, 6, 12}, {-20, 30, 5}, 35},
};
// The first two have the same 4:3 shape at different pixel sizes. The third is taller than wide,
// which shows up an angle of view applied to the wrong side.
const Viewport kViewports[] = {{400, 300}, {640, 480}, {300, 500}};
const glm::vec3 kPoints[] = {{0, 0, 0}, {1, 2, 3}, {-4, 2.5f, -6}, {3, -3, 1}};

TEST(Objects3DGlm, ProjectionAgreesWithGlmOverCamerasAndViewports)
{
    for (const Viewport& v : kViewports)
        for (const Camera& c : kCameras) {
            Zuv::TForm form;
            Zuv::TViewport3D viewport(&form);
            viewport.SetParent(&form);
            viewport.SetBounds(0, 0, v.width, v.height);
            Zuv::TCamera& camera = viewport.DesignCamera();
            camera.Position = {c.position.x, c.position.y, c.position.z};
            camera.RotationAngle = {c.rotation.x, c.rotation.y, c.rotation.z};
            camera.AngleOfView = c.angle;
            // Fetched after the bounds and the camera are set, so the test does not depend on
            // whether a context follows later changes. It can be null, as for a viewport without a
            // size.
            const Zuv::TContext3D* context = viewport.GetContext();
            ASSERT_TRUE(context);
            // The view is the inverse of the camera's own placement: a camera moved to z = 20
            // shifts the world by -20. The camera is not scaled.
            const glm::mat4 view = glm::inverse(glmLocal(c.position, c.rotation, glm::vec3(1)));
            for (const glm::vec3& p : kPoints) {
                const QPointF ours = context->WorldToScreen(Zuv::TProjection::Camera, QVector3D(p.x, p.y, p.z));
                const QPointF theirs = glmProject(p, view, c.angle, v.width, v.height);
                // The tolerance is a hundredth of a pixel, which leaves room for rounding in glm's
                // floats.
                EXPECT_NEAR(ours.x(), theirs.x(), 1e-2) << v.width << " " << c.angle << " " << p.x;
                EXPECT_NEAR(ours.y(), theirs.y(), 1e-2) << v.width << " " << c.angle << " " << p.y;
            }
        }
}

TEST(Objects3DGlm, ScreenBoundsOfTurnedAndScaledBoxesAgreeWithGlm)
{
    // The boxes go from plain, through one with every part of its placement set, to a quarter turn
    // about y that lays the scaled width along z.
    struct Box {
        glm::vec3 position, rotation, scale, size;
    } boxes[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {{3, -1, 2}, {30, 45, 10}, {1, 2, 0.5f}, {4, 1, 2}},
        {{-2, 2, -5}, {0, 90, 0}, {1.5f, 1, 1}, {1, 3, 1}},
    };
    for (const Box& b : boxes) {
        // The objects are locals that name the form as owner, so the form comes first and each
        // parent before its child. Being destroyed in reverse, they go before what they depend on.
        Zuv::TForm form;
        form.Left = 100;
        form.Top = 50;
        Zuv::TViewport3D viewport(&form);
        viewport.SetParent(&form);
        viewport.SetBounds(10, 20, 640, 480);
        // The box inside a turned dummy.
        Zuv::TDummy parent(&form);
        parent.SetParent(&viewport);
        parent.RotationAngle = {0, 0, 15};
        Zuv::TDummy box(&form);
        box.SetParent(&parent);
        box.Position = {b.position.x, b.position.y, b.position.z};
        box.RotationAngle = {b.rotation.x, b.rotation.y, b.rotation.z};
        box.Scale = {b.scale.x, b.scale.y, b.scale.z};
        box.Width = b.size.x;
        box.Height = b.size.y;
        box.Depth = b.size.z;
        const QRectF ours = box.GetScreenBounds();

        // The parent's matrix stands on the left: a point of the box goes through the box's own
        // placement first and then through the parent's turn of 15 degrees.
        const glm::mat4 world =
            glmLocal(glm::vec3(0), glm::vec3(0, 0, 15), glm::vec3(1)) * glmLocal(b.position, b.rotation, b.scale);
        // This test leaves the viewport's camera alone, so its defaults are what is expected here:
        // 20 back along z, no turn, and the angle of 45 used below.
        const glm::mat4 view = glm::inverse(glmLocal(glm::vec3(0, 0, 20), glm::vec3(0), glm::vec3(1)));
        // The limits start inside out, so the first corner replaces all four.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (int i = 0; i < 8; ++i) {
            // Three bits of i choose the side on x, y and z. For i = 5 (binary 101) the first box,
            // of size 2, gives the corner (1, -1, 1).
            const glm::vec4 corner((i & 1 ? 0.5f : -0.5f) * b.size.x, (i & 2 ? 0.5f : -0.5f) * b.size.y,
                                   (i & 4 ? 0.5f : -0.5f) * b.size.z, 1);
            const QPointF p = glmProject(glm::vec3(world * corner), view, 45, 640, 480);
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        // The viewport's pixels on the screen: the form's place and the viewport's.
        EXPECT_NEAR(ours.left(), left + 110, 1e-2);
        // 110 is 100 + 10 and 70 is 50 + 20. For the first box the projected corners reach about
        // 37.35 pixels either side of the centre (320, 240), so its bounds run from about 392.65
        // to 467.35 across and start at about 272.65 from the top.
        EXPECT_NEAR(ours.top(), top + 70, 1e-2);
        EXPECT_NEAR(ours.right(), right + 110, 1e-2);
        EXPECT_NEAR(ours.bottom(), bottom + 70, 1e-2);
    }
}

TEST(Objects3DGlm, ScreenRaysAndTheirPlaneHitsAgreeWithGlm)
{
    // The same pixels serve each viewport. The last one lies outside the 300 wide viewport, where
    // the ray still has to agree.
    const QPointF pixels[] = {{0, 0}, {200, 150}, {37.5, 290}, {399, 11}};
    const glm::vec3 normals[] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0.3f, 0.8f, -0.5f}};
    // Counts the planes that were really compared, since the loop skips those glm reports as
    // missed.
    int hits = 0;
    for (const Viewport& v : kViewports)
        for (const Camera& c : kCameras) {
            // QMatrix4x4 reads its sixteen floats row by row while glm stores them column by
            // column, hence the transpose. The temporary matrix lives until the constructor has
            // copied the values.
            Zuv::TContext3D context(v.width, v.height,
                                    QMatrix4x4(glm::value_ptr(
                                        glm::transpose(glm::inverse(glmLocal(c.position, c.rotation, glm::vec3(1)))))),
                                    c.angle);
            const glm::mat4 view = glm::inverse(glmLocal(c.position, c.rotation, glm::vec3(1)));
            const glm::mat4 projection =
                glm::perspective(glm::radians(float(c.angle)), float(v.width / v.height), 1.0f, 1000.0f);
            const glm::vec4 port(0, 0, float(v.width), float(v.height));
            for (const QPointF& px : pixels) {
                // The pixel is turned into glm's upward y, with depth 0 for the near plane: (37.5,
                // 290) in a viewport 300 high becomes (37.5, 10, 0).
                const glm::vec3 win(float(px.x()), float(v.height - px.y()), 0);
                const glm::vec3 nearPoint = glm::unProject(win, view, projection, port);
                const glm::vec3 farPoint = glm::unProject(glm::vec3(win.x, win.y, 1), view, projection, port);
                const glm::vec3 dir = glm::normalize(farPoint - nearPoint);
                const Zuv::TRay3D ray = context.ScreenToRay(Zuv::TProjection::Camera, px);
                // The ray has to start on the near plane, not at the camera's position.
                EXPECT_NEAR(ray.Pos.x(), nearPoint.x, 1e-3);
                EXPECT_NEAR(ray.Pos.y(), nearPoint.y, 1e-3);
                EXPECT_NEAR(ray.Pos.z(), nearPoint.z, 1e-3);
                EXPECT_NEAR(ray.Dir.x(), dir.x, 1e-4);
                EXPECT_NEAR(ray.Dir.y(), dir.y, 1e-4);
                EXPECT_NEAR(ray.Dir.z(), dir.z, 1e-4);
                // The ray cast on planes through the origin.
                for (const glm::vec3& n : normals) {
                    float distance = 0;
                    const bool theirs =
                        glm::intersectRayPlane(nearPoint, dir, glm::vec3(0), glm::normalize(n), distance);
                    QVector3D hit(-1, -1, -1);
                    const bool ours =
                        Zuv::RayCastPlaneIntersect(ray, {0, 0, 0}, QVector3D(n.x, n.y, n.z).normalized(), hit);
                    // glm takes only planes facing the ray; ours takes both sides.
                    if (!theirs) continue;
                    ++hits;
                    ASSERT_TRUE(ours);
                    const glm::vec3 expected = nearPoint + dir * distance;
                    // The tolerance is 0.01 up to a size of 1 and one percent beyond it, so 2.5 at
                    // a coordinate of 250. Rays almost along a plane hit it far away, where small
                    // errors in direction grow.
                    EXPECT_NEAR(hit.x(), expected.x, 1e-2 * std::max(1.0f, std::abs(expected.x)));
                    EXPECT_NEAR(hit.y(), expected.y, 1e-2 * std::max(1.0f, std::abs(expected.y)));
                    EXPECT_NEAR(hit.z(), expected.z, 1e-2 * std::max(1.0f, std::abs(expected.z)));
                }
            }
        }
    // There are 3 * 3 * 4 * 4 = 144 combinations, and more than 50 have to be compared, so the
    // test can't pass by skipping.
    EXPECT_GT(hits, 50);
}

TEST(Objects3D, RaysAlongOrAwayFromAPlaneMissIt)
{
    struct Case {
        const char* name;
        Zuv::TRay3D ray;
        QVector3D planePos, normal;
        bool hits;
        QVector3D hit;
    } cases[] = {
        {"straight down onto the floor", {{1, 5, 2}, {0, -1, 0}}, {0, 0, 0}, {0, 1, 0}, true, {1, 0, 2}},
        {"up from below the floor", {{1, -5, 2}, {0, 1, 0}}, {0, 0, 0}, {0, 1, 0}, true, {1, 0, 2}},
        {"along the floor", {{1, 5, 2}, {1, 0, 0}}, {0, 0, 0}, {0, 1, 0}, false, {}},
        {"away from the floor", {{1, 5, 2}, {0, 1, 0}}, {0, 0, 0}, {0, 1, 0}, false, {}},
        {"no direction", {{1, 5, 2}, {0, 0, 0}}, {0, 0, 0}, {0, 1, 0}, false, {}},
    };
    for (const Case& c : cases) {
        // A marker value: a miss has to leave the caller's variable as it was.
        QVector3D hit(7, 7, 7);
        // For the first case, the ray from (1, 5, 2) goes down 5 to y = 0 and hits at (1, 0, 2).
        EXPECT_EQ(Zuv::RayCastPlaneIntersect(c.ray, c.planePos, c.normal, hit), c.hits) << c.name;
        EXPECT_EQ(hit, c.hits ? c.hit : QVector3D(7, 7, 7)) << c.name;
    }
    // A zero-sized viewport gives no ray; screen projection looks into +Z.
    Zuv::TContext3D none(0, 0, QMatrix4x4(), 45);
    // A zero direction is the sign of "no ray". Passed on to the plane test it misses, as the "no
    // direction" case above shows.
    EXPECT_EQ(none.ScreenToRay(Zuv::TProjection::Camera, {1, 1}).Dir, QVector3D());
    Zuv::TContext3D screen(100, 100, QMatrix4x4(), 45);
    const Zuv::TRay3D straight = screen.ScreenToRay(Zuv::TProjection::Screen, {12, 34});
    EXPECT_EQ(straight.Dir, QVector3D(0, 0, 1));
    QVector3D hit;
    // The pixel gives x and y directly, and the ray runs along z until it meets the plane at z =
    // 3, hence (12, 34, 3).
    ASSERT_TRUE(Zuv::RayCastPlaneIntersect(straight, {0, 0, 3}, {0, 0, 1}, hit));
    EXPECT_EQ(hit, QVector3D(12, 34, 3));
}

TEST(Objects3D, WithoutAViewportThereIsNoContextAndNoRectangle)
{
    Zuv::TDummy lone;
    EXPECT_EQ(lone.Context(), nullptr);
    EXPECT_TRUE(lone.GetScreenBounds().isEmpty());
    Zuv::TViewport3D empty;
    // The viewport has been given no bounds, so callers have to be ready for a null context.
    EXPECT_EQ(empty.GetContext(), nullptr);
    // A screen-projection object sits in the viewport's pixels.
    Zuv::TViewport3D viewport;
    viewport.SetBounds(0, 0, 100, 100);
    // The depth of 5 has no effect in screen projection.
    EXPECT_EQ(viewport.GetContext()->WorldToScreen(Zuv::TProjection::Screen, {12, 34, 5}), QPointF(12, 34));
    Zuv::TViewport3D* asInterface = &viewport;
    // The cast to the base class makes the query start from a TControl pointer, so the interface
    // has to be found from the object's real type.
    EXPECT_TRUE(Supports<Zuv::IViewport3D>(static_cast<Zuv::TControl*>(asInterface)));
}

} // namespace
