// The factory: the flavour and kernel-type table, failures that leave no
// session registered, front ends that misbehave (exit at once, junk, a
// flood, death while the debuggee keeps the pipe open), profiles that
// cannot be used, and an androidgdb session interrupted through its FIFO.
#include "EngineTestSupport.h"

#include "GDBProcess.h"
#include "nativedebugengine/GDBKernel.h"
#include "nativedebugengine/GDBProcessManager.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RAClientBase.h"

#include <QTcpServer>

using namespace RemoteProfileManager;

namespace {

// The flavour choice is checked for each row through the static UsesLLDB. Process objects are then
// built directly, without CreateProcess, to read the kernel type and started flag that the
// constructor settles.
TEST(ProcessManager, FlavourAndKernelTypeTable)
{
    struct Row {
        const char* Platform;
        TGDBCPU CPU;
        TGDBLanguage Language;
        bool LLDB;
        std::int32_t KernelType; // of the LLDB flavour
        bool StartedAtCreation;
    };
    // The platform name is compared with case: "OSX64" on gcAMD64 picks LLDB while "osx64" does
    // not. On "Android" the CPU decides, gcARM64 giving LLDB and gcARM32 not.
    const Row rows[] = {
        {"OSX64", gcAMD64, glCPP, true, 10, true},      {"OSX64", gcAMD64, glPascal, true, 6, true},
        {"osx64", gcAMD64, glCPP, false, 1, true},      {"Linux64", gcARM64, glC, true, 2, false},
        {"Android", gcARM64, glPascal, true, 2, false}, {"Linux64", gcAMD64, glC, false, 1, true},
        {"Android", gcARM32, glPascal, false, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Platform) + " cpu " + std::to_string(r.CPU));
        EXPECT_EQ(TGDBProcessManager::UsesLLDB(QLatin1String(r.Platform), r.CPU), r.LLDB);
        // Rows of the other flavour end here, so their KernelType and StartedAtCreation values are
        // not compared with anything.
        if (!r.LLDB) continue;
        IPtr<TLLDBProcess> p(new TLLDBProcess(nullptr, QString(), QString(), -1, QString(), r.Language, r.CPU));
        EXPECT_EQ(p->Kernel()->KernelType(), r.KernelType);
        EXPECT_EQ(p->StartedFlag(), r.StartedAtCreation);
    }
    // A local session knows the prepared-command argument as its pid at once.
    IPtr<TGDBProcess> local(new TGDBProcess(nullptr, QString(), QString(), 4321, QString(), glC, gcAMD64));
    EXPECT_EQ(local->GetPid(), 4321);
    EXPECT_EQ(local->Kernel()->KernelType(), 1);
}

// Shared set-up for creations that should fail. FDir is declared first and so destroyed last,
// after the environment settings and the listener that are in use while it exists.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FRuntime = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FDir.path()));
        // Shortens the request wait to 3000 ms, so a front end that stays silent costs seconds. It
        // must be set before a session is created.
        FWait = std::make_unique<TScopedEnv>("GDB_WAITTIMEOUT", "3000");
    }
    void TearDown() override
    {
        // FExtension stays -1 unless the test called AddProfile, so the other tests have nothing
        // to unregister.
        if (FExtension >= 0) RemoveOTAExtension(FExtension);
        kx::resetIDEServices();
    }
    // Creates a session and answers the failure's message ("" when none).
    QString CreateFails(const QString& Launcher, const QString& Profile = QString())
    {
        // A created session is released on return, because p is local to the try block. Only
        // ENonAIRException becomes a message; another exception type leaves this helper and fails
        // the test.
        try {
            IPtr<IGDBProcess> p = TGDBProcessManager::CreateProcess(FListener, Debuggee(QStringLiteral("exitcode")),
                                                                    QStringLiteral("10"), FDir.path(), Profile,
                                                                    QStringLiteral("Linux64"), glC, gcAMD64, Launcher);
            return p ? QString() : QStringLiteral("no session");
        } catch (const ENonAIRException& e) {
            return e.Message();
        }
    }
    // Call this once per test at most: FExtension holds a single index, and TearDown removes only
    // that one.
    void AddProfile(const QString& Name, int Port)
    {
        AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 20000);
        FManager = IPtr<TRemoteProfileManager>(new TRemoteProfileManager(nullptr));
        FManager->AddProfile(Name, QStringLiteral("Linux64"), QStringLiteral("127.0.0.1"), Port,
                             {QStringLiteral("pw"), true, false}, FDir.path(), {}, false);
        FExtension = AddOTAExtension(IPtr<IRemoteProfileManager>(FManager.get()));
    }

    QTemporaryDir FDir;
    std::unique_ptr<TScopedEnv> FRuntime;
    std::unique_ptr<TScopedEnv> FWait;
    IPtr<TRecordingListener> FListener{new TRecordingListener};
    IPtr<TRemoteProfileManager> FManager;
    int FExtension = -1;
};

TEST_F(BadInput, FrontEndsThatMisbehaveFailTheCreationClearly)
{
    // Message is compared as a prefix, since the reason after the quote can vary. The junk case
    // spells out the whole text, so there the failure has to be the time-out.
    struct Case {
        const char* Mode;
        const char* Message; // start of the failure's message
    };
    const Case cases[] = {
        {"exit", "Unable to create process: '"},
        {"junk", "Unable to create process: 'debug kernel timeout'"},
        {"flood", "Unable to create process: '"},
        {"orphan", "Unable to create process: '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        FListener = IPtr<TRecordingListener>(new TRecordingListener);
        const QString pidFile = FDir.filePath(QStringLiteral("orphan.pid"));
        // Removes the pid left by an earlier case, which would otherwise be read below as
        // belonging to this one.
        QFile::remove(pidFile);
        // Both variables are set before the front end starts, so that it can inherit them, and
        // they last for this iteration only.
        TScopedEnv mode("KX_BADFRONT_MODE", c.Mode);
        TScopedEnv pf("KX_BADFRONT_PIDFILE", QFile::encodeName(pidFile));
        const QString message = CreateFails(EnvPath("KX_BAD_FRONT"));
        EXPECT_TRUE(message.startsWith(QLatin1String(c.Message))) << message.toStdString();
        EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
        PumpFor(200);
        // Nothing the front end started outlives the session.
        QFile f(pidFile);
        // The file exists only when a pid was written in this mode; the other modes skip this
        // check and rely on the child list below.
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(WaitGone(f.readAll().trimmed().toLongLong()));
        }
        EXPECT_TRUE(ChildrenOf(::getpid()).isEmpty());
    }
}

TEST_F(BadInput, TheReadyLineWaitOfTheARM64FlavourIsBounded)
{
    // Our LLDB kernel on a front end that never prints its ready line.
    TScopedEnv mode("KX_BADFRONT_MODE", "partial");
    // The switch is static and thus shared by later tests, so it is turned off again before the
    // checks.
    TGDBProcess::SetLocalLLDBKernel(true);
    QString message;
    try {
        // The returned session is dropped. If creation succeeded, message would stay empty and the
        // prefix check below would fail.
        TGDBProcessManager::CreateProcess(FListener, Debuggee(QStringLiteral("exitcode")), QString(), FDir.path(),
                                          QString(), QStringLiteral("Linux64"), glC, gcARM64, EnvPath("KX_BAD_FRONT"));
    } catch (const ENonAIRException& e) {
        message = e.Message();
    }
    TGDBProcess::SetLocalLLDBKernel(false);
    EXPECT_TRUE(message.startsWith(QLatin1String("Unable to start GDB kernel: '"))) << message.toStdString();
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    PumpFor(200);
    EXPECT_TRUE(ChildrenOf(::getpid()).isEmpty());
}

TEST_F(BadInput, AMissingLauncherFailsTheStart)
{
    const QString missing = FDir.filePath(QStringLiteral("gdb.exe"));
    EXPECT_EQ(CreateFails(missing),
              QStringLiteral("Unable to start GDB kernel: 'Could not find program, '%1''").arg(missing));
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
}

TEST_F(BadInput, ProfilesThatCannotBeUsedFailTheStartPromptly)
{
    // A port with no agent: taken, then given back.
    QTcpServer server;
    // Listening without a port number lets the system pick a free one. After close() nothing
    // listens there, so a connection attempt finds no agent.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const int port = server.serverPort();
    server.close();
    AddProfile(QStringLiteral("nowhere"), port);

    // A manager holding the profile "nowhere" is already registered, so this failure comes from
    // the unknown name and not from having no profiles at all.
    const QString unknown = CreateFails(QString(), QStringLiteral("no such profile"));
    EXPECT_EQ(unknown,
              QStringLiteral("Unable to start GDB kernel: 'Connection profile 'no such profile' cannot be used'"));
    const QString unreachable = CreateFails(QString(), QStringLiteral("nowhere"));
    EXPECT_TRUE(unreachable.startsWith(QLatin1String("Unable to start GDB kernel: '"))) << unreachable.toStdString();
    // The prefix check alone would accept an empty reason between the quotes; this line demands
    // some text there.
    EXPECT_NE(unreachable, QStringLiteral("Unable to start GDB kernel: ''"));
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
}

TEST_F(BadInput, AnAndroidSessionIsInterruptedThroughTheFifo)
{
    // Drops the short wait of the fixture before the session is created, so this working session
    // does not run under it.
    FWait.reset();
    IPtr<IGDBProcess> p = TGDBProcessManager::CreateProcess(
        FListener, Debuggee(QStringLiteral("exitcode")), QStringLiteral("wait"), FDir.path(), QString(),
        QStringLiteral("Android"), glC, gcAMD64, EnvPath("KX_ANDROID_GDB"));
    ASSERT_TRUE(p);
    auto* impl = dynamic_cast<TGDBProcess*>(p.get());
    ASSERT_TRUE(impl->IsAndroid());
    p->Run();
    ASSERT_GT(p->GetPid(), 1);
    p->Pause();
    // The pause is reported through the event loop, so the test has to pump until "paused" is
    // recorded; on failure the recorded calls are printed.
    ASSERT_TRUE(PumpUntil([&] { return FListener->Count(QStringLiteral("paused")) > 0; }))
        << FListener->Calls().join('\n').toStdString();
    EXPECT_TRUE(impl->IsSuspended());
    // The pid is copied while the session exists. After p is cleared neither p nor the plain
    // pointer impl may be used, and the debuggee must end with the session.
    const qint64 debuggee = p->GetPid();
    p = nullptr;
    EXPECT_TRUE(WaitGone(debuggee));
}

} // namespace
