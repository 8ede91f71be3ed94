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
    QString token;
    const QString line = FCommand->CreateExecRunCommand(token, false);
    SendStart(line, token);
}

void TGDBProcess::RunToFirstSource()
{
    QString token;
    const QString line = FCommand->CreateExecUntilCommand(token, QString(), 0);
    SendStart(line, token);
}

void TGDBProcess::RunToEntryPoint()
{
    if (!FKernel->SupportStopOnEntryPoint()) SetRunToMainBreakpoint();
    QString token;
    const QString line = FCommand->CreateExecRunCommand(token, IsLLDB() || IsLinux());
    SendStart(line, token);
}

void TGDBProcess::SendStart(const QString& Line, const QString& Token)
{
    if (FState.Exchange(sfTargetStarted) || FStartRequest) {
        SendAsync(Line);
        return;
    }
    // Not waited for (the run goes on while the caller does), but watched:
    // a program the front end cannot start ends the session with the front
    // end's reason instead of leaving it silent.
    FStartRequest = std::make_unique<TExecRunResult>();
    FStartRequest->OnReply = [this](TGDBResult& R) {
        if (R.Error) StartFailed(R.ErrorMessage);
    };
    FStartTicket = FWaits.Add(Token, FStartRequest.get());
    if (!ProcessAsyncRequest(Line)) FWaits.Forget(FStartTicket);
}

void TGDBProcess::StartFailed(const QString& Message)
{
    const QString text = QStringLiteral("Unable to create process: '%1'").arg(Message);
    FState.Set(sfStartFailed, true);
    NotifyInternalError(text);
    NotifyProcessExited(-1, text);
}

void TGDBProcess::Pause()
{
    // Marked before the interrupt goes out: the stop that answers it may be
    // handled (and clear the mark) before the interrupt call returns.
    if (!FState.ChangeIf(0, sfSuspended | sfSuspending, sfSuspending)) return;
    if (FState.Is(sfAsyncTarget) && FKernel->SupportExecInterruptCommand()) {
        QString token;
        SendAsync(FCommand->CreateExecInterruptCommand(token));
    } else {
        FKernel->Interrupt(FPid);
    }
}

void TGDBProcess::Resume()
{
    if (!FState.ChangeIf(sfSuspended, sfResuming, sfResuming)) return;
    QString token;
    SendAsync(FCommand->CreateExecContinueCommand(token));
}

bool TGDBProcess::PauseAroundChange(bool NotifyFatal, bool& Paused)
{
    Paused = false;
    const TSessionFlags now = FState.Snapshot();
    if (now.Any(sfAsyncTarget | sfFatalError) || !now.Has(sfAlive | sfTargetStarted)) return true;
    if (now.Any(sfInternalPause)) return false;
    if (now.Any(sfSuspended | sfSuspending)) return true;
    if (!FState.ChangeIf(0, sfInternalPause, sfInternalPause)) return false;
    Pause();
    std::int32_t remaining = SyncRequestTimeout();
    bool ok = true;
    while (FState.Snapshot().Has(sfSuspending | sfAlive))
        if (WaitForReplyTimeOut(remaining, NotifyFatal)) {
            FState.Set(sfSuspending, false);
            ok = false;
            break;
        }
    FState.Set(sfInternalPause, false);
    Paused = ok;
    return ok;
}

void TGDBProcess::InternalResume()
{
    FState.Set(sfInternalResume, true);
    Resume();
    // Until the front end has taken the resume ("running"), not until the
    // session looks unsuspended: a stop may follow the resume at once (a
    // breakpoint just inserted) and mark it suspended again before this
    // thread looks.
    std::int32_t remaining = SyncRequestTimeout();
    while (FState.Snapshot().Has(sfResuming | sfAlive))
        if (WaitForReplyTimeOut(remaining, true)) break;
    FState.Set(sfInternalResume, false);
}

void TGDBProcess::Terminate()
{
    FState.Set(sfDying, true);
    bool paused = false;
    PauseAroundChange(true, paused);
    const std::int32_t pid = FPid;
    if (!FState.Snapshot().Any(sfSuspended | sfAsyncTarget)) {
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
