// The selection items of the ZUV design surface: one class per kind of
// designed object (the root, 2D controls, effects and animations, a root
// that is no ZUV object), the factory that picks the class and the drag
// image.  Items know their objects weakly: an item of a freed component
// stands for nothing, and the surface answers the root item in its place.
#pragma once

#include "mdformdesigner/Export.h"

#include "hostdesign/DesignSurface.h"
#include "zuv/Controls.h"
#include "zuv/Objects3D.h"

namespace ZuvSurface {

class TZuvDesignSurface;

// The ZUV object (or component) an item stands for.
struct IZuvObjectItem : IInterface {
    KX_INTERFACE(IZuvObjectItem, IInterface, "{155A094D-24F8-4F4B-A2E0-A682335758DA}");
    virtual TZuvObject* GetZuvObject() = 0;
};

// The base of the surface's items: a mark that repaints what the item
// shows when it changes.
class MDFORMDESIGNER_EXPORT TMarkedItem : public TComponentItem {
public:
    TMarkedItem(TComponent* Component, IDesigner* Designer, TZuvDesignSurface* Surface);
    void SetMarked(bool Value) override;
    // Repaints the form that shows the object.
    virtual void Invalidate();
    TZuvDesignSurface* Surface() const { return surface_; }

protected:
    TZuvDesignSurface* surface_;
};

// The item of the surface's root component.
class MDFORMDESIGNER_EXPORT TRootItem : public TMarkedItem, public IZuvObjectItem {
public:
    KX_INTERFACES(IItem, IInternalItem, IZuvObjectItem)
    TRootItem(TComponent* Control, IDesigner* Designer, TZuvDesignSurface* ASurface);
    TZuvObject* GetZuvObject() override { return dynamic_cast<TZuvObject*>(Component()); }
    bool Contains(const IPtr<IItem>& Item) override;
    QPoint ScreenToItem(const QPoint& Point) override;
    // A form: its client area from (0, 0); a control: its truncated size.
    QRect GetBoundsRect() override;
    bool IsContainer() override;
    bool HasSelectableChildren() override { return true; }
    IPtr<IItem> GetChildren(int Index) override;
    int GetChildCount() override;
};

// The item of a 2D control.
class MDFORMDESIGNER_EXPORT TControlItem : public TMarkedItem, public IZuvObjectItem, public IItem2D {
public:
    KX_INTERFACES(IItem, IInternalItem, IZuvObjectItem, IItem2D)
    TControlItem(Zuv::TControl* Control, IDesigner* Designer, TZuvDesignSurface* ASurface);
    // The control while it lives.
    Zuv::TControl* Control() const { return Component() && !control_->Destroying() ? control_ : nullptr; }
    TZuvObject* GetZuvObject() override { return Control(); }
    bool Contains(const IPtr<IItem>& Item) override;
    QPoint ScreenToItem(const QPoint& Point) override;
    QPoint ItemToClient(const QPoint& Point) override;
    // The place in the parent, each side rounded.
    QRect GetBoundsRect() override;
    IPtr<IItem> GetParent() override;
    bool IsContainer() override;
    bool HasSelectableChildren() override { return true; }
    void SetBoundsRect(const QRect& Rect) override;
    // Design-tool shapes of the surface are never selected.
    bool Selectable() override;
    IPtr<IItem> GetChildren(int Index) override;
    int GetChildCount() override;
    void SetParent(const IPtr<IItem>& Parent) override;
    void ZOrder(bool Front) override;

    // IItemEx, IItem2D
    IPtr<IDragImage> GetDragImage() override;
    IPtr<IInterface> GetItemGuidelines() override { return {}; }
    QRect GetItemBounds() override { return GetBoundsRect(); }
    bool GetParentedVisible() override;
    double GetRotationAngle() override;
    QPointF GetRotationCenter() override;
    QPointF GetScale() override;

private:
    Zuv::TControl* control_;
};

// The item of a 3D object.  It marks the object as designed through an
// item and watches it; an object freed first is never touched again.
class MDFORMDESIGNER_EXPORT TControl3DItem : public TMarkedItem, public IZuvObjectItem, public IFreeNotification {
public:
    KX_INTERFACES(IItem, IInternalItem, IZuvObjectItem, IFreeNotification)
    TControl3DItem(Zuv::TControl3D* Control, IDesigner* Designer, TZuvDesignSurface* ASurface);
    ~TControl3DItem() override;
    Zuv::TControl3D* Control() const { return instanceDestroyed_ ? nullptr : control_; }
    bool InstanceDestroyed() const { return instanceDestroyed_; }
    TZuvObject* GetZuvObject() override { return Control(); }
    void FreeNotification(TZuvObject* Object) override;
    bool Contains(const IPtr<IItem>& Item) override;
    // The projected box on the screen, each side rounded; empty without a
    // 3D context.
    QRect GetBoundsRect() override;
    IPtr<IItem> GetParent() override;
    bool IsContainer() override;
    bool HasSelectableChildren() override { return true; }
    IPtr<IItem> GetChildren(int Index) override;
    int GetChildCount() override;
    void SetParent(const IPtr<IItem>& Parent) override;
    // Makes the object visible.
    void Show() override;
    void ZOrder(bool Front) override;

private:
    Zuv::TControl3D* control_;
    bool instanceDestroyed_ = false;
};

// The item of an effect or an animation: a non-visual object with a ZUV
// parent.  It has no place of its own: (-5000, -5000, -5000, -5000).
class MDFORMDESIGNER_EXPORT TNonVisualParentedItem : public TMarkedItem, public IZuvObjectItem {
public:
    KX_INTERFACES(IItem, IInternalItem, IZuvObjectItem)
    TNonVisualParentedItem(TZuvObject* Control, IDesigner* Designer, TZuvDesignSurface* ASurface);
    TZuvObject* GetZuvObject() override { return dynamic_cast<TZuvObject*>(Component()); }
    QRect GetBoundsRect() override;
    IPtr<IItem> GetParent() override;
    void SetParent(const IPtr<IItem>& Parent) override;
    void ZOrder(bool Front) override;
};

// The item of a root that is no ZUV object (a data module); its ZUV
// object is the surface's container.  The three operations the host
// leaves empty for it answer neutrally: points unchanged, an empty
// rectangle.
class MDFORMDESIGNER_EXPORT TComponentRootItem : public TMarkedItem, public IZuvObjectItem {
public:
    KX_INTERFACES(IItem, IInternalItem, IZuvObjectItem)
    TComponentRootItem(TComponent* Root, IDesigner* Designer, TZuvObject* Container);
    TZuvObject* GetZuvObject() override { return container_.data(); }
    bool IsContainer() override;

private:
    QPointer<TZuvObject> container_;
};

// The item of a persistent designed through a stand-in control: its
// place and parent come from the persistent's designable interface.  The
// persistent is known as the host's items know theirs, and the mark is
// only stored: the stand-in draws the persistent.
class MDFORMDESIGNER_EXPORT TDelegatedPersistentItem : public TInternalItem {
public:
    TDelegatedPersistentItem(TPersistent* Persistent, IDesigner* Designer, TZuvDesignSurface* ASurface);
    // Empty when the persistent does not answer.
    QRect GetBoundsRect() override;
    IPtr<IItem> GetParent() override;
    bool IsContainer() override { return true; }
    void SetBoundsRect(const QRect& Rect) override;

private:
    TZuvDesignSurface* surface_;
};

// The drag image of a control's item: none is drawn.
class MDFORMDESIGNER_EXPORT TDragImage : public TInterfacedObject, public IDragImage {
public:
    KX_INTERFACES(IDragImage)
    TDragImage(TZuvObject* Control, TZuvDesignSurface* ASurface) : control_(Control), surface_(ASurface) {}
    void Reserved() override {}
    TZuvObject* Control() const { return control_.data(); }
    TZuvDesignSurface* Surface() const { return surface_; }

private:
    QPointer<TZuvObject> control_;
    TZuvDesignSurface* surface_;
};

// The item of an object by its kind: the surface's root, a 2D control, an
// effect or animation, another component, another persistent; none for
// null.
MDFORMDESIGNER_EXPORT IPtr<IItem> MakeItem(TPersistent* Object, IDesigner* Designer, TZuvDesignSurface* Surface);

// The ZUV object an item stands for; null when it stands for none.
MDFORMDESIGNER_EXPORT TZuvObject* ZuvObjectOf(const IPtr<IItem>& Item);

} // namespace ZuvSurface
