// Grab handles of the selection (none for the root or the container,
// eight on the turned outline, dimming only while visible, the edges a
// handle hands to the input handler) and the drag boxes and guide lines.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include <cmath>

using namespace ZuvSurface;

namespace {

using GrabHandles = SurfaceFixture;

// Position and size are read in the coordinates of the visual's parent, not of the form, and int()
// cuts fractions toward zero so that the result compares exactly with a QRect.
QRect handleRect(TGrabHandles& handles, TGrabLocation location)
{
    Zuv::TControl* visual = handles.Handle(location)->Handle();
    return QRect(int(visual->Position.X()), int(visual->Position.Y()), int(visual->Width()), int(visual->Height()));
}

TEST_F(GrabHandles, NoneForTheRootOrTheContainer)
{
    TGrabHandles& handles = *self->Handles();
    // Selecting through the designer must leave the handles without a selection when the form
    // itself is chosen. Handing them the root item directly, as done next, takes the shorter way
    // in and has to be refused as well.
    designer->SelectComponent(&form);
    EXPECT_FALSE(handles.Visible());
    EXPECT_FALSE(handles.GetSelection());
    handles.SetSelection(self->GetRootItem());
    EXPECT_FALSE(handles.Visible());
    // The eight visuals exist even with nothing selected; hidden means an opacity of 0, not a
    // missing control.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(handles.Handle(TGrabLocation(i))->Handle()->Opacity, 0) << i;
}

TEST_F(GrabHandles, EightAroundASelectedControlWithIntegerHalving)
{
    // No parent is given, so the panel lands on the form, which is why ParentObject is the form
    // below.
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 50, 40, 10, 20);
    designer->SelectComponent(panel);
    TGrabHandles& handles = *self->Handles();
    ASSERT_TRUE(handles.Visible());
    EXPECT_EQ(handles.ParentObject(), &form);
    using G = TGrabLocation;
    // A handle is 8 by 8 and reaches 2 units past the outline. For the panel at (50, 40) sized 10
    // by 20, the left column is 50 - 2 = 48 and the right one 60 + 2 - 8 = 54. The middle ones are
    // centred: 50 + 10/2 - 4 = 51 across and 40 + 20/2 - 4 = 46 down. On so small a panel
    // neighbouring handles overlap.
    struct Case {
        G location;
        QRect expected;
    } cases[] = {
        {G::gTopLeft, {48, 38, 8, 8}},    {G::gTop, {51, 38, 8, 8}},         {G::gTopRight, {54, 38, 8, 8}},
        {G::gRight, {54, 46, 8, 8}},      {G::gBottomRight, {54, 54, 8, 8}}, {G::gBottom, {51, 54, 8, 8}},
        {G::gBottomLeft, {48, 54, 8, 8}}, {G::gLeft, {48, 46, 8, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handleRect(handles, c.location), c.expected) << int(c.location);
        Zuv::TControl* visual = handles.Handle(c.location)->Handle();
        EXPECT_EQ(visual->Opacity, 1);
        EXPECT_TRUE(visual->HitTest);
        EXPECT_FALSE(visual->Stored);
        EXPECT_FALSE(visual->IsDesigning());
        EXPECT_EQ(visual->TagObject.data(), self->ToolTag());
    }
    // The handles are no part of the design: not written, not in the tab cycle.
    EXPECT_EQ(self->NextObject(panel, true), panel);
}

TEST_F(GrabHandles, TheCursorsAndEdgesOfEachLocation)
{
    // Both tables are indexed by the numeric value of TGrabLocation, so reordering the enum breaks
    // them. Opposite handles, four places apart, share a cursor.
    const int cursors[] = {-8, -7, -6, -9, -8, -7, -6, -9};
    // An edge is one bit and a corner the sum of its two edges: top 2 and left 1 make 3 for the
    // top left, right 4 and bottom 8 make 12 for the bottom right.
    const int actions[] = {3, 2, 6, 4, 12, 8, 9, 1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(TGrabHandle::CursorOf(TGrabLocation(i)), cursors[i]);
        EXPECT_EQ(TGrabHandle::DragActionOf(TGrabLocation(i)), actions[i]);
    }
}

TEST_F(GrabHandles, TheMouseOverAHandleTakesItsSizingCursor)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 100, 100, 80, 40);
    designer->SelectComponent(panel);
    TGrabHandles& handles = *self->Handles();
    ASSERT_TRUE(handles.Visible());
    auto hover = [this](QPoint p) {
        // The point is packed as in a Windows mouse message, y in the high word and x in the low
        // one. The masks keep a negative coordinate from spilling into the other half.
        Zuv::TMessage m{Zuv::WM_MOUSEMOVE, 0, std::intptr_t((p.y() & 0xFFFF) << 16 | (p.x() & 0xFFFF)), 0};
        form.Dispatch(m);
    };
    const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                      Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int i = 0; i < 8; ++i) {
        const TGrabLocation location = TGrabLocation(i);
        Zuv::TControl* visual = handles.Handle(location)->Handle();
        EXPECT_EQ(visual->Cursor, TGrabHandle::CursorOf(location)) << i;
        EXPECT_EQ(Zuv::CursorShapeOf(visual->Cursor), shapes[i]) << i;
        hover(handleRect(handles, location).center());
        // The move goes in through the form, so the hit test has to find the handle visual itself.
        // The cursor is then checked on the form and on its real Qt window, which could disagree.
        EXPECT_EQ(form.Hovered(), visual) << i;
        EXPECT_EQ(form.CursorShape(), shapes[i]) << i;
        EXPECT_EQ(form.Window().cursor().shape(), shapes[i]) << i;
        // Off the handles the arrow comes back.
        hover({20, 250});
        EXPECT_EQ(form.CursorShape(), Qt::ArrowCursor) << i;
        EXPECT_EQ(form.Window().cursor().shape(), Qt::ArrowCursor) << i;
    }
}

TEST_F(GrabHandles, ATurnedControlGetsTurnedHandlesOnItsOutline)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 100, 100, 40, 20);
    panel->SetRotationAngle(90);
    designer->SelectComponent(panel);
    TGrabHandles& handles = *self->Handles();
    ASSERT_TRUE(handles.Visible());
    // Centre (120, 110); each handle centre turned by 90 degrees about it.
    for (int i = 0; i < 8; ++i) {
        const QPoint corner = TGrabHandles::Corner(TGrabLocation(i), QRect(100, 100, 40, 20), 40, 20);
        // Corner gives the top left of the unturned handle, so 4 is added to reach its centre. A
        // quarter turn maps (dx, dy) to (-dy, dx), and 4 is taken off again. For the top left
        // handle at (98, 98) the centre (102, 102) gives dx = -18 and dy = -8, so the turned
        // handle starts at (124, 88).
        const double dx = corner.x() + 4 - 120, dy = corner.y() + 4 - 110;
        const QRect r = handleRect(handles, TGrabLocation(i));
        EXPECT_EQ(r.left(), int(std::lround(-dy + 120 - 4))) << i;
        EXPECT_EQ(r.top(), int(std::lround(dx + 110 - 4))) << i;
        EXPECT_EQ(handles.Handle(TGrabLocation(i))->Handle()->RotationAngle(), 90) << i;
    }
}

TEST_F(GrabHandles, DimmingOnlyWhileVisible)
{
    TGrabHandles& handles = *self->Handles();
    // Nothing is selected yet, so dimming must not lift the hidden handles from 0 to 0.3.
    handles.SetActive(false);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(handles.Handle(TGrabLocation(i))->Handle()->Opacity, 0);
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 40, 20);
    designer->SelectComponent(panel);
    handles.SetActive(false);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(handles.Handle(TGrabLocation(i))->Handle()->Opacity, 0.3);
    handles.SetActive(true);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(handles.Handle(TGrabLocation(i))->Handle()->Opacity, 1);
}

TEST_F(GrabHandles, HandlesFollowTheSelectionIntoAnotherContainer)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 200);
    Zuv::TLayout* inner = add(QStringLiteral("Inner1"), panel, 20, 30, 16, 16);
    designer->SelectComponent(inner);
    TGrabHandles& handles = *self->Handles();
    // The visuals sit beside the selected control, in its parent. The rectangle is therefore
    // relative to the panel: 20 - 2 = 18 and 30 - 2 = 28, without the panel's own offset of 10.
    EXPECT_EQ(handles.ParentObject(), panel);
    EXPECT_EQ(handles.Handle(TGrabLocation::gTopLeft)->Handle()->Parent(), panel);
    EXPECT_EQ(handleRect(handles, TGrabLocation::gTopLeft), QRect(18, 28, 8, 8));
    // The container going takes the handles' visuals with it; selecting
    // again makes them anew.
    delete panel;
    Zuv::TLayout* other = add(QStringLiteral("Other1"), nullptr, 5, 5, 10, 10);
    designer->SelectComponent(other);
    // The reference taken before the panel was deleted is still in use here: the handle set
    // outlives its visuals and only those are rebuilt.
    ASSERT_TRUE(handles.Visible());
    EXPECT_EQ(handles.Handle(TGrabLocation::gTopLeft)->Handle()->Parent(), &form);
}

TEST_F(GrabHandles, APressOnAHandleSizesTheSelectionByItsEdges)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 40, 40, 40, 40);
    designer->SelectComponent(panel);
    TGrabHandles& handles = *self->Handles();
    // The handle starts at 80 + 2 - 8 = 74 both ways, so the press falls on (78, 78) and the drag
    // ends on (94, 86).
    Zuv::TControl* corner = handles.Handle(TGrabLocation::gBottomRight)->Handle();
    // Press the bottom-right handle at its middle through the form, drag by (16, 8).
    const QPoint start(int(corner->Position.X()) + 4, int(corner->Position.Y()) + 4);
    Zuv::TMessage down{Zuv::WM_LBUTTONDOWN, 1, (start.y() << 16) | start.x(), 0};
    form.Dispatch(down);
    // The press alone starts the input handler's drag; the surface's own Dragging is checked once
    // the mouse has moved, and must be over after the release.
    ASSERT_TRUE(self->InputHandler().Dragging());
    const QPoint end = start + QPoint(16, 8);
    Zuv::TMessage move{Zuv::WM_MOUSEMOVE, 1, (end.y() << 16) | end.x(), 0};
    form.Dispatch(move);
    EXPECT_TRUE(self->Dragging());
    Zuv::TMessage up{Zuv::WM_LBUTTONUP, 0, (end.y() << 16) | end.x(), 0};
    form.Dispatch(up);
    EXPECT_FALSE(self->Dragging());
    // Only the right and bottom edges move: 40 + 16 = 56 wide and 40 + 8 = 48 high, with the top
    // left staying at (40, 40).
    EXPECT_EQ(item(panel)->GetBoundsRect(), QRect(40, 40, 56, 48));
    // One undo has to take back the whole gesture, however many moves it had.
    self->UndoStack().undo();
    EXPECT_EQ(item(panel)->GetBoundsRect(), QRect(40, 40, 40, 40));
}

// ---- drag boxes and guide lines ----

using DragBoxes = SurfaceFixture;

TEST_F(DragBoxes, BoxesAreDashedShapesColouredByFlag)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 200, 200);
    {
        // The boxes live only in this inner scope. The surface counts as dragging while they
        // exist, and giving up the last reference ends that, which is checked after the scope.
        IPtr<IDragBoxes> boxes = self->MakeDragBoxes(item(panel));
        auto* impl = dynamic_cast<TZuvDragBoxes*>(boxes.get());
        ASSERT_TRUE(impl);
        EXPECT_TRUE(self->Dragging());
        EXPECT_EQ(impl->Widget(), panel);
        // AddBox returns the number of boxes after adding, whereas Box and MoveBox count from 0.
        // The flag 1 gives a blue outline and 0 a green one.
        EXPECT_EQ(boxes->AddBox(QRect(1, 2, 30, 40), 1, 0), 1);
        EXPECT_EQ(boxes->AddBox(QRect(5, 5, 10, 10), 0, 0), 2);
        TDesignRectangle* first = impl->Box(0);
        EXPECT_EQ(first->Parent(), panel);
        EXPECT_EQ(first->Stroke.Color, 0xFF0000FFu);
        EXPECT_EQ(impl->Box(1)->Stroke.Color, 0xFF008000u);
        EXPECT_EQ(first->Stroke.Dash, Zuv::TStrokeDash::Dash);
        EXPECT_EQ(first->Fill.Kind, Zuv::TBrushKind::None);
        EXPECT_DOUBLE_EQ(first->Opacity, 0.7);
        EXPECT_FALSE(first->HitTest);
        EXPECT_FALSE(first->Stored);
        boxes->MoveBox(0, QRect(3, 4, 5, 6), 0);
        // The offset is added to the place set by MoveBox: (3 + 10, 4 + 20) is (13, 24). The size
        // stays as it was.
        boxes->OffsetBoxes(10, 20);
        EXPECT_EQ(first->Position.Point, QPointF(13, 24));
        EXPECT_EQ(first->Width(), 5);
        // There is no box 7 among two; the call has to return without harm.
        boxes->MoveBox(7, QRect(), 0);
        IPtr<IDragBoxesEx> ex = Supports<IDragBoxesEx>(boxes);
        ex->RemoveAll();
        EXPECT_EQ(impl->BoxCount(), 0);
        ex->RemoveAll();
        EXPECT_EQ(impl->BoxCount(), 0);
    }
    EXPECT_FALSE(self->Dragging());
    // Without an item the boxes go into the container.
    IPtr<IDragBoxes> boxes = self->MakeDragBoxes({});
    EXPECT_EQ(dynamic_cast<TZuvDragBoxes*>(boxes.get())->Widget(), &form);
}

TEST_F(DragBoxes, ABoxForATurnedItemTakesItsTurnAndScale)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 10, 10, 50, 30);
    panel->SetRotationAngle(45);
    panel->Scale.SetPoint({2, 1});
    IPtr<IDragBoxes> boxes = self->MakeDragBoxes({});
    IPtr<IDragBoxesEx> ex = Supports<IDragBoxesEx>(boxes);
    // The box takes the item's unscaled bounds and carries turn and scale separately. The width
    // stays 50 with a scale of 2 beside it; a box already widened to 100 would be scaled twice.
    EXPECT_EQ(ex->AddBoxForItem(item(panel), 1, 0), 1);
    TDesignRectangle* box = dynamic_cast<TZuvDragBoxes*>(boxes.get())->Box(0);
    EXPECT_EQ(box->RotationAngle(), 45);
    EXPECT_EQ(box->Scale.Point, QPointF(2, 1));
    EXPECT_EQ(box->Position.Point, QPointF(10, 10));
    EXPECT_EQ(box->Width(), 50);
}

TEST_F(DragBoxes, GuideLinesAreOneUnitWideOrHighByDirection)
{
    IPtr<IDragBoxes> boxes = self->MakeDragBoxes({});
    IPtr<IGuidelinePainter> painter = Supports<IGuidelinePainter>(boxes);
    auto* impl = dynamic_cast<TZuvDragBoxes*>(boxes.get());
    // Built from point and size, so that equal x values give a width of 0. QRect's constructor
    // from two points counts both ends and would give 1.
    const auto line = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1)); };
    // The kind picks the colour only, and the shape of the rectangle decides the size. A width of
    // 0 becomes 1; otherwise a height of 0 becomes 1. The point with both at 0 therefore ends as 1
    // by 0.
    struct Case {
        QRect rect;
        int kind;
        QSizeF size;
        Zuv::TAlphaColor color;
    } cases[] = {
        {line(10, 0, 10, 50), 0, {1, 50}, 0xFFFF0000}, // vertical
        {line(0, 20, 80, 20), 5, {80, 1}, 0xFF808080}, // horizontal
        {line(7, 7, 7, 7), 12, {1, 0}, 0xFF008000},    // a point
        {line(0, 0, 30, 40), 9, {30, 40}, 0xFF000000}, // other kinds keep the default
    };
    for (const Case& c : cases) painter->AddGuideline(c.rect, c.kind);
    ASSERT_EQ(impl->GuidelineCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Zuv::TLine* l = impl->Guideline(i);
        EXPECT_EQ(QSizeF(l->Width(), l->Height()), cases[i].size) << i;
        EXPECT_EQ(l->Stroke.Color, cases[i].color) << i;
        EXPECT_EQ(l->Stroke.Dash, Zuv::TStrokeDash::Dash) << i;
        EXPECT_EQ(l->Parent(), &form) << i;
    }
    painter->ClearGuidelines();
    EXPECT_EQ(impl->GuidelineCount(), 0);
}

} // namespace
