// The Android debugger: values, registration, process and thread kinds,
// the local front end's path, and a launcher that does not exist.
#include "androiddebugview/AndroidDebugger.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Makes protected overrides of the debugger public so that the test can call them directly.
class TAndroidValues : public TAndroidDebugger {
public:
    using TAndroidDebugger::DoGetAddModuleFilter;
    using TAndroidDebugger::DoGetDefaultLauncher;
    using TAndroidDebugger::DoGetSupportedAttachCommands;
    using TAndroidDebugger::DoGetSupportedLoadProcessCommands;
    using TAndroidDebugger::DoGetSupportedRunParametersCommands;
};
} // namespace

TEST(Android, ValuesAndRegistration)
{
    TAndroidValues d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelAndroidDebugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinAndroidDebugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqandroid"));
    EXPECT_EQ(d.GetDebugAs(), 7);
    // 512 is 1 << 9, the bit of process type 9 that Kind reports below.
    EXPECT_EQ(d.GetSupportedProcessTypes(), 512u);
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("gdb.exe"));
    EXPECT_TRUE(d.DoGetAddModuleFilter().endsWith(QLatin1String("|*.so")));
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x07u);
    // Bits 0 to 13, without bit 9 and without the seven bits that the Android override drops. Bit
    // 9 is in both masks, so the result is 0x181F.
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), (0x3FFFu & ~(1u << 9)) & ~0x27E0u);
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0u);
    TAndroidProcess p(&d);
    EXPECT_EQ(p.Kind().ProcType, 9);
    EXPECT_EQ(p.Kind().DebugAs, 7);
    EXPECT_EQ(p.Kind().AddrForm, 1u);
    EXPECT_EQ(p.Kind().ThreadType, 7u);
    p.ProcessRestart(); // nothing here
    EXPECT_FALSE(p.IsRestarted());
    TAndroidThread t(1, &p);
    EXPECT_EQ(t.ClassNameOffset, -76);
    EXPECT_EQ(t.MessageOffset, 8);

    // The platform is made known before registering, and the instance is looked up only after the
    // main form event has fired.
    kx::setKnownPlatforms({QStringLiteral("Android")});
    AndroidDebug::IDERegister();
    kx::fireMainFormCreated();
    ASSERT_NE(AndroidDebug::Instance(), nullptr);
    kx::mainFormDestroyed();
    // The exception list is still there once the main form has gone.
    EXPECT_EQ(FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("AndroidExceptions")).size(), 31);
    // The registration is global, so it is dropped here to leave later tests an unregistered
    // start.
    AndroidDebug::finalization();
}

TEST(Android, FrontEndAndAMissingLauncher)
{
    ::setenv("KPX", "/opt/kpx", 1);
    EXPECT_EQ(TAndroidProcess::FrontEndPath(), QStringLiteral("/opt/kpx/bin/androidgdb.exe"));
    ::setenv("KPX", "/opt/kpx/", 1);
    EXPECT_EQ(TAndroidProcess::FrontEndPath(), QStringLiteral("/opt/kpx/bin/androidgdb.exe"));
    ::unsetenv("KPX");
    // Only the end of the path is checked, because the directory depends on where the test program
    // lies.
    EXPECT_TRUE(TAndroidProcess::FrontEndPath().endsWith(QLatin1String("/androidgdb.exe")));

    // A launcher that does not exist: the factory's error reaches the host,
    // and no session is kept.
    TAndroidDebugger d;
    auto* p = dynamic_cast<TAndroidProcess*>(d.NewProcess());
    ASSERT_NE(p, nullptr);
    // A launcher is given, so StartSession goes straight to the process manager and needs neither
    // project nor profile.
    EXPECT_ANY_THROW(p->CreateProcess(0, QStringLiteral("/tmp/app"), QStringLiteral("/nonexistent/androidgdb.exe"),
                                      QString(), {}, QStringLiteral("/tmp"), 7));
    EXPECT_EQ(p->GDBProcess(), nullptr);
    // The process is first reported gone and then released by the manager; the test doesn't delete
    // it itself.
    DebuggerKernel()->ntfyProcGone(p);
    DebugMgr().ReleaseGoneProcesses();
}
