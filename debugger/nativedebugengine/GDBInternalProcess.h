// IGDBInternalProcess: the debug session's notification surface as the
// reply parser uses it (ids and slot order fixed).  It does not leave the
// engine.
#pragma once

#include "nativedebugengine/GDBIntf.h"

class TGDBResult;

struct IGDBInternalProcess : IInterface {
    KX_INTERFACE(IGDBInternalProcess, IInterface, "{FF5F9453-8CDC-456A-8A94-A3640DD63033}");
    virtual void NotifyLogEvent(const TGDBLogEvent& Event) = 0;
    virtual void NotifyProcessStarted() = 0;
    virtual void NotifyProcessExited(std::int32_t Code, const QString& Signal) = 0;
    virtual void NotifyProcessResumed() = 0;
    virtual void NotifyProcessFaulted(const QString& Message) = 0;
    virtual void NotifyProcessSuspended(const TGDBLocation& Location, std::int32_t ThreadId,
                                        TThreadStopReason Reason) = 0;
    virtual void NotifySignalReceived(const TGDBException& SignalException, std::int32_t ThreadId) = 0;
    virtual void NotifyExceptionRaised(const TGDBException& LanguageException, std::int32_t ThreadId) = 0;
    virtual void NotifyThreadCreated(std::int32_t ThreadId) = 0;
    virtual void NotifyThreadExited(std::int32_t ThreadId) = 0;
    virtual void NotifyThreadSelected(std::int32_t ThreadId) = 0;
    virtual void NotifyProcessPidCreated(std::int32_t Pid) = 0;
    virtual void NotifyLanguageChanged(const QString& Name) = 0;
    virtual void NotifySettingMaxChildrenCountChanged(std::int32_t Count) = 0;
    virtual void NotifyDebugHookLoaded(std::uint64_t Address) = 0;
    virtual void NotifyModuleLoaded(const TGDBModule& Module) = 0;
    virtual void NotifyModuleUnLoaded(const TGDBModule& Module) = 0;
    // False when no owner is registered for the breakpoint number.
    virtual bool NotifyBreakpointOccurred(std::int32_t Breakpoint, const TGDBLocation& Location,
                                          std::int32_t ThreadId) = 0;
    virtual void NotifyBreakpointModified(std::int32_t Breakpoint, const TGDBLocation& Location) = 0;
    virtual void NotifyWatchpointOutOfScope() = 0;
    virtual void NotifyProcessRestart() = 0;
    // Takes the result waiting under Token off the wait list, claimed: the
    // caller fills it and must complete it (MarkAvailable or MarkUnanswered;
    // TClaimedResult does); its requester waits for that.  Null when none
    // waits (a reply after its requester gave up is dropped).  The requester
    // keeps owning the result.
    virtual TGDBResult* RemoveWaitObject(const QString& Token) = 0;
    virtual QString GetEndOfLineMarker() = 0;
    virtual bool IsMinGW() = 0;
    virtual bool IsLLDB() = 0;
    virtual bool IsApple() = 0;
    virtual bool IsAndroid() = 0;
    virtual bool IsLinux() = 0;
    virtual bool SupportOutriderConsole() = 0;
    virtual bool IsDying() = 0;
    virtual std::int32_t GetModuleId(const QString& Id) = 0;
};
