// The process, thread, context and evaluator wrappers: the host's
// debug-kernel interfaces over one engine debug session.
#include "nativedebugview/GdbDbkWrapper.h"

#include "GdbDbkBreakpoints.h"
#include "GdbDbkWrapperParts.h"
#include "hostdebugkernel/Dbkhelper.h"

namespace GdbDbkWrapper {
// The unit has no start-up or shutdown work.
}

namespace {
constexpr DbkResult kBadArgument = DbkErrorCode(dbkErrBadArgument);
} // namespace

// Conversion by address form, shared by the wrappers. Native addresses go through
// GetNativeProcAddr with the processor type instead.
DbkProcAddr_t DbkAddrOf(std::uint64_t Address, std::uint32_t AddrForm) { return MakeDbkAddr(Address, AddrForm); }

std::uint64_t EvalResultAddress(const QString& ResultText)
{
    // Takes the first hex number up to the next blank. For "0x1A2B foo" at is 0 and blank is 6, so
    // the four characters "1A2B" are parsed, giving 6699.
    const qsizetype at = ResultText.indexOf(QLatin1String("0x"));
    if (at < 0) return 0;
    const qsizetype blank = ResultText.indexOf(QLatin1Char(' '), at);
    if (blank < 0) return 0; // kept: no blank after the number gives 0
    bool ok = false;
    const std::uint64_t v = ResultText.mid(at + 2, blank - at - 2).toULongLong(&ok, 16);
    // Any stray character spoils the number: "0x12, x" cuts out "12," and gives 0. A real zero
    // address looks the same as no address.
    return ok ? v : 0;
}

// --- TDbkProcWrapper --------------------------------------------------------

TDbkProcWrapper::TDbkProcWrapper(const IPtr<IGDBProcess>& Process, std::uint32_t ProcId, std::uint8_t ProcType,
                                 std::int32_t DebugAs, std::int32_t HowCreated, std::uint32_t AddrForm,
                                 std::uint32_t ThreadType)
    : FGDBProcess(Process), FProcId(ProcId), FProcType(ProcType), FDebugAs(DebugAs),
      FAddrForm(static_cast<std::int32_t>(AddrForm)), FHowCreated(HowCreated), FThreadType(ThreadType)
{}

DbkResult TDbkProcWrapper::procType(std::uint8_t& Type, std::int32_t& HowCreated, std::int32_t& DebugAs)
{
    Type = FProcType;
    HowCreated = FHowCreated;
    DebugAs = FDebugAs;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::procState(std::int32_t&) { return DBK_OK; }
DbkResult TDbkProcWrapper::dbkProcId(std::uint32_t& Id)
{
    Id = FProcId;
    return DBK_OK;
}
DbkResult TDbkProcWrapper::dbkHostId(std::uint32_t& Id)
{
    Id = 0;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::procOsInfo(std::uint64_t& Handle, std::uint32_t& OsProcId, DbkProcAddr_t& BaseAddress)
{
    const std::int32_t pid = FGDBProcess->GetPid();
    // The handle is just the process id. Going through 32 bits unsigned stops sign extension: -1
    // becomes 0xFFFFFFFF and not a value with all 64 bits set.
    Handle = static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid));
    OsProcId = static_cast<std::uint32_t>(pid);
    BaseAddress = GetNativeProcAddr(FGDBProcess->GetBaseAddress(), FProcType);
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getThreadIds(std::int32_t, std::uint32_t*, std::int32_t&) { return DBK_OK; }

DbkResult TDbkProcWrapper::getThread(std::uint32_t Id, IPtr<IDbkThread>& Thread)
{
    // A new wrapper on every call, so two requests for one id give different objects, each with
    // its own cached context. The id is not checked against the engine's threads here.
    Thread = IPtr<IDbkThread>(new TDbkThreadWrapper(FGDBProcess->GetThread(static_cast<std::int32_t>(Id)), Id,
                                                    FThreadType, FProcType, static_cast<std::uint32_t>(FAddrForm)));
    return DBK_OK;
}

DbkResult TDbkProcWrapper::stop()
{
    FGDBProcess->Pause();
    return DBK_OK;
}
DbkResult TDbkProcWrapper::run()
{
    FGDBProcess->Resume();
    return DBK_OK;
}
DbkResult TDbkProcWrapper::runToFirstSource()
{
    FGDBProcess->RunToFirstSource();
    return DBK_OK;
}
DbkResult TDbkProcWrapper::terminate(DbkBool)
{
    FGDBProcess->Terminate();
    return DBK_OK;
}
DbkResult TDbkProcWrapper::reStart() { return DBK_OK; }
DbkResult TDbkProcWrapper::detach()
{
    FGDBProcess->Detach();
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getMem(const DbkProcAddr_t& Address, std::int32_t Count, void* Buffer, std::int32_t& Read)
{
    std::uint64_t flat = 0;
    // Tested before the engine is called, as flat is meaningful only after a successful
    // conversion. A null buffer is accepted when Count is 0.
    if (!TryGetFlatAddr(Address, flat) || Count < 0 || (Count > 0 && !Buffer)) {
        Read = -1;
        return DbkErrorCode(dbkErrMemRead);
    }
    Read = FGDBProcess->GetMemory(flat, Buffer, Count);
    // Only -1 counts as failure. A shorter read is a success, so callers must compare Read with
    // Count.
    return Read == -1 ? DbkErrorCode(dbkErrMemRead) : DBK_OK;
}

DbkResult TDbkProcWrapper::setMem(const DbkProcAddr_t&, std::int32_t, const void*, std::int32_t&)
{
    return DBK_OK; // kept: memory is not written
}

DbkResult TDbkProcWrapper::findLineCodes(const DbkCodePos_t& Pos, DbkProcAddr_t* Vector, std::int32_t VectorSize,
                                         std::int32_t& Count)
{
    // A null vector is fine with size 0, which lets a caller ask for the count alone.
    if (VectorSize > 0 && !Vector) return kBadArgument;
    const TAddressArray addrs = FGDBProcess->FindSourceAddress(Pos.FileIndex, Pos.Line);
    // Count is the number found, not the number written. With 5 addresses and room for 2, Count is
    // 5 and two entries are filled, so callers must limit their loop to VectorSize.
    Count = static_cast<std::int32_t>(addrs.size());
    // A negative size is treated as 0, so the loop writes nothing.
    const qsizetype n = std::min<qsizetype>(addrs.size(), std::max(VectorSize, 0));
    for (qsizetype i = 0; i < n; ++i) Vector[i] = DbkAddrOf(addrs[i], static_cast<std::uint32_t>(FAddrForm));
    return DBK_OK;
}

DbkResult TDbkProcWrapper::findSourceLine(const DbkProcAddr_t& Address, DbkProcAddr_t& LineStart,
                                          std::int32_t& LineSize, DbkCodePos_t& Pos)
{
    std::uint64_t flat = 0, start = 0;
    std::int32_t size = 0, file = 0, line = 0;
    // The order matters: the lookup runs only if the address could be converted. The locals keep
    // partial engine output away from the caller when the lookup fails.
    if (TryGetFlatAddr(Address, flat) && FGDBProcess->FindSourceLine(flat, start, size, file, line)) {
        Pos = {file, line, 1};
        LineSize = size;
        LineStart = DbkAddrOf(start, static_cast<std::uint32_t>(FAddrForm));
    } else {
        // A miss still returns DBK_OK; the caller recognises it by the zero line and zero size.
        Pos = {0, 0, 0};
        LineSize = 0;
        LineStart = DbkAddrOf(0, static_cast<std::uint32_t>(FAddrForm));
    }
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getSrcLines(std::int32_t, IPtr<IInterface>& Lines)
{
    Lines = nullptr;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getNearestSymName(const DbkProcAddr_t&, char*, std::int32_t, std::int32_t& Result)
{
    Result = 0;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getLinkName(const DbkProcAddr_t&, char*, std::int32_t) { return DBK_OK; }

DbkResult TDbkProcWrapper::getDisasm(IPtr<IDbkDisasm>& Disasm)
{
    Disasm =
        IPtr<IDbkDisasm>(new TDbkDisasmWrapper(FGDBProcess->GetDisassembler(), static_cast<std::uint32_t>(FAddrForm)));
    return DBK_OK;
}

DbkResult TDbkProcWrapper::disasmAt(const DbkProcAddr_t& Address, std::int32_t& Size, std::int32_t&, char* Buffer,
                                    std::int32_t BufferSize, DbkBool)
{
    std::uint64_t flat = 0;
    std::int32_t size = 0;
    QString text;
    // When the address cannot be converted, size stays 0 and the check below reports it just like
    // code the engine could not disassemble.
    if (TryGetFlatAddr(Address, flat)) FGDBProcess->DisassembleAt(flat, size, text);
    if (size <= 0) {
        Size = 0;
        // Empties the buffer so that the caller does not show text from an earlier call.
        DbkCopyText(QByteArray(), Buffer, BufferSize);
        return DbkErrorCode(dbkErrNoDisasm);
    }
    DbkCopyText(text, Buffer, BufferSize);
    Size = size;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getOpt(std::int32_t, std::int32_t&) { return DBK_OK; }
DbkResult TDbkProcWrapper::setOpt(std::int32_t, std::int32_t) { return DBK_OK; }
DbkResult TDbkProcWrapper::getEvaluatorIds(std::int32_t, std::int32_t*, std::int32_t&) { return DBK_OK; }

DbkResult TDbkProcWrapper::getEvaluator(std::int32_t, IPtr<IDbkEvaluator>& Evaluator)
{
    Evaluator = IPtr<IDbkEvaluator>(new TDbkEvaluatorWrapper);
    return DBK_OK;
}

DbkResult TDbkProcWrapper::getLinkUnit(std::int32_t Index, IPtr<IDbkLinkUnit>& LinkUnit)
{
    // Index is passed on unchecked, so success here does not prove that such a unit exists.
    LinkUnit = IPtr<IDbkLinkUnit>(new TDbkLinkUnitWrapper(Index, static_cast<std::uint32_t>(FAddrForm), FGDBProcess));
    return DBK_OK;
}

DbkResult TDbkProcWrapper::reloadLinkUnit(std::int32_t) { return DBK_OK; }

DbkResult TDbkProcWrapper::newSrcBkPt(IInterface* Callbacks, DbkBool, IPtr<IDbkSrcBkPt>& Breakpoint)
{
    // Cleared first so that the bad-argument return leaves no old breakpoint in the caller's
    // pointer.
    Breakpoint = nullptr;
    IPtr<IImplementation> impl;
    TDbkBreakpoint* host = HostBreakpointOf(Callbacks, &impl);
    if (!host) return kBadArgument;
    // Keeps the bare file name by cutting at the last slash, then at the last backslash:
    // "C:\src/app\main.pas" becomes "app\main.pas" and then "main.pas". Files of the same name in
    // different folders therefore look alike to the engine.
    const QString file = host->FileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    IPtr<TDbkSrcBkptWrapper> w(new TDbkSrcBkptWrapper(impl));
    // One object serves as the engine's listener and as the host's breakpoint, so verification
    // reports land in the object the host later queries.
    FGDBProcess->CreateSourceBreakpoint(file, host->Line, IPtr<IGDBBreakpointListener>(w.get()));
    Breakpoint = IPtr<IDbkSrcBkPt>(w.get());
    return DBK_OK;
}

DbkResult TDbkProcWrapper::newAddrBkPt(IInterface* Callbacks, const DbkProcAddr_t& Address, std::int32_t Length,
                                       std::int32_t Type, IPtr<IDbkAddrBkPt>& Breakpoint)
{
    Breakpoint = nullptr;
    IPtr<IImplementation> impl;
    TDbkBreakpoint* host = HostBreakpointOf(Callbacks, &impl);
    std::uint64_t flat = 0;
    if (!host || !TryGetFlatAddr(Address, flat)) return kBadArgument;
    IPtr<IGDBBreakpointListener> listener;
    // Tested first, so an object that matches both classes gets the exception wrapper.
    if (dynamic_cast<TExceptBreakpoint*>(host)) {
        IPtr<TDbkExceptBkptWrapper> w(new TDbkExceptBkptWrapper(impl));
        listener = IPtr<IGDBBreakpointListener>(w.get());
        Breakpoint = IPtr<IDbkAddrBkPt>(w.get());
    } else if (dynamic_cast<TDbkAddrBreakpoint*>(host)) {
        IPtr<TDbkAddrBkptWrapper> w(new TDbkAddrBkptWrapper(impl));
        listener = IPtr<IGDBBreakpointListener>(w.get());
        Breakpoint = IPtr<IDbkAddrBkPt>(w.get());
    } else {
        return kBadArgument;
    }
    // Type 2 sets one code breakpoint and ignores Length; other types set watches.
    if (Type == 2) {
        FGDBProcess->CreateAddressBreakpoint(flat, listener);
    } else {
        // Covers the range in steps of 4 bytes, rounding up. Length 10 at 0x1000 sets watches at
        // 0x1000, 0x1004 and 0x1008, all reporting to one listener. A length of 0 or less sets
        // none and still returns DBK_OK.
        for (std::int64_t remaining = Length; remaining > 0; remaining -= 4, flat += 4)
            FGDBProcess->CreateWatchBreakpoint(flat, Type != 0, true, listener);
    }
    return DBK_OK;
}

DbkResult TDbkProcWrapper::setCGEvBkPt(IInterface*, IPtr<IDbkBkPt>& Breakpoint)
{
    Breakpoint = nullptr;
    return DBK_OK;
}
DbkResult TDbkProcWrapper::setXEvBkPt(IInterface*, IPtr<IDbkBkPt>& Breakpoint)
{
    Breakpoint = nullptr;
    return DBK_OK;
}
DbkResult TDbkProcWrapper::setOrbEvBkPt(IInterface*, IPtr<IDbkBkPt>& Breakpoint)
{
    Breakpoint = nullptr;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::delBkPt(IDbkBkPt* Breakpoint)
{
    IPtr<IImplementation> impl = Supports<IImplementation>(Breakpoint);
    // A breakpoint that is not one of these wrappers leaves both casts below null and ends in the
    // bad-argument return.
    TDbkObject* obj = impl ? impl->GetInstance() : nullptr;
    if (auto* b = dynamic_cast<TDbkBkptCore*>(obj)) {
        // The session is passed in directly, without the climb through the host breakpoint. The
        // list is empty afterwards, so the wrapper's destructor will not delete the same numbers
        // again.
        b->DeleteAll(FGDBProcess.get());
        return DBK_OK;
    }
    if (auto* e = dynamic_cast<TDbkExceptBkptWrapper*>(obj)) {
        FGDBProcess->DeleteBreakpoint(e->Number());
        // Puts Number() back to -1, so the deleted number is not kept.
        e->ClearBreakpoint();
        return DBK_OK;
    }
    return kBadArgument;
}

DbkResult TDbkProcWrapper::delAllBkPts() { return DBK_OK; }
DbkResult TDbkProcWrapper::getNextEvent(std::int32_t&, DbkBool& More)
{
    // Tells the host that no event is waiting.
    More = 0;
    return DBK_OK;
}
DbkResult TDbkProcWrapper::clearPendingLogEvents() { return DBK_OK; }

DbkResult TDbkProcWrapper::isEvaluatorBusy(DbkBool& Busy)
{
    Busy = FGDBProcess->EvaluatorBusy() ? -1 : 0;
    return DBK_OK;
}

DbkResult TDbkProcWrapper::addrOfEnclosingProcedure(const DbkProcAddr_t&, DbkProcAddr_t& Start)
{
    // Success with address 0 in the process's address form, meaning no procedure start is known.
    Start = DbkAddrOf(0, static_cast<std::uint32_t>(FAddrForm));
    return DBK_OK;
}

// The output address is not written, so callers must not rely on it after this success.
DbkResult TDbkProcWrapper::convertAddr(const DbkProcAddr_t&, std::int32_t, DbkProcAddr_t&) { return DBK_OK; }
DbkResult TDbkProcWrapper::setClntOps(IInterface*) { return DBK_OK; }
