// The markup-parser side of the tag editor (see TagEditorParse.h): the
// post-edit parse of the panel's text into plain nodes for the table
// rebuild, the error parser over the panel's view, and the completion
// context.
#include "TagEditorParse.h"

#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"
#include "webpagedesigner/TagEditorErrorParser.h"

#include "hostdesign/HintwiseLoop.h"
#include "markupcompletion/HTMLCodCmplt.h"
#include "markupcompletion/MLSymbolManager.h"

namespace kx::designer {

namespace {

TTagEditorNode::TKind kTeindOf(const IPtr<IDOMNode>& Node)
{
    switch (Node->Get_TagType()) {
    case ttComment: return TTagEditorNode::nkComment;
    case ttClose: return TTagEditorNode::nkClose;
    case ttOpen: return TTagEditorNode::nkOpen;
    default: return TTagEditorNode::nkOther;
    }
}

// The node's children as plain nodes, without recursing over the depth:
// each level is filled from an explicit stack.
TTagEditorNode tePlainNode(const IPtr<IDOMNode>& Root, THTMLTagEditorWriter& Writer)
{
    struct Frame {
        IPtr<IDOMNode> node;
        TTagEditorNode* out;
    };
    TTagEditorNode top;
    std::vector<Frame> stack{{Root, &top}};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        TTagEditorNode& out = *f.out;
        const IPtr<IDOMNode>& n = f.node;
        if (n != Root) {
            out.Kind = kTeindOf(n);
            out.Name = n->Name();
            // Text and comments carry their text as their name; the
            // builder's whitespace markers stand for white space too.
            if (out.Kind == TTagEditorNode::nkComment || n->Get_TagType() == ttText) {
                out.Value = out.Name;
                if (out.Kind == TTagEditorNode::nkComment) {
                    if (out.Value.startsWith(QLatin1String("<!--"))) out.Value.remove(0, 4);
                    if (out.Value.endsWith(QLatin1String("-->"))) out.Value.chop(3);
                }
            }
            out.Blank = (n->Get_TagType() == ttText && out.Value.trimmed().isEmpty())
                        || out.Name.compare(QLatin1String("kest_whitespace"), Qt::CaseInsensitive) == 0;
            if (const TDOMNodeList* attrs = n->Get_Attributes())
                for (const IPtr<IDOMNode>& a : *attrs)
                    out.Attributes.append({a->Name(), StripQuotes(QString::fromUtf8(a->Get_NodeValue()))});
            if (n->ChildCount() > 0) {
                Writer.SetWalkFrom(n);
                out.InnerMarkup = QString::fromUtf8(Writer.GetOutput());
            }
        }
        const TDOMNodeList* children = n->Get_Children();
        if (!children) continue;
        out.Children.reserve(children->size());
        for (int i = 0; i < children->size(); ++i) out.Children.append(TTagEditorNode());
        for (int i = int(children->size()) - 1; i >= 0; --i) stack.push_back({children->at(i), &out.Children[i]});
    }
    return top;
}

} // namespace

namespace {
// One error parser serves every panel (each asks with its own view and
// context element): its symbol manager's schema elements go into the
// markup parser's schema cache, so the manager lives until the package
// goes rather than with a designer frame.
IPtr<TTagEditorErrorParser>* gTeErrorParser = nullptr;

IPtr<TTagEditorErrorParser>& teErrorParser()
{
    if (!gTeErrorParser) gTeErrorParser = new IPtr<TTagEditorErrorParser>;
    return *gTeErrorParser;
}
} // namespace

void freeTagEditorErrorParser() { delete std::exchange(gTeErrorParser, nullptr); }

struct TTagEditorParsing::Impl {
    Impl()
    {
        builder.SetMLSymbolManager(SharedMLSymbolManager());
        builder.SetDOMEncoding(deEncode);
        builder.SetPreserveFormatting(true);
    }
    ~Impl() { builder.SetMLSymbolManager(nullptr); }
    TMLDOMBuilder builder;
    THTMLTagEditorWriter writer{&builder.DOM()};
    IPtr<IOTAEditView> errorView;
};

TTagEditorParsing::TTagEditorParsing() : d(std::make_unique<Impl>()) {}
TTagEditorParsing::~TTagEditorParsing() = default;

QList<TTagEditorNode> TTagEditorParsing::Parse(const IPtr<IOTAEditView>& View)
{
    d->builder.SetMLSymbolManager(SharedMLSymbolManager());
    d->builder.BuildDOM(View, 0);
    d->writer.SetWalkFrom(nullptr);
    const TTagEditorNode root = tePlainNode(d->builder.DOM().Root(), d->writer);
    d->writer.SetWalkFrom(nullptr);
    return root.Children;
}

void TTagEditorParsing::SetErrorView(const IPtr<IOTAEditView>& View) { d->errorView = View; }

TOTAErrors TTagEditorParsing::GetErrors(const QString& FileName)
{
    if (!d->errorView || (MayParse && !MayParse())) return {};
    IPtr<TTagEditorErrorParser>& parser = teErrorParser();
    if (!parser) parser = IPtr<TTagEditorErrorParser>(new TTagEditorErrorParser);
    parser->SetEditView(d->errorView);
    parser->ContextTagName = ContextTagName;
    parser->MayParse = MayParse;
    TOTAErrors errors;
    try {
        errors = parser->GetErrors(FileName);
    } catch (...) {
        parser->SetEditView(nullptr);
        parser->ContextTagName = nullptr;
        parser->MayParse = nullptr;
        throw;
    }
    parser->SetEditView(nullptr);
    parser->ContextTagName = nullptr;
    parser->MayParse = nullptr;
    return errors;
}

void setCompletionStartingTag(const QString& TagName)
{
    const IPtr<IOTAMLHintwiseManager> manager = MarkupLanguageManager();
    if (!manager) return;
    TMLSymbolManager* symbols = SharedMLSymbolManager();
    manager->SetStartingInvocationTag(symbols && !TagName.isEmpty() ? symbols->GetTagFromHashList(TagName) : nullptr);
}

bool completionListVisible() { return kx::hintwiseListVisible(); }

} // namespace kx::designer

void TTagEditorErrorParser::ParseFile(const QString&)
{
    if (MayParse && !MayParse()) return;
    if (!FView) return;
    TMLSymbolManager& own = MLSymbolManager();
    if (TMLSymbolManager* shared = SharedMLSymbolManager()) {
        own.SetIsASPEnabled(shared->GetIsASPEnabled());
        if (!shared->GetSchemaFile().isEmpty() && shared->GetSchemaFile() != own.GetSchemaFile())
            own.SetSchemaFile(shared->GetSchemaFile());
    }
    DOMBuilder().SetAutoNameSpaceDiscovery(true);
    const QString context = ContextTagName ? ContextTagName() : QString();
    const IPtr<IOTAMLTag> start = context.isEmpty() ? nullptr : own.GetTagFromHashList(context);
    try {
        parseErrors(FView, start);
    } catch (...) {
        DOMBuilder().SetAutoNameSpaceDiscovery(false);
        throw;
    }
    DOMBuilder().SetAutoNameSpaceDiscovery(false);
}
