// A stand-in for the outside refactoring engine: an add-in library that
// the host's managed add-in loader loads as "Kestrix.Studio.Refactoring.so"
// from the host's bin folder.  Every module the host opens offers three
// items: Rename, Find References and Find Local References, enabled while
// the caret of the module's editor stands on an identifier.  The finds
// scan the module's text with the host's Pascal tokenizer and fill the
// Find References window (a search node, the file, one node per line with
// the identifier highlighted); Find Local References keeps to the routine
// around the caret.  Rename adds a pending refactoring with its changes to
// the Refactorings window; Apply edits the buffer through one undoable
// writer, Undo takes it back.
#include "refactorengine/RefactorEngineTest.h"

#include "hostdesign/EditorAPI.h"
#include "hostdesign/RefactoringHost.h"
#include "hostdesign/StudioToolsTLB.h"
#include "hostdesign/ToolsAPI.h"
#include "hostdotnet/ManagedAddIns.h"
#include "ornithhostcore/PascalScanner.h"

#include <QHash>
#include <QPointer>

namespace {

// Starts from the exported function at the end: creating TEngine registers a source that answers
// each file name with a cached TModule, whose three TItem objects do the work. UpdateState() and
// Run() look up the identifier at the caret; find() and rename() scan the buffer's text for it and
// build trees of TResultNode in the host's windows. A rename leaves the buffer alone and hands the
// window a TRenameRefactoring to apply or undo later. Items reach the engine through gEngine for
// scripted failures, run counts and failed window calls, so it must outlive their use.
class TEngine;
TEngine* gEngine = nullptr;

// ---- nodes and refactorings --------------------------------------------------------------------

class TResultNode : public TStubIDispatch, public IRefactoringFileNode, public IRefactoringHighlight {
public:
    // Written by hand because the interfaces on offer depend on the node's data: the highlight
    // only with a non-empty range, the file node only with a file name. A root node built from
    // text and image alone therefore answers just as a plain node. A refused request sets *Obj to
    // null and takes no reference.
    HResult QueryInterface(const TGUID& IID, void** Obj) override
    {
        if (IID == IRefactoringHighlight::IID && FStart != FEnd) *Obj = static_cast<IRefactoringHighlight*>(this);
        else if ((IID == IRefactoringFileNode::IID && !FFile.isEmpty()) || IID == IRefactoringNode::IID
                 || IID == IDispatch::IID || IID == IInterface::IID)
            *Obj = static_cast<IRefactoringFileNode*>(this);
        else return *Obj = nullptr, E_NOINTERFACE;
        addRefImpl();
        return S_OK;
    }
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    KX_STUB_IDISPATCH

    TResultNode(QString Text, int Image, QString File = QString(), int Line = 0, int Column = 0, int Start = 0,
                int End = 0)
        : FText(std::move(Text)), FImage(Image), FFile(std::move(File)), FLine(Line), FColumn(Column), FStart(Start),
          FEnd(End)
    {}
    HResult ImageIndex(int& Value) override { return Value = FImage, S_OK; }
    HResult Text(QString& Value) override { return Value = FText, S_OK; }
    HResult HintText(QString& Value) override { return Value = QString(), S_OK; }
    // The window's own handle for the node, kept and given back untouched.
    HResult TreeNode(void*& Value) override { return Value = FTreeNode, S_OK; }
    HResult SetTreeNode(void* Value) override { return FTreeNode = Value, S_OK; }
    HResult FileName(QString& Value) override { return Value = FFile, S_OK; }
    HResult Line(int& Value) override { return Value = FLine, S_OK; }
    HResult Column(int& Value) override { return Value = FColumn, S_OK; }
    HResult HighlightStart(int& Value) override { return Value = FStart, S_OK; }
    HResult HighlightEnd(int& Value) override { return Value = FEnd, S_OK; }
    // Goes through IRefactoringFileNode, the same base that QueryInterface() answers with for
    // IRefactoringNode.
    IPtr<IRefactoringNode> node() { return IPtr<IRefactoringNode>(static_cast<IRefactoringFileNode*>(this)); }

private:
    QString FText;
    int FImage;
    QString FFile;
    int FLine, FColumn, FStart, FEnd;
    void* FTreeNode = nullptr;
};

// An identifier found in a module: its offset and length, line and column
// (1-based), and its line's text.
struct TOccurrence {
    // Position counts from the start of the whole text, Column from the start of the line.
    // LineText keeps its indentation, which find() needs to place the highlight.
    qsizetype Position, Length;
    int Line, Column;
    QString LineText;
};

// Looked up afresh at each use instead of being kept, so a file closed in the meantime gives null
// and the caller fails. The name must match exactly.
IPtr<TEditBuffer> bufferOf(const QString& FileName)
{
    for (const IPtr<TEditBuffer>& b : kx::openEditors())
        if (b->GetFileName() == FileName) return b;
    return nullptr;
}

// Holds the offsets that rename() found, and Apply() does not scan again, so they are valid only
// for the text as it was then. FApplied switches between the two states: pending, where only
// Apply() can succeed, and applied, where only Undo() can.
class TRenameRefactoring : public TStubIDispatch, public IRefactoring {
public:
    KX_INTERFACES(IRefactoring)
    KX_STUB_IDISPATCH
    TRenameRefactoring(QString File, QList<TOccurrence> Changes, QString NewName)
        : FFile(std::move(File)), FChanges(std::move(Changes)), FNewName(std::move(NewName))
    {}
    HResult Apply() override
    {
        const IPtr<TEditBuffer> buffer = bufferOf(FFile);
        if (!buffer || FApplied) return E_FAIL;
        try {
            // One undoable writer: each occurrence replaced in order.
            const IPtr<IOTAEditWriter> writer = buffer->CreateUndoableWriter();
            // Offsets are those of the original text and are not shifted for earlier replacements:
            // with "Foo" at 10 and 30 becoming "Foo1", the second CopyTo() gets 30, not 31. The
            // list must be in ascending order, which the forward scan in occurrences() provides.
            for (const TOccurrence& o : FChanges) {
                writer->CopyTo(o.Position);
                writer->DeleteTo(o.Position + o.Length);
                writer->Insert(FNewName);
            }
        } catch (...) {
            // No exception leaves the interface call; FApplied is still false, so the refactoring
            // stays pending.
            return E_FAIL;
        }
        FApplied = true;
        return S_OK;
    }
    HResult IsPending(bool& Value) override { return Value = !FApplied, S_OK; }
    HResult Undo() override
    {
        const IPtr<TEditBuffer> buffer = bufferOf(FFile);
        // A single buffer step back is enough because Apply() makes all its replacements through
        // one undoable writer. On success the refactoring is pending again and can be applied once
        // more.
        if (!buffer || !FApplied || !buffer->Undo()) return E_FAIL;
        FApplied = false;
        return S_OK;
    }
    HResult CanUndo(bool& Value) override { return Value = FApplied, S_OK; }
    HResult Close() override { return S_OK; }

private:
    QString FFile;
    QList<TOccurrence> FChanges;
    QString FNewName;
    bool FApplied = false;
};

// ---- the engine and its items ---------------------------------------------------------------

class TEngine : public TInterfacedObject, public IRefactorEngineTest {
public:
    KX_INTERFACES(IRefactorEngineTest)
    TEngine();
    ~TEngine() override;
    // A kind that never ran answers 0.
    int Runs(const QString& Kind) override { return FRuns.value(Kind); }
    void SetRenameTo(const QString& Name) override { FRenameTo = Name; }
    // Names queue up, and fails() removes one entry per hit, so naming "Run" twice makes two runs
    // fail. The operations checked are "Run" and "UpdateState".
    void FailNext(const QString& Operation) override { FFailNext << Operation; }
    QStringList FailedWindowCalls() override { return FFailedWindowCalls; }

    // A scripted failure of this operation, once.
    bool fails(const QString& Operation) { return FFailNext.removeOne(Operation); }
    void ran(const QString& Kind) { ++FRuns[Kind]; }
    // A window call; its failing status recorded.
    void window(const char* Operation, HResult Result)
    {
        // Failing statuses are negative. They are only recorded here, so the caller carries on
        // with its remaining window calls.
        if (Result < 0) FFailedWindowCalls << QString::fromLatin1(Operation);
    }
    // Without a name set by the test, "Total" becomes "Total1".
    QString renameTo(const QString& Old) const { return FRenameTo.isEmpty() ? Old + QLatin1Char('1') : FRenameTo; }

private:
    QHash<QString, int> FRuns;
    QString FRenameTo;
    QStringList FFailNext, FFailedWindowCalls;
    // One entry per file name, so repeated requests get the same module, whose items keep their
    // state.
    QHash<QString, IPtr<IOTAModuleRefactorings>> FModules;
};

// The identifier under the caret of the file's editor, and the text.
struct TCaretIdentifier {
    QString Name;
    int Line = 0;
};

TCaretIdentifier identifierAtCaret(const QString& FileName)
{
    const IPtr<TEditBuffer> buffer = bufferOf(FileName);
    const IPtr<IOTAEditView> view = buffer ? buffer->GetTopView() : nullptr;
    // No open buffer or no view counts as no identifier, which callers see as an empty name.
    if (!view) return {};
    const TOTAEditPos caret = view->GetCursorPos();
    TPascalScanner scanner(buffer->Text());
    for (const TPascalToken* t = &scanner.Next(); t->Kind != ptkEnd; t = &scanner.Next()) {
        // Tokens come in text order, so nothing after the caret's line can match.
        if (t->Line > caret.Line) break;
        if (t->Kind != ptkIdentifier || t->Line != caret.Line) continue;
        // The caret before, inside or just after the identifier.
        const int first = t->Column + 1, last = t->Column + int(t->Length) + 1;
        // Token columns count from 0 and caret columns from 1. A three-letter name at token column
        // 4 gives first 5 and last 8, so caret columns 5 to 8 match, 8 being just after it.
        if (caret.Col < first || caret.Col > last) continue;
        const QString name = scanner.TokenText(*t).toString();
        // The scanner delivers reserved words as identifier tokens too, so they are sorted out
        // here; the item is then disabled on "begin".
        if (TPascalScanner::IsReservedWord(name)) return {};
        return {name, caret.Line};
    }
    return {};
}

// Every occurrence of the identifier in the text (code only: comments and
// strings are not identifiers), between lines From and To.
QList<TOccurrence> occurrences(const QString& Text, const QString& Name, int From = 1, int To = INT_MAX)
{
    QList<TOccurrence> found;
    const QStringList lines = Text.split(QLatin1Char('\n'));
    TPascalScanner scanner(Text);
    for (const TPascalToken* t = &scanner.Next(); t->Kind != ptkEnd; t = &scanner.Next()) {
        if (t->Kind != ptkIdentifier || t->Escaped || t->Line < From || t->Line > To) continue;
        // Pascal names ignore case, so "total" is found for "Total".
        if (scanner.TokenText(*t).compare(Name, Qt::CaseInsensitive) != 0) continue;
        QString line = lines.value(t->Line - 1);
        // Splitting at the line feed leaves the carriage return of a CRLF line at the end of the
        // text.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        found.append({t->Position, t->Length, t->Line, t->Column + 1, line});
    }
    return found;
}

// The lines of the routine around a line: from the nearest "procedure",
// "function", "constructor" or "destructor" at or above it to the line
// before the next one (or the end).
QPair<int, int> routineAround(const QString& Text, int Line)
{
    int from = 1, to = INT_MAX;
    TPascalScanner scanner(Text);
    for (const TPascalToken* t = &scanner.Next(); t->Kind != ptkEnd; t = &scanner.Next()) {
        if (t->Kind != ptkIdentifier) continue;
        const bool head = scanner.IsKeyword(*t, u"procedure") || scanner.IsKeyword(*t, u"function")
                          || scanner.IsKeyword(*t, u"constructor") || scanner.IsKeyword(*t, u"destructor");
        if (!head) continue;
        if (t->Line <= Line) from = t->Line;
        else {
            to = t->Line - 1;
            break;
        }
    }
    return {from, to};
}

// One command for one file. Caption() and IsEnabled() only read FName, which UpdateState() and
// Run() refresh, so the host has to call UpdateState() first to get an answer for the current
// caret. Until then the item is disabled.
class TItem : public TStubIDispatch, public IRefactoringItem {
public:
    KX_INTERFACES(IRefactoringItem)
    KX_STUB_IDISPATCH
    TItem(QString Kind, QString FileName) : FKind(std::move(Kind)), FFile(std::move(FileName)) {}
    HResult KindName(QString& Value) override { return Value = FKind, S_OK; }
    HResult Caption(QString& Value) override
    {
        if (FKind == QLatin1String("RenameRefactoringKind"))
            Value = FName.isEmpty() ? QStringLiteral("Rename...") : QStringLiteral("Rename '%1'...").arg(FName);
        else if (FKind == QLatin1String("FindReferencesKind")) Value = QStringLiteral("Find References");
        else Value = QStringLiteral("Find Local References");
        return S_OK;
    }
    HResult HelpContext(int& Value) override { return Value = 0, S_OK; }
    HResult ShortcutText(QString& Value) override
    {
        Value = FKind == QLatin1String("RenameRefactoringKind") ? QStringLiteral("Ctrl+Shift+E") : QString();
        return S_OK;
    }
    HResult IsEnabled(bool& Value) override { return Value = !FName.isEmpty(), S_OK; }
    HResult UpdateState() override
    {
        // A scripted failure returns before the scan, so FName keeps its earlier value.
        if (gEngine->fails(QStringLiteral("UpdateState"))) return E_FAIL;
        FName = identifierAtCaret(FFile).Name;
        return S_OK;
    }
    HResult Run() override;

private:
    HResult find(bool Local);
    HResult rename();
    QString FKind, FFile, FName;
};

HResult TItem::Run()
{
    if (gEngine->fails(QStringLiteral("Run"))) return E_FAIL;
    // Reads the caret again, since it may have moved after the last UpdateState(); find() and
    // rename() then work with the fresh FName.
    const TCaretIdentifier at = identifierAtCaret(FFile);
    if (at.Name.isEmpty()) return E_FAIL;
    FName = at.Name;
    // Counted once an identifier is known but before the work itself, so a run that fails later in
    // find() or rename() still counts.
    gEngine->ran(FKind);
    if (FKind == QLatin1String("RenameRefactoringKind")) return rename();
    return find(FKind == QLatin1String("FindLocalReferencesKind"));
}

// Shows the hits as a tree: the search, the file below it, and one node per occurrence. Window
// failures are recorded but do not stop it; only a missing window service or a closed buffer makes
// it fail.
HResult TItem::find(bool Local)
{
    const auto ui = Supports<IFindReferenceUserInterface>(KestrixIDEServices());
    const IPtr<TEditBuffer> buffer = bufferOf(FFile);
    if (!ui || !buffer) return E_FAIL;
    const QString text = buffer->Text();
    const int line = identifierAtCaret(FFile).Line;
    const QPair<int, int> range = Local ? routineAround(text, line) : qMakePair(1, INT_MAX);
    const QList<TOccurrence> found = occurrences(text, FName, range.first, range.second);
    IPtr<TResultNode> root(new TResultNode(QStringLiteral("Search for '%1'").arg(FName), 0));
    IPtr<TResultNode> file(new TResultNode(FFile, 1));
    // Paired with EndUpdate() below, around all changes to the tree. A parent is added before its
    // children, because AddChild() names the parent node.
    gEngine->window("BeginUpdate", ui->BeginUpdate());
    gEngine->window("AddRootReferenceNode", ui->AddRootReferenceNode(root->node()));
    gEngine->window("AddChild", ui->AddChild(root->node(), file->node()));
    for (const TOccurrence& o : found) {
        // The line's text with the identifier highlighted.
        const QString shown = QStringLiteral("%1: %2").arg(o.Line).arg(o.LineText.trimmed());
        const int prefix = int(QString::number(o.Line).size()) + 2;
        qsizetype indent = 0;
        while (indent < o.LineText.size() && o.LineText.at(indent).isSpace()) ++indent;
        const int start = prefix + int(o.Column - 1 - indent);
        IPtr<TResultNode> hit(new TResultNode(shown, 2, FFile, o.Line, o.Column, start, start + int(o.Length)));
        gEngine->window("AddChild", ui->AddChild(file->node(), hit->node()));
    }
    gEngine->window("EndUpdate", ui->EndUpdate());
    gEngine->window("StatusMessage", ui->StatusMessage(QStringLiteral("%1 references found").arg(found.size())));
    return S_OK;
}

// Only prepares the change: it lists the occurrences in the whole file, not just the caret's
// routine, and leaves the editing to TRenameRefactoring::Apply().
HResult TItem::rename()
{
    const auto ui = Supports<IRefactoringUserInterface>(KestrixIDEServices());
    const IPtr<TEditBuffer> buffer = bufferOf(FFile);
    if (!ui || !buffer) return E_FAIL;
    const QString to = gEngine->renameTo(FName);
    const QList<TOccurrence> changes = occurrences(buffer->Text(), FName);
    IPtr<TResultNode> root(new TResultNode(QStringLiteral("Rename '%1' to '%2'").arg(FName, to), 0));
    // Takes its own copy of the list, so the loop below can still read it.
    IPtr<IRefactoring> refactoring(new TRenameRefactoring(FFile, changes, to));
    gEngine->window("AddRootRefactoringNode", ui->AddRootRefactoringNode(root->node(), refactoring));
    for (const TOccurrence& o : changes) {
        // The source text goes in with the last arg(), so a "%1" inside it is not replaced in
        // turn.
        const QString shown = QStringLiteral("%1: %2").arg(o.Line).arg(o.LineText.trimmed());
        // Gets no highlight range, so the node does not offer IRefactoringHighlight.
        IPtr<TResultNode> change(new TResultNode(shown, 2, FFile, o.Line, o.Column));
        gEngine->window("AddChild", ui->AddChild(root->node(), change->node()));
    }
    gEngine->window("ExpandNode", ui->ExpandNode(root->node()));
    return S_OK;
}

class TModule : public TStubIDispatch, public IOTAModuleRefactorings {
public:
    KX_INTERFACES(IOTAModuleRefactorings)
    KX_STUB_IDISPATCH
    explicit TModule(const QString& FileName)
    {
        for (const char* kind : {"RenameRefactoringKind", "FindReferencesKind", "FindLocalReferencesKind"})
            FItems << IPtr<IRefactoringItem>(new TItem(QString::fromLatin1(kind), FileName));
    }
    // An unknown kind is no error: the status is S_OK and Item is null, so callers must check the
    // item.
    HResult ItemByKind(const QString& Kind, IPtr<IRefactoringItem>& Item) override
    {
        Item = nullptr;
        for (const auto& i : FItems) {
            QString k;
            i->KindName(k);
            if (k == Kind) Item = i;
        }
        return S_OK;
    }
    HResult ItemAt(int Index, IPtr<IRefactoringItem>& Item) override
    {
        // value() gives a null item for an index out of range, again with S_OK.
        Item = FItems.value(Index);
        return S_OK;
    }
    HResult ItemCount(int& Count) override { return Count = int(FItems.size()), S_OK; }

private:
    QList<IPtr<IRefactoringItem>> FItems;
};

TEngine::TEngine()
{
    gEngine = this;
    // The source captures this, so the destructor has to take it out before the engine's members
    // go.
    kx::setModuleRefactoringsSource([this](const QString& FileName) {
        // A reference into the hash: the first request for a file inserts a null entry, which the
        // next line fills in place.
        IPtr<IOTAModuleRefactorings>& m = FModules[FileName];
        if (!m) m = IPtr<IOTAModuleRefactorings>(new TModule(FileName));
        return m;
    });
}

TEngine::~TEngine()
{
    // The host asks no more once the engine goes.
    kx::setModuleRefactoringsSource(nullptr);
    FModules.clear();
    // Cleared only if it still points here, so a newer engine that has replaced this one keeps its
    // pointer.
    if (gEngine == this) gEngine = nullptr;
}

} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up in the library by that name.
extern "C" KX_DECL_EXPORT void KxManagedAddInStart(IManagedAddInSite* Site)
{
    // Hands the engine to the site as a service; gEngine is a plain pointer and does not keep it
    // alive.
    Site->AddService(IPtr<IInterface>(static_cast<IRefactorEngineTest*>(new TEngine)),
                     QStringLiteral("TRefactorEngine"));
}
