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

// The icon that shows a non-visual component on the surface: a square
// with the component's name below, drawn in the surface's container (or in
// a styled control that owns the component).  The surface keeps its icons
// and the items of their components ask them.
struct IComponentIcon : IInterface {
    KX_INTERFACE(IComponentIcon, IInterface, "{8D3A6F21-C947-4B5E-A0D2-6E1F9B7C4A35}");
    virtual TComponent* GetComponent() = 0;
    // The object the icon is drawn in.
    virtual TZuvObject* GetParentObject() = 0;
    // The ZUV shape that draws the icon.
    virtual TZuvObject* GetVisual() = 0;
    // The square in the parent's coordinates.
    virtual QRect GetBoundsRect() = 0;
    virtual void SetBoundsRect(const QRect& Rect) = 0;
    // The name's rectangle in the parent's coordinates; empty without one.
    virtual QRect GetCaptionRect() = 0;
    virtual bool GetVisible() = 0;
    virtual void SetVisible(bool Value) = 0;
    virtual void SetShowCaption(bool Value) = 0;
    virtual void BringToFront() = 0;
    virtual void Sync() = 0;
    virtual void Update() = 0;
    virtual void Invalidate() = 0;
    // Hides and frees the visual; the surface forgets the icon.
    virtual void Free() = 0;
};

// The maker of the icons: asked when a component joins the design (Show
// true) and for the root's components when the surface is made.
struct IComponentIconMaker : IInterface {
    KX_INTERFACE(IComponentIconMaker, IInterface, "{F26C0B84-3E71-4A9D-8B5F-D4A7E1C93062}");
    // The icon of Component when one is due, else null.
    virtual IPtr<IComponentIcon> MakeIcon(TZuvDesignSurface* Surface, TComponent* Component, bool Show) = 0;
};

// The process's icon maker (none: no icons); answers the one it replaces.
MDFORMDESIGNER_EXPORT IPtr<IComponentIconMaker> SetComponentIconMaker(const IPtr<IComponentIconMaker>& Maker);
MDFORMDESIGNER_EXPORT IPtr<IComponentIconMaker> ComponentIconMaker();

// What an icon's item answers for a control dropped onto it: the icon's
// component when it is a ZUV object, else null.
struct INonVisibleContainer : IInterface {
    KX_INTERFACE(INonVisibleContainer, IInterface, "{DED851C7-1B84-4D70-9BCA-755A9BE422F7}");
    virtual TZuvObject* GetContainerObject() = 0;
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

// The item of a non-visual component shown as an icon: its place is the
// icon's, its parent the root item (or the item of the control the icon
// is drawn in).  Without an icon it answers neutrally: an empty place,
// not shown.  Point conversions, which the host leaves empty here, answer
// the point unchanged.
class MDFORMDESIGNER_EXPORT TContainedComponentItem : public TMarkedItem,
                                                      public INonVisibleContainer,
                                                      public IComponentItem {
public:
    KX_INTERFACES(IItem, IInternalItem, INonVisibleContainer, IComponentItem)
    TContainedComponentItem(TComponent* Component, IDesigner* Designer, const IPtr<IItem>& ARootItem,
                            const IPtr<IComponentIcon>& AContainer);
    const IPtr<IComponentIcon>& Icon() const { return container_; }
    QRect GetBoundsRect() override;
    // The icon joined with its name.
    QRect GetExtendedRect() override;
    IPtr<IItem> GetParent() override { return rootItem_; }
    void SetBoundsRect(const QRect& Rect) override;
    // Repaints the icon.
    void Invalidate() override;
    // INonVisibleContainer
    TZuvObject* GetContainerObject() override;
    // IComponentItem: the icon is shown.
    bool GetVisible() override;

private:
    IPtr<IItem> rootItem_;
    IPtr<IComponentIcon> container_;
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
