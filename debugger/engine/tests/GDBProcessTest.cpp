// The session core on its own: the settings sent at start (as the debug log
// shows them), the request time-out from the environment, notifications
// queued for a session that is gone, and a session released by its
// listener inside a queued call.
#include "EngineTestSupport.h"

#include "GDBProcess.h"
#include "nativedebugengine/GDBKernel.h"
#include "nativedebugengine/GDBProcessManager.h"

namespace {

// Checks the session core through a fixture that gives a test its own temporary directory, used as
// runtime directory and as the debuggee's working directory. One test starts sessions under
// different environment values and reads the debug log back. The other two concern lifetime: calls
// still queued when the last reference goes, and a reference dropped from within such a call. Both
// end by checking that no live session is left in the registry.
class SessionCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FRuntime = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FDir.path()));
    }
    IPtr<IGDBProcess> Create(const IPtr<IGDBProcessListener>& Listener, const QString& Args)
    {
        return TGDBProcessManager::CreateProcess(Listener, Debuggee(QStringLiteral("exitcode")), Args, FDir.path(),
                                                 QString(), QStringLiteral("Linux64"), glC, gcAMD64,
                                                 EnvPath("KX_VENDOR_GDB"));
    }
    // Declared before FRuntime so that it is destroyed after it: the environment object goes while
    // the directory still exists.
    QTemporaryDir FDir;
    std::unique_ptr<TScopedEnv> FRuntime;
};

TEST_F(SessionCore, StartSettingsFollowTheEnvironment)
{
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(FDir.filePath(QStringLiteral("logs"))));
    // The rows cover unset, too small, too large and accepted print limits: 1000 and 20000 both
    // end as 2048, while 4096 is kept. For the time-out, unset and "abc" give 15000, and " 7000 "
    // shows that surrounding blanks are accepted.
    const struct {
        const char* MaxPrint; // nullptr: not set
        const char* Elements;
        const char* WaitTimeout;
        std::int32_t Timeout;
    } cases[] = {
        {nullptr, "2048", nullptr, 15000},
        {"1000", "2048", "abc", 15000},
        {"20000", "2048", "5000", 5000},
        {"4096", "4096", " 7000 ", 7000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MaxPrint ? c.MaxPrint : "unset");
        TScopedEnv maxPrint("GDB_MAXPRINT", c.MaxPrint ? QByteArray(c.MaxPrint) : QByteArray());
        TScopedEnv wait("GDB_WAITTIMEOUT", c.WaitTimeout ? QByteArray(c.WaitTimeout) : QByteArray());
        IPtr<TRecordingListener> listener(new TRecordingListener);
        IPtr<IGDBProcess> p = Create(listener, QString());
        // SyncRequestTimeout and Kernel are reached through the concrete class, so the interface
        // pointer is cast and checked first.
        auto* impl = dynamic_cast<TGDBProcess*>(p.get());
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->SyncRequestTimeout(), c.Timeout);
        QFile log(impl->Kernel()->LogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The line end is part of the searched text, so that 2048 cannot match the start of a
        // longer number such as 20480.
        EXPECT_TRUE(text.contains("-gdb-set print elements " + QByteArray(c.Elements) + "\r\n")) << text.constData();
        // Linux: the timings (the log is on), the watchdog, the hook, the
        // environment variable of the debuggee.
        for (const char* line : {"-enable-timings yes", "-gdb-set watchdog 86400", "-enable-debughook yes",
                                 "-gdb-set disassembly-flavor intel", "set environment VNQ_DBK_PRESENT"})
            EXPECT_TRUE(text.contains(line)) << line;
        EXPECT_FALSE(text.contains("settings set"));
    }
}

TEST_F(SessionCore, NotificationsQueuedForAGoneSessionDoNothing)
{
    IPtr<TRecordingListener> listener(new TRecordingListener);
    {
        // The inner block holds the session's reference, so both notifications are made before it
        // is released and the event loop runs only afterwards.
        IPtr<TGDBProcess> session(new TGDBProcess(listener, QString(), QString(), 77, QString(), glC, gcAMD64));
        EXPECT_TRUE(TGDBProcess::IsRegistered(session.get()));
        session->NotifyFatalError();
        session->NotifyLogEvent(CreateConsoleLogEvent(QStringLiteral("late")));
    }
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    // Delivery needs a running event loop; without this wait the empty call list would prove
    // nothing.
    PumpFor(300);
    EXPECT_TRUE(listener->Calls().isEmpty()) << listener->Calls().join('\n').toStdString();
}

// Holds its session and lets it go when the debuggee exits, inside the
// queued call.
class TReleasingListener : public TRecordingListener {
public:
    void ProcessExited(std::int32_t Code, const QString& Signal) override
    {
        TRecordingListener::ProcessExited(Code, Signal);
        // Recorded first, released second: the test waits for Session to become null and then
        // looks for the recorded exit.
        Session = nullptr;
    }
    IPtr<IGDBProcess> Session;
};

TEST_F(SessionCore, AListenerMayReleaseTheSessionInsideAQueuedCall)
{
    IPtr<TReleasingListener> listener(new TReleasingListener);
    listener->Session = Create(listener, QStringLiteral("4"));
    ASSERT_TRUE(listener->Session);
    // The process id is read before Run, because the session can no longer be asked once the
    // listener has let it go.
    const qint64 front = dynamic_cast<TGDBProcess*>(listener->Session.get())->Kernel()->FrontEndPid();
    listener->Session->Run();
    ASSERT_TRUE(PumpUntil([&] { return !listener->Session; })) << listener->Calls().join('\n').toStdString();
    EXPECT_EQ(listener->First(QStringLiteral("exited")), QStringLiteral("exited 4 "));
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    EXPECT_TRUE(WaitGone(front));
}

} // namespace
