// The stand-in agent's debugger processes: a debugger started on pipes in a
// Unix session of its own, the kill of such a session with all it started,
// and the exit handlers that kill every debugger's process group when a
// signal ends the agent.
#include "AgentRelayProcesses.h"

#include "StandInAgent.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rezaveza;

namespace standin {

namespace {

// ---- the debuggers' process ids, for a signal that ends the agent ---------------

constexpr int kMaxSessions = 256;
std::atomic<pid_t> gDebuggers[kMaxSessions];

// Kills every debugger's process group (the debuggees die with their
// debugger) and then ends the agent as the signal would have.
void onFatalSignal(int sig)
{
    for (auto& slot : gDebuggers) {
        const pid_t pid = slot.load();
        if (pid > 0) ::kill(-pid, SIGKILL);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

void registerDebugger(pid_t pid)
{
    for (auto& slot : gDebuggers) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return;
    }
}

void unregisterDebugger(pid_t pid)
{
    for (auto& slot : gDebuggers) {
        pid_t p = pid;
        if (slot.compare_exchange_strong(p, 0)) return;
    }
}

void installExitHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A write to a debugger that has gone must fail, not end the agent.
        ::signal(SIGPIPE, SIG_IGN);
        struct sigaction sa {};
        sa.sa_handler = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
    });
}

// The session id (field 6) of a process from /proc, or -1.
pid_t sessionOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // "pid (comm) state ppid pgrp session ..." where comm may hold blanks.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 3 ? pid_t(fields[3].toInt()) : -1;
}

// Kills every process of the Unix session `sid` (a debugger and what it
// started, whatever process groups they made).
void killSession(pid_t sid)
{
    ::kill(-sid, SIGKILL);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const pid_t pid = pid_t(e.toInt(&ok));
        if (ok && pid > 1 && sessionOf(pid) == sid) ::kill(pid, SIGKILL);
    }
}

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Starts `program` (a path) with `args`; standard input and output (with
// errors) on pipes, in a new Unix session, killed when the starting thread
// ends.  Raises with the reason when it cannot be started.
pid_t spawn(const QString& program, const QStringList& args, int& toChild, int& fromChild)
{
    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString& a : args) strings.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int in[2], out[2], status[2];
    if (::pipe2(in, O_CLOEXEC) < 0)
        throw Exception(QStringLiteral("Unable to create process: %1").arg(errnoText(errno)));
    if (::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(status, O_CLOEXEC) < 0) {
        const int e = errno;
        ::close(in[0]);
        ::close(in[1]);
        throw Exception(QStringLiteral("Unable to create process: %1").arg(errnoText(e)));
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
#ifdef SYS_close_range
        // Everything but the standard handles closes at exec.
        ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
        ::execv(argv[0], argv.data());
        const int e = errno;
        [[maybe_unused]] const ssize_t w = ::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    const int forkErrno = errno;
    ::close(in[0]);
    ::close(out[1]);
    ::close(status[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(status[0]);
        throw Exception(QStringLiteral("Unable to create process: %1").arg(errnoText(forkErrno)));
    }
    int execErrno = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    ::close(status[0]);
    if (n == ssize_t(sizeof execErrno)) {
        ::waitpid(pid, nullptr, 0);
        ::close(in[1]);
        ::close(out[0]);
        throw Exception(QStringLiteral("Unable to create process: %1 (%2)").arg(errnoText(execErrno), program));
    }
    toChild = in[1];
    fromChild = out[0];
    return pid;
}

} // namespace standin
