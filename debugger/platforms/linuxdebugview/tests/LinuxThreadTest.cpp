// The Linux 64-bit thread: signal and language-exception decisions, thread
// names, exception messages read from memory, and the register context.
#include "FakeSession.h"

#include "hostdebugkernel/ContextX64.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/TargetTables.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The using-declarations make the context and XMM methods callable from a test, and the inherited
// constructors let a test build the thread on its own stack for an existing process.
class TContextThread : public TLinux64Thread {
public:
    using TLinux64Thread::DoGetContext;
    using TLinux64Thread::DoGetOTAXMMRegisters;
    using TLinux64Thread::DoSetContext;
    using TLinux64Thread::DoSetOTAXMMRegisters;
    using TLinux64Thread::TLinux64Thread;
};

// Sets up a process bound to a fake session, plus thread 1 created through the kernel. Tests feed
// events to the thread's handlers directly and put the data those handlers read into
// session->Memory or session->Thread.
class LinuxThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The signal decisions look names up in these global options, so they must be filled
        // before a signal is handled. TearDown leaves them in place.
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
        // The session is bound first, so that the process already has its fake backend when
        // GetDbkProc is asked for and the thread is created.
        process->BindSession(IPtr<IGDBProcess>(session.get()));
        ASSERT_TRUE(process->GetDbkProc());
        thread = dynamic_cast<TLinux64Thread*>(DebuggerKernel()->ntfyNewThread(process, 1));
        ASSERT_NE(thread, nullptr);
    }
    void TearDown() override
    {
        // The table of names for future threads is not part of the fixture, so a name left by one
        // test could otherwise reach a thread of the next.
        FutureThreadNames().clear();
        DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
    }
    // Memory of a 64-bit Pascal exception object at 0x10000 whose class
    // chain is Child -> Exception, with message Text.
    void pascalObject(const QByteArray& Text, const char* ClassName = "EChild")
    {
        // Copies the eight bytes in host order, which is little-endian on a little-endian host.
        // QByteArray takes its own copy, so the result outlives the parameter v.
        auto le = [](std::uint64_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
        // Object: class pointer, then at +16 the message pointer.
        session->Memory.insert(0x10000, le(0x20000 + 200) + le(0) + le(0x40000));
        // Class records: name slot at -136, parent slot at -120.
        QByteArray classes(400, '\0');
        // Slots lie at negative offsets, so the class pointers aim inside the block: the child at
        // 200 has its name slot at byte 64 and its parent slot at 80, the parent at 300 has them
        // at 164 and 180. The 400 bytes hold all four without overlap.
        classes.replace(200 - 136, 8, le(0x30000));       // child name
        classes.replace(200 - 120, 8, le(0x20000 + 300)); // parent
        classes.replace(300 - 136, 8, le(0x30100));       // parent name
        // A null parent marks the root of the chain.
        classes.replace(300 - 120, 8, le(0));
        session->Memory.insert(0x20000, classes);
        QByteArray names(0x200, '\0');
        const QByteArray child(ClassName);
        // Names are a length byte followed by the characters: "EChild" becomes 6 and six letters.
        // Replacing exactly as many bytes as are inserted keeps the array's size, so the parent's
        // name stays at 0x100. A class name must therefore stay well below 255 characters.
        names.replace(0, 1 + child.size(), char(child.size()) + child);
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // \x09 escape. Ten bytes are the length byte and nine letters.
        names.replace(0x100, 10,
                      QByteArray("\x09"
                                 "Exception"));
        session->Memory.insert(0x30000, names);
        // The message pointer aims at the first character and the 8-byte length sits just before
        // it, so the block starts at 0x3FFF8. For "Division by zero" that length is 16.
        session->Memory.insert(0x40000 - 8, le(static_cast<std::uint64_t>(Text.size())) + Text);
    }

    IPtr<TFakeSession> session{new TFakeSession};
    TLinux64Debugger debugger;
    TLinux64Process* process = nullptr;
    TLinux64Thread* thread = nullptr;
};

} // namespace

TEST_F(LinuxThread, SignalsStopAsTheListSays)
{
    struct Case {
        const char* name;
        bool suppress, stops;
        const char* saved;
    };
    // The rows show that lookup ignores case, that a listed signal is saved even if it does not
    // stop, that suppression changes only the stop, and that an unlisted name replaces the earlier
    // saved text with an empty one.
    const Case cases[] = {{"SIGSEGV", false, true, "11"},
                          {"sigsegv", false, true, "11"},
                          {"SIGCHLD", false, false, "20"},
                          {"SIGSEGV", true, false, "11"},
                          {"SIGNOTHING", false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        process->SuppressStops = c.suppress;
        thread->OsException = false;
        // Starts as the opposite of the expected answer, so a handler that leaves the argument
        // untouched fails in every row.
        bool stop = !c.stops;
        thread->DoHandleNotifySignalReceived(stop,
                                             {{}, QLatin1String(c.name), QStringLiteral("Segmentation fault"), 0, 0});
        EXPECT_EQ(stop, c.stops);
        EXPECT_EQ(thread->SavedException().Name, QLatin1String(c.saved));
        EXPECT_EQ(thread->OsException, c.stops);
    }
    process->SuppressStops = false;
    // Nothing stops while the debugger evaluates.
    debugger.SetEvaluating(true);
    // Starts true, so only a handler that writes false passes; with suppression switched off
    // above, evaluation is the only thing left to hold back SIGSEGV.
    bool stop = true;
    thread->DoHandleNotifySignalReceived(stop, {{}, QStringLiteral("SIGSEGV"), {}, 0, 0});
    EXPECT_FALSE(stop);
    debugger.SetEvaluating(false);
}

TEST_F(LinuxThread, PascalMessagesAndOtherObjects)
{
    pascalObject("Division by zero");
    bool stop = false;
    thread->DoHandleNotifyExceptionRaised(stop, {{}, QStringLiteral("EChild"), {}, 0x10000, 16});
    EXPECT_TRUE(stop);
    // The walk goes from the object to EChild at 0x200C8, then through its parent slot to the
    // record at 0x2012C, whose name "Exception" settles the answer.
    EXPECT_TRUE(thread->IsPascalException(0x10000));
    EXPECT_EQ(thread->GetExceptionMessage(), QStringLiteral("Division by zero"));
    // A C++ object outside any Pascal class: its address.
    thread->DoHandleNotifyExceptionRaised(stop, {{}, QStringLiteral("St13runtime_error"), {}, 0x50000, 16});
    // The raw type name is demangled: St stands for std:: and 13 is the length of runtime_error.
    EXPECT_EQ(thread->GetExceptionName(), QStringLiteral("std::runtime_error"));
    EXPECT_EQ(thread->GetExceptionMessage(), QStringLiteral("Exception Object Address: 0x50000"));
}

TEST_F(LinuxThread, ACycleInTheClassChainEndsTheWalk)
{
    auto le = [](std::uint64_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
    session->Memory.insert(0x10000, le(0x20000 + 200));
    QByteArray cls(400, '\0');
    cls.replace(200 - 136, 8, le(0x30000));
    // The parent slot leads back to the same record, whose name is not "Exception". A walk that
    // ended only on a match or a null parent would hang here instead of failing an expectation.
    cls.replace(200 - 120, 8, le(0x20000 + 200)); // its own parent
    session->Memory.insert(0x20000, cls);
    // The explicit size of 5 covers the length byte and the four letters of "Loop".
    session->Memory.insert(0x30000, QByteArray("\x04"
                                               "Loop",
                                               5));
    bool stop = false;
    thread->DoHandleNotifyExceptionRaised(stop, {{}, QStringLiteral("Loop"), {}, 0x10000, 16});
    EXPECT_FALSE(thread->IsPascalException(0x10000));
    EXPECT_FALSE(thread->IsPascalException(0x99999)); // unreadable
}

TEST_F(LinuxThread, ThreadNamesFromTheNamingException)
{
    // A second thread makes it visible whether a name goes to the thread in the message or to the
    // one that raised the exception, which is thread 1.
    DebuggerKernel()->ntfyNewThread(process, 2);
    struct Case {
        const char* message;
        bool handled;
        std::uint32_t thread; // 0: a future thread 77
        const char* name;
    };
    // ThreadID -1 and an unreadable ThreadID both mean the raising thread. The order of rows
    // matters: the last two are refused and expect thread 2 to keep "Worker" from the third row.
    const Case cases[] = {{"Type=$1000,Flags=0,ThreadID=-1,Name=Main", true, 1, "Main"},
                          {"Type=$1000,Flags=0,ThreadID=abc,Name=Self", true, 1, "Self"},
                          {"Type=$1000,Flags=0,ThreadID=2,Name=Worker", true, 2, "Worker"},
                          {"Type=$1000,Flags=0,ThreadID=77,Name=Later", true, 0, "Later"},
                          {"Type=$1000,Flags=1,ThreadID=2,Name=Nope", false, 2, "Worker"},
                          {"Type=$1000,Flags=0,Name=Short", false, 2, "Worker"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        session->Memory.clear();
        pascalObject(c.message, "EThreadNameException");
        bool stop = false;
        thread->DoHandleNotifyExceptionRaised(stop, {{}, QStringLiteral("EThreadNameException"), {}, 0x10000, 0});
        // SkipHandler must be written for each exception: the refused rows expect false straight
        // after handled ones set it to true.
        EXPECT_EQ(process->SkipHandler, c.handled);
        if (c.handled) {
            EXPECT_FALSE(stop);
        }
        if (c.thread) {
            EXPECT_EQ(process->FindThread(c.thread)->ThreadName, QLatin1String(c.name));
        } else {
            EXPECT_EQ(FutureThreadNames().value(77), QLatin1String(c.name));
        }
    }
    // Creating thread 77 now must pick up the name that was stored while no such thread existed.
    EXPECT_EQ(DebuggerKernel()->ntfyNewThread(process, 77)->ThreadName, QStringLiteral("Later"));
}

TEST_F(LinuxThread, ContextInTheHostLayout)
{
    TUInt64Array regs;
    // Each entry repeats one hex digit from 1 to F, so entry 1 is 0x2222222222222222 and entry 13
    // is 0xEEEEEEEEEEEEEEEE; the factor stays at 15 or less, so the product fits 64 bits.
    for (int i = 0; i < 24; ++i) regs << 0x1111111111111111ull * static_cast<std::uint64_t>(i % 15 + 1);
    regs[16] = 0x401136;     // rip
    regs[17] = 0x1234000246; // eflags: low 32 bits
    regs[18] = 0xABCD0033;   // cs: low 16 bits
    session->Thread->Regs = regs;
    // Entries 0 to 7 are the x87 registers, each a 64-bit significand with a 16-bit sign and
    // exponent; the control values follow from entry 8.
    TFPURegValueArray fpu(16, TFPURegValue{});
    fpu[0] = TFPURegValue::Of(0xC90FDAA22168C235ull, 0x4000); // pi, all 80 bits
    fpu[7] = TFPURegValue::Of(0x8000000000000000ull, 0xFFFF); // -infinity
    fpu[8] = TFPURegValue::Of(0x37F);
    fpu[10] = TFPURegValue::Of(0x0FFF); // the full tag word: physical registers 6 and 7 valid, the rest empty
    fpu[15] = TFPURegValue::Of(0x7FF);
    session->Thread->Fpu = fpu;
    TContextThread own(1, process);
    TContextThread* t = &own;
    TThreadContext c;
    ASSERT_TRUE(t->DoGetContext(c));
    ASSERT_EQ(c.Registers.size(), ctx64::kSize);
    EXPECT_EQ(GetFlatAddr(c.CurAddr), 0x401136u);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rax), regs[0]);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rbx), regs[1]);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::R8 + 7 * 8), regs[13]); // r15
    // The session's order is not the host's: rsp comes from entry 15 and r15 from entry 13, so
    // registers must be mapped one by one instead of copied as a block.
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rsp), regs[15]);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::Rip), 0x401136u);
    EXPECT_EQ(ctx64::Get<std::uint32_t>(c.Registers, ctx64::EFlags), 0x34000246u);
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::SegCs), 0x0033u);
    // Each x87 register's 10 bytes in its 16-byte slot.
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::FloatRegisters), 0xC90FDAA22168C235ull);
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::FloatRegisters + 8), 0x4000u);
    // Register 7 starts 7 * 16 = 112 bytes into the area, and its sign and exponent follow the
    // 8-byte significand at 120.
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::FloatRegisters + 7 * 16 + 8), 0xFFFFu);
    EXPECT_EQ(ctx64::Get<std::uint64_t>(c.Registers, ctx64::FloatRegisters + 7 * 16), 0x8000000000000000ull);
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::ControlWord), 0x37Fu);
    EXPECT_EQ(ctx64::Get<std::uint16_t>(c.Registers, ctx64::ErrorOpcode), 0x7FFu);
    // The full word has two bits per register, 11 meaning empty. 0x0FFF leaves the top four bits
    // 0, so registers 7 and 6 are in use; the abridged form has one bit per register, set when in
    // use, which gives 0xC0.
    EXPECT_EQ(ctx64::Get<std::uint8_t>(c.Registers, ctx64::TagWord), 0xC0u); // the abridged tag

    // Written back: the same mapping, zero-extended; a moved rip is reported.
    bool pcMoved = false;
    // The callback refers to the local pcMoved, so it must be removed before the test leaves this
    // scope.
    const int h = DebugMgr().ProcessMemoryChanged.Add([&](bool moved) { pcMoved = moved; });
    ctx64::Put<std::uint64_t>(c.Registers, ctx64::Rip, 0x401200);
    ctx64::Put<std::uint64_t>(c.Registers, ctx64::Rcx, 42);
    ASSERT_TRUE(t->DoSetContext(c));
    ASSERT_EQ(session->Thread->WrittenRegs.size(), 24);
    EXPECT_EQ(session->Thread->WrittenRegs[2], 42u);
    EXPECT_EQ(session->Thread->WrittenRegs[16], 0x401200u);
    // The bits above 32 were dropped on reading, so 0x1234000246 does not come back whole.
    EXPECT_EQ(session->Thread->WrittenRegs[17], 0x34000246u);
    EXPECT_EQ(session->Thread->WrittenRegs[18], 0x33u);
    // The whole array must match, including the full tag word 0x0FFF, which the context holds only
    // as 0xC0.
    EXPECT_EQ(session->Thread->WrittenFpu, fpu);
    EXPECT_TRUE(pcMoved);
    // This is the rip the thread was given at the start. pcMoved is still true from the first
    // write, so the callback must run again and report false.
    ctx64::Put<std::uint64_t>(c.Registers, ctx64::Rip, 0x401136);
    t->DoSetContext(c);
    EXPECT_FALSE(pcMoved);
    DebugMgr().ProcessMemoryChanged.Remove(h);
}

TEST_F(LinuxThread, XmmRegisters)
{
    TContextThread own(1, process);
    TContextThread* t = &own;
    TOTAXMMRegs x;
    // A nonzero start shows that a failed read clears MxCsr; no XMM values have been set in the
    // session yet.
    x.MxCsr = 7;
    EXPECT_FALSE(t->DoGetOTAXMMRegisters(x));
    EXPECT_EQ(x.MxCsr, 0u);
    // Sixteen registers plus one more entry that carries MXCSR in its first four bytes.
    TXMMRegValueArray xmm(17);
    // Byte b of entry i is i * 16 + b cut to 8 bits: entry 3, byte 5 is 53, while entry 16 starts
    // at 256 and so wraps to 0, 1, 2, 3.
    for (int i = 0; i < 17; ++i)
        for (int b = 0; b < 16; ++b) xmm[i].ByteReg[b] = static_cast<std::uint8_t>(i * 16 + b);
    session->Thread->Xmm = xmm;
    ASSERT_TRUE(t->DoGetOTAXMMRegisters(x));
    EXPECT_EQ(x.Regs[3][5], 3 * 16 + 5);
    EXPECT_EQ(x.MxCsr, 0x03020100u); // entry 16's first 4 bytes
    x.Regs[0][0] = 0xEE;
    x.MxCsr = 0x1F80;
    ASSERT_TRUE(t->DoSetOTAXMMRegisters(x));
    ASSERT_EQ(session->Thread->WrittenXmm.size(), 17);
    EXPECT_EQ(session->Thread->WrittenXmm[0].ByteReg[0], 0xEE);
    EXPECT_EQ(session->Thread->WrittenXmm[16].LongReg[0], 0x1F80u);
    // Only the first four bytes of entry 16 carry MXCSR; the rest is written as zero, not as the
    // bytes 4 to 7 that were read.
    EXPECT_EQ(session->Thread->WrittenXmm[16].LongReg[1], 0u);
}

namespace {
// Opens the context methods to the test; the constructor's last argument chooses between the
// 64-bit and the 32-bit register layout.
class TArmThread : public TLinuxArmThread {
public:
    using TLinuxArmThread::DoGetContext;
    using TLinuxArmThread::DoSetContext;
    using TLinuxArmThread::TLinuxArmThread;
};
} // namespace

TEST_F(LinuxThread, ArmContextsFromRegisterArrays)
{
    struct Case {
        bool arm64;
        int count, size, pc;
    };
    // The context is a packed array of count * size bytes: 68 for ARM32 with pc at byte 60, 272
    // for ARM64 with pc at byte 256.
    for (const Case c : {Case{false, 17, 4, 15}, Case{true, 34, 8, 32}}) {
        SCOPED_TRACE(c.arm64 ? "ARM64" : "ARM32");
        TUInt64Array regs;
        // The high half is filled so that truncation shows: entry 1 is 0xAB00001001, which ARM32
        // must cut to 0x1001.
        for (int i = 0; i < c.count; ++i) regs << (0xAB00000000ull | static_cast<std::uint64_t>(0x1000 + i));
        session->Thread->Regs = regs;
        session->Thread->WrittenRegs.clear();
        TArmThread t(1, process, c.arm64);
        TThreadContext ctx;
        ASSERT_TRUE(t.DoGetContext(ctx));
        ASSERT_EQ(ctx.Registers.size(), c.count * c.size);
        for (int i : {0, 12, c.pc, c.count - 1}) {
            // Starting from zero matters for ARM32, where only four of the eight bytes are copied
            // over.
            std::uint64_t v = 0;
            std::memcpy(&v, ctx.Registers.constData() + i * c.size, static_cast<size_t>(c.size));
            EXPECT_EQ(v, c.arm64 ? regs[i] : (regs[i] & 0xFFFFFFFFu)) << i;
        }
        bool moved = true;
        const int h = DebugMgr().ProcessMemoryChanged.Add([&](bool m) { moved = m; });
        ASSERT_TRUE(t.DoSetContext(ctx));
        // On ARM32 the session's pc is 0xAB0000100F and the context's is 0x100F, so an unmoved pc
        // is recognised only if the high half is left out of the comparison.
        EXPECT_FALSE(moved);
        // ARM32 values go back zero-extended.
        EXPECT_EQ(session->Thread->WrittenRegs[1], c.arm64 ? regs[1] : 0x1001u);
        // Changes only the lowest byte of pc, 0x0F on ARM32 and 0x20 on ARM64, which must be
        // enough to report a move.
        ctx.Registers[c.pc * c.size] = 0x7E;
        t.DoSetContext(ctx);
        EXPECT_TRUE(moved);
        EXPECT_EQ(session->Thread->WrittenRegs[c.pc] & 0xFF, 0x7Eu);
        // Removed within the loop, as the callback refers to a variable that ends with each pass.
        DebugMgr().ProcessMemoryChanged.Remove(h);
    }
}
