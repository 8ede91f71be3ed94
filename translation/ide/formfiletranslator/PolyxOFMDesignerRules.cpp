// The designer's geometry rules (snapping, handles, drag steps, scaling,
// nearest sibling, paths).
#include "formfiletranslator/PolyxOFMDesignerRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Works out where a control lands while it is moved or resized, where its handles sit, which
// neighbour lies next in a direction, and how lengths convert to the stored scale. The functions
// keep no state: the caller of PolyxDragStep holds both rectangles between steps. Lengths pass
// through PolyxScaleToFile with the pair made by PolyxFormTextHeights.
int TPolyxSnapGrid::SnapX(int v) const { return PolyxSnapToGrid(v, Offset.x(), Size.x(), Snap); }
int TPolyxSnapGrid::SnapY(int v) const { return PolyxSnapToGrid(v, Offset.y(), Size.y(), Snap); }

int PolyxSnapToGrid(int v, int offset, int gridSize, bool snap)
{
    if (!snap || gridSize <= 0) return v;
    // Half a cell is added before cutting down to a multiple, which rounds to the nearest line:
    // with size 8 and offset 0, 13 becomes 17 and returns 16.
    int a = v + gridSize / 2 - offset;
    // The remainder truncates toward zero, so negative values are shifted to round down: -5 gives
    // -1, then -8, and returns -8.
    if (a < 0) a = a + 1 - gridSize;
    return a + offset - (a % gridSize);
}

int PolyxGridOffset(int gridSize, int scrollPos)
{
    if (gridSize <= 0) return 0;
    // Size 8 scrolled by 3 gives 5; scrolled by 16 it gives 8, a whole cell, which becomes 0.
    const int offset = gridSize - (scrollPos % gridSize);
    return offset == gridSize ? 0 : offset;
}

QPoint PolyxGrabHandlePos(int handle, int left, int top, int width, int height)
{
    // Handles 0 to 7 run clockwise from the top left corner. Left 10 and width 100 give x 8, 57 or
    // 107.
    int x = 0;
    int y = 0;
    switch (handle) {
    case 0:
    case 6:
    case 7: x = left - 2; break;
    case 2:
    case 3:
    case 4: x = left + width - 3; break;
    default: x = (2 * left + width - 5) / 2; break;
    }
    switch (handle) {
    case 0:
    case 1:
    case 2: y = top - 2; break;
    case 4:
    case 5:
    case 6: y = top + height - 3; break;
    default: y = (2 * top + height - 5) / 2; break;
    }
    return {x, y};
}

void PolyxDragStep(int handle, const TPolyxSnapGrid& grid, int dx, int dy, TPolyxRect& dragged, TPolyxRect& snapped)
{
    if (dx == 0 && dy == 0) return;
    if (handle < 0) {
        const int width = dragged.Width();
        const int height = dragged.Height();
        // The unsnapped position accumulates in dragged, and snapped is derived from it, so small
        // steps are not lost: on a grid of 8, Left 16 moved twice by 3 snaps to 16, then to 24.
        dragged.Left += dx;
        dragged.Top += dy;
        dragged.Right = dragged.Left + width;
        dragged.Bottom = dragged.Top + height;
        snapped.Left = grid.SnapX(dragged.Left);
        snapped.Top = grid.SnapY(dragged.Top);
        snapped.Right = snapped.Left + width;
        snapped.Bottom = snapped.Top + height;
        return;
    }
    if (handle == 0 || handle == 1 || handle == 2) {
        dragged.Top += dy;
        snapped.Top = grid.SnapY(dragged.Top);
    }
    if (handle == 4 || handle == 5 || handle == 6) {
        dragged.Bottom += dy;
        snapped.Bottom = grid.SnapY(dragged.Bottom);
    }
    if (handle == 0 || handle == 6 || handle == 7) {
        dragged.Left += dx;
        snapped.Left = grid.SnapX(dragged.Left);
    }
    if (handle == 2 || handle == 3 || handle == 4) {
        dragged.Right += dx;
        snapped.Right = grid.SnapX(dragged.Right);
    }
}

int PolyxMulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0) return value;
    const std::int64_t product = std::int64_t(value) * numerator;
    const std::int64_t d = denominator;
    // The quotient truncates toward zero and may be 0, so the rounding direction comes from the
    // signs of the operands: -1/2 gives 0 remainder -1, then -1.
    const std::int64_t q = product / d;
    const std::int64_t r = product % d;
    // Half away from zero.
    if (2 * std::llabs(r) >= std::llabs(d)) return int(q + (((product < 0) != (d < 0)) ? -1 : 1));
    return int(q);
}

TPolyxTextHeights PolyxFormTextHeights(int storedTextHeight, int shownTextHeight, bool scaled)
{
    if (!scaled || storedTextHeight == 0 || shownTextHeight == 0) return {};
    return {storedTextHeight, shownTextHeight};
}

int PolyxScaleToFile(int value, const TPolyxTextHeights& heights)
{
    return PolyxMulDiv(value, heights.Old, heights.New);
}

namespace polyxdesignrules {
// Distance between the extents [a1, a2) and [b1, b2); 0 when they overlap.
int extentGap(int a1, int a2, int b1, int b2) { return std::max({0, b1 - a2, a1 - b2}); }
// Distance from a point to the extent [b1, b2); 0 inside it.
int pointGap(int p, int b1, int b2) { return p < b1 ? b1 - p : (p > b2 ? p - b2 : 0); }
} // namespace polyxdesignrules

int PolyxNearestSibling(const TPolyxRect& selection, const std::vector<TPolyxRect>& others, TPolyxDirection direction)
{
    using namespace polyxdesignrules;
    int best = -1;
    std::int64_t bestDistance = 0;
    // Centres doubled, so that only the sign of an offset matters.
    const int selCx = selection.Left + selection.Right;
    const int selCy = selection.Top + selection.Bottom;
    for (std::size_t i = 0; i < others.size(); ++i) {
        const TPolyxRect& c = others[i];
        const int dx = (c.Left + c.Right) - selCx;
        const int dy = (c.Top + c.Bottom) - selCy;
        // A sibling qualifies when its centre lies on the wanted side and the gap along that axis
        // is at least the gap across it.
        std::int64_t gx = extentGap(selection.Left, selection.Right, c.Left, c.Right);
        std::int64_t gy = extentGap(selection.Top, selection.Bottom, c.Top, c.Bottom);
        bool qualifies = false;
        switch (direction) {
        case TPolyxDirection::Left: qualifies = dx < 0 && gx >= gy; break;
        case TPolyxDirection::Right: qualifies = dx > 0 && gx >= gy; break;
        case TPolyxDirection::Up: qualifies = dy < 0 && gy >= gx; break;
        case TPolyxDirection::Down: qualifies = dy > 0 && gy >= gx; break;
        }
        if (!qualifies) continue;
        // The cross gap is now measured from the selection's centre, which favours siblings in
        // line with it. On equal distance the earlier index stays.
        if (direction == TPolyxDirection::Left || direction == TPolyxDirection::Right)
            gy = pointGap(selCy / 2, c.Top, c.Bottom);
        else gx = pointGap(selCx / 2, c.Left, c.Right);
        const std::int64_t distance = gx * gx + gy * gy;
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

QString PolyxComponentPath(const QString& rootName, const QStringList& names)
{
    // Form1 with Panel1 and B gives "O:Form1.O:Panel1.O:B".
    QString path = QStringLiteral("O:") + rootName;
    for (const QString& name : names) path += QStringLiteral(".O:") + name;
    return path;
}
