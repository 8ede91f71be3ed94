// The host's file open handlers (see FileOpenHandlers.h).
#include "hostdesign/FileOpenHandlers.h"

#include <QMap>

#include <mutex>

namespace {

// One registered handler together with the id of its registration record. Entries live in a map
// keyed by an index that only counts up, so walking the map follows registration order.
struct THandler {
    IPtr<IOTAFileOpenHandler> handler;
    kx::RegistrationId record = 0;
};

// Recursive because recordRegistration and IsPrefilter are called with the lock held; a call from
// either back into this registry on the same thread would block on a plain mutex.
std::recursive_mutex gLock;
int gLastIndex = 0;
QMap<int, THandler>& handlers()
{
    // Not deleted, so a removal that runs during process exit still finds the map.
    static auto* m = new QMap<int, THandler>;
    return *m;
}

} // namespace

int RegisterFileOpenHandler(const IPtr<IOTAFileOpenHandler>& Handler, const QString& Name)
{
    if (!Handler) return -1;
    std::lock_guard g(gLock);
    const int index = ++gLastIndex;
    const kx::RegistrationId record = kx::recordRegistration(QStringLiteral("file open handler"), Name,
                                                             [index] { UnregisterFileOpenHandler(index); });
    handlers().insert(index, {Handler, record});
    return index;
}

void UnregisterFileOpenHandler(int Index)
{
    // The id is copied out so that forgetRegistration runs after the lock is released. An unknown
    // index, such as -1 or one already removed, returns before that.
    kx::RegistrationId record = 0;
    {
        std::lock_guard g(gLock);
        const auto it = handlers().find(Index);
        if (it == handlers().end()) return;
        record = it->record;
        handlers().erase(it);
    }
    kx::forgetRegistration(record);
}

namespace kx {

RegistrationHandle addFileOpenHandler(const IPtr<IOTAFileOpenHandler>& Handler, const QString& Name)
{
    const int index = RegisterFileOpenHandler(Handler, Name);
    return RegistrationHandle([index] { UnregisterFileOpenHandler(index); });
}

QList<IPtr<IOTAFileOpenHandler>> fileOpenHandlers()
{
    std::lock_guard g(gLock);
    QList<IPtr<IOTAFileOpenHandler>> pre, rest;
    // Prefilters come first, each group in index order: plain 1, prefilter 2, plain 3 gives 2, 1,
    // 3. The returned list holds its own references, so callers run handlers without the lock.
    for (const THandler& h : handlers()) (h.handler->IsPrefilter() ? pre : rest).append(h.handler);
    return pre + rest;
}

IPtr<IInterface> openFileWithHandlers(const QString& FileName, bool Show, int FilterId)
{
    for (const IPtr<IOTAFileOpenHandler>& h : fileOpenHandlers())
        if (h->CanOpen(FilterId, FileName)) return h->FileOpen(FilterId, FileName, Show);
    return nullptr;
}

QStringList fileOpenFilters(bool ProjectOnly)
{
    QStringList filters;
    for (const IPtr<IOTAFileOpenHandler>& h : fileOpenHandlers()) h->GetFilters(filters, ProjectOnly);
    return filters;
}

} // namespace kx
