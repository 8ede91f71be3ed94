// The engine's behaviour suite, one set of cases over every kernel: Debian's
// gdb with our vendor extension started locally, the same relayed by the
// stand-in agent, and our LLDB-dialect front end locally and relayed.
// Dialect differences are entries of the kernel table.
#include "EngineTestSupport.h"
#include "ToolTruths.h"

#include "GDBProcess.h"
#include "GDBResult.h"
#include "nativedebugengine/GDBKernel.h"
#include "nativedebugengine/GDBProcessManager.h"

#include "connectionprofiles/RemoteProfileManager.h"
#include "hostcore/HostExceptions.h"
#include "hostcore/Settings.h"
#include "hostdesign/ToolsAPI.h"
#include "remoteagentclient/RACipher.h"
#include "remoteagentclient/RAClientBase.h"
#include "standinagent/StandInAgentProcess.h"

#include <memory>

using namespace RemoteProfileManager;

namespace {

// SetUp adds the agent's profile under this name and Create passes it for a relayed kernel, so
// both sides must use the same constant.
const QString kProfile = QStringLiteral("engine");
// One constant feeds both ends: the agent receives it as plain text in its configuration, the
// profile holds it encrypted. If they differed, no relayed session could log in.
const QString kAgentPassword = QStringLiteral("dbg-Pa55");

// Name becomes the last part of the test's name, so it must be unique and made of letters and
// digits only. Remote and LLDB vary independently, which gives the four rows of the table below.
struct KernelCase {
    const char* Name;
    bool Remote;
    bool LLDB;
};

const KernelCase kKernels[] = {
    {"LocalGdb", false, false},
    {"RelayedGdb", true, false},
    {"LocalLLDB", false, true},
    {"RelayedLLDB", true, true},
};

class EngineSuite : public ::testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, but TearDown still runs. It therefore
        // has to cope with a fixture that is only partly built: null pointers and an extension
        // index of -1.
        ASSERT_TRUE(FRuntime.isValid());
        FRuntimeEnv = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
        // This switch is static and outlives the fixture, so each case sets it for its own kernel
        // and TearDown puts it back to false. Otherwise an LLDB case would leak its choice into
        // later tests of the same process.
        TGDBProcess::SetLocalLLDBKernel(K().LLDB);
        if (K().Remote) {
            // The agent is told of both front ends. Which one it starts follows from the session's
            // platform, since Launcher names none for a relayed kernel.
            QJsonObject config{
                {"password", kAgentPassword}, {"gdb", EnvPath("KX_VENDOR_GDB")}, {"lldb", EnvPath("KX_LLDB_FRONT")}};
            FAgent = std::make_unique<StandInAgentProcess>(config);
            AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::ConnectTimeoutSetting, 60000);
            AppIniFile()->WriteInteger(RAClientBase::AgentSettingsSection, RAClientBase::CommunicationTimeoutSetting,
                                       60000);
            // The manager gets its profile before it is registered as an extension, so code that
            // finds it there finds the profile too. The fixture keeps its own reference until
            // TearDown.
            FManager = IPtr<TRemoteProfileManager>(new TRemoteProfileManager(nullptr));
            FManager->AddProfile(kProfile, QStringLiteral("Linux64"), QStringLiteral("127.0.0.1"), FAgent->port(),
                                 {RACipher::Encrypt(kAgentPassword), true, true}, FRuntime.path(), {}, false);
            FExtension = AddOTAExtension(IPtr<IRemoteProfileManager>(FManager.get()));
        }
    }
    void TearDown() override
    {
        // The session goes first, while the agent, the profile manager and the runtime folder
        // still exist, because a relayed kernel needs its agent to close in an orderly way. The
        // short pump after it lets calls already queued for the main thread run before their
        // surroundings are taken down.
        FSession = nullptr;
        PumpFor(100);
        TGDBProcess::SetLocalLLDBKernel(false);
        // The index is still -1 for local kernels, and for a relayed case whose SetUp failed
        // before the registration.
        if (FExtension >= 0) RemoveOTAExtension(FExtension);
        kx::resetIDEServices();
        FManager = nullptr;
        FAgent.reset();
        FRuntimeEnv.reset();
    }

    const KernelCase& K() const { return GetParam(); }
    // The dialect table: the platform that picks the flavour, the launcher.
    QString Platform() const { return K().LLDB ? QStringLiteral("OSX64") : QStringLiteral("Linux64"); }
    QString Launcher() const
    {
        // A relayed kernel is started on the agent's side, from the paths in the agent's
        // configuration, so a local path is left out.
        if (K().Remote) return {};
        return K().LLDB ? EnvPath("KX_LLDB_FRONT") : EnvPath("KX_VENDOR_GDB");
    }
    // For pid 4321 the file holds "attach 4321" for gdb and "-target-attach 4321" for the LLDB
    // dialect. The newline ends the command.
    QString AttachScript(qint64 Pid) const
    {
        return (K().LLDB ? QStringLiteral("-target-attach %1\n") : QStringLiteral("attach %1\n")).arg(Pid);
    }

    // An empty profile name selects a local kernel. The listener is read from FListener at the
    // time of the call, so a case that wants another listener must replace it before it calls
    // Create.
    IPtr<IGDBProcess> Create(const QString& Program, const QString& Args)
    {
        return TGDBProcessManager::CreateProcess(FListener, Program, Args, FRuntime.path(),
                                                 K().Remote ? kProfile : QString(), Platform(), glC, gcAMD64,
                                                 Launcher());
    }
    // The pointer is borrowed: it owns nothing and is valid only as long as FSession holds the
    // session. It is null without a session, so the cases assert FSession first.
    TGDBProcess* Impl() { return dynamic_cast<TGDBProcess*>(FSession.get()); }
    // The front end: the local kernel's child, or the agent's.
    qint64 FrontEnd()
    {
        if (!K().Remote) return Impl()->Kernel()->FrontEndPid();
        const QList<qint64> kids = ChildrenOf(FAgent->pid());
        // The agent has one child for each front end, so exactly one is expected here. With none
        // or several the answer is -1, and callers must check for a value above 1 before they
        // signal it: kill with pid -1 would reach every process the user may signal.
        return kids.size() == 1 ? kids.first() : -1;
    }
    bool Exited() { return FListener->Count(QStringLiteral("exited")) > 0; }

    QTemporaryDir FRuntime;
    std::unique_ptr<TScopedEnv> FRuntimeEnv;
    std::unique_ptr<StandInAgentProcess> FAgent;
    IPtr<TRemoteProfileManager> FManager;
    int FExtension = -1;
    IPtr<TRecordingListener> FListener{new TRecordingListener};
    // Declared last and so destroyed first, before the listener, the agent and the runtime folder
    // it depends on, even if TearDown did not release it.
    IPtr<IGDBProcess> FSession;
};

TEST_P(EngineSuite, StartsCreatesAndEndsWithItsSession)
{
    FSession = Create(Debuggee(QStringLiteral("exitcode")), QStringLiteral("10"));
    ASSERT_TRUE(FSession);
    TGDBProcess* impl = Impl();
    ASSERT_NE(impl, nullptr);
    EXPECT_TRUE(TGDBProcess::IsRegistered(impl));
    EXPECT_EQ(impl->IsLLDB(), K().LLDB);
    EXPECT_EQ(impl->GetEndOfLineMarker(), K().LLDB ? QStringLiteral("(gdb)\r\n") : QStringLiteral("(gdb) \n"));
    const qint64 front = FrontEnd();
    ASSERT_GT(front, 1);
    EXPECT_TRUE(ProcessAlive(front));

    // From here on impl points to a released object. It serves only as a value to look up in the
    // registry and must not be dereferenced.
    FSession = nullptr;
    EXPECT_FALSE(TGDBProcess::IsRegistered(impl));
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    EXPECT_TRUE(WaitGone(front));
}

TEST_P(EngineSuite, RunsToTheExitWithItsCodeAndPid)
{
    // The debuggee answers 10 only with its arguments and VNQ_DBK_PRESENT=1.
    FSession = Create(Debuggee(QStringLiteral("exitcode")), QStringLiteral("10"));
    ASSERT_TRUE(FSession);
    FSession->Run();
    ASSERT_TRUE(PumpUntil([this] { return Exited(); })) << FListener->Calls().join('\n').toStdString();
    // A record is the call's name, the exit code and the message. The blank at the end stands
    // before an empty message.
    EXPECT_EQ(FListener->First(QStringLiteral("exited")), QStringLiteral("exited 10 "));
    const std::int32_t pid = FSession->GetPid();
    EXPECT_GT(pid, 1);
    EXPECT_NE(pid, FrontEnd());
    // A second report could still be under way. Without this wait the count of 1 would only show
    // that none had arrived yet.
    PumpFor(300);
    EXPECT_EQ(FListener->Count(QStringLiteral("exited")), 1);
    // The listener marks calls that come on another thread with this suffix. In an ordinary run
    // every call has to arrive on the main thread.
    for (const QString& c : FListener->Calls())
        EXPECT_FALSE(c.endsWith(QLatin1String("[off-main]"))) << c.toStdString();
}

TEST_P(EngineSuite, AttachesByPidAndThroughACommandFile)
{
    if (K().Remote) GTEST_SKIP() << "the factory attaches by pid and command file with local kernels only";
    for (bool commandFile : {false, true}) {
        SCOPED_TRACE(commandFile ? "command file" : "pid");
        // Each round needs an empty record. With the first round's listener, Exited() would be
        // true at once in the second, and the count of exits would reach 2.
        FListener = IPtr<TRecordingListener>(new TRecordingListener);
        TOwnDebuggee target(Debuggee(QStringLiteral("exitcode")), QStringLiteral("wait"));
        ASSERT_GT(target.Pid(), 1);
        const QString script = FRuntime.filePath(QStringLiteral("attach.cmd"));
        if (commandFile) {
            // The file object ends with this block, which flushes and closes the script before the
            // front end is started to read it.
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(AttachScript(target.Pid()).toUtf8());
        }
        FSession = commandFile ? TGDBProcessManager::AttachProcess(FListener, script, target.Pid(), Platform(), glC,
                                                                   gcAMD64, Launcher())
                               : TGDBProcessManager::AttachProcess(FListener, target.Pid(), Platform(), glC, gcAMD64,
                                                                   Launcher());
        ASSERT_TRUE(FSession);
        EXPECT_EQ(FSession->GetPid(), target.Pid());
        // The front end has the debuggee: it is traced.
        ASSERT_TRUE(PumpUntil([&] {
            QFile s(QStringLiteral("/proc/%1/status").arg(target.Pid()));
            return s.open(QIODevice::ReadOnly) && !s.readAll().contains("TracerPid:\t0\n");
        }));
        FSession->Terminate();
        ASSERT_TRUE(PumpUntil([this] { return Exited(); }));
        EXPECT_TRUE(PumpUntil([&] { return target.Ended(); }));
        // The end is reported once: by the terminate (code 0) or by the
        // front end's exit record for the killed debuggee, whichever is first.
        PumpFor(300);
        EXPECT_EQ(FListener->Count(QStringLiteral("exited")), 1);
        // The release must come before the check on the script, as the file is deleted by the
        // kernel the session owns. In the pid round no script was written and the check holds
        // trivially.
        FSession = nullptr;
        // The kernel deletes its command file.
        EXPECT_FALSE(QFile::exists(script));
    }
}

TEST_P(EngineSuite, AFrontEndThatStopsAnsweringIsFatalOnce)
{
    FSession = Create(Debuggee(QStringLiteral("exitcode")), QStringLiteral("10"));
    ASSERT_TRUE(FSession);
    TGDBProcess* impl = Impl();
    impl->SetSyncRequestTimeout(2000);
    const qint64 front = FrontEnd();
    ASSERT_GT(front, 1);
    // A stopped process stays alive and keeps its pipes open, so only the time-out can reveal that
    // it no longer answers. A killed one is noticed by the lost connection, which is another case
    // below.
    ASSERT_EQ(::kill(pid_t(front), SIGSTOP), 0);
    QString token;
    TGdbShowResult first;
    impl->ProcessSyncRequest(token, impl->Command().CreateGDBShowCommand(token, QStringLiteral("language")), first);
    EXPECT_TRUE(first.Error);
    EXPECT_TRUE(first.TimeOut);
    EXPECT_EQ(first.ErrorMessage, QStringLiteral("debug kernel timeout"));
    ASSERT_TRUE(PumpUntil([this] { return FListener->Count(QStringLiteral("fatal")) > 0; }));

    // Later requests fail at once with the same text; the fatal error is
    // not reported again.
    impl->SetSyncRequestTimeout(600000);
    TGdbShowResult second;
    impl->ProcessSyncRequest(token, impl->Command().CreateGDBShowCommand(token, QStringLiteral("language")), second);
    EXPECT_TRUE(second.TimeOut);
    EXPECT_EQ(second.ErrorMessage, QStringLiteral("debug kernel timeout"));
    PumpFor(300);
    EXPECT_EQ(FListener->Count(QStringLiteral("fatal")), 1);
    ::kill(pid_t(front), SIGCONT);
    // The front end has been continued by now. While stopped it could not act on a request to quit
    // or on a closed pipe.
    FSession = nullptr;
    EXPECT_TRUE(WaitGone(front));
}

TEST_P(EngineSuite, AFrontEndKilledMidSessionEndsItWithAnInternalError)
{
    FSession = Create(Debuggee(QStringLiteral("exitcode")), QStringLiteral("wait"));
    ASSERT_TRUE(FSession);
    FSession->Run();
    // Both pids are taken before the kill, while the session and the front end can still supply
    // them.
    const std::int32_t debuggee = FSession->GetPid();
    ASSERT_GT(debuggee, 1);
    const qint64 front = FrontEnd();
    ASSERT_GT(front, 1);
    ASSERT_EQ(::kill(pid_t(front), SIGKILL), 0);
    ASSERT_TRUE(PumpUntil([this] { return Exited(); })) << FListener->Calls().join('\n').toStdString();
    const QString internal = FListener->First(QStringLiteral("internal"));
    EXPECT_TRUE(internal.startsWith(QLatin1String("internal Connection to GDB kernel is no longer available: '")))
        << internal.toStdString();
    // InternalError comes on the output thread; the exit on the main thread.
    EXPECT_TRUE(internal.endsWith(QLatin1String("[off-main]")));
    // The lost connection ends the session with code 1 and the same reason that the internal error
    // gave, and it is not counted as a fatal error.
    EXPECT_TRUE(
        FListener->First(QStringLiteral("exited")).startsWith(QLatin1String("exited 1 Connection to GDB kernel")));
    EXPECT_EQ(FListener->Count(QStringLiteral("fatal")), 0);
    FSession = nullptr;
    EXPECT_TRUE(WaitGone(debuggee));
}

// A detached program runs on untraced, and outlives its session and the
// front end: releasing the session ends the front end, not the program.
TEST_P(EngineSuite, ADetachedProgramOutlivesItsSessionAndTheFrontEnd)
{
    FSession = Create(Debuggee(QStringLiteral("loop")), QString());
    ASSERT_TRUE(FSession);
    FSession->Run();
    const std::int32_t pid = FSession->GetPid();
    ASSERT_GT(pid, 1);
    ASSERT_TRUE(WaitAsleepInLoop(pid));
    // The pid is needed after the release, when FrontEnd() could no longer ask a local session for
    // it.
    const qint64 front = FrontEnd();
    ASSERT_GT(front, 1);
    FSession->Detach();
    ASSERT_TRUE(PumpUntil([this] { return Exited(); })) << FListener->Calls().join('\n').toStdString();
    // The file cannot be opened once the process is gone, so a program that has died does not pass
    // as untraced.
    auto untraced = [pid] {
        QFile s(QStringLiteral("/proc/%1/status").arg(pid));
        return s.open(QIODevice::ReadOnly) && s.readAll().contains("TracerPid:\t0\n");
    };
    EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_TRUE(untraced());
    PumpFor(300);
    EXPECT_EQ(FListener->Count(QStringLiteral("exited")), 1);

    FSession = nullptr;
    EXPECT_TRUE(WaitGone(front));
    if (K().Remote) {
        // The agent's side of the session has ended as well.
        EXPECT_TRUE(PumpUntil([this] { return ChildrenOf(FAgent->pid()).isEmpty(); }));
    }
    // The front end's helper (lldb's server) may let go of the program a
    // moment after the front end itself has gone.
    EXPECT_TRUE(PumpUntil(untraced));
    // The second look after a pause catches a program that survives the release itself but is
    // stopped or killed as the last helper goes.
    PumpFor(500);
    EXPECT_TRUE(ProcessAlive(pid));
    EXPECT_TRUE(untraced());
    ::kill(pid, SIGKILL);
}

// A working folder that is not there fails the create with the front end's
// reason; no session remains.
TEST_P(EngineSuite, AMissingWorkingFolderFailsTheCreate)
{
    const QString missing = FRuntime.filePath(QStringLiteral("not/there"));
    QString message;
    // The factory is called directly because Create would pass the existing runtime folder. If
    // nothing is thrown, the message stays empty and the checks below fail.
    try {
        FSession = TGDBProcessManager::CreateProcess(FListener, Debuggee(QStringLiteral("exitcode")),
                                                     QStringLiteral("10"), missing, K().Remote ? kProfile : QString(),
                                                     Platform(), glC, gcAMD64, Launcher());
    } catch (const ENonAIRException& e) {
        message = e.Message();
    }
    EXPECT_FALSE(FSession);
    EXPECT_TRUE(message.startsWith(QLatin1String("Unable to create process: '"))) << message.toStdString();
    EXPECT_TRUE(message.contains(missing)) << message.toStdString();
    EXPECT_EQ(TGDBProcess::LiveSessionCount(), 0);
    PumpFor(300);
    // The caller learns of the failure from the exception alone; the listener must not hear of a
    // session that never came to be.
    EXPECT_TRUE(FListener->Calls().isEmpty()) << FListener->Calls().join('\n').toStdString();
}

// A program that cannot be started (here: not executable) is no silent
// start: the listener hears why, and the session ends.
TEST_P(EngineSuite, AProgramThatCannotStartIsReportedAndEndsTheSession)
{
    const QString program = FRuntime.filePath(QStringLiteral("notexecutable"));
    ASSERT_TRUE(QFile::copy(Debuggee(QStringLiteral("exitcode")), program));
    // The copy takes over the permissions of its source, so the execute bits have to be removed
    // explicitly. Without any of them the start fails even for root.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner));
    for (bool toEntryPoint : {false, true}) {
        SCOPED_TRACE(toEntryPoint ? "run to the entry point" : "run");
        FListener = IPtr<TRecordingListener>(new TRecordingListener);
        FSession = Create(program, QStringLiteral("10"));
        // The create succeeds although the program cannot run: the front end is up, and the
        // failure shows only when the program is started.
        ASSERT_TRUE(FSession);
        if (toEntryPoint) FSession->RunToEntryPoint();
        else FSession->Run();
        ASSERT_TRUE(PumpUntil([this] { return Exited(); })) << FListener->Calls().join('\n').toStdString();
        const QString internal = FListener->First(QStringLiteral("internal"));
        EXPECT_TRUE(internal.startsWith(QLatin1String("internal Unable to create process: '")))
            << internal.toStdString();
        // Code -1 tells a program that never ran from one that ended by itself, which would have
        // answered 10 here.
        EXPECT_TRUE(
            FListener->First(QStringLiteral("exited")).startsWith(QLatin1String("exited -1 Unable to create process")))
            << FListener->Calls().join('\n').toStdString();
        EXPECT_FALSE(Impl()->IsAlive());
        PumpFor(300);
        EXPECT_EQ(FListener->Count(QStringLiteral("exited")), 1);
        EXPECT_EQ(FListener->Count(QStringLiteral("paused")), 0);
        EXPECT_EQ(FListener->Count(QStringLiteral("fatal")), 0);
        FSession = nullptr;
    }
}

// A fault stops as the signal, at the faulting instruction (the address
// the kernel holds as the stopped thread's program counter), and tells the
// data address it could not write ("$_siginfo", as gdb names it).
TEST_P(EngineSuite, AFaultIsReportedAtTheFaultingInstruction)
{
    IPtr<TExceptionListener> listener(new TExceptionListener);
    // The fixture's pointer is replaced before Create hands it to the session. The typed local
    // pointer stays, as Signals is not reachable through FListener.
    FListener = listener;
    // The argument is the address the program writes to, and the same number has to come back as
    // the fault's data address further down.
    FSession = Create(Debuggee(QStringLiteral("crash")), QStringLiteral("0x1234"));
    ASSERT_TRUE(FSession);
    FSession->Run();
    // The exit also ends the wait, so a program that dies without a reported signal fails the next
    // check quickly and with its calls printed.
    ASSERT_TRUE(PumpUntil([&] { return !listener->Signals.isEmpty() || Exited(); }))
        << FListener->Calls().join('\n').toStdString();
    ASSERT_EQ(listener->Signals.size(), 1) << FListener->Calls().join('\n').toStdString();
    const TGDBException fault = listener->Signals[0];
    EXPECT_EQ(fault.Name, QStringLiteral("SIGSEGV"));
    const int crashLine = tooltruths::MarkerLine(EnvPath("KX_DEBUGGEE_SOURCES") + QStringLiteral("/crash.c"),
                                                 QStringLiteral("CRASH_LINE"));
    ASSERT_GT(crashLine, 0);
    EXPECT_EQ(fault.Location.Line, crashLine);
    // "-1 <sp> <pc>": the stopped thread is in no system call.
    const std::int32_t pid = FSession->GetPid();
    QFile sys(QStringLiteral("/proc/%1/syscall").arg(pid));
    ASSERT_TRUE(sys.open(QIODevice::ReadOnly));
    const QList<QByteArray> words = sys.readAll().trimmed().split(' ');
    // Inside a system call the line would hold nine words: the number, six arguments, the stack
    // pointer and the program counter. Three words mean the thread was stopped in its own code.
    ASSERT_EQ(words.size(), 3) << words.join(' ').toStdString();
    EXPECT_EQ(words[0], "-1");
    // The third word is the program counter in hexadecimal; mid(2) drops its "0x", so "0x401136"
    // is read as 401136 in base 16.
    EXPECT_EQ(fault.Location.Address, words[2].mid(2).toULongLong(nullptr, 16));
    EXPECT_EQ(FSession->GetSuspendedLocation().Address, fault.Location.Address);
    IPtr<IGDBThread> t = FSession->GetThread(FSession->GetSuspendedThreadId());
    ASSERT_TRUE(t);
    QString value, type;
    bool canModify = false;
    ASSERT_EQ(t->Evaluate(QStringLiteral("$_siginfo._sifields._sigfault.si_addr"), 1, value, canModify, type), ercOk)
        << value.toStdString();
    // Base 0 takes the notation from the text, so "0x1234" and "4660" both pass.
    EXPECT_EQ(value.toULongLong(nullptr, 0), 0x1234u) << value.toStdString();
    ASSERT_EQ(t->Evaluate(QStringLiteral("$_siginfo.si_signo"), 1, value, canModify, type), ercOk)
        << value.toStdString();
    EXPECT_EQ(value, QStringLiteral("11"));
    FSession->Terminate();
    ASSERT_TRUE(PumpUntil([this] { return Exited(); }));
}

// A breakpoint, its stop, and what the stopped session answers: one case
// over every kernel (the relayed ones included).
class TSuiteOwner : public TInterfacedObject, public IGDBBreakpointListener {
public:
    KX_INTERFACES(IGDBBreakpointListener)
    void BreakpointHits(bool& ShouldStop, std::int32_t, TGDBLocation&) override
    {
        // The answer goes back to the engine through the reference: this owner asks for a stop at
        // each hit.
        ShouldStop = true;
        ++Hits;
    }
    void BreakpointVerified(bool IsValid, std::int32_t, const TGDBLocation& Location) override
    {
        // A later verification overwrites the earlier one; the count shows whether there was more
        // than one.
        Valid = IsValid;
        Where = Location;
        ++Verified;
    }
    int Hits = 0, Verified = 0;
    bool Valid = false;
    TGDBLocation Where;
};

TEST_P(EngineSuite, StopsAtABreakpointAndAnswersWhatItHolds)
{
    FSession = Create(Debuggee(QStringLiteral("inspect")), QString());
    ASSERT_TRUE(FSession);
    const int regsLine = tooltruths::MarkerLine(EnvPath("KX_DEBUGGEE_SOURCES") + QStringLiteral("/inspect.c"),
                                                QStringLiteral("REGS_LINE"));
    ASSERT_GT(regsLine, 0);
    IPtr<TSuiteOwner> owner(new TSuiteOwner);
    // The verification arrives within this call, so it can be checked without pumping and before
    // the program runs.
    FSession->CreateSourceBreakpoint(QStringLiteral("inspect.c"), regsLine, IPtr<IGDBBreakpointListener>(owner.get()));
    ASSERT_EQ(owner->Verified, 1);
    EXPECT_TRUE(owner->Valid);
    EXPECT_EQ(owner->Where.Line, regsLine);
    FSession->Run();
    ASSERT_TRUE(PumpUntil([&] { return FListener->Count(QStringLiteral("paused")) > 0 || Exited(); }))
        << FListener->Calls().join('\n').toStdString();
    ASSERT_EQ(owner->Hits, 1) << FListener->Calls().join('\n').toStdString();
    IPtr<IGDBThread> t = FSession->GetThread(FSession->GetSuspendedThreadId());
    EXPECT_EQ(t->GetCurrentLocation().Line, regsLine);
    EXPECT_TRUE(t->GetCallHeader(1).contains(QLatin1String("regs_spot"))) << t->GetCallHeader(1).toStdString();
    TUInt64Array regs;
    std::uint64_t current = 0;
    ASSERT_TRUE(t->GetRegisters(regs, current));
    // The register list and the values share one order, so the name's position picks the value. An
    // unknown name gives index -1, for which value() returns 0, and the comparison fails without
    // reading out of range.
    EXPECT_EQ(regs.value(AMD64Registers.indexOf(QStringLiteral("r12"))), 0x1122334455667788u);
    QString result, type;
    bool canModify = false;
    EXPECT_EQ(t->Evaluate(QStringLiteral("counter"), 1, result, canModify, type), ercOk);
    EXPECT_EQ(result, QStringLiteral("5"));
    unsigned char bytes[3] = {};
    std::uint64_t start = 0;
    std::int32_t size = 0, file = 0, at = 0;
    // The address that GetRegisters returned is fed back in, and it has to lead to the line the
    // breakpoint was set on. This ties the registers, the line table and the memory read below to
    // the same stop.
    ASSERT_TRUE(FSession->FindSourceLine(current, start, size, file, at));
    EXPECT_EQ(at, regsLine);
    EXPECT_EQ(FSession->GetMemory(current, bytes, 3), 3);
    FSession->Terminate();
    ASSERT_TRUE(PumpUntil([this] { return Exited(); }));
}

INSTANTIATE_TEST_SUITE_P(Kernels, EngineSuite, ::testing::ValuesIn(kKernels),
                         [](const ::testing::TestParamInfo<KernelCase>& i) { return std::string(i.param.Name); });

} // namespace
