/*
 * Checks the rules for writing and reading object names in each SQL dialect, without a database. A
 * table of cases turns parts into text with DVEncodeObjectName and, where an object part is set,
 * reads the text back with DVDecodeObjectName to get equal parts. A second test starts from text
 * and checks which part each piece lands in, and that malformed names are refused with an
 * EDVException.
 */
#include "dadovad/ObjectNames.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using D = TDVDialect;

TEST(DVObjectNamesTest, EncodesEachPartAsTheDialectNeeds)
{
    struct Case {
        D dialect;
        // The places are catalog, schema, base object and object, in that order.
        TDVParsedName parts;
        QString encoded;
    } cases[] = {
        {D::SQLite, {{}, {}, {}, "Orders"}, "Orders"},
        {D::SQLite, {{}, "main", {}, "My Table"}, "main.\"My Table\""},
        {D::SQLite, {{}, {}, {}, "a.b"}, "\"a.b\""},
        {D::SQLite, {{}, {}, {}, "say \"hi\""}, "\"say \"\"hi\"\"\""},
        {D::SQLite, {{}, {}, {}, "Select"}, "\"Select\""},
        {D::MySQL, {"shop", {}, {}, "order"}, "shop.`order`"},
        {D::MySQL, {{}, {}, {}, "a`b"}, "`a``b`"},
        {D::FB, {{}, {}, {}, "ORDERS"}, "ORDERS"},
        {D::FB, {{}, {}, {}, "Orders"}, "\"Orders\""},
        {D::PG, {{}, "public", {}, "orders"}, "public.orders"},
        {D::PG, {"db", "Sales", {}, "Orders"}, "db.\"Sales\".\"Orders\""},
        {D::PG, {{}, {}, {}, "café"}, "\"café\""},
        // Foreign-key fields: the column in the base-object place.
        {D::SQLite, {{}, {}, "Customer", {}}, "Customer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DVEncodeObjectName(c.dialect, c.parts), c.encoded) << c.encoded.toStdString();
        // Text does not say which place it came from, so the base-object case is checked in one
        // direction only.
        if (!c.parts.Object.isEmpty()) {
            EXPECT_EQ(DVDecodeObjectName(c.dialect, c.encoded), c.parts) << c.encoded.toStdString();
        }
    }
}

TEST(DVObjectNamesTest, DecodesPartsFromTheRightAndRefusesBadNames)
{
    // The dot inside the quotes belongs to the name, so this has two parts and not three.
    const TDVParsedName pg = DVDecodeObjectName(D::PG, "\"x.y\".z");
    EXPECT_EQ(pg.Schema, "x.y");
    EXPECT_EQ(pg.Object, "z");
    EXPECT_EQ(pg.Catalog, "");
    EXPECT_EQ(DVDecodeObjectName(D::MySQL, "shop.orders").Catalog, "shop");
    EXPECT_EQ(DVDecodeObjectName(D::SQLite, "aux.t").Schema, "aux");
    // Refused are empty names and parts, too many parts for the dialect (FB takes one, SQLite two,
    // PG three), an unclosed quote and text after a closing quote.
    for (const auto& [dialect, name] : std::vector<std::pair<D, QString>>{{D::FB, ""},
                                                                          {D::FB, "A.B"},
                                                                          {D::SQLite, "a..b"},
                                                                          {D::SQLite, "\"a"},
                                                                          {D::SQLite, "\"a\"b"},
                                                                          {D::SQLite, "a.b.c"},
                                                                          {D::PG, "a.b.c.d"},
                                                                          {D::PG, "\"\""},
                                                                          {D::MySQL, "x."}}) {
        EXPECT_THROW(DVDecodeObjectName(dialect, name), EDVException) << name.toStdString();
    }
    try {
        DVDecodeObjectName(D::FB, "A.B");
        FAIL();
    } catch (const EDVException& e) {
        EXPECT_TRUE(e.Message().contains("A.B")) << e.Message().toStdString();
    }
}
