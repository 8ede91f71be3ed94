#include "rtl/Format.h"
#include "rtl/FormatAppend.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// A finite value as decimal digits: value = 0.d1d2d3... * 10^exponent.
// No trailing zeros; empty digits mean zero.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
};

Decimal toDecimal(double v)
{
    Decimal d;
    d.negative = std::signbit(v);
    if (v == 0) return d;
    // 17 significant digits identify any double: "d.dddddddddddddddde+XX",
    // the digits printf's "%.16e" gives, without a locale or a format string.
    char buf[64];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 16);
    const char* e = std::find(buf, r.ptr, 'e');
    char digits[24];
    int n = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') digits[n++] = *p;
    while (n > 0 && digits[n - 1] == '0') --n;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exponent);
    d.digits = QByteArray(digits, n);
    d.exponent = exponent + 1;
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundDigits(Decimal& d, int keep)
{
    if (keep >= d.digits.size()) return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = static_cast<char>(d.digits[i] + 1);
        } else {
            d.digits.prepend('1');
            d.exponent += 1;
        }
    }
    while (d.digits.endsWith('0')) d.digits.chop(1);
}

char digitAt(const Decimal& d, int i) { return i >= 0 && i < d.digits.size() ? d.digits[i] : '0'; }

QString nonFinite(double v)
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupThousands(const QString& intPart)
{
    QString r;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += QLatin1Char(',');
        r += intPart[i];
    }
    return r;
}

// Fixed notation: integer part, and `decimals` digits after the point.
// *negative is false when the rounded value is zero (no "-0.00").
void fixedParts(double v, int decimals, QString* intPart, QString* fracPart, bool* negative)
{
    Decimal d = toDecimal(v);
    roundDigits(d, d.exponent + decimals);
    *negative = d.negative && !d.digits.isEmpty();
    intPart->clear();
    if (d.digits.isEmpty() || d.exponent <= 0) {
        *intPart = QStringLiteral("0");
    } else {
        for (int i = 0; i < d.exponent; ++i) *intPart += QLatin1Char(digitAt(d, i));
    }
    fracPart->clear();
    for (int i = 0; i < decimals; ++i) *fracPart += QLatin1Char(d.digits.isEmpty() ? '0' : digitAt(d, d.exponent + i));
}

QString formatFixed(double v, int decimals, bool thousands)
{
    if (!std::isfinite(v)) return nonFinite(v);
    QString ip, fp;
    bool neg;
    fixedParts(v, decimals, &ip, &fp, &neg);
    QString r = neg ? QStringLiteral("-") : QString();
    r += thousands ? groupThousands(ip) : ip;
    if (decimals > 0) r += QLatin1Char('.') + fp;
    return r;
}

QString formatMoney(double v, int decimals)
{
    if (!std::isfinite(v)) return nonFinite(v);
    QString ip, fp;
    bool neg;
    fixedParts(v, decimals, &ip, &fp, &neg);
    QString amount = QStringLiteral("$") + groupThousands(ip);
    if (decimals > 0) amount += QLatin1Char('.') + fp;
    return neg ? QLatin1Char('(') + amount + QLatin1Char(')') : amount;
}

QString exponentText(int exp, bool plusSign, int minDigits)
{
    QString r = exp < 0 ? QStringLiteral("-") : (plusSign ? QStringLiteral("+") : QString());
    QString n = QString::number(exp < 0 ? -exp : exp);
    if (n.size() < minDigits) n = QString(minDigits - n.size(), QLatin1Char('0')) + n;
    return r + n;
}

QString formatScientific(double v, int precision)
{
    if (!std::isfinite(v)) return nonFinite(v);
    Decimal d = toDecimal(v);
    roundDigits(d, precision);
    const bool neg = d.negative && !d.digits.isEmpty();
    const int exp = d.digits.isEmpty() ? 0 : d.exponent - 1;
    QString r = neg ? QStringLiteral("-") : QString();
    r += QLatin1Char(digitAt(d, 0));
    if (precision > 1) {
        r += QLatin1Char('.');
        for (int i = 1; i < precision; ++i) r += QLatin1Char(digitAt(d, i));
    }
    return r + QLatin1Char('E') + exponentText(exp, true, 3);
}

class Formatter {
public:
    Formatter(const QString& format, std::span<const TVarRec> args) : f_(format), args_(args) {}

    QString run()
    {
        QString out;
        run(out);
        return out;
    }

    void run(QString& out)
    {
        // Room for the format and the texts it takes, so that the result is
        // made in one piece in the common case.
        qsizetype room = out.size() + f_.size();
        for (const TVarRec& a : args_) room += a.kind() == TVarRec::Kind::String ? a.stringValue().size() : 24;
        if (room > out.capacity()) out.reserve(room);
        qsizetype i = 0;
        const qsizetype n = f_.size();
        while (i < n) {
            const qsizetype pct = f_.indexOf(QLatin1Char('%'), i);
            if (pct < 0) {
                out += QStringView(f_).mid(i);
                break;
            }
            out += QStringView(f_).mid(i, pct - i);
            i = pct + 1;
            if (i < n && f_[i] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            specifier(i, out);
        }
    }

private:
    [[noreturn]] void invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(f_));
    }
    [[noreturn]] void missing() const { throw EConvertError(QStringLiteral("No argument for format '%1'").arg(f_)); }

    const TVarRec& nextArg()
    {
        if (argIndex_ < 0 || argIndex_ >= static_cast<int>(args_.size())) missing();
        return args_[static_cast<size_t>(argIndex_++)];
    }

    // A decimal number or "*" (an integer argument); nullopt when neither.
    std::optional<int> number(qsizetype& i)
    {
        if (i < f_.size() && f_[i] == QLatin1Char('*')) {
            ++i;
            const TVarRec& a = nextArg();
            if (a.kind() == TVarRec::Kind::Int) return static_cast<int>(a.intValue());
            if (a.kind() == TVarRec::Kind::UInt) return static_cast<int>(a.uintValue());
            invalid();
        }
        if (i >= f_.size() || !f_[i].isDigit() || f_[i].unicode() > '9') return std::nullopt;
        qint64 v = 0;
        while (i < f_.size() && f_[i].unicode() >= '0' && f_[i].unicode() <= '9') {
            v = v * 10 + (f_[i].unicode() - '0');
            if (v > 1000000) invalid();
            ++i;
        }
        return static_cast<int>(v);
    }

    // Appends the converted argument of the specifier at `i` to `out`.
    void specifier(qsizetype& i, QString& out)
    {
        bool left = false;
        std::optional<int> width = number(i);
        if (i < f_.size() && f_[i] == QLatin1Char(':')) {
            ++i;
            argIndex_ = width.value_or(0);
            width.reset();
        }
        if (!width) {
            if (i < f_.size() && f_[i] == QLatin1Char('-')) {
                left = true;
                ++i;
            }
            width = number(i);
        }
        std::optional<int> prec;
        if (i < f_.size() && f_[i] == QLatin1Char('.')) {
            ++i;
            prec = number(i);
            if (!prec) invalid();
        }
        if (i >= f_.size()) invalid();
        const char16_t type = f_[i].toLower().unicode();
        ++i;
        const QString text = convert(type, prec);
        const qsizetype pad = width.value_or(0) - text.size();
        if (pad > 0 && !left) out.resize(out.size() + pad, QLatin1Char(' '));
        out += text;
        if (pad > 0 && left) out.resize(out.size() + pad, QLatin1Char(' '));
    }

    static QString zeroPadDigits(QString digits, std::optional<int> prec)
    {
        if (prec && digits.size() < *prec) digits = QString(*prec - digits.size(), QLatin1Char('0')) + digits;
        return digits;
    }

    // Two's complement bits of an integer argument in its own size.
    static quint64 unsignedBits(const TVarRec& a)
    {
        if (a.kind() == TVarRec::Kind::UInt) return a.uintValue();
        const quint64 b = static_cast<quint64>(a.intValue());
        return a.bits() == 32 ? (b & 0xFFFFFFFFull) : b;
    }

    QString convert(char16_t type, std::optional<int> prec)
    {
        switch (type) {
        case u'd': {
            const TVarRec& a = nextArg();
            if (a.kind() == TVarRec::Kind::UInt) return zeroPadDigits(QString::number(a.uintValue()), prec);
            if (a.kind() != TVarRec::Kind::Int) invalid();
            const qint64 v = a.intValue();
            const quint64 mag = v < 0 ? (~static_cast<quint64>(v) + 1) : static_cast<quint64>(v);
            const QString digits = zeroPadDigits(QString::number(mag), prec);
            return v < 0 ? QLatin1Char('-') + digits : digits;
        }
        case u'u': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::Int && a.kind() != TVarRec::Kind::UInt) invalid();
            return zeroPadDigits(QString::number(unsignedBits(a)), prec);
        }
        case u'x': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::Int && a.kind() != TVarRec::Kind::UInt) invalid();
            return zeroPadDigits(QString::number(unsignedBits(a), 16).toUpper(), prec);
        }
        case u'p': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::Pointer) invalid();
            return QStringLiteral("%1")
                .arg(reinterpret_cast<quintptr>(a.pointerValue()), static_cast<int>(sizeof(void*) * 2), 16,
                     QLatin1Char('0'))
                .toUpper();
        }
        case u's': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::String) invalid();
            if (prec && *prec < a.stringValue().size()) return a.stringValue().left(*prec);
            return a.stringValue();
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            const TVarRec& a = nextArg();
            if (a.kind() != TVarRec::Kind::Float) invalid();
            const double v = a.floatValue();
            if (type == u'e') return formatScientific(v, std::clamp(prec.value_or(15), 1, 18));
            if (type == u'g') {
                int p = prec.value_or(15);
                if (p <= 0) p = 15;
                return kx::detail::formatFloatGeneral(v, std::min(p, 18), 3);
            }
            const int decimals = std::clamp(prec.value_or(2), 0, 18);
            if (type == u'f') return formatFixed(v, decimals, false);
            if (type == u'n') return formatFixed(v, decimals, true);
            return formatMoney(v, decimals);
        }
        default: invalid();
        }
    }

    const QString& f_;
    std::span<const TVarRec> args_;
    int argIndex_ = 0;
};

} // namespace

QString Format(const QString& format, std::span<const TVarRec> args) { return Formatter(format, args).run(); }

void FormatAppend(QString& out, const QString& format, std::span<const TVarRec> args)
{
    Formatter(format, args).run(out);
}

QString kx::detail::formatFloatGeneral(double v, int precision, int expDigits)
{
    if (!std::isfinite(v)) return nonFinite(v);
    Decimal d = toDecimal(v);
    roundDigits(d, precision);
    if (d.digits.isEmpty()) return QStringLiteral("0");
    if (d.exponent > precision || d.exponent < -3) {
        QString r = d.negative ? QStringLiteral("-") : QString();
        r += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1) r += QLatin1Char('.') + QString::fromLatin1(d.digits.mid(1));
        return r + QLatin1Char('E') + exponentText(d.exponent - 1, false, expDigits);
    }
    // A sign, at most 18 places before the point or "0." and three zeros,
    // and at most 17 digits: made in place and turned into a string once.
    char out[64];
    int n = 0;
    const int size = static_cast<int>(d.digits.size());
    if (d.negative) out[n++] = '-';
    if (d.exponent <= 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = 0; i < -d.exponent; ++i) out[n++] = '0';
        for (int i = 0; i < size; ++i) out[n++] = d.digits[i];
        return QString::fromLatin1(out, n);
    }
    for (int i = 0; i < d.exponent; ++i) out[n++] = digitAt(d, i);
    if (size > d.exponent) {
        out[n++] = '.';
        for (int i = d.exponent; i < size; ++i) out[n++] = d.digits[i];
    }
    return QString::fromLatin1(out, n);
}
