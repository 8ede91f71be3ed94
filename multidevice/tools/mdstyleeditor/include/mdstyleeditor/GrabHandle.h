// A grab handle: an 8 × 8 square the user drags.  Where it may go is asked
// of its validate handler (which may also adjust the place); a move the
// handler accepts places the handle and tells its changed handler the new
// centre.
#pragma once

#include "mdstyleeditor/Export.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <functional>

class TGrabHandle;
using TValidatePosition = std::function<bool(int& x, int& y)>;
using TPositionChanged = std::function<void(int x, int y)>;
using TInitPosition = std::function<void(TGrabHandle& handle)>;

class MDSTYLEEDITOR_EXPORT TGrabHandle : public QWidget {
public:
    static constexpr int kSize = 8;
    explicit TGrabHandle(QWidget* parent = nullptr);

    // The handle's centre in its parent's coordinates.
    QPoint Position() const { return pos() + QPoint(kSize / 2, kSize / 2); }
    void SetPosition(const QPoint& centre) { move(centre - QPoint(kSize / 2, kSize / 2)); }
    QColor FillColor() const { return FFillColor; }
    void SetFillColor(const QColor& colour);
    // Runs the init handler (which places the handle).
    void Init();
    bool Captured() const { return FCaptured; }

    TPositionChanged OnPositionChanged;
    TValidatePosition OnValidatePosition;
    TInitPosition OnInit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint FDownPosition;
    bool FMouseMoving = false;
    bool FCaptured = false;
    QColor FFillColor = Qt::yellow;
};
