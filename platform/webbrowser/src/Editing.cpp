// Editing in the browser control: selection, ranges, caret, display
// pointers, geometry, the command target with the clipboard, keys,
// control moves and resizes, drops and the behaviour factory's namespaces.
#include "webbrowser/HTMLStyle.h"
#include "webbrowser/HTMLWriter.h"
#include "webbrowser/MarkupWrappers.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBrowser>

#include <algorithm>
#include <set>

using namespace kx::web;

// Turns user actions (keys, commands, drops, control moves) into edits of the document, working
// through markup pointers that mark places in the tree. The control keeps one shared selection
// state: a caret, a start and finish pointer, a range of selected controls and a type that says
// which of them counts. Keys arrive in KeyDown, which types text, splits blocks or passes a
// command to Exec; Exec asks QueryStatus first and then edits inside an undo unit. resetSelection
// has to run before the rest, since the other methods use the pointers and the control range
// without testing them. Geometry comes from a cached layout that is rebuilt when the document or
// the viewport changes.
TBrowserDropTarget::~TBrowserDropTarget() = default;

namespace {
// The control's own drop target: dropped HTML (or text) goes where the
// point is, as a paste would.
class TOwnDropTarget : public TBrowserDropTarget {
public:
    explicit TOwnDropTarget(TWebBrowserEx* b) : b_(b) {}
    bool DragEnter(const QMimeData* d, QPoint) override { return accepts(d); }
    bool DragOver(const QMimeData* d, QPoint) override { return accepts(d); }
    void DragLeave() override {}
    bool Drop(const QMimeData* d, QPoint client) override
    {
        // In user mode the document is not edited, so the drop is refused before the caret is
        // moved.
        if (!accepts(d) || b_->UserMode()) return false;
        auto dp = b_->CreateDisplayPointer();
        // A point that leads to no text and no usable element ends the drop here, with the caret
        // still where it was.
        if (Failed(dp->MoveToPoint(client, COORD_SYSTEM_GLOBAL, nullptr, HT_OPT_AllowAfterEOL))) return false;
        b_->MoveCaretToPointer(dp->At.get());
        const QString html = d->hasHtml() ? d->html() : d->text().toHtmlEscaped();
        // What was dropped comes selected: its elements as controls.
        TMarkupServices ms(b_);
        // Parsing comes before the undo unit is opened, so a failed parse leaves no empty "Drop"
        // step to undo.
        if (Failed(ms.ParseStringOnly(html))) return false;
        b_->UndoManager().BeginUndoUnit(QStringLiteral("Drop"));
        ms.InsertPointer()->MoveToPointer(b_->Caret().get());
        const HRESULT hr = ms.Move();
        // Selecting needs the elements in their final place, so it follows the move and is skipped
        // when the move failed.
        if (Succeeded(hr)) ms.SelectLeftToRightElements();
        b_->UndoManager().EndUndoUnit();
        return Succeeded(hr);
    }

private:
    static bool accepts(const QMimeData* d) { return d && (d->hasHtml() || d->hasText()); }
    // A plain pointer back: the control owns this target through a shared pointer, and an owning
    // pointer here would keep both alive for good.
    TWebBrowserEx* b_;
};
} // namespace

// ---- Text and control ranges ----

HRESULT TTextRange::moveToElementText(THTMLElement* e)
{
    HRESULT hr = Start->MoveAdjacentToElement(e, ELEM_ADJ_AfterBegin);
    if (Succeeded(hr)) hr = Finish->MoveAdjacentToElement(e, ELEM_ADJ_BeforeEnd);
    return hr;
}

void TTextRange::collapse(bool toStart)
{
    if (toStart) Finish->MoveToPointer(Start.get());
    else Start->MoveToPointer(Finish.get());
}

void TTextRange::select() { browser_->SetTextSelection(Start.get(), Finish.get()); }

// Empty means that both pointers stand at the same place. The flag starts as true, so a comparison
// that does not set it reads as empty.
bool TTextRange::isEmpty() const
{
    bool eq = true;
    Start->IsEqualTo(Finish.get(), eq);
    return eq;
}

QString TTextRange::htmlText() const
{
    // A copy of the range in a scratch fragment, written out.
    auto doc = Start->Document();
    if (!doc || isEmpty()) return QString();
    THTMLMarkupServices ms(doc);
    THTMLElement::Ptr holder = doc->createFragment({});
    auto at = ms.CreateMarkupPointer();
    at->MoveToContainer(holder.get(), 0);
    // Copying splits text nodes at the ends: that changes no content.
    TMarkupPointer s(doc), f(doc);
    s.MoveToPointer(Start.get());
    f.MoveToPointer(Finish.get());
    QString html;
    // replay holds back the change callback for the single steps of the copy and calls it once at
    // the end. The copy still raises the document's change count, so the next Layout call builds a
    // new layout.
    doc->replay([&] {
        if (Succeeded(ms.Copy(&s, &f, at.get()))) html = holder->innerHTML();
    });
    return html;
}

// Walks a private pointer from Start to Finish and collects the text it passes, so the range's own
// ends do not move. A BR adds "\r\n"; other elements add nothing, so the texts of two neighbouring
// paragraphs join without a break.
QString TTextRange::text() const
{
    QString out;
    TMarkupPointer p(Start->Document());
    p.MoveToPointer(Start.get());
    int order = -1;
    while (Succeeded(p.Compare(Finish.get(), order)) && order < 0) {
        TMarkupContext c;
        // The step asks for one character at a time, so that Finish is compared after each and a
        // range ending inside a text node stops there. The second test ends the walk where there
        // is nothing further to the right.
        if (Failed(p.Right(true, &c, 1)) || c.Type == CONTEXT_TYPE_None) break;
        if (c.Type == CONTEXT_TYPE_Text) out += c.Text;
        else if (c.Type == CONTEXT_TYPE_NoScope && c.Element && c.Element->isTag("br")) out += QLatin1String("\r\n");
    }
    return out;
}

HRESULT TTextRange::deleteContents()
{
    auto doc = Start->Document();
    if (!doc) return E_UNEXPECTED;
    THTMLMarkupServices ms(doc);
    return ms.Remove(Start.get(), Finish.get());
}

// Knows just "Delete", in any letter case. The removal is wrapped in an undo unit, which
// deleteContents on its own does not open.
HRESULT TTextRange::execCommand(const QString& command)
{
    if (command.compare(QLatin1String("Delete"), Qt::CaseInsensitive) != 0) return OLECMDERR_E_NOTSUPPORTED;
    browser_->UndoManager().BeginUndoUnit(QStringLiteral("Delete"));
    const HRESULT hr = deleteContents();
    browser_->UndoManager().EndUndoUnit();
    return hr;
}

TTextRange::Ptr SafeCreateRange(TWebBrowserEx* browser)
{
    if (!browser || !browser->Document()->body()) return nullptr;
    // SelectionRange gives null just for a control selection, so the lines below serve that case.
    // They make an empty range right before the first selected control. Without a control the new
    // range still spans the whole body.
    if (auto r = browser->SelectionRange()) return r;
    auto r = browser->CreateTextRange();
    if (THTMLElement* first = browser->SelectionControls()->item(0)) {
        r->Start->MoveAdjacentToElement(first, ELEM_ADJ_BeforeBegin);
        r->collapse(true);
    }
    return r;
}

THTMLElement* TTextRange::parentElement() const
{
    THTMLElement* a = Start->CurrentScope();
    for (THTMLElement* e = a; e; e = e->parentElement())
        if (Finish->Container && e->contains(Finish->Container.get())) return e;
    return nullptr;
}

HRESULT TControlRange::add(THTMLElement* e)
{
    auto doc = browser_->Document();
    // Takes elements of this document that are inside the body. The body itself passes too,
    // because contains counts a node as containing itself.
    if (!e || e->ownerDocument() != doc || !doc->body() || !doc->body()->contains(e)) return E_INVALIDARG;
    // The set catches duplicates: adding an element a second time succeeds and leaves both the
    // length and the order as they were.
    if (!index_.insert(e).second) return S_OK;
    // The list holds an owning pointer, so a selected element stays valid after it is taken out of
    // the tree. The delete command depends on this while it removes the controls one by one.
    items_.push_back(e->self());
    return S_OK;
}

// Gives null for an index out of range, which lets callers ask for item(0) of an empty range
// without testing the length.
THTMLElement* TControlRange::item(int i) const
{
    return i >= 0 && i < length() ? static_cast<THTMLElement*>(items_[i].get()) : nullptr;
}

void TControlRange::select()
{
    std::vector<THTMLElement*> list;
    for (int i = 0; i < length(); ++i) list.push_back(item(i));
    browser_->SetControlSelection(list);
}

THTMLElement* TControlRange::commonParentElement() const
{
    if (items_.empty()) return browser_->Document()->body();
    // The search starts at the parent of the first item, so a single selected control gives its
    // parent and not itself. Each step up is tested against all the items; an empty range has
    // already answered with the body.
    for (THTMLElement* p = item(0)->parentElement(); p; p = p->parentElement()) {
        bool all = true;
        for (const auto& i : items_) all = all && p->contains(i.get());
        if (all) return p;
    }
    return nullptr;
}

// ---- Display pointers ----

HRESULT TDisplayPointer::MoveToPoint(QPoint point, TCoordSystem system, THTMLElement* element, unsigned options)
{
    const THTMLLayout& layout = browser_->Layout();
    // Without an element coordinate system the point counts from the visible corner, so the scroll
    // is added. With one it counts from the element's corner: (10, 5) in an element at (100, 200)
    // is page point (110, 205), and the scroll plays no part.
    QPoint page = point + browser_->BodyScroll();
    if (element && (system == COORD_SYSTEM_CONTENT || system == COORD_SYSTEM_CONTAINER))
        page = point + layout.rectOf(element).topLeft();
    int offset = 0;
    THTMLNode* text = layout.textAtPoint(page, element, options & HT_OPT_AllowAfterEOL, offset);
    if (text) return At->MoveToContainer(text, offset);
    // No text there: the end of the element hit (or given).
    THTMLElement* hit = element ? element : layout.elementFromPoint(page);
    if (!hit) return E_FAIL;
    // An element that cannot hold children, such as an image, has no inside for a pointer, so the
    // place right after it is taken whatever the options say.
    if (!hit->canHaveChildren()) return At->MoveAdjacentToElement(hit, ELEM_ADJ_AfterEnd);
    return (options & HT_OPT_AllowAfterEOL) ? At->MoveAdjacentToElement(hit, ELEM_ADJ_BeforeEnd) : E_FAIL;
}

HRESULT TDisplayPointer::MoveToMarkupPointer(const TMarkupPointer* p) { return At->MoveToPointer(p); }

HRESULT TDisplayPointer::PositionMarkupPointer(TMarkupPointer* p) const
{
    return p ? p->MoveToPointer(At.get()) : E_POINTER;
}

// ---- The control ----

THTMLMarkupServices& TWebBrowserEx::MarkupServices() { return *services_; }

// Makes new pointers from the current markup services and puts the caret at the start of the body.
// Pointers belong to one document, so this has to run again whenever the document is replaced. A
// drop target that is already set is kept.
void TWebBrowserEx::resetSelection()
{
    caret_ = services_->CreateMarkupPointer();
    selStart_ = services_->CreateMarkupPointer();
    selFinish_ = services_->CreateMarkupPointer();
    // With right gravity the caret stays behind whatever is inserted at its place. This is how it
    // moves forward while text is typed.
    caret_->SetGravity(POINTER_GRAVITY_Right);
    selFinish_->SetGravity(POINTER_GRAVITY_Right);
    if (THTMLElement* body = doc_->body()) caret_->MoveAdjacentToElement(body, ELEM_ADJ_AfterBegin);
    controls_ = std::make_shared<TControlRange>(this);
    selType_ = stNone;
    if (!dropTarget_) dropTarget_ = std::make_shared<TOwnDropTarget>(this);
}

void TWebBrowserEx::selectionChanged()
{
    if (OnSelectionChange) OnSelectionChange(this);
    if (OnCommandStateChange) OnCommandStateChange(this);
}

// A control selection with no controls in it reports as none. Callers should ask here and not read
// selType_, so that item(0) exists whenever the answer is stControl.
TSelectionType TWebBrowserEx::SelectionType() const
{
    if (selType_ == stControl && controls_->length() == 0) return stNone;
    return selType_;
}

// The new range spans the whole content of the body, which is what the select-all command selects.
// Callers that want less move its two ends afterwards.
TTextRange::Ptr TWebBrowserEx::CreateTextRange()
{
    auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
    f->SetGravity(POINTER_GRAVITY_Right);
    if (THTMLElement* body = doc_->body()) {
        s->MoveAdjacentToElement(body, ELEM_ADJ_AfterBegin);
        f->MoveAdjacentToElement(body, ELEM_ADJ_BeforeEnd);
    }
    return std::make_shared<TTextRange>(this, s, f);
}

// Hands out new pointers, so moving the ends of the range does not change the selection until
// select is called. A caret gives an empty range, and a control selection gives null.
TTextRange::Ptr TWebBrowserEx::SelectionRange()
{
    if (SelectionType() == stControl) return nullptr;
    auto r = CreateTextRange();
    if (selType_ == stText) {
        r->Start->MoveToPointer(selStart_.get());
        r->Finish->MoveToPointer(selFinish_.get());
    } else if (caret_->IsPositioned()) {
        r->Start->MoveToPointer(caret_.get());
        r->Finish->MoveToPointer(caret_.get());
    }
    return r;
}

// Stores the ends in document order, whichever way they were given, and leaves the caret at the
// finish. Equal ends count as no selection, just a caret. If a pointer cannot be placed, the type
// stays as it was and no event is raised.
void TWebBrowserEx::SetTextSelection(const TMarkupPointer* start, const TMarkupPointer* finish)
{
    if (Failed(selStart_->MoveToPointer(start)) || Failed(selFinish_->MoveToPointer(finish))) return;
    int order = 0;
    if (Succeeded(selStart_->Compare(selFinish_.get(), order)) && order > 0) {
        // The swap needs a third pointer: once selStart_ has moved to the finish, its old place
        // would be lost.
        TMarkupPointer tmp(doc_);
        tmp.MoveToPointer(selStart_.get());
        selStart_->MoveToPointer(selFinish_.get());
        selFinish_->MoveToPointer(&tmp);
    }
    selType_ = order == 0 ? stNone : stText;
    caret_->MoveToPointer(selFinish_.get());
    controls_ = std::make_shared<TControlRange>(this);
    selectionChanged();
}

// Builds the new range aside and then swaps it in. Elements that add refuses are dropped silently,
// so a list of unsuitable elements ends as no selection, yet both events are raised.
void TWebBrowserEx::SetControlSelection(const std::vector<THTMLElement*>& items)
{
    auto range = std::make_shared<TControlRange>(this);
    for (THTMLElement* e : items) range->add(e);
    controls_ = range;
    selType_ = range->length() ? stControl : stNone;
    if (OnControlSelect) OnControlSelect(this);
    selectionChanged();
}

void TWebBrowserEx::ClearSelection()
{
    selType_ = stNone;
    controls_ = std::make_shared<TControlRange>(this);
    selectionChanged();
}

HRESULT TWebBrowserEx::MoveCaretToPointer(const TMarkupPointer* p)
{
    HRESULT hr = caret_->MoveToPointer(p);
    // Only a successful move drops the selection and raises the events; after a failure the old
    // selection stays.
    if (Succeeded(hr)) {
        selType_ = stNone;
        controls_ = std::make_shared<TControlRange>(this);
        selectionChanged();
    }
    return hr;
}

THTMLElement* TWebBrowserEx::GetCurrentElement() const
{
    // Until the document has finished loading there is no current element, so
    // GetCurrentElementType reports cetNone as well.
    if (readyState_ != READYSTATE_COMPLETE) return nullptr;
    switch (SelectionType()) {
    case stControl: return controls_->item(0);
    case stText: {
        // The temporary range shares the selection's own pointers and does not copy them. This is
        // harmless because parentElement only reads them.
        TTextRange r(const_cast<TWebBrowserEx*>(this), selStart_, selFinish_);
        return r.parentElement();
    }
    case stNone: return caret_->CurrentScope();
    }
    return nullptr;
}

TCurrentElementType TWebBrowserEx::GetCurrentElementType() const
{
    if (!GetCurrentElement()) return cetNone;
    switch (SelectionType()) {
    case stControl: return cetControl;
    case stText: return cetText;
    case stNone: return cetCaret;
    }
    return cetNone;
}

TDisplayPointer::Ptr TWebBrowserEx::CreateDisplayPointer()
{
    return std::make_shared<TDisplayPointer>(this, services_->CreateMarkupPointer());
}

// A view that is missing or hidden has no useful size, so 800 by 600 stands in. Layout and
// scrolling thus work without a window on screen.
QSize TWebBrowserEx::viewportSize() const
{
    const QWidget* w = View() ? View()->viewport() : nullptr;
    return w && w->isVisible() ? w->size() : QSize(800, 600);
}

// The layout is kept until the document's change count or the viewport size differs from the
// values stored with it. A rebuild destroys the old object, so the returned reference must not be
// held across an edit and a further Layout call.
const THTMLLayout& TWebBrowserEx::Layout()
{
    const QSize size = viewportSize();
    if (!layout_ || layoutCount_ != doc_->changeCount() || layoutSize_ != size) {
        layout_ = std::make_unique<THTMLLayout>(*doc_, size.width(), size.height());
        layoutCount_ = doc_->changeCount();
        layoutSize_ = size;
    }
    return *layout_;
}

void TWebBrowserEx::SetBodyScroll(QPoint p)
{
    const THTMLLayout& l = Layout();
    const QSize view = viewportSize();
    // The furthest scroll is the content that does not fit. With content 1500 high in a view of
    // 600, maxY is 900, so a request for 1000 gives 900 and one for -20 gives 0. Content that fits
    // gives 0, which also keeps the clamp's bounds in order.
    const int maxY = std::max(l.contentHeight() - view.height(), 0);
    int maxX = 0;
    if (THTMLElement* body = doc_->body())
        maxX = std::max(l.scrollSize(body).width() + 2 * THTMLLayout::kBodyMargin - view.width(), 0);
    scroll_ = QPoint(std::clamp(p.x(), 0, maxX), std::clamp(p.y(), 0, maxY));
}

THTMLElement* TWebBrowserEx::elementFromPoint(int x, int y)
{
    return Layout().elementFromPoint(QPoint(x, y) + scroll_);
}

QRect TWebBrowserEx::getBoundingClientRect(const THTMLElement* e) { return Layout().boundingClientRect(e, scroll_); }

QPoint TWebBrowserEx::TransformGlobalToContent(const THTMLElement* e, QPoint global)
{
    // Client to page by adding the scroll, then page to element by taking off its corner. Point
    // (50, 60) with scroll (0, 100) and an element at (10, 20) gives (40, 140).
    return global + scroll_ - Layout().rectOf(e).topLeft();
}

// ---- Command target ----

unsigned TWebBrowserEx::QueryStatus(int command)
{
    const bool edit = !userMode_;
    const TSelectionType sel = SelectionType();
    bool enabled = false;
    switch (command) {
    case IDM_COPY: enabled = sel != stNone; break;
    case IDM_CUT:
    case IDM_DELETE: enabled = edit && sel != stNone; break;
    case IDM_PASTE: {
        const QMimeData* d = QApplication::clipboard()->mimeData();
        enabled = edit && d && (d->hasHtml() || d->hasText());
        break;
    }
    case IDM_PRINT: enabled = false; break; // no printer in this stand-in
    case IDM_REDO: enabled = edit && undo_.CanRedo(); break;
    case IDM_UNDO: enabled = edit && undo_.CanUndo(); break;
    case IDM_SELECTALL: enabled = doc_->body() != nullptr; break;
    default: return formatStatus(command);
    }
    return OLECMDF_SUPPORTED | (enabled ? OLECMDF_ENABLED : TCommandStatus(0));
}

// Tests the status again on each call, so callers need not ask QueryStatus first. A command that
// is unknown and one that is disabled right now give different error codes.
HRESULT TWebBrowserEx::Exec(int command, const QVariant& in, QVariant* out)
{
    const unsigned status = QueryStatus(command);
    if (!(status & OLECMDF_SUPPORTED)) return OLECMDERR_E_NOTSUPPORTED;
    if (!(status & OLECMDF_ENABLED)) return OLECMDERR_E_DISABLED;
    switch (command) {
    case IDM_COPY:
    case IDM_CUT: {
        QString html, text;
        if (SelectionType() == stControl) {
            for (int i = 0; i < controls_->length(); ++i) {
                html += controls_->item(i)->outerHTML();
                text += controls_->item(i)->innerText();
            }
        } else {
            // Not null here: SelectionRange gives null for control selections only, and those took
            // the branch above.
            auto r = SelectionRange();
            html = r->htmlText();
            text = r->text();
        }
        auto* mime = new QMimeData;
        mime->setHtml(html);
        mime->setText(text);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        if (command == IDM_COPY) return S_OK;
        // Cutting is a copy followed by a delete, so the clipboard is filled while the content is
        // still in the document.
        [[fallthrough]];
    }
    case IDM_DELETE: {
        undo_.BeginUndoUnit(command == IDM_CUT ? QStringLiteral("Cut") : QStringLiteral("Delete"));
        HRESULT hr = S_OK;
        if (SelectionType() == stControl) {
            // The length does not shrink in this loop: the range keeps its elements after they
            // leave the tree, and ClearSelection then replaces the range.
            for (int i = 0; i < controls_->length(); ++i) controls_->item(i)->removeNode(true);
            ClearSelection();
        } else {
            hr = SelectionRange()->deleteContents();
            // After the removal the caret goes to where the selection began, and this move also
            // resets the selection type.
            MoveCaretToPointer(selStart_.get());
        }
        undo_.EndUndoUnit();
        return hr;
    }
    case IDM_PASTE: return Paste();
    case IDM_REDO: return undo_.Redo();
    case IDM_UNDO: return undo_.Undo();
    case IDM_SELECTALL: CreateTextRange()->select(); return S_OK;
    }
    return execFormat(command, in, out);
}

// Replaces selected text, but leaves selected controls in place and inserts after the last one. An
// empty clipboard gives S_FALSE, which KeyDown does not count as handled.
HRESULT TWebBrowserEx::Paste()
{
    if (userMode_) return OLECMDERR_E_DISABLED;
    const QMimeData* d = QApplication::clipboard()->mimeData();
    if (!d || (!d->hasHtml() && !d->hasText())) return S_FALSE;
    // Plain text is escaped first and its line breaks become tags afterwards; the other order
    // would escape the tags too. The two lines "a<b" and "c" become "a&lt;b<br>c".
    const QString html =
        d->hasHtml() ? d->html() : d->text().toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    THTMLElement::Ptr frag;
    auto s = services_->CreateMarkupPointer(), f = services_->CreateMarkupPointer();
    // The clipboard is parsed into a separate fragment first, so a parse error returns before the
    // selection is deleted or an undo unit is opened.
    HRESULT hr = services_->ParseString(html, frag, s.get(), f.get());
    if (Failed(hr)) return hr;
    undo_.BeginUndoUnit(QStringLiteral("Paste"));
    if (SelectionType() == stText) {
        SelectionRange()->deleteContents();
        caret_->MoveToPointer(selStart_.get());
    } else if (SelectionType() == stControl) {
        THTMLElement* last = controls_->item(controls_->length() - 1);
        caret_->MoveAdjacentToElement(last, ELEM_ADJ_AfterEnd);
    }
    hr = services_->Move(s.get(), f.get(), caret_.get());
    undo_.EndUndoUnit();
    selType_ = stNone;
    selectionChanged();
    return hr;
}

// The removal of the selection or of overwritten characters and the insertion share one undo unit.
// Overwriting applies only without a text selection, since selected text is replaced anyway.
HRESULT TWebBrowserEx::TypeText(const QString& text)
{
    if (userMode_) return OLECMDERR_E_DISABLED;
    undo_.BeginUndoUnit(QStringLiteral("Typing"));
    if (SelectionType() == stText) {
        SelectionRange()->deleteContents();
        caret_->MoveToPointer(selStart_.get());
    } else if (overwrite_ && caret_->Container && caret_->Container->nodeType() == ntText) {
        // Overwrite: as many characters after the caret in its text as are typed.
        THTMLNode* t = caret_->Container.get();
        QString v = t->nodeValue();
        // Never removes past the end of this text node. With "hello", the caret at 2 and "XY"
        // typed, min(3, 2) removes "ll", and the insertion below gives "heXYo". With one character
        // left, "XY" removes just that one.
        v.remove(caret_->Offset, std::min(int(v.size()) - caret_->Offset, int(text.size())));
        t->setNodeValue(v);
    }
    const HRESULT hr = services_->InsertText(text, caret_.get());
    undo_.EndUndoUnit();
    selType_ = stNone;
    return hr;
}

HRESULT TWebBrowserEx::InsertParagraph()
{
    if (userMode_) return OLECMDERR_E_DISABLED;
    // The block the caret is in is split at the caret; outside a block the
    // text before the caret on its line goes into a new one.
    THTMLElement* scope = caret_->CurrentScope();
    while (scope && !scope->isTag("p") && !scope->isTag("div") && !scope->isBody()) scope = scope->parentElement();
    if (!scope) return E_UNEXPECTED;
    // The new block's tag comes from the setting and not from the block being split, so a DIV can
    // be followed by a P.
    const QString tag = useDivBlock_ ? QStringLiteral("div") : QStringLiteral("p");
    undo_.BeginUndoUnit(QStringLiteral("Enter"));
    HRESULT hr = S_OK;
    auto start = services_->CreateMarkupPointer(), end = services_->CreateMarkupPointer();
    THTMLElement::Ptr block;
    if (scope->isBody()) {
        start->MoveAdjacentToElement(scope, ELEM_ADJ_AfterBegin);
        services_->CreateElement(tag, QString(), block);
        hr = services_->InsertElement(block, start.get(), caret_.get());
        if (Succeeded(hr)) {
            THTMLElement::Ptr next;
            services_->CreateElement(tag, QString(), next);
            end->MoveAdjacentToElement(scope, ELEM_ADJ_BeforeEnd);
            start->MoveAdjacentToElement(block.get(), ELEM_ADJ_AfterEnd);
            hr = services_->InsertElement(next, start.get(), end.get());
            if (Succeeded(hr)) caret_->MoveAdjacentToElement(next.get(), ELEM_ADJ_AfterBegin);
        }
    } else {
        // The rest of the block after the caret moves into a new block after it.
        services_->CreateElement(tag, QString(), block);
        end->MoveAdjacentToElement(scope, ELEM_ADJ_BeforeEnd);
        auto target = services_->CreateMarkupPointer();
        target->MoveAdjacentToElement(scope, ELEM_ADJ_AfterEnd);
        // Equal pointers insert an empty block right after the old one, which gives the move below
        // a destination. For <p>ab|cd</p> the text "cd" is then moved into it, leaving "ab" in the
        // first block and the caret before "cd".
        hr = services_->InsertElement(block, target.get(), target.get());
        auto inBlock = services_->CreateMarkupPointer();
        inBlock->MoveAdjacentToElement(block.get(), ELEM_ADJ_AfterBegin);
        TMarkupPointer from(doc_);
        from.MoveToPointer(caret_.get());
        if (Succeeded(hr)) hr = services_->Move(&from, end.get(), inBlock.get());
        if (Succeeded(hr)) caret_->MoveAdjacentToElement(block.get(), ELEM_ADJ_AfterBegin);
    }
    undo_.EndUndoUnit();
    return hr;
}

// True means the key was used up. Both callbacks come first and run in user mode too, so a host
// can take over any key; the built-in editing below them needs edit mode.
bool TWebBrowserEx::KeyDown(QKeyEvent* key)
{
    bool handled = false;
    if (OnPreprocessMessage) OnPreprocessMessage(this, key, handled);
    if (handled) return true;
    if (OnKeyDown) OnKeyDown(this, key, handled);
    if (handled) return true;
    if (userMode_) return false;
    // Only the bare key switches the mode, since Insert with a modifier can be a clipboard
    // shortcut that is matched further down.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
        overwrite_ = !overwrite_;
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return Succeeded(InsertParagraph());
    // Only S_OK counts as handled. A disabled command, such as deleting with nothing selected,
    // makes this false.
    if (key->key() == Qt::Key_Delete) return Exec(IDM_DELETE) == S_OK;
    if (key->matches(QKeySequence::Undo)) return Exec(IDM_UNDO) == S_OK;
    if (key->matches(QKeySequence::Redo)) return Exec(IDM_REDO) == S_OK;
    if (key->matches(QKeySequence::Copy)) return Exec(IDM_COPY) == S_OK;
    if (key->matches(QKeySequence::Cut)) return Exec(IDM_CUT) == S_OK;
    if (key->matches(QKeySequence::Paste)) return Exec(IDM_PASTE) == S_OK;
    if (key->matches(QKeySequence::SelectAll)) return Exec(IDM_SELECTALL) == S_OK;
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
        caret_->MoveUnit(key->key() == Qt::Key_Left ? MOVEUNIT_PREVCHAR : MOVEUNIT_NEXTCHAR);
        selType_ = stNone;
        selectionChanged();
        return true;
    }
    const QString text = key->text();
    // Control characters are kept out: Escape or Backspace can arrive with a non-empty text whose
    // first character is not printable.
    if (!text.isEmpty() && text.at(0).isPrint()) return Succeeded(TypeText(text));
    return false;
}

void TWebBrowserEx::KeyUp(QKeyEvent* key)
{
    if (OnKeyUp) OnKeyUp(this, key);
}

bool TWebBrowserEx::MoveControl(THTMLElement* e, QPoint to)
{
    if (!e || e->ownerDocument() != doc_ || userMode_) return false;
    bool proceed = true;
    // The callback may veto the move by clearing proceed, so it is asked before an undo unit
    // exists.
    if (OnControlEvent) OnControlEvent(this, EVENT_CONTROLMOVESTART, e, proceed);
    if (!proceed) return false;
    // Left and top are two changes to the style; the unit joins them so that one undo puts the
    // control back.
    undo_.BeginUndoUnit(QStringLiteral("Move"));
    THTMLStyle s = e->style();
    s.setPixelLeft(to.x());
    s.setPixelTop(to.y());
    undo_.EndUndoUnit();
    return true;
}

bool TWebBrowserEx::ResizeControl(THTMLElement* e, QSize size)
{
    if (!e || e->ownerDocument() != doc_ || userMode_) return false;
    bool proceed = true;
    if (OnControlEvent) OnControlEvent(this, EVENT_CONTROLRESIZE, e, proceed);
    if (!proceed) return false;
    undo_.BeginUndoUnit(QStringLiteral("Resize"));
    THTMLStyle s = e->style();
    // A negative size, as from dragging an edge past the opposite one, is stored as 0.
    s.setPixelWidth(std::max(size.width(), 0));
    s.setPixelHeight(std::max(size.height(), 0));
    undo_.EndUndoUnit();
    // Set again because the flag is passed by reference. The resize is already done at this point,
    // so the answer to the end event is not looked at.
    proceed = true;
    if (OnControlEvent) OnControlEvent(this, EVENT_CONTROLRESIZEEND, e, proceed);
    return true;
}

void TWebBrowserEx::FocusIn()
{
    if (OnEnter) OnEnter(this);
}

void TWebBrowserEx::FocusOut()
{
    if (OnBlur) OnBlur(this);
    if (OnExit) OnExit(this);
}

// Returns the target that was replaced, so the caller can put it back later. Null brings back the
// control's own target, so dropTarget_ is not left empty. An own target that is handed out points
// to this control and must not be used after it is gone.
std::shared_ptr<TBrowserDropTarget> TWebBrowserEx::SetDropTarget(std::shared_ptr<TBrowserDropTarget> t)
{
    auto old = dropTarget_;
    dropTarget_ = t ? std::move(t) : std::make_shared<TOwnDropTarget>(this);
    return old;
}

void TWebBrowserEx::resolveNamespaces()
{
    namespaces_.clear();
    // Collects each prefix with its different tag names, so the callback runs once per prefix and
    // not once per element. With x:a, x:A and y:b in the document there are two calls, x with one
    // tag and y with one. The map hands over the prefixes in sorted order.
    std::map<QString, QStringList> byPrefix;
    for (THTMLElement* e : doc_->all())
        if (!e->prefix().isEmpty() && !byPrefix[e->prefix()].contains(e->localName(), Qt::CaseInsensitive))
            byPrefix[e->prefix()] << e->localName();
    for (const auto& [prefix, tags] : byPrefix) {
        TElementNamespace ns{prefix, {}};
        if (OnResolveNamespace) OnResolveNamespace(this, prefix, tags, ns);
        namespaces_.push_back(std::move(ns));
    }
}
