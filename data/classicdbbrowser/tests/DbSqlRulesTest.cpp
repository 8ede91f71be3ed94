// The dialects' server-independent rules: names split, case-converted and
// quoted, type texts from catalog codes, key and index columns from
// catalog values, and clause stripping.
#include "classicdbbrowser/DbSqlRules.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

using namespace DbSql::rules;

namespace {

TEST(DbSqlRulesTest, TypedNamesSplitByTheDialectsCaseRules)
{
    // The typed flag marks a name whose unquoted parts are to be converted to the dialect's case;
    // without it Oracle parts stay as they are. Quillite's split takes no such flag, so the field
    // has no effect on its rows.
    struct Case {
        const char* dialect;
        const char* name;
        bool typed;
        QStringList parts;
    };
    // In the Informix rows the object name comes out in lower case even when it is quoted or not
    // typed, while the owner follows the rules: Joe becomes joe when typed, JOE under ANSI, and
    // stays Joe when quoted or not typed. In the last Quillite row the dot inside the quotes does
    // not split the name, and each doubled quote becomes a single one.
    const QList<Case> cases{
        // Informix, not ANSI: owner and name lower-cased.
        {"informix", "Joe.Orders", true, {"joe", "orders"}},
        {"informix", "\"Joe\".Orders", true, {"Joe", "orders"}},
        {"informix", "Joe.Orders", false, {"Joe", "orders"}},
        {"informix-ansi", "joe.Orders", true, {"JOE", "orders"}},
        {"informix", "\"Orders\"", true, {"orders"}},
        // Oracle and DB2: unquoted parts upper-cased when typed.
        {"oracle", "scott.emp", true, {"SCOTT", "EMP"}},
        {"oracle", "scott.\"emp\"", true, {"SCOTT", "emp"}},
        {"oracle", "scott.emp", false, {"scott", "emp"}},
        // Quillite: always upper-cased.
        {"quillite", "rdb.emp", false, {"RDB", "EMP"}},
        {"quillite", "\"a.b\".\"say \"\"hi\"\"\"", false, {"a.b", "say \"hi\""}},
    };
    for (const Case& c : cases) {
        const QString dialect = QString::fromLatin1(c.dialect);
        const QString name = QString::fromLatin1(c.name);
        QStringList parts;
        // The prefix catches both Informix spellings, and the ansi ending sets the flag. A dialect
        // name that matches neither this test nor oracle falls through to the Quillite split, so a
        // row for a new dialect needs its own branch here.
        if (dialect.startsWith(QLatin1String("informix")))
            parts = SplitInformix(name, c.typed, dialect.endsWith(QLatin1String("ansi")));
        else if (dialect == QLatin1String("oracle")) parts = SplitUpperTyped(name, c.typed);
        else parts = SplitQuillite(name);
        EXPECT_EQ(parts, c.parts) << c.dialect << " " << c.name;
    }
    // A quote that is never closed raises an error instead of giving a guessed second part.
    EXPECT_THROW(SplitParts(QStringLiteral("a.\"b")), Exception);
}

TEST(DbSqlRulesTest, NamesWrittenIntoTextQuoteWhatIsNotAPlainIdentifier)
{
    struct Case {
        QStringList parts;
        TIdentCase identCase;
        const char* written;
    };
    // A part stays bare only when it is all in the dialect's own case, starts with a letter and
    // goes on with letters, digits or underscores. So E1_X is bare, while 1E, _EMP, a part with a
    // blank and the empty part get quotes. Under Lower it is the capital in Joe2 that calls for
    // them.
    const QList<Case> cases{
        {{"SCOTT", "EMP"}, TIdentCase::Upper, "SCOTT.EMP"},
        {{"SCOTT", "MY EMP"}, TIdentCase::Upper, "SCOTT.\"MY EMP\""},
        {{"SCOTT", "_EMP"}, TIdentCase::Upper, "SCOTT.\"_EMP\""},
        {{"SCOTT", "emp"}, TIdentCase::Upper, "SCOTT.\"emp\""},
        {{"E1_X"}, TIdentCase::Upper, "E1_X"},
        {{"1E"}, TIdentCase::Upper, "\"1E\""},
        {{""}, TIdentCase::Upper, "\"\""},
        // An inner double quote is doubled.
        {{"SAY \"HI\""}, TIdentCase::Upper, "\"SAY \"\"HI\"\"\""},
        {{"joe"}, TIdentCase::Lower, "joe"},
        {{"Joe2"}, TIdentCase::Lower, "\"Joe2\""},
    };
    for (const Case& c : cases) {
        const QString written = QualifyParts(c.parts, c.identCase);
        EXPECT_EQ(written, QString::fromLatin1(c.written));
        // Split again, the parts come back.
        QStringList again;
        // SplitParts converts no case, so the round trip checks the quoting alone. The empty part
        // matters here: written as a pair of quotes, it must come back as one empty part and not
        // as none.
        for (const TNamePart& part : SplitParts(written)) again << part.text;
        EXPECT_EQ(again, c.parts) << c.written;
    }
    // Without ANSI the owner is quoted only when it is not plain lower case; with ANSI even joe is
    // quoted. The object name stays bare in all three.
    EXPECT_EQ(QualifyInformix({"joe", "orders"}, false), QStringLiteral("joe.orders"));
    EXPECT_EQ(QualifyInformix({"Joe2", "orders"}, false), QStringLiteral("\"Joe2\".orders"));
    EXPECT_EQ(QualifyInformix({"joe", "orders"}, true), QStringLiteral("\"joe\".orders"));
}

TEST(DbSqlRulesTest, QuillitePhysicalTypesFollowLengthAndScale)
{
    // The type names are passed in as a function, so the rule can be tested without a server. A
    // code not listed here would show up as CODE and its number in the resulting text.
    const auto names = [](int code) {
        switch (code) {
        case 7: return QStringLiteral("SMALLINT");
        case 8: return QStringLiteral("INTEGER");
        case 11: return QStringLiteral("DOUBLE PRECISION");
        case 16: return QStringLiteral("BIGINT");
        case 27: return QStringLiteral("NUMERIC");
        case 261: return QStringLiteral("BLOB");
        default: return QStringLiteral("CODE%1").arg(code);
        }
    };
    struct Case {
        int code;
        std::optional<int> length;
        std::optional<int> catalogScale;
        std::optional<QString> segment;
        int resultCode;
        int precision;
        const char* text;
    };
    // Lengths 2, 4 and 8 give precisions 4, 9 and 15. Length 2 with scale 5 gives 5, because the
    // scale lifts the precision above the usual 4, and length 3 is taken as the precision itself.
    // Code 27 with scale 0 turns into DOUBLE PRECISION, while codes 8 and 16 without a scale keep
    // their own names and report precision 0.
    const QList<Case> cases{
        {7, 2, -2, std::nullopt, 27, 4, "NUMERIC(4, 2)"},
        {8, 4, -3, std::nullopt, 27, 9, "NUMERIC(9, 3)"},
        {27, 8, -4, std::nullopt, 27, 15, "NUMERIC(15, 4)"},
        {8, 2, -5, std::nullopt, 27, 5, "NUMERIC(5, 5)"},
        {7, 3, -1, std::nullopt, 27, 3, "NUMERIC(3, 1)"},
        {27, 8, 0, std::nullopt, 11, 0, "DOUBLE PRECISION"},
        {8, 4, std::nullopt, std::nullopt, 8, 0, "INTEGER"},
        {16, 8, 0, std::nullopt, 16, 0, "BIGINT"},
        {261, 8, std::nullopt, QStringLiteral("80"), 261, 0, "BLOB SEGMENT SIZE 80"},
    };
    for (const Case& c : cases) {
        // The catalog holds scales as negative numbers, so -2 becomes 2. A missing scale is passed
        // on as missing and is not turned into 0.
        const std::optional<int> scale =
            c.catalogScale ? std::optional<int>(QuilliteScale(*c.catalogScale)) : std::nullopt;
        const TQuillitePhysical physical = QuillitePhysicalType(c.code, c.length, scale, c.segment, names);
        EXPECT_EQ(physical.code, c.resultCode) << c.text;
        EXPECT_EQ(physical.precision, c.precision) << c.text;
        EXPECT_EQ(physical.text, QString::fromLatin1(c.text));
    }
}

// Missing values are filled in by dialect. Oracle writes a star for a missing precision and leaves
// a type that already has parentheses alone; SQL Server takes length 1 for char and (18, 0) for
// decimal, and ignores precision and scale for int.
TEST(DbSqlRulesTest, TypeTextsOfTheOtherDialects)
{
    struct Case {
        QString made;
        const char* expected;
    };
    // Informix packs two numbers into one length. For DECIMAL the high byte is the precision and
    // the low byte the scale: 16 * 256 + 2 is 4098 and gives (16,2). For VARCHAR the low byte is
    // written first, so 10 * 256 + 40 gives (40,10). For DATETIME and INTERVAL the lowest two hex
    // digits are the first and last unit: 4 * 16 + 13 is DAY TO FRACTION(3), and units without a
    // name come out as their number and a question mark.
    const QList<Case> cases{
        {OracleTypeText("NUMBER", "10", "2"), "NUMBER(10, 2)"},
        {OracleTypeText("number", "", ""), "number(*)"},
        {OracleTypeText("NUMBER", "", "0"), "NUMBER(*, 0)"},
        {OracleTypeText("VARCHAR2(20)", "10", "2"), "VARCHAR2(20)"},
        {SqlServerTypeText("varchar", 39, 30, std::nullopt, std::nullopt), "varchar(30)"},
        {SqlServerTypeText("char", 47, std::nullopt, std::nullopt, std::nullopt), "char(1)"},
        {SqlServerTypeText("decimal", 106, std::nullopt, std::nullopt, std::nullopt), "decimal(18, 0)"},
        {SqlServerTypeText("numeric", 108, std::nullopt, 9, 3), "numeric(9, 3)"},
        {SqlServerTypeText("int", 56, 4, 10, 0), "int"},
        {InformixTypeText("DECIMAL", 5, 16 * 256 + 2, false), "DECIMAL(16,2)"},
        {InformixTypeText("MONEY", 8, 8 * 256 + 2, false), "MONEY(8,2)"},
        {InformixTypeText("DATETIME", 10, 0 * 16 * 16 + 0 * 16 + 10, false), "DATETIME  YEAR TO SECOND"},
        {InformixTypeText("INTERVAL", 14, 4 * 16 + 13, false), "INTERVAL  DAY TO FRACTION(3)"},
        {InformixTypeText("INTERVAL", 14, 3 * 16 + 9, false), "INTERVAL  3? TO 9?"},
        {InformixTypeText("TEXT", 12, 0, false), "TEXT IN TABLE"},
        {InformixTypeText("BYTE", 11, 0, true), "BYTE"},
        {InformixTypeText("VARCHAR", 13, 10 * 256 + 40, false), "VARCHAR(40,10)"},
        {Db2TypeText({"SYSIBM.DECIMAL", 16, "10", "2", 0, false}), "DECIMAL(10, 2)"},
        {Db2TypeText({"SYSIBM.DECIMAL", 16, "10", "", 0, false}), "DECIMAL(10)"},
        {Db2TypeText({"SYSIBM.VARCHAR", 60, "20", "", 0, false}), "VARCHAR(20) FOR BIT DATA"},
        {Db2TypeText({"SYSIBM.VARCHAR", 60, "20", "", 1208, false}), "VARCHAR(20)"},
        {Db2TypeText({"SYSIBM.CHAR", 52, "", "", 0, false}), "CHAR FOR BIT DATA"},
        {Db2TypeText({"SYSIBM.INTEGER", 8, "", "", 0, true}), "INTEGER WITH COMPARISONS"},
        {Db2TypeText({"SYSIBM.CHARACTER", 44, "5", "", 0, true}), "CHARACTER(5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.made, QString::fromLatin1(c.expected));
}

TEST(DbSqlRulesTest, KeyAndIndexColumnsAreNumberedByDialect)
{
    // SQL Server: 1-based, each the key's numbered property.
    const QList<TKeyColumn> server = SqlServerKeyColumns(3, [](int i) { return 10 * i; });
    ASSERT_EQ(server.size(), 3);
    EXPECT_EQ(server[0].itemNo, 1);
    EXPECT_EQ(server[2].itemNo, 3);
    EXPECT_EQ(server[2].colNo, 30);
    EXPECT_TRUE(SqlServerKeyColumns(0, [](int) { return 1; }).isEmpty());

    // DB2: 0-based, each with its sign.
    const QList<TKeyColumn> db2 = Db2IndexColumns(QStringLiteral("+A-B"), 2);
    ASSERT_EQ(db2.size(), 2);
    EXPECT_EQ(db2[0].itemNo, 0);
    EXPECT_EQ(db2[0].name, QStringLiteral("A"));
    EXPECT_EQ(db2[0].descending, QStringLiteral("+"));
    EXPECT_EQ(db2[1].itemNo, 1);
    EXPECT_EQ(db2[1].name, QStringLiteral("B"));
    EXPECT_EQ(db2[1].descending, QStringLiteral("-"));
    EXPECT_THROW(Db2IndexColumns(QStringLiteral("+A"), 2), Exception);
    EXPECT_THROW(Db2IndexColumns(QStringLiteral("A"), 1), Exception);

    // Informix: 1-based, the column's number and its sign.
    const QList<TKeyColumn> informix = InformixIndexColumns({3, -1});
    ASSERT_EQ(informix.size(), 2);
    EXPECT_EQ(informix[0].itemNo, 1);
    EXPECT_EQ(informix[0].colNo, 3);
    EXPECT_EQ(informix[0].descending, QStringLiteral("1"));
    EXPECT_EQ(informix[1].colNo, 1);
    EXPECT_EQ(informix[1].descending, QStringLiteral("-1"));
}

TEST(DbSqlRulesTest, ClausesAreStrippedWhenTheyMatch)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* value;
    };
    // The keyword matches in either case, and only the outermost parentheses go with it, so the
    // inner pair in a in (1, 2) survives. A CHECK may touch its parenthesis but a WHEN needs a
    // blank before it, and a text that does not match comes back unchanged.
    const QList<Case> cases{
        {"CHECK (VALUE > 0)", StripCheckPattern, "VALUE > 0"},
        {"check(a in (1, 2))", StripCheckPattern, "a in (1, 2)"},
        {"a > 0", StripCheckPattern, "a > 0"},
        {"WHEN (new.x > 1)", StripWhenPattern, "new.x > 1"},
        {"WHEN(new.x > 1)", StripWhenPattern, "WHEN(new.x > 1)"},
        {"DEFAULT 'now'", StripDefaultPattern, "'now'"},
        {"default 0", StripDefaultPattern, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripClause(QString::fromLatin1(c.text), c.pattern), QString::fromLatin1(c.value)) << c.text;
    // A character outside the code page stays as it was.
    EXPECT_EQ(StripClause(QStringLiteral("CHECK (name <> '\u4e2d\u6587')"), StripCheckPattern),
              QStringLiteral("name <> '\u4e2d\u6587'"));
}

} // namespace
