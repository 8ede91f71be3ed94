// The x86-64 register context of TLinux64Thread: the engine's register,
// FPU and XMM arrays in the host's Windows-x64 CONTEXT layout.
#include "linuxdebugview/LinuxThread.h"

#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "nativedebugview/GdbDbkWrapper.h"

#include <cstring>

namespace {
using namespace ctx64;

// Context offset of each 64-bit engine register 0 to 16.
constexpr int kGpr[17] = {Rax,     Rbx,     Rcx,     Rdx,     Rsi,     Rdi, R8,  R8 + 8, R8 + 16,
                          R8 + 24, R8 + 32, R8 + 40, R8 + 48, R8 + 56, Rbp, Rsp, Rip};
// Engine indexes 18 to 23: SegCs SegSs SegDs SegEs SegGs SegFs (16 bits).
constexpr int kSeg[6] = {SegCs, SegSs, SegDs, SegEs, SegGs, SegFs};

// Each copy is bounded by the size of the engine's array, so a short array leaves the remaining
// context fields as the caller set them.
void regsToContext(const TUInt64Array& R, QByteArray& C)
{
    for (int i = 0; i < 17 && i < R.size(); ++i) Put<std::uint64_t>(C, kGpr[i], R[i]);
    if (R.size() > 17) Put<std::uint32_t>(C, EFlags, static_cast<std::uint32_t>(R[17]));
    for (int i = 0; i < 6 && 18 + i < R.size(); ++i)
        Put<std::uint16_t>(C, kSeg[i], static_cast<std::uint16_t>(R[18 + i]));
}

// The inverse of regsToContext, using the same offset tables. The result has the length of the
// engine's array, so old and new values pair up by index in SetRegisters.
TUInt64Array contextToRegs(const QByteArray& C, qsizetype Count)
{
    TUInt64Array R(Count, 0);
    for (int i = 0; i < 17 && i < Count; ++i) R[i] = Get<std::uint64_t>(C, kGpr[i]);
    if (Count > 17) R[17] = Get<std::uint32_t>(C, EFlags);
    for (int i = 0; i < 6 && 18 + i < Count; ++i) R[18 + i] = Get<std::uint16_t>(C, kSeg[i]);
    return R;
}

std::uint8_t AbridgedTag(std::uint16_t Full)
{
    // Two tag bits a register shrink to one. For example 0xFFFC has 00 for register 0 and 11 for
    // the others, which gives 0x01; 0xFFFF, all empty, gives 0.
    std::uint8_t a = 0;
    for (int r = 0; r < 8; ++r)
        if (((Full >> (2 * r)) & 3) != 3) a |= static_cast<std::uint8_t>(1u << r);
    return a;
}

// In-use registers come back as valid; the processor keeps only the
// abridged tag, so nothing is lost.
std::uint16_t FullTag(std::uint8_t Abridged)
{
    // The way back from the abridged byte: 0x01 gives 0xFFFC. A full tag of 0xFFFD, with 01 for
    // register 0, also shrinks to 0x01 and so returns as 0xFFFC.
    std::uint16_t f = 0;
    for (int r = 0; r < 8; ++r)
        if (!((Abridged >> r) & 1)) f |= static_cast<std::uint16_t>(3u << (2 * r));
    return f;
}

// Entries 0 to 7 are the x87 data registers, 10 bytes each in a 16-byte
// slot of the save area; 8 to 15 the control registers.
void fpuToContext(const TFPURegValueArray& F, QByteArray& C)
{
    // Slots are 16 bytes apart but only the register's own bytes are copied, so register 3 starts
    // at offset 48 of the area and the padding behind it is untouched.
    for (int i = 0; i < 8 && i < F.size(); ++i)
        std::memcpy(C.data() + FloatRegisters + 16 * i, F[i].Bytes, sizeof(F[i].Bytes));
    auto low = [&](int i) { return F[i].Low64(); };
    if (F.size() > 8) Put<std::uint16_t>(C, ControlWord, static_cast<std::uint16_t>(low(8)));
    if (F.size() > 9) Put<std::uint16_t>(C, StatusWord, static_cast<std::uint16_t>(low(9)));
    // The front end reports the full tag word (two bits a register, 11
    // empty); the FXSAVE area keeps the abridged byte (one bit, 1 in use).
    if (F.size() > 10) Put<std::uint8_t>(C, TagWord, AbridgedTag(static_cast<std::uint16_t>(low(10))));
    if (F.size() > 11) Put<std::uint16_t>(C, ErrorSelector, static_cast<std::uint16_t>(low(11)));
    if (F.size() > 12) Put<std::uint32_t>(C, ErrorOffset, static_cast<std::uint32_t>(low(12)));
    if (F.size() > 13) Put<std::uint16_t>(C, DataSelector, static_cast<std::uint16_t>(low(13)));
    if (F.size() > 14) Put<std::uint32_t>(C, DataOffset, static_cast<std::uint32_t>(low(14)));
    if (F.size() > 15) Put<std::uint16_t>(C, ErrorOpcode, static_cast<std::uint16_t>(low(15)));
}

TFPURegValueArray contextToFpu(const QByteArray& C, qsizetype Count)
{
    TFPURegValueArray F(Count, TFPURegValue{});
    for (int i = 0; i < 8 && i < Count; ++i)
        std::memcpy(F[i].Bytes, C.constData() + FloatRegisters + 16 * i, sizeof(F[i].Bytes));
    // The order must mirror indexes 8 to 15 in fpuToContext: rest[0] is entry 8, the control word,
    // and rest[7] is entry 15, the error opcode. A change to one function needs the same change in
    // the other.
    const std::uint64_t rest[8] = {Get<std::uint16_t>(C, ControlWord),     Get<std::uint16_t>(C, StatusWord),
                                   FullTag(Get<std::uint8_t>(C, TagWord)), Get<std::uint16_t>(C, ErrorSelector),
                                   Get<std::uint32_t>(C, ErrorOffset),     Get<std::uint16_t>(C, DataSelector),
                                   Get<std::uint32_t>(C, DataOffset),      Get<std::uint16_t>(C, ErrorOpcode)};
    for (int i = 0; i < 8 && 8 + i < Count; ++i) F[8 + i] = TFPURegValue::Of(rest[i]);
    return F;
}
} // namespace

TLinux64Thread::TLinux64Thread(std::uint32_t ThreadId, TProcess* Process) : TLinuxThread(ThreadId, Process)
{
    ClassNameOffset = -136;
    ParentOffset = -120;
    MessageOffset = 16;
}

bool TLinux64Thread::DoGetContext(TThreadContext& Context)
{
    TLinuxThread::DoGetContext(Context);
    TDbkThreadWrapper* w = Wrapper();
    TUInt64Array regs;
    std::uint64_t current = 0;
    // Without registers the context keeps what the base class filled in, and the call still
    // reports success.
    if (!w || !w->GetRegisters(regs, current)) return true;
    auto* lp = dynamic_cast<TLinuxProcess*>(Process());
    Context.CurAddr = GetNativeProcAddr(current, lp ? lp->Kind().ProcType : std::uint8_t(11));
    // The block is allocated at full size before the converters run, because they write at fixed
    // offsets; fields without an engine value stay zero.
    Context.Registers = QByteArray(kSize, '\0');
    regsToContext(regs, Context.Registers);
    TFPURegValueArray fpu;
    // Floating-point state is optional here: if it can't be read, its fields remain zero and the
    // integer registers are still delivered.
    if (w->GetFPURegisters(fpu)) fpuToContext(fpu, Context.Registers);
    return true;
}

bool TLinux64Thread::DoSetContext(const TThreadContext& Context)
{
    TLinuxThread::DoSetContext(Context);
    TDbkThreadWrapper* w = Wrapper();
    TUInt64Array regs;
    std::uint64_t current = 0;
    if (!w || !w->GetRegisters(regs, current)) return false;
    QByteArray c = Context.Registers;
    // The converters read at fixed offsets up to kSize, so a shorter buffer is padded on a copy
    // first. The added fields read as zero.
    if (c.size() < kSize) c.append(QByteArray(kSize - c.size(), '\0'));
    // Index 16 is the Rip slot of kGpr. The old value is kept before writing, to tell below
    // whether execution has moved.
    const std::uint64_t oldRip = regs.size() > 16 ? regs[16] : 0;
    const TUInt64Array newRegs = contextToRegs(c, regs.size());
    const bool ok = w->SetRegisters(regs, newRegs);
    TFPURegValueArray fpu;
    // The current FPU values are read again to serve as the old side of the write and to give the
    // entry count. The outcome of this write doesn't change the return value, which speaks for the
    // integer registers.
    if (w->GetFPURegisters(fpu)) w->SetFPURegisters(fpu, contextToFpu(c, fpu.size()));
    // The notice is sent whether or not the write succeeded; its flag says if the requested Rip
    // differs from the old one.
    DebugMgr().ProcessMemoryChanged.Send(Get<std::uint64_t>(c, Rip) != oldRip);
    return ok;
}

bool TLinux64Thread::DoGetOTAXMMRegisters(TOTAXMMRegs& Regs)
{
    // Cleared first, so a failed read leaves zeros and not the caller's earlier values.
    Regs = {};
    TDbkThreadWrapper* w = Wrapper();
    TXMMRegValueArray xmm;
    if (!w || !w->GetXMMRegisters(xmm) || xmm.isEmpty()) return false;
    for (int i = 0; i < 16 && i < xmm.size(); ++i) std::memcpy(Regs.Regs[i], xmm[i].ByteReg, 16);
    // Entry 16, after the sixteen XMM registers, carries MXCSR in its first 4 bytes.
    if (xmm.size() > 16) std::memcpy(&Regs.MxCsr, xmm[16].ByteReg, 4);
    return true;
}

bool TLinux64Thread::DoSetOTAXMMRegisters(const TOTAXMMRegs& Regs)
{
    TDbkThreadWrapper* w = Wrapper();
    TXMMRegValueArray old;
    // The present values are needed even for a write: SetXMMRegisters takes old and new arrays,
    // and the old one sets the length of the new.
    if (!w || !w->GetXMMRegisters(old) || old.isEmpty()) return false;
    TXMMRegValueArray now(old.size());
    // MXCSR fills just 4 of the 16 bytes in its entry, so the buffers are zeroed to give the other
    // 12 a defined value.
    for (qsizetype i = 0; i < now.size(); ++i) std::memset(now[i].ByteReg, 0, 16);
    for (int i = 0; i < 16 && i < now.size(); ++i) std::memcpy(now[i].ByteReg, Regs.Regs[i], 16);
    if (now.size() > 16) std::memcpy(now[16].ByteReg, &Regs.MxCsr, 4);
    return w->SetXMMRegisters(old, now);
}
