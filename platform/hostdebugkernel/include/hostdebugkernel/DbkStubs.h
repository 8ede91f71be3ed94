// A kernel thread that answers every operation with success and changes
// nothing: the base of the host kernels' scriptable stand-ins, which
// override what a test drives.
#pragma once

#include "hostdebugkernel/Dbk.h"

class TDbkThreadStub : public TInterfacedObject, public IDbkThread {
public:
    KX_INTERFACES(IDbkThread)
    DbkResult threadType(std::int32_t&) override { return DBK_OK; }
    DbkResult threadState(std::int32_t&) override { return DBK_OK; }
    DbkResult dbkThreadId(std::uint32_t&) override { return DBK_OK; }
    DbkResult whyStoppedMask(std::uint32_t&) override { return DBK_OK; }
    DbkResult faultString(char*, std::int32_t) override { return DBK_OK; }
    DbkResult threadOsInfo(DbkThreadOsInfo_t&) override { return DBK_OK; }
    DbkResult ourProc(IPtr<IDbkProc>& Proc) override { Proc = nullptr; return DBK_OK; }
    DbkResult run() override { return DBK_OK; }
    DbkResult stop() override { return DBK_OK; }
    DbkResult stmtStep(DbkBool) override { return DBK_OK; }
    DbkResult stmtStepOver(DbkBool) override { return DBK_OK; }
    DbkResult instrStep() override { return DBK_OK; }
    DbkResult instrStepOver() override { return DBK_OK; }
    DbkResult returnFromFunction() override { return DBK_OK; }
    DbkResult getContext(IPtr<IDbkTContext>& Context) override { Context = nullptr; return DBK_OK; }
    DbkResult getDisasm(IPtr<IDbkDisasm>& Disasm) override { Disasm = nullptr; return DBK_OK; }
    DbkResult getEvaluator(IPtr<IDbkEvaluator>& Evaluator) override { Evaluator = nullptr; return DBK_OK; }
    DbkResult setEvaluator(IDbkEvaluator*) override { return DBK_OK; }
    DbkResult evaluate(const char*, char*, std::int32_t, DbkBool&, DbkBool, const DbkCodePos_t&, std::int32_t,
                       DbkProcAddr_t&, std::int32_t&, char*, std::int32_t, std::int32_t&) override
    {
        return DBK_OK;
    }
    DbkResult modify(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult evalCondition(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult getCallCount(std::int32_t&) override { return DBK_OK; }
    DbkResult getCallHeader(std::int32_t, char*, std::int32_t) override { return DBK_OK; }
    DbkResult getCallPos(std::int32_t, DbkProcAddr_t&, DbkProcAddr_t&, std::int32_t&, DbkProcAddr_t&,
                         DbkCodePos_t&) override
    {
        return DBK_OK;
    }
    DbkResult getStackCallSites(IPtr<IInterface>& Sites) override { Sites = nullptr; return DBK_OK; }
    DbkResult newInsp(const char*, const DbkCodePos_t&, std::int32_t, IPtr<IDbkInspect>& Inspector) override
    {
        Inspector = nullptr;
        return DBK_OK;
    }
    DbkResult newInspLocals(const DbkCodePos_t&, std::int32_t, IPtr<IDbkInspect>& Inspector) override
    {
        Inspector = nullptr;
        return DBK_OK;
    }
    DbkResult getInterpThread(IPtr<IInterface>& Thread) override { Thread = nullptr; return DBK_OK; }
    DbkResult getInterpHostThread(IPtr<IInterface>& Thread) override { Thread = nullptr; return DBK_OK; }
};
