// ZUV pictures shown in the IDE's own (Loom) windows: colours converted,
// a bitmap previewed over a checkerboard, the placeholder of an empty
// image, and a ZUV image list's pictures as a Loom image list.  Loom's
// bitmaps are QImages here and its canvas is a QPainter.
#pragma once

#include "mdformdesigner/Export.h"

#include "zuv/Graphics.h"
#include "zuv/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QRect>

class TImageList;

namespace ZuvLoomUtils {

// A Loom colour (system colours resolved) as an opaque ZUV colour.
MDFORMDESIGNER_EXPORT Zuv::TAlphaColor GetZUVColor(qint64 Color);

// Bitmap (null: none) stretched over a checkerboard of CellSize cells
// (cell (0, 0) Color1, then alternating; partial cells at the right and
// bottom) into a 32-bit picture of Rect's size; Preview is made when null.
// HighSpeed takes the nearest pixel when scaling.
MDFORMDESIGNER_EXPORT void CreatePreview(const Zuv::TBitmap* Bitmap, QImage& Preview, const QRect& Rect, qint64 Color1,
                                         qint64 Color2, int CellSize, bool HighSpeed);

// The same for the picture of one scale of a multi-resolution bitmap
// (null: the checkerboard alone).
MDFORMDESIGNER_EXPORT void CreatePreview(Zuv::TCustomBitmapItem* Item, QImage& Preview, const QRect& Rect,
                                         qint64 Color1, qint64 Color2, int CellSize, bool HighSpeed);

// A Loom colour made lighter by Luminance (on a lightness scale of 240),
// or darker when it is light already (lightness above 180); a negative
// Luminance darkens.  Answers an RGB colour (red in the low byte).
MDFORMDESIGNER_EXPORT qint64 GetHighLightColor(qint64 Color, int Luminance = 19);

// Fills Dest (cleared first) with one cell of Dest's width and height per
// image of Source (UseSource false: the list's images; true: its sources'
// pictures), each drawn in a square of max(8, width div 4 × 4) pixels
// centred in the cell on the button face's highlight colour, which is the
// cells' transparent colour; an image with no picture shows a dotted frame
// instead.  Index -1 converts all, another index only that one.
MDFORMDESIGNER_EXPORT void ZUVImageListToLoomImageList(Zuv::TCustomImageList* Source, TImageList* Dest, bool UseSource,
                                                       int Index);

// The placeholder of an empty image in Rect: a dotted frame in the system's
// grey-text colour and a small cross in Color.  The painter's pen and
// brush are as they were afterwards.
MDFORMDESIGNER_EXPORT void DrawEmptyImage(QPainter& Canvas, const QRect& Rect, qint64 Color);

} // namespace ZuvLoomUtils
