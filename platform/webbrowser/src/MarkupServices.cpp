// Markup pointers and the markup services over the document tree.
#include "webbrowser/MarkupServices.h"

#include <QRegularExpression>

#include <algorithm>

using namespace kx::web;

namespace {
// The position as a path of numbers that orders like the document: a
// boundary between children i-1 and i is 2i, the inside of child j is 2j+1,
// a character offset in text is appended after its node.
std::vector<int> orderKey(const THTMLNode* container, int offset)
{
    // Keys compare number by number, and a shorter key sorts before a longer one that begins with
    // it. Under one root, offset 1 has key [2], the inside of child 0 begins with 1 and the inside
    // of child 1 begins with 3, so the boundary falls between them. The root adds no number, so
    // keys from different trees must not be compared.
    std::vector<int> key;
    for (const THTMLNode* n = container; n->parentNode(); n = n->parentNode())
        key.push_back(2 * n->indexInParent() + 1);
    std::reverse(key.begin(), key.end());
    // Text offsets are not doubled: text has no children to fit between them, and keys with the
    // same path so far belong to the same node.
    key.push_back(container->nodeType() == ntText ? offset : 2 * offset);
    return key;
}

// The largest valid offset in a node: characters for text, children otherwise.
int childCount(const THTMLNode* n)
{
    return n->nodeType() == ntText ? int(n->nodeValue().size()) : int(n->childNodes().size());
}
} // namespace

bool TMarkupPointer::checkOwn(const THTMLNode* n) const
{
    // The document is held weakly, so a pointer that outlives it fails here rather than keeping it
    // alive.
    auto d = doc_.lock();
    return n && d && n->ownerDocument() == d;
}

// Sets the position, with 0 before the first child or character and the count after the last. A
// refused move leaves the old position as it was.
HRESULT TMarkupPointer::MoveToContainer(THTMLNode* container, int offset)
{
    if (!checkOwn(container)) return E_INVALIDARG;
    if (offset < 0 || offset > childCount(container)) return E_INVALIDARG;
    if (container->nodeType() != ntText && !container->isElement() && container->nodeType() != ntDocument)
        return E_INVALIDARG;
    Container = container->self();
    Offset = offset;
    return S_OK;
}

HRESULT TMarkupPointer::MoveAdjacentToElement(THTMLElement* e, TElementAdjacency adj)
{
    if (!checkOwn(e)) return E_INVALIDARG;
    switch (adj) {
    case ELEM_ADJ_AfterBegin: return MoveToContainer(e, 0);
    case ELEM_ADJ_BeforeEnd: return MoveToContainer(e, int(e->childNodes().size()));
    case ELEM_ADJ_BeforeBegin:
    case ELEM_ADJ_AfterEnd:
        if (!e->parentNode()) return E_INVALIDARG;
        // The outer positions are boundaries in the parent: for the element at index 2, before its
        // begin is offset 2 and after its end is offset 3. An element without a parent has
        // neither.
        return MoveToContainer(e->parentNode(), e->indexInParent() + (adj == ELEM_ADJ_AfterEnd ? 1 : 0));
    }
    return E_INVALIDARG;
}

HRESULT TMarkupPointer::MoveToPointer(const TMarkupPointer* other)
{
    if (!other || !other->IsPositioned()) return E_INVALIDARG;
    if (other->Document() != Document()) return E_INVALIDARG;
    Container = other->Container;
    // The other pointer's node may have become shorter since it was set, so its offset is brought
    // back into range; the other pointer itself stays unchanged.
    Offset = std::clamp(other->Offset, 0, childCount(other->Container.get()));
    return S_OK;
}

THTMLElement* TMarkupPointer::CurrentScope() const
{
    // An unpositioned pointer has no scope; one inside text reports the element around the text.
    if (!Container) return nullptr;
    if (Container->isElement()) return static_cast<THTMLElement*>(Container.get());
    return Container->parentElement();
}

HRESULT TMarkupPointer::Right(bool move, TMarkupContext* context, int maxChars)
{
    return step(true, move, context, maxChars);
}

HRESULT TMarkupPointer::Left(bool move, TMarkupContext* context, int maxChars)
{
    return step(false, move, context, maxChars);
}

// One step to the right (or left): into a scope, out of one, past an
// element without scope, a comment, or text.
HRESULT TMarkupPointer::step(bool right, bool move, TMarkupContext* context, int maxChars)
{
    // The context is built in full first and the position is changed at the end, so a call with
    // move false merely looks ahead.
    TMarkupContext c;
    if (!Container) return E_UNEXPECTED;
    THTMLNode* at = Container.get();
    int off = std::clamp(Offset, 0, childCount(at));
    THTMLNode::Ptr nextContainer = Container;
    int nextOffset = off;
    // A negative limit means as much text as there is.
    auto take = [maxChars](int available) { return maxChars >= 0 ? std::min(maxChars, available) : available; };
    if (at->nodeType() == ntText && (right ? off < childCount(at) : off > 0)) {
        c.Type = CONTEXT_TYPE_Text;
        c.Node = at;
        c.Chars = take(right ? childCount(at) - off : off);
        // To the left the piece ends at the current offset but still reads forwards: in "hello" at
        // offset 4 with a limit of 2 it is "ll", and the new offset is 2.
        c.Text = at->nodeValue().mid(right ? off : off - c.Chars, c.Chars);
        nextOffset = right ? off + c.Chars : off - c.Chars;
    } else {
        if (at->nodeType() == ntText) {
            if (!at->parentNode()) return E_UNEXPECTED;
            // At the edge of a text the step goes on from the matching boundary in the parent,
            // without reporting that the text was left. At the end of child 0 going right, this is
            // offset 1.
            off = at->indexInParent() + (right ? 1 : 0);
            at = at->parentNode();
        }
        // A boundary lies between two children: from offset 2, right meets child 2 and left meets
        // child 1.
        const int childIndex = right ? off : off - 1;
        if (childIndex >= 0 && childIndex < int(at->childNodes().size())) {
            THTMLNode* child = at->childNodes()[childIndex].get();
            // Assume the child is passed whole; entering an element or stopping inside a text
            // overrides this below.
            nextContainer = at->self();
            nextOffset = right ? off + 1 : off - 1;
            if (child->isElement()) {
                auto* e = static_cast<THTMLElement*>(child);
                c.Element = e;
                c.Type = e->canHaveChildren() ? CONTEXT_TYPE_EnterScope : CONTEXT_TYPE_NoScope;
                if (c.Type == CONTEXT_TYPE_EnterScope) {
                    nextContainer = e->self();
                    // An element is entered at the end nearer to the pointer: its beginning going
                    // right, its end going left.
                    nextOffset = right ? 0 : int(e->childNodes().size());
                }
            } else if (child->nodeType() == ntText) {
                const int len = childCount(child);
                c.Type = CONTEXT_TYPE_Text;
                c.Node = child;
                c.Chars = take(len);
                c.Text = right ? child->nodeValue().left(c.Chars) : child->nodeValue().right(c.Chars);
                // When the limit cuts the text short, the pointer stops inside it: 2 of 5
                // characters gives offset 2 going right and 3 going left. An empty text is passed
                // whole, with 0 characters reported.
                if (c.Chars < len) {
                    nextContainer = child->self();
                    nextOffset = right ? c.Chars : len - c.Chars;
                }
            } else {
                c.Type = CONTEXT_TYPE_NoScope;
                c.Node = child;
            }
        } else if (at->isElement() && at->parentNode()) {
            c.Type = CONTEXT_TYPE_ExitScope;
            c.Element = static_cast<THTMLElement*>(at);
            nextContainer = at->parentNode()->self();
            nextOffset = at->indexInParent() + (right ? 1 : 0);
        } else {
            c.Type = CONTEXT_TYPE_None;
        }
    }
    // Reaching the edge is still S_OK, so callers must look at the type to know that the pointer
    // did not move.
    if (move && c.Type != CONTEXT_TYPE_None) {
        Container = nextContainer;
        Offset = nextOffset;
    }
    if (context) *context = c;
    return S_OK;
}

// Moves over one UTF-16 unit of text, passing any tags and comments on the way.
HRESULT TMarkupPointer::MoveUnit(TMoveUnit unit)
{
    if (!Container) return E_UNEXPECTED;
    // Held by a shared pointer so that the start can be restored if no character is found.
    const THTMLNode::Ptr startContainer = Container;
    const int startOffset = Offset;
    for (;;) {
        TMarkupContext c;
        HRESULT hr = unit == MOVEUNIT_NEXTCHAR ? Right(true, &c, 1) : Left(true, &c, 1);
        if (Failed(hr)) return hr;
        // An empty text also reports the Text type, so the count has to be checked as well.
        if (c.Type == CONTEXT_TYPE_Text && c.Chars > 0) return S_OK;
        if (c.Type == CONTEXT_TYPE_None) {
            Container = startContainer;
            Offset = startOffset;
            // A success code to Succeeded and Failed alike: a caller that needs the character must
            // compare with S_OK.
            return S_FALSE;
        }
    }
}

HRESULT TMarkupPointer::Compare(const TMarkupPointer* other, int& order) const
{
    if (!other || !IsPositioned() || !other->IsPositioned()) return E_INVALIDARG;
    // Positions in separate trees, such as the document and a parsed fragment, have no order
    // between them.
    if (Container->root() != other->Container->root()) return E_INVALIDARG;
    // Offsets are clamped for the comparison alone; neither pointer is changed.
    const auto a = orderKey(Container.get(), std::clamp(Offset, 0, childCount(Container.get())));
    const auto b = orderKey(other->Container.get(), std::clamp(other->Offset, 0, childCount(other->Container.get())));
    order = a < b ? -1 : (b < a ? 1 : 0);
    return S_OK;
}

HRESULT TMarkupPointer::IsLeftOf(const TMarkupPointer* other, bool& result) const
{
    int order = 0;
    HRESULT hr = Compare(other, order);
    // When Compare fails, order still holds its starting 0, so success is tested too; without that
    // IsEqualTo would report true for positions that cannot be compared.
    result = Succeeded(hr) && order < 0;
    return hr;
}

HRESULT TMarkupPointer::IsRightOf(const TMarkupPointer* other, bool& result) const
{
    int order = 0;
    HRESULT hr = Compare(other, order);
    result = Succeeded(hr) && order > 0;
    return hr;
}

// Equal means the same container and offset, not merely no text between. With a text "ab" as child
// 0 of the root, its end has key [1, 2] and the boundary after it has [2], so the first is left of
// the second.
HRESULT TMarkupPointer::IsEqualTo(const TMarkupPointer* other, bool& result) const
{
    int order = 0;
    HRESULT hr = Compare(other, order);
    result = Succeeded(hr) && order == 0;
    return hr;
}

// Turns the position into a boundary between children, which node operations can use as an index.
// This can change the tree: a position inside a text splits that text. Both the pointer and the
// output arguments receive the new position.
HRESULT TMarkupPointer::Normalize(THTMLNode*& container, int& index)
{
    if (!Container) return E_UNEXPECTED;
    Offset = std::clamp(Offset, 0, childCount(Container.get()));
    if (Container->nodeType() == ntText) {
        THTMLNode* text = Container.get();
        THTMLNode* parent = text->parentNode();
        if (!parent) return E_UNEXPECTED;
        const int len = childCount(text);
        // Splitting at either end would leave an empty text, so those positions just move to the
        // boundary before or after it.
        if (Offset > 0 && Offset < len) {
            auto d = Document();
            if (!d) return E_UNEXPECTED;
            const int keep = Offset;
            d->splitText(text, keep);
            Container = parent->self();
            // Set afresh after the split, whatever the split did to this pointer. For a text at
            // index 2 this is 3, the boundary between its two halves.
            Offset = text->indexInParent() + 1;
        } else {
            const int at = text->indexInParent() + (Offset == 0 ? 0 : 1);
            Container = parent->self();
            Offset = at;
        }
    }
    container = Container.get();
    index = Offset;
    return S_OK;
}

// ---- THTMLMarkupServices ----

TMarkupPointer::Ptr THTMLMarkupServices::CreateMarkupPointer()
{
    auto p = std::make_shared<TMarkupPointer>(doc_);
    // Pointers given to callers are registered with the document, unlike the local ones in Remove.
    doc_->trackPosition(p);
    return p;
}

HRESULT THTMLMarkupServices::CreateElement(TElementTagId tag, const QString& attributes, THTMLElement::Ptr& element)
{
    if (tag == TAGID_COMMENT_RAW) {
        // The raw comment tag has a fixed name, and the attribute string is not used for it.
        element = doc_->createElement(QStringLiteral("!"));
        return S_OK;
    }
    const QString name = THTMLTags::tagName(tag);
    // Ids without a name, such as the null and unknown ones, end here.
    if (name.isEmpty()) return E_INVALIDARG;
    return CreateElement(name, attributes, element);
}

HRESULT THTMLMarkupServices::CreateElement(const QString& tagName, const QString& attributes,
                                           THTMLElement::Ptr& element)
{
    const QString name = tagName.trimmed();
    // White space, quotes and the characters that delimit a tag are refused, as they cannot be
    // part of a tag name.
    if (name.isEmpty() || name.contains(QRegularExpression(QStringLiteral("[\\s<>/=\"']")))) return E_INVALIDARG;
    // Assigned before the attributes are read, so after a failure the caller may hold the bare
    // element and must go by the result.
    element = doc_->createElement(name);
    if (attributes.trimmed().isEmpty()) return S_OK;
    // The attribute string is read as the parser reads a start tag's.
    std::vector<THTMLNode::Ptr> nodes;
    HRESULT hr =
        doc_->parseFragment(QLatin1String("<span ") + attributes + QLatin1Char('>'), QStringLiteral("body"), nodes);
    if (Failed(hr)) return hr;
    if (nodes.empty() || !nodes.front()->isElement()) return E_INVALIDARG;
    auto* parsed = static_cast<THTMLElement*>(nodes.front().get());
    auto d = doc_;
    d->replay([&] {
        for (const auto& a : parsed->attributes()) element->setAttribute(a.name, a.value);
    });
    return S_OK;
}

// Reduces two pointers to a run of children, from up to but not including to, in one container.
// Positions inside text are split first. Ends that then lie in different containers are refused,
// though texts already split stay split.
HRESULT THTMLMarkupServices::Span(TMarkupPointer* start, TMarkupPointer* finish, THTMLNode*& container, int& from,
                                  int& to)
{
    if (!start || !finish || start->Document() != doc_ || finish->Document() != doc_) return E_INVALIDARG;
    int order = 0;
    HRESULT hr = start->Compare(finish, order);
    if (Failed(hr)) return hr;
    // Swaps the local copies alone, so callers may pass the ends in either order and must use from
    // and to afterwards.
    if (order > 0) std::swap(start, finish);
    THTMLNode *c1 = nullptr, *c2 = nullptr;
    int i1 = 0, i2 = 0;
    if (Failed(hr = start->Normalize(c1, i1))) return hr;
    if (Failed(hr = finish->Normalize(c2, i2))) return hr;
    // The first split may have moved the start: read it again.
    c1 = start->Container.get();
    i1 = start->Offset;
    if (c1 != c2) return E_INVALIDARG;
    container = c1;
    from = i1;
    to = i2;
    return S_OK;
}

HRESULT THTMLMarkupServices::InsertElement(const THTMLElement::Ptr& element, TMarkupPointer* start,
                                           TMarkupPointer* finish)
{
    // Just a detached element of this document can be inserted; one already in a tree has to be
    // taken out first.
    if (!element || element->ownerDocument() != doc_ || element->parentNode()) return E_INVALIDARG;
    // Without a finish the range is empty and the element goes in with no new content.
    if (!finish) finish = start;
    THTMLNode* container = nullptr;
    int from = 0, to = 0;
    HRESULT hr = Span(start, finish, container, from, to);
    if (Failed(hr)) return hr;
    if (to > from && !element->canHaveChildren()) return E_INVALIDARG;
    // Copied out first, because appendChild takes nodes from the very list being read.
    std::vector<THTMLNode::Ptr> taken(container->childNodes().begin() + from, container->childNodes().begin() + to);
    for (auto& n : taken) element->appendChild(n);
    // The index is still right, as the children that left came after it: with a, b, c, d and a
    // range from 1 to 3, b and c go inside and the result is a, element, d.
    return container->insertChild(from, element);
}

HRESULT THTMLMarkupServices::RemoveElement(THTMLElement* element)
{
    if (!element || element->ownerDocument() != doc_) return E_INVALIDARG;
    if (!element->parentNode()) return E_INVALIDARG;
    return element->removeNode(false);
}

// Deletes everything between the pointers, which may lie in different containers. Elements that
// reach past an end remain: from after "ab" in "<p>abcd</p>" to after "ef" in "<p>efgh</p>" leaves
// "<p>ab</p><p>gh</p>", two paragraphs that are not joined.
HRESULT THTMLMarkupServices::Remove(TMarkupPointer* start, TMarkupPointer* finish)
{
    if (!start || !finish || start->Document() != doc_ || finish->Document() != doc_) return E_INVALIDARG;
    int order = 0;
    HRESULT hr = start->Compare(finish, order);
    if (Failed(hr)) return hr;
    if (order > 0) std::swap(start, finish);
    THTMLNode* c = nullptr;
    int i = 0;
    // Called to move both ends out of text; the returned container and index are not used.
    if (Failed(hr = start->Normalize(c, i)) || Failed(hr = finish->Normalize(c, i))) return hr;
    // Walk from the start: whatever ends before the finish goes whole,
    // what reaches past it is entered.
    TMarkupPointer cur(doc_);
    cur.MoveToPointer(start);
    TMarkupPointer after(doc_);
    for (;;) {
        // Compared anew each round, since removals shift what follows. The loop counts on finish
        // moving back as children before it in the same container go.
        if (Failed(cur.Compare(finish, order)) || order >= 0) break;
        THTMLNode* at = cur.Container.get();
        if (cur.Offset < int(at->childNodes().size())) {
            // An owning pointer keeps the child alive while it is being taken out.
            THTMLNode::Ptr child = at->childNodes()[cur.Offset];
            after.MoveToContainer(at, cur.Offset + 1);
            if (Succeeded(after.Compare(finish, order)) && order <= 0) {
                // cur stays put: the next child slides into the same offset.
                at->removeChild(child.get());
            } else if (child->isElement()) {
                cur.MoveToContainer(child.get(), 0);
            } else {
                break;
            }
        } else if (at->parentNode()) {
            // This container is done, so go on just after it in its parent.
            cur.MoveToContainer(at->parentNode(), at->indexInParent() + 1);
        } else {
            break;
        }
    }
    return S_OK;
}

HRESULT THTMLMarkupServices::InsertText(const QString& text, TMarkupPointer* at)
{
    if (!at || at->Document() != doc_ || !at->IsPositioned()) return E_INVALIDARG;
    if (text.isEmpty()) return S_OK;
    THTMLNode* c = at->Container.get();
    if (c->nodeType() == ntText) {
        const int off = std::clamp(at->Offset, 0, childCount(c));
        // Inside a text the new characters are spliced into its value and no node is added: "l" at
        // offset 3 of "helo" gives "hello".
        c->setNodeValue(c->nodeValue().left(off) + text + c->nodeValue().mid(off));
        return S_OK;
    }
    if (c->nodeType() == ntDocument) return E_INVALIDARG;
    if (c->isElement() && !static_cast<THTMLElement*>(c)->canHaveChildren()) return E_INVALIDARG;
    // Between children a new text node is inserted, even next to an existing text.
    return c->insertChild(std::clamp(at->Offset, 0, childCount(c)), doc_->createTextNode(text));
}

// Parses the markup in the context of body and puts the nodes into a new fragment, separate from
// the document's tree. Either pointer may be null; those given are set around the whole content.
// If parsing fails, the container and pointers are left alone.
HRESULT THTMLMarkupServices::ParseString(const QString& html, THTMLElement::Ptr& container, TMarkupPointer* start,
                                         TMarkupPointer* finish)
{
    std::vector<THTMLNode::Ptr> nodes;
    HRESULT hr = doc_->parseFragment(html, QStringLiteral("body"), nodes);
    if (Failed(hr)) return hr;
    container = doc_->createFragment(std::move(nodes));
    if (start) start->MoveToContainer(container.get(), 0);
    if (finish) finish->MoveToContainer(container.get(), int(container->childNodes().size()));
    return S_OK;
}

HRESULT THTMLMarkupServices::ParseGlobal(const QByteArray& bytes, THTMLElement::Ptr& container, TMarkupPointer* start,
                                         TMarkupPointer* finish)
{
    QString text;
    // Decodes the bytes to text first; everything else is the work of ParseString.
    HRESULT hr = THTMLDocument::decodeStream(bytes, text);
    if (Failed(hr)) return hr;
    return ParseString(text, container, start, finish);
}

// Shared by Move and Copy. The range must reduce to one container, as Span demands, while the
// target may lie anywhere in this document except at document level.
HRESULT THTMLMarkupServices::transfer(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target, bool copy)
{
    if (!target || target->Document() != doc_ || !target->IsPositioned()) return E_INVALIDARG;
    THTMLNode* container = nullptr;
    int from = 0, to = 0;
    HRESULT hr = Span(start, finish, container, from, to);
    if (Failed(hr)) return hr;
    // Owning pointers, listed before the target is touched, so nodes inserted later do not join
    // the range.
    std::vector<THTMLNode::Ptr> nodes(container->childNodes().begin() + from, container->childNodes().begin() + to);
    // The target may not lie inside what moves.
    for (const auto& n : nodes)
        if (!copy && n->contains(target->Container.get())) return E_INVALIDARG;
    THTMLNode* tc = nullptr;
    int ti = 0;
    if (Failed(hr = target->Normalize(tc, ti))) return hr;
    if (tc->nodeType() == ntDocument) return E_INVALIDARG;
    // A move out of another container goes in one step.
    if (!copy && tc != container) return tc->moveChildrenFrom(container, from, to, ti);
    for (const auto& n : nodes) {
        THTMLNode::Ptr item = copy ? n->cloneNode(true) : n;
        // Advancing the index for each item keeps the copies in their original order.
        if (Failed(hr = tc->insertChild(ti++, item))) return hr;
    }
    return S_OK;
}

HRESULT THTMLMarkupServices::Move(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target)
{
    return transfer(start, finish, target, false);
}

HRESULT THTMLMarkupServices::Copy(TMarkupPointer* start, TMarkupPointer* finish, TMarkupPointer* target)
{
    return transfer(start, finish, target, true);
}
