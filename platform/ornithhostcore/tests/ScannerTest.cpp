// Tests of the byte scanner base and the Pascal comment walker: comments and
// their 1-based byte positions over literals, directives, bad bytes and
// text cut short; the base's word test and skipping; and, over the Free
// Pascal sources, the walker against the Pascal tokenizer's comments.
#include "ornithhostcore/Scanner.h"
#include "ornithhostcore/PascalScanner.h"

#include "PascalCorpus.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QList>

#include <cctype>

namespace {

// Pos counts bytes from 1, and Text includes the comment's delimiters. The defaulted comparison
// covers both, so comparing two lists checks places and contents together.
struct WalkedComment {
    int Pos;
    QByteArray Text;
    bool operator==(const WalkedComment&) const = default;
};

// Starting the walker must not consume the first comment, because the loop calls NextToken before
// it looks at a token. The walker type is a parameter so that the Pascal and C tests share this
// loop.
template <class Walker = TPascalCommentWalker>
QList<WalkedComment> walkComments(const QByteArray& Source)
{
    Walker w;
    w.StartScannerString(Source);
    QList<WalkedComment> out;
    for (w.NextToken(); w.TokenKind() != Walker::tkEnd; w.NextToken()) {
        EXPECT_EQ(w.TokenKind(), Walker::tkComment);
        out.append({w.GetTokenPos(), w.GetTokenIdent().toByteArray()});
        // Every comment takes up at least one byte, so more comments than bytes means the walker
        // is stuck. Leaving the loop turns a hang into a failed comparison.
        if (out.size() > Source.size() + 1) break; // a walk that does not move on
    }
    EXPECT_EQ(w.GetTokenPos(), Source.size() + 1) << "the end token lies just past the text";
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WalkedComment. A failure then prints as "3:{x}".
void PrintTo(const WalkedComment& C, std::ostream* Os) { *Os << C.Pos << ":" << C.Text.toStdString(); }

struct WalkCase {
    const char* Name;
    QByteArray Source;
    QList<WalkedComment> Expected;
};

} // namespace

TEST(ScannerTest, PascalCommentWalkerFindsCommentsAtBytePositions)
{
    // Positions can be checked by counting bytes. In the directives row, 14 bytes and 7 bytes are
    // stepped over, so "{a}" starts at 22. In the multi-byte row, characters of 2 and 3 bytes and
    // a space put the brace at 7. The NUL row passes its length, as a plain literal would end at
    // the first NUL.
    const QList<WalkCase> cases = {
        {"three kinds", "a {x} b (*y*) c // z\nd", {{3, "{x}"}, {9, "(*y*)"}, {17, "// z"}}},
        {"directives are stepped over", "{$mode objfpc}(*$H+*){a}", {{22, "{a}"}}},
        {"openers inside literals", "s := '{ not (* // ''{'; {c}", {{25, "{c}"}}},
        {"a literal ends at a line break", "'abc\n{c}", {{6, "{c}"}}},
        {"no nesting", "{ a { b } c }", {{1, "{ a { b }"}}},
        {"(*) does not close itself", "(*)x*)", {{1, "(*)x*)"}}},
        {"unterminated brace", "x {open", {{3, "{open"}}},
        {"unterminated paren-star", "(* open *", {{1, "(* open *"}}},
        {"line comment ending the text", "// last", {{1, "// last"}}},
        {"CR-only line ends", "// a\r// b\r{c}", {{1, "// a"}, {6, "// b"}, {11, "{c}"}}},
        {"NUL bytes end no scan", QByteArray("a\0{b}\0// c", 10), {{3, "{b}"}, {7, "// c"}}},
        {"multi-byte characters count in bytes", "\xc3\xa9\xe2\x82\xac {\xc3\xa9}", {{7, "{\xc3\xa9}"}}},
        {"invalid UTF-8", "\xff\xfe{\x80}\xc3", {{3, "{\x80}"}}},
        {"a lone slash and paren", "a / b ( c ) {d}", {{13, "{d}"}}},
        {"empty text", "", {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(walkComments(c.Source), c.Expected);
    }
}

TEST(ScannerTest, CCommentWalkerFindsCommentsAtBytePositions)
{
    // Escapes matter here: in the literals row the quote after the backslash must not end the
    // string, or the slashes behind it would be taken for a line comment. The row cut short after
    // a backslash checks that skipping the escaped character does not run past the end of the
    // text.
    const QList<WalkCase> cases = {
        {"two kinds", "a /*x*/ b // y\nc", {{3, "/*x*/"}, {11, "// y"}}},
        {"openers inside literals", "s = \"/* // \\\" //\"; c = '/'; /*c*/", {{29, "/*c*/"}}},
        {"a character literal with an escaped quote", "'\\'' /*c*/", {{6, "/*c*/"}}},
        {"a literal ends at a line break", "\"abc\n/*c*/", {{6, "/*c*/"}}},
        {"no nesting", "/* a /* b */ c */", {{1, "/* a /* b */"}}},
        {"/*/ does not close itself", "/*/x*/", {{1, "/*/x*/"}}},
        {"unterminated comment", "x /*open*", {{3, "/*open*"}}},
        {"line comment ending the text", "// last", {{1, "// last"}}},
        {"CR-only line ends", "// a\r// b\r/*c*/", {{1, "// a"}, {6, "// b"}, {11, "/*c*/"}}},
        {"NUL bytes end no scan", QByteArray("a\0/*b*/\0// c", 12), {{3, "/*b*/"}, {9, "// c"}}},
        {"invalid UTF-8", "\xff\xfe/*\x80*/\xc3", {{3, "/*\x80*/"}}},
        {"Pascal openers are no comments here", "{a} (*b*) /c", {}},
        {"a backslash at the end of a literal cut short", "\"a\\", {}},
        {"empty text", "", {}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(walkComments<TCCommentWalker>(c.Source), c.Expected);
    }
}

namespace {

// A word scanner for the base's own tests: words of letters, every other byte skipped.
class TWordScanner : public TScanner {
public:
    // Both loops need a zero byte after the text: the first tests for it, and the second stops
    // there because it is no letter. An empty word means the end and gives kind 0; any other word
    // gives kind 2. The cast is needed because isalpha is undefined for negative char values.
    void NextToken() override
    {
        const char* p = FSourcePtr;
        while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
        FTokenStart = p;
        while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
        FSourcePtr = p;
        FTokenKind = p > FTokenStart ? 2 : 0;
    }

protected:
    // Reads the first word as part of starting, so a token is available before any call of
    // NextToken.
    void ScannerStarted() override { NextToken(); }
};

} // namespace

TEST(ScannerTest, BaseWordTestPositionsAndSkipping)
{
    TWordScanner s;
    s.StartScannerString(QByteArray("  Todo done"));
    ASSERT_EQ(s.TokenKind(), 2) << "the start reads the first token";
    EXPECT_EQ(s.GetTokenPos(), 3);
    EXPECT_EQ(s.GetTokenIdent(), "Todo");
    EXPECT_TRUE(s.TokenIdentEq("TODO"));
    EXPECT_TRUE(s.TokenIdentEq("todo"));
    // A mere prefix of the token does not match; the lengths must agree too.
    EXPECT_FALSE(s.TokenIdentEq("TOD"));
    EXPECT_FALSE(s.TokenIdentEq("DONE"));

    s.SkipToPos(10);
    EXPECT_EQ(s.GetTokenPos(), 10);
    s.NextToken();
    EXPECT_EQ(s.GetTokenIdent(), "ne");
    // Positions outside the text are clamped: 0 and -5 go to 1, and 100 goes to 12, one past the
    // 11 bytes. 100 has to stay last, since the read after the loop expects to find the end.
    for (int pos : {0, -5, 100}) {
        SCOPED_TRACE(pos);
        s.SkipToPos(pos);
        EXPECT_EQ(s.GetTokenPos(), pos < 1 ? 1 : 12);
    }
    s.NextToken();
    EXPECT_EQ(s.TokenKind(), 0);

    s.StopScanner();
    EXPECT_EQ(s.TokenKind(), 0);
    EXPECT_EQ(s.TextLength(), 0);
    EXPECT_EQ(s.GetTokenPos(), 1);
    s.NextToken();
    EXPECT_EQ(s.TokenKind(), 0) << "a stopped scanner reads the end";
}

// The walker runs over the file's bytes, the tokenizer over its UTF-16 text:
// both must see the same comments at the same places.  Byte positions are
// converted by decoding the bytes between consecutive comments, which are
// cut at ASCII bytes and so decode as the whole text does.
TEST(ScannerTest, PascalCommentWalkerAgreesWithTheTokenizerOverTheCorpus)
{
    if (pascalCorpusRoot().isEmpty())
        GTEST_SKIP() << "no Free Pascal sources at KX_FPC_SOURCE (Debian package fpc-source)";
    QStringList files;
    QDirIterator it(pascalCorpusRoot(), {QStringLiteral("*.pp"), QStringLiteral("*.pas"), QStringLiteral("*.inc")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    // Directory iteration promises no order; sorting makes runs meet the files in the same
    // sequence.
    files.sort();
    ASSERT_FALSE(files.isEmpty());
    qint64 total = 0;
    TPascalCommentWalker w;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = QString::fromUtf8(bytes);
        TPascalScanner s(text, true);
        w.StartScannerString(bytes);
        // Both mark the start of the last comment, counted from 0. Only the bytes since then are
        // decoded for the next one, which avoids decoding each file again from its beginning for
        // every comment.
        qsizetype bytePos = 0, utf16Pos = 0;
        // The tokenizer leads: its other tokens are passed over, then the walker takes one step
        // for each comment, so the two stay paired.
        for (const TPascalToken* t = &s.Next();; t = &s.Next()) {
            while (t->Kind != ptkEnd && t->Kind != ptkComment) t = &s.Next();
            w.NextToken();
            // When the tokenizer is done, the walker must be done as well, or it has found a
            // comment too many.
            if (t->Kind == ptkEnd) {
                ASSERT_EQ(w.TokenKind(), TPascalCommentWalker::tkEnd) << "an extra comment at byte " << w.GetTokenPos();
                break;
            }
            ASSERT_EQ(w.TokenKind(), TPascalCommentWalker::tkComment) << "a comment missed at " << t->Position;
            // The walker counts from 1, the offsets here from 0.
            const qsizetype at = w.GetTokenPos() - 1;
            // For example, a two-byte letter and a space before the first comment give byte offset
            // 3 but UTF-16 offset 2.
            utf16Pos += QString::fromUtf8(bytes.mid(bytePos, at - bytePos)).size();
            bytePos = at;
            ASSERT_EQ(utf16Pos, t->Position);
            ASSERT_EQ(QString::fromUtf8(w.GetTokenIdent()), s.TokenText(*t));
            ++total;
        }
    }
    // Guards against a pass that compared next to nothing, such as with an incomplete source tree.
    EXPECT_GT(total, 100000) << "the corpus holds many comments";
}
