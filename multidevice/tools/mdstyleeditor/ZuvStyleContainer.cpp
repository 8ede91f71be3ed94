/*
 * A white panel that takes in the designer's window as a child and keeps it stretched over its
 * whole area, when it is set and at each resize.
 */
#include "mdstyleeditor/ZuvStyleContainer.h"

#include <QPalette>

TStyleDesignerContainer::TStyleDesignerContainer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StyleDesignerContainer"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void TStyleDesignerContainer::SetDesignerWnd(QWidget* window)
{
    if (window == designerWnd_) return;
    designerWnd_ = window;
    if (!window) return;
    // Reparenting hides the window; FrameResize places it and shows it again.
    window->setParent(this, Qt::Widget);
    ++reparents_;
    FrameResize();
}

void TStyleDesignerContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TStyleDesignerContainer::FrameResize()
{
    if (!designerWnd_) return;
    designerWnd_->setGeometry(0, 0, width(), height());
    designerWnd_->show();
}
