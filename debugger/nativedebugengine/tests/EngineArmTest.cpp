// The ARM register tables checked live: a qemu-user gdb stub runs a small
// ARM32 or AArch64 program (testsupport/debuggees/regs_arm*.S), the front end
// the factory picks for the CPU connects to it through an attach command file
// (gdb-multiarch as the vendor gdb for ARM32, our LLDB-dialect front end for
// ARM64), and the engine reads and writes the registers the program set.
// The truths are the program's own values and its symbol table.
#include "EngineDebugSupport.h"

#include "kxtest/Ports.h"
#include "nativedebugengine/GDBCommand.h"

#include <QStandardPaths>

using namespace enginedebug;

namespace {

struct ArmCase {
    const char* Name;
    TGDBCPU CPU;
    const char* Program;
    const char* Stub;
    bool LLDB;
};

const ArmCase kArmCases[] = {
    {"ARM32", gcARM32, "regs_arm32", "qemu-arm", false},
    {"ARM64", gcARM64, "regs_arm64", "qemu-aarch64", true},
};

// What the programs load: rN or xN, and the named registers.
std::uint64_t NumberedValue(TGDBCPU CPU, int N)
{
    return CPU == gcARM32 ? 0xc0de0000u + std::uint64_t(N) * 0x0101u
                          : 0xa5a5000000000000ull + std::uint64_t(N) * 0x0001000100010001ull;
}

// Whether a TCP socket listens on Port (the stub binds it before it starts
// the program; a probing connection would take the stub's only client).
bool Listening(int Port)
{
    const QString local = QStringLiteral(":%1 ").arg(Port, 4, 16, QLatin1Char('0')).toUpper();
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
            // sl local_address rem_address st ...; 0A is LISTEN.
            if (fields.size() > 3 && (fields[1] + QLatin1Char(' ')).endsWith(local) && fields[3] == QLatin1String("0A"))
                return true;
        }
    }
    return false;
}

class EngineArm : public ::testing::TestWithParam<ArmCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FRuntime.isValid());
        FRuntimeEnv = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
        TGDBProcess::SetLocalLLDBKernel(GetParam().LLDB);
    }
    void TearDown() override
    {
        FSession = nullptr;
        PumpFor(100);
        TGDBProcess::SetLocalLLDBKernel(false);
        FRuntimeEnv.reset();
    }
    int Count(const char* Prefix) { return FListener->Count(QLatin1String(Prefix)); }
    QString Calls() { return FListener->Calls().join(QLatin1Char('\n')); }
    bool WaitPaused(int N)
    {
        return PumpUntil([&] { return Count("paused") >= N || Count("exited") > 0; }) && Count("paused") >= N;
    }

    QTemporaryDir FRuntime;
    std::unique_ptr<TScopedEnv> FRuntimeEnv;
    IPtr<TExceptionListener> FListener{new TExceptionListener};
    IPtr<IGDBProcess> FSession;
};

TEST_P(EngineArm, RegistersOfAProgramUnderAQemuStubReadAndWrite)
{
    const ArmCase& c = GetParam();
    const QString program = Debuggee(QString::fromLatin1(c.Program));
    if (!QFile::exists(program)) GTEST_SKIP() << program.toStdString() << " was not built (clang and lld build it)";
    const QString stubProgram = QStandardPaths::findExecutable(QString::fromLatin1(c.Stub));
    if (stubProgram.isEmpty()) GTEST_SKIP() << c.Stub << " is not installed (Debian package qemu-user)";
    if (!c.LLDB && QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")).isEmpty())
        GTEST_SKIP() << "gdb-multiarch is not installed";
    const std::uint64_t spin = tooltruths::SymbolAddress(program, QStringLiteral("regs_spin"));
    const std::uint64_t entry = tooltruths::SymbolAddress(program, QStringLiteral("_start"));
    ASSERT_NE(spin, 0u);
    ASSERT_NE(entry, 0u);

    kxtest::ReservedPort port;
    ASSERT_GT(port.port(), 0);
    TOwnDebuggee stub(stubProgram, QStringList{QStringLiteral("-g"), QString::number(port.port()), program});
    ASSERT_GT(stub.Pid(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Listening(port.port()) || stub.Ended(); }));
    ASSERT_FALSE(stub.Ended());

    // The command file loads the program and connects, in the front end's
    // own language; the kernel deletes it.
    const QString script = FRuntime.filePath(QStringLiteral("connect.cmd"));
    {
        const QString address = QStringLiteral("127.0.0.1:%1").arg(port.port());
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((c.LLDB ? QStringLiteral("-file-exec-and-symbols %1\n-target-select remote %2\n")
                              .arg(MiQuoted(program), address)
                        : QStringLiteral("file %1\ntarget remote %2\n").arg(program, address))
                    .toUtf8());
    }
    std::unique_ptr<TScopedEnv> realGdb;
    if (!c.LLDB) realGdb = std::make_unique<TScopedEnv>("KX_REAL_GDB", QByteArray("gdb-multiarch"));
    const QString launcher = c.LLDB ? EnvPath("KX_LLDB_FRONT") : EnvPath("KX_VENDOR_GDB");
    FSession = TGDBProcessManager::AttachProcess(FListener, script, stub.Pid(), QStringLiteral("Linux64"), glC, c.CPU,
                                                 launcher);
    ASSERT_TRUE(FSession);
    TGDBProcess* impl = dynamic_cast<TGDBProcess*>(FSession.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->IsLLDB(), c.LLDB);
    const qint64 front = impl->Kernel()->FrontEndPid();
    ASSERT_GT(front, 1);

    // The stub stops at the entry; a breakpoint at the spin label is hit.
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    IPtr<TRecordingOwner> owner(new TRecordingOwner);
    FSession->CreateAddressBreakpoint(spin, IPtr<IGDBBreakpointListener>(owner.get()));
    ASSERT_EQ(owner->Verifications.size(), 1);
    EXPECT_TRUE(owner->Verifications[0].Valid);
    EXPECT_EQ(owner->Verifications[0].Location.Address, spin);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(2)) << Calls().toStdString();
    ASSERT_EQ(owner->Hits.size(), 1) << Calls().toStdString();
    EXPECT_EQ(owner->Hits[0].Address, spin);
    IPtr<IGDBThread> t = FSession->GetThread(FSession->GetSuspendedThreadId());
    ASSERT_TRUE(t);

    const TStringArray& table = c.CPU == gcARM32 ? ARM32Registers : ARM64Registers;
    const auto at = [&](const char* Name) { return table.indexOf(QLatin1String(Name)); };
    const int numbered = c.CPU == gcARM32 ? 13 : 29;
    TUInt64Array regs;
    std::uint64_t current = 0;
    ASSERT_TRUE(t->GetRegisters(regs, current));
    ASSERT_EQ(regs.size(), table.size());
    for (int n = 0; n < numbered; ++n) EXPECT_EQ(regs[n], NumberedValue(c.CPU, n)) << table[n].toStdString();
    if (c.CPU == gcARM32) {
        EXPECT_EQ(regs[at("sp")], 0x00ff8800u);
        EXPECT_EQ(regs[at("lr")], 0xc0de0e0eu);
    } else {
        EXPECT_EQ(regs[at("fp")], 0xa5a5fefefefefefeu);
        EXPECT_EQ(regs[at("lr")], 0xa5a5ffffffffffffu);
        EXPECT_EQ(regs[at("sp")], 0x0000ffff00ff8800u);
    }
    EXPECT_EQ(regs[at("pc")], spin);
    EXPECT_EQ(current, spin);
    // "cmp" of a register with itself: Z and C set, N and V clear.
    EXPECT_EQ(regs[at("cpsr")] >> 28, 0x6u) << std::hex << regs[at("cpsr")];
    // The ARM CPUs have no FPU or XMM list of the engine's.
    TFPURegValueArray fpu{TFPURegValue::Of(1)};
    EXPECT_FALSE(t->GetFPURegisters(fpu));
    EXPECT_TRUE(fpu.isEmpty());

    // Changed registers are written and read back; the others keep theirs.
    TUInt64Array changed = regs;
    const std::uint64_t five = c.CPU == gcARM32 ? 0x0badc0deu : 0x0badc0ffee0ddf00u;
    const std::uint64_t link = c.CPU == gcARM32 ? 0x00010203u : 0x0001020304050607u;
    changed[5] = five;
    changed[at("lr")] = link;
    ASSERT_TRUE(t->SetRegisters(regs, changed));
    TUInt64Array again;
    ASSERT_TRUE(t->GetRegisters(again, current));
    ASSERT_EQ(again.size(), table.size());
    EXPECT_EQ(again[5], five);
    EXPECT_EQ(again[at("lr")], link);
    EXPECT_EQ(again[4], NumberedValue(c.CPU, 4));
    EXPECT_EQ(again[6], NumberedValue(c.CPU, 6));

    // A new program counter: back to the entry.
    ASSERT_TRUE(FSession->SetNewEip(entry));
    ASSERT_TRUE(t->GetRegisters(again, current));
    EXPECT_EQ(again[at("pc")], entry);

    // The end: the stub's program is killed, so the stub ends; then the
    // front end; no process of this test is left.
    FSession->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return Count("exited") > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return stub.Ended(); }));
    FSession = nullptr;
    EXPECT_TRUE(WaitGone(front));
    EXPECT_TRUE(ChildrenOf(::getpid()).isEmpty());
    EXPECT_FALSE(QFile::exists(script));
}

INSTANTIATE_TEST_SUITE_P(Cross, EngineArm, ::testing::ValuesIn(kArmCases),
                         [](const ::testing::TestParamInfo<ArmCase>& i) { return std::string(i.param.Name); });

} // namespace
