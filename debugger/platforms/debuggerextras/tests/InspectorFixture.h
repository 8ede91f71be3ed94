// A stopped debuggee for the inspector tests: a debugger with one process
// and one thread whose kernel thread hands out scripted inspectors; the
// thread is the debugger manager's current one.
#pragma once

#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/ScriptedInspect.h"

#include <gtest/gtest.h>

#include <memory>

namespace inspfixture {

// Hands the scripted kernel process to the host side and shares its ownership, so the kernel
// object lives at least as long as this process.
class TScriptProcess : public TNativeProcess {
public:
    TScriptProcess(TDebugger* d, IPtr<IDbkProc> p) : TNativeProcess(d), proc_(std::move(p)) {}

protected:
    IPtr<IDbkProc> DoGetDbkProc() override { return proc_; }

private:
    IPtr<IDbkProc> proc_;
};

// Proc must be set before NewProcess is called.
class TScriptDebugger : public TNativeDebugger {
public:
    IPtr<IDbkProc> Proc;

protected:
    QString DoGetDebuggerName() override { return QStringLiteral("Scripted Kernel"); }
    std::int32_t DoGetDefaultAddressForm() override { return 3; }
    TProcessClass DoGetProcessClass() override
    {
        // The lambda reads Proc when a process is made, not when the class is asked for, and it
        // captures the debugger by pointer.
        return [this](TDebugger* d) -> TProcess* { return new TScriptProcess(d, Proc); };
    }
};

// A member row of a script.
inline TScriptMember Member(const char* Name, const char* Type, const char* Value, std::uint32_t Flags = 0,
                            std::shared_ptr<TInspectScript> Sub = {})
{
    TScriptMember m;
    m.Name = Name;
    m.Type = Type;
    m.Value = Value;
    m.Flags = Flags;
    m.Sub = std::move(Sub);
    return m;
}

// A value with data members named prefix0.. (int, value = index * 10).
inline std::shared_ptr<TInspectScript> Record(const char* Title, int Members, const char* Prefix = "m")
{
    auto s = std::make_shared<TInspectScript>();
    s->Title = s->Original = Title;
    s->TypeName = "TRecord";
    s->Address = "0x1000";
    for (int i = 0; i < Members; ++i)
        s->Members[0].push_back(Member(QByteArray(Prefix + QByteArray::number(i)).constData(), "int",
                                       QByteArray::number(i * 10).constData()));
    return s;
}

// The raw pointers only observe: Debugger.Proc owns Proc and the thread's DbkThread owns Kernel.
// Process, Thread and Kernel must not be used after EndSession.
class StoppedDebuggee : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proc = new TScriptedDbkProc;
        Debugger.Proc = IPtr<IDbkProc>(Proc);
        Process = Debugger.NewProcess();
        ASSERT_NE(Process, nullptr);
        Process->SetState(psBreakpoint);
        Thread = DebuggerKernel()->ntfyNewThread(Process, 1);
        ASSERT_NE(Thread, nullptr);
        Kernel = new TScriptedDbkThread;
        Thread->DbkThread = IPtr<IDbkThread>(Kernel);
        DebugMgr().SetCurrentThread(Thread);
        Log = Kernel->Log;
    }
    void TearDown() override
    {
        // Tests may have ended the session already; then no process is left to report. The statics
        // below are shared by all tests and have to be reset here.
        EndSession();
        TDebugKernel::FAbortDBKSession = false;
        TDebugKernel::DiscardCompletions();
        FGlobalDbkDebuggerOptions.InspectorRangeLimit = 100;
    }
    void EndSession()
    {
        // The loop only reports processes as gone; they are released after it, so none disappears
        // while the list is walked.
        for (TProcess* p : DebugMgr().Processes()) DebuggerKernel()->ntfyProcGone(p);
        DebugMgr().ReleaseGoneProcesses();
    }

    TScriptDebugger Debugger;
    TScriptedDbkProc* Proc = nullptr;
    TProcess* Process = nullptr;
    Debug::TThread* Thread = nullptr;
    TScriptedDbkThread* Kernel = nullptr;
    // Shared with the kernel thread, so that its counts can still be read after the session has
    // ended.
    std::shared_ptr<TScriptLog> Log;
};

} // namespace inspfixture
