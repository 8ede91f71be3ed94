// The designer's geometry rules, as tables: snapping, grid offset, handle
// places, drag steps, scaling to form-file units, nearest sibling, paths.
#include "formfiletranslator/PolyxOFMDesignerRules.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

TEST(PolyxOFMDesignerRules, SnapsToTheNearestGridLine)
{
    struct Case {
        int v, offset, grid;
        bool snap;
        int expected;
    } cases[] = {
        {13, 0, 8, true, 16}, {11, 0, 8, true, 8},   {12, 0, 8, true, 16}, {3, 0, 8, true, 0},
        {4, 0, 8, true, 8},   {-3, 0, 8, true, 0},   {-5, 0, 8, true, -8}, {13, 2, 8, true, 10},
        {15, 2, 8, true, 18}, {13, 0, 8, false, 13}, {7, 0, 5, true, 5},   {8, 0, 5, true, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolyxSnapToGrid(c.v, c.offset, c.grid, c.snap), c.expected)
            << c.v << " offset " << c.offset << " grid " << c.grid;
}

TEST(PolyxOFMDesignerRules, GridOffsetFollowsTheScrollPosition)
{
    struct Case {
        int grid, scroll, expected;
    } cases[] = {{8, 0, 0}, {8, 3, 5}, {8, 8, 0}, {8, 13, 3}, {16, 1, 15}};
    for (const Case& c : cases) EXPECT_EQ(PolyxGridOffset(c.grid, c.scroll), c.expected) << c.scroll;
}

TEST(PolyxOFMDesignerRules, HandlesRunClockwiseAroundTheControl)
{
    // A control at (10, 20), 30 wide and 40 high.
    const QPoint expected[PolyxGrabHandleCount] = {{8, 18},  {22, 18}, {37, 18}, {37, 37},
                                                   {37, 57}, {22, 57}, {8, 57},  {8, 37}};
    for (int i = 0; i < PolyxGrabHandleCount; ++i)
        EXPECT_EQ(PolyxGrabHandlePos(i, 10, 20, 30, 40), expected[i]) << "handle " << i;
}

TEST(PolyxOFMDesignerRules, DragStepsMoveTheHandlesEdgesAndSnapThem)
{
    const TPolyxRect start = TPolyxRect::Bounds(16, 16, 40, 24); // 16,16 .. 56,40
    struct Case {
        int handle, dx, dy;
        TPolyxRect dragged, snapped;
    } cases[] = {
        // Handle 1 moves only the top edge, handle 3 only the right edge.
        {1, 7, -5, {16, 11, 56, 40}, {16, 8, 56, 40}},
        {3, 5, 9, {16, 16, 61, 40}, {16, 16, 64, 40}},
        {5, 0, 3, {16, 16, 56, 43}, {16, 16, 56, 40}},
        {7, -5, 0, {11, 16, 56, 40}, {8, 16, 56, 40}},
        {0, -3, -3, {13, 13, 56, 40}, {16, 16, 56, 40}},
        {4, 5, 5, {16, 16, 61, 45}, {16, 16, 64, 48}},
        // The control itself: a left edge dragged to 13 snaps to 16, to 11
        // snaps to 8; the other edges follow at the control's size.
        {-1, -3, 0, {13, 16, 53, 40}, {16, 16, 56, 40}},
        {-1, -5, 0, {11, 16, 51, 40}, {8, 16, 48, 40}},
        {-1, 0, 21, {16, 37, 56, 61}, {16, 40, 56, 64}},
    };
    TPolyxSnapGrid grid; // offset 0, 8 by 8, snapping
    for (const Case& c : cases) {
        TPolyxRect dragged = start;
        TPolyxRect snapped = start;
        PolyxDragStep(c.handle, grid, c.dx, c.dy, dragged, snapped);
        EXPECT_EQ(dragged, c.dragged) << "handle " << c.handle << " dx " << c.dx << " dy " << c.dy;
        EXPECT_EQ(snapped, c.snapped) << "handle " << c.handle << " dx " << c.dx << " dy " << c.dy;
    }
    // Without snapping the snapped rectangle is the dragged one.
    grid.Snap = false;
    TPolyxRect dragged = start;
    TPolyxRect snapped = start;
    PolyxDragStep(-1, grid, -3, 5, dragged, snapped);
    EXPECT_EQ(snapped, TPolyxRect::Bounds(13, 21, 40, 24));
}

TEST(PolyxOFMDesignerRules, ScreenValuesAreScaledBackToFormUnits)
{
    // Stored TextHeight 13, shown with 16: a screen left of 160 is 130.
    EXPECT_EQ(PolyxScaleToFile(160, PolyxFormTextHeights(13, 16, true)), 130);
    struct Heights {
        int stored, shown;
        bool scaled;
        int oldH, newH;
    } heights[] = {{13, 16, true, 13, 16}, {0, 16, true, 1, 1}, {13, 0, true, 1, 1}, {13, 16, false, 1, 1}};
    for (const Heights& h : heights) {
        const TPolyxTextHeights t = PolyxFormTextHeights(h.stored, h.shown, h.scaled);
        EXPECT_EQ(t.Old, h.oldH) << h.stored << "/" << h.shown;
        EXPECT_EQ(t.New, h.newH) << h.stored << "/" << h.shown;
    }
    struct MulDiv {
        int v, n, d, expected;
    } muls[] = {{160, 13, 16, 130}, {10, 1, 3, 3}, {2, 1, 4, 1}, {-2, 1, 4, -1}, {5, 3, 0, 5}, {100, 16, 13, 123}};
    for (const MulDiv& m : muls) EXPECT_EQ(PolyxMulDiv(m.v, m.n, m.d), m.expected) << m.v << "*" << m.n << "/" << m.d;
}

TEST(PolyxOFMDesignerRules, NearestSiblingInEachDirection)
{
    const TPolyxRect sel = TPolyxRect::Bounds(100, 100, 20, 20);
    const std::vector<TPolyxRect> others = {
        TPolyxRect::Bounds(50, 100, 20, 20),  // 0: beside, on the left
        TPolyxRect::Bounds(0, 100, 20, 20),   // 1: further left
        TPolyxRect::Bounds(150, 140, 20, 20), // 2: right and lower
        TPolyxRect::Bounds(100, 40, 20, 20),  // 3: straight above, 40 away
        TPolyxRect::Bounds(60, 60, 20, 20),   // 4: up and left, 20 away each way
    };
    EXPECT_EQ(PolyxNearestSibling(sel, others, TPolyxDirection::Left), 0);
    EXPECT_EQ(PolyxNearestSibling(sel, others, TPolyxDirection::Right), 2);
    // The diagonal one is nearer than the one straight above.
    EXPECT_EQ(PolyxNearestSibling(sel, others, TPolyxDirection::Up), 4);
    // Control 2 lies more to the right than below.
    EXPECT_EQ(PolyxNearestSibling(sel, others, TPolyxDirection::Down), -1);
    // A tie goes to the first in the parent's order.
    const std::vector<TPolyxRect> tie = {TPolyxRect::Bounds(150, 110, 20, 20), TPolyxRect::Bounds(150, 90, 20, 20)};
    EXPECT_EQ(PolyxNearestSibling(sel, tie, TPolyxDirection::Right), 0);
    EXPECT_EQ(PolyxNearestSibling(sel, {}, TPolyxDirection::Right), -1);
}

TEST(PolyxOFMDesignerRules, PathsNameTheChainOfNamedParents)
{
    EXPECT_EQ(PolyxComponentPath(QStringLiteral("Form1"), {}), QStringLiteral("O:Form1"));
    EXPECT_EQ(PolyxComponentPath(QStringLiteral("Form1"), {QStringLiteral("Panel1"), QStringLiteral("Button1")}),
              QStringLiteral("O:Form1.O:Panel1.O:Button1"));
}
