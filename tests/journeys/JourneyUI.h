// What a person does in the product's windows: finding a form by its
// title, a field by the label beside it, choosing an entry of a list and
// triggering a command of a window, clicking a point of a widget, reading
// the inspector's rows and typing a value into one, pressing keys, waiting
// while the host's event loop runs, the editor page in front.
#pragma once

#include "hostcontrols/InspListBox.h"
#include "hostdesign/EditorSubViews.h"
#include "hostdesign/EditorViews.h"
#include "hostdesign/ObjectInspector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <functional>

namespace journeys {

// Every text an item view below the window shows (rows of trees too).
inline QStringList shownTexts(QWidget* Window)
{
    QStringList texts;
    if (!Window) return texts;
    for (QAbstractItemView* v : Window->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* m = v->model();
        if (!m) continue;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent); ++r)
                for (int c = 0; c < m->columnCount(parent); ++c) {
                    const QModelIndex i = m->index(r, c, parent);
                    texts << i.data().toString();
                    if (c == 0) walk(i);
                }
        };
        walk({});
    }
    return texts;
}

// Waits for a condition while the host's event loop runs (parse threads'
// trees and the browser's loads arrive through it).
inline bool waitUntil(const std::function<bool()>& Done, int Milliseconds = 60000)
{
    QDeadlineTimer deadline(Milliseconds);
    while (!Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// A key pressed and released on a widget.
inline void pressKey(QWidget* Widget, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier,
                     const QString& Text = QString())
{
    QKeyEvent press(QEvent::KeyPress, Key, Mods, Text);
    QCoreApplication::sendEvent(Widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Mods, Text);
    QCoreApplication::sendEvent(Widget, &release);
}

// The module page in front of the editor area (null for another kind).
inline kx::TEditorViewTabs* frontTabs()
{
    return dynamic_cast<kx::TEditorViewTabs*>(kx::editorArea()->currentWidget());
}

// The names of the inspector's rows, in order.
inline QStringList rowNames(TInspectorRows& rows)
{
    QStringList out;
    for (int i = 0; i < rows.Count(); ++i) out << rows.Name(i);
    return out;
}

// Picks the inspector's row of the path ("Font.Size") and types the value
// into its edit line, then Enter, as a person does; answers the error the
// inspector shows then (empty when the value was taken), or says that the
// row is not shown.
inline QString typeIntoInspector(TObjectInspector& Inspector, const QString& Path, const QString& Value)
{
    const int row = Inspector.Rows().Find(Path);
    if (row < 0) return QStringLiteral("no row ") + Path;
    Inspector.List()->SetItemIndex(row);
    Inspector.ValueEdit()->setText(Value);
    pressKey(Inspector.ValueEdit(), Qt::Key_Return);
    return Inspector.ErrorText();
}

// A left click (press and release) at a point of the widget.
inline void click(QWidget* w, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// A window with that title (the first made); null when none is open.
inline QWidget* windowTitled(const QString& title)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow() && w->windowTitle() == title) return w;
    return nullptr;
}

// The field a label names (its buddy), looked for below `in`.
inline QWidget* buddyOf(QWidget* in, const QString& labelText)
{
    if (!in) return nullptr;
    for (QLabel* l : in->findChildren<QLabel*>())
        if (l->text() == labelText && l->buddy()) return l->buddy();
    return nullptr;
}

// Picks the entry with that text, as a person does (the list's activated
// signal follows).
inline bool choose(QComboBox* combo, const QString& text)
{
    const int i = combo ? combo->findText(text) : -1;
    if (i < 0) return false;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    return true;
}

// Triggers the window's command with that caption; false when it has none
// or it is disabled.
inline bool trigger(QWidget* window, const QString& caption)
{
    if (!window) return false;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == caption && a->isEnabled()) {
            a->trigger();
            return true;
        }
    return false;
}

} // namespace journeys
