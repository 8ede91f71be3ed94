// The property grid's keyboard: moving between rows in the value edit and
// the name column, the typed-prefix search of the name column, going to a
// row's parent, and the keys that write, restore or edit a value.
#include "classicdbbrowser/PropExpl.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

using namespace DbExplIF;

namespace PropExpl {

// Returns false, with nothing touched, for a key that moves no row. For the others it returns true
// even when the move is refused, so callers treat the key as used up.
bool TPropExplBox::navigationKey(QKeyEvent* event)
{
    int delta = 0;
    switch (event->key()) {
    case Qt::Key_Up: delta = -1; break;
    case Qt::Key_Down: delta = 1; break;
    // PageUp goes a page up, with or without Ctrl.
    case Qt::Key_PageUp: delta = -PageRows(); break;
    case Qt::Key_PageDown: delta = PageRows(); break;
    default: return false;
    }
    endTracking();
    // The value goes to SetPropValue before the row changes. When that returns false the selection
    // stays, and the user is still on the row whose value was not taken.
    if (SetPropValue(true, true)) moveSelection(delta);
    return true;
}

void TPropExplBox::focusNextOutside()
{
    // The next control of the focus chain outside the grid that takes the
    // focus by tab.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) || w == this) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TPropExplBox::editKey(QKeyEvent* event, bool& handled)
{
    handled = true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // This test has to come before navigationKey, which takes Key_Down whatever the modifiers and
    // would move a row instead of opening the list.
    if (event->key() == Qt::Key_Down && (mods & Qt::AltModifier)) {
        endTracking();
        if (buttonVisible_) listButton_->DropDown();
        return;
    }
    if (navigationKey(event)) return;
    endTracking();
    switch (event->key()) {
    case Qt::Key_Tab:
        if (mods & Qt::ControlModifier) focusNextOutside();
        else selection_->setFocus(Qt::TabFocusReason);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::ControlModifier) {
            EditProperty();
        } else {
            modalReturn_ = false;
            // The edit is reloaded only after a successful write, so a refused entry keeps the
            // typed text for correction.
            if (SetPropValue(false, true)) loadValue();
        }
        return;
    case Qt::Key_Escape:
        edit_->setText(cancelValue_);
        // Setting a line edit's text clears its modified flag, so the flag is raised again before
        // SetPropValue runs.
        edit_->setModified(true);
        SetPropValue(false, true);
        loadValue();
        return;
    default: break;
    }
    handled = false;
}

void TPropExplBox::nameKey(QKeyEvent* event)
{
    endTracking();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Tab is taken out first because the Tab case of the switch below does not look at
    // modifiers.
    if (event->key() == Qt::Key_Tab && (mods & Qt::ControlModifier)) {
        focusNextOutside();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp
        || event->key() == Qt::Key_PageDown) {
        // A typed prefix belongs to the row it found, so moving by arrow or page starts a new
        // search.
        selectString_.clear();
        navigationKey(event);
        selection_->update();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edit_->setFocus(Qt::TabFocusReason);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (mods & Qt::ControlModifier))
            EditProperty();
        return;
    case Qt::Key_Backspace:
        if (selectString_.isEmpty()) {
            goToParent(false);
        } else {
            selectString_.chop(1);
            searchPrefix();
        }
        return;
    // Escape works in two stages: the first press drops the typed prefix, and the next one, with
    // the prefix empty, goes to the parent.
    case Qt::Key_Escape:
        if (selectString_.isEmpty()) goToParent(true);
        else selectString_.clear();
        selection_->update();
        return;
    case Qt::Key_Period:
        if (TPropItem* item = Selected()) {
            const int at = current_;
            if (item->IsExpandable() && !item->IsExpanded) AdjustItem(at);
            // The row below is a child only if its level is deeper. Otherwise it is a sibling or
            // an outer row, and the selection stays.
            if (Item(at + 1) && Item(at + 1)->ItemLevel > item->ItemLevel) SelectItem(at + 1);
        }
        return;
    default: break;
    }
    const QString text = event->text();
    // Keys that produce no text, such as a lone Shift, fail the size test and leave the prefix as
    // it is.
    if (text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u'_')) {
        selectString_ += text;
        searchPrefix();
    }
}

void TPropExplBox::searchPrefix()
{
    // A prefix without a match keeps both the selection and the typed characters, so Backspace can
    // shorten it again.
    const int found = FindItemInTree(selectString_);
    if (found >= 0) SelectItem(found);
    selection_->update();
}

void TPropExplBox::goToParent(bool escape)
{
    // The parent is the row just before the first one of the current subtree: with a first row of
    // 5, row 4 is selected and, if open, passed to AdjustItem. At the top level there is no
    // parent, so Escape moves to the value edit and Backspace selects row 0.
    const int first = FirstItemInTree();
    if (first > 0) {
        SelectItem(first - 1);
        if (Selected() && Selected()->IsExpanded) AdjustItem(current_);
    } else if (escape) {
        edit_->setFocus(Qt::OtherFocusReason);
    } else {
        SelectItem(0);
    }
    selection_->update();
}

} // namespace PropExpl
