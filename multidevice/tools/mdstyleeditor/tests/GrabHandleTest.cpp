// Grab handles follow the mouse while pressed, only where their validate
// handler lets them, and tell their changed handler the new centre.
#include "mdstyleeditor/GrabHandle.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Positions are relative to the handle, not to its panel, so the same point means another place
// once the handle has moved.
void mouse(QWidget* w, QEvent::Type type, QPoint at)
{
    // This follows Qt's rules: a move names no button of its own, and a release no longer counts
    // its button among those held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(GrabHandle, ADragMovesTheCentreWhereTheValidatorAllowsAndReportsIt)
{
    QWidget panel;
    panel.resize(200, 200);
    TGrabHandle handle(&panel);
    EXPECT_EQ(handle.size(), QSize(8, 8));
    EXPECT_EQ(handle.FillColor(), QColor(Qt::yellow));
    handle.OnInit = [](TGrabHandle& h) { h.SetPosition({40, 40}); };
    handle.Init();
    EXPECT_EQ(handle.Position(), QPoint(40, 40));
    // The position is the centre, so the 8 pixel handle's corner lies 4 less each way: 40 - 4 =
    // 36.
    EXPECT_EQ(handle.pos(), QPoint(36, 36));

    QList<QPoint> changes;
    handle.OnPositionChanged = [&](int x, int y) { changes << QPoint(x, y); };
    handle.OnValidatePosition = [](int& x, int&) { return x < 60; };

    // Moves without a press do nothing.
    mouse(&handle, QEvent::MouseMove, {6, 6});
    EXPECT_EQ(handle.Position(), QPoint(40, 40));

    mouse(&handle, QEvent::MouseButtonPress, {4, 4});
    EXPECT_TRUE(handle.Captured());
    mouse(&handle, QEvent::MouseMove, {14, 9}); // 10 right, 5 down
    // Measured from the press at 4, 4, the move to 14, 9 adds 10 and 5 to the centre.
    EXPECT_EQ(handle.Position(), QPoint(50, 45));
    mouse(&handle, QEvent::MouseMove, {24, 4}); // 20 more right: refused
    // The centre would have gone to 50 + 20 = 70, which is not below 60, so neither coordinate
    // changes.
    EXPECT_EQ(handle.Position(), QPoint(50, 45));
    mouse(&handle, QEvent::MouseButtonRelease, {4, 4});
    EXPECT_FALSE(handle.Captured());
    mouse(&handle, QEvent::MouseMove, {5, 4});
    // One report for five moves: the refused one and those without a press are not reported.
    EXPECT_EQ(changes, (QList<QPoint>{{50, 45}}));

    // Without a validator every place is taken.
    handle.OnValidatePosition = nullptr;
    mouse(&handle, QEvent::MouseButtonPress, {4, 4});
    mouse(&handle, QEvent::MouseMove, {44, 4});
    // 50 + 40 = 90, which the old validator would have refused.
    EXPECT_EQ(handle.Position(), QPoint(90, 45));
}

TEST(GrabHandle, ItIsAFilledSquareWithABlueOutline)
{
    TGrabHandle handle;
    handle.SetFillColor(Qt::green);
    QImage picture = handle.grab().toImage();
    ASSERT_EQ(picture.size(), QSize(8, 8));
    EXPECT_EQ(QColor(picture.pixel(4, 4)), QColor(Qt::green));
    // Opposite corners show that the outline is drawn inside the 8x8 area on all sides.
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(picture.pixel(7, 7)), QColor(Qt::blue));
}
