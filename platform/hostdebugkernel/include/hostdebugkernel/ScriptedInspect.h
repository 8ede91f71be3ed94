// A scriptable stand-in of a host kernel's inspector, and the kernel thread
// and process that hand it out: tests describe the inspected value (kind,
// flags, texts, members, ancestors, sub-inspectors) and how each request is
// answered (at once, deferred through the API-completion event after some
// pump passes, failing, completing twice or never), and read back which
// requests were made.
#pragma once

#include "hostdebugkernel/DbkStubs.h"
#include "hostdebugkernel/DebugKernelEvents.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <memory>
#include <vector>

// How the stand-in answers one kind of request.
enum class TScriptAnswer {
    Now,      // at once
    Deferred, // deferred; the completion comes after DeferPumps pump passes
    Fail,     // the request fails (an error result, nothing deferred)
    Never,    // deferred, and no completion ever comes
    Twice,    // deferred, and the completion comes twice
};

struct TInspectScript;

struct TScriptMember {
    QByteArray Name, Type, Value;
    DbkProcAddr_t Address;
    std::uint32_t Flags = 0;             // 0 changeable, 1 inspectable, 11 getter property
    std::int32_t Error = 0;              // the member's error word
    std::shared_ptr<TInspectScript> Sub; // what subInsp of this member shows
};

struct TScriptBase {
    QByteArray Name;
    std::int32_t Start[3] = {0, 0, 0};
    std::int32_t Count[3] = {0, 0, 0};
};

struct TInspectScript {
    std::int32_t Kind = 0; // 0 and 2 with members, 1 a single value, 3 nothing inspectable
    std::uint32_t Flags = 0;
    std::int32_t Rc = 0; // inspRc
    QByteArray Title, TypeName, Address, Value, Original, ErrText;
    std::vector<TScriptMember> Members[3];
    // A count answered instead of the number of members (negative counts,
    // counts beyond the members); -1 answers the real number.
    std::int32_t CountOverride[3] = {-1, -1, -1};
    std::vector<TScriptBase> Bases;
    std::uint32_t DisplayWord = 0;
    TScriptAnswer Create = TScriptAnswer::Now; // resultsAvailable after creation
    TScriptAnswer Refresh = TScriptAnswer::Now;
    TScriptAnswer MemberAnswer = TScriptAnswer::Now; // getMember and getProperty
    TScriptAnswer SubCreate = TScriptAnswer::Now;    // subInsp
    TScriptAnswer Change = TScriptAnswer::Now;
    std::int32_t DeferPumps = 0;
    // Every member request answers with an error result.
    bool FailEveryMember = false;
    // The inspector answers IDbkInspect alone, as a kernel without
    // IDbkInspectDetails.
    bool WithoutDetails = false;
};

// Requests the stand-ins saw (shared by an inspector and its sub-inspectors).
struct TScriptLog {
    std::int32_t GetMemberCalls = 0;
    QList<std::int32_t> MemberIndexes; // data members asked, in order
    QList<std::int32_t> PropertyIndexes;
    QList<std::int32_t> MethodIndexes;
    std::int32_t SubInspCalls = 0;
    std::int32_t DelInspCalls = 0;
    std::int32_t RefreshCalls = 0;
    QList<std::uint32_t> DisplayWords; // setDisplayFlags arguments
    QList<QPair<std::int32_t, std::int32_t>> Ranges;
    QList<QByteArray> Changes;
    std::int32_t OutOfRange = 0; // member requests outside the count the kernel answered
};

class HOSTDEBUGKERNEL_EXPORT TScriptedInspect : public TInterfacedObject,
                                                public IDbkInspect,
                                                public IDbkInspectDetails {
public:
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return addRefImpl(); }
    std::int32_t _Release() override { return releaseImpl(); }
    TScriptedInspect(std::shared_ptr<TInspectScript> Script, std::shared_ptr<TScriptLog> Log);
    ~TScriptedInspect() override;

    const std::shared_ptr<TInspectScript>& Script() const { return script_; }
    bool Deleted() const { return deleted_; }

    DbkResult resultsAvailable() override;
    DbkResult inspkind(std::int32_t& Kind) override;
    DbkResult flags(std::uint32_t& Flags) override;
    DbkResult memberCount(std::int32_t& Count) override { return count(0, Count); }
    DbkResult propertyCount(std::int32_t& Count) override { return count(2, Count); }
    DbkResult methodCount(std::int32_t& Count) override { return count(1, Count); }
    DbkResult baseCount(std::int32_t& Count) override;
    DbkResult titleLine(const char*& Text) override { return text(script_->Title, Text); }
    DbkResult typeName(const char*& Text) override { return text(script_->TypeName, Text); }
    DbkResult address(const char*& Text) override { return text(script_->Address, Text); }
    DbkResult value(const char*& Text) override { return text(script_->Value, Text); }
    DbkResult originalString(const char*& Text) override { return text(script_->Original, Text); }
    DbkResult errStr(const char*& Text) override { return text(script_->ErrText, Text); }
    DbkResult setInspectRange(std::int32_t Start, std::int32_t Count) override;
    DbkResult inspectRangeStartIndex(std::int32_t& Index) override;
    DbkResult objectSourcePos(DbkCodePos_t& Pos) override
    {
        Pos = {};
        return DBK_OK;
    }
    DbkResult getBaseInfo(std::int32_t Index, const char*& Name) override;
    DbkResult getMember(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                        DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& VarType,
                        std::int32_t& Result) override;
    DbkResult getProperty(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                          std::int32_t& Result) override;
    DbkResult getMeth(std::int32_t Index, const char*& Name, const char*& Type, std::int32_t& Result) override;
    DbkResult inspRc(std::int32_t& Rc) override;
    DbkResult refreshInspector() override;
    DbkResult verifyInspector(std::int32_t& Result) override
    {
        Result = 0;
        return DBK_OK;
    }
    DbkResult changeInspectValue(std::int32_t Index, const char* Value, std::int32_t& Result) override;
    DbkResult changePropertyValue(std::int32_t Index, const char* Value, std::int32_t& Result) override;
    // Answers the display word in force before (the kernel's convention).
    DbkResult setDisplayFlags(std::uint32_t Flags) override;
    DbkResult subInsp(std::int32_t Kind, std::int32_t Index, IPtr<IDbkInspect>& Inspector) override;
    DbkResult delInsp() override;
    DbkResult bindToLocation(std::int32_t& Result) override
    {
        Result = 0;
        return DBK_OK;
    }

    // IDbkInspectDetails, unless the script says WithoutDetails.
    DbkResult getBaseRanges(std::int32_t Index, const char*& Name, std::int32_t& MemberStart, std::int32_t& MemberCount,
                            std::int32_t& MethodStart, std::int32_t& MethodCount, std::int32_t& PropertyStart,
                            std::int32_t& PropertyCount) override;
    DbkResult getPropertyDetails(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                                 std::uint32_t& Flags, std::int32_t& Result) override;
    DbkResult getMethDetails(std::int32_t Index, const char*& Name, const char*& Type, const char*& Value,
                             DbkProcAddr_t& Address, std::uint32_t& Flags, std::int32_t& Result) override;

    // Makes the next resultsAvailable answer deferred until the completion
    // (API 5) of a fresh request arrives; answers that request's result.
    DbkResult Defer(TScriptAnswer How);

private:
    DbkResult count(int Type, std::int32_t& Count);
    bool outside(int Type, std::int32_t Index);
    DbkResult text(const QByteArray& Source, const char*& Text);
    DbkResult deferMember(int Api, const TScriptMember& Member, TScriptAnswer How);
    void post(const TDbkApiCompletion& C, TScriptAnswer How);

    std::shared_ptr<TInspectScript> script_;
    std::shared_ptr<TScriptLog> log_;
    std::int32_t pendingRequest_ = 0; // resultsAvailable answers deferred while non-zero
    int cookie_ = 0;
    bool deleted_ = false;
    std::int32_t rangeStart_ = 0;
    QByteArray buffer_[8];
    int nextBuffer_ = 0;
};

// A kernel thread whose newInsp and newInspLocals hand out scripted
// inspectors: by expression (exact text), locals by frame number.
class HOSTDEBUGKERNEL_EXPORT TScriptedDbkThread : public TDbkThreadStub {
public:
    std::shared_ptr<TScriptLog> Log = std::make_shared<TScriptLog>();
    QMap<QByteArray, std::shared_ptr<TInspectScript>> Expressions;
    QMap<std::int32_t, std::shared_ptr<TInspectScript>> Locals;
    // newInsp answers no inspector for expressions not scripted unless this is set.
    std::shared_ptr<TInspectScript> Unknown;
    QList<DbkCodePos_t> Positions; // code positions asked with
    QList<IPtr<IDbkInspect>> Created;
    DbkResult newInsp(const char* Expression, const DbkCodePos_t& Pos, std::int32_t FrameNumber,
                      IPtr<IDbkInspect>& Inspector) override;
    DbkResult newInspLocals(const DbkCodePos_t& Pos, std::int32_t FrameNumber, IPtr<IDbkInspect>& Inspector) override;
};

// A kernel process whose evaluator can be made busy.
class HOSTDEBUGKERNEL_EXPORT TScriptedDbkProc : public TDbkProcStub {
public:
    bool Busy = false;
    DbkResult isEvaluatorBusy(DbkBool& Value) override
    {
        Value = Busy ? -1 : 0;
        return DBK_OK;
    }
};
