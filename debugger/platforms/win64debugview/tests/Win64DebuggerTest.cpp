// The Win64 debugger: values, registration, the memory checker's process
// interface, and the thread's context over a stand-in Win64 kernel thread.
#include "win64debugview/Win64Debugger.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Makes protected getters public so that the tests can call them directly; no behaviour is
// overridden.
class TWin64Values : public TWin64Debugger {
public:
    using TWin64Debugger::DoGetAddModuleFilter;
    using TWin64Debugger::DoGetSupportedAttachCommands;
    using TWin64Debugger::DoGetSupportedLoadProcessCommands;
    using TWin64Debugger::DoGetSupportedRunParametersCommands;
};
class TWin64TestThread : public TWin64Thread {
public:
    using TWin64Thread::DoGetContext;
    using TWin64Thread::DoGetExceptionAddress;
    using TWin64Thread::DoGetOTAXMMRegisters;
    using TWin64Thread::DoGetStackInfo;
    using TWin64Thread::DoSetContext;
    using TWin64Thread::DoSetOTAXMMRegisters;
    using TWin64Thread::TWin64Thread;
};

class Win64 : public ::testing::Test {
protected:
    void SetUp() override
    {
        process = dynamic_cast<TWin64Process*>(debugger.NewProcess());
        // A fatal check, because the thread built next and the teardown both use this pointer.
        ASSERT_NE(process, nullptr);
        thread = std::make_unique<TWin64TestThread>(1, process);
        thread->DbkThread = IPtr<IDbkThread>(static_cast<IDbkThread*>(kernel.get()));
        TWin64RegBlock& b = kernel->Context->Block;
        b.Rax = 1;
        b.Rbx = 2;
        b.Rcx = 3;
        b.Rdx = 4;
        b.Rsi = 5;
        b.Rdi = 6;
        // The numbered registers R8 to R15 receive 8 to 15, so each holds its own number.
        for (int i = 0; i < 8; ++i) b.R[i] = 8 + static_cast<std::uint64_t>(i);
        b.Rbp = 0x7ffe0010;
        b.Rsp = 0x7ffe0000;
        b.Rip = 0x140001000;
        b.EFlags = 0x246;
        b.SegCs = 0x33;
        b.SegSs = 0x2B;
        b.SegDs = 0x2B;
        b.SegEs = 0x2B;
        b.SegFs = 0x53;
        b.SegGs = 0x2B;
        // The first and last bytes of the 512-byte floating-point area are marked, so a copy that
        // stops short would be noticed.
        b.FltSave[0] = 0x7F;
        b.FltSave[511] = 0xEE;
    }
    void TearDown() override
    {
        // The thread goes first because it was built on the process pointer. Only then is the
        // process reported gone and released through the debug manager.
        thread.reset();
        DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
    }

    TWin64Debugger debugger;
    // A plain pointer: the fixture does not delete the process but leaves that to the release in
    // TearDown.
    TWin64Process* process = nullptr;
    IPtr<TWin64KernelThread> kernel{new TWin64KernelThread};
    std::unique_ptr<TWin64TestThread> thread;
};
} // namespace

TEST(Win64Tables, ValuesAndRegistration)
{
    const QList<TExceptionRange> list = WindowsExceptionList();
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.first().Name, QStringLiteral("Access Violation"));
    EXPECT_EQ(list.first().FirstCode, 0xC0000005u);
    EXPECT_EQ(list.last().Name, QStringLiteral("C++ Abort"));
    EXPECT_EQ(list.last().LastCode, 0x40000015u);
    for (const TExceptionRange& r : list) {
        EXPECT_TRUE(r.Stop) << r.Name.toStdString();
        EXPECT_FALSE(r.DebuggerOwned) << r.Name.toStdString();
    }

    TWin64Values d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelWin64Debugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinWin64Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqwin64"));
    EXPECT_EQ(d.GetDebugAs(), 5);
    // The process type is a bit mask, and 1 shifted left by 7 is 128.
    EXPECT_EQ(d.GetSupportedProcessTypes(), 128u);
    EXPECT_EQ(d.GetOsExceptionType(), QStringLiteral("Windows64Exceptions"));
    EXPECT_EQ(d.GetOsExceptionTypeDisplayName(), QStringLiteral("64-bit Windows OS Exceptions"));
    EXPECT_EQ(d.DoGetAddModuleFilter(),
              QStringLiteral("Windows Modules (*.dll;*.ocx;*.kpl;*.exe)|*.dll;*.kpl;*.ocx;*.exe"));
    // Commands 0, 1 and 2 remain, which are bits 1, 2 and 4 and add up to 7.
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x07u);
    // Bit 9 is already missing in the inherited set and bit 13 goes in the Win64 override, leaving
    // 0x1DFF.
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), (0x3FFFu & ~(1u << 9)) & ~(1u << 13));
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0x0Fu);

    // The platform is made known and the package registered before the main form event is fired;
    // the instance is asked for only after it.
    kx::setKnownPlatforms({QStringLiteral("Win64")});
    Win64Debug::IDERegister();
    kx::fireMainFormCreated();
    ASSERT_NE(Win64Debug::Instance(), nullptr);
    kx::mainFormDestroyed();
    // The exception list is checked after the main form is gone, so it must outlast that event.
    EXPECT_EQ(FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("Windows64Exceptions")).size(),
              21);
    Win64Debug::finalization();
    EXPECT_EQ(Win64Debug::Instance(), nullptr);
}

TEST_F(Win64, MemoryCheckerInterface)
{
    EXPECT_EQ(process->MemwardenLibraryName(), QStringLiteral("memward64.dll"));
    IPtr<IOTAMemwardenProcess> m = process->MemwardenProcess();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsMemwardenPresent());
    // Setting and reading the path back shows that the interface keeps state, without a checker
    // being present in the process.
    m->SetMemwardenSourcePath(QStringLiteral("/src/mw"));
    EXPECT_EQ(m->GetMemwardenSourcePath(), QStringLiteral("/src/mw"));
    EXPECT_EQ(thread->ClassNameOffset, -136);
    EXPECT_EQ(thread->ParentOffset, -120);
    EXPECT_EQ(thread->MessageOffset, 8);
}

// Checks one field of each kind, from the flags to the last floating-point byte, and then the
// fallback for a context with another CPU code.
TEST_F(Win64, ContextFromTheKernelBlock)
{
    TThreadContext c;
    ASSERT_TRUE(thread->DoGetContext(c));
    ASSERT_EQ(c.Registers.size(), ctx64::kSize);
    EXPECT_EQ(ctx64::Get<std::uint32_t>(c.Registers, ctx64::ContextFlags), 0x1000Fu);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rax), 1u);
    // Offset 56 is index 7 of the numbered registers, which SetUp filled with 8 + 7 = 15.
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::R8 + 56), 15u);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rip), 0x140001000u);
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::SegFs), 0x53u);
    EXPECT_EQ(static_cast<std::uint8_t>(c.Registers[ctx64::FltSave + 511]), 0xEEu);
    EXPECT_EQ(GetFlatAddr(c.CurAddr), 0x140001000u);

    // Not a 64-bit context: the inherited context stays.
    kernel->Context->CpuCode = 1;
    // A fresh context is used so that empty registers prove nothing was filled in; the earlier one
    // still holds a full buffer.
    TThreadContext plain;
    ASSERT_TRUE(thread->DoGetContext(plain));
    EXPECT_TRUE(plain.Registers.isEmpty());
    // The context passed in is complete, so the refusal comes from the kernel side alone, and the
    // write counter must stay at zero.
    EXPECT_FALSE(thread->DoSetContext(c));
    EXPECT_EQ(kernel->Context->Writes, 0);
}

// Changes one field in each of the four groups, then applies the same buffer under different
// flags. Only the fields of the selected groups may reach the kernel block.
TEST_F(Win64, ContextWrittenByFlagGroups)
{
    TThreadContext c;
    ASSERT_TRUE(thread->DoGetContext(c));
    ctx64::Put<std::uint64_t>(c.Registers, ctx64::Rip, 0x140002000);
    ctx64::Put<std::uint64_t>(c.Registers, ctx64::Rax, 99);
    ctx64::Put<std::uint16_t>(c.Registers, ctx64::SegGs, 0x11);
    c.Registers[ctx64::FltSave] = 0x01;
    struct Case {
        std::uint32_t flags;
        bool rip, rax, gs, flt;
    };
    // The last case has the low bits of two groups but lacks 0x10000, so it must select neither of
    // them.
    const Case cases[] = {{0x10001, true, false, false, false}, {0x10002, false, true, false, false},
                          {0x10004, false, false, true, false}, {0x10008, false, false, false, true},
                          {0x1000F, true, true, true, true},    {0x00003, false, false, false, false}};
    bool pcMoved = false;
    const int h = DebugMgr().ProcessMemoryChanged.Add([&](bool m) { pcMoved = m; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.flags);
        // A copy rather than a reference, since it serves both as the expected value and as the
        // block to restore after the case.
        const TWin64RegBlock before = kernel->Context->Block;
        ctx64::Put<std::uint32_t>(c.Registers, ctx64::ContextFlags, k.flags);
        ASSERT_TRUE(thread->DoSetContext(c));
        const TWin64RegBlock& after = kernel->Context->Block;
        EXPECT_EQ(after.Rip, k.rip ? 0x140002000u : before.Rip);
        // The event comes on every successful call, with false when the address did not move, so a
        // true left by an earlier case is overwritten.
        EXPECT_EQ(pcMoved, k.rip);
        EXPECT_EQ(after.Rax, k.rax ? 99u : before.Rax);
        EXPECT_EQ(after.SegGs, k.gs ? 0x11u : before.SegGs);
        EXPECT_EQ(after.FltSave[0], k.flt ? 0x01 : before.FltSave[0]);
        kernel->Context->Block = before; // each case from the same block
    }
    // A block that cannot be read writes nothing and reports no move.
    kernel->Context->Readable = false;
    const int writes = kernel->Context->Writes;
    // Set to true beforehand, so that finding false afterwards proves the event was sent even
    // though the read failed.
    pcMoved = true;
    EXPECT_FALSE(thread->DoSetContext(c));
    EXPECT_EQ(kernel->Context->Writes, writes);
    EXPECT_FALSE(pcMoved);
    // The handler refers to a local variable of this test, so it must be removed before the test
    // returns.
    DebugMgr().ProcessMemoryChanged.Remove(h);
}

TEST_F(Win64, XmmStackAndExceptionAddress)
{
    // Register i starts with byte i + 1, so register 15 is expected to begin with 16.
    for (int i = 0; i < 16; ++i) kernel->Context->Xmm.Regs[i][0] = static_cast<std::uint8_t>(i + 1);
    kernel->Context->Xmm.MxCsr = 0x1F80;
    TOTAXMMRegs x;
    ASSERT_TRUE(thread->DoGetOTAXMMRegisters(x));
    EXPECT_EQ(x.Regs[15][0], 16);
    EXPECT_EQ(x.MxCsr, 0x1F80u);
    x.Regs[0][1] = 0xAA;
    ASSERT_TRUE(thread->DoSetOTAXMMRegisters(x));
    EXPECT_EQ(kernel->Context->Xmm.Regs[0][1], 0xAA);
    kernel->Context->Readable = false;
    EXPECT_FALSE(thread->DoGetOTAXMMRegisters(x));
    // The failed read has reset the structure, which is why the earlier 0x1F80 is gone.
    EXPECT_EQ(x.MxCsr, 0u);

    // The first value is the exception address and the second the stack base, as the checks below
    // show.
    kernel->OsInfo = {MakeDbkAddr(0x140001234, dbkAddrForm64), 0x7ff000000, 0x7fe000000};
    TStackInfo s;
    ASSERT_TRUE(thread->DoGetStackInfo(s));
    EXPECT_EQ(s.Base, 0x7ff000000u);
    kernel->OsInfo.StackBase = 1; // read once and kept
    thread->DoGetStackInfo(s);
    EXPECT_EQ(s.Base, 0x7ff000000u);
    EXPECT_EQ(GetFlatAddr(thread->DoGetExceptionAddress()), 0u); // not in the exception state
    process->SetState(psException);
    EXPECT_EQ(GetFlatAddr(thread->DoGetExceptionAddress()), 0x140001234u);
    // The process is still in the exception state here, so the zero address comes from the absent
    // system information alone.
    kernel->HasOsInfo = false;
    EXPECT_EQ(GetFlatAddr(thread->DoGetExceptionAddress()), 0u);
}
