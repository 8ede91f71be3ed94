// The host's edit buffers, readers, writers, views and editor services
// (see EditorAPI.h).
#include "hostdesign/EditorAPI.h"
#include "hostdesign/EditorReadProbe.h"

#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The UTF-8 bytes of one character (a surrogate pair counts as one).
qsizetype utf8Length(const QChar* d, qsizetype i, qsizetype n, qsizetype* units)
{
    const char16_t c = d[i].unicode();
    *units = 1;
    // UTF-8 takes one byte below 0x80, two below 0x800 and three for the rest of the 16-bit range.
    // So "a" counts 1, "é" counts 2 and "€" counts 3.
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    // A pair is two units of the QString but one character of 4 bytes. The caller steps on by
    // units, so it does not stop between the halves.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
        *units = 2;
        return 4;
    }
    return 3; // a lone surrogate is written as the replacement character
}

} // namespace

// The UTF-8 form of one version of the text, shared by the buffer and its readers. It is converted
// at the first get(), so a reader that asks only for text costs no conversion.
struct TEditBuffer::Utf8Slot {
    QString text;
    QByteArray bytes;
    bool made = false;
    const QByteArray& get()
    {
        if (!made) {
            bytes = text.toUtf8();
            // Lets go of the shared text once the bytes exist. While the slot held it, the
            // buffer's next edit would have to copy the whole text.
            text = QString();
            made = true;
        }
        return bytes;
    }
};

namespace {

// A snapshot: text and slot belong to the version current when the reader was made, so later edits
// of the buffer do not show. GetText counts UTF-16 units, GetTextBytes counts UTF-8 bytes.
class TEditReaderImpl : public TInterfacedObject, public IOTAEditReader110 {
public:
    KX_INTERFACES(IOTAEditReader110)
    TEditReaderImpl(QString Text, std::shared_ptr<TEditBuffer::Utf8Slot> Utf8)
        : text_(std::move(Text)), utf8_(std::move(Utf8))
    {}
    QString GetText(qsizetype Position, qsizetype Count) override
    {
        if (Position < 0 || Count <= 0 || Position >= text_.size()) return {};
        // Count is cut to what is left, so a caller may ask for more than there is.
        return text_.mid(Position, std::min(Count, text_.size() - Position));
    }
    qsizetype GetSize() override { return text_.size(); }
    qsizetype GetTextBytes(qsizetype Position, char* Buffer, qsizetype Count) override
    {
        const QByteArray& b = utf8_->get();
        if (!Buffer || Position < 0 || Count <= 0 || Position >= b.size()) return 0;
        // Copies at most the bytes left and adds no terminating zero; the result says how many are
        // valid. For "aé", which is 3 bytes, position 1 with count 10 copies 2.
        const qsizetype n = std::min(Count, b.size() - Position);
        std::memcpy(Buffer, b.constData() + Position, size_t(n));
        return n;
    }
    qsizetype GetByteSize() override { return utf8_->get().size(); }

private:
    const QString text_;
    const std::shared_ptr<TEditBuffer::Utf8Slot> utf8_;
};

struct EditorState {
    QList<IPtr<TEditBuffer>> buffers; // the top one last
    QList<kx::EditorActionList> actionLists;
};

// Lives as long as the process: a package's handle may undo into it at exit.
EditorState& editorState()
{
    // Made on the first call and not deleted, unlike a plain static object, which would be
    // destroyed at exit.
    static auto* s = new EditorState;
    return *s;
}

class TEditorServicesImpl : public TInterfacedObject, public IOTAEditorServices {
public:
    KX_INTERFACES(IOTAEditorServices)
    IPtr<IOTAEditBuffer> GetTopBuffer() override
    {
        // The top buffer is the last in the list, where openEditor and bringEditorToFront put it.
        const auto& b = editorState().buffers;
        return b.isEmpty() ? IPtr<IOTAEditBuffer>() : IPtr<IOTAEditBuffer>(b.last());
    }
    IPtr<IOTAEditView> GetTopView() override
    {
        const IPtr<IOTAEditBuffer> b = GetTopBuffer();
        return b ? b->GetTopView() : IPtr<IOTAEditView>();
    }
    int GetEditBufferCount() override { return int(editorState().buffers.size()); }
    QString GetEditOptionsIDForFile(const QString& FileName) override { return kx::editOptionsIDForFile(FileName); }
};

} // namespace

// The one writer of an edit: builds the new text while it walks the old.
class TEditWriterImpl : public TInterfacedObject, public IOTAEditWriter {
public:
    KX_INTERFACES(IOTAEditWriter)
    explicit TEditWriterImpl(TEditBuffer* Buffer) : buffer_(Buffer), original_(Buffer->Text())
    {
        // The writer holds the buffer by a counted reference of its own, so the buffer lives until
        // the edit has been applied in the destructor.
        buffer_->_AddRef();
        // From here until the writer is destroyed a second writer and SetText throw, and Undo and
        // Redo answer false.
        buffer_->writing_ = true;
    }
    ~TEditWriterImpl() override
    {
        // Cleared before the edit is applied, because applyEdit sends Changed and a handler may
        // want a writer of its own.
        buffer_->writing_ = false;
        if (firstChange_ >= 0) {
            // All steps of the writer become one edit, from the first change to its position. On
            // "abcdef", CopyTo(2), DeleteTo(4) and Insert("X") end as applyEdit(2, 2, "X") and
            // give "abXef". Without a change there is no edit and no undo step.
            const qsizetype oldLength = pos_ - firstChange_;
            original_ = QString(); // the buffer's text is then changed in place
            buffer_->applyEdit(firstChange_, oldLength, middle_);
        }
        // Last, since this may drop the final reference and destroy the buffer.
        buffer_->_Release();
    }
    void CopyTo(qsizetype Position) override
    {
        // A position past the end means the end, and one at or before the current position does
        // nothing: the writer only moves forward.
        Position = std::min(Position, original_.size());
        if (Position <= pos_) return;
        // Text before the first change stays where it is.
        if (firstChange_ >= 0) middle_ += QStringView(original_).mid(pos_, Position - pos_);
        pos_ = Position;
    }
    void DeleteTo(qsizetype Position) override
    {
        Position = std::min(Position, original_.size());
        if (Position <= pos_) return;
        // Has to come before the position moves, as the first change begins where the deletion
        // begins.
        mark();
        pos_ = Position;
    }
    void Insert(const QString& Text) override
    {
        if (Text.isEmpty()) return;
        mark();
        middle_ += Text;
    }
    qsizetype GetCurrentPos() override { return pos_; }

private:
    void mark()
    {
        if (firstChange_ < 0) firstChange_ = pos_;
    }
    TEditBuffer* buffer_;
    // The text as it was at the start. Positions given to CopyTo and DeleteTo refer to it, not to
    // the text with the insertions.
    QString original_;
    // The new text from the first change to the writer's position; what
    // follows the position stays as it was.
    QString middle_;
    qsizetype pos_ = 0;
    // Stays -1 until something is deleted or inserted, which tells the destructor whether there is
    // an edit to apply.
    qsizetype firstChange_ = -1;
};

// ---- TEditBuffer ----------------------------------------------------------------

TEditBuffer::TEditBuffer(const QString& FileName, const QString& Text) : fileName_(FileName), text_(Text)
{
    // A buffer starts with one view. Unlike AddView this sends no EditViewCreated.
    views_.append(IPtr<TEditView>(new TEditView(this)));
    textChanged();
}

// The UTF-8 slot of a version is made when first asked for: holding the
// text for it earlier would copy the whole text on the next edit.
void TEditBuffer::textChanged() { utf8_.reset(); }

std::shared_ptr<TEditBuffer::Utf8Slot> TEditBuffer::utf8Slot()
{
    kx::probeEditorRead();
    // One slot serves all requests until textChanged drops it. Readers made before that keep the
    // old slot through their shared pointer.
    if (!utf8_) {
        utf8_ = std::make_shared<Utf8Slot>();
        utf8_->text = text_;
    }
    return utf8_;
}

QByteArray TEditBuffer::Utf8() { return utf8Slot()->get(); }

TEditBuffer::~TEditBuffer()
{
    // A view may be held elsewhere and outlive its buffer. Detached, it answers with defaults,
    // such as offset 0, instead of using a destroyed buffer.
    for (const auto& v : views_) v->Detach();
}

IPtr<IOTAEditReader> TEditBuffer::CreateReader()
{
    return IPtr<IOTAEditReader>(new TEditReaderImpl(text_, utf8Slot()));
}

IPtr<IOTAEditWriter> TEditBuffer::CreateUndoableWriter()
{
    // The exceptions come before a writer exists, so a refused call leaves the buffer's state as
    // it was.
    if (writing_) throw Exception(QStringLiteral("The buffer of %1 already has a writer").arg(fileName_));
    if (readOnly_) throw Exception(QStringLiteral("The buffer of %1 is read-only").arg(fileName_));
    return IPtr<IOTAEditWriter>(new TEditWriterImpl(this));
}

// Extends the line table from its last known start until it covers the wanted line, offset or
// byte, or the text ends. Both lists grow together and must hold at least one entry, as the scan
// goes on from last(). For "é\r\nb" the starts are 0 and 3, the byte starts 0 and 4.
void TEditBuffer::scanLines(int Line, qsizetype Offset, qsizetype Byte)
{
    const qsizetype n = text_.size();
    const QChar* d = text_.constData();
    qsizetype i = lineStarts_.last();
    qsizetype b = lineByteStarts_.last();
    while (!linesComplete_ && lineStarts_.size() < Line && lineStarts_.last() <= Offset && b <= Byte) {
        qsizetype units = 1;
        while (i < n && d[i] != u'\n' && d[i] != u'\r') {
            b += utf8Length(d, i, n, &units);
            i += units;
        }
        if (i >= n) {
            // The last line has no break after it, so no further start is added. Later calls then
            // return without scanning the tail again.
            linesComplete_ = true;
            break;
        }
        // A CR directly followed by LF is one break; a CR or LF alone is one too. After a final
        // break an empty last line is still added: "a\n" has two lines.
        const qsizetype lineBreak = d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n' ? 2 : 1;
        i += lineBreak;
        b += lineBreak;
        lineStarts_.append(i);
        lineByteStarts_.append(b);
    }
}

void TEditBuffer::forgetLinesFrom(qsizetype Offset)
{
    // A start before the change stands: the text before it is unchanged.
    while (lineStarts_.size() > 1 && lineStarts_.last() >= Offset) {
        lineStarts_.removeLast();
        lineByteStarts_.removeLast();
    }
    linesComplete_ = false;
}

std::pair<qsizetype, qsizetype> TEditBuffer::lineSpan(int Line)
{
    const qsizetype start = LineStart(Line);
    if (start < 0) return {text_.size(), text_.size()};
    const qsizetype next = LineStart(Line + 1);
    qsizetype end = next < 0 ? text_.size() : next;
    while (end > start && (text_[end - 1] == u'\n' || text_[end - 1] == u'\r')) --end;
    return {start, end};
}

qsizetype TEditBuffer::LineByteStart(int Line)
{
    // LineStart also fills the byte starts up to this line, so the index below is in range.
    if (LineStart(Line) < 0) return -1;
    return lineByteStarts_[Line - 1];
}

int TEditBuffer::LineOfByte(qsizetype ByteOffset)
{
    scanLines(std::numeric_limits<int>::max(), std::numeric_limits<qsizetype>::max(), ByteOffset);
    // Counts the starts at or before the offset, which is the line number from 1. The scan has
    // gone one start past the offset or reached the end of the text, so the search sees enough of
    // the table.
    return int(std::upper_bound(lineByteStarts_.cbegin(), lineByteStarts_.cend(), ByteOffset)
               - lineByteStarts_.cbegin());
}

QByteArray TEditBuffer::LineUtf8(int Line)
{
    if (LineStart(Line) < 0) return {};
    const auto [from, to] = lineSpan(Line);
    return QStringView(text_).mid(from, to - from).toUtf8();
}

// Starts from the known byte offset of the line and adds up characters from there, so only one
// line is walked. In "aéb" offset 2 gives 1 + 2 = 3 bytes.
qsizetype TEditBuffer::ByteOffsetOf(qsizetype Offset)
{
    const QChar* d = text_.constData();
    const qsizetype n = text_.size();
    Offset = std::clamp<qsizetype>(Offset, 0, n);
    const int line = LineOf(Offset);
    qsizetype bytes = lineByteStarts_[line - 1], units = 1;
    for (qsizetype i = lineStarts_[line - 1]; i < n; i += units) {
        const qsizetype len = utf8Length(d, i, n, &units);
        // An offset between the halves of a surrogate pair counts as the start of that character.
        if (i + units > Offset) break;
        bytes += len;
    }
    return bytes;
}

// The reverse of ByteOffsetOf. A byte inside a character gives that character's start: in "aéb"
// bytes 1 and 2 both give offset 1. Negative offsets give 0 and those past the end give the text's
// length.
qsizetype TEditBuffer::OffsetOfByte(qsizetype ByteOffset)
{
    const QChar* d = text_.constData();
    const qsizetype n = text_.size();
    const int line = LineOfByte(std::max<qsizetype>(0, ByteOffset));
    qsizetype bytes = lineByteStarts_[line - 1], units = 1, i = lineStarts_[line - 1];
    for (; i < n; i += units) {
        const qsizetype len = utf8Length(d, i, n, &units);
        if (bytes + len > ByteOffset) break;
        bytes += len;
    }
    return i;
}

qsizetype TEditBuffer::LineStart(int Line)
{
    if (Line < 1) return -1;
    scanLines(Line, std::numeric_limits<qsizetype>::max());
    // The scan stops short of Line only when the text has fewer lines, which gives -1.
    return Line <= lineStarts_.size() ? lineStarts_[Line - 1] : -1;
}

int TEditBuffer::LineOf(qsizetype Offset)
{
    scanLines(std::numeric_limits<int>::max(), Offset);
    return int(std::upper_bound(lineStarts_.cbegin(), lineStarts_.cend(), Offset) - lineStarts_.cbegin());
}

int TEditBuffer::GetLinesInBuffer()
{
    // Has to scan the whole rest of the text, unlike the lookups that stop early. An empty text
    // counts as one line.
    scanLines(std::numeric_limits<int>::max(), std::numeric_limits<qsizetype>::max());
    return int(lineStarts_.size());
}

IPtr<IOTAEditView> TEditBuffer::GetEditView(int Index)
{
    return Index >= 0 && Index < views_.size() ? IPtr<IOTAEditView>(views_[Index]) : IPtr<IOTAEditView>();
}

IPtr<IOTAEditView> TEditBuffer::GetTopView()
{
    return views_.isEmpty() ? IPtr<IOTAEditView>() : IPtr<IOTAEditView>(views_.first());
}

TEditView* TEditBuffer::View(int Index) const
{
    return Index >= 0 && Index < views_.size() ? views_[Index].get() : nullptr;
}

IPtr<TEditView> TEditBuffer::AddView()
{
    IPtr<TEditView> v(new TEditView(this));
    views_.append(v);
    // Sent after the view is in the list, so a handler finds it through the buffer.
    kx::EditViewCreated().Send(v.get());
    return v;
}

void TEditBuffer::ClearUndo()
{
    // Refused inside a group: groupFirstStep_ is a position in undo_, and emptying the list would
    // leave it pointing past the end.
    if (groupDepth_ > 0) return;
    undo_.clear();
    redo_.clear();
}

// Puts Step's old text back and answers the step that takes that back.
TEditBuffer::UndoStep TEditBuffer::revert(const UndoStep& Step)
{
    // Taken before the text changes, as it needs what stands there now. If "b" in "abc" had become
    // "XY", the step {1, "b", 2} gives back {1, "XY", 1}, so Undo and Redo can both use this.
    UndoStep back{Step.Offset, text_.mid(Step.Offset, Step.NewLength), Step.OldText.size()};
    text_.replace(Step.Offset, Step.NewLength, Step.OldText);
    textChanged();
    forgetLinesFrom(Step.Offset);
    return back;
}

bool TEditBuffer::Undo()
{
    if (undo_.isEmpty() || writing_) return false;
    const UndoStep step = undo_.takeLast();
    redo_.append(revert(step));
    modified_ = !undo_.isEmpty();
    Changed.Send(LineOf(step.Offset));
    return true;
}

bool TEditBuffer::Redo()
{
    if (redo_.isEmpty() || writing_ || groupDepth_ > 0) return false;
    const UndoStep step = redo_.takeLast();
    undo_.append(revert(step));
    modified_ = true;
    Changed.Send(LineOf(step.Offset));
    return true;
}

void TEditBuffer::BeginUndoGroup()
{
    // Groups nest, but only the outermost notes the starting point and keeps the text to compare
    // with at the end.
    if (groupDepth_++ > 0) return;
    groupFirstStep_ = undo_.size();
    groupText_ = text_;
}

void TEditBuffer::EndUndoGroup()
{
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    const QString before = std::exchange(groupText_, QString());
    if (undo_.size() <= groupFirstStep_ + 1) return; // one step or none: nothing to join
    // The single steps are dropped for one that spans them all. From "abcd" to "aXYd" one
    // character is the same at each end, so it becomes {1, "bc", 2}. The tail is limited to n -
    // same so that the two ends cannot overlap.
    undo_.resize(groupFirstStep_);
    // One step from the text before the group to the text now.
    qsizetype same = 0, tail = 0;
    const qsizetype n = std::min(before.size(), text_.size());
    while (same < n && before[same] == text_[same]) ++same;
    while (tail < n - same && before[before.size() - 1 - tail] == text_[text_.size() - 1 - tail]) ++tail;
    undo_.append({same, before.mid(same, before.size() - same - tail), text_.size() - same - tail});
}

void TEditBuffer::applyEdit(qsizetype Offset, qsizetype OldLength, const QString& NewText)
{
    // A new edit: what was taken back cannot come again.
    redo_.clear();
    // Saves the old text before it is replaced. The step keeps the new text's length only, since
    // revert reads the new text from the buffer itself.
    undo_.append({Offset, text_.mid(Offset, OldLength), NewText.size()});
    text_.replace(Offset, OldLength, NewText);
    textChanged();
    forgetLinesFrom(Offset);
    modified_ = true;
    // Sent last, when text, line table and undo list agree, so a handler can read the buffer or
    // edit it again.
    Changed.Send(LineOf(Offset));
}

void TEditBuffer::SetText(const QString& Text)
{
    // Comes before the checks, so setting the same text on a read-only buffer does not throw and
    // leaves no undo step.
    if (Text == text_) return;
    if (readOnly_) throw Exception(QStringLiteral("The buffer of %1 is read-only").arg(fileName_));
    if (writing_) throw Exception(QStringLiteral("The buffer of %1 already has a writer").arg(fileName_));
    qsizetype same = 0, tail = 0;
    const qsizetype n = std::min(Text.size(), text_.size());
    while (same < n && Text[same] == text_[same]) ++same;
    while (tail < n - same && Text[Text.size() - 1 - tail] == text_[text_.size() - 1 - tail]) ++tail;
    // Only the differing middle is replaced: from "int a;" to "int ab;" 5 characters match in
    // front and 1 behind, which inserts "b" at 5. Line starts before the change stay known.
    applyEdit(same, text_.size() - same - tail, Text.mid(same, Text.size() - same - tail));
}

void TEditBuffer::Replace(qsizetype Offset, qsizetype Count, const QString& Text)
{
    // The edit is applied when w goes out of scope at the end of the method, not at Insert.
    IPtr<IOTAEditWriter> w = CreateUndoableWriter();
    w->CopyTo(Offset);
    w->DeleteTo(Offset + Count);
    w->Insert(Text);
}

// ---- TEditView ------------------------------------------------------------------

TEditView::TEditView(TEditBuffer* Buffer, int Rows) : buffer_(Buffer), rows_(std::max(1, Rows)) {}

TEditView::~TEditView() = default;

IPtr<IOTAEditBuffer> TEditView::GetBuffer() { return buffer_ ? IPtr<IOTAEditBuffer>(buffer_) : IPtr<IOTAEditBuffer>(); }

void TEditView::SetCursorPos(const TOTAEditPos& Pos)
{
    const TOTAEditPos was = cursor_;
    cursor_ = {std::max(1, Pos.Col), std::max(1, Pos.Line)};
    if (block_.valid && !block_.open && kernel_.Has(ekMoveDropsBlock) && !kernel_.Has(ekKeepBlock)) ClearBlock();
    SyncEditManager().CaretMoved(this);
    if (!buffer_) return;
    if (cursor_.Col != was.Col) buffer_->CaretColChanged.Send(this);
    // The buffer is asked for again because a handler of the event before may have closed it,
    // which detaches this view.
    if (cursor_.Line != was.Line && buffer_) buffer_->CaretLineChanged.Send(this);
}

void TEditView::SetTopRow(int Row)
{
    Row = std::max(1, Row);
    if (Row == top_) return;
    top_ = Row;
    Scrolled.Send();
}

void TEditView::SetRows(int Rows)
{
    rows_ = std::max(1, Rows);
    Scrolled.Send();
}

void TEditView::SetLineState(int Line, int State)
{
    // State 0 means none, so such a line keeps no entry.
    if (State) lineStates_.insert(Line, State);
    else lineStates_.remove(Line);
}

qsizetype TEditView::PosToOffset(const TOTAEditPos& Pos)
{
    if (!buffer_) return 0;
    const QString& text = buffer_->Text();
    const int line = std::max(1, Pos.Line);
    const qsizetype start = buffer_->LineStart(line);
    if (start < 0) return text.size();
    const qsizetype next = buffer_->LineStart(line + 1);
    qsizetype end = next < 0 ? text.size() : next;
    // The line's end lies before its line break.
    while (end > start && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
    return std::min(start + std::max(1, Pos.Col) - 1, end);
}

TOTAEditPos TEditView::OffsetToPos(qsizetype Offset)
{
    if (!buffer_) return {};
    Offset = std::clamp<qsizetype>(Offset, 0, buffer_->Text().size());
    const int line = buffer_->LineOf(Offset);
    return {int(Offset - buffer_->LineStart(line)) + 1, line};
}

qsizetype TEditView::OffsetToByteOffset(qsizetype Offset) { return buffer_ ? buffer_->ByteOffsetOf(Offset) : 0; }

qsizetype TEditView::ByteOffsetToOffset(qsizetype ByteOffset)
{
    return buffer_ ? buffer_->OffsetOfByte(ByteOffset) : 0;
}

qsizetype TEditView::PosToByteOffset(const TOTAEditPos& Pos) { return OffsetToByteOffset(PosToOffset(Pos)); }

TOTAEditPos TEditView::ByteOffsetToPos(qsizetype ByteOffset) { return OffsetToPos(ByteOffsetToOffset(ByteOffset)); }

// ---- TSourceEditor --------------------------------------------------------------

TSourceEditor::TSourceEditor(const IPtr<TEditBuffer>& Buffer, const QString& FileName)
    : buffer_(Buffer), fileName_(FileName.isEmpty() && Buffer ? Buffer->GetFileName() : FileName)
{}

int TSourceEditor::GetEditViewCount() { return buffer_ ? buffer_->GetEditViewCount() : 0; }

IPtr<IOTAEditView> TSourceEditor::GetEditView(int Index) { return buffer_ ? buffer_->GetEditView(Index) : nullptr; }

IPtr<IOTAEditReader> TSourceEditor::CreateReader() { return buffer_ ? buffer_->CreateReader() : nullptr; }

// ---- editor list and services ---------------------------------------------------

namespace kx {

TMulticastEvent<TEditBuffer*>& EditorOpened()
{
    static TMulticastEvent<TEditBuffer*> e;
    return e;
}
TMulticastEvent<TEditBuffer*>& EditorClosing()
{
    static TMulticastEvent<TEditBuffer*> e;
    return e;
}
TMulticastEvent<TEditView*>& EditViewCreated()
{
    static TMulticastEvent<TEditView*> e;
    return e;
}

IPtr<TEditBuffer> openEditor(const QString& FileName, const QString& Text)
{
    IPtr<TEditBuffer> b(new TEditBuffer(FileName, Text));
    // Listed before the event, so handlers already find the buffer, and as the top one.
    editorState().buffers.append(b);
    EditorOpened().Send(b.get());
    return b;
}

void closeEditor(const IPtr<TEditBuffer>& Buffer)
{
    auto& list = editorState().buffers;
    // Makes a second close of the same buffer harmless. EditorClosing then goes out while the
    // buffer is still listed and its views are attached.
    if (!list.contains(Buffer)) return;
    EditorClosing().Send(Buffer.get());
    // A sync edit of a closing view is cancelled: its session holds the
    // view, the buffer and the points of whoever started it.
    for (int i = 0; i < Buffer->GetEditViewCount(); ++i)
        if (TEditView* view = Buffer->View(i)) SyncEditManager().End(view, 2);
    list.removeAll(Buffer);
}

void closeAllEditors()
{
    while (!editorState().buffers.isEmpty()) closeEditor(editorState().buffers.last());
}

void bringEditorToFront(const IPtr<TEditBuffer>& Buffer)
{
    auto& list = editorState().buffers;
    // Moves the buffer to the end, the top place. One that is not open is not found and so not
    // added.
    if (list.removeAll(Buffer)) list.append(Buffer);
}

QList<IPtr<TEditBuffer>> openEditors()
{
    probeEditorRead();
    return editorState().buffers;
}

namespace {
// Atomic because probeEditorRead is called from whichever thread reads.
std::atomic<bool> gEditorReadProbe{false};
std::atomic<int> gEditorReadsOffMain{0};
} // namespace

void setEditorReadProbe(bool On)
{
    // The count is set to zero before the switch, so a new measurement starts from nothing.
    gEditorReadsOffMain = 0;
    gEditorReadProbe = On;
}

int editorReadsOffMainThread() { return gEditorReadsOffMain.load(); }

void probeEditorRead()
{
    if (!gEditorReadProbe.load(std::memory_order_relaxed)) return;
    const QCoreApplication* app = QCoreApplication::instance();
    // Counts a read only when an application object exists and the caller is not on its thread.
    if (app && QThread::currentThread() != app->thread()) ++gEditorReadsOffMain;
}

namespace {
// Buffers kept apart from the open editors: they do not appear in openEditors, and no opened or
// closing event is sent for them.
QList<IPtr<TEditBuffer>>& privateList()
{
    static auto* list = new QList<IPtr<TEditBuffer>>;
    return *list;
}
} // namespace

IPtr<TEditBuffer> newPrivateBuffer(const QString& FileName)
{
    IPtr<TEditBuffer> b(new TEditBuffer(FileName, QString()));
    privateList().append(b);
    return b;
}

void closePrivateBuffer(const IPtr<TEditBuffer>& Buffer) { privateList().removeAll(Buffer); }

QList<IPtr<TEditBuffer>> privateBuffers() { return privateList(); }

QByteArray readBytes(TEditBuffer* Buffer, qsizetype Position, qsizetype Count)
{
    if (!Buffer || Position < 0 || Count <= 0) return {};
    const QByteArray b = Buffer->Utf8();
    if (Position >= b.size()) return {};
    return b.mid(Position, std::min(Count, b.size() - Position));
}

QString editOptionsIDForFile(const QString& FileName)
{
    const QString name = FileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ext = name.mid(dot + 1);
        // The first set with the extension wins, regardless of case, so the order of the table
        // matters: "html" is in two sets and files take the earlier one. A name without a dot gets
        // the default.
        for (const EditOptionsSet& set : editOptionsSets())
            if (set.extensions.contains(ext, Qt::CaseInsensitive)) return set.id;
    }
    return QStringLiteral("Kestrix.EditOptions.Default");
}

QList<EditOptionsSet> editOptionsSets()
{
    const auto set = [](const char* id, const char* exts) {
        return EditOptionsSet{QString::fromLatin1(id), QString::fromLatin1(exts).split(QLatin1Char(' '))};
    };
    static const QList<EditOptionsSet> sets{
        set("Kestrix.EditOptions.Pascal", "pas opr opk inc pp"),
        set("Kestrix.EditOptions.C", "c cpp cc cxx h hpp hxx"),
        set("Kestrix.EditOptions.C#", "cs"),
        set("Kestrix.EditOptions.VisualBasic", "vb"),
        set("Kestrix.EditOptions.JavaScript", "js"),
        set("Kestrix.EditOptions.XML", "xml xsd xslt"),
        set("Kestrix.EditOptions.HTML", "htm html xhtml aspx ascx asax ashx asmx master"),
        set("Kestrix.EditOptions.StyleSheet", "css"),
        // The editor settings and highlighter of markup text (the designer's
        // tag editor selects them); the files themselves take the HTML set.
        set("HIGHLITE.HTML", "htm html xhtml aspx ascx asax ashx asmx master"),
        set("Kestrix.EditOptions.SQL", "sql"),
        set("Kestrix.EditOptions.IDL", "idl"),
        set("Kestrix.EditOptions.INI", "ini"),
        set("Kestrix.EditOptions.PHP", "php"),
    };
    return sets;
}

QStringList GetExtensionsForTypeID(const QString& ID)
{
    for (const EditOptionsSet& set : editOptionsSets())
        if (set.id == ID) return set.extensions;
    return {};
}

bool MatchExtensions(const QString& FileName, const QStringList& Extensions)
{
    // Cuts at both kinds of separator, so a dot in a folder name is not taken for the extension.
    // "src\Unit1.PAS" matches "pas"; a name without a dot matches nothing.
    const QString name = FileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && Extensions.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

HResult queryEditorHostServices(const TGUID& iid, void** obj)
{
    if (iid != IOTAEditorServices::IID) return E_NOINTERFACE;
    // One services object for all callers, made at the first matching request. It has no state of
    // its own and reads editorState().
    static IPtr<TEditorServicesImpl> services(new TEditorServicesImpl);
    return services->QueryInterface(iid, obj);
}

QList<EditorActionList> editorActionLists() { return editorState().actionLists; }

} // namespace kx

void RegisterActionList(TActionList* List, int A, int B, const QList<int>& States, const QString& Category)
{
    if (!List) return;
    // Keeps a list to one entry: registering it again replaces the old entry, moves it to the end
    // and gives it a new serial.
    UnregisterActionList(List);
    static quint64 lastSerial = 0;
    editorState().actionLists.append({List, A, B, States, Category, ++lastSerial});
}

void UnregisterActionList(TActionList* List)
{
    auto& lists = editorState().actionLists;
    lists.erase(
        std::remove_if(lists.begin(), lists.end(), [&](const kx::EditorActionList& e) { return e.list == List; }),
        lists.end());
}

namespace kx {
RegistrationHandle addActionList(TActionList* List, int A, int B, const QList<int>& States, const QString& Category)
{
    if (!List) return {};
    RegisterActionList(List, A, B, States, Category);
    const auto serialOf = [List] {
        for (const EditorActionList& e : editorState().actionLists)
            if (e.list == List) return e.serial;
        // Stands for "not registered". Serials are raised before use and start at 1, so 0 matches
        // no entry.
        return quint64(0);
    };
    return RegistrationHandle([List, serialOf, serial = serialOf()] {
        // Undoes only its own registration. If the list was registered with serial 1 and then
        // again with serial 2, the first handle finds 2 and leaves the newer entry alone.
        if (serialOf() == serial) UnregisterActionList(List);
    });
}
} // namespace kx
