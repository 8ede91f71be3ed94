/*
 * Draws pictures for previews: a bitmap over a two-coloured checkerboard, and a dotted frame with
 * a small cross for an empty image. CreatePreview paints on a ZUV canvas first and then copies the
 * result pixel by pixel into a QImage, while DrawEmptyImage paints straight on the caller's
 * QPainter. Colours come in as Loom values and are resolved to screen colours before use.
 */
#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"

#include <algorithm>

namespace ZuvLoomUtils {

namespace {

qint64 systemColor(const char* ident)
{
    qint64 value = 0;
    IdentToColor(ident, value);
    return value;
}

// An ZUV pixel as the Loom picture keeps it: red, green and blue, opaque.
QRgb loomPixel(QRgb argb) { return qRgb(qRed(argb), qGreen(argb), qBlue(argb)); }

} // namespace

// The alpha byte is always full: red 255, green 128 and blue 0 give 0xFFFF8000.
Zuv::TAlphaColor GetZUVColor(qint64 Color)
{
    const QColor c = ColorToScreen(Color);
    return 0xFF000000u | (Zuv::TAlphaColor(c.red()) << 16) | (Zuv::TAlphaColor(c.green()) << 8) | Zuv::TAlphaColor(c.blue());
}

void CreatePreview(const Zuv::TBitmap* Bitmap, QImage& Preview, const QRect& Rect, qint64 Color1, qint64 Color2,
                   int CellSize, bool HighSpeed)
{
    const int w = std::max(0, Rect.width()), h = std::max(0, Rect.height());
    Zuv::TBitmap work(w, h);
    Zuv::TCanvas& canvas = work.Canvas();
    if (w > 0 && h > 0 && canvas.BeginScene()) {
        const int cell = std::max(1, CellSize);
        // Rounded up so that a partial cell covers the rest: a width of 100 with cells of 8 gives
        // 13 columns, the last showing 4 pixels.
        const int columns = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
        const Zuv::TAlphaColor c1 = GetZUVColor(Color1), c2 = GetZUVColor(Color2);
        canvas.Fill.Kind = Zuv::TBrushKind::Solid;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                canvas.Fill.Color = (row + column) % 2 == 0 ? c1 : c2;
                canvas.FillRect(Zuv::TRectF(column * cell, row * cell, cell, cell), 0, 0, 1);
            }
        // The bitmap is stretched over the whole area without keeping its proportions.
        if (Bitmap && !Bitmap->IsEmpty())
            canvas.DrawBitmap(*Bitmap, Zuv::TRectF(0, 0, Bitmap->Width(), Bitmap->Height()), Zuv::TRectF(0, 0, w, h),
                              1, HighSpeed);
        canvas.EndScene();
    }
    // Preview is replaced even when no scene could be begun; an empty Rect leaves it a null image.
    Preview = QImage(w, h, QImage::Format_RGB32);
    const QImage& pixels = work.Image();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Preview.setPixel(x, y, pixels.isNull() ? 0 : loomPixel(pixels.pixel(x, y)));
}

void DrawEmptyImage(QPainter& Canvas, const QRect& Rect, qint64 Color)
{
    Canvas.save();
    struct Restore {
        QPainter& p;
        ~Restore() { p.restore(); }
    } restore{Canvas};
    // The unit is a quarter of the shorter side, but at least 4. For 32 by 32 it is 8: the frame
    // starts 4 pixels in and spans 25 pixels, and the cross fills the square from 8 to 15.
    const int s = std::max(4, std::min(Rect.width(), Rect.height()) / 4);
    const int columns = Rect.width() / s, rows = Rect.height() / s;
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.setBrush(Qt::NoBrush);
    // System colours are drawn opaque.
    QColor greyText = ColorToScreen(systemColor("clGrayText"));
    greyText.setAlpha(255);
    Canvas.setPen(QPen(greyText, 0, Qt::DotLine));
    // A frame s × (n − 1) + 1 pixels wide and high (Qt's outline spans
    // width + 1 pixels).
    Canvas.drawRect(QRect(Rect.left() + s / 2, Rect.top() + s / 2, s * (columns - 1), s * (rows - 1)));
    QColor cross = ColorToScreen(Color);
    cross.setAlpha(255);
    Canvas.setPen(QPen(cross, 0, Qt::SolidLine));
    const int l = Rect.left(), t = Rect.top();
    // Lines end before their last point, as the class library's do.
    Canvas.drawLine(QPoint(l + s, t + s), QPoint(l + 2 * s - 1, t + 2 * s - 1));
    Canvas.drawLine(QPoint(l + 2 * s - 1, t + s), QPoint(l + s, t + 2 * s - 1));
}

} // namespace ZuvLoomUtils
