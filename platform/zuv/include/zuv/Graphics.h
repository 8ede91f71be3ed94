// Drawing in the ZUV library: bitmaps over 32-bit QImages, a canvas that
// draws into a bitmap between BeginScene and EndScene, solid, gradient and
// tiled-bitmap brushes, strokes with dashes, fonts and text settings, and
// the codec manager that loads and saves bitmaps by file extension.
#pragma once

#include "zuv/Colors.h"

#include "loom/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <initializer_list>
#include <memory>

class QIODevice;

namespace Zuv {

using TPointF = QPointF;
using TRectF = QRectF;
using TSizeF = QSizeF;

// A picture the graphic library cannot read: "Loading bitmap failed (...)".
class ZUV_EXPORT EBitmapLoadingFailed : public Exception {
public:
    explicit EBitmapLoadingFailed(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EBitmapLoadingFailed"); }
};
// A picture larger than TBitmapCodecManager::MaxImageSide in a direction,
// refused before it is decoded.
class ZUV_EXPORT EBitmapSizeTooBig : public Exception {
public:
    explicit EBitmapSizeTooBig(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EBitmapSizeTooBig"); }
};

class TBitmap;
class TCanvas;

enum class TBrushKind { None, Solid, Gradient, Bitmap, Resource };
enum class TGradientStyle { Linear, Radial };
enum class TWrapMode { Tile, TileOriginal, TileStretch };
enum class TStrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
enum class TStrokeCap { Flat, Round };
enum class TStrokeJoin { Miter, Round, Bevel };
enum class TTextAlign { Center, Leading, Trailing };
enum class TTextTrimming { None, Character, Word };
// Font styles, bits of a set as streamed ("[fsBold, fsItalic]").
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Text drawing flags.
enum TFillTextFlag { ftRightToLeft = 1 };

// A point of a gradient's colour ramp, given by value (as lists of points
// are written in code).
struct TGradientStop {
    TAlphaColor Color = TAlphaColors::Black;
    double Offset = 0;
};

class TGradient;

// One point of a gradient: an item of the gradient's Points collection,
// with the published properties Color and Offset.
class ZUV_EXPORT TGradientPoint : public ::TCollectionItem {
public:
    explicit TGradientPoint(::TCollection* collection) : ::TCollectionItem(collection) {}
    TAlphaColor Color = TAlphaColors::Black;
    double Offset = 0;
    TGradientStop Stop() const { return {Color, Offset}; }
    // What owns the item: its collection.
    ::TCollection* GetOwner() const { return Collection(); }
};

// The points of a gradient: a collection of TGradientPoint items owned by
// the gradient, indexable as a list of points.
class ZUV_EXPORT TGradientPoints : public ::TCollection {
public:
    explicit TGradientPoints(TGradient* owner);
    TGradientPoints(const TGradientPoints&) = delete;
    // Copies the points; the owner stays.
    TGradientPoints& operator=(const TGradientPoints& source);
    TGradientPoints& operator=(std::initializer_list<TGradientStop> stops);
    void Assign(const TGradientPoints& source);
    // What owns the collection: its gradient.
    TGradient* GetOwner() const { return owner_; }

    TGradientPoint* Add() { return static_cast<TGradientPoint*>(::TCollection::Add()); }
    TGradientPoint* Add(TAlphaColor color, double offset);
    // A new point at index (clamped to the ends).
    TGradientPoint* Insert(int index, TAlphaColor color, double offset);
    TGradientPoint* Items(int index) const { return static_cast<TGradientPoint*>(::TCollection::Items(index)); }
    TGradientPoint& operator[](int index) { return *Items(index); }
    const TGradientPoint& operator[](int index) const { return *Items(index); }
    int size() const { return Count(); }
    bool isEmpty() const { return Count() == 0; }
    // The points by value, in order.
    QList<TGradientStop> Stops() const;
    void SetStops(const QList<TGradientStop>& stops);
    // Reorders the points by offset; points at the same offset keep their order.
    void SortByOffset();

    template <class P, class C>
    struct Iterator {
        C* points;
        int index;
        P& operator*() const { return (*points)[index]; }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index != other.index; }
    };
    Iterator<TGradientPoint, TGradientPoints> begin() { return {this, 0}; }
    Iterator<TGradientPoint, TGradientPoints> end() { return {this, Count()}; }
    Iterator<const TGradientPoint, const TGradientPoints> begin() const { return {this, 0}; }
    Iterator<const TGradientPoint, const TGradientPoints> end() const { return {this, Count()}; }

private:
    TGradient* owner_;
};

// A gradient: points from offset 0 to 1 along the line from StartPosition
// to StopPosition (relative to the filled rectangle), or radial from the
// rectangle's centre.  Its points are a collection it owns; the gradient
// itself is owned by its brush (none for a gradient on its own).
class ZUV_EXPORT TGradient : public TPersistent {
public:
    explicit TGradient(TPersistent* owner = nullptr);
    // A copy has no owner; assigning copies everything but the owner.
    TGradient(const TGradient& source);
    TGradient& operator=(const TGradient& source);
    void Assign(const TGradient& source) { *this = source; }
    TPersistent* GetOwner() const { return owner_; }
    TGradientStyle Style = TGradientStyle::Linear;
    TGradientPoints Points{this};
    TPointF StartPosition{0, 0};
    TPointF StopPosition{0, 1};
    QBrush ToQBrush(const TRectF& rect) const;

private:
    TPersistent* owner_;
};

// What owns a persistent of the library, as the class library answers it:
// a collection item's collection, an owned collection's owner (a gradient's
// points, a multi-resolution bitmap, an image list's sources, destinations
// and layers), a gradient's brush, a brush's object, a component's owner;
// null for anything else.
ZUV_EXPORT TPersistent* GetOwner(TPersistent* persistent);

// A brush: its kind chooses the solid colour, the gradient or the bitmap.
class ZUV_EXPORT TBrush : public TPersistent {
public:
    // The owner is the object that holds the brush (none for a brush on its own).
    TBrush(TBrushKind kind, TAlphaColor color, TPersistent* owner = nullptr);
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;
    void Assign(const TBrush& source);

    TBrushKind Kind;
    TAlphaColor Color;
    TBrushKind DefaultKind;
    TAlphaColor DefaultColor;
    TPersistent* GetOwner() const { return owner_; }
    TGradient Gradient{this};
    // The bitmap of a bitmap brush and how it covers the area.
    TBitmap& Bitmap();
    TWrapMode WrapMode = TWrapMode::Tile;
    // The brush object of a resource brush (a TBrushObject; null when none).
    QPointer<QObject> Resource;
    // Qt's brush for filling rect; Qt::NoBrush for kind None.
    QBrush ToQBrush(const TRectF& rect) const;

private:
    TPersistent* owner_;
    std::unique_ptr<TBitmap> bitmap_;
};

// The brush of lines and outlines.
class ZUV_EXPORT TStrokeBrush : public TBrush {
public:
    TStrokeBrush(TBrushKind kind, TAlphaColor color, TPersistent* owner = nullptr);
    double Thickness = 1;
    TStrokeDash Dash = TStrokeDash::Solid;
    TStrokeCap Cap = TStrokeCap::Flat;
    TStrokeJoin Join = TStrokeJoin::Miter;
    // The pattern of Dash Custom, in multiples of the thickness.
    QList<double> CustomDash;
    void Assign(const TStrokeBrush& source);
    // Qt's pen; Qt::NoPen for kind None or thickness 0.
    QPen ToQPen(const TRectF& rect) const;
};

// The steps fonts name their faces by, beyond the simple styles.
enum class TFontWeight {
    Thin,
    UltraLight,
    Light,
    SemiLight,
    Regular,
    Medium,
    Semibold,
    Bold,
    UltraBold,
    Black,
    UltraBlack
};
enum class TFontSlant { Regular, Oblique, Italic };
enum class TFontStretch {
    UltraCondensed,
    ExtraCondensed,
    Condensed,
    SemiCondensed,
    Regular,
    SemiExpanded,
    Expanded,
    ExtraExpanded,
    UltraExpanded
};

// The extended font style: the simple styles with a weight, a slant and a
// stretch.
struct ZUV_EXPORT TFontStyleExt {
    qulonglong SimpleStyle = 0; // TFontStyle bits
    TFontWeight Weight = TFontWeight::Regular;
    TFontSlant Slant = TFontSlant::Regular;
    TFontStretch Stretch = TFontStretch::Regular;
    // The style simple styles stand for: bold is the bold weight, italic
    // the italic slant.
    static TFontStyleExt Of(qulonglong simpleStyle);
    friend bool operator==(const TFontStyleExt&, const TFontStyleExt&) = default;
};

// A font.  Files keep the family, the size and the simple styles; the
// weight, slant and stretch are set by code and by the font dialog.
class ZUV_EXPORT TFont : public TPersistent {
public:
    QString Family = QStringLiteral("DejaVu Sans");
    double Size = 12;
    qulonglong Style = 0; // TFontStyle bits
    TFontWeight Weight = TFontWeight::Regular;
    TFontSlant Slant = TFontSlant::Regular;
    TFontStretch Stretch = TFontStretch::Regular;
    // The style the font draws with (a bold or italic simple style counts
    // when the weight or slant is regular).
    TFontStyleExt StyleExt() const;
    void SetStyleExt(const TFontStyleExt& style);
    QFont ToQFont() const;
    friend bool operator==(const TFont& a, const TFont& b)
    {
        return a.Family == b.Family && a.Size == b.Size && a.Style == b.Style && a.Weight == b.Weight
               && a.Slant == b.Slant && a.Stretch == b.Stretch;
    }
};

class TTextSettings;

// The font colours of a text control's states.  A state left at the null
// colour (0) is drawn in the colour it inherits: the normal state in the
// font colour of its text settings, every other state in the normal
// state's colour.
class ZUV_EXPORT TFontColorForState : public TPersistent {
public:
    enum class TIndex { Normal, Hot, Pressed, Focused, Active };
    static constexpr int kCount = 5;
    explicit TFontColorForState(const TTextSettings* owner = nullptr) : owner_(owner) {}
    // The owner stays with the object; Assign copies the colours.
    TFontColorForState(const TFontColorForState&) = delete;
    TFontColorForState& operator=(const TFontColorForState&) = delete;
    void Assign(const TFontColorForState& source);
    const TTextSettings* Owner() const { return owner_; }
    // The state's own colour (null: inherited).
    TAlphaColor Color(TIndex index) const { return colors_[int(index)]; }
    void SetColor(TIndex index, TAlphaColor color) { colors_[int(index)] = color; }
    // The colour the state is drawn in.
    TAlphaColor GetColor(TIndex index) const;
    // The state of that name ("Hot"), without regard to case.
    static bool IndexOf(const QString& name, TIndex& index);
    static QString NameOf(TIndex index);

private:
    const TTextSettings* owner_;
    TAlphaColor colors_[kCount] = {};
};

class ZUV_EXPORT TTextSettings : public TPersistent {
public:
    TTextSettings() = default;
    TTextSettings(const TTextSettings& other) { *this = other; }
    TTextSettings& operator=(const TTextSettings& other);
    TFont Font;
    TAlphaColor FontColor = TAlphaColors::Black;
    TTextAlign HorzAlign = TTextAlign::Leading;
    TTextAlign VertAlign = TTextAlign::Center;
    bool WordWrap = false;
    TTextTrimming Trimming = TTextTrimming::None;
    TFontColorForState FontColorForState{this};
};

enum class TMapAccess { Read, Write, ReadWrite };

// A mapped bitmap's pixels: ARGB (alpha not premultiplied), one 32-bit
// word a pixel, rows Pitch bytes apart.
struct ZUV_EXPORT TBitmapData {
    uchar* Data = nullptr;
    int Pitch = 0;
    int Width = 0;
    int Height = 0;
    TAlphaColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TAlphaColor color);
};

// A bitmap: a 32-bit ARGB QImage and the canvas that draws on it.
class ZUV_EXPORT TBitmap : public TPersistent {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // New, transparent pixels; a size of 0 in a direction empties the bitmap.
    void SetSize(int width, int height);
    bool IsEmpty() const { return image_.isNull(); }
    void Clear(TAlphaColor color);
    // The pixels; false for an empty bitmap or while the canvas is in a scene.
    bool Map(TMapAccess access, TBitmapData& data);
    void Unmap(TBitmapData& data);
    // Created on first use; it lives as long as the bitmap.
    TCanvas& Canvas();
    void Assign(const TBitmap& source);
    // The picture (a copy of any other format becomes 32-bit ARGB).
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    QImage& Image() { return image_; }
    // Through the codec manager: by the file's extension.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // A picture in any format the codec manager reads (its bytes tell).
    void LoadFromStream(QIODevice& stream);
    // PNG.
    void SaveToStream(QIODevice& stream) const;
    // A bitmap that is not empty streams its picture as PNG bytes in the
    // binary value "PNGData" (a sub-object: "Bitmap.PNGData").
    void DefineProperties(TFiler& filer) override;

private:
    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
};

// Draws into a bitmap.  Drawing happens between BeginScene and EndScene
// (nested scenes count); outside a scene drawing does nothing.
class ZUV_EXPORT TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    bool BeginScene();
    void EndScene();
    int BeginSceneCount() const { return scenes_; }
    TBitmap& Bitmap() { return bitmap_; }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }

    TBrush Fill{TBrushKind::Solid, TAlphaColors::Black};
    TStrokeBrush Stroke{TBrushKind::Solid, TAlphaColors::Black};
    TFont Font;

    // Every pixel, blending nothing.
    void Clear(TAlphaColor color);
    // The transformation from drawing to bitmap coordinates.
    void SetMatrix(const QTransform& matrix);
    QTransform Matrix() const { return matrix_; }
    // Drawing outside rect (drawing coordinates) has no effect until the
    // clip is reset.
    void IntersectClipRect(const TRectF& rect);
    void ResetClip();
    void FillRect(const TRectF& rect, double xRadius, double yRadius, double opacity);
    void DrawRect(const TRectF& rect, double xRadius, double yRadius, double opacity);
    void FillEllipse(const TRectF& rect, double opacity);
    void DrawEllipse(const TRectF& rect, double opacity);
    void DrawLine(const TPointF& from, const TPointF& to, double opacity);
    void FillPath(const QPainterPath& path, double opacity);
    void DrawPath(const QPainterPath& path, double opacity);
    void FillText(const TRectF& rect, const QString& text, bool wordWrap, double opacity, int flags,
                  TTextAlign horzAlign, TTextAlign vertAlign = TTextAlign::Center);
    // The bitmap's src rectangle into dst; highSpeed takes the nearest
    // pixel when scaling instead of smoothing.
    void DrawBitmap(const TBitmap& bitmap, const TRectF& src, const TRectF& dst, double opacity,
                    bool highSpeed = false);
    // Text in the settings' font and colour.
    void FillText(const TRectF& rect, const QString& text, const TTextSettings& settings, double opacity);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // The painter of the open scene; null outside one.
    QPainter* Painter() { return scenes_ > 0 ? &painter_ : nullptr; }

private:
    bool prepare(double opacity);

    TBitmap& bitmap_;
    QPainter painter_;
    QTransform matrix_;
    int scenes_ = 0;
};

// The codecs by file extension: what Qt's image plug-ins read and write.
class ZUV_EXPORT TBitmapCodecManager {
public:
    // Larger pictures are refused from their header before decoding.
    static constexpr int MaxImageSide = 16384;
    // "All (*.png;*.jpg;...)|*.png;*.jpg;...|PNG (*.png)|*.png|...".
    static QString GetFilterString();
    // Extensions with or without the dot, any case.
    static bool IsCodecRegistered(const QString& extension);
    // The picture's size read from the file's header; empty when the file
    // is missing or of no known format.
    static TSizeF GetImageSize(const QString& fileName);
    // The same from a stream's header (at its current position, which is
    // kept); nothing is decoded.
    static TSizeF GetImageSize(QIODevice& stream);
    // EBitmapLoadingFailed for a missing, unknown or damaged file,
    // EBitmapSizeTooBig for one too large.
    static void LoadFromFile(const QString& fileName, TBitmap& bitmap);
    static void LoadFromStream(QIODevice& stream, TBitmap& bitmap);
    // By the extension; EBitmapLoadingFailed ("Saving bitmap failed") for
    // an unknown extension or a file that cannot be written.
    static void SaveToFile(const QString& fileName, const TBitmap& bitmap);
};

} // namespace Zuv
