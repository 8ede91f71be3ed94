// bench_modulesview [MODULES] [BREAKPOINTS] [EVENTS]
//
// A process with MODULES modules (default 300) and BREAKPOINTS module-load
// breakpoints (default 50; half of them on loaded modules) under an open
// Modules view (offscreen); then EVENTS (default 200) module loads and
// unloads, each of a module some breakpoint names.  Prints the slowest and
// median time from the event to the updated view, and the same in the
// process's CPU time (what a loaded machine's preemption does not add to).
// Goal: each within 50 ms.
#include "workbenchextras/BaseModulesView.h"

#include "hostdebugkernel/DebugMgr.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class TBenchModDebugger : public TNativeDebugger {
protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Bench Debugger"); }
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TNativeProcess(d); };
    }
    bool DoSupportsModuleLoadBreakpoints() override { return true; }
};

std::unique_ptr<TProcessModule> benchModule(int i)
{
    auto m = std::make_unique<TProcessModule>();
    m->Id = i;
    m->ModuleName = QStringLiteral("libmod%1.so").arg(i);
    m->ModulePath = QStringLiteral("\\usr\\lib\\bench\\libmod%1.so").arg(i);
    m->BaseAddress = 0x7f0000000000ull + std::uint64_t(i) * 0x100000;
    m->Status = i % 2 == 0;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int modules = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const int breakpoints = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    const int events = argc > 3 ? std::max(2, std::atoi(argv[3])) : 200;

    TBenchModDebugger debugger;
    DebugMgr().RegisterDebugger(&debugger);
    TProcess* process = debugger.NewProcess();
    process->ProcessId = 4242;
    process->SetState(psStopped);
    for (int i = 0; i < modules; ++i) process->AddModule(benchModule(i));
    // Half the breakpoints name loaded modules, half modules still to come.
    for (int i = 0; i < breakpoints; ++i)
        debugger.ToggleModuleLoadBreakpoint(QStringLiteral("libmod%1.so").arg(i % 2 ? i : modules + i));

    std::vector<double> times, cpuTimes;
    {
        BaseModulesView::TModulesView view;
        view.resize(900, 600);
        view.show();
        view.HeaderClick(BaseModulesView::mcBase);
        app.processEvents();
        TProcessModule* loaded = nullptr;
        for (int e = 0; e < events; ++e) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = cpuMs();
            if (loaded) {
                process->RemoveModule(loaded);
                loaded = nullptr;
            } else {
                loaded = process->AddModule(benchModule(modules + (e % breakpoints)));
            }
            app.processEvents();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            cpuTimes.push_back(cpuMs() - cpu0);
        }
        std::printf("rows after the last event: %d\n", int(view.Rows().size()));
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("modules %d, breakpoints %d, events %d: median %.2f ms, slowest %.2f ms (goal: 50 ms): %s\n", modules,
                breakpoints, events, times[times.size() / 2], times.back(), times.back() <= 50.0 ? "met" : "NOT met");
    std::printf("the same in CPU time: median %.2f ms, slowest %.2f ms\n", cpuTimes[cpuTimes.size() / 2],
                cpuTimes.back());
    DebuggerKernel()->ntfyProcGone(process);
    DebugMgr().ReleaseGoneProcesses();
    for (int i = debugger.ModuleLoadBreakpointCount() - 1; i >= 0; --i)
        debugger.ToggleModuleLoadBreakpoint(debugger.ModuleLoadBreakpoint(i));
    DebugMgr().UnregisterDebugger(&debugger);
    return times.back() <= 50.0 ? 0 : 1;
}
