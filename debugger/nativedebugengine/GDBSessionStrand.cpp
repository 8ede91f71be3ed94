// The session's strand: a queue of work run by whichever thread holds it.
#include "GDBSessionStrand.h"

#include "EngineLog.h"
#include "rtl/Exceptions.h"

struct TSessionStrand::TWork {
    enum TState { Queued, Running, Done, Cancelled };
    std::function<void()> Fn;
    TState State = Queued;
    std::exception_ptr Error;
};

TSessionStrand::~TSessionStrand()
{
    // The session is going: nobody waits any more; what is left never runs.
    std::lock_guard l(FLock);
    for (const auto& w : FQueue) w->State = TWork::Cancelled;
    FQueue.clear();
}

bool TSessionStrand::TryHold(std::unique_lock<std::mutex>& Lock)
{
    (void)Lock;
    if (FHeld) return false;
    FHeld = true;
    FHolder.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

void TSessionStrand::Drain()
{
    std::unique_lock l(FLock);
    for (;;) {
        if (FQueue.empty()) {
            FHeld = false;
            FHolder.store(std::thread::id(), std::memory_order_release);
            return;
        }
        const std::shared_ptr<TWork> w = std::move(FQueue.front());
        FQueue.pop_front();
        if (w->State != TWork::Queued) continue;
        w->State = TWork::Running;
        l.unlock();
        std::exception_ptr error;
        try {
            w->Fn();
        } catch (...) {
            error = std::current_exception();
        }
        l.lock();
        w->Error = error;
        w->State = TWork::Done;
        FDone.notify_all();
    }
}

bool TSessionStrand::Call(const std::function<void()>& Work, std::chrono::milliseconds Deadline)
{
    if (IsCurrent()) {
        Work();
        return true;
    }
    std::unique_lock l(FLock);
    if (TryHold(l)) {
        l.unlock();
        std::exception_ptr error;
        try {
            Work();
        } catch (...) {
            error = std::current_exception();
        }
        // Work handed in meanwhile runs before the strand is let go, also
        // when this work failed.
        Drain();
        if (error) std::rethrow_exception(error);
        return true;
    }
    auto w = std::make_shared<TWork>();
    // The caller waits until Work has run or is cancelled: it may refer to
    // what the caller holds.
    w->Fn = [&Work] { Work(); };
    FQueue.push_back(w);
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    if (!FDone.wait_until(l, deadline, [&] { return w->State == TWork::Done; })) {
        if (w->State == TWork::Queued) {
            w->State = TWork::Cancelled;
            return false;
        }
        // Begun: short, and it refers to what this caller holds.
        FDone.wait(l, [&] { return w->State == TWork::Done; });
    }
    if (w->Error) std::rethrow_exception(w->Error);
    return true;
}

void TSessionStrand::Post(std::function<void()> Work)
{
    auto w = std::make_shared<TWork>();
    w->Fn = [Work = std::move(Work)] {
        try {
            Work();
        } catch (...) {
            qCWarning(lcEngine, "Work on a debug session's strand failed: %s", qUtf8Printable(currentExceptionText()));
        }
    };
    std::unique_lock l(FLock);
    FQueue.push_back(std::move(w));
    if (IsCurrent() || !TryHold(l)) return; // the holder runs it
    l.unlock();
    Drain();
}

int TSessionStrand::Pending()
{
    std::lock_guard l(FLock);
    int n = 0;
    for (const auto& w : FQueue) n += w->State == TWork::Queued;
    return n;
}

void StrandWorkDropped(const char* What)
{
    qCWarning(lcEngine, "%s: the debug session's owner did not take the work within the request time-out: dropped",
              What);
}
