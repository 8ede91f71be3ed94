// Any bytes as a stream the browser control loads: decoded, parsed,
// written in both dialects, and each output loaded again.  A refusal must
// say why and leave the document empty; every tree keeps its parent links.
// The loaded page is laid out (styles read), and a markup pointer walks it
// from end to end within a bound of steps.
#include "webbrowser/BoxModel.h"
#include "webbrowser/HTMLDom.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/MarkupServices.h"

#include <cstdint>
#include <cstdlib>

using namespace kx::web;

namespace {
void checkTree(const THTMLNode* root)
{
    root->walk([root](THTMLNode* n) {
        if (n != root && (!n->parentNode() || n->indexInParent() < 0)) std::abort();
        if (!n->isElement() && n->nodeType() != ntDocument && !n->childNodes().empty()) std::abort();
        return true;
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    auto doc = THTMLDocument::create();
    QString error;
    HRESULT hr = doc->loadFromBytes(bytes, &error);
    if (Failed(hr)) {
        if (error.isEmpty() || !doc->childNodes().empty()) std::abort();
        return 0;
    }
    checkTree(doc.get());
    THTMLLayout layout(*doc, 800, 600);
    for (THTMLElement* e : doc->all()) {
        THTMLStyle st = e->style();
        if (st.pixelTop() + st.pixelLeft() + st.zIndex() == -1) layout.rectOf(e);
        if (!st.cssText().isEmpty() && layout.isShown(e)) layout.offsetRect(e);
    }
    layout.elementFromPoint(QPoint(10, 10));
    THTMLMarkupServices ms(doc);
    auto p = ms.CreateMarkupPointer();
    if (THTMLElement* html = doc->documentElement()) {
        p->MoveAdjacentToElement(html, ELEM_ADJ_BeforeBegin);
        std::size_t bound = 4;
        doc->walk([&bound](THTMLNode* n) {
            bound += 2 + std::size_t(n->nodeType() == ntText ? n->nodeValue().size() : 0);
            return true;
        });
        TMarkupContext c;
        while (Succeeded(p->Right(true, &c)) && c.Type != CONTEXT_TYPE_None)
            if (bound-- == 0) std::abort();
    }
    for (THTMLDialect dialect : {hdLegacy, hdHTML5}) {
        const QString out = THTMLWriter::write(doc.get(), dialect, true);
        auto again = THTMLDocument::create();
        QString againError;
        hr = again->loadHTML(out, &againError);
        if (Failed(hr) && hr != E_NESTING_TOO_DEEP) std::abort();
        checkTree(again.get());
        THTMLWriter::innerText(again.get());
    }
    if (THTMLElement* body = doc->body()) {
        QString text;
        if (Succeeded(THTMLDocument::decodeStream(bytes, text))) body->setInnerHTML(text);
        checkTree(doc.get());
    }
    return 0;
}
