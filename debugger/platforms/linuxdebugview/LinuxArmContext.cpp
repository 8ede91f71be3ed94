// The ARM32 and ARM64 register contexts of the Linux family's ARM threads.
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include <cstring>

TLinuxArmThread::TLinuxArmThread(std::uint32_t ThreadId, TProcess* Process, bool Arm64)
    : TLinuxThread(ThreadId, Process), arm64_(Arm64)
{}

bool TLinuxArmThread::DoGetContext(TThreadContext& Context)
{
    // The base class fills its part first; the register block is then built over it. If the
    // registers can't be read, the call still returns true with just the base part, whereas
    // DoSetContext returns false.
    TLinuxThread::DoGetContext(Context);
    TDbkThreadWrapper* w = Wrapper();
    TUInt64Array regs;
    std::uint64_t current = 0;
    if (!w || !w->GetRegisters(regs, current)) return true;
    auto* lp = dynamic_cast<TLinuxProcess*>(Process());
    Context.CurAddr = GetNativeProcAddr(current, lp ? lp->Kind().ProcType : std::uint8_t(arm64_ ? 10 : 8));
    // The block is 34 * 8 = 272 bytes for ARM64 and 17 * 4 = 68 bytes for ARM32. It starts as
    // zeros, so registers the engine didn't deliver read as 0.
    const int count = arm64_ ? 34 : 17;
    const int size = arm64_ ? 8 : 4;
    Context.Registers = QByteArray(count * size, '\0');
    for (int i = 0; i < count && i < regs.size(); ++i) {
        const std::uint64_t v = regs[i];
        if (arm64_) {
            std::memcpy(Context.Registers.data() + i * 8, &v, 8);
        } else {
            const std::uint32_t low = static_cast<std::uint32_t>(v);
            std::memcpy(Context.Registers.data() + i * 4, &low, 4);
        }
    }
    return true;
}

bool TLinuxArmThread::DoSetContext(const TThreadContext& Context)
{
    TLinuxThread::DoSetContext(Context);
    TDbkThreadWrapper* w = Wrapper();
    TUInt64Array regs;
    std::uint64_t current = 0;
    if (!w || !w->GetRegisters(regs, current)) return false;
    const int count = arm64_ ? 34 : 17;
    const int size = arm64_ ? 8 : 4;
    const int pc = arm64_ ? 32 : 15;
    TUInt64Array now(regs.size(), 0);
    for (qsizetype i = 0; i < now.size(); ++i) {
        // A register outside the block, or not wholly inside the caller's buffer, keeps its
        // current value. With a 64-byte ARM32 buffer, register 15 ends at byte 64 and is taken,
        // while register 16 would need 68 and is kept.
        if (i >= count || (i + 1) * size > Context.Registers.size()) {
            now[i] = regs[i];
            continue;
        }
        if (arm64_) {
            std::memcpy(&now[i], Context.Registers.constData() + i * 8, 8);
        } else {
            std::uint32_t low = 0;
            std::memcpy(&low, Context.Registers.constData() + i * 4, 4);
            now[i] = low; // zero-extended
        }
    }
    const bool ok = w->SetRegisters(regs, now);
    const std::uint64_t mask = arm64_ ? ~0ull : 0xFFFFFFFFull; // compared at the register's width
    // The written value was zero-extended, so for ARM32 the upper halves must not count:
    // 0xFFFFFFFF00010000 and 0x00010000 are the same pc here.
    const bool pcMoved = pc < regs.size() && (now[pc] & mask) != (regs[pc] & mask);
    DebugMgr().ProcessMemoryChanged.Send(pcMoved);
    return ok;
}
