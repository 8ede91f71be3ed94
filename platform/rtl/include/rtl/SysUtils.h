// Dates, times, numbers and strings in the class library's forms.
//
// TDateTime is a double: the integral part counts days since 1899-12-30,
// the fractional part is the time of day, both in local time.  For values
// before the epoch the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00).
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QDateTime>
#include <QString>

#include <concepts>
#include <cstdint>
#include <type_traits>

using TDateTime = double;
using Word = std::uint16_t;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = 24 * 60 * 60 * 1000;
inline constexpr int MSecsPerSec = 1000;
// Days between 1899-12-30 and 1970-01-01.
inline constexpr double UnixDateDelta = 25569.0;

// The line break of text files written here.
inline const QString sLineBreak = QStringLiteral("\n");

// ---- dates and times ------------------------------------------------------

RTL_EXPORT bool IsLeapYear(Word year);
RTL_EXPORT Word DaysInAMonth(Word year, Word month);

RTL_EXPORT bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
// Raises EConvertError for a date that does not exist (year 1..9999).
RTL_EXPORT TDateTime EncodeDate(Word year, Word month, Word day);
RTL_EXPORT bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
// Raises EConvertError for hour > 23, min > 59, sec > 59 or msec > 999.
RTL_EXPORT TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
// Date plus time of day, also for dates before the epoch.
RTL_EXPORT TDateTime ComposeDateTime(TDateTime date, TDateTime time);
RTL_EXPORT TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec);

RTL_EXPORT void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day);
RTL_EXPORT void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec);
RTL_EXPORT void DecodeDateTime(TDateTime dt, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec,
                               Word& msec);

// The current local date and time, date only, time only.
RTL_EXPORT TDateTime Now();
RTL_EXPORT TDateTime Date();
RTL_EXPORT TDateTime Time();

// Seconds since 1970-01-01 00:00 UTC.  With inputIsUTC / returnUTC false the
// TDateTime side is local time; with true it is taken as UTC.
RTL_EXPORT qint64 DateTimeToUnix(TDateTime dt, bool inputIsUTC = true);
RTL_EXPORT TDateTime UnixToDateTime(qint64 seconds, bool returnUTC = true);

// Last modification time of a file in local time, with milliseconds; false
// when the file does not exist.
RTL_EXPORT bool FileAge(const QString& fileName, TDateTime& fileDateTime);
// The class library's packed file date and time (the old file-system form,
// local time in two-second steps): bits 0-4 seconds / 2, 5-10 minutes,
// 11-15 hours, 16-20 day, 21-24 month, 25-31 years since 1980.
// FileAge answers the packed age of a file; -1 when there is no such file
// (a folder included).
RTL_EXPORT int FileAge(const QString& fileName);
// Packs a date and time (odd seconds go down to the even step); 0 for a
// year before 1980 or after 2107.
RTL_EXPORT int DateTimeToFileDate(TDateTime dateTime);
// Unpacks one; raises EConvertError for a value that is no date and time.
RTL_EXPORT TDateTime FileDateToDateTime(int fileDate);
// Sets the modification time (local time, milliseconds kept); 0 on success,
// the system's error code otherwise.
RTL_EXPORT int FileSetDate(const QString& fileName, TDateTime age);

namespace kx {
// Local date-time of a TDateTime (millisecond precision), and back.  An
// invalid QDateTime gives 0.
RTL_EXPORT QDateTime toQDateTime(TDateTime dt);
RTL_EXPORT TDateTime fromQDateTime(const QDateTime& dt);
// Milliseconds since 1970-01-01 UTC, and back (local TDateTime).
RTL_EXPORT qint64 toUnixMSecs(TDateTime dt);
RTL_EXPORT TDateTime fromUnixMSecs(qint64 msecs);
} // namespace kx

// ---- numbers --------------------------------------------------------------

RTL_EXPORT QString IntToStr(qint64 value);
namespace kx::detail {
RTL_EXPORT QString intToHex(quint64 bits, int digits);
}
// Upper-case hexadecimal with at least `digits` digits; a negative value is
// shown in the two's complement of its own type's size.
template <std::integral T>
QString IntToHex(T value, int digits)
{
    return kx::detail::intToHex(static_cast<quint64>(static_cast<std::make_unsigned_t<T>>(value)), digits);
}
// Decimal with optional sign and surrounding blanks, or hexadecimal with
// "$", "0x" or "0X" after the sign; false when not a number in range.
RTL_EXPORT bool TryStrToInt(const QString& s, int& value);
RTL_EXPORT bool TryStrToInt64(const QString& s, qint64& value);
// Raise EConvertError ("'x' is not a valid integer value").
RTL_EXPORT int StrToInt(const QString& s);
RTL_EXPORT qint64 StrToInt64(const QString& s);
RTL_EXPORT int StrToIntDef(const QString& s, int defaultValue);
RTL_EXPORT qint64 StrToInt64Def(const QString& s, qint64 defaultValue);

// Shortest form with up to 15 significant digits, "." as decimal separator,
// exponent form ("1E20", "1E-5") outside 0.00001 .. 1E15.
RTL_EXPORT QString FloatToStr(double value);
RTL_EXPORT bool TryStrToFloat(const QString& s, double& value);
// Raises EConvertError ("'x' is not a valid floating point value").
RTL_EXPORT double StrToFloat(const QString& s);
RTL_EXPORT double StrToFloatDef(const QString& s, double defaultValue);

// ---- strings --------------------------------------------------------------

// Case-insensitive comparison (<0, 0, >0) and equality.
RTL_EXPORT int CompareText(const QString& a, const QString& b);
RTL_EXPORT bool SameText(const QString& a, const QString& b);
// Ordinal comparison.
RTL_EXPORT int CompareStr(const QString& a, const QString& b);
// Case-sensitive collation in which a letter sorts beside its other case and
// the lower case comes first ("a" < "A" < "b").
RTL_EXPORT int AnsiCompareStr(const QString& a, const QString& b);
RTL_EXPORT int AnsiCompareText(const QString& a, const QString& b);

// Remove leading and/or trailing blanks and control characters (<= " ").
RTL_EXPORT QString Trim(const QString& s);
RTL_EXPORT QString TrimLeft(const QString& s);
RTL_EXPORT QString TrimRight(const QString& s);

// The text in single quotes, inner single quotes doubled.
RTL_EXPORT QString QuotedStr(const QString& s);
// The text between `quote` characters, inner quotes doubled.
RTL_EXPORT QString AnsiQuotedStr(const QString& s, QChar quote);
// Undoes AnsiQuotedStr: when s starts with `quote`, the text up to the
// closing quote with doubled quotes made single (an unclosed quote runs to
// the end); otherwise s unchanged.
RTL_EXPORT QString AnsiDequotedStr(const QString& s, QChar quote);
// Reads a quoted text starting at s[pos] (which must be `quote`); on return
// pos is just past the closing quote (or at the end).  Doubled quotes become
// single.  When s[pos] is not the quote, answers "" and leaves pos.
RTL_EXPORT QString AnsiExtractQuotedStr(const QString& s, qsizetype& pos, QChar quote);
