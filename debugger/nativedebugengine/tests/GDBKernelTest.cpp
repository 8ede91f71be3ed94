// The kernels on their own: start-up words, markers and options, a missing
// front end, the LLDB silence delivery, signals that must not reach
// foreign processes, the debug log's place and mode, and androidgdb's FIFO.
#include "EngineTestSupport.h"

#include "GDBReplyFrame.h"
#include "nativedebugengine/GDBKernel.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray CommandLineOf(qint64 Pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(Pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FRuntime = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FDir.path()));
    }
    QTemporaryDir FDir;
    std::unique_ptr<TScopedEnv> FRuntime;
};

TEST(ReplyFrame, TheLastPromptLineEndsTheReply)
{
    const QByteArray gdb("(gdb) \n");
    const struct {
        const char* Bytes;
        qsizetype At;
    } cases[] = {
        {"^done\n(gdb) \n", 6},
        {"(gdb) \n", 0},
        // Output joined after the prompt: the prompt is still the boundary.
        {"^done\n(gdb) \n=thread-created,id=\"1\"\n", 6},
        {"^done\n(gdb) \n^running\n(gdb) \n*running\n", 22},
        // A prompt text inside a line, or without its line end, is none.
        {"~\"x(gdb) \n", -1},
        {"^done\n(gdb) ", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindLastPrompt(QByteArrayView(c.Bytes), gdb), c.At) << c.Bytes;
    EXPECT_EQ(FindLastPrompt(QByteArrayView("a\r\n(gdb)\r\n"), QByteArrayView("(gdb)\r\n")), 3);
    // Looking only from a point on.
    EXPECT_EQ(FindLastPrompt(QByteArrayView("(gdb) \nxx"), gdb, 1), -1);
}

TEST_F(KernelTest, WordsMarkersAndOptionsOfTheKernels)
{
    struct Case {
        const char* Name;
        std::unique_ptr<TGDBKernel> Kernel;
        std::uint64_t Word;
        const char* Marker;
        const char* Option;
    };
    Case cases[] = {
        {"gdb", std::make_unique<TGDBKernel>(QString(), QString()), 0x10083, "(gdb) \n", "-x"},
        {"lldb", std::make_unique<TLLDBKernel>(QString(), QString()), 0x8183, "(gdb)\r\n", "--source"},
        {"remote", std::make_unique<TGDBRemoteKernel>(QStringLiteral("p"), QString(), -1), 0, "(gdb) \n", "-x"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Kernel->GetCapabilities(), c.Word);
        EXPECT_EQ(c.Kernel->GetEndOfLineMarker(), QLatin1String(c.Marker));
        EXPECT_EQ(c.Kernel->GetCommandFileOption(), QLatin1String(c.Option));
        EXPECT_EQ(c.Kernel->KernelType(), 1);
        EXPECT_EQ(c.Kernel->LauncherPath(), QStringLiteral("gdb.exe"));
    }
    // Bit 8 chooses the gdb marker's line end.
    TGDBKernel k{QString(), QString()};
    k.SetCapabilites(k.GetCapabilities() | KernelCaps::PromptCRLF);
    EXPECT_EQ(k.GetEndOfLineMarker(), QStringLiteral("(gdb) \r\n"));
    // Before its start the remote kernel knows no capability at all.
    EXPECT_FALSE(cases[2].Kernel->IsLinux());
    EXPECT_FALSE(cases[2].Kernel->SupportPidNotification());
}

TEST_F(KernelTest, AMissingFrontEndIsReportedWithoutStartingAnything)
{
    const QString missing = FDir.filePath(QStringLiteral("no/such/gdb"));
    TGDBKernel k(missing, QString());
    EXPECT_FALSE(k.Start());
    EXPECT_EQ(k.GetLastError(false), QStringLiteral("Could not find program, '%1'").arg(missing));
    EXPECT_EQ(k.FrontEndPid(), 0);
}

TEST_F(KernelTest, TheLLDBKernelDeliversOutputAfterSilence)
{
    {
        TScopedEnv mode("KX_BADFRONT_MODE", "partial");
        TLLDBKernel k(EnvPath("KX_BAD_FRONT"), QString());
        ASSERT_TRUE(k.Start()) << k.GetLastError(false).toStdString();
        QString reply;
        ASSERT_TRUE(k.GetReply(reply));
        EXPECT_EQ(reply, QStringLiteral("~\"partial\"\r\n"));
    }
    // The front end stands still inside a line: the whole lines go after
    // the silence, the cut line waits for its rest and comes whole.
    TScopedEnv mode("KX_BADFRONT_MODE", "cut");
    TLLDBKernel k(EnvPath("KX_BAD_FRONT"), QString());
    ASSERT_TRUE(k.Start()) << k.GetLastError(false).toStdString();
    QString reply;
    ASSERT_TRUE(k.GetReply(reply));
    EXPECT_EQ(reply, QStringLiteral("~\"partial\"\r\n"));
    ASSERT_TRUE(k.GetReply(reply));
    EXPECT_EQ(reply, QStringLiteral("0070000000012^done,value=\"on\"\r\n"));
}

TEST_F(KernelTest, SignalsReachOnlyTheFrontEndsDebuggee)
{
    TScopedEnv mode("KX_BADFRONT_MODE", "partial");
    TGDBKernel k(EnvPath("KX_BAD_FRONT"), QString());
    ASSERT_TRUE(k.Start());
    TOwnDebuggee foreign(Debuggee(QStringLiteral("exitcode")), QStringLiteral("wait"));
    ASSERT_GT(foreign.Pid(), 1);
    for (std::int32_t pid : {-1, 0, 1, std::int32_t(foreign.Pid()), std::int32_t(k.FrontEndPid())}) {
        k.Terminate(pid);
        k.Interrupt(pid);
    }
    PumpFor(300);
    EXPECT_TRUE(ProcessAlive(foreign.Pid()));
    EXPECT_TRUE(ProcessAlive(k.FrontEndPid()));
}

TEST_F(KernelTest, TheDebugLogIsPrivateAndNeverBesideTheProgram)
{
    TScopedEnv debug("GDB_DEBUG", "1");
    TScopedEnv mode("KX_BADFRONT_MODE", "partial");
    for (bool outDir : {true, false}) {
        SCOPED_TRACE(outDir ? "GDB_OUTDIR" : "state folder");
        const QString logs = FDir.filePath(QStringLiteral("logs"));
        const QString state = FDir.filePath(QStringLiteral("state"));
        TScopedEnv out("GDB_OUTDIR", outDir ? QFile::encodeName(logs) : QByteArray());
        TScopedEnv st("XDG_STATE_HOME", QFile::encodeName(state));
        TGDBKernel k(EnvPath("KX_BAD_FRONT"), QString());
        ASSERT_TRUE(k.Start());
        ASSERT_TRUE(k.SendRequest(QStringLiteral("-gdb-version")));
        const QFileInfo log(k.LogFileName());
        EXPECT_EQ(log.absolutePath(), outDir ? logs : state + QStringLiteral("/nativedebugengine"));
        EXPECT_EQ(log.fileName(), QStringLiteral("gdb_%1.log").arg(k.FrontEndPid()));
        struct stat st2 {};
        ASSERT_EQ(::stat(QFile::encodeName(log.filePath()).constData(), &st2), 0);
        EXPECT_EQ(st2.st_mode & 0777, 0600u);
        QFile f(log.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains("-gdb-version\r\n"));
    }
}

TEST_F(KernelTest, AndroidgdbGetsItsFifoOnlyUnderItsOwnName)
{
    // Under its own name: " -pipestop", bit 13 and the FIFO in the runtime
    // folder, named after the front end's pid.
    {
        TGDBKernel k(EnvPath("KX_ANDROID_GDB"), QString());
        ASSERT_TRUE(k.Start()) << k.GetLastError(false).toStdString();
        EXPECT_TRUE(k.IsAndroid());
        EXPECT_TRUE(CommandLineOf(k.FrontEndPid()).contains("-pipestop"));
        const QString fifo = TGDBKernel::AndroidInterruptPipeName(k.FrontEndPid());
        EXPECT_EQ(fifo, FDir.filePath(QStringLiteral("androidgdb%1").arg(k.FrontEndPid())));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // Byte 4 started it: requests are answered.
        ASSERT_TRUE(k.SendRequest(QStringLiteral("-gdb-version")));
        QString reply;
        bool answered = false;
        for (int i = 0; i < 3 && !answered; ++i) answered = k.GetReply(reply) && reply.contains(QLatin1String("^done"));
        EXPECT_TRUE(answered) << reply.toStdString();
    }
    // The same program under another name is a plain front end.
    const QString copy = FDir.filePath(QStringLiteral("androidgdb"));
    ASSERT_TRUE(QFile::copy(EnvPath("KX_ANDROID_GDB"), copy));
    TScopedEnv backend("KX_ANDROIDGDB_BACKEND", QFile::encodeName(EnvPath("KX_VENDOR_GDB")));
    // The copy finds the vendor launcher through the variable, not beside it.
    TGDBKernel k(copy, QString());
    ASSERT_TRUE(k.Start());
    EXPECT_FALSE(k.IsAndroid());
    EXPECT_FALSE(CommandLineOf(k.FrontEndPid()).contains("-pipestop"));
}

} // namespace
