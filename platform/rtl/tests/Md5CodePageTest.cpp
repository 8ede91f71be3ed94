/*
 * Checks MD5 digests in hex and raw form, then the code page conversions: the Windows-1252 table,
 * the ANSI code page setting and the decoding of whole text files. The tests call the library
 * directly and compare with literal bytes and characters. The ANSI code page is state shared by
 * the process, so the test that changes it expects 1252 at its start and puts 1252 back at its
 * end.
 */
#include "rtl/CodePages.h"
#include "rtl/Md5.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5, Rfc1321TestSuite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(kx::md5Hex(QByteArray(c.input)), QString::fromLatin1(c.digest));
        EXPECT_EQ(kx::md5(QByteArray(c.input)), QByteArray::fromHex(c.digest));
    }
}

TEST(CodePages, Windows1252TableAndRoundTrip)
{
    QByteArray all(256, 0);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    // Every byte must give exactly one UTF-16 unit; the table check below relies on that when it
    // uses the byte as an index into the text.
    const QString text = kx::decodeCodePage(all, kx::CP_WINDOWS_1252);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(kx::encodeCodePage(text, kx::CP_WINDOWS_1252), all);

    // 0x81 stands for the control character of the same number, not for "?", which lets all 256
    // bytes survive the round trip.
    const struct {
        unsigned char byte;
        char16_t ch;
    } table[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x92, 0x2019},
        {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(int(t.byte));
        EXPECT_EQ(text[t.byte].unicode(), t.ch);
    }
    // Characters outside the code page become "?" (one per character).
    EXPECT_EQ(kx::encodeCodePage(QStringLiteral("a\u0100b\U0001F600c"), kx::CP_WINDOWS_1252), QByteArray("a?b?c"));
}

TEST(CodePages, AnsiCodePageIs1252UnlessSet)
{
    EXPECT_EQ(kx::ansiCodePage(), 1252);
    EXPECT_EQ(kx::fromAnsi("caf\xe9 \x80"), QStringLiteral("caf\u00e9 \u20ac"));
    EXPECT_EQ(kx::toAnsi(QStringLiteral("caf\u00e9 \u20ac")), QByteArray("caf\xe9 \x80"));
    // A refused number must leave the current setting as it was.
    EXPECT_FALSE(kx::setAnsiCodePage(99999));
    EXPECT_EQ(kx::ansiCodePage(), 1252);
    EXPECT_TRUE(kx::setAnsiCodePage(kx::CP_UTF8));
    EXPECT_EQ(kx::fromAnsi("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    // Where 1251 is refused, this part is skipped. Otherwise the euro sign becomes 0x88 and
    // U+0100, which 1251 lacks, becomes "?".
    if (kx::setAnsiCodePage(1251)) {
        EXPECT_EQ(kx::fromAnsi("\xc0"), QStringLiteral("\u0410"));
        EXPECT_EQ(kx::toAnsi(QStringLiteral("\u0410 \u20ac \u0100 x")), QByteArray("\xc0 \x88 ? x"));
    }
    ASSERT_TRUE(kx::setAnsiCodePage(1252));
}

TEST(CodePages, TextFileDecoding)
{
    // The UTF-16 samples hold zero bytes and so need their length of 6 given. Literals are split
    // after the byte order mark because a hex escape would swallow a following "c" or "a". Without
    // a mark, valid UTF-8 is read as UTF-8, and a lone 0xE9 is read as a single-byte character.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xef\xbb\xbf"
                    "caf\xc3\xa9"),
         QStringLiteral("caf\u00e9")},
        {QByteArray("\xff\xfe"
                    "a\0\xe9\0",
                    6),
         QStringLiteral("a\u00e9")},
        {QByteArray("\xfe\xff"
                    "\0a\0\xe9",
                    6),
         QStringLiteral("a\u00e9")},
        {QByteArray("caf\xc3\xa9"), QStringLiteral("caf\u00e9")},
        {QByteArray("caf\xe9"), QStringLiteral("caf\u00e9")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(kx::decodeTextFile(c.bytes), c.text);
    }
    EXPECT_TRUE(kx::isValidUtf8("plain \xc3\xa9"));
    EXPECT_FALSE(kx::isValidUtf8("bad \xe9"));
}

} // namespace
