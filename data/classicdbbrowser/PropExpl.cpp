/*
 * Implements a two-column property grid: names on the left, values on the right, with a divider
 * that can be dragged. The rows are a flat list in which ItemLevel alone expresses the tree, so a
 * row's children are the deeper rows right after it. The selected row is covered by a panel that
 * holds the edit and the list button; SelectItem moves it and loadValue fills it. Changed text
 * reaches the property through SetPropValue, which runs when the focus leaves the grid, before a
 * mouse press is handled, and when a list value is accepted. Rows, scroll position and panel must
 * therefore be kept in step.
 */
#include "classicdbbrowser/PropExpl.h"

#include "classicdbbrowser/DbFmMisc.h"

#include "loom/ExceptionHandler.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <stdexcept>

using namespace DbExplIF;

namespace PropExpl {

namespace {

// The glyphs of the list button: an arrow for value lists, dots for editors.
QPixmap arrowGlyph(const QPalette& palette) { return LstBtns::TListButton::ComboArrow(palette, 7); }

QPixmap dotsGlyph(const QPalette& palette)
{
    QPixmap pm(9, 3);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int x = 0; x < 9; x += 4) p.fillRect(x, 1, 2, 2, palette.color(QPalette::ButtonText));
    return pm;
}

} // namespace

// ---- TPropItem

QString TPropItem::Name() const
{
    // A raw row shows both names, in the form NAME->"Title", and FindItem compares against that
    // whole text.
    if (Raw) return Prop->Name() + QStringLiteral("->\"") + Prop->TitleName() + QLatin1Char('"');
    return Prop->TitleName();
}

QString TPropItem::Value() const
{
    // The value is read while painting, where an exception must not escape, so a failure is shown
    // as the value itself.
    try {
        if (Raw) return Prop->Value().toString() + QStringLiteral("->\"") + Prop->DisplayText() + QLatin1Char('"');
        return Prop->DisplayText();
    } catch (const Exception& e) {
        return QStringLiteral("Internal error: ") + e.Message();
    } catch (const std::exception& e) {
        return QStringLiteral("Internal error: ") + QString::fromUtf8(e.what());
    }
}

void TPropItem::SetValue(const QString& text) { Prop->SetText(1, text); }

TEPropertyAttributes TPropItem::Attributes() const { return Prop->Attributes(); }

// A property with both attributes gets the value list, as paValues is tested first.
TPropEditor TPropItem::EditorType() const
{
    const TEPropertyAttributes a = Attributes();
    if (a.contains(paValues)) return peValues;
    if (a.contains(paEditor)) return peEditor;
    return peNone;
}

int TPropItem::DisplayLimit() const { return Prop->DisplayLimit(); }

bool TPropItem::IsExpandable() const { return Attributes().contains(paSubProperties); }

void TPropItem::GetDisplayTexts(const TEGetStrProc& callback) const { Prop->GetDisplayTexts(callback); }

void TPropItem::Edit() { Prop->Edit(); }

// ---- TPropEdit

TPropEdit::TPropEdit(TPropExplBox* box, QWidget* parent) : QLineEdit(parent), box_(box)
{
    setFrame(false);
    connect(this, &QLineEdit::textEdited, this, [this] {
        // A property that updates itself takes each change at once.
        TPropItem* item = box_->Selected();
        if (item && !box_->inPropAccess_ && item->Attributes().contains(paAutoUpdate)) box_->SetPropValue(false, true);
    });
}

bool TPropEdit::event(QEvent* event)
{
    // Tab and Ctrl+Tab belong to the grid, not to the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives from Qt as Key_Backtab, so both keys are tested.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TPropEdit::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    box_->editKey(event, handled);
    if (!handled) QLineEdit::keyPressEvent(event);
}

void TPropEdit::mousePressEvent(QMouseEvent* event)
{
    // The first press of a double click lands on the grid, which moves this edit under the mouse
    // and starts ClickTime. The second press then arrives here as a single press, so the pair is
    // recognized by the elapsed time.
    if (ClickTime.isValid() && ClickTime.elapsed() < QApplication::doubleClickInterval()) {
        ClickTime.invalidate();
        box_->EditProperty();
        return;
    }
    ClickTime.invalidate();
    QLineEdit::mousePressEvent(event);
}

void TPropEdit::mouseDoubleClickEvent(QMouseEvent*) { box_->EditProperty(); }

void TPropEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // By now the application knows the new focus widget, or null if the focus went outside it;
    // focusLeft decides from that whether to write.
    box_->focusLeft(QApplication::focusWidget());
}

// ---- TPropSelection

TPropSelection::TPropSelection(TPropExplBox* box, QWidget* parent) : QWidget(parent), box_(box)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TPropSelection::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TPropSelection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    box_->DrawPropItem(p, rect(), true, box_->Selected());
    if (hasFocus() && box_->Selected()) {
        // Draws a caret behind the letters typed so far for the name search, moved right by the
        // row's level.
        const QFontMetrics fm(font());
        const int x = fm.horizontalAdvance(box_->selectString_) + box_->Selected()->ItemLevel * 10 + 8;
        p.fillRect(QRect(x, 2, 1, box_->itemHeight_ - 3), palette().color(QPalette::WindowText));
    }
}

void TPropSelection::keyPressEvent(QKeyEvent* event) { box_->nameKey(event); }

void TPropSelection::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TPropSelection::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
    box_->focusLeft(QApplication::focusWidget());
}

// ---- TPropExplBox

TPropExplBox::TPropExplBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    itemHeight_ = std::abs(QFontMetrics(font()).height()) + 5;
    // The edit and the button are children of the panel, so hiding or deleting the panel does the
    // same to both. The panel sits in the viewport and uses its x coordinates.
    selection_ = new TPropSelection(this, viewport());
    edit_ = new TPropEdit(this, selection_);
    listButton_ = new LstBtns::TListButton(selection_);
    listButton_->DropAlign = LstBtns::daRight;
    listButton_->AutoWidth = true;
    // The button's events come back here: dropDown fills the list, accept writes the chosen text,
    // cancel restores the value, and a plain click opens the property's editor.
    listButton_->OnDropDown = [this](LstBtns::TListButton* b, bool& allow) { dropDown(b, allow); };
    listButton_->OnAccept = [this](LstBtns::TListButton*) { accept(); };
    listButton_->OnCancel = [this](LstBtns::TListButton*) { cancel(); };
    listButton_->OnClick = [this](LstBtns::TListButton*) { EditProperty(); };
    listGlyph_ = arrowGlyph(palette());
    dialogGlyph_ = dotsGlyph(palette());
    selection_->hide();
}

TPropExplBox::~TPropExplBox()
{
    // The editors go first, while the grid is whole: their focus leaves
    // nothing to write now.
    destroying_ = true;
    // Takes the edit and the list button with it. With destroying_ set, focusLeft returns before
    // it touches the rows.
    delete selection_;
}

TPropItem* TPropExplBox::Item(int index) const
{
    return index >= 0 && index < Count() ? items_[std::size_t(index)].get() : nullptr;
}

// Inserts at addIndex_ with the level addLevel_ and moves the index on, so that successive calls
// keep their order.
void TPropExplBox::AddProperty(TEProperty* property, bool raw)
{
    // Rows may have been removed since the index was set, so it is brought back into range.
    addIndex_ = std::clamp(addIndex_, 0, Count());
    items_.insert(items_.begin() + addIndex_, std::make_unique<TPropItem>(property, addLevel_, raw));
    // The selection stays on its property: with row 2 current, an insert at row 1 makes it row 3.
    // Without a selection, -1 is left alone.
    if (current_ >= addIndex_) ++current_;
    ++addIndex_;
    updateScroll();
    viewport()->update();
}

void TPropExplBox::Reset()
{
    // Only the rows are held back: turning the whole box's updates back on
    // would repaint its frame and everything behind it.
    viewport()->setUpdatesEnabled(false);
    // The rows must still exist here, since closing a dropped list runs cancel, which reads the
    // selected item.
    hideEditors();
    items_.clear();
    addIndex_ = addLevel_ = 0;
    current_ = -1;
    selectString_.clear();
    updateScroll();
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
}

int TPropExplBox::FindItem(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Walks up over siblings and their children until a shallower row. With levels 0, 1, 2, 1 and row
// 3 selected, the result is row 1.
int TPropExplBox::FirstItemInTree() const
{
    const TPropItem* cur = Selected();
    if (!cur) return 0;
    int i = current_;
    while (i > 0 && items_[std::size_t(i - 1)]->ItemLevel >= cur->ItemLevel) --i;
    return i;
}

// Searches the siblings of the selected row from the first one on, ignoring case. Deeper rows are
// passed over, a shallower row ends the search, and without a selection or a match the result is
// -1.
int TPropExplBox::FindItemInTree(const QString& prefix) const
{
    const TPropItem* cur = Selected();
    if (!cur) return -1;
    for (int i = FirstItemInTree(); i < Count() && items_[std::size_t(i)]->ItemLevel >= cur->ItemLevel; ++i) {
        const TPropItem* item = items_[std::size_t(i)].get();
        if (item->ItemLevel == cur->ItemLevel && item->Name().startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// One row less than fits, so that paging keeps a row in common: 200 pixels at 20 a row give 9.
int TPropExplBox::PageRows() const { return std::max(viewport()->height() / itemHeight_ - 1, 1); }

// The scroll bar counts rows, not pixels: at position 3 with rows of 20 pixels, y 45 is row 5.
int TPropExplBox::ItemAt(const QPoint& point) const
{
    const int index = verticalScrollBar()->value() + point.y() / itemHeight_;
    // A negative y needs its own test, because integer division would round a small one to 0 and
    // hit the top row.
    return point.y() >= 0 && index < Count() ? index : -1;
}

QRect TPropExplBox::ItemRect(int index) const
{
    return QRect(0, (index - verticalScrollBar()->value()) * itemHeight_, viewport()->width(), itemHeight_);
}

// Keeps two row heights for the names and three for the values: with rows of 20 in a width of 300,
// x stays within 40 to 240. In a very narrow view the left limit wins.
int TPropExplBox::clampSplit(int x) const
{
    return std::max(std::min(x, viewport()->width() - 3 * itemHeight_), 2 * itemHeight_);
}

void TPropExplBox::SetPropertySplit(int x)
{
    // Before the grid is laid out the divider is taken as given.
    middle_ = isVisible() ? clampSplit(x) : std::max(x, 0);
    layoutEditors();
    viewport()->update();
}

void TPropExplBox::SelectItem(int index)
{
    if (items_.empty()) return;
    // Callers may pass an index past the ends: with five rows, 9 selects row 4.
    index = std::clamp(index, 0, Count() - 1);
    // Selecting the current row again reloads its value, which drops unsaved text, and does not
    // call OnSelect.
    if (index == current_) {
        loadValue();
        return;
    }
    // Done while current_ still names the old row, because closing the list can reload that row's
    // value.
    hideEditors();
    current_ = index;
    ensureVisible(index);
    showEditors();
    // Painted at once, so that the new row is on screen before the handler runs.
    viewport()->repaint();
    selection_->repaint();
    if (OnSelect) OnSelect(Selected()->Prop);
}

void TPropExplBox::hideEditors()
{
    // Calls back into cancel only if the list is down; otherwise it just resets the button.
    listButton_->CloseUp(false);
    selection_->hide();
    buttonVisible_ = false;
}

void TPropExplBox::showEditors()
{
    TPropItem* item = Selected();
    if (!item) return;
    const TPropEditor kind = item->EditorType();
    buttonVisible_ = kind != peNone;
    listButton_->setVisible(buttonVisible_);
    if (buttonVisible_) {
        listButton_->SetGlyph(kind == peValues ? listGlyph_ : dialogGlyph_);
        listButton_->SetSorted(item->Attributes().contains(paSortList));
    }
    // Placed before it is shown, so the panel does not appear at its former row.
    layoutEditors();
    selection_->show();
    loadValue();
}

void TPropExplBox::layoutEditors()
{
    if (!Selected()) return;
    const int width = viewport()->width();
    selection_->setGeometry(ItemRect(current_));
    // With a width of 300, the divider at 120 and rows of 20, the edit starts at 123 and is 176
    // wide, or 156 beside a button that starts at 280.
    int editWidth = width - middle_ - 4;
    if (buttonVisible_) editWidth -= itemHeight_;
    edit_->setGeometry(middle_ + 3, 1, std::max(editWidth, 0), itemHeight_ - 2);
    listButton_->setGeometry(width - itemHeight_, 0, itemHeight_, itemHeight_);
    // DropDown reads these limits: the list is at least as wide as the value column and at most as
    // wide as the grid.
    listButton_->MinListWidth = width - middle_;
    listButton_->MaxListWidth = width;
}

void TPropExplBox::loadValue()
{
    TPropItem* item = Selected();
    if (!item) return;
    // While this is set, the edit's change handler does not write the text back to the property.
    inPropAccess_ = true;
    cancelValue_ = item->Value();
    // Set before the text, which would otherwise be cut to the previous row's limit. A limit of 0
    // or less means 32767.
    edit_->setMaxLength(item->DisplayLimit() > 0 ? item->DisplayLimit() : 32767);
    edit_->setText(cancelValue_);
    edit_->setReadOnly(!item->Attributes().contains(paEditable));
    edit_->setModified(false);
    edit_->selectAll();
    inPropAccess_ = false;
}

// Returns true when the value was written or there was nothing to write. With handleErrors an
// exception is shown and gives false; without it, the exception goes on to the caller.
bool TPropExplBox::SetPropValue(bool onlyIfModified, bool handleErrors)
{
    TPropItem* item = Selected();
    if (!item || (onlyIfModified && !edit_->isModified())) return true;
    // Cleared before the write, so that a focus change during the setter or the error message does
    // not write the same text again.
    edit_->setModified(false);
    if (!handleErrors) {
        item->SetValue(edit_->text());
        return true;
    }
    try {
        item->SetValue(edit_->text());
        return true;
    } catch (...) {
        DbFmMisc::ShowCurrentException();
        // Puts the property's own value back in place of the text that was refused.
        loadValue();
        viewport()->update();
        return false;
    }
}

void TPropExplBox::EditProperty()
{
    TPropItem* item = Selected();
    if (!item) return;
    try {
        item->Edit();
    } catch (...) {
        DbFmMisc::ShowCurrentException();
    }
    // Runs after a failure as well, since the editor may have changed the value before it threw.
    loadValue();
    viewport()->update();
    selection_->update();
}

void TPropExplBox::AdjustItem(int index)
{
    TPropItem* item = Item(index);
    if (!item || !item->IsExpandable()) return;
    setUpdatesEnabled(false);
    if (item->IsExpanded) {
        int end = index + 1;
        while (end < Count() && items_[std::size_t(end)]->ItemLevel > item->ItemLevel) ++end;
        // A selection inside the closing branch moves to its parent row. One below it shifts up:
        // closing row 2 with children 3 and 4 turns row 7 into row 5.
        if (current_ > index && current_ < end) {
            hideEditors();
            current_ = index;
        } else if (current_ >= end) {
            current_ -= end - index - 1;
        }
        // Comes after the selection has moved, as hideEditors still needs the old row. The item
        // pointer stays valid, because only rows behind it go.
        items_.erase(items_.begin() + index + 1, items_.begin() + end);
        item->IsExpanded = false;
    } else {
        item->IsExpanded = true;
        addIndex_ = index + 1;
        addLevel_ = item->ItemLevel + 1;
    }
    updateScroll();
    setUpdatesEnabled(true);
    // Brings the panel back on the parent row if the collapse hid it.
    if (current_ >= 0 && !selection_->isVisible()) showEditors();
    layoutEditors();
    viewport()->update();
    selection_->update();
}

void TPropExplBox::updateScroll()
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = std::max(viewport()->height() / std::max(itemHeight_, 1), 1);
    // Thirty rows with ten visible give the range 0 to 20; if all rows fit, it is 0 to 0.
    bar->setRange(0, std::max(Count() - visible, 0));
    bar->setPageStep(visible);
}

void TPropExplBox::ensureVisible(int index)
{
    QScrollBar* bar = verticalScrollBar();
    const int visible = std::max(viewport()->height() / itemHeight_, 1);
    // Scrolls no further than needed: with ten rows visible from 0, row 12 moves the top to 3.
    if (index < bar->value()) bar->setValue(index);
    else if (index >= bar->value() + visible) bar->setValue(index - visible + 1);
    layoutEditors();
}

void TPropExplBox::scrollContentsBy(int, int)
{
    // The rows are painted from the scroll position, so nothing is shifted on screen; the panel is
    // moved and the viewport repainted.
    layoutEditors();
    viewport()->update();
}

void TPropExplBox::moveSelection(int delta)
{
    if (items_.empty()) return;
    SelectItem(std::clamp(current_ + delta, 0, Count() - 1));
}

void TPropExplBox::focusLeft(QWidget* next)
{
    // Leaving the grid writes a changed value.
    if (destroying_) return;
    // A move between the grid's own widgets is not leaving. Null, when the focus goes outside the
    // application, does count as leaving.
    if (next == this || (next && isAncestorOf(next))) return;
    // The dropped list is a separate window and not a descendant of the grid, so it needs its own
    // test.
    if (next == listButton_->ListBox()) return;
    SetPropValue(true, true);
}

void TPropExplBox::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (current_ < 0 && Count() > 0) SelectItem(0);
    // The grid does not keep the focus for itself but hands it to the edit, after selecting the
    // first row if there was none.
    if (current_ >= 0) edit_->setFocus(event->reason());
}

void TPropExplBox::endTracking()
{
    if (trackMode_ == tmNone) return;
    // Reset before releaseMouse, whose UngrabMouse event leads back here through viewportEvent and
    // must find nothing to do.
    trackMode_ = tmNone;
    dragPos_ = -1;
    viewport()->releaseMouse();
    viewport()->unsetCursor();
    viewport()->update();
}

// Serves both the grid's rows and the selection panel. The panel starts at x 0 and spans the
// viewport, so middle_ holds for both.
void TPropExplBox::DrawPropItem(QPainter& canvas, const QRect& rect, bool selectedPanel, TPropItem* item) const
{
    const QPalette& pal = palette();
    if (!item) {
        canvas.fillRect(rect, pal.base());
        return;
    }
    const QFontMetrics fm(font());
    const int plus = fm.horizontalAdvance(QLatin1Char('+'));
    const QRect namePart(rect.left(), rect.top(), middle_ - rect.left(), rect.height() - 1);
    canvas.fillRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() - 1), pal.base());
    // The name, bold when it cannot be edited.
    QFont nameFont = font();
    const bool editable = [&] {
        // Asking for the attributes may throw, and painting must go on, so such a row is drawn as
        // not editable.
        try {
            return item->Attributes().contains(paEditable);
        } catch (...) {
            return false;
        }
    }();
    nameFont.setBold(!editable);
    canvas.save();
    canvas.setClipRect(namePart);
    canvas.setFont(nameFont);
    canvas.setPen(pal.color(QPalette::Text));
    // Leaves room for the sign at every level: with a plus 8 pixels wide, level 2 puts the sign at
    // 20 and the name at 29.
    const int indent = (plus + 1) * item->ItemLevel + plus + 3;
    canvas.drawText(namePart.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item->Name());
    if (item->IsExpandable()) {
        canvas.setFont(font());
        canvas.drawText(namePart.adjusted((plus + 1) * item->ItemLevel + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        item->IsExpanded ? QStringLiteral("-") : QStringLiteral("+"));
    }
    canvas.restore();
    // The value, except on the selected panel where the edit shows it.
    const QRect valuePart(middle_ + 1, rect.top(), rect.right() - middle_, rect.height() - 1);
    if (!selectedPanel) {
        canvas.save();
        canvas.setClipRect(valuePart);
        canvas.setPen(pal.color(QPalette::Text));
        canvas.drawText(valuePart.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, item->Value());
        canvas.restore();
    }
    // The lines: along the bottom and at the divider.
    canvas.setPen(pal.color(QPalette::Button));
    canvas.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    canvas.drawLine(middle_, rect.top(), middle_, rect.bottom());
}

void TPropExplBox::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int first = verticalScrollBar()->value();
    const int height = viewport()->height();
    int y = 0;
    for (int i = first; i < Count() && y < height; ++i, y += itemHeight_)
        DrawPropItem(p, QRect(0, y, viewport()->width(), itemHeight_), false, items_[std::size_t(i)].get());
    // The viewport is marked as painted in full, so the space under the last row has to be filled
    // here.
    if (y < height) p.fillRect(QRect(0, y, viewport()->width(), height - y), palette().base());
    if (trackMode_ == tmResize && dragPos_ >= 0) {
        // A white pen in XOR mode inverts what is beneath, so the drag line shows on any
        // background. The divider itself moves on release.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.drawLine(dragPos_, 0, dragPos_, height);
    }
}

void TPropExplBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A negative middle_ means no divider has been set; the first resize puts it at half the
    // width, and later ones keep it.
    if (middle_ < 0) middle_ = viewport()->width() / 2;
    updateScroll();
    layoutEditors();
}

bool TPropExplBox::viewportEvent(QEvent* event)
{
    // A lost capture ends tracking; the divider stays where it was.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) endTracking();
    return QAbstractScrollArea::viewportEvent(event);
}

void TPropExplBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    listButton_->CloseUp(false);
    // The pending value is written before the selection moves. If the property refuses it, the
    // press is dropped and the row stays selected.
    if (!SetPropValue(true, true)) return;
    const int x = int(event->position().x());
    mousePos_ = x;
    // Two pixels either side of the divider count as a grab: at 120, a press from 118 to 122
    // starts a resize and the rest select a row.
    if (std::abs(x - middle_) > 2) {
        SelectItem(ItemAt(event->position().toPoint()));
        if (current_ >= 0) {
            edit_->setFocus(Qt::MouseFocusReason);
            // Lets the edit, now under the mouse, recognize the second press of a double click.
            edit_->ClickTime.start();
        }
        trackMode_ = tmSelect;
    } else {
        trackMode_ = tmResize;
        dragPos_ = middle_;
        viewport()->setCursor(Qt::SplitHCursor);
        viewport()->update();
    }
}

void TPropExplBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    mousePos_ = pos.x();
    switch (trackMode_) {
    case tmNone:
        if (std::abs(pos.x() - middle_) <= 2) viewport()->setCursor(Qt::SplitHCursor);
        else viewport()->unsetCursor();
        break;
    case tmSelect:
        // Dragging past an edge scrolls through the selection: above, each move goes up one row;
        // below, it picks the first row under the view, and SelectItem limits the index and brings
        // it into sight.
        if (pos.y() < 0) SelectItem(current_ - 1);
        else if (pos.y() >= viewport()->height())
            SelectItem(verticalScrollBar()->value() + viewport()->height() / itemHeight_);
        else if (ItemAt(pos) >= 0) SelectItem(ItemAt(pos));
        break;
    case tmResize:
        dragPos_ = clampSplit(pos.x());
        viewport()->update();
        break;
    }
}

void TPropExplBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (trackMode_ == tmResize) {
        const int to = clampSplit(int(event->position().x()));
        // Cleared before the split is set, so that the repaint draws no drag line.
        trackMode_ = tmNone;
        dragPos_ = -1;
        viewport()->unsetCursor();
        SetPropertySplit(to);
        return;
    }
    trackMode_ = tmNone;
}

void TPropExplBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = ItemAt(event->position().toPoint());
    if (index >= 0) AdjustItem(index);
}

void TPropExplBox::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The row height follows the font, so the scroll range and the panel are worked out again
        // after it.
        itemHeight_ = QFontMetrics(font()).height() + 3;
        selection_->setFont(font());
        edit_->setFont(font());
        updateScroll();
        layoutEditors();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        listGlyph_ = arrowGlyph(palette());
        dialogGlyph_ = dotsGlyph(palette());
    }
}

// Runs at the start of DropDown, before the list is measured, and loads the property's texts
// afresh each time.
void TPropExplBox::dropDown(LstBtns::TListButton* sender, bool& allow)
{
    TPropItem* item = Selected();
    QStringList texts;
    if (item) item->GetDisplayTexts([&texts](const QString& t) { texts << t; });
    sender->SetItems(texts);
    // Starts on the row that equals the edit's text. Without one no row is current, and closing
    // the list then counts as a cancel.
    const QList<QListWidgetItem*> same = sender->ListBox()->findItems(edit_->text(), Qt::MatchExactly);
    sender->ListBox()->setCurrentItem(same.isEmpty() ? nullptr : same.first());
    // With no texts the list stays closed, and releasing the button opens the property's editor
    // instead.
    allow = !texts.isEmpty();
}

void TPropExplBox::accept()
{
    if (QListWidgetItem* chosen = listButton_->ListBox()->currentItem()) {
        edit_->setText(chosen->text());
        // setText clears the modified mark, so it is set again for a text that came from the list.
        edit_->setModified(true);
    }
    SetPropValue(false, true);
    // Shows the value as the property now renders it, which may differ from the chosen text.
    loadValue();
    edit_->setFocus(Qt::OtherFocusReason);
}

void TPropExplBox::cancel()
{
    // Reads the value again, which discards what was typed.
    loadValue();
    edit_->setFocus(Qt::OtherFocusReason);
}

} // namespace PropExpl
