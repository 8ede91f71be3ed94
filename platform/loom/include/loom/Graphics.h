// Pictures of the class library: a picture holds one graphic at a time, a
// bitmap (from ".bmp" data), a PNG image or an icon (from an icon or cursor
// image as a resource stores it), each kept as a QImage.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>

class QIODevice;

class LOOM_EXPORT EInvalidGraphic : public Exception {
public:
    explicit EInvalidGraphic(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EInvalidGraphic"); }
};

class LOOM_EXPORT TBitmap {
public:
    // Reads a ".bmp" file from the stream's position to its end.
    void LoadFromStream(QIODevice& stream);
    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    void Clear() { image_ = QImage(); }
    // A device-independent bitmap of 32 bits a pixel (ARGB), transparent;
    // a size of 0 in a direction empties it.
    void SetSize32(int width, int height);
    // The pixels of a row (null outside the bitmap).
    uchar* ScanLine(int row);

private:
    QImage image_;
};

class LOOM_EXPORT TIcon {
public:
    // An icon made from one image as a resource stores it: a device-
    // independent bitmap (twice its height: colour, then mask) or PNG data;
    // a cursor's image starts with its hot spot (two 16-bit words).
    void LoadFromResource(const QByteArray& bits, bool isIcon);
    bool Empty() const { return image_.isNull(); }
    bool IsCursor() const { return cursor_; }
    QPoint HotSpot() const { return hotSpot_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    void Clear();

private:
    QImage image_;
    bool cursor_ = false;
    QPoint hotSpot_;
};

// A PNG picture.
class LOOM_EXPORT TPngImage {
public:
    // Larger pictures are refused from their header, before decoding.
    static constexpr int MaxSide = 16384;
    // Reads PNG data from the stream's position; EInvalidGraphic for data
    // that is not a whole PNG picture or one too large.
    void LoadFromStream(QIODevice& stream);
    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    void Clear() { image_ = QImage(); }

private:
    QImage image_;
};

class LOOM_EXPORT TPicture {
public:
    enum Kind { pkNone, pkBitmap, pkIcon, pkPng };
    // Switching to one graphic drops the others.
    TBitmap& Bitmap();
    TIcon& Icon();
    TPngImage& Png();
    Kind Graphic() const { return kind_; }
    // The graphic of any kind; null without one.
    const QImage* Image() const;
    // Loads the file into the graphic its extension names (".bmp", ".png");
    // EInvalidGraphic for another extension ("Unknown picture file
    // extension (.xyz)") or data the graphic cannot read, EFOpenError for a
    // file that cannot be opened.
    void LoadFromFile(const QString& fileName);

private:
    Kind kind_ = pkNone;
    TBitmap bitmap_;
    TIcon icon_;
    TPngImage png_;
};
