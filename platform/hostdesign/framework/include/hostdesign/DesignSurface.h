// The host's design surface: items (the host's view of one designed
// object), grab handles, drag boxes and guide lines, the surface base class
// of the form designers and its input handler, which turns mouse and key
// gestures into selection, moves and sizes, each one undoable step.
#pragma once

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/PropertyEditors.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QUndoStack>

#include <functional>
#include <memory>

struct IItem;
struct IComponentDesignSurface;

// The persistent an item stands for; null once a component behind it was
// freed.
struct IInternalItem : IInterface {
    KX_INTERFACE(IInternalItem, IInterface, "{5C0E8A7B-93D1-4F26-A4B8-1E6D2C9F0A73}");
    virtual TPersistent* GetPersistent() = 0;
};

// One designed object as the host's form designer sees it.  Points and
// rectangles are integers; "item point" is the item's own coordinates,
// "bounds" the item's rectangle in its parent's.
struct IItem : IInterface {
    KX_INTERFACE(IItem, IInterface, "{0A4C8E25-7B61-4D39-9F0E-3C5A7B9D1E82}");
    virtual bool Contains(const IPtr<IItem>& Item) = 0;
    virtual void Delete() = 0;
    virtual QPoint ScreenToItem(const QPoint& Point) = 0;
    virtual QPoint ItemToClient(const QPoint& Point) = 0;
    virtual bool Equals(const IPtr<IItem>& Item) = 0;
    virtual QRect GetBoundsRect() = 0;
    virtual QRect GetExtendedRect() = 0;
    virtual QRect GetClientRect() = 0;
    virtual IPtr<IItem> GetParent() = 0;
    virtual bool IsContainer() = 0;
    virtual bool HasSelectableChildren() = 0;
    virtual void SetBoundsRect(const QRect& Rect) = 0;
    virtual bool Selectable() = 0;
    // Raises when the object may not be deleted.
    virtual void ValidateDeletable() = 0;
    virtual void Edit() = 0;
    virtual IPtr<IItem> GetChildren(int Index) = 0;
    virtual int GetChildCount() = 0;
    virtual IPtr<IInterface> GetEditor() = 0;
    virtual bool GetMarked() = 0;
    virtual void SetMarked(bool Value) = 0;
    virtual void SetParent(const IPtr<IItem>& Parent) = 0;
    virtual void Show() = 0;
    // True: to the front; false: to the back.
    virtual void ZOrder(bool Front) = 0;
    virtual void FlipChildren(bool AllLevels) = 0;
};

// What the item of a component shown as an icon adds: whether the icon is
// shown.
struct IComponentItem : IInterface {
    KX_INTERFACE(IComponentItem, IInterface, "{1E5B7C93-8A24-4F60-B3D1-9C7E2A4F6D08}");
    virtual bool GetVisible() = 0;
};

// The drag image of an item (none is drawn here).
struct IDragImage : IInterface {
    KX_INTERFACE(IDragImage, IInterface, "{8E2B6D41-0C7A-4F93-B5E1-6A9D3C0F2B74}");
    virtual void Reserved() = 0;
};

// What a visual item adds: its drag image, its guide lines (null: none),
// its bounds and whether it and its parents are visible.
struct IItemEx : IInterface {
    KX_INTERFACE(IItemEx, IInterface, "{3F7A1C9E-5B24-4D86-8E0A-D2C4B6F8A193}");
    virtual IPtr<IDragImage> GetDragImage() = 0;
    virtual IPtr<IInterface> GetItemGuidelines() = 0;
    virtual QRect GetItemBounds() = 0;
    virtual bool GetParentedVisible() = 0;
};

// A 2D item's turn and scale.
struct IItem2D : IItemEx {
    KX_INTERFACE(IItem2D, IItemEx, "{C6E0A2B4-1D83-4F57-9A6C-E8B0D2F4A615}");
    virtual double GetRotationAngle() = 0;
    virtual QPointF GetRotationCenter() = 0;
    virtual QPointF GetScale() = 0;
};

// The grab handles of the selection.
struct IGrabHandles : IInterface {
    KX_INTERFACE(IGrabHandles, IInterface, "{E4A8C2F0-6B19-4D37-85E9-1F3B5D7A9C02}");
    virtual IPtr<IItem> GetSelection() = 0;
    virtual void SetSelection(const IPtr<IItem>& Item) = 0;
    virtual void SetActive(bool Active) = 0;
    virtual void Update() = 0;
};

// Outlines of the future places of dragged items.  Rectangles are in the
// coordinates of the object the boxes are drawn in; Color non-zero is the
// selection's colour, zero the other; Mode is the input handler's.
struct IDragBoxes : IInterface {
    KX_INTERFACE(IDragBoxes, IInterface, "{9B1D3F5A-7C2E-4A68-B0D4-F6A8C0E2B437}");
    // Answers the number of boxes.
    virtual int AddBox(const QRect& Rect, int Color, int Mode) = 0;
    virtual void MoveBox(int Index, const QRect& Rect, int Mode) = 0;
    virtual void OffsetBoxes(int DX, int DY) = 0;
    virtual void Clear() = 0;
};
struct IDragBoxesEx : IDragBoxes {
    KX_INTERFACE(IDragBoxesEx, IDragBoxes, "{2D6F8B0C-4E13-4A95-A7C9-0B2D4F6E8A51}");
    virtual int AddBoxWithItem(const QRect& Rect, const IPtr<IItem>& Item, int Color, int Mode) = 0;
    virtual int AddBoxForItem(const IPtr<IItem>& Item, int Color, int Mode) = 0;
    virtual void RemoveAll() = 0;
};

// Alignment guide lines; Rect is (x1, y1, x2, y2) as left, top, right,
// bottom; Kind is the input handler's.
struct IGuidelinePainter : IInterface {
    KX_INTERFACE(IGuidelinePainter, IInterface, "{7A9C1E3B-5D20-4F84-96B8-D0F2A4C6E893}");
    virtual void AddGuideline(const QRect& Rect, int Kind) = 0;
    virtual void Reserved1() = 0;
    virtual void ClearGuidelines() = 0;
    virtual void Reserved2() = 0;
};

// A custom module that makes the items of some objects itself.
struct IItemProvider : IInterface {
    KX_INTERFACE(IItemProvider, IInterface, "{DDA32E0C-AB72-4AC5-9FD5-CC6055569D70}");
    virtual void GetItem(TPersistent* Object, const IPtr<IComponentDesignSurface>& Surface, IPtr<IItem>& Result) = 0;
};

// The designer options, fields in the host's order.
struct TDesignerOptions {
    bool DisplayGrid = true;
    int GridSizeX = 8;
    int GridSizeY = 8;
    bool ShowCaptions = false;
    bool ShowDesignHints = false;
    bool ShowNonVisualComponents = true;
};

// Whether the host shows no icon for a non-visual component (a component
// that is no component of the root: one with the csSubComponent style, an
// unnamed one).
HOSTDESIGN_EXPORT bool IsNoIconComponent(TComponent* Component);

// The host's surface interface, its operations in the host's order.
struct IComponentDesignSurface : IInterface {
    KX_INTERFACE(IComponentDesignSurface, IInterface, "{6B8D0F2A-C4E1-4937-8A5B-1D3F5E7C9B06}");
    virtual void AddListener(const IPtr<IInterface>& Listener) = 0;                          // 1
    virtual IPtr<IDragBoxes> MakeDragBoxes(const IPtr<IItem>& Item) = 0;                     // 2
    virtual void Close() = 0;                                                                // 3
    virtual IPtr<IItem> CreateComponentIn(const IPtr<IItem>& Parent, const QRect& Rect) = 0; // 4
    virtual QPoint GetCursorPos() = 0;                                                       // 5
    virtual void DeleteSelection() = 0;                                                      // 6
    virtual QPoint ClientToScreen(const QPoint& Point) = 0;                                  // 7
    virtual void DestroyItem(const IPtr<IItem>& Item) = 0;                                   // 8
    virtual IPtr<IItem> FindNextItem(const IPtr<IItem>& Item, bool Forward) = 0;             // 9
    virtual void Reserved1() = 0;                                                            // 10
    virtual IPtr<IGrabHandles> GetGrabHandles() = 0;                                         // 11
    virtual IPtr<IGuidelinePainter> GetGuidelinePainter() = 0;                               // 12
    // The selected items.
    virtual IPtr<IItem> GetItems(int Index) = 0;                       // 13
    virtual int GetItemsCount() = 0;                                   // 14
    virtual QPoint GetScrollOrigin() = 0;                              // 15
    virtual IPtr<IItem> GetRootItem() = 0;                             // 16
    virtual IPtr<IItem> GetContainerItem() = 0;                        // 17
    virtual QPoint ScreenToClient(const QPoint& Point) = 0;            // 18
    virtual bool GridSnapDisabled() = 0;                               // 19
    virtual IPtr<IItem> ItemAtPoint(const QPoint& ClientPoint) = 0;    // 20
    virtual void RemoveListener(const IPtr<IInterface>& Listener) = 0; // 21
    virtual void Reserved2() = 0;                                      // 22
    // False when the items may not change (the root's controls are locked).
    virtual bool ValidateModification(const IPtr<IItem>& Item) = 0;         // 23
    virtual void Modified() = 0;                                            // 24
    virtual bool ItemInSelections(const IPtr<IItem>& Item) = 0;             // 25
    virtual IPtr<IItem> GetItem(TPersistent* Object) = 0;                   // 26
    virtual void BringToFront() = 0;                                        // 27
    virtual void SyncIcons() = 0;                                           // 28
    virtual void UpdateIcons() = 0;                                         // 29
    virtual void InstanceRemoved(TPersistent* Object) = 0;                  // 30
    virtual int GetShiftState() = 0;                                        // 31
    virtual void Reserved3() = 0;                                           // 32
    virtual void ApplyDesignerOptions(const TDesignerOptions& Options) = 0; // 33
    virtual void SetInitializing(bool Initializing) = 0;                    // 34
};

// The base of every item: the persistent, the mark, neutral answers.
class HOSTDESIGN_EXPORT TInternalItem : public TInterfacedObject, public IItem, public IInternalItem {
public:
    KX_INTERFACES(IItem, IInternalItem)
    TInternalItem(TPersistent* Persistent, IDesigner* Designer);
    TPersistent* GetPersistent() override { return persistent_; }
    IDesigner* Designer() const { return designer_; }

    bool Contains(const IPtr<IItem>&) override { return false; }
    void Delete() override {}
    QPoint ScreenToItem(const QPoint& Point) override { return Point; }
    QPoint ItemToClient(const QPoint& Point) override { return Point; }
    // Items of the same persistent are equal.
    bool Equals(const IPtr<IItem>& Item) override;
    QRect GetBoundsRect() override { return {}; }
    QRect GetExtendedRect() override { return GetBoundsRect(); }
    QRect GetClientRect() override { return QRect(QPoint(0, 0), GetBoundsRect().size()); }
    IPtr<IItem> GetParent() override { return {}; }
    bool IsContainer() override { return false; }
    bool HasSelectableChildren() override { return false; }
    void SetBoundsRect(const QRect&) override {}
    bool Selectable() override { return true; }
    void ValidateDeletable() override {}
    void Edit() override {}
    IPtr<IItem> GetChildren(int) override { return {}; }
    int GetChildCount() override { return 0; }
    IPtr<IInterface> GetEditor() override { return {}; }
    bool GetMarked() override { return marked_; }
    void SetMarked(bool Value) override { marked_ = Value; }
    void SetParent(const IPtr<IItem>&) override {}
    void Show() override {}
    void ZOrder(bool) override {}
    void FlipChildren(bool) override {}

protected:
    bool marked_ = false;

private:
    TPersistent* persistent_;
    IDesigner* designer_;
};

// The item of a component.  The component is known weakly: once it is
// freed the item stands for nothing and does nothing.
class HOSTDESIGN_EXPORT TComponentItem : public TInternalItem {
public:
    TComponentItem(TComponent* Component, IDesigner* Designer);
    TPersistent* GetPersistent() override { return component_.data(); }
    TComponent* Component() const { return component_.data(); }
    // Components the item's component owns.
    bool Contains(const IPtr<IItem>& Item) override;
    // Frees the component.
    void Delete() override;
    // The root may not be deleted.
    void ValidateDeletable() override;

private:
    QPointer<TComponent> component_;
};

// The item of a component that is not drawn on the surface.
class HOSTDESIGN_EXPORT TNonControlItem : public TComponentItem {
public:
    using TComponentItem::TComponentItem;
};

class TDesignSurface;

// A designed object as a gesture and its undo step keep it.  A component
// is held weakly.  Another persistent (a part designed through a stand-in)
// is held through the nearest component above its item, its anchor, and is
// found again among the items below the anchor's item whenever the step
// runs: a persistent that went meanwhile is not found and never touched.
struct TDesignTarget {
    QPointer<TComponent> Anchor;
    TPersistent* Persistent = nullptr; // compared, followed only when found again
    bool IsComponent = false;
    explicit operator bool() const { return !Anchor.isNull(); }
};

// One object's bounds before and after a gesture.
struct TBoundsChange {
    TDesignTarget Target;
    QRect From;
    QRect To;
};

// The host's input handler: selection, adding to and taking from it,
// the rubber band, moving and sizing through drag boxes with grid
// snapping, keyboard moves and sizes.  Every finished gesture that
// changed bounds is one step on the surface's undo stack.
class HOSTDESIGN_EXPORT TDesignInputHandler {
public:
    // Shift bits as the surface reports them.
    enum : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
    // Drag actions: the edges a size moves.
    enum : int { daLeft = 1, daTop = 2, daRight = 4, daBottom = 8 };
    // Virtual keys of the moves.
    enum : int { vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40, vkEscape = 27 };

    // Kinds of the alignment guide lines: an edge of a dragged rectangle on
    // an edge of a still one (left, top, right, bottom of the dragged one),
    // or the two centres on one line.
    enum : int { gkLeft = 0, gkTop = 1, gkRight = 2, gkBottom = 3, gkCentreX = 4, gkCentreY = 5 };
    struct TGuide {
        QRect Line; // (x1, y1, x2, y2) as left, top, right, bottom
        int Kind;
        bool operator==(const TGuide&) const = default;
    };
    // The guide lines between the dragged rectangles and the still ones, in
    // their common parent's coordinates: one line per edge or centre
    // position, spanning every rectangle that lines up on it.
    static QList<TGuide> Guides(const QList<QRect>& Dragged, const QList<QRect>& Still);

    explicit TDesignInputHandler(TDesignSurface& Surface) : surface_(Surface) {}
    // A press on Item at the client point; DragAction non-zero sizes the
    // item by those edges.
    void MouseDown(const IPtr<IItem>& Item, int Shift, const QPoint& ClientPoint, bool DoubleClick, int DragAction,
                   int Mode);
    void MouseMove(int Shift, const QPoint& ClientPoint);
    void MouseUp(int Shift, const QPoint& ClientPoint);
    // Ctrl+arrow moves the selection by one unit, Ctrl+Shift+arrow by the
    // grid, Shift+arrow sizes it by one unit; Escape cancels a drag.
    // Answers whether the key was taken.
    bool KeyDown(int Key, int Shift);
    // Ends a drag without changing anything.
    void Cancel();
    bool Dragging() const { return state_ != State::Idle; }

    // Key actions of the surface's key routing.
    enum : int {
        kaNone = 0,
        kaDelete = 1,
        kaLeft = 2,
        kaUp = 3,
        kaRight = 4,
        kaDown = 5,
        kaTab = 6,
        kaEscape = 8,
        kaOther = 9
    };
    // A key by action: the arrows move and size as KeyDown does, Delete
    // deletes the selection, Tab selects the next (Shift: the previous)
    // object, Escape cancels a drag; action 0 (a modifier key) and 9
    // change nothing.  Only key downs act.  OnKey, when set, hears every
    // call first.
    struct TKeyCall {
        int Action, Shift, KeyCode;
        bool Up;
        bool operator==(const TKeyCall&) const = default;
    };
    void Key(int Action, int Shift, int KeyCode, bool Up);
    std::function<void(const TKeyCall&)> OnKey;
    // The extended query the surface asks before passing modifier keys:
    // busy while a gesture is under way.
    bool Busy() const { return Dragging(); }

private:
    enum class State { Idle, Pending, Moving, Sizing, Band };
    struct Target {
        TDesignTarget target;
        QRect from;
    };
    QPoint toParent(const QPoint& clientPoint) const;
    QPoint snapped(const QPoint& delta, const QRect& anchor) const;
    QRect sized(const QRect& from, const QPoint& delta) const;
    void showBoxes();
    void showGuides(const QList<QRect>& dragged);
    void noteStill();
    void finishBand(const QPoint& clientPoint);
    // The selected items whose parent is the parent of Item.
    QList<IPtr<IItem>> siblingsInSelection(const IPtr<IItem>& Item);

    TDesignSurface& surface_;
    State state_ = State::Idle;
    IPtr<IItem> parent_;
    IPtr<IItem> pressed_;
    QList<Target> targets_;
    QList<QRect> still_; // the parent's other children, for the guide lines
    QPoint start_;
    QPoint delta_;
    int action_ = 0;
    IPtr<IDragBoxes> boxes_;
};

// The host's base of a design surface: the root and its items, the grab
// handles, the grid, the listeners, the input handler and the undo stack
// of its gestures.  The designer and the surface host are known weakly:
// the root designer that made the surface closes it before it goes.
class HOSTDESIGN_EXPORT TDesignSurface : public TInterfacedObject, public IComponentDesignSurface {
public:
    KX_INTERFACES(IComponentDesignSurface)
    TDesignSurface(TComponent* Root, IDesigner* Designer);
    ~TDesignSurface() override;

    // The surface's host: the root designer (weak).
    void SetHost(ISurfaceHost* Host) { host_ = Host; }
    ISurfaceHost* Host() const { return host_; }
    IDesigner* Designer() const { return designer_; }
    TComponent* RootComponent() const { return root_.data(); }
    void SetGrabHandles(const IPtr<IGrabHandles>& Handles) { grabHandles_ = Handles; }
    // Made after construction by the subclass (its items need it whole).
    void MakeRootItems(TPersistent* Container);

    QSize GridSize() const { return gridSize_; }
    bool DisplayGrid() const { return displayGrid_; }
    bool ShowCaptions() const { return showCaptions_; }
    bool ShowNonVisualComponents() const { return showNonVisual_; }
    void SetGridSize(const QSize& Size) { gridSize_ = Size; }
    void SetDisplayGrid(bool Value) { displayGrid_ = Value; }
    void SetShowCaptions(bool Value) { showCaptions_ = Value; }
    void SetShowNonVisualComponents(bool Value) { showNonVisual_ = Value; }
    // Grid snapping off (for tests and the Alt key).
    bool SnapDisabled = false;
    // Controls locked: nothing may move or size.
    bool Locked = false;

    // The components the designer has selected, freed ones left out.
    QList<TPersistent*> Selection();
    void Select(const QList<TPersistent*>& Objects);
    TDesignInputHandler& InputHandler() { return input_; }
    QUndoStack& UndoStack() { return undo_; }
    // Sets bounds as one undoable step (named Text).  Items, when given,
    // are the changed objects' items, in the same order (kept for the
    // components; other persistents are found again each time).
    void ApplyBounds(const QString& Text, const QList<TBoundsChange>& Changes, const QList<IPtr<IItem>>& Items = {});
    // How a gesture keeps the object of Item; empty for none, and for a
    // persistent that is no component and cannot be found again from the
    // nearest component above it.
    TDesignTarget TargetOf(const IPtr<IItem>& Item);
    // The item of a kept object now; null when it went.
    IPtr<IItem> ItemOf(const TDesignTarget& Target);
    // The names a new component of the root may take.
    QString UniqueName(const QString& BaseName);
    // Whether the component may become part of the design.
    bool CanInsertComponent(TComponent* Component);
    // The root's handling of a new component.
    virtual void InstanceInserted(TComponent* Component) { (void)Component; }

    // IComponentDesignSurface
    void AddListener(const IPtr<IInterface>& Listener) override;
    IPtr<IDragBoxes> MakeDragBoxes(const IPtr<IItem>&) override { return {}; }
    void Close() override;
    IPtr<IItem> CreateComponentIn(const IPtr<IItem>&, const QRect&) override { return {}; }
    QPoint GetCursorPos() override { return {}; }
    // Frees the selected components other than the root, as one step
    // that cannot be undone here (the root's undelete keeps them).
    void DeleteSelection() override;
    QPoint ClientToScreen(const QPoint& Point) override { return Point; }
    void DestroyItem(const IPtr<IItem>& Item) override;
    IPtr<IItem> FindNextItem(const IPtr<IItem>& Item, bool) override { return Item; }
    void Reserved1() override {}
    IPtr<IGrabHandles> GetGrabHandles() override { return grabHandles_; }
    IPtr<IGuidelinePainter> GetGuidelinePainter() override { return {}; }
    IPtr<IItem> GetItems(int Index) override;
    int GetItemsCount() override;
    QPoint GetScrollOrigin() override { return {}; }
    IPtr<IItem> GetRootItem() override { return rootItem_; }
    IPtr<IItem> GetContainerItem() override { return containerItem_; }
    QPoint ScreenToClient(const QPoint& Point) override { return Point; }
    bool GridSnapDisabled() override { return SnapDisabled; }
    IPtr<IItem> ItemAtPoint(const QPoint&) override { return rootItem_; }
    void RemoveListener(const IPtr<IInterface>& Listener) override;
    void Reserved2() override {}
    bool ValidateModification(const IPtr<IItem>& Item) override;
    void Modified() override;
    bool ItemInSelections(const IPtr<IItem>& Item) override;
    IPtr<IItem> GetItem(TPersistent* Object) override;
    void BringToFront() override {}
    void SyncIcons() override {}
    void UpdateIcons() override {}
    void InstanceRemoved(TPersistent*) override {}
    int GetShiftState() override { return 0; }
    void Reserved3() override {}
    void ApplyDesignerOptions(const TDesignerOptions& Options) override;
    void SetInitializing(bool Initializing) override { initializing_ = Initializing; }
    bool Initializing() const { return initializing_; }

protected:
    // The item of an object made anew (the subclass's factory).
    virtual IPtr<IItem> MakeItem(TPersistent* Object);

private:
    QPointer<TComponent> root_;
    IDesigner* designer_;
    ISurfaceHost* host_ = nullptr;
    IPtr<IItem> rootItem_;
    IPtr<IItem> containerItem_;
    IPtr<IGrabHandles> grabHandles_;
    QList<IPtr<IInterface>> listeners_;
    QSize gridSize_{8, 8};
    bool displayGrid_ = true;
    bool showCaptions_ = false;
    bool showNonVisual_ = true;
    bool initializing_ = false;
    QUndoStack undo_;
    TDesignInputHandler input_{*this};
};
