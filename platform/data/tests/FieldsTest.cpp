/*
 * Checks that a field converts a given value to the variant type of its field type, and what it
 * holds after a failed conversion or a null. Every case builds its own field, so the order of
 * cases does not matter.
 */
#include "data/Fields.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldsTest, ValuesTakeTheVariantTypeOfTheFieldType)
{
    struct Case {
        TFieldType type;
        Variant given;
        TVarType stored;
        const char* text;
    };
    const Case cases[] = {
        {ftInteger, Variant("42"), varInteger, "42"}, {ftString, Variant(7), varString, "7"},
        {ftFloat, Variant("2.5"), varDouble, "2.5"},  {ftBoolean, Variant("True"), varBoolean, "True"},
        {ftVariant, Variant(3), varInteger, "3"},  // any form: kept
        {ftUnknown, Variant("x"), varString, "x"}, // no form: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.type).toStdString());
        TField field("F", c.type);
        EXPECT_TRUE(field.IsNull());
        // The integer 7 given to an ftString field is held as the string "7", while ftVariant
        // keeps 3 as an integer.
        field.SetValue(c.given);
        EXPECT_EQ(field.Value().varType(), c.stored);
        EXPECT_EQ(field.Value().toString(), c.text);
    }
}

TEST(FieldsTest, AValueThatDoesNotConvertLeavesTheOldOne)
{
    TField field("COUNT", ftInteger, 4);
    field.SetValue(Variant(5));
    // Conversion comes before replacement: "five" is no integer, so the throw leaves the 5 from
    // the line above.
    EXPECT_THROW(field.SetValue(Variant("five")), EVariantTypeCastError);
    EXPECT_EQ(field.Value().toInteger(), 5);
    field.SetValue(Variant::null());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.FieldName(), "COUNT");
    EXPECT_EQ(field.Size(), 4);

    const TFieldDef def("NAME", ftString, 30);
    EXPECT_EQ(def.Name(), "NAME");
    EXPECT_EQ(def.DataType(), ftString);
    EXPECT_EQ(def.Size(), 30);
}

} // namespace
