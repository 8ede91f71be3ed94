// The stopwatch and its texts.
#include "KernelTestSupport.h"

#include "translationkernel/PolyxTiming.h"

#include "loom/Dialogs.h"

#include <QLocale>

namespace {

// Runs a stopwatch on a clock that the tests move by hand. Adding milliseconds to the tick value
// between calls makes the measured times exact, so the texts can be compared literally without
// waiting.
class StopWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts use a point as the decimal separator, so the locale of the machine
        // must not decide it.
        QLocale::setDefault(QLocale::c());
        // The function reads the member at each call, so later additions to it are seen by the
        // stopwatch.
        sw.TickCount = [this] { return now; };
    }
    TStopWatch sw;
    std::int64_t now = 1000;
};

TEST_F(StopWatchTest, TimeTexts)
{
    // 3723500 ms is 3600000 + 120000 + 3500. Leading units that are zero are left out, but the
    // seconds are kept even at zero. The singular is used for exactly 1 only: 1.001 and 0.25 take
    // the plural.
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {3723500, "1 hour, 2 minutes, 3.5 seconds"},
        {600000, "10 minutes, 0 seconds"},
        {1000, "1 second"},
        {2000, "2 seconds"},
        {250, "0.25 seconds"},
        {0, "0 seconds"},
        {7200000 + 60000 + 1001, "2 hours, 1 minute, 1.001 seconds"},
    };
    for (const auto& c : cases) {
        // The same stopwatch serves all rows, so starting after a stop must drop the earlier time
        // and laps.
        sw.Start();
        now += c.ms;
        sw.Stop();
        EXPECT_EQ(sw.GetTimeStr(-1), QString::fromLatin1(c.text));
        EXPECT_EQ(sw.GetTimeStr(0), QString::fromLatin1(c.text)); // an unlabelled single lap
    }
}

TEST_F(StopWatchTest, LapsAndTheReport)
{
    // An index without a lap gives -1, which differs from a lap of zero length.
    EXPECT_EQ(sw.GetTime(0), -1);
    sw.Lap(QStringLiteral("ignored")); // not started
    EXPECT_EQ(sw.LapCount(), 0);
    sw.Start();
    now += 1500;
    sw.Lap(QStringLiteral("Parse"));
    now += 500;
    // A lap without a label is named by its one-based position, hence "Lap 2" in the report.
    sw.Lap();
    sw.Start(); // ignored while started
    now += 2000;
    // Stopping with a label closes the last stretch as a third lap, 2000 ms long. Each lap counts
    // from the one before it, and index -1 gives the sum: 1500 + 500 + 2000 = 4000.
    sw.Stop(false, QStringLiteral("Write"));
    EXPECT_EQ(sw.GetTime(0), 1500);
    EXPECT_EQ(sw.GetTime(1), 500);
    EXPECT_EQ(sw.GetTime(2), 2000);
    EXPECT_EQ(sw.GetTime(-1), 4000);
    EXPECT_EQ(sw.GetTime(3), -1);
    EXPECT_EQ(sw.GetAllTimesStr(), QStringLiteral("  Parse = 1.5 seconds\r\n  Lap 2 = 0.5 seconds\r\n"
                                                  "  Write = 2 seconds\r\n\r\nTotal = 4 seconds"));
    TStringList times;
    sw.GetTimes(times);
    EXPECT_EQ(times.CommaText(), QStringLiteral("1500,500,2000"));
}

TEST_F(StopWatchTest, StopWithLabelButNoLapAndTheMessageBox)
{
    // The script's record is shared between tests, so older dialogs must be dropped before
    // counting.
    kx::DialogScript::clear();
    sw.Start();
    now += 1000;
    // With no earlier lap the label is not used, and the report shrinks to one line without a
    // total. The first argument asks for the message box.
    sw.Stop(true, QStringLiteral("Label"));
    EXPECT_EQ(sw.GetAllTimesStr(), QStringLiteral("  1 second"));
    const auto asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Elapsed time: \r\n  1 second"));
    EXPECT_NE(StopWatch, nullptr);
}

} // namespace
