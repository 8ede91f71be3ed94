// Status-bar panels shown as labels of a bound QStatusBar.
#include "loom/StatusBar.h"

#include "rtl/Exceptions.h"

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "kxtest/QtPrinters.h"

namespace {

// Fills a TStatusBar bound to a real QStatusBar and checks the outcome from the Qt side, through
// the QLabel children of the bar. One panel is added with its text and width, the other is added
// empty and then set whole from a TStatusPanel.
TEST(StatusBarTest, PanelsSetWholeShowTheirTextWidthAndAlignmentAndClearAway)
{
    QStatusBar bar;
    TStatusBar panels;
    panels.Bind(&bar);
    panels.AddPanel(QStringLiteral("first"), 80);
    TStatusPanel second;
    second.Text = QStringLiteral("second");
    second.Width = 350;
    second.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    panels.SetPanel(panels.AddPanel(), second);
    const QList<QLabel*> labels = bar.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->alignment(), Qt::AlignLeft | Qt::AlignVCenter) << "left by default";
    EXPECT_EQ(labels[1]->text(), QStringLiteral("second"));
    EXPECT_EQ(labels[1]->maximumWidth(), 350);
    EXPECT_EQ(labels[1]->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(panels.Panel(1).Alignment, Qt::AlignRight | Qt::AlignVCenter);
    // Two panels have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(panels.SetPanel(2, second), EListError);

    panels.ClearPanels();
    EXPECT_EQ(panels.PanelCount(), 0);
    // Labels merely hidden or queued with deleteLater would still be found here, since no event
    // loop runs in between.
    EXPECT_TRUE(bar.findChildren<QLabel*>().isEmpty());
    panels.AddPanel(QStringLiteral("again"));
    ASSERT_EQ(bar.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(bar.findChildren<QLabel*>().first()->text(), QStringLiteral("again"));
}

} // namespace
