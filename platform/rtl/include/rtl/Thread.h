// TThread: a worker thread in the class library's style, on QThread.
//
// A subclass implements Execute() and checks Terminated() to stop early.
// The thread is started by Start() (never by the constructor, so that the
// subclass is complete before Execute can run).  An exception that leaves
// Execute is caught and kept (FatalException...); it never ends the process.
//
// Synchronize runs a callable on the main thread and waits for it; Queue
// runs it on the main thread later.  Both are carried out by the main
// thread's event loop, or by CheckSynchronize() / WaitFor() on the main
// thread.  Called on the main thread itself, both run the callable at once
// (ForceQueue always defers).  A thread must not block the main thread in
// a plain QThread::wait() while it synchronizes: use WaitFor().
#pragma once

#include "rtl/Exceptions.h"
#include "rtl/Export.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>

class RTL_EXPORT TThread : public QThread {
public:
    using TThreadProcedure = std::function<void()>;

    TThread();
    // A running thread is told to terminate and waited for.  A subclass
    // whose Execute uses its own members should do the same in its own
    // destructor, before those members go.
    ~TThread() override;

    void Start();
    // Sets Terminated; Execute decides when to stop.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    // Waits until the thread has ended (on the main thread, running the
    // synchronized and queued calls meanwhile) and answers ReturnValue.
    // Raises Exception when called from the thread itself.
    int WaitFor();
    bool Finished() const { return finished_.load(); }
    int ReturnValue() const { return returnValue_.load(); }

    // The object deletes itself (on the thread that owns it, via its event
    // loop) once the thread has ended.  Set before Start; do not use the
    // object after starting it.
    bool FreeOnTerminate() const { return freeOnTerminate_; }
    void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
    // Called on the main thread after Execute has ended (also after an
    // exception).
    void SetOnTerminate(std::function<void(TThread*)> handler) { onTerminate_ = std::move(handler); }

    // The exception that ended Execute, if any.
    bool HasFatalException() const { return static_cast<bool>(fatal_); }
    std::exception_ptr FatalException() const { return fatal_; }
    QString FatalExceptionMessage() const { return fatalMessage_; }
    QString FatalExceptionClassName() const { return fatalClassName_; }

    // Runs proc on the main thread and waits for it; an exception from proc
    // is raised again in the calling thread.  `thread` tags the call (may be
    // null).
    static void Synchronize(TThread* thread, const TThreadProcedure& proc);
    static void Synchronize(const TThreadProcedure& proc) { Synchronize(nullptr, proc); }
    // Runs proc on the main thread later (at once when called there).  An
    // exception from a queued proc is reported with qWarning.
    static void Queue(TThread* thread, const TThreadProcedure& proc);
    static void Queue(const TThreadProcedure& proc) { Queue(nullptr, proc); }
    static void ForceQueue(TThread* thread, const TThreadProcedure& proc);
    // Like ForceQueue, without a wake of the main thread of its own: the
    // call runs, in its turn, with the next queued call that wakes the main
    // thread, at the next CheckSynchronize, or after WakeQuietCalls.  The
    // caller makes sure that one comes within the delay it allows (see
    // QuietCallWaitLeft): a burst of notifications then costs one wake.
    static void QueueQuietly(TThread* thread, const TThreadProcedure& proc);
    // Wakes the main thread for the calls queued quietly, if any wait.
    static void WakeQuietCalls();
    // Milliseconds until the oldest quietly queued call that no wake covers
    // has waited boundMs (0: it has; -1: none waits).
    static int QuietCallWaitLeft(int boundMs);
    // Drops the queued calls tagged with `thread` that have not run yet.
    static void RemoveQueuedEvents(TThread* thread);
    // Drops every queued call that has not run yet, whatever its tag, except
    // the synchronous ones (their threads wait for them).  The host does so
    // before it unloads the packages: a call a package queued holds that
    // package's code.
    static void DropQueuedCalls();

    // A thread that runs proc, frees itself when done, and is not started.
    static TThread* CreateAnonymousThread(const TThreadProcedure& proc);

protected:
    virtual void Execute() = 0;
    void SetReturnValue(int value) { returnValue_.store(value); }

private:
    void run() final;

    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> returnValue_{0};
    bool freeOnTerminate_ = false;
    std::function<void(TThread*)> onTerminate_;
    std::exception_ptr fatal_;
    QString fatalMessage_;
    QString fatalClassName_;
};

// Runs the synchronized and queued calls waiting for the main thread; on
// the main thread only (elsewhere it does nothing).  With a timeout it
// waits up to that many milliseconds for a call when none is waiting.
// Answers whether any call ran.
RTL_EXPORT bool CheckSynchronize(int timeoutMs = 0);

namespace kx {
// True on the application's main thread.
RTL_EXPORT bool isMainThread();
} // namespace kx
