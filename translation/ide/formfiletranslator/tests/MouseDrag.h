// Mouse presses, moves and drags sent to a widget, as a user's hand makes them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

inline void mouse(QWidget* target, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses the left button at `pos` of `target`, moves by `delta` in two
// steps and releases.
inline void drag(QWidget* target, QPoint pos, QPoint delta)
{
    mouse(target, QEvent::MouseButtonPress, pos);
    mouse(target, QEvent::MouseMove, pos + delta / 2);
    mouse(target, QEvent::MouseMove, pos + delta);
    mouse(target, QEvent::MouseButtonRelease, pos + delta);
}
