// Child processes of the local agent's tool runner (RAToolProcess.h).
#include "RAToolProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs by posix_spawn or by a double fork, collects what they print, and stops or reaps
// them. Start yields a TToolProcess, whose caller repeats Pump and TakeOutput until Ended; Kill or
// the destructor stops the whole process group. KeepRunning instead passes the process id and both
// pipe ends to the one shared Keeper, whose thread drains and reaps under a mutex until the tool
// ends or StopAll is called. StartDetached keeps no handle at all: a close-on-exec pipe tells it
// whether the program came up.
extern char** environ;

namespace RAToolProcess {

namespace {

using Clock = std::chrono::steady_clock;

// Pipes are read (without blocking) in blocks of this size while they hold
// data.
constexpr int ReadBlock = 64 * 1024;

// An argument vector whose strings live as long as the object.
class ArgVector {
public:
    ArgVector(const QString& program, const QStringList& args)
    {
        storage_.reserve(args.size() + 1);
        storage_.append(QFile::encodeName(program));
        for (const QString& a : args) storage_.append(QFile::encodeName(a));
        // Pointers are taken only after storage_ is complete, because a later append could move
        // the strings. Program "/bin/ls" with "-l" gives {"/bin/ls", "-l", nullptr}; exec finds
        // the end of the vector by that null.
        for (QByteArray& s : storage_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    char* const* argv() { return pointers_.data(); }
    const char* program() const { return storage_.first().constData(); }

private:
    QList<QByteArray> storage_;
    std::vector<char*> pointers_;
};

// Resets the caller's variable, so a second call does nothing instead of closing a number the
// system has meanwhile given to another file.
void CloseFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Follows the shell's convention: exit(3) gives 3, death by SIGKILL (9) gives 137, by SIGTERM (15)
// gives 143.
int DecodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 255;
}

// Repeats a wait that a signal interrupted. With WNOHANG a result of 0 means still running; a
// negative one means pid is not a child that can be waited for.
pid_t WaitPid(pid_t pid, int* status, int options)
{
    for (;;) {
        const pid_t r = ::waitpid(pid, status, options);
        if (r >= 0 || errno != EINTR) return r;
    }
}

// Reads what fd holds now, without waiting; false once the pipe is at its
// end (or broken).
bool DrainFd(int fd, QByteArray* into)
{
    char buf[ReadBlock];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            if (into) into->append(buf, n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// Terminates the group of pid, waits up to graceMs for pid to end, then
// kills the group and reaps pid.
void StopGroup(pid_t pid, int graceMs)
{
    if (graceMs > 0) {
        ::kill(-pid, SIGTERM);
        ::kill(pid, SIGTERM);
        const auto until = Clock::now() + std::chrono::milliseconds(graceMs);
        int status = 0;
        while (Clock::now() < until) {
            const pid_t r = WaitPid(pid, &status, WNOHANG);
            // A negative result means that somebody else reaped pid, so there is nothing left to
            // wait for here either.
            if (r == pid || r < 0) {
                ::kill(-pid, SIGKILL); // what the tool left in its group
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status = 0;
    WaitPid(pid, &status, 0);
}

// Tools left running: their pipes are drained (so they never block on a
// full pipe) and they are reaped when they end, by one thread that runs
// while there is something to keep.
class Keeper {
public:
    // The thread has to be joined before the members go: destroying a joinable std::thread ends
    // the program.
    ~Keeper() { StopAll(); }

    void Add(pid_t pid, int outFd, int errFd)
    {
        std::lock_guard lock(mutex_);
        items_.push_back({pid, {outFd, errFd}});
        if (!running_) {
            // Joining under the mutex cannot deadlock: Loop clears running_ under the same mutex
            // just before it returns and does not lock it again. Without the join, assigning to
            // thread_ below would terminate the program.
            if (thread_.joinable()) thread_.join(); // a loop that just ended
            // Created once and reused by later threads. If it cannot be made, both ends stay -1
            // and Loop notices changes through its 200 ms poll timeout.
            if (wake_[0] < 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
            running_ = true;
            thread_ = std::thread([this] { Loop(); });
        } else {
            Wake();
        }
    }

    int Count()
    {
        std::lock_guard lock(mutex_);
        return int(items_.size());
    }

    void StopAll()
    {
        // The thread is moved out and joined after the lock is released, since Loop needs the
        // mutex to see stopping_ and finish. Holding it during the join would deadlock.
        std::thread t;
        {
            std::lock_guard lock(mutex_);
            if (!running_) {
                if (thread_.joinable()) t = std::move(thread_);
            } else {
                stopping_ = true;
                Wake();
                t = std::move(thread_);
            }
        }
        if (t.joinable()) t.join();
    }

private:
    // Owns both descriptors; one that reached its end is closed and set to -1 while the process
    // may still run.
    struct Item {
        pid_t pid;
        int fds[2];
    };

    // The result of the write can be ignored: if the pipe is full, bytes are already waiting in it
    // and poll returns anyway.
    void Wake()
    {
        if (wake_[1] >= 0) {
            const char c = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
        }
    }

    void Loop()
    {
        for (;;) {
            // A copy of the descriptors is made under the lock and polled without it, so that Add,
            // Count and StopAll need not wait for the poll.
            std::vector<pollfd> polled;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    // All tools get SIGTERM first, so they shut down side by side; the StopGroup
                    // calls that follow then mostly find them ended instead of spending up to 500
                    // ms on each in turn.
                    for (const Item& it : items_) {
                        ::kill(-it.pid, SIGTERM);
                        ::kill(it.pid, SIGTERM);
                    }
                    for (Item& it : items_) {
                        StopGroup(it.pid, 500);
                        CloseFd(it.fds[0]);
                        CloseFd(it.fds[1]);
                    }
                    items_.clear();
                    stopping_ = false;
                    running_ = false;
                    return;
                }
                // The end of a process is no pipe event, so each round asks for it, at the latest
                // after the 200 ms timeout. The pipes are closed along with it, even if a process
                // left behind still holds their other ends.
                for (auto i = items_.begin(); i != items_.end();) {
                    int status = 0;
                    const pid_t r = WaitPid(i->pid, &status, WNOHANG);
                    if (r == i->pid || r < 0) {
                        CloseFd(i->fds[0]);
                        CloseFd(i->fds[1]);
                        i = items_.erase(i);
                    } else {
                        ++i;
                    }
                }
                // Finding the list empty and clearing running_ happen under one lock. Add
                // therefore either puts its item in before this test or sees running_ false and
                // starts a new thread; no item is left without a loop.
                if (items_.empty()) {
                    running_ = false;
                    return;
                }
                for (const Item& it : items_)
                    for (int fd : it.fds)
                        if (fd >= 0) polled.push_back({fd, POLLIN, 0});
                if (wake_[0] >= 0) polled.push_back({wake_[0], POLLIN, 0});
            }
            ::poll(polled.data(), nfds_t(polled.size()), 200);
            // Read without the lock: wake_ changes only in Add while no loop is running.
            if (wake_[0] >= 0) DrainFd(wake_[0], nullptr);
            std::lock_guard lock(mutex_);
            // The polled numbers are still valid here, because only this thread closes kept
            // descriptors; Add merely appends.
            for (const pollfd& p : polled) {
                if (p.fd == wake_[0] || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // At the end of a pipe the descriptor must be closed, otherwise poll would report
                // the hang-up at once in every round and the loop would spin.
                if (DrainFd(p.fd, nullptr)) continue;
                for (Item& it : items_)
                    for (int& fd : it.fds)
                        if (fd == p.fd) CloseFd(fd);
            }
        }
    }

    // Guards items_, thread_, running_ and stopping_.
    std::mutex mutex_;
    std::vector<Item> items_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
    int wake_[2] = {-1, -1};
};

Keeper& TheKeeper()
{
    // Built on first use and destroyed at normal program exit, which stops the tools still kept.
    static Keeper keeper;
    return keeper;
}

} // namespace

// ---- TToolProcess -----------------------------------------------------------------

std::unique_ptr<TToolProcess> TToolProcess::Start(const QString& Program, const QStringList& Args,
                                                  const QString& WorkDir, int& ErrorCode)
{
    ErrorCode = 0;
    ArgVector argv(Program, Args);
    const QByteArray dir = QFile::encodeName(WorkDir);

    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other programs the agent starts; a stray copy of a
    // write end would hold back the end of the pipe.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        // Saved before the closes, which may change errno. Whichever pipe was not made still has
        // -1 and is skipped or needs no close.
        ErrorCode = errno;
        CloseFd(outPipe[0]);
        CloseFd(outPipe[1]);
        return nullptr;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The actions run in the child in this order. dup2 leaves the copies without close-on-exec, so
    // exactly these survive into the program.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // Changes the folder in the child alone, before the program is executed, so a relative Program
    // is looked up from WorkDir.
    if (!dir.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, dir.constData());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals are inherited through exec. An empty mask and default handling
    // make sure that SIGTERM from StopGroup works whatever the calling thread had set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Group 0 means "the child's own pid", the number StopGroup relies on. Attributes take effect
    // only when their flag is set below.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // Does not search PATH, and returns the error number itself instead of setting errno.
    const int rc = ::posix_spawn(&pid, argv.program(), &actions, &attr, argv.argv(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends, or reading would never come to an end.
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (rc != 0) {
        ErrorCode = rc;
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return nullptr;
    }
    ::fcntl(outPipe[0], F_SETFL, ::fcntl(outPipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(errPipe[0], F_SETFL, ::fcntl(errPipe[0], F_GETFL) | O_NONBLOCK);

    std::unique_ptr<TToolProcess> p(new TToolProcess);
    p->FPid = pid;
    p->FOutFd = outPipe[0];
    p->FErrFd = errPipe[0];
    return p;
}

TToolProcess::~TToolProcess()
{
    // FDone is still false for a tool that ended without a Pump noticing; Kill then reaps it as
    // well.
    if (!FDone) Kill();
    ClosePipes();
}

void TToolProcess::ClosePipes()
{
    CloseFd(FOutFd);
    CloseFd(FErrFd);
}

void TToolProcess::ReadPipes()
{
    // Output goes both to the pipe's own total and to the shared FNew. Standard output is read
    // first, so text that reached both pipes between two passes appears in that order in FNew.
    auto readOne = [this](int& fd, QByteArray& all) {
        if (fd < 0) return;
        QByteArray got;
        const bool open = DrainFd(fd, &got);
        if (!got.isEmpty()) {
            all.append(got);
            FNew.append(got);
        }
        if (!open) CloseFd(fd);
    };
    readOne(FOutFd, FOut);
    readOne(FErrFd, FErr);
}

void TToolProcess::CheckEnded(bool Block)
{
    // Once reaped, the pid may belong to another process, so it must not be waited for again. Kill
    // and KeepRunning set FDone without FEnded: Ended() stays false after them.
    if (FDone) return;
    int status = 0;
    const pid_t r = WaitPid(FPid, &status, Block ? 0 : WNOHANG);
    if (r == FPid) {
        FEnded = true;
        FDone = true;
        FExitCode = DecodeStatus(status);
    } else if (r < 0) {
        // Not our child any more (reaped elsewhere): count it as ended.
        FEnded = true;
        FDone = true;
        FExitCode = 255;
    }
}

void TToolProcess::Pump(int Ms, bool StopOnOutput)
{
    // A negative Ms counts as 0 and gives one pass of reading and checking without a wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(Ms, 0));
    for (;;) {
        ReadPipes();
        if (!FEnded) CheckEnded(false);
        if (FEnded) {
            // Whatever the tool wrote before it ended is in the pipes now;
            // a process it left behind may hold them open, so do not wait
            // for their end.
            ReadPipes();
            return;
        }
        // FNew also holds output left from an earlier call, so without TakeOutput in between this
        // returns at once.
        if (StopOnOutput && !FNew.isEmpty()) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // With Ms 25 and a silent tool the waits are about 10, 10 and 5 ms.
        if (left <= 0) return;
        pollfd fds[2];
        nfds_t n = 0;
        if (FOutFd >= 0) fds[n++] = {FOutFd, POLLIN, 0};
        if (FErrFd >= 0) fds[n++] = {FErrFd, POLLIN, 0};
        // The end of the tool is not a pipe event: look again every 10 ms.
        ::poll(fds, n, int(std::min<long long>(left, 10)));
    }
}

QByteArray TToolProcess::TakeOutput()
{
    QByteArray r;
    r.swap(FNew);
    return r;
}

void TToolProcess::Kill()
{
    if (FDone) return;
    // Unread output is dropped and the exit code stays 0, as the status of a killed tool is not
    // decoded.
    FDone = true;
    StopGroup(FPid, 0);
    ClosePipes();
}

void TToolProcess::KeepRunning()
{
    if (FDone) return;
    FDone = true;
    TheKeeper().Add(FPid, FOutFd, FErrFd);
    // The keeper owns the descriptors now; leaving them here would make the destructor close them
    // under its thread.
    FOutFd = FErrFd = -1;
}

// ---- detached start ----------------------------------------------------------------

bool StartDetached(const QString& Program, const QStringList& Args, const QString& WorkDir, int& ErrorCode, pid_t* Pid)
{
    ErrorCode = 0;
    // Everything that allocates is prepared before the fork. In the child of a multi-threaded
    // process another thread's heap lock may stay held forever.
    ArgVector argv(Program, Args);
    const QByteArray dir = QFile::encodeName(WorkDir);
    const char* dirPtr = dir.isEmpty() ? nullptr : dir.constData();

    // The two processes in between report through this pipe: 'P' and the
    // program's process id, or 'E' and the error number.
    int report[2];
    // Close-on-exec is what signals success: a working execve closes the last write end and the
    // reader sees the end of the pipe.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ErrorCode = errno;
        return false;
    }
    // Small enough for a pipe write to be atomic, so messages of the two processes cannot mix.
    struct Message {
        char tag;
        int value;
    };

    const pid_t middle = ::fork();
    if (middle < 0) {
        ErrorCode = errno;
        CloseFd(report[0]);
        CloseFd(report[1]);
        return false;
    }
    if (middle == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        // The middle process exits right after this fork, so the program is adopted by the system
        // and the agent need not reap it. Not being the session leader, it also does not acquire a
        // terminal by opening one.
        const pid_t child = ::fork();
        if (child != 0) {
            const Message m = child < 0 ? Message{'E', errno} : Message{'P', int(child)};
            [[maybe_unused]] const ssize_t w = ::write(report[1], &m, sizeof m);
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
        if (dirPtr && ::chdir(dirPtr) != 0) {
            const Message m{'E', errno};
            [[maybe_unused]] const ssize_t w = ::write(report[1], &m, sizeof m);
            ::_exit(127);
        }
        const int nul = ::open("/dev/null", O_RDWR);
        if (nul >= 0) {
            ::dup2(nul, STDIN_FILENO);
            ::dup2(nul, STDOUT_FILENO);
            ::dup2(nul, STDERR_FILENO);
            // If a standard stream was closed beforehand, nul may itself be 0, 1 or 2 and must
            // stay open.
            if (nul > STDERR_FILENO) ::close(nul);
        }
        ::execve(argv.program(), argv.argv(), environ);
        const Message m{'E', errno};
        [[maybe_unused]] const ssize_t w = ::write(report[1], &m, sizeof m);
        ::_exit(127);
    }

    // Must come before the read loop, which would otherwise wait for its own write end.
    CloseFd(report[1]);
    int status = 0;
    WaitPid(middle, &status, 0);
    pid_t started = -1;
    // Reads to the end of the pipe because the two messages can come in either order. A missing
    // program yields 'P' with its pid and 'E' with ENOENT; the error decides.
    for (;;) {
        Message m;
        const ssize_t n = ::read(report[0], &m, sizeof m);
        if (n < 0 && errno == EINTR) continue;
        if (n != ssize_t(sizeof m)) break;
        if (m.tag == 'P') started = m.value;
        if (m.tag == 'E') ErrorCode = m.value;
    }
    CloseFd(report[0]);
    // Neither message arrived, for instance because the middle process was killed before it could
    // write.
    if (ErrorCode == 0 && started < 0) ErrorCode = ECHILD;
    // Filled on this path even after an error, where it may name a child that has already exited;
    // the return value has to be checked first.
    if (Pid) *Pid = started;
    return ErrorCode == 0;
}

// ---- kept tools -------------------------------------------------------------------------

int KeptToolCount() { return TheKeeper().Count(); }

// Blocks until the keeper's thread is done. A later KeepRunning simply starts a new one.
void StopKeptTools() { TheKeeper().StopAll(); }

} // namespace RAToolProcess
