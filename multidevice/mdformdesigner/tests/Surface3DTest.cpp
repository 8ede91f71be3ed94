// 3D objects on the design surface: their items (marked as designed
// through an item, screen rectangles that agree with glm's projection,
// an object freed before its item), and zero-sized grab handles for a 3D
// object in a 2D form.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"
#include "loom/Classes.h"
#include "zuv/Registration.h"

#define GLM_FORCE_RADIANS
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

using namespace ZuvSurface;

namespace {

using Surface3D = SurfaceFixture;

// The inner block sets the item's lifetime: the flag is read while the item exists and again once
// its last reference has gone, so both the setting and the clearing of the mark are covered.
TEST_F(Surface3D, AnItemMarksItsObjectAndLetsGoOfIt)
{
    auto* dummy = new Zuv::TDummy(&form);
    dummy->SetParent(&form);
    {
        IPtr<IItem> it = item(dummy);
        ASSERT_TRUE(dynamic_cast<TControl3DItem*>(it.get()));
        EXPECT_TRUE(dummy->DesignedThroughItem);
        // Cleared first so that Show has a change to make; otherwise the check after it would pass
        // even if Show did nothing.
        dummy->Visible = false;
        it->Show();
        EXPECT_TRUE(dummy->Visible);
        EXPECT_EQ(ZuvObjectOf(it->GetParent()), &form);
    }
    EXPECT_FALSE(dummy->DesignedThroughItem);
}

TEST_F(Surface3D, AnObjectFreedFirstIsNeverTouched)
{
    auto* dummy = new Zuv::TDummy(&form);
    dummy->SetParent(&form);
    // This reference keeps the item alive across the delete below, and item3d borrows from it, so
    // the order of freeing is object first, item second.
    IPtr<IItem> it = item(dummy);
    auto* item3d = dynamic_cast<TControl3DItem*>(it.get());
    delete dummy;
    EXPECT_TRUE(item3d->InstanceDestroyed());
    EXPECT_EQ(it->GetBoundsRect(), QRect());
    EXPECT_EQ(it->GetChildCount(), 0);
    EXPECT_FALSE(it->GetParent());
    // Show and SetParent have no result to compare here. The test requires them to return without
    // reaching the freed object, even when the new parent, the root item, is a valid one.
    it->Show();
    it->SetParent(self->GetRootItem());
    it = nullptr; // the destructor touches nothing (ASan watches)
}

// Each case works out the expected rectangle independently with glm, as the smallest one around
// the eight projected corners of the box, then compares it with the item's bounds. The position,
// angle and size given to the dummy must therefore stay the same values that feed the matrices.
TEST_F(Surface3D, ScreenRectanglesAgreeWithGlm)
{
    auto* viewport = add<Zuv::TViewport3D>(QStringLiteral("Viewport1"), nullptr, 20, 10, 320, 240);
    struct Case {
        glm::vec3 position, rotation, size;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {2, 2, 2}},
        {{2, -1, 3}, {20, 35, 0}, {3, 1, 1}},
        {{-3, 2, -4}, {0, 0, 60}, {1, 4, 2}},
    };
    for (const Case& c : cases) {
        auto* dummy = new Zuv::TDummy(&form);
        dummy->SetParent(viewport);
        dummy->Position = {c.position.x, c.position.y, c.position.z};
        dummy->RotationAngle = {c.rotation.x, c.rotation.y, c.rotation.z};
        dummy->Width = c.size.x;
        dummy->Height = c.size.y;
        dummy->Depth = c.size.z;
        glm::mat4 world = glm::translate(glm::mat4(1.0f), c.position);
        // glm multiplies on the right, so a corner is turned about x first, then y, then z, and
        // moved last. The order shows in the second case, which turns about two axes (20 and 35
        // degrees).
        world = glm::rotate(world, glm::radians(c.rotation.z), glm::vec3(0, 0, 1));
        world = glm::rotate(world, glm::radians(c.rotation.y), glm::vec3(0, 1, 0));
        world = glm::rotate(world, glm::radians(c.rotation.x), glm::vec3(1, 0, 0));
        // The eye stands 20 units out on z. For the first case the near face is 19 away, where
        // half the view height is 19 * tan(22.5°) = 7.87 units, so a corner 1 unit off the axis
        // lands 120 / 7.87, about 15.2 pixels, from the viewport's centre.
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 20), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspective(glm::radians(45.0f), 320.0f / 240.0f, 1.0f, 1000.0f);
        // The limits start inside out, so the first corner replaces all four.
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the sign on each axis: i = 5 (binary 101) gives +x, -y,
            // +z, and 0 to 7 give each corner once.
            const glm::vec3 corner((i & 1 ? 0.5f : -0.5f) * c.size.x, (i & 2 ? 0.5f : -0.5f) * c.size.y,
                                   (i & 4 ? 0.5f : -0.5f) * c.size.z);
            const glm::vec3 win =
                glm::project(glm::vec3(world * glm::vec4(corner, 1)), view, projection, glm::vec4(0, 0, 320, 240));
            left = std::min<double>(left, win.x);
            right = std::max<double>(right, win.x);
            // glm::project counts y upwards from the bottom edge while the item's rectangle counts
            // downwards, so y is flipped within the height of 240.
            top = std::min<double>(top, 240 - win.y);
            bottom = std::max<double>(bottom, 240 - win.y);
        }
        // The viewport sits at (20, 10) of the form, the form at (0, 0).
        const QRect r = item(dummy)->GetBoundsRect();
        EXPECT_NEAR(r.left(), left + 20, 1);
        EXPECT_NEAR(r.top(), top + 10, 1);
        // The far edges are taken as left plus width because QRect::right() is one less than that.
        // The tolerance of 1 leaves room for the item's whole pixels.
        EXPECT_NEAR(r.left() + r.width(), right + 20, 1);
        EXPECT_NEAR(r.top() + r.height(), bottom + 10, 1);
        // Unlike the glm comparison this one is exact: the item's left edge must be the object's
        // own screen bound, rounded to nearest.
        EXPECT_EQ(r.left(), int(std::lround(dummy->GetScreenBounds().left())));
    }
}

TEST_F(Surface3D, A3DObjectInA2DFormGetsHandlesOfNoSize)
{
    auto* dummy = new Zuv::TDummy(&form);
    dummy->SetName(QStringLiteral("Dummy1"));
    dummy->SetParent(&form);
    dummy->SetDesign(true, true);
    // Selecting through the designer is enough: the fixture's OnSelectionChanged handler passes it
    // on to the surface, which sets up the handles.
    designer->SelectComponent(dummy);
    TGrabHandles& handles = *self->Handles();
    // Asserted before the sizes, so that zero width and height are seen on handles that are in use
    // and not on hidden ones.
    ASSERT_TRUE(handles.Visible());
    for (int i = 0; i < 8; ++i) {
        Zuv::TControl* visual = handles.Handle(TGrabLocation(i))->Handle();
        EXPECT_EQ(visual->Width(), 0) << i;
        EXPECT_EQ(visual->Height(), 0) << i;
    }
}

// ---- 3D containers -------------------------------------------------------------------------------------

struct Container3D : SurfaceFixture {
    Zuv::TViewport3D* viewport = nullptr;
    Zuv::TDummy* dummy = nullptr;
    QRect at; // the dummy's screen rectangle on the form
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        viewport = add<Zuv::TViewport3D>(QStringLiteral("Viewport1"), nullptr, 20, 10, 320, 240);
        dummy = new Zuv::TDummy(&form);
        dummy->SetName(QStringLiteral("Dummy1"));
        dummy->SetParent(viewport);
        dummy->Width = dummy->Height = dummy->Depth = 4;
        // Measured after the parent and the size are set, since the rectangle depends on both. A
        // test that moves or resizes the dummy would have to measure again.
        at = item(dummy)->GetBoundsRect();
        ASSERT_GT(at.width(), 20);
        // With the rectangle away from the form's left edge, coordinates relative to the dummy
        // differ from those on the form, so a missing shift cannot go unnoticed.
        ASSERT_GT(at.left(), 20);
    }
    static QRect boundsOf(Zuv::TControl& c)
    {
        return QRectF(c.Position.X(), c.Position.Y(), c.Width(), c.Height()).toRect();
    }
};

TEST_F(Container3D, GroupsAndLayersTakeObjectsAndOther3DObjectsDoNot)
{
    Zuv::TAbstractLayer3D layer;
    Zuv::TCamera camera;
    Zuv::TControl3D plain;
    struct Case {
        const char* name;
        TPersistent* object;
        bool container;
    } cases[] = {{"group", dummy, true}, {"layer", &layer, true}, {"camera", &camera, false}, {"plain", &plain, false}};
    for (const Case& c : cases) EXPECT_EQ(ZUVIsContainer(c.object), c.container) << c.name;
    EXPECT_TRUE(item(dummy)->IsContainer());
    dummy->AcceptsControls = false;
    EXPECT_FALSE(item(dummy)->IsContainer());
}

TEST_F(Container3D, BoxesWithoutAnItemAreMadeRelativeButNotInModeFour)
{
    IPtr<IDragBoxes> boxes = self->MakeDragBoxes(item(dummy));
    auto* impl = dynamic_cast<TZuvDragBoxes*>(boxes.get());
    ASSERT_TRUE(impl);
    ASSERT_EQ(impl->Widget(), dummy);
    const QRect onScreen(at.left() + 5, at.top() + 6, 30, 20);
    // AddBox answers the number of boxes so far, 1 and then 2, while Box and MoveBox take indices
    // from 0.
    EXPECT_EQ(boxes->AddBox(onScreen, 1, 0), 1);
    EXPECT_EQ(boxes->AddBox(onScreen, 1, 4), 2);
    // The same rectangle went in twice. Mode 0 subtracts the dummy's corner, so (left + 5, top +
    // 6) becomes (5, 6); mode 4 keeps the form's coordinates.
    EXPECT_EQ(boundsOf(*impl->Box(0)), QRect(5, 6, 30, 20));
    EXPECT_EQ(boundsOf(*impl->Box(1)), onScreen);
    boxes->MoveBox(0, onScreen.translated(10, 0), 0);
    boxes->MoveBox(1, onScreen.translated(10, 0), 4);
    EXPECT_EQ(boundsOf(*impl->Box(0)), QRect(15, 6, 30, 20));
    EXPECT_EQ(boundsOf(*impl->Box(1)), onScreen.translated(10, 0));
    // Not a container: nothing is shifted.
    dummy->AcceptsControls = false;
    // Same box and mode as before, with just the container flag changed, so the flag alone decides
    // whether the corner is subtracted.
    boxes->MoveBox(0, onScreen, 0);
    EXPECT_EQ(boundsOf(*impl->Box(0)), onScreen);
}

TEST_F(Container3D, DrawingIntoItTakesTheRectangleRelativeAndNormalised)
{
    Zuv::RegisterZuvClasses();
    {
        Zuv::TZuvClassGroupScope group;
        self->CurrentClass = GetClass(QStringLiteral("TRectangle"));
    }
    ASSERT_TRUE(self->CurrentClass);
    // Drawn from the bottom right up to the top left.
    IPtr<IItem> made =
        self->CreateComponentIn(item(dummy), QRect(QPoint(at.left() + 40, at.top() + 30), QSize(-30, -20)));
    ASSERT_TRUE(made);
    auto* control = dynamic_cast<Zuv::TRectangle*>(ZuvObjectOf(made));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->Parent(), dummy);
    // The negative size runs from left + 40 back to left + 10 and from top + 30 back to top + 10.
    // Normalised and made relative, that is (10, 10) with a size of 30 by 20.
    EXPECT_EQ(boundsOf(*control), QRect(10, 10, 30, 20));
    EXPECT_EQ(selection(), QList<TPersistent*>{control});
    // A 3D object that takes nothing gets nothing.
    dummy->AcceptsControls = false;
    // The count shows that a refusal leaves no half-made component owned by the form.
    const int before = form.ComponentCount();
    EXPECT_FALSE(self->CreateComponentIn(item(dummy), QRect(at.left() + 1, at.top() + 1, 5, 5)));
    EXPECT_EQ(form.ComponentCount(), before);
    Zuv::UnregisterZuvClasses();
}

} // namespace

namespace {

TEST_F(Surface3D, ASelected3DObjectInAViewportShowsTheGizmoAndA2DControlHidesIt)
{
    auto* viewport = add<Zuv::TViewport3D>(QStringLiteral("Viewport1"), nullptr, 20, 10, 320, 240);
    auto* cube = new Zuv::TDummy(&form);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetParent(viewport);
    cube->Position = {1, 2, -3};
    cube->Width = 2;
    cube->SetDesign(true, true);
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 0, 260, 40, 20);
    TGizmo3D* gizmo = self->Handles()->Gizmo();
    ASSERT_TRUE(gizmo);
    EXPECT_FALSE(gizmo->Box()->Visible);

    designer->SelectComponent(cube);
    EXPECT_TRUE(gizmo->Box()->Visible);
    EXPECT_EQ(gizmo->Box()->Parent(), viewport);
    EXPECT_EQ(gizmo->Box()->Position, QVector3D(1, 2, -3));
    EXPECT_EQ(gizmo->Box()->Width, 2);
    EXPECT_EQ(gizmo->Control(), cube);
    // The gizmo's objects are design tools: not stored, tagged.
    EXPECT_FALSE(gizmo->Box()->Stored);
    EXPECT_EQ(gizmo->Box()->TagObject, self->ToolTag());

    // Dragging the box moves the cube and, at its end, changes the design.
    designer->ResetModified();
    // The eye is straight in front of the cube, at the same x and y. Both rays aim at points of
    // depth -3, from x = 1 to x = 2, so the drag is worth exactly one unit along x.
    const QVector3D eye(1, 2, 10);
    gizmo->BoxMouseDown(Zuv::TMouseButton::Left, {eye, (QVector3D(1, 2, -3) - eye).normalized()});
    gizmo->BoxMouseMove(0, {eye, (QVector3D(2, 2, -3) - eye).normalized()});
    gizmo->BoxMouseUp();
    EXPECT_NEAR(cube->Position.x(), 2, 1e-4);
    EXPECT_TRUE(designer->IsModified());

    designer->SelectComponent(panel);
    EXPECT_FALSE(gizmo->Box()->Visible);
    // Hiding also takes the box out of the viewport, so a later selection has to put it back in.
    EXPECT_EQ(gizmo->Box()->Parent(), nullptr);

    // The viewport goes with the gizmo in it: nothing dangles.
    designer->SelectComponent(cube);
    EXPECT_EQ(gizmo->Box()->Parent(), viewport);
    designer->ClearSelection();
    designer->SelectComponent(cube);
    // The box is a child of the viewport at this moment and is freed along with it; the gizmo must
    // notice and answer null.
    delete viewport;
    EXPECT_EQ(gizmo->Box(), nullptr);
    // One more selection change after the box has gone: hiding the gizmo has to cope with having
    // no box.
    designer->SelectComponent(panel);
}

} // namespace
