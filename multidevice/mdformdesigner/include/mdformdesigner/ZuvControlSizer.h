// The device frame around a designed form: the sizer sizes itself to the
// form (a thin frame or a desktop window frame with its caption band) or
// to the device image, keeps the form at its place inside, and lets the
// user resize the form by its grips.  It answers the view questions by
// asking its parent (the form container).
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "hostdesign/DesignerDevices.h"
#include "hostdesign/PropertyEditors.h"
#include "zuv/Forms.h"

#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>

// A form whose client area the scroll bars may have to share.
struct IScrollableForm : IInterface {
    KX_INTERFACE(IScrollableForm, IInterface, "{4406A05D-3DDD-4AA4-A746-0E83F4B291A3}");
    virtual void ResizeClientArea() = 0;
};

namespace ZuvControlSizer {

// What a grip drag changes.
enum TSizeDimension : unsigned { sdWidth = 1, sdHeight = 2 };
using TSizeDimensions = unsigned;

// The cursors the frame shows over its grips.
enum TSizerCursor : int { crDefault = 0, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9 };

// The caption band of a border style: 0 for none, 23 for single and
// sizeable, 16 for the tool windows.
MDFORMDESIGNER_EXPORT int CaptionBand(Zuv::TFormBorderStyle Style);

// The IDE theme's window colour in ZUV's layout, opaque: the background
// of the container and the colour the frame draws its edges in.
MDFORMDESIGNER_EXPORT Zuv::TAlphaColor IDEBackgroundColor();

// How the frame is drawn: a thin frame (no view, or the background off),
// a custom device body (a view with the background on but no profile),
// the device image (a profile other than desktop) or a desktop window
// frame.
enum class TPaintMode { ThinFrame, CustomDevice, DeviceImage, WindowFrame };

// The view questions of an object inside a form container, asked of its
// parent's view; without one the answers are orientation 0, no device,
// no view, OS family 5, no fixed size, no pictures, master style 0, and
// the commands do nothing.
class MDFORMDESIGNER_EXPORT TParentViewSupport : public IViewDesignSupport {
public:
    int GetOrientation() override;
    QString GetDeviceName() override;
    bool GetIsView() override;
    int GetOSFamily() override;
    bool GetHasFixedSize() override;
    QImage GetViewBackground() override;
    QImage GetViewMask() override;
    void Rotate() override;
    void ToggleBackground() override;
    void SetMasterStyle(int Value) override;
    int GetMasterStyle() override;

protected:
    virtual IPtr<IViewDesignSupport> ParentView() = 0;
};

class MDFORMDESIGNER_EXPORT TControlSizer : public Zuv::TControl, public TParentViewSupport {
public:
    explicit TControlSizer(TComponent* Owner = nullptr);
    ~TControlSizer() override;
    // The object's parent, not the interfaces' parent type.
    using Zuv::TControl::Parent;

    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    // The designed form: the frame fits around it at once.
    TZuvObject* Control() const { return control_; }
    void SetControl(TZuvObject* Value);
    // The root designer, not held: the container that made the frame
    // lives no longer than its root.
    IDesigner* Designer = nullptr;
    // The view's device profile and settings (the container owns both).
    // A new profile loads its images.
    ZuvDeviceDesignerTypes::TDeviceFeatures* DeviceFeatures() const { return features_; }
    void SetDeviceFeatures(ZuvDeviceDesignerTypes::TDeviceFeatures* Value);
    ZuvDeviceDesignerTypes::TDeviceSettings* DeviceSettings = nullptr;
    bool Locked = false;
    bool ShowSizer = true;
    std::function<void()> OnSizerClick;
    // The frame margin around the form.
    const QPoint Sizer{7, 7};
    int CaptionHeight() const { return captionHeight_; }
    int BottomHeight() const { return bottomHeight_; }
    bool Sizing() const { return sizing_; }
    // The cursor over the last mouse position.
    int Cursor() const { return cursor_; }
    // A device view: the parent's answer.
    bool IsView();

    // Fits the frame around the designed form, or to the device image.
    void ResizeContainer();
    // Places and sizes the designed form inside the frame.
    void ResizeControl();
    // The form in the screen area of the device image, less the status bar.
    void ResizeDeviceStatusBar();
    // Re-fits after the form's border style or the status-bar switch changed.
    void ApplyBorderStyle();
    // The device and mask images of the current orientation; a file that
    // is not there leaves its bitmap empty; a damaged one raises.
    void LoadBackground();
    // The device changed: the next ResizeContainer re-fits.
    void Changed() { deviceChanged_ = true; }
    TSizeDimensions GetSizeDimension(double X, double Y);
    const Zuv::TBitmap& Background() const { return background_; }
    const Zuv::TBitmap& Mask() const { return mask_; }

    // Where the designed form's window goes as its size changes, and the
    // frame's bounds after the form's window was resized to the size given.
    // The sizer watches the window of the form it is given (an event
    // filter): whenever the window's size changes, the window is put where
    // ControlPosition says, the frame fits the new size and the parent's
    // client area follows; a move alone is left as it is.
    QPoint ControlPosition();
    void ControlResized(int Width, int Height);
    void WindowResized(QWidget& Window);

    TPaintMode PaintMode();
    // Nothing unless ShowSizer is on and the control is a form.
    void Paint(Zuv::TCanvas& Canvas) override;

    void MouseDown(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y) override;
    void MouseMove(Zuv::TShiftState Shift, double X, double Y) override;
    void MouseUp(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y) override;

    // The view questions go to the parent; the pictures are the sizer's own.
    QImage GetViewBackground() override { return background_.Image(); }
    QImage GetViewMask() override { return mask_.Image(); }

protected:
    void Resized() override;
    IPtr<IViewDesignSupport> ParentView() override;

private:
    Zuv::TCustomForm* form() const;
    bool withBackground();
    bool desktop() const;
    void bandsFromBorder();
    TOTADeviceLayout layout() const;
    void paintGrips(Zuv::TCanvas& Canvas, bool Moved);
    void paintWindowFrame(Zuv::TCanvas& Canvas, Zuv::TCustomForm& Form);
    void paintCustomDevice(Zuv::TCanvas& Canvas, Zuv::TCustomForm& Form);

    QPointer<TZuvObject> control_;
    ZuvDeviceDesignerTypes::TDeviceFeatures* features_ = nullptr;
    Zuv::TBitmap background_, mask_;
    bool deviceChanged_ = false;
    bool sizing_ = false;
    bool sized_ = false;
    bool resizeDisabled_ = false;
    int captionHeight_ = 0;
    int bottomHeight_ = 0;
    QPointF originalSize_, offset_;
    TSizeDimensions sizeDimensions_ = 0;
    int cursor_ = crDefault;
    std::unique_ptr<QObject> windowWatch_;
    QPointer<QWidget> watched_;
};

} // namespace ZuvControlSizer
