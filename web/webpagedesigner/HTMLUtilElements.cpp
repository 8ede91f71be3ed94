// The designer's tests of elements, the links between a container and the
// view-linked document it shows, the growth of positioned containers round
// their content, and the main form.
#include "webpagedesigner/HTMLUtil.h"

#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// ---- element tests ----

bool EqualElements(const THTMLElement* A, const THTMLElement* B) { return A == B; }
// Null is accepted here and in the tests that follow and counts as no match, so callers can pass
// the result of a lookup directly.
bool IsBody(const THTMLElement* E) { return E && E->isTag("body"); }
bool IsDiv(const THTMLElement* E) { return E && E->isTag("div"); }
bool HasLayout(const THTMLElement* E) { return E && THTMLLayout::hasLayout(E); }

// Parts of a table are not selected on their own, even though they have layout: a TD is refused
// because its parent is a row, while an image inside that TD is accepted if it has layout.
bool IsSelectableControl(const THTMLElement* E)
{
    if (!HasLayout(E)) return false;
    const THTMLElement* p = E->parentElement();
    return !(p && (p->isTable() || p->isTableSection() || p->isTableRow()));
}

// A table cell places its content in the flow. Of the containers IsHtmlDropContainer accepts, that
// leaves the divs with layout to support the grid.
bool IsHtmlDropContainerSupportingGridLayout(const THTMLElement* E) { return E && !E->isTableCell(); }

// SupportsGridLayout is written only when the answer is true; otherwise the caller's value stays,
// so it should be initialised beforehand.
bool IsHtmlDropContainer(THTMLElement* E, bool& SupportsGridLayout)
{
    if (!E) return false;
    const bool container = E->isTableCell() || (IsDiv(E) && HasLayout(E));
    if (container) SupportsGridLayout = IsHtmlDropContainerSupportingGridLayout(E);
    return container;
}

bool IsAbsoluteElement(THTMLElement* E)
{
    return E && E->style().position().compare(QLatin1String("absolute"), Qt::CaseInsensitive) == 0;
}

// A form that is positioned absolutely is treated as an object placed on the page and not as the
// form that encloses its content.
bool IsMainForm(THTMLElement* E) { return E && E->isTag("form") && !IsAbsoluteElement(E); }

// The first match in document order wins. The result is null when the page has no such form, and
// the pointer is not owned by the caller.
THTMLElement* FindMainForm(TWebBrowserEx* WebBrowserEx)
{
    if (!WebBrowserEx) return nullptr;
    for (THTMLElement* f : WebBrowserEx->Document()->getElementsByTagName(QStringLiteral("FORM")))
        if (IsMainForm(f)) return f;
    return nullptr;
}

bool HasGridPositioning(const THTMLElement* E)
{
    return E && IsGridPositioning(E->getAttribute(QStringLiteral("ms_positioning")));
}

// The walk starts at the parent, so E itself is not a candidate. The body ends it and supports the
// grid whatever IsDropContainer would say. An empty IsDropContainer means the standard test: for
// an image in a TD the cell is returned, with SupportsGridLayout false.
THTMLElement* GetParentDropContainer(THTMLElement* E, bool& SupportsGridLayout,
                                     const TIsDropContainerFunc& IsDropContainer)
{
    for (THTMLElement* p = E ? E->parentElement() : nullptr; p; p = p->parentElement()) {
        if (IsBody(p)) {
            SupportsGridLayout = true;
            return p;
        }
        if (IsDropContainer ? IsDropContainer(p, SupportsGridLayout) : IsHtmlDropContainer(p, SupportsGridLayout))
            return p;
    }
    return nullptr;
}

// ---- drop-container links ----

namespace {

const QString kDropContainerParent = QStringLiteral("DropContainerParent");
const QString kDropContainerOwner = QStringLiteral("DropContainerOwner");

// The expandos hold the element weakly: a link to an element that has gone
// reads as no link.
void setLink(THTMLElement* E, const QString& name, THTMLElement* target)
{
    if (!E) return;
    // A null target removes the link, so the setters below also serve for clearing.
    if (!target) {
        E->removeAttribute(name, 1);
        return;
    }
    const std::weak_ptr<THTMLNode> weak = target->self();
    E->setAttribute(name, QVariant::fromValue(weak), 1);
}

THTMLElement* getLink(THTMLElement* E, const QString& name)
{
    if (!E) return nullptr;
    const QVariant v = E->getAttribute(name, 1);
    // A missing attribute, or one holding something else such as text, does not convert and reads
    // as no link.
    if (!v.canConvert<std::weak_ptr<THTMLNode>>()) return nullptr;
    // The lock lasts until this function returns. After that the pointer is valid only while
    // something else, such as the document, keeps the element alive.
    const auto node = v.value<std::weak_ptr<THTMLNode>>().lock();
    return node && node->isElement() ? static_cast<THTMLElement*>(node.get()) : nullptr;
}

} // namespace

void SetDropContainerElementsParent(THTMLElement* E, THTMLElement* Parent) { setLink(E, kDropContainerParent, Parent); }
THTMLElement* GetDropContainerElementsParent(THTMLElement* E) { return getLink(E, kDropContainerParent); }
void SetDropContainerElementOwner(THTMLElement* E, THTMLElement* Owner) { setLink(E, kDropContainerOwner, Owner); }
THTMLElement* GetDropContainerElementOwner(THTMLElement* E) { return getLink(E, kDropContainerOwner); }

// ---- container growth ----

namespace {

// Growing changes sizes and reports resizes, which could lead back into the functions below. They
// test this flag and return at once while a growth is under way.
bool growing = false;

// Clears the growth flag however the growth ends.
struct TGrowthGuard {
    TGrowthGuard() { growing = true; }
    ~TGrowthGuard() { growing = false; }
};

// Grows Container round an absolutely positioned Element and leaves the body as it is. A null
// Container is looked up from Element. It does not test the growth flag, which lets it call itself
// for the parents while the flag is set.
void growOnce(TWebBrowserEx* browser, THTMLElement* Container, THTMLElement* Element,
              const TIsDropContainerFunc& IsDropContainer, bool GrowParents)
{
    if (!IsAbsoluteElement(Element)) return;
    bool grid = false;
    if (!Container) Container = GetParentDropContainer(Element, grid, IsDropContainer);
    if (!Container || IsBody(Container)) return;
    const QRect e = browser->getBoundingClientRect(Element);
    const QRect c = browser->getBoundingClientRect(Container);
    // QRect's right() is one short of the edge.
    const int eRight = e.x() + e.width(), eBottom = e.y() + e.height();
    const int cRight = c.x() + c.width(), cBottom = c.y() + c.height();
    THTMLStyle cs = Container->style();
    THTMLStyle es = Element->style();
    // The width is measured from the container's left edge to the element's right one. With a
    // container at x 10, 100 wide, and an element at x 80, 50 wide, the edges are 110 and 130, and
    // the width becomes 130 - 10 = 120.
    if (eRight > cRight) {
        cs.setPixelWidth(eRight - c.left());
        FireResizeEvent(Container);
    }
    if (eBottom > cBottom) {
        cs.setPixelHeight(eBottom - c.top());
        FireResizeEvent(Container);
    }
    const bool absolute = IsAbsoluteElement(Container);
    // Growing to the left or upwards means moving the container, which is done only when it is
    // positioned absolutely. Others grow to the right and downwards alone.
    if (absolute) {
        if (e.left() < c.left()) {
            const int d = c.left() - e.left();
            cs.setPixelLeft(cs.pixelLeft() - d);
            // The rectangles date from before the changes above, so the maximum brings in any
            // growth to the right. With a container from 50 to 150 and an element from 30 to 70, d
            // is 20: left moves back by 20 and the width becomes 150 + 20 - 50 = 120, which keeps
            // the right edge at 150.
            cs.setPixelWidth(std::max(cRight, eRight) + d - c.left());
            FireResizeEvent(Container);
            // The element's offset counts from the container, which has just moved by d. Adding d
            // keeps the element where it was on the page.
            es.setPixelLeft(int(es.posLeft()) + d);
        }
        if (e.top() < c.top()) {
            const int d = c.top() - e.top();
            cs.setPixelTop(cs.pixelTop() - d);
            cs.setPixelHeight(std::max(cBottom, eBottom) + d - c.top());
            FireResizeEvent(Container);
            es.setPixelTop(int(es.posTop()) + d);
        }
    }
    // The container takes the element's place, and its own container is looked up and measured
    // afresh. The climb ends at the body, or at a container that is not positioned absolutely.
    if (GrowParents && absolute) growOnce(browser, nullptr, Container, IsDropContainer, true);
}

} // namespace

// Counts the resize in the element's runtime style. A missing entry reads as 0, so the first call
// stores 1.
void FireResizeEvent(THTMLElement* E)
{
    if (!E) return;
    auto& rt = E->runtimeStyle();
    rt.insert(QStringLiteral("onresize.count"), rt.value(QStringLiteral("onresize.count")).toInt() + 1);
}

void GrowContainerToFitElement(TWebBrowserEx* WebBrowserEx, THTMLElement* Container, THTMLElement* Element,
                               const TIsDropContainerFunc& IsDropContainer, bool GrowParents)
{
    if (growing || !WebBrowserEx) return;
    TGrowthGuard guard;
    growOnce(WebBrowserEx, Container, Element, IsDropContainer, GrowParents);
}

// Only the outermost absolute items matter, as a container that holds those also holds the ones
// between them.
void GrowContainerToFitRange(TWebBrowserEx* WebBrowserEx, THTMLElement* Container, const TControlRange* Range,
                             const TIsDropContainerFunc& IsDropContainer, bool GrowParents)
{
    // The flag is tested but not set here. GrowContainerToFitElement sets it for each call and
    // would return at once if it were already set.
    if (growing || !WebBrowserEx || !Range) return;
    // The extreme items first: bottom-most, right-most, left-most, top-most,
    // each element once (the first item wins ties).
    THTMLElement *right = nullptr, *bottom = nullptr, *left = nullptr, *top = nullptr;
    QRect rr, rb, rl, rt;
    for (int i = 0; i < Range->length(); ++i) {
        THTMLElement* e = Range->item(i);
        if (!IsAbsoluteElement(e)) continue;
        const QRect r = WebBrowserEx->getBoundingClientRect(e);
        if (!right || r.right() > rr.right()) right = e, rr = r;
        if (!bottom || r.bottom() > rb.bottom()) bottom = e, rb = r;
        if (!left || r.left() < rl.left()) left = e, rl = r;
        if (!top || r.top() < rt.top()) top = e, rt = r;
    }
    std::vector<THTMLElement*> done;
    for (THTMLElement* e : {bottom, right, left, top}) {
        // One element can be outermost on several sides; a single call already deals with all four
        // edges.
        if (!e || std::find(done.begin(), done.end(), e) != done.end()) continue;
        done.push_back(e);
        GrowContainerToFitElement(WebBrowserEx, Container, e, IsDropContainer, GrowParents);
    }
}

void GrowContainerToFitSelected(TWebBrowserEx* WebBrowserEx, THTMLElement* Container,
                                const TIsDropContainerFunc& IsDropContainer)
{
    // Applies to a selection of controls; a text selection has no items to grow round.
    if (growing || !WebBrowserEx || WebBrowserEx->SelectionType() != stControl) return;
    const auto range = WebBrowserEx->SelectionControls();
    GrowContainerToFitRange(WebBrowserEx, Container, range.get(), IsDropContainer, true);
}

void GrowContainerAfterResize(TWebBrowserEx* WebBrowserEx, THTMLElement* E, const TIsDropContainerFunc& IsDropContainer)
{
    if (growing || !WebBrowserEx || !E) return;
    // Every descendant the range takes; the others are skipped.
    TControlRange range(WebBrowserEx);
    // GrowParents is false in the call below: E alone is fitted to its content, and its own
    // containers keep their size.
    for (THTMLElement* d : E->all()) range.add(d);
    GrowContainerToFitRange(WebBrowserEx, E, &range, IsDropContainer, false);
}

bool IsValidDropTarget(TWebBrowserEx*, THTMLElement* E)
{
    if (!E || !E->canHaveChildren()) return false;
    // These hold text or options, not dropped elements, so they are refused even if they report
    // that they can have children.
    if (E->isTag("input") || E->isTag("select") || E->isTag("textarea")) return false;
    return IsBody(E) || GetIsEditableElement(E);
}

// ---- pointers and the main form ----

void MoveInsideFormTag(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer)
{
    // Without a main form there is no inside to move to, and the pointer stays where it is.
    THTMLElement* form = FindMainForm(WebBrowserEx);
    if (!form || !Pointer || !Pointer->IsPositioned()) return;
    auto p = WebBrowserEx->MarkupServices().CreateMarkupPointer();
    // The first mark stands just behind the form's start tag, the second just before its end tag.
    // A pointer left of the first or right of the second is moved onto that mark, and one in
    // between stays. A comparison that fails moves nothing.
    p->MoveAdjacentToElement(form, ELEM_ADJ_AfterBegin);
    bool before = false;
    if (kx::web::Succeeded(Pointer->IsLeftOf(p.get(), before)) && before) {
        Pointer->MoveToPointer(p.get());
        return;
    }
    p->MoveAdjacentToElement(form, ELEM_ADJ_BeforeEnd);
    bool after = false;
    if (kx::web::Succeeded(Pointer->IsRightOf(p.get(), after)) && after) Pointer->MoveToPointer(p.get());
}
