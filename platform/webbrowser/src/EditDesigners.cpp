// The edit host, designers, behaviours, glyph table and the design rules.
#include "webbrowser/EditDesigners.h"

#include <QTextBrowser>

#include "webbrowser/HTMLStyle.h"

#include <algorithm>

// Supports the design surface: it attaches behaviours to elements, snaps points to the grid,
// builds glyph entries, and decides what may be edited or where a control may go. TBehaviorWrapper
// keeps behaviours it made apart from those supplied by a handler, and that split decides who
// deletes them. The designer can become active only after it has a browser that finished loading.
// The free functions read the browser or document they are given, apart from the default
// positioning mode, which is shared state.
TElementBehavior::~TElementBehavior() = default;

QString TCustomBodyGridBehavior::DesignMessage()
{
    QString text;
    bool doDefault = true;
    int style = 0;
    TColor color = clBlack;
    if (OnGetDesignMessageInfo) OnGetDesignMessageInfo(this, text, doDefault, style, color);
    return text;
}

bool TCustomBodyGridBehavior::IsCustomContainer(THTMLElement* element)
{
    bool is = false;
    if (OnGetIsCustomContainer) OnGetIsCustomContainer(this, element, is);
    return is;
}

// Handlers run while the owned behaviours are still alive, since the map is destroyed after this
// body. Behaviours supplied by a handler are not announced.
TBehaviorWrapper::~TBehaviorWrapper()
{
    for (auto& [raw, owned] : owned_)
        if (OnBehaviorDestroy) OnBehaviorDestroy(this, raw);
}

// A behaviour from OnCreateBehavior stays with its supplier and is listed once, even if returned
// for several elements. Without one, the wrapper makes and owns the behaviour, and
// OnBehaviorCreated fires before it is attached to the element.
TElementBehavior* TBehaviorWrapper::AddBehavior(THTMLElement* element)
{
    if (!element) return nullptr;
    TElementBehavior* b = OnCreateBehavior ? OnCreateBehavior(this) : nullptr;
    if (b) {
        if (std::find(attached_.begin(), attached_.end(), b) == attached_.end() && !owned_.count(b))
            attached_.push_back(b);
    } else {
        std::unique_ptr<TElementBehavior> made(BehaviorClass ? BehaviorClass() : new TElementBehavior);
        b = made.get();
        owned_[b] = std::move(made);
        if (OnBehaviorCreated) OnBehaviorCreated(this, b);
    }
    b->Attach(element);
    return b;
}

void TBehaviorWrapper::RemoveBehavior(TElementBehavior* behavior)
{
    if (!behavior) return;
    const auto it = owned_.find(behavior);
    if (it != owned_.end()) {
        // The event comes before the erase, which deletes the behaviour; the caller's pointer is
        // dead after this.
        if (OnBehaviorDestroy) OnBehaviorDestroy(this, behavior);
        owned_.erase(it);
        return;
    }
    attached_.erase(std::remove(attached_.begin(), attached_.end(), behavior), attached_.end());
    behavior->Attach(nullptr);
}

QPoint THTMLEditHost::Snap(QPoint p) const
{
    // A size of zero or less on either axis turns snapping off for both, which also keeps the
    // division below from dividing by zero.
    if (!SnapToGrid || GridSizeX <= 0 || GridSizeY <= 0) return p;
    // Adding half the size rounds to the nearest grid line: with size 8, 11 gives 15 / 8 = 1 and
    // so 8, while 12 gives 16 / 8 = 2 and so 16.
    auto snap = [](int v, int size) { return ((v + size / 2) / size) * size; };
    return QPoint(snap(p.x(), GridSizeX), snap(p.y(), GridSizeY));
}

void TBrowserDesigner::SetWebBrowser(TWebBrowserEx* b)
{
    // Switching to another browser ends the active state; setting the same one again keeps it.
    if (browser_.data() != b) active_ = false;
    browser_ = b;
}

// Asking too early leaves the designer inactive, so the call has to be repeated once loading is
// complete.
void TBrowserDesigner::SetActive(bool v) { active_ = v && browser_ && browser_->ReadyState() == READYSTATE_COMPLETE; }

// Arguments p, p.gif, 0, 1, 2, 3, 10, 12 give the entry %%p^p.gif^0^1^2^3^10^12^%%.
void TGlyphTable::AddGlyph(const QString& tagName, const QString& imageURL, int tagType, int alignment, int positioning,
                           int direction, int width, int height)
{
    QStringList f{tagName, imageURL};
    for (int v : {tagType, alignment, positioning, direction, width, height}) f << QString::number(v);
    entries_ << QLatin1String("%%") + f.join(QLatin1Char('^')) + QLatin1String("^%%");
}

bool GetIsEditableElement(THTMLElement* element)
{
    if (!element || element->isBody() || element->isHtml()) return false;
    auto doc = element->ownerDocument();
    THTMLElement* body = doc ? doc->body() : nullptr;
    if (!body || !body->contains(element)) return false;
    // A lock on any ancestor below the body wins, so contenteditable true inside a false parent is
    // still not editable. The body's own attributes are not consulted.
    for (THTMLElement* e = element; e && e != body; e = e->parentElement()) {
        if (e->hasAttribute(QStringLiteral("Design_Time_Lock"))) return false;
        if (e->attributeText(QStringLiteral("contenteditable")).compare(QLatin1String("false"), Qt::CaseInsensitive)
            == 0)
            return false;
    }
    return true;
}

bool CanInsertControlAtCurrentPosition(TWebBrowserEx* browser)
{
    if (!browser || browser->UserMode() || browser->ReadyState() != READYSTATE_COMPLETE) return false;
    THTMLElement* body = browser->Document()->body();
    if (!body || body->isFrameSet()) return false;
    THTMLElement* at = browser->GetCurrentElement();
    for (THTMLElement* e = at; e && e != body; e = e->parentElement()) {
        static const char* const closed[] = {"input",  "img",   "select", "textarea", "button",
                                             "script", "style", "!",      "object"};
        for (const char* t : closed)
            if (e->isTag(t) && !(browser->SelectionType() == stControl && e == at)) return false;
    }
    return true;
}

bool IsGridPositioning(const QVariant& value)
{
    return value.toString().trimmed().compare(QLatin1String("GridLayout"), Qt::CaseInsensitive) == 0;
}

namespace {
// One value for the whole process, flow until a caller sets another.
TPositioningMode gPositioning = pmFlow;
}

TPositioningMode DefaultPositioning() { return gPositioning; }

void SetDefaultPositioning(TPositioningMode mode) { gPositioning = mode; }

std::vector<THTMLDocument::Ptr> GetViewLinkDocuments(TWebBrowserEx* browser)
{
    std::vector<THTMLDocument::Ptr> docs;
    if (!browser) return docs;
    // Frames without a document are skipped, so positions in the result need not match those in
    // Frames().
    for (const auto& f : browser->Frames())
        if (f.Document) docs.push_back(f.Document);
    return docs;
}

THTMLEventObj MakeHTMLEventObj(TWebBrowserEx* browser, QPoint client)
{
    THTMLEventObj e;
    if (!browser) return e;
    e.srcElement = browser->elementFromPoint(client.x(), client.y());
    // Below the content the body is still under the mouse.
    if (!e.srcElement || e.srcElement->isHtml()) e.srcElement = browser->Document()->body();
    if (e.srcElement) {
        // Offsets are worked out after the fallback to the body, so they belong to the element
        // finally reported.
        const QPoint content = browser->TransformGlobalToContent(e.srcElement, client);
        e.offsetX = content.x();
        e.offsetY = content.y();
    }
    const QWidget* w = browser->View() ? browser->View()->viewport() : nullptr;
    // With no view to map through, the client point is used unchanged as the screen point.
    const QPoint screen = w ? w->mapToGlobal(client) : client;
    e.screenX = screen.x();
    e.screenY = screen.y();
    return e;
}
