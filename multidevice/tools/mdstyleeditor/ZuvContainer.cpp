/*
 * Lets ZUV controls live in a Qt widget. TFMContainer passes its size and paint regions to its
 * TFMContainerScene, which aligns the child controls, paints those touched by the update
 * rectangles into a ZUV bitmap, copies that to a Loom bitmap and draws it with the widget's
 * painter. Update rectangles gather in the scene until RenderScene uses them up.
 */
#include "mdstyleeditor/ZuvContainer.h"

#include "mdstyleeditor/ZuvLoomHelper.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

// The buffer takes the control's size at once; without a control the scene starts at 0 by 0.
TFMContainerScene::TFMContainerScene(TFMContainer* control)
    : FControl(control), FLoomBuffer(std::make_unique<::TBitmap>()), FBuffer(std::make_unique<Zuv::TBitmap>())
{
    FControls.reserve(10);
    FWidth = control ? control->width() : 0;
    FHeight = control ? control->height() : 0;
    FBuffer->SetSize(FWidth, FHeight);
}

TFMContainerScene::~TFMContainerScene()
{
    // The children go before the buffers they paint into.
    FControls.clear();
    DeleteChildren();
}

HResult TFMContainerScene::QueryInterface(const TGUID& iid, void** obj)
{
    if (iid == Zuv::IScene::IID || iid == IInterface::IID) {
        *obj = static_cast<Zuv::IScene*>(this);
        return S_OK;
    }
    if (iid == Zuv::IRoot::IID) {
        *obj = static_cast<Zuv::IRoot*>(this);
        return S_OK;
    }
    if (iid == Zuv::IAlignRoot::IID) {
        *obj = static_cast<Zuv::IAlignRoot*>(this);
        return S_OK;
    }
    return TZuvObject::QueryInterface(iid, obj);
}

// The buffer must have the new size before the children are aligned and painted into it; an
// unchanged size costs nothing.
void TFMContainerScene::SetSize(int width, int height)
{
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    FBuffer->SetSize(width, height);
    Realign();
}

// The rectangle isn't used: the whole widget is updated, and the region Qt then asks for comes
// back through PaintRegion.
void TFMContainerScene::AddUpdateRect(const Zuv::TRectF&)
{
    if (FControl) FControl->update();
}

void TFMContainerScene::Realign()
{
    // Aligning moves children, which can call for another Realign; the flag stops that from
    // recursing. It is also cleared when aligning throws, or the scene would never align again.
    if (FDisableAlign) return;
    FDisableAlign = true;
    try {
        Zuv::AlignObjects(*this, Zuv::TRectF(0, 0, FWidth, FHeight));
    } catch (...) {
        FDisableAlign = false;
        throw;
    }
    FDisableAlign = false;
    FLastWidth = FWidth;
    FLastHeight = FHeight;
}

void TFMContainerScene::ChildrenChanged()
{
    QList<Zuv::TControl*> now;
    for (int i = 0; i < ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<Zuv::TControl*>(Children(i))) now << c;
    // FControls still holds the children from before, so a child missing from it is new. One
    // without alignment isn't placed by Realign and asks for its repaint here.
    for (Zuv::TControl* c : std::as_const(now))
        if (!FControls.contains(c) && c->Align() == Zuv::TAlignLayout::None) AddUpdateRect(c->AbsoluteRect());
    FControls = now;
    Realign();
}

namespace {

// The control's area with its children's, in scene coordinates.
Zuv::TRectF childrenRect(Zuv::TControl& control)
{
    // A child may reach beyond its parent: a control ending at 10 with a visible child ending at
    // 30 gives an area up to 30. Hidden children, and whatever is below them, don't count.
    Zuv::TRectF r = control.AbsoluteRect();
    for (int i = 0; i < control.ChildrenCount(); ++i)
        if (auto* c = dynamic_cast<Zuv::TControl*>(control.Children(i)); c && c->Visible) r |= childrenRect(*c);
    return r;
}

} // namespace

// Tests the area with the children's included, so a control is also painted when the update
// touches just an overhanging child. A control that is itself empty is skipped whatever its
// children cover.
bool TFMContainerScene::needsPaint(Zuv::TControl& control) const
{
    if (control.AbsoluteRect().isEmpty()) return false;
    if (control.InPaintTo()) return true;
    const Zuv::TRectF area = childrenRect(control);
    for (const Zuv::TRectF& r : FUpdateRects)
        if (area.intersects(r)) return true;
    return false;
}

void TFMContainerScene::PrepareForPaint()
{
    for (Zuv::TControl* c : std::as_const(FControls))
        if (c->Visible && needsPaint(*c)) c->PrepareForPaint();
}

void TFMContainerScene::RenderScene(QPainter& painter)
{
    // With no buffer there is nothing to paint into; the pending rectangles are dropped so they
    // don't pile up.
    if (FBuffer->IsEmpty()) {
        FUpdateRects.clear();
        return;
    }
    PrepareForPaint();
    Zuv::TCanvas& canvas = FBuffer->Canvas();
    if (canvas.BeginScene()) {
        try {
            QPainterPath clip;
            for (const Zuv::TRectF& r : std::as_const(FUpdateRects)) clip.addRect(r);
            canvas.Painter()->setClipPath(clip);
            canvas.Painter()->fillPath(clip, QColor::fromRgba(0xFFFFFFFF));
            for (Zuv::TControl* c : std::as_const(FControls))
                if ((c->Visible || c->HitTest) && needsPaint(*c)) c->PaintTree(canvas, QTransform(), 1.0);
        } catch (...) {
            // The canvas must not be left in an open scene when a control's painting throws.
            canvas.EndScene();
            throw;
        }
        canvas.EndScene();
    }
    BitmapToLoomBitmap(*FBuffer, FLoomBuffer);
    painter.drawImage(QPoint(0, 0), FLoomBuffer->Image());
    FUpdateRects.clear();
}

TFMContainer::TFMContainer(QWidget* parent) : QWidget(parent), FScene(std::make_unique<TFMContainerScene>(this))
{
    // Nothing is erased under the control: the scene paints all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TFMContainer::~TFMContainer() = default;

// Adds the region's rectangles to those already waiting and renders at once; an empty region
// leaves the waiting ones for a later paint.
void TFMContainer::PaintRegion(const QRegion& region, QPainter& painter)
{
    if (region.isEmpty()) return;
    for (const QRect& r : region) FScene->AppendUpdateRect(Zuv::TRectF(r));
    FScene->RenderScene(painter);
}

void TFMContainer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PaintRegion(event->region(), painter);
}

void TFMContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FScene->SetSize(width(), height());
}
