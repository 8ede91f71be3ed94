// Result objects of synchronous requests: the requester creates one,
// registers it under the request's token, and the reply parser fills it
// from the fields of the matching result record and marks it available.
// Each object is also the monitor its requester waits on.
//
// Also here: the readers of module records used by the reply parser.
#pragma once

#include "GDBInternalProcess.h"
#include "GDBScanner.h"
#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBCommand.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class NATIVEDEBUGENGINE_EXPORT TGDBResult {
public:
    explicit TGDBResult(TMiCommand Command);
    virtual ~TGDBResult();
    TGDBResult(const TGDBResult&) = delete;
    TGDBResult& operator=(const TGDBResult&) = delete;

    TMiCommand Command() const { return FCommand; }

    // Reads the fields of a "done" (or partial "error") result record from
    // the scanner; false when the read fails.  The base reads nothing.
    virtual bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process);
    // Console requests: reads the console text that followed the echo.
    virtual bool ReadConsole(const QString& Text);
    // Console requests: whether a missing console text is a failure.
    virtual bool NeedsConsoleText() const { return false; }

    // Under the monitor: Available := True and wake the waiter.
    void MarkAvailable();
    // Under the monitor: completes, as an error with Message, a request
    // that no reply will answer (the session ended); the reply handler does
    // not run.  A result already completed is left as it is.
    void MarkUnanswered(const QString& Message);
    bool IsAvailable();
    // Waits on the monitor until available or Milliseconds passed; answers
    // whether the result is available.
    bool WaitAvailable(unsigned long Milliseconds);

    bool Error = false;
    QString ErrorMessage;
    bool TimeOut = false;
    // Runs on the reading thread when the reply has been read, before the
    // waiter wakes and before the next record is parsed: what must hold
    // before that record (a breakpoint's owner for its first hit) is done
    // here.
    std::function<void(TGDBResult&)> OnReply;

private:
    TMiCommand FCommand;
    bool FAvailable = false;
    // Standard primitives (not Qt's): the thread checker sees the hand-over
    // through them.
    std::mutex FMonitor;
    std::condition_variable FWake;
};

// A file name as gdb quotes it in a c-string: bytes other than printable
// ASCII come as octal escapes ("\\303\\274"), a backslash doubled; the
// bytes are the file name's UTF-8.
NATIVEDEBUGENGINE_EXPORT QString MIFileName(const QString& Quoted);

// Reads a location from the current fields: "addr", "file" (else "from";
// "??" is no source), "line" (missing or -1 gives 0).
NATIVEDEBUGENGINE_EXPORT TGDBLocation ReadLocation(TGDBScanner& S);
// The "frame" tuple as a location (DummyLocation when absent).
NATIVEDEBUGENGINE_EXPORT TGDBLocation ReadFrameLocation(TGDBScanner& S);

// "-file-list-exec-source-files --group-by-objfile": files=[{filename=...,
// sources=[{file=...,fullname=...},...]},...].
class NATIVEDEBUGENGINE_EXPORT TObjfileSourcesResult : public TGDBResult {
public:
    TObjfileSourcesResult() : TGDBResult(ctFileListExecSourceFiles) { Error = true; }
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QList<TGDBObjfileSources> Objfiles;
};

// "-symbol-info-functions", "-types" and "-variables": symbols={debug=[
// {filename=...,fullname=...,symbols=[{line=...,name=...,type=...},...]},
// ...],nondebug=[...]}; only the debug part is read.
class NATIVEDEBUGENGINE_EXPORT TSymbolInfoResult : public TGDBResult {
public:
    explicit TSymbolInfoResult(TMiCommand Command) : TGDBResult(Command) { Error = true; }
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QList<TGDBDebugSymbol> Symbols;
};

class NATIVEDEBUGENGINE_EXPORT TBreakInsertResult : public TGDBResult {
public:
    TBreakInsertResult() : TGDBResult(ctBreakInsert) { Error = true; }
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t Breakpoint = -1;
    TGDBLocation Location;
    TAddressArray Addresses;
};

class NATIVEDEBUGENGINE_EXPORT TBreakWatchResult : public TGDBResult {
public:
    TBreakWatchResult() : TGDBResult(ctBreakWatch) { Error = true; }
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t Breakpoint = -1;
};

// Results that read nothing and always succeed.
class NATIVEDEBUGENGINE_EXPORT TFileExecAndSymbolsResult : public TGDBResult {
public:
    TFileExecAndSymbolsResult() : TGDBResult(ctFileExecAndSymbols) {}
};
class NATIVEDEBUGENGINE_EXPORT TTargetAttachResult : public TGDBResult {
public:
    TTargetAttachResult() : TGDBResult(ctTargetAttach) {}
};
class NATIVEDEBUGENGINE_EXPORT TExecRunResult : public TGDBResult {
public:
    TExecRunResult() : TGDBResult(ctExecRun) {}
};
class NATIVEDEBUGENGINE_EXPORT TTargetDetachResult : public TGDBResult {
public:
    TTargetDetachResult() : TGDBResult(ctTargetDetach) {}
};
class NATIVEDEBUGENGINE_EXPORT TExecAbortResult : public TGDBResult {
public:
    TExecAbortResult() : TGDBResult(ctExecAbort) {}
};
class NATIVEDEBUGENGINE_EXPORT TCLKillResult : public TGDBResult {
public:
    TCLKillResult() : TGDBResult(ctCLKill) {}
};

class NATIVEDEBUGENGINE_EXPORT TSymbolListLinesResult : public TGDBResult {
public:
    explicit TSymbolListLinesResult(bool IncludeAddress = false)
        : TGDBResult(ctSymbolListLines), IncludeAddress(IncludeAddress)
    {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool IncludeAddress;
    TIntegerArray Lines;
    TAddressArray Addresses;
};

class NATIVEDEBUGENGINE_EXPORT TThreadListIdsResult : public TGDBResult {
public:
    TThreadListIdsResult() : TGDBResult(ctThreadListIds) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TIntegerArray Ids;
    TStringArray Names;
    TStringArray States;
};

class NATIVEDEBUGENGINE_EXPORT TThreadInfoResult : public TGDBResult {
public:
    explicit TThreadInfoResult(bool StateOnly = false) : TGDBResult(ctThreadInfo), StateOnly(StateOnly) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    static QString FixupName(const QString& Name);
    bool StateOnly;
    TIntegerArray Ids;
    TStringArray Names;
    TStringArray States;
};

class NATIVEDEBUGENGINE_EXPORT TPidInfoResult : public TGDBResult {
public:
    TPidInfoResult() : TGDBResult(ctPidInfo) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t Pid = -1;
};

class NATIVEDEBUGENGINE_EXPORT TTargetInfoAsyncResult : public TGDBResult {
public:
    TTargetInfoAsyncResult() : TGDBResult(ctTargetInfoAsync) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool AsyncTarget = false;
};

class NATIVEDEBUGENGINE_EXPORT TThreadSelectResult : public TGDBResult {
public:
    explicit TThreadSelectResult(std::int32_t ThreadId) : TGDBResult(ctThreadSelect), ThreadId(ThreadId) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t ThreadId;
    std::int32_t FrameIndex = 0;
    TGDBLocation Location;
};

class NATIVEDEBUGENGINE_EXPORT TStackInfoDepthResult : public TGDBResult {
public:
    TStackInfoDepthResult() : TGDBResult(ctStackInfoDepth) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t Depth = -1;
};

class NATIVEDEBUGENGINE_EXPORT TStackInfoFrameResult : public TGDBResult {
public:
    TStackInfoFrameResult() : TGDBResult(ctStackInfoFrame) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TGDBLocation Location;
};

class NATIVEDEBUGENGINE_EXPORT TStackListFramesResult : public TGDBResult {
public:
    TStackListFramesResult() : TGDBResult(ctStackListFrames) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TStackFrameArray Frames; // indexed by level; gaps stay empty
};

class NATIVEDEBUGENGINE_EXPORT TStackListArgumentsResult : public TGDBResult {
public:
    TStackListArgumentsResult() : TGDBResult(ctStackListArguments) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TStackArgumentArray Arguments; // indexed by level
};

class NATIVEDEBUGENGINE_EXPORT TStackListLocalsResult : public TGDBResult {
public:
    TStackListLocalsResult() : TGDBResult(ctStackListLocals) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TStringArray Locals;
};

class NATIVEDEBUGENGINE_EXPORT TCLInfoLineAddressResult : public TGDBResult {
public:
    TCLInfoLineAddressResult(const QString& FileName, std::int32_t Line);
    bool ReadConsole(const QString& Text) override;
    bool NeedsConsoleText() const override { return true; }
    QString Prefix; // lower case
    std::uint64_t Address = 0;
};

class NATIVEDEBUGENGINE_EXPORT TDataInfoLineResult : public TGDBResult {
public:
    TDataInfoLineResult() : TGDBResult(ctDataInfoLine) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::uint64_t StartAddr = 0;
    std::uint64_t EndAddr = 0;
    std::int32_t Line = -1;
    QString Source;
    std::uint64_t Size() const { return EndAddr - StartAddr; }
};

// Child counts are capped here.
inline constexpr std::int32_t MaxChildrenCount = 5000;

class NATIVEDEBUGENGINE_EXPORT TVarCreateResult : public TGDBResult {
public:
    TVarCreateResult() : TGDBResult(ctVarCreate) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Name;
    std::int32_t NumChild = -1;
    QString VarType;
    QString Value;
    bool ValueDefined = false;
};

class NATIVEDEBUGENGINE_EXPORT TVarEvaluateExpressionResult : public TGDBResult {
public:
    TVarEvaluateExpressionResult() : TGDBResult(ctVarEvaluateExpression) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Value;
};

class NATIVEDEBUGENGINE_EXPORT TVarShowAttributesResult : public TGDBResult {
public:
    TVarShowAttributesResult() : TGDBResult(ctVarShowAttributes) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool Editable = false;
};

class NATIVEDEBUGENGINE_EXPORT TVarAssignResult : public TGDBResult {
public:
    TVarAssignResult() : TGDBResult(ctVarAssign) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Value;
};

class NATIVEDEBUGENGINE_EXPORT TVarInfoNumChildrenResult : public TGDBResult {
public:
    TVarInfoNumChildrenResult() : TGDBResult(ctVarInfoNumChildren) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t Count = -1;
};

class NATIVEDEBUGENGINE_EXPORT TVarListChildrenResult : public TGDBResult {
public:
    TVarListChildrenResult() : TGDBResult(ctVarListChildren) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    std::int32_t NumChild = -1;
    TGDBVarChildArray Children;
};

class NATIVEDEBUGENGINE_EXPORT TVarInfoPathExpressionResult : public TGDBResult {
public:
    TVarInfoPathExpressionResult() : TGDBResult(ctVarInfoPathExpression) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Expr;
};

class NATIVEDEBUGENGINE_EXPORT TVarUpdateResult : public TGDBResult {
public:
    TVarUpdateResult() : TGDBResult(ctVarUpdate) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool OutOfScope = false;
    TNameValueArray Changes; // name and value of each entry read
};

class NATIVEDEBUGENGINE_EXPORT TDataReadMemoryResult : public TGDBResult {
public:
    explicit TDataReadMemoryResult(bool IsLLDB = false)
        : TGDBResult(IsLLDB ? ctDataReadMemoryBytes : ctDataReadMemory), IsLLDB(IsLLDB)
    {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool IsLLDB;
    TDataByteArray Data;
};

class NATIVEDEBUGENGINE_EXPORT TDataDisassembleResult : public TGDBResult {
public:
    explicit TDataDisassembleResult(bool IncludeSource = false)
        : TGDBResult(ctDataDisassemble), IncludeSource(IncludeSource)
    {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    bool IncludeSource;
    TGDBDisassembleDataArray Instructions;
};

class NATIVEDEBUGENGINE_EXPORT TDataListRegisterValuesResult : public TGDBResult {
public:
    explicit TDataListRegisterValuesResult(const TIntegerArray& Ids);
    TDataListRegisterValuesResult(std::int32_t Id, bool CpsrRegister);
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TIntegerArray Ids;
    bool Single;
    std::int32_t CpsrIndex;
    TUInt64Array Values;
    std::uint64_t Value = 0;
};

class NATIVEDEBUGENGINE_EXPORT TDataListXMMRegisterValuesResult : public TGDBResult {
public:
    explicit TDataListXMMRegisterValuesResult(const TIntegerArray& Ids);
    explicit TDataListXMMRegisterValuesResult(std::int32_t Id);
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    static TXMMRegValue ParseValue(TGDBScanner& S, const QString& Text);
    TIntegerArray Ids;
    bool Single;
    TXMMRegValueArray Values;
    TXMMRegValue Value{};
};

// The FPU list: x87 data registers of 80 bits ("0x3fffc000000000000000",
// or LLDB's byte tuple with its "uint128" field) and control registers.
class NATIVEDEBUGENGINE_EXPORT TDataListFPURegisterValuesResult : public TGDBResult {
public:
    explicit TDataListFPURegisterValuesResult(const TIntegerArray& Ids);
    explicit TDataListFPURegisterValuesResult(std::int32_t Id);
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    // False for a text that is no number of at most 80 bits.
    static bool ParseValue(const QString& Text, TFPURegValue& Value);
    TIntegerArray Ids;
    bool Single;
    TFPURegValueArray Values;
    TFPURegValue Value{};
};

class NATIVEDEBUGENGINE_EXPORT TDataListRegisterNamesResult : public TGDBResult {
public:
    explicit TDataListRegisterNamesResult(TGDBCPU CPUType);
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    TIntegerArray GetRegisterIds() const;
    TIntegerArray GetFPURegisterIds() const;
    TIntegerArray GetXMMRegisterIds() const;
    TGDBCPU CPUType;
    TStringArray Names; // the front end's names by register number
    TStringArray GeneralList, FPUList, XMMList;
};

class NATIVEDEBUGENGINE_EXPORT TDataEvaluateExpressionResult : public TGDBResult {
public:
    TDataEvaluateExpressionResult() : TGDBResult(ctDataEvaluateExpression) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Value;
};

class NATIVEDEBUGENGINE_EXPORT TGdbShowResult : public TGDBResult {
public:
    TGdbShowResult() : TGDBResult(ctGdbShow) {}
    bool ReadFields(TGDBScanner& S, IGDBInternalProcess* Process) override;
    QString Value;
};

// Module readers of the reply parser.  Full form (library loaded): answers
// whether the module is to be reported.
NATIVEDEBUGENGINE_EXPORT bool ReadLoadedModule(TGDBScanner& S, IGDBInternalProcess* Process, TGDBModule& Module);
// Short form (library unloaded): "id" and "target-name".
NATIVEDEBUGENGINE_EXPORT void ReadUnloadedModule(TGDBScanner& S, IGDBInternalProcess* Process, TGDBModule& Module);
// A "shlib-info" tuple (shared libraries added).
NATIVEDEBUGENGINE_EXPORT void ReadSharedLibraryInfo(TGDBScanner& S, TGDBModule& Module);
