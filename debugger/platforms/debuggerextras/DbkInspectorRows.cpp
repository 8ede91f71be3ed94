// The expression inspectors' shared parts: flag conversions, thread
// references, the deferred wait, the row fetch, and the ancestor view.
#include "debuggerextras/DbkInspector.h"

#include "hostdebugkernel/Dbkhelper.h"
#include "hostdebugkernel/DebugMgr.h"

#include <QCoreApplication>
#include <QThread>

namespace dbkinsprows {

// Callers pass bit numbers from 0 to 11 here; N must stay within 0 to 31, because shifting a
// 32-bit word further is undefined.
bool bit(std::uint32_t Word, int N) { return (Word >> N) & 1u; }

// The debug session of the thread still lives.
bool threadAlive(const TThreadRef& Thread)
{
    Debug::TThread* t = Thread.Get();
    return t && t->Process() && DebugMgr().Processes().contains(t->Process());
}

} // namespace dbkinsprows

using dbkinsprows::bit;

// Each kernel bit is moved to its published position, and the order differs on the two sides. For
// example, K = 0x0A has bits 3 and 1 set and gives 1 | 2 = 3. Kernel bits outside 1 to 5 are
// dropped.
TExpressionInspectorStatusFlags StatusFlagsFromKernel(std::uint32_t K)
{
    return (bit(K, 3) ? 1u : 0u) | (bit(K, 1) ? 2u : 0u) | (bit(K, 4) ? 4u : 0u) | (bit(K, 2) ? 8u : 0u)
           | (bit(K, 5) ? 16u : 0u);
}

namespace {
// Published display bit n and the kernel bit it stands for.
constexpr int kDisplayMap[6] = {0, 7, 6, 1, 2, 3};
} // namespace

// Display bit 1 becomes kernel bit 7, so Flags = 2 gives 0x80. DisplayFlagsFromKernel walks the
// same table backwards, so a change to kDisplayMap keeps both directions in step.
std::uint32_t DisplayFlagsToKernel(TExpressionInspectorDisplayFlags Flags)
{
    std::uint32_t k = 0;
    for (int i = 0; i < 6; ++i)
        if (bit(Flags, i)) k |= 1u << kDisplayMap[i];
    return k;
}

// Kernel bits missing from the table are lost here, so a kernel word does not always survive a
// round trip, while the six display bits do.
TExpressionInspectorDisplayFlags DisplayFlagsFromKernel(std::uint32_t KernelWord)
{
    TExpressionInspectorDisplayFlags f = 0;
    for (int i = 0; i < 6; ++i)
        if (bit(KernelWord, kDisplayMap[i])) f |= 1u << i;
    return f;
}

// The expandable bit comes from the caller rather than from RowFlags. For example, RowFlags =
// 0x801 gives 4 | 8 = 12, and 14 when SubCanExpand is true.
TExpressionInspectorMemberFlags MemberFlagsFromRow(std::uint32_t RowFlags, bool SubCanExpand)
{
    return (bit(RowFlags, 1) ? 1u : 0u) | (SubCanExpand ? 2u : 0u) | (bit(RowFlags, 0) ? 4u : 0u)
           | (bit(RowFlags, 11) ? 8u : 0u);
}

// Op selects which text of the inspector to read. A null inspector, or any answer other than
// DBK_OK, gives an empty string.
QString InspectorText(IDbkInspect* Inspector, DbkResult (IDbkInspect::*Op)(const char*&))
{
    const char* t = nullptr;
    if (!Inspector || (Inspector->*Op)(t) != DBK_OK) return {};
    return DbkText(t);
}

// --- TThreadRef ---------------------------------------------------------------

TThreadRef::TThreadRef(Debug::TThread* Thread)
{
    // Only the process serial and the thread id are kept, never the pointer, so a reference can
    // outlive its thread. A null thread, or one without a process, leaves the reference unset.
    if (Thread && Thread->Process()) {
        processSerial_ = Thread->Process()->Serial();
        threadId_ = Thread->ThreadId();
        set_ = true;
    }
}

// The lookup runs afresh on every call, and null means that the process or the thread can no
// longer be found. Callers must test the result each time.
Debug::TThread* TThreadRef::Get() const
{
    if (!set_) return nullptr;
    TProcess* p = DebugMgr().FindProcess(processSerial_);
    return p ? p->FindThread(threadId_) : nullptr;
}

bool TThreadRef::InLiveProcessOfCurrentDebugger() const
{
    Debug::TThread* t = Get();
    TDebugger* d = GetCurrentDbkDebugger();
    return t && d && t->Process()->Debugger() == d && DebugMgr().Processes().contains(t->Process());
}

// Compares identities without looking anything up, so it also works after the referenced thread
// has gone from the manager. An unset reference matches nothing.
bool TThreadRef::Is(const Debug::TThread* Thread) const
{
    return set_ && Thread && Thread->Process() && Thread->Process()->Serial() == processSerial_
           && Thread->ThreadId() == threadId_;
}

// --- the wait -----------------------------------------------------------------

bool WaitForKernel(const std::function<bool()>& Done, const std::function<bool()>& Alive, bool PumpMessages)
{
    for (;;) {
        TDebugKernel::ProcessEvents();
        if (PumpMessages) QCoreApplication::processEvents();
        // Done is tested straight after the events are processed and before the end-of-session
        // checks, so a completion that arrives in the same pass as the session's end still counts
        // as success. There is no timeout: without an Alive function, only Done or the abort flag
        // ends the loop.
        if (Done()) return true;
        if (TDebugKernel::FAbortDBKSession || (Alive && !Alive())) return false;
        QThread::msleep(100);
    }
}

// --- the row fetch --------------------------------------------------------------

namespace dbkinsprows {

void fillRow(TInspectorMember& Row, const QString& Name, const QString& Value, const QString& Type,
             const DbkProcAddr_t& Address, std::uint32_t Flags, bool Error)
{
    Row.VarName = Name;
    Row.VarValue = Value;
    Row.VarType = Type;
    Row.VarAddress = Address;
    Row.VarFlags = Flags;
    Row.VarError = Error;
    Row.VarVisualizerValue.clear();
    // This mark makes FetchInspectorRow return the row without asking the kernel again.
    // VarSubInspector is not touched here, so an existing child inspector stays with the row.
    Row.VarInitialized = true;
}

// A deferred data member: waits for its completion (API 6) under the
// evaluator lock; false when it brought no row.
bool awaitMember(const TRowContext& Context, DbkResult Answer, TInspectorMember& Row)
{
    const std::int32_t request = DeferredApiNum(Answer);
    TDebugger* debugger = GetCurrentDbkDebugger();
    if (debugger) debugger->LockEvaluator();
    bool done = false, got = false;
    // The answer is collected in a local row, so that a failed wait leaves the caller's Row as it
    // was.
    TInspectorMember filled;
    int cookie = 0;
    cookie = DbkApiEvent().Add([&](const TDbkApiCompletion& c) {
        if (c.RequestNum != request) return; // another request's completion
        DbkApiEvent().Remove(cookie);
        done = true;
        if (debugger) debugger->UnlockEvaluator();
        if (c.ApiNum == dbkApiGetMember && !c.Error) {
            fillRow(filled, DbkText(c.Name.constData()), DbkText(c.Value.constData()), DbkText(c.TypeName.constData()),
                    c.Address, c.Flags, false);
            got = true;
        }
    });
    const TThreadRef thread = Context.Thread;
    // The handler captures locals of this function by reference, so it must be removed before an
    // early return. When the wait fails, the handler has not yet seen its completion, so the
    // evaluator lock is still held and is released here instead of there.
    if (!WaitForKernel([&] { return done; }, [&] { return threadAlive(thread); }, false)) {
        // The session ended first: nothing will complete this request.
        DbkApiEvent().Remove(cookie);
        if (debugger) debugger->UnlockEvaluator();
        return false;
    }
    // The request completed, but with an error or for a different kind of call, so there is no row
    // to hand over.
    if (!got) return false;
    // Assigning the whole row would drop the child inspector that Row already holds, so it is
    // carried over first.
    filled.VarSubInspector = Row.VarSubInspector;
    Row = filled;
    return true;
}

} // namespace dbkinsprows

// Fills Row on first use and serves it from then on. The checks run from cheapest to most
// specific, and each refusal leaves VarInitialized unset, so a later call tries again. Data
// members may be answered later through awaitMember, whereas a property must be answered at once.
TOTAEvaluateResult FetchInspectorRow(const TRowContext& Context, std::int32_t Type, std::int32_t KernelIndex,
                                     std::int32_t KernelCount, TInspectorMember& Row)
{
    using namespace dbkinsprows;
    // This comes before the session checks, so a row that was already read stays available after
    // the session has ended.
    if (Row.VarInitialized) return erOK;
    if (TDebugKernel::FAbortDBKSession) return erError;
    Debug::TThread* thread = Context.Thread.Get();
    if (!thread || !thread->Process() || !Context.Inspect) return erError;
    // The evaluator is serving another request. erBusy tells the caller to try again later, unlike
    // erError.
    if (thread->Process()->EvaluatorBusy()) return erBusy;
    // A row outside the kernel's members is never asked for.
    if (KernelIndex < 0 || KernelIndex >= KernelCount) return erError;

    IDbkInspect* k = Context.Inspect;
    const char *name = nullptr, *type = nullptr, *value = nullptr;
    DbkProcAddr_t address;
    std::uint32_t flags = 0;
    std::int32_t error = 0;
    if (Type == imtData) {
        std::int32_t varType = 0;
        const DbkResult r = k->getMember(KernelIndex, name, type, value, address, flags, varType, error);
        if (IsDeferred(r)) {
            if (!awaitMember(Context, r, Row)) return erError;
        } else if (!IsOk(r)) {
            return erError;
        } else {
            fillRow(Row, DbkText(name), DbkText(value), DbkText(type), address, flags, error != 0);
        }
    } else if (Type == imtMethod) {
        DbkInspectMethod(k, KernelIndex, name, type, value, address, flags, error);
        fillRow(Row, DbkText(name), DbkText(value), DbkText(type), address, flags, error != 0);
    } else {
        const DbkResult r = DbkInspectProperty(k, KernelIndex, name, type, value, flags, error);
        if (!IsOk(r)) return erError; // failed or deferred: the row stays unread
        // DbkInspectProperty yields no address, so a property row carries a default one.
        fillRow(Row, DbkText(name), DbkText(value), DbkText(type), DbkProcAddr_t{}, flags, error != 0);
    }

    // Flag 2 marks a row that can be expanded. Its child is built now only when prefetching is on;
    // otherwise SubInspectMember of TAncestorView builds it on demand.
    if (Context.PrefetchSubInspectors && (Row.VarFlags & 2u) && !Row.VarSubInspector) {
        TOTAEvaluateResult sr = erOK;
        IPtr<IOTAExpressionInspector> sub(
            new TDebuggerExpressionInspector(k, Type, KernelIndex, Context.Thread, sr, Context.PrefetchSubInspectors,
                                             Context.SubGroupAncestors, Context.UseVisualizer));
        // Clearing the flag stops later calls from trying to build the same child again. The row
        // itself was read, so the fetch still returns erOK.
        if (sr == erError) Row.VarFlags &= ~2u;
        else Row.VarSubInspector = sub;
    }
    // The replacement needs the member's full expression, which only the child inspector can
    // supply, so a row without a child keeps its plain value.
    if (Type != imtMethod && Row.VarSubInspector && Context.UseVisualizer && DebugMgr().HasValueReplacer(Row.VarType))
        Row.VarVisualizerValue =
            DebugMgr().GetReplacementValue(Row.VarSubInspector->GetFullExpression(), Row.VarType, Row.VarValue);
    return erOK;
}

// --- TAncestorView --------------------------------------------------------------

TAncestorView::TAncestorView(const QString& AncestorName, IDbkInspect* DbkInspect, std::int32_t MemberType,
                             std::int32_t StartIndex, std::int32_t Count, bool PrefetchSubInspectors,
                             const TThreadRef& Thread, bool UseVisualizer)
    : FAncestorName(AncestorName), FDBkInspect(DbkInspect), FMemberType(MemberType), FStartIndex(StartIndex),
      FCount(std::max(Count, 0)), FPrefetchSubInspectors(PrefetchSubInspectors), FThread(Thread),
      FMembers(static_cast<std::size_t>(FCount)), FUseVisualizer(UseVisualizer)
{}

// Index counts within the ancestor and is shifted by FStartIndex for the kernel. With a start of 3
// and an index of 2, kernel member 5 is wanted; if the kernel reports only 5 members,
// FetchInspectorRow refuses it. The row is returned even then, still unread, so callers that need
// certainty must look at Result.
TInspectorMember* TAncestorView::fetch(std::int32_t Index, TOTAEvaluateResult* Result)
{
    if (Index < 0 || Index >= FCount) {
        if (Result) *Result = erError;
        return nullptr;
    }
    TRowContext c{FDBkInspect.get(), FThread, FPrefetchSubInspectors, true, FUseVisualizer};
    // The ancestor's range lies inside the parent's members; the kernel's own
    // count bounds it.
    std::int32_t total = 0;
    // Without an inspector the total stays 0, and every index is then refused.
    if (FDBkInspect) {
        if (FMemberType == imtData) FDBkInspect->memberCount(total);
        else if (FMemberType == imtMethod) FDBkInspect->methodCount(total);
        else FDBkInspect->propertyCount(total);
    }
    TInspectorMember& row = FMembers[static_cast<std::size_t>(Index)];
    const TOTAEvaluateResult r = FetchInspectorRow(c, FMemberType, FStartIndex + Index, total, row);
    if (Result) *Result = r;
    return &row;
}

// The first argument is ignored in all these accessors, because a view covers the single member
// type it was constructed with. The fetch result is dropped too, so a busy evaluator shows up as
// an unread row rather than as an error.
QString TAncestorView::GetMemberName(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    return r ? r->VarName : QString();
}

QString TAncestorView::GetMemberValue(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    if (!r) return {};
    return FUseVisualizer && !r->VarVisualizerValue.isEmpty() ? r->VarVisualizerValue : r->VarValue;
}

// Expandability is asked of the child inspector, so a row whose child has not been built yet does
// not report it.
TExpressionInspectorMemberFlags TAncestorView::GetMemberFlags(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    if (!r) return 0;
    return MemberFlagsFromRow(r->VarFlags, r->VarSubInspector && r->VarSubInspector->GetCanExpand());
}

// Builds the child on first request and keeps it in the row, so repeated calls return the same
// inspector. Inspector is cleared first, so the caller gets null if the row cannot be read or has
// no child.
void TAncestorView::SubInspectMember(std::int32_t, std::int32_t Index, IPtr<IOTAExpressionInspector>& Inspector,
                                     TOTAEvaluateResult& Result)
{
    Inspector = nullptr;
    TInspectorMember* r = fetch(Index, &Result);
    if (!r) return;
    if (Result == erOK && (r->VarFlags & 2u) && !r->VarSubInspector) {
        TOTAEvaluateResult sr = erOK;
        IPtr<IOTAExpressionInspector> sub(
            new TDebuggerExpressionInspector(FDBkInspect.get(), FMemberType, FStartIndex + Index, FThread, sr,
                                             FPrefetchSubInspectors, true, FUseVisualizer));
        if (sr == erError) r->VarFlags &= ~2u;
        else r->VarSubInspector = sub;
    }
    Inspector = r->VarSubInspector;
}

// Zero stands both for a row that cannot be reached and for an address that has no flat form.
std::uint64_t TAncestorView::GetMemberAddress(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    std::uint64_t flat = 0;
    return r && TryGetFlatAddr(r->VarAddress, flat) ? flat : 0;
}

QString TAncestorView::GetMemberType(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    return r ? r->VarType : QString();
}

// The text comes from the child inspector, so it is empty until prefetching or SubInspectMember
// has built one.
QString TAncestorView::GetMemberFullExpression(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    return r && r->VarSubInspector ? r->VarSubInspector->GetFullExpression() : QString();
}

bool TAncestorView::GetMemberError(std::int32_t, std::int32_t Index)
{
    TInspectorMember* r = fetch(Index);
    return r && r->VarError;
}
