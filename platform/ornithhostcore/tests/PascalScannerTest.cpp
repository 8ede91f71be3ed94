// Tests of the host's Pascal tokenizer: token kinds and spans, positions
// over every line-break style, the keyword test, skipping, and input that
// is cut short or not Pascal at all.
#include "ornithhostcore/PascalScanner.h"
#include "hostdesign/EditorAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Feeds short Pascal texts to TPascalScanner and checks the kind, text and place of the tokens
// that come back. Most tables go through scanAll, which restarts a scanner with Start and gathers
// tokens up to ptkEnd; other tests call Next step by step where the order or the position matters.
// Token texts are asked of the scanner, so they have to be read before it is started on another
// source. The last test goes through the editor's syntax lookup instead of the scanner itself.
struct ScanCase {
    const char* Source;
    // Plain int, since a one-character symbol has its own character as its kind, such as ';',
    // while the other kinds are ptk constants.
    QList<int> Kinds;
    QStringList Texts;
};

QList<TPascalToken> scanAll(TPascalScanner& S, const QString& Text, bool Comments)
{
    S.Start(Text, Comments);
    QList<TPascalToken> out;
    for (;;) {
        // Next hands out a reference, and append copies the token before the following call. The
        // end token is not stored, so a text without tokens gives an empty list.
        const TPascalToken& t = S.Next();
        if (t.Kind == ptkEnd) break;
        out.append(t);
    }
    return out;
}

} // namespace

TEST(PascalScannerTest, KindsAndSpans)
{
    // The rows fix where one token stops and the next begins. In "x[1..2]" the number must end
    // before "..", giving 1, .. and 2 instead of a real "1.". In "'it''s'#13#$0A'x'" the doubled
    // quote stays inside the first string, and each character code is a string token of its own,
    // four in total.
    const QList<ScanCase> cases = {
        {"a:=b;", {ptkIdentifier, ptkSymbol2, ptkIdentifier, ';'}, {"a", ":=", "b", ";"}},
        {"x[1..2]", {ptkIdentifier, '[', ptkNumber, ptkSymbol2, ptkNumber, ']'}, {"x", "[", "1", "..", "2", "]"}},
        {"1.5e-3 $FF &17 %101", {ptkNumber, ptkNumber, ptkNumber, ptkNumber}, {"1.5e-3", "$FF", "&17", "%101"}},
        {"'it''s'#13#$0A'x'", {ptkString, ptkString, ptkString, ptkString}, {"'it''s'", "#13", "#$0A", "'x'"}},
        {"{$IFDEF X}a{$ENDIF}", {ptkDirective, ptkIdentifier, ptkDirective}, {"{$IFDEF X}", "a", "{$ENDIF}"}},
        {"(*$I inc.inc*)b", {ptkDirective, ptkIdentifier}, {"(*$I inc.inc*)", "b"}},
        {"a{ c }b(* d *)c// e\nd", {ptkIdentifier, ptkIdentifier, ptkIdentifier, ptkIdentifier}, {"a", "b", "c", "d"}},
        {"&begin begin", {ptkIdentifier, ptkIdentifier}, {"begin", "begin"}},
        {"a.b^.c(d)",
         {ptkIdentifier, '.', ptkIdentifier, '^', '.', ptkIdentifier, '(', ptkIdentifier, ')'},
         {"a", ".", "b", "^", ".", "c", "(", "d", ")"}},
        {"x<>y<=z>=w",
         {ptkIdentifier, ptkSymbol2, ptkIdentifier, ptkSymbol2, ptkIdentifier, ptkSymbol2, ptkIdentifier},
         {"x", "<>", "y", "<=", "z", ">=", "w"}},
        {"end.", {ptkIdentifier, '.'}, {"end", "."}},
        {"Größe:=1", {ptkIdentifier, ptkSymbol2, ptkNumber}, {"Größe", ":=", "1"}},
    };
    // One scanner serves all rows, so state left over from one source would show up in the next.
    TPascalScanner s;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.Source);
        // With comments off they vanish from the list, but directives such as {$IFDEF X} still
        // come back as tokens.
        const QList<TPascalToken> toks = scanAll(s, QString::fromUtf8(c.Source), false);
        QList<int> kinds;
        QStringList texts;
        for (const TPascalToken& t : toks) {
            kinds.append(t.Kind);
            texts.append(s.TokenText(t).toString());
        }
        EXPECT_EQ(kinds, c.Kinds);
        EXPECT_EQ(texts, c.Texts);
    }
}

TEST(PascalScannerTest, EscapedIdentifierTextLeavesOutTheAmpersand)
{
    TPascalScanner s(QStringLiteral("&begin"));
    const TPascalToken t = s.Next();
    EXPECT_TRUE(t.Escaped);
    // The position is that of the "b", one past the ampersand at 0. Code that needs the full span
    // of an escaped name has to step back by one.
    EXPECT_EQ(t.Position, 1);
    // Escaping makes the word a plain identifier, so the keyword test fails although the text
    // spells "begin".
    EXPECT_FALSE(s.IsKeyword(t, u"begin"));
}

TEST(PascalScannerTest, CommentsAreTokensWhenAsked)
{
    TPascalScanner s;
    const QList<TPascalToken> toks = scanAll(s, QStringLiteral("a{x}(*y*)//z"), true);
    // Fatal, because the checks below index up to entry 3. The four are the identifier and one
    // token for each comment style, delimiters included.
    ASSERT_EQ(toks.size(), 4);
    EXPECT_EQ(toks[1].Kind, ptkComment);
    EXPECT_EQ(s.TokenText(toks[2]), u"(*y*)");
    EXPECT_EQ(s.TokenText(toks[3]), u"//z");
}

TEST(PascalScannerTest, PositionsOverEveryLineBreakStyle)
{
    // Lines end in "\n", "\r\n" and "\r"; a comment spans two lines.
    const QString text = QStringLiteral("unit U;\n  x\r\n    y\r{ a\nb } z");
    TPascalScanner s(text);
    struct Want {
        const char16_t* Text;
        int Line, Column;
    } want[] = {{u"unit", 1, 0}, {u"U", 1, 5}, {u";", 1, 6}, {u"x", 2, 2}, {u"y", 3, 4}, {u"z", 5, 4}};
    for (const Want& w : want) {
        const TPascalToken t = s.Next();
        EXPECT_EQ(s.TokenText(t), QStringView(w.Text));
        EXPECT_EQ(t.Line, w.Line) << QString::fromUtf16(w.Text).toStdString();
        EXPECT_EQ(t.Column, w.Column) << QString::fromUtf16(w.Text).toStdString();
        // Position and Length index the original string, so the token can be cut out of it without
        // the scanner.
        EXPECT_EQ(text.mid(t.Position, t.Length), QString::fromUtf16(w.Text));
    }
    EXPECT_EQ(s.Next().Kind, ptkEnd);
    // Current still gives the end token after Next has returned it, with the line where the text
    // ran out.
    EXPECT_EQ(s.Current().Line, 5);
}

TEST(PascalScannerTest, KeywordTestIgnoresCaseAndNeedsTheWholeWord)
{
    TPascalScanner s(QStringLiteral("BeGiN beginx begin. 'begin'"));
    // Copied, so the same token can be tested three times. The calls below each advance the
    // scanner, so their order must follow the words in the source.
    const TPascalToken a = s.Next();
    EXPECT_TRUE(s.IsKeyword(a, u"begin"));
    EXPECT_TRUE(s.IsKeyword(a, u"BEGIN"));
    EXPECT_FALSE(s.IsKeyword(a, u"end"));
    EXPECT_FALSE(s.IsKeyword(s.Next(), u"begin"));
    EXPECT_TRUE(s.IsKeyword(s.Next(), u"begin"));
    EXPECT_FALSE(s.IsKeyword(s.Next(), u"begin")); // "."
    EXPECT_FALSE(s.IsKeyword(s.Next(), u"begin")); // a string
    // Hashes ignore case, so two spellings of a word agree.
    EXPECT_EQ(TPascalScanner::HashOf(u"Exit"), TPascalScanner::HashOf(u"EXIT"));
    EXPECT_NE(TPascalScanner::HashOf(u"exit"), TPascalScanner::HashOf(u"halt"));
    EXPECT_TRUE(TPascalScanner::IsReservedWord(u"Implementation"));
    EXPECT_FALSE(TPascalScanner::IsReservedWord(u"Exit"));
}

TEST(PascalScannerTest, SkipToCarriesLineAndColumn)
{
    const QString text = QStringLiteral("a\r\nbb\rccc dd\n");
    TPascalScanner s(text);
    s.SkipTo(text.indexOf(u"dd"));
    TPascalToken t = s.Next();
    EXPECT_EQ(s.TokenText(t), u"dd");
    EXPECT_EQ(t.Line, 3);
    EXPECT_EQ(t.Column, 4);
    // Back to an earlier place and past the end.
    s.SkipTo(text.indexOf(u"bb"));
    t = s.Next();
    EXPECT_EQ(t.Line, 2);
    EXPECT_EQ(t.Column, 0);
    s.SkipTo(text.size() + 50);
    EXPECT_EQ(s.Next().Kind, ptkEnd);
}

TEST(PascalScannerTest, CutShortInputEndsWithMarkedTokens)
{
    struct Cut {
        const char* Source;
        int Kind;
    } cuts[] = {{"{ never closed", ptkComment},
                {"(* never closed *", ptkComment},
                {"{$IFDEF", ptkDirective},
                {"'no end", ptkString},
                {"'no end\nx", ptkString}};
    TPascalScanner s;
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.Source);
        const QString text = QString::fromUtf8(c.Source);
        // Comments are asked for here; otherwise the unclosed ones would be dropped and their mark
        // could not be checked.
        const QList<TPascalToken> toks = scanAll(s, text, true);
        ASSERT_FALSE(toks.isEmpty());
        EXPECT_EQ(toks[0].Kind, c.Kind);
        EXPECT_TRUE(toks[0].Unterminated);
    }
    // A string stops at its line's end: the next line is read on.
    const QList<TPascalToken> toks = scanAll(s, QStringLiteral("'abc\nx"), false);
    ASSERT_EQ(toks.size(), 2);
    EXPECT_EQ(toks[1].Line, 2);
}

TEST(PascalScannerTest, BinaryInputEndsAndEveryTokenMovesOn)
{
    QString text;
    // 7919 is odd, so the first 65536 steps give each 16-bit unit once, lone surrogates included,
    // and the remaining 4464 repeat the start. The largest product, about 554 million, still fits
    // an int.
    for (int i = 0; i < 70000; ++i) text.append(QChar(char16_t((i * 7919) % 65536)));
    TPascalScanner s(text, true);
    // Below zero, so that a first token at offset 0 passes the strict comparison.
    qsizetype last = -1;
    int count = 0;
    for (;;) {
        const TPascalToken& t = s.Next();
        if (t.Kind == ptkEnd) break;
        ASSERT_GT(t.Position, last);
        ASSERT_GT(t.Length, 0);
        ASSERT_LE(t.Position + t.Length, text.size());
        last = t.Position;
        // Each token covers at least one character, so a count above the text's length means the
        // scanner is not advancing; the assertion then ends the loop.
        ASSERT_LE(++count, text.size());
    }
    EXPECT_GT(count, 0);
}

// The editor asks the scanner for the syntax elements of Pascal files.
TEST(PascalSyntaxElements, CommentsStringsAndDirectives)
{
    const QString text = QStringLiteral("{$MODE x} s := 'it''s'; // note\n(* more *) x := #13;");
    struct Case {
        const char* at;
        int element;
    };
    // Ordinary code is expected as atWhiteSpace. The "s';" row lands after the doubled quote, so
    // it fails if that quote ends the string early.
    const Case cases[] = {{"MODE", atPreproc}, {"s :=", atWhiteSpace}, {"s';", atString}, {"note", atComment},
                          {"more", atComment}, {"x :=", atWhiteSpace}, {"#13", atString}};
    for (const Case& c : cases) {
        // Takes the first match, so the keys must be specific: a bare "x" would hit the one inside
        // {$MODE x}.
        const qsizetype at = text.indexOf(QLatin1String(c.at));
        ASSERT_GE(at, 0) << c.at;
        EXPECT_EQ(kx::syntaxElementAt(QStringLiteral("Kestrix.EditOptions.Pascal"), text, at), c.element) << c.at;
    }
}
