// The inspector rows' property list.
#include "hostcontrols/InspListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {
// Width in pixels of the button at the right end of a row. ButtonRect uses it both for painting
// and for hit testing, so the two agree.
constexpr int kButtonWidth = 16;
}

TInspRow::~TInspRow() = default;

TInspListBox::TInspListBox(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar counts rows, not pixels: its value is the same number as topRow_.
    verticalScrollBar()->setSingleStep(1);
    // Rows that take the mouse hear it move over them.
    viewport()->setMouseTracking(true);
}

int TInspListBox::RowHeight() const { return fontMetrics().height() + 4; }

// Counts whole rows, and at least 1 so that paging keeps a usable step. With a row height of 20, a
// frame of 2 and a height of 214, (214 - 4) / 20 gives 10; the half row left over is not counted.
int TInspListBox::VisibleRowCount() const
{
    // From the list's own height: it is laid out before it is first shown.
    return std::max(1, (height() - 2 * frameWidth()) / RowHeight());
}

void TInspListBox::SetNameColumnWidth(int Width)
{
    nameWidth_ = std::max(0, Width);
    viewport()->update();
}

void TInspListBox::Clear()
{
    rows_.clear();
    dirty_.clear();
    itemIndex_ = -1;
    topRow_ = 0;
    updateScrollBar();
    viewport()->update();
}

// Asks OnGetProperties for a new set of rows, which the handler passes one by one to the callback.
// Selection and scroll position are carried over by index, not by row, and OnSelect is not called
// even if the index has to move.
void TInspListBox::Rebuild()
{
    const int keepTop = topRow_;
    const int keepItem = itemIndex_;
    rows_.clear();
    dirty_.clear();
    if (OnGetProperties)
        OnGetProperties([this](const TInspRowPtr& Row) {
            rows_.push_back(Row);
            // Both lists must keep the same length, since one check against RowCount() guards
            // reads from either.
            dirty_.push_back(false);
        });
    // A selection past the new end falls back to the last row: index 7 with 5 rows becomes 4, and
    // with no rows it becomes -1.
    itemIndex_ = keepItem < RowCount() ? keepItem : RowCount() - 1;
    topRow_ = std::clamp(keepTop, 0, std::max(0, RowCount() - 1));
    updateScrollBar();
    viewport()->update();
}

TInspRowPtr TInspListBox::Row(int Index) const
{
    return Index >= 0 && Index < RowCount() ? rows_[static_cast<std::size_t>(Index)] : nullptr;
}

void TInspListBox::SetRow(int Index, const TInspRowPtr& Row)
{
    if (Index < 0 || Index >= RowCount()) return;
    rows_[static_cast<std::size_t>(Index)] = Row;
    RepaintRow(Index);
}

bool TInspListBox::Dirty(int Index) const
{
    return Index >= 0 && Index < RowCount() && dirty_[static_cast<std::size_t>(Index)];
}

void TInspListBox::SetDirty(int Index, bool On)
{
    if (Index >= 0 && Index < RowCount()) dirty_[static_cast<std::size_t>(Index)] = On;
}

void TInspListBox::MarkAllDirty() { std::fill(dirty_.begin(), dirty_.end(), true); }

// Selects a row, or nothing for -1, and scrolls just far enough to show it. OnSelect is called
// even when the index is unchanged.
void TInspListBox::SetItemIndex(int Index)
{
    itemIndex_ = std::clamp(Index, -1, RowCount() - 1);
    if (itemIndex_ >= 0) {
        // With 10 rows in view from row 0, index 12 takes the second branch: 12 - 10 + 1 makes row
        // 3 the top, so row 12 is the last full one.
        if (itemIndex_ < topRow_) SetTopRow(itemIndex_);
        else if (itemIndex_ >= topRow_ + VisibleRowCount()) SetTopRow(itemIndex_ - VisibleRowCount() + 1);
    }
    viewport()->update();
    if (OnSelect) OnSelect(itemIndex_);
}

void TInspListBox::SetTopRow(int Row)
{
    const int top = std::clamp(Row, 0, std::max(0, RowCount() - VisibleRowCount()));
    if (top == topRow_) return;
    // Set before the scroll bar, so that scrollContentsBy, called by the bar's change, finds the
    // two equal and does not repaint or ask for data again.
    topRow_ = top;
    verticalScrollBar()->setValue(top);
    viewport()->update();
    UpdateDirty();
}

void TInspListBox::RepaintRow(int Index)
{
    if (Index >= topRow_ && Index < topRow_ + VisibleRowCount())
        viewport()->update(0, (Index - topRow_) * RowHeight(), viewport()->width(), RowHeight());
}

// Asks the owner for data once if a row in view is dirty, null or without a name. The flags are
// not cleared here, so a row left dirty causes another request at the next scroll or resize.
void TInspListBox::UpdateDirty()
{
    if (updating_ || !OnUpdateDirtyData) return;
    bool needed = false;
    for (int i = topRow_; i < std::min(RowCount(), topRow_ + VisibleRowCount()) && !needed; ++i)
        needed = Dirty(i) || !Row(i) || Row(i)->RowName().isEmpty();
    if (!needed) return;
    // The handler may scroll the list, which leads back here; the flag ends that recursion.
    updating_ = true;
    OnUpdateDirtyData();
    updating_ = false;
}

// Gives -1 below the last row. With top row 3 and a row height of 20, Y = 45 is row 3 + 2 = 5.
int TInspListBox::rowAt(int Y) const
{
    const int r = topRow_ + Y / RowHeight();
    return r < RowCount() ? r : -1;
}

void TInspListBox::updateScrollBar()
{
    // The range ends where the last page fills the list: 30 rows with 10 in view give 0 to 20. If
    // topRow_ lies beyond a shrunken range, the bar's own correction reaches it through
    // scrollContentsBy.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - VisibleRowCount()));
    verticalScrollBar()->setPageStep(VisibleRowCount());
    verticalScrollBar()->setValue(topRow_);
}

// The null rectangle means no button: the row is absent, out of view or has none of the three
// kinds.
QRect TInspListBox::ButtonRect(int Index) const
{
    const TInspRowPtr r = Row(Index);
    if (!r || Index < topRow_ || Index > topRow_ + VisibleRowCount()) return {};
    if (!r->RowHasEllipsis() && !r->RowHasQuery() && !r->RowHasDropDown()) return {};
    const int w = viewport()->width();
    return QRect(w - kButtonWidth, (Index - topRow_) * RowHeight(), kButtonWidth, RowHeight());
}

// The space between the name column, or the glyph, and the button. With a viewport of 300, a name
// width of 100 and a button, it runs from 102 for 282 - 102 = 180 pixels; a glyph in a row 20 high
// moves the start to 122.
QRect TInspListBox::ValueRect(int Index) const
{
    const TInspRowPtr r = Row(Index);
    if (!r || Index < topRow_ || Index > topRow_ + VisibleRowCount()) return {};
    const int h = RowHeight();
    const int y = (Index - topRow_) * h;
    const QRect button = ButtonRect(Index);
    const int right = button.isNull() ? viewport()->width() - 2 : button.left() - 2;
    const int left = nameWidth_ + 2 + (r->RowGlyph() ? h : 0);
    return QRect(left, y, std::max(0, right - left), h);
}

void TInspListBox::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = RowHeight();
    const int w = viewport()->width();
    // One row more than VisibleRowCount(), to paint the row cut off at the bottom edge.
    for (int i = topRow_; i < std::min(RowCount(), topRow_ + VisibleRowCount() + 1); ++i) {
        const int y = (i - topRow_) * h;
        const QRect row(0, y, w, h);
        const bool selected = i == itemIndex_;
        if (selected) p.fillRect(row, palette().highlight());
        p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        const TInspRowPtr r = Row(i);
        if (!r) continue;
        const QRect name(2, y, nameWidth_ - 4, h);
        // Saved around the row's own painting, so that a pen or font it sets does not carry over
        // into the default drawing.
        p.save();
        const bool namePainted = r->RowPaintName(p, name, selected);
        p.restore();
        if (!namePainted) p.drawText(name, Qt::AlignVCenter | Qt::AlignLeft, r->RowName());
        const QRect button = ButtonRect(i);
        if (!button.isNull()) {
            // An outline is drawn one pixel past the rectangle's width and height, hence the -1.
            p.drawRect(button.adjusted(0, 0, -1, -1));
            p.drawText(button, Qt::AlignCenter,
                       r->RowHasQuery()      ? (r->RowQueryDown() ? QStringLiteral("!") : QStringLiteral("?"))
                       : r->RowHasDropDown() ? QStringLiteral("v")
                                             : QStringLiteral("..."));
        }
        if (r->RowGlyph()) {
            const QRect glyph(nameWidth_ + 2, y + 1, h - 2, h - 2);
            p.drawRect(glyph);
            if (r->RowGlyph() == 2) p.drawText(glyph, Qt::AlignCenter, QStringLiteral("v"));
        }
        const QRect value = ValueRect(i);
        p.save();
        const bool valuePainted = r->RowPaintValue(p, value, selected);
        p.restore();
        if (!valuePainted) p.drawText(value, Qt::AlignVCenter | Qt::AlignLeft, r->RowValue());
    }
    p.setPen(palette().mid().color());
    p.drawLine(nameWidth_, 0, nameWidth_, viewport()->height());
}

void TInspListBox::mousePressEvent(QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    const int r = rowAt(at.y());
    if (r < 0) return;
    SetItemIndex(r);
    // Read after SetItemIndex, because its OnSelect handler may have replaced the rows.
    const TInspRowPtr row = Row(r);
    if (!row) return;
    // The row gets the press first, but only inside ValueRect, which leaves out the button and the
    // glyph, so those still reach the branches below.
    if (routeMouse(TInspRow::TMouse::Down, Event)) return;
    if (ButtonRect(r).contains(at)) {
        // Same precedence as in paintEvent, so the click does what the drawn sign shows: query,
        // then drop-down, then ellipsis.
        if (row->RowHasQuery()) {
            if (OnQuery) OnQuery(r);
        } else if (row->RowHasDropDown()) {
            if (OnDropDown) OnDropDown(r);
        } else if (row->RowHasEllipsis() && OnEllipsis) {
            OnEllipsis(r);
        }
    } else if (row->RowGlyph() && at.x() >= nameWidth_ && at.x() < nameWidth_ + 2 + RowHeight() && OnGlyphClick) {
        OnGlyphClick(r);
    }
}

void TInspListBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    const int r = rowAt(Event->position().toPoint().y());
    if (r < 0) return;
    SetItemIndex(r);
    if (OnDoubleClick) OnDoubleClick(r);
}

void TInspListBox::keyPressEvent(QKeyEvent* Event)
{
    int step = 0;
    switch (Event->key()) {
    // One row less than a page, so that a row of the old page stays in view.
    case Qt::Key_PageUp: step = -std::max(1, VisibleRowCount() - 1); break;
    case Qt::Key_PageDown: step = std::max(1, VisibleRowCount() - 1); break;
    case Qt::Key_Up: step = -1; break;
    case Qt::Key_Down:
        if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            QAbstractScrollArea::keyPressEvent(Event);
            return;
        }
        step = 1;
        break;
    default: QAbstractScrollArea::keyPressEvent(Event); return;
    }
    // Needed before the clamp, whose upper bound would be -1 and so below its lower bound of 0.
    if (RowCount() == 0) return;
    const int target = std::clamp(std::max(itemIndex_, 0) + step, 0, RowCount() - 1);
    // The handler can refuse the move by key; selection by mouse does not ask it.
    if (OnBeforeKeySelect && !OnBeforeKeySelect(target)) return;
    SetItemIndex(target);
}

void TInspListBox::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    updateScrollBar();
    // A taller list may bring rows into view that have no data yet.
    UpdateDirty();
}

void TInspListBox::scrollContentsBy(int, int)
{
    const int v = verticalScrollBar()->value();
    // Equal when SetTopRow moved the bar; different when the user did.
    if (v != topRow_) {
        topRow_ = v;
        viewport()->update();
        UpdateDirty();
    }
}

// ---- rows that take the mouse and give hints ------------------------------------------------------------

QRect TInspListBox::ItemRect(int Index) const
{
    const QRect value = ValueRect(Index);
    if (value.isNull()) return {};
    // From the left edge to just short of the value, glyph included: a value starting at 102 gives
    // a width of 101.
    return QRect(0, value.top(), std::max(0, value.left() - 1), value.height());
}

// Offers a mouse event to the row under it and returns true if the row took it. A false result
// leaves the event to the caller's default handling. The row may have changed its look, so it is
// repainted before OnRowMessage is called.
bool TInspListBox::routeMouse(TInspRow::TMouse Kind, QMouseEvent* Event)
{
    const QPoint at = Event->position().toPoint();
    const int r = rowAt(at.y());
    const TInspRowPtr row = Row(r);
    if (!row || !ValueRect(r).contains(at)) return false;
    const Qt::MouseButton button = Kind == TInspRow::TMouse::Move ? Qt::NoButton : Event->button();
    if (!row->RowMouse(Kind, button, Event->modifiers(), at, ItemRect(r))) return false;
    RepaintRow(r);
    if (OnRowMessage) OnRowMessage(r);
    return true;
}

void TInspListBox::mouseMoveEvent(QMouseEvent* Event)
{
    if (!routeMouse(TInspRow::TMouse::Move, Event)) QAbstractScrollArea::mouseMoveEvent(Event);
}

void TInspListBox::mouseReleaseEvent(QMouseEvent* Event)
{
    if (!routeMouse(TInspRow::TMouse::Up, Event)) QAbstractScrollArea::mouseReleaseEvent(Event);
}

QString TInspListBox::HintAt(const QPoint& At) const
{
    const int r = rowAt(At.y());
    const TInspRowPtr row = Row(r);
    if (!row) return {};
    QString text;
    const bool inName = At.x() < nameWidth_;
    return row->RowHint(At, ItemRect(r), inName, text) ? text : QString();
}

bool TInspListBox::viewportEvent(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        const QString text = HintAt(help->pos());
        if (!text.isEmpty()) {
            const int r = rowAt(help->pos().y());
            // The rectangle is the hint's row, so the tip goes away once the mouse leaves it.
            QToolTip::showText(help->globalPos(), text, viewport(),
                               QRect(0, (r - topRow_) * RowHeight(), viewport()->width(), RowHeight()));
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(Event);
}
