// Markup put into the designer page in flow or at a point, and the palette's
// snippet drags over the page.
#include "webpagedesigner/HTMLInsertControl.h"

#include "webpagedesigner/HtmlPalette.h"

#include "DesignerUndoUnit.h"

#include "loom/ExceptionHandler.h"
#include "webbrowser/MarkupWrappers.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using kx::web::Failed;
using kx::web::Succeeded;

// Inserts markup into the designed page, in flow or at a point over an element, and takes palette
// snippets dragged over that page. THTMLInsertControl reaches the browser and the container tests
// through its access interface and opens an undo unit for each insertion.
// THTMLEditorPaletteDropTarget asks and drops through the same call, with DoIt false for the
// question and true for the drop. Its handlers share one flag, which drag enter sets and drag over
// requires, and Wire has to connect them to a designer first.
THTMLInsertControl::THTMLInsertControl(const IPtr<IHTMLInsertControlAccess>& AHTMLInsertControlAccess,
                                       THTMLEditHost* EditHost)
    : FHTMLInsertControlAccess(AHTMLInsertControlAccess), FEditHost(EditHost)
{}

THTMLInsertControl::~THTMLInsertControl() = default;

bool THTMLInsertControl::IsDropContainer(THTMLElement* Element, bool& SupportsGridLayout)
{
    return FHTMLInsertControlAccess->IsDropContainer(Element, SupportsGridLayout);
}

bool THTMLInsertControl::ElementSupportsAbsolutePosition(THTMLElement* Element)
{
    return FHTMLInsertControlAccess->ElementSupportsAbsolutePosition(Element);
}

// Works on the browser's control selection, so callers select the inserted element first. Under
// CSS rules a relative container stays in the flow and is the origin for absolutely positioned
// children. Top and left are emptied because offsets would draw it away from its place in the
// flow.
void THTMLInsertControl::ConvertSelectedContainersToRelative()
{
    TWebBrowserEx* b = FHTMLInsertControlAccess->GetWebBrowserEx1();
    if (!b || b->SelectionType() != stControl) return;
    const auto range = b->SelectionControls();
    for (int i = 0; i < range->length(); ++i) {
        THTMLElement* e = range->item(i);
        bool grid = false;
        if (!IsDropContainer(e, grid)) continue;
        THTMLStyle s = e->style();
        s.setPosition(u"relative"_s);
        s.setTop(QString());
        s.setLeft(QString());
    }
}

// With DoIt false this answers true without looking at the browser. With DoIt true, false means
// only that there is no browser: a refused position or a failed parse also returns true, so true
// does not prove that something was inserted.
bool THTMLInsertControl::InsertControl(bool DoIt, const QString& HTML, bool)
{
    if (!DoIt) return true;
    TWebBrowserEx* b = FHTMLInsertControlAccess->GetWebBrowserEx1();
    if (!b) return false;
    // Declared before the markup services and so destroyed after them: the unit spans the whole
    // insertion, early returns included.
    TDesignerUndoUnit unit(b, u"InsertControl"_s);
    TMarkupServices ms(b);
    GetFlowElementInsertionPoint(b, ms.InsertPointer());
    if (Failed(ms.ValidateInsertablePosition(ms.InsertPointer()))) return true;
    // Focus moves only after the position was accepted, so a refused insertion leaves it where it
    // was.
    b->FocusIn();
    if (Failed(ms.ParseStringMove(HTML))) return true;
    ms.SelectLeftElement(false);
    ConvertSelectedContainersToRelative();
    return true;
}

// Uses the same insertion point and undo name as InsertControl, but does not validate the
// position, move the focus or select what was inserted, and it reports no result.
void THTMLInsertControl::InsertHtml(const QString& HTML)
{
    TWebBrowserEx* b = FHTMLInsertControlAccess->GetWebBrowserEx1();
    if (!b) return;
    TDesignerUndoUnit unit(b, u"InsertControl"_s);
    TMarkupServices ms(b);
    GetFlowElementInsertionPoint(b, ms.InsertPointer());
    ms.ParseStringMove(HTML);
}

// Parses the markup before placing it, because the parsed element helps to decide between absolute
// and flow placement. The pointer is then set, the markup moved to it and the result selected.
// With DoIt false only IsValidDropTarget is asked and nothing changes.
bool THTMLInsertControl::InsertControlAt(bool DoIt, const QString& html, THTMLElement* Element, int OffsetX,
                                         int OffsetY)
{
    TWebBrowserEx* b = FHTMLInsertControlAccess->GetWebBrowserEx1();
    if (!DoIt) return IsValidDropTarget(b, Element);
    if (!b || !Element) return false;
    TDesignerUndoUnit unit(b, u"InsertControlAt"_s);
    TMarkupServices ms(b);
    if (Failed(ms.ParseStringOnly(html))) return false;
    THTMLElement* parsed = ms.GetParsedElement();
    // The nearest drop container decides.
    bool absolute = false;
    // Without a parsed element to ask, the container alone decides.
    if (!parsed || ElementSupportsAbsolutePosition(parsed)) {
        // For a drop on a span inside a div, the climb passes the span if it is no drop container
        // and stops at the div if it is one. If that div has no grid support, placement is in flow
        // even when the body has grid positioning.
        for (THTMLElement* e = Element; e; e = e->parentElement()) {
            bool grid = false;
            // The body ends the climb and is judged by its grid positioning alone, without a call
            // to IsDropContainer.
            if (IsBody(e)) {
                absolute = HasGridPositioning(e);
                break;
            }
            if (IsDropContainer(e, grid)) {
                absolute = grid && HasGridPositioning(e);
                break;
            }
        }
    }
    if (absolute) {
        ms.InsertPointer()->MoveAdjacentToElement(Element, ELEM_ADJ_BeforeEnd);
        MoveInsideFormTag(b, ms.InsertPointer());
        // Without an edit host, or with snapping off, the offsets are used as they came.
        if (FEditHost && FEditHost->SnapToGrid) {
            const QPoint snapped = FEditHost->Snap(QPoint(OffsetX, OffsetY));
            OffsetX = snapped.x();
            OffsetY = snapped.y();
        }
        if (Failed(ms.Move())) return false;
        // Reached only after a successful move, so a failed one asks for no z-index.
        ms.MovePosition(OffsetX, OffsetY, FHTMLInsertControlAccess->NextZIndex());
    } else {
        auto dp = b->CreateDisplayPointer();
        // A point where no text stands: the end of the element's content.
        if (Succeeded(dp->MoveToPoint(QPoint(OffsetX, OffsetY), COORD_SYSTEM_CONTENT, Element, HT_OPT_AllowAfterEOL)))
            ms.InsertPointer()->MoveToPointer(dp->At.get());
        else ms.InsertPointer()->MoveAdjacentToElement(Element, ELEM_ADJ_BeforeEnd);
        MoveInsideFormTag(b, ms.InsertPointer());
        if (Failed(ms.Move())) return false;
    }
    // Both follow-up steps work on the selection, so this comes first.
    ms.SelectLeftElement(false);
    if (absolute)
        GrowContainerToFitSelected(b, nullptr, [this](THTMLElement* e, bool& g) { return IsDropContainer(e, g); });
    else ConvertSelectedContainersToRelative();
    return true;
}

// ---- the palette's snippet drags ----

THTMLEditorPaletteDropTarget::THTMLEditorPaletteDropTarget(
    const IPtr<IHTMLEditorPaletteDropAccess>& AHTMLEditorPaletteDropAccess)
    : FHTMLEditorPaletteDropAccess(AHTMLEditorPaletteDropAccess)
{}

THTMLEditorPaletteDropTarget::~THTMLEditorPaletteDropTarget() = default;

// Only an item that supports ISnippletItem is accepted; NotSnippet is always the opposite of the
// result.
bool THTMLEditorPaletteDropTarget::CanDragDropPaletteItem(const IPtr<IOTABasePaletteItem>& Item, bool& NotSnippet)
{
    const bool snippet = bool(Supports<ISnippletItem>(Item));
    NotSnippet = !snippet;
    return snippet;
}

bool THTMLEditorPaletteDropTarget::DragDropPaletteItem(bool DoIt, const IPtr<IOTABasePaletteItem>& Item,
                                                       bool& NotSnippet, const THTMLEventObj& EventObj)
{
    const IPtr<IHTMLEditorDropCustomItem> custom(new TSelectedToolCustomItem(Item));
    return FHTMLEditorPaletteDropAccess->InsertCustomItem(DoIt, custom, EventObj.srcElement, EventObj.offsetX,
                                                          EventObj.offsetY, NotSnippet);
}

// This check takes screen coordinates, while DragDropPaletteItem passes offsets that go with the
// event's source element. The two pairs are not interchangeable.
bool THTMLEditorPaletteDropTarget::allowedAt(const THTMLEventObj& EventObj)
{
    return FHTMLEditorPaletteDropAccess->AllowDropAtPoint(QPoint(EventObj.screenX, EventObj.screenY));
}

void THTMLEditorPaletteDropTarget::HTMLDragDropDesignerDragEnter(TComponent*, const THTMLEventObj& EventObj,
                                                                 Qt::DropActions& dwEffect)
{
    const IPtr<IOTABasePaletteItem> tool = kx::PaletteSelectedTool();
    bool notSnippet = false;
    if (!tool || !CanDragDropPaletteItem(tool, notSnippet)) {
        dwEffect = Qt::IgnoreAction;
        return;
    }
    // Set even if this point refuses the drop, so that moving on to an allowed point can still
    // turn the effect into a copy.
    FHTMLDragDrop = true;
    dwEffect = allowedAt(EventObj) && DragDropPaletteItem(false, tool, notSnippet, EventObj) ? Qt::CopyAction
                                                                                             : Qt::IgnoreAction;
}

void THTMLEditorPaletteDropTarget::HTMLDragDropDesignerDragOver(TComponent*, const THTMLEventObj& EventObj,
                                                                Qt::DropActions& dwEffect)
{
    const IPtr<IOTABasePaletteItem> tool = kx::PaletteSelectedTool();
    bool notSnippet = false;
    // The tests run from left to right, so the insertion is asked about only while a drag is under
    // way, a tool is selected and the point is allowed. After a drag leave the flag is off, and
    // this refuses until the next enter.
    dwEffect = FHTMLDragDrop && tool && allowedAt(EventObj) && DragDropPaletteItem(false, tool, notSnippet, EventObj)
                   ? Qt::CopyAction
                   : Qt::IgnoreAction;
}

void THTMLEditorPaletteDropTarget::HTMLDragDropDesignerDragLeave(TComponent*, const THTMLEventObj&)
{
    FHTMLDragDrop = false;
}

// ToolSelected is called after a successful insertion and after an exception, but not after a
// plain refusal, which leaves the tool as it was. Exceptions derived from std::exception end here
// and go to the host's handler.
void THTMLEditorPaletteDropTarget::HTMLDragDropDesignerDragDrop(TComponent*, const THTMLEventObj& EventObj,
                                                                Qt::DropActions& dwEffect)
{
    if (const IPtr<IOTABasePaletteItem> tool = kx::PaletteSelectedTool()) {
        bool notSnippet = false;
        try {
            if (DragDropPaletteItem(true, tool, notSnippet, EventObj)) FHTMLEditorPaletteDropAccess->ToolSelected();
        } catch (const std::exception& e) {
            FHTMLEditorPaletteDropAccess->ToolSelected();
            kx::HandleException(e);
        }
    }
    // Read again because the selected tool may have changed since the insertion. The effect
    // therefore tells whether a snippet tool is still selected, not whether this drop inserted
    // anything; with none left, the drag flag is cleared too.
    const IPtr<IOTABasePaletteItem> still = kx::PaletteSelectedTool();
    bool notSnippet = false;
    if (still && CanDragDropPaletteItem(still, notSnippet)) {
        dwEffect = Qt::CopyAction;
    } else {
        dwEffect = Qt::IgnoreAction;
        FHTMLDragDrop = false;
    }
}

void THTMLEditorPaletteDropTarget::HTMLDragDropDesignerSetDragCursor(TComponent*, bool& CursorSet)
{
    // A tool with a cursor of its own sets it.
    const auto cursor = Supports<IOTAPaletteCursor>(kx::PaletteSelectedTool());
    // False both for a tool without the cursor interface and for one whose SetCursor declines.
    CursorSet = cursor && cursor->SetCursor();
}

// The handlers capture this object by pointer and nothing here disconnects them, so it has to live
// as long as the designer can raise these events.
void THTMLEditorPaletteDropTarget::Wire(THTMLDragDropDesigner* Designer)
{
    if (!Designer) return;
    Designer->OnDragEnter = [this](TComponent* s, const THTMLEventObj& e, Qt::DropActions& d) {
        HTMLDragDropDesignerDragEnter(s, e, d);
    };
    Designer->OnDragOver = [this](TComponent* s, const THTMLEventObj& e, Qt::DropActions& d) {
        HTMLDragDropDesignerDragOver(s, e, d);
    };
    Designer->OnDragLeave = [this](TComponent* s, const THTMLEventObj& e) { HTMLDragDropDesignerDragLeave(s, e); };
    Designer->OnDragDrop = [this](TComponent* s, const THTMLEventObj& e, Qt::DropActions& d) {
        HTMLDragDropDesignerDragDrop(s, e, d);
    };
    Designer->OnSetDragCursor = [this](TComponent* s, bool& c) { HTMLDragDropDesignerSetDragCursor(s, c); };
}
