// The class library's variant: a tagged value that is empty (never
// assigned), null (no value), an integer of one of several widths, a float,
// a currency amount, a date, a string, a Boolean or a one-dimensional array
// of variants.  Empty and null are kept apart.  Conversions that cannot be
// made raise EVariantTypeCastError; comparisons that cannot be made raise
// EVariantInvalidOpError.
//
// Our port has one string type: every text value has the type varString.
// The other string codes (varOleStr, varUString) are kept as codes so that
// tables keyed on them can name them, but no value carries them.
//
// Texts of dates use one fixed form, "yyyy-mm-dd", "hh:nn:ss" or both
// separated by a space, and floats FloatToStr's form ("." as the decimal
// separator); the same forms are read back.
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

using TVarType = std::uint16_t;

// Type codes, as the class library numbers them.
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

// A currency amount: a 64-bit integer of ten-thousandths.
struct RTL_EXPORT Currency {
    std::int64_t scaled = 0;
    static Currency fromDouble(double value);
    double toDouble() const { return double(scaled) / 10000.0; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// A comparison between two variants that cannot be made (an array, or a
// Boolean against a date, ...).
class RTL_EXPORT EVariantInvalidOpError : public Exception {
public:
    explicit EVariantInvalidOpError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EVariantInvalidOpError"); }
};

// An array index outside the bounds.
class RTL_EXPORT EVariantBadIndexError : public Exception {
public:
    explicit EVariantBadIndexError(QString message = QStringLiteral("Variant or safe array index out of bounds"))
        : Exception(std::move(message))
    {}
    QString ClassName() const override { return QStringLiteral("EVariantBadIndexError"); }
};

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class RTL_EXPORT Variant {
public:
    Variant() = default; // empty
    Variant(bool value);
    Variant(int value);
    Variant(long value) : Variant(static_cast<long long>(value)) {}
    Variant(long long value); // varInt64
    Variant(double value);
    Variant(Currency value);
    Variant(const QString& value);
    Variant(const char* value);

    static Variant null();
    // A date-time value (varDate).
    static Variant fromDate(TDateTime value);
    // An integer or float of the given code (varSmallint ... varUInt64,
    // varSingle, varDouble); a value outside the code's range raises
    // EVariantTypeCastError.
    static Variant fromInteger(long long value, TVarType type);
    static Variant fromFloat(double value, TVarType type);
    // A one-dimensional array with the bounds low..high (high may be low - 1
    // for an empty array) whose elements have the given type code (varVariant
    // for any) and start empty, or, for typed elements, as that type's zero.
    static Variant array(int low, int high, TVarType elementType = varVariant);

    // The type code, varArray added for arrays (with the element code).
    TVarType varType() const;
    bool isEmpty() const { return type_ == varEmpty; }
    bool isNull() const { return type_ == varNull; }
    bool isArray() const { return array_ != nullptr; }

    // Conversions.  Empty reads as 0, "" and false; null and arrays raise
    // EVariantTypeCastError, and so does a text that is not a number, a
    // date or a Boolean where one is asked for.
    std::int64_t toInt64() const;
    int toInteger() const;
    double toDouble() const;
    Currency toCurrency() const;
    TDateTime toDate() const;
    QString toString() const;
    bool toBoolean() const;
    // The value converted to the type code (VarAsType); varVariant keeps
    // it.  Null converts only to varNull, an array only to its own type;
    // an empty value converts to every type (0, "", false).
    Variant asType(TVarType type) const;

    // Arrays.  Raise EVariantInvalidOpError on a value that is not an
    // array and EVariantBadIndexError outside the bounds.
    int lowBound() const;
    int highBound() const;
    const Variant& at(int index) const;
    // Stores the value converted to the element type.
    void put(int index, const Variant& value);
    // Moves the upper bound, keeping the elements below it.
    void redimHigh(int high);

    // The name of a type code, as messages show it ("Integer", "String",
    // "Array Byte", ...).
    static QString typeName(TVarType type);

private:
    struct ArrayData {
        int low = 0;
        TVarType elementType = varVariant;
        std::vector<Variant> items;
    };
    [[noreturn]] void castError(TVarType to) const;
    void detach();

    TVarType type_ = varEmpty;
    union {
        std::int64_t i;
        double d;
        bool b;
    } v_{0};
    QString s_;
    std::shared_ptr<ArrayData> array_; // copy on write
};

// The class library's variant comparison: equal, less, greater, or not
// equal (null against a value).  Null equals null and empty equals empty;
// an empty value compares as 0 or "" against another value.  Numbers
// compare by value, a string against a number as a number (raising
// EVariantTypeCastError when it is none), strings ordinally and with case.
// Arrays raise EVariantInvalidOpError.
RTL_EXPORT TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
// a = b as the class library's "=" operator: VarCompareValue is vrEqual.
RTL_EXPORT bool operator==(const Variant& a, const Variant& b);
