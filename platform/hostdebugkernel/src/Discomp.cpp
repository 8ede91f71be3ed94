// The CPU-view models: flag rows, x87 and XMM register rows, and the
// 80-bit extended format.
#include "hostdebugkernel/Discomp.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Rows follow the published x87 control- and status-word layouts.
const TFlagDescriptor FPUControlFlagDescriptors[9] = {
    {0x0001, 0, "IM", "Invalid Operation Exception Mask"},
    {0x0002, 1, "DM", "Denormalized Operation Exception Mask"},
    {0x0004, 2, "ZM", "Zero Divide Exception Mask"},
    {0x0008, 3, "OM", "Overflow Exception Mask"},
    {0x0010, 4, "UM", "Underflow Exception Mask"},
    {0x0020, 5, "PM", "Precision Exception Mask"},
    {0x0300, 8, "PC", "Precision Control"},
    {0x0C00, 10, "RC", "Rounding Control"},
    {0x1000, 12, "IC", "Infinity Control"},
};
// Each row holds a mask, a shift, a name and a hint. The shift must be the position of the mask's
// lowest set bit, because FieldValue and Toggled move the field down and up by it. Most rows are
// single bits; ST, with mask 0x3800 and shift 11, is a three-bit field that reads as 0 to 7.
const TFlagDescriptor FPUStatusFlagDescriptors[14] = {
    {0x0001, 0, "IE", "Invalid Operation Exception Flag"},
    {0x0002, 1, "DE", "Denormalized Operation Exception Flag"},
    {0x0004, 2, "ZE", "Zero Divide Exception Flag"},
    {0x0008, 3, "OE", "Overflow Exception Flag"},
    {0x0010, 4, "UE", "Underflow Exception Flag"},
    {0x0020, 5, "PE", "Precision Exception Flag"},
    {0x0040, 6, "SF", "Stack Fault"},
    {0x0080, 7, "ES", "Error Summary Status"},
    {0x0100, 8, "C0", "Condition Code 0 (CF)"},
    {0x0200, 9, "C1", "Condition Code 1"},
    {0x0400, 10, "C2", "Condition Code 2 (PF)"},
    {0x3800, 11, "ST", "Top of Stack"},
    {0x4000, 14, "C3", "Condition Code 3 (ZF)"},
    {0x8000, 15, "B", "FPU Busy"},
};

// Size in bytes of one displayed element. FormatRegisterBytes steps by this value, so it must stay
// above zero or that loop would not end; unknown types therefore count as single bytes.
int ViewTypeSize(std::int32_t Type)
{
    switch (Type) {
    case vtBytes: return 1;
    case vtWords: return 2;
    case vtDWords:
    case vtSingles: return 4;
    case vtQWords:
    case vtDoubles: return 8;
    case vtLongDoubles: return 10;
    case vtDQWords: return 16;
    default: return 1;
    }
}

int TFPUFlags::FieldValue(int Index) const
{
    if (Index < 0 || Index >= count_) return 0;
    // For the PC row, a control word of 0x027F gives (0x027F & 0x0300) >> 8, which is 2.
    return (FlagWord & rows_[Index].Mask) >> rows_[Index].Shift;
}

QString TFPUFlags::RowText(int Index) const
{
    if (Index < 0 || Index >= count_) return {};
    return QStringLiteral("%1=%2").arg(QString::fromLatin1(rows_[Index].Name)).arg(FieldValue(Index));
}

QString TFPUFlags::Hint(int Index) const
{
    return Index >= 0 && Index < count_ ? QString::fromLatin1(rows_[Index].Hint) : QString();
}

// Adds one to the row's field and lets the mask cut off the carry, so a single bit flips and a
// wider field steps through its values and wraps to zero. For PC in 0x037F the field 3 becomes 4,
// 4 << 8 lies outside 0x0300, and the result is 0x007F. The other bits stay as they were.
std::uint16_t TFPUFlags::Toggled(std::uint16_t Word, const TFlagDescriptor& Row)
{
    const unsigned field = ((Word & Row.Mask) >> Row.Shift) + 1u;
    return static_cast<std::uint16_t>((Word & ~Row.Mask) | ((field << Row.Shift) & Row.Mask));
}

QByteArray TFPURegs::RegisterBytes(int St) const
{
    // Layout 2 keeps each register in a 16-byte slot of which the first 10 bytes are the value;
    // otherwise the values are packed. Missing or short data is filled with zeros, so callers get
    // exactly 10 bytes.
    const int slot = Layout == 2 ? 16 : 10;
    if (St < 0 || St > 7) return QByteArray(10, '\0');
    return Registers.mid(St * slot, 10).leftJustified(10, '\0', true);
}

// Tags are stored by physical register, so St is translated first. Layout 2 has one bit per
// register, and only 0 (valid) or 3 (empty) can come out of it. Otherwise there are two bits each:
// physical register 3 is read from bits 6 and 7.
int TFPURegs::Tag(int St) const
{
    const int p = PhysicalRegister(St);
    if (Layout == 2) return (TagWord >> p) & 1 ? 0 : 3;
    return (TagWord >> (2 * p)) & 3;
}

// Bytes 0 to 7 are the mantissa with its explicit integer bit, bytes 8 and 9 the sign and
// exponent, copied as a little-endian host lays them out. For 1.0 the mantissa is 2^63 and the
// exponent 16383, so ldexp scales by 2^-63 and gives 1. An exponent of 0 is scaled as if it were
// 1, which is the rule for denormals. Fewer than 10 bytes give 0.
long double ExtendedToLongDouble(const QByteArray& TenBytes)
{
    if (TenBytes.size() < 10) return 0;
    std::uint64_t mantissa = 0;
    std::memcpy(&mantissa, TenBytes.constData(), 8);
    std::uint16_t se = 0;
    std::memcpy(&se, TenBytes.constData() + 8, 2);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    long double v;
    // The shift drops the explicit integer bit, so only the fraction decides between infinity and
    // NaN.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                 : std::numeric_limits<long double>::quiet_NaN();
    else v = std::ldexp(static_cast<long double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

QByteArray LongDoubleToExtended(long double Value)
{
    QByteArray out(10, '\0');
    std::uint64_t mantissa = 0;
    std::uint16_t se = std::signbit(Value) ? 0x8000 : 0;
    // Every NaN is written as the same quiet pattern; its sign is kept but its payload is not.
    if (std::isnan(Value)) {
        se |= 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        se |= 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (Value != 0) {
        int e = 0;
        const long double m = std::frexp(std::fabs(Value), &e); // [0.5, 1)
        // frexp gives a fraction from 0.5 up to 1 while the format counts from 1 up to 2, hence e
        // - 1. For 1.0, m is 0.5 and e is 1: the biased exponent is 16383 and the mantissa 0.5 *
        // 2^64 = 2^63.
        int biased = e - 1 + 16383;
        if (biased <= 0) { // denormal
            mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64 + biased - 1));
            biased = 0;
        } else {
            mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        }
        se |= static_cast<std::uint16_t>(biased & 0x7FFF);
    }
    std::memcpy(out.data(), &mantissa, 8);
    std::memcpy(out.data() + 8, &se, 2);
    return out;
}

namespace {

QString formatInteger(std::uint64_t Raw, int Size, std::int32_t Radix)
{
    const int bits = Size * 8;
    // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask separately.
    const std::uint64_t mask = bits >= 64 ? ~0ull : ((1ull << bits) - 1);
    Raw &= mask;
    switch (Radix) {
    case rxBinary: return QString::number(Raw, 2).rightJustified(bits, QLatin1Char('0'));
    case rxUnsigned: return QString::number(Raw);
    case rxSigned: {
        std::int64_t v = static_cast<std::int64_t>(Raw);
        // Sign extension: for one byte 0xFF, bit 7 is set, the bits above the mask are filled with
        // ones and the result is -1.
        if (bits < 64 && (Raw >> (bits - 1)) & 1) v = static_cast<std::int64_t>(Raw | ~mask);
        return QString::number(v);
    }
    default: return QString::number(Raw, 16).toUpper().rightJustified(Size * 2, QLatin1Char('0'));
    }
}

} // namespace

QString FormatRegisterBytes(const QByteArray& Bytes, std::int32_t DisplayType, std::int32_t Radix)
{
    const int size = ViewTypeSize(DisplayType);
    QStringList parts;
    // Only whole elements are shown; 10 bytes viewed as 4-byte elements give two and leave the
    // last 2 bytes out. The bytes 01 00 02 00 viewed as hexadecimal words come out as "0002 0001"
    // after the reversal below.
    for (int at = 0; at + size <= Bytes.size(); at += size) {
        const char* p = Bytes.constData() + at;
        switch (DisplayType) {
        case vtSingles: {
            float f;
            std::memcpy(&f, p, 4);
            parts << QString::number(f, 'g', 9);
            break;
        }
        case vtDoubles: {
            double d;
            std::memcpy(&d, p, 8);
            parts << QString::number(d, 'g', 17);
            break;
        }
        case vtLongDoubles:
            parts << QString::number(static_cast<double>(ExtendedToLongDouble(QByteArray(p, 10))), 'g', 17);
            break;
        case vtDQWords: {
            std::uint64_t lo = 0, hi = 0;
            std::memcpy(&lo, p, 8);
            std::memcpy(&hi, p + 8, 8);
            // The high half goes first so that the two read as one 32-digit number; Radix is not
            // used for this type.
            parts << formatInteger(hi, 8, rxHex) + formatInteger(lo, 8, rxHex);
            break;
        }
        default: {
            std::uint64_t v = 0;
            std::memcpy(&v, p, static_cast<std::size_t>(size));
            parts << formatInteger(v, size, Radix);
            break;
        }
        }
    }
    // Elements show the highest first, as registers are written.
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char(' '));
}

QString TFPURegs::RowText(int Row) const
{
    static const char* const tags[] = {"Valid", "Zero", "Special", "Empty"};
    if (Row >= 0 && Row < 8) {
        const QByteArray bytes = RegisterBytes(Row);
        if (RegisterKind == 1)
            return QStringLiteral("MM%1 %2").arg(Row).arg(FormatRegisterBytes(bytes.left(8), DisplayType, Radix));
        const int tag = Tag(Row);
        const QString value =
            tag == 3 ? QString() : QString::number(static_cast<double>(ExtendedToLongDouble(bytes)), 'g', 17);
        // An empty register has no value text, and trimmed removes the blank left after its tag.
        return QStringLiteral("ST%1 %2 %3").arg(Row).arg(QString::fromLatin1(tags[tag]), value).trimmed();
    }
    if (Row == 8) return QStringLiteral("CTRL %1").arg(ControlWord, 4, 16, QLatin1Char('0')).toUpper();
    if (Row == 9) return QStringLiteral("STAT %1").arg(StatusWord, 4, 16, QLatin1Char('0')).toUpper();
    if (Row == 10) return QStringLiteral("TAGS %1").arg(TagWord, Layout == 2 ? 2 : 4, 16, QLatin1Char('0')).toUpper();
    return {};
}

QString TXMMRegs::RowText(int Row) const
{
    if (Row >= 0 && Row < 16) {
        const QByteArray bytes(reinterpret_cast<const char*>(Block.Regs[Row]), 16);
        return QStringLiteral("XMM%1 %2").arg(Row).arg(FormatRegisterBytes(bytes, DisplayType, rxHex));
    }
    if (Row == 16) return QStringLiteral("MXCSR %1").arg(Block.MxCsr, 8, 16, QLatin1Char('0')).toUpper();
    return {};
}
