// The session's wait list: slots shared by the waiting caller and the
// reader, claimed by the reader before it writes and given up by a caller
// only while unclaimed.
#include "GDBReplyWaits.h"

#include "GDBResult.h"

struct TReplyWaitList::TSlot {
    QString Token;
    // The caller's result while the caller waits for it; null once the
    // caller gave up or the reader claimed it.
    TGDBResult* Result = nullptr;
    bool Claimed = false;
};

TReplyWaitList::TTicket TReplyWaitList::Add(const QString& Token, TGDBResult* Result)
{
    auto slot = std::make_shared<TSlot>();
    slot->Token = Token;
    slot->Result = Result;
    std::lock_guard l(FLock);
    FSlots.insert(Token, slot);
    return slot;
}

TGDBResult* TReplyWaitList::Claim(const QString& Token, bool& GaveUp)
{
    GaveUp = false;
    std::lock_guard l(FLock);
    const TTicket slot = FSlots.take(Token);
    if (!slot) return nullptr;
    if (!slot->Result) {
        GaveUp = true;
        return nullptr;
    }
    slot->Claimed = true;
    TGDBResult* r = slot->Result;
    slot->Result = nullptr;
    return r;
}

bool TReplyWaitList::GiveUp(const TTicket& Ticket)
{
    std::lock_guard l(FLock);
    if (Ticket->Claimed) return false;
    // Still listed: a late reply finds the slot empty and is dropped.
    Ticket->Result = nullptr;
    return true;
}

void TReplyWaitList::Forget(const TTicket& Ticket)
{
    std::lock_guard l(FLock);
    Ticket->Result = nullptr;
    const auto it = FSlots.constFind(Ticket->Token);
    if (it != FSlots.constEnd() && it.value() == Ticket) FSlots.erase(it);
}

void TReplyWaitList::EndAll(const QString& Message)
{
    std::lock_guard l(FLock);
    for (const TTicket& slot : std::as_const(FSlots)) {
        if (!slot->Result) continue;
        // Claimed here: the caller waits for this completion.
        slot->Claimed = true;
        slot->Result->MarkUnanswered(Message);
        slot->Result = nullptr;
    }
    FSlots.clear();
}

int TReplyWaitList::Count()
{
    std::lock_guard l(FLock);
    return int(FSlots.size());
}

TClaimedResult::~TClaimedResult()
{
    if (FResult) FResult->MarkUnanswered(QStringLiteral("the reply could not be read"));
}

void TClaimedResult::Complete()
{
    if (!FResult) return;
    // A reply handler that throws leaves the result to the destructor.
    FResult->MarkAvailable();
    FResult = nullptr;
}
