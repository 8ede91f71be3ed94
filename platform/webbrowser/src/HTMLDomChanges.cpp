// The document tree's change records (undone and redone) and the positions
// that follow the changes.
#include "webbrowser/HTMLDom.h"

#include <algorithm>

using namespace kx::web;

// ---- THTMLChange ----

void THTMLChange::undo() const
{
    // The tree changes first and the positions follow. A node without an owner document has no
    // positions to move, so only the tree changes then.
    applyInverse();
    if (auto d = node->ownerDocument()) d->adjustPositions(*this, true);
}

// Puts the old state back by writing the child list, parent link and data directly. It moves no
// positions, so undo, redo and undoRun each pair it with adjustPositions.
void THTMLChange::applyInverse() const
{
    switch (kind) {
    case Insert:
        // A node no longer under the recorded parent is left alone. The test also keeps the erase
        // valid, since erasing at the end iterator is undefined.
        if (node->parent_ == parent.get()) {
            auto& ch = parent->children_;
            ch.erase(std::find(ch.begin(), ch.end(), node));
            node->parent_ = nullptr;
        }
        break;
    case Remove:
        if (!node->parent_) {
            auto& ch = parent->children_;
            // The clamp keeps the insert in range if the list has shrunk: index 5 in a list of 3
            // appends at 3.
            ch.insert(ch.begin() + std::clamp(index, 0, int(ch.size())), node);
            node->parent_ = parent.get();
        }
        break;
    case Attribute: {
        auto* e = static_cast<THTMLElement*>(node.get());
        e->putAttribute(index, name, hadOld ? &oldValue : nullptr);
        break;
    }
    case Value: node->data_ = oldValue; break;
    }
}

// Undoes c[end - 1] together with the earlier records that form one run with it, and returns the
// index of the first record undone, which is the end for the next call. Needs end > floor and does
// not reach below floor. Many neighbouring children then cost one erase or insert on the vector
// instead of one each.
std::size_t THTMLChange::undoRun(const std::vector<THTMLChange>& c, std::size_t end, std::size_t floor)
{
    const THTMLChange& last = c[end - 1];
    std::size_t begin = end - 1;
    auto doc = last.node->ownerDocument();
    // Positions are moved record by record, newest first, as single undos would move them.
    auto adjust = [&](std::size_t from) {
        if (doc)
            for (std::size_t k = end; k-- > from;) doc->adjustPositions(c[k], true);
    };
    // Nodes inserted one after another, say at 3, 4 and 5, are erased as the range [3, 6). Each
    // must still stand at its recorded index, or the range would take out other children.
    if (last.kind == Insert && last.parent && last.node->parent_ == last.parent.get()) {
        auto& ch = last.parent->children_;
        auto standsAt = [&](const THTMLChange& x) {
            return x.index >= 0 && x.index < int(ch.size()) && ch[size_t(x.index)] == x.node;
        };
        if (standsAt(last)) {
            while (begin > floor) {
                const THTMLChange& p = c[begin - 1];
                if (p.kind != Insert || p.parent != last.parent || p.index != c[begin].index - 1 || !standsAt(p)) break;
                --begin;
            }
            if (end - begin > 1) {
                const int lo = c[begin].index, hi = last.index + 1;
                // The parent links are cleared before the erase, while the list still leads to the
                // nodes.
                for (int i = lo; i < hi; ++i) ch[size_t(i)]->parent_ = nullptr;
                ch.erase(ch.begin() + lo, ch.begin() + hi);
                adjust(begin);
                return begin;
            }
        }
    }
    // Removing neighbours front to back records the same index each time: taking A and B out of X
    // A B Y gives index 1 twice. Putting them back at 1 in record order restores X A B Y.
    if (last.kind == Remove && last.parent && !last.node->parent_) {
        while (begin > floor) {
            const THTMLChange& p = c[begin - 1];
            if (p.kind != Remove || p.parent != last.parent || p.index != last.index || p.node->parent_) break;
            --begin;
        }
        if (end - begin > 1) {
            auto& ch = last.parent->children_;
            const int at = std::clamp(last.index, 0, int(ch.size()));
            std::vector<THTMLNode::Ptr> nodes;
            nodes.reserve(end - begin);
            for (std::size_t k = begin; k < end; ++k) {
                nodes.push_back(c[k].node);
                c[k].node->parent_ = last.parent.get();
            }
            ch.insert(ch.begin() + at, nodes.begin(), nodes.end());
            adjust(begin);
            return begin;
        }
    }
    last.undo();
    return end - 1;
}

void THTMLChange::redo() const
{
    // Works on a copy with its direction turned round, so that applyInverse carries the change out
    // forwards. The record itself stays as it was, and adjustPositions gets it unturned.
    THTMLChange inverse = *this;
    switch (kind) {
    case Insert: inverse.kind = Remove; break;
    case Remove: inverse.kind = Insert; break;
    case Attribute:
        std::swap(inverse.hadOld, inverse.hasNew);
        std::swap(inverse.oldValue, inverse.newValue);
        break;
    case Value: std::swap(inverse.oldValue, inverse.newValue); break;
    }
    inverse.applyInverse();
    if (auto d = node->ownerDocument()) d->adjustPositions(*this, false);
}

// ---- Positions ----

THTMLPosition::~THTMLPosition() = default;

// Moves each live position past one change, or past its undoing when inverse is set: an undone
// Insert then counts as a Remove and the texts swap roles. Entries whose position has expired are
// dropped on the way.
void THTMLDocument::adjustPositions(const THTMLChange& c, bool inverse)
{
    THTMLChange::Kind kind = c.kind;
    if (inverse && kind == THTMLChange::Insert) kind = THTMLChange::Remove;
    else if (inverse && kind == THTMLChange::Remove) kind = THTMLChange::Insert;
    const QString& before = inverse ? c.newValue : c.oldValue;
    const QString& after = inverse ? c.oldValue : c.newValue;
    auto it = positions_.begin();
    while (it != positions_.end()) {
        auto p = it->lock();
        if (!p) {
            it = positions_.erase(it);
            continue;
        }
        ++it;
        if (!p->Container) continue;
        switch (kind) {
        case THTMLChange::Insert:
            // A position exactly at the insertion point stays before the new node unless it has
            // RightGravity.
            if (p->Container == c.parent && (p->Offset > c.index || (p->Offset == c.index && p->RightGravity)))
                ++p->Offset;
            break;
        case THTMLChange::Remove:
            // A position within the removed node would leave the tree with it, so it moves to the
            // gap in the parent.
            if (c.node->contains(p->Container.get())) {
                p->Container = c.parent;
                p->Offset = c.index;
            } else if (p->Container == c.parent && p->Offset > c.index) {
                --p->Offset;
            }
            break;
        case THTMLChange::Value:
            if (p->Container == c.node) {
                // The changed span: what the old and new texts do not share
                // at their start and end.
                int prefix = 0;
                const int ob = int(before.size()), na = int(after.size());
                while (prefix < ob && prefix < na && before[prefix] == after[prefix]) ++prefix;
                int suffix = 0;
                // The suffix may not overlap the prefix: for "aa" to "aaa" the prefix takes 2 and
                // leaves nothing for the suffix.
                while (suffix < ob - prefix && suffix < na - prefix
                       && before[ob - 1 - suffix] == after[na - 1 - suffix])
                    ++suffix;
                // From "abcd" to "abXcd" prefix and suffix are both 2, so offset 3 becomes 4,
                // while offset 2 moves to 3 only with RightGravity. An offset inside replaced text
                // falls back to the prefix.
                if (p->Offset >= ob - suffix && (p->Offset > prefix || p->RightGravity)) p->Offset += na - ob;
                else if (p->Offset > prefix) p->Offset = prefix;
                p->Offset = std::clamp(p->Offset, 0, na);
            }
            break;
        case THTMLChange::Attribute: break;
        }
    }
}

THTMLNode::Ptr THTMLDocument::splitText(THTMLNode* text, int offset)
{
    // Null means nothing was split: not a text node, no parent, or an offset that would leave one
    // half empty.
    if (!text || text->nodeType() != ntText || !text->parentNode()) return nullptr;
    const QString value = text->nodeValue();
    if (offset <= 0 || offset >= value.size()) return nullptr;
    // Positions past the split go into the new node.
    std::vector<std::pair<std::shared_ptr<THTMLPosition>, int>> moving;
    // Noted before the edits, while the offsets still refer to the whole text: splitting "Hello"
    // at 2 takes offset 4 to offset 2 of the new node.
    for (auto& w : positions_)
        if (auto p = w.lock())
            if (p->Container.get() == text && (p->Offset > offset || (p->Offset == offset && p->RightGravity)))
                moving.emplace_back(p, p->Offset - offset);
    THTMLNode::Ptr rest = createTextNode(value.mid(offset));
    THTMLNode* parent = text->parentNode();
    parent->insertChild(text->indexInParent() + 1, rest);
    text->setNodeValue(value.left(offset));
    // Set last, so that these values stand whatever the two edits did to the positions.
    for (auto& [p, off] : moving) {
        p->Container = rest;
        p->Offset = off;
    }
    return rest;
}
