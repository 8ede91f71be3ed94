// The state flags of one debug session, held in one word with one owner:
// every read sees all flags at one moment (Snapshot), and a transition sets
// and clears several at once (Change), so no thread sees a session half
// way through one (suspended and still resuming, exiting and alive).
#pragma once

#include <atomic>
#include <cstdint>

enum TSessionFlag : std::uint32_t {
    sfAlive = 1u << 0,               // started, not yet ended: requests may go out
    sfDying = 1u << 1,               // Terminate runs: late notifications are not reported
    sfExiting = 1u << 2,             // the end has been reported once
    sfStarted = 1u << 3,             // the kernel started
    sfStoppedAtEntryPoint = 1u << 4, // the first stop has been taken
    sfSuspended = 1u << 5,           // the debuggee is stopped
    sfSuspending = 1u << 6,          // a pause was asked for and not answered yet
    sfResuming = 1u << 7,            // a resume was sent and not answered yet
    sfEvaluating = 1u << 8,          // an evaluation runs
    sfUpdateThreadState = 1u << 9,   // the threads' names and states are to be read again
    sfInternalPause = 1u << 10,      // the engine pauses around a change
    sfInternalResume = 1u << 11,     // the engine resumes after such a change
    sfFatalError = 1u << 12,         // a request timed out (reported once)
    sfInternalError = 1u << 13,      // the connection to the front end was lost
    sfRestarting = 1u << 14,         // the restart has been reported once
    sfAsyncTarget = 1u << 15,        // the target takes requests while it runs
    sfTargetStarted = 1u << 16,      // the debuggee was started or attached
    sfStartFailed = 1u << 17,        // the front end refused the start
};

// All flags at one moment.
struct TSessionFlags {
    std::uint32_t Bits = 0;
    bool Has(std::uint32_t Flags) const { return (Bits & Flags) == Flags; }
    bool Any(std::uint32_t Flags) const { return (Bits & Flags) != 0; }
};

class TSessionState {
public:
    TSessionFlags Snapshot() const { return {FBits.load(std::memory_order_acquire)}; }
    bool Is(std::uint32_t Flag) const { return Snapshot().Any(Flag); }
    // Sets and clears in one step; answers the flags as they were before.
    TSessionFlags Change(std::uint32_t Set, std::uint32_t Clear = 0)
    {
        std::uint32_t old = FBits.load(std::memory_order_relaxed);
        while (!FBits.compare_exchange_weak(old, (old & ~Clear) | Set, std::memory_order_acq_rel)) {
        }
        return {old};
    }
    void Set(std::uint32_t Flag, bool Value) { Value ? Change(Flag) : Change(0, Flag); }
    // Sets Flag; answers whether it was set already (the first caller wins).
    bool Exchange(std::uint32_t Flag) { return Change(Flag).Any(Flag); }
    // Sets Set and clears Clear only when all of When are set and none of
    // Unless; answers whether it did.
    bool ChangeIf(std::uint32_t When, std::uint32_t Unless, std::uint32_t Set, std::uint32_t Clear = 0)
    {
        std::uint32_t old = FBits.load(std::memory_order_relaxed);
        do {
            if ((old & When) != When || (old & Unless) != 0) return false;
        } while (!FBits.compare_exchange_weak(old, (old & ~Clear) | Set, std::memory_order_acq_rel));
        return true;
    }

private:
    std::atomic<std::uint32_t> FBits{sfUpdateThreadState};
};
