// The application's hint timing: the pause comes through the application's
// style, and a control's hint shows through the timing filter.
#include "loom/Hints.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

TEST(HintTiming, ThePauseIsTheStylesWakeUpDelayAndAHintShowsThroughTheFilter)
{
    const int before = QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
    kx::SetHintPause(before + 50);
    kx::SetHintHidePause(10000);
    EXPECT_EQ(kx::HintPause(), before + 50);
    EXPECT_EQ(kx::HintHidePause(), 10000);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), before + 50);
    // Set again: the one proxy answers the new value.
    kx::SetHintPause(50);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);

    QWidget w;
    w.setToolTip(QStringLiteral("The hint"));
    w.resize(100, 40);
    w.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), w.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&w, &help);
    EXPECT_TRUE(help.isAccepted());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("The hint"));
    QToolTip::hideText();

    kx::SetHintPause(-1);
    kx::SetHintHidePause(-1);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), before);
}
