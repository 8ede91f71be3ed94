// The form screen-position display.
#include "mdformdesigner/ZuvFormPositioner.h"

#include "MdFormDesignerLog.h"

#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ZuvFormPositioner {

namespace {

constexpr Zuv::TAlphaColor kTitleBar = 0xFF000080;
constexpr Zuv::TAlphaColor kDimmed = 0xFF808080;
const QString kWallpaperKey = rkBaseRegKey + QStringLiteral("\\Form Designer");

// The zoom animation of the screen's width and the clock that ticks it
// (both the screen's children: they go with it).
QPointer<Zuv::TFloatAnimation> gZoom;
QPointer<QTimer> gZoomClock;
QElapsedTimer gZoomElapsed;

// The screen is asked for only when a QGuiApplication runs. The fixed fallback keeps the size
// above zero, which matters because the display's proportions are divided by it.
QSize primaryMonitor()
{
    QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}

// The desktop's plain colour.
Zuv::TAlphaColor desktopColour()
{
    const QColor c = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                         ? QGuiApplication::palette().color(QPalette::Window)
                         : QColor(0x3A, 0x6E, 0xA5);
    // Packs the channels as alpha, red, green, blue. The fallback colour 3A, 6E, A5 becomes
    // FF3A6EA5, fully opaque.
    return 0xFF000000u | (Zuv::TAlphaColor(c.red()) << 16) | (Zuv::TAlphaColor(c.green()) << 8) | c.blue();
}

// A missing setting gives an empty path, which LoadDesktopWallpaper treats as plain colour. Longer
// texts are cut to 260 characters.
QString wallpaperFile()
{
    const std::optional<kx::SettingsValue> v =
        kx::SettingsStore::instance().value(kWallpaperKey, QStringLiteral("DesktopWallpaper"));
    return v ? v->text.left(260) : QString();
}

bool virtualScreenOption()
{
    IPtr<IOTAServices> services = Supports<IOTAServices>(KestrixIDEServices());
    IPtr<IOTAEnvironmentOptions> options =
        services ? services->GetEnvironmentOptions() : IPtr<IOTAEnvironmentOptions>();
    return options && options->GetOptionValue(QStringLiteral("VirtualScreenPosition")).toBool();
}

// The one display that TFormPositioner makes. Its destructor resets this pointer, so it does not
// dangle even when a parent deletes the display.
TVirtualScreen* gScreen = nullptr;

} // namespace

// ---- TFormShape -------------------------------------------------------------------

TFormShape::TFormShape(TVirtualScreen* Screen) : Zuv::TShape(Screen)
{
    SetParent(Screen);
    HitTest = true;
    Stored = false;
}

// Renders the form at its full client size and leaves the shrinking to Paint. The size is kept at
// 1 by 1 or more, and a form that is not a TForm stays a white page.
void TFormShape::UpdateThumbnail()
{
    if (!form_) return;
    thumbnail_.SetSize(std::max(1, form_->ClientWidth()), std::max(1, form_->ClientHeight()));
    thumbnail_.Clear(Zuv::TAlphaColors::White);
    if (auto* form = dynamic_cast<Zuv::TForm*>(form_.data())) form->PaintToBitmap(thumbnail_);
}

void TFormShape::Paint(Zuv::TCanvas& canvas)
{
    // Painted from back to front: the thumbnail, the shape's own outline, the title bar strip over
    // the top, and for forms not being designed a grey veil over everything.
    const double t = TitleBarHeight;
    if (!thumbnail_.IsEmpty())
        canvas.DrawBitmap(thumbnail_, Zuv::TRectF(0, 0, thumbnail_.Width(), thumbnail_.Height()),
                          Zuv::TRectF(QPointF(1, 2), QPointF(Width() + 2, Height() + 1 + t)), 1.0);
    TShape::Paint(canvas);
    canvas.Fill.Kind = Zuv::TBrushKind::Solid;
    canvas.Fill.Color = kTitleBar;
    canvas.FillRect(Zuv::TRectF(0, 0, Width(), t), 0, 0, 1.0);
    if (!DesignedForm) {
        canvas.Fill.Color = kDimmed;
        canvas.FillRect(LocalRect(), 0, 0, 0.6);
    }
}

// ---- TVirtualScreen ------------------------------------------------------------------

TVirtualScreen::TVirtualScreen(TComponent* Owner, QSize MonitorSize)
    : Zuv::TImage(Owner), monitor_(MonitorSize.isEmpty() ? primaryMonitor() : MonitorSize)
{
    SetName(QStringLiteral("VirtualDisplay"));
    ClipChildren = true;
    Stored = false;
    // Both sizes keep the monitor's proportions. A 1920 by 1080 monitor gives 64 by 36 collapsed
    // and 256 by 144 expanded.
    original_ = QSizeF(64, 64.0 * monitor_.height() / monitor_.width());
    expanded_ = QSizeF(256, 256.0 * monitor_.height() / monitor_.width());
    timer_ = new Zuv::TTimer(this);
    timer_->SetInterval(500);
    timer_->SetEnabled(false);
    // The cursor position is converted to the parent's coordinates, because CheckCollapse compares
    // it with the display's position there. The timer runs only while the display is expanded.
    timer_->TimerEvent = [this](TComponent*) { CheckCollapse(ScreenToLocal(QCursor::pos()) + Position.Point); };
    SetSize(original_.width(), original_.height());
}

TVirtualScreen::~TVirtualScreen()
{
    if (gScreen == this) gScreen = nullptr;
}

QString TVirtualScreen::Hint() const { return buttonMode_ ? QStringLiteral("Form Screen Position") : QString(); }

// Returns a copy of the list, so callers may delete shapes or change their stacking while they
// walk it.
QList<TFormShape*> TVirtualScreen::Shapes() const
{
    QList<TFormShape*> shapes;
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* s = dynamic_cast<TFormShape*>(Children(i))) shapes << s;
    return shapes;
}

TFormShape* TVirtualScreen::AddForm(Zuv::TCustomForm* Form, bool DesignedForm)
{
    auto* shape = new TFormShape(this);
    try {
        AdjustShape(Form, shape);
        shape->SetForm(Form);
        shape->DesignedForm = DesignedForm;
        shape->UpdateThumbnail();
        shape->Visible = true;
        if (!DesignedForm) shape->SendToBack();
    } catch (...) {
        // The shape is already a child of the display at this point, so without the delete a
        // half-prepared one would remain visible to Shapes.
        delete shape;
        throw;
    }
    return shape;
}

// Marks the shapes of Form as designed and puts them in front. The mark also decides which shape
// can be dragged and which is painted dimmed.
void TVirtualScreen::ActivateForm(Zuv::TCustomForm* Form)
{
    for (TFormShape* s : Shapes()) {
        s->DesignedForm = s->Form() == Form;
        if (s->DesignedForm) s->BringToFront();
        else s->SendToBack();
    }
}

// Drops the shapes whose form has died and fits the others to the present scale. Only the shape of
// DesignerRoot is drawn anew, so null moves shapes without the cost of painting forms.
void TVirtualScreen::UpdateShapes(TComponent* DesignerRoot)
{
    for (TFormShape* s : Shapes()) {
        if (!s->Form()) {
            delete s; // its form went
            continue;
        }
        AdjustShape(s->Form(), s);
        if (DesignerRoot && s->Form() == DesignerRoot) s->UpdateThumbnail();
    }
}

// Scales monitor coordinates to the display. With 64 by 36 for 1920 by 1080, a form at 480, 270
// with a client area of 960 by 540 gets title bar 2, left 16, top 9, right 50 and bottom 30, so a
// shape of 34 by 21. Expanded to 256 by 144, the title bar becomes 8.
void TVirtualScreen::AdjustShape(Zuv::TCustomForm* Form, TFormShape* Shape)
{
    if (!Form || !Shape) return;
    const double w = Width(), h = Height(), mw = monitor_.width(), mh = monitor_.height();
    const int t = int(std::trunc(2 * h / original_.height()));
    const int left = int(std::trunc(Form->Left * w / mw));
    const int top = int(std::trunc(Form->Top * h / mh));
    const int right = int(std::trunc(w * Form->ClientWidth() / mw + left + 2));
    const int bottom = int(std::trunc(h * Form->ClientHeight() / mh + top + 1 + t));
    Shape->TitleBarHeight = t;
    Shape->SetBounds(left, top, right - left, bottom - top);
}

// W and H are the size to take, not the present one, and 8 pixels stay free to the parent's edges.
// In a parent of 800 by 600, a 64 by 36 display anchored bottom right lands at 728, 556.
void TVirtualScreen::AdjustAnchorPosition(double W, double H)
{
    double pw = 0, ph = 0;
    if (auto* parent = dynamic_cast<Zuv::TControl*>(Parent())) {
        pw = parent->Width();
        ph = parent->Height();
    } else if (auto* form = dynamic_cast<Zuv::TCustomForm*>(Parent())) {
        pw = form->ClientWidth();
        ph = form->ClientHeight();
    }
    const bool right = AnchorPoint == apTopRight || AnchorPoint == apBottomRight;
    const bool bottom = AnchorPoint == apBottomLeft || AnchorPoint == apBottomRight;
    SetBounds(right ? pw - W - 8 : 8, bottom ? ph - H - 8 : 8, W, H);
}

// Switches between collapsed and expanded. CheckCollapse calls it too, so it must run only when a
// change of state is wanted. The timer goes on after zooming in and off before zooming out.
void TVirtualScreen::Click()
{
    buttonMode_ = !buttonMode_;
    if (!buttonMode_) {
        if (OnZoomIn) OnZoomIn(this);
        timer_->SetEnabled(true);
    } else {
        timer_->SetEnabled(false);
        if (OnZoomOut) OnZoomOut(this);
    }
}

void TVirtualScreen::CheckCollapse(const QPointF& MouseInParent)
{
    if (buttonMode_ || mouseDown_) return;
    // The 8 pixel margin lets the mouse stray slightly past the edge without collapsing the
    // display.
    const QRectF grown = QRectF(Position.X(), Position.Y(), Width(), Height()).adjusted(-8, -8, 8, 8);
    if (!grown.contains(MouseInParent)) Click();
}

void TVirtualScreen::Resized()
{
    // The handler puts the display back into its corner first; then the shapes are fitted to the
    // new size. This runs for each step of the zoom, hence no new thumbnails.
    if (OnResize) OnResize(this);
    UpdateShapes(nullptr);
}

void TVirtualScreen::ShapeMouseDown(TFormShape* Shape, const QPointF& Point)
{
    if (!Shape || !Shape->DesignedForm) return;
    Shape->BringToFront();
    mouseDown_ = true;
    // The grab point within the shape; ShapeMouseMove keeps this same point under the mouse.
    offset_ = Point;
    moved_ = false;
}

// The reverse of the scaling in AdjustShape. A shape at x 16 in a 64 wide display puts the form at
// 480 on a 1920 wide monitor, so one pixel here moves the form by 30.
void TVirtualScreen::placeForm(TFormShape* Shape)
{
    if (Zuv::TCustomForm* form = Shape->Form()) {
        form->Left = int(std::trunc(monitor_.width() * Shape->Position.X() / Width()));
        form->Top = int(std::trunc(monitor_.height() * Shape->Position.Y() / Height()));
    }
}

void TVirtualScreen::ShapeMouseMove(TFormShape* Shape, const QPointF& Point)
{
    if (!mouseDown_ || !Shape || !Shape->DesignedForm) return;
    const QPointF moved = Shape->Position.Point + (Point - offset_);
    // The inner max keeps the upper bound from falling below zero when the shape is larger than
    // the display; std::clamp requires ordered bounds.
    const double x = std::clamp(moved.x(), 0.0, std::max(0.0, Width() - Shape->Width()));
    const double y = std::clamp(moved.y(), 0.0, std::max(0.0, Height() - Shape->Height()));
    Shape->SetBounds(x, y, Shape->Width(), Shape->Height());
    placeForm(Shape);
    moved_ = true;
}

void TVirtualScreen::ShapeMouseUp(TFormShape* Shape, const QPointF&)
{
    if (!mouseDown_ || !Shape) return;
    placeForm(Shape);
    // The drag is over before OnFormMoved runs, so its code no longer meets a drag in progress.
    // The handler is called once for a drag, and not for a mere click.
    mouseDown_ = false;
    if (moved_ && OnFormMoved) OnFormMoved(this);
    moved_ = false;
}

void TVirtualScreen::LoadDesktopWallpaper()
{
    const QString file = wallpaperFile();
    const QFileInfo info(file);
    const QDateTime date = !file.isEmpty() && info.exists() ? info.lastModified() : QDateTime();
    // Activate comes here each time, so nothing is redrawn while path and date are unchanged. A
    // missing file has a null date, so its later appearance counts as a change.
    if (desktopDrawn_ && file == desktopPath_ && date == desktopDate_) return;
    // Recorded before the picture is loaded: one that cannot be read is not tried again until its
    // path or date changes.
    desktopDrawn_ = true;
    desktopPath_ = file;
    desktopDate_ = date;
    // The bitmap has the expanded size, so the collapsed display shrinks it and the expanded one
    // needs no enlarging.
    Bitmap.SetSize(int(std::round(expanded_.width())), int(std::round(expanded_.height())));
    Bitmap.Clear(desktopColour());
    WrapMode = Zuv::TImageWrapMode::Stretch;
    if (file.isEmpty()) return;
    try {
        Zuv::TBitmap picture;
        picture.LoadFromFile(file);
        Zuv::TCanvas& canvas = Bitmap.Canvas();
        canvas.BeginScene();
        canvas.DrawBitmap(picture, Zuv::TRectF(0, 0, picture.Width(), picture.Height()),
                          Zuv::TRectF(0, 0, Bitmap.Width(), Bitmap.Height()), 1.0);
        canvas.EndScene();
    } catch (const Exception& e) {
        // The plain colour stays.
        qCDebug(lcMdFormDesigner) << "wallpaper not drawn:" << e.Message();
    }
}

// ---- TFormPositioner ---------------------------------------------------------------

void TFormPositioner::Initialize() {}

void TFormPositioner::Finalize()
{
    delete gScreen;
    gScreen = nullptr;
}

// Makes the display on first need, if the option allows it. Once it exists the option is no longer
// asked, so callers may use gScreen whenever this returns true.
bool TFormPositioner::EnsureVirtualDisplay()
{
    if (gScreen) return true;
    if (!virtualScreenOption()) return false;
    gScreen = new TVirtualScreen;
    gScreen->OnResize = [](TComponent*) {
        // Passing the display its own size changes only its position, so this does not set off
        // another resize.
        if (gScreen) gScreen->AdjustAnchorPosition(gScreen->Width(), gScreen->Height());
    };
    gScreen->OnZoomIn = [](TComponent*) { ZoomIn(); };
    gScreen->OnZoomOut = [](TComponent*) { ZoomOut(); };
    gZoom = new Zuv::TFloatAnimation(gScreen);
    gZoom->SetParent(gScreen);
    gZoom->Stored = false;
    gZoom->PropertyName = QStringLiteral("Size.Width");
    gZoom->Duration = 0.25;
    gZoom->Enabled = false;
    gZoom->OnProcess = [](TComponent*) { ProcessAnimation(); };
    gZoomClock = new QTimer(gScreen);
    gZoomClock->setInterval(15);
    QObject::connect(gZoomClock, &QTimer::timeout, [] {
        if (!gZoom || !gZoom->Running()) {
            if (gZoomClock) gZoomClock->stop();
            return;
        }
        // The animation advances by the time that really passed, in seconds, so late timer ticks
        // make it coarser but not slower.
        gZoom->ProcessTick(double(gZoomElapsed.restart()) / 1000.0);
    });
    gScreen->Visible = true;
    gScreen->AnchorPoint = TVirtualScreen::apBottomRight;
    return true;
}

TVirtualScreen* TFormPositioner::Screen() { return gScreen; }

// A null Boundary or Root hides an existing display. Otherwise the display moves into Boundary,
// brings the root's shape to the front and is placed at its collapsed size.
void TFormPositioner::Activate(TZuvObject* Boundary, Zuv::TCustomForm* Root, bool Visible, TNotifyEvent FormMoved)
{
    if (!Boundary || !Root || !EnsureVirtualDisplay()) {
        if (gScreen) gScreen->Visible = false;
        return;
    }
    gScreen->SetParent(Boundary);
    gScreen->OnFormMoved = std::move(FormMoved);
    gScreen->ActivateForm(Root);
    gScreen->Visible = Visible;
    gScreen->AdjustAnchorPosition(gScreen->OriginalSize().width(), gScreen->OriginalSize().height());
    gScreen->LoadDesktopWallpaper();
}

void TFormPositioner::AddForm(Zuv::TCustomForm* Form, bool DesignedForm)
{
    if (EnsureVirtualDisplay()) gScreen->AddForm(Form, DesignedForm);
}

void TFormPositioner::UpdateShapes(TComponent* DesignerRoot)
{
    if (!Busy()) gScreen->UpdateShapes(DesignerRoot);
}

// Also true when there is no display, so UpdateShapes can use gScreen without testing it once this
// is false.
bool TFormPositioner::Busy() { return !EnsureVirtualDisplay() || gScreen->Dragging(); }

bool TFormPositioner::GetVisible() { return gScreen && gScreen->Visible; }

namespace {
void zoomTo(double Width)
{
    if (!gScreen || !gZoom) return;
    gZoom->Stop();
    // Starting from the present width lets a zoom that is reversed halfway turn around without a
    // jump.
    gZoom->StartValue = gScreen->Width();
    gZoom->StopValue = Width;
    gZoom->Start();
    if (gZoom->Running() && gZoomClock) {
        gZoomElapsed.start();
        gZoomClock->start();
    }
}
} // namespace

void TFormPositioner::ZoomIn()
{
    if (gScreen) zoomTo(gScreen->ExpandedSize().width());
}

void TFormPositioner::ZoomOut()
{
    if (gScreen) zoomTo(gScreen->OriginalSize().width());
}

void TFormPositioner::ProcessAnimation()
{
    if (!gScreen || !gZoom) return;
    const QSize monitor = gScreen->MonitorSize();
    // The screen's own class publishes no width: the step is applied here.
    const double width = gZoom->StartValue + (gZoom->StopValue - gZoom->StartValue) * gZoom->NormalizedTime();
    gScreen->SetSize(width, double(monitor.height()) * width / monitor.width());
}

Zuv::TFloatAnimation* TFormPositioner::ZoomAnimation() { return gZoom; }

} // namespace ZuvFormPositioner
