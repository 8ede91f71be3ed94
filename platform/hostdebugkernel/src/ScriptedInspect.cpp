// The scriptable kernel inspector, thread and process stand-ins.
#include "hostdebugkernel/ScriptedInspect.h"

namespace {
// The one error code used for every scripted failure, whatever its cause.
constexpr DbkResult kScriptFailed = DbkErrorCode(dbkErrInspector);
}

// The script is shared, not copied: edits made to it through one inspector show in others built on
// it, and a test can alter it while inspectors exist. The log is likewise shared with inspectors
// created by subInsp.
TScriptedInspect::TScriptedInspect(std::shared_ptr<TInspectScript> Script, std::shared_ptr<TScriptLog> Log)
    : script_(std::move(Script)), log_(std::move(Log))
{
    // Marks the inspector ready when the completion of its pending request
    // arrives (added before any waiter, so it runs first).
    cookie_ = DbkApiEvent().Add([this](const TDbkApiCompletion& c) {
        if (c.ApiNum == dbkApiInspector && c.RequestNum == pendingRequest_) pendingRequest_ = 0;
    });
}

// The handler captures this, so it must be gone before the object is.
TScriptedInspect::~TScriptedInspect() { DbkApiEvent().Remove(cookie_); }

// Never posts nothing, so the caller waits on. Twice posts the same completion again one pump
// later: with DeferPumps 2 they are posted with 2 and 3.
void TScriptedInspect::post(const TDbkApiCompletion& C, TScriptAnswer How)
{
    if (How == TScriptAnswer::Never) return;
    TDebugKernel::PostCompletion(C, script_->DeferPumps);
    if (How == TScriptAnswer::Twice) TDebugKernel::PostCompletion(C, script_->DeferPumps + 1);
}

// Makes the whole inspector pending under a new request number and returns that number as a
// deferred result. With Never the number is not cleared, so resultsAvailable keeps answering
// deferred. A later Defer replaces it, and the completion of the older request then no longer
// matches.
DbkResult TScriptedInspect::Defer(TScriptAnswer How)
{
    const std::int32_t req = TDebugKernel::NewRequestNum();
    pendingRequest_ = req;
    TDbkApiCompletion c;
    c.ApiNum = dbkApiInspector;
    c.RequestNum = req;
    // A nonzero script Rc marks the completion as an error, though the inspector still becomes
    // ready.
    c.Error = script_->Rc != 0;
    c.Inspector = IPtr<IDbkInspect>(this);
    post(c, How);
    return DbkDeferred(static_cast<std::uint32_t>(req));
}

// Deletion outranks a pending request, and a pending request outranks a scripted creation failure.
DbkResult TScriptedInspect::resultsAvailable()
{
    if (deleted_) return kScriptFailed;
    if (pendingRequest_) return DbkDeferred(static_cast<std::uint32_t>(pendingRequest_));
    return script_->Create == TScriptAnswer::Fail ? kScriptFailed : DBK_OK;
}

DbkResult TScriptedInspect::inspkind(std::int32_t& Kind)
{
    if (deleted_) return kScriptFailed;
    Kind = script_->Kind;
    return DBK_OK;
}

DbkResult TScriptedInspect::flags(std::uint32_t& Flags)
{
    if (deleted_) return kScriptFailed;
    Flags = script_->Flags;
    return DBK_OK;
}

// Tells whether there is no scripted entry at Index, and separately logs a request beyond the
// claimed count. If 5 are claimed and 3 exist, index 4 is outside but not logged, and index 5 is
// both. If 2 are claimed and 3 exist, index 2 is logged yet still answered.
bool TScriptedInspect::outside(int Type, std::int32_t Index)
{
    std::int32_t claimed = 0;
    count(Type, claimed);
    // Asked beyond what the kernel answered as its count: the caller's fault.
    if (Index < 0 || Index >= claimed) ++log_->OutOfRange;
    return Index < 0 || Index >= static_cast<std::int32_t>(script_->Members[Type].size());
}

// Type 0 is data members, 1 methods and 2 properties, as in script_->Members. An override other
// than -1 replaces the real size, so the count can disagree with the entries.
DbkResult TScriptedInspect::count(int Type, std::int32_t& Count)
{
    if (deleted_) return kScriptFailed;
    Count = script_->CountOverride[Type] != -1 ? script_->CountOverride[Type]
                                               : static_cast<std::int32_t>(script_->Members[Type].size());
    return DBK_OK;
}

DbkResult TScriptedInspect::baseCount(std::int32_t& Count)
{
    if (deleted_) return kScriptFailed;
    Count = static_cast<std::int32_t>(script_->Bases.size());
    return DBK_OK;
}

// Copies the text into one of eight buffers used in turn, so a returned pointer holds only until
// eight more texts have been handed out. A member call uses three, so the strings of the last two
// calls stay readable.
DbkResult TScriptedInspect::text(const QByteArray& Source, const char*& Text)
{
    QByteArray& b = buffer_[nextBuffer_++ % 8];
    b = Source;
    Text = b.constData();
    return deleted_ ? kScriptFailed : DBK_OK;
}

// The range is only logged and its start remembered; it does not limit which indexes the getters
// answer.
DbkResult TScriptedInspect::setInspectRange(std::int32_t Start, std::int32_t Count)
{
    log_->Ranges << qMakePair(Start, Count);
    rangeStart_ = Start;
    return deleted_ ? kScriptFailed : DBK_OK;
}

DbkResult TScriptedInspect::inspectRangeStartIndex(std::int32_t& Index)
{
    Index = rangeStart_;
    return deleted_ ? kScriptFailed : DBK_OK;
}

HResult TScriptedInspect::QueryInterface(const TGUID& iid, void** obj)
{
    // Lets a script play a kernel without the details interface, so that callers have to fall back
    // on the plain one.
    if (iid == IDbkInspectDetails::IID && script_->WithoutDetails) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return kx::detail::queryChains<TScriptedInspect, IDbkInspect, IDbkInspectDetails>(this, iid, obj);
}

DbkResult TScriptedInspect::getBaseInfo(std::int32_t Index, const char*& Name)
{
    std::int32_t start = 0, count = 0;
    // The same two locals take all three ranges, since only the name is wanted.
    return getBaseRanges(Index, Name, start, count, start, count, start, count);
}

DbkResult TScriptedInspect::getProperty(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                        std::int32_t& Result)
{
    std::uint32_t flags = 0;
    return getPropertyDetails(Index, Name, Type, Value, flags, Result);
}

DbkResult TScriptedInspect::getMeth(std::int32_t Index, const char*& Name, const char*& Type, std::int32_t& Result)
{
    const char* value = nullptr;
    DbkProcAddr_t address;
    std::uint32_t flags = 0;
    return getMethDetails(Index, Name, Type, value, address, flags, Result);
}

// Position 0 of Start and Count holds data members, 1 methods and 2 properties, the same order as
// the script's member lists.
DbkResult TScriptedInspect::getBaseRanges(std::int32_t Index, const char*& Name, std::int32_t& MemberStart,
                                          std::int32_t& MemberCount, std::int32_t& MethodStart,
                                          std::int32_t& MethodCount, std::int32_t& PropertyStart,
                                          std::int32_t& PropertyCount)
{
    if (deleted_ || Index < 0 || Index >= static_cast<std::int32_t>(script_->Bases.size())) return kScriptFailed;
    const TScriptBase& b = script_->Bases[static_cast<std::size_t>(Index)];
    text(b.Name, Name);
    MemberStart = b.Start[0];
    MemberCount = b.Count[0];
    MethodStart = b.Start[1];
    MethodCount = b.Count[1];
    PropertyStart = b.Start[2];
    PropertyCount = b.Count[2];
    return DBK_OK;
}

// Defers a single entry and carries its data in the completion. Unlike Defer it leaves
// pendingRequest_ alone, so the inspector itself stays ready meanwhile.
DbkResult TScriptedInspect::deferMember(int Api, const TScriptMember& Member, TScriptAnswer How)
{
    const std::int32_t req = TDebugKernel::NewRequestNum();
    TDbkApiCompletion c;
    c.ApiNum = Api;
    c.RequestNum = req;
    c.Error = Member.Error != 0;
    c.Name = Member.Name;
    c.TypeName = Member.Type;
    c.Value = Member.Value;
    c.Address = Member.Address;
    c.Flags = Member.Flags;
    post(c, How);
    return DbkDeferred(static_cast<std::uint32_t>(req));
}

// Logs the call before any check, so refused requests are recorded too. An entry that is not
// answered at once comes by completion, and its outputs here keep their empty defaults.
DbkResult TScriptedInspect::getMember(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                      DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& VarType,
                                      std::int32_t& Result)
{
    ++log_->GetMemberCalls;
    log_->MemberIndexes << Index;
    Name = Type = Value = "";
    Address = {};
    Flags = 0;
    VarType = 0;
    // Result stays 1 unless an entry is really delivered, when it becomes that entry's own error.
    Result = 1;
    if (deleted_ || script_->FailEveryMember) return kScriptFailed;
    // Also what makes the index valid for the list access below.
    if (outside(0, Index)) return kScriptFailed;
    const TScriptMember& m = script_->Members[0][static_cast<std::size_t>(Index)];
    if (script_->MemberAnswer == TScriptAnswer::Fail) return kScriptFailed;
    if (script_->MemberAnswer != TScriptAnswer::Now) return deferMember(dbkApiGetMember, m, script_->MemberAnswer);
    text(m.Name, Name);
    text(m.Type, Type);
    text(m.Value, Value);
    Address = m.Address;
    Flags = m.Flags;
    Result = m.Error;
    return DBK_OK;
}

// Follows getMember, but with its own log and completion kind. DisplayWord is read at each call,
// so changing the display flags affects the next answer.
DbkResult TScriptedInspect::getPropertyDetails(std::int32_t Index, const char*& Name, const char*& Type,
                                               const char*& Value, std::uint32_t& Flags, std::int32_t& Result)
{
    log_->PropertyIndexes << Index;
    Name = Type = Value = "";
    Flags = 0;
    Result = 1;
    if (deleted_ || script_->FailEveryMember) return kScriptFailed;
    if (outside(2, Index)) return kScriptFailed;
    const TScriptMember& m = script_->Members[2][static_cast<std::size_t>(Index)];
    if (script_->MemberAnswer == TScriptAnswer::Fail) return kScriptFailed;
    if (script_->MemberAnswer != TScriptAnswer::Now) return deferMember(dbkApiGetProperty, m, script_->MemberAnswer);
    text(m.Name, Name);
    text(m.Type, Type);
    // A getter property shows its value only while getters are evaluated.
    text((m.Flags & 0x800u) && !(script_->DisplayWord & 0x10u) ? QByteArray() : m.Value, Value);
    Flags = m.Flags;
    Result = m.Error;
    return DBK_OK;
}

// Methods are answered at once: MemberAnswer is not consulted here, unlike for members and
// properties.
DbkResult TScriptedInspect::getMethDetails(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                           DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& Result)
{
    log_->MethodIndexes << Index;
    Name = Type = Value = "";
    Address = {};
    Flags = 0;
    Result = 1;
    if (deleted_ || script_->FailEveryMember) return kScriptFailed;
    if (outside(1, Index)) return kScriptFailed;
    const TScriptMember& m = script_->Members[1][static_cast<std::size_t>(Index)];
    text(m.Name, Name);
    text(m.Type, Type);
    text(m.Value, Value);
    Address = m.Address;
    Flags = m.Flags;
    Result = m.Error;
    return DBK_OK;
}

// A deleted inspector reports Rc 1 as well as failing.
DbkResult TScriptedInspect::inspRc(std::int32_t& Rc)
{
    Rc = deleted_ ? 1 : script_->Rc;
    return deleted_ ? kScriptFailed : DBK_OK;
}

// A deferred refresh makes the inspector pending again, and resultsAvailable answers deferred
// until the completion arrives.
DbkResult TScriptedInspect::refreshInspector()
{
    ++log_->RefreshCalls;
    if (deleted_ || script_->Refresh == TScriptAnswer::Fail) return kScriptFailed;
    if (script_->Refresh != TScriptAnswer::Now) return Defer(script_->Refresh);
    return DBK_OK;
}

// Writes the new value into the shared script, so later reads return it. A null Value counts as
// empty text.
DbkResult TScriptedInspect::changeInspectValue(std::int32_t Index, const char* Value, std::int32_t& Result)
{
    const QByteArray v(Value ? Value : "");
    log_->Changes << v;
    Result = 1;
    if (deleted_ || script_->Change == TScriptAnswer::Fail) return kScriptFailed;
    auto& members = script_->Members[0];
    TScriptMember changed;
    if (Index >= 0 && Index < static_cast<std::int32_t>(members.size())) {
        members[static_cast<std::size_t>(Index)].Value = v;
        changed = members[static_cast<std::size_t>(Index)];
    } else if (Index == 0 && members.empty()) {
        script_->Value = v;
        changed.Value = v;
    } else {
        ++log_->OutOfRange;
        return kScriptFailed;
    }
    Result = 0;
    // The script already holds the new value here; only the report of the change is deferred.
    if (script_->Change != TScriptAnswer::Now) return deferMember(dbkApiChangeMember, changed, script_->Change);
    return DBK_OK;
}

DbkResult TScriptedInspect::changePropertyValue(std::int32_t Index, const char* Value, std::int32_t& Result)
{
    log_->Changes << QByteArray(Value ? Value : "");
    Result = 1;
    if (deleted_ || Index < 0 || Index >= static_cast<std::int32_t>(script_->Members[2].size())
        || script_->Change == TScriptAnswer::Fail)
        return kScriptFailed;
    script_->Members[2][static_cast<std::size_t>(Index)].Value = QByteArray(Value ? Value : "");
    Result = 0;
    if (script_->Change != TScriptAnswer::Now)
        return deferMember(dbkApiChangeProperty, script_->Members[2][static_cast<std::size_t>(Index)], script_->Change);
    return DBK_OK;
}

// Returns the former display word in place of a result code, so a caller can restore it later.
DbkResult TScriptedInspect::setDisplayFlags(std::uint32_t Flags)
{
    log_->DisplayWords << Flags;
    const std::uint32_t old = script_->DisplayWord;
    script_->DisplayWord = Flags;
    return old;
}

// Kind selects the list as in count. The new inspector shares this one's log but runs on the
// entry's own script; an entry without one fails.
DbkResult TScriptedInspect::subInsp(std::int32_t Kind, std::int32_t Index, IPtr<IDbkInspect>& Inspector)
{
    ++log_->SubInspCalls;
    Inspector = nullptr;
    if (deleted_ || Kind < 0 || Kind > 2) return kScriptFailed;
    if (outside(Kind, Index)) return kScriptFailed;
    const auto& sub = script_->Members[Kind][static_cast<std::size_t>(Index)].Sub;
    if (!sub) return kScriptFailed;
    auto* s = new TScriptedInspect(sub, log_);
    // The caller's reference comes first, because Defer wraps the object in a temporary IPtr whose
    // release must not be the last one.
    Inspector = IPtr<IDbkInspect>(s);
    if (sub->SubCreate != TScriptAnswer::Now && sub->SubCreate != TScriptAnswer::Fail) s->Defer(sub->SubCreate);
    return DBK_OK;
}

// Only marks the inspector as deleted. The object lives on while references remain, and later
// calls for its data fail.
DbkResult TScriptedInspect::delInsp()
{
    ++log_->DelInspCalls;
    deleted_ = true;
    return DBK_OK;
}

// --- TScriptedDbkThread -------------------------------------------------------

DbkResult TScriptedDbkThread::newInsp(const char* Expression, const DbkCodePos_t& Pos, std::int32_t,
                                      IPtr<IDbkInspect>& Inspector)
{
    Inspector = nullptr;
    Positions << Pos;
    const QByteArray e(Expression ? Expression : "");
    // An expression without a script of its own gets the Unknown script; if that is null too, the
    // call fails.
    std::shared_ptr<TInspectScript> s = Expressions.value(e, Unknown);
    if (!s) return kScriptFailed;
    auto* insp = new TScriptedInspect(s, Log);
    Inspector = IPtr<IDbkInspect>(insp);
    // A scripted Fail still hands out an inspector with DBK_OK; the failure shows when
    // resultsAvailable is asked.
    if (s->Create != TScriptAnswer::Now && s->Create != TScriptAnswer::Fail) insp->Defer(s->Create);
    // Only inspectors really handed out are kept here, while Positions also records failed calls.
    Created << Inspector;
    return DBK_OK;
}

DbkResult TScriptedDbkThread::newInspLocals(const DbkCodePos_t& Pos, std::int32_t FrameNumber,
                                            IPtr<IDbkInspect>& Inspector)
{
    Inspector = nullptr;
    Positions << Pos;
    // Locals are looked up by frame number with no fallback, so a frame without a script fails.
    std::shared_ptr<TInspectScript> s = Locals.value(FrameNumber);
    if (!s) return kScriptFailed;
    auto* insp = new TScriptedInspect(s, Log);
    Inspector = IPtr<IDbkInspect>(insp);
    if (s->Create != TScriptAnswer::Now && s->Create != TScriptAnswer::Fail) insp->Defer(s->Create);
    Created << Inspector;
    return DBK_OK;
}
