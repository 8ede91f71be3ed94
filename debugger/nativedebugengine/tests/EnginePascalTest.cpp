// The Pascal paths of a live gdb session on a program built with fpc -g:
// the entry breakpoint when the kernel knows the entry point, the run-time
// hook with its length-prefixed name, Pascal frame headers, and the Pascal
// form of a watch.
#include "EngineDebugSupport.h"

using namespace enginedebug;
using namespace tooltruths;

namespace {

class EnginePascal : public DebugFixture {};

TEST_P(EnginePascal, EntryHookHeadersAndWatch)
{
    const QString program = Debuggee(QStringLiteral("exchook"));
    if (!QFile::exists(program)) GTEST_SKIP() << "fpc is not installed: no Pascal debuggee";
    const QString file = QStringLiteral("exchook.pas");
    Create(program, QString(), glPascal);
    ASSERT_TRUE(FSession);
    // This machine's kernel gives the debugger no hardware watchpoints.
    QString token;
    Impl()->ProcessAsyncRequest(
        Impl()->Command().CreateGDBSetCommand(token, QStringLiteral("can-use-hw-watchpoints"), QStringLiteral("0")));

    // The kernel knows the entry point (a relayed kernel learns it from the
    // agent): a temporary breakpoint there, never a "main" lookup.
    const std::uint64_t entry = EntryPoint(program);
    ASSERT_NE(entry, 0u);
    Impl()->SetKernelEntryPoint(entry);
    FSession->RunToEntryPoint();
    ASSERT_TRUE(WaitPaused(1)) << Calls().toStdString();
    EXPECT_EQ(FSession->GetSuspendedLocation().Address, entry);

    // The hook: kind, object, the length-prefixed name, the address.
    FSession->SetOsException(QStringLiteral("SIGUSR1"), false, true);
    // "--start" of the run adds the front end's own stop at main on the way.
    int pauses = 1;
    while (FListener->Exceptions.isEmpty() && pauses < 3) {
        FSession->Resume();
        ASSERT_TRUE(WaitPaused(++pauses)) << Calls().toStdString();
    }
    ASSERT_EQ(FListener->Exceptions.size(), 1);
    const TGDBException e = FListener->Exceptions[0];
    EXPECT_EQ(e.Name, QStringLiteral("EPascalError"));
    EXPECT_EQ(e.Kind, 5);
    const std::uint64_t counter = SymbolAddress(program, QStringLiteral("U_$P$EXCHOOK_$$_COUNTER"));
    EXPECT_EQ(e.EObject, counter);
    EXPECT_EQ(e.Location.Address, SymbolAddress(program, QStringLiteral("U_$P$EXCHOOK_$$_ERRORNAME")));

    // Pascal frame headers: the name and the argument values.
    IPtr<IGDBThread> t = Current();
    ASSERT_GE(t->GetCallCount(), 3);
    EXPECT_TRUE(t->GetCallHeader(1).startsWith(QLatin1String("DBGEXCNOTIFY(5,"))) << t->GetCallHeader(1).toStdString();
    EXPECT_EQ(t->GetCallHeader(2), QStringLiteral("RAISE(5)"));
    EXPECT_EQ(t->GetCallLocation(2).Line, Line(file, "DbgExcNotify(Code,"));
    EXPECT_EQ(t->GetCallHeader(3), QStringLiteral("main"));

    // A watch in the Pascal form stops where the counter changes.
    IPtr<TRecordingOwner> watch(new TRecordingOwner);
    FSession->CreateWatchBreakpoint(counter, false, true, IPtr<IGDBBreakpointListener>(watch.get()));
    ASSERT_EQ(watch->Verifications.size(), 1);
    EXPECT_TRUE(watch->Verifications[0].Valid);
    FSession->Resume();
    ASSERT_TRUE(WaitPaused(++pauses)) << Calls().toStdString();
    EXPECT_GE(FSession->GetSuspendedLocation().Line, Line(file, "HOOK_LINE"));
    EXPECT_LE(FSession->GetSuspendedLocation().Line, Line(file, "HOOK_LINE") + 1);
    QString result, type;
    bool canModify = false;
    EXPECT_EQ(Current()->Evaluate(QStringLiteral("COUNTER"), 1, result, canModify, type), ercOk);
    EXPECT_EQ(result, QStringLiteral("6"));
    FSession->Terminate();
    ASSERT_TRUE(WaitExited());
}

INSTANTIATE_TEST_SUITE_P(Fronts, EnginePascal, ::testing::Values(kFronts[0]), FrontName);

} // namespace
