// Which package is running host-facing code now, and what each package has
// registered with the host (services, notifiers, menu items, actions, views,
// option pages, wizards, ...): for the host's report, and so that the loader
// can take away what a package leaves registered when it goes.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// The package whose Initialize, registration procedure or event handler is
// running on this thread; empty for the host itself.
HOSTCORE_EXPORT QString currentPackage();

// Sets the current package for its lifetime.
class HOSTCORE_EXPORT PackageScope {
public:
    explicit PackageScope(const QString& package);
    ~PackageScope();
    PackageScope(const PackageScope&) = delete;
    PackageScope& operator=(const PackageScope&) = delete;

private:
    QString previous_;
};

using RegistrationId = quint64;

struct Registration {
    QString package; // "" for the host
    QString kind;    // "service", "notifier", "menu item", "action", "view", "option page", "wizard", ...
    QString name;
    RegistrationId id = 0;
};

// Records that the current package registered `name` of the given kind and
// answers the record's id (never 0).  `remove` takes the registration away
// again; the loader calls it when the package goes without having done so
// itself.  A service calls forgetRegistration(id) whenever the registration
// ends, however it ends.
HOSTCORE_EXPORT RegistrationId recordRegistration(const QString& kind, const QString& name,
                                                  std::function<void()> remove = {});
HOSTCORE_EXPORT void forgetRegistration(RegistrationId id);
HOSTCORE_EXPORT bool isRegistered(RegistrationId id);
HOSTCORE_EXPORT QList<Registration> registrations();
HOSTCORE_EXPORT QList<Registration> registrationsOf(const QString& package);
HOSTCORE_EXPORT void clearRegistrations();

// Takes away what the package still has registered, newest first: each
// record's remove procedure runs (as the package, while its code is still
// loaded) and the record goes.  Answers one line per registration, in the
// order they were made, "<kind> <name>", with " (removing it failed:
// <reason>)" where the remove procedure raised; empty when the package left
// nothing behind.
HOSTCORE_EXPORT QStringList removeRegistrationsOf(const QString& package);

// Holds one registration and takes it away when reset, assigned over or
// destroyed.  Move-only; an empty handle holds nothing.  Taking away a
// registration that is already gone does nothing.  reset() passes on what
// the removal raises; the destructor reports it (qWarning) instead.
class HOSTCORE_EXPORT RegistrationHandle {
public:
    RegistrationHandle() = default;
    explicit RegistrationHandle(std::function<void()> remove);
    RegistrationHandle(RegistrationHandle&& other) noexcept;
    RegistrationHandle& operator=(RegistrationHandle&& other);
    RegistrationHandle(const RegistrationHandle&) = delete;
    RegistrationHandle& operator=(const RegistrationHandle&) = delete;
    ~RegistrationHandle();

    void reset();
    explicit operator bool() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

} // namespace kx
