// The design-tool shapes of the ZUV surface: the base of every tool object
// shown inside a designed form (TDesignerToolWindow), the round grab handle
// and the eight handles of a selected 2D control, placed on its turned
// outline; and the drag boxes and guide lines the input handler draws
// while the user moves, sizes or draws.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvGrabHandles3D.h"

#include "hostdesign/DesignSurface.h"
#include "zuv/Shapes.h"

#include <QPointer>

#include <array>
#include <memory>
#include <vector>

namespace ZuvSurface {

class TZuvDesignSurface;

// A design-tool object with one ZUV visual, made on demand.
class MDFORMDESIGNER_EXPORT TDesignerToolWindow : public TInterfacedObject, public IFreeNotification {
public:
    KX_INTERFACES(IFreeNotification)
    TDesignerToolWindow(TZuvDesignSurface* Surface, TZuvObject* Parent);
    ~TDesignerToolWindow() override;
    // Makes the visual when it is missing.
    Zuv::TControl* Handle();
    Zuv::TControl* HandleIfMade() const { return handle_.data(); }
    TZuvDesignSurface* Surface() const { return surface_; }
    TZuvObject* Parent() const { return parent_.data(); }
    // Brings the visual to the front at Position.
    virtual void Sync();
    // The rectangle in the parent's coordinates.
    virtual QRect Position() = 0;
    void Invalidate();
    // Watches the new parent instead of the old.
    void SetParentObject(TZuvObject* Parent);
    void FreeNotification(TZuvObject* Object) override;

protected:
    // The visual: a rectangle tagged with the surface, out of the design.
    virtual Zuv::TControl* CreateHandle();
    // Watches the visual; made by the subclass's constructor.
    void MakeHandle();

private:
    QPointer<Zuv::TControl> handle_;
    TZuvDesignSurface* surface_;
    QPointer<TZuvObject> parent_;
};

enum class TGrabLocation { gTopLeft, gTop, gTopRight, gRight, gBottomRight, gBottom, gBottomLeft, gLeft };

class TGrabHandles;

// One round handle.
class MDFORMDESIGNER_EXPORT TGrabHandle : public TDesignerToolWindow {
public:
    TGrabHandle(TGrabHandles* AHandles, TGrabLocation ALocation);
    TGrabLocation Location() const { return location_; }
    QRect Position() override { return {}; }
    void Hide();
    void Show();
    void Update(TZuvObject* AParent, int Left, int Top, int Width, int Height);
    // The cursor and the edges a drag moves, by location.
    static int CursorOf(TGrabLocation Location);
    static int DragActionOf(TGrabLocation Location);
    // A press on the visual at its local point: the input handler sizes
    // the selection by the location's edges.
    void MouseDown(const QPointF& LocalPoint);

protected:
    Zuv::TControl* CreateHandle() override;

private:
    TGrabHandles* handles_;
    TGrabLocation location_;
};

// The handles of the selection.
class MDFORMDESIGNER_EXPORT TGrabHandles : public TInterfacedObject, public IGrabHandles {
public:
    KX_INTERFACES(IGrabHandles)
    explicit TGrabHandles(TZuvDesignSurface* ASurface);
    ~TGrabHandles() override;
    void Hide();
    void Show();
    bool Visible() const { return visible_; }
    TZuvDesignSurface* Surface() const { return surface_; }
    TZuvObject* ParentObject() const { return parent_.data(); }
    TGrabHandle* Handle(TGrabLocation Location) const { return handles_[size_t(Location)]; }
    // The 3D gizmo, shown over a selected 3D object whose parent is 3D.
    TGizmo3D* Gizmo() const { return gizmo_.get(); }

    IPtr<IItem> GetSelection() override { return selection_; }
    void SetSelection(const IPtr<IItem>& Item) override;
    void SetActive(bool Active) override;
    void Update() override;

    // The unrotated top-left corner of a handle of the rectangle and its
    // (scaled) size.
    static QPoint Corner(TGrabLocation Location, const QRect& R, int W, int H);

private:
    TZuvObject* parentObjectOfSelection();
    bool attach();

    TZuvDesignSurface* surface_;
    IPtr<IItem> selection_;
    QPointer<TZuvObject> parent_;
    bool visible_ = false;
    // Each holds one reference of ours.
    std::array<TGrabHandle*, 8> handles_{};
    std::unique_ptr<TGizmo3D> gizmo_;
};

// A drag box's shape.
class MDFORMDESIGNER_EXPORT TDesignRectangle : public Zuv::TRectangle {
public:
    explicit TDesignRectangle(TComponent* owner = nullptr) : Zuv::TRectangle(owner) {}
};

// The drag boxes and guide lines of one drag, drawn in one ZUV object.
class MDFORMDESIGNER_EXPORT TZuvDragBoxes : public TInterfacedObject, public IGuidelinePainter, public IDragBoxesEx {
public:
    KX_INTERFACES(IGuidelinePainter, IDragBoxesEx)
    TZuvDragBoxes(TZuvObject* Widget, TZuvDesignSurface* Surface);
    ~TZuvDragBoxes() override;

    int AddBox(const QRect& Rect, int Color, int Mode) override;
    void MoveBox(int Index, const QRect& Rect, int Mode) override;
    void OffsetBoxes(int DX, int DY) override;
    void Clear() override;
    int AddBoxWithItem(const QRect& Rect, const IPtr<IItem>& Item, int Color, int Mode) override;
    int AddBoxForItem(const IPtr<IItem>& Item, int Color, int Mode) override;
    void RemoveAll() override;

    void AddGuideline(const QRect& Rect, int Kind) override;
    void Reserved1() override {}
    void ClearGuidelines() override;
    void Reserved2() override {}

    int BoxCount() const { return int(boxes_.size()); }
    TDesignRectangle* Box(int Index) const { return boxes_.at(size_t(Index)).data(); }
    int GuidelineCount() const { return int(guidelines_.size()); }
    Zuv::TLine* Guideline(int Index) const { return guidelines_.at(size_t(Index)).data(); }
    TZuvObject* Widget() const { return widget_.data(); }

private:
    void place(TDesignRectangle* box, QRect rect, bool withItem, int mode);

    QPointer<TZuvObject> widget_;
    std::vector<QPointer<TDesignRectangle>> boxes_;
    std::vector<QPointer<Zuv::TLine>> guidelines_;
    TZuvDesignSurface* surface_;
};

} // namespace ZuvSurface
