// Steps through N lines of a real program twice over the same gdb: with
// the engine (local gdb kernel, a listener waiting for each pause) and with
// a bare driver that writes "-exec-next" on a pipe and waits for
// "*stopped".  Prints both times and their ratio, and the median and the
// 90th percentile step of each with their ratios against the goals (the
// median within 1.1 times the bare driver's, the 90th percentile within
// 1.3 times).
//
//   bench_enginestep [steps] [both|engine|bare|whole|apart]
//
// Run apart (or one half alone) it also prints each of its own threads'
// context switches per step: the voluntary ones are its wake-ups, the
// hand-offs between the engine's reading thread and the main thread among
// them.
//
// "both" (the default) runs the two side by side, one step of each in
// turn, so that both see the machine's load of the same moments, with a
// third driver beside them that reads each stop record whole, up to its
// prompt (printed for comparison; the goals are judged against the bare
// driver that stops at "*stopped"); "apart"
// runs the bare driver's steps first and then the engine's.  With "engine",
// "bare" or "whole" only that half runs (a process each, for an outside timer that
// pairs the two, such as farm-bench --vs).  The stepped
// program lies beside this one; the gdb to use is named in
// "bench_enginestep.gdb" beside it too (written by the build).
#include "nativedebugengine/GDBProcessManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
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
std::vector<double> GEngineSteps, GBareSteps, GWholeSteps;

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
    r.CpuMs =
        double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    r.Switches = u.ru_nvcsw;
    return r;
}

TUsage UsageSince(const TUsage& Start)
{
    const TUsage now = UsageNow();
    return {now.CpuMs - Start.CpuMs, now.Switches - Start.Switches};
}

// Each thread of this process by its id: its name and its voluntary
// context switches (each a wait that something ended: a wake-up) and
// involuntary ones (taken off its processor) so far, and its time on a
// processor and runnable but waiting for one (the scheduler's statistics;
// 0 without them).
struct TThreadSwitches {
    std::string Name;
    long Voluntary = 0, Involuntary = 0;
    double RunUs = 0, WaitUs = 0;
};
using TThreadTable = std::map<int, TThreadSwitches>;

TThreadTable ThreadSwitchesNow()
{
    TThreadTable r;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        TThreadSwitches t;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) t.Name = line.mid(5).trimmed().toStdString();
            else if (line.startsWith("voluntary_ctxt_switches:")) t.Voluntary = line.mid(24).trimmed().toLong();
            else if (line.startsWith("nonvoluntary_ctxt_switches:")) t.Involuntary = line.mid(27).trimmed().toLong();
        }
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (sched.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = sched.readAll().split(' ');
            if (fields.size() > 1) {
                t.RunUs = fields[0].toDouble() / 1e3;
                t.WaitUs = fields[1].trimmed().toDouble() / 1e3;
            }
        }
        r[tid.toInt()] = t;
    }
    return r;
}

// The switches per step of each thread that switched between the two
// tables, as "name voluntary/involuntary", and its time on a processor
// and waiting for one per step.
std::string ThreadSwitchesPerStep(const TThreadTable& Before, const TThreadTable& After, int Steps)
{
    std::string r;
    for (const auto& [tid, t] : After) {
        const auto was = Before.find(tid);
        const long v = t.Voluntary - (was == Before.end() ? 0 : was->second.Voluntary);
        const long i = t.Involuntary - (was == Before.end() ? 0 : was->second.Involuntary);
        const double w = t.WaitUs - (was == Before.end() ? 0 : was->second.WaitUs);
        const double run = t.RunUs - (was == Before.end() ? 0 : was->second.RunUs);
        if (v == 0 && i == 0) continue;
        char row[200];
        std::snprintf(row, sizeof row, "%s%s %.2f/%.2f (on a processor %.1f us, waiting for one %.1f us)",
                      r.empty() ? "" : ", ", t.Name.c_str(), double(v) / Steps, double(i) / Steps, run / Steps,
                      w / Steps);
        r += row;
    }
    return r.empty() ? std::string("none") : r;
}
std::string GEngineThreads, GBareThreads;

// The step below which Fraction of the steps lie (0.5: the median).
double Percentile(std::vector<double> V, double Fraction)
{
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    const auto at = std::min(V.size() - 1, std::size_t(Fraction * double(V.size())));
    return V[at];
}
double Median(const std::vector<double>& V) { return Percentile(V, 0.5); }
double P90(const std::vector<double>& V) { return Percentile(V, 0.9); }

constexpr double kMedianGoal = 1.1, kP90Goal = 1.3;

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
// reading thread queues for it wakes it at once (no polling interval).  A
// timer only bounds the wait: it wakes the loop once a second, and is made
// once for the whole run (a timer made and dropped per wait would be the
// bench's own work inside each timed step).
bool PumpUntil(const std::function<bool()>& Done)
{
    static QTimer* const bound = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->start(1000);
        return t;
    }();
    Q_UNUSED(bound);
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > 120000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The engine's half: a session stopped at the program's entry, stepped a
// line at a time.
class TEngineHalf {
public:
    bool Start()
    {
        FListener = IPtr<TCountingListener>(new TCountingListener);
        FSession = TGDBProcessManager::CreateProcess(FListener, GProgram, QString(), QStringLiteral("/tmp"), QString(),
                                                     QStringLiteral("Linux64"), glC, gcAMD64, GGdb);
        FSession->RunToEntryPoint();
        if (!PumpUntil([&] { return FListener->Paused >= 1; })) return false;
        FThread = FSession->GetThread(FSession->GetSuspendedThreadId());
        return true;
    }
    // Milliseconds, or -1 when the step did not end.
    double Step()
    {
        QElapsedTimer timer;
        timer.start();
        const int before = FListener->Paused;
        FThread->StepOver();
        if (!PumpUntil([&] { return FListener->Paused > before; })) return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    void Stop()
    {
        FThread = nullptr;
        FSession->Terminate();
        PumpUntil([&] { return FListener->Exited.load(); });
    }

private:
    IPtr<TCountingListener> FListener;
    IPtr<IGDBProcess> FSession;
    IPtr<IGDBThread> FThread;
};

// The bare driver's half: the same gdb on a pipe, "-exec-next" and a wait
// for "*stopped".  gdb writes a stop in pieces ("*stopped", its fields, the
// line end, the prompt), so this driver's step ends at the first piece,
// before the stop's place has been read.  With WholeRecord it reads the
// stop as every client that shows it must: up to the prompt after it (the
// engine's reply ends there too).
class TBareHalf {
public:
    explicit TBareHalf(bool WholeRecord = false) : FWholeRecord(WholeRecord) {}
    bool Start()
    {
        FGdb.start(GGdb, {QStringLiteral("--nx"), QStringLiteral("--interpreter=mi2")});
        if (!FGdb.waitForStarted()) return false;
        FGdb.write("-file-exec-and-symbols \"" + GProgram.toUtf8() + "\"\n-break-insert -t main\n-exec-run\n");
        return WaitFor("*stopped");
    }
    double Step()
    {
        QElapsedTimer timer;
        timer.start();
        FGdb.write("-exec-next\n");
        if (!WaitFor("*stopped")) return -1;
        if (FWholeRecord && !WaitFor("(gdb) \n")) return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }
    void Stop()
    {
        FGdb.write("-gdb-exit\n");
        FGdb.waitForFinished(10000);
    }

private:
    bool WaitFor(const QByteArray& Text)
    {
        while (!FSeen.contains(Text)) {
            if (!FGdb.waitForReadyRead(120000)) return false;
            FSeen += FGdb.readAll();
        }
        FSeen = FSeen.mid(FSeen.indexOf(Text) + Text.size());
        return true;
    }
    const bool FWholeRecord;
    QProcess FGdb;
    QByteArray FSeen;
};

// Steps one half Steps times; the total in milliseconds, -1 on failure.
template <class Half>
double RunApart(Half& H, int Steps, std::vector<double>& Times, TUsage& Usage, std::string& Threads)
{
    if (!H.Start()) return -1;
    const TThreadTable threads = ThreadSwitchesNow();
    const TUsage usage = UsageNow();
    double total = 0;
    for (int i = 0; i < Steps; ++i) {
        const double ms = H.Step();
        if (ms < 0) return -1;
        Times.push_back(ms);
        total += ms;
    }
    Usage = UsageSince(usage);
    Threads = ThreadSwitchesPerStep(threads, ThreadSwitchesNow(), Steps);
    H.Stop();
    return total;
}

void PrintHalf(const char* Name, int Steps, double Total, const std::vector<double>& Times, const TUsage& U,
               const std::string& Threads)
{
    const double worst = Times.empty() ? 0.0 : *std::max_element(Times.begin(), Times.end());
    std::printf("steps %d: %s %.1f ms, median step %.3f ms, p90 %.3f ms (worst %.1f ms), own cpu %.1f us/step, "
                "%.1f switches/step\n",
                Steps, Name, Total, Median(Times), P90(Times), worst, 1e3 * U.CpuMs / Steps,
                double(U.Switches) / Steps);
    std::printf("switches per step by thread (voluntary/involuntary): %s\n", Threads.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!LocateTools()) {
        std::fprintf(stderr, "bench_steploop or bench_enginestep.gdb is missing beside this program\n");
        return 2;
    }
    const int steps = argc > 1 ? std::atoi(argv[1]) : 500;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    if (mode == "engine") {
        TEngineHalf h;
        const double ms = RunApart(h, steps, GEngineSteps, GEngineUsage, GEngineThreads);
        PrintHalf("engine", steps, ms, GEngineSteps, GEngineUsage, GEngineThreads);
        return ms > 0 ? 0 : 1;
    }
    if (mode == "bare" || mode == "whole") {
        TBareHalf h(mode == "whole");
        const double ms = RunApart(h, steps, GBareSteps, GBareUsage, GBareThreads);
        PrintHalf(mode == "whole" ? "bare, whole stop record" : "bare", steps, ms, GBareSteps, GBareUsage,
                  GBareThreads);
        return ms > 0 ? 0 : 1;
    }
    double bare = 0, engine = 0;
    if (mode == "apart") {
        TBareHalf b;
        TEngineHalf e;
        bare = RunApart(b, steps, GBareSteps, GBareUsage, GBareThreads);
        engine = RunApart(e, steps, GEngineSteps, GEngineUsage, GEngineThreads);
    } else {
        // Side by side: a step of each in turn (which goes first turns
        // round); the bare driver reading whole stop records is the third.
        TBareHalf b, w(true);
        TEngineHalf e;
        if (!b.Start() || !w.Start() || !e.Start()) return 1;
        double whole = 0;
        for (int i = 0; i < steps && bare >= 0 && engine >= 0 && whole >= 0; ++i) {
            for (int k = 0; k < 3; ++k) {
                const int turn = (i + k) % 3;
                const double ms = turn == 0 ? e.Step() : turn == 1 ? b.Step() : w.Step();
                double& total = turn == 0 ? engine : turn == 1 ? bare : whole;
                if (ms < 0) {
                    total = -1;
                    break;
                }
                total += ms;
                (turn == 0 ? GEngineSteps : turn == 1 ? GBareSteps : GWholeSteps).push_back(ms);
            }
        }
        e.Stop();
        b.Stop();
        w.Stop();
        if (whole < 0) return 1;
    }
    std::printf("steps %d (%s): bare driver %.1f ms, engine %.1f ms, ratio %.2f\n", steps,
                mode == "apart" ? "apart" : "side by side", bare, engine, bare > 0 ? engine / bare : 0.0);
    const double bareStep = Median(GBareSteps), engineStep = Median(GEngineSteps);
    const double medianRatio = bareStep > 0 ? engineStep / bareStep : 0.0;
    std::printf("median step: bare driver %.3f ms, engine %.3f ms, ratio %.2f (goal %.1f: %s)\n", bareStep, engineStep,
                medianRatio, kMedianGoal, medianRatio <= kMedianGoal ? "met" : "not met");
    const double bareP90 = P90(GBareSteps), engineP90 = P90(GEngineSteps);
    const double p90Ratio = bareP90 > 0 ? engineP90 / bareP90 : 0.0;
    std::printf("p90 step: bare driver %.3f ms, engine %.3f ms, ratio %.2f (goal %.1f: %s)\n", bareP90, engineP90,
                p90Ratio, kP90Goal, p90Ratio <= kP90Goal ? "met" : "not met");
    if (!GWholeSteps.empty()) {
        const double wholeStep = Median(GWholeSteps), wholeP90 = P90(GWholeSteps);
        std::printf("bare driver reading each stop record whole (to its prompt): median step %.3f ms, p90 %.3f ms; "
                    "engine against it: median %.2f, p90 %.2f\n",
                    wholeStep, wholeP90, wholeStep > 0 ? engineStep / wholeStep : 0.0,
                    wholeP90 > 0 ? engineP90 / wholeP90 : 0.0);
        // What reading the rest of the stop costs any client: the floor of
        // the ratios against the bare driver.
        std::printf("floor (the whole-record driver against the bare driver): median %.2f, p90 %.2f\n",
                    bareStep > 0 ? wholeStep / bareStep : 0.0, bareP90 > 0 ? wholeP90 / bareP90 : 0.0);
    }
    if (mode == "apart")
        std::printf("own cpu per step: bare driver %.1f us, engine %.1f us; voluntary switches per step: %.1f, %.1f\n",
                    1e3 * GBareUsage.CpuMs / steps, 1e3 * GEngineUsage.CpuMs / steps,
                    double(GBareUsage.Switches) / steps, double(GEngineUsage.Switches) / steps);
    if (mode == "apart") {
        std::printf("switches per step by thread (voluntary/involuntary), bare driver: %s\n", GBareThreads.c_str());
        std::printf("switches per step by thread (voluntary/involuntary), engine: %s\n", GEngineThreads.c_str());
    }
    return bare > 0 && engine > 0 ? 0 : 1;
}
