// The debug session core: construction and the live-session registry, the
// start sequence and its settings, creating and attaching, requests and
// their replies, time-outs, the output thread, the process id and the
// destroy order.
#include "GDBProcess.h"

#include "GDBOutput.h"
#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include "EngineLog.h"
#include "hostcore/HostExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/SourceCopies.h"
#include "rtl/Thread.h"

#include <QThread>

#include <chrono>
#include <thread>

// ---- the live-session registry ---------------------------------------------------------

namespace {

// Recursive, so that a thread holding a RegistryLocker can still call IsRegistered or
// LiveSessionCount, which lock it again.
std::recursive_mutex& registryLock()
{
    static std::recursive_mutex m;
    return m;
}

// An object of the package's own statics, not a heap object reached only
// through one: the package's code may be unloaded, and a pointer kept in
// its static data goes with it while the heap object stays.
QHash<const TGDBProcess*, int>& registry()
{
    // Serves as a set of sessions; the stored number has no meaning.
    static QHash<const TGDBProcess*, int> r;
    return r;
}

// Read once in the constructor of a local session, so a change affects only sessions created
// later. Atomic because it is set and read without the registry lock.
std::atomic<bool> gLocalLLDBKernel{false};

// Waits in slices, so that the end of the session is seen soon even when
// its wake-up came before the wait began.
constexpr unsigned long kWaitSliceMs = 250;

} // namespace

// Runs the session's read loop on a thread of its own. It holds a plain pointer, so the session
// has to outlive it; StopOutputThread sees to that by waiting for the thread to end.
class TGDBOutputThread : public TThread {
public:
    explicit TGDBOutputThread(TGDBProcess* Process) : FProcess(Process) { setObjectName(QStringLiteral("Output")); }

protected:
    void Execute() override
    {
        try {
            FProcess->OutputLoop();
        } catch (...) {
            qCWarning(lcEngine, "The debugger's output thread ended on an error: %s",
                      qUtf8Printable(currentExceptionText()));
            // Any failure ends the thread.
        }
    }

private:
    TGDBProcess* FProcess;
};

// Holds the registry lock for the life of the object. A session found registered under it stays
// registered until the lock is released, because the destructor needs the same lock to remove its
// entry.
RegistryLocker::RegistryLocker() { registryLock().lock(); }
RegistryLocker::~RegistryLocker() { registryLock().unlock(); }

bool TGDBProcess::IsRegistered(const TGDBProcess* Process)
{
    std::lock_guard l(registryLock());
    return registry().contains(Process);
}

int TGDBProcess::LiveSessionCount()
{
    std::lock_guard l(registryLock());
    return int(registry().size());
}

void TGDBProcess::SetLocalLLDBKernel(bool Value) { gLocalLLDBKernel = Value; }

// ---- construction and destruction ------------------------------------------------------

TGDBProcess::TGDBProcess(const IPtr<IGDBProcessListener>& Listener, const QString& RemoteProfile,
                         const QString& LauncherPath, std::int32_t PrepCommandId, const QString& CommandFile,
                         TGDBLanguage Language, TGDBCPU CPUType)
    : FLanguage(Language), FCPUType(CPUType), FLauncherPath(LauncherPath)
{
    FCommand = std::make_unique<TGDBCommand>(CPUType);
    // Only created here. Start() sets it running once there is a kernel to read from.
    FOutputThread = std::make_unique<TGDBOutputThread>(this);
    FZombieThread = IPtr<IGDBThread>(new TGDBThread(this, 0, QStringLiteral("@@zombie"), QStringLiteral("@@zombie")));
    // A remote profile decides for the remote kernel; the local LLDB switch matters only without
    // one.
    if (!RemoteProfile.isEmpty()) {
        FKernel = std::make_unique<TGDBRemoteKernel>(RemoteProfile, LauncherPath, PrepCommandId);
    } else {
        if (gLocalLLDBKernel.load()) FKernel = std::make_unique<TLLDBKernel>(LauncherPath, CommandFile);
        else FKernel = std::make_unique<TGDBKernel>(LauncherPath, CommandFile);
        // For a local session this number becomes the process id. Any value but -1 makes GetPid
        // return it without asking the front end.
        FPid = PrepCommandId;
    }
    // Registration comes last, so that a session found in the registry already has its command
    // builder, thread objects and kernel.
    std::lock_guard l(registryLock());
    FProcessListener = Listener;
    registry().insert(this, 1);
}

// Ends the output thread and waits for it. The LLDB destructor and the base destructor both call
// it, and the second call finds no thread left. It must not run on the output thread itself, which
// would then wait for its own end.
void TGDBProcess::StopOutputThread()
{
    // Cleared before the kernel stops, so that OutputLoop takes the failing read for a normal end
    // and does not report a lost connection.
    FState.Set(sfAlive, false);
    if (FKernel) FKernel->Stop();
    if (FOutputThread) {
        // The stopped kernel makes the reader leave its read.
        while (FOutputThread->isRunning()) pause2ms();
        // The thread's own end mark (set after its last step, an atomic):
        // what it did happens before what follows here.
        (void)FOutputThread->Finished();
        FOutputThread.reset();
    }
}

TGDBProcess::~TGDBProcess()
{
    // Comes first because the reader uses the kernel, the wait list and the session's objects that
    // are released below.
    StopOutputThread();
    // Callers still waiting for a reply are let go with this message; with the reader ended, no
    // reply can reach them any more.
    FWaits.EndAll(QStringLiteral("process exited"));
    Owned([&] {
        FThreadList.clear();
        FSuspendedThread = nullptr;
        FDisassembler = nullptr;
        FZombieThread = nullptr;
    });
    FKernel.reset();
    FCommand.reset();
    Owned([&] { FBreakpointList.clear(); });
    FBreakOnMain = nullptr;
    FOrnithBreakOnRaise = nullptr;
    FCPPBreakOnRaise = nullptr;
    FCPPBreakOnCXAThrow = nullptr;
    FCPPBreakOnCXACatch = nullptr;
    // The listener and the registry entry go under one lock, just as the constructor set them
    // together.
    std::lock_guard l(registryLock());
    FProcessListener = nullptr;
    registry().remove(this);
}

// ---- start -------------------------------------------------------------------------------

void TGDBProcess::Start()
{
    // Nothing has been marked alive yet, so a failure here only needs to be reported. If the
    // kernel has no error text, the launcher path takes its place.
    if (!FKernel->Start()) {
        const QString e = FKernel->GetLastError(false);
        throw ENonAIRException(
            QStringLiteral("Unable to start GDB kernel: '%1'").arg(e.isEmpty() ? FKernel->LauncherPath() : e));
    }
    // Has to be set before the output thread starts, since OutputLoop runs only while it holds,
    // and before the first request, which would otherwise be refused.
    FState.Set(sfAlive, true);
    FState.Set(sfStarted, true);
    FEndOfLineMarker = FKernel->GetEndOfLineMarker();

    // Milliseconds: 30 seconds for Apple, 15 for Linux and 60 for other targets.
    SetSyncRequestTimeout(IsApple() ? 30000 : IsLinux() ? 15000 : 60000);
    bool ok = false;
    const int wait = qEnvironmentVariable("GDB_WAITTIMEOUT").trimmed().toInt(&ok);
    // GDB_WAITTIMEOUT, also in milliseconds, replaces the platform's value; unset or non-numeric
    // text leaves it alone.
    if (ok) SetSyncRequestTimeout(wait);

    // The reader has to run before the wait that follows, because the front end's ready line is
    // seen only by the parser on that thread.
    FOutputThread->Start();
    WaitUntilProcessStarted();

    TGDBCommand& c = *FCommand;
    QString token;
    // The settings go out in order without waiting for their replies, which keeps the start short.
    auto set = [&](const char* name, const QString& value) {
        SendAsync(c.CreateGDBSetCommand(token, QLatin1String(name), value));
    };
    set("host-charset", QStringLiteral("UTF-8"));
    set("confirm", QStringLiteral("off"));
    set("height", QStringLiteral("0"));
    set("width", QStringLiteral("0"));
    set("language", QStringLiteral("auto"));
    if (IsLinux()) {
        set("unwind-on-terminating-exception", QStringLiteral("on"));
        set("unwindonsignal", QStringLiteral("on"));
    }
    if (!IsLLDB()) {
        // Values outside 2048 to 16384 are not moved to the nearest limit but replaced by 2048:
        // "4096" is used as it is, while "100" and "20000" both give 2048.
        const int n = qEnvironmentVariable("GDB_MAXPRINT").trimmed().toInt(&ok);
        set("print elements", QString::number(ok && n >= 2048 && n <= 16384 ? n : 2048));
    }
    if (IsApple()) set("objc-non-blocking-mode", QStringLiteral("0"));
    // The watchdog value is in seconds, so GDB waits up to 24 hours for a remote target. Any
    // non-empty GDB_DEBUG turns the timings on.
    if (IsAndroid() || IsLinux()) {
        if (!qEnvironmentVariable("GDB_DEBUG").isEmpty())
            SendAsync(c.CreateEnableTimingsCommand(token, QStringLiteral("yes")));
        set("watchdog", QStringLiteral("86400"));
    }
    if (IsLLDB()) {
        SendAsync(
            c.CreateCLSettingsSetCommand(token, QStringLiteral("target.move-to-nearest-code"), QStringLiteral("0")));
        // The answer arrives as console text; the parser recognises it by its prefix and passes
        // the number to the session.
        SendAsync(c.CreateCLSettingsShowCommand(token, QStringLiteral("target.max-children-count")));
    }
    if (FKernel->SupportDisableTimings()) {
        if (FKernel->SupportTimingsEnableCommand())
            SendAsync(c.CreateEnableTimingsCommand(token, QStringLiteral("no")));
        else set("mi-timings-enabled", QStringLiteral("off"));
    }
    if (!IsLLDB()) SendAsync(c.CreateEnableDebugHookCommand(token, QStringLiteral("yes")));
    // The disassembly style has a different setting for ARM, for x86 under LLDB and for x86 under
    // GDB.
    if (FCPUType == gcARM32 || FCPUType == gcARM64) set("arm disassembler", QStringLiteral("std"));
    else if (IsLLDB())
        SendAsync(c.CreateCLSettingsSetCommand(token, QStringLiteral("target.x86-disassembly-flavor"),
                                               QStringLiteral("intel")));
    else set("disassembly-flavor", QStringLiteral("intel"));
    if (FKernel->SupportNewConsoleOption()) set("new-console", QStringLiteral("on"));

    // Stands at the end because it may wait for a reply, which needs the running reader and a
    // front end that is ready.
    DecideAsyncTarget();
}

// Finds out whether the target runs asynchronously; GetPid depends on the answer. MinGW is taken
// as asynchronous unasked, LLDB and Apple's front end are asked, and for the others, or when the
// question fails, the flag stays off.
void TGDBProcess::DecideAsyncTarget()
{
    FState.Set(sfAsyncTarget, false);
    if (IsMinGW()) {
        // The order of the tests matters: a kernel that is both LLDB and Apple is asked in the
        // LLDB way.
        FState.Set(sfAsyncTarget, true);
    } else if (IsLLDB()) {
        TGdbShowResult r;
        QString token;
        const QString line = FCommand->CreateGDBShowCommand(token, QStringLiteral("target-async"));
        if (ProcessSyncRequest(token, line, r) && !r.Error && r.IsAvailable())
            FState.Set(sfAsyncTarget, r.Value == QLatin1String("on"));
    } else if (IsApple()) {
        TTargetInfoAsyncResult r;
        QString token;
        const QString line = FCommand->CreateTargetInfoAsyncCommand(token);
        if (ProcessSyncRequest(token, line, r) && !r.Error && r.IsAvailable()) FState.Set(sfAsyncTarget, r.AsyncTarget);
    }
}

// Puts a variable into the environment of the debugged program. Start() must have run, since
// requests are refused before the session is alive.
void TGDBProcess::SendVNQPresent()
{
    QString token;
    SendAsync(FCommand->CreateCLSetEnvironmentCommand(token, QStringLiteral("VNQ_DBK_PRESENT"), QStringLiteral("1"),
                                                      IsLLDB()));
}

// Starts the front end and loads the program without running it. Folder and program are waited
// for, and a failure of either ends the session with an exception; source path mappings come after
// the program and before its arguments.
IPtr<IGDBProcess> TGDBProcess::CreateProcess(const QString& Path, const QString& Args, const QString& Cwd)
{
    Start();
    SendVNQPresent();
    QString token;
    // The working folder is waited for: one the front end cannot go to
    // fails the create with its reason (not a start that fails later in
    // silence).
    TGDBResult cd(ctEnvironmentCd);
    const QString cdLine = FCommand->CreateEnvCdCommand(token, Cwd);
    ProcessSyncRequest(token, cdLine, cd);
    if (cd.Error) {
        // With the flag off the output loop ends and later requests fail at once, so the half-made
        // session stays unusable.
        FState.Set(sfAlive, false);
        throw ENonAIRException(QStringLiteral("Unable to create process: '%1'").arg(cd.ErrorMessage));
    }
    TFileExecAndSymbolsResult r;
    const QString line = FCommand->CreateFileExecAndSymbolsCommand(token, Path);
    ProcessSyncRequest(token, line, r);
    if (r.Error) {
        FState.Set(sfAlive, false);
        throw ENonAIRException(QStringLiteral("Unable to create process: '%1'").arg(r.ErrorMessage));
    }
    // A program compiled from copies of its sources: the front end names
    // (and sets breakpoints in) the originals.
    for (const auto& [copy, original] : kx::sourceCopies(Path)) {
        TGDBResult set(ctGdbSet);
        // Each path is quoted by itself, so that a blank inside one does not split it into two
        // arguments.
        const QString setLine = FCommand->CreateGDBSetCommand(token, QStringLiteral("substitute-path"),
                                                              MiQuoted(copy) + QLatin1Char(' ') + MiQuoted(original));
        ProcessSyncRequest(token, setLine, set);
        // A mapping that is refused costs only the link to the original sources, so it is logged
        // and the create goes on.
        if (set.Error) qCWarning(lcEngine).noquote() << "substitute-path" << copy << original << set.ErrorMessage;
    }
    IPtr<IGDBProcess> result(static_cast<IGDBProcess*>(this));
    if (!Args.isEmpty()) SendAsync(FCommand->CreateExecArgumentsCommand(token, Args));
    return result;
}

// A Pid of -1 starts the front end without attaching to anything and leaves FPid as it was.
IPtr<IGDBProcess> TGDBProcess::AttachProcess(std::int32_t Pid)
{
    Start();
    SendVNQPresent();
    if (Pid != -1) {
        TTargetAttachResult r;
        QString token;
        const QString line = FCommand->CreateTargetAttachCommand(token, Pid);
        ProcessSyncRequest(token, line, r);
        if (r.Error) {
            FState.Set(sfAlive, false);
            throw ENonAIRException(QStringLiteral("Unable to attach: '%1'").arg(r.ErrorMessage));
        }
        // Stored only after the attach has succeeded; GetPid then returns it without a request.
        FPid = Pid;
    }
    FState.Set(sfTargetStarted, true);
    // An Android session counts as suspended from the start. GetPid, for one, waits for this flag
    // when the target is not asynchronous.
    if (IsAndroid()) FState.Set(sfSuspended, true);
    return IPtr<IGDBProcess>(static_cast<IGDBProcess*>(this));
}

// ---- requests -------------------------------------------------------------------------------

bool TGDBProcess::ProcessAsyncRequest(const QString& Request)
{
    // Writing goes through the strand, so asynchronous and synchronous requests reach the front
    // end in the order in which they were taken.
    if (!FState.Is(sfAlive)) return false;
    return Owned([&] { return FKernel->SendRequest(Request); });
}

// Called by the parser for each reply it wants to match. Once claimed, a request can no longer be
// given up by its waiter, so the parser has to complete it. A reply to a request already given up
// is only logged.
TGDBResult* TGDBProcess::RemoveWaitObject(const QString& Token)
{
    bool gaveUp = false;
    TGDBResult* r = FWaits.Claim(Token, gaveUp);
    if (gaveUp)
        NotifyLogEvent(CreateInternalLogEvent(
            QStringLiteral("The reply to request %1 came after its wait had ended: dropped").arg(Token)));
    return r;
}

QString TGDBProcess::TimeOutText() const
{
    return FCPUType == gcAMD64 ? QStringLiteral("debug kernel timeout") : QStringLiteral("Connection device timeout");
}

// Returns whether the request was sent, not whether it succeeded: a time-out also returns true.
// Callers have to look at Result.Error.
bool TGDBProcess::ProcessSyncRequest(const QString& Token, const QString& Request, TGDBResult& Result,
                                     std::int32_t WaitMs)
{
    TReplyWaitList::TTicket ticket;
    const bool sent = BeginSyncRequest(Token, Request, Result, ticket);
    if (ticket) EndSyncRequest(ticket, Result, WaitMs);
    return sent;
}

// Sends a request and leaves the waiting to EndSyncRequest. A filled Ticket means that the wait
// list holds a pointer to Result, so Result must stay alive until EndSyncRequest has returned. An
// empty Ticket means the outcome is already in Result, whichever value is returned.
bool TGDBProcess::BeginSyncRequest(const QString& Token, const QString& Request, TGDBResult& Result,
                                   TReplyWaitList::TTicket& Ticket)
{
    Ticket.reset();
    // While a resume is under way the target cannot be asked, so the request is refused before
    // anything is written.
    if (FState.Is(sfResuming)) {
        Result.Error = true;
        Result.ErrorMessage = QStringLiteral("process not suspended");
        return false;
    }
    if (!FState.Is(sfAlive)) {
        // A session that has ended sends nothing; the request fails at once.
        Result.Error = true;
        Result.ErrorMessage = FState.Is(sfFatalError) ? TimeOutText() : QStringLiteral("process exited");
        Result.TimeOut = FState.Is(sfFatalError);
        return false;
    }
    // On the strand: the request is listed and written in the order
    // requests come; its reply is waited for off the strand (EndSyncRequest).
    TReplyWaitList::TTicket ticket;
    QString sendError;
    // Tells two failures apart: if the strand never ran the work this stays false, and there is no
    // kernel error to report.
    bool taken = false;
    const bool sent = Owned([&] {
        taken = true;
        // Listed before it is written. The reader runs in parallel, and a quick reply would
        // otherwise find no request under its token.
        ticket = FWaits.Add(Token, &Result);
        if (FKernel->SendRequest(Request)) return true;
        // Nothing was sent, so no reply will remove the entry; left in the list it would point to
        // a result the caller may drop.
        FWaits.Forget(ticket);
        ticket.reset();
        sendError = FKernel->GetLastError(false);
        return false;
    });
    if (!sent) {
        Result.Error = true;
        Result.ErrorMessage = taken ? sendError : QStringLiteral("the debug session took no request in time");
        return false;
    }
    // If the reader has already claimed the reply, GiveUp fails and the request goes on in the
    // normal way with its ticket.
    if (FState.Is(sfFatalError) && FWaits.GiveUp(ticket)) {
        // After the first time-out every request fails at once.
        Result.Error = true;
        Result.ErrorMessage = TimeOutText();
        Result.TimeOut = true;
        return true;
    }
    Ticket = std::move(ticket);
    return true;
}

// Waits until the reply has been parsed, the time is up or the session has ended. When it returns,
// the reader no longer touches Result.
void TGDBProcess::EndSyncRequest(TReplyWaitList::TTicket& Ticket, TGDBResult& Result, std::int32_t WaitMs)
{
    // Taken out of the caller's variable, so that a second call finds an empty ticket and returns.
    const TReplyWaitList::TTicket ticket = std::move(Ticket);
    Ticket.reset();
    if (!ticket) return;
    // Fixed once, so the slices add up to the limit and do not extend it: a WaitMs of 600 is
    // waited as about 250, 250 and 100. Zero or less selects the session's own time-out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs > 0 ? WaitMs : SyncRequestTimeout());
    bool gaveUp = false;
    while (!Result.IsAvailable()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left > 0 && FState.Is(sfAlive)) {
            Result.WaitAvailable(std::min<unsigned long>(kWaitSliceMs, static_cast<unsigned long>(left)));
            continue;
        }
        // The wait is over (or the session ended).  Unless the reader has
        // claimed the request, leave without it: a reply that still comes is
        // dropped.  A claimed request is being completed now, and the result
        // must stay until that is done.
        if (FWaits.GiveUp(ticket)) {
            gaveUp = true;
            break;
        }
        // No time limit here: the parser holds Result and is about to complete it, and leaving
        // earlier would let it write into an object that is gone.
        while (!Result.WaitAvailable(kWaitSliceMs)) {
        }
    }
    // The reply was completed, so Error and ErrorMessage stay as the parser set them.
    if (!gaveUp) return;
    Result.Error = true;
    if (FState.Is(sfAlive)) {
        Result.ErrorMessage = TimeOutText();
        Result.TimeOut = true;
        // Exchange returns the former value, so only the first time-out notifies; later requests
        // find the flag set and fail in BeginSyncRequest.
        if (!FState.Exchange(sfFatalError)) NotifyFatalError();
    } else if (Result.ErrorMessage.isEmpty()) {
        // The session ended while the request waited: no reply came.
        Result.ErrorMessage = QStringLiteral("process exited");
    }
}

void TGDBProcess::SendCommandSync(TGDBResult& Result, const QString& Token, const QString& Line)
{
    ProcessSyncRequest(Token, Line, Result);
}

// One step of a polling loop: takes 2 ms from Remaining and sleeps that long, or returns true when
// nothing is left. A budget of 15000 allows 7500 sleeps and ends on the next call. It counts
// sleeps and not the clock, so the real wait is somewhat longer.
bool TGDBProcess::WaitForReplyTimeOut(std::int32_t& Remaining, bool NotifyFatal)
{
    Remaining -= 2;
    if (Remaining >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    }
    if (NotifyFatal && !FState.Exchange(sfFatalError)) NotifyFatalError();
    return true;
}

std::uint64_t TGDBProcess::GetKernelCapabilities() { return FKernel ? FKernel->GetCapabilities() : 0; }
void TGDBProcess::SetKernelCapabilites(std::uint64_t Value)
{
    if (FKernel) FKernel->SetCapabilites(Value);
}
// These queries answer false when there is no kernel, which is the case once the destructor has
// released it.
bool TGDBProcess::IsMinGW() { return FKernel && FKernel->IsMinGW(); }
bool TGDBProcess::IsLLDB() { return FKernel && FKernel->IsLLDB(); }
bool TGDBProcess::IsApple() { return FKernel && FKernel->IsApple(); }
bool TGDBProcess::IsAndroid() { return FKernel && FKernel->IsAndroid(); }
bool TGDBProcess::IsLinux() { return FKernel && FKernel->IsLinux(); }
bool TGDBProcess::SupportOutriderConsole() { return FKernel && FKernel->SupportOutriderConsole(); }

// ---- the output thread ------------------------------------------------------------------

bool TGDBProcess::OnOutputThread() const { return FOutputThread && QThread::currentThread() == FOutputThread.get(); }

// Reads replies and parses them on this thread, so notifications run here too. A handler must not
// wait here for a reply to a new request, since this thread is the one that would have to read it.
void TGDBProcess::OutputLoop()
{
    while (FState.Is(sfAlive)) {
        QString reply;
        if (FKernel->GetReply(reply)) {
            // A failed read matters only while the session is alive; after StopOutputThread has
            // cleared the flag it is the expected way out of the loop.
            ProcessGDBOutput(reply, this);
        } else if (FState.Is(sfAlive)) {
            const QString text = QStringLiteral("Connection to GDB kernel is no longer available: '%1'")
                                     .arg(FKernel->GetLastError(true));
            NotifyInternalError(text);
            NotifyProcessExited(1, text);
        }
    }
    // Nothing bounds the wait of quietly queued notifications any more.
    TThread::WakeQuietCalls();
}

void TGDBProcess::StrandTimedOut()
{
    NotifyLogEvent(CreateInternalLogEvent(
        QStringLiteral("The debug session's owner did not take work within the request time-out: dropped")));
}

// ---- the process id ------------------------------------------------------------------------

std::int32_t TGDBProcess::GetPid()
{
    // An id known from the constructor, an attach or an earlier call is returned at once; -1
    // stands for not known yet.
    if (FPid != -1) return FPid;
    // Does not return: it ends the session and throws, so the code after a call to it can rely on
    // the condition that was tested.
    auto fail = [this](const QString& why) {
        FState.Set(sfAlive, false);
        throw ENonAIRException(QStringLiteral("Unable to create process: '%1'").arg(why));
    };
    if (FKernel->SupportPidInfoCommand()) {
        // A target that is not asynchronous has to be stopped before it is asked for its id, so
        // the suspension is waited for first, within the request time-out.
        if (!FState.Is(sfAsyncTarget)) {
            std::int32_t remaining = SyncRequestTimeout();
            while (!FState.Is(sfSuspended) && FState.Is(sfAlive))
                if (WaitForReplyTimeOut(remaining, true)) fail(TimeOutText());
            // The loop also ends when the session dies, and then there is nobody left to ask.
            if (!FState.Is(sfAlive)) fail(TimeOutText());
        }
        TPidInfoResult r;
        QString token;
        const QString line = FCommand->CreatePidInfoCommand(token);
        ProcessSyncRequest(token, line, r);
        if (r.Error) fail(r.ErrorMessage);
        FPid = r.Pid;
        return FPid;
    }
    // Here the id is not asked for. It comes with a notification on the output thread, and this
    // loop polls FPid until it has changed.
    if (FKernel->SupportPidNotification()) {
        std::int32_t remaining = SyncRequestTimeout();
        while (FPid == -1 && FState.Is(sfAlive))
            if (WaitForReplyTimeOut(remaining, true)) fail(TimeOutText());
        if (FPid == -1) fail(TimeOutText());
        return FPid;
    }
    // The front end offers neither way. The 1 is not stored, so FPid stays -1.
    return 1;
}

// ---- the LLDB flavour -------------------------------------------------------------------------

TLLDBProcess::TLLDBProcess(const IPtr<IGDBProcessListener>& Listener, const QString& RemoteProfile,
                           const QString& LauncherPath, std::int32_t PrepCommandId, const QString& CommandFile,
                           TGDBLanguage Language, TGDBCPU CPUType)
    : TGDBProcess(Listener, RemoteProfile, LauncherPath, PrepCommandId, CommandFile, Language, CPUType),
      FStartedFlag(CPUType == gcAMD64)
{
    // The base constructor creates the kernel, so its type can be set only here. For gcAMD64 the
    // started flag is true from the beginning, and the wait for the ready line falls away.
    Kernel()->SetKernelType(TGDBProcessManager::LLDBKernelType(Language, CPUType));
}

// The reader calls the session's own operations: it ends before this part
// of the session goes.
TLLDBProcess::~TLLDBProcess() { StopOutputThread(); }

void TLLDBProcess::WaitUntilProcessStarted()
{
    // Bounded by the request time-out: a front end that never prints its
    // ready line must not hold the start forever.
    std::int32_t remaining = SyncRequestTimeout();
    // Polls, because the flag is set while the output thread reads. The false keeps a time-out
    // from being reported as a fatal error; the exception below reports it instead.
    while (!FStartedFlag && IsAlive())
        if (WaitForReplyTimeOut(remaining, false)) break;
    // Covers both ways of leaving the loop without the ready line: the time ran out or the session
    // ended.
    if (!FStartedFlag) {
        FState.Set(sfAlive, false);
        throw ENonAIRException(QStringLiteral("Unable to start GDB kernel: '%1'")
                                   .arg(QStringLiteral("the debugger front end did not report that it is ready")));
    }
}
