// The device frame around a designed form.
#include "mdformdesigner/ZuvControlSizer.h"

#include "hostcore/Folders.h"
#include "hostdesign/IDETheme.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

namespace ZuvControlSizer {

using ZuvDeviceDesignerTypes::TDeviceFeatures;

// Height of the caption band that bandsFromBorder reserves above the form. Styles without a case
// of their own share 16, among them the two that toolWindow() tests for.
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
    // The filter is installed only on a form's window, so the cast to QWidget holds. WindowResized
    // moves that window and sets the sizer's bounds; busy_ drops a Resize that arrives during this
    // work, which would otherwise start it again. The answer is false so that the window still
    // handles the event itself.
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

Zuv::TAlphaColor IDEBackgroundColor()
{
    // Loom keeps red in the low byte, ZUV blue.
    const auto c = std::uint32_t(kx::ideThemeColor(clThemeWindow));
    // Swaps the outer two bytes, keeps green and sets alpha to opaque: 0x00C08040 becomes
    // 0xFF4080C0.
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

TControlSizer::TControlSizer(TComponent* Owner) : Zuv::TControl(Owner), windowWatch_(new TWindowWatch(*this)) {}

// The watch holds a reference to this sizer, so it has to come off the window before the sizer is
// gone.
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

// Null both when no control is set and when the control is not a form, so callers test the result
// before using it.
Zuv::TCustomForm* TControlSizer::form() const { return dynamic_cast<Zuv::TCustomForm*>(control_.data()); }

IPtr<IViewDesignSupport> TControlSizer::ParentView() { return Supports<IViewDesignSupport>(Parent()); }

bool TControlSizer::IsView() { return GetIsView(); }

bool TControlSizer::withBackground() { return IsView() && features_ && DeviceSettings && DeviceSettings->Background; }

// The mask drops bit 7 before the comparison, so a form factor with 0x80 added compares like the
// plain one. Missing features count as desktop; code that must tell the two apart has to test
// features_ first, as PaintMode does.
bool TControlSizer::desktop() const { return !features_ || (features_->FormFactor & 0x7F) == dffDesktop; }

// Has to run before captionHeight_ is used in a desktop view's sizes. The border only ever yields
// a caption band; the bottom band becomes 0, also when there is no form.
void TControlSizer::bandsFromBorder()
{
    Zuv::TCustomForm* f = form();
    captionHeight_ = f ? CaptionBand(f->BorderStyle) : 0;
    bottomHeight_ = 0;
}

TOTADeviceLayout TControlSizer::layout() const
{
    // Without settings the portrait layout is used, and without features a default-constructed
    // one, so callers may read the result without testing either.
    return features_ ? features_->GetDeviceLayout(DeviceSettings ? DeviceSettings->Orientation : doPortrait)
                     : TOTADeviceLayout();
}

// The old window loses its watch before the control changes. A control that is not a form is kept
// but is neither watched nor sized. For a form, ResizeContainer first fits the sizer around the
// current client size, then ResizeControl puts the form in its place inside.
void TControlSizer::SetControl(TZuvObject* Value)
{
    if (Value == control_) return;
    if (watched_) watched_->removeEventFilter(windowWatch_.get());
    watched_ = nullptr;
    control_ = Value;
    if (!form()) return;
    if (form()->HasWindow()) {
        watched_ = &form()->Window();
        watched_->installEventFilter(windowWatch_.get());
    }
    ResizeContainer();
    ResizeControl();
}

void TControlSizer::SetDeviceFeatures(TDeviceFeatures* Value)
{
    features_ = Value;
    LoadBackground();
}

void TControlSizer::LoadBackground()
{
    // Both bitmaps are emptied first, so no picture of the previous device remains when there are
    // no features. A failed load also ends at 0 by 0, which Paint recognises as nothing to draw.
    background_.SetSize(0, 0);
    mask_.SetSize(0, 0);
    if (!features_) return;
    const TOTADeviceLayout l = layout();
    if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&background_, ExpandRootMacro(l.BackgroundImage)))
        background_.SetSize(0, 0);
    if (!ZuvDeviceDesignerTypes::LoadEncryptedImage(&mask_, ExpandRootMacro(l.MaskImage))) mask_.SetSize(0, 0);
}

// Fits the sizer around the form, the opposite direction to ResizeControl. With a Sizer of 6 by 6
// and a client area of 400 by 300 the bounds become 412 by 312; a desktop view with its background
// on and a Single border adds the 23 of the caption, giving 335 in height.
void TControlSizer::ResizeContainer()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const bool view = IsView();
    const double width = f->ClientWidth() + 2 * Sizer.x(), height = f->ClientHeight() + 2 * Sizer.y();
    // Bounds that already fit are left alone, unless deviceChanged_ asks for them to be set
    // regardless.
    if (!deviceChanged_) {
        if (!view && Width() == width && Height() == height + captionHeight_) return;
        if (view && Width() == background_.Width() && Height() == background_.Height()) return;
    }
    // Keeps Resized from calling ResizeControl for bounds that were just derived from the form;
    // ResizeControl ends in this method, so the two would call each other.
    resizeDisabled_ = true;
    deviceChanged_ = false;
    const QPointF p = Position.Point;
    if (!view || !features_ || !DeviceSettings || !DeviceSettings->Background) {
        captionHeight_ = bottomHeight_ = 0;
        SetBounds(p.x(), p.y(), width, height);
    } else if (!desktop()) {
        // With a device picture the sizer takes the picture's size and sits at the origin; the
        // form's size plays no part.
        SetBounds(0, 0, background_.Width(), background_.Height());
    } else {
        bandsFromBorder();
        SetBounds(p.x(), p.y(), width, height + captionHeight_ + bottomHeight_);
    }
    resizeDisabled_ = false;
}

// Sizes and places the form from the sizer's bounds or, in a device view, from the device layout.
// ResizeContainer then corrects the sizer's own bounds to match the result.
void TControlSizer::ResizeControl()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const QPointF p = Position.Point;
    // Rounds to whole pixels, because the form's place and client size are integers, and brings
    // the window along once Left and Top are set.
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
            // The status bar shortens the side it lies along: a 320 by 480 layout with a bar of 20
            // gives 320 by 460 for positions 0 and 1, and 300 by 480 for 2 and 3.
            if (DeviceSettings && DeviceSettings->Statusbar) {
                // Positions: 0 top, 1 bottom, 2 left, 3 right.
                if (l.StatusBarPosition <= 1) height -= l.StatusBarSize;
                else width -= l.StatusBarSize;
            }
            place(Sizer.x(), Sizer.y(), width, height);
        } else if (!desktop()) {
            ResizeDeviceStatusBar();
        } else {
            // The bands come first because the height below subtracts them. This undoes the sum in
            // ResizeContainer: 412 by 335 with a Sizer of 6 and a caption of 23 gives back 400 by
            // 300.
            bandsFromBorder();
            place(Sizer.x(), Sizer.y(), Width() - 2 * Sizer.x(),
                  Height() - 2 * Sizer.y() - captionHeight_ - bottomHeight_);
        }
    } else {
        captionHeight_ = bottomHeight_ = 0;
        // Outside a view, or without features, the sizer's own Position is added to the form's
        // place; the two place calls above leave it out.
        place(Sizer.x() + p.x(), Sizer.y() + p.y(), Width() - 2 * Sizer.x(), Height() - 2 * Sizer.y());
    }
    ResizeContainer();
    // During a drag each mouse move comes through here, so the report waits for MouseUp, which
    // makes it once.
    if (Designer && !sizing_) Designer->Modified();
}

// Puts the form on the screen area of the device picture, less the status bar. ControlPosition
// computes the same corner for the window and has to stay in step with this.
void TControlSizer::ResizeDeviceStatusBar()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const TOTADeviceLayout l = layout();
    int left = l.Left, top = l.Top, width = l.Width, height = l.Height;
    if (DeviceSettings && DeviceSettings->Statusbar) {
        // A bar at the top or left moves the form as well as shrinking it; one at the bottom or
        // right only shrinks it. With a screen at top 60, height 480 and a bar of 20, position 0
        // gives top 80 and height 460, position 1 keeps top 60 with height 460.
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
        default: width -= l.StatusBarSize; break;
        }
    }
    f->Left = int(std::lround(Position.X())) + left;
    f->Top = int(std::lround(Position.Y())) + top;
    f->SetClientSize(width, height);
    moveWindow(*f);
}

// Refits the frame from the form's current client size. A view without features, or one with a
// background and a form factor up to dffFullScreen, matches no branch and keeps its bounds.
void TControlSizer::ApplyBorderStyle()
{
    Zuv::TCustomForm* f = form();
    if (!f) return;
    const QPointF p = Position.Point;
    const bool view = IsView();
    const bool background = DeviceSettings && DeviceSettings->Background;
    double width = f->ClientWidth() + 2 * Sizer.x(), height = f->ClientHeight() + 2 * Sizer.y();
    if (view && features_ && background && (features_->FormFactor & 0x7F) > dffFullScreen) {
        ResizeDeviceStatusBar();
    } else if (view && features_ && !background) {
        captionHeight_ = 0;
        const TOTADeviceLayout l = layout();
        // The bar is taken off the current size when shown and added when hidden. With a client
        // height of 480, a Sizer of 6 and a bar of 20 the height is 472 with the bar and 512
        // without.
        const double bar = DeviceSettings && DeviceSettings->Statusbar ? -l.StatusBarSize : l.StatusBarSize;
        if (l.StatusBarPosition <= 1) height += bar;
        else width += bar;
        SetBounds(p.x(), p.y(), width, height);
    } else if (!view) {
        captionHeight_ = bottomHeight_ = 0;
        SetBounds(p.x(), p.y(), width, height);
    }
}

// Tells which sides a drag from this point would change; 0 means no sizing. For a 412 by 312 sizer
// at position 0, 0 with a Sizer of 6, the point 408, 308 answers both sides, 200, 308 the height
// and 408, 100 the width. The whole edge strip counts, not just the painted grip.
TSizeDimensions TControlSizer::GetSizeDimension(double X, double Y)
{
    const double w = Width(), h = Height();
    const QPointF p = Position.Point;
    // Left and top edges belong to the area, right and bottom ones do not, so adjoining areas
    // never both claim a point.
    const auto in = [X, Y](double left, double top, double right, double bottom) {
        return X >= left && X < right && Y >= top && Y < bottom;
    };
    if (in(w - Sizer.x(), h - Sizer.y(), w, h)) return sdWidth | sdHeight;
    if (in(Sizer.x() + p.x(), h - Sizer.y(), w - Sizer.x(), h)) return sdHeight;
    if (in(w - Sizer.x(), Sizer.y() + p.y(), w, h - Sizer.y())) return sdWidth;
    return 0;
}

// Where the form's window belongs for the current device and bands; WindowResized moves the window
// back here.
QPoint TControlSizer::ControlPosition()
{
    const QPointF p = Position.Point;
    if (withBackground() && !desktop()) {
        const TOTADeviceLayout l = layout();
        const bool bar = DeviceSettings && DeviceSettings->Statusbar;
        // Only a bar at the left or top moves the corner. A screen at 20, 60 with a bar of 20 on
        // top puts the window at 20, 80 when the sizer is at 0, 0.
        const int s = bar && l.StatusBarPosition == 2 ? l.StatusBarSize : 0;
        const int t = bar && l.StatusBarPosition == 0 ? l.StatusBarSize : 0;
        return {int(std::lround(l.Left + p.x() + s)), int(std::lround(l.Top + p.y() + t))};
    }
    int x = int(std::lround(Sizer.x() + p.x())), y = int(std::lround(Sizer.y() + p.y()));
    if (IsView() && (!features_ || !DeviceSettings || !DeviceSettings->Background)) {
        // The bands shift y in the upright orientations and x in the sideways ones. Both are 0
        // once ResizeControl has run for such a view, so the switch then changes nothing.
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

// Takes the sizer's bounds from a window size given from outside. resizeDisabled_ keeps the new
// bounds from sizing the form in turn. With a device picture the given size is ignored and the
// picture's size holds.
void TControlSizer::ControlResized(int Width, int Height)
{
    resizeDisabled_ = true;
    const QPointF p = Position.Point;
    if (withBackground() && !desktop()) SetBounds(p.x(), p.y(), background_.Width(), background_.Height());
    else SetBounds(p.x(), p.y(), Width + 2 * Sizer.x(), Height + 2 * Sizer.y() + captionHeight_ + bottomHeight_);
    resizeDisabled_ = false;
}

void TControlSizer::WindowResized(QWidget& Window)
{
    Zuv::TCustomForm* f = form();
    // A Resize from any window but the watched one is dropped, as is one that comes when there is
    // no form.
    if (!f || &Window != watched_) return;
    const QPoint at = ControlPosition();
    f->Left = at.x();
    f->Top = at.y();
    if (Window.pos() != at) Window.move(at);
    ControlResized(Window.width(), Window.height());
    // Comes last, since the scrolling parent measures its client area against the bounds just set.
    if (IPtr<IScrollableForm> parent = Supports<IScrollableForm>(Parent())) parent->ResizeClientArea();
}

void TControlSizer::Resized()
{
    // Bounds set from outside, or by a drag in MouseMove, drive the form's size. Those the sizer
    // derived from the form itself come with resizeDisabled_ set and stop here.
    if (!resizeDisabled_) ResizeControl();
}

void TControlSizer::MouseDown(Zuv::TMouseButton Button, Zuv::TShiftState Shift, double X, double Y)
{
    Zuv::TControl::MouseDown(Button, Shift, X, Y);
    if (Button != Zuv::TMouseButton::Left || Locked) return;
    // Nothing below runs unless the press hits a sizing area, so sizing_ is never set with empty
    // dimensions.
    sizeDimensions_ = GetSizeDimension(X, Y);
    if (!sizeDimensions_) return;
    sizing_ = true;
    sized_ = false;
    // The distance from the pointer to the far edges keeps the edge from jumping to the pointer. A
    // press at X 408 on a width of 412 stores 4, so a move to X 450 gives a width of 454.
    offset_ = {Width() - X, Height() - Y};
    originalSize_ = {Width(), Height()};
}

void TControlSizer::MouseMove(Zuv::TShiftState Shift, double X, double Y)
{
    Zuv::TControl::MouseMove(Shift, X, Y);
    if (sizing_) {
        // A side that is not being dragged keeps its current size, whatever the pointer does along
        // it.
        const double width = (sizeDimensions_ & sdWidth) ? X + offset_.x() : Width();
        const double height = (sizeDimensions_ & sdHeight) ? Y + offset_.y() : Height();
        SetBounds(Position.X(), Position.Y(), width, height);
        sized_ = true;
        return;
    }
    // The cursor follows the same areas that MouseDown tests, so it shows what a press would do.
    // While Locked it keeps its last value.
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
    // A release that ends no drag counts as a click on the sizer, whichever button it was.
    if (!sizing_) {
        if (OnSizerClick) OnSizerClick();
        return;
    }
    sizing_ = false;
    // Only a drag that ends at another size than it began with is reported; pulling the edge back
    // to where it was leaves the design unmodified.
    if (sized_ && QPointF(Width(), Height()) != originalSize_) {
        if (Designer) Designer->Modified();
    }
    sized_ = false;
}

// ---- the view questions, asked of the parent --------------------------------------------

int TParentViewSupport::GetOrientation()
{
    // The parent is looked up anew on each call, so a changed parent is noticed at once. Without a
    // view there, the questions fall back to a fixed neutral answer.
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
    // The fallback is 5 here, unlike the 0 of GetOrientation and GetMasterStyle.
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
    // Commands to the view do nothing when the parent offers none.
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

// ---- painting ------------------------------------------------------------------------

namespace {

constexpr Zuv::TAlphaColor kLightGray = 0xFFD3D3D3, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGray = 0xFF808080,
                           kDarkGray = 0xFFA9A9A9, kDarkRed = 0xFF8B0000, kRed = 0xFFFF0000, kOrange = 0xFFFF8C00,
                           kGreen = 0xFF008000, kSilver = 0xFFC0C0C0, kBlue = 0xFF0000FF;

// Sets the canvas's shared fill and stroke, dash included, and restores nothing. Callers that
// change Fill.Color afterwards call it again before the next shape that needs the plain pair.
void solid(Zuv::TCanvas& Canvas, Zuv::TAlphaColor FillColor, Zuv::TAlphaColor StrokeColor,
           Zuv::TStrokeDash Dash = Zuv::TStrokeDash::Solid)
{
    Canvas.Fill.Kind = Zuv::TBrushKind::Solid;
    Canvas.Fill.Color = FillColor;
    Canvas.Stroke.Kind = Zuv::TBrushKind::Solid;
    Canvas.Stroke.Color = StrokeColor;
    Canvas.Stroke.Thickness = 1;
    Canvas.Stroke.Dash = Dash;
}

bool toolWindow(const Zuv::TCustomForm& Form)
{
    return Form.BorderStyle == Zuv::TFormBorderStyle::ToolWindow
           || Form.BorderStyle == Zuv::TFormBorderStyle::SizeToolWin;
}

} // namespace

TPaintMode TControlSizer::PaintMode()
{
    // The order matters: a missing background wins over missing features, and features must be
    // tested before desktop(), which would count their absence as desktop.
    if (!IsView() || !DeviceSettings || !DeviceSettings->Background) return TPaintMode::ThinFrame;
    if (!features_) return TPaintMode::CustomDevice;
    return desktop() ? TPaintMode::WindowFrame : TPaintMode::DeviceImage;
}

// Paints the corner, right and bottom grips. Moved pushes them out by 1 to sit on the thin frame,
// whose outer rectangle is 1 larger than the sizer on each side.
void TControlSizer::paintGrips(Zuv::TCanvas& Canvas, bool Moved)
{
    if (Locked) return;
    const double w = Width(), h = Height(), sx = Sizer.x(), sy = Sizer.y();
    const double m = Moved ? 1 : 0;
    solid(Canvas, kWhite, kBlack);
    const QRectF grips[] = {
        QRectF(QPointF(w - sx, h - sy), QPointF(w, h)).translated(m, m),
        QRectF(QPointF(w - sx, std::ceil(h / 2 - sy / 2)), QPointF(w, std::ceil(h / 2 + sy / 2))).translated(m, 0),
        QRectF(QPointF(std::ceil(w / 2 - sx / 2), h - sy), QPointF(std::ceil(w / 2 + sx / 2), h)).translated(0, m),
    };
    for (const QRectF& g : grips) {
        // Half a pixel inwards puts a line of thickness 1 on whole pixels and keeps it inside the
        // grip.
        const QRectF r = g.adjusted(0.5, 0.5, -0.5, -0.5);
        Canvas.FillRect(r, 0, 0, 1.0);
        Canvas.DrawRect(r, 0, 0, 1.0);
    }
}

void TControlSizer::paintWindowFrame(Zuv::TCanvas& Canvas, Zuv::TCustomForm& Form)
{
    const double w = Width(), h = Height(), sx = Sizer.x(), sy = Sizer.y();
    const int family = features_ ? int(features_->OSFamily) : 0;
    const bool captioned = Form.BorderStyle != Zuv::TFormBorderStyle::None;
    // Only a captioned window of a family other than 0 gets rounded corners.
    const double radius = captioned && family != 0 ? 6 : 0;
    solid(Canvas, kLightGray, IDEBackgroundColor(), Zuv::TStrokeDash::Dash);
    const QRectF body = LocalRect();
    Canvas.FillRect(body, radius, radius, 0.9);
    Canvas.DrawRect(body, radius, radius, 0.9);
    if (captioned) {
        const QRectF c = QRectF(0, 0, w, sy + captionHeight_).adjusted(5, 2, -5, -2);
        Canvas.Font.Style = Zuv::fsBold;
        Canvas.Fill.Color = kBlack;
        // Family 1 has a centred caption and round buttons at the left; the others have a leading
        // caption and boxes at the right.
        if (family == 1) {
            Canvas.FillText(c, Form.Caption, false, 1.0, 0, Zuv::TTextAlign::Center);
            const double ew = 1.7 * sx, eh = 1.7 * sy;
            const double top = c.center().y() - eh / 2;
            const struct {
                Zuv::TAlphaColor color;
                double opacity;
            } buttons[] = {{toolWindow(Form) ? kGray : kRed, 0.4}, {kOrange, 0.45}, {kGreen, 0.4}};
            // A tool window shows just the first button, in gray instead of red. With sx at 6 the
            // buttons are 10.2 wide and start 6, 24 and 42 from the caption's left edge.
            const int count = toolWindow(Form) ? 1 : 3;
            for (int i = 0; i < count; ++i) {
                Canvas.Fill.Color = buttons[i].color;
                Canvas.FillEllipse(QRectF(c.left() + sx + i * 3 * sx, top, ew, eh).translated(0.5, 0.5),
                                   buttons[i].opacity);
            }
        } else {
            Canvas.FillText(c.adjusted(sx, 0, 0, 0), Form.Caption, false, 1.0, 0, Zuv::TTextAlign::Leading);
            const QRectF b = c.adjusted(0, sy, 0, -sy);
            // The box is 6 * sx - 2 wide and its copies step left by 6 * sx, which leaves gaps of
            // 2: at sx 6 they are 34 wide and 36 apart.
            const QRectF close(QPointF(b.right() - 6 * sx, body.top() + 1), QPointF(b.right() - 2, b.bottom() + 2));
            Canvas.Fill.Color = kDarkRed;
            Canvas.FillRect(close, 3, 3, 0.3);
            if (!toolWindow(Form)) {
                Canvas.Fill.Color = kGray;
                for (int i = 1; i <= 2; ++i) Canvas.FillRect(close.translated(-6 * sx * i, 0), 3, 3, 0.4);
            }
        }
        Canvas.Font.Style = 0;
    }
    // Ends the dashed stroke and the button colours before the line around the client area is
    // drawn.
    solid(Canvas, kLightGray, kDarkGray);
    Canvas.DrawRect(QRectF(QPointF(sx, sy + captionHeight_), QPointF(w - sx, h - sy - bottomHeight_)), 0, 0, 1.0);
    paintGrips(Canvas, false);
}

void TControlSizer::paintCustomDevice(Zuv::TCanvas& Canvas, Zuv::TCustomForm& Form)
{
    const double w = Width(), h = Height(), sx = Sizer.x(), sy = Sizer.y();
    solid(Canvas, kBlack, kBlack, Zuv::TStrokeDash::Dash);
    Canvas.FillRect(LocalRect(), 6, 6, 0.9);
    Canvas.DrawRect(LocalRect(), 6, 6, 0.9);
    // The caption on the side that is up, turned with the device.
    const int orientation = DeviceSettings ? int(DeviceSettings->Orientation) : 0;
    // Indexed by orientation; the clamp below keeps other values inside the table.
    static const double kTurn[] = {0, 180, 90, 270};
    const bool sideways = orientation >= 2;
    const double along = sideways ? h : w;
    QTransform turn;
    // The last call acts first on a point: the turned rectangle is centred on the origin, rotated,
    // then moved to the sizer's middle. For 300 by 500 at orientation 2, along is 500, and the
    // caption's ends 0, 0 and 500, 0 land on 300, 0 and 300, 500, down the right side.
    turn.translate(w / 2, h / 2);
    turn.rotate(kTurn[std::clamp(orientation, 0, 3)]);
    turn.translate(-along / 2, -(sideways ? w : h) / 2);
    const QTransform saved = Canvas.Matrix();
    // The turn applies first and the canvas's own matrix after it, so the drawing stays where the
    // sizer lies on the canvas.
    Canvas.SetMatrix(turn * saved);
    Canvas.Fill.Color = kWhite;
    Canvas.Font.Size = std::max(1.0, sy);
    Canvas.FillText(QRectF(0, 0, along, sy), Form.Caption, false, 1.0, 0, Zuv::TTextAlign::Center);
    Canvas.Font.Size = 12;
    // The home button in the middle of the band below the screen.
    const double bw = (sideways ? w : h) - sy;
    Canvas.Fill.Color = kGray;
    Canvas.FillEllipse(QRectF(along / 2 - sy / 2, bw, sy, sy), 0.8);
    Canvas.Fill.Color = kSilver;
    Canvas.FillRect(QRectF(along / 2 - sy / 4, bw + sy / 4, sy / 2, sy / 2), 3, 3, 0.4);
    // The screen outline and the grip below use unturned coordinates, so the matrix must be back
    // before them.
    Canvas.SetMatrix(saved);
    solid(Canvas, kBlack, kBlack);
    Canvas.DrawRect(QRectF(QPointF(sx, sy), QPointF(w - sx, h - sy)), 0, 0, 1.0);
    if (!Locked) {
        solid(Canvas, kWhite, kBlue);
        const QRectF g = QRectF(QPointF(w - sx, h - sy), QPointF(w, h)).adjusted(0.5, 0.5, -0.5, -0.5);
        Canvas.FillRect(g, 0, 0, 1.0);
        Canvas.DrawRect(g, 0, 0, 1.0);
    }
}

void TControlSizer::Paint(Zuv::TCanvas& Canvas)
{
    Zuv::TCustomForm* f = form();
    if (!ShowSizer || !f) return;
    switch (PaintMode()) {
    case TPaintMode::ThinFrame: {
        solid(Canvas, kLightGray, IDEBackgroundColor());
        // Drawn 1 outside the sizer's bounds on each side, which is why paintGrips is called with
        // Moved set.
        const QRectF outer = LocalRect().adjusted(-1, -1, 1, 1);
        Canvas.FillRect(outer, 0, 0, 1.0);
        Canvas.DrawRect(outer, 0, 0, 1.0);
        Canvas.DrawRect(
            LocalRect().adjusted(-0.5, -0.5, 0.5, 0.5).adjusted(Sizer.x(), Sizer.y(), -Sizer.x(), -Sizer.y()), 0, 0,
            1.0);
        paintGrips(Canvas, true);
        break;
    }
    case TPaintMode::DeviceImage:
        // The picture is drawn unscaled, matching the bounds ResizeContainer takes from it;
        // nothing is drawn when its load failed.
        if (!background_.IsEmpty())
            Canvas.DrawBitmap(background_, QRectF(0, 0, background_.Width(), background_.Height()),
                              QRectF(0, 0, background_.Width(), background_.Height()), 1.0);
        break;
    case TPaintMode::WindowFrame: paintWindowFrame(Canvas, *f); break;
    case TPaintMode::CustomDevice: paintCustomDevice(Canvas, *f); break;
    }
}

} // namespace ZuvControlSizer
