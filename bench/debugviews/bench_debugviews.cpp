// bench_debugviews [ENTRIES] [THREADS]
//
// Event Log: fills the log with ENTRIES entries (default 100,000) under an
// open view (offscreen), then scrolls it end to end a page at a time and
// prints the rows whose text was read against the rows shown.  Goal: no
// row is read that does not come into view.
// Threads: a stopped process with THREADS threads (default 1,000) is
// refreshed after a stop; prints the slowest and median refresh.  Goal:
// each within 100 ms.
#include "workbenchextras/DbgLog.h"
#include "workbenchextras/ThrdStat.h"

#include "hostdebugkernel/DebugMgr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class TBenchDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Bench Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TNativeProcess(d); };
    }
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;

    DebugMgr().Options().SetLogUnlimited(true);
    {
        DbgLog::TDebugLogView view;
        view.resize(600, 400);
        view.show();
        QElapsedTimer fill;
        fill.start();
        for (int i = 0; i < entries; ++i)
            DebugMgr().AddLogStr(QStringLiteral("Thread Start: Thread ID: %1. Process demo (4242)").arg(i), 4);
        app.processEvents();
        const qint64 fillMs = fill.elapsed();
        QScrollBar* bar = view.LogTree()->verticalScrollBar();
        bar->setValue(0);
        app.processEvents();
        view.Model()->Fetched = 0;
        int pages = 0;
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + bar->pageStep());
            view.LogTree()->viewport()->repaint();
            ++pages;
        }
        std::printf("event log: %d entries filled in %lld ms; %d pages scrolled, %d row texts read\n", entries,
                    static_cast<long long>(fillMs), pages, view.Model()->Fetched);
    }

    TBenchDebugger debugger;
    TProcess* p = debugger.NewProcess();
    p->SetState(psStopped);
    for (int i = 0; i < threads; ++i) DebuggerKernel()->ntfyNewThread(p, static_cast<std::uint32_t>(1000 + i));
    DebugMgr().SetCurrentProcess(p);
    ThrdStat::TThreadStatus view;
    view.resize(700, 400);
    view.show();
    std::vector<qint64> times;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer t;
        t.start();
        DebugMgr().SetProcessState(p, round % 2 ? psStopped : psRunning);
        app.processEvents();
        times.push_back(t.nsecsElapsed() / 1000);
    }
    std::sort(times.begin(), times.end());
    std::printf("threads: %d threads, refresh median %.1f ms, slowest %.1f ms\n", threads,
                static_cast<double>(times[times.size() / 2]) / 1000.0, static_cast<double>(times.back()) / 1000.0);
    return 0;
}
