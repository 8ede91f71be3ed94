// A server table's rules written into the dictionary: the six values of a
// column by driver, the attribute-set chains of its field, check
// constraints and domains.
#include "classicdbbrowser/ExplImp.h"

#include <gtest/gtest.h>

using namespace ExplImp;

namespace {

// Each case gives the raw texts of a server column and the seven expected results. For QUILLITE
// and ORACLE the rules are read from the column's definition; for SYBASE and MSSQL they come from
// separate rule and default texts. With SQLITE nothing is read, even though the text holds DEFAULT
// 1 NOT NULL.
TEST(ExplImpRulesTest, EachDriverReadsItsColumnsRulesFromItsTexts)
{
    struct Case {
        const char* name;
        const char* driver;
        // The twelve texts are, in order: the column's name and definition, the name and text of
        // its rule, the name and text of its default, and then the same six for its domain or
        // type.
        TServerColumn column;
        // The expected values are the check, default and required flag of the column, the same
        // three for the domain, and the domain's name.
        TColumnRules expected;
    } cases[] = {
        {"Quillite domain and column",
         "QUILLITE",
         {"STAMP",
          "  STAMP TIMESTAMP DEFAULT 'now' NOT NULL",
          {},
          {},
          {},
          {},
          "MONEY",
          "CREATE DOMAIN MONEY DEFAULT 0 NOT NULL CHECK (VALUE > 0)",
          {},
          {},
          {},
          {}},
         {"", "getdate()", true, "VALUE > 0", "0", true, "MONEY"}},
        {"Quillite column without domain",
         "QUILLITE",
         {"NAME", "  NAME VARCHAR", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
         {"", "", false, "", "", false, ""}},
        {"Sybase rule with its variable",
         "SYBASE",
         {"QTY", "", "qty_rule", "create rule qty_rule as @value > 0", "", "", "", "", "", "", "", ""},
         {"  value > 0", "", false, "", "", false, ""}},
        {"SQL Server rule and default from the type are the type's",
         "MSSQL",
         {"AMOUNT", "", "pos", "create rule pos as @v >= 0", "zero", "create default zero as 0", "money_t", "", "pos",
          "create rule pos as @v >= 0", "zero", "create default zero as 0"},
         {"", "", false, "  v >= 0", "0", false, "money_t"}},
        {"Oracle's own default",
         "ORACLE",
         {"D", "D DATE DEFAULT SYSDATE NOT NULL", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
         {"", "SYSDATE", true, "", "", false, ""}},
        {"a rule of an at-sign alone is no rule",
         "SYBASE",
         {"QTY", "", "r", "create rule r as @", "", "", "", "", "", "", "", ""},
         {"", "", false, "", "", false, ""}},
        {"another driver",
         "SQLITE",
         {"D", "D DEFAULT 1 NOT NULL", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
         {"", "", false, "", "", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a Sybase or SQL Server rule the text after "as" is kept and the at-sign becomes a
        // blank, so "as @value > 0" gives "  value > 0" with two leading blanks. A lone "@" leaves
        // only blanks and counts as no rule. When the column's rule and default have the names of
        // the type's, as with pos and zero, they are reported for the type and the column's own
        // stay empty.
        const TColumnRules r = ColumnRules(QString::fromLatin1(c.driver), c.column);
        EXPECT_EQ(r.ColumnCheck, c.expected.ColumnCheck);
        EXPECT_EQ(r.ColumnDefault, c.expected.ColumnDefault);
        EXPECT_EQ(r.ColumnRequired, c.expected.ColumnRequired);
        EXPECT_EQ(r.DomainCheck, c.expected.DomainCheck);
        EXPECT_EQ(r.DomainDefault, c.expected.DomainDefault);
        EXPECT_EQ(r.DomainRequired, c.expected.DomainRequired);
        EXPECT_EQ(r.Domain, c.expected.Domain);
    }
}

// A dictionary in memory with the database SHOP, its table ORDERS and the fields AMOUNT, TAX and
// NOTE. None of the fields has an attribute set at first, so each test builds the chains it needs.
class ExplImpChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = TDrStore::Create(QStringLiteral(":memory:"), QStringLiteral("DICT"));
        const TDrObjId db = store->AddObject("DATABASE", {{"NAME", "SHOP"}});
        // Adding an object does not place it anywhere; the relation is what hangs it under its
        // parent. The same goes for the table and its fields.
        store->Relate("DATABASE", store->RootId(), db);
        orders = store->AddObject("TABLE", {{"NAME", "ORDERS"}});
        store->Relate("TABLE", db, orders);
        for (const char* name : {"AMOUNT", "TAX", "NOTE"}) {
            const TDrObjId f = store->AddObject("FIELD", {{"NAME", name}, {"LOGTYPE", "6"}});
            store->Relate("FIELD", orders, f);
        }
        amount = store->FindObject("FIELD", "AMOUNT");
        tax = store->FindObject("FIELD", "TAX");
    }
    // Gives the name of the first set the field uses, or an empty string when it has none.
    QString set(TDrObjId field) { return name(store->Related(field, "EXTFIELD").value(0)); }
    // Goes one step up the chain, from a set to the one it inherits from.
    QString inherits(const QString& set)
    {
        return name(store->Related(store->FindObject("EXTFIELD", set), "INHERITS").value(0));
    }
    QString value(const QString& set, const char* attr)
    {
        return store->Values(store->FindObject("EXTFIELD", set)).value(attr);
    }
    // A null id gives an empty string, so set() and inherits() need no check for a missing
    // relation.
    QString name(TDrObjId id) { return id.IsNull() ? QString() : store->Values(id).value("NAME"); }

    std::unique_ptr<TDrStore> store;
    TDrObjId orders, amount, tax;
};

TEST_F(ExplImpChainTest, AFieldGetsAColumnSetBeforeItsDomainsSet)
{
    // Column and domain both bring values, which calls for a chain of two sets: the field uses
    // ORDERSAMOUNT, and that inherits from MONEY.
    TColumnRules r;
    r.ColumnDefault = QStringLiteral("getdate()");
    r.ColumnRequired = true;
    r.Domain = QStringLiteral("MONEY");
    r.DomainCheck = QStringLiteral("VALUE > 0");
    ApplyColumnRules(*store, orders, amount, r);
    EXPECT_EQ(set(amount), QStringLiteral("ORDERSAMOUNT"));
    EXPECT_EQ(inherits("ORDERSAMOUNT"), QStringLiteral("MONEY"));
    EXPECT_EQ(value("ORDERSAMOUNT", "DEFAULT"), QStringLiteral("getdate()"));
    // The flag is stored as the text "True".
    EXPECT_EQ(value("ORDERSAMOUNT", "REQUIRED"), QStringLiteral("True"));
    EXPECT_EQ(value("MONEY", "SRVCHECK"), QStringLiteral("VALUE > 0"));
    EXPECT_EQ(value("MONEY", "SRVDOMAINNAME"), QStringLiteral("MONEY"));
    // A second field of the domain shares its set; with no values of its
    // own it uses the domain's set directly.
    TColumnRules domainOnly;
    domainOnly.Domain = QStringLiteral("MONEY");
    domainOnly.DomainCheck = QStringLiteral("VALUE > 0");
    ApplyColumnRules(*store, orders, tax, domainOnly);
    EXPECT_EQ(set(tax), QStringLiteral("MONEY"));
    // These are ORDERSAMOUNT and MONEY; the second field added no set.
    EXPECT_EQ(store->Objects("EXTFIELD").size(), 2);
    // Importing again changes nothing.
    const QByteArray before = store->ExportBytes();
    // Repeated in the same order with both kinds of field, with a column set and without, so that
    // neither path may add or rename anything.
    ApplyColumnRules(*store, orders, amount, r);
    ApplyColumnRules(*store, orders, tax, domainOnly);
    EXPECT_EQ(store->ExportBytes(), before);
    // Now TAX has a check of its own: a column set goes before MONEY.
    TColumnRules own = domainOnly;
    own.ColumnCheck = QStringLiteral("TAX < 100");
    ApplyColumnRules(*store, orders, tax, own);
    // TAX already used a set, MONEY, and the new one takes the field's name alone. AMOUNT had none
    // before and got the table's name in front.
    EXPECT_EQ(set(tax), QStringLiteral("TAX"));
    EXPECT_EQ(inherits("TAX"), QStringLiteral("MONEY"));
    EXPECT_EQ(value("TAX", "SRVCHECK"), QStringLiteral("TAX < 100"));
}

TEST_F(ExplImpChainTest, ASharedSetWithOtherValuesIsClonedAndRefusedTextsAreCommentedOut)
{
    // COMMON is used by two fields, so writing AMOUNT's values into it would change TAX as well.
    const TDrObjId shared = store->AddObject("EXTFIELD", {{"NAME", "COMMON"}, {"DEFAULT", "0"}});
    store->Relate("EXTFIELDS", store->RootId(), shared);
    store->Relate("EXTFIELD", amount, shared);
    store->Relate("EXTFIELD", tax, shared);
    TColumnRules r;
    r.ColumnDefault = QStringLiteral("1");
    // Not a valid expression. It must not stop the import: the default next to it is still stored,
    // and the text itself is kept inside a comment.
    r.ColumnCheck = QStringLiteral("AMOUNT >> ) 0");
    ApplyColumnRules(*store, orders, amount, r);
    // AMOUNT moves to a copy under its own name, while TAX stays with COMMON and its default of 0.
    EXPECT_EQ(set(amount), QStringLiteral("AMOUNT"));
    EXPECT_EQ(set(tax), QStringLiteral("COMMON"));
    EXPECT_EQ(value("COMMON", "DEFAULT"), QStringLiteral("0"));
    EXPECT_EQ(value("AMOUNT", "DEFAULT"), QStringLiteral("1"));
    EXPECT_EQ(value("AMOUNT", "SRVCHECK"), QStringLiteral("/*AMOUNT >> ) 0*/"));
    // A name taken by another kind of set gets a number.
    TColumnRules n;
    n.ColumnDefault = QStringLiteral("'x'");
    const TDrObjId taken = store->AddObject("EXTFIELD", {{"NAME", "ORDERSNOTE"}});
    const TDrObjId other = store->AddObject("FIELD", {{"NAME", "ELSEWHERE"}});
    store->Relate("EXTFIELD", other, taken);
    ApplyColumnRules(*store, orders, store->FindObject("FIELD", "NOTE"), n);
    // ORDERSNOTE, the name NOTE's set would get, already belongs to the set of ELSEWHERE, so 1 is
    // appended and that set is left as it is.
    EXPECT_EQ(set(store->FindObject("FIELD", "NOTE")), QStringLiteral("ORDERSNOTE1"));
}

TEST_F(ExplImpChainTest, CheckConstraintsAndDomainsImportIntoTheirObjects)
{
    // The result tells whether a constraint was stored. SYS_C001 and ODD give false and must not
    // appear in the list below.
    EXPECT_TRUE(
        ImportCheckConstraint(*store, orders, "QUILLITE", "POSITIVE", "CHECK (AMOUNT > 0 AND TAX >= 0)", false));
    EXPECT_FALSE(ImportCheckConstraint(*store, orders, "ORACLE", "SYS_C001", "CHECK (AMOUNT IS NOT NULL)", true));
    EXPECT_FALSE(ImportCheckConstraint(*store, orders, "QUILLITE", "ODD", "UNIQUE (AMOUNT)", false));
    // NOPE is no field of ORDERS, so the expression is refused, yet the constraint is kept with
    // its text commented out and the result is still true.
    EXPECT_TRUE(ImportCheckConstraint(*store, orders, "QUILLITE", "BAD", "CHECK (NOPE > 0)", false));
    QStringList found;
    for (const TDrObjId& id : store->Related(orders, "CONSTRAINT"))
        found << name(id) + QLatin1Char('=') + store->Values(id).value("SRVCHECK");
    // The constraints come back in the order in which they were imported.
    EXPECT_EQ(found, QStringList({"POSITIVE=AMOUNT > 0 AND TAX >= 0", "BAD=/*NOPE > 0*/"}));
    // Constraints gone from the server go unless they hold a local check.
    store->SetValues(store->Related(orders, "CONSTRAINT").at(1), {{"LOCCHECK", "AMOUNT < 10"}});
    ImportCheckConstraint(*store, orders, "QUILLITE", "EXTRA", "CHECK (TAX < 5)", false);
    // The list names what the server still has. EXTRA is missing from it and goes; BAD is missing
    // too but stays because of the LOCCHECK it was just given.
    DropGoneConstraints(*store, orders, {"POSITIVE"});
    found.clear();
    for (const TDrObjId& id : store->Related(orders, "CONSTRAINT")) found << name(id);
    EXPECT_EQ(found, QStringList({"POSITIVE", "BAD"}));

    // A domain: made, then updated in place.
    const TDrObjId made =
        ImportDomainRules(*store, "QUILLITE", "STAMPED", "CREATE DOMAIN STAMPED AS TIMESTAMP DEFAULT 'now' NOT NULL");
    EXPECT_EQ(name(made), QStringLiteral("STAMPED"));
    EXPECT_EQ(value("STAMPED", "DEFAULT"), QStringLiteral("getdate()"));
    EXPECT_EQ(value("STAMPED", "REQUIRED"), QStringLiteral("True"));
    EXPECT_EQ(value("STAMPED", "SRVDOMAINNAME"), QStringLiteral("STAMPED"));
    // The same id must come back: a new object would leave fields related to the old one behind.
    EXPECT_EQ(ImportDomainRules(*store, "QUILLITE", "STAMPED", "CREATE DOMAIN STAMPED AS INTEGER CHECK (VALUE > 1)"),
              made);
    EXPECT_EQ(value("STAMPED", "SRVCHECK"), QStringLiteral("VALUE > 1"));
    // The second text has no DEFAULT, so the earlier getdate() is removed. An import replaces the
    // values rather than adding to them.
    EXPECT_EQ(value("STAMPED", "DEFAULT"), QString());
}

} // namespace
