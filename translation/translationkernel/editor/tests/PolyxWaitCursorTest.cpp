// The progress window: captions, the redraw delay, Stop pressed while a
// loop runs, the step list, and a run without a person that never waits.
#include "translationkernel/PolyxWaitCursor.h"

#include <QDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "tests/KernelTestSupport.h"

namespace {

// The tests drive TWaitCursor through its public calls and look at the widgets of its window,
// which they find by object name. ProgressBar sets range, caption and delay, SetProgress moves the
// bar and ProgressDone ends it, while BulletMess and SetCurrBullet serve the list of steps. The
// clock is the static function TickCount, which a test may replace to set the time by hand. The
// fixture takes a copy before each test body and puts it back afterwards, because a replacement
// may refer to local variables of the test.
class WaitCursorTest : public ::testing::Test {
protected:
    void TearDown() override { TWaitCursor::TickCount = saved_; }
    std::function<std::int64_t()> saved_ = TWaitCursor::TickCount;
};

// Needs a cursor that has a window. The result is null if no child has both this name and this
// type.
template <class T>
T* child(const TWaitCursor& wc, const char* name)
{
    return wc.Form()->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST_F(WaitCursorTest, AnEmptyBarCarriesTheFormattedCaption)
{
    TWaitCursor wc(true);
    ASSERT_NE(wc.Form(), nullptr);
    EXPECT_EQ(wc.Form()->windowTitle(), QStringLiteral("Processing"));
    wc.ProgressBar(0, 0, 0, false, true, QStringLiteral("Processing:"), 0);
    EXPECT_EQ(wc.Form()->windowTitle(), QStringLiteral("Processing: [0/0]"));
    auto* bar = child<QProgressBar>(wc, "ProgressBar");
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_TRUE(child<QPushButton>(wc, "Button")->isHidden());
    EXPECT_EQ(wc.Form()->findChild<QObject*>(QStringLiteral("Curr0")), nullptr); // the step labels are gone

    wc.ProgressBar(5, 2, 1, true, true, QStringLiteral("Files"), 0); // max raised to min, position to min
    EXPECT_EQ(bar->minimum(), 5);
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(child<QPushButton>(wc, "Button")->text(), QStringLiteral("Stop"));
}

TEST_F(WaitCursorTest, UpdatesWithinTheDelayRedrawOnce)
{
    std::int64_t now = 1000;
    // The lambda reads now by reference, so adding to the variable moves the cursor's clock.
    TWaitCursor::TickCount = [&] { return now; };
    TWaitCursor wc(true);
    wc.ProgressBar(0, 10, 0, false, true, QStringLiteral("Work"), 333);
    auto* bar = child<QProgressBar>(wc, "ProgressBar");
    // 1333 - 1000 = 333: reaching the delay exactly is enough for a redraw.
    now += 333;
    wc.SetProgress(1); // the delay has passed
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(wc.Form()->windowTitle(), QStringLiteral("Work [1/10]"));
    // The last redraw was at 1333. The updates at 1433 and 1633 come 100 and 300 ms after it and
    // are not drawn, so the bar stays at 1. The one at 1666 is 333 ms after it and draws 4.
    now += 100;
    wc.SetProgress(2);
    now += 200;
    wc.SetProgress(3); // within 333 ms of the last redraw
    EXPECT_EQ(bar->value(), 1);
    now += 33;
    wc.SetProgress(4);
    EXPECT_EQ(bar->value(), 4);
    EXPECT_EQ(wc.Form()->windowTitle(), QStringLiteral("Work [4/10]"));
    wc.ProgressDone(false); // the end, whatever the delay
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(child<QPushButton>(wc, "Button")->text(), QStringLiteral("Done"));
}

TEST_F(WaitCursorTest, StopPressedFromATimerEndsARunningLoop)
{
    TWaitCursor wc(true);
    wc.ProgressBar(0, 1000000, 0, true, false, QStringLiteral("Long"), 0);
    auto* stop = child<QPushButton>(wc, "Button");
    // The loop below does not return to an event loop, so this click can arrive only if the
    // cursor's own calls process events while it runs.
    QTimer::singleShot(50, stop, [stop] { stop->click(); });
    int i = 0;
    // The upper limit keeps the test from hanging if Stop has no effect, and the last check tells
    // the two endings apart.
    for (; i < 20000 && !wc.Cancelled(); ++i) { // at most 20 s
        wc.SetProgress(i);
        QThread::msleep(1);
    }
    EXPECT_TRUE(wc.Cancelled());
    EXPECT_LT(i, 20000);
}

TEST_F(WaitCursorTest, DoneDoesNotWaitWithoutAPerson)
{
    TWaitCursor wc(true);
    wc.ProgressBar(0, 3, 0, true, false, QStringLiteral("x"), 0);
    wc.ProgressDone(true); // headless: answered at once
    EXPECT_TRUE(wc.Done());
    EXPECT_FALSE(wc.Cancelled());
}

TEST_F(WaitCursorTest, StepsListTheLastLineFirstAndMarkTheCurrentOne)
{
    TWaitCursor wc(true);
    wc.BulletMess({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")},
                  QStringLiteral("Steps"));
    auto* list = child<QListWidget>(wc, "ListBox");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("first"));
    // -1 means that no step is current yet, so adding one to it gives the first row.
    EXPECT_EQ(wc.CurrBullet(), -1);
    EXPECT_EQ(wc.Form()->windowTitle(), QStringLiteral("Steps"));
    wc.SetCurrBullet(wc.CurrBullet() + 1);
    wc.SetCurrBullet(wc.CurrBullet() + 1);
    // Two steps from -1 lead to row 1. The texts came in reverse order, so that row shows
    // "second".
    EXPECT_EQ(wc.CurrBullet(), 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("second"));
}

TEST_F(WaitCursorTest, WithoutAWindowEveryOperationDoesNothing)
{
    // With false no window is made, and each call must cope with that; even ProgressDone(true)
    // leaves Done false.
    TWaitCursor wc(false);
    EXPECT_EQ(wc.Form(), nullptr);
    wc.ProgressBar(0, 5, 0, true, true, QStringLiteral("x"), 0);
    wc.SetProgress(3);
    wc.BulletMess({QStringLiteral("a")}, QString());
    wc.SetCurrBullet(0);
    wc.ProgressDone(true);
    EXPECT_FALSE(wc.Done());
    EXPECT_EQ(wc.CurrBullet(), -1);
}
