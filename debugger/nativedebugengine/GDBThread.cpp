// The thread objects of a debug session: state texts, the call stack cache,
// and the calls that make the thread current before they pass to the
// session (registers, steps, evaluation, inspectors).
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include "GDBInspect.h"
#include "GDBProcess.h"

#include <tuple>

// Keeps what one debuggee thread knows of itself in a small cache and passes all other calls to
// the session. Cached fields are read and written in short pieces of strand work, and the
// session's requests are made between those pieces. Calls for the front end check first that the
// session lives, then select this thread, then forward. Stack answers are stored only if the stack
// age is still the one they were asked at. State texts are matched after lower-casing, and an
// unlisted text gives tsNone.
TThreadState ThreadStateFromText(const QString& Text)
{
    const QString t = Text.toLower();
    if (t == QLatin1String("stopped")) return tsStop;
    if (t == QLatin1String("running")) return tsRunnable;
    if (t == QLatin1String("waiting")) return tsBlocked;
    if (t == QLatin1String("@@zombie")) return tsZombie;
    return tsNone;
}

// Without a session the thread gets a strand of its own, so Own works in either case. FStrand is
// declared before the data it guards and is ready when the body calls ResetCallStack, which
// already runs through it.
TGDBThread::TGDBThread(TGDBProcess* Process, std::int32_t Id, const QString& State, const QString& Name)
    : FProcess(Process), FStrand(Process ? Process->Strand() : std::make_shared<TSessionStrand>()),
      FCPUType(Process ? Process->CPUType() : gcAMD64), FId(Id), FName(Name), FState(ThreadStateFromText(State))
{
    ResetCallStack();
}

TGDBThread::~TGDBThread() = default;

// The order matters: FProcess is a plain pointer that may outlast its session, so it is looked up
// in the registry before IsAlive reads through it.
bool TGDBThread::Live() const { return FProcess && TGDBProcess::IsRegistered(FProcess) && FProcess->IsAlive(); }

// ---- what the thread holds, through the strand ----------------------------------------------

void TGDBThread::SetLocation(const TGDBLocation& Location)
{
    Own([&] { FLocation = Location; });
}

void TGDBThread::SetReason(TThreadStopReason Reason)
{
    Own([&] { FReason = Reason; });
}

void TGDBThread::SetStateText(const QString& State)
{
    const TThreadState state = ThreadStateFromText(State);
    Own([&] { FState = state; });
}

void TGDBThread::SetNameText(const QString& Name)
{
    Own([&] { FName = Name; });
}

std::int32_t TGDBThread::FrameIndex()
{
    return Own([&] { return FFrameIndex; });
}

void TGDBThread::SetFrameIndex(std::int32_t Index)
{
    Own([&] { FFrameIndex = Index; });
}

TGDBLocation TGDBThread::GetCurrentLocation()
{
    return Own([&] { return FLocation; });
}

void TGDBThread::ResetCallStack()
{
    // One piece of work, so no reader meets the new age with the old stack. A count of -1 means
    // not asked yet, while 0 is a real answer. A fetch begun at age 4 finds age 5 here and is not
    // stored.
    Own([&] {
        FCallCount = -1;
        FCallHeaders.clear();
        ++FStackAge;
        FFrameIndex = 0;
        FReason = tsrUnknown;
        FLocation = DummyLocation;
    });
}

// Names and states left to refresh by a resume are read at the first
// question after the stop, names and states together.
QString TGDBThread::GetName()
{
    // An empty name asks for a refresh even for id 0; a pending refresh counts only for other ids.
    // The name is read again at the end because the refresh is called between the two pieces of
    // strand work and may have changed it.
    const bool unnamed = Own([&] { return FName.isEmpty(); });
    if (Live() && (unnamed || (FId != 0 && FProcess->ThreadRefreshPending()))) FProcess->RefreshThreadInfo(false);
    return Own([&] { return FName; });
}

TThreadState TGDBThread::GetState()
{
    if (FId != 0 && Live() && FProcess->ThreadRefreshPending()) FProcess->RefreshThreadInfo(false);
    return Own([&] { return FState; });
}

TThreadStopReason TGDBThread::GetStopReason()
{
    // Asks for a registered, suspended session and not for Live. A stop whose reason has not been
    // set since the last reset gives tsrUnknown, not tsrNotStopped.
    if (!FProcess || !TGDBProcess::IsRegistered(FProcess) || !FProcess->IsSuspended()) return tsrNotStopped;
    return Own([&] { return FReason; });
}

void TGDBThread::SetAsSuspendedThread()
{
    if (!Live() || !FProcess->HasCurrentThread()) return;
    if (FProcess->CurrentThread() != this) FProcess->SelectThread(this);
    // The stored index counts from 0. When it is 0 already, no frame request is made.
    if (FrameIndex() != 0) {
        FProcess->SetSuspendedThreadFrame(0);
        SetFrameIndex(0);
    }
}

void TGDBThread::SelectFrameForEval(std::int32_t FrameIndex)
{
    // Callers count frames from 1, the session from 0: frame 3 is sent as 2, and only if 2 is not
    // selected already. An index below 1 leaves the selection alone. After SetAsSuspendedThread,
    // frame 1 normally needs no request.
    if (FrameIndex >= 1 && FrameIndex - 1 != this->FrameIndex()) FProcess->SetSuspendedThreadFrame(FrameIndex - 1);
}

// The call count and the call stack are asked for off the strand and kept
// only when no stop or resume came meanwhile.
std::int32_t TGDBThread::GetCallCount()
{
    std::int32_t count = -1;
    std::uint32_t age = 0;
    // Count and age are taken in the same piece of work; read apart, a reset between them could
    // pair an old count with the new age.
    std::tie(count, age) = Own([&] { return std::pair(FCallCount, FStackAge); });
    if (count == -1 && Live() && FProcess->IsSuspended()) {
        SetAsSuspendedThread();
        const std::int32_t n = FProcess->GetCallCount();
        return std::max(Own([&] {
                            // The caller gets n even when it is not stored. Asked at age 7 and
                            // answered at age 8, n is returned, FCallCount stays -1 and the next
                            // call asks again. A count that RefreshCallStack stored meanwhile is
                            // left as it is.
                            if (FStackAge == age && FCallCount == -1) FCallCount = n;
                            return n;
                        }),
                        0);
    }
    return std::max(count, 0);
}

void TGDBThread::RefreshCallStack()
{
    bool known = false;
    std::uint32_t age = 0;
    // An empty stack counts as unknown, so a fetch that brought no frames is repeated at the next
    // question.
    std::tie(known, age) = Own([&] { return std::pair(!FCallHeaders.isEmpty(), FStackAge); });
    if (known || !Live() || !FProcess->IsSuspended()) return;
    SetAsSuspendedThread();
    const TStackFrameArray headers = FProcess->GetCallHeaders();
    Own([&] {
        // Headers and count are replaced together so that they agree; a count stored earlier by
        // GetCallCount is overwritten.
        if (FStackAge != age) return;
        FCallHeaders = headers;
        FCallCount = std::int32_t(headers.size());
    });
}

std::optional<TGDBStackFrame> TGDBThread::CallFrame(std::int32_t FrameIndex)
{
    RefreshCallStack();
    return Own([&]() -> std::optional<TGDBStackFrame> {
        // With three frames, 1 to 3 are valid and 3 reads element 2; 0 and 4 give no frame. The
        // frame is returned as a copy, so a later reset does not touch it.
        if (FrameIndex < 1 || FrameIndex > FCallHeaders.size()) return std::nullopt;
        return FCallHeaders[FrameIndex - 1];
    });
}

QString TGDBThread::GetCallHeader(std::int32_t FrameIndex)
{
    const std::optional<TGDBStackFrame> f = CallFrame(FrameIndex);
    return f ? f->Header : QString();
}

TGDBLocation TGDBThread::GetCallLocation(std::int32_t FrameIndex)
{
    const std::optional<TGDBStackFrame> f = CallFrame(FrameIndex);
    return f ? f->Location : DummyLocation;
}

TStringArray TGDBThread::FrameParams(std::int32_t FrameIndex)
{
    const std::optional<TGDBStackFrame> f = CallFrame(FrameIndex);
    return f ? f->Params : TStringArray();
}

std::int32_t TGDBThread::GetFileIndex(const QString& Source) { return Live() ? FProcess->AddFileName(Source) : 0; }

bool TGDBThread::GetRegisters(TUInt64Array& Registers, std::uint64_t& CurrentAddress)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    // The address comes from the stored stop location, not from the registers, and is set even if
    // reading the registers then fails.
    CurrentAddress = GetCurrentLocation().Address;
    return FProcess->GetRegisters(Registers);
}

bool TGDBThread::SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    return FProcess->SetRegisters(OldRegisters, NewRegisters);
}

bool TGDBThread::GetFPURegisters(TFPURegValueArray& FPURegisters)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    return FProcess->GetFPURegisters(FPURegisters);
}

bool TGDBThread::SetFPURegisters(const TFPURegValueArray& OldFPURegisters, const TFPURegValueArray& NewFPURegisters)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    return FProcess->SetFPURegisters(OldFPURegisters, NewFPURegisters);
}

bool TGDBThread::GetXMMRegisters(TXMMRegValueArray& XMMRegisters)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    return FProcess->GetXMMRegisters(XMMRegisters);
}

bool TGDBThread::SetXMMRegisters(const TXMMRegValueArray& OldXMMRegisters, const TXMMRegValueArray& NewXMMRegisters)
{
    if (!Live()) return false;
    SetAsSuspendedThread();
    return FProcess->SetXMMRegisters(OldXMMRegisters, NewXMMRegisters);
}

bool TGDBThread::SetRunToMainBreakpoint(bool& AlreadyInMain)
{
    AlreadyInMain = false;
    // A thread object may outlive its session.
    if (!FProcess || !TGDBProcess::IsRegistered(FProcess)) return false;
    // With entry point stops or on Android the breakpoint is really set and AlreadyInMain stays
    // false. Otherwise nothing is set: AlreadyInMain turns true and the answer only says whether
    // it could be.
    if (FProcess->Kernel()->SupportStopOnEntryPoint() || FProcess->IsAndroid())
        return FProcess->SetRunToMainBreakpoint();
    AlreadyInMain = true;
    return FProcess->CanSetRunToMainBreakpoint();
}

// The session's step calls take no thread, so this one has to be selected before each of them.
// Without a live session a step does nothing and reports nothing.
#define NDE_THREAD_STEP(name)                                                                                          \
    void TGDBThread::name()                                                                                            \
    {                                                                                                                  \
        if (!Live()) return;                                                                                           \
        SetAsSuspendedThread();                                                                                        \
        FProcess->name();                                                                                              \
    }
NDE_THREAD_STEP(StepInto)
NDE_THREAD_STEP(StepOver)
NDE_THREAD_STEP(StepOut)
NDE_THREAD_STEP(InstStepInto)
NDE_THREAD_STEP(InstStepOver)
#undef NDE_THREAD_STEP

IPtr<IGDBDisassemble> TGDBThread::GetDisassembler()
{
    if (!Live()) return nullptr;
    SetAsSuspendedThread();
    return FProcess->GetDisassembler();
}

TGDBRetCode TGDBThread::Evaluate(const QString& Expr, std::int32_t FrameIndex, QString& ResultStr, bool& CanModify,
                                 QString& TypeName)
{
    if (!Live() || !FProcess->IsSuspended()) {
        // A registered session words the error itself; with none, the outputs are emptied here so
        // that the caller reads no leftovers.
        if (FProcess && TGDBProcess::IsRegistered(FProcess))
            return FProcess->EvaluateError(ResultStr, CanModify, TypeName);
        ResultStr.clear();
        TypeName.clear();
        CanModify = false;
        return ercError;
    }
    SetAsSuspendedThread();
    // With four frames, 0 and 5 are refused here, before a frame is selected. An empty stack
    // refuses every index.
    if (FrameIndex < 1 || FrameIndex > GetCallCount()) {
        ResultStr = QStringLiteral("No frame %1.").arg(FrameIndex);
        TypeName.clear();
        CanModify = false;
        return ercError;
    }
    SelectFrameForEval(FrameIndex);
    return FProcess->Evaluate(Expr, 0, ResultStr, CanModify, TypeName);
}

TGDBRetCode TGDBThread::Modify(const QString& NewValue, QString& ResultStr)
{
    if (!Live()) {
        ResultStr.clear();
        return ercError;
    }
    // Neither expression nor frame is passed on, so no thread or frame is selected here either.
    return FProcess->Modify(NewValue, ResultStr);
}

IPtr<IGDBInspect> TGDBThread::CreateInspector(const QString& Expr, std::int32_t FrameIndex)
{
    const bool usable = Live() && FProcess->IsSuspended();
    if (usable) {
        SetAsSuspendedThread();
        SelectFrameForEval(FrameIndex);
    }
    // An inspector is returned even when the session cannot be asked, but then without a thread.
    // CreateLocalVarsInspector answers null in that case.
    return IPtr<IGDBInspect>(new TGDBInspect(FProcess, usable ? IPtr<IGDBThread>(this) : nullptr, Expr));
}

IPtr<IGDBInspect> TGDBThread::CreateLocalVarsInspector(std::int32_t FrameIndex)
{
    if (!Live() || !FProcess->IsSuspended()) return nullptr;
    SetAsSuspendedThread();
    SelectFrameForEval(FrameIndex);
    // Done before the count is asked for: it fetches the stack if needed, which also stores the
    // count, so GetCallCount can usually answer without another request.
    const TStringArray params = FrameParams(FrameIndex);
    return FProcess->CreateLocalVarsInspector(this, FrameIndex, GetCallCount(), params, nullptr);
}

bool TGDBThread::RegisterInspector(const QString& Name, TGDBInspect* Inspector)
{
    return Own([&] {
        // Test and insert share one piece of work, so of two inspectors with the same name the
        // first stays and the second gets false. The list holds plain pointers and does not own
        // them.
        if (FInspectList.contains(Name)) return false;
        FInspectList.insert(Name, Inspector);
        return true;
    });
}

void TGDBThread::UnregisterInspector(const QString& Name, TGDBInspect* Inspector)
{
    Own([&] {
        auto it = FInspectList.find(Name);
        // The pointer is compared as well as the name: an inspector that was refused as a
        // duplicate must not remove the entry of the one that holds the name.
        if (it != FInspectList.end() && it.value() == Inspector) FInspectList.erase(it);
    });
}

TGDBInspect* TGDBThread::FindInspector(const QString& Name)
{
    return Own([&] { return FInspectList.value(Name, nullptr); });
}
