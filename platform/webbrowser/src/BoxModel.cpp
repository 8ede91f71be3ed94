// The deterministic box model, laid out on an explicit stack.
#include "webbrowser/BoxModel.h"

#include "webbrowser/HTMLStyle.h"
#include "webbrowser/HTMLTags.h"

#include <algorithm>

namespace {

bool oneOf(const THTMLElement* e, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (e->isTag(n)) return true;
    return false;
}

// The style attribute is parsed anew on each call. A missing declaration and an empty value both
// give an empty string, which callers take as not set, and the value comes back in lower case so
// that keywords compare directly.
QString styleOf(const THTMLElement* e, const char* name)
{
    for (const auto& d : THTMLStyle::parse(e->attributeText(QStringLiteral("style"))))
        if (d.first == QLatin1String(name)) return d.second.toLower();
    return QString();
}

// A length in pixels from the style, else from the attribute; -1 for none.
int lengthOf(const THTMLElement* e, const char* name)
{
    const QString s = styleOf(e, name);
    // Only pixel lengths count here: "120px" and a bare "120" are taken, while "50%" or "2em"
    // falls through to the attribute.
    if (!s.isEmpty() && (s.endsWith(QLatin1String("px")) || s.at(s.size() - 1).isDigit())) {
        int v = THTMLStyle::pixels(s.endsWith(QLatin1String("px")) ? s : s + QLatin1String("px"));
        // A negative style length becomes 0, so that it can't be mistaken for the -1 that means no
        // length.
        return std::max(v, 0);
    }
    bool ok = false;
    const int a = e->attributeText(QLatin1String(name)).trimmed().toInt(&ok);
    // An attribute such as "100%" fails the conversion and counts as none; the cap keeps huge
    // values from overflowing later sums.
    return ok && a >= 0 ? std::min(a, 1000000) : -1;
}

// Characters of the collapsed text before original offset k: white space
// runs count as one blank, a leading run none where the line starts.
int collapsedPrefix(const QString& s, int k, bool dropLeading)
{
    int n = 0;
    // Starting as if a blank had just been seen is what swallows the leading run. For "a  b" the
    // whole text counts 3: a, one blank, b. For " a" it counts 1 when the lead is dropped, else 2.
    bool space = dropLeading;
    for (int i = 0; i < k && i < s.size(); ++i) {
        if (s[i].isSpace()) {
            if (!space) ++n;
            space = true;
        } else {
            ++n;
            space = false;
        }
    }
    return n;
}

int collapsedLength(const QString& s, bool dropLeading) { return collapsedPrefix(s, int(s.size()), dropLeading); }

int collapsedIndex(const QString& s, int k, bool dropLeading) { return collapsedPrefix(s, k, dropLeading); }

// Goes back from a collapsed position to the smallest original offset that reaches it. In "a  b",
// position 2 gives offset 2, between the two blanks, and position 3 gives 4. A position past the
// end gives the text's length.
int originalIndex(const QString& s, int c, bool dropLeading)
{
    for (int k = 0; k <= s.size(); ++k)
        if (collapsedIndex(s, k, dropLeading) >= c) return k;
    return int(s.size());
}

// The kind decides how a box takes part in the flow: Block and Row start a new line, Cell sits
// beside its siblings in a Row, Absolute leaves the flow alone, Inline writes into an ancestor's
// lines. Atomic is placed at once and never gets a frame on the stack.
enum Kind { Block, Row, Cell, Absolute, Inline, Atomic };

// The state of one open element. left, right and top bound its content; x and y are where the next
// content goes, and lineH is the height of the current line so far, 0 while it is empty. fixedW
// and fixedH are -1 when not given. maxX is the furthest right edge reached, cell, cells and
// rowBottom serve rows, and unionRect gathers the box of an inline element.
struct LayoutFrame {
    const THTMLElement* e;
    Kind kind;
    int flow; // the frame whose line flow the content uses
    int left, right, top;
    int x, y, lineH;
    int fixedW, fixedH;
    int maxX;
    int cell = 0, cells = 0, rowBottom = 0;
    QRect unionRect;
    int z;
};

} // namespace

bool THTMLLayout::isPositioned(const THTMLElement* e)
{
    const QString p = styleOf(e, "position");
    return p == QLatin1String("absolute") || p == QLatin1String("relative");
}

// The layout skips a hidden element together with its children, so none of them gets a rectangle
// and hit testing can't find them.
bool THTMLLayout::isHidden(const THTMLElement* e)
{
    if (e->isCommentElement()) return true;
    if (oneOf(e, {"head", "script", "style", "title", "meta", "link", "base", "template"})) return true;
    return styleOf(e, "display") == QLatin1String("none");
}

// A width or height in the style counts whatever its value, even "auto", since only its presence
// is tested.
bool THTMLLayout::hasLayout(const THTMLElement* e)
{
    if (isPositioned(e) || !styleOf(e, "width").isEmpty() || !styleOf(e, "height").isEmpty()) return true;
    if (styleOf(e, "display") == QLatin1String("inline-block")) return true;
    return oneOf(e, {"html", "body", "table", "tr", "td", "th", "img", "input", "textarea", "button", "select", "hr",
                     "iframe", "frameset", "marquee"});
}

// Each element that opens a frame goes through the stack twice: on entry its frame is pushed and
// its position chosen, on exit its size is known from what its children did to the frame. The
// frames thus mirror the chain of open elements, and a rectangle is stored for text as it is met
// and for such elements when they close.
THTMLLayout::THTMLLayout(const THTMLDocument& doc, int viewportWidth, int viewportHeight) : doc_(doc)
{
    // The minimum leaves the body at least one character wide between its margins.
    const int W = std::max(viewportWidth, 2 * kBodyMargin + kCharWidth);
    std::vector<LayoutFrame> frames;
    struct Item {
        const THTMLNode* n;
        bool exit;
    };
    std::vector<Item> stack;
    auto pushChildren = [&stack](const THTMLNode* n) {
        const auto& ch = n->childNodes();
        // Pushed last child first, so that they are popped in document order.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({it->get(), false});
    };
    auto newLine = [](LayoutFrame& f) {
        // Does nothing to y on a line that holds nothing, so nested blocks opening one after
        // another add no blank lines.
        if (f.lineH > 0 || f.x > f.left) f.y += std::max(f.lineH, 0);
        f.x = f.left;
        f.lineH = 0;
    };
    // A root frame for the page.
    LayoutFrame page{};
    // This frame is never popped, so there is always a frame to flow into. Its element is null,
    // which the search for a containing block has to check.
    page.kind = Block;
    page.right = W;
    page.fixedW = page.fixedH = -1;
    frames.push_back(page);
    pushChildren(&doc);
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        LayoutFrame& top = frames.back();
        // An inline frame points to the nearest frame that isn't inline. It is kept as an index
        // because pushing a frame may move the vector's storage.
        const int flowIndex = top.kind == Inline ? top.flow : int(frames.size()) - 1;
        if (!it.exit && it.n->nodeType() == ntText) {
            LayoutFrame& f = frames[flowIndex];
            const bool dropLeading = f.x == f.left;
            // Remembered because textAtPoint and caretRect must count characters by the same rule
            // as was used here.
            if (dropLeading) leadDropped_.insert(it.n);
            const int chars = collapsedLength(it.n->nodeValue(), dropLeading);
            const int avail = std::max(f.right - f.left, kCharWidth);
            const int w = chars * kCharWidth;
            QRect r;
            // Blank text at a line start gets an empty rectangle and leaves the line height alone,
            // so white space between blocks takes no room.
            if (chars == 0) {
                r = QRect(f.x, f.y, 0, 0);
            } else {
                // Text that doesn't fit behind earlier content moves down as a whole first; it is
                // broken over lines only if a full line is still too short.
                if (f.x + w > f.right && f.x > f.left) newLine(f);
                if (f.x + w <= f.right) {
                    r = QRect(f.x, f.y, w, kLineHeight);
                    f.x += w;
                    f.lineH = std::max(f.lineH, kLineHeight);
                } else {
                    // Rounded up: with 100 pixels available, text 250 wide takes 3 lines. Its
                    // rectangle covers all three at full width, and the flow goes on in the third
                    // line, 50 pixels from the left.
                    const int lines = (w + avail - 1) / avail;
                    r = QRect(f.left, f.y, avail, lines * kLineHeight);
                    f.y += (lines - 1) * kLineHeight;
                    f.x = f.left + (w - (lines - 1) * avail);
                    f.lineH = kLineHeight;
                }
                // QRect's right() is the last pixel inside, hence the 1 added here and in the sums
                // below.
                f.maxX = std::max({f.maxX, r.right() + 1});
            }
            rects_.insert(it.n, r);
            z_.insert(it.n, top.z);
            if (top.kind == Inline && chars > 0) top.unionRect = top.unionRect.isNull() ? r : top.unionRect.united(r);
            continue;
        }
        if (!it.n->isElement()) continue;
        auto* e = static_cast<const THTMLElement*>(it.n);
        if (!it.exit) {
            if (isHidden(e)) continue;
            LayoutFrame& flow = frames[flowIndex];
            LayoutFrame f{};
            f.e = e;
            f.kind = Block;
            f.left = flow.left;
            f.right = flow.right;
            f.top = flow.y;
            f.fixedW = lengthOf(e, "width");
            f.fixedH = lengthOf(e, "height");
            f.z = top.z;
            const QString position = styleOf(e, "position");
            if (position == QLatin1String("absolute")) {
                f.kind = Absolute;
                // The containing block: the nearest positioned ancestor's box, else the page.
                QPoint origin(0, 0);
                for (auto fi = frames.rbegin(); fi != frames.rend(); ++fi)
                    if (fi->e && isPositioned(fi->e) && fi->kind != Inline) {
                        origin = QPoint(fi->left, fi->top);
                        break;
                    }
                f.left = origin.x() + THTMLStyle::pixels(styleOf(e, "left"));
                f.top = origin.y() + THTMLStyle::pixels(styleOf(e, "top"));
                // Without a width the box may run a full page width from its left edge; on exit it
                // shrinks to what the content used.
                f.right = f.left + (f.fixedW >= 0 ? f.fixedW : W);
                bool ok = false;
                const int z = styleOf(e, "z-index").toInt(&ok);
                // A z-index that is no integer, such as "auto", leaves the element at its parent's
                // level.
                f.z = ok ? z : top.z;
            } else if (e->isTag("html")) {
                f.left = 0;
                f.right = W;
                f.top = 0;
            } else if (e->isTag("body") || e->isTag("frameset")) {
                f.left = kBodyMargin;
                f.right = W - kBodyMargin;
                f.top = kBodyMargin;
            } else if (e->isTableCell() && top.kind == Row) {
                f.kind = Cell;
                // The row's width is shared equally: 600 pixels and 3 cells put them at 0, 200 and
                // 400. A cell's own width moves its right edge only, not the cells after it.
                const int width = std::max(top.right - top.left, 0) / std::max(top.cells, 1);
                f.left = top.left + top.cell * width;
                f.right = f.left + (f.fixedW >= 0 ? f.fixedW : width);
                f.top = top.top;
                ++top.cell;
            } else if (e->isTableRow()) {
                f.kind = Row;
                // Counted on entering the row, since the first cell already needs the number to
                // find its width.
                f.cells = int(e->cells().size());
            } else if (oneOf(e, {"img", "input", "button", "select", "textarea", "iframe", "object", "embed"})) {
                f.kind = Atomic;
            } else if (!e->prefix().isEmpty()
                       || !(THTMLTags::isBlock(e->localName()) || e->isTableSection() || e->isTableCaption()
                            || e->isTable())) {
                // Everything that is neither block nor table part is inline, and so is any element
                // with a namespace prefix, whatever its local name.
                f.kind = Inline;
                f.flow = flowIndex;
            }
            if (f.kind == Atomic) {
                static const struct {
                    const char* tag;
                    int w, h;
                } sizes[] = {{"img", 20, 20},       {"input", 150, 20},   {"button", 75, 20},   {"select", 100, 20},
                             {"textarea", 200, 40}, {"iframe", 300, 150}, {"object", 100, 100}, {"embed", 100, 100}};
                int w = 20, h = 20;
                for (const auto& s : sizes)
                    if (e->isTag(s.tag)) w = s.w, h = s.h;
                if (f.fixedW >= 0) w = f.fixedW;
                if (f.fixedH >= 0) h = f.fixedH;
                LayoutFrame& fl = frames[flowIndex];
                if (fl.x + w > fl.right && fl.x > fl.left) newLine(fl);
                QRect r(fl.x, fl.y, w, h);
                fl.x += w;
                fl.lineH = std::max(fl.lineH, h);
                fl.maxX = std::max(fl.maxX, r.right() + 1);
                rects_.insert(e, r);
                z_.insert(e, top.z);
                if (top.kind == Inline) top.unionRect = top.unionRect.isNull() ? r : top.unionRect.united(r);
                // What an atomic element holds is drawn by it, not laid out.
                e->walk([&](THTMLNode* n) {
                    // Text in here gets an empty rectangle, which textAtPoint passes over.
                    rects_.insert(n, QRect(r.topLeft(), QSize(0, 0)));
                    return true;
                });
                continue;
            }
            if (f.kind == Block || f.kind == Row) {
                if (!e->isTag("html") && !e->isTag("body") && !e->isTag("frameset")) {
                    newLine(flow);
                    // Read again because ending the line may have moved the flow down. The page's
                    // outer elements keep the fixed positions given above.
                    f.top = flow.y;
                    if (f.fixedW >= 0) f.right = f.left + f.fixedW;
                }
            }
            if (f.kind == Inline) {
                LayoutFrame& fl = frames[flowIndex];
                // Only the starting point, kept for an inline element that turns out empty; its
                // content advances the flow frame instead.
                f.x = fl.x;
                f.y = fl.y;
            } else {
                f.x = f.left;
                f.y = f.top;
                f.maxX = f.left;
                f.rowBottom = f.top;
            }
            frames.push_back(f);
            // Pushed before the children so that it is popped after the last of them. References
            // into frames may be stale once the frame is pushed, so none is used from here on.
            stack.push_back({e, true});
            pushChildren(e);
            continue;
        }
        // Leaving an element: its box, and the flow moves on.
        LayoutFrame f = frames.back();
        // All frames of descendants are gone by now, so the last one is this element's own. It is
        // copied first, and top must not be used after the pop.
        frames.pop_back();
        QRect r;
        if (f.kind == Inline) {
            // An empty inline element still gets a box one line high and no pixels wide. The box
            // is handed up so that enclosing inline elements cover it too.
            r = f.unionRect.isNull() ? QRect(f.x, f.y, 0, kLineHeight) : f.unionRect;
            LayoutFrame& parent = frames.back();
            if (parent.kind == Inline) parent.unionRect = parent.unionRect.isNull() ? r : parent.unionRect.united(r);
        } else {
            // A row's own y never moves, so its bottom comes from its cells. Other boxes add the
            // unfinished last line: with top 40, y 60 and a line of 20, the height is 40. A fixed
            // height wins over the content.
            const int contentBottom = f.kind == Row ? f.rowBottom : f.y + f.lineH;
            const int height = f.fixedH >= 0 ? f.fixedH : std::max(contentBottom - f.top, 0);
            const int width = f.kind == Absolute && f.fixedW < 0 ? std::max(f.maxX - f.left, 0) : f.right - f.left;
            r = QRect(f.left, f.top, width, height);
            LayoutFrame& parent = frames.back();
            if (f.kind == Cell) {
                // The tallest cell sets the row's height; the flow moves down only when the row
                // itself closes.
                parent.rowBottom = std::max(parent.rowBottom, r.top() + r.height());
            } else if (f.kind != Absolute) {
                // What follows starts on a fresh line under the box. An absolute box skips this,
                // so its siblings are laid out as if it weren't there.
                LayoutFrame& fl = parent.kind == Inline ? frames[parent.flow] : parent;
                fl.y = r.top() + r.height();
                fl.x = fl.left;
                fl.lineH = 0;
                fl.maxX = std::max(fl.maxX, r.right() + 1);
            }
        }
        // Shifted after the flow has moved on, so what follows keeps the place it would have had.
        if (styleOf(e, "position") == QLatin1String("relative"))
            r.translate(THTMLStyle::pixels(styleOf(e, "left")), THTMLStyle::pixels(styleOf(e, "top")));
        rects_.insert(e, r);
        z_.insert(e, f.z);
    }
    contentHeight_ = frames.front().y;
    for (const auto& c : doc.childNodes())
        if (c->isElement()) {
            QRect html = rects_.value(c.get());
            // Taken before the root is stretched to the viewport below, so a short document
            // reports its own height and not the window's.
            contentHeight_ = std::max(contentHeight_, html.bottom() + 1);
            rects_.insert(c.get(), QRect(0, 0, W, std::max(html.height(), viewportHeight)));
        }
}

THTMLElement* THTMLLayout::offsetParent(const THTMLElement* e) const
{
    for (THTMLElement* p = e->parentElement(); p; p = p->parentElement())
        if (isPositioned(p) || p->isTableCell() || p->isTable() || p->isBody()) return p;
    return nullptr;
}

// With an offset parent at (50, 80), an element at (60, 100) gives (10, 20). Under the body the
// page coordinates are kept, margin included.
QRect THTMLLayout::offsetRect(const THTMLElement* e) const
{
    QRect r = rectOf(e);
    THTMLElement* p = offsetParent(e);
    if (p && !p->isBody()) r.translate(-rectOf(p).topLeft());
    return r;
}

// The size reaches from the element's own top left corner to the furthest right and bottom edge of
// anything inside, so content running out of a fixed height counts in full.
QSize THTMLLayout::scrollSize(const THTMLElement* e) const
{
    const QRect own = rectOf(e);
    QRect all = own;
    e->walk([&](THTMLNode* n) {
        if (rects_.contains(n) && !rects_.value(n).isEmpty()) all = all.united(rects_.value(n));
        return true;
    });
    return QSize(all.right() + 1 - own.left(), all.bottom() + 1 - own.top());
}

// The highest z under the point wins, and on equal z the element visited later. The whole tree has
// to be walked, as a later element may still lie on top; null means no element holds the point.
THTMLElement* THTMLLayout::elementFromPoint(QPoint page) const
{
    THTMLElement* best = nullptr;
    int bestZ = 0;
    doc_.walk([&](THTMLNode* n) {
        if (!n->isElement() || !rects_.contains(n)) return true;
        if (!rects_.value(n).contains(page)) return true;
        const int z = z_.value(n);
        if (!best || z >= bestZ) {
            best = static_cast<THTMLElement*>(n);
            bestZ = z;
        }
        return true;
    });
    return best;
}

// Looks for text right under the point and, on the way, notes the last text that ends left of it
// at the same height, for callers that accept the end of a line. offset is set only when a node is
// returned.
THTMLNode* THTMLLayout::textAtPoint(QPoint page, const THTMLElement* within, bool afterEndOfLine, int& offset) const
{
    THTMLNode* found = nullptr;
    THTMLNode* lineEnd = nullptr;
    const THTMLNode* root = within ? static_cast<const THTMLNode*>(within) : &doc_;
    root->walk([&](THTMLNode* n) {
        if (n->nodeType() != ntText || !rects_.contains(n)) return true;
        const QRect r = rects_.value(n);
        if (r.isEmpty()) return true;
        if (r.contains(page)) {
            found = n;
            return false;
        }
        if (page.y() >= r.top() && page.y() <= r.bottom() && page.x() > r.right()) lineEnd = n;
        return true;
    });
    if (found) {
        const QRect r = rectOf(found);
        const int line = (page.y() - r.top()) / kLineHeight;
        const int perLine = std::max(r.width() / kCharWidth, 1);
        // Half a character is added to round to the nearest gap between characters. With 10
        // characters to a line, a point 3.6 characters into the second line gives 10 + 4 = 14.
        const int c = line * perLine + (page.x() - r.left() + kCharWidth / 2) / kCharWidth;
        const bool drop = leadDropped_.contains(found);
        // The clamp is needed because the rectangle also covers the unused rest of the last line.
        // The collapsed position is then turned back into an offset in the node's own text.
        offset = originalIndex(found->nodeValue(), std::clamp(c, 0, collapsedLength(found->nodeValue(), drop)), drop);
        return found;
    }
    if (afterEndOfLine && lineEnd) {
        offset = int(lineEnd->nodeValue().size());
        return lineEnd;
    }
    return nullptr;
}

// Goes the opposite way to textAtPoint: collapsed position 14 with 10 characters to a line lands
// in the second line, 4 characters in. For a node that isn't text the caret stands at its top left
// corner.
QRect THTMLLayout::caretRect(const THTMLNode* text, int offset) const
{
    const QRect r = rectOf(text);
    if (text->nodeType() != ntText) return QRect(r.topLeft(), QSize(1, kLineHeight));
    const int perLine = std::max(r.width() / kCharWidth, 1);
    const int c = collapsedIndex(text->nodeValue(), offset, leadDropped_.contains(text));
    const int line = c / perLine;
    return QRect(r.left() + (c - line * perLine) * kCharWidth, r.top() + line * kLineHeight, 1, kLineHeight);
}
