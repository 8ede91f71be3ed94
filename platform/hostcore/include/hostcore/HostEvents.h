// Host-wide events: the main form's creation and the host's idle time.
#pragma once

#include "hostcore/Events.h"
#include "rtl/Exceptions.h"

namespace kx {
// Reports a handler that raised (message view and stderr), naming the
// event and the package that added the handler.
HOSTCORE_EXPORT void reportHandlerFailure(const QString& event, const QString& package, const QString& error);

// A multicast event whose handlers are guarded one by one: a handler that
// raises is reported and the handlers after it still run.
template <class... Args>
class TGuardedEvent : public TMulticastEvent<Args...> {
public:
    explicit TGuardedEvent(QString name) : name_(std::move(name)) {}
    int Add(typename TMulticastEvent<Args...>::Handler h)
    {
        return TMulticastEvent<Args...>::Add([name = name_, h = std::move(h)](Args... args) {
            try {
                h(args...);
            } catch (...) {
                reportHandlerFailure(name, currentPackage(), currentExceptionText());
            }
        });
    }

private:
    QString name_;
};
} // namespace kx

// Sent once the host's main form exists.  Packages add their handlers from
// a registration procedure or an initialization section; the handlers
// create command modules, insert menu items and create views.
HOSTCORE_EXPORT kx::TGuardedEvent<>& MainFormCreated();
// Sent when the main form goes (kx::mainFormDestroyed after the event was
// created); packages undo there what their main-form-created handlers did.
HOSTCORE_EXPORT kx::TGuardedEvent<>& MainFormDestroyed();

namespace kx {

// Sent whenever the host is idle, after the actions' update handlers ran.
HOSTCORE_EXPORT TGuardedEvent<>& HostIdle();

// Sends MainFormCreated (the host calls it once its main form exists).
// Later calls do nothing.
HOSTCORE_EXPORT void fireMainFormCreated();
HOSTCORE_EXPORT bool mainFormWasCreated();
// The main form is gone (the host shuts down or restarts its packages):
// sends MainFormDestroyed when MainFormCreated was sent; the next
// fireMainFormCreated sends that event again.
HOSTCORE_EXPORT void mainFormDestroyed();

// The host's idle processing: runs the update handler of every action
// (kx::UpdateActions), then HostIdle.  The host's main loop calls it when
// its event queue is empty; tests call it directly.  Answers how many
// update handlers ran.
HOSTCORE_EXPORT int runIdleHandlers();
// Runs runIdleHandlers from the event loop every `intervalMs` while the
// loop has nothing else to do (a timer owned by the application object).
HOSTCORE_EXPORT void installIdleTimer(int intervalMs = 200);

} // namespace kx
