// The host's debug-kernel interfaces over one engine debug session: the
// process, thread, context and evaluator wrappers.  The engine-bound
// process classes create the process wrapper; the others are created on
// demand by the process and thread wrappers.
#pragma once

#include "hostdebugkernel/Dbk.h"
#include "nativedebugengine/GDBIntf.h"
#include "nativedebugview/Export.h"

#include <QByteArray>

#include <cstdint>

// A host address in the given form for a 64-bit engine address.
NATIVEDEBUGVIEW_EXPORT DbkProcAddr_t DbkAddrOf(std::uint64_t Address, std::uint32_t AddrForm);

// Presents one engine process to the host as its kernel process. The object is reference counted
// and holds the engine process, while the ids, type codes and address form are plain values given
// at construction. It answers IImplementation besides IDbkProc, so that code holding just an
// interface can get back to the object behind it.
class NATIVEDEBUGVIEW_EXPORT TDbkProcWrapper final : public TInterfacedObject,
                                                     public TDbkObject,
                                                     public IImplementation,
                                                     public IDbkProc {
public:
    KX_INTERFACES(IImplementation, IDbkProc)
    TDbkProcWrapper(const IPtr<IGDBProcess>& Process, std::uint32_t ProcId, std::uint8_t ProcType, std::int32_t DebugAs,
                    std::int32_t HowCreated, std::uint32_t AddrForm, std::uint32_t ThreadType);

    // A borrowed pointer: FGDBProcess keeps the reference. A caller that needs the engine process
    // for longer than this wrapper lives must put it into an IPtr of its own.
    IGDBProcess* GDBProcess() const { return FGDBProcess.get(); }
    std::uint32_t AddrForm() const { return FAddrForm; }
    // Returns the common base class, so the caller still has to check which concrete class it got
    // before using it as a process wrapper.
    TDbkObject* GetInstance() override { return this; }

    DbkResult procType(std::uint8_t& Type, std::int32_t& HowCreated, std::int32_t& DebugAs) override;
    DbkResult procState(std::int32_t& State) override;
    DbkResult dbkProcId(std::uint32_t& Id) override;
    DbkResult dbkHostId(std::uint32_t& Id) override;
    DbkResult procOsInfo(std::uint64_t& Handle, std::uint32_t& OsProcId, DbkProcAddr_t& BaseAddress) override;
    DbkResult getThreadIds(std::int32_t MaxIds, std::uint32_t* Ids, std::int32_t& Count) override;
    DbkResult getThread(std::uint32_t Id, IPtr<IDbkThread>& Thread) override;
    DbkResult stop() override;
    DbkResult run() override;
    DbkResult runToFirstSource() override;
    DbkResult terminate(DbkBool AttemptCleanup) override;
    DbkResult reStart() override;
    DbkResult detach() override;
    // Count is the size asked for and Read the size reported back. They are separate values, so go
    // by Read, not Count, when using Buffer.
    DbkResult getMem(const DbkProcAddr_t& Address, std::int32_t Count, void* Buffer, std::int32_t& Read) override;
    DbkResult setMem(const DbkProcAddr_t& Address, std::int32_t Count, const void* Buffer,
                     std::int32_t& Written) override;
    DbkResult findLineCodes(const DbkCodePos_t& Pos, DbkProcAddr_t* Vector, std::int32_t VectorSize,
                            std::int32_t& Count) override;
    DbkResult findSourceLine(const DbkProcAddr_t& Address, DbkProcAddr_t& LineStart, std::int32_t& LineSize,
                             DbkCodePos_t& Pos) override;
    DbkResult getSrcLines(std::int32_t FileIndex, IPtr<IInterface>& Lines) override;
    DbkResult getNearestSymName(const DbkProcAddr_t& Address, char* Buffer, std::int32_t Size,
                                std::int32_t& Result) override;
    DbkResult getLinkName(const DbkProcAddr_t& Address, char* Buffer, std::int32_t Size) override;
    // A disassembler wrapper can exist without an engine disassembler behind it, so a non-null
    // Disasm is no proof of a usable position; isValid on it tells.
    DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) override;
    DbkResult disasmAt(const DbkProcAddr_t& Address, std::int32_t& Size, std::int32_t& Type, char* Buffer,
                       std::int32_t BufferSize, DbkBool UseSymbols) override;
    DbkResult getOpt(std::int32_t Option, std::int32_t& Value) override;
    DbkResult setOpt(std::int32_t Option, std::int32_t Value) override;
    DbkResult getEvaluatorIds(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) override;
    DbkResult getEvaluator(std::int32_t Type, IPtr<IDbkEvaluator>& Evaluator) override;
    // The link-unit wrapper reads its module when it is constructed, so fetch it again after the
    // engine's module data has changed.
    DbkResult getLinkUnit(std::int32_t Index, IPtr<IDbkLinkUnit>& LinkUnit) override;
    DbkResult reloadLinkUnit(std::int32_t Index) override;
    DbkResult newSrcBkPt(IInterface* Callbacks, DbkBool CreateDisabled, IPtr<IDbkSrcBkPt>& Breakpoint) override;
    // Type selects what is set. Type 2 sets one address breakpoint; types 0 and 1 set watches in
    // steps of four bytes, so length 10 at 0x601000 needs three, at 601000, 601004 and 601008.
    // Length 0 with type 1 sets none but still returns a breakpoint. An address wider than 64 bits
    // is refused with dbkErrBadArgument.
    DbkResult newAddrBkPt(IInterface* Callbacks, const DbkProcAddr_t& Address, std::int32_t Length, std::int32_t Type,
                          IPtr<IDbkAddrBkPt>& Breakpoint) override;
    DbkResult setCGEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) override;
    DbkResult setXEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) override;
    DbkResult setOrbEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) override;
    // One host breakpoint can stand for several engine breakpoints, and deleting it deletes each
    // number it lists. Null, or an object from another kernel, gives dbkErrBadArgument even if
    // that object answers IImplementation.
    DbkResult delBkPt(IDbkBkPt* Breakpoint) override;
    DbkResult delAllBkPts() override;
    DbkResult getNextEvent(std::int32_t& Event, DbkBool& More) override;
    DbkResult clearPendingLogEvents() override;
    // The wrappers write -1 for a true DbkBool, so compare Busy with 0 and not with 1.
    DbkResult isEvaluatorBusy(DbkBool& Busy) override;
    DbkResult addrOfEnclosingProcedure(const DbkProcAddr_t& Address, DbkProcAddr_t& Start) override;
    DbkResult convertAddr(const DbkProcAddr_t& Address, std::int32_t Form, DbkProcAddr_t& Converted) override;
    DbkResult setClntOps(IInterface* ClientOps) override;

private:
    // Owning reference: the engine process cannot go away while this wrapper exists. Members are
    // initialised in the order declared here, which differs from the order of the constructor's
    // parameters, so an initialiser must not rely on a member further down.
    IPtr<IGDBProcess> FGDBProcess;
    std::uint32_t FProcId;
    std::uint8_t FProcType;
    std::int32_t FDebugAs;
    // Signed here, although the constructor takes an unsigned value and AddrForm returns one. The
    // conversion there and back keeps the value, but a direct comparison with an unsigned form
    // mixes signedness.
    std::int32_t FAddrForm;
    std::int32_t FHowCreated;
    std::uint32_t FThreadType;
};

// Presents one engine thread to the host. The host's calls come in through IDbkThread; the
// address, breakpoint and register helpers belong to the concrete class and are not part of that
// interface, so their callers have to reach the object itself, for instance through GetInstance.
class NATIVEDEBUGVIEW_EXPORT TDbkThreadWrapper final : public TInterfacedObject,
                                                       public TDbkObject,
                                                       public IImplementation,
                                                       public IDbkThread {
public:
    KX_INTERFACES(IImplementation, IDbkThread)
    TDbkThreadWrapper(const IPtr<IGDBThread>& Thread, std::uint32_t ThreadId, std::uint32_t ThreadType,
                      std::uint8_t ProcType, std::uint32_t AddrForm);

    // Borrowed like GDBProcess: valid while FGDBThread holds the reference.
    IGDBThread* GDBThread() const { return FGDBThread.get(); }
    TDbkObject* GetInstance() override { return this; }

    // For the engine-bound thread classes.
    DbkProcAddr_t GetCurAddr();
    DbkCodePos_t GetCodePos();
    bool SetRunToMainBreakpoint(bool& AlreadyInMain);
    DbkProcAddr_t GetDbkAddress(std::uint64_t Address) const;
    bool GetRegisters(TUInt64Array& Registers, std::uint64_t& CurrentAddress);
    // Takes the previous values as well as the wanted ones, so a caller has to keep the array it
    // got from GetRegisters and edit a copy. The FPU and XMM setters follow the same pattern.
    bool SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters);
    bool GetFPURegisters(TFPURegValueArray& Registers);
    bool SetFPURegisters(const TFPURegValueArray& OldRegisters, const TFPURegValueArray& NewRegisters);
    bool GetXMMRegisters(TXMMRegValueArray& Registers);
    bool SetXMMRegisters(const TXMMRegValueArray& OldRegisters, const TXMMRegValueArray& NewRegisters);

    DbkResult threadType(std::int32_t& Type) override;
    DbkResult threadState(std::int32_t& State) override;
    DbkResult dbkThreadId(std::uint32_t& Id) override;
    DbkResult whyStoppedMask(std::uint32_t& Mask) override;
    DbkResult faultString(char* Buffer, std::int32_t Size) override;
    DbkResult threadOsInfo(DbkThreadOsInfo_t& Info) override;
    DbkResult ourProc(IPtr<IDbkProc>& Proc) override;
    DbkResult run() override;
    DbkResult stop() override;
    DbkResult stmtStep(DbkBool Flag) override;
    DbkResult stmtStepOver(DbkBool Flag) override;
    DbkResult instrStep() override;
    DbkResult instrStepOver() override;
    DbkResult returnFromFunction() override;
    DbkResult getContext(IPtr<IDbkTContext>& Context) override;
    DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) override;
    DbkResult getEvaluator(IPtr<IDbkEvaluator>& Evaluator) override;
    DbkResult setEvaluator(IDbkEvaluator* Evaluator) override;
    // Result and TypeBuffer belong to the caller and come with their sizes, unlike inspector
    // texts, which point into the wrapper. EvalResult is an outcome of its own besides the
    // returned DbkResult, so check both.
    DbkResult evaluate(const char* Expression, char* Result, std::int32_t ResultSize, DbkBool& CanModify,
                       DbkBool SideEffects, const DbkCodePos_t& Pos, std::int32_t Options, DbkProcAddr_t& ResultAddress,
                       std::int32_t& ResultValueSize, char* TypeBuffer, std::int32_t TypeSize,
                       std::int32_t& EvalResult) override;
    DbkResult modify(const char* Value, char* Result, std::int32_t ResultSize, std::int32_t& EvalResult) override;
    DbkResult evalCondition(const char* Expression, char* ErrorText, std::int32_t ErrorSize,
                            std::int32_t& Result) override;
    DbkResult getCallCount(std::int32_t& Count) override;
    DbkResult getCallHeader(std::int32_t Index, char* Buffer, std::int32_t Size) override;
    DbkResult getCallPos(std::int32_t Index, DbkProcAddr_t& FuncStart, DbkProcAddr_t& FuncEnd,
                         std::int32_t& FrameNumber, DbkProcAddr_t& Address, DbkCodePos_t& Pos) override;
    DbkResult getStackCallSites(IPtr<IInterface>& Sites) override;
    // A non-null Inspector does not prove that the expression could be inspected: the inspector
    // wrapper also exists when the engine gave none, and its engine queries then fail. Ask
    // resultsAvailable before reading members.
    DbkResult newInsp(const char* Expression, const DbkCodePos_t& Pos, std::int32_t FrameNumber,
                      IPtr<IDbkInspect>& Inspector) override;
    DbkResult newInspLocals(const DbkCodePos_t& Pos, std::int32_t FrameNumber, IPtr<IDbkInspect>& Inspector) override;
    DbkResult getInterpThread(IPtr<IInterface>& Thread) override;
    DbkResult getInterpHostThread(IPtr<IInterface>& Thread) override;

private:
    IPtr<IGDBThread> FGDBThread;
    std::uint32_t FThreadId;
    std::uint32_t FThreadType;
    std::uint8_t FProcType;
    std::uint32_t FAddrForm;
    // Owning reference to a context. TDbkTContextWrapper refers to the engine thread and not back
    // to this wrapper, so holding one here makes no ownership cycle; giving the context a counted
    // reference to the thread wrapper would create one.
    IPtr<IDbkTContext> FDbkTContext;
};

// Register context of one engine thread. It holds the engine thread directly, so a host may keep
// the context after it has released the thread wrapper.
class NATIVEDEBUGVIEW_EXPORT TDbkTContextWrapper final : public TInterfacedObject, public IDbkTContext {
public:
    KX_INTERFACES(IDbkTContext)
    TDbkTContextWrapper(const IPtr<IGDBThread>& Thread, std::uint8_t ProcType);
    DbkResult cpuType(std::int32_t& Cpu) override;
    DbkResult currAddr(DbkProcAddr_t& Address) override;
    DbkResult regs(void* Buffer, std::int32_t Size) override;

private:
    IPtr<IGDBThread> FGDBThread;
    std::uint8_t FProcType;
    QByteArray FRegState; // filled by no operation
};

// Has no data members and takes no engine object, so it holds no session of its own from which to
// answer. Code that needs the process or thread must go through their wrappers.
class NATIVEDEBUGVIEW_EXPORT TDbkEvaluatorWrapper final : public TInterfacedObject, public IDbkEvaluator {
public:
    KX_INTERFACES(IDbkEvaluator)
    DbkResult evalTy(std::int32_t& Type) override;
    DbkResult getLinkUnitIds(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) override;
    DbkResult isClassDerived(const char* Parent, const char* Child, std::int32_t& Result) override;
    DbkResult evaluate(const char* Expression, char* Result, std::int32_t ResultSize,
                       std::int32_t& EvalResult) override;
    DbkResult modify(const char* Value, char* Result, std::int32_t ResultSize, std::int32_t& EvalResult) override;
    DbkResult evalCondition(const char* Expression, char* ErrorText, std::int32_t ErrorSize,
                            std::int32_t& Result) override;
    DbkResult newInsp(const char* Expression, IPtr<IDbkInspect>& Inspector) override;
    DbkResult getRootScopes(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) override;
    DbkResult getScopeInfo(std::int32_t Id, IPtr<IInterface>& Info) override;
};

// Reads the result address of an evaluation: from "0x" up to the next
// blank, 0 when no blank follows or the text is no 64-bit number.
NATIVEDEBUGVIEW_EXPORT std::uint64_t EvalResultAddress(const QString& ResultText);
