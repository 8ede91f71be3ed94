// Standard controls the design-time windows build themselves from, beside
// the form controls of loom/Controls.h: a masked edit with a key filter and
// leave event, a colour box of named colours, a scroll box that reports
// every scroll, a paint box and a splitter.
#pragma once

#include "loom/Fonts.h"
#include "rtl/Export.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

#include <functional>

class QPainter;

// An edit box whose typed characters pass a filter first.  OnKeyPress sees
// every key press and answers true when it took the key; OnExit runs when
// the box loses the focus.  Read-only boxes take their parent's colour.
class LOOM_EXPORT TMaskEdit : public QLineEdit {
public:
    explicit TMaskEdit(QWidget* parent = nullptr);
    std::function<bool(QKeyEvent*)> OnKeyPress;
    std::function<void()> OnExit;
    // At most this many characters are typed (0: no limit); text set by
    // the program is not cut.
    int TypedMaxLength = 0;
    // Read-only with the parent's colour, or editable with the window colour.
    void SetReadOnlyLook(bool readOnly);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A drop-down list of colours: the standard, extended and system colours,
// "None", "Default" and a custom colour, shown by their pretty names
// ("Black", "Btn Face").  Selected is a Loom colour value.
class LOOM_EXPORT TColorBox : public QComboBox {
public:
    explicit TColorBox(QWidget* parent = nullptr);
    qint64 Selected() const;
    // A colour outside the list becomes the custom entry.
    void SetSelected(qint64 color);
    // After the user picked another colour.
    std::function<void()> OnChange;
    static QString PrettyName(qint64 color);

private:
    int customIndex_ = -1;
};

// A scroll area that tells OnScroll after every change of either scroll
// position, and OnMouseWheel (answer true when handled) before it scrolls.
class LOOM_EXPORT TScrollBox : public QScrollArea {
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    std::function<void()> OnScroll;
    std::function<bool(QWheelEvent*)> OnMouseWheel;
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int v);
    void SetVertPosition(int v);

protected:
    void wheelEvent(QWheelEvent* e) override;
};

// A widget that its owner paints through OnPaint; mouse events go to the
// owner's handlers.
class LOOM_EXPORT TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp, OnDblClick;
    std::function<void()> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// A splitter between two panes; OnMoved runs when the user let go of the
// bar at a new place.  MinSize keeps each pane at least that wide.
class LOOM_EXPORT TSplitter : public QSplitter {
public:
    explicit TSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    int MinSize = 30;
    std::function<void()> OnMoved;
};

namespace kx {
// The system's warning sound for a refused key; counted for tests.
LOOM_EXPORT void MessageBeep();
LOOM_EXPORT int messageBeeps();
} // namespace kx
