// The 64-bit iOS device debugger: values, registration, process and thread kinds.
#include "ios64debugview/IOS64Debugger.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Opens two protected getters to the test; the run-parameters one is inherited from TIOSDebugger,
// so the test also covers the family's version.
class TIOS64Values : public TIOS64Debugger {
public:
    using TIOS64Debugger::DoGetDefaultLauncher;
    using TIOS64Debugger::DoGetSupportedRunParametersCommands;
};
} // namespace

TEST(IOS64, ValuesAndRegistration)
{
    TIOS64Values d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelIOS64DeviceDebugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinIOS64Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqios64"));
    EXPECT_EQ(d.GetDebugAs(), 8);
    EXPECT_EQ(d.GetSupportedProcessTypes(), 1024u);
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("lldb.exe"));
    // The same 0x07 as on 32-bit devices, since both debuggers share the family's set.
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x07u);
    TIOS64Process p(&d);
    EXPECT_EQ(p.Kind().ProcType, 10);
    // The address form and thread type differ from the 32-bit process, which has 1 and 6.
    EXPECT_EQ(p.Kind().AddrForm, 3u);
    EXPECT_EQ(p.Kind().ThreadType, 8u);
    EXPECT_EQ(p.GetLLDBOption(), QStringLiteral("-a arm64 -n"));
    TIOS64Thread t(1, &p);
    EXPECT_EQ(t.ClassNameOffset, -152);
    EXPECT_EQ(t.ParentOffset, -136);
    EXPECT_EQ(t.MessageOffset, 16);

    // The registered debugger is a second object beside the local d, built by the factory given to
    // IDERegister. Instance is asked only after the main-form event.
    kx::setKnownPlatforms({QStringLiteral("iOSDevice64")});
    IOS64Debug::IDERegister();
    kx::fireMainFormCreated();
    ASSERT_NE(IOS64Debug::Instance(), nullptr);
    kx::mainFormDestroyed();
    const QList<TExceptionRange> list =
        FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("iOS64Exceptions"));
    // One entry fewer than the 32-bit list, which asks PosixExceptionList for the extra one.
    EXPECT_EQ(list.size(), 31);
    // The title is the debugger's own display name for its exception type, so this shows that
    // registration carried it into the global options.
    EXPECT_EQ(FGlobalDbkDebuggerOptions.ExceptionLists.Title(QStringLiteral("iOS64Exceptions")),
              QStringLiteral("64-bit iOS Exceptions and Signals"));
    IOS64Debug::finalization();
    // Finalization drops the startup object, so Instance is back to null and IDERegister could run
    // again.
    EXPECT_EQ(IOS64Debug::Instance(), nullptr);
}
