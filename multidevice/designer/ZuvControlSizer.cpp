// The device frame around a designed form.
#include "mdformdesigner/ZuvControlSizer.h"

#include "hostcore/Folders.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace ZuvControlSizer {

using ZuvDeviceDesignerTypes::TDeviceFeatures;

// Keeps three things in step: the frame control, the designed form inside it and the form's real
// window. A new frame size goes through Resized to ResizeControl, which fits the form; a new
// window size goes through the event filter to WindowResized, which fits the frame.
// ResizeContainer and ControlResized set the frame from the form's side and raise resizeDisabled_
// meanwhile, so that the two directions do not chase each other. Caption band, device picture and
// status bar change the sums according to DeviceSettings and the device features.
// TParentViewSupport passes questions about the view on to the parent.
int CaptionBand(Zuv::TFormBorderStyle Style)
{
    switch (Style) {
    case Zuv::TFormBorderStyle::None: return 0;
    case Zuv::TFormBorderStyle::Single:
    case Zuv::TFormBorderStyle::Sizeable: return 23;
    default: return 16;
    }
}

namespace {

// The designed form's window, watched for the frame.
class TWindowWatch : public QObject {
public:
    explicit TWindowWatch(TControlSizer& Sizer) : sizer_(Sizer) {}

protected:
    // Installed only on a form's window, which is why the cast to QWidget holds. Returning false
    // lets the window handle the event itself as well.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Resize && !busy_) {
            busy_ = true; // the window moved into place is no new size
            sizer_.WindowResized(*static_cast<QWidget*>(Watched));
            busy_ = false;
        }
        return false;
    }

private:
    TControlSizer& sizer_;
    bool busy_ = false;
};

// The form's window follows the form's place.
void moveWindow(Zuv::TCustomForm& Form)
{
    if (Form.HasWindow() && Form.Window().pos() != QPoint(Form.Left, Form.Top)) Form.Window().move(Form.Left, Form.Top);
}

} // namespace

TControlSizer::TControlSizer(TComponent* Owner) : Zuv::TControl(Owner), windowWatch_(new TWindowWatch(*this)) {}

// The window can outlive the frame, and it must not go on calling a filter whose sizer_ is gone.
TControlSizer::~TControlSizer()
{
    if (watched_) watched_->removeEventFilter(windowWatch_.get());
}

HResult TControlSizer::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == IViewDesignSupport::IID) {
        *obj = static_cast<IViewDesignSupport*>(this);
        return S_OK;
    }
    return Zuv::TControl::QueryInterface(iid, obj);
}

// Null when no control is set or the control is not a form; the sizing methods then return without
// doing anything.
Zuv::TCustomForm* TControlSizer::form() const { return dynamic_cast<Zuv::TCustomForm*>(control_.data()); }

IPtr<IViewDesignSupport> TControlSizer::ParentView() { return Supports<IViewDesignSupport>(Parent()); }

bool TControlSizer::IsView() { return GetIsView(); }

bool TControlSizer::withBackground() { return IsView() && features_ && DeviceSettings && DeviceSettings->Background; }

// Only the low seven bits of FormFactor are compared, so a factor with bit 0x80 set as well still
// counts as desktop. Without features the frame is treated as desktop too.
bool TControlSizer::desktop() const { return !features_ || (features_->FormFactor & 0x7F) == dffDesktop; }

void TControlSizer::bandsFromBorder()
{
    Zuv::TCustomForm* f = form();
    captionHeight_ = f ? CaptionBand(f->BorderStyle) : 0;
    bottomHeight_ = 0;
}

TOTADeviceLayout TControlSizer::layout() const
{
    return features_ ? features_->GetDeviceLayout(DeviceSettings ? DeviceSettings->Orientation : doPortrait)
                     : TOTADeviceLayout();
}

void TControlSizer::SetControl(TZuvObject* Value)
{
    if (Value == control_) return;
    // Must come before watched_ is overwritten, or the old window would keep reporting its sizes
    // here.
    if (watched_) watched_->removeEventFilter(windowWatch_.get());
    watched_ = nullptr;
    control_ = Value;
    if (!form()) return;
    if (form()->HasWindow()) {
        watched_ = &form()->Window();
        watched_->installEventFilter(windowWatch_.get());
    }
    // The order matters: the frame first takes its size from the new form, then the form is placed
    // in it. The other way round, the form could be forced to the size the frame had for the
    // previous one.
    ResizeContainer();
    ResizeControl();
}

void TControlSizer::SetDeviceFeatures(TDeviceFeatures* Value)
{
    features_ = Value;
    LoadBackground();
}

// The pictures belong to the orientation that layout() reads at the time of the call, so a change
// of orientation needs another call. No features or a failed load leaves a picture at size 0 by 0.
void TControlSizer::LoadBackground()
{
    background_.SetSize(0, 0);
    mask_.SetSize(0, 0);
    if (!features_) return;
    const TOTADeviceLayout l = layout();
    if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&background_, ExpandRootMacro(l.BackgroundImage)))
        background_.SetSize(0, 0);
    if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&mask_, ExpandRootMacro(l.MaskImage))) mask_.SetSize(0, 0);
}

// Fits the frame around the form. With a client area of 400 by 300, a Sizer of 8 by 8 and a
// caption band of 23, the desktop frame with background becomes 416 by 339; without background the
// band is dropped and the height is 316.
void TControlSizer::ResizeContainer()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const bool view = IsView();
    const double width = f->ClientWidth() + 2 * Sizer.x(), height = f->ClientHeight() + 2 * Sizer.y();
    // A frame that already fits is left alone, unless deviceChanged_ forces one pass; the flag is
    // used up by that pass.
    if (!deviceChanged_) {
        if (!view && Width() == width && Height() == height + captionHeight_) return;
        if (view && Width() == background_.Width() && Height() == background_.Height()) return;
    }
    resizeDisabled_ = true;
    deviceChanged_ = false;
    const QPointF p = Position.Point;
    if (!view || !features_ || !DeviceSettings || !DeviceSettings->Background) {
        captionHeight_ = bottomHeight_ = 0;
        SetBounds(p.x(), p.y(), width, height);
    } else if (!desktop()) {
        SetBounds(0, 0, background_.Width(), background_.Height());
    } else {
        bandsFromBorder();
        SetBounds(p.x(), p.y(), width, height + captionHeight_ + bottomHeight_);
    }
    resizeDisabled_ = false;
}

// The opposite of ResizeContainer: the form gets its place and size from the frame or from the
// device layout.
void TControlSizer::ResizeControl()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const QPointF p = Position.Point;
    const auto place = [f](double left, double top, double width, double height) {
        f->Left = int(std::lround(left));
        f->Top = int(std::lround(top));
        f->SetClientSize(int(std::lround(width)), int(std::lround(height)));
        moveWindow(*f);
    };
    if (IsView() && features_) {
        if (!DeviceSettings || !DeviceSettings->Background) {
            captionHeight_ = bottomHeight_ = 0;
            const TOTADeviceLayout l = layout();
            int width = l.Width, height = l.Height;
            // The bar takes its room from the form: a layout of 320 by 480 with a bar of 20 gives
            // 320 by 460 for top or bottom, 300 by 480 for left or right.
            if (DeviceSettings && DeviceSettings->Statusbar) {
                // Positions: 0 top, 1 bottom, 2 left, 3 right.
                if (l.StatusBarPosition <= 1) height -= l.StatusBarSize;
                else width -= l.StatusBarSize;
            }
            place(Sizer.x(), Sizer.y(), width, height);
        } else if (!desktop()) {
            ResizeDeviceStatusBar();
        } else {
            bandsFromBorder();
            // Undoes the sum in ResizeContainer: 416 by 339 with a Sizer of 8 and a band of 23
            // gives 400 by 300 again.
            place(Sizer.x(), Sizer.y(), Width() - 2 * Sizer.x(),
                  Height() - 2 * Sizer.y() - captionHeight_ - bottomHeight_);
        }
    } else {
        captionHeight_ = bottomHeight_ = 0;
        place(Sizer.x() + p.x(), Sizer.y() + p.y(), Width() - 2 * Sizer.x(), Height() - 2 * Sizer.y());
    }
    // Runs last so that the frame follows the client size the form reports now, which need not be
    // the one asked for.
    ResizeContainer();
    // During a mouse drag this stays quiet; MouseUp reports the whole drag once.
    if (Designer && !sizing_) Designer->Modified();
}

// Places the form in the screen area of the device picture. A bar at the top or left also shifts
// the form: top 60, height 480 and a top bar of 20 give top 80, height 460. A bar at the bottom or
// right only shortens it.
void TControlSizer::ResizeDeviceStatusBar()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const TOTADeviceLayout l = layout();
    int left = l.Left, top = l.Top, width = l.Width, height = l.Height;
    if (DeviceSettings && DeviceSettings->Statusbar) {
        switch (l.StatusBarPosition) {
        case 0: top += l.StatusBarSize; height -= l.StatusBarSize; break;
        case 1: height -= l.StatusBarSize; break;
        case 2: left += l.StatusBarSize; width -= l.StatusBarSize; break;
        default: width -= l.StatusBarSize; break;
        }
    }
    f->Left = int(std::lround(Position.X())) + left;
    f->Top = int(std::lround(Position.Y())) + top;
    f->SetClientSize(width, height);
    moveWindow(*f);
}

void TControlSizer::ApplyBorderStyle()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const QPointF p = Position.Point;
    const bool view = IsView();
    const bool background = DeviceSettings && DeviceSettings->Background;
    double width = f->ClientWidth() + 2 * Sizer.x(), height = f->ClientHeight() + 2 * Sizer.y();
    // A view without features, or one with background whose form factor is not above
    // dffFullScreen, matches no branch and keeps its bounds.
    if (view && features_ && background && (features_->FormFactor & 0x7F) > dffFullScreen) {
        ResizeDeviceStatusBar();
    } else if (view && features_ && !background) {
        captionHeight_ = 0;
        const TOTADeviceLayout l = layout();
        // The frame loses the bar's thickness when the bar is on and gains it when it is off: with
        // a bar of 20 at the top or bottom, a height of 476 becomes 456 or 496.
        const double bar = DeviceSettings && DeviceSettings->Statusbar ? -l.StatusBarSize : l.StatusBarSize;
        if (l.StatusBarPosition <= 1) height += bar;
        else width += bar;
        SetBounds(p.x(), p.y(), width, height);
    } else if (!view) {
        captionHeight_ = bottomHeight_ = 0;
        SetBounds(p.x(), p.y(), width, height);
    }
}

// Finds the grip under the mouse, in the frame's own coordinates. With a frame of 416 by 316 at
// position 0, 0 and a Sizer of 8, (410, 310) sizes both ways, (100, 310) the height, (410, 100)
// the width and (100, 100) nothing.
TSizeDimensions TControlSizer::GetSizeDimension(double X, double Y)
{
    const double w = Width(), h = Height();
    const QPointF p = Position.Point;
    const auto in = [X, Y](double left, double top, double right, double bottom) {
        return X >= left && X < right && Y >= top && Y < bottom;
    };
    if (in(w - Sizer.x(), h - Sizer.y(), w, h)) return sdWidth | sdHeight;
    if (in(Sizer.x() + p.x(), h - Sizer.y(), w - Sizer.x(), h)) return sdHeight;
    if (in(w - Sizer.x(), Sizer.y() + p.y(), w, h - Sizer.y())) return sdWidth;
    return 0;
}

QPoint TControlSizer::ControlPosition()
{
    const QPointF p = Position.Point;
    if (withBackground() && !desktop()) {
        const TOTADeviceLayout l = layout();
        const bool bar = DeviceSettings && DeviceSettings->Statusbar;
        // Only a bar at the left or top moves the form's corner.
        const int s = bar && l.StatusBarPosition == 2 ? l.StatusBarSize : 0;
        const int t = bar && l.StatusBarPosition == 0 ? l.StatusBarSize : 0;
        return {int(std::lround(l.Left + p.x() + s)), int(std::lround(l.Top + p.y() + t))};
    }
    int x = int(std::lround(Sizer.x() + p.x())), y = int(std::lround(Sizer.y() + p.y()));
    if (IsView() && (!features_ || !DeviceSettings || !DeviceSettings->Background)) {
        // The bands turn with the device, so the orientation decides which band lies above or to
        // the left of the form and pushes it along.
        switch (DeviceSettings ? DeviceSettings->Orientation : doPortrait) {
        case doPortrait: y += captionHeight_; break;
        case doUpsideDown: y += bottomHeight_; break;
        case doLandscapeLeft: x += bottomHeight_; break;
        default: x += captionHeight_; break;
        }
        return {x, y};
    }
    return {x, y + captionHeight_};
}

// Here the window's size is the given one. resizeDisabled_ keeps the new bounds from being turned
// back into a form size by ResizeControl.
void TControlSizer::ControlResized(int Width, int Height)
{
    resizeDisabled_ = true;
    const QPointF p = Position.Point;
    if (withBackground() && !desktop()) SetBounds(p.x(), p.y(), background_.Width(), background_.Height());
    else
        SetBounds(p.x(), p.y(), Width + 2 * Sizer.x(), Height + 2 * Sizer.y() + captionHeight_ + bottomHeight_);
    resizeDisabled_ = false;
}

void TControlSizer::WindowResized(QWidget& Window)
{
    Zuv::TCustomForm* f = form();
    if (!f || &Window != watched_) return;
    const QPoint at = ControlPosition();
    f->Left = at.x();
    f->Top = at.y();
    if (Window.pos() != at) Window.move(at);
    ControlResized(Window.width(), Window.height());
    // Asked last, when the frame already has the bounds its parent must make room for.
    if (IPtr<IScrollableForm> parent = Supports<IScrollableForm>(Parent())) parent->ResizeClientArea();
}

void TControlSizer::Resized()
{
    if (!resizeDisabled_) ResizeControl();
}

void TControlSizer::MouseDown(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y)
{
    Zuv::TControl::MouseDown(Button, Shift, X, Y);
    if (Button != Zuv::TMouseButton::Left || Locked) return;
    sizeDimensions_ = GetSizeDimension(X, Y);
    if (!sizeDimensions_) return;
    sizing_ = true;
    sized_ = false;
    // Distance from the pointer to the far edges, kept so that the edge does not jump to the
    // pointer: width 416 grabbed at X 410 gives 6, and a move to X 450 makes the width 456.
    offset_ = {Width() - X, Height() - Y};
    originalSize_ = {Width(), Height()};
}

void TControlSizer::MouseMove(Zuv::TShiftState Shift, double X, double Y)
{
    Zuv::TControl::MouseMove(Shift, X, Y);
    if (sizing_) {
        const double width = (sizeDimensions_ & sdWidth) ? X + offset_.x() : Width();
        const double height = (sizeDimensions_ & sdHeight) ? Y + offset_.y() : Height();
        SetBounds(Position.X(), Position.Y(), width, height);
        sized_ = true;
        return;
    }
    if (Locked) return;
    switch (GetSizeDimension(X, Y)) {
    case sdWidth: cursor_ = crSizeWE; break;
    case sdHeight: cursor_ = crSizeNS; break;
    case sdWidth | sdHeight: cursor_ = crSizeNWSE; break;
    default: cursor_ = crDefault; break;
    }
}

void TControlSizer::MouseUp(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y)
{
    Zuv::TControl::MouseUp(Button, Shift, X, Y);
    // A release without a grip held counts as a click on the frame, whichever button it was and
    // even when Locked.
    if (!sizing_) {
        if (OnSizerClick) OnSizerClick();
        return;
    }
    sizing_ = false;
    // A drag that ends at the size it began with is not reported as a change.
    if (sized_ && QPointF(Width(), Height()) != originalSize_) {
        if (Designer) Designer->Modified();
    }
    sized_ = false;
}

// ---- the view questions, asked of the parent --------------------------------------------

int TParentViewSupport::GetOrientation()
{
    // This and the methods below look up the parent view on every call, so a new parent counts at
    // once. Without one, questions get a fixed answer or an empty picture and the commands do
    // nothing.
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetOrientation() : 0;
}

QString TParentViewSupport::GetDeviceName()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetDeviceName() : QString();
}

bool TParentViewSupport::GetIsView()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v && v->GetIsView();
}

int TParentViewSupport::GetOSFamily()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetOSFamily() : 5;
}

bool TParentViewSupport::GetHasFixedSize()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v && v->GetHasFixedSize();
}

QImage TParentViewSupport::GetViewBackground()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetViewBackground() : QImage();
}

QImage TParentViewSupport::GetViewMask()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetViewMask() : QImage();
}

void TParentViewSupport::Rotate()
{
    if (IPtr<IViewDesignSupport> v = ParentView()) v->Rotate();
}

void TParentViewSupport::ToggleBackground()
{
    if (IPtr<IViewDesignSupport> v = ParentView()) v->ToggleBackground();
}

void TParentViewSupport::SetMasterStyle(int Value)
{
    if (IPtr<IViewDesignSupport> v = ParentView()) v->SetMasterStyle(Value);
}

int TParentViewSupport::GetMasterStyle()
{
    IPtr<IViewDesignSupport> v = ParentView();
    return v ? v->GetMasterStyle() : 0;
}

} // namespace ZuvControlSizer
