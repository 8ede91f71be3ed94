// The form container's registration and its master-style operations.
//
// A multi-device form keeps its master style (an OS family, 0..5) and,
// in older files, the device it was designed on, through the form's
// designer storage.  The container turns a stored device name into a
// master style once (Google, Galaxy or Android: 3; iPad or iPhone: 2;
// anything else 0; the words compared case-sensitively) and reads the
// stored style after that.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvControlSizer.h"
#include "mdformdesigner/ZuvDeviceDesignerTypes.h"

#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DesignerDevices.h"
#include "hostdesign/DesignerWindows.h"
#include "hostdesign/RegistrationHandles.h"
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <memory>

#include <QPointer>

#include <functional>

namespace ZuvFormContainer {

// The stored value clamped into 0..5.
MDFORMDESIGNER_EXPORT int ClampMasterStyle(int Value);
// The master style a device name stands for.
MDFORMDESIGNER_EXPORT int DeviceNameToMasterStyle(const QString& DeviceName);

// The host's zombie commands to a container, an in-process call: the
// root's components by index.  10 answers the component count; 11 copies
// the name of a styled control, 12 its x, y, x + width and y + height (the
// default float text, joined by ","), each answering 1.  Into the buffer
// go at most BufferSize - 1 characters (what the host's buffer holds with
// its terminator); a BufferSize of 0 or less, an index out of range or a
// component that is no styled control answer 0 and copy nothing.
enum : int { zcComponentCount = 10, zcComponentName = 11, zcComponentBounds = 12 };
MDFORMDESIGNER_EXPORT int ZombieCommand(TComponent* Root, int Command, int Index, int BufferSize, QString& Buffer);

// The master-style operations of one container over its designed form.
class MDFORMDESIGNER_EXPORT TMasterStyle {
public:
    TMasterStyle(TCommonCustomForm* Form, const IPtr<IDesigner>& Designer, bool IsView);

    // 0 when the form keeps no designer storage.
    int ReadMasterStyleFromZuv();
    // Stores a changed value and reports the root as modified.
    void WriteMasterStyleToZuv(int Value);
    QString ReadDeviceNameFromZuv();
    int GetMasterStyle() { return ReadMasterStyleFromZuv(); }
    // Ignored for views; otherwise written, and the form's styled controls
    // are told to look their styles up again.
    void SetMasterStyle(int Value);
    // On each activation: the style from the device name the first time
    // (written back), the stored one after that and without a device name;
    // the host's designer then shows that style's preview.
    void SelectMasterStyle();
    bool DeviceNameRead() const { return deviceNameRead_; }

    // The host's embedded form designer: select the preview style of an OS
    // family.
    std::function<void(int OSFamily)> SelectPreviewStyle;

private:
    IPtr<Zuv::IDesignerStorage> storage();
    void needStyleLookup();

    QPointer<TCommonCustomForm> form_;
    IDesigner* designer_; // not held, as the container's
    bool isView_;
    bool deviceNameRead_ = false;
};

// Puts a window into a parent window at a place, without resizing it, and
// shows it (the host's re-parenting of native windows).  A window that
// cannot go there (into itself or into one of its own children) raises an
// error naming it.
MDFORMDESIGNER_EXPORT void ReparentWindow(QWidget& Window, QWidget& Parent, const QPoint& At);

// The plain form inside the container that holds the device frame and the
// designed form; it passes the view questions to the container.
class MDFORMDESIGNER_EXPORT TFormBoundary : public Zuv::TCustomForm,
                                            public ZuvControlSizer::TParentViewSupport,
                                            public IScrollableForm {
public:
    explicit TFormBoundary(TComponent* Owner = nullptr);
    using Zuv::TCustomForm::Parent;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    void ResizeClientArea() override;

protected:
    IPtr<IViewDesignSupport> ParentView() override;
};

// The container of one designed root: the boundary with the device frame
// and the designed form, two small scroll bars, the view's device profile
// (a device view of a device the host knows) and settings.
class MDFORMDESIGNER_EXPORT TFormContainerForm : public Zuv::TForm,
                                                 public IViewDesignSupport,
                                                 public IScrollableForm,
                                                 public IGetEditorFormDesignerWrapper,
                                                 public IOTAMobileDeviceNotifier,
                                                 public IDesignNotification {
public:
    // For a device view the device of the view's name is looked up with
    // the host's designer-device service and applied.
    TFormContainerForm(const IPtr<IDesigner>& Designer, TCustomModule* CustomModule);
    ~TFormContainerForm() override;
    using Zuv::TForm::Parent;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }

    // The designed form goes into the boundary, the frame around it; the
    // boundary's window goes into the container's window at (0, 0) and
    // the designed form's window into the boundary's at the form's place.
    // A form given up leaves the boundary.
    void SetControl(TCommonCustomForm* Control);
    TCommonCustomForm* Control() const { return control_; }
    TFormBoundary* Boundary() const { return boundary_.get(); }
    ZuvControlSizer::TControlSizer* Sizer() const { return sizer_.get(); }
    Zuv::TScrollBar* VScroll() const { return vScroll_.get(); }
    Zuv::TScrollBar* HScroll() const { return hScroll_.get(); }
    ZuvDeviceDesignerTypes::TDeviceFeatures* DeviceFeatures() const { return features_.get(); }
    ZuvDeviceDesignerTypes::TDeviceSettings& DeviceSettings() { return *settings_; }
    TCustomModule* CustomModule() const { return customModule_; }
    TMasterStyle& MasterStyle() { return *masterStyle_; }
    IPtr<IDesigner> FormDesigner() const { return IPtr<IDesigner>(designer_); }

    // The container's wrapper for the host's designer windows.
    TEditorFormDesignerWrapper* GetFormWrapper() override { return designerWrapper_.get(); }
    // The widget the container's window lives in (null: a window of its
    // own); the container takes its size.
    void SetLoomHost(QWidget* Value);
    QWidget* LoomHost() const { return loomHost_; }
    // The host's client area for the container (re-parented first when
    // asked), then the scroll bars and the boundary.
    void MatchHostSize(bool Reparent);

    // The profile's layout of the current orientation for the designed
    // form (less the status bar when it shows), or the form's own size;
    // then the frame and the client area.
    void ApplyDeviceFeatures();
    // Scroll bars where the frame does not fit; the boundary gets the rest.
    void ResizeClientArea() override;
    void DoScrollChanged();
    // Status bar on for a bordered form; the frame re-fits.
    void UpdateBorder();
    // On each display in the host's designer: the master style, the client
    // area, and the form-position display for a form root (hidden for a
    // device larger than full screen).
    void Activate();
    // A thumbnail drag moved the form: the root is modified.
    void FormMoved();
    // The IDE theme's window colour, with full opacity; the container and
    // the boundary take it again when the theme changes.
    static Zuv::TAlphaColor ThemeBackgroundColor();
    Zuv::TAlphaColor BackgroundColor() const { return Fill.Color; }
    // The index of the container's device notifier, -1 when none.
    int DeviceNotifier() const { return deviceNotifier_.index(); }

    // IOTAMobileDeviceNotifier: a changed device of this view's profile is
    // copied into the profile again and applied.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void MobileDeviceChanged(const QString& DeviceName, TOTAMobileDeviceChange Change) override;

    // IDesignNotification, for the container's own designer: opened, the
    // frame fits around the form and a form root of a desktop or full
    // screen view joins the form-position display; modified, the frame
    // fits again and the display's thumbnails follow; closed, the
    // designer is let go of.
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>& Designer) override;
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>& Designer, bool Resurrecting) override;
    void DesignerClosed(const IPtr<IDesigner>& Designer, bool GoingDormant) override;

    // IViewDesignSupport
    int GetOrientation() override { return settings_ ? settings_->Orientation : 0; }
    QString GetDeviceName() override { return features_ ? features_->InternalName() : QString(); }
    bool GetIsView() override;
    int GetOSFamily() override { return features_ ? int(features_->OSFamily) : 5; }
    bool GetHasFixedSize() override { return features_ && (features_->FormFactor & 0x7F) > dffFullScreen; }
    QImage GetViewBackground() override { return sizer_->GetViewBackground(); }
    QImage GetViewMask() override { return sizer_->GetViewMask(); }
    // The next orientation in the order 0, 3, 1, 2 whose layout is enabled
    // (one step without a profile; back at the start it stops).
    void Rotate() override;
    void ToggleBackground() override;
    void SetMasterStyle(int Value) override;
    int GetMasterStyle() override;

private:
    // The root designer is not held: it owns the host form that owns the
    // container, so a root let go of without closing still goes.
    IDesigner* designer_;
    TCustomModule* customModule_;
    std::unique_ptr<ZuvDeviceDesignerTypes::TDeviceSettings> settings_;
    std::unique_ptr<ZuvDeviceDesignerTypes::TDeviceFeatures> features_;
    std::unique_ptr<TFormBoundary> boundary_;
    std::unique_ptr<ZuvControlSizer::TControlSizer> sizer_;
    std::unique_ptr<Zuv::TScrollBar> vScroll_, hScroll_;
    QPointer<TCommonCustomForm> control_;
    std::unique_ptr<TMasterStyle> masterStyle_;
    std::unique_ptr<TEditorFormDesignerWrapper> designerWrapper_;
    QPointer<QWidget> loomHost_;
    kx::NotifierHandle deviceNotifier_;
    kx::RegistrationHandle themeChanged_, designNotifications_;

    void applyThemeColor();
    // The designed form's window out of the boundary's.
    void detachControlWindow();
};

void initialization();
void finalization();
// After loading: the form module for ZUV forms, the control module for
// single controls with the control design form.
MDFORMDESIGNER_EXPORT void IDERegister();
// Takes away what IDERegister added (the unit's end does).
MDFORMDESIGNER_EXPORT void IDEUnregister();

} // namespace ZuvFormContainer
