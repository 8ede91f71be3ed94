// The document tree: nodes, elements, attributes and the document (the change
// records and positions are in HTMLDomChanges.cpp).
#include "webbrowser/HTMLDom.h"

#include "webbrowser/HTMLStyle.h"
#include "webbrowser/HTMLTags.h"
#include "webbrowser/HTMLWriter.h"

#include <algorithm>
#include <type_traits>

// Holds the document as a tree in which parents own their children and children point back with
// plain pointers. The editing methods change the tree first and then pass a change record to
// THTMLDocument::record, which adjusts positions, feeds the recorder and notifies the host.
// Changes that bypass record, such as building a clone, are not seen by any of these. Walks,
// copies and the release of nodes use explicit stacks instead of recursion, so deep markup does
// not exhaust the call stack. Nodes belong to the document that created them and cannot be
// inserted into another.
EOleSysError::~EOleSysError() = default;

void OleCheck(HRESULT hr)
{
    // The cast to unsigned gives the code as eight hex digits without a sign. The upper-casing
    // applies to the whole message, so 0x80004005 reads "OLE ERROR 80004005".
    if (kx::web::Failed(hr))
        throw EOleSysError(QStringLiteral("OLE error %1").arg(quint32(hr), 8, 16, QLatin1Char('0')).toUpper(), hr);
}

using namespace kx::web;

namespace {
// Compares the ownership of the two weak pointers without locking them. This also works after the
// document has gone, when lock would give null for both.
bool sameDocument(const std::weak_ptr<THTMLDocument>& a, const std::weak_ptr<THTMLDocument>& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}
} // namespace

// Frees a subtree without recursion. If each node's destructor freed its own children, a chain of
// 100,000 nested elements would need as many nested calls.
void releaseChildren(std::vector<THTMLNode::Ptr>&& children)
{
    std::vector<THTMLNode::Ptr> stack = std::move(children);
    while (!stack.empty()) {
        THTMLNode::Ptr node = std::move(stack.back());
        stack.pop_back();
        node->parent_ = nullptr;
        // A count of one means this stack is the last owner, so the children are taken over before
        // the node dies and its destructor finds nothing to do. A node that is held elsewhere
        // keeps its children and only loses its parent.
        if (node.use_count() == 1) {
            for (auto& c : node->children_) stack.push_back(std::move(c));
            node->children_.clear();
        }
    }
}

// ---- THTMLNode ----

THTMLNode::THTMLNode(THTMLNodeType type, const std::shared_ptr<THTMLDocument>& doc) : type_(type), doc_(doc) {}

THTMLNode::~THTMLNode() { releaseChildren(std::move(children_)); }

// Null for a root node, and also for one directly under the document, because the document is a
// node but not an element.
THTMLElement* THTMLNode::parentElement() const
{
    return parent_ && parent_->type_ == ntElement ? static_cast<THTMLElement*>(parent_) : nullptr;
}

int THTMLNode::indexInParent() const
{
    if (!parent_) return -1;
    // The search starts where the node stood when last seen and widens from
    // there: children inserted or removed before it move it only so far.
    const auto& sib = parent_->children_;
    const int n = int(sib.size());
    // With no children the clamp below would get an upper bound under its lower one, which
    // std::clamp does not allow.
    if (n == 0) return -1;
    const int h = std::clamp(indexHint_, 0, n - 1);
    // Looks at distance d on both sides of the hint. With a hint of 5 and three nodes inserted
    // before this one, it tries 5, then 6 and 4, 7 and 3, and finds it at 8. The hint is updated
    // on success, which keeps stepping through siblings cheap.
    for (int d = 0; h - d >= 0 || h + d < n; ++d) {
        if (h + d < n && sib[size_t(h + d)].get() == this) return indexHint_ = h + d;
        if (d > 0 && h - d >= 0 && sib[size_t(h - d)].get() == this) return indexHint_ = h - d;
    }
    return -1;
}

THTMLNode* THTMLNode::nextSibling() const
{
    int i = indexInParent();
    if (i < 0 || i + 1 >= int(parent_->children_.size())) return nullptr;
    return parent_->children_[i + 1].get();
}

THTMLNode* THTMLNode::previousSibling() const
{
    int i = indexInParent();
    return i > 0 ? parent_->children_[i - 1].get() : nullptr;
}

// Applies to nodes that carry text, comment elements included. Ordinary elements, the document and
// an unchanged value return early, so no empty change is recorded.
void THTMLNode::setNodeValue(const QString& value)
{
    const bool commentElement = type_ == ntElement && static_cast<THTMLElement*>(this)->isCommentElement();
    if ((type_ == ntElement && !commentElement) || type_ == ntDocument || data_ == value) return;
    THTMLChange c(THTMLChange::Value, self());
    c.oldValue = data_;
    c.newValue = value;
    data_ = value;
    if (auto d = ownerDocument()) d->record(std::move(c));
}

// A node counts as containing itself, and null is contained in nothing. The walk goes up from the
// other node, so its cost depends on the depth and not on the size of the subtree.
bool THTMLNode::contains(const THTMLNode* other) const
{
    for (const THTMLNode* n = other; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

int THTMLNode::depth() const
{
    int d = 0;
    for (const THTMLNode* n = parent_; n; n = n->parent_) ++d;
    return d;
}

THTMLNode* THTMLNode::root() const
{
    const THTMLNode* n = this;
    while (n->parent_) n = n->parent_;
    return const_cast<THTMLNode*>(n);
}

// Inserts a child, first taking it from its old parent if it has one, so a move is recorded as a
// removal and an insertion. The index refers to the list as it is before that removal.
HRESULT THTMLNode::insertChild(int index, const Ptr& child)
{
    if (!child) return E_POINTER;
    if (type_ != ntElement && type_ != ntDocument) return E_INVALIDARG;
    if (child->type_ == ntDocument || !sameDocument(child->doc_, doc_)) return E_INVALIDARG;
    // Only a node with children can hold this one (a walk up the depth).
    if (child.get() == this || (!child->children_.empty() && child->contains(this))) return E_INVALIDARG;
    if (type_ == ntElement && !static_cast<THTMLElement*>(this)->canHaveChildren()) return E_INVALIDARG;
    // The parameter is a reference and may refer to the very slot in the old parent's list that
    // removeChild erases. The copy keeps the node alive and reachable.
    Ptr keep = child;
    if (child->parent_) {
        // Taking the node out in front of the target shifts the target by one. Moving A to index 3
        // in A B C becomes index 2 once A is gone, giving B C A.
        if (child->parent_ == this && child->indexInParent() < index) --index;
        child->parent_->removeChild(child.get());
    }
    if (index < 0 || index > int(children_.size())) return E_INVALIDARG;
    children_.insert(children_.begin() + index, keep);
    keep->parent_ = this;
    keep->indexHint_ = index;
    if (auto d = ownerDocument()) d->record(THTMLChange(THTMLChange::Insert, keep, self(), index));
    return S_OK;
}

// Moves the children from "from" up to but not including "to" in one go. The lists are edited once
// each, which avoids shifting them for every node. All tests come before the first change, so a
// refusal leaves both nodes as they were.
HRESULT THTMLNode::moveChildrenFrom(THTMLNode* source, int from, int to, int index)
{
    if (!source || source == this) return E_INVALIDARG;
    if (type_ != ntElement && type_ != ntDocument) return E_INVALIDARG;
    if (type_ == ntElement && !static_cast<THTMLElement*>(this)->canHaveChildren()) return E_INVALIDARG;
    if (from < 0 || to > int(source->children_.size()) || from > to) return E_INVALIDARG;
    if (index < 0 || index > int(children_.size())) return E_INVALIDARG;
    if (!sameDocument(source->doc_, doc_)) return E_INVALIDARG;
    // None of the nodes may hold this one: none is among this one's ancestors.
    for (const THTMLNode* a = this; a; a = a->parent_)
        if (a->parent_ == source) {
            const int at = a->indexInParent();
            if (at >= from && at < to) return E_INVALIDARG;
        }
    std::vector<Ptr> moving(source->children_.begin() + from, source->children_.begin() + to);
    for (const Ptr& n : moving)
        if (n->type_ == ntDocument) return E_INVALIDARG;
    source->children_.erase(source->children_.begin() + from, source->children_.begin() + to);
    auto d = ownerDocument();
    const Ptr sourceSelf = source->self();
    for (const Ptr& n : moving) {
        n->parent_ = nullptr;
        // Each removal is recorded at the same index, as if the nodes were taken out one after
        // another. Moving 2 to 5 gives three removals at 2, and inserting at 0 then gives
        // insertions at 0, 1 and 2.
        if (d) d->record(THTMLChange(THTMLChange::Remove, n, sourceSelf, from));
    }
    children_.insert(children_.begin() + index, moving.begin(), moving.end());
    const Ptr me = self();
    for (std::size_t k = 0; k < moving.size(); ++k) {
        moving[k]->parent_ = this;
        moving[k]->indexHint_ = index + int(k);
        if (d) d->record(THTMLChange(THTMLChange::Insert, moving[k], me, index + int(k)));
    }
    return S_OK;
}

// Without a reference node this appends. If the child already stands earlier in the same parent,
// the index found here is one too high once it is removed, and insertChild corrects that.
HRESULT THTMLNode::insertBefore(const Ptr& child, THTMLNode* before)
{
    if (!before) return appendChild(child);
    if (before->parent_ != this) return E_INVALIDARG;
    return insertChild(before->indexInParent(), child);
}

// Returns the owning pointer, so the caller decides whether the node lives on. Null means that the
// node was not a child of this one.
THTMLNode::Ptr THTMLNode::removeChild(THTMLNode* child)
{
    if (!child || child->parent_ != this) return nullptr;
    int index = child->indexInParent();
    // Erasing the slot may drop the last owner; this copy keeps the node valid for the record and
    // the return value.
    Ptr keep = children_[index];
    children_.erase(children_.begin() + index);
    keep->parent_ = nullptr;
    if (auto d = ownerDocument()) d->record(THTMLChange(THTMLChange::Remove, keep, self(), index));
    return keep;
}

// With deep the whole subtree goes. Otherwise the children stay and take the node's place in the
// same order. A node without a parent is left alone, which counts as success.
HRESULT THTMLNode::removeNode(bool deep)
{
    if (!parent_) return S_OK;
    THTMLNode* parent = parent_;
    if (!deep) {
        int at = indexInParent();
        // The children are placed behind the node one after another. With the node at 1 and two
        // children they go to 2 and 3, and move to 1 and 2 when the node itself is removed below.
        while (!children_.empty()) {
            Ptr c = removeChild(children_.front().get());
            parent->insertChild(++at, c);
        }
    }
    // The tree may have been the last owner, so no member may be touched after this call.
    parent->removeChild(this);
    return S_OK;
}

THTMLNode::Ptr THTMLNode::shallowCopy() const
{
    Ptr p(new THTMLNode(type_, doc_.lock()));
    p->data_ = data_;
    return p;
}

// The copy belongs to the same document but has no parent. Its links are set directly and not
// through insertChild, so no changes are recorded until it is inserted somewhere.
THTMLNode::Ptr THTMLNode::cloneNode(bool deep) const
{
    Ptr top = shallowCopy();
    if (!deep) return top;
    // Explicit stack of (original, copy) pairs.
    std::vector<std::pair<const THTMLNode*, THTMLNode*>> stack{{this, top.get()}};
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        for (const auto& c : from->children_) {
            Ptr copy = c->shallowCopy();
            copy->parent_ = to;
            to->children_.push_back(copy);
            // With the hint set here, the first search for the copy among its siblings hits at
            // once.
            copy->indexHint_ = int(to->children_.size()) - 1;
            stack.emplace_back(c.get(), copy.get());
        }
    }
    return top;
}

// Visits in document order and stops when the visitor answers false. Plain pointers wait on the
// stack, so a visitor must not free nodes that are still to come.
void THTMLNode::walk(const std::function<bool(THTMLNode*)>& visit, bool includeSelf) const
{
    std::vector<THTMLNode*> stack;
    if (includeSelf) stack.push_back(const_cast<THTMLNode*>(this));
    else
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        THTMLNode* n = stack.back();
        stack.pop_back();
        if (!visit(n)) return;
        // Pushed in reverse so that the first child is on top. This happens after the visit, so
        // children the visitor adds to or takes from the current node are respected.
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
    }
}

// ---- THTMLElement ----

THTMLElement::THTMLElement(const std::shared_ptr<THTMLDocument>& doc, QString local, QString prefix)
    : THTMLNode(ntElement, doc), local_(std::move(local)), prefix_(std::move(prefix))
{}

THTMLElement::~THTMLElement() = default;

// Unprefixed names are given in upper case, as HTML does. Prefixed names and comment elements keep
// their spelling.
QString THTMLElement::tagName() const
{
    if (isCommentElement()) return local_;
    return prefix_.isEmpty() ? local_.toUpper() : local_;
}

// Copies the attributes, the runtime values and the text, but neither parent nor children.
// cloneNode reaches this through the virtual shallowCopy.
THTMLElement::Ptr THTMLElement::shallowCopyElement() const
{
    Ptr p(new THTMLElement(ownerDocument(), local_, prefix_));
    p->selfClosing_ = selfClosing_;
    p->attrs_ = attrs_;
    p->runtime_ = runtime_;
    p->data_ = data_;
    return p;
}

THTMLNode::Ptr THTMLElement::shallowCopy() const { return shallowCopyElement(); }

int THTMLElement::findAttribute(const QString& name) const
{
    for (std::size_t i = 0; i < attrs_.size(); ++i)
        if (attrs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString THTMLElement::attributeText(const QString& name) const
{
    int i = findAttribute(name);
    return i < 0 ? QString() : attrs_[i].value;
}

namespace {
// Maps the script property names to the attribute names in the markup. Since the readers and
// writers of markup attributes share it, "className" and "class" reach the same entry.
QString attributeAlias(const QString& name)
{
    if (name.compare(QLatin1String("className"), Qt::CaseInsensitive) == 0) return QStringLiteral("class");
    if (name.compare(QLatin1String("htmlFor"), Qt::CaseInsensitive) == 0) return QStringLiteral("for");
    return name;
}

bool isBooleanAttribute(const QString& n)
{
    static const char* const names[] = {"checked", "compact",  "declare", "defer",  "disabled", "ismap",   "multiple",
                                        "nohref",  "noresize", "noshade", "nowrap", "readonly", "selected"};
    for (const char* b : names)
        if (n.compare(QLatin1String(b), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isNumericAttribute(const QString& n)
{
    static const char* const names[] = {"maxlength", "tabindex", "colspan", "rowspan", "size", "cols", "rows"};
    for (const char* b : names)
        if (n.compare(QLatin1String(b), Qt::CaseInsensitive) == 0) return true;
    return false;
}
} // namespace

// Flag 1 reads the runtime values, which are kept under the name as given, apart from the markup.
// Flag 2 gives the text as it stands in the markup. An attribute that is absent gives an invalid
// variant.
QVariant THTMLElement::getAttribute(const QString& rawName, int flags) const
{
    const QString name = attributeAlias(rawName);
    if (flags & 1) return runtime_.value(rawName);
    int i = findAttribute(name);
    if (i < 0) return QVariant();
    const QString& v = attrs_[i].value;
    if (flags & 2) return v;
    // The presence of a boolean attribute is what counts, so checked="false" gives true as well.
    if (isBooleanAttribute(name)) return true;
    if (isNumericAttribute(name)) {
        bool ok = false;
        // Only text that is a whole number is converted: " 12 " gives 12, while "50%" falls
        // through and comes back as text.
        int n = v.trimmed().toInt(&ok);
        if (ok) return n;
    }
    return v;
}

// Writes the list directly and records nothing, so recording is up to the caller. A null value
// removes the entry. The index matters only for a name that is not there yet; an existing
// attribute keeps its position.
void THTMLElement::putAttribute(int index, const QString& name, const QString* value)
{
    int at = findAttribute(name);
    if (!value) {
        if (at >= 0) attrs_.erase(attrs_.begin() + at);
        return;
    }
    if (at >= 0) {
        attrs_[at].value = *value;
        return;
    }
    index = std::clamp(index, 0, int(attrs_.size()));
    attrs_.insert(attrs_.begin() + index, THTMLAttribute{name, *value});
}

// True stores the attribute with an empty text and false removes it. An empty string also removes
// a boolean attribute, but is stored as a value for the others. Runtime values are set without a
// change record.
void THTMLElement::setAttribute(const QString& rawName, const QVariant& value, int flags)
{
    if (flags & 1) {
        runtime_.insert(rawName, value);
        return;
    }
    const QString name = attributeAlias(rawName);
    QString text = value.typeId() == QMetaType::Bool ? QString() : value.toString();
    if ((value.typeId() == QMetaType::Bool && !value.toBool())
        || (value.typeId() == QMetaType::QString && text.isEmpty() && isBooleanAttribute(name))) {
        removeAttribute(name);
        return;
    }
    int at = findAttribute(name);
    THTMLChange c(THTMLChange::Attribute, self());
    c.index = at < 0 ? int(attrs_.size()) : at;
    // An existing attribute keeps the spelling it has in the markup, so setting "ID" over "id"
    // changes only the value.
    c.name = at < 0 ? name : attrs_[at].name;
    c.hadOld = at >= 0;
    c.oldValue = at >= 0 ? attrs_[at].value : QString();
    c.hasNew = true;
    c.newValue = text;
    // Writing the value that is already there stops here, so it neither raises the change count
    // nor notifies the host.
    if (c.hadOld && c.oldValue == text) return;
    putAttribute(c.index, c.name, &text);
    if (auto d = ownerDocument()) d->record(std::move(c));
}

// Accepts "ltr" and "rtl" in any letter case and stores them in lower case. Empty removes the
// attribute, and anything else is refused without a change.
HRESULT THTMLElement::setDir(const QString& value)
{
    const QString v = value.toLower();
    if (!v.isEmpty() && v != QLatin1String("ltr") && v != QLatin1String("rtl")) return kx::web::E_INVALIDARG;
    if (v.isEmpty()) removeAttribute(QStringLiteral("dir"));
    else setAttribute(QStringLiteral("dir"), v);
    return kx::web::S_OK;
}

bool THTMLElement::removeAttribute(const QString& rawName, int flags)
{
    if (flags & 1) return runtime_.remove(rawName) > 0;
    const QString name = attributeAlias(rawName);
    int at = findAttribute(name);
    if (at < 0) return false;
    THTMLChange c(THTMLChange::Attribute, self());
    // The position is recorded together with the name and the old value, so the record has what is
    // needed to put the attribute back in its old place.
    c.index = at;
    c.name = attrs_[at].name;
    c.hadOld = true;
    c.oldValue = attrs_[at].value;
    attrs_.erase(attrs_.begin() + at);
    if (auto d = ownerDocument()) d->record(std::move(c));
    return true;
}

THTMLStyle THTMLElement::style() { return THTMLStyle(std::static_pointer_cast<THTMLElement>(self())); }

// Gives the direct child elements only, without text and comments. The list is a snapshot of plain
// pointers: it does not follow later changes and keeps no element alive.
std::vector<THTMLElement*> THTMLElement::children() const
{
    std::vector<THTMLElement*> r;
    for (const auto& c : childNodes())
        if (c->isElement()) r.push_back(static_cast<THTMLElement*>(c.get()));
    return r;
}

namespace {

bool isAscii(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the element answers to tag by its tag name or its qualified name
// (without case).  An unprefixed ASCII name is both: compared as it is,
// without the upper-case copy.
bool answersTo(const THTMLElement* e, const QString& tag, bool asciiTag)
{
    if (asciiTag && e->prefix().isEmpty() && isAscii(e->localName()))
        return e->localName().compare(tag, Qt::CaseInsensitive) == 0;
    return e->tagName().compare(tag, Qt::CaseInsensitive) == 0
           || e->qualifiedName().compare(tag, Qt::CaseInsensitive) == 0;
}

// Pre-order below n, as THTMLNode::walk without a function object.
// Visits the nodes below n in document order; a visitor answering bool
// stops the walk by answering false.
template <typename Visit>
void walkBelow(const THTMLNode* n, Visit&& visit)
{
    std::vector<const THTMLNode*> stack;
    const auto pushChildren = [&stack](const THTMLNode* x) {
        const auto& ch = x->childNodes();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
    };
    pushChildren(n);
    while (!stack.empty()) {
        const THTMLNode* x = stack.back();
        stack.pop_back();
        // Decided at compile time from what the visitor returns, so one without a result can never
        // stop the walk.
        if constexpr (std::is_same_v<decltype(visit(x)), bool>) {
            if (!visit(x)) return;
        } else {
            visit(x);
        }
        pushChildren(x);
    }
}

// An empty name or "*" collects all the elements. The starting node itself is not in the result.
std::vector<THTMLElement*> elementsBelow(const THTMLNode* n, const QString& tag)
{
    std::vector<THTMLElement*> r;
    const bool any = tag.isEmpty() || tag == QLatin1String("*");
    const bool asciiTag = isAscii(tag);
    walkBelow(n, [&](const THTMLNode* x) {
        if (!x->isElement()) return;
        auto* e = static_cast<THTMLElement*>(const_cast<THTMLNode*>(x));
        if (any || answersTo(e, tag, asciiTag)) r.push_back(e);
    });
    return r;
}
} // namespace

std::vector<THTMLElement*> THTMLElement::all() const { return elementsBelow(this, QString()); }

std::vector<THTMLElement*> THTMLElement::getElementsByTagName(const QString& name) const
{
    return elementsBelow(this, name);
}

int THTMLElement::sourceIndex() const
{
    auto d = ownerDocument();
    // An element in a detached subtree or a fragment has no place in the document, so it gets -1.
    if (!d || root() != d.get()) return -1;
    // Lists the whole document on each call, so asking for many elements in a loop gets slow on
    // large pages.
    auto list = d->all();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

bool THTMLElement::canHaveChildren() const
{
    if (isCommentElement()) return false;
    // A prefixed element may hold children whatever its local name is, so x:br can while br
    // cannot.
    return !prefix_.isEmpty() || !THTMLTags::isVoid(local_);
}

// The nearest element with a clear setting decides, starting with this one. The attribute without
// a value counts as true, and other values pass the question on to the parent. If nobody decides,
// the document's design mode applies, but only inside the body.
bool THTMLElement::isContentEditable() const
{
    auto d = ownerDocument();
    bool inBody = false;
    for (const THTMLNode* n = this; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<const THTMLElement*>(n);
        QString ce = e->attributeText(QStringLiteral("contenteditable")).trimmed().toLower();
        if (ce == QLatin1String("false")) return false;
        if (ce == QLatin1String("true") || (e->hasAttribute(QStringLiteral("contenteditable")) && ce.isEmpty()))
            return true;
        if (e->isTag("body")) inBody = true;
    }
    return d && d->designMode() && inBody;
}

QString THTMLElement::outerHTML() const
{
    auto d = ownerDocument();
    if (!d || d->documentElement() != this) return THTMLWriter::write(this, d ? d->dialect() : hdLegacy, true);
    // For the root element the length of the last output plus a sixteenth is passed as an
    // estimate. After 160,000 characters that is 170,000, which leaves room for some growth.
    QString out = THTMLWriter::write(this, d->dialect(), true, d->markupLengthHint() + d->markupLengthHint() / 16);
    d->setMarkupLengthHint(out.size());
    return out;
}

QString THTMLElement::innerHTML() const
{
    auto d = ownerDocument();
    return THTMLWriter::write(this, d ? d->dialect() : hdLegacy, false);
}

QString THTMLElement::innerText() const { return THTMLWriter::innerText(this); }

HRESULT THTMLElement::setInnerHTML(const QString& html)
{
    auto d = ownerDocument();
    if (!d) return E_UNEXPECTED;
    if (!canHaveChildren()) return E_INVALIDARG;
    std::vector<THTMLNode::Ptr> nodes;
    // Parsed before the old children are removed, so markup that is refused leaves the element as
    // it was. The element's own name is given as the context.
    HRESULT hr = d->parseFragment(html, qualifiedName(), nodes);
    if (Failed(hr)) return hr;
    while (!childNodes().empty()) removeChild(lastChild());
    for (auto& n : nodes) appendChild(n);
    return S_OK;
}

HRESULT THTMLElement::setOuterHTML(const QString& html)
{
    auto d = ownerDocument();
    THTMLNode* parent = parentNode();
    // Refuses a detached element, which has no place to fill, and the document's top element.
    if (!d || !parent || parent->nodeType() == ntDocument) return E_INVALIDARG;
    std::vector<THTMLNode::Ptr> nodes;
    QString ctx = parent->isElement() ? static_cast<THTMLElement*>(parent)->qualifiedName() : QStringLiteral("body");
    HRESULT hr = d->parseFragment(html, ctx, nodes);
    if (Failed(hr)) return hr;
    int at = indexInParent();
    // The replaced element may be owned by the tree alone; this pointer keeps it alive until the
    // method is done.
    THTMLNode::Ptr keep = self();
    parent->removeChild(this);
    // The new nodes start at the old element's index and follow one another. An empty list simply
    // removes the element.
    for (auto& n : nodes) parent->insertChild(at++, n);
    return S_OK;
}

// Replaces the content with text, turning line breaks into BR elements. The text is stored as
// given, so "<b>" stays as letters. Without a document, or on an element that cannot have
// children, nothing happens.
void THTMLElement::setInnerText(const QString& text)
{
    auto d = ownerDocument();
    if (!d || !canHaveChildren()) return;
    while (!childNodes().empty()) removeChild(lastChild());
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // An element whose content is text (a text area, a title, script,
    // style) keeps its line breaks as text: a BR inside it would be written
    // as markup and read back as the letters "<BR>".
    const QString& name = localName();
    if (prefix().isEmpty()
        && (name == QLatin1String("textarea") || name == QLatin1String("title") || THTMLTags::isRawText(name))) {
        if (!t.isEmpty()) appendChild(d->createTextNode(t));
        return;
    }
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // A BR goes before each line but the first, and empty lines add no text node. "a\n\nb"
        // becomes a, BR, BR, b.
        if (i > 0) appendChild(d->createElement(QStringLiteral("br")));
        if (!lines[i].isEmpty()) appendChild(d->createTextNode(lines[i]));
    }
}

// ---- THTMLDocument ----

THTMLDocument::THTMLDocument() : THTMLNode(ntDocument, nullptr) {}

THTMLDocument::~THTMLDocument() = default;

// The only proper way to make a document: the constructor cannot yet refer to its own shared
// pointer, so the link is set here. It is a weak pointer, so the document does not keep itself
// alive.
THTMLDocument::Ptr THTMLDocument::create()
{
    Ptr d(new THTMLDocument);
    d->doc_ = d;
    return d;
}

// Accepts the name with or without angle brackets: "<DIV>" gives div. Unprefixed names are
// lower-cased, while "x:Foo" is split into x and Foo with its case kept. The element has no parent
// until it is inserted.
THTMLElement::Ptr THTMLDocument::createElement(const QString& qualifiedName)
{
    QString name = qualifiedName.trimmed();
    if (name.startsWith(QLatin1Char('<'))) name = name.mid(1);
    if (name.endsWith(QLatin1Char('>'))) name.chop(1);
    int colon = name.indexOf(QLatin1Char(':'));
    QString prefix = colon > 0 ? name.left(colon) : QString();
    QString local = colon > 0 ? name.mid(colon + 1) : name.toLower();
    return THTMLElement::Ptr(new THTMLElement(selfDocument(), local, prefix));
}

THTMLNode::Ptr THTMLDocument::createLeaf(THTMLNodeType type, const QString& text)
{
    THTMLNode::Ptr p(new THTMLNode(type, selfDocument()));
    p->data_ = text;
    return p;
}

THTMLNode::Ptr THTMLDocument::createTextNode(const QString& text) { return createLeaf(ntText, text); }
THTMLNode::Ptr THTMLDocument::createComment(const QString& text) { return createLeaf(ntComment, text); }
THTMLNode::Ptr THTMLDocument::createServerScript(const QString& text) { return createLeaf(ntServerScript, text); }
THTMLNode::Ptr THTMLDocument::createDocType(const QString& text) { return createLeaf(ntDocType, text); }

THTMLElement* THTMLDocument::documentElement() const
{
    // Takes the first element and so passes over a doctype or comments in front of it.
    for (const auto& c : childNodes())
        if (c->isElement()) return static_cast<THTMLElement*>(c.get());
    return nullptr;
}

// A FRAMESET counts as the body as well, so callers that need a real BODY have to check the tag.
// Null while the document has no such element directly under its top element.
THTMLElement* THTMLDocument::body() const
{
    THTMLElement* html = documentElement();
    if (!html) return nullptr;
    for (THTMLElement* e : html->children())
        if (e->isTag("body") || e->isTag("frameset")) return e;
    return nullptr;
}

THTMLElement* THTMLDocument::head() const
{
    THTMLElement* html = documentElement();
    if (!html) return nullptr;
    for (THTMLElement* e : html->children())
        if (e->isTag("head")) return e;
    return nullptr;
}

std::vector<THTMLElement*> THTMLDocument::all() const { return elementsBelow(this, QString()); }

std::vector<THTMLElement*> THTMLDocument::getElementsByTagName(const QString& name) const
{
    return elementsBelow(this, name);
}

// Stops at the first match, where getElementsByTagName would walk the whole document.
THTMLElement* THTMLDocument::firstElementByTagName(const QString& name) const
{
    THTMLElement* found = nullptr;
    const bool asciiTag = isAscii(name);
    walkBelow(this, [&](const THTMLNode* x) {
        if (!x->isElement()) return true;
        auto* e = static_cast<THTMLElement*>(const_cast<THTMLNode*>(x));
        if (answersTo(e, name, asciiTag)) found = e;
        return !found;
    });
    return found;
}

void THTMLDocument::forEachElement(const std::function<bool(THTMLElement*)>& Visit) const
{
    walkBelow(this, [&](const THTMLNode* x) {
        // Nodes that are not elements answer true, so the walk goes on past them without calling
        // the visitor.
        return !x->isElement() || Visit(static_cast<THTMLElement*>(const_cast<THTMLNode*>(x)));
    });
}

QString THTMLDocument::title() const
{
    auto titles = getElementsByTagName(QStringLiteral("title"));
    // Uses the first title found anywhere in the document, with runs of white space and line
    // breaks reduced to single blanks.
    return titles.empty() ? QString() : titles.front()->innerText().simplified();
}

// Called after the tree has changed. Positions are adjusted before the recorder and the host hear
// of it, so neither sees pointers at old places. The change is moved into the recorder and must
// not be used after that.
void THTMLDocument::record(THTMLChange&& change)
{
    ++changes_;
    adjustPositions(change, false);
    if (recording()) recorder_(std::move(change));
    if (onChanged && !replaying_) onChanged();
}

// Runs a batch of changes with the notifications held back and sends one at the end. The old flag
// is saved and put back, so calls can be nested without the inner one ending the outer one's
// silence.
void THTMLDocument::replay(const std::function<void()>& f)
{
    const bool was = replaying_;
    replaying_ = true;
    try {
        f();
    } catch (...) {
        // The flag must be put back on an exception too, or later changes would go unannounced.
        // The closing notification is skipped in that case.
        replaying_ = was;
        throw;
    }
    replaying_ = was;
    ++changes_;
    if (onChanged) onChanged();
}
