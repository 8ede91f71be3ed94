// The graph view's glyphs (see VisualizationForm.h): image-list images as
// 16 by 16 glyphs with white as the transparent colour, and the view's own
// image list of eyes and layer buttons.
#include "graphviewservice/VisualizationForm.h"

#include "loom/Menus.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Draws small icons on an opaque white square and copies image-list pictures onto such a square.
// White doubles as the mask colour: ImageListGlyph turns it transparent before returning, while
// FillGraphViewImages stores its pictures with the white still in them.
constexpr int kGlyphSize = 16;
const QRgb kTransparent = qRgb(255, 255, 255);

// A glyph drawn on white, as the view's image list holds it.
template <class F>
QImage paintedGlyph(F&& Paint)
{
    QImage image(kGlyphSize, kGlyphSize, QImage::Format_RGB888);
    image.fill(kTransparent);
    QPainter p(&image);
    // Smoothed edges would blend into near-white pixels, which differ from the mask colour and
    // would survive masking as a pale fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    Paint(p);
    return image;
}

void paintEye(QPainter& p, bool Open)
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    QPainterPath lid;
    // With control points at y 1 and 15, the curves reach only y 4.5 and 11.5 at mid-width.
    lid.moveTo(1, 8);
    lid.quadTo(8, 1, 15, 8);
    lid.quadTo(8, 15, 1, 8);
    p.drawPath(lid);
    if (Open) {
        p.setBrush(QColor(30, 60, 140));
        p.drawEllipse(QPoint(8, 8), 2, 2);
    } else {
        p.setPen(QPen(QColor(160, 30, 30), 2));
        p.drawLine(2, 14, 14, 2);
    }
}

} // namespace

QImage ImageListGlyph(const TImageList* List, int Index)
{
    QImage glyph(kGlyphSize, kGlyphSize, QImage::Format_RGB888);
    glyph.fill(kTransparent);
    if (List && Index >= 0 && Index < List->Count()) {
        const QImage picture = List->Picture(Index);
        QPainter p(&glyph);
        // A 32 by 16 picture becomes 16 by 8 at the top left; the rows below stay white and so
        // turn transparent.
        p.drawImage(0, 0, picture.size() == glyph.size() ? picture : picture.scaled(glyph.size(), Qt::KeepAspectRatio));
    }
    TImageList masked;
    masked.AddMasked(glyph, kTransparent);
    return masked.Picture(0).convertToFormat(QImage::Format_ARGB32);
}

void FillGraphViewImages(TImageList* List)
{
    // The order of the Add calls fixes the indexes, so old entries must go first or a second fill
    // would start beyond 0.
    List->Clear();
    List->Add(QIcon(QPixmap::fromImage(paintedGlyph([](QPainter& p) { paintEye(p, true); }))));
    List->Add(QIcon(QPixmap::fromImage(paintedGlyph([](QPainter& p) {
        p.setPen(QPen(QColor(180, 30, 30), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    }))));
    List->Add(QIcon(QPixmap::fromImage(paintedGlyph([](QPainter& p) {
        p.setPen(QPen(QColor(30, 130, 40), 2));
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
    }))));
    List->Add(QIcon(QPixmap::fromImage(paintedGlyph([](QPainter& p) { paintEye(p, false); }))));
}
