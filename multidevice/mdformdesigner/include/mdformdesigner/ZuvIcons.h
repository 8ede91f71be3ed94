// The icons of non-visual components on the design surface: a rounded
// square with the class's bitmap inside and the component's name below,
// drawn as ZUV shapes in the designed form.  The square's place is kept
// in the component's design information; one bitmap per class is shared
// by every icon of that class while one is shown.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvGrabHandles.h"
#include "mdformdesigner/ZuvSurfaceItems.h"

#include "loom/Classes.h"
#include "loom/DesignInfo.h"
#include "zuv/Graphics.h"
#include "zuv/Shapes.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

namespace ZuvSurface {

// The designer's place of a non-visual component, which form files keep.
using ::ComponentDesignInfo;
using ::PackDesignInfo;
using ::SetComponentDesignInfo;

// A bitmap made transparent by its bottom-left colour: 32 bits per pixel,
// every pixel of exactly that colour 0, every other one opaque.
MDFORMDESIGNER_EXPORT QImage TransparentByBottomLeft(const QImage& Bitmap);
// The bitmap a package files under Name (the "<Name>_PNG" raw data of the
// same package before its bitmap), made transparent; null when no loaded
// package holds a bitmap of that name.  Raises EBitmapLoadingFailed for a
// resource that cannot be read.
MDFORMDESIGNER_EXPORT QImage ResourceClassBitmap(const QString& Name);
// The bitmap of Class: its own, else its nearest ancestor's, stopping
// before TComponent, else "DEFAULT"; null when there is none at all.
MDFORMDESIGNER_EXPORT QImage ClassBitmap(TPersistentClass Class);

// The shared bitmap of one component class.
struct IContainerIcon : IInterface {
    KX_INTERFACE(IContainerIcon, IInterface, "{4D0217F4-272E-4749-B037-0DDB3D348273}");
    virtual const Zuv::TBitmap& GetBitmap() = 0;
    virtual TPersistentClass GetID() = 0;
};

// The class icons alive in the process: one per class while some icon
// shows it.
class MDFORMDESIGNER_EXPORT TContainerIconMgr {
public:
    static TContainerIconMgr& Instance();
    // The icon of the class, made with its class bitmap when none lives.
    IPtr<IContainerIcon> GetClassIcon(TPersistentClass Class);
    int Count() const { return int(icons_.size()); }

private:
    friend class TContainerIcon;
    QList<class TContainerIcon*> icons_;
};

class TContainer;

// A tool window that stands for a component.
class MDFORMDESIGNER_EXPORT TComponentToolWindow : public TDesignerToolWindow {
public:
    TComponentToolWindow(TZuvDesignSurface* Surface, TZuvObject* Parent, TComponent* Component);
    TComponent* Component() const { return component_.data(); }
    // The item of the component: a contained-component item whose parent is
    // the root item (the tool window drawn in the container) or the item
    // of the object it is drawn in.
    IPtr<IItem> GetItem();
    // The icon the tool window belongs to.
    virtual TContainer* Icon() = 0;

private:
    QPointer<TComponent> component_;
};

// The name below an icon.
class MDFORMDESIGNER_EXPORT TContainerCaption : public TComponentToolWindow {
public:
    TContainerCaption(TZuvDesignSurface* Surface, TZuvObject* Parent, TContainer* Container);
    TContainer* Icon() override { return container_; }
    const QString& Current() const { return current_; }
    // Centred below the square, 2 pixels down, as wide and high as the text.
    QRect Position() override;
    // Takes a new name of the component.
    void Update();

protected:
    Zuv::TControl* CreateHandle() override;

private:
    TContainer* container_;
    QString current_;
};

// The icon of one component on the surface.
class MDFORMDESIGNER_EXPORT TContainer : public TComponentToolWindow, public IComponentIcon {
public:
    KX_INTERFACES(IFreeNotification, IComponentIcon)
    enum : int { IconSize = 28 };
    TContainer(TZuvDesignSurface* Surface, TComponent* Component, TZuvObject* Parent);
    ~TContainer() override;
    TContainer* Icon() override { return this; }
    // The tag object of the icon's shapes.
    QObject* Tag() { return &tag_; }
    const IPtr<IContainerIcon>& ContainerIcon() const { return containerIcon_; }
    Zuv::TImage* Image() const { return image_.data(); }
    TContainerCaption* Caption() const { return caption_.get(); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    // From the component's design information.
    QRect Position() override;
    void Sync() override;

    // IComponentIcon
    TComponent* GetComponent() override { return Component(); }
    TZuvObject* GetParentObject() override { return TDesignerToolWindow::Parent(); }
    TZuvObject* GetVisual() override { return HandleIfMade(); }
    QRect GetBoundsRect() override;
    // The square at the rectangle's top-left corner; the place is stored.
    void SetBoundsRect(const QRect& Rect) override;
    QRect GetCaptionRect() override;
    bool GetVisible() override { return visible_; }
    void SetVisible(bool Value) override;
    // Shown when asked, and always on a root that is no ZUV object.
    void SetShowCaption(bool Value) override;
    void BringToFront() override { Update(); }
    void Update() override;
    void Invalidate() override { TDesignerToolWindow::Invalidate(); }
    void Free() override;

protected:
    Zuv::TControl* CreateHandle() override;

private:
    void alignImage();

    QObject tag_;
    IPtr<IContainerIcon> containerIcon_;
    QPointer<Zuv::TImage> image_;
    std::unique_ptr<TContainerCaption> caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool freed_ = false;
    // The component's going frees the icon until the icon is freed.
    QMetaObject::Connection componentGone_;
};

// The maker of the icons: an icon is due for a component that is no ZUV
// control, effect or animation, that the host shows an icon for, that
// has none yet, and whose owner is the root or a modifiable frame (a
// styled control owning it draws it).  Shown while non-visual components
// are hidden, it switches them on.
class MDFORMDESIGNER_EXPORT TContainerIconMaker : public TInterfacedObject, public IComponentIconMaker {
public:
    KX_INTERFACES(IComponentIconMaker)
    IPtr<IComponentIcon> MakeIcon(TZuvDesignSurface* Surface, TComponent* Component, bool Show) override;
};

} // namespace ZuvSurface

namespace ZuvIcons {
// The unit's sections: the package's bitmaps registered and the icon maker
// installed; both taken away again.
MDFORMDESIGNER_EXPORT void initialization();
MDFORMDESIGNER_EXPORT void finalization();
} // namespace ZuvIcons
