// The completion loop, the registry of completion managers, reading and
// writing at the caret, and the HTML classifier (see HintwiseLoop.h).
#include "hostdesign/HintwiseLoop.h"

#include "hostcore/Registrations.h"

#include <QHash>

#include <algorithm>

namespace kx {

// ---- the registry --------------------------------------------------------------------------------

namespace {
QHash<int, RegistrationId>& records()
{
    static auto* r = new QHash<int, RegistrationId>; // a package's removal may run at exit
    return *r;
}
} // namespace

int TGlobalKibitzManager::Add(const IPtr<IOTAHintwiseManager>& Manager)
{
    THintwiseServices* services = hintwiseServices();
    const int index = services->AddHintwiseManager(Manager);
    // The index ties the service slot to its record. The removal callback captures only that
    // number, so it does not keep the manager alive; a null manager is recorded under an empty
    // name.
    records().insert(index, recordRegistration(QStringLiteral("completion manager"),
                                               Manager ? Manager->GetIDString() : QString(),
                                               [index] { hintwiseServices()->RemoveHintwiseManager(index); }));
    return index;
}

void TGlobalKibitzManager::Remove(int Index)
{
    if (const auto it = records().constFind(Index); it != records().cend()) {
        // The record is forgotten before the slot is emptied. An index without a record still
        // reaches RemoveHintwiseManager, which ignores values outside the list.
        forgetRegistration(*it);
        records().erase(it);
    }
    hintwiseServices()->RemoveHintwiseManager(Index);
}

TGlobalKibitzManager& GlobalKibitzManager()
{
    static TGlobalKibitzManager m;
    return m;
}

// ---- reading and writing at the caret ------------------------------------------------------------

namespace {
TEditView* editorOf(const IPtr<IOTAEditView>& View)
{
    const auto object = Supports<INTAEditViewObject>(View);
    return object ? object->GetEditorObject() : nullptr;
}

bool inClasses(char16_t c, int Flags)
{
    // Everything from 192 up counts as a letter, so "é" (233) and characters beyond Latin-1 match
    // without a table.
    if ((Flags & rfLetters) && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 192)) return true;
    if ((Flags & rfDigits) && c >= u'0' && c <= u'9') return true;
    if ((Flags & rfPunctuation) && c > 32 && c < 127 && !QChar::isLetterOrNumber(c)) return true;
    if ((Flags & rfBlanks) && (c == u' ' || c == u'\t')) return true;
    return false;
}

bool member(char16_t c, const THintwiseCharSet& Chars, int Flags)
{
    if (inClasses(c, Flags)) return true;
    // The set has 256 places. A character above them takes the answer for 192, so a set that
    // accepts accented letters accepts other scripts too.
    return c < 256 ? Chars.test(c) : Chars.test(192);
}

// The caret's line: its start offset, its length and the caret's offset
// in it (clamped to the line).
struct CaretLine {
    qsizetype start = 0, length = 0, at = 0;
};
CaretLine caretLine(TEditView* v)
{
    TEditBuffer* b = v->Buffer();
    // Lines count from 1. The inner max keeps the range valid when the buffer reports no lines.
    const int line = std::clamp(v->GetCursorPos().Line, 1, std::max(1, b->GetLinesInBuffer()));
    CaretLine l;
    l.start = std::max<qsizetype>(0, b->LineStart(line));
    qsizetype end = b->LineStart(line + 1);
    // A negative start means there is no next line, so this line runs to the end of the text.
    if (end < 0) end = b->Text().size();
    const QString& t = b->Text();
    while (end > l.start && (t[end - 1] == u'\n' || t[end - 1] == u'\r')) --end;
    // The line break has been stepped over, so a line "ab" ended by CR and LF has length 2.
    l.length = end - l.start;
    // A caret standing beyond the end of the line is pulled back to its end, so offsets built from
    // this stay inside the line.
    l.at =
        std::clamp<qsizetype>(caretOffset(IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(v))) - l.start, 0, l.length);
    return l;
}
} // namespace

qsizetype caretOffset(const IPtr<IOTAEditView>& View)
{
    TEditView* v = editorOf(View);
    // No buffer gives 0, the same as a caret at the start of the text; callers that care must test
    // the view first.
    if (!v || !v->Buffer()) return 0;
    TOTAEditPos caret = v->GetCursorPos();
    // The caret goes from editor columns to a character position, then to a byte offset, then to
    // an index into the text. The steps differ where tabs or multi-byte characters come before the
    // caret.
    TOTACharPos c;
    v->ConvertPos(true, caret, c);
    return v->ByteOffsetToOffset(v->CharPosToPos(c));
}

void setCaretOffset(const IPtr<IOTAEditView>& View, qsizetype Offset)
{
    if (TEditView* v = editorOf(View); v && v->Buffer()) v->SetCursorPos(v->OffsetToEditPos(Offset));
}

QString hintwiseRip(const IPtr<IOTAEditView>& View, const THintwiseCharSet& Chars, int Flags)
{
    TEditView* v = editorOf(View);
    if (!v || !v->Buffer()) return {};
    const CaretLine l = caretLine(v);
    const QString& t = v->Buffer()->Text();
    // The scan runs one way and stays inside the caret's line. With letters accepted and the caret
    // between "ba" and "r" in "foo.bar", rfBackward gives "ba"; without that flag the scan goes
    // forward and gives "r".
    qsizetype from = l.start + l.at, to = from;
    if (Flags & rfBackward)
        while (from > l.start && member(t[from - 1].unicode(), Chars, Flags)) --from;
    else
        while (to < l.start + l.length && member(t[to].unicode(), Chars, Flags)) ++to;
    return t.mid(from, to - from);
}

void hintwiseInsert(const IPtr<IOTAEditView>& View, const QString& Text, bool Replace, const THintwiseCharSet& Chars)
{
    TEditView* v = editorOf(View);
    if (!v || !v->Buffer()) return;
    if (!Replace) {
        // Without Replace the text is simply typed at the caret and the word around it stays.
        v->TypeText(Text);
        return;
    }
    // Both halves of the word and the caret are measured before anything is written, since the
    // edit would shift them. The flags name only a direction, so Chars alone decides what belongs
    // to the word.
    const qsizetype before = hintwiseRip(View, Chars, rfBackward).size();
    const qsizetype after = hintwiseRip(View, Chars, rfForward).size();
    const qsizetype at = caretLine(v).start + caretLine(v).at;
    {
        IPtr<IOTAEditWriter> w = v->Buffer()->CreateUndoableWriter();
        // With the caret at 10, three word characters before it and two after, this keeps the text
        // up to 7, drops 7 to 12 and inserts there; the caret then goes to 7 plus the new length.
        w->CopyTo(at - before);
        w->DeleteTo(at + after);
        w->Insert(Text);
    }
    setCaretOffset(View, at - before + Text.size());
}

void hintwiseDelete(const IPtr<IOTAEditView>& View, int Count)
{
    // A zero or negative count does nothing; otherwise TypeText gets an empty text and the number
    // of characters to delete.
    if (Count <= 0) return;
    if (TEditView* v = editorOf(View); v && v->Buffer()) v->TypeText(QString(), Count);
}

// ---- the loop ------------------------------------------------------------------------------------

namespace {

// The state of the one completion list, also handed to managers as the current viewer. Open is set
// only together with a manager and a list that has entries, so code that has tested Open uses both
// without a null check.
class TLoopViewer : public TInterfacedObject, public IOTAHintwiseViewer110 {
public:
    KX_INTERFACES(IOTAHintwiseViewer110)
    int GetSelectedIndex() override { return Selected; }
    // A null argument is refused first; otherwise it would match the idle state, in which Manager
    // is null as well.
    bool GetManagerIs(const IPtr<IOTAHintwiseManager>& Manager) override { return Manager && Manager == this->Manager; }
    QString GetSelectedString() override { return SelectedText; }

    IPtr<IOTAHintwiseManager> Manager;
    IPtr<IOTAHintwiseSymbolList> List;
    int Selected = -1;
    QString SelectedText;
    bool Open = false;
};

struct LoopState {
    IPtr<TLoopViewer> viewer{new TLoopViewer};
    // The view the list was opened for. hintwiseKey compares against it, and hintwiseCancel binds
    // it again before closing.
    IPtr<TEditView> view;
    int depth = 0;                // steps running
    TEditView* pending = nullptr; // an action 129 asked during a step
};
LoopState& state()
{
    static auto* s = new LoopState;
    return *s;
}

QString entryText(const IPtr<IOTAHintwiseSymbolList>& List, int Index)
{
    if (!List || Index < 0) return {};
    const QString name = List->GetSymbolText(Index);
    if (!name.isEmpty()) return name;
    QString type = List->GetSymbolTypeText(Index);
    // An entry without a name shows its type text less one leading blank: " div" becomes "div".
    if (type.startsWith(QLatin1Char(' '))) type.remove(0, 1);
    return type;
}

void select(int Index)
{
    TLoopViewer& v = *state().viewer;
    const int count = v.List ? v.List->GetCount() : 0;
    // Past the end means the last entry, so 7 in a list of three selects 2; a negative index or an
    // empty list selects none.
    v.Selected = count > 0 && Index >= 0 ? std::min(Index, count - 1) : -1;
    v.SelectedText = entryText(v.List, v.Selected);
}

// Selects the entry the word before the caret names (none when the list
// finds none).
void follow(const QString& Word)
{
    TLoopViewer& v = *state().viewer;
    if (!v.List) return;
    int index = -1;
    // The index starts at -1, so when the list leaves it alone the selection is cleared.
    v.List->FindSymIndex(Word, index);
    select(index);
}

IPtr<IOTAEditView> intf(TEditView* View) { return IPtr<IOTAEditView>(static_cast<IOTAEditView140*>(View)); }

void bindServices(TEditView* View)
{
    THintwiseServices* s = hintwiseServices();
    // Managers get no view argument in most of the calls below; they find the view and the viewer
    // through the services. Both must be set before a manager is called.
    s->CurrentEditView = intf(View);
    s->CurrentViewer = IPtr<IOTAHintwiseViewer>(static_cast<IOTAHintwiseViewer110*>(state().viewer.get()));
}

// Runs the step; afterwards an action 129 asked during it runs as an
// explicit request (a few chained requests at most).
template <class F>
void step(TEditView* View, F&& Body)
{
    LoopState& s = state();
    // Counts nested steps, because a manager may call back into the loop; only the outermost step,
    // back at zero, runs what was postponed.
    ++s.depth;
    try {
        Body();
    } catch (...) {
        --s.depth;
        // A failed step drops the postponed request, so it cannot surface after some later,
        // unrelated key.
        s.pending = nullptr;
        throw;
    }
    --s.depth;
    for (int chained = 0; s.depth == 0 && s.pending && chained < 4; ++chained) {
        TEditView* again = s.pending;
        // Cleared before the request runs, so that the request can note a new one. A request for
        // another view than this step's is dropped.
        s.pending = nullptr;
        if (again == View) hintwiseRequest(again);
    }
    if (s.depth == 0) s.pending = nullptr;
}

QList<IPtr<IOTAHintwiseManager>> managersFor(TEditView* View)
{
    QList<IPtr<IOTAHintwiseManager>> out;
    if (!View || !View->Buffer()) return out;
    // Done before the managers are asked, since GetEnabled and HandlesFile may already look at the
    // services.
    bindServices(View);
    const QString file = View->Buffer()->GetFileName();
    // Removed managers leave null slots, which are skipped. The result holds its own references,
    // so managers may come and go while a caller walks it.
    for (const auto& m : hintwiseServices()->Managers())
        if (m && m->GetEnabled() && m->HandlesFile(file)) out << m;
    return out;
}

// GetHintwiseType, then InvokeCodeCompletion of the first manager that
// asks for completion; the list shows when it answers true with entries.
void invoke(TEditView* View, QChar Key, int Element)
{
    TLoopViewer& v = *state().viewer;
    for (const auto& m : managersFor(View)) {
        int type = 0, how = 0;
        m->GetHintwiseType(Key, Element, type, how);
        // Type 0 means this manager passes. The first that does not is the only one invoked: the
        // loop returns after it even when it shows nothing.
        if (type == 0) continue;
        QString word = hintwiseRip(intf(View), m->EditorTokenValidChars(false), rfBackward);
        const bool show = m->InvokeCodeCompletion(how, word);
        IPtr<IOTAHintwiseSymbolList> list;
        // The list is fetched only after a true answer; otherwise it stays null and the code below
        // leaves the loop closed.
        if (show) m->GetSymbolList(list);
        // The list follows the word before the caret as it stands now (the
        // manager may have moved the caret).
        word = hintwiseRip(intf(View), m->EditorTokenValidChars(false), rfBackward);
        if (list) list->SetFilter(word);
        v.Manager = m;
        v.List = list;
        v.Open = show && list && list->GetCount() > 0;
        // Filter first, then select: the index found refers to the filtered list.
        if (v.Open) follow(word);
        else v.List = nullptr;
        return;
    }
}

void close(bool Accept)
{
    TLoopViewer& v = *state().viewer;
    // Keeps the manager alive through Done, even if it unregisters itself there.
    const IPtr<IOTAHintwiseManager> m = v.Manager;
    // Lowered before Done, so a cancel from inside that call returns at once instead of closing
    // twice. List, manager and selected text are cleared only afterwards, so Done can still read
    // the selection.
    v.Open = false;
    bool params = false;
    if (m) m->Done(Accept, params);
    v.List = nullptr;
    v.Manager = nullptr;
    v.Selected = -1;
    v.SelectedText.clear();
}

int elementOfTypedCharacter(TEditView* View)
{
    TOTAEditPos at = View->GetCursorPos();
    // The caret already stands behind the typed character, so the element is looked up one column
    // to the left: caret column 5 asks for column 4. Column 1 is the lowest.
    at.Col = std::max(1, at.Col - 1);
    return View->GetSyntaxElement(at);
}

} // namespace

bool hintwiseKey(TEditView* View, QChar Key)
{
    if (!View || !View->Buffer()) return false;
    LoopState& s = state();
    TLoopViewer& v = *s.viewer;
    // A list left open on another view is cancelled first, and the key then counts as typed
    // without a list.
    if (v.Open && s.view.get() != View) hintwiseCancel();
    if (!v.Open) {
        // False means the key was not used: nothing has been typed, and the caller must handle it.
        if (managersFor(View).isEmpty()) return false;
        s.view = IPtr<TEditView>(View);
        step(View, [&] {
            // With a manager present the loop writes the key itself, Backspace as a deletion of
            // one and Return as a line break.
            if (Key.unicode() == 8) View->TypeText(QString(), 1);
            else if (Key.unicode() == 13) View->TypeText(QStringLiteral("\n"));
            else View->TypeText(Key);
            // Asked after the character is in the text, so the managers see it. Backspace and
            // Return do not open a list.
            if (Key.unicode() >= 32) invoke(View, Key, elementOfTypedCharacter(View));
        });
        return true;
    }
    step(View, [&] {
        bindServices(View);
        bool closeList = false, accept = false;
        // While the list is open the manager sees each key first and decides whether it closes the
        // list and accepts the entry.
        v.Manager->OnEditorKey(Key, closeList, accept);
        if (closeList) {
            close(accept);
            // A character that closed the list was written by the manager;
            // it may open the next list itself ("<", "&", "=", ">").
            if (Key.unicode() > 32 && Key.unicode() != 127) invoke(View, Key, elementOfTypedCharacter(View));
            return;
        }
        const char16_t k = Key.unicode();
        // The list stayed open, so the key edits the text; Return and other control characters
        // change nothing here.
        if (k == 8) View->TypeText(QString(), 1);
        else if (k >= 32) View->TypeText(Key);
        else return;
        // Read again after the edit, so the filter and the selection follow the word as it now
        // stands.
        const QString word = hintwiseRip(intf(View), v.Manager->EditorTokenValidChars(false), rfBackward);
        v.List->SetFilter(word);
        follow(word);
    });
    return true;
}

bool hintwiseRequest(TEditView* View)
{
    if (!View || !View->Buffer()) return false;
    LoopState& s = state();
    if (s.viewer->Open) hintwiseCancel();
    s.view = IPtr<TEditView>(View);
    // The null key marks an explicit request, and the element is the one at the caret, as no
    // character was just typed.
    step(View, [&] { invoke(View, QChar(), View->GetSyntaxElement(View->GetCursorPos())); });
    // Tells whether a list is showing now, not whether a manager answered.
    return s.viewer->Open;
}

bool hintwiseListVisible() { return state().viewer->Open; }

QStringList hintwiseEntries()
{
    QStringList out;
    const TLoopViewer& v = *state().viewer;
    if (!v.Open || !v.List) return out;
    for (int i = 0, n = v.List->GetCount(); i < n; ++i) out << entryText(v.List, i);
    return out;
}

// With no list open the index reads -1 and the text is empty.
int hintwiseSelectedIndex() { return state().viewer->Open ? state().viewer->Selected : -1; }
QString hintwiseSelectedText() { return state().viewer->Open ? state().viewer->SelectedText : QString(); }

void hintwiseSelect(int Index)
{
    if (state().viewer->Open) select(Index);
}

void hintwiseCancel()
{
    LoopState& s = state();
    if (!s.viewer->Open) return;
    // Another view may have been bound since the list opened; its own is put back so that Done
    // works on the right one.
    if (s.view) bindServices(s.view.get());
    close(false);
}

void editorAction(const IPtr<IOTAEditView>& View, int Action)
{
    // A view that offers its own actions takes them all. Otherwise only ecCodeCompletion is known
    // here, and other actions are ignored.
    if (const auto actions = Supports<IOTAEditActions>(View)) {
        actions->EditorAction(Action);
        return;
    }
    TEditView* view = editorOf(View);
    if (!view || Action != ecCodeCompletion) return;
    LoopState& s = state();
    // Inside a running step the request is only noted, and step runs it when its body has
    // finished; starting now would change the viewer under the manager that asked.
    if (s.depth > 0) s.pending = view;
    else hintwiseRequest(view);
}

// ---- the HTML classifier -------------------------------------------------------------------------

int htmlSyntaxElement(const QString& Text, qsizetype Offset)
{
    // Scans from the start of the text on each call and reports the state just before Offset; an
    // Offset beyond the end counts as the end.
    const qsizetype n = std::min<qsizetype>(Offset, Text.size());
    enum { Content, Tag, Quoted, Comment, Server } mode = Content;
    char16_t quote = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Text[i].unicode();
        switch (mode) {
        case Content:
            if (c != u'<') break;
            if (Text.mid(i, 4) == QLatin1String("<!--")) {
                mode = Comment;
                // With the loop's own increment this passes the four opening characters. The
                // closing test looks back at the text, so the opener's dashes count and "<!-->" is
                // already a closed comment.
                i += 3;
            } else if (i + 1 < Text.size() && (Text[i + 1] == u'%' || Text[i + 1] == u'?')) {
                mode = Server;
                // Remembers which of the two marks opened the block, so "<?" is closed by "?>" and
                // not by "%>".
                quote = Text[i + 1].unicode();
                ++i;
            } else {
                mode = Tag;
            }
            break;
        case Tag:
            if (c == u'>') mode = Content;
            else if (c == u'"' || c == u'\'') {
                // Inside quotes ">" does not end the tag. For the text <a href="x the state after
                // the x is Quoted, which gives heString.
                mode = Quoted;
                quote = c;
            }
            break;
        case Quoted:
            if (c == quote) mode = Tag;
            break;
        case Comment:
            if (c == u'>' && i >= 2 && Text[i - 1] == u'-' && Text[i - 2] == u'-') mode = Content;
            break;
        case Server:
            if (c == u'>' && i >= 1 && Text[i - 1] == QChar(quote) && i - 1 > 0) mode = Content;
            break;
        }
    }
    switch (mode) {
    case Comment: return heComment;
    case Quoted: return heString;
    case Server: return heServerCode;
    // Plain content and the inside of a tag both report 0.
    default: return 0;
    }
}

} // namespace kx
