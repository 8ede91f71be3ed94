// The debugger relay end to end: two clients of one profile on two threads
// (one sends requests, one waits for replies) drive a real gdb that the
// stand-in agent runs, on a small C program built here.
#include "RAClientRunTestSupport.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

using namespace runtest;

namespace {

const char kProgram[] = R"(#include <stdio.h>
#include <unistd.h>
volatile int spin = 0;
int main(int argc, char** argv)
{
    int value = 41;
    value = value + 1;
    if (argc > 1) {
        spin = 1;
        while (spin) usleep(1000);
    }
    printf("value=%d\n", value);
    return 0;
}
)";

// The test program, built with the system's C compiler (-g -O0).
class Program {
public:
    Program()
    {
        const QString src = dir_.filePath("prog.c");
        QFile f(src);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kProgram);
        f.close();
        QProcess cc;
        cc.start("cc", {"-g", "-O0", "-o", path(), src});
        EXPECT_TRUE(cc.waitForFinished(30000));
        EXPECT_EQ(cc.exitCode(), 0) << cc.readAllStandardError().toStdString();
    }
    QString path() const { return dir_.filePath("prog"); }

private:
    QTemporaryDir dir_;
};

// Reads replies of one session on a client of its own, on a thread of its
// own, until GDBGetReply answers false.
class ReplyReader {
public:
    ReplyReader(TRAClient& client, std::int32_t id) : client_(client), id_(id), thread_([this] { run(); }) {}
    ~ReplyReader() { join(); }

    // The next reply that contains `needle` (earlier ones are dropped), or
    // nothing when none comes within ms.
    std::optional<QString> waitFor(const QString& needle, int ms = 5000)
    {
        std::unique_lock l(m_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (!replies_.empty()) {
                QString r = std::move(replies_.front());
                replies_.pop_front();
                seen_.append(r);
                if (r.contains(needle)) return r;
            }
            if (done_) return std::nullopt;
            if (cv_.wait_until(l, deadline) == std::cv_status::timeout && replies_.empty()) return std::nullopt;
        }
    }

    // Whether GDBGetReply has returned false (within ms).
    bool finished(int ms = 0)
    {
        std::unique_lock l(m_);
        cv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return done_; });
        return done_;
    }

    void join()
    {
        if (thread_.joinable()) thread_.join();
    }

    std::int32_t errNo() const { return errNo_; }
    QString error() const { return error_; }
    QString seen() const { return seen_.join("\n----\n"); }

private:
    void run()
    {
        QString reply;
        while (client_.GDBGetReply(id_, reply)) {
            std::lock_guard l(m_);
            replies_.push_back(reply);
            cv_.notify_all();
        }
        std::lock_guard l(m_);
        errNo_ = client_.GetLastErrNo();
        error_ = client_.GetLastError();
        done_ = true;
        cv_.notify_all();
    }

    TRAClient& client_;
    const std::int32_t id_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<QString> replies_;
    QStringList seen_;
    bool done_ = false;
    std::int32_t errNo_ = 0;
    QString error_;
    std::thread thread_;
};

// One relay session: a sending client, a reading client, the session.
struct RelaySession {
    explicit RelaySession(const Agent& agent, const QString& launcher = QString(), std::int32_t prepared = -1)
        : writer(Connected(agent)), readerClient(Connected(agent))
    {
        EXPECT_TRUE(writer->IsConnected() && readerClient->IsConnected());
        started = writer->GDBStart(launcher, prepared, 1, id, entryPoint, capabilities);
        EXPECT_TRUE(started) << qPrintable(writer->GetLastError());
        if (started) reader = std::make_unique<ReplyReader>(*readerClient, id);
    }
    ~RelaySession()
    {
        // As the debugger engine ends a session: stop on the sending client,
        // wait for the reader, free both.
        if (started) writer->GDBStop(id);
        reader.reset();
    }

    // Sends a request and waits for the reply that contains `needle`.
    std::optional<QString> request(const QString& text, const QString& needle, int ms = 5000)
    {
        EXPECT_TRUE(writer->GDBSendRequest(id, text)) << qPrintable(writer->GetLastError());
        return reader->waitFor(needle, ms);
    }

    // Runs the program to the breakpoint at main; the debuggee's pid.
    int runToMain(const QString& program, const QString& args = QString())
    {
        EXPECT_TRUE(reader->waitFor("GNU gdb")) << qPrintable(reader->seen());
        EXPECT_TRUE(request("-file-exec-and-symbols " + program, "^done"));
        EXPECT_TRUE(request("-break-insert main", "^done,bkpt="));
        if (!args.isEmpty()) {
            EXPECT_TRUE(request("-exec-arguments " + args, "^done"));
        }
        const std::optional<QString> running = request("-exec-run", "^running");
        EXPECT_TRUE(running) << qPrintable(reader->seen());
        const QRegularExpression pidRe(QStringLiteral("thread-group-started,id=\"i1\",pid=\"(\\d+)\""));
        const int pid = running ? pidRe.match(*running).captured(1).toInt() : 0;
        const std::optional<QString> stopped = reader->waitFor("*stopped");
        EXPECT_TRUE(stopped) << qPrintable(reader->seen());
        if (stopped) {
            EXPECT_TRUE(stopped->contains("reason=\"breakpoint-hit\"")) << qPrintable(*stopped);
            EXPECT_TRUE(stopped->contains("func=\"main\"")) << qPrintable(*stopped);
        }
        return pid;
    }

    std::unique_ptr<TRAClient> writer;
    std::unique_ptr<TRAClient> readerClient;
    std::unique_ptr<ReplyReader> reader;
    bool started = false;
    std::int32_t id = 0;
    std::uint64_t entryPoint = 0;
    std::uint64_t capabilities = 0;
};

// The debuggers the agent started (its children) and the test program.
std::function<bool(const ProcInfo&)> AgentChildren(qint64 agentPid)
{
    return [agentPid](const ProcInfo& p) { return p.ppid == agentPid; };
}

std::function<bool(const ProcInfo&)> Running(const QString& exe)
{
    return [exe](const ProcInfo& p) { return p.exe == exe; };
}

TEST(RAClientRelay, TwoClientsDriveGdbAndStopReleasesTheBlockedReader)
{
    Program prog;
    QTemporaryDir logs;
    Agent logged(QJsonObject{{"relayLogDir", logs.path()}});
    RelaySession s(logged);
    ASSERT_TRUE(s.started);
    EXPECT_GT(s.id, 0);
    EXPECT_EQ(s.capabilities, 0x10083u); // thread notices, -thread-info, pid notices, Linux target
    EXPECT_EQ(s.entryPoint, 0u);

    const int pid = s.runToMain(prog.path());
    EXPECT_GT(pid, 0);
    EXPECT_EQ(LiveProcesses(Running(prog.path())), QList<int>{pid});

    // One step: "value" then holds 41.
    EXPECT_TRUE(s.request("-exec-next", "^running"));
    const std::optional<QString> stepped = s.reader->waitFor("*stopped");
    ASSERT_TRUE(stepped) << qPrintable(s.reader->seen());
    EXPECT_TRUE(stepped->contains("reason=\"end-stepping-range\"")) << qPrintable(*stepped);
    const std::optional<QString> value = s.request("-data-evaluate-expression value", "^done");
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->contains("^done,value=\"41\"")) << qPrintable(*value);

    // The session's log on the agent.
    EXPECT_TRUE(s.writer->GDBLog(s.id, "step done", true));
    EXPECT_TRUE(s.writer->GDBLog(s.id, "no line end", false));
    QFile log(QDir(logs.path()).filePath(QStringLiteral("gdb_%1.log").arg(s.id)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("step done\r\nno line end"));

    // Nothing more to read: the reader waits in GDBGetReply until the
    // sending client stops the session.
    EXPECT_FALSE(s.reader->finished(200));
    EXPECT_TRUE(s.writer->GDBStop(s.id));
    ASSERT_TRUE(s.reader->finished(60000));
    EXPECT_EQ(s.reader->errNo(), 3);
    EXPECT_EQ(s.reader->error(), QStringLiteral("Debug session %1 was stopped").arg(s.id));
    s.started = false;

    // gdb and the debuggee are gone.
    EXPECT_EQ(WaitNoneLeft(AgentChildren(logged.pid())), QList<int>{});
    EXPECT_EQ(WaitNoneLeft(Running(prog.path())), QList<int>{});

    // The session no longer exists.
    EXPECT_FALSE(s.writer->GDBSendRequest(s.id, "-gdb-version"));
    EXPECT_EQ(s.writer->GetLastErrNo(), 2);
    EXPECT_EQ(s.writer->GetLastError(), QStringLiteral("Debug session %1 does not exist").arg(s.id));
}

TEST(RAClientRelay, BadStartsAndUnknownSessionsFailWithTheRelayError)
{
    Agent agent(QJsonObject{{"gdb", "/nonexistent/bin/gdb"}});
    auto writer = Connected(agent);
    auto reader = Connected(agent);
    std::int32_t id = 0;
    std::uint64_t entry = 1, caps = 1;

    struct Case {
        const char* launcher;
        std::int32_t prep;
        std::int32_t kernel;
        std::int32_t errNo;
        QString text;
    } cases[] = {
        {"/nonexistent/gdb", -1, 1, 5, "Could not find program, '/nonexistent/gdb'"},
        {"", -1, 1, 5, "Could not find program, '/nonexistent/bin/gdb'"}, // the agent's own setting
        {"no-such-debugger-here", -1, 1, 5, "Could not find program, 'no-such-debugger-here'"},
        {"gdb", -1, 2, 8, "Debug kernel type 2 is not served by this agent"},
        {"gdb", 7, 1, 8, "There is no prepared command with id 7"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(writer->GDBStart(c.launcher, c.prep, c.kernel, id, entry, caps)) << c.launcher;
        EXPECT_EQ(id, -1);
        EXPECT_EQ(writer->GetLastErrNo(), c.errNo) << c.launcher;
        EXPECT_EQ(writer->GetLastError(), c.text);
    }
    EXPECT_EQ(LiveProcesses(AgentChildren(agent.pid())), QList<int>{});

    // A session id that does not exist.
    const QString missing = QStringLiteral("Debug session 999 does not exist");
    QString reply;
    EXPECT_FALSE(writer->GDBSendRequest(999, "-gdb-version"));
    EXPECT_EQ(writer->GetLastError(), missing);
    EXPECT_FALSE(writer->GDBInterrupt(999, -1));
    EXPECT_FALSE(writer->GDBTerminate(999, 1234));
    EXPECT_FALSE(writer->GDBLog(999, "x", true));
    EXPECT_FALSE(writer->GDBStop(999));
    EXPECT_EQ(writer->GetLastErrNo(), 2);
    EXPECT_EQ(writer->GetLastError(), missing);
    EXPECT_FALSE(reader->GDBGetReply(999, reply)); // asks the reading side's error
    EXPECT_EQ(reader->GetLastErrNo(), 2);
    EXPECT_EQ(reader->GetLastError(), missing);

    // A disconnected client makes no call and keeps its last error.
    TRAClient idle("mac1");
    EXPECT_FALSE(idle.GDBStart("gdb", -1, 1, id, entry, caps));
    EXPECT_FALSE(idle.GDBGetReply(1, reply));
    EXPECT_FALSE(idle.GDBSendRequest(1, "x"));
    EXPECT_EQ(idle.GetLastErrNo(), 0);
    EXPECT_EQ(idle.GetLastError(), QString());
}

TEST(RAClientRelay, ADyingDebuggerReleasesTheReader)
{
    Agent agent;
    RelaySession s(agent);
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.reader->waitFor("GNU gdb"));
    // gdb's shell kills gdb itself.
    ASSERT_TRUE(s.writer->GDBSendRequest(s.id, "-interpreter-exec console \"shell kill -9 $PPID\""));
    ASSERT_TRUE(s.reader->finished(60000)) << qPrintable(s.reader->seen());
    EXPECT_EQ(s.reader->errNo(), 3);
    EXPECT_EQ(s.reader->error(), QStringLiteral("The debugger of session %1 was killed by signal 9").arg(s.id));
    EXPECT_FALSE(s.writer->GDBSendRequest(s.id, "-gdb-version"));
    EXPECT_EQ(s.writer->GetLastErrNo(), 3);
    EXPECT_EQ(WaitNoneLeft(AgentChildren(agent.pid())), QList<int>{});
}

TEST(RAClientRelay, LongRepliesAreWholeAndTooLongOnesFailAlone)
{
    Agent agent(QJsonObject{{"relayMaxReply", 64 * 1024}});
    RelaySession s(agent);
    ASSERT_TRUE(s.started);
    ASSERT_TRUE(s.reader->waitFor("GNU gdb"));

    // Longer than the agent's read block of 64 KiB: dropped, that read
    // fails, the session goes on.
    ASSERT_TRUE(s.writer->GDBSendRequest(s.id, "-interpreter-exec console \"help all\""));
    ASSERT_TRUE(s.reader->finished(60000)) << qPrintable(s.reader->seen());
    EXPECT_EQ(s.reader->errNo(), 4);
    EXPECT_TRUE(s.reader->error().startsWith(
        QStringLiteral("A reply of debug session %1 was longer than 65536 bytes (").arg(s.id)))
        << qPrintable(s.reader->error());
    s.reader = std::make_unique<ReplyReader>(*s.readerClient, s.id);
    const std::optional<QString> sum = s.request("-data-evaluate-expression 1+1", "^done");
    ASSERT_TRUE(sum);
    EXPECT_EQ(*sum, "^done,value=\"2\"\n");

    // Under the default limit the same reply comes whole, in one piece.
    Agent roomy;
    RelaySession t(roomy);
    ASSERT_TRUE(t.started);
    ASSERT_TRUE(t.reader->waitFor("GNU gdb"));
    const std::optional<QString> help = t.request("-interpreter-exec console \"help all\"", "^done");
    ASSERT_TRUE(help);
    EXPECT_GT(help->size(), 64 * 1024);
    EXPECT_TRUE(help->endsWith("^done\n"));
    EXPECT_FALSE(help->contains("(gdb)"));
}

TEST(RAClientRelay, InterruptAndTerminateReachOnlyTheDebuggee)
{
    Program prog;
    Agent agent;
    RelaySession s(agent);
    ASSERT_TRUE(s.started);
    const int pid = s.runToMain(prog.path(), "spin");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(s.request("-exec-continue", "^running"));

    EXPECT_TRUE(s.writer->GDBInterrupt(s.id, pid)) << qPrintable(s.writer->GetLastError());
    const std::optional<QString> interrupted = s.reader->waitFor("*stopped");
    ASSERT_TRUE(interrupted) << qPrintable(s.reader->seen());
    EXPECT_TRUE(interrupted->contains("signal-name=\"SIGINT\"")) << qPrintable(*interrupted);

    // Without a process id the debugger itself is interrupted, which stops
    // the debuggee.
    EXPECT_TRUE(s.request("-exec-continue", "^running"));
    EXPECT_TRUE(s.writer->GDBInterrupt(s.id, -1)) << qPrintable(s.writer->GetLastError());
    const std::optional<QString> again = s.reader->waitFor("*stopped");
    ASSERT_TRUE(again) << qPrintable(s.reader->seen());
    EXPECT_TRUE(again->contains("signal-name=\"SIGINT\"")) << qPrintable(*again);

    // A process of someone else is refused.
    const int self = int(QCoreApplication::applicationPid());
    EXPECT_FALSE(s.writer->GDBInterrupt(s.id, self));
    EXPECT_EQ(s.writer->GetLastErrNo(), 7);
    EXPECT_EQ(s.writer->GetLastError(),
              QStringLiteral("Process %1 does not belong to debug session %2").arg(self).arg(s.id));
    EXPECT_FALSE(s.writer->GDBTerminate(s.id, self));
    EXPECT_EQ(s.writer->GetLastErrNo(), 7);

    EXPECT_TRUE(s.writer->GDBTerminate(s.id, -1)); // nothing to do
    EXPECT_TRUE(s.writer->GDBTerminate(s.id, pid));
    EXPECT_EQ(WaitNoneLeft(Running(prog.path())), QList<int>{});
}

// The agent's iOS launchers: Run answers the launched program's pid, and
// GDBStart takes that pid (once) as a prepared command, starting gdb
// attached to the program; its run request continues the program instead
// of starting it again, and the session may interrupt and end it.
TEST(RAClientRelay, AProgramStartedUnderAnIOSLauncherIsAPreparedAttachUnderItsPid)
{
    Program prog;
    QTemporaryDir work;
    const QString launcher = work.filePath("ioslaunch");
    {
        QFile f(launcher);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec \"$@\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Agent agent(QJsonObject{{"iosLaunchers", QJsonObject{{"iPhone", QJsonObject{{"debug", launcher}}}}}});
    const QString app = agent.scratch() + "/c__drive/p/app";
    QDir().mkpath(QFileInfo(app).absolutePath());
    ASSERT_TRUE(QFile::copy(prog.path(), app));
    auto client = Connected(agent);
    std::int32_t pid = 0;
    QString commandFile;
    ASSERT_TRUE(client->Run("C:\\p\\app", "spin", "", nullptr, launcher, "", pid, commandFile))
        << qPrintable(client->GetLastError());
    ASSERT_GT(pid, 1);
    ASSERT_TRUE(WaitFor([&] { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == app; }));

    RelaySession s(agent, QString(), pid);
    ASSERT_TRUE(s.started) << qPrintable(s.writer->GetLastError());
    EXPECT_EQ(s.capabilities & (1u << 17), 0u); // no console: the program has its own
    EXPECT_TRUE(s.reader->waitFor(QStringLiteral("thread-group-started,id=\"i1\",pid=\"%1\"").arg(pid)))
        << qPrintable(s.reader->seen());
    EXPECT_TRUE(s.request("-gdb-set confirm off", "^done"));
    EXPECT_TRUE(s.request("-exec-run", "^running")) << qPrintable(s.reader->seen());
    QThread::msleep(300);
    EXPECT_EQ(LiveProcesses(Running(app)), QList<int>{pid}); // the same program, not a new one
    EXPECT_FALSE(s.reader->seen().contains("thread-group-exited"));

    EXPECT_TRUE(s.writer->GDBInterrupt(s.id, pid)) << qPrintable(s.writer->GetLastError());
    const std::optional<QString> interrupted = s.reader->waitFor("*stopped");
    ASSERT_TRUE(interrupted) << qPrintable(s.reader->seen());
    EXPECT_TRUE(interrupted->contains("signal-name=\"SIGINT\"")) << qPrintable(*interrupted);

    // The prepared command was taken.
    std::int32_t id = 0;
    std::uint64_t entry = 0, caps = 0;
    EXPECT_FALSE(s.writer->GDBStart(QString(), pid, 1, id, entry, caps));
    EXPECT_EQ(s.writer->GetLastErrNo(), 8);
    EXPECT_EQ(s.writer->GetLastError(), QStringLiteral("There is no prepared command with id %1").arg(pid));

    EXPECT_TRUE(s.writer->GDBTerminate(s.id, pid)) << qPrintable(s.writer->GetLastError());
    EXPECT_EQ(WaitNoneLeft(Running(app)), QList<int>{});
}

TEST(RAClientRelay, SessionsEndWithTheirConnectionAndWithTheAgent)
{
    Program prog;
    enum class End { Disconnect, AgentTerminated, AgentKilled };
    for (End how : {End::Disconnect, End::AgentTerminated, End::AgentKilled}) {
        SCOPED_TRACE(int(how));
        Agent agent;
        const qint64 agentPid = agent.pid();
        RelaySession s(agent);
        ASSERT_TRUE(s.started);
        ASSERT_GT(s.runToMain(prog.path()), 0);
        EXPECT_EQ(LiveProcesses(AgentChildren(agentPid)).size(), 1);
        switch (how) {
        case End::Disconnect:
            // The connection that started the session goes: the session
            // ends and the blocked reader is released.
            s.writer->Disconnect();
            ASSERT_TRUE(s.reader->finished(60000));
            EXPECT_EQ(s.reader->errNo(), 3);
            EXPECT_EQ(s.reader->error(),
                      QStringLiteral("Debug session %1 ended with the connection that started it").arg(s.id));
            break;
        case End::AgentTerminated: agent.stop(false); break;
        case End::AgentKilled: agent.stop(true); break;
        }
        EXPECT_EQ(WaitNoneLeft(AgentChildren(agentPid)), QList<int>{});
        EXPECT_EQ(WaitNoneLeft(Running(prog.path())), QList<int>{});
        if (how != End::Disconnect) {
            // The reader's connection is gone with the agent.
            ASSERT_TRUE(s.reader->finished(60000));
            EXPECT_NE(s.reader->errNo(), 0);
        }
        s.started = false;
    }
}

} // namespace
