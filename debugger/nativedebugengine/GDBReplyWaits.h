// The requests of a session waiting for their replies, by token.
//
// The waiting caller owns its result object; the wait list and the caller
// share one slot per request (the caller's ticket).  The reading thread
// claims a slot before it writes the caller's result and completes the
// result (MarkAvailable, or MarkUnanswered) before it lets go of it; a
// caller whose wait ends gives its slot up, which succeeds only while the
// slot is unclaimed.  A caller whose slot was claimed waits for that
// completion: it is under way and bounded (the reader only parses), and the
// result must not go before it is done.  A reply for a slot given up finds
// no result: it is dropped, and the reader says so.
#pragma once

#include "nativedebugengine/Export.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class TGDBResult;

class NATIVEDEBUGENGINE_EXPORT TReplyWaitList {
public:
    struct TSlot;
    using TTicket = std::shared_ptr<TSlot>;

    // Registers Result under Token; the ticket is the caller's share.
    TTicket Add(const QString& Token, TGDBResult* Result);
    // The reader: the result waiting under Token, claimed (the reader must
    // complete it); null when none waits.  GaveUp: a caller waited under the
    // token and has given up (its reply is dropped).
    TGDBResult* Claim(const QString& Token, bool& GaveUp);
    // The caller: leaves without a reply (true) unless its request has been
    // claimed (false: its completion is under way, wait for it).
    bool GiveUp(const TTicket& Ticket);
    // The caller whose request was never sent: no reply will come.
    void Forget(const TTicket& Ticket);
    // Ends every waiting request as unanswered with Message (the session
    // ended); requests given up are forgotten.
    void EndAll(const QString& Message);
    // Requests waiting or given up and still listed (tests).
    int Count();

private:
    std::mutex FLock;
    QHash<QString, TTicket> FSlots;
};

// Keeps a claimed result to be completed: when the reader leaves before it
// marked the result available (a failed read, an exception), the request
// ends as an error instead of waiting for ever.
class NATIVEDEBUGENGINE_EXPORT TClaimedResult {
public:
    explicit TClaimedResult(TGDBResult* Result) : FResult(Result) {}
    ~TClaimedResult();
    TClaimedResult(const TClaimedResult&) = delete;
    TClaimedResult& operator=(const TClaimedResult&) = delete;
    TGDBResult* get() const { return FResult; }
    TGDBResult* operator->() const { return FResult; }
    explicit operator bool() const { return FResult != nullptr; }
    // Marks the result available (the reply handler runs) and lets it go.
    void Complete();

private:
    TGDBResult* FResult;
};
