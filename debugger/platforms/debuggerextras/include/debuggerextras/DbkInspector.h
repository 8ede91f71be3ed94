// The expression inspector the host's views read an inspected value
// through (an expression at a source position, or the locals of a stack
// frame), over a host kernel's inspector: lazily read and cached rows,
// ancestor groups, prefetched sub-inspectors, value replacers, refresh after
// the debuggee stopped again, and deferred kernel answers.  TAncestorView is
// the inspector of one ancestor group.
#pragma once

#include "debuggerextras/Export.h"
#include "hostdebugkernel/DebugKernelEvents.h"
#include "hostdebugkernel/ToolsAPIDebug.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The published flag sets from the kernel's words and back.
DEBUGGEREXTRAS_EXPORT TExpressionInspectorStatusFlags StatusFlagsFromKernel(std::uint32_t KernelFlags);
DEBUGGEREXTRAS_EXPORT std::uint32_t DisplayFlagsToKernel(TExpressionInspectorDisplayFlags Flags);
DEBUGGEREXTRAS_EXPORT TExpressionInspectorDisplayFlags DisplayFlagsFromKernel(std::uint32_t KernelWord);
DEBUGGEREXTRAS_EXPORT TExpressionInspectorMemberFlags MemberFlagsFromRow(std::uint32_t RowFlags, bool SubCanExpand);

// A text of the kernel inspector, converted at once (empty on failure).
DEBUGGEREXTRAS_EXPORT QString InspectorText(IDbkInspect* Inspector, DbkResult (IDbkInspect::*Op)(const char*&));

// A debugger thread named by its process and id, found again on each use:
// a thread that went is never touched.
class DEBUGGEREXTRAS_EXPORT TThreadRef {
public:
    TThreadRef() = default;
    explicit TThreadRef(Debug::TThread* Thread);
    Debug::TThread* Get() const;
    // The thread still belongs to a live process of the current debugger.
    bool InLiveProcessOfCurrentDebugger() const;
    bool IsSet() const { return set_; }
    bool Is(const Debug::TThread* Thread) const;

private:
    std::uint64_t processSerial_ = 0;
    std::uint32_t threadId_ = 0;
    bool set_ = false;
};

// Waits for a deferred kernel answer on the main thread: runs the kernel's
// event pump (and, with PumpMessages, the application's message loop) and
// sleeps 100 ms between passes until Done answers true.  A wait whose debug
// session went (Alive false) or that the kernel aborts ends unfinished:
// the answer is then false.
DEBUGGEREXTRAS_EXPORT bool WaitForKernel(const std::function<bool()>& Done, const std::function<bool()>& Alive,
                                         bool PumpMessages);

struct TAncestorInfo {
    bool AncestorInitialized = false;
    QString AncestorName;
    std::int32_t MemberStart = 0, MemberCount = 0;
    std::int32_t MethodStart = 0, MethodCount = 0;
    std::int32_t PropertyStart = 0, PropertyCount = 0;
    std::int32_t Start(std::int32_t Type) const
    {
        return Type == imtData ? MemberStart : Type == imtMethod ? MethodStart : PropertyStart;
    }
    std::int32_t Count(std::int32_t Type) const
    {
        return Type == imtData ? MemberCount : Type == imtMethod ? MethodCount : PropertyCount;
    }
};

struct TInspectorMember {
    bool VarInitialized = false;
    QString VarName, VarValue, VarVisualizerValue, VarType;
    DbkProcAddr_t VarAddress;
    std::uint32_t VarFlags = 0; // 0 changeable, 1 inspectable, 11 getter property
    bool VarError = false;
    IPtr<IOTAExpressionInspector> VarSubInspector;
};

// What a row fetch needs of its inspector (shared by both inspectors).
struct TRowContext {
    IDbkInspect* Inspect = nullptr;
    TThreadRef Thread;
    bool PrefetchSubInspectors = false;
    bool SubGroupAncestors = false;
    bool UseVisualizer = false;
};
// Reads one row for the kernel index given (Part of both inspectors).
DEBUGGEREXTRAS_EXPORT TOTAEvaluateResult FetchInspectorRow(const TRowContext& Context, std::int32_t Type,
                                                           std::int32_t KernelIndex, std::int32_t KernelCount,
                                                           TInspectorMember& Row);

class DEBUGGEREXTRAS_EXPORT TDebuggerExpressionInspector final : public TDbkObject,
                                                                 public TInterfacedObject,
                                                                 public IOTAObjectInstance,
                                                                 public IOTAExpressionInspector {
public:
    KX_INTERFACES(IOTAObjectInstance, IOTAExpressionInspector)

    // An expression (or, with IsLocal, the locals of FrameNumber) at a source
    // position; InspectResult is the set-up's answer.
    TDebuggerExpressionInspector(const QString& Expression, TOTAEvaluateResult& InspectResult,
                                 bool PrefetchSubInspectors, bool GroupAncestors, const QString& FileName,
                                 std::int32_t LineNumber, bool IsLocal, std::int32_t FrameNumber, bool UseVisualizer);
    // Over a kernel inspector handed in (no kernel call).
    TDebuggerExpressionInspector(IDbkInspect* DbkInspect, Debug::TThread* Thread, bool PrefetchSubInspectors,
                                 bool GroupAncestors, bool UseVisualizer);
    // The sub-inspector of member Index of type MemberType of a parent.
    TDebuggerExpressionInspector(IDbkInspect* ParentDbkInspect, std::int32_t MemberType, std::int32_t Index,
                                 const TThreadRef& Thread, TOTAEvaluateResult& InspectResult,
                                 bool PrefetchSubInspectors, bool GroupAncestors, bool UseVisualizer);
    ~TDebuggerExpressionInspector() override;

    TDbkObject* GetInstance() override { return this; }
    IDbkInspect* DbkInspect() const { return FDbkInspect.get(); }
    std::int32_t InspectorKind() const { return FInspectorKind; }

    // IOTAExpressionInspector
    std::int32_t AddNotifier(IOTAInspectorNotifier* Notifier) override;
    void RemoveNotifier(std::int32_t Index) override;
    QString GetTitleLine() override;
    TExpressionInspectorStatusFlags GetStatusFlags() override;
    TExpressionInspectorDisplayFlags GetDisplayFlags() override;
    void SetDisplayFlags(TExpressionInspectorDisplayFlags Value) override;
    bool GetCurrentRange(std::int32_t&, std::int32_t&) override { return false; }
    bool SetCurrentRange(std::int32_t, std::int32_t) override { return false; }
    std::int32_t GetMemberCount(std::int32_t Type) override;
    QString GetMemberName(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberValue(std::int32_t Type, std::int32_t Index) override;
    TExpressionInspectorMemberFlags GetMemberFlags(std::int32_t Type, std::int32_t Index) override;
    bool ChangeMemberValue(std::int32_t, std::int32_t, const QString&) override { return false; }
    void SubInspectMember(std::int32_t Type, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                          TOTAEvaluateResult& Result) override;
    bool GetCanExpand() override;
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool Value) override { FExpanded = Value; }
    QString GetErrorMessage() override { return FErrorMsg; }
    std::int32_t GetFrameNumber() override { return FFrameNumber; }
    void SetFrameNumber(std::int32_t Value) override;
    Debug::TThread* GetThread() override { return FThread.Get(); }
    TOTAEvaluateResult Refresh(bool RefreshAllSubInspectors) override;
    std::uint64_t GetAddress() override;
    QString GetTypeName() override;
    QString GetValue() override;
    std::uint64_t GetMemberAddress(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberType(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberFullExpression(std::int32_t Type, std::int32_t Index) override;
    bool GetMemberError(std::int32_t Type, std::int32_t Index) override;
    QString GetFullExpression() override;
    bool GetUseVisualizer() override { return FUseVisualizer; }
    void SetUseVisualizer(bool Value) override { FUseVisualizer = Value; }

    // Of the host's process notifier only this acts: the inspected thread went.
    void ThreadDestroyed(Debug::TThread* Thread);

    // Ancestors as the kernel lists them.
    std::int32_t GetAncestorCount();
    TAncestorInfo GetAncestorInfo(std::int32_t Index);
    // Members of a type that ancestors contribute, and the number of
    // ancestors that contribute any.
    std::int32_t InheritedCount(std::int32_t Type);
    std::int32_t GroupCount(std::int32_t Type);
    // The kernel index of a row (-1 for an ancestor row).
    std::int32_t KernelIndexOfRow(std::int32_t Type, std::int32_t Row);

private:
    TOTAEvaluateResult setUp(const QString& Expression, const QString& FileName, std::int32_t LineNumber);
    TOTAEvaluateResult fetchRow(std::int32_t Type, std::int32_t Index);
    TOTAEvaluateResult afterRefresh(bool All);
    void cleanUp();
    void endPending();
    void notify(bool Refresh);
    TInspectorMember* row(std::int32_t Type, std::int32_t Index);
    std::int32_t kernelCount(std::int32_t Type);

    IPtr<IDbkInspect> FDbkInspect;
    TThreadRef FThread;
    std::int32_t FEvaluatorType = 0;
    QString FErrorMsg;
    bool FExpanded = false;
    bool FAncestorsInitialized = false;
    std::array<bool, 3> FMembersInitialized{false, false, false};
    bool FInitialDisplayValuesRetrieved = false;
    bool FPrefetchSubInspectors = false;
    bool FGroupAncestors = false;
    std::vector<TAncestorInfo> FAncestors;
    std::array<std::vector<TInspectorMember>, 3> FMembers;
    std::uint32_t FInspectorKind = 0;
    TExpressionInspectorDisplayFlags FDisplayFlags = 0;
    std::vector<IPtr<IOTAInspectorNotifier>> FNotifyList;
    std::int32_t FFrameNumber = -1;
    bool FIsLocal = false;
    bool FDeferredRefreshAll = false;
    QString FTypeName, FValue;
    std::uint64_t FAddress = 0;
    bool FUseVisualizer = false;
    std::int32_t FProcessNotifierIndex = -1;
    // A pending deferred creation or refresh: its completion handler, the
    // request it waits for, the debugger whose evaluator it locked, and the
    // watch on the process's end.
    int FPendingCookie = 0;
    int FPendingProcessCookie = 0;
    std::int32_t FPendingRequest = 0;
    TDebugger* FLockedDebugger = nullptr;
};

class DEBUGGEREXTRAS_EXPORT TAncestorView final : public TDbkObject,
                                                  public TInterfacedObject,
                                                  public IOTAObjectInstance,
                                                  public IOTAExpressionInspector {
public:
    KX_INTERFACES(IOTAObjectInstance, IOTAExpressionInspector)
    TAncestorView(const QString& AncestorName, IDbkInspect* DbkInspect, std::int32_t MemberType,
                  std::int32_t StartIndex, std::int32_t Count, bool PrefetchSubInspectors, const TThreadRef& Thread,
                  bool UseVisualizer);

    TDbkObject* GetInstance() override { return this; }
    std::int32_t AddNotifier(IOTAInspectorNotifier*) override { return -1; }
    void RemoveNotifier(std::int32_t) override {}
    QString GetTitleLine() override { return FAncestorName; }
    TExpressionInspectorStatusFlags GetStatusFlags() override { return 0; }
    TExpressionInspectorDisplayFlags GetDisplayFlags() override { return 0; }
    void SetDisplayFlags(TExpressionInspectorDisplayFlags) override {}
    bool GetCurrentRange(std::int32_t&, std::int32_t&) override { return false; }
    bool SetCurrentRange(std::int32_t, std::int32_t) override { return false; }
    std::int32_t GetMemberCount(std::int32_t) override { return FCount; }
    QString GetMemberName(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberValue(std::int32_t Type, std::int32_t Index) override;
    TExpressionInspectorMemberFlags GetMemberFlags(std::int32_t Type, std::int32_t Index) override;
    bool ChangeMemberValue(std::int32_t, std::int32_t, const QString&) override { return false; }
    void SubInspectMember(std::int32_t Type, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                          TOTAEvaluateResult& Result) override;
    bool GetCanExpand() override { return FCount > 0; }
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool Value) override { FExpanded = Value; }
    QString GetErrorMessage() override { return {}; }
    std::int32_t GetFrameNumber() override { return -1; }
    void SetFrameNumber(std::int32_t) override {}
    Debug::TThread* GetThread() override { return FThread.Get(); }
    TOTAEvaluateResult Refresh(bool) override { return erOK; }
    std::uint64_t GetAddress() override { return 0; }
    QString GetTypeName() override { return {}; }
    QString GetValue() override { return {}; }
    std::uint64_t GetMemberAddress(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberType(std::int32_t Type, std::int32_t Index) override;
    QString GetMemberFullExpression(std::int32_t Type, std::int32_t Index) override;
    bool GetMemberError(std::int32_t Type, std::int32_t Index) override;
    QString GetFullExpression() override { return FAncestorName; }
    bool GetUseVisualizer() override { return FUseVisualizer; }
    void SetUseVisualizer(bool Value) override { FUseVisualizer = Value; }

private:
    TInspectorMember* fetch(std::int32_t Index, TOTAEvaluateResult* Result = nullptr);

    QString FAncestorName;
    IPtr<IDbkInspect> FDBkInspect; // shared with the parent, never deleted here
    std::int32_t FMemberType;
    std::int32_t FStartIndex, FCount;
    bool FExpanded = false;
    bool FPrefetchSubInspectors;
    TThreadRef FThread;
    std::vector<TInspectorMember> FMembers;
    bool FUseVisualizer;
};
