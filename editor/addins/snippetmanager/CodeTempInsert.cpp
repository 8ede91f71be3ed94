// Inserting templates into an edit view, the automatic expansion on the
// template keys, and the scripts of the sync edit that follows.
#include "snippetmanager/CodeTemp.h"

#include "hostdesign/EditorAPI.h"
#include "snippetmanager/CodeTemplatePoints.h"

#include <limits>

namespace {

// Writes a template's text into an edit view and runs the scripts that belong to it. AutoComplete
// decides whether a key expands the word at the caret and passes a match to InsertCode, which
// validates, removes the shortcut, writes the text and turns the points' offsets into buffer
// positions. With editable points a sync edit starts, and its events are handled by OnSyncEdit and
// OnPoint; without them InsertCode calls OnSyncEdit itself. FEditor, FCurrentTemplate, FServices
// and FEdOpts describe the running session and are cleared together at its end.
int gSyncEditNotifier = -1; // the service's index at the host's sync-edit manager

// Calls f(point, index, offset) for every offset of every point.
template <class F>
void eachOffset(const IPtr<IOTASyncEditPoints>& points, F f)
{
    for (int p = 0; p < points->GetCount(); ++p) {
        const IPtr<IOTASyncEditPoint> point = points->GetPoints(p);
        for (int i = 0; point && i < point->GetCount(); ++i) f(point, i, point->GetOffset(i));
    }
}

// The offsets of text not written: moved by the place of the insertion, and
// kept inside the buffer.
void placePoints(const IPtr<IOTASyncEditPoints>& points, IOTAEditView140* view, int baseColumn, int startLine)
{
    eachOffset(points, [&](const IPtr<IOTASyncEditPoint>& point, int i, TOTACharPos c) {
        if (c.Line == 0) c.CharIndex += baseColumn;
        c.Line += startLine;
        // A position that changes on the way to a byte offset and back does not exist in the
        // buffer. It is replaced by the position for offset 0 if its line is below 1, otherwise by
        // the one for the largest offset.
        if (view->CharPosToPos(c) < 0 || view->PosToCharPos(view->CharPosToPos(c)) != c)
            c = view->PosToCharPos(c.Line < 1 ? 0 : std::numeric_limits<qsizetype>::max());
        point->SetOffset(i, c);
    });
}

// The offsets of written text: each line and character index of the
// processed text (its breaks counted as processing counts them) becomes the
// buffer position of that byte, so that the points stand where their text
// is also where the editor counts lines differently (LF CR is one break to
// the processing, two to the editor).
void placeWrittenPoints(const IPtr<IOTASyncEditPoints>& points, IOTAEditView140* view, qsizetype position,
                        qsizetype prefixBytes, const QByteArray& text)
{
    // Byte offset at which each line of the text starts; the first line starts at 0.
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n') continue;
        // Two different break characters in a row are one break, two equal ones are two. "a", CR,
        // LF, "b" gives the starts 0 and 3, while "a", LF, LF, "b" gives 0, 2 and 3.
        if (i + 1 < text.size() && (text.at(i + 1) == '\r' || text.at(i + 1) == '\n') && text.at(i + 1) != c) ++i;
        starts.append(i + 1);
    }
    eachOffset(points, [&](const IPtr<IOTASyncEditPoint>& point, int i, TOTACharPos c) {
        // A line the text does not have is taken as the end of the text, and the sum below is
        // capped there too. The prefix is added separately because the points' offsets do not
        // count it.
        const qsizetype lineStart = c.Line >= 0 && c.Line < starts.size() ? starts[c.Line] : text.size();
        point->SetOffset(i, view->PosToCharPos(position + prefixBytes + qMin(lineStart + c.CharIndex, text.size())));
    });
}

// Undoes a buffer's edits made from construction to destruction in one step.
class UndoGroup {
public:
    explicit UndoGroup(TEditBuffer* buffer) : buffer_(buffer)
    {
        if (buffer_) buffer_->BeginUndoGroup();
    }
    // Closing in the destructor ends the group on an exception as well, so later edits do not join
    // it.
    ~UndoGroup()
    {
        if (buffer_) buffer_->EndUndoGroup();
    }
    // A copy would close the same group a second time.
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    // Not owned, and may be null, in which case nothing is grouped.
    TEditBuffer* buffer_;
};

TEditView* editorObject(const IPtr<IOTAEditView>& view)
{
    const auto object = Supports<INTAEditViewObject>(view);
    return object ? object->GetEditorObject() : nullptr;
}

} // namespace

namespace CodeTemp {
int SyncEditNotifierIndex() { return gSyncEditNotifier; }
void removeSyncEditNotifier()
{
    if (gSyncEditNotifier < 0) return;
    SyncEditManager().RemoveNotifier(gSyncEditNotifier);
    // Back to -1, which makes the next InsertCode register the notifier again.
    gSyncEditNotifier = -1;
}
} // namespace CodeTemp

// Runs the point's scripts, or the template's own if the point is null, in their order. True means
// that a script cancelled, so callers stop on true. A missing template or an empty script list
// gives false.
bool TCodeTemplateManager::runScripts(const IPtr<IOTACodeTemplate>& codeTemplate,
                                      const IPtr<IOTACodeTemplatePoint>& point, const IPtr<IInterface>& syncPoints,
                                      TOTATemplateScriptExecution execution)
{
    if (!codeTemplate) return false;
    const int count = point ? point->GetScriptCount() : codeTemplate->ScriptCount();
    for (int i = 0; i < count; ++i) {
        const IPtr<IOTACodeTemplateScript> script = point ? point->GetScripts(i) : codeTemplate->GetScript(i);
        // The execution value is tested as a bit mask, so one script can be meant for several
        // events.
        if (!script || !(script->GetExecution() & execution)) continue;
        // FServices is set by the enter event and cleared at the end of the session. Scripts run
        // outside that time, such as validation, find their engine through this manager.
        const IPtr<IOTACodeTemplateScriptEngine> engine =
            FServices ? FServices->FindEngine(script->GetScriptLanguage()) : FindEngine(script->GetScriptLanguage());
        // A script whose language has no engine is passed over and does not count as a cancel.
        if (!engine) continue;
        bool cancel = false;
        {
            CodeTemp::GroupScope scope(GetGroupIDOf(engine));
            engine->Execute(codeTemplate, point, syncPoints, script, cancel);
        }
        // The first cancel also drops the scripts after it.
        if (cancel) return true;
    }
    return false;
}

// Finds the token at the caret that is made of the shortcut's bytes, selects as much of it as the
// shortcut is long and deletes that block.
void TCodeTemplateManager::deleteShortcut(const IPtr<IOTACodeTemplate>& codeTemplate, TEditView* editor)
{
    const QByteArray shortcut = codeTemplate->GetShortcut().toUtf8();
    TSysCharSet set;
    for (const char c : shortcut) {
        const uchar b = uchar(c);
        set.set(b);
        // Both cases are accepted, so a shortcut typed in other case is still found. Bytes from
        // 0x80 up are parts of UTF-8 sequences and have no case of their own.
        if (b < 0x80 && QChar::isLetter(b)) {
            set.set(uchar(QChar::toLower(b)));
            set.set(uchar(QChar::toUpper(b)));
        }
    }
    const auto inSet = [&set](unsigned char c) { return set.test(c); };
    int rect[4];
    TOTAEditPos start, end;
    RipEditorTokenRectBlock(editor, std::numeric_limits<int>::max(), inSet, inSet, rect, start, end, false, 1);
    // The token's start plus the shortcut's bytes, as an edit position.
    TOTACharPos from;
    editor->ConvertPos(true, start, from);
    // The shortcut's bytes from the token's start, never past the token:
    // text the token does not hold was not typed as the shortcut.
    TOTACharPos tokenEnd;
    editor->ConvertPos(true, end, tokenEnd);
    // With a three-byte shortcut and a token from 4 to 9, the end is 4 + 3 = 7; with a token from
    // 4 to 6, it is 4 + 2 = 6.
    TOTACharPos to{from.CharIndex + int(qMin<qsizetype>(shortcut.size(), tokenEnd.CharIndex - from.CharIndex)),
                   from.Line};
    TOTAEditPos last;
    editor->ConvertPos(false, last, to);
    TEkView& kernel = editor->Kernel();
    const bool moveDrops = kernel.Has(ekMoveDropsBlock);
    // The caret move between BeginBlock and Extend must not drop the block, so the option is off
    // until the deletion is done.
    kernel.Options &= ~ekMoveDropsBlock;
    const IPtr<IOTAEditBlock> block = editor->GetBlock();
    try {
        block->BeginBlock();
        editor->GetPosition()->Move(start.Line, start.Col);
        block->Extend(last.Line, last.Col);
        block->EndBlock();
        DeleteBlock(kernel);
    } catch (...) {
        // The block is closed and the option restored before the exception goes on, or the editor
        // would keep the changed setting.
        block->EndBlock();
        if (moveDrops) kernel.Options |= ekMoveDropsBlock;
        throw;
    }
    if (moveDrops) kernel.Options |= ekMoveDropsBlock;
    const TOTAEditPos caret = editor->GetCursorPos();
    GotoLineCol(kernel, caret.Line, caret.Col, true, false, true);
}

bool TCodeTemplateManager::InsertCodeByShortcut(const QString& shortcut, const QString& editorOpts,
                                                const IPtr<IOTAEditView>& editView, bool remove,
                                                const IPtr<IOTATemplateArgs>& args)
{
    const int index = FindByID(shortcut, editorOpts);
    return index != -1 && InsertCode(index, editView, remove, args);
}

bool TCodeTemplateManager::InsertCode(int index, const IPtr<IOTAEditView>& editView, bool remove,
                                      const IPtr<IOTATemplateArgs>& args)
{
    const auto view = Supports<IOTAEditView140>(editView);
    TEditView* editor = editorObject(editView);
    const auto buffer = editView ? Supports<IOTAEditBuffer140>(editView->GetBuffer()) : nullptr;
    // Refused before any script runs or any text changes.
    if (!view || !editor || !buffer || buffer->GetIsReadOnly()) return false;
    const IPtr<IOTAEditBlock> block = view->GetBlock();
    if (block->GetStyle() == btColumn) return false;
    // An edit still running is ended before the fields are set for the new one, as both use the
    // same session state.
    if (block->GetSyncEditing()) SyncEditManager().End(editor, 1);

    const IPtr<IOTACodeTemplate> codeTemplate = FCodeObjects.At(index);
    // Read before deleteShortcut, which makes and deletes a block of its own.
    const bool selection = block->GetIsValid();
    if (!codeTemplate) return false;
    // Validation: the template's scripts, then its points' in order.
    if (runScripts(codeTemplate, nullptr, nullptr, seValidation)) return false;
    for (int i = 0; i < codeTemplate->GetPointsCount(); ++i)
        if (runScripts(codeTemplate, codeTemplate->GetPoints(i), nullptr, seValidation)) return false;

    bool result = false;
    IPtr<TCodeTemplatePoints> points(new TCodeTemplatePoints);
    // Both pointers refer to one object, so the offsets moved through this one are those of the
    // processed points.
    const IPtr<IOTASyncEditPoints> syncPoints(points.get());
    TOTAEditPos start, end;
    {
        // Removing the shortcut and writing the text undo as one.
        UndoGroup group(editor->Buffer());
        if (remove) deleteShortcut(codeTemplate, editor);
        const IPtr<IOTATemplateArgs> values = args ? args : IPtr<IOTATemplateArgs>(new TTemplateArgs);
        const int indent = kx::editorEnvironmentOptions().BlockIndent;
        const int selectedIndent = FUseSelectedIndent ? indent : 0;
        if (selection) {
            // Block columns count from 1 and character indexes from 0, so column 1 becomes index
            // 0.
            TOTACharPos first{block->GetStartingColumn() - 1, block->GetStartingRow()};
            TOTACharPos last{block->GetEndingColumn() - 1, block->GetEndingRow()};
            view->ConvertPos(false, start, first);
            view->ConvertPos(false, end, last);
            // The selection reaches the template as the value "selected", unless the caller has
            // already supplied one.
            if (values->GetValue(QStringLiteral("selected")).isEmpty())
                values->SetValue(QStringLiteral("selected"), block->GetText());
        } else {
            start = end = editView->GetCursorPos();
        }
        if (editor->Kernel().Has(ekOptimalFill)) OptimalLine(editor->Kernel());
        // One blank for each column left of the start: column 5 gives four blanks.
        points->SetSelectedIndent(QString(qMax(0, start.Col - 1), QLatin1Char(' ')));
        points->Process(codeTemplate, values, indent, selectedIndent);
        const QString text = points->GetUpdatedCode();
        const QString selectedIndentText = selection ? points->GetSelectedIndent() : QString();

        TOTACharPos startChar;
        view->ConvertPos(true, start, startChar);
        TOTAEditPos back;
        view->ConvertPos(false, back, startChar);
        // The caret may stand past the end of its line, where there are no characters. Converting
        // to a character position and back gives the last real column, and the difference is the
        // blanks to fill in: on a line of three characters, column 10 comes back as 4, so beyond
        // is 6.
        const int beyond = qMax(0, start.Col - back.Col);

        // A text of blanks only is not written and leaves the result false, but its points are
        // still placed and the session goes on.
        if (!text.trimmed().isEmpty()) {
            const QString filler(beyond, QLatin1Char(' '));
            const qsizetype position = qMax<qsizetype>(0, view->CharPosToPos(startChar));
            const QByteArray prefix = ((selection ? selectedIndentText : QString()) + filler).toUtf8();
            const QByteArray body = text.toUtf8();
            // Positions here count UTF-8 bytes, while the writer takes the view's offsets, so each
            // one is converted first.
            const qsizetype from = view->ByteOffsetToOffset(position);
            {
                // The writer's reference ends with this block, before positions in the new text
                // are asked for.
                IPtr<IOTAEditWriter> writer = editView->GetBuffer()->CreateUndoableWriter();
                writer->CopyTo(from);
                if (selection)
                    writer->DeleteTo(view->ByteOffsetToOffset(
                        position + values->GetValue(QStringLiteral("selected")).toUtf8().size()));
                writer->Insert(QString::fromUtf8(prefix + body));
            }
            result = true;
            placeWrittenPoints(syncPoints, view.get(), position, prefix.size(), body);
            TOTACharPos after = view->PosToCharPos(position + prefix.size() + body.size());
            view->ConvertPos(false, end, after);
            end.Col += 1;
        } else {
            // The filler was not written, so its width is added to the base column instead.
            placePoints(syncPoints, view.get(), startChar.CharIndex + int(selectedIndentText.toUtf8().size()) + beyond,
                        startChar.Line);
        }
    }

    // Registered once and kept for later insertions, until removeSyncEditNotifier takes it out.
    if (gSyncEditNotifier == -1) gSyncEditNotifier = block->AddSyncEditNotifier(IPtr<IOTASyncEditNotifier>(this));
    // Both fields must be set before the session starts, because OnSyncEdit returns at once if
    // either is null.
    FCurrentTemplate = codeTemplate;
    FEditor = editView;

    // Only an editable point gives the user something to fill in, so their count decides whether a
    // sync edit starts.
    int editable = 0;
    for (int i = 0; i < points->GetCount(); ++i)
        if (points->GetPoints(i)->GetEditable()) ++editable;
    if (editable > 0) {
        TEkView& kernel = editor->Kernel();
        // The two options are remembered one by one, so that each returns to the user's own
        // setting.
        const bool keepBlock = kernel.Has(ekKeepBlock);
        const bool moveDrops = kernel.Has(ekMoveDropsBlock);
        {
            TPointTracker tracker(editor, syncPoints);
            kernel.Options |= ekKeepBlock;
            kernel.Options &= ~ekMoveDropsBlock;
            try {
                // The block covers the insertion from start to end and must be in place before
                // StartSyncEdit.
                block->BeginBlock();
                view->GetPosition()->Move(start.Line, start.Col);
                block->Extend(end.Line, end.Col);
            } catch (...) {
                // The same clean-up as on the normal path, done before the exception goes on.
                block->EndBlock();
                if (moveDrops) kernel.Options |= ekMoveDropsBlock;
                if (!keepBlock) kernel.Options &= ~ekKeepBlock;
                throw;
            }
            block->EndBlock();
            if (moveDrops) kernel.Options |= ekMoveDropsBlock;
        }
        if (!keepBlock) kernel.Options &= ~ekKeepBlock;
        block->StartSyncEdit(syncPoints);
    } else {
        editor->SetFocus();
        // With nothing to fill in, entering and leaving follow each other directly: event 0 runs
        // the enter scripts, event 1 places the caret, runs the leave scripts and clears the
        // session.
        OnSyncEdit(syncPoints, 0);
        OnSyncEdit(syncPoints, 1);
    }
    return result;
}

// Returns true only if a template's text was written; every refusal comes before any change to the
// text.
bool TCodeTemplateManager::AutoComplete(const IPtr<IOTAEditView>& editView, QChar key)
{
    const kx::EditorEnvironmentOptions& env = kx::editorEnvironmentOptions();
    if (!env.CodeTemplateCompletion || (key != FAutoKey && key != FManualKey)) return false;
    // If both keys are set to the same character, it counts as the automatic one.
    const bool automatic = key == FAutoKey;
    if (automatic && !env.AutoCompleteTemplates) return false;
    const auto view = Supports<IOTAEditView140>(editView);
    if (!view) return false;

    TOTAEditPos caret = editView->GetCursorPos();
    int element = view->GetSyntaxElement(caret);
    TOTACharPos caretChar;
    view->ConvertPos(true, caret, caretChar);
    // The largest column stands for the end of the line, whose character index is the line's
    // length.
    TOTAEditPos lineEndPos{std::numeric_limits<int>::max(), caretChar.Line};
    TOTACharPos lineEnd;
    view->ConvertPos(true, lineEndPos, lineEnd);
    // Past the last character the view reports white space, whatever the line ends in. The last
    // character is asked instead: on a line of five characters with the caret at index 5, index 4
    // decides, so the end of a comment still counts as a comment.
    if (element == atWhiteSpace && caretChar.CharIndex >= lineEnd.CharIndex && lineEnd.CharIndex > 0) {
        TOTACharPos lastChar{lineEnd.CharIndex - 1, lineEnd.Line};
        TOTAEditPos lastPos;
        view->ConvertPos(false, lastPos, lastChar);
        element = view->GetSyntaxElement(lastPos);
    }
    // Strings, characters and preprocessor lines refuse both keys; an illegal element refuses only
    // the automatic one.
    if (element == atString || element == atCharacter || element == atPreproc) return false;
    if (automatic && element == atIllegal) return false;

    TEditView* editor = editorObject(editView);
    // A selection is left alone, since expanding would replace it.
    if (!editor || view->GetBlock()->GetIsValid() || !editView->GetBuffer()) return false;

    int rect[4];
    TOTAEditPos wordStart, wordEnd, blanksStart, blanksEnd;
    // A word is any run of bytes above 32, so punctuation and UTF-8 bytes belong to it.
    const QString word = RipEditorTokenRectBlock(
        editor, std::numeric_limits<int>::max(), [](unsigned char c) { return c > 32; }, {}, rect, wordStart, wordEnd,
        false, 1);
    // Only the end of the blanks after the caret is used from this call; the text it returns is
    // ignored.
    RipEditorTokenRectBlock(
        editor, std::numeric_limits<int>::max(), {}, [](unsigned char c) { return c <= 32 && c != '\r' && c != '\n'; },
        rect, blanksStart, blanksEnd, false, 1);
    // Only blanks may follow the caret on its line (the end of the text
    // ends the line as a line break does).
    TOTACharPos blanksEndChar;
    view->ConvertPos(true, blanksEnd, blanksEndChar);
    // With the caret at index 3, "for" and two blanks has its blanks end at 5, the line's end, and
    // goes on. In "for x" they end at 4, before the line's end at 5, and nothing is expanded.
    if (blanksEndChar.CharIndex < lineEnd.CharIndex) return false;

    const auto services = Supports<IOTAEditorServices>(KestrixIDEServices());
    const QString editorOpts =
        services ? services->GetEditOptionsIDForFile(editView->GetBuffer()->GetFileName()) : QString();
    if (editorOpts.isEmpty() || word.isEmpty()) return false;
    const TTemplateIndexArray match = FCodeObjects.MatchExact(word, editorOpts);
    if (match.isEmpty()) return false;
    const IPtr<IOTACodeTemplate> codeTemplate = FCodeObjects.At(match.first());
    if (!codeTemplate) return false;
    // Invoke kinds are compared by their order, so the template's kind must reach at least the one
    // the key stands for.
    if (codeTemplate->GetInvokeKind() < (automatic ? ikAuto : ikManual)) return false;
    // Inside a comment only templates of kind tkComment are expanded.
    if (element == atComment && codeTemplate->GetKind() != tkComment) return false;
    return InsertCode(match.first(), editView, !codeTemplate->GetShortcut().isEmpty(), nullptr);
}

// ---- the sync edit's scripts ---------------------------------------------------------------------

void TCodeTemplateManager::endSyncEdit(int event)
{
    if (TEditView* editor = editorObject(FEditor)) SyncEditManager().End(editor, event);
}

void TCodeTemplateManager::abandonSyncEdit()
{
    // The notifier is gone first, so that the end reaches none of this
    // service's scripts; the host's session then lets go of the points.
    CodeTemp::removeSyncEditNotifier();
    if (TEditView* editor = editorObject(FEditor)) SyncEditManager().End(editor, 2);
    // With the notifier gone, no end event reaches OnSyncEdit to clear these fields, so they are
    // cleared here.
    FEditor = nullptr;
    FEdOpts.clear();
    FServices = nullptr;
    FCurrentTemplate = nullptr;
}

void TCodeTemplateManager::OnSyncEdit(const IPtr<IOTASyncEditPoints>& points, int event)
{
    // Events that come after the session's state is cleared do nothing.
    if (!FEditor || !FCurrentTemplate) return;
    // Held locally because ending the edit from a script clears FCurrentTemplate while the
    // template is still in use below.
    const IPtr<IOTACodeTemplate> codeTemplate = FCurrentTemplate;
    const IPtr<IInterface> syncPoints(points.get());
    if (event == 0) {
        FEdOpts = CodeTemp::GetCurrentEditorOpts();
        // From here on OnPoint reacts, as it returns while FServices is null.
        FServices = this;
        if (runScripts(codeTemplate, nullptr, syncPoints, seEnter)) endSyncEdit(2);
        // The condition tests FCurrentTemplate on every round, so the loop stops once a script's
        // cancel has ended the session.
        for (int i = 0; FCurrentTemplate && i < codeTemplate->GetPointsCount(); ++i) {
            const IPtr<IOTACodeTemplatePoint> point = codeTemplate->GetPoints(i);
            // Only points the user cannot enter are handled here; the scripts of editable ones run
            // from OnPoint.
            if (point && !point->GetEditable() && runScripts(codeTemplate, point, syncPoints, seEnter)) endSyncEdit(2);
        }
        return;
    }
    if (event != 1 && event != 2) return;
    // The destructor clears the state on every way out, an exception included, but only after the
    // scripts below, which still need it.
    struct ClearState {
        TCodeTemplateManager* m;
        ~ClearState()
        {
            m->FEditor = nullptr;
            m->FEdOpts.clear();
            m->FServices = nullptr;
            m->FCurrentTemplate = nullptr;
        }
    } clear{this};
    if (event == 1 && points) {
        for (int i = 0; i < points->GetCount(); ++i) {
            const IPtr<IOTASyncEditPoint> point = points->GetPoints(i);
            // The caret goes to the first offset of the point named "end", before the leave
            // scripts run. Without such a point it stays where it is.
            if (!point || point->GetName() != QLatin1String("end") || point->GetCount() == 0) continue;
            if (const auto view = Supports<IOTAEditView140>(FEditor)) {
                TOTACharPos c = point->GetOffset(0);
                TOTAEditPos pos;
                view->ConvertPos(false, pos, c);
                FEditor->SetCursorPos(pos);
            }
            break;
        }
    }
    // Event 1 runs the leave scripts, event 2 the sync event scripts.
    const TOTATemplateScriptExecution execution = event == 1 ? seLeave : seSyncEvent;
    bool cancelled = false;
    // The order is the reverse of entering: the points' scripts run first and the template's own
    // last, and a cancel skips all that remain.
    for (int i = 0; !cancelled && i < codeTemplate->GetPointsCount(); ++i) {
        const IPtr<IOTACodeTemplatePoint> point = codeTemplate->GetPoints(i);
        cancelled = point && !point->GetEditable() && runScripts(codeTemplate, point, syncPoints, execution);
    }
    if (!cancelled) runScripts(codeTemplate, nullptr, syncPoints, execution);
}

void TCodeTemplateManager::OnPoint(const IPtr<IOTASyncEditPoint>& point, const IPtr<IOTASyncEditPoints>& points,
                                   int event)
{
    // The event is used below as an index into a table of three, so values outside 0 to 2 must be
    // turned away first.
    if (!FServices || !point || event < 0 || event > 2) return;
    // The sync point leads back to its template, in which the point with the scripts is then found
    // by name.
    const auto owner = Supports<ICodeTemplatePointTemplate>(point);
    const IPtr<IOTACodeTemplate> codeTemplate = owner ? owner->GetTemplate() : nullptr;
    const IPtr<IOTACodeTemplatePoint> templatePoint =
        codeTemplate ? codeTemplate->FindPoint(point->GetName()) : nullptr;
    if (!templatePoint) return;
    static constexpr TOTATemplateScriptExecution kExecution[] = {seEnter, seLeave, seSyncEvent};
    // A cancel from a point's script ends the whole sync edit with event 2, not just the visit to
    // this point.
    if (runScripts(codeTemplate, templatePoint, IPtr<IInterface>(points.get()), kExecution[event])) endSyncEdit(2);
}
