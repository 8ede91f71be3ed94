// Tests of the host's edit buffers, writers, readers, views and editor
// services, and of the structural-highlighting framework's block pool and
// mark table.
#include "hostdesign/EditorAPI.h"
#include "hostdesign/StructuralHighlight.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exercises the edit buffer through its writers, readers and views: a test opens a short text,
// changes it or asks about it, and compares the answer with worked offsets, lines and undo
// results. Buffers from kx::openEditor stay in the host's list of open editors after a test body
// ends, so TearDown closes them. Without that, EditorServicesAnswerTheTopView could not expect to
// start with no top view. The block pool and mark table tests need no editor and do without this
// fixture.
struct EditorTest : ::testing::Test {
    void TearDown() override { kx::closeAllEditors(); }
};

} // namespace

// Positions given to a writer are offsets into the text it was made on, not into the text being
// built. The edits are gathered and reach the buffer together when the writer is released, so the
// inner scopes decide when that happens.
TEST_F(EditorTest, WriterEditIsOneUndoStepAndReportsItsFirstLine)
{
    // The lines start at offsets 0, 9 and 18, and "two" covers 14 to 16; the writer positions
    // below follow from that.
    auto b = kx::openEditor(QStringLiteral("/src/a.pas"), QStringLiteral("line one\nline two\nline three\n"));
    int changedLine = 0, changes = 0;
    b->Changed.Add([&](int line) {
        changedLine = line;
        ++changes;
    });
    {
        IPtr<IOTAEditWriter> w = b->CreateUndoableWriter();
        w->CopyTo(14);   // "line one\nline "
        w->DeleteTo(17); // "two"
        w->Insert(QStringLiteral("2"));
        w->CopyTo(5);   // behind the writer: nothing
        w->DeleteTo(2); // likewise
        // Keeps the old text from 17 up to 20, which is the line break and "li", so the "!" lands
        // after the second character of line three.
        w->CopyTo(20);
        w->Insert(QStringLiteral("!"));
        // The position is counted in the old text. The new text up to here is 19 characters long,
        // because "two" shrank to "2" and "!" was added.
        EXPECT_EQ(w->GetCurrentPos(), 20);
        EXPECT_EQ(changes, 0) << "applied only when the writer goes";
    }
    EXPECT_EQ(b->Text(), QStringLiteral("line one\nline 2\nli!ne three\n"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changedLine, 2);
    EXPECT_TRUE(b->IsModified());
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->Text(), QStringLiteral("line one\nline two\nline three\n"));
    // The single Undo above took back both edits of the writer, so no step is left.
    EXPECT_FALSE(b->Undo());
    {
        IPtr<IOTAEditWriter> w = b->CreateUndoableWriter();
        w->CopyTo(3);
    }
    // The first writer made it 1 and the successful Undo made it 2, since Undo raises Changed as
    // well. The refused Undo and the idle writer added nothing.
    EXPECT_EQ(changes, 2) << "a writer that changed nothing makes no undo step";
    {
        IPtr<IOTAEditWriter> w = b->CreateUndoableWriter();
        EXPECT_THROW(b->CreateUndoableWriter(), Exception) << "one writer at a time";
        EXPECT_FALSE(b->Undo());
    }
    // SetText can be undone like any other edit and makes its own step, apart from the Replace
    // after it. That is why it takes two Undo calls to get back to the opening text.
    b->SetText(QStringLiteral("line one\nline 2\nline three\n"));
    b->Replace(0, 4, QStringLiteral("LINE"));
    EXPECT_EQ(b->Text(), QStringLiteral("LINE one\nline 2\nline three\n"));
    EXPECT_TRUE(b->Undo());
    EXPECT_TRUE(b->Undo());
    EXPECT_EQ(b->Text(), QStringLiteral("line one\nline two\nline three\n"));
}

// A reader answers from the text as it was when the reader was made, so later edits don't shift
// its offsets. Requests that reach outside that text give less or nothing instead of failing.
TEST_F(EditorTest, ReaderKeepsItsTextAndStaysInside)
{
    auto b = kx::openEditor(QStringLiteral("/src/a.pas"), QStringLiteral("abcdef"));
    IPtr<IOTAEditReader> r = b->CreateReader();
    b->Replace(0, 3, QStringLiteral("XYZW"));
    EXPECT_EQ(r->GetText(1, 3), QStringLiteral("bcd"));
    // Only two characters remain from offset 4, so the count of 100 is cut to "ef".
    EXPECT_EQ(r->GetText(4, 100), QStringLiteral("ef"));
    EXPECT_EQ(r->GetText(6, 1), QString());
    // A negative start gives an empty string; it is not moved up to 0, which would have given "ab"
    // or "a".
    EXPECT_EQ(r->GetText(-1, 2), QString());
    EXPECT_EQ(b->CreateReader()->GetText(0, 100), QStringLiteral("XYZWdef"));
}

// Rows and columns count from 1, offsets from 0. TOTAEditPos holds the column first and the line
// second, the reverse of the Case fields, hence the swapped order in the call.
TEST_F(EditorTest, ViewConvertsRowsColumnsAndOffsets)
{
    auto b = kx::openEditor(QStringLiteral("/src/a.pas"), QStringLiteral("ab\r\ncde\rf\n\ng"));
    IPtr<IOTAEditView> v = b->GetTopView();
    struct Case {
        int line, col;
        qsizetype offset;
    } cases[] = {{1, 1, 0}, {1, 3, 2},  {1, 9, 2},  {2, 1, 4},  {2, 4, 7},
                 {3, 1, 8}, {4, 1, 10}, {5, 1, 11}, {5, 2, 12}, {9, 1, 12}};
    // A column past the end of a line stops before its break: 1:9 gives 2, the same as 1:3. A line
    // past the last one gives the end of the text, so 9:1 gives 12.
    for (const Case& c : cases) EXPECT_EQ(v->PosToOffset({c.col, c.line}), c.offset) << c.line << ":" << c.col;
    EXPECT_EQ(v->OffsetToPos(5), (TOTAEditPos{2, 2}));
    EXPECT_EQ(v->OffsetToPos(11), (TOTAEditPos{1, 5}));
    EXPECT_EQ(b->GetLinesInBuffer(), 5);
    auto* tv = b->View(0);
    tv->SetRows(10);
    v->SetTopRow(7);
    // The last row shown is 7 + 10 - 1 = 16. It is not held to the five lines of the buffer.
    EXPECT_EQ(v->GetBottomRow(), 16);
    tv->SetLineState(3, 3);
    EXPECT_EQ(v->GetLineState(3), 3);
    // A line whose state was never set reads as 0.
    EXPECT_EQ(v->GetLineState(4), 0);
}

// Opening an editor puts it on top, and closing the top one brings up the one behind it. With no
// editor open the services give an empty view, so callers must check it.
TEST_F(EditorTest, EditorServicesAnswerTheTopView)
{
    auto services = Supports<IOTAEditorServices>(KestrixIDEServices());
    ASSERT_TRUE(services);
    EXPECT_FALSE(services->GetTopView());
    auto a = kx::openEditor(QStringLiteral("/src/a.pas"), QStringLiteral("a"));
    auto b = kx::openEditor(QStringLiteral("/src/b.inc"), QStringLiteral("b"));
    EXPECT_EQ(services->GetTopBuffer()->GetFileName(), QStringLiteral("/src/b.inc"));
    kx::bringEditorToFront(a);
    EXPECT_EQ(services->GetTopView()->GetBuffer()->GetFileName(), QStringLiteral("/src/a.pas"));
    kx::closeEditor(a);
    EXPECT_EQ(services->GetTopBuffer()->GetFileName(), QStringLiteral("/src/b.inc"));
    EXPECT_EQ(services->GetEditBufferCount(), 1);
}

// The choice goes by the extension of the file name, with upper and lower case alike. An unknown
// or absent extension falls back to the default options.
TEST_F(EditorTest, EditorServicesGiveTheEditOptionsOfAFileName)
{
    auto services = Supports<IOTAEditorServices>(KestrixIDEServices());
    ASSERT_TRUE(services);
    const struct {
        const char* file;
        const char* options;
    } cases[] = {
        {"/src/Shapes.pas", "Kestrix.EditOptions.Pascal"},
        {"/src/Shapes.PAS", "Kestrix.EditOptions.Pascal"},
        {"/src/proj.opr", "Kestrix.EditOptions.Pascal"},
        {"/src/main.cpp", "Kestrix.EditOptions.C"},
        {"/src/main.h", "Kestrix.EditOptions.C"},
        {"/src/Form.cs", "Kestrix.EditOptions.C#"},
        {"/web/site.css", "Kestrix.EditOptions.StyleSheet"},
        {"/web/index.html", "Kestrix.EditOptions.HTML"},
        {"/db/create.sql", "Kestrix.EditOptions.SQL"},
        {"/src/notes.txt", "Kestrix.EditOptions.Default"},
        {"/src/Makefile", "Kestrix.EditOptions.Default"},
        {"/src.pas/Makefile", "Kestrix.EditOptions.Default"},
        {"", "Kestrix.EditOptions.Default"},
    };
    // In "/src.pas/Makefile" the dot belongs to the directory, so it must not count as an
    // extension. The empty name is a valid question too and gets the default.
    for (const auto& c : cases)
        EXPECT_EQ(services->GetEditOptionsIDForFile(QString::fromLatin1(c.file)), QString::fromLatin1(c.options))
            << c.file;
}

// The pool lists blocks in the order they are cached, here from the top of the source down, and
// keeps the ChildCount of their parents in step when blocks are added or pruned.
TEST(StructuralBlockPoolTest, FindsOutermostAndPrunesWhatFollows)
{
    TVerdaneStructureBlock root;
    TVerdaneBlockPool pool(&root);
    // Fills in the parent and the line range before Cache, because NewBlock is given neither of
    // them.
    auto make = [&](PVerdaneStructureBlock parent, int from, int to) {
        PVerdaneStructureBlock b = pool.NewBlock();
        b->Parent = parent;
        b->StartLine = from;
        b->EndLine = to;
        pool.Cache(b);
        return b;
    };
    PVerdaneStructureBlock a = make(&root, 2, 10);
    make(a, 3, 5);
    PVerdaneStructureBlock c = make(&root, 12, 20);
    make(c, 13, 14);
    make(&root, 22, 23);
    // Five blocks are cached but three hang directly under the root; the other two count for a and
    // c.
    EXPECT_EQ(root.ChildCount, 3);
    EXPECT_EQ(pool.FindOutermost(4), a);
    EXPECT_EQ(pool.FindOutermost(20), c);
    EXPECT_EQ(pool.FindOutermost(11), nullptr);
    // Drops c, its child 13-14 and the later block 22-23, which leaves a and its child. The root
    // loses two of its three children.
    pool.PruneFrom(c);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(root.ChildCount, 1);
    make(&root, 30, 31);
    pool.PruneFromLine(11);
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(root.ChildCount, 1);
    pool.Reset();
    EXPECT_EQ(pool.Count(), 0);
    // Reset also clears the count in the root, though the root belongs to the test and is not
    // counted by the pool.
    EXPECT_EQ(root.ChildCount, 0);
}

TEST(StructuralMarksTest, ClearFromDropsOnlyLowerLines)
{
    TVerdaneSpecialHashTable t;
    t.Add(3, 5, QStringLiteral("exit"), 5);
    t.Add(9, 1, QStringLiteral("raise"), 9);
    t.Add(3, 1, QStringLiteral("break"), 6);
    // Marks are ordered by line and then by column: "break" at 3:1 comes before "exit" at 3:5,
    // though it was added last.
    EXPECT_EQ(t.Marks().first().Word, QStringLiteral("break"));
    t.ClearFrom(4);
    EXPECT_EQ(t.Count(), 2);
    EXPECT_EQ(t.MarksOn(3).size(), 2);
    EXPECT_TRUE(t.MarksOn(9).isEmpty());
}

TEST_F(EditorTest, ByteViewReadsUtf8AndConvertsOffsets)
{
    // "a" 1 byte, "é" 2, "€" 3, U+1D11E 4 (a surrogate pair), then a line break.
    const QString text = QStringLiteral("a\u00e9\u20ac") + QString::fromUcs4(U"\U0001D11E") + QStringLiteral("\nz");
    auto b = kx::openEditor(QStringLiteral("/src/page.html"), text);
    const QByteArray utf8 = text.toUtf8();
    ASSERT_EQ(utf8.size(), 1 + 2 + 3 + 4 + 1 + 1);

    auto reader = Supports<IOTAEditReader110>(b->CreateReader());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetByteSize(), utf8.size());
    char buf[32] = {};
    // Bytes 1 to 5 hold the two-byte and the three-byte character whole.
    EXPECT_EQ(reader->GetTextBytes(1, buf, 5), 5);
    EXPECT_EQ(QByteArray(buf, 5), utf8.mid(1, 5));
    EXPECT_EQ(reader->GetTextBytes(10, buf, 100), 2) << "fewer at the end";
    EXPECT_EQ(reader->GetTextBytes(12, buf, 1), 0);
    EXPECT_EQ(reader->GetTextBytes(-1, buf, 1), 0);
    EXPECT_EQ(kx::readBytes(b.get(), 3, 3), utf8.mid(3, 3));
    EXPECT_EQ(kx::readBytes(b.get(), 12, 3), QByteArray());

    b->Replace(0, 1, QStringLiteral("xyz"));
    EXPECT_EQ(reader->GetByteSize(), utf8.size()) << "a reader keeps the text it was made on";
    EXPECT_EQ(Supports<IOTAEditReader110>(b->CreateReader())->GetByteSize(), utf8.size() + 2);
    // Takes the three-letter start back, since the offsets below are worked out for the opening
    // text.
    ASSERT_TRUE(b->Undo());

    auto view = Supports<IOTAEditView110>(b->GetTopView());
    ASSERT_TRUE(view);
    struct Case {
        qsizetype offset, bytes;
    };
    // Character offsets and the byte offsets of the same places.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{3, 6}, Case{5, 10}, Case{6, 11}, Case{7, 12}}) {
        EXPECT_EQ(view->OffsetToByteOffset(c.offset), c.bytes) << c.offset;
        EXPECT_EQ(view->ByteOffsetToOffset(c.bytes), c.offset) << c.bytes;
    }
    EXPECT_EQ(view->OffsetToByteOffset(4), 6) << "between the halves of a pair: the pair";
    EXPECT_EQ(view->ByteOffsetToOffset(2), 1) << "inside an encoding: that character";
    EXPECT_EQ(view->ByteOffsetToOffset(8), 3);
    EXPECT_EQ(view->ByteOffsetToOffset(99), 7) << "clamped";
    EXPECT_EQ(view->OffsetToByteOffset(-5), 0);
    EXPECT_EQ(view->PosToByteOffset({1, 2}), 11);
    EXPECT_EQ(view->ByteOffsetToPos(12), (TOTAEditPos{2, 2}));
    // Byte 6 is character offset 3, thus column 4: columns count characters, not bytes.
    EXPECT_EQ(view->ByteOffsetToPos(6), (TOTAEditPos{4, 1}));
}

TEST_F(EditorTest, SourceEditorAnswersItsNameViewsAndReader)
{
    auto b = kx::openEditor(QStringLiteral("/src/Page.html"), QStringLiteral("<p>\u00e9</p>"));
    b->AddView();
    IPtr<IOTASourceEditor> editor(new TSourceEditor(b));
    EXPECT_EQ(editor->GetFileName(), QStringLiteral("/src/Page.html"));
    ASSERT_EQ(editor->GetEditViewCount(), 2);
    // The cast turns the buffer pointer into the interface pointer that GetBuffer returns, so that
    // both sides compare as the same type.
    EXPECT_EQ(editor->GetEditView(1)->GetBuffer().get(), static_cast<IOTAEditBuffer*>(b.get()));
    EXPECT_FALSE(editor->GetEditView(2));
    // Seven ASCII characters take one byte each and the accented letter two, which makes 9.
    EXPECT_EQ(Supports<IOTAEditReader110>(editor->CreateReader())->GetByteSize(), 9);
    IPtr<IOTASourceEditor> renamed(new TSourceEditor(b, QStringLiteral("/src/other.html")));
    EXPECT_EQ(renamed->GetFileName(), QStringLiteral("/src/other.html"));
    // A source editor without a buffer still works: it has no views and gives an empty reader.
    IPtr<IOTASourceEditor> none(new TSourceEditor(nullptr, QStringLiteral("/x")));
    EXPECT_EQ(none->GetEditViewCount(), 0);
    EXPECT_FALSE(none->CreateReader());
}

TEST_F(EditorTest, TheBufferTellsWhenACaretOfItsViewsGoesToAnotherColumnOrLine)
{
    auto b = kx::openEditor(QStringLiteral("/src/caret.htm"), QStringLiteral("<p>one</p>\n<p>two</p>\n"));
    QStringList heard;
    const int col = b->CaretColChanged.Add([&](TEditView* v) {
        heard << QStringLiteral("col %1:%2").arg(v->GetCursorPos().Line).arg(v->GetCursorPos().Col);
    });
    const int line = b->CaretLineChanged.Add([&](TEditView* v) {
        heard << QStringLiteral("line %1:%2").arg(v->GetCursorPos().Line).arg(v->GetCursorPos().Col);
    });
    TEditView* view = b->View(0);
    struct Case {
        TOTAEditPos to;
        QStringList expected;
    };
    // Positions are column first, the expected texts line first. When both change, the column
    // event comes before the line event, and both handlers already read the final position 1:1.
    const QList<Case> cases{
        {{4, 1}, {"col 1:4"}}, {{4, 2}, {"line 2:4"}}, {{1, 1}, {"col 1:1", "line 1:1"}},
        {{1, 1}, {}}, // no move, nothing told
        {{0, 0}, {}}, // clamped to where it is
    };
    for (const Case& c : cases) {
        heard.clear();
        view->SetCursorPos(c.to);
        EXPECT_EQ(heard, c.expected) << c.to.Line << ':' << c.to.Col;
    }
    // Typing moves the caret along the line; a second view tells of itself.
    heard.clear();
    view->TypeText(QStringLiteral("x"));
    EXPECT_EQ(heard, QStringList{"col 1:2"});
    const IPtr<TEditView> second = b->AddView();
    TEditView* told = nullptr;
    const int who = b->CaretLineChanged.Add([&](TEditView* v) { told = v; });
    second->SetCursorPos({1, 2});
    EXPECT_EQ(told, second.get());
    // The handlers refer to local variables of this test, so they are taken off before those go
    // out of scope.
    b->CaretColChanged.Remove(col);
    b->CaretLineChanged.Remove(line);
    b->CaretLineChanged.Remove(who);
}

// Redo: what Undo took back comes again, a group as one step, until a new
// edit is made; the buffer is modified after a redo.
TEST_F(EditorTest, RedoBringsBackWhatUndoTookUntilANewEdit)
{
    using Steps = std::function<void(TEditBuffer&)>;
    // Returns a step that replaces one character at the given offset. The values are captured by
    // copy because the step runs long after this call has returned.
    const auto edit = [](qsizetype At, const char* Text) {
        return [=](TEditBuffer& b) { b.Replace(At, 1, QString::fromLatin1(Text)); };
    };
    const auto undo = [](bool Done = true) { return [=](TEditBuffer& b) { EXPECT_EQ(b.Undo(), Done) << "undo"; }; };
    const auto redo = [](bool Done = true) { return [=](TEditBuffer& b) { EXPECT_EQ(b.Redo(), Done) << "redo"; }; };
    const auto group = [](std::initializer_list<Steps> Inner) {
        // Copies the steps into a list of its own, since the array behind an initializer list does
        // not live on until the group is run.
        return [Inner = QList<Steps>(Inner)](TEditBuffer& b) {
            b.BeginUndoGroup();
            for (const Steps& s : Inner) s(b);
            b.EndUndoGroup();
        };
    };
    const struct {
        const char* name;
        QList<Steps> steps;
        const char* text;
        bool canUndo, canRedo;
    } cases[] = {
        {"nothing to redo at first", {redo(false)}, "abc", false, false},
        {"undo then redo", {edit(0, "X"), undo(), redo()}, "Xbc", true, false},
        {"a second redo finds nothing", {edit(0, "X"), undo(), redo(), redo(false)}, "Xbc", true, false},
        {"two undone, one redone", {edit(0, "X"), edit(2, "Z"), undo(), undo(), redo()}, "Xbc", true, true},
        {"two undone, both redone in order",
         {edit(0, "X"), edit(2, "Z"), undo(), undo(), redo(), redo()},
         "XbZ",
         true,
         false},
        {"redone then undone again", {edit(0, "X"), undo(), redo(), undo()}, "abc", false, true},
        {"a new edit clears redo", {edit(0, "X"), undo(), edit(1, "Y"), redo(false)}, "aYc", true, false},
        {"a group redoes as one step", {group({edit(0, "X"), edit(2, "Z")}), undo(), redo()}, "XbZ", true, false},
        {"a redone group undoes as one step",
         {group({edit(0, "X"), edit(2, "Z")}), undo(), redo(), undo()},
         "abc",
         false,
         true},
        {"no redo inside an open group",
         {edit(0, "X"), undo(),
          [](TEditBuffer& b) {
              // Redo is refused while the group is open. The empty group then makes no undo step
              // and leaves the redo in place, as the expected flags show.
              b.BeginUndoGroup();
              EXPECT_FALSE(b.Redo());
              b.EndUndoGroup();
          }},
         "abc",
         false,
         true},
        {"clearing the undo forgets redo too",
         {edit(0, "X"), undo(), [](TEditBuffer& b) { b.ClearUndo(); }, redo(false)},
         "abc",
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = kx::openEditor(QStringLiteral("/src/redo.pas"), QStringLiteral("abc"));
        for (const Steps& s : c.steps) s(*b);
        EXPECT_EQ(b->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(b->CanUndo(), c.canUndo);
        EXPECT_EQ(b->CanRedo(), c.canRedo);
        EXPECT_EQ(b->IsModified(), c.canUndo) << "modified while an edit is left to undo";
        // The cases share one file name, so the buffer is closed for the next case to start from
        // "abc".
        kx::closeAllEditors();
    }
}

TEST_F(EditorTest, RedoTellsTheChangedLineAndWaitsForALivingWriter)
{
    auto b = kx::openEditor(QStringLiteral("/src/redo.pas"), QStringLiteral("one\ntwo\nthree\n"));
    b->Replace(4, 3, QStringLiteral("TWO"));
    ASSERT_TRUE(b->Undo());
    // Makes sure that the modified flag checked at the end comes from the redo.
    b->SetModified(false); // saved with the edit taken back
    int line = 0;
    b->Changed.Add([&](int Line) { line = Line; });
    {
        IPtr<IOTAEditWriter> w = b->CreateUndoableWriter();
        EXPECT_FALSE(b->Redo()) << "not while a writer lives";
    }
    EXPECT_TRUE(b->CanRedo()) << "a writer that changed nothing keeps the redo";
    ASSERT_TRUE(b->Redo());
    EXPECT_EQ(b->Text(), QStringLiteral("one\nTWO\nthree\n"));
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(b->IsModified());
    EXPECT_EQ(b->LineStart(3), 8) << "the lines are known anew";
}
