// Tests of the code-query service: the methods table of a unit, found with
// the queries a command runs (the cursor's row in a range, the counterpart
// by qualified name bound as a parameter).
#include "ornithhostcore/PascalCodeQuery.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const kCodeQueryUnit = R"(unit Q;
interface
type
  TA = class
    procedure Run(const X: Integer; Y: string);
    function Get: Integer; overload;
    function Get(I: Integer): Integer; overload;
  end;
function Twice(N: Integer): Integer;
implementation
procedure TA.Run(const X: Integer; Y: string);
begin
end;
function TA.Get: Integer;
begin
end;
function TA.Get(I: Integer): Integer;
begin
  Result := I;
end;
function Twice(N: Integer): Integer;
begin
  Result := N * 2;
end;
end.
)";

} // namespace

TEST(PascalCodeQueryTest, MethodsTableRowsAndAttributes)
{
    TPasCodeQuery cq(QString::fromUtf8(kCodeQueryUnit));
    ASSERT_TRUE(cq.IsOpen());
    // The query has to be bound to the service's own connection; a default QSqlQuery would use the
    // application's default database.
    QSqlQuery q(cq.Database());
    // Each method here starts on a line of its own, so sorting by start_line gives one fixed
    // order.
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT name, qualified_name, start_line, start_col, end_line, end_col, attributes, "
                              "symbol_subtype FROM methods ORDER BY start_line")));
    QStringList rows;
    // The attributes come as one name=value pair per line; the newlines become commas so that each
    // method fits in a single string.
    while (q.next())
        rows << QStringLiteral("%1|%2|%3:%4-%5:%6|%7|%8")
                    .arg(q.value(0).toString(), q.value(1).toString())
                    .arg(q.value(2).toInt())
                    .arg(q.value(3).toInt())
                    .arg(q.value(4).toInt())
                    .arg(q.value(5).toInt())
                    .arg(q.value(6).toString().replace(u'\n', u','))
                    .arg(q.value(7).toInt());
    // Columns count from 1 and the end column lies just past the last character. In row one the
    // parameter list opens at 18 and ends at 47, after ")", and the declaration ends at 48, after
    // ";". Interface rows carry subtype 4 and implementation rows 5, the latter reaching to the
    // closing "end;". Get without parameters has no Params attributes.
    EXPECT_EQ(rows, QStringList({
                        "Run|TA.Run|5:5-5:48|ParamsStartLine=5,ParamsStartCol=18,ParamsEndLine=5,ParamsEndCol=47|4",
                        "Get|TA.Get|6:5-6:37|ReturnType=Integer|4",
                        "Get|TA.Get|7:5-7:49|ParamsStartLine=7,ParamsStartCol=17,ParamsEndLine=7,ParamsEndCol=29,"
                        "ReturnType=Integer|4",
                        "Twice|Twice|9:1-9:37|ParamsStartLine=9,ParamsStartCol=15,ParamsEndLine=9,ParamsEndCol=27,"
                        "ReturnType=Integer|4",
                        "Run|TA.Run|11:1-13:4|ParamsStartLine=11,ParamsStartCol=17,ParamsEndLine=11,ParamsEndCol=46|5",
                        "Get|TA.Get|14:1-16:4|ReturnType=Integer|5",
                        "Get|TA.Get|17:1-20:4|ParamsStartLine=17,ParamsStartCol=16,ParamsEndLine=17,ParamsEndCol=28,"
                        "ReturnType=Integer|5",
                        "Twice|Twice|21:1-24:4|ParamsStartLine=21,ParamsStartCol=15,ParamsEndLine=21,ParamsEndCol=27,"
                        "ReturnType=Integer|5",
                    }));
}

TEST(PascalCodeQueryTest, CounterpartByBoundQualifiedName)
{
    TPasCodeQuery cq(QString::fromUtf8(kCodeQueryUnit));
    QSqlQuery q(cq.Database());
    struct Want {
        const char* Name;
        int Count;
    } wants[] = {{"TA.Run", 1}, {"TA.Get", 2}, {"Twice", 1}, {"x\" OR \"1\"=\"1", 0}};
    // TA.Get counts two because of its overloads. The quoted text counts zero because a bound
    // value is compared as data and not read as SQL.
    for (const Want& w : wants) {
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM (SELECT name FROM methods WHERE symbol_subtype = ? AND qualified_name = ?)"));
        // Values are bound by position, so the subtype must come before the name, as in the
        // statement.
        q.addBindValue(PasSymbolDeclaration);
        q.addBindValue(QString::fromUtf8(w.Name));
        ASSERT_TRUE(q.exec());
        // COUNT(*) yields one row even when nothing matches, so next() must succeed for the zero
        // case too.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), w.Count) << w.Name;
    }
}
