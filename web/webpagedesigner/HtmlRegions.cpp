// The region parser (HtmlRegions.h).
#include "webpagedesigner/HtmlRegions.h"

#include "DesignerLog.h"
#include "TagEditorParse.h"

#include "webpagedesigner/HTMLModule.h"
#include "webpagedesigner/HTMLUtil.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolPalette.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kHTML401Transitional = QStringLiteral("-//W3C//DTD HTML 4.01 Transitional//EN");

// Made on the first call of HtmlRegionParser and shared by its callers until finalization.
IPtr<IHtmlRegionParser> gRegionParser;

} // namespace

bool HTMLDesignerActive()
{
    const IPtr<IOTAPaletteServices> palette = kx::PaletteServices();
    return palette && palette->GetActiveContext().contains(sHTMLDesignerActive);
}

int DesignerMaxFaultwiseErrors()
{
    const auto v = kx::SettingsStore::instance().value(rkBaseRegKey + QStringLiteral("\\HTMLDesigner\\General"),
                                                       QStringLiteral("MaxFaultwiseErrors"));
    // A setting that is missing or not an integer counts as 100.
    return v && v->type == rdInteger ? v->integer : 100;
}

THtmlRegionParser::THtmlRegionParser()
    : FMLSymbolManager(std::make_unique<TMLSymbolManager>()), FMLDOMBuilder(std::make_unique<TMLDOMBuilder>())
{
    FMLSymbolManager->SetSchemaFile(kHTML401Transitional);
    // The builder gets a plain pointer to the symbol manager, which therefore has to outlive it;
    // the destructor sees to that order.
    FMLDOMBuilder->SetMLSymbolManager(FMLSymbolManager.get());
    FMLDOMBuilder->SetGenerateWarnings(true);
    FMLDOMBuilder->SetOnError(
        [this](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>& Node) { addError(Msg, Node); });
    FMLDOMBuilder->SetOnElementCallback(
        [this](TMLDOMBuilder* Sender, const IPtr<IOTAMLMarkupPos>&, TTagType, int, int, bool& StopParsing) {
            // The builder's reports wait for the end of the parse.
            if (FErrors.size() + Sender->PendingErrorCount() >= FMaxErrors) StopParsing = true;
        });
}

THtmlRegionParser::~THtmlRegionParser()
{
    // The open entries move to the free list first, so the loop below deletes both kinds.
    clearStack();
    while (FreeList) delete std::exchange(FreeList, FreeList->Next);
    FMLDOMBuilder.reset();
}

// ---- the stack of open elements -------------------------------------------------------

THtmlRegionParser::TTagInfo* THtmlRegionParser::push(const QString& Name, int RegionIndex)
{
    // Entries are taken from the free list where possible, and release puts them back there, so a
    // new parse reuses those of the last one.
    TTagInfo* e = FreeList ? std::exchange(FreeList, FreeList->Next) : new TTagInfo;
    e->Name = Name;
    e->RegionIndex = RegionIndex;
    e->Next = TagInfoList;
    TagInfoList = e;
    return e;
}

void THtmlRegionParser::release(TTagInfo* Entry)
{
    Entry->Name.clear();
    Entry->RegionIndex = -1;
    Entry->Next = FreeList;
    FreeList = Entry;
}

void THtmlRegionParser::clearStack()
{
    while (TagInfoList) release(std::exchange(TagInfoList, TagInfoList->Next));
}

void THtmlRegionParser::pop(const QString& Name, int Offset)
{
    // The nearest open element of that name; those above it stay open.
    TTagInfo** link = &TagInfoList;
    while (*link && (*link)->Name.compare(Name, Qt::CaseInsensitive) != 0) link = &(*link)->Next;
    TTagInfo* e = *link;
    // A closing tag without an open element of its name changes nothing.
    if (!e) return;
    *link = e->Next;
    if (e->RegionIndex >= 0 && e->RegionIndex < RegionCount) FRegions[e->RegionIndex].Stop = charPos(Offset);
    release(e);
}

// ---- regions --------------------------------------------------------------------------

TOTACharPos THtmlRegionParser::charPos(int Offset) const
{
    if (FLineStarts.empty()) return {};
    const auto it = std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset);
    const int line = int(it - FLineStarts.begin()); // 1-based: the first start is 0
    return TOTACharPos{Offset - FLineStarts[line - 1], line};
}

void THtmlRegionParser::addRegion(int StartOffset, int StopOffset, const QString& Name)
{
    ++RegionCount;
    // The list doubles, so it can be longer than the regions in it: three regions take a list of
    // four. RegionCount is the true number, and the readers must go by it.
    if (RegionCount > FRegions.size()) FRegions.resize(std::max<qsizetype>(1, FRegions.size()) * 2);
    TOTARegion& r = FRegions[RegionCount - 1];
    r = TOTARegion{0, charPos(StartOffset), charPos(StopOffset), Name, true};
}

TOTARegions THtmlRegionParser::pack() const
{
    // Kept are the regions whose two ends differ as positions (line and
    // index), so an element closed at the same index of a later line folds.
    TOTARegions out;
    for (int i = 0; i < RegionCount; ++i)
        if (!(FRegions[i].Start == FRegions[i].Stop)) out.append(FRegions[i]);
    return out;
}

void THtmlRegionParser::OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>&, TTagType TagType, int OffsetStart,
                                  int OffsetEnd, bool&)
{
    switch (TagType) {
    case ttOpen:
        // Pushed before the region is added: RegionCount is at this moment the index that
        // addRegion fills next.
        push(Sender->FTagBuffer, RegionCount);
        // Both ends start at the end of the tag, and pop moves Stop when the element closes. An
        // element never closed stays empty, and pack leaves it out.
        addRegion(OffsetEnd, OffsetEnd, QString());
        break;
    case ttClose: pop(Sender->FTagBuffer, OffsetStart); break;
    case ttComment: addRegion(OffsetStart, OffsetEnd, sRegionComment); break;
    case ttSingleLine:
    case ttServerScript:
    case ttProcessingInstruction: addRegion(OffsetEnd, OffsetEnd, QString()); break;
    default: break;
    }
}

void THtmlRegionParser::InvalidateElements() { FErrors.clear(); }

TOTARegions THtmlRegionParser::GetRegions(const QString& FileName)
{
    clearStack();
    FEditView = nullptr;
    FRegions = TOTARegions(1);
    RegionCount = 0;
    FForErrors = false;
    TMLParser* parser = FMLSymbolManager->Parser();
    // Registered only for this parse. GetErrors does not register the callback, so no regions are
    // collected there.
    parser->AddCallback(static_cast<IOTAMLElementCallback*>(this));
    FMLDOMBuilder->Reset();
    struct Finally {
        THtmlRegionParser* p;
        ~Finally()
        {
            p->FMLSymbolManager->Parser()->RemoveCallback(static_cast<IOTAMLElementCallback*>(p));
            p->clearStack();
            p->FEditView = nullptr;
        }
    };
    TOTARegions result;
    try {
        // Its destructor runs before the catch block, so the callback is already off and the stack
        // empty by the time the fault is logged.
        Finally f{this};
        ParseFile(FileName);
    } catch (...) {
        // The regions found before the fault are still answered.
        qCDebug(lcWebPageDesigner) << "the regions' parse of" << FileName << "stopped:" << currentExceptionText();
    }
    result = pack();
    FRegions.clear();
    RegionCount = 0;
    return result;
}

// ---- errors ---------------------------------------------------------------------------

int THtmlRegionParser::GetNodeOffset(const IPtr<IDOMNode>& Node) { return Node->Get_OffsetStart(); }

void THtmlRegionParser::addError(const QString& Msg, const IPtr<IDOMNode>& Node)
{
    if (!Node) return;
    TOTAError e;
    e.Text = Msg;
    e.Start = charPos(GetNodeOffset(Node));
    // The mark begins one place after the node's offset. A node "div" at index 4 runs from 5 to 8,
    // and as a closing tag from 5 to 9, with one more place for the slash.
    if (Node->Get_NodeType() == ntNode) ++e.Start.CharIndex;
    e.Stop.CharIndex = e.Start.CharIndex + int(Node->Name().toUtf8().size()) + (Node->Get_TagType() == ttClose ? 1 : 0);
    e.Stop.Line = Node->Get_Row();
    FErrors.append(e);
}

TOTAErrors THtmlRegionParser::GetErrors(const QString& FileName)
{
    FErrors.clear();
    FEditView = nullptr;
    FForErrors = true;
    // A negative setting becomes 0, and the element callback then stops the parse at the first
    // element.
    FMaxErrors = std::max(0, DesignerMaxFaultwiseErrors());
    FMLDOMBuilder->Reset();
    try {
        ParseFile(FileName);
    } catch (...) {
        FForErrors = false;
        FEditView = nullptr;
        throw;
    }
    FForErrors = false;
    // The builder hands over its waiting reports at the end of the parse, so the list can pass the
    // limit and is cut here.
    if (FErrors.size() > FMaxErrors) FErrors.resize(FMaxErrors);
    const TParserContext context = FMLSymbolManager->Parser()->FParserContext;
    // Null when ParseFile returned without parsing; the parser's context would then still be that
    // of an earlier parse.
    if (FEditView) {
        const IPtr<IDOMNode> current = FMLDOMBuilder->CurrentNode();
        // The line is that of the node the builder stopped in, or 0 if that node has no parent.
        const int line = current && current->ParentNode() ? std::max(0, current->Get_Row()) : 0;
        const TOTAError whole{QString(), TOTACharPos{0, line}, TOTACharPos{0, line}};
        if (context & ParserContext(pcString)) {
            FErrors = {whole};
            FErrors[0].Text = sUnterminatedStringHalted;
        }
        // Tested second, so with both flags set the incomplete tag replaces the string error.
        // Either one replaces all the errors collected before.
        if (context & ParserContext(pcElement)) {
            FErrors = {whole};
            FErrors[0].Text = sIncompleteTag;
        }
    }
    FEditView = nullptr;
    return std::exchange(FErrors, {});
}

// ---- the parse ------------------------------------------------------------------------

void THtmlRegionParser::ParseFile(const QString& FileName)
{
    // While the designer is active nothing is parsed, and the callers return empty lists.
    if (HTMLDesignerActive()) return;
    // The suffix comes without its dot, so "page.aspx" is asked about as ".aspx".
    FMLSymbolManager->SetIsASPEnabled(IsASPMarkupFileExt(u'.' + QFileInfo(FileName).suffix()));
    const IPtr<IOTASourceEditor> editor = GetMarkupOTAEditor(FileName);
    if (!editor || editor->GetEditViewCount() < 1) return;
    parse(editor->GetEditView(0));
}

void THtmlRegionParser::parse(const IPtr<IOTAEditView>& View)
{
    if (!View) return;
    FEditView = View;
    FLineStarts.assign(1, 0);
    const IPtr<IOTAEditBuffer> buffer = View->GetBuffer();
    if (const auto reader = Supports<IOTAEditReader110>(buffer ? buffer->CreateReader() : nullptr)) {
        QByteArray bytes(reader->GetByteSize(), Qt::Uninitialized);
        // Cut to the number of bytes really read, so the search for line feeds never sees the
        // uninitialized rest.
        bytes.resize(reader->GetTextBytes(0, bytes.data(), bytes.size()));
        for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1))
            FLineStarts.push_back(int(i + 1));
    }
    const IPtr<IMLBufferProducer> producer(new TMLBufferProducer(View, 0));
    if (FForErrors) FMLDOMBuilder->BuildDOM(producer);
    else FMLSymbolManager->Parser()->Parse(TMLParser::WholeText, producer, nullptr);
}

void THtmlRegionParser::parseErrors(const IPtr<IOTAEditView>& View, const IPtr<IOTAMLTag>& StartTag)
{
    // The old mode is kept and put back on both paths, as is the empty starting tag; otherwise the
    // next parse would begin from this caller's tag.
    const bool forErrors = std::exchange(FForErrors, true);
    FMLDOMBuilder->SetStartingTag(StartTag);
    try {
        parse(View);
    } catch (...) {
        FMLDOMBuilder->SetStartingTag(nullptr);
        FForErrors = forErrors;
        throw;
    }
    FMLDOMBuilder->SetStartingTag(nullptr);
    FForErrors = forErrors;
}

IPtr<IHtmlRegionParser> HtmlRegionParser()
{
    if (!gRegionParser) gRegionParser = IPtr<IHtmlRegionParser>(new THtmlRegionParser);
    return gRegionParser;
}

namespace HtmlRegions {

void finalization()
{
    gRegionParser = nullptr;
    kx::designer::freeTagEditorErrorParser();
}

} // namespace HtmlRegions
