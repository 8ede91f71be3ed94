// The main window's scroll bar that repaints only the band its handle moved
// through (see the header).
#include "classicdbbrowser/BandScroll.h"

#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace DbExplFm {

namespace {

// Room around the handle for the style's outline and shadow.
constexpr int kBandMargin = 2;

} // namespace

TBandScrollBar::TBandScrollBar(Qt::Orientation Orientation, QWidget* Parent) : QScrollBar(Orientation, Parent) {}

// Asks the style for the rectangle, so it follows the current value, range, size and theme.
QRect TBandScrollBar::HandleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

TBandScrollBar::TLook TBandScrollBar::Look() const
{
    return {HandleRect(), value() == minimum(), value() == maximum()};
}

void TBandScrollBar::paintEvent(QPaintEvent* Event)
{
    QScrollBar::paintEvent(Event);
    // Look is stored after the base class has drawn, so painted_ holds what is on screen, not the
    // latest value.
    painted_ = Look();
    known_ = true;
}

void TBandScrollBar::sliderChange(SliderChange Change)
{
    const TLook now = Look();
    // Reaching or leaving an end can change more than the handle, so it takes the base class's
    // full repaint, as does a bar not painted yet.
    const bool band = Change == SliderValueChange && known_ && now.AtMinimum == painted_.AtMinimum
                      && now.AtMaximum == painted_.AtMaximum
                      && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    const QRect was = painted_.Handle;
    if (!band) {
        QScrollBar::sliderChange(Change);
        return;
    }
    if (now.Handle == was) return;
    // Several moves before one paint still cover the old handle. Vertical example: tops 10 and 14,
    // height 20, unite to 10 to 33, so rows 8 to 35 are updated.
    const QRect moved = now.Handle.united(was);
    update(orientation() == Qt::Vertical
               ? QRect(0, moved.top() - kBandMargin, width(), moved.height() + 2 * kBandMargin)
               : QRect(moved.left() - kBandMargin, 0, moved.width() + 2 * kBandMargin, height()));
}

} // namespace DbExplFm
