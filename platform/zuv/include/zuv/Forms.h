// ZUV forms: the form classes (TForm, TFrame, TDataModule, TForm3D), the
// designer hook a design surface sets on a form, the designer-storage
// interface, and the form's window.
//
// Messages: inside the designer a form's input keeps the window-message
// numbers, one record {Msg, WParam, LParam, Result} each.  The form's
// window (TFormWindow, a QWidget) turns Qt's events into such records at
// one place and hands them to TCustomForm::Dispatch, which offers each to
// the designer hook (IsDesignMsg) before the form handles it; tests hand
// records to Dispatch directly.  The mapping is in the library's README.md.
#pragma once

#include "zuv/Controls.h"
#include "zuv/Objects3D.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace Zuv {

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// The message numbers.
enum : unsigned {
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_SETFOCUS = 7,
    WM_KILLFOCUS = 8,
    WM_PAINT = 15,
    WM_CLOSE = 16,
    WM_MOUSEACTIVATE = 33,
    WM_CHILDACTIVATE = 34,
    WM_WINDOWPOSCHANGING = 70,
    WM_WINDOWPOSCHANGED = 71,
    WM_CONTEXTMENU = 123,
    WM_NCACTIVATE = 134,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_CHAR = 258,
    WM_MOUSEMOVE = 512,
    WM_LBUTTONDOWN = 513,
    WM_LBUTTONUP = 514,
    WM_LBUTTONDBLCLK = 515,
    WM_RBUTTONDOWN = 516,
    WM_RBUTTONUP = 517,
    WM_RBUTTONDBLCLK = 518,
    WM_MBUTTONDOWN = 519,
    WM_MBUTTONUP = 520,
    WM_MBUTTONDBLCLK = 521,
    WM_MOUSEWHEEL = 522,
    CM_CANCELMODE = 45060,
    CM_MOUSEENTER = 45075,
    CM_MOUSELEAVE = 45076,
};
// Key flags of mouse messages (WParam) and key data bits (LParam).
enum : unsigned { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 16 };
enum : std::uint32_t { KF_ALTDOWN = 1u << 29, KF_REPEAT = 1u << 30, KF_UP = 1u << 31 };
// Virtual key codes beside the ASCII letters and digits.
enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112,
    VK_F12 = 123,
};

// Mouse messages carry the client point in LParam: x in the low 16 bits,
// y in the next 16, both signed.
inline std::intptr_t MakeLParam(int x, int y)
{
    return std::intptr_t(std::uint32_t(std::uint16_t(x)) | (std::uint32_t(std::uint16_t(y)) << 16));
}
inline int LParamX(std::intptr_t l) { return std::int16_t(std::uint16_t(l & 0xFFFF)); }
inline int LParamY(std::intptr_t l) { return std::int16_t(std::uint16_t((l >> 16) & 0xFFFF)); }
// The shift state of a mouse message's key flags.
ZUV_EXPORT TShiftState KeysToShiftState(std::uintptr_t keys);
// The shift state of a key message: Alt from the key data, Shift and Ctrl
// from the keyboard state the window boundary keeps (SetKeyboardModifiers).
ZUV_EXPORT TShiftState KeyDataToShiftState(std::intptr_t keyData);
ZUV_EXPORT void SetKeyboardModifiers(TShiftState shift);
// Qt's key to the virtual key code; 0 for keys without one.
ZUV_EXPORT int QtKeyToVirtualKey(int qtKey);

class TCustomForm;

// The designer's hook on a designed form: offered every message first, and
// asked by the form for design-time painting and component changes.
struct IDesignerHook : IInterface {
    KX_INTERFACE(IDesignerHook, IInterface, "{65A688F9-F7D3-4F4C-9F8E-D45E2A1C0B36}");
    virtual void Modified() = 0;
    // operation 0 inserted, 1 removed.
    virtual void Notification(TComponent* component, int operation) = 0;
    virtual bool CanInsertComponent(TComponent* component) = 0;
    // True when the designer handled the message and the form must not.
    virtual bool IsDesignMsg(TZuvObject* sender, TMessage& message) = 0;
    virtual void UpdateBorder() = 0;
    virtual void PaintGrid() = 0;
    virtual void DrawSelectionMarks(TZuvObject* object) = 0;
    virtual bool IsSelected(TPersistent* instance) = 0;
    virtual bool IsView() = 0;
    virtual bool GetHasFixedSize() = 0;
    virtual void DesignerModified(bool activate) = 0;
    virtual void ValidateRename(TComponent* component, const QString& currentName, const QString& newName) = 0;
    virtual QString UniqueName(const QString& baseName) = 0;
    virtual TComponent* GetRoot() = 0;
    virtual void FormFamilyChanged(const QString& oldFamily, const QString& newFamily, const QString& className) = 0;
    virtual void SelectComponent(TPersistent* instance) = 0;
    // The device-frame pass over a render context.
    virtual void Decorate(QObject* context) = 0;
};

// What a form file keeps for the designer: the device the form was
// designed on (older files) and its master style (an OS family, 0..5).
struct IDesignerStorage : IInterface {
    KX_INTERFACE(IDesignerStorage, IInterface, "{ACCC9241-07E2-421B-8F4C-B70D1E4050AE}");
    virtual QString GetDesignerDeviceName() = 0;
    virtual int GetDesignerMasterStyle() = 0;
    virtual void SetDesignerMasterStyle(int value) = 0;
};

class TStyleBook;
class TFormWindow;

// The frame a form's window has.
enum class TFormBorderStyle { None, Single, Sizeable, ToolWindow, SizeToolWin };

// The kinds of device a form is made for (the bits of TFormFactor::Devices,
// streamed by these names).
enum TDeviceKind { dkDesktop, dkPhone, dkTablet };
inline const QStringList& DeviceKindNames()
{
    static const QStringList names{QStringLiteral("dkDesktop"), QStringLiteral("dkPhone"), QStringLiteral("dkTablet")};
    return names;
}

// A form's form factor: the size it is designed at (0: the form's own)
// and the kinds of device it suits.  Streamed as the form's "FormFactor"
// ("FormFactor.Devices = [dkDesktop]").
class ZUV_EXPORT TFormFactor : public TPersistent {
public:
    int Width = 0;
    int Height = 0;
    qulonglong Devices = 1u << dkDesktop; // TDeviceKind bits
    bool Has(TDeviceKind kind) const { return (Devices >> kind) & 1u; }
};

// The base of ZUV forms: client area, fill, caption, the designer hook,
// the designer-storage values, focus and mouse capture, and its window.
class ZUV_EXPORT TCustomForm : public TCommonCustomForm, public IDesignerStorage, public ITabStopController {
public:
    explicit TCustomForm(TComponent* owner = nullptr);
    ~TCustomForm() override;
    using TCommonCustomForm::Parent;

    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    QString Caption;
    int Left = 0;
    int Top = 0;
    TBrush Fill{TBrushKind::None, TAlphaColors::White, this};
    TBounds Padding;
    TFormFactor FormFactor;
    // The family of forms this one belongs to (streamed, not used here).
    QString FormFamily;
    QPointer<TStyleBook> StyleBook;
    // The style the form's own background takes (empty: the default one).
    QString StyleLookup;
    // The form's style must be looked up again (the styles then apply it);
    // counted.
    void NeedStyleLookup() { ++styleLookupRequests_; }
    int StyleLookupRequests() const { return styleLookupRequests_; }
    // The form covers the whole screen when shown (streamed).
    bool FullScreen = false;
    TFormBorderStyle BorderStyle = TFormBorderStyle::Sizeable;
    // Handler names of the form's events.
    QString OnCreate, OnDestroy, OnShow, OnClose, OnKeyUp;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientWidth(int value) { SetClientSize(value, clientHeight_); }
    void SetClientHeight(int value) { SetClientSize(clientWidth_, value); }
    void SetClientSize(int width, int height);
    // Runs after the client size changed.
    TNotifyEvent ResizeEvent;

    // The designer hook; null outside the designer.
    const IPtr<IDesignerHook>& Designer() const { return designer_; }
    void SetDesigner(const IPtr<IDesignerHook>& designer) { designer_ = designer; }

    // IDesignerStorage.  The master style is streamed as
    // "DesignerMasterStyle", the device name as "DesignerDeviceName" (read,
    // and written only when set).
    QString DesignerDeviceName;
    int DesignerMasterStyle = 0;
    QString GetDesignerDeviceName() override { return DesignerDeviceName; }
    // ITabStopController: the form's child controls.
    int GetTabCount() override { return int(TabList(this).size()); }
    TControl* GetTab(int index) override
    {
        const QList<TControl*> list = TabList(this);
        return index >= 0 && index < list.size() ? list[index] : nullptr;
    }
    int GetDesignerMasterStyle() override { return DesignerMasterStyle; }
    void SetDesignerMasterStyle(int value) override { DesignerMasterStyle = value; }

    // Offers the message to the designer hook, then handles it.
    void Dispatch(TMessage& message);
    // The form's own handling: mouse input to the control under the point
    // (or the one that captured the mouse), keys to the focused control,
    // size, paint and close.
    virtual void WndProc(TMessage& message);

    TControl* Focused() const { return focused_; }
    void SetFocused(TControl* control);
    TControl* Captured() const { return captured_; }
    // A button's release as the form takes it outside its own message
    // handling (the designer ends a press this way): the capture ends and
    // the control that held it gets the release at the client point.
    virtual void MouseUp(TMouseButton button, TShiftState shift, double x, double y, bool doClick = true);
    // The control the mouse is over.
    TControl* Hovered() const { return hovered_; }
    // The shape the form's window shows the mouse in: that of the control
    // the mouse is over, or of the one that captured it.
    Qt::CursorShape CursorShape() const { return cursorShape_; }
    // The top control under the client point; null for the form itself.
    TControl* ControlAt(const TPointF& clientPoint);

    // Client to screen: through the window when it is shown, else by
    // Left and Top.
    TPointF ClientToScreen(const TPointF& point) const;
    TPointF ScreenToClient(const TPointF& point) const;

    // Paints the fill and the controls into the canvas (in a scene).
    void PaintTo(TCanvas& canvas);
    // A picture of the client area.
    void PaintToBitmap(TBitmap& bitmap);
    // The canvas the form is painting on (null while it is not); the
    // designer hook paints its aids there.
    TCanvas* Canvas() const { return canvas_; }
    // Lays out the child controls in the client area.
    void Realign();
    void Loaded() override { Realign(); }

    // The window: made on first use; the form keeps it.
    TFormWindow& Window();
    bool HasWindow() const { return window_ != nullptr; }
    void Show();
    void Hide();
    void Invalidate();
    // Paint requests since the form was made (what Invalidate asked for).
    int InvalidateCount() const { return invalidations_; }

protected:
    void ChildrenChanged() override { Realign(); }
    // What the form shows over its fill and under its controls: the
    // designer's decoration (a device frame).
    virtual void PaintBackground(TCanvas& canvas);

private:
    void mouseMessage(TMessage& message);
    void setCursorShape(Qt::CursorShape shape);
    void keyMessage(TMessage& message);

    int clientWidth_ = 640;
    int clientHeight_ = 480;
    IPtr<IDesignerHook> designer_;
    QPointer<TControl> focused_;
    QPointer<TControl> captured_;
    QPointer<TControl> hovered_;
    Qt::CursorShape cursorShape_ = Qt::ArrowCursor;
    TCanvas* canvas_ = nullptr;
    std::unique_ptr<TFormWindow> window_;
    int invalidations_ = 0;
    int styleLookupRequests_ = 0;
};

class ZUV_EXPORT TForm : public TCustomForm {
public:
    explicit TForm(TComponent* owner = nullptr) : TCustomForm(owner) {}
};

// A form of 3D objects: its 3D children are shown through its camera (the
// one set, else its own design camera) over its colour, lit by the lights
// among them.
class ZUV_EXPORT TForm3D : public TCustomForm, public IViewport3D {
public:
    explicit TForm3D(TComponent* owner = nullptr);
    ~TForm3D() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    TAlphaColor Color = TAlphaColors::White;
    QPointer<TCamera> Camera;
    TCamera& DesignCamera() { return scene_.DesignCamera(); }
    TCamera& CurrentCamera() { return Camera ? *Camera : scene_.DesignCamera(); }
    // A context of the client size through the camera; null while the
    // form has no size.
    std::unique_ptr<TContext3D> MakeContext();
    // The designer's decoration, then the 3D objects, into the context.
    void RenderTo(TContext3D& Context);
    // The picture of RenderTo over the colour, of the client size.
    QImage RenderToImage();
    // IViewport3D: the form's client area is the viewport.
    const TContext3D* GetContext() override;
    TCamera& GetCurrentCamera() override { return CurrentCamera(); }
    TContext3D* GetRenderingContext() override { return scene_.RenderingContext(); }
    QPointF WorldToScreen(TProjection projection, const QVector3D& point) override;
    // In client coordinates.
    TControl3D* ObjectAtPixel(const QPointF& pixel) override { return scene_.ObjectAtPixel(GetContext(), pixel); }
    TControl3D* Captured3D() const { return scene_.Captured(); }
    // The mouse the 2D controls do not take goes to the 3D objects.
    void WndProc(TMessage& message) override;
    void MouseUp(TMouseButton button, TShiftState shift, double x, double y, bool doClick = true) override;

protected:
    void PaintBackground(TCanvas& canvas) override;

private:
    TScene3D scene_;
};

// A frame: a control that is designed as a root of its own.
class ZUV_EXPORT TFrame : public TControl {
public:
    explicit TFrame(TComponent* owner = nullptr);
    // Writes its owned components outside the tree before its children.
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;
};

// A data module: a root of non-visual components.
class ZUV_EXPORT TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* owner = nullptr) : TComponent(owner) {}
    void GetChildren(const std::function<void(TComponent* child)>& proc, TComponent* root) override;
    // The designer's place of the module (the streamed "Left" and "Top").
    int Left = 0;
    int Top = 0;
    int Width = 320;
    int Height = 240;
    QString OnCreate, OnDestroy;
};

// The window of a form: paints the form and turns Qt's input events into
// message records for TCustomForm::Dispatch.
class ZUV_EXPORT TFormWindow : public QWidget {
public:
    explicit TFormWindow(TCustomForm& form);
    TCustomForm& Form() const { return form_; }
    // The record of a Qt input event; false for events that make none.
    static bool EventToMessage(const QEvent& event, TMessage& message);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TCustomForm& form_;
};

} // namespace Zuv
