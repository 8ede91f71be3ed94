// Breakpoint wrappers: the host's breakpoint interfaces over engine
// breakpoints, and the engine's breakpoint listener reporting back to the
// host breakpoint (private to the package).
#pragma once

#include "hostdebugkernel/DbkBreakpoints.h"
#include "nativedebugengine/GDBIntf.h"

// Declares the objects that stand between a host breakpoint and the engine. Each one faces both
// ways: the host calls it as a breakpoint, and the engine calls it as a listener with verification
// and hit reports. Source and address wrappers share one core that keeps a list of engine numbers,
// while the exception wrapper stands alone with a single number. The number state is empty until
// the engine's first report arrives, so host calls made before that find nothing to act on.
class TDbkProcWrapper;

// State and behaviour shared by the source and address breakpoint wrappers.
// Every engine number verified for the host breakpoint is recorded, and
// enabled, disabled and deleted with it.
class TDbkBkptCore : public TInterfacedObject,
                     public TDbkObject,
                     public IImplementation,
                     public IGDBBreakpointListener {
public:
    explicit TDbkBkptCore(const IPtr<IImplementation>& HostCallbacks) : FCallbacks(HostCallbacks) {}
    ~TDbkBkptCore() override;
    TDbkObject* GetInstance() override { return this; }

    void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location) override;
    void BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location) override;

    DbkResult doSetEnable(DbkBool On);
    DbkResult doIsVerified(DbkBool& Verified)
    {
        // True is passed to the host as -1 and false as 0.
        Verified = FVerified ? -1 : 0;
        return DBK_OK;
    }
    DbkResult doIsInvalid(DbkBool& Invalid)
    {
        // FValid starts false, so a breakpoint reads as invalid until the engine has reported a
        // valid one.
        Invalid = FValid ? 0 : -1;
        return DBK_OK;
    }
    // Deletes every engine breakpoint and empties the list.
    void DeleteAll(IGDBProcess* Session);
    // Only forgets the numbers; the engine is not told. DeleteAll calls this after its engine
    // deletions.
    void ClearBreakpoint() { FBreakpoint.clear(); }
    const TIntegerArray& Numbers() const { return FBreakpoint; }

protected:
    TDbkBreakpoint* HostBreakpoint() const;
    // Looked up on each call, not stored; null as soon as one link from host breakpoint to proc
    // wrapper is absent, so callers must test it.
    IPtr<IGDBProcess> Session() const;

    TGDBLocation FLocation;
    // Holds no duplicates: the first report appends to an empty list, and later ones check
    // contains first.
    TIntegerArray FBreakpoint;
    bool FValid = false;
    bool FEnabled = false;
    // Set by the first report and not reset by ClearBreakpoint, so later reports take the path for
    // further numbers.
    bool FVerified = false;
    IPtr<IImplementation> FCallbacks; // the host breakpoint, reached through GetInstance
};

// The IDbkBkPt operations of the source and address wrappers.
#define KX_DBK_BKPT_OPERATIONS                                                                                         \
    DbkResult getFlags(std::uint32_t&) override { return DBK_OK; }                                                     \
    DbkResult setOpt(std::int32_t, std::int32_t) override { return DBK_OK; }                                           \
    DbkResult setEnable(DbkBool On) override { return doSetEnable(On); }                                               \
    DbkResult isVerified(DbkBool& Verified) override { return doIsVerified(Verified); }                                \
    DbkResult isInvalid(DbkBool& Invalid) override { return doIsInvalid(Invalid); }                                    \
    DbkResult setCondition(const char*) override { return DBK_OK; }                                                    \
    DbkResult conditionResult(std::int32_t&) override { return DBK_OK; }

class TDbkSrcBkptWrapper final : public TDbkBkptCore, public IDbkSrcBkPt {
public:
    KX_INTERFACES(IImplementation, IGDBBreakpointListener, IDbkSrcBkPt)
    using TDbkBkptCore::TDbkBkptCore;
    // Expanded in each final class because the shared core does not derive from the host
    // interfaces and cannot override their methods itself.
    KX_DBK_BKPT_OPERATIONS
    DbkResult nLocations(std::int32_t& Count) override
    {
        // Reports no locations, even when Numbers() holds several.
        Count = 0;
        return DBK_OK;
    }
    DbkResult getLocs(std::int32_t, DbkProcAddr_t*, std::int32_t&) override { return DBK_OK; }
};

class TDbkAddrBkptWrapper final : public TDbkBkptCore, public IDbkAddrBkPt {
public:
    KX_INTERFACES(IImplementation, IGDBBreakpointListener, IDbkAddrBkPt)
    using TDbkBkptCore::TDbkBkptCore;
    KX_DBK_BKPT_OPERATIONS
    DbkResult occurInfo(DbkProcAddr_t&, std::int32_t&) override { return DBK_OK; }
};
#undef KX_DBK_BKPT_OPERATIONS

class TDbkExceptBkptWrapper final : public TInterfacedObject,
                                    public TDbkObject,
                                    public IImplementation,
                                    public IDbkAddrBkPt,
                                    public IGDBBreakpointListener {
public:
    KX_INTERFACES(IImplementation, IDbkAddrBkPt, IGDBBreakpointListener)
    explicit TDbkExceptBkptWrapper(const IPtr<IImplementation>& HostCallbacks) : FCallbacks(HostCallbacks) {}
    TDbkObject* GetInstance() override { return this; }

    void BreakpointHits(bool& ShouldStop, std::int32_t ThreadId, TGDBLocation& Location) override;
    void BreakpointVerified(bool IsValid, std::int32_t Breakpoint, const TGDBLocation& Location) override;

    DbkResult getFlags(std::uint32_t&) override { return DBK_OK; }
    DbkResult setOpt(std::int32_t, std::int32_t) override { return DBK_OK; }
    // Accepted without effect: no state is kept and the engine is not called.
    DbkResult setEnable(DbkBool) override { return DBK_OK; }
    DbkResult isVerified(DbkBool& Verified) override
    {
        // Constant, so the answer does not depend on whether a report has come in.
        Verified = -1;
        return DBK_OK;
    }
    DbkResult isInvalid(DbkBool& Invalid) override
    {
        Invalid = -1;
        return DBK_OK;
    }
    DbkResult setCondition(const char*) override { return DBK_OK; }
    DbkResult conditionResult(std::int32_t&) override { return DBK_OK; }
    DbkResult occurInfo(DbkProcAddr_t&, std::int32_t&) override { return DBK_OK; }

    std::int32_t Number() const { return FBreakpoint; }
    void ClearBreakpoint() { FBreakpoint = -1; }

private:
    TGDBLocation FLocation;
    // -1 means no engine number: before the first valid report and again after ClearBreakpoint.
    std::int32_t FBreakpoint = -1;
    IPtr<IImplementation> FCallbacks;
};

// The host breakpoint behind a callbacks interface; null for a foreign one.
TDbkBreakpoint* HostBreakpointOf(IInterface* Callbacks, IPtr<IImplementation>* Impl = nullptr);
