// The local kernel: the debugger front end as a child process on pipes
// (requests to its standard input, replies read from its output up to the
// prompt), its capability word, interrupts by signal or through the
// androidgdb FIFO, and the debug log.  Also the LLDB-dialect variant.
#include "nativedebugengine/GDBKernel.h"

#include "GDBReplyFrame.h"

#include "rtl/CodePages.h"
#include "rtl/Thread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kLocalCapabilities =
    KernelCaps::ThreadNotification | KernelCaps::ThreadInfoCommand | KernelCaps::PidNotification | KernelCaps::Linux;
constexpr qsizetype kBufferStep = 2048;
constexpr qsizetype kShrinkAbove = 10240;
// How often a reader with nothing to read checks that the front end lives.
constexpr int kLivenessMs = 200;
constexpr int kAndroidPipeWaitMs = 30000;
// How long a front end asked to exit is given to end by itself.
constexpr int kOwnExitMs = 10000;
// A reply longer than this is a front end gone wrong: a read error.
constexpr qsizetype kMaxReply = qsizetype(64) * 1024 * 1024;

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// "-gdb-exit" with or without its token.
bool IsExitRequest(QStringView Request)
{
    qsizetype i = 0;
    while (i < Request.size() && Request.at(i).isDigit()) ++i;
    const QStringView rest = Request.mid(i).trimmed();
    return rest == u"-gdb-exit" || rest.startsWith(u"-gdb-exit ");
}

// Front-end names kept as data, with the names they have here.
QString linuxName(const QString& name)
{
    static const char* const known[] = {"gdb.exe", "lldb.exe", "androidgdb.exe"};
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return name.left(name.size() - 4);
    return name;
}

// The front end's file: a path as given, or a bare name looked up in PATH
// (also under its Linux name).
QString findLauncher(const QString& launcher)
{
    QString path = launcher;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(QLatin1Char('/'))) {
        const QFileInfo fi(path);
        return fi.isFile() ? fi.absoluteFilePath() : QString();
    }
    QString found = QStandardPaths::findExecutable(path);
    if (found.isEmpty()) found = QStandardPaths::findExecutable(linuxName(path));
    return found;
}

// One "Key:\tvalue" line of /proc/<pid>/status as a number (-1: none).
long long procStatusField(long long pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray want = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(want)) return line.mid(want.size()).trimmed().toLongLong();
    return -1;
}

QString stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/nativedebugengine");
}

} // namespace

// ---- construction -------------------------------------------------------------------

TGDBKernel::TGDBKernel(const QString& LauncherPath, const QString& CommandFile)
    : FLauncherPath(LauncherPath.isEmpty() ? QStringLiteral("gdb.exe") : LauncherPath), FCommandFile(CommandFile),
      FLauncherParams(QStringLiteral("--nw --nx  --interpreter=mi2")), FCapabilities(kLocalCapabilities),
      FByteMarker(QByteArrayLiteral("(gdb) \r\n"))
{}

TGDBKernel::~TGDBKernel()
{
    // A front end that ends by itself when asked to has ended or let go its
    // debuggees (a detached program runs on); only one that has to be
    // killed takes its whole session with it.
    if (FRunning.exchange(false) && !(FExitRequested && EndsByItself())) KillFrontEnd();
    FStopping = true;
    if (FWake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t w = ::write(FWake[1], &b, 1);
    }
    while (FReplyBusy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
        QMutexLocker l(&FChildLock);
        if (FFrontPid > 0 && !FReaped) {
            ::waitpid(pid_t(FFrontPid), nullptr, 0);
            FReaped = true;
        }
    }
    for (int* fd : {&FStdIn, &FStdOut, &FWake[0], &FWake[1], &FInterruptPipe})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!FCommandFile.isEmpty()) QFile::remove(FCommandFile);
    if (!FInterruptPipeName.isEmpty()) {
        // The killed front end could not remove its FIFO.
        struct stat st {};
        const QByteArray name = QFile::encodeName(FInterruptPipeName);
        if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) ::unlink(name.constData());
    }
    QMutexLocker l(&FLogLock);
    FLogFile.reset();
}

std::uint64_t TGDBKernel::GetCapabilities() { return FCapabilities; }
void TGDBKernel::SetCapabilites(std::uint64_t Value) { FCapabilities = Value; }
QString TGDBKernel::GetCommandFileOption() { return QStringLiteral("-x"); }
bool TGDBKernel::TimeOutExpired(double&) { return false; }

QString TGDBKernel::GetEndOfLineMarker()
{
    const QString prompt = IsLLDB() ? QStringLiteral("(gdb)") : QStringLiteral("(gdb) ");
    return prompt + (Has(KernelCaps::PromptCRLF) ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

QString TGDBKernel::GetLastError(bool ReadError) { return ReadError ? FLastReadError : FLastError; }

bool TGDBKernel::IsAndroidLauncher() const
{
    QString p = FLauncherPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(p).fileName() == QLatin1String("androidgdb.exe");
}

QString TGDBKernel::AndroidInterruptPipeName(std::int64_t FrontEndPid)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/androidgdb") + QString::number(FrontEndPid);
}

// ---- start ----------------------------------------------------------------------------

bool TGDBKernel::Start()
{
    FLastError.clear();
    const QString program = findLauncher(FLauncherPath);
    if (program.isEmpty()) {
        FLastError = QStringLiteral("Could not find program, '%1'").arg(FLauncherPath);
        return false;
    }
    QStringList args = FLauncherParams.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!FCommandFile.isEmpty()) args << GetCommandFileOption() << FCommandFile;
    const bool android = IsAndroidLauncher();
    if (android) args << QStringLiteral("-pipestop");
    const QString workDir = QFileInfo(FCommandFile.isEmpty() ? program : FCommandFile).absolutePath();

    std::vector<QByteArray> strings;
    strings.push_back(QFile::encodeName(program));
    for (const QString& a : args) strings.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray cwd = QFile::encodeName(workDir);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, status[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {in, out, status})
            for (int i = 0; i < 2; ++i)
                if (p[i] >= 0) {
                    ::close(p[i]);
                    p[i] = -1;
                }
    };
    if (::pipe2(in, O_CLOEXEC) < 0 || ::pipe2(out, O_CLOEXEC) < 0 || ::pipe2(status, O_CLOEXEC) < 0
        || ::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) < 0) {
        FLastError = QStringLiteral("Unable to create process: %1").arg(errnoText(errno));
        closeAll();
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child: only async-signal-safe calls.  A session of its own, so
        // that what the front end starts goes with it.
        ::setsid();
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
        int e = 0;
        if (::chdir(cwd.constData()) < 0) e = errno;
#ifdef SYS_close_range
        ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
        if (e == 0) {
            ::execv(argv[0], argv.data());
            e = errno;
        }
        [[maybe_unused]] const ssize_t w = ::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    const int forkErrno = errno;
    ::close(in[0]);
    in[0] = -1;
    ::close(out[1]);
    out[1] = -1;
    ::close(status[1]);
    status[1] = -1;
    if (pid < 0) {
        FLastError = QStringLiteral("Unable to create process: %1").arg(errnoText(forkErrno));
        closeAll();
        return false;
    }
    int execErrno = 0;
    ssize_t n;
    do {
        n = ::read(status[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    if (n == ssize_t(sizeof execErrno)) {
        ::waitpid(pid, nullptr, 0);
        FLastError = QStringLiteral("Unable to create process: %1")
                         .arg(errnoText(execErrno) + QStringLiteral(" (") + program + QLatin1Char(')'));
        closeAll();
        return false;
    }
    ::close(status[0]);
    FStdIn = in[1];
    FStdOut = out[0];
    FFrontPid = pid;
    FReaped = false;

    if (android) {
        FCapabilities |= KernelCaps::Android;
        FInterruptPipeName = AndroidInterruptPipeName(pid);
        OpenInterruptPipe();
    }
    FBuffer.resize(kBufferStep);
    FRunning = true;
    if (IsAndroid() && FInterruptPipe < 0) {
        FLastError = QStringLiteral("Cannot open androidgdb pipe: ") + FInterruptPipeName;
        return false;
    }
    OpenLog();
    if (IsAndroid()) {
        const char start = 4;
        if (FInterruptPipe < 0 || ::write(FInterruptPipe, &start, 1) != 1) Log(FLastError, true);
    }
    return true;
}

bool TGDBKernel::OpenInterruptPipe()
{
    const QByteArray name = QFile::encodeName(FInterruptPipeName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAndroidPipeWaitMs);
    for (;;) {
        // Opening for writing without blocking succeeds once the front end
        // has made the FIFO and opened it for reading.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
                FInterruptPipe = fd;
                return true;
            }
            ::close(fd);
            return false; // something else than a FIFO under that name
        }
        if (std::chrono::steady_clock::now() >= deadline || ChildGone()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void TGDBKernel::OpenLog()
{
    if (qEnvironmentVariable("GDB_DEBUG").isEmpty()) return;
    QString dir = qEnvironmentVariable("GDB_OUTDIR");
    if (!dir.isEmpty()) dir = QDir(dir).absolutePath();
    if (dir.isEmpty() || !QDir().mkpath(dir)) dir = stateFolder();
    if (!QDir().mkpath(dir)) return;
    const QString path = dir + QStringLiteral("/gdb_%1.log").arg(FFrontPid);
    // The log holds all traffic: only the user may read it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    QMutexLocker l(&FLogLock);
    FLogFile = std::move(file);
    FLogPath = path;
}

QString TGDBKernel::LogFileName() const { return FLogPath; }

void TGDBKernel::Log(const QString& Value, bool IncludeCRLF)
{
    QMutexLocker l(&FLogLock);
    if (!FLogFile) return;
    QByteArray bytes = Value.toUtf8();
    if (IncludeCRLF) bytes += "\r\n";
    FLogFile->write(bytes);
}

// ---- the child ------------------------------------------------------------------------

bool TGDBKernel::ChildGone()
{
    QMutexLocker l(&FChildLock);
    if (FFrontPid <= 0 || FReaped) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_t(FFrontPid), &status, WNOHANG);
    if (r == 0) return false;
    FReaped = true;
    FExitedCleanly = r == pid_t(FFrontPid) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
}

bool TGDBKernel::EndsByItself()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOwnExitMs);
    while (!ChildGone()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QMutexLocker l(&FChildLock);
    return FExitedCleanly;
}

void TGDBKernel::KillFrontEnd()
{
    QMutexLocker l(&FChildLock);
    if (FFrontPid <= 0) return;
    // The front end leads a session of its own; its debuggees are in it,
    // also when the front end itself has already ended (while a process of
    // its session lives, its pid is not given to another process).
    ::kill(-pid_t(FFrontPid), SIGKILL);
    if (!FReaped) ::kill(pid_t(FFrontPid), SIGKILL);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const long long p = e.toLongLong(&ok);
        if (!ok || p <= 1) continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(p));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = f.readAll();
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 3 && fields[3].toLongLong() == FFrontPid) ::kill(pid_t(p), SIGKILL);
    }
}

bool TGDBKernel::IsOwnDebuggee(std::int32_t Pid) const
{
    if (Pid <= 1 || FFrontPid <= 0 || Pid == FFrontPid) return false;
    // The front end's debuggee is traced by it (or by a helper it started)
    // or is its child; follow parents and tracers a few steps up.
    QList<long long> level = {Pid};
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<long long> next;
        for (long long p : level)
            for (const char* key : {"PPid", "TracerPid"}) {
                const long long up = procStatusField(p, key);
                if (up == FFrontPid) return true;
                if (up > 1) next.append(up);
            }
        level = next;
    }
    return false;
}

void TGDBKernel::Terminate(std::int32_t Pid)
{
    if (Pid == -1 || IsAndroid() || !IsOwnDebuggee(Pid)) return;
    ::kill(pid_t(Pid), SIGKILL);
}

void TGDBKernel::Interrupt(std::int32_t Pid)
{
    Log(QStringLiteral("Ctrl^C"), true);
    if (FInterruptPipe >= 0) {
        const char b = 3;
        const ssize_t w = ::write(FInterruptPipe, &b, 1);
        if (w == 1) Log(QStringLiteral("Ctrl^C sent"), true);
        else Log(QStringLiteral("Ctrl^C sent error: ") + QString::number(errno), true);
        return;
    }
    if (IsOwnDebuggee(Pid)) {
        if (::kill(pid_t(Pid), SIGINT) == 0) Log(QStringLiteral("Ctrl^C sent"), true);
        else Log(QStringLiteral("Ctrl^C sent error: ") + QString::number(errno), true);
    }
}

void TGDBKernel::Stop()
{
    FStopping = true;
    if (FWake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t w = ::write(FWake[1], &b, 1);
    }
}

// ---- requests and replies ---------------------------------------------------------------

bool TGDBKernel::SendRequest(const QString& Request)
{
    if (FStdIn < 0) {
        FLastError = QStringLiteral("The debugger front end is not running");
        return false;
    }
    Log(Request, true);
    // Only a front end still running when asked ends by our request (one
    // that had already ended did not end its debuggees for us).  Asked
    // before the write: a front end that ends at once on the request may
    // be gone a moment after it.
    const bool exitRequest = IsExitRequest(Request) && !ChildGone();
    const QByteArray bytes = Request.toUtf8() + "\r\n";
    // A front end that has gone must fail the write, not end the IDE: the
    // write runs with SIGPIPE blocked, and a pending one is taken.
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(FStdIn, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            error = w < 0 ? errno : EIO;
            break;
        }
        done += w;
    }
    if (error == EPIPE) {
        const timespec zero{0, 0};
        sigtimedwait(&pipeSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (error != 0) {
        FLastError = QStringLiteral("Unable to send a request to the debugger front end: %1").arg(errnoText(error));
        return false;
    }
    if (exitRequest) FExitRequested = true;
    return true;
}

qsizetype FindLastPrompt(QByteArrayView Bytes, QByteArrayView Marker, qsizetype From)
{
    if (Marker.isEmpty()) return -1;
    qsizetype from = Bytes.size() - Marker.size();
    while (from >= std::max<qsizetype>(0, From)) {
        const qsizetype i = QByteArrayView(Bytes.data(), from + Marker.size()).lastIndexOf(Marker);
        if (i < std::max<qsizetype>(0, From)) return -1;
        if (i == 0 || Bytes.at(i - 1) == '\n') return i;
        from = i - 1;
    }
    return -1;
}

namespace {

// Decoded straight from the read buffer; the bytes are copied only for the
// rare reply that is not UTF-8.
QString decodeReply(const char* Data, qsizetype Size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString reply = utf8.decode(QByteArrayView(Data, Size));
    if (utf8.hasError()) reply = kx::fromAnsi(QByteArray(Data, Size));
    return reply;
}

} // namespace

bool TGDBKernel::GetReply(QString& Reply)
{
    struct Busy {
        std::atomic<bool>& f;
        explicit Busy(std::atomic<bool>& f) : f(f) { f = true; }
        ~Busy() { f = false; }
    } busy(FReplyBusy);
    Reply.clear();
    double timeoutStart = 0;
    bool fresh = FUsed > 0; // bytes carried over from the last read: look at them first
    qsizetype searched = 0; // no prompt line starts before this (but one may straddle it)
    for (;;) {
        if (fresh) {
            fresh = false;
            const QByteArray marker = FFixedMarker                  ? FByteMarker
                                      : Has(KernelCaps::PromptCRLF) ? QByteArrayLiteral("(gdb) \r\n")
                                                                    : QByteArrayLiteral("(gdb) \n");
            const qsizetype at =
                FindLastPrompt(QByteArrayView(FBuffer.constData(), FUsed), marker, searched - marker.size());
            searched = FUsed;
            if (at >= 0) {
                Reply = decodeReply(FBuffer.constData(), at);
                const qsizetype rest = FUsed - at - marker.size();
                std::memmove(FBuffer.data(), FBuffer.constData() + at + marker.size(), size_t(rest));
                FUsed = rest;
                if (FBuffer.size() > kShrinkAbove && FUsed <= kBufferStep) {
                    FBuffer.resize(kBufferStep);
                    FBuffer.squeeze();
                }
                Log(QString(), true);
                return true;
            }
        }
        if (!FRunning || FStopping || FStdOut < 0) {
            FLastReadError = QStringLiteral("process exited");
            return false;
        }
        // Notifications queued quietly for the main thread (a resume, log
        // lines) ride on its next wake, mostly the stop that follows; a
        // wait longer than their bound wakes it for them.
        int waitMs = kLivenessMs;
        const int quietLeft = TThread::QuietCallWaitLeft(QuietCallBoundMs);
        if (quietLeft == 0) TThread::WakeQuietCalls();
        else if (quietLeft > 0) waitMs = std::min(waitMs, quietLeft);
        pollfd fds[2] = {{FStdOut, POLLIN, 0}, {FWake[0], POLLIN, 0}};
        const int n = ::poll(fds, 2, waitMs);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            FLastReadError = errnoText(errno);
            return false;
        }
        if (fds[1].revents & POLLIN) {
            FLastReadError = QStringLiteral("process exited");
            return false;
        }
        if (n == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Nothing to read: the front end may have gone while something
            // else (its debuggee) keeps the pipe open.
            if (ChildGone()) {
                FLastReadError = QStringLiteral("process exited");
                return false;
            }
            if (FUsed > 0 && TimeOutExpired(timeoutStart)) {
                // Only whole lines go: a line cut where the front end paused
                // (a long write split by the pipe) would lose its request's
                // token or fields.  The rest stays for the next reply.
                const qsizetype lineEnd = QByteArrayView(FBuffer.constData(), FUsed).lastIndexOf('\n');
                if (lineEnd < 0) continue;
                const qsizetype whole = lineEnd + 1;
                Reply = decodeReply(FBuffer.constData(), whole);
                std::memmove(FBuffer.data(), FBuffer.constData() + whole, size_t(FUsed - whole));
                FUsed -= whole;
                return true;
            }
            continue;
        }
        if (FUsed >= kMaxReply) {
            FLastReadError = QStringLiteral("The debugger front end's reply is longer than %1 bytes").arg(kMaxReply);
            return false;
        }
        if (FUsed == FBuffer.size()) FBuffer.resize(std::min(kMaxReply, std::max(kBufferStep, FBuffer.size() * 2)));
        const ssize_t got = ::read(FStdOut, FBuffer.data() + FUsed, size_t(FBuffer.size() - FUsed));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            FLastReadError = got == 0 ? QStringLiteral("process exited") : errnoText(errno);
            return false;
        }
        {
            QMutexLocker l(&FLogLock);
            if (FLogFile) FLogFile->write(FBuffer.constData() + FUsed, got);
        }
        FUsed += got;
        fresh = true;
        // The time-out counts silence: it starts again with every read.
        timeoutStart = 0;
    }
}

// ---- the LLDB dialect ---------------------------------------------------------------------

TLLDBKernel::TLLDBKernel(const QString& LauncherPath, const QString& CommandFile)
    : TGDBKernel(LauncherPath, CommandFile)
{
    SetLauncherParams(QStringLiteral("--interpreter"));
    // The word of the LLDB dialect: 0x8183 (no Linux bit).
    std::uint64_t caps = GetCapabilities() & ~KernelCaps::Linux;
    caps |= KernelCaps::ThreadNotification | KernelCaps::PidNotification | KernelCaps::LLDB;
    caps &= ~(KernelCaps::PidInfoCommand | KernelCaps::Apple);
    SetCapabilites(caps | KernelCaps::PromptCRLF);
    SetByteMarker(QByteArrayLiteral("(gdb)\r\n"));
}

QString TLLDBKernel::GetCommandFileOption() { return QStringLiteral("--source"); }

bool TLLDBKernel::TimeOutExpired(double& Start)
{
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    if (Start == 0) {
        Start = now;
        return false;
    }
    return now - Start >= 5000;
}
