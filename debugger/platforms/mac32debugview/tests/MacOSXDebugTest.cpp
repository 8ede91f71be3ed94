// The 32-bit macOS debugger over a stand-in of the host's kernel client:
// values, registration, Mach exception filtering, language-exception
// events and exception messages.
#include "mac32debugview/MacOSXDebug.h"
#include "hostcore/HostEvents.h"
#include "hostdebugkernel/Dbkdebugconsts.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdesign/PlatformAPI.h"
#include "linuxdebugview/TargetTables.h"

#include "kxtest/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// The using-declarations make protected getters of the debugger public, so the tests can call them
// directly. Nothing is overridden, so the values checked are the real class's own.
class TMac32Values : public TMacOSX32Debugger {
public:
    using TMacOSX32Debugger::DoGetDefaultLauncher;
    using TMacOSX32Debugger::DoGetSupportedAttachCommands;
    using TMacOSX32Debugger::DoGetSupportedLoadProcessCommands;
    using TMacOSX32Debugger::DoGetSupportedRunParametersCommands;
};

class TMac32Process : public TMacOSX32Process {
public:
    using TMacOSX32Process::TMacOSX32Process;
    // Public so that tests can preset its Memory and SourceAddresses, and read back the requests
    // it records in Calls.
    IPtr<TMacKernelProc> Kernel{new TMacKernelProc};

protected:
    // Puts the recording kernel in place of a real one. The cast picks the IDbkProc base
    // explicitly before the pointer is wrapped.
    IPtr<IDbkProc> DoGetDbkProc() override { return IPtr<IDbkProc>(static_cast<IDbkProc*>(Kernel.get())); }
};

class TMac32Debugger : public TMacOSX32Debugger {
protected:
    // Makes NewProcess build a TMac32Process. Without this override the dynamic_cast in SetUp
    // would give null and every fixture test would stop there.
    TProcessClass DoGetProcessClass() override
    {
        return [](TDebugger* d) -> TProcess* { return new TMac32Process(d); };
    }
};

class Mac32 : public ::testing::Test {
protected:
    // Builds the state in a fixed order: exception list, process, thread, then SetExceptOption.
    // The last step must leave XEvCallbacks set in the kernel, because occur() plays its events
    // through the process's event breakpoint.
    void SetUp() override
    {
        FGlobalDbkDebuggerOptions.AddDefaultExceptions(debugger.GetOsExceptionType(),
                                                       debugger.GetOsExceptionTypeDisplayName(),
                                                       PosixExceptionList(false, false), false);
        process = dynamic_cast<TMac32Process*>(debugger.NewProcess());
        ASSERT_NE(process, nullptr);
        ASSERT_TRUE(process->GetDbkProc());
        thread = dynamic_cast<TMacOSX32Thread*>(DebuggerKernel()->ntfyNewThread(process, 1));
        ASSERT_NE(thread, nullptr);
        // The kernel side of the thread is put in by hand, as ntfyNewThread got only the process
        // and the id 1.
        thread->DbkThread = IPtr<IDbkThread>(static_cast<IDbkThread*>(kernelThread.get()));
        process->SetExceptOption();
        ASSERT_TRUE(process->Kernel->XEvCallbacks);
    }
    void TearDown() override
    {
        // The process is first reported gone and only then released. The fixture holds it as a
        // plain pointer and never deletes it itself.
        DebuggerKernel()->ntfyProcGone(process);
        DebugMgr().ReleaseGoneProcesses();
    }
    // A language-exception event of that type for thread 1.
    std::int32_t occur(std::int32_t Type, std::uint32_t Lang, const QString& Name, std::uint32_t Object = 0x5000)
    {
        TDbkExceptionEvent& e = process->Kernel->XEv->Event;
        // Clears the event first, so that no word or name from an earlier occur() call in the same
        // test leaks into this one.
        e = {};
        e.NotificationType = Type;
        e.Words[0] = Lang;
        e.Words[1] = 1; // handler address, 32-bit form
        e.Words[2] = 0x2000;
        e.Words[5] = 1; // object address
        e.Words[6] = Object;
        e.Name = Name;
        // Starts at -1, a value no test expects, so that an answer of 0 or 1 shows that whenOccurs
        // really wrote it.
        std::int32_t stop = -1;
        process->XEvBreakpoint()->whenOccurs(nullptr, kernelThread.get(), stop);
        return stop;
    }

    TMac32Debugger debugger;
    TMac32Process* process = nullptr;
    TMacOSX32Thread* thread = nullptr;
    IPtr<TMacKernelThread> kernelThread{new TMacKernelThread};
};
} // namespace

TEST(Mac32Tables, ValuesAndRegistration)
{
    TMac32Values d;
    EXPECT_EQ(d.GetDebuggerName(), QStringLiteral("VantrelOSX32Debugger"));
    EXPECT_EQ(d.GetDisplayableDebuggerName(), sBuiltinOSX32Debugger);
    EXPECT_EQ(d.GetCommandLineSwitch(), QStringLiteral("vnqmacos32"));
    EXPECT_EQ(d.GetDebugAs(), 4);
    EXPECT_EQ(d.GetSupportedProcessTypes(), 64u);
    EXPECT_EQ(d.DoGetDefaultLauncher(), QStringLiteral("/usr/X11/bin/xterm -e \"%debuggee%\""));
    EXPECT_EQ(d.DoGetSupportedRunParametersCommands(), 0x0Fu);
    // Worked out: 0x3FFF without bit 9 is 0x3DFF, taking away bits 0 to 4 and 13 leaves 0x1DE0,
    // and putting bit 9 back gives 0x1FE0.
    EXPECT_EQ(d.DoGetSupportedLoadProcessCommands(), ((0x3FFFu & ~(1u << 9)) & ~0x201Fu) | (1u << 9));
    EXPECT_EQ(d.DoGetSupportedAttachCommands(), 0x0Eu);

    // With "iOSSimulator" as the one known platform, the main form's creation must still produce a
    // debugger instance.
    kx::setKnownPlatforms({QStringLiteral("iOSSimulator")});
    MacOSXDebug::IDERegister();
    kx::fireMainFormCreated();
    ASSERT_NE(MacOSXDebug::Instance(), nullptr);
    kx::mainFormDestroyed();
    EXPECT_EQ(FGlobalDbkDebuggerOptions.ExceptionLists.GetListForItem(QStringLiteral("macOS32MachExceptions")).size(),
              31);
    MacOSXDebug::finalization();
    EXPECT_EQ(MacOSXDebug::Instance(), nullptr);
}

TEST_F(Mac32, MachCodesAndTheOwnedEntry)
{
    // Two entries cover code 11: the first (owned) sets the kernel option and ends the scan.
    QList<TExceptionRange> list = PosixExceptionList(false, false);
    TExceptionRange wide;
    wide.Name = QStringLiteral("ANYTHING");
    wide.FirstCode = 1;
    wide.LastCode = 40;
    wide.Stop = false;
    // The wide range 1 to 40 has to come before the SIGSEGV entry, so that code 11 meets it first
    // and the scan order shows in the result.
    list.prepend(wide);
    FGlobalDbkDebuggerOptions.ExceptionLists.SetList(debugger.GetOsExceptionType(), list);
    EXPECT_EQ(thread->HandleNtfy1stChanceException(11), 1); // ANYTHING then SIGSEGV: the scan goes on
    EXPECT_EQ(thread->ExceptionDisplayText, QStringLiteral("SIGSEGV"));
    // The name of a Mach exception is its code as text, while the matched range's name goes to
    // ExceptionDisplayText.
    EXPECT_EQ(thread->GetExceptionName(), QStringLiteral("11"));
    EXPECT_TRUE(process->Kernel->Calls.filter(QStringLiteral("setOpt")).isEmpty());
    // Only the ownership changes between the two runs, so the different answer, text and kernel
    // option all come from it.
    list[0].DebuggerOwned = true;
    FGlobalDbkDebuggerOptions.ExceptionLists.SetList(debugger.GetOsExceptionType(), list);
    // Cleared by hand so that the second call does not see whatever the first one left in the
    // flag.
    thread->OsException = false;
    EXPECT_EQ(thread->HandleNtfy1stChanceException(11), 0);
    EXPECT_EQ(thread->ExceptionDisplayText, QStringLiteral("ANYTHING"));
    // Compares all setOpt calls recorded so far, so the owned match must have made exactly one.
    EXPECT_EQ(process->Kernel->Calls.filter(QStringLiteral("setOpt")), QStringList{QStringLiteral("setOpt 7 -1")});
    FGlobalDbkDebuggerOptions.ExceptionLists.SetList(debugger.GetOsExceptionType(), PosixExceptionList(false, false));
    // The default list is back, so the 0 expected next comes from the suppression and not from an
    // owned entry.
    process->SuppressStops = true;
    EXPECT_EQ(thread->HandleNtfy1stChanceException(11), 0);
}

TEST_F(Mac32, LanguageExceptionEvents)
{
    // Other languages are not ours.
    EXPECT_EQ(occur(7, 3, QStringLiteral("EFoo")), 0);
    EXPECT_NE(thread->GetExceptionName(), QStringLiteral("EFoo"));
    // Type 7 always asks, type 3 only with the switch on and no suppression.
    EXPECT_EQ(occur(7, 1, QStringLiteral("EFoo")), 1);
    EXPECT_EQ(thread->GetExceptionName(), QStringLiteral("EFoo"));
    process->SuppressStops = true;
    EXPECT_EQ(occur(3, 1, QStringLiteral("EBar")), 0);
    EXPECT_EQ(occur(7, 1, QStringLiteral("EBar")), 1);
    // Suppression has to be off again, or the 0 for "EQuiet" would prove nothing about the list of
    // ignored names.
    process->SuppressStops = false;
    FGlobalDbkDebuggerOptions.IgnoredLanguageExceptions = {QStringLiteral("EQuiet")};
    EXPECT_EQ(occur(3, 1, QStringLiteral("EQuiet")), 0);
    // Ignoring an exception also marks its handler to be skipped, so the flag is reset before the
    // handler events that follow.
    EXPECT_TRUE(process->SkipHandler);
    FGlobalDbkDebuggerOptions.IgnoredLanguageExceptions.clear();
    // Handler events: a handler stop only with source (or when allowed without).
    process->SkipHandler = false;
    EXPECT_EQ(occur(2, 1, QStringLiteral("EFoo")), 0);
    EXPECT_FALSE(thread->HasExceptionBreakpoint);
    // This is the handler address that occur() puts in Words[2]. Once it has source, the same type
    // 2 event sets the breakpoint that it refused just before.
    process->Kernel->SourceAddresses = {0x2000};
    occur(2, 1, QStringLiteral("EFoo"));
    ASSERT_TRUE(thread->HasExceptionBreakpoint);
    EXPECT_EQ(GetFlatAddr(thread->ExceptionBreakpoint), 0x2000u);
}

TEST_F(Mac32, MessagesReadAtTheProcessOffset)
{
    // The object at 0x5000 holds at +4 (macOS) the text pointer 0x6004.
    process->Kernel->Memory.insert(0x5000, QByteArray("\0\0\0\0\x04\x60\0\0\x04\x60\0\0", 12));
    // The text's length, 5, sits in the four bytes at 0x6000 and the characters begin at 0x6004,
    // where the object points. The explicit size of 9 is needed because the literal contains zero
    // bytes.
    process->Kernel->Memory.insert(0x6000, QByteArray("\x05\0\0\0Oops!", 9));
    EXPECT_EQ(thread->MessageOffset, 4);
    occur(7, 1, QStringLiteral("EFoo"));
    EXPECT_EQ(thread->GetExceptionMessage(), QStringLiteral("Oops!"));
    // A C++ object that no Pascal class derives from: its address.
    occur(7, 2, QStringLiteral("std::bad_alloc"), 0x7000);
    EXPECT_EQ(thread->GetExceptionMessage(), QStringLiteral("Exception Object Address: 0x7000"));
    // The evaluator now reports EDerived as derived from Exception, so the C++ event is read like
    // a Pascal one, from the default object at 0x5000.
    kernelThread->Evaluator->Derived = {QStringLiteral("Exception/EDerived")};
    occur(7, 2, QStringLiteral("EDerived"));
    EXPECT_EQ(thread->GetExceptionMessage(), QStringLiteral("Oops!"));
    // Not a simulator process: offset 4; the release deletes the event breakpoint.
    EXPECT_FALSE(process->IsIOSSimulator());
    process->ReleaseCallback();
    EXPECT_TRUE(process->Kernel->Calls.contains(QStringLiteral("delBkPt")));
}
