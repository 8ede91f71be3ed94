/*
 * Pins the numbers, names and variant types of the field types. One test compares chosen entries
 * with a fixed table. The other walks every ordinal below FieldTypeCount, turns it into a name and
 * the name back into the ordinal. The tests share no state.
 */
#include "data/FieldTypes.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(FieldTypesTest, FixedOrdinalsAndNames)
{
    struct Case {
        TFieldType type;
        int ordinal;
        const char* name;
        TVarType varType;
    };
    const Case cases[] = {
        {ftUnknown, 0, "ftUnknown", varEmpty},
        {ftString, 1, "ftString", varString},
        {ftInteger, 3, "ftInteger", varInteger},
        {ftBlob, 15, "ftBlob", varArray | varByte},
        {ftMemo, 16, "ftMemo", varString},
        {ftGraphic, 17, "ftGraphic", varArray | varByte},
        {ftWideString, 24, "ftWideString", varString},
        {ftTimeStamp, 36, "ftTimeStamp", varDate},
        {ftSingle, 51, "ftSingle", varSingle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int(c.type), c.ordinal);
        EXPECT_EQ(FieldTypeName(c.type), c.name);
        EXPECT_EQ(FieldTypeToVarType(c.type), c.varType);
    }
    EXPECT_GT(FieldTypeCount, 56);
}

TEST(FieldTypesTest, NamesAreUniqueAndReadBackExactly)
{
    QSet<QString> seen;
    for (int i = 0; i < FieldTypeCount; ++i) {
        const QString name = FieldTypeName(TFieldType(i));
        ASSERT_TRUE(name.startsWith("ft")) << i;
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen.insert(name);
        // Preset to ordinal 0, so from i = 1 on the comparison below passes only if
        // FieldTypeFromName wrote its output.
        TFieldType back = ftUnknown;
        ASSERT_TRUE(FieldTypeFromName(name, back)) << name.toStdString();
        EXPECT_EQ(int(back), i);
    }
    TFieldType t = ftInteger;
    EXPECT_FALSE(FieldTypeFromName("ftstring", t)); // exact comparison
    EXPECT_FALSE(FieldTypeFromName("String", t));
    // Both failed lookups left the preset value alone.
    EXPECT_EQ(t, ftInteger);
    // FieldTypeCount is the first ordinal past the end; it gives an empty name instead of an
    // error.
    EXPECT_EQ(FieldTypeName(TFieldType(FieldTypeCount)), QString());
    EXPECT_EQ(FieldTypeToVarType(TFieldType(200)), varEmpty);
}

} // namespace
