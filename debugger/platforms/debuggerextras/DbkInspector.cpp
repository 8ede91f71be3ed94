// The expression inspector: set-up over the kernel, counts and ancestor
// groups, row access, refresh, and clean-up.
#include "debuggerextras/DbkInspector.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

// Creates an inspector from an expression, or from a frame's locals when IsLocal is set; the
// expression is then ignored. The outcome comes back through InspectResult, since the object
// exists even when set-up fails.
TDebuggerExpressionInspector::TDebuggerExpressionInspector(const QString& Expression, TOTAEvaluateResult& InspectResult,
                                                           bool PrefetchSubInspectors, bool GroupAncestors,
                                                           const QString& FileName, std::int32_t LineNumber,
                                                           bool IsLocal, std::int32_t FrameNumber, bool UseVisualizer)
    : FPrefetchSubInspectors(PrefetchSubInspectors), FGroupAncestors(GroupAncestors), FFrameNumber(FrameNumber),
      FIsLocal(IsLocal), FUseVisualizer(UseVisualizer)
{
    InspectResult = setUp(IsLocal ? QString() : Expression, FileName, LineNumber);
}

// Wraps a kernel inspector that already exists. cleanUp calls delInsp on it just as on one created
// here, so the wrapper takes charge of its life.
TDebuggerExpressionInspector::TDebuggerExpressionInspector(IDbkInspect* DbkInspect, Debug::TThread* Thread,
                                                           bool PrefetchSubInspectors, bool GroupAncestors,
                                                           bool UseVisualizer)
    : FDbkInspect(DbkInspect), FThread(Thread), FPrefetchSubInspectors(PrefetchSubInspectors),
      FGroupAncestors(GroupAncestors), FUseVisualizer(UseVisualizer)
{
    // No kernel call here: the kind stays 0 (a value with members).
    if (Thread) FEvaluatorType = Thread->GetEvaluatorType();
}

// Creates the inspector of one member. Unlike setUp it waits for a deferred answer instead of
// returning erDeferred, so InspectResult is either erOK or erError. Every early return leaves
// FDbkInspect null.
TDebuggerExpressionInspector::TDebuggerExpressionInspector(IDbkInspect* ParentDbkInspect, std::int32_t MemberType,
                                                           std::int32_t Index, const TThreadRef& Thread,
                                                           TOTAEvaluateResult& InspectResult,
                                                           bool PrefetchSubInspectors, bool GroupAncestors,
                                                           bool UseVisualizer)
    : FPrefetchSubInspectors(PrefetchSubInspectors), FGroupAncestors(GroupAncestors), FUseVisualizer(UseVisualizer)
{
    InspectResult = erError;
    if (!ParentDbkInspect) return;
    IPtr<IDbkInspect> sub;
    if (ParentDbkInspect->subInsp(MemberType, Index, sub) != DBK_OK || !sub) return;
    const DbkResult ready = sub->resultsAvailable();
    if (IsDeferred(ready)) {
        const std::int32_t request = DeferredApiNum(ready);
        TDebugger* debugger = GetCurrentDbkDebugger();
        if (debugger) debugger->LockEvaluator();
        bool done = false;
        int cookie = 0;
        // The lambda refers to locals of the constructor, so it is removed on completion or, if
        // the wait fails, in the branch below.
        cookie = DbkApiEvent().Add([&](const TDbkApiCompletion& c) {
            if (c.RequestNum != request) return;
            DbkApiEvent().Remove(cookie);
            if (debugger) debugger->UnlockEvaluator();
            done = true;
        });
        if (!WaitForKernel([&] { return done; },
                           [&] {
                               Debug::TThread* t = Thread.Get();
                               return t && DebugMgr().Processes().contains(t->Process());
                           },
                           false)) {
            DbkApiEvent().Remove(cookie);
            if (debugger) debugger->UnlockEvaluator();
            // FDbkInspect is not set yet, so cleanUp would not delete this kernel inspector; the
            // failing paths do it themselves.
            sub->delInsp();
            return;
        }
    }
    std::int32_t rc = 1;
    sub->inspRc(rc);
    if (rc != 0) {
        // The error text has to be read before delInsp ends the inspector.
        FErrorMsg = InspectorText(sub.get(), &IDbkInspect::errStr);
        sub->delInsp();
        return;
    }
    FDbkInspect = sub;
    FThread = Thread;
    if (Debug::TThread* t = Thread.Get()) FEvaluatorType = t->GetEvaluatorType();
    std::int32_t kind = 0;
    sub->inspkind(kind);
    FInspectorKind = static_cast<std::uint32_t>(kind);
    InspectResult = erOK;
}

// The pending handlers capture this object, so they have to be removed before it goes; cleanUp
// does that first.
TDebuggerExpressionInspector::~TDebuggerExpressionInspector() { cleanUp(); }

// Binds to the current thread and creates the kernel inspector. A busy evaluator gives erBusy,
// apart from real failures, and a slow answer gives erDeferred, after which the notifiers are
// told.
TOTAEvaluateResult TDebuggerExpressionInspector::setUp(const QString& Expression, const QString& FileName,
                                                       std::int32_t LineNumber)
{
    // A position needs both a file name and a line; otherwise the empty position is passed on.
    const DbkCodePos_t pos = !FileName.isEmpty() && LineNumber != 0 ? GetCodePos(FileName, LineNumber) : DbkCodePos_t{};
    TDebugger* debugger = GetCurrentDbkDebugger();
    TProcess* process = DebugMgr().CurrentProcess();
    if (!debugger || !process) return erError;
    if (TDebugKernel::FAbortDBKSession) return erError;
    Debug::TThread* thread = DebugMgr().CurrentThread();
    if (!thread) return erError;
    if (thread->Process()->EvaluatorBusy()) return erBusy;
    FThread = TThreadRef(thread);
    FEvaluatorType = thread->GetEvaluatorType();
    IPtr<IDbkThread> kt = thread->GetDbkThread();
    if (!kt) return erError;
    IPtr<IDbkInspect> insp;
    if (FIsLocal) kt->newInspLocals(pos, FFrameNumber, insp);
    else kt->newInsp(Expression.toUtf8().constData(), pos, 1, insp);
    if (!insp) return erError;
    const DbkResult ready = insp->resultsAvailable();
    if (!IsDeferred(ready)) {
        std::int32_t rc = 0;
        if (insp->inspRc(rc) != DBK_OK || rc != 0) {
            FErrorMsg = InspectorText(insp.get(), &IDbkInspect::errStr);
            insp->delInsp();
            return erError;
        }
    }
    // Stored before the handler is added, because the handler reads the kind from FDbkInspect.
    FDbkInspect = insp;
    if (IsDeferred(ready)) {
        FPendingRequest = DeferredApiNum(ready);
        // Remembered so that endPending unlocks the debugger that was locked, even if another one
        // is current by then.
        FLockedDebugger = debugger;
        debugger->LockEvaluator();
        FPendingCookie = DbkApiEvent().Add([this](const TDbkApiCompletion& c) {
            if (c.RequestNum != FPendingRequest) return;
            IPtr<IOTAExpressionInspector> keep(this); // notifiers may drop the last other reference
            // Ended before the notifiers run: one of them may start a refresh, and ending
            // afterwards would cancel that new request.
            endPending();
            if (c.ApiNum != dbkApiInspector) return;
            std::int32_t kind = 3;
            if (FDbkInspect) FDbkInspect->inspkind(kind);
            FInspectorKind = static_cast<std::uint32_t>(kind);
            notify(false);
        });
        // A session that ends first never completes the request.
        const std::uint64_t serial = process->Serial();
        FPendingProcessCookie = DebugMgr().ProcessDestroyed.Add([this, serial](TProcess* p) {
            if (p && p->Serial() == serial) endPending();
        });
        return erDeferred;
    }
    std::int32_t kind = 3;
    // Kind 3 doubles as the failure value here: if the kernel leaves it in place, set-up answers
    // erError.
    insp->inspkind(kind);
    FInspectorKind = static_cast<std::uint32_t>(kind);
    return kind == 3 ? erError : erOK;
}

// Ends a pending creation or refresh: the handlers go and the evaluator is
// unlocked.
void TDebuggerExpressionInspector::endPending()
{
    // Zero means that nothing is registered. Since the fields are reset below, a second call finds
    // nothing to do and cannot unlock twice.
    if (FPendingCookie) DbkApiEvent().Remove(FPendingCookie);
    if (FPendingProcessCookie) DebugMgr().ProcessDestroyed.Remove(FPendingProcessCookie);
    FPendingCookie = FPendingProcessCookie = 0;
    FPendingRequest = 0;
    if (FLockedDebugger) FLockedDebugger->UnlockEvaluator();
    FLockedDebugger = nullptr;
}

void TDebuggerExpressionInspector::notify(bool Refresh)
{
    // Works on a copy, because a notifier may add or remove entries while it is called. One that
    // is removed during the round is still called in it.
    const auto list = FNotifyList;
    for (const auto& n : list) {
        if (!n) continue;
        if (Refresh) n->RefreshComplete(this);
        else n->InspectComplete(this);
    }
}

std::int32_t TDebuggerExpressionInspector::AddNotifier(IOTAInspectorNotifier* Notifier)
{
    return AddToList(FNotifyList, Notifier);
}

void TDebuggerExpressionInspector::RemoveNotifier(std::int32_t Index)
{
    // The slot is emptied, not erased, so the indexes held by other notifiers stay valid; notify
    // skips empty slots.
    if (Index >= 0 && Index < static_cast<std::int32_t>(FNotifyList.size()))
        FNotifyList[static_cast<std::size_t>(Index)] = nullptr;
}

// Falls back to the original expression text when the kernel gives no title.
QString TDebuggerExpressionInspector::GetTitleLine()
{
    const QString t = InspectorText(FDbkInspect.get(), &IDbkInspect::titleLine);
    return t.isEmpty() ? InspectorText(FDbkInspect.get(), &IDbkInspect::originalString) : t;
}

TExpressionInspectorStatusFlags TDebuggerExpressionInspector::GetStatusFlags()
{
    std::uint32_t k = 0;
    if (FDbkInspect) FDbkInspect->flags(k);
    return StatusFlagsFromKernel(k);
}

// Reads the kernel's flags on first use and answers from the cache afterwards.
TExpressionInspectorDisplayFlags TDebuggerExpressionInspector::GetDisplayFlags()
{
    if (!FInitialDisplayValuesRetrieved && FDbkInspect) {
        // The kernel answers the word in force before; put it back at once.
        const std::uint32_t old = FDbkInspect->setDisplayFlags(0);
        FDbkInspect->setDisplayFlags(old);
        FDisplayFlags = DisplayFlagsFromKernel(old);
        FInitialDisplayValuesRetrieved = true;
    }
    return FDisplayFlags;
}

void TDebuggerExpressionInspector::SetDisplayFlags(TExpressionInspectorDisplayFlags Value)
{
    if (Value == FDisplayFlags) return;
    FDisplayFlags = Value;
    if (FDbkInspect) FDbkInspect->setDisplayFlags(DisplayFlagsToKernel(Value));
}

std::int32_t TDebuggerExpressionInspector::GetAncestorCount()
{
    if (!FAncestorsInitialized) {
        std::int32_t n = 0;
        if (FDbkInspect) FDbkInspect->baseCount(n);
        // The clamp bounds the allocation whatever the kernel reports: -1 gives no entries and
        // 5000 gives 4096. The entries are blank until GetAncestorInfo reads them.
        FAncestors.assign(static_cast<std::size_t>(std::clamp(n, 0, 4096)), TAncestorInfo{});
        FAncestorsInitialized = true;
    }
    return static_cast<std::int32_t>(FAncestors.size());
}

TAncestorInfo TDebuggerExpressionInspector::GetAncestorInfo(std::int32_t Index)
{
    // The GetAncestorCount call also fills FAncestors, which the next line indexes.
    if (Index < 0 || Index >= GetAncestorCount()) return {};
    TAncestorInfo& a = FAncestors[static_cast<std::size_t>(Index)];
    // A failed read leaves the entry unmarked, so it is tried again on the next call and meanwhile
    // answers blank data.
    if (!a.AncestorInitialized && FDbkInspect) {
        const char* name = nullptr;
        TAncestorInfo read;
        if (DbkInspectBaseInfo(FDbkInspect.get(), Index, name, read.MemberStart, read.MemberCount, read.MethodStart,
                               read.MethodCount, read.PropertyStart, read.PropertyCount)
            == DBK_OK) {
            read.AncestorName = DbkText(name);
            // A negative count contributes nothing.
            read.MemberCount = std::max(read.MemberCount, 0);
            read.MethodCount = std::max(read.MethodCount, 0);
            read.PropertyCount = std::max(read.PropertyCount, 0);
            read.AncestorInitialized = true;
            a = read;
        }
    }
    return a;
}

// Sums the inherited members of one type. Ancestors with 3, 0 and 2 members give 5, while
// GroupCount gives 2 for the same ancestors.
std::int32_t TDebuggerExpressionInspector::InheritedCount(std::int32_t Type)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < GetAncestorCount(); ++i) n += GetAncestorInfo(i).Count(Type);
    return n;
}

// Counts the ancestors that contribute members of this type; each of them gets one group row at
// the top of the list.
std::int32_t TDebuggerExpressionInspector::GroupCount(std::int32_t Type)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < GetAncestorCount(); ++i) n += GetAncestorInfo(i).Count(Type) > 0 ? 1 : 0;
    return n;
}

std::int32_t TDebuggerExpressionInspector::kernelCount(std::int32_t Type)
{
    std::int32_t n = 0;
    if (!FDbkInspect) return 0;
    if (Type == imtData) FDbkInspect->memberCount(n);
    else if (Type == imtMethod) FDbkInspect->methodCount(n);
    else FDbkInspect->propertyCount(n);
    return std::max(n, 0); // a negative count is no members
}

// Sizes the row array on first use; the rows are read later by fetchRow. When grouping, inherited
// members are replaced by one row per ancestor: 12 members, 5 of them inherited from 2 ancestors,
// give 7 + 2 = 9 rows.
std::int32_t TDebuggerExpressionInspector::GetMemberCount(std::int32_t Type)
{
    if (Type < 0 || Type > 2) return 0;
    const auto t = static_cast<std::size_t>(Type);
    if (!FMembersInitialized[t]) {
        const std::int32_t total = kernelCount(Type);
        std::int32_t count = total;
        if (FGroupAncestors) {
            std::int32_t own = total - InheritedCount(Type);
            const std::int32_t limit = std::max(FGlobalDbkDebuggerOptions.InspectorRangeLimit, 0);
            // The limit applies to the object's own members, not to the group rows: with a limit
            // of 100, 250 own members and 2 groups make 102 rows.
            if (own < 0 || own > limit) own = limit;
            count = own + GroupCount(Type);
        }
        FMembers[t].resize(static_cast<std::size_t>(count));
        if (count == 0) FExpanded = false;
        FMembersInitialized[t] = true;
    }
    return static_cast<std::int32_t>(FMembers[t].size());
}

// Maps a row to the kernel's member index, or -1 for a group row. With 2 groups and 5 inherited
// members, row 3 is own member 1. If the inherited members come first its kernel index is 6,
// otherwise it is 1. The first contributing ancestor alone decides which case holds.
std::int32_t TDebuggerExpressionInspector::KernelIndexOfRow(std::int32_t Type, std::int32_t Row)
{
    if (!FGroupAncestors) return Row;
    const std::int32_t groups = GroupCount(Type);
    if (Row < groups) return -1;
    std::int32_t index = Row - groups;
    for (std::int32_t i = 0; i < GetAncestorCount(); ++i) {
        const TAncestorInfo a = GetAncestorInfo(i);
        if (a.Count(Type) <= 0) continue;
        // The first contributing ancestor starts at 0: inherited members come first.
        if (a.Start(Type) == 0) index += InheritedCount(Type);
        break;
    }
    return index;
}

// Fills one row once; later calls answer from the cache until afterRefresh clears the mark. Group
// rows are built from the ancestor data, the others through FetchInspectorRow.
TOTAEvaluateResult TDebuggerExpressionInspector::fetchRow(std::int32_t Type, std::int32_t Index)
{
    // GetMemberCount answers 0 for a type outside 0 to 2, so this test also protects the array
    // access below.
    if (Index < 0 || Index >= GetMemberCount(Type)) return erError;
    TInspectorMember& r = FMembers[static_cast<std::size_t>(Type)][static_cast<std::size_t>(Index)];
    if (r.VarInitialized) return erOK;
    if (TDebugKernel::FAbortDBKSession) return erError;
    Debug::TThread* thread = FThread.Get();
    if (thread && thread->Process() && thread->Process()->EvaluatorBusy()) return erBusy;
    if (FGroupAncestors && Index < GroupCount(Type)) {
        // The (Index+1)-th ancestor that contributes members of this type.
        std::int32_t seen = -1;
        for (std::int32_t i = 0; i < GetAncestorCount(); ++i) {
            const TAncestorInfo a = GetAncestorInfo(i);
            // The counter moves only for ancestors that have members, because the left test is
            // evaluated first. With counts 3, 0 and 2, Index 1 skips the second ancestor and
            // matches the third.
            if (a.Count(Type) <= 0 || ++seen != Index) continue;
            r.VarName = a.AncestorName;
            r.VarValue.clear();
            r.VarVisualizerValue.clear();
            r.VarType.clear();
            r.VarAddress = {};
            r.VarFlags = 0;
            r.VarError = false;
            r.VarInitialized = true;
            if (FPrefetchSubInspectors)
                r.VarSubInspector = IPtr<IOTAExpressionInspector>(
                    new TAncestorView(a.AncestorName, FDbkInspect.get(), Type, a.Start(Type), a.Count(Type),
                                      FPrefetchSubInspectors, FThread, FUseVisualizer));
            return erOK;
        }
        return erError;
    }
    TRowContext c{FDbkInspect.get(), FThread, FPrefetchSubInspectors, FGroupAncestors, FUseVisualizer};
    // The fetch works on a copy and the result is stored by index, since the reference r would
    // dangle if the array were rebuilt in the meantime.
    TInspectorMember fetched = r;
    const TOTAEvaluateResult res =
        FetchInspectorRow(c, Type, KernelIndexOfRow(Type, Index), kernelCount(Type), fetched);
    // The row array may have been rebuilt meanwhile (a refresh from a notifier).
    if (Index < static_cast<std::int32_t>(FMembers[static_cast<std::size_t>(Type)].size()))
        FMembers[static_cast<std::size_t>(Type)][static_cast<std::size_t>(Index)] = fetched;
    return res;
}

// Ignores the fetch result: a row that exists is returned even if it could not be read, with
// whatever it held before. The pointer is good only until the row array is rebuilt.
TInspectorMember* TDebuggerExpressionInspector::row(std::int32_t Type, std::int32_t Index)
{
    if (Type < 0 || Type > 2) return nullptr;
    fetchRow(Type, Index);
    auto& rows = FMembers[static_cast<std::size_t>(Type)];
    return Index >= 0 && Index < static_cast<std::int32_t>(rows.size()) ? &rows[static_cast<std::size_t>(Index)]
                                                                        : nullptr;
}

QString TDebuggerExpressionInspector::GetMemberName(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    return r ? r->VarName : QString();
}

// A visualizer's text takes precedence over the kernel's value when visualizers are in use and the
// text is not empty.
QString TDebuggerExpressionInspector::GetMemberValue(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    if (!r) return {};
    return FUseVisualizer && !r->VarVisualizerValue.isEmpty() ? r->VarVisualizerValue : r->VarValue;
}

TExpressionInspectorMemberFlags TDebuggerExpressionInspector::GetMemberFlags(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    if (!r) return 0;
    return MemberFlagsFromRow(r->VarFlags, r->VarSubInspector && r->VarSubInspector->GetCanExpand());
}

// Builds the member's inspector on first demand, unless it was prefetched. Inspector can be null
// although Result is erOK, namely for a member that cannot be expanded, so callers have to check
// both.
void TDebuggerExpressionInspector::SubInspectMember(std::int32_t Type, std::int32_t Index,
                                                    IPtr<IOTAExpressionInspector>& Inspector,
                                                    TOTAEvaluateResult& Result)
{
    Inspector = nullptr;
    Result = Type >= 0 && Type <= 2 ? fetchRow(Type, Index) : erError;
    TInspectorMember* r =
        Result == erOK ? &FMembers[static_cast<std::size_t>(Type)][static_cast<std::size_t>(Index)] : nullptr;
    if (!r) return;
    if ((r->VarFlags & 2u) && !r->VarSubInspector) {
        TOTAEvaluateResult sr = erOK;
        IPtr<IOTAExpressionInspector> sub(
            new TDebuggerExpressionInspector(FDbkInspect.get(), Type, KernelIndexOfRow(Type, Index), FThread, sr,
                                             FPrefetchSubInspectors, FGroupAncestors, FUseVisualizer));
        // Dropping the flag stops further attempts until the row is read again.
        if (sr == erError) r->VarFlags &= ~2u;
        else r->VarSubInspector = sub;
    }
    Inspector = r->VarSubInspector;
}

// Kinds 0 and 2 are the ones with data members. The count may have to be read from the kernel
// first.
bool TDebuggerExpressionInspector::GetCanExpand()
{
    return (FInspectorKind == 0 || FInspectorKind == 2) && GetMemberCount(imtData) >= 1;
}

// Moves a locals inspector to another frame by building it anew. Without a live thread or a kernel
// inspector only the number is stored. setUp binds to the thread that is current now, which may
// differ from the earlier one.
void TDebuggerExpressionInspector::SetFrameNumber(std::int32_t Value)
{
    if (Value == FFrameNumber) return;
    FFrameNumber = Value;
    if (FThread.Get() && FDbkInspect) {
        // This also empties the notifier list, so a caller that wants to hear of a deferred set-up
        // has to add its notifier after the change of frame.
        cleanUp();
        setUp(QString(), QString(), 0);
    }
}

std::uint64_t TDebuggerExpressionInspector::GetAddress()
{
    // Zero stands for not read yet, so an address that cannot be parsed or flattened is tried
    // again on the next call.
    if (FAddress == 0 && FDbkInspect) {
        std::int32_t form = 1;
        if (Debug::TThread* t = FThread.Get())
            if (t->Process() && t->Process()->Debugger()) form = t->Process()->Debugger()->GetDefaultAddressForm();
        DbkProcAddr_t a;
        std::uint64_t flat = 0;
        if (StringToAddr(InspectorText(FDbkInspect.get(), &IDbkInspect::address), static_cast<std::uint32_t>(form), a)
            && TryGetFlatAddr(a, flat))
            FAddress = flat;
    }
    return FAddress;
}

QString TDebuggerExpressionInspector::GetTypeName()
{
    if (FTypeName.isEmpty()) FTypeName = InspectorText(FDbkInspect.get(), &IDbkInspect::typeName);
    return FTypeName;
}

QString TDebuggerExpressionInspector::GetValue()
{
    if (FValue.isEmpty()) FValue = InspectorText(FDbkInspect.get(), &IDbkInspect::value);
    return FValue;
}

// Zero means that there is no such row or that its address has no flat form.
std::uint64_t TDebuggerExpressionInspector::GetMemberAddress(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    std::uint64_t flat = 0;
    return r && TryGetFlatAddr(r->VarAddress, flat) ? flat : 0;
}

QString TDebuggerExpressionInspector::GetMemberType(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    return r ? r->VarType : QString();
}

// The full expression is known to the member's sub-inspector only, so a row without one answers an
// empty text.
QString TDebuggerExpressionInspector::GetMemberFullExpression(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    return r && r->VarSubInspector ? r->VarSubInspector->GetFullExpression() : QString();
}

bool TDebuggerExpressionInspector::GetMemberError(std::int32_t Type, std::int32_t Index)
{
    TInspectorMember* r = row(Type, Index);
    return r && r->VarError;
}

QString TDebuggerExpressionInspector::GetFullExpression()
{
    return InspectorText(FDbkInspect.get(), &IDbkInspect::originalString);
}

// The kernel inspector belongs to its thread, so it is given up when that thread ends; afterwards
// this object has no thread and no rows.
void TDebuggerExpressionInspector::ThreadDestroyed(Debug::TThread* Thread)
{
    if (FThread.Is(Thread)) cleanUp();
}

// Evaluates the same kernel inspector again. It is refused if the thread's evaluator type differs
// from the one at creation. A deferred refresh ends in RefreshComplete instead of a result.
TOTAEvaluateResult TDebuggerExpressionInspector::Refresh(bool RefreshAllSubInspectors)
{
    Debug::TThread* thread = FThread.Get();
    if (!thread || !FDbkInspect || thread->GetEvaluatorType() != FEvaluatorType || TDebugKernel::FAbortDBKSession)
        return erError;
    if (thread->Process()->EvaluatorBusy()) return erBusy;
    const DbkResult r = FDbkInspect->refreshInspector();
    if (IsDeferred(r)) {
        FDeferredRefreshAll = RefreshAllSubInspectors;
        TDebugger* debugger = GetCurrentDbkDebugger();
        FPendingRequest = DeferredApiNum(r);
        FLockedDebugger = debugger;
        if (debugger) debugger->LockEvaluator();
        FPendingCookie = DbkApiEvent().Add([this](const TDbkApiCompletion& c) {
            if (c.RequestNum != FPendingRequest) return;
            IPtr<IOTAExpressionInspector> keep(this);
            // Only the completion handler goes at this point; the evaluator stays locked until
            // afterRefresh has finished and endPending releases it.
            if (FPendingCookie) DbkApiEvent().Remove(FPendingCookie);
            FPendingCookie = 0;
            if (c.ApiNum != dbkApiInspector) {
                endPending();
                return;
            }
            afterRefresh(FDeferredRefreshAll);
            // Comes before notify so that a notifier can start the next refresh without having it
            // cancelled here.
            endPending();
            notify(true);
        });
        const std::uint64_t serial = thread->Process()->Serial();
        FPendingProcessCookie = DebugMgr().ProcessDestroyed.Add([this, serial](TProcess* p) {
            if (p && p->Serial() == serial) endPending();
        });
        return erDeferred;
    }
    return afterRefresh(RefreshAllSubInspectors);
}

TOTAEvaluateResult TDebuggerExpressionInspector::afterRefresh(bool All)
{
    if (!FDbkInspect || !IsOk(FDbkInspect->resultsAvailable())) return erError;
    // Counts and ancestors are read anew on the next request. The row arrays stay, so the
    // sub-inspectors in them survive and can be refreshed in place.
    FAncestorsInitialized = false;
    FAncestors.clear();
    FMembersInitialized = {false, false, false};
    if (GetStatusFlags() & (8u | 16u)) return erError; // blank or bad
    TOTAEvaluateResult answer = erOK;
    for (auto& rows : FMembers)
        for (TInspectorMember& m : rows) {
            m.VarInitialized = false;
            if (!All || !m.VarSubInspector) continue;
            // For locals the sub-inspectors are dropped, not refreshed; SubInspectMember builds
            // them again when asked.
            if (FIsLocal) {
                m.VarSubInspector = nullptr;
                continue;
            }
            auto inst = Supports<IOTAObjectInstance>(m.VarSubInspector);
            if (!inst || !dynamic_cast<TDebuggerExpressionInspector*>(inst->GetInstance())) continue;
            answer = m.VarSubInspector->Refresh(true);
            // A sub-inspector that can no longer be refreshed is let go, so that SubInspectMember
            // can create a new one.
            if (answer == erError) m.VarSubInspector = nullptr;
        }
    return answer;
}

// Returns the object to its empty state and may be called repeatedly. Pending handlers go first,
// then the rows with their sub-inspectors, and the parent kernel inspector after them.
void TDebuggerExpressionInspector::cleanUp()
{
    endPending();
    FNotifyList.clear();
    for (auto& rows : FMembers) rows.clear();
    FMembersInitialized = {false, false, false};
    FAncestors.clear();
    FAncestorsInitialized = false;
    if (FDbkInspect) {
        // The kernel is called only while the process is alive under the current debugger;
        // otherwise just the reference is released.
        if (FThread.InLiveProcessOfCurrentDebugger()) FDbkInspect->delInsp();
        FDbkInspect = nullptr;
    }
    // Reset last, because the check above still needs the thread.
    FThread = TThreadRef();
}
