// The stand-in agent's debugger relay: GDBStart starts a real debugger
// ("gdb --nx --interpreter=mi2") as a child on pipes, in a session of its
// own; requests go to its standard input, and its output is cut into
// replies at the "(gdb) " prompt lines.  Sessions live in one registry for
// the whole agent, so that one connection sends requests while another
// waits for replies (GDBGetReply blocks until a reply comes or the session
// ends).
//
// A session ends with GDBStop (from any connection), when the connection
// that started it ends, when the debugger dies, and when the agent exits;
// the debugger and everything it started are killed then and a waiting
// reader is released with an error.  A debugger that was asked to exit
// ("-gdb-exit") and ends by itself with code 0 has ended or let go its
// debuggees: what remains of its session (a detached program) runs on.
//
// Settings (JSON file):
//   "gdb"              the debugger started for an empty launcher path
//                      (default "gdb", looked up in PATH)
//   "gdbCapabilities"  the capability word GDBStart answers (default 0x10083:
//                      thread notifications, -thread-info, pid
//                      notification, Linux target)
//   "lldb"             the LLDB-dialect front end started for kernel types
//                      2, 6 and 10 (with "--interpreter"; a launcher path,
//                      when given, names the front end instead); without
//                      it those types are not served
//   "lldbCapabilities" the word answered for those types; bit 15 (LLDB) is
//                      always set (default 0x8183)
//   "relayMaxReply"    the longest reply in bytes (default 16 MiB); a
//                      longer one is dropped and fails that GDBGetReply
//   "relayLogDir"      folder of the session logs "gdb_<id>.log" that
//                      GDBLog writes to (no log without it)
//
// Errors (GDBGetLastError, per connection, session id and side):
//   2 no such session, 3 the session has ended, 4 reply too long,
//   5 the debugger could not be started, 6 a request could not be written,
//   7 the process is not the session's, 8 unknown kernel or prepared command.
// A prepared command is taken once.  Run of the console program under a
// launcher: gdb then runs the program on the console's terminal (here
// /dev/null) and the answered word carries bit 17.  A program started under
// an iOS launcher (its pid is the id): the debugger starts attached to it
// (gdb "-p", our LLDB front "--attach-pid"); the program has been started,
// so the session's run request ("-exec-run") continues it, and the session
// may signal it.  A program that waits for its debugger is stopped
// (SIGSTOP): gdb is told not to stop on, or pass on, that signal.
#include "StandInAgent.h"

#include "AgentRelayProcesses.h"
#include "GdbReplyCut.h"

#include "rtl/CodePages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rezaveza;

namespace standin {

namespace {

enum RelayError {
    reNoSession = 2,
    reEnded = 3,
    reTooLong = 4,
    reStart = 5,
    reWrite = 6,
    reNotOurs = 7,
    reNotServed = 8,
};

constexpr std::int64_t kDefaultCapabilities = 0x10083;
constexpr std::int64_t kDefaultLLDBCapabilities = 0x8183;
constexpr std::int64_t kLLDBBit = 0x8000;
constexpr qsizetype kDefaultMaxReply = 16 * 1024 * 1024;

QString decodeReply(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = kx::fromAnsi(bytes);
    return text;
}

// ---- one debug session ------------------------------------------------------------------

class RelaySession {
public:
    RelaySession(int id, qsizetype maxReply, QString logFile)
        : id_(id), maxReply_(maxReply), logFile_(std::move(logFile))
    {}
    ~RelaySession() { stop(QString()); }
    RelaySession(const RelaySession&) = delete;
    RelaySession& operator=(const RelaySession&) = delete;

    int id() const { return id_; }
    pid_t pid() const { return pid_; }

    // The program of a prepared attach: the debugger was started attached
    // to it, so it is this session's debuggee although it is not in the
    // debugger's process session, and it already runs: a run request
    // continues it instead of starting it again.
    void setAttached(pid_t pid) { attached_ = pid; }

    void start(const QString& program, const QStringList& args)
    {
        pid_ = spawn(program, args, in_, out_);
        registerDebugger(pid_);
        if (::pipe2(wake_, O_CLOEXEC) < 0) wake_[0] = wake_[1] = -1;
        reader_ = std::thread([this] { readLoop(); });
    }

    // Writes one request line.  False with the reason when it cannot.
    bool send(const QString& request, int& code, QString& error)
    {
        {
            std::lock_guard l(m_);
            if (ended_) {
                code = reEnded;
                error = endText_;
                return false;
            }
        }
        std::lock_guard w(writeMutex_);
        const QByteArray bytes = (attached_ > 0 ? continuedRun(request) : request).toUtf8() + '\n';
        static const QRegularExpression exitRequest(QStringLiteral("^\\d*-gdb-exit(\\s.*)?$"));
        // Only a debugger still running when asked ends by our request.
        // Settled before the write: the debugger may end at once on it, and
        // the reader decides at that end whether its session goes too.
        const bool asksExit = exitRequest.match(request).hasMatch() && reap(false).isEmpty();
        if (asksExit) exitAsked_ = true;
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(in_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (asksExit) exitAsked_ = false; // not asked after all
                code = reWrite;
                error = QStringLiteral("The debugger of session %1 takes no more requests: %2")
                            .arg(id_)
                            .arg(errnoText(errno));
                return false;
            }
            done += n;
        }
        return true;
    }

    // Waits for the next reply.  False (with the reason) when the session
    // ended with no reply left, or the reply was too long.
    bool next(QString& reply, int& code, QString& error)
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return !replies_.empty() || ended_; });
        if (replies_.empty()) {
            code = reEnded;
            error = endText_;
            return false;
        }
        RelayReply r = std::move(replies_.front());
        replies_.pop_front();
        if (r.tooLong) {
            code = reTooLong;
            error = QStringLiteral("A reply of debug session %1 was longer than %2 bytes (%3 bytes) and was dropped")
                        .arg(id_)
                        .arg(maxReply_)
                        .arg(r.size);
            return false;
        }
        reply = decodeReply(r.text);
        return true;
    }

    void log(const QString& value, bool lineEnd)
    {
        if (logFile_.isEmpty()) return;
        std::lock_guard l(logMutex_);
        QFile f(logFile_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        f.write(value.toUtf8());
        if (lineEnd) f.write("\r\n");
    }

    // Sends a signal to a process of this session; Pid <= 0 means the
    // debugger itself.  Other processes are refused.
    bool signalProcess(std::int32_t pid, int sig, int& code, QString& error)
    {
        std::lock_guard p(procMutex_);
        if (reaped_) {
            code = reEnded;
            error = QStringLiteral("Debug session %1 has ended").arg(id_);
            return false;
        }
        const pid_t target = pid > 0 ? pid_t(pid) : pid_;
        if (target != pid_ && target != attached_ && sessionOf(target) != pid_) {
            code = reNotOurs;
            error = QStringLiteral("Process %1 does not belong to debug session %2").arg(pid).arg(id_);
            return false;
        }
        if (::kill(target, sig) < 0) {
            code = reNotOurs;
            error = QStringLiteral("Cannot signal process %1: %2").arg(pid).arg(errnoText(errno));
            return false;
        }
        return true;
    }

    // Ends the session: kills the debugger and everything it started,
    // drops replies not read and releases a waiting reader with `why`.
    void stop(const QString& why)
    {
        {
            // First the reader is told, so that it hears why and not how
            // the debugger went down.
            std::lock_guard l(m_);
            if (!stopped_) {
                stopped_ = true;
                ended_ = true;
                if (!why.isEmpty()) endText_ = why;
            }
            replies_.clear();
            cv_.notify_all();
        }
        if (!(exitAsked_ && endsByItself())) {
            std::lock_guard p(procMutex_);
            // Also after the debugger itself has ended: what it started
            // (a debug server, the debuggee) is still in its session.
            if (pid_ > 0) killSession(pid_);
        }
        if (wake_[1] >= 0) {
            const char b = 1;
            [[maybe_unused]] const ssize_t w = ::write(wake_[1], &b, 1);
        }
        if (reader_.joinable()) reader_.join();
        reap(true);
        for (int* fd : {&in_, &out_, &wake_[0], &wake_[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

private:
    // "<token>-exec-run [options]" becomes "<token>-exec-continue"; other
    // requests pass unchanged.
    static QString continuedRun(const QString& request)
    {
        static const QRegularExpression run(QStringLiteral("^(\\d*)-exec-run(\\s.*)?$"));
        const QRegularExpressionMatch m = run.match(request);
        return m.hasMatch() ? m.captured(1) + QStringLiteral("-exec-continue") : request;
    }

    // Collects the debugger's exit status (waiting for it when asked).
    // Returns the text that tells how it ended.
    QString reap(bool wait)
    {
        std::lock_guard p(procMutex_);
        if (reaped_ || pid_ <= 0) return exitText_;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return QString();
        reaped_ = true;
        exitedCleanly_ = r == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        unregisterDebugger(pid_);
        if (r < 0) exitText_ = QStringLiteral("ended");
        else if (WIFSIGNALED(status)) exitText_ = QStringLiteral("was killed by signal %1").arg(WTERMSIG(status));
        else exitText_ = QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
        return exitText_;
    }

    // Waits (bounded) for a debugger asked to exit to end; answers whether
    // it ended by itself with code 0.
    bool endsByItself()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reap(false).isEmpty()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard p(procMutex_);
        return exitedCleanly_;
    }

    void push(RelayReply r)
    {
        std::lock_guard l(m_);
        if (stopped_) return;
        replies_.push_back(std::move(r));
        cv_.notify_all();
    }

    void readLoop()
    {
        GdbReplyCut cut(maxReply_);
        QByteArray chunk(65536, Qt::Uninitialized);
        for (;;) {
            pollfd fds[2] = {{out_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // A debugger that died while its debuggee keeps the pipe open
            // is seen by its exit, checked whenever output pauses.
            const int n = ::poll(fds, wake_[0] >= 0 ? 2 : 1, 200);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents & POLLIN)) return; // stopped
            if (n == 0) {
                std::lock_guard p(procMutex_);
                if (reaped_ || pid_ <= 0) break;
                siginfo_t info{};
                if (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) continue;
                break; // it has ended: its status is collected below
            }
            const ssize_t got = ::read(out_, chunk.data(), size_t(chunk.size()));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break; // the debugger and its children closed the pipe
            for (RelayReply& r : cut.feed(chunk.constData(), got)) push(std::move(r));
        }
        // End of output: the debugger has gone (or is going).
        QString how;
        for (int i = 0; i < 200 && how.isEmpty(); ++i) {
            how = reap(false);
            if (how.isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (how.isEmpty()) {
            {
                std::lock_guard p(procMutex_);
                if (!reaped_) killSession(pid_);
            }
            how = reap(true);
        }
        {
            // The debugger has gone: nothing it started outlives it (its
            // session id stays taken while a member lives), unless it was
            // asked to exit and did so by itself.
            std::lock_guard p(procMutex_);
            if (!(exitAsked_ && exitedCleanly_)) killSession(pid_);
        }
        std::lock_guard l(m_);
        if (stopped_) return;
        ended_ = true;
        endText_ = QStringLiteral("The debugger of session %1 %2").arg(id_).arg(how);
        cv_.notify_all();
    }

    const int id_;
    const qsizetype maxReply_;
    const QString logFile_;
    pid_t pid_ = -1;
    pid_t attached_ = 0;
    int in_ = -1;
    int out_ = -1;
    int wake_[2] = {-1, -1};
    std::thread reader_;

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<RelayReply> replies_;
    bool ended_ = false;
    bool stopped_ = false;
    QString endText_;

    std::mutex writeMutex_;
    std::mutex logMutex_;
    std::mutex procMutex_;
    bool reaped_ = false;
    bool exitedCleanly_ = false;         // ended with code 0 (not by a signal)
    std::atomic<bool> exitAsked_{false}; // "-gdb-exit" was sent
    QString exitText_;
};

// ---- the registry: sessions of the whole agent, errors per connection ----------------

struct RelayErrorEntry {
    int code = 0;
    QString text;
};

class Relay {
public:
    ~Relay()
    {
        // The agent is exiting: no debugger outlives it.
        QList<std::shared_ptr<RelaySession>> all;
        {
            std::lock_guard l(m_);
            all = sessions_.values();
            sessions_.clear();
        }
        for (auto& s : all) s->stop(QStringLiteral("The agent is shutting down"));
    }

    int add(std::shared_ptr<RelaySession> s)
    {
        std::lock_guard l(m_);
        sessions_.insert(s->id(), s);
        return s->id();
    }

    int nextId()
    {
        std::lock_guard l(m_);
        return nextId_++;
    }

    std::shared_ptr<RelaySession> find(int id)
    {
        std::lock_guard l(m_);
        return sessions_.value(id);
    }

    std::shared_ptr<RelaySession> take(int id)
    {
        std::lock_guard l(m_);
        return sessions_.take(id);
    }

    void setError(TRUDServerCall& c, int id, bool readSide, int code, const QString& text)
    {
        const std::uint64_t conn = c.Session().Id();
        bool first = false;
        {
            std::lock_guard l(m_);
            first = !errors_.contains(conn);
            errors_[conn][key(id, readSide)] = {code, text};
        }
        if (first)
            atConnectionEnd(c, [this, conn] {
                std::lock_guard l(m_);
                errors_.remove(conn);
            });
    }

    RelayErrorEntry error(TRUDServerCall& c, int id, bool readSide)
    {
        std::lock_guard l(m_);
        return errors_.value(c.Session().Id()).value(key(id, readSide));
    }

private:
    static qint64 key(int id, bool readSide) { return (qint64(id) << 1) | (readSide ? 1 : 0); }

    std::mutex m_;
    int nextId_ = 1;
    QHash<int, std::shared_ptr<RelaySession>> sessions_;
    QHash<std::uint64_t, QHash<qint64, RelayErrorEntry>> errors_;
};

Relay& relay()
{
    static Relay r;
    return r;
}

QString configText(const QJsonObject& config, const char* key, const QString& fallback)
{
    const QJsonValue v = config.value(QLatin1String(key));
    return v.isString() && !v.toString().isEmpty() ? v.toString() : fallback;
}

// The debugger program: a path (checked) or a name looked up in PATH.
QString findProgram(const QString& launcher)
{
    QString path = launcher;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(QLatin1Char('/'))) {
        const QFileInfo fi(path);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(path);
}

} // namespace

// ---- handlers --------------------------------------------------------------------------------

namespace {
// The capability bit of a debugger started for a prepared console command.
constexpr qint64 kConsoleBit = qint64(1) << 17;
} // namespace

void StandInAgent::GDBStart(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const QString launcher = c.GetString(0);
    const std::int32_t prepCommandId = c.GetInt32(1);
    const std::int32_t kernelType = c.GetInt32(2);
    c.SetInt32(3, -1);
    c.SetInt64(4, 0);
    c.SetInt64(5, 0);
    auto fail = [&](int code, const QString& text) {
        relay().setError(c, -1, false, code, text);
        c.SetBool(6, false);
    };
    const bool lldb = kernelType == 2 || kernelType == 6 || kernelType == 10;
    if (kernelType != 1 && !lldb)
        return fail(reNotServed, QStringLiteral("Debug kernel type %1 is not served by this agent").arg(kernelType));
    // A prepared command: the program runs on the console's terminal (here
    // none: /dev/null), and the answered word carries bit 17.
    const std::optional<PreparedCommand> prepared =
        prepCommandId > 0 ? takePrepared(prepCommandId) : std::optional<PreparedCommand>();
    if (prepCommandId != -1 && !prepared)
        return fail(reNotServed, QStringLiteral("There is no prepared command with id %1").arg(prepCommandId));
    const bool preparedRun = prepared && prepared->attachPid == 0;
    const qint64 attachPid = prepared ? prepared->attachPid : 0;
    const QString lldbFront = configText(settings_.config, "lldb", QString());
    if (lldb && lldbFront.isEmpty())
        return fail(reNotServed, QStringLiteral("Debug kernel type %1 is not served by this agent").arg(kernelType));
    const QString name = !launcher.isEmpty() ? launcher
                         : lldb              ? lldbFront
                                             : configText(settings_.config, "gdb", QStringLiteral("gdb"));
    const QString program = findProgram(name);
    if (program.isEmpty()) return fail(reStart, QStringLiteral("Could not find program, '%1'").arg(name));

    installExitHandlers();
    const int id = relay().nextId();
    const qint64 maxReply =
        qint64(settings_.config.value(QLatin1String("relayMaxReply")).toDouble(double(kDefaultMaxReply)));
    const QString logDir = configText(settings_.config, "relayLogDir", QString());
    auto session = std::make_shared<RelaySession>(
        id, qsizetype(std::max<qint64>(1, maxReply)),
        logDir.isEmpty() ? QString() : QDir(logDir).filePath(QStringLiteral("gdb_%1.log").arg(id)));
    try {
        QStringList args = lldb ? QStringList{QStringLiteral("--interpreter")}
                                : QStringList{QStringLiteral("--nx"), QStringLiteral("--interpreter=mi2")};
        if (preparedRun && !lldb) args << QStringLiteral("--tty=/dev/null");
        // gdb passes on the stop of a program that waits for its debugger
        // each time it is continued; it is not the program's to see.
        if (attachPid > 0 && prepared->waits && !lldb)
            args << QStringLiteral("-ex") << QStringLiteral("handle SIGSTOP nostop noprint nopass");
        if (attachPid > 0)
            args << (lldb ? QStringLiteral("--attach-pid") : QStringLiteral("-p")) << QString::number(attachPid);
        session->setAttached(pid_t(attachPid));
        session->start(program, args);
    } catch (const Exception& e) {
        return fail(reStart, e.Message());
    }
    relay().add(session);
    // The session belongs to the connection that started it.
    atConnectionEnd(c, [id] {
        if (auto s = relay().take(id))
            s->stop(QStringLiteral("Debug session %1 ended with the connection that started it").arg(id));
    });
    c.SetInt32(3, id);
    if (lldb)
        c.SetInt64(
            5,
            qint64(settings_.config.value(QLatin1String("lldbCapabilities")).toDouble(double(kDefaultLLDBCapabilities)))
                | kLLDBBit);
    else
        c.SetInt64(
            5, qint64(settings_.config.value(QLatin1String("gdbCapabilities")).toDouble(double(kDefaultCapabilities)))
                   | (preparedRun ? kConsoleBit : 0));
    c.SetBool(6, true);
}

void StandInAgent::GDBStop(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const std::int32_t id = c.GetInt32(0);
    std::shared_ptr<RelaySession> s = relay().take(id);
    if (!s) {
        relay().setError(c, id, false, reNoSession, QStringLiteral("Debug session %1 does not exist").arg(id));
        c.SetBool(1, false);
        return;
    }
    s->stop(QStringLiteral("Debug session %1 was stopped").arg(id));
    c.SetBool(1, true);
}

namespace {

// The session of a relay call on an existing session, or null with the
// error recorded.
std::shared_ptr<RelaySession> sessionFor(TRUDServerCall& c, std::int32_t id, bool readSide)
{
    std::shared_ptr<RelaySession> s = relay().find(id);
    if (!s) relay().setError(c, id, readSide, reNoSession, QStringLiteral("Debug session %1 does not exist").arg(id));
    return s;
}

void signalDebuggee(TRUDServerCall& c, int sig, bool minusOneIsNothing)
{
    const std::int32_t id = c.GetInt32(0);
    const std::int32_t pid = c.GetInt32(1);
    std::shared_ptr<RelaySession> s = sessionFor(c, id, false);
    if (!s) return c.SetBool(2, false);
    if (minusOneIsNothing && pid == -1) return c.SetBool(2, true);
    int code = 0;
    QString error;
    const bool ok = s->signalProcess(pid, sig, code, error);
    if (!ok) relay().setError(c, id, false, code, error);
    c.SetBool(2, ok);
}

} // namespace

// Interrupts the debuggee Pid (the debugger itself for Pid <= 0).
void StandInAgent::GDBInterrupt(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    signalDebuggee(c, SIGINT, false);
}

// Kills the debuggee Pid; -1 does nothing.
void StandInAgent::GDBTerminate(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    signalDebuggee(c, SIGKILL, true);
}

void StandInAgent::GDBLog(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const std::int32_t id = c.GetInt32(0);
    std::shared_ptr<RelaySession> s = sessionFor(c, id, false);
    if (!s) return c.SetBool(3, false);
    s->log(c.GetString(1), c.GetBool(2));
    c.SetBool(3, true);
}

void StandInAgent::GDBSendRequest(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const std::int32_t id = c.GetInt32(0);
    std::shared_ptr<RelaySession> s = sessionFor(c, id, false);
    if (!s) return c.SetBool(2, false);
    int code = 0;
    QString error;
    const bool ok = s->send(c.GetString(1), code, error);
    if (!ok) relay().setError(c, id, false, code, error);
    c.SetBool(2, ok);
}

void StandInAgent::GDBGetReply(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const std::int32_t id = c.GetInt32(0);
    std::shared_ptr<RelaySession> s = sessionFor(c, id, true);
    if (!s) return c.SetBool(2, false);
    QString reply;
    int code = 0;
    QString error;
    const bool ok = s->next(reply, code, error);
    if (ok) c.SetString(1, reply);
    else relay().setError(c, id, true, code, error);
    c.SetBool(2, ok);
}

void StandInAgent::GDBGetLastError(TRUDServerCall& c)
{
    if (answeredByScript(c)) return;
    const RelayErrorEntry e = relay().error(c, c.GetInt32(0), c.GetBool(1));
    c.SetInt32(2, e.code);
    c.SetString(3, e.text);
}

} // namespace standin
