// A millisecond stopwatch with named laps and a readable report
// ("1 hour, 2 minutes, 3.5 seconds").  One shared instance, StopWatch.
#pragma once

#include "translationkernel/Export.h"

#include "rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TRANSLATIONKERNEL_EXPORT TLap {
public:
    std::int64_t FStop = 0;
    QString FText;
};

class TRANSLATIONKERNEL_EXPORT TStopWatch {
public:
    TStopWatch();
    virtual ~TStopWatch();
    void ClearLaps() { FLaps.clear(); }
    void Start();
    void Lap(const QString& mess = QString());
    // With Display, shows "Elapsed time: ", CR LF and AllTimesStr.
    void Stop(bool display = false, const QString& mess = QString());
    // -1 when there is no such lap; Index -1: the total.
    std::int64_t GetTime(int index) const;
    void GetTimes(TStringList& strings) const;
    QString GetTimeStr(int index) const;
    QString GetAllTimesStr() const;
    QString AllTimesStr() const { return GetAllTimesStr(); }
    bool Started() const { return FStarted; }
    int LapCount() const { return static_cast<int>(FLaps.size()); }

    // The millisecond clock (GetTickCount); tests may set one.
    std::function<std::int64_t()> TickCount;

private:
    std::vector<TLap> FLaps;
    std::int64_t FStart = 0;
    bool FStarted = false;
};

TRANSLATIONKERNEL_EXPORT extern TStopWatch* StopWatch;

// Texts of the report.
TRANSLATIONKERNEL_EXPORT extern const QString SLap;         // "Lap "
TRANSLATIONKERNEL_EXPORT extern const QString SElapsedTime; // "Elapsed time: "
TRANSLATIONKERNEL_EXPORT extern const QString STotal;       // "Total = "

namespace PolyxTiming {
void initialization();
void finalization();
} // namespace PolyxTiming
