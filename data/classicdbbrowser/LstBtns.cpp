/*
 * Implements a small button that drops down a list of texts in its own top-level window. The list
 * never takes the keyboard focus: the button keeps it, forwards keys to the list and follows a
 * mouse drag from itself onto the rows. DropDown first lets OnDropDown fill the list or refuse,
 * then sizes and places it. CloseUp ends a drop and reports it through OnAccept or OnCancel.
 * Whether the list is visible is the dropped state, so the order of showing, hiding and focusing
 * matters throughout.
 */
#include "classicdbbrowser/LstBtns.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace LstBtns {

// The list has no parent because it is a window of its own; the button deletes it in its
// destructor.
TPopupListBox::TPopupListBox(TListButton* owner) : QListWidget(nullptr), owner_(owner)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setSortingEnabled(true);
}

void TPopupListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (QListWidgetItem* item = itemAt(event->position().toPoint())) setCurrentItem(item);
        // A release inside the list accepts the current row, one outside it cancels.
        owner_->CloseUp(rect().contains(event->position().toPoint()));
    }
}

TListButton::TListButton(QWidget* parent) : QWidget(parent), list_(new TPopupListBox(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click does not focus the button (the edit beside it keeps its text);
    // dropping the list down does.
    setFocusPolicy(Qt::TabFocus);
    resize(17, 17);
    glyph_ = ComboArrow(palette(), 7);
}

TListButton::~TListButton() { delete list_; }

QStringList TListButton::Items() const
{
    QStringList items;
    for (int i = 0; i < list_->count(); ++i) items << list_->item(i)->text();
    return items;
}

void TListButton::SetItems(const QStringList& items)
{
    list_->clear();
    list_->addItems(items);
}

int TListButton::ItemIndex() const { return list_->currentRow(); }

void TListButton::SetItemIndex(int index) { list_->setCurrentRow(index); }

void TListButton::SetSorted(bool sorted)
{
    sorted_ = sorted;
    list_->setSortingEnabled(sorted);
    if (sorted) list_->sortItems();
}

bool TListButton::Dropped() const { return list_->isVisible(); }

// A fixed width has to switch AutoWidth off, or DropDown would measure the texts and ignore it.
void TListButton::SetListWidth(int width)
{
    listWidth_ = width;
    AutoWidth = false;
}

void TListButton::SetGlyph(const QPixmap& glyph)
{
    glyph_ = glyph;
    // Keeps changeEvent from replacing the caller's picture with the standard arrow when the
    // palette changes.
    customGlyph_ = true;
    update();
}

QPixmap TListButton::ComboArrow(const QPalette& palette, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::ButtonText));
    // For size 7 the triangle runs from y 2.1 down to 5.25, with its tip at x 3.5.
    const double top = size * 0.3, bottom = size * 0.75;
    p.drawPolygon(QPolygonF({QPointF(0, top), QPointF(size, top), QPointF(size / 2.0, bottom)}));
    return pm;
}

void TListButton::DropDown()
{
    if (Dropped()) return;
    bool allow = true;
    // The handler may replace the items, so the count and the widths are taken after it.
    if (OnDropDown) OnDropDown(this, allow);
    if (!allow) return;
    const QFontMetrics fm(list_->font());
    const int count = list_->count();
    // Shows up to eight rows, and one blank row for an empty list.
    const int rows = std::clamp(count, 1, 8);
    int width = listWidth_;
    if (AutoWidth) {
        width = 0;
        for (int i = 0; i < count; ++i) width = std::max(width, fm.horizontalAdvance(list_->item(i)->text()));
        width += 5;
        if (count > 8) width += list_->verticalScrollBar()->sizeHint().width();
        // The upper limit is applied before the lower one, so MinListWidth wins when the two
        // conflict.
        if (MaxListWidth > 0) width = std::min(width, MaxListWidth);
        width = std::max(width, MinListWidth);
    }
    const int height = rows * fm.height() + 2;
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    if (DropAlign == daRight) below.setX(mapToGlobal(QPoint(this->width(), 0)).x() - width);
    QRect geometry(below, QSize(width, height));
    const QScreen* screen = this->screen();
    // When the list would run past the bottom of the usable screen, it goes above the button
    // instead.
    if (screen && geometry.bottom() > screen->availableGeometry().bottom())
        geometry.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
    list_->setGeometry(geometry);
    // Changing a window flag hides a window, so this has to come before show.
    list_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    list_->show();
    if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
    // The list must be visible by now: focusInEvent calls OnCancel when the button gets the focus
    // without a dropped list.
    setFocus();
}

void TListButton::CloseUp(bool accept)
{
    // Read before hide, because Dropped looks at the list's visibility. Closing a list that is not
    // down calls neither handler.
    const bool dropped = Dropped();
    list_->hide();
    list_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    stopTracking();
    if (!dropped) return;
    // Accepting without a current row counts as a cancel.
    if (accept && list_->currentRow() >= 0) {
        if (OnAccept) OnAccept(this);
    } else if (OnCancel) {
        OnCancel(this);
    }
}

void TListButton::Click()
{
    if (OnClick) OnClick(this);
}

void TListButton::stopTracking()
{
    if (down_ || pressed_) {
        down_ = pressed_ = false;
        update();
    }
}

void TListButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.state |= down_ ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    const QPixmap& g = glyph_;
    QPoint at((width() - g.width()) / 2, (height() - g.height()) / 2);
    if (down_) at += QPoint(1, 1);
    p.drawPixmap(at, g);
}

void TListButton::keyPressEvent(QKeyEvent* event)
{
    if (!Dropped()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: CloseUp(true); break;
    case Qt::Key_Escape: CloseUp(false); break;
    // Arrow keys and the like move the row in the list although the button has the focus.
    default: QApplication::sendEvent(list_, event);
    }
}

void TListButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (Dropped()) {
        CloseUp(false);
        return;
    }
    DropDown();
    // If OnDropDown refused, the list is still hidden and the release over the button becomes a
    // Click.
    if (event->buttons() & Qt::LeftButton) {
        pressed_ = down_ = true;
        update();
    }
}

void TListButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !Dropped()) return;
    // The press moves on to the list: the row under the mouse follows it.
    const QPoint inList = list_->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    if (list_->viewport()->rect().contains(inList)) {
        if (QListWidgetItem* item = list_->itemAt(inList)) list_->setCurrentItem(item);
        // The button pops up once the mouse is over the list, but pressed_ stays set so that the
        // release is still handled as part of this press.
        if (down_) {
            down_ = false;
            update();
        }
    }
}

void TListButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // Saved first, since stopTracking clears it.
    const bool wasPressed = pressed_;
    stopTracking();
    if (!wasPressed) return;
    const QPoint global = event->globalPosition().toPoint();
    if (Dropped()) {
        // Released on the list: the press was handed to it.
        if (list_->geometry().contains(global)) CloseUp(true);
        return;
    }
    if (rect().contains(event->position().toPoint())) Click();
}

// Focus that arrives without a dropped list is reported as a cancel, which lets the owner pass it
// on to its edit.
void TListButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!Dropped() && OnCancel) OnCancel(this);
}

void TListButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Losing the focus closes the list quietly, with neither OnAccept nor OnCancel.
    list_->hide();
    stopTracking();
}

void TListButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !customGlyph_) glyph_ = ComboArrow(palette(), 7);
}

} // namespace LstBtns
