// Pointers and the caret kept inside the page's main form, where flow
// markup goes, the way up to a parent control, and absolute addresses the
// control resolved written back relative to the page.
#include "webpagedesigner/HTMLUtil.h"

#include "webpagedesigner/HTMLBaseFrame.h"
#include "webpagedesigner/HTMLDesignerIntf.h"

#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <QDir>
#include <QUrl>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using kx::web::Succeeded;

// Keeps insertion points and the caret within the page's main form, moves the selection up to a
// parent control, and turns absolute link and image addresses into relative ones. The form
// routines work on markup pointers: a copy is moved first, and the caret follows only once the new
// position is known. Moving up climbs parent elements and passes from a framed document to the
// element showing it. The address part compares scheme and authority before it computes a path,
// and an empty result means the address stays as it is.
void MoveInsideFormTagIfBetweenFormAndBody(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer)
{
    THTMLElement* form = FindMainForm(WebBrowserEx);
    THTMLElement* body = WebBrowserEx ? WebBrowserEx->Document()->body() : nullptr;
    if (!form || !body || !Pointer || !Pointer->IsPositioned()) return;
    auto& ms = WebBrowserEx->MarkupServices();
    auto inside = ms.CreateMarkupPointer();
    inside->MoveAdjacentToElement(form, ELEM_ADJ_AfterBegin);
    bool before = false;
    if (Succeeded(Pointer->IsLeftOf(inside.get(), before)) && before) {
        // Only the gap between the body's start and the form: one character
        // on from the body's start is not left of the form's start tag.
        auto formStart = ms.CreateMarkupPointer();
        formStart->MoveAdjacentToElement(form, ELEM_ADJ_BeforeBegin);
        auto p = ms.CreateMarkupPointer();
        p->MoveAdjacentToElement(body, ELEM_ADJ_AfterBegin);
        // An empty body has no character to step over, so the pointer goes to the body's end
        // instead.
        if (p->MoveUnit(MOVEUNIT_NEXTCHAR) != kx::web::S_OK) p->MoveAdjacentToElement(body, ELEM_ADJ_BeforeEnd);
        bool left = false;
        // This tests whether anything stands before the form. With the text "ab" there, p stops
        // after "a", still left of the form, and Pointer stays where it is. With nothing there, p
        // is no longer left of the form and Pointer goes to just after the form's start tag.
        if (Succeeded(p->IsLeftOf(formStart.get(), left)) && !left) Pointer->MoveToPointer(inside.get());
        return;
    }
    // The mirror case at the form's end: one character back from the body's end must not be right
    // of the form's end tag, or content follows the form and Pointer stays.
    inside->MoveAdjacentToElement(form, ELEM_ADJ_BeforeEnd);
    bool after = false;
    if (Succeeded(Pointer->IsRightOf(inside.get(), after)) && after) {
        auto formEnd = ms.CreateMarkupPointer();
        formEnd->MoveAdjacentToElement(form, ELEM_ADJ_AfterEnd);
        auto p = ms.CreateMarkupPointer();
        p->MoveAdjacentToElement(body, ELEM_ADJ_BeforeEnd);
        if (p->MoveUnit(MOVEUNIT_PREVCHAR) != kx::web::S_OK) p->MoveAdjacentToElement(body, ELEM_ADJ_AfterBegin);
        bool right = false;
        if (Succeeded(p->IsRightOf(formEnd.get(), right)) && !right) Pointer->MoveToPointer(inside.get());
    }
}

// Acts only when the caret's scope is the body itself; a caret in any deeper element is left
// alone. Moved becomes true once the caret has been placed, even if the position turned out to be
// the same.
void MoveCaretInsideFormTag(TWebBrowserEx* WebBrowserEx, bool& Moved)
{
    Moved = false;
    if (!WebBrowserEx) return;
    auto caret = WebBrowserEx->Caret();
    if (!caret || !caret->IsPositioned() || !IsBody(caret->CurrentScope())) return;
    auto p = WebBrowserEx->MarkupServices().CreateMarkupPointer();
    // A separate pointer takes the move, so the caret is untouched until the display pointer has
    // accepted the position.
    p->MoveToPointer(caret.get());
    MoveInsideFormTagIfBetweenFormAndBody(WebBrowserEx, p.get());
    // The caret keeps its visibility; a failed move leaves it where it was.
    const bool visible = WebBrowserEx->CaretVisible();
    auto dp = WebBrowserEx->CreateDisplayPointer();
    dp->SetDisplayGravity(DISPLAY_GRAVITY_NextLine);
    if (!Succeeded(dp->MoveToMarkupPointer(p.get()))) return;
    if (!Succeeded(WebBrowserEx->MoveCaretToPointer(dp->At.get()))) return;
    // Puts back the visibility read before the move.
    visible ? WebBrowserEx->ShowCaret() : WebBrowserEx->HideCaret();
    Moved = true;
}

// Pointer receives the place for flow markup: after the selected flow controls, or at the caret
// when no controls are selected. It throws if there is no body to fall back on or the caret cannot
// be followed.
void GetFlowElementInsertionPoint(TWebBrowserEx* WebBrowserEx, TMarkupPointer* Pointer)
{
    if (!WebBrowserEx || !Pointer) return;
    auto& ms = WebBrowserEx->MarkupServices();
    if (WebBrowserEx->SelectionType() == stControl) {
        // The flow control whose end stands furthest right.
        const auto range = WebBrowserEx->SelectionControls();
        TMarkupPointer::Ptr best;
        for (int i = 0; i < range->length(); ++i) {
            THTMLElement* e = range->item(i);
            // Absolute controls are passed over because their place on the page says nothing about
            // the flow.
            if (IsAbsoluteElement(e)) continue;
            auto after = ms.CreateMarkupPointer();
            if (!Succeeded(after->MoveAdjacentToElement(e, ELEM_ADJ_AfterEnd))) continue;
            bool right = false;
            // Ends are compared by their place in the markup, so the order in which the controls
            // were selected does not matter. The first usable end is taken unconditionally, as
            // there is nothing to compare it with.
            if (!best || (Succeeded(after->IsRightOf(best.get(), right)) && right)) best = after;
        }
        if (best) {
            Pointer->MoveToPointer(best.get());
        } else {
            // Only absolute controls are selected, so the markup goes to the start of the main
            // form, or of the body when there is no form.
            THTMLElement* form = FindMainForm(WebBrowserEx);
            THTMLElement* at = form ? form : WebBrowserEx->Document()->body();
            if (!at) throw std::runtime_error("the page has no body");
            Pointer->MoveAdjacentToElement(at, ELEM_ADJ_AfterBegin);
        }
    } else {
        if (!Succeeded(Pointer->MoveToPointer(WebBrowserEx->Caret().get()))) throw std::runtime_error("no caret");
    }
    // The setting comes from the browser's owner, or from the drop access of the frame that owns
    // it. If neither offers the options, the pointer stays outside the form.
    bool moveIntoForm = false;
    if (auto* options = dynamic_cast<IHTMLDesignerOptions*>(WebBrowserEx->Owner()))
        moveIntoForm = options->MoveIntoFormTag();
    else if (auto* frame = dynamic_cast<THTMLBaseFrameWindow*>(WebBrowserEx->Owner()))
        if (const IPtr<IHTMLDesignerOptions> options = Supports<IHTMLDesignerOptions>(frame->DropAccess()))
            moveIntoForm = options->MoveIntoFormTag();
    if (moveIntoForm) MoveInsideFormTag(WebBrowserEx, Pointer);
}

// The search starts at E's parent, so E is never its own result. Divs and spans qualify only with
// layout, tables always, and each must be editable.
THTMLElement* FindParentControl(TWebBrowserEx* WebBrowserEx, THTMLElement* E)
{
    for (THTMLElement* p = E ? E->parentElement() : nullptr; p; p = p->parentElement()) {
        // At a body the search leaves the document: a framed one gives the element showing it,
        // without the checks below, and the page's own body gives null.
        if (IsBody(p)) {
            auto doc = p->ownerDocument();
            return doc ? GetElementOfViewLinkDocument(WebBrowserEx, doc.get()) : nullptr;
        }
        const bool candidate = ((IsDiv(p) || p->isTag("span")) && HasLayout(p)) || p->isTable();
        if (candidate && GetIsEditableElement(p)) return p;
    }
    return nullptr;
}

bool NavigateToParent(TWebBrowserEx* WebBrowserEx, THTMLElement* E)
{
    THTMLElement* parent = FindParentControl(WebBrowserEx, E);
    if (!parent) return false;
    // The new range replaces the selection only after the parent was accepted, so a failure leaves
    // the old selection in place.
    auto range = WebBrowserEx->CreateControlRange();
    if (!Succeeded(range->add(parent))) return false;
    range->select();
    return true;
}

bool NavigateToParent(TWebBrowserEx* WebBrowserEx)
{
    if (!WebBrowserEx) return false;
    const TCurrentElementType type = WebBrowserEx->GetCurrentElementType();
    // Only a caret or a text selection moves up through this overload; selected controls make it
    // return false.
    if (type != cetCaret && type != cetText) return false;
    return NavigateToParent(WebBrowserEx, WebBrowserEx->GetCurrentElement());
}

// ---- absolute addresses back to relative ones ----

namespace {

QUrl baseUrl(const QString& base)
{
    if (base.isEmpty()) return QUrl(u"file:///"_s);
    // "C:/pages/a.htm" parses as a URL with the one-letter scheme "c", and "/pages/a.htm" has
    // none. Both have a scheme of at most one character and are read again as local files.
    QUrl u(base);
    // A plain path (or one with a drive letter) stands for a local file.
    if (u.scheme().size() <= 1) u = QUrl::fromLocalFile(base);
    return u;
}

} // namespace

QString TFixAbsoluteUrlPaths::RelativePathTo(const QString& Base, const QString& Url)
{
    const QUrl base = baseUrl(Base);
    const QUrl target(Url);
    // An empty result tells the caller to keep the address. Relative targets end here, as do those
    // on another scheme or authority below.
    if (!target.isValid() || target.isRelative() || !base.isValid()) return QString();
    if (target.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || target.authority().compare(base.authority(), Qt::CaseInsensitive) != 0)
        return QString();
    // The paths stay percent-encoded throughout, so an escaped "?" or "#" in a file name cannot
    // turn into a query or fragment in the result.
    const QString targetPath = target.path(QUrl::FullyEncoded);
    if (!targetPath.startsWith(u'/')) return QString();
    QString basePath = base.path(QUrl::FullyEncoded);
    if (!basePath.startsWith(u'/')) basePath.prepend(u'/');
    // Everything after the last slash is the page's own name. A base of "/site/pages/a.htm" gives
    // the folder "/site/pages/", from which "/site/img/b.png" becomes "../img/b.png".
    const QString folder = basePath.left(basePath.lastIndexOf(u'/') + 1);
    QString rel = QDir(folder).relativeFilePath(targetPath);
    // relativeFilePath drops a trailing slash, which matters for folder addresses:
    // "/site/pages/sub/" comes back as "sub" and has to become "sub/" again.
    if (targetPath.endsWith(u'/') && !rel.isEmpty() && !rel.endsWith(u'/')) rel += u'/';
    if (target.hasQuery()) rel += u'?' + target.query(QUrl::FullyEncoded);
    if (target.hasFragment()) rel += u'#' + target.fragment(QUrl::FullyEncoded);
    return rel;
}

bool TFixAbsoluteUrlPaths::FixAbsoluteUrlPaths(const QString& ABaseUrl, THTMLDocument* ADocument,
                                               const TFilterProc& AFilterProc)
{
    return ADocument && FixAbsoluteUrlPaths(ABaseUrl, ADocument->body(), AFilterProc);
}

// Returns true if at least one attribute was rewritten. The filter is asked only about elements
// with a non-empty address, and a missing filter accepts them all.
bool TFixAbsoluteUrlPaths::FixAbsoluteUrlPaths(const QString& ABaseUrl, THTMLElement* ARootElement,
                                               const TFilterProc& AFilterProc)
{
    if (!ARootElement) return false;
    bool changed = false;
    const std::pair<const char*, const char*> kinds[] = {{"A", "href"}, {"IMG", "src"}};
    for (const auto& [tag, attr] : kinds) {
        const QString name = QLatin1String(attr);
        for (THTMLElement* e : ARootElement->getElementsByTagName(QLatin1String(tag))) {
            const QString value = e->attributeText(name);
            if (value.isEmpty() || (AFilterProc && !AFilterProc(e))) continue;
            const QString display = QUrl(value).toString();
            // An address without a slash has no path to shorten. One like "img/a.png" passes this
            // test, but RelativePathTo rejects it as already relative.
            if (!display.contains(u'/')) continue;
            const QString rel = RelativePathTo(ABaseUrl, value);
            if (rel.isEmpty() || rel == display) continue;
            e->setAttribute(name, rel);
            changed = true;
        }
    }
    return changed;
}
