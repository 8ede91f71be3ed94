// The session core on its own: the settings sent at start (as the debug log
// shows them), the request time-out from the environment, notifications
// queued for a session that is gone, a session released by its listener
// inside a queued call, replies that come after their request's wait ended
// or while its session ends, and the long wait of the symbol listings.
#include "EngineTestSupport.h"

#include "GDBProcess.h"
#include "GDBResult.h"
#include "nativedebugengine/GDBKernel.h"
#include "nativedebugengine/GDBProcessManager.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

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
    // A session over the exitcode debuggee whose requests wait TimeoutMs.
    TGDBProcess* ShortWaitSession(const IPtr<IGDBProcessListener>& Listener, std::int32_t TimeoutMs)
    {
        FSession = Create(Listener, QString());
        auto* impl = dynamic_cast<TGDBProcess*>(FSession.get());
        if (impl) impl->SetSyncRequestTimeout(TimeoutMs);
        return impl;
    }
    QTemporaryDir FDir;
    std::unique_ptr<TScopedEnv> FRuntime;
    IPtr<IGDBProcess> FSession;
};

TEST_F(SessionCore, StartSettingsFollowTheEnvironment)
{
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(FDir.filePath(QStringLiteral("logs"))));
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
        auto* impl = dynamic_cast<TGDBProcess*>(p.get());
        ASSERT_NE(impl, nullptr);
        EXPECT_EQ(impl->SyncRequestTimeout(), c.Timeout);
        QFile log(impl->Kernel()->LogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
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
        IPtr<TGDBProcess> session(new TGDBProcess(listener, QString(), QString(), 77, QString(), glC, gcAMD64));
        EXPECT_TRUE(TGDBProcess::IsRegistered(session.get()));
        session->NotifyFatalError();
        session->NotifyLogEvent(CreateConsoleLogEvent(QStringLiteral("late")));
    }
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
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
        Session = nullptr;
    }
    IPtr<IGDBProcess> Session;
};

TEST_F(SessionCore, AListenerMayReleaseTheSessionInsideAQueuedCall)
{
    IPtr<TReleasingListener> listener(new TReleasingListener);
    listener->Session = Create(listener, QStringLiteral("4"));
    ASSERT_TRUE(listener->Session);
    const qint64 front = dynamic_cast<TGDBProcess*>(listener->Session.get())->Kernel()->FrontEndPid();
    listener->Session->Run();
    ASSERT_TRUE(PumpUntil([&] { return !listener->Session; })) << listener->Calls().join('\n').toStdString();
    EXPECT_EQ(listener->First(QStringLiteral("exited")), QStringLiteral("exited 4 "));
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    EXPECT_TRUE(WaitGone(front));
}

// Keeps the internal lines of the event log.
class TLogListener : public TRecordingListener {
public:
    void LogEvent(const TGDBLogEvent& Event) override
    {
        if (Event.Event == etInternal) Add(QStringLiteral("log ") + Event.Data);
    }
};

// gdb answers the console's "shell sleep" only when the sleep is over: a
// peer that answers late.
QString LateRequest(const QString& Token, const char* Seconds)
{
    return Token + QStringLiteral("-interpreter-exec console \"shell sleep %1\"").arg(QLatin1String(Seconds));
}

TEST_F(SessionCore, AReplyAfterItsRequestGaveUpIsDroppedAndLogged)
{
    IPtr<TLogListener> listener(new TLogListener);
    TGDBProcess* impl = ShortWaitSession(listener, 200);
    ASSERT_NE(impl, nullptr);
    const QString token = QStringLiteral("9990000000001");
    // The result goes as soon as the wait is over; the reply comes later.
    auto result = std::make_unique<TFileExecAndSymbolsResult>();
    EXPECT_TRUE(impl->ProcessSyncRequest(token, LateRequest(token, "1"), *result));
    EXPECT_TRUE(result->Error);
    EXPECT_TRUE(result->TimeOut);
    EXPECT_EQ(result->ErrorMessage, QStringLiteral("debug kernel timeout"));
    result.reset();
    ASSERT_TRUE(
        PumpUntil([&] { return !listener->First(QStringLiteral("log The reply to request ")).isEmpty(); }, 15000))
        << listener->Calls().join('\n').toStdString();
    EXPECT_EQ(listener->First(QStringLiteral("log The reply to request ")),
              QStringLiteral("log The reply to request 9990000000001 came after its wait had ended: dropped"));
    EXPECT_EQ(impl->WaitListCount(), 0);
    // The first time-out makes the session fatal, once.
    EXPECT_EQ(listener->Calls().count(QStringLiteral("fatal")), 1);
}

// A request given the long wait (the symbol listings) outlasts the request
// time-out without ending the session.
TEST_F(SessionCore, ARequestGivenTheLongWaitOutlastsTheRequestTimeOut)
{
    IPtr<TLogListener> listener(new TLogListener);
    TGDBProcess* impl = ShortWaitSession(listener, 1000);
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->LongRequestTimeout(), 4000);
    const QString token = QStringLiteral("9990000000003");
    TFileExecAndSymbolsResult result;
    EXPECT_TRUE(impl->ProcessSyncRequest(token, LateRequest(token, "2"), result, impl->LongRequestTimeout()));
    EXPECT_TRUE(result.IsAvailable());
    EXPECT_FALSE(result.Error) << result.ErrorMessage.toStdString();
    EXPECT_FALSE(result.TimeOut);
    EXPECT_FALSE(impl->HadFatalError());
    PumpFor(100);
    EXPECT_TRUE(listener->First(QStringLiteral("fatal")).isEmpty());
}

// A request whose reply the reader is completing when the caller's wait
// ends (the time-out passes, or the session ends meanwhile): the caller
// leaves only when the reader is done with its result.
TEST_F(SessionCore, AWaitEndingWhileTheReplyIsReadLastsUntilItIsRead)
{
    for (const bool endSession : {false, true}) {
        SCOPED_TRACE(endSession ? "the session ends meanwhile" : "the time-out passes meanwhile");
        IPtr<TLogListener> listener(new TLogListener);
        // A wait of seconds, so that the reply is claimed within it however
        // busy the machine; the reader then holds the result past its end.
        TGDBProcess* impl = ShortWaitSession(listener, 3000);
        ASSERT_NE(impl, nullptr);
        const QString token = QStringLiteral("9990000000002");
        auto result = std::make_unique<TFileExecAndSymbolsResult>();
        std::atomic<bool> readerDone{false};
        // Runs on the reader after it took the request, before it marks the
        // result available.
        result->OnReply = [&](TGDBResult&) {
            if (endSession) impl->NotifyProcessExited(0, QString());
            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
            readerDone = true;
        };
        EXPECT_TRUE(impl->ProcessSyncRequest(token, LateRequest(token, "0"), *result));
        EXPECT_TRUE(readerDone.load());
        EXPECT_TRUE(result->IsAvailable());
        EXPECT_FALSE(result->Error) << result->ErrorMessage.toStdString();
        EXPECT_FALSE(result->TimeOut);
        result.reset();
        EXPECT_EQ(impl->WaitListCount(), 0);
        PumpFor(100);
        EXPECT_TRUE(listener->First(QStringLiteral("fatal")).isEmpty());
    }
}

} // namespace
