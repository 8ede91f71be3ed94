// The fields of the engine's descriptor records (see DbVqeRecord.h).
#include "classicdbbrowser/DbVqeRecord.h"

#include "classicdbbrowser/DbExplIF.h"
#include "classicdbbrowser/ExplDxValues.h"

#include "rtl/SysUtils.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace DbVqe {

namespace {

// Days from 1 January of year 1 (day 1) to the date-time origin.
constexpr int kDateDelta = 693594;
// Counted on the same scale as kDateDelta: 3652059 - 693594 = 2958465, the date-time of this last
// day.
constexpr int kLastDay = 3652059; // 31 December 9999
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void UnknownType() { DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorInternal, SContextUnknownFieldType); }

// Reads a little-endian number. The bytes are copied out because a field may start at an unaligned
// offset. Nothing is checked here, so the caller must know that offset + sizeof(T) lies within the
// record.
template <typename T>
T Get(const QByteArray& record, int offset)
{
    T value;
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return qFromLittleEndian(value);
}

// The counterpart of Get. It does not grow the record: WriteRecordField has already made room for
// the field.
template <typename T>
void Put(QByteArray& record, int offset, T value)
{
    value = qToLittleEndian(value);
    std::memcpy(record.data() + offset, &value, sizeof value);
}

// The day number of a date-time's date, or 0 out of range.
int DayOf(TDateTime value)
{
    // Encoding the decoded parts again drops the time of day and checks the date in one step. The
    // date-time 0.75 gives date 0 and so day 693594.
    Word year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return 0;
    return int(date) + kDateDelta;
}

// Milliseconds since midnight: 12:30:15.250 gives ((12 * 60 + 30) * 60 + 15) * 1000 + 250 =
// 45015250.
qint64 MsOf(TDateTime value)
{
    Word hour = 0, minute = 0, second = 0, ms = 0;
    DecodeTime(value, hour, minute, second, ms);
    return ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + ms;
}

// Turns a day number and the milliseconds within that day into a date Variant. Day 0, which DayOf
// returns for a date it cannot encode, comes back as null here.
Variant DateOf(qint64 day, qint64 ms)
{
    if (day < 1 || day > kLastDay || ms < 0 || ms >= kMsPerDay) return Variant::null();
    TDateTime time = 0;
    TryEncodeTime(Word(ms / 3600000), Word(ms / 60000 % 60), Word(ms / 1000 % 60), Word(ms % 1000), time);
    return Variant::fromDate(ComposeDateTime(TDateTime(day - kDateDelta), time));
}

} // namespace

// Bytes that a field takes in the record. Only types outside the fixed cases use dataSize, with a
// negative one counted as 0. ftBytes and ftVarBytes take no room at all, so they share their
// offset with the next field.
int RecordFieldSize(TFieldType type, int dataSize)
{
    switch (type) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    case ftBytes:
    case ftVarBytes: return 0;
    default: return qMax(0, dataSize);
    }
}

// Packs the fields without padding: a string of 10, an integer and a float start at 0, 10 and 14.
// The limit is tested after each field, the last included, so a record of 65535 bytes passes and
// one of 65536 raises.
QList<int> RecordOffsets(const QList<std::pair<TFieldType, int>>& fields)
{
    QList<int> offsets;
    int offset = 0;
    for (const auto& [type, size] : fields) {
        offsets << offset;
        offset += RecordFieldSize(type, size);
        if (offset > 0xFFFF)
            DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("DbVQE: Record too large"));
    }
    return offsets;
}

Variant ReadRecordField(const QByteArray& record, int offset, TFieldType type, int dataSize, const QString& locale)
{
    const int size = RecordFieldSize(type, dataSize);
    // Subtracting the size from the record's length, instead of adding it to the offset, keeps a
    // huge offset from overflowing. The raw reads below rely on this test.
    if (offset < 0 || offset > record.size() - size)
        DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("DbVQE: Field beyond the record"));
    switch (type) {
    case ftString: {
        // The text ends at the first zero byte, or fills the whole field if there is none. It is
        // cut before conversion so that leftover bytes are not decoded.
        QByteArray text = record.mid(offset, size);
        const qsizetype end = text.indexOf('\0');
        if (end >= 0) text.truncate(end);
        return Variant(ExplDx::ToAnsi(locale, text));
    }
    case ftSmallint: return Variant(int(Get<qint16>(record, offset)));
    case ftInteger:
    case ftAutoInc: return Variant(int(Get<qint32>(record, offset)));
    case ftWord: return Variant(int(Get<quint16>(record, offset)));
    case ftBoolean: return Variant(Get<qint16>(record, offset) != 0);
    case ftFloat:
    case ftCurrency: {
        // The byte order is corrected on the integer; only then are the bits copied into a double.
        const quint64 bits = Get<quint64>(record, offset);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return Variant(value);
    }
    case ftDate: return DateOf(Get<qint32>(record, offset), 0);
    case ftTime: {
        // A time is kept as milliseconds and returned as a fraction of a day: 43200000 becomes
        // 0.5.
        const qint32 ms = Get<qint32>(record, offset);
        return ms < 0 || ms >= kMsPerDay ? Variant::null() : Variant::fromDate(ms / double(kMsPerDay));
    }
    case ftDateTime: {
        const quint64 bits = Get<quint64>(record, offset);
        double ms = 0;
        std::memcpy(&ms, &bits, sizeof ms);
        // Must precede the cast below, since converting NaN, infinity or a value too large for
        // qint64 is undefined. Values under one day pass this test but give day 0, which DateOf
        // turns into null.
        if (!std::isfinite(ms) || ms < 0 || ms >= double(kLastDay + 1) * kMsPerDay) return Variant::null();
        const qint64 whole = qint64(ms);
        return DateOf(whole / kMsPerDay, whole % kMsPerDay);
    }
    case ftBytes:
    case ftVarBytes: return Variant::null();
    default: UnknownType();
    }
}

void WriteRecordField(QByteArray& record, int offset, TFieldType type, int dataSize, const Variant& value,
                      const QString& locale)
{
    // Refuses an unknown type before the record is resized or cleared, so a failed call leaves it
    // unchanged.
    switch (type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes: break;
    default: UnknownType();
    }
    const int size = RecordFieldSize(type, dataSize);
    if (offset < 0)
        DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorInternal, QStringLiteral("DbVQE: Field beyond the record"));
    if (record.size() < offset + size) record.resize(offset + size, '\0');
    // Clears what an earlier value left. A null or empty value stops after this, so a number then
    // reads back as 0 and a date as null.
    std::memset(record.data() + offset, 0, size_t(size));
    if (value.isNull() || value.isEmpty() || size == 0) return;
    switch (type) {
    case ftString: {
        // Cut to size - 1 bytes, so at least one zero byte from the clearing above always ends the
        // text.
        const QByteArray text = ExplDx::ToNative(locale, value.toString()).left(size - 1);
        std::memcpy(record.data() + offset, text.constData(), size_t(text.size()));
        break;
    }
    case ftSmallint: Put<qint16>(record, offset, qint16(value.toInteger())); break;
    case ftInteger:
    case ftAutoInc: Put<qint32>(record, offset, qint32(value.toInteger())); break;
    case ftWord: Put<quint16>(record, offset, quint16(value.toInteger())); break;
    case ftBoolean: Put<qint16>(record, offset, value.toBoolean() ? 1 : 0); break;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: {
        double number = value.toDouble();
        if (type == ftDateTime) {
            const TDateTime dt = value.toDate();
            // Day and time become one count of milliseconds: noon on day 693594 is 693594 *
            // 86400000 + 43200000 = 59926564800000. Whole numbers of this size are exact in a
            // double.
            number = double(DayOf(dt)) * kMsPerDay + double(MsOf(dt));
        }
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        Put<quint64>(record, offset, bits);
        break;
    }
    case ftDate: Put<qint32>(record, offset, DayOf(value.toDate())); break;
    case ftTime: Put<qint32>(record, offset, qint32(MsOf(value.toDate()))); break;
    default: break;
    }
}

} // namespace DbVqe
