// Pictures loaded from files by extension: PNG and BMP graphics, and the
// refusals of unknown extensions, missing files and damaged data.
#include "loom/Graphics.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureTest, LoadsTheGraphicTheExtensionNames)
{
    QTemporaryDir dir;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30, 40));
    // The upper-case extension checks that case does not matter when the graphic is chosen.
    const QString png = dir.filePath(QStringLiteral("a.PNG")), bmp = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(img.save(png, "PNG"));
    ASSERT_TRUE(img.save(bmp, "BMP"));
    TPicture picture;
    picture.LoadFromFile(png);
    EXPECT_EQ(picture.Graphic(), TPicture::pkPng);
    ASSERT_TRUE(picture.Image());
    // The last pixel of the 3 by 2 image, compared with its alpha of 40 included.
    EXPECT_EQ(picture.Image()->pixel(2, 1), img.pixel(2, 1));
    picture.LoadFromFile(bmp);
    EXPECT_EQ(picture.Graphic(), TPicture::pkBitmap);
    EXPECT_TRUE(picture.Png().Empty()); // switching drops the other graphic

    // This file does not exist either, yet the error is the one for an unknown format: the
    // extension is judged before the file is opened.
    EXPECT_THROW(picture.LoadFromFile(dir.filePath(QStringLiteral("a.xyz"))), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(dir.filePath(QStringLiteral("none.png"))), EFOpenError);
    QFile cut(dir.filePath(QStringLiteral("cut.png")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    QFile whole(png);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together, so 30
    // bytes end inside the header.
    cut.write(whole.readAll().left(30));
    // Closing writes the buffered bytes out before the picture reads the file.
    cut.close();
    EXPECT_THROW(picture.LoadFromFile(cut.fileName()), EInvalidGraphic);
    TPicture empty;
    EXPECT_EQ(empty.Image(), nullptr);
}

} // namespace
