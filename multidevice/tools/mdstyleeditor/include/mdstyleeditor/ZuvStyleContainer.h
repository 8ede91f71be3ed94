// The frame of the style designer's design area: it embeds the design
// form's window as a child widget filling it.
#pragma once

#include "mdstyleeditor/Export.h"

#include <QPointer>
#include <QWidget>

class MDSTYLEEDITOR_EXPORT TStyleDesignerContainer : public QWidget {
public:
    explicit TStyleDesignerContainer(QWidget* parent = nullptr);
    QWidget* DesignerWnd() const { return designerWnd_; }
    // A new window becomes a child of the container (a top-level window
    // loses its own frame) and fills it; the same window again changes
    // nothing.
    void SetDesignerWnd(QWidget* window);
    // How many times a window was taken in (each change of window).
    int ReparentCount() const { return reparents_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResize();
    QPointer<QWidget> designerWnd_;
    int reparents_ = 0;
};
