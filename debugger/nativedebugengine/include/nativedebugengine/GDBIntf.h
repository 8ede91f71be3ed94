// The debug-session contract of the native debugger engine: enumerations
// (ordinals fixed), records, dynamic arrays, the dummy values, the log-event
// constructors and the interfaces handed to the debugger packages, with
// their ids and slot orders.  The debugger packages compile against this
// header only.
#pragma once

#include "nativedebugengine/Export.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// ---------------------------------------------------------------------------
// Enumerations (ordinals in declaration order, from 0)

enum TGDBCPU : std::uint8_t { gcIA32, gcARM32, gcAMD64, gcARM64 };
enum TGDBLanguage : std::uint8_t { glPascal, glCPP, glC };
enum TGDBRetCode : std::uint8_t { ercOk, ercError, ercDeferred, ercBusy };
enum TThreadState : std::uint8_t { tsStop, tsRunnable, tsBlocked, tsNone, tsZombie };
enum TThreadStopReason : std::uint8_t {
    tsrNotStopped,
    tsrUnknown,
    tsrAtBreakpoint,
    tsrStepDone,
    tsrFCallDone,
    tsrSignal,
    tsrError,
    tsrExceptRaised
};
enum TGDBEvent : std::uint8_t { etUnknown, etError, etConsole, etInternal };
enum TInspectItem : std::uint8_t { iiUnknown, iiVariable, iiMethod, iiProperty };
enum TInspectKind : std::uint8_t { ikObject, ikScalar, ikError, ikFunction };
enum TInspectFlag : std::uint8_t { ifCanModify, ifCanInspect };
enum TDataValueFormat : std::uint8_t { dvfHex, dvfOctal, dvfBinary, dvfDecimal, dvfRaw, dvfNatural };
enum TPrintValuesFormat : std::uint8_t { pvfNoValues, pvfAllValues, pvfSimpleValues };

// A set of TInspectFlag (bit n = ordinal n).
class TInspectFlags {
public:
    constexpr TInspectFlags() = default;
    constexpr TInspectFlags(std::initializer_list<TInspectFlag> flags)
    {
        for (auto f : flags) bits_ |= std::uint8_t(1u << f);
    }
    constexpr bool contains(TInspectFlag f) const { return bits_ & (1u << f); }
    constexpr void include(TInspectFlag f) { bits_ |= std::uint8_t(1u << f); }
    constexpr void exclude(TInspectFlag f) { bits_ &= std::uint8_t(~(1u << f)); }
    constexpr bool isEmpty() const { return bits_ == 0; }
    constexpr std::uint8_t bits() const { return bits_; }
    friend constexpr bool operator==(TInspectFlags a, TInspectFlags b) { return a.bits_ == b.bits_; }

private:
    std::uint8_t bits_ = 0;
};

// The wire names of TGDBLanguage, in ordinal order: "pascal", "c++", "c".
NATIVEDEBUGENGINE_EXPORT QString GDBLanguageName(TGDBLanguage Language);

// ---------------------------------------------------------------------------
// Records (fields in declaration order)

struct TGDBLocation {
    std::int32_t Line = 0; // source line, 0 = none
    QString Source;        // source file as the front end reports it
    std::uint64_t Address = 0;
    friend bool operator==(const TGDBLocation&, const TGDBLocation&) = default;
};

struct TGDBModule {
    std::int32_t Id = -1; // engine-assigned module number
    QString Name;         // file name only
    std::uint64_t BaseAddress = 0;
    std::uint64_t EntryPoint = 0;
    QString Kind;
    QString Path;    // host path of the loaded file
    QString SymPath; // where its symbols came from; empty when not loaded
    friend bool operator==(const TGDBModule&, const TGDBModule&) = default;
};

struct TGDBException {
    TGDBLocation Location;
    QString Name;              // exception class or signal name
    QString Desc;              // message or signal meaning
    std::uint64_t EObject = 0; // address of the exception object
    std::int32_t Kind = -1;
    friend bool operator==(const TGDBException&, const TGDBException&) = default;
};

struct TGDBLogEvent {
    TGDBEvent Event = etUnknown;
    QString Data;
    std::int32_t ThreadId = -1; // -1 = none
    friend bool operator==(const TGDBLogEvent&, const TGDBLogEvent&) = default;
};

using TIntegerArray = QList<std::int32_t>;
using TInt64Array = QList<std::int64_t>;
using TUInt64Array = QList<std::uint64_t>;
using TAddressArray = QList<std::uint64_t>;
using TStringArray = QList<QString>;
using TDataByteArray = QList<std::uint8_t>;

struct TNameValue {
    QString Name;
    QString Value;
    friend bool operator==(const TNameValue&, const TNameValue&) = default;
};
using TNameValueArray = QList<TNameValue>;

struct TGDBStackFrame {
    TGDBLocation Location;
    QString Header;      // display line of the frame
    TStringArray Params; // argument names
    friend bool operator==(const TGDBStackFrame&, const TGDBStackFrame&) = default;
};

struct TGDBStackArgument {
    TNameValueArray NameValues;
    friend bool operator==(const TGDBStackArgument&, const TGDBStackArgument&) = default;
};

struct TGDBVarChild {
    QString Name; // variable-object name
    QString Expr;
    std::int32_t NumChild = 0;
    QString VarType;
    friend bool operator==(const TGDBVarChild&, const TGDBVarChild&) = default;
};

struct TGDBDisassembleData {
    std::uint64_t Address = 0;
    std::int32_t Size = 0; // bytes of the instruction
    QString AsmData;       // instruction text
    std::int32_t Line = 0;
    QString Source;
    friend bool operator==(const TGDBDisassembleData&, const TGDBDisassembleData&) = default;
};

// 16 bytes, low bytes first, seen through four overlaid views.
union TXMMRegValue {
    std::uint8_t ByteReg[16];
    std::uint16_t WordReg[8];
    std::int64_t Int64Reg[2];
    std::uint32_t LongReg[4];
};
static_assert(sizeof(TXMMRegValue) == 16);

using TXMMRegValueArray = QList<TXMMRegValue>;

// One entry of the FPU list: an x87 data register's 80 bits (10 bytes, low
// byte first: the 64-bit significand, then sign and exponent), or a control
// register's value in the low bytes.
struct TFPURegValue {
    std::uint8_t Bytes[10] = {};
    std::uint64_t Low64() const
    {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | Bytes[i];
        return v;
    }
    std::uint16_t High16() const { return std::uint16_t(Bytes[8] | (Bytes[9] << 8)); }
    static TFPURegValue Of(std::uint64_t Low, std::uint16_t High = 0)
    {
        TFPURegValue v;
        for (int i = 0; i < 8; ++i) v.Bytes[i] = std::uint8_t(Low >> (8 * i));
        v.Bytes[8] = std::uint8_t(High);
        v.Bytes[9] = std::uint8_t(High >> 8);
        return v;
    }
    friend bool operator==(const TFPURegValue&, const TFPURegValue&) = default;
};
static_assert(sizeof(TFPURegValue) == 10);
using TFPURegValueArray = QList<TFPURegValue>;
using TStackFrameArray = QList<TGDBStackFrame>;
using TStackArgumentArray = QList<TGDBStackArgument>;
using TGDBVarChildArray = QList<TGDBVarChild>;
using TGDBDisassembleDataArray = QList<TGDBDisassembleData>;

// ---------------------------------------------------------------------------
// Dummy values: stand for "nothing known"

NATIVEDEBUGENGINE_EXPORT extern const TGDBLocation DummyLocation;    // Line 0, no source, Address 0
NATIVEDEBUGENGINE_EXPORT extern const TGDBException DummyException;  // DummyLocation, no texts, EObject 0, Kind -1
NATIVEDEBUGENGINE_EXPORT extern const TGDBModule DummyModule;        // Id -1, no texts, addresses 0
NATIVEDEBUGENGINE_EXPORT extern const TXMMRegValue DummyXMMRegValue; // 16 zero bytes

// An address of all ones in a breakpoint location: not resolved.
inline constexpr std::uint64_t UnresolvedAddress = ~std::uint64_t(0);

// True when the location equals DummyLocation in Line and Address.
NATIVEDEBUGENGINE_EXPORT bool IsEmptyLocation(const TGDBLocation& Location);

// Log-event constructors; the four short forms carry ThreadId -1.
NATIVEDEBUGENGINE_EXPORT TGDBLogEvent CreateGDBLogEvent(TGDBEvent Event, const QString& Data, std::int32_t ThreadId);
NATIVEDEBUGENGINE_EXPORT TGDBLogEvent CreateUnknownLogEvent(const QString& Data);
NATIVEDEBUGENGINE_EXPORT TGDBLogEvent CreateErrorLogEvent(const QString& Data);
NATIVEDEBUGENGINE_EXPORT TGDBLogEvent CreateConsoleLogEvent(const QString& Data);
NATIVEDEBUGENGINE_EXPORT TGDBLogEvent CreateInternalLogEvent(const QString& Data);

// ---------------------------------------------------------------------------
// Interfaces.  Slot order is declaration order, after IInterface's three.

struct IGDBThread;
struct IGDBInspect;
struct IGDBDisassemble;

// The owner of one breakpoint.
struct IGDBBreakpointListener : IInterface {
    KX_INTERFACE(IGDBBreakpointListener, IInterface, "{66A5F7EE-63F4-41D8-99C6-36142FD81119}");
    // Main thread: ShouldStop enters False; Location enters with the reported
    // line and address (no source); the stop is reported with what it holds
    // afterwards.
    virtual void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location) = 0;
    // Once per front-end breakpoint after an insert, and again on a change.
    virtual void BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location) = 0;
};

// A cursor over instructions.
struct IGDBDisassemble : IInterface {
    KX_INTERFACE(IGDBDisassemble, IInterface, "{96E65EFF-CD2E-4C27-B325-244459324681}");
    virtual void ToAddress(std::uint64_t Address, std::uint64_t& OutAddress) = 0;
    virtual void ToNext(std::uint64_t& OutAddress) = 0;
    virtual void GetNextAddress(std::uint64_t& OutAddress) = 0;
    virtual bool IsValid() = 0;
};

// One inspected expression and its members.
struct IGDBInspect : IInterface {
    KX_INTERFACE(IGDBInspect, IInterface, "{52ACBD75-3FF9-4A71-9CF7-16D92EF6DD3A}");
    virtual IPtr<IGDBInspect> CreateSubInspector(TInspectItem Item, std::int32_t Index) = 0;
    virtual TGDBRetCode Refresh() = 0;
    virtual std::int32_t GetAncestorCount() = 0;
    virtual std::int32_t GetMemberCount() = 0;
    virtual std::int32_t GetPropertyCount() = 0; // always 0
    virtual std::int32_t GetMethodCount() = 0;   // always 0
    virtual bool GetMember(std::int32_t Index, QString& Name, QString& VarType, QString& Value, std::uint64_t& Address,
                           TInspectFlags& Flags) = 0;
    virtual QString GetExpr() = 0;
    virtual QString GetFullExpr() = 0;
    virtual QString GetType() = 0;
    virtual QString GetValue() = 0;
    virtual QString GetAddress() = 0; // always empty
    virtual TInspectKind GetKind() = 0;
    virtual TInspectFlags GetFlags() = 0;
    virtual TGDBRetCode ResultsAvailable() = 0;
    virtual bool HasError() = 0;
    virtual QString GetLastError() = 0;
};

// One thread of the debuggee.  Frame indexes are 1-based.
struct IGDBThread : IInterface {
    KX_INTERFACE(IGDBThread, IInterface, "{93066BC4-116E-4F84-B0E0-8389B955F195}");
    virtual std::int32_t GetId() = 0;
    virtual QString GetName() = 0;
    virtual TThreadState GetState() = 0;
    virtual TThreadStopReason GetStopReason() = 0;
    virtual TGDBLocation GetCurrentLocation() = 0;
    virtual TGDBCPU GetCPUType() = 0;
    virtual std::int32_t GetCallCount() = 0;
    virtual QString GetCallHeader(std::int32_t FrameIndex) = 0;
    virtual TGDBLocation GetCallLocation(std::int32_t FrameIndex) = 0;
    virtual std::int32_t GetFileIndex(const QString& Source) = 0;
    virtual bool GetRegisters(TUInt64Array& Registers, std::uint64_t& CurrentAddress) = 0;
    virtual bool SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters) = 0;
    virtual bool GetFPURegisters(TFPURegValueArray& FPURegisters) = 0;
    virtual bool SetFPURegisters(const TFPURegValueArray& OldFPURegisters,
                                 const TFPURegValueArray& NewFPURegisters) = 0;
    virtual bool GetXMMRegisters(TXMMRegValueArray& XMMRegisters) = 0;
    virtual bool SetXMMRegisters(const TXMMRegValueArray& OldXMMRegisters,
                                 const TXMMRegValueArray& NewXMMRegisters) = 0;
    virtual bool SetRunToMainBreakpoint(bool& AlreadyInMain) = 0;
    virtual void StepInto() = 0;
    virtual void StepOver() = 0;
    virtual void StepOut() = 0;
    virtual void InstStepInto() = 0;
    virtual void InstStepOver() = 0;
    virtual void Stop() = 0; // does nothing
    virtual void Run() = 0;  // does nothing
    virtual TGDBRetCode Evaluate(const QString& Expr, std::int32_t FrameIndex, QString& ResultStr, bool& CanModify,
                                 QString& TypeName) = 0;
    virtual TGDBRetCode Modify(const QString& NewValue, QString& ResultStr) = 0;
    virtual IPtr<IGDBDisassemble> GetDisassembler() = 0;
    virtual IPtr<IGDBInspect> CreateLocalVarsInspector(std::int32_t FrameIndex) = 0;
    virtual IPtr<IGDBInspect> CreateInspector(const QString& Expr, std::int32_t FrameIndex) = 0;
};

// One debug session.  Frame indexes are 1-based; file indexes are positions
// in the session's file table (0 = no file).
struct IGDBProcess : IInterface {
    KX_INTERFACE(IGDBProcess, IInterface, "{57313D26-3F2C-46F6-9814-062D7078F282}");
    virtual void CreateSourceBreakpoint(const QString& FileName, std::int32_t Line,
                                        const IPtr<IGDBBreakpointListener>& BreakpointListener) = 0;
    virtual void CreateAddressBreakpoint(std::uint64_t Address,
                                         const IPtr<IGDBBreakpointListener>& BreakpointListener) = 0;
    virtual void CreateWatchBreakpoint(std::uint64_t Address, bool AtReadAccess, bool AtWriteAccess,
                                       const IPtr<IGDBBreakpointListener>& BreakpointListener) = 0;
    virtual void DeleteBreakpoint(std::int32_t Breakpoint) = 0; // -1 is ignored
    virtual void EnableBreakpoint(std::int32_t Breakpoint) = 0;
    virtual void DisableBreakpoint(std::int32_t Breakpoint) = 0;
    virtual void GetSourceLines(const QString& FileName, TIntegerArray& Lines) = 0;
    virtual bool FindSourceLine(std::uint64_t Address, std::uint64_t& Start, std::int32_t& Size,
                                std::int32_t& FileIndex, std::int32_t& Line) = 0;
    virtual TAddressArray FindSourceAddress(std::int32_t FileIndex, std::int32_t Line) = 0;
    virtual bool FindSourceLocation(const QString& FileName, std::int32_t Line, TGDBLocation& Location) = 0;
    virtual bool SetNewEip(std::uint64_t Address) = 0;
    virtual std::int32_t GetFileIndex(const QString& FileName) = 0;
    virtual QString GetFileName(std::int32_t FileIndex) = 0;
    virtual bool SetFileName(std::int32_t FileIndex, const QString& FileName) = 0;
    virtual std::int32_t GetMemory(std::uint64_t Address, void* Buffer, std::int32_t Count) = 0; // bytes read or -1
    virtual IPtr<IGDBDisassemble> GetDisassembler() = 0;
    virtual void DisassembleAt(std::uint64_t Address, std::int32_t& InstSize, QString& Instruction) = 0;
    virtual void Run() = 0;
    virtual bool SetRunToMainBreakpoint() = 0;
    virtual void RunToFirstSource() = 0;
    virtual void RunToEntryPoint() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Terminate() = 0;
    virtual void Detach() = 0;
    virtual TGDBLanguage GetEvaluator() = 0;
    virtual void SetOsException(const QString& Signal, bool StopInDebugger, bool PassToApplication) = 0;
    virtual TGDBLocation GetSuspendedLocation() = 0; // DummyLocation without a current thread
    virtual std::int32_t GetSuspendedThreadId() = 0; // -1 without a current thread
    virtual bool EvaluatorBusy() = 0;
    virtual IPtr<IGDBThread> GetThread(std::int32_t ThreadId) = 0; // never null (zombie thread)
    virtual std::int32_t GetPid() = 0;
    virtual std::uint64_t GetBaseAddress() = 0;
    virtual TGDBModule GetModule(std::int32_t Id) = 0;
};

// Module-load breakpoints of a debug session (gdb's load catchpoints): the
// listener is told of the catchpoint's number (BreakpointVerified) and
// decides on each load of a library whose file name is the module name
// (BreakpointHits); DeleteBreakpoint removes it.
struct IGDBModuleLoadBreakpoints : IInterface {
    KX_INTERFACE(IGDBModuleLoadBreakpoints, IInterface, "{6C1F0E2A-93B4-4D57-A1E8-2F4B7C9D0E31}");
    virtual void CreateModuleLoadBreakpoint(const QString& ModuleName,
                                            const IPtr<IGDBBreakpointListener>& BreakpointListener) = 0;
};

// The source files the front end knows of, per object file (an executable,
// a library, or the separate file of its debug information).
struct TGDBObjfileSources {
    QString Objfile;   // the object file's path as the front end names it
    QStringList Files; // full source names (the compiled name when gdb has no full one)
};
// One symbol with debug information as the front end lists it: its
// qualified name ("geo::Point::len() const" for a C++ method), its type
// ("int (const geo::Point * const)"; empty for types) and where it is
// declared (the full source name, line 0 when not known, as for base types).
struct TGDBDebugSymbol {
    QString Name;
    QString Type;
    QString File;
    std::int32_t Line = 0;
};
struct TGDBDebugSymbols {
    QList<TGDBDebugSymbol> Functions;
    QList<TGDBDebugSymbol> Types; // namespaces are listed among the types
    QList<TGDBDebugSymbol> Variables;
};
// What a debug session's front end tells of the symbols of the loaded
// object files; false when it cannot answer (the request failed, or the
// session is not stopped).
struct IGDBModuleSymbols : IInterface {
    KX_INTERFACE(IGDBModuleSymbols, IInterface, "{0E7B5C43-6A19-4F8D-9C2E-5B81D3A4F607}");
    virtual bool GetObjfileSources(QList<TGDBObjfileSources>& Objfiles) = 0;
    // Writes the object file's plain (linker) symbols to OutputFile, a
    // local file, in the front end's listing ("[ 7] T 0x7ffff7fbc0f9
    // plug_value section .text  crtstuff.c" per symbol).
    virtual bool WriteObjfileSymbols(const QString& Objfile, const QString& OutputFile) = 0;
    // The functions, types and variables with debug information of every
    // loaded object file (plain linker symbols are left out).
    virtual bool GetDebugSymbols(TGDBDebugSymbols& Symbols) = 0;
};

// Implemented by the debugger packages' process objects.  Every call
// arrives on the main thread except InternalError and ProcessRestart,
// which arrive on the session's output thread.
struct IGDBProcessListener : IInterface {
    KX_INTERFACE(IGDBProcessListener, IInterface, "{A42DADA6-847E-44F2-9CD1-E186F8A9EF66}");
    virtual void ProcessPaused(std::int32_t ThreadId) = 0;
    virtual void ProcessResumed(std::int32_t ThreadId) = 0;
    virtual void ProcessExited(std::int32_t Code, const QString& Signal) = 0;
    virtual void ThreadCreated(std::int32_t ThreadId) = 0;
    virtual void ThreadExited(std::int32_t ThreadId) = 0;
    virtual void ModuleLoaded(const TGDBModule& Module) = 0;
    virtual void ModuleUnLoaded(const TGDBModule& Module) = 0;
    virtual void SignalReceived(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& SignalException) = 0;
    virtual void ExceptionRaised(bool& ShouldStop, std::int32_t ThreadId, const TGDBException& LanguageException) = 0;
    virtual void LogEvent(const TGDBLogEvent& Event) = 0;
    virtual void InternalError(const QString& ErrorMessage) = 0;
    virtual void FatalError() = 0;
    virtual void ProcessRestart() = 0;
};
