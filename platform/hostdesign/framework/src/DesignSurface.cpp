// The host's design surface base, its items and its input handler.
#include "hostdesign/DesignSurface.h"

#include "rtl/Exceptions.h"
#include "rtl/KnownCast.h"

#include <QSet>
#include <QUndoCommand>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Sets bounds of designed objects; undone by setting the old ones.
// Objects gone meanwhile are passed over.
class TBoundsCommand : public QUndoCommand {
public:
    // The items list may be empty or must pair with the changes by index; apply relies on this.
    TBoundsCommand(TDesignSurface& surface, const QString& text, QList<TBoundsChange> changes, QList<IPtr<IItem>> items)
        : QUndoCommand(text), surface_(surface), changes_(std::move(changes)), items_(std::move(items))
    {
        // A list of another length cannot be paired by index, so it is dropped and apply finds
        // each item through ItemOf.
        if (items_.size() != changes_.size()) items_.clear();
    }
    void redo() override { apply(false); }
    void undo() override { apply(true); }

private:
    // Sets absolute rectangles rather than offsets, so neither direction depends on where the
    // objects are now or on the order of the changes.
    void apply(bool back)
    {
        for (qsizetype i = 0; i < changes_.size(); ++i) {
            const TBoundsChange& c = changes_.at(i);
            if (!c.Target) continue;
            // The items of components are kept (they hold their components
            // weakly, as the changes do); other objects are found again.
            const IPtr<IItem> item =
                !items_.isEmpty() && c.Target.IsComponent ? items_.at(i) : surface_.ItemOf(c.Target);
            if (item) item->SetBoundsRect(back ? c.From : c.To);
        }
        // The surface is told and the grab handles follow once, after the loop, not once for each
        // object.
        surface_.Modified();
        if (IPtr<IGrabHandles> handles = surface_.GetGrabHandles()) handles->Update();
    }

    TDesignSurface& surface_;
    QList<TBoundsChange> changes_;
    // Empty, or one item for each entry of changes_ at the same index.
    QList<IPtr<IItem>> items_;
};

// Null when the item does not offer IInternalItem or stands for no object.
TPersistent* persistentOf(const IPtr<IItem>& item)
{
    IPtr<IInternalItem> internal = Supports<IInternalItem>(item);
    return internal ? internal->GetPersistent() : nullptr;
}

} // namespace

// A null component counts the same as one without a name.
bool IsNoIconComponent(TComponent* Component) { return !Component || Component->Name().isEmpty(); }

// ---- items ----------------------------------------------------------------------------------------------

TInternalItem::TInternalItem(TPersistent* Persistent, IDesigner* Designer)
    : persistent_(Persistent), designer_(Designer)
{}

// Two items are equal when they stand for the same object, whatever their own addresses. An item
// without an object equals nothing, not even itself.
bool TInternalItem::Equals(const IPtr<IItem>& Item)
{
    TPersistent* mine = GetPersistent();
    return mine && persistentOf(Item) == mine;
}

TComponentItem::TComponentItem(TComponent* Component, IDesigner* Designer)
    : TInternalItem(Component, Designer), component_(Component)
{}

// Goes by ownership, not by the parent chain, and only one level deep: what is owned by an owned
// component is not contained.
bool TComponentItem::Contains(const IPtr<IItem>& Item)
{
    auto* other = dynamic_cast<TComponent*>(persistentOf(Item));
    return component_ && other && other->Owner() == component_.data();
}

// Throws only for the designer's root; with the component gone or without a designer it returns
// quietly.
void TComponentItem::ValidateDeletable()
{
    if (component_ && Designer() && Designer()->GetRoot() == component_.data())
        throw Exception(QStringLiteral("The root %1 cannot be deleted").arg(component_->Name()));
}

void TComponentItem::Delete()
{
    if (!component_) return;
    // This may throw, and so must come before the delete: the root is then left as it was.
    ValidateDeletable();
    delete component_.data();
}

// ---- the surface -------------------------------------------------------------------------------------------

TDesignSurface::TDesignSurface(TComponent* Root, IDesigner* Designer) : root_(Root), designer_(Designer) {}

TDesignSurface::~TDesignSurface()
{
    // Lets go of the boxes and items of a drag still running while the surface is whole.
    input_.Cancel();
    // The commands know this surface; they go first.
    undo_.clear();
}

// A null Container leaves containerItem_ null. MouseDown then starts a band only on an item
// without a parent, and uses that item as the band's parent.
void TDesignSurface::MakeRootItems(TPersistent* Container)
{
    rootItem_ = GetItem(root_.data());
    containerItem_ = GetItem(Container);
}

// Each listener is held once at most, however often it is added; null is ignored.
void TDesignSurface::AddListener(const IPtr<IInterface>& Listener)
{
    if (Listener && !listeners_.contains(Listener)) listeners_.append(Listener);
}

void TDesignSurface::RemoveListener(const IPtr<IInterface>& Listener) { listeners_.removeAll(Listener); }

// Ends the surface's work with its designer. Clearing the undo stack undoes nothing, so the bounds
// stay as last set. With designer_ null, Selection gives an empty list, and Select and Modified do
// nothing.
void TDesignSurface::Close()
{
    input_.Cancel();
    undo_.clear();
    listeners_.clear();
    grabHandles_ = nullptr;
    rootItem_ = nullptr;
    containerItem_ = nullptr;
    designer_ = nullptr;
    host_ = nullptr;
}

// Asks the designer anew on each call and leaves out null entries, so the result can be shorter
// than the designer's own list.
QList<TPersistent*> TDesignSurface::Selection()
{
    QList<TPersistent*> out;
    if (!designer_) return out;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    designer_->GetSelections(list);
    out.reserve(list->GetCount());
    for (int i = 0; i < list->GetCount(); ++i)
        if (TPersistent* p = list->Get(i)) out.append(p);
    return out;
}

void TDesignSurface::Select(const QList<TPersistent*>& Objects)
{
    if (!designer_) return;
    // An empty list clears the selection, as happens when a Shift or Ctrl click takes out the last
    // object.
    if (Objects.isEmpty()) {
        designer_->ClearSelection();
        return;
    }
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    for (TPersistent* p : Objects) list->Add(p);
    designer_->SetSelections(list);
}

// The one way by which the input handler changes bounds, for mouse and keys alike. An empty list
// of changes leaves no step on the undo stack.
void TDesignSurface::ApplyBounds(const QString& Text, const QList<TBoundsChange>& Changes,
                                 const QList<IPtr<IItem>>& Items)
{
    if (Changes.isEmpty()) return;
    // The stack takes ownership and push calls redo at once, so this line is also what first sets
    // the new bounds.
    undo_.push(new TBoundsCommand(*this, Text, Changes, Items));
}

namespace {

// The item below Anchor (a few levels deep) that stands for Object; null
// when none does.  Only live items are asked, so Object is compared and
// never followed.
IPtr<IItem> findBelow(const IPtr<IItem>& anchor, TPersistent* object)
{
    // Levels searched below the anchor: its children are the first, so an object five levels down
    // is not found.
    constexpr int kDepth = 4;
    // Bounds the whole search, not one level. Empty child slots count too, and the search gives up
    // with null on the 4097th.
    constexpr int kVisits = 4096;
    QList<IPtr<IItem>> level{anchor};
    int visits = 0;
    for (int depth = 0; depth < kDepth && !level.isEmpty(); ++depth) {
        QList<IPtr<IItem>> next;
        // as_const keeps the loop from detaching, and so copying, the list.
        for (const IPtr<IItem>& item : std::as_const(level)) {
            const int count = item->GetChildCount();
            for (int i = 0; i < count; ++i) {
                if (++visits > kVisits) return {};
                IPtr<IItem> child = item->GetChildren(i);
                if (!child) continue;
                // The search goes level by level, so the match nearest to the anchor wins.
                if (persistentOf(child) == object) return child;
                next.append(std::move(child));
            }
        }
        level = std::move(next);
    }
    return {};
}

} // namespace

// A component is its own anchor. For another object the nearest component above it becomes the
// anchor, from which ItemOf can find the object again later. An empty result means the object must
// not be moved or sized.
TDesignTarget TDesignSurface::TargetOf(const IPtr<IItem>& Item)
{
    TPersistent* object = persistentOf(Item);
    if (!object) return {};
    if (auto* component = dynamic_cast<TComponent*>(object)) return {component, object, true};
    IPtr<IItem> above = Item->GetParent();
    // Stops after 64 parents, so a chain that runs in a circle cannot hang the walk.
    for (int guard = 0; above && guard < 64; ++guard, above = above->GetParent())
        if (auto* anchor = dynamic_cast<TComponent*>(persistentOf(above))) {
            TDesignTarget target{anchor, object, false};
            // Tries the way back at once: a target that ItemOf cannot resolve now would be of no
            // use to a later undo.
            return ItemOf(target) ? target : TDesignTarget{};
        }
    return {};
}

// The way back from TargetOf. Both kinds start from the anchor; a target that is not a component
// is then looked for below it by address.
IPtr<IItem> TDesignSurface::ItemOf(const TDesignTarget& Target)
{
    if (!Target) return {};
    if (Target.IsComponent) return GetItem(Target.Anchor.data());
    IPtr<IItem> anchor = GetItem(Target.Anchor.data());
    return anchor ? findBelow(anchor, Target.Persistent) : IPtr<IItem>();
}

QString TDesignSurface::UniqueName(const QString& BaseName)
{
    return designer_ ? designer_->UniqueName(BaseName) : BaseName;
}

bool TDesignSurface::CanInsertComponent(TComponent* Component) { return Component && !Locked; }

void TDesignSurface::DeleteSelection()
{
    for (TPersistent* p : Selection()) {
        IPtr<IItem> item = GetItem(p);
        if (!item || !item->GetParent()) continue;
        item->Delete();
    }
    if (designer_ && root_) designer_->SelectComponent(root_.data());
    Modified();
}

void TDesignSurface::DestroyItem(const IPtr<IItem>& Item)
{
    if (Item && Item->GetParent()) Item->Delete();
}

// Reads the selection anew for each call, so an index holds only as long as the selection stays
// the same. Out of range gives null.
IPtr<IItem> TDesignSurface::GetItems(int Index)
{
    const QList<TPersistent*> selection = Selection();
    return Index >= 0 && Index < selection.size() ? GetItem(selection[Index]) : IPtr<IItem>();
}

int TDesignSurface::GetItemsCount() { return int(Selection().size()); }

bool TDesignSurface::ValidateModification(const IPtr<IItem>& Item) { return Item && !Locked; }

void TDesignSurface::Modified()
{
    if (designer_) designer_->Modified();
}

bool TDesignSurface::ItemInSelections(const IPtr<IItem>& Item)
{
    TPersistent* p = persistentOf(Item);
    return p && Selection().contains(p);
}

IPtr<IItem> TDesignSurface::GetItem(TPersistent* Object) { return Object ? MakeItem(Object) : IPtr<IItem>(); }

// Makes a new item on each call, so items must be compared with Equals and not by address.
IPtr<IItem> TDesignSurface::MakeItem(TPersistent* Object)
{
    if (auto* component = dynamic_cast<TComponent*>(Object))
        return IPtr<IItem>(new TNonControlItem(component, designer_));
    return IPtr<IItem>(new TInternalItem(Object, designer_));
}

void TDesignSurface::ApplyDesignerOptions(const TDesignerOptions& Options)
{
    // A width or height of zero or less turns off snapping in both directions, for moving and for
    // sizing.
    gridSize_ = QSize(Options.GridSizeX, Options.GridSizeY);
    displayGrid_ = Options.DisplayGrid;
    showCaptions_ = Options.ShowCaptions;
    showNonVisual_ = Options.ShowNonVisualComponents;
}

// ---- the input handler ----------------------------------------------------------------------------------

QPoint TDesignInputHandler::toParent(const QPoint& clientPoint) const
{
    // Goes by way of the screen, since the surface and the parent item can have different origins.
    // Without a parent the point is returned unchanged.
    const QPoint screen = surface_.ClientToScreen(clientPoint);
    return parent_ ? parent_->ScreenToItem(screen) : clientPoint;
}

// Snaps the place where the anchor's top left corner lands, not the distance moved. With a grid of
// 8, a left edge at 13 and a move of 6, 19 rounds to 16, so the result is 3. The caller moves all
// targets by this one delta, which keeps their distances from each other.
QPoint TDesignInputHandler::snapped(const QPoint& delta, const QRect& anchor) const
{
    const QSize grid = surface_.GridSize();
    // Without this test a step of zero would be divided by below.
    if (surface_.SnapDisabled || grid.width() <= 0 || grid.height() <= 0) return delta;
    const auto snap = [](int from, int d, int step) {
        const int to = int(std::lround(double(from + d) / step)) * step;
        return to - from;
    };
    return {snap(anchor.left(), delta.x(), grid.width()), snap(anchor.top(), delta.y(), grid.height())};
}

// Only the edges named in action_ follow the mouse, and each is snapped by itself; the opposite
// edges keep their place even when off the grid.
QRect TDesignInputHandler::sized(const QRect& from, const QPoint& delta) const
{
    // Right and bottom are computed as position plus size, because QRect::right() and bottom() are
    // one less than that.
    int l = from.left(), t = from.top(), r = from.left() + from.width(), b = from.top() + from.height();
    const QSize grid = surface_.GridSize();
    const bool snap = !surface_.SnapDisabled && grid.width() > 0 && grid.height() > 0;
    const auto snapTo = [&](int v, int step) { return snap ? int(std::lround(double(v) / step)) * step : v; };
    if (action_ & daLeft) l = snapTo(l + delta.x(), grid.width());
    if (action_ & daRight) r = snapTo(r + delta.x(), grid.width());
    if (action_ & daTop) t = snapTo(t + delta.y(), grid.height());
    if (action_ & daBottom) b = snapTo(b + delta.y(), grid.height());
    // An edge dragged past its opposite turns the rectangle over instead of giving a negative
    // size. With left 10, width 30 and the left edge moved by 45, l is 55 and r is 40, which
    // becomes left 40 and width 15.
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    return QRect(l, t, r - l, b - t);
}

// Finds the lines on which a dragged rectangle exactly meets a still one; there is no tolerance.
// Left and right edges of the still rectangles share one map, so a dragged left edge also matches
// a still right edge, and likewise for top and bottom. Centres match only centres.
QList<TDesignInputHandler::TGuide> TDesignInputHandler::Guides(const QList<QRect>& Dragged, const QList<QRect>& Still)
{
    // For each position: the span along the line of the still rectangles on it.
    using Spans = std::map<int, std::pair<int, int>>;
    const auto note = [](Spans& spans, int at, int from, int to) {
        // The first rectangle on a line sets the span and later ones widen it: 10 to 20 and 50 to
        // 60 become 10 to 60.
        auto [it, fresh] = spans.try_emplace(at, from, to);
        if (!fresh) it->second = {std::min(it->second.first, from), std::max(it->second.second, to)};
    };
    // Doubling keeps half pixels apart. Left 10 with width 5 gives 25 and with width 4 gives 24;
    // halved as integers, both would be 12 and match wrongly.
    Spans edgesX, edgesY, centresX, centresY; // centres are kept doubled
    for (const QRect& r : Still) {
        const int l = r.left(), t = r.top(), rr = l + r.width(), b = t + r.height();
        note(edgesX, l, t, b);
        note(edgesX, rr, t, b);
        note(edgesY, t, l, rr);
        note(edgesY, b, l, rr);
        note(centresX, 2 * l + r.width(), t, b);
        note(centresY, 2 * t + r.height(), l, rr);
    }
    QList<TGuide> out;
    const auto add = [&out](const TGuide& g) {
        // Several dragged rectangles can yield the same line; it is kept once.
        if (!out.contains(g)) out.append(g);
    };
    for (const QRect& r : Dragged) {
        const int l = r.left(), t = r.top(), rr = l + r.width(), b = t + r.height();
        const auto vertical = [&](const Spans& spans, int key, int x, int kind) {
            const auto it = spans.find(key);
            if (it == spans.end()) return;
            const int y1 = std::min(t, it->second.first), y2 = std::max(b, it->second.second);
            // A line is a rectangle of width 0 that reaches over both sides. A dragged span of 100
            // to 120 and a still one of 10 to 40 give a top of 10 and a height of 110.
            add({QRect(QPoint(x, y1), QSize(0, y2 - y1)), kind});
        };
        const auto horizontal = [&](const Spans& spans, int key, int y, int kind) {
            const auto it = spans.find(key);
            if (it == spans.end()) return;
            const int x1 = std::min(l, it->second.first), x2 = std::max(rr, it->second.second);
            add({QRect(QPoint(x1, y), QSize(x2 - x1, 0)), kind});
        };
        vertical(edgesX, l, l, gkLeft);
        vertical(edgesX, rr, rr, gkRight);
        horizontal(edgesY, t, t, gkTop);
        horizontal(edgesY, b, b, gkBottom);
        vertical(centresX, 2 * l + r.width(), (2 * l + r.width()) / 2, gkCentreX);
        horizontal(centresY, 2 * t + r.height(), (2 * t + r.height()) / 2, gkCentreY);
    }
    return out;
}

void TDesignInputHandler::showGuides(const QList<QRect>& dragged)
{
    IPtr<IGuidelinePainter> painter = Supports<IGuidelinePainter>(boxes_);
    if (!painter) return;
    // Runs on each move of the drag, so the lines of the last position must go first.
    painter->ClearGuidelines();
    for (const TGuide& g : Guides(dragged, still_)) painter->AddGuideline(g.Line, g.Kind);
}

// The selected items that share Item's parent, with Item itself if it is selected. Only these can
// be dragged together, since their bounds and the one delta must be in the same coordinates.
QList<IPtr<IItem>> TDesignInputHandler::siblingsInSelection(const IPtr<IItem>& Item)
{
    QList<IPtr<IItem>> out;
    const IPtr<IItem> parent = Item->GetParent();
    for (TPersistent* p : surface_.Selection()) {
        IPtr<IItem> item = surface_.GetItem(p);
        if (!item) continue;
        const IPtr<IItem> itsParent = item->GetParent();
        if (itsParent && parent && itsParent->Equals(parent)) out.append(item);
    }
    return out;
}

// Decides what a press begins and leaves state_ at Idle where it begins no drag, so that MouseMove
// and MouseUp then do nothing. The order of the cases matters: a double click wins over a sizing
// handle, and a handle over a band, so the root can be sized.
void TDesignInputHandler::MouseDown(const IPtr<IItem>& Item, int Shift, const QPoint& ClientPoint, bool DoubleClick,
                                    int DragAction, int Mode)
{
    (void)Mode;
    Cancel();
    if (!Item) return;
    start_ = ClientPoint;
    delta_ = {};
    pressed_ = Item;
    const IPtr<IItem> containerItem = surface_.GetContainerItem();
    // The container counts as root even if it has a parent: pressing it draws a band and does not
    // move it.
    const bool isRoot = !Item->GetParent() || (containerItem && Item->Equals(containerItem));
    if (DoubleClick) {
        Item->Edit();
        return;
    }
    if (DragAction != 0) {
        TDesignTarget target = surface_.TargetOf(Item);
        if (!target || !surface_.ValidateModification(Item)) return;
        parent_ = Item->GetParent();
        action_ = DragAction;
        // Sizing takes just the pressed item, not the rest of the selection. The bounds at the
        // press are kept, and each later rectangle is worked out from them, so rounding to the
        // grid does not add up.
        targets_ = {Target{std::move(target), Item->GetBoundsRect()}};
        state_ = State::Sizing;
        // Must follow the setting of parent_ and targets_, since it reads the parent's children
        // and leaves out the targets.
        noteStill();
        // The boxes show at once: the drag has begun.
        showBoxes();
        return;
    }
    if (isRoot) {
        parent_ = containerItem ? containerItem : Item;
        state_ = State::Band;
        return;
    }
    TPersistent* object = persistentOf(Item);
    QList<TPersistent*> selection = surface_.Selection();
    if (Shift & (ssShift | ssCtrl)) {
        // Adds to the selection, or takes out of it; no drag.
        if (selection.contains(object)) selection.removeAll(object);
        else selection.append(object);
        surface_.Select(selection);
        pressed_ = nullptr;
        return;
    }
    // A press on an object already selected keeps the whole selection, so that several objects can
    // be dragged together.
    if (!selection.contains(object)) surface_.Select({object});
    if (!surface_.ValidateModification(Item)) return;
    parent_ = Item->GetParent();
    targets_.clear();
    for (const IPtr<IItem>& item : siblingsInSelection(Item))
        if (TDesignTarget target = surface_.TargetOf(item))
            targets_.append(Target{std::move(target), item->GetBoundsRect()});
    // No box is shown yet. MouseMove turns this into Moving, and a release before that changes no
    // bounds.
    state_ = State::Pending;
    noteStill();
}

// Makes the boxes on the first call of a drag and only moves them on later ones.
void TDesignInputHandler::showBoxes()
{
    if (!boxes_) {
        boxes_ = surface_.MakeDragBoxes(parent_);
        // Without boxes the drag still goes on, only unseen: MouseUp works from delta_ and
        // targets_, not from the boxes.
        if (!boxes_) return;
        if (state_ == State::Band) {
            boxes_->AddBox(QRect(), 1, 0);
        } else {
            IPtr<IDragBoxesEx> ex = Supports<IDragBoxesEx>(boxes_);
            // One box for each target in the order of targets_, since MoveBox below goes by that
            // index.
            for (const Target& t : targets_) {
                IPtr<IItem> item = surface_.ItemOf(t.target);
                if (ex && item) ex->AddBoxForItem(item, 1, 0);
                else boxes_->AddBox(t.from, 1, 0);
            }
        }
    }
    if (state_ == State::Band) {
        // The mouse may go up or left of the start, so the corners are put in order.
        const QRect band = QRect(toParent(start_), toParent(start_ + delta_)).normalized();
        boxes_->MoveBox(0, band, 0);
        return;
    }
    QList<QRect> dragged;
    dragged.reserve(targets_.size());
    for (int i = 0; i < targets_.size(); ++i) {
        const QRect& from = targets_[i].from;
        const QRect to =
            state_ == State::Sizing ? sized(from, delta_) : from.translated(snapped(delta_, targets_.first().from));
        boxes_->MoveBox(i, to, 0);
        dragged.append(to);
    }
    showGuides(dragged);
}

// Takes the bounds of the siblings that stay in place once, at the press, for Guides to compare
// with throughout the drag.
void TDesignInputHandler::noteStill()
{
    still_.clear();
    if (!parent_) return;
    QSet<TPersistent*> moving;
    for (const Target& t : targets_) moving.insert(t.target.Persistent);
    for (int i = 0; i < parent_->GetChildCount(); ++i) {
        IPtr<IItem> child = parent_->GetChildren(i);
        if (!child || !child->Selectable() || moving.contains(persistentOf(child))) continue;
        still_.append(child->GetBoundsRect());
    }
}

void TDesignInputHandler::MouseMove(int Shift, const QPoint& ClientPoint)
{
    (void)Shift;
    if (state_ == State::Idle) return;
    // The whole way since the press, not since the last move.
    delta_ = ClientPoint - start_;
    if (state_ == State::Pending) {
        // A move event without a change of place does not start a drag, nor does a press that gave
        // no usable target.
        if (delta_.isNull() || targets_.isEmpty()) return;
        state_ = State::Moving;
    }
    showBoxes();
}

void TDesignInputHandler::finishBand(const QPoint& clientPoint)
{
    // QRect counts both corners as inside, so a click without movement gives a band of 1 by 1.
    const QRect band = QRect(toParent(start_), toParent(clientPoint)).normalized();
    QList<TPersistent*> hit;
    if (parent_ && band.width() > 0 && band.height() > 0)
        for (int i = 0; i < parent_->GetChildCount(); ++i) {
            IPtr<IItem> child = parent_->GetChildren(i);
            // Touching the band is enough; a child need not lie wholly within it.
            if (child && child->Selectable() && child->GetBoundsRect().intersects(band))
                if (TPersistent* p = persistentOf(child)) hit.append(p);
        }
    // The children hit replace the selection. When there are none, the pressed root or container
    // is selected.
    if (!hit.isEmpty()) surface_.Select(hit);
    else if (TPersistent* p = persistentOf(pressed_)) surface_.Select({p});
}

void TDesignInputHandler::MouseUp(int Shift, const QPoint& ClientPoint)
{
    (void)Shift;
    if (state_ == State::Idle) return;
    delta_ = ClientPoint - start_;
    // Kept because Cancel resets state_ before the name of the undo step is chosen.
    const State was = state_;
    QList<TBoundsChange> changes;
    if (was == State::Band) {
        finishBand(ClientPoint);
    } else if (was == State::Moving || was == State::Sizing) {
        const QPoint move = snapped(delta_, targets_.isEmpty() ? QRect() : targets_.first().from);
        for (const Target& t : targets_) {
            if (!t.target) continue;
            const QRect to = was == State::Sizing ? sized(t.from, delta_) : t.from.translated(move);
            // An object back at its old bounds gives no change, so a drag that ends where it began
            // leaves no undo step.
            if (to != t.from) changes.append({t.target, t.from, to});
        }
    }
    // Must come after the loop, as it clears targets_, and before the bounds are set, so that the
    // boxes are gone by then. After a band or a plain click the changes are empty and ApplyBounds
    // does nothing.
    Cancel();
    surface_.ApplyBounds(was == State::Sizing ? QStringLiteral("Size") : QStringLiteral("Move"), changes);
}

// Ctrl with an arrow moves by one pixel, Shift sizes by one, and both together move by a grid
// step. The result tells whether the key was used.
bool TDesignInputHandler::KeyDown(int Key, int Shift)
{
    if (Key == vkEscape && Dragging()) {
        Cancel();
        return true;
    }
    // The range test relies on the four arrow codes lying next to each other. An arrow without
    // Ctrl or Shift, or one during a drag, is left to the caller.
    if (Key < vkLeft || Key > vkDown || !(Shift & (ssCtrl | ssShift)) || Dragging()) return false;
    const QSize grid = surface_.GridSize();
    const bool byGrid = (Shift & ssCtrl) && (Shift & ssShift);
    const bool sizing = (Shift & ssShift) && !(Shift & ssCtrl);
    // At least 1, so the keys still move objects when the grid size is zero.
    const int sx = byGrid ? std::max(1, grid.width()) : 1, sy = byGrid ? std::max(1, grid.height()) : 1;
    const QPoint step = Key == vkLeft    ? QPoint(-sx, 0)
                        : Key == vkRight ? QPoint(sx, 0)
                        : Key == vkUp    ? QPoint(0, -sy)
                                         : QPoint(0, sy);
    // Unlike a mouse drag, this takes the whole selection, whatever the parents, since each object
    // is only shifted by the same step.
    const QList<TPersistent*> selection = surface_.Selection();
    QList<TBoundsChange> changes;
    QList<IPtr<IItem>> items;
    changes.reserve(selection.size());
    items.reserve(selection.size());
    for (TPersistent* p : selection) {
        // The root does not move.
        if (p == surface_.RootComponent()) continue;
        IPtr<IItem> item = surface_.GetItem(p);
        if (!item || !surface_.ValidateModification(item)) continue;
        // A component is kept as it is; other objects through TargetOf.
        auto* component = kx::KnownCast<TComponent>(p);
        TDesignTarget target = component ? TDesignTarget{component, p, true} : surface_.TargetOf(item);
        if (!target) continue;
        const QRect from = item->GetBoundsRect();
        // The top left corner stays and the size stops at 0. Shrinking a width of 0 gives the same
        // rectangle, which the next test passes over.
        QRect to = sizing ? QRect(from.topLeft(),
                                  QSize(std::max(0, from.width() + step.x()), std::max(0, from.height() + step.y())))
                          : from.translated(step);
        if (to == from) continue;
        changes.append({std::move(target), from, to});
        // Appended together with the change, so both lists keep the same length and TBoundsCommand
        // can pair them.
        items.append(std::move(item));
    }
    surface_.ApplyBounds(sizing ? QStringLiteral("Size") : QStringLiteral("Move"), changes, items);
    return !changes.isEmpty();
}

// OnKey hears presses and releases alike, but only a press acts.
void TDesignInputHandler::Key(int Action, int Shift, int KeyCode, bool Up)
{
    if (OnKey) OnKey({Action, Shift, KeyCode, Up});
    if (Up) return;
    switch (Action) {
    case kaLeft: KeyDown(vkLeft, Shift); break;
    case kaUp: KeyDown(vkUp, Shift); break;
    case kaRight: KeyDown(vkRight, Shift); break;
    case kaDown: KeyDown(vkDown, Shift); break;
    case kaEscape: KeyDown(vkEscape, Shift); break;
    case kaDelete:
        // Not during a drag, whose targets would be deleted under it.
        if (!Dragging()) surface_.DeleteSelection();
        break;
    case kaTab: {
        if (Dragging()) break;
        // With nothing selected, the walk starts from the root item.
        const IPtr<IItem> current = surface_.GetItemsCount() > 0 ? surface_.GetItems(0) : surface_.GetRootItem();
        // Tab goes forward, Shift with Tab backward.
        const IPtr<IItem> next = surface_.FindNextItem(current, !(Shift & ssShift));
        IPtr<IInternalItem> internal = Supports<IInternalItem>(next);
        if (internal && internal->GetPersistent()) surface_.Select({internal->GetPersistent()});
        break;
    }
    default: break;
    }
}

// Ends a drag, and also serves as the reset before and after one; it may be called when idle. No
// bounds need putting back, since a drag moves only the boxes until MouseUp calls ApplyBounds.
void TDesignInputHandler::Cancel()
{
    if (boxes_) {
        if (IPtr<IGuidelinePainter> painter = Supports<IGuidelinePainter>(boxes_)) painter->ClearGuidelines();
        if (IPtr<IDragBoxesEx> ex = Supports<IDragBoxesEx>(boxes_)) ex->RemoveAll();
        boxes_->Clear();
    }
    boxes_ = nullptr;
    state_ = State::Idle;
    targets_.clear();
    still_.clear();
    parent_ = nullptr;
    pressed_ = nullptr;
    action_ = 0;
}
