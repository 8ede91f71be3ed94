/*
 * Pins down the text that Format, FormatAppend and FloatToStr produce. Most checks are table
 * driven: a row gives a format, its arguments and the expected text, and a loop runs the call and
 * compares. The error table uses the same row type, with the exception message as the expected
 * text. FormatAppend is compared both with Format and with fixed text, so the two functions have
 * to stay in step.
 */
#include "rtl/Format.h"
#include "rtl/FormatAppend.h"
#include "rtl/SysUtils.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// The strings are decoded as UTF-8 before use. In the error table, expected holds the message of
// the exception instead of a result.
struct FormatCase {
    const char* format;
    std::vector<TVarRec> args;
    const char* expected;
};

TEST(Format, SpecifierTable)
{
    // An explicit index also moves the position for the specifiers after it: "%1:s %s" with a, b,
    // c takes b and then c. A star takes the width or precision from the arguments, so "%*d" with
    // 5 and 42 pads 42 to five places. Precision cuts strings but adds leading zeros to integers.
    // Decimal halves round away from zero (0.125 gives 0.13, 2.5 gives 3), and a negative value
    // that rounds to zero loses its sign. "%u" follows the width of the argument: -1 gives
    // 4294967295 as int, 18446744073709551615 as qint64.
    const std::vector<FormatCase> cases = {
        {"%s has %d", {QStringLiteral("Bob"), 3}, "Bob has 3"},
        {"%d", {-42}, "-42"},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%.5d", {-42}, "-00042"},
        {"%3d%s", {1, "Cat"}, "  1Cat"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qint64(-1)}, "18446744073709551615"},
        {"%d", {std::numeric_limits<quint64>::max()}, "18446744073709551615"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%.3d%.10u", {7, 1u}, "0070000000001"},
        {"%x", {255}, "FF"},
        {"%X", {255}, "FF"},
        {"%08x", {255}, "      FF"}, // width pads with blanks
        {"%.8x", {255}, "000000FF"},
        {"%.8X", {-1}, "FFFFFFFF"},
        {"%.16x", {qint64(0x1234)}, "0000000000001234"},
        {"%2x", {5}, " 5"},
        {"[%s%2x] [%0:s%2:2x]", {"$", 10, 3}, "[$ A] [$ 3]"},
        {"%s", {"plain"}, "plain"},
        {"%s", {QChar(u'\u00e9')}, "\u00e9"},
        {"%0.4s%0.4s", {"0409ABCD", "04E4"}, "040904E4"},
        {"%-10s|", {"abc"}, "abc       |"},
        {"%10s", {"abc"}, "       abc"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%1:s %s", {"a", "b", "c"}, "b c"},
        {"%0:s-%0:s", {"x"}, "x-x"},
        {"%%", {}, "%"},
        {"100%% of %d%%", {5}, "100% of 5%"},
        {"%f", {1.5}, "1.50"},
        {"%.3f", {2.0 / 3.0}, "0.667"},
        {"%.0f", {2.5}, "3"},
        {"%.2f", {0.125}, "0.13"},
        {"%.2f", {-0.001}, "0.00"},
        {"%.2f", {0.006}, "0.01"},
        {"%10.2f", {3.14159}, "      3.14"},
        {"%-10.2f|", {3.14159}, "3.14      |"},
        {"%0:*.*f", {8, 3, 1.23456}, "   1.235"},
        {"%f", {123456789.0}, "123456789.00"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {1234.5}, "1.23E+003"},
        {"%.3e", {-0.000123456}, "-1.23E-004"},
        {"%.2e", {0.0}, "0.0E+000"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {0.0001}, "0.0001"},
        {"%g", {0.00001}, "1E-005"},
        {"%g", {1e20}, "1E020"},
        {"%g", {0.0}, "0"},
        {"%.3g", {3.14159}, "3.14"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.5}, "-1,235"},
        {"%.1n", {1000.06}, "1,000.1"},
        {"%m", {1234.5}, "$1,234.50"},
        {"%m", {-2.0}, "($2.00)"},
        {"%p", {reinterpret_cast<const void*>(quintptr(0x1F))}, "000000000000001F"},
        {"%p", {nullptr}, "0000000000000000"},
        {"%D|%S|%F", {1, "s", 1.0}, "1|s|1.00"},
        {"%f", {std::numeric_limits<double>::infinity()}, "INF"},
    };
    for (const FormatCase& c : cases) {
        // Names the format in a failure message, since the rows share one assertion.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected));
    }
}

// FormatAppend appends exactly Format's text to what the string holds, and
// keeps the string's room (a buffer reused line after line).
TEST(Format, AppendAddsFormatsTextToTheBuffer)
{
    const std::vector<FormatCase> cases = {
        {"%s has %d", {QStringLiteral("Bob"), 3}, "Bob has 3"},
        {"  %-10s = %s;", {"Name", "string"}, "  Name       = string;"},
        {"%1:s %0:s%%", {"a", "b"}, "b a%"},
        {"plain", {}, "plain"},
    };
    QString buffer;
    buffer.reserve(4096);
    // The capacity actually granted may exceed 4096, so it is measured and used as the lower bound
    // below.
    const qsizetype room = buffer.capacity();
    for (const FormatCase& c : cases) {
        const std::span<const TVarRec> args(c.args.data(), c.args.size());
        buffer = QStringLiteral("before|");
        // The assignment above replaces the string's storage, so the room has to be reserved again
        // for this row.
        buffer.reserve(4096);
        FormatAppend(buffer, QString::fromUtf8(c.format), args);
        EXPECT_EQ(buffer, QStringLiteral("before|") + Format(QString::fromUtf8(c.format), args)) << c.format;
        // The fixed text catches a mistake that Format and FormatAppend might share, which the
        // comparison above would let through.
        EXPECT_EQ(buffer, QStringLiteral("before|") + QString::fromUtf8(c.expected)) << c.format;
        // resize(0) empties the text but keeps the allocation, which the capacity check below
        // relies on; the append must not swap the buffer for a smaller one.
        buffer.resize(0);
        FormatAppend(buffer, QString::fromUtf8(c.format), args);
        EXPECT_EQ(buffer, QString::fromUtf8(c.expected)) << c.format;
        EXPECT_GE(buffer.capacity(), room) << c.format;
    }
    QString bad = QStringLiteral("x");
    // The braces pass an empty argument list, so "%d" finds nothing to take.
    EXPECT_THROW(FormatAppend(bad, QStringLiteral("%d"), {}), EConvertError);
}

TEST(Format, BadFormatOrArgumentRaisesEConvertError)
{
    // Two messages are told apart: a malformed specifier or an argument of the wrong kind, and an
    // argument that is not there. Kinds are not converted to fit, so the integer 1 is refused by
    // "%f" and by "%s". The message quotes the whole format, as in 'abc %', not just the failing
    // specifier.
    const std::vector<FormatCase> cases = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
        {"%p", {1}, "Format '%p' invalid or incompatible with argument"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {}, "Format 'abc %' invalid or incompatible with argument"},
        {"%5.s", {"x"}, "Format '%5.s' invalid or incompatible with argument"},
        {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%d", {}, "No argument for format '%d'"},
        {"%s %s", {"a"}, "No argument for format '%s %s'"},
        {"%2:s", {"a"}, "No argument for format '%2:s'"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        try {
            Format(QString::fromUtf8(c.format), c.args);
            // Reached if Format returns normally; without it a row that stopped throwing would
            // pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.expected));
            // ClassName gives the name at run time, so a class derived from EConvertError that
            // reports its own name would fail here although the catch accepts it.
            EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
        }
    }
}

TEST(Format, ArgumentKindsFromCpp)
{
    const QString name = QStringLiteral("list");
    const long count = 3;
    const unsigned short small = 7;
    const float f = 0.5f;
    // Arguments of type long, unsigned short and float have to convert to TVarRec without a cast.
    // The value 0.5 is exact in a float, so widening it adds no stray digits.
    EXPECT_EQ(Format("%s has %d of %u, %.1f", {name, count, small, f}), QStringLiteral("list has 3 of 7, 0.5"));
    // A list built at run time is accepted as well as a braced one.
    const std::vector<TVarRec> dynamic{QStringLiteral("a"), 1};
    EXPECT_EQ(Format("%s%d", dynamic), QStringLiteral("a1"));
}

TEST(FloatToStr, GeneralFormTable)
{
    // At most 15 significant digits are kept: 1/3 gives fifteen threes, and 123456789012345678 no
    // longer fits and becomes 1.23456789012346E17. Small values switch to the exponent form
    // between 0.0001 and 0.00001. The exponent is not padded, so the result is 1E-5 where "%g" in
    // the table above gives 1E-005.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0.0, "0"},
        {100.0, "100"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1e20, "1E20"},
        {123456789012345.0, "123456789012345"},
        {123456789012345678.0, "1.23456789012346E17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected));
        double back = 0;
        // Checks that the text is accepted as a number again. The value read back can differ from
        // the original, as 15 digits cannot carry every double exactly.
        ASSERT_TRUE(TryStrToFloat(FloatToStr(c.value), back));
    }
}

} // namespace
