// The source tokenizer: language rules, searches, token steps, literals and
// comments, edits, states, code pages and error reports.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxZazaRaze.h"

#include "hostcore/Settings.h"
#include "loom/Dialogs.h"
#include "rtl/ObjectStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives a parser position as a zero-based offset, with -1 for a null position, so a failed search
// shows up as -1. Arguments are evaluated before the body runs, so after an edit such as Insert
// the start of the text is read once the edit is done. The pointer must belong to p's own text.
int offsetOf(TZazaRazeer& p, const char* pos) { return pos ? static_cast<int>(pos - p.MemStart()) : -1; }

// Loads text under the rules of fileName's extension.
void load(TZazaRazeer& p, const char* fileName, const QByteArray& text, bool wholeWords = true)
{
    // The text is passed without a length, so it ends at its first NUL byte. A failed ASSERT in a
    // helper returns from the helper alone; the calling test is marked failed but runs on.
    ASSERT_NE(p.InitParser(QString::fromLatin1(fileName), wholeWords, text.constData()), nullptr);
}

TEST(ZazaRazeer, PascalCommentsHideWordsUntilSearchedIn)
{
    TZazaRazeer p;
    load(p, "u.pas", "x { begin } (* begin *) // begin\nbegin end");
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("begin", nullptr, false, false, false)), 33);
    EXPECT_EQ(p.TokenLineNum(), 2);
    EXPECT_EQ(p.CurrToken(), QByteArray("begin"));
    // ForceDefault changes the value that RestoreDefaults applies, so the restore has to follow
    // before the search sees it. The same restore moves the parser back to the start.
    p.ForceDefault("SearchInComments", true);
    p.RestoreDefaults();
    // The upper-case word matches the lower-case text because Pascal rules ignore case. Offset 4
    // is the word inside the braces, the first of the hidden ones.
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("BEGIN", nullptr, false, false, false)), 4);
    EXPECT_TRUE(p.IsInComment());
    EXPECT_EQ(p.CurrComment(), QByteArray("{"));
}

// The doubled quote in 'it''s a word' stands for one quote character and does not close the
// literal, so "word" at offset 14 is still inside it.
TEST(ZazaRazeer, LiteralsHideWordsUntilSearchedIn)
{
    TZazaRazeer p;
    load(p, "u.pas", "s := 'it''s a word'; t := 1;");
    EXPECT_EQ(p.FindSingleToken("word", nullptr, false, false, false), nullptr);
    // A failed search leaves no current position, so the defaults are restored before the next
    // search can start from the top.
    EXPECT_EQ(p.TokenLoc(), nullptr);
    p.RestoreDefaults();
    p.SetSearchInQuotes(true);
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("word", nullptr, false, false, false)), 14);
    EXPECT_TRUE(p.IsInQuotes());
    EXPECT_EQ(p.QuoteCharType, '\'');
    // TokenIndex counts from one: the match at offset 14 has index 15.
    EXPECT_EQ(p.TokenIndex(), 15);
}

// The word FOO stands at offsets 8 and 41 in directives, at 17 in a comment within a directive,
// and at 49 in plain code. Each search flag decides which of these is found first.
TEST(ZazaRazeer, CDirectivesAndContinuedLines)
{
    TZazaRazeer p;
    load(p, "a.h", "#define FOO 1 /* FOO */\n#define BAR \\\r\n  FOO\nint FOO;");
    // The directive is skipped up to its comment, which is skipped too.
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("FOO", nullptr, false, false, false)), 49);
    EXPECT_EQ(p.TokenLineNum(), 4);
    p.RestoreDefaults();
    p.SetSearchInComments(true);
    // Opening comments does not open directives: the FOO at 8 is passed over and the one in the
    // comment at 17 is found.
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("FOO", nullptr, false, false, false)), 17);
    p.RestoreDefaults();
    p.SetSearchInDirectives(true);
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("FOO", nullptr, false, false, false)), 8);
    EXPECT_TRUE(p.IsInDirective());
}

// Checks what counts as a word boundary under each set of rules. The underscore belongs to a word
// in C but separates words in plain text, so "my" is found inside "my_var" at offset 2 of a.txt,
// while in a.c the search goes on to the separate "my" at offset 9.
TEST(ZazaRazeer, WholeWordsPerLanguage)
{
    struct Case {
        const char* file;
        QByteArray text;
        QByteArray word;
        int offset;
    };
    // In the Pascal row, "TForm1" and "Form1" both contain the word but have further word
    // characters beside it, so only the last one at offset 13 counts. The "+=" row shows that an
    // operator needs no blanks around it.
    const Case cases[] = {
        {"u.pas", "TForm1 Form1 Form", "Form", 13},
        {"a.txt", "x my_var", "my", 2},
        {"a.c", "x my_var my", "my", 9},
        {"a.c", "a_b ab", "ab", 4},
        {"a.txt", "Form:=1", "Form", 0},
        {"a.c", "x+=1", "+=", 1},
    };
    for (const Case& c : cases) {
        // A fresh parser per row keeps the position and the language rules of one row out of the
        // next.
        TZazaRazeer p;
        load(p, c.file, c.text);
        EXPECT_EQ(offsetOf(p, p.FindSingleToken(c.word, nullptr, false, false, false)), c.offset) << c.text.constData();
    }
}

// The whole message is compared, so a changed line break or field order fails here. The line
// number and line text are those of the line where the literal opens, not of the end of the text.
TEST(ZazaRazeer, UnterminatedLiteralTexts)
{
    TZazaRazeer p;
    load(p, "unit1.pas", "a\r\nb := 'open\r\nc");
    try {
        p.FindSingleToken("c", nullptr, false, false, false);
        FAIL() << "no error";
    } catch (const EQuoteError& e) {
        // The Pascal message carries a code page line, which the C message further down does not
        // have.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unterminated string in file.\r\n\r\nFile = unit1.pas\r\nCode Page = 1252\r\n"
                                 "Line #2\r\nLine = b := 'open\r\n\r\n"));
    }
    // Without ShowErrors the search just fails.
    p.RestoreDefaults();
    p.SetShowErrors(false);
    EXPECT_EQ(p.FindSingleToken("c", nullptr, false, false, false), nullptr);

    TZazaRazeer c;
    load(c, "m.c", "x \"open\ny");
    try {
        // The second token is the open literal itself, so a token step reports the same error as a
        // search does.
        c.NextToken_SkippingComments(2);
        FAIL() << "no error";
    } catch (const EQuoteError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Unterminated string in file.\r\n\r\nFile = m.c\r\nLine #1\r\nLine = x \"open\r\n\r\n"));
    }
    // Inside a directive a line feed ends the literal.
    TZazaRazeer d;
    load(d, "m.c", "#include \"a\nint y;");
    // The literal opened on the #include line is closed by the line feed at offset 11, so the code
    // after it is seen again and y is found at 16 without an error.
    EXPECT_EQ(offsetOf(d, d.FindSingleToken("y", nullptr, false, false, false)), 16);
}

// With literals opened to the search, the end of 'a' must still be noticed. Otherwise the comment
// after it would be read as part of the literal, and the x at offset 11 would be found.
TEST(ZazaRazeer, CharLiteralThenComment)
{
    TZazaRazeer p;
    load(p, "a.c", "c = 'a' /* x */ y;");
    p.SetSearchInQuotes(true);
    EXPECT_EQ(p.FindSingleToken("x", nullptr, false, false, false), nullptr);
    p.RestoreDefaults();
    // RestoreDefaults also drops the flag set before it, so it is set again for the second search.
    p.SetSearchInQuotes(true);
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("y", nullptr, false, false, false)), 16);
    EXPECT_FALSE(p.IsInQuotes());
}

// A quote between digits is a separator. The text has three of them, an odd number: taken as
// literal quotes they would pair up wrongly, leave the x of 'x' exposed, and let the last quote of
// u8'q' open a literal that hides z.
TEST(ZazaRazeer, DigitSeparatorsOpenNoLiteral)
{
    TZazaRazeer p;
    load(p, "a.hpp", "int a = 0x1'0000, b = 1'000'000; char c = 'x'; u8'q'; z");
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("z", nullptr, false, false, false)), 54);
    p.RestoreDefaults();
    EXPECT_EQ(p.FindSingleToken("x", nullptr, false, false, false), nullptr); // inside the literal

    // Raw strings hold quotes and line ends.
    TZazaRazeer r;
    // The delimiter of the first raw string is x, so the )" at offset 23 does not close it; only
    // )x" at 27 does. The second has an empty delimiter and a prefix before its R.
    load(r, "a.cpp", "auto s = R\"x(a \" ' \r\n b)\" c)x\"; auto t = u8R\"(q)\"; end");
    EXPECT_EQ(offsetOf(r, r.FindSingleToken("end", nullptr, false, false, false)), 51);
    EXPECT_EQ(r.TokenLineNum(), 2);
    // The search starts again from the top of the text, yet b at offset 22 is not found, because
    // it lies within the raw string.
    EXPECT_EQ(offsetOf(r, r.FindSingleToken("b", r.MemStart(), false, false, false)), -1);

    // Token steps restart their searches at the quote: the look back still
    // sees the number and the prefix.
    for (const char* file : {"a.hpp", "b.cpp"}) {
        TZazaRazeer w;
        load(w, file, "x = 0x1'0000; s = R\"(it's)\"; y");
        // The size limit in the loop condition stops a parser that no longer advances, so a fault
        // there fails the comparison instead of hanging the run.
        QByteArrayList tokens;
        while (w.NextToken(1, false, false, false) && tokens.size() < 20) tokens << w.CurrToken();
        // The separator comes out as a token of its own and does not swallow the rest of the line.
        // The raw string is stepped over as a whole, with the semicolon that touches it in the
        // same token.
        EXPECT_EQ(tokens, (QByteArrayList{"x", "=", "0x1", "'", "0000", ";", "s", "=", "R", "\"(it's)\";", "y"}));
    }
}

// Covers the plain step, which returns comments as tokens, and the two steps that leave them out,
// one for C and one for Pascal.
TEST(ZazaRazeer, TokenSteps)
{
    TZazaRazeer p;
    load(p, "u.pas", "a:=b; { c } 'q r' x");
    struct Step {
        QByteArray token;
        TTokenType type;
    };
    // An operator such as := is one token, and a comment or a literal is one token with its blanks
    // and delimiters. All of these are typed as non-identifiers.
    const Step steps[] = {{"a", ttIdentifier},    {":=", ttNonIdentifier},    {"b", ttIdentifier},
                          {";", ttNonIdentifier}, {"{ c }", ttNonIdentifier}, {"'q r'", ttNonIdentifier},
                          {"x", ttIdentifier}};
    for (const Step& s : steps) {
        ASSERT_NE(p.NextToken(1, false, false, false), nullptr) << s.token.constData();
        EXPECT_EQ(p.CurrToken(), s.token);
        EXPECT_EQ(p.TokenType(), s.type);
    }
    EXPECT_EQ(p.NextToken(1, false, false, false), nullptr);
    // Running out of text is told by a null result together with the type ttEOF.
    EXPECT_EQ(p.TokenType(), ttEOF);

    // Under plain text the underscore is a token of its own.
    TZazaRazeer plain;
    load(plain, "a.txt", "my_var x\n");
    QByteArrayList words;
    while (plain.NextToken(1, false, false, false) && words.size() < 10) words << plain.CurrToken();
    EXPECT_EQ(words, (QByteArrayList{"my", "_", "var", "x"}));

    TZazaRazeer c;
    load(c, "a.c", "/* lead */ int  x = \"s\\\"t\"; // tail\r\n y");
    QByteArrayList tokens;
    while (c.NextToken_SkippingComments(1)) tokens << c.CurrToken();
    // The escaped quote does not end the C literal. Here the semicolon after the literal is a
    // token of its own, unlike in the plain step over a raw string above.
    EXPECT_EQ(tokens, (QByteArrayList{"int", "x", "=", "\"s\\\"t\"", ";", "y"}));

    TZazaRazeer q;
    load(q, "u.pas", "(* a *) s := 'it''s'; { b } // c\r\nz");
    tokens.clear();
    while (q.NextToken_SkippingPASComments(1)) tokens << q.CurrToken();
    EXPECT_EQ(tokens, (QByteArrayList{"s", ":=", "'it''s'", ";", "z"}));
    EXPECT_EQ(q.TokenLineNum(), 2);
}

// NextString returns a literal with its quotes and doubled quotes untouched. The first argument of
// NextComment decides whether the comment marks are stripped: (*x*) gives x, while {y} stays
// whole.
TEST(ZazaRazeer, StringsAndComments)
{
    TZazaRazeer p;
    load(p, "u.pas", "x := 'a''b' + (*x*) {y} // z\r\n");
    EXPECT_EQ(p.NextString(false, false, false), QByteArray("'a''b'"));
    // For a string the bounds are the zero-based offsets of its two quotes, 5 and 10.
    EXPECT_EQ(p.BlockBegin(), 5);
    EXPECT_EQ(p.BlockEnd(), 10);
    p.RestoreDefaults();
    EXPECT_EQ(p.NextComment(true, false, false, false), QByteArray("x"));
    EXPECT_EQ(p.NextComment(false, false, false, false), QByteArray("{y}"));
    // For a comment the bounds count from one: the braces stand at offsets 20 and 22 and are given
    // as 21 and 23.
    EXPECT_EQ(p.BlockBegin(), 21);
    EXPECT_EQ(p.BlockEnd(), 23);
    // A line comment ends at the line feed, so the carriage return before it stays in the text.
    EXPECT_EQ(p.NextComment(true, false, false, false), QByteArray(" z\r"));
    // No comment is left at this point, and with a true third argument that raises an exception.
    EXPECT_THROW(p.NextComment(true, false, true, false), Exception);

    TZazaRazeer c;
    load(c, "a.c", "f(\"x\\\"y\", 'q') /* c */");
    EXPECT_EQ(c.NextString(false, false, false), QByteArray("\"x\\\"y\""));
    EXPECT_EQ(c.NextComment(false, false, false, false), QByteArray("/* c */"));
}

// A search for several words stops at the match that comes first in the text, whatever the order
// of the list. ArrayIndex then tells which entry matched: "procedure" at offset 0 is entry 1.
TEST(ZazaRazeer, SearchArraysAndEmptyStrings)
{
    TZazaRazeer p;
    load(p, "u.pas", "procedure P; function F;");
    EXPECT_EQ(offsetOf(p, p.FindToken({"function", "procedure"}, nullptr, false, false, false)), 0);
    EXPECT_EQ(p.ArrayIndex(), 1);
    // Starting one character past the last match keeps "procedure" from being found again.
    EXPECT_EQ(offsetOf(p, p.FindToken({"function", "procedure"}, p.TokenLoc() + 1, false, false, false)), 13);
    EXPECT_EQ(p.ArrayIndex(), 0);
    // One empty entry is enough to reject the whole list, even behind a usable one.
    EXPECT_THROW(p.FindToken({"x", ""}, nullptr, false, false, false), EEmptyString);

    // Before the first InitParser errors are not reported.
    TZazaRazeer none;
    EXPECT_EQ(none.FindSingleToken("x", nullptr, false, false, false), nullptr);
    none.SetShowErrors(true);
    try {
        none.FindSingleToken("x", nullptr, false, false, false);
        FAIL();
    } catch (const EInitNotCalled& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("InitParser has not been called."));
    }
}

// The edits build on one another, so each offset refers to the text the previous edit left behind.
TEST(ZazaRazeer, EditsAndPositions)
{
    TZazaRazeer p;
    load(p, "a.txt", "hello world");
    // The comma goes in at 5 and the blank moves to 6; the position returned is 7, the start of
    // "world".
    EXPECT_EQ(offsetOf(p, p.Insert(5, ",")), 7);
    EXPECT_EQ(QByteArray(p.MemStart()), QByteArray("hello, world"));
    EXPECT_EQ(offsetOf(p, p.Replace(0, 5, "HELLO!")), 6);
    EXPECT_EQ(QByteArray(p.MemStart()), QByteArray("HELLO!, world"));
    // Removing the comma gives 6, which is now the blank after "HELLO!".
    EXPECT_EQ(offsetOf(p, p.Delete(6, 1)), 6);
    // The capital O in "HELLO!" is kept and the small o in "world" is replaced. Afterwards the
    // position is back at the start of the text.
    EXPECT_EQ(offsetOf(p, p.Replace("o", "0", true)), 0);
    EXPECT_EQ(QByteArray(p.MemStart()), QByteArray("HELLO! w0rld"));
    // An insertion at the end leaves the position on the terminator.
    EXPECT_EQ(offsetOf(p, p.Insert(12, "!")), 13);
    EXPECT_EQ(p.TokenLineNum(), 1);
    EXPECT_TRUE(p.CurrToken().isEmpty());
}

// SaveState keeps the position at b, and its true argument then puts the parser back at the start,
// which is why a step of three reaches c. RestoreState(-1) takes the latest saved state and
// returns to b.
TEST(ZazaRazeer, StatesAndDefaults)
{
    TZazaRazeer p;
    load(p, "u.pas", "a b c");
    p.NextToken(2, false, false, false);
    ASSERT_EQ(p.CurrToken(), QByteArray("b"));
    const int saved = p.SaveState(true); // back at the defaults
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(p.TokenLoc(), p.MemStart());
    p.NextToken(3, false, false, false);
    EXPECT_EQ(p.CurrToken(), QByteArray("c"));
    EXPECT_EQ(p.RestoreState(-1), 1);
    EXPECT_EQ(p.CurrToken(), QByteArray("b"));
    // The default state stays.
    EXPECT_EQ(p.RestoreState(-1), 1);
    EXPECT_EQ(p.RestoreDefaults(), 1);
    EXPECT_EQ(p.TokenLoc(), p.MemStart());
    p.TermParser(QString());
    // After TermParser no state is left, not even the default one, so the result is 0.
    EXPECT_EQ(p.RestoreState(-1), 0);
}

// The language flags exclude one another: switching Pascal on switches C++ off, and switching
// source code off clears Pascal too. A real switch also resets the rules that depend on the
// language.
TEST(ZazaRazeer, LanguageSwitches)
{
    TZazaRazeer p;
    load(p, "a.c", "x");
    EXPECT_TRUE(p.IsCPP());
    EXPECT_TRUE(p.CaseSens());
    p.SetCaseSens(false);
    p.SetIsCPP(true); // no change: nothing reset
    EXPECT_FALSE(p.CaseSens());
    p.SetIsPascal(true);
    EXPECT_FALSE(p.IsCPP());
    EXPECT_TRUE(p.SkipFormatSequences());
    EXPECT_FALSE(p.SkipEscSequences());
    p.SetIsSourceCode(false);
    EXPECT_FALSE(p.IsPascal());

    // Extensions from the tokenizer's settings.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\ZazaRaze"), true));
    // The list is split at semicolons. Blanks around an entry, a leading dot and letter case make
    // no difference, so " ornx " matches a.ornx and ".PASX" matches a.pasx.
    reg.WriteString(QStringLiteral("Pascal"), QStringLiteral(" ornx ; .PASX"));
    reg.WriteString(QStringLiteral("CPP"), QStringLiteral("cxx"));
    struct Case {
        const char* file;
        bool pascal, cpp;
    };
    // The .OFM row is in neither list written above, yet it is taken as Pascal; .txt stays plain
    // text.
    for (const Case& c : {Case{"a.ornx", true, false}, Case{"a.pasx", true, false}, Case{"a.CXX", false, true},
                          Case{"a.txt", false, false}, Case{"a.OFM", true, false}}) {
        TZazaRazeer q;
        load(q, c.file, "x");
        EXPECT_EQ(q.IsPascal(), c.pascal) << c.file;
        EXPECT_EQ(q.IsCPP(), c.cpp) << c.file;
    }
}

// An unknown code page is ignored and the current one stays. The lead byte table must follow each
// change: 0x82 is a lead byte under 932 and not under 1252.
TEST(ZazaRazeer, CodePagesAndLeadBytes)
{
    TZazaRazeer p;
    EXPECT_EQ(p.CodePage(), 1252);
    p.SetCodePage(99999);
    EXPECT_EQ(p.CodePage(), 1252);
    p.SetCodePage(932);
    EXPECT_EQ(p.CodePage(), 932);
    EXPECT_TRUE(p.LeadBytes().test(0x82));
    p.SetCodePage(1252); // the previous one: a swap
    EXPECT_EQ(p.CodePage(), 1252);
    EXPECT_FALSE(p.LeadBytes().test(0x82));
    p.SetCodePage(932);
    // A trail byte that equals a quote does not end a literal.
    load(p, "u.pas", "s := '\x83\x27'; t");
    // Sets the page again after the load, so that the search runs under 932. If the trail byte at
    // offset 7 closed the literal, the real closing quote at 8 would open a new one and hide the t
    // at 11.
    p.SetCodePage(932);
    EXPECT_EQ(offsetOf(p, p.FindSingleToken("t", nullptr, false, false, false)), 11);
}

// Writes one form layout as binary, text and resource. Each must load as the same text and, once
// edited, be written back in the form it had before.
TEST(ZazaRazeer, FilesAndFormLayouts)
{
    kx::DialogScript::clear();
    QTemporaryDir dir;
    const QByteArray text = "object Form1: TForm1\r\n  Caption = 'Hi'\r\nend\r\n";
    const QString bin = dir.filePath(QStringLiteral("a.ofm"));
    const QString txt = dir.filePath(QStringLiteral("b.ofm"));
    const QString res = dir.filePath(QStringLiteral("c.xfm"));
    for (const auto& [name, bytes] :
         {std::pair{bin, ObjectTextToBinary(text)}, std::pair{txt, text}, std::pair{res, ObjectTextToResource(text)}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    for (const QString& name : {bin, txt, res}) {
        // The bytes are read before the parser runs, because TermParser overwrites the same file.
        const QByteArray before = [&] {
            QFile f(name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TZazaRazeer p;
        ASSERT_NE(p.InitParser(name, true, nullptr), nullptr);
        EXPECT_EQ(QByteArray(p.MemStart()), text);
        EXPECT_TRUE(p.IsPascal());
        p.Replace("'Hi'", "'Ho'", false);
        p.TermParser(name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray after = f.readAll();
        EXPECT_EQ(TestStreamFormat(after), TestStreamFormat(before)) << name.toStdString();
        EXPECT_EQ(after.startsWith(kFilerSignature), before.startsWith(kFilerSignature));
        TStreamOriginalFormat fmt;
        EXPECT_TRUE(ObjectResourceToText(after, fmt).contains("'Ho'"));
    }
    TZazaRazeer p;
    // Errors are off until the first InitParser, so they are switched on here to get the message.
    // A missing file is reported through a dialog and a null result, not an exception.
    p.SetShowErrors(true);
    EXPECT_EQ(p.InitParser(dir.filePath(QStringLiteral("missing.pas")), true, nullptr), nullptr);
    ASSERT_EQ(kx::DialogScript::asked().size(), 1);
    EXPECT_TRUE(kx::DialogScript::asked()[0].text.startsWith(QStringLiteral("File not found: ")));
}

// Offset 5 is past both characters of the first line end, and the line text comes back without its
// line end. The last line has none and is still returned; the step after it gives null.
TEST(ZazaRazeer, TokenLinesAndLineSteps)
{
    TZazaRazeer p;
    load(p, "a.txt", "one\r\ntwo\nthree");
    EXPECT_EQ(offsetOf(p, p.NextLine(false, false, false)), 5);
    EXPECT_EQ(p.GetTokenLineString(), QByteArray("two"));
    p.NextLine(false, false, false);
    EXPECT_EQ(p.TokenLineNum(), 3);
    EXPECT_EQ(p.GetTokenLineString(), QByteArray("three"));
    EXPECT_EQ(p.NextLine(false, false, false), nullptr);
    // The last step ran off the text, so the parser goes back to the start before searching. The
    // first h is in "three", at offset 10.
    p.RestoreDefaults();
    TCharSet set;
    set.set('h');
    EXPECT_EQ(offsetOf(p, p.FindChar(set, false, false, false)), 10);
    EXPECT_EQ(p.TokenLineNum(), 3);
    EXPECT_EQ(p.QuickFindCh('z'), nullptr);
}

// The shared instance exists without being created by a test and has no position before a text is
// loaded. The tests above use parsers of their own, which leaves it untouched.
TEST(ZazaRazeer, GlobalInstanceLivesWithTheUnit)
{
    ASSERT_NE(ZazaRazeer, nullptr);
    EXPECT_EQ(ZazaRazeer->TokenLoc(), nullptr);
}

} // namespace
