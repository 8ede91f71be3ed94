// The SQL root's query texts: the listing query with its lettered tables,
// constraint and join conditions, the identity value and parentheses
// stripping.
#include "classicdbbrowser/DbSqlQuery.h"

#include "RaisedText.h"

#include <gtest/gtest.h>

using namespace DbSql::query;

namespace {

// Stands in for a dialect's own literal writer; the constraint cases hand it to ConstraintText as
// its last argument. A string gets single quotes, emp becoming 'emp', with quotes inside it left
// as they are; other types pass through as plain text, so 7 stays 7.
QString Literal(TFieldType type, const Variant& value)
{
    return type == ftString ? QStringLiteral("'%1'").arg(value.toString()) : value.toString();
}

TEST(DbSqlQueryTest, TablesAreLetteredInOrderOfFirstUseAndConditionsFollowTheirOrder)
{
    // Two join fields on different tables, the second table used first.
    const QList<TListColumn> columns{
        {"name", {}, {}},
        {"typename", "types", {{"type", "id"}}},
        {"owner_name", "users", {{"owner", "uid"}, {"ns", "ns"}}},
        {"typelen", "types", {{"type", "id"}}},
    };
    // The listed table is A and the others take the next letter when a column first names them:
    // types becomes B, users C, and typelen finds types lettered already. The given conditions
    // come first, then one joined group per column, so the condition on types appears twice.
    const QString sql =
        ListingQuery(QStringLiteral("objects"), columns, {QStringLiteral("A.sys = 0"), QStringLiteral("A.kind = 'T'")});
    EXPECT_EQ(sql, QStringLiteral("SELECT\n"
                                  "A.name\n"
                                  ", B.typename\n"
                                  ", C.owner_name\n"
                                  ", B.typelen\n"
                                  "FROM\n"
                                  "objects A\n"
                                  ", types B\n"
                                  ", users C\n"
                                  "WHERE (A.sys = 0)\n"
                                  "AND (A.kind = 'T')\n"
                                  "AND (  (A.type = B.id))\n"
                                  "AND (  (A.owner = C.uid) AND (A.ns = C.ns))\n"
                                  "AND (  (A.type = B.id))"));
    // Without conditions or joins: no WHERE.
    EXPECT_EQ(ListingQuery(QStringLiteral("t"), {{"a", {}, {}}}, {}), QStringLiteral("SELECT\nA.a\nFROM\nt A"));
}

TEST(DbSqlQueryTest, ConstraintsQuoteTheirValueOnlyWithAnOperator)
{
    struct Case {
        QString made;
        const char* expected;
    };
    // jopNone puts two blanks where the others put AND or OR. With an empty operator the blanks on
    // both sides of it stay, hence the double space in "A.id  B.id".
    const QList<Case> cases{
        {ConstraintText(jopNone, "A", Variant(QStringLiteral("emp")), "=", "name", ftString, Literal),
         "  (A.name = 'emp')"},
        {ConstraintText(jopAnd, "B", Variant(7), "=", "id", ftInteger, Literal), " AND (B.id = 7)"},
        {ConstraintText(jopOr, "A", Variant(QStringLiteral("B.id")), "", "id", ftInteger, Literal), " OR (A.id  B.id)"},
        {JoinText(jopNone, "A", "id", "type", "B"), "  (A.type = B.id)"},
        {JoinText(jopAnd, "A", "X.id", "Y.type", "B"), " AND (Y.type = X.id)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.made, QString::fromLatin1(c.expected));
}

TEST(DbSqlQueryTest, TheIdentityValueJoinsTheGroupsButTheLast)
{
    // The groups are 8, 1 and 7; the last is dropped and the rest are joined without a separator,
    // giving 81.
    EXPECT_EQ(
        IdentityValue(QStringLiteral("Server 8.1.7 Production"), QStringLiteral("([0-9]+)\\.([0-9]+)\\.([0-9]+)")),
        QStringLiteral("81"));
    // Matching ignores case. The groups are 3 and .0, so a template needs a closing group to be
    // thrown away.
    EXPECT_EQ(IdentityValue(QStringLiteral("version 3.0"), QStringLiteral("VERSION ([0-9]+)(.*)")),
              QStringLiteral("3"));
    // A text that does not match raises an error naming the template, not the text.
    EXPECT_EQ(classictest::raised([] { IdentityValue(QStringLiteral("nothing"), QStringLiteral("([0-9]+)")); }),
              QStringLiteral("Mapping error: Bad template: ([0-9]+)"));
    // A match is not enough: a template without groups has nothing to give and is refused with the
    // same message.
    EXPECT_EQ(classictest::raised([] { IdentityValue(QStringLiteral("v1"), QStringLiteral("v1")); }),
              QStringLiteral("Mapping error: Bad template: v1"));
}

TEST(DbSqlQueryTest, ParenthesesAroundATextAreStripped)
{
    // Blanks outside are trimmed first, then one outer pair goes; the pair that belongs to the
    // call stays.
    EXPECT_EQ(StripParens(QStringLiteral(" (getdate()) ")), QStringLiteral("getdate()"));
    // Just one pair is removed, and the blanks inside it are kept.
    EXPECT_EQ(StripParens(QStringLiteral("(( 0 ))")), QStringLiteral("( 0 )"));
    EXPECT_EQ(StripParens(QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(StripParens(QStringLiteral("(")), QString());
}

} // namespace
