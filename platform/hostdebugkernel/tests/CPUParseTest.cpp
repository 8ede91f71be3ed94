// The CPU views' value parser and models: values read as elements of each
// display type, refused input, the 80-bit format, flag fields and rows.
#include "hostdebugkernel/CPUParse.h"
#include "hostdebugkernel/Discomp.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Builds a byte array from plain numbers, so the expected results can be written in memory order.
// The cast keeps the low eight bits of each int: 0xFF is stored as the byte whose bits are all
// set, whether or not char is signed.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int x : b) out.append(static_cast<char>(x));
    return out;
}

// Both tables mostly run with the sign and the hex prefix allowed. The two refused rows that pass
// 0 instead, "-1" and "$10", fail because the matching option is absent.
const std::uint32_t kHexSigned = CPUParseOptions({cpoHexPrefix, cpoSigned});

} // namespace

// The text is read highest element first, while the result lies in memory order. For "0x1234, -1"
// as words, the last value gives FF FF at the front and 0x1234 follows as 34 12.
TEST(CPUParseTest, ValuesBecomeLittleEndianElementsLastValueLowest)
{
    struct Case {
        const char* text;
        std::uint32_t options;
        int type;
        QByteArray expect;
    };
    // A byte accepts both ranges, so 255 and -128 each fit in one. The type decides how 1.5 is
    // encoded, up to the ten bytes of the 80-bit format. With cpoIntegersOnly those ten bytes hold
    // one wide integer instead: 7 is followed by nine zero bytes, and -1 is ten FF bytes.
    const Case cases[] = {
        {"1 2", kHexSigned, vtBytes, bytes({2, 1})},
        {"$1234", kHexSigned, vtWords, bytes({0x34, 0x12})},
        {"0x1234, -1", kHexSigned, vtWords, bytes({0xFF, 0xFF, 0x34, 0x12})},
        {"-2", kHexSigned, vtDWords, bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"255", kHexSigned, vtBytes, bytes({0xFF})},
        {"-128", kHexSigned, vtBytes, bytes({0x80})},
        {"$0102030405060708090A0B0C0D0E0F10", kHexSigned, vtDQWords,
         bytes({0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 9, 8, 7, 6, 5, 4, 3, 2, 1})},
        {"1.5", kHexSigned, vtSingles, QByteArray::fromHex("0000c03f")},
        {"1.5", kHexSigned, vtDoubles, QByteArray::fromHex("000000000000f83f")},
        {"1.5", kHexSigned, vtLongDoubles, QByteArray::fromHex("00000000000000c0ff3f")},
        {"7", CPUParseOptions({cpoIntegersOnly}), vtLongDoubles, bytes({7, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"-1", CPUParseOptions({cpoIntegersOnly, cpoSigned}), vtLongDoubles, QByteArray(10, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_EQ(CPUParse(QString::fromLatin1(c.text), c.options, c.type, 1024, &error), c.expect);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

// Refusal is all or nothing: "1 2 3" under a limit of 2 returns an empty array, not the first two
// values, together with a reason.
TEST(CPUParseTest, BadInputReadsNothingAndSaysWhy)
{
    struct Case {
        const char* text;
        std::uint32_t options;
        int type;
        int max;
    };
    // The numeric rows sit just past a bound: 256 and -129 for a byte, and 33 hex digits where 128
    // bits hold 32.
    const Case cases[] = {
        {"", kHexSigned, vtBytes, 16},
        {"   ", kHexSigned, vtBytes, 16},
        {"256", kHexSigned, vtBytes, 16},
        {"-129", kHexSigned, vtBytes, 16},
        {"-1", 0, vtBytes, 16},
        {"$10", 0, vtBytes, 16},
        {"1 2 3", kHexSigned, vtBytes, 2},
        {"1.5x", kHexSigned, vtDoubles, 16},
        {"0x", kHexSigned, vtWords, 16},
        {"$1G", kHexSigned, vtDQWords, 16},
        {"1\x01", kHexSigned, vtDWords, 16},
        {"$123456789012345678901234567890123", kHexSigned, vtDQWords, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_TRUE(CPUParse(QString::fromLatin1(c.text), c.options, c.type, c.max, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DiscompTest, ExtendedFormatRoundTrips)
{
    // 1e-4000 and 1e4000 lie outside the range of double, so a conversion that passed through
    // double would lose them.
    for (long double v : {0.0L, 1.0L, -2.5L, 3.141592653589793238L, 1e-4000L, 1e4000L, -0.0L}) {
        SCOPED_TRACE(static_cast<double>(v));
        EXPECT_EQ(ExtendedToLongDouble(LongDoubleToExtended(v)), v);
    }
    // The eight mantissa bytes come first, with the leading 1 stored explicitly as the top bit,
    // then the biased exponent 0x3FFF.
    EXPECT_EQ(LongDoubleToExtended(1.0L), QByteArray::fromHex("0000000000000080ff3f"));
    EXPECT_TRUE(std::isinf(ExtendedToLongDouble(QByteArray::fromHex("0000000000000080ff7f"))));
    EXPECT_TRUE(std::isnan(ExtendedToLongDouble(QByteArray::fromHex("00000000000000c0ff7f"))));
}

TEST(DiscompTest, ToggledFieldsWrapWithinTheirMasks)
{
    // The field starts at 0 in 0x037F and takes four values, so the fourth toggle wraps to 0.
    // Getting 0x037F back shows that no bit outside the mask moved.
    const TFlagDescriptor& rc = FPUControlFlagDescriptors[7];
    std::uint16_t w = 0x037F;
    QList<int> seen;
    for (int i = 0; i < 4; ++i) {
        w = TFPUFlags::Toggled(w, rc);
        seen << ((w & rc.Mask) >> rc.Shift);
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 0}));
    EXPECT_EQ(w, 0x037F);
    EXPECT_EQ(TFPUFlags::Toggled(0xFFFF, FPUStatusFlagDescriptors[12]), 0xBFFF); // C3 clears
    TFPUStatusFlags s;
    // 0x3800 is 7 << 11, the top-of-stack field of the status word.
    s.FlagWord = 0x3800;
    EXPECT_EQ(s.RowText(11), QStringLiteral("ST=7"));
    EXPECT_EQ(s.Hint(13), QStringLiteral("FPU Busy"));
}

TEST(DiscompTest, RegisterRowsByKindTypeAndRadix)
{
    TFPURegs r;
    r.Registers = QByteArray(80, '\0');
    r.Registers.replace(10, 10, LongDoubleToExtended(-3.0L));
    r.StatusWord = 7 << 11; // TOP 7: ST(1) is physical 0
    // Each physical register has two tag bits. 0xFFFC leaves only register 0 as 00, valid; the
    // others are 11, empty. With TOP 7, ST(0) is physical 7 and reads as empty.
    r.TagWord = 0xFFFC;
    EXPECT_EQ(r.RowText(1), QStringLiteral("ST1 Valid -3"));
    EXPECT_EQ(r.RowText(0), QStringLiteral("ST0 Empty"));
    r.RegisterKind = 1;
    r.DisplayType = vtWords;
    r.Radix = rxSigned;
    // The MMX view shows the low 8 bytes: the mantissa of -3 is $C000000000000000.
    EXPECT_EQ(r.RowText(1), QStringLiteral("MM1 -16384 0 0 0"));
    // Bytes 10 and 11 are the lowest word of the second ten-byte slot, and rows print the highest
    // element first, so the change shows up last.
    r.Registers.replace(10, 2, QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(r.RowText(1), QStringLiteral("MM1 -16384 0 0 -1"));
    r.Radix = rxBinary;
    r.DisplayType = vtBytes;
    EXPECT_EQ(r.RowText(1).split(' ').last(), QStringLiteral("11111111"));
    TXMMRegs x;
    x.Block.MxCsr = 0x1F80;
    EXPECT_EQ(x.RowText(16), QStringLiteral("MXCSR 00001F80"));
}
