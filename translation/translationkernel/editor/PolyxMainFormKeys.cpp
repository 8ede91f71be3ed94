// The workspace main window's key dispatch: every key of its widgets passes
// through the window first and is offered to the shortcuts that translator
// forms register (PolyxShortcuts) for the view shown in the workspace panel.
// The same filter keeps the views docked in the workspace panel its size.
#include "translationkernel/PolyxMainForm.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxWorkspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

// Offers the keys of the window's widgets to the registered shortcuts before the widgets see them.
// eventFilter turns a key press into FormKeyDown and then, for printable text, FormKeyPress, and a
// release into FormKeyUp; a method that uses up the key clears its argument, which makes the
// filter stop the event. findShortcut takes the first entry that fits phase, view and key, and
// runShortcut calls its handler or forwards the key to the view. FQDKKeyEvent and FQDKKeyHandled
// link the phases, so a key that a shortcut took on the way down gives neither a character nor a
// release.
const TPolyxShortcut* TPolyxfrmMain::findShortcut(TPolyxKeyEvent phase, int key, Qt::KeyboardModifiers shift) const
{
    for (const TPolyxShortcut& s : PolyxShortcuts) {
        if (s.FKeyEvent != phase || s.FForm != FCurrForm.data() || s.FKey != key) continue;
        if (phase != kePress && s.FShift != shift) continue;
        return &s;
    }
    return nullptr;
}

void TPolyxfrmMain::runShortcut(const TPolyxShortcut& s, TPolyxKeyEvent phase, int key, Qt::KeyboardModifiers shift)
{
    if (s.FEvent) {
        // A copy: the handler may change the table.
        const std::function<void()> handler = s.FEvent;
        handler();
        return;
    }
    // No handler of its own: the view's own key handler gets the key.
    QWidget* view = FCurrForm;
    if (!view) return;
    const QString text = phase == kePress ? QString(QChar(key)) : QString();
    // Down and up carry the key code and no text, a press carries code 0 and the character: "a"
    // goes out as a KeyPress with key 0 and text "a".
    QKeyEvent e(phase == keUp ? QEvent::KeyRelease : QEvent::KeyPress, phase == kePress ? 0 : key, shift, text);
    // Makes eventFilter let the forwarded event through; otherwise it could find the same shortcut
    // again and recurse.
    FForwardingKey = true;
    QCoreApplication::sendEvent(view, &e);
    FForwardingKey = false;
}

void TPolyxfrmMain::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The phase stays set while a handler runs, so a character or release that arrives meanwhile,
    // for instance from an event loop in the handler, is swallowed.
    FQDKKeyEvent = keDown;
    FQDKKeyHandled = false;
    if (const TPolyxShortcut* s = findShortcut(keDown, key, shift)) {
        const int k = key;
        key = 0;
        FQDKKeyHandled = true;
        runShortcut(*s, keDown, k, shift);
    } else if (key == Qt::Key_F11) {
        setWindowState(windowState() ^ Qt::WindowMaximized);
        key = 0;
    } else if (key == Qt::Key_F6 && (shift & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // F6 is used up even when there is no tree to switch to.
        key = 0;
        QTreeWidget* tree = GlobalParentTreeView;
        if (tree && tree->hasFocus()) {
            if (FCurrForm && FCurrForm->isVisible()) FCurrForm->setFocus();
        } else if (tree) {
            tree->setFocus();
        }
    }
    FQDKKeyEvent = keNone;
}

void TPolyxfrmMain::FormKeyPress(QChar& key)
{
    if (FQDKKeyEvent == keDown || FQDKKeyHandled) {
        key = QChar();
        return;
    }
    FQDKKeyEvent = kePress;
    if (const TPolyxShortcut* s = findShortcut(kePress, key.unicode(), Qt::NoModifier)) {
        const int k = key.unicode();
        key = QChar();
        runShortcut(*s, kePress, k, Qt::NoModifier);
    }
    FQDKKeyEvent = keNone;
}

void TPolyxfrmMain::FormKeyUp(int& key, Qt::KeyboardModifiers shift)
{
    if (FQDKKeyEvent == keDown || FQDKKeyEvent == kePress || FQDKKeyHandled) {
        key = 0;
        return;
    }
    if (const TPolyxShortcut* s = findShortcut(keUp, key, shift)) {
        const int k = key;
        key = 0;
        runShortcut(*s, keUp, k, shift);
    }
    FQDKKeyEvent = keNone;
}

bool TPolyxfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::Resize && Workspace && watched == Workspace->pnlWorkspace) {
        // The views docked in the workspace panel follow its size.
        for (QWidget* child : Workspace->pnlWorkspace->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) ConfigureChildForm(child, true);
        return QMainWindow::eventFilter(watched, event);
    }
    if (FForwardingKey || (t != QEvent::KeyPress && t != QEvent::KeyRelease))
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Widgets in other top-level windows, such as dialogs, keep their keys.
    if (!w || w->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers shift =
        ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (t == QEvent::KeyPress) {
        int key = ke->key();
        FormKeyDown(key, shift);
        if (key == 0) return true;
        // Enter, Tab and other control characters have text that is not printable, so they skip
        // the press phase and go on to the widget.
        if (!ke->text().isEmpty() && ke->text()[0].isPrint()) {
            QChar c = ke->text()[0];
            FormKeyPress(c);
            if (c.isNull()) return true;
        }
        return false;
    }
    int key = ke->key();
    FormKeyUp(key, shift);
    return key == 0;
}
