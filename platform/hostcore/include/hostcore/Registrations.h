// Which package is running host-facing code now, and what each package has
// registered with the host (services, menu items, actions, views, option
// pages, wizards, ...), for the host's report.
#pragma once

#include "rtl/Export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// The package whose Initialize, registration procedure or event handler is
// running on this thread; empty for the host itself.
RTL_EXPORT QString currentPackage();

// Sets the current package for its lifetime.
class RTL_EXPORT PackageScope {
public:
    explicit PackageScope(const QString& package);
    ~PackageScope();
    PackageScope(const PackageScope&) = delete;
    PackageScope& operator=(const PackageScope&) = delete;

private:
    QString previous_;
};

struct Registration {
    QString package; // "" for the host
    QString kind;    // "service", "menu item", "action", "view", "option page", "wizard", ...
    QString name;
};

// Records that the current package registered `name` of the given kind.
RTL_EXPORT void recordRegistration(const QString& kind, const QString& name);
// Forgets a registration (when a package removes what it added).
RTL_EXPORT void forgetRegistration(const QString& kind, const QString& name);
RTL_EXPORT QList<Registration> registrations();
RTL_EXPORT QList<Registration> registrationsOf(const QString& package);
RTL_EXPORT void clearRegistrations();

} // namespace kx
