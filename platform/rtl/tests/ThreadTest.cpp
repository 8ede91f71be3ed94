/*
 * Runs TThread against a live Qt event loop to check how it passes calls to the main thread,
 * stops, waits, keeps exceptions and frees itself. Most tests wrap a lambda in LambdaThread, start
 * it, wait for it and then check locals that the lambda captured by reference. WaitFor serves
 * Synchronize calls while it blocks; the tests use a plain wait() where queued calls have to stay
 * queued until later. Those calls are then run by the event loop through spinUntil, or directly by
 * CheckSynchronize. The queue outlives a single test, so a test has to get its calls run or
 * dropped before its locals disappear.
 */
#include "rtl/Thread.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs the event loop until `done` or thirty seconds have passed.
bool spinUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    // The condition is polled between events, so it may be changed by a queued call or by another
    // thread, and neither has to know about this loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    poll.start(2);
    // If the condition already holds, no event is processed at all.
    if (!done()) loop.exec();
    // Asked again because the loop also ends on the timeout, in which case the caller gets false.
    return done();
}

// Hands the body its own thread object, so that it can poll Terminated, set the return value or
// tag its calls. Declare it after the locals the body captures: it is then destroyed first, and
// its destructor ends the thread while those locals still exist.
class LambdaThread : public TThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread*)> body) : body_(std::move(body)) {}
    // The join has to happen here and not in a base class, because the running thread still uses
    // body_ and the Execute override. Terminate only asks; a body that never looks at Terminated
    // is waited for until it returns.
    ~LambdaThread() override
    {
        Terminate();
        // A thread that was never started is not waited for. WaitFor is used and not wait(), since
        // the body may be blocked in Synchronize and need this thread to serve it.
        if (isRunning()) WaitFor();
    }
    using TThread::SetReturnValue;

protected:
    void Execute() override { body_(this); }

private:
    std::function<void(LambdaThread*)> body_;
};

TEST(Thread, SynchronizeRunsOnTheMainThreadWhileWaitForWaits)
{
    QThread* const mainThread = QThread::currentThread();
    QThread* ranOn = nullptr;
    int valueSeenAfter = 0;
    int shared = 0;
    LambdaThread t([&](LambdaThread* self) {
        // The worker blocks here until the main thread, which sits in WaitFor, has run the lambda.
        // That hand-over is why plain variables are enough for ranOn and shared.
        TThread::Synchronize(self, [&] {
            ranOn = QThread::currentThread();
            shared = 41;
        });
        valueSeenAfter = shared + 1; // the call has finished when Synchronize returns
        self->SetReturnValue(7);
    });
    t.Start();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(valueSeenAfter, 42);
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(t.HasFatalException());
}

TEST(Thread, QueueReachesTheMainThreadThroughTheEventLoop)
{
    QThread* const mainThread = QThread::currentThread();
    std::atomic<int> calls{0};
    QThread* ranOn = nullptr;
    LambdaThread t([&](LambdaThread* self) {
        for (int i = 0; i < 3; ++i)
            TThread::Queue(self, [&] {
                ranOn = QThread::currentThread();
                ++calls;
            });
    });
    t.Start();
    t.wait(); // Queue does not wait, so a plain wait cannot deadlock
    // All three calls refer to locals of this test, so they must have run before it returns.
    EXPECT_TRUE(spinUntil([&] { return calls.load() == 3; }));
    EXPECT_EQ(ranOn, mainThread);
}

// Counts the queued-call events the application receives.
class MetaCallCounter : public QObject {
public:
    int Count = 0;

protected:
    // Returning false passes the event on; a filter that swallowed it would keep the queued calls
    // from running.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::MetaCall) ++Count;
        return false;
    }
};

TEST(Thread, ABurstOfQueuedCallsWakesTheMainThreadOnce)
{
    MetaCallCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    std::vector<int> order;
    LambdaThread t([&](LambdaThread* self) {
        // The index is captured by value, as the loop has moved on by the time the call runs. Only
        // the main thread touches order.
        for (int i = 0; i < 50; ++i) TThread::Queue(self, [&order, i] { order.push_back(i); });
    });
    t.Start();
    t.wait(); // the main thread takes no event while the calls are queued
    EXPECT_TRUE(spinUntil([&] { return order.size() == 50; }));
    QCoreApplication::instance()->removeEventFilter(&counter);
    // The first call posts the wake and the other 49 find it pending, so fifty calls cost one
    // event.
    EXPECT_EQ(counter.Count, 1);
    for (int i = 0; i < int(order.size()); ++i) EXPECT_EQ(order[i], i);
}

TEST(Thread, AQueuedCallAfterADroppedWakeStillRuns)
{
    int n = 0;
    // ForceQueue defers the call even on the main thread, where Queue would run it at once.
    TThread::ForceQueue(nullptr, [&] { ++n; });
    // The wake posted for the first call is dropped unrun.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    // This call has to cause a fresh wake although an older call is still queued. Both then run: 1
    // + 10 = 11.
    TThread::ForceQueue(nullptr, [&] { n += 10; });
    EXPECT_TRUE(spinUntil([&] { return n == 11; }));
    EXPECT_EQ(n, 11);
}

TEST(Thread, QuietCallsWaitForAWakeAndRunInTurn)
{
    std::vector<int> order;
    // The result is -1 when no quiet call waits.
    EXPECT_EQ(TThread::QuietCallWaitLeft(20), -1);
    LambdaThread t([&](LambdaThread* self) {
        TThread::QueueQuietly(self, [&] { order.push_back(1); });
        TThread::QueueQuietly(self, [&] { order.push_back(2); });
    });
    t.Start();
    t.wait();
    // Nothing woke the main thread for them.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(order.empty());
    // With calls waiting, the result is what remains of the given limit, here 1 to 60000. The
    // limit is large so that a slow machine does not use it up.
    const int left = TThread::QuietCallWaitLeft(60000);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 60000);
    EXPECT_EQ(TThread::QuietCallWaitLeft(0), 0);
    // A call that wakes the main thread takes them along, before itself.
    LambdaThread u([&](LambdaThread* self) { TThread::Queue(self, [&] { order.push_back(3); }); });
    u.Start();
    u.wait();
    EXPECT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TThread::QuietCallWaitLeft(20), -1);
}

TEST(Thread, WakeQuietCallsRunsThemThroughTheEventLoop)
{
    int n = 0;
    LambdaThread t([&](LambdaThread* self) { TThread::QueueQuietly(self, [&] { ++n; }); });
    t.Start();
    t.wait();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(n, 0);
    TThread::WakeQuietCalls();
    EXPECT_TRUE(spinUntil([&] { return n == 1; }));
    EXPECT_EQ(TThread::QuietCallWaitLeft(20), -1);
    TThread::WakeQuietCalls(); // none waits: nothing happens
    EXPECT_EQ(n, 1);
}

TEST(Thread, SynchronizeAndQueueOnTheMainThreadRunAtOnce)
{
    int n = 0;
    // Run in place: the main thread would otherwise wait for itself.
    TThread::Synchronize([&] { ++n; });
    EXPECT_EQ(n, 1);
    TThread::Queue([&] { ++n; });
    EXPECT_EQ(n, 2);
    TThread::ForceQueue(nullptr, [&] { ++n; });
    EXPECT_EQ(n, 2);
    // CheckSynchronize runs what is queued and tells whether there was anything, so the second
    // check below gives false.
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, ExceptionInSynchronizedCallReachesTheCallingThread)
{
    QString caught;
    LambdaThread t([&](LambdaThread* self) {
        try {
            // Thrown on the main thread, the exception comes out of Synchronize on the worker with
            // its type intact, so the handler for EConvertError matches. Being caught inside the
            // body, it is not recorded as fatal.
            TThread::Synchronize(self, [] { throw EConvertError(QStringLiteral("bad value")); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
    });
    t.Start();
    t.WaitFor();
    EXPECT_EQ(caught, QStringLiteral("bad value"));
    EXPECT_FALSE(t.HasFatalException());
}

TEST(Thread, ExceptionInExecuteIsKeptNotFatal)
{
    // The library's own exceptions report their class name, a standard one reports std::exception
    // and not its real type, and anything else gives a fixed text for both fields.
    const struct {
        std::function<void()> raise;
        const char* className;
        const char* message;
    } cases[] = {
        {[] { throw Exception(QStringLiteral("boom")); }, "Exception", "boom"},
        {[] { throw EAbort(); }, "EAbort", "Operation aborted"},
        {[] { throw std::runtime_error("std boom"); }, "std::exception", "std boom"},
        {[] { throw 42; }, "unknown exception", "unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        bool terminatedOnMain = false;
        LambdaThread t([&](LambdaThread*) { c.raise(); });
        // The exception must be recorded before OnTerminate is called. No event loop runs here, so
        // the handler is served while WaitFor blocks.
        t.SetOnTerminate([&](TThread* th) { terminatedOnMain = kx::isMainThread() && th->HasFatalException(); });
        t.Start();
        t.WaitFor();
        ASSERT_TRUE(t.HasFatalException());
        EXPECT_EQ(t.FatalExceptionClassName(), QString::fromLatin1(c.className));
        EXPECT_EQ(t.FatalExceptionMessage(), QString::fromLatin1(c.message));
        EXPECT_TRUE(terminatedOnMain);
    }
}

TEST(Thread, TerminateStopsALoopingThread)
{
    std::atomic<bool> started{false};
    LambdaThread t([&](LambdaThread* self) {
        started = true;
        while (!self->Terminated()) QThread::msleep(1);
    });
    t.Start();
    while (!started) QThread::msleep(1);
    // The body is known to be in its run by now, so the end seen below is brought about by
    // Terminate.
    EXPECT_FALSE(t.Finished());
    t.Terminate();
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
}

TEST(Thread, AnonymousThreadFreesItselfAfterOnTerminate)
{
    std::atomic<bool> ran{false};
    bool onTerminate = false;
    // This thread deletes itself, so the raw pointer is not used after Start, and the handler is
    // set before it. The QPointer turns null when the object is gone, which must come after
    // OnTerminate has run.
    TThread* t = TThread::CreateAnonymousThread([&] { ran = true; });
    QPointer<QThread> guard(t);
    t->SetOnTerminate([&](TThread*) { onTerminate = kx::isMainThread(); });
    t->Start();
    EXPECT_TRUE(spinUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onTerminate);
}

TEST(Thread, RemovedQueuedCallsDoNotRun)
{
    int n = 0;
    // Never started; it serves only as the tag by which its calls are removed. The untagged call
    // stays and gives 10.
    LambdaThread tag([](LambdaThread*) {});
    TThread::ForceQueue(&tag, [&] { ++n; });
    TThread::ForceQueue(nullptr, [&] { n += 10; });
    TThread::RemoveQueuedEvents(&tag);
    CheckSynchronize();
    EXPECT_EQ(n, 10);
}

TEST(Thread, DroppedQueuedCallsOfAnyTagDoNotRunAndLetGoOfWhatTheyHold)
{
    int n = 0;
    auto held = std::make_shared<int>(0);
    LambdaThread tag([](LambdaThread*) {});
    TThread::ForceQueue(&tag, [&n, held] { ++n; });
    TThread::ForceQueue(nullptr, [&n, held] { ++n; });
    std::thread([&n, held] { TThread::QueueQuietly(nullptr, [&n, held] { ++n; }); }).join();
    // The test's own pointer and one copy in each of the three queued calls. The copy held by the
    // std::thread's lambda is gone once it has been joined.
    EXPECT_EQ(held.use_count(), 4);
    TThread::DropQueuedCalls();
    EXPECT_EQ(held.use_count(), 1) << "what the calls held goes with them";
    EXPECT_EQ(TThread::QuietCallWaitLeft(20), -1) << "no quiet call waits any more";
    EXPECT_FALSE(CheckSynchronize());
    EXPECT_EQ(n, 0);
}

TEST(Thread, DestroyingARunningThreadStopsIt)
{
    std::atomic<bool> started{false};
    std::atomic<bool> left{false};
    {
        // Leaving the block runs the destructor on the main thread. Terminate ends the loop, then
        // WaitFor serves the Synchronize; with a plain wait() each thread would wait for the
        // other. The flag left shows that the body ran to its end.
        LambdaThread t([&](LambdaThread* self) {
            started = true;
            while (!self->Terminated()) QThread::msleep(1);
            TThread::Synchronize(self, [] {}); // still served while the owner waits
            left = true;
        });
        t.Start();
        while (!started) QThread::msleep(1);
    }
    EXPECT_TRUE(left);
}

} // namespace
