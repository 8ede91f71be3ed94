// The main window's scroll bars: a value change repaints only the band the
// handle moved through (nothing when it stays on its pixels), the whole bar
// when an end is reached or left; the picture is the one a whole repaint
// gives.
#include "classicdbbrowser/BandScroll.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

#include <memory>
#include <ostream>

namespace bandscrolltest {

using DbExplFm::TBandScrollBar;

// Records the regions the bar is painted in.
class TPaintLog : public QObject {
public:
    // Regions in the order they were painted; a test clears the list just before the change it
    // measures.
    QList<QRegion> Regions;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // Copies the region before the bar handles the event; returning false lets the event go
        // on, so the bar still paints.
        if (Event->type() == QEvent::Paint) Regions.push_back(static_cast<QPaintEvent*>(Event)->region());
        return false;
    }
};

struct TCase {
    Qt::Orientation Orientation;
    QSize Size;
    Qt::LayoutDirection Direction = Qt::LeftToRight;
};

// GoogleTest finds this by its name and the argument's namespace; without it a failing case would
// print as raw bytes.
void PrintTo(const TCase& Case, std::ostream* Out)
{
    *Out << (Case.Orientation == Qt::Vertical ? "vertical " : "horizontal ") << Case.Size.width() << "x"
         << Case.Size.height() << (Case.Direction == Qt::RightToLeft ? " right to left" : "");
}

class BandScrollTest : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        bar = std::make_unique<TBandScrollBar>(GetParam().Orientation);
        // With 10,000 steps on a bar 400 pixels long, at least 25 values share a pixel, so a step
        // of one can leave the handle where it is.
        bar->setRange(0, 10000);
        bar->setPageStep(10);
        bar->resize(GetParam().Size);
        bar->setLayoutDirection(GetParam().Direction);
        bar->installEventFilter(&log);
        bar->show();
        settle();
        // Without a first paint the tests that expect no repaint would pass for nothing.
        ASSERT_FALSE(log.Regions.isEmpty()) << "the bar was never painted";
        log.Regions.clear();
    }
    // Runs the posted paints (offscreen, they run at once).
    void settle()
    {
        // Several rounds, because handling one event can post another.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // The bar's picture from a whole repaint at its present value.
    QImage whole() { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What the window shows: the bar's backing store, as the repaints so
    // far left it.
    QImage shown()
    {
        // Only a raster backing store can be read as a QImage, so the device type is checked
        // before the cast; otherwise the null image tells the caller.
        QPaintDevice* device = bar->backingStore() ? bar->backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return {};
        return static_cast<QImage*>(device)->copy(bar->rect()).convertToFormat(QImage::Format_RGB32);
    }
    int length() const { return GetParam().Orientation == Qt::Vertical ? bar->height() : bar->width(); }
    static int extent(const QRect& R, Qt::Orientation O) { return O == Qt::Vertical ? R.height() : R.width(); }

    // Declared before the bar, so the bar is destroyed first, while its event filter still exists.
    TPaintLog log;
    std::unique_ptr<TBandScrollBar> bar;
};

TEST_P(BandScrollTest, AValueThatLeavesTheHandleOnItsPixelsRepaintsNothing)
{
    // Mid-range, because reaching or leaving an end would repaint the whole bar.
    bar->setValue(5000);
    settle();
    log.Regions.clear();
    const QRect handle = bar->HandleRect();
    bar->setValue(5001);
    ASSERT_EQ(bar->HandleRect(), handle) << "a step of one must not move the handle on a range of 10,000";
    settle();
    EXPECT_TRUE(log.Regions.isEmpty());
}

TEST_P(BandScrollTest, AMovedHandleRepaintsTheBandItLeftAndTookOnly)
{
    bar->setValue(2000);
    settle();
    log.Regions.clear();
    const QRect was = bar->HandleRect();
    bar->setValue(5000);
    // Read before the paints run: the handle's place follows the value at once.
    const QRect now = bar->HandleRect();
    ASSERT_NE(now, was);
    ASSERT_FALSE(now.intersects(was)) << "the handle is to move clear of where it was";
    settle();
    // The band left and the band taken must arrive in a single paint event.
    ASSERT_EQ(log.Regions.size(), 1);
    const QRegion painted = log.Regions.front();
    // Subtracting the painted region leaves nothing only if it covers the handle's old place
    // completely.
    EXPECT_TRUE(QRegion(was).subtracted(painted).isEmpty());
    EXPECT_TRUE(QRegion(now).subtracted(painted).isEmpty());
    // From 2000 to 5000 the handle moves three tenths of its travel, so the band, handle included,
    // stays under half the bar.
    EXPECT_LT(extent(painted.boundingRect(), GetParam().Orientation), length() / 2);
}

TEST_P(BandScrollTest, AfterBandRepaintsTheBarShowsWhatAWholeRepaintShows)
{
    // No events run between these seven changes, so their bands have to add up in the pending
    // repaint; the loop below paints after each change instead.
    for (const int value : {1200, 1201, 2600, 2400, 7000, 7001, 3000}) bar->setValue(value);
    settle();
    for (const int value : {4000, 4100, 4150, 9000}) {
        bar->setValue(value);
        settle();
    }
    // Copied before whole() draws the bar anew, so it holds what the partial repaints left.
    const QImage picture = shown();
    ASSERT_FALSE(picture.isNull()) << "no raster backing store";
    EXPECT_EQ(picture, whole());
}

TEST_P(BandScrollTest, ReachingOrLeavingAnEndRepaintsTheWholeBar)
{
    // Reaches the maximum, leaves it, reaches the minimum and leaves it; the last step, 0 to 1, is
    // too small to rely on the handle moving.
    for (const int value : {10000, 9000, 0, 1}) {
        bar->setValue(value);
        settle();
        ASSERT_FALSE(log.Regions.isEmpty()) << value;
        EXPECT_EQ(log.Regions.back().boundingRect(), bar->rect()) << value;
        log.Regions.clear();
    }
}

TEST_P(BandScrollTest, ARangeChangeRepaintsTheWholeBar)
{
    // The value stays 0, so the repaint comes from the range alone.
    bar->setRange(0, 20000);
    settle();
    ASSERT_FALSE(log.Regions.isEmpty());
    EXPECT_EQ(log.Regions.back().boundingRect(), bar->rect());
}

INSTANTIATE_TEST_SUITE_P(Orientations, BandScrollTest,
                         ::testing::Values(TCase{Qt::Vertical, QSize(16, 400)}, TCase{Qt::Horizontal, QSize(400, 16)},
                                           TCase{Qt::Horizontal, QSize(400, 16), Qt::RightToLeft}),
                         [](const auto& Info) {
                             // Test names must be unique and alphanumeric; without the direction
                             // the two horizontal cases would share one.
                             return std::string(Info.param.Orientation == Qt::Vertical ? "Vertical" : "Horizontal")
                                    + (Info.param.Direction == Qt::RightToLeft ? "RightToLeft" : "");
                         });

} // namespace bandscrolltest
