/*
 * Brings ZUV colours, bitmaps and image lists into forms that Loom controls can show. Colours are
 * resolved to opaque values through ColorToScreen. Pictures are first composed on an off-screen
 * ZUV bitmap and then copied pixel by pixel into an RGB32 QImage, which drops their alpha. The
 * previews and the image list conversion share this path and the colour helpers, and an empty
 * picture is stood for by a dotted grey outline or the bare checkerboard.
 */
#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"
#include "loom/Menus.h"

#include <algorithm>

namespace ZuvLoomUtils {

namespace {

qint64 systemColor(const char* ident)
{
    // Starts at 0, which is what the caller gets if IdentToColor leaves the value untouched.
    qint64 value = 0;
    IdentToColor(ident, value);
    return value;
}

// An ZUV pixel as the Loom picture keeps it: red, green and blue, opaque.
QRgb loomPixel(QRgb argb) { return qRgb(qRed(argb), qGreen(argb), qBlue(argb)); }

} // namespace

Zuv::TAlphaColor GetZUVColor(qint64 Color)
{
    const QColor c = ColorToScreen(Color);
    return 0xFF000000u | (Zuv::TAlphaColor(c.red()) << 16) | (Zuv::TAlphaColor(c.green()) << 8)
           | Zuv::TAlphaColor(c.blue());
}

// Fills the area with a checkerboard of Color1 and Color2 and stretches the bitmap over it, so
// transparent parts show the board. Of Rect only the size counts; its position is ignored. Without
// a bitmap, or with an empty one, the board alone is the result.
void CreatePreview(const Zuv::TBitmap* Bitmap, QImage& Preview, const QRect& Rect, qint64 Color1, qint64 Color2,
                   int CellSize, bool HighSpeed)
{
    const int w = std::max(0, Rect.width()), h = std::max(0, Rect.height());
    Zuv::TBitmap work(w, h);
    Zuv::TCanvas& canvas = work.Canvas();
    if (w > 0 && h > 0 && canvas.BeginScene()) {
        const int cell = std::max(1, CellSize);
        // Rounded up so that a partial cell still covers the edge: a width of 50 with cells of 8
        // gives (50 + 7) / 8 = 7 columns, the last one reaching past the bitmap to 56.
        const int columns = (w + cell - 1) / cell, rows = (h + cell - 1) / cell;
        const Zuv::TAlphaColor c1 = GetZUVColor(Color1), c2 = GetZUVColor(Color2);
        canvas.Fill.Kind = Zuv::TBrushKind::Solid;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                canvas.Fill.Color = (row + column) % 2 == 0 ? c1 : c2;
                canvas.FillRect(Zuv::TRectF(column * cell, row * cell, cell, cell), 0, 0, 1);
            }
        if (Bitmap && !Bitmap->IsEmpty())
            canvas.DrawBitmap(*Bitmap, Zuv::TRectF(0, 0, Bitmap->Width(), Bitmap->Height()), Zuv::TRectF(0, 0, w, h), 1,
                              HighSpeed);
        canvas.EndScene();
    }
    Preview = QImage(w, h, QImage::Format_RGB32);
    // Read only after EndScene. If the bitmap has no image, the preview is filled with pixel value
    // 0 instead.
    const QImage& pixels = work.Image();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) Preview.setPixel(x, y, pixels.isNull() ? 0 : loomPixel(pixels.pixel(x, y)));
}

void DrawEmptyImage(QPainter& Canvas, const QRect& Rect, qint64 Color)
{
    Canvas.save();
    // Undoes the save above on every way out of the function, so the caller's pen, brush and
    // render hints survive.
    struct Restore {
        QPainter& p;
        ~Restore() { p.restore(); }
    } restore{Canvas};
    // A quarter of the shorter side, but at least 4. For a 32 × 32 area s is 8, with 4 columns and
    // rows: the frame starts at (4, 4) and is 25 pixels wide, and the cross runs from (8, 8) to
    // (15, 15).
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

void CreatePreview(Zuv::TCustomBitmapItem* Item, QImage& Preview, const QRect& Rect, qint64 Color1, qint64 Color2,
                   int CellSize, bool HighSpeed)
{
    CreatePreview(Item ? &Item->Bitmap() : nullptr, Preview, Rect, Color1, Color2, CellSize, HighSpeed);
}

// Shifts a colour's lightness by Luminance while hue and saturation stay: light colours get
// darker, the others lighter, so the result stands out from its source either way.
qint64 GetHighLightColor(qint64 Color, int Luminance)
{
    const QColor rgb = ColorToScreen(Color);
    int h = 0, s = 0, l = 0;
    rgb.getHsl(&h, &s, &l);
    // Lightness on the class library's scale of 0..240.
    int l240 = (l * 240 + 127) / 255;
    // With Luminance 19, a lightness of 240 out of 255 becomes 226 on this scale, is above 180 and
    // drops to 207, which converts back to 220. The clamp below keeps large steps within the
    // scale.
    l240 = l240 > 180 ? l240 - Luminance : l240 + Luminance;
    l240 = std::clamp(l240, 0, 240);
    const QColor out = QColor::fromHsl(h, s, (l240 * 255 + 120) / 240);
    // Packed with red in the lowest byte and blue in the third, the reverse of a QRgb.
    return qint64(out.red()) | (qint64(out.green()) << 8) | (qint64(out.blue()) << 16);
}

// Redraws the images of Source into Dest, one cell per image. UseSource takes the pictures from
// the source collection, otherwise from the list's own images. An Index of -1 converts all;
// another value adds that image alone, so its position in Dest is not its index in Source. Dest is
// emptied even when there is no Source.
void ZUVImageListToLoomImageList(Zuv::TCustomImageList* Source, TImageList* Dest, bool UseSource, int Index)
{
    if (!Dest) return;
    Dest->Clear();
    if (!Source) return;
    const int count = UseSource ? Source->Source().Count() : Source->Count();
    if (count <= 0) return;
    const int cellWidth = std::max(1, Dest->Width), cellHeight = std::max(1, Dest->Height);
    // The square's side is the width rounded down to a multiple of 4, but at least 8: 18 gives 16,
    // drawn from offset (18 - 16 + 1) / 2 = 1, while 6 gives 8 and is cut off by the cell.
    const int S = std::max(8, (Dest->Width / 4) * 4);
    const QColor face = ColorToScreen(GetHighLightColor(systemColor("clBtnFace"), 19));
    const QRgb background = qRgb(face.red(), face.green(), face.blue());
    QColor greyText = ColorToScreen(systemColor("clGrayText"));
    greyText.setAlpha(255);
    const QPoint corner((cellWidth - S + 1) / 2, (cellHeight - S + 1) / 2);
    QImage cell(cellWidth, cellHeight, QImage::Format_ARGB32);
    Zuv::TBitmap square(S, S);
    for (int i = 0; i < count; ++i) {
        if (Index != -1 && Index != i) continue;
        cell.fill(background);
        // The picture and where it goes in the square.
        const Zuv::TBitmap* picture = nullptr;
        Zuv::TRectF target(0, 0, S, S);
        if (UseSource) {
            Zuv::TCustomMultiResBitmap& multiRes = Source->Source().Items(i)->MultiResBitmap();
            Zuv::TCustomBitmapItem* best = nullptr;
            double distance = 0;
            // Picks the non-empty bitmap whose scale to the square is nearest to 1, so it is
            // resized least; on a tie the earlier one stays.
            for (int k = 0; k < multiRes.Count(); ++k) {
                Zuv::TCustomBitmapItem* item = multiRes.Items(k);
                if (item->IsEmpty()) continue;
                const double d =
                    std::abs(Zuv::ScaleOfBitmap(Zuv::TSizeF(item->Width(), item->Height()), Zuv::TSizeF(S, S)) - 1);
                if (!best || d < distance) {
                    best = item;
                    distance = d;
                }
            }
            if (best) {
                picture = &best->Bitmap();
                target = Zuv::RectOfBitmap(Zuv::TSizeF(picture->Width(), picture->Height()), target);
            }
        } else {
            picture = Source->Bitmap(Zuv::TSizeF(S, S), i);
        }
        QPainter painter(&cell);
        if (!picture || picture->IsEmpty()) {
            painter.setPen(QPen(greyText, 0, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(corner, QSize(S - 1, S - 1)));
        } else {
            // The square is reused for every image, so it is cleared to the cell's background
            // first; otherwise the previous picture would show through transparent parts.
            square.Clear(GetZUVColor(qint64(qRed(background)) | (qint64(qGreen(background)) << 8)
                                     | (qint64(qBlue(background)) << 16)));
            Zuv::TCanvas& canvas = square.Canvas();
            if (canvas.BeginScene()) {
                canvas.DrawBitmap(*picture, Zuv::TRectF(0, 0, picture->Width(), picture->Height()), target, 1);
                canvas.EndScene();
            }
            QImage loom(S, S, QImage::Format_RGB32);
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) loom.setPixel(x, y, loomPixel(square.Image().pixel(x, y)));
            painter.drawImage(corner, loom);
        }
        // The painter must let go of the cell before it is handed over and refilled for the next
        // image.
        painter.end();
        Dest->AddMasked(cell, background);
    }
}

} // namespace ZuvLoomUtils
