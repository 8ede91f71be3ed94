// Group numbers of the loaded packages and the group-change callbacks.
#include "hostcore/ModuleGroups.h"

#include "rtl/Exceptions.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcGroups, "kx.hostcore.groups")

struct Callback {
    TGroupChangeProc proc;
    // Number of the registration record, kept so that removing the callback can drop the record
    // too.
    kx::RegistrationId record;
};

// Guards the group numbers, the callbacks and gLastGroup. It is not recursive, so callbacks and
// registration calls run without it.
std::mutex gLock;

// Never freed: callbacks may be removed from destructors at exit.
QHash<QString, int>& groups()
{
    static auto* h = new QHash<QString, int>;
    return *h;
}
QList<Callback>& callbacks()
{
    static auto* l = new QList<Callback>;
    return *l;
}
int gLastGroup = kx::kHostGroup;

} // namespace

namespace kx {

// Hands out a number at the first request, starting just above kHostGroup. Numbers are not reused:
// a package that is unloaded and loaded again gets a new one.
int groupOfPackage(const QString& package)
{
    if (package.isEmpty()) return kHostGroup;
    std::lock_guard g(gLock);
    auto it = groups().find(package);
    if (it == groups().end()) it = groups().insert(package, ++gLastGroup);
    return it.value();
}

void unloadGroupOf(const QString& package)
{
    if (package.isEmpty()) return;
    const int group = groupOfPackage(package);
    QList<Callback> calls;
    {
        std::lock_guard g(gLock);
        // Works on a copy, because a callback may add or remove callbacks while the loop runs.
        calls = callbacks();
    }
    for (const Callback& c : calls) {
        {
            // A callback removed by an earlier one is not called.
            std::lock_guard g(gLock);
            bool still = false;
            for (const Callback& x : callbacks()) still = still || x.proc == c.proc;
            if (!still) continue;
        }
        try {
            c.proc(group);
        } catch (...) {
            // A failing callback is logged, and the others still hear of the unload.
            qCWarning(lcGroups, "a group-change callback failed for package %s: %s", qPrintable(package),
                      qPrintable(currentExceptionText()));
        }
    }
    std::lock_guard g(gLock);
    // Removed only after the callbacks, so that groupOfPackage still gives them the same number.
    groups().remove(package);
}

RegistrationHandle addGroupChange(TGroupChangeProc proc)
{
    if (!proc) return {};
    NotifyGroupChange(proc);
    return RegistrationHandle([proc] { UnnotifyGroupChange(proc); });
}

} // namespace kx

int CurrentGroup() { return kx::groupOfPackage(kx::currentPackage()); }

void NotifyGroupChange(TGroupChangeProc proc)
{
    if (!proc) return;
    {
        std::lock_guard g(gLock);
        // Registering the same procedure twice has no effect, so one removal is enough.
        for (const Callback& c : callbacks())
            if (c.proc == proc) return;
    }
    // Recorded before the lock is taken, since the undo action leads to UnnotifyGroupChange, which
    // takes it as well.
    const kx::RegistrationId id = kx::recordRegistration(
        QStringLiteral("group notifier"), QStringLiteral("NotifyGroupChange"), [proc] { UnnotifyGroupChange(proc); });
    std::lock_guard g(gLock);
    callbacks().append({proc, id});
}

void UnnotifyGroupChange(TGroupChangeProc proc)
{
    kx::RegistrationId id = 0;
    {
        std::lock_guard g(gLock);
        auto& l = callbacks();
        for (qsizetype i = 0; i < l.size(); ++i)
            if (l[i].proc == proc) {
                id = l[i].record;
                l.removeAt(i);
                break;
            }
    }
    // Stays 0 when the procedure was not registered, and then there is no record to drop.
    if (id) kx::forgetRegistration(id);
}
