// The 32-bit iOS device debugger: values, registration, process and thread
// kinds, and the messages of a restarted start.
#include "ios32debugview/IOSDebugger.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"

#include "kxtest/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
// The using declarations make protected getters public, so the test can call them without a public
// wrapper.
class TIOS32Values : public TIOS32Debugger {
public:
    using TIOS32Debugger::DoGetAddModuleFilter;
    using TIOS32Debugger::DoGetDefaultLauncher;
    using TIOS32Debugger::DoGetSupportedAttachCommands;
    using TIOS32Debugger::DoGetSupportedLoadProcessCommands;
    using TIOS32Debugger::DoGetSupportedRunParametersCommands;
};
class TIOS32TestProcess : public TIOS32Process {
public:
    using TIOS32Process::EngineTarget;
    using TIOS32Process::TIOS32Process;
};
} // namespace

TEST(IOS32, Values)
{
    // The debugger is built directly, without IDERegister, so these checks do not depend on the
    // startup events.
    TIOS32Values d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelIOS32DeviceDebugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinIOS32Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqios32"));
    EXPECT_EQ(d.GetDebugAs(), 6);
    EXPECT_EQ(d.GetSupportedProcessTypes(), 256u);
    EXPECT_EQ(d.GetOsExceptionType(), QStringLiteral("iOS32Exceptions"));
    EXPECT_EQ(d.GetOsExceptionTypeDisplayName(), QStringLiteral("32-bit iOS Exceptions and Signals"));
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("gdb.exe"));
    EXPECT_EQ(d.DoGetAddModuleFilter(), QStringLiteral("iOS Modules (*.dylib)|*.dylib"));
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x07u);
    // 0x3FFF without bit 9 is the inherited set. Masking out 0x201F and adding bit 9 gives 0x1FE0.
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), ((0x3FFFu & ~(1u << 9)) & ~0x201Fu) | (1u << 9));
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0u);

    TIOS32TestProcess p(&d);
    // The supported process types are a mask over this number: 1 << 8 is the 256 checked above. A
    // change to one needs the same change to the other.
    EXPECT_EQ(p.Kind().ProcType, 8);
    EXPECT_EQ(p.Kind().DebugAs, 6);
    EXPECT_EQ(p.Kind().AddrForm, 1u);
    EXPECT_EQ(p.Kind().ThreadType, 6u);
    EXPECT_TRUE(p.GetLLDBOption().isEmpty());
    // Starts at a value that neither branch of EngineTarget assigns, so the check below proves
    // that the call wrote it.
    TGDBCPU cpu = gcAMD64;
    QString platform;
    p.EngineTarget(6, cpu, platform);
    EXPECT_EQ(cpu, gcARM32);
    EXPECT_EQ(platform, QStringLiteral("iOSDevice32"));
    // The same 32-bit process answers ARM64 here, because the method looks at its argument and not
    // at Kind().
    p.EngineTarget(8, cpu, platform);
    EXPECT_EQ(cpu, gcARM64);
    EXPECT_EQ(platform, QStringLiteral("iOSDevice64"));
    TIOS32Thread t(1, &p);
    EXPECT_EQ(t.ClassNameOffset, -76);
    EXPECT_EQ(t.ParentOffset, -68);
    EXPECT_EQ(t.MessageOffset, 8);
}

TEST(IOS32, RegistersWithTheBadAccessList)
{
    // The order matters: the platform is made known, the package registers, and the main-form
    // event comes before Instance is asked for the debugger.
    kx::setKnownPlatforms({QStringLiteral("iOSDevice32")});
    IOS32Debug::IDERegister();
    kx::fireMainFormCreated();
    TDebugger* d = IOS32Debug::Instance();
    ASSERT_NE(d, nullptr);
    kx::mainFormDestroyed();
    // The list is read after the main form is gone, so this also checks that the registered
    // exceptions outlast it.
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("iOS32Exceptions"));
    // An assertion, not an expectation, because last() and list[1] below need a filled list.
    ASSERT_EQ(list.size(), 32);
    EXPECT_EQ(list.last().Name, QStringLiteral("EXC_BAD_ACCESS"));
    EXPECT_TRUE(list[1].DebuggerOwned);
    IOS32Debug::finalization();
    // Here d serves only as a key to look up; it must not be dereferenced once finalization has
    // run.
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 0);
}

TEST(IOS32, ARestartedStartPostsAMessageInsteadOfTheStop)
{
    TIOS32Debugger d;
    QList<std::int32_t> messages;
    // The handler holds a reference to the local messages list, so it is removed at the end of the
    // test.
    const int h = DebugMgr().DebugMessage.Add([&](std::int32_t m, TProcess*) { messages << m; });
    struct Case {
        bool pending, second;
        std::int32_t message;
    };
    // The three expected numbers differ, so a message left in the list by an earlier round cannot
    // satisfy a later one.
    for (const Case c : {Case{true, true, 9}, Case{true, false, 8}, Case{false, false, 10}}) {
        auto* p = dynamic_cast<TIOSProcess*>(d.NewProcess());
        ASSERT_NE(p, nullptr);
        p->PendingRun = c.pending;
        p->PendingRunSecond = c.second;
        // Pausing before the restart gives Started a held stop for thread 1 that it could replay;
        // the FindThread check below shows that it does not.
        p->ProcessPaused(1); // held
        p->ProcessRestart();
        p->Started();
        EXPECT_FALSE(p->PendingRun);
        EXPECT_EQ(p->FindThread(1), nullptr); // the held stop is not replayed
        // The message is posted rather than sent at once, so the event loop has to turn before the
        // handler sees it.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), c.message);
        // Each round reports its process gone and then releases it, so the next one starts with a
        // fresh process.
        DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
    }
    DebugMgr().DebugMessage.Remove(h);
}
