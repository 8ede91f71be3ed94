// The 64-bit macOS debugger: its values, its registration for the iOS
// simulator alone, and its process and thread kinds.
#include "mac64debugview/MacOSX64Debugger.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Opens protected getters to the test without changing what they answer.
class TMacValues : public TMacOSX64Debugger {
public:
    using TMacOSX64Debugger::DoCanNativeDetach;
    using TMacOSX64Debugger::DoGetAddModuleFilter;
    using TMacOSX64Debugger::DoGetCanLaunchOnWindows;
    using TMacOSX64Debugger::DoGetDefaultLauncher;
    using TMacOSX64Debugger::DoGetSupportedAttachCommands;
    using TMacOSX64Debugger::DoGetSupportedLoadProcessCommands;
    using TMacOSX64Debugger::DoGetSupportedRunParametersCommands;
};
// EngineTarget is protected in the real class, and the inherited constructor lets the test build a
// process without going through NewProcess.
class TMacProcess : public TMacOSX64Process {
public:
    using TMacOSX64Process::EngineTarget;
    using TMacOSX64Process::TMacOSX64Process;
};
} // namespace

TEST(Mac64, Values)
{
    TMacValues d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelOSX64Debugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinOSX64Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqmacos64"));
    EXPECT_EQ(d.GetDebugAs(), 10);
    EXPECT_EQ(d.GetSupportedProcessTypes(), 4096u);
    EXPECT_EQ(d.GetOsExceptionType(), QStringLiteral("macOS64MachExceptions"));
    EXPECT_EQ(d.GetOsExceptionTypeDisplayName(), QStringLiteral("64-bit macOS Mach Exceptions and Signals"));
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("/usr/X11/bin/xterm -e \"%debuggee%\""));
    EXPECT_EQ(d.DoGetAddModuleFilter(), QStringLiteral("macOS Modules (*.dylib)|*.dylib"));
    EXPECT_TRUE(d.DoCanNativeDetach());
    EXPECT_FALSE(d.DoGetCanLaunchOnWindows());
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x0Fu);
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), ((0x3FFFu & ~(1u << 9)) & ~0x201Fu) | (1u << 9));
    // The attach commands lose bits 0 to 3 of the Linux set, which leaves none. The 32-bit
    // debugger keeps 0x0E.
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0u);

    // Built on the stack after the debugger it points to, so it is also destroyed before it.
    TMacProcess p(&d);
    const TLinuxProcessKind k = p.Kind();
    EXPECT_EQ(k.ProcType, 12);
    EXPECT_EQ(k.DebugAs, 10);
    EXPECT_EQ(k.AddrForm, 3u);
    EXPECT_EQ(k.ThreadType, 10u);
    // Starts as a value that EngineTarget never gives, so the check shows that the call wrote it.
    TGDBCPU cpu = gcARM32;
    QString platform;
    p.EngineTarget(10, cpu, platform);
    EXPECT_EQ(cpu, gcAMD64);
    EXPECT_EQ(platform, QStringLiteral("OSX64"));
    // 4 is what the 32-bit debugger answers for GetDebugAs, and it takes the other branch.
    p.EngineTarget(4, cpu, platform);
    EXPECT_EQ(cpu, gcIA32);
    EXPECT_EQ(platform, QStringLiteral("OSX32"));
    TMacOSX64Thread t(1, &p);
    // This offset and the next come from the 64-bit Linux thread, as the macOS constructor sets
    // only MessageOffset.
    EXPECT_EQ(t.ClassNameOffset, -136);
    EXPECT_EQ(t.ParentOffset, -120);
    EXPECT_EQ(t.MessageOffset, 8);
}

TEST(Mac64, RegistersForTheSimulatorAloneOnce)
{
    // Neither of the debugger's two platforms is known at first, so the main form's creation must
    // leave Instance() null although IDERegister has run.
    kx::setKnownPlatforms({QStringLiteral("Win64")});
    Mac64Debug::IDERegister();
    kx::fireMainFormCreated();
    EXPECT_EQ(Mac64Debug::Instance(), nullptr);
    kx::mainFormDestroyed();
    // "iOSSimulator64" is no standard platform: known only once added.
    ASSERT_TRUE(PlatformManager().Add(IPtr<IOTAPlatform>(new TBasePlatform(
        QStringLiteral("iOSSimulator64"), QStringLiteral("iOS Simulator 64-bit"), QStringLiteral("/"), 0))));
    // The same registration is tried again with each new main form, so the platform added in
    // between is now found without a second IDERegister.
    kx::fireMainFormCreated();
    TDebugger* d = Mac64Debug::Instance();
    ASSERT_NE(d, nullptr);
    kx::mainFormDestroyed();
    // Another round must neither replace the debugger nor list it a second time, hence the same
    // pointer and a count of 1.
    kx::fireMainFormCreated();
    EXPECT_EQ(Mac64Debug::Instance(), d);
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 1);
    kx::mainFormDestroyed();
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("macOS64MachExceptions"));
    ASSERT_EQ(list.size(), 31);
    // In this list the index is the signal number less one: SIGINT is 2 and SIGTRAP is 5.
    EXPECT_FALSE(list[1].DebuggerOwned); // SIGINT is the program's here
    EXPECT_TRUE(list[4].DebuggerOwned);  // SIGTRAP
    // Asserted first because the next check reads through the pointer that Find returns.
    ASSERT_NE(FGlobalDbkDebuggerOptions.ExceptionLists.Find(QStringLiteral("macOS64MachExceptions")), nullptr);
    EXPECT_FALSE(FGlobalDbkDebuggerOptions.ExceptionLists.Find(QStringLiteral("macOS64MachExceptions"))->Flag);
    Mac64Debug::finalization();
    // Here d serves only as a value to look for. The object behind it is no longer touched after
    // finalization.
    EXPECT_EQ(DebugMgr().Debuggers().count(d), 0);
    // The platform manager is global, so the added platform is taken out again for the tests that
    // run later.
    PlatformManager().Remove(QStringLiteral("iOSSimulator64"));
}
