// The markup parser (see MLParser.h): the tag stacks and the parser around
// one scan of a text (MLParserScan.cpp).
#include "markupcompletion/MLParser.h"

#include "markupcompletion/MLSymbolManager.h"

#include "MLParserScan.h"

#include <algorithm>

// ---- the tag stacks ---------------------------------------------------------------

int TTagStack::Count() const
{
    int n = 0;
    for (TTagEntry* e = Top; e; e = e->Next) ++n;
    return n;
}

// The newest entry is Top; Next leads down to older entries and Prev up to newer ones. E must not
// be on a stack already, since both its links are overwritten.
void TTagStack::Push(TTagEntry* E)
{
    E->Prev = nullptr;
    E->Next = Top;
    if (Top) Top->Prev = E;
    Top = E;
}

// Takes an entry out from anywhere in the stack. An entry without Prev is taken to be Top, so E
// must really be on this stack: an unlinked one would set Top to null. The links are cleared, so a
// loop that goes on downwards has to read Next first, as Scan::Pop does.
void TTagStack::Unlink(TTagEntry* E)
{
    if (E->Prev) E->Prev->Next = E->Next;
    else Top = E->Next;
    if (E->Next) E->Next->Prev = E->Prev;
    E->Prev = E->Next = nullptr;
}

// ---- the parser -------------------------------------------------------------------

TMLParser::TMLParser(TMLSymbolManager* SymbolManager)
    : FDocTypeHash(Hash(u"DOCTYPE")), FXSLTemplateHash(Hash(u"xsl:template")), FSymbolManager(SymbolManager)
{}

TMLParser::~TMLParser()
{
    // These positions are separate allocations and need deleting here; the tag entries on both
    // stacks belong to FEntries and go with it.
    ClearAutoCloseTagPosStack();
    if (FSymbolManager && FSymbolManager->CurrentParser() == this) FSymbolManager->SetCurrentParser(nullptr);
}

// FEntries owns the entries, while the pool only points to those free for reuse, so recycling one
// never frees its memory.
TTagEntry* TMLParser::NewEntry(const IPtr<IOTAMLTag>& Tag)
{
    TTagEntry* e;
    if (!FTagEntryPool.empty()) {
        e = FTagEntryPool.back();
        FTagEntryPool.pop_back();
        e->AttrList.clear();
    } else {
        FEntries.push_back(std::make_unique<TTagEntry>());
        e = FEntries.back().get();
    }
    e->Tag = Tag;
    e->LineNum = FLineNumber;
    e->PotentiallyClosed = false;
    e->OffsetEnd = 0;
    e->OffsetStart = 0;
    e->Prev = e->Next = nullptr;
    return e;
}

// E must be unlinked first. Its attribute list is kept until NewEntry reuses it, because
// FCurTagAttrList may still point there, for example after Finish has disposed of the top of the
// full stack.
void TMLParser::DisposeEntry(TTagEntry* E)
{
    E->Tag = nullptr;
    E->PotentiallyClosed = false;
    FTagEntryPool.push_back(E);
}

void TMLParser::ClearStack(TTagStack& S)
{
    while (TTagEntry* e = S.Top) {
        S.Unlink(e);
        DisposeEntry(e);
    }
}

void TMLParser::ClearAutoCloseTagPosStack()
{
    while (TEdPosEntry* e = FAutoCloseTagStack) {
        FAutoCloseTagStack = e->Next;
        delete e;
    }
}

void TMLParser::AddCallback(IInterface* ACallback)
{
    const IPtr<IOTAMLElementCallback> cb = Supports<IOTAMLElementCallback>(ACallback);
    // A callback is held once however often it is added, so a single removal is enough.
    if (cb && !FCallbacks.contains(cb)) FCallbacks.append(cb);
}

void TMLParser::RemoveCallback(IInterface* ACallback)
{
    const IPtr<IOTAMLElementCallback> cb = Supports<IOTAMLElementCallback>(ACallback);
    if (cb) FCallbacks.removeOne(cb);
}

void TMLParser::CallbacksInvalidate()
{
    // Iterating over a copy lets a callback add or remove callbacks while the loop runs.
    const auto callbacks = FCallbacks;
    for (const auto& cb : callbacks) cb->InvalidateElements();
}

IPtr<IOTAMLTag> TMLParser::FindTag(const QString& Name) { return FSymbolManager->GetTagFromHashList(Name); }

void TMLParser::Callback(const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType, int OffsetStart, int OffsetEnd)
{
    // Without this return, zero stops would equal zero callbacks below and end the scan at its
    // first element.
    if (FCallbacks.isEmpty()) return;
    const auto callbacks = FCallbacks;
    int stops = 0;
    for (const auto& cb : callbacks) {
        bool stop = false;
        cb->OnElement(this, Element, TagType, OffsetStart, OffsetEnd, stop);
        if (stop) ++stops;
    }
    // The scan ends only when all callbacks ask for it: two stops out of three let it go on.
    if (stops == callbacks.size()) FStopParsing = true;
}

// Resets the state of the last parse, scans the text and lets Finish draw the results.
// StartEditPos is the caret that Scan::Before compares positions with. A null Reader skips the
// scan, but Finish still runs.
void TMLParser::Parse(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Reader,
                      const IPtr<IOTAMLTag>& CurrentTag)
{
    FReader = Reader;
    FSymbolManager->InitParse(Reader ? Reader->GetFilename() : QString());
    FReader2 = Supports<IMLBufferProducerInternal>(Reader);
    FSymbolManager->SetCurrentParser(this);
    FParserState = mlpsParsing;

    FStartEditPos = StartEditPos;
    FCurrentAttributePos = StartEditPos;
    ClearStack(FCurTagStack);
    ClearStack(FFullTagStack);
    ClearAutoCloseTagPosStack();
    // Attributes met before any element has an entry land in this list, such as the words of a
    // leading DOCTYPE. Pointing to it also lets go of a list whose entry has just returned to the
    // pool.
    FNoAttrs.clear();
    FCurTagAttrList = &FNoAttrs;
    FPrevCurrentTag = nullptr;
    FNextOuterTag = nullptr;
    FCurrentColumn = -1;
    // The filters have to be cleared while the pointers still name the previous parse's tag and
    // attribute; both are replaced below.
    if (FCurrentTag) FCurrentTag->SetFilter(QString());
    // The fix-ups go from the tag they were put on.
    if (FFixupTag) FSymbolManager->RemoveFixupElements(std::exchange(FFixupTag, nullptr));
    if (FCurrentAttribute) FCurrentAttribute->SetFilter(QString());

    FCurrentTag = CurrentTag;
    FInTag = false;
    FCurrentAttribute = nullptr;
    FLineNumber = 1;
    FInScript = FInStyle = FInTextArea = false;
    FXSLOutputType = QStringLiteral("loose.dtd");
    FDocType.clear();
    FInDocType = FInXSLTemplate = FInClosingTag = FInTagName = false;
    FDocTypeCount = 0;
    FSymbolManager->ClosedTags().clear();
    FAttrStrType = FAttrStrTypeEnd = 0;
    FXMLDoc = FStopParsing = FUnbalancedTags = false;
    FParserContext = ParserContext(pcNone);
    FContextPos.clear();
    FTagBuffer.clear();
    FAttrBuffer.clear();

    FInParse = true;
    try {
        if (Reader) Scan(*this).Run();
        FReader = nullptr;
        FReader2 = nullptr;
        Finish(CurrentTag);
    } catch (...) {
        // A failed parse also drops a pending reparse. The stacks stay as they are until the next
        // Parse clears them.
        FReader = nullptr;
        FReader2 = nullptr;
        FParserState = mlpsNone;
        FInParse = false;
        FSymbolManager->FReparsePending = false;
        throw;
    }
    FInParse = false;
    // A schema change asked for the top view to be parsed again: that runs
    // now that this parse has ended, without its caller's callbacks.
    if (FSymbolManager->FReparsePending && FSymbolManager->CurrentParser() == this) FSymbolManager->ReparseTopView();
}

void TMLParser::ParseAlone(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Reader)
{
    QList<IPtr<IOTAMLElementCallback>> callbacks;
    // With the list swapped out, Callback returns at once, so nobody is notified or can stop this
    // scan. Both ways out swap it back.
    callbacks.swap(FCallbacks);
    try {
        Parse(StartEditPos, Reader, nullptr);
    } catch (...) {
        FCallbacks.swap(callbacks);
        throw;
    }
    FCallbacks.swap(callbacks);
}

void TMLParser::Finish(const IPtr<IOTAMLTag>& CurrentTag)
{
    FParserState = mlpsNone;
    if (FUnbalancedTags) FParserContext |= ParserContext(pcElement);
    if (FCurrentTag) {
        FCurrentTag->SetFilter(QString());
        // A tag object may serve several elements of one name, and the scan runs on past the
        // caret. In "<div> x <div>" with the caret after the x, the second tag sets a shared
        // object's offsets to 8 and 12; the stack entry restores 0 and 4.
        if (TTagEntry* top = FCurTagStack.Top;
            top && top->Tag && Scan::sameText(top->Tag->GetName(), FCurrentTag->GetName())) {
            FCurrentTag->SetOffsetStart(top->OffsetStart);
            FCurrentTag->SetOffsetEnd(top->OffsetEnd);
        }
    } else {
        FCurrentTag = CurrentTag;
    }
    // An unknown element cannot carry the fix-ups, so the known tag before it does: for an unknown
    // "<foo>" inside "<table>", that is the table.
    if (FNextOuterTag) FFixupTag = FNextOuterTag;
    else if (Supports<IOTAMLNamedTag>(FCurrentTag)) FFixupTag = FPrevCurrentTag;
    else FFixupTag = FCurrentTag;
    FSymbolManager->InsertFixupElements(
        FFixupTag, FFixupTag == FCurrentTag || FFixupTag == FNextOuterTag ? FPrevCurrentTag : FCurrentTag);
    // The caller's own tag is taken off so that the loop below makes no closing tag for it.
    if (CurrentTag)
        if (TTagEntry* top = FFullTagStack.Top;
            top && top->Tag && Scan::sameText(top->Tag->GetName(), CurrentTag->GetName())) {
            FFullTagStack.Unlink(top);
            DisposeEntry(top);
        }
    // A name that reaches the caret was pushed on the full stack only, so the top of the current
    // stack is the element around it.
    if (FInTag && FInTagName && !FInClosingTag && !FInScript && !FInStyle && !FInTextArea
        && !Supports<IOTAMLNamedTag>(FCurrentTag))
        FNextOuterTag = FCurTagStack.Top ? FCurTagStack.Top->Tag : FSymbolManager->GetHiddenRootNode();
    // Scan::Pop has removed the closed elements, so those left are still open, innermost first.
    // Each gets a closing tag, unless it is empty and needs none or was opened on a line below the
    // caret's.
    for (TTagEntry* e = FFullTagStack.Top; e; e = e->Next) {
        if (!e->Tag || (!e->Tag->GetRequiresClosingTag() && e->Tag->GetEmpty())) continue;
        if (e->LineNum > FStartEditPos.Line) continue;
        IPtr<TClosingTag> close(
            new TClosingTag(QStringLiteral("</") + e->Tag->GetName() + QLatin1Char('>'), -1, FSymbolManager));
        close->SetLineNumber(e->LineNum);
        FSymbolManager->ClosedTags().append(IPtr<IOTAMLTag>(close.get()));
    }
    // Attribute leaves column -1 when it has no value position to give; the caret stands in for
    // it.
    if (FCurrentAttributePos.Col == -1) FCurrentAttributePos = FStartEditPos;
    if (FSymbolManager->GetKibitzMode() != kmXML) FSymbolManager->SetSchemaFile(FDocType);
}

void TMLParser::BootStrapDTD(const IPtr<IMLBufferProducer>& Reader)
{
    Parse(TOTAEditPos{0, 0}, Reader, nullptr);
    // Finish skips this call in kmXML mode, so it is made here for every mode.
    FSymbolManager->SetSchemaFile(FDocType);
}

// ---- the current tag's attributes -------------------------------------------------

const TTagAttributeValue* TMLParser::FindCurrentAttr(const QString& Name) const
{
    // The first match wins: in "<a x=1 x=2>", x gives 1. Entries without an attribute object are
    // skipped, so callers may use FAttr unchecked.
    if (!FCurTagAttrList) return nullptr;
    for (const TTagAttributeValue& v : *FCurTagAttrList)
        if (v.FAttr && Scan::sameText(v.FAttr->GetName(), Name)) return &v;
    return nullptr;
}

int TMLParser::GetCurrentTagAttrCount() const { return FCurTagAttrList ? int(FCurTagAttrList->size()) : 0; }

IPtr<IOTAMLTagAttribute> TMLParser::GetCurrentTagAttrs(int Index) const
{
    return Index >= 0 && Index < GetCurrentTagAttrCount() ? FCurTagAttrList->at(Index).FAttr : nullptr;
}

QString TMLParser::GetCurrentTagAttrName(int Index) const
{
    const IPtr<IOTAMLTagAttribute> a = GetCurrentTagAttrs(Index);
    return a ? a->GetName() : QString();
}

QString TMLParser::GetCurrentTagAttrValue(int Index) const
{
    return Index >= 0 && Index < GetCurrentTagAttrCount() ? FCurTagAttrList->at(Index).FValue : QString();
}

// The pointer leads into the live list and must not be kept across another parse.
const TTagAttributeValue* TMLParser::GetCurrentTagAttrEntry(int Index) const
{
    return Index >= 0 && Index < GetCurrentTagAttrCount() ? &FCurTagAttrList->at(Index) : nullptr;
}

QString TMLParser::GetCurrentTagAttrValueByName(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FValue : QString();
}

// Gives 0 for an unquoted value as well as for a missing attribute.
char TMLParser::GetCurrentTagAttrStrType(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FStrType : 0;
}

// A 0 here beside a quote from GetCurrentTagAttrStrType means the text ended inside the value.
char TMLParser::GetCurrentTagAttrStrTypeEnd(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FStrTypeEnd : 0;
}

int TMLParser::GetCurrentTagAttrOffsetStart(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FAttr->GetOffsetStart() : 0;
}

// For a quoted value the end lies just past the closing quote: id="x" starting at 10 ends at 16.
int TMLParser::GetCurrentTagAttrOffsetEnd(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FAttr->GetOffsetEnd() : 0;
}

// The offset is the one right after the "=", before blanks and quote: for id = "x" starting at 10
// it is 14, though the quote is at 15.
int TMLParser::GetCurrentTagAttrValueOffsetStart(const QString& Name) const
{
    const TTagAttributeValue* v = FindCurrentAttr(Name);
    return v ? v->FAttr->GetAttributeValueStartOffset() : 0;
}
