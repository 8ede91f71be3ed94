// Tests of the Pascal structural highlighting: blocks with their levels and
// ends, flow marks, class bodies, the top-level bound below the view, the
// editors that take part, and incremental reparses that agree with a full
// parse of the changed text.
#include "ornithworkbench/OrnithStructuralHighlighting.h"

#include "hostcore/HostEvents.h"
#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

using namespace OrnithStructuralHighlighting;

namespace {

// Each test opens a text in an editor, lets its highlighter parse it and compares the result as
// lists of short strings. A block reads "StartLine:StartCol-EndLine:EndCol/Level", where the end
// is the first character of the closing word and outermost blocks have level 1. The fixture's
// open() goes from the buffer to its notifier and on to the first view's highlighter, then calls
// Refresh() directly instead of waiting for idle time. Later tests edit or scroll that same buffer
// and call Refresh() again, which continues from the earlier parse.
QString describe(const TVerdaneStructureBlock* b)
{
    return QStringLiteral("%1:%2-%3:%4/%5")
        .arg(b->StartLine)
        .arg(b->StartCol)
        .arg(b->EndLine)
        .arg(b->EndCol)
        .arg(b->Level);
}

// Keeps the order of Blocks(), in which an outer block comes before the blocks inside it; the
// expected lists depend on that order.
QStringList blocksOf(const TStructuralHighlighter* h)
{
    QStringList out;
    for (const TVerdaneStructureBlock* b : h->Blocks()) out << describe(b);
    return out;
}

QStringList marksOf(TStructuralHighlighter* h)
{
    QStringList out;
    for (const TVerdaneSpecialMark& m : h->SpecialTable()->Marks())
        out << QStringLiteral("%1:%2 %3 %4").arg(m.Line).arg(m.Col).arg(m.Word).arg(m.Kind);
    return out;
}

struct StructuralHighlightingTest : ::testing::Test {
    void SetUp() override { IDERegister(); }
    void TearDown() override
    {
        // Editors are closed while the highlighting is still registered, and only then is it taken
        // down.
        kx::closeAllEditors();
        finalization();
    }
    // Opens a Pascal editor and parses it once.
    TStructuralHighlighter* open(const QString& text, const QString& file = QStringLiteral("/src/u.pas"), int rows = 40)
    {
        buffer = kx::openEditor(file, text);
        // Has to come before Refresh(), because the number of visible rows decides how far down
        // the top level is parsed.
        buffer->View(0)->SetRows(rows);
        TStructuralEditorNotifier* n = Controller()->NotifierFor(buffer.get());
        // An editor that does not take part yields null, which is why callers assert the result
        // before using it.
        if (!n || !n->HighlighterCount()) return nullptr;
        n->Highlighter(0)->Refresh();
        return n->Highlighter(0);
    }
    IPtr<TEditBuffer> buffer;
};

} // namespace

TEST_F(StructuralHighlightingTest, BlocksNestWithLevelsAndEndAtTheirClosingWord)
{
    TStructuralHighlighter* h = open(QStringLiteral("procedure P;\n"              // 1
                                                    "begin\n"                     // 2
                                                    "  try\n"                     // 3
                                                    "    repeat\n"                // 4
                                                    "      case X of 1: ; end;\n" // 5
                                                    "    until Done;\n"           // 6
                                                    "  finally asm nop end\n"     // 7
                                                    "  end;\n"                    // 8
                                                    "end;\n"));                   // 9
    ASSERT_TRUE(h);
    // "finally" opens no block of its own: the asm after it has level 3, the same as the repeat,
    // because both sit directly in the try. The one-line case shows the columns: "case" starts at
    // 7 and its "end" at 22.
    EXPECT_EQ(blocksOf(h), QStringList({"2:1-9:1/1", "3:3-8:3/2", "4:5-6:5/3", "5:7-5:22/4", "7:11-7:19/3"}));
    // Only the outer begin hangs directly under the root; the procedure header adds no block.
    EXPECT_EQ(h->RootBlock()->ChildCount, 1);
}

TEST_F(StructuralHighlightingTest, RepeatInsideBeginIsTheInnerBlockAtLevelTwo)
{
    TStructuralHighlighter* h = open(QStringLiteral("begin\n  repeat\n  until X;\nend.\n"));
    ASSERT_TRUE(h);
    EXPECT_EQ(blocksOf(h), QStringList({"1:1-4:1/1", "2:3-3:3/2"}));
}

TEST_F(StructuralHighlightingTest, FlowMarksButNotAfterADot)
{
    TStructuralHighlighter* h = open(QStringLiteral("begin\n"
                                                    "  if A then Exit;\n"
                                                    "  Self.exit; Obj . Break;\n"
                                                    "  while B do begin Break; Continue end;\n"
                                                    "  Abort; raise E; Halt(1); RunError(2);\n"
                                                    "end.\n"));
    ASSERT_TRUE(h);
    EXPECT_EQ(marksOf(h), QStringList({"2:13 Exit 5", "4:20 Break 6", "4:27 Continue 7", "5:3 Abort 8", "5:10 raise 9",
                                       "5:19 Halt 10", "5:28 RunError 10"}));
}

TEST_F(StructuralHighlightingTest, ClassBodiesAreSkippedButNotClassRoutinesOrForwards)
{
    struct Case {
        const char* name;
        const char* text;
        QStringList blocks;
    } cases[] = {
        {"class routine", "class function T.F: Integer;\nbegin\nend;\n", {"2:1-3:1/1"}},
        {"forward", "type T = class;\nbegin\nend.\n", {"2:1-3:1/1"}},
        {"class body",
         "type T = class(TObject)\n  X: Integer;\n  procedure P; begin end;\nend;\nbegin\nend.\n",
         {"5:1-6:1/1"}},
        {"routine after class on the next line", "type T = class\n  procedure P; begin end;\nend;\n", {"2:16-2:22/1"}},
        {"class of", "type C = class of T;\nbegin\nend;\nbegin\nend.\n", {"4:1-5:1/1"}},
        {"class in a block",
         "begin\n  X := class(TObject) case end;\n  try\n  end;\nend.\n",
         {"1:1-5:1/1", "3:3-4:3/2"}},
    };
    for (const Case& c : cases) {
        TStructuralHighlighter* h = open(QString::fromUtf8(c.text));
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(blocksOf(h), c.blocks) << c.name;
        kx::closeAllEditors();
    }
}

TEST_F(StructuralHighlightingTest, UnterminatedBlocksEndAtTheEndOfTheText)
{
    TStructuralHighlighter* h = open(QStringLiteral("begin\n  repeat\n    try\n  x"));
    ASSERT_TRUE(h);
    // All three open blocks get the same end, 4:4, one column past the final "x" at column 3, and
    // keep their own levels.
    EXPECT_EQ(blocksOf(h), QStringList({"1:1-4:4/1", "2:3-4:4/2", "3:5-4:4/3"}));
}

// Two limits work together: no new top-level block is started far below the view, but one that has
// started is followed to its end however long it is.
TEST_F(StructuralHighlightingTest, TopLevelStopsPastTheViewButBlocksAreParsedWhole)
{
    // The view shows 40 rows: the top level ends 256 lines below row 40.
    QString text = QStringLiteral("program P;\nbegin\n");
    for (int i = 3; i < 1003; ++i) text += QStringLiteral("  x;\n");
    text += QStringLiteral("end;\nbegin\nend;\n"); // lines 1003 to 1005
    TStructuralHighlighter* h = open(text);
    ASSERT_TRUE(h);
    EXPECT_EQ(blocksOf(h), QStringList({"2:1-1003:1/1"}));
    EXPECT_LE(h->LowestParsedLine(), 1004);

    // Short blocks: the one on line 290 is parsed, the one on line 300 is not.
    QString shortText;
    for (int i = 1; i <= 310; ++i)
        shortText += i == 290 || i == 300 ? QStringLiteral("begin end;\n") : QStringLiteral("x;\n");
    kx::closeAllEditors();
    h = open(shortText);
    ASSERT_TRUE(h);
    EXPECT_EQ(blocksOf(h), QStringList({"290:1-290:7/1"}));
    // Scrolling down parses further.
    buffer->View(0)->SetTopRow(60);
    EXPECT_TRUE(h->Refresh());
    EXPECT_EQ(blocksOf(h), QStringList({"290:1-290:7/1", "300:1-300:7/1"}));
}

// The extension is compared without regard to case, and "/src/pas" shows that a name merely ending
// in those letters is not enough.
TEST_F(StructuralHighlightingTest, OnlyPasAndOprEditorsTakePart)
{
    struct Case {
        const char* file;
        bool takes;
    } cases[] = {{"/src/a.pas", true},  {"/src/B.PAS", true}, {"/src/p.opr", true},
                 {"/src/a.inc", false}, {"/src/a.pp", false}, {"/src/pas", false}};
    for (const Case& c : cases) {
        auto b = kx::openEditor(QString::fromUtf8(c.file), QStringLiteral("begin end."));
        EXPECT_EQ(Controller()->NotifierFor(b.get()) != nullptr, c.takes) << c.file;
    }
    // A second view of a Pascal editor gets its own highlighter.
    auto b = kx::openEditor(QStringLiteral("/src/z.pas"), QStringLiteral("begin end."));
    b->AddView();
    EXPECT_EQ(Controller()->NotifierFor(b.get())->HighlighterCount(), 2);
    // Idle time parses what waits.
    EXPECT_GE(kx::runIdleHandlers(), 0);
    // Nothing in this test calls Refresh(), so the one parse of the second view's highlighter
    // comes from the idle handlers.
    EXPECT_EQ(Controller()->NotifierFor(b.get())->Highlighter(1)->ReparseCount(), 1);
}

// The reference is a fresh editor opened on the changed text. Several edits alter how later words
// pair up: an added "end;" closes the try early, so the following "end;" closes the begin instead.
// Blocks after the edit must therefore be rebuilt, not just shifted.
TEST_F(StructuralHighlightingTest, IncrementalReparseAgreesWithAFullParse)
{
    const QString original = QStringLiteral("unit U;\n"                      // 1
                                            "interface\n"                    // 2
                                            "implementation\n"               // 3
                                            "procedure A;\n"                 // 4
                                            "begin\n"                        // 5
                                            "  if X then Exit;\n"            // 6
                                            "  repeat Inc(I) until I > 3;\n" // 7
                                            "end;\n"                         // 8
                                            "procedure B;\n"                 // 9
                                            "begin\n"                        // 10
                                            "  try\n"                        // 11
                                            "    Break;\n"                   // 12
                                            "  finally\n"                    // 13
                                            "  end;\n"                       // 14
                                            "end;\n"                         // 15
                                            "procedure C;\n"                 // 16
                                            "begin\n"                        // 17
                                            "  case K of 1: Halt; end;\n"    // 18
                                            "end;\n"                         // 19
                                            "end.\n");                       // 20
    struct Edit {
        const char* name;
        const char* find;
        const char* replace;
        // The view's top row when the edit is made: 1 lies above every block, 6 lies inside
        // procedure A. The text has about 20 lines, so either way the parse reaches its end and
        // the results can be compared.
        int top;
    } edits[] = {
        {"inside B, top line above any block", "    Break;\n", "    begin Break; end;\n", 1},
        {"closing a block early", "  finally\n", "  end; finally\n", 1},
        {"new block between routines", "procedure C;\n", "begin end;\nprocedure C;\n", 1},
        {"top line inside A", "  case K of", "  case L of", 6},
        {"removing a begin", "procedure B;\nbegin\n", "procedure B;\n", 1},
        {"edit on the first line", "unit U;\n", "unit U; begin end;\n", 1},
    };
    for (const Edit& e : edits) {
        TStructuralHighlighter* h = open(original);
        ASSERT_TRUE(h) << e.name;
        buffer->View(0)->SetTopRow(e.top);
        const qsizetype at = original.indexOf(QString::fromUtf8(e.find));
        ASSERT_GE(at, 0) << e.name;
        buffer->Replace(at, qsizetype(strlen(e.find)), QString::fromUtf8(e.replace));
        EXPECT_GE(h->FirstChangedLine(), 1);
        ASSERT_TRUE(h->Refresh()) << e.name;
        // Copied into strings now, because the editor is closed before the comparison and the
        // highlighter must not be used after that.
        const QStringList incremental = blocksOf(h), incrementalMarks = marksOf(h);
        const int children = h->RootBlock()->ChildCount;
        const QString changed = buffer->Text();
        kx::closeAllEditors();

        TStructuralHighlighter* full = open(changed);
        ASSERT_TRUE(full);
        EXPECT_EQ(incremental, blocksOf(full)) << e.name;
        EXPECT_EQ(incrementalMarks, marksOf(full)) << e.name;
        // The list of blocks does not show the root's own count, so a reparse that counted a child
        // twice or lost one would be noticed only here.
        EXPECT_EQ(children, full->RootBlock()->ChildCount) << e.name;
        kx::closeAllEditors();
    }
}

TEST_F(StructuralHighlightingTest, IncrementalReparseStartsAtTheOutermostBlock)
{
    TStructuralHighlighter* h = open(QStringLiteral("x;\nbegin\n  begin\n    y;\n  end;\nend;\nz;\n"));
    ASSERT_TRUE(h);
    buffer->Replace(buffer->Text().indexOf(u'y'), 1, QStringLiteral("w"));
    EXPECT_EQ(h->FirstChangedLine(), 4);
    ASSERT_TRUE(h->Refresh());
    // The base class pointer is cast to the Pascal highlighter to reach its parser; the cast
    // itself checks nothing and relies on open() having returned that type.
    auto* parser = static_cast<TOrnithStructuralHighlighter*>(h)->Parser();
    EXPECT_EQ(parser->StartPosition(), 3) << "the outer block's begin";
    EXPECT_EQ(blocksOf(h), QStringList({"2:1-6:1/1", "3:3-5:3/2"}));
}

TEST_F(StructuralHighlightingTest, HostileTextEnds)
{
    QString deep;
    // 100000 nested blocks that never close. Level and count must both reach that number, so the
    // parser has to cope with nesting this deep.
    for (int i = 0; i < 100000; ++i) deep += QStringLiteral("begin ");
    TStructuralHighlighter* h = open(deep);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Blocks().size(), 100000);
    EXPECT_EQ(h->Blocks().last()->Level, 100000);

    kx::closeAllEditors();
    QString binary;
    // Gives values from 0 to 0xD7FE, which stay below the surrogate range. The product reaches
    // about 554 million at most and so fits in an int.
    for (int i = 0; i < 70000; ++i) binary += QChar(char16_t((i * 7919) % 0xD7FF));
    binary += QStringLiteral("{ unterminated begin 'x");
    h = open(binary);
    ASSERT_TRUE(h);
    // No particular blocks are expected from such text; it is enough that the parse comes back and
    // has a line to report.
    EXPECT_GE(h->LowestParsedLine(), 1);
}
