/*
 * Pins down how Variant stores typed values, converts them, compares them and handles
 * one-dimensional arrays. Constructors and factories such as fromInteger fix the type code of a
 * value; the reading methods and asType then convert it or throw EVariantTypeCastError.
 * VarCompareValue may have to convert one side first, so a comparison can throw too. The expected
 * values are exact rules, among them half-to-even rounding and True being -1, so a change in any
 * conversion shows up here.
 */
#include "rtl/Variant.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(VariantTest, NullAndEmptyAreApart)
{
    const Variant empty;
    const Variant null = Variant::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_EQ(empty.varType(), varEmpty);
    EXPECT_EQ(null.varType(), varNull);
    // Empty reads as the zero of every type; null converts to nothing.
    EXPECT_EQ(empty.toInteger(), 0);
    EXPECT_EQ(empty.toString(), QString());
    EXPECT_FALSE(empty.toBoolean());
    EXPECT_THROW(null.toInteger(), EVariantTypeCastError);
    EXPECT_THROW(null.toString(), EVariantTypeCastError);
    EXPECT_THROW(null.asType(varString), EVariantTypeCastError);
    EXPECT_TRUE(null.asType(varNull).isNull());
    // Null equals only null; empty equals empty and the zero of a type.
    EXPECT_EQ(VarCompareValue(null, null), TVariantRelationship::vrEqual);
    // Null has no order against other values, so the answer is neither less nor greater. Comparing
    // it does not throw, though converting it does.
    EXPECT_EQ(VarCompareValue(null, empty), TVariantRelationship::vrNotEqual);
    EXPECT_EQ(VarCompareValue(null, Variant(0)), TVariantRelationship::vrNotEqual);
    EXPECT_TRUE(empty == Variant());
    EXPECT_TRUE(empty == Variant(0));
    EXPECT_TRUE(empty == Variant(QString()));
    EXPECT_FALSE(empty == Variant("x"));
}

TEST(VariantTest, TypedValuesKeepTheirCodes)
{
    struct Case {
        Variant value;
        TVarType type;
        QString text;
    };
    // The code follows the C++ type of the argument and not the size of the value: -7LL is
    // varInt64 although it would fit varInteger. For dates, a midnight value prints without a
    // time, and a value with no day part prints only the time.
    const Case cases[] = {
        {Variant(true), varBoolean, "True"},
        {Variant(false), varBoolean, "False"},
        {Variant(42), varInteger, "42"},
        {Variant(-7LL), varInt64, "-7"},
        {Variant::fromInteger(-3, varSmallint), varSmallint, "-3"},
        {Variant::fromInteger(255, varByte), varByte, "255"},
        {Variant::fromInteger(65535, varWord), varWord, "65535"},
        {Variant(2.5), varDouble, "2.5"},
        {Variant::fromFloat(0.25, varSingle), varSingle, "0.25"},
        {Variant(Currency::fromDouble(12.3456)), varCurrency, "12.3456"},
        {Variant::fromDate(EncodeDate(2024, 2, 29)), varDate, "2024-02-29"},
        {Variant::fromDate(EncodeDateTime(1999, 12, 31, 23, 59, 58, 0)), varDate, "1999-12-31 23:59:58"},
        {Variant::fromDate(EncodeTime(8, 5, 0, 0)), varDate, "08:05:00"},
        {Variant("text"), varString, "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.value.varType(), c.type);
        EXPECT_EQ(c.value.toString(), c.text);
        // Every value reads back from its own text.
        const Variant back = Variant(c.text).asType(c.type);
        // Checked apart from the value, because == also holds across types, as between 2 and "2".
        EXPECT_EQ(back.varType(), c.type);
        EXPECT_TRUE(back == c.value);
    }
}

TEST(VariantTest, ConversionsThatFailRaise)
{
    // Three kinds of failure: text that cannot be read, values outside the target's range (300 for
    // a byte, -1 for an unsigned type, 3000000000 above 2147483647), and pairs with no conversion,
    // such as a boolean to a date. The lambdas delay each throw until EXPECT_THROW can catch it.
    const std::function<void()> failing[] = {
        [] { Variant("abc").toInteger(); },
        [] { Variant("12x").toDouble(); },
        [] { Variant("maybe").toBoolean(); },
        [] { Variant("2024-13-01").toDate(); },
        [] { Variant(true).toDate(); },
        [] { Variant(1e30).toInt64(); },
        [] { Variant(3000000000LL).toInteger(); },
        [] { Variant(300).asType(varByte); },
        [] { Variant(-1).asType(varWord); },
        [] { Variant(-1).asType(varUInt64); },
        [] { Variant::fromInteger(70000, varSmallint); },
        [] { Variant::array(0, 1).toString(); },
        [] { Variant(1).asType(varEmpty); },
    };
    for (std::size_t i = 0; i < std::size(failing); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(failing[i](), EVariantTypeCastError);
    }
    try {
        Variant("abc").toInteger();
    } catch (const EVariantTypeCastError& e) {
        // The type named is Int64 although toInteger was called; code that matches this text must
        // expect that.
        EXPECT_EQ(e.Message(), "Could not convert variant of type (String) into type (Int64)");
    }
}

TEST(VariantTest, NumericConversions)
{
    EXPECT_EQ(Variant(2.5).toInteger(), 2); // half to even
    EXPECT_EQ(Variant(3.5).toInteger(), 4);
    EXPECT_EQ(Variant(" 17 ").toInteger(), 17);
    // Text is read as a number first and then rounded: 1.5 lies between 1 and 2, and 2 is the even
    // one.
    EXPECT_EQ(Variant("1.5").toInt64(), 2);
    EXPECT_EQ(Variant(true).toInteger(), -1);
    EXPECT_TRUE(Variant("TRUE").toBoolean());
    // Text holding a number is true when the number is not zero.
    EXPECT_TRUE(Variant("2").toBoolean());
    EXPECT_FALSE(Variant("0").toBoolean());
    // Currency counts ten-thousandths in an integer, so 7 is stored as 70000 and a stored 15 means
    // 0.0015.
    EXPECT_EQ(Variant(7).toCurrency().scaled, 70000);
    EXPECT_EQ(Variant("0.00005").toCurrency().scaled, 0); // half to even at the fourth place
    EXPECT_DOUBLE_EQ(Variant(Currency{15}).toDouble(), 0.0015);
    // A date is a count of days with the time as its fraction, so noon adds 0.5. That is also why
    // the text "1.25" can be read as a date.
    EXPECT_DOUBLE_EQ(Variant("2024-02-29 12:00:00").toDate(), EncodeDate(2024, 2, 29) + 0.5);
    EXPECT_DOUBLE_EQ(Variant("1.25").toDate(), 1.25);
}

TEST(VariantTest, Comparisons)
{
    using R = TVariantRelationship;
    struct Case {
        Variant a, b;
        R expected;
    };
    // A string against a number is compared as a number, so "10" is above 9; two strings are
    // compared character by character, so "10" is below "9".
    const Case cases[] = {
        {Variant(1), Variant(2), R::vrLessThan},          {Variant(2.5), Variant(2), R::vrGreaterThan},
        {Variant(2), Variant("2"), R::vrEqual},           {Variant("10"), Variant(9), R::vrGreaterThan},
        {Variant("10"), Variant("9"), R::vrLessThan},   // strings ordinally
        {Variant("a"), Variant("A"), R::vrGreaterThan}, // with case
        {Variant(true), Variant("True"), R::vrEqual},     {Variant(Currency{10000}), Variant(1), R::vrEqual},
        {Variant::fromDate(2.0), Variant(2), R::vrEqual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " ~ " + c.b.toString().toStdString());
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
    }
    // The text has to become a number here, and that conversion fails. An array is refused as an
    // operand, with a different exception.
    EXPECT_THROW(VarCompareValue(Variant("x"), Variant(1)), EVariantTypeCastError);
    EXPECT_THROW(VarCompareValue(Variant::array(0, 0), Variant(1)), EVariantInvalidOpError);
}

TEST(VariantTest, OneDimensionalArrays)
{
    // Both bounds are inclusive, so this array has three elements, and they start as 0.
    Variant a = Variant::array(1, 3, varInteger);
    EXPECT_EQ(a.varType(), varArray | varInteger);
    EXPECT_EQ(a.lowBound(), 1);
    EXPECT_EQ(a.highBound(), 3);
    EXPECT_EQ(a.at(2).varType(), varInteger);
    // put converts to the element type, so the text is stored as the integer 5; text that cannot
    // be converted throws.
    a.put(2, Variant("5"));
    EXPECT_EQ(a.at(2).varType(), varInteger);
    EXPECT_EQ(a.at(2).toInteger(), 5);
    EXPECT_THROW(a.put(1, Variant("x")), EVariantTypeCastError);
    EXPECT_THROW(a.at(0), EVariantBadIndexError);
    EXPECT_THROW(a.at(4), EVariantBadIndexError);

    // Copies do not share elements.
    Variant copy = a;
    copy.put(1, Variant(9));
    EXPECT_EQ(a.at(1).toInteger(), 0);
    EXPECT_EQ(copy.at(1).toInteger(), 9);

    // Only the upper bound moves: existing elements keep their values and new ones start at zero.
    copy.redimHigh(4);
    EXPECT_EQ(copy.highBound(), 4);
    EXPECT_EQ(copy.at(2).toInteger(), 5);
    EXPECT_EQ(copy.at(4).toInteger(), 0);
    // An upper bound one below the lower bound makes the array empty, so even index 1 is out of
    // range.
    copy.redimHigh(0);
    EXPECT_EQ(copy.highBound(), 0);
    EXPECT_THROW(copy.at(1), EVariantBadIndexError);

    // Without an element type each element keeps the type it was given, null included.
    Variant any = Variant::array(0, 1);
    any.put(0, Variant::null());
    any.put(1, Variant("s"));
    EXPECT_TRUE(any.at(0).isNull());
    EXPECT_EQ(any.at(1).varType(), varString);
    EXPECT_THROW(Variant(1).lowBound(), EVariantInvalidOpError);
    // An upper bound two below the lower one is an error and not an empty array.
    EXPECT_THROW(Variant::array(2, 0), EVariantBadIndexError);
    EXPECT_EQ(Variant::typeName(varArray | varByte), "Array Byte");
}

} // namespace
