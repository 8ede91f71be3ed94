// The debug session's breakpoints: source, address and watch breakpoints
// with their owners, delete/enable/disable, hits decided by the owner, and
// the engine's own owners (run to main, the language run-time hooks, the
// C++ throw and catch routines) with signal handling.
#include "GDBProcess.h"

#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include <cstring>
#include <memory>

namespace {

// The temporary run-to-main breakpoint: always stops, at its own location.
class TTempBreakpoint : public TInterfacedObject, public IGDBBreakpointListener {
public:
    KX_INTERFACES(IGDBBreakpointListener)
    explicit TTempBreakpoint(std::unique_ptr<TBreakInsertResult> Result) : FResult(std::move(Result)) {}
    TBreakInsertResult& Result() { return *FResult; }
    void BreakpointHits(bool& ShouldStop, std::int32_t, TGDBLocation& Location) override
    {
        // Stops unconditionally and replaces the location made from the hit with the one in the
        // insert's reply, so SuspendedAt reports the place where the breakpoint was set.
        ShouldStop = true;
        Location = FResult->Location;
    }
    // Nothing to do: SetRunToMainBreakpoint reads the outcome of the insert from Result() itself.
    void BreakpointVerified(bool, std::int32_t, const TGDBLocation&) override {}

private:
    // Lives as long as the owner, because BreakpointHits needs the location long after the insert
    // is over. While OnReply is set, this result also holds a reference to the owner;
    // SetRunToMainBreakpoint clears it to break that cycle.
    std::unique_ptr<TBreakInsertResult> FResult;
};

// A breakpoint on a language run-time hook that receives the exception in
// its first five arguments.
class TExceptionBreakpoint : public TInterfacedObject, public IGDBBreakpointListener {
public:
    KX_INTERFACES(IGDBBreakpointListener)
    TExceptionBreakpoint(TGDBProcess* Process, std::unique_ptr<TBreakInsertResult> Result, TGDBLanguage Language)
        : FProcess(Process), FResult(std::move(Result)), FLanguage(Language)
    {}

    // The listener decides through ExceptionRaised whether the debuggee stays stopped. ShouldStop
    // comes in false from NotifyBreakpointOccurred, so without a listener the debuggee resumes, as
    // it does when GetExceptionInfo answers false. NotifyBreakpointOccurred makes the thread
    // current before this call, since the registers and the suspended location are read from it.
    void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location) override
    {
        TGDBException e;
        // Only a default: an override or a failed register read that assigns DummyException to the
        // whole structure replaces this source too.
        e.Location.Source = FProcess->GetSuspendedLocation().Source;
        if (GetExceptionInfo(e)) {
            if (IGDBProcessListener* l = FProcess->Listener()) l->ExceptionRaised(ShouldStop, ThreadId, e);
            Location = e.Location;
        } else {
            ShouldStop = false;
        }
    }
    void BreakpointVerified(bool, std::int32_t, const TGDBLocation&) override {}
    TBreakInsertResult& Result() { return *FResult; }

    // Fills Exception from the registers at the hook's entry. False means the hit is to be ignored
    // and the debuggee resumed; a failed register read still answers true with DummyException, so
    // the listener hears of the exception without its details.
    virtual bool GetExceptionInfo(TGDBException& Exception)
    {
        // The order of this list gives the values their meaning below: kind, object, address of
        // the name, then two candidates for the code address. The front ends number registers
        // differently, so each list must keep that order.
        TIntegerArray ids{5, 4, 3, 2, 8};
        if (FProcess->IsLLDB())
            ids = FProcess->CPUType() == gcARM64 ? TIntegerArray{0, 1, 2, 3, 4} : TIntegerArray{4, 5, 3, 2, 8};
        TUInt64Array v;
        if (!ReadRegisters(ids, v)) {
            Exception = DummyException;
            return true;
        }
        // Only the low 32 bits count, taken as a signed number: a register holding
        // 0x00000001FFFFFFFF gives the kind -1.
        Exception.Kind = std::int32_t(std::uint32_t(v[0] & 0xFFFFFFFFu));
        Exception.EObject = v[1];
        // The fourth value is preferred as the address; the fifth is used only when the fourth is
        // zero.
        Exception.Location.Address = v[3] != 0 ? v[3] : v[4];
        // Pascal run-time texts start with a length byte, the others end with a zero byte; the
        // wrong choice would misread the name.
        Exception.Name = FProcess->ReadTargetString(v[2], FLanguage == glPascal);
        return true;
    }

protected:
    // Succeeds only when there is exactly one value for each requested number, so callers may
    // index Values up to the length of Ids without checking. Values stays untouched on failure.
    bool ReadRegisters(const TIntegerArray& Ids, TUInt64Array& Values)
    {
        TDataListRegisterValuesResult r(Ids);
        r.CpsrIndex = -1;
        QString token;
        const QString line = FProcess->Command().CreateDataListRegisterValues(token, Ids, dvfHex);
        FProcess->ProcessSyncRequest(token, line, r);
        if (r.Error || r.Values.size() != Ids.size()) return false;
        Values = r.Values;
        return true;
    }
    // The stop lies inside the system's run-time library.
    bool InSystemLibrary()
    {
        // "/usr/lib" may appear anywhere in the path, but "/lib/" only at its start, so a project
        // file such as "/home/me/lib/a.cpp" does not match. A stop without a source file does not
        // match either, and both callers then let the debuggee run on.
        const QString s = FProcess->GetSuspendedLocation().Source;
        return s.contains(QLatin1String("/usr/lib")) || s.startsWith(QLatin1String("/lib/"));
    }

    // Not owned: the session keeps these objects in its own members, so a counted reference back
    // to it would form a cycle.
    TGDBProcess* FProcess;
    std::unique_ptr<TBreakInsertResult> FResult;
    TGDBLanguage FLanguage;
};

// "__cxa_throw": the thrown object, its type information and the caller.
class TCXAThrowBreakpoint : public TExceptionBreakpoint {
public:
    using TExceptionBreakpoint::TExceptionBreakpoint;
    // Reads the arguments of the throw routine at its entry: v[0] is the thrown object, v[1] its
    // type information and v[2] the address reported as the place of the throw. The name is
    // optional: if the memory cannot be read, the exception is still reported without it.
    bool GetExceptionInfo(TGDBException& Exception) override
    {
        if (!InSystemLibrary()) return false;
        const TIntegerArray ids = FProcess->IsLinux() ? TIntegerArray{5, 4, 11} : TIntegerArray{4, 5, 11};
        TUInt64Array v;
        if (!ReadRegisters(ids, v)) {
            Exception = DummyException;
            return true;
        }
        Exception.EObject = v[0];
        Exception.Location.Address = v[2];
        Exception.Kind = 16;
        bool ok = false;
        // In the common C++ ABI a type_info object starts with its virtual table pointer, followed
        // by the pointer to the mangled name. That makes 16 bytes on a 64-bit target, with the
        // name's address at offset 8. A short read is refused, so the copy below stays within the
        // buffer.
        const QByteArray info = FProcess->ReadTargetMemory(v[1], 16, ok);
        if (ok && info.size() == 16) {
            std::uint64_t mangled = 0;
            std::memcpy(&mangled, info.constData() + 8, sizeof mangled);
            // The name stays mangled, for example "St13runtime_error" for std::runtime_error.
            Exception.Name = FProcess->ReadTargetString(mangled, false);
        }
        return true;
    }
};

// "__cxa_begin_catch": where the exception is caught (the caller).
class TCXACatchBreakpoint : public TExceptionBreakpoint {
public:
    using TExceptionBreakpoint::TExceptionBreakpoint;
    bool GetExceptionInfo(TGDBException& Exception) override
    {
        if (!InSystemLibrary()) return false;
        // Assigned first, so that the hit is still reported with these defaults when the stack
        // request fails or gives no caller.
        Exception = DummyException;
        TStackListFramesResult r;
        QString token;
        const QString line = FProcess->Command().CreateStackListFramesCommand(token, 1, 1);
        FProcess->ProcessSyncRequest(token, line, r);
        // Frame 0 is the catch routine itself, so the caller is at index 1; the size check keeps
        // that index in range.
        if (!r.Error && r.Frames.size() > 1) {
            Exception.Location = r.Frames[1].Location;
            Exception.Kind = 1;
        }
        return true;
    }
};

} // namespace

// ---- the breakpoint table ---------------------------------------------------------------------

void TGDBProcess::AddBreakpoint(std::int32_t Number, const IPtr<IGDBBreakpointListener>& Owner)
{
    // A second insert under the same number replaces the former owner. This can run on the reading
    // thread through OnReply and on others, so the table is touched only on the strand.
    Owned([&] { FBreakpointList.insert(Number, Owner); });
}

void TGDBProcess::RemoveBreakpoint(std::int32_t Number)
{
    Owned([&] { FBreakpointList.remove(Number); });
}

// The owner is registered by the reading thread as soon as the insert's
// reply is read: on a target that runs while breakpoints are inserted, the
// first hit may be the very next record, parsed before the requester wakes.
void TGDBProcess::OwnOnReply(TBreakInsertResult& Result, const IPtr<IGDBBreakpointListener>& Owner)
{
    // The handler keeps its own reference to the owner, so the owner survives until the reply even
    // if the requester lets go of it. The cast below is valid because the handler is installed
    // only on a result of that type.
    Result.OnReply = [this, Owner](TGDBResult& R) {
        auto& b = static_cast<TBreakInsertResult&>(R);
        // A "matches" answer inserts nothing itself.
        if (!b.Error && b.Addresses.isEmpty()) AddBreakpoint(b.Breakpoint, Owner);
    };
}

// A watch has no "matches" answer, so an answer without an error is enough to register its owner.
void TGDBProcess::OwnOnReply(TBreakWatchResult& Result, const IPtr<IGDBBreakpointListener>& Owner)
{
    Result.OnReply = [this, Owner](TGDBResult& R) {
        auto& w = static_cast<TBreakWatchResult&>(R);
        if (!w.Error) AddBreakpoint(w.Breakpoint, Owner);
    };
}

// An unknown number gives null and adds no entry. The result is a counted reference, so the owner
// stays alive even if the breakpoint is removed right after the lookup.
IPtr<IGDBBreakpointListener> TGDBProcess::BreakpointOwner(std::int32_t Number)
{
    return Owned([&] { return FBreakpointList.value(Number); });
}

bool TGDBProcess::IsExceptionOwner(const IGDBBreakpointListener* Owner) const
{
    // The null test matters: hooks that were not inserted leave their members null, and a null
    // Owner would otherwise compare equal to them. The run-to-main owner is left out, as its stop
    // is an ordinary breakpoint stop.
    return Owner
           && (Owner == FOrnithBreakOnRaise.get() || Owner == FCPPBreakOnRaise.get()
               || Owner == FCPPBreakOnCXAThrow.get() || Owner == FCPPBreakOnCXACatch.get());
}

// ---- run control ----------------------------------------------------------------------------------

#define NDE_PROCESS_STEP(name, builder)                                                                                \
    void TGDBProcess::name()                                                                                           \
    {                                                                                                                  \
        QString token;                                                                                                 \
        SendAsync(FCommand->builder(token));                                                                           \
    }
// These only send the command and return; the token is dropped because no reply is waited for
// here. The outcome arrives later as a stop notification.
NDE_PROCESS_STEP(StepInto, CreateExecStepCommand)
NDE_PROCESS_STEP(StepOver, CreateExecNextCommand)
NDE_PROCESS_STEP(StepOut, CreateExecFinishCommand)
NDE_PROCESS_STEP(InstStepInto, CreateExecStepInstructionCommand)
NDE_PROCESS_STEP(InstStepOver, CreateExecNextInstructionCommand)
#undef NDE_PROCESS_STEP

// ---- inserting --------------------------------------------------------------------------------------

bool TGDBProcess::InsertBreakpoint(const QString& Line, const QString& Token, TBreakInsertResult& Result)
{
    // Success is judged by the error flag in Result, not by the value the request returns. Any
    // OnReply handler must be installed before this call.
    ProcessSyncRequest(Token, Line, Result);
    return !Result.Error;
}

// Inserts by file and line. If the front end answers with a list of matching addresses instead of
// a breakpoint, one breakpoint is inserted at each address with the same owner, and each is
// reported by its own BreakpointVerified: three addresses give three calls with three numbers.
void TGDBProcess::CreateSourceBreakpoint(const QString& FileName, std::int32_t Line,
                                         const IPtr<IGDBBreakpointListener>& BreakpointListener)
{
    QString token;
    const QString line = FCommand->CreateBreakInsertCommand(token, FileName, Line, false);
    bool paused = false;
    // When the change may not go ahead, nothing is sent and the listener is not called.
    if (!PauseAroundChange(false, paused)) return;
    TBreakInsertResult r;
    OwnOnReply(r, BreakpointListener);
    InsertBreakpoint(line, token, r);
    if (!r.Error && !r.Addresses.isEmpty()) {
        for (std::uint64_t address : std::as_const(r.Addresses)) {
            TBreakInsertResult a;
            OwnOnReply(a, BreakpointListener);
            QString t;
            const QString l = FCommand->CreateBreakInsertCommand(t, address, IsLLDB(), false);
            InsertBreakpoint(l, t, a);
            // Called inside the loop, so when the debuggee was paused for the change it is still
            // paused here; on the single-breakpoint path below it has already been resumed.
            if (BreakpointListener) BreakpointListener->BreakpointVerified(!a.Error, a.Breakpoint, a.Location);
        }
        if (paused) InternalResume();
        return;
    }
    if (paused) InternalResume();
    // LLDB can accept a breakpoint before it knows its address. That is reported as not verified,
    // but with its number, and its owner is already in the table, so a later hit still finds it.
    const bool valid = !r.Error && !(IsLLDB() && r.Location.Address == UnresolvedAddress);
    if (BreakpointListener) BreakpointListener->BreakpointVerified(valid, r.Breakpoint, r.Location);
}

void TGDBProcess::CreateAddressBreakpoint(std::uint64_t Address, const IPtr<IGDBBreakpointListener>& BreakpointListener)
{
    QString token;
    const QString line = FCommand->CreateBreakInsertCommand(token, Address, IsLLDB(), false);
    InsertAndVerify(line, token, BreakpointListener);
}

void TGDBProcess::CreateModuleLoadBreakpoint(const QString& ModuleName,
                                             const IPtr<IGDBBreakpointListener>& BreakpointListener)
{
    QString token;
    const QString line = FCommand->CreateCatchLoadCommand(token, ModuleName);
    InsertAndVerify(line, token, BreakpointListener);
}

void TGDBProcess::InsertAndVerify(const QString& Line, const QString& Token,
                                  const IPtr<IGDBBreakpointListener>& BreakpointListener)
{
    bool paused = false;
    if (!PauseAroundChange(false, paused)) return;
    TBreakInsertResult r;
    OwnOnReply(r, BreakpointListener);
    InsertBreakpoint(Line, Token, r);
    // The debuggee goes on before the listener is told, so the time the listener takes does not
    // lengthen the pause.
    if (paused) InternalResume();
    if (BreakpointListener) BreakpointListener->BreakpointVerified(!r.Error, r.Breakpoint, r.Location);
}

void TGDBProcess::CreateWatchBreakpoint(std::uint64_t Address, bool AtReadAccess, bool AtWriteAccess,
                                        const IPtr<IGDBBreakpointListener>& BreakpointListener)
{
    QString token;
    const QString line =
        FCommand->CreateBreakWatchCommand(token, Address, AtReadAccess, AtWriteAccess, FLanguage == glPascal);
    bool paused = false;
    if (!PauseAroundChange(false, paused)) return;
    TBreakWatchResult r;
    OwnOnReply(r, BreakpointListener);
    ProcessSyncRequest(token, line, r);
    if (paused) InternalResume();
    // The listener gets back the address it asked to watch; the location's other fields keep their
    // defaults.
    TGDBLocation loc;
    loc.Address = Address;
    if (BreakpointListener) BreakpointListener->BreakpointVerified(!r.Error, r.Breakpoint, loc);
}

void TGDBProcess::ChangeBreakpoint(std::int32_t Number, int Change)
{
    // -1 stands for no breakpoint, so nothing is sent for it.
    if (Number == -1) return;
    QString token;
    QString line;
    switch (Change) {
    case 0: line = FCommand->CreateBreakDeleteCommand(token, {Number}); break;
    case 1: line = FCommand->CreateBreakEnableCommand(token, {Number}); break;
    default: line = FCommand->CreateBreakDisableCommand(token, {Number}); break;
    }
    // The owner goes before the command is sent: a hit that arrives in between finds no owner, and
    // NotifyBreakpointOccurred answers false for it. The owner is gone even if the pause below is
    // refused.
    if (Change == 0) RemoveBreakpoint(Number);
    bool paused = false;
    if (!PauseAroundChange(false, paused)) return;
    // No reply is waited for; the command only has to be sent before the resume.
    ProcessAsyncRequest(line);
    if (paused) InternalResume();
}

void TGDBProcess::DeleteBreakpoint(std::int32_t Breakpoint) { ChangeBreakpoint(Breakpoint, 0); }
void TGDBProcess::EnableBreakpoint(std::int32_t Breakpoint) { ChangeBreakpoint(Breakpoint, 1); }
void TGDBProcess::DisableBreakpoint(std::int32_t Breakpoint) { ChangeBreakpoint(Breakpoint, 2); }

// ---- a hit (queued, main thread) --------------------------------------------------------------------

bool TGDBProcess::NotifyBreakpointOccurred(std::int32_t Breakpoint, const TGDBLocation& Location, std::int32_t ThreadId)
{
    // Names and states are read again when asked for.
    FState.Change(sfSuspended | sfUpdateThreadState, sfSuspending);
    // Looked up now and captured below by reference count, so the queued step works with this
    // owner even if the breakpoint is deleted before the main thread gets to it.
    IPtr<IGDBBreakpointListener> owner = BreakpointOwner(Breakpoint);
    if (!owner) return false;
    // The order inside matters: the thread must exist and be current with its location before the
    // owner is asked, because the exception owners read the registers and the suspended location
    // while they decide.
    Queue([owner, Location, ThreadId](TGDBProcess* p) {
        p->EnsureThreadCreated(ThreadId);
        p->SetCurrentSuspendedThread(ThreadId, Location);
        // An owner that leaves this untouched lets the debuggee run on.
        bool stop = false;
        TGDBLocation loc{Location.Line, QString(), Location.Address};
        owner->BreakpointHits(stop, ThreadId, loc);
        if (stop) {
            // Only the language hooks and the C++ routines count as exceptions, and only on the
            // targets where SetOsException creates them; every other stop is reported as a
            // breakpoint.
            const bool exception = (p->IsLLDB() || p->IsLinux()) && p->IsExceptionOwner(owner.get());
            // The owner's location has no source; the stop's own keys the
            // language answer.
            p->SuspendedAt(loc, ThreadId, exception ? tsrExceptRaised : tsrAtBreakpoint, Location.Source);
        } else {
            p->Resume();
        }
    });
    return true;
}

// ---- the engine's own owners ----------------------------------------------------------------------------

bool TGDBProcess::CanSetRunToMainBreakpoint() { return bool(FBreakOnMain); }

void TGDBProcess::SetKernelEntryPoint(std::uint64_t Address)
{
    if (FKernel) FKernel->SetEntryPointForTests(Address);
}

// Sets the breakpoint that ends a run to main and keeps its owner in FBreakOnMain, which is also
// what CanSetRunToMainBreakpoint tests. FBreakOnMain changes only on success, so a failed try
// leaves a former owner in place.
bool TGDBProcess::SetRunToMainBreakpoint()
{
    // Each try makes its owner first, so that it is registered as the
    // insert's reply is read (see OwnOnReply).
    IPtr<IGDBBreakpointListener> owner;
    auto insert = [&](const QString& Line, const QString& Token, bool& TimedOut) {
        // The raw pointer stays valid because owner takes the reference on the next line. Each new
        // try replaces owner, so after a success it is the owner of the breakpoint that took.
        auto* temp = new TTempBreakpoint(std::make_unique<TBreakInsertResult>());
        owner = IPtr<IGDBBreakpointListener>(temp);
        OwnOnReply(temp->Result(), owner);
        const bool ok = InsertBreakpoint(Line, Token, temp->Result());
        // The handler holds a reference to the owner, and the owner holds the result with the
        // handler. Clearing it breaks the cycle; otherwise neither would ever be released.
        temp->Result().OnReply = nullptr;
        TimedOut = temp->Result().TimeOut;
        return ok;
    };
    QString token;
    bool ok = false;
    bool timedOut = false;
    const std::uint64_t entry = FKernel->EntryPoint();
    // An entry point of zero means none is known; Pascal sessions then fall back to the names like
    // the others.
    if (FLanguage == glPascal && entry != 0) {
        const QString line = FCommand->CreateBreakInsertCommand(token, entry, IsLLDB(), true);
        ok = insert(line, token, timedOut);
    } else {
        // The first name the front end accepts wins: a program with only WinMain fails on "main",
        // takes "WinMain" and never tries the last two.
        for (const char* name : {"main", "WinMain", "ZUVmain", "_NativeMain"}) {
            const QString line = FCommand->CreateBreakInsertCommand(token, QLatin1String(name), true, false);
            ok = insert(line, token, timedOut);
            // A refusal moves on to the next name, but a time-out ends the session, so further
            // tries would be pointless.
            if (ok || timedOut) break;
        }
    }
    if (!ok) return false;
    FBreakOnMain = owner;
    return true;
}

// Inserts the run-time hooks that are not in place yet. It runs again with each SetOsException on
// LLDB or Linux: a hook that has its owner is skipped, and one that failed is tried again, for
// example once its library has been loaded.
void TGDBProcess::CreateExceptionOwners()
{
    struct Hook {
        const char* Name;
        IPtr<IGDBBreakpointListener>* Owner;
        TGDBLanguage Language;
        int Kind; // 0 hook, 1 throw, 2 catch
    };
    const Hook hooks[] = {
        {"_DbgExcNotify", &FOrnithBreakOnRaise, glPascal, 0},
        {"_CPPDbgExcNotify", &FCPPBreakOnRaise, glCPP, 0},
        {"__cxa_throw", &FCPPBreakOnCXAThrow, glCPP, 1},
        {"__cxa_begin_catch", &FCPPBreakOnCXACatch, glCPP, 2},
    };
    for (const Hook& h : hooks) {
        // The throw and catch routines are watched on Linux only; the two notification hooks are
        // tried on every target that gets here.
        if (h.Kind != 0 && !IsLinux()) continue;
        if (*h.Owner) continue;
        auto r = std::make_unique<TBreakInsertResult>();
        TExceptionBreakpoint* hook = nullptr;
        switch (h.Kind) {
        case 0: hook = new TExceptionBreakpoint(this, std::move(r), h.Language); break;
        case 1: hook = new TCXAThrowBreakpoint(this, std::move(r), h.Language); break;
        default: hook = new TCXACatchBreakpoint(this, std::move(r), h.Language); break;
        }
        IPtr<IGDBBreakpointListener> owner(hook);
        QString token;
        const QString line = FCommand->CreateBreakInsertCommand(token, QLatin1String(h.Name), false, true);
        OwnOnReply(hook->Result(), owner);
        const bool inserted = InsertBreakpoint(line, token, hook->Result());
        // Breaks the reference cycle between the owner and its result, as in
        // SetRunToMainBreakpoint. After a failed insert, the owner is then freed at the end of
        // this round.
        hook->Result().OnReply = nullptr;
        // Errors stay silent: that hook is simply not watched.
        if (inserted) *h.Owner = owner;
    }
}

void TGDBProcess::SetOsException(const QString& Signal, bool StopInDebugger, bool PassToApplication)
{
    if (IsLLDB() || IsLinux()) CreateExceptionOwners();
    // Without an asynchronous target, or without an interrupt command in the kernel, the debuggee
    // has to be paused by a signal.
    const bool bySignal = !FState.Is(sfAsyncTarget) || !FKernel->SupportExecInterruptCommand();
    if (bySignal
        && ((Signal == QLatin1String("SIGINT") && !IsLinux()) || (Signal == QLatin1String("SIGSTOP") && IsLinux()))) {
        // The pausing signal must stop in the debugger and must not reach the program, whatever
        // the caller asked for: SIGINT with (false, true) is sent as (true, false). Otherwise a
        // pause would not take hold, or would act on the debuggee as a real signal.
        StopInDebugger = true;
        PassToApplication = false;
    }
    QString token;
    SendAsync(FCommand->CreateCLHandleCommand(token, Signal, StopInDebugger, PassToApplication, IsLLDB()));
}

// ---- target texts ---------------------------------------------------------------------------------------

QByteArray TGDBProcess::ReadTargetMemory(std::uint64_t Address, std::int32_t Count, bool& Ok)
{
    Ok = false;
    // An empty read succeeds without a request, so a length-prefixed text of length 0 reads as an
    // empty text and not as a failure.
    if (Count <= 0) {
        Ok = true;
        return {};
    }
    TDataReadMemoryResult r(IsLLDB());
    QString token;
    // The two front ends are asked with different commands; the result is constructed with the
    // same choice, so both must be switched together.
    const QString line = IsLLDB() ? FCommand->CreateDataReadMemoryBytesCommand(token, Address, Count)
                                  : FCommand->CreateDataReadMemoryCommand(token, Address, Count, false, 0, dvfDecimal);
    ProcessSyncRequest(token, line, r);
    if (r.Error) return {};
    Ok = true;
    QByteArray out;
    out.reserve(r.Data.size());
    for (std::uint8_t b : std::as_const(r.Data)) out.append(char(b));
    return out;
}

// Every failure gives an empty or shortened text, never an error, so callers can use the result
// directly. A null address gives an empty text without a request.
QString TGDBProcess::ReadTargetString(std::uint64_t Address, bool LengthPrefixed)
{
    if (Address == 0) return {};
    bool ok = false;
    if (LengthPrefixed) {
        const QByteArray len = ReadTargetMemory(Address, 1, ok);
        if (!ok || len.isEmpty()) return {};
        // The cast keeps lengths above 127 positive: where char is signed, a length byte of 200
        // would become -56, and ReadTargetMemory would treat it as an empty read. One byte limits
        // the text to 255 bytes, well under the 4 KB limit.
        const QByteArray text = ReadTargetMemory(Address + 1, std::uint8_t(len[0]), ok);
        return ok ? QString::fromUtf8(text) : QString();
    }
    // Zero-terminated: read in blocks that never cross a page boundary (a
    // text may end just before unmapped memory), at most 4 KB in all.
    constexpr std::uint64_t kPage = 4096;
    constexpr std::int32_t kBlock = 256;
    QByteArray text;
    std::uint64_t at = Address;
    while (text.size() < MaxTargetStringBytes) {
        const std::int32_t inPage = std::int32_t(kPage - (at % kPage));
        // The smallest of the three limits applies. From address 0x1FF0 the first read is 16
        // bytes, up to the page end at 0x2000, and the following ones are 256 bytes each until the
        // zero byte or the total limit.
        const std::int32_t want = std::min({kBlock, inPage, std::int32_t(MaxTargetStringBytes - text.size())});
        const QByteArray block = ReadTargetMemory(at, want, ok);
        // What was read before the failure is kept, so a text that runs into unreadable memory
        // comes back cut short. The test for an empty block also keeps the loop from running
        // forever.
        if (!ok || block.isEmpty()) break;
        const qsizetype zero = block.indexOf('\0');
        if (zero >= 0) {
            text += block.left(zero);
            break;
        }
        text += block;
        // Moves on by the bytes received, not by those asked for, so a short answer leaves no gap
        // in the text.
        at += std::uint64_t(block.size());
    }
    return QString::fromUtf8(text);
}
