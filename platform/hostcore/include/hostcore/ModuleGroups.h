// Module groups: one group number per loaded package (the host's own code
// is a group too), and the host's callbacks for a group that unloads.
//
// CurrentGroup() answers the group of the package whose code runs now
// (kx::currentPackage()).  Services that keep what packages give them (code
// template readers, script engines, ...) record that number and drop what a
// group gave when the host tells them the group went: the package loader
// calls every callback added with NotifyGroupChange after the package's
// Finalize and before its code is unloaded.
#pragma once

#include "hostcore/Registrations.h"
#include "rtl/Export.h"

#include <QString>

// A callback told the number of a group that unloads.
using TGroupChangeProc = void (*)(int group);

// The group of the package whose code runs now; the host's own group when
// no package's code runs.
HOSTCORE_EXPORT int CurrentGroup();
// Adds a callback (recorded as the current package's registration); adding
// one that is there already does nothing.
HOSTCORE_EXPORT void NotifyGroupChange(TGroupChangeProc proc);
// Removes the callback; one not added does nothing.
HOSTCORE_EXPORT void UnnotifyGroupChange(TGroupChangeProc proc);

namespace kx {

// The host's own group number (code that runs outside any package).
inline constexpr int kHostGroup = 0;

// The group number of a package (the same number while it stays loaded; a
// package loaded again after it went gets a new one); the host's group for
// an empty name.
HOSTCORE_EXPORT int groupOfPackage(const QString& package);

// The loader: tells every callback that the package's group unloads, then
// forgets the group.  A callback that raises is reported in the log and the
// others still run.
HOSTCORE_EXPORT void unloadGroupOf(const QString& package);

// NotifyGroupChange held by a handle that calls UnnotifyGroupChange.
[[nodiscard]] HOSTCORE_EXPORT RegistrationHandle addGroupChange(TGroupChangeProc proc);

} // namespace kx
