/*
 * Converts between TDateTime values, calendar fields, Unix times and packed file dates, and
 * between numbers and text; it also compares, trims and quotes strings. A TDateTime counts days
 * from 1899-12-30 in its whole part, while the size of its fraction is the time of day, even when
 * the value is negative. Splitting goes through toTimeStamp and joining through ComposeDateTime,
 * so both keep that sign rule. Conversions to and from QDateTime use local time unless UTC is
 * asked for. The Try functions report bad input with false; their partners throw EConvertError or
 * return a default.
 */
#include "rtl/SysUtils.h"
#include "rtl/Format.h"
#include "rtl/StringListRules.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace {

// Julian day number of 1899-12-30.
constexpr qint64 EpochJulianDay = 2415019;

// A TDateTime split into whole days (signed) and milliseconds of the day.
struct TimeStamp {
    // Negative before 1899-12-30.
    qint64 days;
    // Never negative, also for negative days.
    qint64 msOfDay;
};

TimeStamp toTimeStamp(TDateTime dt)
{
    // Rounds to whole milliseconds before splitting, so that a fraction just below midnight
    // carries into the next day and does not become a 24th hour.
    const qint64 ms = std::llround(dt * static_cast<double>(MSecsPerDay));
    TimeStamp ts;
    ts.days = ms / MSecsPerDay; // toward zero: the fraction counts from midnight
    // For -1.25 the day is -1 and the remainder a quarter of a day, so the result is 1899-12-29
    // 06:00. Without dropping the sign the time would be negative.
    ts.msOfDay = (ms < 0 ? -ms : ms) % MSecsPerDay;
    return ts;
}

TDateTime fromParts(qint64 days, qint64 msOfDay)
{
    return ComposeDateTime(static_cast<double>(days), static_cast<double>(msOfDay) / MSecsPerDay);
}

TDateTime fromDateTimeFields(const QDateTime& dt)
{
    return fromParts(dt.date().toJulianDay() - EpochJulianDay, dt.time().msecsSinceStartOfDay());
}

QDateTime toDateTimeFields(TDateTime dt, Qt::TimeSpec timeSpec)
{
    const TimeStamp ts = toTimeStamp(dt);
    return QDateTime(QDate::fromJulianDay(ts.days + EpochJulianDay),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.msOfDay)), timeSpec);
}

// Covers the space and all control characters below it, but not the no-break space.
bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// Parses an unsigned magnitude (decimal or hexadecimal after a prefix) with
// optional leading blanks and sign.  hexBits gives the width that a
// hexadecimal value may fill (it is taken as two's complement).
bool parseInteger(const QString& s, qint64 minValue, qint64 maxValue, int hexBits, qint64& out)
{
    // Order matters: blanks, then one sign, then the prefix, so "-$10" is -16 while "$-10" fails.
    // Trailing blanks are refused, and out is written only on success.
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && s[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == QLatin1Char('0')
               && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // Catches empty text, a lone sign and a lone prefix such as "$" or "0x".
    if (i >= n) return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        const quint64 base = hex ? 16 : 10;
        // Tests before multiplying, because an unsigned overflow would wrap round unnoticed and
        // turn a too long number into a small one.
        if (v > (std::numeric_limits<quint64>::max() - static_cast<quint64>(d)) / base) return false;
        v = v * base + static_cast<quint64>(d);
    }
    if (hex) {
        const quint64 limit = hexBits >= 64 ? std::numeric_limits<quint64>::max() : ((quint64(1) << hexBits) - 1);
        if (v > limit) return false;
        qint64 sv;
        // With 32 bits the top bit means negative: "$FFFFFFFF" is 4294967295 - 4294967296 = -1,
        // and "$7FFFFFFF" stays positive.
        if (hexBits >= 64) sv = static_cast<qint64>(v);
        else if (v & (quint64(1) << (hexBits - 1))) sv = static_cast<qint64>(v) - (qint64(1) << hexBits);
        else sv = static_cast<qint64>(v);
        if (negative) {
            // The smallest 64-bit value has no positive counterpart, so negating it would
            // overflow.
            if (sv == std::numeric_limits<qint64>::min()) return false;
            sv = -sv;
        }
        // Needed after the sign is applied: "-$80000000" becomes 2147483648, which no longer fits
        // an int.
        if (sv < minValue || sv > maxValue) return false;
        out = sv;
        return true;
    }
    if (negative) {
        if (v > static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1) return false;
        // The magnitude 9223372036854775808 is valid only with a minus sign and cannot be cast
        // first and negated after, so it is mapped directly.
        const qint64 sv = v == static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1
                              ? std::numeric_limits<qint64>::min()
                              : -static_cast<qint64>(v);
        if (sv < minValue) return false;
        out = sv;
        return true;
    }
    // No check against minValue is needed, since both callers pass a negative one.
    if (v > static_cast<quint64>(maxValue)) return false;
    out = static_cast<qint64>(v);
    return true;
}

} // namespace

// ---- dates and times ------------------------------------------------------

bool IsLeapYear(Word year) { return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month)
{
    static const Word days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 gives 0 instead of reading past the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    // Day 0 is 1899-12-30, so 1900-01-01 gives 2.
    date = static_cast<double>(QDate(year, month, day).toJulianDay() - EpochJulianDay);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time)
{
    // 24:00 and a leap second of 60 are refused, which keeps the result below 1.
    if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

// Takes the day from one value and the time from the other, ignoring the rest of each. The
// fraction is pushed away from zero: day -1 with 0.25 gives -1.25, where a plain sum would give
// -0.75 and so land on day 0.
TDateTime ComposeDateTime(TDateTime date, TDateTime time)
{
    const double whole = std::trunc(date);
    const double frac = std::fabs(time - std::trunc(time));
    return whole < 0 ? whole - frac : whole + frac;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec)
{
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day)
{
    const TimeStamp ts = toTimeStamp(dt);
    const QDate d = QDate::fromJulianDay(ts.days + EpochJulianDay);
    // A day that has no calendar date from year 1 on is reported as all zeros, without an
    // exception.
    if (!d.isValid() || d.year() < 1) {
        year = month = day = 0;
        return;
    }
    year = static_cast<Word>(d.year());
    month = static_cast<Word>(d.month());
    day = static_cast<Word>(d.day());
}

void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec)
{
    // Starts from the rounded milliseconds, then peels off hours, minutes and seconds by
    // remainder, so no field can reach 60 or 24 through floating-point error.
    qint64 ms = toTimeStamp(dt).msOfDay;
    hour = static_cast<Word>(ms / 3600000);
    ms %= 3600000;
    min = static_cast<Word>(ms / 60000);
    ms %= 60000;
    sec = static_cast<Word>(ms / 1000);
    msec = static_cast<Word>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec)
{
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

TDateTime Now() { return kx::fromQDateTime(QDateTime::currentDateTime()); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time()
{
    const TDateTime n = Now();
    return n - std::trunc(n);
}

qint64 DateTimeToUnix(TDateTime dt, bool inputIsUTC)
{
    const QDateTime q = toDateTimeFields(dt, inputIsUTC ? Qt::UTC : Qt::LocalTime);
    // Rounds down, also before 1970: -1500 ms gives -(2499 / 1000) = -2, where plain division
    // would give -1.
    return q.toMSecsSinceEpoch() >= 0 ? q.toMSecsSinceEpoch() / 1000 : -((-q.toMSecsSinceEpoch() + 999) / 1000);
}

TDateTime UnixToDateTime(qint64 seconds, bool returnUTC)
{
    QDateTime q = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    if (!returnUTC) q = q.toLocalTime();
    return fromDateTimeFields(q);
}

// Accepts directories too, unlike the overload that returns an int. The output is left alone when
// nothing is found.
bool FileAge(const QString& fileName, TDateTime& fileDateTime)
{
    const QFileInfo fi(fileName);
    if (!fi.exists()) return false;
    fileDateTime = kx::fromQDateTime(fi.lastModified());
    return true;
}

// Returns -1 for a missing file or a directory.
int FileAge(const QString& fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.exists() || fi.isDir()) return -1;
    return DateTimeToFileDate(kx::fromQDateTime(fi.lastModified()));
}

int DateTimeToFileDate(TDateTime dateTime)
{
    Word year, month, day, hour, min, sec, msec;
    DecodeDateTime(dateTime, year, month, day, hour, min, sec, msec);
    // The year has seven bits counted from 1980, so 2107 is the last that fits; other years give
    // 0.
    if (year < 1980 || year > 2107) return 0;
    const quint32 date = (quint32(year - 1980) << 9) | (quint32(month) << 5) | day;
    // Five bits are left for the seconds, so they are halved and odd ones lose a second. 10:20:31
    // packs as 10, 20 and 15 and reads back as 10:20:30.
    const quint32 time = (quint32(hour) << 11) | (quint32(min) << 5) | (sec >> 1);
    return static_cast<int>((date << 16) | time);
}

TDateTime FileDateToDateTime(int fileDate)
{
    // Goes unsigned first: dates from 2044 on set the top bit, and shifting a negative int would
    // spread that sign into the year.
    const quint32 v = static_cast<quint32>(fileDate);
    const quint32 date = v >> 16;
    const quint32 time = v & 0xFFFF;
    // Fields that form no real date or time, such as month 0 in a value of 0, make the encoders
    // throw EConvertError.
    return ComposeDateTime(EncodeDate(Word((date >> 9) + 1980), Word((date >> 5) & 15), Word(date & 31)),
                           EncodeTime(Word(time >> 11), Word((time >> 5) & 63), Word((time & 31) << 1), 0));
}

int FileSetDate(const QString& fileName, TDateTime age)
{
    const qint64 ms = kx::toUnixMSecs(age);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time of the file untouched; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    qint64 secs = ms / 1000;
    qint64 rest = ms % 1000;
    // The nanoseconds must not be negative: -1 ms becomes second -1 plus 999 ms.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    times[1].tv_sec = static_cast<time_t>(secs);
    times[1].tv_nsec = static_cast<long>(rest * 1000000);
    // Gives the system's error number on failure, and never 0, which stands for success.
    if (::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0) != 0) return errno ? errno : -1;
    return 0;
}

namespace kx {

QDateTime toQDateTime(TDateTime dt) { return toDateTimeFields(dt, Qt::LocalTime); }

TDateTime fromQDateTime(const QDateTime& dt)
{
    // An invalid time becomes 0.0, which is also the value of 1899-12-30 00:00.
    if (!dt.isValid()) return 0.0;
    return fromDateTimeFields(dt.toLocalTime());
}

qint64 toUnixMSecs(TDateTime dt) { return toQDateTime(dt).toMSecsSinceEpoch(); }

TDateTime fromUnixMSecs(qint64 msecs) { return fromQDateTime(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime)); }

} // namespace kx

// ---- numbers --------------------------------------------------------------

QString IntToStr(qint64 value) { return QString::number(value); }

QString kx::detail::intToHex(quint64 bits, int digits)
{
    QString r = QString::number(bits, 16).toUpper();
    // Pads with zeros but never cuts: 255 gives "00FF" for 4 digits and "FF" for 1.
    if (r.size() < digits) r = QString(digits - r.size(), QLatin1Char('0')) + r;
    return r;
}

bool TryStrToInt(const QString& s, int& value)
{
    qint64 v;
    // Parses into 64 bits with the int range as limits, so the cast below cannot lose anything.
    if (!parseInteger(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 32, v)) return false;
    value = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const QString& s, qint64& value)
{
    return parseInteger(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 64, value);
}

int StrToInt(const QString& s)
{
    int v;
    if (!TryStrToInt(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v;
    if (!TryStrToInt64(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int defaultValue)
{
    int v;
    return TryStrToInt(s, v) ? v : defaultValue;
}

qint64 StrToInt64Def(const QString& s, qint64 defaultValue)
{
    qint64 v;
    return TryStrToInt64(s, v) ? v : defaultValue;
}

QString FloatToStr(double value) { return kx::detail::formatFloatGeneral(value, 15, 0); }

namespace {
// A plain decimal ("-123.456"), the form files mostly hold: read without a
// locale.  Both roads round correctly, so they give the same value.
bool plainDecimalToFloat(const QString& s, double& value)
{
    const qsizetype n = s.size();
    // At most 40 characters, which fit the buffer; longer text takes the slower road in
    // TryStrToFloat.
    if (n == 0 || n > 40) return false;
    char buf[41];
    qsizetype i = 0;
    const QChar* c = s.constData();
    if (c[0] == QLatin1Char('-')) buf[i++] = '-';
    qsizetype digits = 0, fraction = -1;
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'0' && u <= u'9') {
            ++digits;
        } else if (u == u'.' && fraction < 0 && digits > 0) {
            fraction = digits;
        } else {
            return false;
        }
        buf[i] = static_cast<char>(u);
    }
    // Also turns away text that ends in the point, such as "5.".
    if (digits == 0 || fraction == digits) return false;
    const auto r = std::from_chars(buf, buf + n, value);
    return r.ec == std::errc() && r.ptr == buf + n;
}
} // namespace

bool TryStrToFloat(const QString& s, double& value)
{
    // A false here only means the text is not in the plain form; blanks, a plus sign or an
    // exponent are handled below.
    if (plainDecimalToFloat(s, value)) return true;
    const QString t = Trim(s);
    if (t.isEmpty()) return false;
    QLocale c = QLocale::c();
    // Without this "1,000" would be read as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok) return false;
    value = v;
    return true;
}

double StrToFloat(const QString& s)
{
    double v;
    if (!TryStrToFloat(s, v)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double defaultValue)
{
    double v;
    return TryStrToFloat(s, v) ? v : defaultValue;
}

// ---- strings --------------------------------------------------------------

int CompareText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }
bool SameText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }
int CompareStr(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }
int AnsiCompareText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Case counts only between strings that are otherwise equal: "a" comes before "B", unlike in
// CompareStr, and "a" before "A".
int AnsiCompareStr(const QString& a, const QString& b)
{
    const int ci = QString::compare(a, b, Qt::CaseInsensitive);
    if (ci != 0) return ci;
    // Same letters: the first difference in case decides, lower case first.
    const int cs = QString::compare(a, b, Qt::CaseSensitive);
    return cs < 0 ? 1 : (cs > 0 ? -1 : 0);
}

QString TrimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.left(n);
}

QString Trim(const QString& s) { return TrimLeft(TrimRight(s)); }

QString AnsiQuotedStr(const QString& s, QChar quote) { return kx::listrules::quotedStr(s, quote); }

QString QuotedStr(const QString& s) { return AnsiQuotedStr(s, QLatin1Char('\'')); }

QString AnsiExtractQuotedStr(const QString& s, qsizetype& pos, QChar quote)
{
    return kx::listrules::extractQuotedStr(s, pos, quote);
}

// Text that does not start with the quote comes back unchanged. The end position is not passed on,
// so the caller cannot tell whether anything followed the closing quote.
QString AnsiDequotedStr(const QString& s, QChar quote)
{
    if (s.isEmpty() || s[0] != quote) return s;
    qsizetype pos = 0;
    return AnsiExtractQuotedStr(s, pos, quote);
}
