// The handles of what a unit registered, kept together, and handlers of the
// host's events held by a handle.
//
//     kx::RegistrationList gRegistrations;
//     void Register() { gRegistrations << kx::addHandler(MainFormCreated(), [] { ProductStartup(); }) << ...; }
//     void finalization() { gRegistrations.reset(); }
#pragma once

#include "hostcore/Registrations.h"

#include <utility>
#include <vector>

namespace kx {

// Takes everything away when reset or destroyed, newest first.  Move-only.
class HOSTCORE_EXPORT RegistrationList {
public:
    RegistrationList() = default;
    RegistrationList(RegistrationList&&) noexcept = default;
    RegistrationList& operator=(RegistrationList&& other);
    RegistrationList(const RegistrationList&) = delete;
    RegistrationList& operator=(const RegistrationList&) = delete;
    // Reports what a removal raises (qWarning) instead of passing it on.
    ~RegistrationList();

    // Keeps the handle (an empty one is dropped).
    RegistrationList& operator<<(RegistrationHandle&& handle);
    // Takes away every registration, newest first; what a removal raises
    // is passed on once all were taken away (the first failure).
    void reset();
    int size() const { return int(handles_.size()); }
    bool empty() const { return handles_.empty(); }

private:
    std::vector<RegistrationHandle> handles_;
};

// Adds a handler to one of the host's events (hostcore/Events.h) and
// answers the handle that removes it again.
template <class Event, class Handler>
[[nodiscard]] RegistrationHandle addHandler(Event& event, Handler&& handler)
{
    const int cookie = event.Add(std::forward<Handler>(handler));
    return RegistrationHandle([&event, cookie] { event.Remove(cookie); });
}

} // namespace kx
