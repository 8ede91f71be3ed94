// libFuzzer harness of the document builder.  The input is laid out as the
// markup parser's harness reads it (its seeds serve here as they are): the
// first byte picks ".html", ".aspx", ".xsl" or ".xml", the next three (the
// parser harness's caret) are skipped, the rest is the page.  It is built
// with warnings, formatting markers and the marker encoding on, and every
// node is decoded again.  Where the page holds no marker text of its own,
// the decoded tree's elements, close tags and comments are those of a build
// without encoding.  The encoded page then takes the write-back road: the
// plain writer's text built again with decoding, written by THTMLWriterEx
// (whitespace decoded) and by the formatter.
#include "webpagedesigner/MLDOMBuilder.h"
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

// The harness's vocabulary stays: no schema file is loaded over it.
class FixedVocabulary : public TMLSymbolManager {
public:
    void SetSchemaFile(const QString&) override {}
};

TMLSymbolManager* gManager = nullptr;

IPtr<THTMLTag> addTag(const char* Name, bool Closing, bool Empty)
{
    IPtr<THTMLTag> t(new THTMLTag(QString::fromLatin1(Name), -1, gManager));
    t->SetRequiresClosingTag(Closing);
    t->SetEmpty(Empty);
    gManager->RegisterTag(IPtr<IOTAMLTag>(t.get()));
    return t;
}

void child(const IPtr<THTMLTag>& Parent, const IPtr<THTMLTag>& Child) { Parent->AddTag(IPtr<IOTAMLTag>(Child.get())); }

// Elements, close tags and comments in document order (iteratively), with
// what the encoding leaves different (directive forms, whitespace and text)
// left out.
QStringList outline(const IPtr<IDOMNode>& Root)
{
    QStringList out;
    QList<IPtr<IDOMNode>> pending{Root};
    while (!pending.isEmpty()) {
        const IPtr<IDOMNode> n = pending.takeLast();
        const TTagType t = n->Get_TagType();
        const QString name = n->Name();
        if (n != Root && (t == ttOpen || t == ttClose || t == ttSingleLine || t == ttComment || t == ttAspComment)
            && !name.startsWith(u"kest_", Qt::CaseInsensitive))
            out << QString::number(int(t)) + u':' + name;
        if (const TDOMNodeList* c = n->Get_Children())
            for (qsizetype i = c->size() - 1; i >= 0; --i) pending.append(c->at(i));
    }
    return out;
}

QStringList buildOutline(const QByteArray& Text, const QString& FileName, TMLDOMEncoding Encoding)
{
    TMLDOMBuilder b;
    b.SetMLSymbolManager(gManager);
    b.SetGenerateWarnings(true);
    b.SetPreserveFormatting(true);
    b.SetDOMEncoding(Encoding);
    int reports = 0;
    b.SetOnError([&](TMLDOMBuilder*, const QString& Msg, const IPtr<IDOMNode>&) {
        if (Msg.isEmpty()) std::abort();
        ++reports;
    });
    QBuffer stream;
    stream.setData(Text);
    stream.open(QIODevice::ReadOnly);
    b.BuildDOM(&stream, FileName);
    if ((reports == 0) != (b.Errors() == 0)) std::abort();
    if (Encoding == deEncode) {
        TMLDOMBuilder back;
        back.SetMLSymbolManager(gManager);
        back.SetDOMEncoding(deDecode);
        back.BuildDOM(b.Text(), FileName);
        THTMLWriterEx ex(&back.DOM());
        ex.SetDecodeWhitespace(true);
        ex.GetOutput();
        THTMLFormatter formatter(&back.DOM());
        formatter.SetWrapCol(int(Text.size() % 3) * 40);
        formatter.GetOutput();
        QList<IPtr<IDOMNode>> pending{b.DOM().Root()};
        while (!pending.isEmpty()) {
            const IPtr<IDOMNode> n = pending.takeLast();
            b.DecodeNode(n);
            if (const TDOMNodeList* c = n->Get_Children()) pending.append(*c);
        }
    }
    return outline(b.DOM().Root());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gManager = new FixedVocabulary;
    IPtr<THTMLTag> root(new THTMLTag(QStringLiteral("<!--root-->"), -1, gManager));
    gManager->SetHiddenRootNode(IPtr<IOTAMLTag>(root.get()));
    auto html = addTag("html", false, false), body = addTag("body", false, false), p = addTag("p", false, false);
    auto div = addTag("div", true, false), b = addTag("b", true, false), br = addTag("br", false, true);
    auto table = addTag("table", true, false), tbody = addTag("tbody", false, false), tr = addTag("tr", false, false);
    auto td = addTag("td", false, false);
    tbody->SetRequiresOpeningTag(false);
    for (const char* n : {"script", "style", "textarea", "pre", "@ Page", "@ Register"}) addTag(n, true, false);
    root->AddTag(IPtr<IOTAMLTag>(html.get()));
    child(html, body);
    for (const auto& c : {p, div, table}) child(body, c), child(div, c), child(td, c);
    for (const auto& c : {b, br}) child(p, c), child(div, c), child(b, c), child(td, c);
    child(table, tbody);
    child(tbody, tr);
    child(tr, td);
    IPtr<THTMLAttribute> align(new THTMLAttribute(QStringLiteral("align"), NewID()));
    for (const char* v : {"left", "center", "right"}) align->AddValue(QString::fromLatin1(v));
    for (const auto& t : {p, div, td}) t->AddAttribute(IPtr<IOTAMLTagAttribute>(align.get()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    static const char* const names[] = {"f.html", "f.aspx", "f.xsl", "f.xml"};
    const QString fileName = QString::fromLatin1(names[data[0] & 3]);
    const QByteArray text(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    const QStringList encoded = buildOutline(text, fileName, deEncode);
    // Text that already holds marker forms decodes into what it encodes.
    if (text.contains("[*") || text.toLower().contains("kest_")) return 0;
    if (encoded != buildOutline(text, fileName, deNone)) std::abort();
    return 0;
}
