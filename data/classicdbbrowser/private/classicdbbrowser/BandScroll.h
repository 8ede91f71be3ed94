// The scroll bar of the main window's trees and lists.  When only its value
// moves, it repaints the band its handle left and took instead of the whole
// bar: a tree of thousands of rows scrolled a row at a time (each selection
// of the next object) moves the handle a pixel now and then, and a repaint
// of the whole bar each time costs more than the rest of the selection's
// painting (the style fills the full-length groove with a gradient, which
// the raster engine splits among worker threads and waits for).
#pragma once

#include "classicdbbrowser/Export.h"

#include <QRect>
#include <QScrollBar>

namespace DbExplFm {

class CLASSICDBBROWSER_EXPORT TBandScrollBar : public QScrollBar {
public:
    explicit TBandScrollBar(Qt::Orientation Orientation, QWidget* Parent = nullptr);

    // The handle's rectangle for the present value.
    QRect HandleRect() const;

protected:
    void sliderChange(SliderChange Change) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // What a value change may alter: the handle, and the ends reached
    // (the arrows' states).
    struct TLook {
        QRect Handle;
        bool AtMinimum = false, AtMaximum = false;
    };
    TLook Look() const;
    // As last painted: a value change repaints the band between the handle
    // painted then and the handle now (several changes between two paints
    // each add their band; a resize or a new style repaints the whole bar
    // and is painted before this is taken again).
    TLook painted_;
    bool known_ = false;
};

} // namespace DbExplFm
