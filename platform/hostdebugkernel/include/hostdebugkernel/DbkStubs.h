// A kernel process and a kernel thread that answer every operation with
// success and change nothing: the bases of the host kernels' scriptable
// stand-ins, which override what a test drives.
#pragma once

#include "hostdebugkernel/Dbk.h"

// Just the interface answers are written, and these are set to null; numbers, structures and text
// buffers keep what the caller put in them. Code driven by this class must therefore initialise
// its variables and test pointers as well as the result code.
class TDbkThreadStub : public TInterfacedObject, public IDbkThread {
public:
    KX_INTERFACES(IDbkThread)
    DbkResult threadType(std::int32_t&) override { return DBK_OK; }
    // State is left alone, so a caller that passes 0 reads 0 back together with DBK_OK. A test
    // that needs a certain state overrides this slot.
    DbkResult threadState(std::int32_t&) override { return DBK_OK; }
    DbkResult dbkThreadId(std::uint32_t&) override { return DBK_OK; }
    DbkResult whyStoppedMask(std::uint32_t&) override { return DBK_OK; }
    // Writes not even a terminating zero. Start the buffer with a zero byte, or reading it as text
    // after DBK_OK runs into leftover bytes.
    DbkResult faultString(char*, std::int32_t) override { return DBK_OK; }
    DbkResult threadOsInfo(DbkThreadOsInfo_t&) override { return DBK_OK; }
    DbkResult ourProc(IPtr<IDbkProc>& Proc) override
    {
        // Clearing the answer keeps a process left over in the caller's variable from being taken
        // for this thread's own.
        Proc = nullptr;
        return DBK_OK;
    }
    // Running and stepping return at once and report no event, so code that waits for the thread
    // to stop again needs an override that brings this about.
    DbkResult run() override { return DBK_OK; }
    DbkResult stop() override { return DBK_OK; }
    DbkResult stmtStep(DbkBool) override { return DBK_OK; }
    DbkResult stmtStepOver(DbkBool) override { return DBK_OK; }
    DbkResult instrStep() override { return DBK_OK; }
    DbkResult instrStepOver() override { return DBK_OK; }
    DbkResult returnFromFunction() override { return DBK_OK; }
    DbkResult getContext(IPtr<IDbkTContext>& Context) override
    {
        // DBK_OK with a null context: a caller that checks only the code would go on to call regs
        // through null.
        Context = nullptr;
        return DBK_OK;
    }
    DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) override
    {
        Disasm = nullptr;
        return DBK_OK;
    }
    DbkResult getEvaluator(IPtr<IDbkEvaluator>& Evaluator) override
    {
        Evaluator = nullptr;
        return DBK_OK;
    }
    // The argument is not kept and no reference is taken, so getEvaluator still answers null
    // afterwards.
    DbkResult setEvaluator(IDbkEvaluator*) override { return DBK_OK; }
    // EvalResult, CanModify and both text buffers stay as passed, so success here does not mean
    // that a value was produced.
    DbkResult evaluate(const char*, char*, std::int32_t, DbkBool&, DbkBool, const DbkCodePos_t&, std::int32_t,
                       DbkProcAddr_t&, std::int32_t&, char*, std::int32_t, std::int32_t&) override
    {
        return DBK_OK;
    }
    DbkResult modify(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult evalCondition(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    // Count stays as passed. Started at 0 it means an empty stack; left uninitialised it would
    // drive a loop over getCallHeader with a random bound.
    DbkResult getCallCount(std::int32_t&) override { return DBK_OK; }
    DbkResult getCallHeader(std::int32_t, char*, std::int32_t) override { return DBK_OK; }
    DbkResult getCallPos(std::int32_t, DbkProcAddr_t&, DbkProcAddr_t&, std::int32_t&, DbkProcAddr_t&,
                         DbkCodePos_t&) override
    {
        return DBK_OK;
    }
    DbkResult getStackCallSites(IPtr<IInterface>& Sites) override
    {
        Sites = nullptr;
        return DBK_OK;
    }
    DbkResult newInsp(const char*, const DbkCodePos_t&, std::int32_t, IPtr<IDbkInspect>& Inspector) override
    {
        // Null with DBK_OK, so no inspector exists to ask for members; an override must create one
        // to test that path.
        Inspector = nullptr;
        return DBK_OK;
    }
    DbkResult newInspLocals(const DbkCodePos_t&, std::int32_t, IPtr<IDbkInspect>& Inspector) override
    {
        Inspector = nullptr;
        return DBK_OK;
    }
    DbkResult getInterpThread(IPtr<IInterface>& Thread) override
    {
        Thread = nullptr;
        return DBK_OK;
    }
    DbkResult getInterpHostThread(IPtr<IInterface>& Thread) override
    {
        Thread = nullptr;
        return DBK_OK;
    }
};

// Unlike TDbkThreadStub, it does not clear interface answers either: an IPtr passed in keeps what
// it held. Pass an empty one to tell "nothing given" from an earlier object.
class TDbkProcStub : public TInterfacedObject, public IDbkProc {
public:
    KX_INTERFACES(IDbkProc)
    DbkResult procType(std::uint8_t&, std::int32_t&, std::int32_t&) override { return DBK_OK; }
    DbkResult procState(std::int32_t&) override { return DBK_OK; }
    DbkResult dbkProcId(std::uint32_t&) override { return DBK_OK; }
    DbkResult dbkHostId(std::uint32_t&) override { return DBK_OK; }
    DbkResult procOsInfo(std::uint64_t&, std::uint32_t&, DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult getThreadIds(std::int32_t, std::uint32_t*, std::int32_t&) override { return DBK_OK; }
    // In a loop that reuses one variable, the thread of the previous round would still be in it;
    // clear it before each call.
    DbkResult getThread(std::uint32_t, IPtr<IDbkThread>&) override { return DBK_OK; }
    DbkResult stop() override { return DBK_OK; }
    DbkResult run() override { return DBK_OK; }
    DbkResult runToFirstSource() override { return DBK_OK; }
    DbkResult terminate(DbkBool) override { return DBK_OK; }
    DbkResult reStart() override { return DBK_OK; }
    DbkResult detach() override { return DBK_OK; }
    // Neither Buffer nor Read is touched. With Read started at 0 the call looks like a success
    // that delivered no bytes.
    DbkResult getMem(const DbkProcAddr_t&, std::int32_t, void*, std::int32_t&) override { return DBK_OK; }
    DbkResult setMem(const DbkProcAddr_t&, std::int32_t, const void*, std::int32_t&) override { return DBK_OK; }
    DbkResult findLineCodes(const DbkCodePos_t&, DbkProcAddr_t*, std::int32_t, std::int32_t&) override
    {
        return DBK_OK;
    }
    DbkResult findSourceLine(const DbkProcAddr_t&, DbkProcAddr_t&, std::int32_t&, DbkCodePos_t&) override
    {
        return DBK_OK;
    }
    DbkResult getSrcLines(std::int32_t, IPtr<IInterface>&) override { return DBK_OK; }
    DbkResult getNearestSymName(const DbkProcAddr_t&, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult getLinkName(const DbkProcAddr_t&, char*, std::int32_t) override { return DBK_OK; }
    DbkResult getDisasm(IPtr<IDbkDisasm>&) override { return DBK_OK; }
    DbkResult disasmAt(const DbkProcAddr_t&, std::int32_t&, std::int32_t&, char*, std::int32_t, DbkBool) override
    {
        return DBK_OK;
    }
    DbkResult getOpt(std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult setOpt(std::int32_t, std::int32_t) override { return DBK_OK; }
    DbkResult getEvaluatorIds(std::int32_t, std::int32_t*, std::int32_t&) override { return DBK_OK; }
    DbkResult getEvaluator(std::int32_t, IPtr<IDbkEvaluator>&) override { return DBK_OK; }
    DbkResult getLinkUnit(std::int32_t, IPtr<IDbkLinkUnit>&) override { return DBK_OK; }
    DbkResult reloadLinkUnit(std::int32_t) override { return DBK_OK; }
    // Callbacks is neither stored nor called, so no reference to the host's breakpoint object is
    // taken and no hit is reported.
    DbkResult newSrcBkPt(IInterface*, DbkBool, IPtr<IDbkSrcBkPt>&) override { return DBK_OK; }
    DbkResult newAddrBkPt(IInterface*, const DbkProcAddr_t&, std::int32_t, std::int32_t, IPtr<IDbkAddrBkPt>&) override
    {
        return DBK_OK;
    }
    DbkResult setCGEvBkPt(IInterface*, IPtr<IDbkBkPt>&) override { return DBK_OK; }
    DbkResult setXEvBkPt(IInterface*, IPtr<IDbkBkPt>&) override { return DBK_OK; }
    DbkResult setOrbEvBkPt(IInterface*, IPtr<IDbkBkPt>&) override { return DBK_OK; }
    // The pointer is not looked at, so null is accepted here; the caller's own reference to the
    // breakpoint stays as it was.
    DbkResult delBkPt(IDbkBkPt*) override { return DBK_OK; }
    DbkResult delAllBkPts() override { return DBK_OK; }
    // A loop that runs while More is set ends just when the caller cleared More before the call or
    // an override does so.
    DbkResult getNextEvent(std::int32_t&, DbkBool&) override { return DBK_OK; }
    DbkResult clearPendingLogEvents() override { return DBK_OK; }
    DbkResult isEvaluatorBusy(DbkBool&) override { return DBK_OK; }
    DbkResult addrOfEnclosingProcedure(const DbkProcAddr_t&, DbkProcAddr_t&) override { return DBK_OK; }
    // Converted is not filled from Address: a newly made DbkProcAddr_t stays all zero, so override
    // this where a test compares converted addresses.
    DbkResult convertAddr(const DbkProcAddr_t&, std::int32_t, DbkProcAddr_t&) override { return DBK_OK; }
    DbkResult setClntOps(IInterface*) override { return DBK_OK; }
};
