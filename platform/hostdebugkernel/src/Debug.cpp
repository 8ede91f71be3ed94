// Debugger, process and thread bases, and the kernel's notifications.
#include "hostdebugkernel/Debug.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

#include <atomic>

namespace {
// Holds the base behaviour of debuggers, processes and threads, and takes in the kernel's
// notifications about them. TDebuggerKernel updates the process's own lists and passes state
// changes and events on through DebugMgr, whose listeners see the result. A process owns its
// threads and evaluators, while threads point back to it without owning it. Serials start at 1,
// which leaves 0 free to mean no process, as TDbkBreakpoint uses it.
std::atomic<std::uint64_t> gNextProcessSerial{1};
} // namespace

bool IsStoppedState(std::int32_t State)
{
    return State == psStopped || State == psBreakpoint || State == psPaused || State == psException;
}

// --- TDebugger --------------------------------------------------------------

TDebugger::TDebugger() = default;
TDebugger::~TDebugger() = default;

TProcess* TDebugger::NewProcess() { return DebugMgr().NewProcess(this); }

void TDebugger::AddLogStr(const QString& Text, std::int32_t Kind, TProcess* Process)
{
    DebugMgr().AddLogStr(Text, Kind, Process);
}

void TDebugger::PostDebugMessage(std::int32_t Message, TProcess* Process)
{
    DebugMgr().PostDebugMessage(Message, Process);
}

// --- TProcess ---------------------------------------------------------------

TProcess::TProcess(TDebugger* Debugger) : debugger_(Debugger), serial_(gNextProcessSerial++) {}

TProcess::~TProcess()
{
    // Threads point back to this process, so they are destroyed here while its members still
    // exist, and before the kernel's process object is let go.
    threads_.clear();
    dbkProc_ = nullptr;
}

Debug::TThread* TProcess::FindThread(std::uint32_t ThreadId) const
{
    for (const auto& t : threads_)
        if (t->ThreadId() == ThreadId) return t.get();
    return nullptr;
}

IPtr<IDbkProc> TProcess::GetDbkProc()
{
    if (!dbkProcAsked_) {
        // Set before the call, so a nested request during DoGetDbkProc does not recurse. The
        // question is put once: a null answer is remembered, and ForgetDbkProc and ReleaseCallback
        // clear the pointer without resetting the flag.
        dbkProcAsked_ = true;
        dbkProc_ = DoGetDbkProc();
    }
    return dbkProc_;
}

void TProcess::ForgetDbkProc(IDbkProc* Proc)
{
    if (dbkProc_.get() == Proc) dbkProc_ = nullptr;
}

// The debugger's own lock is checked first and spares a kernel call. With no kernel process, or
// when the query fails, the answer is not busy.
bool TProcess::EvaluatorBusy()
{
    if (debugger_ && debugger_->EvaluatorLocked()) return true;
    IPtr<IDbkProc> proc = GetDbkProc();
    DbkBool busy = 0;
    return proc && proc->isEvaluatorBusy(busy) == DBK_OK && busy != 0;
}

QByteArray TProcess::GetBytes(const DbkProcAddr_t& Address, std::int32_t Count)
{
    IPtr<IDbkProc> proc = GetDbkProc();
    if (!proc || Count <= 0) return {};
    QByteArray buf(Count, '\0');
    std::int32_t read = 0;
    if (proc->getMem(Address, Count, buf.data(), read) != DBK_OK || read <= 0) return {};
    // A partial read gives a shorter array, so callers must check its size: 10 bytes read out of
    // 16 requested return 10. The minimum guards against a reported count above the request.
    buf.truncate(std::min(read, Count));
    return buf;
}

void TProcess::ReleaseCallback() { dbkProc_ = nullptr; }

bool TProcess::CreateProcess(std::uint32_t, const QString&, const QString&, const QString&, const QStringList&,
                             const QString&, std::int32_t)
{
    return false;
}

void TProcess::Started() {}

QString TProcess::GetFileName(void*, std::int32_t) { return {}; }
void TProcess::SetFileName(void*, std::int32_t, const QString&) {}

TThreadClass TProcess::DoGetThreadClass()
{
    // The factory returns a bare pointer, and ntfyNewThread takes ownership of it.
    return [](std::uint32_t id, TProcess* p) -> Debug::TThread* { return new TNativeThread(id, p); };
}

void TProcess::DoSetExceptionTracing(bool) {}
void TProcess::DoSetExceptOption() {}
bool TProcess::DoGetSourceIsDebuggable(const QString&) { return false; }
void TProcess::DoGetSourceLines(const QString&, std::int32_t, void*, const TSourceLineCallback&) {}
IPtr<IDbkProc> TProcess::DoGetDbkProc() { return {}; }

// --- Debug::TThread ----------------------------------------------------------------

Debug::TThread::TThread(std::uint32_t ThreadId, TProcess* Process) : threadId_(ThreadId), process_(Process) {}
Debug::TThread::~TThread() = default;

bool Debug::TThread::SetRunToMainBreakpoint(bool& AlreadyInMain)
{
    AlreadyInMain = false;
    return false;
}

bool Debug::TThread::ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value)
{
    const QByteArray b = process_ ? process_->GetBytes(Address, 4) : QByteArray();
    // Anything short of four bytes fails and leaves Value as it was. The bytes are joined lowest
    // first, so 78 56 34 12 gives 0x12345678; the casts to unsigned keep a byte of 80 or more from
    // spreading its sign.
    if (b.size() != 4) return false;
    Value = static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[1])) << 8)
            | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[2])) << 16)
            | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[3])) << 24);
    return true;
}

QString Debug::TThread::InternalGetCallHeader(std::int32_t) { return {}; }

void Debug::TThread::DoHandleNtfy1stChanceException(std::int32_t, const QString&, bool& ShouldStop)
{
    ShouldStop = false;
}

bool Debug::TThread::DoGetContext(TThreadContext& Context)
{
    Context = {};
    Context.CurAddr = DoGetCurAddr();
    return true;
}

bool Debug::TThread::DoSetContext(const TThreadContext&) { return false; }

// --- TEvaluatorClntOps -------------------------------------------------------

void TEvaluatorClntOps::LinkUnitDelta(std::int32_t Id, std::int32_t Change, bool HasSymbols)
{
    if (!process_) return;
    QList<TLinkUnitInfo>& units = process_->linkUnits_;
    // Keeps at most one entry per Id: a Change of 0 removes it, another value updates it or
    // appends a new one. Removing an unknown Id does nothing.
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (units[i].Id != Id) continue;
        if (Change == 0) units.removeAt(i);
        else units[i].HasSymbols = HasSymbols;
        return;
    }
    if (Change != 0) units.append({Id, HasSymbols});
}

// --- TDebuggerKernel --------------------------------------------------------

void TDebuggerKernel::ntfyThread(Debug::TThread* Thread, std::int32_t Event)
{
    if (!Thread) return;
    TDebuggerMgr& mgr = DebugMgr();
    TProcess* p = Thread->Process();
    switch (Event) {
    case tnStopped:
        Thread->SetState(tnStopped);
        if (p) mgr.SetCurrentProcess(p);
        mgr.SetCurrentThread(Thread);
        // The views follow the per-state events; they read the current
        // process and thread set above.
        if (p && !IsStoppedState(p->State())) mgr.SetProcessState(p, psStopped);
        break;
    case tnRunning:
        Thread->SetState(tnRunning);
        // A process already running is left alone, so resuming several threads does not repeat the
        // process event.
        if (p && p->State() != psRunning) mgr.SetProcessState(p, psRunning);
        break;
    default: Thread->SetState(Event); break;
    }
    // Sent last, so listeners find the thread's new state and any process change already in place.
    mgr.ThreadStateChanged.Send(Thread, Event);
}

Debug::TThread* TDebuggerKernel::ntfyNewThread(TProcess* Process, std::uint32_t ThreadId)
{
    if (!Process) return nullptr;
    // A repeated announcement returns the existing thread and sends no second ThreadCreated.
    if (Debug::TThread* known = Process->FindThread(ThreadId)) return known;
    TThreadClass make = Process->DoGetThreadClass();
    Debug::TThread* t = make ? make(ThreadId, Process) : nullptr;
    if (!t) return nullptr;
    // Taking the name out of the map keeps it from going to a later thread that reuses the id.
    if (FutureThreadNames().contains(ThreadId)) t->ThreadName = FutureThreadNames().take(ThreadId);
    Process->threads_.emplace_back(t);
    DebugMgr().ThreadCreated.Send(t);
    return t;
}

void TDebuggerKernel::ntfyThreadGone(TProcess* Process, std::uint32_t ThreadId)
{
    if (!Process) return;
    auto& threads = Process->threads_;
    for (auto it = threads.begin(); it != threads.end(); ++it) {
        if ((*it)->ThreadId() != ThreadId) continue;
        // Holds the thread alive until the function returns, since its address is still compared
        // below. It has left the list by then, so a listener calling FindThread no longer finds
        // it.
        std::unique_ptr<Debug::TThread> gone = std::move(*it);
        threads.erase(it);
        if (Process->exceptionThread_ == gone.get()) Process->exceptionThread_ = nullptr;
        TDebuggerMgr& mgr = DebugMgr();
        if (mgr.CurrentThread() == gone.get()) mgr.SetCurrentThread(nullptr);
        mgr.ThreadDestroyed.Send(Process, ThreadId);
        return;
    }
}

void TDebuggerKernel::ntfyProcGone(TProcess* Process)
{
    if (!Process) return;
    // The terminated state goes out first, before the manager is told that the process is gone.
    DebugMgr().SetProcessState(Process, psTerminated);
    DebugMgr().processGone(Process);
}

TEvaluatorClntOps* TDebuggerKernel::ntfyEvaluatorDelta(TProcess* Process, std::int32_t EvaluatorType,
                                                       std::int32_t Index)
{
    if (!Process) return nullptr;
    Process->evaluators_.push_back(std::make_unique<TEvaluatorClntOps>(Process, EvaluatorType, Index));
    return Process->evaluators_.back().get();
}

void TDebuggerKernel::ntfyProcObjectDeleted(IDbkProc* Proc)
{
    if (!Proc) return;
    TDebuggerMgr& mgr = DebugMgr();
    // Both lists are searched, because a process that has already ended may still hold the kernel
    // object.
    for (const auto& p : mgr.processes_) p->ForgetDbkProc(Proc);
    for (const auto& p : mgr.gone_) p->ForgetDbkProc(Proc);
}

bool TDebuggerKernel::AttachProcess(TProcess* ClientOps, std::uint32_t HostValue, std::int32_t DebugAs,
                                    std::uint64_t KernelHost, const QString& Text, std::int32_t RemotePid)
{
    // Only records the arguments and returns the preset AttachAnswer; nothing is attached here.
    AttachCalls.append({ClientOps, HostValue, DebugAs, KernelHost, Text, RemotePid});
    return AttachAnswer;
}

TDebuggerKernel* DebuggerKernel()
{
    static TDebuggerKernel kernel;
    return &kernel;
}

// Holds names for threads that have not been announced yet, keyed by thread id, until
// ntfyNewThread collects them.
QMap<std::uint32_t, QString>& FutureThreadNames()
{
    static QMap<std::uint32_t, QString> names;
    return names;
}

void TProcess::SetCurrentThread(Debug::TThread* Thread)
{
    // Stores the id and not the pointer, so a destroyed thread leaves nothing dangling; the flag
    // tells no thread apart from a thread with id 0.
    hasCurrentThread_ = Thread != nullptr;
    currentThreadId_ = Thread ? Thread->ThreadId() : 0;
}
