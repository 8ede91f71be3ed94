/*
 * Checks how scripts are cut into statements and how the small text helpers treat their edge
 * cases. A scanner is configured first with delimiters, quotes, escapes and comments, then given a
 * text, then read until nothing is left. Positions in the scanner and in its messages count from
 * 1, and several expectations depend on that. The last test compares the statement ends with
 * SQLite's own judgement, where that library is available.
 */
#include "classicdbbrowser/ExplMisc.h"
#include "classicdbbrowser/DbExplIF.h"

#include "RaisedText.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_SQLITE3
#include <sqlite3.h>
#endif

using namespace ExplMisc;

namespace {

// SetText starts the scanner over, so one scanner can serve several scripts. It is passed by
// reference so that the caller can still ask for its Location afterwards. An error from GetStmt
// passes through, and the statements collected so far are lost.
QList<QByteArray> statements(TScanner& s, const QByteArray& script)
{
    s.SetText(script);
    QList<QByteArray> out;
    while (s.Within()) out << s.GetStmt();
    return out;
}

TScanner sqlScanner()
{
    TScanner s;
    s.SetStmtDelimit(';');
    s.SetEscapeQuote(true);
    // Each entry is an opening and a closing mark separated by a comma. The first has nothing
    // after its comma, and such a comment ends at the line break.
    s.SetComments({"--,", "/*,*/"});
    return s;
}

using classictest::raised;

TEST(ExplMiscTest, StatementsAtDelimiters)
{
    TScanner s = sqlScanner();
    EXPECT_EQ(statements(s, "insert into t values ('a;b');"), QList<QByteArray>({"insert into t values ('a;b')"}));
    // The delimiter and the blanks around a statement are dropped, but comments stay in the text.
    // The semicolon inside each comment is passed over.
    EXPECT_EQ(statements(s, "select 1 /* ; */ ; select 2 -- ;\n;"),
              QList<QByteArray>({"select 1 /* ; */", "select 2 -- ;"}));
    // The doubled quote does not close the string, so the semicolon after it is still quoted. The
    // last statement needs no delimiter.
    EXPECT_EQ(statements(s, "select 'it''s;' ; x"), QList<QByteArray>({"select 'it''s;'", "x"}));
    // A script that ends inside a line comment ends its last statement there.
    EXPECT_EQ(statements(s, "a; b -- tail ;"), QList<QByteArray>({"a", "b -- tail ;"}));
    // Location is -1 once the text is used up.
    EXPECT_EQ(s.Location(), -1);

    // GO lines, in any case; on the last line only with a line break after it.
    TScanner go;
    go.SetLineDelimit("go");
    EXPECT_EQ(statements(go, "select 1\nGO\nselect 2\ngo"), QList<QByteArray>({"select 1", "select 2\ngo"}));
    EXPECT_EQ(statements(go, "select 1\r\nGo\r\nselect 2\ngo\n"), QList<QByteArray>({"select 1", "select 2"}));
    // The delimiter has to fill its line: gogo and gone merely contain or begin with it.
    EXPECT_EQ(statements(go, "select gogo\ngone\n"), QList<QByteArray>({"select gogo\ngone"}));
    TScanner dashes;
    dashes.SetLineDelimit("---");
    EXPECT_EQ(statements(dashes, "a\n---\nb"), QList<QByteArray>({"a", "b"}));

    // An escaped delimiter does not end a statement; GetStmt keeps the escape.
    TScanner esc;
    esc.SetStmtDelimit(';');
    esc.SetEscape('\\');
    EXPECT_EQ(statements(esc, "a\\;b;c"), QList<QByteArray>({"a\\;b", "c"}));
    esc.SetText("a\\;b;c");
    EXPECT_EQ(esc.GetText(CharSet(";")), "a;b"); // ScanUntil removes it
    // GetText stops on the delimiter without passing it. Counting from 1, the characters are a,
    // backslash, semicolon, b, semicolon, so the free semicolon is number 5.
    EXPECT_EQ(esc.Location(), 5);
}

TEST(ExplMiscTest, UnclosedQuotesAndCommentsNameWhatIsMissing)
{
    TScanner s = sqlScanner();
    // The number is the position of the opening mark, not of the end of the text: select takes 1
    // to 6, the blank is 7 and the quote is 8.
    EXPECT_EQ(raised([&] { statements(s, "select 'abc"); }), "A closing ' is missing after character 8");
    EXPECT_EQ(raised([&] { statements(s, "x;\n/* never"); }), "A closing */ is missing after character 4");
    EXPECT_EQ(raised([&] { statements(s, "a \"b"); }), "A closing \" is missing after character 3");
    s.SetText("abc");
    // GetText insists on finding one of the given characters and quotes the remaining text when it
    // cannot.
    EXPECT_EQ(raised([&] { s.GetText(CharSet(",")); }), "Mapping error: Token not found: abc");
    s.SetText("  abc,de");
    // GetToken skips the leading blanks and moves past the comma, so the next read starts at de.
    EXPECT_EQ(s.GetToken(CharSet(",")), "abc");
    // A NUL in the set lets the end of the text count as a match. The array is built by length
    // because a string literal would be cut off at the NUL.
    EXPECT_EQ(s.GetText(CharSet(QByteArray(1, '\0'))), "de");
    s.SetText("'x''y' rest");
    EXPECT_EQ(s.GetQuoted(), "x''y");
}

TEST(ExplMiscTest, TextRoutines)
{
    // Empty parts are kept at the front and in the middle, but a trailing delimiter adds none.
    EXPECT_EQ(DelimList(",a,,b,", ","), QStringList({"", "a", "", "b"}));
    EXPECT_EQ(DelimList("", ","), QStringList());
    EXPECT_EQ(DelimList("a;b,c", ",;"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(UnDelimList({"a", "", "b"}, QLatin1Char(',')), "a,,b");
    EXPECT_EQ(CharToStr(QLatin1Char(' ')), "#32");
    EXPECT_EQ(CharToStr(QChar(0)), "#0");
    EXPECT_EQ(CharToStr(QLatin1Char(';')), ";");
    EXPECT_EQ(StrToChar("#32"), QLatin1Char(' '));
    EXPECT_EQ(StrToChar("#$41"), QLatin1Char('A'));
    EXPECT_EQ(StrToChar("'x'"), QLatin1Char('x'));
    EXPECT_EQ(StrToChar(";"), QLatin1Char(';'));
    EXPECT_EQ(StrToChar(""), QChar(0));
    // Text that is neither a code, a quoted character nor a single character gives the zero
    // character, the same as empty text.
    EXPECT_EQ(StrToChar("ab"), QChar(0));
    EXPECT_EQ(NameOf("a=b=c"), "a");
    EXPECT_EQ(ValueOf("a=b=c"), "b=c");
    EXPECT_EQ(ValueOf("abc"), "");
    // The split is at the last dot, so a schema stays with the table; NameOf and ValueOf split at
    // the first equals sign.
    EXPECT_EQ(TableOf("s.t.c"), "s.t");
    EXPECT_EQ(ColumnOf("s.t.c"), "c");
    EXPECT_EQ(TableOf("c"), "");
    QString args = "ftString:20:x";
    // Takes the first argument off the variable itself, leaving the rest for the next call.
    EXPECT_EQ(NextArgOf(args), "ftString");
    EXPECT_EQ(args, "20:x");
    EXPECT_EQ(DQuote("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(DeDQuote("\"a\"\"b\""), "a\"b");
    EXPECT_EQ(DeDQuote("plain"), "plain");
    EXPECT_EQ(StringOrd("DATASET", {"System", "Dataset"}), 1);
    EXPECT_EQ(raised([] { StringOrd("x", {"a"}); }), "Mapping error: x not found in AnsiString list");
    // The position counts from 1: x is 1, the line break 2 and g is 3. The last argument ignores
    // case.
    EXPECT_TRUE(Match("GO", "x\ngo", 3, true));
    EXPECT_FALSE(Match("GO", "x\ngo", 3, false));
    EXPECT_FALSE(Match("GO", "x\ngo", 4, true));
    // Position 0 lies before the text, so it does not match even though the text does.
    EXPECT_FALSE(Match("GO", "go", 0, true));
}

TEST(ExplMiscTest, BoundariesAgreeWithSqliteComplete)
{
#ifndef KX_HAVE_SQLITE3
    GTEST_SKIP() << "SQLite (libsqlite3-dev) is not installed: the boundary table needs sqlite3_complete()";
#else
    // None of these scripts creates a trigger, because sqlite3_complete does not take the
    // semicolons inside a trigger body as ends.
    const QByteArray scripts[] = {
        "create table t (a text, b int);\ninsert into t values ('x;y', 1);\nselect * from t;",
        "select 'it''s; fine'; select \"a;b\" from t;",
        "select 1; -- a comment; with a semicolon\nselect 2 /* block; comment */;",
        "/* lead; */ select 3;;select 4 -- tail; to the end",
        "update t set a = 'multi\nline;' where b = 2;\n\n;",
    };
    for (const QByteArray& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        TScanner s = sqlScanner();
        s.SetText(script);
        // Where each statement ends (the delimiter's 0-based index).
        QList<int> ours;
        while (s.Within()) {
            s.GetStmt();
            // Location is one past the delimiter and counts from 1, hence the 2. In select 1; the
            // semicolon has index 8 and Location is 10. Values that are not positive mean the text
            // ended without a delimiter.
            if (s.Location() > 0) ours << s.Location() - 2;
        }
        // Every ";" ends a statement exactly when SQLite finds the text from
        // the previous end up to it complete.
        int previous = -1;
        for (int i = 0; i < script.size(); ++i) {
            if (script.at(i) != ';') continue;
            // Runs from just after the previous end up to and including this semicolon. With
            // previous at -1 and i at 8 it takes the first 9 characters.
            const QByteArray piece = script.mid(previous + 1, i - previous);
            const bool complete = sqlite3_complete(piece.constData()) != 0;
            EXPECT_EQ(ours.contains(i), complete) << "at " << i << ": " << piece.toStdString();
            // Moves on only at a real end. After a semicolon within a string or comment the piece
            // keeps growing from the same start.
            if (complete) previous = i;
        }
    }
#endif
}

} // namespace
