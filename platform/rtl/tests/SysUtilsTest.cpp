/*
 * Checks conversions between dates, numbers and text. A date is a floating-point count of days
 * from 30 December 1899 with the time of day as its fraction, and the tests take it through
 * calendar parts, QDateTime, Unix time, packed file dates and the times of real files. Bad input
 * is reported by an exception, a false result or a caller's default, depending on the function,
 * and these forms are checked side by side. String tests cover trimming, quoting and comparison,
 * and the last test holds float parsing to QLocale's results.
 */
#include "rtl/SysUtils.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <climits>
#include <cstring>

namespace {

// One date as a number and as its parts; m is the month and n the minute.
struct DateCase {
    TDateTime value;
    Word y, m, d, h, n, s, ms;
};

// In a negative value the whole part counts days backwards, but the fraction still runs forward
// from midnight. So -1.25 is one day before the start at 06:00, and -1.75 is the same day at
// 18:00. Days 60 and 61 are 28 February and 1 March, as 1900 had no leap day.
TEST(DateTime, KnownValuesDecodeAndEncode)
{
    const DateCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 0},     {2.5, 1900, 1, 1, 12, 0, 0, 0},    {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-1.75, 1899, 12, 29, 18, 0, 0, 0},  {25569.0, 1970, 1, 1, 0, 0, 0, 0}, {36526.0, 2000, 1, 1, 0, 0, 0, 0},
        {45658.75, 2025, 1, 1, 18, 0, 0, 0}, {60.0, 1900, 2, 28, 0, 0, 0, 0},   {61.0, 1900, 3, 1, 0, 0, 0, 0},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.value);
        Word y, m, d, h, n, s, ms;
        DecodeDateTime(c.value, y, m, d, h, n, s, ms);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(ms, c.ms);
        // Encoding the expected parts rather than the decoded ones keeps the two directions
        // independent of each other.
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms), c.value);
    }
}

// A millisecond has no exact binary fraction of a day, so decoding must round. Cutting off could
// lose one, and careless rounding at 23:59:59.999 could spill into the next day.
TEST(DateTime, TimeOfDayKeepsMilliseconds)
{
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    Word h, n, s, ms;
    // The date adds a large whole part, which must not affect the time and leaves fewer bits for
    // the fraction.
    DecodeTime(EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250), h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(ms, 999);
}

// The Try form answers false where the plain form raises. 2023 has no 29 February while 2024 does,
// and 24, 60 and 1000 are the first values out of range for their parts.
TEST(DateTime, InvalidPartsRaiseEConvertError)
{
    TDateTime d;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, d));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, d));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, d));
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, QDateTimeAndUnixConversions)
{
    // Tests run with TZ=UTC, so local time and UTC agree.
    EXPECT_EQ(kx::toQDateTime(2.5), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    const QDateTime q(QDate(2024, 2, 29), QTime(10, 30, 15, 123));
    const TDateTime dt = kx::fromQDateTime(q);
    EXPECT_DOUBLE_EQ(dt, EncodeDateTime(2024, 2, 29, 10, 30, 15, 123));
    EXPECT_EQ(kx::toQDateTime(dt), q);
    EXPECT_EQ(kx::toQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(kx::fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // An invalid QDateTime becomes 0.0, the same number as midnight on the starting day, so the
    // result alone cannot tell the two apart.
    EXPECT_DOUBLE_EQ(kx::fromQDateTime(QDateTime()), 0.0);

    // Day 25569 is 1 January 1970, the Unix zero. 1 January 2000 is day 36526, which is 10957 days
    // later, and 10957 times 86400 gives 946684800.
    EXPECT_EQ(DateTimeToUnix(25569.0), 0);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1)), 946684800);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1), false), 946684800);
    EXPECT_DOUBLE_EQ(UnixToDateTime(86400), 25570.0);
    EXPECT_DOUBLE_EQ(UnixToDateTime(946684800 + 43200, false), 36526.5);
    EXPECT_EQ(kx::toUnixMSecs(EncodeDateTime(1970, 1, 1, 0, 0, 1, 500)), 1500);
    EXPECT_DOUBLE_EQ(kx::fromUnixMSecs(1500), EncodeDateTime(1970, 1, 1, 0, 0, 1, 500));

    // The earlier reading is a lower bound, and equality is allowed because both may fall within
    // the same millisecond. The upper bound of one hour leaves room for a slow run but catches a
    // time zone mistake.
    const TDateTime before = kx::fromQDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1.0 / 24);
    EXPECT_DOUBLE_EQ(Date(), std::trunc(Date()));
}

TEST(DateTime, FileTimesWithMilliseconds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const TDateTime when = EncodeDateTime(2021, 6, 15, 8, 30, 45, 678);
    // FileSetDate returns 0 on success, whereas FileAge returns true and fills its argument.
    ASSERT_EQ(FileSetDate(path, when), 0);
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(path, age));
    Word y, m, d, h, n, s, ms;
    DecodeDateTime(age, y, m, d, h, n, s, ms);
    // Joining the parts into one text shows the whole date when the test fails, not just the first
    // wrong part.
    EXPECT_EQ(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, m, d, h, n, s, ms),
              QStringLiteral("2021-06-15 08:30:45.678"));

    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(FileAge(missing, age));
    EXPECT_NE(FileSetDate(missing, when), 0);
}

// From the top the packed form holds the years since 1980, month, day, hour, minute and half the
// seconds. Second 45 is stored as 22 and comes back as 44. The year has seven bits, so 127 gives
// 2107 as the last one.
TEST(DateTime, PackedFileDatesInTwoSecondSteps)
{
    struct Case {
        Word y, m, d, h, n, s;
        int packed;
        const char* back; // unpacked again
    };
    // The fields are shifted as unsigned numbers because a late year reaches the sign bit. The
    // packed value for 2107 is therefore negative as an int, and a negative result does not by
    // itself mean failure.
    const Case cases[] = {
        {1980, 1, 1, 0, 0, 0, 0x00210000, "1980-01-01 00:00:00"},
        {2021, 6, 15, 8, 30, 45, int((41u << 25) | (6u << 21) | (15u << 16) | (8u << 11) | (30u << 5) | 22u),
         "2021-06-15 08:30:44"}, // an odd second goes down
        {2107, 12, 31, 23, 59, 58, int((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u),
         "2107-12-31 23:59:58"},
        {1979, 12, 31, 23, 59, 59, 0, nullptr}, // outside the packed range
        {2108, 1, 1, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The extra 500 milliseconds have no place in the packed form, and the unpacked date must
        // show 0 for them.
        const int packed = DateTimeToFileDate(EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, 500));
        EXPECT_EQ(packed, c.packed) << c.y;
        // Dates outside the range pack to 0, which cannot be unpacked again.
        if (!c.back) continue;
        Word y, m, d, h, n, s, ms;
        DecodeDateTime(FileDateToDateTime(packed), y, m, d, h, n, s, ms);
        EXPECT_EQ(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s), QString::fromLatin1(c.back));
        EXPECT_EQ(ms, 0);
    }
    EXPECT_THROW(FileDateToDateTime(0), EConvertError) << "month 0 is no date";
    // The lowest five bits, 0x1E, are 30 and double to 60 seconds, one step past the last valid
    // value.
    EXPECT_THROW(FileDateToDateTime(0x0021001E), EConvertError) << "second 60";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_EQ(FileSetDate(path, EncodeDateTime(2021, 6, 15, 8, 30, 45, 678)), 0);
    // This form of FileAge returns the packed date, so the expected value comes from the row above
    // with the same date and time. Changing the order of that table would break this line.
    EXPECT_EQ(FileAge(path), cases[1].packed);
    EXPECT_EQ(FileAge(dir.filePath(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FileAge(dir.path()), -1) << "a folder has no file age";
}

// Hex digits fill the bit pattern of the result, so "$FFFFFFFF" is -1, while "$1FFFFFFFF" needs 33
// bits and is refused. Decimal text must fit the signed range. A leading blank is accepted but a
// trailing one is not.
TEST(Numbers, StrToIntTable)
{
    const struct {
        const char* text;
        int expected; // -999 for "not a number"
    } cases[] = {
        {"42", 42},
        {" 42", 42},
        {"+5", 5},
        {"-7", -7},
        {"$FF", 255},
        {"0x10", 16},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", -999},
        {"42 ", -999},
        {"", -999},
        {"abc", -999},
        {"1.5", -999},
        {"$", -999},
        {"$1FFFFFFFF", -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The marker is passed as the default, so getting it back means the text was refused.
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -999), c.expected);
    }
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775807"), 0), LLONG_MAX);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("$FFFFFFFFFFFFFFFF"), 0), -1);
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), LLONG_MIN);
    try {
        StrToInt(QStringLiteral("abc"));
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    // Floats accept blanks on both sides, unlike integers. A comma is refused both as a decimal
    // sign and as a group separator.
    EXPECT_THROW(StrToFloat(QStringLiteral("1,5")), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral(" 1.5E3 ")), 1500.0);
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("1,000"), -1), -1);

    EXPECT_EQ(IntToStr(-12), QStringLiteral("-12"));
    // The second argument is a minimum number of digits and does not cut longer results. The width
    // of a negative number follows the argument's type: eight digits for an int, sixteen for a
    // qint64.
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(IntToHex(qint64(-1), 1), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(IntToHex(static_cast<unsigned char>(10), 1), QStringLiteral("A"));
}

TEST(Strings, TrimQuoteCompare)
{
    EXPECT_EQ(Trim(QStringLiteral("\t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(TrimRight(QStringLiteral("  a ")), QStringLiteral("  a"));
    EXPECT_EQ(Trim(QStringLiteral("\u00a0x")), QStringLiteral("\u00a0x")); // only blanks and controls

    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(AnsiQuotedStr(QStringLiteral("a\"b"), QLatin1Char('"')), QStringLiteral("\"a\"\"b\""));
    // Text that does not start with the quote comes back unchanged. Otherwise reading stops at the
    // closing quote and drops what follows, or runs to the end when there is none.
    const struct {
        const char* in;
        const char* out;
    } dequote[] = {
        {"'it''s'", "it's"}, {"abc", "abc"}, {"'open", "open"}, {"''", ""}, {"'a'tail", "a"}, {"", ""},
    };
    for (const auto& c : dequote) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(AnsiDequotedStr(QString::fromLatin1(c.in), QLatin1Char('\'')), QString::fromLatin1(c.out));
    }
    // The position is both input and output. It starts on the opening quote at 2 and ends just
    // past the closing one at 7, on the comma at 8.
    qsizetype pos = 2;
    EXPECT_EQ(AnsiExtractQuotedStr(QStringLiteral("x=\"a\"\"b\",y"), pos, QLatin1Char('"')), QStringLiteral("a\"b"));
    EXPECT_EQ(pos, 8);

    EXPECT_TRUE(SameText(QStringLiteral("ABC"), QStringLiteral("abc")));
    EXPECT_FALSE(SameText(QStringLiteral("ABC"), QStringLiteral("abd")));
    // CompareText ignores case, so "a" comes before "B". CompareStr goes by character code, where
    // "a" is 97 and "B" is 66. AnsiCompareStr orders by letter first and puts lower case before
    // upper case of the same letter.
    EXPECT_LT(CompareText(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_GT(CompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_LT(AnsiCompareStr(QStringLiteral("a"), QStringLiteral("A")), 0);
    EXPECT_LT(AnsiCompareStr(QStringLiteral("A"), QStringLiteral("b")), 0);
    EXPECT_EQ(AnsiCompareStr(QStringLiteral("x"), QStringLiteral("x")), 0);
}

} // namespace

// Plain decimals are read without the locale: the value (to the last bit)
// and the verdict are the locale's.
TEST(Numbers, PlainDecimalsReadAsTheLocaleReadsThem)
{
    // Plain decimals stand beside forms with an exponent, a plus sign, blanks or stray characters,
    // so both readings must also agree on what they refuse. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so it tests rounding as well.
    const char* cases[] = {"0",
                           "-0",
                           "7",
                           "00012",
                           "0.5",
                           "46370.5798842593",
                           "-46370.5798877894",
                           "123456789012345678901234567890",
                           "1.000000000000000000001",
                           "0.1",
                           "2.2250738585072011",
                           "9007199254740993",
                           "5.",
                           "-",
                           ".5",
                           "-.5",
                           "1.2.3",
                           "1e5",
                           "+1",
                           " 1",
                           "1 ",
                           "12a"};
    QLocale c = QLocale::c();
    // Makes the reference refuse group separators, as the float functions tested above do.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const char* s : cases) {
        const QString text = QString::fromLatin1(s);
        bool ok = false;
        // Blanks around a number are allowed, so they are removed before the reference reads it.
        const double expected = c.toDouble(text.trimmed(), &ok);
        double got = 0;
        ASSERT_EQ(TryStrToFloat(text, got), ok) << s;
        if (ok) {
            // Comparing bytes also tells -0 from 0, which the equality operator treats as the
            // same.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << s << ' ' << got << ' ' << expected;
        }
    }
}
