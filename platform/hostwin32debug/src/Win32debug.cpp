// The memory checker's process support and the stand-in Win64 kernel thread.
#include "hostwin32debug/Win32debug.h"

#include "hostdebugkernel/Dbkhelper.h"

#include <cstring>

// Keeps the memory checker's notifiers by index and plays a Win64 kernel thread from plain fields
// that a test fills in. The index AddNotifier returns is the notifier's position in the list, and
// RemoveNotifier and Report rely on it staying put. The context's reads copy from its blocks and
// its writes copy into them, so a later read sees what was written.
int TMemwardenProcessSupport::AddNotifier(const IPtr<IOTAMemwardenNotifier>& Notifier)
{
    notifiers_.append(Notifier);
    return static_cast<int>(notifiers_.size() - 1);
}

void TMemwardenProcessSupport::RemoveNotifier(int Index)
{
    // The slot is emptied, not taken out, so the indexes held by other notifiers stay valid.
    if (Index >= 0 && Index < notifiers_.size()) notifiers_[Index] = nullptr;
}

void TMemwardenProcessSupport::ModuleLoaded(const QString& FileName)
{
    // Cuts at both separators, so C:\bin\a.dll and /bin/a.dll both give a.dll.
    const QString name = FileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.compare(library_, Qt::CaseInsensitive) == 0) present_ = true;
}

void TMemwardenProcessSupport::Report(const QString& Text)
{
    for (const auto& n : notifiers_)
        if (n) n->MemwardenReport(Text);
}

DbkResult TWin64KernelContext::currAddr(DbkProcAddr_t& Address)
{
    Address = MakeDbkAddr(Block.Rip, dbkAddrForm64);
    return DBK_OK;
}

DbkResult TWin64KernelContext::regs(void* Buffer, std::int32_t Size)
{
    // Four bytes are the least that can hold the CPU code.
    if (!Buffer || Size < 4) return DbkErrorCode(dbkErrBadArgument);
    std::memset(Buffer, 0, static_cast<size_t>(Size));
    std::memcpy(Buffer, &CpuCode, 4);
    return DBK_OK;
}

DbkResult TWin64KernelContext::readRegs64(TWin64RegBlock& B)
{
    if (!Readable) return DbkErrorCode(dbkErrMemRead);
    B = Block;
    return DBK_OK;
}

DbkResult TWin64KernelContext::writeRegs64(const TWin64RegBlock& B)
{
    Block = B;
    // Writes counts register and XMM writes together.
    ++Writes;
    return DBK_OK;
}

DbkResult TWin64KernelContext::readXMM(TWin64XMMBlock& B)
{
    if (!Readable) return DbkErrorCode(dbkErrMemRead);
    B = Xmm;
    return DBK_OK;
}

DbkResult TWin64KernelContext::writeXMM(const TWin64XMMBlock& B)
{
    Xmm = B;
    ++Writes;
    return DBK_OK;
}

DbkResult TWin64KernelThread::getContext(IPtr<IDbkTContext>& C)
{
    C = IPtr<IDbkTContext>(static_cast<IDbkTContext*>(Context.get()));
    return DBK_OK;
}

DbkResult TWin64KernelThread::threadOsInfo64(TWin64ThreadOsInfo& Info)
{
    // Counted before the check, so refused reads count too.
    ++OsInfoReads;
    if (!HasOsInfo) return DbkErrorCode(dbkErrMemRead);
    Info = OsInfo;
    return DBK_OK;
}
