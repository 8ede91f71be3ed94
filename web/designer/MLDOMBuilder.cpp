/*
 * Builds a document tree from the events of the symbol manager's markup parser. Each BuildDOM
 * overload prepares the source and runs build(), which resets the tree, attaches the sink and
 * parses; OnElement then sends each event to a process method. Attributes arrive before their
 * element, so they wait on a detached holder node until addAttributes moves them over.
 * FCurrentNode is the innermost open element and receives new nodes. Depending on the settings,
 * the builder also checks the markup against the schema, records the source's layout in kest_
 * marker attributes, and encodes or decodes constructs for the designer.
 */
#include "webpagedesigner/MLDOMBuilder.h"

#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"
#include "rtl/UrlEncoding.h"

#include <QBuffer>
#include <QSet>
#include <QStringDecoder>

namespace {

// A template, so that QString, string views and QLatin1String each reach the matching
// QString::compare overload without a conversion.
template <typename S>
bool sameText(const QString& A, const S& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Names compared after their 8-bit hashes: anagrams share a hash.
bool sameName(const IPtr<IDOMNode>& Node, const QString& Name)
{
    // The cheap hash test runs first and spares most text comparisons. It relies on the stored
    // hash being that of the lower-case name, so whoever renames a node must set its hash too, as
    // EncodeNode and DecodeNode do.
    return Node->Get_Hash() == Hash(Name.toLower()) && sameText(Node->Name(), Name);
}

// Inserts into a list kept sorted without case; a name already there (in
// any case) is not added again.
void addSorted(QStringList& List, const QString& S)
{
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // The binary search needs the list sorted by this same comparison. An equal name, whatever its
    // case, can then only sit at the position found, so one look there detects the duplicate.
    const auto at = std::lower_bound(List.begin(), List.end(), S, less);
    if (at != List.end() && sameText(*at, S)) return;
    List.insert(at, S);
}

bool containsText(const QStringList& List, const QString& S) { return List.contains(S, Qt::CaseInsensitive); }

// An empty text counts as white space; a no-break space does not, so text made of those is kept as
// content.
bool isWhiteSpace(QStringView S)
{
    for (QChar c : S)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

// Whether the schema entry allows Name as a child: directly, or through
// children whose start tag may be left out (table, tbody, tr).
bool containsChild(const IPtr<IOTAMLTag>& Tag, const QString& Name)
{
    if (Tag->GetAny()) return true;
    QList<IPtr<IOTAMLTag>> pending{Tag};
    // Schema entries can lead back to one another; each is queued once, which is what ends the
    // loop.
    QSet<IOTAMLTag*> seen{Tag.get()};
    while (!pending.isEmpty()) {
        const IPtr<IOTAMLTag> t = pending.takeLast();
        if (t->LookupTag(Name)) return true;
        // The child list, whatever completion shows of the tag just now.
        const bool shown = t->GetShowAttributes();
        t->SetShowAttributes(false);
        for (int i = 0; i < t->GetTagCount(); ++i) {
            const IPtr<IOTAMLTag> c = t->GetTags(i);
            // Only a child whose start tag may be omitted is searched further. Asked for tr in
            // table, the search finds tbody among such children, queues it, and succeeds when
            // tbody lists tr.
            if (c && !c->GetRequiresOpeningTag() && !seen.contains(c.get())) {
                seen.insert(c.get());
                pending.append(c);
            }
        }
        t->SetShowAttributes(shown);
    }
    return false;
}

// Attribute values keep the quotes they were written with, so a choice such as server is compared
// both bare and inside double quotes, in any case.
bool valueIs(const QByteArray& Value, std::initializer_list<const char*> Choices)
{
    const QString v = QString::fromUtf8(Value);
    for (const char* c : Choices) {
        const QString choice = QString::fromLatin1(c);
        if (sameText(v, choice) || sameText(v, u'"' + choice + u'"')) return true;
    }
    return false;
}

// Changed is set but never cleared here, so several calls can share one flag and it tells whether
// any of them replaced something.
void replaceAll(QString& S, QStringView From, QStringView To, bool& Changed)
{
    if (!S.contains(From)) return;
    S.replace(From.toString(), To.toString());
    Changed = true;
}

const QString kEncoded = QStringLiteral("KEST_ENCODED42");
const QString kEncodedName = QStringLiteral("KEST_ENCODEDNAME42");

} // namespace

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
    // A plain pointer that keeps nothing alive: the builder must take the sink off the parser
    // before it dies, which its destructor does.
    TMLDOMBuilder* FOwner;
};

TMLDOMBuilder::TMLDOMBuilder(TComponent* AOwner)
    : TComponent(AOwner), FDOM(std::make_unique<TMLDOM>()), FSink(IPtr<IOTAMLElementCallback>(new Sink(this)))
{
    // The holder hangs under no parent, so resetting the tree leaves it alone. It has to exist
    // before Reset(), which empties it.
    FAttributeHolder = FDOM->NewNode(QStringLiteral("ATTRIBUTE_HOLDER"), nullptr);
    Reset();
}

TMLDOMBuilder::~TMLDOMBuilder()
{
    if (FMLSymbolManager) FMLSymbolManager->Parser()->RemoveCallback(FSink.get());
    FPrevNode = FCurrentNode = nullptr;
    TMLDOM::FreeNode(FAttributeHolder);
}

// Returns the builder to the state before a parse. It runs at the start of each build and again in
// the middle of a parse when the parser invalidates its elements, so whatever refers to nodes of
// the old tree must be dropped here.
void TMLDOMBuilder::Reset()
{
    if (FIDList) FIDList->clear();
    FDOM->Reset();
    // The asp prefix is known from the start; others are added by directives or, with
    // FAutoNameSpaceDiscovery, by prefixed tags.
    FTagPrefixes = {QStringLiteral("asp")};
    FUserControls.clear();
    FPrevTag = FTag = nullptr;
    FTagName.clear();
    FEncodeCount = FErrors = 0;
    // Read after the DOM's own reset, so that building goes on under the root now in force.
    FCurrentNode = FDOM->Root();
    FPrevNode = nullptr;
    // Keyed by node address. Entries kept from an earlier tree could be taken for those of a new
    // node at the same address.
    FPrefixed.clear();
    emptyHolder();
}

QString TMLDOMBuilder::Text()
{
    THTMLWriter writer(FDOM.get());
    return writer.GetOutputText();
}

void TMLDOMBuilder::SetMLSymbolManager(TMLSymbolManager* Value)
{
    // Detaches from the old manager's parser while it is still known. The new parser gets the sink
    // only for the duration of a build.
    if (FMLSymbolManager) FMLSymbolManager->Parser()->RemoveCallback(FSink.get());
    FMLSymbolManager = Value;
    FDOM->SetMLSymbolManager(Value);
}

void TMLDOMBuilder::SetGenerateWarnings(bool Value)
{
    FGenerateWarnings = Value;
    FDOM->SetGenerateWarnings(Value);
    // The ID list exists only while warnings are on, and checkAttribute takes a null list as a
    // sign to skip the duplicate ID test. Switching on again starts with an empty list.
    if (Value) FIDList = std::make_unique<QStringList>();
    else FIDList.reset();
}

void TMLDOMBuilder::SetStructureOnly(bool Value)
{
    FStructureOnly = Value;
    // Either value turns formatting capture off, so a caller that wants it must set it after this
    // call.
    FPreserveFormatting = false;
}

// ---- building -----------------------------------------------------------------------

TParserContext TMLDOMBuilder::build(const std::function<IPtr<IMLBufferProducer>()>& MakeProducer)
{
    // Checked before Reset(), so a call without a manager leaves the previous tree as it was.
    if (!FMLSymbolManager) throw Exception(QStringLiteral("MLSymbolManager must be assigned"));
    Reset();
    TMLParser* parser = FMLSymbolManager->Parser();
    parser->AddCallback(FSink.get());
    FPending.clear();
    FInParse = true;
    try {
        // MakeProducer is called anew in each build, because a restarted parse needs a producer
        // that begins at the start again.
        parser->Parse(TMLParser::WholeText, MakeProducer(), nullptr);
    } catch (...) {
        // The builder outlives a failed parse: the flag, the queued reports and the callback must
        // all be undone, or later reports would be queued and never delivered.
        FInParse = false;
        FPending.clear();
        parser->RemoveCallback(FSink.get());
        throw;
    }
    FInParse = false;
    parser->RemoveCallback(FSink.get());
    // Moved out before delivery, so the queue is already empty while handlers run. When FReparse
    // is set the reports belong to a discarded tree and are dropped.
    const QList<PendingReport> pending = std::exchange(FPending, {});
    if (!FReparse)
        for (const PendingReport& r : pending) DoError(FOnError, r.Msg, r.Code, r.Node);
    return parser->FParserContext;
}

TParserContext TMLDOMBuilder::BuildDOM(const IPtr<IMLBufferProducer>& Producer, int)
{
    // This overload makes no copy of the source in FData and leaves it to the caller to ask for
    // ReportErrors().
    if (!Producer) return 0;
    FReparse = false;
    TParserContext result = build([&] { return Producer; });
    const auto internal = Supports<IMLBufferProducerInternal>(Producer);
    const IPtr<IOTAEditView> view = internal ? internal->GetEditView() : nullptr;
    // The caller's producer has already been read, so a second pass needs a fresh one, which can
    // be made only if the producer exposes an edit view. Without a view the first result stands.
    if (std::exchange(FReparse, false) && view)
        result = build([&] { return IPtr<IMLBufferProducer>(new TMLBufferProducer(view, 0)); });
    return result;
}

TParserContext TMLDOMBuilder::BuildDOM(const IPtr<IOTAEditView>& AEditView, int Offset)
{
    if (!AEditView) return 0;
    const IPtr<IOTAEditBuffer> buffer = AEditView->GetBuffer();
    readData(buffer ? buffer->CreateReader() : nullptr);
    const auto make = [&] { return IPtr<IMLBufferProducer>(new TMLBufferProducer(AEditView, Offset)); };
    TParserContext result = 0;
    try {
        FReparse = false;
        result = build(make);
        // FReparse is set when InvalidateElements() came during the first pass. Exchanging it for
        // false first lets the second pass deliver its reports; there is at most one retry.
        if (std::exchange(FReparse, false)) result = build(make);
    } catch (...) {
        // The source copy serves one build only. Left behind, it would make a later build over
        // another source read attribute names and spacing from the wrong text.
        FData.clear();
        FHasData = false;
        throw;
    }
    FData.clear();
    FHasData = false;
    // Comes after the last pass, since it judges the state in which the parser ended and the
    // element still open then.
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
    // The device is read from its current position to its end, and the parse then runs over the
    // copy, so a restart does not need a device that can seek.
    const QByteArray raw = InStream->readAll();
    const kx::ByteOrderMark mark = kx::byteOrderMark(raw);
    // The producer and the formatting capture read the very same bytes.
    if (mark.found && mark.encoding != QStringConverter::Utf8) {
        QStringDecoder decode(mark.encoding);
        // Other encodings are turned into UTF-8 without their mark, because the offsets used on
        // FData count UTF-8 bytes.
        FData = QString(decode(raw.mid(mark.length))).toUtf8();
    } else {
        FData = raw.mid(mark.length);
    }
    FHasData = true;
    // The buffer works directly on FData rather than on a copy, so it is closed before FData is
    // cleared on both ways out.
    QBuffer source(&FData);
    source.open(QIODevice::ReadOnly);
    const auto make = [&] {
        // The first pass leaves the buffer at its end; without the rewind a second pass would see
        // an empty document.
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
    // Goes through the stream overload, so markup held in memory gets the same source copy and the
    // same restart handling as a file.
    stream.setData(Markup.toUtf8());
    stream.open(QIODevice::ReadOnly);
    return BuildDOM(&stream, Filename);
}

void TMLDOMBuilder::readData(const IPtr<IOTAEditReader>& Reader)
{
    FData.clear();
    // A null reader means no source is at hand; name spelling and spacing capture then stay off
    // instead of working on an empty text.
    FHasData = bool(Reader);
    if (!Reader) return;
    // Readers that can hand out bytes are read in blocks of 4096 until one returns nothing; the
    // rest give their text in one piece, converted to UTF-8.
    if (const auto bytes = Supports<IOTAEditReader110>(Reader)) {
        char chunk[4096];
        for (qsizetype at = 0;;) {
            const qsizetype n = bytes->GetTextBytes(at, chunk, sizeof chunk);
            if (n <= 0) break;
            FData.append(chunk, n);
            at += n;
        }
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
    // The code bits add up in FErrors even when no handler is set, so the kinds of errors found
    // are known without listening.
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
    // Works from the context the parser was left in: a string, script, comment or element still
    // open at the end of the text means that it was never finished. One end state can yield
    // several reports.
    const TParserContext c = FMLSymbolManager->Parser()->FParserContext;
    const auto in = [&](TParserContexts x) { return (c & ParserContext(x)) != 0; };
    // FCurrentNode is the innermost element still open, hence the one whose close tag is named as
    // missing.
    const QString missing = QStringLiteral("Missing closing </%1> tag").arg(FCurrentNode->Name());
    if (in(pcString)) DoError(AOnErrors, QStringLiteral("Unterminated quoted string found"), meUnterminatedString, FCurrentNode);
    if (in(pcStyle) || in(pcScript)) DoError(AOnErrors, missing, meMissingCloseTag, FCurrentNode);
    if (in(pcServerSideScript))
        DoError(AOnErrors, QStringLiteral("Unclosed server script found"), meUnclosedServerScript, FCurrentNode);
    if (in(pcHTMLComment)) DoError(AOnErrors, QStringLiteral("Unclosed comment found"), meUnclosedComment, FCurrentNode);
    if (in(pcElement)) DoError(AOnErrors, missing, meMissingCloseTag, FCurrentNode);
}

// ---- the callback -------------------------------------------------------------------

void TMLDOMBuilder::InvalidateElements()
{
    // The parser has declared its elements void, so the partial tree goes at once. The flag makes
    // build() drop the queued reports and the calling BuildDOM run a second pass.
    Reset();
    FReparse = true;
}

void TMLDOMBuilder::OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& MLElement, TTagType TagType,
                              int OffsetStart, int OffsetEnd, bool& StopParsing)
{
    FTagType = TagType;
    // An attribute event leaves FTag and FTagName alone; every other event replaces them, with
    // null and an empty name where the element is not a tag.
    if (TagType != ttAttribute) {
        FTag = Supports<IOTAMLTag>(MLElement);
        FTagName = FTag ? Sender->FTagBuffer : QString();
    }
    switch (TagType) {
    case ttComment: processCommentTag(MLElement, OffsetStart, OffsetEnd); break;
    case ttAttribute: processAttribute(MLElement, OffsetStart, OffsetEnd); break;
    case ttOpen: processOpenTag(OffsetStart, OffsetEnd); break;
    case ttClose: processCloseTag(OffsetStart, OffsetEnd); break;
    case ttSingleLine: processSingleLineTag(OffsetStart, OffsetEnd); break;
    case ttServerScript: processServerScriptTag(MLElement, OffsetStart, OffsetEnd); break;
    case ttProcessingInstruction: processProcessingInstruction(MLElement, OffsetStart, OffsetEnd); break;
    case ttText: processText(MLElement, OffsetStart, OffsetEnd); break;
    case ttDocType: processDocTypeTag(OffsetStart, OffsetEnd); break;
    case ttDirective: processDirectiveTag(OffsetStart, OffsetEnd); break;
    case ttAspComment: processAspComment(MLElement, OffsetStart, OffsetEnd); break;
    case ttEntity: break;
    }
    // Updated after the handler, so that during the next event these still describe the one
    // before. encodePlainText and isMissingCloseTag depend on that.
    FPrevTag = FTag;
    FPrevNode = FCurrentNode;
    // The outside callback runs last: it sees the tree with this event applied and can end the
    // parse through StopParsing.
    if (FOnElementCallback) FOnElementCallback(this, MLElement, TagType, OffsetStart, OffsetEnd, StopParsing);
}

// ---- helpers ------------------------------------------------------------------------

IPtr<IOTAMLTag> TMLDOMBuilder::schemaTag(const QString& Name) const
{
    return Name.isEmpty() || !FMLSymbolManager ? nullptr : FMLSymbolManager->GetTagFromHashList(Name);
}

IPtr<IDOMNode> TMLDOMBuilder::addMarker(const IPtr<IDOMNode>& Node, const QString& Name, const QString& Value)
{
    // The offsets of -1 mark an attribute that has no place in the source.
    return FDOM->AddAttribute(Node, nullptr, Name, Value, -1, -1);
}

void TMLDOMBuilder::emptyHolder()
{
    // The map is keyed by the addresses of the held nodes, so it must go together with them.
    FSourceEnds.clear();
    TDOMNodeList* list = FAttributeHolder->Get_Attributes();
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
    // The value was encoded when processText stored it, so it is passed on with Encode false to
    // avoid encoding it twice.
    if (FAttributeHolder->FindAttribute(QStringLiteral("kest_wsp"), wsp) >= 0)
        addWhiteSpaceTag(FCurrentNode, QString::fromUtf8(wsp->Get_NodeValue()), false);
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
    // Climbs until an ancestor with a known answer or the root, which has no parent and is left
    // out. The nodes passed are collected from the inside outwards.
    for (IPtr<IDOMNode> n = Node; n && n->ParentNode(); n = n->ParentNode()) {
        if (const auto known = FPrefixed.constFind(n.get()); known != FPrefixed.cend()) {
            inside = *known;
            break;
        }
        chain.append(n.get());
    }
    // Settled from the outermost node inwards, since each answer includes that of its parent. For
    // span in div in asp:Panel, asp:Panel becomes true first, then div and span inherit it.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        inside = inside || chain[i]->Name().contains(QLatin1Char(':'));
        FPrefixed.insert(chain[i], inside);
    }
    return inside;
}

bool TMLDOMBuilder::isASPChild(const IPtr<IDOMNode>& Node)
{
    // Starts at the parent, so a node's own prefix does not make it a child of a server control.
    return Node && Node->ParentNode() && prefixedFrom(Node->ParentNode());
}

bool TMLDOMBuilder::IsASPNETTypeTag(const QString& Name) const
{
    const qsizetype colon = Name.indexOf(QLatin1Char(':'));
    // Without a colon, or with nothing before it, there is no prefix to look up.
    if (colon <= 0) return false;
    // A user control is registered by its full name, a prefix for every tag under it. With only
    // uc:Menu registered, uc:Menu matches and uc:Other does not.
    return containsText(FUserControls, Name) || containsText(FTagPrefixes, Name.left(colon));
}

// Form encoding lets blanks, line breaks and quotes survive inside a quoted marker value;
// addWhiteSpaceTag has the matching decoding.
QString TMLDOMBuilder::EncodeFormattingText(const QByteArray& S) { return QString::fromLatin1(kx::urlFormEncode(S)); }

// ---- attributes ---------------------------------------------------------------------

void TMLDOMBuilder::processAttribute(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    TMLParser* parser = FMLSymbolManager->Parser();
    const auto attr = Supports<IOTAMLTagAttribute>(E);
    if (!attr) return;
    QString name = attr->GetName();
    QString value;
    const int last = parser->GetCurrentTagAttrCount() - 1;
    // The parser appends the attribute it is reporting, so the last entry is the one wanted. The
    // identity test guards against another's value; if it fails, the value stays empty.
    if (const TTagAttributeValue* v = parser->GetCurrentTagAttrEntry(last); v && v->FAttr.get() == attr.get()) {
        value = v->FValue;
        // The quotes go back around the value, so the tree keeps the author's choice of quoting.
        // Code that compares values has to strip them.
        if (v->FStrType) value = QChar::fromLatin1(v->FStrType) + value + QChar::fromLatin1(v->FStrType);
    }
    // The name as the author wrote it, where the source is at hand.
    if (FHasData && S >= 0 && S + name.toUtf8().size() <= FData.size()) {
        // S is a byte offset, hence the UTF-8 length. The source spelling is taken only if it
        // differs in nothing but case; otherwise the parser's name stays.
        const QString written = QString::fromUtf8(FData.mid(S, name.toUtf8().size()));
        if (sameText(written, name)) name = written;
    }
    const bool proprietary = name.contains(u"designer:", Qt::CaseInsensitive) || name.contains(u"kest_", Qt::CaseInsensitive);
    // Designer attributes are stored without offsets, as they are not part of the author's text.
    const IPtr<IDOMNode> a = FDOM->AddAttribute(FAttributeHolder, nullptr, name, value, proprietary ? -1 : S,
                                                proprietary ? -1 : End);
    // Their place in the source still moves the formatting capture on.
    if (proprietary) FSourceEnds.insert(a.get(), End);
    a->Set_Col(a->Get_Col() - (End - S));
}

void TMLDOMBuilder::checkAttribute(const IPtr<IDOMNode>& Node, const IPtr<IDOMNode>& Attr, bool& ServerControl,
                                   bool InsideServerControl, bool Duplicate, QStringList& ReportedDuplicates)
{
    const QString name = Attr->Name();
    const QByteArray value = Attr->Get_NodeValue();
    const bool docType = Node->Get_TagType() == ttDocType;
    if (Attr->Get_Hash() == Hash(QStringLiteral("id")) && sameText(name, u"id") && FIDList) {
        const QString id = QString::fromUtf8(StripQuotes(value));
        // The IDs stay sorted for the binary search and are compared without their quotes and with
        // case, so Box and box are two different IDs.
        const auto at = std::lower_bound(FIDList->begin(), FIDList->end(), id);
        if (at != FIDList->end() && *at == id)
            DoError(QStringLiteral("Duplicate ID '%1' found").arg(QString::fromUtf8(value)), meDuplicateID, Node);
        else FIDList->insert(at, id);
    }
    const IPtr<IOTAMLTagAttribute> schemaAttr = FTag ? FTag->FindAttribute(name) : nullptr;
    // The list of names already reported limits this to one report per element, even if an
    // attribute occurs three times.
    if (Duplicate && !containsText(ReportedDuplicates, name)) {
        ReportedDuplicates << name;
        DoError(QStringLiteral("Duplicate attribute '%1' found on tag <%2>").arg(name, Node->Name()), meDuplicateAttribute,
                Node);
    }
    if (ServerControl && StripQuotes(value).isEmpty())
        DoError(QStringLiteral("No attribute value specified: %1").arg(name), meNoAttributeValue, Node);
    Attr->Set_SchemaAttr(bool(schemaAttr));
    const QString unknownValue = QStringLiteral("Unknown attribute value: %1=%2").arg(name, QString::fromUtf8(value));
    if (!schemaAttr) {
        if (sameText(name, u"design_time_lock")) {
            if (!valueIs(value, {"true", "false"})) DoError(unknownValue, meUnknownAttributeValue, Node);
        } else if (sameText(name, u"ms_positioning")) {
            if (!valueIs(value, {"flowlayout", "gridlayout"})) DoError(unknownValue, meUnknownAttributeValue, Node);
        } else if (sameText(name, u"runat")) {
            if (!valueIs(value, {"server"})) DoError(unknownValue, meUnknownAttributeValue, Node);
            // ServerControl is passed by reference: from here on, the element's remaining
            // attributes are checked as those of a server control, and addAttributes sees the flag
            // when it looks for a missing ID.
            ServerControl = true;
        } else if (!docType && !sameText(name, u"id") && !ServerControl && !InsideServerControl
                   && !name.contains(u"kest_", Qt::CaseInsensitive)) {
            if (FTag)
                DoError(QStringLiteral("Tag '%1' does not support attribute '%2' within the active schema")
                            .arg(FTag->GetName(), name),
                        meUnsupportedAttribute, Node);
            else
                DoError(QStringLiteral("The attribute '%1' is not supported within the active schema").arg(name),
                        meUnsupportedAttribute, Node);
        }
        return;
    }
    // No listed values means free text, and a value containing a server expression is known only
    // when the page runs, so neither can be judged here.
    if (schemaAttr->GetCount() == 0 || value.contains("<%")) return;
    // A minimized attribute (written without a value) names its one value.
    if (value.isEmpty()) return;
    for (int i = 0; i < schemaAttr->GetCount(); ++i) {
        const QString v = schemaAttr->GetValue(i);
        // A listed value containing three dots stands for an open range, so whatever the author
        // wrote is accepted.
        if (v.contains(u"...") || valueIs(value, {v.toUtf8().constData()})) return;
    }
    DoError(unknownValue, meUnknownAttributeValue, Node);
}

// Moves the held attributes to their element, checking them, registering prefixes and recording
// the blanks between them on the way. The holder is empty afterwards and ready for the next
// element.
void TMLDOMBuilder::addAttributes(const IPtr<IDOMNode>& Node, int OffsetStart, int)
{
    TDOMNodeList* held = FAttributeHolder->Get_Attributes();
    if (!held || held->isEmpty()) return;
    const QString nodeName = Node->Name();
    bool serverControl = IsASPNETTypeTag(nodeName);
    const bool insideServerControl = isASPChild(Node);
    const bool isTD = sameText(nodeName, u"td");
    const TTagType kind = Node->Get_TagType();
    const bool docType = kind == ttDocType;
    const bool directive = kind == ttDirective || sameText(nodeName, u"kest_directive");
    const bool capture = FPreserveFormatting && !FStructureOnly && FHasData;
    qsizetype pos = OffsetStart;
    if (capture && (kind == ttOpen || kind == ttSingleLine || kind == ttDirective)) {
        const qsizetype nameLength = FTagName.toUtf8().size();
        // Places pos just behind the tag name. For <td  align="left"> at offset 0 that is 0 + 2 +
        // 1 = 3; align starts at 5, so the two bytes from 3 to 5 are recorded as the spacing
        // before it.
        pos = OffsetStart + nameLength + (FData.mid(qMax(0, OffsetStart), 2) == "<%" ? 2 : 1);
    }
    QStringList record, duplicates;
    // The names already on the element (it has none before this call but
    // markers).
    QSet<QString> on;
    if (FGenerateWarnings && Node->Get_Attributes())
        for (const IPtr<IDOMNode>& a : *Node->Get_Attributes()) on.insert(a->Name().toLower());
    QString prefix, tagName;
    // The copy keeps the nodes alive while the holder's list is cleared. They are moved rather
    // than freed, which is why emptyHolder() is not used here.
    const TDOMNodeList attributes = *held;
    held->clear();
    const QHash<IDOMNode*, int> sourceEnds = std::exchange(FSourceEnds, {});
    for (const IPtr<IDOMNode>& a : attributes) {
        const QString name = a->Name();
        const bool marker = name.contains(u"kest_", Qt::CaseInsensitive);
        if (isTD) {
            // In a table cell the values middle for align and center for valign are swapped for
            // their proper counterparts, keeping the quotes: align="middle" becomes
            // align="center".
            QByteArray v = a->Get_NodeValue();
            const QByteArray bare = StripQuotes(v);
            const bool quoted = bare.size() != v.size();
            const QByteArray q = quoted ? v.left(1) : QByteArray();
            if (sameText(name, u"align") && bare.compare("middle", Qt::CaseInsensitive) == 0)
                a->Set_NodeValue(q + "center" + q);
            else if (sameText(name, u"valign") && bare.compare("center", Qt::CaseInsensitive) == 0)
                a->Set_NodeValue(q + "middle" + q);
        }
        QString item;
        // A marker read from the source gets no record of its own, but pos must pass it, or its
        // text would count as spacing before the next attribute.
        if (capture && marker && sourceEnds.contains(a.get())) pos = sourceEnds.value(a.get());
        if (capture && !marker) {
            QByteArray before;
            if (a->Get_OffsetStart() >= pos && pos >= 0) before = FData.mid(pos, a->Get_OffsetStart() - pos);
            if (a->Get_OffsetEnd() >= 0) pos = a->Get_OffsetEnd();
            item = u'\'' + EncodeFormattingText(before);
        }
        if (directive) {
            // Remembered until the loop ends, because the two attributes may come in either order
            // and only together name a user control.
            if (sameText(name, u"tagprefix")) prefix = QString::fromUtf8(StripQuotes(a->Get_NodeValue()));
            else if (sameText(name, u"tagname")) tagName = QString::fromUtf8(StripQuotes(a->Get_NodeValue()));
        }
        const bool duplicate = FGenerateWarnings && !on.isEmpty() && on.contains(name.toLower());
        if (FGenerateWarnings) checkAttribute(Node, a, serverControl, insideServerControl, duplicate, duplicates);
        if (docType && name.startsWith(u"kest_", Qt::CaseInsensitive)) {
            // A document type takes no markers, so one that was waiting, such as pending white
            // space, is freed instead of attached.
            IPtr<IDOMNode> dropped = a;
            TMLDOM::FreeNode(dropped);
        } else {
            a->Set_Parent(Node);
            a->Set_Level(Node->Get_Level() + 1);
            a->Set_ChildIndex(Node->AddAttribute(a));
            // Added after the check, so an attribute is never its own duplicate. A repeated one is
            // reported but still attached.
            if (FGenerateWarnings) on.insert(name.toLower());
        }
        if (FPreserveFormatting && !marker && !item.isNull()) record << item + name + u'\'';
    }
    // One quoted list, each entry holding the encoded spacing followed by the attribute name
    // between single quotes, in source order.
    if (!record.isEmpty() && !docType)
        addMarker(Node, QStringLiteral("kest_attrinfo"), u'"' + record.join(u',') + u'"');
    // TagPrefix="uc" with TagName="Menu" registers the control uc:Menu; a prefix on its own
    // registers the whole prefix.
    if (!prefix.isEmpty() && !tagName.isEmpty()) addSorted(FUserControls, prefix + u':' + tagName);
    else addPrefix(prefix);
    if (FGenerateWarnings && serverControl && kind == ttOpen && Node->FindAttribute(QStringLiteral("id")) < 0) {
        bool exempt = false;
        // These four elements commonly run on the server without being addressed by ID, so they
        // are not reported.
        for (const char* n : {"head", "title", "form", "script"}) exempt = exempt || sameText(nodeName, QLatin1String(n));
        if (!exempt && Node->FindAttribute(QStringLiteral("runat")) >= 0)
            DoError(QStringLiteral("runat=\"server\" control missing ID attribute"), meRunatWithoutID, Node);
    }
}

// ---- elements -----------------------------------------------------------------------

void TMLDOMBuilder::isMissingCloseTag(const IPtr<IOTAMLTag>& Tag, const IPtr<IDOMNode>& Node, const QString& Before)
{
    if (!Tag || !Node) return;
    const QString name = Node->Name();
    const bool server = IsASPNETTypeTag(name);
    bool report = true;
    // A server control that needs its close tag is always reported. For optional close tags, other
    // server controls and content inside a server control, only registered user controls are; the
    // rest are reported.
    if (server && Tag->GetRequiresClosingTag()) report = true;
    else if (!Tag->GetRequiresClosingTag() || server || (FPrevNode && isASPChild(FPrevNode)))
        report = containsText(FUserControls, name);
    if (report)
        DoError(QStringLiteral("Missing </%1> before <%2>").arg(Tag->GetName(), Before), meMissingCloseTag, Node);
}

// The element that receives a new one: the current element, unless the
// schema does not allow the new one inside it and its close tag may be left
// out (or it is the same element repeated); then the new element closes it
// implicitly, and so on upwards.
IPtr<IDOMNode> TMLDOMBuilder::findParentNode()
{
    const IPtr<IDOMNode> root = FDOM->Root();
    IPtr<IDOMNode> parent = FCurrentNode;
    // Only an element the schema knows ends others by implication.
    const bool known = bool(schemaTag(FTagName));
    while (parent && parent != root) {
        const IPtr<IOTAMLTag> tag = schemaTag(parent->Name());
        // Stops at an element the schema does not know, at one that may hold the new tag, or for a
        // server control, which may stand anywhere.
        if (!tag || containsChild(tag, FTagName) || IsASPNETTypeTag(FTagName)) break;
        if (FGenerateWarnings) isMissingCloseTag(tag, parent, FTagName);
        // If the schema allows li in ul but not in li, a second li finds the first as parent, has
        // the same name and so climbs to ul, becoming its sibling. A different element that needs
        // its close tag stops the climb and receives the new one in spite of the schema.
        if (!sameName(parent, FTagName) && (tag->GetRequiresClosingTag() || !known)) break;
        parent = parent->ParentNode() ? parent->ParentNode() : root;
    }
    return parent;
}

void TMLDOMBuilder::checkNesting(const IPtr<IDOMNode>& Node, bool WithUnknown)
{
    const QString name = Node->Name();
    const IPtr<IDOMNode> parent = Node->ParentNode();
    const IPtr<IOTAMLTag> parentTag = parent && parent != FDOM->Root() ? schemaTag(parent->Name()) : nullptr;
    const IPtr<IOTAMLTag> known = schemaTag(name);
    // Reported only when the schema knows both elements and the inner one needs a close tag;
    // content of server controls is exempt.
    if (parentTag && !containsChild(parentTag, name) && known && known->GetRequiresClosingTag() && !isASPChild(Node))
        DoError(QStringLiteral("According to the schema '%1' element should not nested within a '%2' element")
                    .arg(name, parentTag->GetName()),
                meBadNesting, Node);
    if (WithUnknown && !known && !IsASPNETTypeTag(name) && !isASPChild(Node))
        DoError(QStringLiteral("The element <%1> is not supported within the active schema").arg(name),
                meUnsupportedElement, Node);
}

void TMLDOMBuilder::checkRunat(const IPtr<IDOMNode>& Node)
{
    // Asked only if the schema lists runat for this tag, so prefixed tags that do not take it are
    // left alone.
    if (FGenerateWarnings && FTag && IsASPNETTypeTag(Node->Name()) && FTag->FindAttribute(QStringLiteral("runat"))
        && Node->FindAttribute(QStringLiteral("runat")) < 0)
        DoError(QStringLiteral("Missing 'runat' server attribute: %1").arg(Node->Name()), meMissingRunat, Node);
}

void TMLDOMBuilder::addElementMarkers(const IPtr<IDOMNode>& Node)
{
    if (!FPreserveFormatting) return;
    addMarker(Node, QStringLiteral("kest_tagcase"), FTagName);
    // The dot says that no white space stood before the tag. If some did, its marker arrived with
    // the held attributes and is kept.
    if (Node->FindAttribute(QStringLiteral("kest_wsp")) < 0) addMarker(Node, QStringLiteral("kest_wsp"), QStringLiteral("."));
    // Browsers add a tbody of their own to tables; the marker tells one the author wrote from
    // those.
    if (sameText(Node->Name(), u"tbody")) addMarker(Node, QStringLiteral("kest_preservetbody"), QStringLiteral("true"));
}

void TMLDOMBuilder::processOpenTag(int S, int End)
{
    if (!FTag) return;
    const IPtr<IDOMNode> parent = findParentNode();
    const IPtr<IDOMNode> node = FDOM->AppendChild(parent, FTagName, ttOpen, S, End, false);
    if (FAutoNameSpaceDiscovery && FTagName.indexOf(u':') > 0) addPrefix(FTagName.left(FTagName.indexOf(u':')));
    // The nesting is checked against the element that receives it.
    if (FGenerateWarnings) checkNesting(node, true);
    node->Set_Empty(FTag->GetEmpty());
    // Empty elements, names starting with @ and whitespace placeholders cannot hold content, so
    // the current element stays. Making one current would nest all that follows inside it.
    if (!node->Get_Empty() && !FTagName.isEmpty() && !FTagName.startsWith(u'@') && !sameText(FTagName, u"kest_whitespace"))
        FCurrentNode = node;
    addAttributes(node, S, End);
    checkRunat(node);
    // Comes after the attributes and checks, which need the element's real name; encoding may
    // replace it.
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
    addElementMarkers(node);
}

void TMLDOMBuilder::processSingleLineTag(int S, int End)
{
    if (!FTag) return;
    // The element form of a directive goes to the directive handler, which turns it back when
    // decoding.
    if (sameText(FTagName, u"kest_directive")) {
        processDirectiveTag(S, End);
        return;
    }
    if (FAutoNameSpaceDiscovery && FTagName.indexOf(u':') > 0) addPrefix(FTagName.left(FTagName.indexOf(u':')));
    // Goes straight into the current element: unlike an open tag, a single-line tag does not end
    // other elements by implication.
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, FTagName, ttSingleLine, S, End, true);
    addAttributes(node, S, End);
    if (FGenerateWarnings) checkNesting(node, false);
    checkRunat(node);
    addElementMarkers(node);
    if (FPreserveFormatting) addMarker(node, QStringLiteral("kest_singleline"), QStringLiteral("true"));
}

void TMLDOMBuilder::processCloseTag(int S, int End)
{
    if (!FTag) return;
    const IPtr<IDOMNode> saved = FCurrentNode;
    IPtr<IDOMNode> match;
    QList<IPtr<IDOMNode>> passed;
    // Searches outwards for the nearest open element of this name, stopping before the root.
    // Elements passed on the way are left behind, because the current element becomes the parent
    // of the match.
    for (IPtr<IDOMNode> n = FCurrentNode; n && n->ParentNode(); n = n->ParentNode()) {
        // An element renamed by the encoding closes under the name it had.
        IPtr<IDOMNode> original;
        const bool renamed = sameText(n->Name(), kEncoded) && n->FindAttribute(kEncodedName, original) >= 0
            && QString::fromUtf8(StripQuotes(original->Get_NodeValue())) == FTagName;
        if (!n->Get_Closed() && (sameName(n, FTagName) || renamed)) {
            match = n;
            n->Set_Closed(true);
            FCurrentNode = n->ParentNode();
            break;
        }
        if (FGenerateWarnings) passed.append(n);
    }
    // The elements a close tag passes are reported only when it closes one:
    // a stray close tag leaves them as they were.
    if (match)
        for (const IPtr<IDOMNode>& n : std::as_const(passed)) isMissingCloseTag(schemaTag(n->Name()), n, u'/' + FTagName);
    if (match && FPreserveFormatting && FDOMEncoding == deEncode) {
        const TDOMNodeList* children = match->Get_Children();
        QString fmt = QStringLiteral(".");
        const TDOMNodeList* held = FAttributeHolder->Get_Attributes();
        // White space directly before the close tag waits in the holder and becomes the format
        // value. After a text child, or with nothing held, the dot stands for none.
        if (!(children && !children->isEmpty() && children->last()->Get_TagType() == ttText) && held && !held->isEmpty())
            fmt = QString::fromUtf8(held->first()->Get_NodeValue());
        addMarker(match, QStringLiteral("kest_closetagfmt"), fmt);
    }
    // Whatever was held belonged in front of this close tag; left there, it would end up on the
    // next element.
    emptyHolder();
    bool orphan = false;
    if (!match) {
        FCurrentNode = saved;
        orphan = FGenerateWarnings || FDetectOrphanedCloseTags;
    }
    IPtr<IDOMNode> closeNode;
    if (!FStructureOnly) {
        // The close tag is a node of its own, placed after the matched element as its sibling. For
        // a stray one the link to the opening node is null.
        closeNode = FDOM->AppendChild(FCurrentNode, FTagName, ttClose, S, End, true);
        closeNode->Set_OpeningNode(match);
    }
    const IPtr<IDOMNode> at = closeNode ? closeNode : FCurrentNode;
    if (FGenerateWarnings && !match && !schemaTag(FTagName) && !IsASPNETTypeTag(FTagName) && !prefixedFrom(at))
        DoError(QStringLiteral("The element <%1> is not supported within the active schema").arg(u'/' + FTagName),
                meUnsupportedElement, at);
    // Inside prefixed elements a stray close tag goes unreported, since the schema cannot tell
    // what such controls contain.
    if (orphan && !prefixedFrom(at))
        DoError(QStringLiteral("Unexpected </%1> tag found").arg(FTagName), meUnexpectedCloseTag, at);
}

void TMLDOMBuilder::processDirectiveTag(int S, int End)
{
    const IPtr<IDOMNode> root = FDOM->Root();
    IPtr<IDOMNode> node;
    IPtr<IDOMNode> dirattr;
    // Encoding turns a directive inside an element into a kest_directive element whose
    // kest_dirattr keeps the original name. Directly under the root it stays a directive.
    if (FDOMEncoding == deEncode && FCurrentNode != root) {
        node = FDOM->AppendChild(FCurrentNode, QStringLiteral("kest_directive"), ttSingleLine, S, End, true);
        FDOM->AddAttribute(node, nullptr, QStringLiteral("kest_dirattr"), FTagName, 0, 0);
    } else if (FDOMEncoding == deDecode && FCurrentNode != root
               && FAttributeHolder->FindAttribute(QStringLiteral("kest_dirattr"), dirattr) >= 0) {
        node = FDOM->AppendChild(FCurrentNode, QString::fromUtf8(StripQuotes(dirattr->Get_NodeValue())), ttDirective, S,
                                 End, true);
        TDOMNodeList* held = FAttributeHolder->Get_Attributes();
        // Taken out before addAttributes runs, or the helper attribute would reappear on the
        // restored directive.
        held->removeAt(held->indexOf(dirattr));
        TMLDOM::FreeNode(dirattr);
    } else {
        node = FDOM->AppendChild(FCurrentNode, FTagName, ttDirective, S, End, true);
    }
    addAttributes(node, S, End);
}

void TMLDOMBuilder::processDocTypeTag(int S, int End)
{
    if (!Supports<IOTAMLDocTypeTag>(FTag)) return;
    // Placed under the root whatever element is current.
    const IPtr<IDOMNode> node = FDOM->AppendChild(FDOM->Root(), FTagName, ttDocType, S, End, true);
    addAttributes(node, S, End);
}

void TMLDOMBuilder::processProcessingInstruction(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    // Kept with its text as an XML node, so that it is written back as
    // "<?text?>"; it never receives children.
    const auto pi = Supports<IOTAMLTextNode>(E);
    if (!pi) return;
    // Opened like an element but never made current, so the content after it remains with the
    // enclosing element.
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, pi->GetText(), ttOpen, S, End, false);
    node->Set_NodeType(ntXML);
    addAttributes(node, S, End);
}

// ---- text and the like --------------------------------------------------------------

void TMLDOMBuilder::processText(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    if (FStructureOnly) return;
    const auto t = Supports<IOTAMLTextNode>(E);
    if (!t) return;
    const QString text = t->GetText();
    if (isWhiteSpace(text)) {
        // White space alone makes no node. Its encoded text waits in the holder and becomes the
        // kest_wsp marker of the next element, or the format of the next close tag.
        if (FPreserveFormatting) addMarker(FAttributeHolder, QStringLiteral("kest_wsp"), EncodeFormattingText(text.toUtf8()));
        return;
    }
    const QString container = FCurrentNode->Name();
    bool raw = false;
    // In these containers line breaks and leading blanks matter, so the text stays in one node
    // instead of being split into lines.
    for (const char* n : {"script", "style", "pre", "code", "textarea"}) raw = raw || sameText(container, QLatin1String(n));
    if (!raw && FPreserveFormatting) encodePlainText(text);
    else FDOM->AppendChild(FCurrentNode, text, ttText, S, End, true);
}

// Splits text into one node per line and notes the trailing line breaks on the previous current
// element. The nodes have no offsets, since trimming breaks their tie to the source.
void TMLDOMBuilder::encodePlainText(const QString& Text)
{
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n') continue;
        lines << Text.mid(from, i - from);
        // A carriage return and line feed pair counts as one line break.
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
        from = i + 1;
    }
    if (from < Text.size()) lines << Text.mid(from);
    int counter = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.isEmpty()) {
            // Counts the last line with text plus the empty ones after it. A text of "a" and three
            // line feeds gives the lines "a", "" and "", so the counter runs 1, 2, 3 and
            // kest_linebreak becomes 3.
            ++counter;
        } else {
            if (i + 1 < lines.size()) {
                qsizetype lead = 0;
                while (lead < line.size() && line[lead] <= u' ') ++lead;
                line = line.mid(lead);
                const QString& next = lines[i + 1];
                // One blank takes the place of the line break so that words do not run together,
                // unless the next line already starts with a blank or tab. The last line is
                // neither trimmed nor extended.
                if (!(!next.isEmpty() && (next[0] == u'\t' || next[0] == u' '))) line += u' ';
            }
            counter = 1;
        }
        FDOM->AppendChild(FCurrentNode, line, ttText, -1, -1, true);
    }
    if (counter > 0 && FPrevNode) addMarker(FPrevNode, QStringLiteral("kest_linebreak"), QString::number(counter));
}

void TMLDOMBuilder::addWhiteSpaceTag(const IPtr<IDOMNode>& Parent, const QString& Text, bool Encode)
{
    const IPtr<IDOMNode> node = FDOM->AppendChild(Parent, QStringLiteral("kest_whitespace"), ttSingleLine, -1, -1, true);
    if (!Text.isEmpty()) {
        addMarker(node, QStringLiteral("kest_wsp"), Encode ? EncodeFormattingText(Text.toUtf8()) : Text);
        addMarker(node, QStringLiteral("kest_nowrap"), QStringLiteral("true"));
    }
    // The comparison below needs the plain text, so a value that came in encoded is decoded first.
    const QString text = Encode ? Text : QString::fromUtf8(kx::urlFormDecode(Text.toUtf8()));
    if (FPreserveFormatting && FDOMEncoding == deEncode && text == u" ")
        FDOM->AppendChild(Parent, QStringLiteral("\n"), ttText, -1, -1, true);
}

void TMLDOMBuilder::processCommentTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    if (FStructureOnly) return;
    const auto t = Supports<IOTAMLTextNode>(E);
    // White space before the comment has to become a node of its own, since a comment does not
    // take over the held attributes.
    pendingWhiteSpace();
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttComment, S, End, true);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
}

void TMLDOMBuilder::processServerScriptTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    const auto t = Supports<IOTAMLTextNode>(E);
    if (FPreserveFormatting) pendingWhiteSpace();
    FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttServerScript, S, End, true);
}

void TMLDOMBuilder::processAspComment(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    const auto t = Supports<IOTAMLTextNode>(E);
    // Kept even when only the structure is built, unlike text and ordinary comments.
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttAspComment, S, End, true);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
}

// ---- the marker encoding ------------------------------------------------------------

void TMLDOMBuilder::EncodeNode(const IPtr<IDOMNode>& Node)
{
    if (!Node) return;
    QString name = Node->Name();
    switch (Node->Get_TagType()) {
    case ttComment:
        if (name.startsWith(u'[')) {
            // A comment "[if IE]" becomes "[*if IE]", which no longer reads as a conditional
            // comment; decoding removes the star.
            Node->Set_Name(QStringLiteral("[*") + name.mid(1));
            ++FEncodeCount;
        }
        break;
    case ttOpen:
        if (name.startsWith(u'#')) {
            // The real name is saved before the node is renamed; DecodeNode restores it from here,
            // and processCloseTag uses it to match the close tag.
            FDOM->AddAttribute(Node, nullptr, kEncodedName, name, -1, -1);
            Node->Set_Name(kEncoded);
            Node->Set_Hash(Hash(kEncoded.toLower()));
            ++FEncodeCount;
        }
        break;
    case ttAspComment: {
        bool changed = false;
        // Breaks up server tags inside the comment: "<%=x%>" becomes "<kest_enc%=x%kest_enc>".
        // DecodeNode applies the two replacements the other way round.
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

// Reverses EncodeNode for each of the three node kinds and leaves nodes without its marks
// untouched. FEncodeCount rises here too, so it counts changes in both directions.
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
    case ttOpen: {
        IPtr<IDOMNode> original;
        const int at = Node->FindAttribute(kEncodedName, original);
        if (sameText(name, kEncoded) && at >= 0) {
            const QString restored = QString::fromUtf8(StripQuotes(original->Get_NodeValue()));
            Node->Set_Name(restored);
            // The hash has to follow the name, or sameName() would no longer find this element.
            Node->Set_Hash(Hash(restored.toLower()));
            TDOMNodeList* attrs = Node->Get_Attributes();
            attrs->removeAt(at);
            // The attributes behind the removed one move up by one, so their stored indexes are
            // set to match their positions again.
            for (qsizetype i = at; i < attrs->size(); ++i) attrs->at(i)->Set_ChildIndex(int(i));
            TMLDOM::FreeNode(original);
            ++FEncodeCount;
        }
        break;
    }
    case ttAspComment: {
        bool changed = false;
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
