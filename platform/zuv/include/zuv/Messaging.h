// The ZUV library's default message manager: listeners subscribe, senders
// broadcast.  The messages are the two of a style change: one before the
// styles change, one after, each naming the scene (form) concerned.
#pragma once

#include "rtl/Export.h"

#include <QList>

#include <functional>

class QObject;
class TZuvObject;

namespace Zuv {

enum class TMessageKind { BeforeStyleChanging, StyleChanged };

struct TStyleMessage {
    TMessageKind Kind = TMessageKind::StyleChanged;
    // The scene whose styles change; null: every scene.
    TZuvObject* Scene = nullptr;
};

class ZUV_EXPORT TMessageManager {
public:
    using TListener = std::function<void(QObject* Sender, const TStyleMessage& Message)>;
    // The process's manager (main thread).
    static TMessageManager& DefaultManager();
    // The id Unsubscribe takes.
    int SubscribeToMessage(TListener Listener);
    // An id not subscribed does nothing.
    void Unsubscribe(int Id);
    // Every listener subscribed when the message is sent hears it (one
    // that unsubscribes meanwhile is not called again).
    void SendMessage(QObject* Sender, const TStyleMessage& Message);

private:
    struct Entry {
        int Id;
        TListener Listener;
    };
    QList<Entry> listeners_;
    int nextId_ = 1;
};

} // namespace Zuv
