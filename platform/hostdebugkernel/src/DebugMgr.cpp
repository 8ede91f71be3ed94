// The debugger manager: debuggers, processes, current process and thread,
// event log and posted messages.
#include "hostdebugkernel/DebugMgr.h"

#include "hostdebugkernel/Dbkdebugopts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSaveFile>
#include <QStringEncoder>
#include <QThread>

// Keeps the registered debuggers, their processes, the current selection, the event log and the
// visualizers, and announces changes through multicast events. NewProcess makes a process and
// stores it in processes_; processGone moves it to gone_, and ReleaseGoneProcesses destroys it
// later from the event loop. The selection is stored as a process serial and a thread id and
// looked up on each use, so a process that has ended reads as null. Log entries are filtered by
// the process's own options where it has them, while the log length comes from the shared options.
TDebuggerMgr::TDebuggerMgr()
{
    options_.OnChanged.Add([this] {
        // A lower limit also applies to entries already stored. LogListChanged goes out only if
        // some were dropped, and before DebugOptionsChanged.
        const qsizetype before = log_.size();
        trimLog();
        if (log_.size() != before) LogListChanged.Send();
        DebugOptionsChanged.Send();
    });
    kernelOptionsCookie_ = FGlobalDbkDebuggerOptions.OnChanged.Add([this] { DebugOptionsChanged.Send(); });
}

TDebuggerMgr::~TDebuggerMgr()
{
    // The handler captures this manager, so it must be detached from the separate kernel options
    // object before the manager's members go.
    FGlobalDbkDebuggerOptions.OnChanged.Remove(kernelOptionsCookie_);
    for (auto& p : processes_) p->ReleaseCallback();
    processes_.clear();
    gone_.clear();
}

std::int32_t TDebuggerMgr::RegisterDebugger(TDebugger* Debugger)
{
    if (!Debugger) return -1;
    const qsizetype known = debuggers_.indexOf(Debugger);
    // Registering a debugger twice returns its existing index, and null gives -1. An index is only
    // a list position: unregistering an earlier debugger shifts it down.
    if (known >= 0) return static_cast<std::int32_t>(known);
    debuggers_.append(Debugger);
    return static_cast<std::int32_t>(debuggers_.size() - 1);
}

void TDebuggerMgr::UnregisterDebugger(TDebugger* Debugger) { debuggers_.removeAll(Debugger); }

TDebugger* TDebuggerMgr::FindDebugger(const QString& Name) const
{
    for (TDebugger* d : debuggers_)
        if (d->GetDebuggerName().compare(Name, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
}

TProcess* TDebuggerMgr::NewProcess(TDebugger* Debugger)
{
    if (!Debugger) return nullptr;
    TProcessClass make = Debugger->DoGetProcessClass();
    TProcess* p = make ? make(Debugger) : nullptr;
    if (!p) return nullptr;
    // The manager owns the process before ProcessCreated is sent, so handlers can already find it
    // by serial.
    processes_.emplace_back(p);
    ProcessCreated.Send(p);
    // A new process becomes current only when none is; an existing selection stays.
    if (!CurrentProcess()) SetCurrentProcess(p);
    return p;
}

QList<TProcess*> TDebuggerMgr::Processes() const
{
    QList<TProcess*> r;
    for (const auto& p : processes_) r.append(p.get());
    return r;
}

TProcess* TDebuggerMgr::FindProcess(std::uint64_t Serial) const
{
    for (const auto& p : processes_)
        if (p->Serial() == Serial) return p.get();
    // Ended processes are searched too, so a queued message can still reach one until it is
    // released. CurrentProcess looks at live processes only.
    for (const auto& p : gone_)
        if (p->Serial() == Serial) return p.get();
    return nullptr;
}

TProcess* TDebuggerMgr::CurrentProcess() const
{
    for (const auto& p : processes_)
        if (p->Serial() == currentProcess_) return p.get();
    return nullptr;
}

Debug::TThread* TDebuggerMgr::CurrentThread() const
{
    TProcess* p = CurrentProcess();
    return p && hasCurrentThread_ ? p->FindThread(currentThread_) : nullptr;
}

void TDebuggerMgr::SetCurrentProcess(TProcess* Process)
{
    const std::uint64_t serial = Process ? Process->Serial() : 0;
    if (serial == currentProcess_) return;
    currentProcess_ = serial;
    // A thread id has meaning only within its process, so the choice is dropped with the switch.
    // No CurrentThreadChanged is sent for this.
    hasCurrentThread_ = false;
    CurrentProcessChanged.Send(CurrentProcess());
}

void TDebuggerMgr::SetCurrentThread(Debug::TThread* Thread)
{
    // The process switch has to come first because it clears hasCurrentThread_. That also makes a
    // move from thread 7 of one process to thread 7 of another count as a change in the comparison
    // below.
    if (Thread && Thread->Process() && Thread->Process()->Serial() != currentProcess_)
        SetCurrentProcess(Thread->Process());
    const bool has = Thread != nullptr;
    const std::uint32_t id = Thread ? Thread->ThreadId() : 0;
    // The process is told of its thread even when the manager's own selection turns out to be
    // unchanged.
    if (Thread && Thread->Process()) Thread->Process()->SetCurrentThread(Thread);
    if (has == hasCurrentThread_ && id == currentThread_) return;
    hasCurrentThread_ = has;
    currentThread_ = id;
    CurrentThreadChanged.Send(CurrentThread());
}

void TDebuggerMgr::processGone(TProcess* Process)
{
    for (auto it = processes_.begin(); it != processes_.end(); ++it) {
        if (it->get() != Process) continue;
        // From here on the process has no options of its own, so later log entries for it follow
        // the shared ones.
        processOptions_.erase(Process->Serial());
        // Ownership moves to gone_ before the slot is erased, which keeps the pointer valid for
        // the event handlers below and for the caller.
        gone_.push_back(std::move(*it));
        processes_.erase(it);
        // The selection is cleared before ProcessDestroyed is sent, so its handlers no longer see
        // this process as current.
        if (currentProcess_ == Process->Serial()) {
            currentProcess_ = 0;
            hasCurrentThread_ = false;
            CurrentProcessChanged.Send(nullptr);
        }
        ProcessDestroyed.Send(Process);
        // The caller may still be running inside the process object: free
        // it from the event loop, never here.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [this] { ReleaseGoneProcesses(); }, Qt::QueuedConnection);
        return;
    }
}

void TDebuggerMgr::ReleaseGoneProcesses()
{
    // The list is swapped into a local one first, so a process that ends while these are being
    // released is added to a fresh gone_ and not to the vector being walked.
    std::vector<std::unique_ptr<TProcess>> gone;
    gone.swap(gone_);
    for (auto& p : gone) p->ReleaseCallback();
}

void TDebuggerMgr::AddLogStr(const QString& Text, std::int32_t Kind, TProcess* Process, const IPtr<INTALogItem>& Item)
{
    // Per-process options decide only whether the entry is kept; both length checks use the shared
    // options.
    const TDebugMgrOptions& opts =
        (Process && HasProcessOptions(Process)) ? *processOptions_.at(Process->Serial()) : options_;
    if (!opts.ShouldLog(Kind)) return;
    // Without this exit the trim would remove the new entry at once and LogAdded would carry index
    // -1.
    if (options_.EffectiveLogLength() == 0) return; // a log of no entries
    log_.append({Text, Kind, Process ? Process->Serial() : 0, QDateTime::currentDateTime(), Item});
    trimLog();
    LogAdded.Send(static_cast<std::int32_t>(log_.size() - 1));
    LogListChanged.Send();
}

void TDebuggerMgr::trimLog()
{
    const std::int32_t limit = options_.EffectiveLogLength();
    // A negative limit means no trimming. With a limit of 100 and 103 entries, the three oldest
    // are removed and logDropped_ grows by 3.
    if (limit < 0 || log_.size() <= limit) return;
    logDropped_ += static_cast<std::uint64_t>(log_.size() - limit);
    log_.remove(0, log_.size() - limit);
}

void TDebuggerMgr::ClearLog()
{
    log_.clear();
    // Clearing raises the generation but leaves logDropped_ alone, so that counter covers only
    // entries trimmed for length.
    ++logGeneration_;
    LogCleared.Send();
    LogListChanged.Send();
}

bool TDebuggerMgr::SaveLogToFile(const QString& FileName, const QString& EncodingName, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    std::optional<QStringConverter::Encoding> enc =
        QStringConverter::encodingForName(EncodingName.toLatin1().constData());
    // An encoding name that Qt does not recognise falls back to UTF-8 and is not reported as an
    // error.
    if (!enc) enc = QStringConverter::Utf8;
    QStringEncoder encoder(*enc);
    QByteArray bytes;
    for (const TDebugLogEntry& e : log_) {
        bytes += encoder.encode(e.Text);
        bytes += encoder.encode(QStringLiteral("\n"));
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing log file as it was.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

// Null selects the shared options. The first call for a process creates a private copy of them,
// and later changes to the shared set no longer reach that process's filter. Merely asking
// therefore makes HasProcessOptions true.
TDebugMgrOptions& TDebuggerMgr::FindProcessOptions(TProcess* Process)
{
    if (!Process) return options_;
    auto& slot = processOptions_[Process->Serial()];
    if (!slot) {
        slot = std::make_unique<TDebugMgrOptions>();
        // The values are copied before the handler is attached, so creating the copy does not
        // announce an option change.
        slot->Assign(options_);
        slot->OnChanged.Add([this] { DebugOptionsChanged.Send(); });
    }
    return *slot;
}

bool TDebuggerMgr::HasProcessOptions(TProcess* Process) const
{
    return Process && processOptions_.count(Process->Serial()) != 0;
}

TMulticastEvent<TProcess*>& TDebuggerMgr::GetProcessEvent(std::int32_t State)
{
    auto& slot = processEvents_[State];
    // Each event sits behind its own pointer, so a returned reference stays valid when events for
    // other states are added.
    if (!slot) slot = std::make_unique<TMulticastEvent<TProcess*>>();
    return *slot;
}

void TDebuggerMgr::SetProcessState(TProcess* Process, std::int32_t State)
{
    if (!Process) return;
    Process->SetState(State);
    GetProcessEvent(State).Send(Process);
}

void TDebuggerMgr::PostDebugMessage(std::int32_t Message, TProcess* Process)
{
    // The serial is captured instead of the pointer, because the process may be destroyed before
    // the queued call runs; the message then arrives with a null process.
    const std::uint64_t serial = Process ? Process->Serial() : 0;
    auto deliver = [this, Message, serial] {
        TProcess* p = serial ? FindProcess(serial) : nullptr;
        DebugMessage.Send(Message, p);
    };
    QCoreApplication* app = QCoreApplication::instance();
    // With an application object, delivery waits for the event loop, even when posted from the
    // main thread. Without one, handlers run before this method returns.
    if (app) QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
    else deliver();
}

TDebuggerMgr& DebugMgr()
{
    static TDebuggerMgr mgr;
    return mgr;
}

// --- Visualizers --------------------------------------------------------------

namespace {
bool listsType(const QStringList& Types, const QString& TypeName)
{
    const QString t = TypeName.trimmed();
    // Type names match whole and without regard to case; a blank name matches nothing, even if a
    // list contains an empty entry.
    return !t.isEmpty() && Types.contains(t, Qt::CaseInsensitive);
}
} // namespace

std::int32_t TDebuggerMgr::RegisterValueReplacer(const TValueReplacer& Replacer)
{
    // Replacers and external viewers draw cookies from the same counter, so a cookie from one list
    // never matches an entry in the other.
    replacers_[++lastVisualizer_] = Replacer;
    VisualizerListChanged.Send();
    return lastVisualizer_;
}

void TDebuggerMgr::UnregisterValueReplacer(std::int32_t Cookie)
{
    if (replacers_.erase(Cookie)) VisualizerListChanged.Send();
}

bool TDebuggerMgr::HasValueReplacer(const QString& TypeName) const
{
    for (const auto& [cookie, r] : replacers_)
        if (listsType(r.Types, TypeName) && r.Replace) return true;
    return false;
}

QString TDebuggerMgr::GetReplacementValue(const QString& Expression, const QString& TypeName,
                                          const QString& Value) const
{
    for (const auto& [cookie, r] : replacers_)
        if (listsType(r.Types, TypeName) && r.Replace) return r.Replace(Expression, TypeName, Value);
    return Value;
}

std::int32_t TDebuggerMgr::RegisterExternalViewer(const QStringList& Types, const QString& Name)
{
    viewers_[++lastVisualizer_] = {Types, Name};
    VisualizerListChanged.Send();
    return lastVisualizer_;
}

void TDebuggerMgr::UnregisterExternalViewer(std::int32_t Cookie)
{
    if (viewers_.erase(Cookie)) VisualizerListChanged.Send();
}

std::int32_t TDebuggerMgr::GetExternalViewerVisualizerForTypeCount(const QString& TypeName) const
{
    return static_cast<std::int32_t>(ExternalViewerNames(TypeName).size());
}

QStringList TDebuggerMgr::ExternalViewerNames(const QString& TypeName) const
{
    QStringList names;
    for (const auto& [cookie, v] : viewers_)
        if (listsType(v.Types, TypeName)) names << v.Name;
    return names;
}

void TDebuggerMgr::AddWatch(const QString& Expression)
{
    // Blank expressions are ignored, but others are stored untrimmed and may repeat.
    if (!Expression.trimmed().isEmpty()) watches_ << Expression;
}

// --- process commands, inspecting and the locals service ------------------------

TDebugger* TDebuggerMgr::CurrentDebugger() const
{
    TProcess* p = CurrentProcess();
    return p ? p->Debugger() : nullptr;
}

std::uint32_t TDebuggerMgr::GetSupportedDebugCommandsForProcess(TProcess* Process) const
{
    return Process ? Process->GetSupportedDebugCommands() : 0;
}

std::uint32_t TDebuggerMgr::GetEnabledDebugCommandsForProcess(TProcess* Process) const
{
    // Masking with the supported set keeps out a command that a process reports as enabled but
    // does not support.
    return Process ? Process->GetSupportedDebugCommands() & Process->GetEnabledDebugCommands() : 0;
}

void TDebuggerMgr::Pause()
{
    TProcess* p = CurrentProcess();
    // The pdc constants are bit positions, hence the shift. Pause, Reset and Detach do nothing
    // when their bit is clear or no process is current.
    if (p && (GetEnabledDebugCommandsForProcess(p) & (1u << pdcPause))) p->Pause();
}

void TDebuggerMgr::Reset()
{
    TProcess* p = CurrentProcess();
    if (p && (GetEnabledDebugCommandsForProcess(p) & (1u << pdcReset))) p->Reset();
}

void TDebuggerMgr::Detach()
{
    TProcess* p = CurrentProcess();
    if (p && (GetEnabledDebugCommandsForProcess(p) & (1u << pdcDetach))) p->Detach();
}

bool TDebuggerMgr::InspectingSupported() const
{
    if (OnInspectInspector) return true;
    bool can = false;
    // Without an inspector hook, the OnCanInspect hook is asked with a null argument; the answer
    // stays false if it sets nothing.
    if (OnCanInspect) OnCanInspect(nullptr, can);
    return can;
}

bool TDebuggerMgr::CanInspect() const
{
    TProcess* p = CurrentProcess();
    return p && IsStoppedState(p->State()) && !p->EvaluatorBusy();
}

namespace {

// The locals service over the host's locals-inspector hook.
class TLocalsService final : public TInterfacedObject, public IOTADebuggerLocalVariables {
public:
    KX_INTERFACES(IOTADebuggerLocalVariables)
    TOTAEvaluateResult CreateLocalsInspector(IPtr<IOTAExpressionInspector>& Inspector, std::int32_t Frame) override
    {
        Inspector = nullptr;
        // The hook is tested again on each call, since it may have been cleared after the service
        // object was handed out.
        if (!OnCreateLocalsInspector) return erError;
        return OnCreateLocalsInspector(Inspector, Frame);
    }
};

} // namespace

IPtr<IOTADebuggerLocalVariables> TDebuggerMgr::GetLocalVariables()
{
    if (!CurrentDebugger() || !OnCreateLocalsInspector) return {};
    return IPtr<IOTADebuggerLocalVariables>(new TLocalsService);
}

// --- module-load breakpoints -------------------------------------------------

void TDebuggerMgr::AddModuleLoadBreakpoint(const QString& ModuleName)
{
    if (ModuleName.isEmpty()) return;
    for (TDebugger* d : debuggers_)
        if (d->SupportsModuleLoadBreakpoints() && !d->HasModuleLoadBreakpoint(ModuleName))
            d->ToggleModuleLoadBreakpoint(ModuleName);
}

void TDebuggerMgr::RemoveModuleLoadBreakpoint(const QString& ModuleName)
{
    for (TDebugger* d : debuggers_)
        if (d->SupportsModuleLoadBreakpoints() && d->HasModuleLoadBreakpoint(ModuleName))
            d->ToggleModuleLoadBreakpoint(ModuleName);
}

QString TDebuggerMgr::GetAddModuleFilters() const
{
    QStringList filters;
    for (TDebugger* d : debuggers_) {
        const QString f = d->GetAddModuleFilter();
        // Identical filters are listed once. Two debuggers that both return "A|*.a" give
        // "A|*.a|All files (*)|*".
        if (!f.isEmpty() && !filters.contains(f)) filters << f;
    }
    filters << QStringLiteral("All files (*)|*");
    return filters.join(QLatin1Char('|'));
}
