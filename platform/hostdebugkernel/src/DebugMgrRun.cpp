// The debugger manager's run commands: Load Process, Attach to Process,
// Run Until Return, the Inspect command, and the call stack's locals hook.
#include "hostdebugkernel/DebugMgr.h"

#include "hostdebugkernel/LoadProcessDlg.h"
#include "loom/Dialogs.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <utility>

// Starts, attaches to and steps debugged processes, and passes expressions on to the inspectors.
// StartProcess, AttachProcess and StartRemoteProcess share one path: they check their arguments,
// make a TProcess with NewProcess and give the start call to startOrDrop, which returns the
// started process, or drops it and returns null with a reason. LoadProcess and AttachToProcess are
// the dialog side: they collect the choices, call those functions and show the reason in a message
// box. After a remote load, RunAfterLoad gives the chosen command at once, or at the first stop if
// the process is still running.
TMethodHook<QObject*, std::int32_t, bool> OnCallStackViewLocals;

namespace {

// Rethrows the stored exception to find out its type: a std::exception gives its what() text read
// as UTF-8, anything else a fixed phrase. Failure must hold an exception, since rethrowing a null
// exception_ptr is undefined.
QString whatFailed(const std::exception_ptr& Failure)
{
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Runs `Start` for the new process `P`.  When it takes, the process is
// started for the host; when it says no (`Refused` is the reason) or
// throws, the process goes as an ended one would and `Error` says why.
TProcess* startOrDrop(TProcess* P, const std::function<bool()>& Start, const QString& Refused, QString* Error)
{
    bool started = false;
    QString why;
    try {
        started = Start();
        if (!started) why = Refused;
    } catch (...) {
        why = whatFailed(std::current_exception());
    }
    if (!started) {
        DebuggerKernel()->ntfyProcGone(P);
        if (Error) *Error = why;
        return nullptr;
    }
    P->SetExceptOption();
    P->Started();
    return P;
}

} // namespace

// --- Run Until Return ------------------------------------------------------------

std::uint32_t TDebuggerMgr::GetSupportedDebugCommands() const
{
    // With no process to ask, every command counts as supported. GetEnabledDebugCommands differs:
    // it passes the current process on even when it is null.
    TProcess* p = CurrentProcess();
    return p ? GetSupportedDebugCommandsForProcess(p) : kAllDebugCommands;
}

std::uint32_t TDebuggerMgr::GetEnabledDebugCommands() const
{
    return GetEnabledDebugCommandsForProcess(CurrentProcess());
}

void TDebuggerMgr::StepOut()
{
    if (!(GetEnabledDebugCommands() & (1u << pdcRunUntilReturn))) return;
    Debug::TThread* t = CurrentThread();
    // The manager may have no current thread while its current process has one, so the process is
    // asked next.
    if (!t && CurrentProcess()) t = CurrentProcess()->CurrentThread();
    if (t && t->DbkThread) t->DbkThread->returnFromFunction();
}

// --- Load Process and Attach to Process ----------------------------------------------

QList<TDebugger*> TDebuggerMgr::LoadProcessDebuggers() const
{
    // Keeps the order of debuggers_. The dialogs rely on a stable list, because they turn a combo
    // box index back into an entry of it.
    QList<TDebugger*> list;
    for (TDebugger* d : debuggers_)
        if (d && d->HasProcessClass()) list << d;
    return list;
}

QList<TDebugger*> TDebuggerMgr::AttachDebuggers() const
{
    QList<TDebugger*> list;
    for (TDebugger* d : debuggers_)
        if (d && d->HasProcessClass() && d->GetSupportedAttachCommands() != 0) list << d;
    return list;
}

bool TDebuggerMgr::IsLoadProcessEnabled() const { return !LoadProcessDebuggers().isEmpty(); }

bool TDebuggerMgr::IsAttachToProcessEnabled() const { return !AttachDebuggers().isEmpty(); }

TProcess* TDebuggerMgr::StartProcess(TDebugger* Debugger, const QString& ExeName, const QString& Params,
                                     const QString& WorkDir, QString* Error)
{
    auto fail = [&](const QString& Why) -> TProcess* {
        if (Error) *Error = Why;
        return nullptr;
    };
    // The pointer is looked up in debuggers_ before anything is called on it, so a debugger that
    // is no longer registered is refused, not dereferenced.
    if (!Debugger || !debuggers_.contains(Debugger)) return fail(QStringLiteral("no debugger"));
    TProcess* p = NewProcess(Debugger);
    if (!p) return fail(QStringLiteral("the debugger makes no processes"));
    return startOrDrop(
        p, [&] { return p->CreateProcess(0, ExeName, QString(), Params, {}, WorkDir, Debugger->GetDebugAs()); },
        QStringLiteral("the debugger could not start it"), Error);
}

TProcess* TDebuggerMgr::AttachProcess(TDebugger* Debugger, std::int64_t ProcessId, QString* Error)
{
    auto fail = [&](const QString& Why) -> TProcess* {
        if (Error) *Error = Why;
        return nullptr;
    };
    if (!Debugger || !debuggers_.contains(Debugger)) return fail(QStringLiteral("no debugger"));
    if (Debugger->GetSupportedAttachCommands() == 0)
        return fail(
            QStringLiteral("%1 does not attach to running processes").arg(Debugger->GetDisplayableDebuggerName()));
    // Checked before NewProcess, so a refused id leaves no process object to drop. The first test
    // covers negative ids, zero and the system's first process; the second keeps the host from
    // attaching to itself.
    if (ProcessId <= 1 || ProcessId == QCoreApplication::applicationPid()) return fail(sCannotAttachTo.arg(ProcessId));
    TProcess* p = NewProcess(Debugger);
    if (!p) return fail(QStringLiteral("the debugger makes no processes"));
    p->ProcessId = ProcessId;
    return startOrDrop(
        p,
        [&] {
            return DebuggerKernel()->AttachProcess(p, 0, Debugger->GetDebugAs(), 0, QString(),
                                                   static_cast<std::int32_t>(ProcessId));
        },
        QStringLiteral("the debug kernel refused"), Error);
}

void TDebuggerMgr::LoadProcess()
{
    if (!IsLoadProcessEnabled()) return;
    const IPtr<TRemoteRunOptions> remote = LoadProcessRemoteOptions();
    TLoadProcessDlg dlg(nullptr, remote.get(), LoadProcessAfterLoad());
    if (ShowModalForm(&dlg, TLoadProcessDlg::HelpContext) != mrOk) return;
    // The choice is remembered only after Load; a cancelled dialog leaves the earlier one in
    // place.
    LoadProcessAfterLoad() = dlg.AfterLoad();
    QString error;
    if (dlg.RemoteLoad()) {
        TProcess* p = StartRemoteProcess(dlg.Debugger(), remote.get(), &error);
        if (!p) {
            // The two-string form of arg fills both places in one pass, so a "%2" inside the path
            // is not mistaken for the place of the error text.
            MessageDlg(sLoadProcessFailed.arg(remote->RemotePath, error), mtError, mbOK);
            return;
        }
        RunAfterLoad(p, AfterLoadCommand(dlg.Debugger()->GetSupportedLoadProcessCommands(), dlg.AfterLoad()));
        return;
    }
    if (!StartProcess(dlg.Debugger(), dlg.ProgramName(), dlg.Parameters(), dlg.WorkingDirectory(), &error))
        MessageDlg(sLoadProcessFailed.arg(dlg.ProgramName(), error), mtError, mbOK);
}

// Turns the position of a choice among the supported commands into the command itself, by counting
// only the bits that are set. If alRun and alDoNotRun are supported but alRunToFirstSource is not,
// index 0 gives alRun and index 1 gives alDoNotRun. An index of -1, or one past the last supported
// command, gives -1.
std::int32_t AfterLoadCommand(std::uint32_t SupportedLoadProcessCommands, std::int32_t Index)
{
    std::int32_t n = 0;
    for (std::int32_t bit = alRun; bit <= alDoNotRun; ++bit) {
        if (!(SupportedLoadProcessCommands & (1u << bit))) continue;
        if (n++ == Index) return bit;
    }
    return -1;
}

void RunAfterLoad(TProcess* Process, std::int32_t Command)
{
    // alDoNotRun and the -1 of a missing choice both end here and leave the process as it is.
    if (!Process || (Command != alRun && Command != alRunToFirstSource)) return;
    auto act = [Command](TProcess* P) {
        // This may run long after the load, so the process is looked up in the manager's list
        // before the pointer is used.
        if (!DebugMgr().Processes().contains(P)) return;
        const IPtr<IDbkProc> proc = P->GetDbkProc();
        if (!proc) return;
        if (Command == alRun) proc->run();
        else proc->runToFirstSource();
    };
    if (Process->State() != psRunning) {
        act(Process);
        return;
    }
    // The first stop of one of its threads, or its end, whichever comes
    // first; either ends the wait.
    auto cookies = std::make_shared<std::pair<int, int>>(0, 0);
    // Each handler has to remove both, yet the second cookie exists only after the second Add. The
    // shared pair lets the first handler see a value filled in after it was made.
    auto done = [cookies] {
        DebugMgr().ThreadStateChanged.Remove(cookies->first);
        DebugMgr().ProcessDestroyed.Remove(cookies->second);
    };
    cookies->first = DebugMgr().ThreadStateChanged.Add([=](Debug::TThread* T, std::int32_t Event) {
        if (Event != tnStopped || !T || T->Process() != Process) return;
        done();
        act(Process);
    });
    cookies->second = DebugMgr().ProcessDestroyed.Add([=](TProcess* Gone) {
        if (Gone == Process) done();
    });
}

TProcess* StartRemoteProcess(TDebugger* Debugger, IOTARemoteRunOptions* Options, QString* Error)
{
    auto fail = [&](const QString& Why) -> TProcess* {
        if (Error) *Error = Why;
        return nullptr;
    };
    if (!Debugger || !DebugMgr().Debuggers().contains(Debugger)) return fail(QStringLiteral("no debugger"));
    if (!Options) return fail(QStringLiteral("no remote run options"));
    // Remote host, path, working directory, launcher or another remote feature.
    constexpr std::uint32_t kRemoteSupport = 0x760;
    // Any one of these bits is enough; a debugger need not have them all.
    if (!(Debugger->GetSupportedLoadProcessCommands() & kRemoteSupport))
        return fail(sRemoteNoSupport.arg(Debugger->GetDisplayableDebuggerName()));
    const IPtr<IOTARemoteRunProfile> profile = Supports<IOTARemoteRunProfile>(Options);
    // Options without the profile interface are treated like an empty profile name and get the
    // same refusal.
    const QString profileName = profile ? profile->GetRemoteProfile() : QString();
    if (profileName.isEmpty()) return fail(sRemoteNoProfile.arg(Options->GetRemoteHost()));
    TProcess* p = DebugMgr().NewProcess(Debugger);
    if (!p) return fail(QStringLiteral("the debugger makes no processes"));
    p->RemoteProfileName = profileName;
    return startOrDrop(
        p,
        [&] {
            // A launcher path may stay in the options while its use is switched off; an empty
            // string is passed then.
            return p->CreateProcess(0, Options->GetRemotePath(),
                                    Options->GetUseRemoteLauncher() ? Options->GetRemoteLauncher() : QString(),
                                    Options->GetRemoteParams(), {}, Options->GetRemoteCWD(), Debugger->GetDebugAs());
        },
        QStringLiteral("the debugger could not start it on '%1'").arg(Options->GetRemoteHost()), Error);
}

void TDebuggerMgr::AttachToProcess()
{
    if (!IsAttachToProcessEnabled()) return;
    TAttachProcessDlg dlg;
    if (ShowModalForm(&dlg, TAttachProcessDlg::HelpContext) != mrOk) return;
    QString error;
    if (!AttachProcess(dlg.Debugger(), dlg.ProcessId(), &error))
        MessageDlg(sAttachFailed.arg(dlg.ProcessId()).arg(error), mtError, mbOK);
}

// --- Inspect ---------------------------------------------------------------------

void TDebuggerMgr::DoInspect(const QString& Expression, const QString& FileName, std::int32_t Line)
{
    if (!CanInspect()) return;
    QString expression = Expression.trimmed();
    if (expression.isEmpty()) {
        if (!InputQuery(QStringLiteral("Inspect"), QStringLiteral("&Expression:"), expression)) return;
        expression = expression.trimmed();
        if (expression.isEmpty()) return;
    }
    // The source-aware handler needs a file name, a line of zero or more and to be set. If one of
    // these is missing the plain handler gets the expression, and with neither handler set nothing
    // happens.
    if (!FileName.isEmpty() && Line >= 0 && OnInspectAtSource)
        OnInspectAtSource(CurrentDebugger(), expression, FileName, Line);
    else if (OnInspect) OnInspect(CurrentDebugger(), expression);
}
