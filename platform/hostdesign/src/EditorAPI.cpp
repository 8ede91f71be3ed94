// The host's edit buffers, readers, writers, views and editor services
// (see EditorAPI.h).
#include "hostdesign/EditorAPI.h"

#include <algorithm>

namespace {

// Reads from its own copy of the text, so edits made after the reader was created do not show in
// it.
class TEditReaderImpl : public TInterfacedObject, public IOTAEditReader {
public:
    KX_INTERFACES(IOTAEditReader)
    explicit TEditReaderImpl(QString Text) : text_(std::move(Text)) {}
    QString GetText(qsizetype Position, qsizetype Count) override
    {
        // A start outside the text or a count below 1 gives an empty string. A count that runs
        // past the end is cut: from 10 characters, position 8 with count 5 returns the last 2.
        if (Position < 0 || Count <= 0 || Position >= text_.size()) return {};
        return text_.mid(Position, std::min(Count, text_.size() - Position));
    }
    qsizetype GetSize() override { return text_.size(); }

private:
    const QString text_;
};

// The list order is the stacking order: openEditor and bringEditorToFront append, and GetTopBuffer
// takes the last entry.
struct EditorState {
    QList<IPtr<TEditBuffer>> buffers; // the top one last
    QList<kx::EditorActionList> actionLists;
};

EditorState& editorState()
{
    static EditorState s;
    return s;
}

class TEditorServicesImpl : public TInterfacedObject, public IOTAEditorServices {
public:
    KX_INTERFACES(IOTAEditorServices)
    IPtr<IOTAEditBuffer> GetTopBuffer() override
    {
        const auto& b = editorState().buffers;
        return b.isEmpty() ? IPtr<IOTAEditBuffer>() : IPtr<IOTAEditBuffer>(b.last());
    }
    IPtr<IOTAEditView> GetTopView() override
    {
        const IPtr<IOTAEditBuffer> b = GetTopBuffer();
        return b ? b->GetTopView() : IPtr<IOTAEditView>();
    }
    int GetEditBufferCount() override { return int(editorState().buffers.size()); }
};

} // namespace

// The one writer of an edit: builds the new text while it walks the old.
class TEditWriterImpl : public TInterfacedObject, public IOTAEditWriter {
public:
    KX_INTERFACES(IOTAEditWriter)
    explicit TEditWriterImpl(TEditBuffer* Buffer) : buffer_(Buffer), original_(Buffer->Text()) { buffer_->_AddRef(); }
    // The edit takes effect here, when the last reference to the writer goes. The rest of the
    // original is copied behind the new text and applied as a whole, so one writer makes one undo
    // step however many calls it received. A writer that changed nothing leaves the buffer alone.
    ~TEditWriterImpl() override
    {
        if (changed_) {
            out_ += QStringView(original_).mid(pos_);
            buffer_->applyEdit(out_, firstChange_ < 0 ? 1 : lineOf(firstChange_));
        }
        // Matches the reference taken in the constructor. It comes last because it may destroy the
        // buffer.
        buffer_->_Release();
    }
    // Positions refer to the original text, not to the text being built, and can only move
    // forward. On "abcdef", CopyTo(2), DeleteTo(4) and Insert("X") give "abXef": "ab" is copied,
    // "cd" is skipped, and the destructor adds "ef".
    void CopyTo(qsizetype Position) override
    {
        Position = std::min(Position, original_.size());
        if (Position <= pos_) return;
        out_ += QStringView(original_).mid(pos_, Position - pos_);
        pos_ = Position;
    }
    void DeleteTo(qsizetype Position) override
    {
        Position = std::min(Position, original_.size());
        if (Position <= pos_) return;
        // Called before pos_ moves, so the first change is recorded at the start of the deleted
        // range.
        mark();
        pos_ = Position;
    }
    void Insert(const QString& Text) override
    {
        if (Text.isEmpty()) return;
        mark();
        out_ += Text;
    }
    qsizetype GetCurrentPos() override { return pos_; }

private:
    void mark()
    {
        changed_ = true;
        if (firstChange_ < 0) firstChange_ = pos_;
    }
    int lineOf(qsizetype Offset) const
    {
        return 1 + int(std::count(original_.cbegin(), original_.cbegin() + std::min(Offset, original_.size()), u'\n'));
    }
    TEditBuffer* buffer_;
    const QString original_;
    QString out_;
    qsizetype pos_ = 0;
    qsizetype firstChange_ = -1;
    bool changed_ = false;
};

// ---- TEditBuffer ----------------------------------------------------------------

TEditBuffer::TEditBuffer(const QString& FileName, const QString& Text) : fileName_(FileName), text_(Text)
{
    // Every buffer starts with one view, for which EditViewCreated is not sent; AddView sends it
    // for further ones.
    views_.append(IPtr<TEditView>(new TEditView(this)));
}

TEditBuffer::~TEditBuffer()
{
    // Views hold a plain pointer to the buffer and may outlive it through other references, so
    // they are detached before it goes.
    for (const auto& v : views_) v->Detach();
}

IPtr<IOTAEditReader> TEditBuffer::CreateReader() { return IPtr<IOTAEditReader>(new TEditReaderImpl(text_)); }

IPtr<IOTAEditWriter> TEditBuffer::CreateUndoableWriter() { return IPtr<IOTAEditWriter>(new TEditWriterImpl(this)); }

// Builds the table on demand and keeps it until the text changes. A line ends at "\n", "\r\n" or a
// lone "\r": "a\r\nb\rc" gives the starts 0, 3 and 5. Empty text still has one line, and a break
// at the very end opens an empty last line.
const QList<qsizetype>& TEditBuffer::LineStarts()
{
    if (!linesValid_) {
        lineStarts_.clear();
        lineStarts_.append(0);
        const qsizetype n = text_.size();
        const QChar* d = text_.constData();
        for (qsizetype i = 0; i < n; ++i) {
            if (d[i] == u'\n') lineStarts_.append(i + 1);
            else if (d[i] == u'\r' && (i + 1 >= n || d[i + 1] != u'\n')) lineStarts_.append(i + 1);
        }
        linesValid_ = true;
    }
    return lineStarts_;
}

int TEditBuffer::LineOf(qsizetype Offset)
{
    const auto& starts = LineStarts();
    return int(std::upper_bound(starts.cbegin(), starts.cend(), Offset) - starts.cbegin());
}

int TEditBuffer::GetLinesInBuffer() { return int(LineStarts().size()); }

IPtr<IOTAEditView> TEditBuffer::GetEditView(int Index)
{
    return Index >= 0 && Index < views_.size() ? IPtr<IOTAEditView>(views_[Index]) : IPtr<IOTAEditView>();
}

IPtr<IOTAEditView> TEditBuffer::GetTopView() { return views_.isEmpty() ? IPtr<IOTAEditView>() : IPtr<IOTAEditView>(views_.first()); }

TEditView* TEditBuffer::View(int Index) const { return Index >= 0 && Index < views_.size() ? views_[Index].get() : nullptr; }

IPtr<TEditView> TEditBuffer::AddView()
{
    IPtr<TEditView> v(new TEditView(this));
    views_.append(v);
    kx::EditViewCreated().Send(v.get());
    return v;
}

bool TEditBuffer::Undo()
{
    if (undo_.isEmpty()) return false;
    text_ = undo_.takeLast();
    linesValid_ = false;
    modified_ = !undo_.isEmpty();
    Changed.Send(1);
    return true;
}

// Each text change other than Undo passes through here. The old text is saved and the line table
// invalidated before Changed is sent, so listeners that ask for lines get the new ones.
void TEditBuffer::applyEdit(const QString& Text, int FirstChangedLine)
{
    undo_.append(text_);
    text_ = Text;
    linesValid_ = false;
    modified_ = true;
    Changed.Send(FirstChangedLine);
}

void TEditBuffer::SetText(const QString& Text)
{
    // Setting the same text makes no undo step and sends no event.
    if (Text == text_) return;
    qsizetype same = 0;
    const qsizetype n = std::min(Text.size(), text_.size());
    while (same < n && Text[same] == text_[same]) ++same;
    const int line = LineOf(same);
    applyEdit(Text, line);
}

// The edit is applied when w goes out of scope at the end, so it forms a single undo step. Count 0
// inserts only, and an empty Text deletes only.
void TEditBuffer::Replace(qsizetype Offset, qsizetype Count, const QString& Text)
{
    IPtr<IOTAEditWriter> w = CreateUndoableWriter();
    w->CopyTo(Offset);
    w->DeleteTo(Offset + Count);
    w->Insert(Text);
}

// ---- TEditView ------------------------------------------------------------------

TEditView::TEditView(TEditBuffer* Buffer, int Rows) : buffer_(Buffer), rows_(std::max(1, Rows)) {}

IPtr<IOTAEditBuffer> TEditView::GetBuffer() { return buffer_ ? IPtr<IOTAEditBuffer>(buffer_) : IPtr<IOTAEditBuffer>(); }

// Column and line are raised to at least 1, but there is no upper limit; PosToOffset does the
// limiting against the text.
void TEditView::SetCursorPos(const TOTAEditPos& Pos)
{
    cursor_ = {std::max(1, Pos.Col), std::max(1, Pos.Line)};
}

// Setting the row it already has sends no Scrolled event, so listeners that set the row in reply
// do not loop.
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

// State 0 removes the entry, so the table holds only lines with a state.
void TEditView::SetLineState(int Line, int State)
{
    if (State) lineStates_.insert(Line, State);
    else lineStates_.remove(Line);
}

qsizetype TEditView::PosToOffset(const TOTAEditPos& Pos)
{
    if (!buffer_) return 0;
    const auto& starts = buffer_->LineStarts();
    const QString& text = buffer_->Text();
    if (Pos.Line > starts.size()) return text.size();
    const qsizetype start = starts[std::max(1, Pos.Line) - 1];
    qsizetype end = Pos.Line < starts.size() ? starts[Pos.Line] : text.size();
    // The line's end lies before its line break.
    while (end > start && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
    return std::min(start + std::max(1, Pos.Col) - 1, end);
}

TOTAEditPos TEditView::OffsetToPos(qsizetype Offset)
{
    if (!buffer_) return {};
    Offset = std::clamp<qsizetype>(Offset, 0, buffer_->Text().size());
    const int line = buffer_->LineOf(Offset);
    return {int(Offset - buffer_->LineStarts()[line - 1]) + 1, line};
}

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
    // Listed before the event, so listeners already find the new buffer as the top one.
    editorState().buffers.append(b);
    EditorOpened().Send(b.get());
    return b;
}

void closeEditor(const IPtr<TEditBuffer>& Buffer)
{
    auto& list = editorState().buffers;
    if (!list.contains(Buffer)) return;
    // Sent while the buffer is still listed, so listeners can use it as an open editor. A buffer
    // that is not open returned earlier and causes no event.
    EditorClosing().Send(Buffer.get());
    list.removeAll(Buffer);
}

void closeAllEditors()
{
    while (!editorState().buffers.isEmpty()) closeEditor(editorState().buffers.last());
}

void bringEditorToFront(const IPtr<TEditBuffer>& Buffer)
{
    auto& list = editorState().buffers;
    // removeAll returns how many entries it took out, so a buffer that was not open is not added.
    if (list.removeAll(Buffer)) list.append(Buffer);
}

QList<IPtr<TEditBuffer>> openEditors() { return editorState().buffers; }

HResult queryEditorHostServices(const TGUID& iid, void** obj)
{
    if (iid != IOTAEditorServices::IID) return E_NOINTERFACE;
    // One shared object serves all queries; its state lives in editorState, not in the object.
    static IPtr<TEditorServicesImpl> services(new TEditorServicesImpl);
    return services->QueryInterface(iid, obj);
}

QList<EditorActionList> editorActionLists() { return editorState().actionLists; }

} // namespace kx

void RegisterActionList(TActionList* List, int A, int B, const QList<int>& States, const QString& Category)
{
    if (!List) return;
    // Takes out an earlier registration first, so a list appears once, with its latest values.
    UnregisterActionList(List);
    editorState().actionLists.append({List, A, B, States, Category});
}

void UnregisterActionList(TActionList* List)
{
    auto& lists = editorState().actionLists;
    // Compares pointers only and does not touch the list object itself.
    lists.erase(std::remove_if(lists.begin(), lists.end(), [&](const kx::EditorActionList& e) { return e.list == List; }),
                lists.end());
}
