// The Linux family's process object: starts the debuggee through the
// engine's factory, turns the debug session's listener calls into host
// notifications, and hands the host the kernel wrapper.
#include "linuxdebugview/LinuxDebugger.h"

#include "LinuxDebugViewLog.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/RemoteProfileIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "linuxdebugview/LinuxThread.h"
#include "loom/Dialogs.h"
#include "nativedebugengine/GDBProcessManager.h"
#include "nativedebugview/GdbDbkWrapper.h"
#include "rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <mutex>

// The debug session's listener: forwards to the process while it lives.
// InternalError and ProcessRestart arrive on the session's output thread.
class TLinuxProcessListener final : public TInterfacedObject, public IGDBProcessListener {
public:
    KX_INTERFACES(IGDBProcessListener)
    explicit TLinuxProcessListener(TLinuxProcess* Process) : process_(Process) {}
    // Takes the same mutex that InternalError and ProcessRestart hold during their calls into the
    // process, so it waits for one in progress to finish. Events that arrive afterwards find a
    // null pointer and do nothing.
    void Detach()
    {
        std::lock_guard g(m_);
        process_ = nullptr;
    }

    void ProcessPaused(std::int32_t Id) override
    {
        if (auto* p = get()) p->ProcessPaused(Id);
    }
    void ProcessResumed(std::int32_t Id) override
    {
        if (auto* p = get()) p->ProcessResumed(Id);
    }
    void ProcessExited(std::int32_t Code, const QString& Signal) override
    {
        if (auto* p = get()) p->ProcessExited(Code, Signal);
    }
    void ThreadCreated(std::int32_t Id) override
    {
        if (auto* p = get()) p->ThreadCreated(Id);
    }
    void ThreadExited(std::int32_t Id) override
    {
        if (auto* p = get()) p->ThreadExited(Id);
    }
    void ModuleLoaded(const TGDBModule& M) override
    {
        if (auto* p = get()) p->ModuleLoaded(M);
    }
    void ModuleUnLoaded(const TGDBModule& M) override
    {
        if (auto* p = get()) p->ModuleUnLoaded(M);
    }
    void SignalReceived(bool& ShouldStop, std::int32_t Id, const TGDBException& E) override
    {
        if (auto* p = get()) p->SignalReceived(ShouldStop, Id, E);
    }
    void ExceptionRaised(bool& ShouldStop, std::int32_t Id, const TGDBException& E) override
    {
        if (auto* p = get()) p->ExceptionRaised(ShouldStop, Id, E);
    }
    void LogEvent(const TGDBLogEvent& E) override
    {
        if (auto* p = get()) p->LogEvent(E);
    }
    void InternalError(const QString& Message) override
    {
        // Unlike the calls that go through get(), this one keeps the lock for the whole call. It
        // comes from the output thread, so the process destructor must not get past Detach while
        // process_ is in use here.
        std::lock_guard g(m_);
        if (process_) process_->InternalError(Message);
    }
    void FatalError() override
    {
        if (auto* p = get()) p->FatalError();
    }
    void ProcessRestart() override
    {
        std::lock_guard g(m_);
        if (process_) process_->ProcessRestart();
    }

private:
    // The lock covers only the read of the pointer; the forwarded call runs without it. The mutex
    // is not recursive, so a callback that ended in Detach on the same thread would otherwise
    // block on itself.
    TLinuxProcess* get()
    {
        std::lock_guard g(m_);
        return process_;
    }
    std::mutex m_;
    TLinuxProcess* process_;
};

// Cuts after whichever separator comes last, so "C:\src/a.pas" gives "a.pas". With no separator
// both searches yield -1 and the whole string comes back; a trailing separator gives an empty
// name.
QString FileNameOnly(const QString& Path)
{
    const qsizetype at = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(at + 1);
}

// Null when the module services, the project group or the active project is absent; the callers
// here treat that as having no project rather than as an error.
IPtr<IOTAProject> ActiveHostProject()
{
    auto ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    IPtr<IOTAProjectGroup> group = ms ? ms->MainProjectGroup() : nullptr;
    return group ? group->GetActiveProject() : nullptr;
}

// --- TLinuxProcess ------------------------------------------------------------

TLinuxProcess::TLinuxProcess(TDebugger* Debugger) : TNativeProcess(Debugger), listener_(new TLinuxProcessListener(this))
{}

TLinuxProcess::~TLinuxProcess()
{
    // The catches are released while FGDBProcess is still set. The listener is detached before the
    // session reference is dropped, so events sent during the session's teardown no longer reach a
    // half-destroyed process.
    releaseModuleLoadCatches();
    listener_->Detach();
    FGDBProcess = nullptr;
}

IPtr<IGDBProcessListener> TLinuxProcess::Listener() const { return IPtr<IGDBProcessListener>(listener_.get()); }

// Once the session is dropped, the null checks in the other methods take over: GetFileName then
// answers an empty string and DoGetDbkProc null.
void TLinuxProcess::ReleaseCallback()
{
    releaseModuleLoadCatches();
    FGDBProcess = nullptr;
    FDummyEvalCallback = nullptr;
    TNativeProcess::ReleaseCallback();
}

TThreadClass TLinuxProcess::DoGetThreadClass()
{
    // The result is a factory, not a thread: calling it allocates a new TLinux64Thread, whose
    // ownership passes to the caller.
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TLinux64Thread(Id, P); };
}

void TLinuxProcess::DoSetExceptOption()
{
    if (!FGDBProcess || !Debugger()) return;
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(Debugger()->GetOsExceptionType());
    // The last argument is the negated ownership flag, so a signal that the debugger keeps for
    // itself goes to the engine as false.
    for (const TExceptionRange& r : list) FGDBProcess->SetOsException(r.Name, r.Stop, !r.DebuggerOwned);
}

void TLinuxProcess::DoGetSourceLines(const QString& FileName, std::int32_t FromLine, void* Context,
                                     const TSourceLineCallback& Callback)
{
    if (!FGDBProcess || !Callback) return;
    TIntegerArray lines;
    FGDBProcess->GetSourceLines(FileNameOnly(FileName), lines);
    for (std::int32_t line : lines)
        if (line >= FromLine && !Callback(Context, line)) return;
}

QString TLinuxProcess::GetFileName(void*, std::int32_t Index)
{
    return FGDBProcess ? FGDBProcess->GetFileName(Index) : QString();
}

void TLinuxProcess::SetFileName(void*, std::int32_t Index, const QString& Name)
{
    if (FGDBProcess) FGDBProcess->SetFileName(Index, Name);
}

IPtr<IDbkProc> TLinuxProcess::DoGetDbkProc()
{
    if (!FGDBProcess) return nullptr;
    const TLinuxProcessKind k = Kind();
    // A call here builds a fresh wrapper around the same session; the Kind() values tell the
    // kernel how to treat addresses and threads of this target.
    return IPtr<IDbkProc>(new TDbkProcWrapper(FGDBProcess, static_cast<std::uint32_t>(FGDBProcess->GetPid()),
                                              k.ProcType, k.DebugAs, 1, k.AddrForm, k.ThreadType));
}

// Only a DebugAs of 9 picks the 64-bit pair. Any other value falls through to the 32-bit pair, so
// no value is rejected.
void TLinuxProcess::EngineTarget(std::int32_t DebugAs, TGDBCPU& Cpu, QString& Platform) const
{
    if (DebugAs == 9) {
        Cpu = gcAMD64;
        Platform = QStringLiteral("Linux64");
    } else {
        Cpu = gcIA32;
        Platform = QStringLiteral("Linux32");
    }
}

bool TLinuxProcess::CreateProcess(std::uint32_t, const QString& ExeName, const QString& Launcher, const QString& Params,
                                  const QStringList& Environment, const QString& WorkDir, std::int32_t DebugAs)
{
    const IPtr<IOTAProject> project = ActiveHostProject();
    const auto custom = Supports<ICustomProject>(project);
    // C++ is chosen only when the active project reports that personality. No project, or a
    // project of another personality, means Pascal, and ModuleLoaded later picks its evaluator by
    // what the session reports.
    const TGDBLanguage language = custom && custom->GetPersonality() == sCorvanePersonality ? glCPP : glPascal;
    TGDBCPU cpu = gcAMD64;
    QString platform;
    EngineTarget(DebugAs, cpu, platform);
    FGDBProcess = StartSession(ExeName, Launcher, Params, Environment, WorkDir, language, cpu, platform);
    // A failed start leaves ExeName and ProcessId as they were, so the views do not show a process
    // that never ran.
    if (!FGDBProcess) return false;
    if (RunsToEntryPoint()) FGDBProcess->RunToEntryPoint();
    // What the process views show of it.
    TProcess::ExeName = ExeName;
    // AddExecutableModule depends on this id and on ExeName: it adds nothing while the name is
    // empty, and the local base lookup answers 0 for an id of zero or less.
    ProcessId = FGDBProcess->GetPid();
    return true;
}

IPtr<IGDBProcess> TLinuxProcess::StartSession(const QString& ExeName, const QString& Launcher, const QString& Params,
                                              const QStringList& Environment, const QString& WorkDir,
                                              TGDBLanguage Language, TGDBCPU Cpu, const QString& Platform)
{
    if (Launcher.isEmpty())
        return TGDBProcessManager::CreateProcess(Listener(), ExeName, Params, WorkDir, RemoteProfileName, Platform,
                                                 Language, Cpu, QString());
    // With a launcher the console program runs it on the remote machine
    // first; the debug session then takes that prepared command.
    int remoteId = 0;
    auto services = Supports<IOTARemoteProfileServices>(KestrixIDEServices());
    const OTAProfile profile = ActiveHostProject() && services ? services->GetProfile(RemoteProfileName) : nullptr;
    if (profile) {
        const QString console = services->ExpandPath(profile, QStringLiteral("$(Outrider)/outriderconsole"), nullptr);
        QString error;
        // Run reports failure through its result and fills the error text. Throwing here keeps a
        // debug session from being created for a command that was never prepared, and the
        // exception passes on through CreateProcess.
        if (!services->Run(profile, console, QString(), QString(), Launcher, WorkDir, Environment, QString(), error,
                           remoteId, nullptr))
            throw EDbkError(error);
    }
    return TGDBProcessManager::CreateProcess(Listener(), ExeName, Params, WorkDir, RemoteProfileName, Platform,
                                             Language, Cpu, remoteId);
}

// Finds the lowest start address among the mappings of one file, since a loaded module usually
// occupies several lines, one for each segment. Returns 0 when the path is empty or no line
// matches.
std::uint64_t MappedBase(const QByteArray& Maps, const QString& CanonicalPath)
{
    if (CanonicalPath.isEmpty()) return 0;
    // The maps text is raw bytes in the file system's encoding, so the path is encoded once and
    // compared as bytes instead of decoding the lines.
    const QByteArray want = QFile::encodeName(CanonicalPath);
    std::uint64_t lowest = 0;
    for (const QByteArray& line : Maps.split('\n')) {
        // "start-end perms offset dev inode   path"; the path may hold blanks.
        const QList<QByteArray> f = line.split(' ');
        // Drops the empty piece after the final newline and lines that are too short. Repeated
        // blanks count as empty pieces here, so a line without a path can still pass and is caught
        // further down.
        if (f.size() < 6) continue;
        qsizetype at = 0;
        int field = 0;
        // Steps over five runs of blanks so that the offset lands on the first byte of the path.
        // For "10-20 r-xp 0 08:01 5    /x y" it stops at the slash, and the blank inside the path
        // survives.
        while (field < 5 && at < line.size()) {
            at = line.indexOf(' ', at);
            if (at < 0) break;
            while (at < line.size() && line[at] == ' ') ++at;
            ++field;
        }
        // The offset is -1 when a blank was missing and equals the line's size when only padding
        // followed the inode; neither leaves a path to compare.
        if (field < 5 || at <= 0 || at >= line.size()) continue;
        // The match is exact, so a mapping that the kernel marks with " (deleted)" after the path
        // does not count.
        if (line.mid(at) != want) continue;
        const qsizetype dash = f[0].indexOf('-');
        if (dash <= 0) continue;
        bool ok = false;
        const std::uint64_t start = f[0].left(dash).toULongLong(&ok, 16);
        // Zero doubles as "nothing found yet", which is why it is tested before the comparison;
        // otherwise no address could ever be lower.
        if (ok && (lowest == 0 || start < lowest)) lowest = start;
    }
    return lowest;
}

namespace {
// A module's load base as the local kernel maps it (0 for remote sessions
// or when the file is not found in the maps).
std::uint64_t localModuleBase(std::int64_t Pid, const QString& RemoteProfile, const QString& Path)
{
    // The local /proc says nothing about a remote process, and the same number could belong to an
    // unrelated process on this machine.
    if (Pid <= 0 || !RemoteProfile.isEmpty() || Path.isEmpty()) return 0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(Pid));
    if (!maps.open(QIODevice::ReadOnly)) return 0;
    QString local = Path;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The kernel lists the real file, so symbolic links must be resolved first: a library opened
    // through a versioned link would otherwise never match. A missing file gives an empty path,
    // which MappedBase answers with 0.
    return MappedBase(maps.readAll(), QFileInfo(local).canonicalFilePath());
}
} // namespace

// Called from Started and from ModuleLoaded, so whichever comes first adds the module; the lookup
// by its fixed id turns the later calls into no-ops.
void TLinuxProcess::AddExecutableModule()
{
    // gdb tells of the libraries, not of the executable: it is the first module.
    if (ExeName.isEmpty() || FindModule(kExecutableModuleId)) return;
    auto m = std::make_unique<TLinuxProcessModule>();
    m->Id = kExecutableModuleId;
    m->ModulePath = ExeName;
    m->ModulePath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    m->ModuleName = FileNameOnly(ExeName);
    m->BaseAddress = localModuleBase(ProcessId, RemoteProfileName, ExeName);
    AddModule(std::move(m));
}

void TLinuxProcess::Started()
{
    // Must be set before the replay below, because ProcessPaused only stores the thread id while
    // this is false. The executable's module and the load breakpoints also come first, so the host
    // has them at the first stop. An id of -1 means that no early stop was kept.
    FStarted = true;
    AddExecutableModule();
    SyncModuleLoadBreakpoints();
    if (FStartThreadId != -1) ProcessPaused(FStartThreadId);
}

// --- listener side --------------------------------------------------------------

void TLinuxProcess::ProcessPaused(std::int32_t ThreadId)
{
    if (!FStarted) {
        FStartThreadId = ThreadId; // kept: a second early stop overwrites the first
        return;
    }
    // Once a restart has been flagged, stops are no longer passed on to the host.
    if (FRestart.load()) return;
    // A stop on a thread the host was not told of yet makes it known, so
    // that the stop is never lost.
    Debug::TThread* t = DebuggerKernel()->ntfyNewThread(this, static_cast<std::uint32_t>(ThreadId));
    // Captions, kernel bindings and the stop position are filled in before the host hears of the
    // stop, so that they are there when it reacts.
    DescribeThreads(t);
    DebuggerKernel()->ntfyThread(t, tnStopped);
}

std::uint32_t TLinuxProcess::DoGetSupportedDebugCommands()
{
    return (1u << pdcRunUntilReturn) | (1u << pdcPause) | (1u << pdcReset) | (1u << pdcDetach);
}

// The bits are numbered by command, as in the supported set. A running process gets Reset, Detach
// and Pause; a stopped one loses Pause and gains Run Until Return once DescribeThreads has bound
// its current thread.
std::uint32_t TLinuxProcess::DoGetEnabledDebugCommands()
{
    if (!KernelLinked() || !FStarted || State() == psTerminated || State() == psNotStarted) return 0;
    std::uint32_t on = (1u << pdcReset) | (1u << pdcDetach);
    if (State() == psRunning || State() == psStepping) on |= 1u << pdcPause;
    // Run Until Return: a stopped thread the kernel knows steps out of its function.
    const Debug::TThread* t = CurrentThread();
    if (IsStoppedState(State()) && t && t->DbkThread) on |= 1u << pdcRunUntilReturn;
    return on;
}

// Without a kernel link or a kernel process the command is silently dropped. DoReset and DoDetach
// follow the same pattern.
void TLinuxProcess::DoPause()
{
    if (IPtr<IDbkProc> p = KernelLinked() ? GetDbkProc() : nullptr) p->stop();
}

void TLinuxProcess::DoReset()
{
    if (IPtr<IDbkProc> p = KernelLinked() ? GetDbkProc() : nullptr) p->terminate(0);
}

void TLinuxProcess::DoDetach()
{
    if (IPtr<IDbkProc> p = KernelLinked() ? GetDbkProc() : nullptr) p->detach();
}

void TLinuxProcess::DescribeThreads(Debug::TThread* Stopped)
{
    if (!FGDBProcess) return;
    // The front end's thread names (one refresh answers them all); the
    // stopped thread's position.
    // The host binds its threads to the kernel's (the locals and watches
    // inspect through them).
    IPtr<IDbkProc> proc = KernelLinked() ? GetDbkProc() : nullptr;
    for (const auto& t : Threads()) {
        // Only threads that are still unbound are looked up, so an existing binding is kept from
        // one stop to the next.
        if (proc && !t->DbkThread) proc->getThread(t->ThreadId(), t->DbkThread);
        const IPtr<IGDBThread> g = FGDBProcess->GetThread(static_cast<std::int32_t>(t->ThreadId()));
        // A thread that the engine does not know keeps the caption it had.
        if (g) t->CaptionText = g->GetName();
    }
    if (!Stopped) return;
    if (const IPtr<IGDBThread> g = FGDBProcess->GetThread(static_cast<std::int32_t>(Stopped->ThreadId()))) {
        const TGDBLocation at = g->GetCurrentLocation();
        Stopped->SourceFile = at.Source;
        Stopped->SourceLine = at.Line;
        // Address 0 counts as no position and leaves the text empty; 4198400 would show as
        // "0x401000".
        Stopped->LocationText = at.Address ? QStringLiteral("0x%1").arg(at.Address, 0, 16) : QString();
    }
}

void TLinuxProcess::ProcessResumed(std::int32_t ThreadId)
{
    DebuggerKernel()->ntfyThread(FindThread(static_cast<std::uint32_t>(ThreadId)), tnRunning);
}

void TLinuxProcess::ProcessExited(std::int32_t, const QString&)
{
    // Fetched before the process is reported gone, and held by this reference, because the last
    // notification below still needs the kernel object.
    IPtr<IDbkProc> proc = KernelLinked() ? GetDbkProc() : nullptr;
    DebuggerKernel()->ntfyProcGone(this);
    DeleteAllLinkUnit();
    if (proc) DebuggerKernel()->ntfyProcObjectDeleted(proc.get());
}

void TLinuxProcess::ThreadCreated(std::int32_t ThreadId)
{
    Debug::TThread* t = DebuggerKernel()->ntfyNewThread(this, static_cast<std::uint32_t>(ThreadId));
    DebuggerKernel()->ntfyThread(t, tnCreated);
}

void TLinuxProcess::ThreadExited(std::int32_t ThreadId)
{
    try {
        // Exits of threads that the host does not have are passed over.
        if (FindThread(static_cast<std::uint32_t>(ThreadId)))
            DebuggerKernel()->ntfyThreadGone(this, static_cast<std::uint32_t>(ThreadId));
    } catch (...) {
        qCWarning(lcLinuxDebugView, "Reporting a thread's exit failed: %s", qUtf8Printable(currentExceptionText()));
        // never raised to the engine
    }
}

void TLinuxProcess::ModuleLoaded(const TGDBModule& Module)
{
    if (!KernelLinked()) return;
    // The evaluator callback is made on the first module and then reused; until it exists,
    // ModuleUnLoaded has nothing to withdraw and returns early.
    if (!FDummyEvalCallback) {
        const bool pascal = FGDBProcess && FGDBProcess->GetEvaluator() == glPascal;
        FDummyEvalCallback = DebuggerKernel()->ntfyEvaluatorDelta(this, pascal ? 9 : 16, -1);
    }
    const bool symbols = !Module.SymPath.isEmpty();
    if (FDummyEvalCallback) FDummyEvalCallback->LinkUnitDelta(Module.Id, -1, symbols);
    // Library events can come before Started, so the executable is added here too and keeps its
    // place as first module.
    AddExecutableModule();
    // A repeated report of the same id adds no second module, although the link unit notice and
    // the log line are still sent.
    if (!FindModule(Module.Id)) {
        auto m = std::make_unique<TLinuxProcessModule>();
        m->Id = Module.Id;
        m->ModuleName = Module.Name;
        m->ModulePath = Module.Path;
        m->SymbolFileName = Module.SymPath;
        m->Status = symbols;
        const std::uint64_t mapped = localModuleBase(ProcessId, RemoteProfileName, Module.Path);
        // The address read from the local maps wins; the engine's own figure is the fallback for
        // remote sessions and for files not found there.
        m->BaseAddress = mapped ? mapped : Module.BaseAddress;
        AddModule(std::move(m));
    }
    if (Debugger())
        Debugger()->AddLogStr(sLogViewModLoad.arg(Module.Name, symbols ? sLogViewHasDebugInfo : sLogViewnoDebugInfo,
                                                  AddrToString(GetNativeProcAddr(Module.BaseAddress, Kind().ProcType))),
                              kLogKindModuleLoad, this);
}

void TLinuxProcess::ModuleUnLoaded(const TGDBModule& Module)
{
    if (!KernelLinked() || !FDummyEvalCallback) return;
    // The middle argument tells the two cases apart: ModuleLoaded passes -1, while this call and
    // DeleteAllLinkUnit pass 0.
    FDummyEvalCallback->LinkUnitDelta(Module.Id, 0, false);
    RemoveModule(FindModule(Module.Id));
    if (Debugger()) Debugger()->AddLogStr(sLogViewModUnload.arg(Module.Name), kLogKindModuleUnload, this);
}

void TLinuxProcess::DeleteAllLinkUnit()
{
    RemoveAllModules();
    if (!FDummyEvalCallback) return;
    const QList<TLinkUnitInfo> units = LinkUnits();
    // Works from a local copy of the list and from its end, so units that disappear as a result of
    // the notice cannot shift those still to be visited.
    for (qsizetype i = units.size() - 1; i >= 0; --i) FDummyEvalCallback->LinkUnitDelta(units[i].Id, 0, false);
}

void TLinuxProcess::SignalReceived(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& Signal)
{
    // The thread is made known when the engine reports it here first.
    if (auto* t =
            dynamic_cast<TLinuxThread*>(DebuggerKernel()->ntfyNewThread(this, static_cast<std::uint32_t>(ThreadId))))
        t->DoHandleNotifySignalReceived(ShouldStop, Signal);
}

void TLinuxProcess::ExceptionRaised(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& Exception)
{
    if (auto* t =
            dynamic_cast<TLinuxThread*>(DebuggerKernel()->ntfyNewThread(this, static_cast<std::uint32_t>(ThreadId))))
        t->DoHandleNotifyExceptionRaised(ShouldStop, Exception);
}

void TLinuxProcess::LogEvent(const TGDBLogEvent& Event)
{
    // Output that arrives before Started, or without a kernel link, is dropped rather than kept
    // for later.
    if (KernelLinked() && FStarted && Debugger()) Debugger()->AddLogStr(Event.Data, kLogKindDefault, this);
}

void TLinuxProcess::InternalError(const QString& Message)
{
    // Arrives on the session's output thread: the box belongs to the main thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The queued call returns at once, so the listener's lock is held only briefly. The lambda
    // copies the message and does not capture the process, which may be gone by the time the box
    // opens.
    QMetaObject::invokeMethod(
        app, [Message] { MessageDlg(Message, mtInformation, mbOK); }, Qt::QueuedConnection);
}

void TLinuxProcess::FatalError()
{
    // The box is modal, so the debugger gets its message only after the user has closed it.
    MessageDlg(sDebuggerFatalError, mtError, mbOK);
    if (Debugger()) Debugger()->PostDebugMessage(7, this);
}

// Set on the session's output thread and read in ProcessPaused, hence the atomic flag.
void TLinuxProcess::ProcessRestart() { FRestart = true; }
