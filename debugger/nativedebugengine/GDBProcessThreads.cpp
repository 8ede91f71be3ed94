// The debug session's threads, call stacks and registers: the thread table
// and its refresh, the suspension step of every stop, the current thread
// and frame, frame headers, and reading and writing registers.
#include "GDBProcess.h"

#include "GDBResult.h"
#include "GDBThread.h"
#include "nativedebugengine/GDBKernel.h"

#include <cstring>
#include <type_traits>

namespace {

// Asks the front end about threads, frames and registers with blocking requests, and keeps the
// answers in tables that are touched only inside Owned. A stop enters at SuspensionStep, which
// brings the thread table up to date and then makes one of its threads the current one. Stack and
// register requests carry no thread id: they answer for the thread and frame selected in the front
// end, so selection has to come first. Register reads and writes first fetch the front end's
// numbering through GetRegisterIds, and their value arrays run parallel to those id lists.
constexpr std::int32_t kMaxFrames = 512;

// The cast is unchecked and relies on the table holding TGDBThread objects, which is what the
// methods here insert. An empty pointer stays null, and the raw result holds no reference of its
// own.
TGDBThread* AsThread(const IPtr<IGDBThread>& T) { return static_cast<TGDBThread*>(T.get()); }

} // namespace

// ---- the table ------------------------------------------------------------------------------

IPtr<IGDBThread> TGDBProcess::EnsureThread(std::int32_t ThreadId)
{
    // Lookup and insertion share one Owned step, so two callers cannot both create the same id.
    // The listener is not told of a thread added this way, unlike in EnsureThreadCreated.
    return Owned([&] {
        auto it = FThreadList.find(ThreadId);
        if (it != FThreadList.end()) return it.value();
        IPtr<IGDBThread> t(new TGDBThread(this, ThreadId, QString(), QString()));
        FThreadList.insert(ThreadId, t);
        return t;
    });
}

IPtr<IGDBThread> TGDBProcess::GetThread(std::int32_t ThreadId)
{
    // An id that is not in the table gives FZombieThread instead of null, so callers compare with
    // it to learn whether the thread is real.
    return Owned([&] { return FThreadList.value(ThreadId, FZombieThread); });
}

TGDBThread* TGDBProcess::CurrentThread()
{
    // Null when no thread is suspended; callers test for it before use.
    return Owned([&] { return AsThread(FSuspendedThread); });
}

bool TGDBProcess::HasCurrentThread()
{
    return Owned([&] { return bool(FSuspendedThread); });
}

TGDBLocation TGDBProcess::InlineLocation()
{
    return Owned([&] { return FInlineLocation; });
}

void TGDBProcess::EnsureThreadCreated(std::int32_t ThreadId)
{
    // Only for kernels that do not announce threads themselves; with notifications this would
    // report a thread a second time. Ids of 0 and below are not threads.
    if (FKernel->SupportThreadNotification() || ThreadId <= 0) return;
    const bool added = Owned([&] {
        if (FThreadList.contains(ThreadId)) return false;
        FThreadList.insert(ThreadId, IPtr<IGDBThread>(new TGDBThread(this, ThreadId, QString(), QString())));
        return true;
    });
    // The flag from the Owned step makes the listener hear once per insertion, and the call is
    // made outside that step because the listener may send requests.
    if (added && FProcessListener) FProcessListener->ThreadCreated(ThreadId);
}

void TGDBProcess::SetCurrentSuspendedThread(std::int32_t ThreadId, const TGDBLocation& Location)
{
    IPtr<IGDBThread> t = GetThread(ThreadId);
    AsThread(t)->SetLocation(Location);
    Owned([&] { FSuspendedThread = t; });
    // Where the front end does not announce a language change, the language is worked out again
    // from the source of the new location.
    if (!FKernel->SupportLanguageChangedNotification()) RefreshLanguage(nullptr, Location.Source);
}

// Marks and sweeps: threads in the reply get the Active mark, and those left without it are
// removed. With 1 and 2 in the table and a reply of 1 and 3, thread 1 is updated, 3 is created and
// 2 is erased, so the listener hears of 3 created, then 2 exited.
void TGDBProcess::RefreshThreadList()
{
    TThreadListIdsResult r;
    QString token;
    const QString line = FCommand->CreateThreadListIdsCommand(token);
    ProcessSyncRequest(token, line, r);
    // A failed request leaves the table alone; sweeping with an empty reply would drop every
    // thread. The process may also have ended during the wait, so sfAlive is tested after it.
    if (!r.Error && FState.Is(sfAlive)) {
        // The table changes on the strand; the listener hears of it after,
        // in the same order, off the strand (it may send requests).
        QList<std::pair<bool, std::int32_t>> heard; // created?, id
        Owned([&] {
            for (qsizetype i = 0; i < r.Ids.size(); ++i) {
                const std::int32_t id = r.Ids[i];
                auto it = FThreadList.find(id);
                if (it != FThreadList.end()) {
                    TGDBThread* t = AsThread(it.value());
                    // value(i) gives an empty text when the reply has fewer states than ids, where
                    // an index would run past the end.
                    t->SetStateText(r.States.value(i));
                    // The thread has run since its stack was read, so the kept frames no longer
                    // hold.
                    t->ResetCallStack();
                    t->SetActive(true);
                } else {
                    auto* t = new TGDBThread(this, id, r.States.value(i), r.Names.value(i));
                    t->SetActive(true);
                    FThreadList.insert(id, IPtr<IGDBThread>(t));
                    heard.append({true, id});
                }
            }
            for (auto it = FThreadList.begin(); it != FThreadList.end();) {
                TGDBThread* t = AsThread(it.value());
                if (!t->Active()) {
                    heard.append({false, it.key()});
                    // The current thread must not outlive its table entry; CurrentThread answers
                    // null from here until another one is chosen.
                    if (FSuspendedThread == it.value()) FSuspendedThread = nullptr;
                    // erase returns the next entry, so the loop continues without stepping, which
                    // would skip one.
                    it = FThreadList.erase(it);
                    continue;
                }
                // The mark is cleared for the next refresh; left set, a thread that exits later
                // would pass the sweep.
                t->SetActive(false);
                ++it;
            }
        });
        for (const auto& [created, id] : heard) {
            // Tested before each call, since a callback may take the listener away.
            if (!FProcessListener) break;
            if (created) FProcessListener->ThreadCreated(id);
            else FProcessListener->ThreadExited(id);
        }
    }
    // Cleared after a failure too, so the flag by itself does not cause another request.
    FState.Set(sfUpdateThreadState, false);
}

void TGDBProcess::RefreshThreadInfo(bool StateOnly)
{
    // The target has to be suspended or asynchronous for this request; otherwise only the flag
    // below is cleared.
    if (FKernel->SupportThreadInfoCommand() && FState.Snapshot().Any(sfAsyncTarget | sfSuspended)) {
        TThreadInfoResult r(StateOnly);
        QString token;
        const QString line = FCommand->CreateThreadInfoCommand(token, -1);
        ProcessSyncRequest(token, line, r);
        if (!r.Error && FState.Is(sfAlive)) {
            Owned([&] {
                for (qsizetype i = 0; i < r.Ids.size(); ++i) {
                    auto it = FThreadList.find(r.Ids[i]);
                    // An id unknown to the table is passed over: adding and removing threads is
                    // left to RefreshThreadList, which also tells the listener.
                    if (it == FThreadList.end()) continue;
                    TGDBThread* t = AsThread(it.value());
                    t->SetStateText(r.States.value(i));
                    if (!StateOnly) t->SetNameText(r.Names.value(i));
                }
            });
        }
    }
    FState.Set(sfUpdateThreadState, false);
}

// ---- the suspension step --------------------------------------------------------------------

void TGDBProcess::SuspensionStep(const TGDBLocation& Location, std::int32_t ThreadId, TThreadStopReason Reason)
{
    // After an ordinary stop the list is read again except with LLDB; after the entry point stop,
    // only when the kernel does not report threads itself. This comes before the lookup below, so
    // that a thread started since the last stop can be found.
    if (!FState.Exchange(sfStoppedAtEntryPoint)) {
        if (!IsLLDB()) RefreshThreadList();
    } else if (!FKernel->SupportThreadNotification()) {
        RefreshThreadList();
    }
    // With thread notifications, names and states stay to refresh until a
    // thread is asked for them (TGDBThread::GetState, GetName): a step
    // costs one exchange with the front end, not two.
    IPtr<IGDBThread> t = GetThread(ThreadId);
    // When the id is still unknown, the stop has no current thread: the former one is cleared
    // rather than left to answer for this stop.
    const bool real = t != FZombieThread;
    Owned([&] { FSuspendedThread = real ? t : nullptr; });
    if (real) {
        TGDBThread* thread = AsThread(t);
        thread->SetReason(Reason);
        // A stop reported without a location costs one more request, for the frame the front end
        // has selected.
        thread->SetLocation(IsEmptyLocation(Location) ? GetCurrentLocation() : Location);
    }
}

bool TGDBProcess::SelectThread(TGDBThread* Thread)
{
    TThreadSelectResult r(Thread->GetId());
    QString token;
    const QString line = FCommand->CreateThreadSelectCommand(token, Thread->GetId());
    ProcessSyncRequest(token, line, r);
    // On an error the former current thread stays, matching the front end, which has not switched.
    if (r.Error) return false;
    if (Thread->GetId() != 0) {
        // Builds a new owning pointer from a raw one, which requires the reference count to live
        // in the thread object itself.
        Owned([&] { FSuspendedThread = IPtr<IGDBThread>(Thread); });
        Thread->SetLocation(r.Location);
        // The frame index comes from the reply, so the thread's idea of the selected frame agrees
        // with the front end's.
        Thread->SetFrameIndex(r.FrameIndex);
    }
    return true;
}

void TGDBProcess::SetSuspendedThread(std::int32_t ThreadId)
{
    IPtr<IGDBThread> t = GetThread(ThreadId);
    // An unknown id is ignored and the current thread stays as it is.
    if (t != FZombieThread) AsThread(t)->SetAsSuspendedThread();
}

void TGDBProcess::SetSuspendedThreadFrame(std::int32_t FrameIndex)
{
    QString token;
    // Sent without waiting. GetCurrentLocation below then asks for the selected frame, so it
    // depends on the front end taking commands in the order they were sent.
    SendAsync(FCommand->CreateStackSelectFrameCommand(token, FrameIndex));
    TGDBThread* t = CurrentThread();
    if (!t) return;
    t->SetFrameIndex(FrameIndex);
    t->SetLocation(GetCurrentLocation());
}

TGDBLocation TGDBProcess::GetCurrentLocation()
{
    TStackInfoFrameResult r;
    QString token;
    const QString line = FCommand->CreateStackInfoFrameCommand(token);
    ProcessSyncRequest(token, line, r);
    if (r.Error) return DummyLocation;
    TGDBLocation loc = r.Location;
    const TGDBLocation inl = InlineLocation();
    if (loc.Source.isEmpty() && loc.Line != 0 && !inl.Source.isEmpty()) {
        loc.Source = inl.Source;
        loc.Line = inl.Line;
    }
    return loc;
}

std::int32_t TGDBProcess::GetCallCount()
{
    TStackInfoDepthResult r;
    QString token;
    const QString line = FCommand->CreateStackInfoDepthCommand(token, kMaxFrames);
    ProcessSyncRequest(token, line, r);
    // An error gives 0, which callers cannot tell from an empty stack. The limit is applied to the
    // reply again, in case the front end counts further than asked.
    return r.Error ? 0 : std::min(r.Depth, kMaxFrames);
}

// ---- call stacks ------------------------------------------------------------------------------

TStackFrameArray TGDBProcess::GetCallHeaders()
{
    TStackListFramesResult frames;
    QString token;
    // Both bounds are inclusive: 0 to 511 makes the 512 frames of kMaxFrames.
    QString line = FCommand->CreateStackListFramesCommand(token, 0, kMaxFrames - 1);
    ProcessSyncRequest(token, line, frames);
    if (frames.Error) return {};
    TStackFrameArray out = frames.Frames.mid(0, kMaxFrames);
    TStackListArgumentsResult args;
    line = FCommand->CreateStackListArgumentsCommand(token, false, 0, kMaxFrames - 1);
    ProcessSyncRequest(token, line, args);
    // Without arguments the frames are still returned, their headers holding just what the frame
    // list supplied.
    if (args.Error) return out;

    const TGDBLocation inl = InlineLocation();
    const qsizetype n = std::min(out.size(), args.Arguments.size());
    // Frames and arguments are matched by index, so the longer list is cut: 10 frames with 8
    // argument lists give 8.
    out.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        TGDBStackFrame& f = out[i];
        // Only the innermost frame may take the inline location, which describes where the thread
        // stopped, not its callers.
        if (i == 0 && f.Location.Source.isEmpty() && f.Location.Line != 0 && !inl.Source.isEmpty()) {
            f.Location.Source = inl.Source;
            f.Location.Line = inl.Line;
        }
        // Until here Header holds the bare function name. It is copied because the finished text
        // replaces it below.
        const QString func = f.Header;
        const TNameValueArray& nv = args.Arguments[i].NameValues;
        const QString address = QLatin1Char(':') + FCommand->Hex(f.Location.Address);
        const bool hasLine = !f.Location.Source.isEmpty() && f.Location.Line != 0;
        QString header;
        // For a function Foo with a=1 and b=2, Pascal gives Foo(1,2), with the address in front
        // only when the line is unknown. The other languages always show the address, followed by
        // Foo(a=1, b=2).
        if (FLanguage == glPascal) {
            if (!hasLine) header = address + QLatin1Char(' ');
            header += func;
            if (!nv.isEmpty()) {
                QStringList values;
                for (const TNameValue& a : nv) values << a.Value;
                header += QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            }
        } else {
            header = address;
            if (hasLine || !func.isEmpty()) {
                QStringList pairs;
                for (const TNameValue& a : nv) pairs << a.Name + QLatin1Char('=') + a.Value;
                header +=
                    QLatin1Char(' ') + func + QLatin1Char('(') + pairs.join(QStringLiteral(", ")) + QLatin1Char(')');
            } else {
                // Neither a line nor a function name is known: the address stands alone, closed by
                // a semicolon.
                header += QStringLiteral(" ;");
            }
        }
        f.Header = header;
        f.Params.clear();
        // The names are kept apart from the text because a Pascal header shows values only.
        for (const TNameValue& a : nv) f.Params << a.Name;
    }
    return out;
}

// ---- registers ----------------------------------------------------------------------------------

bool TGDBProcess::GetRegisterIds()
{
    // The numbering is read once and kept; later calls cost no request.
    if (Owned([&] { return FRegisterIdsKnown; })) return true;
    TDataListRegisterNamesResult r(FCPUType);
    QString token;
    const QString line = FCommand->CreateDataListRegisterNames(token, {});
    ProcessSyncRequest(token, line, r);
    // Only a timeout counts as failure. After another error the answer is true with the lists
    // unfilled: reads then find no ids and return false, writes find nothing to send.
    // FRegisterIdsKnown stays false, so the next call asks again.
    if (r.Error) return !r.TimeOut;
    Owned([&] {
        FRegisterIds = r.GetRegisterIds();
        // The x87 and XMM lists are filled for AMD64 only.
        if (FCPUType == gcAMD64) {
            FFPURegisterIds = r.GetFPURegisterIds();
            FXMMRegisterIds = r.GetXMMRegisterIds();
        }
        FRegisterNames = r.Names;
        // Set in the same Owned step as the lists, so whoever sees it true also sees them
        // complete.
        FRegisterIdsKnown = true;
    });
    return true;
}

QString TGDBProcess::FrontEndRegisterName(std::int32_t Number)
{
    // Numbers index the name list directly; one outside it, including a negative id, gives an
    // empty name.
    return Owned([&] { return Number >= 0 && Number < FRegisterNames.size() ? FRegisterNames[Number] : QString(); });
}

namespace {

// Runs Read with frame 0 selected and selects the previous frame again.
template <class F>
bool WithFrameZero(TGDBProcess* P, F Read)
{
    TGDBThread* t = P->CurrentThread();
    const std::int32_t previous = t ? t->FrameIndex() : 0;
    // The front end answers registers as the selected frame sees them, and for a caller's frame
    // these are restored values, not those in the processor. Without a current thread, frame 0 is
    // assumed and nothing is switched.
    if (previous != 0) P->SetSuspendedThreadFrame(0);
    const bool ok = Read();
    if (previous != 0) P->SetSuspendedThreadFrame(previous);
    return ok;
}

} // namespace

bool TGDBProcess::ReadRegisterList(const TIntegerArray& Ids, TUInt64Array& Values)
{
    // Values keeps the length of Ids whatever happens: entry i belongs to Ids[i], and a register
    // that could not be read stays 0.
    Values = TUInt64Array(Ids.size(), 0);
    if (Ids.isEmpty()) return false;
    QString token;
    TIntegerArray known;
    for (std::int32_t id : Ids)
        if (id >= 0) known << id;
    // A negative id marks a register the front end does not have, and one of them rules out the
    // single request for the whole list.
    if (known.size() == Ids.size()) {
        TDataListRegisterValuesResult r(Ids);
        if (IsLinux()) r.CpsrIndex = -1;
        const QString line = FCommand->CreateDataListRegisterValues(token, Ids, dvfHex);
        ProcessSyncRequest(token, line, r);
        // Values are matched to ids by position, so a reply of another length cannot be used.
        if (!r.Error && r.Values.size() == Ids.size()) {
            Values = r.Values;
            return true;
        }
    }
    // Reading singly keeps one refused register from costing the rest. With ids 0, -1 and 2, the
    // first and last are asked for and the middle value stays 0; one success is enough for true.
    bool any = false;
    for (qsizetype i = 0; i < Ids.size(); ++i) {
        if (Ids[i] < 0) continue;
        TDataListRegisterValuesResult one(Ids[i], false);
        const QString line = FCommand->CreateDataListRegisterValues(token, Ids[i], dvfHex);
        ProcessSyncRequest(token, line, one);
        if (one.Error || one.Values.isEmpty()) continue;
        Values[i] = one.Value;
        any = true;
    }
    return any;
}

// The registers of a list whose values are wider than 64 bits (XMM, x87):
// all at once, else one by one.
template <class Result, class Array>
bool TGDBProcess::ReadValueList(const TIntegerArray& Ids, Array& Values)
{
    Values = Array(Ids.size(), typename Array::value_type{});
    if (Ids.isEmpty()) return false;
    QString token;
    auto request = [&](const TIntegerArray& ids) {
        // The two result types need different commands; the choice is made at compile time from
        // Result.
        if constexpr (std::is_same_v<Result, TDataListXMMRegisterValuesResult>)
            return FCommand->CreateDataListXMMRegisterValues(token, ids, dvfHex);
        else return FCommand->CreateDataListRegisterValues(token, ids, dvfHex);
    };
    // Follows ReadRegisterList: the whole list at once when no id is missing, else single requests
    // with zeroed values in the gaps.
    if (!Ids.contains(-1)) {
        Result r(Ids);
        const QString line = request(Ids);
        ProcessSyncRequest(token, line, r);
        if (!r.Error && r.Values.size() == Ids.size()) {
            Values = r.Values;
            return true;
        }
    }
    bool any = false;
    for (qsizetype i = 0; i < Ids.size(); ++i) {
        if (Ids[i] < 0) continue;
        Result one(Ids[i]);
        const QString line = request(TIntegerArray{Ids[i]});
        ProcessSyncRequest(token, line, one);
        if (one.Error || one.Values.isEmpty()) continue;
        Values[i] = one.Value;
        any = true;
    }
    return any;
}

TIntegerArray TGDBProcess::RegisterIdsOf(TIntegerArray TGDBProcess::*IdsOf)
{
    // Copied inside Owned, so the caller can walk the list during its requests without holding up
    // the session's state.
    return Owned([&] { return this->*IdsOf; });
}

bool TGDBProcess::GetRegisters(TUInt64Array& Registers)
{
    if (!GetRegisterIds()) return false;
    const TIntegerArray ids = RegisterIdsOf(&TGDBProcess::FRegisterIds);
    return WithFrameZero(this, [&] { return ReadRegisterList(ids, Registers); });
}

bool TGDBProcess::GetFPURegisters(TFPURegValueArray& Registers)
{
    if (!GetRegisterIds()) return false;
    const TIntegerArray ids = RegisterIdsOf(&TGDBProcess::FFPURegisterIds);
    return WithFrameZero(this, [&] { return ReadValueList<TDataListFPURegisterValuesResult>(ids, Registers); });
}

bool TGDBProcess::GetXMMRegisters(TXMMRegValueArray& Registers)
{
    if (!GetRegisterIds()) return false;
    const TIntegerArray ids = RegisterIdsOf(&TGDBProcess::FXMMRegisterIds);
    return WithFrameZero(this, [&] { return ReadValueList<TDataListXMMRegisterValuesResult>(ids, Registers); });
}

namespace {

// The changed registers as (front-end number, new value).
template <class V, class Eq>
QList<std::pair<std::int32_t, V>> ChangedRegisters(const TIntegerArray& Ids, const QList<V>& Old, const QList<V>& New,
                                                   Eq Equal)
{
    QList<std::pair<std::int32_t, V>> out;
    for (qsizetype i = 0; i < Ids.size() && i < New.size(); ++i) {
        if (Ids[i] < 0) continue;
        // A register with no old value counts as changed. With ids 5, -1, 7, old values 1, 2 and
        // new values 1, 9, 3, the first is equal, the second has no register, and only 7 with
        // value 3 is returned.
        if (i < Old.size() && Equal(Old[i], New[i])) continue;
        out.append({Ids[i], New[i]});
    }
    return out;
}

} // namespace

// Writes the registers whose values changed: one command with all of them
// for gdb, one by the front end's own name for each with LLDB.
template <class Array, class Equal, class WriteAll>
bool TGDBProcess::SetChangedRegisters(TIntegerArray TGDBProcess::*IdsOf, const Array& OldRegisters,
                                      const Array& NewRegisters, Equal equal, WriteAll writeAll)
{
    if (!GetRegisterIds()) return true;
    const TIntegerArray ids = RegisterIdsOf(IdsOf);
    const auto changed = ChangedRegisters(ids, OldRegisters, NewRegisters, equal);
    if (changed.isEmpty()) return true;
    QString token;
    if (IsLLDB()) {
        for (const auto& [id, value] : changed)
            SendAsync(FCommand->CreateCLRegisterWriteCommand(token, FrontEndRegisterName(id), value));
        return true;
    }
    TIntegerArray n;
    Array v;
    for (const auto& [id, value] : changed) {
        n << id;
        v << value;
    }
    // Sent without waiting for the reply: true means the write was handed over, not that the front
    // end accepted it.
    SendAsync(writeAll(token, n, v));
    return true;
}

bool TGDBProcess::SetRegisters(const TUInt64Array& OldRegisters, const TUInt64Array& NewRegisters)
{
    return SetChangedRegisters(&TGDBProcess::FRegisterIds, OldRegisters, NewRegisters, std::equal_to<std::uint64_t>(),
                               [this](QString& token, const TIntegerArray& n, const TUInt64Array& v) {
                                   return FCommand->CreateDataWriteRegisterValues(token, n, {}, v);
                               });
}

// The FPU and XMM lists: gdb reads the value of "-data-write-register-values"
// as a 64-bit number and refuses wider ones, so the wide registers (x87 data
// registers, XMM) are written by assignments evaluated in C, the others
// (control registers, MXCSR) as the general registers are.  LLDB takes a
// wide register's bytes in "register write".
namespace {
bool IsWideRegister(const QString& Name)
{
    // Judged by prefix: st0 and xmm3 are wide, mxcsr is not. A control register whose name began
    // with st would be taken for a wide one.
    return Name.startsWith(QLatin1String("st")) || Name.startsWith(QLatin1String("xmm"));
}
std::uint64_t LowBits(const TFPURegValue& V) { return V.Low64(); }
std::uint64_t LowBits(const TXMMRegValue& V) { return std::uint64_t(V.Int64Reg[0]); }
TStringArray Assignments(const QString& Name, const TFPURegValue&, const TFPURegValue& New)
{
    // An x87 register is assigned whole, so the old value is not needed, while the XMM overload
    // passes both values on.
    return {QLatin1Char('$') + Name + QStringLiteral(" = ") + TGDBCommand::X87Expression(New)};
}
TStringArray Assignments(const QString& Name, const TXMMRegValue& Old, const TXMMRegValue& New)
{
    return TGDBCommand::XMMAssignments(Name, Old, New);
}
} // namespace

template <class Array, class Value>
bool TGDBProcess::SetWideRegisters(TIntegerArray TGDBProcess::*IdsOf, const TStringArray& List,
                                   const Array& OldRegisters, const Array& NewRegisters)
{
    if (!GetRegisterIds()) return true;
    const TIntegerArray ids = RegisterIdsOf(IdsOf);
    QString token;
    TStringArray assignments;
    TIntegerArray numbers;
    TUInt64Array values;
    for (qsizetype i = 0; i < ids.size() && i < NewRegisters.size(); ++i) {
        if (ids[i] < 0) continue;
        const Value old = i < OldRegisters.size() ? OldRegisters[i] : Value{};
        // Compares raw bytes, so a change of bit pattern counts even where two numbers would
        // compare equal. Value must therefore be a plain block of data.
        if (i < OldRegisters.size() && std::memcmp(&old, &NewRegisters[i], sizeof(Value)) == 0) continue;
        // List has to be in the same order as the id list, since position i names the register in
        // both.
        const bool wide = IsWideRegister(List.value(i));
        const QString name = FrontEndRegisterName(ids[i]);
        if (IsLLDB()) {
            SendAsync(wide ? FCommand->CreateCLRegisterWriteCommand(token, name, NewRegisters[i])
                           : FCommand->CreateCLRegisterWriteCommand(token, name, LowBits(NewRegisters[i])));
        } else if (wide && !name.isEmpty()) {
            assignments << Assignments(name, old, NewRegisters[i]);
        } else {
            numbers << ids[i];
            values << LowBits(NewRegisters[i]);
        }
    }
    // With gdb, however many registers changed, at most two commands go out: assignments for the
    // wide ones, then numbered writes for the others.
    if (!assignments.isEmpty()) SendAsync(FCommand->CreateRegisterAssignments(token, assignments));
    if (!numbers.isEmpty()) SendAsync(FCommand->CreateDataWriteRegisterValues(token, numbers, {}, values));
    return true;
}

bool TGDBProcess::SetFPURegisters(const TFPURegValueArray& OldRegisters, const TFPURegValueArray& NewRegisters)
{
    return SetWideRegisters<TFPURegValueArray, TFPURegValue>(&TGDBProcess::FFPURegisterIds, AMD64FPURegisters,
                                                             OldRegisters, NewRegisters);
}

bool TGDBProcess::SetXMMRegisters(const TXMMRegValueArray& OldRegisters, const TXMMRegValueArray& NewRegisters)
{
    return SetWideRegisters<TXMMRegValueArray, TXMMRegValue>(&TGDBProcess::FXMMRegisterIds, AMD64XMMRegisters,
                                                             OldRegisters, NewRegisters);
}

bool TGDBProcess::SetNewEip(std::uint64_t Address)
{
    // These numbers serve only the LLDB write below, as gdb is given $pc by name. There an address
    // of 4198400 becomes $pc = 0x401000.
    std::int32_t reg = 16;
    switch (FCPUType) {
    case gcARM32: reg = 15; break;
    case gcARM64: reg = 32; break;
    case gcAMD64: reg = 16; break;
    case gcIA32: reg = 8; break;
    }
    QString token;
    // gdb keeps the frames it built before a "-data-write-register-values"
    // (it goes on answering the old frame); an assignment to $pc makes it
    // build them again.
    SendAsync(IsLLDB()
                  ? FCommand->CreateDataWriteRegisterValues(token, reg, Address, true)
                  : FCommand->CreateRegisterAssignments(token, {QStringLiteral("$pc = 0x%1").arg(Address, 0, 16)}));
    // The current thread now stands where the counter points: its location
    // and stack are read again, or it would go on answering the line it
    // stopped at (the new statement's line lost to its callers).
    if (TGDBThread* t = CurrentThread()) {
        t->ResetCallStack();
        // A blocking request made after the write was sent, so the answer already reflects the new
        // counter.
        t->SetLocation(GetCurrentLocation());
    }
    return true;
}
