/*
 * Wraps Qt widgets so that their owner reacts through handler members instead of subclassing: an
 * overridden event or a connected signal calls the handler if one is set. Handlers for keys and
 * the mouse wheel can return true to keep the event from the Qt base class. The edit box passes a
 * std::exception from its handlers to kx::HandleException, while the other widgets let it through.
 * The colour box offers a fixed list and keeps one extra entry for other colours.
 */
#include "loom/ExtCtrls.h"

#include "loom/Controls.h"
#include "loom/ExceptionHandler.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <atomic>

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {}

void TMaskEdit::SetReadOnlyLook(bool readOnly)
{
    setReadOnly(readOnly);
    QPalette p = palette();
    // Read-only, the box takes its parent's window colour and so blends into the form. The way
    // back uses the application's palette, since the box's own Base colour has been overwritten by
    // then.
    const QWidget* from = parentWidget() ? parentWidget() : this;
    p.setColor(QPalette::Base,
               readOnly ? from->palette().color(QPalette::Window) : QApplication::palette().color(QPalette::Base));
    setPalette(p);
}

void TMaskEdit::keyPressEvent(QKeyEvent* e)
{
    // An error of the owner's handler is the application's to show.
    try {
        if (OnKeyPress && OnKeyPress(e)) return;
        // Typing replaces the selection, so selected characters do not count. With a limit of 5
        // and five characters, a key is dropped, but with two of them selected 3 >= 5 fails and it
        // goes in. Keys without a printable character, such as Backspace, pass, and a limit of 0
        // turns the check off.
        if (TypedMaxLength > 0 && e->text().size() == 1 && e->text()[0].isPrint()
            && text().size() - selectedText().size() >= TypedMaxLength)
            return;
    } catch (const std::exception& error) {
        kx::HandleException(error);
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TMaskEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Qt does not support exceptions thrown through its event delivery, so they are stopped here.
    try {
        if (OnExit) OnExit();
    } catch (const std::exception& error) {
        kx::HandleException(error);
    }
}

namespace {

// The colours of the box, in the order shown.
const char* const kColorNames[] = {"clBlack",        "clMaroon",      "clGreen",         "clOlive",
                                   "clNavy",         "clPurple",      "clTeal",          "clGray",
                                   "clSilver",       "clRed",         "clLime",          "clYellow",
                                   "clBlue",         "clFuchsia",     "clAqua",          "clWhite",
                                   "clScrollBar",    "clBackground",  "clActiveCaption", "clInactiveCaption",
                                   "clMenu",         "clWindow",      "clWindowFrame",   "clMenuText",
                                   "clWindowText",   "clCaptionText", "clActiveBorder",  "clInactiveBorder",
                                   "clAppWorkSpace", "clHighlight",   "clHighlightText", "clBtnFace",
                                   "clBtnShadow",    "clGrayText",    "clBtnText",       "clInactiveCaptionText",
                                   "clBtnHighlight", "cl3DDkShadow",  "cl3DLight",       "clInfoText",
                                   "clInfoBk",       "clNone",        "clDefault"};

QIcon swatch(qint64 color)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    // These two values get a diagonal line on a transparent ground and are never given to
    // ColorToScreen.
    if (color == 0x1FFFFFFF || color == 0x20000000) g.drawLine(1, 14, 14, 1);
    else g.setBrush(ColorToScreen(color));
    g.drawRect(0, 0, 15, 15);
    return QIcon(p);
}

} // namespace

QString TColorBox::PrettyName(qint64 color)
{
    QByteArray ident;
    if (!ColorToIdent(color, ident)) return QStringLiteral("Custom...");
    QString name = QString::fromLatin1(ident.mid(2));
    // "BtnFace" -> "Btn Face"; "3DDkShadow" stays in one piece after digits.
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        // A space goes in only between a lower-case and an upper-case letter: "AppWorkSpace"
        // becomes "App Work Space", and "3DDkShadow" becomes "3DDk Shadow".
        if (i > 0 && name[i].isUpper() && name[i - 1].isLower()) out += QLatin1Char(' ');
        out += name[i];
    }
    return out;
}

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent)
{
    for (const char* n : kColorNames) {
        qint64 v = 0;
        IdentToColor(QByteArrayView(n), v);
        addItem(swatch(v), PrettyName(v), QVariant::fromValue(v));
    }
    // activated comes only from the user's choice, so SetSelected does not call OnChange.
    QObject::connect(this, &QComboBox::activated, this, [this](int) {
        if (OnChange) OnChange();
    });
}

qint64 TColorBox::Selected() const { return currentIndex() < 0 ? 0x1FFFFFFF : currentData().toLongLong(); }

// A colour from the fixed list selects its own entry. Any other goes into a single custom entry,
// appended at first need and overwritten after that, so the indexes of the fixed entries never
// move.
void TColorBox::SetSelected(qint64 color)
{
    const int i = findData(QVariant::fromValue(color));
    if (i >= 0 && i != customIndex_) {
        setCurrentIndex(i);
        return;
    }
    if (customIndex_ < 0) {
        addItem(QString(), QVariant());
        customIndex_ = count() - 1;
    }
    setItemText(customIndex_, QStringLiteral("Custom..."));
    setItemIcon(customIndex_, swatch(color));
    setItemData(customIndex_, QVariant::fromValue(color));
    setCurrentIndex(customIndex_);
}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent)
{
    const auto scrolled = [this](int) {
        if (OnScroll) OnScroll();
    };
    // valueChanged also fires when the position is set from code, so SetHorzPosition and
    // SetVertPosition call OnScroll too if the value changes.
    QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
}

int TScrollBox::HorzPosition() const { return horizontalScrollBar()->value(); }
int TScrollBox::VertPosition() const { return verticalScrollBar()->value(); }
void TScrollBox::SetHorzPosition(int v) { horizontalScrollBar()->setValue(v); }
void TScrollBox::SetVertPosition(int v) { verticalScrollBar()->setValue(v); }

void TScrollBox::wheelEvent(QWheelEvent* e)
{
    if (OnMouseWheel && OnMouseWheel(e)) {
        // Accepting the event keeps it from going on to the parent widget.
        e->accept();
        return;
    }
    QScrollArea::wheelEvent(e);
}

// With tracking on, OnMouseMove is called even while no button is held.
TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (OnPaint) OnPaint(p);
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown) OnMouseDown(e);
}
void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove) OnMouseMove(e);
}
void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp) OnMouseUp(e);
}
// The base version would call mousePressEvent; here the second press of a double click reaches
// OnDblClick alone, without another OnMouseDown.
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (OnDblClick) OnDblClick(e);
}
void TPaintBox::leaveEvent(QEvent*)
{
    if (OnMouseLeave) OnMouseLeave();
}

TSplitter::TSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    // The panes resize during the drag, so OnMoved can come many times before the mouse is
    // released.
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    QObject::connect(this, &QSplitter::splitterMoved, this, [this](int, int) {
        if (OnMoved) OnMoved();
    });
}

namespace {
std::atomic<int> gBeeps{0};
}

namespace kx {
void MessageBeep()
{
    ++gBeeps;
    // The beep is counted in any case but sounds only under a QApplication; with a plain
    // QCoreApplication, or none, the cast gives null.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}
int messageBeeps() { return gBeeps; }
} // namespace kx
