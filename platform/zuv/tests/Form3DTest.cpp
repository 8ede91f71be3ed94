// A 3D form shows its 3D objects itself: they find the form as what shows
// them, project through its camera over its client area as a viewport of
// the same size does, and get the mouse the form's 2D controls do not
// take, as rays, with the capture of a press kept until the release.
#include "zuv/Forms.h"

#include <gtest/gtest.h>

#include <vector>

namespace Zuv {
namespace {

// Keeps what the mouse did to it: the kind, the pixel and the ray.
struct RecordingObject : TControl3D {
    using TControl3D::TControl3D;
    struct Event {
        char kind;
        QPointF pixel;
        TRay3D ray;
    };
    std::vector<Event> events;
    void MouseDown3D(TMouseButton, TShiftState, double x, double y, const TRay3D& ray) override
    {
        events.push_back({'d', {x, y}, ray});
    }
    void MouseMove3D(TShiftState, double x, double y, const TRay3D& ray) override
    {
        events.push_back({'m', {x, y}, ray});
    }
    void MouseUp3D(TMouseButton, TShiftState, double x, double y, const TRay3D& ray) override
    {
        events.push_back({'u', {x, y}, ray});
    }
};

void send(TCustomForm& form, unsigned msg, QPointF p, std::uintptr_t keys = 0)
{
    TMessage m{msg, keys, MakeLParam(int(p.x()), int(p.y())), 0};
    form.Dispatch(m);
}

TEST(Form3D, ObjectsOnTheFormProjectAsInAViewportOfItsClientSize)
{
    TForm3D form;
    form.SetClientSize(320, 200);
    auto* box = new TDummy(&form);
    box->SetParent(&form);
    box->Position = {1, -2, -3};
    box->RotationAngle = {10, 20, 30};
    box->Width = 2;
    TForm other;
    other.SetClientSize(400, 300);
    TViewport3D viewport(&other);
    viewport.SetParent(&other);
    viewport.SetBounds(0, 0, 320, 200);
    auto* twin = new TDummy(&other);
    twin->SetParent(&viewport);
    twin->Position = box->Position;
    twin->RotationAngle = box->RotationAngle;
    twin->Width = 2;

    EXPECT_EQ(box->Viewport(), static_cast<IViewport3D*>(&form));
    IPtr<IViewport3D> answered = Supports<IViewport3D>(static_cast<TCustomForm*>(&form));
    EXPECT_EQ(answered.get(), static_cast<IViewport3D*>(&form));
    ASSERT_TRUE(box->Context());
    const QRectF bounds = box->GetScreenBounds();
    EXPECT_FALSE(bounds.isEmpty());
    EXPECT_EQ(bounds, twin->GetScreenBounds());
    const QPointF centre = form.GetContext()->WorldToScreen(TProjection::Camera, box->Position);
    EXPECT_EQ(form.ObjectAtPixel(centre), box);
    EXPECT_EQ(form.ObjectAtPixel({1, 1}), nullptr);
    // The form's camera, once set, is the one looked through.
    TCamera camera(&form);
    camera.SetParent(&form);
    camera.Position = {0, 0, 40};
    form.Camera = &camera;
    EXPECT_EQ(&form.GetCurrentCamera(), &camera);
    EXPECT_LT(box->GetScreenBounds().width(), bounds.width());
    // Without a size there is nothing to show.
    form.SetClientSize(0, 0);
    EXPECT_EQ(form.GetContext(), nullptr);
    EXPECT_TRUE(box->GetScreenBounds().isEmpty());
    EXPECT_EQ(form.ObjectAtPixel(centre), nullptr);
}

TEST(Form3D, TheMouseGoesToTheObjectUnderItAndStaysWithTheOneThatCapturedIt)
{
    TForm3D form;
    form.SetClientSize(400, 300);
    auto* object = new RecordingObject(&form);
    object->SetParent(&form);
    object->Width = object->Height = object->Depth = 2;
    object->AutoCapture = true;
    const QPointF centre = form.GetContext()->WorldToScreen(TProjection::Camera, {0, 0, 0});
    ASSERT_EQ(centre, QPointF(200, 150));

    send(form, WM_MOUSEMOVE, centre);
    EXPECT_TRUE(object->IsMouseOver);
    send(form, WM_LBUTTONDOWN, centre, MK_LBUTTON);
    EXPECT_EQ(form.Captured3D(), object);
    send(form, WM_MOUSEMOVE, {5, 5}, MK_LBUTTON);
    EXPECT_FALSE(object->IsMouseOver);
    send(form, WM_LBUTTONUP, {6, 6});
    EXPECT_EQ(form.Captured3D(), nullptr);
    ASSERT_EQ(object->events.size(), 4u);
    const std::string kinds{object->events[0].kind, object->events[1].kind, object->events[2].kind,
                            object->events[3].kind};
    EXPECT_EQ(kinds, "mdmu");
    // The ray of the press comes from the eye through the object's centre,
    // in its own coordinates.
    const TRay3D& ray = object->events[1].ray;
    EXPECT_NEAR(ray.Pos.x(), 0, 1e-4);
    EXPECT_NEAR(ray.Pos.y(), 0, 1e-4);
    EXPECT_NEAR(ray.Dir.z(), -1, 1e-4);
    EXPECT_EQ(object->events[3].pixel, QPointF(6, 6));
    // Away from the object nothing reaches it.
    send(form, WM_LBUTTONDOWN, {5, 5}, MK_LBUTTON);
    send(form, WM_LBUTTONUP, {5, 5});
    EXPECT_EQ(object->events.size(), 4u);

    // A release the form takes outside its messages ends the capture too.
    send(form, WM_LBUTTONDOWN, centre, MK_LBUTTON);
    ASSERT_EQ(form.Captured3D(), object);
    form.MouseUp(TMouseButton::Left, 0, 7, 8);
    EXPECT_EQ(form.Captured3D(), nullptr);
    ASSERT_EQ(object->events.size(), 6u);
    EXPECT_EQ(object->events.back().kind, 'u');
    EXPECT_EQ(object->events.back().pixel, QPointF(7, 8));
}

TEST(Form3D, ATwoDControlOnTheFormKeepsItsOwnMouse)
{
    TForm3D form;
    form.SetClientSize(400, 300);
    auto* object = new RecordingObject(&form);
    object->SetParent(&form);
    object->Width = object->Height = object->Depth = 20;
    auto* panel = new TLayout(&form);
    panel->SetParent(&form);
    panel->SetBounds(180, 130, 40, 40);
    send(form, WM_LBUTTONDOWN, {200, 150}, MK_LBUTTON);
    send(form, WM_LBUTTONUP, {200, 150});
    EXPECT_TRUE(object->events.empty());
    send(form, WM_LBUTTONDOWN, {100, 150}, MK_LBUTTON);
    ASSERT_EQ(object->events.size(), 1u);
    EXPECT_EQ(object->events[0].kind, 'd');
}

} // namespace
} // namespace Zuv
