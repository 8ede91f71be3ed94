// ZUV pictures shown in the IDE's own (Loom) windows: colours converted,
// a bitmap previewed over a checkerboard, and the placeholder of an empty
// image.  Loom's bitmaps are QImages here and its canvas is a QPainter.
#pragma once

#include "mdformdesigner/Export.h"

#include "zuv/Graphics.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace ZuvLoomUtils {

// A Loom colour (system colours resolved) as an opaque ZUV colour.
MDFORMDESIGNER_EXPORT Zuv::TAlphaColor GetZUVColor(qint64 Color);

// Bitmap (null: none) stretched over a checkerboard of CellSize cells
// (cell (0, 0) Color1, then alternating; partial cells at the right and
// bottom) into a 32-bit picture of Rect's size; Preview is made when null.
// HighSpeed takes the nearest pixel when scaling.
MDFORMDESIGNER_EXPORT void CreatePreview(const Zuv::TBitmap* Bitmap, QImage& Preview, const QRect& Rect,
                                         qint64 Color1, qint64 Color2, int CellSize, bool HighSpeed);

// The placeholder of an empty image in Rect: a dotted frame in the system's
// grey-text colour and a small cross in Color.  The painter's pen and
// brush are as they were afterwards.
MDFORMDESIGNER_EXPORT void DrawEmptyImage(QPainter& Canvas, const QRect& Rect, qint64 Color);

} // namespace ZuvLoomUtils
