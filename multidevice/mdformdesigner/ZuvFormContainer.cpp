// The form container: its boundary, device frame, scroll bars and device
// profile, its view answers and its master-style operations.
#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvFormPositioner.h"
#include "mdformdesigner/ZuvLoomInterop.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/IDETheme.h"
#include "zuv/Registration.h"

#include "rtl/SysUtils.h"
#include "zuv/Behaviors.h"
#include "zuv/Controls.h"

#include <algorithm>
#include <cmath>

namespace ZuvFormContainer {

// Values outside the range move to its nearest end: -1 becomes 0 and 7 becomes 5.
int ClampMasterStyle(int Value) { return std::clamp(Value, 0, 5); }

// Matches words anywhere in the name, with exact case: "iPad Mini" gives 2, "ipad" gives 0 like
// any unknown name.
int DeviceNameToMasterStyle(const QString& DeviceName)
{
    const auto has = [&](const char* word) { return DeviceName.contains(QLatin1String(word), Qt::CaseSensitive); };
    if (has("Google")) return 3;
    if (has("Galaxy") || has("Android")) return 3;
    if (has("iPad") || has("iPhone")) return 2;
    return 0;
}

// Answers a count, or fills Buffer and returns 1. A return of 0 leaves Buffer as it was and can
// mean no root, an unknown command, a bad index or size, or a component that is not a styled
// control. The count includes those other components, so a caller going through the indexes must
// expect zeros in between.
int ZombieCommand(TComponent* Root, int Command, int Index, int BufferSize, QString& Buffer)
{
    if (!Root) return 0;
    if (Command == zcComponentCount) return Root->ComponentCount();
    if (Command != zcComponentName && Command != zcComponentBounds) return 0;
    if (BufferSize <= 0 || Index < 0 || Index >= Root->ComponentCount()) return 0;
    auto* control = dynamic_cast<Zuv::TStyledControl*>(Root->Components(Index));
    if (!control) return 0;
    QString text;
    if (Command == zcComponentName) {
        text = control->Name();
    } else {
        const double x = control->Position.X(), y = control->Position.Y();
        // Left, top, right and bottom, not the size: a control at 10, 20 that is 100 wide and 50
        // high gives "10,20,110,70".
        text = QStringList{FloatToStr(x), FloatToStr(y), FloatToStr(x + control->Width()),
                           FloatToStr(y + control->Height())}
                   .join(QLatin1Char(','));
    }
    // Leaves one place of the size unused, as for a closing zero: with size 5, "Button1" becomes
    // "Butt". A shortened text still counts as success.
    Buffer = text.left(BufferSize - 1);
    return 1;
}

TMasterStyle::TMasterStyle(TCommonCustomForm* Form, const IPtr<IDesigner>& Designer, bool IsView)
    : form_(Form), designer_(Designer.get()), isView_(IsView)
{}

// Asked for anew each time; null when the form is gone or stores no design data, which each user
// has to test.
IPtr<Zuv::IDesignerStorage> TMasterStyle::storage() { return Supports<Zuv::IDesignerStorage>(form_.data()); }

int TMasterStyle::ReadMasterStyleFromZuv()
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    // Clamped on reading because the stored number need not be in range; without a storage the
    // style is 0.
    return s ? ClampMasterStyle(s->GetDesignerMasterStyle()) : 0;
}

void TMasterStyle::WriteMasterStyleToZuv(int Value)
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    // An unchanged style must not reach Modified(), or just activating a form would mark it as
    // changed.
    if (!s || s->GetDesignerMasterStyle() == Value) return;
    s->SetDesignerMasterStyle(Value);
    if (designer_) designer_->Modified();
}

QString TMasterStyle::ReadDeviceNameFromZuv()
{
    IPtr<Zuv::IDesignerStorage> s = storage();
    return s ? s->GetDesignerDeviceName() : QString();
}

// A view is left alone. Otherwise the style is stored first, then the scenes are updated, and then
// the form's controls are told to look up their style.
void TMasterStyle::SetMasterStyle(int Value)
{
    if (isView_) return;
    WriteMasterStyleToZuv(Value);
    TStyleManager::UpdateScenes();
    needStyleLookup();
}

void TMasterStyle::needStyleLookup()
{
    if (!form_) return;
    // Every control of the form's tree that the form owns.
    std::function<void(TZuvObject*)> walk = [&](TZuvObject* parent) {
        for (int i = 0; i < parent->ChildrenCount(); ++i) {
            TZuvObject* child = parent->Children(i);
            // Children with another owner are not marked, but the walk still goes through them, as
            // controls the form owns may sit further down.
            if (auto* styled = dynamic_cast<Zuv::TStyledControl*>(child); styled && styled->Owner() == form_)
                styled->NeedStyleLookup();
            walk(child);
        }
    };
    walk(form_);
}

// The first call with a device name derives the style from that name and stores it, replacing the
// stored one. Later calls use the stored style, so a choice made with SetMasterStyle() lasts. An
// empty device name does not count as the first call.
void TMasterStyle::SelectMasterStyle()
{
    if (isView_) return;
    const QString device = ReadDeviceNameFromZuv();
    int style;
    if (device.isEmpty() || deviceNameRead_) {
        style = ReadMasterStyleFromZuv();
    } else {
        style = DeviceNameToMasterStyle(device);
        WriteMasterStyleToZuv(style);
        deviceNameRead_ = true;
    }
    // The callback is optional; without it the style is determined but not shown.
    if (SelectPreviewStyle) SelectPreviewStyle(style);
}

// ---- TFormBoundary ------------------------------------------------------------------

void ReparentWindow(QWidget& Window, QWidget& Parent, const QPoint& At)
{
    // Climbs from the new parent to the top. Meeting the window itself there, or as the parent,
    // would make it its own ancestor, so this throws before anything has been changed.
    for (const QWidget* w = &Parent; w; w = w->parentWidget())
        if (w == &Window)
            throw Exception(QStringLiteral("Cannot place the window \"%1\" inside \"%2\"")
                                .arg(Window.objectName(), Parent.objectName()));
    // Setting a new parent hides a widget in Qt, which is why show() follows below.
    if (Window.parentWidget() != &Parent) Window.setParent(&Parent);
    Window.move(At);
    Window.show();
}

TFormBoundary::TFormBoundary(TComponent* Owner) : Zuv::TCustomForm(Owner) { SetName(QStringLiteral("FormBoundary")); }

namespace {
// The view and scrolling interfaces of a boundary or a container; false
// for another id.
template <class T>
bool viewInterface(T* self, const TGUID& iid, void** obj)
{
    // Writes obj only for the ids it knows, leaving the rest to the caller's base class.
    if (iid == IViewDesignSupport::IID) *obj = static_cast<IViewDesignSupport*>(self);
    else if (iid == IScrollableForm::IID) *obj = static_cast<IScrollableForm*>(self);
    else return false;
    return true;
}
} // namespace

HResult TFormBoundary::QueryInterface(const TGUID& iid, void** obj)
{
    return viewInterface(this, iid, obj) ? S_OK : Zuv::TCustomForm::QueryInterface(iid, obj);
}

IPtr<IViewDesignSupport> TFormBoundary::ParentView() { return Supports<IViewDesignSupport>(Parent()); }

// Hands the request on to the container, which computes the space for the frame and sets the
// boundary's size from it.
void TFormBoundary::ResizeClientArea()
{
    if (IPtr<IScrollableForm> s = Supports<IScrollableForm>(Parent())) s->ResizeClientArea();
}

// ---- TFormContainerForm ------------------------------------------------------------

TFormContainerForm::TFormContainerForm(const IPtr<IDesigner>& Designer, TCustomModule* CustomModule)
    : designer_(Designer.get()), customModule_(CustomModule)
{
    // Registered while boundary_ is still null, one reason why applyThemeColor() tests it.
    themeChanged_ = kx::addIdeThemeChanged([this] { applyThemeColor(); });
    Fill.Kind = Zuv::TBrushKind::Solid;
    SetName(QStringLiteral("ContainerForm"));
    // Not itself designed: its keys go to the Loom form around it.
    SetDesigner(IPtr<Zuv::IDesignerHook>(new ZuvLoomInterop::TLoomInteropHelper));
    designerWrapper_ = std::make_unique<TZuvEditorFormDesignerWrapper>(this, CustomModule);
    boundary_ = std::make_unique<TFormBoundary>();
    boundary_->SetParent(this);
    applyThemeColor();
    sizer_ = std::make_unique<ZuvControlSizer::TControlSizer>();
    sizer_->OnSizerClick = [this] {
        // A click on the frame selects the designed root, if there still is a designer.
        if (designer_ && designer_->GetRoot()) designer_->SelectComponent(designer_->GetRoot());
    };
    sizer_->SetParent(boundary_.get());
    settings_ = std::make_unique<ZuvDeviceDesignerTypes::TDeviceSettings>();
    // The sizer gets a plain pointer; settings_ stays the owner, and the destructor takes the
    // pointer back.
    sizer_->DeviceSettings = settings_.get();
    for (auto* bar : {&vScroll_, &hScroll_}) {
        *bar = std::make_unique<Zuv::TScrollBar>();
        (*bar)->SetParent(this);
        (*bar)->Visible = false;
        (*bar)->OnChange = [this] { DoScrollChanged(); };
    }
    vScroll_->Orientation = Zuv::TOrientation::Vertical;
    vScroll_->SetWidth(9);
    vScroll_->SetAlign(Zuv::TAlignLayout::Right);
    hScroll_->SetHeight(9);
    // Keeps the horizontal bar out of the corner by the width of the vertical one.
    hScroll_->Margins.Right = 9;
    hScroll_->SetAlign(Zuv::TAlignLayout::Bottom);
    // A device view of a device the host knows gets its profile.
    auto* root = dynamic_cast<TComponentRoot*>(designer_);
    // Stays empty unless the designer is a component root showing a view; the container then has
    // no device profile, and features_ remains null.
    const QString viewName = root && root->IsView() ? root->ViewName() : QString();
    IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    if (!viewName.isEmpty() && services)
        if (IPtr<IOTADesignerDevice> device = services->GetDevice(viewName)) {
            features_ = std::make_unique<ZuvDeviceDesignerTypes::TDeviceFeatures>(device->GetName());
            ZuvDeviceDesignerTypes::PopulateDevice(*device, *features_);
            sizer_->SetDeviceFeatures(features_.get());
            // No form is set yet, so this prepares just the frame; SetControl() applies the
            // profile again to the form.
            ApplyDeviceFeatures();
            deviceNotifier_ = kx::addNotifier(services, IPtr<IOTAMobileDeviceNotifier>(this));
        }
    // Comes last because the notification methods use the sizer, the settings and the profile
    // created above.
    designNotifications_ = kx::addDesignNotification(IPtr<IDesignNotification>(this));
}

TFormContainerForm::~TFormContainerForm()
{
    // The sizer holds plain pointers to the profile and the settings, so both are cleared before
    // any of the three objects goes.
    sizer_->SetDeviceFeatures(nullptr);
    sizer_->DeviceSettings = nullptr;
    // The theme callback captures this container and has to end before the boundary it paints.
    themeChanged_.reset();
    // The designed form is not owned here. Its window and the form itself leave the boundary
    // before that is destroyed, otherwise they would go with it.
    detachControlWindow();
    if (control_) control_->SetParent(nullptr);
    sizer_.reset();
    boundary_.reset();
    features_.reset();
    vScroll_.reset();
    hScroll_.reset();
    deviceNotifier_.reset();
    designNotifications_.reset();
    designerWrapper_.reset();
}

HResult TFormContainerForm::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IGetEditorFormDesignerWrapper::IID) {
        *obj = static_cast<IGetEditorFormDesignerWrapper*>(this);
        return S_OK;
    }
    // The base notifier id is answered with the device notifier's pointer, so both ids lead to one
    // object.
    if (iid == IOTAMobileDeviceNotifier::IID || iid == IOTANotifier::IID) {
        *obj = static_cast<IOTAMobileDeviceNotifier*>(this);
        return S_OK;
    }
    if (iid == IDesignNotification::IID) {
        *obj = static_cast<IDesignNotification*>(this);
        return S_OK;
    }
    return viewInterface(this, iid, obj) ? S_OK : Zuv::TForm::QueryInterface(iid, obj);
}

void TFormContainerForm::SetLoomHost(QWidget* Value)
{
    loomHost_ = Value;
    QWidget& window = Window();
    // If the window already sits in this host nothing more is done, not even a resize;
    // MatchHostSize() is there for that.
    if (window.parentWidget() == Value) return;
    window.setParent(Value);
    window.move(0, 0);
    window.show();
    window.raise();
    // The window has just been moved into the host, so only the size is left to match.
    MatchHostSize(false);
}

// Takes on the host's size. Pass true to put the window back into the host as well, for instance
// after it has lost its parent.
void TFormContainerForm::MatchHostSize(bool Reparent)
{
    if (!loomHost_) return;
    if (Reparent) {
        Window().setParent(loomHost_);
        Window().move(0, 0);
        Window().show();
    }
    SetClientSize(loomHost_->width(), loomHost_->height());
    if (HasWindow()) Window().resize(loomHost_->size());
    // Comes after the new client size, from which the scroll bars and the boundary are computed.
    ResizeClientArea();
}

// Touches the window only while it really lies inside the boundary's window. A widget deletes its
// children along with itself, so the form's window must be out before the boundary's goes.
void TFormContainerForm::detachControlWindow()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(control_.data());
    if (!form || !form->HasWindow() || !boundary_ || !boundary_->HasWindow()) return;
    if (form->Window().parentWidget() != &boundary_->Window()) return;
    form->Window().hide();
    form->Window().setParent(nullptr);
}

// Places a form in the boundary, or gives up the present one if Control is null. The same form may
// be passed again: it then stays where it is, and the windows, the frame and the profile are set
// up anew.
void TFormContainerForm::SetControl(TCommonCustomForm* Control)
{
    if (Control != control_) {
        // The form given up leaves the boundary, which would free it.
        detachControlWindow();
        if (control_ && control_->Parent() == boundary_.get()) control_->SetParent(nullptr);
    }
    control_ = Control;
    // A new object on each call, so SelectMasterStyle() starts from the device name again.
    masterStyle_ = std::make_unique<TMasterStyle>(Control, FormDesigner(), GetIsView());
    if (!Control) return;
    Control->SetParent(boundary_.get());
    // Names the windows before they are nested, since ReparentWindow() puts these names into its
    // error message.
    Window().setObjectName(Name());
    boundary_->Window().setObjectName(boundary_->Name());
    // From the outside in: the boundary goes into the container, then the form into the boundary.
    ReparentWindow(boundary_->Window(), Window(), QPoint(0, 0));
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(Control)) {
        form->Window().setObjectName(form->Name());
        ReparentWindow(form->Window(), boundary_->Window(), QPoint(form->Left, form->Top));
    }
    sizer_->Designer = designer_;
    // A new form: the frame fits around it whatever its size was (a view
    // without a device picture would otherwise keep its empty size).
    sizer_->Changed();
    sizer_->SetControl(Control);
    if (features_) ApplyDeviceFeatures();
}

bool TFormContainerForm::GetIsView()
{
    auto* root = dynamic_cast<TComponentRoot*>(designer_);
    return root && root->IsView();
}

void TFormContainerForm::ApplyDeviceFeatures()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(control_.data());
    if (features_) {
        // Compares the low seven bits alone, so a factor with 0x80 added counts as the same. The
        // frame is locked for anything but a desktop device.
        sizer_->Locked = (features_->FormFactor & 0x7F) != dffDesktop;
        const TOTADeviceLayout l = features_->GetDeviceLayout(settings_->Orientation);
        int left = l.Left, top = l.Top, width = l.Width, height = l.Height;
        // Cuts the status bar off the form's area. With Top 50, Height 600 and a bar of 20, a bar
        // at the top gives Top 70 and Height 580, one at the bottom Top 50 and Height 580.
        if (settings_->Statusbar) {
            // Positions: 0 top, 1 bottom, 2 left, 3 right.
            switch (l.StatusBarPosition) {
            case 0:
                top += l.StatusBarSize;
                height -= l.StatusBarSize;
                break;
            case 1: height -= l.StatusBarSize; break;
            case 2:
                left += l.StatusBarSize;
                width -= l.StatusBarSize;
                break;
            // Any position other than 0, 1 and 2 is treated as right.
            default: width -= l.StatusBarSize; break;
            }
        }
        // Null while no form is set, as on the call from the constructor.
        if (form) {
            form->Left = left;
            form->Top = top;
            form->SetClientSize(width, height);
        }
        sizer_->LoadBackground();
    } else {
        sizer_->Locked = false;
        if (form) form->SetClientSize(form->ClientWidth(), form->ClientHeight());
    }
    // Goes back to the origin, because the old scroll position belongs to the old frame size.
    vScroll_->SetValue(0);
    hScroll_->SetValue(0);
    sizer_->Changed();
    // The order matters: first the frame around the form, then the form inside the frame, and at
    // the end the scroll area, which reads the frame's new size.
    sizer_->ResizeContainer();
    sizer_->ResizeControl();
    ResizeClientArea();
}

// Decides which bars are needed and gives the rest of the space to the boundary. With 500 by 400
// of space, bars of 9 and a frame of 495 by 450, the frame is too high, and the vertical bar
// leaves 491 of width, which is too narrow for 495. So both bars appear and the boundary gets 491
// by 391.
void TFormContainerForm::ResizeClientArea()
{
    double w = ClientWidth(), h = ClientHeight();
    const double sw = sizer_->Width(), sh = sizer_->Height();
    const double barW = std::ceil(vScroll_->Width()), barH = std::ceil(hScroll_->Height());
    // The height is reduced first, as the test for the vertical bar needs what the horizontal one
    // leaves. The second half covers a frame that fits in width until the vertical bar takes its
    // share.
    if (sw > w || (sh > h && sw > w - barW)) h -= barH;
    if (sh <= h) {
        // A hidden bar goes back to 0, otherwise the frame would stay shifted with no way to
        // scroll it back.
        vScroll_->SetValue(0);
        vScroll_->Visible = false;
    } else {
        vScroll_->ViewportSize = h;
        vScroll_->Visible = true;
        w -= barW;
    }
    vScroll_->Max = sh;
    if (sw <= w) {
        hScroll_->SetValue(0);
        hScroll_->Visible = false;
    } else {
        hScroll_->ViewportSize = w;
        hScroll_->Visible = true;
    }
    hScroll_->Max = sw;
    boundary_->Left = 0;
    boundary_->Top = 0;
    boundary_->SetClientSize(int(w), int(h));
    boundary_->Invalidate();
}

// Moves the frame against the scroll direction in whole pixels: a value of 30.4 puts it at -30.
// The form has to be placed again afterwards to follow the frame.
void TFormContainerForm::DoScrollChanged()
{
    sizer_->SetBounds(-std::round(hScroll_->Value()), -std::round(vScroll_->Value()), sizer_->Width(),
                      sizer_->Height());
    sizer_->ResizeControl();
}

void TFormContainerForm::UpdateBorder()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(control_.data());
    // True for a form with any border style but None; ApplyDeviceFeatures() reads it to decide
    // whether the status bar takes space.
    settings_->Statusbar = form && form->BorderStyle != Zuv::TFormBorderStyle::None;
    sizer_->ApplyBorderStyle();
    ResizeClientArea();
}

// Turns to the next orientation the device has enabled, in the cycle portrait, landscape right,
// upside down, landscape left. If upside down is disabled, landscape right is followed by
// landscape left.
void TFormContainerForm::Rotate()
{
    const auto next = [](TOTADeviceOrientation o) {
        switch (o) {
        case doPortrait: return doLandscapeRight;
        case doLandscapeRight: return doUpsideDown;
        case doUpsideDown: return doLandscapeLeft;
        default: return doPortrait;
        }
    };
    const TOTADeviceOrientation start = settings_->Orientation;
    TOTADeviceOrientation o = start;
    do {
        // Reaching the start again ends the loop, so a device with no other enabled orientation
        // keeps its own. Without a profile this is a single step.
        o = next(o);
    } while (features_ && o != start && !features_->GetDeviceLayout(o).Enabled);
    settings_->Orientation = o;
    ApplyDeviceFeatures();
}

void TFormContainerForm::ToggleBackground()
{
    settings_->Background = !settings_->Background;
    // Applies the whole profile again, so the scroll position returns to the origin too.
    ApplyDeviceFeatures();
}

void TFormContainerForm::SetMasterStyle(int Value)
{
    // There is no style object before the first SetControl(), and the value is dropped then.
    if (masterStyle_) masterStyle_->SetMasterStyle(Value);
}

int TFormContainerForm::GetMasterStyle() { return masterStyle_ ? masterStyle_->GetMasterStyle() : 0; }

void TFormContainerForm::Activate()
{
    if (masterStyle_) masterStyle_->SelectMasterStyle();
    ResizeClientArea();
    // Null without a designer, or when the root is not a form.
    auto* root = designer_ ? dynamic_cast<Zuv::TCustomForm*>(designer_->GetRoot()) : nullptr;
    // The third argument is false for a form of fixed size. The callback marks the design as
    // changed when the form is moved.
    ZuvFormPositioner::TFormPositioner::Activate(boundary_.get(), root, !GetHasFixedSize(),
                                                 [this](TComponent*) { FormMoved(); });
}

void TFormContainerForm::FormMoved()
{
    if (designer_) designer_->Modified();
}

Zuv::TAlphaColor TFormContainerForm::ThemeBackgroundColor() { return ZuvControlSizer::IDEBackgroundColor(); }

void TFormContainerForm::applyThemeColor()
{
    const Zuv::TAlphaColor color = ThemeBackgroundColor();
    Fill.Color = color;
    // The first theme change may arrive before the boundary has been made.
    if (boundary_) {
        boundary_->Fill.Kind = Zuv::TBrushKind::Solid;
        boundary_->Fill.Color = color;
        boundary_->Invalidate();
    }
    Invalidate();
}

// Reads the container's own device again whichever device changed. If the host no longer knows it,
// the last profile stays in use.
void TFormContainerForm::MobileDeviceChanged(const QString& DeviceName, TOTAMobileDeviceChange Change)
{
    (void)DeviceName;
    (void)Change;
    IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    if (!features_ || !services) return;
    if (IPtr<IOTADesignerDevice> device = services->GetDevice(features_->InternalName())) {
        ZuvDeviceDesignerTypes::PopulateDevice(*device, *features_);
        ApplyDeviceFeatures();
    }
}

void TFormContainerForm::DesignerOpened(const IPtr<IDesigner>& Designer, bool Resurrecting)
{
    (void)Resurrecting;
    // Notifications arrive for other designers too; just the container's own concerns it.
    if (!designer_ || Designer.get() != designer_) return;
    sizer_->ResizeContainer();
    sizer_->ResizeControl();
    // Without a profile the form counts as a desktop form. Apart from desktop and full screen,
    // forms are not given to the positioner.
    const int factor = features_ ? (features_->FormFactor & 0x7F) : dffDesktop;
    if (factor != dffDesktop && factor != dffFullScreen) return;
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(designer_->GetRoot()))
        ZuvFormPositioner::TFormPositioner::AddForm(form, true);
}

void TFormContainerForm::DesignerClosed(const IPtr<IDesigner>& Designer, bool GoingDormant)
{
    // A root gone dormant keeps its host form, so its container keeps the
    // designer for when it wakes up.
    if (GoingDormant || !designer_ || Designer.get() != designer_) return;
    // Held as a plain pointer, so it has to be cleared here, and the sizer's copy with it.
    designer_ = nullptr;
    sizer_->Designer = nullptr;
}

void TFormContainerForm::ItemsModified(const IPtr<IDesigner>& Designer)
{
    if (!designer_ || Designer.get() != designer_) return;
    sizer_->ResizeContainer();
    // While the positioner is busy, a change may come from its own work, and updating the shapes
    // then would call back into it.
    if (!ZuvFormPositioner::TFormPositioner::Busy())
        ZuvFormPositioner::TFormPositioner::UpdateShapes(designer_->GetRoot());
}

namespace {
// Holds what IDERegister() added; resetting the list takes it back.
kx::RegistrationList gIDERegistrations;
} // namespace

// The unit's start and end: the form positioner's; the end takes away
// what IDERegister added.
void initialization() { ZuvFormPositioner::TFormPositioner::Initialize(); }
void finalization()
{
    // Takes the registrations back before the positioner they may lead to is shut down.
    IDEUnregister();
    ZuvFormPositioner::TFormPositioner::Finalize();
}

void IDEUnregister() { gIDERegistrations.reset(); }

// Looks both classes up by name, so the ZUV classes must be registered before;
// ZuvEditors::initialization() does that.
void IDERegister()
{
    gIDERegistrations << kx::addCustomModule(Zuv::FindZuvClass(QStringLiteral("TCommonCustomForm")),
                                             ZuvCustomFormCustomModuleClass())
                      << kx::addCustomModule(Zuv::FindZuvClass(QStringLiteral("TControl")),
                                             ZuvWidgetDesignForm::ControlCustomModuleClass());
    ZuvWidgetDesignForm::CreateDesignerFormProc() = ZuvControlCreateDesignerForm;
    // Ties the hook to the same list, so IDEUnregister() clears it together with the modules.
    gIDERegistrations << kx::RegistrationHandle([] { ZuvWidgetDesignForm::CreateDesignerFormProc() = nullptr; });
}

} // namespace ZuvFormContainer
