// Where elements stand: rectangles and offsets across the documents the
// page shows in its frames, conversions between screen, client and content
// points, and the list of drop-container rectangles a drag hit-tests.
#include "webpagedesigner/HTMLUtil.h"

#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <QTextBrowser>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// Answers where an element, a point or a drop target stands, both in the page's own document and
// in documents shown inside its elements. The browser's layout serves the page itself, while a
// framed document is laid out afresh in its host element's box, so the rectangle routines recurse
// from a document to its host until they reach the page. The offset routines share one upward walk
// that turns a point into an offset from an element. The container list is filled by Populate,
// must be refilled when the page's layout changes, and shifts itself for body scrolling before
// each lookup.
THTMLElement* GetElementOfViewLinkDocument(TWebBrowserEx* WebBrowserEx, const THTMLDocument* Doc)
{
    if (!WebBrowserEx || !Doc || Doc == WebBrowserEx->Document().get()) return nullptr;
    for (const auto& f : WebBrowserEx->Frames())
        if (f.Document.get() == Doc) return f.Element;
    return nullptr;
}

namespace {

// A view-linked document laid out in the box of the element showing it.
std::shared_ptr<THTMLLayout> frameLayout(TWebBrowserEx* b, const THTMLElement* host, const THTMLDocument* doc)
{
    // Without a host the box is a null rectangle, so the layout gets the minimum size of 1 by 1.
    // CalcElementRect comes back here for the host's own document when frames are nested, and
    // nothing is cached on this path.
    const QRect box = host ? CalcElementRect(b, host) : QRect();
    return std::make_shared<THTMLLayout>(*doc, std::max(box.width(), 1), std::max(box.height(), 1));
}

bool inOwnDocument(TWebBrowserEx* b, const THTMLElement* e) { return e->ownerDocument() == b->Document(); }

// The element's offset rectangle (relative to its offset parent).
QRect offsetRectOf(TWebBrowserEx* b, const THTMLElement* e)
{
    if (inOwnDocument(b, e)) return b->Layout().offsetRect(e);
    auto doc = e->ownerDocument();
    if (!doc) return QRect();
    return frameLayout(b, GetElementOfViewLinkDocument(b, doc.get()), doc.get())->offsetRect(e);
}

// An element's scroll offset: only bodies scroll here.
QPoint scrollOf(TWebBrowserEx* b, const THTMLElement* e)
{
    // A framed document's body counts as unscrolled, so callers may add this for the body of
    // whichever document they are in.
    return IsBody(e) && inOwnDocument(b, e) ? b->BodyScroll() : QPoint();
}

// The walk of the offset routines, from E up to (and, through the drop
// container owners when asked, past) the body.
void offsetWalk(TWebBrowserEx* b, THTMLElement* E, bool throughOwners, int& X, int& Y)
{
    // Scroll is added and offsets are subtracted, which turns a view point into an offset inside
    // E. Take the point (100, 80), an absolute E at offset (30, 20) in the body and the body
    // scrolled down by 50: X is 100 - 30 = 70 and Y is 80 - 20 + 50 = 110.
    THTMLElement* first = E;
    for (THTMLElement* el = E; el;) {
        const QPoint s = scrollOf(b, el);
        X += s.x();
        Y += s.y();
        // The starting element counts whatever its positioning. Further up only absolute elements
        // do, because an offset rectangle is already measured from the offset parent and adding
        // the static ancestors between would count their distance twice.
        if (el == first || IsAbsoluteElement(el)) {
            const QRect o = offsetRectOf(b, el);
            X -= o.left();
            Y -= o.top();
        }
        if (IsBody(el)) {
            if (!throughOwners) break;
            // The owner lies in the document outside, so the walk goes on there with that
            // document's offsets and scroll. A null owner ends the loop.
            el = GetDropContainerElementOwner(el);
            continue;
        }
        el = el->parentElement();
    }
}

} // namespace

// The result is in the view of the element's own document: scrolled client coordinates for the
// page, the frame's own layout for a framed document. Callers that need page coordinates must add
// the host's position themselves. A document with no host gives a null rectangle.
QRect CalcElementRect(TWebBrowserEx* WebBrowserEx, const THTMLElement* E)
{
    if (!WebBrowserEx || !E) return QRect();
    if (inOwnDocument(WebBrowserEx, E)) return WebBrowserEx->getBoundingClientRect(E);
    auto doc = E->ownerDocument();
    THTMLElement* host = doc ? GetElementOfViewLinkDocument(WebBrowserEx, doc.get()) : nullptr;
    if (!host) return QRect();
    return frameLayout(WebBrowserEx, host, doc.get())->rectOf(E);
}

QRect CalcElementClientRect(TWebBrowserEx* WebBrowserEx, THTMLElement* E)
{
    if (!WebBrowserEx || !E) return QRect();
    QRect r = CalcElementRect(WebBrowserEx, E);
    auto doc = E->ownerDocument();
    if (!doc) return r;
    // Only the page's own body has a scroll here. A framed element therefore gains it once, when
    // the recursion below reaches a host in the page, and not once per frame.
    if (THTMLElement* body = doc->body()) r.translate(scrollOf(WebBrowserEx, body));
    // A frame's document: moved by where its frame stands, up the frames.
    if (THTMLElement* host = GetElementOfViewLinkDocument(WebBrowserEx, doc.get()))
        r.translate(CalcElementClientRect(WebBrowserEx, host).topLeft());
    return r;
}

// X and Y keep their old values when the browser or E is null. With Relative given the result is
// E's place inside it: E at (120, 90) and an absolute Relative at (100, 60) in an unscrolled body
// give (20, 30). The walk stops at the first body, so both elements should share a document.
void CalcElementAbsoluteOffset(TWebBrowserEx* WebBrowserEx, THTMLElement* E, THTMLElement* Relative, int& X, int& Y)
{
    if (!WebBrowserEx || !E) return;
    const QRect r = CalcElementRect(WebBrowserEx, E);
    X = r.left();
    Y = r.top();
    offsetWalk(WebBrowserEx, Relative ? Relative : E, false, X, Y);
}

// Unlike CalcElementAbsoluteOffset this walk passes through the owners of nested containers, so a
// point in the page's viewport can be brought down into a container shown inside an element.
void OffsetFromClientPos(TWebBrowserEx* WebBrowserEx, THTMLElement* E, QPoint Point, int& X, int& Y)
{
    if (!WebBrowserEx || !E) return;
    X = Point.x();
    Y = Point.y();
    offsetWalk(WebBrowserEx, E, true, X, Y);
}

QPoint ScreenToClient(TWebBrowserEx* WebBrowserEx, QPoint Screen)
{
    // The viewport is the origin, not the view widget, whose frame would shift the point. Without
    // a view the point comes back unchanged.
    const QWidget* w = WebBrowserEx && WebBrowserEx->View() ? WebBrowserEx->View()->viewport() : nullptr;
    return w ? w->mapFromGlobal(Screen) : Screen;
}

QPoint ClientToScreen(TWebBrowserEx* WebBrowserEx, QPoint Client)
{
    const QWidget* w = WebBrowserEx && WebBrowserEx->View() ? WebBrowserEx->View()->viewport() : nullptr;
    return w ? w->mapToGlobal(Client) : Client;
}

void OffsetFromScreenPos(TWebBrowserEx* WebBrowserEx, THTMLElement* E, int ScreenX, int ScreenY, int& X, int& Y)
{
    if (!WebBrowserEx || !E) return;
    const QPoint client = ScreenToClient(WebBrowserEx, QPoint(ScreenX, ScreenY));
    const QPoint content = WebBrowserEx->TransformGlobalToContent(E, client);
    X = content.x();
    Y = content.y();
}

// ---- TContainerRects ----

TContainerRects::TContainerRects(TWebBrowserEx* AWebBrowserEx) : WebBrowserEx(AWebBrowserEx) {}
TContainerRects::~TContainerRects() = default;

bool TContainerRects::IsDropContainer(THTMLElement* HTMLElement, bool& SupportsGridLayout)
{
    return IsHtmlDropContainer(HTMLElement, SupportsGridLayout);
}

// A framed document is laid out once per Populate, however many of its elements are visited, and
// Host matters only on that first call. The cache or the browser keeps ownership of the result,
// and WebBrowserEx must not be null.
const THTMLLayout* TContainerRects::layoutOf(THTMLElement* Host, const THTMLDocument* Doc)
{
    if (Doc == WebBrowserEx->Document().get()) return &WebBrowserEx->Layout();
    auto& l = FLayouts[Doc];
    if (!l) l = frameLayout(WebBrowserEx, Host, Doc);
    return l.get();
}

// Rebuilds the list depth first with an explicit stack. Containers inside another come before it
// and front-most siblings before those behind, so the first rectangle that holds a point belongs
// to the innermost, front-most target. The body itself is never an entry.
void TContainerRects::Populate(const TControlRange* ExcludeRange)
{
    FList.clear();
    FLayouts.clear();
    if (!WebBrowserEx) return;
    THTMLElement* body = WebBrowserEx->Document()->body();
    if (!body) return;
    // This scroll is the baseline the rectangles are measured against; correctForScroll moves them
    // by the difference from it.
    const QPoint scroll = WebBrowserEx->BodyScroll();
    FBodyScrollLeft = scroll.x();
    FBodyScrollTop = scroll.y();
    std::vector<THTMLElement*> excluded;
    for (int i = 0; ExcludeRange && i < ExcludeRange->length(); ++i) excluded.push_back(ExcludeRange->item(i));
    auto isExcluded = [&](THTMLElement* e) {
        return std::any_of(excluded.begin(), excluded.end(), [e](THTMLElement* x) { return x && x->contains(e); });
    };

    // One level of the walk: an element's children sorted front-most first,
    // and the element's own entry, added once its descendants are.
    struct TLevel {
        TContainerRect Self;
        bool HasSelf = false;
        std::vector<TContainerRect> Children;
        size_t Next = 0;
        QPoint Offset; // of rectangles of a view-linked document
    };
    auto listChildren = [&](THTMLElement* el, QPoint offset, TLevel& level) {
        THTMLElement* source = el;
        // The children may live in another document, and their rectangles then start at that
        // document's corner. For an element at (100, 50) showing a document, in which a nested one
        // stands at (10, 20), a child at (5, 5) ends up at (115, 75).
        if (THTMLElement* inner = GetDropContainerElementsParent(el)) {
            source = inner;
            // Nested frames: el's rectangle is in its own document's view,
            // which offset already places.
            offset += CalcElementRect(WebBrowserEx, el).topLeft();
        }
        level.Offset = offset;
        auto doc = source->ownerDocument();
        if (!doc) return;
        const bool own = doc == WebBrowserEx->Document();
        THTMLElement* host = own ? nullptr : GetElementOfViewLinkDocument(WebBrowserEx, doc.get());
        // The document is not among the browser's frames, so the element being listed serves as
        // the box to lay it out in.
        if (!own && !host) host = el;
        const THTMLLayout* layout = layoutOf(host, doc.get());
        for (THTMLElement* child : source->children()) {
            if (isExcluded(child)) continue;
            TContainerRect r;
            r.HTMLElement = std::static_pointer_cast<THTMLElement>(child->self());
            bool grid = false;
            r.IsTarget = IsDropContainer(child, grid) && child->isContentEditable();
            r.ZIndex = child->style().zIndex();
            // Children that are no targets get no rectangle but stay in the level, because their
            // descendants may be targets.
            if (r.IsTarget) {
                r.Rect = own ? WebBrowserEx->getBoundingClientRect(child) : layout->rectOf(child);
                r.Rect.translate(offset);
            }
            level.Children.push_back(std::move(r));
        }
        // The sort is stable, so siblings of equal ZIndex keep document order and the earlier one
        // is hit first.
        std::stable_sort(level.Children.begin(), level.Children.end(),
                         [](const TContainerRect& a, const TContainerRect& b) { return a.ZIndex > b.ZIndex; });
    };

    std::vector<TLevel> stack(1);
    listChildren(body, QPoint(), stack.back());
    while (!stack.empty()) {
        TLevel& top = stack.back();
        if (top.Next < top.Children.size()) {
            // Child and offset are copied because push_back below may reallocate the stack and
            // leave top dangling. Nothing may touch top after that push.
            TContainerRect child = top.Children[top.Next++];
            const QPoint offset = top.Offset;
            TLevel next;
            next.Self = child;
            next.HasSelf = true;
            listChildren(child.HTMLElement.get(), offset, next);
            stack.push_back(std::move(next));
            continue;
        }
        if (top.HasSelf && top.Self.IsTarget) FList.push_back(std::move(top.Self));
        stack.pop_back();
    }
}

void TContainerRects::correctForScroll()
{
    if (FDoNotAdjust || FAdjustingRects || !WebBrowserEx) return;
    FAdjustingRects = true;
    const QPoint scroll = WebBrowserEx->BodyScroll();
    // Content moves against the scroll: scrolling from 0 to 30 gives dy = -30, and a rectangle at
    // y 100 moves to 70. Storing the new scroll makes a second call without scrolling do nothing.
    const int dx = FBodyScrollLeft - scroll.x(), dy = FBodyScrollTop - scroll.y();
    if (dx || dy) {
        for (TContainerRect& r : FList) r.Rect.translate(dx, dy);
        FBodyScrollLeft = scroll.x();
        FBodyScrollTop = scroll.y();
    }
    FAdjustingRects = false;
}

const TContainerRect& TContainerRects::GetRect(int I)
{
    correctForScroll();
    // An index out of range throws, a negative one too, since the cast makes it huge. The
    // reference holds until the next Populate.
    return FList.at(size_t(I));
}

THTMLElement* TContainerRects::ElementFromClientPos(QPoint Client)
{
    correctForScroll();
    // The search itself corrects nothing more.
    FDoNotAdjust = true;
    THTMLElement* found = nullptr;
    // List order decides between overlapping rectangles. The pointer returned is kept alive by its
    // list entry, and a point outside every rectangle gives null.
    for (int i = 0; i < Count() && !found; ++i)
        if (GetRect(i).Rect.contains(Client)) found = FList[size_t(i)].HTMLElement.get();
    FDoNotAdjust = false;
    return found;
}

THTMLElement* TContainerRects::ElementFromScreenPos(int ScreenX, int ScreenY)
{
    return ElementFromClientPos(ScreenToClient(WebBrowserEx, QPoint(ScreenX, ScreenY)));
}
