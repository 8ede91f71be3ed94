// The debug session's run control: run, run to the entry point, pause,
// resume, terminate, detach, the pause around a change and the internal
// resume.
#include "GDBProcess.h"

#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

// ---- run control ------------------------------------------------------------------------

void TGDBProcess::Run()
{
    FTargetStarted = true;
    QString token;
    SendAsync(FCommand->CreateExecRunCommand(token, false));
}

void TGDBProcess::RunToFirstSource()
{
    FTargetStarted = true;
    QString token;
    SendAsync(FCommand->CreateExecUntilCommand(token, QString(), 0));
}

void TGDBProcess::RunToEntryPoint()
{
    if (!FKernel->SupportStopOnEntryPoint()) SetRunToMainBreakpoint();
    FTargetStarted = true;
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
    if (FAsyncTarget || !FAlive || FFatalError || !FTargetStarted) return true;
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
    // Until the front end has taken the resume ("running"), not until the
    // session looks unsuspended: a stop may follow the resume at once (a
    // breakpoint just inserted) and mark it suspended again before this
    // thread looks.
    std::int32_t remaining = FSyncRequestTimeout;
    while (FResuming && FAlive)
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
