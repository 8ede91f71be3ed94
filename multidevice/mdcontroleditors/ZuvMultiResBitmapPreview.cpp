// The multi-resolution bitmap editor's preview pane: the preview scale and
// its menu, rendering only the visible part of the magnified picture,
// centring, and the source rectangle with its mouse editing.
#include "mdcontroleditors/ZuvMultiResBitmapEdit.h"

#include "loom/Controls.h"
#include "mdformdesigner/ZuvLoomUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Shows the selected bitmap item magnified in a scrollable pane and lets the mouse edit a source
// rectangle on it. DoUpdatePreview sizes the paint box, applies a pending FCenterPoint and renders
// the part chosen by VisiblePart into FLoomBitmap; paintPreview then draws that image where
// CalcPreviewInfo places it. The mouse handlers go through MapToBitmap, which relies on the same
// placement. Three units meet here: scroll positions are magnified pixels, FCenterPoint is in item
// pixels, and FSourceRect is in item pixels divided by the item's scale.
qint64 sysColor(const char* name)
{
    qint64 v = 0;
    IdentToColor(QByteArrayView(name), v);
    return v;
}

double round3(double v) { return std::round(v * 1000) / 1000; }

} // namespace

namespace ZuvMultiResBitmapEdit {

// Works in magnified pixels and snaps outwards to steps of 16, so that small scrolls give an equal
// rectangle and DoUpdatePreview can skip rendering. With W 1000, an area 300 wide and position
// 109, the view shows 105 to 405 and the result spans 96 to 416. The 4 taken off is the margin
// before the picture.
QRect VisiblePart(int W, int H, const QRect& area, int horzPosition, int vertPosition)
{
    const auto start = [](int position, int size) { return (std::clamp(position - 4, 0, size) / 16) * 16; };
    const auto end = [](int extent, int position, int size) {
        const int e = extent + position;
        if (e >= size - 4) return size;
        // The lower bound of 1 keeps the division defined for a size of 0.
        const int m = std::max(1, std::min(size, 16));
        return (std::clamp(e + m - 5, 0, size) / m) * m;
    };
    const int left = start(horzPosition, W), top = start(vertPosition, H);
    // This QRect constructor takes an inclusive bottom right corner, hence the 1 subtracted from
    // the exclusive ends.
    return QRect(QPoint(left, top),
                 QPoint(end(area.width(), horzPosition, W) - 1, end(area.height(), vertPosition, H) - 1));
}

} // namespace ZuvMultiResBitmapEdit

using namespace ZuvMultiResBitmapEdit;

bool TMultiResBitmapForm::paneShown() const { return !RightPanel->isHidden(); }

QSize TMultiResBitmapForm::scale1Size(Zuv::TCustomBitmapItem* item) const
{
    // A missing item or a scale that cannot divide gives the default QSize, which is invalid (-1
    // by -1). Otherwise an item 96 wide at scale 2 gives 48.
    if (!item || item->Scale() <= 0) return {};
    return QSize(int(std::lround(item->Width() / item->Scale())), int(std::lround(item->Height() / item->Scale())));
}

void TMultiResBitmapForm::buildPreviewMenu()
{
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (double scale : {0.25, 0.5, 1.0, 2.0, 4.0}) {
        const QString caption =
            scale >= 1 ? QString::number(std::lround(scale)) : QStringLiteral("1 / %1").arg(std::lround(1 / scale));
        QAction* item = PopupMenu3->addAction(caption);
        item->setCheckable(true);
        // Scales are kept as whole ten-thousandths, 0.25 as 2500, so that updateMenuMarks can
        // compare them exactly.
        item->setData(int(std::lround(scale * 10000)));
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, this, [this, item] { PreviewMenuClick(item->data().toInt()); });
    }
}

int TMultiResBitmapForm::MarkedPreviewTag() const
{
    // While the pane is hidden, the mark shows the scale it will reopen with.
    return int(std::lround((paneShown() ? FPreviewScale : FLastPreviewScale) * 10000));
}

void TMultiResBitmapForm::updateMenuMarks()
{
    const int tag = MarkedPreviewTag();
    // setChecked does not emit triggered, so marking an item does not run PreviewMenuClick again.
    for (QAction* item : PopupMenu3->actions()) item->setChecked(item->data().toInt() == tag);
    actPreview->setChecked(paneShown());
}

void TMultiResBitmapForm::PreviewMenuClick(int tag)
{
    // With the pane hidden, a choice is just remembered and does not open it.
    if (paneShown()) SetPreviewScale(tag / 10000.0);
    else FLastPreviewScale = tag / 10000.0;
    updateMenuMarks();
}

void TMultiResBitmapForm::actPreviewExecute()
{
    SetPreviewScale(paneShown() ? 0 : FLastPreviewScale);
    updateMenuMarks();
}

// A value of 0 or less hides the pane and a positive one shows it. The window grows or shrinks by
// the pane and splitter handle, so the left side keeps its width, except while showing_ is set.
void TMultiResBitmapForm::SetPreviewScale(double value)
{
    const double a = round3(value);
    if (std::abs(a - FPreviewScale) < 0.0001) return;
    if (a <= 0 && FPreviewScale > 0) FLastPreviewScale = FPreviewScale;
    QPointF centre(-1, -1);
    // The centre has to be taken before FPreviewScale changes, because centerPoint converts the
    // scroll position with the old scale. A hidden pane yields -1, -1, which DoUpdatePreview
    // ignores.
    centerPoint(centre);
    FCenterPoint = centre;
    FPreviewScale = a;
    const int handle = Splitter2->handleWidth();
    if (a <= 0 && paneShown()) {
        // The width is stored before hiding so that reopening can restore it.
        FRigntPanelWidth = RightPanel->width();
        RightPanel->hide();
        if (!showing_) resize(std::max(minimumWidth(), width() - FRigntPanelWidth - handle), height());
    } else if (a > 0 && !paneShown()) {
        RightPanel->show();
        if (!showing_) resize(width() + FRigntPanelWidth + handle, height());
        // width() already includes the growth from the resize above, so the left side gets what
        // remains after pane and handle.
        Splitter2->setSizes({std::max(0, width() - FRigntPanelWidth - handle), FRigntPanelWidth});
        RightPanel->resize(FRigntPanelWidth, RightPanel->height());
    }
    updateMenuMarks();
    // Forced, because the visible part may be the same rectangle at the new scale and would
    // otherwise keep the old image.
    DoUpdatePreview(true);
}

// Gives the point to keep in the middle, in item pixels: the centre of the source rectangle if it
// is visible, otherwise the centre of the view. True is returned just for the rectangle, which is
// what GotoSourceRect tests.
bool TMultiResBitmapForm::centerPoint(QPointF& point) const
{
    point = QPointF(-1, -1);
    if (!paneShown()) return false;
    const QSize area = !FPreviewClientRect.isEmpty() ? FPreviewClientRect.size() : PreviewScrollBox->size();
    Zuv::TCustomBitmapItem* item = selectedItem();
    if (FSourceRectVisible && item) {
        point = QPointF((FSourceRect.x() + FSourceRect.width() / 2.0) * item->Scale(),
                        (FSourceRect.y() + FSourceRect.height() / 2.0) * item->Scale());
        return true;
    }
    if (FPreviewScale > 0)
        point = QPointF((area.width() / 2.0 + PreviewScrollBox->HorzPosition() - 4) / FPreviewScale,
                        (area.height() / 2.0 + PreviewScrollBox->VertPosition() - 4) / FPreviewScale);
    return false;
}

void TMultiResBitmapForm::GotoSourceRect()
{
    QPointF centre;
    if (!centerPoint(centre)) return;
    FCenterPoint = centre;
    UpdatePreview(true);
}

void TMultiResBitmapForm::UpdatePreview(bool forced)
{
    if (forced) FForcedUpdatePreview = true;
    // Starting a running QTimer begins its interval again, so a burst of calls postpones the
    // update.
    TimerPreview->start();
}

void TMultiResBitmapForm::DoUpdatePreview(bool forced)
{
    // This direct update takes the place of a pending one.
    TimerPreview->stop();
    if (!paneShown()) return;
    Zuv::TCustomBitmapItem* item = selectedItem();
    // With nothing to draw, the image is dropped, which makes CalcPreviewInfo fail and so disables
    // both painting the picture and hit testing.
    if (!FCollection || !item || item->Width() == 0 || item->Height() == 0) {
        FLoomBitmap = QImage();
        FPreviewSourceRect = QRect();
        PreviewScrollBox->SetHorzPosition(0);
        PreviewScrollBox->SetVertPosition(0);
        PreviewPaintBox->resize(PreviewScrollBox->viewport()->size());
        PreviewPaintBox->update();
        return;
    }
    const int W = int(std::lround(item->Width() * FPreviewScale)), H = int(std::lround(item->Height() * FPreviewScale));
    QRect area(0, 0, PreviewScrollBox->width(), PreviewScrollBox->height());
    const int bar = PreviewScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, PreviewScrollBox);
    // The 8 is a margin of 4 on both sides. A scroll bar for one axis takes room from the other
    // and may force a second bar: with a 300 by 300 area, a bar of 16 and a 310 by 280 picture,
    // the height drops to 284, below 288, so the width drops too.
    if (area.width() < W + 8) {
        area.setHeight(area.height() - bar);
        if (area.height() < H + 8) area.setWidth(area.width() - bar);
    } else if (area.height() < H + 8) {
        area.setWidth(area.width() - bar);
        if (area.width() < W + 8) area.setHeight(area.height() - bar);
    }
    FPreviewClientRect = area;
    // The box is never smaller than the area, which leaves room to centre a small picture. It must
    // be resized before scrolling, since the scroll range depends on it.
    PreviewPaintBox->resize(std::max(W + 8, area.width()), std::max(H + 8, area.height()));
    if (FPreviewScale > 0 && FCenterPoint.x() >= 0 && FCenterPoint.y() >= 0) {
        const QPointF c = FCenterPoint * FPreviewScale;
        PreviewScrollBox->SetHorzPosition(int(std::lround((8 - area.width()) / 2.0 + c.x())));
        PreviewScrollBox->SetVertPosition(int(std::lround((8 - area.height()) / 2.0 + c.y())));
    }
    // The centre is used once; later updates keep the position the user scrolled to.
    FCenterPoint = QPointF(-1, -1);
    if (area.width() > 3 && area.height() > 3) {
        const QRect part = VisiblePart(W, H, area, PreviewScrollBox->HorzPosition(), PreviewScrollBox->VertPosition());
        if (forced || part != FPreviewSourceRect) {
            FPreviewSourceRect = part;
            // Converts the part back to item pixels: at scale 4, a part starting at 96 and 304
            // wide reads 76 pixels from 24. Just that piece is copied, and CreatePreview produces
            // the magnified image at the part's size.
            const Zuv::TRectF source(part.x() / FPreviewScale, part.y() / FPreviewScale, part.width() / FPreviewScale,
                                     part.height() / FPreviewScale);
            Zuv::TBitmap work(int(std::lround(source.width())), int(std::lround(source.height())));
            Zuv::TCanvas& canvas = work.Canvas();
            if (!work.IsEmpty() && canvas.BeginScene()) {
                canvas.Clear(0);
                canvas.DrawBitmap(item->Bitmap(), source, Zuv::TRectF(0, 0, work.Width(), work.Height()), 1, true);
                canvas.EndScene();
            }
            ZuvLoomUtils::CreatePreview(&work, FLoomBitmap, QRect(QPoint(0, 0), part.size()), sysColor("clWindow"),
                                        sysColor("clBtnFace"), 8, FPreviewScale >= 1);
        }
    }
    PreviewPaintBox->update();
}

// The frame is the whole magnified picture in paint box coordinates, and bitmapAt is where the
// rendered part goes. On an axis that needs scrolling the picture starts at the margin of 4 and
// the part is offset by its own start; on an axis with room to spare both are centred, so a
// picture 100 wide in a box of 300 starts at 100.
bool TMultiResBitmapForm::CalcPreviewInfo(QRect& frame, QPoint& bitmapAt) const
{
    Zuv::TCustomBitmapItem* item = selectedItem();
    if (!FCollection || FLoomBitmap.isNull() || !item) return false;
    const int W = int(std::lround(item->Width() * FPreviewScale)), H = int(std::lround(item->Height() * FPreviewScale));
    int x = 4, bx = FPreviewSourceRect.left() + 4, y = 4, by = FPreviewSourceRect.top() + 4;
    if (W + 8 < FPreviewClientRect.width()) bx = x = (PreviewPaintBox->width() - W) / 2;
    if (H + 8 < FPreviewClientRect.height()) by = y = (PreviewPaintBox->height() - H) / 2;
    frame = QRect(x, y, W, H);
    bitmapAt = QPoint(bx, by);
    return true;
}

void TMultiResBitmapForm::paintPreview(QPainter& p)
{
    p.fillRect(PreviewPaintBox->rect(), ColorToScreen(sysColor("clBtnFace")));
    QRect frame;
    QPoint at;
    if (!CalcPreviewInfo(frame, at)) return;
    if (FLoomBitmap.width() <= 1 || FLoomBitmap.height() <= 1) return;
    p.drawImage(at, FLoomBitmap);
    p.setPen(ColorToScreen(sysColor("clWindowFrame")));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, so this
    // outline lies just outside the picture on all four sides.
    p.drawRect(frame.adjusted(-1, -1, 0, 0));
    if (!FSourceRectVisible) return;
    // Takes source rectangle units to screen pixels. The item is not null here, because
    // CalcPreviewInfo has succeeded.
    const double k = selectedItem()->Scale() * FPreviewScale;
    const QPoint origin = frame.topLeft();
    const auto e = [k](int v) { return int(std::lround(v * k)); };
    // Edges as the rectangle's own (right and bottom exclusive), grown by one.
    const int L = e(FSourceRect.x()) - 1 + origin.x(), T = e(FSourceRect.y()) - 1 + origin.y();
    // With x 10, width 4, a factor of 2 and the origin at 4, L is 20 - 1 + 4 = 23 and R is 28 + 1
    // + 4 = 33.
    const int R = e(FSourceRect.x() + FSourceRect.width()) + 1 + origin.x();
    const int B = e(FSourceRect.y() + FSourceRect.height()) + 1 + origin.y();
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.drawRect(QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
    const QColor highlight = ColorToScreen(sysColor("clHighlight"));
    const auto side = [&](int bit, QPoint a, QPoint b) {
        p.setPen((FActiveSide & bit) ? QPen(Qt::red, 1, Qt::SolidLine) : QPen(highlight, 1, Qt::DotLine));
        p.drawLine(a, b);
    };
    side(sdTop, {L, T}, {R - 1, T});
    side(sdRight, {R - 1, T}, {R - 1, B - 1});
    side(sdBottom, {L, B - 1}, {R - 1, B - 1});
    side(sdLeft, {L, T}, {L, B - 1});
    // The order must match the corner array in MapToBitmap, as both use the index as a bit number
    // in the corner mask.
    const QPoint corners[4] = {{L, T}, {R - 1, T}, {L, B - 1}, {R - 1, B - 1}};
    for (int c = 0; c < 4; ++c) {
        p.setPen(QPen(highlight, 1, Qt::SolidLine));
        p.setBrush((FActiveCorner & (1 << c)) ? QColor(Qt::red) : ColorToScreen(sysColor("clWindow")));
        p.drawEllipse(QRect(corners[c] - QPoint(3, 3), corners[c] + QPoint(3, 3)));
    }
}

void TMultiResBitmapForm::SetSourceRect(const QRect& value)
{
    if (value == FSourceRect) return;
    FSourceRect = value;
    // A change made while the rectangle is hidden is not announced here; SetSourceRectVisible
    // calls SourceRectChanged when it is shown.
    if (FSourceRectVisible) {
        PreviewPaintBox->update();
        SourceRectChanged();
    }
}

void TMultiResBitmapForm::SetSourceRectVisible(bool value)
{
    if (value == FSourceRectVisible) return;
    FSourceRectVisible = value;
    UpdateControls();
    if (value) PreviewPaintBox->update();
    SourceRectChanged();
}

void TMultiResBitmapForm::SetActiveCorner(int value)
{
    if (value == FActiveCorner) return;
    FActiveCorner = value;
    if (FSourceRectVisible) PreviewPaintBox->update();
}

void TMultiResBitmapForm::SetActiveSide(int value)
{
    if (value == FActiveSide) return;
    FActiveSide = value;
    if (FSourceRectVisible) PreviewPaintBox->update();
}

// Takes a position in viewport coordinates and finds the corner or body of the source rectangle
// under it. The return value tells whether the position is inside the picture; corners and point
// are filled in even when it is not, so a drag can continue beyond the edge.
bool TMultiResBitmapForm::MapToBitmap(const QPoint& position, int& corners, QPoint& point) const
{
    corners = 0;
    point = QPoint(-1, -1);
    QRect frame;
    QPoint at;
    if (!CalcPreviewInfo(frame, at)) return false;
    Zuv::TCustomBitmapItem* item = selectedItem();
    const double k = item->Scale() * FPreviewScale;
    if (k <= 0) return false;
    const QPoint inBox = PreviewPaintBox->mapFrom(PreviewScrollBox->viewport(), position);
    const QPointF f = QPointF(inBox - frame.topLeft()) / k;
    const int L = FSourceRect.x(), T = FSourceRect.y(), R = L + FSourceRect.width(), B = T + FSourceRect.height();
    const QPointF c[4] = {QPointF(L, T), QPointF(R, T), QPointF(L, B), QPointF(R, B)};
    // Searching backwards lets the bottom right corner win when several are in reach, as on a tiny
    // rectangle. The reach is 4 screen pixels at any magnification: with k at 2, that is 2 units.
    for (int i = 3; i >= 0; --i)
        if (std::hypot(f.x() - c[i].x(), f.y() - c[i].y()) <= 8 / (2 * k)) {
            corners = 1 << i;
            break;
        }
    QPoint pt(int(std::lround(f.x())), int(std::lround(f.y())));
    const QSize s1 = scale1Size(item);
    const bool inside = pt.x() >= 0 && pt.y() >= 0 && pt.x() < s1.width() && pt.y() < s1.height();
    if (!corners && pt.x() >= L && pt.y() >= T && pt.x() < R + 1 && pt.y() < B + 1) corners = crAll;
    // The upper limits are the full width and height, not one less, because the rectangle's right
    // and bottom edges are exclusive.
    point = QPoint(std::clamp(pt.x(), 0, s1.width()), std::clamp(pt.y(), 0, s1.height()));
    return inside;
}

void TMultiResBitmapForm::PreviewMouseDown(const QPoint& position)
{
    if (!FSourceRectVisible || FSourceRectActive) return;
    int corners = 0;
    QPoint pt;
    const bool inside = MapToBitmap(position, corners, pt);
    // A press on a free spot starts a new 4 by 4 rectangle and grabs its bottom right corner, so
    // the same drag enlarges it. Near the edge the start moves back to keep it within the picture.
    if (!corners && inside) {
        const QSize s1 = scale1Size(selectedItem());
        SetSourceRect(QRect(std::clamp(pt.x(), 0, std::max(0, s1.width() - 4)),
                            std::clamp(pt.y(), 0, std::max(0, s1.height() - 4)), 4, 4));
        SetActiveCorner(crBottomRight);
    } else {
        SetActiveCorner(corners);
    }
    // Taken after the rectangle may have been replaced. It is the grip used when moving the whole:
    // pressed at 30 on a rectangle starting at 20 it is 10, and a move to 35 puts the start at 25.
    FPushedPos = pt - FSourceRect.topLeft();
    FSourceRectActive = true;
    TimerAutoScroll->start();
}

void TMultiResBitmapForm::PreviewMouseMove(const QPoint& position)
{
    if (!FSourceRectVisible) return;
    previewMouseMoveCore(position, FSourceRectActive);
}

void TMultiResBitmapForm::previewMouseMoveCore(const QPoint& position, bool dragging)
{
    int corners = 0;
    QPoint pt;
    MapToBitmap(position, corners, pt);
    if (dragging && FActiveCorner) {
        int L = FSourceRect.x(), T = FSourceRect.y(), R = L + FSourceRect.width(), B = T + FSourceRect.height();
        const int x = pt.x(), y = pt.y();
        // The dragged corner stops 4 units short of the opposite one instead of crossing it. With
        // the right edge at 50, pulling the left edge to 48 leaves it at 46.
        switch (FActiveCorner) {
        case crTopLeft: L = std::min(x, R - 4), T = std::min(y, B - 4); break;
        case crTopRight: R = std::max(x, L + 4), T = std::min(y, B - 4); break;
        case crBottomLeft: L = std::min(x, R - 4), B = std::max(y, T + 4); break;
        case crBottomRight: R = std::max(x, L + 4), B = std::max(y, T + 4); break;
        case crAll: {
            const QSize s1 = scale1Size(selectedItem());
            const int w = R - L, h = B - T;
            // Moving keeps the size and stops at the picture's edges. The inner max keeps the
            // clamp bounds in order when the rectangle is larger than the picture.
            L = std::clamp(x - FPushedPos.x(), 0, std::max(0, s1.width() - w));
            T = std::clamp(y - FPushedPos.y(), 0, std::max(0, s1.height() - h));
            R = L + w;
            B = T + h;
            break;
        }
        default: break;
        }
        SetSourceRect(QRect(L, T, R - L, B - T));
    } else if (!dragging) {
        SetActiveCorner(corners);
    }
    // During a drag the cursor follows the grabbed corner, even when the pointer has run ahead of
    // it.
    const int shown = dragging ? FActiveCorner : corners;
    if (shown == crTopLeft || shown == crBottomRight) PreviewPaintBox->setCursor(Qt::SizeFDiagCursor);
    else if (shown == crTopRight || shown == crBottomLeft) PreviewPaintBox->setCursor(Qt::SizeBDiagCursor);
    else if (shown == crAll) PreviewPaintBox->setCursor(Qt::ArrowCursor);
    else PreviewPaintBox->unsetCursor();
}

void TMultiResBitmapForm::PreviewMouseUp(const QPoint& position)
{
    FSourceRectActive = false;
    TimerAutoScroll->stop();
    int corners = 0;
    QPoint pt;
    MapToBitmap(position, corners, pt);
    // The highlight goes from the grabbed corner to whatever now lies under the pointer.
    SetActiveCorner(corners);
}

void TMultiResBitmapForm::PreviewMouseLeave()
{
    // Leaving the box ends a drag, but the rectangle keeps the shape it had reached.
    FSourceRectActive = false;
    TimerAutoScroll->stop();
    PreviewPaintBox->unsetCursor();
    SetActiveCorner(0);
}

void TMultiResBitmapForm::PreviewDblClick(const QPoint& position)
{
    if (!FSourceRectVisible) return;
    int corners = 0;
    QPoint pt;
    if (!MapToBitmap(position, corners, pt)) return;
    const QSize s1 = scale1Size(selectedItem());
    SetSourceRect(QRect(std::clamp(pt.x(), 0, std::max(0, s1.width() - 4)),
                        std::clamp(pt.y(), 0, std::max(0, s1.height() - 4)), 4, 4));
}

// Scrolls while the cursor is within 8 pixels of a viewport edge or beyond it, faster the further
// out it is. At x 3 the step is -6, at -20 it is -29; in a view 300 wide, x 295 gives +4.
void TMultiResBitmapForm::AutoScrollTick(const QPoint& cursor)
{
    const QSize client = PreviewScrollBox->viewport()->size();
    const int x = cursor.x(), y = cursor.y();
    if (x < 8) PreviewScrollBox->SetHorzPosition(PreviewScrollBox->HorzPosition() + x - 9);
    else if (x > client.width() - 8)
        PreviewScrollBox->SetHorzPosition(PreviewScrollBox->HorzPosition() + x - client.width() + 9);
    if (y < 8) PreviewScrollBox->SetVertPosition(PreviewScrollBox->VertPosition() + y - 9);
    else if (y > client.height() - 8)
        PreviewScrollBox->SetVertPosition(PreviewScrollBox->VertPosition() + y - client.height() + 9);
    // After scrolling, the same cursor position lies over another point of the picture, so the
    // move is replayed to let the rectangle follow. The update is not forced, as a short step
    // often stays within the part already rendered.
    previewMouseMoveCore(cursor, FSourceRectActive);
    DoUpdatePreview(false);
}
