// The result object a request of each MI command waits with, and a quiet
// session, for code that feeds replies without the engine's own requests:
// the transcript replays, the reply parser's fuzz harness and benchmark.  The few values a reader needs from
// its request (thread, register ids, disassembly mode) come as arguments.
#pragma once

#include "GDBInternalProcess.h"
#include "GDBResult.h"

#include <memory>

// Turns a command into a newly made result object and supplies a session whose callbacks have no
// effect. NewResultFor chooses the class by the command and fills its constructor from the
// caller's arguments or from values fixed in the switch; the caller owns the object. TQuietProcess
// answers each question with a constant, so neither part keeps anything from one call to the next.
// The two do not refer to each other and can be used separately.
struct TResultArgs {
    std::int32_t ThreadId = 1;
    // Used for ctDataListRegisterValues alone. The ids are not a plain run: the entry at index 3
    // is register 25, so position and id must not be mixed up.
    TIntegerArray RegisterIds{0, 1, 2, 25};
    // Used for ctDataListXMMRegisterValues alone; here index 0 is already id 40.
    TIntegerArray XMMRegisterIds{40, 41};
    bool DisassembleWithSource = true;
};

// When A is left out, it is a temporary that ends with the calling expression, so a result that
// outlives the call must not refer to its lists.
inline std::unique_ptr<TGDBResult> NewResultFor(TMiCommand Command, const TResultArgs& A = {})
{
    switch (Command) {
    case ctBreakInsert: return std::make_unique<TBreakInsertResult>();
    case ctBreakWatch: return std::make_unique<TBreakWatchResult>();
    case ctFileListExecSourceFiles: return std::make_unique<TObjfileSourcesResult>();
    // These three commands share one class, which is told by its argument which of them it serves.
    case ctSymbolListFunctions:
    case ctSymbolListTypes:
    case ctSymbolListVariables: return std::make_unique<TSymbolInfoResult>(Command);
    case ctSymbolListLines: return std::make_unique<TSymbolListLinesResult>(true);
    case ctThreadListIds: return std::make_unique<TThreadListIdsResult>();
    case ctThreadInfo: return std::make_unique<TThreadInfoResult>(false);
    case ctPidInfo: return std::make_unique<TPidInfoResult>();
    case ctTargetInfoAsync: return std::make_unique<TTargetInfoAsyncResult>();
    case ctThreadSelect: return std::make_unique<TThreadSelectResult>(A.ThreadId);
    case ctStackInfoDepth: return std::make_unique<TStackInfoDepthResult>();
    case ctStackInfoFrame: return std::make_unique<TStackInfoFrameResult>();
    case ctStackListFrames: return std::make_unique<TStackListFramesResult>();
    case ctStackListArguments: return std::make_unique<TStackListArgumentsResult>();
    case ctStackListLocals: return std::make_unique<TStackListLocalsResult>();
    case ctDataInfoLine: return std::make_unique<TDataInfoLineResult>();
    case ctVarCreate: return std::make_unique<TVarCreateResult>();
    case ctVarEvaluateExpression: return std::make_unique<TVarEvaluateExpressionResult>();
    case ctVarShowAttributes: return std::make_unique<TVarShowAttributesResult>();
    case ctVarAssign: return std::make_unique<TVarAssignResult>();
    case ctVarInfoNumChildren: return std::make_unique<TVarInfoNumChildrenResult>();
    case ctVarListChildren: return std::make_unique<TVarListChildrenResult>();
    case ctVarInfoPathExpression: return std::make_unique<TVarInfoPathExpressionResult>();
    case ctVarUpdate: return std::make_unique<TVarUpdateResult>();
    // Both memory commands use one class; the flag is true for the bytes command and false for
    // this one.
    case ctDataReadMemory: return std::make_unique<TDataReadMemoryResult>(false);
    case ctDataReadMemoryBytes: return std::make_unique<TDataReadMemoryResult>(true);
    case ctDataDisassemble: return std::make_unique<TDataDisassembleResult>(A.DisassembleWithSource);
    case ctDataListRegisterValues: return std::make_unique<TDataListRegisterValuesResult>(A.RegisterIds);
    case ctDataListXMMRegisterValues: return std::make_unique<TDataListXMMRegisterValuesResult>(A.XMMRegisterIds);
    // The processor is fixed and not taken from A, so register names for another one need a result
    // built elsewhere.
    case ctDataListRegisterNames: return std::make_unique<TDataListRegisterNamesResult>(gcAMD64);
    case ctDataEvaluateExpression: return std::make_unique<TDataEvaluateExpressionResult>();
    case ctGdbShow: return std::make_unique<TGdbShowResult>();
    case ctFileExecAndSymbols: return std::make_unique<TFileExecAndSymbolsResult>();
    case ctTargetAttach: return std::make_unique<TTargetAttachResult>();
    case ctExecRun: return std::make_unique<TExecRunResult>();
    case ctTargetDetach: return std::make_unique<TTargetDetachResult>();
    case ctExecAbort: return std::make_unique<TExecAbortResult>();
    case ctCLInfoLineAddress: return std::make_unique<TCLInfoLineAddressResult>(QStringLiteral("t.c"), 5);
    case ctCLKill: return std::make_unique<TCLKillResult>();
    // Any command without a case gets the base class, which still carries the command. A new
    // result class needs its own case above; if it is forgotten, the base is built and nothing
    // here reports it.
    default: return std::make_unique<TGDBResult>(Command);
    }
}

// A session that takes every notification and drops it, answering as Linux
// gdb does; a subclass gives the requests that replies complete.
class TQuietProcess : public TInterfacedObject, public IGDBInternalProcess {
public:
    // The bodies below take no lock and store nothing, so a subclass that wants to count or record
    // events overrides the ones it needs.
    KX_INTERFACES(IGDBInternalProcess)
    void NotifyLogEvent(const TGDBLogEvent&) override {}
    void NotifyProcessStarted() override {}
    void NotifyProcessExited(std::int32_t, const QString&) override {}
    void NotifyProcessResumed() override {}
    void NotifyProcessFaulted(const QString&) override {}
    void NotifyProcessSuspended(const TGDBLocation&, std::int32_t, TThreadStopReason) override {}
    void NotifySignalReceived(const TGDBException&, std::int32_t) override {}
    void NotifyExceptionRaised(const TGDBException&, std::int32_t) override {}
    void NotifyThreadCreated(std::int32_t) override {}
    void NotifyThreadExited(std::int32_t) override {}
    void NotifyThreadSelected(std::int32_t) override {}
    void NotifyProcessPidCreated(std::int32_t) override {}
    void NotifyLanguageChanged(const QString&) override {}
    void NotifySettingMaxChildrenCountChanged(std::int32_t) override {}
    void NotifyDebugHookLoaded(std::uint64_t) override {}
    void NotifyModuleLoaded(const TGDBModule&) override {}
    void NotifyModuleUnLoaded(const TGDBModule&) override {}
    // The one notification that returns a value: it is false for every breakpoint, whatever its
    // number or location.
    bool NotifyBreakpointOccurred(std::int32_t, const TGDBLocation&, std::int32_t) override { return false; }
    void NotifyBreakpointModified(std::int32_t, const TGDBLocation&) override {}
    void NotifyWatchpointOutOfScope() override {}
    void NotifyProcessRestart() override {}
    // The space before the line feed belongs to the marker; an exact comparison with a prompt
    // lacking it would not match.
    QString GetEndOfLineMarker() override { return QStringLiteral("(gdb) \n"); }
    bool IsMinGW() override { return false; }
    bool IsLLDB() override { return false; }
    bool IsApple() override { return false; }
    bool IsAndroid() override { return false; }
    // The single platform question answered with true. A subclass that plays another platform has
    // to turn this off as well as turn its own on.
    bool IsLinux() override { return true; }
    bool SupportOutriderConsole() override { return false; }
    bool IsDying() override { return false; }
    // Every module gets the same id, so two modules cannot be told apart by it in this session.
    std::int32_t GetModuleId(const QString&) override { return 1; }
};
