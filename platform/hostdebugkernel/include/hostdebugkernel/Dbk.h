// The host's debug-kernel interfaces: the process, thread, context,
// evaluator, breakpoint, inspector, disassembly and link-unit objects a
// debugger hands to the host's views.  Every operation answers a 32-bit
// result code (0, or 0xC0000000 | error number); texts cross as
// zero-terminated UTF-8.  Slots keep the order in which they are declared.
#pragma once

#include "hostdebugkernel/Export.h"
#include "rtl/Interfaces.h"

#include <cstdint>

using DbkResult = std::uint32_t;
using DbkBool = std::int32_t; // -1 True, 0 False (some answers use 1)

// Zero is the single value IsOk accepts. A deferred answer is not zero either, so "not OK" alone
// does not mean that a call failed; test IsDeferred before reporting an error.
inline constexpr DbkResult DBK_OK = 0;
// Sets the top two bits over the error number, so DbkErrorCode(4) gives 0xC0000004. Because those
// bits are set whatever n is, an error code can never equal DBK_OK or pass IsDeferred.
inline constexpr DbkResult DbkErrorCode(std::uint32_t n) { return 0xC0000000u | n; }
// A deferred answer: the kernel completes the request later and reports it
// through the API-completion event (DebugKernelEvents.h) under the request
// number carried in the low 28 bits.
inline constexpr DbkResult DbkDeferred(std::uint32_t RequestNum) { return 0x20000000u | (RequestNum & 0x0FFFFFFFu); }
// False for a deferred answer as well as for an error: the request was taken, but its outcome is
// not known yet.
inline constexpr bool IsOk(DbkResult Result) { return Result == DBK_OK; }
// Compares the whole top nibble, not just bit 29. 0x20000005 masks to 0x20000000 and is deferred;
// 0xC000000B masks to 0xC0000000 and is not.
inline constexpr bool IsDeferred(DbkResult Result) { return (Result & 0xF0000000u) == 0x20000000u; }
// Undoes DbkDeferred by dropping the top nibble. It does not check the kind of result, so call it
// after IsDeferred: the error 0xC0000004 would also yield 4 here.
inline constexpr std::int32_t DeferredApiNum(DbkResult Result)
{
    // 28 bits fit a signed 32-bit integer, so the number is never negative. A request number above
    // 0x0FFFFFFF was already cut by DbkDeferred: 0x10000001 comes back as 1, so compare against
    // numbers cut in the same way.
    return static_cast<std::int32_t>(Result & 0x0FFFFFFFu);
}
// These are bare numbers, not results. The enum converts silently to DbkResult, so returning
// dbkErrMemRead directly compiles but gives 4, which is neither OK, deferred nor in the error
// form. Wrap each one in DbkErrorCode; dbkErrBadArgument then becomes 0xC0000057.
enum TDbkErrorNumber : std::uint32_t {
    dbkErrMemRead = 4,      // memory read failed
    dbkErrInspector = 5,    // inspector failed
    dbkErrNoDisasm = 9,     // no disassembly or intermediate code
    dbkErrEvaluate = 11,    // evaluation failed
    dbkErrModify = 12,      // modification failed
    dbkErrBadArgument = 87, // null or foreign object, address out of range
};

// A host address: word 0 the address form; form 3 keeps the low and high
// halves in words 1 and 2, every other form the low half in word 1.
struct DbkProcAddr_t {
    // In form 3 the address 0x00007FF612345678 is stored as W[1] = 0x12345678 and W[2] =
    // 0x00007FF6. The words start at zero, so a new address has form 0 and a low half of 0.
    std::uint32_t W[4] = {0, 0, 0, 0};
    // Compares all four words, including those the form does not use. Leave unused words at zero,
    // or two addresses of the same place compare unequal; the same place written in two forms is
    // unequal too.
    friend bool operator==(const DbkProcAddr_t&, const DbkProcAddr_t&) = default;
};
// Arrays of addresses cross the interfaces as bare pointers, as in findLineCodes and getLocs, so
// both sides must agree on the element size. A further field would shift each element after the
// first.
static_assert(sizeof(DbkProcAddr_t) == 16, "host addresses are 16 bytes");

// A source position: (file index, line, column).
struct DbkCodePos_t {
    std::int32_t FileIndex = 0;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    // The column takes part, so two positions on the same line with different columns are not
    // equal. Compare FileIndex and Line by hand where just the line matters.
    friend bool operator==(const DbkCodePos_t&, const DbkCodePos_t&) = default;
};

// Unlike the two structures above it has no comparison of its own; compare ThreadId and ThreadType
// field by field.
struct DbkThreadOsInfo_t {
    std::uint32_t ThreadType = 0;
    std::uint32_t ThreadId = 0;
};

// Base of objects reached through IImplementation.GetInstance; callers
// recognise the object by dynamic_cast, so a foreign object is never taken
// for one of theirs.
class HOSTDEBUGKERNEL_EXPORT TDbkObject {
public:
    // The virtual destructor makes the class polymorphic, which dynamic_cast from a TDbkObject
    // pointer requires. It also lets a derived object be destroyed correctly through this base.
    virtual ~TDbkObject();
};

struct IImplementation : IInterface {
    KX_INTERFACE(IImplementation, IInterface, "{F4EFF1FC-DAD8-41CB-8D0D-17B3B30D5B63}");
    // Answers a plain pointer, not an IPtr, so the caller gains no reference through it. Keep the
    // interface it was asked from for as long as the object is used.
    virtual TDbkObject* GetInstance() = 0;
};

// The interfaces name one another: a process hands out threads, and a thread answers its process.
// Declaring the names first lets each appear in signatures ahead of its definition.
struct IDbkThread;
struct IDbkTContext;
struct IDbkEvaluator;
struct IDbkBkPt;
struct IDbkSrcBkPt;
struct IDbkAddrBkPt;
struct IDbkInspect;
struct IDbkDisasm;
struct IDbkLinkUnit;

// Answers come back through reference parameters, and the return value just tells how the call
// went. The slots are pure virtual, so one added here must also be overridden in TDbkProcStub, or
// that class becomes abstract.
struct IDbkProc : IInterface {
    KX_INTERFACE(IDbkProc, IInterface, "{092E9CBF-071B-11D3-83A5-00C04F6BC736}");
    virtual DbkResult procType(std::uint8_t& Type, std::int32_t& HowCreated, std::int32_t& DebugAs) = 0;
    virtual DbkResult procState(std::int32_t& State) = 0;
    virtual DbkResult dbkProcId(std::uint32_t& Id) = 0;
    virtual DbkResult dbkHostId(std::uint32_t& Id) = 0;
    virtual DbkResult procOsInfo(std::uint64_t& Handle, std::uint32_t& OsProcId, DbkProcAddr_t& BaseAddress) = 0;
    // MaxIds is the room in Ids, counted in elements and not in bytes. The ids found are what
    // getThread takes, one at a time.
    virtual DbkResult getThreadIds(std::int32_t MaxIds, std::uint32_t* Ids, std::int32_t& Count) = 0;
    virtual DbkResult getThread(std::uint32_t Id, IPtr<IDbkThread>& Thread) = 0;
    virtual DbkResult stop() = 0;
    virtual DbkResult run() = 0;
    virtual DbkResult runToFirstSource() = 0;
    virtual DbkResult terminate(DbkBool AttemptCleanup) = 0;
    virtual DbkResult reStart() = 0;
    virtual DbkResult detach() = 0;
    // The number of bytes read comes apart from the result code, so compare Read with Count before
    // using the end of Buffer. Set Read to 0 beforehand: TDbkProcStub answers DBK_OK without
    // writing it.
    virtual DbkResult getMem(const DbkProcAddr_t& Address, std::int32_t Count, void* Buffer, std::int32_t& Read) = 0;
    virtual DbkResult setMem(const DbkProcAddr_t& Address, std::int32_t Count, const void* Buffer,
                             std::int32_t& Written) = 0;
    // From source to code. One line can have code at several addresses, hence a vector; VectorSize
    // counts its elements.
    virtual DbkResult findLineCodes(const DbkCodePos_t& Pos, DbkProcAddr_t* Vector, std::int32_t VectorSize,
                                    std::int32_t& Count) = 0;
    // The opposite direction of findLineCodes. It also answers where the line's code starts and
    // its size, since Address may lie in the middle of it.
    virtual DbkResult findSourceLine(const DbkProcAddr_t& Address, DbkProcAddr_t& LineStart, std::int32_t& LineSize,
                                     DbkCodePos_t& Pos) = 0;
    virtual DbkResult getSrcLines(std::int32_t FileIndex, IPtr<IInterface>& Lines) = 0;
    virtual DbkResult getNearestSymName(const DbkProcAddr_t& Address, char* Buffer, std::int32_t Size,
                                        std::int32_t& Result) = 0;
    virtual DbkResult getLinkName(const DbkProcAddr_t& Address, char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) = 0;
    virtual DbkResult disasmAt(const DbkProcAddr_t& Address, std::int32_t& Size, std::int32_t& Type, char* Buffer,
                               std::int32_t BufferSize, DbkBool UseSymbols) = 0;
    virtual DbkResult getOpt(std::int32_t Option, std::int32_t& Value) = 0;
    virtual DbkResult setOpt(std::int32_t Option, std::int32_t Value) = 0;
    virtual DbkResult getEvaluatorIds(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) = 0;
    virtual DbkResult getEvaluator(std::int32_t Type, IPtr<IDbkEvaluator>& Evaluator) = 0;
    virtual DbkResult getLinkUnit(std::int32_t Index, IPtr<IDbkLinkUnit>& LinkUnit) = 0;
    virtual DbkResult reloadLinkUnit(std::int32_t Index) = 0;
    // There is no source position among the parameters. The file name and line are fields of the
    // host's TDbkBreakpoint, which the kernel reaches by asking Callbacks for IImplementation and
    // calling GetInstance.
    virtual DbkResult newSrcBkPt(IInterface* Callbacks, DbkBool CreateDisabled, IPtr<IDbkSrcBkPt>& Breakpoint) = 0;
    // Here the place is passed directly, unlike in newSrcBkPt; Callbacks still leads back to the
    // host's breakpoint object.
    virtual DbkResult newAddrBkPt(IInterface* Callbacks, const DbkProcAddr_t& Address, std::int32_t Length,
                                  std::int32_t Type, IPtr<IDbkAddrBkPt>& Breakpoint) = 0;
    virtual DbkResult setCGEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) = 0;
    virtual DbkResult setXEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) = 0;
    virtual DbkResult setOrbEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& Breakpoint) = 0;
    // Takes the common base, so source and address breakpoints can both be passed without a cast.
    virtual DbkResult delBkPt(IDbkBkPt* Breakpoint) = 0;
    virtual DbkResult delAllBkPts() = 0;
    virtual DbkResult getNextEvent(std::int32_t& Event, DbkBool& More) = 0;
    virtual DbkResult clearPendingLogEvents() = 0;
    virtual DbkResult isEvaluatorBusy(DbkBool& Busy) = 0;
    virtual DbkResult addrOfEnclosingProcedure(const DbkProcAddr_t& Address, DbkProcAddr_t& Start) = 0;
    virtual DbkResult convertAddr(const DbkProcAddr_t& Address, std::int32_t Form, DbkProcAddr_t& Converted) = 0;
    virtual DbkResult setClntOps(IInterface* ClientOps) = 0;

protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile.
    // Lifetime goes by reference count, and the implementing class destroys itself; the other
    // interfaces here do the same.
    ~IDbkProc() = default;
};

struct IDbkThread : IInterface {
    KX_INTERFACE(IDbkThread, IInterface, "{65FB7680-92DC-11D7-94C8-005056C00001}");
    virtual DbkResult threadType(std::int32_t& Type) = 0;
    virtual DbkResult threadState(std::int32_t& State) = 0;
    virtual DbkResult dbkThreadId(std::uint32_t& Id) = 0;
    virtual DbkResult whyStoppedMask(std::uint32_t& Mask) = 0;
    // The text goes into the caller's buffer, with Size as its room. The inspector's texts work
    // the other way round and come back as pointers.
    virtual DbkResult faultString(char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult threadOsInfo(DbkThreadOsInfo_t& Info) = 0;
    virtual DbkResult ourProc(IPtr<IDbkProc>& Proc) = 0;
    virtual DbkResult run() = 0;
    virtual DbkResult stop() = 0;
    virtual DbkResult stmtStep(DbkBool Flag) = 0;
    virtual DbkResult stmtStepOver(DbkBool Flag) = 0;
    virtual DbkResult instrStep() = 0;
    virtual DbkResult instrStepOver() = 0;
    virtual DbkResult returnFromFunction() = 0;
    virtual DbkResult getContext(IPtr<IDbkTContext>& Context) = 0;
    virtual DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) = 0;
    virtual DbkResult getEvaluator(IPtr<IDbkEvaluator>& Evaluator) = 0;
    virtual DbkResult setEvaluator(IDbkEvaluator* Evaluator) = 0;
    // Two sizes must not be confused: ResultSize is the room in the Result text buffer, while
    // ResultValueSize is an answer about the value. Check the returned code first, as it may be
    // deferred, and then EvalResult for the evaluation itself. Test CanModify against 0 rather
    // than -1, since some answers use 1 for True.
    virtual DbkResult evaluate(const char* Expression, char* Result, std::int32_t ResultSize, DbkBool& CanModify,
                               DbkBool SideEffects, const DbkCodePos_t& Pos, std::int32_t Options,
                               DbkProcAddr_t& ResultAddress, std::int32_t& ResultValueSize, char* TypeBuffer,
                               std::int32_t TypeSize, std::int32_t& EvalResult) = 0;
    // Carries a new value but no expression, so what it changes has to be settled before the call,
    // as by a preceding evaluate that reported CanModify.
    virtual DbkResult modify(const char* Value, char* Result, std::int32_t ResultSize, std::int32_t& EvalResult) = 0;
    virtual DbkResult evalCondition(const char* Expression, char* ErrorText, std::int32_t ErrorSize,
                                    std::int32_t& Result) = 0;
    // Gives the bound for the Index of getCallHeader and getCallPos; ask again after the thread
    // has run, because the stack may have changed.
    virtual DbkResult getCallCount(std::int32_t& Count) = 0;
    virtual DbkResult getCallHeader(std::int32_t Index, char* Buffer, std::int32_t Size) = 0;
    // FrameNumber is answered separately from Index, so do not assume the two are equal. newInsp
    // and newInspLocals take a frame number, not a call index.
    virtual DbkResult getCallPos(std::int32_t Index, DbkProcAddr_t& FuncStart, DbkProcAddr_t& FuncEnd,
                                 std::int32_t& FrameNumber, DbkProcAddr_t& Address, DbkCodePos_t& Pos) = 0;
    virtual DbkResult getStackCallSites(IPtr<IInterface>& Sites) = 0;
    virtual DbkResult newInsp(const char* Expression, const DbkCodePos_t& Pos, std::int32_t FrameNumber,
                              IPtr<IDbkInspect>& Inspector) = 0;
    virtual DbkResult newInspLocals(const DbkCodePos_t& Pos, std::int32_t FrameNumber,
                                    IPtr<IDbkInspect>& Inspector) = 0;
    virtual DbkResult getInterpThread(IPtr<IInterface>& Thread) = 0;
    virtual DbkResult getInterpHostThread(IPtr<IInterface>& Thread) = 0;

protected:
    ~IDbkThread() = default;
};

struct IDbkTContext : IInterface {
    KX_INTERFACE(IDbkTContext, IInterface, "{77C79CCE-4DCA-11D2-8800-00C04FB17199}");
    virtual DbkResult cpuType(std::int32_t& Cpu) = 0;
    virtual DbkResult currAddr(DbkProcAddr_t& Address) = 0;
    // No byte count comes back, so the caller must size Buffer beforehand. The layout in
    // ContextX64.h takes 1232 bytes and that in ContextX86.h 716; cpuType tells which CPU the
    // context belongs to.
    virtual DbkResult regs(void* Buffer, std::int32_t Size) = 0;

protected:
    ~IDbkTContext() = default;
};

struct IDbkEvaluator : IInterface {
    KX_INTERFACE(IDbkEvaluator, IInterface, "{D26230B8-8493-11D2-8835-00C04FB17199}");
    virtual DbkResult evalTy(std::int32_t& Type) = 0;
    virtual DbkResult getLinkUnitIds(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) = 0;
    // The parent comes first. Both names have the same type, so swapping them compiles and asks
    // the opposite question.
    virtual DbkResult isClassDerived(const char* Parent, const char* Child, std::int32_t& Result) = 0;
    // Shorter than the thread's evaluate: it takes no source position or options and answers no
    // address, type or CanModify.
    virtual DbkResult evaluate(const char* Expression, char* Result, std::int32_t ResultSize,
                               std::int32_t& EvalResult) = 0;
    virtual DbkResult modify(const char* Value, char* Result, std::int32_t ResultSize, std::int32_t& EvalResult) = 0;
    virtual DbkResult evalCondition(const char* Expression, char* ErrorText, std::int32_t ErrorSize,
                                    std::int32_t& Result) = 0;
    virtual DbkResult newInsp(const char* Expression, IPtr<IDbkInspect>& Inspector) = 0;
    // The ids found here are what getScopeInfo takes; MaxIds is the room in Ids, in elements.
    virtual DbkResult getRootScopes(std::int32_t MaxIds, std::int32_t* Ids, std::int32_t& Count) = 0;
    virtual DbkResult getScopeInfo(std::int32_t Id, IPtr<IInterface>& Info) = 0;

protected:
    ~IDbkEvaluator() = default;
};

struct IDbkBkPt : IInterface {
    KX_INTERFACE(IDbkBkPt, IInterface, "{CEC973B7-A1C3-44E8-B941-AEB22E146E73}");
    virtual DbkResult getFlags(std::uint32_t& Flags) = 0;
    virtual DbkResult setOpt(std::int32_t Option, std::int32_t Value) = 0;
    virtual DbkResult setEnable(DbkBool On) = 0;
    // Verified and invalid are two separate questions, so a breakpoint that is not yet verified
    // should not be shown as invalid on that ground alone.
    virtual DbkResult isVerified(DbkBool& Verified) = 0;
    virtual DbkResult isInvalid(DbkBool& Invalid) = 0;
    virtual DbkResult setCondition(const char* Condition) = 0;
    virtual DbkResult conditionResult(std::int32_t& Result) = 0;

protected:
    ~IDbkBkPt() = default;
};

// The new slots follow the seven inherited from IDbkBkPt. A slot added to that base therefore
// moves those here and in IDbkAddrBkPt.
struct IDbkSrcBkPt : IDbkBkPt {
    KX_INTERFACE(IDbkSrcBkPt, IDbkBkPt, "{76E2BB0E-4DCA-11D2-8800-00C04FB17199}");
    virtual DbkResult nLocations(std::int32_t& Count) = 0;
    // Ask nLocations first to size Locs. MaxLocs bounds what may be written and Count tells what
    // was, so read no further than Count.
    virtual DbkResult getLocs(std::int32_t MaxLocs, DbkProcAddr_t* Locs, std::int32_t& Count) = 0;

protected:
    ~IDbkSrcBkPt() = default;
};

struct IDbkAddrBkPt : IDbkBkPt {
    KX_INTERFACE(IDbkAddrBkPt, IDbkBkPt, "{771BF37E-4DCA-11D2-8800-00C04FB17199}");
    virtual DbkResult occurInfo(DbkProcAddr_t& Address, std::int32_t& Info) = 0;

protected:
    ~IDbkAddrBkPt() = default;
};

struct IDbkInspect : IInterface {
    KX_INTERFACE(IDbkInspect, IInterface, "{781D7176-4DCA-11D2-8800-00C04FB17199}");
    // Has no answer parameter: the result code itself is the answer. Check it before reading
    // counts and texts.
    virtual DbkResult resultsAvailable() = 0;
    virtual DbkResult inspkind(std::int32_t& Kind) = 0;
    virtual DbkResult flags(std::uint32_t& Flags) = 0;
    virtual DbkResult memberCount(std::int32_t& Count) = 0;
    virtual DbkResult propertyCount(std::int32_t& Count) = 0;
    virtual DbkResult methodCount(std::int32_t& Count) = 0;
    virtual DbkResult baseCount(std::int32_t& Count) = 0;
    // The text slots answer a pointer without a size, and there is no slot to free it, so the
    // caller must not release it. Copy the text if it is needed after the inspector is refreshed
    // or released.
    virtual DbkResult titleLine(const char*& Text) = 0;
    virtual DbkResult typeName(const char*& Text) = 0;
    virtual DbkResult address(const char*& Text) = 0;
    virtual DbkResult value(const char*& Text) = 0;
    virtual DbkResult originalString(const char*& Text) = 0;
    virtual DbkResult errStr(const char*& Text) = 0;
    // A start and a count, not a start and an end: 20 and 10 mean the elements 20 to 29.
    virtual DbkResult setInspectRange(std::int32_t Start, std::int32_t Count) = 0;
    virtual DbkResult inspectRangeStartIndex(std::int32_t& Index) = 0;
    virtual DbkResult objectSourcePos(DbkCodePos_t& Pos) = 0;
    // One ancestor class's name (its ranges: IDbkInspectDetails).
    virtual DbkResult getBaseInfo(std::int32_t Index, const char*& Name) = 0;
    // Two outcomes again: the returned code is about the call, and Result is about this one
    // member. A member that cannot be read need not stop a loop over the others.
    virtual DbkResult getMember(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& VarType,
                                std::int32_t& Result) = 0;
    // Result is the member's error word (0: read).
    virtual DbkResult getProperty(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                  std::int32_t& Result) = 0;
    virtual DbkResult getMeth(std::int32_t Index, const char*& Name, const char*& Type, std::int32_t& Result) = 0;
    virtual DbkResult inspRc(std::int32_t& Rc) = 0;
    virtual DbkResult refreshInspector() = 0;
    virtual DbkResult verifyInspector(std::int32_t& Result) = 0;
    // Changes member Index (0 for a single value) to Value.
    virtual DbkResult changeInspectValue(std::int32_t Index, const char* Value, std::int32_t& Result) = 0;
    // Index counts among the properties, which have their own count in propertyCount, not among
    // the members that changeInspectValue numbers.
    virtual DbkResult changePropertyValue(std::int32_t Index, const char* Value, std::int32_t& Result) = 0;
    virtual DbkResult setDisplayFlags(std::uint32_t Flags) = 0;
    // Index alone is ambiguous, as members, properties, methods and bases are counted separately;
    // Kind goes with it to tell them apart.
    virtual DbkResult subInsp(std::int32_t Kind, std::int32_t Index, IPtr<IDbkInspect>& Inspector) = 0;
    virtual DbkResult delInsp() = 0;
    virtual DbkResult bindToLocation(std::int32_t& Result) = 0;

protected:
    ~IDbkInspect() = default;
};

// What a kernel inspector tells beyond IDbkInspect's slots, asked for by
// interface: where an ancestor's members lie, a property's flags, and a
// method's value, address and flags.  An inspector that does not answer it
// gives those as empty (no ranges, no flags, no value, address 0).
struct IDbkInspectDetails : IInterface {
    // Derives from IInterface rather than IDbkInspect, so it adds nothing to that interface's
    // slots. Query the inspector for it and be ready for null.
    KX_INTERFACE(IDbkInspectDetails, IInterface, "{12ECE553-863C-4A87-9A34-1033AE638DDA}");
    // One ancestor class: its name and where its data members, methods and
    // properties lie among the inspector's (start index, count).
    virtual DbkResult getBaseRanges(std::int32_t Index, const char*& Name, std::int32_t& MemberStart,
                                    std::int32_t& MemberCount, std::int32_t& MethodStart, std::int32_t& MethodCount,
                                    std::int32_t& PropertyStart, std::int32_t& PropertyCount) = 0;
    // getProperty with the property's flags.
    virtual DbkResult getPropertyDetails(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                         std::uint32_t& Flags, std::int32_t& Result) = 0;
    // getMeth with the method's value, address and flags.
    virtual DbkResult getMethDetails(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                     DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& Result) = 0;

protected:
    ~IDbkInspectDetails() = default;
};

// Works as a cursor. Apart from getDisassemblyAt and toAddress, the slots take no address to work
// on, so their answers depend on where the object stands; move it first, then ask.
struct IDbkDisasm : IInterface {
    KX_INTERFACE(IDbkDisasm, IInterface, "{65F96B06-92DC-11D7-833E-005056C00001}");
    virtual DbkResult getCpuTy(std::int32_t& Cpu) = 0;
    virtual DbkResult isValid(std::int32_t& Valid) = 0;
    virtual DbkResult getXferAddr(DbkProcAddr_t& Address) = 0;
    virtual DbkResult getNextAddr(DbkProcAddr_t& Address) = 0;
    virtual DbkResult getPrevAddr(DbkProcAddr_t& Address) = 0;
    // Bounds the Index of getArgString and getArgValue, and holds for the current instruction, so
    // read it again after a move.
    virtual DbkResult getNumArgs(std::int32_t& Count) = 0;
    virtual DbkResult getLength(std::int32_t& Length) = 0;
    virtual DbkResult isConditional(std::int32_t& Conditional) = 0;
    virtual DbkResult isCallLike(std::int32_t& CallLike) = 0;
    virtual DbkResult getPrefix(char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult getMnemonic(char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult getArguments(char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult getArgString(std::int32_t Index, char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult getArgValue(std::int32_t Index, DbkProcAddr_t& Value) = 0;
    virtual DbkResult getMemoryOperand(DbkProcAddr_t& Address, std::int32_t& Result) = 0;
    virtual DbkResult getDisassemblyAt(const DbkProcAddr_t& Address, char* Buffer, std::int32_t Size) = 0;
    virtual DbkResult toNext(DbkProcAddr_t& Address) = 0;
    virtual DbkResult toPrev(DbkProcAddr_t& Address) = 0;
    virtual DbkResult toTarget(DbkProcAddr_t& Address) = 0;
    // Reached is answered apart from the address asked for, so go on from Reached rather than
    // assume the two match.
    virtual DbkResult toAddress(const DbkProcAddr_t& Address, DbkProcAddr_t& Reached) = 0;
    virtual DbkResult isConditionTrue(std::int32_t& True) = 0;
    // Count tells how much intermediate code there is; use it to size the buffer for getIL, which
    // reports no length itself.
    virtual DbkResult getILOffset(std::uint32_t& Start, std::int32_t& Count) = 0;
    virtual DbkResult getIL(void* Buffer, std::int32_t Size) = 0;

protected:
    ~IDbkDisasm() = default;
};

struct IDbkLinkUnit : IInterface {
    KX_INTERFACE(IDbkLinkUnit, IInterface, "{092E9CC2-071B-11D3-83A5-00C04F6BC736}");
    virtual DbkResult linkUnitId(std::int32_t& Id) = 0;
    virtual DbkResult entryPoint(DbkProcAddr_t& Address) = 0;
    virtual DbkResult baseAddress(DbkProcAddr_t& Address) = 0;
    virtual DbkResult moduleName(const char*& Name) = 0;
    virtual DbkResult pathName(const char*& Path, std::int32_t& Age) = 0;
    virtual DbkResult hasDbgInfo(DbkBool& Has) = 0;
    virtual DbkResult symFileNames(const char*& Names) = 0;
    virtual DbkResult setClntOps(IInterface* ClientOps) = 0;
    virtual DbkResult getFuncEntries(IPtr<IInterface>& Entries) = 0;
    virtual DbkResult getFileCnt(std::int32_t& Count) = 0;
    // The index is the one getFileIndex answers for a name, so the two slots are each other's
    // inverse.
    virtual DbkResult getFileName(std::int32_t Index, const char*& Name) = 0;
    virtual DbkResult setFileName(std::int32_t Index, const char* Name) = 0;
    virtual DbkResult getFileIndex(const char* Name, std::int32_t& Index) = 0;
    virtual DbkResult getCompUnits(IPtr<IInterface>& Units) = 0;
    virtual DbkResult getCompUnitEntries(std::int32_t Index, IPtr<IInterface>& Entries) = 0;
    virtual DbkResult getCompUnitIndex(std::int32_t Index, std::int32_t& Unit) = 0;
    virtual DbkResult findEntryPointAddr(const char* Name, DbkProcAddr_t& Address) = 0;
    virtual DbkResult appDomainInfo(std::int32_t& Info) = 0;

protected:
    ~IDbkLinkUnit() = default;
};
