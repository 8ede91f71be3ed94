// The dragged nodes of a drag of the page's controls, the start of such a
// drag with its data, and the positions dropped and pasted elements get.
#include "webpagedesigner/HTMLOleDropTarget.h"

#include "DesignerUndoUnit.h"

#include "webbrowser/WebBrowserEx.h"

#include <QTextBrowser>

#include <unordered_set>

using namespace Qt::Literals::StringLiterals;

// ---- dragged nodes ----

TDomNodeItem::TDomNodeItem(THTMLElement* ANode)
    : FNode(ANode ? ANode->self() : nullptr),
      FParent(ANode && ANode->parentNode() ? ANode->parentNode()->self() : nullptr),
      FNextSibling(ANode && ANode->nextSibling() ? ANode->nextSibling()->self() : nullptr)
{}

THTMLElement* TDomNodeItem::Node() const { return static_cast<THTMLElement*>(FNode.get()); }

// Takes the node out of the page or puts it back. An item whose parent is in the list too is left
// alone: it travels inside that parent, and handling it separately would tear it out.
void TDomNodeItem::MakeOrphan(bool AOrphan)
{
    if (!FNode || FParentInList || AOrphan == FOrphaned) return;
    if (AOrphan) {
        FNextSibling = FNode->nextSibling() ? FNode->nextSibling()->self() : nullptr;
        if (FNode->parentNode()) FNode->removeNode(true);
        FOrphaned = true;
        return;
    }
    // Back where it stood: before the sibling it had, when that is still
    // there, else as the last child.
    if (FParent && !FNode->parentNode()) {
        if (FNextSibling && FNextSibling->parentNode() == FParent.get())
            FParent->insertBefore(FNode, FNextSibling.get());
        else FParent->appendChild(FNode);
    }
    // Cleared also when nothing was inserted: a node that has got a parent in the meantime stays
    // there.
    FOrphaned = false;
}

// The new place becomes the remembered one, as last child with no sibling after it, so taking the
// node out later and putting it back returns it here and not to its first parent.
void TDomNodeItem::Reparent(THTMLElement* AParent)
{
    if (!FNode || !AParent || FParentInList) return;
    if (FNode->parentNode()) FNode->removeNode(true);
    AParent->appendChild(FNode);
    FParent = AParent->self();
    FNextSibling = nullptr;
    FOrphaned = false;
}

void TDomNodeList::Populate(const TControlRange* ARange)
{
    FList.clear();
    FControlRange.reset();
    FOrphaned = false;
    for (int i = 0; ARange && i < ARange->length(); ++i)
        FList.push_back(std::make_unique<TDomNodeItem>(ARange->item(i)));
    // Needs the finished list: a child can come before its parent in the range, and marking during
    // the first loop would miss it.
    for (auto& item : FList)
        for (auto& other : FList)
            if (other.get() != item.get() && item->Parent() == other->Node()) item->FParentInList = true;
}

// Siblings A, B and C, all in the list, leave in order: A remembers B, B remembers C, C remembers
// what follows it. Going back, C is placed first, then B before C, then A before B. In forward
// order A would find B still out of the page and be appended at the end.
void TDomNodeList::MakeOrphans(bool AOrphan)
{
    if (AOrphan == FOrphaned) return;
    if (AOrphan) {
        FControlRange.reset();
        for (auto& item : FList) item->MakeOrphan(true);
    } else {
        // Put back in reverse, so each node finds the sibling it stood before.
        for (auto it = FList.rbegin(); it != FList.rend(); ++it) (*it)->MakeOrphan(false);
    }
    FOrphaned = AOrphan;
}

void TDomNodeList::Reparent(THTMLElement* AParent)
{
    FControlRange.reset();
    for (auto& item : FList) item->Reparent(AParent);
    FOrphaned = false;
}

// Builds the range on demand and keeps it until the other type is asked for or the list changes.
// With a div and a button directly inside it both selected, rngAll asks for both and rngTopLevel
// just for the div. Null while the nodes are out of the page or the list is empty.
std::shared_ptr<TControlRange> TDomNodeList::GetControlRange(TDomNodeControlRange RangeType)
{
    if (FOrphaned || FList.empty()) return nullptr;
    if (FControlRange && RangeType == FLastRangeType) return FControlRange;
    FLastRangeType = RangeType;
    FControlRange = FWebBrowserEx->CreateControlRange();
    for (auto& item : FList)
        if (RangeType == rngAll || !item->FParentInList) FControlRange->add(item->Node()); // refused ones are skipped
    return FControlRange;
}

// Climbs from E to the root, so E counts when it is a listed node or lies anywhere inside one; a
// null E gives false.
bool TDomNodeList::IsTargetInRange(THTMLElement* E) const
{
    if (FOrphaned) return false;
    for (THTMLNode* n = E; n; n = n->parentNode())
        for (const auto& item : FList)
            if (item->Node() == n) return true;
    return false;
}

// ---- positioning ----

namespace {

std::vector<THTMLElement*> selectedItems(TWebBrowserEx* b)
{
    std::vector<THTMLElement*> items;
    if (b->SelectionType() != stControl) return items;
    const auto range = b->SelectionControls();
    for (int i = 0; i < range->length(); ++i) items.push_back(range->item(i));
    return items;
}

// The selection's items that no other selected item holds.
std::vector<THTMLElement*> topLevelSelected(TWebBrowserEx* b)
{
    const std::vector<THTMLElement*> all = selectedItems(b);
    const std::unordered_set<const THTMLNode*> selected(all.begin(), all.end());
    std::vector<THTMLElement*> items;
    for (THTMLElement* e : all) {
        bool inside = false;
        // Looks at every ancestor, not just the parent: a selected button in an unselected cell of
        // a selected table is left out.
        for (const THTMLNode* a = e->parentNode(); a && !inside; a = a->parentNode()) inside = selected.count(a) > 0;
        if (!inside) items.push_back(e);
    }
    return items;
}

// An empty function means no restriction: every element is taken as positionable, and snap() below
// returns its value unchanged.
bool supports(const TElementSupportsAbsolutePositionFunc& f, THTMLElement* e) { return !f || f(e); }
int snap(const TSnapFunc& f, int v) { return f ? f(v) : v; }

} // namespace

void AbsolutePositionDroppedItems(TWebBrowserEx* WebBrowserEx, THTMLElement* Container, QPoint Point,
                                  const TIsDropContainerFunc& IsDropContainer,
                                  const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                                  const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop)
{
    if (!WebBrowserEx || !Container) return;
    TDesignerUndoUnit unit(WebBrowserEx, u"AbsolutePositionDroppedItems"_s);
    std::vector<THTMLElement*> items;
    for (THTMLElement* e : selectedItems(WebBrowserEx)) {
        bool grid = false;
        if (supports(ElementSupportsAbsolutePosition, e)
            && GetParentDropContainer(e, grid, IsDropContainer) == Container)
            items.push_back(e);
    }
    if (items.empty()) return;
    int x = 0, y = 0;
    OffsetFromScreenPos(WebBrowserEx, Container, Point.x(), Point.y(), x, y);
    for (THTMLElement* e : items) {
        THTMLStyle s = e->style();
        s.setPixelTop(y);
        s.setPixelLeft(x);
        s.setPosition(u"absolute"_s);
        // The position steps on so that the items do not lie exactly on top of each other, and the
        // snapped value is the base of the next step. With snapping to the nearest multiple of 8,
        // tops starting at 10 run 10, then 34 snapped to 32, then 56.
        y = snap(SnapTop, y + 24);
        x = snap(SnapLeft, x + 24);
    }
}

void AbsolutePositionPastedItems(TWebBrowserEx* WebBrowserEx, QPoint Point, const TIsDropContainerFunc&,
                                 const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition,
                                 const TSnapFunc& SnapLeft, const TSnapFunc& SnapTop)
{
    if (!WebBrowserEx) return;
    TDesignerUndoUnit unit(WebBrowserEx, u"AbsolutePositionPastedItems"_s);
    std::vector<THTMLElement*> items;
    // Nested items are passed over: they move along with the selected element that holds them.
    for (THTMLElement* e : topLevelSelected(WebBrowserEx))
        if (supports(ElementSupportsAbsolutePosition, e)) items.push_back(e);
    if (items.empty()) return;
    bool anyAbsolute = false;
    double minLeft = 0, minTop = 0;
    for (THTMLElement* e : items) {
        if (!IsAbsoluteElement(e)) continue;
        THTMLStyle s = e->style();
        // The flag marks the first value, as a starting minimum of 0 would be wrong for a group
        // lying wholly to the right of or below 0.
        minLeft = anyAbsolute ? std::min(minLeft, s.posLeft()) : s.posLeft();
        minTop = anyAbsolute ? std::min(minTop, s.posTop()) : s.posTop();
        anyAbsolute = true;
    }
    int x = Point.x(), y = Point.y();
    for (THTMLElement* e : items) {
        THTMLStyle s = e->style();
        if (IsAbsoluteElement(e)) {
            // The absolute items move as one group and keep their distances: with lefts 100 and
            // 160, minLeft is 100, and a Point.x of 20 gives 20 and 80 before snapping.
            s.setPixelTop(snap(SnapTop, int(s.posTop() + Point.y() - minTop)));
            s.setPixelLeft(snap(SnapLeft, int(s.posLeft() + Point.x() - minLeft)));
        } else {
            s.setPixelTop(snap(SnapTop, y));
            s.setPixelLeft(snap(SnapLeft, x));
            x += 24;
            y += 24;
        }
        s.setPosition(u"absolute"_s);
    }
}

void FlowDroppedItems(TWebBrowserEx* WebBrowserEx, bool ClearOffsets, const TIsDropContainerFunc& IsDropContainer,
                      const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition)
{
    if (!WebBrowserEx) return;
    TDesignerUndoUnit unit(WebBrowserEx, u"FlowDroppedItems"_s);
    for (THTMLElement* e : selectedItems(WebBrowserEx)) {
        if (!supports(ElementSupportsAbsolutePosition, e)) continue;
        THTMLStyle s = e->style();
        bool grid = false;
        if (IsDropContainer ? IsDropContainer(e, grid) : IsHtmlDropContainer(e, grid)) {
            // A container keeps a positioning context for its absolute children.
            s.setPosition(u"relative"_s);
            s.setTop(QString());
            s.setLeft(QString());
        } else {
            s.setPosition(QString());
            // On a statically positioned element top and left have no effect, so a caller may
            // choose to leave them in place.
            if (ClearOffsets) {
                s.setTop(QString());
                s.setLeft(QString());
            }
        }
    }
}

void FlowPastedItems(TWebBrowserEx* WebBrowserEx, const TIsDropContainerFunc& IsDropContainer,
                     const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition)
{
    FlowDroppedItems(WebBrowserEx, true, IsDropContainer, ElementSupportsAbsolutePosition);
}

void ReparentSelectedItem(TWebBrowserEx* WebBrowserEx, THTMLElement* Element, THTMLElement* NewParent,
                          const TElementSupportsAbsolutePositionFunc& ElementSupportsAbsolutePosition)
{
    if (!WebBrowserEx || !Element || !NewParent || Element->contains(NewParent)) return;
    // A drop on the body keeps a control in the main form that already holds it. The comparison
    // with the present parent comes after this swap, so a direct child of the form dropped on the
    // body stays untouched.
    if (IsBody(NewParent))
        if (THTMLElement* form = FindMainForm(WebBrowserEx); form && form->contains(Element)) NewParent = form;
    if (NewParent == Element->parentElement()) return;
    if (supports(ElementSupportsAbsolutePosition, Element)) {
        // It stays where it is on screen.
        const QRect r = WebBrowserEx->getBoundingClientRect(Element);
        // Measured while the element is still in its old place. If it stands at global x 300 and
        // the new parent's content begins at 120, its new left is 180.
        const QPoint content = WebBrowserEx->TransformGlobalToContent(NewParent, r.topLeft());
        THTMLStyle s = Element->style();
        s.setPixelTop(content.y());
        s.setPixelLeft(content.x());
    }
    // The tree may hold the last other reference; this one keeps the element alive between removal
    // and insertion.
    const THTMLNode::Ptr keep = Element->self();
    Element->removeNode(true);
    NewParent->appendChild(keep);
}

// ---- the source side of a drag of controls ----

TPaletteControlDataObject::TPaletteControlDataObject(const QString& DragText, int ScreenX, int ScreenY,
                                                     bool DraggingRelative,
                                                     const IPtr<IHTMLEditorExternalStateBag>& Bag)
    : FDragText(DragText), FScreenX(ScreenX), FScreenY(ScreenY), FDraggingRelative(DraggingRelative),
      FExternalStateBag(Bag)
{
    // Unicode both ways: a control's text in any script comes back as it went.
    AddFormat(u"text/html"_s);
    AddFormat(u"text/plain"_s);
}

QByteArray TPaletteControlDataObject::GetData(const QString& MimeType) const
{
    // Both formats carry the same HTML source, so a plain text target receives the markup; other
    // types get an empty array.
    if (MimeType == u"text/html"_s || MimeType == u"text/plain"_s) return FDragText.toUtf8();
    return {};
}

// Runs a whole drag of the selected controls and returns the resulting action. IgnoreAction also
// stands for a drag not started, for want of a browser, an access object or a control selection.
Qt::DropAction BeginOleDrag(TWebBrowserEx* WebBrowserEx, int ScreenX, int ScreenY,
                            const IPtr<IHTMLEditorDropAccess>& Access)
{
    if (!WebBrowserEx || !Access || WebBrowserEx->SelectionType() != stControl) return Qt::IgnoreAction;
    IPtr<IHTMLEditorExternalStateBag> bag = Access->CreateExternalStateBag();
    TDomNodeList list(WebBrowserEx);
    const auto selection = WebBrowserEx->SelectionControls();
    list.Populate(selection.get());
    // The outer HTML of an element includes its children, so listing nested items as well would
    // put them in the text twice.
    const auto range = list.GetControlRange(rngTopLevel);
    if (!range || range->length() == 0) return Qt::IgnoreAction;
    QString text;
    bool relative = false;
    {
        // The flow form is read from the page and taken back at once: the
        // page and its undo list stay as they were, also on an exception.
        TUndoManager& undo = WebBrowserEx->UndoManager();
        TDesignerUndoUnit unit(WebBrowserEx, u"BeginOleDrag"_s);
        const int mark = undo.OpenChangeCount();
        // Declared after the unit, so it is destroyed first and reverts while the unit is still
        // open.
        struct TRevert {
            TUndoManager& u;
            int mark;
            ~TRevert() { u.RevertOpenTo(mark); }
        } revert{undo, mark};
        for (int i = 0; i < range->length(); ++i) {
            THTMLElement* e = range->item(i);
            if (bag) bag->AddElement(e);
            THTMLStyle s = e->style();
            const QString position = s.position();
            // Taken from the first item alone, and before its style is changed below.
            if (i == 0 && position.compare(u"relative"_s, Qt::CaseInsensitive) == 0) relative = true;
            if (!position.isEmpty()) {
                bool grid = false;
                if (Access->IsDropContainer(e, grid)) {
                    s.setPosition(u"relative"_s);
                    s.setTop(QString());
                    s.setLeft(QString());
                } else {
                    s.setPosition(QString());
                }
            }
            // Must stand between the style changes and the revert, or the text would carry the
            // original position. Reverting item by item lets the next one be read from an
            // unchanged page.
            text += e->outerHTML();
            undo.RevertOpenTo(mark);
        }
    }
    auto* data = new TPaletteControlDataObject(text, ScreenX, ScreenY, relative, bag);
    TDropSource source(Qt::DragMoveCursor, Qt::ForbiddenCursor, Qt::DragCopyCursor);
    return source.DoDragDrop(WebBrowserEx->View(), data, Qt::CopyAction | Qt::MoveAction);
}
