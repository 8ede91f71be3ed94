// The host's breakpoint objects that a debug kernel talks to: source,
// address and exception breakpoints.  The kernel reaches one through the
// callbacks interface the host hands in (IImplementation.GetInstance).
#pragma once

#include "hostdebugkernel/Dbk.h"

#include <QString>

#include <cstdint>

class TProcess;
namespace Debug {
class TThread;
}
class TDbkBreakpointCallbacks;

class HOSTDEBUGKERNEL_EXPORT TDbkBreakpoint : public TDbkObject {
public:
    // Process: the process the breakpoint is set in (found again by its
    // serial, so a breakpoint that outlives its process answers null).
    explicit TDbkBreakpoint(TProcess* Process);
    ~TDbkBreakpoint() override;

    TProcess* Process() const;
    // The interface the host hands to newSrcBkPt and newAddrBkPt.
    IPtr<IImplementation> Callbacks() const;

    QString FileName;
    std::int32_t Line = 0;
    bool Enabled = true;
    // Stop on every PassCount-th hit (0 or 1: every hit).
    std::int32_t PassCount = 0;
    std::int32_t HitCount() const { return hitCount_; }
    std::int32_t ChangeCount() const { return changeCount_; }

    // A hit: 1 stops, 0 does not.  A disabled breakpoint never stops.
    virtual std::int32_t DoHandleWhenOccurs(std::uint32_t ThreadId, Debug::TThread* Thread);
    // The kernel changed the breakpoint's state (validity): the views redraw it.
    void Changed();

private:
    std::uint64_t processSerial_ = 0;
    std::int32_t hitCount_ = 0;
    std::int32_t changeCount_ = 0;
    TDbkBreakpointCallbacks* callbacks_; // holds one reference
};

class HOSTDEBUGKERNEL_EXPORT TDbkAddrBreakpoint : public TDbkBreakpoint {
public:
    using TDbkBreakpoint::TDbkBreakpoint;
    DbkProcAddr_t Address;
    std::int32_t Length = 0;
};

class HOSTDEBUGKERNEL_EXPORT TExceptBreakpoint : public TDbkBreakpoint {
public:
    using TDbkBreakpoint::TDbkBreakpoint;
    QString ExceptionName;
    // An exception occurred (Address and Thread may be null): 1 stops.
    std::int32_t whenOccurs(const DbkProcAddr_t* Address, Debug::TThread* Thread);
};
