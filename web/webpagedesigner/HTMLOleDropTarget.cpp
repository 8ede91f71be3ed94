// The designer's drop target: each drag is classified once (files, a custom
// item such as a palette tool, a drag of the page's controls, or any other
// data) and handled as its kind asks, the control's own drop target doing
// what the control does by itself.
#include "webpagedesigner/HTMLOleDropTarget.h"

#include "DesignerLog.h"
#include "DesignerUndoUnit.h"

#include "rtl/Exceptions.h"
#include "webbrowser/EditDesigners.h"
#include "webbrowser/WebBrowserEx.h"

#include <QTextBrowser>

#include <climits>
#include <exception>

using namespace Qt::Literals::StringLiterals;
using kx::web::E_UNEXPECTED;

namespace {

// Runs f however the scope ends.
template <class F>
struct TFinally {
    // A destructor is noexcept by default, so an exception that got out of f here would end the
    // program. The notification calls in the lambdas below are therefore wrapped in their own try
    // blocks.
    F f;
    ~TFinally() { f(); }
};
// The deduction guide lets a lambda, whose type has no name, be wrapped without spelling out the
// template argument.
template <class F>
TFinally(F) -> TFinally<F>;

} // namespace

bool TDragMoveContainerRects::IsDropContainer(THTMLElement* HTMLElement, bool& SupportsGridLayout)
{
    // The rectangles ask the frame instead of judging for themselves, so a container found by its
    // rectangle and one found through isDropContainerFunc follow the same rule.
    return FHTMLEditorDropAccess->IsDropContainer(HTMLElement, SupportsGridLayout);
}

THTMLEditorDropTarget::THTMLEditorDropTarget(const IPtr<IHTMLEditorDropAccess>& AHTMLBaseFrame,
                                             std::shared_ptr<TBrowserDropTarget> ADropTarget)
    : FHTMLEditorDropAccess(AHTMLBaseFrame), FDropTarget(std::move(ADropTarget))
{}

THTMLEditorDropTarget::~THTMLEditorDropTarget()
{
    // A target destroyed in the middle of a drag still has to end the frame's drag move and close
    // the open undo unit.
    if (FInDrag) LeaveDragState();
}

TWebBrowserEx* THTMLEditorDropTarget::browser() const { return FHTMLEditorDropAccess->GetWebBrowserEx1(); }

bool THTMLEditorDropTarget::ElementSupportsAbsolutePosition(THTMLElement* E)
{
    return FHTMLEditorDropAccess->ElementSupportsAbsolutePosition(E);
}
int THTMLEditorDropTarget::SnapLeft(int Value) { return FHTMLEditorDropAccess->SnapLeft(Value); }
int THTMLEditorDropTarget::SnapTop(int Value) { return FHTMLEditorDropAccess->SnapTop(Value); }

TIsDropContainerFunc THTMLEditorDropTarget::isDropContainerFunc()
{
    // The lambda copies the frame's pointer and not this, so the function it returns does not
    // depend on this object.
    return [a = FHTMLEditorDropAccess](THTMLElement* e, bool& grid) { return a->IsDropContainer(e, grid); };
}

TElementSupportsAbsolutePositionFunc THTMLEditorDropTarget::supportsAbsoluteFunc()
{
    return [a = FHTMLEditorDropAccess](THTMLElement* e) { return a->ElementSupportsAbsolutePosition(e); };
}

std::shared_ptr<TControlRange> THTMLEditorDropTarget::GetDragControlRange()
{
    // There is no list until UpdateTargetElement has run once with controls selected, so the
    // result is null before that and for drags that carry no controls.
    return FDomNodeList ? FDomNodeList->GetControlRange(rngAll) : nullptr;
}

bool THTMLEditorDropTarget::HandleDragEnter(const QMimeData*, Qt::KeyboardModifiers, QPoint, Qt::DropActions&, HRESULT&)
{
    // False lets DragEnter go on with its own handling. True would end it at once with the HRESULT
    // passed by reference, after the drag state has already been entered.
    return false;
}

// Null means that the data is no custom item of this target; EnterDragState then tries it as a
// palette tool.
IPtr<IHTMLEditorDropCustomItem> THTMLEditorDropTarget::CreateCustomItem(const QMimeData*) { return {}; }

bool THTMLEditorDropTarget::pageIsTheDragsPage() const
{
    TWebBrowserEx* b = FHTMLEditorDropAccess->GetWebBrowserEx1();
    // The drag's document is held weakly. If another page was loaded during the drag, the
    // comparison with the browser's present document fails, whether the old document is gone or
    // something still keeps it.
    return b && FDocument.lock() == b->Document();
}

// ---- drag state ----

void THTMLEditorDropTarget::EnterDragState(const QMimeData* DataObject)
{
    // No mouse position equals this one, so the first UpdateTargetElement reports a move. It is
    // set ahead of the check below so that a repeated enter forces a move report too.
    FLastptScreen = QPoint(INT_MAX, INT_MAX);
    // A second enter without a leave keeps the first classification and must not open a second
    // undo unit.
    if (FInDrag) return;
    FHTMLEditorDropAccess->HideEditFocusRect();
    FInDrag = true;
    FDataObject = DataObject;
    TWebBrowserEx* b = browser();
    FDocument = b->Document();
    if (IsFileDrop(DataObject)) {
        FInFileDrop = true;
        return;
    }
    // The order decides the kind: files first, then the target's own custom item, then a palette
    // tool, and only then a move of controls. Each match ends the search, so an undo unit is
    // opened for a move of controls alone.
    FCustomItem = CreateCustomItem(DataObject);
    if (!FCustomItem)
        if (IPtr<IOTABasePaletteItem> item = kx::PaletteDragItem(DataObject))
            FCustomItem = IPtr<IHTMLEditorDropCustomItem>(new TSelectedToolCustomItem(item));
    if (FCustomItem) return;
    // A move of the page's controls is known by the class of the data object and not by a data
    // format. Data of any other class leaves all the kind flags unset.
    if (const auto* move = dynamic_cast<const IHTMLEditorDragMove*>(DataObject)) {
        FDraggingRelative = move->GetDraggingRelative();
        FExternalStateBag = move->GetExternalStateBag();
        QPoint start;
        move->GetScreenPos(start);
        // The start is kept in client coordinates because DragMoveSelectedItems measures its
        // distances in them.
        FDragMoveStart = ScreenToClient(b, start);
        FInDragMove = true;
        // The live moves and the drop go into one undo unit; a drag that
        // ends without a drop takes its changes back to the unit's start.
        b->UndoManager().BeginUndoUnit(u"DragMove"_s);
        // Set directly after the unit is opened, so that LeaveDragState closes the unit even if
        // one of the calls below throws.
        FUnitOpen = true;
        // The mark is the point UndoDragMoveSelectedItems reverts to while the unit stays open.
        FUnitMark = b->UndoManager().OpenChangeCount();
        FHTMLEditorDropAccess->OnBeginDragMove();
        FMoveDistance = QPoint();
    }
}

// Each step here is guarded by its own flag, so this also serves a drag that failed halfway
// through entering. It must run last in a drag: undoing the moves needs the open unit, the mark
// and the node list that are given up here.
void THTMLEditorDropTarget::LeaveDragState()
{
    TWebBrowserEx* b = browser();
    if (FInDragMove) {
        // A failing hook is only logged, because the undo unit must still be closed and the state
        // cleared, and because this also runs inside destructors.
        try {
            FHTMLEditorDropAccess->OnEndDragMove();
        } catch (...) {
            qCWarning(lcWebPageDesigner) << "the end of a drag move failed:" << currentExceptionText();
        }
    }
    // The unit ends after OnEndDragMove, so page changes recorded during that hook still belong to
    // the drag's unit.
    if (FUnitOpen && b) b->UndoManager().EndUndoUnit();
    FUnitOpen = false;
    FInFileDrop = FInDrag = FInDragMove = FInOleDragControls = FHaveDragMoved = false;
    FCustomItem = nullptr;
    FDraggingRelative = false;
    FExternalStateBag = nullptr;
    FDragMoveLastTarget.reset();
    FOriginalContainer.reset();
    FDragMoveContainerRects.reset();
    FDomNodeList.reset();
    FDataObject = nullptr;
}

// ---- the container under the mouse ----

void THTMLEditorDropTarget::UpdateTargetElement(QPoint Point, bool& Moved, THTMLElement*& Target)
{
    // Finds the container under a screen point and moves the focus rectangle to it. The first call
    // of a drag also gathers what the rest of the drag needs: the container rectangles, the
    // dragged nodes and the container they came from.
    TWebBrowserEx* b = browser();
    Moved = Point != FLastptScreen;
    FLastptScreen = Point;
    // Gathered once and kept until LeaveDragState, so later mouse moves only look up a rectangle.
    if (!FDragMoveContainerRects) {
        std::shared_ptr<TControlRange> excluded;
        // With a custom item the selected controls are not what is being dragged, so nothing is
        // excluded and no node list is made.
        if (!FCustomItem && b->SelectionType() == stControl) excluded = b->SelectionControls();
        FDragMoveContainerRects = std::make_unique<TDragMoveContainerRects>(b, FHTMLEditorDropAccess);
        FDragMoveContainerRects->Populate(excluded.get());
        if (excluded && excluded->length() > 0) {
            // A move of controls may have brought its own state bag in EnterDragState; only
            // without one is a bag made here and filled with the selected controls.
            if (!FExternalStateBag) {
                try {
                    FExternalStateBag = FHTMLEditorDropAccess->CreateExternalStateBag();
                    for (int i = 0; FExternalStateBag && i < excluded->length(); ++i)
                        FExternalStateBag->AddElement(excluded->item(i));
                } catch (...) {
                    FExternalStateBag = nullptr; // the drag goes on without it
                }
            }
            FDomNodeList = std::make_unique<TDomNodeList>(b);
            FDomNodeList->Populate(excluded.get());
            TDragMoveContainerRects* rects = FDragMoveContainerRects.get();
            bool grid = false;
            // The first selected control stands for all of them: its container is the original
            // container of the whole drag. The grid answer is not used here. The lambda holds a
            // raw pointer, which is enough because the rectangles stay alive during the call.
            THTMLElement* original = GetParentDropContainer(
                excluded->item(0), grid, [rects](THTMLElement* e, bool& g) { return rects->IsDropContainer(e, g); });
            FOriginalContainer = original ? std::static_pointer_cast<THTMLElement>(original->self()) : nullptr;
        }
    }
    // Target stays null where the frame refuses the point. Where dropping is allowed but no
    // container rectangle matches, the body is the target.
    Target = nullptr;
    if (FHTMLEditorDropAccess->AllowDropAtPoint(Point)) {
        Target = FDragMoveContainerRects->ElementFromScreenPos(Point.x(), Point.y());
        if (!Target) Target = b->Document()->body();
    }
    // The rectangle is redrawn only when the container changes, and a null target just removes it.
    // The element is kept by shared pointer because CanDragAbsolute and Drop use it after this
    // call.
    if (!EqualElements(Target, FDragMoveLastTarget.get())) {
        FHTMLEditorDropAccess->HideFocusRect();
        FDragMoveLastTarget = Target ? std::static_pointer_cast<THTMLElement>(Target->self()) : nullptr;
        if (Target) FHTMLEditorDropAccess->DisplayFocusRect(Target);
    }
}

// Returns the innermost element under the point, whereas UpdateTargetElement returns the container
// for the focus rectangle. DragOver needs both: the container decides between grid and flow, this
// element says where the content would go in.
THTMLElement* THTMLEditorDropTarget::GetDropElement(QPoint Point)
{
    if (!FHTMLEditorDropAccess->AllowDropAtPoint(Point)) return nullptr;
    TWebBrowserEx* b = browser();
    QPoint client = ScreenToClient(b, Point);
    THTMLElement* e = b->elementFromPoint(client.x(), client.y());
    // A container showing another document: the hit test goes on in it.
    for (int depth = 0; e && depth < 16; ++depth) {
        THTMLElement* inner = GetDropContainerElementsParent(e);
        if (!inner) break;
        auto doc = inner->ownerDocument();
        if (!doc) break;
        const QRect r = CalcElementRect(b, e);
        // The point is made relative to the element showing the inner document: with that element
        // at (100, 50), the point (130, 70) becomes (30, 20) inside it. The depth limit of 16 ends
        // the search in nested documents.
        client -= r.topLeft();
        THTMLLayout layout(*doc, std::max(r.width(), 1), std::max(r.height(), 1));
        e = layout.elementFromPoint(client);
    }
    // An element that cannot have children is no place for a drop; callers treat the null as a
    // refusal.
    return e && e->canHaveChildren() ? e : nullptr;
}

bool THTMLEditorDropTarget::IsGridTarget(THTMLElement* Target)
{
    if (!Target || !HasGridPositioning(Target)) return false;
    // IsDropContainer may clear this through the reference. Its return value is ignored, so the
    // flag alone decides once the element has grid positioning.
    bool grid = true;
    FHTMLEditorDropAccess->IsDropContainer(Target, grid);
    return grid;
}

bool THTMLEditorDropTarget::CanDragAbsolute(THTMLElement* Target)
{
    // In a relative drag only a grid container other than the original one counts, so moving
    // within the original container is handled as flow. In any other drag the original container
    // counts even without a grid, as does every grid container.
    const bool grid = IsGridTarget(Target);
    if (FDraggingRelative) return grid && !IsOriginalContainer(Target);
    return IsOriginalContainer(Target) || grid;
}

// ---- live moves ----

void THTMLEditorDropTarget::DragMoveSelectedItems(QPoint Point)
{
    if (!FDomNodeList) return;
    // Only the top-level controls are moved; a control inside another dragged one travels with it
    // and would otherwise be shifted twice.
    const auto range = FDomNodeList->GetControlRange(rngTopLevel);
    if (!range) return;
    const QPoint client = ScreenToClient(browser(), Point);
    // FMoveDistance is what the controls have moved so far, so only the rest is applied. With the
    // start at x = 100, the mouse at 113 and nothing moved yet, dx is 13; if nothing is left on
    // either axis, no style is touched.
    int dx = client.x() - FDragMoveStart.x() - FMoveDistance.x();
    int dy = client.y() - FDragMoveStart.y() - FMoveDistance.y();
    if (dx == 0 && dy == 0) return;
    FMoveDistance += QPoint(dx, dy);
    for (int i = 0; i < range->length(); ++i) {
        THTMLElement* e = range->item(i);
        if (!FHTMLEditorDropAccess->ElementSupportsAbsolutePosition(e)) continue;
        THTMLStyle s = e->style();
        if (i == 0) {
            // The first lands on the grid; the others keep their distances.
            const int top = s.pixelTop() + dy, left = s.pixelLeft() + dx;
            // The snapping correction is added to the distance as well. If 53 snaps to 56, a dx of
            // 13 becomes 16 and 16 is recorded. With the mouse at 115 the next dx is 115 - 100 -
            // 16 = -1, the left of 55 snaps back to 56, and the control stays put without
            // drifting.
            const int ddy = SnapTop(top) - top, ddx = SnapLeft(left) - left;
            dy += ddy;
            dx += ddx;
            FMoveDistance += QPoint(ddx, ddy);
        }
        s.setPixelTop(s.pixelTop() + dy);
        s.setPixelLeft(s.pixelLeft() + dx);
    }
}

void THTMLEditorDropTarget::UndoDragMoveSelectedItems()
{
    // Every live move and orphaning of this drag is taken back to where the
    // drag began, so the nodes stand where they stood, byte for byte.
    TWebBrowserEx* b = browser();
    // This only rolls the unit back; it stays open and LeaveDragState still has to end it.
    if (FUnitOpen) b->UndoManager().RevertOpenTo(FUnitMark);
    if (FDomNodeList) FDomNodeList->MakeOrphans(false);
    // With the nodes back at their start, the distance has to be zero too, or a further move would
    // be measured from the wrong place.
    FMoveDistance = QPoint();
    selectDraggedNodes();
}

void THTMLEditorDropTarget::selectDraggedNodes()
{
    if (!FDomNodeList) return;
    std::vector<THTMLElement*> items;
    // Nodes whose root is not the browser's present document, such as orphaned ones, are passed
    // over. If none is left, the selection stays as it is.
    for (int i = 0; i < FDomNodeList->GetCount(); ++i)
        if (THTMLElement* e = FDomNodeList->GetDomNode(i); e && e->root() == browser()->Document().get())
            items.push_back(e);
    if (!items.empty()) browser()->SetControlSelection(items);
}

// ---- the caret ----

void THTMLEditorDropTarget::MoveCaret(QPoint Point, bool& Moved)
{
    // Moved tells whether the caret was shifted into a form tag, not whether the mouse moved. If
    // the point cannot be resolved it stays false, and focus, selection and caret are left alone.
    Moved = false;
    TWebBrowserEx* b = browser();
    auto dp = b->CreateDisplayPointer();
    if (kx::web::Failed(dp->MoveToPoint(ScreenToClient(b, Point), COORD_SYSTEM_GLOBAL, nullptr, HT_OPT_AllowAfterEOL)))
        return;
    b->FocusIn();
    // Whether the caret was visible is read before the selection is cleared and the caret placed,
    // and is restored afterwards, so that moving the caret does not decide whether it shows.
    const bool visible = b->CaretVisible();
    b->ClearSelection();
    b->MoveCaretToPointer(dp->At.get());
    visible ? b->ShowCaret() : b->HideCaret();
    MoveCaretInsideFormTag(b, Moved);
}

void THTMLEditorDropTarget::ShowCaret(bool Show)
{
    TWebBrowserEx* b = browser();
    bool moved = false;
    // The caret is brought inside the form tag even when it is about to be hidden, since content
    // may still be inserted at it.
    MoveCaretInsideFormTag(b, moved);
    if (b->CaretVisible() != Show) Show ? b->ShowCaret() : b->HideCaret();
}

QPoint THTMLEditorDropTarget::AdjustPtDrop(QPoint Point)
{
    TWebBrowserEx* b = browser();
    // Only a drop onto the body is adjusted; any other target keeps the mouse point. Past this
    // check the caret is moved to the point, even if the point is then returned unchanged.
    if (!IsBody(FDragMoveLastTarget.get())) return Point;
    bool moved = false;
    MoveCaret(Point, moved);
    auto caret = b->Caret();
    if (!caret || !caret->IsPositioned() || !IsBody(caret->CurrentScope())) return Point;
    // The caret stands directly in the body: the drop goes where it is.
    const THTMLNode* at = caret->Container.get();
    // In a text node the caret's own rectangle at its offset is taken, otherwise the rectangle of
    // the node that holds it.
    const QRect r = at->nodeType() == ntText ? b->Layout().caretRect(at, caret->Offset) : b->Layout().rectOf(at);
    // Layout coordinates count from the top of the page, so scrolling is taken off first: a caret
    // at y = 900 in a page scrolled by 700 lies at 200 in the client area.
    return ClientToScreen(b, r.topLeft() - b->BodyScroll());
}

// ---- the control's own drop target ----

HRESULT THTMLEditorDropTarget::browserEnter(QPoint Point, Qt::DropActions& Effect)
{
    // The control gets the data remembered from the start of the drag and a client point. When it
    // declines, the effect becomes ignore and S_FALSE is returned, by which DragEnter knows not to
    // start a live move.
    const bool taken = FDropTarget && FDropTarget->DragEnter(FDataObject, ScreenToClient(browser(), Point));
    if (!taken) Effect = Qt::IgnoreAction;
    return taken ? kx::web::S_OK : kx::web::S_FALSE;
}

HRESULT THTMLEditorDropTarget::browserOver(QPoint Point, Qt::DropActions& Effect)
{
    const bool taken = FDropTarget && FDropTarget->DragOver(FDataObject, ScreenToClient(browser(), Point));
    if (!taken) Effect = Qt::IgnoreAction;
    return taken ? kx::web::S_OK : kx::web::S_FALSE;
}

void THTMLEditorDropTarget::browserLeave()
{
    if (FDropTarget) FDropTarget->DragLeave();
}

void THTMLEditorDropTarget::browserDrop(QPoint Point, Qt::DropActions& Effect)
{
    const bool taken = FDropTarget && FDropTarget->Drop(FDataObject, ScreenToClient(browser(), Point));
    if (!taken) Effect = Qt::IgnoreAction;
}

// The control drops; the frame's after-drop hook runs also when that raises.
void THTMLEditorDropTarget::dropThenAfterDrop(QPoint Point, Qt::DropActions& Effect)
{
    try {
        browserDrop(Point, Effect);
    } catch (...) {
        FHTMLEditorDropAccess->OnAfterDrop(this);
        // The exception goes on to the handler in Drop, which turns it into an error result and
        // takes back a half-done move.
        throw;
    }
    FHTMLEditorDropAccess->OnAfterDrop(this);
}

// ---- IDropTarget ----

HRESULT THTMLEditorDropTarget::DragEnter(const QMimeData* DataObject, Qt::KeyboardModifiers KeyState, QPoint Point,
                                         Qt::DropActions& Effect)
{
    HRESULT result = kx::web::S_OK;
    try {
        // This comes first because the hook and all the branches below rely on the drag having
        // been classified.
        EnterDragState(DataObject);
        if (HandleDragEnter(DataObject, KeyState, Point, Effect, result)) return result;
        if (FInFileDrop) return TOpenFileDragTarget::DragEnter(DataObject, KeyState, Point, Effect);
        // Declared after the file and hook exits, so OnDragEnter is not sent for those. On every
        // later exit, also a throwing one, it runs once the branch has done its work.
        TFinally notify{[this] {
            try {
                FHTMLEditorDropAccess->OnDragEnter();
            } catch (...) {
                qCWarning(lcWebPageDesigner) << "a drag's enter notification failed:" << currentExceptionText();
            }
        }};
        if (!pageIsTheDragsPage()) {
            Effect = Qt::IgnoreAction;
            return kx::web::S_OK;
        }
        TWebBrowserEx* b = browser();
        bool moved = false;
        THTMLElement* target = nullptr;
        // The control's own target is entered even where dropping is refused, because the same
        // drag may go on to a permitted point and the control must know of it by then.
        const bool allowed = FHTMLEditorDropAccess->AllowDropAtPoint(Point);
        if (FCustomItem) {
            UpdateTargetElement(Point, moved, target);
            browserEnter(Point, Effect);
            if (!allowed) {
                Effect = Qt::IgnoreAction;
                return kx::web::S_OK;
            }
            // An item that goes into the text needs a caret and no selection. One that can be
            // placed absolutely gets the caret only away from a grid container and leaves the
            // selection alone.
            if (!FCustomItem->GetSupportsAbsolutePosition()) {
                b->ClearSelection();
                b->FocusIn();
                ShowCaret(true);
            } else if (!IsGridTarget(target)) {
                b->FocusIn();
                ShowCaret(true);
            }
        } else if (FInDragMove) {
            UpdateTargetElement(Point, moved, target);
            if (CanDragAbsolute(target)) {
                const HRESULT hr = browserEnter(Point, Effect);
                if (!allowed) {
                    Effect = Qt::IgnoreAction;
                    return kx::web::S_OK;
                }
                if (hr == kx::web::S_OK) {
                    ShowCaret(false);
                    if (!FDraggingRelative) {
                        // This tells DragOver that the controls have been moved live, so they must
                        // be taken out of the page when the mouse gets over flow content.
                        FHaveDragMoved = true;
                        DragMoveSelectedItems(Point);
                        Effect = Qt::MoveAction;
                    }
                }
            } else {
                browserEnter(Point, Effect);
                if (!allowed) {
                    Effect = Qt::IgnoreAction;
                    return kx::web::S_OK;
                }
                ShowCaret(true);
            }
        } else {
            // Read once, at the start: the selection now is the dragged controls, while after the
            // drop it is the dropped ones.
            FInOleDragControls = b->SelectionType() == stControl;
            UpdateTargetElement(Point, moved, target);
            // The caret is hidden only when controls are over a grid container that is not their
            // own, because there they are placed by position and not at the caret.
            ShowCaret(!(FInOleDragControls && IsGridTarget(target) && !IsOriginalContainer(target)));
            browserEnter(Point, Effect);
            if (!allowed) Effect = Qt::IgnoreAction;
        }
        return kx::web::S_OK;
    } catch (...) {
        Effect = Qt::IgnoreAction;
        return E_UNEXPECTED;
    }
}

HRESULT THTMLEditorDropTarget::DragOver(Qt::KeyboardModifiers KeyState, QPoint Point, Qt::DropActions& Effect)
{
    try {
        if (!FInDrag) {
            Effect = Qt::IgnoreAction;
            return kx::web::S_OK;
        }
        if (FInFileDrop) return TOpenFileDragTarget::DragOver(KeyState, Point, Effect);
        bool moved = false;
        THTMLElement* target = nullptr;
        if (!pageIsTheDragsPage()) {
            Effect = Qt::IgnoreAction;
            return kx::web::S_OK;
        }
        if (!FHTMLEditorDropAccess->AllowDropAtPoint(Point)) {
            UpdateTargetElement(Point, moved, target); // the focus rectangle goes away
            Effect = Qt::IgnoreAction;
            return kx::web::S_OK;
        }
        TWebBrowserEx* b = browser();
        // Kept because browserOver may clear Effect, while the choice between copy and move below
        // needs what was offered.
        const Qt::DropActions allowedEffects = Effect;
        if (FCustomItem) {
            UpdateTargetElement(Point, moved, target);
            THTMLElement* e = GetDropElement(Point);
            bool agreed = false;
            if (e) {
                int x = 0, y = 0;
                OffsetFromScreenPos(b, e, Point.x(), Point.y(), x, y);
                bool notSnippet = false;
                // The first argument false only asks whether the item may go in here; Drop makes
                // the same call with true to insert it. The point passed is relative to the
                // element.
                agreed = FHTMLEditorDropAccess->InsertCustomItem(false, FCustomItem, e, x, y, notSnippet);
            }
            // An item with a data object needs the consent of both the frame and the control. Copy
            // is preferred: copy and move offered together give copy, move alone gives move.
            // Without a data object the frame's consent is enough.
            if (agreed && FCustomItem->GetHasDataObject()) {
                browserOver(Point, Effect);
                if (Effect != Qt::IgnoreAction)
                    Effect = allowedEffects & Qt::CopyAction ? Qt::CopyAction : Qt::MoveAction;
            } else {
                Effect = agreed ? Qt::CopyAction : Qt::IgnoreAction;
            }
            if (Effect != Qt::IgnoreAction) {
                bool caretMoved = false;
                // MoveCaret clears the selection and takes the focus, so it runs only when the
                // mouse has really moved and not on repeated events at the same point.
                if (FCustomItem->GetSupportsAbsolutePosition() && IsGridTarget(target)) {
                    ShowCaret(false);
                } else if (moved) {
                    MoveCaret(Point, caretMoved);
                    ShowCaret(true);
                }
            }
            return kx::web::S_OK;
        }
        if (FInDragMove) {
            UpdateTargetElement(Point, moved, target);
            if (CanDragAbsolute(target)) {
                if (FDraggingRelative) {
                    browserOver(Point, Effect);
                    ShowCaret(false);
                } else {
                    FHaveDragMoved = true;
                    ShowCaret(false);
                    // Controls taken out of the page over flow content go back in before they are
                    // moved again.
                    if (FDomNodeList) FDomNodeList->MakeOrphans(false);
                    DragMoveSelectedItems(Point);
                    Effect = Qt::MoveAction;
                }
                return kx::web::S_OK;
            }
            // Over flow: the moved controls leave the page, so the caret
            // shows where they would go.
            if (FHaveDragMoved && FDomNodeList) FDomNodeList->MakeOrphans(true);
            // Looked up after the controls have left the page, so that the element found is one
            // that remains. The next check refuses a drop into the dragged controls themselves.
            THTMLElement* e = GetDropElement(Point);
            if (!e || !IsValidDropTarget(b, e) || (FDomNodeList && FDomNodeList->IsTargetInRange(e))) {
                Effect = Qt::IgnoreAction;
                return kx::web::S_OK;
            }
            browserOver(Point, Effect);
            ShowCaret(true);
            return kx::web::S_OK;
        }
        UpdateTargetElement(Point, moved, target);
        if (FInOleDragControls) {
            // Over another grid container the control's own answer is enough. Elsewhere the
            // element under the mouse must be a valid target outside the dragged controls.
            if (IsGridTarget(target) && !IsOriginalContainer(target)) {
                browserOver(Point, Effect);
                ShowCaret(false);
                return kx::web::S_OK;
            }
            THTMLElement* e = GetDropElement(Point);
            if (!e || !IsValidDropTarget(b, e) || (FDomNodeList && FDomNodeList->IsTargetInRange(e))) {
                Effect = Qt::IgnoreAction;
                return kx::web::S_OK;
            }
            ShowCaret(true);
            browserOver(Point, Effect);
            return kx::web::S_OK;
        }
        if (GetDropElement(Point)) browserOver(Point, Effect);
        else Effect = Qt::IgnoreAction;
        return kx::web::S_OK;
    } catch (...) {
        Effect = Qt::IgnoreAction;
        return E_UNEXPECTED;
    }
}

HRESULT THTMLEditorDropTarget::DragLeave()
{
    // Runs after the body of this method, because UndoDragMoveSelectedItems below still needs the
    // open undo unit and the node list.
    TFinally leave{[this] { LeaveDragState(); }};
    try {
        FHTMLEditorDropAccess->HideFocusRect();
        if (FInFileDrop) return TOpenFileDragTarget::DragLeave();
        browserLeave();
        // Leaving without a drop cancels the move. If another page has been loaded, the nodes
        // belong to the old document and nothing is taken back.
        if (FInDragMove && pageIsTheDragsPage()) UndoDragMoveSelectedItems();
        return kx::web::S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT THTMLEditorDropTarget::Drop(const QMimeData* DataObject, Qt::KeyboardModifiers KeyState, QPoint Point,
                                    Qt::DropActions& Effect)
{
    HRESULT result = kx::web::S_OK;
    {
        // Runs on every way out of this block, so the state bag hears Dropped for refused and
        // failed drops too. Its failure is logged so that the drag state is still cleared.
        TFinally finish{[this] {
            try {
                if (FExternalStateBag) FExternalStateBag->Dropped();
            } catch (...) {
                qCWarning(lcWebPageDesigner) << "a drop's notification failed:" << currentExceptionText();
            }
            LeaveDragState();
        }};
        try {
            FHTMLEditorDropAccess->HideFocusRect();
            if (FInFileDrop) return TOpenFileDragTarget::Drop(DataObject, KeyState, Point, Effect);
            if (!FInDrag || !pageIsTheDragsPage()) {
                // A drop on a page other than the drag's (it was loaded anew):
                // nothing of the old page is touched.
                browserLeave();
                Effect = Qt::IgnoreAction;
                return kx::web::S_OK;
            }
            // The data handed over at the drop replaces that of the enter; without any, the
            // earlier data stays in use.
            if (DataObject) FDataObject = DataObject;
            TWebBrowserEx* b = browser();
            if (FCustomItem) {
                browserLeave(); // the control inserts nothing itself
                if (Effect != Qt::IgnoreAction) {
                    if (THTMLElement* e = GetDropElement(Point)) {
                        int x = 0, y = 0;
                        OffsetFromScreenPos(b, e, Point.x(), Point.y(), x, y);
                        b->FocusIn();
                        bool notSnippet = false;
                        FHTMLEditorDropAccess->InsertCustomItem(true, FCustomItem, e, x, y, notSnippet);
                    }
                } else {
                    TOpenFileDragTarget::Drop(DataObject, KeyState, Point, Effect);
                }
                // The frame is told that the tool has been used whether or not the item went in.
                if (Supports<ISelectedToolCustomItem>(FCustomItem)) FHTMLEditorDropAccess->ToolSelected();
                return kx::web::S_OK;
            }
            // The container is the one found by the last UpdateTargetElement call and is not
            // searched for again. The raw pointer stays valid because FDragMoveLastTarget is not
            // reset before finish runs.
            THTMLElement* last = FDragMoveLastTarget.get();
            const auto isDropContainer = isDropContainerFunc();
            const auto supportsAbsolute = supportsAbsoluteFunc();
            const TSnapFunc snapLeft = [this](int v) { return SnapLeft(v); };
            const TSnapFunc snapTop = [this](int v) { return SnapTop(v); };
            if (FInDragMove) {
                if (Effect == Qt::IgnoreAction || !last) {
                    Effect = Qt::IgnoreAction;
                    browserLeave();
                    UndoDragMoveSelectedItems();
                    return kx::web::S_OK;
                }
                if (CanDragAbsolute(last) && FDraggingRelative) {
                    // The dragged controls go for good; the dropped copies
                    // take their place, absolutely at the point.
                    if (FDomNodeList) FDomNodeList->MakeOrphans(true);
                    // The originals are out of the page before the hook and the drop. The adjusted
                    // point is computed once, so that the control drops at the same place from
                    // which the copies are then positioned.
                    FHTMLEditorDropAccess->OnBeforeDrop(this);
                    const QPoint at = AdjustPtDrop(Point);
                    dropThenAfterDrop(at, Effect);
                    AbsolutePositionDroppedItems(b, last, at, isDropContainer, supportsAbsolute, snapLeft, snapTop);
                    GrowContainerToFitSelected(b, last, isDropContainer);
                    // The list is given up so that no later step puts the removed originals back
                    // beside their copies.
                    FDomNodeList.reset();
                    return kx::web::S_OK;
                }
                // Here the page's own nodes are moved, so the control must not insert the data as
                // well; it is told that the drag has left.
                browserLeave();
                if (FDomNodeList) {
                    FDomNodeList->MakeOrphans(false);
                    const auto top = FDomNodeList->GetControlRange(rngTopLevel);
                    // The nodes are held by shared pointers of their own, so that they and the
                    // order of the loop do not depend on the range while they change parents.
                    std::vector<std::shared_ptr<THTMLNode>> keep;
                    for (int i = 0; top && i < top->length(); ++i) keep.push_back(top->item(i)->self());
                    for (const auto& n : keep)
                        ReparentSelectedItem(b, static_cast<THTMLElement*>(n.get()), last, supportsAbsolute);
                    // The calls below are given the browser but no list of nodes, so the moved
                    // controls must be the selection by then.
                    selectDraggedNodes();
                }
                if (CanDragAbsolute(last)) {
                    GrowContainerToFitSelected(b, last, isDropContainer);
                } else {
                    // The first flag is true when the controls have come from another container.
                    FlowDroppedItems(b, !IsOriginalContainer(last), isDropContainer, supportsAbsolute);
                }
                Effect = Qt::MoveAction;
                return kx::web::S_OK;
            }
            // Any other data: the control drops it, then dropped controls are placed.
            if (Effect == Qt::IgnoreAction) {
                browserLeave();
                return kx::web::S_OK;
            }
            // The hook, the control's drop and the placing afterwards become one undo step. A move
            // of controls needs no unit here, since its own has been open since the enter.
            TDesignerUndoUnit unit(b, u"Drop"_s);
            FHTMLEditorDropAccess->OnBeforeDrop(this);
            const QPoint at = AdjustPtDrop(Point);
            dropThenAfterDrop(at, Effect);
            // After the drop the selection is what the control has just inserted. Those controls
            // are positioned only if they landed outside the original container and the target is
            // a grid.
            if (FInOleDragControls && b->SelectionType() == stControl && b->SelectionControls()->length() > 0) {
                bool grid = false;
                THTMLElement* parent = GetParentDropContainer(b->SelectionControls()->item(0), grid, isDropContainer);
                if (!IsOriginalContainer(parent) && IsGridTarget(last))
                    AbsolutePositionDroppedItems(b, last, at, isDropContainer, supportsAbsolute, snapLeft, snapTop);
            }
            GrowContainerToFitSelected(b, last, isDropContainer);
            return kx::web::S_OK;
        } catch (...) {
            // Whatever was half-moved goes back before the drag ends.
            try {
                // This handler runs before finish, so the undo unit is still open and can be
                // reverted. A failure here is only logged, so that the caller still gets the error
                // result.
                if (FInDragMove && pageIsTheDragsPage()) UndoDragMoveSelectedItems();
            } catch (...) {
                qCWarning(lcWebPageDesigner) << "a failed drag's items were not moved back:" << currentExceptionText();
            }
            Effect = Qt::IgnoreAction;
            result = E_UNEXPECTED;
        }
    }
    return result;
}
