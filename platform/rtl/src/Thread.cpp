#include "rtl/Thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace {

struct SyncCall {
    TThread* thread = nullptr;
    TThread::TThreadProcedure proc;
    bool synchronous = false;
    bool done = false;
    std::exception_ptr error;
};

struct SyncState {
    std::mutex lock;
    std::condition_variable callDone; // a synchronous call has run
    std::condition_variable mainWake; // a call is waiting or a thread ended
    std::deque<std::shared_ptr<SyncCall>> calls;
    // The wake of the main thread's event loop that is on its way (posted,
    // neither run nor dropped yet; 0: none).  Calls queued meanwhile ride on
    // it: a burst of calls costs the main thread one wake, not one each.
    std::uint64_t wakeOnItsWay = 0;
    std::uint64_t lastWake = 0;
    // Since when calls queued quietly wait with no wake on its way for them.
    std::optional<std::chrono::steady_clock::time_point> quietSince;
};

// Lives as long as the process: what is still queued at the exit is not
// destroyed then (a call may hold code unloaded by then), and a loader that
// lets go of the queue at its end may end after the function-local statics.
SyncState& state()
{
    static SyncState* s = new SyncState;
    return *s;
}

// The thread that loaded the library, for use before an application exists.
QThread* const loadingThread = QThread::currentThread();

// Marks a posted wake as gone when it runs, and also when it goes unrun
// (the application ended, or its posted events were removed): a lost wake
// must not hold up the calls queued after it.
class WakeMark {
public:
    explicit WakeMark(std::uint64_t id) : id_(id) {}
    WakeMark(const WakeMark&) = delete;
    WakeMark& operator=(const WakeMark&) = delete;
    ~WakeMark() { Gone(); }
    void Gone()
    {
        SyncState& s = state();
        std::lock_guard g(s.lock);
        if (s.wakeOnItsWay != id_) return;
        s.wakeOnItsWay = 0;
        // Calls it leaves behind (dropped unrun) wait for the next wake.
        if (!s.calls.empty() && !s.quietSince) s.quietSince = std::chrono::steady_clock::now();
    }

private:
    const std::uint64_t id_;
};

// Under the state's lock: a wake for the queued calls unless one is on its
// way; the caller posts it (postWake) after the lock is released.
std::shared_ptr<WakeMark> takeWake(SyncState& s, QCoreApplication* app)
{
    if (!app || s.wakeOnItsWay != 0) return nullptr;
    s.wakeOnItsWay = ++s.lastWake;
    s.quietSince.reset();
    return std::make_shared<WakeMark>(s.wakeOnItsWay);
}

void postWake(QCoreApplication* app, const std::shared_ptr<WakeMark>& mark)
{
    if (!mark) return;
    // The mark goes before the calls run: a call queued while they run
    // posts a wake of its own.
    QMetaObject::invokeMethod(
        app,
        [mark] {
            mark->Gone();
            CheckSynchronize();
        },
        Qt::QueuedConnection);
}

void enqueue(const std::shared_ptr<SyncCall>& call, bool wake = true)
{
    SyncState& s = state();
    QCoreApplication* const app = QCoreApplication::instance();
    std::shared_ptr<WakeMark> mark;
    {
        std::lock_guard g(s.lock);
        s.calls.push_back(call);
        if (wake) mark = takeWake(s, app);
        else if (s.wakeOnItsWay == 0 && !s.quietSince) s.quietSince = std::chrono::steady_clock::now();
    }
    s.mainWake.notify_all();
    postWake(app, mark);
}

void splitException(std::exception_ptr e, QString* className, QString* message)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception& ex) {
        *className = ex.ClassName();
        *message = ex.Message();
    } catch (const std::exception& ex) {
        *className = QStringLiteral("std::exception");
        *message = QString::fromUtf8(ex.what());
    } catch (...) {
        *className = QStringLiteral("unknown exception");
        *message = QStringLiteral("unknown exception");
    }
}

class TAnonymousThread : public TThread {
public:
    explicit TAnonymousThread(TThreadProcedure proc) : proc_(std::move(proc)) {}
    ~TAnonymousThread() override
    {
        Terminate();
        if (isRunning()) WaitFor();
    }

protected:
    void Execute() override { proc_(); }

private:
    TThreadProcedure proc_;
};

} // namespace

namespace kx {
bool isMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return QThread::currentThread() == loadingThread;
}
} // namespace kx

bool CheckSynchronize(int timeoutMs)
{
    if (!kx::isMainThread()) return false;
    SyncState& s = state();
    bool ran = false;
    if (timeoutMs > 0) {
        std::unique_lock g(s.lock);
        s.mainWake.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return !s.calls.empty(); });
    }
    for (;;) {
        std::shared_ptr<SyncCall> call;
        {
            std::lock_guard g(s.lock);
            if (s.calls.empty()) {
                s.quietSince.reset();
                break;
            }
            call = s.calls.front();
            s.calls.pop_front();
        }
        ran = true;
        try {
            call->proc();
        } catch (...) {
            if (call->synchronous) {
                call->error = std::current_exception();
            } else {
                qWarning("Queued call raised: %s", qUtf8Printable(currentExceptionText()));
            }
        }
        if (call->synchronous) {
            std::lock_guard g(s.lock);
            call->done = true;
            s.callDone.notify_all();
        }
    }
    return ran;
}

TThread::TThread() = default;

TThread::~TThread()
{
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
    RemoveQueuedEvents(this);
}

void TThread::Start()
{
    if (freeOnTerminate_) connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TThread::Terminate()
{
    terminated_.store(true);
    requestInterruption();
}

int TThread::WaitFor()
{
    if (QThread::currentThread() == this) throw Exception(QStringLiteral("Cannot call WaitFor on the thread itself"));
    if (kx::isMainThread()) {
        SyncState& s = state();
        while (!finished_.load() && isRunning()) {
            CheckSynchronize();
            std::unique_lock g(s.lock);
            s.mainWake.wait_for(g, std::chrono::milliseconds(50), [&] { return finished_.load() || !s.calls.empty(); });
        }
        CheckSynchronize();
    }
    wait();
    return returnValue_.load();
}

void TThread::run()
{
    try {
        Execute();
    } catch (...) {
        fatal_ = std::current_exception();
        splitException(fatal_, &fatalClassName_, &fatalMessage_);
    }
    if (onTerminate_) {
        try {
            Synchronize(this, [this] { onTerminate_(this); });
        } catch (...) {
            qWarning("OnTerminate raised: %s", qUtf8Printable(currentExceptionText()));
        }
    }
    {
        std::lock_guard g(state().lock);
        finished_.store(true);
    }
    state().mainWake.notify_all();
}

void TThread::Synchronize(TThread* thread, const TThreadProcedure& proc)
{
    if (kx::isMainThread()) {
        proc();
        return;
    }
    auto call = std::make_shared<SyncCall>();
    call->thread = thread;
    call->proc = proc;
    call->synchronous = true;
    enqueue(call);
    SyncState& s = state();
    {
        std::unique_lock g(s.lock);
        s.callDone.wait(g, [&] { return call->done; });
    }
    if (call->error) std::rethrow_exception(call->error);
}

void TThread::Queue(TThread* thread, const TThreadProcedure& proc)
{
    if (kx::isMainThread()) {
        proc();
        return;
    }
    ForceQueue(thread, proc);
}

void TThread::ForceQueue(TThread* thread, const TThreadProcedure& proc)
{
    auto call = std::make_shared<SyncCall>();
    call->thread = thread;
    call->proc = proc;
    enqueue(call);
}

void TThread::QueueQuietly(TThread* thread, const TThreadProcedure& proc)
{
    auto call = std::make_shared<SyncCall>();
    call->thread = thread;
    call->proc = proc;
    enqueue(call, false);
}

void TThread::WakeQuietCalls()
{
    SyncState& s = state();
    QCoreApplication* const app = QCoreApplication::instance();
    std::shared_ptr<WakeMark> mark;
    {
        std::lock_guard g(s.lock);
        if (s.calls.empty()) {
            s.quietSince.reset();
            return;
        }
        mark = takeWake(s, app);
    }
    postWake(app, mark);
}

int TThread::QuietCallWaitLeft(int boundMs)
{
    SyncState& s = state();
    std::lock_guard g(s.lock);
    if (!s.quietSince) return -1;
    if (s.calls.empty()) {
        s.quietSince.reset();
        return -1;
    }
    const auto left = *s.quietSince + std::chrono::milliseconds(boundMs) - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void TThread::RemoveQueuedEvents(TThread* thread)
{
    if (!thread) return;
    SyncState& s = state();
    std::lock_guard g(s.lock);
    for (auto it = s.calls.begin(); it != s.calls.end();) {
        if ((*it)->thread == thread && !(*it)->synchronous) it = s.calls.erase(it);
        else ++it;
    }
}

void TThread::DropQueuedCalls()
{
    std::deque<std::shared_ptr<SyncCall>> dropped; // let go outside the lock
    {
        SyncState& s = state();
        std::lock_guard g(s.lock);
        for (auto it = s.calls.begin(); it != s.calls.end();) {
            if ((*it)->synchronous) {
                ++it;
            } else {
                dropped.push_back(std::move(*it));
                it = s.calls.erase(it);
            }
        }
        if (s.calls.empty()) s.quietSince.reset();
    }
}

TThread* TThread::CreateAnonymousThread(const TThreadProcedure& proc)
{
    auto* t = new TAnonymousThread(proc);
    t->SetFreeOnTerminate(true);
    return t;
}
