// Shared pieces of the engine's session tests: a listener that records
// every call with the thread it came on, a main-thread pump, the private
// runtime folder and environment of each test, the debuggees and front
// ends, and process checks.
#pragma once

#include "nativedebugengine/GDBIntf.h"

#include "rtl/Thread.h"

#include "ToolTruths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Records the listener calls as lines of text; calls that arrive off the
// main thread are marked "[off-main]".
class TRecordingListener : public TInterfacedObject, public IGDBProcessListener {
public:
    KX_INTERFACES(IGDBProcessListener)

    QStringList Calls()
    {
        // A copy of its own, made under the lock: a shared list would be
        // copied on the caller's first write access, outside the lock, while
        // a listener call appends to the recorded one.
        QMutexLocker l(&FLock);
        QStringList copy = FCalls;
        copy.detach();
        return copy;
    }
    int Count(const QString& Prefix)
    {
        int n = 0;
        const QStringList calls = Calls();
        for (const QString& c : calls)
            if (c.startsWith(Prefix)) ++n;
        return n;
    }
    QString First(const QString& Prefix)
    {
        const QStringList calls = Calls();
        for (const QString& c : calls)
            if (c.startsWith(Prefix)) return c;
        return {};
    }

    void ProcessPaused(std::int32_t ThreadId) override { Add(QStringLiteral("paused %1").arg(ThreadId)); }
    void ProcessResumed(std::int32_t ThreadId) override { Add(QStringLiteral("resumed %1").arg(ThreadId)); }
    void ProcessExited(std::int32_t Code, const QString& Signal) override
    {
        Add(QStringLiteral("exited %1 %2").arg(Code).arg(Signal));
    }
    void ThreadCreated(std::int32_t ThreadId) override { Add(QStringLiteral("thread+ %1").arg(ThreadId)); }
    void ThreadExited(std::int32_t ThreadId) override { Add(QStringLiteral("thread- %1").arg(ThreadId)); }
    void ModuleLoaded(const TGDBModule& Module) override { Add(QStringLiteral("module+ ") + Module.Name); }
    void ModuleUnLoaded(const TGDBModule& Module) override { Add(QStringLiteral("module- ") + Module.Name); }
    void SignalReceived(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& E) override
    {
        ShouldStop = true;
        Add(QStringLiteral("signal %1 %2").arg(E.Name).arg(ThreadId));
    }
    void ExceptionRaised(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& E) override
    {
        ShouldStop = true;
        Add(QStringLiteral("exception %1 %2").arg(E.Name).arg(ThreadId));
    }
    void LogEvent(const TGDBLogEvent&) override {}
    void InternalError(const QString& ErrorMessage) override { Add(QStringLiteral("internal ") + ErrorMessage); }
    void FatalError() override { Add(QStringLiteral("fatal")); }
    void ProcessRestart() override { Add(QStringLiteral("restart")); }

protected:
    void Add(const QString& Line)
    {
        QMutexLocker l(&FLock);
        FCalls.append(kx::isMainThread() ? Line : Line + QStringLiteral(" [off-main]"));
    }

private:
    QMutex FLock;
    QStringList FCalls;
};

// Runs the main thread's queued calls until Done answers true or TimeoutMs
// passed (a generous bound, never a verdict on speed).
inline bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > TimeoutMs) return false;
        CheckSynchronize(50);
    }
    return true;
}

// Runs what is queued for a while (for "nothing more comes" checks).
inline void PumpFor(int Ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms) CheckSynchronize(50);
}

// Whether a process still runs (a zombie counts as gone).
inline bool ProcessAlive(qint64 Pid)
{
    if (Pid <= 1) return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z' && stat.at(close + 2) != 'X';
}

// Whether a debugger traces the process.
inline bool ProcessTraced(qint64 Pid)
{
    QFile s(QStringLiteral("/proc/%1/status").arg(Pid));
    return s.open(QIODevice::ReadOnly) && !s.readAll().contains("TracerPid:\t0\n");
}

inline bool WaitGone(qint64 Pid, int TimeoutMs = 30000)
{
    return PumpUntil([Pid] { return !ProcessAlive(Pid); }, TimeoutMs);
}

// Waits until the loop debuggee sleeps in its loop (in clock_nanosleep,
// x86-64 call 230), past the dynamic loader: lldb halting a program still
// inside the loader for a detach can leave it to die once the front end
// ends.
inline bool WaitAsleepInLoop(qint64 Pid)
{
    return PumpUntil([Pid] {
        QFile f(QStringLiteral("/proc/%1/syscall").arg(Pid));
        return f.open(QIODevice::ReadOnly) && f.readAll().startsWith("230 ");
    });
}

// A recording listener that also keeps the signals and language exceptions
// it was told of.
class TExceptionListener : public TRecordingListener {
public:
    void SignalReceived(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& E) override
    {
        {
            QMutexLocker l(&FKeptLock);
            Signals << E;
        }
        TRecordingListener::SignalReceived(ShouldStop, ThreadId, E);
    }
    void ExceptionRaised(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& E) override
    {
        {
            QMutexLocker l(&FKeptLock);
            Exceptions << E;
        }
        TRecordingListener::ExceptionRaised(ShouldStop, ThreadId, E);
    }
    QList<TGDBException> Signals;
    QList<TGDBException> Exceptions;

private:
    QMutex FKeptLock;
};

// The children of a process (from /proc).  The symbolizer a sanitizer's
// run-time starts for itself (ThreadSanitizer does to match its
// suppressions) is none of the test's.
inline QList<qint64> ChildrenOf(qint64 Parent)
{
    QList<qint64> out;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok) continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = f.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        const QByteArray name = stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1);
        if (name.startsWith("llvm-symbolize") || name == "addr2line") continue;
        if (fields.size() > 1 && fields[1].toLongLong() == Parent && ProcessAlive(pid)) out.append(pid);
    }
    return out;
}

inline QString EnvPath(const char* Name) { return qEnvironmentVariable(Name); }
inline QString Debuggee(const QString& Name)
{
    return EnvPath("KX_DEBUGGEE_DIR") + QStringLiteral("/debuggee_") + Name;
}

// Whether this machine's gdb can write the x87 and SSE registers.  On some
// kernels its writes of the extended register state fail ("Couldn't write
// extended state status") whatever the front end asks; asked once of a gdb
// over the fpu debuggee.
inline bool GdbWritesExtendedState()
{
    static const bool answer = [] {
        const QByteArray text =
            tooltruths::RunProgram(QStringLiteral("gdb"),
                                   {QStringLiteral("-q"), QStringLiteral("-nx"), QStringLiteral("-batch"),
                                    QStringLiteral("-ex"), QStringLiteral("break main"), QStringLiteral("-ex"),
                                    QStringLiteral("run"), QStringLiteral("-ex"), QStringLiteral("set var $st0 = 3"),
                                    QStringLiteral("-ex"), QStringLiteral("kill"), Debuggee(QStringLiteral("fpu"))},
                                   true);
        return !text.contains("Couldn't write extended state");
    }();
    return answer;
}

// A debuggee (or a debug stub) started by the test itself, in a process
// group of its own, killed and reaped at the end.
class TOwnDebuggee {
public:
    explicit TOwnDebuggee(const QString& Program, const QString& Arg) : TOwnDebuggee(Program, QStringList{Arg}) {}
    TOwnDebuggee(const QString& Program, const QStringList& Args)
    {
        QList<QByteArray> words{QFile::encodeName(Program)};
        for (const QString& a : Args) words << a.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        FPid = ::fork();
        if (FPid == 0) {
            ::setpgid(0, 0);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TOwnDebuggee()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    TOwnDebuggee(const TOwnDebuggee&) = delete;
    TOwnDebuggee& operator=(const TOwnDebuggee&) = delete;
    pid_t Pid() const { return FPid; }
    // Reaps it if it has ended; answers whether it has.
    bool Ended()
    {
        if (FPid <= 0) return true;
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return true;
        }
        return false;
    }

private:
    pid_t FPid = -1;
};

// Sets an environment variable for one test and puts the old value back.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const QByteArray& Value)
        : FName(Name), FHad(qEnvironmentVariableIsSet(Name)), FOld(qgetenv(Name))
    {
        qputenv(Name, Value);
    }
    ~TScopedEnv()
    {
        if (FHad) qputenv(FName, FOld);
        else qunsetenv(FName);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

// A private home for a live session of the Linux debugger: the vendor gdb's
// launcher reached as "gdb" first on the PATH, the real gdb named for the
// launcher (which runs it by that full path, not our "gdb" again), and a
// runtime folder of its own.  Leave() puts the environment back.
class TLiveGdbHome {
public:
    // Fails the test fatally when the home cannot be made.
    void Enter()
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QFile::link(EnvPath("KX_VENDOR_GDB"), FDir.filePath(QStringLiteral("gdb"))));
        const QString real = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        ASSERT_FALSE(real.isEmpty());
        FRealGdb = std::make_unique<TScopedEnv>("KX_REAL_GDB", QFile::encodeName(real));
        FPath = std::make_unique<TScopedEnv>("PATH", QFile::encodeName(FDir.path()) + ':' + qgetenv("PATH"));
        FRuntime = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FDir.path()));
    }
    void Leave()
    {
        FRuntime.reset();
        FPath.reset();
        FRealGdb.reset();
    }
    QString path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    std::unique_ptr<TScopedEnv> FRealGdb, FPath, FRuntime;
};
