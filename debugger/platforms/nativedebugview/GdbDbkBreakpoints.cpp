// Breakpoint wrappers and their listener side.
#include "GdbDbkBreakpoints.h"

#include "hostdebugkernel/Debug.h"
#include "nativedebugview/GdbDbkWrapper.h"

// Ties a host breakpoint to the numbers the engine gives it. Each wrapper holds the host
// breakpoint as a callbacks interface and casts its instance back when needed; the shared core
// climbs from there through the process to the engine session. Verification reports fill the
// numbers, validity and location that later enable, delete and hit calls work on. A hit is put to
// the host breakpoint, whose answer decides the stop.
TDbkBreakpoint* HostBreakpointOf(IInterface* Callbacks, IPtr<IImplementation>* Impl)
{
    IPtr<IImplementation> impl = Supports<IImplementation>(Callbacks);
    auto* bp = impl ? dynamic_cast<TDbkBreakpoint*>(impl->GetInstance()) : nullptr;
    if (Impl) *Impl = bp ? impl : nullptr;
    return bp;
}

TDbkBkptCore::~TDbkBkptCore()
{
    if (FBreakpoint.isEmpty()) return;
    // Without a session nothing can be sent, so the numbers are dropped with the object.
    if (IPtr<IGDBProcess> s = Session()) DeleteAll(s.get());
}

TDbkBreakpoint* TDbkBkptCore::HostBreakpoint() const
{
    return FCallbacks ? dynamic_cast<TDbkBreakpoint*>(FCallbacks->GetInstance()) : nullptr;
}

IPtr<IGDBProcess> TDbkBkptCore::Session() const
{
    TDbkBreakpoint* host = HostBreakpoint();
    TProcess* process = host ? host->Process() : nullptr;
    IPtr<IDbkProc> proc = process ? process->GetDbkProc() : nullptr;
    IPtr<IImplementation> impl = Supports<IImplementation>(proc);
    auto* wrapper = impl ? dynamic_cast<TDbkProcWrapper*>(impl->GetInstance()) : nullptr;
    return wrapper ? IPtr<IGDBProcess>(wrapper->GDBProcess()) : nullptr;
}

void TDbkBkptCore::DeleteAll(IGDBProcess* Session)
{
    // A null session skips the engine calls, but the list is still emptied.
    if (Session)
        for (std::int32_t n : FBreakpoint) Session->DeleteBreakpoint(n);
    ClearBreakpoint();
}

DbkResult TDbkBkptCore::doSetEnable(DbkBool On)
{
    IPtr<IGDBProcess> s = Session();
    if (On) {
        // The engine is called only on a real change; repeating the current state does nothing.
        if (!FEnabled) {
            if (s)
                for (std::int32_t n : FBreakpoint) s->EnableBreakpoint(n);
            FEnabled = true;
        }
    } else if (FEnabled) {
        if (s)
            for (std::int32_t n : FBreakpoint) s->DisableBreakpoint(n);
        FEnabled = false;
    }
    return DBK_OK;
}

void TDbkBkptCore::BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location)
{
    if (!FVerified) {
        // The first report is taken as it comes, valid or not, and without calling Changed.
        FValid = IsValid;
        FVerified = true;
        FEnabled = true;
        FLocation = Location;
        FBreakpoint.append(Breakpoint);
        return;
    }
    // Every further engine number of this breakpoint is recorded and follows
    // its enabled state.
    if (!FBreakpoint.contains(Breakpoint)) {
        FBreakpoint.append(Breakpoint);
        if (!FEnabled)
            if (IPtr<IGDBProcess> s = Session()) s->DisableBreakpoint(Breakpoint);
    }
    // The host hears only of a flip: invalid first and valid later gives one Changed call.
    if (IsValid != FValid) {
        FValid = IsValid;
        if (TDbkBreakpoint* host = HostBreakpoint()) host->Changed();
    }
}

void TDbkBkptCore::BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location)
{
    Location = DummyLocation;
    std::int32_t decision = 0;
    // An emptied list means deleted, so a late hit no longer reaches the host.
    if (!FBreakpoint.isEmpty())
        if (TDbkBreakpoint* host = HostBreakpoint())
            decision = host->DoHandleWhenOccurs(static_cast<std::uint32_t>(ThreadId), nullptr);
    // Any answer but 1 leaves ShouldStop as the caller set it.
    if (decision == 1) {
        ShouldStop = true;
        Location = FLocation;
    }
}

void TDbkExceptBkptWrapper::BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location)
{
    // An invalid report leaves the stored number and location alone.
    if (!IsValid) return;
    FBreakpoint = Breakpoint;
    FLocation = Location;
}

void TDbkExceptBkptWrapper::BreakpointHits(bool& ShouldStop, std::int32_t, TGDBLocation& Location)
{
    Location = DummyLocation;
    auto* host = FCallbacks ? dynamic_cast<TExceptBreakpoint*>(FCallbacks->GetInstance()) : nullptr;
    if (host && host->whenOccurs(nullptr, nullptr) == 1) {
        ShouldStop = true;
        Location = FLocation;
    }
}
