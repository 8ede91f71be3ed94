// Blocks, the caret's edit position, character and linear positions, the
// editing kernel's routines, the token search, syntax elements and the
// editor's environment options (see EditorAPI.h).
#include "hostdesign/EditorAPI.h"
#include "hostdesign/HintwiseLoop.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <limits>

namespace {

// The bytes of the UTF-8 sequence a lead byte opens (1 for a byte that
// opens none).
qsizetype sequenceLength(unsigned char b)
{
    // Bytes from 0xF8 up fail this test, reach the next one and count as 1, as do stray
    // continuation bytes. 0xE2 gives 3.
    if (b >= 0xF0 && b <= 0xF7) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// Strict order by line, then column: equal positions are not before each other.
bool before(const TOTAEditPos& a, const TOTAEditPos& b)
{
    return a.Line < b.Line || (a.Line == b.Line && a.Col < b.Col);
}

} // namespace

// ---- positions -----------------------------------------------------------------------------------

namespace {
// A 1-based line clamped to the buffer's lines; only the lines up to it are
// looked at unless it lies past the end.
int clampLine(TEditBuffer* Buffer, int Line)
{
    if (Line < 1) return 1;
    // A negative LineStart means the line lies past the end; only then is the full line count
    // needed.
    return Buffer->LineStart(Line) < 0 ? Buffer->GetLinesInBuffer() : Line;
}
} // namespace

// Both directions share one walk over the line's UTF-8 bytes. Edit columns are 1-based cells with
// tabs expanded, while a character index is a 0-based byte offset. Only the target position is
// written, with its line clamped to the buffer; without a buffer neither changes.
void TEditView::ConvertPos(bool EdPosToCharPos, TOTAEditPos& EditPos, TOTACharPos& CharPos)
{
    if (!buffer_) return;
    const int tab = std::max(1, kx::editorEnvironmentOptions().TabWidth);
    const int line = clampLine(buffer_, EdPosToCharPos ? EditPos.Line : CharPos.Line);
    const QByteArray bytes = buffer_->LineUtf8(line);
    const qsizetype length = bytes.size();
    const qsizetype limit = EdPosToCharPos ? length : std::clamp<qsizetype>(CharPos.CharIndex, 0, length);
    int col = 1;
    qsizetype i = 0;
    while (i < limit) {
        const unsigned char b = uchar(bytes[i]);
        // Cut to what is left of the line, so a truncated sequence at its end cannot push i past
        // the length.
        const qsizetype len = std::min(sequenceLength(b), length - i);
        // A tab reaches to the next stop: with width 4 at column 2 it takes 3 cells, and the next
        // character stands at column 5.
        const int width = b == '\t' ? tab - (col - 1) % tab : 1;
        // A column within a character's cells maps to that character's first byte: with a leading
        // tab of width 4, column 3 gives index 0 and column 5 gives index 1. The other way, an
        // index inside a multi-byte sequence stops at its start.
        if (EdPosToCharPos ? EditPos.Col < col + width : i + len > limit) break;
        col += width;
        i += len;
    }
    if (EdPosToCharPos) CharPos = {int(i), line};
    else EditPos = {col, line};
}

// Yields a byte offset into the whole buffer, or -1 without a buffer or for a line that does not
// exist. An index past the line is held to its end.
qsizetype TEditView::CharPosToPos(const TOTACharPos& CharPos)
{
    if (!buffer_ || CharPos.Line < 1) return -1;
    const qsizetype start = buffer_->LineByteStart(CharPos.Line);
    if (start < 0) return -1;
    return start + std::clamp<qsizetype>(CharPos.CharIndex, 0, buffer_->LineUtf8(CharPos.Line).size());
}

TOTACharPos TEditView::PosToCharPos(qsizetype Pos)
{
    if (!buffer_) return {};
    Pos = std::max<qsizetype>(0, Pos);
    const int line = buffer_->LineOfByte(Pos);
    const qsizetype start = buffer_->LineByteStart(line);
    // A position beyond the line's own bytes is held to the line's end.
    return {int(std::min(Pos - start, buffer_->LineUtf8(line).size())), line};
}

int TEditView::GetSyntaxElement(const TOTAEditPos& Pos)
{
    if (!buffer_) return atWhiteSpace;
    TOTAEditPos p = Pos;
    TOTACharPos c;
    ConvertPos(true, p, c);
    // The largest column walks the whole line and so yields its end index; a position at or past
    // that end counts as white space.
    TOTAEditPos end{std::numeric_limits<int>::max(), c.Line};
    TOTACharPos lineEnd;
    ConvertPos(true, end, lineEnd);
    if (c.CharIndex >= lineEnd.CharIndex) return atWhiteSpace;
    // The syntax sources index the QString, so the byte position is turned into a text offset
    // first.
    return kx::syntaxElementAt(kx::editOptionsIDForFile(buffer_->GetFileName()), buffer_->Text(),
                               ByteOffsetToOffset(CharPosToPos(c)));
}

// ---- the block and the caret ---------------------------------------------------------------------

class TEditBlockImpl : public TInterfacedObject, public IOTAEditBlock {
public:
    KX_INTERFACES(IOTAEditBlock)
    explicit TEditBlockImpl(TEditView* View) : view_(View) {}
    bool GetIsValid() override { return b().valid; }
    int GetStyle() override { return b().style; }
    void SetStyle(int Value) override { b().style = Value == btColumn ? btColumn : btNormal; }
    int GetStartingColumn() override { return charColumn(first()); }
    int GetStartingRow() override { return first().Line; }
    int GetEndingColumn() override { return charColumn(last()); }
    int GetEndingRow() override { return last().Line; }
    QString GetText() override
    {
        if (!b().valid || !view_->Buffer()) return {};
        const QByteArray bytes = view_->Buffer()->Utf8();
        if (b().style != btColumn) {
            // The end is exclusive, so a block from column 1 to column 3 of one plain line holds
            // two characters.
            const qsizetype from = linear(first()), to = linear(last());
            return QString::fromUtf8(bytes.mid(from, to - from));
        }
        QStringList rows;
        for (int row = first().Line; row <= last().Line; ++row) {
            // Each row is cut at the same columns, and short rows are held to their end: columns 3
            // to 6 of "abcd" give "cd". A row that ends before the first column adds an empty
            // string.
            const qsizetype from = linear({first().Col, row}), to = linear({last().Col, row});
            rows.append(QString::fromUtf8(bytes.mid(from, to - from)));
        }
        return rows.join(QLatin1Char('\n'));
    }
    void Reset() override { view_->ClearBlock(); }
    void BeginBlock() override
    {
        view_->ClearBlock();
        // Set after ClearBlock, which resets this flag along with the rest of the block.
        b().open = true;
    }
    void Extend(int NewRow, int NewCol) override
    {
        // Only the first extension takes its anchor from the caret; later ones keep it, so the
        // block can grow and shrink around a fixed point. The arguments come as row, column, the
        // reverse of the field order in TOTAEditPos.
        if (!b().valid) b().anchor = view_->GetCursorPos();
        b().end = {std::max(1, NewCol), std::max(1, NewRow)};
        // Coming back to the anchor leaves an empty block, which counts as invalid, so the next
        // call takes a new anchor from the caret.
        b().valid = !(b().anchor == b().end);
        const bool open = b().open;
        b().open = true; // the caret follows without dropping the block
        view_->SetCursorPos(b().end);
        b().open = open;
    }
    void EndBlock() override { b().open = false; }
    bool GetSyncEditing() override { return SyncEditManager().IsActive(view_.get()); }
    void StartSyncEdit(const IPtr<IOTASyncEditPoints>& Points) override
    {
        SyncEditManager().Start(view_.get(), Points);
    }
    int AddSyncEditNotifier(const IPtr<IOTASyncEditNotifier>& Notifier) override
    {
        return SyncEditManager().AddNotifier(Notifier);
    }
    void RemoveSyncEditNotifier(int Index) override { SyncEditManager().RemoveNotifier(Index); }

    // A corner's column counted as its character index plus one.
    int charColumn(TOTAEditPos p) const
    {
        TOTACharPos c;
        view_->ConvertPos(true, p, c);
        return c.CharIndex + 1;
    }
    // The linear position of an edit position (its line's end beyond it).
    qsizetype linear(TOTAEditPos p) const
    {
        TOTACharPos c;
        view_->ConvertPos(true, p, c);
        // CharPosToPos can answer -1, which would upset the from and to arithmetic of the callers.
        return std::max<qsizetype>(0, view_->CharPosToPos(c));
    }
    TOTAEditPos first() const
    {
        const auto& s = b();
        if (s.style == btColumn) return {std::min(s.anchor.Col, s.end.Col), std::min(s.anchor.Line, s.end.Line)};
        return before(s.end, s.anchor) ? s.end : s.anchor;
    }
    TOTAEditPos last() const
    {
        const auto& s = b();
        if (s.style == btColumn) return {std::max(s.anchor.Col, s.end.Col), std::max(s.anchor.Line, s.end.Line)};
        return before(s.end, s.anchor) ? s.anchor : s.end;
    }

private:
    // The state lives in the view, so all block objects made for one view see and change the same
    // block.
    TEditView::Block& b() const { return view_->block_; }
    IPtr<TEditView> view_;
};

namespace {
class TEditPositionImpl : public TInterfacedObject, public IOTAEditPosition {
public:
    KX_INTERFACES(IOTAEditPosition)
    explicit TEditPositionImpl(TEditView* View) : view_(View) {}
    bool Move(int Row, int Col) override
    {
        // A row outside the buffer is refused and the caret stays put, whereas a column below 1 is
        // raised to 1.
        if (!view_->Buffer() || Row < 1 || Row > view_->Buffer()->GetLinesInBuffer()) return false;
        view_->SetCursorPos({std::max(1, Col), Row});
        return true;
    }
    int GetRow() override { return view_->GetCursorPos().Line; }
    int GetColumn() override { return view_->GetCursorPos().Col; }

private:
    IPtr<TEditView> view_;
};
} // namespace

IPtr<IOTAEditBlock> TEditView::GetBlock() { return IPtr<IOTAEditBlock>(new TEditBlockImpl(this)); }

IPtr<IOTAEditPosition> TEditView::GetPosition() { return IPtr<IOTAEditPosition>(new TEditPositionImpl(this)); }

// Replaces the whole block state, the open flag included, and does not move the caret. Equal ends
// give an invalid block.
void TEditView::Select(const TOTAEditPos& From, const TOTAEditPos& To, int Style)
{
    block_ = {};
    block_.style = Style == btColumn ? btColumn : btNormal;
    block_.anchor = From;
    block_.end = To;
    block_.valid = !(From == To);
}

void TEditView::ClearBlock()
{
    // The style outlives the block, so a chosen column mode also applies to the next one.
    const int style = block_.style;
    block_ = {};
    block_.style = style;
}

void TEditView::SetFocus()
{
    ++focusRequests_;
    FocusRequested.Send();
}

void TEditView::TypeText(const QString& Text, int Backspaces)
{
    if (!buffer_) return;
    // An active sync edit gets the typing first; only if it declines does the normal edit below
    // run.
    if (SyncEditManager().IsActive(this) && SyncEditManager().Type(this, Backspaces, Text)) return;
    TOTAEditPos caret = cursor_;
    TOTACharPos c;
    ConvertPos(true, caret, c);
    TOTAEditPos back;
    // Converting back shows where the line's text really ends when the caret stands beyond it.
    // With "ab" and the caret at column 6, back.Col is 3, and the filler becomes three spaces.
    ConvertPos(false, back, c);
    const qsizetype at = ByteOffsetToOffset(CharPosToPos(c));
    // Backspaces stop at the line's start, so they do not join it to the line above.
    const qsizetype from =
        std::max<qsizetype>(ByteOffsetToOffset(CharPosToPos({0, c.Line})), at - std::max(0, Backspaces));
    const QString filler = Backspaces > 0 ? QString() : QString(std::max(0, cursor_.Col - back.Col), QLatin1Char(' '));
    {
        // The scope releases the writer before the new caret position is worked out from the
        // edited text.
        IPtr<IOTAEditWriter> w = buffer_->CreateUndoableWriter();
        w->CopyTo(from);
        w->DeleteTo(at);
        w->Insert(filler + Text);
    }
    SetCursorPos(OffsetToEditPos(from + filler.size() + Text.size()));
}

// Goes from text offset to byte offset to character position to edit position, because the line
// functions count in UTF-8 bytes.
TOTAEditPos TEditView::OffsetToEditPos(qsizetype Offset)
{
    TOTACharPos c = PosToCharPos(OffsetToByteOffset(Offset));
    TOTAEditPos p;
    ConvertPos(false, p, c);
    return p;
}

// ---- the kernel's routines -----------------------------------------------------------------------

void DeleteBlock(TEkView& Kernel)
{
    TEditView* view = Kernel.View;
    TEditBuffer* buffer = view ? view->Buffer() : nullptr;
    if (!buffer) return;
    IPtr<TEditBlockImpl> block(new TEditBlockImpl(view));
    if (!block->GetIsValid()) return;
    const TOTAEditPos first = block->first(), last = block->last();
    QList<std::pair<qsizetype, qsizetype>> spans;
    if (block->GetStyle() == btColumn) {
        for (int row = first.Line; row <= last.Line; ++row)
            spans.append({block->linear({first.Col, row}), block->linear({last.Col, row})});
    } else {
        spans.append({block->linear(first), block->linear(last)});
    }
    // All spans are converted before the first deletion, since the conversion depends on the text
    // as it stands.
    for (auto& [from, to] : spans) {
        from = view->ByteOffsetToOffset(from);
        to = view->ByteOffsetToOffset(to);
    }
    {
        // One writer serves all the rows. The spans run upwards and count in the text before the
        // deletion, so they need no adjusting as rows shrink.
        IPtr<IOTAEditWriter> w = buffer->CreateUndoableWriter();
        for (const auto& [from, to] : std::as_const(spans)) {
            w->CopyTo(from);
            w->DeleteTo(to);
        }
    }
    view->ClearBlock();
    view->SetCursorPos(first);
}

// The three flags have no effect here.
void GotoLineCol(TEkView& Kernel, int Line, int Col, bool, bool, bool)
{
    if (Kernel.View) Kernel.View->SetCursorPos({Col, Line});
}

// Turns the tabs in the caret line's indentation into spaces of the same width, leaving the rest
// of the line alone.
void OptimalLine(TEkView& Kernel)
{
    TEditView* view = Kernel.View;
    TEditBuffer* buffer = view ? view->Buffer() : nullptr;
    if (!buffer) return;
    const int line = view->GetCursorPos().Line;
    const qsizetype start = buffer->LineStart(line);
    if (start < 0) return;
    const QString& text = buffer->Text();
    const int tab = std::max(1, kx::editorEnvironmentOptions().TabWidth);
    qsizetype i = start;
    int col = 0;
    bool tabs = false;
    for (; i < text.size() && (text[i] == u' ' || text[i] == u'\t'); ++i) {
        tabs = tabs || text[i] == u'\t';
        // The column is 0-based here: with width 4, a space and a tab give 1 and then 4, so four
        // spaces replace them.
        col = text[i] == u'\t' ? (col / tab + 1) * tab : col + 1;
    }
    // Indentation without tabs is left alone, so the buffer gets no needless change.
    if (tabs) buffer->Replace(start, i - start, QString(col, QLatin1Char(' ')));
}

QString RipEditorTokenRectBlock(TEditView* View, qsizetype Limit, const std::function<bool(unsigned char)>& LeftTest,
                                const std::function<bool(unsigned char)>& RightTest, int Rect[4], TOTAEditPos& Start,
                                TOTAEditPos& End, bool, int)
{
    if (!View || !View->Buffer()) return {};
    TOTAEditPos caret = View->GetCursorPos();
    TOTACharPos c;
    View->ConvertPos(true, caret, c);
    const QByteArray bytes = View->Buffer()->LineUtf8(c.Line);
    const qsizetype at = std::clamp<qsizetype>(c.CharIndex, 0, bytes.size());
    const qsizetype end = bytes.size();
    // Grows outwards from the caret, with Limit counted in bytes for each side separately and an
    // empty test stopping its side. In "foo.bar" with the caret at column 6 and tests for letters,
    // i becomes 4 and j 7, giving "bar".
    qsizetype i = at, j = at;
    while (i > 0 && at - i < Limit && LeftTest && LeftTest(uchar(bytes[i - 1]))) --i;
    while (j < end && j - at < Limit && RightTest && RightTest(uchar(bytes[j]))) ++j;
    TOTACharPos ci{int(i), c.Line}, cj{int(j), c.Line};
    View->ConvertPos(false, Start, ci);
    View->ConvertPos(false, End, cj);
    if (Rect) {
        Rect[0] = Start.Col;
        Rect[1] = Start.Line;
        Rect[2] = End.Col;
        Rect[3] = End.Line;
    }
    return QString::fromUtf8(bytes.mid(i, j - i));
}

// ---- syntax elements and options -----------------------------------------------------------------

namespace kx {

// One shared, changeable set of options; the tab width is read anew at each conversion, so a
// change applies from the next one.
EditorEnvironmentOptions& editorEnvironmentOptions()
{
    static EditorEnvironmentOptions options;
    return options;
}

namespace {
struct SourceEntry {
    QString id;
    SyntaxElementSource source;
    quint64 serial;
};
QList<SourceEntry>& sources()
{
    static auto* s = new QList<SourceEntry>; // a package's handle may run at exit
    return *s;
}
} // namespace

RegistrationHandle addSyntaxElementSource(const QString& EditOptionsID, SyntaxElementSource Source)
{
    static quint64 lastSerial = 0;
    const quint64 serial = ++lastSerial;
    // The serial names this one registration, so its handle leaves other sources with the same ID
    // in place.
    sources().append({EditOptionsID, std::move(Source), serial});
    return RegistrationHandle(
        [serial] { sources().removeIf([serial](const SourceEntry& e) { return e.serial == serial; }); });
}

int syntaxElementAt(const QString& EditOptionsID, const QString& Text, qsizetype Offset)
{
    const auto& list = sources();
    // Searched from the newest, so a later source hides earlier ones and the built-in scanners for
    // its ID. Removing it uncovers them again.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->id == EditOptionsID) return it->source(Text, Offset);
    static const QStringList cFamily{QStringLiteral("Kestrix.EditOptions.C"), QStringLiteral("Kestrix.EditOptions.C#"),
                                     QStringLiteral("Kestrix.EditOptions.JavaScript")};
    if (cFamily.contains(EditOptionsID)) return cFamilySyntaxElement(Text, Offset);
    if (EditOptionsID == QLatin1String("Kestrix.EditOptions.HTML") || EditOptionsID == QLatin1String("HIGHLITE.HTML"))
        return htmlSyntaxElement(Text, Offset);
    return atIllegal;
}

// Scans from the start of the text on each call, because whether Offset lies in a comment or
// string depends on what comes before it. Ordinary code such as names and numbers is reported as
// white space too.
int cFamilySyntaxElement(const QString& t, qsizetype Offset)
{
    const qsizetype n = t.size();
    const auto isBreak = [&](qsizetype i) { return t[i] == u'\n' || t[i] == u'\r'; };
    // True while only white space has been seen since the last line break; a # opens a directive
    // only then.
    bool lineStart = true;
    qsizetype i = 0;
    while (i < n && i <= Offset) {
        const QChar c = t[i];
        const qsizetype start = i;
        int kind = atWhiteSpace;
        if (c == u'/' && i + 1 < n && t[i + 1] == u'/') {
            kind = atComment;
            while (i < n && !isBreak(i)) ++i;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            kind = atComment;
            i += 2;
            while (i < n && !(t[i] == u'*' && i + 1 < n && t[i + 1] == u'/')) ++i;
            // Takes in the closing pair, while an unclosed comment ends with the text.
            i = std::min(n, i + 2);
        } else if (c == u'"' || c == u'\'') {
            kind = c == u'"' ? atString : atCharacter;
            ++i;
            while (i < n && t[i] != c && !isBreak(i)) i += t[i] == u'\\' && i + 1 < n && !isBreak(i + 1) ? 2 : 1;
            // The closing quote belongs to the literal; one without it ends before the line break.
            if (i < n && t[i] == c) ++i;
        } else if (c == u'#' && lineStart) {
            kind = atPreproc;
            while (i < n && !isBreak(i)) {
                if (t[i] == u'\\' && i + 1 < n && isBreak(i + 1)) {
                    // A backslash before a line break carries the directive on to the next line: 3
                    // characters for CRLF, 2 for a single break.
                    i += t[i + 1] == u'\r' && i + 2 < n && t[i + 2] == u'\n' ? 3 : 2;
                    continue;
                }
                // The directive ends where a comment begins, and the outer loop then reports that
                // part as a comment.
                if (t[i] == u'/' && i + 1 < n && (t[i + 1] == u'/' || t[i + 1] == u'*')) break;
                ++i;
            }
        } else {
            ++i;
            if (isBreak(start)) lineStart = true;
            else if (!c.isSpace()) lineStart = false;
            continue;
        }
        lineStart = false;
        // The token's end is exclusive: an Offset equal to i belongs to whatever follows.
        if (Offset >= start && Offset < i) return kind;
    }
    return atWhiteSpace;
}

} // namespace kx
