// The designer's paste: the clipboard's markup parsed on its own, then put
// where the selection, the container's layout and the selected control say,
// every step inside one undo unit.
#include "webpagedesigner/HTMLUtil.h"
#include "webpagedesigner/SelectionServicesListener.h"

#include "DesignerLog.h"
#include "DesignerUndoUnit.h"

#include "rtl/Exceptions.h"
#include "webbrowser/MarkupWrappers.h"
#include "webbrowser/WebBrowserEx.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// Pastes the clipboard at a place and in a layout that suit the selection. The markup is first
// parsed apart from the page, then the selection is analysed into a container and perhaps a
// control, and from these a single mode is chosen that decides where the fragment goes and whether
// it is positioned absolutely or put into the flow. Plain text goes through the browser's own
// paste after the caret has been placed. That paste is also the fallback when no mode was started.
// The last mode's title is kept in one static string shared by all browsers.
QString& lastMode()
{
    static QString mode;
    return mode;
}

using TPasteUndoUnit = TDesignerUndoUnit;

// The mode joins a place (over the text, after a control, at the container's end) with a treatment
// of the pasted elements. kPasteNone leaves the whole job to the browser's own paste.
enum TPasteMode {
    kPasteNone,
    kPasteAsIsOverText,
    kPasteAbsoluteOverText,
    kPasteFlowOverText,
    kPasteAbsoluteOffsetFromControl,
    kPasteAbsoluteFromZero,
    kPasteFlowAtEndOfContainer,
    kPasteAfterControl,
    kPasteFlowAfterControl,
};

// The title names the mode's undo unit and is what LastPasteMode reports, so changing a string
// changes both.
const char* modeTitle(TPasteMode m)
{
    switch (m) {
    case kPasteAsIsOverText: return "PasteAsIsOverText";
    case kPasteAbsoluteOverText: return "PasteAsAbsoluteOverText";
    case kPasteFlowOverText: return "PasteAsFlowOverText";
    case kPasteAbsoluteOffsetFromControl: return "PasteAsAbsoluteOffsetFromControl";
    case kPasteAbsoluteFromZero: return "PasteAsAbsoluteOffsetFromZero";
    case kPasteFlowAtEndOfContainer: return "PasteAsFlowAtEndOfContainer";
    case kPasteAfterControl: return "PasteAfterControl";
    case kPasteFlowAfterControl: return "PasteAsFlowAfterControl";
    case kPasteNone: break;
    }
    return "";
}

// What the paste derives from the selection before it chooses a mode.
struct TPasteAnalysis {
    // The pointers are borrowed from the document and own nothing. Container is set whenever
    // analyse returns, while SelectedControl is set only together with SelectionKind 2.
    THTMLElement* Container = nullptr;
    bool ContainerIsNotBody = false;
    bool Grid = false;
    int SelectionKind = 0;       // 0 container or none, 1 caret or text, 2 one control
    int SelectedControlKind = 0; // 0 none, 1 absolute, 2 flow
    THTMLElement* SelectedControl = nullptr;
};

// Container comes first, then the kind of selection, then Grid and the control's positioning. For
// example, a flow control selected in the body gives kPasteAfterControl even with Grid set, but in
// a grid container other than the body it gives kPasteAbsoluteFromZero.
TPasteMode chooseMode(const TPasteAnalysis& a)
{
    const bool absolute = a.SelectedControlKind == 1;
    if (!a.ContainerIsNotBody) {
        switch (a.SelectionKind) {
        case 1: return kPasteAsIsOverText;
        case 2: return a.Grid && absolute ? kPasteAbsoluteOffsetFromControl : kPasteAfterControl;
        // The body with neither text nor a control to paste against offers no special place.
        default: return kPasteNone;
        }
    }
    switch (a.SelectionKind) {
    case 0: return a.Grid ? kPasteAbsoluteFromZero : kPasteFlowAtEndOfContainer;
    case 1: return a.Grid ? kPasteAbsoluteOverText : kPasteFlowOverText;
    default:
        if (a.Grid) return absolute ? kPasteAbsoluteOffsetFromControl : kPasteAbsoluteFromZero;
        // An absolute control has no place in the flow to paste after, so the fragment goes to the
        // container's end.
        return absolute ? kPasteFlowAtEndOfContainer : kPasteFlowAfterControl;
    }
}

// Finds the nearest drop container around the selection and throws if there is none. The caller
// catches that and falls back to the browser's paste.
TPasteAnalysis analyse(TWebBrowserEx* b, const TIsDropContainerFunc& isDropContainer)
{
    TPasteAnalysis a;
    THTMLElement* start = nullptr;
    bool grid = false;
    if (b->SelectionType() == stControl) {
        const auto range = b->SelectionControls();
        if (range->length() > 0) {
            // With several controls selected, the last one in the range stands for them all.
            THTMLElement* last = range->item(range->length() - 1);
            bool g = false;
            if (isDropContainer(last, g)) {
                // A selected control that can hold others is itself the target. SelectionKind
                // stays 0, so the paste goes inside it and not beside it.
                a.Container = last;
                grid = g;
            } else {
                a.SelectedControl = last;
                a.SelectionKind = 2;
                start = range->commonParentElement();
            }
        } else {
            start = range->commonParentElement();
        }
    } else {
        a.SelectionKind = 1;
        auto r = b->SelectionRange();
        start = r ? r->parentElement() : b->Caret()->CurrentScope();
    }
    if (!a.Container) {
        if (!start) throw std::runtime_error("no element at the selection");
        bool g = false;
        // The body is taken without asking the callback, which may know only smaller containers.
        // Its grid flag is provisional, since HasGridPositioning still has to agree below.
        if (IsBody(start)) {
            a.Container = start;
            grid = true;
        } else if (isDropContainer(start, g)) {
            a.Container = start;
            grid = g;
        } else {
            a.Container = GetParentDropContainer(start, grid, isDropContainer);
        }
        if (!a.Container) throw std::runtime_error("no drop container");
    }
    a.ContainerIsNotBody = !IsBody(a.Container);
    a.Grid = grid && HasGridPositioning(a.Container);
    if (a.SelectedControl) a.SelectedControlKind = IsAbsoluteElement(a.SelectedControl) ? 1 : 2;
    return a;
}

// The clipboard's markup as bytes, text/html (UTF-8) before plain text; a
// clipboard that cannot be read gives none.
QByteArray clipboardMarkup(bool& offered)
{
    offered = false;
    const QMimeData* d = QApplication::clipboard() ? QApplication::clipboard()->mimeData() : nullptr;
    if (!d) return {};
    // This reports that a format is present, not that it has content. When neither is present, the
    // caller parses nothing and goes to the browser's paste.
    offered = d->hasHtml() || d->hasText();
    // HTML is taken first because a clipboard often carries the same content as plain text too,
    // and that copy has lost its elements.
    if (d->hasHtml()) return d->html().toUtf8();
    // Plain text stays text: its angle brackets are no markup.
    if (d->hasText()) return d->text().toHtmlEscaped().toUtf8();
    return {};
}

void deleteSelectedText(TWebBrowserEx* b)
{
    if (b->SelectionType() != stText) return;
    auto r = b->SelectionRange();
    if (r && !r->text().isEmpty()) {
        r->execCommand(QStringLiteral("delete"));
        // The fragment is inserted at the caret, so the caret has to stand where the deleted text
        // began.
        b->MoveCaretToPointer(r->Start.get());
    }
}

void pasteTextAtEndOfContainer(TWebBrowserEx* b, THTMLElement* container)
{
    TPasteUndoUnit unit(b, QStringLiteral("PasteTextAtEndOfContainer"));
    auto r = b->CreateTextRange();
    r->moveToElementText(container);
    // Collapsing to the end puts the empty range behind the container's last content. Selecting it
    // and moving the caret there makes the browser's paste add the text instead of replacing
    // anything.
    r->collapse(false);
    r->select();
    b->MoveCaretToPointer(r->Finish.get());
    b->Paste();
}

void pasteTextAfterControl(TWebBrowserEx* b, const TPasteAnalysis& a)
{
    // Text cannot follow an absolute control in the flow, so it goes to the container's end. The
    // return comes before the undo unit below, so only one of the two units is opened.
    if (a.SelectedControlKind == 1) {
        pasteTextAtEndOfContainer(b, a.Container);
        return;
    }
    TPasteUndoUnit unit(b, QStringLiteral("PasteTextAfterControl"));
    auto p = b->MarkupServices().CreateMarkupPointer();
    p->MoveAdjacentToElement(a.SelectedControl, ELEM_ADJ_AfterEnd);
    // The spot after the control may lie outside the main form, so the pointer is adjusted before
    // the segment and the caret take it.
    MoveInsideFormTag(b, p.get());
    // A text selection through the selection services: an empty segment
    // right after the control.
    TSelectionServices* services = SelectionServices(b);
    // The type is set before the segment is added, so that the segment belongs to a text
    // selection.
    services->SetSelectionType(stText, std::make_shared<TSelectionServicesListener>());
    services->AddSegment(p.get(), p.get());
    b->MoveCaretToPointer(p.get());
    b->Paste();
}

} // namespace

// ---- the selection services' listener ----

HRESULT TSelectionServicesListener::BeginSelectionUndo() { return kx::web::S_OK; }
// The callbacks of this listener only report success and open no undo of their own; the text paste
// that uses it already runs in an undo unit.
HRESULT TSelectionServicesListener::EndSelectionUndo() { return kx::web::S_OK; }
HRESULT TSelectionServicesListener::OnSelectedElementExit(TMarkupPointer*, TMarkupPointer*, TMarkupPointer*,
                                                          TMarkupPointer*)
{
    return kx::web::S_OK;
}
HRESULT TSelectionServicesListener::OnChangeType(TSelectionType, ISelectionServicesListener*) { return kx::web::S_OK; }
// An empty detail is a valid answer here: the type has nothing to add.
HRESULT TSelectionServicesListener::GetTypeDetail(QString& Detail)
{
    Detail = QString();
    return kx::web::S_OK;
}

// Empty after a paste that chose no mode. The title is stored before the mode runs, so it also
// stays when that mode fails halfway.
QString LastPasteMode() { return lastMode(); }

// Each callback may be empty: containers are then judged by IsHtmlDropContainer, every element may
// be positioned absolutely, and coordinates are not snapped.
void PasteFromClipboard(TWebBrowserEx* WebBrowserEx,
                        const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                        const TIsDropContainerFunc& IsDropContainer, const TSnapFunc& SnapLeft,
                        const TSnapFunc& SnapTop)
{
    if (!WebBrowserEx) return;
    TWebBrowserEx* b = WebBrowserEx;
    lastMode().clear();
    const TIsDropContainerFunc isDropContainer =
        IsDropContainer ? IsDropContainer : TIsDropContainerFunc(IsHtmlDropContainer);
    const TElementSupportsAbsolutePositionFunc supportsAbsolute =
        ElementSupportsAbsolutePosition ? ElementSupportsAbsolutePosition : [](THTMLElement*) { return true; };
    const TSnapFunc snapLeft = SnapLeft ? SnapLeft : [](int v) { return v; };
    const TSnapFunc snapTop = SnapTop ? SnapTop : [](int v) { return v; };

    // This unit lives to the end of the function, so the mode's own unit and the fallback paste at
    // the bottom both close inside it.
    TPasteUndoUnit outer(b, QStringLiteral("PasteFromClipboard"));
    // Marks the point from which the page may have been changed. A failure before it leads to the
    // ordinary paste; after it there must be no second paste on top of a partial one.
    bool started = false;
    try {
        bool offered = false;
        const QByteArray bytes = clipboardMarkup(offered);
        if (offered) {
            TMarkupServices ms(b);
            if (kx::web::Failed(ms.ParseGlobalOnly(bytes)))
                throw std::runtime_error("the clipboard's markup does not parse");
            // A page holds one server form: pasted forms give up their tags.
            if (FindMainForm(b)) {
                // The forms are gathered first and removed after the walk, because removing an
                // element during the walk would change the tree being walked.
                std::vector<THTMLElement*> forms;
                if (THTMLElement* first = ms.GetParsedElement())
                    if (THTMLNode* holder = first->parentNode())
                        holder->walk([&](THTMLNode* n) {
                            if (n->isElement() && IsMainForm(static_cast<THTMLElement*>(n)))
                                forms.push_back(static_cast<THTMLElement*>(n));
                            return true;
                        });
                for (THTMLElement* f : forms) ms.RemoveElement(f);
            }
            const unsigned flags = ms.CalcMarkupContentFlags();
            // Markup with neither elements nor blocks counts as plain text, even when it came from
            // the clipboard's HTML.
            const bool plainText = (flags & (mcfElements | mcfBlocks)) == 0;
            // The selection has to be read before anything is inserted, since insertion selects
            // the pasted elements.
            const TPasteAnalysis a = analyse(b, isDropContainer);
            const TPasteMode mode = chooseMode(a);
            if (mode != kPasteNone) {
                started = true;
                lastMode() = QString::fromLatin1(modeTitle(mode));
                TPasteUndoUnit unit(b, lastMode());
                // Moves the parsed fragment to the given place, corrected into the main form, and
                // selects what arrived. The positioning and growing steps receive no list of the
                // pasted elements, only the browser, so the selection must be made before they
                // run.
                auto insert = [&](TMarkupPointer* at) {
                    ms.InsertPointer()->MoveToPointer(at);
                    MoveInsideFormTag(b, ms.InsertPointer());
                    if (kx::web::Failed(ms.Move())) throw std::runtime_error("the fragment could not be inserted");
                    ms.SelectLeftToRightElements();
                };
                auto grow = [&] { GrowContainerToFitSelected(b, nullptr, isDropContainer); };
                // Growing comes last because the room the container needs depends on where the
                // items ended up.
                auto absoluteAt = [&](QPoint p) {
                    AbsolutePositionPastedItems(b, p, isDropContainer, supportsAbsolute, snapLeft, snapTop);
                    grow();
                };
                auto afterControl = [&] {
                    auto p = b->MarkupServices().CreateMarkupPointer();
                    p->MoveAdjacentToElement(a.SelectedControl, ELEM_ADJ_AfterEnd);
                    insert(p.get());
                };
                auto atEnd = [&] {
                    auto p = b->MarkupServices().CreateMarkupPointer();
                    p->MoveAdjacentToElement(a.Container, ELEM_ADJ_BeforeEnd);
                    insert(p.get());
                };
                switch (mode) {
                case kPasteAsIsOverText:
                case kPasteAbsoluteOverText:
                case kPasteFlowOverText:
                    // The browser's paste deals with the selected text itself, so nothing is
                    // deleted beforehand for plain text.
                    if (plainText) {
                        b->Paste();
                        break;
                    }
                    // The deletion sets the caret, so it must run before the caret is read as the
                    // insertion point.
                    deleteSelectedText(b);
                    insert(b->Caret().get());
                    if (mode == kPasteAsIsOverText) grow();
                    else if (mode == kPasteAbsoluteOverText) absoluteAt(QPoint(0, 0));
                    else FlowPastedItems(b, isDropContainer, supportsAbsolute);
                    break;
                case kPasteAbsoluteOffsetFromControl: {
                    if (plainText) {
                        pasteTextAfterControl(b, a);
                        break;
                    }
                    // The offset is read before the insertion, which may shift the control. A
                    // control at (40, 60) puts the pasted items at (64, 84), before any snapping.
                    const QRect o = b->Layout().offsetRect(a.SelectedControl);
                    afterControl();
                    absoluteAt(QPoint(o.left() + 24, o.top() + 24));
                    break;
                }
                case kPasteAbsoluteFromZero:
                case kPasteFlowAtEndOfContainer:
                    if (plainText) {
                        pasteTextAtEndOfContainer(b, a.Container);
                        break;
                    }
                    atEnd();
                    // Both modes insert at the container's end and differ only afterwards: one
                    // positions the items from the container's origin, the other puts them into
                    // the flow.
                    if (mode == kPasteAbsoluteFromZero) absoluteAt(QPoint(0, 0));
                    else FlowPastedItems(b, isDropContainer, supportsAbsolute);
                    break;
                case kPasteAfterControl:
                case kPasteFlowAfterControl:
                    if (plainText) {
                        pasteTextAfterControl(b, a);
                        break;
                    }
                    afterControl();
                    if (mode == kPasteAfterControl) grow();
                    else FlowPastedItems(b, isDropContainer, supportsAbsolute);
                    break;
                case kPasteNone: break;
                }
            }
        }
    } catch (...) {
        // A failed analysis or mode ends here; the units still close.
        qCWarning(lcWebPageDesigner) << "the paste's analysis failed:" << currentExceptionText();
    }
    // Reached with started still false when the clipboard offered neither HTML nor text, its
    // markup did not parse, the analysis threw, or the mode was kPasteNone.
    if (!started) b->Paste();
}
