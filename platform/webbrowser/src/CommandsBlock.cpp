// The control's block commands: justification, indent and outdent, the two
// lists and the block formats; and inserting an element at the selection.
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/WebBrowserEx.h"

using namespace kx::web;

// Turns block command ids into changes of the document tree round the selection, and reports which
// commands are latched. Most edits in execBlock get the selection's block from ensureBlock, then
// set an attribute on it, rename it or wrap it, all inside runEdit; services_ changes the tree
// between a start and a finish markup pointer. The table here pairs display names with tags: the
// names go out to callers and come back as input, and the first pair is the answer when no tag
// matches. InsertElementAtSelection is a separate path that places a new element without looking
// for a block.
const std::vector<std::pair<QString, QString>>& BlockFormats()
{
    static const std::vector<std::pair<QString, QString>> formats = {
        {QStringLiteral("Normal"), QStringLiteral("p")},
        {QStringLiteral("Formatted"), QStringLiteral("pre")},
        {QStringLiteral("Address"), QStringLiteral("address")},
        {QStringLiteral("Heading 1"), QStringLiteral("h1")},
        {QStringLiteral("Heading 2"), QStringLiteral("h2")},
        {QStringLiteral("Heading 3"), QStringLiteral("h3")},
        {QStringLiteral("Heading 4"), QStringLiteral("h4")},
        {QStringLiteral("Heading 5"), QStringLiteral("h5")},
        {QStringLiteral("Heading 6"), QStringLiteral("h6")},
        {QStringLiteral("Numbered List"), QStringLiteral("ol")},
        {QStringLiteral("Bulleted List"), QStringLiteral("ul")},
        {QStringLiteral("Directory List"), QStringLiteral("dir")},
        {QStringLiteral("Menu List"), QStringLiteral("menu")},
        {QStringLiteral("Definition Term"), QStringLiteral("dt")},
        {QStringLiteral("Definition"), QStringLiteral("dd")},
    };
    return formats;
}

namespace {

// Blocks the commands format in place.
bool isFormatBlock(const THTMLElement* e)
{
    static const char* const tags[] = {"p",  "div", "h1",      "h2", "h3", "h4", "h5",
                                       "h6", "pre", "address", "li", "dt", "dd", "center"};
    for (const char* t : tags)
        if (e->isTag(t)) return true;
    return false;
}

// Elements that hold blocks: a run of text directly inside one becomes a
// paragraph before it is formatted as a block.
bool isBlockContainer(const THTMLElement* e)
{
    return e->isBody() || e->isTableCell() || e->isTag("blockquote") || e->isTag("form");
}

// Text nodes are never block level, so they join the inline run that ensureBlock gathers.
bool isBlockLevel(const THTMLNode* n)
{
    if (!n->isElement()) return false;
    const auto* e = static_cast<const THTMLElement*>(n);
    // These are not formatted in place, yet they end a run of inline content, so a table or list
    // is not pulled into a new paragraph with the text beside it.
    static const char* const tags[] = {"table", "ul",         "ol",   "dl",       "dir",     "menu",
                                       "hr",    "blockquote", "form", "fieldset", "noscript"};
    if (isFormatBlock(e)) return true;
    for (const char* t : tags)
        if (e->isTag(t)) return true;
    return false;
}

// A null result means the command is not a justification; formatStatusLatched and execBlock both
// branch on that. The strings are the values stored in the align attribute.
const char* alignOf(int command)
{
    switch (command) {
    case IDM_JUSTIFYLEFT: return "left";
    case IDM_JUSTIFYCENTER: return "center";
    case IDM_JUSTIFYRIGHT: return "right";
    case IDM_JUSTIFYFULL: return "justify";
    }
    return nullptr;
}

} // namespace

// Walks outward from the selection and stops at the nearest format block or container, whichever
// comes first. With the caret in a b inside a p inside a td the result is the p; with text
// directly in the td it is the td. Callers must therefore test which kind they got.
THTMLElement* TWebBrowserEx::currentBlock() const
{
    for (THTMLElement* e = selectionScope(); e; e = e->parentElement())
        if (isFormatBlock(e) || isBlockContainer(e)) return e;
    return nullptr;
}

// On success block is a format block, newly made if the selection had none. On failure it may be
// null or still the container, so callers must check the result before using it.
HRESULT TWebBrowserEx::ensureBlock(THTMLElement*& block)
{
    block = currentBlock();
    if (!block) return E_UNEXPECTED;
    if (isFormatBlock(block)) return S_OK;
    // The run of inline content round the selection in the container goes
    // into a new paragraph.
    THTMLNode* at = nullptr;
    const TMarkupPointer* from = SelectionType() == stText ? selStart_.get() : caret_.get();
    if (SelectionType() == stControl) at = controls_->item(0);
    else if (from->Container) {
        at = from->Container.get();
        // The pointer sits directly in the container, so its offset picks the child that follows
        // it. With three children, offset 1 gives the second child, and offset 3 is past the end
        // and falls back to the last one.
        if (at == block)
            at = from->Offset < int(block->childNodes().size()) ? block->childNodes()[from->Offset].get()
                                                                : block->lastChild();
    }
    while (at && at->parentNode() != block) at = at->parentNode();
    THTMLElement::Ptr p;
    HRESULT hr = services_->CreateElement(QStringLiteral("p"), QString(), p);
    if (Failed(hr)) return hr;
    auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
    if (!at || isBlockLevel(at)) {
        // Nothing inline there: an empty paragraph at the caret.
        s->MoveToPointer(from);
        f->MoveToPointer(from);
    } else {
        THTMLNode* first = at;
        THTMLNode* last = at;
        while (first->previousSibling() && !isBlockLevel(first->previousSibling())) first = first->previousSibling();
        while (last->nextSibling() && !isBlockLevel(last->nextSibling())) last = last->nextSibling();
        // Offsets count the gaps between children, so the finish is one past the last node. For
        // text, b, table, text with the caret in the b, the run is children 0 to 1 and the
        // pointers stand at 0 and 2.
        s->MoveToContainer(block, first->indexInParent());
        f->MoveToContainer(block, last->indexInParent() + 1);
    }
    if (Failed(hr = services_->InsertElement(p, s.get(), f.get()))) return hr;
    // The local Ptr ends with this method; the raw pointer handed out relies on the tree holding
    // the inserted element.
    block = p.get();
    return S_OK;
}

// Changes a tag by building a new element with the same attributes, since the old one is replaced
// and not altered. Pointers to e must not be used as the block afterwards; renamed takes its place
// and is set only on success.
HRESULT TWebBrowserEx::renameElement(THTMLElement* e, const QString& tag, THTMLElement*& renamed)
{
    THTMLElement::Ptr n;
    HRESULT hr = services_->CreateElement(tag, QString(), n);
    if (Failed(hr)) return hr;
    for (const auto& a : e->attributes()) n->setAttribute(a.name, a.value);
    auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
    // The new element first goes just inside the old one, round all its content. Removing the old
    // element then takes away only the outer wrapper, which is why insertion has to come before
    // removal.
    s->MoveAdjacentToElement(e, ELEM_ADJ_AfterBegin);
    f->MoveAdjacentToElement(e, ELEM_ADJ_BeforeEnd);
    if (Failed(hr = services_->InsertElement(n, s.get(), f.get()))) return hr;
    if (Failed(hr = services_->RemoveElement(e))) return hr;
    renamed = n.get();
    return S_OK;
}

bool TWebBrowserEx::formatStatusLatched(int command)
{
    if (const char* align = alignOf(command)) {
        THTMLElement* b = currentBlock();
        const QString v = b && isFormatBlock(b) ? b->attributeText(QStringLiteral("align")) : QString();
        // Left also counts as latched when there is no align value, which covers a selection with
        // no format block.
        return v.compare(QLatin1String(align), Qt::CaseInsensitive) == 0 || (command == IDM_JUSTIFYLEFT && v.isEmpty());
    }
    if (command == IDM_ORDERLIST || command == IDM_UNORDERLIST) {
        THTMLElement* li = ancestorMatching([](THTMLElement* e) { return e->isTag("li"); });
        THTMLElement* list = li ? li->parentElement() : nullptr;
        return list && list->isTag(command == IDM_ORDERLIST ? "ol" : "ul");
    }
    return false;
}

HRESULT TWebBrowserEx::execBlock(int command, const QVariant& in, QVariant* out)
{
    // Shared by the two list commands and the block format command. It toggles: the same kind
    // turns the item off, the other kind converts the list, and anything else starts a new list.
    // The callbacks capture locals by reference, so they are valid only while runEdit is running.
    auto list = [&](const char* kind) {
        return runEdit(QStringLiteral("List"), [&]() -> HRESULT {
            THTMLElement* li = ancestorMatching([](THTMLElement* e) { return e->isTag("li"); });
            THTMLElement* parent = li ? li->parentElement() : nullptr;
            THTMLElement* renamed = nullptr;
            if (parent && parent->isTag(kind)) {
                // Off: the item becomes a paragraph; an emptied list goes.
                HRESULT hr = renameElement(li, QStringLiteral("p"), renamed);
                if (Failed(hr)) return hr;
                for (THTMLElement* c : parent->children())
                    if (c->isTag("li")) return S_OK;
                return services_->RemoveElement(parent);
            }
            // Renaming the parent converts the whole list, with all its items, and not just the
            // item at the selection.
            if (parent && (parent->isTag("ol") || parent->isTag("ul")))
                return renameElement(parent, QString::fromLatin1(kind), renamed);
            THTMLElement* block = nullptr;
            HRESULT hr = ensureBlock(block);
            if (Failed(hr)) return hr;
            // The block becomes the item first, because the new list must be wrapped round the
            // renamed element. A p with align right ends as an li with align right inside a new ol
            // or ul.
            if (Failed(hr = renameElement(block, QStringLiteral("li"), renamed))) return hr;
            THTMLElement::Ptr l;
            if (Failed(hr = services_->CreateElement(QString::fromLatin1(kind), QString(), l))) return hr;
            auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
            s->MoveAdjacentToElement(renamed, ELEM_ADJ_BeforeBegin);
            f->MoveAdjacentToElement(renamed, ELEM_ADJ_AfterEnd);
            return services_->InsertElement(l, s.get(), f.get());
        });
    };
    if (const char* align = alignOf(command)) {
        return runEdit(QStringLiteral("Justify"), [&]() -> HRESULT {
            THTMLElement* block = nullptr;
            const HRESULT hr = ensureBlock(block);
            if (Failed(hr)) return hr;
            block->setAttribute(QStringLiteral("align"), QString::fromLatin1(align));
            return S_OK;
        });
    }
    switch (command) {
    case IDM_ORDERLIST: return list("ol");
    case IDM_UNORDERLIST: return list("ul");
    // Each call wraps the block in one more blockquote, so indenting a paragraph twice nests two
    // of them.
    case IDM_INDENT:
        return runEdit(QStringLiteral("Indent"), [&]() -> HRESULT {
            THTMLElement* block = nullptr;
            HRESULT hr = ensureBlock(block);
            if (Failed(hr)) return hr;
            THTMLElement::Ptr q;
            if (Failed(hr = services_->CreateElement(QStringLiteral("blockquote"), QString(), q))) return hr;
            auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
            s->MoveAdjacentToElement(block, ELEM_ADJ_BeforeBegin);
            f->MoveAdjacentToElement(block, ELEM_ADJ_AfterEnd);
            return services_->InsertElement(q, s.get(), f.get());
        });
    case IDM_OUTDENT:
        return runEdit(QStringLiteral("Outdent"), [&]() -> HRESULT {
            THTMLElement* q = ancestorMatching([](THTMLElement* e) { return e->isTag("blockquote"); });
            // Removing the blockquote keeps its content and moves out every block it held. With
            // none to remove, S_FALSE still counts as success but tells the caller nothing
            // changed.
            return q ? services_->RemoveElement(q) : S_FALSE;
        });
    case IDM_GETBLOCKFMTS: {
        QStringList names;
        for (const auto& f : BlockFormats()) names << f.first;
        if (out) *out = names;
        return S_OK;
    }
    case IDM_BLOCKFMT: {
        // An empty input makes this a query: the name is written to out and the document is left
        // alone.
        if (!in.isValid() || in.isNull()) {
            if (out) {
                QString name = BlockFormats().front().first;
                THTMLElement* li = ancestorMatching([](THTMLElement* e) { return e->isTag("li"); });
                // The list is looked up before the current block, because that walk would stop at
                // the li, which has no entry in the table. An item in an ol thus reports Numbered
                // List, while a div matches nothing and reports Normal.
                const THTMLElement* b = li && li->parentElement() ? li->parentElement() : currentBlock();
                for (const auto& f : BlockFormats())
                    if (b && b->isTag(f.second.toLatin1().constData())) name = f.first;
                *out = name;
            }
            return S_OK;
        }
        // Input is matched by display name, ignoring case and outer spaces: " heading 2 " gives
        // h2, but "h2" itself is rejected with E_INVALIDARG.
        const QString name = in.toString().trimmed();
        QString tag;
        for (const auto& f : BlockFormats())
            if (f.first.compare(name, Qt::CaseInsensitive) == 0) tag = f.second;
        if (tag.isEmpty()) return E_INVALIDARG;
        if (tag == QLatin1String("ol") || tag == QLatin1String("ul")) {
            // The list helper toggles, so without this check choosing Numbered List inside a
            // numbered list would remove the item from it.
            if (formatStatusLatched(tag == QLatin1String("ol") ? IDM_ORDERLIST : IDM_UNORDERLIST)) return S_OK;
            return list(tag == QLatin1String("ol") ? "ol" : "ul");
        }
        return runEdit(QStringLiteral("Block Format"), [&]() -> HRESULT {
            THTMLElement* block = nullptr;
            HRESULT hr = ensureBlock(block);
            if (Failed(hr)) return hr;
            // Also covers Normal on loose text, where ensureBlock has just made the p.
            if (block->isTag(tag.toLatin1().constData())) return S_OK;
            THTMLElement* renamed = nullptr;
            return renameElement(block, tag, renamed);
        });
    }
    }
    return OLECMDERR_E_NOTSUPPORTED;
}

// Works only in design mode on a loaded document whose body is not a frameset. The created
// callback runs inside the edit after insertion, and its failure becomes the result; element is
// filled only on success.
HRESULT TWebBrowserEx::InsertElementAtSelection(const QString& tag,
                                                const std::function<HRESULT(THTMLElement*)>& created,
                                                THTMLElement::Ptr* element)
{
    THTMLElement* body = doc_->body();
    if (userMode_ || readyState_ != READYSTATE_COMPLETE || !body || body->isFrameSet()) return OLECMDERR_E_DISABLED;
    THTMLElement::Ptr e;
    HRESULT hr = services_->CreateElement(tag, QString(), e);
    if (Failed(hr)) return hr;
    hr = runEdit(
        QStringLiteral("Insert"),
        [&]() -> HRESULT {
            auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
            if (SelectionType() == stControl) {
                // Selected controls are kept: both pointers meet just after the last one.
                s->MoveAdjacentToElement(controls_->item(controls_->length() - 1), ELEM_ADJ_AfterEnd);
                f->MoveToPointer(s.get());
            } else if (SelectionType() == stText && e->canHaveChildren()) {
                // An element that can have children is wrapped round the selected text; one that
                // cannot goes in at the caret through the last branch.
                s->MoveToPointer(selStart_.get());
                f->MoveToPointer(selFinish_.get());
            } else {
                // Without a positioned caret the element is added at the end of the body.
                if (caret_->IsPositioned()) s->MoveToPointer(caret_.get());
                else s->MoveAdjacentToElement(body, ELEM_ADJ_BeforeEnd);
                f->MoveToPointer(s.get());
            }
            HRESULT r = services_->InsertElement(e, s.get(), f.get());
            // A selection crossing elements cannot go inside one: the element
            // goes in at its start instead.
            if (Failed(r) && SelectionType() == stText) {
                f->MoveToPointer(s.get());
                r = services_->InsertElement(e, s.get(), f.get());
            }
            if (Failed(r)) return r;
            return created ? created(e.get()) : S_OK;
        },
        false);
    if (Succeeded(hr) && element) *element = e;
    return hr;
}
