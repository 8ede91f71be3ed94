// The geometry of the form designer as plain functions: snapping to the
// grid, the grid's offset, where the eight grab handles sit, how a drag
// moves the edges of the rectangle, the scaling between screen pixels and
// form-file units, the nearest sibling in a direction and control paths.
// No widget is needed for any of them.
#pragma once

#include "formfiletranslator/Export.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

// A rectangle by its edges; Right and Bottom lie just outside it.
struct TPolyxRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    static TPolyxRect Bounds(int left, int top, int width, int height)
    {
        return {left, top, left + width, top + height};
    }
    friend bool operator==(const TPolyxRect& a, const TPolyxRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
};

// The grid as the designer uses it for snapping.
struct TPolyxSnapGrid {
    QPoint Offset;
    QPoint Size{8, 8};
    bool Snap = true;
    int SnapX(int v) const;
    int SnapY(int v) const;
};

// v rounded to the nearest grid line offset + k * gridSize; v itself when
// snapping is off (or the size is not positive).
FORMFILETRANSLATOR_EXPORT int PolyxSnapToGrid(int v, int offset, int gridSize, bool snap);
// The first grid line for a scroll position: size - (scroll mod size), 0
// when that is the size itself.
FORMFILETRANSLATOR_EXPORT int PolyxGridOffset(int gridSize, int scrollPos);

// Handle i (0..7, clockwise from the top-left corner) around a control
// whose top-left corner, width and height are given in the form's client
// coordinates: the handle's top-left corner (handles are 5 by 5).
inline constexpr int PolyxGrabHandleCount = 8;
inline constexpr int PolyxGrabHandleSize = 5;
FORMFILETRANSLATOR_EXPORT QPoint PolyxGrabHandlePos(int handle, int left, int top, int width, int height);

// One step of a drag by (dx, dy).  handle is 0..7 for a grab handle (its
// edges move and each moved edge is snapped), -1 for the control itself
// (its top-left corner moves and is snapped, the other edges follow at
// the control's size).  `dragged` follows the mouse exactly, `snapped` is
// what the control will get.
FORMFILETRANSLATOR_EXPORT void PolyxDragStep(int handle, const TPolyxSnapGrid& grid, int dx, int dy,
                                             TPolyxRect& dragged, TPolyxRect& snapped);

// value * numerator / denominator, rounded half away from zero; value
// itself when the denominator is 0.
FORMFILETRANSLATOR_EXPORT int PolyxMulDiv(int value, int numerator, int denominator);
// The form's text heights as the designer uses them: the stored
// "TextHeight" of the form file and the text height it has on screen; both
// 1 when either is 0 or the form is not scaled.
struct TPolyxTextHeights {
    int Old = 1;
    int New = 1;
};
FORMFILETRANSLATOR_EXPORT TPolyxTextHeights PolyxFormTextHeights(int storedTextHeight, int shownTextHeight,
                                                                 bool scaled);
// A screen value in form-file units: value * Old / New.
FORMFILETRANSLATOR_EXPORT int PolyxScaleToFile(int value, const TPolyxTextHeights& heights);

enum class TPolyxDirection { Left, Right, Up, Down };
// The index of the nearest of `others` (the selection's named siblings in
// their parent's order) in that direction from `selection`; -1 when none
// lies that way.  Ties go to the first.
FORMFILETRANSLATOR_EXPORT int PolyxNearestSibling(const TPolyxRect& selection, const std::vector<TPolyxRect>& others,
                                                  TPolyxDirection direction);

// "O:<root>" followed by ".O:<name>" for each name from the outermost
// named parent down to the control itself.
FORMFILETRANSLATOR_EXPORT QString PolyxComponentPath(const QString& rootName, const QStringList& names);
