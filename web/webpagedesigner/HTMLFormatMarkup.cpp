// FormatMarkup's parser side: the unit's builder and writer, made once,
// with the formatter options read on every call.
#include "HTMLFormatMarkup.h"

#include "webpagedesigner/HTMLDesignerOptions.h"
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"

#include <memory>

namespace {

struct FormatUnit {
    std::unique_ptr<TMLDOMBuilder> builder;
    std::unique_ptr<THTMLWriterEx> writer;
    int made = 0;

    // Hands the written tree to the releaser once the builder and the writer
    // hold none of its nodes.
    void releaseTree()
    {
        writer->ForgetNodes();
        TMLDOM::FreeTreeApart(builder->TakeTree());
    }
};

FormatUnit& unit()
{
    // The builder's symbol manager is made first, so that it goes last.
    LocalMLSymbolManager();
    static FormatUnit u;
    return u;
}

// The document's textarea elements in document order.  The tree is held
// by the builder throughout: the walk's stack holds its nodes unreferenced.
QList<IPtr<IDOMNode>> textAreas(const IPtr<IDOMNode>& Root)
{
    QList<IPtr<IDOMNode>> found;
    QList<IDOMNode*> stack{Root.get()};
    while (!stack.isEmpty()) {
        IDOMNode* const n = stack.takeLast();
        if (n != Root.get() && n->Get_TagType() == ttOpen
            && n->NameRef().compare(QLatin1String("textarea"), Qt::CaseInsensitive) == 0)
            found << IPtr<IDOMNode>(n);
        if (const TDOMNodeList* c = n->Get_Children())
            for (qsizetype i = c->size() - 1; i >= 0; --i) stack << c->at(i).get();
    }
    return found;
}

} // namespace

namespace kx::designer {

QString escapeTextAreaText(const QString& Text)
{
    QString out;
    out.reserve(Text.size() + 2);
    if (Text.startsWith(u"\r\n")) out += QLatin1String("\r\n");
    else if (Text.startsWith(u'\n') || Text.startsWith(u'\r')) out += Text.front();
    for (const QChar c : Text) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else out += c;
    }
    return out;
}

QByteArray formatMarkupText(const QString& FileName, const QString& Markup, const QStringList* TextAreaTexts,
                            int& CaretPos)
{
    FormatUnit& u = unit();
    if (!u.builder) {
        u.builder = std::make_unique<TMLDOMBuilder>();
        u.builder->SetPreserveFormatting(false);
        u.builder->SetMLSymbolManager(LocalMLSymbolManager());
        u.writer = std::make_unique<THTMLWriterEx>(&u.builder->DOM());
        u.writer->SetDecodeWhitespace(true);
        ++u.made;
    }
    THTMLFormatterAddInOptions& options = formatterOptions();
    u.writer->SetIndentSize(options.FormatterOptionsIndentSize.Value());
    u.writer->SetWrapCol(options.FormatterOptionsWrapMargin.Value());
    u.writer->SetTagCase(options.HTMLTagCase.Value() == 1 ? tcUpperCase : tcLowerCase);
    u.writer->SetAttrCase(options.HTMLAttributeCase.Value() == 1 ? tcUpperCase : tcLowerCase);

    TMLSymbolManager* manager = u.builder->MLSymbolManager();
    manager->SetIsASPEnabled(true);
    manager->SetTagCase(tcNormal);
    u.builder->SetDOMEncoding(deDecode);
    u.builder->BuildDOM(Markup, FileName);

    // The browser holds what a person typed into text areas; the markup
    // holds what the page was loaded with.  The text goes in as text, so
    // its "&" and "<" become references.
    if (TextAreaTexts && !TextAreaTexts->isEmpty()) {
        const QList<IPtr<IDOMNode>> nodes = textAreas(u.builder->DOM().Root());
        for (qsizetype i = 0; i < TextAreaTexts->size() && i < nodes.size(); ++i) {
            const QString text = escapeTextAreaText(TextAreaTexts->at(i));
            const IPtr<IDOMNode>& node = nodes[i];
            if (node->ChildCount() > 0 && node->Get_Children() && !node->Get_Children()->isEmpty())
                node->Get_Children()->first()->Set_Name(text);
            else u.builder->DOM().AppendChild(node, text, ttText, -1, -1, true);
        }
    }
    const QByteArray out = u.writer->GetOutput();
    CaretPos = u.writer->CaretPos();
    u.releaseTree();
    return out;
}

int formatMarkupInstances() { return unit().made; }

int treesFreedApart() { return TMLDOM::TreesFreedApart(); }

void freeFormatMarkup()
{
    FormatUnit& u = unit();
    TMLDOM::StopFreeingApart();
    u.writer.reset();
    u.builder.reset();
}

} // namespace kx::designer
