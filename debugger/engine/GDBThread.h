// A thread of the debuggee as the session core knows it: id, name, state
// and the location it stopped at.  The zombie thread (id 0) stands for a
// thread that is gone.
#pragma once

#include "nativedebugengine/GDBIntf.h"

// Describes one debuggee thread to callers that use the thread interface. The id, name, state,
// stop reason and location are answered straight from fields, and SetLocation takes a location and
// its stop reason in one call. The stack, register, inspection and inline stepping entries are
// stubs with fixed answers, so they send nothing to the front end. The processor type and the run
// to main breakpoint are the two interface calls defined out of line.
class TGDBProcess;

class TGDBThread : public TInterfacedObject, public IGDBThread {
public:
    KX_INTERFACES(IGDBThread)

    TGDBThread(TGDBProcess* Process, std::int32_t Id, TThreadState State, const QString& Name);

    // Location and reason are handed over together, because GetCurrentLocation and GetStopReason
    // are read separately and should describe the same stop.
    void SetLocation(const TGDBLocation& Location, TThreadStopReason Reason);

    std::int32_t GetId() override { return FId; }
    QString GetName() override { return FName; }
    TThreadState GetState() override { return FState; }
    TThreadStopReason GetStopReason() override { return FStopReason; }
    TGDBLocation GetCurrentLocation() override { return FLocation; }
    TGDBCPU GetCPUType() override;
    std::int32_t GetCallCount() override { return 0; }
    QString GetCallHeader(std::int32_t) override { return {}; }
    TGDBLocation GetCallLocation(std::int32_t) override { return DummyLocation; }
    std::int32_t GetFileIndex(const QString&) override { return 0; }
    // False comes back with the arrays untouched, so a caller must test the result before reading
    // them.
    bool GetRegisters(TUInt64Array&, std::uint64_t&) override { return false; }
    bool SetRegisters(const TUInt64Array&, const TUInt64Array&) override { return false; }
    bool GetFPURegisters(TUInt64Array&) override { return false; }
    bool SetFPURegisters(const TUInt64Array&, const TUInt64Array&) override { return false; }
    bool GetXMMRegisters(TXMMRegValueArray&) override { return false; }
    bool SetXMMRegisters(const TXMMRegValueArray&, const TXMMRegValueArray&) override { return false; }
    bool SetRunToMainBreakpoint(bool& AlreadyInMain) override;
    void StepInto() override { }
    void StepOver() override { }
    void StepOut() override { }
    void InstStepInto() override { }
    void InstStepOver() override { }
    void Stop() override { }
    void Run() override { }
    // The output parameters are left as the caller passed them; the return code alone tells that
    // there is no value.
    TGDBRetCode Evaluate(const QString&, std::int32_t, QString&, bool&, QString&) override { return ercError; }
    TGDBRetCode Modify(const QString&, QString&) override { return ercError; }
    IPtr<IGDBDisassemble> GetDisassembler() override { return nullptr; }
    IPtr<IGDBInspect> CreateLocalVarsInspector(std::int32_t) override { return nullptr; }
    IPtr<IGDBInspect> CreateInspector(const QString&, std::int32_t) override { return nullptr; }

private:
    // A plain pointer, which adds no reference: holding a thread does not by itself keep the
    // session alive.
    TGDBProcess* FProcess;
    TGDBCPU FCPUType;
    std::int32_t FId;
    TThreadState FState;
    QString FName;
    TThreadStopReason FStopReason = tsrNotStopped;
    TGDBLocation FLocation;
};
