// The thread, context and evaluator wrappers.
#include "nativedebugview/GdbDbkWrapper.h"

#include "GdbDbkWrapperParts.h"
#include "hostdebugkernel/Dbkhelper.h"

// --- TDbkThreadWrapper ------------------------------------------------------

TDbkThreadWrapper::TDbkThreadWrapper(const IPtr<IGDBThread>& Thread, std::uint32_t ThreadId, std::uint32_t ThreadType,
                                     std::uint8_t ProcType, std::uint32_t AddrForm)
    : FGDBThread(Thread), FThreadId(ThreadId), FThreadType(ThreadType), FProcType(ProcType), FAddrForm(AddrForm)
{}

// Builds the address from the processor type, whereas GetDbkAddress uses the address form the
// thread was created with. The two take different parameters, so keep FProcType and FAddrForm
// apart.
DbkProcAddr_t TDbkThreadWrapper::GetCurAddr()
{
    return GetNativeProcAddr(FGDBThread->GetCurrentLocation().Address, FProcType);
}

DbkCodePos_t TDbkThreadWrapper::GetCodePos()
{
    // The location is fetched once so that the file index and the line come from the same
    // snapshot.
    const TGDBLocation loc = FGDBThread->GetCurrentLocation();
    return {FGDBThread->GetFileIndex(loc.Source), loc.Line, 1};
}

bool TDbkThreadWrapper::SetRunToMainBreakpoint(bool& AlreadyInMain)
{
    return FGDBThread->SetRunToMainBreakpoint(AlreadyInMain);
}

DbkProcAddr_t TDbkThreadWrapper::GetDbkAddress(std::uint64_t Address) const { return DbkAddrOf(Address, FAddrForm); }

bool TDbkThreadWrapper::GetRegisters(TUInt64Array& Registers, std::uint64_t& CurrentAddress)
{
    return FGDBThread->GetRegisters(Registers, CurrentAddress);
}
bool TDbkThreadWrapper::SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters)
{
    return FGDBThread->SetRegisters(OldRegisters, NewRegisters);
}
bool TDbkThreadWrapper::GetFPURegisters(TFPURegValueArray& Registers) { return FGDBThread->GetFPURegisters(Registers); }
bool TDbkThreadWrapper::SetFPURegisters(const TFPURegValueArray& OldRegisters, const TFPURegValueArray& NewRegisters)
{
    return FGDBThread->SetFPURegisters(OldRegisters, NewRegisters);
}
bool TDbkThreadWrapper::GetXMMRegisters(TXMMRegValueArray& Registers) { return FGDBThread->GetXMMRegisters(Registers); }
bool TDbkThreadWrapper::SetXMMRegisters(const TXMMRegValueArray& OldRegisters, const TXMMRegValueArray& NewRegisters)
{
    return FGDBThread->SetXMMRegisters(OldRegisters, NewRegisters);
}

DbkResult TDbkThreadWrapper::threadType(std::int32_t&) { return DBK_OK; }

DbkResult TDbkThreadWrapper::threadState(std::int32_t& State)
{
    // States without a case of their own are reported as 3, so a new engine state needs a case
    // here to be told apart.
    switch (FGDBThread->GetState()) {
    case tsStop: State = 0; break;
    case tsRunnable: State = 1; break;
    case tsBlocked: State = 2; break;
    default: State = 3; break;
    }
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::dbkThreadId(std::uint32_t& Id)
{
    Id = FThreadId;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::whyStoppedMask(std::uint32_t& Mask)
{
    // Every reason maps to one single bit. Reasons without a case of their own end up as 0x40.
    switch (FGDBThread->GetStopReason()) {
    case tsrNotStopped: Mask = 0x10; break;
    case tsrAtBreakpoint: Mask = 0x4; break;
    case tsrStepDone: Mask = 0x2; break;
    case tsrFCallDone: Mask = 0x1000; break;
    // A signal and a raised exception share 0x100, so the host cannot tell them apart from this
    // mask.
    case tsrSignal:
    case tsrExceptRaised: Mask = 0x100; break;
    case tsrError: Mask = 0x8; break;
    default: Mask = 0x40; break;
    }
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::faultString(char*, std::int32_t) { return DBK_OK; }

DbkResult TDbkThreadWrapper::threadOsInfo(DbkThreadOsInfo_t& Info)
{
    Info.ThreadType = FThreadType;
    Info.ThreadId = FThreadId;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::ourProc(IPtr<IDbkProc>& Proc)
{
    // Success with a null result: callers must test the pointer, not just the return code.
    Proc = nullptr;
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::run()
{
    FGDBThread->Run();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::stop()
{
    FGDBThread->Stop();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::stmtStep(DbkBool)
{
    // Steps into calls whatever the flag says; stmtStepOver ignores its flag in the same way.
    FGDBThread->StepInto();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::stmtStepOver(DbkBool)
{
    FGDBThread->StepOver();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::instrStep()
{
    FGDBThread->InstStepInto();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::instrStepOver()
{
    FGDBThread->InstStepOver();
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::returnFromFunction()
{
    FGDBThread->StepOut();
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getContext(IPtr<IDbkTContext>& Context)
{
    // Created on the first request and handed out again afterwards, so repeated calls on this
    // wrapper give the same context object. getDisasm and getEvaluator build a new object each
    // time.
    if (!FDbkTContext) FDbkTContext = IPtr<IDbkTContext>(new TDbkTContextWrapper(FGDBThread, FProcType));
    Context = FDbkTContext;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getDisasm(IPtr<IDbkDisasm>& Disasm)
{
    Disasm = IPtr<IDbkDisasm>(new TDbkDisasmWrapper(FGDBThread->GetDisassembler(), FAddrForm));
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getEvaluator(IPtr<IDbkEvaluator>& Evaluator)
{
    // The evaluator gets neither thread nor session, so it cannot evaluate in this thread's
    // context; the thread's own evaluate does that.
    Evaluator = IPtr<IDbkEvaluator>(new TDbkEvaluatorWrapper);
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::setEvaluator(IDbkEvaluator*) { return DBK_OK; }

DbkResult TDbkThreadWrapper::evaluate(const char* Expression, char* Result, std::int32_t ResultSize, DbkBool& CanModify,
                                      DbkBool, const DbkCodePos_t&, std::int32_t, DbkProcAddr_t& ResultAddress,
                                      std::int32_t& ResultValueSize, char* TypeBuffer, std::int32_t TypeSize,
                                      std::int32_t& EvalResult)
{
    QString text, type;
    bool canModify = false;
    const TGDBRetCode rc = FGDBThread->Evaluate(DbkText(Expression), 1, text, canModify, type);
    // Copied before the return code is checked, so on failure Result carries whatever text the
    // engine supplied.
    DbkCopyText(text, Result, ResultSize);
    if (rc != ercOk) {
        // On this path the type buffer, CanModify, the address and the value size stay as the
        // caller passed them.
        EvalResult = 1;
        return DbkErrorCode(dbkErrEvaluate);
    }
    DbkCopyText(type, TypeBuffer, TypeSize);
    // True is 1 here, not the -1 that evalCondition returns.
    CanModify = canModify ? 1 : 0;
    EvalResult = 0;
    // The address is read out of the result text. "0x401000 'abc'" gives 0x401000, while "42" has
    // no 0x and gives 0, so 0 has to be read as no address.
    ResultAddress = DbkAddrOf(EvalResultAddress(text), FAddrForm);
    // Constant: the size does not follow the type of the expression.
    ResultValueSize = 4;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::modify(const char* Value, char* Result, std::int32_t ResultSize, std::int32_t& EvalResult)
{
    QString text;
    if (FGDBThread->Modify(DbkText(Value), text) == ercOk) {
        DbkCopyText(text, Result, ResultSize);
        EvalResult = 0;
        return DBK_OK;
    }
    // Unlike evaluate, a failed change passes no engine text on; Result is emptied and the caller
    // has only the codes.
    DbkCopyText(QByteArray(), Result, ResultSize);
    EvalResult = 1;
    return DbkErrorCode(dbkErrModify);
}

DbkResult TDbkThreadWrapper::evalCondition(const char* Expression, char* ErrorText, std::int32_t ErrorSize,
                                           std::int32_t& Result)
{
    QString text, type;
    bool canModify = false;
    if (FGDBThread->Evaluate(DbkText(Expression), 1, text, canModify, type) != ercOk) {
        DbkCopyText(text, ErrorText, ErrorSize);
        // Failure gives 1, which differs from both condition values, -1 for true and 0 for false.
        Result = 1;
        return DbkErrorCode(dbkErrEvaluate);
    }
    // Only the whole word counts, in any case: "True" gives -1, while "1" or "true " with a blank
    // gives 0. A result that is not a boolean thus counts as false and is not an error.
    Result = text.toLower() == QLatin1String("true") ? -1 : 0;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getCallCount(std::int32_t& Count)
{
    Count = FGDBThread->GetCallCount();
    return DBK_OK;
}
// The buffer is not written, so a caller must not read it as a string after this success.
DbkResult TDbkThreadWrapper::getCallHeader(std::int32_t, char*, std::int32_t) { return DBK_OK; }

DbkResult TDbkThreadWrapper::getCallPos(std::int32_t Index, DbkProcAddr_t&, DbkProcAddr_t&, std::int32_t&,
                                        DbkProcAddr_t& Address, DbkCodePos_t& Pos)
{
    // Index goes to the engine unchanged and is not range-checked here. Of the outputs only
    // Address and Pos are filled; the three before them keep the caller's values.
    const TGDBLocation loc = FGDBThread->GetCallLocation(Index);
    Address = GetNativeProcAddr(loc.Address, FProcType);
    Pos = {FGDBThread->GetFileIndex(loc.Source), loc.Line, 1};
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getStackCallSites(IPtr<IInterface>& Sites)
{
    Sites = nullptr;
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::newInsp(const char* Expression, const DbkCodePos_t&, std::int32_t FrameNumber,
                                     IPtr<IDbkInspect>& Inspector)
{
    // The inspector is tied to the given frame number; the source position is ignored. The new
    // wrapper is returned with success without a look at what the engine created.
    Inspector = IPtr<IDbkInspect>(
        new TDbkInspectWrapper(FGDBThread->CreateInspector(DbkText(Expression), FrameNumber), FAddrForm));
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::newInspLocals(const DbkCodePos_t&, std::int32_t FrameNumber, IPtr<IDbkInspect>& Inspector)
{
    Inspector = IPtr<IDbkInspect>(new TDbkInspectWrapper(FGDBThread->CreateLocalVarsInspector(FrameNumber), FAddrForm));
    return DBK_OK;
}

DbkResult TDbkThreadWrapper::getInterpThread(IPtr<IInterface>& Thread)
{
    Thread = nullptr;
    return DBK_OK;
}
DbkResult TDbkThreadWrapper::getInterpHostThread(IPtr<IInterface>& Thread)
{
    Thread = nullptr;
    return DBK_OK;
}

// --- TDbkTContextWrapper ----------------------------------------------------

TDbkTContextWrapper::TDbkTContextWrapper(const IPtr<IGDBThread>& Thread, std::uint8_t ProcType)
    : FGDBThread(Thread), FProcType(ProcType)
{}

DbkResult TDbkTContextWrapper::cpuType(std::int32_t& Cpu)
{
    // The codes are the host's own numbering and do not follow the order of the engine's values;
    // an unlisted processor becomes 0.
    switch (FGDBThread->GetCPUType()) {
    case gcIA32: Cpu = 1; break;
    case gcARM32: Cpu = 5; break;
    case gcAMD64: Cpu = 2; break;
    case gcARM64: Cpu = 6; break;
    default: Cpu = 0; break;
    }
    return DBK_OK;
}

DbkResult TDbkTContextWrapper::currAddr(DbkProcAddr_t& Address)
{
    // Asked of the engine thread on every call. The context is reused by getContext, so an address
    // stored here would go stale once the thread moves.
    Address = GetNativeProcAddr(FGDBThread->GetCurrentLocation().Address, FProcType);
    return DBK_OK;
}

DbkResult TDbkTContextWrapper::regs(void*, std::int32_t) { return DBK_OK; }

// --- TDbkEvaluatorWrapper ---------------------------------------------------

DbkResult TDbkEvaluatorWrapper::evalTy(std::int32_t& Type)
{
    // The same type for every evaluator, whichever index the process was asked for.
    Type = 9;
    return DBK_OK;
}
DbkResult TDbkEvaluatorWrapper::getLinkUnitIds(std::int32_t, std::int32_t*, std::int32_t&) { return DBK_OK; }

DbkResult TDbkEvaluatorWrapper::isClassDerived(const char* Parent, const char* Child, std::int32_t& Result)
{
    // Compares the two names only and consults no class hierarchy. "TObject" and "tobject" give 2;
    // "TObject" and "TForm" give 1.
    Result = DbkText(Parent).compare(DbkText(Child), Qt::CaseInsensitive) == 0 ? 2 : 1;
    return DBK_OK;
}

DbkResult TDbkEvaluatorWrapper::evaluate(const char*, char*, std::int32_t, std::int32_t&) { return DBK_OK; }
DbkResult TDbkEvaluatorWrapper::modify(const char*, char*, std::int32_t, std::int32_t&) { return DBK_OK; }
DbkResult TDbkEvaluatorWrapper::evalCondition(const char*, char*, std::int32_t, std::int32_t&) { return DBK_OK; }
DbkResult TDbkEvaluatorWrapper::newInsp(const char*, IPtr<IDbkInspect>& Inspector)
{
    // Evaluators made here offer no inspector; the thread's newInsp is the one that creates them.
    Inspector = nullptr;
    return DBK_OK;
}
DbkResult TDbkEvaluatorWrapper::getRootScopes(std::int32_t, std::int32_t*, std::int32_t&) { return DBK_OK; }
DbkResult TDbkEvaluatorWrapper::getScopeInfo(std::int32_t, IPtr<IInterface>& Info)
{
    Info = nullptr;
    return DBK_OK;
}
