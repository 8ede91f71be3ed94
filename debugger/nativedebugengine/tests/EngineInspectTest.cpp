// Threads, call stacks, registers, memory, disassembly and source lines of
// a live session, over gdb and our LLDB front end, each compared with what
// the system says without the debugger: /proc/<pid>/task, readelf's line
// table and symbols, objdump's disassembly, /proc/<pid>/mem.
#include "EngineDebugSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

using namespace enginedebug;
using namespace tooltruths;

namespace {

class EngineInspect : public DebugFixture {};

// The requests the engine wrote to the front end since the last look, as
// its debug log shows them (GDB_DEBUG=1 logs every line into GDB_OUTDIR).
class TRequestLog {
public:
    explicit TRequestLog(const QString& FileName) : FFile(FileName) {}
    bool Open() { return FFile.open(QIODevice::ReadOnly); }
    void Skip() { FFile.readAll(); }
    // How many new lines end with Text.
    int Requests(const QByteArray& Text)
    {
        int n = 0;
        for (const QByteArray& l : FFile.readAll().split('\n'))
            if (l.trimmed().endsWith(Text)) ++n;
        return n;
    }

private:
    QFile FFile;
};

TEST_P(EngineInspect, ThreadsAndTheirStacksAtABreakpoint)
{
    Create(Debuggee(QStringLiteral("threads")), QString());
    ASSERT_TRUE(FSession);
    IPtr<TRecordingOwner> owner = RunToMarker(QStringLiteral("threads.c"), "SPOT_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    ASSERT_EQ(owner->Hits.size(), 1);
    const std::int32_t pid = FSession->GetPid();
    const std::int32_t id = FSession->GetSuspendedThreadId();
    ASSERT_EQ(owner->HitThreads.value(0), id);
    IPtr<IGDBThread> t = FSession->GetThread(id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetId(), id);
    EXPECT_EQ(t->GetStopReason(), tsrAtBreakpoint);
    EXPECT_EQ(t->GetCurrentLocation().Line, Line(QStringLiteral("threads.c"), "SPOT_LINE"));

    // Every thread the listener heard of is a task of the process (gdb
    // names them by their LWP).
    const QStringList tasks = Tasks(pid);
    EXPECT_EQ(Count("thread+") - Count("thread-"), tasks.size()) << Calls().toStdString();
    if (!LLDB()) {
        const QString name = t->GetName();
        const auto m = QRegularExpression(QStringLiteral("LWP (\\d+)")).match(name);
        ASSERT_TRUE(m.hasMatch()) << name.toStdString();
        EXPECT_TRUE(tasks.contains(m.captured(1)));
    }
    EXPECT_EQ(t->GetState(), tsStop);

    // The stack: spot, worker, and the thread start below.
    ASSERT_GE(t->GetCallCount(), 2);
    const QString top = t->GetCallHeader(1);
    EXPECT_TRUE(top.startsWith(QLatin1Char(':'))) << top.toStdString();
    EXPECT_TRUE(top.contains(QLatin1String(" spot(id="))) << top.toStdString();
    EXPECT_TRUE(t->GetCallHeader(2).contains(QLatin1String(" worker("))) << t->GetCallHeader(2).toStdString();
    EXPECT_EQ(t->GetCallLocation(2).Line, Line(QStringLiteral("threads.c"), "spot((int)(long)arg, &p);"));
    EXPECT_TRUE(t->GetCallHeader(0).isEmpty());
    EXPECT_EQ(t->GetCallLocation(t->GetCallCount() + 1), DummyLocation);

    // A gone thread id answers the zombie.
    IPtr<IGDBThread> gone = FSession->GetThread(99999);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->GetId(), 0);
    EXPECT_EQ(gone->GetState(), tsZombie);
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineInspect, ADeepStackIsCutAt512Frames)
{
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("inspect.c"), "DEEP_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    EXPECT_EQ(t->GetCallCount(), 512);
    EXPECT_TRUE(t->GetCallHeader(1).contains(QLatin1String(" deep_bottom()"))) << t->GetCallHeader(1).toStdString();
    EXPECT_TRUE(t->GetCallHeader(512).contains(QLatin1String(" deep(n="))) << t->GetCallHeader(512).toStdString();
    EXPECT_TRUE(t->GetCallHeader(513).isEmpty());
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineInspect, RegistersSetByAssemblyReadAndWrite)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    Create(program, QString());
    ASSERT_TRUE(FSession);
    RunToMarker(QStringLiteral("inspect.c"), "REGS_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    const qsizetype r12 = AMD64Registers.indexOf(QStringLiteral("r12"));
    const qsizetype r13 = AMD64Registers.indexOf(QStringLiteral("r13"));
    const qsizetype rip = AMD64Registers.indexOf(QStringLiteral("rip"));

    TUInt64Array regs;
    std::uint64_t current = 0;
    ASSERT_TRUE(t->GetRegisters(regs, current));
    ASSERT_EQ(regs.size(), AMD64Registers.size());
    EXPECT_EQ(regs[r12], 0x1122334455667788u);
    EXPECT_EQ(regs[r13], 0x0123456789abcdefu);
    EXPECT_EQ(regs[rip], current);
    EXPECT_EQ(
        current,
        LineAddresses(program, QStringLiteral("inspect.c"), Line(QStringLiteral("inspect.c"), "REGS_LINE")).value(0));

    // With the caller's frame selected the registers are still frame 0's,
    // and the caller's frame stays selected.
    TGDBProcess* p = Impl();
    p->SetSuspendedThreadFrame(1);
    TUInt64Array again;
    ASSERT_TRUE(p->GetRegisters(again));
    EXPECT_EQ(again[rip], current);
    EXPECT_EQ(static_cast<TGDBThread*>(t.get())->FrameIndex(), 1);
    EXPECT_EQ(p->GetCurrentLocation().Line, Line(QStringLiteral("inspect.c"), "regs_spot();"));
    p->SetSuspendedThreadFrame(0);

    // Only the changed register is written, and reads back.
    TUInt64Array changed = regs;
    changed[r13] = 0x0badc0ffee;
    ASSERT_TRUE(t->SetRegisters(regs, changed));
    ASSERT_TRUE(t->GetRegisters(again, current));
    EXPECT_EQ(again[r13], 0x0badc0ffeeu);
    EXPECT_EQ(again[r12], 0x1122334455667788u);

    // A new program counter: the next instruction.
    const QList<Instruction> code = Disassembly(program, QStringLiteral("regs_spot"));
    std::uint64_t next = 0;
    for (const Instruction& i : code)
        if (i.Address > current && next == 0) next = i.Address;
    ASSERT_NE(next, 0u);
    ASSERT_TRUE(FSession->SetNewEip(next));
    ASSERT_TRUE(t->GetRegisters(again, current));
    EXPECT_EQ(again[rip], next);
    // The thread's location follows the counter.
    EXPECT_EQ(t->GetCurrentLocation().Address, next);

    TFPURegValueArray fpu;
    EXPECT_TRUE(t->GetFPURegisters(fpu));
    EXPECT_EQ(fpu.size(), AMD64FPURegisters.size());
    TXMMRegValueArray xmm;
    EXPECT_TRUE(t->GetXMMRegisters(xmm));
    EXPECT_EQ(xmm.size(), AMD64XMMRegisters.size());
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

// The x87 stack of the FPU program at EIGHT_LINE, ST(0) first: the values it
// loaded, in the order it loaded them backwards.
TFPURegValueArray LoadedStack()
{
    const std::pair<std::uint64_t, std::uint16_t> loaded[8] = {
        {0xc000000000000000ull, 0x3fff}, {0x9000000000000000ull, 0xc000}, {0xc90fdaa22168c235ull, 0x4000},
        {0x8000000000000001ull, 0x3fff}, {0x0000000000000000ull, 0x8000}, {0x8000000000000000ull, 0x7fff},
        {0x0000000000000001ull, 0x0000}, {0xc000000012345678ull, 0x7fff}};
    TFPURegValueArray out;
    for (int i = 7; i >= 0; --i) out << TFPURegValue::Of(loaded[i].first, loaded[i].second);
    return out;
}

TEST_P(EngineInspect, X87AndXMMRegistersKeepTheirFullWidth)
{
    const QString program = Debuggee(QStringLiteral("fpu"));
    const QString file = QStringLiteral("fpu.c");
    Create(program, QString());
    ASSERT_TRUE(FSession);
    RunToMarker(file, "EIGHT_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    const qsizetype fctrl = AMD64FPURegisters.indexOf(QStringLiteral("fctrl"));
    const qsizetype mxcsr = AMD64XMMRegisters.indexOf(QStringLiteral("mxcsr"));

    // Every bit of each register: significands a double cannot hold, a
    // denormal, signed zero, infinity and a NaN's payload.
    TFPURegValueArray fpu;
    ASSERT_TRUE(t->GetFPURegisters(fpu));
    ASSERT_EQ(fpu.size(), AMD64FPURegisters.size());
    const TFPURegValueArray loaded = LoadedStack();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fpu[i], loaded[i]) << "st" << i << ": " << std::hex << fpu[i].High16() << ' ' << fpu[i].Low64();
    EXPECT_EQ(fpu[fctrl].Low64(), 0x37Fu);
    TXMMRegValueArray xmm;
    ASSERT_TRUE(t->GetXMMRegisters(xmm));
    EXPECT_EQ(xmm[1].LongReg[0], 0x89abcdefu);
    EXPECT_EQ(xmm[1].LongReg[3], 0x76543210u);
    if (!LLDB() && !GdbWritesExtendedState()) {
        FSession->Terminate();
        ASSERT_TRUE(WaitExited());
        GTEST_SKIP() << "this machine's gdb cannot write the extended register state on this kernel";
    }

    // Written: a normal number, a negative denormal, -infinity, +0 and the
    // largest number, a control word in the same call; an XMM register with
    // both halves changed (the top bit of each set) and MXCSR.
    TFPURegValueArray wanted = fpu;
    wanted[1] = TFPURegValue::Of(0x8000000000000003ull, 0x3ffe);
    wanted[3] = TFPURegValue::Of(0x00000000deadbeefull, 0x8000);
    wanted[5] = TFPURegValue::Of(0x8000000000000000ull, 0xffff);
    wanted[6] = TFPURegValue::Of(0, 0);
    wanted[7] = TFPURegValue::Of(0xffffffffffffffffull, 0x7ffe);
    wanted[fctrl] = TFPURegValue::Of(0x77F);
    ASSERT_TRUE(t->SetFPURegisters(fpu, wanted));
    TXMMRegValueArray xmmWanted = xmm;
    xmmWanted[1].Int64Reg[0] = std::int64_t(0x8877665544332211ull);
    xmmWanted[1].Int64Reg[1] = std::int64_t(0xf0debc9a78563412ull);
    xmmWanted[mxcsr].LongReg[0] = 0x1fc0;
    ASSERT_TRUE(t->SetXMMRegisters(xmm, xmmWanted));
    TFPURegValueArray again;
    ASSERT_TRUE(t->GetFPURegisters(again));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(again[i], wanted[i]) << "st" << i << ": " << std::hex << again[i].High16() << ' ' << again[i].Low64();
    EXPECT_EQ(again[fctrl].Low64(), 0x77Fu);
    TXMMRegValueArray xmmAgain;
    ASSERT_TRUE(t->GetXMMRegisters(xmmAgain));
    EXPECT_EQ(std::memcmp(xmmAgain[1].ByteReg, xmmWanted[1].ByteReg, 16), 0);
    EXPECT_EQ(xmmAgain[mxcsr].LongReg[0], 0x1fc0u);

    // The program stores what it then has: the written values.
    IPtr<TRecordingOwner> back(new TRecordingOwner);
    FSession->CreateSourceBreakpoint(file, Line(file, "BACK_LINE"), IPtr<IGDBBreakpointListener>(back.get()));
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    const std::int32_t pid = FSession->GetPid();
    const std::uint64_t base = LoadBase(pid, program);
    ASSERT_NE(base, 0u);
    const QByteArray stored = ProcMem(pid, base + SymbolAddress(program, QStringLiteral("back")), 8 * 16);
    ASSERT_EQ(stored.size(), 8 * 16);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(stored.mid(16 * i, 10), QByteArray(reinterpret_cast<const char*>(wanted[i].Bytes), 10)) << "st" << i;
    EXPECT_EQ(ProcMem(pid, base + SymbolAddress(program, QStringLiteral("xmm_back")), 16),
              QByteArray(reinterpret_cast<const char*>(xmmWanted[1].ByteReg), 16));
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

// A step is one exchange with the front end: the language is asked again
// only at a stop in another file, and thread names and states only when a
// thread is asked for them (the debug log shows every request).
TEST_P(EngineInspect, AStepAsksTheFrontEndNothingMore)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(logs.path()));
    const QString file = QStringLiteral("inspect.c");
    Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(file, "EVAL_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<IGDBThread> t = Current();
    TRequestLog log(Impl()->Kernel()->LogFileName());
    ASSERT_TRUE(log.Open());
    log.Skip();
    auto requests = [&](const QByteArray& Text) { return log.Requests(Text); };
    const int eval = Line(file, "EVAL_LINE");
    for (int i = 1; i <= 2; ++i) {
        t->StepOver();
        ASSERT_TRUE(WaitPaused(1 + i)) << Calls().toStdString();
        EXPECT_EQ(FSession->GetSuspendedLocation().Line, eval + i);
    }
    EXPECT_EQ(requests("-gdb-show language"), 0);
    if (!LLDB()) {
        EXPECT_EQ(requests("-thread-info"), 0);
        // Asked for: one request gives the names and states.
        EXPECT_EQ(t->GetState(), tsStop);
        EXPECT_FALSE(t->GetName().isEmpty());
        EXPECT_EQ(requests("-thread-info"), 1);
    }
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

// The language is asked again when a stop is in another source file than
// the stop whose answer is in force: C calls C++ in a second file.  Our
// LLDB front end answers the frame's language, so the evaluator follows
// into C++ and back to C; Debian's gdb answers "auto" alone, and the
// session keeps the language it was created with.
TEST_P(EngineInspect, TheLanguageIsAskedAgainInAnotherFile)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv out("GDB_OUTDIR", QFile::encodeName(logs.path()));
    const QString main = QStringLiteral("twofile.c");
    const QString part = QStringLiteral("twofile_part.cpp");
    Create(Debuggee(QStringLiteral("twofile")), QString());
    ASSERT_TRUE(FSession);
    RunToMarker(main, "MAIN_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(FSession->GetEvaluator(), glC);
    IPtr<IGDBThread> t = Current();
    TRequestLog log(Impl()->Kernel()->LogFileName());
    ASSERT_TRUE(log.Open());
    log.Skip();
    const QByteArray ask("-gdb-show language");
    struct Step {
        void (IGDBThread::*Do)();
        QString File;
        int Line;
        int Asks; // language requests the step costs
        TGDBLanguage Language;
    };
    const Step steps[] = {
        {&IGDBThread::StepOver, main, Line(main, "MAIN_LINE") + 1, 0, glC},
        {&IGDBThread::StepOver, main, Line(main, "CALL_LINE"), 0, glC},
        {&IGDBThread::StepInto, part, Line(part, "PART_LINE"), 1, glCPP},
        {&IGDBThread::StepOver, part, Line(part, "PART_LINE") + 1, 0, glCPP},
        // Back in the caller, in the middle of the call's line.
        {&IGDBThread::StepOut, main, Line(main, "CALL_LINE"), 1, glC},
        {&IGDBThread::StepOver, main, Line(main, "BACK_LINE"), 0, glC},
    };
    int paused = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("%1:%2").arg(s.File).arg(s.Line).toStdString());
        (t.get()->*s.Do)();
        ASSERT_TRUE(WaitPaused(++paused)) << Calls().toStdString();
        const TGDBLocation at = FSession->GetSuspendedLocation();
        EXPECT_TRUE(at.Source.endsWith(s.File)) << at.Source.toStdString();
        EXPECT_EQ(at.Line, s.Line);
        EXPECT_EQ(log.Requests(ask), s.Asks);
        EXPECT_EQ(FSession->GetEvaluator(), LLDB() ? s.Language : glC);
    }
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

TEST_P(EngineInspect, MemoryDisassemblyAndLinesMatchTheFile)
{
    const QString program = Debuggee(QStringLiteral("inspect"));
    const QString file = QStringLiteral("inspect.c");
    Create(program, QString());
    ASSERT_TRUE(FSession);
    RunToMarker(file, "REGS_LINE");
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    const std::int32_t pid = FSession->GetPid();

    // Memory: the pattern (bytes above 127 too), as /proc/<pid>/mem has it.
    const std::uint64_t pattern = SymbolAddress(program, QStringLiteral("pattern"));
    ASSERT_NE(pattern, 0u);
    unsigned char bytes[64] = {};
    ASSERT_EQ(FSession->GetMemory(pattern, bytes, 64), 64);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], (unsigned char)(i * 37)) << i;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 64), ProcMem(pid, pattern, 64));
    EXPECT_EQ(FSession->GetMemory(0x10, bytes, 4), -1);

    // Disassembly of deep_bottom (above the stop, so above the base address
    // the stop taught the session), instruction by instruction, as objdump
    // has it.
    const QList<Instruction> truth = Disassembly(program, QStringLiteral("deep_bottom"));
    ASSERT_GT(truth.value(0).Address, FSession->GetSuspendedLocation().Address);
    ASSERT_GE(truth.size(), 4);
    std::int32_t size = 0;
    QString text;
    FSession->DisassembleAt(truth[0].Address, size, text);
    EXPECT_EQ(size, truth[0].Size);
    EXPECT_TRUE(text.startsWith(truth[0].Mnemonic)) << text.toStdString();
    // An address inside an instruction answers the instruction.
    FSession->DisassembleAt(truth[2].Address + 1, size, text);
    EXPECT_EQ(size, truth[2].Size);
    EXPECT_TRUE(text.startsWith(truth[2].Mnemonic)) << text.toStdString();
    // The cursor walks the same boundaries.
    IPtr<IGDBDisassemble> cursor = Current()->GetDisassembler();
    ASSERT_TRUE(cursor);
    std::uint64_t at = 0;
    cursor->ToAddress(truth[0].Address, at);
    EXPECT_EQ(at, truth[0].Address);
    for (qsizetype i = 1; i < truth.size(); ++i) {
        cursor->ToNext(at);
        EXPECT_EQ(at, truth[i].Address) << i;
        EXPECT_TRUE(cursor->IsValid());
    }
    // The block's bytes serve memory reads without a request: they equal
    // the file's.
    unsigned char code[4] = {};
    ASSERT_EQ(FSession->GetMemory(truth[0].Address, code, 4), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(code), 4), ProcMem(pid, truth[0].Address, 4));
    // Below the base address nothing is asked; an undecodable cursor
    // address advances by 2.
    FSession->DisassembleAt(0x10, size, text);
    EXPECT_EQ(size, -1);
    cursor->ToAddress(0x10, at);
    EXPECT_EQ(at, 0x10u);
    EXPECT_FALSE(cursor->IsValid());
    cursor->GetNextAddress(at);
    EXPECT_EQ(at, 0x12u);

    // Lines: the line of an address, the addresses of a line, the location
    // of a line, the lines with code.
    const int regsLine = Line(file, "REGS_LINE");
    const QList<std::uint64_t> regs = LineAddresses(program, file, regsLine);
    ASSERT_FALSE(regs.isEmpty());
    std::uint64_t start = 0;
    std::int32_t lineSize = 0, index = 0, line = 0;
    ASSERT_TRUE(FSession->FindSourceLine(regs[0] + 1, start, lineSize, index, line));
    EXPECT_EQ(line, regsLine);
    EXPECT_EQ(start, regs[0]);
    EXPECT_GT(lineSize, 0);
    ASSERT_GT(index, 0);
    EXPECT_TRUE(FSession->GetFileName(index).endsWith(QLatin1String("inspect.c")));
    EXPECT_EQ(FSession->GetFileIndex(file), index);
    const TAddressArray inlineAddresses = FSession->FindSourceAddress(index, Line(file, "INLINE_LINE"));
    const QList<std::uint64_t> inlined = LineAddresses(program, file, Line(file, "INLINE_LINE"));
    EXPECT_EQ(inlineAddresses.size(), inlined.size());
    for (std::uint64_t a : inlineAddresses) EXPECT_TRUE(inlined.contains(a)) << std::hex << a;
    EXPECT_TRUE(FSession->FindSourceAddress(index, 1).isEmpty());
    TGDBLocation loc;
    ASSERT_TRUE(FSession->FindSourceLocation(file, regsLine, loc));
    EXPECT_EQ(loc.Address, regs[0]);
    EXPECT_EQ(loc.Line, regsLine);
    EXPECT_FALSE(FSession->FindSourceLocation(QStringLiteral("no such file.c"), 3, loc));
    EXPECT_EQ(loc, DummyLocation);
    TIntegerArray lines;
    FSession->GetSourceLines(file, lines);
    EXPECT_TRUE(lines.contains(regsLine));
    EXPECT_FALSE(lines.contains(1));
    EXPECT_TRUE(FSession->GetFileName(0).isEmpty());
    EXPECT_FALSE(FSession->SetFileName(index + 100, QStringLiteral("x.c")));

    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

INSTANTIATE_TEST_SUITE_P(Fronts, EngineInspect, ::testing::ValuesIn(kFronts), FrontName);

} // namespace
