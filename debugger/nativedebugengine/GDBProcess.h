// One debug session: the kernel, the request builder, the output thread,
// requests matched with replies by token, notifications carried from the
// output thread to the listener on the main thread, time-outs, lost
// connections and the end of a session.  TLLDBProcess is the flavour for
// LLDB front ends.
#pragma once

#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBCommand.h"
#include "nativedebugengine/GDBIntf.h"
#include "nativedebugengine/GDBProcessManager.h"

#include "GDBInternalProcess.h"
#include "GDBReplyWaits.h"
#include "GDBSessionState.h"
#include "GDBSessionStrand.h"

#include <QHash>
#include <QMap>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

// A short pause of the session's polling loops (about 2 ms), giving way to
// other threads first.
inline void pause2ms()
{
    QThread::yieldCurrentThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class TGDBKernel;
class TGDBResult;
class TGDBOutputThread;
class TGDBThread;
class TGDBDisassemble;
class TBreakInsertResult;
class TBreakWatchResult;
class TGdbShowResult;
class TVarCreateResult;
class TVarListChildrenResult;
class TVarUpdateResult;
class TGDBLocalInspect;

// Holds the live-session registry's monitor (recursive: a queued call holds
// it while it sends requests, and the session may be released inside).
class NATIVEDEBUGENGINE_EXPORT RegistryLocker {
public:
    RegistryLocker();
    ~RegistryLocker();
    RegistryLocker(const RegistryLocker&) = delete;
    RegistryLocker& operator=(const RegistryLocker&) = delete;
};

class NATIVEDEBUGENGINE_EXPORT TGDBProcess : public TInterfacedObject,
                                             public IGDBProcess,
                                             public IGDBInternalProcess,
                                             public IGDBModuleLoadBreakpoints,
                                             public IGDBModuleSymbols {
public:
    KX_INTERFACES(IGDBProcess, IGDBInternalProcess, IGDBModuleLoadBreakpoints, IGDBModuleSymbols)

    // A non-empty RemoteProfile gives a remote kernel; else a local one
    // (and the pid is PrepCommandId at once).
    TGDBProcess(const IPtr<IGDBProcessListener>& Listener, const QString& RemoteProfile, const QString& LauncherPath,
                std::int32_t PrepCommandId, const QString& CommandFile, TGDBLanguage Language, TGDBCPU CPUType);
    ~TGDBProcess() override;

    // Raise ENonAIRException with "Unable to start GDB kernel: '%s'",
    // "Unable to create process: '%s'" or "Unable to attach: '%s'".
    void Start();
    IPtr<IGDBProcess> CreateProcess(const QString& Path, const QString& Args, const QString& Cwd);
    IPtr<IGDBProcess> AttachProcess(std::int32_t Pid);

    virtual void WaitUntilProcessStarted() {}

    // Requests.  The result object stays the caller's.
    bool ProcessAsyncRequest(const QString& Request);
    // WaitMs: how long the reply is waited for; 0 is the request time-out.
    bool ProcessSyncRequest(const QString& Token, const QString& Request, TGDBResult& Result, std::int32_t WaitMs = 0);
    // The two halves of ProcessSyncRequest, for requests sent together and
    // answered in turn: Begin sends (Ticket set: the reply is still to come,
    // and End must be called with it before Result goes), End waits for the
    // reply as the request time-out (or WaitMs) allows.
    bool BeginSyncRequest(const QString& Token, const QString& Request, TGDBResult& Result,
                          TReplyWaitList::TTicket& Ticket);
    void EndSyncRequest(TReplyWaitList::TTicket& Ticket, TGDBResult& Result, std::int32_t WaitMs = 0);
    TGDBResult* RemoveWaitObject(const QString& Token) override;
    // Tests: requests listed in the wait list (waiting, or given up).
    int WaitListCount() { return FWaits.Count(); }
    // Bounded polling: false while time is left.
    bool WaitForReplyTimeOut(std::int32_t& Remaining, bool NotifyFatal);

    std::uint64_t GetKernelCapabilities();
    void SetKernelCapabilites(std::uint64_t Value);
    TGDBKernel* Kernel() const { return FKernel.get(); }
    TGDBCommand& Command() { return *FCommand; }
    std::int32_t SyncRequestTimeout() const { return std::int32_t(FStrand->Deadline().count()); }
    // The wait of a request that reads the debug information of every
    // object file (the symbol and source listings): gdb expands all of it
    // first, which takes seconds for a C library with its debug symbols and
    // far longer on a busy machine.  A time-out ends the session, so these
    // wait several request time-outs.
    std::int32_t LongRequestTimeout() const { return SyncRequestTimeout() * 4; }
    bool IsAlive() const { return FState.Is(sfAlive); }
    bool IsAsyncTarget() const { return FState.Is(sfAsyncTarget); }
    bool HadFatalError() const { return FState.Is(sfFatalError); }
    bool IsSuspended() const { return FState.Is(sfSuspended); }
    TGDBLanguage Language() const { return FLanguage.load(); }
    TGDBCPU CPUType() const { return FCPUType; }
    // Whether the session is in the live-session registry, and how many are.
    static bool IsRegistered(const TGDBProcess* Process);
    static int LiveSessionCount();
    // Tests: the request time-out from now on.
    void SetSyncRequestTimeout(std::int32_t Milliseconds) { FStrand->SetDeadline(Milliseconds); }
    // The session's strand, shared with the thread objects and the cursor.
    const std::shared_ptr<TSessionStrand>& Strand() const { return FStrand; }

    // Local kernels of the sessions made from now on: the LLDB-dialect
    // kernel in place of the GDB one (tests run our LLDB front end locally).
    static void SetLocalLLDBKernel(bool Value);

    IGDBProcessListener* Listener() const { return FProcessListener.get(); }
    std::uint64_t DebugHook() const { return FDebugHook.load(); }
    // Tests: the kernel's entry point (what a remote kernel learns).
    void SetKernelEntryPoint(std::uint64_t Address);

    // Run control of the current thread (the thread versions select first).
    void StepInto();
    void StepOver();
    void StepOut();
    void InstStepInto();
    void InstStepOver();

    // Pausing around a change (breakpoints, terminate, detach): answers
    // whether the change may go ahead; Paused tells whether we paused.
    bool PauseAroundChange(bool NotifyFatal, bool& Paused);
    void InternalResume();
    // Sends a request that starts the debuggee (run, run to the entry point
    // or to the first source); the first one is watched for its answer.
    void SendStart(const QString& Line, const QString& Token);
    // The front end refused to start the debuggee: the listener hears why
    // (InternalError) and the session ends.
    void StartFailed(const QString& Message);
    bool CanSetRunToMainBreakpoint();

    // The breakpoint table.
    void AddBreakpoint(std::int32_t Number, const IPtr<IGDBBreakpointListener>& Owner);
    void OwnOnReply(TBreakInsertResult& Result, const IPtr<IGDBBreakpointListener>& Owner);
    void OwnOnReply(TBreakWatchResult& Result, const IPtr<IGDBBreakpointListener>& Owner);
    void RemoveBreakpoint(std::int32_t Number);
    IPtr<IGDBBreakpointListener> BreakpointOwner(std::int32_t Number);
    bool IsExceptionOwner(const IGDBBreakpointListener* Owner) const;
    // Target memory: the bytes read (fewer than Count when the front end
    // gave fewer), Ok False when the read failed.
    QByteArray ReadTargetMemory(std::uint64_t Address, std::int32_t Count, bool& Ok);
    // A text of the debuggee: length-prefixed (one length byte) or
    // zero-terminated, read in blocks and never more than 4 KB; UTF-8.
    QString ReadTargetString(std::uint64_t Address, bool LengthPrefixed);
    static constexpr std::int32_t MaxTargetStringBytes = 4096;

    // Threads and call stacks (main thread, while stopped).
    TGDBThread* CurrentThread();
    bool HasCurrentThread();
    // "-thread-select": the thread becomes the current one (unless zombie).
    bool SelectThread(TGDBThread* Thread);
    void SetSuspendedThread(std::int32_t ThreadId);
    void SetSuspendedThreadFrame(std::int32_t FrameIndex);
    TGDBLocation GetCurrentLocation();
    TStackFrameArray GetCallHeaders();
    std::int32_t GetCallCount();
    void RefreshThreadList();
    struct TStopQuestions;
    void RefreshThreadInfo(bool StateOnly);
    bool ThreadRefreshPending() const { return FState.Is(sfUpdateThreadState); }
    TGDBLocation InlineLocation();

    // Registers of the current thread.
    bool GetRegisterIds();
    bool GetRegisters(TUInt64Array& Registers);
    bool SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters);
    bool GetFPURegisters(TFPURegValueArray& Registers);
    bool SetFPURegisters(const TFPURegValueArray& OldRegisters, const TFPURegValueArray& NewRegisters);
    bool GetXMMRegisters(TXMMRegValueArray& Registers);
    bool SetXMMRegisters(const TXMMRegValueArray& OldRegisters, const TXMMRegValueArray& NewRegisters);
    // The front end's register name of a number (empty when unknown).
    QString FrontEndRegisterName(std::int32_t Number);

    // Disassembly and lines.
    void DisassembleAt(std::uint64_t Address, std::int32_t& InstSize, TGDBDisassembleData& Data);
    bool DataDisassemble(std::uint64_t StartAddr, std::uint64_t EndAddr, TGDBResult& Result);
    bool DataDisassemble(std::uint64_t StartAddr, std::int32_t LinesCount, TGDBResult& Result);
    void ClearCPUCaches();
    std::int32_t AddFileName(const QString& FileName);
    void InvalidateLineAddressCache();

    // Evaluation and inspectors.
    // Creates a variable object, its value and attributes, with the type and
    // value fix-ups; on error the object is deleted again.
    void VarCreate(const QString& Expr, std::uint64_t FrameAddress, TVarCreateResult& Result, bool& Editable);
    void VarDelete(const QString& Name);
    void VarListChildren(const QString& Name, TVarListChildrenResult& Result);
    void VarUpdate(const QString& Name, TVarUpdateResult& Result);
    QString VarInfoPathExpression(const QString& Name, bool& Ok);
    bool VarEvaluateExpression(const QString& Name, QString& Value, QString& Error);
    bool VarShowAttributes(const QString& Name, bool& Editable, QString& Error);
    TGDBRetCode Evaluate(const QString& Expr, std::uint64_t FrameAddress, QString& ResultStr, bool& CanModify,
                         QString& TypeName);
    TGDBRetCode EvaluateError(QString& ResultStr, bool& CanModify, QString& TypeName);
    TGDBRetCode Modify(const QString& NewValue, QString& ResultStr);
    // The argument and local names of the current frame into Existing (or a
    // new inspector).
    IPtr<IGDBInspect> CreateLocalVarsInspector(TGDBThread* Thread, std::int32_t FrameIndex, std::int32_t CallCount,
                                               const TStringArray& CallParams, TGDBLocalInspect* Existing);
    std::int32_t GetLocalVarsCount(bool& Ok);
    void CurrencyFixup(const QString& VarType, std::int32_t NumChild, QString& Value);
    QString TypeFixup(const QString& VarType, std::int32_t NumChild);
    std::int32_t MaxChildrenCountSetting() const { return FMaxChildrenCount.load(); }

    // IGDBInternalProcess
    void NotifyLogEvent(const TGDBLogEvent& Event) override;
    void NotifyProcessStarted() override {}
    void NotifyProcessExited(std::int32_t Code, const QString& Signal) override;
    void NotifyProcessResumed() override;
    void NotifyProcessFaulted(const QString& Message) override;
    void NotifyProcessSuspended(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason) override;
    // NotifyProcessSuspended with the source file the stop is in (for the
    // language answer) where the location reported has none.
    void SuspendedAt(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason,
                     const QString& StopSource);
    void NotifySignalReceived(const TGDBException& SignalException, std::int32_t ThreadId) override;
    void NotifyExceptionRaised(const TGDBException& LanguageException, std::int32_t ThreadId) override;
    void NotifyThreadCreated(std::int32_t ThreadId) override;
    void NotifyThreadExited(std::int32_t ThreadId) override;
    void NotifyThreadSelected(std::int32_t ThreadId) override;
    void NotifyProcessPidCreated(std::int32_t Pid) override;
    void NotifyLanguageChanged(const QString& Name) override;
    void NotifySettingMaxChildrenCountChanged(std::int32_t Count) override;
    void NotifyDebugHookLoaded(std::uint64_t Address) override;
    void NotifyModuleLoaded(const TGDBModule& Module) override;
    void NotifyModuleUnLoaded(const TGDBModule& Module) override;
    bool NotifyBreakpointOccurred(std::int32_t Breakpoint, const TGDBLocation& Location,
                                  std::int32_t ThreadId) override;
    void NotifyBreakpointModified(std::int32_t Breakpoint, const TGDBLocation& Location) override;
    void NotifyWatchpointOutOfScope() override;
    void NotifyProcessRestart() override;
    QString GetEndOfLineMarker() override { return FEndOfLineMarker; }
    bool IsMinGW() override;
    bool IsLLDB() override;
    bool IsApple() override;
    bool IsAndroid() override;
    bool IsLinux() override;
    bool SupportOutriderConsole() override;
    bool IsDying() override { return FState.Is(sfDying); }
    std::int32_t GetModuleId(const QString& Id) override;
    void NotifyFatalError();
    void NotifyInternalError(const QString& Message);

    // IGDBProcess
    void CreateSourceBreakpoint(const QString& FileName, std::int32_t Line,
                                const IPtr<IGDBBreakpointListener>& BreakpointListener) override;
    void CreateAddressBreakpoint(std::uint64_t Address,
                                 const IPtr<IGDBBreakpointListener>& BreakpointListener) override;
    void CreateWatchBreakpoint(std::uint64_t Address, bool AtReadAccess, bool AtWriteAccess,
                               const IPtr<IGDBBreakpointListener>& BreakpointListener) override;
    void DeleteBreakpoint(std::int32_t Breakpoint) override;
    void EnableBreakpoint(std::int32_t Breakpoint) override;
    void DisableBreakpoint(std::int32_t Breakpoint) override;
    void GetSourceLines(const QString& FileName, TIntegerArray& Lines) override;
    bool FindSourceLine(std::uint64_t Address, std::uint64_t& Start, std::int32_t& Size, std::int32_t& FileIndex,
                        std::int32_t& Line) override;
    TAddressArray FindSourceAddress(std::int32_t FileIndex, std::int32_t Line) override;
    bool FindSourceLocation(const QString& FileName, std::int32_t Line, TGDBLocation& Location) override;
    bool SetNewEip(std::uint64_t Address) override;
    std::int32_t GetFileIndex(const QString& FileName) override;
    QString GetFileName(std::int32_t FileIndex) override;
    bool SetFileName(std::int32_t FileIndex, const QString& FileName) override;
    std::int32_t GetMemory(std::uint64_t Address, void* Buffer, std::int32_t Count) override;
    IPtr<IGDBDisassemble> GetDisassembler() override;
    void DisassembleAt(std::uint64_t Address, std::int32_t& InstSize, QString& Instruction) override;
    void Run() override;
    bool SetRunToMainBreakpoint() override;
    void RunToFirstSource() override;
    void RunToEntryPoint() override;
    void Pause() override;
    void Resume() override;
    void Terminate() override;
    void Detach() override;
    TGDBLanguage GetEvaluator() override { return FLanguage.load(); }
    void SetOsException(const QString& Signal, bool StopInDebugger, bool PassToApplication) override;
    TGDBLocation GetSuspendedLocation() override;
    std::int32_t GetSuspendedThreadId() override;
    bool EvaluatorBusy() override { return FState.Is(sfEvaluating); }
    IPtr<IGDBThread> GetThread(std::int32_t ThreadId) override;
    std::int32_t GetPid() override;
    std::uint64_t GetBaseAddress() override { return FBaseAddress.load(); }
    TGDBModule GetModule(std::int32_t Id) override;
    // IGDBModuleLoadBreakpoints
    void CreateModuleLoadBreakpoint(const QString& ModuleName,
                                    const IPtr<IGDBBreakpointListener>& BreakpointListener) override;
    // IGDBModuleSymbols
    bool GetObjfileSources(QList<TGDBObjfileSources>& Objfiles) override;
    bool WriteObjfileSymbols(const QString& Objfile, const QString& OutputFile) override;
    bool GetDebugSymbols(TGDBDebugSymbols& Symbols) override;

protected:
    friend class TGDBOutputThread;
    // Runs F on the session's strand (the owner of the MI channel and the
    // tables) and answers its value; waits for its turn at most the request
    // time-out (then F does not run: the value is a default one, and the
    // event log says so).
    template <class F>
    auto Owned(F&& Fn) -> std::invoke_result_t<F&>
    {
        return FStrand->Run(Fn, [this] { StrandTimedOut(); });
    }
    void StrandTimedOut();
    // A copy of one register number table, taken on the strand.
    TIntegerArray RegisterIdsOf(TIntegerArray TGDBProcess::*IdsOf);
    template <class Array, class Equal, class WriteAll>
    bool SetChangedRegisters(TIntegerArray TGDBProcess::*IdsOf, const Array& OldRegisters, const Array& NewRegisters,
                             Equal equal, WriteAll writeAll);
    template <class Array, class Value>
    bool SetWideRegisters(TIntegerArray TGDBProcess::*IdsOf, const TStringArray& List, const Array& OldRegisters,
                          const Array& NewRegisters);
    void OutputLoop();
    bool OnOutputThread() const;
    // Marks the session not alive, stops the kernel's reader and waits
    // until the output thread has ended (again: nothing to do).  The most
    // derived class calls it first, so that the reader never meets a
    // session half destroyed.
    void StopOutputThread();
    // Runs F on the main thread later, while the session is registered,
    // under the registry's monitor.  Quietly: without a wake of the main
    // thread of its own where the output thread queues it and the kernel's
    // read bounds the delay (a resume and its log lines then reach the
    // listener with the stop that follows, in one wake).
    void Queue(std::function<void(TGDBProcess*)> F, bool Quietly = false);
    void SendAsync(const QString& Line) { ProcessAsyncRequest(Line); }
    void SendCommandSync(TGDBResult& Result, const QString& Token, const QString& Line);
    void SendVNQPresent();
    void DecideAsyncTarget();
    // At a stop; StopSource: the stop's source file, whose language a
    // former answer may already give.
    void RefreshLanguage(TStopQuestions* Asked = nullptr, const QString& StopSource = QString());
    void ApplyLanguage(TGdbShowResult& Result);
    // The questions every reported stop asks (the language without
    // language notifications, the threads' names and states after a
    // resume): sent as soon as the stop is read, answered in the
    // suspension step; End collects what the step did not use.
    void AskStopQuestions(TStopQuestions& Asked);
    void EndStopQuestions(TStopQuestions& Asked);
    // Delete (0), enable (1) or disable (2) a front-end breakpoint.
    void ChangeBreakpoint(std::int32_t Number, int Change);
    IPtr<IGDBThread> EnsureThread(std::int32_t ThreadId);
    // The suspension step on the main thread for every reported stop.
    void SuspensionStep(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason);
    // Makes a reported thread current with its location.
    void SetCurrentSuspendedThread(std::int32_t ThreadId, const TGDBLocation& Location);
    // Makes sure a thread exists before a stop is reported (without thread
    // notifications only).
    void EnsureThreadCreated(std::int32_t ThreadId);
    bool InsertBreakpoint(const QString& Line, const QString& Token, TBreakInsertResult& Result);
    // Inserts one breakpoint with the process paused around it and tells the
    // listener whether it took.
    void InsertAndVerify(const QString& Line, const QString& Token,
                         const IPtr<IGDBBreakpointListener>& BreakpointListener);
    void CreateExceptionOwners();
    bool ReadRegisterList(const TIntegerArray& Ids, TUInt64Array& Values);
    template <class Result, class Array>
    bool ReadValueList(const TIntegerArray& Ids, Array& Values);
    void SetDisassembleData(const TGDBDisassembleDataArray& Data);
    bool FindInDisassembleCache(std::uint64_t Address, TGDBDisassembleData& Data);
    QString TimeOutText() const;

    IPtr<IGDBProcessListener> FProcessListener;
    // The owner of the MI channel and of the tables below that say so (its
    // deadline is the request time-out); the thread objects and the
    // disassembly cursor share it.
    const std::shared_ptr<TSessionStrand> FStrand = std::make_shared<TSessionStrand>();
    // Changed by the reader (language notifications) and the main thread.
    std::atomic<TGDBLanguage> FLanguage;
    // The source file of the stop whose language answer is in force (empty:
    // ask at the next stop).  On the strand.
    QString FLanguageSource;
    TGDBCPU FCPUType;
    QString FEndOfLineMarker;
    QString FLauncherPath;
    std::unique_ptr<TGDBKernel> FKernel;
    std::unique_ptr<TGDBOutputThread> FOutputThread;
    std::unique_ptr<TGDBCommand> FCommand;

    TReplyWaitList FWaits;

    // The state flags, one word (GDBSessionState.h).
    TSessionState FState;
    // The first start request's answer, owned here (the wait list only
    // points at it); a refusal sets sfStartFailed, whose end is reported
    // although no process id was learnt.
    std::unique_ptr<TGDBResult> FStartRequest;
    TReplyWaitList::TTicket FStartTicket;

    std::atomic<std::int32_t> FPid{-1};
    std::atomic<std::uint64_t> FBaseAddress{0};
    std::atomic<std::uint64_t> FDebugHook{0};
    // The module table, on the strand.
    TGDBModule FCurrentLoadedModule;
    std::int32_t FModuleId = 0;
    QHash<QString, std::int32_t> FModuleIdList;

    // The thread table and the current thread, on the strand.
    QMap<std::int32_t, IPtr<IGDBThread>> FThreadList;
    IPtr<IGDBThread> FZombieThread;
    IPtr<IGDBThread> FSuspendedThread;
    std::atomic<std::int32_t> FLastSuspendedThreadId{-1};
    TGDBLocation FInlineLocation; // on the strand

    // The breakpoint table, on the strand.
    QHash<std::int32_t, IPtr<IGDBBreakpointListener>> FBreakpointList;

    // The engine's own breakpoint owners.
    IPtr<IGDBBreakpointListener> FBreakOnMain, FOrnithBreakOnRaise, FCPPBreakOnRaise, FCPPBreakOnCXAThrow,
        FCPPBreakOnCXACatch;

    // Register numbers of the front end, learnt once; on the strand.
    bool FRegisterIdsKnown = false;
    TIntegerArray FRegisterIds, FFPURegisterIds, FXMMRegisterIds;
    TStringArray FRegisterNames;

    // CPU caches (dropped on every resume), on the strand.
    IPtr<IGDBDisassemble> FDisassembler;
    TGDBDisassembleDataArray FDisassembleDataCache;
    QByteArray FMemoryDataCache;
    std::atomic<std::uint64_t> FInvalidMemoryAddress{0};
    struct TInfoLine {
        std::uint64_t StartAddr = 0, EndAddr = 0, Size = 0;
        std::int32_t Line = 0, FileIndex = 0;
    } FInfoLineCache;
    // The line-address cache, on the strand.
    std::int32_t FFileLineAddressIndexCache = 0;
    QHash<std::int32_t, TAddressArray> FFileLineAddressCache;

    // The variable object of the last evaluation (Modify assigns to it), on
    // the strand.
    QString FEvalVarName, FEvalVarType;
    std::atomic<std::uint32_t> FVarCreateId{0};

    std::atomic<std::int32_t> FMaxChildrenCount{-1};
    // The file table, on the strand.
    QStringList FFileNameArray; // slot i holds index i + 1
    QHash<QString, std::int32_t> FFileNameIndex;
};

class NATIVEDEBUGENGINE_EXPORT TLLDBProcess : public TGDBProcess {
public:
    TLLDBProcess(const IPtr<IGDBProcessListener>& Listener, const QString& RemoteProfile, const QString& LauncherPath,
                 std::int32_t PrepCommandId, const QString& CommandFile, TGDBLanguage Language, TGDBCPU CPUType);
    ~TLLDBProcess() override;
    // Waits for the front end's ready line, at most the request time-out;
    // raises "Unable to start GDB kernel: '%s'" when it does not come.
    void WaitUntilProcessStarted() override;
    void NotifyProcessStarted() override { FStartedFlag = true; }
    bool StartedFlag() const { return FStartedFlag.load(); }

private:
    std::atomic<bool> FStartedFlag;
};
