// The host's kernel client for 32-bit macOS and the 32-bit iOS simulator as
// its debugger package reaches it: the exception-event breakpoint and its
// event record, the host's callback object, and scriptable stand-ins of the
// kernel's process, thread and event breakpoint (no real kernel runs here).
#pragma once

#include "hostdebugkernel/DbkStubs.h"
#include "hostdebugkernel/Dbkhelper.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstring>

// The continue and stop values of a callback's should-stop answer.
inline constexpr std::int32_t DbkShouldStop_Map[2] = {0, 1};

// One exception event: the notification type, then nine words (language
// code, handler address as four words, object address as four words), the
// exception's name.
struct TDbkExceptionEvent {
    std::int32_t NotificationType = 0;
    std::uint32_t Words[9] = {};
    QString Name;
    std::uint32_t Lang() const { return Words[0]; }
    // The four words go over in stored order, so Words[1] becomes the first word of the address
    // and Words[4] the last. Words[0] is the language code and must stay out of it.
    DbkProcAddr_t HandlerAddress() const { return {{Words[1], Words[2], Words[3], Words[4]}}; }
    DbkProcAddr_t ObjectAddress() const { return {{Words[5], Words[6], Words[7], Words[8]}}; }
};

// The kernel's exception-event breakpoint.
struct IDbkXEvBkPt : IDbkBkPt {
    KX_INTERFACE(IDbkXEvBkPt, IDbkBkPt, "{2E7A9C41-6B03-4F8D-A5E2-9D1C7B3F6A58}");
    virtual DbkResult getExceptionEvent(IDbkThread* Thread, TDbkExceptionEvent& Event) = 0;

protected:
    // Protected, so code that holds only this interface pointer cannot delete the object through
    // it; the implementing class decides its lifetime.
    ~IDbkXEvBkPt() = default;
};

// The host's callback object a kernel breakpoint reports to.
class TDbkCallback : public TInterfacedObject, public TDbkObject, public IImplementation {
public:
    KX_INTERFACES(IImplementation)
    TDbkObject* GetInstance() override { return this; }
    // ShouldStop is an output: this default writes DbkShouldStop_Map[0], which is 0, so execution
    // continues. An override that wants a stop has to write DbkShouldStop_Map[1] itself.
    virtual void whenOccurs(const DbkProcAddr_t* Address, IDbkThread* Thread, std::int32_t& ShouldStop)
    {
        (void)Address, (void)Thread;
        ShouldStop = DbkShouldStop_Map[0];
    }
    virtual void onVerified() {}
    virtual void ReleaseCallback() {}
};

// ---- scriptable stand-ins ---------------------------------------------------------

class TMacKernelXEvBkPt final : public TInterfacedObject, public IDbkXEvBkPt {
public:
    KX_INTERFACES(IDbkBkPt, IDbkXEvBkPt)
    TDbkExceptionEvent Event;
    // Copies out whatever Event holds at the time of the call and ignores the thread. The event is
    // not used up, so asking twice gives the same record until a test changes Event.
    DbkResult getExceptionEvent(IDbkThread*, TDbkExceptionEvent& E) override
    {
        E = Event;
        return DBK_OK;
    }
    DbkResult getFlags(std::uint32_t&) override { return DBK_OK; }
    DbkResult setOpt(std::int32_t, std::int32_t) override { return DBK_OK; }
    // The enabled state is not remembered, so getExceptionEvent answers the same after a disable.
    DbkResult setEnable(DbkBool) override { return DBK_OK; }
    DbkResult isVerified(DbkBool& V) override
    {
        // A DbkBool is true as -1 and false as 0, so compare it with 0 rather than with 1.
        V = -1;
        return DBK_OK;
    }
    DbkResult isInvalid(DbkBool& I) override
    {
        I = 0;
        return DBK_OK;
    }
    DbkResult setCondition(const char*) override { return DBK_OK; }
    DbkResult conditionResult(std::int32_t&) override { return DBK_OK; }
};

// Answers isClassDerived with 2 for the pairs listed ("parent/child").
class TMacKernelEvaluator final : public TInterfacedObject, public IDbkEvaluator {
public:
    KX_INTERFACES(IDbkEvaluator)
    QStringList Derived;
    DbkResult evalTy(std::int32_t& T) override
    {
        T = 0;
        return DBK_OK;
    }
    DbkResult getLinkUnitIds(std::int32_t, std::int32_t*, std::int32_t&) override { return DBK_OK; }
    // The lookup is an exact, case-sensitive match on one text with the parent first. With
    // "TBase/TChild" listed, parent TBase and child TChild give 2, while the swapped pair gives 1.
    // Chains are not followed: listing A/B and B/C does not make A/C derived.
    DbkResult isClassDerived(const char* Parent, const char* Child, std::int32_t& R) override
    {
        R = Derived.contains(DbkText(Parent) + QLatin1Char('/') + DbkText(Child)) ? 2 : 1;
        return DBK_OK;
    }
    DbkResult evaluate(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult modify(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult evalCondition(const char*, char*, std::int32_t, std::int32_t&) override { return DBK_OK; }
    DbkResult newInsp(const char*, IPtr<IDbkInspect>& I) override
    {
        // Success comes with a null inspector here, so a caller has to test the pointer as well as
        // the result.
        I = nullptr;
        return DBK_OK;
    }
    DbkResult getRootScopes(std::int32_t, std::int32_t*, std::int32_t&) override { return DBK_OK; }
    DbkResult getScopeInfo(std::int32_t, IPtr<IInterface>& I) override
    {
        I = nullptr;
        return DBK_OK;
    }
};

class TMacKernelThread final : public TDbkThreadStub {
public:
    std::uint32_t Id = 1;
    IPtr<TMacKernelEvaluator> Evaluator{new TMacKernelEvaluator};
    DbkResult dbkThreadId(std::uint32_t& I) override
    {
        I = Id;
        return DBK_OK;
    }
    DbkResult getEvaluator(IPtr<IDbkEvaluator>& E) override
    {
        // The same evaluator is handed out at each call, so pairs added to its Derived list later
        // also reach callers that already hold it.
        E = IPtr<IDbkEvaluator>(Evaluator.get());
        return DBK_OK;
    }
};

class TMacKernelProc final : public TDbkProcStub, public TDbkObject, public IImplementation {
public:
    KX_INTERFACES(IDbkProc, IImplementation)
    TDbkObject* GetInstance() override { return this; }
    IPtr<TMacKernelXEvBkPt> XEv{new TMacKernelXEvBkPt};
    IPtr<IInterface> XEvCallbacks; // what setXEvBkPt was given
    // Entries stand in call order and setXEvBkPt is recorded too. The option and value are part of
    // the text: setOpt(3, 1) adds "setOpt 3 1".
    QStringList Calls;             // setOpt, delBkPt
    QMap<std::uint64_t, QByteArray> Memory;
    QList<std::uint64_t> SourceAddresses; // findSourceLine finds these
    DbkResult setXEvBkPt(IInterface* Callbacks, IPtr<IDbkBkPt>& B) override
    {
        // Only the latest callback object is kept; a second call replaces it, while the breakpoint
        // handed out is the same XEv object.
        XEvCallbacks = IPtr<IInterface>(Callbacks);
        B = IPtr<IDbkBkPt>(static_cast<IDbkBkPt*>(XEv.get()));
        Calls << QStringLiteral("setXEvBkPt");
        return DBK_OK;
    }
    // Only records the call: XEv and XEvCallbacks stay as they were, so a test can still reach
    // them after the deletion.
    DbkResult delBkPt(IDbkBkPt*) override
    {
        Calls << QStringLiteral("delBkPt");
        return DBK_OK;
    }
    DbkResult setOpt(std::int32_t O, std::int32_t V) override
    {
        Calls << QStringLiteral("setOpt %1 %2").arg(O).arg(V);
        return DBK_OK;
    }
    DbkResult findSourceLine(const DbkProcAddr_t& A, DbkProcAddr_t&, std::int32_t&, DbkCodePos_t& P) override
    {
        std::uint64_t flat = 0;
        // The result is DBK_OK either way; a miss shows only as a value-initialised position.
        // TryGetFlatAddr has to come first because it fills flat for the lookup. The other two
        // outputs are left untouched.
        P = TryGetFlatAddr(A, flat) && SourceAddresses.contains(flat) ? DbkCodePos_t{1, 10, 1} : DbkCodePos_t{};
        return DBK_OK;
    }
    DbkResult getMem(const DbkProcAddr_t& A, std::int32_t Count, void* Buffer, std::int32_t& Read) override
    {
        std::uint64_t a = 0;
        // Set before the checks, so each failing path reports -1 bytes read.
        Read = -1;
        if (!TryGetFlatAddr(A, a) || !Buffer) return DbkErrorCode(dbkErrMemRead);
        // Each Memory key is the start address of its block of bytes. A read must fit inside one
        // block: with 16 bytes at 0x1000, reading 8 at 0x1008 ends exactly at 0x1010 and succeeds,
        // while 9 fails. There are no partial reads, and neighbouring blocks are not joined.
        for (auto it = Memory.cbegin(); it != Memory.cend(); ++it)
            if (a >= it.key() && a + static_cast<std::uint64_t>(Count) <= it.key() + it.value().size()) {
                std::memcpy(Buffer, it.value().constData() + (a - it.key()), static_cast<size_t>(Count));
                Read = Count;
                return DBK_OK;
            }
        return DbkErrorCode(dbkErrMemRead);
    }
};
