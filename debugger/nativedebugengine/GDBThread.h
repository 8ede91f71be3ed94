// A thread of the debuggee as the debug session knows it: id, name, state,
// the location it stopped at, its call stack (fetched once per stop) and
// the inspectors of its variable objects.  The zombie thread (id 0) stands
// for a thread that is gone.  Register, stepping, evaluation and inspector
// calls make the thread the front end's selected one first and then pass
// to the session.
//
// What the thread holds of itself is part of the session's state: it is
// worked on through the session's strand (shared, so also after the session
// has gone), from whichever thread asks; requests to the front end go out
// off the strand, and what they answer is written back through it.
#pragma once

#include "nativedebugengine/Export.h"
#include "nativedebugengine/GDBIntf.h"

#include "GDBSessionStrand.h"

#include <QHash>

#include <memory>
#include <optional>

class TGDBProcess;
class TGDBInspect;

// The state text of a thread-list or thread-info answer as a state
// (compared in lower case).
NATIVEDEBUGENGINE_EXPORT TThreadState ThreadStateFromText(const QString& Text);

class NATIVEDEBUGENGINE_EXPORT TGDBThread : public TInterfacedObject, public IGDBThread {
public:
    KX_INTERFACES(IGDBThread)

    TGDBThread(TGDBProcess* Process, std::int32_t Id, const QString& State, const QString& Name);
    ~TGDBThread() override;

    // Session side (any thread; through the strand).
    void SetLocation(const TGDBLocation& Location);
    void SetReason(TThreadStopReason Reason);
    void SetStateText(const QString& State);
    void SetNameText(const QString& Name);
    // A stop or resume: the call stack, frame, reason and location go.
    void ResetCallStack();
    std::int32_t FrameIndex();
    void SetFrameIndex(std::int32_t Index);
    // Marks of the thread-list refresh (on the strand only).
    bool Active() const { return FActive; }
    void SetActive(bool Value) { FActive = Value; }
    TGDBProcess* Process() const { return FProcess; }
    // Argument names of a frame (1-based; empty outside the stack).
    TStringArray FrameParams(std::int32_t FrameIndex);
    // Makes this the front end's selected thread with frame 0 selected.
    void SetAsSuspendedThread();
    // Selects frame FrameIndex - 1 when it is not the selected one.
    void SelectFrameForEval(std::int32_t FrameIndex);
    // The inspector list: child inspectors under their variable-object name.
    bool RegisterInspector(const QString& Name, TGDBInspect* Inspector);
    void UnregisterInspector(const QString& Name, TGDBInspect* Inspector);
    TGDBInspect* FindInspector(const QString& Name);

    // IGDBThread
    std::int32_t GetId() override { return FId; }
    QString GetName() override;
    TThreadState GetState() override;
    TThreadStopReason GetStopReason() override;
    TGDBLocation GetCurrentLocation() override;
    TGDBCPU GetCPUType() override { return FCPUType; }
    std::int32_t GetCallCount() override;
    QString GetCallHeader(std::int32_t FrameIndex) override;
    TGDBLocation GetCallLocation(std::int32_t FrameIndex) override;
    std::int32_t GetFileIndex(const QString& Source) override;
    bool GetRegisters(TUInt64Array& Registers, std::uint64_t& CurrentAddress) override;
    bool SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters) override;
    bool GetFPURegisters(TFPURegValueArray& FPURegisters) override;
    bool SetFPURegisters(const TFPURegValueArray& OldFPURegisters, const TFPURegValueArray& NewFPURegisters) override;
    bool GetXMMRegisters(TXMMRegValueArray& XMMRegisters) override;
    bool SetXMMRegisters(const TXMMRegValueArray& OldXMMRegisters, const TXMMRegValueArray& NewXMMRegisters) override;
    bool SetRunToMainBreakpoint(bool& AlreadyInMain) override;
    void StepInto() override;
    void StepOver() override;
    void StepOut() override;
    void InstStepInto() override;
    void InstStepOver() override;
    void Stop() override {}
    void Run() override {}
    TGDBRetCode Evaluate(const QString& Expr, std::int32_t FrameIndex, QString& ResultStr, bool& CanModify,
                         QString& TypeName) override;
    TGDBRetCode Modify(const QString& NewValue, QString& ResultStr) override;
    IPtr<IGDBDisassemble> GetDisassembler() override;
    IPtr<IGDBInspect> CreateLocalVarsInspector(std::int32_t FrameIndex) override;
    IPtr<IGDBInspect> CreateInspector(const QString& Expr, std::int32_t FrameIndex) override;

private:
    // Whether the session still lives (a thread object may outlive it).
    bool Live() const;
    // Runs Fn on the session's strand and answers its value.
    template <class F>
    auto Own(F&& Fn) -> std::invoke_result_t<F&>
    {
        return FStrand->Run(Fn, [] { StrandWorkDropped("Debuggee thread"); });
    }
    // Fetches the call stack once per stop.
    void RefreshCallStack();
    // One frame of the call stack (1-based; none outside it).
    std::optional<TGDBStackFrame> CallFrame(std::int32_t FrameIndex);

    TGDBProcess* FProcess;
    const std::shared_ptr<TSessionStrand> FStrand;
    const TGDBCPU FCPUType;
    const std::int32_t FId;
    // On the strand from here on.
    QString FName;
    std::int32_t FCallCount = -1;
    TStackFrameArray FCallHeaders;
    // Counts the resets of the call stack: an answer asked for before a
    // reset is not kept after it.
    std::uint32_t FStackAge = 0;
    TThreadState FState;
    bool FActive = true;
    std::int32_t FFrameIndex = 0;
    TGDBLocation FLocation;
    TThreadStopReason FReason = tsrUnknown;
    QHash<QString, TGDBInspect*> FInspectList;
};
