// Steps through N lines of a real program twice over the same gdb: with
// the engine (local gdb kernel, a listener waiting for each pause) and with
// a bare driver that writes "-exec-next" on a pipe and waits for
// "*stopped".  Prints both times and their ratio (goal: at most 1.1), and
// the median step of each with its ratio (steady on a busy machine, where
// a few slow steps swing the totals).
//
//   bench_enginestep [steps] [both|engine|bare]
//
// With "engine" or "bare" only that half runs (a process each, for an
// outside timer that pairs the two, such as farm-bench --vs).  The stepped
// program lies beside this one; the gdb to use is named in
// "bench_enginestep.gdb" beside it too (written by the build).
#include "nativedebugengine/GDBProcessManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

class TCountingListener : public TInterfacedObject, public IGDBProcessListener {
public:
    KX_INTERFACES(IGDBProcessListener)
    std::atomic<int> Paused{0};
    std::atomic<bool> Exited{false};
    void ProcessPaused(std::int32_t) override { ++Paused; }
    void ProcessResumed(std::int32_t) override {}
    void ProcessExited(std::int32_t, const QString&) override { Exited = true; }
    void ThreadCreated(std::int32_t) override {}
    void ThreadExited(std::int32_t) override {}
    void ModuleLoaded(const TGDBModule&) override {}
    void ModuleUnLoaded(const TGDBModule&) override {}
    void SignalReceived(bool& S, std::int32_t, const TGDBException&) override { S = true; }
    void ExceptionRaised(bool& S, std::int32_t, const TGDBException&) override { S = true; }
    void LogEvent(const TGDBLogEvent&) override {}
    void InternalError(const QString&) override {}
    void FatalError() override {}
    void ProcessRestart() override {}
};

// Milliseconds of each step, for the median.
std::vector<double> GEngineSteps, GBareSteps;

// This process's own processor time (all its threads, not gdb's) and its
// voluntary context switches over the steps of each half.
struct TUsage {
    double CpuMs = 0;
    long Switches = 0;
};
TUsage GEngineUsage, GBareUsage;

TUsage UsageNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    TUsage r;
    r.CpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
              + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    r.Switches = u.ru_nvcsw;
    return r;
}

TUsage UsageSince(const TUsage& Start)
{
    const TUsage now = UsageNow();
    return {now.CpuMs - Start.CpuMs, now.Switches - Start.Switches};
}

double Median(std::vector<double> V)
{
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

QString GProgram, GGdb;

bool LocateTools()
{
    const QString dir = QCoreApplication::applicationDirPath();
    GProgram = dir + QStringLiteral("/bench_steploop");
    QFile f(dir + QStringLiteral("/bench_enginestep.gdb"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    GGdb = QString::fromUtf8(f.readAll()).trimmed();
    return QFile::exists(GProgram) && !GGdb.isEmpty();
}

// The main thread waits as the IDE's does, in the event loop: a call the
// reading thread queues for it wakes it at once (no polling interval).  The
// timer only bounds the wait.
bool PumpUntil(const std::function<bool()>& Done)
{
    QElapsedTimer t;
    t.start();
    QTimer bound;
    bound.start(1000);
    while (!Done()) {
        if (t.elapsed() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double EngineRun(int Steps)
{
    IPtr<TCountingListener> l(new TCountingListener);
    IPtr<IGDBProcess> p = TGDBProcessManager::CreateProcess(l, GProgram, QString(),
                                                            QStringLiteral("/tmp"), QString(),
                                                            QStringLiteral("Linux64"), glC, gcAMD64,
                                                            GGdb);
    p->RunToEntryPoint();
    if (!PumpUntil([&] { return l->Paused >= 1; })) return -1;
    IPtr<IGDBThread> t = p->GetThread(p->GetSuspendedThreadId());
    const TUsage usage = UsageNow();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Steps; ++i) {
        const qint64 at = timer.nsecsElapsed();
        const int before = l->Paused;
        t->StepOver();
        if (!PumpUntil([&] { return l->Paused > before; })) return -1;
        GEngineSteps.push_back(double(timer.nsecsElapsed() - at) / 1e6);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    GEngineUsage = UsageSince(usage);
    p->Terminate();
    PumpUntil([&] { return l->Exited.load(); });
    return ms;
}

bool WaitFor(QProcess& Gdb, const QByteArray& Text, QByteArray& Seen)
{
    while (!Seen.contains(Text)) {
        if (!Gdb.waitForReadyRead(120000)) return false;
        Seen += Gdb.readAll();
    }
    Seen = Seen.mid(Seen.indexOf(Text) + Text.size());
    return true;
}

double BareRun(int Steps)
{
    QProcess gdb;
    gdb.start(GGdb, {QStringLiteral("--nx"), QStringLiteral("--interpreter=mi2")});
    if (!gdb.waitForStarted()) return -1;
    QByteArray seen;
    gdb.write("-file-exec-and-symbols \"" + GProgram.toUtf8() + "\"\n-break-insert -t main\n-exec-run\n");
    if (!WaitFor(gdb, "*stopped", seen)) return -1;
    const TUsage usage = UsageNow();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Steps; ++i) {
        const qint64 at = timer.nsecsElapsed();
        gdb.write("-exec-next\n");
        if (!WaitFor(gdb, "*stopped", seen)) return -1;
        GBareSteps.push_back(double(timer.nsecsElapsed() - at) / 1e6);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    GBareUsage = UsageSince(usage);
    gdb.write("-gdb-exit\n");
    gdb.waitForFinished(10000);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!LocateTools()) {
        std::fprintf(stderr, "bench_steploop or bench_enginestep.gdb is missing beside this program\n");
        return 2;
    }
    const int steps = argc > 1 ? std::atoi(argv[1]) : 300;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    if (mode == "engine" || mode == "bare") {
        const double ms = mode == "engine" ? EngineRun(steps) : BareRun(steps);
        const double step = Median(mode == "engine" ? GEngineSteps : GBareSteps);
        const TUsage& u = mode == "engine" ? GEngineUsage : GBareUsage;
        const std::vector<double>& all = mode == "engine" ? GEngineSteps : GBareSteps;
        const double worst = all.empty() ? 0.0 : *std::max_element(all.begin(), all.end());
        std::printf("steps %d: %s %.1f ms, median step %.3f ms (worst %.1f ms), own cpu %.1f us/step, %.1f "
                    "switches/step\n",
                    steps, mode.constData(), ms, step, worst, 1e3 * u.CpuMs / steps, double(u.Switches) / steps);
        return ms > 0 ? 0 : 1;
    }
    const double bare = BareRun(steps);
    const double engine = EngineRun(steps);
    std::printf("steps %d: bare driver %.1f ms, engine %.1f ms, ratio %.2f\n", steps, bare, engine,
                bare > 0 ? engine / bare : 0.0);
    const double bareStep = Median(GBareSteps), engineStep = Median(GEngineSteps);
    std::printf("median step: bare driver %.3f ms, engine %.3f ms, ratio %.2f\n", bareStep, engineStep,
                bareStep > 0 ? engineStep / bareStep : 0.0);
    std::printf("own cpu per step: bare driver %.1f us, engine %.1f us; voluntary switches per step: %.1f, %.1f\n",
                1e3 * GBareUsage.CpuMs / steps, 1e3 * GEngineUsage.CpuMs / steps,
                double(GBareUsage.Switches) / steps, double(GEngineUsage.Switches) / steps);
    return bare > 0 && engine > 0 ? 0 : 1;
}
