// The stand-in agent's start of a program that waits for its debugger, as a
// device's debug launcher leaves an application: the program is traced from
// its first exec on; each exec is let go until the process runs the program
// itself (a launcher before it may exec it; a script counts when its
// interpreter is started on it), and there it is left stopped
// (SIGSTOP) at its first instruction, untraced, for a debugger to attach to.
// A debugger that attaches and continues it runs it from there, so a run to
// its entry point stops where it should.
#include "StandInAgent.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace standin {

namespace {

// Whether a process runs the program now: its executable, or for a
// script the script its interpreter was started on (the second word of
// its command line).
bool runsProgram(pid_t pid, const QString& wanted)
{
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted) return true;
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> words = f.readAll().split('\0');
    if (words.size() < 2 || words.at(1).isEmpty()) return false;
    const QString script = QFile::decodeName(words.at(1));
    const QDir cwd(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath());
    return QFileInfo(cwd.absoluteFilePath(script)).canonicalFilePath() == wanted;
}

// The state letter of /proc/<pid>/stat ("T" stopped); 0 when gone.
char processState(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || close + 2 >= stat.size() ? 0 : stat.at(close + 2);
}

// Collects the program's exit status whenever it ends, so that no zombie
// of it stays behind the agent.
void reapLater(pid_t pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

qint64 StandInAgent::startSuspended(const QString& Start, const QStringList& Args, const QString& Cwd,
                                    const QProcessEnvironment& Env, const QString& Program, QString* Error)
{
    const QString wanted = QFileInfo(Program).canonicalFilePath();
    // Everything the child needs is made before the fork.
    QList<QByteArray> argStore{QFile::encodeName(Start)};
    for (const QString& a : Args) argStore << a.toLocal8Bit();
    QList<QByteArray> envStore;
    for (const QString& e : Env.toStringList()) envStore << e.toLocal8Bit();
    std::vector<char*> argv, envp;
    for (QByteArray& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray start = QFile::encodeName(Start);
    const QByteArray cwd = QFile::encodeName(Cwd);

    const pid_t pid = ::fork();
    if (pid < 0) {
        *Error = QStringLiteral("Cannot start %1: %2").arg(Start, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        if (::chdir(cwd.constData()) != 0) ::_exit(126);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::execve(start.constData(), argv.data(), envp.data());
        ::_exit(127);
    }

    auto failWith = [&](const QString& text) -> qint64 {
        ::kill(pid, SIGKILL);
        reapLater(pid);
        *Error = text;
        return -1;
    };
    // A launcher has this long to reach the program.
    QDeadlineTimer deadline(20000);
    bool first = true;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG | __WALL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0)
            return failWith(
                QStringLiteral("Cannot follow %1: %2").arg(Start, QString::fromLocal8Bit(std::strerror(errno))));
        if (r == 0) {
            if (deadline.hasExpired())
                return failWith(QStringLiteral("%1 did not start %2 in time").arg(Start, Program));
            QThread::msleep(2);
            continue;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            *Error = QStringLiteral("%1 ended before %2 started").arg(Start, Program);
            return -1;
        }
        if (!WIFSTOPPED(status)) continue;
        const int sig = WSTOPSIG(status);
        const bool exec = first ? sig == SIGTRAP : (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXEC << 8));
        if (first && exec) {
            ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXEC));
            first = false;
        }
        if (exec && runsProgram(pid, wanted)) {
            // Let go, stopped.  A signal handed to the detach would be
            // dropped at an exec stop; one sent now waits for the tracer to
            // leave and is then delivered.
            ::kill(pid, SIGSTOP);
            if (::ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0)
                return failWith(QStringLiteral("Cannot leave %1 waiting").arg(Program));
            break;
        }
        // Another exec on the way (the launcher), or a signal to pass on.
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(std::intptr_t(exec ? 0 : sig)));
    }
    // Answered only once the program waits.
    QDeadlineTimer stopped(5000);
    while (processState(pid) != 'T' && !stopped.hasExpired()) QThread::msleep(2);
    if (processState(pid) != 'T') return failWith(QStringLiteral("%1 does not wait for its debugger").arg(Program));
    reapLater(pid);
    return pid;
}

} // namespace standin
