// The Win64 debugger, process and thread over the host's Win64 kernel, and
// the package's registration for "Win64".
#include "win64debugview/Win64Debugger.h"

#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/ProductStartup.h"
#include "linuxdebugview/TargetTables.h"

#include <cstring>
#include <memory>

// Builds a fresh list from the static table on each call, so a caller may change its copy freely.
// The rows keep the table's order, from 0xC0000005 down to 0x40000015.
QList<TExceptionRange> WindowsExceptionList()
{
    struct Row {
        std::uint32_t Code;
        const char* Name;
    };
    static const Row rows[] = {
        {0xC0000005, "Access Violation"},
        {0xC0000006, "In Page Error"},
        {0xC0000008, "Invalid Handle"},
        {0xC0000017, "No Memory"},
        {0xC000001D, "Illegal Instruction"},
        {0xC0000025, "Noncontinuable Exception"},
        {0xC0000026, "Invalid Disposition"},
        {0xC000008C, "Array Bounds Exceeded"},
        {0xC000008D, "Float Denormal Operation"},
        {0xC000008E, "Float Divide By Zero"},
        {0xC000008F, "Float Inexact Result"},
        {0xC0000090, "Float Invalid Operation"},
        {0xC0000091, "Float Overflow"},
        {0xC0000092, "Float Stack Check"},
        {0xC0000093, "Float Underflow"},
        {0xC0000094, "Integer Divide By Zero"},
        {0xC0000095, "Integer Overflow"},
        {0xC0000096, "Privileged Instruction"},
        {0xC00000FD, "Stack Overflow"},
        {0xC000013A, "Control C Exit"},
        {0x40000015, "C++ Abort"},
    };
    QList<TExceptionRange> list;
    for (const Row& r : rows) {
        TExceptionRange e;
        e.Name = QLatin1String(r.Name);
        // Each entry is a range holding one code: the first row covers 0xC0000005 to 0xC0000005
        // and nothing beside it.
        e.FirstCode = e.LastCode = r.Code;
        e.Stop = true;
        list << e;
    }
    return list;
}

// --- TWin64Debugger -----------------------------------------------------------

QString TWin64Debugger::DoGetDebuggerName() { return QStringLiteral("VantrelWin64Debugger"); }
QString TWin64Debugger::DoGetDisplayableDebuggerName() { return sBuiltinWin64Debugger; }
QString TWin64Debugger::DoGetCommandLineSwitch() { return QStringLiteral("vnqwin64"); }
std::uint32_t TWin64Debugger::DoGetSupportedRunParametersCommands()
{
    return ChangeCommandSet(TNativeDebugger::DoGetSupportedRunParametersCommands(), {3});
}
// Starts from the inherited set and changes command 13. Together with what the base already leaves
// out, the result is 0x1DFF, which is 0x3FFF without bits 9 and 13.
std::uint32_t TWin64Debugger::DoGetSupportedLoadProcessCommands()
{
    return ChangeCommandSet(TNativeDebugger::DoGetSupportedLoadProcessCommands(), {13});
}
TProcessClass TWin64Debugger::DoGetProcessClass()
{
    return [](TDebugger* d) -> TProcess* { return new TWin64Process(d); };
}
QString TWin64Debugger::DoGetAddModuleFilter()
{
    return QStringLiteral("Windows Modules (*.dll;*.ocx;*.kpl;*.exe)|*.dll;*.kpl;*.ocx;*.exe");
}
QString TWin64Debugger::DoGetOsExceptionTypeDisplayName() { return QStringLiteral("64-bit Windows OS Exceptions"); }
QString TWin64Debugger::DoGetOsExceptionType() { return QStringLiteral("Windows64Exceptions"); }

// --- TWin64Process ------------------------------------------------------------

TWin64Process::TWin64Process(TDebugger* Debugger)
    : TNativeProcess(Debugger), memwarden_(new TMemwardenProcessSupport(QStringLiteral("memward64.dll")))
{}

// Hands out another reference to the object made in the constructor, so a source path set through
// one returned interface is seen through the next one too.
IPtr<IOTAMemwardenProcess> TWin64Process::MemwardenProcess() const
{
    return IPtr<IOTAMemwardenProcess>(memwarden_.get());
}

TThreadClass TWin64Process::DoGetThreadClass()
{
    return [](std::uint32_t Id, TProcess* P) -> Debug::TThread* { return new TWin64Thread(Id, P); };
}

// --- TWin64Thread -------------------------------------------------------------

TWin64Thread::TWin64Thread(std::uint32_t ThreadId, TProcess* Process) : TNativeThread(ThreadId, Process)
{
    // Assigned in the body, after the base constructor has run, so these values replace any that
    // the base put there.
    ClassNameOffset = -136;
    ParentOffset = -120;
    MessageOffset = 8;
}

// Reads a full pointer and cuts it down: a stored 0x0000000112345678 gives 0x12345678 and still
// counts as success. The upper half is dropped without notice.
bool TWin64Thread::ReadInteger(const DbkProcAddr_t& Address, std::uint32_t& Value)
{
    // Pointers are 8 bytes here; the host's integer keeps the low half.
    const QByteArray b = Process() ? Process()->GetBytes(Address, 8) : QByteArray();
    // Without a process the array is empty, so that case and a short read both end here with a
    // zero value and false.
    if (b.size() != 8) {
        Value = 0;
        return false;
    }
    std::uint64_t v = 0;
    std::memcpy(&v, b.constData(), 8);
    Value = static_cast<std::uint32_t>(v);
    return true;
}

// The kernel's address is reported only while the process is in the exception state. In any other
// state, or when the kernel offers no 64-bit information or the query fails, the result is address
// 0 in 64-bit form.
DbkProcAddr_t TWin64Thread::DoGetExceptionAddress()
{
    auto info = Supports<IDbkThreadOsInfoX64>(DbkThread);
    TWin64ThreadOsInfo os;
    if (Process() && Process()->State() == psException && info && info->threadOsInfo64(os) == DBK_OK)
        return os.ExceptionAddress;
    return MakeDbkAddr(0, dbkAddrForm64);
}

// The stack bounds are asked for until one query succeeds, and then kept for the life of this
// object. A failed query is not remembered, so the next call tries again; until then Info receives
// the untouched default bounds and the result is false.
bool TWin64Thread::DoGetStackInfo(TStackInfo& Info)
{
    if (!stackRead_) {
        auto info = Supports<IDbkThreadOsInfoX64>(DbkThread);
        TWin64ThreadOsInfo os;
        if (info && info->threadOsInfo64(os) == DBK_OK) {
            stack_.Base = os.StackBase;
            stack_.Limit = os.StackLimit;
            stackRead_ = true;
        }
    }
    Info = stack_;
    return stackRead_;
}

// Asks the kernel for the context anew on each call and returns null if any step fails. The four
// methods that read or write registers start here, so a thread without a 64-bit context is turned
// away in one place.
IPtr<IDbkTContextX64> TWin64Thread::kernelContext()
{
    IPtr<IDbkTContext> c;
    if (!DbkThread || DbkThread->getContext(c) != DBK_OK || !c) return nullptr;
    // The first word of the state is compared with the 64-bit CPU code before the 64-bit interface
    // is requested.
    std::int32_t state[8] = {};
    if (c->regs(state, sizeof state) != DBK_OK || state[0] != kWin64CpuCode) return nullptr;
    return Supports<IDbkTContextX64>(c);
}

namespace {
using namespace ctx64;
// The union of the four groups below: 0x10001, 0x10002, 0x10004 and 0x10008 joined give 0x1000F.
constexpr std::uint32_t kFlagsAll = 0x1000F;
constexpr std::uint32_t kControl = 0x10001, kInteger = 0x10002, kSegments = 0x10004, kFloat = 0x10008;

// All bits of the group must be present, including the shared 0x10000. Flags of 0x00003 with group
// 0x10001 leave 1, which differs from the group, so nothing is selected.
bool hasGroup(std::uint32_t Flags, std::uint32_t Group) { return (Flags & Group) == Group; }
} // namespace

// The result is true on every path. When there is no readable 64-bit block, Context stays as the
// inherited method left it, so a caller that needs registers must check that Registers is filled.
bool TWin64Thread::DoGetContext(TThreadContext& Context)
{
    TNativeThread::DoGetContext(Context);
    IPtr<IDbkTContextX64> k = kernelContext();
    TWin64RegBlock b;
    if (!k || k->readRegs64(b) != DBK_OK) return true;
    QByteArray& c = Context.Registers;
    // Replaces whatever the base stored with a zeroed buffer of the full size, so the fields not
    // copied below read as zero.
    c = QByteArray(kSize, '\0');
    // All groups are marked present, so passing this context back to DoSetContext unchanged
    // selects every group for writing.
    Put<std::uint32_t>(c, ContextFlags, kFlagsAll);
    std::memcpy(c.data() + FltSave, b.FltSave, FltSaveSize);
    Put(c, Rax, b.Rax);
    Put(c, Rbx, b.Rbx);
    Put(c, Rcx, b.Rcx);
    Put(c, Rdx, b.Rdx);
    Put(c, Rsi, b.Rsi);
    Put(c, Rdi, b.Rdi);
    // The eight numbered registers lie 8 bytes apart: index 7 lands at R8 + 56, which is R15.
    for (int i = 0; i < 8; ++i) Put(c, R8 + 8 * i, b.R[i]);
    Put(c, Rbp, b.Rbp);
    Put(c, Rsp, b.Rsp);
    Put(c, Rip, b.Rip);
    Put(c, EFlags, b.EFlags);
    Put(c, SegCs, b.SegCs);
    Put(c, SegSs, b.SegSs);
    Put(c, SegDs, b.SegDs);
    Put(c, SegEs, b.SegEs);
    Put(c, SegFs, b.SegFs);
    Put(c, SegGs, b.SegGs);
    k->currAddr(Context.CurAddr);
    return true;
}

// Works as read, change, write: the current block is fetched, only the groups named in
// ContextFlags are replaced, and the whole block goes back. Groups that are not named therefore
// keep the thread's present values.
bool TWin64Thread::DoSetContext(const TThreadContext& Context)
{
    TNativeThread::DoSetContext(Context);
    IPtr<IDbkTContextX64> k = kernelContext();
    // Leaves before the notification below, so listeners hear nothing when the thread has no
    // 64-bit context.
    if (!k) return false;
    TWin64RegBlock b;
    bool ripChanged = false;
    const bool read = k->readRegs64(b) == DBK_OK;
    if (read) {
        QByteArray c = Context.Registers;
        // Pads a copy up to the full size so that the fixed offsets below stay inside the buffer.
        // Empty registers become all zeros, which gives flags of 0 and selects no group.
        if (c.size() < kSize) c.append(QByteArray(kSize - c.size(), '\0'));
        const std::uint32_t flags = Get<std::uint32_t>(c, ContextFlags);
        if (hasGroup(flags, kControl)) {
            const std::uint64_t rip = Get<std::uint64_t>(c, Rip);
            // Must be compared before b.Rip is overwritten. Going from 0x140001000 to 0x140002000
            // sets it; writing the same address again does not.
            ripChanged = rip != b.Rip;
            b.Rbp = Get<std::uint64_t>(c, Rbp);
            b.Rsp = Get<std::uint64_t>(c, Rsp);
            b.EFlags = Get<std::uint32_t>(c, EFlags);
            b.Rip = rip;
        }
        if (hasGroup(flags, kInteger)) {
            b.Rax = Get<std::uint64_t>(c, Rax);
            b.Rbx = Get<std::uint64_t>(c, Rbx);
            b.Rcx = Get<std::uint64_t>(c, Rcx);
            b.Rdx = Get<std::uint64_t>(c, Rdx);
            b.Rsi = Get<std::uint64_t>(c, Rsi);
            b.Rdi = Get<std::uint64_t>(c, Rdi);
            for (int i = 0; i < 8; ++i) b.R[i] = Get<std::uint64_t>(c, R8 + 8 * i);
        }
        if (hasGroup(flags, kSegments)) {
            b.SegCs = Get<std::uint16_t>(c, SegCs);
            b.SegSs = Get<std::uint16_t>(c, SegSs);
            b.SegDs = Get<std::uint16_t>(c, SegDs);
            b.SegEs = Get<std::uint16_t>(c, SegEs);
            b.SegFs = Get<std::uint16_t>(c, SegFs);
            b.SegGs = Get<std::uint16_t>(c, SegGs);
        }
        if (hasGroup(flags, kFloat)) std::memcpy(b.FltSave, c.constData() + FltSave, FltSaveSize);
        k->writeRegs64(b);
    }
    // Sent whether or not the block could be read. The argument is true only if the control group
    // was selected and held a different instruction address.
    DebugMgr().ProcessMemoryChanged.Send(ripChanged);
    return read;
}

// On failure Regs is reset to its default value, so a caller does not go on with registers from an
// earlier read.
bool TWin64Thread::DoGetOTAXMMRegisters(TOTAXMMRegs& Regs)
{
    IPtr<IDbkTContextX64> k = kernelContext();
    TWin64XMMBlock x;
    if (!k || k->readXMM(x) != DBK_OK) {
        Regs = {};
        return false;
    }
    std::memcpy(Regs.Regs, x.Regs, sizeof Regs.Regs);
    Regs.MxCsr = x.MxCsr;
    return true;
}

bool TWin64Thread::DoSetOTAXMMRegisters(const TOTAXMMRegs& Regs)
{
    // Unlike DoSetContext, this builds the block from Regs without reading the current one first.
    IPtr<IDbkTContextX64> k = kernelContext();
    if (!k) return false;
    TWin64XMMBlock x;
    std::memcpy(x.Regs, Regs.Regs, sizeof x.Regs);
    x.MxCsr = Regs.MxCsr;
    return k->writeXMM(x) == DBK_OK;
}

// --- registration -------------------------------------------------------------

namespace Win64Debug {

namespace {
std::unique_ptr<TProductStartup> gStartup;
} // namespace

// A second call does nothing while the startup object exists. The debugger is made through the
// factory passed here, and after finalization a new registration is possible.
void IDERegister()
{
    if (gStartup) return;
    gStartup = std::make_unique<TProductStartup>(
        QStringList{QStringLiteral("Win64")}, [] { return std::make_unique<TWin64Debugger>(); }, WindowsExceptionList(),
        true);
}

void finalization() { gStartup.reset(); }

// The startup object is asked each time, and the result is null before registration and after
// finalization. Callers should not keep the pointer past finalization.
TDebugger* Instance() { return gStartup ? gStartup->Debugger() : nullptr; }

} // namespace Win64Debug
