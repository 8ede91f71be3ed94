// The Linux 64-bit debugger: its values, its registration with the host,
// and the process object's listener side over an in-process session.
#include "FakeSession.h"

#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"
#include "linuxdebugview/LinuxDebug.h"
#include "linuxdebugview/LinuxDebugger.h"
#include "linuxdebugview/LinuxThread.h"
#include "linuxdebugview/TargetTables.h"

#include "loom/Dialogs.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Checks the Linux 64-bit debugger at three levels: plain values and text parsers called directly,
// registration driven by the host's main-form events, and a process object whose listener methods
// the tests call by hand. The process tests share a fixture that binds an in-process session; it
// records the calls made on it and serves prepared source lines, so no debuggee runs. Their
// effects are read back from the global debugger manager, which is why the fixture clears its log
// first and releases the process afterwards. The class here lifts inherited getters to public so
// that the value tests can call them.
class TValues : public TLinux64Debugger {
public:
    using TLinux64Debugger::DoCanNativeDetach;
    using TLinux64Debugger::DoGetAddModuleFilter;
    using TLinux64Debugger::DoGetCanLaunchOnWindows;
    using TLinux64Debugger::DoGetDefaultLauncher;
    using TLinux64Debugger::DoGetOldCommandLineSwitchCount;
    using TLinux64Debugger::DoGetSupportedAttachCommands;
    using TLinux64Debugger::DoGetSupportedLoadProcessCommands;
    using TLinux64Debugger::DoGetSupportedRunParametersCommands;
};

// Returns a pointer into the caller's list, so the list must outlive the result and stay
// unchanged; do not pass a temporary. Null means that no range has the name.
const TExceptionRange* find(const QList<TExceptionRange>& l, const char* name)
{
    for (const TExceptionRange& r : l)
        if (r.Name == QLatin1String(name)) return &r;
    return nullptr;
}

} // namespace

TEST(LinuxTables, PosixListsPerPackage)
{
    // The two calls differ in both flags. The extra entry comes from the second flag, and the
    // different owner of SIGINT from the first.
    const QList<TExceptionRange> linux = PosixExceptionList(true, true);
    const QList<TExceptionRange> mac = PosixExceptionList(false, false);
    ASSERT_EQ(linux.size(), 32);
    ASSERT_EQ(mac.size(), 31);
    EXPECT_EQ(linux.last().Name, QStringLiteral("EXC_BAD_ACCESS"));
    EXPECT_EQ(find(mac, "EXC_BAD_ACCESS"), nullptr);
    struct Row {
        const char* name;
        std::uint32_t code;
        bool stop, ownedLinux, ownedMac;
    };
    // The rows cover the combinations that matter: signals that stop and belong to the program,
    // SIGINT whose owner depends on the flag, SIGTRAP owned by the debugger in both lists, and
    // signals that do not stop. The codes follow the BSD numbering, not that of Linux on x86-64,
    // where SIGCHLD is 17 and not 20.
    const Row rows[] = {{"SIGHUP", 1, true, false, false},    {"SIGINT", 2, true, true, false},
                        {"SIGTRAP", 5, true, true, true},     {"SIGSEGV", 11, true, false, false},
                        {"SIGURG", 16, false, false, false},  {"SIGCHLD", 20, false, false, false},
                        {"SIGINFO", 29, false, false, false}, {"SIGUSR2", 31, true, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const TExceptionRange* l = find(linux, r.name);
        const TExceptionRange* m = find(mac, r.name);
        // Both pointers are dereferenced below, so a missing name has to end the test here.
        ASSERT_TRUE(l && m);
        EXPECT_EQ(l->FirstCode, r.code);
        EXPECT_EQ(l->LastCode, r.code);
        EXPECT_EQ(l->Stop, r.stop);
        EXPECT_EQ(l->DebuggerOwned, r.ownedLinux);
        EXPECT_EQ(m->DebuggerOwned, r.ownedMac);
        EXPECT_TRUE(l->Description.isEmpty());
        EXPECT_EQ(l->Reserved, 0);
    }
    // Removal comes first: 0xFF without bits 0 and 1 is 0xFC, and adding bit 9 (0x200) gives
    // 0x2FC.
    EXPECT_EQ(ChangeCommandSet(0xFF, {0, 1}, {9}), 0x2FCu);
}

TEST(LinuxTables, DebuggerAnswers)
{
    TValues d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelLinux64Debugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinLinux64Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqlinux64"));
    EXPECT_EQ(d.DoGetOldCommandLineSwitchCount(), 0);
    EXPECT_EQ(d.GetDebugAs(), 9);
    // A set with the single member 11 (1 << 11 = 2048), the same number that TLinuxProcessKind has
    // as its default ProcType.
    EXPECT_EQ(d.GetSupportedProcessTypes(), 2048u);
    EXPECT_EQ(d.GetOsExceptionType(), QStringLiteral("Linux64Exceptions"));
    EXPECT_EQ(d.GetOsExceptionTypeDisplayName(), QStringLiteral("64-bit Linux Exceptions and Signals"));
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("/usr/bin/xterm -e \"%debuggee%\""));
    EXPECT_EQ(d.DoGetAddModuleFilter(), QStringLiteral("Linux Modules (*.so)|*.so"));
    EXPECT_TRUE(d.DoCanNativeDetach());
    EXPECT_FALSE(d.DoGetCanLaunchOnWindows());
    TNativeDebugger& base = d;
    (void)base;
    // Run parameters unchanged; load process without 0-4 and 13, with 9; attach without 0-3.
    const std::uint32_t inheritedLoad = 0x3FFFu & ~(1u << 9);
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x0Fu);
    // Worked through: bits 0 to 13 without bit 9 are 0x3DFF, clearing 0x201F leaves 0x1DE0, and
    // adding bit 9 gives 0x1FE0.
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), (inheritedLoad & ~0x201Fu) | (1u << 9));
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0u);
}

TEST(LinuxRegistration, RegistersOnceWhenThePlatformIsKnown)
{
    // A main form on a host without Linux64 must leave the debugger unregistered, yet keep the
    // handler in place: the second main form below registers it without another IDERegister call.
    kx::setKnownPlatforms({QStringLiteral("Win64")});
    LinuxDebug::IDERegister();
    kx::fireMainFormCreated();
    EXPECT_EQ(LinuxDebug::Instance(), nullptr);
    kx::mainFormDestroyed();

    kx::setKnownPlatforms({QStringLiteral("Linux64")});
    kx::fireMainFormCreated();
    TDebugger* d = LinuxDebug::Instance();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 1);
    // Registration also files the default exceptions under the debugger's exception type name. The
    // 32 entries are the POSIX list including EXC_BAD_ACCESS.
    EXPECT_EQ(FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("Linux64Exceptions")).size(), 32);
    kx::mainFormDestroyed();
    // The handler fires again for a new main form although the debugger exists already. The same
    // pointer and a count of 1 show that no second one was made.
    kx::fireMainFormCreated();
    EXPECT_EQ(LinuxDebug::Instance(), d);
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 1);
    kx::mainFormDestroyed();

    LinuxDebug::finalization();
    EXPECT_EQ(LinuxDebug::Instance(), nullptr);
    // The start-up object frees the debugger when it is destroyed, so d serves here as an address
    // to compare and must not be dereferenced.
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 0);
}

namespace {

// Gives each test its own debugger, session and process, while the manager, the kernel and the
// exception options are shared by the whole program. Tests therefore have to start from a cleared
// log and leave no process behind.
class LinuxProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This fixture's debugger is never registered with the host, so the exception list that
        // registration would add is put in here. The exception test counts on its 32 entries.
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(true, true), true);
        // The debugger picks the process class itself; the cast checks that it chose the Linux
        // 64-bit one.
        process = dynamic_cast<TLinux64Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
        // Stands in for CreateProcess, which would start a debug session. Fixture and process
        // share one session object, so a test can look at the calls the process made on it.
        process->BindSession(IPtr<IGDBProcess>(session.get()));
        // The log is global, and the module test reads it by index from 0, so entries of earlier
        // tests must go.
        DebugMgr().ClearLog();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the process is released
        // while its debugger still exists. The kernel's notice comes first, then the manager
        // releases what is gone.
        DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
    }
    TLinuxThread* thread(std::uint32_t id)
    {
        return dynamic_cast<TLinuxThread*>(DebuggerKernel()->ntfyNewThread(process, id));
    }

    IPtr<TFakeSession> session{new TFakeSession};
    TLinux64Debugger debugger;
    // Not owned by the fixture: the process is released through the manager in TearDown, so no
    // test may delete it.
    TLinux64Process* process = nullptr;
};

} // namespace

TEST_F(LinuxProcess, AnEarlyStopWaitsForStartedAndTheLastOneWins)
{
    process->ProcessPaused(3);
    process->ProcessPaused(4); // kept: overwrites the first
    // A stop before Started is only remembered by its thread id; the host gets no thread for it
    // yet. Started then delivers it, which creates the thread, makes it current and marks it
    // stopped.
    EXPECT_EQ(process->FindThread(4), nullptr);
    process->Started();
    Debug::TThread* t = process->FindThread(4);
    ASSERT_NE(t, nullptr);
    // There is one slot for a held stop, not a queue, so the stop of thread 3 is lost and its
    // thread never appears.
    EXPECT_EQ(process->FindThread(3), nullptr);
    EXPECT_EQ(DebugMgr().CurrentThread(), t);
    EXPECT_EQ(t->State(), tnStopped);
    process->ProcessResumed(4);
    EXPECT_EQ(t->State(), tnRunning);
    // After a restart stops no longer reach the host, for good.
    process->ProcessRestart();
    process->ProcessPaused(4);
    // The state is still the one set by the resume above; a stop that got through would have
    // changed it to tnStopped.
    EXPECT_EQ(t->State(), tnRunning);
}

TEST_F(LinuxProcess, ThreadsComeAndGo)
{
    process->ThreadCreated(7);
    // The exact class matters because TLinuxThread reads 4-byte pointers by default, while
    // TLinux64Thread reads 8-byte ones.
    ASSERT_NE(dynamic_cast<TLinux64Thread*>(process->FindThread(7)), nullptr);
    process->ThreadExited(7);
    EXPECT_EQ(process->FindThread(7), nullptr);
    process->ThreadExited(99); // unknown: nothing, no raise
}

TEST_F(LinuxProcess, ModulesAreLoggedOnceBoundToTheKernel)
{
    TGDBModule libc{5, QStringLiteral("libc.so.6"), 0x7f0000001000ull, 0, {}, QStringLiteral("/lib/libc.so.6"), {}};
    // A load reported before the kernel wrapper exists is dropped, not held back. That is why libc
    // is reported a second time below and still counts once.
    process->ModuleLoaded(libc); // not bound yet: nothing
    EXPECT_TRUE(DebugMgr().Log().isEmpty());
    // More than a check: asking for the wrapper is what binds the process to the kernel, so this
    // call must stay ahead of the loads that are expected to be logged.
    ASSERT_TRUE(process->GetDbkProc());
    process->ModuleLoaded(libc);
    TGDBModule prog{
        6, QStringLiteral("prog"), 0x400000, 0, {}, QStringLiteral("/tmp/prog"), QStringLiteral("/tmp/prog")};
    process->ModuleLoaded(prog);
    ASSERT_EQ(DebugMgr().Log().size(), 2);
    // The base is padded to 16 hex digits, so 0x7f0000001000 appears with four leading zeros.
    EXPECT_EQ(DebugMgr().Log()[0].Text,
              QStringLiteral("Module Load: libc.so.6. No Debug Info. Base Address: $00007F0000001000."));
    EXPECT_EQ(DebugMgr().Log()[0].Kind, kLogKindModuleLoad);
    EXPECT_TRUE(DebugMgr().Log()[1].Text.contains(sLogViewHasDebugInfo));
    // Link units carry the engine's module ids, 5 and 6, and a flag for debug information. It is
    // false for libc, whose last field, the symbol file, is left empty.
    EXPECT_EQ(process->LinkUnits(), (QList<TLinkUnitInfo>{{5, false}, {6, true}}));
    // The host's modules: name, path, symbols and base as the engine gave them
    // (no local process to read the maps of).
    ASSERT_EQ(process->ModuleCount(), 2);
    EXPECT_EQ(process->Module(0)->ModuleName, QStringLiteral("libc.so.6"));
    EXPECT_EQ(process->Module(0)->BaseAddress, 0x7f0000001000ull);
    EXPECT_FALSE(process->Module(0)->Status);
    EXPECT_EQ(process->Module(1)->SymbolFileName, QStringLiteral("/tmp/prog"));
    EXPECT_EQ(process->Debugger()->GetPathDelimiter(), QStringLiteral("/"));
    process->ModuleUnLoaded(libc);
    // Unloading removes the host module as well as its link unit; the unit of the other module
    // keeps its id 6.
    EXPECT_EQ(process->ModuleCount(), 1);
    EXPECT_EQ(DebugMgr().Log().last().Text, QStringLiteral("Module Unload: libc.so.6."));
    EXPECT_EQ(DebugMgr().Log().last().Kind, kLogKindModuleUnload);
    EXPECT_EQ(process->LinkUnits(), (QList<TLinkUnitInfo>{{6, true}}));
    // A log event reaches the host only once started.
    process->LogEvent({etUnknown, QStringLiteral("hello"), -1});
    // The three entries are two loads and one unload, so the event sent before Started has added
    // none.
    EXPECT_EQ(DebugMgr().Log().size(), 3);
    process->Started();
    process->LogEvent({etUnknown, QStringLiteral("hello"), -1});
    EXPECT_EQ(DebugMgr().Log().last().Text, QStringLiteral("hello"));
    // Exit: gone from the manager, every link unit and module released.
    process->ProcessExited(0, QString());
    // The exited process is off the manager's list but can still be read here, since its release
    // waits for TearDown.
    EXPECT_TRUE(process->LinkUnits().isEmpty());
    EXPECT_EQ(process->ModuleCount(), 0);
    EXPECT_FALSE(DebugMgr().Processes().contains(process));
}

TEST_F(LinuxProcess, ExceptionOptionsAndSourceLines)
{
    process->SetExceptOption();
    // The two words are the stop decision and whether the signal is passed to the program. SIGINT
    // is debugger-owned, so it stops and is not passed; SIGCHLD does not stop and is passed;
    // SIGSEGV does both.
    EXPECT_TRUE(session->Calls.contains(QStringLiteral("OsException SIGINT stop -")));
    EXPECT_TRUE(session->Calls.contains(QStringLiteral("OsException SIGCHLD - pass")));
    EXPECT_TRUE(session->Calls.contains(QStringLiteral("OsException SIGSEGV stop pass")));
    EXPECT_EQ(session->Calls.filter(QStringLiteral("OsException")).size(), 32);

    session->SourceLines = {3, 9, 12, 15};
    QList<int> seen;
    // NewProcess makes a plain TLinux64Process, so a local class is needed to reach the protected
    // source-line method. Its object is built directly and bound to the same session.
    class TLines : public TLinux64Process {
    public:
        using TLinux64Process::DoGetSourceLines;
        using TLinux64Process::TLinux64Process;
    };
    TLines own(&debugger);
    own.BindSession(IPtr<IGDBProcess>(session.get()));
    TLines* lines = &own;
    lines->DoGetSourceLines(QStringLiteral("/src/dir\\main.c"), 9, nullptr, [&](void*, std::int32_t l) {
        seen << l;
        return l < 12;
    });
    EXPECT_EQ(seen, (QList<int>{9, 12}));
    EXPECT_TRUE(session->Calls.contains(QStringLiteral("SourceLines main.c")));
    seen.clear();
    lines->DoGetSourceLines(QStringLiteral("main.c"), 100, nullptr, [&](void*, std::int32_t l) {
        seen << l;
        return true;
    });
    EXPECT_TRUE(seen.isEmpty());
}

namespace {
// Runs queued calls of the main thread until Done or a minute has passed.
bool PumpMainUntil(const std::function<bool()>& Done)
{
    // 6000 rounds with a sleep of 10 ms make the minute; time spent handling events comes on top.
    // Done is asked before each round, so a condition that already holds returns at once.
    for (int i = 0; i < 6000 && !Done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    // Asked once more because the last round may have fulfilled it.
    return Done();
}
} // namespace

// The session reports an internal error on its output thread: the box is
// queued to the main thread, not shown on the output thread.
TEST_F(LinuxProcess, AnInternalErrorBoxIsQueuedToTheMainThread)
{
    kx::DialogScript::clear();
    std::thread output([&] { process->InternalError(QStringLiteral("the front end said no")); });
    // After the join InternalError has returned, but the main thread has handled no events yet. An
    // empty record at this point shows that the box was queued, and the pumping below lets it
    // appear.
    output.join();
    EXPECT_TRUE(kx::DialogScript::asked().isEmpty());
    ASSERT_TRUE(PumpMainUntil([] { return !kx::DialogScript::asked().isEmpty(); }));
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("the front end said no"));
    EXPECT_EQ(asked[0].type, mtInformation);
    EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbOK));
    kx::DialogScript::clear();
}

// A fatal error shows its box and asks the host to end the process
// (debugger message 7).
TEST_F(LinuxProcess, AFatalErrorShowsItsBoxAndPostsMessageSeven)
{
    kx::DialogScript::clear();
    QList<std::int32_t> messages;
    // The event serves every process, so the handler keeps only messages for this one. It holds
    // references to locals of this test and must be removed before they go.
    const int h = DebugMgr().DebugMessage.Add([&](std::int32_t m, TProcess* p) {
        if (p == process) messages << m;
    });
    process->FatalError();
    // EXPECT rather than ASSERT, so that a timeout still reaches the removal of the handler on the
    // next line.
    EXPECT_TRUE(PumpMainUntil([&] { return !messages.isEmpty(); }));
    DebugMgr().DebugMessage.Remove(h);
    EXPECT_EQ(messages, QList<std::int32_t>{7});
    const QList<kx::DialogRecord> asked = kx::DialogScript::asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("Debugger fatal error: debug kernel not responding. The debug process will "
                                            "be terminated."));
    EXPECT_EQ(asked[0].type, mtError);
    EXPECT_EQ(asked[0].buttons, TMsgDlgButtons(mbOK));
    kx::DialogScript::clear();
}

TEST(LinuxMaps, MappedBaseIsTheLowestMappingOfTheFile)
{
    // The program's higher mapping comes first, so taking the first match would give
    // 0x555555556000 instead of 0x555555554000. Its path contains a space and a non-ASCII letter,
    // so the path is the whole rest of the line, not its last word.
    const QByteArray maps = "555555556000-555555557000 r-xp 00001000 08:01 12 /opt/my app/d\xc3\xa9mo\n"
                            "555555554000-555555556000 r--p 00000000 08:01 12 /opt/my app/d\xc3\xa9mo\n"
                            "7ffff7c00000-7ffff7c28000 r--p 00000000 08:01 99     /usr/lib/libc.so.6\n"
                            "7ffff7fc3000-7ffff7fc7000 r--p 00000000 00:00 0      [vvar]\n"
                            "garbage line\n"
                            "zz-yy r--p 00000000 08:01 5 /opt/bad\n";
    // The path must match in full: libc.so is only a prefix of the mapped libc.so.6 and gives 0.
    // So does /opt/bad, whose address range is not hexadecimal.
    const struct {
        QString path;
        std::uint64_t base;
    } cases[] = {
        {QStringLiteral("/opt/my app/d\u00e9mo"), 0x555555554000ull},
        {QStringLiteral("/usr/lib/libc.so.6"), 0x7ffff7c00000ull},
        {QStringLiteral("/usr/lib/libc.so"), 0},
        {QStringLiteral("/opt/bad"), 0},
        {QString(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MappedBase(maps, c.path), c.base) << qPrintable(c.path);
}

TEST(LinuxModuleSymbols, EntryPointsAreTheGlobalFunctionsOfTheListing)
{
    // Ten symbol lines leave three entry points. Dropped are the local function (lower-case t),
    // the repeated plug_value, the @plt stub, the data symbol (D), the line with an unreadable
    // address and the line that ends after its kind. The rest keep the order of the listing.
    const QByteArray listing = "Object file /p/lib pl\xc3\xbcg.so:\n\n"
                               "[ 0] T 0x7ffff7fbc000 _init section .init  crtstuff.c\n"
                               "[ 3] t 0x7ffff7fbc070 register_tm_clones section .text  crtstuff.c\n"
                               "[ 7] T 0x7ffff7fbc0f9 plug_value section .text  crtstuff.c\n"
                               "[ 8] T 0x7ffff7fbc0f9 plug_value section .text  crtstuff.c\n"
                               "[ 9] T 0x555555555030 readlink@plt section .plt  \n"
                               "[10] D 0x555555556000 _IO_stdin_used section .rodata  crtstuff.c\n"
                               "[11] T 0xZZ broken section .text\n"
                               "[12] T\n"
                               "[13] T 0x10 gr\xc3\xbc\xc3\x9f section .text  x.c\n";
    const QList<TModuleEntryPoint> points = ObjfileEntryPoints(listing);
    QStringList got;
    for (const TModuleEntryPoint& p : points) got << QStringLiteral("%1@%2").arg(p.Name).arg(p.Address, 0, 16);
    EXPECT_EQ(got, (QStringList{QStringLiteral("_init@7ffff7fbc000"), QStringLiteral("plug_value@7ffff7fbc0f9"),
                                QStringLiteral("gr\u00fc\u00df@10")}));
    EXPECT_TRUE(ObjfileEntryPoints(QByteArray()).isEmpty());
}

TEST(LinuxModuleSymbols, CompileUnitsAreTheModulesSourcesWithoutHeaders)
{
    // The other object file comes first, so units must be picked by path and not by position. Of
    // the four sources of the program, stdio.h and table.inc are left out, so an .inc file counts
    // as a header here.
    const QList<TGDBObjfileSources> objfiles = {
        {QStringLiteral("/usr/lib/debug/.build-id/7e/bc.debug"), {QStringLiteral("./elf/rtld.c")}},
        {QStringLiteral("/opt/my app/d\u00e9mo"),
         {QStringLiteral("/src/d\u00e9mo.c"), QStringLiteral("/usr/include/stdio.h"), QStringLiteral("/src/part.cpp"),
          QStringLiteral("/src/table.inc")}},
    };
    const QList<TModuleCompUnit> units = ModuleCompUnits(objfiles, QStringLiteral("/opt/my app/d\u00e9mo"));
    ASSERT_EQ(units.size(), 2);
    // The unit is named by the bare file name, while Files keeps the full source path.
    EXPECT_EQ(units[0].Name, QStringLiteral("d\u00e9mo.c"));
    EXPECT_EQ(units[0].Files, QStringList{QStringLiteral("/src/d\u00e9mo.c")});
    EXPECT_EQ(units[1].Name, QStringLiteral("part.cpp"));
    EXPECT_TRUE(ModuleCompUnits(objfiles, QStringLiteral("/opt/other")).isEmpty());
    EXPECT_TRUE(ModuleCompUnits(objfiles, QString()).isEmpty());
}

TEST(LinuxModuleSymbols, QualifiedNamesAreCutOutsideTemplatesAndParameters)
{
    // The third name has four "::" but is cut at two of them, since the others lie inside the
    // angle brackets and the parameter list. A name without a cut, even an empty one, still gives
    // one part.
    const struct {
        const char* name;
        QStringList parts;
    } cases[] = {
        {"main()", {QStringLiteral("main()")}},
        {"geo::Point::len() const", {QStringLiteral("geo"), QStringLiteral("Point"), QStringLiteral("len() const")}},
        {"a::B<c::d>::f(x::y)", {QStringLiteral("a"), QStringLiteral("B<c::d>"), QStringLiteral("f(x::y)")}},
        {"v", {QStringLiteral("v")}},
        {"", {QString()}},
    };
    for (const auto& c : cases) EXPECT_EQ(QualifiedNameParts(QString::fromUtf8(c.name)), c.parts) << c.name;
}

TEST(LinuxModuleSymbols, TheScopeTreeFollowsTheQualifiedNamesPerObjectFile)
{
    // Four object files give two roots. The C library's source is listed under its separate debug
    // file, yet the root is named libc.so.6; empty.so has a source but no symbol, so it gets no
    // root.
    const QList<TGDBObjfileSources> objfiles = {
        {QStringLiteral("/opt/app/d\u00e9mo"), {QStringLiteral("/src/s.cpp")}},
        {QStringLiteral("/usr/lib/debug/.build-id/7e/bc.debug"), {QStringLiteral("./csu/init.c")}},
        {QStringLiteral("/lib/x86_64-linux-gnu/libc.so.6"), {}},
        {QStringLiteral("/opt/app/empty.so"), {QStringLiteral("/src/e.c")}},
    };
    auto sym = [](const char* Name, const char* Type, const char* File, int Line) {
        return TGDBDebugSymbol{QString::fromUtf8(Name), QString::fromUtf8(Type), QString::fromUtf8(File), Line};
    };
    TGDBDebugSymbols symbols;
    // The first parameter decides what a scope is: len and move take a pointer to geo::Point,
    // which makes it a class, while area takes an int and leaves geo a namespace. The function
    // lost is dropped, as no object file lists its source.
    symbols.Functions = {sym("geo::Point::len() const", "int (const geo::Point * const)", "/src/s.cpp", 7),
                         sym("geo::Point::move(int)", "void (geo::Point * const, int)", "/src/s.cpp", 8),
                         sym("geo::area(int, int)", "int (int, int)", "/src/s.cpp", 14),
                         sym("main()", "int (void)", "/src/s.cpp", 20),
                         sym("__libc_init_first", "void (int, char **, char **)", "./csu/init.c", 40),
                         sym("lost", "void (void)", "/src/unknown.c", 1)};
    symbols.Variables = {sym("geo::Point::count", "int", "/src/s.cpp", 12),
                         sym("geo::inner::depth", "int", "/src/s.cpp", 16)};
    symbols.Types = {sym("geo", "", "/src/s.cpp", 4),
                     sym("geo::Point", "", "/src/s.cpp", 5),
                     sym("geo::Point::Axis", "", "/src/s.cpp", 10),
                     sym("geo::Meters", "", "/src/s.cpp", 13),
                     sym("geo::inner", "", "/src/s.cpp", 15),
                     sym("int", "", "/src/s.cpp", 0),
                     sym("only::T", "", "/src/s.cpp", 30),
                     sym("only", "", "/src/s.cpp", 29)};
    const auto roots = DebugScopes(symbols, objfiles);
    ASSERT_EQ(roots.size(), 2u);
    const TDebugScope& app = *roots[0];
    EXPECT_EQ(app.Name, QStringLiteral("d\u00e9mo"));
    EXPECT_EQ(roots[1]->Name, QStringLiteral("libc.so.6")); // the separate debug file's owner
    EXPECT_EQ(roots[1]->Members[2], QStringList{QStringLiteral("__libc_init_first")});
    EXPECT_EQ(app.Members[2], QStringList{QStringLiteral("main()")});
    EXPECT_TRUE(app.Members[5].isEmpty())
        << qPrintable(app.Members[5].join(QLatin1Char(','))); // no base types, no namespaces
    ASSERT_EQ(app.Namespaces.size(), 2u);
    const TDebugScope& geo = *app.Namespaces[0];
    EXPECT_EQ(geo.Name, QStringLiteral("geo"));
    EXPECT_FALSE(geo.IsBrowsableClass());
    EXPECT_EQ(geo.Members[2], QStringList{QStringLiteral("area(int, int)")});
    EXPECT_EQ(geo.Members[5], QStringList{QStringLiteral("Meters")});
    ASSERT_EQ(geo.Classes.size(), 1u);
    const TDebugScope& point = *geo.Classes[0];
    EXPECT_TRUE(point.IsBrowsableClass());
    // Owner is a plain pointer back to the enclosing scope, valid as long as roots holds the tree.
    EXPECT_EQ(point.Owner, &geo);
    EXPECT_EQ(point.Members[2], (QStringList{QStringLiteral("len() const"), QStringLiteral("move(int)")}));
    ASSERT_EQ(point.MethodSources.size(), 2);
    EXPECT_EQ(point.MethodSources[1], qMakePair(QStringLiteral("/src/s.cpp"), 8));
    EXPECT_EQ(point.Members[3], QStringList{QStringLiteral("count")});
    EXPECT_EQ(point.Members[5], QStringList{QStringLiteral("Axis")});
    ASSERT_EQ(geo.Namespaces.size(), 1u);
    EXPECT_EQ(geo.Namespaces[0]->Members[3], QStringList{QStringLiteral("depth")});
    // A namespace that holds only types is a scope, not a type.
    EXPECT_EQ(app.Namespaces[1]->Name, QStringLiteral("only"));
    EXPECT_EQ(app.Namespaces[1]->Members[5], QStringList{QStringLiteral("T")});
    EXPECT_TRUE(DebugScopes({}, objfiles).empty());
}
