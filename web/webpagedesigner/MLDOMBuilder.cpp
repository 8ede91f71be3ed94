/*
 * Builds a TMLDOM tree out of the parser's element events. The BuildDOM overloads wrap their input
 * in a producer, and build runs the parser over it; the sink forwards the events to OnElement,
 * which picks a process method by tag type and then moves the previous tag and node on.
 * InvalidateElements may throw the tree away in mid-parse and set FReparse, upon which an overload
 * builds once more with a new producer. The editor and stream overloads hold the source as UTF-8
 * in FData for the length of the build. Reports raised during a parse wait in FPending until it
 * ends. EncodeNode and DecodeNode are inverses that rename nodes and count their changes in
 * FEncodeCount.
 */
#include "MLDOMBuilderPrivate.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/UrlEncoding.h"

#include <QBuffer>
#include <QStringDecoder>

#include <algorithm>

using namespace kx::designer;

// The builder's face towards the parser; the builder itself is a component,
// not reference counted.
class TMLDOMBuilder::Sink : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    explicit Sink(TMLDOMBuilder* Owner) : FOwner(Owner) {}
    void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& E, TTagType T, int S, int End, bool& Stop) override
    {
        FOwner->OnElement(Sender, E, T, S, End, Stop);
    }
    void InvalidateElements() override { FOwner->InvalidateElements(); }

private:
    // Not owned. The builder's destructor takes the sink off the parser, so that no event comes
    // through this pointer after the builder is gone.
    TMLDOMBuilder* FOwner;
};

TMLDOMBuilder::TMLDOMBuilder(TComponent* AOwner)
    : TComponent(AOwner), FDOM(std::make_unique<TMLDOM>()), FSink(IPtr<IOTAMLElementCallback>(new Sink(this)))
{
    // Must exist before Reset, which ends in emptyHolder and uses it. It hangs outside the tree,
    // so FDOM->Reset leaves it alone and the destructor has to free it separately.
    FAttributeHolder = FDOM->NewNode(QStringLiteral("ATTRIBUTE_HOLDER"), nullptr);
    Reset();
}

TMLDOMBuilder::~TMLDOMBuilder()
{
    if (FMLSymbolManager) FMLSymbolManager->Parser()->RemoveCallback(FSink.get());
    FPrevNode = FCurrentNode = nullptr;
    TMLDOM::FreeNode(FAttributeHolder);
}

void TMLDOMBuilder::Reset()
{
    if (FIDList) FIDList->clear();
    FDOM->Reset();
    FTagPrefixes = {QStringLiteral("asp")};
    FUserControls.clear();
    FPrevTag = FTag = nullptr;
    FTagName.clear();
    FEncodeCount = FErrors = 0;
    FPageMarker.clear();
    // Read only after FDOM->Reset, which puts a new root in place of the old one.
    FCurrentNode = FDOM->Root();
    FPrevNode = nullptr;
    // The keys are bare node addresses. They must go with the tree, or a new node at a reused
    // address would get an old node's answer.
    FPrefixed.clear();
    FChildAnswers.clear();
    emptyHolder();
}

// Hands the built tree over and leaves a fresh root behind. Prefixes, user controls, error bits
// and counts stay, unlike in Reset. Parents and children hold references to each other, so the
// caller must end the tree with TMLDOM::FreeNode or FreeTreeApart; dropping the pointer alone
// would leave the nodes alive.
IPtr<IDOMNode> TMLDOMBuilder::TakeTree()
{
    IPtr<IDOMNode> tree = FDOM->TakeTree();
    FCurrentNode = FDOM->Root();
    FPrevNode = nullptr;
    FPrefixed.clear();
    emptyHolder();
    return tree;
}

QString TMLDOMBuilder::Text()
{
    THTMLWriter writer(FDOM.get());
    return writer.GetOutputText();
}

void TMLDOMBuilder::SetMLSymbolManager(TMLSymbolManager* Value)
{
    // Only the old parser is touched here: the sink is put on the new one by build. The DOM needs
    // the manager too, as AppendChild takes each node's row and column from its parser.
    if (FMLSymbolManager) FMLSymbolManager->Parser()->RemoveCallback(FSink.get());
    FMLSymbolManager = Value;
    FDOM->SetMLSymbolManager(Value);
}

void TMLDOMBuilder::SetGenerateWarnings(bool Value)
{
    FGenerateWarnings = Value;
    FDOM->SetGenerateWarnings(Value);
    // The list exists only while warnings are on, so its users must check for null as Reset does.
    // Setting true again starts with an empty list.
    if (Value) FIDList = std::make_unique<QStringList>();
    else FIDList.reset();
}

void TMLDOMBuilder::SetStructureOnly(bool Value)
{
    FStructureOnly = Value;
    // Cleared for false as well as for true, so a caller that wants formatting kept must turn it
    // on after this call.
    FPreserveFormatting = false;
}

// ---- building -----------------------------------------------------------------------

TParserContext TMLDOMBuilder::build(const std::function<IPtr<IMLBufferProducer>()>& MakeProducer)
{
    // Checked before Reset, so a missing manager leaves the previous tree as it was.
    if (!FMLSymbolManager) throw Exception(QStringLiteral("MLSymbolManager must be assigned"));
    Reset();
    // Kept over a parse that starts again (a page that changes the schema).
    FServerBlockInTagAt = -1;
    TMLParser* parser = FMLSymbolManager->Parser();
    // Registered for this parse only. Both ways out below take the sink off again, so that other
    // parses by the same parser do not add to this tree.
    parser->AddCallback(FSink.get());
    FPending.clear();
    FInParse = true;
    // Attribute names as the browser control reads them, so that what it
    // shows and what goes back to the code agree.
    parser->FBrowserAttrNames = true;
    parser->FBrowserRawText = true;
    try {
        // The producer is made inside the try, so a failure to make it also restores the parser's
        // switches and removes the sink.
        parser->Parse(TMLParser::WholeText, MakeProducer(), FStartingTag);
    } catch (...) {
        parser->FBrowserAttrNames = false;
        parser->FBrowserRawText = false;
        FInParse = false;
        FPending.clear();
        parser->RemoveCallback(FSink.get());
        throw;
    }
    parser->FBrowserAttrNames = false;
    parser->FBrowserRawText = false;
    FInParse = false;
    parser->RemoveCallback(FSink.get());
    // FInParse is already false here, so reports raised by a handler go out directly. Moving the
    // queue into a local keeps the loop below sound even if a handler starts another build.
    const QList<PendingReport> pending = std::exchange(FPending, {});
    // Queued codes enter FErrors only in this loop, so a parse that is to be repeated leaves none
    // of its bits behind.
    if (!FReparse)
        for (const PendingReport& r : pending) DoError(FOnError, r.Msg, r.Code, r.Node);
    // One extra bit at most is answered: a page with both a designer name and a server block
    // inside a tag reports the former here, while ReportErrors can report both.
    if (!FPageMarker.isEmpty()) return parser->FParserContext | kPageWritesDesignerMarkers;
    if (FServerBlockInTagAt >= 0) return parser->FParserContext | kPageHasServerBlockInTag;
    return parser->FParserContext;
}

TParserContext TMLDOMBuilder::BuildDOM(const IPtr<IMLBufferProducer>& Producer, int)
{
    // This overload neither fills FData nor calls ReportErrors, unlike those over an editor or a
    // stream.
    if (!Producer) return 0;
    FReparse = false;
    TParserContext result = build([&] { return Producer; });
    const auto internal = Supports<IMLBufferProducerInternal>(Producer);
    const IPtr<IOTAEditView> view = internal ? internal->GetEditView() : nullptr;
    // The given producer has already been read, so the repeat needs a new one, made over the edit
    // view from offset 0. The exchange stands first so that the flag is cleared even without a
    // view; the first result then stands.
    if (std::exchange(FReparse, false) && view)
        result = build([&] { return IPtr<IMLBufferProducer>(new TMLBufferProducer(view, 0)); });
    return result;
}

TParserContext TMLDOMBuilder::BuildDOM(const IPtr<IOTAEditView>& AEditView, int Offset)
{
    if (!AEditView) return 0;
    const IPtr<IOTAEditBuffer> buffer = AEditView->GetBuffer();
    // Read before the parse starts. Without a buffer FHasData stays false and the build goes on
    // without the bytes.
    readData(buffer ? buffer->CreateReader() : nullptr);
    const auto make = [&] { return IPtr<IMLBufferProducer>(new TMLBufferProducer(AEditView, Offset)); };
    TParserContext result = 0;
    try {
        FReparse = false;
        result = build(make);
        // Repeats once at most. The flag has to be cleared before the second build, since build
        // holds back its queued reports while it is set.
        if (std::exchange(FReparse, false)) result = build(make);
    } catch (...) {
        FData.clear();
        FHasData = false;
        throw;
    }
    FData.clear();
    FHasData = false;
    ReportErrors();
    return result;
}

TParserContext TMLDOMBuilder::BuildDOM(const IPtr<IOTASourceEditor>& ASourceEditor, int Offset)
{
    if (!ASourceEditor) return 0;
    readData(ASourceEditor->CreateReader());
    const auto make = [&] { return IPtr<IMLBufferProducer>(new TMLBufferProducer(ASourceEditor, Offset)); };
    TParserContext result = 0;
    try {
        FReparse = false;
        result = build(make);
        if (std::exchange(FReparse, false)) result = build(make);
    } catch (...) {
        FData.clear();
        FHasData = false;
        throw;
    }
    FData.clear();
    FHasData = false;
    ReportErrors();
    return result;
}

TParserContext TMLDOMBuilder::BuildDOM(QIODevice* InStream, const QString& Filename)
{
    if (!InStream) return 0;
    // A buffer's bytes are shared rather than read into a copy (it is left
    // at its end, as reading it would leave it).
    QByteArray raw;
    if (auto* buffer = qobject_cast<QBuffer*>(InStream); buffer && buffer->isReadable()) {
        raw = buffer->data().mid(buffer->pos());
        buffer->seek(buffer->size());
    } else {
        raw = InStream->readAll();
    }
    // Text with a mark other than UTF-8's is decoded and written again as UTF-8; the rest keeps
    // its bytes from mark.length on. Offsets in the tree therefore count in FData, which may
    // differ from the stream's own bytes.
    const kx::ByteOrderMark mark = kx::byteOrderMark(raw);
    // The producer and the formatting capture read the very same bytes.
    if (mark.found && mark.encoding != QStringConverter::Utf8) {
        QStringDecoder decode(mark.encoding);
        FData = QString(decode(raw.mid(mark.length))).toUtf8();
    } else {
        FData = raw.mid(mark.length);
    }
    FHasData = true;
    // The buffer works on FData itself, not on a copy. FData must not be changed while it is open,
    // which is why both ways out close it before clearing.
    QBuffer source(&FData);
    source.open(QIODevice::ReadOnly);
    const auto make = [&] {
        // Both passes read the same device, so it is rewound before each producer is made.
        source.seek(0);
        return IPtr<IMLBufferProducer>(new TMLBufferProducer(&source, 0, Filename));
    };
    TParserContext result = 0;
    try {
        FReparse = false;
        result = build(make);
        if (std::exchange(FReparse, false)) result = build(make);
    } catch (...) {
        source.close();
        FData.clear();
        FHasData = false;
        throw;
    }
    source.close();
    FData.clear();
    FHasData = false;
    ReportErrors();
    return result;
}

TParserContext TMLDOMBuilder::BuildDOM(const QString& Markup, const QString& Filename)
{
    QBuffer stream;
    stream.setData(Markup.toUtf8());
    stream.open(QIODevice::ReadOnly);
    return BuildDOM(&stream, Filename);
}

void TMLDOMBuilder::readData(const IPtr<IOTAEditReader>& Reader)
{
    FData.clear();
    // Follows the reader, not the bytes: an empty source still counts as having data.
    FHasData = bool(Reader);
    if (!Reader) return;
    if (const auto bytes = Supports<IOTAEditReader110>(Reader)) {
        // Read straight into one block of the text's size (the loop reads
        // on should the text have grown since its size was taken).
        FData.resize(std::max<qsizetype>(0, bytes->GetByteSize()));
        qsizetype at = 0;
        for (;;) {
            // Keeps the room passed to GetTextBytes above zero. With a stated size of 10, the
            // first read may fill all 10 bytes; the block then grows to 4106, the next read
            // answers 0, and the truncation brings it back to 10.
            if (at == FData.size()) FData.resize(at + 4096);
            const qsizetype n = bytes->GetTextBytes(at, FData.data() + at, FData.size() - at);
            if (n <= 0) break;
            at += n;
        }
        FData.truncate(at);
    } else {
        FData = Reader->GetText(0, Reader->GetSize()).toUtf8();
    }
}

// ---- reports ------------------------------------------------------------------------

void TMLDOMBuilder::DoError(const QString& Msg, int Code, const IPtr<IDOMNode>& Node)
{
    // During a parse the reports wait for its end: a parse that restarts
    // drops those of the tree it threw away.
    if (FInParse) FPending.append({Msg, Code, Node});
    else DoError(FOnError, Msg, Code, Node);
}

void TMLDOMBuilder::DoError(const TMLErrorEvent& OnError, const QString& Msg, int Code, const IPtr<IDOMNode>& Node)
{
    // The bit is set even when no handler is there, and stays until the next Reset. This overload
    // reports at once, also during a parse.
    FErrors |= Code;
    if (OnError) OnError(this, Msg, Node);
}

void TMLDOMBuilder::ReportErrors()
{
    if (FGenerateWarnings) ReportErrors(FOnError);
}

void TMLDOMBuilder::ReportErrors(const TMLErrorEvent& AOnErrors)
{
    if (!FMLSymbolManager) return;
    // The context the parser ended in tells what was still open when the text ran out. Several
    // bits can be set together, so one page may give several reports, each tied to the node where
    // building stopped.
    const TParserContext c = FMLSymbolManager->Parser()->FParserContext;
    const auto in = [&](TParserContexts x) { return (c & ParserContext(x)) != 0; };
    const QString missing = QStringLiteral("Missing closing </%1> tag").arg(FCurrentNode->Name());
    if (in(pcString))
        DoError(AOnErrors, QStringLiteral("Unterminated quoted string found"), meUnterminatedString, FCurrentNode);
    if (in(pcStyle) || in(pcScript)) DoError(AOnErrors, missing, meMissingCloseTag, FCurrentNode);
    if (in(pcServerSideScript))
        DoError(AOnErrors, QStringLiteral("Unclosed server script found"), meUnclosedServerScript, FCurrentNode);
    if (in(pcHTMLComment))
        DoError(AOnErrors, QStringLiteral("Unclosed comment found"), meUnclosedComment, FCurrentNode);
    if (in(pcElement)) DoError(AOnErrors, missing, meMissingCloseTag, FCurrentNode);
    if (FServerBlockInTagAt >= 0)
        DoError(AOnErrors,
                QStringLiteral("A server block inside a tag (at offset %1) cannot be shown in the Design view")
                    .arg(FServerBlockInTagAt),
                meServerBlockInTag, FCurrentNode);
    if (!FPageMarker.isEmpty())
        DoError(AOnErrors,
                QStringLiteral("The page writes '%1', a name the designer keeps for its own use").arg(FPageMarker),
                meDesignerMarkerInPage, FCurrentNode);
}

// ---- the callback -------------------------------------------------------------------

void TMLDOMBuilder::InvalidateElements()
{
    // Called by the parser in mid-parse. Elements that still arrive go under the fresh root, and
    // the repeated build resets that tree in turn.
    Reset();
    FReparse = true;
}

void TMLDOMBuilder::OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& MLElement, TTagType TagType,
                              int OffsetStart, int OffsetEnd, bool& StopParsing)
{
    FTagType = TagType;
    // An attribute event leaves FTag and FTagName as the last other element set them. Any other
    // event replaces both, with null and an empty name if the element is not a tag.
    if (TagType != ttAttribute) {
        FTag = Supports<IOTAMLTag>(MLElement);
        FTagName = FTag ? Sender->FTagBuffer : QString();
        if (TagType == ttOpen || TagType == ttClose || TagType == ttSingleLine) notePageMarker(FTagName);
    }
    switch (TagType) {
    case ttComment: processCommentTag(MLElement, OffsetStart, OffsetEnd); break;
    case ttAttribute: processAttribute(MLElement, OffsetStart, OffsetEnd); break;
    case ttOpen: processOpenTag(OffsetStart, OffsetEnd); break;
    case ttClose: processCloseTag(OffsetStart, OffsetEnd); break;
    case ttSingleLine: processSingleLineTag(OffsetStart, OffsetEnd); break;
    case ttServerScript:
        noteServerBlockInTag(Sender->FInTag, OffsetStart);
        processServerScriptTag(MLElement, OffsetStart, OffsetEnd);
        break;
    case ttProcessingInstruction: processProcessingInstruction(MLElement, OffsetStart, OffsetEnd); break;
    case ttText: processText(MLElement, OffsetStart, OffsetEnd); break;
    case ttDocType: processDocTypeTag(OffsetStart, OffsetEnd); break;
    case ttDirective: processDirectiveTag(OffsetStart, OffsetEnd); break;
    case ttAspComment:
        noteServerBlockInTag(Sender->FInTag, OffsetStart);
        processAspComment(MLElement, OffsetStart, OffsetEnd);
        break;
    // Adds no node, yet the steps after the switch still run for it.
    case ttEntity: break;
    }
    // Moved on only after the switch, so the process methods still see the previous event's tag
    // and node. The outside callback comes last and finds FPrevNode already equal to FCurrentNode.
    FPrevTag = FTag;
    FPrevNode = FCurrentNode;
    if (FOnElementCallback) FOnElementCallback(this, MLElement, TagType, OffsetStart, OffsetEnd, StopParsing);
}

// ---- helpers ------------------------------------------------------------------------

void TMLDOMBuilder::noteServerBlockInTag(bool InTag, int Offset)
{
    // Keeps the first offset only. A negative value means that none was found, so an offset of -1
    // is stored as 0.
    if (FDOMEncoding == deEncode && InTag && FServerBlockInTagAt < 0) FServerBlockInTagAt = std::max(Offset, 0);
}

void TMLDOMBuilder::notePageMarker(const QString& Name)
{
    // Checked when encoding only, and the first name found is kept for the report.
    if (FDOMEncoding == deEncode && FPageMarker.isEmpty() && holdsText(Name, QLatin1StringView("kest_")))
        FPageMarker = Name;
}

IPtr<IOTAMLTag> TMLDOMBuilder::schemaTag(const QString& Name) const
{
    return Name.isEmpty() || !FMLSymbolManager ? nullptr : FMLSymbolManager->GetTagFromHashList(Name);
}

IPtr<IDOMNode> TMLDOMBuilder::addMarker(const IPtr<IDOMNode>& Node, const QString& Name, const QString& Value)
{
    // The offsets of -1 say that a marker has no place in the source. A null Node raises an
    // exception in AddAttribute.
    return FDOM->AddAttribute(Node, nullptr, Name, Value, -1, -1);
}

IPtr<IDOMNode> TMLDOMBuilder::addMarker(const IPtr<IDOMNode>& Node, const QString& Name, const QByteArray& Value)
{
    return FDOM->AddAttribute(Node, Name, Value, -1, -1);
}

void TMLDOMBuilder::emptyHolder()
{
    FSourceEnds.clear();
    TDOMNodeList* list = FAttributeHolder->Get_Attributes();
    // Taken from the end, so nothing shifts in the list. The holder itself stays for reuse.
    while (list && !list->isEmpty()) {
        IPtr<IDOMNode> a = list->takeLast();
        TMLDOM::FreeNode(a);
    }
}

// A pending kest_wsp (already encoded) becomes a whitespace element before
// what comes; the holder is emptied.
void TMLDOMBuilder::pendingWhiteSpace()
{
    IPtr<IDOMNode> wsp;
    if (FAttributeHolder->FindAttribute(QStringLiteral("kest_wsp"), wsp) >= 0)
        addWhiteSpaceTag(FCurrentNode, QString::fromUtf8(wsp->Get_NodeValue()), false);
    // Runs whether or not a blank was found, so other attributes still held are dropped as well.
    // It must follow the search, since it frees the attribute that carries the blank.
    emptyHolder();
}

void TMLDOMBuilder::addPrefix(const QString& Prefix)
{
    if (!Prefix.isEmpty()) addSorted(FTagPrefixes, Prefix);
}

bool TMLDOMBuilder::prefixedFrom(const IPtr<IDOMNode>& Node)
{
    // Remembered per element for the build, so deep trees are not walked
    // again for every new element.
    QList<IDOMNode*> chain;
    bool inside = false;
    // Climbs until an element with a known answer, or to the root, which has no parent and is
    // never entered in the table.
    for (IPtr<IDOMNode> n = Node; n && n->ParentNode(); n = n->ParentNode()) {
        if (const auto known = FPrefixed.constFind(n.get()); known != FPrefixed.cend()) {
            inside = *known;
            break;
        }
        chain.append(n.get());
    }
    // Filled from the outermost element inwards, as each answer rests on its parent's. For a div
    // in asp:Panel in body the chain is div, asp:Panel, body; the answers come out as false for
    // body, then true for asp:Panel and div. A later child of the div needs one lookup.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        inside = inside || chain[i]->Name().contains(QLatin1Char(':'));
        FPrefixed.insert(chain[i], inside);
    }
    return inside;
}

bool TMLDOMBuilder::isASPChild(const IPtr<IDOMNode>& Node)
{
    // Starts at the parent, so a colon in the node's own name does not count. A node directly
    // under the root gives false.
    return Node && Node->ParentNode() && prefixedFrom(Node->ParentNode());
}

bool TMLDOMBuilder::IsASPNETTypeTag(const QString& Name) const
{
    const qsizetype colon = Name.indexOf(QLatin1Char(':'));
    // Turns away names without a colon (-1) and names that begin with one (0). For "asp:Button"
    // the colon is at 3, and "asp" is looked up among the prefixes; user controls are matched by
    // the whole name.
    if (colon <= 0) return false;
    return containsText(FUserControls, Name) || containsText(FTagPrefixes, Name.left(colon));
}

// Form encoding yields plain ASCII, so reading it as Latin-1 loses nothing.
QString TMLDOMBuilder::EncodeFormattingText(const QByteArray& S) { return QString::fromLatin1(kx::urlFormEncode(S)); }

// ---- the marker encoding ------------------------------------------------------------

void TMLDOMBuilder::EncodeNode(const IPtr<IDOMNode>& Node)
{
    if (!Node) return;
    QString name = Node->Name();
    switch (Node->Get_TagType()) {
    case ttComment:
        // "[if IE]" becomes "[*if IE]" and no longer reads as a conditional comment. A text that
        // already starts with "[*" gets a second star, and decoding takes off just one, so it too
        // comes back unchanged.
        if (name.startsWith(u'[')) {
            Node->Set_Name(QStringLiteral("[*") + name.mid(1));
            ++FEncodeCount;
        }
        break;
    case ttOpen:
    case ttSingleLine:
        if (name.startsWith(u'#')) {
            FDOM->AddAttribute(Node, nullptr, kEncodedName, name, -1, -1);
            Node->Set_Name(kEncoded);
            // Set_Name keeps the hash of the name the node was made with, so the hash of the new
            // name has to be set by hand.
            Node->Set_Hash(LowerHash(kEncoded));
            ++FEncodeCount;
        }
        break;
    case ttAspComment: {
        bool changed = false;
        // A text such as "a <%b%>" becomes "a <kest_enc%b%kest_enc>". It counts as one change
        // however many delimiters were replaced.
        replaceAll(name, u"<%", u"<kest_enc%", changed);
        replaceAll(name, u"%>", u"%kest_enc>", changed);
        if (changed) {
            Node->Set_Name(name);
            ++FEncodeCount;
        }
        break;
    }
    default: break;
    }
}

void TMLDOMBuilder::DecodeNode(const IPtr<IDOMNode>& Node)
{
    if (!Node) return;
    QString name = Node->Name();
    switch (Node->Get_TagType()) {
    case ttComment:
        if (name.startsWith(u"[*")) {
            Node->Set_Name(u'[' + name.mid(2));
            ++FEncodeCount;
        }
        break;
    case ttOpen:
    case ttSingleLine: {
        IPtr<IDOMNode> original;
        const int at = sameText(name, kEncoded) ? Node->FindAttribute(kEncodedName, original) : -1;
        if (at >= 0) {
            const QString restored = QString::fromUtf8(StripQuotes(original->Get_NodeValue()));
            Node->Set_Name(restored);
            Node->Set_Hash(LowerHash(restored));
            TDOMNodeList* attrs = Node->Get_Attributes();
            // Child indexes must match list positions, so those behind the gap are renumbered:
            // with four attributes and the one at 1 removed, 2 and 3 become 1 and 2. The local
            // reference keeps the removed node alive until FreeNode.
            attrs->removeAt(at);
            for (qsizetype i = at; i < attrs->size(); ++i) attrs->at(i)->Set_ChildIndex(int(i));
            TMLDOM::FreeNode(original);
            ++FEncodeCount;
        }
        break;
    }
    case ttClose:
        // The close tag of a renamed element gets the element's name back
        // with it (counted once, with the element).
        if (const IPtr<IDOMNode> opening = Node->Get_OpeningNode(); opening && sameText(name, kEncoded)) {
            // Works whichever of the two is decoded first. An element not yet decoded still
            // carries the attribute; one already decoded has lost it, but has its own name back,
            // starting with "#".
            IPtr<IDOMNode> original;
            if (opening->FindAttribute(kEncodedName, original) >= 0)
                Node->Set_Name(QString::fromUtf8(StripQuotes(original->Get_NodeValue())));
            else if (opening->Name().startsWith(u'#')) Node->Set_Name(opening->Name());
        }
        break;
    case ttAspComment: {
        bool changed = false;
        // Reverses the two replacements of EncodeNode; a text without them keeps its name and is
        // not counted.
        replaceAll(name, u"<kest_enc%", u"<%", changed);
        replaceAll(name, u"%kest_enc>", u"%>", changed);
        if (changed) {
            Node->Set_Name(name);
            ++FEncodeCount;
        }
        break;
    }
    default: break;
    }
}
