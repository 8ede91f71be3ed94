// The designer frame's parser side: the load road's parse and encoding,
// the fragment test and the parser callback.  The browser control's side
// is in HTMLBaseFrame.cpp (the two libraries share type names, so no unit
// sees both).
#include "webpagedesigner/HTMLBaseFrame.h"

#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLSymbolManager.h"

#include <utility>

namespace {

// The frame as the parser's callback: the parser holds it counted, the
// frame is a component, so a small object of its own stands in between.
class TFrameParserSink : public TInterfacedObject, public IOTAMLElementCallback {
public:
    KX_INTERFACES(IOTAMLElementCallback)
    explicit TFrameParserSink(THTMLBaseFrameWindow* Frame) : FFrame(Frame) {}
    void OnElement(TMLParser* Sender, const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType, int OffsetStart,
                   int OffsetEnd, bool& Stop) override
    {
        if (FFrame) FFrame->OnElement(Sender, Element, TagType, OffsetStart, OffsetEnd, Stop);
    }
    void InvalidateElements() override {}
    THTMLBaseFrameWindow* FFrame;
};

TMLParser* sharedParser() { return SharedMLSymbolManager()->Parser(); }

} // namespace

struct THTMLBaseFrameWindow::Markup {
    explicit Markup(THTMLBaseFrameWindow* Frame) : sink(new TFrameParserSink(Frame)), validator(&builder.DOM())
    {
        builder.SetStructureOnly(false);
        builder.SetPreserveFormatting(true);
        builder.SetDetectOrphanedCloseTags(true);
    }
    ~Markup() { static_cast<TFrameParserSink*>(sink.get())->FFrame = nullptr; }
    TMLDOMBuilder builder;
    IPtr<IOTAMLElementCallback> sink;
    TASPNETValidator validator;
    IPtr<IDOMNode> titleNode;
};

void THTMLBaseFrameWindow::MarkupDeleter::operator()(Markup* M) const { delete M; }

THTMLBaseFrameWindow::Markup* THTMLBaseFrameWindow::newMarkup(THTMLBaseFrameWindow* Frame) { return new Markup(Frame); }

void THTMLBaseFrameWindow::beginTagWatch()
{
    sharedParser()->AddCallback(FMarkup->sink.get());
    FBodyORFramesetTagFound = false;
    FHTMLTagFound = false;
    FHTMLTagOffset = 0;
}

void THTMLBaseFrameWindow::endTagWatch() { sharedParser()->RemoveCallback(FMarkup->sink.get()); }

void THTMLBaseFrameWindow::OnElement(TMLParser*, const IPtr<IOTAMLMarkupPos>& Element, TTagType TagType,
                                     int OffsetStart, int, bool& Stop)
{
    if (TagType != ttOpen) return;
    const IPtr<IOTAMLTag> tag = Supports<IOTAMLTag>(Element);
    if (!tag) return;
    const QString name = tag->GetName();
    if (!FBodyORFramesetTagFound
        && (name.compare(QLatin1String("BODY"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("FRAMESET"), Qt::CaseInsensitive) == 0))
        FBodyORFramesetTagFound = true;
    if (!FHTMLTagFound && name.compare(QLatin1String("HTML"), Qt::CaseInsensitive) == 0) {
        FHTMLTagFound = true;
        FHTMLTagOffset = OffsetStart;
    }
    if (FHTMLTagFound && FStopAtHTMLTag) Stop = true;
}

QString THTMLBaseFrameWindow::PrepareHTML(const IPtr<IOTASourceEditor>& SourceEditor, bool& IsFragment, bool& IsValid,
                                          int Offset, const THTMLErrorCallback& OnError)
{
    IsValid = true;
    IsFragment = false;
    if (!SourceEditor) return QString();
    beginTagWatch();
    FMarkup->titleNode = nullptr;
    FHaveTitleNode = false;
    FTitleAttributes.clear();
    TMLDOMBuilder& b = FMarkup->builder;
    // The first title element met is kept (the callback stays set for the
    // parse, but looks no further once it has one).  Whether a tag's name
    // holds a prefix is noted: only such elements are server controls, and
    // a page without one needs no walk of the validator.
    bool prefixed = false;
    b.SetOnElementCallback([this, &prefixed](TMLDOMBuilder* Sender, const IPtr<IOTAMLMarkupPos>&, TTagType Type, int,
                                             int, bool&) {
        if (!prefixed
            && (Type == ttOpen || Type == ttSingleLine || Type == ttDirective || Type == ttClose || Type == ttDocType))
            prefixed = Sender->MLSymbolManager()->Parser()->FTagBuffer.contains(u':');
        if (FMarkup->titleNode) return;
        const IPtr<IDOMNode> node = Sender->CurrentNode();
        if (node && node->Name().compare(QLatin1String("TITLE"), Qt::CaseInsensitive) == 0) FMarkup->titleNode = node;
    });
    QString result;
    try {
        bool parseOK = true;
        result = PrepareHTML(SourceEditor, Offset, parseOK, OnError);
        IsValid = result.isEmpty() || (parseOK && (!prefixed || FMarkup->validator.Validate()));
        IsFragment = !FHTMLTagFound && !FBodyORFramesetTagFound && IsValid;
    } catch (...) {
        b.SetOnElementCallback(nullptr);
        endTagWatch();
        throw;
    }
    b.SetOnElementCallback(nullptr);
    endTagWatch();
    // The browser drops the title element's attributes: they are kept to
    // be put back once the document is complete.
    if (const IPtr<IDOMNode> title = std::exchange(FMarkup->titleNode, nullptr)) {
        FHaveTitleNode = true;
        if (const TDOMNodeList* attrs = title->Get_Attributes())
            for (const IPtr<IDOMNode>& a : *attrs)
                FTitleAttributes.append({a->Name(), QString::fromUtf8(StripQuotes(a->Get_NodeValue()))});
    }
    // The tree has served (the markup is written, validated and its title
    // read): nothing holds its nodes once the validator lets go, so it is
    // freed apart while the control loads the page.
    FMarkup->validator.ForgetNodes();
    TMLDOM::FreeTreeApart(b.TakeTree());
    return result;
}

void THTMLBaseFrameWindow::SetPrepareWarnings(bool Value) { FMarkup->builder.SetGenerateWarnings(Value); }

int THTMLBaseFrameWindow::LastPrepareErrors() const { return FMarkup->builder.Errors(); }

QString THTMLBaseFrameWindow::PrepareHTML(const IPtr<IOTASourceEditor>& SourceEditor, int Offset, bool& IsValid,
                                          const THTMLErrorCallback& OnError)
{
    IsValid = true;
    if (!SourceEditor) return QString();
    TMLDOMBuilder& b = FMarkup->builder;
    THTMLWriter writer(&b.DOM());
    b.Reset();
    b.SetDOMEncoding(deEncode);
    b.SetPreserveFormatting(true);
    b.SetMLSymbolManager(SharedMLSymbolManager());
    QString result;
    try {
        IsValid = b.BuildDOM(SourceEditor, Offset) == ParserContext(pcNone);
        if (!IsValid && OnError)
            b.ReportErrors([&OnError](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>&) { OnError(Msg); });
        result = QString::fromUtf8(writer.GetOutput());
    } catch (...) {
        b.SetMLSymbolManager(nullptr);
        throw;
    }
    b.SetMLSymbolManager(nullptr);
    return result;
}

bool THTMLBaseFrameWindow::IsDocumentFragment(const IPtr<IHtmUpdater>& Updater, bool& ParseOK)
{
    ParseOK = true;
    if (!Updater) return false;
    beginTagWatch();
    try {
        ParseOK = parseForTags(Updater->GetSourceEditor());
    } catch (...) {
        endTagWatch();
        throw;
    }
    endTagWatch();
    return !FHTMLTagFound && !FBodyORFramesetTagFound;
}

bool THTMLBaseFrameWindow::IsDocumentFragment(const IPtr<IHtmUpdater>& Updater)
{
    bool parseOK = true;
    FStopAtHTMLTag = true;
    try {
        const bool fragment = IsDocumentFragment(Updater, parseOK);
        FStopAtHTMLTag = false;
        return fragment;
    } catch (...) {
        FStopAtHTMLTag = false;
        throw;
    }
}

bool THTMLBaseFrameWindow::parseForTags(const IPtr<IOTASourceEditor>& SourceEditor)
{
    if (!SourceEditor) return true;
    TMLParser* parser = sharedParser();
    parser->Parse(TMLParser::WholeText, IPtr<IMLBufferProducer>(new TMLBufferProducer(SourceEditor, 0)), nullptr);
    return parser->FParserContext == ParserContext(pcNone);
}
