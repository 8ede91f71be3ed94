// Bitmaps, icons and pictures over QImage.
#include "loom/Graphics.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace {

// Copies the bytes, so the offset need not be aligned. Nothing checks the range: the caller must
// make sure that at + sizeof(T) lies within the array.
template <class T>
T graphicsRead(const QByteArray& b, qsizetype at)
{
    T v;
    std::memcpy(&v, b.constData() + at, sizeof(T));
    return v;
}

template <class T>
void graphicsAppend(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

} // namespace

void TBitmap::LoadFromStream(QIODevice& stream)
{
    const QByteArray data = stream.readAll();
    QImage image;
    if (!data.startsWith("BM") || !image.loadFromData(data, "BMP"))
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    // Assigned only after a full decode, so a failed load leaves the former bitmap in place.
    image_ = image;
}

void TBitmap::SetSize32(int width, int height)
{
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_ARGB32);
    image_.fill(Qt::transparent);
}

// Gives null for a row outside the image, which covers every row of an empty bitmap. The pointer
// holds only until the image is replaced or resized.
uchar* TBitmap::ScanLine(int row)
{
    if (row < 0 || row >= image_.height()) return nullptr;
    return image_.scanLine(row);
}

void TIcon::Clear()
{
    image_ = QImage();
    cursor_ = false;
    hotSpot_ = {};
}

// Takes one icon or cursor image without a file header. Cursor data starts with the hot spot as
// two 16-bit numbers, so the bytes 5 0 3 0 mean (5, 3); they are cut off before decoding. The
// members are set only at the end, so an exception leaves the former icon whole.
void TIcon::LoadFromResource(const QByteArray& bits, bool isIcon)
{
    QByteArray image = bits;
    QPoint hotSpot;
    if (!isIcon) {
        if (image.size() < 4) throw EInvalidGraphic(QStringLiteral("Invalid icon resource"));
        hotSpot = QPoint(graphicsRead<std::uint16_t>(image, 0), graphicsRead<std::uint16_t>(image, 2));
        image.remove(0, 4);
    }
    // The image goes into a one-entry icon file for the image reader; the
    // entry's sizes come from the image's own header.
    int width = 0;
    int height = 0;
    std::uint16_t bitCount = 0;
    if (image.startsWith("\x89PNG")) {
        // A PNG holds its width and height big-endian at offsets 16 and 20. With fewer than 24
        // bytes both stay 0, and the range check below rejects the image.
        if (image.size() >= 24) {
            width = qFromBigEndian<std::uint32_t>(image.constData() + 16);
            height = qFromBigEndian<std::uint32_t>(image.constData() + 20);
        }
        bitCount = 32;
    } else {
        if (image.size() < 40 || graphicsRead<std::uint32_t>(image, 0) < 40)
            throw EInvalidGraphic(QStringLiteral("Invalid icon resource"));
        width = graphicsRead<std::int32_t>(image, 4);
        // The header's height counts the colour rows and the mask rows together, so a 32-pixel
        // icon stores 64.
        height = graphicsRead<std::int32_t>(image, 8) / 2;
        bitCount = graphicsRead<std::uint16_t>(image, 14);
    }
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        throw EInvalidGraphic(QStringLiteral("Invalid icon resource"));
    QByteArray file;
    graphicsAppend<std::uint16_t>(file, 0);
    graphicsAppend<std::uint16_t>(file, 1);
    graphicsAppend<std::uint16_t>(file, 1);
    // The directory entry has one byte for each side, and 0 stands for 256, the first size that
    // does not fit.
    file += static_cast<char>(width >= 256 ? 0 : width);
    file += static_cast<char>(height >= 256 ? 0 : height);
    file += '\0';
    file += '\0';
    graphicsAppend<std::uint16_t>(file, 1);
    graphicsAppend<std::uint16_t>(file, bitCount);
    graphicsAppend<std::uint32_t>(file, static_cast<std::uint32_t>(image.size()));
    // Offset of the image data: 6 bytes of file header plus 16 for the single entry.
    graphicsAppend<std::uint32_t>(file, 22);
    file += image;
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    QImage decoded = reader.read();
    if (decoded.isNull()) throw EInvalidGraphic(QStringLiteral("Invalid icon resource"));
    image_ = decoded;
    cursor_ = !isIcon;
    hotSpot_ = hotSpot;
}

void TPngImage::LoadFromStream(QIODevice& stream)
{
    QImageReader reader(&stream, "png");
    // The limit is in megabytes, at four bytes a pixel; a side of 1024 would give 4. The qint64
    // keeps the product from overflowing an int.
    reader.setAllocationLimit(int(qint64(MaxSide) * MaxSide * 4 / (1024 * 1024)));
    // The size comes from the header, so an oversized image is refused before its pixels are
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide)
        throw EInvalidGraphic(QStringLiteral("PNG image is not valid"));
    QImage image;
    if (!reader.read(&image) || image.isNull()) throw EInvalidGraphic(QStringLiteral("PNG image is not valid"));
    image_ = image;
}

// Asking for the bitmap makes the picture a bitmap: if it held another kind, that content is
// cleared, even when the caller only wants to read. Icon and Png work the same way, so at most one
// kind has content. Image looks without switching.
TBitmap& TPicture::Bitmap()
{
    if (kind_ != pkBitmap) {
        icon_.Clear();
        png_.Clear();
    }
    kind_ = pkBitmap;
    return bitmap_;
}

TIcon& TPicture::Icon()
{
    if (kind_ != pkIcon) {
        bitmap_.Clear();
        png_.Clear();
    }
    kind_ = pkIcon;
    return icon_;
}

TPngImage& TPicture::Png()
{
    if (kind_ != pkPng) {
        bitmap_.Clear();
        icon_.Clear();
    }
    kind_ = pkPng;
    return png_;
}

// The pointer refers to the picture's own member, so the caller must not delete it. Null means no
// kind was chosen yet; an empty bitmap still gives a pointer, to a null QImage.
const QImage* TPicture::Image() const
{
    switch (kind_) {
    case pkBitmap: return &bitmap_.Image();
    case pkIcon: return &icon_.Image();
    case pkPng: return &png_.Image();
    case pkNone: break;
    }
    return nullptr;
}

void TPicture::LoadFromFile(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    // The extension alone picks the decoder, in any letter case, and other extensions are refused
    // before the file is opened.
    if (ext != QLatin1String("bmp") && ext != QLatin1String("png"))
        throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    if (ext == QLatin1String("bmp")) {
        // Loads into a local first, because calling Bitmap() clears the other kinds. If the load
        // throws, the picture keeps what it had.
        TBitmap b;
        b.LoadFromStream(file);
        Bitmap() = b;
    } else {
        TPngImage p;
        p.LoadFromStream(file);
        Png() = p;
    }
}
