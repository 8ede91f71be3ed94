// A recording IGDBInternalProcess for the reply parser's tests: keeps a wait
// list, answers the dialect tests from flags, and writes every notification
// as one line of text.
#pragma once

#include "GDBInternalProcess.h"
#include "GDBOutput.h"
#include "GDBResult.h"

#include <QHash>
#include <QStringList>

#include <memory>

// Stands in for the debugger process so that the reply parser can be run on text alone. Feed hands
// a reply to ProcessGDBOutput with this object as the process; the parser asks it for the dialect
// and for waiting results, and reports events through the Notify methods. Those append text to
// Calls in the order they arrive, which a test can then compare with the lines it expects. Results
// have to be registered with Wait before the reply that completes them is fed.
class TRecordingProcess : public TInterfacedObject, public IGDBInternalProcess {
public:
    KX_INTERFACES(IGDBInternalProcess)

    enum Dialect { Linux, LLDBLinux, LLDBApple, Android, Apple, MinGW };
    explicit TRecordingProcess(Dialect D = Linux) : D(D) {}

    // Registers Result under Token (the process does not own it).
    void Wait(const QString& Token, TGDBResult* Result) { Waiting.insert(Token, Result); }
    void Feed(const QString& Reply) { ProcessGDBOutput(Reply, this); }

    // Grows across Feed calls; nothing in the class clears it, so a test feeding several replies
    // sees all their lines together.
    QStringList Calls;
    // Holds plain pointers, so a result must outlive its entry. Registering a token again replaces
    // the earlier pointer.
    QHash<QString, TGDBResult*> Waiting;
    QHash<std::int32_t, bool> BreakpointOwners; // numbers with an owner
    bool Dying = false;
    bool OutriderConsole = false;
    Dialect D;

    static QString Loc(const TGDBLocation& L)
    {
        return QStringLiteral("%1:%2@0x%3").arg(L.Source).arg(L.Line).arg(L.Address, 0, 16);
    }
    static QString Mod(const TGDBModule& M)
    {
        // The paths go in with the last arg call, so a percent sign in them is not taken for a
        // place marker.
        return QStringLiteral("%1 %2 base=0x%3 entry=0x%4 kind=%5 path=%6 sym=%7")
            .arg(M.Id)
            .arg(M.Name)
            .arg(M.BaseAddress, 0, 16)
            .arg(M.EntryPoint, 0, 16)
            .arg(M.Kind, M.Path, M.SymPath);
    }

    void NotifyLogEvent(const TGDBLogEvent& E) override
    {
        // Indexed by E.Event, so the order must follow that enumeration and its values must stay
        // within 0 to 3.
        static const char* const kinds[] = {"unknown", "error", "console", "internal"};
        Calls << QStringLiteral("log %1 [%2]").arg(QLatin1String(kinds[E.Event]), E.Data);
    }
    void NotifyProcessStarted() override { Calls << QStringLiteral("started"); }
    void NotifyProcessExited(std::int32_t Code, const QString& Signal) override
    {
        // With an empty Signal the line keeps its trailing space: "exited 0 ".
        Calls << QStringLiteral("exited %1 %2").arg(Code).arg(Signal);
    }
    void NotifyProcessResumed() override { Calls << QStringLiteral("resumed"); }
    void NotifyProcessFaulted(const QString& Message) override { Calls << QStringLiteral("faulted [%1]").arg(Message); }
    void NotifyProcessSuspended(const TGDBLocation& L, std::int32_t ThreadId, TThreadStopReason R) override
    {
        // The reason is written as its number, so reordering TThreadStopReason changes the
        // expected texts.
        Calls << QStringLiteral("suspended %1 thread=%2 reason=%3").arg(Loc(L)).arg(ThreadId).arg(int(R));
    }
    void NotifySignalReceived(const TGDBException& E, std::int32_t ThreadId) override
    {
        Calls << QStringLiteral("signal %1 [%2] %3 thread=%4").arg(E.Name, E.Desc, Loc(E.Location)).arg(ThreadId);
    }
    void NotifyExceptionRaised(const TGDBException& E, std::int32_t ThreadId) override
    {
        // Unlike a signal, an exception is recorded with its address alone, without source, line
        // or description.
        Calls << QStringLiteral("exception %1 kind=%2 object=0x%3 addr=0x%4 thread=%5")
                     .arg(E.Name)
                     .arg(E.Kind)
                     .arg(E.EObject, 0, 16)
                     .arg(E.Location.Address, 0, 16)
                     .arg(ThreadId);
    }
    void NotifyThreadCreated(std::int32_t Id) override { Calls << QStringLiteral("thread-created %1").arg(Id); }
    void NotifyThreadExited(std::int32_t Id) override { Calls << QStringLiteral("thread-exited %1").arg(Id); }
    void NotifyThreadSelected(std::int32_t Id) override { Calls << QStringLiteral("thread-selected %1").arg(Id); }
    void NotifyProcessPidCreated(std::int32_t Pid) override { Calls << QStringLiteral("pid %1").arg(Pid); }
    void NotifyLanguageChanged(const QString& Name) override { Calls << QStringLiteral("language %1").arg(Name); }
    void NotifySettingMaxChildrenCountChanged(std::int32_t Count) override
    {
        Calls << QStringLiteral("max-children %1").arg(Count);
    }
    void NotifyDebugHookLoaded(std::uint64_t Address) override
    {
        Calls << QStringLiteral("debughook 0x%1").arg(Address, 0, 16);
    }
    void NotifyModuleLoaded(const TGDBModule& M) override { Calls << QStringLiteral("module-loaded ") + Mod(M); }
    void NotifyModuleUnLoaded(const TGDBModule& M) override { Calls << QStringLiteral("module-unloaded ") + Mod(M); }
    bool NotifyBreakpointOccurred(std::int32_t B, const TGDBLocation& L, std::int32_t ThreadId) override
    {
        Calls << QStringLiteral("breakpoint %1 %2 thread=%3").arg(B).arg(Loc(L)).arg(ThreadId);
        // The hit is recorded either way; a number missing from BreakpointOwners counts as having
        // no owner.
        return BreakpointOwners.value(B, false);
    }
    void NotifyBreakpointModified(std::int32_t B, const TGDBLocation& L) override
    {
        Calls << QStringLiteral("breakpoint-modified %1 %2").arg(B).arg(Loc(L));
    }
    void NotifyWatchpointOutOfScope() override { Calls << QStringLiteral("watchpoint-scope"); }
    void NotifyProcessRestart() override { Calls << QStringLiteral("restart"); }
    // Takes the entry out, so a token is answered once; an unknown or already taken one gives
    // null.
    TGDBResult* RemoveWaitObject(const QString& Token) override { return Waiting.take(Token); }
    QString GetEndOfLineMarker() override
    {
        // Linux gives "(gdb) \n", MinGW "(gdb) \r\n" and LLDBLinux "(gdb)\r\n": the space depends
        // on LLDB, the line ending on the platform.
        const bool crlf = D != Linux && D != Android;
        const bool lldb = IsLLDB();
        return QStringLiteral("(gdb)") + (lldb ? QString() : QStringLiteral(" "))
               + (crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    bool IsMinGW() override { return D == MinGW; }
    // The dialect tests overlap: LLDBApple is both LLDB and Apple, LLDBLinux both LLDB and Linux.
    bool IsLLDB() override { return D == LLDBLinux || D == LLDBApple; }
    bool IsApple() override { return D == Apple || D == LLDBApple; }
    bool IsAndroid() override { return D == Android; }
    bool IsLinux() override { return D == Linux || D == LLDBLinux; }
    bool SupportOutriderConsole() override { return OutriderConsole; }
    bool IsDying() override { return Dying; }
    std::int32_t GetModuleId(const QString& Id) override
    {
        // Numbers start at 1 in order of first request, and a repeated Id keeps its number, even
        // after an unload notification.
        if (!ModuleIds.contains(Id)) ModuleIds.insert(Id, std::int32_t(ModuleIds.size()) + 1);
        return ModuleIds.value(Id);
    }
    QHash<QString, std::int32_t> ModuleIds;
};

// One recording process held by reference (it lives on the stack in tests).
inline IPtr<TRecordingProcess> MakeRecorder(TRecordingProcess::Dialect D = TRecordingProcess::Linux)
{
    return IPtr<TRecordingProcess>(new TRecordingProcess(D));
}
