// The host's input handler over the ZUV surface, driven by the form's
// messages: selecting, adding to and taking from the selection, the rubber
// band, moving with grid snapping, keyboard moves and sizes, each gesture
// one undoable step; locked controls and freed components.
#include "SurfaceFixture.h"

#include "kxtest/QtPrinters.h"

#include <algorithm>

using namespace ZuvSurface;

namespace {

// Feeds mouse messages and key presses to a design surface, then reads back the selection, the
// control rectangles and the undo stack to see what the gesture did. A press picks the gesture: on
// a control it selects and can start a move, on the bare form it starts a rubber band, and the
// release or Escape ends it. The tests share the fixture's surface, form and designer, and steps
// within a test build on each other, so the numbers in later steps depend on earlier ones. The
// guide line arithmetic is tested on plain rectangles first and then through a real drag.
struct InputHandler : SurfaceFixture {
    // For a child control the rectangle is relative to its parent, not to the form.
    QRect bounds(TPersistent* p) { return item(p)->GetBoundsRect(); }
};

TEST_F(InputHandler, AClickSelectsAndShiftClickAddsAndTakesOut)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 10, 40, 40);
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 10, 40, 40);
    // The last argument is the button state: 1 is the left button held. The release passes none,
    // because the button is already up by then.
    send(Zuv::WM_LBUTTONDOWN, {20, 20}, 1);
    send(Zuv::WM_LBUTTONUP, {20, 20});
    EXPECT_EQ(selection(), QList<TPersistent*>{a});
    EXPECT_TRUE(self->Handles()->Visible());
    // 4 is Shift, added to the button's 1. It stays set on the release, where Shift is still held
    // but the button is not.
    send(Zuv::WM_LBUTTONDOWN, {110, 20}, 1 | 4);
    send(Zuv::WM_LBUTTONUP, {110, 20}, 4);
    // The list is compared in order, so B must come after A, which was selected first.
    EXPECT_EQ(selection(), (QList<TPersistent*>{a, b}));
    // Several selected: no handles.
    EXPECT_FALSE(self->Handles()->Visible());
    // The same Shift press on a control that is already selected takes it out, leaving B alone.
    send(Zuv::WM_LBUTTONDOWN, {20, 20}, 1 | 4);
    send(Zuv::WM_LBUTTONUP, {20, 20}, 4);
    EXPECT_EQ(selection(), QList<TPersistent*>{b});
    // A click on the form selects the form.
    send(Zuv::WM_LBUTTONDOWN, {300, 200}, 1);
    // (300, 200) lies outside both layouts, which end at x 140 and y 50.
    send(Zuv::WM_LBUTTONUP, {300, 200});
    EXPECT_EQ(selection(), QList<TPersistent*>{&form});
    // Selecting changes no component, so none of the clicks may leave an undo step.
    EXPECT_EQ(self->UndoStack().count(), 0);
}

TEST_F(InputHandler, TheRubberBandSelectsWhatItTouches)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 10, 10, 40, 40);
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 10, 40, 40);
    add(QStringLiteral("C"), nullptr, 10, 200, 40, 40);
    // (5, 5) is just outside A, so the press lands on the form and starts a band. Inside A it
    // would start a move.
    send(Zuv::WM_LBUTTONDOWN, {5, 5}, 1);
    send(Zuv::WM_MOUSEMOVE, {120, 30}, 1);
    EXPECT_TRUE(self->Dragging());
    send(Zuv::WM_LBUTTONUP, {120, 30});
    EXPECT_FALSE(self->Dragging());
    // The band from (5, 5) to (120, 30) covers A and B in part, which is enough. C starts at y 200
    // and stays out.
    EXPECT_EQ(selection(), (QList<TPersistent*>{a, b}));
    // A kept its place, so the gesture was not taken for a move.
    EXPECT_EQ(bounds(a), QRect(10, 10, 40, 40));
}

TEST_F(InputHandler, AMoveSnapsToTheGridAndIsOneUndoableStep)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 16, 16, 40, 40);
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 16, 40, 40);
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(a);
    both->Add(b);
    designer->SetSelections(both);
    // The press lands on A, which is already in the selection, so both stay selected and move
    // together.
    drag({20, 20}, {31, 43});
    // The mouse went (11, 23). A would reach (27, 39) and snaps to the nearest multiples of 8,
    // (24, 40), a shift of (8, 24).
    EXPECT_EQ(bounds(a), QRect(24, 40, 40, 40));
    // B takes the same shift, to x 108. That is not a multiple of 8: controls keep their distance
    // to each other instead of snapping one by one.
    EXPECT_EQ(bounds(b), QRect(108, 40, 40, 40));
    EXPECT_TRUE(designer->IsModified());
    // One step for both controls, so a single undo must bring both back. An assertion, since the
    // undo below needs the step.
    ASSERT_EQ(self->UndoStack().count(), 1);
    self->UndoStack().undo();
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    EXPECT_EQ(bounds(b), QRect(100, 16, 40, 40));
    self->UndoStack().redo();
    EXPECT_EQ(bounds(a), QRect(24, 40, 40, 40));
    // Without snapping the move is what the mouse did.
    self->SnapDisabled = true;
    // After the redo A is at (24, 40), so the press at (30, 45) hits it. The mouse goes (3, 1) and
    // A lands on (27, 41).
    drag({30, 45}, {33, 46});
    EXPECT_EQ(bounds(a), QRect(27, 41, 40, 40));
    // Undo and redo added nothing to the count; the second drag is the second step.
    EXPECT_EQ(self->UndoStack().count(), 2);
}

TEST_F(InputHandler, ChildrenMoveInTheirParentsCoordinates)
{
    Zuv::TLayout* panel = add(QStringLiteral("Panel1"), nullptr, 50, 50, 200, 200);
    // In form coordinates Inner1 covers 58 to 73 both ways, so the press at (60, 60) hits it and
    // not just the panel behind it.
    Zuv::TLayout* inner = add(QStringLiteral("Inner1"), panel, 8, 8, 16, 16);
    drag({60, 60}, {76, 68});
    EXPECT_EQ(selection(), QList<TPersistent*>{inner});
    // The shift of (16, 8) is added to the position inside the panel: 8 + 16 = 24 and 8 + 8 = 16.
    EXPECT_EQ(bounds(inner), QRect(24, 16, 16, 16));
    EXPECT_EQ(bounds(panel), QRect(50, 50, 200, 200));
}

TEST_F(InputHandler, KeyboardMovesAndSizesAreUndoable)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 16, 16, 40, 40);
    designer->SelectComponent(a);
    // Keys 37 to 40 are left, up, right and down. Ctrl moves by one pixel, Ctrl with Shift by 8,
    // and Shift alone changes the width or height by one.
    struct Case {
        int key;
        Zuv::TShiftState shift;
        QRect expected;
    } cases[] = {
        {39, Zuv::ssCtrl, {17, 16, 40, 40}},
        {40, Zuv::ssCtrl, {17, 17, 40, 40}},
        {37, Zuv::ssCtrl | Zuv::ssShift, {9, 17, 40, 40}},
        {38, Zuv::ssCtrl | Zuv::ssShift, {9, 9, 40, 40}},
        {39, Zuv::ssShift, {9, 9, 41, 40}},
        {38, Zuv::ssShift, {9, 9, 41, 39}},
    };
    // The cases run on from each other. The third starts at x 17 and goes to 9, so the larger step
    // is a plain 8 and does not align to the grid.
    for (const Case& c : cases) {
        key(c.key, c.shift);
        EXPECT_EQ(bounds(a), c.expected) << c.key << " " << c.shift;
    }
    // Key presses are not merged: six presses make six steps.
    EXPECT_EQ(self->UndoStack().count(), 6);
    while (self->UndoStack().canUndo()) self->UndoStack().undo();
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    // Plain arrows are the form's.
    key(39, 0);
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    // The count includes steps that were undone. Had the plain arrow pushed a step, the six undone
    // ones would have been dropped and the count would be 1.
    EXPECT_EQ(self->UndoStack().count(), 6);
}

TEST_F(InputHandler, LockedControlsStayAndEscapeCancelsADrag)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 16, 16, 40, 40);
    self->Locked = true;
    drag({20, 20}, {60, 60});
    // Locking stops the move but not the selecting, so a locked control can still be picked.
    EXPECT_EQ(selection(), QList<TPersistent*>{a});
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    key(39, Zuv::ssCtrl);
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    self->Locked = false;
    send(Zuv::WM_LBUTTONDOWN, {20, 20}, 1);
    send(Zuv::WM_MOUSEMOVE, {60, 60}, 1);
    EXPECT_TRUE(self->Dragging());
    // 27 is Escape. It has to end the drag while the button is still down.
    key(27, 0);
    EXPECT_FALSE(self->Dragging());
    // The release still arrives after the cancel, as it would from a real mouse, and must not
    // finish the move.
    send(Zuv::WM_LBUTTONUP, {60, 60});
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
    // Neither the locked attempts nor the cancelled drag may leave a step behind.
    EXPECT_EQ(self->UndoStack().count(), 0);
}

TEST_F(InputHandler, AStepOverAFreedComponentUndoesTheOthers)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 16, 16, 40, 40);
    Zuv::TLayout* b = add(QStringLiteral("B"), nullptr, 100, 16, 40, 40);
    IPtr<IDesignerSelections> both(new TDesignerSelections);
    both->Add(a);
    both->Add(b);
    designer->SetSelections(both);
    key(40, Zuv::ssCtrl | Zuv::ssShift);
    // The step on the stack covers both layouts and now has to cope with one of them being gone,
    // in the undo and in the redo.
    delete a;
    self->UndoStack().undo();
    EXPECT_EQ(bounds(b), QRect(100, 16, 40, 40));
    self->UndoStack().redo();
    EXPECT_EQ(bounds(b), QRect(100, 24, 40, 40));
    // A component freed in the middle of a drag ends it quietly.
    send(Zuv::WM_LBUTTONDOWN, {110, 30}, 1);
    // B is at (100, 24) after the redo, so the press at (110, 30) took hold of it and the drag is
    // running when it is deleted.
    send(Zuv::WM_MOUSEMOVE, {130, 50}, 1);
    delete b;
    send(Zuv::WM_LBUTTONUP, {130, 50});
    EXPECT_FALSE(self->Dragging());
    // Nothing of the freed B may be left to hit at this point; the root item is what remains
    // there.
    EXPECT_EQ(self->ItemAtPoint({110, 30}).get(), self->GetRootItem().get());
}

// ---- guide lines --------------------------------------------------------------------------------------

using Guide = TDesignInputHandler::TGuide;
// Expected guides have no width and a length of y2 - y1, so y2 is the end just past the last
// pixel. vline(100, 100, 210) starts at y 100 and is 110 long.
QRect vline(int x, int y1, int y2) { return QRect(QPoint(x, y1), QSize(0, y2 - y1)); }
QRect hline(int y, int x1, int x2) { return QRect(QPoint(x1, y), QSize(x2 - x1, 0)); }

TEST(Guides, EdgesAndCentresThatLineUpGiveOneLineEach)
{
    using H = TDesignInputHandler;
    // The sums in the cases use left + width, so the right edge is 140, where QRect::right() would
    // say 139.
    const QRect still(100, 100, 40, 20); // right 140, bottom 120, centre (120, 110)
    // The kind names the edge of the dragged rectangle, not of the still one. In "right on left"
    // 90 + 10 meets the still left edge at 100, and the line runs from the still top, 100, to the
    // dragged bottom, 305.
    struct Case {
        const char* name;
        QRect dragged;
        QList<Guide> guides;
    } cases[] = {
        {"nothing lines up", QRect(7, 9, 10, 10), {}},
        {"left on left", QRect(100, 200, 10, 10), {{vline(100, 100, 210), H::gkLeft}}},
        {"left on right", QRect(140, 0, 10, 10), {{vline(140, 0, 120), H::gkLeft}}},
        {"right on left", QRect(90, 300, 10, 5), {{vline(100, 100, 305), H::gkRight}}},
        {"top on bottom", QRect(0, 120, 10, 10), {{hline(120, 0, 140), H::gkTop}}},
        {"bottom on top", QRect(200, 90, 10, 10), {{hline(100, 100, 210), H::gkBottom}}},
        {"centres across", QRect(115, 0, 10, 7), {{vline(120, 0, 120), H::gkCentreX}}},
        {"centres along", QRect(0, 105, 10, 10), {{hline(110, 0, 140), H::gkCentreY}}},
        {"the same place: every kind",
         still,
         {{vline(100, 100, 120), H::gkLeft},
          {vline(140, 100, 120), H::gkRight},
          {hline(100, 100, 140), H::gkTop},
          {hline(120, 100, 140), H::gkBottom},
          {vline(120, 100, 120), H::gkCentreX},
          {hline(110, 100, 140), H::gkCentreY}}},
    };
    // The lists are compared in order, so the last case also fixes the sequence left, right, top,
    // bottom, centre across, centre along.
    for (const Case& c : cases) EXPECT_EQ(H::Guides({c.dragged}, {still}), c.guides) << c.name;
}

TEST(Guides, OneLineSpansEveryRectangleOnItAndIsGivenOnce)
{
    using H = TDesignInputHandler;
    // Two still rectangles with left edges at 50, far apart; two dragged
    // ones of other widths between them, on that edge too: one line.
    const QList<QRect> still{QRect(50, 0, 10, 10), QRect(50, 400, 10, 10)};
    // The widths differ so that nothing else meets: right edges at 80 and 70 against 60, centres
    // at 65 and 60 against 55.
    const QList<QRect> dragged{QRect(50, 100, 30, 10), QRect(50, 200, 20, 10)};
    // Four pairs match on x 50, yet one line comes back, from the topmost edge, 0, to the lowest,
    // 410.
    EXPECT_EQ(H::Guides(dragged, still), (QList<Guide>{{vline(50, 0, 410), H::gkLeft}}));
    // One below them both stretches its own line.
    EXPECT_EQ(H::Guides({QRect(50, 600, 30, 10)}, still), (QList<Guide>{{vline(50, 0, 610), H::gkLeft}}));
    // With nothing to compare against, or nothing dragged, there are no lines.
    EXPECT_TRUE(H::Guides(dragged, {}).isEmpty());
    EXPECT_TRUE(H::Guides({}, still).isEmpty());
}

TEST_F(InputHandler, AMoveShowsGuideLinesToItsSiblingsWhileItLasts)
{
    Zuv::TLayout* a = add(QStringLiteral("A"), nullptr, 16, 16, 40, 40);
    add(QStringLiteral("B"), nullptr, 160, 96, 40, 40);
    // Collects the guide lines among the form's children. It is asked again after each step,
    // because the surface adds and removes them during the drag.
    const auto lines = [this] {
        QList<Zuv::TLine*> out;
        for (int i = 0; i < form.ChildrenCount(); ++i)
            if (auto* l = dynamic_cast<Zuv::TLine*>(form.Children(i))) out.append(l);
        return out;
    };
    // A onto B's row (snapped to the grid): its top, bottom and centre lines
    // run from A's left to B's right; edges red, the centre grey.
    send(Zuv::WM_LBUTTONDOWN, {20, 20}, 1);
    // The mouse goes (1, 79), which would put A at (17, 95). Snapping makes it (16, 96), the top
    // of B.
    send(Zuv::WM_MOUSEMOVE, {21, 99}, 1);
    ASSERT_TRUE(self->Dragging());
    QList<Zuv::TLine*> shown = lines();
    ASSERT_EQ(shown.size(), 3);
    QList<double> ys;
    int red = 0, grey = 0;
    for (Zuv::TLine* l : shown) {
        // The width of 184 runs from A's left, 16, to B's right, 200. The lines are one pixel
        // thick; the y positions are checked apart.
        EXPECT_EQ(QRectF(l->Position.X(), 0, l->Width(), l->Height()), QRectF(16, 0, 184, 1));
        ys.append(l->Position.Y());
        red += l->Stroke.Color == Zuv::TAlphaColor(0xFFFF0000);
        grey += l->Stroke.Color == Zuv::TAlphaColor(0xFF808080);
    }
    std::sort(ys.begin(), ys.end());
    // Top 96, centre 116 and bottom 136. Sorted first, so the order in which the lines were added
    // does not matter.
    EXPECT_EQ(ys, (QList<double>{96, 116, 136}));
    EXPECT_EQ(red, 2);
    EXPECT_EQ(grey, 1);
    // Moving on away from B takes them away; back again shows them again.
    send(Zuv::WM_MOUSEMOVE, {30, 30}, 1);
    // Here A snaps to (24, 24), with edges and centres at 24, 44 and 64, none of which B has.
    EXPECT_TRUE(lines().isEmpty());
    send(Zuv::WM_MOUSEMOVE, {21, 99}, 1);
    EXPECT_EQ(lines().size(), 3);
    send(Zuv::WM_LBUTTONUP, {21, 99});
    EXPECT_TRUE(lines().isEmpty());
    // Puts A back at x 16, because the sizing below takes hold of its right edge at 56.
    self->UndoStack().undo();
    ASSERT_EQ(bounds(a), QRect(16, 16, 40, 40));
    // Sizing by the right edge onto B's left edge draws one vertical line
    // from A's top to B's bottom.
    self->InputHandler().MouseDown(item(a), 0, {56, 30}, false, TDesignInputHandler::daRight, 0);
    // The edge goes from 56 to 160, B's left. The line then runs from y 16 to 136, which gives the
    // height of 120.
    self->InputHandler().MouseMove(0, {160, 30});
    shown = lines();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QRectF(shown[0]->Position.X(), shown[0]->Position.Y(), shown[0]->Width(), shown[0]->Height()),
              QRectF(160, 16, 1, 120));
    // Cancelling takes the lines away and restores the size, so no undo is needed.
    self->InputHandler().Cancel();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(bounds(a), QRect(16, 16, 40, 40));
}

} // namespace
