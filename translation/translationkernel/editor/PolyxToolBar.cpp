// The collapsible tool bar of check buttons with its "all" button.
#include "translationkernel/PolyxControls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Shows a row of check buttons in a scrolling strip under a header that folds it away. Each button
// carries its position in buttons_ under this property, and lookups and events use that number, so
// AddButton and layoutButtons must keep it equal to the list order. User clicks arrive in
// ButtonClicked, which enforces the minimum of pressed buttons and keeps the optional "all" button
// in step with the others. SetExpanded folds and unfolds the frame, remembering its height in
// between.
const char* const kTagProperty = "polyxTag";

int tagOf(const QToolButton* b) { return b->property(kTagProperty).toInt(); }

} // namespace

TPolyxToolBar::TPolyxToolBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    controlPanel_ = new QFrame(this);
    controlPanel_->setFixedHeight(24);
    auto* row = new QHBoxLayout(controlPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    resizeButton_ = new QToolButton(controlPanel_);
    resizeButton_->setAutoRaise(true);
    resizeButton_->setFixedSize(17, 24);
    resizeButton_->setText(PolyxSymbolGlyph(QLatin1Char('t')));
    QFont bold = resizeButton_->font();
    bold.setBold(true);
    resizeButton_->setFont(bold);
    captionLabel_ = new TPolyxLabel(controlPanel_);
    captionLabel_->AutoHiLight = true;
    row->addWidget(resizeButton_);
    row->addWidget(captionLabel_, 1);
    outer->addWidget(controlPanel_);

    scroller_ = new QScrollArea(this);
    scroller_->setFrameShape(QFrame::NoFrame);
    // The bar keeps its own width, which lets it grow beyond the view and be scrolled;
    // fitToScroller then has to set its size.
    scroller_->setWidgetResizable(false);
    toolBar_ = new QToolBar(scroller_);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->setMovable(false);
    scroller_->setWidget(toolBar_);
    outer->addWidget(scroller_, 1);

    // Scrolling stops only at a button's left edge, so that no button at
    // the left of the view is cut.
    connect(scroller_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Finds the rightmost button edge that is not past the scroll value: with edges at 0, 60
        // and 130, a value of 100 snaps to 60. Setting it triggers this handler again, which stops
        // there because the value already equals the edge.
        int snapped = 0;
        for (const QToolButton* b : buttons_) {
            const int x = b->mapTo(toolBar_, QPoint(0, 0)).x();
            if (x <= value) snapped = std::max(snapped, x);
        }
        if (value >= scroller_->horizontalScrollBar()->maximum()) return; // the right end shows the last button whole
        if (snapped != value) scroller_->horizontalScrollBar()->setValue(snapped);
    });
    connect(resizeButton_, &QToolButton::clicked, this, [this] { SetExpanded(!expanded_); });
    // Hovering over the caption presses the fold button visually, as a click on either one toggles
    // the bar.
    captionLabel_->OnMouseEnter = [this](TPolyxLabel*) { resizeButton_->setDown(true); };
    captionLabel_->OnMouseLeave = [this](TPolyxLabel*) { resizeButton_->setDown(false); };
    captionLabel_->installEventFilter(this);
    scroller_->viewport()->installEventFilter(this);
    resize(width(), MinHeight + 2 * frameWidth());
    fitToScroller();
}

// Matches bar and buttons to the visible height. Needed after each added button and each resize of
// the view, because the scroll area does not resize the bar itself.
void TPolyxToolBar::fitToScroller()
{
    const int height = scroller_->viewport()->height();
    toolBar_->setFixedHeight(height);
    for (QToolButton* b : buttons_) b->setFixedHeight(height);
    if (!buttons_.isEmpty()) scroller_->horizontalScrollBar()->setSingleStep(buttons_.first()->sizeHint().width());
    toolBar_->adjustSize();
}

int TPolyxToolBar::AddButton(const QString& caption)
{
    auto* b = new QToolButton(toolBar_);
    b->setCheckable(true);
    b->setText(caption);
    // The size before appending is the new button's index, so the third button gets 2, which is
    // also returned.
    b->setProperty(kTagProperty, int(buttons_.size()));
    toolBar_->addWidget(b);
    buttons_.append(b);
    // The clicked signal, unlike toggled, is not sent by setChecked, so ButtonClicked can change
    // button states without calling itself.
    connect(b, &QToolButton::clicked, this, [this, b] { ButtonClicked(b); });
    fitToScroller();
    return tagOf(b);
}

void TPolyxToolBar::ClearButtons()
{
    while (!buttons_.isEmpty()) delete buttons_.takeLast();
    toolBar_->clear();
}

int TPolyxToolBar::ButtonCount() const { return int(buttons_.size()); }

int TPolyxToolBar::ButtonUpCount() const
{
    int up = 0;
    for (const QToolButton* b : buttons_) up += b->isChecked() ? 0 : 1;
    return up;
}

// Searches by stored number and returns null when there is no match, which callers have to test.
QToolButton* TPolyxToolBar::Button(int index) const
{
    for (QToolButton* b : buttons_)
        if (tagOf(b) == index) return b;
    return nullptr;
}

QString TPolyxToolBar::BtnCaption(int index) const
{
    const QToolButton* b = Button(index);
    return b ? b->text() : QString();
}

void TPolyxToolBar::SetBtnCaption(int index, const QString& caption)
{
    if (QToolButton* b = Button(index)) b->setText(caption);
    if (SyncWithGrid && Grid) {
        // The grid grows to hold the caption: index 4 in a grid of 3 columns makes it 5 columns
        // wide.
        if (Grid->columnCount() <= index) Grid->setColumnCount(index + 1);
        if (Grid->rowCount() < 1) Grid->setRowCount(1);
        auto* cell = Grid->item(0, index);
        // A cell that was never filled has no item yet; the grid owns the new one.
        if (!cell) Grid->setItem(0, index, cell = new QTableWidgetItem);
        cell->setText(caption);
    }
}

// Equal or out-of-range indexes leave the order as it is, without an exception. Moving 0 to 2 in
// A, B, C gives B, C, A, which are then renumbered 0 to 2.
void TPolyxToolBar::MoveButton(int fromIndex, int toIndex)
{
    if (fromIndex != toIndex && fromIndex >= 0 && toIndex >= 0 && fromIndex < ButtonCount()
        && toIndex < ButtonCount()) {
        buttons_.move(fromIndex, toIndex);
        layoutButtons();
    }
    toolBar_->update();
}

void TPolyxToolBar::layoutButtons()
{
    // This takes the buttons off the bar without deleting them; they are added again in list order
    // and shown, since removal hides them.
    toolBar_->clear();
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setProperty(kTagProperty, i);
        toolBar_->addWidget(buttons_[i]);
        buttons_[i]->show();
    }
    toolBar_->adjustSize();
}

// Buttons must be added first. An index past the end switches the "all" button off before
// throwing, so no earlier choice survives the exception; a negative index also means none.
void TPolyxToolBar::SetAllOfTheAbove(int index)
{
    if (index >= ButtonCount()) {
        allOfTheAbove_ = -1;
        throw TPolyxException(QStringLiteral("Index out of range"));
    }
    allOfTheAbove_ = index;
}

void TPolyxToolBar::SetMinButtonsDown(int count)
{
    // The full button count is allowed here, unlike for an index: with 3 buttons, 3 passes and 4
    // throws.
    if (count > ButtonCount()) {
        minButtonsDown_ = 0;
        throw TPolyxException(QStringLiteral("Count out of range"));
    }
    minButtonsDown_ = count;
}

void TPolyxToolBar::SetExpanded(bool value)
{
    if (value == expanded_) return;
    expanded_ = value;
    if (!value) {
        resizeButton_->setText(PolyxSymbolGlyph(QLatin1Char('u')));
        scroller_->hide();
        // Must be read before the resize below, or expanding would restore the folded height.
        SavedHeight = height();
        const QMargins m = contentsMargins();
        resize(width(), 2 * frameWidth() + m.top() + m.bottom() + controlPanel_->height());
        // Called last, so the handler finds the bar already folded.
        if (OnCollapsed) OnCollapsed(this);
    } else {
        resizeButton_->setText(PolyxSymbolGlyph(QLatin1Char('t')));
        scroller_->show();
        resize(width(), SavedHeight);
        if (OnExpanded) OnExpanded(this);
    }
}

bool TPolyxToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == captionLabel_ && event->type() == QEvent::MouseButtonRelease) SetExpanded(!expanded_);
    if (watched == scroller_->viewport() && event->type() == QEvent::Resize) fitToScroller();
    return QFrame::eventFilter(watched, event);
}

QString TPolyxToolBar::Caption() const { return captionLabel_->text(); }

void TPolyxToolBar::SetCaption(const QString& caption) { captionLabel_->setText(caption); }

// The button has already changed state when this runs.
void TPolyxToolBar::ButtonClicked(QToolButton* button)
{
    const int tag = tagOf(button);
    QToolButton* all = allOfTheAbove_ >= 0 ? Button(allOfTheAbove_) : nullptr;
    if (!all || button != all) {
        // With a minimum of 2 and two buttons down, releasing one leaves 1, so it is pressed
        // again.
        if (!button->isChecked() && ButtonDownCount() < minButtonsDown_) {
            button->setChecked(true); // may not go up: no event
        } else {
            bool clickAll = false;
            if (OnButtonClick) OnButtonClick(this, tag, clickAll);
        }
        if (all) {
            // The "all" button is down exactly when every other button is.
            bool everyOther = true;
            for (QToolButton* b : buttons_)
                if (b != all && !b->isChecked()) everyOther = false;
            all->setChecked(everyOther);
        }
        return;
    }
    if (button->isChecked()) {
        bool clickAll = true;
        if (OnButtonClick) OnButtonClick(this, tag, clickAll);
        for (QToolButton* b : buttons_) {
            // Buttons already down get no event. The others are pressed in turn, and clickAll is
            // tested for each, so once it is false they still go down but silently.
            if (b == all || b->isChecked()) continue;
            b->setChecked(true);
            if (clickAll && OnButtonClick) OnButtonClick(this, tagOf(b), clickAll);
        }
    } else {
        button->setChecked(true); // the "all" button cannot be released by clicking it
        QApplication::beep();
    }
}
