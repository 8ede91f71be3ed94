// The stopwatch.
#include "translationkernel/PolyxTiming.h"

#include "loom/Dialogs.h"

#include <QElapsedTimer>
#include <QLocale>

// Times a run and its laps and formats them as text. Start notes a tick and empties the laps, Lap
// and Stop append the tick at which a lap ended, and durations are worked out as differences only
// when asked for. The ticks come from the function held in TickCount, by default milliseconds
// since its first call. One shared instance lives between initialization and finalization.
TStopWatch* StopWatch = nullptr;
const QString SLap = QStringLiteral("Lap ");
const QString SElapsedTime = QStringLiteral("Elapsed time: ");
const QString STotal = QStringLiteral("Total = ");

namespace {
const QString SHour = QStringLiteral("hour");
const QString SHours = QStringLiteral("hours");
const QString SMinute = QStringLiteral("minute");
const QString SMinutes = QStringLiteral("minutes");
const QString SSecond = QStringLiteral("second");
const QString SSeconds = QStringLiteral("seconds");

std::int64_t tickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

TStopWatch::TStopWatch() : TickCount(tickCount) {}
TStopWatch::~TStopWatch() = default;

void TStopWatch::Start()
{
    // A Start while running is ignored, so the running measurement and its laps are kept.
    if (FStarted) return;
    FStarted = true;
    FLaps.clear();
    FStart = TickCount();
}

void TStopWatch::Lap(const QString& mess)
{
    if (!FStarted) return;
    TLap l;
    l.FStop = TickCount();
    // Numbering starts at 1: the first lap without a message becomes "Lap 1".
    l.FText = mess.isEmpty() ? SLap + QString::number(FLaps.size() + 1) : mess;
    FLaps.push_back(l);
}

void TStopWatch::Stop(bool display, const QString& mess)
{
    if (!FStarted) return;
    FStarted = false;
    TLap l;
    l.FStop = TickCount();
    // A run without earlier laps gets no label, not even the given message, so its time is printed
    // alone.
    if (!FLaps.empty()) l.FText = mess.isEmpty() ? SLap + QString::number(FLaps.size() + 1) : mess;
    FLaps.push_back(l);
    if (display) MessageDlg(SElapsedTime + QStringLiteral("\r\n") + GetAllTimesStr(), mtInformation, mbOK);
}

std::int64_t TStopWatch::GetTime(int index) const
{
    const int n = LapCount();
    // Index -1 asks for the total, while the result -1 means no laps yet or an index out of range.
    if (n == 0 || index >= n || index < -1) return -1;
    if (index == -1) return FLaps.back().FStop - FStart;
    if (index == 0) return FLaps[0].FStop - FStart;
    // Started at 1000 with stops at 1500 and 2700, the laps take 500 and 1200 and the total is
    // 1700.
    return FLaps[static_cast<std::size_t>(index)].FStop - FLaps[static_cast<std::size_t>(index - 1)].FStop;
}

void TStopWatch::GetTimes(TStringList& strings) const
{
    strings.Clear();
    for (int i = 0; i < LapCount(); ++i) strings.Add(QString::number(GetTime(i)));
}

QString TStopWatch::GetTimeStr(int index) const
{
    const std::int64_t t = GetTime(index);
    // 3723450 ms splits into 1 hour, 2 minutes, 3 seconds and 450 ms, printed as "1 hour, 2
    // minutes, 3.45 seconds".
    const std::int64_t h = t / 3600000;
    const std::int64_t m = (t / 60000) % 60;
    const std::int64_t s = (t / 1000) % 60;
    const std::int64_t r = t % 1000;
    QStringList parts;
    if (h > 0) parts << QString::number(h) + QLatin1Char(' ') + (h == 1 ? SHour : SHours);
    if (m > 0) parts << QString::number(m) + QLatin1Char(' ') + (m == 1 ? SMinute : SMinutes);
    // Fixed with three decimals in the user's decimal separator, trailing
    // zeros and a trailing separator dropped.
    const QChar sep = QLocale().decimalPoint().at(0);
    // QString::number writes a point in any locale, which is why the separator is swapped
    // afterwards.
    QString secs = QString::number(static_cast<double>(s) + static_cast<double>(r) / 1000.0, 'f', 3);
    secs.replace(QLatin1Char('.'), sep);
    while (secs.contains(sep) && secs.endsWith(QLatin1Char('0'))) secs.chop(1);
    if (secs.endsWith(sep)) secs.chop(1);
    if (secs.isEmpty()) secs = QStringLiteral("0");
    // The seconds are printed even when zero, and the singular is used for exactly 1000 ms, so 1.5
    // takes the plural.
    parts << secs + QLatin1Char(' ') + (s * 1000 + r == 1000 ? SSecond : SSeconds);
    QString result = parts.join(QStringLiteral(", "));
    if (index != -1 && index >= 0 && index < LapCount() && !FLaps[static_cast<std::size_t>(index)].FText.isEmpty())
        result = FLaps[static_cast<std::size_t>(index)].FText + QStringLiteral(" = ") + result;
    if (result.endsWith(QLatin1Char('.'))) result.chop(1);
    return result;
}

QString TStopWatch::GetAllTimesStr() const
{
    // The only lap equals the total, so a separate total line would repeat it.
    if (LapCount() == 1) return QStringLiteral("  ") + GetTimeStr(0);
    QString r;
    for (int i = 0; i < LapCount(); ++i) r += QStringLiteral("  ") + GetTimeStr(i) + QStringLiteral("\r\n");
    r += QStringLiteral("\r\n") + STotal + GetTimeStr(-1);
    return r;
}

namespace PolyxTiming {
void initialization()
{
    // Deleting first lets a repeated call replace the instance without leaking it; deleting null
    // does nothing.
    delete StopWatch;
    StopWatch = new TStopWatch;
}
void finalization()
{
    delete StopWatch;
    StopWatch = nullptr;
}
} // namespace PolyxTiming
