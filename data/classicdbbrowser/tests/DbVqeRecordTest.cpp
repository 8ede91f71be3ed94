// The engine's descriptor-record fields: offsets, and every type's bytes
// read and written.
#include "classicdbbrowser/DbVqeRecord.h"

#include "RaisedText.h"

#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace DbVqe;

namespace {

// A date-time to the millisecond.
std::string Stamp(TDateTime value)
{
    // The seven parts start at zero and are filled through references by DecodeDateTime, so the
    // helper needs nothing from the caller but the value.
    Word y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    // The parts are joined unpadded, so midnight on 29 February 2024 gives "2024-2-29 0:0:0.0".
    // The separators keep the parts apart, which makes equal text mean seven equal parts.
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7").arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s).arg(ms).toStdString();
}

TEST(DbVqeRecord, OffsetsAreTheRunningSumOfTheSizes)
{
    // The list holds where each field starts: the string ends at 32, the two-byte smallint at 34,
    // the four-byte integer at 38. The ftBytes field adds nothing although its size is 9, so the
    // boolean starts at 38 too. The end of the last field, ftWord at 60, is not part of the
    // result.
    EXPECT_EQ(RecordOffsets({{ftString, 32},
                             {ftSmallint, 0},
                             {ftInteger, 0},
                             {ftBytes, 9},
                             {ftBoolean, 0},
                             {ftFloat, 0},
                             {ftDate, 0},
                             {ftDateTime, 0},
                             {ftWord, 0}}),
              (QList<int>{0, 32, 34, 38, 38, 40, 48, 52, 60}));
    EXPECT_EQ(RecordOffsets({}), QList<int>{});
    // Past 16-bit offsets.
    EXPECT_EQ(classictest::raised([] {
                  // The second field may still start at 65535, the largest 16-bit value. The third
                  // would start at 65535 + 2 = 65537, and that raises the error.
                  RecordOffsets({{ftString, 0xFFFF}, {ftString, 2}, {ftInteger, 0}});
              }),
              QStringLiteral("Internal error: DbVQE: Record too large"));
}

TEST(DbVqeRecord, EveryTypeReadsBackWhatWasWritten)
{
    const TDateTime day = EncodeDate(2024, 2, 29);
    // The sample dates cover a leap day, a time with milliseconds just before a year's end, and a
    // year far before day zero of TDateTime (30 December 1899), where the whole part is negative.
    const TDateTime moment = EncodeDateTime(1999, 12, 31, 23, 59, 58, 250);
    const TDateTime early = EncodeDateTime(1066, 10, 14, 9, 30, 0, 0);
    const struct Case {
        TFieldType type;
        int size;
        Variant value;
    } cases[] = {
        {ftString, 32, Variant(QStringLiteral("PARADOX"))},
        {ftString, 8, Variant(QStringLiteral("Gr\u00fc\u00dfe"))},
        {ftSmallint, 0, Variant(-32768)},
        {ftInteger, 0, Variant(-2000000000)},
        {ftAutoInc, 0, Variant(7)},
        {ftWord, 0, Variant(65535)},
        {ftBoolean, 0, Variant(true)},
        {ftBoolean, 0, Variant(false)},
        {ftFloat, 0, Variant(-1.5e300)},
        {ftCurrency, 0, Variant(12.25)},
        {ftDate, 0, Variant::fromDate(day)},
        {ftDate, 0, Variant::fromDate(EncodeDate(1, 1, 1))},
        {ftTime, 0, Variant::fromDate(EncodeTime(13, 5, 7, 9))},
        {ftDateTime, 0, Variant::fromDate(moment)},
        {ftDateTime, 0, Variant::fromDate(early)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << FieldTypeName(c.type).toStdString() << " "
                                        << c.value.toString().toStdString());
        // Behind a field, inside a record that already holds other bytes.
        QByteArray record(3, 'x');
        // Offset 3 is exactly the record's current end, so the write has to make room itself: with
        // the 32-byte string the record grows from 3 to 35 bytes.
        WriteRecordField(record, 3, c.type, c.size, c.value, QStringLiteral("VQ_WIN1252"));
        EXPECT_EQ(record.size(), 3 + RecordFieldSize(c.type, c.size));
        EXPECT_EQ(record.left(3), QByteArray("xxx"));
        const Variant back = ReadRecordField(record, 3, c.type, c.size, QStringLiteral("VQ_WIN1252"));
        // Dates are compared by their decoded parts, down to the millisecond. The other types are
        // compared through their text, which also shows that ü and ß survive the character set in
        // both directions.
        if (c.type == ftDate || c.type == ftTime || c.type == ftDateTime) {
            EXPECT_EQ(Stamp(back.toDate()), Stamp(c.value.toDate()));
        } else {
            EXPECT_EQ(back.toString(), c.value.toString());
        }
    }
}

TEST(DbVqeRecord, BytesAsTheEngineLaysThemOut)
{
    QByteArray record;
    // Days count from 1 January of year 1 as day 1, so 2 January is stored as 2. The three writes
    // continue where the previous one ended: 0 to 4, 4 to 6, 6 to 10.
    WriteRecordField(record, 0, ftDate, 0, Variant::fromDate(EncodeDate(1, 1, 2)), QString());
    WriteRecordField(record, 4, ftSmallint, 0, Variant(-2), QString());
    // A size of 4 leaves room for three characters and the terminator. The expected literal below
    // is split after \xff because A, B and C are hex digits and would be read as part of the
    // escape; its length is given because it contains zero bytes.
    WriteRecordField(record, 6, ftString, 4, Variant(QStringLiteral("ABCDEF")), QString());
    // Day 2, little-endian; -2; a text cut before its terminator.
    EXPECT_EQ(record, QByteArray("\x02\x00\x00\x00\xfe\xff"
                                 "ABC\x00",
                                 10));
    EXPECT_EQ(ReadRecordField(record, 6, ftString, 4, QString()).toString(), QStringLiteral("ABC"));
    // Null writes zero bytes; bytes are not stored.
    WriteRecordField(record, 4, ftSmallint, 0, Variant::null(), QString());
    // These two bytes held fe ff before, so zeros here show that writing null clears the field
    // instead of skipping it.
    EXPECT_EQ(record.mid(4, 2), QByteArray(2, '\0'));
    EXPECT_TRUE(ReadRecordField(record, 0, ftBytes, 5, QString()).isNull());
}

TEST(DbVqeRecord, DatesOutOfRangeReadAsNullAndBadFieldsAreErrors)
{
    QByteArray record(8, '\0');
    // Day 0, a negative time, a day past 9999.
    EXPECT_TRUE(ReadRecordField(record, 0, ftDate, 0, QString()).isNull());
    // Four 0xff bytes are -1 as a signed 32-bit number, which is neither a time of day nor a day
    // number.
    std::memset(record.data(), 0xff, 4);
    EXPECT_TRUE(ReadRecordField(record, 0, ftTime, 0, QString()).isNull());
    EXPECT_TRUE(ReadRecordField(record, 0, ftDate, 0, QString()).isNull());
    // The stored unit is the millisecond: 4,000,000 days of 86,400,000 each. The last day of 9999
    // is day 3,652,059, so this lies well past it.
    const double far = 4e6 * 86400000.0;
    std::memcpy(record.data(), &far, sizeof far);
    EXPECT_TRUE(ReadRecordField(record, 0, ftDateTime, 0, QString()).isNull());
    // NaN compares false with both bounds, so a check for too small or too large would let it
    // through; it needs a range test that fails for it.
    const double nan = std::nan("");
    std::memcpy(record.data(), &nan, sizeof nan);
    EXPECT_TRUE(ReadRecordField(record, 0, ftDateTime, 0, QString()).isNull());

    // Nothing is read outside the record.
    EXPECT_EQ(classictest::raised([&] { ReadRecordField(record, 6, ftInteger, 0, QString()); }),
              QStringLiteral("Internal error: DbVQE: Field beyond the record"));
    // With the two-byte size this field would end at 1, inside the record, so checking the end
    // alone would miss the negative start.
    EXPECT_EQ(classictest::raised([&] { ReadRecordField(record, -1, ftSmallint, 0, QString()); }),
              QStringLiteral("Internal error: DbVQE: Field beyond the record"));
    // Types without a record form.
    for (TFieldType type : {ftBCD, ftMemo, ftBlob, ftUnknown}) {
        // Offset 0 and size 4 fit into the eight bytes, which leaves the type as the reason for
        // the refusal, when writing and when reading.
        EXPECT_EQ(classictest::raised([&] { WriteRecordField(record, 0, type, 4, Variant(1), QString()); }),
                  QStringLiteral("Internal error: DbVQE: Unknown field type"));
        EXPECT_EQ(classictest::raised([&] { ReadRecordField(record, 0, type, 4, QString()); }),
                  QStringLiteral("Internal error: DbVQE: Unknown field type"));
    }
    EXPECT_EQ(record.size(), 8);
}

} // namespace
