// Structural highlighting of Pascal source: the controller, editor notifier
// and highlighter over the host's framework, and the block parser.
#include "ornithworkbench/OrnithStructuralHighlighting.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace OrnithStructuralHighlighting {

namespace {

// The enumerators index the table built in shKeywords(), so their order has to match the word list
// there; wCount is the table's size and stands last for that reason.
enum Word {
    wBegin,
    wTry,
    wCase,
    wAsm,
    wRepeat,
    wUntil,
    wEnd,
    wClass,
    wFunction,
    wProcedure,
    wConstructor,
    wDestructor,
    wExit,
    wBreak,
    wContinue,
    wAbort,
    wRaise,
    wHalt,
    wRunError,
    wCount
};

// The hash is stored beside the text so that Is() can turn down most identifiers without comparing
// characters.
struct Keyword {
    QStringView Text;
    uint32_t Hash;
};

// Built on the first call and shared afterwards. A word and its enumerator meet by position alone:
// wUntil is 5 and words[5] is "until". Adding a word means adding it at the same place in both
// lists.
const std::array<Keyword, wCount>& shKeywords()
{
    static const std::array<Keyword, wCount> table = [] {
        const QStringView words[wCount] = {u"begin",       u"try",        u"case",  u"asm",      u"repeat",
                                           u"until",       u"end",        u"class", u"function", u"procedure",
                                           u"constructor", u"destructor", u"exit",  u"break",    u"continue",
                                           u"abort",       u"raise",      u"halt",  u"runerror"};
        std::array<Keyword, wCount> t{};
        for (int i = 0; i < wCount; ++i) t[size_t(i)] = {words[i], TPascalScanner::HashOf(words[i])};
        return t;
    }();
    return table;
}

// Ties a keyword that leaves the normal flow to the kind stored with its mark.
struct FlowMark {
    Word W;
    int Kind;
};
// Halt and RunError share the kind fmHalt; the other words have a kind of their own.
constexpr FlowMark kFlowMarks[] = {{wExit, fmExit},   {wBreak, fmBreak}, {wContinue, fmContinue}, {wAbort, fmAbort},
                                   {wRaise, fmRaise}, {wHalt, fmHalt},   {wRunError, fmHalt}};

// Owned here as a raw pointer: IDERegister() makes the object and finalization() deletes it.
TOrnithStructuralHighlightingController* gController = nullptr;

} // namespace

bool IsStructuralSourceFile(const QString& FileName)
{
    // The suffix is what follows the last dot, so "Main.Test.PAS" passes as "PAS", while a name
    // without a dot has an empty suffix and fails.
    const QString ext = QFileInfo(FileName).suffix();
    return ext.compare(QLatin1String("pas"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("opr"), Qt::CaseInsensitive) == 0;
}

// ---- parser ---------------------------------------------------------------------

TVerdaneStructuralPasParser::TVerdaneStructuralPasParser(PVerdaneStructureBlock Root,
                                                         TVerdaneSpecialHashTable* SpecialTable,
                                                         TVerdaneBlockPool* BlockPool,
                                                         const IPtr<IOTAEditView>& EditView)
    : FRootBlock(Root), FCurrentBlock(Root), FSpecialTable(SpecialTable), FBlockPool(BlockPool), FEditView(EditView)
{}

TVerdaneStructuralPasParser::~TVerdaneStructuralPasParser() = default;

void TVerdaneStructuralPasParser::SetSource(const QString& Value)
{
    // The text is kept in the member before the scanner starts on it, and Regenerate() stops the
    // scanner before it empties the member.
    FSource = Value;
    FScanner.Start(FSource);
}

bool TVerdaneStructuralPasParser::Is(int W) const
{
    const TPascalToken& t = FScanner.Current();
    const Keyword& k = shKeywords()[size_t(W)];
    // Cheap tests come first: kind, hash and length reject nearly everything, and the text
    // comparison settles equal hashes. An escaped identifier does not count as a keyword, whatever
    // its spelling.
    return t.Kind == ptkIdentifier && !t.Escaped && t.Hash == k.Hash && t.Length == k.Text.size()
           && FScanner.TokenText(t).compare(k.Text, Qt::CaseInsensitive) == 0;
}

void TVerdaneStructuralPasParser::Regenerate()
{
    // State left from an earlier parse is dropped, so new blocks hang off the root again.
    FCurrentBlock = FRootBlock;
    FOpen.clear();
    qsizetype start = 0;
    int clearLine = 0, clearCol = 0;
    // A partial parse needs a changed line of at least 2 and a view to convert positions;
    // otherwise everything is rebuilt from offset 0.
    if (FStartLine >= 2 && FEditView) {
        const int l = std::min(FStartLine, FTopLine);
        PVerdaneStructureBlock block = FBlockPool->FindOutermost(l);
        // The changed line may lie in a block below the top line that
        // holds no block: that block is parsed again from its start.
        if (!block) block = FBlockPool->FindOutermost(FStartLine);
        if (block) {
            // A block that begins above the changed line is parsed again from its own first word;
            // otherwise parsing begins at column 1 of the changed line. The position is read
            // before PruneFrom() is given the block.
            start = block->StartLine < FStartLine ? block->StartPos : FEditView->PosToOffset({1, FStartLine});
            FBlockPool->PruneFrom(block);
        } else {
            start = FEditView->PosToOffset({1, FStartLine});
            // Blocks below the changed line are made again by this parse.
            FBlockPool->PruneFromLine(FStartLine);
        }
        // The table of marks is cleared by line and column, so the offset is converted. In a full
        // parse clearLine stays 0, which selects the complete Clear() below.
        const TOTAEditPos p = FEditView->OffsetToPos(start);
        clearLine = p.Line;
        clearCol = p.Col;
    } else {
        // The root comes in through the constructor, so its fields are reset by hand beside the
        // pool's own reset. Level 0 makes an outermost block level 1.
        FBlockPool->Reset();
        FRootBlock->ChildCount = 0;
        FRootBlock->Level = 0;
        FRootBlock->StartLine = -1;
        FRootBlock->EndLine = -1;
    }
    // Marks above the start stay: this parse does not see them again.
    if (clearLine > 0) FSpecialTable->ClearFrom(clearLine, clearCol);
    else FSpecialTable->Clear();
    FStartPosition = start;

    const IPtr<IOTAEditBuffer> buffer = FEditView ? FEditView->GetBuffer() : IPtr<IOTAEditBuffer>();
    const IPtr<IOTAEditReader> reader =
        buffer ? Supports<IOTAEditReader>(buffer->CreateReader()) : IPtr<IOTAEditReader>();
    // Without a reader nothing is scanned and FLowestLine keeps its previous value.
    if (!reader) return;
    // The whole text is loaded even for a partial parse, so token positions count from the start
    // of the buffer and can serve as StartPos in a later run.
    SetSource(reader->GetText(0, reader->GetSize()));
    FScanner.SkipTo(start);
    DoTop();
    // Taken before Stop(), while the scanner still stands where the parse ended.
    FLowestLine = FScanner.Line();
    FScanner.Stop();
    FSource.clear();
}

void TVerdaneStructuralPasParser::NextToken()
{
    // Read before the scanner moves on. In "Thread.Abort" the word after the dot is a member name,
    // so it gets no mark.
    const bool afterDot = FScanner.Current().Kind == '.';
    FScanner.Next();
    if (afterDot) return;
    const TPascalToken& t = FScanner.Current();
    if (t.Kind != ptkIdentifier) return;
    for (const FlowMark& m : kFlowMarks) {
        if (Is(m.W)) {
            // Every advance of the parser goes through this method, so flow words are marked
            // inside blocks, between them and in class bodies alike. The scanner's column is
            // raised by one for the table, as it is for block locations.
            FSpecialTable->Add(t.Line, t.Column + 1, FScanner.TokenText(t).toString(), m.Kind);
            return;
        }
    }
}

void TVerdaneStructuralPasParser::SetBlockLocationBegin(PVerdaneStructureBlock Block)
{
    // Has to run while the opening word is still the current token, hence before NextToken() in
    // OpenBlockAt().
    const TPascalToken& t = FScanner.Current();
    Block->StartCol = t.Column + 1;
    Block->StartLine = t.Line;
    Block->StartPos = t.Position;
}

void TVerdaneStructuralPasParser::SetBlockLocationEnd(PVerdaneStructureBlock Block)
{
    // The end is the position of the closing word itself, not of the character after it.
    const TPascalToken& t = FScanner.Current();
    Block->EndCol = t.Column + 1;
    Block->EndLine = t.Line;
    Block->EndPos = t.Position;
}

void TVerdaneStructuralPasParser::OpenBlockAt(bool Repeat)
{
    // A "begin" directly under the root gets level 1 and a "try" inside it level 2. FOpen
    // remembers the enclosing block, which CloseInnermost() puts back, and whether "until" or
    // "end" closes this one.
    PVerdaneStructureBlock b = FBlockPool->NewBlock();
    b->Parent = FCurrentBlock;
    b->Level = FCurrentBlock->Level + 1;
    SetBlockLocationBegin(b);
    FOpen.push_back({b, FCurrentBlock, Repeat});
    FCurrentBlock = b;
    NextToken();
}

void TVerdaneStructuralPasParser::DoSimpleBlock() { OpenBlockAt(false); }

void TVerdaneStructuralPasParser::DoRepeatBlock() { OpenBlockAt(true); }

// Ends the innermost open block at the current token ("end", "until" or the
// end of the text), restores its parent and takes the next token.
void TVerdaneStructuralPasParser::CloseInnermost()
{
    // Copied, because pop_back() destroys the entry while its block is still needed below.
    const OpenBlock open = FOpen.back();
    FOpen.pop_back();
    SetBlockLocationEnd(open.Block);
    FCurrentBlock = open.Previous;
    // The block is handed to the cache once both its ends are set.
    FBlockPool->Cache(open.Block);
    NextToken();
}

// After "class": a class routine or a forward declaration opens nothing;
// any other class type's body is passed over up to and including its "end".
void TVerdaneStructuralPasParser::DoStructuredType()
{
    NextToken();
    // These are forms such as "class function" and "TFoo = class;", which have no body to pass
    // over.
    if (Is(wFunction) || Is(wProcedure) || Is(wConstructor) || Is(wDestructor) || FScanner.Current().Kind == ';')
        return;
    while (FScanner.Current().Kind != ptkEnd && !Is(wEnd)) NextToken();
    if (FScanner.Current().Kind != ptkEnd) NextToken();
}

// Dispatches the current token and, when it opens a block, parses to that
// block's closing word; the current token is then the one after it.
void TVerdaneStructuralPasParser::Dispatch()
{
    // The number of blocks open on entry. The loop replaces recursion: in "begin repeat x until y
    // end;" the depth goes 0, 1, 2, 1, 0 and the call returns with ";" current. A token that opens
    // nothing takes a single pass.
    const size_t depth = FOpen.size();
    do {
        const TPascalToken& t = FScanner.Current();
        if (t.Kind == ptkEnd) {
            if (FOpen.size() > depth) CloseInnermost(); // an unterminated block ends at the end of the text
            else return;
        } else if (FOpen.size() > depth && (FOpen.back().Repeat ? Is(wUntil) : Is(wEnd))) {
            // "until" closes a repeat block and "end" closes the other kinds. A closing word that
            // does not fit the innermost block is stepped over like an ordinary token.
            CloseInnermost();
        } else if (Is(wBegin) || Is(wTry) || Is(wCase) || Is(wAsm)) {
            DoSimpleBlock();
        } else if (Is(wRepeat)) {
            DoRepeatBlock();
        } else if (Is(wClass)) {
            DoStructuredType();
        } else {
            NextToken();
        }
    } while (FOpen.size() > depth);
}

void TVerdaneStructuralPasParser::DoTop()
{
    // SkipTo() only sets the position; this loads the first token for Dispatch().
    NextToken();
    for (;;) {
        Dispatch();
        const TPascalToken& t = FScanner.Current();
        // The limit is tested between calls of Dispatch(), so a block is not cut off halfway: one
        // that starts on screen is parsed to its end however far down that lies.
        if (t.Kind == ptkEnd || t.Line > FBottomLine + BottomLineMargin) break;
    }
}

// ---- highlighter, notifier, controller ------------------------------------------

TOrnithStructuralHighlighter::TOrnithStructuralHighlighter(const IPtr<IOTAEditView>& View)
    : TStructuralHighlighter(View),
      FPasParser(new TVerdaneStructuralPasParser(RootBlock(), SpecialTable(), BlockPool(), View))
{}

TOrnithStructuralHighlighter::~TOrnithStructuralHighlighter() { delete FPasParser; }

void TOrnithStructuralHighlighter::Reparse()
{
    const IPtr<IOTAEditView> view = View();
    if (!view) return;
    // Going through the text offset and back gives the parser a position derived from the text
    // instead of the raw cursor position.
    const TOTAEditPos cursor = view->OffsetToPos(view->PosToOffset(view->GetCursorPos()));
    FPasParser->SetCursor(cursor.Line, cursor.Col);
    FPasParser->SetTopLine(view->GetTopRow());
    FPasParser->SetBottomLine(view->GetBottomRow());
    // This line decides between a partial and a full parse, so it and the visible rows have to be
    // set before Regenerate().
    FPasParser->SetStartLine(FirstChangedLine());
    FPasParser->Regenerate();
    SetLowestParsedLine(FPasParser->LowestLine());
}

TStructuralHighlighter* TOrnithStructuralEditorNotifier::CreateHighlighter(const IPtr<IOTAEditView>& View)
{
    return new TOrnithStructuralHighlighter(View);
}

TOrnithStructuralHighlightingController::TOrnithStructuralHighlightingController() { Start(); }

TStructuralEditorNotifier* TOrnithStructuralHighlightingController::CreateNotifier(const IPtr<TEditBuffer>& Editor)
{
    // A null result means no notifier: there is no editor, or its file is neither .pas nor .opr.
    if (!Editor || !IsStructuralSourceFile(Editor->GetFileName())) return nullptr;
    return new TOrnithStructuralEditorNotifier(Editor);
}

// Null before IDERegister() and again after finalization().
TOrnithStructuralHighlightingController* Controller() { return gController; }

void IDERegister()
{
    // A repeated call replaces the controller instead of adding a second; on the first call the
    // pointer is null and delete does nothing.
    delete gController;
    gController = new TOrnithStructuralHighlightingController;
}

void finalization()
{
    delete gController;
    // Cleared so that Controller() does not hand out a deleted object and a later delete finds
    // null.
    gController = nullptr;
}

} // namespace OrnithStructuralHighlighting
