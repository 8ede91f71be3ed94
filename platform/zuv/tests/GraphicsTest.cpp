// Drawing on bitmaps: the canvas's scene, brushes, strokes with dashes,
// text, bitmaps with opacity and the nearest-pixel mode, and the codec
// manager's formats, header sizes and refusals.
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

using namespace Zuv;

namespace {

// Maps the bitmap for a single pixel, so it cannot be used while a scene is open on it. The value
// returned when mapping fails is a colour these tests do not use, so the comparison fails instead
// of passing by chance.
TAlphaColor pixel(TBitmap& b, int x, int y)
{
    TBitmapData d;
    if (!b.Map(TMapAccess::Read, d)) return 0xDEADBEEF;
    const TAlphaColor c = d.GetPixel(x, y);
    b.Unmap(d);
    return c;
}

TEST(ZuvGraphicsTest, BitmapMapClearAndScenes)
{
    TBitmap b(4, 3);
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(pixel(b, 0, 0), TAlphaColors::Null);
    b.Clear(TAlphaColors::Red);
    EXPECT_EQ(pixel(b, 3, 2), TAlphaColors::Red);
    TBitmapData d;
    ASSERT_TRUE(b.Map(TMapAccess::Write, d));
    // A row of 4 pixels at 4 bytes each takes 16 bytes.
    EXPECT_EQ(d.Pitch, 16);
    d.SetPixel(1, 1, 0xFF00FF00);
    d.SetPixel(9, 9, 0xFF00FF00); // outside: nothing
    b.Unmap(d);
    EXPECT_EQ(pixel(b, 1, 1), 0xFF00FF00u);

    // Drawing happens only inside a scene; while one is open the pixels
    // cannot be mapped and the size cannot change.
    TCanvas& c = b.Canvas();
    c.Fill.Color = TAlphaColors::Blue;
    // No scene is open, so this fill is dropped and the red stays. The same call inside the scene
    // below turns the bitmap blue.
    c.FillRect({0, 0, 4, 3}, 0, 0, 1);
    EXPECT_EQ(pixel(b, 0, 0), TAlphaColors::Red);
    ASSERT_TRUE(c.BeginScene());
    // Scenes nest: two calls need two `EndScene` calls. After the first the count is still 1, and
    // only after the second can the pixels be read.
    ASSERT_TRUE(c.BeginScene());
    EXPECT_FALSE(b.Map(TMapAccess::Read, d));
    EXPECT_THROW(b.SetSize(2, 2), EInvalidOperation);
    c.FillRect({0, 0, 4, 3}, 0, 0, 1);
    c.EndScene();
    EXPECT_EQ(c.BeginSceneCount(), 1);
    c.EndScene();
    EXPECT_EQ(pixel(b, 0, 0), TAlphaColors::Blue);
    TBitmap empty;
    EXPECT_FALSE(empty.Canvas().BeginScene());
    EXPECT_THROW(empty.SetSize(TBitmapCodecManager::MaxImageSide + 1, 1), EBitmapSizeTooBig);
}

TEST(ZuvGraphicsTest, BrushesStrokesAndText)
{
    TBitmap b(100, 20);
    TCanvas& c = b.Canvas();
    ASSERT_TRUE(c.BeginScene());
    c.Clear(TAlphaColors::White);
    // A horizontal gradient from black to white.
    c.Fill.Kind = TBrushKind::Gradient;
    // The positions are fractions of the filled rectangle: 0 is its left edge and 1 its right,
    // here x 0 and x 100.
    c.Fill.Gradient.StartPosition = {0, 0};
    c.Fill.Gradient.StopPosition = {1, 0};
    c.FillRect({0, 0, 100, 10}, 0, 0, 1);
    // A tiled 2 x 1 bitmap: red, green.
    c.Fill.Kind = TBrushKind::Bitmap;
    c.Fill.Bitmap().SetSize(2, 1);
    TBitmapData d;
    ASSERT_TRUE(c.Fill.Bitmap().Map(TMapAccess::Write, d));
    d.SetPixel(0, 0, TAlphaColors::Red);
    d.SetPixel(1, 0, TAlphaColors::Lime);
    c.Fill.Bitmap().Unmap(d);
    c.FillRect({0, 10, 10, 1}, 0, 0, 1);
    c.EndScene();
    // Read only now, since mapping fails while the scene is open. With 100 pixels from 0 to 255, x
    // 1 is about 4, x 50 about 129 and x 98 about 251; the limits leave room for rounding.
    const TAlphaColor left = pixel(b, 1, 5), right = pixel(b, 98, 5), mid = pixel(b, 50, 5);
    EXPECT_LT(qRed(left), 20);
    EXPECT_GT(qRed(right), 235);
    EXPECT_NEAR(qRed(mid), 128, 12);
    // The pattern is two pixels wide and repeats five times over the ten pixels, so even columns
    // are red and odd ones green.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(pixel(b, x, 10), x % 2 ? TAlphaColors::Lime : TAlphaColors::Red) << x;

    // A dashed line leaves gaps; a solid one none.
    auto lineCoverage = [&](TStrokeDash dash) {
        // A new, transparent bitmap for each call, so that alpha shows this line alone.
        TBitmap l(60, 5);
        TCanvas& lc = l.Canvas();
        lc.BeginScene();
        lc.Stroke.Color = TAlphaColors::Black;
        lc.Stroke.Thickness = 2;
        lc.Stroke.Dash = dash;
        // With a thickness of 2 the line around y 2 covers y 1 to 3, so row 2, where the pixels
        // are counted, lies fully inside it.
        lc.DrawLine({0, 2}, {60, 2}, 1);
        lc.EndScene();
        int covered = 0;
        for (int x = 0; x < 60; ++x) covered += qAlpha(pixel(l, x, 2)) > 128;
        return covered;
    };
    EXPECT_EQ(lineCoverage(TStrokeDash::Solid), 60);
    const int dashed = lineCoverage(TStrokeDash::Dash), dotted = lineCoverage(TStrokeDash::Dot);
    EXPECT_GT(dashed, 35);
    EXPECT_LT(dashed, 55);
    EXPECT_LT(dotted, dashed);

    // Text draws in the fill colour.
    TBitmap t(80, 30);
    TCanvas& tc = t.Canvas();
    tc.BeginScene();
    tc.Fill.Kind = TBrushKind::Solid;
    tc.Fill.Color = TAlphaColors::Black;
    tc.Font.Size = 20;
    tc.FillText({0, 0, 80, 30}, QStringLiteral("Wg"), false, 1, 0, TTextAlign::Leading);
    tc.EndScene();
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) ink += qAlpha(pixel(t, x, y)) > 0;
    // Glyphs differ from font to font, so the test asks only for some ink and some width and not
    // for exact pixels.
    EXPECT_GT(ink, 20);
    EXPECT_GT(tc.TextWidth(QStringLiteral("Wg")), 10);
}

TEST(ZuvGraphicsTest, BitmapsWithOpacityAndHighSpeed)
{
    // A 2 x 2 checker of black and white.
    TBitmap checker(2, 2);
    TBitmapData d;
    ASSERT_TRUE(checker.Map(TMapAccess::Write, d));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) d.SetPixel(x, y, (x + y) % 2 ? TAlphaColors::White : TAlphaColors::Black);
    checker.Unmap(d);
    // Scales 2 x 2 pixels to 8 x 8, so each source pixel becomes a block of 4 x 4. For example (5,
    // 2) falls into block (1, 0), whose sum is odd, and must be white.
    auto scaled = [&](bool highSpeed, double opacity) {
        auto b = std::make_unique<TBitmap>(8, 8);
        TCanvas& c = b->Canvas();
        c.BeginScene();
        c.DrawBitmap(checker, {0, 0, 2, 2}, {0, 0, 8, 8}, opacity, highSpeed);
        c.EndScene();
        return b;
    };
    // Nearest pixel: every pixel is black or white.
    auto fast = scaled(true, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixel(*fast, x, y), (x / 4 + y / 4) % 2 ? TAlphaColors::White : TAlphaColors::Black) << x << y;
    // Smoothing blends at the seam.
    auto smooth = scaled(false, 1);
    // Column 3 is the last of the black block and touches the white one, so smoothing must give a
    // grey there.
    const TAlphaColor seam = pixel(*smooth, 3, 0);
    EXPECT_GT(qRed(seam), 10);
    EXPECT_LT(qRed(seam), 245);
    // Half opacity: half alpha.
    auto faint = scaled(true, 0.5);
    EXPECT_NEAR(qAlpha(pixel(*faint, 0, 0)), 128, 2);
}

quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        // The byte is made unsigned first, as a negative `char` would spread its sign into the
        // upper bits and spoil the sum.
        c ^= quint8(ch);
        // Subtracting the lowest bit from 0 gives all ones or all zeros, so the polynomial is
        // applied only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

QByteArray pngBytes(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

TEST(ZuvGraphicsTest, CodecManager)
{
    const QString filter = TBitmapCodecManager::GetFilterString();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All (")));
    EXPECT_TRUE(filter.contains(QStringLiteral("PNG (*.png)|*.png")));
    EXPECT_TRUE(TBitmapCodecManager::IsCodecRegistered(QStringLiteral(".PNG")));
    EXPECT_TRUE(TBitmapCodecManager::IsCodecRegistered(QStringLiteral("jpg")));
    // An extension has to match as a whole: ending in a known one is not enough, and an empty one
    // matches nothing.
    EXPECT_FALSE(TBitmapCodecManager::IsCodecRegistered(QStringLiteral("cpng")));
    EXPECT_FALSE(TBitmapCodecManager::IsCodecRegistered(QString()));

    QTemporaryDir dir;
    // Width and height differ, so a size read with the two swapped would be noticed.
    TBitmap b(5, 3);
    b.Clear(TAlphaColors::Navy);
    const QString png = dir.filePath(QStringLiteral("a.png")), bmp = dir.filePath(QStringLiteral("a.bmp"));
    b.SaveToFile(png);
    b.SaveToFile(bmp);
    EXPECT_EQ(TBitmapCodecManager::GetImageSize(png), TSizeF(5, 3));
    EXPECT_EQ(TBitmapCodecManager::GetImageSize(bmp), TSizeF(5, 3));
    // For a missing file the size query answers with an empty size, while loading the same file
    // below throws.
    EXPECT_EQ(TBitmapCodecManager::GetImageSize(dir.filePath(QStringLiteral("none.png"))), TSizeF());
    TBitmap back;
    back.LoadFromFile(bmp);
    EXPECT_EQ(pixel(back, 4, 2), TAlphaColors::Navy);
    EXPECT_THROW(b.SaveToFile(dir.filePath(QStringLiteral("a.unknown"))), EBitmapLoadingFailed);
    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("none.png"))), EBitmapLoadingFailed);
    EXPECT_THROW(back.LoadFromFile(dir.path()), EBitmapLoadingFailed);

    // A damaged picture and one whose header claims a huge size are refused;
    // the bitmap keeps what it had.
    QByteArray cut = pngBytes(4, 4);
    cut.truncate(cut.size() / 2);
    QBuffer cutBuf(&cut);
    cutBuf.open(QIODevice::ReadOnly);
    EXPECT_THROW(back.LoadFromStream(cutBuf), EBitmapLoadingFailed);
    QByteArray huge = pngBytes(1, 1);
    // IHDR width and height (big-endian) follow the signature and the chunk header.
    huge[16] = 0x00;
    huge[17] = 0x01;
    huge[18] = 0x00;
    huge[19] = 0x00;                             // 65536
    // The checksum covers 17 bytes from offset 12, the 4 of the chunk type and the 13 of data, and
    // is stored at 29. It must fit the changed width, so that the picture is refused for its size
    // and not as damaged.
    const quint32 crc = crc32(huge.mid(12, 17)); // the chunk type and data
    // Stored with the highest byte first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) huge[29 + i] = char(crc >> (24 - 8 * i));
    QBuffer hugeBuf(&huge);
    hugeBuf.open(QIODevice::ReadOnly);
    EXPECT_THROW(back.LoadFromStream(hugeBuf), EBitmapSizeTooBig);
    EXPECT_EQ(back.Width(), 5);

    QByteArray good = pngBytes(2, 2);
    QBuffer goodBuf(&good);
    goodBuf.open(QIODevice::ReadOnly);
    back.LoadFromStream(goodBuf);
    EXPECT_EQ(pixel(back, 1, 1), TAlphaColors::Red);
}

TEST(ZuvGraphicsTest, ShapesPaintIntoAFormPicture)
{
    TForm form;
    form.SetClientSize(60, 40);
    form.Fill.Kind = TBrushKind::Solid;
    form.Fill.Color = TAlphaColors::White;
    auto* r = new TRectangle(&form);
    r->SetParent(&form);
    r->SetBounds(10, 10, 20, 20);
    r->Fill.Color = TAlphaColors::Red;
    r->Stroke.Kind = TBrushKind::None;
    auto* e = new TEllipse(&form);
    e->SetParent(r);
    // The position counts from the parent, so the ellipse covers 15 to 25 on the form with its
    // centre at (20, 20), while (11, 11) shows only the rectangle.
    e->SetBounds(5, 5, 10, 10);
    e->Fill.Color = TAlphaColors::Blue;
    e->Stroke.Kind = TBrushKind::None;
    e->Opacity = 0.5;
    TBitmap picture;
    form.PaintToBitmap(picture);
    EXPECT_EQ(picture.Width(), 60);
    EXPECT_EQ(pixel(picture, 0, 0), TAlphaColors::White);
    EXPECT_EQ(pixel(picture, 11, 11), TAlphaColors::Red);
    const TAlphaColor blend = pixel(picture, 20, 20); // half blue over red
    EXPECT_NEAR(qRed(blend), 128, 3);
    EXPECT_NEAR(qBlue(blend), 127, 3);
    // Hiding the rectangle hides its child too: the centre turns white and keeps no trace of the
    // blue.
    r->Visible = false;
    form.PaintToBitmap(picture);
    EXPECT_EQ(pixel(picture, 20, 20), TAlphaColors::White);

    // PaintTo draws a control alone into any rectangle.
    r->Visible = true;
    TBitmap alone(40, 40);
    alone.Canvas().BeginScene();
    // The control fills the given rectangle whatever its place on the form, so (2, 2) is already
    // red. The caller has to open the scene itself, unlike with `PaintToBitmap`.
    r->PaintTo(alone.Canvas(), {0, 0, 40, 40});
    alone.Canvas().EndScene();
    EXPECT_EQ(pixel(alone, 2, 2), TAlphaColors::Red);
}

} // namespace
