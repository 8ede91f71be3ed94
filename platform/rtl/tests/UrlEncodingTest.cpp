// URL form encoding and decoding, and the byte-order mark of bytes and of a
// stream.
#include "rtl/UrlEncoding.h"
#include "rtl/CodePages.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(UrlFormEncoding, EncodesAndDecodes)
{
    // Letters, digits and the signs * - . _ stay, a space becomes a plus, and other bytes become
    // upper-case hex escapes. The coding works on bytes and not on characters, so a zero byte and
    // the lone FF survive; the length 4 is given because a plain literal would stop at the zero.
    const struct {
        QByteArray plain, encoded;
    } cases[] = {
        {"", ""},
        {"AZaz09*-._", "AZaz09*-._"},
        {" \t\r\n", "+%09%0D%0A"},
        {"a+b=c&d%", "a%2Bb%3Dc%26d%25"},
        {QByteArray("\xc3\xa4\x00\xff", 4), "%C3%A4%00%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::urlFormEncode(c.plain), c.encoded) << c.encoded.constData();
        EXPECT_EQ(kx::urlFormDecode(c.encoded), c.plain) << c.encoded.constData();
        // Appended, what is there already stays in front.
        QByteArray out("x=");
        kx::appendUrlFormEncoded(out, c.plain);
        EXPECT_EQ(out, "x=" + c.encoded) << c.encoded.constData();
    }
    // Lower-case hex digits decode too; a damaged escape stays as written.
    const struct {
        // In "%%41" the first percent sign has no two hex digits after it and is kept; decoding
        // goes on with the very next character, where %41 gives A.
        QByteArray text, decoded;
    } lenient[] = {
        {"%c3%a4", "\xc3\xa4"}, {"%", "%"}, {"%4", "%4"}, {"%zz+", "%zz "}, {"a%2", "a%2"}, {"%%41", "%A"},
    };
    for (const auto& c : lenient) EXPECT_EQ(kx::urlFormDecode(c.text), c.decoded) << c.text.constData();
}

TEST(ByteOrderMark, NamesTheEncodingWithoutMovingTheStream)
{
    // Two of the three UTF-8 mark bytes do not count as a mark. Without one the length is 0, and
    // the encoding is not compared.
    const struct {
        QByteArray bytes;
        bool found;
        QStringConverter::Encoding encoding;
        int length;
    } cases[] = {
        {"\xEF\xBB\xBF<p>", true, QStringConverter::Utf8, 3},
        {QByteArray("\xFF\xFE<\0", 4), true, QStringConverter::Utf16LE, 2},
        {QByteArray("\xFE\xFF\0<", 4), true, QStringConverter::Utf16BE, 2},
        {"<p>", false, QStringConverter::Utf8, 0},
        {"\xEF\xBB", false, QStringConverter::Utf8, 0},
        {"", false, QStringConverter::Utf8, 0},
    };
    for (const auto& c : cases) {
        QBuffer b;
        b.setData(c.bytes);
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        for (const kx::ByteOrderMark& m : {kx::byteOrderMark(c.bytes), kx::byteOrderMark(&b)}) {
            EXPECT_EQ(m.found, c.found) << c.bytes.toHex().constData();
            EXPECT_EQ(m.length, c.length) << c.bytes.toHex().constData();
            if (c.found) {
                EXPECT_EQ(m.encoding, c.encoding) << c.bytes.toHex().constData();
            }
        }
        // The device overload only peeks, so a reader has to skip the mark itself, by length.
        EXPECT_EQ(b.pos(), 0);
    }
    // The cast selects the device overload, which takes null as having no mark.
    EXPECT_FALSE(kx::byteOrderMark(static_cast<QIODevice*>(nullptr)).found);
}
