// The class library's markup and display service wrappers.
#include "webbrowser/MarkupWrappers.h"

#include "loom/Dialogs.h"
#include "webbrowser/HTMLTags.h"

using namespace kx::web;

// Five pointers carry the state between calls. A parse leaves its content between start_ and
// finish_, Move or Copy takes it to insert_, and movedStart_ and movedFinish_ then bracket where
// it landed. The select and position methods work only on that second bracket, so they have
// nothing to act on before a Move or Copy.
TMarkupServices::TMarkupServices(TWebBrowserEx* browser) : browser_(browser)
{
    auto& ms = Services();
    start_ = ms.CreateMarkupPointer();
    finish_ = ms.CreateMarkupPointer();
    finish_->SetGravity(POINTER_GRAVITY_Right);
    insert_ = ms.CreateMarkupPointer();
    movedStart_ = ms.CreateMarkupPointer();
    movedFinish_ = ms.CreateMarkupPointer();
    // Both moved pointers are put on the same spot before an insertion. Right gravity carries this
    // one past the new content while movedStart_ stays before it; with equal gravity the bracket
    // would stay empty.
    movedFinish_->SetGravity(POINTER_GRAVITY_Right);
}

TMarkupServices::~TMarkupServices() = default;

HRESULT TMarkupServices::ParseStringOnly(const QString& html)
{
    return Services().ParseString(html, fragment_, start_.get(), finish_.get());
}

HRESULT TMarkupServices::ParseGlobalOnly(const QByteArray& bytes)
{
    return Services().ParseGlobal(bytes, fragment_, start_.get(), finish_.get());
}

// Looks only at the fragment's top-level children and skips text and comments. The result is null
// when nothing was parsed or no element stands at the top.
THTMLElement* TMarkupServices::GetParsedElement() const
{
    if (!fragment_) return nullptr;
    for (const auto& n : fragment_->childNodes())
        if (n->isElement()) return static_cast<THTMLElement*>(n.get());
    return nullptr;
}

// Gathers flags over the whole fragment, nested nodes included. Parsing "<b>x</b>" gives
// mcfElements and mcfText; text of white space alone sets nothing.
unsigned TMarkupServices::CalcMarkupContentFlags() const
{
    unsigned flags = 0;
    if (!fragment_) return flags;
    fragment_->walk([&flags](THTMLNode* n) {
        if (n->isElement()) {
            flags |= mcfElements;
            auto* e = static_cast<THTMLElement*>(n);
            // A prefixed element such as x:div does not count as a block, though its local name
            // alone would match.
            if (e->prefix().isEmpty() && (THTMLTags::isBlock(e->localName()) || e->isTable())) flags |= mcfBlocks;
        } else if (n->nodeType() == ntText && !n->nodeValue().trimmed().isEmpty()) {
            flags |= mcfText;
        }
        return true;
    });
    return flags;
}

HRESULT TMarkupServices::Move()
{
    if (!insert_->IsPositioned()) return E_UNEXPECTED;
    // The bracket has to be set before the move, since it is the insertion itself that pushes the
    // two pointers apart.
    movedStart_->MoveToPointer(insert_.get());
    movedFinish_->MoveToPointer(insert_.get());
    return Services().Move(start_.get(), finish_.get(), insert_.get());
}

// Works as Move does, but leaves the parsed content in place. The bracket is set anew each time,
// so movedElements reports the latest copy only.
HRESULT TMarkupServices::Copy()
{
    if (!insert_->IsPositioned()) return E_UNEXPECTED;
    movedStart_->MoveToPointer(insert_.get());
    movedFinish_->MoveToPointer(insert_.get());
    return Services().Copy(start_.get(), finish_.get(), insert_.get());
}

HRESULT TMarkupServices::ParseStringMove(const QString& html)
{
    HRESULT hr = ParseStringOnly(html);
    // A failed parse returns before Move, so the target document is not touched.
    return Failed(hr) ? hr : Move();
}

// Steps from movedStart_ to movedFinish_ one sibling at a time and collects the top-level
// elements; text between them is passed over and children are not listed.
std::vector<THTMLElement*> TMarkupServices::movedElements() const
{
    std::vector<THTMLElement*> r;
    if (!movedStart_->IsPositioned()) return r;
    TMarkupPointer p(browser_->Document());
    p.MoveToPointer(movedStart_.get());
    int order = -1;
    while (Succeeded(p.Compare(movedFinish_.get(), order)) && order < 0) {
        TMarkupContext c;
        // With false, Right only reports what lies to the right and p stays put; the loop moves p
        // itself below. Leaving the parent's scope ends the walk.
        if (Failed(p.Right(false, &c)) || c.Type == CONTEXT_TYPE_None || c.Type == CONTEXT_TYPE_ExitScope) break;
        if (c.Element) r.push_back(c.Element);
        // Past the whole node, not into it.
        THTMLNode* passed = c.Element ? static_cast<THTMLNode*>(c.Element) : c.Node;
        if (!passed || !passed->parentNode()) break;
        // The node passed is most often the one right of the pointer.
        const auto& siblings = passed->parentNode()->childNodes();
        // Saves a search through the siblings: with p at offset 2 and the passed node at index 2,
        // p goes straight to 3. When p stands in another container, such as inside a text node,
        // the index is looked up instead.
        const bool next = p.Container.get() == passed->parentNode() && p.Offset < int(siblings.size())
                          && siblings[size_t(p.Offset)].get() == passed;
        p.MoveToContainer(passed->parentNode(), next ? p.Offset + 1 : passed->indexInParent() + 1);
    }
    return r;
}

HRESULT TMarkupServices::SelectLeftElement(bool textSelect)
{
    const auto moved = movedElements();
    // S_FALSE tells the caller that there was nothing to select, which is not an error.
    if (moved.empty()) return S_FALSE;
    if (textSelect) {
        auto r = browser_->CreateTextRange();
        HRESULT hr = r->moveToElementText(moved.front());
        if (Succeeded(hr)) r->select();
        return hr;
    }
    browser_->SetControlSelection({moved.front()});
    return S_OK;
}

HRESULT TMarkupServices::SelectLeftToRightElements()
{
    const auto moved = movedElements();
    if (moved.empty()) return S_FALSE;
    browser_->SetControlSelection(moved);
    return S_OK;
}

HRESULT TMarkupServices::MovePosition(int left, int top, int zIndex)
{
    for (THTMLElement* e : movedElements()) {
        THTMLStyle s = e->style();
        s.setPosition(QStringLiteral("absolute"));
        s.setPixelLeft(left);
        s.setPixelTop(top);
        s.setZIndex(zIndex);
    }
    return S_OK;
}

// Moves p itself to a place that can take content. A pointer that is unset, in another document or
// outside the body goes to the end of the body.
HRESULT TMarkupServices::ValidateInsertablePosition(TMarkupPointer* p)
{
    auto doc = browser_->Document();
    THTMLElement* body = doc->body();
    if (!p || !body) return E_FAIL;
    if (!p->IsPositioned() || p->Document() != doc || !body->contains(p->Container.get()))
        return p->MoveAdjacentToElement(body, ELEM_ADJ_BeforeEnd);
    // Out of the outermost element that holds only text.
    THTMLElement* out = nullptr;
    // The loop runs on after a match so that the outermost one wins: from inside an option, out is
    // first the option and then its select, and p ends up after the select.
    for (THTMLElement* e = p->CurrentScope(); e && e != body; e = e->parentElement())
        if (e->isTag("script") || e->isTag("style") || e->isTag("title") || e->isTag("textarea") || e->isTag("select")
            || e->isTag("option") || !e->canHaveChildren())
            out = e;
    return out ? p->MoveAdjacentToElement(out, ELEM_ADJ_AfterEnd) : S_OK;
}

void TMarkupServices::ShowElementCreateError(const QString& tag, const QString& message)
{
    MessageDlg(QStringLiteral("Unable to create the element <%1>: %2").arg(tag, message), mtError, mbOK);
}
