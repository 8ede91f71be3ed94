// The class library's variant (see Variant.h).
#include "rtl/Variant.h"

#include <QDate>
#include <QTime>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// These codes keep their value in v_.i, so the conversions can treat them alike. Boolean is not
// among them and is handled on its own.
bool isIntegerType(TVarType t)
{
    switch (t) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
    }
}

// Currency counts as a float here, yet its value lies in v_.i as a scaled integer. Code that reads
// v_.d after this test must deal with Currency first.
bool isFloatType(TVarType t) { return t == varSingle || t == varDouble || t == varDate || t == varCurrency; }

// The range of an integer code.
bool inRange(std::int64_t value, TVarType t)
{
    // The 64-bit codes fall to the default and pass. A varUInt64 of 2^63 or more is held as a
    // negative bit pattern, so asType does its own sign check for that type.
    switch (t) {
    case varShortInt: return value >= -128 && value <= 127;
    case varByte: return value >= 0 && value <= 255;
    case varSmallint: return value >= -32768 && value <= 32767;
    case varWord: return value >= 0 && value <= 65535;
    case varInteger:
        return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
    case varLongWord: return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
    default: return true;
    }
}

// Rounds half to even, as the class library's Round does; false when the
// value does not fit 64 bits.
bool roundToInt64(double value, std::int64_t& out)
{
    if (!std::isfinite(value)) return false;
    // Uses the current floating-point rounding mode; in the default one 2.5 gives 2 and 3.5 gives
    // 4.
    const double r = std::nearbyint(value);
    // The upper limit is excluded because 2^63 exists as a double but not as an int64, and casting
    // a value out of range is undefined.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    out = std::int64_t(r);
    return true;
}

QString dateText(TDateTime value)
{
    Word y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(y, 4, 10, QLatin1Char('0'))
                             .arg(mo, 2, 10, QLatin1Char('0'))
                             .arg(d, 2, 10, QLatin1Char('0'));
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(mi, 2, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
    // The whole part of the value counts days and the fraction is the time of day. A value with no
    // whole part is written as a time alone, so 0 gives 00:00:00.
    const bool hasDate = std::trunc(value) != 0;
    // Milliseconds count as a time but are not written: a date 250 ms past midnight shows 00:00:00
    // after the date.
    const bool hasTime = h != 0 || mi != 0 || s != 0 || ms != 0;
    if (hasDate && hasTime) return date + QLatin1Char(' ') + time;
    return hasDate ? date : time;
}

bool parseDate(const QString& text, TDateTime& out)
{
    // Accepts a date, a date and a time with one space between them, or a time alone. Blanks
    // around the text are ignored, and out is set only on success.
    const QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) {
        TDateTime date;
        if (!TryEncodeDate(Word(d.year()), Word(d.month()), Word(d.day()), date)) return false;
        if (t.size() == 10) {
            out = date;
            return true;
        }
        // A valid date took ten characters and the text is not exactly ten long, so index 10
        // exists here.
        if (t.at(10) != QLatin1Char(' ')) return false;
        const QTime tm = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
        if (!tm.isValid()) return false;
        out = ComposeDateTime(date, EncodeTime(Word(tm.hour()), Word(tm.minute()), Word(tm.second()), 0));
        return true;
    }
    const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!tm.isValid()) return false;
    out = EncodeTime(Word(tm.hour()), Word(tm.minute()), Word(tm.second()), 0);
    return true;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    std::int64_t scaled = 0;
    // Currency is a count of ten-thousandths: 1.23456 scales to 12345.6 and is stored as 12346,
    // which is 1.2346.
    if (!roundToInt64(value * 10000.0, scaled))
        throw EVariantTypeCastError(QStringLiteral("Floating point overflow converting %1 to Currency").arg(value));
    return Currency{scaled};
}

// type_ tells which member holds the value: v_.b for Booleans, v_.i for integers and scaled
// Currency, v_.d for floats and dates, s_ for strings. Reading a member without testing type_
// gives nonsense.
Variant::Variant(bool value) : type_(varBoolean) { v_.b = value; }
Variant::Variant(int value) : type_(varInteger) { v_.i = value; }
Variant::Variant(long long value) : type_(varInt64) { v_.i = value; }
Variant::Variant(double value) : type_(varDouble) { v_.d = value; }
Variant::Variant(Currency value) : type_(varCurrency) { v_.i = value.scaled; }
Variant::Variant(const QString& value) : type_(varString), s_(value) {}
Variant::Variant(const char* value) : type_(varString), s_(QString::fromUtf8(value)) {}

// Null is not Empty: Empty converts to the zero of another type, while Null converts to nothing
// but itself.
Variant Variant::null()
{
    Variant v;
    v.type_ = varNull;
    return v;
}

Variant Variant::fromDate(TDateTime value)
{
    Variant v;
    v.type_ = varDate;
    v.v_.d = value;
    return v;
}

Variant Variant::fromInteger(long long value, TVarType type)
{
    if (!isIntegerType(type))
        throw EVariantTypeCastError(QStringLiteral("%1 is not an integer type").arg(typeName(type)));
    // Checked before storing, as nothing is cut down to size: 300 as varByte raises and does not
    // become 44.
    if (!inRange(value, type))
        throw EVariantTypeCastError(
            QStringLiteral("Could not convert variant of type (Int64) into type (%1)").arg(typeName(type)));
    Variant v;
    v.type_ = type;
    v.v_.i = value;
    return v;
}

Variant Variant::fromFloat(double value, TVarType type)
{
    if (type != varSingle && type != varDouble)
        throw EVariantTypeCastError(QStringLiteral("%1 is not a float type").arg(typeName(type)));
    Variant v;
    v.type_ = type;
    // A Single is kept in a double but passed through float first, so it carries single precision:
    // 0.1 is stored as about 0.1000000015.
    v.v_.d = type == varSingle ? double(float(value)) : value;
    return v;
}

Variant Variant::array(int low, int high, TVarType elementType)
{
    // A high bound one below the low one is allowed and makes an empty array: bounds 0 and -1 give
    // 0 items.
    if (high < low - 1)
        throw EVariantBadIndexError(QStringLiteral("Invalid variant array bounds %1..%2").arg(low).arg(high));
    elementType &= varTypeMask;
    if (elementType == varNull || elementType == varEmpty)
        throw EVariantTypeCastError(QStringLiteral("Invalid variant array element type %1").arg(typeName(elementType)));
    Variant v;
    // type_ holds the bare element code although the value is an array. Code that reads type_
    // therefore has to test array_ as well, or it would take an array for a single value.
    v.type_ = elementType;
    v.array_ = std::make_shared<ArrayData>();
    v.array_->low = low;
    v.array_->elementType = elementType;
    // Elements start as the zero that Empty converts to, such as 0, False or an empty string;
    // elements of type varVariant start Empty. An element type that asType cannot produce raises
    // here.
    const Variant zero = elementType == varVariant ? Variant() : Variant().asType(elementType);
    v.array_->items.assign(std::size_t(high - low + 1), zero);
    return v;
}

// The array flag is not stored in type_ but added on each call.
TVarType Variant::varType() const { return array_ ? TVarType(varArray | array_->elementType) : type_; }

QString Variant::typeName(TVarType type)
{
    if (type & varArray) return QStringLiteral("Array ") + typeName(type & varTypeMask);
    switch (type & varTypeMask) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varUInt64: return QStringLiteral("UInt64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    // A code without a name is shown in hex, padded to four digits: 0x1abc gives $1ABC.
    default: return QStringLiteral("$%1").arg(type, 4, 16, QLatin1Char('0')).toUpper();
    }
}

// Always throws, so the conversions can end with a call to it in place of a return.
void Variant::castError(TVarType to) const
{
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(typeName(varType()), typeName(to)));
}

std::int64_t Variant::toInt64() const
{
    if (array_) castError(varInt64);
    if (isIntegerType(type_)) return v_.i;
    std::int64_t out = 0;
    switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return v_.b ? -1 : 0;
    case varCurrency:
        if (roundToInt64(double(v_.i) / 10000.0, out)) return out;
        break;
    case varSingle:
    case varDouble:
    case varDate:
        if (roundToInt64(v_.d, out)) return out;
        break;
    case varString: {
        qint64 parsed = 0;
        // The integer reading comes first because a double cannot hold each integer above 2^53.
        // Only text that is no integer goes through the float and is rounded: "2.5" gives 2.
        if (TryStrToInt64(s_.trimmed(), parsed)) return parsed;
        double d = 0;
        if (TryStrToFloat(s_.trimmed(), d) && roundToInt64(d, out)) return out;
        break;
    }
    // Null ends up here and raises, unlike Empty, which gives 0 above.
    default: break;
    }
    castError(varInt64);
}

int Variant::toInteger() const
{
    const std::int64_t v = toInt64();
    // toInt64 has already rounded, so a double of 2147483647.4 still fits while 2147483648.0
    // raises.
    if (!inRange(v, varInteger)) castError(varInteger);
    return int(v);
}

double Variant::toDouble() const
{
    if (array_) castError(varDouble);
    if (isIntegerType(type_)) return type_ == varUInt64 ? double(std::uint64_t(v_.i)) : double(v_.i);
    switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return v_.b ? -1 : 0;
    case varCurrency: return double(v_.i) / 10000.0;
    case varSingle:
    case varDouble:
    case varDate: return v_.d;
    case varString: {
        double d = 0;
        if (TryStrToFloat(s_.trimmed(), d)) return d;
        break;
    }
    default: break;
    }
    castError(varDouble);
}

Currency Variant::toCurrency() const
{
    if (type_ == varCurrency && !array_) return Currency{v_.i};
    // The limit is the largest whole amount whose product still fits: 922337203685477 * 10000 =
    // 9223372036854770000, while one more would pass 2^63 - 1. Within it the result is exact;
    // larger amounts go through the double below and raise there.
    if (isIntegerType(type_) && !array_ && v_.i >= -922337203685477 && v_.i <= 922337203685477)
        return Currency{v_.i * 10000};
    const double d = toDouble();
    std::int64_t scaled = 0;
    if (!roundToInt64(d * 10000.0, scaled)) castError(varCurrency);
    return Currency{scaled};
}

TDateTime Variant::toDate() const
{
    // Text is tried as a date or time first and then as a plain number of days, so "1.5" is
    // accepted too.
    if (type_ == varString && !array_) {
        TDateTime out = 0;
        if (parseDate(s_, out)) return out;
        double d = 0;
        if (TryStrToFloat(s_.trimmed(), d)) return d;
        castError(varDate);
    }
    if (type_ == varBoolean) castError(varDate);
    return toDouble();
}

QString Variant::toString() const
{
    if (array_) castError(varString);
    if (isIntegerType(type_)) return type_ == varUInt64 ? QString::number(std::uint64_t(v_.i)) : QString::number(v_.i);
    switch (type_) {
    case varEmpty: return QString();
    case varBoolean: return v_.b ? QStringLiteral("True") : QStringLiteral("False");
    case varCurrency: return FloatToStr(double(v_.i) / 10000.0);
    // Narrowed to float again, the precision that a Single is stored with.
    case varSingle: return FloatToStr(double(float(v_.d)));
    case varDouble: return FloatToStr(v_.d);
    case varDate: return dateText(v_.d);
    case varString: return s_;
    default: break;
    }
    castError(varString);
}

bool Variant::toBoolean() const
{
    if (array_) castError(varBoolean);
    if (type_ == varBoolean) return v_.b;
    if (type_ == varString) {
        const QString t = s_.trimmed();
        // The words are matched in any letter case, then the text is tried as a number, where
        // anything but 0 is true. Other text, the empty string included, raises unless
        // TryStrToFloat accepts it.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        double d = 0;
        if (TryStrToFloat(t, d)) return d != 0;
        castError(varBoolean);
    }
    if (type_ == varEmpty) return false;
    // Currency must be caught here: isFloatType also answers true for it, and the next line would
    // then read v_.d in place of v_.i.
    if (isIntegerType(type_) || type_ == varCurrency) return v_.i != 0;
    if (isFloatType(type_)) return v_.d != 0;
    castError(varBoolean);
}

Variant Variant::asType(TVarType type) const
{
    // varVariant means "leave it as it is". The copy of an array shares its elements with this
    // value until one of the two is changed (see detach).
    if (type == varVariant || type == varType()) return *this;
    if (array_ || (type & varArray)) castError(type);
    // Null is never turned into a zero or an empty string, and no other value turns into Null.
    if (type_ == varNull || type == varNull) {
        if (type_ == varNull && type == varNull) return *this;
        castError(type);
    }
    switch (type) {
    // Empty to Empty was answered at the top, so only values that hold something reach this and
    // raise.
    case varEmpty: castError(type);
    case varBoolean: return Variant(toBoolean());
    case varCurrency: return Variant(toCurrency());
    case varDate: return fromDate(toDate());
    case varSingle:
    case varDouble: return fromFloat(toDouble(), type);
    case varString:
    case varOleStr:
    // The three string codes all produce a varString value, so asking for varOleStr or varUString
    // gives a result whose type code is varString.
    case varUString: return Variant(toString());
    default: break;
    }
    if (isIntegerType(type)) {
        if (type == varUInt64) {
            const std::int64_t v = toInt64();
            // A negative number has no unsigned form, so Integer -1 raises and does not wrap to a
            // huge value.
            if (v < 0 && type_ != varUInt64) castError(type);
            Variant out = fromInteger(0, varUInt64);
            out.v_.i = v;
            return out;
        }
        const std::int64_t v = toInt64();
        // The sign test catches large unsigned values: the highest varUInt64 reads as -1, which
        // inRange would accept for varInteger.
        if (!inRange(v, type) || (type_ == varUInt64 && v < 0)) castError(type);
        return fromInteger(v, type);
    }
    castError(type);
}

int Variant::lowBound() const
{
    if (!array_) throw EVariantInvalidOpError(QStringLiteral("Variant is not an array"));
    return array_->low;
}

// For an empty array this is one below the low bound, so no index passes the tests in at and put.
int Variant::highBound() const { return lowBound() + int(array_->items.size()) - 1; }

const Variant& Variant::at(int index) const
{
    // lowBound raises when this is no array, which keeps array_ from being used as null below.
    if (index < lowBound() || index > highBound()) throw EVariantBadIndexError();
    return array_->items[std::size_t(index - array_->low)];
}

void Variant::detach()
{
    // Copies of a Variant share one ArrayData; a private copy is made just before the first change
    // so that the others keep their elements. Each method that changes items has to call this
    // first.
    if (array_ && array_.use_count() > 1) array_ = std::make_shared<ArrayData>(*array_);
}

void Variant::put(int index, const Variant& value)
{
    if (index < lowBound() || index > highBound()) throw EVariantBadIndexError();
    // Converted before detach, so a value that does not fit raises with the array untouched. When
    // an array is put into itself, this copy also holds a reference, which makes detach split the
    // two and prevents a cycle.
    Variant stored = value.asType(array_->elementType);
    detach();
    array_->items[std::size_t(index - array_->low)] = std::move(stored);
}

void Variant::redimHigh(int high)
{
    if (high < lowBound() - 1)
        throw EVariantBadIndexError(QStringLiteral("Invalid variant array bounds %1..%2").arg(lowBound()).arg(high));
    detach();
    const Variant zero = array_->elementType == varVariant ? Variant() : Variant().asType(array_->elementType);
    // Only the high bound moves. Elements up to it keep their values, those beyond are dropped,
    // and new ones get the zero of the element type.
    array_->items.resize(std::size_t(high - array_->low + 1), zero);
}

namespace {

// Groups the type codes by how they compare; a value of kind Other cannot be compared at all.
enum class Kind { Empty, Null, Integer, Float, String, Boolean, Other };

Kind kindOf(const Variant& v)
{
    if (v.isArray()) return Kind::Other;
    const TVarType t = v.varType();
    if (t == varEmpty) return Kind::Empty;
    if (t == varNull) return Kind::Null;
    if (t == varString) return Kind::String;
    if (t == varBoolean) return Kind::Boolean;
    if (isIntegerType(t)) return Kind::Integer;
    // Dates and Currency land here too, so they compare with numbers by their double value.
    if (isFloatType(t)) return Kind::Float;
    return Kind::Other;
}

template <typename T>
TVariantRelationship relation(T a, T b)
{
    if (a == b) return TVariantRelationship::vrEqual;
    return a < b ? TVariantRelationship::vrLessThan : TVariantRelationship::vrGreaterThan;
}

} // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b)
{
    Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Other || kb == Kind::Other)
        throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation: comparing %1 with %2")
                                         .arg(Variant::typeName(a.varType()), Variant::typeName(b.varType())));
    // Null equals Null and nothing else. Against any other comparable value the answer is "not
    // equal", without an order.
    if (ka == Kind::Null || kb == Kind::Null)
        return ka == kb ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    if (ka == Kind::Empty && kb == Kind::Empty) return TVariantRelationship::vrEqual;
    // An empty value takes the other side's zero.
    if (ka == Kind::Empty || kb == Kind::Empty) {
        const Variant& other = ka == Kind::Empty ? b : a;
        // Empty against 5 becomes 0 against 5 and is less; Empty against an empty string is equal.
        // The converted side is no longer Empty, so the call below does not recurse again.
        const Variant zero = Variant().asType(other.varType());
        return ka == Kind::Empty ? VarCompareValue(zero, other) : VarCompareValue(other, zero);
    }
    if (ka == Kind::String && kb == Kind::String) {
        const int c = CompareStr(a.toString(), b.toString());
        return relation(c, 0);
    }
    // The string is read as a Boolean, and raises if it cannot be. With True as -1 and False as 0,
    // True sorts before False.
    if (ka == Kind::Boolean && kb == Kind::String) return relation(a.toBoolean() ? -1 : 0, b.toBoolean() ? -1 : 0);
    if (ka == Kind::String && kb == Kind::Boolean) return relation(a.toBoolean() ? -1 : 0, b.toBoolean() ? -1 : 0);
    // Both numeric from here (a string side converts, or raises).
    const bool integers = (ka == Kind::Integer || ka == Kind::Boolean) && (kb == Kind::Integer || kb == Kind::Boolean)
                          && a.varType() != varUInt64 && b.varType() != varUInt64;
    // Compared as integers because doubles would merge neighbours above 2^53, such as
    // 9007199254740992 and 9007199254740993. varUInt64 is kept out, since its raw bits may read as
    // negative.
    if (integers) return relation(a.toInt64(), b.toInt64());
    return relation(a.toDouble(), b.toDouble());
}

// Inherits the conversions and the exceptions of the comparison: Integer 5 equals the string "5",
// while comparing 5 with "abc" or with an array raises.
bool operator==(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == TVariantRelationship::vrEqual; }
