// Format in the class library's style:
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//
// type (either case): d (signed decimal), u (unsigned decimal), x (upper-
// case hexadecimal), e (scientific), f (fixed), g (general), n (fixed with
// thousand separators), m (money), p (pointer), s (string).  index, width
// and precision are decimal numbers or "*" (taken from the next argument).
// Width pads with blanks (on the left, or on the right after "-"); for d, u
// and x the precision is the least number of digits (padded with zeros), for
// s the most characters, for f, n and m the decimals (default 2), for e and
// g the significant digits (default 15).  An index moves the argument
// position; later specifiers without one continue after it.  "%%" is "%".
//
// A bad format, a missing argument or an argument of the wrong kind raises
// EConvertError.
//
//   Format("%s has %d items", {name, 3});
//   Format("%1:s %0:s", {"a", "b"});     // "b a"
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QChar>
#include <QLatin1String>
#include <QString>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

// One argument of Format: an integer, a floating-point value, a string or a
// pointer.
class RTL_EXPORT TVarRec {
public:
    enum class Kind { Int, UInt, Float, String, Pointer };

    TVarRec(const QString& s) : kind_(Kind::String), s_(s) {}
    TVarRec(QStringView s) : kind_(Kind::String), s_(s.toString()) {}
    TVarRec(QLatin1String s) : kind_(Kind::String), s_(s) {}
    TVarRec(const char* s) : kind_(Kind::String), s_(QString::fromUtf8(s)) {}
    TVarRec(QChar c) : kind_(Kind::String), s_(c) {}
    TVarRec(char c) : kind_(Kind::String), s_(QChar::fromLatin1(c)) {}
    TVarRec(const void* p) : kind_(Kind::Pointer), p_(p) {}
    TVarRec(std::nullptr_t) : kind_(Kind::Pointer), p_(nullptr) {}
    TVarRec(bool) = delete; // no boolean specifier: pass an integer or a text

    template <std::integral T>
    requires(
        !std::same_as<
            T,
            bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
        TVarRec(T v)
        : bits_(sizeof(T) > 4 ? 64 : 32)
    {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            i_ = static_cast<qint64>(v);
        } else {
            kind_ = Kind::UInt;
            u_ = static_cast<quint64>(v);
        }
    }
    template <std::floating_point T>
    TVarRec(T v) : kind_(Kind::Float), d_(static_cast<double>(v))
    {}

    Kind kind() const { return kind_; }
    qint64 intValue() const { return i_; }
    quint64 uintValue() const { return u_; }
    double floatValue() const { return d_; }
    const QString& stringValue() const { return s_; }
    const void* pointerValue() const { return p_; }
    // 32 or 64: the size of the integer type that was passed.
    int bits() const { return bits_; }

private:
    Kind kind_ = Kind::Int;
    qint64 i_ = 0;
    quint64 u_ = 0;
    double d_ = 0;
    QString s_;
    const void* p_ = nullptr;
    int bits_ = 32;
};

RTL_EXPORT QString Format(const QString& format, std::span<const TVarRec> args);
inline QString Format(const QString& format, std::initializer_list<TVarRec> args)
{
    return Format(format, std::span<const TVarRec>(args.begin(), args.size()));
}
inline QString Format(const QString& format, const std::vector<TVarRec>& args)
{
    return Format(format, std::span<const TVarRec>(args.data(), args.size()));
}

namespace kx::detail {
// General float form as FloatToStr and %g write it: up to `precision`
// significant digits, exponent form outside 1E-5 .. 10^precision with at
// least `expDigits` exponent digits.
RTL_EXPORT QString formatFloatGeneral(double value, int precision, int expDigits);
} // namespace kx::detail
