// The owner of a debug session's state: the session's MI channel and its
// tables are worked on through the session's strand, one piece of work at
// a time, in the order the work was handed in.
//
// The strand is not a thread of its own.  A thread that finds it free holds
// it, runs its work at once and then whatever other threads handed in
// meanwhile, and lets go once nothing is left; a thread that finds it held
// hands its work in and waits for it on a deadline.  Work on the strand is
// short and never waits for the front end (a request's reply is waited for
// after its work, off the strand): the reading thread may need the strand
// while a caller waits for a reply.
//
// The session and what it hands out of itself (its thread objects, its
// disassembly cursor) share the strand: what they hold of the session's
// state is worked on through it too, also after the session has gone.
#pragma once

#include "nativedebugengine/Export.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

class NATIVEDEBUGENGINE_EXPORT TSessionStrand {
public:
    TSessionStrand() = default;
    ~TSessionStrand();
    TSessionStrand(const TSessionStrand&) = delete;
    TSessionStrand& operator=(const TSessionStrand&) = delete;

    // Runs Work on the strand and answers once it has run (an exception of
    // Work comes out here).  Work handed in waits at most Deadline for its
    // turn: false when the deadline passed first, and Work then never runs.
    // Work that has begun is waited for (it is short).  On the strand
    // already (work calling back in), Work runs at once.
    bool Call(const std::function<void()>& Work, std::chrono::milliseconds Deadline);
    // Hands Work in without waiting for it (it runs at once when the strand
    // is free).  An exception of Work is logged and dropped.
    void Post(std::function<void()> Work);
    // Runs Fn on the strand and answers its value.  Fn waits for its turn
    // at most the strand's deadline; when the deadline passes first, Fn
    // does not run, TimedOut does, and the value is a default one.
    template <class F, class G>
    auto Run(F&& Fn, G&& TimedOut) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            if (!Call(Fn, Deadline())) TimedOut();
        } else {
            R r{};
            if (!Call([&] { r = Fn(); }, Deadline())) TimedOut();
            return r;
        }
    }
    // The longest wait for a turn (the session's request time-out).
    std::chrono::milliseconds Deadline() const { return std::chrono::milliseconds(FDeadlineMs.load()); }
    void SetDeadline(std::int32_t Milliseconds) { FDeadlineMs.store(Milliseconds); }
    // Whether the calling thread holds the strand.
    bool IsCurrent() const { return FHolder.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    // Work handed in and not yet run (tests).
    int Pending();

private:
    struct TWork;
    // The holder runs what was handed in, then lets the strand go.
    void Drain();
    // Takes the strand when free: answers whether it did.
    bool TryHold(std::unique_lock<std::mutex>& Lock);

    std::mutex FLock;
    std::condition_variable FDone;
    std::deque<std::shared_ptr<TWork>> FQueue;
    bool FHeld = false;
    std::atomic<std::thread::id> FHolder{};
    std::atomic<std::int32_t> FDeadlineMs{60000};
};

// Work of a thread object or a cursor whose turn on the session's strand
// did not come in time: logged, and the value answered is a default one.
NATIVEDEBUGENGINE_EXPORT void StrandWorkDropped(const char* What);
