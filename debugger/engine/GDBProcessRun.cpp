// The debug session's run control (run, pause, resume, terminate, detach,
// the pause around a change and the internal resume), the thread objects
// of the core, and the operations the later layers fill in (breakpoints,
// source lines, memory and disassembly answer "nothing" here).
#include "GDBProcess.h"

#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

// ---- run control ------------------------------------------------------------------------

void TGDBProcess::Run()
{
    QString token;
    SendAsync(FCommand->CreateExecRunCommand(token, false));
}

void TGDBProcess::RunToFirstSource()
{
    QString token;
    SendAsync(FCommand->CreateExecUntilCommand(token, QString(), 0));
}

void TGDBProcess::RunToEntryPoint()
{
    if (!FKernel->SupportStopOnEntryPoint()) SetRunToMainBreakpoint();
    QString token;
    SendAsync(FCommand->CreateExecRunCommand(token, IsLLDB() || IsLinux()));
}

void TGDBProcess::Pause()
{
    if (FSuspended || FSuspending) return;
    // Marked before the interrupt goes out: the stop that answers it may be
    // handled (and clear the mark) before the interrupt call returns.
    FSuspending = true;
    if (FAsyncTarget && FKernel->SupportExecInterruptCommand()) {
        QString token;
        SendAsync(FCommand->CreateExecInterruptCommand(token));
    } else {
        FKernel->Interrupt(FPid);
    }
}

void TGDBProcess::Resume()
{
    if (!FSuspended || FResuming.exchange(true)) return;
    QString token;
    SendAsync(FCommand->CreateExecContinueCommand(token));
}

bool TGDBProcess::PauseAroundChange(bool NotifyFatal, bool& Paused)
{
    Paused = false;
    if (FAsyncTarget || !FAlive || FFatalError) return true;
    if (FInternalPause) return false;
    if (FSuspended || FSuspending) return true;
    FInternalPause = true;
    Pause();
    std::int32_t remaining = FSyncRequestTimeout;
    bool ok = true;
    while (FSuspending && FAlive)
        if (WaitForReplyTimeOut(remaining, NotifyFatal)) {
            FSuspending = false;
            ok = false;
            break;
        }
    FInternalPause = false;
    Paused = ok;
    return ok;
}

void TGDBProcess::InternalResume()
{
    FInternalResume = true;
    Resume();
    std::int32_t remaining = FSyncRequestTimeout;
    while (FSuspended && FAlive)
        if (WaitForReplyTimeOut(remaining, true)) break;
    FInternalResume = false;
}

void TGDBProcess::Terminate()
{
    FDying = true;
    bool paused = false;
    PauseAroundChange(true, paused);
    const std::int32_t pid = FPid;
    if (!FSuspended && !FAsyncTarget) {
        FKernel->Terminate(pid);
    } else if (FKernel->SupportExecAbortCommand()) {
        TExecAbortResult r;
        QString token;
        const QString line = FCommand->CreateExecAbortCommand(token);
        ProcessSyncRequest(token, line, r);
        if (r.Error) FKernel->Terminate(pid);
    } else {
        TCLKillResult r;
        QString token;
        const QString line = FCommand->CreateCLKillCommand(token);
        ProcessSyncRequest(token, line, r);
        if (r.Error) FKernel->Terminate(pid);
    }
    NotifyProcessExited(0, QString());
}

void TGDBProcess::Detach()
{
    bool paused = false;
    PauseAroundChange(true, paused);
    TTargetDetachResult r;
    QString token;
    const QString line = FCommand->CreateTargetDetachCommand(token);
    ProcessSyncRequest(token, line, r);
    if (!r.Error) NotifyProcessExited(0, QString());
}

// ---- filled in by the breakpoint, thread, memory and evaluation layers ------------------------

void TGDBProcess::CreateSourceBreakpoint(const QString&, std::int32_t, const IPtr<IGDBBreakpointListener>&) { }
void TGDBProcess::CreateAddressBreakpoint(std::uint64_t, const IPtr<IGDBBreakpointListener>&) { }
void TGDBProcess::CreateWatchBreakpoint(std::uint64_t, bool, bool, const IPtr<IGDBBreakpointListener>&) { }
void TGDBProcess::DeleteBreakpoint(std::int32_t) { }
void TGDBProcess::EnableBreakpoint(std::int32_t) { }
void TGDBProcess::DisableBreakpoint(std::int32_t) { }
void TGDBProcess::GetSourceLines(const QString&, TIntegerArray& Lines) { Lines.clear(); }

bool TGDBProcess::FindSourceLine(std::uint64_t Address, std::uint64_t& Start, std::int32_t& Size,
                                 std::int32_t& FileIndex, std::int32_t& Line)
{
    Start = Address;
    Size = 0;
    FileIndex = 0;
    Line = 0;
    return false;
}

TAddressArray TGDBProcess::FindSourceAddress(std::int32_t, std::int32_t) { return {}; }

bool TGDBProcess::FindSourceLocation(const QString&, std::int32_t, TGDBLocation& Location)
{
    Location = DummyLocation;
    return false;
}

bool TGDBProcess::SetNewEip(std::uint64_t) { return false; }
std::int32_t TGDBProcess::GetFileIndex(const QString&) { return 0; }
QString TGDBProcess::GetFileName(std::int32_t) { return {}; }
bool TGDBProcess::SetFileName(std::int32_t, const QString&) { return false; }
std::int32_t TGDBProcess::GetMemory(std::uint64_t, void*, std::int32_t) { return -1; }
IPtr<IGDBDisassemble> TGDBProcess::GetDisassembler() { return nullptr; }

void TGDBProcess::DisassembleAt(std::uint64_t, std::int32_t& InstSize, QString& Instruction)
{
    InstSize = -1;
    Instruction.clear();
}

bool TGDBProcess::SetRunToMainBreakpoint() { return false; }
void TGDBProcess::SetOsException(const QString&, bool, bool) { }

// ---- threads ------------------------------------------------------------------------------

TGDBThread::TGDBThread(TGDBProcess* Process, std::int32_t Id, TThreadState State, const QString& Name)
    : FProcess(Process), FCPUType(Process ? Process->CPUType() : gcAMD64), FId(Id), FState(State), FName(Name)
{ }

void TGDBThread::SetLocation(const TGDBLocation& Location, TThreadStopReason Reason)
{
    FLocation = Location;
    FStopReason = Reason;
    FState = tsStop;
}

TGDBCPU TGDBThread::GetCPUType() { return FCPUType; }

bool TGDBThread::SetRunToMainBreakpoint(bool& AlreadyInMain)
{
    AlreadyInMain = false;
    // A thread object may outlive its session.
    return TGDBProcess::IsRegistered(FProcess) && FProcess->SetRunToMainBreakpoint();
}
