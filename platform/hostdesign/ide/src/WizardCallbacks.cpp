// The host's wizard callbacks.
#include "hostdesign/WizardCallbacks.h"

#include "hostcore/Registrations.h"

#include <mutex>

namespace {

// Holds the registered wizard callbacks in one list behind a mutex. Adding returns a handle and
// also makes a registration record, and either of them takes the callback out again through drop.
struct Callbacks {
    std::mutex lock;
    QList<IPtr<IWizardCallback>> list;
};

Callbacks& callbacks()
{
    static Callbacks* c = new Callbacks; // outlives the packages that unload at exit
    return *c;
}

void drop(const IPtr<IWizardCallback>& callback)
{
    std::lock_guard g(callbacks().lock);
    callbacks().list.removeOne(callback);
}

} // namespace

QList<IPtr<IWizardCallback>> WizardCallbacks()
{
    std::lock_guard g(callbacks().lock);
    return callbacks().list;
}

IPtr<IWizardCallback> FindWizardCallback(const TGUID& id)
{
    // Walks a copy, so CallbackID is called without the lock held; the earliest registered match
    // wins.
    for (const IPtr<IWizardCallback>& c : WizardCallbacks())
        if (c->CallbackID() == id) return c;
    return {};
}

namespace kx {

RegistrationHandle addWizardCallback(const IPtr<IWizardCallback>& callback)
{
    if (!callback) return {};
    {
        std::lock_guard g(callbacks().lock);
        callbacks().list << callback;
    }
    const RegistrationId id = recordRegistration(QStringLiteral("wizard callback"), callback->CallbackID().toString(),
                                                 [callback] { drop(callback); });
    // Dropping a callback that is no longer listed does nothing. The record is forgotten as well,
    // so it does not outlast the registration.
    return RegistrationHandle([callback, id] {
        drop(callback);
        forgetRegistration(id);
    });
}

} // namespace kx
