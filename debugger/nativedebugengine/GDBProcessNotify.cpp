// The debug session's notifications: the immediate effects on the calling
// thread (mostly the output thread) and the listener calls queued to the
// main thread, each checking that the session is still registered.
#include "GDBProcess.h"

#include "GDBResult.h"
#include "GDBStopQuestions.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include "rtl/Thread.h"

#include <QThread>

#include <chrono>
#include <thread>

// F runs later on the main thread, so it must capture by value and reach the session through its
// argument, which has been checked by then.
void TGDBProcess::Queue(std::function<void(TGDBProcess*)> F, bool Quietly)
{
    TGDBProcess* self = this;
    auto call = [self, F = std::move(F)] {
        // Held while the listener runs: a queued call may send requests,
        // and the listener may release the session inside it.
        RegistryLocker l;
        // The session may have gone between queuing and running; the call is then dropped.
        if (!IsRegistered(self)) return;
        F(self);
    };
    // The quiet way needs all three: a caller that allows it, a kernel that wakes such calls, and
    // the output thread as the caller.
    if (Quietly && FKernel && FKernel->WakesQuietCalls() && OnOutputThread())
        TThread::QueueQuietly(nullptr, std::move(call));
    else TThread::ForceQueue(nullptr, std::move(call));
}

TGDBLocation TGDBProcess::GetSuspendedLocation()
{
    return Owned([&] { return FSuspendedThread ? FSuspendedThread->GetCurrentLocation() : DummyLocation; });
}

std::int32_t TGDBProcess::GetSuspendedThreadId()
{
    return Owned([&] { return FSuspendedThread ? FSuspendedThread->GetId() : -1; });
}

TGDBModule TGDBProcess::GetModule(std::int32_t Id)
{
    // Only the module announced last is kept; any other id answers DummyModule.
    return Owned([&] { return FCurrentLoadedModule.Id == Id ? FCurrentLoadedModule : DummyModule; });
}

std::int32_t TGDBProcess::GetModuleId(const QString& Id)
{
    return Owned([&] {
        auto it = FModuleIdList.find(Id);
        if (it != FModuleIdList.end()) return it.value();
        // Numbers are given in order of first sight, and a known name keeps its number.
        FModuleIdList.insert(Id, ++FModuleId);
        return FModuleId;
    });
}

// ---- notifications ------------------------------------------------------------------------

void TGDBProcess::NotifyLogEvent(const TGDBLogEvent& Event)
{
    // The event is copied because the caller's reference may be gone when the queued call runs.
    const TGDBLogEvent copy = Event;
    Queue(
        [copy](TGDBProcess* p) {
            if (p->FProcessListener) p->FProcessListener->LogEvent(copy);
        },
        true);
}

void TGDBProcess::NotifyProcessResumed()
{
    // Change answers the flags as they were before. For an internal resume, clearing sfResuming
    // releases the wait in InternalResume, and the listener, caches and suspended thread are left
    // alone.
    if (FState.Change(sfTargetStarted, sfSuspended | sfResuming).Has(sfInternalResume)) {
        pause2ms();
        return;
    }
    // The id is read in the same step that drops the thread; afterwards it could not be told any
    // more.
    const std::int32_t id = Owned([&] {
        const std::int32_t current = FSuspendedThread ? FSuspendedThread->GetId() : -1;
        FSuspendedThread = nullptr;
        FInlineLocation = DummyLocation;
        return current;
    });
    FState.Change(sfUpdateThreadState, sfSuspended | sfResuming);
    // Kept for a later stop that comes without a thread id: SuspendedAt falls back to it.
    FLastSuspendedThreadId = id;
    // Memory, instructions and line ranges read during the stop no longer hold once the program
    // runs.
    ClearCPUCaches();
    if (FKernel->SupportThreadNotification()) {
        Owned([&] {
            for (const IPtr<IGDBThread>& t : std::as_const(FThreadList))
                static_cast<TGDBThread*>(t.get())->ResetCallStack();
        });
    }
    // No thread was suspended, so there is no pause for the listener to see ended.
    if (id == -1) return;
    Queue(
        [id](TGDBProcess* p) {
            if (p->FProcessListener) p->FProcessListener->ProcessResumed(id);
        },
        true);
}

void TGDBProcess::NotifyProcessSuspended(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason)
{
    // The stop's source file also decides whether the language must be asked for again.
    SuspendedAt(Location, ThreadId, Reason, Location.Source);
}

void TGDBProcess::SuspendedAt(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason,
                              const QString& StopSource)
{
    // Names and states are read again when asked for.
    FState.Change(sfSuspended | sfUpdateThreadState, sfSuspending);
    const std::uint64_t base = FBaseAddress.load();
    // The base is a lower bound for disassembly and line lookups, which refuse addresses below it.
    // With base 0x401000, a stop at 0x400500 lowers the base so that the stop itself can be shown.
    if (Location.Address != 0 && base != 0 && Location.Address < base) FBaseAddress = Location.Address;
    // The stop's questions go out now, while the main thread is still to
    // take the stop: the front end answers them in the meantime.
    auto asked = std::make_shared<TStopQuestions>();
    asked->LanguageSource = StopSource;
    AskStopQuestions(*asked);
    Queue([Location, ThreadId, Reason, asked](TGDBProcess* p) {
        // The exit came first: the listener is not told of a pause, but the pending answer is
        // still collected.
        if (p->FState.Is(sfExiting)) {
            p->EndStopQuestions(*asked);
            return;
        }
        if (!p->FKernel->SupportLanguageChangedNotification()) p->RefreshLanguage(asked.get());
        std::int32_t id = ThreadId;
        TGDBLocation loc = Location;
        // A stop without a thread id belongs to the thread suspended last, at the inline location.
        if (id == -1) {
            id = p->FLastSuspendedThreadId;
            loc = p->InlineLocation();
        }
        // Done before ProcessPaused, so the listener finds the session's stop state already
        // updated.
        p->SuspensionStep(loc, id, Reason);
        p->EndStopQuestions(*asked);
        p->FLastSuspendedThreadId = id;
        if (p->FProcessListener) p->FProcessListener->ProcessPaused(id);
    });
}

void TGDBProcess::NotifySignalReceived(const TGDBException& SignalException, std::int32_t ThreadId)
{
    // Names and states are read again when asked for.
    const TSessionFlags was = FState.Change(sfSuspended | sfUpdateThreadState);
    const QString& n = SignalException.Name;
    const bool stopSignal =
        n == QLatin1String("SIGINT") || n == QLatin1String("SIGSTOP") || n == QLatin1String("SIGTRAP");
    // Two cases go to the listener: a signal other than these three, such as SIGSEGV, and one of
    // the three that comes with no pause pending after the entry-point stop. A SIGINT that answers
    // Pause goes on below as a plain stop.
    if ((!was.Any(sfSuspending) && was.Has(sfStoppedAtEntryPoint)) || !stopSignal) {
        Queue([SignalException, ThreadId](TGDBProcess* p) {
            if (ThreadId == -1) return;
            // The thread has to be in the list before it can be made the suspended one.
            p->EnsureThreadCreated(ThreadId);
            p->SetCurrentSuspendedThread(ThreadId, SignalException.Location);
            // The listener decides by setting this; untouched, or without a listener, the program
            // resumes.
            bool stop = false;
            if (p->FProcessListener) p->FProcessListener->SignalReceived(stop, ThreadId, SignalException);
            if (stop) p->NotifyProcessSuspended(SignalException.Location, ThreadId, tsrSignal);
            else p->Resume();
        });
        return;
    }
    // Clearing sfSuspending ends the wait in PauseAroundChange. An internal pause stops here and
    // the listener never hears of it.
    if (FState.Change(0, sfSuspending).Has(sfInternalPause)) {
        pause2ms();
        return;
    }
    // While the session is being terminated, the stop only updates the flags.
    if (!FState.Is(sfDying)) NotifyProcessSuspended(SignalException.Location, ThreadId, tsrStepDone);
}

void TGDBProcess::NotifyExceptionRaised(const TGDBException& LanguageException, std::int32_t ThreadId)
{
    FState.Change(sfSuspended | sfUpdateThreadState, sfSuspending);
    Queue([LanguageException, ThreadId](TGDBProcess* p) {
        // Thread and location are set before the listener is asked, so it can already query the
        // stopped thread.
        p->EnsureThreadCreated(ThreadId);
        p->SetCurrentSuspendedThread(ThreadId, LanguageException.Location);
        bool stop = false;
        if (p->FProcessListener) p->FProcessListener->ExceptionRaised(stop, ThreadId, LanguageException);
        // Only now does the stop become a reported pause, with its own language question;
        // otherwise Resume takes back the sfSuspended set above.
        if (stop) p->NotifyProcessSuspended(LanguageException.Location, ThreadId, tsrExceptRaised);
        else p->Resume();
    });
}

void TGDBProcess::NotifyBreakpointModified(std::int32_t Breakpoint, const TGDBLocation& Location)
{
    // The owner is looked up now and held by the queued call, so the notification reaches it even
    // if the breakpoint is removed meanwhile.
    const IPtr<IGDBBreakpointListener> owner = BreakpointOwner(Breakpoint);
    if (!owner) return;
    Queue([owner, Breakpoint, Location](TGDBProcess*) {
        // A breakpoint counts as verified once it has an address.
        owner->BreakpointVerified(Location.Address != UnresolvedAddress, Breakpoint, Location);
    });
}

void TGDBProcess::NotifyWatchpointOutOfScope()
{
    // Resume does nothing unless sfSuspended is set, so the stop must be marked before the
    // internal resume.
    FState.Change(sfSuspended, sfSuspending);
    // The internal resume waits until the front end has taken it.
    Queue([](TGDBProcess* p) { p->InternalResume(); });
}

void TGDBProcess::NotifyThreadCreated(std::int32_t ThreadId)
{
    // Except with LLDB, threads reported before the entry-point stop are ignored.
    if (!IsLLDB() && !FState.Is(sfStoppedAtEntryPoint)) return;
    // Entered in the list at once, while the listener hears of it later on the main thread.
    EnsureThread(ThreadId);
    Queue([ThreadId](TGDBProcess* p) {
        if (!p->FState.Is(sfDying) && p->FProcessListener) p->FProcessListener->ThreadCreated(ThreadId);
    });
}

void TGDBProcess::NotifyThreadExited(std::int32_t ThreadId)
{
    if (!IsLLDB() && !FState.Is(sfStoppedAtEntryPoint)) return;
    // An id that is not in the list, such as one reported twice, gives no notification.
    if (!Owned([&] { return FThreadList.remove(ThreadId); })) return;
    Queue([ThreadId](TGDBProcess* p) {
        if (p->FProcessListener) p->FProcessListener->ThreadExited(ThreadId);
    });
}

void TGDBProcess::NotifyThreadSelected(std::int32_t ThreadId) { FLastSuspendedThreadId = ThreadId; }

void TGDBProcess::NotifyModuleLoaded(const TGDBModule& Module)
{
    // A new module can give a line further addresses, so the cached ones may be incomplete.
    InvalidateLineAddressCache();
    const std::uint64_t base = FBaseAddress.load();
    // Keeps the lowest base seen: 0x7000, then 0x4000 gives 0x4000, and a later 0x9000 changes
    // nothing. On Android a module without an entry point does not count.
    if ((base == 0 || Module.BaseAddress < base) && (!IsAndroid() || Module.EntryPoint != 0))
        FBaseAddress = Module.BaseAddress;
    Queue([Module](TGDBProcess* p) {
        // Set in the queued call, just before the listener runs, so GetModule answers this module
        // from inside ModuleLoaded.
        p->Owned([&] { p->FCurrentLoadedModule = Module; });
        if (p->FProcessListener) p->FProcessListener->ModuleLoaded(Module);
    });
}

void TGDBProcess::NotifyModuleUnLoaded(const TGDBModule& Module)
{
    InvalidateLineAddressCache();
    Queue([Module](TGDBProcess* p) {
        if (p->FProcessListener) p->FProcessListener->ModuleUnLoaded(Module);
    });
}

void TGDBProcess::NotifyProcessFaulted(const QString& Message)
{
    const TSessionFlags now = FState.Snapshot();
    // Acts only on a live session that is running and whose target is not asynchronous.
    if (now.Any(sfAsyncTarget | sfSuspended) || !now.Has(sfAlive)) return;
    Queue([Message](TGDBProcess* p) {
        if (Message.contains(QLatin1String("System13_DbgExcNotify"))) {
            // Resume needs sfSuspended, so the fault is first recorded as a stop.
            p->FState.Change(sfSuspended, sfSuspending);
            p->Resume();
        } else {
            p->NotifyProcessExited(-1, QString());
        }
    });
}

void TGDBProcess::NotifyFatalError()
{
    Queue([](TGDBProcess* p) {
        // Checked when the call runs, so a termination or internal error that came in the meantime
        // suppresses it.
        if (!p->FState.Snapshot().Any(sfDying | sfInternalError) && p->FProcessListener)
            p->FProcessListener->FatalError();
    });
}

void TGDBProcess::NotifyInternalError(const QString& Message)
{
    // Marked before the listener is called, and the call is direct, not queued: the listener runs
    // on the calling thread.
    FState.Set(sfInternalError, true);
    if (FProcessListener) FProcessListener->InternalError(Message);
}

void TGDBProcess::NotifyProcessRestart()
{
    // Exchange answers the former value, so a second restart report is ignored while the flag is
    // set.
    if (FState.Exchange(sfRestarting)) return;
    if (FProcessListener) FProcessListener->ProcessRestart();
}

void TGDBProcess::NotifyProcessPidCreated(std::int32_t Pid)
{
    std::int32_t none = -1;
    // Takes the pid only while it is still -1; later reports do not replace the first one.
    FPid.compare_exchange_strong(none, Pid);
}

void TGDBProcess::NotifyLanguageChanged(const QString& Name)
{
    // A name that matches none of the three leaves the current language as it is.
    for (TGDBLanguage l : {glPascal, glCPP, glC})
        if (GDBLanguageName(l) == Name) FLanguage = l;
}

void TGDBProcess::NotifySettingMaxChildrenCountChanged(std::int32_t Count)
{
    std::int32_t none = -1;
    FMaxChildrenCount.compare_exchange_strong(none, Count);
}

void TGDBProcess::NotifyDebugHookLoaded(std::uint64_t Address) { FDebugHook = Address; }

void TGDBProcess::AskStopQuestions(TStopQuestions& Asked)
{
    const TSessionFlags now = FState.Snapshot();
    // A session that has ended or is ending is not asked anything.
    if (!now.Has(sfAlive) || now.Any(sfExiting)) return;
    if (!FKernel->SupportLanguageChangedNotification()) {
        // Stops in the same source file reuse the language: if the last usable answer was for this
        // file, nothing is sent.
        Asked.LanguageKnown =
            !Asked.LanguageSource.isEmpty() && Owned([&] { return Asked.LanguageSource == FLanguageSource; });
        if (!Asked.LanguageKnown) {
            const QString line = FCommand->CreateGDBShowCommand(Asked.LanguageToken, QStringLiteral("language"));
            Asked.LanguageSent = true;
            // Sends without waiting; RefreshLanguage or EndStopQuestions collects the answer
            // later.
            BeginSyncRequest(Asked.LanguageToken, line, Asked.Language, Asked.LanguageWait);
        }
    }
    // With thread notifications the names and states a resume leaves to
    // refresh are read when first asked for (TGDBThread::GetState, GetName),
    // not at every stop.
}

void TGDBProcess::EndStopQuestions(TStopQuestions& Asked)
{
    // Unused answers are still collected: the parser must not fill a
    // result after it is gone.
    if (Asked.LanguageWait) EndSyncRequest(Asked.LanguageWait, Asked.Language);
    Asked.LanguageSent = false;
}

// Three ways: the language is already known, an answer is on its way and is waited for, or nothing
// was asked and a request is sent from here.
void TGDBProcess::RefreshLanguage(TStopQuestions* Asked, const QString& StopSource)
{
    if (Asked && Asked->LanguageKnown) return;
    if (Asked && Asked->LanguageSent) {
        if (Asked->LanguageWait) EndSyncRequest(Asked->LanguageWait, Asked->Language);
        Asked->LanguageSent = false;
        ApplyLanguage(Asked->Language);
        // The answer holds for later stops in the same file.
        Owned([&] {
            // A failed or missing answer clears the source, so the next stop asks again instead of
            // trusting an old language.
            FLanguageSource =
                Asked->Language.Error || !Asked->Language.IsAvailable() ? QString() : Asked->LanguageSource;
        });
        return;
    }
    // An empty source matches nothing and leads to a request.
    if (!StopSource.isEmpty() && Owned([&] { return StopSource == FLanguageSource; })) return;
    TGdbShowResult r;
    QString token;
    const QString line = FCommand->CreateGDBShowCommand(token, QStringLiteral("language"));
    ProcessSyncRequest(token, line, r);
    ApplyLanguage(r);
    Owned([&] { FLanguageSource = r.Error || !r.IsAvailable() ? QString() : StopSource; });
}

void TGDBProcess::ApplyLanguage(TGdbShowResult& r)
{
    if (r.Error || !r.IsAvailable()) return;
    QString v = r.Value;
    static const QLatin1String kAuto("auto; currently ");
    // The automatic setting reports the language behind a prefix: "auto; currently pascal" becomes
    // "pascal".
    if (v.startsWith(kAuto)) v = v.mid(kAuto.size());
    NotifyLanguageChanged(v);
}

void TGDBProcess::NotifyProcessExited(std::int32_t Code, const QString& Signal)
{
    // Once, while alive: exiting is marked in the same step.
    if (!FState.ChangeIf(sfAlive, sfExiting, sfExiting)) return;
    QString token;
    ProcessAsyncRequest(FCommand->CreateGDBExitCommand(token));
    // Cleared before the waits are ended, so a loop such as the one in InternalResume that wakes
    // up sees the session dead and stops.
    FState.Set(sfAlive, false);
    FWaits.EndAll(QStringLiteral("process exited"));
    Queue([Code, Signal](TGDBProcess* p) {
        if (!(p->FKernel->SupportThreadNotification() && p->IsMinGW())) {
            // The ids are taken and the list emptied in one step; the listener is then told of
            // each thread outside the strand step, before ProcessExited.
            const QList<std::int32_t> ids = p->Owned([&] {
                const QList<std::int32_t> known = p->FThreadList.keys();
                p->FThreadList.clear();
                p->FSuspendedThread = nullptr;
                return known;
            });
            for (std::int32_t id : ids)
                if (p->FProcessListener) p->FProcessListener->ThreadExited(id);
        }
        // Known as specified: a debuggee that ends before any pid is known
        // yields no exit notification; a start the front end refused ends
        // with one all the same, so that the end is heard.
        if ((p->FPid != -1 || p->FState.Is(sfStartFailed)) && p->FProcessListener)
            p->FProcessListener->ProcessExited(Code, Signal);
    });
}
