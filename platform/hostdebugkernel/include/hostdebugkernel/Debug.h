// The host's debugger framework: debugger, process and thread bases whose
// virtual slots a debugger package overrides, and the kernel that the
// debuggers notify of threads, processes and evaluators.
#pragma once

#include "hostdebugkernel/Dbk.h"
#include "hostdebugkernel/Dbkdebugopts.h"
#include "hostdebugkernel/ProcessModules.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDebugger;
class TProcess;
// The Debug unit's thread (the class library's TThread is rtl's).
namespace Debug {
class TThread;
}

// Process states as the views read them: 3, 4, 5 and 7 count as stopped,
// 1 and 2 as running.
enum TProcessState : std::int32_t {
    psNotStarted = 0,
    psRunning = 1,
    psStepping = 2,
    psStopped = 3,
    psBreakpoint = 4,
    psPaused = 5,
    psTerminated = 6,
    psException = 7,
};
HOSTDEBUGKERNEL_EXPORT bool IsStoppedState(std::int32_t State);

// The run commands a debugger may answer per process (bit numbers of the
// supported and enabled command sets): run until the current function
// returns, pause, reset, detach.
enum TProcessDebugCommand : std::int32_t { pdcRunUntilReturn = 6, pdcPause = 8, pdcReset = 9, pdcDetach = 10 };
// Every command the host knows (bits 0 to 10).
inline constexpr std::uint32_t kAllDebugCommands = 0x7FFu;

// Thread notifications (ntfyThread): created, stopped, running.
enum TThreadNotify : std::int32_t { tnCreated = 0, tnGone = 1, tnStopped = 2, tnRunning = 3 };

using TProcessClass = std::function<TProcess*(TDebugger* Debugger)>;
using TThreadClass = std::function<Debug::TThread*(std::uint32_t ThreadId, TProcess* Process)>;
using TSourceLineCallback = std::function<bool(void* Context, std::int32_t Line)>;

// A thread's register context as the views read it.
struct TThreadContext {
    DbkProcAddr_t CurAddr;
    QByteArray Registers;
};
struct TOTAXMMRegs {
    std::uint8_t Regs[16][16] = {};
    std::uint32_t MxCsr = 0;
};
// What a thread's wait-chain query answers: two flags and a text.
struct TThreadWaitChainInfo {
    bool Flag1 = false; // the thread waits in a chain that matters (a deadlock)
    bool Flag2 = false;
    QString Text;
};
struct TStackInfo {
    std::uint64_t Base = 0;
    std::uint64_t Limit = 0;
};

class HOSTDEBUGKERNEL_EXPORT TDebugger : public TDbkObject {
public:
    TDebugger();
    ~TDebugger() override;

    QString GetDebuggerName() { return DoGetDebuggerName(); }
    QString GetDisplayableDebuggerName() { return DoGetDisplayableDebuggerName(); }
    QString GetCommandLineSwitch() { return DoGetCommandLineSwitch(); }
    std::int32_t GetDebugAs() { return DoGetDebugAs(); }
    std::uint32_t GetSupportedProcessTypes() { return DoGetSupportedProcessTypes(); }
    std::int32_t GetDefaultAddressForm() { return DoGetDefaultAddressForm(); }
    QString GetOsExceptionType() { return DoGetOsExceptionType(); }
    QString GetOsExceptionTypeDisplayName() { return DoGetOsExceptionTypeDisplayName(); }
    // The editor's "set next statement" on a file line of the current process.
    bool CanSetNextStatement(const QString& FileName, std::int32_t Line)
    {
        return DoCanSetNextStatement(FileName, Line);
    }
    bool SetNextStatement(const QString& FileName, std::int32_t Line, QString& ErrorMsg)
    {
        return DoSetNextStatement(FileName, Line, ErrorMsg);
    }
    // A new process object of this debugger's process class (owned by the
    // debugger manager); null when the debugger has none.
    TProcess* NewProcess();

    // Adds an entry to the debugger manager's event log.
    void AddLogStr(const QString& Text, std::int32_t Kind, TProcess* Process = nullptr);
    // Queues a message to the host's main thread for that process.
    void PostDebugMessage(std::int32_t Message, TProcess* Process);
    bool GetEvaluating() const { return evaluating_; }
    void SetEvaluating(bool On) { evaluating_ = On; }
    // The evaluator lock a deferred kernel request holds until its
    // completion arrives; the debugger's processes count as busy meanwhile.
    // Unlocking more often than locked does nothing.
    void LockEvaluator() { ++evaluatorLocks_; }
    void UnlockEvaluator()
    {
        if (evaluatorLocks_ > 0) --evaluatorLocks_;
    }
    bool EvaluatorLocked() const { return evaluatorLocks_ > 0; }
    // The features the remote debugging pages lay out from (load-process
    // command bits), its default launcher and the Add Module file filter.
    std::uint32_t GetSupportedLoadProcessCommands() { return DoGetSupportedLoadProcessCommands(); }
    // The attach features (empty: the debugger does not attach to running
    // processes) and whether it makes process objects at all.
    std::uint32_t GetSupportedAttachCommands() { return DoGetSupportedAttachCommands(); }
    bool HasProcessClass() { return static_cast<bool>(DoGetProcessClass()); }
    QString GetDefaultLauncher() { return DoGetDefaultLauncher(); }
    // The caption of the remote pages' launcher check box (empty: the pages' own).
    QString GetLauncherCaption() { return DoGetLauncherCaption(); }
    QString GetAddModuleFilter() { return DoGetAddModuleFilter(); }
    // The delimiter of the debuggee's paths ("\\" unless the debugger says
    // another) and the debugger's platform name.
    QString GetPathDelimiter() { return DoGetPathDelimiter(); }
    QString GetPlatformName() { return DoGetPlatformName(); }

    // Module-load breakpoints: names of modules to stop at when they load.
    // Offered only by debuggers that answer true to SupportsModuleLoadBreakpoints.
    bool SupportsModuleLoadBreakpoints() { return DoSupportsModuleLoadBreakpoints(); }
    // Adds the name when absent, removes it otherwise; true when it is set now.
    bool ToggleModuleLoadBreakpoint(const QString& ModuleName);
    bool HasModuleLoadBreakpoint(const QString& ModuleName) const;
    std::int32_t ModuleLoadBreakpointCount() const { return static_cast<std::int32_t>(modLoadBPs_.size()); }
    QString ModuleLoadBreakpoint(std::int32_t Index) const { return modLoadBPs_.value(Index); }

protected:
    friend class TDebuggerMgr;
    virtual bool DoSupportsModuleLoadBreakpoints() { return false; }
    virtual QString DoGetPathDelimiter() { return QStringLiteral("\\"); }
    virtual QString DoGetPlatformName() { return {}; }
    virtual QString DoGetLauncherCaption() { return {}; }
    virtual QString DoGetDebuggerName() = 0;
    virtual QString DoGetDisplayableDebuggerName() = 0;
    virtual QString DoGetCommandLineSwitch() = 0;
    virtual std::int32_t DoGetOldCommandLineSwitchCount() = 0;
    virtual std::uint32_t DoGetSupportedRunParametersCommands() = 0;
    virtual std::uint32_t DoGetSupportedLoadProcessCommands() = 0;
    virtual std::uint32_t DoGetSupportedAttachCommands() = 0;
    virtual QString DoGetDefaultLauncher() = 0;
    virtual std::int32_t DoGetDebugAs() = 0;
    virtual std::uint32_t DoGetSupportedProcessTypes() = 0;
    virtual std::int32_t DoGetDefaultAddressForm() = 0;
    virtual bool DoCanNativeDetach() = 0;
    virtual TProcessClass DoGetProcessClass() = 0;
    virtual bool DoCanSetNextStatement(const QString& FileName, std::int32_t Line) = 0;
    virtual bool DoSetNextStatement(const QString& FileName, std::int32_t Line, QString& ErrorMsg) = 0;
    virtual bool DoGetCanLaunchOnWindows() = 0;
    virtual QString DoGetAddModuleFilter() = 0;
    virtual QString DoGetOsExceptionTypeDisplayName() = 0;
    virtual QString DoGetOsExceptionType() = 0;

private:
    bool evaluating_ = false;
    std::int32_t evaluatorLocks_ = 0;
    QStringList modLoadBPs_;
};

// The base with the host's answers for every slot a native debugger overrides.
class HOSTDEBUGKERNEL_EXPORT TNativeDebugger : public TDebugger {
protected:
    QString DoGetDebuggerName() override { return {}; }
    QString DoGetDisplayableDebuggerName() override { return DoGetDebuggerName(); }
    QString DoGetCommandLineSwitch() override { return {}; }
    std::int32_t DoGetOldCommandLineSwitchCount() override { return 0; }
    // The host's sets: run-parameter members 0 to 3, load-process members
    // 0 to 13 but 9, attach members 0 to 3 (the members are the host's).
    std::uint32_t DoGetSupportedRunParametersCommands() override { return 0x0Fu; }
    std::uint32_t DoGetSupportedLoadProcessCommands() override { return 0x3FFFu & ~(1u << 9); }
    std::uint32_t DoGetSupportedAttachCommands() override { return 0x0Fu; }
    QString DoGetDefaultLauncher() override { return {}; }
    std::int32_t DoGetDebugAs() override { return 0; }
    std::uint32_t DoGetSupportedProcessTypes() override { return 0; }
    std::int32_t DoGetDefaultAddressForm() override { return 1; }
    bool DoCanNativeDetach() override { return false; }
    TProcessClass DoGetProcessClass() override { return {}; }
    bool DoCanSetNextStatement(const QString&, std::int32_t) override { return false; }
    bool DoSetNextStatement(const QString&, std::int32_t, QString&) override { return false; }
    bool DoGetCanLaunchOnWindows() override { return false; }
    QString DoGetAddModuleFilter() override { return {}; }
    QString DoGetOsExceptionTypeDisplayName() override { return {}; }
    QString DoGetOsExceptionType() override { return {}; }
};

// A module (link unit) the kernel told the host of.
struct TLinkUnitInfo {
    std::int32_t Id = -1;
    bool HasSymbols = false;
    friend bool operator==(const TLinkUnitInfo&, const TLinkUnitInfo&) = default;
};

// A client-operations reference the kernel hands out for an evaluator; the
// kernel tells it of modules through LinkUnitDelta.
class HOSTDEBUGKERNEL_EXPORT TEvaluatorClntOps {
public:
    TEvaluatorClntOps(TProcess* Process, std::int32_t Type, std::int32_t Index)
        : Type(Type), Index(Index), process_(Process)
    {}
    // Change -1: the module is loaded (HasSymbols as given); 0: it is gone.
    void LinkUnitDelta(std::int32_t Id, std::int32_t Change, bool HasSymbols);
    std::int32_t Type = 0;
    std::int32_t Index = 0;

private:
    TProcess* process_;
};

class HOSTDEBUGKERNEL_EXPORT TProcess : public TDbkObject {
public:
    explicit TProcess(TDebugger* Debugger);
    ~TProcess() override;

    TDebugger* Debugger() const { return debugger_; }
    // The remote profile named by the run parameters (empty: run locally).
    QString RemoteProfileName;
    // Set by the host when a run is pending, and its second flag (read by
    // the iOS process at a restarted start).
    bool PendingRun = false;
    bool PendingRunSecond = false;
    // Stop suppression (no signal or exception stops while set), the
    // request to stop at exception handlers, and the mark that skips the
    // next handler stop.
    bool SuppressStops = false;
    bool StopAtHandlers = false;
    bool SkipHandler = false;
    // Whether the process is bound to its kernel process (GetDbkProc gave one).
    bool KernelLinked() const { return dbkProc_ != nullptr; }
    // The modules the kernel told of, in load order.
    const QList<TLinkUnitInfo>& LinkUnits() const { return linkUnits_; }
    // A number that names this process while it lives; the manager finds a
    // process by it, so a late message never reaches a deleted one.
    std::uint64_t Serial() const { return serial_; }
    std::int32_t State() const { return state_; }
    void SetState(std::int32_t State) { state_ = State; }
    TDbkDebugOptions* DebugOptions() const { return &FGlobalDbkDebuggerOptions; }

    // What the process views show of it.
    QString DisplayName;
    QString ExeName;
    std::int64_t ProcessId = 0;
    QString StateText;
    QString StatusText;
    QString LocationText;
    // The thread that is current within this process (null: none).
    Debug::TThread* CurrentThread() const { return hasCurrentThread_ ? FindThread(currentThreadId_) : nullptr; }
    void SetCurrentThread(Debug::TThread* Thread);
    virtual bool HasProperties() { return false; }
    virtual void ShowProperties() {}
    // The debuggee's process type (the host's numbering; 0 when unknown).
    std::uint8_t GetProcType() { return DoGetProcType(); }
    // The process commands (TProcessDebugCommand bits) the debugger offers
    // for this process, those that can run now, and running them.
    std::uint32_t GetSupportedDebugCommands() { return DoGetSupportedDebugCommands(); }
    std::uint32_t GetEnabledDebugCommands() { return DoGetEnabledDebugCommands(); }
    void Pause() { DoPause(); }
    void Reset() { DoReset(); }
    void Detach() { DoDetach(); }

    // The modules in load order (owned by the process).  AddModule and
    // RemoveModule tell the debugger manager's module events.
    std::int32_t ModuleCount() const { return static_cast<std::int32_t>(modules_.size()); }
    TProcessModule* Module(std::int32_t Index) const;
    TProcessModule* FindModule(std::int32_t Id) const;
    // The module's place in the load order (-1 when not this process's).
    std::int32_t ModuleLoadOrder(const TProcessModule* Module) const;
    TProcessModule* AddModule(std::unique_ptr<TProcessModule> Module);
    void RemoveModule(TProcessModule* Module);
    void RemoveAllModules();
    // The debugger's scope tree: root scopes, rebuilt by RefreshScopes
    // (the debugger fills them; RootScopeChanged tells the views).
    std::vector<std::unique_ptr<TDebugScope>> RootScopes;
    std::int32_t RootScopeCount() const { return static_cast<std::int32_t>(RootScopes.size()); }
    virtual void RefreshScopes() {}

    // The threads, in creation order (owned by the process).
    const std::vector<std::unique_ptr<Debug::TThread>>& Threads() const { return threads_; }
    Debug::TThread* FindThread(std::uint32_t ThreadId) const;
    Debug::TThread* ExceptionThread() const { return exceptionThread_; }
    void SetExceptionThread(Debug::TThread* Thread) { exceptionThread_ = Thread; }

    // The kernel process behind this one (DoGetDbkProc, asked once).
    IPtr<IDbkProc> GetDbkProc();
    void ForgetDbkProc(IDbkProc* Proc);
    bool GetSignalReceived() { return DoGetSignalReceived(); }
    void SetSignalReceived(bool On) { DoSetSignalReceived(On); }
    void SetExceptOption() { DoSetExceptOption(); }
    // The evaluator is in use: locked by a pending kernel request, or busy
    // by the kernel's own answer.
    bool EvaluatorBusy();
    // Reads debuggee memory through the kernel; the bytes read (empty on failure).
    QByteArray GetBytes(const DbkProcAddr_t& Address, std::int32_t Count);

    virtual void ReleaseCallback();
    virtual bool CreateProcess(std::uint32_t HostValue, const QString& ExeName, const QString& Launcher,
                               const QString& Params, const QStringList& Environment, const QString& WorkDir,
                               std::int32_t DebugAs);
    virtual void Started();
    virtual QString GetFileName(void* SymbolTable, std::int32_t Index);
    virtual void SetFileName(void* SymbolTable, std::int32_t Index, const QString& Name);

protected:
    friend class TDebuggerKernel;
    virtual TThreadClass DoGetThreadClass();
    virtual void DoSetExceptionTracing(bool On);
    virtual void DoSetExceptOption();
    virtual bool DoGetSignalReceived() { return signalReceived_; }
    virtual void DoSetSignalReceived(bool On) { signalReceived_ = On; }
    virtual bool DoGetSourceIsDebuggable(const QString& FileName);
    virtual void DoGetSourceLines(const QString& FileName, std::int32_t FromLine, void* Context,
                                  const TSourceLineCallback& Callback);
    virtual IPtr<IDbkProc> DoGetDbkProc();
    virtual QString DoGetMemwardenLibraryName() { return {}; }
    virtual std::uint8_t DoGetProcType() { return 0; }
    virtual std::uint32_t DoGetSupportedDebugCommands() { return 0; }
    virtual std::uint32_t DoGetEnabledDebugCommands() { return 0; }
    virtual void DoPause() {}
    virtual void DoReset() {}
    virtual void DoDetach() {}

private:
    TDebugger* debugger_;
    std::uint64_t serial_;
    std::int32_t state_ = psNotStarted;
    bool signalReceived_ = false;
    bool dbkProcAsked_ = false;
    IPtr<IDbkProc> dbkProc_;
    Debug::TThread* exceptionThread_ = nullptr;
    std::uint32_t currentThreadId_ = 0;
    bool hasCurrentThread_ = false;
    std::vector<std::unique_ptr<Debug::TThread>> threads_;
    std::vector<std::unique_ptr<TProcessModule>> modules_;
    std::vector<std::unique_ptr<TEvaluatorClntOps>> evaluators_;
    QList<TLinkUnitInfo> linkUnits_;
    friend class TEvaluatorClntOps;
};

class HOSTDEBUGKERNEL_EXPORT TNativeProcess : public TProcess {
public:
    using TProcess::TProcess;
};

namespace Debug {
class HOSTDEBUGKERNEL_EXPORT TThread : public TDbkObject {
public:
    TThread(std::uint32_t ThreadId, TProcess* Process);
    ~TThread() override;

    std::uint32_t ThreadId() const { return threadId_; }
    TProcess* Process() const { return process_; }
    std::int32_t State() const { return state_; }
    void SetState(std::int32_t State) { state_ = State; }
    // The exception the thread stopped on, as the views show it.
    QString ExceptionDisplayText;
    bool OsException = false;
    // The name the views show (set by the debugger or the program).
    QString ThreadName;
    // What the Threads view shows: a caption of the debugger's own (empty:
    // made from the name and id), the state text for state 4, the status,
    // the current source position and a location text without one.
    QString CaptionText;
    QString OwnStateText;
    QString StatusText;
    QString SourceFile;
    std::int32_t SourceLine = 0;
    QString LocationText;
    // Freezing: a frozen thread stays stopped while its process runs.
    bool CanFreeze = false;
    bool Frozen() const { return frozen_; }
    void Freeze()
    {
        if (CanFreeze) frozen_ = true;
    }
    void Thaw() { frozen_ = false; }
    bool GetWaitChainInfo(TThreadWaitChainInfo& Info) { return DoGetWaitChainInfoEx(Info); }
    // The kernel thread the host bound this thread to (host kernels; null
    // for debuggers that reach their threads another way).
    IPtr<IDbkThread> DbkThread;
    IPtr<IDbkThread> GetDbkThread() const { return DbkThread; }
    // The evaluator (language) the thread's current frame is evaluated with.
    std::int32_t EvaluatorType = 1;
    std::int32_t GetEvaluatorType() const { return EvaluatorType; }
    // A stop requested at an exception handler's address.
    void SetExceptionBreakpoint(const DbkProcAddr_t& Address)
    {
        ExceptionBreakpoint = Address;
        HasExceptionBreakpoint = true;
    }
    DbkProcAddr_t ExceptionBreakpoint;
    bool HasExceptionBreakpoint = false;

    QString GetCallHeader(std::int32_t FrameIndex) { return InternalGetCallHeader(FrameIndex); }
    std::int32_t GetCallCount() { return InternalGetCallCount(); }
    // The call-stack frame the call-stack view selected (1 the innermost;
    // -1 none).
    std::int32_t SelectedFrame = -1;
    bool GetOTAXMMRegisters(TOTAXMMRegs& Regs) { return DoGetOTAXMMRegisters(Regs); }
    bool SetOTAXMMRegisters(const TOTAXMMRegs& Regs) { return DoSetOTAXMMRegisters(Regs); }
    DbkProcAddr_t GetCurAddr() { return DoGetCurAddr(); }
    DbkCodePos_t GetCodePos() { return DoGetCodePos(); }
    bool GetContext(TThreadContext& Context) { return DoGetContext(Context); }
    bool SetContext(const TThreadContext& Context) { return DoSetContext(Context); }
    QString GetExceptionName() { return DoGetExceptionName(); }
    QString GetExceptionMessage() { return DoGetExceptionMessage(); }
    DbkProcAddr_t GetExceptionAddress() { return DoGetExceptionAddress(); }

    virtual bool SetRunToMainBreakpoint(bool& AlreadyInMain);
    virtual void* GetIA32Context() { return nullptr; }
    virtual bool ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value);

protected:
    virtual QString InternalGetCallHeader(std::int32_t FrameIndex);
    virtual std::int32_t InternalGetCallCount() { return 0; }
    virtual QString DoGetExceptionName() { return {}; }
    virtual QString DoGetExceptionMessage() { return {}; }
    virtual DbkProcAddr_t DoGetExceptionAddress() { return {}; }
    virtual void DoHandleStopOnFirstChanceException() {}
    virtual void DoHandleNtfy1stChanceException(std::int32_t Kind, const QString& Name, bool& ShouldStop);
    virtual bool DoGetContext(TThreadContext& Context);
    virtual bool DoSetContext(const TThreadContext& Context);
    virtual bool DoGetWaitChainInfo(QString& Info)
    {
        Info.clear();
        return false;
    }
    virtual bool DoGetWaitChainInfoEx(TThreadWaitChainInfo& Info)
    {
        Info = {};
        return DoGetWaitChainInfo(Info.Text);
    }
    virtual bool DoGetOTAXMMRegisters(TOTAXMMRegs& Regs)
    {
        Regs = {};
        return false;
    }
    virtual bool DoSetOTAXMMRegisters(const TOTAXMMRegs&) { return false; }
    virtual bool DoGetStackInfo(TStackInfo& Info)
    {
        Info = {};
        return false;
    }
    virtual std::uint64_t DoGetHandle() { return 0; }
    virtual DbkCodePos_t DoGetCodePos() { return {}; }
    virtual DbkProcAddr_t DoGetCurAddr() { return {}; }

private:
    std::uint32_t threadId_;
    TProcess* process_;
    std::int32_t state_ = 0;
    bool frozen_ = false;
};

} // namespace Debug

// The base of native threads: three offsets for reading exception objects
// (class-name slot, parent-class slot, message field) that subclasses set.
class HOSTDEBUGKERNEL_EXPORT TNativeThread : public Debug::TThread {
public:
    using Debug::TThread::TThread;
    std::int32_t ClassNameOffset = 0;
    std::int32_t ParentOffset = 0;
    std::int32_t MessageOffset = 0;
};

// The kernel's notifications.
class HOSTDEBUGKERNEL_EXPORT TDebuggerKernel {
public:
    // A thread event: tnCreated, tnStopped (the thread and its process
    // become current), tnRunning.
    void ntfyThread(Debug::TThread* Thread, std::int32_t Event);
    // A new thread of the process's thread class; answers it (null when the
    // process makes none or already has that thread id, which it answers).
    Debug::TThread* ntfyNewThread(TProcess* Process, std::uint32_t ThreadId);
    void ntfyThreadGone(TProcess* Process, std::uint32_t ThreadId);
    // The process ended: it leaves the manager's list and is freed later.
    void ntfyProcGone(TProcess* Process);
    TEvaluatorClntOps* ntfyEvaluatorDelta(TProcess* Process, std::int32_t EvaluatorType, std::int32_t Index);
    // The kernel process object is going: nobody keeps it any longer.
    void ntfyProcObjectDeleted(IDbkProc* Proc);
    // Attaches the host kernel to a process already started (the kernel
    // client's remote attach).  Here no kernel runs: the call is recorded
    // and answered with AttachAnswer.
    struct TAttachCall {
        TProcess* ClientOps = nullptr;
        std::uint32_t HostValue = 0;
        std::int32_t DebugAs = 0;
        std::uint64_t KernelHost = 0;
        QString Text;
        std::int32_t RemotePid = 0;
    };
    bool AttachProcess(TProcess* ClientOps, std::uint32_t HostValue, std::int32_t DebugAs, std::uint64_t KernelHost,
                       const QString& Text, std::int32_t RemotePid);
    QList<TAttachCall> AttachCalls;
    bool AttachAnswer = true;
};
HOSTDEBUGKERNEL_EXPORT TDebuggerKernel* DebuggerKernel();
// Names for threads not created yet, by thread id; ntfyNewThread applies
// (and removes) the name of the thread it creates.
HOSTDEBUGKERNEL_EXPORT QMap<std::uint32_t, QString>& FutureThreadNames();
