/*
 * Checks the value helpers the explorer builds on: sorting variant and field types into classes,
 * converting and comparing variants, matching field types, and moving values in and out of fields.
 * The functions keep no state between calls, so the tests need no fixture and may run in any
 * order. Much of the weight lies on null, on arrays and on type pairs that fit in one direction
 * but not in the other.
 */
#include "classicdbbrowser/ExploreValues.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace DbExplIF;

namespace {

TEST(ExploreValuesTest, ValueClasses)
{
    struct Case {
        TVarType type;
        TValueClass expected;
    };
    // Types outside the known groups give vcUnknown, even numeric ones such as varInt64 and
    // varWord. The array flag is ignored: varArray combined with varInteger is classed as the
    // integer, a number.
    const Case cases[] = {
        {varSmallint, vcNumber}, {varInteger, vcNumber},  {varSingle, vcNumber},
        {varDouble, vcNumber},   {varCurrency, vcNumber}, {varByte, vcNumber},
        {varDate, vcDate},       {varString, vcString},   {varOleStr, vcString},
        {varBoolean, vcOther},   {varError, vcOther},     {varVariant, vcOther},
        {varNull, vcUnknown},    {varEmpty, vcUnknown},   {varInt64, vcUnknown},
        {varWord, vcUnknown},    {varUString, vcUnknown}, {varArray | varInteger, vcNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VarTypeClass(c.type), c.expected);
    }
    // Our one string type is a string class, so every text value is.
    EXPECT_EQ(VarClass(Variant("x")), vcString);
    EXPECT_EQ(FieldClass(ftString), vcString);
    EXPECT_EQ(FieldClass(ftMemo), vcString);
    EXPECT_EQ(FieldClass(ftInteger), vcNumber);
    EXPECT_EQ(FieldClass(ftDateTime), vcDate);
}

TEST(ExploreValuesTest, TextsAndEquality)
{
    EXPECT_EQ(VToS(Variant::null()), "");
    EXPECT_EQ(VToS(Variant(12)), "12");
    // An array has no text of its own and shows as this fixed mark instead of raising.
    EXPECT_EQ(VToS(Variant::array(0, 1)), "????");
    EXPECT_TRUE(SToV("").isNull());
    EXPECT_EQ(SToV("a").varType(), varString);
    // Null and the empty text count as equal in both orders, matching SToV, which turns "" into
    // null. Null and 0 stay different.
    EXPECT_TRUE(VarEqual(Variant::null(), Variant("")));
    EXPECT_TRUE(VarEqual(Variant(""), Variant::null()));
    EXPECT_FALSE(VarEqual(Variant::null(), Variant(0)));
    EXPECT_TRUE(VarEqual(Variant(1), Variant("1")));
    EXPECT_FALSE(VarEqual(Variant(1), Variant("x"))); // the comparison raises
    // Arrays do not compare as equal, even with the same bounds and contents.
    EXPECT_FALSE(VarEqual(Variant::array(0, 0), Variant::array(0, 0)));
    EXPECT_EQ(VarDefault(Variant::null(), Variant(5)).toInteger(), 5);
    EXPECT_EQ(VarDefault(Variant(3), Variant(5)).toInteger(), 3);
    Variant list = Variant::null();
    // Appending to null starts a new array at index 0; the second call extends it to 0..1.
    // Elements keep their own types, here a text and a number.
    VarArrayAppend(list, Variant("a"));
    VarArrayAppend(list, Variant(2));
    ASSERT_TRUE(list.isArray());
    EXPECT_EQ(list.lowBound(), 0);
    EXPECT_EQ(list.highBound(), 1);
    EXPECT_EQ(list.at(0).toString(), "a");
    EXPECT_EQ(list.at(1).toInteger(), 2);
}

TEST(ExploreValuesTest, FieldTypes)
{
    EXPECT_EQ(FieldTypeOf("ftString"), ftString);
    // Names are matched with case, and an unknown one gives ftUnknown without raising.
    EXPECT_EQ(FieldTypeOf("ftstring"), ftUnknown);
    EXPECT_EQ(FieldTypeOf("nonsense"), ftUnknown);
    EXPECT_EQ(FieldTypeStrOf(ftBlob), "ftBlob");
    struct Case {
        TFieldType def;
        int defSize;
        TFieldType field;
        int fieldSize;
        bool fits;
    };
    // The definition comes first and the relation is not symmetric: an ftTimeStamp definition
    // takes an ftDateTime field, but an ftDateTime definition refuses an ftTimeStamp field. Sizes
    // count as well, so 20 against 40 fails although the types agree.
    const Case cases[] = {
        {ftString, 0, ftString, 40, true}, // size 0 fits any size
        {ftString, 20, ftString, 40, false},    {ftWord, 0, ftSmallint, 0, true},
        {ftSmallint, 0, ftWord, 0, true},       {ftCurrency, 0, ftBCD, 0, true},
        {ftTimeStamp, 0, ftDateTime, 0, true},  {ftTimeStamp, 0, ftTimeStamp, 0, true},
        {ftDateTime, 0, ftTimeStamp, 0, false}, {ftFixedWideChar, 0, ftWideString, 0, true},
        {ftOraInterval, 0, ftString, 0, true},  {ftInteger, 0, ftSmallint, 0, false},
        {ftInterval, 0, ftInterval, 0, false}, // beyond the first 56
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.def).toStdString() + " / " + FieldTypeName(c.field).toStdString());
        EXPECT_EQ(FieldTypeFits(c.def, c.defSize, c.field, c.fieldSize), c.fits);
    }
}

TEST(ExploreValuesTest, FieldsThroughTheirValues)
{
    TField field("QTY", ftSmallint, 2);
    // The text "12" is converted by the field, so it reads back as a varSmallint 12, in the
    // field's type and not in that of the value put in.
    FSetValue(field, Variant("12"));
    Variant value;
    VarSetField(value, field);
    EXPECT_EQ(value.varType(), varSmallint);
    EXPECT_EQ(value.toInteger(), 12);
    // The variant still holds 12 here, so the read must overwrite it with null.
    FSetValue(field, Variant::null());
    VarSetField(value, field);
    EXPECT_TRUE(value.isNull());
}

} // namespace
