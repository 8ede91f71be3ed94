// ZUV controls: geometry (position, size, scale, rotation, alignment with
// margins and padding), the conversions between local, form and screen
// coordinates, hit testing, z-order, painting into a canvas, mouse and key
// input, and the interfaces the designer asks of a control.
#pragma once

#include "zuv/Gestures.h"
#include "zuv/Graphics.h"
#include "zuv/Objects.h"

#include <functional>

namespace Zuv {

class TControl;

enum class TAlignLayout {
    None,
    Top,
    Left,
    Right,
    Bottom,
    MostTop,
    MostBottom,
    MostLeft,
    MostRight,
    Client,
    Contents,
    Center,
    VertCenter,
    HorzCenter,
    Horizontal,
    Vertical,
    Scale,
    Fit,
    FitLeft,
    FitRight,
};

enum class TMouseButton { Left, Right, Middle };
// Shift state bits.
enum TShiftStateFlag {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = int;

// A pair of coordinates of a control (its position, scale or rotation
// centre); streams X and Y.
class ZUV_EXPORT TPosition : public TPersistent {
public:
    explicit TPosition(TPointF defaultValue = {}) : Default(defaultValue), Point(defaultValue) {}
    double X() const { return Point.x(); }
    double Y() const { return Point.y(); }
    void SetX(double v) { SetPoint({v, Point.y()}); }
    void SetY(double v) { SetPoint({Point.x(), v}); }
    void SetPoint(const TPointF& p);
    const TPointF Default;
    TPointF Point;
    std::function<void()> OnChange;
};

class TControl;

// A control's size; streams Width and Height.
class ZUV_EXPORT TControlSize : public TPersistent {
public:
    double Width = 0;
    double Height = 0;
    // The control whose size this is.
    TControl* Owner = nullptr;
};

// Margins or padding: four distances.
class ZUV_EXPORT TBounds : public TPersistent {
public:
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    TRectF Shrink(const TRectF& r) const { return r.adjusted(Left, Top, -Right, -Bottom); }
    bool IsEmpty() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
};

// What the designer and the surface ask of any control.
struct IControl : IInterface {
    KX_INTERFACE(IControl, IInterface, "{7318D022-D048-49DE-BF55-C5C36A2AD1AC}");
    virtual TZuvObject* GetObject() = 0;
    virtual bool GetVisible() = 0;
    virtual bool GetParentedVisible() = 0;
    virtual bool GetEnabled() = 0;
    virtual bool GetAcceptsControls() = 0;
    // Null when no control of this one's subtree lies under the screen point.
    virtual IControl* ObjectAtPoint(const TPointF& screenPoint) = 0;
    virtual TPointF LocalToScreen(const TPointF& point) = 0;
    virtual TPointF ScreenToLocal(const TPointF& point) = 0;
    virtual void MouseDown(TMouseButton button, TShiftState shift, double x, double y) = 0;
    virtual void MouseMove(TShiftState shift, double x, double y) = 0;
    virtual void MouseUp(TMouseButton button, TShiftState shift, double x, double y) = 0;
    virtual void MouseWheel(TShiftState shift, int delta, bool& handled) = 0;
    virtual void DblClick() = 0;
    virtual void KeyDown(int& key, QChar& keyChar, TShiftState shift) = 0;
    virtual void KeyUp(int& key, QChar& keyChar, TShiftState shift) = 0;
    virtual void SetFocus() = 0;
    virtual bool GetIsFocused() = 0;
    // The control takes mouse input at design time.
    virtual bool GetDesignInteractive() = 0;
};

// The tab order of the controls a form or control holds: its child
// controls, those with a tab order first by it, then the others in child
// order.
struct ITabStopController : IInterface {
    KX_INTERFACE(ITabStopController, IInterface, "{E7D2E0C5-EA3B-40BD-B728-5E4BB264EFC1}");
    virtual int GetTabCount() = 0;
    // Null beyond the end.
    virtual TControl* GetTab(int index) = 0;
};

// A control that can be turned and scaled.
struct IRotatedControl : IInterface {
    KX_INTERFACE(IRotatedControl, IInterface, "{5F2B4F0C-8E2D-4C0A-9E6C-3A0D1B7C9E24}");
    virtual double GetRotationAngle() = 0;
    virtual void SetRotationAngle(double value) = 0;
    // Relative to the control's size: (0.5, 0.5) is its centre.
    virtual TPosition& GetRotationCenter() = 0;
    virtual TPosition& GetScale() = 0;
};

// What alignment reads of an object: its place in its parent, size,
// alignment, margins and padding.
struct IAlignableObject : IInterface {
    KX_INTERFACE(IAlignableObject, IInterface, "{420D3E98-4433-4CBE-9767-0B494DF08354}");
    virtual TAlignLayout GetAlign() = 0;
    virtual void SetAlign(TAlignLayout value) = 0;
    virtual TBounds& GetMargins() = 0;
    virtual TBounds& GetPadding() = 0;
    virtual double GetLeft() = 0;
    virtual double GetTop() = 0;
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
    virtual void SetBounds(double x, double y, double width, double height) = 0;
};

// A design-tool object of the designer (grab handle, icon) shown inside a
// designed form; the surface knows them by it.
struct IDesignerControl : IInterface {
    KX_INTERFACE(IDesignerControl, IInterface, "{B0D1A6E4-2F7C-4E59-A3B8-6C0E5D9F1A37}");
    virtual bool IsDesignerControl() = 0;
};

// A visual object: geometry, alignment, painting and input.
class ZUV_EXPORT TControl : public TZuvObject,
                            public IControl,
                            public IRotatedControl,
                            public IAlignableObject,
                            public ITabStopController,
                            public IGestureControl {
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;
    // The object's parent, not the interfaces' parent type.
    using TZuvObject::Parent;

    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    TPosition Position;
    TControlSize Size;
    TPosition Scale{{1, 1}};
    TPosition RotationCenter{{0.5, 0.5}};
    TBounds Margins;
    TBounds Padding;
    bool Enabled = true;
    bool ClipChildren = false;
    bool AcceptsControls = true;
    // A press captures the mouse: the form sends this control the moves and
    // the release until then, wherever they are.
    bool AutoCapture = true;
    // The gesture manager and the gestures the control reacts to.
    TTouchManager Touch{this};
    // The cursor the mouse takes over the control, as a cursor value (0:
    // the default; see CursorShapeOf).
    int Cursor = 0;
    // The size a style element keeps whatever its control's size (0: none
    // in that direction).
    int FixedWidth = 0;
    int FixedHeight = 0;
    // Streams FixedWidth and FixedHeight, each only when it is not 0.
    void DefineProperties(TFiler& filer) override;
    // Handler names (what the object inspector shows); the calls go to the
    // events below.
    QString OnClick, OnDblClick, OnMouseDown, OnMouseUp, OnPaint;
    TNotifyEvent ClickEvent;
    TNotifyEvent DblClickEvent;

    double RotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(double value) override;
    TAlignLayout Align() const { return align_; }
    void SetAlign(TAlignLayout value) override;
    double Width() const { return Size.Width; }
    double Height() const { return Size.Height; }
    void SetWidth(double v) { SetBounds(Position.X(), Position.Y(), v, Height()); }
    void SetHeight(double v) { SetBounds(Position.X(), Position.Y(), Width(), v); }
    void SetBounds(double x, double y, double width, double height) override;
    void SetSize(double width, double height) { SetBounds(Position.X(), Position.Y(), width, height); }

    // The place in the parent's tab order (-1 without a parent).  Setting
    // it moves the control there and numbers its siblings anew, so every
    // one of them keeps its place in the form file.
    int TabOrder() const;
    void SetTabOrder(int value);
    // The stored value ("TabOrder" in the form file): -1 until the order is
    // set, then the place it was given.
    int StoredTabOrder() const { return tabOrder_; }
    void SetStoredTabOrder(int value) { tabOrder_ = value < 0 ? -1 : value; }

    // (0, 0, Width, Height).
    TRectF LocalRect() const { return {0, 0, Width(), Height()}; }
    // Scale, rotation about the centre, then the position.
    QTransform LocalMatrix() const;
    // Local to form (client) coordinates through the parent controls.
    QTransform AbsoluteMatrix() const;
    TRectF AbsoluteRect() const { return AbsoluteMatrix().mapRect(LocalRect()); }
    TPointF LocalToAbsolute(const TPointF& p) const { return AbsoluteMatrix().map(p); }
    TPointF AbsoluteToLocal(const TPointF& p) const { return AbsoluteMatrix().inverted().map(p); }
    TPointF LocalToScreen(const TPointF& point) override;
    TPointF ScreenToLocal(const TPointF& point) override;
    bool PointInObject(double screenX, double screenY);
    // The control of this subtree under the screen point: children first,
    // from the front; hidden, disabled-for-hit-test and design-time
    // controls of other kinds are passed through.
    TControl* FindControlAt(const TPointF& screenPoint);
    IControl* ObjectAtPoint(const TPointF& screenPoint) override;
    void BringToFront();
    void SendToBack();

    // Lays out the children by their alignment inside the padding.
    void Realign();
    // Read from a stream: the children are laid out.
    // Read from a stream: the children are laid out and the gestures find
    // their actions.
    void Loaded() override
    {
        Touch.ResolveActions(Owner());
        Realign();
    }
    // Paints the control and its children into the canvas, the local
    // rectangle mapped onto rect.  The canvas must be in a scene.
    void PaintTo(TCanvas& canvas, const TRectF& rect);
    // The control or one of its parents is being painted by PaintTo (into
    // another canvas, not as part of its form).
    bool InPaintTo() const;
    // Gets the control ready for a paint that is coming (a scene asks each
    // control it is about to paint); counted.
    virtual void PrepareForPaint() { ++paintPreparations_; }
    int PaintPreparations() const { return paintPreparations_; }
    // Paints the subtree with the canvas's current matrix as the parent's.
    void PaintTree(TCanvas& canvas, const QTransform& parentMatrix, double parentOpacity);
    bool IsMouseOver() const { return mouseOver_; }
    bool IsPressed() const { return pressed_; }
    void SetMouseOver(bool value);

    // IControl
    TZuvObject* GetObject() override { return this; }
    bool GetVisible() override { return Visible; }
    bool GetParentedVisible() override;
    bool GetEnabled() override { return Enabled; }
    bool GetAcceptsControls() override { return AcceptsControls; }
    void MouseDown(TMouseButton button, TShiftState shift, double x, double y) override;
    void MouseMove(TShiftState shift, double x, double y) override;
    void MouseUp(TMouseButton button, TShiftState shift, double x, double y) override;
    void MouseWheel(TShiftState shift, int delta, bool& handled) override;
    void DblClick() override;
    void KeyDown(int& key, QChar& keyChar, TShiftState shift) override;
    void KeyUp(int& key, QChar& keyChar, TShiftState shift) override;
    void SetFocus() override;
    bool GetIsFocused() override;
    bool GetDesignInteractive() override { return false; }
    virtual void Click();

    // IRotatedControl
    double GetRotationAngle() override { return rotationAngle_; }
    TPosition& GetRotationCenter() override { return RotationCenter; }
    TPosition& GetScale() override { return Scale; }

    // IAlignableObject
    TAlignLayout GetAlign() override { return align_; }
    // Only controls are laid out by their parents (the layout takes an
    // aligned object for a control).
    bool Aligned() const final { return align_ != TAlignLayout::None; }
    TBounds& GetMargins() override { return Margins; }
    TBounds& GetPadding() override { return Padding; }
    double GetLeft() override { return Position.X(); }
    double GetTop() override { return Position.Y(); }
    double GetWidth() override { return Width(); }
    double GetHeight() override { return Height(); }

    // IGestureControl
    TTouchManager& GetTouchManager() override { return Touch; }

    // ITabStopController
    int GetTabCount() override;
    TControl* GetTab(int index) override;

    // An animation trigger's property ("IsMouseOver", "IsPressed",
    // "IsFocused", "IsVisible"); false for any other name.
    virtual bool TriggerValue(const QString& name) const;
    // Starts the animations among the children whose trigger names it.
    void StartTriggerAnimation(const QString& trigger);

protected:
    // Draws the control itself in local coordinates.
    virtual void Paint(TCanvas& canvas);
    // The opacity the control paints with: its own times its parents'.
    double PaintOpacity() const { return paintOpacity_; }
    void ChildrenChanged() override { Realign(); }
    void ParentChanged() override;
    virtual void Resized() {}

private:
    double rotationAngle_ = 0;
    int tabOrder_ = -1;
    TAlignLayout align_ = TAlignLayout::None;
    bool mouseOver_ = false;
    bool pressed_ = false;
    bool aligning_ = false;
    bool inPaintTo_ = false;
    double paintOpacity_ = 1;
    int paintPreparations_ = 0;
};

// A control drawn from a style (the styles come with the style library).
class ZUV_EXPORT TStyledControl : public TControl {
public:
    explicit TStyledControl(TComponent* owner = nullptr);
    QString StyleLookup;
    // The style name used when StyleLookup is empty: the class name without
    // its "T" and "style" ("buttonstyle").
    virtual QString GetDefaultStyleLookupName() const;
    // The style must be looked up again (the styles then apply it); counted.
    void NeedStyleLookup() { ++styleLookupRequests_; }
    int StyleLookupRequests() const { return styleLookupRequests_; }

private:
    int styleLookupRequests_ = 0;
};

// A styled control with a text.
class ZUV_EXPORT TTextControl : public TStyledControl {
public:
    explicit TTextControl(TComponent* owner = nullptr);
    QString Text;
    TTextSettings TextSettings;

protected:
    void Paint(TCanvas& canvas) override;
};

// Lays out the visible aligned child controls of parent by their
// alignment inside area, as a control lays out its children (a parent that
// is no control, such as a scene, aligns its children through it).
ZUV_EXPORT void AlignObjects(const TZuvObject& parent, const TRectF& area);

// The parent control of an object: its nearest TControl ancestor; null
// when there is none.
ZUV_EXPORT TControl* ParentControl(const TZuvObject* object);

// Cursor values of controls.
enum TCursorValue : int { crDefault = 0, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9 };
// The window cursor shape of a cursor value: the four sizing cursors
// their diagonal, vertical and horizontal shapes, any other the arrow.
ZUV_EXPORT Qt::CursorShape CursorShapeOf(int cursor);

// The child controls of a form or control in tab order (design-time
// objects are not tab stops).
ZUV_EXPORT QList<TControl*> TabList(const TZuvObject* parent);

// Mirrors the child controls of a form or control from left to right:
// each keeps its distance from the other edge, and left and right
// alignments swap.  With allLevels the children's children follow.
ZUV_EXPORT void FlipChildren(TZuvObject* parent, bool allLevels);

} // namespace Zuv
