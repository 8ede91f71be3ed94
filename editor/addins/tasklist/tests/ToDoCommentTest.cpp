// Tests of to-do comments: the scanner's word hash, the parse of a comment
// into its parts with the getters over a table of comments, the byte ranges
// of a comment cut short or holding bad bytes, the display form of a text,
// and bodies built by FormatItem coming back from a comment unchanged.
#include "tasklist/IDEToDoUtils.h"

#include "hostdesign/Idetodointf.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QList>

// Tests the to-do comment functions on byte strings alone, with no editor or file.
// ParseToDoComment turns a comment into byte ranges, or into nothing when it is no to-do item, and
// the getters cut the parts out of the same bytes, so both must be given the same comment. The
// last test goes the other way: it builds a comment from its parts and expects the parse to return
// them.
TEST(ToDoCommentTest, WordHashOfTheKeywordsInEveryCase)
{
    EXPECT_EQ(TCommentScanner::GetHashCode("TODO"), 13540);
    EXPECT_EQ(TCommentScanner::GetHashCode("DONE"), 13734);
    EXPECT_EQ(TCommentScanner::GetHashCode("todo"), 13540);
    EXPECT_EQ(TCommentScanner::GetHashCode("Done"), 13734);
    EXPECT_NE(TCommentScanner::GetHashCode("TODOS"), 13540);

    // The scanner's hash of a word equals the hash of its bytes.
    TCommentScanner s;
    // Starting the scanner already reads the first token, so the word is current here without a
    // NextToken, and the opener and blank before it are skipped.
    s.StartScannerString(QByteArrayView("{ ToDo: x }"));
    ASSERT_EQ(s.TokenKind(), TCommentScanner::tkWord);
    EXPECT_EQ(s.GetTokenIdent(), "ToDo");
    EXPECT_EQ(s.WordHash(), 13540);
    s.NextToken();
    EXPECT_EQ(s.TokenKind(), TCommentScanner::tkColon);
    s.NextToken();
    // The blank belongs to the word after a colon, which fits the parser keeping the leading blank
    // of an item's text.
    EXPECT_EQ(s.GetTokenIdent(), " x") << "after a colon a blank starts a word";
}

namespace {

// The defaults let a row name only the parts it expects. For a row that is no item, only IsItem is
// compared.
struct CommentCase {
    const char* Comment;
    bool IsItem;
    const char* Text = "";
    const char* Owner = "";
    const char* Category = "";
    int Priority = 0;
    bool Checked = false;
};

} // namespace

TEST(ToDoCommentTest, PartsOfCommentsFromTheTable)
{
    // The rows fix these rules. The first colon ends the header, so "a-b: c" is all text. An owner
    // runs to the next dash or colon, so in "-oAnn Lee 3" the 3 is part of the owner, while the 4
    // after the unknown "-x" is a priority. Of two numbers the last counts, "1 2" giving 2, and a
    // number above 5 or one like "1a" gives 0. A comment without a colon, or with another word
    // before the keyword, is no item.
    const QList<CommentCase> cases = {
        {"{ TODO 2 -oAnn -cUI : check the layout }", true, " check the layout ", "Ann", "UI", 2},
        {"// DONE: ship it\r\n", true, " ship it\r\n", "", "", 0, true},
        {"(* TODO -oAnn Lee 3 : x *)", true, " x ", "Ann Lee 3", "", 0},
        {"{ TODO -oAnn -x 4 : x }", true, " x ", "Ann", "", 4},
        {"{ TODO 1 2 : x }", true, " x ", "", "", 2},
        {"{ TODO 9 : x }", true, " x ", "", "", 0},
        {"{ TODO 7 : x }", true, " x ", "", "", 0},
        {"{ TODO 1a : x }", true, " x ", "", "", 0},
        {"{ TODO fix this }", false},
        {"{ TODOS: x }", false},
        {"{TODO:x}", true, "x"},
        {"{ TODO -c: x }", true, " x ", "", ""},
        {"{ TODO -c UI: x }", true, " x ", "", " UI"},
        {"{ TODO: a-b: c }", true, " a-b: c "},
        {"// TODO:", true, ""},
        {"/* todo -ojo: lower case */", true, " lower case ", "jo"},
        {"{ done 5 -CX -OY: both }", true, " both ", "Y", "X", 5, true},
        {"{ x TODO: no }", false},
        {"{", false},
        {"x TODO: x", false},
        {"{TODO:}", true, ""},
        {"(*TODO:*)", true, ""},
        {"{ TODO \xc3\xa9 -oAnn: x }", true, " x ", "Ann"},
        {"{ TODO -oAn\xee -cUI :x}", true, "x", "An\xef\xbf\xbd", "UI"}, // a broken character hides no dash
        {"{ TODO \xc3: x }", true, " x "},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.Comment);
        const QByteArrayView comment(c.Comment);
        const std::optional<TToDoParts> parts = ParseToDoComment(comment, 10);
        ASSERT_EQ(parts.has_value(), c.IsItem);
        if (!parts) continue;
        EXPECT_EQ(ToDoText(comment, *parts), QString::fromUtf8(c.Text));
        EXPECT_EQ(ToDoOwner(comment, *parts), QString::fromUtf8(c.Owner));
        EXPECT_EQ(ToDoCategory(comment, *parts), QString::fromUtf8(c.Category));
        EXPECT_EQ(ToDoPriority(comment, *parts), c.Priority);
        EXPECT_EQ(ToDoChecked(comment, *parts), c.Checked);
        EXPECT_EQ(parts->CommentStartPos, 10);
        EXPECT_EQ(parts->CommentEndPos, 10 + comment.size()) << "just past the comment's last byte";
    }
}

TEST(ToDoCommentTest, RangesOfTheExampleAndOfBadInput)
{
    const QByteArrayView example("{ TODO 2 -oAnn -cUI : check the layout }");
    // Positions count from 1 and an end is one past the last byte, so the keyword in bytes 3 to 6
    // has the range 3 to 7.
    const std::optional<TToDoParts> p = ParseToDoComment(example, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ToDo.StartPos, 3);
    EXPECT_EQ(p->ToDo.EndPos, 7);
    EXPECT_EQ(p->Priority.StartPos, 8);
    EXPECT_EQ(p->Priority.EndPos, 9);
    // The range includes the "-o" marker: bytes 10 to 14 are "-oAnn", and the getter drops the
    // first two.
    EXPECT_EQ(p->Owner.StartPos, 10);
    EXPECT_EQ(p->Owner.EndPos, 15);
    EXPECT_EQ(p->Category.StartPos, 16);
    EXPECT_EQ(p->Category.EndPos, 20);
    // The colon is byte 21, so the text starts at 22 with its blank and ends before the brace at
    // 40.
    EXPECT_EQ(p->Text.StartPos, 22);
    EXPECT_EQ(p->Text.EndPos, 40);

    // Every range lies inside the text, also for comments cut short and bad bytes.
    const QList<QByteArray> bad = {
        "{TODO:",
        "(*TODO:*",
        "(*TODO:",
        "{ TODO -o\xc3 :",
        "{ TODO -o:",
        "// TODO: \xc3",
        "{ TODO: \xf4\x80}",
        QByteArray("{ TODO\0 -oA\0B: x\0y }", 20),
        "{ TODO \xff\xfe: \x80 }",
        "// TODO:\rx\ry",
    };
    for (const QByteArray& c : bad) {
        SCOPED_TRACE(c.toStdString());
        const std::optional<TToDoParts> parts = ParseToDoComment(c, 1);
        // Even a comment cut off right after its colon must still parse as an item.
        ASSERT_TRUE(parts);
        for (const TToDoSymbol& sym : {parts->ToDo, parts->Text, parts->Owner, parts->Category, parts->Priority}) {
            // A start of 0 marks a part the comment does not have; real positions start at 1.
            if (sym.StartPos == 0) continue;
            EXPECT_GE(sym.StartPos, 1);
            EXPECT_LE(sym.StartPos, sym.EndPos);
            // An end may be one past the last byte, hence size + 1.
            EXPECT_LE(sym.EndPos, c.size() + 1);
        }
    }
    const std::optional<TToDoParts> nul = ParseToDoComment(QByteArrayView("{ TODO\0 -oA\0B: x\0y }", 20), 1);
    ASSERT_TRUE(nul);
    EXPECT_EQ(ToDoOwner(QByteArrayView("{ TODO\0 -oA\0B: x\0y }", 20), *nul), QString::fromUtf8("A\0B", 3))
        << "0 bytes end no scan";
}

TEST(ToDoCommentTest, DisplayFormOfTheText)
{
    // Blanks and control characters go at both ends. Inside the text a CR LF becomes one blank, a
    // tab disappears, and a lone LF stays.
    const QList<std::pair<QString, QString>> cases = {
        {u" ship it\r\n"_qs, u"ship it"_qs}, {u"a\r\nb"_qs, u"a b"_qs}, {u"\t a\tb \t"_qs, u"ab"_qs},
        {u"\x01 x \x02"_qs, u"x"_qs},        {u"a\nb"_qs, u"a\nb"_qs},  {u""_qs, u""_qs},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TrimText(in), out) << in.toStdString();
}

TEST(ToDoCommentTest, FormattedBodiesComeBackUnchanged)
{
    struct Item {
        QString Text, Owner, Category;
        int Priority;
        bool Checked;
    };
    // The owner "Ann Lee 3" with priority 5 needs the priority written before the owner, or it
    // would be read as part of the name. Line breaks are given as CR LF because MakePascalComment
    // turns other breaks into that and they would not come back equal.
    const QList<Item> items = {
        {u" check the layout"_qs, u"Ann"_qs, u"UI"_qs, 2, false},
        {u"x"_qs, {}, {}, 0, true},
        {u""_qs, u"Ann Lee 3"_qs, {}, 5, false},
        {u" two\r\nlines "_qs, {}, u" UI"_qs, 1, true},
        {u" \u00e9t\u00e9 \u20ac"_qs, u"J\u00f6rg"_qs, u"caf\u00e9"_qs, 3, false},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.Text.toStdString());
        const QString body = kx::FormatItem(it.Text, it.Owner, it.Category, it.Priority, it.Checked);
        EXPECT_TRUE(body.startsWith(it.Checked ? u"DONE" : u"TODO")) << "the keyword in upper case";
        QByteArray comment = MakePascalComment(body).toUtf8();
        ASSERT_TRUE(comment.endsWith("}\r\n"));
        // The CR LF after the brace lies outside the comment.
        comment.chop(2); // a comment as the walker delivers it
        const std::optional<TToDoParts> p = ParseToDoComment(comment, 1);
        ASSERT_TRUE(p) << body.toStdString();
        EXPECT_EQ(ToDoText(comment, *p), it.Text);
        EXPECT_EQ(ToDoOwner(comment, *p), it.Owner);
        EXPECT_EQ(ToDoCategory(comment, *p), it.Category);
        EXPECT_EQ(ToDoPriority(comment, *p), it.Priority);
        EXPECT_EQ(ToDoChecked(comment, *p), it.Checked);
    }
    EXPECT_EQ(kx::FormatItem(u"x"_qs, {}, {}, 7, false), u"TODO :x"_qs) << "a priority above 5 is left out";
    // A lone LF and a lone CR each become CR LF.
    EXPECT_EQ(MakePascalComment(u"TODO :a\nb\rc"_qs), u"{TODO :a\r\nb\r\nc}\r\n"_qs);
}
