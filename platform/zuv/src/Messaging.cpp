// The default message manager.
#include "zuv/Messaging.h"

namespace Zuv {

// Hands out one manager for the whole process; it keeps listeners under rising ids and calls them
// in the order they subscribed.
TMessageManager& TMessageManager::DefaultManager()
{
    static TMessageManager manager;
    return manager;
}

int TMessageManager::SubscribeToMessage(TListener Listener)
{
    const int id = nextId_++;
    listeners_.append({id, std::move(Listener)});
    return id;
}

void TMessageManager::Unsubscribe(int Id)
{
    listeners_.removeIf([Id](const Entry& e) { return e.Id == Id; });
}

void TMessageManager::SendMessage(QObject* Sender, const TStyleMessage& Message)
{
    // Works from a snapshot of ids and looks each up again, so listeners may unsubscribe others
    // during the send.
    QList<int> ids;
    for (const Entry& e : listeners_) ids << e.Id;
    for (int id : ids) {
        TListener listener;
        for (const Entry& e : listeners_)
            if (e.Id == id) listener = e.Listener;
        if (listener) listener(Sender, Message);
    }
}

} // namespace Zuv
