// The selection items of the ZUV design surface and their factory.
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "mdformdesigner/ZuvSurface.h"

#include "rtl/KnownCast.h"

#include "zuv/Designable.h"
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <cmath>
#include <utility>

namespace ZuvSurface {

namespace {

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, where a plain int
// cast would drop the fraction.
int rounded(double v) { return int(std::lround(v)); }

QPoint roundedPoint(const QPointF& p) { return {rounded(p.x()), rounded(p.y())}; }

// The form a ZUV object is shown in: the object itself or the nearest of
// its parents that is a form.
Zuv::TCustomForm* formOf(TZuvObject* object)
{
    // The walk starts at the object itself, so a form answers with itself. A null object or a
    // parent chain without a form ends the loop and gives null.
    for (TZuvObject* o = object; o; o = o->Parent())
        if (auto* form = dynamic_cast<Zuv::TCustomForm*>(o)) return form;
    return nullptr;
}

// Unwraps an item to the object it stands for. The Contains methods below pass the result on to
// ItemContains, so a foreign item that lacks IInternalItem arrives there as null.
TPersistent* persistentOf(const IPtr<IItem>& item)
{
    IPtr<IInternalItem> internal = Supports<IInternalItem>(item);
    return internal ? internal->GetPersistent() : nullptr;
}

// Maps an object back to its item through the surface. Items made without a surface get an empty
// pointer here instead of a crash, which their callers return as "no parent" or "no child".
IPtr<IItem> itemOf(TZuvDesignSurface* surface, TPersistent* object)
{
    return surface ? surface->GetItem(object) : IPtr<IItem>();
}

// The item's component becomes a child of the object the new parent item
// stands for.
void reparent(TZuvObject* object, const IPtr<IItem>& parent)
{
    if (!object) return;
    // A parent item with no ZUV object behind it leaves the component where it is, and the
    // comparison keeps an object from becoming its own parent.
    if (TZuvObject* target = ZuvObjectOf(parent))
        if (target != object) object->SetParent(target);
}

// Shared by the ZOrder methods of the control, 3D and nonvisual items. Controls use their own
// front and back calls; other objects are moved within the parent's list of children.
void zorder(TZuvObject* object, bool front)
{
    if (!object) return;
    if (auto* control = dynamic_cast<Zuv::TControl*>(object)) {
        if (front) control->BringToFront();
        else control->SendToBack();
        // Without this return a control would also fall through to the index change below.
        return;
    }
    // The last child counts as the front: with four children, front sets index 3 and back sets
    // index 0. An object without a parent has no siblings to be ordered among and is left alone.
    if (object->Parent()) object->SetIndex(front ? object->Parent()->ChildrenCount() - 1 : 0);
}

} // namespace

// Goes by the interface the item offers and not by its class, so an item that lacks
// IZuvObjectItem, or an empty pointer, yields null. reparent relies on that to ignore such
// targets.
TZuvObject* ZuvObjectOf(const IPtr<IItem>& Item)
{
    IPtr<IZuvObjectItem> zuv = Supports<IZuvObjectItem>(Item);
    return zuv ? zuv->GetZuvObject() : nullptr;
}

// ---- TMarkedItem --------------------------------------------------------------------------------------

TMarkedItem::TMarkedItem(TComponent* Component, IDesigner* Designer, TZuvDesignSurface* Surface)
    : TComponentItem(Component, Designer), surface_(Surface)
{}

void TMarkedItem::SetMarked(bool Value)
{
    // Setting the same value again does not trigger another repaint of the form.
    if (marked_ == Value) return;
    marked_ = Value;
    Invalidate();
}

void TMarkedItem::Invalidate()
{
    // The whole form is repainted, not just the component's area. A component that is not a ZUV
    // object, or is in no form, makes this a no-op, because formOf accepts null.
    if (Zuv::TCustomForm* form = formOf(dynamic_cast<TZuvObject*>(Component()))) form->Invalidate();
}

// ---- TRootItem ----------------------------------------------------------------------------------------

TRootItem::TRootItem(TComponent* Control, IDesigner* Designer, TZuvDesignSurface* ASurface)
    : TMarkedItem(Control, Designer, ASurface)
{}

bool TRootItem::Contains(const IPtr<IItem>& Item) { return ItemContains(Component(), persistentOf(Item)); }

// Converts through the form: the root itself when it is a form, otherwise the form above the root
// control's parent. When neither exists the point comes back unchanged, still in screen
// coordinates.
QPoint TRootItem::ScreenToItem(const QPoint& Point)
{
    TComponent* root = Component();
    // The form test must come first, since only this branch converts through the root itself.
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(root)) return roundedPoint(form->ScreenToClient(QPointF(Point)));
    if (auto* control = dynamic_cast<Zuv::TControl*>(root))
        if (Zuv::TCustomForm* form = formOf(control->Parent()))
            return roundedPoint(form->ScreenToClient(QPointF(Point)));
    return Point;
}

// The root is its own origin, so the rectangle starts at (0, 0) whatever the position of the root.
// A root that is neither a form nor a control gives an empty rectangle.
QRect TRootItem::GetBoundsRect()
{
    TComponent* root = Component();
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(root))
        return QRect(0, 0, form->ClientWidth(), form->ClientHeight());
    if (auto* control = dynamic_cast<Zuv::TControl*>(root))
        return QRect(0, 0, int(std::trunc(control->Width())), int(std::trunc(control->Height())));
    // The control's size above is cut, not rounded: a width of 100.9 gives 100.
    // TControlItem::GetBoundsRect rounds its edges instead.
    return {};
}

bool TRootItem::IsContainer() { return ZUVIsContainer(Component()); }

IPtr<IItem> TRootItem::GetChildren(int Index)
{
    TZuvObject* object = GetZuvObject();
    // An index outside 0 to count - 1 gives an empty item, so a caller holding a count from before
    // a deletion does not reach past the list.
    if (!object || Index < 0 || Index >= object->ChildrenCount()) return {};
    return itemOf(surface_, object->Children(Index));
}

int TRootItem::GetChildCount()
{
    TZuvObject* object = GetZuvObject();
    return object ? object->ChildrenCount() : 0;
}

// ---- TControlItem -------------------------------------------------------------------------------------

TControlItem::TControlItem(Zuv::TControl* Control, IDesigner* Designer, TZuvDesignSurface* ASurface)
    : TMarkedItem(Control, Designer, ASurface), control_(Control)
{}

bool TControlItem::Contains(const IPtr<IItem>& Item) { return ItemContains(Component(), persistentOf(Item)); }

QPoint TControlItem::ScreenToItem(const QPoint& Point)
{
    Zuv::TControl* control = Control();
    return control ? roundedPoint(control->ScreenToLocal(QPointF(Point))) : Point;
}

// Goes by way of screen coordinates, so that the control's own transformation and those of its
// parents are applied by LocalToScreen, and then back into the client area of the form.
QPoint TControlItem::ItemToClient(const QPoint& Point)
{
    Zuv::TControl* control = Control();
    if (!control) return Point;
    const QPointF screen = control->LocalToScreen(QPointF(Point));
    // With a surface its form decides, even if the control sits in another form; only without a
    // surface is the form searched from the control upwards. If no form is found, the result stays
    // in screen coordinates.
    auto* form = surface_ ? dynamic_cast<Zuv::TCustomForm*>(surface_->GetForm()) : formOf(control);
    return roundedPoint(form ? form->ScreenToClient(screen) : screen);
}

QRect TControlItem::GetBoundsRect()
{
    Zuv::TControl* control = Control();
    if (!control) return {};
    const double x = control->Position.X(), y = control->Position.Y();
    // Both edges are rounded and the size is their difference. With x = 0.4 and width 10.2 the
    // left edge is 0 and the right edge rounded(10.6) = 11, so the width is 11. A neighbour
    // starting at 10.6 also begins at 11, leaving no gap; rounding the width alone would give 10.
    const int left = rounded(x), top = rounded(y);
    return QRect(left, top, rounded(x + control->Width()) - left, rounded(y + control->Height()) - top);
}

IPtr<IItem> TControlItem::GetParent()
{
    Zuv::TControl* control = Control();
    return control && control->Parent() ? itemOf(surface_, control->Parent()) : IPtr<IItem>();
}

bool TControlItem::IsContainer() { return ZUVIsContainer(Component()); }

void TControlItem::SetBoundsRect(const QRect& Rect)
{
    // QRect holds whole numbers, so writing back a rectangle read from GetBoundsRect drops any
    // fraction the control's position or size had.
    if (Zuv::TControl* control = Control()) control->SetBounds(Rect.left(), Rect.top(), Rect.width(), Rect.height());
}

bool TControlItem::Selectable()
{
    Zuv::TControl* control = Control();
    // Controls carrying the surface's tool tag are its own design tools and must not be selected
    // as if they were part of the design. DrawSelectionMarks leaves them out by the same tag.
    return control && !(surface_ && control->TagObject == static_cast<QObject*>(surface_->ToolTag()));
}

IPtr<IItem> TControlItem::GetChildren(int Index)
{
    Zuv::TControl* control = Control();
    if (!control || Index < 0 || Index >= control->ChildrenCount()) return {};
    return itemOf(surface_, control->Children(Index));
}

int TControlItem::GetChildCount()
{
    Zuv::TControl* control = Control();
    return control ? control->ChildrenCount() : 0;
}

void TControlItem::SetParent(const IPtr<IItem>& Parent)
{
    // A control dropped onto the icon of a ZUV object goes into that object.
    if (!Supports<IZuvObjectItem>(Parent))
        if (IPtr<INonVisibleContainer> icon = Supports<INonVisibleContainer>(Parent)) {
            // This branch applies just to parents that offer no ZUV object directly. If the icon's
            // component is not a ZUV object, target is null and the control keeps its parent; the
            // return then skips reparent, which could do nothing with such an item.
            Zuv::TControl* control = Control();
            TZuvObject* target = icon->GetContainerObject();
            if (control && target && target != control) control->SetParent(target);
            return;
        }
    reparent(Control(), Parent);
}

void TControlItem::ZOrder(bool Front) { zorder(Control(), Front); }

IPtr<IDragImage> TControlItem::GetDragImage() { return IPtr<IDragImage>(new TDragImage(Control(), surface_)); }

bool TControlItem::GetParentedVisible()
{
    Zuv::TControl* control = Control();
    // An item without a control reports visible; the rotation and scale getters below likewise
    // answer with neutral values: angle 0, centre (0.5, 0.5) and scale (1, 1).
    return !control || control->GetParentedVisible();
}

double TControlItem::GetRotationAngle()
{
    Zuv::TControl* control = Control();
    return control ? control->RotationAngle() : 0;
}

QPointF TControlItem::GetRotationCenter()
{
    Zuv::TControl* control = Control();
    return control ? control->RotationCenter.Point : QPointF(0.5, 0.5);
}

QPointF TControlItem::GetScale()
{
    Zuv::TControl* control = Control();
    return control ? control->Scale.Point : QPointF(1, 1);
}

// ---- TControl3DItem -----------------------------------------------------------------------------------

TControl3DItem::TControl3DItem(Zuv::TControl3D* Control, IDesigner* Designer, TZuvDesignSurface* ASurface)
    : TMarkedItem(Control, Designer, ASurface), control_(Control)
{
    if (!control_) {
        // With no control there is nothing to register with, and the flag makes the destructor
        // skip its clean-up, which would dereference the null pointer.
        instanceDestroyed_ = true;
        return;
    }
    control_->DesignedThroughItem = true;
    // The item does not own the control, which may be destroyed first. This registration brings
    // the FreeNotification call that tells the item so.
    control_->AddFreeNotify(this);
}

TControl3DItem::~TControl3DItem()
{
    // After the control is gone control_ dangles, so neither the notification nor the flag on it
    // may be touched. While it lives, both steps of the constructor are undone, or the control
    // would keep a pointer to a dead item.
    if (instanceDestroyed_) return;
    control_->RemoveFreeNotify(this);
    control_->DesignedThroughItem = false;
}

void TControl3DItem::FreeNotification(TZuvObject* Object)
{
    // Just the flag is set; control_ keeps its old value and must not be used without checking the
    // flag.
    if (Object == control_) instanceDestroyed_ = true;
}

bool TControl3DItem::Contains(const IPtr<IItem>& Item) { return ItemContains(Control(), persistentOf(Item)); }

QRect TControl3DItem::GetBoundsRect()
{
    Zuv::TControl3D* control = Control();
    // Screen bounds of a 3D object are asked for only when it has a context; until then the
    // rectangle is empty.
    if (!control || !control->Context()) return {};
    const QRectF r = control->GetScreenBounds();
    // Edges are rounded and then subtracted, as for 2D controls, so left 1.5 and right 4.4 give 2
    // and a width of 2.
    const int left = rounded(r.left()), top = rounded(r.top());
    return QRect(left, top, rounded(r.right()) - left, rounded(r.bottom()) - top);
}

IPtr<IItem> TControl3DItem::GetParent()
{
    Zuv::TControl3D* control = Control();
    return control && control->Parent() ? itemOf(surface_, control->Parent()) : IPtr<IItem>();
}

bool TControl3DItem::IsContainer() { return ZUVIsContainer(Control()); }

IPtr<IItem> TControl3DItem::GetChildren(int Index)
{
    Zuv::TControl3D* control = Control();
    if (!control || Index < 0 || Index >= control->ChildrenCount()) return {};
    return itemOf(surface_, control->Children(Index));
}

int TControl3DItem::GetChildCount()
{
    Zuv::TControl3D* control = Control();
    return control ? control->ChildrenCount() : 0;
}

void TControl3DItem::SetParent(const IPtr<IItem>& Parent) { reparent(Control(), Parent); }

void TControl3DItem::Show()
{
    if (Zuv::TControl3D* control = Control()) control->Visible = true;
}

void TControl3DItem::ZOrder(bool Front) { zorder(Control(), Front); }

// ---- TNonVisualParentedItem ---------------------------------------------------------------------------

TNonVisualParentedItem::TNonVisualParentedItem(TZuvObject* Control, IDesigner* Designer, TZuvDesignSurface* ASurface)
    : TMarkedItem(Control, Designer, ASurface)
{}

// An empty rectangle far off the form. The two-point QRect constructor takes an inclusive bottom
// right corner, so the width is -5001 - (-5000) + 1 = 0, and the height likewise.
QRect TNonVisualParentedItem::GetBoundsRect() { return QRect(QPoint(-5000, -5000), QPoint(-5000 - 1, -5000 - 1)); }

IPtr<IItem> TNonVisualParentedItem::GetParent()
{
    TZuvObject* object = GetZuvObject();
    return object && object->Parent() ? itemOf(surface_, object->Parent()) : IPtr<IItem>();
}

void TNonVisualParentedItem::SetParent(const IPtr<IItem>& Parent) { reparent(GetZuvObject(), Parent); }

void TNonVisualParentedItem::ZOrder(bool Front) { zorder(GetZuvObject(), Front); }

// ---- TComponentRootItem -------------------------------------------------------------------------------

TComponentRootItem::TComponentRootItem(TComponent* Root, IDesigner* Designer, TZuvObject* Container)
    : TMarkedItem(Root, Designer, nullptr), container_(Container)
{}

bool TComponentRootItem::IsContainer() { return ZUVIsContainer(Component()); }

// ---- TDelegatedPersistentItem -------------------------------------------------------------------------

TDelegatedPersistentItem::TDelegatedPersistentItem(TPersistent* Persistent, IDesigner* Designer,
                                                   TZuvDesignSurface* ASurface)
    : TInternalItem(Persistent, Designer), surface_(ASurface)
{}

QRect TDelegatedPersistentItem::GetBoundsRect()
{
    // The persistent describes its own place through the interface. One that does not support it
    // gets an empty rectangle, and in GetParent no parent.
    IPtr<Zuv::IDesignablePersistent> designable = Zuv::PersistentSupports<Zuv::IDesignablePersistent>(GetPersistent());
    return designable ? designable->GetBoundsRect() : QRect();
}

IPtr<IItem> TDelegatedPersistentItem::GetParent()
{
    IPtr<Zuv::IDesignablePersistent> designable = Zuv::PersistentSupports<Zuv::IDesignablePersistent>(GetPersistent());
    return designable ? itemOf(surface_, designable->GetDesignParent()) : IPtr<IItem>();
}

void TDelegatedPersistentItem::SetBoundsRect(const QRect& Rect)
{
    // Moving needs a second interface, IDesignablePersistentBounds; a persistent with only
    // IDesignablePersistent can be shown but ignores new bounds.
    if (IPtr<Zuv::IDesignablePersistentBounds> bounds =
            Zuv::PersistentSupports<Zuv::IDesignablePersistentBounds>(GetPersistent()))
        bounds->SetBoundsRect(Rect);
}

// ---- TContainedComponentItem -------------------------------------------------------------------------

namespace {
IPtr<IComponentIconMaker>& iconMaker()
{
    // Being local to the function, the pointer is constructed on first use, so code running during
    // static initialisation can already set or read it. It starts out empty.
    static IPtr<IComponentIconMaker> maker;
    return maker;
}
} // namespace

IPtr<IComponentIconMaker> SetComponentIconMaker(const IPtr<IComponentIconMaker>& Maker)
{
    // Hands back the previous maker, so a caller can put it back later. An empty Maker clears the
    // setting.
    return std::exchange(iconMaker(), Maker);
}

IPtr<IComponentIconMaker> ComponentIconMaker() { return iconMaker(); }

TContainedComponentItem::TContainedComponentItem(TComponent* Component, IDesigner* Designer,
                                                 const IPtr<IItem>& ARootItem, const IPtr<IComponentIcon>& AContainer)
    : TMarkedItem(Component, Designer, nullptr), rootItem_(ARootItem), container_(AContainer)
{}

QRect TContainedComponentItem::GetBoundsRect()
{
    // Position and size belong to the icon, not to the component. Both must be present, here and
    // in the methods below, since the item can outlast what it shows.
    return container_ && Component() ? container_->GetBoundsRect() : QRect();
}

QRect TContainedComponentItem::GetExtendedRect()
{
    if (!container_ || !Component()) return {};
    const QRect caption = container_->GetCaptionRect();
    const QRect bounds = container_->GetBoundsRect();
    // united ignores only a null rectangle; a caption that is empty but placed elsewhere would
    // stretch the result to its position, hence the test.
    return caption.isEmpty() ? bounds : bounds.united(caption);
}

void TContainedComponentItem::SetBoundsRect(const QRect& Rect)
{
    if (container_ && Component()) container_->SetBoundsRect(Rect);
}

void TContainedComponentItem::Invalidate()
{
    if (container_ && Component()) container_->Invalidate();
}

// Null for a component that is not a ZUV object. TControlItem::SetParent then leaves the dropped
// control where it was.
TZuvObject* TContainedComponentItem::GetContainerObject() { return dynamic_cast<TZuvObject*>(Component()); }

bool TContainedComponentItem::GetVisible() { return container_ && Component() && container_->GetVisible(); }

// ---- the factory --------------------------------------------------------------------------------------

IPtr<IItem> MakeItem(TPersistent* Object, IDesigner* Designer, TZuvDesignSurface* Surface)
{
    if (!Object) return {};
    // The root is tested before the kinds below, because a root control would otherwise become a
    // TControlItem with a parent and movable bounds.
    if (Surface && Object == Surface->Root()) return IPtr<IItem>(new TRootItem(Surface->Root(), Designer, Surface));
    // 2D controls first: the most common kind (no 3D object is one).
    if (auto* control = kx::KnownCast<Zuv::TControl>(Object)) {
        // A stand-in designs the persistent it provides (itself when it
        // provides none).
        if (IPtr<Zuv::IPersistentProvider> provider = Supports<Zuv::IPersistentProvider>(control))
            if (TPersistent* persistent = provider->GetPersistent())
                return IPtr<IItem>(new TDelegatedPersistentItem(persistent, Designer, Surface));
        return IPtr<IItem>(new TControlItem(control, Designer, Surface));
    }
    if (auto* control3d = dynamic_cast<Zuv::TControl3D*>(Object))
        return IPtr<IItem>(new TControl3DItem(control3d, Designer, Surface));
    // Effects and animations have a parent but no bounds of their own. They must be caught before
    // the TComponent branch, which would give them an item that knows no surface.
    if (dynamic_cast<Zuv::TEffect*>(Object) || dynamic_cast<Zuv::TAnimation*>(Object))
        return IPtr<IItem>(new TNonVisualParentedItem(dynamic_cast<TZuvObject*>(Object), Designer, Surface));
    if (auto* component = dynamic_cast<TComponent*>(Object))
        return IPtr<IItem>(new TNonControlItem(component, Designer));
    // The interface alone is not enough: a persistent that is not being designed at the moment
    // falls through to the plain item.
    if (IPtr<Zuv::IDesignablePersistent> designable = Zuv::PersistentSupports<Zuv::IDesignablePersistent>(Object);
        designable && designable->BeingDesigned())
        return IPtr<IItem>(new TDelegatedPersistentItem(Object, Designer, Surface));
    return IPtr<IItem>(new TInternalItem(Object, Designer));
}

} // namespace ZuvSurface
