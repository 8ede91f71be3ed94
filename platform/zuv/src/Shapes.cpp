// Shapes, the timer and the animations.
#include "zuv/Shapes.h"

#include "rtl/Exceptions.h"

#include <QFile>
#include <QtMath>

#include <algorithm>

namespace Zuv {

// Draws the simple visual controls and drives the timer and the property animations. The geometric
// shapes put their fill and stroke on the canvas through TShape::Paint before they draw, while
// text and pictures use the whole local rectangle. An animation begins with Start, called by code,
// a trigger or Loaded, and ProcessTick then moves it on. Both end in step, which has the subclass
// write the new value into a property of the parent object. Start, Stop and ProcessTick share the
// direction, the elapsed time and the running flag.
TShape::TShape(TComponent* owner) : TControl(owner) { SetSize(50, 50); }

TRectF TShape::ShapeRect() const
{
    // The rectangle is pulled in by half the thickness so that a line centred on it stays inside
    // the control: 50 by 50 with a thickness of 4 gives (2, 2) to (48, 48).
    const double h = Stroke.Kind == TBrushKind::None ? 0 : Stroke.Thickness / 2;
    return LocalRect().adjusted(h, h, -h, -h);
}

void TShape::Paint(TCanvas& canvas)
{
    canvas.Fill.Assign(Fill);
    canvas.Stroke.Assign(Stroke);
}

void TRectangle::Paint(TCanvas& canvas)
{
    TShape::Paint(canvas);
    canvas.FillRect(ShapeRect(), XRadius, YRadius, PaintOpacity());
    canvas.DrawRect(ShapeRect(), XRadius, YRadius, PaintOpacity());
}

void TEllipse::Paint(TCanvas& canvas)
{
    TShape::Paint(canvas);
    canvas.FillEllipse(ShapeRect(), PaintOpacity());
    canvas.DrawEllipse(ShapeRect(), PaintOpacity());
}

void TPath::Paint(TCanvas& canvas)
{
    TShape::Paint(canvas);
    if (Data.IsEmpty()) return;
    QPainterPath path = Data.ToQPainterPath();
    if (WrapMode == TPathWrapMode::Stretch) {
        const QRectF b = path.boundingRect();
        const TRectF r = ShapeRect();
        // A path without width or height, such as a level line, would divide by zero and keeps its
        // own coordinates.
        if (b.width() > 0 && b.height() > 0) {
            // The call made last acts on a point first: move the bounds to the origin, scale, move
            // to the target. With bounds (10, 10) to (30, 20) and a target (0, 0) to (50, 50), the
            // corner (30, 20) becomes (20, 10) and then (50, 50).
            QTransform m;
            m.translate(r.left(), r.top());
            m.scale(r.width() / b.width(), r.height() / b.height());
            m.translate(-b.left(), -b.top());
            path = m.map(path);
        }
    }
    canvas.FillPath(path, PaintOpacity());
    canvas.DrawPath(path, PaintOpacity());
}

void TLine::Paint(TCanvas& canvas)
{
    TShape::Paint(canvas);
    const TRectF r = ShapeRect();
    switch (LineType) {
    case TLineType::Diagonal: canvas.DrawLine(r.topLeft(), r.bottomRight(), PaintOpacity()); break;
    case TLineType::Top: canvas.DrawLine(r.topLeft(), r.topRight(), PaintOpacity()); break;
    case TLineType::Left: canvas.DrawLine(r.topLeft(), r.bottomLeft(), PaintOpacity()); break;
    case TLineType::Bottom: canvas.DrawLine(r.bottomLeft(), r.bottomRight(), PaintOpacity()); break;
    case TLineType::Right: canvas.DrawLine(r.topRight(), r.bottomRight(), PaintOpacity()); break;
    }
}

void TText::Paint(TCanvas& canvas) { canvas.FillText(LocalRect(), Text, TextSettings, PaintOpacity()); }

void TImage::Paint(TCanvas& canvas)
{
    // Past this point the picture's size is a divisor in Fit and Place and the step of the tile
    // loops, so it must not be zero.
    if (Bitmap.IsEmpty()) return;
    const TRectF src(0, 0, Bitmap.Width(), Bitmap.Height());
    const TRectF area = LocalRect();
    TRectF dst = area;
    switch (WrapMode) {
    case TImageWrapMode::Stretch: break;
    case TImageWrapMode::Original:
    case TImageWrapMode::Tile: dst = TRectF(0, 0, src.width(), src.height()); break;
    case TImageWrapMode::Center:
        dst = TRectF(area.center().x() - src.width() / 2, area.center().y() - src.height() / 2, src.width(),
                     src.height());
        break;
    case TImageWrapMode::Fit:
    case TImageWrapMode::Place: {
        // The smaller ratio keeps the whole picture visible: 200 by 100 in a 100 by 100 control
        // gives 0.5, so it is drawn 100 by 50 with its top at 25.
        double k = std::min(area.width() / src.width(), area.height() / src.height());
        if (WrapMode == TImageWrapMode::Place) k = std::min(k, 1.0);
        const TSizeF s(src.width() * k, src.height() * k);
        dst = TRectF(area.center().x() - s.width() / 2, area.center().y() - s.height() / 2, s.width(), s.height());
        break;
    }
    }
    if (WrapMode == TImageWrapMode::Tile) {
        for (double y = 0; y < area.height(); y += src.height())
            for (double x = 0; x < area.width(); x += src.width())
                canvas.DrawBitmap(Bitmap, src, TRectF(x, y, src.width(), src.height()), PaintOpacity(),
                                  DisableInterpolation);
        return;
    }
    canvas.DrawBitmap(Bitmap, src, dst, PaintOpacity(), DisableInterpolation);
}

// ---- timer ----------------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TZuvObject(owner)
{
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (TimerEvent) TimerEvent(this);
    });
}

void TTimer::SetEnabled(bool value)
{
    enabled_ = value;
    loaded_ = true;
    update();
}

void TTimer::SetInterval(int value)
{
    interval_ = std::max(0, value);
    loaded_ = true;
    update();
}

void TTimer::Loaded()
{
    loaded_ = true;
    update();
}

// Each change restarts the interval. An interval of 0 means stopped here, whereas QTimer itself
// would fire on every pass of the event loop. Both setters mark the timer loaded, so one made in
// code runs without a call to Loaded.
void TTimer::update()
{
    timer_.stop();
    if (enabled_ && interval_ > 0 && loaded_ && !IsDesigning()) timer_.start(interval_);
}

// ---- animations -----------------------------------------------------------------------------------------

TAnimation::TAnimation(TComponent* owner) : TZuvObject(owner) { HitTest = false; }

// Takes the direction from Inverse and applies the first value at once, even if a delay follows.
// Without Loop, a duration of zero or less goes straight to the final value.
void TAnimation::Start()
{
    if (Duration <= 0 && !Loop) {
        backwards_ = Inverse;
        FirstFrame();
        step(backwards_ ? 0 : 1);
        return;
    }
    backwards_ = Inverse;
    time_ = backwards_ ? Duration : 0;
    delayLeft_ = Delay;
    running_ = true;
    FirstFrame();
    step(NormalizedTime());
}

// Jumps to the end of the current direction instead of freezing where it is.
void TAnimation::Stop()
{
    if (!running_) return;
    running_ = false;
    time_ = backwards_ ? 0 : Duration;
    step(NormalizedTime());
}

void TAnimation::step(double t)
{
    ProcessAnimation(t);
    if (OnProcess) OnProcess(this);
}

// Turns elapsed time into progress from 0 to 1, then bends it. Halfway through, Linear gives 0.5,
// Quadratic 0.25, Cubic 0.125 and Sinusoidal about 0.29.
double TAnimation::NormalizedTime() const
{
    if (Duration <= 0) return backwards_ ? 0 : 1;
    double t = std::clamp(time_ / Duration, 0.0, 1.0);
    switch (Interpolation) {
    case TInterpolationType::Linear: break;
    case TInterpolationType::Quadratic: t = t * t; break;
    case TInterpolationType::Cubic: t = t * t * t; break;
    case TInterpolationType::Sinusoidal: t = 1 - std::cos(t * M_PI / 2); break;
    }
    return t;
}

void TAnimation::ProcessTick(double seconds)
{
    if (!running_ || seconds <= 0) return;
    // The delay uses up part of the tick and the rest counts: with 0.05 left, a tick of 0.08 moves
    // time_ by 0.03.
    if (delayLeft_ > 0) {
        const double used = std::min(delayLeft_, seconds);
        delayLeft_ -= used;
        seconds -= used;
        if (seconds <= 0) return;
    }
    time_ += backwards_ ? -seconds : seconds;
    const bool ended = backwards_ ? time_ <= 0 : time_ >= Duration;
    if (ended) {
        // AutoReverse without Loop makes one round trip. With Inverse false, reaching Duration
        // turns backwards_ on and the run continues; reaching 0 turns it off, which equals Inverse
        // and stops it.
        if (AutoReverse) {
            backwards_ = !backwards_;
            time_ = std::clamp(time_, 0.0, Duration);
            if (!Loop && backwards_ == Inverse) {
                running_ = false;
            }
        } else if (Loop) {
            time_ = backwards_ ? Duration : 0;
        } else {
            running_ = false;
            time_ = backwards_ ? 0 : Duration;
        }
    }
    // Comes last, with running_ already settled, so a handler that calls Start again is not
    // overruled.
    step(NormalizedTime());
}

bool TAnimation::matches(TControl* instance, const QString& trigger, const QString& name)
{
    // "IsMouseOver=true;IsPressed=false": every condition must hold, and
    // one of them must name the trigger that fired.
    if (trigger.isEmpty()) return false;
    bool named = false;
    for (const QString& part : trigger.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(QLatin1Char('='));
        // A part without exactly one equals sign fails the whole trigger. Values other than
        // "true", in whatever case, count as false.
        if (kv.size() != 2) return false;
        const QString prop = kv[0].trimmed();
        const bool want = kv[1].trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        if (prop.compare(name, Qt::CaseInsensitive) == 0) named = true;
        if (instance->TriggerValue(prop) != want) return false;
    }
    return named;
}

void TAnimation::StartTrigger(TControl* instance, const QString& trigger)
{
    if (!instance) return;
    // Trigger is tried first, so the animation runs forward when both match.
    if (matches(instance, Trigger, trigger)) {
        Inverse = false;
        Start();
    } else if (matches(instance, TriggerInverse, trigger)) {
        Inverse = true;
        Start();
    }
}

void TAnimation::Loaded()
{
    if (Enabled && !IsDesigning()) Start();
}

// The animated object is the parent. Callers pass the returned holder, not the parent, to Get and
// Set, as PropertyName may be a path into a nested object.
const TPropInfo* TAnimation::TargetProperty(TPersistent** holder) const
{
    TZuvObject* target = Parent();
    if (!target || PropertyName.isEmpty()) return nullptr;
    return FindPropertyPath(*target, PropertyName, holder);
}

void TFloatAnimation::FirstFrame()
{
    if (!StartFromCurrent) return;
    TPersistent* holder = nullptr;
    if (const TPropInfo* p = TargetProperty(&holder); p && p->Get && p->Kind == pkFloat)
        StartValue = p->Get(*holder).toDouble();
}

void TFloatAnimation::ProcessAnimation(double t)
{
    TPersistent* holder = nullptr;
    const TPropInfo* p = TargetProperty(&holder);
    if (!p || !p->Set || p->Kind != pkFloat) return;
    p->Set(*holder, StartValue + (StopValue - StartValue) * t);
}

TAlphaColor InterpolateColor(TAlphaColor start, TAlphaColor stop, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    TAlphaColor r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (start >> shift) & 0xFF;
        const double b = (stop >> shift) & 0xFF;
        r |= TAlphaColor(std::lround(a + (b - a) * t)) << shift;
    }
    return r;
}

void TColorAnimation::FirstFrame()
{
    if (!StartFromCurrent) return;
    TPersistent* holder = nullptr;
    if (const TPropInfo* p = TargetProperty(&holder); p && p->Get && p->Kind == pkInteger)
        StartValue = TAlphaColor(p->Get(*holder).toLongLong());
}

void TColorAnimation::ProcessAnimation(double t)
{
    TPersistent* holder = nullptr;
    const TPropInfo* p = TargetProperty(&holder);
    if (!p || !p->Set || p->Kind != pkInteger) return;
    p->Set(*holder, QVariant::fromValue(qint64(InterpolateColor(StartValue, StopValue, t))));
}

void TStyleBook::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    Resource = file.readAll();
}

void TScrollBar::SetValue(double value)
{
    // Min is applied last and wins when the viewport exceeds the range. With Min 0, Max 100 and
    // ViewportSize 30, 90 becomes 70; with ViewportSize 150 the upper limit is -50 and the result
    // is 0.
    value = std::max(Min, std::min(value, Max - ViewportSize));
    if (value == value_) return;
    value_ = value;
    if (OnChange) OnChange();
}

} // namespace Zuv
