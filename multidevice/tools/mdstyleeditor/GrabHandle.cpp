/*
 * A small square dragged with the mouse: a press arms it, each move offers a new position to the
 * owner's callbacks, and a release disarms it.
 */
#include "mdstyleeditor/GrabHandle.h"

#include <QMouseEvent>
#include <QPainter>

TGrabHandle::TGrabHandle(QWidget* parent) : QWidget(parent) { resize(kSize, kSize); }

void TGrabHandle::SetFillColor(const QColor& colour)
{
    FFillColor = colour;
    update();
}

void TGrabHandle::Init()
{
    if (OnInit) OnInit(*this);
}

void TGrabHandle::mousePressEvent(QMouseEvent* event)
{
    FCaptured = true;
    FDownPosition = event->position().toPoint();
}

void TGrabHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Drops a move that arrives while the callbacks of an earlier one still run.
    if (FMouseMoving || !FCaptured) return;
    FMouseMoving = true;
    // Event positions are relative to the handle: pressed at 3 and now at 8 means a shift of 5.
    const QPoint offset = event->position().toPoint() - FDownPosition;
    int x = Position().x() + offset.x();
    int y = Position().y() + offset.y();
    try {
        if (!OnValidatePosition || OnValidatePosition(x, y)) {
            SetPosition({x, y});
            if (OnPositionChanged) OnPositionChanged(x, y);
        }
    } catch (...) {
        FMouseMoving = false;
        throw;
    }
    FMouseMoving = false;
}

void TGrabHandle::mouseReleaseEvent(QMouseEvent*) { FCaptured = false; }

void TGrabHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setBrush(FFillColor);
    p.setPen(Qt::blue);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
