// Tests of the editor's blocks, edit/character/linear positions, editing
// kernel routines, token search, syntax elements, undo groups, read-only
// buffers and sync edits.
#include "hostdesign/EditorAPI.h"
#include "rtl/Exceptions.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Drives the editor kernel without a window: a test opens text under a path, works on it through
// the view, the view's block or the buffer, and then compares the text, the positions and what
// undo gives back. Edit positions are columns on the screen, character positions are byte indexes
// within a line, and much of what is checked is how the two relate when tabs, multi-byte
// characters and line breaks are involved. For sync edits a test hands its own points and notifier
// to the block, and the kernel writes new texts and offsets into those points as typing goes on.
// The buffer opened last is kept in the fixture, and the editors are closed after each test so
// that the next starts without them.
struct EditKernelTest : ::testing::Test {
    void TearDown() override { kx::closeAllEditors(); }
    // Replaces the fixture's buffer, so after a second call in one test the buffer is the later
    // one, while a view returned earlier still belongs to the earlier text.
    IPtr<TEditView> open(const QString& text, const QString& name = QStringLiteral("/src/a.cpp"))
    {
        buffer = kx::openEditor(name, text);
        return IPtr<TEditView>(buffer->View(0));
    }
    IPtr<TEditBuffer> buffer;
};

// The flag gives the direction, not the order of the arguments: true reads p and fills c.
TOTACharPos toChar(TEditView* v, TOTAEditPos p)
{
    TOTACharPos c;
    v->ConvertPos(true, p, c);
    return c;
}

// The same call with false reads c and fills p, so the two helpers are not each other's inverse
// where a position gets clamped or snapped.
TOTAEditPos toEdit(TEditView* v, TOTACharPos c)
{
    TOTAEditPos p;
    v->ConvertPos(false, p, c);
    return p;
}

// A point of a sync edit, for the manager's tests.
class TPoint : public TInterfacedObject, public IOTASyncEditPoint {
public:
    KX_INTERFACES(IOTASyncEditPoint)
    TPoint(QString name, QString text, bool editable, QList<TOTACharPos> offsets)
        : name_(std::move(name)), text_(std::move(text)), editable_(editable), offsets_(std::move(offsets))
    {}
    int AddOffset(const TOTACharPos& Pos) override
    {
        offsets_.append(Pos);
        return int(offsets_.size()) - 1;
    }
    // Needs an existing index, and the offsets after it move down by one.
    void RemoveOffset(int Index) override { offsets_.removeAt(Index); }
    int GetCount() override { return int(offsets_.size()); }
    bool GetEditable() override { return editable_; }
    QString GetHint() override { return {}; }
    QString GetName() override { return name_; }
    // An index out of range gives a default position here, whereas SetOffset indexes the list
    // directly and needs an offset that exists.
    TOTACharPos GetOffset(int Index) override { return offsets_.value(Index); }
    QString GetText() override { return text_; }
    void SetEditable(bool Value) override { editable_ = Value; }
    void SetHint(const QString&) override {}
    void SetName(const QString& Value) override { name_ = Value; }
    void SetOffset(int Index, const TOTACharPos& Pos) override { offsets_[Index] = Pos; }
    void SetText(const QString& Value) override { text_ = Value; }
    bool GetMultiLine() override { return false; }
    void SetMultiLine(bool) override {}

private:
    QString name_, text_;
    bool editable_;
    // One entry for each occurrence of the point: a byte index from 0 within a line counted from
    // 1. The kernel rewrites these while the user types, which is how the tests see occurrences
    // move.
    QList<TOTACharPos> offsets_;
};

class TPoints : public TInterfacedObject, public IOTASyncEditPoints {
public:
    KX_INTERFACES(IOTASyncEditPoints)
    int AddPoint(const IPtr<IOTASyncEditPoint>& Point) override
    {
        points.append(Point);
        return int(points.size()) - 1;
    }
    // Takes out each entry equal to Point and does nothing when there is none.
    void RemovePoint(const IPtr<IOTASyncEditPoint>& Point) override { points.removeAll(Point); }
    IPtr<IOTASyncEditPoint> GetPoints(int Index) override { return points.value(Index); }
    int GetCount() override { return int(points.size()); }
    // Holds a reference to each point, so a point lives at least as long as it is listed here.
    QList<IPtr<IOTASyncEditPoint>> points;
};

// Turns notifications into strings in the order they arrive, so that one comparison checks both
// kind and order. As the tests below show, a point's event is 0 on entering, 1 on leaving and 2 on
// a change of its text; a sync edit's is 0 at the start, 1 when accepted and 2 when cancelled.
class TRecorder : public TInterfacedObject, public IOTASyncEditNotifier {
public:
    KX_INTERFACES(IOTASyncEditNotifier)
    void OnPoint(const IPtr<IOTASyncEditPoint>& Point, const IPtr<IOTASyncEditPoints>&, int Event) override
    {
        events.append(QStringLiteral("point %1 %2").arg(Point->GetName()).arg(Event));
    }
    void OnSyncEdit(const IPtr<IOTASyncEditPoints>&, int Event) override
    {
        events.append(QStringLiteral("sync %1").arg(Event));
    }
    QStringList events;
};

} // namespace

TEST_F(EditKernelTest, EditPositionsExpandTabsAndCharacterPositionsCountUtf8Bytes)
{
    auto v = open(QStringLiteral("\tab\n\u00e4\u00f6x\r\n\r\nlast"));
    struct Case {
        TOTAEditPos edit;
        TOTACharPos chr;
        TOTAEditPos back; // the edit position the character position gives back
    };
    const Case cases[] = {
        {{1, 1}, {0, 1}, {1, 1}},                               // the tab's first column
        {{5, 1}, {0, 1}, {1, 1}},                               // inside the tab: the tab
        {{9, 1}, {1, 1}, {9, 1}},                               // just after the tab
        {{10, 1}, {2, 1}, {10, 1}}, {{40, 1}, {3, 1}, {11, 1}}, // beyond the line's end: its end
        {{2, 2}, {2, 2}, {2, 2}},                               // after a two-byte character
        {{3, 2}, {4, 2}, {3, 2}},   {{4, 2}, {5, 2}, {4, 2}},   // the line's end, before CR LF
        {{7, 3}, {0, 3}, {1, 3}},                               // an empty line
        {{2, 9}, {1, 4}, {2, 4}},                               // beyond the last line: the last line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toChar(v.get(), c.edit), c.chr) << c.edit.Col << "," << c.edit.Line;
        // Starts from the row's expected character position, not from the result above, so a
        // failure in one direction does not spread to the other.
        EXPECT_EQ(toEdit(v.get(), c.chr), c.back) << c.chr.CharIndex << "," << c.chr.Line;
    }
    // A character index inside a character's encoding stands for it.
    EXPECT_EQ(toEdit(v.get(), {1, 2}), (TOTAEditPos{1, 2}));
    // Linear positions: byte offsets of the UTF-8 text.
    EXPECT_EQ(v->CharPosToPos({0, 2}), 4);
    EXPECT_EQ(v->CharPosToPos({99, 2}), 9) << "clamped to the line";
    EXPECT_EQ(v->CharPosToPos({0, 4}), 13);
    // A line that does not exist gives -1 on either side of the text, unlike an index too large
    // for its line, which is clamped.
    EXPECT_EQ(v->CharPosToPos({0, 5}), -1);
    EXPECT_EQ(v->CharPosToPos({0, 0}), -1);
    EXPECT_EQ(v->PosToCharPos(6), (TOTACharPos{2, 2}));
    EXPECT_EQ(v->PosToCharPos(10), (TOTACharPos{5, 2})) << "inside a line break: the line's end";
    EXPECT_EQ(v->PosToCharPos(1000), (TOTACharPos{4, 4}));
    EXPECT_EQ(v->PosToCharPos(-3), (TOTACharPos{0, 1}));
}

// Text and UTF-8 offsets agree with the text's own encoding at every offset,
// also after edits above, inside and below lines already converted.
TEST_F(EditKernelTest, ByteOffsetsFollowEditsAnywhere)
{
    auto v = open(QStringLiteral("a\u00e9\r\nb\U0001F600c\n\nd\u20ac"));
    TEditBuffer* b = v->Buffer();
    // Compares both conversions with the slow but plain way, encoding the text before each offset.
    // In the text as opened, offset 5 stands before the emoji and gives 1 + 2 + 1 + 1 + 1 = 6
    // bytes; offset 6, its low half, gives 6 as well, and offset 7 gives 10.
    const auto check = [&](const char* Step) {
        const QString t = b->Text();
        // Runs up to and including the size, since the end of the text is a valid offset too.
        for (qsizetype i = 0; i <= t.size(); ++i) {
            // A pair's low half stands for the character before it.
            const qsizetype whole = i > 0 && i < t.size() && t[i].isLowSurrogate() ? i - 1 : i;
            const qsizetype bytes = t.left(whole).toUtf8().size();
            EXPECT_EQ(v->OffsetToByteOffset(i), bytes) << Step << " offset " << i;
            EXPECT_EQ(v->ByteOffsetToOffset(bytes), whole) << Step << " byte " << bytes;
        }
        // A byte offset far beyond the text is clamped to its end.
        EXPECT_EQ(v->ByteOffsetToOffset(1 << 20), t.size()) << Step;
    };
    check("as opened");
    b->Replace(b->Text().size(), 0, QStringLiteral("\u00fc\nz"));
    check("appended");
    // Replaces the é of the first line, so the start of every later line moves in both UTF-16
    // units and bytes, and by different amounts.
    b->Replace(1, 1, QStringLiteral("\U0001F600\r\n"));
    check("a line split at the top");
    // The six units are "a", the emoji's pair, CR, LF and the CR of the next break. The cut falls
    // between that CR and its LF, so the text then starts with a bare LF.
    b->Replace(0, 6, QString());
    check("lines joined");
}

TEST_F(EditKernelTest, BlocksGiveTheirTextAndCornersAndDeleteAsOneEdit)
{
    auto v = open(QStringLiteral("alpha\nb\u00e9ta\ngamma\n"));
    // Taken once and used for the whole test: the block object follows the view's current
    // selection.
    const IPtr<IOTAEditBlock> block = v->GetBlock();
    EXPECT_FALSE(block->GetIsValid());
    v->Select({4, 3}, {2, 1}); // made backwards
    ASSERT_TRUE(block->GetIsValid());
    // The corners come out in text order although the selection was made from its end to its
    // start. The ending column lies just after the last character: "gam" fills columns 1 to 3, so
    // it is 4.
    EXPECT_EQ(block->GetStartingRow(), 1);
    EXPECT_EQ(block->GetStartingColumn(), 2);
    EXPECT_EQ(block->GetEndingRow(), 3);
    EXPECT_EQ(block->GetEndingColumn(), 4);
    EXPECT_EQ(block->GetText(), QStringLiteral("lpha\nb\u00e9ta\ngam"));

    v->Select({2, 1}, {4, 2}, btColumn);
    EXPECT_EQ(block->GetStyle(), btColumn);
    EXPECT_EQ(block->GetEndingColumn(), 5) << "columns count bytes: the é is two";
    EXPECT_EQ(block->GetText(), QStringLiteral("lp\n\u00e9t"));
    // Takes "lp" out of row 1 and "ét" out of row 2 and leaves the caret at the block's upper left
    // corner. One undo has to bring both rows back.
    DeleteBlock(v->Kernel());
    EXPECT_EQ(buffer->Text(), QStringLiteral("aha\nba\ngamma\n"));
    EXPECT_FALSE(block->GetIsValid());
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{2, 1}));
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("alpha\nb\u00e9ta\ngamma\n"));

    // Begin, move, extend, end; a plain caret move then drops the block
    // unless the kernel keeps it.
    block->SetStyle(btNormal);
    block->BeginBlock();
    ASSERT_TRUE(v->GetPosition()->Move(2, 2));
    // The row comes first here, the column first in TOTAEditPos: row 2, column 4 is the {4, 2} the
    // caret is checked against below.
    block->Extend(2, 4);
    block->EndBlock();
    EXPECT_EQ(block->GetText(), QStringLiteral("\u00e9t"));
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{4, 2}));
    EXPECT_FALSE(v->GetPosition()->Move(9, 1)) << "no ninth line";
    v->Kernel().Options |= ekKeepBlock;
    v->SetCursorPos({1, 1});
    EXPECT_TRUE(block->GetIsValid());
    v->Kernel().Options &= ~ekKeepBlock;
    v->SetCursorPos({1, 2});
    EXPECT_FALSE(block->GetIsValid());
}

TEST_F(EditKernelTest, KernelRoutinesAndTheTokenSearch)
{
    auto v = open(QStringLiteral("\t  x = forr;\nnext"));
    v->SetCursorPos({16, 1}); // between "f" and "orr"
    int rect[4];
    TOTAEditPos start, end;
    // Asked byte by byte, so just the ASCII letters a to z belong to a token.
    const auto letters = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    EXPECT_EQ(
        RipEditorTokenRectBlock(v.get(), std::numeric_limits<int>::max(), letters, letters, rect, start, end, false, 1),
        QStringLiteral("forr"));
    // The tab and two blanks fill columns 1 to 10, which puts "x" at 11 and "forr" at 15 to 18;
    // the end is the column after it.
    EXPECT_EQ(start, (TOTAEditPos{15, 1}));
    EXPECT_EQ(end, (TOTAEditPos{19, 1}));
    EXPECT_EQ(rect[0], 15);
    EXPECT_EQ(rect[2], 19);
    EXPECT_EQ(RipEditorTokenRectBlock(v.get(), 1, letters, letters, rect, start, end, false, 1), QStringLiteral("fo"))
        << "at most Limit bytes each way";
    // With no set for the bytes after the caret the token stops at the caret, leaving the "f"
    // before it.
    EXPECT_EQ(RipEditorTokenRectBlock(v.get(), 10, letters, {}, rect, start, end, false, 1), QStringLiteral("f"));

    // Takes the line before the column, so 2, 3 leads to {3, 2}.
    GotoLineCol(v->Kernel(), 2, 3, true, false, true);
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{3, 2}));
    v->SetCursorPos({1, 1});
    OptimalLine(v->Kernel());
    EXPECT_EQ(buffer->Text(), QStringLiteral("          x = forr;\nnext")) << "the tab and blanks as ten blanks";
    // Changes nothing and must leave no undo step. The first undo below therefore reverts the
    // first call, and the second finds nothing; the caret moves have left no step either.
    OptimalLine(v->Kernel());
    EXPECT_TRUE(buffer->Undo());
    EXPECT_FALSE(buffer->Undo()) << "the second call had no tab to change";
}

TEST_F(EditKernelTest, SyntaxElementsOfCFamilyText)
{
    const QString text = QStringLiteral("#include <a.h> // x\nint a = 'c'; /* note\n more */ char* s = \"q\\\"t\";\n"
                                        "  #define M(x) \\\n   x\nz // end");
    struct Case {
        const char* at;
        int element;
    };
    // Each text is looked up by its first occurrence, so it must not appear earlier in the sample.
    // The less plain rows are "more", on the second line of a block comment, the text after an
    // escaped quote, which is still in the string, and "   x", which belongs to the directive
    // through the backslash ending the line before.
    const Case cases[] = {
        {"include", atPreproc}, {"// x", atComment}, {"int", atWhiteSpace},  {"'c'", atCharacter},
        {"note", atComment},    {"more", atComment}, {"q\\", atString},      {"t\";", atString},
        {"define", atPreproc},  {"   x", atPreproc}, {"z //", atWhiteSpace}, {"end", atComment},
    };
    for (const Case& c : cases) {
        const qsizetype at = text.indexOf(QLatin1String(c.at));
        // Stops the test when the text is not in the sample, as the search then gives -1, which is
        // no offset to ask about.
        ASSERT_GE(at, 0) << c.at;
        EXPECT_EQ(kx::cFamilySyntaxElement(text, at), c.element) << c.at;
    }
    // Through the view: by the file's edit options, 0 beyond the line's end,
    // atIllegal for a kind without highlighting.
    auto v = open(QStringLiteral("x = \"s\";"), QStringLiteral("/src/a.c"));
    // Column 5 is the opening quote, column 6 the "s" inside the string.
    EXPECT_EQ(v->GetSyntaxElement({6, 1}), atString);
    EXPECT_EQ(v->GetSyntaxElement({20, 1}), atWhiteSpace);
    auto t = open(QStringLiteral("plain"), QStringLiteral("/src/notes.txt"));
    EXPECT_EQ(t->GetSyntaxElement({2, 1}), atIllegal);
    {
        // The source lasts as long as this handle, so it needs a name: a temporary would be gone
        // at the end of the statement, before the check below.
        const kx::RegistrationHandle h = kx::addSyntaxElementSource(
            QStringLiteral("Kestrix.EditOptions.Default"), [](const QString&, qsizetype) { return atComment; });
        EXPECT_EQ(t->GetSyntaxElement({2, 1}), atComment);
    }
    EXPECT_EQ(t->GetSyntaxElement({2, 1}), atIllegal) << "the handle took its source away";
}

TEST_F(EditKernelTest, ReadOnlyBuffersRefuseEditsAndUndoGroupsJoinEdits)
{
    auto v = open(QStringLiteral("one two"));
    buffer->SetIsReadOnly(true);
    EXPECT_TRUE(Supports<IOTAEditBuffer140>(v->GetBuffer())->GetIsReadOnly());
    EXPECT_THROW(buffer->CreateUndoableWriter(), Exception);
    EXPECT_THROW(buffer->SetText(QStringLiteral("x")), Exception);
    EXPECT_EQ(buffer->Text(), QStringLiteral("one two"));
    buffer->SetIsReadOnly(false);

    buffer->BeginUndoGroup();
    buffer->Replace(0, 3, QStringLiteral("1"));
    buffer->BeginUndoGroup(); // nested: counts once
    // Offsets refer to the text as the edits before have left it: "one two" is "1 two" by now, so
    // "two" is at 2.
    buffer->Replace(2, 3, QStringLiteral("2!"));
    buffer->EndUndoGroup();
    // The inner group has ended but the outer one is still open, so this edit joins the same undo
    // step.
    buffer->Replace(0, 0, QStringLiteral(">"));
    buffer->EndUndoGroup();
    EXPECT_EQ(buffer->Text(), QStringLiteral(">1 2!"));
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("one two"));
    EXPECT_FALSE(buffer->Undo());
}

TEST_F(EditKernelTest, TypingKeepsEveryOccurrenceOfAPointEqualAndReportsTheCaret)
{
    // "é" before the points moves their character indexes by two.
    auto v = open(QStringLiteral("\u00e9 i = i + 1; // end\nnext i"));
    IPtr<TPoints> points(new TPoints);
    IPtr<TPoint> name(new TPoint(QStringLiteral("name"), QStringLiteral("i"), true, {{3, 1}, {7, 1}, {5, 2}}));
    IPtr<TPoint> end(new TPoint(QStringLiteral("end"), QString(), false, {{20, 1}}));
    points->AddPoint(IPtr<IOTASyncEditPoint>(name.get()));
    points->AddPoint(IPtr<IOTASyncEditPoint>(end.get()));
    IPtr<TRecorder> recorder(new TRecorder);
    const int index = v->GetBlock()->AddSyncEditNotifier(IPtr<IOTASyncEditNotifier>(recorder.get()));

    v->GetBlock()->StartSyncEdit(IPtr<IOTASyncEditPoints>(points.get()));
    EXPECT_TRUE(v->GetBlock()->GetSyncEditing());
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{3, 1})) << "the caret goes into the first editable point";
    EXPECT_EQ(recorder->events, (QStringList{"sync 0", "point name 0"}));

    v->SetCursorPos({4, 1}); // after "i"
    v->TypeText(QStringLiteral("dx"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("\u00e9 idx = idx + 1; // end\nnext idx"));
    EXPECT_EQ(name->GetText(), QStringLiteral("idx"));
    EXPECT_EQ(name->GetOffset(0), (TOTACharPos{3, 1}));
    EXPECT_EQ(name->GetOffset(1), (TOTACharPos{9, 1}));
    EXPECT_EQ(name->GetOffset(2), (TOTACharPos{5, 2}));
    EXPECT_EQ(end->GetOffset(0), (TOTACharPos{24, 1})) << "points behind the occurrences move on";
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{6, 1}));
    // The count is the number of characters deleted before the caret, here with nothing typed in
    // their place.
    v->TypeText(QString(), 2); // two backspaces
    EXPECT_EQ(buffer->Text(), QStringLiteral("\u00e9 i = i + 1; // end\nnext i"));
    EXPECT_EQ(recorder->events.last(), QStringLiteral("point name 2"));

    recorder->events.clear();
    v->SetCursorPos({1, 2}); // "next": outside every point
    v->SetCursorPos({7, 2}); // into the third occurrence, after its "i"
    EXPECT_EQ(recorder->events, (QStringList{"point name 1", "point name 0"}));
    v->TypeText(QStringLiteral("j"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("\u00e9 ij = ij + 1; // end\nnext ij"));

    // An undo is another edit: the sync edit ends, cancelled.
    recorder->events.clear();
    // The "j" went into three places, and a single undo takes it out of all three.
    ASSERT_TRUE(buffer->Undo());
    EXPECT_FALSE(v->GetBlock()->GetSyncEditing());
    EXPECT_EQ(recorder->events, (QStringList{"point name 1", "sync 2"}));
    EXPECT_EQ(buffer->Text(), QStringLiteral("\u00e9 i = i + 1; // end\nnext i"));

    // Typing outside the points ends a sync edit as accepted.
    name->SetText(QStringLiteral("i"));
    // The points are set up again by hand for the next sync edit: typing "j" had moved the second
    // occurrence to 8, and after the undo it is back at 7 in the text.
    name->SetOffset(1, {7, 1});
    v->GetBlock()->StartSyncEdit(IPtr<IOTASyncEditPoints>(points.get()));
    // Cleared after the start, so that the events of starting do not get into the comparison.
    recorder->events.clear();
    // Leaving the point does not end the sync edit, as the caret move to "next" showed before; the
    // typing that follows does.
    v->SetCursorPos({1, 2});
    v->TypeText(QStringLiteral("-"));
    EXPECT_EQ(recorder->events, (QStringList{"point name 1", "sync 1"}));
    EXPECT_EQ(buffer->Text(), QStringLiteral("\u00e9 i = i + 1; // end\n-next i"));
    v->GetBlock()->RemoveSyncEditNotifier(index);
}

TEST_F(EditKernelTest, ThePointTrackerRestoresOffsets)
{
    auto v = open(QStringLiteral("abc"));
    IPtr<TPoints> points(new TPoints);
    IPtr<TPoint> p(new TPoint(QStringLiteral("p"), QStringLiteral("b"), true, {{1, 1}}));
    points->AddPoint(IPtr<IOTASyncEditPoint>(p.get()));
    {
        // Remembers the points' offsets when made and puts them back when destroyed, so the inner
        // braces have to close before the check.
        TPointTracker tracker(v.get(), IPtr<IOTASyncEditPoints>(points.get()));
        p->SetOffset(0, {0, 7});
    }
    EXPECT_EQ(p->GetOffset(0), (TOTACharPos{1, 1}));
}

TEST_F(EditKernelTest, TypingBeyondTheLineEndFillsWithBlanks)
{
    auto v = open(QStringLiteral("\tx\n"));
    // The tab fills columns 1 to 8 and "x" is at 9, so the line ends at column 10. Typing at 13
    // first needs blanks at 10, 11 and 12; the "y" then leaves the caret at 14.
    v->SetCursorPos({13, 1});
    v->TypeText(QStringLiteral("y"));
    EXPECT_EQ(buffer->Text(), QStringLiteral("\tx   y\n"));
    EXPECT_EQ(v->GetCursorPos(), (TOTAEditPos{14, 1}));
    // The blanks and the "y" go in one step, so no trailing blanks are left behind.
    ASSERT_TRUE(buffer->Undo());
    EXPECT_EQ(buffer->Text(), QStringLiteral("\tx\n"));
}

TEST_F(EditKernelTest, ClosingTheEditorCancelsItsSyncEditAndLetsGoOfThePoints)
{
    const IPtr<TEditBuffer> opened = kx::openEditor(QStringLiteral("/src/Unit1.pas"), QStringLiteral("i := i + 1;"));
    // Keeps the view object alive beyond the closing of its editor, since it is still used for the
    // checks and for removing the notifier.
    const IPtr<TEditView> v(opened->View(0));
    IPtr<TPoints> points(new TPoints);
    IPtr<TPoint> name(new TPoint(QStringLiteral("name"), QStringLiteral("i"), true, {{0, 1}, {5, 1}}));
    points->AddPoint(IPtr<IOTASyncEditPoint>(name.get()));
    IPtr<TRecorder> recorder(new TRecorder);
    const int index = v->GetBlock()->AddSyncEditNotifier(IPtr<IOTASyncEditNotifier>(recorder.get()));
    v->GetBlock()->StartSyncEdit(IPtr<IOTASyncEditPoints>(points.get()));
    ASSERT_TRUE(v->GetBlock()->GetSyncEditing());
    // Counted while the sync edit runs. The test holds references of its own, so the check after
    // closing asks for fewer than this and not for zero.
    const std::int32_t held = points->refCount();

    recorder->events.clear();
    kx::closeEditor(opened);
    EXPECT_FALSE(SyncEditManager().IsActive(v.get()));
    EXPECT_EQ(recorder->events, (QStringList{"point name 1", "sync 2"})) << "cancelled";
    EXPECT_LT(points->refCount(), held) << "the session let go of the points";
    v->GetBlock()->RemoveSyncEditNotifier(index);
}
