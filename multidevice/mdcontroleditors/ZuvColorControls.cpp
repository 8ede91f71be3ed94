// The colour box, colour quad, hue picker and gradient editor.
#include "mdcontroleditors/ZuvColorControls.h"

#include "zuv/Colors.h"
#include "zuv/Shapes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using Zuv::TAlphaColor;

// The grey and white squares under colours that are not opaque.
QBrush checkerBrush()
{
    QImage tile(16, 16, QImage::Format_RGB32);
    // The tile holds four squares of 8 pixels, white where both halves agree: (3, 3) and (12, 12)
    // are white, (12, 3) is grey. Equal squares meet correctly when the brush repeats the tile.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) tile.setPixel(x, y, ((x / 8) % 2 == (y / 8) % 2) ? 0xFFFFFFFF : 0xFFA0A0A0);
    return QBrush(tile);
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

} // namespace

// ---- colour box ---------------------------------------------------------------------------------------------

TColorBoxWidget::TColorBoxWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(24, 20); }

void TColorBoxWidget::SetColor(TAlphaColor color)
{
    if (color_ == color) return;
    color_ = color;
    update();
}

void TColorBoxWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel less on the right and bottom, because drawRect() with a one-pixel pen reaches one
    // pixel beyond the rectangle's size.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // The squares go down first and the colour is blended over them, so they show through as far
    // as its alpha lets them.
    p.fillRect(r, checkerBrush());
    p.fillRect(r, Zuv::ToQColor(color_));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(r);
}

// ---- colour quad --------------------------------------------------------------------------------------------

TColorQuadWidget::TColorQuadWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(64, 64); }

void TColorQuadWidget::SetHue(double value)
{
    value = clamp01(value);
    // An unchanged hue returns before exact_ is dropped. That matters when the hue picker passes
    // back the hue it has just read from this quad: the colour given to SetColor() survives
    // untouched.
    if (hue_ == value) return;
    hue_ = value;
    exact_.reset();
    changed(false);
}

void TColorQuadWidget::SetSat(double value)
{
    // There is no test for an equal value here, so even setting the same saturation gives up the
    // exact colour and Color() is computed from the components again.
    sat_ = clamp01(value);
    exact_.reset();
    changed(false);
}

void TColorQuadWidget::SetLum(double value)
{
    lum_ = clamp01(value);
    exact_.reset();
    changed(false);
}

void TColorQuadWidget::SetAlpha(double value)
{
    alpha_ = clamp01(value);
    // The alpha sits in the top byte, so it can be exchanged without disturbing the exact red,
    // green and blue. An alpha of 0.5 becomes lround(127.5) = 128, or 0x80.
    if (exact_) *exact_ = (*exact_ & 0x00FFFFFF) | TAlphaColor(std::lround(alpha_ * 255)) << 24;
    changed(false);
}

TAlphaColor TColorQuadWidget::Color() const
{
    // A colour that was set comes back bit for bit; converting to HSL and back could shift a
    // channel by rounding. exact_ holds only until hue, saturation or lightness is changed.
    if (exact_) return *exact_;
    // QColor's hue of 1 is the same red as 0; it takes hues below 1 only.
    return Zuv::FromQColor(QColor::fromHslF(float(std::min(hue_, 0.9999)), float(sat_), float(lum_), float(alpha_)));
}

// Splits the colour into components for the display and keeps the original in exact_. It is not a
// user action, so OnChange stays silent.
void TColorQuadWidget::SetColor(TAlphaColor color)
{
    const QColor c = Zuv::ToQColor(color).toHsl();
    // Qt reports a hue of -1 for greys. The previous hue is kept then, so the plane does not jump
    // to another colour when a grey is set.
    if (c.hslHueF() >= 0) hue_ = c.hslHueF();
    sat_ = c.hslSaturationF();
    lum_ = c.lightnessF();
    alpha_ = c.alphaF();
    exact_ = color;
    changed(false);
}

void TColorQuadWidget::SetColorBox(TColorBoxWidget* box)
{
    // The box is updated at once and on each later change; passing null ends the link.
    box_ = box;
    if (box_) box_->SetColor(Color());
}

QPoint TColorQuadWidget::PointOf(double sat, double lum) const
{
    // Saturation grows to the right and lightness grows upwards. In a quad of 101 x 101,
    // saturation 0.25 and lightness 0.75 lie at (25, 25).
    return {int(std::lround(clamp01(sat) * (width() - 1))), int(std::lround((1 - clamp01(lum)) * (height() - 1)))};
}

// The common end of each change: box, repaint, then the callback. Only mouse input raises
// OnChange, so a handler may call the setters without triggering itself.
void TColorQuadWidget::changed(bool byUser)
{
    if (box_) box_->SetColor(Color());
    update();
    if (byUser && OnChange) OnChange();
}

void TColorQuadWidget::pick(QPointF pos)
{
    // Qt keeps sending moves to the pressed widget when the mouse leaves it, so positions outside
    // are clamped to the edge. A size of one pixel would divide by zero and gives 0 instead.
    sat_ = width() > 1 ? clamp01(pos.x() / (width() - 1)) : 0;
    lum_ = height() > 1 ? 1 - clamp01(pos.y() / (height() - 1)) : 0;
    exact_.reset();
    changed(true);
}

void TColorQuadWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) pick(e->position());
}

void TColorQuadWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) pick(e->position());
}

void TColorQuadWidget::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) return;
    // The plane depends on nothing but size and hue. Dragging the marker changes saturation and
    // lightness, so the image is reused and its per-pixel loop is skipped.
    if (plane_.size() != size() || planeHue_ != hue_) {
        plane_ = QImage(size(), QImage::Format_RGB32);
        const float h = float(std::min(hue_, 0.9999));
        for (int y = 0; y < height(); ++y) {
            const float l = height() > 1 ? 1 - float(y) / float(height() - 1) : 0;
            auto* line = reinterpret_cast<QRgb*>(plane_.scanLine(y));
            for (int x = 0; x < width(); ++x)
                line[x] = QColor::fromHslF(h, width() > 1 ? float(x) / float(width() - 1) : 0, l).rgb();
        }
        planeHue_ = hue_;
    }
    QPainter p(this);
    p.drawImage(0, 0, plane_);
    const QPoint at = PointOf(sat_, lum_);
    p.setRenderHint(QPainter::Antialiasing);
    // A black ring around a white one keeps the marker visible on both dark and light parts of the
    // plane.
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(QPointF(at), 5, 5);
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(QPointF(at), 4, 4);
}

// ---- hue picker ---------------------------------------------------------------------------------------------

TColorPickerWidget::TColorPickerWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(12, 64); }

void TColorPickerWidget::SetHue(double value)
{
    hue_ = clamp01(value);
    // The quad follows without its OnChange or this widget's being raised; both are left to
    // pick().
    if (quad_) quad_->SetHue(hue_);
    update();
}

void TColorPickerWidget::SetColor(TAlphaColor color)
{
    if (quad_) {
        quad_->SetColor(color);
        // Read back from the quad instead of being computed here, so that for a grey both widgets
        // stay on the hue the quad has kept.
        hue_ = quad_->Hue();
    } else {
        const double h = Zuv::ToQColor(color).hslHueF();
        // The same rule as in the quad: a grey has no hue, so the marker stays where it is.
        if (h >= 0) hue_ = h;
    }
    update();
}

void TColorPickerWidget::SetColorQuad(TColorQuadWidget* quad)
{
    quad_ = quad;
    // On linking, the picker's hue wins and replaces the one the quad had.
    if (quad_) quad_->SetHue(hue_);
}

int TColorPickerWidget::YOf(double hue) const { return int(std::lround(clamp01(hue) * (height() - 1))); }

void TColorPickerWidget::pick(double y)
{
    // The inverse of YOf(), with 0 at the top and 1 at the bottom; drags beyond either end stay at
    // that end.
    hue_ = height() > 1 ? clamp01(y / (height() - 1)) : 0;
    if (quad_) {
        // The quad gets the hue before either callback runs, so a handler that asks it for Color()
        // sees the new one. SetHue() itself stays silent, hence the direct call of the quad's
        // OnChange.
        quad_->SetHue(hue_);
        if (quad_->OnChange) quad_->OnChange();
    }
    update();
    if (OnChange) OnChange();
}

void TColorPickerWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) pick(e->position().y());
}

void TColorPickerWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton) pick(e->position().y());
}

void TColorPickerWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int y = 0; y < height(); ++y) {
        // Hue 1 is the same red as hue 0, but fromHslF() takes only values below 1, so the last
        // line is capped just short of it.
        const float h = height() > 1 ? std::min(float(y) / float(height() - 1), 0.9999f) : 0;
        p.setPen(QColor::fromHslF(h, 1, 0.5f));
        p.drawLine(0, y, width() - 1, y);
    }
    const int y = YOf(hue_);
    p.setPen(Qt::black);
    p.drawRect(0, y - 2, width() - 1, 4);
    p.setPen(Qt::white);
    p.drawRect(1, y - 1, width() - 3, 2);
}

// ---- gradient editor ----------------------------------------------------------------------------------------

TGradientEditWidget::TGradientEditWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kBarHeight + kMarkerHeight + 2);
}

void TGradientEditWidget::SetGradient(const Zuv::TGradient& gradient)
{
    gradient_.Style = gradient.Style;
    gradient_.Points = gradient.Points;
    gradient_.StartPosition = gradient.StartPosition;
    gradient_.StopPosition = gradient.StopPosition;
    // ColorAt(), the insertion in mousePressEvent() and sortKeepingCurrent() all rely on the stops
    // being in ascending order.
    gradient_.Points.SortByOffset();
    // The selected index is carried over as far as the new list allows. For an empty list it
    // becomes 0, which is no valid index, so code using current_ has to check for an empty list
    // first.
    current_ = std::clamp(current_, 0, std::max(0, int(gradient_.Points.size()) - 1));
    update();
}

void TGradientEditWidget::SetCurrentPoint(int index)
{
    // An index out of range is ignored. Unlike select(), this does not raise OnSelectPoint.
    if (index < 0 || index >= gradient_.Points.size()) return;
    current_ = index;
    update();
}

TAlphaColor TGradientEditWidget::CurrentColor() const
{
    return gradient_.Points.isEmpty() ? Zuv::TAlphaColors::Black : gradient_.Points[current_].Color;
}

void TGradientEditWidget::SetCurrentColor(TAlphaColor color)
{
    if (gradient_.Points.isEmpty()) return;
    gradient_.Points[current_].Color = color;
    update();
}

// Finds the first stop at or after the offset and blends from the one before it. Between stops at
// 0.2 and 0.6, offset 0.3 is (0.3 - 0.2) / 0.4 = 0.25 of the way. Before the first and after the
// last stop their own colour applies, and an empty gradient gives black.
TAlphaColor TGradientEditWidget::ColorAt(double offset) const
{
    const auto& pts = gradient_.Points;
    if (pts.isEmpty()) return Zuv::TAlphaColors::Black;
    if (offset <= pts[0].Offset) return pts[0].Color;
    for (int i = 1; i < pts.size(); ++i)
        if (offset <= pts[i].Offset) {
            const double span = pts[i].Offset - pts[i - 1].Offset;
            return span <= 0
                       ? pts[i].Color
                       : Zuv::InterpolateColor(pts[i - 1].Color, pts[i].Color, (offset - pts[i - 1].Offset) / span);
        }
    return pts[pts.size() - 1].Color;
}

// Leaves half a marker free at each end so the outermost markers fit. If the marker height were 12
// and the widget 213 wide, the margin would be 6 and the track 200, putting offset 0.5 at 106.
int TGradientEditWidget::XOf(double offset) const
{
    const int margin = kMarkerHeight / 2;
    return margin + int(std::lround(clamp01(offset) * std::max(1, width() - 1 - 2 * margin)));
}

double TGradientEditWidget::OffsetOf(double x) const
{
    const int margin = kMarkerHeight / 2;
    // The inverse of XOf(). Positions in the margins clamp to 0 or 1, and the max keeps the
    // divisor above zero in a very narrow widget.
    return clamp01((x - margin) / std::max(1, width() - 1 - 2 * margin));
}

// Returns the index of the stop whose marker is at the position, or -1. Only the strip below the
// bar counts, so a press on the bar itself never hits a marker.
int TGradientEditWidget::StopAt(QPoint pos) const
{
    if (pos.y() < kBarHeight || pos.y() > kBarHeight + kMarkerHeight) return -1;
    const int half = kMarkerHeight / 2;
    // The current stop's marker is drawn on top, so it is found first.
    if (!gradient_.Points.isEmpty() && std::abs(pos.x() - XOf(gradient_.Points[current_].Offset)) <= half)
        return current_;
    // Runs backwards because later markers are painted over earlier ones: where two overlap, the
    // visible one is found.
    for (int i = int(gradient_.Points.size()) - 1; i >= 0; --i)
        if (std::abs(pos.x() - XOf(gradient_.Points[i].Offset)) <= half) return i;
    return -1;
}

bool TGradientEditWidget::RemoveCurrentPoint()
{
    // At least two stops remain; a refused removal raises no callback.
    if (gradient_.Points.size() <= 2) return false;
    gradient_.Points.Delete(current_);
    // After the deletion the same index means the next stop. If the last one was removed, the
    // selection steps back: deleting index 2 of three stops leaves 1.
    current_ = std::min(current_, int(gradient_.Points.size()) - 1);
    update();
    if (OnChange) OnChange();
    if (OnSelectPoint) OnSelectPoint();
    return true;
}

void TGradientEditWidget::select(int index)
{
    if (index == current_) return;
    current_ = index;
    update();
    if (OnSelectPoint) OnSelectPoint();
}

// Restores the order after the current stop's offset changed, with current_ following the stop.
// With offsets 0, 0.4 and 1, dragging the first to 0.5 moves it to index 1. The comparisons are
// strict, so stops at equal offsets do not trade places. The list must not be empty.
void TGradientEditWidget::sortKeepingCurrent()
{
    auto& pts = gradient_.Points;
    const double offset = pts[current_].Offset;
    // Moving one stop past its neighbours: it travels until it is in order.
    while (current_ > 0 && pts[current_ - 1].Offset > offset) {
        pts.Move(current_, current_ - 1);
        --current_;
    }
    while (current_ + 1 < pts.size() && pts[current_ + 1].Offset < offset) {
        pts.Move(current_, current_ + 1);
        ++current_;
    }
}

void TGradientEditWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // The focus is needed for the Delete key to reach keyPressEvent().
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const int hit = StopAt(pos);
    if (hit >= 0) {
        select(hit);
        dragging_ = true;
        return;
    }
    // A new stop where the press was, of the colour the gradient has there.
    const double offset = OffsetOf(pos.x());
    auto& pts = gradient_.Points;
    // Taken before the insertion, while the list still describes the old gradient, so adding a
    // stop does not visibly change the colours.
    const TAlphaColor color = ColorAt(offset);
    // The new stop goes behind those at the same or a lower offset: with stops at 0, 0.5 and 1, a
    // press at 0.5 gives index 2, which keeps the list sorted.
    int at = 0;
    while (at < pts.size() && pts[at].Offset <= offset) ++at;
    pts.Insert(at, color, offset);
    // Set directly instead of through select(), which would stay silent if the new stop happened
    // to land on the index already selected.
    current_ = at;
    dragging_ = true;
    update();
    if (OnChange) OnChange();
    if (OnSelectPoint) OnSelectPoint();
}

void TGradientEditWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton) || gradient_.Points.isEmpty()) return;
    const QPointF pos = e->position();
    // Pulling a stop well above or below the widget removes it, as long as more than two are left.
    // With only two, the drag goes on and just changes the offset.
    if ((pos.y() < -kRemoveDistance || pos.y() > height() + kRemoveDistance) && gradient_.Points.size() > 2) {
        // The drag must end here: after the removal current_ stands for a neighbouring stop, which
        // would otherwise follow the mouse.
        dragging_ = false;
        RemoveCurrentPoint();
        return;
    }
    const double offset = OffsetOf(pos.x());
    // Vertical moves, or moves beyond the ends, leave the clamped offset as it was and so raise no
    // OnChange.
    if (gradient_.Points[current_].Offset == offset) return;
    gradient_.Points[current_].Offset = offset;
    sortKeepingCurrent();
    update();
    if (OnChange) OnChange();
}

void TGradientEditWidget::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void TGradientEditWidget::keyPressEvent(QKeyEvent* e)
{
    // The key counts as handled even when RemoveCurrentPoint() refuses because only two stops are
    // left.
    if (e->key() == Qt::Key_Delete) {
        RemoveCurrentPoint();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TGradientEditWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int left = XOf(0), right = XOf(1);
    // Spans XOf(0) to XOf(1) with both ends included, so a marker's tip points at its exact place
    // in the bar.
    const QRect bar(left, 0, right - left + 1, kBarHeight);
    p.fillRect(bar, checkerBrush());
    // The bar shows the stops from left to right, whatever the gradient's angle.
    Zuv::TGradient flat;
    flat.Points = gradient_.Points;
    flat.StartPosition = {0, 0};
    flat.StopPosition = {1, 0};
    // One pixel less than the bar's width puts the gradient's end on the last column, the same
    // column where XOf(1) places its marker.
    p.fillRect(bar, flat.ToQBrush(QRectF(bar.left(), 0, bar.width() - 1, kBarHeight)));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const int half = kMarkerHeight / 2;
    auto marker = [&](int i) {
        const int x = XOf(gradient_.Points[i].Offset);
        QPainterPath tip;
        tip.moveTo(x, kBarHeight);
        tip.lineTo(x + half, kBarHeight + half);
        tip.lineTo(x - half, kBarHeight + half);
        tip.closeSubpath();
        const bool current = i == current_;
        p.fillPath(tip, current ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
        const QRect square(x - half, kBarHeight + half, 2 * half, kMarkerHeight - half);
        p.fillRect(square, checkerBrush());
        p.fillRect(square, Zuv::ToQColor(gradient_.Points[i].Color));
        p.setPen(current ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
        p.drawRect(square);
    };
    // The current marker is drawn last and so lies on top of its neighbours, matching the order in
    // which StopAt() searches.
    for (int i = 0; i < gradient_.Points.size(); ++i)
        if (i != current_) marker(i);
    if (!gradient_.Points.isEmpty()) marker(current_);
}
