// Bitmaps over QImage, the canvas, brushes, strokes and fonts, and the
// codec manager.
#include "zuv/Graphics.h"
#include "zuv/ImageList.h"
#include "zuv/Objects.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainterPath>
#include <QSaveFile>

namespace Zuv {

namespace {

// Straight (not premultiplied) alpha: a picture loaded and saved again
// keeps every pixel.
constexpr QImage::Format kFormat = QImage::Format_ARGB32;

} // namespace

// ---- brushes --------------------------------------------------------------------------------------------

TGradientPoints::TGradientPoints(TGradient* owner)
    : ::TCollection([](::TCollection* c) { return std::make_unique<TGradientPoint>(c); }), owner_(owner)
{}

// Takes over the stops only; the collection keeps its own owner. The same holds for the other
// assignments of points here.
TGradientPoints& TGradientPoints::operator=(const TGradientPoints& source)
{
    Assign(source);
    return *this;
}

TGradientPoints& TGradientPoints::operator=(std::initializer_list<TGradientStop> stops)
{
    SetStops(QList<TGradientStop>(stops));
    return *this;
}

void TGradientPoints::Assign(const TGradientPoints& source)
{
    // SetStops clears first, but Stops() has already made a copy of the values. The check spares a
    // self-assignment from rebuilding its items.
    if (&source != this) SetStops(source.Stops());
}

TGradientPoint* TGradientPoints::Add(TAlphaColor color, double offset)
{
    TGradientPoint* p = Add();
    p->Color = color;
    p->Offset = offset;
    return p;
}

TGradientPoint* TGradientPoints::Insert(int index, TAlphaColor color, double offset)
{
    // Appends and then moves the new point into place. The index is clamped after the append, so
    // with three points already there an index of 9 becomes 3, the end, and a negative one becomes
    // 0.
    Add(color, offset);
    const int at = std::clamp(index, 0, Count() - 1);
    Move(Count() - 1, at);
    return Items(at);
}

QList<TGradientStop> TGradientPoints::Stops() const
{
    QList<TGradientStop> stops;
    stops.reserve(Count());
    for (const TGradientPoint& p : *this) stops.append(p.Stop());
    return stops;
}

// Replaces all points by new items. TGradientPoint pointers obtained earlier must be fetched
// again, which also goes for SortByOffset and Assign.
void TGradientPoints::SetStops(const QList<TGradientStop>& stops)
{
    Clear();
    for (const TGradientStop& s : stops) Add(s.Color, s.Offset);
}

void TGradientPoints::SortByOffset()
{
    QList<TGradientStop> stops = Stops();
    // Stable, so that two points at the same offset, which make a hard colour edge, keep their
    // order and the edge does not flip.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TGradientStop& a, const TGradientStop& b) { return a.Offset < b.Offset; });
    SetStops(stops);
}

TGradient::TGradient(TPersistent* owner) : owner_(owner)
{
    // Every brush and stroke makes one: its two points go straight in.
    Points.Add(TAlphaColors::Black, 0);
    Points.Add(TAlphaColors::White, 1);
}

// A copy starts without an owner, and operator= leaves owner_ alone, so a gradient never takes
// over the owner of its source.
TGradient::TGradient(const TGradient& source) : TPersistent(), owner_(nullptr) { *this = source; }

TGradient& TGradient::operator=(const TGradient& source)
{
    if (&source == this) return *this;
    Style = source.Style;
    Points = source.Points;
    StartPosition = source.StartPosition;
    StopPosition = source.StopPosition;
    return *this;
}

// Turns the relative gradient into one in the coordinates of rect, so the brush has to be made
// anew for each shape painted.
QBrush TGradient::ToQBrush(const TRectF& rect) const
{
    QGradientStops stops;
    // Qt accepts stop positions from 0 to 1 only, hence the clamp.
    for (const TGradientPoint& p : Points) stops.append({std::clamp(p.Offset, 0.0, 1.0), ToQColor(p.Color)});
    if (Style == TGradientStyle::Radial) {
        // The radius is half the longer side: a 100 x 40 rectangle gets a radius of 50, so along
        // its short side the gradient is cut off before the last stop.
        QRadialGradient g(rect.center(), std::max(rect.width(), rect.height()) / 2);
        g.setStops(stops);
        return QBrush(g);
    }
    // Positions are fractions of the rectangle. For one at (10, 20) sized 200 x 100, (0.5, 1)
    // becomes (110, 120).
    auto at = [&](const TPointF& rel) {
        return TPointF(rect.left() + rel.x() * rect.width(), rect.top() + rel.y() * rect.height());
    };
    QLinearGradient g(at(StartPosition), at(StopPosition));
    g.setStops(stops);
    return QBrush(g);
}

// Finds the owner by trying the known types in turn, as there is no common virtual method used for
// it. A new kind of owned object needs a line here, or it is reported as having no owner.
TPersistent* GetOwner(TPersistent* p)
{
    if (!p) return nullptr;
    if (auto* component = dynamic_cast<TComponent*>(p)) return component->Owner();
    if (auto* points = dynamic_cast<TGradientPoints*>(p)) return points->GetOwner();
    if (auto* item = dynamic_cast<::TCollectionItem*>(p)) return item->Collection();
    if (auto* gradient = dynamic_cast<TGradient*>(p)) return gradient->GetOwner();
    if (auto* brush = dynamic_cast<TBrush*>(p)) return brush->GetOwner();
    if (auto* bitmaps = dynamic_cast<TCustomMultiResBitmap*>(p)) return bitmaps->Component();
    if (auto* sources = dynamic_cast<TSourceCollection*>(p)) return sources->ImageList();
    if (auto* destinations = dynamic_cast<TDestinationCollection*>(p)) return destinations->ImageList();
    if (auto* layers = dynamic_cast<TLayers*>(p)) return layers->Destination();
    return nullptr;
}

TBrush::TBrush(TBrushKind kind, TAlphaColor color, TPersistent* owner)
    : Kind(kind), Color(color), DefaultKind(kind), DefaultColor(color), owner_(owner)
{}

TBrush::~TBrush() = default;

TBitmap& TBrush::Bitmap()
{
    // Created on first use, so brushes that never touch a bitmap do not carry one. ToQBrush and
    // Assign look at bitmap_ directly to avoid creating it.
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return *bitmap_;
}

// Copies the look of the brush but not owner_, DefaultKind or DefaultColor, which stay those of
// the target.
void TBrush::Assign(const TBrush& source)
{
    Kind = source.Kind;
    Color = source.Color;
    Gradient = source.Gradient;
    WrapMode = source.WrapMode;
    Resource = source.Resource;
    // The bitmap is copied into this brush's own object; a source without one removes ours, so no
    // old picture is left behind.
    if (source.bitmap_) Bitmap().Assign(*source.bitmap_);
    else bitmap_.reset();
}

// rect is the area to be painted, needed to place gradients and tiles. Kinds without a paint of
// their own here, None and Resource, give NoBrush.
QBrush TBrush::ToQBrush(const TRectF& rect) const
{
    switch (Kind) {
    case TBrushKind::Solid: return QBrush(ToQColor(Color));
    case TBrushKind::Gradient: return Gradient.ToQBrush(rect);
    case TBrushKind::Bitmap: {
        if (!bitmap_ || bitmap_->IsEmpty()) return Qt::NoBrush;
        QImage image = bitmap_->Image();
        // Stretching makes a single tile as large as the rectangle. The size is kept at 1 x 1 or
        // more, since scaling to an empty size would give a null image.
        if (WrapMode == TWrapMode::TileStretch)
            image = image.scaled(rect.size().toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        QBrush b(image);
        // Tiles start at the rectangle's corner.
        b.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
        return b;
    }
    case TBrushKind::None:
    case TBrushKind::Resource: break;
    }
    return Qt::NoBrush;
}

TStrokeBrush::TStrokeBrush(TBrushKind kind, TAlphaColor color, TPersistent* owner) : TBrush(kind, color, owner) {}

void TStrokeBrush::Assign(const TStrokeBrush& source)
{
    TBrush::Assign(source);
    Thickness = source.Thickness;
    Dash = source.Dash;
    Cap = source.Cap;
    Join = source.Join;
    CustomDash = source.CustomDash;
}

QPen TStrokeBrush::ToQPen(const TRectF& rect) const
{
    // Tested here because Qt draws a pen of width 0 as a one-pixel line instead of leaving it out.
    if (Kind == TBrushKind::None || Thickness <= 0) return Qt::NoPen;
    QPen pen(ToQBrush(rect), Thickness);
    pen.setCapStyle(Cap == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Join == TStrokeJoin::Round   ? Qt::RoundJoin
                     : Join == TStrokeJoin::Bevel ? Qt::BevelJoin
                                                  : Qt::MiterJoin);
    switch (Dash) {
    case TStrokeDash::Solid: pen.setStyle(Qt::SolidLine); break;
    // Dash lengths count in pen widths, not pixels: with a Thickness of 2, {3, 1} draws 6 and
    // skips 2.
    case TStrokeDash::Dash: pen.setDashPattern({3, 1}); break;
    case TStrokeDash::Dot: pen.setDashPattern({1, 1}); break;
    case TStrokeDash::DashDot: pen.setDashPattern({3, 1, 1, 1}); break;
    case TStrokeDash::DashDotDot: pen.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    case TStrokeDash::Custom: {
        // A pattern needs pairs of positive lengths; anything else is solid.
        QList<qreal> pattern;
        // Zero and negative lengths are raised to 0.01. An empty list or an odd number of entries
        // sets no pattern and the pen stays solid.
        for (double d : CustomDash) pattern << std::max(d, 0.01);
        if (pattern.size() >= 2 && pattern.size() % 2 == 0) pen.setDashPattern(pattern);
        break;
    }
    }
    return pen;
}

// Derives weight and slant from the simple style bits. Underline and strike-out stay in
// SimpleStyle, from where ToQFont picks up the same bits through Style.
TFontStyleExt TFontStyleExt::Of(qulonglong simpleStyle)
{
    TFontStyleExt s;
    s.SimpleStyle = simpleStyle;
    if (simpleStyle & fsBold) s.Weight = TFontWeight::Bold;
    if (simpleStyle & fsItalic) s.Slant = TFontSlant::Italic;
    return s;
}

TFontStyleExt TFont::StyleExt() const
{
    // The style bits give the starting values and an explicit Weight or Slant wins. With fsBold
    // set and Weight at Regular the result is Bold; any other Weight replaces it.
    TFontStyleExt s = TFontStyleExt::Of(Style);
    if (Weight != TFontWeight::Regular) s.Weight = Weight;
    if (Slant != TFontSlant::Regular) s.Slant = Slant;
    s.Stretch = Stretch;
    return s;
}

void TFont::SetStyleExt(const TFontStyleExt& style)
{
    Style = style.SimpleStyle;
    Weight = style.Weight;
    Slant = style.Slant;
    Stretch = style.Stretch;
}

QFont TFont::ToQFont() const
{
    // Both tables are indexed by the enum's value, so their entries must follow the order of
    // TFontWeight and TFontStretch.
    static constexpr int kWeights[] = {100, 200, 300, 350, 400, 500, 600, 700, 800, 900, 950};
    static constexpr int kStretches[] = {50, 62, 75, 87, 100, 112, 125, 150, 200};
    const TFontStyleExt s = StyleExt();
    QFont f(Family);
    // Size is taken in pixels and rounded, 12.5 becoming 13. Qt refuses a pixel size of 0 or less,
    // so 0.3 is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(Size))));
    f.setWeight(QFont::Weight(kWeights[int(s.Weight)]));
    f.setStyle(s.Slant == TFontSlant::Italic    ? QFont::StyleItalic
               : s.Slant == TFontSlant::Oblique ? QFont::StyleOblique
                                                : QFont::StyleNormal);
    if (s.Stretch != TFontStretch::Regular) f.setStretch(kStretches[int(s.Stretch)]);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    return f;
}

// ---- bitmaps --------------------------------------------------------------------------------------------

TAlphaColor TBitmapData::GetPixel(int x, int y) const
{
    // Coordinates outside the picture, or data that is not mapped, read as Null; SetPixel ignores
    // them in the same way.
    if (!Data || x < 0 || y < 0 || x >= Width || y >= Height) return TAlphaColors::Null;
    // Rows are Pitch bytes apart, which need not follow from Width. The cast to QRgb relies on the
    // image being in kFormat, which SetSize and SetImage see to. The product is computed in
    // qsizetype so that it does not overflow an int.
    return reinterpret_cast<const QRgb*>(Data + qsizetype(y) * Pitch)[x];
}

void TBitmapData::SetPixel(int x, int y, TAlphaColor color)
{
    if (!Data || x < 0 || y < 0 || x >= Width || y >= Height) return;
    reinterpret_cast<QRgb*>(Data + qsizetype(y) * Pitch)[x] = color;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// Replaces the image with a transparent one and does not keep the old pixels. A size of zero or
// less makes the bitmap empty instead of failing.
void TBitmap::SetSize(int width, int height)
{
    // The painter of an open scene works on image_, so the image must not be exchanged under it.
    // SetImage has the same guard.
    if (canvas_ && canvas_->BeginSceneCount() > 0)
        throw EInvalidOperation(QStringLiteral("The bitmap is being drawn on"));
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    if (width > TBitmapCodecManager::MaxImageSide || height > TBitmapCodecManager::MaxImageSide)
        throw EBitmapSizeTooBig(QStringLiteral("Bitmap size too big (%1 x %2)").arg(width).arg(height));
    image_ = QImage(width, height, kFormat);
    // A new QImage holds undefined pixels until it is filled.
    image_.fill(Qt::transparent);
}

void TBitmap::Clear(TAlphaColor color)
{
    if (!image_.isNull()) image_.fill(QColor::fromRgba(color));
}

// Gives direct access to the pixels; the access mode is not looked at. Fails for an empty bitmap
// and while a scene is open. The pointer is good only until the image is replaced, as by SetSize
// or SetImage.
bool TBitmap::Map(TMapAccess, TBitmapData& data)
{
    if (image_.isNull() || (canvas_ && canvas_->BeginSceneCount() > 0)) return false;
    // The non-const bits() detaches from any image sharing the pixels, so writing does not show up
    // in another bitmap that took its image from the same source.
    data.Data = image_.bits();
    data.Pitch = int(image_.bytesPerLine());
    data.Width = image_.width();
    data.Height = image_.height();
    return true;
}

// Writes have gone straight into the image, so there is nothing to copy back. Clearing the record
// makes later GetPixel and SetPixel calls on it harmless no-ops.
void TBitmap::Unmap(TBitmapData& data) { data = TBitmapData(); }

TCanvas& TBitmap::Canvas()
{
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

void TBitmap::Assign(const TBitmap& source)
{
    if (&source != this) SetImage(source.image_);
}

void TBitmap::SetImage(const QImage& image)
{
    if (canvas_ && canvas_->BeginSceneCount() > 0)
        throw EInvalidOperation(QStringLiteral("The bitmap is being drawn on"));
    // Every picture coming in is brought to kFormat, on which the pixel access of TBitmapData
    // depends.
    image_ = image.isNull() ? QImage() : image.convertToFormat(kFormat);
}

void TBitmap::LoadFromFile(const QString& fileName) { TBitmapCodecManager::LoadFromFile(fileName, *this); }

void TBitmap::SaveToFile(const QString& fileName) const { TBitmapCodecManager::SaveToFile(fileName, *this); }

void TBitmap::LoadFromStream(QIODevice& stream) { TBitmapCodecManager::LoadFromStream(stream, *this); }

// Writes PNG regardless of where the picture came from, which keeps alpha and loses nothing. An
// empty bitmap cannot be written and throws.
void TBitmap::SaveToStream(QIODevice& stream) const
{
    QImageWriter w(&stream, "png");
    if (!w.write(image_)) throw EBitmapLoadingFailed(QStringLiteral("Saving bitmap failed (%1)").arg(w.errorString()));
}

// Streams the picture as a PNG block. The property is written only when there is a picture,
// because SaveToStream throws on an empty one.
void TBitmap::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QByteArrayLiteral("PNGData"),
        [this](TReader& reader) {
            QByteArray data = reader.ReadBinary();
            // An empty block stands for an empty bitmap; passing it on to the loader would throw.
            if (data.isEmpty()) {
                SetSize(0, 0);
                return;
            }
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            LoadFromStream(buffer);
        },
        [this](TWriter& writer) {
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            SaveToStream(buffer);
            writer.WriteBinary(data);
        },
        !IsEmpty());
}

// ---- canvas ---------------------------------------------------------------------------------------------

TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

TCanvas::~TCanvas()
{
    if (painter_.isActive()) painter_.end();
}

// Scenes nest: only the outermost call starts the painter and only its matching EndScene stops it.
// When it returns false the count stays 0 and the drawing methods do nothing.
bool TCanvas::BeginScene()
{
    if (scenes_ == 0) {
        if (bitmap_.IsEmpty() || !painter_.begin(&bitmap_.Image())) return false;
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
        // A painter starts with fresh state, so a matrix set before the scene or kept from the
        // last one is applied here. Clipping is not carried over.
        painter_.setTransform(matrix_);
    }
    ++scenes_;
    return true;
}

void TCanvas::EndScene()
{
    // A surplus call is ignored instead of taking the count below zero.
    if (scenes_ == 0) return;
    if (--scenes_ == 0) painter_.end();
}

void TCanvas::Clear(TAlphaColor color)
{
    if (!scenes_) return;
    painter_.save();
    // Without the transform and the clip the rectangle covers the whole bitmap; save and restore
    // give both back to the caller.
    painter_.resetTransform();
    painter_.setClipping(false);
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.fillRect(QRect(0, 0, Width(), Height()), ToQColor(color));
    painter_.restore();
}

void TCanvas::SetMatrix(const QTransform& matrix)
{
    // Remembered even outside a scene; BeginScene then applies it.
    matrix_ = matrix;
    if (scenes_) painter_.setTransform(matrix);
}

void TCanvas::IntersectClipRect(const TRectF& rect)
{
    // The first rectangle has nothing to be intersected with and replaces the clip. This also
    // discards the old region that ResetClip has merely switched off.
    if (scenes_) painter_.setClipRect(rect, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ResetClip()
{
    if (scenes_) painter_.setClipping(false);
}

// Common entry of the drawing methods: false outside a scene. Opacity is set on every call, since
// the painter would otherwise go on using the value of the previous one.
bool TCanvas::prepare(double opacity)
{
    if (!scenes_) return false;
    painter_.setOpacity(std::clamp(opacity, 0.0, 1.0));
    return true;
}

void TCanvas::FillRect(const TRectF& rect, double xRadius, double yRadius, double opacity)
{
    if (!prepare(opacity) || Fill.Kind == TBrushKind::None) return;
    QPainterPath path;
    path.addRoundedRect(rect, xRadius, yRadius);
    // The fill is made for this rectangle, so a gradient spans the shape and not the canvas.
    painter_.fillPath(path, Fill.ToQBrush(rect));
}

void TCanvas::DrawRect(const TRectF& rect, double xRadius, double yRadius, double opacity)
{
    if (!prepare(opacity)) return;
    painter_.setPen(Stroke.ToQPen(rect));
    // The painter keeps its brush from call to call; without this an outline would be filled with
    // the one FillEllipse left behind.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRoundedRect(rect, xRadius, yRadius);
}

void TCanvas::FillEllipse(const TRectF& rect, double opacity)
{
    if (!prepare(opacity) || Fill.Kind == TBrushKind::None) return;
    // For the same reason the pen is cleared here, or the ellipse would get the outline of an
    // earlier stroke.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Fill.ToQBrush(rect));
    painter_.drawEllipse(rect);
}

void TCanvas::DrawEllipse(const TRectF& rect, double opacity)
{
    if (!prepare(opacity)) return;
    painter_.setPen(Stroke.ToQPen(rect));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(rect);
}

void TCanvas::DrawLine(const TPointF& from, const TPointF& to, double opacity)
{
    if (!prepare(opacity)) return;
    // A line going up or left gives a rectangle of negative size. Normalized, (100, 80) to (20,
    // 10) becomes the box at (20, 10) sized 80 x 70, in which a gradient can be placed.
    painter_.setPen(Stroke.ToQPen(TRectF(from, to).normalized()));
    painter_.drawLine(from, to);
}

void TCanvas::FillPath(const QPainterPath& path, double opacity)
{
    if (!prepare(opacity) || Fill.Kind == TBrushKind::None) return;
    // A path has no rectangle of its own, so its bounding box places the gradient or the tiles;
    // DrawPath does the same for the stroke.
    painter_.fillPath(path, Fill.ToQBrush(path.boundingRect()));
}

void TCanvas::DrawPath(const QPainterPath& path, double opacity)
{
    if (!prepare(opacity)) return;
    painter_.strokePath(path, Stroke.ToQPen(path.boundingRect()));
}

namespace {

// Leading and Trailing follow the reading direction horizontally: Leading is left, or right for
// right-to-left text. Vertically they are top and bottom in both directions.
int alignFlags(TTextAlign horz, TTextAlign vert, bool rightToLeft)
{
    int f = 0;
    switch (horz) {
    case TTextAlign::Center: f |= Qt::AlignHCenter; break;
    case TTextAlign::Leading: f |= rightToLeft ? Qt::AlignRight : Qt::AlignLeft; break;
    case TTextAlign::Trailing: f |= rightToLeft ? Qt::AlignLeft : Qt::AlignRight; break;
    }
    switch (vert) {
    case TTextAlign::Center: f |= Qt::AlignVCenter; break;
    case TTextAlign::Leading: f |= Qt::AlignTop; break;
    case TTextAlign::Trailing: f |= Qt::AlignBottom; break;
    }
    return f;
}

} // namespace

void TCanvas::FillText(const TRectF& rect, const QString& text, bool wordWrap, double opacity, int flags,
                       TTextAlign horzAlign, TTextAlign vertAlign)
{
    if (!prepare(opacity) || Fill.Kind == TBrushKind::None) return;
    painter_.setFont(Font.ToQFont());
    // Text is drawn with the pen in Qt, so the fill brush is wrapped in one; gradients thus work
    // on text too.
    painter_.setPen(QPen(Fill.ToQBrush(rect), 1));
    int f = alignFlags(horzAlign, vertAlign, flags & ftRightToLeft);
    if (wordWrap) f |= Qt::TextWordWrap;
    painter_.drawText(rect, f, text);
}

// Copies the settings into the canvas's own Font and Fill and leaves them there, so later drawing
// uses them as well. Flags are passed as 0, so Leading means left here.
void TCanvas::FillText(const TRectF& rect, const QString& text, const TTextSettings& settings, double opacity)
{
    Font.Family = settings.Font.Family;
    Font.Size = settings.Font.Size;
    Font.SetStyleExt({settings.Font.Style, settings.Font.Weight, settings.Font.Slant, settings.Font.Stretch});
    Fill.Kind = TBrushKind::Solid;
    Fill.Color = settings.FontColor;
    FillText(rect, text, settings.WordWrap, opacity, 0, settings.HorzAlign, settings.VertAlign);
}

void TCanvas::DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, double opacity, bool highSpeed)
{
    if (!prepare(opacity) || bitmap.IsEmpty()) return;
    // Smoothing is on only for this one image, unless highSpeed asks for plain scaling, and is
    // switched off again below.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    painter_.drawImage(dst, bitmap.Image(), src);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

double TCanvas::TextWidth(const QString& text) const { return QFontMetricsF(Font.ToQFont()).horizontalAdvance(text); }

double TCanvas::TextHeight(const QString& text) const
{
    // An empty text has no height of its own; a sample with a capital and a descender stands in,
    // so that an empty line still takes up room.
    return QFontMetricsF(Font.ToQFont()).boundingRect(text.isEmpty() ? QStringLiteral("Wg") : text).height();
}

// ---- codecs ---------------------------------------------------------------------------------------------

namespace {

QByteArray normalExtension(const QString& extension)
{
    // Brings an extension to the form Qt's format lists use: " .PNG" becomes "png". Only one
    // leading dot is removed.
    QString e = extension.trimmed().toLower();
    if (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    return e.toLatin1();
}

// Reads the picture after checking its header's size.
QImage readChecked(QImageReader& reader, const QString& what)
{
    // The limit is in megabytes: the largest allowed picture at 4 bytes a pixel. It also covers
    // formats whose header gives no size, for which size() is invalid and passes the check below.
    reader.setAllocationLimit(
        int(qint64(TBitmapCodecManager::MaxImageSide) * TBitmapCodecManager::MaxImageSide * 4 / (1024 * 1024)));
    const QSize size = reader.size();
    if (size.width() > TBitmapCodecManager::MaxImageSide || size.height() > TBitmapCodecManager::MaxImageSide)
        throw EBitmapSizeTooBig(
            QStringLiteral("Bitmap size too big (%1 x %2): %3").arg(size.width()).arg(size.height()).arg(what));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed (%1)").arg(what));
    return image;
}

} // namespace

// Builds "All (*.bmp;*.png)|*.bmp;*.png|BMP (*.bmp)|*.bmp|PNG (*.png)|*.png" from the readable
// formats, as pairs of description and pattern.
QString TBitmapCodecManager::GetFilterString()
{
    QStringList patterns, parts;
    for (const QByteArray& f : QImageReader::supportedImageFormats()) {
        const QString p = QStringLiteral("*.") + QString::fromLatin1(f);
        patterns << p;
        parts << QStringLiteral("%1 (%2)|%2").arg(QString::fromLatin1(f).toUpper(), p);
    }
    const QString all = patterns.join(QLatin1Char(';'));
    return QStringLiteral("All (%1)|%1|").arg(all) + parts.join(QLatin1Char('|'));
}

bool TBitmapCodecManager::IsCodecRegistered(const QString& extension)
{
    // Asks about reading only. SaveToFile checks the list of writable formats, which can be
    // shorter.
    const QByteArray e = normalExtension(extension);
    return !e.isEmpty() && QImageReader::supportedImageFormats().contains(e);
}

TSizeF TBitmapCodecManager::GetImageSize(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) return {};
    QImageReader reader(fileName);
    const QSize s = reader.size();
    return s.isValid() ? TSizeF(s) : TSizeF();
}

TSizeF TBitmapCodecManager::GetImageSize(QIODevice& stream)
{
    // Looking at the header moves the stream, so its position is put back and the same stream can
    // be loaded next. A sequential device cannot seek, and what was read from it is gone.
    const qint64 at = stream.pos();
    QImageReader reader(&stream);
    const QSize s = reader.size();
    if (!stream.isSequential()) stream.seek(at);
    return s.isValid() && s.width() > 0 && s.height() > 0 ? TSizeF(s) : TSizeF();
}

void TBitmapCodecManager::LoadFromFile(const QString& fileName, TBitmap& bitmap)
{
    if (!QFileInfo(fileName).isFile())
        throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed (%1)").arg(fileName));
    QImageReader reader(fileName);
    // The picture is read completely before the bitmap is touched, so a failed load throws and
    // leaves the old image in place.
    bitmap.SetImage(readChecked(reader, fileName));
}

void TBitmapCodecManager::LoadFromStream(QIODevice& stream, TBitmap& bitmap)
{
    QImageReader reader(&stream);
    bitmap.SetImage(readChecked(reader, QStringLiteral("stream")));
}

void TBitmapCodecManager::SaveToFile(const QString& fileName, const TBitmap& bitmap)
{
    // The file name's extension alone chooses the format. It is checked before the file is opened,
    // so an unknown one creates nothing.
    const QByteArray format = normalExtension(QFileInfo(fileName).suffix());
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw EBitmapLoadingFailed(QStringLiteral("Saving bitmap failed (%1)").arg(fileName));
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If writing
    // fails, an existing file keeps its contents.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EBitmapLoadingFailed(QStringLiteral("Saving bitmap failed (%1)").arg(fileName));
    QImageWriter w(&file, format);
    if (!w.write(bitmap.Image()) || !file.commit())
        throw EBitmapLoadingFailed(QStringLiteral("Saving bitmap failed (%1)").arg(fileName));
}

} // namespace Zuv

namespace Zuv {

// Copies the colours but not owner_, so the fallback in GetColor still leads to the settings this
// object belongs to.
void TFontColorForState::Assign(const TFontColorForState& source)
{
    for (int i = 0; i < kCount; ++i) colors_[i] = source.colors_[i];
}

TAlphaColor TFontColorForState::GetColor(TIndex index) const
{
    // A colour of 0 counts as not set. With only Normal set, Hot gives Normal's colour; with
    // neither set it goes on to the owner's FontColor, and to black without an owner.
    if (const TAlphaColor own = Color(index)) return own;
    if (index != TIndex::Normal) return GetColor(TIndex::Normal);
    return owner_ ? owner_->FontColor : TAlphaColors::Black;
}

namespace {
const char* const kStateNames[TFontColorForState::kCount] = {"Normal", "Hot", "Pressed", "Focused", "Active"};
}

// Ignores case. An unknown name returns false and leaves index as it was.
bool TFontColorForState::IndexOf(const QString& name, TIndex& index)
{
    for (int i = 0; i < kCount; ++i)
        if (name.compare(QLatin1StringView(kStateNames[i]), Qt::CaseInsensitive) == 0) {
            index = TIndex(i);
            return true;
        }
    return false;
}

QString TFontColorForState::NameOf(TIndex index) { return QString::fromLatin1(kStateNames[int(index)]); }

TTextSettings& TTextSettings::operator=(const TTextSettings& other)
{
    Font = other.Font;
    FontColor = other.FontColor;
    HorzAlign = other.HorzAlign;
    VertAlign = other.VertAlign;
    WordWrap = other.WordWrap;
    Trimming = other.Trimming;
    // Goes through Assign so that the state colours keep pointing to this object's FontColor and
    // not to that of other.
    FontColorForState.Assign(other.FontColorForState);
    return *this;
}

} // namespace Zuv
