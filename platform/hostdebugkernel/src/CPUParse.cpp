// The CPU views' value parser.
#include "hostdebugkernel/CPUParse.h"

#include "hostdebugkernel/Discomp.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Turns text typed into a CPU view into the raw bytes to store, lowest byte first. CPUParse splits
// the text into values, reverses them and passes each one to the integer, float or 128-bit parser
// according to the display type and the options. The parsers append to one shared buffer and
// report failure through a message. The first failure ends the loop and discards the buffer, so a
// caller gets either all the values or none.
bool parseInteger(QString t, std::uint32_t Options, int Size, QByteArray& Out, QString& Error)
{
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        if (!(Options & (1u << cpoSigned))) {
            Error = QStringLiteral("'%1' is not a valid value").arg(t);
            return false;
        }
        negative = true;
        t.remove(0, 1);
    }
    int base = 10;
    if (Options & (1u << cpoHexPrefix)) {
        if (t.startsWith(QLatin1Char('$'))) {
            base = 16;
            t.remove(0, 1);
        } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            t.remove(0, 2);
        }
    }
    bool ok = false;
    const std::uint64_t magnitude = t.isEmpty() ? 0 : t.toULongLong(&ok, base);
    if (!ok) {
        Error = QStringLiteral("'%1' is not a valid value").arg(t);
        return false;
    }
    const int bits = Size * 8;
    if (bits < 64) {
        // A negative value may reach one further than the positive half: for one byte, -128 passes
        // with limit 128 and -129 fails, while unsigned input goes up to 255. Eight bytes and more
        // skip this test, as shifting a 64-bit value by 64 is undefined.
        const std::uint64_t limit = negative ? (1ull << (bits - 1)) : ((1ull << bits) - 1);
        if (magnitude > limit) {
            Error = QStringLiteral("'%1' does not fit in %2 bytes").arg(t).arg(Size);
            return false;
        }
    }
    const std::uint64_t v = negative ? (~magnitude + 1) : magnitude;
    // Elements wider than 64 bits are the value widened by its sign.
    Out.append(reinterpret_cast<const char*>(&v), std::min<int>(Size, 8));
    // Testing magnitude keeps -0 from being filled with FF bytes.
    if (Size > 8) Out.append(QByteArray(Size - 8, negative && magnitude ? '\xFF' : '\0'));
    return true;
}

bool parseFloat(const QString& t, int Type, QByteArray& Out, QString& Error)
{
    const QByteArray text = t.toLatin1();
    char* end = nullptr;
    const long double v = std::strtold(text.constData(), &end);
    // strtold stops at the first character it cannot use, so anything left over, as in 1.5x,
    // rejects the whole value.
    if (text.isEmpty() || !end || *end != '\0' || t.contains(QLatin1Char(' '))) {
        Error = QStringLiteral("'%1' is not a valid number").arg(t);
        return false;
    }
    if (Type == vtSingles) {
        const float f = static_cast<float>(v);
        Out.append(reinterpret_cast<const char*>(&f), 4);
    } else if (Type == vtDoubles) {
        const double d = static_cast<double>(v);
        Out.append(reinterpret_cast<const char*>(&d), 8);
    } else {
        Out.append(LongDoubleToExtended(v));
    }
    return true;
}

bool parseDQWord(QString t, QByteArray& Out, QString& Error)
{
    if (t.startsWith(QLatin1Char('$'))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) t.remove(0, 2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,32}$"));
    if (!hex.match(t).hasMatch()) {
        Error = QStringLiteral("'%1' is not a valid value").arg(t);
        return false;
    }
    // Padding to 32 digits fixes the digit pairs, which are then read from the right: $1234 gives
    // the bytes 34 12 followed by fourteen zeros.
    t = t.rightJustified(32, QLatin1Char('0'));
    for (int i = 15; i >= 0; --i) Out.append(static_cast<char>(t.mid(i * 2, 2).toUInt(nullptr, 16)));
    return true;
}

} // namespace

QByteArray CPUParse(const QString& Text, std::uint32_t Options, std::int32_t DisplayType, int MaxBytes, QString* Error)
{
    QString error;
    QByteArray out;
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Values are typed as the views show them, the highest element first:
    // the last value is the lowest element.
    QStringList values = Text.trimmed().split(separators, Qt::SkipEmptyParts);
    // For byte elements, typing 1 2 3 yields 03 02 01, with 1 at the highest address.
    std::reverse(values.begin(), values.end());
    const bool integers = (Options & (1u << cpoIntegersOnly)) != 0;
    const int size = ViewTypeSize(DisplayType);
    if (values.isEmpty()) error = QStringLiteral("No value was entered");
    for (const QString& v : values) {
        // Checked before parsing, so with 4-byte elements and MaxBytes 16 the fifth value is
        // refused.
        if (out.size() + size > MaxBytes) {
            error = QStringLiteral("More values than fit in %1 bytes").arg(MaxBytes);
            break;
        }
        bool ok;
        if (DisplayType == vtDQWords) ok = parseDQWord(v, out, error);
        else if (!integers && (DisplayType == vtSingles || DisplayType == vtDoubles || DisplayType == vtLongDoubles))
            ok = parseFloat(v, DisplayType, out, error);
        else ok = parseInteger(v, Options, size, out, error);
        if (!ok) break;
    }
    if (!error.isEmpty()) {
        if (Error) *Error = error;
        return {};
    }
    if (Error) Error->clear();
    return out;
}
